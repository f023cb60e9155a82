// Jump controls: what the jump button does in each situation, strokes in water and the steering of a rise.
#include "player/Player.h"

#include "base/Random.h"
#include "combat/CombatText.h"
#include "combat/Projectile.h"
#include "entity/DamageInfo.h"
#include "items/ItemKindTable.h"
#include "level/Level.h"
#include "player/PlayerControlQueries.h"
#include "player/WornAttributes.h"
#include "resources/ResourceManager.h"

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <sstream>

namespace {

// The jump scroll's high jump leaves with sqrt(3) times the jump speed: held to its top it rises three times as high
// as an ordinary jump.
constexpr float SUPER_JUMP_FACTOR = 1.7320508f;

} // namespace

void Player::jump()
{
    if (isSpectatingWraith)
        return;
    activeThisStep = true;
    const bool castBlocks = isCasting && (!perks.castMovement || isSkeleton);
    if (stunned || frozen || castCooldown > 0 || (isRolling && !perks.wallJumpEnabled) || (onGround && castBlocks))
        return;
    // Jumping gets the player up from a bonfire.
    atBonfire = false;

    // A platform tile under the feet is not solid ground.
    const bool solidGround = isOnGround();
    bool doJump = false;
    bool grappleReleased = false;
    if (!jumpEdgePrev && isGrappleHooked()) {
        // Letting go of the hook counts as a jump from the ground.
        releaseGrapple();
        doJump = true;
        grappleReleased = true;
    }

    const bool bowScript = playerControls::attackScriptIsBow(*this);
    const bool free = !isGrabbed && !grapple && !grappleReleased && !inFluid;
    bool wallJump = false;
    bool weakWallJump = false;
    if (platformRef && heldDown) {
        // Falling through the moving platform: the step lets the player pass its box.
        dropThroughBox = CollisionBox(platformRef->x, platformRef->y, platformRef->width, platformRef->height);
        onGround = false;
    } else if (isHoldingLedge) {
        if (heldDown) {
            vx = 0.f;
            isHoldingLedge = false;
            y += 2.f;
        } else if (!jumpEdgePrev) {
            doJump = true;
        }
    } else if (perks.riseEnabled && riseAvailable && !perks.rising && !isSkeleton && !jumpEdgePrev && !onGround && heldUp
        && free) {
        perks.rising = true;
        riseAvailable = false;
        riseDirection = sf::Vector2f(0.f, -1.f);
        perks.riseTicks = 0;
        onLadder = false;
    } else if (perks.stompEnabled && stompCharge <= 59 && !isSkeleton && !jumpEdgePrev && !perks.stomping && !onGround
        && heldDown && free) {
        stompTimer = 0;
        perks.stomping = true;
        stompCharge += 20;
        onLadder = false;
        vy = 6.f;
    } else if (heldDown && onGround && !isRolling && (!solidGround || phaseVerticalCount > 0)) {
        ++verticalPhaseSteps;
        if (!solidGround) {
            // Down and jump on a platform tile: drop through it.
            y += 2.f;
        } else if ((!inFluid || heavyCount > 0) && (tileContactSides & 8) != 0 && canTeleport) {
            if (verticalPhaseSteps >= 13 && verticalPhaseSteps <= 25)
                poseOffsetMode = 2;
            if (verticalPhaseSteps == 26) {
                // The count starts again, so that the next sink needs its own 26 steps.
                verticalPhaseSteps = 0;
                phasing = true;
                phaseVelocityX = 0.f;
                phaseVelocityY = 1.4f;
                y += height * 0.5f;
            }
        }
    } else if (inFluid && heavyCount == 0) {
        swim();
        return;
    } else if (jumpEdgePrev) {
        // Holding the button never jumps again.
    } else if (onGround || (phasing && phaseVerticalCount > 0) || (heavyCount > 0 && inFluid)) {
        if (!isAttacking)
            doJump = true;
        else if (playerControls::weaponAllowsJump(*this))
            doJump = true;
        else
            doJump = (bowScript && perks.bowJumping)
                || (playerControls::attackScriptIsSword(*this) && perks.swordSlide);
    } else if (onLadder) {
        doJump = true;
    } else if (!isSkeleton && (perks.wallJumpEnabled || grabWallsCount > 0) && touchingWall) {
        doJump = true;
        wallJump = true;
        wallJumping = true;
        weakWallJump = !perks.wallJumpEnabled;
    } else if (jumpsUsed < extraJumps || (flappyJumpCount > 0 && std::fabs(vy) < 5.f && airSteps > 20)) {
        const bool refused = isAttacking && onGround && (!bowScript || !perks.bowJumping);
        if (!refused) {
            onLadder = false;
            ++jumpsUsed;
            doJump = true;
        }
        // Jumping in the air breaks a cast, even when the jump itself is refused.
        if (isCasting && !playerControls::hasResilience(*this)) {
            isCasting = false;
            castTimer = 0;
        }
    } else if (webbedTimer > 0) {
        doJump = true;
    }

    if (doJump) {
        const bool fromGround = onGround;
        countRageJumpcheck();

        vy = -jumpSpeed;
        if (restingParent) {
            vx += restingParent->vx;
            vy += restingParent->vy;
        }
        if (jumpsUsed > 0 && jumpsUsed <= extraJumps && cursedJumpCount > 0)
            vx += (randomFloat() - 0.5f) * 7.f;
        if (isRolling) {
            isRolling = false;
            vy *= 1.2f;
        }
        if (weakWallJump)
            vy *= 0.7f;
        if (onLadder && heldDown) {
            vy = 0.f;
        } else if (superJumpPending) {
            // The jump scroll's one high jump, taken by the first jump that rises (a drop off a ladder keeps it).
            vy *= SUPER_JUMP_FACTOR;
            superJumpPending = false;
        }

        if (!inWater) {
            if (fromGround && level) {
                for (int i = 0; i < 5; ++i)
                    level->addParticle(x + i * width * 0.2f, y + height - 1.f, 3, 0, false);
            }
            if (level) {
                if (isServerSide)
                    level->playSound(getCenter(), playerIndex, "player/jump1.wav");
                else
                    ResourceManager::playSoundAt("player/jump1.wav", getCenterX(), getCenterY());
            }
        }

        wallJumping = false;
        if (wallJump) {
            wallJumping = true;
            const bool wallOnLeft = hitWallLeft || (!hitWallRight && facingLeft);
            vx = (wallOnLeft ? 3.f : -3.f) * (weakWallJump ? 0.6f : 1.f);
        }

        if (!wallJump && !inWater && !onLadder && !isHoldingLedge)
            dropFireJumpFireball();

        jumped = true;
        isHoldingLedge = false;
        onLadder = false;
        airSteps = 0;
    }
    jumpEdge = true;
}

void Player::countRageJumpcheck()
{
    // How close to the decoration's edge the jump was made (the decoration sits at the left of a gap).
    if (rageJumpcheckX >= 0.f && facingLeft) {
        const float d = x + width - rageJumpcheckX;
        const float threshold = rageJumpcheckX <= 208.f ? 1.597f : 0.3f;
        // The text's colour grades the jump: green for the closest, yellow for a near one, orange otherwise.
        const int score = d < threshold ? 7 : (d < threshold + 1.2f ? 3 : 1);
        if (d < 5.f) {
            ++rageJumpcheckCount;
            // After 25 close jumps every further one shows how close it was.
            if (rageJumpcheckCount > 25 && level != nullptr) {
                auto text
                    = std::make_shared<CombatText>(x + width / 2.f, y - height / 2.f, level, score, false, playerIndex);
                std::ostringstream shown;
                shown << std::setprecision(4) << d;
                text->setText(shown.str());
                text->attachTo(shared_from_this());
                std::shared_ptr<Entity> added = text;
                level->addEntity(added);
            }
        }
    }
    rageJumpcheckX = -1.f;
}

void Player::dropFireJumpFireball()
{
    // Only the authority makes it: a client's own jump is replayed by the server, whose fireball every peer gets.
    if (level == nullptr || isClientSide || !carriesAttribute(inventory.equipment[EQUIP_FEET], ATTRIBUTE_FIRE_JUMP))
        return;
    const int damage = 12 + randomInt() % 3;
    // Straight down from the middle of the feet, as fast as the jump rises; a fireball feels no gravity.
    auto ball = std::make_shared<Projectile>(getCenterX() - 3.f, y + height - 3.f, 0.f, -vy, Projectile::FIREBALL, team,
        damage, static_cast<int>(DamageType::FIRE), nullptr, Projectile::DEFAULT_TARGET_RANGE,
        std::static_pointer_cast<Player>(shared_from_this()), nullptr);
    ball->setInstigator(shared_from_this());
    std::shared_ptr<Entity> added = ball;
    level->addEntity(added);
}

void Player::swim()
{
    if (isAttacking)
        return;
    onLadder = false;

    // With the head above the water the button leaves it.
    if ((heldUp || (!heldLeft && !heldRight && !heldDown)) && !headInFluid && vy <= 0.f) {
        vy = -jumpSpeed;
        jumpEdge = true;
        return;
    }
    if (swimStrokeTimer > 0)
        return;

    bool stroke = false;
    if (heldDown) {
        vy = swimSpeed;
        stroke = true;
    } else if (heldUp && vy <= 0.f) {
        vy = -swimSpeed;
        stroke = true;
    } else if (!heldLeft && !heldRight) {
        return;
    }
    if (fluidSteps > 30 && heldLeft != heldRight) {
        vx = heldLeft ? -swimSpeed : swimSpeed;
        stroke = true;
    }
    if (stroke)
        swimStrokeTimer = 44;

    const float speed = std::sqrt(vx * vx + vy * vy);
    if (speed > swimSpeed) {
        vx *= swimSpeed / speed;
        vy *= swimSpeed / speed;
    }
    if (stroke && level && !isClientSide)
        level->playSound(getCenter(), 4, "player/swim_stroke.wav");
}

void Player::steerRise(float dx, float dy)
{
    if (!perks.rising)
        return;
    const sf::Vector2f u = riseDirection;
    const float c = u.x * dy - dx * u.y;
    if (std::fabs(c) < 1e-9f)
        return;
    const float dot = std::clamp(u.x * dx + u.y * dy, -1.f, 1.f);
    const float a = std::clamp(std::acos(dot) * 4.f / 3.14159265f, 0.f, 1.f);
    const float angle = (0.04f * a + 0.01f) * (c > 0.f ? 1.f : -1.f);
    const float cs = std::cos(angle);
    const float sn = std::sin(angle);
    riseDirection = sf::Vector2f(u.x * cs - u.y * sn, u.x * sn + u.y * cs);
}
