// Two processes on this machine: the test hosts a game through the connection's host action (the code the
// online menu calls) and the real game joins it with "+connect 127.0.0.1:PORT"; both sides' logs show the
// handshake.
#include "support/GameProcess.h"
#include "support/GameWindow.h"

#include "game/GameEngine.h"
#include "net/ClientConnection.h"
#include "net/Server.h"

#include <chrono>
#include <functional>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;

// The game is started by hand: it joins before its window matters.
using ClientJoinWindowTest = GameWindowTest;

TEST_F(ClientJoinWindowTest, TheGameJoinsAHostByAddressFromTheCommandLine)
{
    GameEngine engine;
    ClientConnectionSettings settings;
    settings.libraryLookupFallback = false;
    ClientConnection host(engine, settings);
    ServerAddress address;
    address.port = 0;
    address.bindAddress = sf::IpAddress::LocalHost;
    host.hostGame(false, address, "two processes");

    // The host's own client joins first, then the game is started against the server's port.
    const auto pumpUntil = [&](const std::function<bool()>& done, std::chrono::seconds limit) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end && !done()) {
            host.update(16667);
            std::this_thread::sleep_for(5ms);
        }
        return done();
    };
    ASSERT_TRUE(pumpUntil([&] { return host.netState == ClientConnection::CLIENT_IN_GAME; }, 10s));
    pid = startGameProcess({ "+connect", "127.0.0.1:" + std::to_string(host.hostedServer->getPort()) });
    ASSERT_GT(pid, 0);

    // The game loads for a while before its Client exists and connects.
    ASSERT_TRUE(pumpUntil([&] { return host.playerInformation[1].present; }, 90s)) << readFile("logs/log.log");
    // Named after the slot it plays in, as the game counts its players: the second player.
    EXPECT_EQ(host.playerInformation[1].name, "Player 2");
    ASSERT_TRUE(pumpUntil([&] { return logContains("Received myPlayerIndex: 1"); }, 20s));
    for (const char* line : { "initiateServerConnection(127.0.0.1:", "Sent a CL_INITIATE_CONNECTION unreliable packet.",
             "Received SV_SEND_INFO.", "Sending CL_AUTH_BEGIN", "Received SV_AUTH_SUCCESS" })
        EXPECT_TRUE(logContains(line)) << line;

    host.disconnect();
}

} // namespace
