#include "base/Random.h"
#include "entity/EntityHandler.h"
#include "game/GameEngine.h"
#include "input/Input.h"
#include "level/Level.h"
#include "level/RoomDatabase.h"
#include "player/Player.h"
#include "player/PlayerClass.h"
#include "progression/Stats.h"
#include "resources/ResourceManager.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

// A run's engine as the client drives it: one step of the first floor with four players and everything the floor
// was given, and the change from the start camp to that floor (the floor's generation and the party's set-up).

namespace {

// The built-in world and a scratch working folder (the engine writes its statistics and log relative to it),
// set up once for the whole benchmark program.
struct BenchWorld {
    BenchWorld()
    {
        folder = std::filesystem::temp_directory_path() / ("tarnvel-engine-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        std::filesystem::current_path(folder);
        world = std::make_shared<RoomDatabase>(true, std::string(TARNVEL_RUN_DIR) + "/rooms.json");
        ResourceManager::setBuiltInRoomDatabase(world);
        Stats::reset();
        Stats::buildUnlockTable();
    }
    ~BenchWorld()
    {
        ResourceManager::setBuiltInRoomDatabase(nullptr);
        std::error_code ignored;
        std::filesystem::current_path(std::filesystem::temp_directory_path(), ignored);
        std::filesystem::remove_all(folder, ignored);
    }
    std::filesystem::path folder;
    std::shared_ptr<RoomDatabase> world;
};

void ensureWorld()
{
    static BenchWorld world;
    (void)world;
}

// A new game of four players in the start camp.
void startParty(GameEngine& engine, std::uint32_t seed)
{
    seedRandom(seed);
    engine.newGame({ CLASS_KNIGHT, CLASS_ROGUE, CLASS_MAGE, CLASS_RANGER }, { 0, 0, 0, 0 }, { false });
}

// One step as the client runs it: every player's input, the engine's rules, the entity pass, fluids and level.
void stepRun(GameEngine& engine, Input& input)
{
    for (int slot = 0; slot < 4; ++slot)
        engine.handlePlayerInput(input, slot, slot);
    engine.step();
    if (engine.currLevel) {
        EntityHandler::step(engine.entities, engine.broadPhaseTree, false);
        EntityHandler::collide(engine.entities, engine.broadPhaseTree, {}, false);
        engine.currLevel->settleFluids();
        engine.currLevel->step(nullptr);
    }
}

void BM_EngineStepFirstFloor(benchmark::State& state)
{
    ensureWorld();
    GameEngine engine;
    Input input;
    for (int slot = 0; slot < 4; ++slot) {
        input.controllers[static_cast<std::size_t>(slot)].enabled = true;
        // Everyone runs right; the first player jumps too.
        input.controllers[static_cast<std::size_t>(slot)].currentActions.set(ACTION_RIGHT);
    }
    input.controllers[0].currentActions.set(ACTION_JUMP);
    startParty(engine, 1234);
    engine.loadNextLevel(nullptr);
    if (!engine.currLevel || engine.inIntermission) {
        state.SkipWithError("the first floor was not made");
        return;
    }
    // Past the entry fade: the party is in play.
    for (int i = 0; i < 120; ++i)
        stepRun(engine, input);
    for (auto _ : state) {
        stepRun(engine, input);
        benchmark::DoNotOptimize(engine.currLevel.get());
    }
    state.counters["entities"] = static_cast<double>(engine.entities.size());
    state.counters["tiles"] = static_cast<double>(engine.currLevel->width * engine.currLevel->height);
}
BENCHMARK(BM_EngineStepFirstFloor)->Unit(benchmark::kMicrosecond);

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
