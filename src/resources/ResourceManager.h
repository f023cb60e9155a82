#pragma once

#include "base/Language.h"

#include <SFML/Graphics/Image.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

class EMusic;
class ESound;
class ESoundBuffer;
class ResourceArchive;
class RoomDatabase;
class TFont;
struct AssetTask;
namespace sf {
class Font;
class RenderTexture;
class Shader;
class Texture;
} // namespace sf

// One loading job of the resource manager: an asset name, a task type and two numbers whose meaning depends
// on the type. attempts counts the runs: a failed run is retried (at the back of the post-processing
// queue) until the fifth one fails.
struct ResourceTask {
    enum Type : int32_t {
        FONT = 1, // param1 != 0: smooth
        IMAGE_WITH_MASK = 2,
        IMAGE_WITH_OUTLINE = 3,
        IMAGE_WITH_MASK_AND_OUTLINE = 4,
        POST_PROCESSING = 5, // param1, param2: frame width and height of the padded sheet
        PALETTE_GROUP = 6, // the palette swaps of the group named name (of its sheet name2 alone when given)
        REPEATED_TEXTURE = 7,
        SOUND = 8, // param1: pitch variation, param2: volume factor
        MUSIC = 9, // param1: loop start in seconds (0: none)
        MUSIC_CHAIN = 10, // name2 becomes the chained child of name
        SOUND_ATTENUATION = 11, // param1: attenuation override
        BITMAP_FONT = 12,
        BITMAP_FONT_OUTLINED = 13,
        NOTHING = 14,
        ROOM_DATABASE = 15, // runs the registered loader (ResourceManager::setDatabaseLoader)
        ATTACK_DATABASE = 16, // runs the registered loader
        PALETTE_DATABASE = 17,
    };

    int32_t type = 0;
    std::string name;
    std::string name2;
    float param1 = 0.0f;
    float param2 = 1.0f;
    int32_t attempts = 1;
};

// The process-wide registry of every loaded asset and the machinery that fills it at start-up.
//
// initialize queues one task per asset into three first-in-first-out queues (graphics, sound,
// post-processing) and runs them on loader threads; the loaders read each asset from the packed archive or
// from its loose file and register it in its map under that map's lock. Once every loader thread has ended,
// the main thread calls finishInitialization, which does what needs the graphics context (padded sheets,
// the post-processing shader, font glyph filtering) and sets the finished flag. From then on the maps change
// only on the main thread and lookups take no lock.
//
// Nothing here needs a graphics context except texture upload (the texture lookups create textures from
// loaded images on first request), render textures, shaders and finishInitialization: loading itself only
// decodes images, sounds and fonts, so it runs without a window.
//
// Lock order: a texture-map lock is always taken before the matching image-map lock (textures 6 before
// images 1, and likewise 7 before 3, 8 before 4, 9 before 5), and the image lock 1 before the mask and
// outline image locks 3 and 4. Every other lock is taken alone.
class ResourceManager {
public:
    // An image as loaded: its pixels and how its texture is to be made.
    struct ImageRecord {
        sf::Image image;
        bool smooth = false;
        bool repeated = false;
    };
    // A sheet to be padded by processImage: the frame size and the progress, with the padded pixels made so far
    // and the texture they go to.
    struct PostProcessingEntry {
        int frameWidth = 0;
        int frameHeight = 0;
        int framesDone = 0;
        sf::Texture* texture = nullptr; // owned by the padded-texture map
        std::vector<sf::Uint8> pixels;
    };
    using TextureMap = std::map<std::string, std::unique_ptr<sf::Texture>>;
    // The user's settings that the manager and the databases of this layer read.
    struct Settings {
        bool loadFromArchive = true;
        Language language = 0;
    };
    // The body of a database task (see setDatabaseLoader).
    using DatabaseLoader = std::function<void()>;

    // ---- Settings (handed over by their owner) ----

    // The settings live above this layer: their owner hands them over when they are published, loaded or
    // changed (Config does it from Config::publish, its loaders and setLanguage), and clears them when they
    // go. Without settings the game speaks English, assets and the database texts are read from loose files
    // even when an archive is loaded, font smoothing is left alone, and the end of start-up writes a missing
    // archive (the "--generate-trz" run). Any thread may read them.
    static void setSettings(const Settings& settings);
    static void clearSettings();
    // The settings handed over, or nothing before that (and after clearSettings).
    static std::optional<Settings> getSettings();

    // ---- Start-up ----

    // Registers the body of task type ROOM_DATABASE or ATTACK_DATABASE. Those databases live above this
    // layer, so the game registers their loaders before initialize (registerServiceHooks in game/); a task
    // whose loader is missing logs an ERROR naming it and counts as finished. An empty loader unregisters;
    // any other type is refused with an ERROR line. Main thread, while no loader thread runs.
    static void setDatabaseLoader(int type, DatabaseLoader loader);
    // Keeps the built-in world's room database for getBuiltInRoomDatabase; the room loader hands it over.
    // The shared pointer carries the database's deleter, so this layer never needs its definition.
    static void setBuiltInRoomDatabase(std::shared_ptr<RoomDatabase> rooms);

    // Queues the whole asset catalogue and loads it: with threaded, on as many loader threads as the
    // hardware reports (at least one) and returns at once; else on the calling thread before returning.
    // useArchive loads "data.trz" first (unless skipLoading); skipLoading only notes every asset for a new
    // archive without loading anything (the "--generate-trz" run).
    static void initialize(bool useArchive, bool skipLoading, bool threaded);
    // What initialize loads: the database tasks, then the whole asset catalogue.
    static std::vector<AssetTask> startupTasks();
    // initialize with the given tasks in place of the catalogue (tests, benchmarks). threadCount 0: as many
    // as the hardware reports.
    static void initializeWithTasks(const std::vector<AssetTask>& tasks, bool useArchive, bool skipLoading,
        bool threaded, unsigned threadCount = 0);

    // The loader-thread body: runs tasks until the queues are empty, then counts itself as finished.
    static void runTasks(bool graphicsFirst);
    static void queueTask(const std::string& name, int type, float param1, float param2);
    // Queues a catalogue entry (which may name a second asset) into the queue of its type.
    static void queueTask(const AssetTask& task);
    // The next task: graphics then sound (or sound then graphics), post-processing only when both are empty.
    static std::unique_ptr<ResourceTask> popTask(bool graphicsFirst);
    // Requeues a failed task at the back of the post-processing queue, or drops it with an ERROR line on its
    // fifth failure (returns false then).
    static bool handleFailedTask(std::unique_ptr<ResourceTask> task);

    // The catalogue's lists (the debug hot reload queues the texture list again).
    static void queueAudioTasks();
    static void queueTextureTasks();
    static void queueClassSpriteTasks(const std::string& folder);
    static void queueFlagIconTasks();
    // The debug hot reload, on the main thread after start-up: the texture list (or the given tasks) loaded again
    // from the loose files under gfx/, and the sheets already on the GPU updated in place.
    static void reloadTextures();
    static void reloadTextures(const std::vector<AssetTask>& tasks);

    // Main thread, once every loader thread has ended. incremental: returns early while a padded sheet is
    // unfinished (16 frames per call); call again until isInitializationFinished.
    static void finishInitialization(bool incremental);
    // Main thread: drops every queued task; loader threads end after their current task.
    static void cancelInitialization();
    // The texture of "gui/loading.png" once its image is loaded, else null. Never blocks.
    static sf::Texture* getLoadingScreenTexture();
    // Shut-down (and after "--generate-trz"): stops the music, joins loader threads, destroys every asset and
    // the archive, and resets the start-up state so that initialize may run again. The settings and the
    // registered database loaders stay.
    static void cleanUp();

    // The "--generate-trz" run: initialize(true, true, true), finishInitialization (which writes "data.trz"
    // from the loose files of every asset met), cleanUp. True when "data.trz" was rebuilt.
    static bool generateTrzFromCatalogue();

    // What the loading screen reads.
    static int getLoaderThreadCount();
    static int getFinishedThreadCount();
    static int getFinishedTaskCount();
    static int getTaskTotal();
    static bool isInitializationFinished();
    // True once initialize has started every loader thread (or ran inline) and every one of them has ended:
    // the moment to call finishInitialization. False before initialize got that far.
    static bool areLoaderThreadsDone();
    // The lengths of the graphics, sound and post-processing queues.
    static void getQueueLengths(std::size_t& graphics, std::size_t& sound, std::size_t& postProcessing);

    // ---- Loaders (run by the tasks; loadShader by getShader) ----

    static bool loadImage(const std::string& name, bool smooth, bool mask, bool outline);
    static bool loadFont(const std::string& name, bool smooth);
    static bool loadSound(const std::string& name, float pitchVariation, float volumeFactor);
    static bool loadMusic(const std::string& name);
    static bool loadShader(const std::string& name, int type);
    static void loadTFont(const std::string& name, const sf::Image& image, int32_t spacing);

    // ---- Textures (main thread; they lock while loader threads run) ----

    // Lookups by asset name; a non-owning pointer, or null when the asset is not loaded. Textures are
    // uploaded from their loaded image on first request. "@" + name is the padded sheet of an image.
    static sf::Texture* getTexture(const std::string& name, bool skipTextureMapLock = false);
    static sf::Texture* getTextureMask(const std::string& name);
    static sf::Texture* getTextureOutlineMask(const std::string& name);
    static sf::Texture* getTextureAltPalette(
        const std::string& fileName, const std::string& paletteGroup, const std::string& paletteName);
    // Creates a texture from the record and registers it in the map (the caller holds the map's lock while
    // loader threads run). An already registered name keeps its texture.
    static sf::Texture* uploadTexture(const std::string& name, const ImageRecord& record, TextureMap& map);
    // Builds the padded texture "@" + name: frames still to do, 0 when done, -1 or -2 on failure.
    static int processImage(const std::string& name, PostProcessingEntry& entry, bool incremental);
    // Recolours the image of file with a palette of the group into the palette-swapped image map.
    static bool processPaletteSwap(const std::string& file, const std::string& group, const std::string& palette);
    // After palettes were edited: recolours every swapped texture again (in place where it exists).
    static void reloadAllTexturePaletteSwaps();

    // Loaded images (the plain, mask and outline renditions). Read only while no loader thread runs.
    static const ImageRecord* findImage(const std::string& name);
    static const ImageRecord* findMaskImage(const std::string& name);
    static const ImageRecord* findOutlineImage(const std::string& name);
    static const ImageRecord* findPaletteImage(const std::string& key);
    // The names of every loaded sheet (each can be had as a texture), in ascending order. Main thread, once no
    // loader thread runs (the palette editor's texture list).
    static std::vector<std::string> getTextureNames();

    // ---- Shaders (main thread) ----

    static sf::Shader* getShader(const std::string& name);
    static void reloadShaders();

    // ---- Fonts, sounds, music, databases ----

    static sf::Font* getDefaultFont();
    static sf::Font* getCjkFont();
    static TFont* getBitmapFont(const std::string& name);
    static ESoundBuffer* getSoundBuffer(const std::string& name);
    // The registered sound names; sorted once initialisation has finished.
    static const std::vector<std::string>& getSoundNames();
    static EMusic* getMusic(const std::string& name, bool lock);
    // The names of the music tracks held, in name order (the room editor's music choices).
    static std::vector<std::string> getMusicNames();
    // Stops every track and the chain below it.
    static void stopAllMusic();
    // The built-in world's room database, or null before its task ran.
    static RoomDatabase* getBuiltInRoomDatabase();

    // ---- Sound effects (main thread) ----

    // Starts a sound effect by name: positional (attenuated and panned from the listener, at x, y in world
    // pixels) or at full level from the centre. Returns the playing sound, or null when nothing started: on
    // the server's game thread, for a name that is not loaded (an ERROR line once loading has finished), for
    // a second start of a non-looping sound within one step, and while more than 200 sounds play.
    static std::shared_ptr<ESound> playSound(
        const std::string& name, bool positional = false, float x = 0.0f, float y = 0.0f, bool loop = false);
    // playSound with positional true.
    static std::shared_ptr<ESound> playSoundAt(const std::string& name, float x, float y, bool loop = false);
    // The position of the name in the sorted sound-name list, or the list's length when it is absent (the
    // index that network events carry). A name written in the code is looked up without a copy.
    static uint16_t getSoundIndex(std::string_view name);
    // The sounds started and not yet dropped, in start order.
    static const std::vector<std::shared_ptr<ESound>>& getActiveSounds();
    // Where positional sounds are heard from (world pixels); the client sets it every step.
    static void setListenerPosition(float x, float y);
    static void getListenerPosition(float& x, float& y);
    // The server records the id of its game thread when it starts it, and clears it (a default id) when the
    // thread ends: sounds requested on that thread are not played.
    static void setServerThreadId(std::thread::id id);
    static std::thread::id getServerThreadId();

    // ---- Music (main thread) ----

    // Plays a track: with transition it is queued and cross-faded in by updateAudio, else it becomes the
    // current track at once. restart rewinds it. A name not in the music map only logs.
    static void playMusic(const std::string& name, bool transition, bool restart);
    // Plays a track beside the music (the campfire ambience) at the music volume.
    static void playAltMusic(const std::string& name);
    // Stops the alternate track and its chain; the slot keeps the track.
    static void stopAltMusic();
    // Raises (or clears) the fade-out flag: updateAudio fades the current music (and the alternate track)
    // away and pauses it.
    static void setMusicFadeOut(bool fadeOut);
    // Gives the named track factor x music volume once (a later volume change or fade overwrites it).
    static void setSpecificMusicVolume(const std::string& name, float factor);
    // Sets the share of the named track's volume that goes to its chained child (clamped to 0..1).
    static void setMusicChildPercent(const std::string& name, float percent);
    // Once per step: clears the sounds' once-per-step marks, updates positional sounds and advances the
    // music's fades and cross-fades.
    static void updateAudio();

    static EMusic* getCurrentMusic();
    static EMusic* getNextMusic();
    static EMusic* getAltMusic();
    static float getMusicFade();
    static bool isMusicFadingOut();

    // ---- Volumes (0 to 100) ----

    // Re-applies the volume of every track of the music map that heads its chain (when the value changed).
    static void setMusicVolume(float volume);
    // Both re-apply the level of every active sound (without a positional update).
    static void setEffectsVolume(float volume);
    // The game-state factor of the sound level (0 to 1; 1 at start).
    static void setSoundVolumeScale(float scale);
    static float getMusicVolume();
    static float getEffectsVolume();
    static float getSoundVolumeScale();

    // ---- The packed archive ----

    // The one archive object, or null before it was created. Main thread only while no loader runs.
    static ResourceArchive* getArchive();
    // Creates an empty archive object when none exists; returns the archive.
    static ResourceArchive* createArchive();
    // Destroys the archive object (its memory blocks and texts with it) and clears the pointer.
    static void destroyArchive();

    // Writes a new "data.trz" from the assets noted in the current archive and loads it as the new archive.
    // The previous "data.trz" is replaced only once the new one is complete; when writing fails it stays
    // as it was, and so does the current archive object. Returns true when the archive was rebuilt.
    static bool createNewTrz();

private:
    // Runs one task; false when it failed in a way that is retried.
    static bool executeTask(ResourceTask& task);
    // Runs a task taken from a queue, counting it finished or handing it to handleFailedTask.
    static void runTask(std::unique_ptr<ResourceTask> task, bool fromLoaderQueue);
    // The archive's thread once the archive is read (or failed): the database tasks, whose texts come last in the
    // archive, run there at once rather than waiting for a loader to come free; then it counts as a finished loader.
    static void runDatabaseTasksOnTheArchiveThread();
    // Task 6: every swap of one palette group, or of one of its sheets when `sheet` is given; false at the first
    // swap that fails.
    static bool runPaletteGroupTask(const std::string& group, const std::string& sheet = {});
    // Task 17: the palette database, then one task 6 per sheet of each palette group.
    static void runPaletteDatabaseTask();
};
