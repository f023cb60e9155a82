// The developer keys through the real Client, by keys on the default keyboard layout: the title's New Game opens
// the start camp and the menu key makes a character by the caravan, then the debug keys are pressed. They act only
// when the command line has "--debug-keys"; a joined client's keys change nothing of the host's game (nor of the
// client's own copy of it).
#include "support/KnightKeysFixture.h"

#include "editors/PaletteEditor.h"
#include "input/InputBind.h"
#include "items/Inventory.h"
#include "items/Item.h"
#include "net/ClientConnection.h"
#include "net/Server.h"
#include "ui/ImGuiSfml.h"

#include <SFML/System/Clock.hpp>
#include <SFML/System/Sleep.hpp>
#include <SFML/Window/Keyboard.hpp>

#include <gtest/gtest.h>

#include <SFML/Graphics/Image.hpp>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Key = sf::Keyboard;

class DebugKeysWindowTest : public KnightKeysFixture {
protected:
    // The GUI runs as in the game (the palette editor needs it).
    void SetUp() override
    {
        KnightKeysFixture::SetUp();
        if (IsSkipped())
            return;
        ASSERT_TRUE(ImGuiSfml::init(window));
    }
    void TearDown() override
    {
        ImGuiSfml::shutdown();
        KnightKeysFixture::TearDown();
    }
    // A new Client started with the command line's arguments, over the same window.
    void startClient(std::vector<const char*> args)
    {
        client.reset();
        args.insert(args.begin(), "tarnvel");
        makeClient(static_cast<int>(args.size()), args.data());
        client->resized();
    }
    // From the title's New Game into the camp, with a character made by the caravan.
    bool enterTheCamp()
    {
        for (int i = 0; i < 20 && client->titleScreenOpen; ++i) {
            hold(keyOf(ACTION_MELEE), 2, "debug-title");
            advanceUntil([&] { return !client->titleScreenOpen; }, 60);
        }
        if (client->titleScreenOpen)
            return false;
        if (!advanceUntil([&] { return client->gameEngine && client->gameEngine->currLevel; }, 900))
            return false;
        settled(120, "debug-camp");
        return makeCharacter("debug-camp");
    }
    // Holds the key with the modifiers for two steps, then lets them go.
    void press(Key::Key key, std::vector<Key::Key> modifiers = {})
    {
        for (Key::Key modifier : modifiers)
            keys.set(static_cast<std::size_t>(modifier));
        hold(key, 2, "debug-key");
        for (Key::Key modifier : modifiers)
            keys.reset(static_cast<std::size_t>(modifier));
    }
};

TEST_F(DebugKeysWindowTest, TheKeysActOnlyWithTheCommandLineSwitch)
{
    for (const bool switched : { false, true }) {
        SCOPED_TRACE(switched ? "with --debug-keys" : "without the switch");
        startClient(switched ? std::vector<const char*> { "--ignore-steam", "--debug-keys" }
                             : std::vector<const char*> { "--ignore-steam" });
        ASSERT_TRUE(enterTheCamp());
        GameEngine& engine = *client->gameEngine;
        const int32_t gold = engine.gold;
        const bool noclip = knight()->noclip;

        press(Key::F4); // 60 -> 10 steps a second
        press(Key::F8); // health, gold, a point and the skills
        press(Key::F5); // no-clip
        press(Key::Tilde, { Key::LControl }); // the palette editor
        const bool editorOpened = client->paletteEditor && client->paletteEditor->active;
        if (editorOpened)
            press(Key::Escape); // the editor steps itself and closes on Escape

        EXPECT_EQ(client->stepMicroseconds, switched ? 100000 : 16666);
        EXPECT_EQ(logContains("Frame rate set to 10"), switched);
        EXPECT_EQ(engine.gold, switched ? gold + 50 : gold);
        EXPECT_EQ(knight()->noclip, switched ? !noclip : noclip);
        EXPECT_EQ(editorOpened, switched);
        EXPECT_EQ(logContains("Client::handleDebugInput: EDIT PALETTES"), switched);
    }
    // F4 twice more: very high, then 60 again, one line each.
    press(Key::F4);
    EXPECT_EQ(client->stepMicroseconds, 10);
    EXPECT_TRUE(logContains("Frame rate set very high"));
    press(Key::F4);
    EXPECT_EQ(client->stepMicroseconds, 16666);
    EXPECT_TRUE(logContains("Frame rate set to 60"));
    // Shift + F4: single steps, nothing moves until F4 asks for one step; Shift + F4 again leaves the mode.
    press(Key::F4, { Key::LShift });
    EXPECT_TRUE(client->frameStepMode);
    const uint64_t steps = client->debug.stepCount;
    advance(10);
    EXPECT_EQ(client->debug.stepCount, steps);
    press(Key::F4);
    EXPECT_EQ(client->debug.stepCount, steps + 1);
    press(Key::F4, { Key::LShift });
    EXPECT_FALSE(client->frameStepMode);
    advance(2);
    EXPECT_GT(client->debug.stepCount, steps + 1);
}

// In the camp with the switch: gravity and its messages (the feed keeps the last seven), the fluid modes, the
// screenshot names, the debug items.
TEST_F(DebugKeysWindowTest, TheLevelToolsAndItemsDoWhatTheySay)
{
    startClient({ "--ignore-steam", "--debug-keys" });
    ASSERT_TRUE(enterTheCamp());
    Level& camp = level();

    // Control + ] held for 60 steps: gravity grows by 0.001 a step, each with its message.
    const float gravity = camp.gravity;
    keys.set(static_cast<std::size_t>(Key::LControl));
    hold(Key::RBracket, 60, "debug-gravity");
    keys.reset(static_cast<std::size_t>(Key::LControl));
    EXPECT_NEAR(camp.gravity, gravity + 0.06f, 1e-4f);
    ASSERT_EQ(client->screenMessages.size(), 7u);
    std::ostringstream last;
    last << "Gravity set to: " << camp.gravity;
    EXPECT_EQ(client->screenMessages.back().text, last.str());
    EXPECT_EQ(client->screenMessages.back().player, -1);

    // Control + \ twice: the fluids settle on a thread of their own, without waiting; a third time, inline again.
    press(Key::BackSlash, { Key::LControl });
    press(Key::BackSlash, { Key::LControl });
    EXPECT_EQ(client->fluidThreadMode, 2);
    EXPECT_EQ(
        client->screenMessages.back().text, "Switched to updating fluids in a separate, unsynchronized thread. (2)");
    press(Key::BackSlash, { Key::LControl });
    EXPECT_EQ(client->fluidThreadMode, 0);
    EXPECT_EQ(client->screenMessages.back().text, "Switched to updating fluids in the main thread. (0)");

    // F12 twice: "screenshot.png", then "screenshot0.png" beside it.
    press(Key::F12);
    EXPECT_TRUE(std::filesystem::exists(folder / "screenshot.png"));
    press(Key::F12);
    EXPECT_TRUE(std::filesystem::exists(folder / "screenshot0.png"));
    sf::Image shot;
    ASSERT_TRUE(shot.loadFromFile((folder / "screenshot.png").string()));
    EXPECT_EQ(shot.getSize(), window.getSize());

    // Home: the debug items go into the pack.
    press(Key::Home);
    EXPECT_TRUE(logContains("Added debug items"));
    std::vector<int32_t> kinds;
    for (const auto& column : knight()->inventory.items)
        for (const std::shared_ptr<Item>& item : column)
            if (item)
                kinds.push_back(item->itemType);
    for (const int32_t kind : { 57, 187, 62 })
        EXPECT_NE(std::find(kinds.begin(), kinds.end(), kind), kinds.end()) << "item kind " << kind;

    // Delete: the textures and shaders are loaded again, and the camp goes on.
    press(Key::Delete);
    EXPECT_TRUE(logContains("Hot-reloading all textures and shaders."));
    const sf::Image after = step(30, "debug-after-reload");
    EXPECT_GT(litShare(after), 0.05f);
}

// A client with the switch joins a host's game and presses the keys that cheat: the host's game (its gold, its
// floor) and the client's copy of it stay as they were, and the client's step length too.
TEST_F(DebugKeysWindowTest, AJoinedClientsCheatsNeverReachTheHost)
{
    Server host(false, ServerAddress { 0, sf::IpAddress::LocalHost });
    host.start("debug keys");
    ASSERT_EQ(host.getState(), Server::STATE_RUNNING);
    startClient({ "--ignore-steam", "--debug-keys" });
    ASSERT_TRUE(client->connectFromCommandLine("127.0.0.1:" + std::to_string(host.getPort())));
    ClientConnection& connection = *client->connection;
    sf::Clock clock;
    while (!(connection.netState == ClientConnection::CLIENT_IN_GAME && client->gameEngine->currLevel)
        && clock.getElapsedTime() < sf::seconds(60.0f)) {
        advance(1);
        sf::sleep(sf::milliseconds(5));
    }
    ASSERT_EQ(connection.netState, ClientConnection::CLIENT_IN_GAME);
    ASSERT_TRUE(client->gameEngine->currLevel);
    GameEngine& engine = *client->gameEngine;
    ASSERT_TRUE(engine.networked);
    const int32_t clientGold = engine.gold;
    const int32_t clientFloor = engine.floorIndex;
    const int32_t hostGold = host.gameEngine->gold;
    const int32_t hostFloor = host.gameEngine->floorIndex;

    press(Key::F8);
    press(Key::Home);
    press(Key::F4);
    press(Key::End, { Key::LControl });
    press(Key::PageUp, { Key::LControl });
    advance(30);

    EXPECT_EQ(client->stepMicroseconds, 16666);
    EXPECT_FALSE(logContains("Frame rate set to 10"));
    EXPECT_FALSE(logContains("Added debug items"));
    EXPECT_FALSE(logContains("Skipping to floor: "));
    EXPECT_EQ(engine.gold, clientGold);
    EXPECT_EQ(engine.floorIndex, clientFloor);
    connection.disconnect();
    host.stop();
    EXPECT_EQ(host.gameEngine->gold, hostGold);
    EXPECT_EQ(host.gameEngine->floorIndex, hostFloor);
}

} // namespace
