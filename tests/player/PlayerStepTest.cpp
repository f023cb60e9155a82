// The player's step: its order (what a slow teleport or death leaves out), its timers and the contact state it
// remembers for the next step.

#include "player/PlayerTestSupport.h"

#include "combat/Weapon.h"
#include "level/Tile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// Runs a real player through small maps drawn as rows of tiles and checks its fields after an
// exact number of steps. Each test builds its own world, sets the fields that matter, lets the
// world run and reads the player back. Within one run the player's step comes before the tile
// pass, so a contact made in one step is remembered only by the next. Where a field counts steps,
// the expected value follows from the number run, so an added or dropped run changes the result.
TEST(PlayerStepTest, TimersCountDownToZeroAndStopThere)
{
    struct Timer {
        const char* name;
        // A pointer to member lets one loop set and read all the timers; it accepts only
        // std::int32_t fields of Player.
        std::int32_t Player::*member;
    };
    const std::vector<Timer> timers = {
        { "invulFrames", &Player::invulFrames },
        { "hurtFlashTimer", &Player::hurtFlashTimer },
        { "levelUpTimer", &Player::levelUpTimer },
        { "teleportGraceSteps", &Player::teleportGraceSteps },
        { "recentShotTimer", &Player::recentShotTimer },
        { "castCooldown", &Player::castCooldown },
        { "rollCooldown", &Player::rollCooldown },
        { "swimStrokeTimer", &Player::swimStrokeTimer },
        { "skillReadyFlash", &Player::skillReadyFlash },
        { "deflectGlow", &Player::deflectGlow },
        { "landingDisplayTimer", &Player::landingDisplayTimer },
    };
    PlayerWorld world({ "....", "....", "####" });
    auto& player = world.addPlayer(20.f, 20.f);
    for (const Timer& timer : timers)
        player.*timer.member = 3;
    world.run(2);
    for (const Timer& timer : timers)
        EXPECT_EQ(player.*timer.member, 1) << timer.name;
    // Five steps in all from a start of 3: a timer without a lower limit would read -2 here.
    world.run(3);
    for (const Timer& timer : timers)
        EXPECT_EQ(player.*timer.member, 0) << timer.name;
}

TEST(PlayerStepTest, TheStepRemembersThisStepsContactsForTheNext)
{
    PlayerWorld world({ "#...", "#...", "####" });
    // The wall column ends at x = 16, so the player starts right beside it and any leftward speed
    // presses against it.
    auto& player = world.addPlayer(16.f, 4.f);
    player.vx = -1.f;
    world.run(1);
    // The step ran before the tile pass: it remembered the velocity it left, not the pass's contacts.
    EXPECT_FLOAT_EQ(player.landingSpeed, 0.16f);
    EXPECT_FALSE(player.prevOnGround);
    for (int i = 0; i < 30; ++i) {
        // Given again before each step so that the player is still pressing on the wall in the
        // last ones.
        player.vx = -1.f;
        world.run(1);
    }
    // The floor must have been reached at least one step earlier, because this field holds the
    // contact from the pass before.
    EXPECT_TRUE(player.prevOnGround);
    EXPECT_TRUE(player.wasOnGround);
    EXPECT_TRUE(player.prevWallLeft);
    // One step from the first run and 30 from the loop.
    EXPECT_EQ(player.stepCounter, 31);
}

TEST(PlayerStepTest, ASlowTeleportFliesToItsDestinationAndSkipsTheRestOfTheStep)
{
    PlayerWorld world({ "..........", "..........", "..........", "##########" });
    auto& player = world.addPlayer(16.f, 8.f);
    player.isSlowTeleporting = true;
    player.slowTeleportDestination = sf::Vector2f(120.f, 8.f);
    player.slowTeleportDuration = 3;
    // Higher than the 30 given on arrival, so the later check shows that the arrival replaces the
    // value and does not keep the larger one.
    player.invulFrames = 50;
    int steps = 0;
    // The limit makes a teleport that never arrives fail the checks below instead of looping
    // forever.
    while (player.isSlowTeleporting && steps < 500) {
        world.run(1);
        ++steps;
        // Asked again after the step, because the arriving step already restores the controls and
        // changes the timer.
        if (player.isSlowTeleporting) {
            EXPECT_FALSE(player.collidesWithTiles);
            EXPECT_TRUE(player.controlsLocked);
            // No timer runs on the way.
            EXPECT_EQ(player.invulFrames, 50);
        }
    }
    EXPECT_FALSE(player.isSlowTeleporting);
    EXPECT_FLOAT_EQ(player.x, 120.f);
    EXPECT_FLOAT_EQ(player.y, 8.f);
    // The way is 104 units long, from 16 to 120; a jump straight to the destination would end in
    // far fewer steps.
    EXPECT_GT(steps, 20);
    // The arrival gives the controls back, standing still and invulnerable for 30 steps.
    EXPECT_FALSE(player.controlsLocked);
    EXPECT_EQ(player.invulFrames, 30);
    EXPECT_FLOAT_EQ(player.vx, 0.f);
    EXPECT_FLOAT_EQ(player.vy, 0.f);
    // One ordinary step shows that the timers run again, 30 to 29, and that the controls stay
    // free.
    world.run(1);
    EXPECT_FALSE(player.controlsLocked);
    EXPECT_EQ(player.invulFrames, 29);
}

TEST(PlayerStepTest, ADeadPlayerCountsTowardItsRevivalOnlyWithAWayBack)
{
    // A holy count driven below zero is no way back; a level that keeps its dead players is one.
    struct Case {
        // Either count above zero is enough on its own, and so is the level's flag with both
        // counts at zero.
        int items;
        int holy;
        bool levelKeepsDead;
        bool counts;
    };
    for (const Case c : { Case { 0, 0, false, false }, Case { 1, 0, false, true }, Case { 0, 1, false, true },
             Case { 0, -1, false, false }, Case { 0, 0, true, true } }) {
        SCOPED_TRACE(testing::Message() << c.items << " " << c.holy << " " << c.levelKeepsDead);
        PlayerWorld world({ "....", "....", "....", "####" });
        auto& player = world.addPlayer(20.f, 4.f);
        player.dead = true;
        player.reincarnateCount = c.items;
        player.holyReincarnations = c.holy;
        player.level->keepsDeadPlayers = c.levelKeepsDead;
        // A speed that would carry the player well away from y = 4 within ten steps if a dead
        // player still moved.
        player.vy = 1.f;
        world.run(10);
        // Ten steps give a count of ten, so counting starts with the first step; without a way
        // back it stays at zero.
        EXPECT_EQ(player.reviveCounter, c.counts ? 10 : 0);
        EXPECT_EQ(player.revivePending, c.counts);
        EXPECT_TRUE(player.controlsLocked);
        // Nothing moves a dead player.
        EXPECT_FLOAT_EQ(player.y, 4.f);
    }
}

TEST(PlayerStepTest, EntityFlagsFollowTheMovementModes)
{
    struct Case {
        const char* name;
        // The one mode switched on for the case; the other modes keep the values of a new player.
        bool Player::*mode;
        bool splashes;
        bool visible;
        bool tiles;
    };
    const std::vector<Case> cases = {
        { "phasing", &Player::phasing, true, false, false },
        { "debug flying", &Player::debugFlying, false, false, false },
        { "grabbed", &Player::isGrabbed, true, true, false },
        { "entering an exit", &Player::isEnteringExit, true, false, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlayerWorld world({ "....", "####" });
        auto& player = world.addPlayer(20.f, 4.f);
        player.*c.mode = true;
        // Called directly, without a step, so only the flags' own rule is tested. Being grabbed
        // leaves the player visible but free of tiles, while entering an exit hides it and keeps
        // the tiles solid.
        player.updateEntityFlags();
        EXPECT_EQ(player.makesSplashes, c.splashes);
        EXPECT_EQ(player.visible, c.visible);
        EXPECT_EQ(player.collidesWithTiles, c.tiles);
    }
}

TEST(PlayerStepTest, StandingOnAnExitTileCountsStepsAndTakesItsKind)
{
    PlayerWorld world({ "....", "....", "####" });
    // Tile (1, 1) covers 16 to 32 on both axes, so a player at (20, 20) is over it.
    world.level->getTile(1, 1)->type = Tile::EXIT;
    world.level->getTile(1, 1)->exitKind = Tile::EXIT_BRANCH;
    auto& player = world.addPlayer(20.f, 20.f);
    world.run(5);
    EXPECT_EQ(player.onExitSteps, 5);
    EXPECT_EQ(player.exitKind, Tile::EXIT_BRANCH);
    // Moves the player into the next column; the count must return to zero at once and not merely
    // stop at 5.
    player.x = 40.f;
    world.run(1);
    EXPECT_EQ(player.onExitSteps, 0);
}

TEST(PlayerStepTest, ANewPlayersFirstStepLiftsTheLockOnItsControls)
{
    PlayerWorld world({ "....", "....", "####" });
    auto& player = world.addPlayer(20.f, 20.f);
    EXPECT_TRUE(player.controlsLocked);
    world.run(1);
    EXPECT_FALSE(player.controlsLocked);
    // The lock is lifted once, for a new player. If every step lifted it, this second lock would
    // be lost.
    player.controlsLocked = true; // a lock from anything else stays
    world.run(1);
    EXPECT_TRUE(player.controlsLocked);
}

TEST(PlayerStepTest, StandingStillOnAnExitTileForAMomentGoesThroughIt)
{
    struct Case {
        const char* what;
        std::int32_t kind;
        bool holdRight;
        bool entering;
    };
    const Case cases[] = {
        { "a floor exit", Tile::EXIT_FLOOR, false, true },
        { "the intermission's way on", Tile::EXIT_INTERMISSION, false, true },
        { "a branch entrance wants a key", Tile::EXIT_BRANCH_MADE, false, false },
        { "walking over it", Tile::EXIT_FLOOR, true, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlayerWorld world({ "....", "....", "####" });
        world.level->getTile(1, 1)->type = Tile::EXIT;
        world.level->getTile(1, 1)->exitKind = c.kind;
        auto& player = world.addPlayer(20.f, 20.f);
        // Half of the wait: 20 steps must not be enough, while the 40 reached after the loop must
        // be.
        world.run(20);
        EXPECT_FALSE(player.isEnteringExit); // not yet
        for (int i = 0; i < 20; ++i) {
            player.heldRight = c.holdRight;
            world.run(1);
            // Puts a walking player back over the exit after each step, so what keeps it from
            // entering is its movement and not having left the tile.
            player.x = 20.f;
        }
        EXPECT_EQ(player.isEnteringExit, c.entering);
    }
}

TEST(PlayerStepTest, AttackRateTendsTowardSixtyForASwingEveryStep)
{
    for (bool swinging : { true, false }) {
        SCOPED_TRACE(swinging ? "swinging" : "idle");
        PlayerWorld world({ "....", "####" });
        auto& player = world.addPlayer(20.f, 4.f);
        player.currentWeapon = std::make_shared<Weapon>("player-stab", "unarmed");
        player.currentWeapon->attacking = swinging;
        // Long enough for the rate to come within 0.01 of its limit and for the history to reach
        // its full length.
        world.run(300);
        EXPECT_NEAR(player.attackRate, swinging ? 60.f : 0.f, 0.01f);
        // The history is bounded: 300 steps leave 121 entries. Idle steps are recorded too, since
        // both cases end at the same size.
        EXPECT_EQ(player.swingHistory.size(), 121u);
    }
}

TEST(PlayerStepTest, TouchedThingsAreForgottenEachStepButAnExitBeingEntered)
{
    for (bool entering : { false, true }) {
        SCOPED_TRACE(entering ? "entering" : "standing");
        PlayerWorld world({ "....", "####" });
        auto& player = world.addPlayer(20.f, 4.f);
        // One unit stands in for everything touched, because only whether the references are
        // cleared matters here.
        auto thing = world.addUnit(EntityType::DOODAD);
        player.touchingChest = thing;
        player.touchingBonfire = thing;
        player.touchingExit = thing;
        player.carryablesInReach.push_back(thing);
        player.isEnteringExit = entering;
        world.run(1);
        EXPECT_EQ(player.touchingChest, nullptr);
        EXPECT_EQ(player.touchingBonfire, nullptr);
        EXPECT_TRUE(player.carryablesInReach.empty());
        // The exit must outlast the step while the player is going through it; the other contacts
        // are dropped even then.
        EXPECT_EQ(player.touchingExit != nullptr, entering);
    }
}

} // namespace
