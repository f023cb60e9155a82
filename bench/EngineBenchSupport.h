#pragma once

// What the engine benchmarks share: the built-in world in a scratch working folder, a new party of four and one
// step of the run as the client drives it.
#include "base/Random.h"
#include "entity/EntityHandler.h"
#include "game/GameEngine.h"
#include "input/Input.h"
#include "level/Level.h"
#include "level/RoomDatabase.h"
#include "player/PlayerClass.h"
#include "progression/Stats.h"
#include "resources/ResourceManager.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace enginebench {

// The built-in world and a scratch working folder (the engine writes its statistics and log relative to it),
// set up once for the whole benchmark program.
struct BenchWorld {
    BenchWorld()
    {
        folder = std::filesystem::temp_directory_path() / ("tarnvel-engine-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        std::filesystem::current_path(folder);
        // The rooms name their entities: without the name table no room would place anything.
        Entity::initEntityStringIdentifiers();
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

inline void ensureWorld()
{
    static BenchWorld world;
    (void)world;
}

// A new game of four players in the start camp.
inline void startParty(GameEngine& engine, std::uint32_t seed)
{
    seedRandom(seed);
    engine.newGame({ CLASS_KNIGHT, CLASS_ROGUE, CLASS_MAGE, CLASS_RANGER }, { 0, 0, 0, 0 }, { false });
}

// A party of four, each on a controller of its own, on the first floor of the run with the given seed (or, with a
// floor index, the floor a run reaches there, the branch below it with branch set); false (and the benchmark
// skipped) when the floor was not made.
inline bool enterFirstFloor(
    GameEngine& engine, Input& input, std::uint32_t seed, benchmark::State& state, int floorIndex = 0, bool branch = false)
{
    for (std::size_t slot = 0; slot < 4; ++slot)
        input.controllers[slot].enabled = true;
    startParty(engine, seed);
    // As a run leaving the start camp for a later floor: the floor it stands at and the branch mark.
    engine.floorIndex = floorIndex;
    engine.branchPending = branch;
    engine.loadNextLevel(nullptr);
    if (!engine.currLevel || engine.inIntermission) {
        state.SkipWithError("the first floor was not made");
        return false;
    }
    return true;
}

// One step as the client runs it: every player's input, the engine's rules, the entity pass, fluids and level.
inline void stepRun(GameEngine& engine, Input& input)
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

// The creatures still alive in the engine's entity list.
inline int livingMonsters(const GameEngine& engine)
{
    int living = 0;
    for (const std::shared_ptr<Entity>& entity : engine.entities)
        if (entity && entity->isMonster && !entity->dead)
            ++living;
    return living;
}

} // namespace enginebench
