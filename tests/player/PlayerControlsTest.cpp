/*
 * Checks how held keys become movement: walking, swimming, floating, phasing through walls,
 * grabbing ledges, climbing ladders and rolling. The tests call the input methods on the player
 * directly and read back its speed, position and flags, so one call stands for one step of a held
 * key. Nothing else updates the player between calls, and tests that need a particular state, such
 * as ground or wall contact, set it by hand. Ledge and ladder tests build a small tile map, while
 * the others run without a level.
 */
#include "entity/EntityTestSupport.h"

#include "input/Input.h"
#include "level/Level.h"
#include "level/TileGridSupport.h"
#include "support/TempFolderTest.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

class PlayerControlsTest : public TempFolderTest {
protected:
    // A player standing at (x, y) in the level (or in none), with a walking speed that no single push reaches.
    std::shared_ptr<TestPlayer> makePlayer(float px, float py, Level* in = nullptr)
    {
        auto p = std::make_shared<TestPlayer>(0);
        p->x = px;
        p->y = py;
        p->level = in;
        // The largest push tested is 0.6, so the cap of 10 cannot hide what a push really adds.
        p->moveSpeed = 10.f;
        p->onGround = true;
        return p;
    }
};

// ---- Horizontal movement ----

TEST_F(PlayerControlsTest, OnePushAcceleratesByTheCaseItFalls)
{
    struct Case {
        const char* name;
        std::function<void(Player&)> setUp;
        float vx;
        bool facingLeft;
    };
    const std::vector<Case> cases = {
        { "on the ground, forward", [](Player&) {}, 0.6f, false },
        { "on the ground, turning", [](Player& p) { p.facingLeft = true; }, 0.2f, false },
        { "in the air", [](Player& p) { p.onGround = false; }, 0.25f, false },
        { "walking", [](Player& p) { p.heldWalk = true; }, 0.12f, false },
        { "in water", [](Player& p) { p.inFluid = true; }, 0.1f, false },
        { "standing in water", [](Player& p) { p.inWater = true; }, 0.1f, false },
        { "swimming attribute in water",
            [](Player& p) {
                // The attribute doubles the plain water push, from 0.1 to 0.2.
                p.inFluid = true;
                p.inWater = true;
                p.swimCount = 1;
            },
            0.2f, false },
        { "casting on the ground turns without walking",
            [](Player& p) {
                // The player faces left while the push goes right: the cast allows the turn but
                // leaves just 0.05 of speed.
                p.isCasting = true;
                p.facingLeft = true;
            },
            0.05f, false },
        { "casting with Quick Step",
            [](Player& p) {
                // A running castCooldown counts as casting here, without isCasting being set.
                p.castCooldown = 3;
                p.perks.attackMoveSpeed = 1;
            },
            0.15f, false },
        { "casting with Spell Charge walks",
            [](Player& p) {
                p.isCasting = true;
                p.perks.castMovement = 1;
            },
            0.6f, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto p = makePlayer(0.f, 0.f);
        c.setUp(*p);
        p->moveHorizontal(false);
        EXPECT_NEAR(p->vx, c.vx, 1e-6f);
        EXPECT_EQ(p->facingLeft, c.facingLeft);
        EXPECT_TRUE(p->activeThisStep);
    }
}

// The cap looks at the direction being pressed. From 1.4 a push of 0.6 would give 2.0 and is held
// to 1.5, but a speed in the opposite direction may stay above the cap.
TEST_F(PlayerControlsTest, SpeedIsCappedInThePressedDirectionOnly)
{
    auto p = makePlayer(0.f, 0.f);
    p->moveSpeed = 1.5f;
    p->vx = 1.4f;
    p->moveHorizontal(false);
    EXPECT_FLOAT_EQ(p->vx, 1.5f);

    // Knocked back faster than walking: pushing against the knock-back only accelerates, pushing along with it
    // holds the player to the walking speed.
    p->vx = -4.f;
    p->moveHorizontal(false);
    EXPECT_FLOAT_EQ(p->vx, -3.4f);
    p->vx = -4.f;
    // Set beforehand so the push to the left counts as forward and not as a turn.
    p->facingLeft = true;
    p->moveHorizontal(true);
    EXPECT_FLOAT_EQ(p->vx, -1.5f);

    // In water the swimming speed caps it.
    p->inFluid = true;
    // The water push of 0.1 would lead to 1.55, so the result has to come from the cap.
    p->vx = 1.45f;
    p->facingLeft = false;
    p->moveHorizontal(false);
    EXPECT_FLOAT_EQ(p->vx, p->swimSpeed);
}

TEST_F(PlayerControlsTest, LeftAndRightTogetherLeaveTheRightFacing)
{
    auto p = makePlayer(0.f, 0.f);
    p->moveHorizontal(true);
    p->moveHorizontal(false);
    EXPECT_FALSE(p->facingLeft);
    // Turned twice: -0.2 then +0.2.
    EXPECT_NEAR(p->vx, 0.f, 1e-6f);
}

// Each row sets a single state that must block the push. The player faces left and right is
// pressed, so a call that still turned the player would be noticed even if it added no speed.
TEST_F(PlayerControlsTest, NoControlWhileRollingStunnedDashingHangingFrozenOrGrabbing)
{
    const std::vector<std::pair<const char*, std::function<void(Player&)>>> blocked = {
        { "rolling", [](Player& p) { p.isRolling = true; } },
        { "stunned", [](Player& p) { p.stunned = true; } },
        { "dashing", [](Player& p) { p.dashTimer = 4; } },
        { "hanging", [](Player& p) { p.isHoldingLedge = true; } },
        { "frozen", [](Player& p) { p.frozen = true; } },
        { "grabbing a ledge", [](Player& p) { p.ledgeGrab = true; } },
    };
    for (const auto& [name, setUp] : blocked) {
        SCOPED_TRACE(name);
        auto p = makePlayer(0.f, 0.f);
        setUp(*p);
        p->facingLeft = true;
        p->moveHorizontal(false);
        EXPECT_EQ(p->vx, 0.f);
        EXPECT_TRUE(p->facingLeft);
    }
}

// Each call adds 0.1 in its direction, with no turning penalty: one step left and two right end at
// +0.1, and the vertical keys behave the same way. Holding up must not put the wraith on a ladder.
TEST_F(PlayerControlsTest, AWraithFloatsInEveryDirection)
{
    auto p = makePlayer(0.f, 0.f);
    p->isSpectatingWraith = true;
    p->moveHorizontal(true);
    EXPECT_FLOAT_EQ(p->vx, -0.1f);
    p->moveHorizontal(false);
    p->moveHorizontal(false);
    EXPECT_FLOAT_EQ(p->vx, 0.1f);
    p->upHeld();
    EXPECT_FLOAT_EQ(p->vy, -0.1f);
    p->downHeld();
    p->downHeld();
    EXPECT_FLOAT_EQ(p->vy, 0.1f);
    EXPECT_FALSE(p->onLadder);
}

// The call counts the steps spent pushing against the wall. The pose changes at step 13, and at
// step 25 the player moves by 4, half of its width of 8.
TEST_F(PlayerControlsTest, PushingIntoAWallWithPhasingPassesHalfABodyIntoItAfter25Steps)
{
    auto p = makePlayer(100.f, 68.f);
    p->phaseHorizontalCount = 1;
    for (int step = 1; step <= 25; ++step) {
        // As the tile pass leaves it each step: on the ground, pushed back out of the wall on the right.
        p->onGround = true;
        p->hitWallRight = true;
        p->tileContactSides = 8 | 1;
        // Reset before each call, so the values seen at steps 12 and 13 were left by that very
        // call and not by an earlier one.
        p->poseOffsetMode = 0;
        p->vx = 0.f;
        p->moveHorizontal(false);
        if (step == 12) {
            EXPECT_EQ(p->poseOffsetMode, 0);
        }
        if (step == 13) {
            EXPECT_EQ(p->poseOffsetMode, 1);
        }
        if (step == 24) {
            // Checked one step early to pin the moment: nothing may have moved before step 25.
            EXPECT_FALSE(p->phasing);
            EXPECT_FLOAT_EQ(p->x, 100.f);
        }
    }
    EXPECT_TRUE(p->phasing);
    EXPECT_FLOAT_EQ(p->x, 104.f);
    EXPECT_FLOAT_EQ(p->phaseVelocityX, 1.4f);
    // The count starts over, and the wall and ground contacts are dropped, since they no longer
    // describe the player once it is inside the wall.
    EXPECT_EQ(p->horizontalPhaseSteps, 0);
    EXPECT_FALSE(p->hitWallRight);
    EXPECT_FALSE(p->onGround);
}

// ---- Walking off a ledge ----

TEST_F(PlayerControlsTest, WalkingSlowlyOffAnEdgeSnapsToItAndStartsTheGrab)
{
    struct Case {
        const char* name;
        std::vector<std::string> map;
        float x;
        bool facingLeft;
        bool grab;
        float snappedX;
        int column;
    };
    // The floor's top is row 5; the player (8 x 12) stands on it at y = 68 with its body across columns 3 and 4.
    const std::string air = "........";
    // Tiles are 16 wide. At x = 58 the body reaches 66, past the floor's end at 64, so it snaps to
    // 64 - 8 = 56. Going left, the floor begins at 64 and the body snaps to exactly that. In the
    // last two rows the position must not change, and their column is not checked.
    const std::vector<Case> cases = {
        { "off the right edge", { air, air, air, air, air, "####....", "########" }, 58.f, false, true, 56.f, 3 },
        { "off the left edge", { air, air, air, air, air, "....####", "########" }, 58.f, true, true, 64.f, 4 },
        { "a platform below the leading edge", { air, air, air, air, air, "####-...", "########" }, 58.f, false, false,
            58.f, 0 },
        { "a wall above the leading edge", { air, air, air, air, "....#...", "####....", "########" }, 58.f, false,
            false, 58.f, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto level = makeTileLevel(c.map);
        auto p = makePlayer(c.x, 68.f, level.get());
        p->facingLeft = c.facingLeft;
        p->heldWalk = true;
        p->tileContactSides = 8;
        p->moveHorizontal(c.facingLeft);
        EXPECT_EQ(p->ledgeGrab, c.grab);
        EXPECT_FLOAT_EQ(p->x, c.snappedX);
        if (c.grab) {
            EXPECT_EQ(p->ledgeColumn, c.column);
            EXPECT_EQ(p->ledgeRow, 5);
            EXPECT_EQ(p->ledgeSideRight, !c.facingLeft);
        }
    }
}

// The same map and position as the first row above, without heldWalk, so the walk button alone
// decides whether the edge is grabbed.
TEST_F(PlayerControlsTest, WalkingOffWithoutTheWalkButtonDoesNotGrab)
{
    const std::string air = "........";
    auto level = makeTileLevel({ air, air, air, air, air, "####....", "########" });
    auto p = makePlayer(58.f, 68.f, level.get());
    p->tileContactSides = 8;
    p->moveHorizontal(false);
    EXPECT_FALSE(p->ledgeGrab);
}

// ---- Ladders ----

TEST_F(PlayerControlsTest, ClimbingStopsAtTheLadderTopAndFoot)
{
    // A ladder in column 2 from row 1 to row 3, free air in row 4, floor in row 5; a body centred on the column
    // has x = 36.
    const std::vector<std::string> map
        = { "........", "..H.....", "..H.....", "..H.....", "........", "########", "########" };
    struct Case {
        const char* name;
        bool up;
        float y;
        bool onLadder;
        float vy;
    };
    // The ladder spans y 16 to 64 and the body is 12 high. At y = 10 and y = 56 the body reaches
    // past an end, so the player stays on but stops. At y = 60 it covers 60 to 72, mostly below
    // the foot, and holding up does not take hold of the ladder.
    const std::vector<Case> cases = {
        { "up the middle", true, 30.f, true, -0.8f },
        { "up at the top", true, 10.f, true, 0.f },
        { "down the middle", false, 30.f, true, 0.16f },
        { "down at the foot", false, 56.f, true, 0.f },
        { "up beside the ladder", true, 60.f, false, 0.f },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto level = makeTileLevel(map);
        auto p = makePlayer(36.f, c.y, level.get());
        p->onGround = false;
        if (c.up)
            p->upHeld();
        else
            p->downHeld();
        EXPECT_EQ(p->onLadder, c.onLadder);
        EXPECT_NEAR(p->vy, c.vy, 1e-6f);
    }
}

// Without a level there is no ladder to find, so the keys fall back to looking up on the ground
// and to sinking in water.
TEST_F(PlayerControlsTest, HoldingUpOnTheGroundLooksUpAndHoldingDownInWaterSinks)
{
    auto p = makePlayer(0.f, 0.f);
    p->upHeld();
    EXPECT_TRUE(p->lookingUp);
    EXPECT_TRUE(p->upHeldMark);
    EXPECT_TRUE(p->upUsedThisStep);

    auto swimmer = makePlayer(0.f, 0.f);
    swimmer->onGround = false;
    swimmer->inFluid = true;
    swimmer->downHeld();
    EXPECT_FLOAT_EQ(swimmer->vy, 0.8f);
    swimmer->swimCount = 1;
    // Close enough to the limit that one more push would pass it, so the swimming speed has to
    // hold it back.
    swimmer->vy = 1.45f;
    swimmer->downHeld();
    EXPECT_FLOAT_EQ(swimmer->vy, swimmer->swimSpeed);
    EXPECT_TRUE(swimmer->downHeldMark);
}

// ---- Roll ----

TEST_F(PlayerControlsTest, ARollDropsTheHeldUnitAndStartsTheCooldown)
{
    auto p = makePlayer(0.f, 0.f);
    auto held = std::make_shared<TestUnit>();
    // The link is set on both sides, the unit's carrier and the player's heldUnit, and the roll
    // must undo both; otherwise one would still point to the other.
    held->setPickedUp(p);
    p->heldUnit = held;
    p->roll();
    EXPECT_FALSE(p->heldUnit);
    EXPECT_FALSE(held->isHeld());
    EXPECT_TRUE(p->isRolling);
    EXPECT_EQ(p->rollCooldown, 10);
}

} // namespace
