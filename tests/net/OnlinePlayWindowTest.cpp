// Two real games on this machine play one run together: the first hosts through its online menu ("Play Online",
// "Host Server", driven by keys), the second joins it with "+connect 127.0.0.1:27015". Each game runs in a folder of
// its own and writes its own log; what is checked is read from the two logs, and pictures of both windows are
// taken along the way (with TARNVEL_SCREENSHOT_DIR set). The run goes from the start camp, where both make a
// character, to the first floor when the joined player walks through the camp's exit, and the joined game is then
// killed and started again and gets its player back.
#include "app/WindowShot.h"
#include "support/GameProcess.h"
#include "support/GameWindow.h"

#include "progression/Stats.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// The port a game hosted from the online menu listens on.
constexpr int HOST_PORT = 27015;

class OnlinePlayWindowTest : public GameWindowTest {
protected:
    void SetUp() override
    {
        GameWindowTest::SetUp();
        if (IsSkipped())
            return;
        clientFolder = folder / "client";
        std::filesystem::create_directories(clientFolder);
        linkRunFolderContent(clientFolder);
    }
    void TearDown() override
    {
        keepLogs();
        stopGameProcess(clientPid);
        GameWindowTest::TearDown();
    }

    // The joined game's log.
    std::string clientLog() const { return readFile("client/logs/log.log"); }
    std::string hostLog() const { return readFile("logs/log.log"); }

    static bool waitUntil(const std::function<bool()>& done, std::chrono::seconds limit)
    {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            if (done())
                return true;
            std::this_thread::sleep_for(50ms);
        }
        return done();
    }
    bool waitForClientLog(const std::string& text, std::chrono::seconds limit)
    {
        return waitUntil([&] { return clientLog().find(text) != std::string::npos; }, limit);
    }
    bool waitForHostLog(const std::string& text, std::chrono::seconds limit)
    {
        return waitUntil([&] { return hostLog().find(text) != std::string::npos; }, limit);
    }
    static int count(const std::string& log, const std::string& text)
    {
        int n = 0;
        for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + text.size()))
            ++n;
        return n;
    }
    // What follows the last occurrence of text on its line ("" when the log has none).
    static std::string lastAfter(const std::string& log, const std::string& text)
    {
        const size_t at = log.rfind(text);
        if (at == std::string::npos)
            return "";
        const size_t from = at + text.size();
        return log.substr(from, log.find('\n', from) - from);
    }

    // Starts the joining game in its folder and finds its window (the one that was not there before).
    void startClient()
    {
        const std::vector<unsigned long> before = windows();
        clientWindow = 0;
        clientPid = startGameProcess(
            { "--ignore-steam", "+connect", "127.0.0.1:" + std::to_string(HOST_PORT) }, "", clientFolder);
        ASSERT_GT(clientPid, 0);
        ASSERT_TRUE(waitUntil(
            [&] {
                for (unsigned long id : windows())
                    if (std::find(before.begin(), before.end(), id) == before.end())
                        clientWindow = id;
                return clientWindow != 0;
            },
            60s));
        xdotool("windowmove " + std::to_string(clientWindow) + " 0 0");
    }
    static std::vector<unsigned long> windows()
    {
        std::istringstream ids(run("xdotool search --onlyvisible --name '^Tarnvel$' 2>/dev/null"));
        std::vector<unsigned long> found;
        for (unsigned long id = 0; ids >> id;)
            found.push_back(id);
        return found;
    }
    // Raises the window and gives it the keyboard.
    static void focus(unsigned long id)
    {
        xdotool("windowraise " + std::to_string(id));
        xdotool("windowfocus --sync " + std::to_string(id));
        std::this_thread::sleep_for(300ms);
    }
    // Pictures of both windows, each raised in turn (a covered part of a window has no picture of its own).
    void pictures(const std::string& name)
    {
        focus(window);
        WindowShot::take(window, 1280, 720, "online-play-" + name + "-host");
        if (clientWindow != 0) {
            focus(clientWindow);
            WindowShot::take(clientWindow, 1280, 720, "online-play-" + name + "-client");
        }
    }
    // Both logs go next to the pictures, for the developer to read.
    void keepLogs() const
    {
        const char* dir = std::getenv("TARNVEL_SCREENSHOT_DIR");
        if (!dir || !*dir || folder.empty())
            return;
        std::ofstream(std::string(dir) + "/online-play-host.log") << hostLog();
        std::ofstream(std::string(dir) + "/online-play-client.log") << clientLog();
    }

    // Makes a character at the camp: the menu key opens the character panel and confirms it.
    void makeCharacter(unsigned long id)
    {
        focus(id);
        tap("space");
        tap("space");
    }

    // The entities a game's client made from the updates, by network id: identifier (monsters, items, players).
    static std::map<int, std::string> entitiesAdded(const std::string& log, size_t from)
    {
        static const std::regex added(R"(createNewNetworkedEntity: \t([^\s(]+).*? added\. netId:\*(\d+))");
        std::map<int, std::string> found;
        const std::string part = log.substr(std::min(from, log.size()));
        for (auto it = std::sregex_iterator(part.begin(), part.end(), added); it != std::sregex_iterator(); ++it)
            found[std::stoi((*it)[2].str())] = (*it)[1].str();
        return found;
    }

    std::filesystem::path clientFolder;
    pid_t clientPid = -1;
    unsigned long clientWindow = 0;
};

TEST_F(OnlinePlayWindowTest, AHostAndAJoinedGamePlayOneRunTogether)
{
    // A returning player hosts: the camp's exit leads to the first floor, not to the tutorial.
    Stats::reset();
    Stats::setInteger("started_tutorial", 1);
    ASSERT_TRUE(Stats::save());
    Stats::reset();
    keysToRelease.push_back("space");

    // ---- The host: "Play Online", then "Host Server" (the third row from the bottom of the menu's column).
    startGame();
    std::this_thread::sleep_for(2s);
    for (int i = 0; i < 2; ++i) {
        xdotool("mousemove 640 100 click 1"); // skips the intro
        std::this_thread::sleep_for(1s);
    }
    xdotool("mousemove 1279 719");
    std::this_thread::sleep_for(1500ms);
    for (int i = 0; i < 4; ++i)
        tap("Down"); // "Exit Game"
    for (int i = 0; i < 2; ++i)
        tap("Up"); // "Play Online"
    tap("d", 700ms, 1500ms);
    focus(window);
    // The online menu repeats a held direction after half a second: shorter presses.
    for (int i = 0; i < 5; ++i)
        tap("Down", 300ms, 300ms); // "Back"
    for (int i = 0; i < 3; ++i)
        tap("Up", 300ms, 300ms); // "Host Server"
    tap("d", 300ms, 500ms);
    if (!waitForHostLog("Creating Server (Direct IP)", 20s))
        pictures("menus");
    ASSERT_TRUE(waitForHostLog("Creating Server (Direct IP)", 20s)) << hostLog();
    ASSERT_TRUE(waitForHostLog("Successfully bound to port " + std::to_string(HOST_PORT), 20s)) << hostLog();
    ASSERT_TRUE(waitForHostLog("Received myPlayerIndex: 0", 30s)) << hostLog();

    // ---- The joined game: admitted to slot 1, sent the start camp with the host's seed, then updates: one in
    // full, the rest as deltas against what it acknowledged (a client that acknowledged nothing would get another
    // full update every half second).
    startClient();
    ASSERT_TRUE(waitForClientLog("Received myPlayerIndex: 1", 90s)) << clientLog();
    EXPECT_NE(clientLog().find("Command line args, connecting to specific IP: 127.0.0.1:27015"), std::string::npos);
    ASSERT_TRUE(waitForHostLog("Sending client 1 a full update.", 20s)) << hostLog();
    EXPECT_TRUE(waitForClientLog("Just received a full update from server.", 20s));
    EXPECT_TRUE(count(hostLog(), "Sending client 0 a full update.") >= 1);
    // The joined game starts its own camp, as every side of a new online game does: it is in step with the
    // server's start stage, so it is sent no level and applies the camp's things straight away.
    EXPECT_TRUE(waitForClientLog("Bonfire added.", 20s)) << "the joined game applied nothing of the camp";
    std::this_thread::sleep_for(5s);
    EXPECT_LE(count(hostLog(), "Sending client 1 a full update."), 2) << "the joined game acknowledges no update";
    EXPECT_LE(count(hostLog(), "Sending client 0 a full update."), 2) << "the host's game acknowledges no update";
    for (const char* bad : { "Delta from invalid frame", "Discarding invalid snapshot", "Error parsing entities" }) {
        EXPECT_EQ(count(clientLog(), bad), 0) << bad;
        EXPECT_EQ(count(hostLog(), bad), 0) << bad;
    }
    pictures("0-camp");

    // ---- Both make a character at the camp; each game sees the other's player.
    makeCharacter(window);
    makeCharacter(clientWindow);
    const bool hostSeesJoined = waitForHostLog("Created livingPlayers[1]", 20s);
    const bool joinedSeesHost = waitForClientLog("Created livingPlayers[0]", 5s);
    EXPECT_TRUE(hostSeesJoined) << "the host's game never showed the joined player";
    EXPECT_TRUE(joinedSeesHost) << "the joined game never showed the host's player";
    const bool joinedHasItsOwn = waitForClientLog("Setting myPlayer.", 5s);
    pictures("1-characters");
    ASSERT_TRUE(joinedHasItsOwn) << "the joined game never got its own player";

    // ---- The joined player walks through the camp's exit and takes the party to the first floor: the server
    // saw it move. Both games get the same floor (seed and number).
    focus(clientWindow);
    const size_t hostBefore = hostLog().size();
    const size_t clientBefore = clientLog().size();
    bool left = waitForHostLog("Server::loadNextLevel", 1s);
    for (int i = 0; i < 60 && !left; ++i) {
        tap(i < 10 ? "Left" : "Right", 150ms, 0ms);
        left = waitForHostLog("Server::loadNextLevel", 1s);
    }
    ASSERT_TRUE(left) << "the joined player's walk to the camp's exit took nobody anywhere";
    ASSERT_TRUE(waitForClientLog("Level data: seed", 60s));
    ASSERT_TRUE(waitUntil(
        [&] {
            return hostLog().find("Level data for client 1: ", hostBefore) != std::string::npos
                && clientLog().find("Level data: ", clientBefore) != std::string::npos;
        },
        60s));
    const std::string floorSent = lastAfter(hostLog(), "Level data for client 1: ");
    EXPECT_NE(floorSent.find(", floor 0"), std::string::npos) << floorSent; // floors count from 0
    EXPECT_EQ(lastAfter(clientLog(), "Level data: "), floorSent);
    EXPECT_EQ(lastAfter(hostLog(), "Level data for client 0: "), floorSent);
    // The floor fades in over a hundred drawn frames: slow under the sanitizers and a software display.
    std::this_thread::sleep_for(15s);
    pictures("2-first-floor");

    // The floor's creatures and items reach both games under the same network ids.
    const std::map<int, std::string> hostSees = entitiesAdded(hostLog(), hostBefore);
    const std::map<int, std::string> joinedSees = entitiesAdded(clientLog(), clientBefore);
    EXPECT_FALSE(joinedSees.empty()) << "the joined game made nothing of the first floor";
    int shared = 0;
    for (const auto& [netId, identifier] : joinedSees) {
        const auto there = hostSees.find(netId);
        if (there == hostSees.end())
            continue;
        ++shared;
        EXPECT_EQ(there->second, identifier) << "net id " << netId;
    }
    EXPECT_GT(shared, 0);

    // The joined player walks and swings on the floor; the server's copy follows (the host's game shows it).
    for (const char* key : { "Right", "Left" })
        tap(key, 600ms, 100ms);
    tap("s", 200ms, 500ms);
    pictures("3-joined-moves");

    // ---- The joined game dies without a word; the server lets its slot go and keeps its player, and the game
    // started again with "+connect" takes the slot and the player back, on the same floor.
    stopGameProcess(clientPid);
    clientWindow = 0;
    ASSERT_TRUE(waitUntil(
        [&] {
            return hostLog().find("Client 1 timed out.", hostBefore) != std::string::npos
                || hostLog().find("Client 1's stream is broken", hostBefore) != std::string::npos;
        },
        30s))
        << "the server never noticed that the joined game was gone";
    std::filesystem::rename(clientFolder / "logs" / "log.log", clientFolder / "logs" / "first.log");
    const size_t hostBeforeRejoin = hostLog().size();
    startClient();
    ASSERT_TRUE(waitForClientLog("Received myPlayerIndex: 1", 90s)) << clientLog();
    EXPECT_NE(hostLog().find("Reconnecting a player.", hostBeforeRejoin), std::string::npos);
    EXPECT_EQ(hostLog().find("Client reconnected, but doesn't have an existing player.", hostBeforeRejoin),
        std::string::npos);
    EXPECT_TRUE(waitForClientLog("Setting reconnect data for livingPlayer.", 30s))
        << "the rejoined game did not get its player back";
    EXPECT_TRUE(waitUntil([&] { return lastAfter(clientLog(), "Level data: ") == floorSent; }, 30s))
        << lastAfter(clientLog(), "Level data: ") << " against " << floorSent;
    std::this_thread::sleep_for(10s);
    pictures("4-rejoined");
}

} // namespace
