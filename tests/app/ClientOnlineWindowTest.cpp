// The online menu through the application object: "Play Online" on the title screen, "Host Server", and the
// joined game. What the menu's status line says at each stage of the connection, the log lines of hosting, the
// Steam rich presence of each screen, and the players' names and Steam avatars on their HUD panels.
#include "support/ClientWindowFixture.h"

#include "app/Client.h"
#include "app/OnlineMenu.h"
#include "app/TitleScreenComponent.h"
#include "game/GameEngine.h"
#include "level/Level.h"
#include "net/ClientConnection.h"
#include "net/Packets.h"
#include "net/Server.h"
#include "net/wire/Message.h"
#include "net/wire/Netchan.h"
#include "platform/Steam.h"
#include "ui/MainMenu.h"
#include "ui/PlayerMenu.h"

#include <SFML/Graphics/Sprite.hpp>
#include <SFML/Graphics/Texture.hpp>
#include <SFML/System/Clock.hpp>
#include <SFML/System/Sleep.hpp>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

class ClientOnlineWindowTest : public ClientWindowFixture {
protected:
    void SetUp() override
    {
        ClientWindowFixture::SetUp();
        if (IsSkipped())
            return;
        input.createBuiltInProfiles();
    }
    void TearDown() override
    {
        if (client && client->connection)
            client->connection->disconnect();
        ClientWindowFixture::TearDown();
        Steam::disableFake();
    }

    // The Client, with its hosted games and connections on the loopback address.
    void start()
    {
        makeClient();
        OnlineMenu& online = *client->onlineMenu;
        online.hostAddress.port = 0;
        online.hostAddress.bindAddress = sf::IpAddress::LocalHost;
        online.connectionSettings.bindAddress = sf::IpAddress::LocalHost;
        online.connectionSettings.libraryLookupFallback = false;
    }
    NetMenu& netMenu() { return client->onlineMenu->netMenu; }

    // Updates (10 s at most) until done.
    bool updateUntil(const std::function<bool()>& done)
    {
        sf::Clock clock;
        while (clock.getElapsedTime() < sf::seconds(10.0f)) {
            if (done())
                return true;
            client->update();
            sf::sleep(sf::milliseconds(1));
        }
        return done();
    }
    // "Play Online" on the title screen, then the menu's input delay.
    void playOnline()
    {
        chooseTitleButton(1);
        ASSERT_TRUE(updateUntil([&] { return netMenu().open; }));
        for (int i = 0; i < 20; ++i)
            client->update();
    }
    // "Host Server" (by address): the right column's cell, confirmed.
    void hostServer()
    {
        netMenu().selColumn = 1;
        netMenu().selRow = 14;
        netMenu().action(true);
        netMenu().action(false);
    }
    // The messages of the log lines at a level ("CLIENT "), in order: "hh:mm:ss.mmm LEVEL  : message".
    std::vector<std::string> logAt(const std::string& level) const
    {
        std::vector<std::string> messages;
        for (const std::string& line : logLines())
            if (line.size() >= 22 && line.compare(13, 7, level) == 0)
                messages.push_back(line.substr(22));
        return messages;
    }
};

TEST_F(ClientOnlineWindowTest, HostingByAddressLogsItsBannerAndTheStatusLineFollowsTheConnection)
{
    start();
    playOnline();
    hostServer();
    // Every update while connecting: the state, the status line.
    std::map<int32_t, std::vector<std::string>> shown;
    ASSERT_TRUE(updateUntil([&] {
        ClientConnection* connection = client->connection.get();
        if (connection && netMenu().open && netMenu().connecting)
            shown[connection->netState].push_back(netMenu().statusText);
        return connection && connection->netState == ClientConnection::CLIENT_IN_GAME && !netMenu().open;
    }));

    // The server by address makes no Steam lobby: state 1 says nothing.
    const std::map<int32_t, std::string> expected = {
        { ClientConnection::CLIENT_WAITING_FOR_SERVER, "" },
        { ClientConnection::CLIENT_INITIALIZING, "Initializing..." },
        { ClientConnection::CLIENT_CONNECTING_IP, "Connecting to IP..." },
    };
    ASSERT_FALSE(shown.empty());
    for (const auto& [state, texts] : shown) {
        SCOPED_TRACE(state);
        ASSERT_TRUE(expected.count(state));
        for (const std::string& text : texts)
            EXPECT_EQ(text, expected.at(state));
    }
    EXPECT_TRUE(shown.count(ClientConnection::CLIENT_CONNECTING_IP));

    const std::vector<std::string> lines = logAt("CLIENT ");
    const std::vector<std::string> banner
        = { "=============================================", "Creating Server (Direct IP)",
              "=============================================" };
    EXPECT_NE(std::search(lines.begin(), lines.end(), banner.begin(), banner.end()), lines.end());
}

TEST_F(ClientOnlineWindowTest, RichPresenceNamesAndAvatarsFollowThePlayerIntoAnOnlineGame)
{
    SteamFake& steam = Steam::enableFake();
    steam.userSteamId = 101;
    start();
    // Steam friends see the title screen from the start, and the online menu once it opens.
    EXPECT_EQ(steam.richPresence["status"], "Main Menu");
    EXPECT_EQ(steam.richPresence["lobbyid"], "");
    playOnline();
    EXPECT_EQ(steam.richPresence["status"], "Browsing Games");

    hostServer();
    client->update();
    EXPECT_EQ(steam.richPresence["status"], "Creating a Lobby");
    ASSERT_TRUE(updateUntil([&] {
        return client->connection && client->connection->netState == ClientConnection::CLIENT_IN_GAME
            && !netMenu().open;
    }));
    for (int i = 0; i < 10; ++i)
        client->update();
    ClientConnection& connection = *client->connection;
    GameEngine& engine = *client->gameEngine;
    // The game by address names its players from the server's list.
    const int slot = connection.myPlayerIndex;
    ASSERT_TRUE(connection.playerInformation[static_cast<size_t>(slot)].present);
    EXPECT_FALSE(engine.playerMenus[static_cast<size_t>(slot)]->networkName.empty());
    EXPECT_EQ(engine.playerMenus[static_cast<size_t>(slot)]->networkName,
        connection.playerInformation[static_cast<size_t>(slot)].name);

    // A Steam server's list names Steam users: slot 0 has an avatar, slot 2 one Steam cannot size, the others
    // are empty.
    steam.personaNames = { { 101, "Ashwin" }, { 102, "Brisk" } };
    steam.avatars = { { 101, 7 }, { 102, 8 } };
    steam.images[7] = { 4, 4, std::vector<uint8_t>(4 * 4 * 4, 200) };
    Message list(Netchan::MAX_MESSAGE_SIZE);
    list.writeBits(SV_PLAYER_LIST, 8);
    list.writeBits(1, 1, true);
    for (const uint64_t id : { 101ull, 0ull, 102ull, 0ull }) {
        list.writeBits(id != 0 ? 1 : 0, 1);
        if (id != 0)
            list.writeUint64(id);
    }
    const std::vector<uint8_t> bytes(list.getData(), list.getData() + list.getSize());
    Message arrived(bytes.data(), static_cast<int32_t>(bytes.size()));
    arrived.readBits(32, true);
    arrived.readBits(32, true);
    connection.dispatchMessage(arrived, connection.serverAddress, connection.settings.serverPort);
    client->update();
    window.create(sf::VideoMode(320, 180), "online");
    client->draw(16666.f, 1.0f);

    const std::vector<std::string> names = { "Ashwin", "", "Brisk", "" };
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(engine.playerMenus[i]->networkName, names[i]);
        EXPECT_EQ(engine.playerMenus[i]->avatarSprite != nullptr, i == 0);
        EXPECT_EQ(steam.richPresence["player" + std::to_string(i)], i == 0 ? "101" : i == 2 ? "102" : "");
    }
    ASSERT_NE(engine.playerMenus[0]->avatarSprite, nullptr);
    EXPECT_EQ(engine.playerMenus[0]->avatarSprite->getTexture()->getSize(), sf::Vector2u(4, 4));
    // The refreshed names say where the party is: two players in the start camp's lobby, or the level's name.
    const bool lobby = !engine.currLevel || engine.currLevel->isIntermission;
    EXPECT_EQ(steam.richPresence["status"], lobby ? "In Lobby (2/4)" : engine.currLevel->getLevelName());

    // The player leaves the game from the options menu: the panels lose the online names and the portrait.
    client->leaveGameFromOptionsMenu();
    client->update();
    client->draw(16666.f, 1.0f);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(engine.playerMenus[i]->networkName, "") << i;
        EXPECT_EQ(engine.playerMenus[i]->avatarSprite, nullptr) << i;
    }
}

} // namespace
