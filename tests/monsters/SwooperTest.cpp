// The swooper as an island floor runs it: made through the kind table, added to a real level with a real knight,
// stepped by the entity pass and the level; its stat block, its rock, its patrol, the dive and the drop, and what
// becomes of the rock when it dies or leaves.
#include "monsters/Swooper.h"

#include "base/Random.h"
#include "monsters/CaveFloorTest.h"
#include "objects/Boulder.h"
#include "player/Player.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

class SwooperTest : public CaveFloorTest {
protected:
    void SetUp() override
    {
        CaveFloorTest::SetUp();
        seedRandom(9);
    }
    std::shared_ptr<Swooper> swooperAt(float px, float py) { return spawn<Swooper>(EntityType::SWOOPER, px, py); }
};

// A tall open hall: the floor's top at y = 272.
std::vector<std::string> hall()
{
    std::vector<std::string> rows(18, "#" + std::string(38, '.') + "#");
    rows.front() = std::string(40, '#');
    rows.back() = std::string(40, '#');
    return rows;
}
constexpr float FLOOR = 272.f;

TEST_F(SwooperTest, StatBlockFollowsPartyChampionAndNewGamePlus)
{
    makeLevel(hall());
    struct Case {
        int players;
        int champion;
        bool newGamePlus;
        float hp;
        int armor;
        int coldResistance;
        const char* palette;
    };
    const Case cases[] = {
        { 1, 0, false, 50.f, 4, 0, "" },
        { 4, 0, false, 87.5f, 4, 0, "" },
        { 2, 1, false, 162.5f, 4, 3, "champion" },
        { 3, 0, true, 225.f, 5, 0, "" },
        // The champion's values come last, in new game plus too.
        { 1, 2, true, 130.f, 4, 3, "champion" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(
            testing::Message() << c.players << " players, champion " << c.champion << ", ng+ " << c.newGamePlus);
        level->numPlayers = c.players;
        level->newGamePlus = c.newGamePlus;
        const auto swooper = swooperAt(100.f, 100.f);
        if (c.champion != 0) {
            EXPECT_TRUE(swooper->setChampion(c.champion));
        }
        EXPECT_FLOAT_EQ(swooper->hp, c.hp);
        EXPECT_FLOAT_EQ(swooper->maxHp, c.hp);
        EXPECT_EQ(swooper->armor, c.armor);
        EXPECT_EQ(swooper->coldResistance, c.coldResistance);
        EXPECT_FLOAT_EQ(swooper->speed, 1.f);
        EXPECT_EQ(swooper->getPaletteName(), c.palette);
        EXPECT_EQ(swooper->spikeImmune, c.champion > 0);
        EXPECT_FALSE(swooper->solid);
        EXPECT_FALSE(swooper->removeWhenDead) << "its body stays";
        swooper->dead = true;
        swooper->removeWhenDead = true;
    }
}

// Its first step makes its rock, hung under the body, and its home; alone it patrols 90 pixels either side of home
// at its height; monsters and rocks pass through it.
TEST_F(SwooperTest, ItMakesItsRockAtOnceAndPatrolsAroundHome)
{
    makeLevel(hall());
    const auto swooper = swooperAt(300.f, 120.f);
    gameStep();
    const std::shared_ptr<Boulder> rock = swooper->getCarriedBoulder();
    ASSERT_TRUE(rock);
    EXPECT_EQ(rock->variant, BOULDER_MAGIC);
    EXPECT_FLOAT_EQ(swooper->homeY, 120.f);
    EXPECT_FLOAT_EQ(swooper->patrolLeftBound, 312.f - 90.f);
    EXPECT_FLOAT_EQ(swooper->patrolRightBound, 312.f + 90.f);
    EXPECT_TRUE(swooper->ignoresCollisionWith(rock));

    float left = swooper->getCenterX();
    float right = left;
    for (int i = 0; i < 600; ++i) {
        gameStep();
        left = std::min(left, swooper->getCenterX());
        right = std::max(right, swooper->getCenterX());
        ASSERT_EQ(swooper->getCarriedBoulder(), rock) << "it keeps its rock";
        EXPECT_NEAR(rock->getCenterX(), swooper->getCenterX(), 0.01f);
        EXPECT_FLOAT_EQ(rock->y, swooper->y + swooper->height - 4.f);
        EXPECT_NEAR(swooper->y, 120.f, 12.f) << "at home height";
    }
    EXPECT_LT(left, 312.f - 80.f);
    EXPECT_GT(right, 312.f + 80.f);
    EXPECT_GT(left, 312.f - 110.f);
    EXPECT_LT(right, 312.f + 110.f);
}

// Whatever its hover height, it keeps at least one body height of air under it above a floor that comes within two
// tiles of its bottom.
TEST_F(SwooperTest, ItKeepsABodyHeightOfAirAboveTheFloor)
{
    makeLevel(hall());
    const auto swooper = swooperAt(300.f, FLOOR - Swooper::HEIGHT - 4.f);
    float lowestBottom = 0.f;
    for (int i = 0; i < 300; ++i) {
        gameStep();
        if (i >= 120)
            lowestBottom = std::max(lowestBottom, swooper->y + swooper->height);
    }
    EXPECT_LE(lowestBottom, FLOOR - Swooper::HEIGHT + 4.f) << "it rose off the floor and stays up";
    EXPECT_FALSE(swooper->onGround);
}

// A knight below: it wakes, climbs to 130 above the knight, dives once straight above it and lets its rock go, which
// falls on its own; it grows a new rock 300 steps after the drop and never dives again within 240 steps.
TEST_F(SwooperTest, ItHoversAboveAKnightDivesAndDropsItsRockThenGrowsAnother)
{
    makeLevel(hall());
    const auto knight = addPlayer(300.f, FLOOR - 30.f);
    const auto swooper = swooperAt(330.f, 150.f);
    std::shared_ptr<Boulder> dropped;
    int dropStep = -1;
    int newRockStep = -1;
    std::vector<int> dives;
    bool wasDiving = false;
    for (int i = 0; i < 900 && newRockStep < 0; ++i) {
        const std::shared_ptr<Boulder> carried = swooper->getCarriedBoulder();
        gameStep();
        if (swooper->diving && !wasDiving) {
            dives.push_back(i);
            ASSERT_TRUE(carried);
            EXPECT_GE(carried->stepCount, 60) << "never with a rock younger than 60 steps";
            EXPECT_LT(std::fabs(swooper->getCenterX() - knight->getCenterX()), 5.5f);
        }
        if (carried && !swooper->getCarriedBoulder() && dropStep < 0) {
            dropped = carried;
            dropStep = i;
            EXPECT_TRUE(dropped->active);
            EXPECT_TRUE(dropped->solid) << "released, it takes part in the world";
            EXPECT_GT(dropped->vy, 3.f) << "it leaves with the dive's speed";
        }
        if (dropStep >= 0 && swooper->getCarriedBoulder() && newRockStep < 0)
            newRockStep = i;
        wasDiving = swooper->diving;
    }
    ASSERT_GE(dropStep, 0) << "it dropped its rock";
    ASSERT_EQ(dives.size(), 1u);
    EXPECT_GE(swooper->alertCounter, Swooper::ENGAGED);
    EXPECT_NEAR(newRockStep - dropStep, 300, 2);
}

// Dying with its rock shatters it; taken out of the level alive it only lets go of it.
TEST_F(SwooperTest, DeathShattersItsRockAndLeavingTheLevelOnlyLetsGo)
{
    makeLevel(hall());
    const auto dying = swooperAt(100.f, 100.f);
    const auto leaving = swooperAt(400.f, 100.f);
    gameSteps(2);
    const std::shared_ptr<Boulder> firstRock = dying->getCarriedBoulder();
    const std::shared_ptr<Boulder> secondRock = leaving->getCarriedBoulder();
    ASSERT_TRUE(firstRock && secondRock);

    DamageInfo blow(1000, static_cast<int>(DamageType::PURE), false, nullptr, nullptr);
    EXPECT_EQ(dying->hurt(blow), 1);
    gameStep();
    EXPECT_TRUE(dying->dead);
    EXPECT_FALSE(dying->getCarriedBoulder());
    EXPECT_TRUE(firstRock->dead) << "shattered";

    leaving->setLevel(nullptr);
    EXPECT_FALSE(leaving->getCarriedBoulder());
    EXPECT_FALSE(secondRock->dead);
}

} // namespace
