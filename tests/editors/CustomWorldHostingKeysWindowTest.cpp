// A custom world hosted from the title screen by keys, without Steam: "Play Online", "Custom Level" ticked,
// "Host Server" shows the "Custom Worlds" window listing the world under "custom/", the melee key hosts it, and
// the game starts in that world. With TARNVEL_SCREENSHOTS set the pictures are saved there.
#include "support/GuiOverGame.h"
#include "support/KnightKeysFixture.h"
#include "support/WindowPictures.h"

#include "app/OnlineMenu.h"
#include "editors/UGCBrowser.h"
#include "level/Room.h"
#include "level/RoomDatabase.h"
#include "ui/ImGuiSfml.h"
#include "ui/NetMenu.h"
#include "ui/WidgetButton.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

class CustomWorldHostingKeysWindowTest : public KnightKeysFixture {
protected:
    void SetUp() override
    {
        KnightKeysFixture::SetUp();
        if (IsSkipped())
            return;
        // A world the room editor saved: one room with an entrance and an exit, the world's first room. The game
        // is started again so that it finds the world, as a player's next start does.
        client.reset();
        {
            RoomDatabase world(false, "custom/meadow/rooms.json");
            world.setWorldName("Meadow");
            std::unique_ptr<Room> room = world.createNewRoomOfType(0, 0, 1, 1);
            ASSERT_NE(room, nullptr);
            room->uid = "meadowroom";
            room->worldFirstRoom = true;
            room->setTileLayerIndex(2, room->heightOfSingleRoom - 2, 0, 2);
            room->setTileLayerIndex(room->widthOfSingleRoom - 3, room->heightOfSingleRoom - 2, 1, 2);
            ASSERT_TRUE(world.saveRoom(*room)) << world.getLastError();
        }
        makeClient();
        client->resized();
        client->onlineMenu->hostAddress.port = 0;
        client->onlineMenu->hostAddress.bindAddress = sf::IpAddress::LocalHost;
        client->onlineMenu->connectionSettings.bindAddress = sf::IpAddress::LocalHost;
        client->onlineMenu->connectionSettings.libraryLookupFallback = false;
        ASSERT_TRUE(ImGuiSfml::init(window));
    }
    void TearDown() override
    {
        client.reset();
        ImGuiSfml::shutdown();
        KnightKeysFixture::TearDown();
    }

    NetMenu& netMenu() { return client->onlineMenu->netMenu; }
    // A key tapped: down for two steps, then up.
    void tap(int action)
    {
        hold(keyOf(action), 2, "hosting");
        advance(1);
    }
    // One step and frame as the main loop runs them, the GUI drawn over the game; the picture.
    sf::Image guiFrame(const std::string& name)
    {
        stepWithGuiOver(window, *client);
        return windowPicture(window, name);
    }
};

TEST_F(CustomWorldHostingKeysWindowTest, TheTitlesOnlineMenuHostsAWorldOfTheCustomFolder)
{
    // "Play Online" is below "New Game".
    advance(30);
    tap(ACTION_DOWN);
    for (int i = 0; i < 10 && !netMenu().open; ++i) {
        tap(ACTION_MELEE);
        advanceUntil([&] { return netMenu().open; }, 60);
    }
    ASSERT_TRUE(netMenu().open) << "the online menu never opened";
    ASSERT_TRUE(advanceUntil([&] { return netMenu().inputDelay == 0; }, 60));
    // Without Steam the world box is offered all the same; it sits above "Host Steam Lobby".
    EXPECT_FALSE(netMenu().customLevelBox->disabled);
    tap(ACTION_UP);
    tap(ACTION_MELEE);
    ASSERT_TRUE(netMenu().customLevelBox->checked);
    tap(ACTION_DOWN);
    tap(ACTION_DOWN);
    tap(ACTION_MELEE);
    ASSERT_TRUE(netMenu().ugcBrowserActive) << "Host Server did not show the world browser";

    // The browser shows the world of the custom folder.
    ASSERT_EQ(client->ugcBrowser->localWorlds.size(), 1u);
    EXPECT_EQ(client->ugcBrowser->localWorlds[0].name, "meadow");
    guiFrame("hosting-browser");
    const sf::Image shown = guiFrame("hosting-browser");
    ImGuiWindow* browserWindow = ImGui::FindWindowByName("Custom Worlds");
    ASSERT_NE(browserWindow, nullptr);
    EXPECT_TRUE(browserWindow->WasActive);
    // The window covers the middle of the screen with the GUI's dark background.
    const int panel = count(shown, 400, 250, 880, 470,
        [](sf::Color c) { return std::abs(c.r - c.g) <= 2 && std::abs(c.g - c.b) <= 2 && c.r >= 8 && c.r < 60; });
    EXPECT_GT(panel, 480 * 220 / 2);

    // Melee hosts the selected world; the game starts in it.
    tap(ACTION_MELEE);
    EXPECT_FALSE(netMenu().ugcBrowserActive);
    EXPECT_TRUE(netMenu().customWorldChosen);
    ASSERT_TRUE(advanceUntil([&] { return !netMenu().open; }, 1200)) << "the hosted game never started";
    ASSERT_TRUE(client->gameEngine);
    EXPECT_TRUE(client->gameEngine->serverCustomWorld);
    ASSERT_TRUE(advanceUntil([&] { return client->gameEngine->currLevel != nullptr; }, 600));
    play(60, "hosting-in-game", 20);
}

} // namespace
