#include "entity/Monster.h"
#include "level/Level.h"
#include "level/PathManager.h"
#include "support/HuntFloor.h"
#include "support/Hunter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

// Path searches on the hunting floor: every monster in turn asks for a path to one of the four players, and the
// path manager is stepped until the answer arrives (several steps for a long search, at its expansion budget per
// step). Reported: paths per second; the node expansions of the most expensive request seen (worst_expansions)
// and its time on its own in microseconds (worst_us); the mean expansions per request, and the share of requests
// that got a path (found).
//
// Both kinds of hunter: the flyer, and the walker, which may well find no way to a player on a platform without
// a ladder within reach (then the search runs to the depth cap, which is the expensive case).

namespace {

using namespace hunting;

// Built once: the smoke test runs every benchmark under the sanitizers.
HuntFloor& huntFloor()
{
    static HuntFloor floor = makeHuntFloor(1);
    return floor;
}

// One path through the manager: the request, then steps until the answer. The expansions it took.
int servePath(PathManager& paths, const std::shared_ptr<Hunter>& hunter, sf::Vector2i goal, benchmark::State& state)
{
    const int answered = hunter->readyCalls;
    // The cool-down is for the game's pacing, not for this measurement.
    hunter->pathRequestPending = false;
    paths.requestPath(hunter, cell(goal.y, goal.x, WALK), &hunter->path, MAX_DEPTH, false);
    int expansions = 0;
    int steps = 0;
    while (hunter->readyCalls == answered) {
        paths.step();
        expansions += paths.getExpansions();
        if (++steps > 100000) {
            state.SkipWithError("a path search never finished");
            break;
        }
    }
    return expansions;
}

void BM_PathSearchOnHuntFloor(benchmark::State& state)
{
    HuntFloor& floor = huntFloor();
    Level* level = floor.level.get();
    const bool walks = state.range(0) != 0;
    std::vector<std::shared_ptr<Hunter>> hunters;
    for (const sf::Vector2i spot : floor.monsters) {
        hunters.push_back(std::make_shared<Hunter>(spot, walks));
        hunters.back()->setLevel(level);
    }
    PathManager paths;
    paths.setGrid(level, level->getHeightInTiles(), level->getWidthInTiles());

    // Request k: monster k mod 50 to player (k / 50) mod 4, so 200 requests cover every pair.
    auto hunterOf = [&](std::int64_t k) { return hunters[static_cast<size_t>(k % HuntFloor::MONSTER_COUNT)]; };
    auto goalOf = [&](std::int64_t k) {
        return floor.players[static_cast<size_t>((k / HuntFloor::MONSTER_COUNT) % HuntFloor::PLAYER_COUNT)];
    };
    std::int64_t served = 0;
    std::int64_t found = 0;
    std::int64_t expansionsTotal = 0;
    std::int64_t worst = 0;
    int worstExpansions = -1;
    for (auto _ : state) {
        const int expansions = servePath(paths, hunterOf(served), goalOf(served), state);
        if (expansions > worstExpansions) {
            worstExpansions = expansions;
            worst = served;
        }
        expansionsTotal += expansions;
        found += hunterOf(served)->path.empty() ? 0 : 1;
        ++served;
    }

    // The most expensive request again, timed on its own; the median of a few runs, since a single run on a busy
    // machine may be interrupted.
    std::vector<double> times;
    for (int i = 0; i < 9 && served > 0; ++i) {
        const auto start = std::chrono::steady_clock::now();
        servePath(paths, hunterOf(worst), goalOf(worst), state);
        times.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    for (const auto& hunter : hunters)
        hunter->setLevel(nullptr);

    state.counters["paths"] = benchmark::Counter(static_cast<double>(served), benchmark::Counter::kIsRate);
    state.counters["worst_us"] = times.empty() ? 0.0 : times[times.size() / 2];
    state.counters["worst_expansions"] = worstExpansions;
    state.counters["mean_expansions"] = served > 0 ? static_cast<double>(expansionsTotal) / served : 0.0;
    state.counters["found"] = served > 0 ? static_cast<double>(found) / served : 0.0;
}
BENCHMARK(BM_PathSearchOnHuntFloor)->ArgName("walks")->Arg(0)->Arg(1);

} // namespace
