// Two processes on this machine: the test hosts a game through the connection's host action (the code the
// online menu calls) and the real game joins it with "+connect 127.0.0.1:PORT"; both sides' logs show the
// handshake.
#include "support/DisplayLock.h"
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
        // The run folder's content, without its settings, logs and saves.
        for (const auto& entry : std::filesystem::directory_iterator(TARNVEL_RUN_DIR)) {
            const std::string name = entry.path().filename().string();
            if (name == "tarnvel" || name == "config" || name == "logs" || name == "gamesaves" || name == "savedata.sav"
                || name == "data.trz")
                continue;
            std::filesystem::create_symlink(entry.path(), folder / name);
        }
    }

    void TearDown() override
    {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        displayLock.reset();
        TempFolderTest::TearDown();
    }

    void startGame(std::vector<std::string> args)
    {
        const std::string exe = std::string(TARNVEL_RUN_DIR) + "/tarnvel";
        pid = fork();
        if (pid == 0) {
            std::string asan = std::getenv("ASAN_OPTIONS") ? std::getenv("ASAN_OPTIONS") : "";
            setenv("ASAN_OPTIONS", (asan.empty() ? "" : asan + ":").append("detect_leaks=0").c_str(), 1);
            std::vector<char*> argv { const_cast<char*>(exe.c_str()) };
            for (auto& a : args)
                argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(exe.c_str(), argv.data());
            _exit(127);
        }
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
