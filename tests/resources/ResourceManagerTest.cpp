/*
 * Drives ResourceManager from its task queues through loading to the written archive. A typical
 * test puts small loose files in the working folder, hands a list of AssetTasks to
 * initializeWithTasks, and then checks the records, counters and log lines the run left. With the
 * third flag false the tasks run inline and are over when the call returns; with it true, loader
 * threads run them and must be done before results are read. Archive tests publish their settings
 * before the start and call finishInitialization after the loaders. The manager's state is static
 * and shared by the tests, so they rely on the fixture's TearDown to clear it.
 */
#include "resources/ResourceManagerFixture.h"

#include "game/ServiceHooks.h"
#include "level/RoomDatabase.h"
#include "resources/ResourceArchive.h"
#include "resources/audio/EMusic.h"
#include "resources/audio/ESoundBuffer.h"
#include "resources/gfx/TFont.h"

#include <SFML/Graphics/Font.hpp>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <set>
#include <utility>

namespace {

using Task = ResourceTask;

// A system font that has to be installed on the machine running the tests. Without it writeFont
// records a failure and writes nothing.
const char* const FONT_FILE = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// The tests reach the manager through its static functions, so the class holds no state of its own
// beyond the fixture's. The threaded tests derive from it to share the same helpers.
class ResourceManagerTest : public ResourceManagerFixture {
protected:
    // Pops until the queues are empty and returns the popped names in order.
    static std::vector<std::string> drain(bool graphicsFirst)
    {
        // popTask returns null once the three queues are empty, which ends the loop. Each popped
        // task is owned by the loop and freed after its name is copied, so a drained queue can be
        // filled again for a second round.
        std::vector<std::string> names;
        while (auto task = ResourceManager::popTask(graphicsFirst))
            names.push_back(task->name);
        return names;
    }

    // Writes the same font bytes under whatever name is given. Two fonts written this way differ
    // in name only, so a test has to tell them apart by pointer and not by their glyphs.
    void writeFont(const std::string& name) const
    {
        // An ASSERT in a helper returns from the helper alone. When the font cannot be opened, the
        // calling test is marked as failed but goes on without the file.
        std::ifstream in(FONT_FILE, std::ios::binary);
        ASSERT_TRUE(in) << FONT_FILE;
        writeFile("gfx/font/" + name, std::string(std::istreambuf_iterator<char>(in), {}));
    }
};

// ---- Queues ----

TEST_F(ResourceManagerTest, TasksGoToTheQueueOfTheirType)
{
    // type -> 0 graphics, 1 sound, 2 post-processing
    const std::pair<int, int> cases[]
        = { { 1, 0 }, { 2, 0 }, { 3, 0 }, { 4, 0 }, { 5, 2 }, { 6, 2 }, { 7, 2 }, { 8, 1 }, { 9, 1 }, { 10, 2 },
              { 11, 0 }, { 12, 2 }, { 13, 2 }, { 14, 0 }, { 15, 0 }, { 16, 0 }, { 17, 0 }, { 99, 0 } };
    // Exactly one task is queued at a time, and the pop at the end of the round empties the queue
    // again. Type 5, for example, must give the lengths 0, 0, 1. A type with no meaning, such as
    // 99, lands in the graphics queue and is not refused.
    for (const auto& [type, queue] : cases) {
        ResourceManager::queueTask("x", type, 0.0f, 1.0f);
        std::size_t lengths[3] = {};
        // The lengths come back in the order graphics, sound, post-processing, which is the
        // numbering the case table uses.
        ResourceManager::getQueueLengths(lengths[0], lengths[1], lengths[2]);
        for (int q = 0; q < 3; ++q)
            EXPECT_EQ(lengths[q], q == queue ? 1u : 0u) << "type " << type << " queue " << q;
        auto popped = ResourceManager::popTask(true);
        ASSERT_NE(popped, nullptr);
        EXPECT_EQ(popped->type, type);
        // The attempt number starts at 1 and names the run about to happen, not the runs that have
        // already failed.
        EXPECT_EQ(popped->attempts, 1);
    }
}

TEST_F(ResourceManagerTest, EvenThreadsTakeGraphicsFirstOddThreadsSoundFirstPostProcessingLast)
{
    // The three kinds are interleaved and a post-processing task comes first, so the result shows
    // two rules at once: the priority between queues, and first in, first out within a queue. g1
    // must still precede g2 although s1 was queued between them.
    const std::vector<std::pair<std::string, int>> tasks
        = { { "p1", Task::POST_PROCESSING }, { "g1", Task::IMAGE_WITH_MASK }, { "s1", Task::SOUND },
              { "g2", Task::FONT }, { "p2", Task::REPEATED_TEXTURE }, { "s2", Task::MUSIC } };
    const std::pair<bool, std::vector<std::string>> cases[] = {
        { true, { "g1", "g2", "s1", "s2", "p1", "p2" } },
        { false, { "s1", "s2", "g1", "g2", "p1", "p2" } },
    };
    // Both orders use the same queues one after the other. This works because drain leaves them
    // empty; a leftover task would show up at the front of its kind in the second round.
    for (const auto& [graphicsFirst, expected] : cases) {
        for (const auto& [name, type] : tasks)
            ResourceManager::queueTask(name, type, 0.0f, 1.0f);
        EXPECT_EQ(drain(graphicsFirst), expected) << "graphicsFirst " << graphicsFirst;
    }
}

TEST_F(ResourceManagerTest, PostProcessingIsServedOnlyWhenBothOtherQueuesAreEmpty)
{
    // The post-processing task is the oldest in the queues but must wait through both other pops.
    // Whether graphics or sound is preferred changes only which of those two queues is tried
    // first, not the last place of post-processing.
    ResourceManager::queueTask("p", Task::MUSIC_CHAIN, 0.0f, 1.0f);
    ResourceManager::queueTask("s", Task::SOUND, 0.0f, 1.0f);
    EXPECT_EQ(ResourceManager::popTask(true)->name, "s"); // graphics empty: sound before post-processing
    ResourceManager::queueTask("g", Task::NOTHING, 0.0f, 1.0f);
    EXPECT_EQ(ResourceManager::popTask(false)->name, "g"); // sound empty: graphics before post-processing
    EXPECT_EQ(ResourceManager::popTask(false)->name, "p");
    EXPECT_EQ(ResourceManager::popTask(true), nullptr);
}

TEST_F(ResourceManagerTest, FailedTasksGoToThePostProcessingQueueAndTheFifthFailureIsDropped)
{
    // A fresh task starts at attempt 1. handleFailedTask takes ownership, raises the number and
    // queues the task again, so the loop has to pop it back before the next round: 1 becomes 2,
    // then 3, 4 and finally 5.
    auto task = std::make_unique<ResourceTask>();
    task->type = Task::IMAGE_WITH_OUTLINE;
    task->name = "gui/missing.png";
    for (int attempt = 1; attempt <= 4; ++attempt) {
        EXPECT_EQ(task->attempts, attempt);
        EXPECT_TRUE(ResourceManager::handleFailedTask(std::move(task)));
        std::size_t graphics = 0, sound = 0, post = 0;
        ResourceManager::getQueueLengths(graphics, sound, post);
        EXPECT_EQ(post, 1u); // whatever the type
        // Asking for graphics first still finds the task, since the graphics and sound queues are
        // empty here.
        task = ResourceManager::popTask(true);
        ASSERT_NE(task, nullptr);
    }
    // Four failures have passed without a log line. The fifth returns false, queues nothing and
    // writes the one message. The task has been moved away by then and must not be read
    // afterwards.
    EXPECT_EQ(task->attempts, 5);
    EXPECT_FALSE(logContains("Failed to execute task"));
    EXPECT_FALSE(ResourceManager::handleFailedTask(std::move(task)));
    EXPECT_EQ(ResourceManager::popTask(true), nullptr);
    // The message lists type, name, second name and the two parameters. The blank between the
    // commas is the empty second name; 0 and 1 are the parameters this task was created with.
    EXPECT_TRUE(logContains(" Failed to execute task: 3, gui/missing.png, , 0, 1. Attempted 5 times."));
}

TEST_F(ResourceManagerTest, ARepeatTaskForAMissingImageRunsFiveTimesAndIsDropped)
{
    // An inline run handles the retries too: the call returns only after the fifth run has failed
    // and the task has been dropped. No waitForLoaders is needed here.
    ResourceManager::initializeWithTasks({ task(Task::REPEATED_TEXTURE, "gui/arrow.png") }, false, false, false);
    EXPECT_EQ(countLines(" Failed to execute task: 7, gui/arrow.png, , 0, 1. Attempted 5 times."), 1);
    // A dropped task is not counted as finished. Code that waits for loading to end should
    // therefore ask areLoaderThreadsDone and not compare the finished count with the number of
    // tasks.
    EXPECT_EQ(ResourceManager::getFinishedTaskCount(), 0);
    EXPECT_TRUE(ResourceManager::areLoaderThreadsDone());
    EXPECT_EQ(ResourceManager::getLoaderThreadCount(), 0); // inline
    // An inline run leaves the task total at 0, while a threaded run sets it to the length of the
    // list, as the next test shows with 4.
    EXPECT_EQ(ResourceManager::getTaskTotal(), 0);
}

TEST_F(ResourceManagerTest, ATaskThatFailsBeforeItsAssetExistsSucceedsOnRetry)
{
    // Both files must exist before the start, because the loader thread begins its work inside
    // initializeWithTasks. The repeat task needs no retry: it is of a post-processing type, and
    // the single thread takes the image from the graphics queue first.
    writeFile("sfx/enemy/storm.wav", wavBytes());
    writeImage("gfx/gui/arrow.png", plainImage(4, 4));
    // One graphics-first thread: the attenuation runs before its sound is loaded and is retried from the
    // post-processing queue, which is served after the sound queue.
    ResourceManager::initializeWithTasks(
        { task(Task::SOUND_ATTENUATION, "enemy/storm.wav", 0.5f), task(Task::SOUND, "enemy/storm.wav", 0.1f, 0.8f),
            task(Task::REPEATED_TEXTURE, "gui/arrow.png"), task(Task::IMAGE_WITH_MASK, "gui/arrow.png") },
        false, false, true, 1);
    ASSERT_TRUE(waitForLoaders());
    // The first, failed run of the attenuation task is not counted; only the run that succeeds is.
    // Four tasks therefore give 4, not 5.
    EXPECT_EQ(ResourceManager::getFinishedTaskCount(), 4);
    EXPECT_EQ(ResourceManager::getTaskTotal(), 4);
    ESoundBuffer* buffer = ResourceManager::getSoundBuffer("enemy/storm.wav");
    ASSERT_NE(buffer, nullptr);
    // The attenuation task carries its value in param1. The sound task carries the pitch variance
    // in param1 (0.1) and the gain in param2 (0.8). The values are passed on without arithmetic,
    // so comparing the floats exactly is right.
    EXPECT_TRUE(buffer->hasAttenuationOverride);
    EXPECT_EQ(buffer->attenuationOverride, 0.5f);
    EXPECT_EQ(buffer->pitchVariance, 0.1f);
    EXPECT_EQ(buffer->gain, 0.8f);
    EXPECT_EQ(buffer->name, "enemy/storm.wav");
    ASSERT_NE(ResourceManager::findImage("gui/arrow.png"), nullptr);
    EXPECT_TRUE(ResourceManager::findImage("gui/arrow.png")->repeated);
    EXPECT_FALSE(logContains("Failed to execute task"));
}

TEST_F(ResourceManagerTest, AnUnknownTaskTypeIsLoggedAndCounted)
{
    // An unknown type is not treated as a failure: it runs once, logs its number and counts as
    // finished. It is neither retried nor dropped with the "Attempted 5 times" line.
    ResourceManager::initializeWithTasks({ task(42, "") }, false, false, false);
    EXPECT_TRUE(logContains("ResourceManager::runTasks Unknown task type: 42"));
    EXPECT_EQ(ResourceManager::getFinishedTaskCount(), 1);
}

TEST_F(ResourceManagerTest, CancellingEmptiesEveryQueue)
{
    // One type for each queue: the mask image goes to graphics, the sound to sound and the last
    // one to post-processing. A queue that cancelling forgot would still hold its task.
    for (int type : { Task::IMAGE_WITH_MASK, Task::SOUND, Task::POST_PROCESSING })
        ResourceManager::queueTask("a", type, 0.0f, 1.0f);
    ResourceManager::cancelInitialization();
    // The lengths start at 9, so a zero sum can only come from values that getQueueLengths wrote.
    std::size_t graphics = 9, sound = 9, post = 9;
    ResourceManager::getQueueLengths(graphics, sound, post);
    EXPECT_EQ(graphics + sound + post, 0u);
    EXPECT_TRUE(
        logContains("ResourceManager::cancelInitialization Removing all initialization tasks in task queue..."));
    EXPECT_TRUE(logContains("ResourceManager::cancelInitialization Task queues cleared."));
}

TEST_F(ResourceManagerTest, LoadersAreNotDoneBeforeInitializeStartedThem)
{
    // The loading screen waits for this: before initialize has set the thread count, "0 of 0 threads
    // finished" must not read as done.
    EXPECT_FALSE(ResourceManager::areLoaderThreadsDone());
}

// ---- Loading ----

class ResourceManagerThreadsTest : public ResourceManagerTest, public ::testing::WithParamInterface<unsigned> { };

// Runs one mixed catalogue with 1, 2 and 4 loader threads. Whatever order the tasks end in, the
// records, links and databases must come out the same, and no task may use up its five attempts.
TEST_P(ResourceManagerThreadsTest, ASmallCatalogueFromLooseFilesLoadsCompletely)
{
    const unsigned threads = GetParam();
    std::vector<AssetTask> tasks;
    std::vector<std::string> images;
    // i % 3 sets both the height and the task type, so a record can be checked from its index
    // alone. For i = 5 the remainder is 2: the image is 8 x 6 and its type is the mask-and-outline
    // one.
    for (int i = 0; i < 24; ++i) {
        const std::string name = "monster/m" + std::to_string(i) + ".png";
        writeImage("gfx/" + name, plainImage(8, 4 + i % 3));
        images.push_back(name);
        tasks.push_back(task(Task::IMAGE_WITH_MASK + i % 3, name));
    }
    std::vector<std::string> sounds;
    for (int i = 0; i < 12; ++i) {
        const std::string name = "menu/s" + std::to_string(11 - i) + ".wav";
        writeFile("sfx/" + name, wavBytes());
        sounds.push_back(name);
        tasks.push_back(task(Task::SOUND, name, 0.05f, 1.0f));
    }
    // The .ogg names hold WAV data. SFML picks its decoder by looking at the contents and not at
    // the extension, so the streams open all the same. 22050 frames at 22050 Hz make exactly one
    // second, which gives the loop points below round numbers.
    writeFile("sfx/tower_theme.ogg", wavBytes(22050));
    writeFile("sfx/tower_theme_drums.ogg", wavBytes(22050));
    writeFont("Tiny_04b.ttf");
    writeFile("rooms.json", R"({"act_specifications": [], "acts": []})");
    writeFile("attacks.json",
        R"({"attack-scripts": [{"name": "player-swing", "keyframes": [{"frames": 5}]}], "weapon-properties": []})");
    tasks.push_back(task(Task::MUSIC, "tower_theme.ogg", 0.5f));
    tasks.push_back(task(Task::MUSIC, "tower_theme_drums.ogg"));
    // The first name becomes the parent and the second the child. Both musics have to be loaded
    // before they can be linked, and the post-processing queue puts this task behind them.
    tasks.push_back(task(Task::MUSIC_CHAIN, "tower_theme.ogg", 0.0f, 1.0f, "tower_theme_drums.ogg"));
    tasks.push_back(task(Task::FONT, "Tiny_04b.ttf"));
    tasks.push_back(task(Task::POST_PROCESSING, "monster/m0.png", 8.0f, 4.9f));
    tasks.push_back(task(Task::REPEATED_TEXTURE, "monster/m1.png"));
    tasks.push_back(task(Task::NOTHING, ""));
    tasks.push_back(task(Task::ROOM_DATABASE, ""));
    tasks.push_back(task(Task::ATTACK_DATABASE, ""));

    // Installs the loaders that the room and attack tasks call. It has to come before the start:
    // the threads may reach those tasks at once, and a task without a loader logs an error, which
    // the last check of this test forbids.
    registerServiceHooks();
    ResourceManager::initializeWithTasks(tasks, false, false, true, threads);
    ASSERT_TRUE(waitForLoaders());
    EXPECT_EQ(ResourceManager::getLoaderThreadCount(), static_cast<int>(threads));
    EXPECT_EQ(ResourceManager::getFinishedThreadCount(), static_cast<int>(threads));
    EXPECT_EQ(ResourceManager::getTaskTotal(), static_cast<int>(tasks.size()));
    // Only a lower bound: tasks may queue further tasks that count as finished but are not in the
    // total. The palette test ends with 5 finished tasks for a total of 3.
    EXPECT_GE(ResourceManager::getFinishedTaskCount(), static_cast<int>(tasks.size()));
    // The end of the loader threads does not end the initialization. That takes a call to
    // finishInitialization, which this test leaves out.
    EXPECT_FALSE(ResourceManager::isInitializationFinished());

    for (std::size_t i = 0; i < images.size(); ++i) {
        const auto* record = ResourceManager::findImage(images[i]);
        ASSERT_NE(record, nullptr) << images[i];
        EXPECT_EQ(record->image.getSize().y, 4u + i % 3);
        const int type = Task::IMAGE_WITH_MASK + static_cast<int>(i % 3);
        // A mask exists unless the type asked for the outline alone, and an outline exists unless
        // it asked for the mask alone. Image 0 has only a mask, image 1 only an outline and image
        // 2 has both.
        EXPECT_EQ(ResourceManager::findMaskImage(images[i]) != nullptr, type != Task::IMAGE_WITH_OUTLINE);
        EXPECT_EQ(ResourceManager::findOutlineImage(images[i]) != nullptr, type != Task::IMAGE_WITH_MASK);
    }
    EXPECT_TRUE(ResourceManager::findImage("monster/m1.png")->repeated);
    for (const std::string& name : sounds)
        EXPECT_NE(ResourceManager::getSoundBuffer(name), nullptr) << name;
    EXPECT_EQ(ResourceManager::getSoundNames().size(), sounds.size());
    EMusic* theme = ResourceManager::getMusic("tower_theme.ogg", true);
    EMusic* drums = ResourceManager::getMusic("tower_theme_drums.ogg", true);
    ASSERT_NE(theme, nullptr);
    ASSERT_NE(drums, nullptr);
    EXPECT_EQ(theme->child, drums);
    EXPECT_EQ(drums->parent, theme);
    EXPECT_EQ(theme->loopStart, 11025u); // 0.5 s of 22050 Hz mono
    // The loop runs to the end of the file: one second at 22050 Hz ends at frame 22050. Only the
    // start comes from the task's parameter.
    EXPECT_EQ(theme->loopEnd, 22050u);
    EXPECT_TRUE(theme->getLoop());
    EXPECT_NE(ResourceManager::getDefaultFont(), nullptr);
    ASSERT_NE(ResourceManager::getBuiltInRoomDatabase(), nullptr);
    EXPECT_TRUE(ResourceManager::getBuiltInRoomDatabase()->isBuiltIn());
    EXPECT_EQ(ResourceManager::getBuiltInRoomDatabase()->getPath(), "rooms.json");
    EXPECT_TRUE(AttackScriptDatabase::isInitialized());
    EXPECT_TRUE(logContains("INFO   : AttackScriptDatabase::loadScripts: Got attack data!"));
    EXPECT_EQ(AttackScriptDatabase::attackScripts().count("player-swing"), 1u);
    EXPECT_FALSE(logContains("Failed to execute task"));
    EXPECT_FALSE(logContains(" ERROR  : "));
}

// One thread runs the tasks in a single order. With two or four, a thread can find the graphics
// and sound queues empty while another is still loading, so a task that depends on a load may run
// early and be retried.
INSTANTIATE_TEST_SUITE_P(Threads, ResourceManagerThreadsTest, ::testing::Values(1u, 2u, 4u));

TEST_F(ResourceManagerTest, MissingFilesAreRetriedDroppedAndLoadingGoesOn)
{
    writeImage("gfx/present.png", plainImage(2, 2));
    writeFile("sfx/present.wav", wavBytes());
    // For each kind that is present there is also an absent one, so a failure that stopped a
    // thread would show in the good files. The absent music asks for a loop start of 3 seconds, so
    // it logs a second line about the loop point as well.
    ResourceManager::initializeWithTasks(
        { task(Task::IMAGE_WITH_MASK, "absent.png"), task(Task::SOUND, "absent.wav"),
            task(Task::MUSIC, "absent.ogg", 3.0f), task(Task::FONT, "absent.ttf"),
            task(Task::IMAGE_WITH_MASK, "present.png"), task(Task::SOUND, "present.wav") },
        false, false, true, 2);
    ASSERT_TRUE(waitForLoaders());
    // The image is retried (five runs); sound, music and font failures are counted and not retried.
    EXPECT_EQ(countLines("Error loading Texture from FileSystem: absent.png"), 5);
    EXPECT_EQ(countLines(" Failed to execute task: 2, absent.png, , 0, 1. Attempted 5 times."), 1);
    EXPECT_EQ(countLines("Error loading sound: absent.wav"), 1);
    EXPECT_EQ(countLines("Error loading music: absent.ogg"), 1);
    EXPECT_EQ(countLines("Unable to set loop point for music: absent.ogg, file not found!"), 1);
    EXPECT_EQ(countLines("Error loading font: absent.ttf"), 1);
    // Six tasks were given. The absent image is dropped and not counted; the absent sound, music
    // and font count as finished although they failed, and the two present files make it 5.
    EXPECT_EQ(ResourceManager::getFinishedTaskCount(), 5);
    EXPECT_NE(ResourceManager::findImage("present.png"), nullptr);
    EXPECT_NE(ResourceManager::getSoundBuffer("present.wav"), nullptr);
    EXPECT_EQ(ResourceManager::getSoundBuffer("absent.wav"), nullptr);
    EXPECT_EQ(ResourceManager::getMusic("absent.ogg", true), nullptr);
}

TEST_F(ResourceManagerTest, LoadingFromTheArchiveNeedsNoLooseFilesAndKeepsStreamedBlocks)
{
    // The loose files are needed only to build the archive. They have to be complete before create
    // packs them, and rooms.json, palettes.json and attacks.json must exist as well, since create
    // refuses to write data.trz when a data file is missing.
    writeImage("gfx/gui/loading.png", plainImage(3, 2, sf::Color::Black));
    writeFile("sfx/menu/move1.wav", wavBytes());
    writeFile("sfx/title_theme.ogg", wavBytes(22050));
    writeFont("Tiny_04b.ttf");
    writeFile("rooms.json", "{}");
    writeFile("palettes.json", "{}");
    writeFile("attacks.json", "{}");
    {
        ResourceArchive writer;
        writer.addAsset("gui/loading.png", CATEGORY_IMAGE);
        writer.addAsset("menu/move1.wav", CATEGORY_SOUND);
        writer.addAsset("title_theme.ogg", CATEGORY_MUSIC);
        writer.addAsset("Tiny_04b.ttf", CATEGORY_FONT);
        ASSERT_TRUE(writer.create());
    }
    // With both folders gone nothing can be read from a loose file any more, so a successful load
    // proves that the bytes came from the archive.
    std::filesystem::remove_all(folder / "gfx");
    std::filesystem::remove_all(folder / "sfx");
    // The settings have to be published before the start, which is where the manager chooses
    // between archive and loose files.
    publishConfig(true);

    ResourceManager::initializeWithTasks(
        { task(Task::IMAGE_WITH_MASK_AND_OUTLINE, "gui/loading.png"), task(Task::SOUND, "menu/move1.wav"),
            task(Task::MUSIC, "title_theme.ogg", 0.25f), task(Task::FONT, "Tiny_04b.ttf") },
        true, false, true, 2);
    ASSERT_TRUE(waitForLoaders());
    ResourceArchive* archive = ResourceManager::getArchive();
    ASSERT_TRUE(archive->isLoaded());
    EXPECT_TRUE(archive->getAssets().empty()); // nothing is noted while the archive is loaded

    const auto* loading = ResourceManager::findImage("gui/loading.png");
    ASSERT_NE(loading, nullptr);
    EXPECT_EQ(loading->image.getSize(), sf::Vector2u(3, 2));
    // The image is opaque black, and a mask turns each visible pixel white.
    EXPECT_EQ(ResourceManager::findMaskImage("gui/loading.png")->image.getPixel(0, 0), sf::Color::White);
    EXPECT_NE(ResourceManager::getSoundBuffer("menu/move1.wav"), nullptr);
    EMusic* theme = ResourceManager::getMusic("title_theme.ogg", true);
    ASSERT_NE(theme, nullptr);
    // 0.25 s at 22050 Hz is 5512.5 frames, which is rounded up to 5513.
    EXPECT_EQ(theme->loopStart, 5513u);
    EXPECT_NE(ResourceManager::getDefaultFont(), nullptr);

    // The font and the music stream keep reading their blocks; the others may go.
    archive->freeMemoryBlocks(false);
    // Four blocks were packed and two remain. A block is looked up by its path with the folder:
    // music lies under sfx/ like the sounds, and fonts lie under gfx/font/.
    EXPECT_EQ(archive->getBlockCount(), 2u);
    EXPECT_NE(archive->getMemoryBlock("sfx/title_theme.ogg"), nullptr);
    EXPECT_NE(archive->getMemoryBlock("gfx/font/Tiny_04b.ttf"), nullptr);
    EXPECT_FALSE(logContains(" ERROR  : "));
}

// The archive inflates beside the loaders and breaks off half-way: the loaders that got their records keep them,
// the rest read their loose files, and the archive written at the end of start-up holds every asset once.
TEST_F(ResourceManagerTest, AnArchiveThatBreaksOffHalfWayStillLoadsEveryAssetAndIsWrittenWhole)
{
    std::vector<AssetTask> tasks;
    // Name and category of each asset once, as the archive should know them at the end. The same
    // set feeds the writer, the comparison with the noted assets and the final block count.
    std::set<std::pair<std::string, int32_t>> assets;
    for (int i = 0; i < 24; ++i) {
        const std::string name = "sheets/s" + std::to_string(i) + ".png";
        // Size and colour change with i so that the sheets differ. The largest red value is 23 *
        // 10 = 230, which still fits the 8-bit channel.
        writeImage("gfx/" + name, plainImage(40 + i, 30, sf::Color(static_cast<sf::Uint8>(i * 10), 20, 30)));
        tasks.push_back(task(Task::IMAGE_WITH_MASK, name));
        assets.emplace(name, CATEGORY_IMAGE);
    }
    for (int i = 0; i < 4; ++i) {
        const std::string name = "s" + std::to_string(i) + ".wav";
        writeFile("sfx/" + name, wavBytes(2205 * (i + 1)));
        tasks.push_back(task(Task::SOUND, name));
        assets.emplace(name, CATEGORY_SOUND);
    }
    writeFile("rooms.json", "{}");
    writeFile("palettes.json", "{}");
    writeFile("attacks.json", "{}");
    {
        ResourceArchive writer;
        for (const auto& [name, category] : assets)
            writer.addAsset(name, category);
        ASSERT_TRUE(writer.create());
    }
    const std::string whole = readFile("data.trz");
    // Keeps the first half of the bytes, so records near the front can still arrive whole while
    // the end is cut off. How many loaders get theirs is not fixed, and the test does not check
    // which source served an asset.
    writeFile("data.trz", whole.substr(0, whole.size() / 2));
    publishConfig(true);

    ResourceManager::initializeWithTasks(tasks, true, false, true, 2);
    ASSERT_TRUE(waitForLoaders());
    // The damage is reported once for the archive, not once for each loader that then turns to its
    // loose file.
    EXPECT_EQ(countLines("ERROR  : ResourceArchive::load: data.trz is damaged"), 1);
    for (const AssetTask& loaded : tasks) {
        if (loaded.type == Task::SOUND)
            EXPECT_NE(ResourceManager::getSoundBuffer(loaded.name), nullptr) << loaded.name;
        else
            EXPECT_NE(ResourceManager::findImage(loaded.name), nullptr) << loaded.name;
    }
    // A multiset keeps duplicates, so an asset noted twice, once for the archive and once for the
    // loose file, would break the equality. Assets served by the damaged archive must be in it
    // too, or the rewritten archive would lack them.
    std::multiset<std::pair<std::string, int32_t>> noted;
    for (const ResourceArchive::Asset& asset : ResourceManager::getArchive()->getAssets())
        noted.emplace(asset.name, asset.category);
    EXPECT_EQ(noted, (std::multiset<std::pair<std::string, int32_t>>(assets.begin(), assets.end())));

    // Finishing replaces the damaged data.trz and leaves the manager with a loaded archive. The
    // loaders must be done first, since the archive is written from what they noted.
    ResourceManager::finishInitialization(false);
    ASSERT_TRUE(ResourceManager::getArchive()->isLoaded());
    // A separate object reads the file back from disk, so the check does not depend on what the
    // manager holds in memory. 24 sheets and 4 sounds must give 28 blocks.
    ResourceArchive written;
    written.load();
    ASSERT_TRUE(written.isLoaded());
    EXPECT_EQ(written.getBlockCount(), assets.size());
}

// The debug hot reload after a start from the archive, whose image blocks went at the end of start-up: the
// sheet is read again from its loose file under gfx/, as edited since.
TEST_F(ResourceManagerTest, TheHotReloadReadsTheLooseFilesOnceTheArchiveBlocksAreGone)
{
    writeImage("gfx/sheet.png", plainImage(2, 2, sf::Color::Red));
    writeFile("rooms.json", "{}");
    writeFile("palettes.json", "{}");
    writeFile("attacks.json", "{}");
    {
        ResourceArchive writer;
        writer.addAsset("sheet.png", CATEGORY_IMAGE);
        ASSERT_TRUE(writer.create());
    }
    publishConfig(true);
    const AssetTask sheet = task(Task::IMAGE_WITH_MASK, "sheet.png");
    ResourceManager::initializeWithTasks({ sheet }, true, false, false);
    ASSERT_TRUE(ResourceManager::getArchive()->isLoaded());
    // Drops the sheet's block, as it is neither a font nor a music stream. The decoded pixels are
    // the manager's own, so the red image stays usable without it.
    ResourceManager::getArchive()->freeMemoryBlocks(false);
    ASSERT_EQ(ResourceManager::findImage("sheet.png")->image.getPixel(0, 0), sf::Color::Red);

    // The new picture differs in both size and colour, 3 x 2 blue in place of 2 x 2 red, so pixels
    // left over from the archive version cannot pass for a reload.
    writeImage("gfx/sheet.png", plainImage(3, 2, sf::Color::Blue));
    ResourceManager::reloadTextures({ sheet });
    const auto* reloaded = ResourceManager::findImage("sheet.png");
    ASSERT_NE(reloaded, nullptr);
    EXPECT_EQ(reloaded->image.getSize(), sf::Vector2u(3, 2));
    EXPECT_EQ(reloaded->image.getPixel(0, 0), sf::Color::Blue);
    // This is the wording logged when a block is not found. The archive still counts as loaded, so
    // an ordinary load would look there and fail; the reload has to go round it.
    EXPECT_FALSE(logContains("in tarnvel archive")) << "the reload looked in the archive";
    EXPECT_TRUE(ResourceManager::getArchive()->isLoaded()) << "later loads read the archive again";
}

TEST_F(ResourceManagerTest, AMissingArchiveBlockFailsTheLoad)
{
    // The three data files are needed for create to succeed, even for an archive that holds no
    // asset.
    writeFile("rooms.json", "{}");
    writeFile("palettes.json", "{}");
    writeFile("attacks.json", "{}");
    ASSERT_TRUE(ResourceArchive().create()); // an archive without assets
    writeImage("gfx/loose.png", plainImage(1, 1)); // the loose file is not looked at
    publishConfig(true);
    ResourceManager::initializeWithTasks({ task(Task::IMAGE_WITH_MASK, "loose.png") }, true, false, false);
    EXPECT_EQ(ResourceManager::findImage("loose.png"), nullptr);
    // A missing block is an ordinary task failure: the image task is retried and searches the
    // archive again on each of its five runs.
    EXPECT_EQ(countLines("Unable to find gfx/loose.png in tarnvel archive!"), 5);
}

TEST_F(ResourceManagerTest, LooseFilesAreNotedForTheArchiveWhileItIsNotLoaded)
{
    writeImage("gfx/a.png", plainImage(1, 1));
    publishConfig(true); // wanted the archive, but there is no data.trz
    ResourceManager::initializeWithTasks({ task(Task::IMAGE_WITH_MASK, "a.png"), task(Task::SOUND, "s.wav"),
                                             task(Task::MUSIC, "m.ogg"), task(Task::FONT, "f.ttf") },
        true, false, true, 2);
    ASSERT_TRUE(waitForLoaders());
    ASSERT_FALSE(ResourceManager::getArchive()->isLoaded());
    // Each name is expected once because each task here runs once: a.png loads at the first try,
    // and failed sounds, music and fonts are not retried. An absent image would be noted again on
    // each retry.
    std::multiset<std::pair<std::string, int32_t>> noted;
    for (const auto& asset : ResourceManager::getArchive()->getAssets())
        noted.emplace(asset.name, asset.category);
    // Missing files are noted as well (every run of the task notes it).
    EXPECT_EQ(noted,
        (std::multiset<std::pair<std::string, int32_t>> { { "a.png", CATEGORY_IMAGE }, { "s.wav", CATEGORY_SOUND },
            { "m.ogg", CATEGORY_MUSIC }, { "f.ttf", CATEGORY_FONT } }));
    EXPECT_NE(ResourceManager::findImage("a.png"), nullptr);
}

// A start that wanted the archive but found none rebuilds it, unless one of the three data files is missing:
// the reader could not read an archive without it, so no asset is even read for it. Once the file arrives, the
// next start builds the archive.
TEST_F(ResourceManagerTest, TheArchiveIsPackedOnlyOnceEveryDataFileExists)
{
    writeImage("gfx/a.png", plainImage(1, 1));
    writeFile("rooms.json", "{}");
    writeFile("palettes.json", "{}");
    publishConfig(true);
    const std::vector<AssetTask> tasks = { task(Task::IMAGE_WITH_MASK, "a.png"), task(Task::SOUND, "gone.wav") };
    // One complete start-up, used for both halves of the test. The ASSERT inside it returns from
    // the lambda only, so after a loader timeout the checks below still run.
    const auto start = [&tasks] {
        ResourceManager::initializeWithTasks(tasks, true, false, true, 2);
        ASSERT_TRUE(waitForLoaders());
        ResourceManager::finishInitialization(false);
        EXPECT_TRUE(ResourceManager::isInitializationFinished());
    };

    start();
    EXPECT_TRUE(logContains("ERROR  : ResourceArchive::create: attacks.json is missing; data.trz is not written"));
    EXPECT_FALSE(logContains("Cannot load file: sfx/gone.wav")); // no asset was packed
    EXPECT_FALSE(std::filesystem::exists(folder / "data.trz"));
    // A refused archive leaves no files behind, neither data.trz nor the uncompressed one beside
    // it.
    EXPECT_FALSE(std::filesystem::exists(folder / "data.trz.uncompressed"));
    EXPECT_FALSE(ResourceManager::getArchive()->isLoaded());
    EXPECT_NE(ResourceManager::findImage("a.png"), nullptr); // the loose files were loaded all the same

    // Drops the records, the noted assets and the finished state of the first start, so that the
    // second one begins like a new run. The files in the working folder stay.
    ResourceManager::cleanUp();
    writeFile("attacks.json", "{\"attacks\":[]}");
    start();
    // The log had no such line after the first start, as checked above, so it must come from
    // packing in the second. An asset that cannot be read costs one line and does not stop the
    // archive.
    EXPECT_TRUE(logContains("Cannot load file: sfx/gone.wav")); // the missing asset is left out
    EXPECT_TRUE(ResourceManager::getArchive()->isLoaded());
    ResourceArchive written;
    written.load();
    ASSERT_TRUE(written.isLoaded());
    EXPECT_NE(written.getMemoryBlock("gfx/a.png"), nullptr);
    // Only a.png is a block. The texts of the data files are stored in the archive too but are not
    // counted here; the attack text comes back exactly as it was written.
    EXPECT_EQ(written.getBlockCount(), 1u);
    EXPECT_STREQ(written.getAttacksText(), "{\"attacks\":[]}");
}

TEST_F(ResourceManagerTest, SkipLoadingNotesEveryAssetTouchesNoFileAndWritesTheArchive)
{
    writeImage("gfx/a.png", plainImage(1, 1));
    // These bytes could not be decoded as sound. They must still reach the archive, which shows
    // that packing copies the file and does not interpret it.
    writeFile("sfx/s.wav", "not a wav: never decoded");
    writeFile("gfx/shaders/postprocessing.frag", "void main() {}");
    writeFile("rooms.json", "{}");
    writeFile("palettes.json", "{}");
    writeFile("attacks.json", "{}");
    // Eleven tasks, but only the first four name a file to pack. The others work on assets that
    // were loaded already, so font.png and n.ogg, which appear in no loading task, must not be
    // noted.
    const std::vector<AssetTask> tasks = { task(Task::IMAGE_WITH_OUTLINE, "a.png"), task(Task::SOUND, "s.wav"),
        task(Task::MUSIC, "m.ogg", 2.0f), task(Task::FONT, "f.ttf"), task(Task::POST_PROCESSING, "a.png", 1.0f, 1.0f),
        task(Task::REPEATED_TEXTURE, "a.png"), task(Task::MUSIC_CHAIN, "m.ogg", 0.0f, 1.0f, "n.ogg"),
        task(Task::SOUND_ATTENUATION, "s.wav", 0.5f), task(Task::BITMAP_FONT, "font.png"),
        task(Task::BITMAP_FONT_OUTLINED, "font.png"), task(Task::PALETTE_GROUP, "bat") };
    // The second flag skips loading. Repeat, chain and font-cutting tasks then count as finished
    // even though their image or music was never loaded; without the skip they would fail and be
    // retried.
    ResourceManager::initializeWithTasks(tasks, true, true, true, 3);
    ASSERT_TRUE(waitForLoaders());
    EXPECT_EQ(ResourceManager::getFinishedTaskCount(), static_cast<int>(tasks.size())); // each counted once
    EXPECT_EQ(ResourceManager::findImage("a.png"), nullptr);
    EXPECT_EQ(ResourceManager::getSoundBuffer("s.wav"), nullptr);
    EXPECT_EQ(ResourceManager::getArchive()->getAssets().size(), 4u);
    EXPECT_FALSE(logContains(" ERROR  : "));

    // Finishing notes the shader, then writes data.trz from what was noted (no settings: the
    // "--generate-trz" run).
    ResourceManager::finishInitialization(false);
    EXPECT_TRUE(ResourceManager::isInitializationFinished());
    EXPECT_TRUE(logContains("ResourceManager::finishInitialization: Could not load postprocessing.frag"));
    EXPECT_FALSE(logContains("Failed to lazy load shader!"));
    ResourceArchive written;
    written.load();
    ASSERT_TRUE(written.isLoaded());
    EXPECT_NE(written.getMemoryBlock("gfx/a.png"), nullptr);
    EXPECT_NE(written.getMemoryBlock("sfx/s.wav"), nullptr);
    EXPECT_NE(written.getMemoryBlock("gfx/shaders/postprocessing.frag"), nullptr);
    // Five files were noted with the shader. m.ogg and f.ttf do not exist and are left out, so
    // a.png, s.wav and the shader remain.
    EXPECT_EQ(written.getBlockCount(), 3u);
}

TEST_F(ResourceManagerTest, FinishingSortsSoundNamesAndLookupsThenReportMisses)
{
    // The names are out of order and mix the cases on purpose of the sort check below: names are
    // compared by character code, so "B.wav" (66) comes before "a.wav" (97).
    for (const char* name : { "c.wav", "a.wav", "B.wav", "b.wav" })
        writeFile(std::string("sfx/") + name, wavBytes());
    publishConfig(false);
    ResourceManager::initializeWithTasks({ task(Task::SOUND, "c.wav"), task(Task::SOUND, "a.wav"),
                                             task(Task::SOUND, "B.wav"), task(Task::SOUND, "b.wav") },
        true, false, true, 2);
    ASSERT_TRUE(waitForLoaders());
    // The refusal returns false and leaves the loaded buffer in place. To a caller it looks like a
    // failed load, and only the log tells the two apart.
    EXPECT_FALSE(ResourceManager::loadSound("a.wav", 0.0f, 1.0f)); // a second request is refused
    EXPECT_TRUE(logContains("a.wav has already been loaded!"));

    ResourceManager::finishInitialization(false);
    EXPECT_TRUE(ResourceManager::isInitializationFinished());
    EXPECT_EQ(ResourceManager::getSoundNames(), (std::vector<std::string> { "B.wav", "a.wav", "b.wav", "c.wav" }));
    EXPECT_TRUE(logContains("ResourceManager::finishInitialization: DONE!"));
    EXPECT_FALSE(std::filesystem::exists("data.trz")); // loose files were wanted: no archive is written

    // Finishing switches the reports for failed lookups on. Each miss is logged again, not just
    // the first for a name, so two lookups give two lines.
    EXPECT_EQ(ResourceManager::getTexture("never/loaded.png"), nullptr);
    EXPECT_EQ(ResourceManager::getTexture("never/loaded.png"), nullptr);
    EXPECT_EQ(countLines("ResourceManager::getTexture: Unable to get texture: \"never/loaded.png\""), 2);
    EXPECT_EQ(ResourceManager::getTextureMask("m.png"), nullptr);
    EXPECT_TRUE(logContains("ResourceManager::getTextureMask: Unable to get texture: \"m.png\""));
    // This name, with its leading @, gives null like the others but is not reported, even after
    // finishing.
    EXPECT_EQ(ResourceManager::getTexture("@gui/gui_slider.png"), nullptr);
    EXPECT_FALSE(logContains("@gui/gui_slider.png"));
}

TEST_F(ResourceManagerTest, LookupsDuringLoadingAreSilent)
{
    // Nothing was started here, and the manager still counts as loading, because only
    // finishInitialization ends that state. Drawing code may therefore ask for textures early and
    // must accept null.
    EXPECT_EQ(ResourceManager::getTexture("monster/bat/bat.png"), nullptr);
    EXPECT_EQ(ResourceManager::getTextureOutlineMask("monster/bat/bat.png"), nullptr);
    EXPECT_EQ(ResourceManager::getLoadingScreenTexture(), nullptr);
    EXPECT_FALSE(logContains("Unable to get texture"));
}

TEST_F(ResourceManagerTest, TheDefaultFontFollowsTheLanguage)
{
    writeFont("Tiny_04b.ttf");
    writeFont("NotoSansCJKkr-Regular.otf");
    ResourceManager::initializeWithTasks(
        { task(Task::FONT, "Tiny_04b.ttf"), task(Task::FONT, "NotoSansCJKkr-Regular.otf", 1.0f) }, false, false, false);
    sf::Font* tiny = ResourceManager::getDefaultFont(); // no settings yet: English
    sf::Font* cjk = ResourceManager::getCjkFont();
    // Both files hold the same glyphs, so the pointers are the only way to see which font was
    // chosen. They have to differ, or the table below would prove nothing.
    ASSERT_NE(tiny, nullptr);
    ASSERT_NE(cjk, nullptr);
    ASSERT_NE(tiny, cjk);
    publishConfig(false);
    // Languages 1, 4 and 13 use the CJK font; 0 and 5 use the small one. The order switches back
    // and forth between groups as well as staying within one.
    const std::pair<Language, sf::Font*> cases[] = { { 0, tiny }, { 5, tiny }, { 4, cjk }, { 1, cjk }, { 13, cjk } };
    for (const auto& [language, font] : cases) {
        // Both fonts stay loaded, and the settings only decide which pointer is returned. A change
        // of language therefore takes effect at the next lookup without a reload.
        ResourceManager::setSettings({ false, language }); // as Config::setLanguage hands it over
        EXPECT_EQ(ResourceManager::getDefaultFont(), font) << "language " << language;
    }
    EXPECT_FALSE(ResourceManager::loadFont("Tiny_04b.ttf", false));
    EXPECT_TRUE(logContains("Tiny_04b.ttf has already been loaded! Ignoring request to load it again..."));
}

TEST_F(ResourceManagerTest, TheDatabaseTasksRunOnceAndWarnOnTheSecondRun)
{
    registerServiceHooks();
    // The attack task is queued twice on purpose. The second run logs its begin and the warning,
    // then stops before the end line, which gives the counts 2, 1 and 1. It still counts as
    // finished, so the total is 3.
    ResourceManager::initializeWithTasks(
        { task(Task::ATTACK_DATABASE, ""), task(Task::ATTACK_DATABASE, ""), task(Task::ROOM_DATABASE, "") }, false,
        false, false);
    EXPECT_EQ(ResourceManager::getFinishedTaskCount(), 3);
    EXPECT_EQ(countLines("AttackScriptDatabase::initialize: Begin."), 2);
    EXPECT_EQ(countLines("AttackScriptDatabase::initialize: called more than once!"), 1);
    EXPECT_EQ(countLines("AttackScriptDatabase::initialize: End."), 1);
    ASSERT_NE(ResourceManager::getBuiltInRoomDatabase(), nullptr);
}

// The database tasks run what was registered for them; a task without a loader says so and finishes.
TEST_F(ResourceManagerTest, DatabaseTasksRunTheirRegisteredLoaders)
{
    // The loaders below hold a reference to this local, and the manager keeps them after the test.
    // They must be replaced before the test returns, so use EXPECT here: an ASSERT could leave
    // before the last line does that.
    std::vector<int> ran;
    ResourceManager::setDatabaseLoader(Task::ATTACK_DATABASE, [&ran] { ran.push_back(Task::ATTACK_DATABASE); });
    // A null loader takes the registration away, which gives the state in which the room task
    // finds nothing to run.
    ResourceManager::setDatabaseLoader(Task::ROOM_DATABASE, nullptr);
    // The palette task does its work inside the manager, so a loader for it is refused with an
    // error and must not appear in ran.
    ResourceManager::setDatabaseLoader(Task::PALETTE_DATABASE, [&ran] { ran.push_back(Task::PALETTE_DATABASE); });
    EXPECT_TRUE(logContains("ERROR  : ResourceManager::setDatabaseLoader: task 17 takes no registered loader"));

    ResourceManager::initializeWithTasks(
        { task(Task::ROOM_DATABASE, ""), task(Task::ATTACK_DATABASE, ""), task(Task::ATTACK_DATABASE, "") }, false,
        false, false);
    EXPECT_EQ(ResourceManager::getFinishedTaskCount(), 3);
    // The manager calls the loader once per task, without filtering repeats; running only once is
    // the business of the game's own loader. The run is inline, so ran needs no lock.
    EXPECT_EQ(ran, (std::vector<int> { Task::ATTACK_DATABASE, Task::ATTACK_DATABASE }));
    EXPECT_EQ(countLines("ERROR  : ResourceManager::runTasks: no loader registered for task 15 (room database)"), 1);
    EXPECT_EQ(ResourceManager::getBuiltInRoomDatabase(), nullptr);
    EXPECT_FALSE(logContains("Failed to execute task"));
    registerServiceHooks(); // the game's loaders again: this test's loader holds a local
}

TEST_F(ResourceManagerTest, ThePaletteTaskQueuesOneSwapTaskPerSheetOfEachGroup)
{
    // The first palette of a group lists the colours to look for, and each other palette gives the
    // replacement at the same index. In "red", black becomes (200, 0, 0) and white becomes (255,
    // 255, 0).
    writeFile("palettes.json", R"({"palette-groups": [
        { "name": "bat", "texture-names": ["bat.png", "bat_dead.png"],
          "palettes": [ { "name": "default", "colors": [[0, 0, 0, 255], [255, 255, 255, 255]] },
                        { "name": "red", "colors": [[200, 0, 0, 255], [255, 255, 0, 255]] } ] },
        { "name": "ghost", "texture-names": ["missing.png"],
          "palettes": [ { "name": "default", "colors": [[0, 0, 0, 255]] },
                        { "name": "blue", "colors": [[0, 0, 200, 255]] } ] } ]})");
    sf::Image bat;
    bat.create(3, 1);
    // Three pixels for three rules: an exact match, a match in colour with another alpha, and a
    // clear pixel whose colour happens to be in the palette.
    bat.setPixel(0, 0, sf::Color(0, 0, 0, 255));
    bat.setPixel(1, 0, sf::Color(255, 255, 255, 128));
    bat.setPixel(2, 0, sf::Color(0, 0, 0, 0));
    writeImage("gfx/bat.png", bat);
    writeImage("gfx/bat_dead.png", plainImage(1, 1, sf::Color::White));
    ResourceManager::initializeWithTasks({ task(Task::PALETTE_DATABASE, ""), task(Task::IMAGE_WITH_MASK, "bat.png"),
                                             task(Task::IMAGE_WITH_MASK, "bat_dead.png") },
        false, false, true, 2);
    ASSERT_TRUE(waitForLoaders());
    EXPECT_TRUE(PaletteDatabase::isInitialized());
    // The key is the sheet name, group name and palette name joined without a separator: "bat.png"
    // + "bat" + "red". The default palette is the sheet itself, so no image is stored for it.
    const auto* red = ResourceManager::findPaletteImage("bat.pngbatred");
    ASSERT_NE(red, nullptr);
    EXPECT_EQ(red->image.getPixel(0, 0), sf::Color(200, 0, 0, 255));
    EXPECT_EQ(red->image.getPixel(1, 0), sf::Color(255, 255, 0, 128)); // keeps its own alpha
    // Black is a palette colour, but a fully transparent pixel is left alone; swapped, it would
    // have become (200, 0, 0, 0).
    EXPECT_EQ(red->image.getPixel(2, 0), sf::Color(0, 0, 0, 0));
    ASSERT_NE(ResourceManager::findPaletteImage("bat_dead.pngbatred"), nullptr);
    EXPECT_EQ(ResourceManager::findPaletteImage("bat.pngbatdefault"), nullptr);
    // A sheet the game does not load gets no swap task: it is left out with one line; loading went on.
    EXPECT_TRUE(
        logContains("left out the palette swaps of 1 sheets the game does not load (the first \"missing.png\")"));
    EXPECT_FALSE(logContains("could not find image \"missing.png\""));
    // The swap tasks are queued while loading runs. They raise the finished count but not the
    // total, which was fixed at the start with the three given tasks.
    EXPECT_EQ(ResourceManager::getFinishedTaskCount(), 5); // the three queued and the swaps of the bat's two sheets
    EXPECT_EQ(ResourceManager::getTaskTotal(), 3);
}

TEST_F(ResourceManagerTest, BitmapFontTasksCutFontsFromLoadedImages)
{
    // Glyph 32 from column 0 to the blue marker at 3; the line-height marker (height 5) opens one more glyph
    // on the next marker line, which a blue pixel closes.
    sf::Image good = plainImage(6, 7, sf::Color::White);
    // Rows 0 and 6 are the marker lines, with the five rows of the line height between them. On
    // row 0 the blue pixel in column 3 closes glyph 32 at width 3; on row 6 the one in column 1
    // closes the glyph after it.
    good.setPixel(0, 0, sf::Color::Red);
    good.setPixel(3, 0, sf::Color::Blue);
    good.setPixel(0, 6, sf::Color::Red);
    good.setPixel(1, 6, sf::Color::Blue);
    writeImage("gfx/font.png", good);
    sf::Image open = good;
    open.setPixel(1, 6, sf::Color::White); // the last glyph is never closed
    writeImage("gfx/broken.png", open);
    // The font tasks stand before their images, yet both images are there when the fonts are cut:
    // font cutting is a post-processing type and waits until the graphics queue is empty.
    // never.png has no image task, so it fails five times.
    ResourceManager::initializeWithTasks(
        { task(Task::BITMAP_FONT, "font.png"), task(Task::BITMAP_FONT_OUTLINED, "broken.png"),
            task(Task::IMAGE_WITH_OUTLINE, "font.png"), task(Task::IMAGE_WITH_OUTLINE, "broken.png"),
            task(Task::BITMAP_FONT_OUTLINED, "never.png") },
        false, false, false);
    TFont* font = ResourceManager::getBitmapFont("font.png");
    ASSERT_NE(font, nullptr);
    EXPECT_TRUE(font->isLoaded());
    EXPECT_EQ(font->getSpacing(), 0);
    EXPECT_EQ(font->getGlyph(32).width, 3);
    EXPECT_EQ(ResourceManager::getBitmapFont("broken.png"), nullptr);
    EXPECT_TRUE(logContains("ResourceManager::loadTFont: failed to load TFont broken.png"));
    EXPECT_EQ(countLines(" Failed to execute task: 13, never.png, , 0, 1. Attempted 5 times."), 1);

    // Running the task again reloads the existing font in place with the other spacing.
    ResourceManager::initializeWithTasks({ task(Task::BITMAP_FONT_OUTLINED, "font.png") }, false, false, false);
    // The same object is filled again, so a pointer fetched earlier stays valid and sees the new
    // spacing: 0 for the plain kind, -1 for the outlined one.
    EXPECT_EQ(ResourceManager::getBitmapFont("font.png"), font);
    EXPECT_EQ(font->getSpacing(), -1);
}

// ---- Masks and outlines ----

TEST_F(ResourceManagerTest, MaskAndOutlineRenditionsFollowThePixelRules)
{
    struct Case {
        const char* what;
        sf::Color in, mask, outline;
    };
    // In the mask, a pixel with any alpha turns white and keeps its alpha, while a clear one is
    // copied with its colour. In the outline, only pure black with some alpha turns white; the
    // rest becomes (0, 0, 0, 0). Thus (1, 1, 1, 1) is visible in the mask but gone from the
    // outline.
    const Case cases[] = {
        { "clear", sf::Color(0, 0, 0, 0), sf::Color(0, 0, 0, 0), sf::Color(0, 0, 0, 0) },
        { "clear with colour", sf::Color(10, 20, 30, 0), sf::Color(10, 20, 30, 0), sf::Color(0, 0, 0, 0) },
        { "opaque black", sf::Color(0, 0, 0, 255), sf::Color(255, 255, 255, 255), sf::Color(255, 255, 255, 255) },
        { "opaque red", sf::Color(255, 0, 0, 255), sf::Color(255, 255, 255, 255), sf::Color(0, 0, 0, 0) },
        { "half black", sf::Color(0, 0, 0, 128), sf::Color(255, 255, 255, 128), sf::Color(255, 255, 255, 128) },
        { "faint grey", sf::Color(1, 1, 1, 1), sf::Color(255, 255, 255, 1), sf::Color(0, 0, 0, 0) },
    };
    sf::Image image;
    image.create(std::size(cases), 1);
    // Each case is one pixel in a single row, so x is both the column and the index into the
    // table.
    for (unsigned x = 0; x < std::size(cases); ++x)
        image.setPixel(x, 0, cases[x].in);
    writeImage("gfx/tiny.png", image);
    // Called directly, without a queue or a loader thread, so the records can be read as soon as
    // it returns.
    ASSERT_TRUE(ResourceManager::loadImage("tiny.png", true, true, true));

    const auto* plain = ResourceManager::findImage("tiny.png");
    const auto* mask = ResourceManager::findMaskImage("tiny.png");
    const auto* outline = ResourceManager::findOutlineImage("tiny.png");
    ASSERT_TRUE(plain && mask && outline);
    EXPECT_TRUE(plain->smooth);
    EXPECT_TRUE(mask->smooth); // renditions carry the source's flags
    for (unsigned x = 0; x < std::size(cases); ++x) {
        EXPECT_EQ(plain->image.getPixel(x, 0), cases[x].in) << cases[x].what;
        EXPECT_EQ(mask->image.getPixel(x, 0), cases[x].mask) << cases[x].what;
        EXPECT_EQ(outline->image.getPixel(x, 0), cases[x].outline) << cases[x].what;
    }
}

TEST_F(ResourceManagerTest, LoadingAnImageAgainReplacesItsPixelsAndFlags)
{
    writeImage("gfx/a.png", plainImage(2, 2, sf::Color::Red));
    ResourceManager::initializeWithTasks(
        { task(Task::IMAGE_WITH_MASK, "a.png"), task(Task::REPEATED_TEXTURE, "a.png") }, false, false, false);
    const auto* first = ResourceManager::findImage("a.png");
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->repeated);
    writeImage("gfx/a.png", plainImage(3, 1, sf::Color::Black));
    ASSERT_TRUE(ResourceManager::loadImage("a.png", false, true, false));
    // The record is overwritten in place, so pointers to it survive a reload. Its flags start
    // afresh: the repeat setting is lost until a repeat task runs again, and the mask is rebuilt
    // to the new size.
    EXPECT_EQ(ResourceManager::findImage("a.png"), first); // the same record, new contents
    EXPECT_EQ(first->image.getSize(), sf::Vector2u(3, 1));
    EXPECT_EQ(first->image.getPixel(0, 0), sf::Color::Black);
    EXPECT_FALSE(first->repeated);
    EXPECT_EQ(ResourceManager::findMaskImage("a.png")->image.getSize(), sf::Vector2u(3, 1));
}

// ---- Locks ----

// Texture lookups take the texture-map lock before the image-map lock; the repeat task must take them in the
// same order or the two can block each other for ever. Many repeat tasks run on loader threads while other
// threads look textures up; everything has to finish in bounded time.
TEST_F(ResourceManagerTest, LookupsAndRepeatTasksDoNotDeadlock)
{
    const int imageCount = 8;
    std::vector<AssetTask> tasks;
    for (int i = 0; i < imageCount; ++i) {
        const std::string name = "r" + std::to_string(i) + ".png";
        writeImage("gfx/" + name, plainImage(1, 1));
        tasks.push_back(task(Task::IMAGE_WITH_MASK_AND_OUTLINE, name));
    }
    // 3000 tasks spread over 8 images give each one 375 repeats. Setting the flag again changes
    // nothing, but each run takes the locks once more and gives the threads another chance to
    // collide.
    for (int i = 0; i < 3000; ++i)
        tasks.push_back(task(Task::REPEATED_TEXTURE, "r" + std::to_string(i % imageCount) + ".png"));

    std::atomic<bool> stop { false };
    // Proves at the end that the lookup threads really ran; without lookups the test would pass
    // without any contention.
    std::atomic<long> lookups { 0 };
    // The whole run happens on another thread, so that this one can give up after a time limit. A
    // plain join here would hang along with the blocked threads.
    auto result = std::async(std::launch::async, [&] {
        std::vector<std::thread> lookers;
        for (int t = 0; t < 4; ++t) {
            lookers.emplace_back([&, t] {
                while (!stop) {
                    // Names without an image: both locks are taken and nothing needs the graphics context.
                    ResourceManager::getTexture("absent" + std::to_string(t) + ".png");
                    ResourceManager::getTextureMask("absent.png");
                    ResourceManager::getTextureOutlineMask("absent.png");
                    ResourceManager::getLoadingScreenTexture();
                    ++lookups;
                }
            });
        }
        // Started after the lookup threads, so that lookups are under way while the loaders work.
        // They are stopped only once the loaders are done.
        ResourceManager::initializeWithTasks(tasks, false, false, true, 4);
        while (!ResourceManager::areLoaderThreadsDone())
            std::this_thread::yield();
        stop = true;
        for (std::thread& thread : lookers)
            thread.join();
    });
    // Waiting on the future gives the time limit for loaders and lookups together. An ordinary
    // assertion would not help on a timeout, because the destructor of a future from std::async
    // waits for its thread and would block for ever.
    if (result.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
        std::fprintf(stderr, "LookupsAndRepeatTasksDoNotDeadlock: still blocked after 60 s\n");
        std::abort(); // the blocked threads cannot be joined
    }
    // The 8 image tasks and 3000 repeat tasks must all be counted: 3008. A repeat task that ran
    // before its image was loaded must have succeeded on a retry.
    EXPECT_EQ(ResourceManager::getFinishedTaskCount(), static_cast<int>(tasks.size()));
    EXPECT_GT(lookups.load(), 0);
    for (int i = 0; i < imageCount; ++i)
        EXPECT_TRUE(ResourceManager::findImage("r" + std::to_string(i) + ".png")->repeated);
}

} // namespace
