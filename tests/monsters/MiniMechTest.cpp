// The mini mech as a factory floor runs it: made through the kind table, added to a real level, stepped by the entity
// pass and the level (paths and targets). Its stat block, how it takes a wall (a passive mech turns, an active one
// climbs it and walks the ceiling upside down), and how it burrows through a wall to come out on its target's side.
#include "monsters/MiniMech.h"

#include "base/Random.h"
#include "monsters/CaveFloorTest.h"
#include "player/Player.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

class MiniMechTest : public CaveFloorTest {
protected:
    void SetUp() override
    {
        CaveFloorTest::SetUp();
        seedRandom(5);
    }
    std::shared_ptr<MiniMech> mechAt(float px, float py) { return spawn<MiniMech>(EntityType::MINI_MECH, px, py); }
    // A graze that wakes a passive mech for good, as any landed hit does.
    static void wake(MiniMech& mech)
    {
        DamageInfo graze(1, static_cast<int>(DamageType::PURE), false, nullptr, nullptr);
        ASSERT_EQ(mech.hurt(graze), 1);
        ASSERT_FALSE(mech.passive);
    }
    // The distinct states the mech went through, in order.
    std::vector<std::int32_t> order;
    void record(const MiniMech& mech)
    {
        if (order.empty() || order.back() != mech.state)
            order.push_back(mech.state);
    }
    bool went(std::initializer_list<std::int32_t> states) const
    {
        const std::vector<std::int32_t> wanted(states);
        return std::search(order.begin(), order.end(), wanted.begin(), wanted.end()) != order.end();
    }
};

// A closed room: the floor's top at y = 96, the ceiling's bottom at y = 16, the right wall from x = 304.
const std::vector<std::string> ROOM = {
    "####################",
    "#..................#",
    "#..................#",
    "#..................#",
    "#..................#",
    "#..................#",
    "####################",
};

TEST_F(MiniMechTest, StatBlockFollowsTheParty)
{
    makeLevel(ROOM);
    struct Case {
        int players;
        float hp;
        int damage;
    };
    for (const Case& c : { Case { 1, 46.f, 18 }, Case { 3, 69.f, 21 }, Case { 4, 80.5f, 23 } }) {
        SCOPED_TRACE(testing::Message() << c.players << " players");
        level->numPlayers = c.players;
        const auto mech = mechAt(100.f, 86.f);
        EXPECT_FLOAT_EQ(mech->hp, c.hp);
        EXPECT_EQ(mech->damageBonus, c.damage);
        EXPECT_EQ(mech->armor, 5);
        EXPECT_EQ(mech->poisonResistance, 4);
        EXPECT_TRUE(mech->passive);
        EXPECT_FALSE(mech->setChampion(1)) << "never a champion";
        EXPECT_FALSE(mech->removeWhenDead) << "its body stays";
        mech->dead = true;
        mech->removeWhenDead = true;
    }
}

// Walking into the right wall: a passive mech turns about and rests 160 steps; an active one mounts the wall,
// climbs it with the wall beside it all the way, gets onto the ceiling and walks it upside down without falling,
// turning at the corner.
TEST_F(MiniMechTest, APassiveMechTurnsAtAWallAnActiveOneClimbsItAndWalksTheCeiling)
{
    for (const bool active : { false, true }) {
        SCOPED_TRACE(active ? "active" : "passive");
        release();
        players.clear();
        order.clear();
        makeLevel(ROOM);
        const auto mech = mechAt(270.f, 86.f);
        ASSERT_FALSE(mech->facingLeft);
        if (active)
            wake(*mech);
        float lastClimbY = 1e9f;
        bool hugsTheWall = true;
        bool climbsUp = true;
        bool holdsTheCeiling = true;
        bool walkedTheCeilingLeft = false;
        float ceilingStartX = -1.f;
        int restAfterTurn = -1;
        for (int i = 0; i < 330; ++i) {
            gameStep();
            if (!order.empty() && order.back() == MiniMech::WALK && mech->state == MiniMech::TURN_ABOUT)
                restAfterTurn = mech->restTimer;
            record(*mech);
            if (mech->state == MiniMech::WALL_CLIMB) {
                hugsTheWall = hugsTheWall && std::fabs(mech->x + mech->width - 304.f) < 1.5f;
                climbsUp = climbsUp && mech->y <= lastClimbY;
                lastClimbY = mech->y;
            }
            if (mech->state == MiniMech::CEILING_WALK) {
                holdsTheCeiling = holdsTheCeiling && std::fabs(mech->y - 16.f) < 1.5f;
                if (ceilingStartX < 0.f)
                    ceilingStartX = mech->x;
                walkedTheCeilingLeft = walkedTheCeilingLeft || mech->x < ceilingStartX - 32.f;
            }
        }
        if (!active) {
            EXPECT_TRUE(went({ MiniMech::WALK, MiniMech::TURN_ABOUT, MiniMech::WALK }));
            EXPECT_EQ(restAfterTurn, 160);
            EXPECT_EQ(std::count(order.begin(), order.end(), MiniMech::MOUNT_WALL), 0) << "it never climbs";
            continue;
        }
        EXPECT_TRUE(went({ MiniMech::WALK, MiniMech::MOUNT_WALL, MiniMech::WALL_CLIMB, MiniMech::MOUNT_CEILING,
            MiniMech::CEILING_WALK }));
        EXPECT_TRUE(hugsTheWall);
        EXPECT_TRUE(climbsUp);
        EXPECT_LT(lastClimbY, 30.f) << "it climbed to the top";
        EXPECT_TRUE(holdsTheCeiling) << "upside down it does not fall";
        EXPECT_TRUE(walkedTheCeilingLeft) << "it turned at the corner and walked along";
    }
}

// A mech on a wall with its target beyond a wall it cannot see through, 140 to 400 pixels away: it asks for a way
// through the rock, dives in, crawls through it (touching nothing meanwhile) and comes out on the target's side.
TEST_F(MiniMechTest, ItBurrowsThroughAWallToComeOutOnItsTargetsSide)
{
    makeLevel({
        "##############################",
        "#.........#..................#",
        "#.........#..................#",
        "#.........#..................#",
        "#.........#..................#",
        "#.........#..................#",
        "##############################",
    });
    const auto knight = addPlayer(300.f, 60.f);
    gameSteps(10);
    const auto mech = mechAt(140.f, 86.f);
    wake(*mech);
    bool untouchableInside = true;
    int emerged = -1;
    for (int i = 0; i < 600 && emerged < 0; ++i) {
        gameStep();
        record(*mech);
        if (mech->state == MiniMech::BURROW)
            untouchableInside = untouchableInside && !mech->collidesWithTiles && !mech->collidesWithEntities;
        if (order.size() >= 2 && order[order.size() - 2] == MiniMech::EMERGE && mech->state == MiniMech::WALL_CLIMB)
            emerged = i;
    }
    ASSERT_GE(emerged, 0) << "it came out of the rock";
    EXPECT_TRUE(went({ MiniMech::WALL_CLIMB, MiniMech::SEEK_PATH, MiniMech::DIVE_IN, MiniMech::BURROW, MiniMech::EMERGE,
        MiniMech::WALL_CLIMB }));
    EXPECT_TRUE(untouchableInside);
    EXPECT_GE(mech->x, 176.f) << "out on the knight's side of the wall";
    EXPECT_TRUE(mech->facingLeft) << "the wall it came out of is on its left";
    EXPECT_FALSE(mech->isInsideSolid());
}

} // namespace
