// Movement controls: walking, running, turning, climbing, looking up, opening chests, swimming up and down,
// the walk-off ledge grab and the dodge roll.
#include "player/AttackScriptKind.h"
#include "player/Player.h"

#include "base/Log.h"
#include "base/Random.h"
#include "combat/SpellEntity.h"
#include "input/Input.h"
#include "level/Level.h"
#include "level/Tile.h"
#include "net/events/NetEvent.h"
#include "objects/Chest.h"
#include "objects/LoadSavePoint.h"
#include "objects/Shop.h"
#include "player/PlayerControlQueries.h"
#include "resources/ResourceManager.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr std::uint8_t CURSED_ADHERENT_BACKGROUND = 28;
// From the Shadow tree's second level opening a chest no longer breaks stealth.
constexpr std::int32_t STEALTH_KEPT_WHILE_LOOTING = 2;

// Holding up at a touched chest: a Treasure Key unlocks a locked one (the copy on a client keeps its key), then
// the chest opens with the player's magic find, "Fortune" perk and curse-adherent background. An opened chest
// sounds for every peer, breaks stealth and counts as no movement this step.
void openTouchedChest(Player& p)
{
    const std::shared_ptr<Chest> chest = std::dynamic_pointer_cast<Chest>(p.touchingChest);
    if (!chest)
        return;
    bool unlocked = false;
    if (chest->locked && p.hasKey() && !chest->opened) {
        unlocked = chest->unlock();
        if (unlocked && !p.isClientSide)
            p.useKey();
    }
    if (!chest->open(p.magicFind, p.perks.chestExtraItem > 0, p.hasBackground(CURSED_ADHERENT_BACKGROUND)))
        return;
    if (!p.isClientSide && p.level != nullptr) {
        std::shared_ptr<Entity> sound = makeSoundNetEvent(
            unlocked ? "player/unlock_chest.wav" : "player/open_chest1.wav", p.getCenter(), 4);
        p.level->addEntity(sound);
    }
    if (p.perks.stealthLevel < STEALTH_KEPT_WHILE_LOOTING)
        p.removeStatusEffect(STATUS_STEALTH);
    p.movedThisStep = false;
}

// Passes one held direction to the touched save point's menu. True when the menu is open and so takes the
// action.
bool steerSaveMenu(Player& p, void (LoadSavePoint::*direction)())
{
    const std::shared_ptr<LoadSavePoint> savePoint = p.touchedSavePoint();
    if (!savePoint || !savePoint->activated())
        return false;
    ((*savePoint).*direction)();
    return true;
}

// The touched shop takes the left or right press when the player is its current customer. True when it did.
bool steerShop(Player& p, bool left)
{
    Shop* shop = dynamic_cast<Shop*>(p.touchingShop.get());
    if (!shop || shop->customers.empty() || shop->customers.front().lock().get() != &p)
        return false;
    if (shop->isServerSide)
        return true;
    bool& request = left ? shop->leftHeld : shop->rightHeld;
    const bool latched = left ? shop->leftHeldBefore : shop->rightHeldBefore;
    request = true;
    if (latched)
        return true;
    const int forward = shop->facingLeft ? -1 : 1;
    shop->selectedSlot += left ? forward : -forward;
    if (shop->selectedSlot < 0) {
        // Walking off the first ware ends the purchase.
        shop->customers.clear();
        shop->selectedSlot = 0;
    } else if (shop->selectedSlot >= shop->getWareCount()) {
        shop->selectedSlot = std::max(0, shop->getWareCount() - 1);
    }
    return true;
}

} // namespace

void Player::moveHorizontal(bool left)
{
    const float s = left ? -1.f : 1.f;
    activeThisStep = true;
    steerRise(s, 0.f);

    if (isSpectatingWraith) {
        vx += 0.1f * s;
        return;
    }
    if (steerSaveMenu(*this, left ? &LoadSavePoint::left : &LoadSavePoint::right))
        return;
    // Walking off gets the player up from a bonfire.
    atBonfire = false;
    if (!debugFlying && (isRolling || stunned || dashTimer > 0 || isHoldingLedge || frozen || ledgeGrab))
        return;

    const bool ground = onGround;
    if ((isCasting || castCooldown > 0) && ground && (!perks.castMovement || isSkeleton)) {
        vx += (perks.attackMoveSpeed ? 0.15f : 0.05f) * s;
        facingLeft = left;
        return;
    }
    if (steerShop(*this, left))
        return;

    movedThisStep = true;
    if (debugFlying) {
        debugFlyX += s;
        return;
    }
    if (headInFluid && !deepWater && heavyCount == 0 && swimTransition == 0)
        swimTransition = 1;

    // Acceleration.
    const bool bowScript = playerControls::attackScriptIsBow(*this);
    const bool attackingOnGround = isAttacking && ground;
    float a = 0.f;
    bool accelerate = true;
    if (attackingOnGround && bowScript && !perks.bowStrafing) {
        accelerate = false;
    } else if (attackingOnGround && !bowScript) {
        if (playerControls::attackScriptIsSword(*this) && perks.swordSlide && !perks.swordSlideUsed) {
            playerControls::markWeaponSlide(*this);
            perks.swordSlideUsed = 1;
            vx = 3.f * s;
        }
        vx += (perks.attackMoveSpeed ? 0.15f : 0.05f) * s;
        return;
    } else if (swimCount > 0 && inFluid && inWater) {
        a = 0.2f * s;
    } else if (heavyCount == 0 && (inFluid || (inWater && ground))) {
        a = 0.1f * s;
    } else if (attackingOnGround && bowScript && perks.bowStrafing) {
        a = 0.3f * s;
    } else {
        float base = 0.25f;
        if (ground)
            base = facingLeft == left ? 0.6f : 0.2f;
        if (cursedSpeedCount > 0)
            base *= 1.f + randomFloat();
        else if (heldWalk && ground)
            base *= 0.2f;
        a = base * s;
    }
    if (accelerate)
        vx += a;

    // Facing: a bow's attack strafes unless the press is a short tap.
    if (!isAttacking) {
        facingLeft = left;
    } else if (bowScript) {
        if (left && leftHeldSteps >= 1 && leftHeldSteps <= 14 && leftHeldSteps < rightHeldSteps)
            facingLeft = true;
        else if (!left && rightHeldSteps >= 1 && rightHeldSteps <= 14 && rightHeldSteps < leftHeldSteps)
            facingLeft = false;
    }

    // Speed cap in the pressed direction only.
    bool capped = true;
    float cap = moveSpeed;
    if (inFluid)
        cap = swimSpeed;
    else if (isGrappleHooked())
        capped = false;
    else if (cursedSpeedCount > 0 && stepCounter % 300 < 150)
        cap = moveSpeed * 3.f;
    if (capped) {
        if (left)
            vx = std::max(vx, -cap);
        else
            vx = std::min(vx, cap);
    }

    // Horizontal phasing: pushing into a wall long enough passes into it.
    const bool pushingWall
        = left ? (hitWallLeft && (tileContactSides & 4) != 0) : (hitWallRight && (tileContactSides & 1) != 0);
    if (phaseHorizontalCount > 0 && ground && pushingWall && canTeleport) {
        ++horizontalPhaseSteps;
        if (horizontalPhaseSteps >= 13 && horizontalPhaseSteps <= 24)
            poseOffsetMode = 1;
        if (horizontalPhaseSteps >= 25) {
            phasing = true;
            hitWallLeft = false;
            hitWallRight = false;
            onGround = false;
            phaseVelocityY = 0.f;
            horizontalPhaseSteps = 0;
            phaseVelocityX = 1.4f * s;
            x += s * width * 0.5f;
        }
    }

    // Fire walk: a walker on the ground leaves a flame at his feet every 8 steps (the cursed form only smokes,
    // every 3). The flame burns creatures, so it is made where they live: in a local game or on the server, whose
    // copy of the player walks the same steps; the client sees the server's flame.
    if ((fireWalkCount > 0 || cursedFireWalkCount > 0) && ground && (!isAttacking || (bowScript && perks.bowStrafing))
        && !inWater && std::fabs(vx) > 0.2f) {
        if (fireWalkTimer == 0) {
            if (cursedFireWalkCount == 0) {
                if (level != nullptr && !isClientSide) {
                    std::shared_ptr<Entity> flame = std::make_shared<SpellEntity>(SpellEntity::FIRE_WALK, team,
                        std::trunc(x + width * 0.5f - 5.f), std::trunc(y + height - 2.f), false, shared_from_this());
                    level->addEntity(flame);
                }
                fireWalkTimer = 8;
            } else {
                if (level)
                    level->addParticle(std::trunc(x + width * 0.5f), std::trunc(y + height - 2.f), 25, 0, false);
                fireWalkTimer = 3;
            }
        } else {
            --fireWalkTimer;
        }
    }

    // Walking slowly off an edge snaps onto the edge and starts the ledge grab.
    if (heldWalk && (ground || wasOnGround) && (tileContactSides & (1 | 4)) == 0 && vy >= 0.f && !isAttacking
        && level) {
        const int leftColumn = static_cast<int>(std::floor(x)) / 16;
        const int rightColumn = static_cast<int>(std::floor(x + width)) / 16;
        const int leadColumn = facingLeft ? leftColumn : rightColumn;
        const int trailColumn = facingLeft ? rightColumn : leftColumn;
        const int row = static_cast<int>(std::floor(y + height + 1.f)) / 16;
        const Tile* below = level->getTile(leadColumn, row);
        const Tile* above = level->getTile(leadColumn, row - 1);
        const bool belowOpen = below == nullptr || !(below->platform || below->solid);
        const bool aboveOpen = above == nullptr || !above->solid;
        if (ground && belowOpen && aboveOpen && level->isTileSolid(trailColumn, row) && !ledgeGrab) {
            crawlLedgeSprite.resetAnimation();
            ledgeGrab = true;
            ledgeRow = row;
            ledgeSideRight = !facingLeft;
            ledgeColumn = trailColumn;
            x = facingLeft ? 16.f * rightColumn : 16.f * rightColumn - width;
        }
    }
}

void Player::upHeld()
{
    if (isSpectatingWraith) {
        vy -= 0.1f;
        return;
    }
    steerRise(0.f, -1.f);
    if (steerSaveMenu(*this, &LoadSavePoint::up))
        return;
    movedThisStep = true;
    if (stunned || isRolling || frozen || castCooldown > 0)
        return;
    if (debugFlying) {
        debugFlyY -= 1.f;
        return;
    }

    const bool castBlocksClimb = isCasting && (!perks.castMovement || isSkeleton);
    const bool climb = canClimb() && vy >= 0.f && !isAttacking && !castBlocksClimb && !perks.stomping && !perks.rising;
    if (climb)
        isHoldingLedge = false;
    onLadder = climb;
    upUsedThisStep = true;

    if ((onGround || inFluid) && !isGrappleHooked()) {
        if (!isAttacking && !walking)
            lookingUp = true;
        openTouchedChest(*this);
    }

    if (onLadder && !(isCasting && !perks.castMovement)) {
        onGround = false;
        vy = -0.8f;
        if (!canMoveVertically(-1))
            vy = 0.f;
    } else if (swimCount > 0 && inFluid && inWater) {
        vy = std::max(vy - 0.2f, -swimSpeed);
    }
    upHeldMark = true;
}

void Player::downHeld()
{
    if (isSpectatingWraith) {
        vy += 0.1f;
        return;
    }
    if (steerSaveMenu(*this, &LoadSavePoint::down))
        return;
    if (stunned || isRolling || frozen || castCooldown > 0)
        return;
    if (debugFlying) {
        debugFlyY += 1.f;
        return;
    }

    const bool castBlocks = isCasting && !perks.castMovement;
    if (!onGround && canClimb() && vy >= 0.f && !isAttacking && !jumpEdgePrev && !castBlocks && !inFluid
        && !perks.stomping && !perks.rising) {
        isHoldingLedge = false;
        onLadder = true;
        vy = std::min(vy + getGravity() * gravityMultiplier, 2.f);
        // The climb stops at the ladder's foot.
        if (!canMoveVertically(static_cast<std::int32_t>(std::trunc(vy + 2.f))))
            vy = 0.f;
    } else {
        onLadder = false;
        if (inFluid) {
            if (swimCount == 0)
                vy = 0.8f;
            else
                vy = std::min(vy + 0.2f, swimSpeed);
        }
    }
    downHeldMark = true;
}

void Player::roll()
{
    if (heldUnit) {
        heldUnit->setPickedUp(std::weak_ptr<Unit>());
        heldUnit.reset();
    }
    rollCooldown = 10;
    isRolling = true;
    // The roll lasts as long as its sheet plays, from its first frame.
    rollSprite.resetAnimation();
    if (level) {
        if (isServerSide)
            level->playSound(getCenter(), playerIndex, "player/roll.wav");
        else
            ResourceManager::playSoundAt("player/roll.wav", getCenterX(), getCenterY());
    }
}

// ---- What the controls ask of the current attack ----

bool playerControls::attackScriptIsBow(const Player& player)
{
    return player.currentWeapon && attackKind::isBowOrCrossbow(*player.currentWeapon);
}

bool playerControls::attackScriptIsSword(const Player& player)
{
    return player.currentWeapon && attackKind::isSword(*player.currentWeapon);
}

bool playerControls::weaponAllowsJump(const Player& player)
{
    const Weapon* weapon = player.currentWeapon.get();
    return weapon == nullptr
        || (!weapon->charging && !attackKind::isHoldOut(*weapon) && !attackKind::isNoJump(*weapon));
}

// The weapon keeps no mark of its own for the slide: the perk's used flag, which the caller sets, is the mark.
void playerControls::markWeaponSlide(Player&) { }

bool playerControls::hasResilience(const Player&)
{
    return false;
}

// ---- The player's part of the input pass ----

void Player::beginControlStep()
{
    prevHeldLeft = heldLeft;
    prevHeldRight = heldRight;
    prevHeldUp = heldUp;
    prevHeldDown = heldDown;
    prevHeldWalk = heldWalk;
    prevHeldInteract = heldInteract;
    prevCrouching = crouching;
    prevLookingUp = lookingUp;
    activeThisStep = heldLeft || heldRight || heldUp || heldDown || heldJump || heldInteract || heldWalk || isAttacking
        || isCasting || isArrivalPending || isEnteringExit || phasing || isSlowTeleporting || revivePending;

    heldInteract = false;
    heldJump = false;
    heldDown = false;
    heldUp = false;
    heldLeft = false;
    heldRight = false;
    upUsedThisStep = false;
    poseOffsetMode = 0;
    if (!frozen) {
        crouching = false;
        lookingUp = false;
        heldWalk = false;
    }
}
