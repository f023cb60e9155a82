// The client's save files: which slot a new save takes, a resumed run writing back into its own file, a save
// killed in the middle of writing, and the listing a load point offers, with unreadable files set aside.
#include "app/Client.h"

#include "base/FileReplace.h"
#include "game/GameEngine.h"
#include "support/EngineTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

class ClientSavesTest : public EngineTest {
protected:
    void TearDown() override
    {
        setFileReplaceHook(nullptr);
        EngineTest::TearDown();
    }
    // The bytes of a readable save that differs from what the engine writes.
    static std::string otherSaveBytes()
    {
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

struct SlotCase {
    std::vector<std::string> files;
    int slot;
};

TEST_F(ClientSavesTest, ANewSaveTakesTheLowestSlotNoSaveFileTakes)
{
    std::vector<std::string> all;
    for (int i = 0; i < 1000; ++i) {
        const std::string digits = std::to_string(1000 + i);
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
        SCOPED_TRACE(c.files.size() > 10 ? std::string("all slots") : ::testing::PrintToString(c.files));
        EXPECT_EQ(Client::freeSaveSlot(c.files), c.slot);
    }

    // The game's own path: the folder's files decide, and the file is named by the slot in three digits.
    for (const char* name : { "000", "001", "003", "abc" })
        writeFile(std::string("gamesaves/") + name, otherSaveBytes());
    GameSave record;
    ASSERT_TRUE(Client::saveRun(record, *engine, Client::SAVE_FOLDER));
    EXPECT_EQ(record.fullFileName, "./gamesaves/002");
    EXPECT_EQ(readFile("gamesaves/002"), engineSaveBytes());
    EXPECT_EQ(readFile("gamesaves/abc"), otherSaveBytes());
    EXPECT_TRUE(logContains("Client::saveGame: successfully saved file \"./gamesaves/002\""));
}

TEST_F(ClientSavesTest, NothingIsWrittenWithoutAFolderOrAFreeSlot)
{
    // Every slot taken.
    for (int i = 0; i < 1000; ++i) {
        writeFile("gamesaves/" + std::to_string(1000 + i).substr(1), "x");
    }
    GameSave record;
    EXPECT_FALSE(Client::saveRun(record, *engine, Client::SAVE_FOLDER));
    EXPECT_TRUE(logContains("Client::saveGame: cannot create new save data!"));
    EXPECT_EQ(folderFiles("gamesaves").size(), 1000u);

    // A file where the folder should be.
    writeFile("blocked", "x");
    EXPECT_FALSE(Client::saveRun(record, *engine, "./blocked"));
    EXPECT_TRUE(logContains("Client::saveGame: could not create \"./blocked\" directory!"));
    EXPECT_EQ(readFile("blocked"), "x");
}

TEST_F(ClientSavesTest, AResumedRunSavesIntoItsOwnFileAndMakesNoOther)
{
    writeFile("gamesaves/007", otherSaveBytes());
    writeFile("gamesaves/000", otherSaveBytes());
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
    const pid_t pid = fork();
    if (pid == 0) {
        setFileReplaceHook([](const std::filesystem::path&, const std::filesystem::path&) { raise(SIGKILL); });
        GameSave record;
        Client::saveRun(record, *engine, Client::SAVE_FOLDER);
        _exit(0); // the save never reached the replacement
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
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
    otherVersion[0] = 54;
    writeFile("gamesaves/001", good.toBytes());
    writeFile("gamesaves/002", "not a save");
    writeFile("gamesaves/004", otherVersion);
    writeFile("gamesaves/abc", good.toBytes());
    writeFile("gamesaves/001.new", good.toBytes());
    // Set aside by an earlier listing: kept, never written over.
    writeFile("gamesaves/002.damaged", "earlier");
    writeFile("gamesaves/003.damaged", "earlier too");

    struct Listed {
        std::string file;
        bool damaged;
        std::int32_t gold;
        bool operator<(const Listed& other) const { return file < other.file; }
        bool operator==(const Listed&) const = default;
    };
    const auto list = [&] {
        GameSave scratch;
        std::vector<Listed> listed;
        for (const GameSave& save : Client::listSaves(scratch, Client::SAVE_FOLDER))
            listed.push_back({ save.fullFileName, save.damaged, save.gold });
        std::sort(listed.begin(), listed.end());
        return listed;
    };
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
    ASSERT_TRUE(Client::saveRun(record, *engine, Client::SAVE_FOLDER));
    EXPECT_EQ(record.fullFileName, "./gamesaves/002");
}

TEST_F(ClientSavesTest, WithoutTheFolderThereIsNothingToList)
{
    GameSave scratch;
    EXPECT_TRUE(Client::listSaves(scratch, Client::SAVE_FOLDER).empty());
    EXPECT_TRUE(logContains("Client::loadGameSaveData: could not open the \"./gamesaves\" directory!"));
}

} // namespace
