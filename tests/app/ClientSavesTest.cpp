// The client's save files: which slot a new save takes, a resumed run writing back into its own file, a save
// killed in the middle of writing, the listing a load point offers, with unreadable files set aside, and hostile
// files on their way through the listing to the resume.
#include "app/Client.h"

#include "base/FileReplace.h"
#include "combat/Skill.h"
#include "game/GameEngine.h"
#include "items/Item.h"
#include "level/RoomDatabase.h"
#include "player/Player.h"
#include "resources/ResourceManager.h"
#include "resources/gfx/Sprite.h"
#include "support/EngineTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Drives the client's save functions against real files in a gamesaves folder and judges them by
// the bytes, file names and log lines they leave. The fixture supplies two different records, one
// fixed and one taken from the engine, so a test can tell a file that was written from one that
// was left alone. Saves go through saveRun, which picks a slot or reuses the run's own file;
// reading goes through listSaves, whose entries can then be resumed with initGameState. The engine
// must not change between a save and the comparison with engineSaveBytes, because that record is
// built afresh on each call.
class ClientSavesTest : public EngineTest {
protected:
    void TearDown() override
    {
        // The replace hook is set through a free function and outlives the fixture object, so it
        // is cleared here before a later test saves through it.
        setFileReplaceHook(nullptr);
        EngineTest::TearDown();
    }
    // The bytes of a readable save that differs from what the engine writes.
    static std::string otherSaveBytes()
    {
        // Built from fixed values, so a test can call this again to compare a file instead of
        // keeping a copy of what it wrote.
        GameSave save;
        save.players[0].playerClass = 1;
        save.gold = 5;
        return save.toBytes();
    }
    static std::vector<std::string> folderFiles(const std::string& folder)
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        // directory_iterator gives no order, so the names are sorted to be comparable with a fixed
        // list.
        std::sort(names.begin(), names.end());
        return names;
    }
    // What the engine's record looks like in a file.
    std::string engineSaveBytes() const
    {
        GameSave save;
        save.createSaveState(*engine);
        return save.toBytes();
    }
};

// A folder's file names and the slot a new save must get among them, with -1 when none is free.
struct SlotCase {
    std::vector<std::string> files;
    int slot;
};

TEST_F(ClientSavesTest, ANewSaveTakesTheLowestSlotNoSaveFileTakes)
{
    std::vector<std::string> all;
    for (int i = 0; i < 1000; ++i) {
        const std::string digits = std::to_string(1000 + i);
        // Adding 1000 and dropping the first digit pads to three places: 7 becomes "1007", then
        // "007".
        all.push_back(digits.substr(1));
    }
    const SlotCase cases[] = {
        { { "000", "001", "003" }, 2 },
        { {}, 0 },
        // Only a name of exactly three digits is a slot's: other files take none, however they start.
        { { "abc" }, 0 },
        { { "000", "abc", "01", "1", "0001", "001.damaged", "001.new" }, 1 },
        { { "99999999999999999999999" }, 0 },
        { { "-01", "+01", " 01" }, 0 },
        { all, -1 },
    };
    for (const SlotCase& c : cases) {
        // Printing a thousand names would bury a failure message, so the full folder gets a short
        // label.
        SCOPED_TRACE(c.files.size() > 10 ? std::string("all slots") : ::testing::PrintToString(c.files));
        EXPECT_EQ(Client::freeSaveSlot(c.files), c.slot);
    }

    // The game's own path: the folder's files decide, and the file is named by the slot in three digits.
    for (const char* name : { "000", "001", "003", "abc" })
        writeFile(std::string("gamesaves/") + name, otherSaveBytes());
    GameSave record;
    ASSERT_TRUE(Client::saveRun(record, *engine, Client::SAVE_FOLDER));
    // 000, 001 and 003 are taken and abc counts for nothing, so the gap at 2 is filled before 4 is
    // considered.
    EXPECT_EQ(record.fullFileName, "./gamesaves/002");
    EXPECT_EQ(readFile("gamesaves/002"), engineSaveBytes());
    EXPECT_EQ(readFile("gamesaves/abc"), otherSaveBytes());
    EXPECT_TRUE(logContains("Client::saveGame: successfully saved file \"./gamesaves/002\""));
}

TEST_F(ClientSavesTest, NothingIsWrittenWithoutAFolderOrAFreeSlot)
{
    // Every slot taken.
    for (int i = 0; i < 1000; ++i) {
        // The content is no readable save, which shows that a name alone is enough to take a slot.
        writeFile("gamesaves/" + std::to_string(1000 + i).substr(1), "x");
    }
    GameSave record;
    EXPECT_FALSE(Client::saveRun(record, *engine, Client::SAVE_FOLDER));
    EXPECT_TRUE(logContains("Client::saveGame: cannot create new save data!"));
    // Still a thousand files: the refused save added none, not even a partly written one.
    EXPECT_EQ(folderFiles("gamesaves").size(), 1000u);

    // A file where the folder should be.
    writeFile("blocked", "x");
    // A regular file has the folder's name, so no directory can be made there, and the file must
    // survive the attempt.
    EXPECT_FALSE(Client::saveRun(record, *engine, "./blocked"));
    EXPECT_TRUE(logContains("Client::saveGame: could not create \"./blocked\" directory!"));
    EXPECT_EQ(readFile("blocked"), "x");
}

TEST_F(ClientSavesTest, AResumedRunSavesIntoItsOwnFileAndMakesNoOther)
{
    writeFile("gamesaves/007", otherSaveBytes());
    writeFile("gamesaves/000", otherSaveBytes());
    // This name in the engine's current save is what marks the run as resumed. Slot 1 is free, so
    // a save that ignored the name would show up as 001 in the listing below.
    engine->currentSave.fullFileName = "./gamesaves/007";
    GameSave record;
    ASSERT_TRUE(Client::saveRun(record, *engine, Client::SAVE_FOLDER));
    EXPECT_EQ(folderFiles("gamesaves"), (std::vector<std::string> { "000", "007" }));
    EXPECT_EQ(readFile("gamesaves/007"), engineSaveBytes());
    EXPECT_EQ(readFile("gamesaves/000"), otherSaveBytes());
    EXPECT_TRUE(logContains("Client::saveGame: successfully saved file \"./gamesaves/007\""));
}

TEST_F(ClientSavesTest, ASaveKilledWhileWritingLeavesThePreviousFileWhole)
{
    writeFile("gamesaves/007", otherSaveBytes());
    engine->currentSave.fullFileName = "./gamesaves/007";
    // The save runs in a child process, so that the kill ends only the child and this process can
    // look at what is left on disk.
    const pid_t pid = fork();
    if (pid == 0) {
        // SIGKILL cannot be caught, so no destructor or cleanup code runs after it, much as in a
        // sudden end of the game. The hook is set in the child's copy of memory only.
        setFileReplaceHook([](const std::filesystem::path&, const std::filesystem::path&) { raise(SIGKILL); });
        GameSave record;
        Client::saveRun(record, *engine, Client::SAVE_FOLDER);
        // _exit leaves without running the test framework's exit code a second time. Its status 0
        // also fails the signal check in the parent, so a hook that is never called cannot pass
        // unnoticed.
        _exit(0); // the save never reached the replacement
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // Proves that the child died inside the hook; without it, the unchanged file below would say
    // nothing about an interrupted save.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    EXPECT_EQ(readFile("gamesaves/007"), otherSaveBytes());
    GameSave read;
    EXPECT_TRUE(read.load("gamesaves/007"));
}

TEST_F(ClientSavesTest, TheListingSetsUnreadableSavesAsideAndStillOffersTheOthers)
{
    GameSave good;
    good.players[2].playerClass = 2;
    good.gold = 17;
    std::string otherVersion = good.toBytes();
    // Only the first byte differs from a good save, and that is enough to have the whole file set
    // aside.
    otherVersion[0] = 54;
    writeFile("gamesaves/001", good.toBytes());
    // 002.damaged already exists, so this file has to move to 002.damaged.1.
    writeFile("gamesaves/002", "not a save");
    writeFile("gamesaves/004", otherVersion);
    // This file and 001.new hold good bytes but are not named by three digits, so the listing must
    // neither offer nor rename them.
    writeFile("gamesaves/abc", good.toBytes());
    writeFile("gamesaves/001.new", good.toBytes());
    // Set aside by an earlier listing: kept, never written over.
    writeFile("gamesaves/002.damaged", "earlier");
    writeFile("gamesaves/003.damaged", "earlier too");

    // The few fields of a listed save that the test compares. File names are unique within the
    // folder, so ordering by name alone is enough.
    struct Listed {
        std::string file;
        bool damaged;
        std::int32_t gold;
        bool operator<(const Listed& other) const { return file < other.file; }
        bool operator==(const Listed&) const = default;
    };
    // Runs a whole listing with a fresh scratch record and sorts the result, so the expectation
    // does not depend on the order in which files are found.
    const auto list = [&] {
        GameSave scratch;
        std::vector<Listed> listed;
        for (const GameSave& save : Client::listSaves(scratch, Client::SAVE_FOLDER))
            listed.push_back({ save.fullFileName, save.damaged, save.gold });
        std::sort(listed.begin(), listed.end());
        return listed;
    };
    // Damaged entries carry no gold: 004 still has 17 in its bytes but is listed with 0. Files set
    // aside earlier are listed along with the new ones.
    const std::vector<Listed> expected {
        { "./gamesaves/001", false, 17 },
        { "./gamesaves/002.damaged", true, 0 },
        { "./gamesaves/002.damaged.1", true, 0 },
        { "./gamesaves/003.damaged", true, 0 },
        { "./gamesaves/004.damaged", true, 0 },
    };
    EXPECT_EQ(list(), expected);
    EXPECT_EQ(folderFiles("gamesaves"),
        (std::vector<std::string> {
            "001", "001.new", "002.damaged", "002.damaged.1", "003.damaged", "004.damaged", "abc" }));
    EXPECT_EQ(readFile("gamesaves/002.damaged"), "earlier");
    EXPECT_EQ(readFile("gamesaves/002.damaged.1"), "not a save");
    EXPECT_EQ(readFile("gamesaves/004.damaged"), otherVersion);
    EXPECT_TRUE(logContains("): game save version mismatch!"));

    // Listed again, the same saves and nothing moved; a new save takes a slot the set-aside files left.
    EXPECT_EQ(list(), expected);
    GameSave record;
    ASSERT_TRUE(Client::saveRun(record, *engine, Client::SAVE_FOLDER));
    EXPECT_EQ(record.fullFileName, "./gamesaves/000");
    // The same record is saved again and gets another slot, since the engine's current save names
    // no file. 000 and 001 are now taken, and 002 became free when its unreadable file was
    // renamed.
    ASSERT_TRUE(Client::saveRun(record, *engine, Client::SAVE_FOLDER));
    EXPECT_EQ(record.fullFileName, "./gamesaves/002");
}

// A load point's road with the built-in world, so that a chosen save can be resumed into an intermission.
class ClientResumeTest : public ClientSavesTest {
protected:
    static void SetUpTestSuite()
    {
        ClientSavesTest::SetUpTestSuite();
        // Built once for the suite and shared by its tests, which is why it is a static member;
        // TearDownTestSuite releases it.
        world = std::make_shared<RoomDatabase>(true, std::string(TARNVEL_RUN_DIR) + "/rooms.json");
    }
    static void TearDownTestSuite() { world.reset(); }
    void SetUp() override
    {
        ClientSavesTest::SetUp();
        ResourceManager::setBuiltInRoomDatabase(world);
    }
    void TearDown() override
    {
        // Withdrawn before the base teardown, so tests outside this suite do not run with this
        // world.
        ResourceManager::setBuiltInRoomDatabase(nullptr);
        ClientSavesTest::TearDown();
    }

    static inline std::shared_ptr<RoomDatabase> world;
};

// A hostile file and what becomes of it.
struct HostileCase {
    // Names the case in failure messages.
    const char* what;
    // The file's bytes, made from the record of a real run.
    std::function<std::string(GameSave)> bytes;
    // The line that says what became of the file.
    std::string line;
    // What the resumed run shows, checked on the first slot's player; null when the listing refuses the file.
    std::function<void(const Player&, const GameEngine&)> resumed;
};

// 2147483647, which the expected log lines quote in digits.
constexpr std::int32_t MOST = std::numeric_limits<std::int32_t>::max();

// The file of the record after a change to it.
std::function<std::string(GameSave)> changed(std::function<void(GameSave&)> change)
{
    // The record comes in by value, so a case edits its own copy and the shared run stays intact.
    // The change is captured by copy because the returned function outlives this call.
    return [change](GameSave save) {
        change(save);
        return save.toBytes();
    };
}

TEST_F(ClientResumeTest, AHostileSaveIsRefusedOrBroughtWithinTheGameOnItsWayToTheResume)
{
    engine->newGame({ CLASS_MAGE }, { 0, 0, 0, 0 }, { false });
    ASSERT_NE(engine->players[0], nullptr);
    GameSave run;
    run.createSaveState(*engine);
    // The cases below index the first item and the first skill and fill seven stats, so the record
    // has to hold them.
    ASSERT_FALSE(run.players[0].items.empty());
    ASSERT_FALSE(run.players[0].skills.empty());
    ASSERT_EQ(run.players[0].intList.size(), 7u);
    // Kept from the unchanged record, because its column and row find the item again in the
    // resumed player's inventory.
    const GameSave::ItemData stack = run.players[0].items[0];
    // Two stages report: load while the folder is listed, and initGameState only when the save is
    // resumed. The prefix of an expected line tells which stage deals with the value.
    const std::string file = "GameSave::load(\"./gamesaves/000\"): ";
    const std::string restore = "GameSave::initGameState: \"./gamesaves/000\": player 1's ";
    const std::string uses = "uses of skill type " + std::to_string(run.players[0].skills[0].skillType) + " ";

    const std::vector<HostileCase> cases = {
        { "a palette past the colours", changed([](GameSave& s) { s.players[0].palette = MOST; }),
            file + "repaired: player 1's palette 2147483647 set to 0",
            [](const Player& p, const GameEngine&) { EXPECT_EQ(p.paletteIndex, 0); } },
        { "the deepest floor number", changed([](GameSave& s) { s.levelFloor = MOST; }),
            file + "damaged game save: floor 2147483647", nullptr },
        { "a floor above the first", changed([](GameSave& s) { s.levelFloor = -5; }),
            file + "damaged game save: floor -5", nullptr },
        { "a floor below the last", changed([](GameSave& s) { s.levelFloor = 1000; }),
            file + "damaged game save: floor 1000", nullptr },
        { "a player record written twice",
            [](GameSave s) {
                // The first slot's record ends where a file with a second copy of it first differs.
                const std::string once = s.toBytes();
                s.players[1] = s.players[0];
                const std::string two = s.toBytes();
                // The offset just past the first slot's record, found by comparing the two files
                // rather than by computing the record's size.
                const auto end = static_cast<std::size_t>(
                    std::mismatch(once.begin(), once.end(), two.begin()).first - once.begin());
                // Bytes 4 up to end are inserted a second time, leaving out the first four bytes
                // of the file. With end at 100, say, the file grows by 96 bytes, and the listing
                // refuses it for the bytes left over.
                return once.substr(0, end) + once.substr(4, end - 4) + once.substr(end);
            },
            " bytes after the end of the save, at byte ", nullptr },
        { "hit points below none", changed([](GameSave& s) { s.players[0].hp = -10.f; }),
            restore + "hit points -10 set to 0", [](const Player& p, const GameEngine&) { EXPECT_EQ(p.hp, 0.f); } },
        { "hit points past any", changed([](GameSave& s) { s.players[0].hp = 1e30f; }),
            restore + "hit points 1e+30 set to ",
            [](const Player& p, const GameEngine&) { EXPECT_EQ(p.hp, p.maxHp); } },
        { "a stack below one", changed([](GameSave& s) { s.players[0].items[0].count = -5; }),
            "GameSave::initGameState: a stack of -5 items of type " + std::to_string(stack.type) + " is restored as 1",
            [&](const Player& p, const GameEngine&) {
                const std::shared_ptr<Item>& item = p.inventory.items[stack.column][stack.row];
                // This assertion leaves only the lambda, which is enough to keep the next line
                // from reading a null item.
                ASSERT_NE(item, nullptr);
                EXPECT_EQ(item->count, 1);
            } },
        { "the highest level", changed([](GameSave& s) { s.players[0].characterLevel = MOST; }),
            file + "repaired: player 1's character level 2147483647 set to 255",
            [](const Player& p, const GameEngine&) { EXPECT_EQ(p.experienceLevel, 255); } },
        { "the widest light", changed([](GameSave& s) { s.players[0].lightRadiusBonus = MOST; }),
            file + "repaired: player 1's light radius 2147483647 set to 100",
            [](const Player& p, const GameEngine&) { EXPECT_EQ(p.lightRadius, 100); } },
        { "the highest stats", changed([](GameSave& s) { s.players[0].intList.assign(7, MOST); }),
            file + "repaired: player 1's base stat 6 2147483647 set to 999",
            [](const Player& p, const GameEngine&) { EXPECT_EQ(p.baseStats, std::vector<std::int32_t>(7, 999)); } },
        { "a debt", changed([](GameSave& s) { s.gold = -1'000'000; }), file + "repaired: gold -1000000 set to 0",
            [](const Player&, const GameEngine& e) { EXPECT_EQ(e.gold, 0); } },
        { "skill points owed", changed([](GameSave& s) { s.players[0].affinityPoints = -50; }),
            file + "repaired: player 1's skill points -50 set to 0",
            [](const Player& p, const GameEngine&) { EXPECT_EQ(p.affinityPoints, 0); } },
        { "a spell with uses past any", changed([](GameSave& s) { s.players[0].skills[0].uses = MOST; }),
            file + "repaired: player 1's " + uses + "2147483647 set to ",
            [](const Player& p, const GameEngine&) {
                // The cap is not pinned to a number: the log line is matched only up to "set to ",
                // and the charges must be above 0 and below 10000.
                EXPECT_GT(p.skills[0]->charges, 0);
                EXPECT_LT(p.skills[0]->charges, 10'000);
            } },
        { "a spell with uses owed", changed([](GameSave& s) { s.players[0].skills[0].uses = -7; }),
            file + "repaired: player 1's " + uses + "-7 set to 0",
            [](const Player& p, const GameEngine&) { EXPECT_EQ(p.skills[0]->charges, 0); } },
    };
    for (const HostileCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A refused file from the case before would remain as a .damaged file and be listed too,
        // breaking the count of one.
        std::filesystem::remove_all("gamesaves");
        writeFile("gamesaves/000", c.bytes(run));

        GameSave scratch;
        const std::vector<GameSave> listed = Client::listSaves(scratch, Client::SAVE_FOLDER);
        ASSERT_EQ(listed.size(), 1u);
        // A refused file is reported during the listing itself, so its line can be checked now;
        // there is no run to resume.
        if (!c.resumed) {
            EXPECT_TRUE(logContains(c.line));
            EXPECT_TRUE(listed[0].damaged);
            EXPECT_FALSE(listed[0].holdsRun());
            continue;
        }
        ASSERT_TRUE(listed[0].holdsRun());
        // What the chooser shows of it: the portrait of its player, its floor and its gold.
        const std::vector<Sprite> portraits = listed[0].findPlayerMiniPortraits();
        ASSERT_EQ(portraits.size(), 1u);
        EXPECT_EQ(portraits[0].getFileName(), "classes/mage/1/portrait_small.png");
        EXPECT_GE(listed[0].gold, 0);

        ASSERT_TRUE(listed[0].initGameState(*engine));
        // Checked only after the resume, because the lines about hit points and stacks are written
        // by initGameState. Repairs made by load are already in the log by then.
        EXPECT_TRUE(logContains(c.line));
        ASSERT_NE(engine->players[0], nullptr);
        // The same engine serves every case, so each resume also has to replace what the one
        // before left in it.
        c.resumed(*engine->players[0], *engine);
    }
}

TEST_F(ClientSavesTest, WithoutTheFolderThereIsNothingToList)
{
    GameSave scratch;
    // Nothing has created gamesaves in this test. A missing folder gives an empty list and a log
    // line, not an exception.
    EXPECT_TRUE(Client::listSaves(scratch, Client::SAVE_FOLDER).empty());
    EXPECT_TRUE(logContains("Client::loadGameSaveData: could not open the \"./gamesaves\" directory!"));
}

} // namespace
