/*
 * Opens and measures streamed tracks, and follows the child links to spread volume or a stop along
 * a chain.
 */
#include "resources/EMusic.h"

#include <cmath>
#include <cstdint>

namespace {
// A chain is a handful of tracks; the bound keeps a mistaken cycle from looping for ever.
constexpr int MAX_CHAIN_LENGTH = 64;
} // namespace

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
    const std::int64_t micros = getDuration().asMicroseconds();
    // Whole frames first, then channels: 1.5 s of 44100 Hz stereo is 66150 frames, so 132300
    // samples.
    const std::int64_t samples = micros * getSampleRate() / 1000000 * getChannelCount();
    loopEnd = samples > 0 ? static_cast<unsigned int>(samples) : 0u;
}

// Call after opening, which supplies the rate and channel count; NaN, negative or oversized
// results become 0, since casting them is undefined.
void EMusic::setLoopPoint(float seconds)
{
    const double samples = static_cast<double>(getSampleRate()) * seconds * getChannelCount() + 0.5;
    loopStart
        = (std::isfinite(samples) && samples > 0.0 && samples < 4294967295.0) ? static_cast<unsigned int>(samples) : 0u;
}

void EMusic::setVolume(EMusic* track, float volume)
{
    for (int i = 0; track != nullptr && i < MAX_CHAIN_LENGTH; ++i, track = track->child) {
        if (track->child == nullptr) {
            track->setVolume(volume);
            return;
        }
        // At volume 100 and childPercent 0.25, this track gets 75 and 25 goes on down.
        track->setVolume((1.0f - track->childPercent) * volume);
        volume *= track->childPercent;
    }
}

void EMusic::stop()
{
    EMusic* track = this;
    // The qualified call keeps each track from walking the chain again.
    for (int i = 0; track != nullptr && i < MAX_CHAIN_LENGTH; ++i, track = track->child)
        track->sf::Music::stop();
}
