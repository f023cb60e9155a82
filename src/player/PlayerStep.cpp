// Player::step: the order of one player's per-step work, its timers and counters, and the bookkeeping the
// controls read in the next step. The movement rules themselves are in PlayerPhysics.cpp.

#include "player/Player.h"

#include "base/Log.h"
#include "base/Random.h"
#include "character/Familiar.h"
#include "combat/Grapple.h"
#include "combat/Weapon.h"
#include "level/Level.h"
#include "level/Tile.h"
#include "objects/Platform.h"
#include "objects/Teleportal.h"
#include "resources/ResourceManager.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int FIRE_SHIELD = 15;
constexpr int FIRE_ENCHANTED = 25;
constexpr int ICE_ENCHANTED = 26;
constexpr int LIGHTNING_ENCHANTED = 27;
constexpr std::uint8_t ACOLYTE_OF_CHAOS = 30;
// Steps of charging that send a player through a portal.
constexpr int PORTAL_CHARGE_STEPS = 100;

int countDown(int value)
{
    return value > 0 ? value - 1 : value;
}

// Standing on an exit says so over the head: a locked branch entrance shows the lock (a key opens it), any other
// exit the way-on icon (standing still there takes the player through). A player the engine keeps waiting at the
// camp's edge or a rest stop's way out for the others shows the way-on icon too. A change is logged.
void showOverheadIcons(Player& player)
{
    const bool onExit = player.onExitSteps >= 1;
    const bool lock = onExit && player.exitKind == Tile::EXIT_BRANCH_MADE;
    const bool wayOn = !lock && (onExit || player.waitingMark);
    if (lock != player.showLockIcon || wayOn != player.showTransitionIndicator) {
        LOG(L_DEBUG) << "Player::step: player " << static_cast<int>(player.playerIndex) << " shows "
                     << (lock           ? "the lock icon"
                                : wayOn ? "the way-on icon"
                                        : "no icon")
                     << " at (" << static_cast<int>(player.getCenterX()) << ", "
                     << static_cast<int>(player.getCenterY()) << ")";
    }
    player.showLockIcon = lock;
    player.showTransitionIndicator = wayOn;
}

} // namespace

void Player::step()
{
    if (spawnLock) {
        spawnLock = false;
        controlsLocked = false;
    }
    // Client copies fade the fist's glow in; every copy recharges the divine swing.
    if (isClientSide && fistGlowFade <= 1.f)
        fistGlowFade += 0.06666667f;
    divineCharge = std::min(1.f, divineCharge + 0.016666668f);

    // The attack rate: swings per second over the last two seconds, smoothed.
    if (swingHistory.size() > 120)
        swingHistory.erase(swingHistory.begin());
    swingHistory.push_back(isOrdinarySwing());
    const auto swings = std::count(swingHistory.begin(), swingHistory.end(), true);
    attackRate
        += (59.999996f / static_cast<float>(swingHistory.size()) * static_cast<float>(swings) - attackRate) * 0.2f;

    if (isClientSide)
        ++stepsSinceState;
    stepEmoteWheel();
    stepSwordSpin();
    ++stepCounter;
    ++stepCounter2;
    ++effectCounter;
    skillReadyFlash = countDown(skillReadyFlash);
    // Where the player stood at the start of this step: the bop compares with it and the berserk after-images
    // are drawn at the last five.
    recordPosition();

    if (isSlowTeleporting) {
        stepSlowTeleport();
        clearContacts();
        return;
    }

    stepTimers();
    // The familiars feed on the damage the player took since its previous step (the authority's only).
    if (!isClientSide) {
        if (damageTakenThisStep != 0) {
            const std::vector<std::shared_ptr<Familiar>> current = familiars;
            for (const std::shared_ptr<Familiar>& familiar : current)
                if (familiar)
                    familiar->onOwnerDamaged(damageTakenThisStep);
        }
        damageTakenThisStep = 0;
    }
    teleportGraceSteps = countDown(teleportGraceSteps);
    lookUpSteps = lookingUp ? lookUpSteps + 1 : 0;
    updateEntityFlags();

    // A dead player only counts toward its revival.
    if (dead) {
        stepDead();
        return;
    }
    stepAlive();
    stepEndOfStep();
}

void Player::stepTimers()
{
    recentShotTimer = countDown(recentShotTimer);
    if (chaosTeleportTimer > 0) {
        if (chaosTeleportTimer % 60 == 0 && level != nullptr) {
            sf::Vector2f target = level->getRandomOpenLocation(false);
            if (target.x == 0.f && target.y == 0.f)
                target = sf::Vector2f(std::floor(getCenterX() / 16.f) * 16.f, std::floor(getCenterY() / 16.f) * 16.f);
            teleportTo(target);
        }
        --chaosTeleportTimer;
    }
    levelUpTimer = countDown(levelUpTimer);
    invulFrames = countDown(invulFrames);
    if (incorporealFrames > 0) {
        --incorporealFrames;
        if (level != nullptr)
            level->addParticle(x + randomFloat() * width, y + randomFloat() * height, 3, 0, false);
    }
    hurtFlashTimer = countDown(hurtFlashTimer);
    // Touching a web sets this to 2 each step; it runs out a step after the player is clear of the web.
    webbedTimer = countDown(webbedTimer);
    // "Berserker's Blood" counts swings in a row: a pause of 60 steps ends the streak.
    if (berserkStreakTimer > 0 && --berserkStreakTimer == 0)
        berserkStreak = 0;
}

void Player::stepDead()
{
    // A collapsed skeleton left out while the others play leaves its body and watches as a wraith (a client's
    // own player, outside the intermission).
    if (isSkeleton) {
        skeletonDeathTimer = countDown(skeletonDeathTimer);
        if (downedPressCount >= 1 && !reassembleRequested && deadTimer > 60 && !isSpectatingWraith && isClientSide
            && level != nullptr && !level->isIntermission)
            becomeWraith();
    }
    onLadder = false;
    if (!isSpectatingWraith)
        controlsLocked = true;
    // A holy count below zero (a revival reported twice) is no way back.
    const bool wayBack = holyReincarnations > 0 || reincarnateCount >= 1 || checkpoint != nullptr
        || (level != nullptr && level->keepsDeadPlayers);
    if (wayBack || (isSkeleton && !killPending)) {
        if (!isSkeleton) {
            ++reviveCounter;
            revivePending = true;
            vx = 0.f;
            vy = 0.f;
            if (level != nullptr)
                level->addParticle(
                    x - width / 2.f + randomFloat() * 2.f * width, y + randomFloat() * height, 15, 0, false);
        } else if (reassembleRequested) {
            ++reviveCounter;
            if (crushed) {
                vx = 0.f;
                vy = 0.f;
            }
        }
    }
    if (!isServerSide && reviveCounter > (isSkeleton ? 19 : 119))
        revive(true);
    // The fallen show no icon over the head.
    showLockIcon = false;
    showTransitionIndicator = false;
    skillCooldownsAndLight();
    // A dead body lies down (its stuck projectiles with it) and counts its steps out of play; what it touched
    // lasts one entity pass, as for the living.
    stepAttachedProjectiles();
    clearContacts();
}

void Player::stepAlive()
{
    if (deflectTimer > 0 && --deflectTimer == 0) {
        deflectGlow = 40;
        if (!isClientSide && level != nullptr)
            level->playSound(getCenter(), playerIndex, "menu/confirm2.wav");
    }
    keepInsideWorld();
    stepSkeletonTimer();

    // A grapple goes when it is dead. Up climbs the rope and down lets it out; a grabbed player's hook lets go.
    if (grapple && grapple->dead) {
        grapple.reset();
    } else if (grapple && isGrabbed) {
        releaseGrapple();
    } else if (grapple) {
        if (heldUp)
            grapple->reelIn();
        if (heldDown)
            grapple->payOut();
    }

    stepExitAlignment();
    stepExitProgress();
    unlockBranchEntrance();
    snapToExitFloor();
    skillCooldownsAndLight();

    if (perks.stompEnabled) {
        ++stepsSinceJump;
        if (jumpCount > 0 && stepsSinceJump > 75)
            --jumpCount;
    }
    if (perks.pummelLevel > 0 && !isAttacking)
        perks.pummelPower
            = std::min(static_cast<float>(perks.pummelLevel), perks.pummelPower + 0.02f);
    if (bulwarkCooldown > 0)
        --bulwarkCooldown;

    // What the player touched in the last entity pass decides the prompt, before this step moves it.
    stepHoverPrompt();
    stepMovement();
    stepCasting();

    castCooldown = countDown(castCooldown);
    jumpEdgePrev = jumpEdge;
    jumpEdge = false;
    // An attack or a cast needs a step without one before it.
    castHandledLastStep = castHandled;
    castHandled = false;
    attackRequestedLastStep = attackRequested;
    attackRequested = false;
    inFluidPrev = inFluid;

    stepFluidsAndBreath();
    stepLadderAndGravity();
    stepLedgeGrab();
    stepFallSpeedAndIntegrate();
    stepItemAuras();
    checkFinalElevator();
    // The floating tile the player rests on, kept while it rests on one and forgotten when it rests on nothing
    // (a server's copy of a remote player learns it from the player's own machine).
    if (!isServerSide || locallyControlled) {
        if (!restingParent) {
            platformRef.reset();
        } else if (const auto* platform = dynamic_cast<const Platform*>(restingParent.get());
                   platform != nullptr && platform->platformType == Platform::FLOATING_TILE) {
            platformRef = restingParent;
        }
    }
    if (hasStatusEffect(STATUS_HOLY_SPIRIT))
        updateHolySpirit();

    stepRolling();
    rollCooldown = countDown(rollCooldown);

    stepWeapon();

    // Entities resting on a standing player ride along with its last horizontal speed.
    if (onGround && !locallyControlled) {
        for (auto& child : restingChildren)
            child.first->vx += prevVx;
    }

    stepLanding();

    placeHeldUnits();
    if (touchingWall || isHoldingLedge || ledgeGrab)
        dropHeldUnit(facingLeft ? -1.f : 1.f, -0.1f);
    orbitWispFamiliars();

    stepWalkAnimationAndLadder();
    stepTelepathicLinks();

    // The lock or transition icon over the head bobs and fades in from the step it appears (the GUI pass draws
    // it with drawOverheadIndicator).
    overheadIndicatorCounter = showLockIcon || showTransitionIndicator ? overheadIndicatorCounter + 2 : 0;
    if (onGround || onLadder || inFluid)
        airCharge = 1.f;

    // What the player touched is found again by this step's contacts (the entity pass after the step).
    clearContacts();
    // The tile under the centre tells which exit the player stands on.
    const Tile* under = level != nullptr ? level->getTile(static_cast<int>(std::floor(getCenterX() / 16.f)),
                            static_cast<int>(std::floor(getCenterY() / 16.f)))
                                         : nullptr;
    if (under != nullptr && under->type == Tile::EXIT) {
        exitKind = under->exitKind;
        ++onExitSteps;
    } else {
        onExitSteps = 0;
    }
    showOverheadIcons(*this);

    updateSprite();
    // The throw pose ends once its animation has played.
    if (throwLaunching && throwLaunchSprite.isFinished())
        throwLaunching = false;
    inventory.removeDepletedItems();
    weaponCycleTimer = std::max(-22, weaponCycleTimer - 1);
    rangeCycleTimer = std::max(-22, rangeCycleTimer - 1);
    skillCycleTimer = std::max(-22, skillCycleTimer - 1);
    // The swap indicator over the head plays out and goes.
    stepSwapTimers();
    swimStrokeTimer = countDown(swimStrokeTimer);

    if (makesSplashes && level != nullptr)
        level->createSplash(getCenterX(), getCenterY(), vy);

    stepAttachedProjectiles();
    stepStatusVisuals();
    stepChargeShots();
    landingDisplayTimer = countDown(landingDisplayTimer);

    // Back on its feet (or swimming, or climbing) the player ends a stomp or a rise and may rise again.
    if (onGround || inFluid || onLadder) {
        if (perks.stomping)
            endStomp(false);
        if (perks.rising)
            endRise();
        riseAvailable = true;
    }
    stepHeldDirections();
}

void Player::stepSkeletonTimer()
{
    if (isSkeleton && skeletonTimer > 0.f) {
        skeletonTimer -= 1.f;
        if (skeletonTimer <= 0.f) {
            skeletonTimer = 0.f;
            hurtSelf(static_cast<int>(std::ceil(hp)));
        }
    }
    if (killPending && hp > 0.f)
        hurtSelf(static_cast<int>(std::ceil(hp)));
}

void Player::stepExitProgress()
{
    // Holding up in a portal while on the ground charges it (its glow shows the charge); a full charge of 100
    // steps sends the player through.
    if (auto portal = std::dynamic_pointer_cast<Teleportal>(touchingTeleportal); portal && heldUp && onGround) {
        exitAligned = false;
        enteringPortal = true;
        removeStatusEffect(STATUS_STEALTH);
        if (exitEnterSteps < PORTAL_CHARGE_STEPS)
            portal->raiseGlow(static_cast<float>(exitEnterSteps) * 0.01f);
        else
            portal->teleport(shared_from_this());
        ++exitEnterSteps;
        return;
    }
    // Standing still on an exit tile for a moment takes the player through it: the exit kinds 0 to 2 lead on, a
    // kind 3 exit is the branch entrance, which a key opens instead.
    const bool canEnter = canUseExits && !isGrabbed && !isRolling && !isAttacking && !isSkeleton && !grapple
        && (onGround || onPlatform) && onExitSteps >= 1;
    if (!canEnter || exitKind == Tile::EXIT_BRANCH_MADE || heldLeft || heldRight) {
        exitEnterSteps = 0;
        return;
    }
    exitAligned = false;
    enteringPortal = false;
    if (exitEnterSteps > 30) {
        exitEnterSteps = 0;
        releaseGrapple();
        vx = 0.f;
        vy = 0.f;
        isEnteringExit = true;
        stopAttack();
    }
    if (exitEnterSteps == 0) {
        exitingSprite.setFrame(1);
        holdingExitingSprite.setFrame(1);
    }
    ++exitEnterSteps;
}

void Player::stepExitAlignment()
{
    if (!isEnteringExit && exitEnterSteps <= 0)
        return;
    if (exitAligned)
        return;
    // A portal is entered at its centre, an exit at the centre of the tile column.
    float target = static_cast<float>(static_cast<int>(getCenterX() / 16.f) * 16 + 8);
    if (enteringPortal)
        target = touchingTeleportal ? touchingTeleportal->getCenterX() : getCenterX();
    if (getCenterX() < target - 3.f) {
        vx = 1.f;
        facingLeft = false;
    } else if (getCenterX() > target + 3.f) {
        vx = -1.f;
        facingLeft = true;
    } else {
        vx = 0.f;
        exitAligned = true;
        x = target - width / 2.f;
    }
}

void Player::skillCooldownsAndLight()
{
    for (const std::unique_ptr<Skill>& skill : skills) {
        if (skill && skill->cooldownLeft > 0 && --skill->cooldownLeft == 0)
            skillReadyFlash = 30;
    }
    deflectGlow = countDown(deflectGlow);
    emitLight();
    if (dead)
        removeStatusEffect(FIRE_SHIELD);
    else if (hasStatusEffect(FIRE_SHIELD))
        stepFireShield();
}

void Player::stepTelepathicLinks()
{
    auto& links = telepathicTargets;
    links.erase(std::remove(links.begin(), links.end(), nullptr), links.end());
    const std::vector<std::shared_ptr<Unit>> current = links;
    for (const std::shared_ptr<Unit>& unit : current) {
        ++unit->telepathicCounter;
        const int row0 = static_cast<int>(std::floor(getCenterY() / 16.f));
        const int column0 = static_cast<int>(std::floor(getCenterX() / 16.f));
        const int row1 = static_cast<int>(std::floor(unit->getCenterY() / 16.f));
        const int column1 = static_cast<int>(std::floor(unit->getCenterX() / 16.f));
        if (level != nullptr && hasLineOfSight(row0, column0, row1, column1))
            unit->telepathicCounter = 0;
        if (unit->telepathicCounter > 299)
            unit->detachTelepathically();
    }
}

void Player::stepAttachedProjectiles()
{
    const bool down = (isOutOfPlay() && !isSkeleton) || (stunned && onGround);
    if (down != liesDown) {
        const float shift = height * 0.5f * (down ? 1.f : -1.f);
        if (down) {
            LOG(L_DEBUG) << "Shifting projectiles attached to player.";
        }
        for (const std::shared_ptr<Entity>& projectile : targetProjectiles)
            if (projectile)
                projectile->y += shift;
        liesDown = down;
    }
    wasOutOfPlay = isOutOfPlay();
    if (wasOutOfPlay)
        ++deadTimer;
}

void Player::stepStatusVisuals()
{
    if (level == nullptr)
        return;
    if (hasStatusEffect(FIRE_ENCHANTED) && stepCounter % 15 == 0)
        level->addParticle(x + randomFloat() * width, y + randomFloat() * height, 5, 0, false);
    if (hasStatusEffect(ICE_ENCHANTED) && stepCounter % 20 == 0)
        level->addParticle(x + randomFloat() * width, y + randomFloat() * height, 10, 0, false);
    // One strike even when the counter is a multiple of both periods.
    if (hasStatusEffect(LIGHTNING_ENCHANTED) && (stepCounter % 300 == 0 || stepCounter % 650 == 0))
        level->electrifyWater(getCenterX(), getCenterY(), 4, 30, 3);
}

void Player::stepHeldDirections()
{
    updateRuneOrbs();
    stepsSinceUpHeld = heldUp ? 0 : stepsSinceUpHeld + 1;
    stepsSinceLeftHeld = heldLeft ? 0 : stepsSinceLeftHeld + 1;
    stepsSinceRightHeld = heldRight ? 0 : stepsSinceRightHeld + 1;
    // The sprint runs while a direction is held out of fluid; its end exhausts the player for what it used.
    if (sprintTimer > 0) {
        if (!(heldLeft || heldRight) || inFluid || --sprintTimer == 0)
            endSprint();
    }
}

void Player::stepEndOfStep()
{
    prevOnGround = onGround;
    wasOnGround = onGround;
    prevWallLeft = hitWallLeft;
    prevWallRight = hitWallRight;
    prevVx = vx;
    landingSpeed = vy;
    if (perks.roarCooldown > 0)
        --perks.roarCooldown;

    Unit::step();
    if (isServerSide && level != nullptr)
        inFluidServer = level->isPointInWater(getCenterX(), getCenterY());
    // Standing on ground the player no longer falls through the moving platform it dropped through.
    if (onGround)
        clearDropThroughBox();

    stepChaosBackground();
}

void Player::stepChaosBackground()
{
    if (chaosTimer > 0) {
        --chaosTimer;
        if (chaosTimer == 0 && level != nullptr) {
            level->playSound(getCenter(), playerIndex, "enemy/act1/goblin_king_stomp1.wav");
            LOG(L_DEBUG) << "Player::step"
                         << "Acolyte of Chaos Background triggers!";
            castChaos(0.f, 0);
        }
        return;
    }
    if (hasBackground(ACOLYTE_OF_CHAOS) && chaosCount > 0) {
        --chaosCount;
        chaosTimer = randomIntInRange(600, 3600);
    }
}
