#include "bosses/BossAbomination.h"
#include "entity/DamageInfo.h"
#include "entity/EntityFactory.h"
#include "entity/EntityHandler.h"
#include "entity/bvhTree.h"
#include "game/Kinds.h"
#include "level/Level.h"
#include "level/Tile.h"
#include "player/Player.h"
#include "player/PlayerSetup.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

// One step of the abomination boss with its 90 tendril links (three tendrils grown to 30) and its gore balls, on a
// large level: 128 x 64 tiles, a wide hall split by a wall that hides a knight from it, so that it travels a path
// floating on its tendrils; the entity pass and the path manager's share of the level's step (aim: under 200 us a
// step).

namespace {

void BM_AbominationStepLargeLevel(benchmark::State& state)
{
    static const bool ready = (Entity::initEntityStringIdentifiers(), registerGameKinds(), true);
    (void)ready;
    constexpr int W = 128;
    constexpr int H = 64;
    Level level(1, 1, W, H, 0);
    for (int x = 0; x < W; ++x) {
        for (int y = 0; y < H; ++y) {
            const bool hall = x >= 8 && x < W - 8 && y >= 8 && y < H - 8;
            const bool wall = x >= 60 && x < 62 && y >= 30;
            Tile& tile = *level.getTile(x, y);
            tile.type = hall && !wall ? Tile::EMPTY : Tile::SOLID;
            tile.light = tile.minLight = 255;
        }
    }
    level.generateAllCollisionFlags();
    EntityList entities;
    level.setEntities(&entities);
    std::shared_ptr<Player> knight = createPlayer(&level, 40.f * 16.f, 54.f * 16.f, CLASS_KNIGHT, 0, 0);
    knight->hp = knight->maxHp = 1e9f;
    level.players.count = [] { return std::size_t { 1 }; };
    level.players.at = [&knight](std::size_t) { return std::static_pointer_cast<Unit>(knight); };
    EntityFactory::Making making;
    making.x = 90.f * 16.f;
    making.y = 55.f * 16.f - BossAbomination::HEIGHT;
    making.level = &level;
    std::shared_ptr<Entity> made = EntityFactory::getKind(EntityType::BOSS_ABOMINATION).make(making);
    if (!made) {
        state.SkipWithError("the abomination is not built");
        return;
    }
    level.addEntity(made);
    auto& boss = static_cast<BossAbomination&>(*made);
    bvhTree tree;
    level.broadPhase = &tree;
    level.getPathManager().setGrid(&level, H, W);
    auto step = [&] {
        EntityHandler::step(entities, tree, false);
        EntityHandler::collide(entities, tree, {}, false);
        level.getPathManager().step();
        level.revealEvents.clear();
    };
    // Woken by a blow, with its tendrils grown and its balls about it.
    DamageInfo blow(1, static_cast<int>(DamageType::PHYSICAL), false, knight, knight);
    boss.hurt(blow);
    for (int i = 0; i < 600; ++i)
        step();
    std::int64_t steps = 0;
    std::int64_t floating = 0;
    for (auto _ : state) {
        step();
        benchmark::DoNotOptimize(boss.x);
        ++steps;
        floating += boss.isFloating() ? 1 : 0;
    }
    int links = 0;
    for (const auto& tendril : boss.tendrils)
        links += static_cast<int>(tendril.segments.size());
    state.counters["links"] = links;
    state.counters["balls"] = static_cast<double>(boss.collectSpawnsOfKind().size());
    // The share of the measured steps it spent floating on an anchored tendril.
    state.counters["floating"] = steps > 0 ? static_cast<double>(floating) / static_cast<double>(steps) : 0.0;
    for (const auto& entity : entities)
        entity->setLevel(nullptr);
    entities.clear();
}
BENCHMARK(BM_AbominationStepLargeLevel)->Unit(benchmark::kMicrosecond);

} // namespace
