// The broodling as the game runs it: made by its factory line, added to a lit cave and stepped by the entity pass:
// walking and turning at walls, leaving fire behind it, biting units of other teams and exploding when its life
// runs out.

#include "CaveCreatureWorld.h"

#include "base/Random.h"
#include "combat/SpellEntity.h"
#include "monsters/Broodling.h"
#include "net/events/NetEvent.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

namespace {

// Puts each test in a fresh closed cave with a fixed random seed, so that random draws repeat from
// run to run. A test spawns a broodling through the fixture, advances the world with step() or
// steps(), then judges the result from the creature's fields and from what turns up in the shared
// entity list. Tests that loop over cases reuse one level, so each case marks its creatures dead
// and steps once more before the next begins.
class BroodlingTest : public CaveCreatureWorld {
protected:
    void SetUp() override
    {
        CaveCreatureWorld::SetUp();
        seedRandom(3);
        makeCave(CLOSED_CAVE);
    }
    std::shared_ptr<Broodling> broodling(float px, float py = CLOSED_CAVE_FLOOR_Y - 8.f)
    {
        return spawn<Broodling>(EntityType::BROODLING, px, py);
    }
    // Spells already marked dead still count while they are in the list, unlike in items(), which
    // skips dead entries.
    std::vector<std::shared_ptr<SpellEntity>> spells(int kind) const
    {
        std::vector<std::shared_ptr<SpellEntity>> found;
        for (const auto& entity : entities)
            if (auto spell = std::dynamic_pointer_cast<SpellEntity>(entity); spell && spell->spellType == kind)
                found.push_back(spell);
        return found;
    }
};

TEST_F(BroodlingTest, StatsFollowThePartyAndNewGamePlusAndItIsNeverAChampion)
{
    struct Case {
        const char* what;
        int players;
        bool newGamePlus;
        float hp;
        int bonus;
    };
    const Case cases[] = {
        { "one player", 1, false, 10.f, 5 },
        { "four players", 4, false, 17.5f, 6 },
        { "new game plus", 1, true, 20.f, 24 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Party size and mode have to be set before the spawn, because the stats are read straight
        // after it, with no step between.
        level->numPlayers = c.players;
        level->newGamePlus = c.newGamePlus;
        auto b = broodling(100.f);
        EXPECT_FLOAT_EQ(b->hp, c.hp);
        EXPECT_EQ(b->strengthBonus, c.bonus);
        EXPECT_FALSE(b->setChampion(1));
        EXPECT_EQ(b->goldMax, 0);
        EXPECT_EQ(b->experienceValue, 0);
        b->dead = true;
        step();
    }
}

TEST_F(BroodlingTest, ItWalksTurnsAtWallsLeavesFireAndExplodesWhenItsLifeRunsOut)
{
    auto b = broodling(100.f);
    const int team = b->team;
    int turns = 0;
    bool facing = b->facingLeft;
    for (int i = 1; i <= 1449; ++i) {
        step();
        // A turn is a change of facing between two steps. The open floor is 18 tiles of 16 pixels,
        // 288 in all, so at one pixel a step 1449 steps leave time for about five crossings.
        if (b->facingLeft != facing)
            ++turns;
        facing = b->facingLeft;
    }
    EXPECT_GE(turns, 4) << "it walked from wall to wall";
    EXPECT_EQ(soundsNamed("enemy/act4/broodling_squishy.wav"), 1) << "once, as it hatched";
    EXPECT_FLOAT_EQ(b->speed, 1.f);
    step();
    EXPECT_FLOAT_EQ(b->speed, Broodling::TIRED_SPEED) << "tired from its 1450th step";
    // These bring the count to 1450 + 50 = 1500, the last step it survives.
    steps(50);
    EXPECT_FALSE(b->dead);
    EXPECT_TRUE(spells(SpellEntity::EXPLOSION).empty());
    step();
    EXPECT_TRUE(b->dead) << "it explodes in its 1501st step";
    const auto blasts = spells(SpellEntity::EXPLOSION);
    ASSERT_EQ(blasts.size(), 1u);
    EXPECT_EQ(blasts[0]->team, team);
    EXPECT_FALSE(blasts[0]->breaksTiles);
    step();
    EXPECT_FALSE(inLevel(b)) << "nothing is left of it";
    // makeCave pointed the level at this counter, so experience paid for the death would show
    // here.
    EXPECT_EQ(experience, 0);
    EXPECT_TRUE(items().empty());
}

TEST_F(BroodlingTest, OnTheGroundItLeavesAFireEveryTwentyOneStepsAndNoneInTheAir)
{
    auto b = broodling(100.f, 40.f);
    while (!b->onGround)
        step();
    EXPECT_TRUE(spells(SpellEntity::FIRE_WALK).empty()) << "none while it fell";
    // Holding the pointers counts a fire once however many steps it burns, and keeps a burnt-out
    // fire's address from being reused by a new one.
    std::set<std::shared_ptr<SpellEntity>> fires;
    // 63 is 3 × 21, so three fires fall due wherever in its 21-step cycle it lands.
    for (int i = 0; i < 63; ++i) {
        step();
        for (const auto& fire : spells(SpellEntity::FIRE_WALK))
            fires.insert(fire);
    }
    EXPECT_EQ(fires.size(), 3u);
}

TEST_F(BroodlingTest, ItBitesUnitsOfOtherTeamsOnceAMinuteForItsBonusPlusOrMinusTwo)
{
    struct Case {
        const char* what;
        int team;
        int bites;
    };
    // With 60 steps between bites, a first bite at step 1 is followed by others at 61 and 121; a
    // fourth would come at 181, past the 150 steps run.
    const Case cases[] = {
        { "a player's unit", 0, 3 },
        { "a unit of its own team", 1, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto b = broodling(100.f);
        // A long body hanging just low enough to touch the broodling's back, clear of the fire at its feet.
        auto victim = addVictim(16.f, CLOSED_CAVE_FLOOR_Y - 44.f);
        victim->width = 288.f;
        victim->height = 39.f;
        victim->team = c.team;
        int bites = 0;
        float hpBefore = victim->hp;
        for (int i = 0; i < 150; ++i) {
            step();
            if (victim->hp < hpBefore) {
                ++bites;
                EXPECT_GE(hpBefore - victim->hp, 3.f);
                EXPECT_LE(hpBefore - victim->hp, 7.f);
            }
            hpBefore = victim->hp;
        }
        EXPECT_EQ(bites, c.bites);
        b->dead = true;
        victim->dead = true;
        step();
    }
}

TEST_F(BroodlingTest, AKillingHitGivesFifteenParticlesAndNoExplosion)
{
    struct Case {
        int damage;
        bool dies;
        int particles;
    };
    // Against 10 life, 2 damage leaves it alive and gives as many particles as damage; 12 kills it
    // and gives 15, not 12.
    for (const Case& c : { Case { 2, false, 2 }, Case { 12, true, 15 } }) {
        SCOPED_TRACE(c.damage);
        auto b = broodling(100.f);
        step();
        DamageInfo hit(c.damage, static_cast<int>(DamageType::PHYSICAL), false, nullptr, nullptr);
        ASSERT_EQ(b->hurt(hit), 1);
        EXPECT_EQ(b->dead, c.dies);
        // Stays -1 if no event matches, so a missing event fails the comparison below.
        int particles = -1;
        for (const auto& entity : entities)
            if (auto event = std::dynamic_pointer_cast<NetEvent>(entity);
                event && event->kind == NetEvent::KIND_PARTICLES && event->lifetime == NetEvent::LIFETIME)
                particles = event->particleCount;
        EXPECT_EQ(particles, c.particles);
        EXPECT_EQ(b->shakeTimer, Broodling::SHAKE_STEPS);
        // Gives an explosion a step in which to appear before its absence is checked.
        step();
        EXPECT_TRUE(spells(SpellEntity::EXPLOSION).empty());
        b->dead = true;
        step();
    }
}

} // namespace
