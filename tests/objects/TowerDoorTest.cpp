// The tower's sliding door, made from a room record through the kind table and stepped by the entity pass: its
// measurement, the tiles it holds, opening and closing as a trigger or the tower's guardian drive it, and the
// hits it refuses.
#include "entity/EntityFactory.h"
#include "level/EntityLocation.h"
#include "level/RoomScriptHooks.h"
#include "level/TileGridSupport.h"
#include "objects/TowerDoor.h"
#include "player/PlayerLevelTest.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class TowerDoorTest : public PlayerLevelTest {
protected:
    void SetUp() override
    {
        PlayerLevelTest::SetUp();
        // Fourteen tiles wide and nine high, the floor at row 8; a wall at column 9 from row 5 down.
        level = makeTileLevel({
            "##############",
            "#............#",
            "#............#",
            "#............#",
            "#............#",
            "#........#...#",
            "#........#...#",
            "#........#...#",
            "##############",
        });
        level->setEntities(&entities);
    }
    std::shared_ptr<TowerDoor> makeDoor(int column, int row, bool facingLeft)
    {
        EntityLocation record("TowerDoor", 16.f * static_cast<float>(column), 16.f * static_cast<float>(row));
        record.variables.emplace_back("facingLeft", facingLeft);
        EntityFactory::Making making;
        making.x = record.x;
        making.y = record.y;
        making.level = level.get();
        making.record = &record;
        std::shared_ptr<Entity> made = EntityFactory::getKind(EntityType::TOWER_DOOR).make(making);
        level->addEntity(made);
        made->load(record);
        return std::dynamic_pointer_cast<TowerDoor>(made);
    }
    int solidCells(int from, int to, int row) const
    {
        int count = 0;
        for (int column = from; column <= to; ++column)
            count += level->isTileSolid(column, row) ? 1 : 0;
        return count;
    }
};

// Facing right the door runs from its tile to the wall on its right; facing left from the wall on its left to its
// tile. It holds those cells as solid tiles.
TEST_F(TowerDoorTest, ADoorMeasuresTheRunToItsAnchorWall)
{
    struct Case {
        bool facingLeft;
        float x;
        float width;
        int first;
        int last;
    };
    for (const Case& c : { Case { false, 64.f, 80.f, 4, 8 }, Case { true, 16.f, 64.f, 1, 4 } }) {
        SCOPED_TRACE(c.facingLeft);
        release();
        SetUp();
        const auto door = makeDoor(4, 7, c.facingLeft);
        ASSERT_TRUE(door);
        pass();
        EXPECT_FLOAT_EQ(door->x, c.x);
        EXPECT_FLOAT_EQ(door->width, c.width);
        EXPECT_FLOAT_EQ(door->fullWidth, c.width);
        EXPECT_EQ(solidCells(c.first, c.last, 7), c.last - c.first + 1);
    }
}

// A closed door on the server changes its cells once; standing closed it queues no further tile changes for the
// clients, step after step.
TEST_F(TowerDoorTest, AClosedDoorQueuesItsTilesOnlyOnce)
{
    level->isServerSide = true;
    const auto door = makeDoor(4, 7, false);
    ASSERT_TRUE(door);
    pass();
    EXPECT_EQ(level->pendingTileChanges.size(), 5u);
    level->pendingTileChanges.clear(); // the server sends them with its next snapshot
    for (int i = 0; i < 100; ++i)
        pass();
    EXPECT_TRUE(level->pendingTileChanges.empty());
    EXPECT_EQ(door->doorTiles.size(), 5u);
}

// Opened, the door frees its cells at once and retracts a quarter pixel a step to a stub that blocks nothing;
// closed again it slides out a pixel a step and takes its cells back when it is full.
TEST_F(TowerDoorTest, OpeningFreesTheCellsAtOnceAndClosingTakesThemBackWhenFull)
{
    const auto door = makeDoor(4, 7, false);
    ASSERT_TRUE(door);
    pass();
    RoomScriptHooks::of(door.get()).setDoorOpen(true);
    pass();
    EXPECT_EQ(solidCells(4, 8, 7), 0);
    int steps = 1;
    while (door->width > 16.f && steps < 1000) {
        pass();
        ++steps;
    }
    EXPECT_EQ(steps, (80 - 16) * 4);
    EXPECT_FLOAT_EQ(door->x, 128.f); // retracted into the right wall
    pass();
    EXPECT_FALSE(door->collidesWithEntities);

    RoomScriptHooks::of(door.get()).setDoorOpen(false);
    steps = 0;
    while (!door->fullyExtended && steps < 1000) {
        pass();
        ++steps;
    }
    EXPECT_EQ(steps, 64);
    pass();
    EXPECT_FLOAT_EQ(door->x, 64.f);
    EXPECT_EQ(solidCells(4, 8, 7), 5);
}

// Every hit on the door is refused.
TEST_F(TowerDoorTest, EveryHitIsRefused)
{
    const auto door = makeDoor(4, 7, false);
    ASSERT_TRUE(door);
    pass();
    for (int type : { static_cast<int>(DamageType::PHYSICAL), static_cast<int>(DamageType::PURE) }) {
        DamageInfo hit(500, type, true, nullptr, nullptr);
        EXPECT_EQ(door->hurt(hit), 0);
    }
    EXPECT_FLOAT_EQ(door->hp, 9999.f);
}

} // namespace
