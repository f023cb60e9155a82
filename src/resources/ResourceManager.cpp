#include "resources/ResourceManager.h"

#include "resources/AssetCatalogue.h"
#include "resources/ResourceArchive.h"

#include <SFML/Graphics/Font.hpp>
#include <SFML/Graphics/Shader.hpp>
#include <SFML/Graphics/Texture.hpp>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>

namespace {
std::atomic<float> musicVolume { 50.0f };
std::atomic<float> effectsVolume { 50.0f };

template <class T> using AssetMap = std::map<std::string, std::unique_ptr<T>>;

// The loaded assets by name. Empty until the loaders fill them.
struct Registry {
    AssetMap<sf::Texture> textures;
    AssetMap<sf::Texture> maskTextures;
    AssetMap<sf::Texture> outlineTextures;
    AssetMap<sf::Texture> paletteTextures; // key: file name + group name + palette name
    AssetMap<sf::Shader> shaders;
    AssetMap<sf::Font> fonts;
};

Registry& registry()
{
    static Registry r;
    return r;
}

template <class T> T* find(const AssetMap<T>& map, const std::string& name)
{
    auto it = map.find(name);
    return it == map.end() ? nullptr : it->second.get();
}
} // namespace

sf::Texture* ResourceManager::getTexture(std::string name, bool skipTextureMapLock)
{
    return find(registry().textures, name);
}

sf::Texture* ResourceManager::getTextureMask(const std::string& name)
{
    return find(registry().maskTextures, name);
}

sf::Texture* ResourceManager::getTextureOutlineMask(const std::string& name)
{
    return find(registry().outlineTextures, name);
}

sf::Texture* ResourceManager::getTextureAltPalette(
    const std::string& fileName, const std::string& paletteGroup, const std::string& paletteName)
{
    return find(registry().paletteTextures, fileName + paletteGroup + paletteName);
}

sf::Shader* ResourceManager::getShader(const std::string& name)
{
    return find(registry().shaders, name);
}

sf::Font* ResourceManager::getDefaultFont()
{
    return find(registry().fonts, "Tiny_04b.ttf");
}

sf::Font* ResourceManager::getCjkFont()
{
    return find(registry().fonts, "NotoSansCJKkr-Regular.otf");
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
