#include "resources/ResourceManager.h"

#include "resources/AssetCatalogue.h"
#include "resources/ResourceArchive.h"

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <memory>

namespace {
std::atomic<float> musicVolume { 50.0f };
std::atomic<float> effectsVolume { 50.0f };
} // namespace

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

namespace {
std::unique_ptr<ResourceArchive> archive;
const char* const CREATE_NEW_TRZ = "ResourceManager::createNewTrz";
} // namespace

ResourceArchive* ResourceManager::getArchive()
{
    return archive.get();
}

ResourceArchive* ResourceManager::createArchive()
{
    if (!archive)
        archive = std::make_unique<ResourceArchive>();
    return archive.get();
}

void ResourceManager::destroyArchive()
{
    archive.reset();
}

bool ResourceManager::createNewTrz()
{
    std::error_code ec;
    // The old archive is kept until the new one is complete, so that a failed rebuild loses nothing.
    if (std::filesystem::exists("./data.trz", ec))
        std::printf("%s Existing data.trz detected. It is replaced once the new one is written.\n", CREATE_NEW_TRZ);
    std::printf("%s Creating new data.trz...\n", CREATE_NEW_TRZ);
    std::fflush(stdout);
    if (!createArchive()->create()) {
        std::printf("%s Failed: data.trz was left as it was.\n", CREATE_NEW_TRZ);
        std::fflush(stdout);
        return false;
    }
    auto rebuilt = std::make_unique<ResourceArchive>();
    rebuilt->load();
    archive = std::move(rebuilt);
    std::printf("%s Complete...\n", CREATE_NEW_TRZ);
    std::fflush(stdout);
    return true;
}

bool ResourceManager::generateTrzFromCatalogue()
{
    archive = std::make_unique<ResourceArchive>();
    AssetCatalogue::addCatalogueAssets(*archive);
    bool rebuilt = createNewTrz();
    destroyArchive();
    return rebuilt;
}
