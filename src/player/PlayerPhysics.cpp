// The player's movement rules: what Player::step does to position and velocity each step after the controls
// have set velocities and flags. The entity pass's tile collision runs after the step, so every contact flag
// read here (on ground, ceiling, walls) is the one the previous step's collision left.

#include "player/Player.h"

#include "base/Log.h"
#include "base/Random.h"
#include "combat/Weapon.h"
#include "entity/DamageInfo.h"
#include "level/Level.h"
#include "level/Tile.h"
#include "objects/Fairy.h"
#include "resources/ResourceManager.h"

#include <algorithm>
#include <cmath>

namespace {

// Rounds down instead of cutting toward zero, so a point just past the left or top edge gets tile
// -1: -0.5 gives -1, where a plain cast would give 0 and pass for the first tile. 31.9 gives 1.
int tileOf(float pixel)
{
    return static_cast<int>(std::floor(pixel / 16.f));
}

// Act types whose floors lie deep enough that falling below the grid is fatal.
bool isDeepLevel(int levelType)
{
    return levelType == 3 || levelType == 5 || levelType == 6 || levelType == 11;
}

constexpr int ACT_TWO = 1;
constexpr int STUNNED = 5;
constexpr int STEALTH = 30;
constexpr int DUST_PARTICLE = 3;
constexpr std::uint8_t NIMBLE_BACKGROUND = 11;
// The bow and throw scripts (their script flags bits 3 and 4), which a bow-strafing player walks with.
constexpr std::uint32_t SCRIPT_RANGED_KINDS = (1u << 3) | (1u << 4);

} // namespace

// Coordinates outside the grid count as no ladder, so stepLadderAndGravity can scan the whole body
// box even where it hangs over the level's edge.
bool Player::isLadderTile(int column, int row) const
{
    if (level == nullptr || column < 0 || row < 0 || column >= level->width || row >= level->height)
        return false;
    const Tile* tile = level->getTile(column, row);
    return tile != nullptr && tile->type == LADDER_TILE;
}

// Fall, drowning, wall impact and side-edge damage all pass through here as PURE damage with null
// for the last two arguments. The crushing hit in keepInsideWorld builds its own DamageInfo
// instead, because it needs the result of hurt.
void Player::hurtSelf(int damage)
{
    DamageInfo info(damage, static_cast<int>(DamageType::PURE), false, nullptr, nullptr);
    hurt(info);
}

void Player::playLocalSound(const std::string& name)
{
    ResourceManager::playSoundAt(name, getCenterX(), getCenterY());
}

// A server copy that has no level falls back to playing the sound itself.
void Player::playSharedSound(const std::string& name)
{
    // The server's copy replicates the sound to every peer; a local or client copy plays it itself.
    if (isServerSide && level != nullptr)
        level->playSound(getCenter(), playerIndex, name);
    else
        playLocalSound(name);
}

// A fairy sits in heldUnit like any other unit but follows different rules: dropHeldUnit leaves
// her in place, and placeHeldUnits gives her other offsets.
bool Player::holdsFairy() const
{
    return heldUnit && heldUnit->type == EntityType::FAIRY;
}

// Lets go of the held unit with the given velocity, doing nothing when the hands are empty or hold
// a fairy.
void Player::dropHeldUnit(float dropVx, float dropVy)
{
    if (!heldUnit || holdsFairy())
        return;
    // This copy keeps the unit alive after heldUnit is reset, which could otherwise release the
    // last reference before the lines below use it. The empty weak pointer then tells the unit
    // that nobody holds it.
    const std::shared_ptr<Unit> unit = heldUnit;
    heldUnit.reset();
    unit->setPickedUp(std::weak_ptr<Unit>());
    unit->vx = dropVx;
    unit->vy = dropVy;
}

// Runs in two phases: the player drifts toward the destination until it is less than 10 pixels
// away, then is pinned there while slowTeleportDuration counts down to zero, and the step after
// that calls finishSlowTeleport. A dead player skips the drift.
void Player::stepSlowTeleport()
{
    ++slowTeleportElapsed;
    controlsLocked = true;
    const float dx = slowTeleportDestination.x - x;
    const float dy = slowTeleportDestination.y - y;
    const float len = std::sqrt(dx * dx + dy * dy);
    if (len < 10.f || dead) {
        if (slowTeleportDuration == 0) {
            finishSlowTeleport();
        } else {
            --slowTeleportDuration;
            x = slowTeleportDestination.x;
            y = slowTeleportDestination.y;
            if (level != nullptr) {
                for (int i = 0; i < 2; ++i) {
                    // The spread shrinks with the countdown, so the particles close in on the
                    // player: with 20 steps left they scatter up to 10 pixels to each side, with 2
                    // left only 1 pixel.
                    const float spread = static_cast<float>(slowTeleportDuration);
                    level->addParticle(getCenterX() + spread * (randomFloat() - 0.5f),
                        getCenterY() + spread * (randomFloat() - 0.5f), 16, 0, false);
                }
            }
        }
    } else {
        // Eases the motion in over 90 steps: at step 45 the player moves at half speed, and from
        // step 90 at full speed.
        const float t = std::min(1.f, static_cast<float>(slowTeleportElapsed) * 0.011111111f);
        const float phase = static_cast<float>(stepCounter) * 0.025f;
        // The pull is 4 pixels a step plus a circular sway of 2, so a step is at most 6 pixels and
        // cannot jump over the 10-pixel catch radius. That radius also keeps len well above zero
        // in this division.
        x += (dx * 4.f / len + std::sin(phase) * 2.f) * t;
        y += (dy * 4.f / len + std::cos(phase) * 2.f) * t;
        if (level != nullptr)
            level->addParticle(getCenterX(), getCenterY(), 16, 0, false);
    }
    updateEntityFlags();
}

// Derives all three flags afresh from the player's state, so a value written to them elsewhere
// lasts only until the next call. keepInsideWorld relies on collidesWithTiles to tell being stuck
// from passing through walls on purpose.
void Player::updateEntityFlags()
{
    makesSplashes = !(debugFlying || perks.stomping || perks.rising || sprintTimer > 0 || incorporealFrames > 0
        || isSlowTeleporting);
    visible = !(hidden || dead || isSlowTeleporting || isSpectatingWraith || phasing || isEnteringExit || debugFlying);
    collidesWithTiles = !(phasing || isSlowTeleporting || isSpectatingWraith || isGrabbed || debugFlying);
}

// Handles a player who is inside solid tiles or below a deep level's floor. Depending on the level
// this means a move to a free tile, a return to the last standing spot, or a lethal hit. When
// nothing is wrong it records the standing spot for later.
void Player::keepInsideWorld()
{
    if (level == nullptr || dead || phasing || debugFlying)
        return;
    const bool stuck = collidesWithTiles && isInsideSolid();
    const bool belowFloor = isDeepLevel(level->levelType) && y > static_cast<float>(level->height) * 16.f;
    if (stuck || belowFloor) {
        if (level->levelType == ACT_TWO && tileOf(getCenterY()) < 2) {
            // The search takes the row first and the column second, and its result has the same
            // order, so first becomes y and second becomes x. Negative values mean that no tile
            // was found, and the player then stays put.
            const TilePoint free = level->findNearestFreeTile(tileOf(getCenterY()), tileOf(getCenterX()), 9);
            if (free.first >= 0 && free.second >= 0) {
                x = static_cast<float>(free.second) * 16.f;
                y = static_cast<float>(free.first) * 16.f;
            }
        } else if (level->isIntermission) {
            LOG(L_DEBUG) << "Resolving collision in intermission";
            x = levelEntryPosition.x;
            y = levelEntryPosition.y;
            phasing = false;
        } else if (!dead) {
            // The damage equals full health. crushed is set only when hurt returns 1; from then on
            // stepLadderAndGravity skips the body and stepFallSpeedAndIntegrate holds its velocity
            // at zero.
            DamageInfo info(static_cast<int>(maxHp), static_cast<int>(DamageType::PURE), false, nullptr, nullptr);
            if (hurt(info) == 1)
                crushed = true;
        }
        // Leaving here keeps a stuck position from being recorded below as a standing spot.
        return;
    }
    // Remembers the latest place where the player's centre was free and solid ground lay one pixel
    // under the feet. Despite its name, levelEntryPosition moves along with the player; the
    // intermission rescues here and in stepPhasingContacts return to it.
    if (!level->isWorldPointSolid(getCenterX(), getCenterY())
        && level->isWorldPointSolid(getCenterX(), y + height + 1.f) && onGround)
        levelEntryPosition = sf::Vector2f(x, y);
    if (level->levelType == ACT_TWO) {
        // Past either side edge the player is thrown back inward at speed 5 and loses 1 health on
        // each step spent outside.
        if (getCenterX() < 0.f) {
            vx = 5.f;
            hurtSelf(1);
        } else if (getCenterX() > static_cast<float>(level->width) * 16.f) {
            vx = -5.f;
            hurtSelf(1);
        }
    }
}

// Puts the feet on the bottom edge of the tile row that holds the player's top, while entering an
// exit or waiting to arrive.
void Player::snapToExitFloor()
{
    const bool entering = isEnteringExit || exitEnterSteps > 0;
    if (!entering && !isArrivalPending)
        return;
    // A player entering an exit while afloat sinks one pixel a step until the ground is reached,
    // and only then is snapped.
    if (entering && inFluid && !onGround) {
        vy = 1.f;
        return;
    }
    // With y = 100 and a height of 14, the row is 6, its bottom edge 112, and y becomes 98. That
    // is still row 6, so repeating the snap each step changes nothing, as long as the body is no
    // taller than 16.
    y = (std::floor(y / 16.f) + 1.f) * 16.f - height;
}

// Applies drag and keeps the jump and swim state; position is integrated later, in
// stepFallSpeedAndIntegrate. A spectating wraith and a dashing player each take their own path and
// return early, so none of the friction, wall damage or jump rules below touch them.
void Player::stepMovement()
{
    if (isSpectatingWraith) {
        vx *= 0.98f;
        vy *= 0.98f;
        const float speedSquared = vx * vx + vy * vy;
        // Caps the speed at 2 in any direction by scaling both parts, which keeps the heading.
        // Comparing squares avoids the root while the wraith is slower.
        if (speedSquared > 4.f) {
            const float scale = 2.f / std::sqrt(speedSquared);
            vx *= scale;
            vy *= scale;
        }
        if (level != nullptr) {
            const float right = static_cast<float>(level->width) * 16.f - width;
            const float bottom = static_cast<float>(level->height) * 16.f - height;
            // The wraith passes through tiles, so the level's bounds are enforced here: it is put
            // back on the edge and pushed inward by 3. The cap above trims that push to 2 on the
            // next step.
            if (x < 0.f) {
                x = 0.f;
                vx += 3.f;
            } else if (x > right) {
                x = right;
                vx -= 3.f;
            }
            if (y < 0.f) {
                y = 0.f;
                vy += 3.f;
            } else if (y > bottom) {
                y = bottom;
                vy -= 3.f;
            }
        }
        if (vx < -0.1f)
            facingLeft = true;
        else if (vx > 0.1f)
            facingLeft = false;
        wraithSteps = std::min(wraithSteps + 1, 30);
        return;
    }
    // A skill's dash moves the player itself and replaces the rest.
    if (dashTimer >= 1) {
        stepDash();
        return;
    }

    // On the ground, super speed keeps more of the speed, even when frozen. A frozen player
    // without it loses none here and slides on.
    if (onGround) {
        if (superSpeedCount > 0)
            vx *= 0.9f;
        else if (!frozen)
            vx *= 0.8f;
    } else if ((!inFluid || heavyCount > 0) && !isGrappleHooked()) {
        if (!stunned) {
            vx *= 0.9f;
        } else {
            if (!onHaystack) {
                // A stunned body flung into a wall is hurt on the step the contact begins, which
                // is why the previous wall flags are tested. The speed comes from prevVx, the one
                // before the contact. At prevVx = -5 the damage is 4 and the rebound is 1 to the
                // right; speeds up to 2 do no harm.
                int impact = 0;
                if (hitWallLeft && !prevWallLeft && prevVx < -2.f)
                    impact = static_cast<int>(std::fabs(prevVx + 2.f) + 1.f);
                else if (hitWallRight && !prevWallRight && prevVx > 2.f)
                    impact = static_cast<int>(std::fabs(prevVx - 2.f) + 1.f);
                if (impact > 0) {
                    LOG(L_INFO) << "Collision Damage: " << impact;
                    hurtSelf(impact);
                    vx = prevVx * -0.2f;
                }
            }
            vx *= 0.99f;
        }
    }

    // A released jump cuts the rise short: two thirds of the upward speed each step.
    if (!onLadder && !heldJump && jumped && !stunned && vy >= -jumpSpeed && vy < 0.f)
        vy *= 0.6666667f;
    // Clearing the flag at the top of the rise limits the cut above to the player's own jump.
    // Upward speed gained later, such as a bounce from stepLanding, is not shortened.
    if (vy >= 0.f)
        jumped = false;

    if (onGround || inFluid) {
        wallJumpCounter = 0;
        jumpsUsed = 0;
    }

    if (!isAttacking) {
        // swimTransition is the direction and swimTransitionSteps the progress, from 0 to 24,
        // between wading and deep swimming. deepWater flips only at the ends, so a change reversed
        // halfway runs back from where it stood. Attacking pauses it.
        if (swimTransition == 1) {
            if (++swimTransitionSteps >= 24) {
                swimTransitionSteps = 24;
                deepWater = true;
                swimTransition = 0;
            }
        } else if (swimTransition == -1) {
            if (--swimTransitionSteps <= 0) {
                swimTransitionSteps = 0;
                deepWater = false;
                swimTransition = 0;
            }
        }
        if (holdsFairy())
            swimTransition = -1;
    }
    // With the head out but the body still in fluid, deep swimming is wound down over the
    // transition; out of the fluid altogether it ends at once.
    if (swimTransition == 0 && !headInFluid) {
        if (!inFluid)
            deepWater = false;
        else if (deepWater)
            swimTransition = -1;
    }
}

// Samples the fluid at two points, body and head, then runs the breath. The body point drives
// swimming and landing, while the head point alone decides whether breath is used up.
void Player::stepFluidsAndBreath()
{
    if (level == nullptr)
        return;
    inFluid = level->isPointInWater(getCenterX(), y + height * 0.6f);
    if (inFluid && !inFluidPrev && !onGround && vy > 0.f && !isClientSide)
        level->playSound(getCenter(), playerIndex, "misc/land_in_water.wav");
    // Counts unbroken steps in fluid, so a short splash of up to five steps leaves stealth in
    // place.
    fluidSteps = inFluid ? fluidSteps + 1 : 0;
    if (fluidSteps > 5)
        removeStatusEffect(STEALTH);
    headInFluid = level->isPointInWater(getCenterX(), y + 2.f);

    // Arriving, entering an exit, being a skeleton and debug flight count as breathing. The
    // underwater breathing effect does too, but not while phasing.
    const bool breathes = isArrivalPending || isEnteringExit || !headInFluid || (breatheUnderwaterCount > 0 && !phasing)
        || isSkeleton || debugFlying;
    if (breathes) {
        if (breath < maxBreath) {
            breath = std::min(maxBreath, breath + 2.f);
        } else {
            // The meter starts to fade only once breath is full again. Fading by a factor never
            // reaches zero, so the small rest is cut off; from full opacity that takes 14 steps.
            breathAlpha *= 0.6f;
            if (breathAlpha < 0.001f)
                breathAlpha = 0.f;
        }
        return;
    }
    // The count of drowning hits restarts only when the player is under water with breath left, so
    // hits within one long dive keep growing.
    if (breath > 0.f) {
        drowningHits = 0;
        breathAlpha = std::min(1.f, breathAlpha + 0.07f);
    }
    breath -= 0.2f;
    // Breath runs on below zero as the timer between hits: about 50 steps from 0 to -10, then back
    // to 0. The hits deal 1, 2, 3 and so on, or 10, 20, 30 in a drowning level.
    if (breath < -10.f) {
        breath = 0.f;
        int damage = drowningHits + 1;
        if (level->drowningLevel)
            damage *= 10;
        hurtSelf(damage);
        ++drowningHits;
    }
}

// Picks one vertical rule per step, and the first that applies wins: ladder, rise, phasing, water,
// slow descent, glide, then plain gravity. The order matters, since each of the early ones returns
// before gravity is added.
void Player::stepLadderAndGravity()
{
    if (debugFlying || crushed || isSpectatingWraith)
        return;
    if (!heldJump)
        gliding = false;
    const float g = getGravity();

    if (onLadder) {
        dropHeldUnit(facingLeft ? -1.f : 1.f, -1.f);
        vx = 0.f;
        bool overLadder = false;
        // Looks at every tile the body box touches, so the player stays on the ladder while any
        // part of it overlaps a ladder tile.
        for (int column = tileOf(x); column <= tileOf(x + width) && !overLadder; ++column)
            for (int row = tileOf(y); row <= tileOf(y + height) && !overLadder; ++row)
                overLadder = isLadderTile(column, row);
        if (overLadder && !onGround) {
            jumpsUsed = 0;
            // Centres the body on the tile column that holds its left edge: x = 37 with a width of
            // 10 is column 2, whose middle is 40, so x becomes 35. The next step finds the same
            // column and the body stays there.
            x = static_cast<float>(static_cast<int>(x * 0.0625f) * 16 + 8) - width * 0.5f;
            if (vy > 0.f) {
                ladderSliding = true;
                ladderSlideDistance += vy;
                // Sounds once for every 8 pixels or so of sliding, however fast the slide is.
                if (ladderSlideDistance >= 8.f) {
                    ladderSlideDistance = 0.f;
                    playLocalSound("player/slide_ladder.wav");
                }
            } else if (vy < 0.f) {
                ladderSliding = false;
                // A rung creaks as the climb animation reaches its frames 3 and 7.
                const int frame = climbSprite.getFrame();
                if (frame != ladderFrame && (frame == 3 || frame == 7))
                    playLocalSound("player/climb_ladder1.wav");
            }
        }
        ladderFrame = climbSprite.getFrame();
        if (!overLadder || onGround)
            onLadder = false;
        return;
    }
    if (perks.rising) {
        // The rise flies the player along its steered direction at the jump speed for 30 steps, then gravity
        // takes over again.
        stepRise();
        if (perks.riseTicks <= RISE_STEPS) {
            vx = riseDirection.x * jumpSpeed;
            vy = riseDirection.y * jumpSpeed;
            return;
        }
        // There is no return after the rise ends, so the rules below already act on this same
        // step.
        endRise();
    }
    if (phasing)
        return;
    // Heavy players and those hanging on a ledge skip the water rules and go on to the ones below.
    // With the stroke timer at 18 or more and no swim effect, the velocity is left untouched.
    if (inWater && heavyCount == 0 && !isHoldingLedge) {
        if (swimCount > 0) {
            vx *= 0.85f;
            vy *= 0.85f;
        } else if (swimStrokeTimer < 18) {
            vx *= 0.85f;
            vy = (vy - g * gravityMultiplier * 0.25f) * 0.85f;
        }
        ladderSliding = false;
        return;
    }
    if (slowDescent) {
        vx = 0.f;
        // Sets a constant speed of one seventh of a gravity step instead of adding to vy, so the
        // descent does not speed up.
        vy = g * gravityMultiplier * 0.14285715f;
        if (onGround)
            slowDescent = false;
    } else if (glideCount > 0 && gliding) {
        vy *= 0.95f;
    } else {
        vy += g * gravityMultiplier;
    }
}

// Detects a ledge from the step's movement: the player's top edge must have crossed into a new
// tile row, with the wall open beside the old row and solid beside the new one. Going from y = 95
// to 97 crosses from row 5 to row 6, and the player then hangs at y = 96.
void Player::stepLedgeGrab()
{
    if (level == nullptr)
        return;
    const int ty = tileOf(y);
    const int prevRow = tileOf(ledgeCheckY);
    // Stored before the tests below, since prevRow must come from the step just before. A stale
    // value could make a grab reach across several rows.
    ledgeCheckY = y;

    if (ledgeGrab && onGround && y < static_cast<float>(ledgeRow) * 16.f) {
        // Climbing over the ledge's top.
        vx = ledgeSideRight ? 0.8f : -0.8f;
    } else if (!dead && !debugFlying && !onGround && !grapple && !isAttacking && !isCasting && !hitCeiling && !onLadder
        && !perks.stomping && !perks.rising && !isEnteringExit && !isArrivalPending
        && (vy >= 0.f || (inFluid && !headInFluid))) {
        const float cx = getCenterX();
        const float cy = getCenterY();
        // The space one body height above the centre must be open and inside the grid. The next
        // test also refuses a fresh grab when the floor is already that close below.
        const bool roomAbove = tileOf(cy - height) >= 0 && !level->isWorldPointSolid(cx, cy - height);
        if (roomAbove && (ledgeGrab || isHoldingLedge || !level->isWorldPointSolid(cx, cy + height))) {
            const int tx = tileOf(cx);
            bool hang = false;
            if (!ledgeGrab || isRolling) {
                const bool canReach = prevRow < ty && (!headInFluid || heavyCount > 0);
                const float leftX = x - 1.f;
                const float rightX = x + width + 1.f;
                const float rowY = static_cast<float>(prevRow) * 16.f;
                const float tyY = static_cast<float>(ty) * 16.f;
                if (hitWallLeft && heldLeft && facingLeft && canReach && !level->isWorldPointSolid(leftX, rowY)
                    && level->isWorldPointSolid(leftX, tyY)) {
                    hang = true;
                    ledgeColumn = tileOf(leftX);
                    ledgeRow = ty;
                } else if (hitWallRight && heldRight && !facingLeft && canReach
                    && !level->isWorldPointSolid(rightX, rowY) && level->isWorldPointSolid(rightX, tyY)) {
                    hang = true;
                    ledgeColumn = tileOf(rightX);
                    ledgeRow = ty;
                }
            } else {
                // While ledgeGrab is set the player is kept facing the ledge, and goes back to
                // hanging if the top edge is again in the ledge's row within one column of it.
                facingLeft = !ledgeSideRight;
                if (carriedUnit)
                    carriedUnit->facingLeft = facingLeft;
                if (heldUnit && holdsFairy())
                    heldUnit->facingLeft = facingLeft;
                vx = 0.f;
                hang = ledgeRow == ty && std::abs(ledgeColumn - tx) <= 1;
            }
            // A hang lasts without passing the grab test again, because a still body crosses no
            // row. It ends where isHoldingLedge is cleared, for instance in stepLanding when the
            // ledge tile is no longer solid.
            if (isHoldingLedge && !hang)
                hang = true;
            // The server's copy takes the hang from its client's record.
            if (hang && !isServerSide) {
                dropHeldUnit(facingLeft ? -1.f : 1.f, -0.1f);
                ledgeGrab = false;
                if (!isHoldingLedge)
                    playLocalSound("player/grab_ledge1.wav");
                isHoldingLedge = true;
                vx = 0.f;
                vy = 0.f;
                // Lines the body up with the top of the ledge tile and flush against its side. For
                // column 4, a player facing left gets x = 80, one facing right x = 64 minus the
                // width.
                y = static_cast<float>(ty) * 16.f;
                x = facingLeft ? static_cast<float>(ledgeColumn) * 16.f + 16.f
                               : static_cast<float>(ledgeColumn) * 16.f - width;
            }
        }
    }

    if (ledgeGrab && !isServerSide) {
        const float feet = y + height;
        const float row = static_cast<float>(ledgeRow) * 16.f;
        const float columnCentre = static_cast<float>(ledgeColumn) * 16.f + 8.f;
        // The climb ends once the feet leave the ledge tile's own height or the centre is over 16
        // pixels from its middle. For row 6 the feet may be between 96 and 111.84; the small
        // tolerance allows standing exactly on top.
        if (isRolling || onLadder || feet < row - 0.001f || feet > row + 15.84f
            || std::fabs(getCenterX() - columnCentre) > 16.f || stunned || phasing || isSlowTeleporting)
            ledgeGrab = false;
    }
}

// Applies the last limits and overrides to the velocity and then moves the player. Changes to vx
// or vy made after this point show in the position only on the next step.
void Player::stepFallSpeedAndIntegrate()
{
    const float g = getGravity();
    const bool holdsLivingChicken = heldUnit && heldUnit->type == EntityType::CHICKEN && !heldUnit->dead;
    // Featherfall or a living chicken in the hands holds the fall to 1.4 a step; holding down
    // lifts that limit.
    if (!perks.stomping && !perks.rising && vy > 1.4f && (featherfallCount > 0 || holdsLivingChicken) && !heldDown)
        vy = 1.4f;

    if (phasing) {
        // Phasing got no gravity in stepLadderAndGravity, so it is added here: in full while
        // rising, by half while falling.
        if (phaseVerticalCount > 0)
            vy = std::min(1.4f, vy + g * (vy < 0.f ? 1.f : 0.5f));
        // Phasing moves only along the axes whose effect is active. The cursed kinds come last
        // because they replace the steered speed with the fixed phase velocity.
        if (phaseHorizontalCount == 0)
            vx = 0.f;
        else if (phaseVerticalCount == 0)
            vy = 0.f;
        if (cursedPhaseHorizontalCount > 0)
            vx = phaseVelocityX;
        if (cursedPhaseVerticalCount > 0)
            vy = phaseVelocityY;
    } else if (heavyFallCount > 0 && vy > 0.f) {
        // Adds a third of g on top of the usual gravity, and only while falling, so jumps reach
        // their normal height.
        vy += g / 3.f;
    }

    if (crushed) {
        vx = 0.f;
        vy = 0.f;
    }

    if (debugFlying) {
        // std::clamp requires the lower bound not to exceed the upper, so debugFlySpeed must not
        // be negative.
        debugFlyX = std::clamp(debugFlyX, -debugFlySpeed, debugFlySpeed);
        debugFlyY = std::clamp(debugFlyY, -debugFlySpeed, debugFlySpeed);
        vx = debugFlyX;
        vy = debugFlyY;
        if (!heldLeft && !heldRight)
            debugFlyX *= 0.8f;
        if (!heldUp && !heldDown)
            debugFlyY *= 0.8f;
    }

    // Comes after every rule above, so none of them can exceed the fall limit. Upward speed is not
    // limited here.
    vy = std::min(vy, MAX_FALL_SPEED);
    x += vx;
    y += vy;
}

// On the ground the roll forces its speed on each step, overriding friction and steering; in the
// air the body keeps what it has. A roll that ends on the ground stops dead, unless the player is
// frozen and slides on.
void Player::stepRolling()
{
    if (!isRolling) {
        rollSteps = 0;
        return;
    }
    if (onGround)
        vx = facingLeft ? -2.6f : 2.6f;
    // The roll lasts as long as its sheet plays (the pose animates it); the step count stands in while another
    // pose is shown.
    ++rollSteps;
    if (rollSprite.isFinished() || rollSteps > ROLL_STEPS || dead || stunned || frozen) {
        isRolling = false;
        rollSteps = 0;
        if (onGround && !frozen)
            vx = 0.f;
    }
}

// Runs the tile collision only to learn which sides touch, then puts position and velocity back,
// so the phasing body is not pushed out of the wall it is passing through.
void Player::stepPhasingContacts()
{
    const float keepX = x;
    const float keepY = y;
    const float keepVx = vx;
    const float keepVy = vy;
    resolveTileCollisions();
    x = keepX;
    y = keepY;
    vx = keepVx;
    vy = keepVy;
    if (level != nullptr && !level->isWorldPointSolid(getCenterX(), getCenterY())) {
        // Phasing ends when the centre is in open space and the sides that matter are free: the
        // walls for a purely horizontal phase velocity, the ceiling and ground when it has no
        // horizontal part.
        const bool clear = phaseVelocityX != 0.f ? (phaseVelocityY == 0.f && !hitWallLeft && !hitWallRight)
                                                 : (!hitCeiling && !onGround);
        if (clear) {
            phasing = false;
            controlsLocked = false;
        }
    }
    // The trial contacts are wiped so that the rest of stepLanding does not take them for a real
    // landing or wall.
    onGround = false;
    hitCeiling = false;
    hitWallLeft = false;
    hitWallRight = false;
    if (phasing && level != nullptr && level->isIntermission
        && (x < 0.f || y < 0.f || x > static_cast<float>(level->width) * 16.f
            || y > static_cast<float>(level->height) * 16.f)) {
        LOG(L_DEBUG) << "Resolving phasing OOB in intermission";
        x = levelEntryPosition.x;
        y = levelEntryPosition.y;
    }
}

// Settles a fall faster than SAFE_LANDING_SPEED. The order of the cases decides the outcome: the
// perk and the stomp cancel the damage entirely, a roll softens it without a stun, and a haystack
// absorbs what is left.
void Player::landHard(int damage)
{
    if (hasBackground(NIMBLE_BACKGROUND))
        damage /= 2;
    // With the safe-landing perk the fall does no harm. A client's own player hears its landing at once and asks
    // the server to show it to everyone (the next combat report carries the request).
    if (perks.noFallDamage) {
        playLocalSound("player/land1.wav");
        if (isClientSide)
            landed = true;
        return;
    }
    // A stomp lands with its impact instead of a fall.
    if (perks.stomping) {
        endStomp(true);
        return;
    }
    // The roll perk with a direction held turns the landing into a roll, which takes most of the fall.
    if (!isSkeleton && perks.rollEnabled && (heldLeft || heldRight)) {
        roll();
        // A damage of 15 becomes 10 - 5 = 5, and a halved 5 becomes 3 - 5 = -2, which the test
        // below drops so that hurtSelf never gets a negative amount.
        const int softened = static_cast<int>(std::floor(static_cast<float>(damage) * 0.7f)) - 5;
        if (softened > 0 && !onHaystack) {
            playLocalSound("player/hurt1.wav");
            hurtSelf(softened);
        }
        return;
    }
    if (onHaystack)
        return;
    playLocalSound("player/hurt1.wav");
    hurtSelf(damage);
    // The plain hard landing is the one case that also stuns, which lets stepMovement deal wall
    // damage if the body is still flung about.
    inflictStatusEffect(STUNNED, 110, 1.f, nullptr);
}

// Splits ground contact into two cases: staying on the ground, which drives walking and crouching,
// and touching down, which drives bounces, fall damage and the landing sound. The item, stealth,
// wall and block steps at the end run in the air too.
void Player::stepLanding()
{
    if (debugFlying) {
        vx = 0.f;
        vy = 0.f;
        return;
    }
    if (isSpectatingWraith)
        return;
    if (phasing)
        stepPhasingContacts();

    // Lets go when the ledge tile has been destroyed or opened under the hands.
    if (isHoldingLedge && level != nullptr && (!level->isTileSolid(ledgeColumn, ledgeRow) || isArrivalPending))
        isHoldingLedge = false;

    // This local hides the member of the same name, which landHard sets for the server. In fluid
    // only a heavy player counts as landed.
    const bool landed = (onGround && !inFluid) || (heavyCount > 0 && inFluid && onGround);
    if (landed) {
        // Read before the flag is cleared, because a player who lets go from a ledge onto the
        // ground should raise no dust.
        const bool wasHanging = isHoldingLedge;
        isHoldingLedge = false;
        // Coming out of fluid counts as already being on the ground, so walking ashore neither
        // sounds as a landing nor deals fall damage.
        if (prevOnGround || inFluidPrev) {
            const float walkThreshold = heldWalk ? 0.04f : 0.1f;
            if (std::fabs(vx) > walkThreshold && !isRolling && !stunned) {
                walking = true;
                if (walkChargeCount > 0)
                    walkCharge = std::min(walkCharge + 1, 120);
                const bool intoWall = facingLeft ? hitWallLeft : hitWallRight;
                // The push outlasts the contact by a step, so a wall flag that flickers does not
                // let a footstep sound in between.
                if (intoWall)
                    wallPushTimer = 2;
                else if (wallPushTimer > 0)
                    --wallPushTimer;
                // Walking into a wall on a slope's lip: step the foot out by one pixel when the floor under it
                // is missing but solid ground lies just below.
                if (wallPushTimer > 0 && (tileContactSides & 8) == 0 && level != nullptr) {
                    const float footX = facingLeft ? x - 1.f : x + width + 1.f;
                    if (!level->isWorldPointSolid(footX, y + height - 2.f)
                        && level->isWorldPointSolid(footX, y + height + 1.f)) {
                        x += facingLeft ? -1.f : 1.f;
                        LOG(L_DEBUG) << " Fixing foot from clipping on level geometry...";
                    }
                }
                stepFootsteps();
            } else {
                walking = false;
                if (onGround && !isAttacking && !inFluid && heldDown && !stunned && !isRolling && !frozen)
                    crouching = true;
            }
        } else {
            if (arrivalFall) {
                arrivalFall = false;
                controlsLocked = false;
            }
            // Landing ends the first fall of a new player.
            if (freshSpawn) {
                freshSpawn = false;
                LOG(L_DEBUG) << "Player::step: player " << static_cast<int>(playerIndex) << " landed at ("
                             << static_cast<int>(getCenterX()) << ", " << static_cast<int>(getCenterY()) << ")";
            }
            if (!isGrappleHooked() && !wasHanging && level != nullptr) {
                const int count = heavyCount > 0 ? 16 : 8;
                // Dividing by count - 1 spreads the dust from edge to edge: the first puff is at
                // x, the last at x + width.
                for (int i = 0; i < count; ++i)
                    level->addParticle(x + width * static_cast<float>(i) / static_cast<float>(count - 1), y + height,
                        DUST_PARTICLE, 0, false);
            }
            // The cursed bounce is forced, while the normal one needs jump held. It is tested
            // before the hard landing, so a bounce replaces fall damage: landing at 3.5 sends the
            // player up at 2.5.
            const bool bounces = cursedBouncyCount > 0 || (bouncyCount > 0 && heldJump);
            if (bounces && landingSpeed > 1.f) {
                if (perks.stomping)
                    endStomp(true);
                vy = landingSpeed * -0.71428573f;
                static const std::string BOUNCE_SOUND = "player/bop_enemy1.wav";
                playSharedSound(BOUNCE_SOUND);
            } else if (landingSpeed > SAFE_LANDING_SPEED) {
                // Harm starts at 10 and grows by 3 for each unit of speed over the limit; 2 over
                // gives 16.
                landHard(static_cast<int>((landingSpeed - SAFE_LANDING_SPEED) * 3.f + 10.f));
            } else if (sneakyCount == 0 && !isGrappleHooked() && !dead && level != nullptr) {
                // Named once: a player in a scrum lands every few steps.
                static const std::string LAND_SOUND = "player/land1.wav";
                playLocalSound(LAND_SOUND);
            }
        }
    }

    pickUpItemInReach();
    updateStealth();
    stepWallSlide();
    stepBlockStance();
}

void Player::stepFootsteps()
{
    // A foot comes down as the walk animation enters its frame 0 or 4; the arm keeps a frame that lasts (a paused
    // or a slow animation) from sounding twice.
    const int frame = walkSprite.getFrame();
    if ((frame != 0 && frame != 4) || walkSprite.getTick() != 0) {
        footArmed = true;
        return;
    }
    if (!footArmed)
        return;
    // Disarmed before the quiet poses are tested, so a silenced step is used up and does not sound
    // late when the pose ends.
    footArmed = false;
    // Poses that are not the walk keep quiet feet; so do walking slowly and pushing against a wall.
    const bool aimWalk = isAttacking && currentWeapon && currentWeapon->attacking
        && (currentWeapon->getTypeFlags() & SCRIPT_RANGED_KINDS) != 0 && perks.bowStrafing;
    if (throwLaunching || holdingThrowLaunching || (isCasting && (isSkeleton || !perks.castMovement))
        || castCooldown > 0 || (isAttacking && !aimWalk) || wallPushTimer > 0 || heldWalk)
        return;
    // Sneaking mutes the step but still raises dust.
    if (sneakyCount == 0) {
        // Named once: every player takes a step every few steps.
        static const std::string LEFT_FOOT = "player/walk1.wav";
        static const std::string RIGHT_FOOT = "player/walk2.wav";
        playSharedSound(frame == 0 ? LEFT_FOOT : RIGHT_FOOT);
    }
    if (!inFluid && level != nullptr)
        level->addParticle(facingLeft ? x : x + width, y + height, DUST_PARTICLE, 0, false);
}

// touchingWall is worked out anew each step and is set even while rising; only a falling player is
// slowed.
void Player::stepWallSlide()
{
    touchingWall = false;
    if (isSkeleton || !(perks.wallJumpEnabled || grabWallsCount > 0) || onGround || inWater || !(hitWallLeft || hitWallRight)
        || isAttacking || isCasting || perks.stomping || perks.rising || level == nullptr)
        return;
    const float sideX = hitWallLeft ? x - 1.f : x + width + 1.f;
    const float feet = y + height - 1.f;
    // The wall must be solid beside the feet or one tile lower, so a player whose feet are passing
    // the wall's lower end does not cling to it.
    if (!level->isWorldPointSolid(sideX, feet) && !level->isWorldPointSolid(sideX, feet + 16.f))
        return;
    touchingWall = true;
    if (vy <= 0.f)
        return;
    const bool intoWall = hitWallLeft ? vx < 0.f || heldLeft : vx > 0.f || heldRight;
    // The cursed grip shoves a player who presses into the wall 3 pixels away from it, provided
    // the wall also reaches above the head.
    if (cursedGrabWallsCount > 0 && level->isWorldPointSolid(sideX, y - 1.f) && intoWall) {
        x += hitWallLeft ? 3.f : -3.f;
    } else if (perks.wallJumpEnabled) {
        // The perk alone keeps 0.8 of the fall speed each step and the grab effect alone 0.6;
        // together they stop the fall.
        vy = grabWallsCount > 0 ? 0.f : vy * 0.8f;
    } else {
        vy *= grabWallsCount > 0 ? 0.6f : 0.8f;
    }
    if (randomInt() % 2 == 0)
        level->addParticle(sideX, feet, DUST_PARTICLE, 0, false);
}

// Blocking needs down held while standing nearly still; a sideways key breaks the stance unless up
// is held as well.
void Player::stepBlockStance()
{
    const bool stance = perks.blockEnabled && heldDown && onGround && (!(heldLeft || heldRight) || heldUp)
        && !grapple && !isAttacking && !inFluid && !stunned && !isSkeleton && !frozen && std::fabs(vx) < 1.f
        && bulwarkCooldown == 0;
    if (stance) {
        isBlocking = true;
        ++blockHeldSteps;
        // The meter drains by 0.1 a step while blocking and refills by 0.2 otherwise, so a full 70
        // lasts about 700 steps and comes back in about 350.
        blockMeter = std::max(0.f, blockMeter - 0.1f);
        vx *= 0.99f;
        return;
    }
    isBlocking = false;
    if (blockMeter < 70.f) {
        blockMeter = std::min(70.f, blockMeter + 0.2f);
        blockHeldSteps = 0;
    }
}

void Player::stepWalkAnimationAndLadder()
{
    const float speed = std::fabs(vx) + 0.0001f;
    // Fewer ticks per frame make a faster walk cycle. Up to 1.45 it stays at 4; a speed of 1.5
    // gives 2, 2.5 gives 1, and above 3 it is 0, with the maximum guarding against negative
    // values.
    walkTicksPerFrame = speed <= 1.45f ? 4 : std::max(0, static_cast<int>(4.f - speed));
    walkSprite.setTicksPerFrame(walkTicksPerFrame);
    if (onLadder) {
        // Upward speed is cleared here every time, so a climb goes on only if vy is set again for
        // each step. Downward speed survives while up or down is held.
        if (vy < 0.f || (!heldUp && !heldDown))
            vy = 0.f;
        if (onGround)
            onLadder = false;
    }
}

// Moves the held and carried units with the player. A held unit is eased toward an offset that
// depends on the pose, while a carried one is placed rigidly and given the player's velocity.
void Player::placeHeldUnits()
{
    if (heldUnit) {
        const bool fairy = holdsFairy();
        float ox = 1.f;
        float oy = -14.f;
        if (fairy) {
            const bool still = isEnteringExit || isArrivalPending;
            ox = still ? 0.f : -2.f;
            oy = -8.f;
            if (isHoldingLedge) {
                ox = -4.f;
                oy = -3.f;
            }
        }
        if (inFluid && !isEnteringExit && !fairy) {
            if (swimTransition != 0 || deepWater) {
                // The lift follows the swim transition, from 0 at step 0 to sin(1), about 0.84, at
                // step 24. That moves the unit about 10 pixels forward and 12.6 up, before the
                // fixed 2 down.
                const float lift = std::sin(static_cast<float>(swimTransitionSteps) * 0.041666668f);
                ox += lift * 12.f;
                oy -= lift * 15.f;
                oy += 2.f;
            } else {
                oy += 2.f;
            }
        } else if (!inFluid) {
            if (crouching || (walking && onGround && heldWalk)) {
                ox += 4.f;
                oy += fairy ? 1.f : 3.f;
            }
            if (lookingUp) {
                ox -= 1.f;
                oy -= 1.f;
            }
            if (!onGround) {
                ox += 2.f;
                oy -= 3.f;
            }
        }
        // The offsets above are written for a player facing right, so they are mirrored only after
        // all of them are added up.
        if (facingLeft)
            ox = -ox;
        // Covers two thirds of the remaining distance each step, so a turn or a change of pose
        // swings the unit over: a gap of 9 shrinks to 3, then 1.
        heldOffsetX += (ox - heldOffsetX) * 0.6666667f;
        heldOffsetY += (oy - heldOffsetY) * 0.6666667f;
        heldUnit->centerAt(getCenterX() + heldOffsetX, getCenterY() + heldOffsetY);
        // Its own speed is cleared because the position is set outright; a leftover velocity would
        // carry it away from the hands.
        heldUnit->vx = 0.f;
        heldUnit->vy = 0.f;
        heldUnit->facingLeft = facingLeft;
        heldUnit->brightness = brightness;
    }
    if (carriedUnit) {
        carriedUnit->vx = vx;
        carriedUnit->vy = vy;
        const bool lower = onLadder || isEnteringExit || (onGround && !inFluid && (crouching || (walking && heldWalk)));
        carriedUnit->x = getCenterX() - 3.5f;
        carriedUnit->y = y - 6.f + (lower ? 2.f : 0.f);
        // A carried fairy takes her pose from the player: on the back or in the hands, and hanging on a ledge.
        if (auto* fairy = dynamic_cast<Fairy*>(carriedUnit.get())) {
            fairy->setOnBack(carriesOnBack());
            fairy->onLedge = isHoldingLedge;
        }
    }
}
