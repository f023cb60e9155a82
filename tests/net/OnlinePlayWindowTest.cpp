// Three real games on this machine play one run together: the first hosts through its online menu ("Play Online",
// "Host Server", driven by keys) on a free port that its command line names ("+host_port"), the second joins it by
// its online menu ("Connect To Ip", ADDRESS:PORT typed), the third with "+connect 127.0.0.1:PORT". Each game runs
// in a folder of its own and writes its own log; what is checked is read from the logs and from the windows'
// pictures (with TARNVEL_SCREENSHOT_DIR set they are kept, with the logs). The run goes from the start camp, where
// all three make a character, to the first floor when the second game's player walks through the camp's exit.
// That game is then killed and started again with "+connect" within the reconnect time: it gets its player back
// where he stood, walks on and says something in the chat. Then the whole party falls, each game killing its own
// player with its developer key (the games run with "--debug-keys"): every screen shows the game-over screen and
// every player's card with the same cause, each player goes on with the menu key, and the server starts a new run
// at the start camp on every screen. Last the host's game is killed, and both joined games go back to the title
// with the reason.
//
// Every step waits for what the games log or show, with limits for a slow, busy machine: a key is pressed again
// only when the picture or the log shows that the last press was not taken (a game takes no keys before its window
// has the focus, nor during a menu's fade).
#include "app/WindowShot.h"
#include "support/GameProcess.h"
#include "support/GameWindow.h"
#include "support/WindowRedirect.h"

#include "net/Server.h"
#include "progression/Stats.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using namespace std::chrono_literals;

// A rectangle of a window's picture, in pixels: [x0, x1) x [y0, y1).
struct Box {
    unsigned x0, y0, x1, y1;
};

// The title screen's four buttons ("New Game", "Play Online", "Options", "Exit Game"), and the online menu's
// column of five ("Host Steam Lobby", "Host Server", "Connect To Ip", "Refresh", "Back"), in a 1280 x 720
// window.
// How often a wait on a window looks at it: a picture of the whole window is a large request to the display,
// which the games draw through too.
constexpr std::chrono::milliseconds PICTURE_EVERY(400);

const std::vector<Box> TITLE_BUTTONS
    = { { 1052, 450, 1212, 482 }, { 1052, 490, 1212, 522 }, { 1052, 530, 1212, 562 }, { 1052, 570, 1212, 602 } };
constexpr int PLAY_ONLINE_ROW = 1;
const std::vector<Box> ONLINE_MENU_BUTTONS = { { 910, 517, 1104, 547 }, { 910, 555, 1104, 585 },
    { 910, 592, 1104, 622 }, { 910, 630, 1104, 660 }, { 910, 667, 1104, 697 } };
constexpr int HOST_SERVER_ROW = 1;
constexpr int CONNECT_TO_IP_ROW = 2;
// The pause menu's column of six ("Settings", "Controls", "Unlocks", "View Credits", "Exit", "Return"); its exit
// question ("Exit Game", "Disconnect from Game", "Cancel") takes the place of the first three.
const std::vector<Box> PAUSE_MENU_BUTTONS = { { 480, 180, 712, 212 }, { 480, 220, 712, 252 }, { 480, 260, 712, 292 },
    { 480, 300, 712, 332 }, { 480, 340, 712, 372 }, { 480, 380, 712, 412 } };
const std::vector<Box> EXIT_QUESTION_BUTTONS(PAUSE_MENU_BUTTONS.begin(), PAUSE_MENU_BUTTONS.begin() + 3);
constexpr int EXIT_ROW = 4;
constexpr int DISCONNECT_ROW = 1;

class OnlinePlayWindowTest : public GameWindowTest {
protected:
    // The hosting game, the one that joins by the online menu, and the one that joins with "+connect".
    enum Game { HOST, JOINED, THIRD };
    static constexpr const char* NAMES[] = { "host", "client", "third" };

    void SetUp() override
    {
        GameWindowTest::SetUp();
        if (IsSkipped())
            return;
        for (const Game game : { JOINED, THIRD }) {
            std::filesystem::create_directories(folderOf(game));
            linkRunFolderContent(folderOf(game));
        }
        redirect = std::make_unique<WindowRedirect>();
    }
    void TearDown() override
    {
        keepLogs();
        stopGameProcess(joined[JOINED].pid);
        stopGameProcess(joined[THIRD].pid);
        redirect.reset();
        GameWindowTest::TearDown();
    }
    std::filesystem::path folderOf(Game game) const { return game == HOST ? folder : folder / NAMES[game]; }

    // ---- The logs ----

    std::string log(Game game) const
    {
        return readFile(game == HOST ? "logs/log.log" : std::string(NAMES[game]) + "/logs/log.log");
    }
    size_t logSize(Game game) const { return log(game).size(); }
    bool logHas(Game game, const std::string& text, size_t from = 0) const
    {
        return log(game).find(text, from) != std::string::npos;
    }
    // Asks done every `every` until it answers true or the limit has passed.
    static bool waitUntil(const std::function<bool()>& done, std::chrono::seconds limit,
        std::chrono::milliseconds every = 100ms)
    {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            if (done())
                return true;
            std::this_thread::sleep_for(every);
        }
        return done();
    }
    // Waits until the game's log holds text after its first `from` characters.
    bool waitForLine(Game game, const std::string& text, std::chrono::seconds limit, size_t from = 0) const
    {
        return waitUntil([&] { return logHas(game, text, from); }, limit);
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
    // The frames of the full updates the server sent to a client, in the order sent.
    static std::vector<int> fullUpdateFrames(const std::string& log, int client)
    {
        const std::regex line("Sending client " + std::to_string(client) + R"( a full update\. \((\d+)\))");
        std::vector<int> frames;
        for (auto it = std::sregex_iterator(log.begin(), log.end(), line); it != std::sregex_iterator(); ++it)
            frames.push_back(std::stoi((*it)[1].str()));
        return frames;
    }
    // Whether the client took deltas: a client that acknowledges no update is sent another full one every
    // FULL_UPDATE_INTERVAL frames for as long as it is connected, while one that acknowledges them gets a full
    // update only when it has none to build on (on joining, and after falling far behind on a busy machine). So
    // the full updates of a whole connection must not all follow each other at that interval.
    static bool tookDeltas(const std::vector<int>& frames)
    {
        if (frames.size() <= 3)
            return true;
        for (size_t i = 1; i < frames.size(); ++i)
            if (frames[i] - frames[i - 1] > 2 * Server::FULL_UPDATE_INTERVAL)
                return true;
        return false;
    }
    // Whether a client decoded the updates it was sent. One on a busy machine may fall behind its snapshot ring
    // (a long stall, such as a floor being loaded while updates keep coming): the client then discards the deltas
    // it cannot build until its next full update. A record it could not read, or no full update after the last
    // discard, is a fault.
    static bool updatesTaken(const std::string& clientLog)
    {
        if (clientLog.find("Error parsing entities") != std::string::npos)
            return false;
        size_t lastDiscard = std::string::npos;
        for (const char* refused : { "Delta from invalid frame", "Delta frame too old", "Discarding invalid snapshot" })
            if (const size_t at = clientLog.rfind(refused); at != std::string::npos)
                lastDiscard = lastDiscard == std::string::npos ? at : std::max(lastDiscard, at);
        if (lastDiscard == std::string::npos)
            return true;
        return clientLog.find("Just received a full update from server.", lastDiscard) != std::string::npos;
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

    // ---- The windows: keys and pictures ----

    unsigned long windowOf(Game game) const { return game == HOST ? window : joinedWindows[game]; }
    // Gives the game's window the keyboard (the game itself notices at its next step).
    void focus(Game game)
    {
        if (focused == windowOf(game))
            return;
        xdotool("windowraise " + std::to_string(windowOf(game)));
        xdotool("windowfocus --sync " + std::to_string(windowOf(game)));
        focused = windowOf(game);
    }
    // Holds the key in the game's window for the time given (long enough that a slow game's step sees it).
    void press(Game game, const std::string& key, std::chrono::milliseconds hold = 300ms)
    {
        focus(game);
        tap(key, hold, 0ms);
    }
    // The game's window as it shows now (covered or not: see WindowRedirect); with a name it is also kept as
    // "online-play-NAME-host" or "-client" (the quitting test's "online-quit-").
    WindowShot picture(Game game, const std::string& name = "") const
    {
        return WindowShot::take(windowOf(game), 1280, 720, name.empty() ? "" : kept + name + "-" + NAMES[game]);
    }
    // Takes pictures until one passes the test; true when one did. The last one is kept under the name.
    bool waitForPicture(Game game, const std::string& name, const std::function<bool(const WindowShot&)>& test,
        std::chrono::seconds limit) const
    {
        const bool seen = waitUntil(
            [&] {
                const WindowShot shot = picture(game);
                return shot.width > 0 && test(shot);
            },
            limit, PICTURE_EVERY);
        if (!name.empty())
            picture(game, name);
        return seen;
    }
    // Pictures of every window (the host's and the joined ones while they run).
    void pictures(const std::string& name) const
    {
        if (pid > 0)
            picture(HOST, name);
        for (const Game game : { JOINED, THIRD })
            if (joined[game].pid > 0 && joinedWindows[game] != 0)
                picture(game, name);
    }

    // A menu's selected button: its label is drawn opaque in (196, 211, 189), the others' at half strength. The
    // row of the boxes whose label shows, or -1 when none does (the menu not shown, or a disabled button selected).
    static int selectedRow(const WindowShot& shot, const std::vector<Box>& rows)
    {
        const auto label = [](int r, int g, int b) {
            return std::abs(r - 196) <= 24 && std::abs(g - 211) <= 24 && std::abs(b - 189) <= 24;
        };
        int best = -1;
        int most = 0;
        int second = 0;
        for (size_t i = 0; i < rows.size(); ++i) {
            const int n = shot.count(rows[i].x0, rows[i].y0, rows[i].x1, rows[i].y1, label);
            if (n > most) {
                second = most;
                most = n;
                best = static_cast<int>(i);
            } else {
                second = std::max(second, n);
            }
        }
        return most >= 20 && second * 3 < most ? best : -1;
    }
    int selectedRow(Game game, const std::vector<Box>& rows) const { return selectedRow(picture(game), rows); }
    // Moves a menu's selection to the row with Up and Down, one press at a time, each seen in the picture before
    // the next (nothing selected reads as above the rows).
    bool selectRow(Game game, const std::vector<Box>& rows, int target, std::chrono::seconds limit)
    {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            const int row = selectedRow(game, rows);
            if (row == target)
                return true;
            press(game, row < target ? "Down" : "Up");
            waitUntil([&] { return selectedRow(game, rows) != row; }, 5s, PICTURE_EVERY);
        }
        return selectedRow(game, rows) == target;
    }

    // The character panel of the player's quarter of the window: its frame, a column of (78, 74, 87) down its
    // left edge.
    static bool characterPanelShown(const WindowShot& shot)
    {
        const auto frame = [](int r, int g, int b) {
            return std::abs(r - 78) <= 10 && std::abs(g - 74) <= 10 && std::abs(b - 87) <= 10;
        };
        for (unsigned quarter = 0; quarter < 4; ++quarter)
            if (shot.count(quarter * 320 + 26, 100, quarter * 320 + 34, 700, frame) > 600)
                return true;
        return false;
    }
    // Makes the game's character at the camp: the menu key opens the character panel, and again confirms it; the
    // server then adds the player of the slot. A press is repeated only when the panel did not change.
    bool makeCharacter(Game game, int slot, std::chrono::seconds limit)
    {
        const std::string added = "PlayerCustomizeMenu::addPlayer(" + std::to_string(slot) + ", ";
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!logHas(HOST, added) && std::chrono::steady_clock::now() < end) {
            const bool open = characterPanelShown(picture(game));
            press(game, "space");
            waitUntil([&] { return logHas(HOST, added) || characterPanelShown(picture(game)) != open; }, 10s,
                PICTURE_EVERY);
        }
        return logHas(HOST, added);
    }
    // The player menu's inventory grid: a block of its cells' (40, 34, 58) in the window's lower half.
    static bool inventoryShown(const WindowShot& shot)
    {
        const auto cell = [](int r, int g, int b) {
            return std::abs(r - 40) <= 3 && std::abs(g - 34) <= 3 && std::abs(b - 58) <= 3;
        };
        return shot.count(0, 360, 1280, 720, cell) > 15000;
    }
    // Opens or shuts the game's player menu with the menu key, each press seen in the picture before the next.
    bool showInventory(Game game, bool shown, std::chrono::seconds limit)
    {
        return waitUntil(
            [&] {
                if (inventoryShown(picture(game)) == shown)
                    return true;
                press(game, "space");
                return waitUntil([&] { return inventoryShown(picture(game)) == shown; }, 10s, PICTURE_EVERY);
            },
            limit, PICTURE_EVERY);
    }
    // A floor's name (white letters) slides in from the right as the floor fades in, and holds left of the
    // window's middle for a while.
    static bool floorNameShown(const WindowShot& shot)
    {
        return shot.count(380, 436, 640, 500, [](int r, int g, int b) { return r > 230 && g > 230 && b > 230; })
            >= 200;
    }

    // The chat's entry line: a box with a light grey frame across the top of the window, of which the window
    // shows the lower edge, a line one or two pixels thick (looked for between the run timer and the gold count,
    // whose read-outs are drawn in that grey too, but as letters: no row of them runs that far).
    static bool chatEntryShown(const WindowShot& shot)
    {
        for (unsigned y = 0; y < 60; ++y)
            if (shot.count(700, y, 1050, y + 1,
                    [](int r, int g, int b) {
                        return std::abs(r - 200) <= 20 && std::abs(g - 200) <= 20 && std::abs(b - 200) <= 20;
                    })
                >= 300)
                return true;
        return false;
    }
    // The online menu's message: white letters in a box at the window's middle, over the dark title scene.
    static bool reasonShown(const WindowShot& shot)
    {
        return shot.count(400, 330, 880, 390, [](int r, int g, int b) { return r > 200 && g > 200 && b > 200; })
            >= 150;
    }

    // The game-over screen: "Game Over" in white letters above the window's middle, over the dimmed world.
    static bool gameOverShown(const WindowShot& shot)
    {
        return shot.count(440, 60, 840, 260, [](int r, int g, int b) { return r > 230 && g > 230 && b > 230; })
            >= 150;
    }
    // A player's game-over card, in his quarter of the window: a frame of (77, 74, 85) whose top edge stands at
    // y = 494 once the card is all the way up, and under it a strip of (46, 24, 32) with the cause of his death
    // in light letters (typed in one by one as the card comes up).
    static unsigned cardLeft(int slot) { return 37 + 318 * static_cast<unsigned>(slot); }
    static bool cardUp(const WindowShot& shot, int slot)
    {
        const unsigned x = cardLeft(slot);
        const auto near = [](int r, int g, int b, int R, int G, int B) {
            return std::abs(r - R) <= 6 && std::abs(g - G) <= 6 && std::abs(b - B) <= 6;
        };
        return shot.width > 0
            && shot.count(x + 20, 494, x + 240, 496, [&](int r, int g, int b) { return near(r, g, b, 77, 74, 85); })
            >= 400
            && shot.count(x + 20, 500, x + 240, 502, [&](int r, int g, int b) { return near(r, g, b, 46, 24, 32); })
            >= 400;
    }
    // The cause's letters on the card: how many light pixels, and the first and last columns they fill (the text
    // is centred, so two causes differ in where it starts and ends as well as in its amount of ink).
    struct Cause {
        int ink = 0;
        int first = -1;
        int last = -1;
        bool operator==(const Cause&) const = default;
    };
    static Cause causeOnCard(const WindowShot& shot, int slot)
    {
        Cause cause;
        const unsigned x0 = cardLeft(slot) + 4;
        for (unsigned x = x0; x < x0 + 256; ++x) {
            const int n
                = shot.count(x, 503, x + 1, 523, [](int r, int g, int b) { return std::min({ r, g, b }) > 120; });
            if (n == 0)
                continue;
            cause.ink += n;
            cause.first = cause.first < 0 ? static_cast<int>(x) : cause.first;
            cause.last = static_cast<int>(x);
        }
        return cause;
    }
    // The start camp, as a new run shows it before anyone has made a character: the wagon, its canvas in the
    // window's lower half, and no game-over screen.
    static bool campShown(const WindowShot& shot)
    {
        const int canvas = shot.count(0, 360, 1280, 720, [](int r, int g, int b) {
            return std::abs(r - 150) <= 20 && std::abs(g - 142) <= 20 && std::abs(b - 120) <= 20 && r > b + 15;
        });
        return canvas >= 1500 && !gameOverShown(shot);
    }

    // The exit question's title ("Really Exit?") above its buttons, in the selected label's colour.
    static bool exitQuestionShown(const WindowShot& shot)
    {
        return shot.count(560, 120, 720, 148, [](int r, int g, int b) {
            return std::abs(r - 196) <= 24 && std::abs(g - 211) <= 24 && std::abs(b - 189) <= 24;
        }) >= 20;
    }

    // The column of the start camp's exit tile, as the host's level generator made it.
    std::optional<int> campExitColumn() const
    {
        const std::string text = log(HOST);
        const std::string line = "LevelGenerator: intermission 4 has its exit at tile (";
        const size_t at = text.find(line);
        if (at == std::string::npos)
            return std::nullopt;
        return std::atoi(text.c_str() + at + line.size());
    }
    // What the joined game's log last said of its player's whereabouts (where it landed, where it stepped onto or
    // off an exit): its centre x, whether it stood on an exit then, and where in the log that was said.
    struct Sighting {
        int x = 0;
        bool onExit = false;
        size_t at = 0;
    };
    std::optional<Sighting> joinedPlayerSighting() const
    {
        const std::string text = log(JOINED);
        const size_t landed = text.rfind("Player::step: player 1 landed at (");
        const size_t icon = text.rfind("Player::step: player 1 shows ");
        const size_t at = landed != std::string::npos && (icon == std::string::npos || landed > icon) ? landed : icon;
        if (at == std::string::npos)
            return std::nullopt;
        const std::string line = text.substr(at, text.find('\n', at) - at);
        const size_t open = line.rfind(" at (");
        if (open == std::string::npos)
            return std::nullopt;
        Sighting seen;
        seen.x = std::atoi(line.c_str() + open + 5);
        seen.onExit = line.find(" shows the way-on icon ") != std::string::npos;
        seen.at = at;
        return seen;
    }
    size_t joinedPlayerSightingAt() const
    {
        const std::optional<Sighting> seen = joinedPlayerSighting();
        return seen ? seen->at : std::string::npos;
    }

    // How far the world moved in the window between two pictures, in blocks of 8 x 8 pixels: the shift that lays
    // the later picture's world (above the HUD) best over the earlier one's, when it fits clearly better than
    // none does. A dark floor changes little pixel by pixel as the view slides, but its shapes go along.
    static std::pair<int, int> worldShift(const WindowShot& a, const WindowShot& b)
    {
        constexpr int BLOCK = 8, W = 1280 / BLOCK, H = 600 / BLOCK, MOST = 20;
        if (a.width != 1280 || b.width != 1280 || a.height < 600 || b.height < 600)
            return { 0, 0 };
        const auto blocks = [](const WindowShot& shot) {
            std::vector<float> grey(W * H, 0.f);
            for (int y = 0; y < H * BLOCK; ++y)
                for (int x = 0; x < W * BLOCK; ++x) {
                    const unsigned char* p = shot.at(static_cast<unsigned>(x), static_cast<unsigned>(y));
                    grey[(y / BLOCK) * W + x / BLOCK] += static_cast<float>(p[0] + p[1] + p[2]);
                }
            return grey;
        };
        const std::vector<float> before = blocks(a), after = blocks(b);
        const auto mismatch = [&](int dx, int dy) {
            double sum = 0.0;
            int n = 0;
            for (int y = std::max(0, dy); y < std::min(H, H + dy); ++y)
                for (int x = std::max(0, dx); x < std::min(W, W + dx); ++x) {
                    sum += std::abs(after[y * W + x] - before[(y - dy) * W + (x - dx)]);
                    ++n;
                }
            return n > 0 ? sum / n : 0.0;
        };
        const double still = mismatch(0, 0);
        std::pair<int, int> best { 0, 0 };
        double bestMismatch = still;
        for (int dy = -MOST; dy <= MOST; ++dy)
            for (int dx = -MOST; dx <= MOST; ++dx)
                if (const double m = mismatch(dx, dy); m < bestMismatch) {
                    bestMismatch = m;
                    best = { dx, dy };
                }
        return bestMismatch < 0.8 * still ? best : std::pair<int, int> { 0, 0 };
    }
    // Whether the game's player walks: the view follows him, so while a walk key is held the world slides through
    // the window. Right first, then Left (a wall may stand on one side).
    bool walksOn(Game game)
    {
        for (const char* key : { "Right", "Left" }) {
            const WindowShot before = picture(game);
            focus(game);
            xdotool(std::string("keydown ") + key);
            std::pair<int, int> shift { 0, 0 };
            const bool moved = waitUntil(
                [&] {
                    shift = worldShift(before, picture(game));
                    return std::abs(shift.first) + std::abs(shift.second) >= 2;
                },
                10s, PICTURE_EVERY);
            xdotool(std::string("keyup ") + key);
            std::printf("walking %s moved the world by (%d, %d) blocks\n", key, shift.first, shift.second);
            if (moved)
                return true;
        }
        return false;
    }

    // Starts a joining game in its folder and finds its window (the one that was not there before): with
    // "+connect" it joins the host by itself, without it it waits at its title screen.
    bool startJoined(Game game, bool connect = true)
    {
        const std::vector<unsigned long> before = windows();
        unsigned long& found = joinedWindows[game];
        found = 0;
        focused = 0;
        std::vector<std::string> args = { "--ignore-steam", "--debug-keys" };
        if (connect)
            args.insert(args.end(), { "+connect", address() });
        joined[game].pid = startGameProcess(args, "", folderOf(game));
        if (joined[game].pid <= 0)
            return false;
        const bool seen = waitUntil(
            [&] {
                for (unsigned long id : windows())
                    if (std::find(before.begin(), before.end(), id) == before.end())
                        found = id;
                return found != 0;
            },
            120s);
        if (seen)
            xdotool("windowmove " + std::to_string(found) + " 0 0");
        return seen;
    }
    void stopJoined(Game game)
    {
        stopGameProcess(joined[game].pid);
        if (focused == joinedWindows[game])
            focused = 0;
        joinedWindows[game] = 0;
    }
    std::string address() const { return "127.0.0.1:" + std::to_string(port); }

    // From the title screen to the online menu: one click skips the intro (a second one could land on the
    // menu's first button; without it the title comes up a little later by itself), then "Play Online". Its
    // confirm fades the title screen out and the online menu in (its disabled Steam button selected), so it is
    // pressed again only while the title screen still shows its menu.
    void openOnlineMenu(Game game)
    {
        focus(game);
        xdotool("mousemove 640 100 click 1 mousemove 1279 719");
        ASSERT_TRUE(waitForPicture(
            game, "0-title", [](const WindowShot& shot) { return selectedRow(shot, TITLE_BUTTONS) >= 0; }, 180s))
            << "the title screen's menu never came up";
        ASSERT_TRUE(selectRow(game, TITLE_BUTTONS, PLAY_ONLINE_ROW, 120s));
        const auto titleEnd = std::chrono::steady_clock::now() + 120s;
        for (int row = selectedRow(game, TITLE_BUTTONS); row >= 0 && std::chrono::steady_clock::now() < titleEnd;
             row = selectedRow(game, TITLE_BUTTONS)) {
            if (row != PLAY_ONLINE_ROW) {
                selectRow(game, TITLE_BUTTONS, PLAY_ONLINE_ROW, 30s);
                continue;
            }
            press(game, "d");
            waitUntil([&] { return selectedRow(game, TITLE_BUTTONS) != PLAY_ONLINE_ROW; }, 10s, PICTURE_EVERY);
        }
        ASSERT_LT(selectedRow(game, TITLE_BUTTONS), 0) << "the title screen's menu stayed";
        ASSERT_TRUE(selectRow(game, ONLINE_MENU_BUTTONS, HOST_SERVER_ROW, 120s)) << "no online menu";
    }
    // The host's game started on the test's port and hosting by keys: "Play Online", then "Host Server".
    void hostByMenu()
    {
        startGame({ "--ignore-steam", "--debug-keys", "+host_port", std::to_string(port) });
        focused = window;
        openOnlineMenu(HOST);
        if (HasFatalFailure())
            return;
        picture(HOST, "1-online-menu");
        // The confirm; again only while the button is still lit: once the server starts, the menu's buttons are
        // disabled, and a second press would go to "Cancel".
        ASSERT_TRUE(waitUntil(
            [&] {
                if (selectedRow(HOST, ONLINE_MENU_BUTTONS) == HOST_SERVER_ROW) {
                    press(HOST, "d");
                    waitUntil(
                        [&] {
                            return logHas(HOST, "Creating Server (Direct IP)")
                                || selectedRow(HOST, ONLINE_MENU_BUTTONS) != HOST_SERVER_ROW;
                        },
                        30s, PICTURE_EVERY);
                }
                return logHas(HOST, "Creating Server (Direct IP)");
            },
            120s))
            << log(HOST);
        ASSERT_TRUE(waitForLine(HOST, "Command line args, hosting on port: " + std::to_string(port), 1s));
        ASSERT_TRUE(waitForLine(HOST, "Successfully bound to port " + std::to_string(port), 30s)) << log(HOST);
        ASSERT_TRUE(waitForLine(HOST, "Received myPlayerIndex: 0", 60s)) << log(HOST);
    }
    static std::vector<unsigned long> windows()
    {
        std::istringstream ids(run("xdotool search --onlyvisible --name '^Tarnvel$' 2>/dev/null"));
        std::vector<unsigned long> found;
        for (unsigned long id = 0; ids >> id;)
            found.push_back(id);
        return found;
    }
    // Both logs go next to the pictures, for the developer to read.
    void keepLogs() const
    {
        const char* dir = std::getenv("TARNVEL_SCREENSHOT_DIR");
        if (!dir || !*dir || folder.empty())
            return;
        for (const Game game : { HOST, JOINED, THIRD })
            std::ofstream(std::string(dir) + "/" + kept + NAMES[game] + ".log") << log(game);
        std::ofstream(std::string(dir) + "/" + kept + "client-first.log") << readFile("client/logs/first.log");
    }

    // How the pictures and logs kept for the developer begin.
    std::string kept = "online-play-";
    // The joining games' processes and windows, by Game (the host's are the fixture's).
    std::array<GameProcessHolder, 3> joined;
    std::array<unsigned long, 3> joinedWindows {};
    unsigned long focused = 0;
    uint16_t port = 0;
    std::unique_ptr<WindowRedirect> redirect;
};

TEST_F(OnlinePlayWindowTest, AHostAndTwoJoinedGamesPlayOneRunTogether)
{
    ASSERT_TRUE(redirect->redirected()) << "the display keeps no picture of a covered window";
    port = freeGamePort();
    ASSERT_NE(port, 0);
    // A returning player hosts: the camp's exit leads to the first floor, not to the tutorial.
    Stats::reset();
    Stats::setInteger("started_tutorial", 1);
    ASSERT_TRUE(Stats::save());
    Stats::reset();
    keysToRelease.push_back("space");

    // ---- The host: "Play Online", then "Host Server".
    hostByMenu();
    if (HasFatalFailure())
        return;

    // ---- The joined game joins by its online menu: "Connect To Ip", the host's ADDRESS:PORT typed in the box
    // and Return. It is admitted to slot 1, sent the start camp with the host's seed, then updates: one in full,
    // the rest as deltas against what it acknowledged.
    ASSERT_TRUE(startJoined(JOINED, false)) << "the joined game's window never came up";
    openOnlineMenu(JOINED);
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(waitUntil(
        [&] {
            if (!selectRow(JOINED, ONLINE_MENU_BUTTONS, CONNECT_TO_IP_ROW, 30s))
                return false;
            const size_t before = logSize(JOINED);
            press(JOINED, "d");
            // The box takes what is typed from the next step on; anything that came before is wiped.
            xdotool("key --delay 40 --repeat 24 BackSpace");
            xdotool("type --delay 80 '" + address() + "'");
            picture(JOINED, "1-address-typed");
            press(JOINED, "Return", 200ms);
            return waitUntil(
                [&] {
                    return logHas(JOINED, "Received myPlayerIndex: ", before)
                        || logHas(JOINED, "not an address: ", before);
                },
                60s)
                && logHas(JOINED, "Received myPlayerIndex: ", before);
        },
        240s))
        << log(JOINED);
    ASSERT_TRUE(logHas(JOINED, "Received myPlayerIndex: 1")) << log(JOINED);
    EXPECT_FALSE(logHas(JOINED, "not an address: ")) << "the join box refused " << address();
    ASSERT_TRUE(waitForLine(HOST, "Sending client 1 a full update.", 30s)) << log(HOST);
    EXPECT_TRUE(waitForLine(JOINED, "Just received a full update from server.", 60s));
    EXPECT_GE(count(log(HOST), "Sending client 0 a full update."), 1);
    // The joined game starts its own camp, as every side of a new online game does: it is in step with the
    // server's start stage, so it is sent no level and applies the camp's things straight away.
    EXPECT_TRUE(waitForLine(JOINED, "Bonfire added.", 60s)) << "the joined game applied nothing of the camp";
    // ---- The third game joins with "+connect ADDRESS:PORT" and is admitted to slot 2.
    ASSERT_TRUE(startJoined(THIRD)) << "the third game's window never came up";
    ASSERT_TRUE(waitForLine(THIRD, "Received myPlayerIndex: 2", 180s)) << log(THIRD);
    EXPECT_TRUE(logHas(THIRD, "Command line args, connecting to specific IP: " + address()));
    EXPECT_TRUE(waitForLine(THIRD, "Bonfire added.", 60s)) << "the third game applied nothing of the camp";
    pictures("2-camp");

    // ---- Both make a character at the camp; each game sees the other's player.
    ASSERT_TRUE(makeCharacter(HOST, 0, 120s)) << "the host's character was never made";
    ASSERT_TRUE(makeCharacter(JOINED, 1, 120s)) << "the joined game's character was never made";
    ASSERT_TRUE(makeCharacter(THIRD, 2, 120s)) << "the third game's character was never made";
    EXPECT_TRUE(waitForLine(THIRD, "Created livingPlayers[1]", 60s)) << "the third game never showed the joined player";
    EXPECT_TRUE(waitForLine(HOST, "Created livingPlayers[1]", 60s)) << "the host's game never showed the joined player";
    EXPECT_TRUE(waitForLine(JOINED, "Created livingPlayers[0]", 60s))
        << "the joined game never showed the host's player";
    const bool joinedHasItsOwn = waitForLine(JOINED, "Setting myPlayer.", 60s);
    pictures("3-characters");
    ASSERT_TRUE(joinedHasItsOwn) << "the joined game never got its own player";

    // ---- The joined player walks through the camp's exit and takes the party to the first floor. The walk steers
    // by what the joined game logs of its player: slowly (the walk key held with the direction) toward the exit's
    // column until the player steps onto the exit, and back when it went past (on a busy machine a key is let go
    // late); standing still there takes the party on. The server saw it move. Both games get the same floor (seed
    // and number).
    const std::optional<int> exitColumn = campExitColumn();
    ASSERT_TRUE(exitColumn) << "the camp's exit: " << log(HOST);
    const int exitCentre = *exitColumn * 16 + 8;
    const size_t hostBefore = logSize(HOST);
    const size_t joinedBefore = logSize(JOINED);
    const auto taken = [&] { return logHas(HOST, "Server::transitionLevel() called.", hostBefore); };
    ASSERT_TRUE(waitUntil([&] { return joinedPlayerSighting().has_value(); }, 60s))
        << "the joined player never landed: " << log(JOINED);
    const auto walkEnd = std::chrono::steady_clock::now() + 240s;
    while (!taken() && std::chrono::steady_clock::now() < walkEnd) {
        const Sighting seen = *joinedPlayerSighting();
        const auto movedOrTaken = [&] { return taken() || joinedPlayerSightingAt() != seen.at; };
        // The icon shows at the camp's edge too, where the player would wait for the host's.
        if (seen.onExit && std::abs(seen.x - exitCentre) <= 16) {
            waitUntil(movedOrTaken, 60s);
            continue;
        }
        const std::string key = seen.x < exitCentre ? "Right" : "Left";
        focus(JOINED);
        xdotool("keydown Down keydown " + key);
        waitUntil(movedOrTaken, 90s, 20ms);
        xdotool("keyup " + key + " keyup Down");
    }
    ASSERT_TRUE(taken()) << "the joined player's walk to the camp's exit took nobody anywhere: " << log(JOINED);
    ASSERT_TRUE(waitForLine(HOST, "Server::loadNextLevel", 120s, hostBefore));
    ASSERT_TRUE(waitUntil(
        [&] {
            return logHas(HOST, "Level data for client 1: ", hostBefore)
                && logHas(JOINED, "Level data: ", joinedBefore);
        },
        120s));
    const std::string floorSent = lastAfter(log(HOST), "Level data for client 1: ");
    EXPECT_NE(floorSent.find(", floor 0"), std::string::npos) << floorSent; // floors count from 0
    EXPECT_EQ(lastAfter(log(JOINED), "Level data: "), floorSent);
    EXPECT_EQ(lastAfter(log(HOST), "Level data for client 0: "), floorSent);
    // The floor fades in around the party while its name slides in.
    waitForPicture(HOST, "4-first-floor", floorNameShown, 180s);
    waitForPicture(JOINED, "4-first-floor", floorNameShown, 120s);

    // The floor's creatures and items reach both games under the same network ids.
    const std::map<int, std::string> hostSees = entitiesAdded(log(HOST), hostBefore);
    const std::map<int, std::string> joinedSees = entitiesAdded(log(JOINED), joinedBefore);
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
    // Both see the same loot: every item the host's game shows lies in the joined game too, under its number. An item
    // the host made a moment ago (a drop) may still be on its way over the line, so the joined game is given time.
    const auto itemsMissingFromJoined = [&] {
        std::vector<int> missing;
        const std::map<int, std::string> joinedNow = entitiesAdded(log(JOINED), joinedBefore);
        for (const auto& [netId, identifier] : entitiesAdded(log(HOST), hostBefore))
            if (identifier == "Item" && joinedNow.count(netId) == 0)
                missing.push_back(netId);
        return missing;
    };
    waitUntil([&] { return itemsMissingFromJoined().empty(); }, 30s);
    for (const int netId : itemsMissingFromJoined())
        ADD_FAILURE() << "item " << netId << " is missing from the joined game";

    // The joined player arrived alive where the host's did: no record from the camp buried him, nothing crushed
    // him, he stayed himself.
    EXPECT_FALSE(logHas(HOST, "inside rock; the player stays at", hostBefore));
    EXPECT_FALSE(logHas(HOST, "sourceNetId=-1 source=NULL", hostBefore)) << "a player was hurt on arrival";
    EXPECT_FALSE(logHas(HOST, "Swapping server-side player to skeleton", hostBefore));

    // The joined player walks and swings on the floor; the server's copy follows (the host's game shows it).
    press(JOINED, "Right", 600ms);
    press(JOINED, "Left", 600ms);
    press(JOINED, "s", 200ms);
    pictures("5-joined-moves");
    press(HOST, "d", 200ms);
    pictures("5-host-swings");

    // ---- The joined player drops his weapon from the inventory (the menu key opens it on the grid's first
    // cell, where the starting weapon lies; the melee key takes it out of his hand, the range key drops it): the
    // host's game sees it fall out of his pack. The menu opens only once the floor's name has gone. (Picking it up
    // again is left to the headless tests of the server's pick-up and the item state: the floor comes from a
    // fresh seed, and a sword tossed into a hole beside the party's landing is out of reach of a walk by keys.)
    waitForPicture(JOINED, "", [](const WindowShot& shot) { return !floorNameShown(shot); }, 60s);
    const size_t hostBeforeDrop = logSize(HOST);
    const std::string dropAsked = "Received request from player to drop item: ";
    const auto dropped = [&] { return logHas(HOST, dropAsked, hostBeforeDrop); };
    // A weapon in hand is not dropped: the game says so, and the melee key unequips it first.
    for (int round = 0; round < 6 && !dropped(); ++round) {
        ASSERT_TRUE(showInventory(JOINED, true, 120s)) << "the joined game's inventory never opened";
        const size_t joinedBeforeTry = logSize(JOINED);
        const auto refused = [&] { return logHas(JOINED, "item equipped or in quick-slot!", joinedBeforeTry); };
        press(JOINED, "f");
        if (!waitUntil([&] { return dropped() || refused(); }, 10s) || dropped())
            continue;
        press(JOINED, "d");
        waitUntil(dropped, 3s);
        press(JOINED, "f");
        waitUntil(dropped, 15s);
    }
    ASSERT_TRUE(dropped()) << "the joined player's drop never reached the server";
    EXPECT_TRUE(waitForLine(HOST, "Item::setEntityState: holder->inventory.dropItem", 30s, hostBeforeDrop))
        << "the host's game never saw the joined player's weapon fall";
    pictures("5-dropped");
    // The menu shuts again.
    ASSERT_TRUE(showInventory(JOINED, false, 120s)) << "the joined game's inventory never closed";

    // Both games hold the real weapons: nothing arrives of a kind a client cannot make, and the joined player's
    // swing on the host's screen found his sword. Neither asks the server about what it made itself (the button
    // prompts over the players' heads have no network id).
    for (const Game game : { HOST, JOINED }) {
        EXPECT_FALSE(logHas(game, "Received unknown entity type")) << "game " << static_cast<int>(game);
        EXPECT_FALSE(logHas(game, "No weapon to update")) << "game " << static_cast<int>(game);
        EXPECT_FALSE(logHas(game, " netId -1\n")) << "game " << static_cast<int>(game);
    }

    // Up to here both clients took their updates as deltas, and decoded what they were sent (having caught up
    // if they fell behind).
    EXPECT_TRUE(waitUntil([&] { return updatesTaken(log(JOINED)); }, 60s))
        << "the joined game refused updates";
    EXPECT_TRUE(waitUntil([&] { return updatesTaken(log(HOST)); }, 60s))
        << "the host's game refused updates";
    const std::string beforeKill = log(HOST);
    EXPECT_TRUE(tookDeltas(fullUpdateFrames(beforeKill, 1))) << "the joined game acknowledges no update";
    EXPECT_TRUE(tookDeltas(fullUpdateFrames(beforeKill, 0))) << "the host's game acknowledges no update";

    // ---- The joined game dies without a word; the server lets its slot go and keeps its player, and the game
    // started again with "+connect" takes the slot and the player back, on the same floor.
    stopJoined(JOINED);
    ASSERT_TRUE(waitUntil(
        [&] {
            return logHas(HOST, "Client 1 closed its stream; it has left.", hostBefore)
                || logHas(HOST, "Client 1 timed out.", hostBefore)
                || logHas(HOST, "Client 1's stream is broken", hostBefore);
        },
        60s))
        << "the server never noticed that the joined game was gone";
    std::filesystem::rename(folderOf(JOINED) / "logs" / "log.log", folderOf(JOINED) / "logs" / "first.log");
    const size_t hostBeforeRejoin = logSize(HOST);
    ASSERT_TRUE(startJoined(JOINED)) << "the joined game's window never came up again";
    ASSERT_TRUE(waitForLine(JOINED, "Received myPlayerIndex: 1", 180s)) << log(JOINED);
    EXPECT_TRUE(logHas(HOST, "Reconnecting a player.", hostBeforeRejoin));
    EXPECT_FALSE(logHas(HOST, "Client reconnected, but doesn't have an existing player.", hostBeforeRejoin));
    EXPECT_TRUE(waitForLine(JOINED, "Setting reconnect data for livingPlayer.", 60s))
        << "the rejoined game did not get its player back";
    EXPECT_TRUE(waitUntil([&] { return lastAfter(log(JOINED), "Level data: ") == floorSent; }, 60s))
        << lastAfter(log(JOINED), "Level data: ") << " against " << floorSent;
    waitForPicture(JOINED, "6-rejoined", floorNameShown, 180s);
    picture(HOST, "6-rejoined");

    // ---- Back where his character stood, the rejoined player walks on: his keys move him (his window's view
    // follows him), and the server took the places his game reported (none inside rock, none at the level's
    // corner).
    waitForPicture(JOINED, "", [](const WindowShot& shot) { return !floorNameShown(shot); }, 60s);
    EXPECT_FALSE(logHas(JOINED, "Client initial player position: 0, 0")) << "the rejoined player came at (0, 0)";
    EXPECT_TRUE(walksOn(JOINED)) << "the rejoined player does not move";
    pictures("7-rejoined-walks");
    EXPECT_FALSE(logHas(HOST, "inside rock", hostBeforeRejoin)) << "the rejoined player's places were refused";

    // ---- The rejoined player says something: Return opens the chat line, Return sends it. Every game logs it
    // under his name, and shows it with his name in front (the pictures are for a look at the two side by side).
    // Each press is seen taken before the next (a busy game may miss one between two of its steps).
    const std::string said = "hello again";
    const std::string chatLine = "CHAT| Player 2[1]: " + said;
    for (int round = 0; round < 4 && !logHas(HOST, chatLine, hostBeforeRejoin); ++round) {
        if (!chatEntryShown(picture(JOINED))) {
            press(JOINED, "Return", 400ms);
            waitForPicture(JOINED, "", chatEntryShown, 10s);
        }
        xdotool("type --delay 80 '" + said + "'");
        picture(JOINED, "8-chat-typed");
        press(JOINED, "Return", 400ms);
        waitForPicture(JOINED, "", [](const WindowShot& shot) { return !chatEntryShown(shot); }, 10s);
        waitForLine(HOST, chatLine, 15s, hostBeforeRejoin);
    }
    for (const Game game : { HOST, JOINED, THIRD })
        EXPECT_TRUE(waitForLine(game, chatLine, 30s)) << NAMES[game] << ": " << lastAfter(log(game), "CHAT| ");
    pictures("8-chat");

    // ---- The whole party falls: each game kills its own player with its developer key (Control+End), one
    // after the other. The server ends the run for everybody: every screen shows the game-over screen, with the
    // same cause on each player's card.
    const size_t beforeFall[] = { logSize(HOST), logSize(JOINED), logSize(THIRD) };
    for (const Game game : { HOST, JOINED, THIRD }) {
        // The game's log names its players by slot.
        const std::string ownDeath = "Player " + std::to_string(game) + " takes 99999 pure damage.";
        for (int round = 0; round < 5 && !logHas(game, ownDeath, beforeFall[game]); ++round) {
            press(game, "ctrl+End");
            waitForLine(game, ownDeath, 10s, beforeFall[game]);
        }
        EXPECT_TRUE(logHas(game, ownDeath, beforeFall[game])) << NAMES[game] << "'s player never fell";
    }
    pictures("9-party-falls");
    for (const Game game : { HOST, JOINED, THIRD })
        EXPECT_TRUE(waitForPicture(game, "10-game-over", gameOverShown, 120s))
            << NAMES[game] << " never showed the game-over screen";
    // Each game counts its own player's death, to what the server holds.
    for (const Game game : { HOST, JOINED, THIRD })
        EXPECT_TRUE(waitForLine(game, "Player " + std::to_string(game + 1) + " died to ", 30s, beforeFall[game]))
            << NAMES[game];

    // ---- Each player goes on with the menu key, as the game asks: once the run has ended his menu opens by
    // itself, the key shuts it and raises his card, with the cause of his death. Every screen shows every
    // player's card, with the same cause. A press is repeated only when the picture shows it was not taken.
    for (const Game game : { HOST, JOINED, THIRD })
        EXPECT_TRUE(waitForLine(game, "Auto opening menu;", 60s, beforeFall[game]))
            << NAMES[game] << "'s menu never opened at the end of the run";
    const auto pressUntil = [&](Game game, const std::function<bool(const WindowShot&)>& done) {
        for (int round = 0; round < 5 && !done(picture(game)); ++round) {
            press(game, "space");
            waitForPicture(game, "", done, 20s);
        }
        return done(picture(game));
    };
    for (const Game game : { HOST, JOINED, THIRD })
        EXPECT_TRUE(pressUntil(game, [game](const WindowShot& shot) { return cardUp(shot, game); }))
            << NAMES[game] << "'s card never came up";
    // The causes as each screen shows them, once all three cards are up and their letters have all come (two
    // pictures a while apart show the same).
    std::array<std::array<Cause, 3>, 3> causes {};
    for (const Game game : { HOST, JOINED, THIRD }) {
        const auto allUp = [](const WindowShot& shot) {
            return cardUp(shot, HOST) && cardUp(shot, JOINED) && cardUp(shot, THIRD);
        };
        std::array<Cause, 3> seen {};
        const bool settled = waitUntil(
            [&] {
                const WindowShot shot = picture(game);
                if (!allUp(shot))
                    return false;
                const std::array<Cause, 3> now
                    = { causeOnCard(shot, HOST), causeOnCard(shot, JOINED), causeOnCard(shot, THIRD) };
                const bool same = now == seen;
                seen = now;
                return same && now[0].ink > 0 && now[1].ink > 0 && now[2].ink > 0;
            },
            60s, 1500ms);
        picture(game, "10-cards");
        EXPECT_TRUE(settled) << NAMES[game] << " never showed all three cards";
        causes[game] = seen;
        for (const Game slot : { HOST, JOINED, THIRD })
            std::printf("%s shows %s's cause as %d pixels from x %d to %d\n", NAMES[game], NAMES[slot],
                seen[slot].ink, seen[slot].first, seen[slot].last);
    }
    for (const Game slot : { HOST, JOINED, THIRD })
        for (const Game game : { JOINED, THIRD })
            EXPECT_TRUE(causes[game][slot] == causes[HOST][slot])
                << NAMES[slot] << "'s cause on the " << NAMES[game] << "'s screen: " << causes[game][slot].ink
                << " pixels from " << causes[game][slot].first << " to " << causes[game][slot].last
                << ", on the host's: " << causes[HOST][slot].ink << " from " << causes[HOST][slot].first << " to "
                << causes[HOST][slot].last;

    // ---- The key again: each player is done with the screen, his card goes down. When all are, the server
    // fades out and starts a new run at the start camp, which each game takes as its own new game with the
    // server's seed.
    for (const Game game : { HOST, JOINED, THIRD })
        EXPECT_TRUE(pressUntil(game, [game](const WindowShot& shot) { return !cardUp(shot, game); }))
            << NAMES[game] << "'s card stayed up";
    const auto campSeed = [&](Game game) {
        const size_t at = log(game).find("Level data: seed ", beforeFall[game]);
        if (at == std::string::npos)
            return std::string();
        const std::string line = log(game).substr(at, log(game).find('\n', at) - at);
        return line.find(", the start camp") != std::string::npos ? line : std::string();
    };
    EXPECT_TRUE(waitUntil([&] { return !campSeed(HOST).empty() && !campSeed(JOINED).empty()
                                     && !campSeed(THIRD).empty(); },
        120s))
        << "the run never started again on every screen";
    for (const Game game : { JOINED, THIRD })
        EXPECT_EQ(campSeed(game), campSeed(HOST)) << NAMES[game];
    const std::string seedSent = lastAfter(log(HOST), "Level data for client 0: ");
    EXPECT_NE(seedSent.find(", the start camp"), std::string::npos) << seedSent;
    for (const Game game : { JOINED, THIRD })
        EXPECT_EQ(lastAfter(log(HOST), "Level data for client " + std::to_string(game) + ": "), seedSent);
    for (const Game game : { HOST, JOINED, THIRD }) {
        EXPECT_TRUE(waitForLine(game, "Bonfire added.", 60s, beforeFall[game]))
            << NAMES[game] << " made nothing of the new camp";
        EXPECT_TRUE(waitForPicture(game, "11-camp-again", campShown, 60s)) << NAMES[game] << " showed no camp";
    }

    // ---- The host's game ends without a word (its process killed, as a window closed by force): both joined
    // games go back to the title within ten seconds, with the online menu saying why.
    const size_t before[] = { 0, logSize(JOINED), logSize(THIRD) };
    stopGameProcess(pid);
    const auto hostGone = std::chrono::steady_clock::now();
    const std::string leftLine = "Back to the title: ";
    waitUntil([&] { return logHas(JOINED, leftLine, before[JOINED]) && logHas(THIRD, leftLine, before[THIRD]); }, 10s);
    EXPECT_LE(std::chrono::steady_clock::now() - hostGone, 11s);
    for (const Game game : { JOINED, THIRD }) {
        EXPECT_TRUE(logHas(game, leftLine, before[game])) << NAMES[game] << " stayed in the host's game for 10 s";
        EXPECT_TRUE(logHas(game, leftLine + "The connection to the host was lost.", before[game]))
            << NAMES[game] << ": " << lastAfter(log(game), leftLine);
    }
    // The online menu shows the reason for five seconds in a box at the window's middle.
    for (const Game game : { JOINED, THIRD })
        EXPECT_TRUE(waitForPicture(game, "13-host-gone", reasonShown, 30s)) << NAMES[game] << " showed no reason";
}

// The host leaves by his pause menu ("Exit", then "Disconnect from Game") while two joined games wait at the camp:
// both go back to the title within ten seconds, with the online menu saying that the host has left.
TEST_F(OnlinePlayWindowTest, TheHostLeavingByItsMenuSendsTheJoinedGamesToTheTitle)
{
    ASSERT_TRUE(redirect->redirected()) << "the display keeps no picture of a covered window";
    kept = "online-quit-";
    port = freeGamePort();
    ASSERT_NE(port, 0);
    hostByMenu();
    if (HasFatalFailure())
        return;
    for (const Game game : { JOINED, THIRD }) {
        ASSERT_TRUE(startJoined(game)) << NAMES[game] << "'s window never came up";
        ASSERT_TRUE(waitForLine(game, "Received myPlayerIndex: " + std::to_string(game), 180s)) << log(game);
        ASSERT_TRUE(waitForLine(game, "Bonfire added.", 60s)) << NAMES[game] << " applied nothing of the camp";
    }

    // ---- The host opens his pause menu with Escape, goes up to "Exit" and takes it, then from "Cancel" up to
    // "Disconnect from Game". Each press is seen taken before the next.
    const auto mainPageShown
        = [](const WindowShot& shot) { return selectedRow(shot, PAUSE_MENU_BUTTONS) >= 0 && !exitQuestionShown(shot); };
    for (int round = 0; round < 5 && !mainPageShown(picture(HOST)); ++round) {
        press(HOST, "Escape");
        waitForPicture(HOST, "", mainPageShown, 10s);
    }
    ASSERT_TRUE(waitForPicture(HOST, "1-pause-menu", mainPageShown, 1s)) << "the pause menu never opened";
    ASSERT_TRUE(selectRow(HOST, PAUSE_MENU_BUTTONS, EXIT_ROW, 60s)) << "\"Exit\" was never selected";
    for (int round = 0; round < 5 && !exitQuestionShown(picture(HOST)); ++round) {
        if (selectedRow(HOST, PAUSE_MENU_BUTTONS) == EXIT_ROW)
            press(HOST, "d");
        waitForPicture(HOST, "", exitQuestionShown, 10s);
    }
    ASSERT_TRUE(waitForPicture(HOST, "2-exit-question", exitQuestionShown, 1s)) << "no exit question";
    ASSERT_TRUE(selectRow(HOST, EXIT_QUESTION_BUTTONS, DISCONNECT_ROW, 60s))
        << "\"Disconnect from Game\" was never selected";
    picture(HOST, "3-disconnect-selected");

    // ---- He takes it: his game goes back to its title, and so do both joined games, with the reason.
    const size_t hostBefore = logSize(HOST);
    const size_t before[] = { 0, logSize(JOINED), logSize(THIRD) };
    const std::string leftLine = "Back to the title: ";
    const auto leftBoth
        = [&] { return logHas(JOINED, leftLine, before[JOINED]) && logHas(THIRD, leftLine, before[THIRD]); };
    for (int round = 0; round < 3 && !logHas(HOST, "configGui->exitToMainMenu", hostBefore); ++round) {
        press(HOST, "d");
        waitUntil([&] { return logHas(HOST, "configGui->exitToMainMenu", hostBefore); }, 5s);
    }
    ASSERT_TRUE(logHas(HOST, "configGui->exitToMainMenu", hostBefore)) << "the host never left";
    const auto hostLeft = std::chrono::steady_clock::now();
    waitUntil(leftBoth, 10s);
    EXPECT_LE(std::chrono::steady_clock::now() - hostLeft, 11s);
    for (const Game game : { JOINED, THIRD })
        EXPECT_TRUE(logHas(game, leftLine + "The host has left the game.", before[game]))
            << NAMES[game] << ": " << lastAfter(log(game), leftLine);
    for (const Game game : { JOINED, THIRD })
        EXPECT_TRUE(waitForPicture(game, "4-host-left", reasonShown, 30s)) << NAMES[game] << " showed no reason";
    EXPECT_TRUE(waitForPicture(
        HOST, "4-host-left", [](const WindowShot& shot) { return selectedRow(shot, TITLE_BUTTONS) >= 0; }, 60s))
        << "the host's game never showed its title";
}

} // namespace
