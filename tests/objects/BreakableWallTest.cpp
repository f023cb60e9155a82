// Breakable walls as the generator places them: squared over their tiles, linked to their row and column
// neighbours by the first collision passes, broken as a whole row by one hit, and picky about what hurts them.
#include "objects/BreakableWall.h"

#include "entity/EntityFactory.h"
#include "entity/EntityTestSupport.h"
#include "level/TileGridSupport.h"
#include "player/PlayerLevelTest.h"
#include "support/NetworkCopy.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

namespace {

class BreakableWallTest : public PlayerLevelTest {
protected:
    void SetUp() override
    {
        PlayerLevelTest::SetUp();
        level = makeTileLevel({
            "########",
            "#......#",
            "#.####.#",
            "#.#..#.#",
            "#......#",
            "########",
        });
        level->setEntities(&entities);
    }
    // A wall as the generator asks the kind table for one: somewhere inside the tile, squared over it.
    std::shared_ptr<BreakableWall> wallAt(int column, int row)
    {
        EntityFactory::Making making;
        making.x = 16.f * static_cast<float>(column) + 5.f;
        making.y = 16.f * static_cast<float>(row) + 3.f;
        making.level = level.get();
        making.argument = 1;
        const EntityFactory::KindLine& line = EntityFactory::getKind(EntityType::BREAKABLE_WALL);
        std::shared_ptr<Entity> made = line.make != nullptr ? line.make(making) : nullptr;
        if (made)
            level->addEntity(made);
        return std::dynamic_pointer_cast<BreakableWall>(made);
    }
    static std::set<std::shared_ptr<BreakableWall>> set(std::initializer_list<std::shared_ptr<BreakableWall>> walls)
    {
        return std::set<std::shared_ptr<BreakableWall>>(walls);
    }
};

TEST_F(BreakableWallTest, NeighboursInARowOrColumnLinkAndARowFallsInOneStep)
{
    const auto a = wallAt(2, 2);
    const auto b = wallAt(3, 2);
    const auto c = wallAt(4, 2);
    const auto below = wallAt(2, 3); // under a
    const auto diagonal = wallAt(5, 3); // touches c at a corner only
    ASSERT_TRUE(a && b && c && below && diagonal);
    EXPECT_FLOAT_EQ(a->x, 31.9f);
    EXPECT_FLOAT_EQ(a->y, 31.9f);

    pass();
    pass();
    EXPECT_EQ(a->linkedWalls, set({ b, below }));
    EXPECT_EQ(b->linkedWalls, set({ a, c }));
    EXPECT_EQ(c->linkedWalls, set({ b }));
    EXPECT_TRUE(diagonal->linkedWalls.empty());

    // Leaving the level unlinks a wall on both sides.
    below->setLevel(nullptr);
    below->dead = true;
    EXPECT_EQ(a->linkedWalls, set({ b }));

    // A wall that comes later still links during its own first two steps.
    const auto late = wallAt(1, 2);
    pass();
    pass();
    EXPECT_EQ(late->linkedWalls, set({ a }));

    // One blow breaks the middle wall; the whole row goes at once, each wall with its tile.
    DamageInfo blow(14, static_cast<int>(DamageType::PHYSICAL), false, nullptr, nullptr);
    EXPECT_EQ(b->hurtOrPredict(blow, false), 1);
    for (const auto& wall : { late, a, b, c })
        EXPECT_TRUE(wall->dead && wall->killed);
    EXPECT_FALSE(diagonal->dead);
    for (int column = 2; column <= 4; ++column)
        EXPECT_EQ(level->getTile(column, 2)->type, Tile::EMPTY) << column;
    EXPECT_EQ(level->getTile(5, 3)->type, Tile::SOLID);
    EXPECT_EQ(level->getTile(2, 3)->type, Tile::SOLID) << "the wall that left kept its tile";
}

TEST_F(BreakableWallTest, OnlyPhysicalAndPureHitsCountAndMonstersGiveUpEarly)
{
    enum Source { NOBODY, MONSTER_ARROW, MONSTER_BODY, BOULDER, PLAYER };
    struct Case {
        const char* what;
        DamageType type;
        Source source;
        float hpLost;
        int result;
    };
    const Case cases[] = {
        { "physical", DamageType::PHYSICAL, NOBODY, 0.f, 1 },
        { "pure", DamageType::PURE, NOBODY, 0.f, 1 },
        { "fire", DamageType::FIRE, NOBODY, 0.f, 0 },
        { "electric", DamageType::ELECTRIC, NOBODY, 0.f, 0 },
        { "a player's hit on a worn wall", DamageType::PHYSICAL, PLAYER, 12.f, 1 },
        { "a monster's arrow on a fresh wall", DamageType::PHYSICAL, MONSTER_ARROW, 0.f, 1 },
        { "a monster's arrow, 8 lost", DamageType::PHYSICAL, MONSTER_ARROW, 8.f, 1 },
        { "a monster's arrow, 9 lost", DamageType::PHYSICAL, MONSTER_ARROW, 9.f, 0 },
        { "a monster's body", DamageType::PHYSICAL, MONSTER_BODY, 0.f, 0 },
        { "a boulder", DamageType::PHYSICAL, BOULDER, 0.f, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto wall = wallAt(3, 2);
        wall->hp -= c.hpLost;
        std::shared_ptr<Entity> source;
        switch (c.source) {
        case MONSTER_ARROW: {
            auto arrow = std::make_shared<TestProjectile>();
            arrow->team = 1;
            source = arrow;
            break;
        }
        case MONSTER_BODY:
            source = std::make_shared<TestMonster>();
            break;
        case BOULDER:
            source = std::make_shared<TestEntity>(EntityType::BOULDER);
            break;
        case PLAYER:
            source = std::make_shared<TestUnit>(EntityType::PLAYER, 0);
            break;
        case NOBODY:
            break;
        }
        DamageInfo hit(1, static_cast<int>(c.type), false, source, nullptr);
        const float before = wall->hp;
        EXPECT_EQ(wall->hurt(hit), c.result);
        EXPECT_EQ(wall->hp < before, c.result == 1);
        EXPECT_EQ(wall->shakeTimer, c.result == 1 ? 15 : 0);
        EXPECT_EQ(wall->hurtToggle, c.result == 1);
        wall->dead = true;
        pass();
    }
}

TEST_F(BreakableWallTest, AClientCopyTakesPositionAndHurtToggleAndShakesItself)
{
    const auto wall = wallAt(3, 2);
    DamageInfo hit(3, static_cast<int>(DamageType::PHYSICAL), false, nullptr, nullptr);
    ASSERT_EQ(wall->hurt(hit), 1);
    const EntityState state = wall->getEntityState();

    ClientLevel client;
    const auto copy = client.copy<BreakableWall>(EntityType::BREAKABLE_WALL);
    ASSERT_TRUE(copy);
    copy->setEntityState(state);
    EXPECT_EQ(copy->x, wall->x);
    EXPECT_EQ(copy->y, wall->y);
    EXPECT_TRUE(copy->hurtToggle);
    EXPECT_EQ(copy->shakeTimer, 0) << "the shake is not replicated";
    copy->interpolate();
    EXPECT_EQ(copy->stepCount, 1u);
    // Its hit points are not replicated: the hurt wall's state says what the copy's own says, so a state the copy
    // keeps reads as the one it was sent.
    EXPECT_LT(wall->hp, wall->maxHp);
    EXPECT_EQ(copy->getEntityState().hp, state.hp);
}

} // namespace
