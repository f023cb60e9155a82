// The juggernaut as an island floor runs it: made through the kind table, added to a real level with real knights,
// stepped by the entity pass and the level; its stat block, the crush of its fall, how it wakes, walks, leaps and
// slams, and a target whose centre is its own.
#include "monsters/Juggernaut.h"

#include "base/Random.h"
#include "combat/SpellEntity.h"
#include "monsters/CaveFloorTest.h"
#include "player/Player.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

class JuggernautTest : public CaveFloorTest {
protected:
    void SetUp() override
    {
        CaveFloorTest::SetUp();
        seedRandom(13);
    }
    std::shared_ptr<Juggernaut> juggernautAt(float px, float py)
    {
        return spawn<Juggernaut>(EntityType::JUGGERNAUT, px, py);
    }
    int spellsOfKind(int kind) const
    {
        int n = 0;
        for (const auto& e : entities)
            if (const auto* spell = dynamic_cast<const SpellEntity*>(e.get()); spell && spell->spellType == kind)
                ++n;
        return n;
    }
};

const std::vector<std::string> HALL = {
    "##############################",
    "#............................#",
    "#............................#",
    "#............................#",
    "#............................#",
    "#............................#",
    "#............................#",
    "##############################",
};
constexpr float FLOOR = 112.f;

TEST_F(JuggernautTest, StatBlockFollowsPartyChampionAndNewGamePlus)
{
    makeLevel(HALL);
    struct Case {
        int players;
        int champion;
        bool newGamePlus;
        float hp;
        const char* palette;
    };
    const Case cases[] = {
        { 1, 0, false, 100.f, "" },
        { 4, 0, false, 175.f, "" },
        { 2, 1, false, 250.f, "champion" },
        { 3, 0, true, 330.f, "" },
        // New game plus comes last: a champion there has its hit points too.
        { 1, 1, true, 220.f, "champion" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(
            testing::Message() << c.players << " players, champion " << c.champion << ", ng+ " << c.newGamePlus);
        level->numPlayers = c.players;
        level->newGamePlus = c.newGamePlus;
        const auto jug = juggernautAt(40.f, FLOOR - 15.f);
        if (c.champion != 0) {
            EXPECT_TRUE(jug->setChampion(c.champion));
        }
        EXPECT_FLOAT_EQ(jug->hp, c.hp);
        EXPECT_FLOAT_EQ(jug->maxHp, c.hp);
        EXPECT_EQ(jug->armor, 7);
        EXPECT_FLOAT_EQ(jug->speed, 2.f);
        for (const int resistance :
            { jug->fireResistance, jug->coldResistance, jug->electricResistance, jug->poisonResistance })
            EXPECT_EQ(resistance, 2);
        EXPECT_EQ(jug->getPaletteName(), c.palette);
        EXPECT_FALSE(jug->spikeImmune);
        EXPECT_FALSE(jug->removeWhenDead) << "its body stays";
        jug->dead = true;
        jug->removeWhenDead = true;
    }
}

// Coming down on a standing knight crushes it with one critical 999; a knight wearing a hard head loses 1; a
// knight beside the landing is not touched.
TEST_F(JuggernautTest, ItsFallCrushesAKnightBelowButNotOneBesideIt)
{
    struct Case {
        const char* name;
        float besideBy; // the knight's distance sideways from under the fall
        int hardHead;
        float lost; // -1: killed
    };
    const Case cases[] = {
        { "a knight below", 0.f, 0, -1.f },
        { "a knight below wearing a hard head", 0.f, 1, 1.f },
        { "a knight beside", 30.f, 0, 0.f },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        release();
        players.clear();
        makeLevel(HALL);
        const auto knight = addPlayer(200.f, FLOOR - 30.f);
        knight->boulderProtection = c.hardHead;
        gameSteps(3);
        const float before = knight->hp;
        const auto jug = juggernautAt(knight->getCenterX() - 7.5f - c.besideBy, knight->y - 40.f);
        gameSteps(25);
        if (c.lost < 0.f) {
            EXPECT_TRUE(knight->dead);
        } else {
            EXPECT_FALSE(knight->dead);
            EXPECT_GE(before - knight->hp, c.lost);
            EXPECT_LE(before - knight->hp, c.lost == 0.f ? 0.f : 3.f) << "a point a step of contact at most";
        }
    }
}

// A knight on its facing side within 128 pixels wakes it after 60 steps (it turns at random while it waits); then it
// walks at the knight, leaps and drops on it; a champion's slam sends a 25-point shockwave out to either side, an
// ordinary one none.
TEST_F(JuggernautTest, AWatchedKnightWakesItAndItsSlamSendsShockwavesOnlyAsAChampion)
{
    for (const int champion : { 0, 1 }) {
        SCOPED_TRACE(champion);
        release();
        players.clear();
        makeLevel(HALL);
        const auto knight = addPlayer(180.f, FLOOR - 30.f);
        const auto jug = juggernautAt(100.f, FLOOR - 15.f);
        if (champion)
            jug->setChampion(champion);
        int engagedAt = -1;
        bool leapt = false;
        bool slammed = false;
        int shockwaves = 0;
        for (int i = 0; i < 1500 && !knight->dead; ++i) {
            gameStep();
            if (engagedAt < 0 && jug->alertCounter >= Juggernaut::ENGAGED)
                engagedAt = i;
            leapt = leapt || jug->leaping;
            slammed = slammed || jug->slamPending;
            shockwaves = std::max(shockwaves, spellsOfKind(SpellEntity::SHOCKWAVE));
            for (const auto& e : entities)
                if (const auto* spell = dynamic_cast<const SpellEntity*>(e.get());
                    spell && spell->spellType == SpellEntity::SHOCKWAVE) {
                    EXPECT_EQ(spell->minDamage, 25);
                    EXPECT_EQ(spell->maxDamage, 25);
                }
        }
        ASSERT_GE(engagedAt, 59) << "60 steps of watching at least";
        EXPECT_TRUE(leapt);
        EXPECT_TRUE(slammed);
        EXPECT_TRUE(knight->dead) << "it came down on the knight";
        EXPECT_EQ(shockwaves, champion ? 2 : 0);
    }
}

// Engaged by a landed hit on a one-way platform: above its target it drops through the platform; level with its
// target it stays on the platform.
TEST_F(JuggernautTest, AHitEngagesItAndAboveItsTargetItDropsThroughAPlatform)
{
    struct Case {
        const char* name;
        float knightY;
        bool dropsThrough;
    };
    const Case cases[] = {
        { "the knight on the floor below", FLOOR - 30.f, true },
        { "the knight on the platform", 10.f, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        release();
        players.clear();
        makeLevel({
            "##############################",
            "#............................#",
            "#............................#",
            "#.........------.............#",
            "#............................#",
            "#............................#",
            "#............................#",
            "##############################",
        });
        const auto knight = addPlayer(c.dropsThrough ? 40.f : 230.f, c.knightY);
        const auto jug = juggernautAt(200.f, 30.f);
        gameSteps(10);
        ASSERT_TRUE(jug->onGround);
        ASSERT_FLOAT_EQ(jug->y + jug->height, 48.f) << "it stands on the platform";
        DamageInfo poke(1, static_cast<int>(DamageType::PURE), false, knight, nullptr);
        ASSERT_EQ(jug->hurt(poke), 1);
        EXPECT_EQ(jug->alertCounter, Juggernaut::ENGAGED) << "a landed hit engages it at once";
        float lowest = 0.f;
        for (int i = 0; i < 20; ++i) {
            gameStep();
            lowest = std::max(lowest, jug->y + jug->height);
        }
        EXPECT_EQ(lowest > 60.f, c.dropsThrough) << lowest;
    }
}

// Its target's centre on its own: the direction it works out is no division by zero, and it stays where it is.
TEST_F(JuggernautTest, ATargetCentredOnItGivesNoNotANumber)
{
    makeLevel(HALL);
    const auto knight = addPlayer(200.f, FLOOR - 30.f);
    const auto jug = juggernautAt(knight->getCenterX() - 7.5f, knight->getCenterY() - 7.5f);
    for (int i = 0; i < 5; ++i) {
        gameStep();
        for (const float v : { jug->x, jug->y, jug->vx, jug->vy })
            ASSERT_TRUE(std::isfinite(v));
    }
}

} // namespace
