// The flying mech as a factory floor runs it: made through the kind table, added to a real level with a real knight,
// stepped by the entity pass and the level. Its stat block, the way it wakes, flashes, homes in and blows up beside
// the knight, and what the hits it takes do to it.
#include "monsters/FlyingMech.h"

#include "base/Random.h"
#include "combat/SpellEntity.h"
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

class FlyingMechTest : public CaveFloorTest {
protected:
    void SetUp() override
    {
        CaveFloorTest::SetUp();
        seedRandom(31);
    }
    std::shared_ptr<FlyingMech> mechAt(float px, float py)
    {
        return spawn<FlyingMech>(EntityType::FLYING_MECH, px, py);
    }
    std::vector<std::shared_ptr<SpellEntity>> explosions() const
    {
        std::vector<std::shared_ptr<SpellEntity>> found;
        for (const auto& e : entities)
            if (auto spell = std::dynamic_pointer_cast<SpellEntity>(e);
                spell && spell->spellType == SpellEntity::EXPLOSION)
                found.push_back(spell);
        return found;
    }
    bool inLevel(const std::shared_ptr<Entity>& e) const
    {
        return std::find(entities.begin(), entities.end(), e) != entities.end();
    }
};

TEST_F(FlyingMechTest, StatBlockFollowsPartyAndNewGamePlus)
{
    makeLevel(HALL);
    struct Case {
        int players;
        bool newGamePlus;
        float hp;
        int armor;
    };
    const Case cases[] = { { 1, false, 33.f, 2 }, { 4, false, 57.75f, 2 }, { 1, true, 66.f, 4 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.players << " players, ng+ " << c.newGamePlus);
        level->numPlayers = c.players;
        level->newGamePlus = c.newGamePlus;
        const auto mech = mechAt(100.f, 40.f);
        EXPECT_FLOAT_EQ(mech->hp, c.hp);
        EXPECT_FLOAT_EQ(mech->maxHp, c.hp);
        EXPECT_EQ(mech->armor, c.armor);
        EXPECT_EQ(mech->poisonResistance, 4);
        EXPECT_EQ(mech->fireResistance, 1);
        EXPECT_TRUE(mech->acidImmune);
        EXPECT_FALSE(mech->setChampion(2)) << "never a champion";
        mech->dead = true;
    }
}

// Hovering until it sees the knight, 70 steps of alert, the chase, then 16 steps of braking and the neutral blast
// that takes the knight's hit points; the mech is gone and broke no tiles.
TEST_F(FlyingMechTest, ItSeesTheKnightFlashesHomesInAndExplodesBesideIt)
{
    makeLevel(HALL);
    const auto knight = addPlayer(200.f, FLOOR - 30.f);
    const auto mech = mechAt(150.f, 50.f);
    const float knightHp = knight->hp;
    std::vector<std::int32_t> order;
    int alertStep = -1;
    int chaseStep = -1;
    for (int i = 0; i < 400 && inLevel(mech); ++i) {
        gameStep();
        if (order.empty() || order.back() != mech->state)
            order.push_back(mech->state);
        if (alertStep < 0 && mech->state == FlyingMech::ALERT)
            alertStep = i;
        if (chaseStep < 0 && mech->state == FlyingMech::CHASE)
            chaseStep = i;
    }
    const std::vector<std::int32_t> expected
        = { FlyingMech::HOVER, FlyingMech::ALERT, FlyingMech::CHASE, FlyingMech::DETONATE };
    EXPECT_EQ(order, expected);
    EXPECT_EQ(chaseStep - alertStep, FlyingMech::ALERT_STEPS);
    EXPECT_FALSE(inLevel(mech)) << "the blast ended it";
    gameSteps(4); // the blast strikes on its second frame
    EXPECT_TRUE(mech->seesStealth) << "once alert, stealth no longer hides the knight";
    EXPECT_LT(knight->hp, knightHp) << "the blast hurt the knight";
    EXPECT_TRUE(level->getTile(12, 7)->solid) << "no tile broke";
}

// What a hit does: above half its hit points nothing changes; strictly below half it rushes; a killing hit is
// counted and goes off in the same step, hurting a monster of the floor beside it.
TEST_F(FlyingMechTest, HitsAtHalfBelowHalfAndKilling)
{
    struct Case {
        const char* name;
        float damageShare; // of maxHp, before armour
        std::int32_t stateAfter;
        bool explodes;
    };
    const Case cases[] = {
        { "a hit leaving exactly half", 0.5f, FlyingMech::HOVER, false },
        { "a hit leaving less than half", 0.6f, FlyingMech::RUSH, false },
        { "a killing hit", 2.f, FlyingMech::HOVER, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        release();
        makeLevel(HALL);
        // New game plus: 66 hit points, so a hit of 33 leaves exactly half.
        level->newGamePlus = true;
        const auto mech = mechAt(100.f, 40.f);
        const auto neighbour = mechAt(110.f, 40.f);
        gameStep();
        // Armour 2 takes its share off a PHYSICAL hit: PURE damage lands whole.
        DamageInfo hit(
            static_cast<int>(mech->maxHp * c.damageShare), static_cast<int>(DamageType::PURE), false, nullptr, nullptr);
        EXPECT_EQ(mech->hurt(hit), 1);
        EXPECT_EQ(mech->state, c.stateAfter);
        EXPECT_EQ(explosions().size(), c.explodes ? 1u : 0u);
        if (c.explodes) {
            EXPECT_EQ(level->killCounts[EntityType::FLYING_MECH], 1) << "counted before it went off";
            const auto blast = explosions().front();
            EXPECT_EQ(blast->team, 2);
            EXPECT_EQ(blast->minDamage, FlyingMech::EXPLOSION_DAMAGE);
            EXPECT_FALSE(blast->breaksTiles);
            gameSteps(3);
            EXPECT_LT(neighbour->hp, neighbour->maxHp) << "the neutral blast hurts monsters too";
        }
        neighbour->dead = true;
    }
}

// A rushing mech without a target still goes off when its fuse passes 70 steps; a stun does not hold it.
TEST_F(FlyingMechTest, ARushingMechExplodesOnItsFuseEvenStunned)
{
    makeLevel(HALL);
    const auto mech = mechAt(100.f, 40.f);
    gameStep();
    DamageInfo hit(20, static_cast<int>(DamageType::PURE), false, nullptr, nullptr);
    ASSERT_EQ(mech->hurt(hit), 1);
    ASSERT_EQ(mech->state, FlyingMech::RUSH);
    mech->stun();
    int steps = 0;
    while (!mech->dead && steps < 200) {
        gameStep();
        ++steps;
    }
    // 71 steps of fuse, then (the stun's 40 steps first) 16 of braking.
    EXPECT_EQ(steps, 71 + 40 + 16);
    EXPECT_EQ(explosions().size(), 1u);
}

} // namespace
