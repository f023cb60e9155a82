#pragma once

// Writes rendered samples as sound files through SFML's sound-file writers (".wav" and ".ogg" by extension).

#include "AudioList.h"
#include "Dsp.h"

#include <SFML/Audio/OutputSoundFile.hpp>

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

namespace audiogen {

inline std::vector<sf::Int16> toPcm16(const Buffer& samples)
{
    std::vector<sf::Int16> pcm(samples.size());
    for (size_t i = 0; i < samples.size(); ++i) {
        pcm[i] = static_cast<sf::Int16>(std::lround(clampf(samples[i], -1.0f, 1.0f) * 32767.0f));
    }
    return pcm;
}

// Writes interleaved samples to path, creating its folder. The OGG writer numbers its stream with std::rand(),
// so the generator is reseeded from the file's name under a lock right before the file is opened: the same
// track gets the same bytes on every run, whichever thread writes it.
inline bool writeSoundFile(const std::filesystem::path& path, const std::string& name, const Buffer& samples,
    unsigned rate, unsigned channels, std::string& error)
{
    static std::mutex openLock;
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    if (ec) {
        error = "cannot create folder " + path.parent_path().string() + ": " + ec.message();
        return false;
    }
    const std::vector<sf::Int16> pcm = toPcm16(samples);
    sf::OutputSoundFile file;
    {
        std::lock_guard<std::mutex> lock(openLock);
        std::srand(static_cast<unsigned>(nameSeed(name) & 0x7fffffffu));
        if (!file.openFromFile(path.string(), rate, channels)) {
            error = "cannot open " + path.string() + " for writing";
            return false;
        }
    }
    file.write(pcm.data(), pcm.size());
    return true;
}

} // namespace audiogen
