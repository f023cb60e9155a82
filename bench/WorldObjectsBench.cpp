#include "EngineBenchSupport.h"

#include "entity/EntityFactory.h"
#include "entity/EntityHandler.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <set>
#include <utility>
#include <vector>

// A floor's world objects stepped as the engine's entity pass steps them: the floor made by a new run's level
// change from the start camp, its party of four standing at the entrance, and each step the objects' own entity
// pass (their step and tile collision) and their share of the entity-entity pass (every pair with an object in
// it). The players and monsters are not stepped. The first floor (with a saw and an axe) and the factory below
// the ninth floor (its lifts, belts, springs and electric traps). Aim: under 50 us a step on the first floor,
// under 100 us in the factory.

namespace {

using namespace enginebench;

// A world object: a kind made from room records or by the generator (doodads, walls and the shop's door among
// them) that is neither a player nor a monster, nor an item, nor a trigger; the fire sticks and gas clouds the traps
// make count with them.
bool isWorldObject(const Entity& entity)
{
    if (entity.isMonster || entity.type == EntityType::PLAYER || entity.type == EntityType::ITEM
        || entity.type == EntityType::TRIGGER)
        return false;
    return EntityFactory::getKind(entity.type).fromRooms || entity.type == EntityType::TELEPORTAL
        || entity.type == EntityType::CARAVAN || entity.type == EntityType::DOOR
        || entity.type == EntityType::FIRE_STICK || entity.type == EntityType::GAS_TRAP_CLOUD;
}

// The traps and moving parts among the objects: blades, fire, gas, electric traps, platforms, belts and springs.
bool isTrap(EntityType type)
{
    switch (type) {
    case EntityType::SAW_BLADE:
    case EntityType::PENDULUM_AXE:
    case EntityType::FIRE_SPINNER:
    case EntityType::FIRE_STICK:
    case EntityType::GAS_TRAP_SPOUT:
    case EntityType::GAS_TRAP_CLOUD:
    case EntityType::ELEC_TRAP:
    case EntityType::PLATFORM:
    case EntityType::CONVEYOR:
    case EntityType::SPRING:
        return true;
    default:
        return false;
    }
}

void stepWorldObjects(benchmark::State& state, int floorIndex, bool branch)
{
    ensureWorld();
    GameEngine engine;
    Input input;
    if (!enterFirstFloor(engine, input, 1234, state, floorIndex, branch))
        return;
    // Past the entry fade: the party stands in play.
    for (int i = 0; i < 120; ++i)
        stepRun(engine, input);

    GameEngine::EntityList objects;
    std::set<EntityType> kinds;
    int traps = 0;
    for (const std::shared_ptr<Entity>& entity : engine.entities) {
        if (entity && isWorldObject(*entity)) {
            objects.push_back(entity);
            kinds.insert(entity->type);
            traps += isTrap(entity->type) ? 1 : 0;
        }
    }
    EntityHandler::RestrictionSet restriction(objects.begin(), objects.end());
    for (auto _ : state) {
        EntityHandler::step(objects, engine.broadPhaseTree, false);
        if (objects.size() != restriction.size()) {
            // An object left the world: the engine's list lets go of it as the entity pass would.
            state.PauseTiming();
            EntityHandler::RestrictionSet kept(objects.begin(), objects.end());
            std::erase_if(engine.entities, [&](const std::shared_ptr<Entity>& entity) {
                return restriction.count(entity) != 0 && kept.count(entity) == 0;
            });
            restriction = std::move(kept);
            state.ResumeTiming();
        }
        // An empty restriction would be no restriction at all.
        if (!restriction.empty())
            EntityHandler::collide(engine.entities, engine.broadPhaseTree, restriction, false);
        benchmark::DoNotOptimize(objects.data());
    }
    state.counters["objects"] = static_cast<double>(objects.size());
    state.counters["kinds"] = static_cast<double>(kinds.size());
    state.counters["traps"] = static_cast<double>(traps);
    state.counters["entities"] = static_cast<double>(engine.entities.size());
}
void BM_WorldObjectsStepFirstFloor(benchmark::State& state)
{
    stepWorldObjects(state, 0, false);
}
BENCHMARK(BM_WorldObjectsStepFirstFloor)->Unit(benchmark::kMicrosecond);

void BM_WorldObjectsStepFactory(benchmark::State& state)
{
    stepWorldObjects(state, 9, true);
}
BENCHMARK(BM_WorldObjectsStepFactory)->Unit(benchmark::kMicrosecond);

} // namespace
