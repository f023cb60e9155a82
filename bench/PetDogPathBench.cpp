#include "base/Log.h"
#include "base/Random.h"
#include "character/PetDog.h"
#include "entity/Entity.h"
#include "game/Kinds.h"
#include "level/Level.h"
#include "level/PathManager.h"
#include "level/RoomDatabase.h"
#include "level/Tile.h"
#include "levelgen/FloorReport.h"
#include "levelgen/LevelGenerator.h"
#include "player/Player.h"
#include "player/PlayerClass.h"
#include "resources/ResourceManager.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

// Four dogs finding their way to their owners on the largest floor (the tower branch, 5 x 14 rooms). Each owner
// stands in the tower's lowest storey and each dog a room or so above it, out of sight, so every dog follows by
// paths (a dog climbs no ladder, and its searches stop at depth 24: one farther off comes back by its recall). A dog that has its
// path asks again at once (as a dog whose path broke would), so the path manager always has four
// requests to serve: the worst case of the companions' share of it. One iteration is one game step of that work:
// each dog's follow (its request) and the level's path manager step. Reported: microseconds per step (mean and the
// 99th percentile), node expansions per step against the manager's per-step budget, and steps per path found.

namespace {

RoomDatabase& builtInWorld()
{
    static RoomDatabase* world = [] {
        Entity::initEntityStringIdentifiers();
        registerGameKinds();
        std::error_code error;
        const std::filesystem::path self = std::filesystem::canonical("/proc/self/exe", error);
        const std::filesystem::path rooms = self.parent_path().parent_path() / "run" / "rooms.json";
        ResourceManager::setBuiltInRoomDatabase(std::make_shared<RoomDatabase>(true, rooms));
        return new RoomDatabase(false, rooms);
    }();
    return *world;
}

bool standable(const Level& level, int column, int row)
{
    const Tile* below = level.getTile(column, row + 1);
    return !level.isTileSolid(column, row) && !level.isTileSolid(column, row - 1) && below != nullptr
        && (level.isTileSolid(column, row + 1) || below->type == Tile::PLATFORM);
}

// Four standable tiles at least six columns apart, the highest ones (owners) or the lowest ones (dogs).
std::vector<sf::Vector2i> spots(const Level& level, bool fromTop)
{
    std::vector<sf::Vector2i> standing;
    for (int row = 1; row < level.getHeightInTiles() - 1; ++row)
        for (int column = 1; column < level.getWidthInTiles() - 1; ++column)
            if (standable(level, column, row))
                standing.emplace_back(column, row);
    if (!fromTop)
        std::reverse(standing.begin(), standing.end());
    std::vector<sf::Vector2i> found;
    for (const sf::Vector2i spot : standing) {
        const bool apart = std::all_of(
            found.begin(), found.end(), [&spot](sf::Vector2i other) { return std::abs(other.x - spot.x) >= 6; });
        if (apart)
            found.push_back(spot);
        if (found.size() == 4)
            break;
    }
    return found;
}

void BM_PetDogPathsOnTower(benchmark::State& state)
{
    const int previousLevel = Log::reportingLevel;
    Log::reportingLevel = L_ERROR;
    LevelGenerator generator;
    generator.roomDatabase = &builtInWorld();
    const FloorKind* tower = findFloorKind("tower");
    if (tower == nullptr) {
        state.SkipWithError("no tower floor kind");
        return;
    }
    seedRandom(7);
    FloorBuild build = buildFloorKind(generator, *tower, -1, 7);
    Level& level = *build.level;
    const std::vector<sf::Vector2i> owners = spots(level, false);
    // Each dog a room or so behind its owner: 12 to 18 tiles away as the path runs (farther, a recall brings it).
    std::vector<sf::Vector2i> kennels;
    for (const sf::Vector2i owner : owners)
        for (int row = 1; row < level.getHeightInTiles() - 1 && kennels.size() < owners.size() + 0u; ++row) {
            bool placed = false;
            for (int column = 1; column < level.getWidthInTiles() - 1 && !placed; ++column) {
                const int distance = std::abs(column - owner.x) + std::abs(row - owner.y);
                if (distance >= 12 && distance <= 18 && row < owner.y && standable(level, column, row)) {
                    kennels.emplace_back(column, row);
                    placed = true;
                }
            }
            if (placed)
                break;
        }
    if (owners.size() != 4 || kennels.size() != 4) {
        state.SkipWithError("the floor has no four standing places at top and bottom");
        return;
    }
    // Only the dogs ask the path manager for paths.
    for (const std::shared_ptr<Entity>& entity : *level.getEntities())
        if (entity && entity->isMonster)
            entity->setLevel(nullptr);
    level.getEntities()->clear();
    level.getPathManager().setGrid(&level, level.getHeightInTiles(), level.getWidthInTiles());

    std::vector<std::shared_ptr<Player>> players;
    std::vector<std::shared_ptr<PetDog>> dogs;
    for (std::size_t k = 0; k < 4; ++k) {
        auto player = std::make_shared<Player>(&level, static_cast<float>(owners[k].x * 16 + 4),
            static_cast<float>(owners[k].y * 16 + 2), CLASS_KNIGHT, static_cast<std::int32_t>(k));
        player->onGround = true;
        players.push_back(player);
        auto dog = PetDog::make(static_cast<float>(kennels[k].x * 16 + 8), static_cast<float>(kennels[k].y * 16 + 10));
        std::shared_ptr<Entity> entity = dog;
        level.addEntity(entity);
        dog->setOwner(player);
        dog->state = PetDog::STATE_FOLLOW;
        dog->onGround = true;
        dogs.push_back(dog);
    }

    PathManager& paths = level.getPathManager();
    std::vector<double> times;
    std::int64_t expansions = 0;
    std::int64_t steps = 0;
    std::int64_t pathsServed = 0;
    for (auto _ : state) {
        const auto begin = std::chrono::steady_clock::now();
        for (const std::shared_ptr<PetDog>& dog : dogs)
            dog->follow();
        paths.step();
        times.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - begin).count());
        expansions += paths.getExpansions();
        ++steps;
        state.PauseTiming();
        for (const std::shared_ptr<PetDog>& dog : dogs)
            if (!dog->path.empty()) {
                ++pathsServed;
                dog->path.clear();
            }
        state.ResumeTiming();
    }
    std::sort(times.begin(), times.end());
    state.counters["us_per_step"] = times.empty() ? 0.0 : [&] {
        double sum = 0.0;
        for (const double t : times)
            sum += t;
        return sum / static_cast<double>(times.size());
    }();
    state.counters["p99_us"] = times.empty() ? 0.0 : times[std::min(times.size() - 1, times.size() * 99 / 100)];
    state.counters["expansions_per_step"] = steps > 0 ? static_cast<double>(expansions) / steps : 0.0;
    state.counters["budget_per_step"] = PathManager::EXPANSIONS_PER_STEP;
    state.counters["steps_per_path"] = pathsServed > 0 ? static_cast<double>(steps) * 4.0 / pathsServed : 0.0;

    for (const std::shared_ptr<PetDog>& dog : dogs)
        dog->setLevel(nullptr);
    for (const std::shared_ptr<Player>& player : players)
        player->setLevel(nullptr);
    level.getEntities()->clear();
    build.release();
    Log::reportingLevel = previousLevel;
}
BENCHMARK(BM_PetDogPathsOnTower)->Unit(benchmark::kMicrosecond);

} // namespace
