/*
 * Presses the player's jump button through direct calls to jump() and checks the speed, position
 * and flags that follow. Players are built by hand, with a tile level only where the floor matters
 * and a null level elsewhere, so no engine step runs between calls. A test that spans several
 * steps must therefore call nextStep itself, which ages the button state as the step would.
 * Table-driven tests build a fresh airborne player per row, apply the row's setup, press once and
 * compare with the row's numbers.
 */
#include "entity/EntityTestSupport.h"

#include "combat/Grapple.h"
#include "level/Level.h"
#include "level/TileGridSupport.h"
#include "support/TempFolderTest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

const std::string air = "........";
// Row 5 is a floor (solid or one-way) under a player standing at y = 68.
const std::vector<std::string> solidFloor = { air, air, air, air, air, "########", "########" };
// The row under the one-way tiles is air, so a player that sinks through meets nothing solid
// directly below. With 16-pixel tiles row 5 begins at y = 80, which is where the feet of a
// 12-pixel-high player at y = 68 rest.
const std::vector<std::string> platformFloor = { air, air, air, air, air, "--------", air };

class PlayerJumpTest : public TempFolderTest {
protected:
    // The player keeps only a raw pointer to the level, so the caller must hold the level for as
    // long as the player is used. Null is passed where the case doesn't depend on tiles.
    std::shared_ptr<TestPlayer> makePlayer(Level* in, bool grounded)
    {
        auto p = std::make_shared<TestPlayer>(0);
        p->x = 40.f;
        p->y = 68.f;
        p->level = in;
        p->onGround = grounded;
        p->tileContactSides = grounded ? 8 : 0;
        return p;
    }
    // What the step does between two held steps of the button.
    static void nextStep(Player& p)
    {
        // The copy has to come before the clear, or the previous step's press would be lost and a
        // held button would look like a new one.
        p.jumpEdgePrev = p.jumpEdge;
        p.jumpEdge = false;
    }
};

TEST_F(PlayerJumpTest, OnePressGivesOneJump)
{
    auto level = makeTileLevel(solidFloor);
    auto p = makePlayer(level.get(), true);
    p->airSteps = 7;
    p->jump();
    EXPECT_FLOAT_EQ(p->vy, -3.5f);
    EXPECT_TRUE(p->jumped);
    EXPECT_TRUE(p->jumpEdge);
    EXPECT_EQ(p->airSteps, 0);

    // Still held and back on the ground: no second jump until the button has been up for a step.
    nextStep(*p);
    // The speed of the first jump is wiped so that a wrongly granted second jump would show as
    // -3.5 again.
    p->vy = 0.f;
    p->jump();
    EXPECT_EQ(p->vy, 0.f);
    // Two steps without a press are needed: the first can still carry a set edge into
    // jumpEdgePrev, the second leaves both flags false, and the next call counts as a new press.
    nextStep(*p);
    nextStep(*p);
    p->jump();
    EXPECT_FLOAT_EQ(p->vy, -3.5f);
}

TEST_F(PlayerJumpTest, WhatAPressInTheAirDoes)
{
    // Expected values are absolute for vx and vy, since the player starts at rest, while dy is
    // added to the starting y of 68.
    struct Case {
        const char* name;
        std::function<void(Player&)> setUp;
        float vx;
        float vy;
        float dy; // change of y
    };
    const std::vector<Case> cases = {
        { "nothing to jump from", [](Player&) {}, 0.f, 0.f, 0.f },
        { "an extra jump", [](Player& p) { p.extraJumps = 1; }, 0.f, -3.5f, 0.f },
        { "extra jumps spent", [](Player& p) { p.extraJumps = p.jumpsUsed = 1; }, 0.f, 0.f, 0.f },
        { "flapping after 20 steps in the air",
            [](Player& p) {
                // The count of 21 is the first value past the 20 steps in the row's name.
                p.flappyJumpCount = 1;
                p.airSteps = 21;
            },
            0.f, -3.5f, 0.f },
        { "from a ladder", [](Player& p) { p.onLadder = true; }, 0.f, -3.5f, 0.f },
        { "down a ladder drops off it",
            [](Player& p) {
                p.onLadder = true;
                p.heldDown = true;
            },
            0.f, 0.f, 0.f },
        { "out of a web", [](Player& p) { p.webbedTimer = 2; }, 0.f, -3.5f, 0.f },
        { "off a wall on the left",
            [](Player& p) {
                p.perks.wallJumpEnabled = 1;
                p.touchingWall = true;
                p.hitWallLeft = true;
            },
            3.f, -3.5f, 0.f },
        { "weakly off a wall on the right with grab walls only",
            [](Player& p) {
                // With grab walls alone the push is weaker than the full wall jump above: 1.8
                // against 3 sideways (0.6 of it) and 2.45 against 3.5 upward (0.7 of it). A wall
                // on the right gives a negative vx, away from the wall.
                p.grabWallsCount = 1;
                p.touchingWall = true;
                p.hitWallRight = true;
            },
            -1.8f, -2.45f, 0.f },
        { "a skeleton does not wall jump",
            [](Player& p) {
                p.isSkeleton = true;
                p.perks.wallJumpEnabled = 1;
                p.touchingWall = true;
            },
            0.f, 0.f, 0.f },
        { "from a ledge", [](Player& p) { p.isHoldingLedge = true; }, 0.f, -3.5f, 0.f },
        { "down lets go of a ledge",
            [](Player& p) {
                // The starting vx of 1 makes the stop visible: letting go zeroes it and moves the
                // player 2 pixels down without a jump.
                p.isHoldingLedge = true;
                p.heldDown = true;
                p.vx = 1.f;
            },
            0.f, 0.f, 2.f },
        { "Bear's Stomp",
            [](Player& p) {
                p.perks.stompEnabled = 1;
                p.heldDown = true;
            },
            0.f, 6.f, 0.f },
        { "Bear's Stomp not recovered",
            [](Player& p) {
                p.perks.stompEnabled = 1;
                // This charge is the only difference from the row before, so it alone accounts for
                // the missing stomp.
                p.stompCharge = 60;
                p.heldDown = true;
            },
            0.f, 0.f, 0.f },
        { "stunned",
            [](Player& p) {
                p.stunned = true;
                // The extra jump would succeed without the stun, as an earlier row shows, so the
                // zero speed here comes from the stun.
                p.extraJumps = 1;
            },
            0.f, 0.f, 0.f },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new player per row keeps spent jumps, timers and button edges from leaking into the
        // next one.
        auto p = makePlayer(nullptr, false);
        c.setUp(*p);
        p->jump();
        EXPECT_NEAR(p->vx, c.vx, 1e-5f);
        EXPECT_NEAR(p->vy, c.vy, 1e-5f);
        EXPECT_FLOAT_EQ(p->y, 68.f + c.dy);
        // Upward speed marks the rows that really jump. The stomp's +6 points down and is left
        // out, as are the drops from ladder and ledge.
        if (c.vy < 0.f) {
            EXPECT_TRUE(p->jumped);
            EXPECT_FALSE(p->onLadder);
            EXPECT_FALSE(p->isHoldingLedge);
        }
    }
}

TEST_F(PlayerJumpTest, AJumpOutOfARollIsHigherAndEndsIt)
{
    auto p = makePlayer(nullptr, true);
    p->isRolling = true;
    p->jump();
    EXPECT_EQ(p->vy, 0.f); // without the perk a roll cannot be jumped out of
    // The same perk that allows wall jumps opens the roll. No nextStep stands between the two
    // calls, so the refused press must not count as a held button. The jump is then 3.5 * 1.2 =
    // 4.2 upward.
    p->perks.wallJumpEnabled = 1;
    p->jump();
    EXPECT_FALSE(p->isRolling);
    EXPECT_FLOAT_EQ(p->vy, -3.5f * 1.2f);
}

TEST_F(PlayerJumpTest, AHookedGrappleIsReleasedAndJumpedFromInTheAir)
{
    auto p = makePlayer(nullptr, false);
    auto hook = std::make_shared<Grapple>(0, 0.f, 0.f, 0.f, 0.f, p);
    // Set by hand, because no step runs that could let the hook catch on something.
    hook->attached = true;
    p->grapple = hook;
    p->jump();
    EXPECT_FALSE(hook->attached);
    EXPECT_TRUE(hook->retracting);
    hook->owner.reset(); // the hook and its owner hold each other until the hook leaves its level
    EXPECT_FLOAT_EQ(p->vy, -3.5f);
}

TEST_F(PlayerJumpTest, AnExtraJumpBreaksACastUnlessItIsRefused)
{
    auto p = makePlayer(nullptr, false);
    p->extraJumps = 1;
    p->isCasting = true;
    // A nonzero timer shows that breaking the cast clears the countdown as well as the flag.
    p->castTimer = 9;
    p->jump();
    EXPECT_FALSE(p->isCasting);
    EXPECT_EQ(p->castTimer, 0);
    EXPECT_EQ(p->jumpsUsed, 1);
}

TEST_F(PlayerJumpTest, DownAndJumpDropThroughAPlatformTwoPixelsAStepButNotThroughSolidGround)
{
    auto platform = makeTileLevel(platformFloor);
    auto p = makePlayer(platform.get(), true);
    p->heldDown = true;
    for (int step = 1; step <= 3; ++step) {
        // No contact pass runs here, so the ground contact is restored before each press. The
        // player sinks to 70, 72 and 74 while the button stays held, which works because a drop
        // doesn't count as a jump.
        p->onGround = true;
        p->jump();
        nextStep(*p);
        EXPECT_FLOAT_EQ(p->y, 68.f + 2.f * step);
        EXPECT_EQ(p->vy, 0.f);
        EXPECT_FALSE(p->jumped);
    }

    auto floor = makeTileLevel(solidFloor);
    auto q = makePlayer(floor.get(), true);
    q->heldDown = true;
    q->jump();
    EXPECT_FLOAT_EQ(q->vy, -3.5f); // a plain jump
    nextStep(*q);
    // Still held after the plain jump, so this press does nothing: y stays at 68 and no phasing
    // steps are counted for a player without that ability.
    q->jump();
    EXPECT_FLOAT_EQ(q->y, 68.f);
    EXPECT_EQ(q->verticalPhaseSteps, 0);
}

TEST_F(PlayerJumpTest, VerticalPhasingSinksThroughTheFloorAfter26Steps)
{
    auto floor = makeTileLevel(solidFloor);
    auto p = makePlayer(floor.get(), true);
    p->phaseVerticalCount = 1;
    p->heldDown = true;
    for (int step = 1; step <= 26; ++step) {
        // Cleared before each press so that the value read afterwards was set by this step and not
        // left from an earlier one. The pose changes at step 13, half of the 26 needed.
        p->poseOffsetMode = 0;
        p->jump();
        nextStep(*p);
        if (step == 12) {
            EXPECT_EQ(p->poseOffsetMode, 0);
        }
        if (step == 13) {
            EXPECT_EQ(p->poseOffsetMode, 2);
        }
        if (step == 25) {
            EXPECT_FALSE(p->phasing);
        }
    }
    EXPECT_TRUE(p->phasing);
    // The finished count moves the player 6 pixels into the floor, from 68 to 74, and gives it a
    // downward phase speed of 1.4.
    EXPECT_FLOAT_EQ(p->y, 68.f + 6.f);
    EXPECT_FLOAT_EQ(p->phaseVelocityY, 1.4f);
}

TEST_F(PlayerJumpTest, InWaterTheButtonStrokesOrLeavesTheWater)
{
    struct Case {
        const char* name;
        std::function<void(Player&)> setUp;
        float vx;
        float vy;
        int strokeTimer;
    };
    // Each axis gets 1.5 / √2, about 1.061, so that the diagonal speed is still 1.5 and not about
    // 2.12.
    const float half = 1.5f / std::sqrt(2.f);
    const std::vector<Case> cases = {
        { "down", [](Player& p) { p.heldDown = true; }, 0.f, 1.5f, 44 },
        { "up", [](Player& p) { p.heldUp = true; }, 0.f, -1.5f, 44 },
        { "nothing held under water", [](Player&) {}, 0.f, 0.f, 0 },
        { "head above the water leaves it", [](Player& p) { p.headInFluid = false; }, 0.f, -3.5f, 0 },
        { "between strokes",
            [](Player& p) {
                p.heldDown = true;
                // The timer must come out as 5: jump() neither restarts a running stroke timer nor
                // counts it down.
                p.swimStrokeTimer = 5;
            },
            0.f, 0.f, 5 },
        { "sideways before 30 steps in water", [](Player& p) { p.heldLeft = true; }, 0.f, 0.f, 0 },
        { "sideways after 30 steps in water",
            [](Player& p) {
                p.heldLeft = true;
                p.fluidSteps = 31;
            },
            -1.5f, 0.f, 44 },
        { "diagonal strokes are held to the swimming speed",
            [](Player& p) {
                p.heldRight = true;
                p.heldDown = true;
                p.fluidSteps = 31;
            },
            half, half, 44 },
        { "not while attacking",
            [](Player& p) {
                p.isAttacking = true;
                p.heldDown = true;
            },
            0.f, 0.f, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto p = makePlayer(nullptr, false);
        p->inFluid = true;
        p->headInFluid = true;
        // The setup runs after the fluid flags are set, so a row can take the head out of the
        // water again.
        c.setUp(*p);
        p->jump();
        EXPECT_NEAR(p->vx, c.vx, 1e-5f);
        EXPECT_NEAR(p->vy, c.vy, 1e-5f);
        EXPECT_EQ(p->swimStrokeTimer, c.strokeTimer);
        // A stroke is not a jump: holding the button keeps stroking.
        EXPECT_FALSE(p->jumped);
        // Only the row that leaves the water expects exactly -3.5. The comparison is between a
        // literal and itself, so exact equality is sound here.
        EXPECT_EQ(p->jumpEdge, c.vy == -3.5f);
    }
}

TEST_F(PlayerJumpTest, ARiseTurnsALittleTowardTheSteeredDirection)
{
    auto p = makePlayer(nullptr, false);
    p->perks.riseEnabled = 1;
    p->riseAvailable = true;
    p->heldUp = true;
    p->jump();
    // Steering needs a running rise, so the rest of the test means nothing if this fails.
    ASSERT_TRUE(p->perks.rising);
    EXPECT_FALSE(p->riseAvailable);
    EXPECT_EQ(p->riseDirection, sf::Vector2f(0.f, -1.f));

    // A quarter turn away: the largest turn, 0.05 radians.
    p->steerRise(1.f, 0.f);
    // From straight up (0, -1), a full steer to the right asks for 90 degrees but gets 0.05
    // radians: about (0.04998, -0.99875).
    EXPECT_NEAR(p->riseDirection.x, std::sin(0.05f), 1e-6f);
    EXPECT_NEAR(p->riseDirection.y, -std::cos(0.05f), 1e-6f);
    // Steering the way it already goes changes nothing; nor does steering without a rise.
    const sf::Vector2f before = p->riseDirection;
    p->steerRise(before.x, before.y);
    EXPECT_EQ(p->riseDirection, before);
    p->perks.rising = 0;
    p->steerRise(-1.f, 0.f);
    EXPECT_EQ(p->riseDirection, before);
}

} // namespace
