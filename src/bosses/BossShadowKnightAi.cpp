// The shadow knight's decisions: waking, choosing among walking up, jumping, back-dashing, stabbing, swinging,
// dashing stabs, the bow, the buff and the teleport, and what every alive step does after the choice.

#include "bosses/BossShadowKnight.h"

#include "base/Random.h"
#include "bosses/BossKit.h"
#include "combat/Weapon.h"
#include "level/Level.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Pixels from a point 8 above the knight's feet to the target's centre. The ranges nest, so very
// close implies close, and close implies near.
constexpr float NEAR = 200.f;
constexpr float CLOSE = 40.f;
constexpr float VERY_CLOSE = 30.f;
constexpr int FACING_STEPS = 30;
constexpr std::uint32_t NO_SIGHT_TELEPORT = 60;
constexpr std::uint32_t LONG_ON_GROUND = 60;
constexpr std::uint32_t SHORT_ON_GROUND = 20;
constexpr float JUMP_LIFT = -4.f;
constexpr float JUMP_END_LIFT = -2.f;
constexpr float JUMP_HEIGHT = 32.f;
constexpr float WALK_ACCELERATION = 0.25f;
constexpr int LANDING_COOLDOWN = 25;
constexpr float OUT_OF_REACH_BELOW = 160.f;

// Rounds down rather than towards zero, so pixel -1 falls in cell -1 and not in cell 0.
int cellOf(float pixels)
{
    return static_cast<int>(std::floor(pixels / 16.f));
}

bool livingPlayer(const std::shared_ptr<Unit>& unit)
{
    return unit && !unit->dead && Level::isPlayerInPlay(unit);
}

} // namespace

// Takes one branch a step, in order of priority: travel, landing, plunge and back dash come before
// a stun, so a stun does not break them off. afterDecision() follows whichever branch ran.
void BossShadowKnight::runAI()
{
    // Target upkeep: a player that is dead or out of play is given up for the nearest living one; with none left
    // the knight goes dormant again.
    if (target && target->type == EntityType::PLAYER && !livingPlayer(target)) {
        clearTarget();
        if (level != nullptr)
            target = level->getNearestPlayer(getCenterX(), getCenterY(), true);
        if (!target)
            wakeCounter = 0;
    }
    requestRetarget(RETARGET_RANGE, wakeCounter >= WAKE_STEPS, {});

    const bool seen = target && canSeeTarget(target, SIGHT_TILES);
    // For an unseen target the distance stays huge, so each range test fails and the 0 in dx never
    // picks a side.
    float distance = std::numeric_limits<float>::max();
    float dx = 0.f;
    if (seen) {
        const sf::Vector2f from(getCenterX(), y + height - 8.f);
        const sf::Vector2f to = target->getCenter();
        distance = std::hypot(to.x - from.x, to.y - from.y);
        dx = to.x - getCenterX();
    }

    if (shadowTravel) {
        stepShadowTravel();
    } else if (landing) {
        stepLanding();
    } else if (plunging) {
        stepPlunge();
    } else if (backDashing) {
        stepBackDash();
    } else if (stunTimer > 0) {
        // step() lowers the timer before this test, so a stun of 20 damps 19 steps and leaves
        // about 0.135 of vx if nothing else changes it.
        vx *= 0.9f;
        vy *= 0.9f;
    } else if (wakeCounter < WAKE_STEPS) {
        // The increment stands last, so only steps with the target seen within range count.
        // Looking away does not lower the count; watching may be split up.
        if (seen && distance <= WAKE_DISTANCE && ++wakeCounter >= WAKE_STEPS)
            startCast(CAST_TELEPORT);
        if (onGround)
            vx *= 0.9f;
    } else {
        fight(seen, distance, dx);
    }
    afterDecision();
}

// Only marks the jump; the lift itself is given by fight() on each step while jumping is set.
void BossShadowKnight::startJump()
{
    jumpStartY = y;
    jumping = true;
    onGround = false;
}

void BossShadowKnight::fight(bool seen, float distance, float dx)
{
    const int column = cellOf(getCenterX());
    const int row = cellOf(getCenterY());
    // Without a target the knight's own cell is used, so the tests below still need their null
    // checks.
    const int targetColumn = target ? cellOf(target->getCenterX()) : column;
    const int targetRow = target ? cellOf(target->getCenterY()) : row;
    const bool facesTarget = !target || ((getCenterX() > target->getCenterX()) == facingLeft);

    boss::engage(*this, activated);

    // The side is reviewed every 31 fighting steps, which lets a player get behind the knight. The
    // timer restarts even when an attack forbids the turn.
    if (facingTimer > 0) {
        --facingTimer;
    } else {
        if (target && !attacking(stabWeapon) && !attacking(swingWeapon) && !backDashing)
            facingLeft = getCenterX() > target->getCenterX();
        facingTimer = FACING_STEPS;
    }

    // Slowing comes before the push of 0.25 in approach(). On the ground walking thus settles near
    // 0.25 / 0.15 = 1.67, under the base speed of 2; in the air it would near 5, so the cap there
    // takes hold.
    vx *= onGround ? 0.85f : 0.95f;

    if (hasLineOfSight(row, column, targetRow, targetColumn)) {
        noSightCounter = 0;
        approach(seen, distance < CLOSE, distance < VERY_CLOSE);
        // Over a target standing well below in the same column: a hop and a plunging stab.
        if (!isBusy() && !onGround && !jumping && target && column == targetColumn && target->y > y + height + 22.f
            && randomCanonical() < 0.33f) {
            plunging = true;
            // Gives at least a small hop first: a fall of 3 becomes -1.5, while a faster rise is
            // kept. Hard mode hops lower, so the stab comes sooner.
            vy = std::min(vy, hardMode() ? -0.5f : -1.5f);
        }
    } else {
        ++noSightCounter;
        // Both range flags are false, so the knight keeps walking and neither hops at nor dashes
        // back from a target behind a wall.
        approach(seen, false, false);
        if (!isBusy() && noSightCounter > NO_SIGHT_TELEPORT && onGround)
            startCast(CAST_TELEPORT);
    }
    const bool near = noSightCounter == 0 && distance < NEAR;
    const bool close = noSightCounter == 0 && distance < CLOSE;
    const bool veryClose = noSightCounter == 0 && distance < VERY_CLOSE;

    if (jumping && !backDashing) {
        // Written anew each step, so gravity, added later in step(), cannot build up. A jump from
        // y 100 ends once y is below 68, or at a ceiling, and keeps a lift of -2.
        vy = JUMP_LIFT;
        if (hitCeiling || jumpStartY - y > JUMP_HEIGHT) {
            jumping = false;
            vy = JUMP_END_LIFT;
        }
    }

    // With 600 hit points the buff waits until fewer than 450 are left; in hard mode the first
    // loss is enough.
    const float buffBelow = hardMode() ? 1.f : 0.75f;
    if (!isBusy() && hp < buffBelow * maxHp && !buffCastDone && onGround) {
        startCast(CAST_BUFF);
        buffCastDone = true;
    }

    if (close && facesTarget && !isBusy()) {
        if (attackCooldown == 0) {
            // Under 30 pixels it is always a stab; from 30 to 40 stab and swing are equally
            // likely.
            if (randomCanonical() < 0.5f || veryClose)
                startStab();
            else
                startSwing();
        } else if (onGround && groundSteps > LONG_ON_GROUND && randomInt() % 60 == 0) {
            startJump();
        }
    } else if (near && onGround) {
        if (!isBusy() && attackCooldown == 0 && !jumping) {
            // A dash runs along the floor, so the target's centre must be in the row of the
            // knight's feet. If the knight is turned away, nothing starts this step and the draw
            // is made again on the next.
            if (noSightCounter == 0 && cellOf(y + height - 8.f) == targetRow && randomCanonical() < 0.75f) {
                if (facesTarget)
                    startDashStab(true);
            } else if (target && (randomInt() & 1) != 0 && target->y + target->height > y - 56.f
                && std::fabs(target->getCenterX() - getCenterX()) < 18.f) {
                // For a target almost in line vertically: centres under 18 pixels apart, and its
                // feet less than 56 above the knight's top.
                startSwing();
            } else {
                // Turns at once instead of waiting for the facing timer, so the shot goes towards
                // the target.
                facingLeft = dx < 0.f;
                startBowShot();
            }
        } else if (!isBusy() && groundSteps > SHORT_ON_GROUND && randomInt() % 60 == 0) {
            startJump();
        }
    }
}

void BossShadowKnight::approach(bool seen, bool close, bool veryClose)
{
    const float direction = facingLeft ? -1.f : 1.f;
    if (!close && !isBusy()) {
        vx += direction * WALK_ACCELERATION;
        // Caps speed only in the direction faced; a push the other way is left to the slowing in
        // fight().
        if (vx * direction > speed)
            vx = direction * speed;
        if (onGround && !jumping && ((vx < 0.f && hitWallLeft) || (vx > 0.f && hitWallRight)))
            startJump();
        // On a one-way platform above the target: drop through it.
        if (onGround && onPlatform && !isOnGround() && seen && target && target->y > y + height) {
            // Moves the feet past the platform's top and clears both flags, so the knight no
            // longer counts as standing on it.
            y += 2.f;
            vy = previousVy;
            onGround = false;
            onPlatform = false;
        }
    }
    const bool solidGround = onGround && isOnGround();
    if (close && solidGround && !jumping && groundSteps > LONG_ON_GROUND && target && target->y + target->height < y
        && !isBusy()) {
        startJump();
        // Leaves so that a back dash cannot start in the same step as the jump.
        return;
    }
    if (veryClose && backDashCooldown == 0 && solidGround && !isBusy() && !jumping && randomCanonical() < 0.3f && target
        && (getCenterX() > target->getCenterX()) == facingLeft && level != nullptr) {
        const int column = cellOf(getCenterX());
        const int row = cellOf(getCenterY());
        // Facing left in column 10, columns 11 and 12 must be free; otherwise the knight jumps
        // instead of dashing into a wall.
        const int behind = facingLeft ? 1 : -1;
        if (!level->isTileSolid(column + behind, row) && !level->isTileSolid(column + 2 * behind, row))
            backDash();
        else
            startJump();
    }
}

void BossShadowKnight::stepLanding()
{
    ++landingCounter;
    // Losing the floor ends the landing early, with the same cooldown as a full one.
    if (landingCounter >= LANDING_STEPS || !onGround) {
        landing = false;
        attackCooldown = LANDING_COOLDOWN;
    }
    vx *= 0.8f;
}

void BossShadowKnight::stepBackDash()
{
    vy = 0.f;
    // The cubed factor makes a sharp start: 3.3 at step 0 and about 0.71 at step 10, then the
    // floor of 0.5 from step 12 on.
    const float slowing = 1.f - 0.04f * static_cast<float>(backDashStep);
    const float dashSpeed = std::max(3.3f * slowing * slowing * slowing, 0.5f);
    vx = facingLeft ? dashSpeed : -dashSpeed;
    ++backDashStep;
    if (backDashStep >= BACK_DASH_STEPS || isBusy() || shadowTravel || casting) {
        backDashing = false;
        if (!isBusy())
            startStab();
    }
}

void BossShadowKnight::afterDecision()
{
    // Fallen out of the level's bottom, or far below its target with ground under the target: back to it.
    if (level != nullptr) {
        const float bottomEdge = static_cast<float>(level->height) * 16.f;
        const bool atBottom = y + height >= bottomEdge;
        // With the target at y 100 this holds once the knight's y passes 260, unless the target
        // itself has reached the bottom edge.
        const bool farBelow = target && y - target->y > OUT_OF_REACH_BELOW && bottomEdge > target->y + target->height;
        if (atBottom || farBelow) {
            plunging = false;
            if (atBottom && vy > 0.f) {
                vx = 0.f;
                vy = 0.f;
                y = bottomEdge - height;
            }
            if (!isBusy() && !casting && !shadowTravel && !backDashing && !jumping)
                startCast(CAST_TELEPORT);
        }
    }

    followWeapon(stabWeapon.lock());
    followWeapon(swingWeapon.lock());

    // The end of a stab ends its dash. While dashCount is under the limit the knight turns and
    // dashes back: 2 in hard mode, otherwise 6 below half its hit points and 4 above. Speed is
    // cleared either way.
    if (dashStabCombo && !attacking(stabWeapon)) {
        ++dashCount;
        const std::uint32_t dashes = hardMode() ? 2u : (hp < maxHp / 2.f ? 6u : 4u);
        if (dashCount < dashes) {
            facingLeft = !facingLeft;
            startDashStab(false);
        } else {
            dashStabCombo = false;
        }
        vx = 0.f;
    }

    if (attacking(bowWeapon))
        stepBowAim();
    // Comes after the decision, so a cast begun in this step also gets its first step now.
    if (casting)
        teleportToTarget();

    // Waits while the knight is busy, so a cooldown set when an attack starts runs only after the
    // attack ends. The other two timers run regardless; castRecovery must, since it makes the
    // knight busy itself.
    if (!isBusy() && attackCooldown > 0)
        --attackCooldown;
    if (castRecovery > 0)
        --castRecovery;
    if (backDashCooldown > 0)
        --backDashCooldown;
}
