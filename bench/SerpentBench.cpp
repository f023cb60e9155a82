#include "bosses/BossTowerSerpent.h"
#include "entity/EntityFactory.h"
#include "entity/EntityHandler.h"
#include "entity/bvhTree.h"
#include "game/Kinds.h"
#include "level/Level.h"
#include "level/Tile.h"
#include "player/Player.h"
#include "player/PlayerSetup.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <memory>

// One step of the tower serpent while its head smashes rock: a tower floor of three rooms of 16 columns and 120
// rows, the shaft flooded below row 60, eight rope doors above the water, a knight swimming below the woken
// serpent. Before each measured step the level's own step runs and the rock round the head is laid anew (both
// untimed), so that every step breaks tiles; the step is the entity pass and the contacts of the whole floor with
// the serpent's thirteen objects (aim: under 200 us).

namespace {

constexpr int ROOM = 16;
constexpr int W = 3 * ROOM;
constexpr int H = 120;
constexpr int WATER_FROM = 60;

struct Rect {
    int x0, y0, x1, y1;
};

// The tiles of the rectangle that are no longer rock.
int brokenIn(Level& level, const Rect& r)
{
    int n = 0;
    for (int x = r.x0; x <= r.x1; ++x)
        for (int y = r.y0; y <= r.y1; ++y)
            n += level.getTile(x, y)->type == Tile::SOLID ? 0 : 1;
    return n;
}

Rect layRock(Level& level, int column, int row)
{
    const int x0 = std::max(column - 1, ROOM);
    const int x1 = std::min(column + 1, 2 * ROOM - 1);
    const int y0 = std::max(row - 1, WATER_FROM);
    const int y1 = std::min(row + 1, H - 2);
    for (int x = x0; x <= x1; ++x)
        for (int y = y0; y <= y1; ++y)
            level.getTile(x, y)->type = Tile::SOLID;
    level.generateCollisionFlags(x0, y0, x1, y1);
    return { x0, y0, x1, y1 };
}

void BM_SerpentTerrainSmashStep(benchmark::State& state)
{
    static const bool ready = (Entity::initEntityStringIdentifiers(), registerGameKinds(), true);
    (void)ready;
    Level level(3, 1, ROOM, H, 5);
    for (int x = 0; x < W; ++x) {
        for (int y = 0; y < H; ++y) {
            const bool shaft = x >= ROOM && x < 2 * ROOM && y > 0 && y < H - 1;
            Tile& tile = *level.getTile(x, y);
            tile.type = !shaft ? Tile::SOLID : (y >= WATER_FROM ? Tile::WATER : Tile::EMPTY);
            tile.light = tile.minLight = 255;
        }
    }
    level.generateAllCollisionFlags();
    level.generateDisplayIndices();
    level.initWaterFromTiles();
    EntityList entities;
    level.setEntities(&entities);
    std::shared_ptr<Player> knight = createPlayer(&level, (ROOM + 4) * 16.f, (H - 4) * 16.f, CLASS_KNIGHT, 0, 0);
    knight->hp = knight->maxHp = 1e9f;
    level.players.count = [] { return std::size_t { 1 }; };
    level.players.at = [&knight](std::size_t) { return std::static_pointer_cast<Unit>(knight); };
    for (int i = 0; i < 8; ++i) {
        EntityFactory::Making door;
        door.x = ROOM * 16.f;
        door.y = (16 + 5 * i) * 16.f;
        door.level = &level;
        std::shared_ptr<Entity> made = EntityFactory::getKind(EntityType::TOWER_DOOR).make(door);
        if (made)
            level.addEntity(made);
    }
    EntityFactory::Making making;
    making.x = W * 8.f - 6.f;
    making.y = (H - 20) * 16.f;
    making.level = &level;
    making.argument = 1;
    std::shared_ptr<Entity> made = EntityFactory::getKind(EntityType::BOSS_TOWER_SERPENT).make(making);
    if (!made) {
        state.SkipWithError("the serpent is not built");
        return;
    }
    level.addEntity(made);
    auto& head = static_cast<BossTowerSerpent&>(*made);
    bvhTree tree;
    level.broadPhase = &tree;
    auto step = [&] {
        EntityHandler::step(entities, tree, false);
        EntityHandler::collide(entities, tree, {}, false);
    };
    // The level's own step (targets, the rising water) runs between the measured steps.
    auto levelStep = [&] {
        level.step(nullptr);
        level.revealEvents.clear();
    };
    for (int i = 0; i < 120; ++i) {
        step();
        levelStep();
    }
    std::int64_t steps = 0;
    std::int64_t smashes = 0;
    Rect laid { 0, 0, -1, -1 };
    for (auto _ : state) {
        state.PauseTiming();
        smashes += brokenIn(level, laid);
        levelStep();
        laid = layRock(level, static_cast<int>(head.getCenterX()) / 16, static_cast<int>(head.getCenterY()) / 16);
        state.ResumeTiming();
        step();
        benchmark::DoNotOptimize(head.x);
        ++steps;
    }
    state.counters["phase"] = static_cast<double>(head.phase);
    // The floor's entities at the end: the blasts' replicated sounds and debris live a while in the list.
    state.counters["entities"] = static_cast<double>(entities.size());
    // Tiles broken per measured step.
    state.counters["smashes"]
        = steps > 0 ? static_cast<double>(smashes + brokenIn(level, laid)) / static_cast<double>(steps) : 0.0;
    state.counters["steps"] = static_cast<double>(steps);
    for (const auto& entity : entities)
        entity->setLevel(nullptr);
    entities.clear();
}
BENCHMARK(BM_SerpentTerrainSmashStep)->Unit(benchmark::kMicrosecond);

} // namespace
