#pragma once

#include <SFML/Audio/Sound.hpp>

#include <memory>

class ESoundBuffer;

// One playing sound effect, started by ResourceManager::playSound and kept alive by the manager's active list
// (and by whoever holds the returned pointer).
//
// A positional sound is a stereo pair: two mono sources playing the same buffer, both relative to the
// listener, the left one at (-1, 0, 0) (the library's own source) and the right one at (1, 0, 0). The pan
// (-1 fully left, +1 fully right) splits the level between them. Distance and pan are worked out by the game
// (updatePosition), not by the audio library's 3D model. A non-positional sound has one source at the centre.
class ESound : public sf::Sound {
public:
    // stereoPair: build the two-source form (positional sounds).
    ESound(ESoundBuffer& buffer, bool stereoPair);
    ~ESound() override;

    ESound(const ESound&) = delete;
    ESound& operator=(const ESound&) = delete;

    // Both sources start, pause and stop together.
    void play() override;
    void pause() override;
    void stop() override;
    // The status of the pair is that of its first source.
    using sf::Sound::getStatus;

    void setPitch(float pitch);
    void setLoop(bool loop);
    void setRelativeToListener(bool relative);

    // -1 (left) to +1 (right); outside values are clamped. Takes effect with the next setLevel.
    void setPan(float pan);
    float getPan() const { return pan_; }
    bool isStereoPair() const { return right_ != nullptr; }

    // Sets the gain of the source(s) from a level of 0 to 100: a single source gets level x 0.01; the left
    // source of a pair level x 0.01 x clamp(1 - pan, 0, 1), the right one level x 0.01 x clamp(1 + pan, 0, 1).
    void setLevel(float level);
    // clamp(attenuation x volumeFactor x volume x buffer gain, 0, 100).
    float computeLevel() const;
    // Applies computeLevel.
    void applyLevel();

    // Recomputes attenuation, pan and level of a positional sound from the listener position; nothing for a
    // listener-relative or stopped sound.
    void updatePosition();
    // The same for a sound that has not started yet: a positional sound is placed before it plays, so that its
    // first samples already come from its side.
    void placeBeforePlaying();

    // The gains of the left (or only) and right source, 0 to 1 (right is 0 without a pair).
    float getLeftGain() const;
    float getRightGain() const;

    ESoundBuffer* buffer = nullptr; // not owned
    bool listenerRelative = true;
    float volume = 100.0f; // effects volume x sound volume scale
    float rolloff = 1.5f;
    float volumeFactor = 1.0f; // the owner's own factor (for example to silence a looping sound)
    float attenuation = 1.0f; // the distance factor of the last positional update
    float x = 0.0f;
    float y = 0.0f;

    // The distance factor for a sound d pixels from the listener with the given roll-off.
    static float attenuationAt(float distance, float rolloff);
    // The pan for a sound dx pixels right (positive) or left (negative) of the listener.
    static float panAt(float dx);

private:
    std::unique_ptr<sf::Sound> right_; // the second source of a stereo pair
    float pan_ = 0.0f;
};
