// The mech grunt as a factory floor runs it: made through the kind table, added to a real level with a real knight,
// stepped by the entity pass and the level. Its stat block, its patrol along a shelf, the whole spin from the sight
// of the knight to the recovery, and what a stun and a freeze do to it.
#include "monsters/MechGrunt.h"

#include "base/Random.h"
#include "combat/SpellEntity.h"
#include "entity/StatusEffect.h"
#include "monsters/CaveFloorTest.h"
#include "player/Player.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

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

class MechGruntTest : public CaveFloorTest {
protected:
    void SetUp() override
    {
        CaveFloorTest::SetUp();
        seedRandom(17);
    }
    std::shared_ptr<MechGrunt> gruntAt(float px, float py) { return spawn<MechGrunt>(EntityType::MECH_GRUNT, px, py); }
    int blades() const
    {
        int n = 0;
        for (const auto& e : entities)
            if (const auto* s = dynamic_cast<const SpellEntity*>(e.get());
                s && !s->dead && s->spellType == SpellEntity::BLADE_ATTACK)
                ++n;
        return n;
    }
};

TEST_F(MechGruntTest, StatBlockFollowsPartyChampionAndNewGamePlus)
{
    makeLevel(HALL);
    struct Case {
        int players;
        int champion;
        bool newGamePlus;
        float hp;
        int armor;
        int electric;
        int blade;
        const char* palette;
    };
    const Case cases[] = {
        { 1, 0, false, 100.f, 0, 0, 11, "" },
        { 4, 0, false, 175.f, 0, 0, 14, "" },
        { 1, 1, false, 300.f, 3, 1, 11, "champion" },
        { 3, 0, true, 300.f, 3, 0, 27, "" },
        // New game plus comes last: a champion there has its hit points.
        { 1, 2, true, 200.f, 3, 1, 23, "champion" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(
            testing::Message() << c.players << " players, champion " << c.champion << ", ng+ " << c.newGamePlus);
        level->numPlayers = c.players;
        level->newGamePlus = c.newGamePlus;
        const auto grunt = gruntAt(40.f, FLOOR - 25.f);
        if (c.champion != 0) {
            EXPECT_TRUE(grunt->setChampion(c.champion));
        }
        EXPECT_FLOAT_EQ(grunt->hp, c.hp);
        EXPECT_EQ(grunt->armor, c.armor);
        EXPECT_EQ(grunt->electricResistance, c.electric);
        EXPECT_EQ(grunt->poisonResistance, 4);
        EXPECT_EQ(grunt->damageBonus, c.blade);
        EXPECT_EQ(grunt->getPaletteName(), c.palette);
        EXPECT_EQ(grunt->spikeImmune, c.champion > 0);
        EXPECT_FALSE(grunt->removeWhenDead) << "its wreck stays";
        grunt->dead = true;
        grunt->removeWhenDead = true;
    }
}

// Alone on a shelf it walks, stops at the edge for 91 steps, turns about and walks on: it never falls off.
TEST_F(MechGruntTest, APatrolTurnsAtTheShelfEdge)
{
    makeLevel({
        "##############################",
        "#............................#",
        "#............................#",
        "#............................#",
        "#.........######.............#",
        "#............................#",
        "#............................#",
        "##############################",
    });
    const auto grunt = gruntAt(12.f * 16.f, 64.f - 25.f);
    std::vector<std::int32_t> order;
    int turns = 0;
    bool facing = grunt->facingLeft;
    for (int i = 0; i < 600; ++i) {
        gameStep();
        if (order.empty() || order.back() != grunt->state)
            order.push_back(grunt->state);
        if (grunt->facingLeft != facing) {
            facing = grunt->facingLeft;
            ++turns;
        }
        ASSERT_LT(grunt->y, 64.f - 24.f) << "step " << i << ": still on the shelf";
    }
    EXPECT_GE(turns, 2);
    EXPECT_EQ(order.front(), MechGrunt::PATROL);
    EXPECT_EQ(order[1], MechGrunt::PAUSE);
    for (const std::int32_t s : order)
        EXPECT_TRUE(s == MechGrunt::PATROL || s == MechGrunt::PAUSE) << "state " << s << " without a target";
}

// It sees the knight, walks at it, winds up, spins with a blade that cuts the knight, winds down (cooldown 150),
// recovers and pursues again. A stun while spinning is ignored; the blade goes with the spin.
TEST_F(MechGruntTest, ItSpinsItsBladeIntoTheKnightAndRecovers)
{
    makeLevel(HALL);
    const auto knight = addPlayer(150.f, FLOOR - 30.f);
    const auto grunt = gruntAt(300.f, FLOOR - 25.f);
    const float knightHp = knight->hp;
    std::vector<std::int32_t> order;
    bool bladeWhileSpinning = true;
    bool stunIgnored = false;
    for (int i = 0; i < 500; ++i) {
        gameStep();
        if (order.empty() || order.back() != grunt->state) {
            order.push_back(grunt->state);
            if (grunt->state == MechGrunt::WIND_DOWN) {
                EXPECT_EQ(grunt->spinCooldown, MechGrunt::SPIN_COOLDOWN);
            }
        }
        if (grunt->state == MechGrunt::SPIN) {
            bladeWhileSpinning = bladeWhileSpinning && blades() == 1 && grunt->getBlade()
                && grunt->getBlade()->minDamage == 11 && grunt->getBlade()->maxDamage == 13;
            if (!stunIgnored) {
                grunt->stun();
                stunIgnored = grunt->state == MechGrunt::SPIN;
            }
        } else {
            EXPECT_EQ(blades(), 0) << "state " << grunt->state;
        }
    }
    const std::vector<std::int32_t> spin = { MechGrunt::PURSUE, MechGrunt::WIND_UP, MechGrunt::SPIN,
        MechGrunt::WIND_DOWN, MechGrunt::RECOVER, MechGrunt::PURSUE };
    EXPECT_NE(std::search(order.begin(), order.end(), spin.begin(), spin.end()), order.end());
    EXPECT_TRUE(bladeWhileSpinning);
    EXPECT_TRUE(stunIgnored);
    EXPECT_LT(knight->hp, knightHp) << "the blade cut the knight";
}

// A hit-stun out of the spin staggers it for 5 steps and sends it after its target; a frozen spinning grunt loses
// its blade at once.
TEST_F(MechGruntTest, AStunStaggersAndAFreezeTakesTheBlade)
{
    makeLevel(HALL);
    const auto grunt = gruntAt(300.f, FLOOR - 25.f);
    gameSteps(3);
    grunt->stun();
    EXPECT_EQ(grunt->state, MechGrunt::STAGGER);
    gameSteps(5);
    EXPECT_EQ(grunt->state, MechGrunt::STAGGER);
    gameStep();
    EXPECT_EQ(grunt->state, MechGrunt::PURSUE) << "it looks for what hit it";

    // Without a target it still winds up and spins in place.
    for (int i = 0; i < 200 && grunt->state != MechGrunt::SPIN; ++i)
        gameStep();
    ASSERT_EQ(grunt->state, MechGrunt::SPIN);
    gameStep();
    ASSERT_EQ(blades(), 1);
    grunt->inflictStatusEffect(STATUS_FROZEN, 120, 1.f, nullptr);
    ASSERT_TRUE(grunt->frozen);
    gameStep();
    EXPECT_EQ(blades(), 0);
    EXPECT_FALSE(grunt->getBlade());
}

} // namespace
