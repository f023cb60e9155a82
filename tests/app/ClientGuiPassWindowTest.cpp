// The GUI pass over the built-in world as a run shows it: the controller notices and the options menu over them,
// and the network read-out of an online game.
#include "support/RunWindowFixture.h"

#include "app/ClientOptionsMenu.h"
#include "app/OnlineMenu.h"
#include "app/TitleScreenComponent.h"
#include "net/ClientConnection.h"
#include "platform/Steam.h"
#include "ui/ConfigGui.h"
#include "ui/MainMenu.h"

#include <SFML/System/Clock.hpp>
#include <SFML/System/Sleep.hpp>

#include <cstdlib>

namespace {

constexpr int KEY_ESCAPE = 36;

class ClientGuiPassWindowTest : public RunWindowFixture {
protected:
    void SetUp() override
    {
        RunWindowFixture::SetUp();
        if (IsSkipped())
            return;
        useKeyboards({ "Default Keyboard" });
        ASSERT_TRUE(gui.create(640, 360));
        ASSERT_TRUE(world.create(640, 360));
    }
    void TearDown() override
    {
        if (client && client->connection)
            client->connection->disconnect();
        RunWindowFixture::TearDown();
        Steam::disableFake();
    }

    // One step and the GUI pass alone, over black, in the 640 x 360 GUI view (after the world pass, drawn
    // elsewhere, has placed the world view as it does before every GUI pass).
    sf::Image guiFrame(const std::string& name)
    {
        client->update();
        world.clear(sf::Color::Black);
        client->drawWorld(world);
        gui.clear(sf::Color::Black);
        client->drawGui(gui, 1.0f);
        return texturePicture(gui, name);
    }

    sf::RenderTexture gui;
    sf::RenderTexture world;
};

bool lit(sf::Color c)
{
    return c.r + c.g + c.b > 60;
}

TEST_F(ClientGuiPassWindowTest, AControllerNoticeIsHiddenWhileTheOptionsMenuIsOpen)
{
    // A Steam controller found at start-up takes the first slot, and its notice comes up.
    SteamFake& steam = Steam::enableFake();
    steam.connectedControllers = { 5 };
    input.refreshDeviceList();
    input.findSteamController();
    ASSERT_EQ(input.joystickNotice[0], 1.0f);
    chooseTitleButton(0);
    ASSERT_TRUE(advanceUntil([&] { return client->screen() == Client::Screen::GAME; }));
    // The notice runs down in the game only. Half-way through its time the icon stands highest and fully opaque, over
    // the first slot's quarter.
    ASSERT_TRUE(advanceUntil([&] { return input.joystickNotice[0] <= 0.55f; }));
    const auto icon = [](const sf::Image& image) {
        return count(image, 40, 250, 120, 330,
            [](sf::Color c) { return c.r > 90 && std::abs(c.r - c.g) < 16 && std::abs(c.g - c.b) < 16; });
    };
    EXPECT_GT(icon(guiFrame("gui-pass-notice")), 10);

    tap(KEY_ESCAPE);
    ASSERT_TRUE(client->optionsMenu->menu.open);
    EXPECT_EQ(icon(guiFrame("gui-pass-notice-under-options")), 0);
}

TEST_F(ClientGuiPassWindowTest, AnOnlineGameShowsTheChannelsStatisticsAtTheTopRight)
{
    OnlineMenu& online = *client->onlineMenu;
    online.hostAddress.port = 0;
    online.hostAddress.bindAddress = sf::IpAddress::LocalHost;
    online.connectionSettings.bindAddress = sf::IpAddress::LocalHost;
    online.connectionSettings.libraryLookupFallback = false;
    chooseTitleButton(1); // "Play Online"
    ASSERT_TRUE(advanceUntil([&] { return online.netMenu.open; }));
    advance(20);
    online.netMenu.selColumn = 1;
    online.netMenu.selRow = 14; // "Host Server"
    online.netMenu.action(true);
    online.netMenu.action(false);
    sf::Clock clock;
    while (clock.getElapsedTime() < sf::seconds(30.0f)
        && !(client->connection && client->connection->netState == ClientConnection::CLIENT_IN_GAME
            && client->gameEngine->currLevel)) {
        advance(1);
        sf::sleep(sf::milliseconds(1));
    }
    ASSERT_TRUE(client->gameEngine->currLevel);
    ASSERT_TRUE(config.drawNetInformation);
    advance(60); // a second of traffic in the rings
    const sf::Image image = guiFrame("gui-pass-net-statistics");
    // The outgoing bars and line in cyan, the incoming ones in pink, right of the address lines.
    const int cyan = count(image, 560, 28, 640, 95, [](sf::Color c) { return c.r < 40 && c.g > 60 && c.b > 60; });
    const int pink
        = count(image, 560, 28, 640, 95, [](sf::Color c) { return c.r > 60 && c.g > 30 && c.b > 60 && c.g < c.r; });
    EXPECT_GT(cyan, 5);
    EXPECT_GT(pink, 5);
}

} // namespace
