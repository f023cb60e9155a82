// The command line of netcheck: reading the options, checking that they fit together, and the usage text.

#include "netcheck_options.h"

#include "base/Calendar.h"
#include "levelgen/FloorReport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>

namespace netcheck {

namespace {

// Takes one of the session's options at argv[i] (and its value): 1 when taken, 0 when it is not one of them,
// -1 for a bad value.
int parseSessionOption(int argc, char** argv, int& i, SessionEvents& events)
{
    const std::string arg = argv[i];
    // A flag with no value, so i stays on it and the caller's loop moves past it as usual.
    if (arg == "--game-over") {
        events.gameOver = true;
        return 1;
    }
    // Zero tells the caller to go on with its own options; i has not moved and nothing has been
    // printed.
    if (arg != "--rejoin" && arg != "--host-leaves")
        return 0;
    // Stays null when no value follows. The test below checks for the missing value first, so end
    // is not dereferenced in that case.
    char* end = nullptr;
    const double v = i + 1 < argc ? std::strtod(argv[i + 1], &end) : 0.0;
    // The whole word has to be a number: "12x" leaves end on the x, and an empty word leaves end
    // at its start. strtod also reads "nan" and "inf", which isfinite turns away. Refusing
    // negatives matters because sessionOptionsFit takes a time below zero to mean that the option
    // was not given.
    if (i + 1 >= argc || end == argv[i + 1] || *end != '\0' || !std::isfinite(v) || v < 0.0 || v > 3600.0) {
        std::fprintf(stderr, "netcheck: %s needs a second of the play on the floor, 0 to 3600\n", arg.c_str());
        return -1;
    }
    // i is the caller's loop index, so this step keeps the value from being read as the next
    // option. It comes only after the value has passed.
    ++i;
    (arg == "--rejoin" ? events.rejoinAt : events.hostLeavesAt) = v;
    return 1;
}

// The session's options against the others: they script a played run, and a client that leaves is not the
// host's own.
bool sessionOptionsFit(const SessionEvents& events, bool play, int32_t clients, double seconds)
{
    // A time of 0 counts as asked for, since second 0 of the play is a valid moment; only a
    // negative time means the option is off.
    const bool any = events.rejoinAt >= 0.0 || events.hostLeavesAt >= 0.0 || events.gameOver;
    if (any && !play) {
        std::fprintf(stderr, "netcheck: --rejoin, --host-leaves and --game-over script a run with --play\n");
        return false;
    }
    if (events.rejoinAt >= 0.0 && clients < 2) {
        std::fprintf(stderr, "netcheck: --rejoin needs a client besides the host's (--clients 2 or more)\n");
        return false;
    }
    // Compared in steps, 60 to the second, with 120 steps (two seconds) on top of the time away
    // and the walk afterwards. With --seconds 20 the right side is 1200, and --rejoin 5 puts 300 +
    // 120 plus the two constants on the left. An exact fit passes. The message gives the same
    // limit in seconds, so it has to be kept in line with AWAY_STEPS and WALK_ON_STEPS.
    if (events.rejoinAt >= 0.0 && events.rejoinAt * 60.0 + AWAY_STEPS + WALK_ON_STEPS + 120 > seconds * 60.0) {
        std::fprintf(stderr,
            "netcheck: --rejoin S leaves the play too little time after S to come back and walk"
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

} // namespace

// One string built from adjacent literals, so each printed line needs its own \n. The ranges
// quoted here are enforced separately in parseOptions and parseSessionOption; a limit changed
// there has to be changed here as well.
const char* const USAGE
    = "usage: netcheck [options]\n"
      "Hosts a game on 127.0.0.1 and joins it with N clients through a proxy that spoils the line, for T\n"
      "seconds of handshake, chat and keep-alives. The last line of a run is one JSON object:\n"
      "  {\"clients\":N,\"connected\":c,\"reliableSent\":s,\"reliableDelivered\":d,\"outOfOrder\":o,\"timeouts\":t}\n"
      "The exit code is 0 when every client stayed connected and every chat line arrived once and in order\n"
      "(and, with --play, no desync, no field desync and no client behind), 1 when not, 2 for a bad option or a\n"
      "host or proxy that could not start, 3 when the floor asked for cannot be played online or made yet (the\n"
      "line then says \"floorMade\":false and why).\n"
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
      "                 and fields kept otherwise, \"fieldDesyncs\" and \"desyncsByField\" (by kind and field):\n"
      "                 a copy's state words it does not give back as it was sent them, a player's stats,\n"
      "                 level, items or equipment against the server's, the party's gold, experience and level\n"
      "                 against those of the update the client applied;\n"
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
      "  --boss         with --play: once the party is on the floor and free to go (the final floor's ride\n"
      "                 over) the server sends every player to the floor's boss by a slow teleport and the\n"
      "                 scripts fight it (walk to it, strike, jump) until it falls, the party falls or --seconds\n"
      "                 run out, counted from the step the party is sent (the wait before, at most 60 s, comes\n"
      "                 first); the JSON line adds \"boss\": its kind, \"outcome\" (\"bossFell\", \"partyFell\",\n"
      "                 \"timeUp\", or \"noBoss\" for a floor whose boss never came), the seconds fought, the\n"
      "                 boss's hit points left and \"ok\" (a boss was found and the whole party came to it)\n"
      "  --hard         with --play: hard mode is unlocked as beating the game unlocks it, so the start camp\n"
      "                 holds the hard-mode lever; the JSON line adds \"hardModeLever\" (on the server, and the\n"
      "                 clients that held a copy of it in the camp), which the exit code asks for\n"
      "  --date MM-DD   the day the run goes by (the start camp's winter feel), instead of TARNVEL_DATE or today\n"
      "  --verbose      write the client and server lines to logs/log.log under the current folder\n"
      "  --help         print this and exit\n";

// Reads the words from left to right into options, then checks the combinations once all are
// known, so the order of the options does not matter for those checks. Each false return has
// printed its reason to stderr, here or in a helper, and may leave options partly filled. When an
// option is repeated the later value wins.
bool parseOptions(int argc, char** argv, Options& options)
{
    // The options whose value is read as a number by the shared code at the end of the loop. A
    // name listed here also needs a branch in the chain that stores the value.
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
        // Does not end the reading: the words after it are still parsed and the checks below still
        // run, so "--help --liar" alone returns false.
        if (arg == "--help" || arg == "-h") {
            options.help = true;
            continue;
        }
        if (arg == "--date") {
            Calendar::Date date;
            // The test for a following word comes first, so parse is not called without one.
            if (i + 1 >= argc || !Calendar::parse(argv[i + 1], date)) {
                std::fprintf(stderr, "netcheck: --date needs a day of the year as MM-DD\n");
                return false;
            }
            // The day goes to Calendar and not into options, so it is set as soon as it is read,
            // even if a later option makes the parse fail.
            Calendar::pin(date);
            ++i;
            continue;
        }
        // For a session option with a value the helper has already moved i onto that value, and
        // the loop's own ++i then steps over it. Zero falls through to the options below.
        if (const int taken = parseSessionOption(argc, argv, i, options.session); taken != 0) {
            if (taken < 0)
                return false;
            continue;
        }
        if (arg == "--kind") {
            // The name is looked up before it is stored, which the floor check at the end of this
            // function relies on when it dereferences the same lookup.
            if (i + 1 >= argc || !findFloorKind(argv[i + 1])) {
                std::fprintf(stderr, "netcheck: --kind needs a floor kind that levelgen --help lists\n");
                return false;
            }
            options.floorKind = argv[++i];
            continue;
        }
        // The name is checked before its value, so a mistyped option is reported as unknown and
        // not as lacking a value. A stray word lands here too: in "--play 5" the 5 is the unknown
        // option. The comparison is by text because arg is a std::string.
        if (std::find(std::begin(VALUE_OPTIONS), std::end(VALUE_OPTIONS), arg) == std::end(VALUE_OPTIONS)) {
            std::fprintf(stderr, "netcheck: unknown option %s\n", arg.c_str());
            return false;
        }
        char* end = nullptr;
        const double v = i + 1 < argc ? std::strtod(argv[i + 1], &end) : 0.0;
        // NaN has to be stopped here, since clamp would let it through and casting it to an
        // integer is undefined. Infinity does pass, and the clamps below bring it to the end of
        // the range: "--seconds inf" gives 3600.
        if (i + 1 >= argc || end == argv[i + 1] || *end != '\0' || std::isnan(v)) {
            std::fprintf(stderr, "netcheck: bad or missing value for %s\n", arg.c_str());
            return false;
        }
        ++i;
        if (arg == "--clients") {
            // Out of range values are pulled in without a message, and the cast drops the
            // fraction: 9 becomes 4, 0 becomes 1 and 2.9 becomes 2. Clamping before the cast keeps
            // the double within what the integer can hold.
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
            // Refused instead of clamped or rounded, because a changed number would name a
            // different floor: 2.5 is an error, not floor 2. Infinity fails the upper limit.
            if (v < 0.0 || v > 1000000.0 || v != std::floor(v)) {
                std::fprintf(stderr, "netcheck: --floor needs a whole number from 0 to 1000000\n");
                return false;
            }
            options.floor = static_cast<int32_t>(v);
        } else {
            // Only --seed gets this far, as the list above has turned away other names; a listed
            // option without its own branch would end up setting the seed. The upper limit is the
            // largest uint32_t, which a double holds exactly.
            options.proxy.seed = static_cast<uint32_t>(std::clamp(v, 0.0, 4294967295.0));
        }
    }
    // Runs after the loop because it needs the final --play, --clients and --seconds, which may
    // come after the session options. It sees the client count already clamped to 1 to 4.
    if (!sessionOptionsFit(options.session, options.play, options.clients, options.seconds))
        return false;
    // A floor number below zero means none was given, so an explicit "--floor 0" also requires
    // --play.
    if ((!options.floorKind.empty() || options.floor >= 0) && !options.play) {
        std::fprintf(stderr, "netcheck: --floor and --kind choose the floor that --play plays\n");
        return false;
    }
    if ((options.boss || options.hard) && !options.play) {
        std::fprintf(stderr, "netcheck: --boss and --hard change a run with --play\n");
        return false;
    }
    // --rejoin and --game-over are not excluded here and may be combined with --boss.
    if (options.boss && (options.floorKind == "camp" || options.session.hostLeavesAt >= 0.0)) {
        std::fprintf(stderr,
            "netcheck: --boss plays a floor with a boss to the end of the fight (not the camp, and"
            " the host stays)\n");
        return false;
    }
    // The last client does the lying, so a second one is needed to have an honest player beside
    // it.
    if (options.liar && (!options.play || options.clients < 2)) {
        std::fprintf(stderr, "netcheck: --liar needs --play and at least 2 clients\n");
        return false;
    }
    // Only matters when both options are given: a kind alone or a number alone passes. The lookup
    // is not null for a name taken from --kind, which was stored only after the same lookup found
    // it.
    if (!options.floorKind.empty() && options.floor >= 0
        && !findFloorKind(options.floorKind)->acceptsFloor(options.floor)) {
        std::fprintf(stderr, "netcheck: a floor of kind %s is never floor %d (levelgen --help lists the kinds)\n",
            options.floorKind.c_str(), options.floor);
        return false;
    }
    return true;
}

} // namespace netcheck
