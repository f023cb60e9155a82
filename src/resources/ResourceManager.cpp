#include "resources/ResourceManager.h"

#include <atomic>

namespace {
std::atomic<float> musicVolume { 50.0f };
std::atomic<float> effectsVolume { 50.0f };
}

void ResourceManager::setMusicVolume(float volume)
{
    musicVolume = volume;
}

void ResourceManager::setEffectsVolume(float volume)
{
    effectsVolume = volume;
}

float ResourceManager::getMusicVolume()
{
    return musicVolume;
}

float ResourceManager::getEffectsVolume()
{
    return effectsVolume;
}
