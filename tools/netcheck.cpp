// netcheck: a host on 127.0.0.1 and N clients that join it through a lag proxy, for T seconds of handshake,
// chat and keep-alives. The last line of the output is one JSON object:
//   {"clients":N,"connected":c,"reliableSent":s,"reliableDelivered":d,"outOfOrder":o,"timeouts":t}
// reliableSent counts every chat line once per client that should receive it; reliableDelivered the lines
// that arrived exactly once and in order; outOfOrder every line that arrived twice, early or late; timeouts
// the clients that lost a connection they had or never got one. The exit code is 0 when every client stayed
// connected and every line arrived once and in order.
//
// With --play the host runs a floor of a run with its monsters (the first floor, or the one --floor and
// --kind name, numbered and named as levelgen numbers and names them), each client that joins gets a player
// there, and every client is a whole game: its own engine, stepped as the game steps a networked client,
// whose player walks, jumps and attacks by a script through the client's input. The party meets in the start
// camp and leaves it for the floor together, which it then plays for T seconds. Every step the tool notes
// what the server's game holds; the input stops a settle time before the end, and then every entity the
// server holds and replicates is looked for on every client. The JSON line adds the floor, the weight of the
// game updates and the desyncs:
//   "floorKind", "floor", "floorMade", "snapshotBytesPerSecondPerClient", "fullUpdates", "deltaUpdates",
//   "maxUpdateBytes", "entitiesCompared", "desyncs", "desyncsByKind":{kind:n}, "fieldDesyncs",
//   "desyncsByField":{kind:{field:n}},
//   "replicatedKinds":{kind:n},
//   "clientsBehind", "stayedConnected"
// What the server replicates: every entity whose kind's line in the kind table says clients make it, or that
// carries the replication mark, except the kinds whose copies travel by game events only (combat texts) and
// weapons in a wielder's hand (the wielder's copy shows them). replicatedKinds counts, per kind identifier, the
// entities of the played floor the server held and replicated during the run.
// A desync is such an entity that a client lacks, holds with another kind, or places more than a tile (16 px)
// from every place the server's entity took between the client's last applied update (less a second, the time
// its copies take to catch up) and the comparison (the client's own player, which the server's copy follows, from
// every place it took in its last two seconds); one that a client holds and the server held at no time in that
// while is a desync too. Only what the client has had time to receive counts: an entity the server made, or one that
// died, shortly before the client's last update is left out. A field desync is a field a client keeps otherwise than
// the server (counted apart, "fieldDesyncs"): in the step it applies the update it is compared on, each copy of the
// update's entities (but its own player) reads back the words it draws from (flags to flags6, status effects, owner,
// hit points) and each differing from every state it was sent in that while counts; so does each player's base and
// bonus stats, level, items and equipment that differ from the server's record of him (the client's own player, whom
// the server's record follows, from every record of him the client held in its last two seconds), and the party's gold,
// experience and level that differ from those the update carried ("desyncsByField": {kind:{field:n}}, the party's
// under "party"). A --boss run sends the party to the floor's boss and fights it
// ("boss"); --hard unlocks hard mode first ("hardModeLever"). Each client is compared in the step in which it
// applies an update the server took after the input stopped, waiting up to ten seconds for one; clientsBehind
// counts the clients that had none by then (their copies are compared with what the server holds at the end, where
// they stand but not field by field: they have run on by themselves since their last update).
// A played run may script the session's events: --rejoin S (a client closes its game and joins again),
// --host-leaves S (the host leaves) and --game-over (the whole party falls); each adds an object to the line
// that says whether the run went on as it should, with its own "ok", which the exit code asks for too.
// In a run with --play the exit code also asks for no desyncs and no client behind; the field desyncs are counted and
// shown for the developer to read (on a busy machine the compare still finds passing ones). A floor that cannot be
// played online or made yet gives "floorMade":false with the reason and exit code 3.
//
// With --liar the last client lies besides playing: every half second (every fifth second a burst of twenty at
// once) it sends a report of every kind that names what its player cannot reach or is dead to, other clients'
// players, ids gone or never given, and values past every table. Its own copies are not compared (it is not
// believed about them); the JSON line adds "refusedReports":{kind:n} (the server's refusals by kind, of every
// client), "honestRefusals" (those of the other clients), "lieKinds" (the kinds it lied in), "lieKindsNotRefused"
// (a list of those the server refused none of) and "serverRunning"; the exit code also asks for every lie kind
// refused and the server still running.
//
// Options: --clients N (4) --seconds T (20) --loss P (0) --lag MS (0) --jitter MS (0) --dup P (0) --seed S (1)
//          --play (the game itself, as above) --floor F --kind NAME (the floor --play plays)
//          --rejoin S --host-leaves S --game-over (the session's events, with --play)
//          --date MM-DD (the day the run goes by: the start camp has a winter feel late in December)
//          --liar (with --play: the last client also lies, below)
//          --verbose (write the client and server lines to logs/log.log under the current folder)
//          --help (print the options and exit; no run, no JSON line)

#include "app/ClientGui.h"
#include "base/Calendar.h"
#include "base/Log.h"
#include "combat/AttackScriptDatabase.h"
#include "combat/Weapon.h"
#include "entity/EntityFactory.h"
#include "entity/DamageInfo.h"
#include "entity/EntityHandler.h"
#include "entity/StatusEffect.h"
#include "entity/Unit.h"
#include "game/GameEngine.h"
#include "game/Kinds.h"
#include "game/ServiceHooks.h"
#include "input/Input.h"
#include "level/Level.h"
#include "level/RoomDatabase.h"
#include "level/RpcRecord.h"
#include "level/Tile.h"
#include "levelgen/FloorReport.h"
#include "net/ClientConnection.h"
#include "net/CopyFields.h"
#include "net/LagProxy.h"
#include "net/Packets.h"
#include "net/ReportRefusals.h"
#include "net/Server.h"
#include "net/Snapshot.h"
#include "net/wire/Message.h"
#include "player/Player.h"
#include "player/PlayerSetup.h"
#include "progression/Stats.h"
#include "resources/ResourceManager.h"
#include "ui/PlayerCustomizeMenu.h"

#include <SFML/System/Clock.hpp>
#include <SFML/System/Sleep.hpp>

#include <algorithm>
#include <array>
#include <bit>
#include <bitset>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <functional>
#include <iterator>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// ---- the session's events (--rejoin, --host-leaves, --game-over) ----

// The events a played run can script, besides its floor: a client that leaves and comes back, the host leaving,
// and the whole party falling.
struct SessionEvents {
    double rejoinAt = -1.0; // --rejoin S: the last client closes its game at second S on the floor
    double hostLeavesAt = -1.0; // --host-leaves S: the host leaves at second S on the floor
    bool gameOver = false; // --game-over: the whole party falls once the play on the floor is over
};

// How long the leaving client stays away before it joins again: well within the server's reconnect time.
constexpr int64_t AWAY_STEPS = 3 * 60;
// How long the rejoined player is watched walking on.
constexpr int64_t WALK_ON_STEPS = 5 * 60;
// How long the joiners may take to learn that the host left, and the party to get back to the camp.
constexpr int64_t HOST_GONE_LIMIT = 10 * 60;
constexpr int64_t GAME_OVER_LIMIT = 90 * 60;

// Takes one of the session's options at argv[i] (and its value): 1 when taken, 0 when it is not one of them,
// -1 for a bad value.
int parseSessionOption(int argc, char** argv, int& i, SessionEvents& events)
{
    const std::string arg = argv[i];
    if (arg == "--game-over") {
        events.gameOver = true;
        return 1;
    }
    if (arg != "--rejoin" && arg != "--host-leaves")
        return 0;
    char* end = nullptr;
    const double v = i + 1 < argc ? std::strtod(argv[i + 1], &end) : 0.0;
    if (i + 1 >= argc || end == argv[i + 1] || *end != '\0' || !std::isfinite(v) || v < 0.0 || v > 3600.0) {
        std::fprintf(stderr, "netcheck: %s needs a second of the play on the floor, 0 to 3600\n", arg.c_str());
        return -1;
    }
    ++i;
    (arg == "--rejoin" ? events.rejoinAt : events.hostLeavesAt) = v;
    return 1;
}

// The session's options against the others: they script a played run, and a client that leaves is not the
// host's own.
bool sessionOptionsFit(const SessionEvents& events, bool play, int32_t clients, double seconds)
{
    const bool any = events.rejoinAt >= 0.0 || events.hostLeavesAt >= 0.0 || events.gameOver;
    if (any && !play) {
        std::fprintf(stderr, "netcheck: --rejoin, --host-leaves and --game-over script a run with --play\n");
        return false;
    }
    if (events.rejoinAt >= 0.0 && clients < 2) {
        std::fprintf(stderr, "netcheck: --rejoin needs a client besides the host's (--clients 2 or more)\n");
        return false;
    }
    if (events.rejoinAt >= 0.0 && events.rejoinAt * 60.0 + AWAY_STEPS + WALK_ON_STEPS + 120 > seconds * 60.0) {
        std::fprintf(stderr, "netcheck: --rejoin S leaves the play too little time after S to come back and walk"
                             " on (S + 10 <= --seconds)\n");
        return false;
    }
    if (events.hostLeavesAt >= 0.0 && clients < 2) {
        std::fprintf(stderr, "netcheck: --host-leaves needs a client besides the host's (--clients 2 or more)\n");
        return false;
    }
    if (events.hostLeavesAt >= 0.0 && events.gameOver) {
        std::fprintf(stderr, "netcheck: --host-leaves and --game-over end the run each; choose one\n");
        return false;
    }
    return true;
}

struct Options {
    int32_t clients = 4;
    double seconds = 20.0;
    LagProxySettings proxy;
    bool play = false;
    // The floor --play plays: a kind by its levelgen name (empty: the one the floor number gives) and a floor
    // number (-1: none given).
    std::string floorKind;
    int32_t floor = -1;
    bool verbose = false;
    bool help = false;
    bool liar = false;
    // --boss: the party is sent to the floor's boss and fights it; --hard: hard mode is unlocked first.
    bool boss = false;
    bool hard = false;
    SessionEvents session;
};

const char* const USAGE
    = "usage: netcheck [options]\n"
      "Hosts a game on 127.0.0.1 and joins it with N clients through a proxy that spoils the line, for T\n"
      "seconds of handshake, chat and keep-alives. The last line of a run is one JSON object:\n"
      "  {\"clients\":N,\"connected\":c,\"reliableSent\":s,\"reliableDelivered\":d,\"outOfOrder\":o,\"timeouts\":t}\n"
      "The exit code is 0 when every client stayed connected and every chat line arrived once and in order\n"
      "(and, with --play, no desync and no client behind), 1 when not, 2 for a bad option or a host or proxy\n"
      "that could not start, 3 when the floor asked for cannot be played online or made yet (the line then\n"
      "says \"floorMade\":false and why).\n"
      "\n"
      "options:\n"
      "  --clients N    clients that join, 1 to 4 (4)\n"
      "  --seconds T    length of the run in seconds, 1 to 3600 (20); with --play, of the play on the floor,\n"
      "                 after the joins and the start camp (which take at most a minute more)\n"
      "  --loss P       chance that a datagram is dropped, 0 to 1 (0)\n"
      "  --lag MS       delay of every datagram and stream chunk in milliseconds (0)\n"
      "  --jitter MS    up to this many milliseconds more for each datagram, which reorders them (0)\n"
      "  --dup P        chance that a datagram is sent twice, 0 to 1 (0)\n"
      "  --seed S       seed of the proxy's dice and, with --play, of the floor played (1)\n"
      "  --play         the game itself: the party meets in the start camp and leaves it for a floor with its\n"
      "                 monsters, where every client's player walks, jumps and attacks by a script; the JSON\n"
      "                 line adds the floor (\"floorKind\", \"floor\", \"floorMade\"), the weight of the game\n"
      "                 updates, \"replicatedKinds\" (per kind, the entities of the floor the server held and\n"
      "                 replicated) and the desyncs, \"desyncs\" and \"desyncsByKind\": entities the server\n"
      "                 replicates that a client lacks, holds with another kind or places more than a tile away\n"
      "                 once it has had time to receive them, and copies of entities the server no longer holds;\n"
      "                 and fields kept otherwise, \"fieldDesyncs\" and \"desyncsByField\" (by kind and field;\n"
      "                 shown, not asked for by the exit code): a copy's state words it does not give back as it\n"
      "                 was sent them, a player's stats, level, items or equipment against the server's, the\n"
      "                 party's gold, experience and level against those of the update the client applied;\n"
      "                 each client is compared when it applies an update taken after the script stopped\n"
      "                 (waiting up to 10 s for one), and \"clientsBehind\" counts those that had none\n"
      "  --floor F      with --play: the floor number of the run to play, as levelgen numbers them: without\n"
      "                 --kind 0-8 the main line, 9-11 the islands, 12 and above the final fight (0); the\n"
      "                 run has met the act's bosses in their order on the act's floors before it\n"
      "  --kind NAME    with --play: the kind of floor to play by its levelgen name (levelgen --help lists\n"
      "                 them; a branch takes the floor it lies below); \"camp\" plays the start camp itself\n"
      "  --liar         with --play and 2 clients or more: the last client also lies, sending every kind of report\n"
      "                 with far, gone and foreign ids, other players' ids, values past every table and bursts;\n"
      "                 its copies are not compared, the JSON line adds \"refusedReports\" (the server's\n"
      "                 refusals by kind), \"honestRefusals\" (those of the other clients), \"lieKinds\",\n"
      "                 \"lieKindsNotRefused\" (the kinds lied in that none was refused of) and \"serverRunning\",\n"
      "                 and the exit code asks for every lie refused and the server running on\n"
      "  --rejoin S     with --play: the last client closes its game at second S of the play on the floor and\n"
      "                 starts it again to join 3 s later; the JSON line adds \"rejoin\": its character kept\n"
      "                 while it was away, back in its slot where it stood, the run timer kept, walking on\n"
      "  --host-leaves S with --play: the host leaves at second S of the play on the floor (the play ends\n"
      "                 there); \"hostLeaves\" counts the joiners told within 10 s, and the slowest\n"
      "  --game-over    with --play: once the play on the floor is over the whole party falls; \"gameOver\"\n"
      "                 says whether the run ended on every screen with the same causes of death and started\n"
      "                 again in the start camp with the whole party\n"
      "  --boss         with --play: once the party is on the floor the server sends every player to the floor's\n"
      "                 boss by a slow teleport and the scripts fight it (walk to it, strike, jump) until it\n"
      "                 falls, the party falls or --seconds run out; the JSON line adds \"boss\": its kind,\n"
      "                 \"outcome\" (\"bossFell\", \"partyFell\", \"timeUp\", or \"noBoss\" for a floor whose boss never\n"
      "                 came), the seconds fought, the boss's hit\n"
      "                 points left and \"ok\" (a boss was found and the whole party came to it)\n"
      "  --hard         with --play: hard mode is unlocked as beating the game unlocks it, so the start camp\n"
      "                 holds the hard-mode lever; the JSON line adds \"hardModeLever\" (on the server, and the\n"
      "                 clients that held a copy of it in the camp), which the exit code asks for\n"
      "  --date MM-DD   the day the run goes by (the start camp's winter feel), instead of TARNVEL_DATE or today\n"
      "  --verbose      write the client and server lines to logs/log.log under the current folder\n"
      "  --help         print this and exit\n";

bool parseOptions(int argc, char** argv, Options& options)
{
    static const char* const VALUE_OPTIONS[]
        = { "--clients", "--seconds", "--loss", "--lag", "--jitter", "--dup", "--seed", "--floor" };
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--verbose") {
            options.verbose = true;
            continue;
        }
        if (arg == "--play") {
            options.play = true;
            continue;
        }
        if (arg == "--liar") {
            options.liar = true;
            continue;
        }
        if (arg == "--boss" || arg == "--hard") {
            (arg == "--boss" ? options.boss : options.hard) = true;
            continue;
        }
        if (arg == "--help" || arg == "-h") {
            options.help = true;
            continue;
        }
        if (arg == "--date") {
            Calendar::Date date;
            if (i + 1 >= argc || !Calendar::parse(argv[i + 1], date)) {
                std::fprintf(stderr, "netcheck: --date needs a day of the year as MM-DD\n");
                return false;
            }
            Calendar::pin(date);
            ++i;
            continue;
        }
        if (const int taken = parseSessionOption(argc, argv, i, options.session); taken != 0) {
            if (taken < 0)
                return false;
            continue;
        }
        if (arg == "--kind") {
            if (i + 1 >= argc || !findFloorKind(argv[i + 1])) {
                std::fprintf(stderr, "netcheck: --kind needs a floor kind that levelgen --help lists\n");
                return false;
            }
            options.floorKind = argv[++i];
            continue;
        }
        if (std::find(std::begin(VALUE_OPTIONS), std::end(VALUE_OPTIONS), arg) == std::end(VALUE_OPTIONS)) {
            std::fprintf(stderr, "netcheck: unknown option %s\n", arg.c_str());
            return false;
        }
        char* end = nullptr;
        const double v = i + 1 < argc ? std::strtod(argv[i + 1], &end) : 0.0;
        if (i + 1 >= argc || end == argv[i + 1] || *end != '\0' || std::isnan(v)) {
            std::fprintf(stderr, "netcheck: bad or missing value for %s\n", arg.c_str());
            return false;
        }
        ++i;
        if (arg == "--clients") {
            options.clients = static_cast<int32_t>(std::clamp(v, 1.0, 4.0));
        } else if (arg == "--seconds") {
            options.seconds = std::clamp(v, 1.0, 3600.0);
        } else if (arg == "--loss") {
            options.proxy.loss = std::clamp(v, 0.0, 1.0);
        } else if (arg == "--lag") {
            options.proxy.lagMilliseconds = static_cast<int32_t>(std::clamp(v, 0.0, 5000.0));
        } else if (arg == "--jitter") {
            options.proxy.jitterMilliseconds = static_cast<int32_t>(std::clamp(v, 0.0, 5000.0));
        } else if (arg == "--dup") {
            options.proxy.duplicate = std::clamp(v, 0.0, 1.0);
        } else if (arg == "--floor") {
            if (v < 0.0 || v > 1000000.0 || v != std::floor(v)) {
                std::fprintf(stderr, "netcheck: --floor needs a whole number from 0 to 1000000\n");
                return false;
            }
            options.floor = static_cast<int32_t>(v);
        } else {
            options.proxy.seed = static_cast<uint32_t>(std::clamp(v, 0.0, 4294967295.0));
        }
    }
    if (!sessionOptionsFit(options.session, options.play, options.clients, options.seconds))
        return false;
    if ((!options.floorKind.empty() || options.floor >= 0) && !options.play) {
        std::fprintf(stderr, "netcheck: --floor and --kind choose the floor that --play plays\n");
        return false;
    }
    if ((options.boss || options.hard) && !options.play) {
        std::fprintf(stderr, "netcheck: --boss and --hard change a run with --play\n");
        return false;
    }
    if (options.boss && (options.floorKind == "camp" || options.session.hostLeavesAt >= 0.0)) {
        std::fprintf(stderr, "netcheck: --boss plays a floor with a boss to the end of the fight (not the camp, and"
                             " the host stays)\n");
        return false;
    }
    if (options.liar && (!options.play || options.clients < 2)) {
        std::fprintf(stderr, "netcheck: --liar needs --play and at least 2 clients\n");
        return false;
    }
    if (!options.floorKind.empty() && options.floor >= 0
        && !findFloorKind(options.floorKind)->acceptsFloor(options.floor)) {
        std::fprintf(stderr, "netcheck: a floor of kind %s is never floor %d (levelgen --help lists the kinds)\n",
            options.floorKind.c_str(), options.floor);
        return false;
    }
    return true;
}

constexpr int64_t STEP_MICROSECONDS = 16667;
const std::string CHAT_PREFIX = "netcheck ";

struct TestClient {
    std::unique_ptr<GameEngine> engine = std::make_unique<GameEngine>();
    std::unique_ptr<ClientConnection> connection;
    // The client's controller: slot 0, whose actions the script sets each step.
    std::unique_ptr<Input> input;
    bool started = false;
    bool wasInGame = false;
    bool lost = false;
    // Its copies were compared with what the server held (--play).
    bool compared = false;
    // The places its own player took in the last steps, newest last (--play).
    std::deque<sf::Vector2f> ownPlaces;
    // What its own player held (stats, level, items, equipment) in the same steps, newest last (--play).
    std::deque<copy_fields::PlayerRecord> ownRecords;
    int32_t nextLine = 0;
    // Per origin client: the number of the last line taken from it.
    std::map<int32_t, int32_t> lastFrom;
    uint64_t chatRead = 0; // lines of the chat log read, counted from the connection's start
};

// ---- the game itself (--play) ----

// The game's data as its start loads it: the kinds, the world and the attack file. They are read from the
// current folder when it holds the world ("rooms.json"), else from the build's run folder beside the tool's
// folder, which then becomes the current folder (the attack file is read from there).
bool loadGameData(const char* self)
{
    if (!std::filesystem::exists("rooms.json")) {
        std::error_code error;
        const std::filesystem::path tool = std::filesystem::canonical("/proc/self/exe", error);
        const std::filesystem::path base = error ? std::filesystem::path(self).parent_path() : tool.parent_path();
        const std::filesystem::path run = base.parent_path() / "run";
        if (!std::filesystem::exists(run / "rooms.json"))
            return false;
        std::filesystem::current_path(run, error);
        if (error)
            return false;
    }
    Entity::initEntityStringIdentifiers();
    registerGameKinds();
    registerServiceHooks();
    const auto world = std::make_shared<RoomDatabase>(true, "rooms.json");
    if (world->countAllRooms() == 0)
        return false;
    ResourceManager::setBuiltInRoomDatabase(world);
    AttackScriptDatabase::initialize();
    return true;
}

// How the server's run reaches the floor asked for: the way a run comes to it when the party leaves the start
// camp (the floor number it stands at, and the branch, arena or final-fight mark a run sets on its way), or
// none. The start camp itself is played without leaving it.
struct FloorPlan {
    enum Way { NEXT_FLOOR, BRANCH, ARENA, FINAL_FIGHT, CAMP, NOT_ONLINE };
    std::string kind;
    int32_t floor = -1;
    Way way = NEXT_FLOOR;
    std::string whyNot; // NOT_ONLINE: why an online run never plays the kind
};

FloorPlan planFloor(const Options& options)
{
    const FloorKind* kind
        = options.floorKind.empty() ? floorKindOfFloor(std::max(options.floor, 0)) : findFloorKind(options.floorKind);
    FloorPlan plan;
    plan.kind = kind->name;
    plan.floor = options.floor >= 0 ? options.floor : kind->defaultFloor;
    const std::string& name = kind->name;
    if (name == "main" || name == "islands" || (name == "final" && plan.floor >= 0)) {
        plan.way = FloorPlan::NEXT_FLOOR;
    } else if (name == "final") {
        plan.way = FloorPlan::FINAL_FIGHT;
    } else if (name == "arena") {
        plan.way = FloorPlan::ARENA;
    } else if (name == "camp") {
        plan.way = FloorPlan::CAMP;
    } else if (name == "tutorial") {
        plan.way = FloorPlan::NOT_ONLINE;
        plan.whyNot = "the tutorial is played alone: an online run never enters it";
    } else if (name.rfind("intermission-", 0) == 0) {
        plan.way = FloorPlan::NOT_ONLINE;
        plan.whyNot = "a run enters an intermission only from the floor before it, whose kind chooses it";
    } else {
        plan.way = FloorPlan::BRANCH;
    }
    return plan;
}

// The script of one client's player, by step: walk right, jump, attack, walk left, jump, attack, around again.
// The clients start at different points of it, so that they do not move as one. An action is pressed when it
// is down in a step and was up in the one before: the attacks and jumps are short taps.
std::bitset<ACTION_COUNT> scriptedActions(int64_t step, size_t client)
{
    constexpr int64_t CYCLE = 240;
    const int64_t t = (step + static_cast<int64_t>(client) * 61) % CYCLE;
    std::bitset<ACTION_COUNT> actions;
    if (t < 70)
        actions.set(ACTION_RIGHT);
    else if (t >= 120 && t < 190)
        actions.set(ACTION_LEFT);
    if ((t >= 40 && t < 52) || (t >= 160 && t < 172))
        actions.set(ACTION_JUMP);
    if ((t >= 80 && t < 115) || (t >= 200 && t < 235))
        actions.set(ACTION_MELEE, t % 8 < 3);
    return actions;
}

// ---- the boss fight (--boss) ----

std::string kindName(EntityType type);

// The floor's boss and the party's fight with it: the party is sent to it once every client's player stands on the
// floor, and the fight ends when the boss falls, the whole party does or the play's time runs out.
struct BossFight {
    bool wanted = false;
    std::weak_ptr<Entity> boss;
    std::string kind; // the boss's kind identifier; empty while none was found
    bool sent = false; // the party was sent to it
    int64_t sentStep = -1;
    int64_t endStep = -1;
    std::string outcome = "timeUp";
    float hpLeft = 0.f;
    float maxHp = 0.f;
    // The players that came within reach of the boss after they were sent.
    std::set<size_t> arrived;
    size_t party = 0;

    bool over() const { return endStep >= 0; }
    bool ok() const { return !kind.empty() && sent && party > 0 && arrived.size() == party; }

    std::string json() const
    {
        const double seconds = sentStep >= 0 && endStep >= 0 ? static_cast<double>(endStep - sentStep) / 60.0 : 0.0;
        char buffer[384];
        std::snprintf(buffer, sizeof buffer,
            ",\"boss\":{\"kind\":\"%s\",\"outcome\":\"%s\",\"seconds\":%.1f,\"hpLeft\":%d,\"maxHp\":%d,"
            "\"arrived\":%zu,\"party\":%zu,\"ok\":%s}",
            kind.empty() ? "none" : kind.c_str(), kind.empty() ? "noBoss" : outcome.c_str(), seconds,
            static_cast<int>(std::lround(std::max(hpLeft, 0.f))), static_cast<int>(std::lround(maxHp)), arrived.size(),
            party, ok() ? "true" : "false");
        return buffer;
    }
};

// The floor's boss: of the living boss units of the level, the one with the most hit points (a boss made of parts
// counts its main body).
std::shared_ptr<Entity> findBoss(const GameEngine& engine, const Level* floor)
{
    std::shared_ptr<Entity> best;
    for (const std::shared_ptr<Entity>& entity : engine.entities) {
        const auto* unit = dynamic_cast<const Unit*>(entity.get());
        if (!unit || !unit->isBoss || unit->dead || unit->level != floor)
            continue;
        if (!best || unit->maxHp > best->maxHp)
            best = entity;
    }
    return best;
}

// A place for a player of the given height to stand near the boss: open tiles above a solid one, three to twelve
// tiles to either side of the boss's centre, the nearest first; the boss's own place when none is open.
sf::Vector2f placeBesideBoss(const Level& level, const Entity& boss, float playerHeight, size_t slot)
{
    const int cx = static_cast<int>(std::floor(boss.getCenterX() / 16.f));
    const int cy = static_cast<int>(std::floor((boss.y + boss.height - 1.f) / 16.f));
    const int rise = static_cast<int>(std::ceil(playerHeight / 16.f));
    const auto open = [&](int tx, int ty) {
        const Tile* tile = level.getTile(tx, ty);
        return tile && !tile->solid;
    };
    for (int reach = 3; reach <= 12; ++reach) {
        for (const int side : { slot % 2 == 0 ? -1 : 1, slot % 2 == 0 ? 1 : -1 }) {
            const int tx = cx + side * reach;
            for (int ty = cy - 6; ty <= cy + 6; ++ty) {
                const Tile* below = level.getTile(tx, ty + 1);
                if (!below || !below->solid)
                    continue;
                bool room = true;
                for (int up = 0; up < rise && room; ++up)
                    room = open(tx, ty - up);
                if (room)
                    return { static_cast<float>(tx * 16 + 3), static_cast<float>((ty + 1) * 16) - playerHeight - 1.f };
            }
        }
    }
    return { boss.x, boss.y };
}

// One step of the fight on the server's side, once the party stands on the floor: once the boss is
// found, every client's player is sent to a place beside it by the server's slow teleport (which the player's
// own machine runs); then the fight's end is watched. True in the step the fight ends.
bool stepBossFight(BossFight& fight, Server& server, const Level* floor, size_t clients)
{
    GameEngine& engine = *server.gameEngine;
    if (fight.over() || !floor || engine.currLevel.get() != floor)
        return false;
    if (!fight.sent) {
        // A floor whose boss comes later (the final floor's, once the lift has arrived) is searched every step.
        const std::shared_ptr<Entity> boss = findBoss(engine, floor);
        if (!boss)
            return false;
        fight.boss = boss;
        fight.kind = kindName(boss->type);
        fight.maxHp = boss->maxHp;
        fight.party = clients;
        for (size_t slot = 0; slot < server.clientData.size(); ++slot) {
            const ClientData* record = server.clientData[slot].get();
            if (!record || !record->active || !record->player)
                continue;
            Player& player = *record->player;
            player.pendingSlowTeleports.push_back(placeBesideBoss(*floor, *boss, player.height, slot));
        }
        fight.sent = true;
        LOG(L_INFO) << "netcheck: the party is sent to " << fight.kind << " at (" << boss->x << ", " << boss->y << ")";
        return false;
    }
    const std::shared_ptr<Entity> boss = fight.boss.lock();
    fight.hpLeft = boss ? boss->hp : 0.f;
    bool partyStanding = false;
    for (size_t slot = 0; slot < server.clientData.size(); ++slot) {
        const ClientData* record = server.clientData[slot].get();
        if (!record || !record->active || !record->player)
            continue;
        const Player& player = *record->player;
        if (!player.dead && !player.isSkeleton && !player.isOutOfPlay())
            partyStanding = true;
        if (boss && std::fabs(player.getCenterX() - boss->getCenterX()) < 16.f * 16.f
            && std::fabs(player.getCenterY() - boss->getCenterY()) < 16.f * 10.f)
            fight.arrived.insert(slot);
    }
    if (!boss || boss->dead || boss->level != floor) {
        fight.outcome = "bossFell";
        fight.hpLeft = 0.f;
        return true;
    }
    if (!partyStanding || engine.gameOver) {
        fight.outcome = "partyFell";
        return true;
    }
    return false;
}

// A player's script in the fight: walk to the boss, strike at it from close by, jump now and then (and when the boss
// stands higher), so that the party meets what the boss does.
std::bitset<ACTION_COUNT> fightActions(int64_t step, size_t client, const Entity& player, const Entity& boss)
{
    std::bitset<ACTION_COUNT> actions;
    const float dx = boss.getCenterX() - player.getCenterX();
    const float dy = boss.getCenterY() - player.getCenterY();
    const int64_t t = step + static_cast<int64_t>(client) * 17;
    const float close = 12.f + boss.width / 2.f;
    if (std::fabs(dx) > close)
        actions.set(dx > 0.f ? ACTION_RIGHT : ACTION_LEFT);
    else if (t % 40 < 4)
        actions.set(dx > 0.f ? ACTION_RIGHT : ACTION_LEFT); // turns to face it
    if (std::fabs(dx) < close + 40.f)
        actions.set(ACTION_MELEE, t % 8 < 3);
    if (t % 90 < 12 || (dy < -32.f && t % 30 < 12))
        actions.set(ACTION_JUMP);
    return actions;
}

// The host's part of a client joining: its player in the server's game, made as the character-creation stage
// makes one (beside the caravan of the start camp) while the run starts, else at the floor's entrance as a new
// run places the party. Each client plays a class of its own.
void seatArrivals(Server& server)
{
    GameEngine& engine = *server.gameEngine;
    if (!engine.currLevel)
        return;
    auto* stage = dynamic_cast<PlayerCustomizeMenu*>(engine.playerCustomizeMenu.get());
    bool seated = false;
    for (size_t slot = 0; slot < server.clientData.size() && slot < engine.players.size(); ++slot) {
        ClientData* record = server.clientData[slot].get();
        if (!record || !record->active || record->player)
            continue;
        const auto playerClass = static_cast<PlayerClass>(slot % CLASS_RANGER);
        if (!engine.players[slot]) {
            if (engine.runStarting && stage) {
                Level* level = stage->caravan && stage->caravan->level ? stage->caravan->level : engine.currLevel.get();
                stage->addPlayer(static_cast<int>(slot), level, playerClass, 0, -1);
            } else {
                sf::Vector2i entrance(0, 0);
                if (!engine.currLevel->entrances.empty())
                    entrance = engine.currLevel->entrances.front();
                const float x = static_cast<float>(entrance.x * 16 + 70 + 15 * static_cast<int>(slot));
                const float y = static_cast<float>(entrance.y * 16 + 5);
                std::shared_ptr<Player> player = createPlayer(engine.currLevel.get(), x, y, playerClass, 0, 0);
                if (slot < engine.playerMenus.size() && engine.playerMenus[slot])
                    player->setPlayerMenu(engine.playerMenus[slot]);
                engine.players[slot] = player;
            }
        }
        std::shared_ptr<Player> player = engine.players[slot];
        if (!player)
            continue;
        player->playerIndex = static_cast<uint8_t>(slot);
        player->spawnLock = false;
        player->controlsLocked = false;
        record->player = player;
        seated = true;
    }
    if (seated)
        initAllPlayersBaseStats(std::vector<std::shared_ptr<Player>>(engine.players));
}

// Whether every client that joins has its player in the server's game.
bool partySeated(const Server& server, size_t expectedClients)
{
    size_t ready = 0;
    for (const auto& record : server.clientData)
        if (record && record->active && record->player)
            ++ready;
    return ready == expectedClients;
}

// The party leaves the start camp together once every client that joined has its player, as when the first
// of them walks through the camp's exit: the fade-out, then the server's step loads the next floor. The start
// camp itself is played without leaving it.
void leaveCampWhenReady(Server& server, size_t expectedClients, const FloorPlan& plan)
{
    GameEngine& engine = *server.gameEngine;
    if (plan.way == FloorPlan::CAMP || !engine.currLevel || !engine.runStarting || engine.fadeOut)
        return;
    if (partySeated(server, expectedClients))
        engine.transitionLevel();
}

// Once the party is leaving the start camp (whoever led it out), the run is set to reach the planned floor, as a
// run that came to it would stand: at its floor number, with the branch, arena or final fight coming next, and
// the floor's seed. True when the party is leaving.
bool steerToFloor(GameEngine& engine, const FloorPlan& plan, uint32_t floorSeed)
{
    if (!engine.runStarting || !engine.fadeOut || plan.way == FloorPlan::CAMP)
        return false;
    engine.floorIndex = std::max(plan.floor, 0);
    engine.branchPending = plan.way == FloorPlan::BRANCH;
    engine.arenaPending = plan.way == FloorPlan::ARENA;
    engine.finalFightPending = plan.way == FloorPlan::FINAL_FIGHT;
    engine.levelSeed = static_cast<int32_t>(floorSeed);
    // Such a run met a boss on each floor of the act before this one: the act's bosses in their order, so that the
    // third floor of an act holds the boss a run meets last.
    if (plan.way == FloorPlan::NEXT_FLOOR && plan.floor >= 0) {
        std::set<EntityType> met;
        if (const std::array<EntityType, 3>* bosses = LevelGenerator::actBosses(plan.floor / 3)) {
            for (int i = 0; i < plan.floor % 3; ++i)
                met.insert((*bosses)[static_cast<size_t>(i)]);
        }
        engine.levelGenerator.setSpawnedBosses(met);
    }
    return true;
}

// One step of a networked client's game after its connection's update, in the order the game's client keeps:
// the input pass (its own player takes the controller), the engine's rules, then the world, where replicated
// entities move towards the server's states and only the own player is stepped.
void stepClientGame(TestClient& client, const std::bitset<ACTION_COUNT>& actions)
{
    ClientConnection& c = *client.connection;
    GameEngine& engine = *client.engine;
    // The server started a new run (or the client joined before it had a floor): the client starts its own start
    // camp without players, as the game's client does on its next step; each player is made there.
    if (engine.newGamePending) {
        engine.newGamePending = false;
        if (engine.playerCustomizeMenu) {
            engine.playerCustomizeMenu->open(engine.networked, static_cast<int>(c.myPlayerIndex), false);
            engine.playerCustomizeMenu->park();
        }
        engine.cleanUp();
        engine.runFinished = false;
        engine.newGame({}, {}, {});
    }
    InputController& pad = client.input->controllers[0];
    pad.previousActions = pad.currentActions;
    pad.currentActions = actions;

    const bool inGame = c.netState == ClientConnection::CLIENT_IN_GAME;
    const size_t mine = c.myPlayerIndex;
    const bool hasPlayer = inGame && mine < engine.players.size() && engine.players[mine];
    if (hasPlayer)
        engine.handlePlayerInput(*client.input, static_cast<int>(mine), 0);
    if (inGame)
        c.queueInputFrame(client.input->getActionMask(), hasPlayer);
    engine.step();
    if (!engine.networked || !engine.currLevel || !engine.gameUpdateReceived)
        return;
    EntityHandler::interpolate(engine.entities, engine.broadPhaseTree, c.netEntities);
    if (hasPlayer && c.myPlayer) {
        const std::shared_ptr<Entity> own = c.myPlayer;
        EntityHandler::entityStep(own, false);
        EntityHandler::collideWithTiles(own);
    }
    EntityHandler::collide(engine.entities, engine.broadPhaseTree, {}, true);
    engine.currLevel->step(nullptr);
    // The level's entry fade runs with the drawing, one frame per step here; the client holds it while its
    // intermission flag and the server's fade differ (no server sends its fade, so only the flag counts).
    if (engine.fadeIn)
        advanceLevelFadeIn(engine, 1.0f, engine.inIntermission, false);
}

// ---- what the server holds, and what the clients hold of it ----

// Whether clients make copies of the kind (its line in the kind table).
bool madeByClients(EntityType type)
{
    const int32_t value = static_cast<int32_t>(type);
    return value >= 0 && value < ENTITY_TYPE_COUNT && EntityFactory::getKind(type).fromNetwork;
}

// Kinds whose client copies come from game events alone: the server holds them but sends no state of them.
bool travelsByEventsOnly(EntityType type)
{
    return type == EntityType::COMBAT_TEXT;
}

// Whether every client should hold a copy of the server's entity: clients make its kind or it carries the
// replication mark, and it is neither a kind that travels by events only nor a weapon in a wielder's hand
// (the wielder's copy shows it).
bool replicatedByServer(const Entity& entity)
{
    if (travelsByEventsOnly(entity.type))
        return false;
    if (entity.type == EntityType::WEAPON) {
        const auto* weapon = dynamic_cast<const Weapon*>(&entity);
        if (weapon && weapon->parent)
            return false;
    }
    return entity.networked || madeByClients(entity.type);
}

std::string kindName(EntityType type)
{
    const char* identifier = entityTypeIdentifier(static_cast<int>(type));
    return *identifier != '\0' ? std::string(identifier) : "kind " + std::to_string(static_cast<int>(type));
}

// One entity of the server's game at one moment. An entity is known by a serial number of its own for as long
// as it lives (its address may go to another entity after it, and its network id may change).
struct Sighting {
    uint64_t serial = 0;
    int64_t firstSeen = 0; // the server clock at which the entity was first seen
    int32_t netId = -1;
    EntityType type = EntityType::PLAYER;
    float x = 0.f;
    float y = 0.f;
    bool dead = false;
    bool replicated = false;
};

// The server's game at one server clock: every entity it replicates or has marked.
struct Moment {
    int64_t clock = 0;
    std::vector<Sighting> entities;
    copy_fields::PartyRecord party; // the party's record the server's updates carried at this clock
    std::vector<std::optional<copy_fields::PlayerRecord>> players; // the server's record of each player slot
};

// What the server's game held over the last seconds of the run, noted once per step, and the entities of the
// played floor it replicated, by kind.
class ServerWatch {
public:
    // Long enough for the settle time, the wait for the slowest client's update and the time its copies take
    // to catch up.
    static constexpr int64_t KEPT = 20000000;

    void note(const Server& server, bool playedFloor)
    {
        const GameEngine& engine = *server.gameEngine;
        if (!moments.empty() && moments.back().clock == server.clock)
            moments.pop_back();
        Moment& moment = moments.emplace_back();
        moment.clock = server.clock;
        moment.party = copy_fields::partyRecordOf(engine);
        for (const std::shared_ptr<Player>& player : engine.players)
            moment.players.push_back(player ? std::optional(copy_fields::playerRecordOf(*player)) : std::nullopt);
        for (const std::shared_ptr<Entity>& entity : engine.entities) {
            if (!entity)
                continue;
            const bool replicated = replicatedByServer(*entity);
            if (!replicated && !entity->networked)
                continue;
            auto found = known_.find(entity.get());
            if (found == known_.end() || found->second.entity.expired()) {
                Known fresh;
                fresh.entity = entity;
                fresh.serial = nextSerial_++;
                fresh.firstSeen = server.clock;
                found = known_.insert_or_assign(entity.get(), fresh).first;
            }
            Sighting& seen = moment.entities.emplace_back();
            seen.serial = found->second.serial;
            seen.firstSeen = found->second.firstSeen;
            seen.netId = entity->networked ? entity->netId : -1;
            seen.type = entity->type;
            seen.x = entity->x;
            seen.y = entity->y;
            seen.dead = entity->dead;
            seen.replicated = replicated;
            if (replicated && playedFloor && counted_.insert(seen.serial).second)
                ++replicatedKinds[kindName(entity->type)];
        }
        while (!moments.empty() && moments.front().clock < server.clock - KEPT)
            moments.pop_front();
        if (++notes_ % 600 == 0)
            std::erase_if(known_, [](const auto& entry) { return entry.second.entity.expired(); });
    }

    std::deque<Moment> moments;
    std::map<std::string, int64_t> replicatedKinds;

private:
    struct Known {
        std::weak_ptr<Entity> entity;
        uint64_t serial = 0;
        int64_t firstSeen = 0;
    };
    std::unordered_map<const Entity*, Known> known_;
    std::set<uint64_t> counted_;
    uint64_t nextSerial_ = 1;
    int64_t notes_ = 0;
};

struct DesyncCount {
    int64_t compared = 0;
    int64_t total = 0;
    std::map<std::string, int64_t> byKind;
    // Per kind (and "party" for the party's record), the fields a client's copies lost or kept otherwise.
    std::map<std::string, std::map<std::string, int64_t>> byField;
    void add(EntityType type)
    {
        ++total;
        ++byKind[kindName(type)];
    }
    // Fields kept otherwise are counted apart from the entities missing or misplaced (fields).
    int64_t fields = 0;
    void addField(const std::string& kind, const std::string& field)
    {
        ++fields;
        ++byField[kind][field];
    }
};

// What a client's game keeps, field by field, in the step in which it applied the update it is compared on (before
// its copies step on): every copy of the update's entities against the state that brought it (what it draws from),
// except the client's own player, which sends its state rather than takes it; every player the client holds against
// the server's record of him (stats, level, items, equipment); and the party's gold and experience.
// A copy the compared update has just made has not stepped into its first state yet (it shows what it was made
// with until its first step): copies not in heldBefore (those the client held before it applied the update) are left
// out. A client that is behind (heldBefore null) applied its last update long before: its copies have run on by
// themselves since, so only its players and party are compared (it counts as behind).
void countFieldDesyncs(const ClientConnection& c, const GameEngine& client, const GameEngine& server,
    const ServerWatch& watch, const std::deque<copy_fields::PlayerRecord>& ownRecords,
    const std::set<const Entity*>* heldBefore, DesyncCount& count)
{
    const size_t slot = c.myPlayerIndex;
    if (c.lastSnapshot && heldBefore) {
        // Per entity number, the states of it the client took in over the last second, and at least in its last
        // few updates, newest first: a copy that smooths its way through them (a remote player walks through the
        // last three it took, however long a lossy line took to bring them) may show any of them.
        std::vector<const Snapshot*> recent;
        for (const Snapshot& snapshot : c.snapshots)
            if (snapshot.valid && snapshot.frame <= c.lastSnapshot->frame)
                recent.push_back(&snapshot);
        std::sort(recent.begin(), recent.end(), [](const Snapshot* a, const Snapshot* b) { return a->frame > b->frame; });
        constexpr size_t SMOOTHED_UPDATES = 4;
        for (size_t kept = 0; kept < recent.size(); ++kept)
            if (kept >= SMOOTHED_UPDATES && recent[kept]->serverTime < c.lastSnapshot->serverTime - 1000000) {
                recent.resize(kept);
                break;
            }
        std::unordered_map<int32_t, std::vector<const EntityState*>> sentOf;
        for (const Snapshot* snapshot : recent)
            for (int32_t i = 0; i < snapshot->count; ++i) {
                const EntityState& state = snapshot->entities[static_cast<size_t>(i)];
                sentOf[state.number].push_back(&state);
            }
        for (int32_t i = 0; i < c.lastSnapshot->count; ++i) {
            const EntityState& sent = c.lastSnapshot->entities[static_cast<size_t>(i)];
            const auto copy = c.netEntities.find(sent.number);
            if (copy == c.netEntities.end() || !copy->second || copy->second == c.myPlayer
                || static_cast<int32_t>(copy->second->type) != sent.type
                || !heldBefore->contains(copy->second.get()))
                continue;
            std::vector<const EntityState*>& states = sentOf[sent.number];
            std::erase_if(states, [&](const EntityState* state) { return state->type != sent.type; });
            for (const copy_fields::FieldLost& lost : copy_fields::stateFieldsLost(states, *copy->second)) {
                count.addField(kindName(copy->second->type), lost.field);
                LOG(L_INFO) << "netcheck: client " << slot << "'s " << kindName(copy->second->type) << " "
                            << sent.number << " does not keep the " << lost.field << " it was sent: 0x" << std::hex
                            << lost.sent << " sent, 0x" << lost.kept << " kept" << std::dec;
            }
        }
    }
    for (size_t p = 0; p < server.players.size() && p < client.players.size(); ++p) {
        const Player* original = server.players[p].get();
        const Player* mine = client.players[p].get();
        if (!original || !mine)
            continue;
        // The client's own player leads the server's record of him, which follows its reports: the server's is held
        // to what the client's held over its last steps. Another player's record reaches the client a line's delay
        // after the server's changed: the client's is held to what the server's was over its last two seconds.
        std::vector<std::string> differing;
        if (mine == c.myPlayer.get()) {
            std::vector<copy_fields::PlayerRecord> held { copy_fields::playerRecordOf(*mine) };
            held.insert(held.end(), ownRecords.begin(), ownRecords.end());
            differing = copy_fields::playerFieldsDiffering(copy_fields::playerRecordOf(*original), held);
        } else {
            std::vector<copy_fields::PlayerRecord> held { copy_fields::playerRecordOf(*original) };
            const int64_t since = watch.moments.empty() ? 0 : watch.moments.back().clock - 2000000;
            for (const Moment& moment : watch.moments)
                if (moment.clock >= since && p < moment.players.size() && moment.players[p])
                    held.push_back(*moment.players[p]);
            differing = copy_fields::playerFieldsDiffering(copy_fields::playerRecordOf(*mine), held);
        }
        for (const std::string& field : differing) {
            count.addField(kindName(EntityType::PLAYER), field);
            LOG(L_INFO) << "netcheck: client " << slot << "'s player " << p << " differs from the server's in "
                        << field;
        }
    }
    // The party's record travels in every update's header: the client holds the one of the last update it applied,
    // which the server took at that update's clock (or in the step before it).
    copy_fields::PartyRecord sentParty = copy_fields::partyRecordOf(server);
    if (c.lastSnapshot) {
        std::vector<copy_fields::PartyRecord> taken;
        for (const Moment& moment : watch.moments) {
            if (moment.clock > c.lastSnapshot->serverTime)
                break;
            taken.push_back(moment.party);
            if (taken.size() > 2)
                taken.erase(taken.begin());
        }
        const copy_fields::PartyRecord mine = copy_fields::partyRecordOf(client);
        if (!taken.empty())
            sentParty = std::find(taken.begin(), taken.end(), mine) != taken.end() ? mine : taken.back();
    }
    for (const std::string& field : copy_fields::partyFieldsDiffering(sentParty, copy_fields::partyRecordOf(client))) {
        count.addField("party", field);
        LOG(L_INFO) << "netcheck: client " << slot << "'s party differs from the server's in " << field;
    }
}

// A tile: a copy further than this from the server's entity on either axis strays.
constexpr float DESYNC_TOLERANCE = 16.0f;
// How long a client's copies may take to reach the last state it applied (their own smoothing: a remote player
// walks through the last states it received at the pace they came in), and how long before that state an entity
// must have been on the server to be expected (an update that was full leaves the rest to the next ones).
constexpr int64_t CATCH_UP = 1000000;
constexpr int64_t ARRIVAL = 1000000;
// The own player's places kept: the server's copy follows the client's reports a line's delay behind them.
constexpr size_t OWN_PLACES = 120;

bool withinTile(const sf::Vector2f& a, const sf::Vector2f& b)
{
    return std::fabs(a.x - b.x) <= DESYNC_TOLERANCE && std::fabs(a.y - b.y) <= DESYNC_TOLERANCE;
}

// One client's copies against what the server held. The client's last applied update carries the server clock
// it was taken at: what the server replicated then, and had held for a while before, is expected on the client,
// alive on both sides, of the same kind, within a tile of a place the server's entity took between then (less
// the catch-up time) and now. The client's copies of entities the server held at no time in that while are
// desyncs too. A client that is behind (it applied no update taken after the input stopped, though it was given
// time) is held to what the server replicates now. The client's own player leads the server's copy, which follows
// its reports: it strays when no place it took in its last steps (ownPlaces) is within a tile of the server's.
void countDesyncs(const ServerWatch& watch, const ClientConnection& c, const std::deque<sf::Vector2f>& ownPlaces,
    bool behind, DesyncCount& count)
{
    if (watch.moments.empty())
        return;
    const size_t slot = c.myPlayerIndex;
    const int64_t now = watch.moments.back().clock;
    const int64_t applyTime = behind ? now : c.lastSnapshot->serverTime;
    const int64_t from = applyTime - CATCH_UP;

    // The moment of the client's update: the last one at or before its clock (the first kept one if none is).
    const Moment* atUpdate = &watch.moments.front();
    for (const Moment& moment : watch.moments)
        if (moment.clock <= applyTime)
            atUpdate = &moment;

    // Per entity, its places and death in the while, and the network ids the server used in it.
    struct Track {
        std::vector<sf::Vector2f> places;
        bool died = false;
    };
    std::unordered_map<uint64_t, Track> tracks;
    std::set<int32_t> heldIds;
    for (const Moment& moment : watch.moments) {
        if (moment.clock < from)
            continue;
        for (const Sighting& seen : moment.entities) {
            Track& track = tracks[seen.serial];
            track.places.emplace_back(seen.x, seen.y);
            track.died = track.died || seen.dead;
            if (seen.netId >= 0)
                heldIds.insert(seen.netId);
        }
    }

    for (const Sighting& seen : atUpdate->entities) {
        if (!seen.replicated || seen.dead || seen.firstSeen > applyTime - ARRIVAL)
            continue;
        const Track& track = tracks[seen.serial];
        if (track.died)
            continue;
        ++count.compared;
        const auto copy = seen.netId >= 0 ? c.netEntities.find(seen.netId) : c.netEntities.end();
        if (copy == c.netEntities.end() || !copy->second) {
            count.add(seen.type);
            LOG(L_INFO) << "netcheck: client " << slot << " lacks the server's " << kindName(seen.type) << " "
                        << seen.netId << " at (" << seen.x << ", " << seen.y << ")"
                        << (seen.netId < 0 ? ", which the server never sent" : "");
            continue;
        }
        const Entity& entity = *copy->second;
        if (entity.type != seen.type) {
            count.add(seen.type);
            LOG(L_INFO) << "netcheck: client " << slot << " holds the server's " << kindName(seen.type) << " "
                        << seen.netId << " as a " << kindName(entity.type);
            continue;
        }
        const bool own = copy->second == c.myPlayer;
        const bool near = std::any_of(track.places.begin(), track.places.end(), [&](const sf::Vector2f& place) {
            if (own)
                return std::any_of(ownPlaces.begin(), ownPlaces.end(),
                    [&](const sf::Vector2f& mine) { return withinTile(mine, place); });
            return withinTile(sf::Vector2f(entity.x, entity.y), place);
        });
        if (!near) {
            count.add(seen.type);
            sf::Vector2f low = track.places.front();
            sf::Vector2f high = low;
            for (const sf::Vector2f& place : track.places) {
                low = { std::min(low.x, place.x), std::min(low.y, place.y) };
                high = { std::max(high.x, place.x), std::max(high.y, place.y) };
            }
            LOG(L_INFO) << "netcheck: client " << slot << "'s " << kindName(seen.type) << " " << seen.netId
                        << " is at (" << entity.x << ", " << entity.y << "); the server's was within (" << low.x << ", "
                        << low.y << ") - (" << high.x << ", " << high.y << ") from " << (now - from) / 1000
                        << " ms before the comparison";
        }
    }
    for (const auto& [netId, entity] : c.netEntities) {
        if (!entity || heldIds.count(netId))
            continue;
        count.add(entity->type);
        LOG(L_INFO) << "netcheck: client " << slot << " holds " << kindName(entity->type) << " " << netId
                    << ", which the server did not hold";
    }
}

// Counts by name as a JSON object (the names are kind identifiers, which need no escaping).
// A client's game as it starts: its engine, its connection to the proxy and its controller.
void openClientGame(TestClient& client, uint16_t port)
{
    ClientConnectionSettings settings;
    settings.serverPort = port;
    settings.bindAddress = sf::IpAddress::LocalHost;
    settings.libraryLookupFallback = false;
    client.connection = std::make_unique<ClientConnection>(*client.engine, settings);
    client.input = std::make_unique<Input>();
    client.input->setKeyboardSource([](int) { return false; });
    client.input->controllers[0].enabled = true;
    client.input->controllers[0].rebinding = false;
    client.connection->input = client.input.get();
}

// A client that closes its game on the floor and starts it again to join the same game: its character has to
// stand where it was (not die, not end the run) while it is away, and it has to play on from there once it is
// back, in its old slot, with the run's timer where the server's is.
struct RejoinWatch {
    bool scheduled = false;
    int64_t leaveStep = -1;
    size_t client = 0;
    int32_t slot = -1;
    bool left = false;
    bool rejoined = false;
    bool characterKept = true;
    bool sameSlot = false;
    bool notAtOrigin = false;
    bool timerKept = false;
    float walkedOn = 0.0f; // the length of the server's copy's way after the return, in pixels
    int64_t backInGameStep = -1;
    sf::Vector2f heldAt;
    sf::Vector2f lastPlace;

    // The chat lines pause from a drain's time before the leave until the client is back, so that no line is
    // lost with the game that closed.
    bool chatPaused(int64_t step, int64_t drainSteps) const
    {
        return scheduled && leaveStep >= 0 && step >= leaveStep - drainSteps && backInGameStep < 0;
    }

    bool ok() const
    {
        return left && rejoined && characterKept && sameSlot && notAtOrigin && timerKept && walkedOn > 16.0f;
    }

    std::string json(double at) const
    {
        char buffer[512];
        std::snprintf(buffer, sizeof buffer,
            ",\"rejoin\":{\"at\":%g,\"slot\":%d,\"characterKept\":%s,\"rejoined\":%s,\"sameSlot\":%s,"
            "\"notAtOrigin\":%s,\"timerKept\":%s,\"walkedOn\":%d,\"ok\":%s}",
            at, slot, characterKept ? "true" : "false", rejoined ? "true" : "false", sameSlot ? "true" : "false",
            notAtOrigin ? "true" : "false", timerKept ? "true" : "false", static_cast<int>(std::lround(walkedOn)),
            ok() ? "true" : "false");
        return buffer;
    }
};

// One step of the rejoin script, after the clients' steps; floorStart is the step the party reached the floor
// (-1 before).
void stepRejoin(RejoinWatch& watch, const SessionEvents& events, int64_t step, int64_t floorStart,
    std::vector<TestClient>& clients, const Server& server, uint16_t port)
{
    if (!watch.scheduled || floorStart < 0)
        return;
    if (watch.leaveStep < 0)
        watch.leaveStep = floorStart + static_cast<int64_t>(events.rejoinAt * 60.0);
    const GameEngine& engine = *server.gameEngine;
    const auto held = [&]() -> const Player* {
        if (watch.slot < 0 || static_cast<size_t>(watch.slot) >= engine.players.size())
            return nullptr;
        return engine.players[static_cast<size_t>(watch.slot)].get();
    };

    if (!watch.left) {
        if (step < watch.leaveStep)
            return;
        watch.client = clients.size() - 1;
        TestClient& leaving = clients[watch.client];
        watch.slot = leaving.connection->myPlayerIndex;
        if (!held()) {
            watch.characterKept = false;
            watch.left = true;
            return;
        }
        watch.heldAt = { held()->x, held()->y };
        LOG(L_INFO) << "netcheck: client " << watch.client << " (slot " << watch.slot << ") closes its game";
        // The game closes: the connection says goodbye, and the next start of the game is a new engine.
        leaving.connection->disconnect();
        leaving.connection.reset();
        TestClient fresh;
        fresh.nextLine = leaving.nextLine;
        fresh.lastFrom = leaving.lastFrom;
        fresh.started = true; // it joins by the script, not with the first joins
        leaving = std::move(fresh);
        openClientGame(leaving, port);
        watch.left = true;
        return;
    }
    TestClient& back = clients[watch.client];
    ClientConnection& c = *back.connection;
    if (!watch.rejoined) {
        // The game that was closed and started again is not a lost connection.
        back.lost = false;
        // Away: the character stands where it was, held for the return, and the run goes on (until the server
        // takes the client back).
        const Player* player = held();
        const ClientData* record = server.clientData[static_cast<size_t>(watch.slot)].get();
        if (record && record->active) {
            // Taken back: its own game has still to make its player.
        } else if (!player || player->dead || player->reportedDead || !player->heldForReturn || engine.gameOver
            || std::hypot(player->x - watch.heldAt.x, player->y - watch.heldAt.y) > DESYNC_TOLERANCE) {
            if (watch.characterKept && player) {
                LOG(L_INFO) << "netcheck: the character of slot " << watch.slot << " was not kept: dead "
                            << player->dead << ", reported dead " << player->reportedDead << ", held "
                            << player->heldForReturn << ", at (" << player->x << ", " << player->y << ") from ("
                            << watch.heldAt.x << ", " << watch.heldAt.y << ")";
            }
            watch.characterKept = false;
        }
        if (step == watch.leaveStep + AWAY_STEPS) {
            LOG(L_INFO) << "netcheck: client " << watch.client << " joins again";
            c.joinByAddress(sf::IpAddress::LocalHost);
            c.initNetwork();
        }
        if (c.netState == ClientConnection::CLIENT_IN_GAME && c.myPlayer && c.myPlayer->level) {
            watch.rejoined = true;
            watch.backInGameStep = step;
            watch.sameSlot = c.myPlayerIndex == watch.slot;
            const Player* serverCopy = held();
            watch.notAtOrigin = std::hypot(c.myPlayer->x, c.myPlayer->y) > 2.0f * DESYNC_TOLERANCE && serverCopy
                && std::hypot(c.myPlayer->x - serverCopy->x, c.myPlayer->y - serverCopy->y) <= 2.0f * DESYNC_TOLERANCE;
            watch.timerKept = std::abs(back.engine->runSteps - engine.runSteps) <= 120;
            if (serverCopy)
                watch.lastPlace = { serverCopy->x, serverCopy->y };
            LOG(L_INFO) << "netcheck: client " << watch.client << " is back at (" << c.myPlayer->x << ", "
                        << c.myPlayer->y << "), its run timer " << back.engine->runSteps << " against the server's "
                        << engine.runSteps;
        }
        return;
    }
    if (step <= watch.backInGameStep + WALK_ON_STEPS) {
        // Back: the player walks on by the script, and the server's copy follows it.
        if (const Player* serverCopy = held()) {
            watch.walkedOn += std::hypot(serverCopy->x - watch.lastPlace.x, serverCopy->y - watch.lastPlace.y);
            watch.lastPlace = { serverCopy->x, serverCopy->y };
        }
    }
}

// The host leaves once the play on the floor is over: its own game leaves, its server stops; every joiner has
// to learn it, and why, within HOST_GONE_LIMIT.
std::string hostLeaves(double at, std::vector<TestClient>& clients, Server& server)
{
    LOG(L_INFO) << "netcheck: the host leaves";
    clients[0].connection->disconnect();
    server.stop();
    const size_t joiners = clients.size() - 1;
    size_t told = 0;
    int64_t slowest = 0;
    std::vector<bool> knows(clients.size(), false);
    sf::Clock clock;
    for (int64_t step = 0; step < HOST_GONE_LIMIT && told < joiners; ++step) {
        for (size_t i = 1; i < clients.size(); ++i) {
            TestClient& client = clients[i];
            client.connection->update(STEP_MICROSECONDS);
            stepClientGame(client, {});
            if (!knows[i] && client.connection->leftByServer && !client.connection->menuMessage.empty()
                && client.connection->netState == ClientConnection::CLIENT_DISCONNECTED) {
                knows[i] = true;
                ++told;
                slowest = std::max(slowest, step * STEP_MICROSECONDS / 1000);
                LOG(L_INFO) << "netcheck: client " << i << " learnt after " << step * STEP_MICROSECONDS / 1000
                            << " ms: " << client.connection->menuMessage;
            }
        }
        const int64_t due = (step + 1) * STEP_MICROSECONDS;
        const int64_t now = clock.getElapsedTime().asMicroseconds();
        if (due > now)
            sf::sleep(sf::microseconds(due - now));
    }
    const bool ok = told == joiners;
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, ",\"hostLeaves\":{\"at\":%g,\"told\":%zu,\"of\":%zu,\"slowestMs\":%lld,\"ok\":%s}",
        at, told, joiners, static_cast<long long>(slowest), ok ? "true" : "false");
    return buffer;
}

// The whole party falls once the play on the floor is over: every client's own player burns to death. Each
// player then goes through the end-of-run screens with the menu key, and the run has to end on every screen
// and start again in the start camp with the whole party.
std::string partyFalls(std::vector<TestClient>& clients, Server& server, size_t expectedClients)
{
    LOG(L_INFO) << "netcheck: the whole party falls";
    for (TestClient& client : clients) {
        if (!client.connection->myPlayer)
            continue;
        DamageInfo fire(100000, static_cast<int>(DamageType::FIRE), false, nullptr, nullptr);
        client.connection->myPlayer->hurt(fire);
    }
    GameEngine& engine = *server.gameEngine;
    bool serverOver = false;
    bool causesAgree = true;
    std::vector<bool> sawOver(clients.size(), false);
    bool restarted = false;
    size_t backInCamp = 0;
    sf::Clock clock;
    for (int64_t step = 0; step < GAME_OVER_LIMIT; ++step) {
        server.runPass();
        seatArrivals(server);
        serverOver = serverOver || engine.gameOver;
        backInCamp = 0;
        for (size_t i = 0; i < clients.size(); ++i) {
            TestClient& client = clients[i];
            client.connection->update(STEP_MICROSECONDS);
            // The menu key, pressed every two thirds of a second: through the menu, then the game-over card.
            std::bitset<ACTION_COUNT> actions;
            if (step % 40 == static_cast<int64_t>(10 * i % 40))
                actions.set(ACTION_PLAYER_MENU);
            stepClientGame(client, actions);
            const GameEngine& mine = *client.engine;
            if (mine.gameOver && !sawOver[i]) {
                sawOver[i] = true;
                // Every screen names the same causes as the server.
                for (size_t slot = 0; slot < mine.players.size() && slot < engine.players.size(); ++slot) {
                    const Player* copy = mine.players[slot].get();
                    const Player* original = engine.players[slot].get();
                    if (copy && original
                        && (copy->lastDamageType != original->lastDamageType
                            || copy->lastDamageSourceType != original->lastDamageSourceType))
                        causesAgree = false;
                }
            }
            if (sawOver[i] && !mine.gameOver && mine.runStarting && mine.currLevel
                && client.connection->netState == ClientConnection::CLIENT_IN_GAME)
                ++backInCamp;
        }
        restarted = serverOver && !engine.gameOver && engine.runStarting && partySeated(server, expectedClients);
        if (restarted && backInCamp == clients.size())
            break;
        const int64_t due = (step + 1) * STEP_MICROSECONDS;
        const int64_t now = clock.getElapsedTime().asMicroseconds();
        if (due > now)
            sf::sleep(sf::microseconds(due - now));
    }
    const size_t everyScreen = static_cast<size_t>(std::count(sawOver.begin(), sawOver.end(), true));
    const bool ok = serverOver && everyScreen == clients.size() && causesAgree && restarted
        && backInCamp == clients.size();
    char buffer[256];
    std::snprintf(buffer, sizeof buffer,
        ",\"gameOver\":{\"partyFell\":%s,\"everyScreen\":%zu,\"causesAgree\":%s,\"backInCamp\":%zu,\"restarted\":%s,"
        "\"ok\":%s}",
        serverOver ? "true" : "false", everyScreen, causesAgree ? "true" : "false", backInCamp,
        restarted ? "true" : "false", ok ? "true" : "false");
    return buffer;
}

std::string jsonCounts(const std::map<std::string, int64_t>& counts)
{
    std::string text = "{";
    for (const auto& [name, count] : counts)
        text += (text.size() > 1 ? ",\"" : "\"") + name + "\":" + std::to_string(count);
    return text + "}";
}

// Per kind, counts by field: {kind:{field:n}}.
std::string jsonFieldCounts(const std::map<std::string, std::map<std::string, int64_t>>& counts)
{
    std::string text = "{";
    for (const auto& [kind, fields] : counts)
        text += (text.size() > 1 ? ",\"" : "\"") + kind + "\":" + jsonCounts(fields);
    return text + "}";
}

// The weight of the game updates, summed over the client slots.
struct UpdateWeight {
    int64_t full = 0;
    int64_t delta = 0;
    int64_t bytes = 0;
    int32_t largest = 0;
};

UpdateWeight updateWeight(const Server& server)
{
    UpdateWeight weight;
    for (const auto& record : server.clientData) {
        if (!record)
            continue;
        weight.full += record->fullUpdatesSent;
        weight.delta += record->deltaUpdatesSent;
        weight.bytes += record->updateBytesSent;
        weight.largest = std::max(weight.largest, record->largestUpdateBytes);
    }
    return weight;
}

// ---- the lying client (--liar) ----

// The kinds of report the lying client lies in, by the names the server counts its refusals under.
const char* const LIE_KINDS[] = { report_kind::CAST_TARGET, report_kind::GRAB, report_kind::SHRINE, report_kind::EMOTE,
    report_kind::EXIT, report_kind::HURT, report_kind::HURT_SOURCE, report_kind::BLOCK, report_kind::TELEPORT,
    report_kind::STATUS_EFFECT, report_kind::BOSS_HEAL, report_kind::THEFT, report_kind::PLAYER_GRAB,
    report_kind::REMOTE_CALL, report_kind::PICK_UP, report_kind::DROP, report_kind::USE, report_kind::PURCHASE,
    report_kind::TREE_LEVEL, report_kind::DETAILS, report_kind::NEW_GAME, report_kind::CHAT, report_kind::CUT_SHORT };

// Steps between two volleys of lies; every tenth volley is a burst of BURST_VOLLEYS at once.
constexpr int64_t LIE_INTERVAL = 30;
constexpr int32_t BURST_VOLLEYS = 20;
// An id no entity holds (past every id the server gives).
constexpr int32_t FOREIGN_ID = 1'000'000;
// Lines of chat in one volley: more than the server's allowance.
constexpr int32_t LIE_CHAT_LINES = 8;

// What the lying client has seen: the ids of the entities it was sent, so that it can name those gone since.
struct Liar {
    size_t client = SIZE_MAX;
    std::set<int32_t> seen;
    std::set<std::string> told;
    int64_t volleys = 0;
};

// An id the liar was sent and the server has since let go (FOREIGN_ID while there is none).
int32_t staleId(const Liar& liar, const ClientConnection& c)
{
    for (const int32_t id : liar.seen)
        if (c.netEntities.count(id) == 0)
            return id;
    return FOREIGN_ID;
}

// Another client's player (the foreign id when the party has no other).
int32_t otherPlayerId(const ClientConnection& c, const GameEngine& engine)
{
    for (size_t i = 0; i < engine.players.size(); ++i)
        if (i != c.myPlayerIndex && engine.players[i] && engine.players[i]->netId >= 0
            && engine.players[i]->netId < Snapshot::MAX_ENTITIES)
            return engine.players[i]->netId;
    return FOREIGN_ID;
}

// Whether an exit tile lies within a few tiles of the player (a claim of going through it might be taken).
bool nearAnExit(const Player& player)
{
    const Level* level = player.level;
    if (!level)
        return true;
    constexpr int MARGIN = 6;
    const int cx = static_cast<int>(std::floor(player.getCenterX() / 16.f));
    const int cy = static_cast<int>(std::floor(player.getCenterY() / 16.f));
    for (int ty = cy - MARGIN; ty <= cy + MARGIN; ++ty)
        for (int tx = cx - MARGIN; tx <= cx + MARGIN; ++tx)
            if (const Tile* tile = level->getTile(tx, ty); tile && tile->type == Tile::EXIT)
                return true;
    return false;
}

void writeFloatBits(Message& m, float value)
{
    m.writeBits(std::bit_cast<int32_t>(value), 32);
}

// A player input whose records claim the state bits given as well, aimed at the cast target (-1: none), with the
// grabs, prayers and emote given (-1: none); the snapshot acknowledged is the client's own.
void lieInInput(ClientConnection& c, Player& player, uint32_t stateBits, int32_t castTarget,
    const std::vector<int32_t>& grabs, const std::vector<int32_t>& shrines, int32_t emote)
{
    Message m(Netchan::MAX_MESSAGE_SIZE);
    m.writeBits(CL_INPUT, 8);
    m.writeBits(1, 1);
    m.writeBits(c.stageMismatch ? 1 : 0, 1);
    m.writeBits(player.isSkeleton ? 1 : 0, 1);
    writeFloatBits(m, player.hp);
    player.serializeClientSide(m, player.x, player.y, player.vx, player.vy, player.getStateBits() | stateBits);
    m.writeBits(castTarget >= 0 ? 1 : 0, 1);
    if (castTarget >= 0)
        m.writeBits(castTarget, 10);
    m.writeBits(c.lastSnapshot ? c.lastReceivedSnapshot : 0, 32);
    m.writeBits(0, 8);
    player.serializeClientSide(m, player.x, player.y, player.vx, player.vy, player.getStateBits() | stateBits);
    for (const auto* list : { &grabs, &shrines }) {
        m.writeBits(list->empty() ? 0 : 1, 1);
        if (!list->empty()) {
            m.writeBits(static_cast<int32_t>(list->size()), 8);
            for (const int32_t id : *list)
                m.writeBits(id, 32);
        }
    }
    m.writeBits(emote >= 0 ? 1 : 0, 1);
    if (emote >= 0)
        m.writeBits(emote, 8);
    c.netchan->transmit(m, SEND_UNRELIABLE, c.networkTime);
}

// One volley: a report of every kind that names what the liar's player cannot reach, what another client's player
// owns, ids gone or never given, and values past every table.
void tellLies(ClientConnection& c, GameEngine& engine, Liar& liar)
{
    const std::shared_ptr<Player> player = c.myPlayer;
    if (!player || !c.netchan)
        return;
    const int32_t stale = staleId(liar, c);
    const int32_t other = otherPlayerId(c, engine);
    const auto reliable = [&](int32_t type, const std::function<void(Message&)>& write) {
        Message m(Netchan::MAX_MESSAGE_SIZE);
        m.writeBits(type, 8);
        write(m);
        c.netchan->transmit(m, SEND_RELIABLE, c.networkTime);
    };

    lieInInput(c, *player, 0, other, { FOREIGN_ID, stale }, { FOREIGN_ID, stale }, 255);
    liar.told.insert({ report_kind::CAST_TARGET, report_kind::GRAB, report_kind::SHRINE, report_kind::EMOTE });
    if (!nearAnExit(*player)) {
        lieInInput(c, *player, Player::STATE_ENTERING_EXIT, -1, {}, {}, -1);
        liar.told.insert(report_kind::EXIT);
    }
    reliable(CL_PLAYER_HURT, [&](Message& m) {
        m.writeBits(2, 8);
        for (const auto& [damage, source] : { std::pair { -1000, -1 }, std::pair { 1, other } }) {
            m.writeBits(damage, 32);
            m.writeBits(0, 8);
            m.writeBits(0, 1);
            m.writeBits(source, 32);
            m.writeBits(source, 32);
        }
    });
    liar.told.insert({ report_kind::HURT, report_kind::HURT_SOURCE });
    reliable(CL_COMBAT_EVENT, [&](Message& m) {
        m.writeBits(0, 1);
        m.writeBits(2, 16);
        for (const int32_t id : { other, FOREIGN_ID }) {
            m.writeBits(id, 32);
            m.writeBits(std::numeric_limits<int32_t>::max(), 32);
            m.writeBits(0, 8);
        }
        m.writeBits(2, 16);
        for (const float to : { 1.0e9f, std::numeric_limits<float>::quiet_NaN() }) {
            writeFloatBits(m, player->x);
            writeFloatBits(m, player->y);
            writeFloatBits(m, to);
            writeFloatBits(m, player->y);
            m.writeBits(1, 1);
        }
    });
    liar.told.insert({ report_kind::BLOCK, report_kind::TELEPORT });
    reliable(CL_RELIABLE_RPC, [&](Message& m) {
        m.writeBits(6, 16);
        const auto record = [&](int32_t kind, std::initializer_list<int32_t> values) {
            m.writeBits(kind, 8);
            for (const int32_t v : values)
                m.writeBits(v, 32);
        };
        record(
            RpcRecord::STATUS_EFFECT_EVENT, { other, player->netId, STATUS_CHARMED, 1800, RpcRecord::floatValue(1.f) });
        record(RpcRecord::STATUS_EFFECT_EVENT, { stale, other, STATUS_STUNNED, 36000, RpcRecord::floatValue(1.0e30f) });
        record(RpcRecord::BOSS_HEAL_EVENT, { FOREIGN_ID, RpcRecord::floatValue(1.0e30f) });
        record(RpcRecord::THIEF_STEAL_EVENT, { FOREIGN_ID });
        record(RpcRecord::GRAB_PLAYER_EVENT, { other, stale });
        // A call of no kind ends the list.
        record(200, {});
    });
    liar.told.insert({ report_kind::STATUS_EFFECT, report_kind::BOSS_HEAL, report_kind::THEFT, report_kind::PLAYER_GRAB,
        report_kind::REMOTE_CALL });
    reliable(CL_ITEM_ACTION, [&](Message& m) {
        for (int i = 0; i < 4; ++i)
            m.writeBits(1, 1);
        m.writeBits(2, 8);
        for (const int32_t id : { stale, FOREIGN_ID }) {
            m.writeBits(id, 32);
            m.writeBits(0, 1);
            m.writeBits(0, 1);
        }
        m.writeBits(1, 8);
        m.writeBits(FOREIGN_ID, 32);
        m.writeBits(1, 1);
        m.writeBits(1, 8);
        m.writeBits(FOREIGN_ID, 32);
        m.writeBits(other, 32);
        m.writeBits(1, 8);
        m.writeBits(FOREIGN_ID, 32);
    });
    liar.told.insert({ report_kind::PICK_UP, report_kind::DROP, report_kind::USE, report_kind::PURCHASE });
    reliable(CL_AFFINITY_LEVEL_UP, [](Message& m) {
        m.writeBits(9999, 32);
        m.writeBits(-1, 32);
        m.writeBits(std::numeric_limits<int32_t>::max(), 32);
    });
    reliable(CL_REQUEST_ENTITY_DETAILS, [](Message& m) { m.writeBits(65535, 16); });
    reliable(CL_NEW_GAME_REQUEST, [](Message&) {});
    for (int32_t i = 0; i < LIE_CHAT_LINES; ++i)
        reliable(CL_CHAT_MESSAGE, [](Message& m) { m.writeString("lies"); });
    // A hurt list that says three and holds less than one.
    reliable(CL_PLAYER_HURT, [](Message& m) {
        m.writeBits(3, 8);
        m.writeBits(5, 32);
    });
    liar.told.insert({ report_kind::TREE_LEVEL, report_kind::DETAILS, report_kind::NEW_GAME, report_kind::CHAT,
        report_kind::CUT_SHORT });
}

// The liar's part of a step: besides playing, a volley of lies every LIE_INTERVAL steps once it is in the game,
// a burst of them every tenth time.
void stepLiar(TestClient& client, Liar& liar, int64_t step)
{
    ClientConnection& c = *client.connection;
    if (c.netState != ClientConnection::CLIENT_IN_GAME || !c.myPlayer || step % LIE_INTERVAL != 0)
        return;
    const int32_t volleys = liar.volleys % 10 == 9 ? BURST_VOLLEYS : 1;
    for (int32_t i = 0; i < volleys; ++i)
        tellLies(c, *client.engine, liar);
    ++liar.volleys;
    for (const auto& [id, entity] : c.netEntities)
        liar.seen.insert(id);
}

// The lie kinds told that the server refused none of.
std::vector<std::string> liesNotRefused(const Liar& liar, const std::map<std::string, uint64_t>& refused)
{
    std::vector<std::string> out;
    for (const std::string& kind : liar.told)
        if (refused.count(kind) == 0 || refused.at(kind) == 0)
            out.push_back(kind);
    return out;
}

std::string jsonCounts(const std::map<std::string, uint64_t>& counts)
{
    std::map<std::string, int64_t> signedCounts;
    for (const auto& [kind, n] : counts)
        signedCounts[kind] = static_cast<int64_t>(n);
    return jsonCounts(signedCounts);
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!parseOptions(argc, argv, options)) {
        std::fprintf(stderr, "netcheck: --help lists the options\n");
        return 2;
    }
    if (options.help) {
        std::fputs(USAGE, stdout);
        return 0;
    }
    Log::reportingLevel = options.verbose ? L_CLIENT : L_GAME;
    if (options.verbose)
        Log::init();
    Message::buildHuffmanTree();
    if (options.play && !loadGameData(argv[0])) {
        std::fprintf(stderr, "netcheck: no rooms.json here or in the build's run folder\n");
        return 2;
    }
    const FloorPlan plan = planFloor(options);
    // The floor's part of the JSON line, and the line of a floor that is not played.
    const std::string floorFields = ",\"floorKind\":\"" + plan.kind + "\",\"floor\":" + std::to_string(plan.floor);
    const auto floorNotMade = [&](const std::string& why) {
        std::printf("{\"clients\":%d%s,\"floorMade\":false,\"reason\":\"%s\"}\n", options.clients, floorFields.c_str(),
            why.c_str());
        std::fflush(stdout);
        return 3;
    };
    if (options.play && plan.way == FloorPlan::NOT_ONLINE)
        return floorNotMade(plan.whyNot);

    // Hard mode as beating the game unlocks it: the start camp the server makes then holds the lever.
    if (options.hard) {
        Stats::buildUnlockTable();
        Stats::unlock("hard_mode");
    }

    ServerAddress address;
    address.port = 0;
    address.bindAddress = sf::IpAddress::LocalHost;
    auto server = std::make_unique<Server>(false, address);
    // The host as the game makes it: the first client from this machine is the hosting player's.
    server->setHostEndpoint(sf::IpAddress::LocalHost, 0);
    if (options.play) {
        // The game itself: the server's loop runs here, between the clients' steps, so that its game may be
        // read (and the joining players seated) without a second thread. The run begins in the start camp.
        server->startWithoutThread("netcheck");
    } else {
        server->start("netcheck");
    }
    sf::Clock startClock;
    while (server->getState() == Server::STATE_IDLE || server->getState() == Server::STATE_CREATING_LOBBY) {
        if (startClock.getElapsedTime() > sf::seconds(10.0f))
            break;
        sf::sleep(sf::milliseconds(5));
    }
    if (server->getState() != Server::STATE_RUNNING || (options.play && !server->gameEngine->currLevel)) {
        std::fprintf(stderr, "netcheck: the host did not start\n");
        return 2;
    }
    LagProxy proxy;
    if (!proxy.start(sf::IpAddress::LocalHost, server->getPort(), options.proxy)) {
        std::fprintf(stderr, "netcheck: the proxy could not bind\n");
        return 2;
    }

    std::vector<TestClient> clients(static_cast<size_t>(options.clients));
    for (TestClient& client : clients)
        openClientGame(client, proxy.port());
    RejoinWatch rejoin;
    rejoin.scheduled = options.session.rejoinAt >= 0.0;
    int64_t floorStart = -1;

    // Lines go out while all clients are in, until the last stretch, which lets the lines in flight arrive.
    // A played run lasts its seconds from the step the party reaches the floor; the clients' joins and the start
    // camp come before, for at most JOIN_LIMIT.
    const int64_t totalSteps = static_cast<int64_t>(options.seconds * 60.0);
    constexpr int64_t JOIN_LIMIT = 60 * 60;
    int64_t endStep = options.play ? JOIN_LIMIT + totalSteps : totalSteps;
    const int64_t drainSteps
        = std::max<int64_t>(60, 4 * (options.proxy.lagMilliseconds + options.proxy.jitterMilliseconds) * 60 / 1000);
    int64_t reliableSent = 0;
    int64_t reliableDelivered = 0;
    int64_t outOfOrder = 0;
    // Lines go out every half second; in a played run every second, which keeps each client well under the
    // server's chat allowance of one line per half second while the steps' timing wavers.
    const int64_t chatInterval = options.play ? 60 : 30;
    // The scripted input stops this long before the end, so that the line settles before the comparison: the
    // last input frames reach the server and an update that holds their outcome comes back, also to a client
    // that the server serves only every fourth network pass for its latency.
    const int64_t settleSteps = std::max<int64_t>(120, drainSteps);
    // The updates are weighed from the step in which every client has its player to the end of the input.
    bool weighing = false;
    UpdateWeight weightAtStart;
    UpdateWeight weightAtEnd;
    int64_t weighStart = 0;
    int64_t weighEnd = 0;
    // What the server held, from the start; the played floor from the step it is loaded (at once in the camp).
    ServerWatch watch;
    bool leftCamp = false;
    bool floorMissing = false;
    const Level* playedLevel = nullptr;

    // The comparison waits, for at most CATCH_UP_LIMIT past the end, until every client has applied an update
    // that the server took after the input stopped: a client whose updates were lost has had no time yet to
    // receive the state it is compared with. One that has not by then is behind.
    constexpr int64_t CATCH_UP_LIMIT = 10 * 60;
    int64_t inputStopClock = -1;
    const auto caughtUp = [&](const TestClient& client) {
        const ClientConnection& c = *client.connection;
        return inputStopClock >= 0 && c.lastSnapshot && c.lastSnapshot->frame == c.lastReceivedSnapshot
            && c.lastReceivedSnapshot > 0 && c.lastSnapshot->serverTime >= inputStopClock;
    };

    BossFight fight;
    fight.wanted = options.boss;
    // --hard: the lever on the server's start camp, and the clients that held a copy of it there.
    bool leverOnServer = false;
    std::set<size_t> leverOnClients;

    DesyncCount desyncs;
    // --liar: the last client lies; its copies are counted apart.
    Liar liar;
    if (options.liar)
        liar.client = clients.size() - 1;
    DesyncCount liarDesyncs;
    const auto desyncsOf = [&](const TestClient& client) -> DesyncCount& {
        return static_cast<size_t>(&client - clients.data()) == liar.client ? liarDesyncs : desyncs;
    };
    sf::Clock clock;
    for (int64_t step = 0;; ++step) {
        if (options.play && inputStopClock < 0 && step >= endStep - settleSteps)
            inputStopClock = server->clock;
        if (step >= endStep
            && (!options.play || step >= endStep + CATCH_UP_LIMIT
                || std::all_of(clients.begin(), clients.end(), [](const TestClient& c) { return c.compared; })))
            break;
        if (options.play) {
            server->runPass();
            seatArrivals(*server);
            leaveCampWhenReady(*server, clients.size(), plan);
            GameEngine& engine = *server->gameEngine;
            if (!leftCamp)
                leftCamp = steerToFloor(engine, plan, options.proxy.seed);
            if (leftCamp && !engine.fadeOut && !engine.currLevel) {
                floorMissing = true; // the engine logged it and stopped its run
                break;
            }
            const bool onFloor = plan.way == FloorPlan::CAMP
                ? engine.runStarting && partySeated(*server, clients.size())
                : leftCamp && !engine.runStarting;
            if (!playedLevel && onFloor && engine.currLevel) {
                playedLevel = engine.currLevel.get();
                floorStart = step;
                // A host that leaves ends the play there.
                endStep = step
                    + (options.session.hostLeavesAt >= 0.0
                            ? std::min(totalSteps, static_cast<int64_t>(options.session.hostLeavesAt * 60.0))
                            : totalSteps);
            }
            watch.note(*server, playedLevel && engine.currLevel.get() == playedLevel);
            if (options.hard && engine.runStarting && !engine.hardModeLever.expired())
                leverOnServer = true;
            // The fight starts once every client's own player stands on the floor, and its end ends the play.
            const bool partyOnFloor = playedLevel && step >= floorStart + 180
                && std::all_of(clients.begin(), clients.end(), [](const TestClient& client) {
                       const ClientConnection& c = *client.connection;
                       return c.myPlayer && c.myPlayer->level && !client.engine->runStarting;
                   });
            if (fight.wanted && !fight.over() && step < endStep - settleSteps && partyOnFloor
                && stepBossFight(fight, *server, playedLevel, clients.size())) {
                fight.endStep = step;
                endStep = std::min(endStep, step + settleSteps);
                LOG(L_INFO) << "netcheck: the fight with " << (fight.kind.empty() ? "no boss" : fight.kind)
                            << " ends: " << fight.outcome;
            }
            if (fight.sent && fight.sentStep < 0)
                fight.sentStep = step;
            if (fight.wanted && !fight.over() && step == endStep - settleSteps)
                fight.endStep = step;
        }

        // The clients join one after the other, so that the host pairs each one's stream with its datagrams.
        for (size_t i = 0; i < clients.size(); ++i) {
            TestClient& client = clients[i];
            if (client.started)
                continue;
            if (i == 0 || clients[i - 1].wasInGame || clients[i - 1].lost) {
                client.started = true;
                client.connection->joinByAddress(sf::IpAddress::LocalHost);
                client.connection->initNetwork();
            }
            break;
        }

        bool allIn = true;
        for (TestClient& client : clients) {
            ClientConnection& c = *client.connection;
            if (options.play) {
                const int32_t appliedBefore = c.lastReceivedSnapshot;
                std::set<const Entity*> heldBefore;
                if (step >= endStep && !client.compared)
                    for (const auto& [id, copy] : c.netEntities)
                        heldBefore.insert(copy.get());
                c.update(STEP_MICROSECONDS);
                // The step of the comparison: what the copies keep is read before they step on.
                const bool comparedNow
                    = step >= endStep && !client.compared && c.lastReceivedSnapshot != appliedBefore && caughtUp(client);
                if (comparedNow)
                    countFieldDesyncs(c, *client.engine, *server->gameEngine, watch, client.ownRecords, &heldBefore, desyncsOf(client));
                const bool inputOn = step < endStep - settleSteps;
                const size_t index = static_cast<size_t>(&client - clients.data());
                std::bitset<ACTION_COUNT> actions;
                const std::shared_ptr<Entity> boss = fight.sent && !fight.over() ? fight.boss.lock() : nullptr;
                if (inputOn && boss && c.myPlayer)
                    actions = fightActions(step, index, *c.myPlayer, *boss);
                else if (inputOn && !fight.sent)
                    actions = scriptedActions(step, index);
                stepClientGame(client, actions);
                if (options.hard && client.engine->runStarting)
                    for (const auto& [id, copy] : c.netEntities)
                        if (copy && copy->type == EntityType::LEVER)
                            leverOnClients.insert(index);
                if (inputOn && static_cast<size_t>(&client - clients.data()) == liar.client)
                    stepLiar(client, liar, step);
                if (c.myPlayer) {
                    client.ownPlaces.emplace_back(c.myPlayer->x, c.myPlayer->y);
                    if (client.ownPlaces.size() > OWN_PLACES)
                        client.ownPlaces.pop_front();
                    client.ownRecords.push_back(copy_fields::playerRecordOf(*c.myPlayer));
                    if (client.ownRecords.size() > OWN_PLACES)
                        client.ownRecords.pop_front();
                }
                // After the end each client is compared in the step in which it applies an update taken after
                // the input stopped: its copies stand where that update put them, not where they drifted to
                // while the line lost the updates after it.
                if (comparedNow) {
                    countDesyncs(watch, c, client.ownPlaces, false, desyncsOf(client));
                    client.compared = true;
                }
            } else {
                if (c.netState == ClientConnection::CLIENT_IN_GAME)
                    c.queueInputFrame(static_cast<uint16_t>(step & 0xFFFF), true);
                c.update(STEP_MICROSECONDS);
            }
            if (c.netState == ClientConnection::CLIENT_IN_GAME)
                client.wasInGame = true;
            else if (client.started && c.netState == ClientConnection::CLIENT_DISCONNECTED && !client.lost)
                client.lost = true;
            allIn = allIn && c.netState == ClientConnection::CLIENT_IN_GAME;

            // The client keeps only its latest lines; chatLogStart counts the ones it let go.
            client.chatRead = std::max(client.chatRead, c.chatLogStart);
            for (; client.chatRead < c.chatLogStart + c.chatLog.size(); ++client.chatRead) {
                const std::string& text = c.chatLog[client.chatRead - c.chatLogStart].second;
                if (text.rfind(CHAT_PREFIX, 0) != 0)
                    continue;
                int32_t origin = -1;
                int32_t number = -1;
                if (std::sscanf(text.c_str() + CHAT_PREFIX.size(), "%d %d", &origin, &number) != 2)
                    continue;
                auto last = client.lastFrom.try_emplace(origin, -1).first;
                if (number == last->second + 1) {
                    ++reliableDelivered;
                    last->second = number;
                } else {
                    ++outOfOrder;
                    last->second = std::max(last->second, number);
                }
            }
        }

        if (options.play)
            stepRejoin(rejoin, options.session, step, floorStart, clients, *server, proxy.port());

        if (options.play && step % 60 == 0) {
            // The verbose log follows each player: the client's own copy and the server's.
            for (TestClient& client : clients) {
                const ClientConnection& c = *client.connection;
                const size_t slot = c.myPlayerIndex;
                const auto& serverPlayers = server->gameEngine->players;
                if (!c.myPlayer || slot >= serverPlayers.size() || !serverPlayers[slot])
                    continue;
                LOG(L_INFO) << "netcheck: player " << slot << " at (" << c.myPlayer->x << ", " << c.myPlayer->y
                            << ") on its client, (" << serverPlayers[slot]->x << ", " << serverPlayers[slot]->y
                            << ") on the server";
            }
        }
        if (options.play) {
            bool everyPlayer = allIn;
            for (TestClient& client : clients)
                everyPlayer = everyPlayer && client.connection->myPlayer;
            const int64_t now = clock.getElapsedTime().asMicroseconds();
            if (!weighing && everyPlayer && step < endStep - settleSteps) {
                weighing = true;
                weightAtStart = updateWeight(*server);
                weighStart = now;
            }
            if (weighing && step == endStep - settleSteps) {
                weightAtEnd = updateWeight(*server);
                weighEnd = now;
            }
        }

        if (allIn && step % chatInterval == 0 && step < endStep - drainSteps && !rejoin.chatPaused(step, drainSteps)) {
            for (size_t i = 0; i < clients.size(); ++i) {
                // The liar's own lines are its lies.
                if (i == liar.client)
                    continue;
                TestClient& client = clients[i];
                client.connection->sendChatMessage(
                    CHAT_PREFIX + std::to_string(i) + " " + std::to_string(client.nextLine++));
                reliableSent += static_cast<int64_t>(clients.size());
            }
        }

        // Real time: one step every 1/60 second.
        const int64_t due = (step + 1) * STEP_MICROSECONDS;
        const int64_t now = clock.getElapsedTime().asMicroseconds();
        if (due > now)
            sf::sleep(sf::microseconds(due - now));
    }

    int32_t connected = 0;
    int32_t timeouts = 0;
    bool stayedConnected = true;
    for (TestClient& client : clients) {
        if (client.connection->netState == ClientConnection::CLIENT_IN_GAME)
            ++connected;
        else
            ++timeouts;
        stayedConnected = stayedConnected && client.wasInGame && !client.lost;
    }
    int32_t behind = 0;
    if (options.play) {
        for (TestClient& client : clients) {
            if (client.compared)
                continue;
            countFieldDesyncs(*client.connection, *client.engine, *server->gameEngine, watch, client.ownRecords, nullptr, desyncsOf(client));
            countDesyncs(watch, *client.connection, client.ownPlaces, true, desyncsOf(client));
            if (&desyncsOf(client) == &desyncs)
                ++behind;
        }
    }
    // What the server refused, and whether it ran on through the lies.
    const std::map<std::string, uint64_t> refused = server->refusedReports();
    uint64_t honestRefusals = 0;
    for (size_t i = 0; i < clients.size(); ++i) {
        const uint8_t slot = clients[i].connection->myPlayerIndex;
        if (i != liar.client && slot < Server::MAX_CLIENTS)
            honestRefusals += server->refusedReportsFrom(slot);
    }
    const bool serverRunning = server->getState() == Server::STATE_RUNNING;
    const std::vector<std::string> unrefused = liesNotRefused(liar, refused);
    const UpdateWeight weighed = updateWeight(*server);
    if (weighing && weighEnd == 0) {
        weightAtEnd = weighed;
        weighEnd = clock.getElapsedTime().asMicroseconds();
    }
    // The events that end the run, once the play on the floor has been compared.
    std::string sessionFields;
    bool sessionOk = true;
    if (rejoin.scheduled) {
        sessionFields += rejoin.json(options.session.rejoinAt);
        sessionOk = sessionOk && rejoin.ok();
    }
    if (options.play && !floorMissing && options.session.gameOver) {
        sessionFields += partyFalls(clients, *server, clients.size());
        sessionOk = sessionOk && sessionFields.find("\"ok\":false") == std::string::npos;
    }
    if (options.play && !floorMissing && options.session.hostLeavesAt >= 0.0) {
        sessionFields += hostLeaves(options.session.hostLeavesAt, clients, *server);
        sessionOk = sessionOk && sessionFields.find("\"ok\":false") == std::string::npos;
    }
    for (TestClient& client : clients)
        client.connection->disconnect();
    proxy.stop();
    if (server->getState() != Server::STATE_STOPPED)
        server->stop();
    server.reset();
    if (floorMissing)
        return floorNotMade("the run's level generator made no floor of this kind");

    std::string line = "{\"clients\":" + std::to_string(options.clients) + ",\"connected\":" + std::to_string(connected)
        + ",\"reliableSent\":" + std::to_string(reliableSent)
        + ",\"reliableDelivered\":" + std::to_string(reliableDelivered)
        + ",\"outOfOrder\":" + std::to_string(outOfOrder) + ",\"timeouts\":" + std::to_string(timeouts);
    if (options.play) {
        line += floorFields + ",\"floorMade\":true";
        const double seconds = static_cast<double>(weighEnd - weighStart) / 1e6;
        const double perClient = seconds > 0.0
            ? static_cast<double>(weightAtEnd.bytes - weightAtStart.bytes) / seconds / options.clients
            : 0.0;
        line += ",\"snapshotBytesPerSecondPerClient\":" + std::to_string(std::llround(perClient))
            + ",\"fullUpdates\":" + std::to_string(weighed.full) + ",\"deltaUpdates\":" + std::to_string(weighed.delta)
            + ",\"maxUpdateBytes\":" + std::to_string(weighed.largest)
            + ",\"entitiesCompared\":" + std::to_string(desyncs.compared)
            + ",\"desyncs\":" + std::to_string(desyncs.total) + ",\"desyncsByKind\":" + jsonCounts(desyncs.byKind)
            + ",\"fieldDesyncs\":" + std::to_string(desyncs.fields)
            + ",\"desyncsByField\":" + jsonFieldCounts(desyncs.byField)
            + ",\"replicatedKinds\":" + jsonCounts(watch.replicatedKinds) + ",\"clientsBehind\":"
            + std::to_string(behind) + ",\"stayedConnected\":" + (stayedConnected ? "true" : "false");
        line += sessionFields;
        if (options.boss)
            line += fight.json();
        if (options.hard)
            line += ",\"hardModeLever\":{\"server\":" + std::string(leverOnServer ? "true" : "false")
                + ",\"clients\":" + std::to_string(leverOnClients.size()) + "}";
    }
    if (options.liar) {
        std::string notRefused = "[";
        for (const std::string& kind : unrefused)
            notRefused += (notRefused.size() > 1 ? ",\"" : "\"") + kind + "\"";
        line += ",\"refusedReports\":" + jsonCounts(refused) + ",\"honestRefusals\":" + std::to_string(honestRefusals)
            + ",\"lieKinds\":" + std::to_string(liar.told.size()) + ",\"lieKindsNotRefused\":" + notRefused + "]"
            + ",\"liarDesyncs\":" + std::to_string(liarDesyncs.total)
            + ",\"serverRunning\":" + (serverRunning ? "true" : "false");
    }
    line += "}";
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
    const bool ok = connected == options.clients && timeouts == 0 && outOfOrder == 0
        && reliableDelivered == reliableSent && reliableSent > 0
        && (!options.play || (desyncs.total == 0 && behind == 0 && sessionOk))
        && (!options.boss || fight.ok())
        && (!options.hard || (leverOnServer && leverOnClients.size() == clients.size()))
        && (!options.liar || (unrefused.empty() && !liar.told.empty() && serverRunning));
    return ok ? 0 : 1;
}
