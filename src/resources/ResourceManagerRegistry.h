// The resource manager's shared state: the registry of loaded assets with its locks, what plays, and the
// helpers its files share. Only the ResourceManager*.cpp files include it; everyone else goes through
// ResourceManager.h.
#pragma once

#include "resources/ResourceArchive.h"
#include "resources/ResourceManager.h"
#include "resources/audio/EMusic.h"
#include "resources/audio/ESound.h"
#include "resources/audio/ESoundBuffer.h"
#include "resources/gfx/TFont.h"

#include <SFML/Graphics/Font.hpp>
#include <SFML/Graphics/Shader.hpp>
#include <SFML/Graphics/Texture.hpp>

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

namespace resourceregistry {

// The manager's locks. Each map has its own; see the class comment for the order in which they nest.
enum LockIndex : int {
    LOCK_MUSIC_STREAM = 0, // creating and opening music streams
    LOCK_IMAGES = 1, // also held around storing an image's mask and outline renditions
    LOCK_POST_PROCESSING = 2,
    LOCK_MASK_IMAGES = 3,
    LOCK_OUTLINE_IMAGES = 4,
    LOCK_PALETTE_IMAGES = 5,
    LOCK_TEXTURES = 6,
    LOCK_MASK_TEXTURES = 7,
    LOCK_OUTLINE_TEXTURES = 8,
    LOCK_PALETTE_TEXTURES = 9,
    LOCK_FONTS = 10,
    LOCK_BITMAP_FONTS = 11,
    LOCK_SOUND_BUFFERS = 12,
    LOCK_MUSIC = 13,
    LOCK_PALETTE_DATABASE = 14,
    LOCK_ARCHIVE_ASSETS = 15,
    LOCK_UNUSED = 16,
    LOCK_TASK_QUEUES = 17,
    LOCK_COUNT = 18,
};

using ImageRecord = ResourceManager::ImageRecord;
using PostProcessingEntry = ResourceManager::PostProcessingEntry;
using TextureMap = ResourceManager::TextureMap;
template <class T> using AssetMap = std::map<std::string, std::unique_ptr<T>>;
using ImageMap = AssetMap<ImageRecord>;
using TaskQueue = std::deque<std::unique_ptr<ResourceTask>>;

struct Registry {
    std::array<std::mutex, LOCK_COUNT> locks;

    ImageMap images;
    ImageMap maskImages;
    ImageMap outlineImages;
    // The renditions a loaded image asked for that nobody has wanted yet (guarded by the image-map lock while
    // loading runs): they are made from the image the first time they are looked up.
    std::map<std::string, std::uint8_t> renditionsWanted;
    ImageMap paletteImages; // key: file name + group name + palette name
    // The sheets the start-up tasks load: the only ones a palette swap can be made of. Filled before the loader
    // threads start and only read afterwards.
    std::unordered_set<std::string> sheetsToLoad;
    TextureMap textures;
    TextureMap maskTextures;
    TextureMap outlineTextures;
    TextureMap paletteTextures;
    AssetMap<sf::Texture> paddedTextures; // key: "@" + image name; main thread only
    std::map<std::string, PostProcessingEntry> postProcessing;
    // Textures that were already uploaded when their repeated task ran: finishInitialization makes them
    // repeated on the main thread (guarded by the texture-map lock).
    std::set<std::string> pendingRepeated;

    AssetMap<sf::Font> fonts;
    // The smooth filter each font asked for; applied to its glyph pages by finishInitialization, which has
    // the graphics context (guarded by the font lock).
    std::map<std::string, bool> fontSmoothing;
    AssetMap<TFont> bitmapFonts;
    AssetMap<ESoundBuffer> soundBuffers;
    std::vector<std::string> soundNames;
    AssetMap<EMusic> music;
    AssetMap<sf::Shader> shaders;
    std::map<std::string, int> shaderTypes;

    TaskQueue graphicsQueue;
    TaskQueue soundQueue;
    TaskQueue postProcessingQueue;

    std::vector<std::thread> threads;
    std::atomic<int> threadCount { 0 };
    std::atomic<int> finishedThreads { 0 };
    std::atomic<int> finishedTasks { 0 };
    std::atomic<int> taskTotal { 0 };
    // Tasks of the graphics and sound queues that a loader thread is running right now.
    std::atomic<int> loadersInFlight { 0 };
    std::atomic<bool> started { false };
    std::atomic<bool> finished { false };
    std::atomic<bool> skipLoading { false };
    // The debug hot reload reads the loose files: the archive's image blocks are gone once start-up is over.
    std::atomic<bool> reloadingLooseFiles { false };

    std::unique_ptr<ResourceArchive> archive;
    std::mutex roomDatabaseLock;
    std::shared_ptr<RoomDatabase> builtInRooms;
    // The bodies of the database tasks by task type, registered from above.
    std::mutex databaseLoaderLock;
    std::map<int, ResourceManager::DatabaseLoader> databaseLoaders;

    // The settings handed over by their owner; empty before that.
    std::mutex settingsLock;
    std::optional<ResourceManager::Settings> settings;
};

// The one registry (never destroyed), and the lock of a LockIndex.
Registry& reg();
std::mutex& lockOf(int index);

// The volumes the settings set (0 to 100); the loaders start each track at the music volume.
extern std::atomic<float> musicVolume;
extern std::atomic<float> effectsVolume;

// What plays: the sound half (active sounds, their factors, the listener) and the music half (the current,
// queued and alternate tracks and the fade between them). Main thread only, except the server's thread id.
struct AudioState {
    std::vector<std::shared_ptr<ESound>> activeSounds;
    float soundVolumeScale = 1.0f;
    float listenerX = 0.0f;
    float listenerY = 0.0f;

    EMusic* currentMusic = nullptr;
    EMusic* nextMusic = nullptr;
    EMusic* altMusic = nullptr;
    float fade = 0.0f;
    bool fadeOut = false;
    bool restartNext = false;
    // The sound device failed: nothing plays until the game restarts.
    bool deviceOff = false;
    // Sounds asked for and not found, each reported once: a looping sound is asked for again every step
    // until it plays.
    std::unordered_set<std::string> missingReported;
    // The pitch variations draw from a generator of their own: whether a sound plays depends on the device and on
    // how long the sounds before it lasted, so draws from the game's generator would change the game's course
    // with the machine it runs on.
    std::mt19937 pitchDraws { 5489u };
};

// The one audio state (never destroyed, like the registry).
AudioState& audio();

template <class T> T* find(const AssetMap<T>& map, const std::string& name)
{
    auto it = map.find(name);
    return it == map.end() ? nullptr : it->second.get();
}

// Whether the start-up loading still runs: until it is finished the maps are shared with the loader threads,
// and every lookup takes the map's lock.
bool isLoading();

// Reading an asset from the archive or from its loose file (ResourceManagerArchive.cpp).
bool readFromArchive();
void noteAsset(const std::string& name, int32_t category);
bool onlyNoting(const std::string& name, int32_t category);
ResourceArchive::MemoryBlock* archiveBlock(const std::string& recordName, bool keep, bool& looseFile);

// The mask and outline renditions of a loaded image (ResourceManagerLoaders.cpp).
constexpr std::uint8_t RENDITION_MASK = 1;
constexpr std::uint8_t RENDITION_OUTLINE = 2;
void outlineRendition(const sf::Image& source, sf::Image& result);
void maskRendition(const sf::Image& source, sf::Image& result);
void storeRecord(ImageMap& map, const std::string& name, std::unique_ptr<ImageRecord> record);
void makeWantedRendition(const std::string& name, std::uint8_t which);

// The texture of a key, uploaded from its image when it has none yet (ResourceManagerGraphics.cpp).
sf::Texture* lookUpTexture(const std::string& key, TextureMap& textures, int textureLock, const ImageMap& images,
    int imageLock, bool lockTextureMap, const char* origin);

} // namespace resourceregistry
