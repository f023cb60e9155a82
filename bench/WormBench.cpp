#include "bosses/BossWorm.h"
#include "entity/EntityFactory.h"
#include "entity/EntityHandler.h"
#include "entity/bvhTree.h"
#include "game/Kinds.h"
#include "level/Level.h"
#include "level/Tile.h"

#include <benchmark/benchmark.h>

#include <memory>

// One step of the worm boss (its head's AI with the chain solver and the trails, and the steps of its twenty
// segments) tunnelling on its loop through a large cave: 96 x 64 tiles of rock round a wide open hall, a loop of
// several hundred points (aim: under 100 us a step).

namespace {

void BM_WormStepLargeCave(benchmark::State& state)
{
    static const bool ready = (Entity::initEntityStringIdentifiers(), registerGameKinds(), true);
    (void)ready;
    constexpr int W = 96;
    constexpr int H = 64;
    Level level(1, 1, W, H, 0);
    for (int x = 0; x < W; ++x)
        for (int y = 0; y < H; ++y)
            level.getTile(x, y)->type = (x >= 12 && x < W - 12 && y >= 10 && y < H - 10) ? Tile::EMPTY : Tile::SOLID;
    EntityList entities;
    level.setEntities(&entities);
    EntityFactory::Making making;
    making.x = 6.f * 16.f;
    making.y = 30.f * 16.f;
    making.level = &level;
    making.argument = 1;
    std::shared_ptr<Entity> worm = EntityFactory::getKind(EntityType::BOSS_WORM).make(making);
    if (!worm) {
        state.SkipWithError("the worm is not built");
        return;
    }
    level.addEntity(worm);
    bvhTree tree;
    // Settled into its patrol through the rock.
    for (int i = 0; i < 300; ++i) {
        EntityHandler::step(entities, tree, false);
        EntityHandler::collide(entities, tree, {}, false);
    }
    for (auto _ : state) {
        EntityHandler::step(entities, tree, false);
        EntityHandler::collide(entities, tree, {}, false);
        level.revealEvents.clear();
        benchmark::DoNotOptimize(worm->x);
    }
    state.counters["loop"] = static_cast<double>(static_cast<BossWorm&>(*worm).getPatrolPath().size());
    state.counters["state"] = static_cast<BossWorm&>(*worm).state;
    for (const auto& entity : entities)
        entity->setLevel(nullptr);
    entities.clear();
}
BENCHMARK(BM_WormStepLargeCave)->Unit(benchmark::kMicrosecond);

} // namespace
