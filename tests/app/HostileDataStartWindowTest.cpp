// The game started over hostile data a modder may leave behind: each hostile palette database the tests hold
// (the palettes fuzz corpus: cut short, far larger in its lists than anything the game has, nested deep, ...) as
// the game's "palettes.json", and every hostile world of the rooms corpus (cut short, nested deep, huge, linked to
// itself and round a circle, ...) installed as a custom world. The start loads everything as the game does,
// reaches the title and runs there; the leak checker at the end of the program finds nothing the start left.
#include "support/ClientWindowFixture.h"

#include "editors/UGCBrowser.h"
#include "game/GameEngine.h"
#include "game/ServiceHooks.h"
#include "level/RoomDatabase.h"
#include "resources/PaletteDatabase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

std::vector<std::string> corpusFiles(const char* name)
{
    std::vector<std::string> files;
    const std::filesystem::path corpus = std::filesystem::path(TARNVEL_SOURCE_DIR) / "fuzz/corpus" / name;
    for (const auto& entry : std::filesystem::directory_iterator(corpus))
        files.push_back(entry.path().filename().string());
    std::sort(files.begin(), files.end());
    return files;
}

class HostileDataStartWindowTest : public ClientWindowFixture {
protected:
    void TearDown() override
    {
        client.reset();
        ResourceManager::setBuiltInRoomDatabase(nullptr);
        ResourceManager::setDatabaseLoader(ResourceTask::ROOM_DATABASE, nullptr);
        ResourceManager::setDatabaseLoader(ResourceTask::ATTACK_DATABASE, nullptr);
        ClientWindowFixture::TearDown();
    }

    // The run folder's art, sounds and data, the palette database taken from palettesFrom.
    void installGame(const std::filesystem::path& palettesFrom)
    {
        for (const char* content : { "gfx", "sfx", "shaders" })
            if (std::filesystem::exists(std::filesystem::path(TARNVEL_RUN_DIR) / content))
                std::filesystem::create_directory_symlink(
                    std::filesystem::path(TARNVEL_RUN_DIR) / content, folder / content);
        for (const char* data : { "attacks.json", "rooms.json" })
            std::filesystem::copy_file(std::filesystem::path(TARNVEL_RUN_DIR) / data, folder / data);
        std::filesystem::copy_file(palettesFrom, folder / "palettes.json");
    }

    // The start as the game runs it: every loader task, then the Client, which opens on the title; a few seconds
    // of steps there.
    void startAndStayAtTheTitle()
    {
        registerServiceHooks();
        ResourceManager::initialize(false, false, false);
        while (!ResourceManager::isInitializationFinished())
            ResourceManager::finishInitialization(false);
        ASSERT_NE(ResourceManager::getBuiltInRoomDatabase(), nullptr);
        window.create(sf::VideoMode(1280, 720), "hostile");
        makeClient();
        client->resized();
        for (int i = 0; i < 120; ++i) {
            client->update();
            window.clear();
            client->draw(16666.f, 1.0f);
            window.display();
        }
        EXPECT_TRUE(client->titleScreenOpen);
        EXPECT_TRUE(!client->gameEngine || !client->gameEngine->currLevel) << "a run started from the title";
    }
};

class HostilePalettesStartWindowTest : public HostileDataStartWindowTest,
                                       public ::testing::WithParamInterface<std::string> { };

TEST_P(HostilePalettesStartWindowTest, TheGameReachesItsTitle)
{
    if (IsSkipped())
        return;
    installGame(std::filesystem::path(TARNVEL_SOURCE_DIR) / "fuzz/corpus/palettes_json" / GetParam());
    startAndStayAtTheTitle();
    // Whatever the file held, the database keeps within what the game has.
    for (const std::string& name : PaletteDatabase::getPaletteGroupNames()) {
        const PaletteDatabase::PaletteGroup group = PaletteDatabase::getPaletteGroup(name);
        EXPECT_LE(group.palettes.size() + 1, PaletteDatabase::MAX_PALETTES_PER_GROUP) << name;
        EXPECT_LE(group.defaultPalette.colors.size(), PaletteDatabase::MAX_COLORS_PER_PALETTE) << name;
    }
}

INSTANTIATE_TEST_SUITE_P(Corpus, HostilePalettesStartWindowTest, ::testing::ValuesIn(corpusFiles("palettes_json")),
    [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

// Every hostile world at once in the custom worlds: the browser lists them at the start, a refused one with the
// loader's reason, and none is read again while the title runs.
TEST_F(HostileDataStartWindowTest, EveryHostileWorldIsListedAtTheStartAndTheGameReachesItsTitle)
{
    if (IsSkipped())
        return;
    installGame(std::filesystem::path(TARNVEL_RUN_DIR) / "palettes.json");
    const std::vector<std::string> worlds = corpusFiles("rooms_json");
    for (const std::string& name : worlds) {
        std::filesystem::create_directories(folder / "custom" / name);
        std::filesystem::copy_file(std::filesystem::path(TARNVEL_SOURCE_DIR) / "fuzz/corpus/rooms_json" / name,
            folder / "custom" / name / "rooms.json");
    }
    startAndStayAtTheTitle();
    ASSERT_NE(client->ugcBrowser, nullptr);
    const UGCBrowser& browser = *client->ugcBrowser;
    EXPECT_EQ(browser.localWorlds.size(), worlds.size());
    int refused = 0;
    for (std::size_t row = 0; row < browser.localWorlds.size(); ++row)
        refused += browser.rowRefusal(row).empty() ? 0 : 1;
    EXPECT_GE(refused, 5) << "the corpus's bad worlds are refused with a reason";
}

} // namespace
