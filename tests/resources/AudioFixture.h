#pragma once

#include "resources/ResourceManagerFixture.h"

#include "resources/audio/EMusic.h"
#include "resources/audio/ESound.h"
#include "resources/audio/ESoundBuffer.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

// A resource manager with sounds and tracks written as WAV files into the temporary run folder and loaded
// inline, and the audio settings back at their start values around every test.
class AudioFixture : public ResourceManagerFixture {
protected:
    using Task = ResourceTask;

    void SetUp() override
    {
        ResourceManagerFixture::SetUp();
        resetAudioSettings();
    }

    void TearDown() override
    {
        ResourceManager::setServerThreadId(std::thread::id());
        ResourceManagerFixture::TearDown();
        resetAudioSettings();
    }

    static void resetAudioSettings()
    {
        ResourceManager::setMusicVolume(50.0f);
        ResourceManager::setEffectsVolume(50.0f);
        ResourceManager::setSoundVolumeScale(1.0f);
        ResourceManager::setListenerPosition(0.0f, 0.0f);
    }

    // 16-bit PCM WAV: a sine of the given amplitude (0 to 32767), or with ramp the frame index itself in
    // every channel (so a test can tell where in the file a sample came from).
    static std::string toneWav(
        unsigned frames, unsigned rate = 22050, unsigned channels = 1, int amplitude = 12000, bool ramp = false)
    {
        return wavFile(frames, rate, channels, [=](unsigned i) {
            const int value = ramp ? static_cast<int>(i % 32768)
                                   : static_cast<int>(amplitude * std::sin(i * 2.0 * 3.14159265 * 440.0 / rate));
            return static_cast<int16_t>(value);
        });
    }

    // Loads the tasks inline and finishes the initialisation (the lookups then take no lock).
    void loadInline(const std::vector<AssetTask>& tasks)
    {
        publishConfig(false);
        ResourceManager::initializeWithTasks(tasks, false, false, false);
        ResourceManager::finishInitialization(false);
    }

    // A sound of two seconds (long enough to be still playing while a test looks at it).
    void writeSound(const std::string& name) const { writeFile("sfx/" + name, toneWav(44100)); }
    // A track of the given length in seconds.
    void writeTrack(const std::string& name, double seconds = 2.0) const
    {
        writeFile("sfx/" + name, toneWav(static_cast<unsigned>(seconds * 22050)));
    }
};
