#include "EngineBenchSupport.h"

#include "entity/EntityFactory.h"
#include "entity/Monster.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <utility>
#include <vector>

// The first floor's engine step with its own creatures and with a hundred more: goblins, slimes and bats set down on
// open tiles with footing all over the floor, which ask for targets and paths and hunt the party of four (aim: under
// 1 ms a step). The floor with only its own population is BM_EngineStepFirstFloor (aim: under 0.5 ms).

namespace {

using namespace enginebench;

void BM_EngineStepFirstFloorHundredHunters(benchmark::State& state)
{
    ensureWorld();
    GameEngine engine;
    Input input;
    if (!enterFirstFloor(engine, input, 1234, state))
        return;
    Level& level = *engine.currLevel;
    // Open tiles with solid footing and head room, picked evenly from a seeded shuffle.
    std::vector<std::pair<int, int>> spots;
    for (int row = 1; row + 1 < level.height; ++row)
        for (int column = 1; column + 1 < level.width; ++column)
            if (!level.isTileSolid(column, row) && !level.isTileSolid(column, row - 1) && level.isTileSolid(column, row + 1))
                spots.emplace_back(column, row);
    seedRandom(99);
    for (std::size_t i = spots.size(); i > 1; --i)
        std::swap(spots[i - 1], spots[static_cast<std::size_t>(randomInt()) % i]);
    const EntityType kinds[] = { EntityType::GOBLIN, EntityType::SLIME, EntityType::BAT };
    int added = 0;
    for (std::size_t i = 0; i < spots.size() && added < 100; ++i) {
        EntityFactory::Making making;
        making.x = static_cast<float>(spots[i].first * 16);
        making.y = static_cast<float>(spots[i].second * 16);
        making.level = &level;
        const EntityType kind = kinds[added % 3];
        const EntityFactory::KindLine& line = EntityFactory::getKind(kind);
        if (line.make == nullptr) {
            state.SkipWithError("a creature of the first act is not built");
            return;
        }
        std::shared_ptr<Entity> creature = line.make(making);
        level.addEntity(creature);
        ++added;
    }
    // Past the entry fade: the party is in play and the hunters have heard of it.
    for (int i = 0; i < 120; ++i)
        stepRun(engine, input);
    for (auto _ : state) {
        stepRun(engine, input);
        benchmark::DoNotOptimize(engine.currLevel.get());
    }
    state.counters["added"] = added;
    state.counters["monsters"] = livingMonsters(engine);
    state.counters["entities"] = static_cast<double>(engine.entities.size());
}
BENCHMARK(BM_EngineStepFirstFloorHundredHunters)->Unit(benchmark::kMicrosecond);

} // namespace
