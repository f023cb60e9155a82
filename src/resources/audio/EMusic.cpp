#include "resources/audio/EMusic.h"

#include "base/Log.h"

#include <algorithm>
#include <cmath>

namespace {
// A chain is a handful of tracks; the bound keeps a mistaken cycle from looping for ever.
constexpr int MAX_CHAIN_LENGTH = 64;

// seconds x rate x channels, rounded to a whole interleaved sample; 0 for values that do not fit.
unsigned int samplesAt(double seconds, unsigned int rate, unsigned int channels)
{
    const double samples = static_cast<double>(rate) * static_cast<double>(channels) * seconds + 0.5;
    return (std::isfinite(samples) && samples > 0.0 && samples < 4294967295.0) ? static_cast<unsigned int>(samples)
                                                                               : 0u;
}
} // namespace

EMusic::~EMusic()
{
    // Unhook from the chain, then end the stream thread while this object is still whole: the thread calls
    // the overrides above until it is joined.
    if (parent != nullptr && parent->child == this)
        parent->child = nullptr;
    if (child != nullptr && child->parent == this)
        child->parent = nullptr;
    parent = nullptr;
    child = nullptr;
    sf::Music::stop();
}

bool EMusic::openTrackFromFile(const std::string& path)
{
    if (!openFromFile(path))
        return false;
    measureLength();
    return true;
}

bool EMusic::openTrackFromMemory(const void* data, std::size_t size)
{
    if (!openFromMemory(data, size))
        return false;
    measureLength();
    return true;
}

void EMusic::measureLength()
{
    loopStart = 0;
    loopEnd = samplesAt(getDuration().asSeconds(), getSampleRate(), getChannelCount());
}

void EMusic::setLoopPoint(float seconds)
{
    const unsigned int start = samplesAt(seconds, getSampleRate(), getChannelCount());
    if (start >= loopEnd && start != 0) {
        LOG(L_WARNING) << "EMusic::setLoopPoint"
                       << ": loop point " << seconds << " s lies beyond the end of " << name
                       << "; it loops from its start.";
        loopStart = 0;
        return;
    }
    loopStart = start;
}

void EMusic::setVolume(EMusic* track, float volume)
{
    for (int i = 0; track != nullptr && i < MAX_CHAIN_LENGTH; ++i, track = track->child) {
        if (track->child == nullptr) {
            track->setVolume(volume);
            return;
        }
        track->setVolume((1.0f - track->childPercent) * volume);
        volume *= track->childPercent;
    }
}

float EMusic::getTotalVolume() const
{
    float total = 0.0f;
    const EMusic* track = this;
    for (int i = 0; track != nullptr && i < MAX_CHAIN_LENGTH; ++i, track = track->child)
        total += track->getVolume();
    return total;
}

void EMusic::play()
{
    const Status status = getStatus();
    if (status == Paused) {
        sf::Music::play();
    } else if (status == Stopped) {
        rewind();
        sf::Music::play();
    }
    if (child != nullptr && child != this) {
        child->play();
        alignChild("EMusic::play");
    }
}

void EMusic::rewind()
{
    // The first seek after a start from stopped goes to the very start of the file, so the intro plays;
    // every later seek (each loop) lands at the loop start.
    firstSeekDone = false;
    position = 0;
    onSeek(sf::Time::Zero);
}

void EMusic::stop()
{
    if (stoppingForSeek_) {
        sf::Music::stop();
        return;
    }
    // Bottom up, so that no track of the chain is still playing when the one above it rewinds.
    EMusic* chain[MAX_CHAIN_LENGTH] = {};
    int count = 0;
    for (EMusic* track = this; track != nullptr && count < MAX_CHAIN_LENGTH; track = track->child)
        chain[count++] = track;
    while (count > 0)
        chain[--count]->sf::Music::stop();
}

void EMusic::setPlayingOffset(sf::Time offset)
{
    stoppingForSeek_ = true;
    sf::Music::setPlayingOffset(offset);
    stoppingForSeek_ = false;
    alignChild("EMusic::onSeek");
}

void EMusic::pause()
{
    EMusic* track = this;
    for (int i = 0; track != nullptr && i < MAX_CHAIN_LENGTH; ++i, track = track->child)
        track->sf::Music::pause();
}

void EMusic::alignChild(const char* origin)
{
    if (child == nullptr || child == this || child->getStatus() == Stopped)
        return;
    const sf::Time offset = getPlayingOffset();
    if (child->getPlayingOffset() == offset)
        return;
    LOG(L_DEBUG) << origin << "Aligning child offset: " << offset.asMilliseconds() << " ms.";
    child->setPlayingOffset(offset);
}

bool EMusic::onGetData(Chunk& data)
{
    if (!sf::Music::onGetData(data))
        return false;
    const std::size_t count = data.sampleCount;
    if (static_cast<std::size_t>(position) + count <= loopEnd) {
        position += static_cast<unsigned int>(count);
        return true;
    }
    // The pass ends at loopEnd: hand out what is left up to it (whole frames) and let the stream loop.
    std::size_t left = loopEnd > position ? loopEnd - position : 0u;
    const unsigned int channels = std::max(1u, getChannelCount());
    if (left % channels != 0)
        left += channels - left % channels;
    data.sampleCount = std::min(left, count);
    position = loopStart;
    return false;
}

void EMusic::onSeek(sf::Time timeOffset)
{
    if (firstSeekDone) {
        const unsigned int rate = getSampleRate();
        const unsigned int channels = getChannelCount();
        const unsigned int samples = samplesAt(timeOffset.asSeconds(), rate, channels) + loopStart;
        position = samples;
        // The library turns the time back into a frame by truncation: aim at the middle of the frame so that
        // the rounding of the time cannot land one frame early.
        const double seconds = (rate == 0 || channels == 0)
            ? 0.0
            : (static_cast<double>(samples / channels) + 0.5) / static_cast<double>(rate);
        sf::Music::onSeek(sf::microseconds(static_cast<sf::Int64>(seconds * 1000000.0)));
    } else {
        sf::Music::onSeek(timeOffset);
        firstSeekDone = true;
    }
}

sf::Int64 EMusic::onLoop()
{
    // The library asks where a looping stream goes on when a pass has ended (onGetData returned false). Its
    // own answer is the start of the file; a track with a loop point goes on at the loop start instead.
    if (!getLoop())
        return NoLoop;
    firstSeekDone = true;
    onSeek(sf::Time::Zero);
    return static_cast<sf::Int64>(position);
}
