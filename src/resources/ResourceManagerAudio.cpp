#include "resources/ResourceManager.h"

#include "base/Log.h"
#include "base/LogCapture.h"
#include "base/Random.h"
#include "resources/ResourceManagerRegistry.h"

#include <algorithm>

using namespace resourceregistry;

namespace resourceregistry {

std::atomic<float> musicVolume { 50.0f };
std::atomic<float> effectsVolume { 50.0f };

// Never destroyed, like the registry: the sounds must not outlive the audio device at static destruction.
AudioState& audio()
{
    static AudioState* state = new AudioState;
    return *state;
}

} // namespace resourceregistry

namespace {

std::atomic<std::thread::id> serverThreadId {};

// Sounds beyond this many in the active list are refused.
constexpr std::size_t MAX_ACTIVE_SOUNDS = 200;
// How far a fade moves per step; within the snap of an end it lands on it, so that 25 steps of 0.04 make a
// whole fade whatever the rounding of the sums.
constexpr float FADE_STEP = 0.04f;
constexpr float FADE_SNAP = 1e-4f;

float fadeDown(float fade)
{
    fade -= FADE_STEP;
    return fade < FADE_SNAP ? 0.0f : fade;
}

float fadeUp(float fade)
{
    fade += FADE_STEP;
    return fade > 1.0f - FADE_SNAP ? 1.0f : fade;
}

} // namespace

// ---------------------------------------------------------------------------------------------------------
// Sound buffers and tracks

ESoundBuffer* ResourceManager::getSoundBuffer(const std::string& name)
{
    std::unique_lock<std::mutex> guard;
    if (isLoading())
        guard = std::unique_lock<std::mutex>(lockOf(LOCK_SOUND_BUFFERS));
    return find(reg().soundBuffers, name);
}

const std::vector<std::string>& ResourceManager::getSoundNames()
{
    return reg().soundNames;
}

std::vector<std::string> ResourceManager::getMusicNames()
{
    std::lock_guard<std::mutex> guard(lockOf(LOCK_MUSIC));
    std::vector<std::string> names;
    names.reserve(reg().music.size());
    for (const auto& entry : reg().music)
        names.push_back(entry.first);
    return names;
}

EMusic* ResourceManager::getMusic(const std::string& name, bool lock)
{
    std::unique_lock<std::mutex> guard;
    if (lock)
        guard = std::unique_lock<std::mutex>(lockOf(LOCK_MUSIC));
    return find(reg().music, name);
}

void ResourceManager::stopAllMusic()
{
    for (auto& entry : reg().music)
        entry.second->stop();
}

// ---------------------------------------------------------------------------------------------------------
// Sound effects

std::shared_ptr<ESound> ResourceManager::playSound(
    const std::string& name, bool positional, float x, float y, bool loop)
{
    // The server's copy of the game is silent.
    if (std::this_thread::get_id() == serverThreadId.load())
        return nullptr;
    AudioState& a = audio();
    if (a.deviceOff)
        return nullptr;

    // Sounds that have finished and that nobody else holds leave the list now, not every step.
    std::erase_if(a.activeSounds, [](const std::shared_ptr<ESound>& sound) {
        return sound.use_count() == 1 && sound->getStatus() == sf::SoundSource::Stopped;
    });

    ESoundBuffer* buffer = getSoundBuffer(name);
    if (buffer == nullptr) {
        if (!isLoading() && !a.missingReported.contains(name)) {
            LOG(L_ERROR) << "Could not find SFX: " << name;
            a.missingReported.insert(name);
        }
        return nullptr;
    }
    if (buffer->playedThisFrame && !loop)
        return nullptr;
    if (a.activeSounds.size() > MAX_ACTIVE_SOUNDS)
        return nullptr;
    buffer->playedThisFrame = true;

    auto sound = std::make_shared<ESound>(*buffer, positional);
    sound->listenerRelative = !positional;
    sound->setPitch(1.0f + (canonicalFromDraw(a.pitchDraws()) - 0.5f) * buffer->pitchVariance);
    sound->volume = effectsVolume.load() * a.soundVolumeScale;
    sound->applyLevel();
    // Distance and pan are ours: the sources always sit at fixed places around the listener.
    sound->setRelativeToListener(true);
    if (positional) {
        sound->x = x;
        sound->y = y;
    }
    sound->setLoop(loop);
    // Placed first: the mixer may render the first samples before this thread gets to run again.
    sound->placeBeforePlaying();
    sound->play();
    a.activeSounds.push_back(sound);
    return sound;
}

std::shared_ptr<ESound> ResourceManager::playSoundAt(const std::string& name, float x, float y, bool loop)
{
    return playSound(name, true, x, y, loop);
}

uint16_t ResourceManager::getSoundIndex(std::string_view name)
{
    const std::vector<std::string>& names = reg().soundNames;
    const auto it = std::lower_bound(names.begin(), names.end(), name);
    const std::size_t index
        = (it != names.end() && *it == name) ? static_cast<std::size_t>(it - names.begin()) : names.size();
    // The index travels in 16 bits; a list that long cannot be addressed past the last value.
    return static_cast<uint16_t>(std::min<std::size_t>(index, 0xFFFF));
}

const std::vector<std::shared_ptr<ESound>>& ResourceManager::getActiveSounds()
{
    return audio().activeSounds;
}

void ResourceManager::setListenerPosition(float x, float y)
{
    audio().listenerX = x;
    audio().listenerY = y;
}

void ResourceManager::getListenerPosition(float& x, float& y)
{
    x = audio().listenerX;
    y = audio().listenerY;
}

void ResourceManager::setServerThreadId(std::thread::id id)
{
    serverThreadId.store(id);
}

std::thread::id ResourceManager::getServerThreadId()
{
    return serverThreadId.load();
}

// ---------------------------------------------------------------------------------------------------------
// Music

namespace {

// The two lines of a track name that is not in the music map: a warning while loading runs, else an error.
void logMissingTrack(const char* origin, const std::string& name)
{
    if (isLoading()) {
        LOG(L_WARNING) << origin << " Music " << name << " is not yet loaded asynchronously.  Ignoring...";
    } else {
        LOG(L_ERROR) << origin << " Music " << name << " does not exist!";
    }
}

EMusic* findTrack(const std::string& name)
{
    return ResourceManager::getMusic(name, isLoading());
}

} // namespace

void ResourceManager::playMusic(const std::string& name, bool transition, bool restart)
{
    AudioState& a = audio();
    if (a.deviceOff)
        return;
    EMusic* track = findTrack(name);
    if (track == nullptr) {
        logMissingTrack("ResourceManager::playMusic", name);
        return;
    }
    if (transition) {
        a.nextMusic = track;
        a.restartNext = restart;
    } else {
        a.currentMusic = track;
        if (restart)
            track->stop();
        EMusic::setVolume(track, musicVolume.load());
        track->play();
        a.fade = 1.0f;
    }
    a.fadeOut = false;
    LOG(L_DEBUG) << "playMusic(" << name << ", transition=" << (transition ? 1 : 0)
                 << ", restart=" << (restart ? 1 : 0);
}

void ResourceManager::playAltMusic(const std::string& name)
{
    AudioState& a = audio();
    if (a.deviceOff)
        return;
    a.altMusic = findTrack(name);
    if (a.altMusic == nullptr) {
        logMissingTrack("ResourceManager::playAltMusic", name);
        return;
    }
    EMusic::setVolume(a.altMusic, musicVolume.load());
    a.altMusic->play();
}

void ResourceManager::stopAltMusic()
{
    if (EMusic* track = audio().altMusic)
        track->stop();
}

void ResourceManager::setMusicFadeOut(bool fadeOut)
{
    audio().fadeOut = fadeOut;
}

void ResourceManager::setSpecificMusicVolume(const std::string& name, float factor)
{
    EMusic* track = findTrack(name);
    if (track == nullptr) {
        logMissingTrack("ResourceManager::setSpecificMusicVolume", name);
        return;
    }
    EMusic::setVolume(track, factor * musicVolume.load());
}

void ResourceManager::setMusicChildPercent(const std::string& name, float percent)
{
    EMusic* track = findTrack(name);
    if (track == nullptr) {
        logMissingTrack("ResourceManager::setMusicChildPercent", name);
        return;
    }
    track->childPercent = percent;
    if (!(percent >= 0.0f)) { // NaN counts as below 0
        LOG(L_ERROR) << "EMusic::setChildPercent"
                     << " childPercent less than 0 set. Setting to 0.";
        track->childPercent = 0.0f;
    } else if (percent > 1.0f) {
        LOG(L_ERROR) << "EMusic::setChildPercent"
                     << " childPercent greater than 1 set. Capping to 1.";
        track->childPercent = 1.0f;
    }
    EMusic::setVolume(track, track->getTotalVolume());
}

void ResourceManager::updateAudio()
{
    Registry& r = reg();
    AudioState& a = audio();
    if (a.deviceOff)
        return;
    if (audioDeviceFailed()) {
        // Every further call on a failed device fails again (a streaming track's thread many times a second):
        // the sound goes off once, with one line, and stays off.
        LOG(L_ERROR) << "ResourceManager::updateAudio: the sound device failed; sound is off until the game "
                        "restarts";
        a.deviceOff = true;
        for (const std::shared_ptr<ESound>& sound : a.activeSounds)
            sound->stop();
        a.activeSounds.clear();
        a.currentMusic = nullptr;
        a.nextMusic = nullptr;
        a.altMusic = nullptr;
        std::unique_lock<std::mutex> guard;
        if (isLoading())
            guard = std::unique_lock<std::mutex>(lockOf(LOCK_MUSIC));
        stopAllMusic();
        return;
    }
    {
        std::unique_lock<std::mutex> guard;
        if (isLoading())
            guard = std::unique_lock<std::mutex>(lockOf(LOCK_SOUND_BUFFERS));
        for (auto& entry : r.soundBuffers)
            entry.second->playedThisFrame = false;
    }
    for (const std::shared_ptr<ESound>& sound : a.activeSounds)
        sound->updatePosition();

    const float volume = musicVolume.load();
    if (a.currentMusic == nullptr) {
        if (a.nextMusic != nullptr) {
            a.currentMusic = a.nextMusic;
            a.nextMusic = nullptr;
            // It starts at the level of the fade that now rises, not at whatever volume it last had.
            EMusic::setVolume(a.currentMusic, a.fade * volume);
            a.currentMusic->play();
        }
        return;
    }
    if (a.fadeOut) {
        if (a.fade > 0.0f) {
            a.fade = fadeDown(a.fade);
            EMusic::setVolume(a.currentMusic, a.fade * volume);
            if (a.fade <= 0.0f) {
                a.currentMusic->pause();
                a.currentMusic = nullptr;
            }
            if (a.altMusic != nullptr)
                EMusic::setVolume(a.altMusic, volume * a.fade);
        }
        return;
    }
    if (a.nextMusic == nullptr) {
        if (a.fade < 1.0f) {
            a.fade = fadeUp(a.fade);
            EMusic::setVolume(a.currentMusic, a.fade * volume);
        }
        return;
    }
    if (a.fade > 0.0f) {
        a.fade = fadeDown(a.fade);
        EMusic::setVolume(a.currentMusic, a.fade * volume);
        return;
    }
    // Faded out: the queued track takes over.
    a.currentMusic->pause();
    a.currentMusic = a.nextMusic;
    if (a.restartNext) {
        a.restartNext = false;
        a.fade = 1.0f;
        a.currentMusic->stop();
        EMusic::setVolume(a.currentMusic, volume);
    } else {
        // Resumed tracks fade in from silence rather than playing one step at their old volume.
        EMusic::setVolume(a.currentMusic, 0.0f);
    }
    a.currentMusic->play();
    a.nextMusic = nullptr;
}

EMusic* ResourceManager::getCurrentMusic()
{
    return audio().currentMusic;
}

EMusic* ResourceManager::getNextMusic()
{
    return audio().nextMusic;
}

EMusic* ResourceManager::getAltMusic()
{
    return audio().altMusic;
}

float ResourceManager::getMusicFade()
{
    return audio().fade;
}

bool ResourceManager::isMusicFadingOut()
{
    return audio().fadeOut;
}

// ---------------------------------------------------------------------------------------------------------
// Volumes

namespace {
void relevelActiveSounds()
{
    AudioState& a = audio();
    for (const std::shared_ptr<ESound>& sound : a.activeSounds) {
        sound->volume = effectsVolume.load() * a.soundVolumeScale;
        sound->applyLevel();
    }
}
} // namespace

void ResourceManager::setMusicVolume(float volume)
{
    if (volume == musicVolume.load())
        return;
    musicVolume = volume;
    std::unique_lock<std::mutex> guard;
    if (isLoading())
        guard = std::unique_lock<std::mutex>(lockOf(LOCK_MUSIC));
    for (auto& entry : reg().music) {
        if (entry.second->parent == nullptr)
            EMusic::setVolume(entry.second.get(), volume);
    }
}

void ResourceManager::setEffectsVolume(float volume)
{
    effectsVolume = volume;
    relevelActiveSounds();
}

void ResourceManager::setSoundVolumeScale(float scale)
{
    audio().soundVolumeScale = scale;
    relevelActiveSounds();
}

float ResourceManager::getSoundVolumeScale()
{
    return audio().soundVolumeScale;
}

float ResourceManager::getMusicVolume()
{
    return musicVolume;
}

float ResourceManager::getEffectsVolume()
{
    return effectsVolume;
}
