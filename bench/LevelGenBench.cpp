#include "base/Log.h"
#include "entity/Entity.h"
#include "game/Kinds.h"
#include "level/Level.h"
#include "level/RoomDatabase.h"
#include "levelgen/LevelGenerator.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <vector>

// One main-line floor from the built-in world per iteration, checks and regenerations included, seed after
// seed. Besides the mean, each run reports the median and the 95th percentile of its floors in milliseconds.
// The arguments are the floor kinds: the first floor of each act, and the floors with a branch entrance.

namespace {

RoomDatabase& builtInWorld()
{
    static RoomDatabase* world = [] {
        Entity::initEntityStringIdentifiers();
        registerGameKinds();
        std::error_code error;
        const std::filesystem::path self = std::filesystem::canonical("/proc/self/exe", error);
        return new RoomDatabase(false, self.parent_path().parent_path() / "run" / "rooms.json");
    }();
    return *world;
}

void BM_MainLineFloor(benchmark::State& state)
{
    const int previousLevel = Log::reportingLevel;
    Log::reportingLevel = L_ERROR;
    const int32_t floor = static_cast<int32_t>(state.range(0));
    LevelGenerator generator;
    generator.roomDatabase = &builtInWorld();
    std::vector<double> times;
    uint32_t seed = 1;
    for (auto _ : state) {
        const auto begin = std::chrono::steady_clock::now();
        generator.seed(seed++);
        LevelGenerator::EntityList entities;
        std::unique_ptr<Level> level = generator.generateNextLevel(entities, floor);
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count());
        state.PauseTiming();
        for (const std::shared_ptr<Entity>& entity : entities) {
            entity->setLevel(nullptr);
        }
        entities.clear();
        level.reset();
        state.ResumeTiming();
    }
    std::sort(times.begin(), times.end());
    auto at = [&times](double fraction) {
        return times.empty()
            ? 0.0
            : times[std::min(times.size() - 1, static_cast<std::size_t>(fraction * static_cast<double>(times.size())))];
    };
    state.counters["p50ms"] = at(0.5);
    state.counters["p95ms"] = at(0.95);
    Log::reportingLevel = previousLevel;
}
BENCHMARK(BM_MainLineFloor)->Arg(0)->Arg(1)->Arg(3)->Arg(4)->Arg(6)->Arg(7)->Unit(benchmark::kMillisecond);

} // namespace
