#include "EngineBenchSupport.h"

#include <benchmark/benchmark.h>

#include <memory>

// A run's engine as the client drives it: one step of the first floor with four players and everything the floor
// was given, and the change from the start camp to that floor (the floor's generation and the party's set-up).

namespace {

using namespace enginebench;

void BM_EngineStepFirstFloor(benchmark::State& state)
{
    ensureWorld();
    GameEngine engine;
    Input input;
    if (!enterFirstFloor(engine, input, 1234, state))
        return;
    // Everyone runs right; the first player jumps too.
    for (std::size_t slot = 0; slot < 4; ++slot)
        input.controllers[slot].currentActions.set(ACTION_RIGHT);
    input.controllers[0].currentActions.set(ACTION_JUMP);
    // Past the entry fade: the party is in play.
    for (int i = 0; i < 120; ++i)
        stepRun(engine, input);
    for (auto _ : state) {
        stepRun(engine, input);
        benchmark::DoNotOptimize(engine.currLevel.get());
    }
    state.counters["entities"] = static_cast<double>(engine.entities.size());
    state.counters["monsters"] = livingMonsters(engine);
    state.counters["tiles"] = static_cast<double>(engine.currLevel->width * engine.currLevel->height);
}
BENCHMARK(BM_EngineStepFirstFloor)->Unit(benchmark::kMicrosecond);

// The first island floor (the run's tenth) with its own population and a party of four standing at the entrance
// (aim: under 0.5 ms a step).
void BM_EngineStepIslandFloor(benchmark::State& state)
{
    ensureWorld();
    GameEngine engine;
    Input input;
    if (!enterFirstFloor(engine, input, 1234, state, 9))
        return;
    // Past the entry fade: the party is in play and the creatures have heard of it.
    for (int i = 0; i < 120; ++i)
        stepRun(engine, input);
    for (auto _ : state) {
        stepRun(engine, input);
        benchmark::DoNotOptimize(engine.currLevel.get());
    }
    state.counters["entities"] = static_cast<double>(engine.entities.size());
    state.counters["monsters"] = livingMonsters(engine);
}
BENCHMARK(BM_EngineStepIslandFloor)->Unit(benchmark::kMicrosecond);

// The tower (the branch below the third act's second floor) with its fish men, imps and doors and a party of four
// standing at the entrance (aim: under 0.5 ms a step).
void BM_EngineStepTowerFloor(benchmark::State& state)
{
    ensureWorld();
    GameEngine engine;
    Input input;
    if (!enterFirstFloor(engine, input, 1234, state, 7, true))
        return;
    for (int i = 0; i < 120; ++i)
        stepRun(engine, input);
    for (auto _ : state) {
        stepRun(engine, input);
        benchmark::DoNotOptimize(engine.currLevel.get());
    }
    state.counters["entities"] = static_cast<double>(engine.entities.size());
    state.counters["monsters"] = livingMonsters(engine);
}
BENCHMARK(BM_EngineStepTowerFloor)->Unit(benchmark::kMicrosecond);

void BM_LevelChangeCampToFirstFloor(benchmark::State& state)
{
    ensureWorld();
    std::uint32_t seed = 1;
    for (auto _ : state) {
        state.PauseTiming();
        auto engine = std::make_unique<GameEngine>();
        startParty(*engine, seed++);
        state.ResumeTiming();
        engine->loadNextLevel(nullptr);
        benchmark::DoNotOptimize(engine->currLevel.get());
        state.PauseTiming();
        engine.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LevelChangeCampToFirstFloor)->Unit(benchmark::kMillisecond);

} // namespace
