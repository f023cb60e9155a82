// The online menu with the application object's handling of its results, against real servers on the loopback
// address: hosting by address, connecting by a typed address, and giving up with "Cancel".
#include "app/OnlineMenu.h"

#include "game/GameEngine.h"
#include "input/Input.h"
#include "net/ClientConnection.h"
#include "net/Server.h"
#include "net/wire/Message.h"
#include "platform/Steam.h"
#include "ui/WidgetButton.h"
#include "ui/WidgetText.h"

#include <SFML/Network/UdpSocket.hpp>
#include <SFML/System/Clock.hpp>
#include <SFML/System/Sleep.hpp>
#include <SFML/Window/Keyboard.hpp>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

class NetMenuConnectTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Message::buildHuffmanTree();
        input.setKeyboardSource([](int) { return false; });
        menu.hostAddress.port = 0;
        menu.hostAddress.bindAddress = sf::IpAddress::LocalHost;
        menu.connectionSettings.bindAddress = sf::IpAddress::LocalHost;
        menu.connectionSettings.libraryLookupFallback = false;
        menu.netMenu.setOpen(true);
        for (int i = 0; i < 20; ++i)
            menu.update();
    }
    void TearDown() override
    {
        if (connection)
            connection->disconnect();
    }

    // Selects a cell of the right column and confirms it; the update that follows acts on the result.
    void confirm(int32_t row)
    {
        menu.netMenu.selColumn = 1;
        menu.netMenu.selRow = row;
        menu.netMenu.action(true);
        menu.netMenu.action(false);
        menu.update();
    }

    // Updates the Client's side (5 s at most) until done.
    bool updateUntil(const std::function<bool()>& done)
    {
        sf::Clock clock;
        while (clock.getElapsedTime() < sf::seconds(5.0f)) {
            if (done())
                return true;
            menu.update();
            if (connection)
                connection->update(16667);
            sf::sleep(sf::milliseconds(1));
        }
        return done();
    }

    Input input;
    std::unique_ptr<GameEngine> engine;
    std::unique_ptr<ClientConnection> connection;
    bool titleScreenOpen = false;
    OnlineMenu menu { engine, connection, titleScreenOpen, nullptr, &input };
};

TEST_F(NetMenuConnectTest, HostServerHostsByAddressJoinsItAndTheGameReplacesTheMenu)
{
    menu.netMenu.lobbyName = "../../not/a/path";
    confirm(14); // "Host Server"
    ASSERT_NE(connection, nullptr);
    EXPECT_TRUE(menu.netMenu.connecting);
    EXPECT_TRUE(connection->hosting);
    ASSERT_NE(connection->hostedServer, nullptr);
    EXPECT_EQ(connection->hostedServer->lobbyName, "../../not/a/path"); // a name, nothing else
    ASSERT_TRUE(updateUntil([&] { return !menu.netMenu.open; }));
    EXPECT_EQ(connection->netState, ClientConnection::CLIENT_IN_GAME);
    EXPECT_EQ(connection->myPlayerIndex, 0);
    EXPECT_FALSE(menu.netMenu.connecting);
    EXPECT_FALSE(titleScreenOpen);
}

TEST_F(NetMenuConnectTest, ATypedAddressConnectsToTheServerThere)
{
    ServerAddress address;
    address.port = 0;
    address.bindAddress = sf::IpAddress::LocalHost;
    Server server(false, address);
    server.setHostEndpoint(sf::IpAddress(10, 0, 0, 1), 0); // somebody else hosts it
    server.start("a game");
    ASSERT_EQ(server.getState(), Server::STATE_RUNNING);
    menu.connectionSettings.serverPort = server.getPort();

    confirm(15); // "Connect To Ip"
    ASSERT_TRUE(input.textEntryActive);
    for (const char ch : std::string("127.0.0.1"))
        input.insertText(static_cast<uint32_t>(ch));
    input.handleTextKey(sf::Keyboard::Return, TextKeyModifiers(), true);
    menu.update();
    ASSERT_NE(connection, nullptr);
    EXPECT_TRUE(menu.netMenu.connecting);
    EXPECT_FALSE(connection->hosting);
    ASSERT_TRUE(updateUntil([&] { return !menu.netMenu.open; }));
    EXPECT_EQ(connection->netState, ClientConnection::CLIENT_IN_GAME);
    EXPECT_NE(connection->myPlayerIndex, ClientConnection::NO_PLAYER_INDEX);
    connection->disconnect();
    server.stop();
}

TEST_F(NetMenuConnectTest, CancelWhileConnectingDisconnectsAndTheMenuTakesInputAgain)
{
    // A bound datagram port with no stream listener: the connection can only wait.
    sf::UdpSocket closed;
    ASSERT_EQ(closed.bind(sf::Socket::AnyPort, sf::IpAddress::LocalHost), sf::Socket::Done);
    menu.connectionSettings.serverPort = closed.getLocalPort();
    menu.netMenu.ipAddressText = "127.0.0.1";
    confirm(15);
    input.handleTextKey(sf::Keyboard::Return, TextKeyModifiers(), true);
    menu.update();
    ASSERT_TRUE(menu.netMenu.connecting);
    ASSERT_NE(connection, nullptr);
    EXPECT_NE(connection->netState, ClientConnection::CLIENT_DISCONNECTED);

    menu.update(); // the overlay's "Cancel" is enabled from this step on
    EXPECT_FALSE(menu.netMenu.cancelConnectButton->hidden);
    confirm(13); // any cell: while connecting the confirm goes to "Cancel"
    EXPECT_FALSE(menu.netMenu.connecting);
    // The attempt is gone whole: nothing is left that would make a later local game count as networked.
    EXPECT_EQ(connection, nullptr);
    ASSERT_NE(engine, nullptr);
    EXPECT_FALSE(engine->networked);
    EXPECT_TRUE(menu.netMenu.open);
    menu.update();
    EXPECT_FALSE(menu.netMenu.hostServerButton->disabled);
}

TEST_F(NetMenuConnectTest, BackClosesTheMenuReopensTheTitleScreenAndEndsWhatTheMenuStarted)
{
    confirm(17);
    EXPECT_FALSE(menu.netMenu.open);
    EXPECT_TRUE(titleScreenOpen);
    EXPECT_EQ(connection, nullptr);

    // Again, after hosting a game whose connection has given up: "Back" stops the server and drops the
    // connection.
    titleScreenOpen = false;
    menu.netMenu.setOpen(true);
    for (int i = 0; i < 20; ++i)
        menu.update();
    confirm(14); // "Host Server"
    ASSERT_NE(connection, nullptr);
    ASSERT_NE(connection->hostedServer, nullptr);
    connection->netState = ClientConnection::CLIENT_DISCONNECTED; // the state machine gave up
    menu.update();
    ASSERT_FALSE(menu.netMenu.connecting);
    menu.update(); // the buttons take input again
    confirm(17);
    EXPECT_FALSE(menu.netMenu.open);
    EXPECT_TRUE(titleScreenOpen);
    EXPECT_EQ(connection, nullptr);
    EXPECT_FALSE(engine->networked);
}

TEST_F(NetMenuConnectTest, AHostedSteamLobbyIsPublicUnlessPrivateLobbyIsTicked)
{
    Steam::enableFake();
    SteamGameServers::enableFake();
    // The Steam-only widgets take input once the menu opens with Steam running.
    menu.netMenu.setOpen(false);
    menu.netMenu.setOpen(true);
    for (int i = 0; i < 20; ++i)
        menu.update();
    ASSERT_FALSE(menu.netMenu.privateLobbyBox->disabled);

    struct Case {
        const char* name;
        bool ticked;
        int32_t hostRow;
        bool expectedPublic;
    };
    const Case cases[] = {
        { "Steam, not ticked", false, 13, true },
        { "Steam, ticked", true, 13, false },
        { "by address: no lobby, the flag stays at its default", false, 14, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (menu.netMenu.privateLobbyBox->checked != c.ticked)
            confirm(11); // "Private Lobby"
        ASSERT_EQ(menu.netMenu.privateLobbyBox->checked, c.ticked);
        confirm(c.hostRow);
        ASSERT_NE(connection, nullptr);
        ASSERT_NE(connection->hostedServer, nullptr);
        EXPECT_EQ(connection->hostedServer->usingSteam, c.hostRow == 13);
        EXPECT_EQ(connection->hostedServer->publicLobby, c.expectedPublic);
        menu.update(); // the overlay's "Cancel" takes the next confirm
        confirm(13);
        ASSERT_EQ(connection, nullptr);
        menu.update();
    }
    SteamGameServers::disableFake();
    Steam::disableFake();
}

} // namespace
