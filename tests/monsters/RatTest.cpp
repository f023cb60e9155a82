// The rat as the game runs it: made by its factory line, added to a lit cave and stepped by the entity pass:
// idling and running, hopping off ledges, scurrying out of water, frightened for good by a hit, harmless to all.

#include "CaveCreatureWorld.h"

#include "base/Random.h"
#include "monsters/Rat.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// A cave with a raised shelf on the left (its edge at x = 112) and a pool in the floor on the right.
const std::vector<std::string> RAT_CAVE = {
    "####################",
    "#..................#",
    "#..................#",
    "#..................#",
    "#..................#",
    "#######............#",
    "#######............#",
    "#######.......~~~~.#",
    "#######.......~~~~.#",
    "####################",
};

class RatTest : public CaveCreatureWorld {
protected:
    void SetUp() override
    {
        CaveCreatureWorld::SetUp();
        seedRandom(11);
        makeCave(RAT_CAVE);
        level->initWaterFromTiles();
    }
    std::shared_ptr<Rat> rat(float px, float py) { return spawn<Rat>(EntityType::RAT, px, py); }
};

TEST_F(RatTest, ItsStatsFollowThePartyOnlyAndItIsHarmlessVermin)
{
    struct Case {
        const char* what;
        int players;
        bool newGamePlus;
        float hp;
    };
    const Case cases[] = {
        { "one player", 1, false, 5.f },
        { "four players", 4, false, 8.75f },
        { "new game plus", 1, true, 5.f },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        level->numPlayers = c.players;
        level->newGamePlus = c.newGamePlus;
        auto r = rat(200.f, 130.f);
        EXPECT_FLOAT_EQ(r->hp, c.hp);
        EXPECT_FLOAT_EQ(r->speed, Rat::SPEED);
        EXPECT_FALSE(r->setChampion(1));
        EXPECT_FALSE(r->targetable) << "no search or companion looks at it";
        EXPECT_TRUE(r->spikeImmune);
        EXPECT_TRUE(r->charmImmune);
        EXPECT_EQ(r->goldMax, 0);
        EXPECT_FALSE(r->removeWhenDead);
        r->dead = true;
        step();
        leaveWorld(entities);
    }
}

TEST_F(RatTest, ItIdlesThenRunsAndHopsOffALedgeAndNeverHurtsWhatItTouches)
{
    // On the shelf; a victim lies across the whole shelf.
    auto r = rat(60.f, 70.f);
    auto victim = addVictim(16.f, 64.f);
    victim->width = 96.f;
    bool ran = false;
    bool hopped = false;
    for (int i = 0; i < 3000 && !hopped; ++i) {
        step();
        ran = ran || r->runTimer > 0;
        hopped = r->vy < -1.f && r->x > 96.f;
    }
    EXPECT_TRUE(ran);
    EXPECT_TRUE(hopped) << "it jumped off the shelf's edge";
    steps(60);
    EXPECT_GT(r->y, 100.f) << "down on the cave floor";
    EXPECT_FLOAT_EQ(victim->hp, victim->maxHp) << "it never bit the victim";
}

TEST_F(RatTest, AHitFrightensItForGoodAndItLeavesABodyThatCanBeCarried)
{
    auto r = rat(150.f, 130.f);
    steps(3);
    DamageInfo hit(1, static_cast<int>(DamageType::PHYSICAL), false, nullptr, nullptr);
    ASSERT_EQ(r->hurt(hit), 1);
    EXPECT_TRUE(r->scared);
    EXPECT_FLOAT_EQ(r->speed, Rat::SCARED_SPEED);
    EXPECT_EQ(r->hurtTimer, Rat::HURT_STEPS);
    int wallTurns = 0;
    bool facing = r->facingLeft;
    std::int32_t idle = r->idleTimer;
    for (int i = 0; i < 900; ++i) {
        step();
        ASSERT_LE(r->idleTimer, idle) << "a frightened rat picks no idle spell (step " << i << ")";
        idle = r->idleTimer;
        if (r->facingLeft != facing)
            ++wallTurns;
        facing = r->facingLeft;
    }
    EXPECT_GE(wallTurns, 2) << "it ran back and forth";

    DamageInfo kill(10, static_cast<int>(DamageType::PHYSICAL), false, nullptr, nullptr);
    ASSERT_EQ(r->hurt(kill), 1);
    steps(30);
    EXPECT_TRUE(inLevel(r)) << "the body stays";
    EXPECT_TRUE(r->isCarryable);
    EXPECT_EQ(r->getCurrentSprite()->getFileName(), "monster/rat/dead.png");
    EXPECT_TRUE(items().empty()) << "no coins";
}

TEST_F(RatTest, InWaterItScurriesAndHopsOut)
{
    auto r = rat(236.f, 100.f);
    bool wet = false;
    bool hopOut = false;
    for (int i = 0; i < 300; ++i) {
        step();
        wet = wet || r->waterTimer > 0;
        if (wet && r->vy < -1.2f)
            hopOut = true;
    }
    EXPECT_TRUE(wet);
    EXPECT_TRUE(hopOut);
}

} // namespace
