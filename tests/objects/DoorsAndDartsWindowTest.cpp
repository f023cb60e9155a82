// A knight by keys through the real Client: in the den of evil he walks from the start to the first stage's
// entrance, which rises when he stands at it and slams shut behind him once he is through; when the stage's
// creatures are dead its gate opens. On a cave floor a dart trap set into the wall ahead of him shoots him as he
// walks into its beam. With TARNVEL_SCREENSHOTS set the pictures are saved there.
#include "support/KnightKeysFixture.h"

#include "entity/EntityFactory.h"
#include "entity/Unit.h"
#include "game/GameEngine.h"
#include "objects/DartTrap.h"
#include "objects/FallingDoor.h"
#include "player/Player.h"
#include "player/PlayerClass.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

class DoorsAndDartsWindowTest : public KnightKeysFixture {
protected:
    void startRun() { newKnightRun(); }
    // The falling doors of the den's top row of rooms whose role the test asks for.
    std::vector<std::shared_ptr<FallingDoor>> doorsOfTopRow(bool entrances) const
    {
        std::vector<std::shared_ptr<FallingDoor>> found;
        const float rowBottom = static_cast<float>(level().roomHeight * 16);
        for (const std::shared_ptr<Entity>& entity : *level().getEntities()) {
            auto door = std::dynamic_pointer_cast<FallingDoor>(entity);
            if (door && !door->dead && door->y < rowBottom
                && (entrances ? door->arenaEntrance : door->doorType == FALLING_DOOR_ARENA_GATE))
                found.push_back(door);
        }
        std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a->x < b->x; });
        return found;
    }
    // Holds the arrow key toward x until the knight's centre is past it, at most limit steps.
    bool walkPast(float px, int limit, const std::string& name)
    {
        const int key = keyOf(ACTION_RIGHT);
        for (int i = 0; i < limit && knight()->getCenterX() <= px; ++i) {
            keys.set(static_cast<std::size_t>(key));
            advance(1);
        }
        keys.reset(static_cast<std::size_t>(key));
        step(1, name);
        return knight()->getCenterX() > px;
    }
};

TEST_F(DoorsAndDartsWindowTest, TheArenaEntranceClosesBehindTheKnightAndTheGateOpensWhenTheStageIsCleared)
{
    startRun();
    GameEngine& engine = *client->gameEngine;
    engine.floorIndex = 0;
    engine.inIntermission = true;
    engine.arenaPending = true;
    client->loadNextLevel();
    ASSERT_NE(engine.currLevel, nullptr);
    settled(60, "arena-start");
    ASSERT_TRUE(arrived(600));
    knight()->hp = knight()->maxHp = 5000.f;

    const auto entrances = doorsOfTopRow(true);
    const auto gates = doorsOfTopRow(false);
    ASSERT_FALSE(entrances.empty());
    ASSERT_FALSE(gates.empty());
    const std::shared_ptr<FallingDoor> entrance = entrances.front();
    const std::shared_ptr<FallingDoor> gate = gates.front();
    ASSERT_LT(entrance->x, gate->x);
    // Nobody waits at it yet: the entrance is down.
    EXPECT_TRUE(entrance->shut);

    // Walking up to the door from outside raises it; he walks on through.
    ASSERT_TRUE(walkPast(entrance->getCenterX() + 24.f, 1200, "arena-through")) << "the entrance lets the knight in";
    // Clear of the door, it slams behind him.
    ASSERT_TRUE(walkPast(entrance->getCenterX() + 64.f, 600, "arena-inside"));
    bool closed = false;
    for (int i = 0; i < 300 && !closed; ++i) {
        step(1, "arena-closing");
        closed = entrance->shut && !entrance->falling;
    }
    ASSERT_TRUE(closed) << "the entrance drops behind the knight";
    EXPECT_GT(knight()->getCenterX(), entrance->getCenterX());
    const sf::Image shutPicture = step(2, "arena-shut-behind");
    EXPECT_GT(colours(shutPicture), 20);

    // The stage keeps its creatures (the row's later entrances, dropping at the start, sweep only their own
    // rooms): its gate stays shut while they live. The knight strikes them down.
    int living = 0;
    for (const std::shared_ptr<Entity>& entity : std::vector<std::shared_ptr<Entity>>(*level().getEntities())) {
        if (!entity || !entity->isMonster || entity->dead || entity->x < entrance->x || entity->x > gate->x)
            continue;
        if (auto unit = std::dynamic_pointer_cast<Unit>(entity); unit && entity->y < gate->y + gate->height) {
            ++living;
            EXPECT_TRUE(gate->shut) << "the gate waits for the stage's creatures";
            DamageInfo blow(9999, static_cast<int>(DamageType::PURE), false, knight(), nullptr);
            unit->hurt(blow);
        }
    }
    EXPECT_GT(living, 0) << "the first stage holds creatures to fight";
    bool opened = false;
    for (int i = 0; i < 600 && !opened; ++i) {
        step(1, "arena-cleared");
        opened = !gate->shut && gate->heldTiles.empty();
    }
    ASSERT_TRUE(opened) << "the gate rises once the stage is cleared";
    for (int i = 0; i < 600 && gate->height > 0.f; ++i)
        advance(1);
    const sf::Image openPicture = step(2, "arena-gate-open");
    EXPECT_FLOAT_EQ(gate->height, 0.f);
    EXPECT_GT(colours(openPicture), 20);
}

TEST_F(DoorsAndDartsWindowTest, ADartTrapShootsTheKnightWalkingIntoItsBeam)
{
    startRun();
    enterFloor(1, false);
    settled(150, "darts-floor");
    ASSERT_TRUE(arrived(600));
    knight()->hp = knight()->maxHp = 200.f;

    // The nearest wall at walking height with free floor before it, to the right or the left of a standing spot:
    // the knight's own spot first, else the nearest open floor of the level that has one (he is set down there,
    // as on any floor he could walk to).
    Level& floor = level();
    const auto wallFrom = [&floor](int column, int row, int& wall, int& direction) {
        if (floor.isTileSolid(column, row) || floor.isTileSolid(column, row - 1) || !floor.isTileSolid(column, row + 1))
            return false;
        for (int reach = 3; reach <= 7; ++reach)
            for (int d : { 1, -1 }) {
                bool clear = true;
                for (int i = 1; i < reach; ++i)
                    clear = clear && !floor.isTileSolid(column + d * i, row)
                        && !floor.isTileSolid(column + d * i, row - 1) && floor.isTileSolid(column + d * i, row + 1);
                // Nothing of the floor's stands in the way (a door, a crate, a creature).
                const float left = 16.f * static_cast<float>(std::min(column, column + d * reach));
                const float right = 16.f * static_cast<float>(std::max(column, column + d * reach) + 1);
                const float top = 16.f * static_cast<float>(row - 1);
                const float bottom = 16.f * static_cast<float>(row + 1);
                for (const std::shared_ptr<Entity>& entity : *floor.getEntities())
                    clear = clear
                        && !(entity && !entity->dead && entity->type != EntityType::PLAYER && entity->x < right
                            && entity->x + entity->width > left && entity->y < bottom
                            && entity->y + entity->height > top);
                // A wall, not a step he would climb nor a pillar a trap would look out of the other way: solid at
                // his head's height too, and two tiles thick.
                const int at = column + d * reach;
                if (clear && floor.isTileSolid(at, row) && floor.isTileSolid(at, row - 1)
                    && floor.isTileSolid(at + d, row) && floor.isTileSolid(at + d, row - 1)) {
                    wall = column + d * reach;
                    direction = d;
                    return true;
                }
            }
        return false;
    };
    const int row0 = static_cast<int>(std::floor(knight()->getCenterY())) >> 4;
    const int column0 = static_cast<int>(std::floor(knight()->getCenterX())) >> 4;
    int wall = -1;
    int direction = 0;
    int row = row0;
    int column = column0;
    const int tilesWide = floor.getWidthInTiles();
    const int tilesHigh = floor.getHeightInTiles();
    for (int radius = 0; radius < std::max(tilesWide, tilesHigh) && wall < 0; ++radius)
        for (int r = row0 - radius; r <= row0 + radius && wall < 0; ++r)
            for (int c = column0 - radius; c <= column0 + radius && wall < 0; ++c)
                if ((std::abs(r - row0) == radius || std::abs(c - column0) == radius) && r > 1 && c > 1
                    && r < tilesHigh - 2 && c < tilesWide - 2 && wallFrom(c, r, wall, direction)) {
                    row = r;
                    column = c;
                }
    ASSERT_GE(wall, 0) << "the floor has a wall at walking height";
    if (row != row0 || column != column0) {
        knight()->x = 16.f * static_cast<float>(column) + 8.f - knight()->width / 2.f;
        knight()->y = 16.f * static_cast<float>(row + 1) - knight()->height;
        knight()->vx = knight()->vy = 0.f;
        step(30, "darts-spot");
    }
    // The creatures about the spot are struck down first (as a knight clears the way): nothing but the dart may
    // hurt him or take it.
    for (const std::shared_ptr<Entity>& entity : std::vector<std::shared_ptr<Entity>>(*floor.getEntities())) {
        if (!entity || !entity->isMonster || entity->dead
            || std::hypot(entity->getCenterX() - knight()->getCenterX(), entity->getCenterY() - knight()->getCenterY())
                > 240.f)
            continue;
        if (auto unit = std::dynamic_pointer_cast<Unit>(entity)) {
            DamageInfo blow(9999, static_cast<int>(DamageType::PURE), false, knight(), nullptr);
            unit->hurt(blow);
        }
    }
    step(30, "darts-cleared");
    // What the blows let loose (coins and drops bouncing, a body sliding) settles before the trap is set: the trap
    // shoots at anything that moves in its beam, and only the knight is to walk into it.
    const float beamLeft = 16.f * static_cast<float>(std::min(column, wall) - 1);
    const float beamRight = 16.f * static_cast<float>(std::max(column, wall) + 2);
    const float beamTop = 16.f * static_cast<float>(row - 2);
    const float beamBottom = 16.f * static_cast<float>(row + 2);
    const auto stirring = [&]() {
        for (const std::shared_ptr<Entity>& entity : *floor.getEntities())
            if (entity && !entity->dead && entity->type != EntityType::PLAYER && entity->x < beamRight
                && entity->x + entity->width > beamLeft && entity->y < beamBottom
                && entity->y + entity->height > beamTop && (std::fabs(entity->vx) > 0.f || std::fabs(entity->vy) > 0.f))
                return true;
        return false;
    };
    for (int i = 0; i < 600 && stirring(); ++i)
        advance(1);
    ASSERT_FALSE(stirring()) << "what the cleared creatures left settles";
    EntityFactory::Making making;
    making.x = 16.f * static_cast<float>(wall);
    making.y = 16.f * static_cast<float>(row);
    making.level = &floor;
    std::shared_ptr<Entity> made = EntityFactory::getKind(EntityType::DART_TRAP).make(making);
    ASSERT_NE(made, nullptr);
    floor.addEntity(made);
    const auto trap = std::dynamic_pointer_cast<DartTrap>(made);
    ASSERT_TRUE(trap);
    ASSERT_FALSE(trap->disarmed);
    step(30, "darts-armed");
    EXPECT_FALSE(trap->disarmed) << "the knight stands still";

    // He walks on until the trap has fired and he has lost hit points since (a creature of the floor may have hurt
    // him before).
    const int key = keyOf(direction > 0 ? ACTION_RIGHT : ACTION_LEFT);
    bool hurt = false;
    float atFiring = 0.f;
    for (int i = 0; i < 240 && !hurt; ++i) {
        const float before = knight()->hp;
        keys.set(static_cast<std::size_t>(key));
        step(1, "darts-walk");
        if (trap->disarmed && atFiring == 0.f)
            atFiring = before;
        hurt = atFiring > 0.f && knight()->hp < atFiring;
    }
    keys.reset(static_cast<std::size_t>(key));
    EXPECT_TRUE(trap->disarmed) << "the trap fired";
    ASSERT_TRUE(hurt) << "the dart finds the knight";
    const sf::Image picture = step(2, "darts-hit");
    EXPECT_GT(colours(picture), 20);
}

} // namespace
