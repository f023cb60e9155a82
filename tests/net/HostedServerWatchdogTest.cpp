// The server the online menu hosts runs its loop under the application's watchdog, a "Server Canary" thread that
// lives as long as the server does.
#include "app/OnlineMenu.h"

#include "game/GameEngine.h"
#include "input/Input.h"
#include "net/ClientConnection.h"
#include "net/Server.h"
#include "net/wire/Message.h"

#include <SFML/System/Clock.hpp>
#include <SFML/System/Sleep.hpp>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

namespace {

// How many threads of this process carry the name.
int threadsNamed(const std::string& name)
{
    int count = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string line;
        if (std::getline(comm, line) && line == name)
            ++count;
    }
    return count;
}

bool waitFor(const std::function<bool()>& done)
{
    sf::Clock clock;
    while (clock.getElapsedTime() < sf::seconds(10.0f)) {
        if (done())
            return true;
        sf::sleep(sf::milliseconds(5));
    }
    return done();
}

TEST(HostedServerWatchdogTest, TheHostedServerIsWatchedByAServerCanaryUntilItStops)
{
    Message::buildHuffmanTree();
    Input input;
    input.setKeyboardSource([](int) { return false; });
    std::unique_ptr<GameEngine> engine;
    std::unique_ptr<ClientConnection> connection;
    bool titleScreenOpen = false;
    OnlineMenu menu { engine, connection, titleScreenOpen, nullptr, &input };
    menu.hostAddress.port = 0;
    menu.hostAddress.bindAddress = sf::IpAddress::LocalHost;
    menu.connectionSettings.bindAddress = sf::IpAddress::LocalHost;
    menu.connectionSettings.libraryLookupFallback = false;
    ASSERT_EQ(threadsNamed("Server Canary"), 0);

    menu.handleResult(NET_MENU_HOST_DIRECT);
    ASSERT_NE(connection, nullptr);
    ASSERT_NE(connection->hostedServer, nullptr);
    ASSERT_EQ(connection->hostedServer->getState(), Server::STATE_RUNNING);
    EXPECT_TRUE(waitFor([] { return threadsNamed("Server Canary") == 1; }));

    menu.leave();
    EXPECT_EQ(connection, nullptr);
    EXPECT_EQ(threadsNamed("Server Canary"), 0);
}

} // namespace
