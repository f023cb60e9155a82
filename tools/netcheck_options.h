#pragma once

// The command line of netcheck: the run asked for (clients, length, the proxy's spoiling of the line, the floor
// --play plays, the boss fight, the lying client and the session's events), read and checked from the arguments,
// and the usage text. netcheck.cpp documents the tool.

#include "net/LagProxy.h"

#include <cstdint>
#include <string>

namespace netcheck {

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

// The text --help prints.
extern const char* const USAGE;

// Reads the arguments into options; false (with the reason on standard error) for a bad option or a mix that does
// not fit.
bool parseOptions(int argc, char** argv, Options& options);

} // namespace netcheck
