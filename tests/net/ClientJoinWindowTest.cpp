// Two processes on this machine: the test hosts a game through the connection's host action (the code the
// online menu calls) and the real game joins it with "+connect 127.0.0.1:PORT"; both sides' logs show the
// handshake.
#include "support/DisplayLock.h"
#include "support/GameProcess.h"
#include "support/TempFolderTest.h"

#include "base/Log.h"
#include "game/GameEngine.h"
#include "net/ClientConnection.h"
#include "net/Server.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

class ClientJoinWindowTest : public TempFolderTest {
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        Log::shutdown(); // the game writes this folder's log, not the test
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display)
            GTEST_SKIP() << "needs a display";
        displayLock = std::make_unique<DisplayLock>(display);
        ASSERT_TRUE(displayLock->held());
        linkRunFolderContent(folder);
    }

    void TearDown() override
    {
        stopGameProcess(pid);
        displayLock.reset();
        TempFolderTest::TearDown();
    }

    void startGame(std::vector<std::string> args)
    {
        pid = startGameProcess(std::move(args));
        ASSERT_GT(pid, 0);
    }

    pid_t pid = -1;
    std::unique_ptr<DisplayLock> displayLock;
};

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
    startGame({ "+connect", "127.0.0.1:" + std::to_string(host.hostedServer->getPort()) });

    // The game loads for a while before its Client exists and connects.
    ASSERT_TRUE(pumpUntil([&] { return host.playerInformation[1].present; }, 90s)) << readFile("logs/log.log");
    // Named by the admission slot it waited in, which the host's own client had left free again.
    EXPECT_EQ(host.playerInformation[1].name, "Player 0");
    ASSERT_TRUE(pumpUntil([&] { return logContains("Received myPlayerIndex: 1"); }, 20s));
    for (const char* line : { "initiateServerConnection(127.0.0.1:", "Sent a CL_INITIATE_CONNECTION unreliable packet.",
             "Received SV_SEND_INFO.", "Sending CL_AUTH_BEGIN", "Received SV_AUTH_SUCCESS" })
        EXPECT_TRUE(logContains(line)) << line;

    host.disconnect();
}

} // namespace
