// The fighting part of the player's step, run by the engine's entity pass: a swing plays out and ends the
// attack, a charged cast grows while held and is cast when let go, the attack rate of a player who swings every
// step, and the close-combat charges.

#include "../combat/WeaponHitFixture.h"
#include "../combat/WeaponTestWorld.h"

#include "combat/Skill.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

// A player whose casts are recorded instead of run, so that only the step's release is seen.
struct CastingPlayer : SteppedPlayer {
    CastingPlayer(float px, float py)
        : SteppedPlayer(px, py)
    {
    }
    // The base version is not called, so a release leaves no trace but its entry in casts: one
    // entry for each call, holding the strength it was given.
    void useSkill(float castStrength, bool ignoreCharges) override
    {
        casts.push_back(castStrength);
        // Sticky over all calls: once a cast has ignored the charges the flag stays true, and
        // nothing in the tests clears it between cases.
        ignoredCharges = ignoredCharges || ignoreCharges;
    }
    std::vector<float> casts;
    bool ignoredCharges = false;
};

class PlayerFightStepTest : public WeaponTest {
protected:
    void SetUp() override
    {
        WeaponTest::SetUp();
        makeWorld(OPEN_ROOM, 64.f, 80.f);
    }
};

TEST_F(PlayerFightStepTest, ASwingPlaysThroughItsKeyframesAndEndsTheAttack)
{
    // Three keyframes of 5 steps each.
    const std::shared_ptr<Weapon> sword = wield("swing3", "sword");
    // The swing is started on the weapon itself and not through the controls, so the player's own
    // attack flag has to be set by hand next to it.
    sword->startSwing(0, false, player->team, 0.f);
    player->isAttacking = true;

    // 3 keyframes of 5 steps make 15. After 14 the last keyframe (index 2) still has one step to
    // go, so the attack must still be on; the single step below ends it.
    world->play(14);
    EXPECT_TRUE(sword->attacking);
    EXPECT_EQ(sword->currentKeyframe, 2);
    EXPECT_TRUE(player->isAttacking);

    world->play(1);
    EXPECT_FALSE(sword->attacking);
    EXPECT_FALSE(player->isAttacking) << "the end of the swing ends the attack";
    EXPECT_EQ(player->currentWeapon, nullptr) << "an item's weapon is made anew for the next swing";
    // The player has let go of the weapon by now; the test's own shared pointer keeps it alive so
    // that its flag can still be read.
    EXPECT_TRUE(sword->dead);
}

TEST_F(PlayerFightStepTest, WallMeatIsSoughtWhereTheBladeStrikes)
{
    // A room whose right part is solid from the floor to the ceiling, from x = 64 on.
    const std::vector<std::string> walled = {
        "##########",
        "#...######",
        "#...######",
        "#...######",
        "#...######",
        "#...######",
        "#...######",
        "##########",
    };
    struct Case {
        const char* what;
        const std::vector<std::string>* rows;
        float px;
        bool facingLeft;
        bool findsWall;
    };
    const Case cases[] = {
        { "a swing in open air", &OPEN_ROOM, 64.f, false, false },
        { "a swing turned away from the wall", &walled, 52.f, true, false },
        { "a blade driven into the wall", &walled, 52.f, false, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        makeWorld(*c.rows, c.px, 80.f);
        player->facingLeft = c.facingLeft;
        const std::shared_ptr<Weapon> sword = wield("swing3", "sword");
        sword->startSwing(0, false, player->team, 0.f);
        player->isAttacking = true;
        // The whole swing of 15 steps, so that every keyframe has had its chance to search for a
        // wall.
        world->play(15);
        if (!c.findsWall) {
            // The message may look at the first spot although the map should be empty: gtest
            // evaluates the streamed values only when the check fails, and then there is a spot.
            EXPECT_TRUE(player->wallMeatSpots.empty())
                << "searched at tile " << player->wallMeatSpots.begin()->first.first << ", "
                << player->wallMeatSpots.begin()->first.second << "; facing left " << player->facingLeft;
            EXPECT_EQ(player->wallMeatAttempts, 0);
            continue;
        }
        // Has to stop the test on failure, since the next line reads the first spot. Repeated
        // searches of one tile share a key, so there may be more attempts than spots.
        ASSERT_EQ(player->wallMeatSpots.size(), 1u);
        const auto [column, row] = player->wallMeatSpots.begin()->first;
        // Tiles are 16 pixels wide, so the wall that begins at x = 64 begins in column 64 / 16 =
        // 4.
        EXPECT_EQ(column, 4) << "the wall's first column, just ahead of the player";
        EXPECT_GE(row, 4);
        EXPECT_LE(row, 7);
        EXPECT_GE(player->wallMeatAttempts, 1);
    }
}

TEST_F(PlayerFightStepTest, AnIdleWeaponIsRetiredWhileThePlayerIsStunnedOrEntersAnExit)
{
    // Each pass sets exactly one of the two causes, so neither can hide that the other has stopped
    // working.
    for (const bool stunned : { false, true }) {
        SCOPED_TRACE(stunned ? "stunned" : "entering an exit");
        const std::shared_ptr<Weapon> sword = wield("swing3", "sword");
        // No swing is started: the player's flag claims an attack while the weapon is idle, and it
        // is the step that has to clear both.
        player->isAttacking = true;
        player->isEnteringExit = !stunned;
        player->stunned = stunned;
        world->play(1);
        EXPECT_EQ(player->currentWeapon, nullptr);
        EXPECT_TRUE(sword->dead);
        EXPECT_FALSE(player->isAttacking);
        player->isEnteringExit = false;
        player->stunned = false;
    }
}

TEST_F(PlayerFightStepTest, TheAttackRateOfAPlayerSwingingEveryStepTendsToSixty)
{
    // The "manual" script never moves on by itself: the weapon swings on every step.
    struct Case {
        const char* what;
        bool godfist;
        float rate;
    };
    const Case cases[] = {
        { "ordinary swings", false, 60.f },
        { "a pending Godfist does not count", true, 0.f },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // History and rate carry over from case to case on the same player; without the reset the
        // Godfist case would start with the swings of the first one.
        player->swingHistory.clear();
        player->attackRate = 0.f;
        const std::shared_ptr<Weapon> weapon = wield("manual", "");
        weapon->startSwing(0, false, player->team, 0.f);
        player->isAttacking = true;
        player->godfistPending = c.godfist;
        // Two seconds at 60 steps each are 120 steps, so 200 fill the history and push its oldest
        // entries out before the rate is read.
        world->play(200);
        EXPECT_NEAR(player->attackRate, c.rate, 0.01f);
        EXPECT_LE(player->swingHistory.size(), 121u) << "two seconds of history";
        EXPECT_TRUE(weapon->attacking);
        weapon->cancelAttack();
        world->play(1);
    }
}

TEST_F(PlayerFightStepTest, CloseCombatChargesRegrowOnlyBetweenAttacksUpToThePerkLevel)
{
    struct Case {
        const char* what;
        bool attacking;
        int steps;
        float charges;
    };
    // The charges regrow by 0.02 a step: 10 steps take 1.5 to 1.7. The level of 2 is reached after
    // 25 steps, so 100 steps would overshoot it if there were no cap.
    const Case cases[] = {
        { "regrowing", false, 10, 1.7f },
        { "capped at the level", false, 100, 2.f },
        { "not while attacking", true, 10, 1.5f },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        player->perks.pummelLevel = 2;
        player->perks.pummelPower = 1.5f;
        const std::shared_ptr<Weapon> weapon = wield("manual", "");
        if (c.attacking) {
            weapon->startSwing(0, false, player->team, 0.f);
            player->isAttacking = true;
        }
        world->play(c.steps);
        EXPECT_NEAR(player->perks.pummelPower, c.charges, 1e-4f);
        weapon->cancelAttack();
        world->play(1);
    }
}

class PlayerCastStepTest : public ::testing::Test {
protected:
    PlayerWorld world { OPEN_ROOM };
    // Must stay declared below the world: members are initialised in order of declaration, and
    // this one is made by calling into the world.
    CastingPlayer& player = world.addPlayer<CastingPlayer>(64.f, 80.f);
    std::vector<std::string> sounds;

    void SetUp() override
    {
        // Replaces the level's sound maker: the name is noted and an empty pointer returned, so no
        // sound entity joins the world.
        world.level->makeSoundEvent = [this](const std::string& name, sf::Vector2f, std::uint8_t) {
            sounds.push_back(name);
            return std::shared_ptr<Entity>();
        };
        auto skill = std::make_unique<Skill>(Skill::FIREBALL);
        skill->valid = true;
        skill->minChargeTime = 10; // castable from here
        skill->chargeTime = 30; // full strength from here
        player.skills.clear();
        player.skills.push_back(std::move(skill));
        player.currentSkill = 0;
    }
};

TEST_F(PlayerCastStepTest, AChargedCastGrowsWhileHeldAndIsCastWhenLetGo)
{
    struct Case {
        int held;
        float strength;
        int readySounds;
    };
    // Strength grows over the 30 - 10 = 20 steps between the two charge times: 20 held gives (20 -
    // 10) / 20 = 0.5, and 40 is capped at 1. Exactly 10 would come to 0, the strength of a
    // miscast, but 1 / 20 is expected. The ready sound is not yet heard at 10, and holding on to
    // 40 does not repeat it.
    const Case cases[] = {
        { 5, 0.f, 0 }, // let go too early: an incomplete cast, still cast (a miscast)
        { 10, 1.f / 20.f, 0 }, // just ready
        { 20, 0.5f, 1 },
        { 40, 1.f, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.held);
        player.casts.clear();
        sounds.clear();
        player.isCasting = true;
        player.castTimer = 0;
        for (int i = 0; i < c.held; ++i) {
            player.castHandled = true; // the skill button, held
            world.play(1);
        }
        EXPECT_EQ(player.castTimer, c.held);
        EXPECT_TRUE(player.casts.empty()) << "nothing is cast while the button is held";
        // One step without the flag is the release. It must cast once, end the casting and zero
        // the timer.
        player.castHandled = false;
        world.play(1);
        ASSERT_EQ(player.casts.size(), 1u);
        EXPECT_FLOAT_EQ(player.casts[0], c.strength);
        EXPECT_FALSE(player.ignoredCharges);
        EXPECT_FALSE(player.isCasting);
        EXPECT_EQ(player.castTimer, 0);
        EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "player/spell_ready.wav"), c.readySounds);
    }
}

TEST(PlayerChargeShotStepTest, TheServersCopyShootsWhatTheClientAskedForWhileChargesLast)
{
    struct Case {
        const char* what;
        bool server;
        // The second number is the request's count and not the shots fired: two shots use up the
        // charges, then the counter jumps to 3 so that nothing is left to do.
        std::int32_t doneAfterOne, doneAfterTwo;
        float chargesAfterOne;
    };
    const Case cases[] = {
        // Two charges for three shots: the second shot leaves less than one charge, which ends the request.
        { "the server's copy", true, 1, 3, 1.f },
        { "a local player", false, 0, 0, 2.f },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlayerWorld world { OPEN_ROOM };
        SteppedPlayer& player = world.addPlayer(64.f, 80.f);
        player.isServerSide = c.server;
        player.perks.pummelLevel = 2;
        // Full from the start, so regrowth cannot blur the local player's unchanged 2. For the
        // server's copy, exactly 1 after the first shot means that step regrew nothing either.
        player.perks.pummelPower = 2.f;
        player.chargeShotCount = 3;
        world.play(1);
        EXPECT_EQ(player.chargeShotsDone, c.doneAfterOne);
        EXPECT_NEAR(player.perks.pummelPower, c.chargesAfterOne, 1e-4f);
        world.play(1);
        EXPECT_EQ(player.chargeShotsDone, c.doneAfterTwo);
    }
}

class PlayerSwingHitsTest : public WeaponHitFixture { };

TEST_F(PlayerSwingHitsTest, WhatEachSwingDealsReachesTheOnHitPerksOnce)
{
    // Life steal gathers every point handed over (too few here to heal one).
    player->lifeSteal = 1;
    player->lifeStealProgress = 0.f;
    const float first = damageOfSwing();
    // A swing that missed would deal 0 and let the comparison below pass without proving anything.
    ASSERT_GT(first, 0.f);
    EXPECT_FLOAT_EQ(player->lifeStealProgress, first);
    const float second = damageOfSwing();
    ASSERT_GT(second, 0.f);
    // Were the first swing's total carried into the second, the sum would come to first + first +
    // second.
    EXPECT_FLOAT_EQ(player->lifeStealProgress, first + second) << "a new swing hands over from its own start";
}

} // namespace
