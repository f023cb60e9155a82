#include "entity/Monster.h"
#include "level/Level.h"
#include "level/PathManager.h"
#include "support/HuntFloor.h"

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
// Two kinds of creature: a flyer with the base moves (every open neighbour, so every spot reaches every other),
// and a walker that walks, drops, jumps, leaps over gaps and blocks, climbs ladders and leaps up, and
// may well find no way to a player on a platform without a ladder within reach (then the search runs to the
// depth cap, which is the expensive case).

namespace {

using Node = PathManager::PathNode;

constexpr std::uint32_t MAX_DEPTH = 400;
// Rows a walker may drop off an edge.
constexpr int MAX_DROP = 16;

Node cell(int row, int column, int moveType)
{
    Node n;
    n.row = row;
    n.column = column;
    n.moveType = moveType;
    return n;
}

class Hunter : public Monster {
public:
    Hunter(sf::Vector2i tile, bool walks)
        : Monster(
            HuntFloor::tileOrigin(tile).x + 1.f, HuntFloor::tileOrigin(tile).y + 1.f, EntityType::SLIME, 14.f, 14.f)
        , walks_(walks)
    {
    }

    int readyCalls = 0;
    std::vector<Node> path;

    void onPathReady() override { ++readyCalls; }
    void step() override { }
    void draw(sf::RenderTarget&) override { }
    void initSprites() override { }
    void drawSilhouette(sf::RenderTarget&) override { }
    void doCollision(const std::shared_ptr<Entity>&) override { }

    std::vector<Node> findNeighbors(const Node& from) override
    {
        return walks_ ? walkerNeighbors(from.row, from.column) : Monster::findNeighbors(from);
    }

private:
    bool free(int r, int c) const { return !level->isTileSolid(c, r); }
    bool ladder(int r, int c) const
    {
        const Tile* t = level->getTile(c, r);
        return t != nullptr && t->type == 3;
    }
    bool standable(int r, int c) const
    {
        if (!free(r, c))
            return false;
        const Tile* below = level->getTile(c, r + 1);
        return !free(r + 1, c) || ladder(r, c) || ladder(r + 1, c) || (below != nullptr && below->platform);
    }

    std::vector<Node> walkerNeighbors(int r, int c) const
    {
        std::vector<Node> result;
        for (int d : { -1, 1 }) {
            if (standable(r, c + d)) {
                result.push_back(cell(r, c + d, WALK));
            } else if (free(r, c + d)) {
                // Off the edge: down to the first footing. Or over a one-wide gap.
                for (int y = r + 1; y <= r + MAX_DROP && free(y, c + d); ++y) {
                    if (standable(y, c + d)) {
                        result.push_back(cell(y, c + d, WALK));
                        break;
                    }
                }
                if (standable(r, c + 2 * d))
                    result.push_back(cell(r, c + 2 * d, LEAP_OVER));
            }
            if (free(r - 1, c) && free(r - 2, c) && standable(r - 2, c + d))
                result.push_back(cell(r - 2, c + d, JUMP));
            if (!free(r, c + d) && free(r - 1, c) && free(r - 1, c + d) && standable(r, c + 2 * d))
                result.push_back(cell(r, c + 2 * d, d > 0 ? LEAP_O_R : LEAP_O_L));
        }
        for (int d : { -1, 1 }) {
            if ((ladder(r + d, c) || (ladder(r, c) && standable(r + d, c))) && free(r + d, c))
                result.push_back(cell(r + d, c, CLIMB));
        }
        if (free(r - 1, c) && free(r - 2, c) && standable(r - 3, c))
            result.push_back(cell(r - 3, c, LEAP_UP));
        return result;
    }

    bool walks_;
};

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
