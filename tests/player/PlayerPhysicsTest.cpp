// The player's movement rules on small tile fixtures: each case builds a few tiles, places a player and runs
// either one movement rule or whole steps of the entity pass (the player's step, then the tile collision).

#include "player/PlayerTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// ---- Falls and landings ---------------------------------------------------------------------------------------------

TEST(PlayerPhysicsTest, LandingFasterThanSixHurtsAndStuns)
{
    // One row per landing. The rows at 7.84 differ in one setting each, so a changed damage figure
    // points at the rule that failed: 16 bare, 0 on a haystack, 6 in a roll, 0 with the safe
    // landing.
    struct Case {
        const char* name;
        float vyBeforeGravity; // the speed the fall reaches one step before the floor
        bool haystack;
        bool rollPerk; // with right held
        bool safeLanding;
        // Whole hit points: the roll's 16 x 0.7 - 5 is 6.2, and the case expects 6.
        int damage;
        bool stunned;
        bool rolling;
    };
    // Gravity adds 0.16 in the last step: 7.84 lands at 8.0, 5.6 lands at 5.76 (36 steps of fall from rest).
    const std::vector<Case> cases = {
        { "at 8 the fall deals 16 and stuns", 7.84f, false, false, false, 16, true, false },
        { "at 5.76 the fall is harmless", 5.6f, false, false, false, 0, false, false },
        { "a haystack takes the whole fall", 7.84f, true, false, false, 0, false, false },
        { "a roll takes 16 x 0.7 - 5", 7.84f, false, true, false, 6, false, true },
        { "a safe landing takes nothing", 7.84f, false, false, true, 0, false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlayerWorld world({
            "....",
            "....",
            "....",
            "####",
        });
        // The floor's top is at y 48 and the player is 12 tall, so its feet start one pixel above
        // the floor and the first step is sure to reach it.
        auto& player = world.addPlayer(20.f, 48.f - 12.f - 1.f);
        // A knight's own stats: his 100 hit points and the stagger threshold that goes with them.
        Player::initBaseStats(std::static_pointer_cast<Player>(player.shared_from_this()));
        ASSERT_FLOAT_EQ(player.hp, 100.f);
        player.vy = c.vyBeforeGravity;
        // This step ends in the tile collision, which puts the player on the ground. The player's
        // own step has already run by then, so the fall is not charged until the next step. That
        // is why the haystack and the perks can still be set after this call.
        world.run(1);
        ASSERT_TRUE(player.onGround);
        player.onHaystack = c.haystack;
        player.perks.rollEnabled = c.rollPerk ? 1 : 0;
        player.heldRight = c.rollPerk;
        player.perks.noFallDamage = c.safeLanding ? 1 : 0;
        // The landing is worked out here, from the speed the step before arrived with.
        world.run(1);
        EXPECT_FLOAT_EQ(player.hp, 100.f - static_cast<float>(c.damage));
        const StatusEffect* stun = player.getStatusEffect(5);
        EXPECT_EQ(stun != nullptr, c.stunned);
        EXPECT_EQ(player.isRolling, c.rolling);
        if (stun != nullptr) {
            // 110 steps from the landing's own. The fall's 16 also fill the stagger meter: the fall's stun outlasts
            // the stagger's.
            world.run(108);
            // The landing step counts as the first, so 108 more make 109 and the stun still holds.
            // The two after that pass the 110th.
            EXPECT_TRUE(player.stunned);
            world.run(2);
            EXPECT_FALSE(player.stunned);
        }
    }
}

TEST(PlayerPhysicsTest, FallFromRestReachesTheFloorUnhurtAndStaysThere)
{
    PlayerWorld world({
        "....",
        "....",
        "....",
        "....",
        "....",
        "....",
        "....",
        "####",
    });
    // The feet start at y 12 and the floor is at 112. Falling 100 pixels at 0.16 per step takes
    // about 35 steps and ends near 5.6, under the speed that hurts. The rest of the 120 steps show
    // that the player neither sinks nor bounces.
    auto& player = world.addPlayer(20.f, 0.f);
    world.run(120);
    EXPECT_TRUE(player.onGround);
    EXPECT_FLOAT_EQ(player.y, 112.f - 12.f);
    EXPECT_FLOAT_EQ(player.hp, 100.f);
}

TEST(PlayerPhysicsTest, BouncyLandingBouncesWithFiveSeventhsOfTheSpeed)
{
    PlayerWorld world({ "....", "....", "####" });
    auto& player = world.addPlayer(20.f, 20.f);
    // On the ground now but not in the step before: this pair is what marks a landing. It is set
    // by hand because stepLanding is called without a collision pass.
    player.onGround = true;
    player.prevOnGround = false;
    player.landingSpeed = 2.8f;
    player.bouncyCount = 1;
    player.heldJump = true;
    player.stepLanding();
    // 2.8 x 5 / 7 is 2, negative because y grows downward. No gravity is mixed in, since the
    // landing rule runs alone.
    EXPECT_NEAR(player.vy, -2.f, 1e-5);
}

// ---- Horizontal drag, wall impacts and the jump cut --------------------------------------------------------------

TEST(PlayerPhysicsTest, DragOnGroundAndInTheAir)
{
    struct Case {
        const char* name;
        bool onGround;
        int superSpeed;
        bool frozen;
        float factor;
    };
    // A start speed of 2 becomes 1.6 on plain ground, and 1.8 with super speed or in the air.
    // Being frozen overrides the ground's drag altogether.
    const std::vector<Case> cases = {
        { "ground", true, 0, false, 0.8f },
        { "ground with super speed", true, 1, false, 0.9f },
        { "a frozen player slides", true, 0, true, 1.f },
        { "air", false, 0, false, 0.9f },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlayerWorld world({ "....", "####" });
        auto& player = world.addPlayer(20.f, 4.f);
        player.onGround = c.onGround;
        player.superSpeedCount = c.superSpeed;
        player.frozen = c.frozen;
        player.vx = 2.f;
        // One movement rule without the collision, so onGround stays as the case set it.
        player.stepMovement();
        EXPECT_FLOAT_EQ(player.vx, 2.f * c.factor);
    }
}

TEST(PlayerPhysicsTest, StunnedPlayerHittingAWallTakesImpactDamageAndRebounds)
{
    struct Case {
        const char* name;
        // The speed of the step before decides the impact, not the current one. The last case
        // shows it: vx is -5 there too, but a prevVx of -1.9 does no harm.
        float prevVx;
        bool haystack;
        bool wallBefore;
        int damage;
        float vx;
    };
    // Without an impact the stunned, airborne player keeps 0.99 of its speed, so -5 becomes -4.95,
    // where an unstunned one in the air keeps 0.9. The 0.99 after the hit points away from the
    // left wall and fits a rebound of 1 slowed by the same factor.
    const std::vector<Case> cases = {
        { "at -5 into the left wall", -5.f, false, false, 4, 0.99f },
        { "a haystack takes the hit", -5.f, true, false, 0, -5.f * 0.99f },
        { "already against the wall", -5.f, false, true, 0, -5.f * 0.99f },
        { "slower than 2 does not hurt", -1.9f, false, false, 0, -5.f * 0.99f },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlayerWorld world({ "#...", "#...", "####" });
        auto& player = world.addPlayer(16.f, 8.f);
        player.stunned = true;
        player.onGround = false;
        player.hitWallLeft = true;
        // A wall already touched in the step before is no new impact. Without this rule a player
        // pressed against a wall would be hurt again in each step.
        player.prevWallLeft = c.wallBefore;
        player.prevVx = c.prevVx;
        player.vx = -5.f;
        player.onHaystack = c.haystack;
        player.stepMovement();
        EXPECT_FLOAT_EQ(player.hp, 100.f - static_cast<float>(c.damage));
        EXPECT_NEAR(player.vx, c.vx, 1e-5);
    }
}

TEST(PlayerPhysicsTest, ReleasedJumpCutsTheRiseToTwoThirds)
{
    struct Case {
        const char* name;
        float vy;
        bool held;
        float after;
    };
    // The cut multiplies the rise by two thirds, so -3 becomes -2. A rise faster than the player's
    // own jump, such as -4, is left alone even with the button up.
    const std::vector<Case> cases = {
        { "released at -3.0", -3.f, false, -2.f },
        { "faster than the jump speed", -4.f, false, -4.f },
        { "still held", -3.f, true, -3.f },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlayerWorld world({ "....", "....", "####" });
        auto& player = world.addPlayer(20.f, 4.f);
        player.onGround = false;
        player.jumped = true;
        player.heldJump = c.held;
        player.vy = c.vy;
        player.stepMovement();
        EXPECT_NEAR(player.vy, c.after, 1e-5);
        // The flag outlives the cut, so it cannot be used to tell whether a jump has already been
        // cut.
        EXPECT_TRUE(player.jumped);
    }
}

TEST(PlayerPhysicsTest, AReleasedJumpPeaksLowerThanAHeldOne)
{
    // Returns how many pixels the player climbs above its standing height of y 84 when jump is
    // held for the given number of steps. Each call builds its own world, so the two jumps share
    // no state.
    auto apex = [](int heldSteps) {
        PlayerWorld world({ "....", "....", "....", "....", "....", "....", "####" });
        auto& player = world.addPlayer(20.f, 96.f - 12.f);
        world.run(2);
        // The jump is started by setting its speed and flags directly. The jumped flag is needed
        // for the release rule to apply at all.
        player.vy = -player.jumpSpeed;
        player.jumped = true;
        player.onGround = false;
        float top = player.y;
        // The rise from 3.5 is over after about 22 steps, so 60 steps include the peak, and
        // holding for 60 means the button is not released during the run.
        for (int i = 0; i < 60; ++i) {
            player.heldJump = i < heldSteps;
            world.run(1);
            // The smallest y is the highest point, because y grows downward.
            top = std::min(top, player.y);
        }
        return 84.f - top;
    };
    // In whole steps with gravity added before the move, 21 rising steps give 3.5 x 21 - 0.16 x
    // 231, about 36.5 pixels. That is why 36 is expected below and not the 38 of the smooth
    // formula.
    const float full = apex(60);
    const float tapped = apex(1);
    // A held jump from 3.5 under gravity 0.16 climbs about 3.5^2 / 0.32 = 38 pixels.
    EXPECT_NEAR(full, 36.f, 3.f);
    EXPECT_LT(tapped, full * 0.5f);
}

// ---- Fluids and breath -------------------------------------------------------------------------------------------

TEST(PlayerPhysicsTest, UnderWaterBreathRunsOutThenDrowningHitsGrowEveryFiftySteps)
{
    for (bool drowningLevel : { false, true }) {
        SCOPED_TRACE(drowningLevel ? "drowning level" : "plain level");
        PlayerWorld world({
            "######",
            "#~~~~#",
            "#~~~~#",
            "#~~~~#",
            "######",
        });
        // Both tests with water tiles do this after building the level and before adding the
        // player.
        world.level->initWaterFromTiles();
        world.level->drowningLevel = drowningLevel;
        auto& player = world.addPlayer(24.f, 20.f);
        player.hp = player.maxHp = 1000.f;
        // Starting with no breath left skips the wait for the bar to run out, so the step count
        // begins at the first drowning interval.
        player.breath = 0.f;
        std::vector<int> hitSteps;
        std::vector<float> hits;
        float hp = player.hp;
        for (int step = 1; step <= 160; ++step) {
            // Nothing else of the player's step runs, so it neither sinks nor swims and its head
            // stays under for all 160 steps.
            player.stepFluidsAndBreath();
            // A hit is recognised by the drop in health, and its size is the difference from the
            // last value seen.
            if (player.hp < hp) {
                hitSteps.push_back(step);
                hits.push_back(hp - player.hp);
                hp = player.hp;
            }
        }
        EXPECT_TRUE(player.headInFluid);
        // At about 51 steps apart the hits fall near steps 51, 102 and 153. A fourth would come
        // near 204, after the loop has ended.
        ASSERT_EQ(hits.size(), 3u);
        // A drowning level makes each hit ten times as large, 10, 20 and 30, but leaves the timing
        // as it is.
        const float scale = drowningLevel ? 10.f : 1.f;
        EXPECT_FLOAT_EQ(hits[0], 1.f * scale);
        EXPECT_FLOAT_EQ(hits[1], 2.f * scale);
        EXPECT_FLOAT_EQ(hits[2], 3.f * scale);
        EXPECT_NEAR(hitSteps[0], 51, 1);
        EXPECT_NEAR(hitSteps[1] - hitSteps[0], 51, 1);
    }
}

TEST(PlayerPhysicsTest, BreathRecoversWithTheHeadOutAndTheBarFades)
{
    PlayerWorld world({ "......", "......", "######" });
    auto& player = world.addPlayer(24.f, 4.f);
    player.breath = 50.f;
    player.breathAlpha = 1.f;
    player.stepFluidsAndBreath();
    // Breath comes back at 2 per step with the head out.
    EXPECT_FLOAT_EQ(player.breath, 52.f);
    // The bar is faded once breath is full, so it is filled by hand before the second step.
    player.breath = player.maxBreath;
    player.stepFluidsAndBreath();
    EXPECT_FLOAT_EQ(player.breathAlpha, 0.6f);
    EXPECT_FALSE(player.inFluid);
}

TEST(PlayerPhysicsTest, WaterBuoysUnlessAStrokeIsUnderWay)
{
    struct Case {
        const char* name;
        int strokeTimer;
        int swimCount;
        float vy;
    };
    // Buoyancy pushes up by a quarter of gravity before the water slows the result: (1 - 0.04) x
    // 0.85 is 0.816. The other order would give 0.81, which the tolerance tells apart. A running
    // stroke timer switches off both effects, a swim count just the push.
    const std::vector<Case> cases = {
        { "buoyancy", 0, 0, (1.f - 0.16f * 0.25f) * 0.85f },
        { "a fresh stroke keeps its speed", 30, 0, 1.f },
        { "a swimmer only slows", 0, 1, 0.85f },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlayerWorld world({ "#~~~~#", "#~~~~#", "######" });
        world.level->initWaterFromTiles();
        auto& player = world.addPlayer(24.f, 4.f);
        player.inWater = true;
        player.swimStrokeTimer = c.strokeTimer;
        player.swimCount = c.swimCount;
        player.vy = 1.f;
        player.stepLadderAndGravity();
        EXPECT_NEAR(player.vy, c.vy, 1e-5);
    }
}

// ---- Ladders, ledges and platforms -------------------------------------------------------------------------------

TEST(PlayerPhysicsTest, OnALadderThePlayerSnapsToItsColumnAndDoesNotFall)
{
    PlayerWorld world({
        "..H..",
        "..H..",
        "..H..",
        "#####",
    });
    // The ladder's column spans x 32 to 48, so its centre is 40. The player is 8 wide and starts
    // two pixels left of the centred x of 36.
    auto& player = world.addPlayer(34.f, 10.f);
    player.onLadder = true;
    player.onGround = false;
    world.run(10);
    EXPECT_FLOAT_EQ(player.x, 40.f - 4.f);
    // An unchanged y after ten steps shows that gravity does not act on a climbing player.
    EXPECT_FLOAT_EQ(player.y, 10.f);
    EXPECT_TRUE(player.onLadder);

    // Sliding down: the slide is counted until the feet reach the floor, which ends the climb.
    player.vy = 2.f;
    player.heldDown = true;
    world.run(1);
    EXPECT_TRUE(player.ladderSliding);
    // The feet have about 26 pixels to go at 2 per step, so some 13 steps are enough. The limit of
    // 30 turns a slide that never ends into a failed check instead of a hang.
    for (int i = 0; i < 30 && player.onLadder; ++i) {
        // Set again for each step, so the slide does not depend on what climbing does to the
        // speed.
        player.vy = 2.f;
        world.run(1);
    }
    EXPECT_FALSE(player.onLadder);
    EXPECT_TRUE(player.onGround);
}

TEST(PlayerPhysicsTest, FallingPastALedgeWhileHoldingTowardItHangsAtItsTop)
{
    // A wall column on the left whose top is row 3 (y 48); the player falls down beside it holding left.
    PlayerWorld world({
        "......",
        "......",
        "......",
        "#.....",
        "#.....",
        "#.....",
        "#.....",
        "######",
    });
    // Its feet are already below the ledge's top, so the wall stops it.
    auto& player = world.addPlayer(17.f, 40.f);
    player.facingLeft = true;
    // The grab needs the player to press toward the wall, so the key and a small speed to the left
    // are renewed each step until it hangs.
    for (int i = 0; i < 40 && !player.isHoldingLedge; ++i) {
        player.heldLeft = true;
        player.vx = -0.5f;
        world.run(1);
    }
    ASSERT_TRUE(player.isHoldingLedge);
    EXPECT_EQ(player.ledgeRow, 3);
    EXPECT_EQ(player.ledgeColumn, 0);
    // The player's top edge lines up with the ledge's top, row 3 x 16, and its left side touches
    // the wall column's right edge at x 16. The body hangs below the edge.
    EXPECT_FLOAT_EQ(player.y, 48.f);
    EXPECT_FLOAT_EQ(player.x, 16.f);
    // It keeps hanging without sliding.
    world.run(30);
    EXPECT_TRUE(player.isHoldingLedge);
    EXPECT_FLOAT_EQ(player.y, 48.f);
    EXPECT_FLOAT_EQ(player.vy, 0.f);
}

TEST(PlayerPhysicsTest, ALedgeWithAWallAboveIsNotGrabbed)
{
    // The wall reaches up to the top row, so each wall tile the player falls past has another
    // above it and offers no edge to hold.
    PlayerWorld world({
        "#.....",
        "#.....",
        "#.....",
        "#.....",
        "#.....",
        "######",
    });
    auto& player = world.addPlayer(16.f, 4.f);
    player.facingLeft = true;
    for (int i = 0; i < 40; ++i) {
        player.heldLeft = true;
        player.vx = -0.5f;
        world.run(1);
    }
    // Same input as in the hanging test, so the wall above is what prevents the grab. The fall of
    // 64 pixels takes about 28 of the 40 steps.
    EXPECT_FALSE(player.isHoldingLedge);
    EXPECT_TRUE(player.onGround);
}

TEST(PlayerPhysicsTest, OneWayPlatformsCarryUntilThePlayerDropsThrough)
{
    PlayerWorld world({
        "......",
        "......",
        "..==..",
        "......",
        "......",
        "######",
    });
    auto& player = world.addPlayer(36.f, 0.f);
    world.run(40);
    ASSERT_TRUE(player.onGround);
    EXPECT_FLOAT_EQ(player.y, 32.f - 12.f);

    // Down and jump on a platform moves the player two pixels down: the platform lets it pass.
    player.y += 2.f;
    world.run(40);
    EXPECT_TRUE(player.onGround);
    EXPECT_FLOAT_EQ(player.y, 80.f - 12.f);
}

// ---- The roll ------------------------------------------------------------------------------------------------------

TEST(PlayerPhysicsTest, TheRollRunsForItsSheetAndStopsOnAStun)
{
    PlayerWorld world({ "................", "................", "################" });
    auto& player = world.addPlayer(20.f, 20.f);
    world.run(2);
    player.isRolling = true;
    player.facingLeft = false;
    int steps = 0;
    // The limit keeps a roll that never ends from hanging the test.
    while (player.isRolling && steps < 100) {
        world.run(1);
        ++steps;
        // The step that ends the roll also clears the speed, so 2.6 is checked just while the roll
        // goes on. That closing step is the extra one in the count below.
        if (player.isRolling) {
            EXPECT_FLOAT_EQ(player.vx, 2.6f);
        }
    }
    EXPECT_EQ(steps, Player::ROLL_STEPS + 1);
    EXPECT_FLOAT_EQ(player.vx, 0.f);

    player.isRolling = true;
    // A stun ends the roll at once, in the same call, without waiting for the sheet to finish.
    player.stunned = true;
    player.stepRolling();
    EXPECT_FALSE(player.isRolling);
}

// ---- Leaving the world -----------------------------------------------------------------------------------------

TEST(PlayerPhysicsTest, StuckInsideSolidTilesKillsOrRestoresBySortOfLevel)
{
    for (bool intermission : { false, true }) {
        SCOPED_TRACE(intermission ? "intermission" : "floor");
        // Every tile is solid, so there is no free spot nearby to move the player to.
        PlayerWorld world({ "######", "######", "######" });
        world.level->isIntermission = intermission;
        auto& player = world.addPlayer(20.f, 16.f);
        // Matters in an intermission, where the player is put back here instead of being killed.
        // On an ordinary floor the same situation counts as being crushed.
        player.levelEntryPosition = sf::Vector2f(4.f, 5.f);
        player.keepInsideWorld();
        if (intermission) {
            EXPECT_FLOAT_EQ(player.x, 4.f);
            EXPECT_FLOAT_EQ(player.y, 5.f);
            EXPECT_FALSE(player.dead);
        } else {
            EXPECT_TRUE(player.dead);
            EXPECT_TRUE(player.crushed);
        }
    }
}

// ---- Held units -------------------------------------------------------------------------------------------------

TEST(PlayerPhysicsTest, AFairyStaysHeldOnALadderWhereOtherUnitsAreDropped)
{
    struct Case {
        const char* name;
        EntityType kind;
        bool kept;
    };
    // The fairy is the type table's fairy; the pet dog is dropped like any other unit.
    const std::vector<Case> cases = {
        { "fairy", EntityType::FAIRY, true },
        { "chicken", EntityType::CHICKEN, false },
        { "pet dog", EntityType::PET_DOG, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlayerWorld world({ "..H..", "..H..", "#####" });
        auto& player = world.addPlayer(36.f, 4.f);
        player.heldUnit = world.addUnit(c.kind);
        player.onLadder = true;
        // The drop happens in the ladder rule itself, so one call is enough to see it.
        player.stepLadderAndGravity();
        EXPECT_EQ(player.heldUnit != nullptr, c.kept);
    }
}

TEST(PlayerPhysicsTest, AHeldUnitSettlesAtItsOffsetFromThePlayersCentre)
{
    struct Case {
        const char* name;
        EntityType kind;
        bool facingLeft;
        float offsetX;
        float offsetY;
    };
    // Offsets run from centre to centre, and a negative y is above the player. Facing left flips
    // the sign of x and leaves y alone.
    const std::vector<Case> cases = {
        { "a unit over the head", EntityType::CHICKEN, false, 1.f, -14.f },
        { "mirrored facing left", EntityType::CHICKEN, true, -1.f, -14.f },
        { "a fairy at the shoulder", EntityType::FAIRY, false, -2.f, -8.f },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlayerWorld world({ "....", "....", "####" });
        auto& player = world.addPlayer(20.f, 20.f);
        player.onGround = true;
        player.facingLeft = c.facingLeft;
        auto unit = world.addUnit(c.kind);
        // A speed of its own, to show that carrying clears it. Otherwise the unit would drift away
        // from its offset.
        unit->vx = 3.f;
        player.heldUnit = unit;
        player.placeHeldUnits();
        // Two thirds of the way in one step.
        EXPECT_NEAR(player.heldOffsetX, c.offsetX * 0.6666667f, 1e-4);
        // Each call closes two thirds of the remaining gap, so a third is left each time: 1,
        // 0.333, 0.111. After 30 more calls the rest is far below the tolerance.
        for (int i = 0; i < 30; ++i)
            player.placeHeldUnits();
        EXPECT_NEAR(unit->getCenterX() - player.getCenterX(), c.offsetX, 1e-3);
        EXPECT_NEAR(unit->getCenterY() - player.getCenterY(), c.offsetY, 1e-3);
        EXPECT_FLOAT_EQ(unit->vx, 0.f);
        EXPECT_EQ(unit->facingLeft, c.facingLeft);
    }
}

} // namespace
