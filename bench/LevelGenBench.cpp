#include "base/Log.h"
#include "entity/Entity.h"
#include "game/Kinds.h"
#include "level/Level.h"
#include "level/RoomDatabase.h"
#include "levelgen/FloorReport.h"
#include "levelgen/LevelGenerator.h"
#include "resources/ResourceManager.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <vector>

// One floor from the built-in world per iteration, checks and regenerations included, seed after seed. Besides
// the mean, each run reports the median and the 95th percentile of its floors in milliseconds. The main-line
// arguments are the first floor of each act and the floors with a branch entrance; BM_FloorKind builds every
// other kind of floor the way the levelgen tool does (an index into floorKinds(), on the kind's default floor).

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

// The same world as the built-in one (the camp and the intermissions always take their rooms from there).
void installBuiltInWorld()
{
    static const bool installed = [] {
        std::error_code error;
        const std::filesystem::path self = std::filesystem::canonical("/proc/self/exe", error);
        ResourceManager::setBuiltInRoomDatabase(
            std::make_shared<RoomDatabase>(true, self.parent_path().parent_path() / "run" / "rooms.json"));
        return true;
    }();
    (void)installed;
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

void BM_FloorKind(benchmark::State& state)
{
    const int previousLevel = Log::reportingLevel;
    Log::reportingLevel = L_ERROR;
    builtInWorld();
    installBuiltInWorld();
    const FloorKind& kind = floorKinds()[static_cast<std::size_t>(state.range(0))];
    state.SetLabel(kind.name);
    LevelGenerator generator;
    generator.roomDatabase = builtInRoomDatabase();
    std::vector<double> times;
    uint32_t seed = 1;
    for (auto _ : state) {
        FloorBuild build = buildFloorKind(generator, kind, -1, seed++);
        times.push_back(build.milliseconds);
        state.PauseTiming();
        build.release();
        state.ResumeTiming();
    }
    state.counters["p50ms"] = percentile(times, 0.5);
    state.counters["p95ms"] = percentile(times, 0.95);
    Log::reportingLevel = previousLevel;
}
BENCHMARK(BM_FloorKind)->DenseRange(0, static_cast<int>(floorKinds().size()) - 1)->Unit(benchmark::kMillisecond);

} // namespace
