#include "resources/ResourceManager.h"

#include "base/Log.h"
#include "base/LogCapture.h"
#include "base/Random.h"
#include "resources/AssetCatalogue.h"
#include "resources/PaletteDatabase.h"
#include "resources/ResourceArchive.h"
#include "resources/audio/EMusic.h"
#include "resources/audio/ESound.h"
#include "resources/audio/ESoundBuffer.h"
#include "resources/gfx/PngDecoder.h"
#include "resources/gfx/TFont.h"

#include <SFML/Audio/SoundFileFactory.hpp>
#include <SFML/Audio/SoundFileReader.hpp>
#include <SFML/Graphics/Font.hpp>
#include <SFML/Graphics/Shader.hpp>
#include <SFML/Graphics/Sprite.hpp>
#include <SFML/Graphics/Texture.hpp>
#include <SFML/System/Err.hpp>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <deque>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <mutex>
#include <random>
#include <set>
#include <sstream>
#include <system_error>
#include <thread>
#include <unordered_set>

namespace {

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

// Never destroyed: cleanUp empties it at shut-down, and no texture or sound may outlive the graphics and
// audio contexts that static destruction tears down in an unknown order.
Registry& reg()
{
    static Registry* registry = new Registry;
    return *registry;
}

std::mutex& lockOf(int index)
{
    return reg().locks[static_cast<std::size_t>(index)];
}

std::atomic<float> musicVolume { 50.0f };
std::atomic<float> effectsVolume { 50.0f };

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

// Never destroyed, like the registry: the sounds must not outlive the audio device at static destruction.
AudioState& audio()
{
    static AudioState* state = new AudioState;
    return *state;
}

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

const char* const LOADING_SCREEN_IMAGE = "gui/loading.png";
const char* const POST_PROCESSING_SHADER = "postprocessing.frag";
constexpr int FAILED_TASK_ATTEMPTS = 5;
constexpr int INCREMENTAL_FRAMES = 16;

static_assert(int(ResourceTask::FONT) == int(AssetCatalogue::TASK_FONT));
static_assert(int(ResourceTask::IMAGE_WITH_MASK_AND_OUTLINE) == int(AssetCatalogue::TASK_IMAGE_WITH_MASK_AND_OUTLINE));
static_assert(int(ResourceTask::POST_PROCESSING) == int(AssetCatalogue::TASK_POST_PROCESSING));
static_assert(int(ResourceTask::REPEATED_TEXTURE) == int(AssetCatalogue::TASK_REPEATED_TEXTURE));
static_assert(int(ResourceTask::MUSIC_CHAIN) == int(AssetCatalogue::TASK_MUSIC_CHAIN));
static_assert(int(ResourceTask::BITMAP_FONT_OUTLINED) == int(AssetCatalogue::TASK_BITMAP_FONT_OUTLINED));

template <class T> T* find(const AssetMap<T>& map, const std::string& name)
{
    auto it = map.find(name);
    return it == map.end() ? nullptr : it->second.get();
}

bool isLoading()
{
    return !reg().finished.load(std::memory_order_acquire);
}

// A whole number from a task's float, truncated toward zero; 0 for values no int can hold.
int truncatedInt(float value)
{
    if (!std::isfinite(value) || value <= -2147483648.0f || value >= 2147483647.0f)
        return 0;
    return static_cast<int>(value);
}

// Assets are read from the archive only when it is loaded (or loading, and sound so far) and the settings ask
// for it.
bool readFromArchive()
{
    const ResourceArchive* archive = reg().archive.get();
    if (archive == nullptr || !archive->isReadable())
        return false;
    const std::optional<ResourceManager::Settings> settings = ResourceManager::getSettings();
    return settings && settings->loadFromArchive;
}

// The name of a database task type for log lines.
const char* databaseName(int type)
{
    switch (type) {
    case ResourceTask::ROOM_DATABASE:
        return "room database";
    case ResourceTask::ATTACK_DATABASE:
        return "attack database";
    default:
        return "database";
    }
}

// Runs the loader registered for a database task; without one, logs an ERROR naming the task.
void runDatabaseLoader(int type)
{
    ResourceManager::DatabaseLoader loader;
    {
        std::lock_guard<std::mutex> guard(reg().databaseLoaderLock);
        auto it = reg().databaseLoaders.find(type);
        if (it != reg().databaseLoaders.end())
            loader = it->second;
    }
    if (!loader) {
        LOG(L_ERROR) << "ResourceManager::runTasks"
                     << ": no loader registered for task " << type << " (" << databaseName(type) << ")";
        return;
    }
    loader();
}

// Notes the asset for a new archive while the archive is not read from (missing, damaged, or not loaded at all):
// every loader that reads a loose file calls it.
void noteAsset(const std::string& name, int32_t category)
{
    ResourceArchive* archive = reg().archive.get();
    if (archive != nullptr && !archive->isReadable()) {
        std::lock_guard<std::mutex> guard(lockOf(LOCK_ARCHIVE_ASSETS));
        archive->addAsset(name, category);
    }
}

// The "--generate-trz" run only notes every asset: true (having noted it) when that is all there is to do.
bool onlyNoting(const std::string& name, int32_t category)
{
    if (!reg().skipLoading.load())
        return false;
    noteAsset(name, category);
    return true;
}

// The archive's block of a record while assets are read from the archive; with keep, marked to survive the
// freeing of the other blocks (for assets that keep reading their bytes). Null when the archive lacks the record
// (logged by the archive), or when the archive turned out damaged while the record was waited for: looseFile
// is set then, and the loader reads the loose file instead.
ResourceArchive::MemoryBlock* archiveBlock(const std::string& recordName, bool keep, bool& looseFile)
{
    ResourceArchive* archive = reg().archive.get();
    ResourceArchive::MemoryBlock* block = archive->getMemoryBlock(recordName);
    if (block == nullptr) {
        looseFile = !archive->isReadable();
        return nullptr;
    }
    if (keep) {
        std::lock_guard<std::mutex> guard(lockOf(LOCK_ARCHIVE_ASSETS));
        block->keep = true;
    }
    return block;
}

// The pixels of a rendition are worked out here before the image copies them: one buffer per loader thread,
// kept for the next image, so the thousands of renditions made at start-up do not each take (and fault in)
// fresh memory.
std::vector<sf::Uint8>& renditionScratch()
{
    thread_local std::vector<sf::Uint8> scratch;
    return scratch;
}

// The outline rendition, made into result: opaque-ish pure black pixels become white with their alpha,
// everything else clear.
void outlineRendition(const sf::Image& source, sf::Image& result)
{
    const sf::Vector2u size = source.getSize();
    if (size.x == 0 || size.y == 0)
        return;
    const sf::Uint8* in = source.getPixelsPtr();
    std::vector<sf::Uint8>& out = renditionScratch();
    out.assign(static_cast<std::size_t>(size.x) * size.y * 4, 0);
    for (std::size_t i = 0; i < out.size(); i += 4) {
        if (in[i + 3] != 0 && in[i] == 0 && in[i + 1] == 0 && in[i + 2] == 0) {
            out[i] = out[i + 1] = out[i + 2] = 255;
            out[i + 3] = in[i + 3];
        }
    }
    result.create(size.x, size.y, out.data());
}

// The mask rendition, made into result: every visible pixel becomes white with its alpha; clear pixels stay
// as they are.
void maskRendition(const sf::Image& source, sf::Image& result)
{
    const sf::Vector2u size = source.getSize();
    if (size.x == 0 || size.y == 0)
        return;
    const sf::Uint8* in = source.getPixelsPtr();
    std::vector<sf::Uint8>& out = renditionScratch();
    out.assign(in, in + static_cast<std::size_t>(size.x) * size.y * 4);
    for (std::size_t i = 0; i < out.size(); i += 4) {
        if (out[i + 3] != 0)
            out[i] = out[i + 1] = out[i + 2] = 255;
    }
    result.create(size.x, size.y, out.data());
}

// Stores a record; a name already present keeps its record object, which takes the new pixels and flags.
void storeRecord(ImageMap& map, const std::string& name, std::unique_ptr<ImageRecord> record)
{
    std::unique_ptr<ImageRecord>& slot = map[name];
    if (slot)
        *slot = std::move(*record);
    else
        slot = std::move(record);
}

constexpr std::uint8_t RENDITION_MASK = 1;
constexpr std::uint8_t RENDITION_OUTLINE = 2;

// Makes the mask or the outline rendition of a loaded image that asked for it and has not had it yet.
void makeWantedRendition(const std::string& name, std::uint8_t which)
{
    Registry& r = reg();
    const bool loading = isLoading();
    std::unique_lock<std::mutex> imageGuard;
    if (loading)
        imageGuard = std::unique_lock<std::mutex>(lockOf(LOCK_IMAGES));
    auto wanted = r.renditionsWanted.find(name);
    if (wanted == r.renditionsWanted.end() || (wanted->second & which) == 0)
        return;
    const ImageRecord* source = find(r.images, name);
    if (source == nullptr)
        return;
    auto made = std::make_unique<ImageRecord>();
    made->smooth = source->smooth;
    (which == RENDITION_MASK ? maskRendition : outlineRendition)(source->image, made->image);
    wanted->second = static_cast<std::uint8_t>(wanted->second & ~which);
    if (wanted->second == 0)
        r.renditionsWanted.erase(wanted);
    const int lock = which == RENDITION_MASK ? LOCK_MASK_IMAGES : LOCK_OUTLINE_IMAGES;
    std::unique_lock<std::mutex> renditionGuard;
    if (loading)
        renditionGuard = std::unique_lock<std::mutex>(lockOf(lock));
    storeRecord(which == RENDITION_MASK ? r.maskImages : r.outlineImages, name, std::move(made));
}

TaskQueue& queueFor(int type)
{
    switch (type) {
    case ResourceTask::POST_PROCESSING:
    case ResourceTask::PALETTE_GROUP:
    case ResourceTask::REPEATED_TEXTURE:
    case ResourceTask::MUSIC_CHAIN:
    case ResourceTask::BITMAP_FONT:
    case ResourceTask::BITMAP_FONT_OUTLINED:
        return reg().postProcessingQueue;
    case ResourceTask::SOUND:
    case ResourceTask::MUSIC:
        return reg().soundQueue;
    default:
        return reg().graphicsQueue;
    }
}

void pushTask(std::unique_ptr<ResourceTask> task)
{
    TaskQueue& queue = queueFor(task->type);
    std::lock_guard<std::mutex> guard(lockOf(LOCK_TASK_QUEUES));
    queue.push_back(std::move(task));
}

// The database tasks read their texts, which come last in the archive.
bool readsWholeArchive(int type)
{
    return type == ResourceTask::ROOM_DATABASE || type == ResourceTask::ATTACK_DATABASE
        || type == ResourceTask::PALETTE_DATABASE;
}

// How soon a task can run while the archive is still inflating.
enum class Readiness { NOW, RECORD, WHOLE_ARCHIVE };

// The folder in front of the archive record a task reads, or null for a task that reads none.
const char* recordFolder(int type)
{
    switch (type) {
    case ResourceTask::FONT:
        return "gfx/font/";
    case ResourceTask::IMAGE_WITH_MASK:
    case ResourceTask::IMAGE_WITH_OUTLINE:
    case ResourceTask::IMAGE_WITH_MASK_AND_OUTLINE:
        return "gfx/";
    case ResourceTask::SOUND:
    case ResourceTask::MUSIC:
        return "sfx/";
    default:
        return nullptr;
    }
}

// A database task reads its text once the whole archive is in; an asset task runs at once when its record is
// there (or when it reads no record: fromArchive is unset when the assets come from loose files), else it waits
// for that record.
Readiness readiness(const ResourceTask& task, bool fromArchive)
{
    if (readsWholeArchive(task.type))
        return Readiness::WHOLE_ARCHIVE;
    const char* folder = recordFolder(task.type);
    if (folder == nullptr || !fromArchive)
        return Readiness::NOW;
    thread_local std::string record;
    record.assign(folder).append(task.name);
    return reg().archive->hasRecord(record) ? Readiness::NOW : Readiness::RECORD;
}

// While the archive inflates in the background, the tasks near the front of the graphics and sound queues
// whose records are there go first, so that no loader sits waiting for a record while another could be decoded;
// the databases, whose texts come last in the archive, go once it is all in. Looks this far into each queue.
constexpr std::size_t READY_LOOKAHEAD = 32;

// The position of the task to take from the queue: the first that can run now, else the first that waits only
// for its record, else the front. `best` is how soon that task can run.
std::size_t pickFrom(const TaskQueue& queue, bool fromArchive, Readiness& best)
{
    std::size_t pick = 0;
    best = Readiness::WHOLE_ARCHIVE;
    const std::size_t end = std::min(queue.size(), READY_LOOKAHEAD);
    for (std::size_t i = 0; i < end; ++i) {
        const Readiness now = readiness(*queue[i], fromArchive);
        if (now < best) {
            best = now;
            pick = i;
            if (now == Readiness::NOW)
                break;
        }
    }
    return pick;
}

// Takes the front task of the first non-empty queue (while the archive inflates, the readiest task near the
// front of the graphics and sound queues). With countLoaders, a task taken from the graphics or sound queue is
// counted as a loader in flight (under the queue lock, so that a thread that finds those queues empty also sees
// every loader task still running elsewhere); runTasks uncounts it when done.
std::unique_ptr<ResourceTask> takeTask(bool graphicsFirst, bool countLoaders, bool& fromLoaderQueue)
{
    Registry& r = reg();
    const bool inflating = r.archive != nullptr && r.archive->isLoading();
    const bool fromArchive = inflating && readFromArchive();
    std::lock_guard<std::mutex> guard(lockOf(LOCK_TASK_QUEUES));
    TaskQueue* order[3] = { &r.graphicsQueue, &r.soundQueue, &r.postProcessingQueue };
    if (!graphicsFirst)
        std::swap(order[0], order[1]);
    TaskQueue* queue = nullptr;
    std::size_t position = 0;
    if (inflating) {
        Readiness best = Readiness::WHOLE_ARCHIVE;
        for (TaskQueue* candidate : { order[0], order[1] }) {
            if (candidate->empty())
                continue;
            Readiness found = Readiness::WHOLE_ARCHIVE;
            const std::size_t at = pickFrom(*candidate, fromArchive, found);
            if (queue == nullptr || found < best) {
                queue = candidate;
                position = at;
                best = found;
            }
            if (best == Readiness::NOW)
                break;
        }
    }
    if (queue == nullptr) {
        for (TaskQueue* candidate : order) {
            if (!candidate->empty()) {
                queue = candidate;
                break;
            }
        }
    }
    if (queue == nullptr)
        return nullptr;
    std::unique_ptr<ResourceTask> task = std::move((*queue)[position]);
    queue->erase(queue->begin() + static_cast<std::ptrdiff_t>(position));
    fromLoaderQueue = queue != &r.postProcessingQueue;
    if (fromLoaderQueue && countLoaders)
        ++r.loadersInFlight;
    return task;
}

void joinLoaderThreads()
{
    for (std::thread& thread : reg().threads) {
        if (thread.joinable())
            thread.join();
    }
    reg().threads.clear();
}

// The audio decoders register themselves on first use without a lock; doing that once here, before any
// loader thread opens a sound, keeps two threads from registering them at the same time.
void registerAudioDecoders()
{
    static std::once_flag once;
    std::call_once(once, [] {
        std::streambuf* previous = sf::err().rdbuf(nullptr); // the probe's "format not supported" line
        const char probe[4] = {};
        delete sf::SoundFileFactory::createReaderFromMemory(probe, sizeof probe);
        sf::err().clear();
        sf::err().rdbuf(previous);
    });
}

// Reads a whole regular file in one go; false when it cannot be opened or read.
bool readWholeFile(const std::string& path, std::string& contents)
{
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(path, ec); // fails for a folder
    if (ec || size > static_cast<std::uintmax_t>(std::numeric_limits<std::streamsize>::max()))
        return false;
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    contents.assign(static_cast<std::size_t>(size), '\0');
    file.read(contents.data(), static_cast<std::streamsize>(size));
    contents.resize(static_cast<std::size_t>(file.gcount())); // a file that shrank meanwhile: what it held
    return !file.bad();
}

// Steps 2 to 5 of the texture lookups: the texture if it exists, else one uploaded from the loaded image,
// else null (with an ERROR line once loading has finished). While loading runs, the texture-map lock is
// taken before the image-map lock: the same order as the repeated-texture task.
sf::Texture* lookUpTexture(const std::string& key, TextureMap& textures, int textureLock, const ImageMap& images,
    int imageLock, bool lockTextureMap, const char* origin)
{
    const bool loading = isLoading();
    std::unique_lock<std::mutex> textureGuard;
    if (loading && lockTextureMap)
        textureGuard = std::unique_lock<std::mutex>(lockOf(textureLock));
    if (sf::Texture* texture = find(textures, key))
        return texture;
    std::unique_lock<std::mutex> imageGuard;
    if (loading)
        imageGuard = std::unique_lock<std::mutex>(lockOf(imageLock));
    if (const ImageRecord* record = find(images, key))
        return ResourceManager::uploadTexture(key, *record, textures);
    if (!loading) {
        LOG(L_ERROR) << origin << ": Unable to get texture: \"" << key << "\"";
    }
    return nullptr;
}

const char* const CREATE_NEW_TRZ = "ResourceManager::createNewTrz";

} // namespace

// ---------------------------------------------------------------------------------------------------------
// Settings

void ResourceManager::setSettings(const Settings& settings)
{
    std::lock_guard<std::mutex> guard(reg().settingsLock);
    reg().settings = settings;
}

void ResourceManager::clearSettings()
{
    std::lock_guard<std::mutex> guard(reg().settingsLock);
    reg().settings.reset();
}

std::optional<ResourceManager::Settings> ResourceManager::getSettings()
{
    std::lock_guard<std::mutex> guard(reg().settingsLock);
    return reg().settings;
}

// ---------------------------------------------------------------------------------------------------------
// Start-up

void ResourceManager::setDatabaseLoader(int type, DatabaseLoader loader)
{
    if (type != ResourceTask::ROOM_DATABASE && type != ResourceTask::ATTACK_DATABASE) {
        LOG(L_ERROR) << "ResourceManager::setDatabaseLoader"
                     << ": task " << type << " takes no registered loader";
        return;
    }
    std::lock_guard<std::mutex> guard(reg().databaseLoaderLock);
    if (loader)
        reg().databaseLoaders[type] = std::move(loader);
    else
        reg().databaseLoaders.erase(type);
}

std::vector<AssetTask> ResourceManager::startupTasks()
{
    // The databases first: parsing the world's rooms is the longest single task, and it needs no image, so one
    // loader thread reads the rooms while the others decode the images and sounds.
    std::vector<AssetTask> tasks;
    for (int type : { ResourceTask::NOTHING, ResourceTask::ROOM_DATABASE, ResourceTask::ATTACK_DATABASE,
             ResourceTask::PALETTE_DATABASE })
        tasks.push_back(AssetTask { type, "", "", 0.0f, 1.0f });
    for (std::vector<AssetTask> part :
        { AssetCatalogue::audioTasks(), AssetCatalogue::vectorFontTasks(), AssetCatalogue::textureTasks() })
        tasks.insert(tasks.end(), std::make_move_iterator(part.begin()), std::make_move_iterator(part.end()));
    return tasks;
}

void ResourceManager::initialize(bool useArchive, bool skipLoading, bool threaded)
{
    initializeWithTasks(startupTasks(), useArchive, skipLoading, threaded);
}

void ResourceManager::initializeWithTasks(
    const std::vector<AssetTask>& tasks, bool useArchive, bool skipLoading, bool threaded, unsigned threadCount)
{
    Registry& r = reg();
    r.started = false;
    r.finished = false;
    r.skipLoading = skipLoading;
    r.finishedThreads = 0;
    r.finishedTasks = 0;
    createArchive();
    r.sheetsToLoad.clear();
    for (const AssetTask& task : tasks) {
        switch (task.type) {
        case ResourceTask::IMAGE_WITH_MASK:
        case ResourceTask::IMAGE_WITH_OUTLINE:
        case ResourceTask::IMAGE_WITH_MASK_AND_OUTLINE:
        case ResourceTask::POST_PROCESSING:
        case ResourceTask::REPEATED_TEXTURE:
            r.sheetsToLoad.insert(task.name);
            break;
        default:
            break;
        }
    }
    for (const AssetTask& task : tasks)
        queueTask(task);
    registerAudioDecoders();

    // Threaded, the archive inflates on a thread of its own beside the loaders, which take each record as soon as
    // it is there; that thread then runs the database tasks and counts as one more loader.
    // An archive read by an earlier start is kept as it is.
    const bool load = useArchive && !skipLoading && !r.archive->isReadable();
    const bool archiveThread = threaded && load;
    if (archiveThread)
        r.archive->loadInBackground(runDatabaseTasksOnTheArchiveThread);
    else if (load)
        r.archive->load();

    if (!threaded) {
        runTasks(false);
        r.started = true;
        return;
    }

    std::size_t graphics = 0, sound = 0, postProcessing = 0;
    getQueueLengths(graphics, sound, postProcessing);
    r.taskTotal = static_cast<int>(graphics + sound + postProcessing);
    if (threadCount == 0) {
        threadCount = std::thread::hardware_concurrency();
        if (threadCount < 2)
            threadCount = 1;
    }
    LOG(L_DEBUG) << "ResourceManager::initialize"
                 << " Starting G+S+P[ " << graphics << " + " << sound << " + " << postProcessing << " ] tasks across "
                 << threadCount << " thread(s).";
    const int extra = archiveThread ? 1 : 0;
    r.threadCount = static_cast<int>(threadCount) + extra;
    for (unsigned i = 0; i < threadCount; ++i) {
        try {
            r.threads.emplace_back(runTasks, i % 2 == 0);
        } catch (const std::system_error& e) {
            LOG(L_ERROR) << "ResourceManager::initialize"
                         << ": could not start loader thread " << i << " (" << e.what() << "); going on with " << i
                         << " thread(s).";
            r.threadCount = static_cast<int>(i) + extra;
            break;
        }
    }
    if (r.threads.empty())
        runTasks(true); // no thread could start: load on this one
    r.started.store(true, std::memory_order_release);
}

void ResourceManager::runTasks(bool graphicsFirst)
{
    for (;;) {
        bool fromLoaderQueue = false;
        std::unique_ptr<ResourceTask> task = takeTask(graphicsFirst, true, fromLoaderQueue);
        if (!task) {
            ++reg().finishedThreads;
            return;
        }
        runTask(std::move(task), fromLoaderQueue);
    }
}

void ResourceManager::runTask(std::unique_ptr<ResourceTask> task, bool fromLoaderQueue)
{
    Registry& r = reg();
    // A retried task waits for the loads still in flight on other threads: the image, sound or track
    // it missed may be among them, and retrying at once would spend its attempts in a few microseconds.
    if (task->attempts > 1) {
        while (r.loadersInFlight.load() > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    bool done = false;
    try {
        done = executeTask(*task);
    } catch (const std::exception& e) {
        LOG(L_ERROR) << "ResourceManager::runTasks"
                     << ": task " << task->type << " \"" << task->name << "\" failed: " << e.what();
    }
    if (fromLoaderQueue)
        --r.loadersInFlight;
    if (done)
        ++r.finishedTasks;
    else
        handleFailedTask(std::move(task));
}

void ResourceManager::runDatabaseTasksOnTheArchiveThread()
{
    Registry& r = reg();
    for (;;) {
        std::unique_ptr<ResourceTask> task;
        {
            std::lock_guard<std::mutex> guard(lockOf(LOCK_TASK_QUEUES));
            TaskQueue& queue = r.graphicsQueue;
            auto it = std::find_if(queue.begin(), queue.end(),
                [](const std::unique_ptr<ResourceTask>& queued) { return readsWholeArchive(queued->type); });
            if (it == queue.end())
                break;
            task = std::move(*it);
            queue.erase(it);
            ++r.loadersInFlight;
        }
        runTask(std::move(task), true);
    }
    ++r.finishedThreads;
}

void ResourceManager::queueTask(const std::string& name, int type, float param1, float param2)
{
    auto task = std::make_unique<ResourceTask>();
    task->type = type;
    task->name = name;
    task->param1 = param1;
    task->param2 = param2;
    pushTask(std::move(task));
}

void ResourceManager::queueTask(const AssetTask& entry)
{
    auto task = std::make_unique<ResourceTask>();
    task->type = entry.type;
    task->name = entry.name;
    task->name2 = entry.name2;
    task->param1 = entry.param1;
    task->param2 = entry.param2;
    pushTask(std::move(task));
}

std::unique_ptr<ResourceTask> ResourceManager::popTask(bool graphicsFirst)
{
    bool fromLoaderQueue = false;
    return takeTask(graphicsFirst, false, fromLoaderQueue);
}

bool ResourceManager::handleFailedTask(std::unique_ptr<ResourceTask> task)
{
    if (!task)
        return false;
    if (task->attempts >= FAILED_TASK_ATTEMPTS) {
        LOG(L_ERROR) << " Failed to execute task: " << task->type << ", " << task->name << ", " << task->name2 << ", "
                     << task->param1 << ", " << task->param2 << ". Attempted " << FAILED_TASK_ATTEMPTS << " times.";
        return false;
    }
    ++task->attempts;
    std::lock_guard<std::mutex> guard(lockOf(LOCK_TASK_QUEUES));
    reg().postProcessingQueue.push_back(std::move(task));
    return true;
}

void ResourceManager::queueAudioTasks()
{
    for (const AssetTask& task : AssetCatalogue::audioTasks())
        queueTask(task);
}

void ResourceManager::queueTextureTasks()
{
    for (const AssetTask& task : AssetCatalogue::textureTasks())
        queueTask(task);
}

void ResourceManager::queueClassSpriteTasks(const std::string& folder)
{
    for (const AssetTask& task : AssetCatalogue::classSpriteTasks(folder))
        queueTask(task);
}

void ResourceManager::queueFlagIconTasks()
{
    for (const AssetTask& task : AssetCatalogue::flagIconTasks())
        queueTask(task);
}

bool ResourceManager::executeTask(ResourceTask& task)
{
    Registry& r = reg();
    const bool skip = r.skipLoading;
    switch (task.type) {
    case ResourceTask::FONT:
        loadFont(task.name, task.param1 != 0.0f);
        return true;
    case ResourceTask::IMAGE_WITH_MASK:
        return loadImage(task.name, false, true, false);
    case ResourceTask::IMAGE_WITH_OUTLINE:
        return loadImage(task.name, false, false, true);
    case ResourceTask::IMAGE_WITH_MASK_AND_OUTLINE:
        return loadImage(task.name, false, true, true);
    case ResourceTask::POST_PROCESSING:
        if (!skip) {
            std::lock_guard<std::mutex> guard(lockOf(LOCK_POST_PROCESSING));
            PostProcessingEntry& entry = r.postProcessing[task.name];
            entry.frameWidth = truncatedInt(task.param1);
            entry.frameHeight = truncatedInt(task.param2);
        }
        return true;
    case ResourceTask::PALETTE_GROUP:
        return skip || runPaletteGroupTask(task.name, task.name2);
    case ResourceTask::REPEATED_TEXTURE: {
        if (skip)
            return true;
        // Texture map before image map, as in every texture lookup.
        std::lock_guard<std::mutex> textureGuard(lockOf(LOCK_TEXTURES));
        std::lock_guard<std::mutex> imageGuard(lockOf(LOCK_IMAGES));
        ImageRecord* record = find(r.images, task.name);
        if (record == nullptr)
            return false;
        record->repeated = true;
        if (find(r.textures, task.name) != nullptr)
            r.pendingRepeated.insert(task.name);
        return true;
    }
    case ResourceTask::SOUND:
        loadSound(task.name, task.param1, task.param2);
        return true;
    case ResourceTask::MUSIC:
        loadMusic(task.name);
        if (!skip && task.param1 != 0.0f) {
            std::lock_guard<std::mutex> guard(lockOf(LOCK_MUSIC));
            if (EMusic* track = find(r.music, task.name)) {
                track->setLoopPoint(task.param1);
            } else {
                LOG(L_ERROR) << "Unable to set loop point for music: " << task.name << ", file not found!";
            }
        }
        return true;
    case ResourceTask::MUSIC_CHAIN: {
        if (skip)
            return true;
        std::lock_guard<std::mutex> guard(lockOf(LOCK_MUSIC));
        EMusic* first = find(r.music, task.name);
        EMusic* second = find(r.music, task.name2);
        if (first == nullptr || second == nullptr)
            return false;
        first->child = second;
        second->parent = first;
        return true;
    }
    case ResourceTask::SOUND_ATTENUATION: {
        if (skip)
            return true;
        std::lock_guard<std::mutex> guard(lockOf(LOCK_SOUND_BUFFERS));
        ESoundBuffer* buffer = find(r.soundBuffers, task.name);
        if (buffer == nullptr)
            return false;
        buffer->attenuationOverride = task.param1;
        buffer->hasAttenuationOverride = true;
        return true;
    }
    case ResourceTask::BITMAP_FONT:
    case ResourceTask::BITMAP_FONT_OUTLINED: {
        if (skip)
            return true;
        sf::Image image;
        {
            std::lock_guard<std::mutex> guard(lockOf(LOCK_IMAGES));
            const ImageRecord* record = find(r.images, task.name);
            if (record == nullptr)
                return false;
            image = record->image;
        }
        loadTFont(task.name, image, task.type == ResourceTask::BITMAP_FONT ? 0 : -1);
        return true;
    }
    case ResourceTask::NOTHING:
        return true;
    case ResourceTask::ROOM_DATABASE:
    case ResourceTask::ATTACK_DATABASE:
        runDatabaseLoader(task.type);
        return true;
    case ResourceTask::PALETTE_DATABASE:
        runPaletteDatabaseTask();
        return true;
    default:
        LOG(L_ERROR) << "ResourceManager::runTasks"
                     << " Unknown task type: " << task.type;
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        return true;
    }
}

void ResourceManager::finishInitialization(bool incremental)
{
    Registry& r = reg();
    joinLoaderThreads();

    for (auto& [name, entry] : r.postProcessing) {
        const int result = processImage(name, entry, incremental);
        if (result < 0)
            LOG(L_ERROR) << "ResourceManager::finishInitialization"
                         << ": failed to process image \"" << name << "\"";
        else if (result > 0 && incremental)
            return;
    }
    r.postProcessing.clear();

    if (!r.skipLoading) {
        // Texture filtering needs the graphics context, so the loaders leave it to this main-thread step.
        for (const std::string& name : r.pendingRepeated) {
            if (sf::Texture* texture = find(r.textures, name))
                texture->setRepeated(true);
        }
        if (getSettings()) {
            for (const auto& [name, smooth] : r.fontSmoothing) {
                if (sf::Font* font = find(r.fonts, name)) {
                    for (unsigned size : { 8u, 12u, 16u })
                        const_cast<sf::Texture&>(font->getTexture(size)).setSmooth(smooth);
                }
            }
        }
    }
    r.pendingRepeated.clear();
    r.fontSmoothing.clear();

    if (getShader(POST_PROCESSING_SHADER) == nullptr) {
        LOG(L_ERROR) << "ResourceManager::finishInitialization"
                     << ": Could not load " << POST_PROCESSING_SHADER;
    }

    const std::optional<Settings> settings = getSettings();
    if (r.archive && (!settings || settings->loadFromArchive) && !r.archive->isLoaded())
        createNewTrz();

    std::sort(r.soundNames.begin(), r.soundNames.end());
    if (r.archive)
        r.archive->freeMemoryBlocks(false);

    r.finished.exchange(true);
    LOG(L_INFO) << "ResourceManager::finishInitialization"
                << ": DONE!";
}

void ResourceManager::cancelInitialization()
{
    LOG(L_DEBUG) << "ResourceManager::cancelInitialization"
                 << " Removing all initialization tasks in task queue...";
    {
        std::lock_guard<std::mutex> guard(lockOf(LOCK_TASK_QUEUES));
        reg().graphicsQueue.clear();
        reg().soundQueue.clear();
        reg().postProcessingQueue.clear();
    }
    LOG(L_DEBUG) << "ResourceManager::cancelInitialization"
                 << " Task queues cleared.";
}

sf::Texture* ResourceManager::getLoadingScreenTexture()
{
    Registry& r = reg();
    std::unique_lock<std::mutex> textureGuard(lockOf(LOCK_TEXTURES), std::try_to_lock);
    if (!textureGuard.owns_lock())
        return nullptr;
    if (sf::Texture* texture = find(r.textures, LOADING_SCREEN_IMAGE))
        return texture;
    std::unique_lock<std::mutex> imageGuard(lockOf(LOCK_IMAGES), std::try_to_lock);
    if (!imageGuard.owns_lock())
        return nullptr;
    const ImageRecord* record = find(r.images, LOADING_SCREEN_IMAGE);
    return record != nullptr ? uploadTexture(LOADING_SCREEN_IMAGE, *record, r.textures) : nullptr;
}

void ResourceManager::cleanUp()
{
    Registry& r = reg();
    stopAllMusic();
    // No sound may outlive its buffer, and the music slots point into the map about to be emptied.
    {
        AudioState& a = audio();
        a.activeSounds.clear();
        a.missingReported.clear();
        a.currentMusic = a.nextMusic = a.altMusic = nullptr;
        a.fade = 0.0f;
        a.fadeOut = false;
        a.restartNext = false;
    }
    joinLoaderThreads();
    r.taskTotal = 0;
    r.threadCount = 0;
    {
        std::lock_guard<std::mutex> guard(lockOf(LOCK_TASK_QUEUES));
        r.graphicsQueue.clear();
        r.soundQueue.clear();
        r.postProcessingQueue.clear();
    }
    r.textures.clear();
    r.paddedTextures.clear();
    r.maskTextures.clear();
    r.outlineTextures.clear();
    r.paletteTextures.clear();
    r.fonts.clear();
    r.bitmapFonts.clear();
    r.soundBuffers.clear();
    r.music.clear();
    r.shaders.clear();
    // The rest of the start-up state goes too, so that a later initialize starts from nothing.
    r.images.clear();
    r.maskImages.clear();
    r.outlineImages.clear();
    r.renditionsWanted.clear();
    r.paletteImages.clear();
    r.postProcessing.clear();
    r.pendingRepeated.clear();
    r.fontSmoothing.clear();
    r.soundNames.clear();
    r.shaderTypes.clear();
    {
        std::lock_guard<std::mutex> guard(r.roomDatabaseLock);
        r.builtInRooms.reset();
    }
    destroyArchive();
    r.finishedThreads = 0;
    r.finishedTasks = 0;
    r.started = false;
    r.finished = false;
    r.skipLoading = false;
}

bool ResourceManager::generateTrzFromCatalogue()
{
    initialize(true, true, true);
    finishInitialization(false);
    const bool rebuilt = reg().archive && reg().archive->isLoaded();
    cleanUp();
    return rebuilt;
}

int ResourceManager::getLoaderThreadCount()
{
    return reg().threadCount;
}

int ResourceManager::getFinishedThreadCount()
{
    return reg().finishedThreads;
}

int ResourceManager::getFinishedTaskCount()
{
    return reg().finishedTasks;
}

int ResourceManager::getTaskTotal()
{
    return reg().taskTotal;
}

bool ResourceManager::isInitializationFinished()
{
    return reg().finished.load(std::memory_order_acquire);
}

bool ResourceManager::areLoaderThreadsDone()
{
    const Registry& r = reg();
    return r.started.load(std::memory_order_acquire) && r.finishedThreads >= r.threadCount;
}

void ResourceManager::getQueueLengths(std::size_t& graphics, std::size_t& sound, std::size_t& postProcessing)
{
    std::lock_guard<std::mutex> guard(lockOf(LOCK_TASK_QUEUES));
    graphics = reg().graphicsQueue.size();
    sound = reg().soundQueue.size();
    postProcessing = reg().postProcessingQueue.size();
}

// ---------------------------------------------------------------------------------------------------------
// Loaders

bool ResourceManager::loadImage(const std::string& name, bool smooth, bool mask, bool outline)
{
    if (onlyNoting(name, CATEGORY_IMAGE))
        return true;
    auto record = std::make_unique<ImageRecord>();
    bool looseFile = !readFromArchive();
    if (!looseFile) {
        ResourceArchive::MemoryBlock* block = archiveBlock("gfx/" + name, false, looseFile);
        if (block == nullptr && !looseFile)
            return false;
        if (block != nullptr && !decodeImage(block->data, static_cast<std::size_t>(block->size), record->image)) {
            LOG(L_ERROR) << "ResourceManager::loadImage"
                         << ": Error loading Image from ResourceBlock: " << name;
            return false;
        }
    }
    if (looseFile) {
        noteAsset(name, CATEGORY_IMAGE);
        std::string bytes;
        if (!readWholeFile("gfx/" + name, bytes) || !decodeImage(bytes.data(), bytes.size(), record->image)) {
            LOG(L_ERROR) << "Error loading Texture from FileSystem: " << name;
            return false;
        }
    }
    record->smooth = smooth;

    // The mask and outline renditions are made from the image when they are first looked up (most sheets are never
    // drawn as a silhouette or an outline in a session); one made before from an earlier image is made again now.
    Registry& r = reg();
    std::lock_guard<std::mutex> imageGuard(lockOf(LOCK_IMAGES));
    storeRecord(r.images, name, std::move(record));
    const ImageRecord& stored = *r.images[name];
    std::uint8_t& wanted = r.renditionsWanted[name];
    if (outline) {
        std::lock_guard<std::mutex> guard(lockOf(LOCK_OUTLINE_IMAGES));
        if (ImageRecord* made = find(r.outlineImages, name))
            outlineRendition(stored.image, made->image);
        else
            wanted |= RENDITION_OUTLINE;
    }
    if (mask) {
        std::lock_guard<std::mutex> guard(lockOf(LOCK_MASK_IMAGES));
        if (ImageRecord* made = find(r.maskImages, name))
            maskRendition(stored.image, made->image);
        else
            wanted |= RENDITION_MASK;
    }
    if (wanted == 0)
        r.renditionsWanted.erase(name);
    return true;
}

bool ResourceManager::loadFont(const std::string& name, bool smooth)
{
    if (onlyNoting(name, CATEGORY_FONT))
        return true;
    Registry& r = reg();
    auto alreadyLoaded = [&name] {
        LOG(L_INFO) << name << " has already been loaded! "
                    << "Ignoring request to load it again...";
    };
    {
        std::lock_guard<std::mutex> guard(lockOf(LOCK_FONTS));
        if (r.fonts.count(name) != 0) {
            alreadyLoaded();
            return false;
        }
    }
    auto font = std::make_unique<sf::Font>();
    bool looseFile = !readFromArchive();
    if (!looseFile) {
        // The font reads the block for as long as it lives; the block is kept for that reason.
        ResourceArchive::MemoryBlock* block = archiveBlock("gfx/font/" + name, true, looseFile);
        if (block == nullptr && !looseFile)
            return false;
        if (block != nullptr && !font->loadFromMemory(block->data, static_cast<std::size_t>(block->size))) {
            LOG(L_ERROR) << "Error loading font: " << name;
            return false;
        }
    }
    if (looseFile) {
        noteAsset(name, CATEGORY_FONT);
        if (!font->loadFromFile("gfx/font/" + name)) {
            LOG(L_ERROR) << "Error loading font: " << name;
            return false;
        }
    }
    std::lock_guard<std::mutex> guard(lockOf(LOCK_FONTS));
    if (!r.fonts.try_emplace(name, std::move(font)).second) {
        alreadyLoaded();
        return false;
    }
    r.fontSmoothing[name] = smooth;
    return true;
}

bool ResourceManager::loadSound(const std::string& name, float pitchVariation, float volumeFactor)
{
    if (onlyNoting(name, CATEGORY_SOUND))
        return true;
    auto buffer = std::make_unique<ESoundBuffer>();
    buffer->name = name;
    bool looseFile = !readFromArchive();
    if (!looseFile) {
        ResourceArchive::MemoryBlock* block = archiveBlock("sfx/" + name, false, looseFile);
        if (block == nullptr && !looseFile)
            return false;
        if (block != nullptr && !buffer->loadFromMemory(block->data, static_cast<std::size_t>(block->size))) {
            LOG(L_ERROR) << "Error loading sound: " << name;
            return false;
        }
    }
    if (looseFile) {
        noteAsset(name, CATEGORY_SOUND);
        // The whole file is read first and decoded from memory: the decoder takes a sample at a time, and
        // from a file each sample is a read call of its own, which made the sounds a good part of start-up.
        std::string bytes;
        if (!readWholeFile("sfx/" + name, bytes)) {
            LOG(L_ERROR) << "Error loading sound: " << name;
            return false;
        }
        if (!buffer->loadFromMemory(bytes.data(), bytes.size())) {
            LOG(L_ERROR) << "Error loading sound: " << name;
            return false;
        }
    }
    buffer->pitchVariance = pitchVariation;
    buffer->gain = volumeFactor;

    Registry& r = reg();
    {
        std::lock_guard<std::mutex> guard(lockOf(LOCK_SOUND_BUFFERS));
        if (r.soundBuffers.try_emplace(name, std::move(buffer)).second) {
            r.soundNames.push_back(name);
            return true;
        }
    }
    LOG(L_INFO) << name << " has already been loaded!";
    return false;
}

bool ResourceManager::loadMusic(const std::string& name)
{
    if (onlyNoting(name, CATEGORY_MUSIC))
        return true;
    Registry& r = reg();
    auto alreadyLoaded
        = [&name] { LOG(L_INFO) << name << " has already been loaded! Ignoring request to load it again..."; };
    {
        std::lock_guard<std::mutex> guard(lockOf(LOCK_MUSIC));
        if (r.music.count(name) != 0) {
            alreadyLoaded();
            return false;
        }
    }
    std::unique_ptr<EMusic> track;
    {
        std::lock_guard<std::mutex> guard(lockOf(LOCK_MUSIC_STREAM));
        track = std::make_unique<EMusic>();
        track->name = name;
    }
    bool looseFile = !readFromArchive();
    if (!looseFile) {
        // The stream reads the block for as long as the track lives; the block is kept for that reason.
        ResourceArchive::MemoryBlock* block = archiveBlock("sfx/" + name, true, looseFile);
        if (block == nullptr && !looseFile)
            return false;
        if (block != nullptr) {
            std::lock_guard<std::mutex> guard(lockOf(LOCK_MUSIC_STREAM));
            if (!track->openTrackFromMemory(block->data, static_cast<std::size_t>(block->size))) {
                LOG(L_ERROR) << "Error loading music: " << name;
                return false;
            }
        }
    }
    if (looseFile) {
        noteAsset(name, CATEGORY_MUSIC);
        std::unique_lock<std::mutex> guard(lockOf(LOCK_MUSIC_STREAM));
        if (!track->openTrackFromFile("sfx/" + name)) {
            guard.unlock();
            LOG(L_ERROR) << "Error loading music: " << name;
            return false;
        }
    }
    track->setLoop(true);
    EMusic::setVolume(track.get(), musicVolume.load());

    std::lock_guard<std::mutex> guard(lockOf(LOCK_MUSIC));
    if (!r.music.try_emplace(name, std::move(track)).second) {
        alreadyLoaded();
        return false;
    }
    return true;
}

void ResourceManager::loadTFont(const std::string& name, const sf::Image& image, int32_t spacing)
{
    const char* const origin = "ResourceManager::loadTFont";
    Registry& r = reg();
    TFont* existing = nullptr;
    {
        std::lock_guard<std::mutex> guard(lockOf(LOCK_BITMAP_FONTS));
        existing = find(r.bitmapFonts, name);
    }
    if (existing != nullptr) {
        existing->loadFromImage(name, image, spacing);
        if (!existing->isLoaded()) {
            LOG(L_WARNING) << origin << ": failed to reload TFont " << name;
        }
        return;
    }
    auto font = std::make_unique<TFont>();
    font->loadFromImage(name, image, spacing);
    if (!font->isLoaded()) {
        LOG(L_ERROR) << origin << ": failed to load TFont " << name;
        return;
    }
    std::lock_guard<std::mutex> guard(lockOf(LOCK_BITMAP_FONTS));
    r.bitmapFonts.try_emplace(name, std::move(font));
}

bool ResourceManager::loadShader(const std::string& name, int type)
{
    if (onlyNoting(name, CATEGORY_SHADER))
        return true;
    const char* const origin = "ResourceManager::loadShader";
    LOG(L_INFO) << origin << ": Loading shader: " << name;
    Registry& r = reg();
    if (r.shaders.count(name) != 0) {
        LOG(L_INFO) << origin << ": " << name << " has already been loaded! Ignoring request to load it again...";
        return false;
    }
    // The source is read before the shader object exists: creating one needs the graphics context, which a
    // missing file should not ask for.
    std::string source;
    bool haveSource = false;
    bool looseFile = !readFromArchive();
    if (!looseFile) {
        const ResourceArchive::MemoryBlock* block = archiveBlock("gfx/shaders/" + name, false, looseFile);
        if (block != nullptr) {
            source.assign(block->data, static_cast<std::size_t>(block->size));
            haveSource = true;
        } else if (!looseFile) {
            LOG(L_ERROR) << origin << ": Could not find memory block for shader: " << name;
        }
    }
    if (looseFile) {
        noteAsset(name, CATEGORY_SHADER);
        if (readWholeFile("gfx/shaders/" + name, source))
            haveSource = true;
        else
            LOG(L_ERROR) << origin << ": Could not load shader: " << name;
    }
    std::unique_ptr<sf::Shader> shader;
    if (haveSource) {
        shader = std::make_unique<sf::Shader>();
        if (!shader->loadFromMemory(source, static_cast<sf::Shader::Type>(type))) {
            LOG(L_ERROR) << origin << ": Could not load shader: " << name;
            shader.reset();
        }
    }
    if (!shader) {
        LOG(L_ERROR) << origin << ": shader is nullptr and will not be added to the database: " << name;
        return false;
    }
    LOG(L_INFO) << origin << ": Shader " << name << " successfully loaded!";
    shader->setUniform("texture", sf::Shader::CurrentTexture);
    r.shaders.emplace(name, std::move(shader));
    r.shaderTypes[name] = type;
    return true;
}

// ---------------------------------------------------------------------------------------------------------
// Textures

sf::Texture* ResourceManager::getTexture(const std::string& name, bool skipTextureMapLock)
{
    Registry& r = reg();
    if (!name.empty() && name[0] == '@') {
        return find(r.paddedTextures, name);
    }
    return lookUpTexture(
        name, r.textures, LOCK_TEXTURES, r.images, LOCK_IMAGES, !skipTextureMapLock, "ResourceManager::getTexture");
}

sf::Texture* ResourceManager::getTextureMask(const std::string& name)
{
    Registry& r = reg();
    makeWantedRendition(name, RENDITION_MASK);
    return lookUpTexture(name, r.maskTextures, LOCK_MASK_TEXTURES, r.maskImages, LOCK_MASK_IMAGES, true,
        "ResourceManager::getTextureMask");
}

sf::Texture* ResourceManager::getTextureOutlineMask(const std::string& name)
{
    Registry& r = reg();
    makeWantedRendition(name, RENDITION_OUTLINE);
    return lookUpTexture(name, r.outlineTextures, LOCK_OUTLINE_TEXTURES, r.outlineImages, LOCK_OUTLINE_IMAGES, true,
        "ResourceManager::getTextureOutlineMask");
}

sf::Texture* ResourceManager::uploadTexture(const std::string& name, const ImageRecord& record, TextureMap& map)
{
    const char* const origin = "ResourceManager::uploadTexture";
    auto texture = std::make_unique<sf::Texture>();
    if (!texture->loadFromImage(record.image)) {
        LOG(L_ERROR) << origin << ": failed to upload image '" << name << "' to the GPU!";
        return nullptr;
    }
    if (record.repeated)
        texture->setRepeated(true);
    if (record.smooth)
        texture->setSmooth(true);
    auto [it, inserted] = map.try_emplace(name);
    if (!inserted && it->second) {
        LOG(L_ERROR) << origin << ": texture '" << name << "' was already uploaded!!!";
        return it->second.get();
    }
    it->second = std::move(texture);
    return it->second.get();
}

int ResourceManager::processImage(const std::string& name, PostProcessingEntry& entry, bool incremental)
{
    const char* const origin = "ResourceManager::processImage";
    Registry& r = reg();
    const std::string key = "@" + name;
    sf::Texture* padded = entry.texture != nullptr ? entry.texture : find(r.paddedTextures, key);

    // The pixels come from the loaded image; a sheet drawn already has its texture made from it.
    const ImageRecord* source = find(r.images, name);
    if (source == nullptr || getTexture(name, true) == nullptr) {
        LOG(L_ERROR) << origin << ": failed to get preTexture for \"" << name << "\"";
        return -1;
    }
    const int w = entry.frameWidth;
    const int h = entry.frameHeight;
    const sf::Vector2u size = source->image.getSize();
    if (w <= 0 || h <= 0 || static_cast<unsigned>(w) > size.x || static_cast<unsigned>(h) > size.y) {
        LOG(L_ERROR) << origin << ": frame size " << w << " x " << h << " does not fit the sheet \"" << name << "\" ("
                     << size.x << " x " << size.y << ")";
        return -1;
    }
    const int columns = static_cast<int>(size.x) / w;
    const int rows = static_cast<int>(size.y) / h;
    const unsigned width = static_cast<unsigned>((w + 2) * columns);
    const unsigned height = static_cast<unsigned>(rows * (h + 2));

    if (padded == nullptr) {
        LOG(L_INFO) << origin << ": creating new RenderTexture for \"" << key << "\"";
        auto created = std::make_unique<sf::Texture>();
        if (!created->create(width, height)) {
            LOG(L_ERROR) << origin << ": Failed to create RenderTexture(" << width << ", " << height << ").";
            return -2;
        }
        padded = created.get();
        r.paddedTextures[key] = std::move(created);
    }
    entry.texture = padded;
    // The padded sheet starts transparent; each frame is laid into its cell with a one-pixel border that repeats
    // the frame's edge pixels, the way blending the frame over a cleared target would lay it (colours times
    // their alpha), so that a filtered or rounded lookup at a cell's edge never reads the next frame.
    if (entry.pixels.size() != std::size_t(width) * height * 4)
        entry.pixels.assign(std::size_t(width) * height * 4, 0);
    const sf::Uint8* in = source->image.getPixelsPtr();
    const auto lay = [&](int sx, int sy, int dx, int dy) {
        const sf::Uint8* from = in + 4 * (std::size_t(sy) * size.x + static_cast<std::size_t>(sx));
        sf::Uint8* to = entry.pixels.data() + 4 * (std::size_t(dy) * width + static_cast<std::size_t>(dx));
        const unsigned alpha = from[3];
        for (int c = 0; c < 3; ++c)
            to[c] = static_cast<sf::Uint8>((from[c] * alpha + 127) / 255);
        to[3] = from[3];
    };
    const int total = columns * rows;
    int doneThisCall = 0;
    while (entry.framesDone < total && !(incremental && doneThisCall >= INCREMENTAL_FRAMES)) {
        const int row = entry.framesDone / columns;
        const int column = entry.framesDone % columns;
        const int sx = column * w, sy = row * h;
        const int dx = column * (w + 2), dy = row * (h + 2);
        for (int y = -1; y <= h; ++y) {
            const int fromY = sy + std::clamp(y, 0, h - 1);
            for (int x = -1; x <= w; ++x)
                lay(sx + std::clamp(x, 0, w - 1), fromY, dx + 1 + x, dy + 1 + y);
        }
        ++entry.framesDone;
        ++doneThisCall;
    }
    padded->update(entry.pixels.data());
    if (entry.framesDone >= total)
        std::vector<sf::Uint8>().swap(entry.pixels);
    return total - entry.framesDone;
}

const ResourceManager::ImageRecord* ResourceManager::findImage(const std::string& name)
{
    return find(reg().images, name);
}

std::vector<std::string> ResourceManager::getTextureNames()
{
    std::vector<std::string> names;
    names.reserve(reg().images.size());
    for (const auto& entry : reg().images)
        names.push_back(entry.first);
    return names;
}

const ResourceManager::ImageRecord* ResourceManager::findMaskImage(const std::string& name)
{
    makeWantedRendition(name, RENDITION_MASK);
    return find(reg().maskImages, name);
}

const ResourceManager::ImageRecord* ResourceManager::findOutlineImage(const std::string& name)
{
    makeWantedRendition(name, RENDITION_OUTLINE);
    return find(reg().outlineImages, name);
}

const ResourceManager::ImageRecord* ResourceManager::findPaletteImage(const std::string& key)
{
    return find(reg().paletteImages, key);
}

namespace {

// Recolours the image of file with one palette of the group and stores it under the swap key.
bool paletteSwap(const std::string& file, const PaletteDatabase::PaletteGroup& group, const std::string& paletteName)
{
    const char* const origin = "ResourceManager::processPaletteSwap";
    Registry& r = reg();
    const std::string key = file + group.name + paletteName;
    auto copy = std::make_unique<ImageRecord>();
    {
        std::lock_guard<std::mutex> guard(lockOf(LOCK_IMAGES));
        const ImageRecord* record = find(r.images, file);
        if (record == nullptr) {
            LOG(L_ERROR) << origin << ": could not find image \"" << file << "\"";
            return false;
        }
        *copy = *record;
    }
    auto palette = group.palettes.find(paletteName);
    if (palette == group.palettes.end()
        || !palette->second.generatePaletteSwap(copy->image, group.defaultPalette, -1)) {
        LOG(L_ERROR) << origin << ": failed to generate palette swap \"" << file << "\"->\""
                     << group.defaultPalette.name << "\"->\"" << paletteName << "\"";
        return false;
    }
    std::lock_guard<std::mutex> guard(lockOf(LOCK_PALETTE_IMAGES));
    r.paletteImages.try_emplace(key, std::move(copy)); // an existing swap keeps its first image
    return true;
}

// A copy of a palette group, taken under the palette-database lock while loading runs.
PaletteDatabase::PaletteGroup copyPaletteGroup(const std::string& name)
{
    std::unique_lock<std::mutex> guard;
    if (isLoading())
        guard = std::unique_lock<std::mutex>(lockOf(LOCK_PALETTE_DATABASE));
    return PaletteDatabase::getPaletteGroup(name);
}

} // namespace

bool ResourceManager::runPaletteGroupTask(const std::string& groupName, const std::string& sheet)
{
    const PaletteDatabase::PaletteGroup group = copyPaletteGroup(groupName);
    for (const std::string& file : group.textureNames) {
        if (!sheet.empty() && file != sheet)
            continue;
        for (const auto& entry : group.palettes) {
            if (!paletteSwap(file, group, entry.first))
                return false;
        }
    }
    return true;
}

void ResourceManager::runPaletteDatabaseTask()
{
    // One task a sheet of each group: the loader threads share the swaps of a big group between them.
    // Only sheets the game loads are swapped: a name the game does not have would only be retried and given up.
    std::vector<AssetTask> tasks;
    std::size_t unknown = 0;
    std::string firstUnknown;
    {
        std::lock_guard<std::mutex> guard(lockOf(LOCK_PALETTE_DATABASE));
        PaletteDatabase::initialize();
        const Registry& r = reg();
        for (const std::string& group : PaletteDatabase::getPaletteGroupNames()) {
            for (const std::string& sheet : PaletteDatabase::getPaletteGroup(group).textureNames) {
                if (r.sheetsToLoad.count(sheet) == 0) {
                    if (unknown++ == 0)
                        firstUnknown = sheet;
                    continue;
                }
                tasks.push_back(AssetTask { ResourceTask::PALETTE_GROUP, group, sheet, 0.0f, 1.0f });
            }
        }
    }
    if (unknown != 0)
        LOG(L_WARNING) << "ResourceManager::runPaletteDatabaseTask: left out the palette swaps of " << unknown
                       << " sheets the game does not load (the first \"" << firstUnknown << "\")";
    for (const AssetTask& task : tasks)
        queueTask(task);
}

bool ResourceManager::processPaletteSwap(const std::string& file, const std::string& group, const std::string& palette)
{
    return paletteSwap(file, copyPaletteGroup(group), palette);
}

sf::Texture* ResourceManager::getTextureAltPalette(
    const std::string& fileName, const std::string& paletteGroup, const std::string& paletteName)
{
    const PaletteDatabase::PaletteGroup group = copyPaletteGroup(paletteGroup);
    if (paletteName == group.defaultPalette.name)
        return getTexture(fileName, false);
    Registry& r = reg();
    return lookUpTexture(fileName + paletteGroup + paletteName, r.paletteTextures, LOCK_PALETTE_TEXTURES,
        r.paletteImages, LOCK_PALETTE_IMAGES, true, "ResourceManager::getTextureAltPalette");
}

void ResourceManager::reloadAllTexturePaletteSwaps()
{
    const char* const origin = "ResourceManager::reloadAllTexturePaletteSwaps";
    Registry& r = reg();
    for (const std::string& groupName : PaletteDatabase::getPaletteGroupNames()) {
        const PaletteDatabase::PaletteGroup group = PaletteDatabase::getPaletteGroup(groupName);
        for (const std::string& file : group.textureNames) {
            for (const auto& [paletteName, palette] : group.palettes) {
                if (paletteName == group.defaultPalette.name)
                    continue;
                const std::string key = file + groupName + paletteName;
                // A sheet that was not drawn yet has no texture: it is uploaded from its image now, so that
                // its swaps are made from the new palettes too.
                sf::Texture* plain = find(r.textures, file);
                if (plain == nullptr) {
                    if (const ImageRecord* record = find(r.images, file))
                        plain = uploadTexture(file, *record, r.textures);
                }
                if (plain == nullptr) {
                    LOG(L_ERROR) << origin << ": could not find texture \"" << file << "\"!";
                    continue;
                }
                sf::Image image = plain->copyToImage();
                sf::Texture* swapped = find(r.paletteTextures, key);
                if (!palette.generatePaletteSwap(image, group.defaultPalette, -1)) {
                    LOG(L_ERROR) << origin
                                 << (swapped != nullptr
                                            ? ": failed to generate updated palette swap! paletteSwapFileName="
                                            : ": failed to generate new palette swap! paletteSwapFileName=")
                                 << key;
                    continue;
                }
                if (swapped != nullptr) {
                    // The same texture object, so that every sprite holding it shows the new colours.
                    if (!swapped->loadFromImage(image)) {
                        LOG(L_ERROR) << origin
                                     << ": failed to re-load palette swap into memory! paletteSwapFileName=" << key;
                    }
                    continue;
                }
                auto texture = std::make_unique<sf::Texture>();
                if (!texture->loadFromImage(image)) {
                    LOG(L_ERROR) << origin
                                 << ": failed to load new palette swap into memory! paletteSwapFileName=" << key;
                    continue;
                }
                r.paletteTextures[key] = std::move(texture);
            }
        }
    }
}

// ---------------------------------------------------------------------------------------------------------
// Shaders

sf::Shader* ResourceManager::getShader(const std::string& name)
{
    Registry& r = reg();
    if (sf::Shader* shader = find(r.shaders, name))
        return shader;
    loadShader(name, sf::Shader::Fragment);
    sf::Shader* shader = find(r.shaders, name);
    if (shader == nullptr && !r.skipLoading) {
        LOG(L_ERROR) << "Failed to lazy load shader!";
    }
    return shader;
}

void ResourceManager::reloadShaders()
{
    Registry& r = reg();
    const std::map<std::string, int> loaded = r.shaderTypes;
    r.shaders.clear();
    r.shaderTypes.clear();
    for (const auto& [name, type] : loaded)
        loadShader(name, type);
}

// ---------------------------------------------------------------------------------------------------------
// Fonts, sounds, music, databases

sf::Font* ResourceManager::getDefaultFont()
{
    // English and Korean text fit the pixel font; every other language needs the CJK font's glyphs. Before
    // the settings exist the game speaks English.
    const std::optional<Settings> settings = getSettings();
    const Language language = settings ? settings->language : 0;
    if (language == 0 || language == 5) {
        std::unique_lock<std::mutex> guard;
        if (isLoading())
            guard = std::unique_lock<std::mutex>(lockOf(LOCK_FONTS));
        return find(reg().fonts, "Tiny_04b.ttf");
    }
    return getCjkFont();
}

sf::Font* ResourceManager::getCjkFont()
{
    std::unique_lock<std::mutex> guard;
    if (isLoading())
        guard = std::unique_lock<std::mutex>(lockOf(LOCK_FONTS));
    return find(reg().fonts, "NotoSansCJKkr-Regular.otf");
}

TFont* ResourceManager::getBitmapFont(const std::string& name)
{
    std::unique_lock<std::mutex> guard;
    if (isLoading())
        guard = std::unique_lock<std::mutex>(lockOf(LOCK_BITMAP_FONTS));
    return find(reg().bitmapFonts, name);
}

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

RoomDatabase* ResourceManager::getBuiltInRoomDatabase()
{
    std::lock_guard<std::mutex> guard(reg().roomDatabaseLock);
    return reg().builtInRooms.get();
}

void ResourceManager::setBuiltInRoomDatabase(std::shared_ptr<RoomDatabase> rooms)
{
    std::lock_guard<std::mutex> guard(reg().roomDatabaseLock);
    reg().builtInRooms = std::move(rooms);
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

// ---------------------------------------------------------------------------------------------------------
// The packed archive

ResourceArchive* ResourceManager::getArchive()
{
    return reg().archive.get();
}

ResourceArchive* ResourceManager::createArchive()
{
    if (!reg().archive)
        reg().archive = std::make_unique<ResourceArchive>();
    return reg().archive.get();
}

void ResourceManager::destroyArchive()
{
    reg().archive.reset();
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
    reg().archive = std::move(rebuilt);
    std::printf("%s Complete...\n", CREATE_NEW_TRZ);
    std::fflush(stdout);
    return true;
}
