/*
 * Plays one effect through one or two library sources and works out its loudness and side from the
 * listener's position. Transport and property calls go to the base source and are repeated on the
 * right source when there is one. placeBeforePlaying turns the offset from the listener into
 * attenuation and pan, then applyLevel passes the result of computeLevel to setLevel, which splits
 * it between the sources.
 */
#include "resources/audio/ESound.h"

#include "resources/ResourceManager.h"
#include "resources/audio/ESoundBuffer.h"

#include <algorithm>
#include <cmath>

namespace {
// Inside this distance a sound is heard at full level, beyond the outer one not at all (world pixels).
constexpr float NEAR_DISTANCE = 40.0f;
constexpr float FAR_DISTANCE = 300.0f;
// Horizontal distance from which a sound starts to lean to one side, and the width over which it gets there.
constexpr float PAN_START = 64.0f;
// About 1/150, so the pan is complete at 64 + 150 = 214 pixels.
constexpr float PAN_PER_PIXEL = 0.006666667f;

float clamp01(float v)
{
    return std::clamp(v, 0.0f, 1.0f);
}
} // namespace

ESound::ESound(ESoundBuffer& soundBuffer, bool stereoPair)
    : sf::Sound(soundBuffer)
    , buffer(&soundBuffer)
    , rolloff(soundBuffer.hasAttenuationOverride ? soundBuffer.attenuationOverride : 1.5f)
{
    if (stereoPair) {
        right_ = std::make_unique<sf::Sound>(soundBuffer);
        sf::Sound::setPosition(-1.0f, 0.0f, 0.0f);
        right_->setPosition(1.0f, 0.0f, 0.0f);
    }
}

ESound::~ESound()
{
    // The right source goes first so that the pair never plays lopsided while being torn down.
    if (right_)
        right_->stop();
    sf::Sound::stop();
}

void ESound::play()
{
    sf::Sound::play();
    if (right_)
        right_->play();
}

void ESound::pause()
{
    sf::Sound::pause();
    if (right_)
        right_->pause();
}

void ESound::stop()
{
    sf::Sound::stop();
    if (right_)
        right_->stop();
}

void ESound::setPitch(float pitch)
{
    sf::Sound::setPitch(pitch);
    if (right_)
        right_->setPitch(pitch);
}

void ESound::setLoop(bool loop)
{
    sf::Sound::setLoop(loop);
    if (right_)
        right_->setLoop(loop);
}

void ESound::setRelativeToListener(bool relative)
{
    sf::Sound::setRelativeToListener(relative);
    if (right_)
        right_->setRelativeToListener(relative);
}

void ESound::setPan(float pan)
{
    // NaN would pass through clamp unchanged, so non-finite input becomes the centre.
    pan_ = std::isfinite(pan) ? std::clamp(pan, -1.0f, 1.0f) : 0.0f;
}

void ESound::setLevel(float level)
{
    if (!std::isfinite(level))
        level = 0.0f;
    if (right_) {
        // At most one side is turned down: level 80 with pan 0.5 gives 40 on the left and 80 on
        // the right.
        sf::Sound::setVolume(level * clamp01(1.0f - pan_));
        right_->setVolume(level * clamp01(1.0f + pan_));
    } else {
        sf::Sound::setVolume(level);
    }
}

float ESound::computeLevel() const
{
    const float gain = buffer != nullptr ? buffer->gain : 1.0f;
    const float level = attenuation * volumeFactor * volume * gain;
    return std::isfinite(level) ? std::clamp(level, 0.0f, 100.0f) : 0.0f;
}

void ESound::applyLevel()
{
    setLevel(computeLevel());
}

float ESound::attenuationAt(float distance, float rolloff)
{
    if (distance < NEAR_DISTANCE)
        return 1.0f;
    if (distance > FAR_DISTANCE)
        return 0.0f;
    // With roll-off 1.5, distance 140 gives 40 / (100 x 1.5 + 40) = 0.21. At 300 the factor is
    // still 0.09, so the sound cuts out just beyond.
    return NEAR_DISTANCE / ((distance - NEAR_DISTANCE) * rolloff + NEAR_DISTANCE);
}

float ESound::panAt(float dx)
{
    const float away = std::fabs(dx);
    if (away < PAN_START)
        return 0.0f;
    // For dx = -139 this is 75 / 150 = 0.5, returned as -0.5.
    const float pan = std::min((away - PAN_START) * PAN_PER_PIXEL, 1.0f);
    return dx < 0.0f ? -pan : pan;
}

void ESound::updatePosition()
{
    // A paused sound passes this test and is still updated.
    if (getStatus() == sf::SoundSource::Stopped)
        return;
    placeBeforePlaying();
}

void ESound::placeBeforePlaying()
{
    if (listenerRelative)
        return;
    float listenerX = 0.0f, listenerY = 0.0f;
    ResourceManager::getListenerPosition(listenerX, listenerY);
    const float dx = x - listenerX;
    const float dy = y - listenerY;
    attenuation = attenuationAt(std::sqrt(dx * dx + dy * dy), rolloff);
    // The pan has to be set before applyLevel, because setPan changes no source by itself.
    setPan(panAt(dx));
    applyLevel();
}

float ESound::getLeftGain() const
{
    return sf::Sound::getVolume() * 0.01f;
}

float ESound::getRightGain() const
{
    return right_ ? right_->getVolume() * 0.01f : 0.0f;
}
