#include "resources/ResourceManager.h"

#include "base/Log.h"
#include "resources/AssetCatalogue.h"
#include "resources/ResourceManagerRegistry.h"

#include <SFML/Audio/SoundFileFactory.hpp>
#include <SFML/Audio/SoundFileReader.hpp>
#include <SFML/System/Err.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <exception>
#include <iterator>
#include <system_error>

using namespace resourceregistry;

namespace resourceregistry {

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

bool isLoading()
{
    return !reg().finished.load(std::memory_order_acquire);
}

} // namespace resourceregistry

namespace {

const char* const LOADING_SCREEN_IMAGE = "gui/loading.png";
const char* const POST_PROCESSING_SHADER = "postprocessing.frag";
constexpr int FAILED_TASK_ATTEMPTS = 5;

static_assert(int(ResourceTask::FONT) == int(AssetCatalogue::TASK_FONT));
static_assert(int(ResourceTask::IMAGE_WITH_MASK_AND_OUTLINE) == int(AssetCatalogue::TASK_IMAGE_WITH_MASK_AND_OUTLINE));
static_assert(int(ResourceTask::POST_PROCESSING) == int(AssetCatalogue::TASK_POST_PROCESSING));
static_assert(int(ResourceTask::REPEATED_TEXTURE) == int(AssetCatalogue::TASK_REPEATED_TEXTURE));
static_assert(int(ResourceTask::MUSIC_CHAIN) == int(AssetCatalogue::TASK_MUSIC_CHAIN));
static_assert(int(ResourceTask::BITMAP_FONT_OUTLINED) == int(AssetCatalogue::TASK_BITMAP_FONT_OUTLINED));

// A whole number from a task's float, truncated toward zero; 0 for values no int can hold.
int truncatedInt(float value)
{
    if (!std::isfinite(value) || value <= -2147483648.0f || value >= 2147483647.0f)
        return 0;
    return static_cast<int>(value);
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

void ResourceManager::reloadTextures()
{
    reloadTextures(AssetCatalogue::textureTasks());
}

void ResourceManager::reloadTextures(const std::vector<AssetTask>& tasks)
{
    Registry& r = reg();
    // The start-up loaders took the images from the archive, whose image blocks are freed once start-up is over,
    // or from the loose files under gfx/: the reload reads the loose files, where the archive's records came from.
    r.reloadingLooseFiles = true;
    for (const AssetTask& task : tasks)
        queueTask(task);
    runTasks(true);
    r.reloadingLooseFiles = false;
    // A sheet already on the GPU takes the new pixels in place: every sprite keeps its texture.
    const auto refresh = [](TextureMap& textures, const ImageMap& images) {
        for (auto& [name, texture] : textures) {
            const ImageRecord* record = find(images, name);
            if (texture && record != nullptr && !texture->loadFromImage(record->image))
                LOG(L_ERROR) << "ResourceManager::reloadTextures: failed to upload image '" << name << "' again";
        }
    };
    refresh(r.textures, r.images);
    refresh(r.maskTextures, r.maskImages);
    refresh(r.outlineTextures, r.outlineImages);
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
// Databases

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
