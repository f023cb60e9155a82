#pragma once

#include <SFML/Audio/SoundBuffer.hpp>

#include <string>

// A loaded sound effect: the decoded samples plus what the asset catalogue says about playing it. Owned by the
// resource manager's sound-buffer map until shut-down. Playback (ESound) uses the fields; the loader and the
// attenuation task set them.
class ESoundBuffer : public sf::SoundBuffer {
public:
    ESoundBuffer();

    // Each play is pitched at random by up to this much (the first number of the catalogue entry).
    float pitchVariance = 0.0f;
    // Each play's volume is scaled by this (the second number of the catalogue entry).
    float gain = 1.0f;
    // The distance fall-off to use instead of the default, when hasAttenuationOverride is set.
    float attenuationOverride = 0.0f;
    bool hasAttenuationOverride = false;
    std::string name;
    bool playedThisFrame = false;
};
