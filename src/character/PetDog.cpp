// The dog's behaviour on the authority (following lives in PetDogFollow.cpp; stats, state and drawing in
// PetDogStats.cpp, PetDogState.cpp and PetDogDrawing.cpp).
#include "character/PetDog.h"

#include "base/Log.h"
#include "base/Random.h"
#include "combat/SpellEntity.h"
#include "combat/Weapon.h"
#include "entity/StatusEffect.h"
#include "level/Level.h"
#include "net/events/NetEvent.h"
#include "net/events/ParticleNetEvent.h"
#include "player/Player.h"
#include "resources/ResourceManager.h"
#include "resources/gfx/Sprite.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace {

// The recall timer counts down one per step, so a call lasts 160 steps at most. With the limit
// below, a second whistle makes the dog stay only while 101 to 160 steps are left, that is in the
// first 60.
constexpr std::int32_t RECALL_STEPS = 160;
// A whistle with more than this left of the recall tells the dog to stay.
constexpr std::int32_t STAY_WHISTLE_ABOVE = 100;
constexpr std::int32_t REVIVE_STEPS = 60;
constexpr std::int32_t BITE_COOLDOWN = 60;
constexpr std::int32_t LUNGE_COOLDOWN = 185;
// The wind-up before scaling: stepCombat multiplies it by agilityFactor, so a factor of 0.5 gives
// 20 steps.
constexpr std::int32_t LUNGE_WINDUP_STEPS = 40;
constexpr std::int32_t HURT_FLASH_STEPS = 15;
constexpr std::int32_t AIRBORNE_GRACE_STEPS = 20;
constexpr float RETARGET_DISTANCE = 240.f;
constexpr int COMBAT_SIGHT_TILES = 11;
// The square of 16 pixels, compared with dx * dx + dy * dy so that no root is needed.
constexpr float BITE_DISTANCE_SQUARED = 256.f;
constexpr float LUNGE_SPEED = 4.f;
// Compared with the sum of the horizontal and vertical distances, not with the straight line: 40
// across and 20 down is inside, 40 across and 30 down is outside.
constexpr float AURA_DISTANCE = 64.f;
constexpr int WARP_PARTICLE = 16;
constexpr int REVIVE_PARTICLE = 17;

// The state is held as a plain integer, so a value outside the enum can reach this and prints as a
// question mark.
const char* stateName(std::int32_t state)
{
    switch (state) {
    case PetDog::STATE_FOLLOW:
        return "follow";
    case PetDog::STATE_COMBAT:
        return "combat";
    case PetDog::STATE_THROWN:
        return "thrown";
    case PetDog::STATE_STAY:
        return "stay";
    default:
        return "?";
    }
}

} // namespace

PetDog::PetDog(float x, float y)
    : Monster(x - WIDTH / 2.f, y - HEIGHT / 2.f, EntityType::PET_DOG, WIDTH, HEIGHT)
{
    team = 0;
    depth = 4;
    // A dead dog has to stay in the level, since its owner can still revive it by contact or by
    // picking it up.
    removeWhenDead = false;
    networked = true;
    alwaysLit = true;
    isCarryable = true;
    updateStats(true);
}

PetDog::~PetDog() = default;

std::shared_ptr<PetDog> PetDog::make(float x, float y)
{
    return std::make_shared<PetDog>(x, y);
}

// ---- Level ----

void PetDog::setLevel(Level* newLevel)
{
    Monster::setLevel(newLevel);
    // The level's entity list holds the weapons, so dropping the weak reference alone would leave
    // the old ones there. They are marked dead first. This also runs when the dog leaves a level
    // for none.
    for (std::weak_ptr<Weapon>* weapon : { &biteWeapon, &lungeWeapon }) {
        if (const std::shared_ptr<Weapon> held = weapon->lock())
            held->dead = true;
        weapon->reset();
    }
    if (newLevel != nullptr) {
        // The scripts pace their keyframes by the bite and jump-attack sheets, frame for frame. Both weapons belong
        // to the new level's entity list; the dog only refers to them, and makes them anew on every floor it
        // enters.
        const auto lunge = std::make_shared<Weapon>("pet-dog-lunge", "");
        const auto bite = std::make_shared<Weapon>("pet-dog-bite", "");
        // shared_from_this needs a shared_ptr that already owns the dog, so a dog must come from
        // make or another make_shared before it enters a level.
        const std::shared_ptr<Unit> self = std::static_pointer_cast<Unit>(shared_from_this());
        for (const std::shared_ptr<Weapon>& weapon : { lunge, bite }) {
            std::shared_ptr<Entity> added = weapon;
            newLevel->addEntity(added);
            weapon->team = team;
            weapon->setParent(self);
        }
        lungeWeapon = lunge;
        biteWeapon = bite;
        dead = false;
        resting = false;
        // A new floor ends every effect but regeneration, poison and death. Ending one may add another, so the
        // list is walked by index.
        for (std::size_t i = 0; i < statusEffects.size(); ++i) {
            StatusEffect* effect = statusEffects[i].get();
            if (effect == nullptr)
                continue;
            const bool kept = effect->type == STATUS_REGENERATION || effect->type == STATUS_POISONED
                || effect->type == STATUS_DEAD;
            if (!kept)
                effect->startOrEndEffect(false);
        }
        // Runs after the effects have ended, so the full heal works from values without them.
        updateStats(true);
    }
    revivesThisFloor = 0;
    lungeWindup = 0;
    reviveCountdown = 0;
    recallTimer = 0;
    // Written directly instead of through setState; the timers above are cleared for the new floor
    // whatever the dog was doing.
    if (state == STATE_STAY)
        state = STATE_FOLLOW;
}

// ---- The authority's step ----

void PetDog::step()
{
    if (thrownTimer > 0)
        --thrownTimer;
    if (hurtFlash > 0)
        --hurtFlash;
    Monster::step();

    // Counted before the branches below, so on the step where the countdown reaches 0 the dog is
    // no longer dead and already behaves as a living one. The upward speed gives it a small hop.
    if (reviveCountdown > 0) {
        --reviveCountdown;
        if (reviveCountdown == 0) {
            dead = false;
            hp = maxHp;
            vy = -3.f;
        }
    }
    const bool carried = isHeld();
    if (carried) {
        if (const auto carrier = std::dynamic_pointer_cast<Unit>(pickedUpBy.lock()))
            facingLeft = carrier->facingLeft;
    }

    // A swallowed dog neither looks for targets nor moves by its state, and a throw ends here,
    // because stepThrown is not reached to end it.
    if (!swallowedBy.expired()) {
        cancelLunge();
        stopBouncing();
        bouncyThrow = false;
        if (state == STATE_THROWN)
            setState(STATE_FOLLOW);
    } else if (dead) {
        requestRetarget(RETARGET_DISTANCE, true, {});
        stopBouncing();
        cancelLunge();
        cancelBite();
        lungeWindup = 0;
        vx *= 0.9f;
    } else {
        requestRetarget(RETARGET_DISTANCE, true, {});
        switch (state) {
        case STATE_FOLLOW:
            stopBouncing();
            follow();
            // A recall blocks the way into combat as well as ending a fight further down; without
            // this test the dog would switch between the two states on every step of the recall.
            // The path is dropped because it led to the owner.
            if (target && recallTimer == 0 && !carried) {
                setState(STATE_COMBAT);
                path.clear();
            }
            break;
        case STATE_COMBAT:
            stopBouncing();
            stepCombat();
            break;
        case STATE_THROWN:
            stepThrown();
            break;
        default:
            break;
        }
        // A carried dog may bark whatever its state, so this stands outside the switch.
        if (state == STATE_STAY || carried)
            stepBark();
        // A recall ends a fight.
        if (state != STATE_STAY && state != STATE_FOLLOW && state != STATE_THROWN && recallTimer > 0)
            setState(STATE_FOLLOW);
        if (!carried)
            stepAttacks();
    }

    if (recallTimer > 0)
        --recallTimer;
    // The carrier decides where a held dog is, so gravity is left out for it.
    if (!carried)
        stepVerticalMotion();
    if (vy > 0.f && !onGround && !inWater && std::fabs(vx) < 0.1f)
        vx = facingLeft ? -0.1f : 0.1f;

    // The speed is applied after every branch has had its say, so a leap started in this step also
    // moves the dog in this step.
    x += vx;
    y += vy;
    updateSprite();
    revealAround();
    updateAura();
    // Kept when the target is lost, because a chained lunge in stepAttacks still needs somebody to
    // aim at. It is a strong reference and holds that unit until another target replaces it.
    if (target)
        lastTarget = target;
}

// Advances one weapon at a time, the bite before the lunge. Only when neither runs does the speed
// turn the dog, so an attack keeps the side it was aimed at. Speeds from -0.4 to 0.4 leave the
// facing alone, which stops a nearly still dog from flickering.
void PetDog::stepAttacks()
{
    if (const std::shared_ptr<Weapon> bite = biteWeapon.lock(); bite && bite->attacking) {
        bite->stepAttack(facingLeft, false);
        return;
    }
    if (const std::shared_ptr<Weapon> lunge = lungeWeapon.lock(); lunge && lunge->attacking) {
        // The lunge's pose follows the flight: rising fast, rising, falling, falling fast.
        const std::uint8_t pose = vy < -1.f ? 0 : vy < 0.f ? 1 : vy <= 1.f ? 2 : 3;
        if (pose < lunge->getKeyframeCount())
            lunge->setCurrentKeyframe(pose);
        lunge->stepAttack(facingLeft, false);
        // Counts the flight because a floating dog may never touch ground: its lunge is cut off
        // once more than 60 steps have passed.
        ++lungeSteps;
        if (lunge->isHitLanded())
            ++lungeHits;
        // lungeHits goes up on each step where the weapon reports a landed hit, so the next leap
        // starts on the eleventh such step. startLunge resets the count and uses up one of
        // lungesLeft.
        if (lungeHits > 10 && lungesLeft > 0 && lastTarget) {
            lunge->cancelAttack();
            startLunge(lastTarget);
        } else if (onGround || (inWater && vy > 0.f) || (floating && lungeSteps > 60)) {
            lunge->cancelAttack();
        }
        return;
    }
    if (vx < -0.4f)
        facingLeft = true;
    else if (vx > 0.4f)
        facingLeft = false;
}

void PetDog::stepVerticalMotion()
{
    const float gravity = getGravity();
    if (inWater) {
        airborneGrace = 0;
        vx *= 0.99f;
        vy = std::min(vy + gravity * 2.f / 3.f, 4.f * gravity);
    } else if (floating) {
        if (dead)
            vy += gravity * 0.5f;
        vx *= 0.99f;
        vy *= 0.99f;
    } else {
        // Set to 20 on each airborne step and lowered at once below, so it reads 19 in the air and
        // takes 19 steps on the ground to run out.
        if (!onGround)
            airborneGrace = AIRBORNE_GRACE_STEPS;
        vy += gravity;
    }
    if (airborneGrace > 0)
        --airborneGrace;
}

void PetDog::updateAura()
{
    if (!ownerPerks.petCommandAura)
        return;
    const std::shared_ptr<Player> master = owner.lock();
    if (!master)
        return;
    const bool inAura = std::fabs(master->getCenterX() - getCenterX()) + std::fabs(master->getCenterY() - getCenterY())
        < AURA_DISTANCE;
    // The stats are recomputed only when the dog crosses the edge of the aura, and without
    // healing, so walking in and out does not restore hit points.
    if (inAura != auraActive) {
        auraActive = inAura;
        updateStats(false);
    }
}

// ---- Combat ----

void PetDog::stepCombat()
{
    // While a lunge winds up, a target that dies or hides is still kept: setState refuses to leave
    // combat during a wind-up, and startLunge needs a unit to aim at.
    const bool lost = !target
        || (lungeWindup == 0
            && (target->dead || (!target->alwaysLit && target->brightness <= 0.01f)
                || !canSeeTarget(target, COMBAT_SIGHT_TILES)));
    if (lost) {
        target.reset();
        setState(STATE_FOLLOW);
        return;
    }
    if (biteCooldown > 0)
        --biteCooldown;
    if (lungeCooldown > 0)
        --lungeCooldown;
    const float dx = target->getCenterX() - getCenterX();
    const float dy = target->getCenterY() - getCenterY();

    // With the target more than 8 pixels lower, the dog is pushed 2 pixels down into its platform
    // to drop towards it. A wind-up holds it in place.
    if (dy > 8.f && onGround && onPlatform && lungeWindup == 0)
        y += 2.f;
    if (biteRunning()) {
        vx *= 0.8f;
        return;
    }
    if (lungeRunning())
        return;

    // The dog brakes and keeps turning to its target only while more than 30 steps are left. A
    // full wind-up of 40 therefore tracks for nine steps and then holds its side, though
    // startLunge aims at where the target is at the leap.
    if (lungeWindup > 0) {
        --lungeWindup;
        if (lungeWindup > 30)
            facingLeft = dx < 0.f;
        vx *= 0.8f;
        if (lungeWindup == 0) {
            // startLunge takes one off before it leaps, so 3 means three leaps in all, the first
            // included.
            lungesLeft = ownerPerks.petMultiLunge ? 3 : 1;
            startLunge(target);
        }
        return;
    }
    // The lunge is tested before the bite, so a dog with the perk prefers it whenever its cooldown
    // is over, at any distance at which the target is still seen.
    if (ownerPerks.petLunge && lungeCooldown == 0) {
        // From 20 dexterity on the agility factor is 0 or below; the wind-up still takes a step, or the dog
        // would arm the lunge again every step and never bite.
        lungeWindup = std::max(1, static_cast<std::int32_t>(agilityFactor * static_cast<float>(LUNGE_WINDUP_STEPS)));
        facingLeft = dx < 0.f;
        return;
    }

    const float d2 = dx * dx + dy * dy;
    if (biteCooldown != 0) {
        // Between bites the dog backs off.
        if (d2 < BITE_DISTANCE_SQUARED && dx < -1.f && !hitWallRight)
            vx = std::min(vx + 0.1f, maxSpeed);
        else if (d2 < BITE_DISTANCE_SQUARED && dx > 1.f && !hitWallLeft)
            vx = std::max(vx - 0.1f, -maxSpeed);
        else
            vx *= 0.9f;
        return;
    }
    // A target narrower than the dog and wholly within its width is not bitten yet; the dog first
    // steps away from the target's centre. With dx at 2 it moves left.
    if (target->x > x && target->x + target->width < x + width) {
        vx = dx >= 0.f ? -1.f : 1.f;
        return;
    }
    if (d2 < BITE_DISTANCE_SQUARED) {
        if (const std::shared_ptr<Weapon> bite = biteWeapon.lock(); bite && !bite->attacking) {
            facingLeft = dx < 0.f;
            const auto [damage, critical] = rollAttack();
            // The swing takes its damage and critical roll now, once per bite. An agility factor
            // of 0.6 adds a speed bonus of 0.4 below.
            bite->startSwing(damage, critical, team, 0.f);
            bite->speedBonus = 1.f - agilityFactor;
            biteCooldown = BITE_COOLDOWN;
            vx *= 0.5f;
        }
        return;
    }
    // A target wholly above the dog counts as reached within 16 pixels to the side, otherwise
    // within 3. With dx at 10 the dog runs right at a target on its level but keeps its speed
    // under one overhead. A wall in its way makes it jump.
    const float reach = target->y + target->height < y ? 16.f : 3.f;
    if (dx < -reach) {
        vx = -1.f;
        if (onGround && hitWallLeft)
            vy = -3.f;
    } else if (dx > reach) {
        vx = 1.f;
        if (onGround && hitWallRight)
            vy = -3.f;
    }
}

// Strength from effects is added before the doubling: 8 attack power and 2 bonus give 10, or 20 on
// a critical hit.
std::pair<int, bool> PetDog::rollAttack() const
{
    const bool critical = randomCanonical() < critChance;
    const int damage = attackPower + strengthBonus;
    return { critical ? damage * 2 : damage, critical };
}

void PetDog::startLunge(const std::shared_ptr<Unit>& unit)
{
    --lungesLeft;
    playSharedSound("misc/dog_bark2.wav");
    const auto [damage, critical] = rollAttack();
    if (const std::shared_ptr<Weapon> lunge = lungeWeapon.lock())
        lunge->startSwing(damage, critical, team, 0.f);
    // stepAttacks runs later in the same step and cancels a lunge that is on the ground, so the
    // flag has to be cleared here or the leap would end at once.
    onGround = false;
    // Aimed 8 pixels above the target's centre, so the dog leaps at it.
    sf::Vector2f direction(unit->getCenterX() - getCenterX(), unit->getCenterY() - getCenterY() - 8.f);
    const float length = std::sqrt(direction.x * direction.x + direction.y * direction.y);
    // Scaled to length 1 so each leap has the same speed. A target 30 to the right and 32 up gives
    // (30, -40), length 50 and a speed of (2.4, -3.2). With almost no distance the division is
    // skipped and the speed stays near zero.
    if (length >= 1e-9f)
        direction /= length;
    vx = LUNGE_SPEED * direction.x;
    vy = LUNGE_SPEED * direction.y;
    if (direction.x < 0.f)
        facingLeft = true;
    else if (direction.x > 0.f)
        facingLeft = false;
    lungeCooldown = LUNGE_COOLDOWN;
    lungeSteps = 0;
    lungeHits = 0;
}

// ---- Throw ----

void PetDog::onThrown(bool bouncy)
{
    // The time the dog must spend landed, not its flight: stepThrown counts it on the ground or in
    // water, and all the time for a floating dog.
    landingTimer = floating ? 90 : 20;
    // Written directly because setState would refuse a dog that is already in the thrown state.
    state = STATE_THROWN;
    if (bouncy) {
        bounces = true;
        bouncyThrow = true;
    }
    thrownTimer = 30;
    // Each throw may strike every enemy anew; doCollision skips those still listed from the last
    // one.
    hitCooldowns.clear();
}

void PetDog::returnFromThrow()
{
    // A dog caught in mid-flight stored the thrown state as the one to return to. Going back to it
    // would never end the throw, so it follows instead.
    if (returnState == STATE_THROWN)
        returnState = STATE_FOLLOW;
    state = returnState;
}

void PetDog::stepThrown()
{
    if (floating) {
        if (landingTimer > 0)
            --landingTimer;
        if (landingTimer == 0)
            returnFromThrow();
    } else if (onGround) {
        if (landingTimer > 0)
            --landingTimer;
        vx *= 0.9f;
        if (landingTimer == 0)
            returnFromThrow();
        // The first landing ends the bounce: what is left of the vertical speed is cut to 0.3 and
        // both bounce flags go off.
        if (bounces) {
            bounces = false;
            vy *= 0.3f;
        }
        bouncyThrow = false;
    } else if (inWater) {
        if (landingTimer > 0)
            --landingTimer;
        vx *= 0.98f;
        if (landingTimer == 0)
            returnFromThrow();
        bouncyThrow = false;
        bounces = false;
    } else {
        if (bounces && (hitWallLeft || hitWallRight))
            vx *= 0.9f;
        // In the air the dog keeps at least 0.5 of sideways speed, in the direction it faces, so
        // it does not hang against a wall or drop straight down.
        if (std::fabs(vx) < 0.5f)
            vx = facingLeft ? -0.5f : 0.5f;
    }
}

// ---- Bark ----

void PetDog::stepBark()
{
    const bool carried = isHeld();
    stopBouncing();
    vx *= onGround ? 0.15f : 0.35f;
    if (barkCooldown > 0)
        --barkCooldown;
    // On the ground a dog that is not carried can always bark at a living target. Carried, or in
    // the air, it needs the perk.
    if (!target || target->dead || !((!carried && onGround) || ownerPerks.petBarkWhileCarried))
        return;
    const float range = ownerPerks.petLoudBark ? 58.f : 48.f;
    const float dx = target->getCenterX() - getCenterX();
    const float dy = target->getCenterY() - getCenterY();
    if (!carried)
        facingLeft = dx < 0.f;
    // The range is the sum of both distances: a target 30 across and 20 down is at 50, within the
    // loud bark's 58 but outside the plain 48.
    if (barkCooldown != 0 || std::fabs(dx) + std::fabs(dy) >= range)
        return;
    if (level != nullptr) {
        const auto bark = std::make_shared<SpellEntity>(
            SpellEntity::BARK, team, getCenterX(), getCenterY(), facingLeft, shared_from_this());
        bark->centerAt(getCenterX(), getCenterY());
        std::shared_ptr<Entity> added = bark;
        level->addEntity(added);
        bark->setScale(ownerPerks.petLoudBark ? 1.f : 0.7f);
    }
    playSharedSound("misc/dog_bark.wav");
    barkCooldown = ownerPerks.petFrequentBark ? 90 : 120;
    if (Sprite* sprite = sprites[SPRITE_BARK].get())
        sprite->resetAnimation();
}

// ---- Whistle, state, revival ----

bool PetDog::setState(std::int32_t newState)
{
    if (newState == state) {
        LOG(L_ERROR) << "PetDog::setState"
                     << " Attempting to set state to already set state: " << newState;
        return false;
    }
    // Leaving combat here would strand the wind-up, which only stepCombat counts down. A caller
    // that must leave has to clear lungeWindup first or try again on a later step.
    if (state == STATE_COMBAT && lungeWindup != 0) {
        LOG(L_ERROR) << "PetDog::setState"
                     << " Attempted to swap states from STATE_COMBAT while preparing for a lunge.";
        return false;
    }
    state = newState;
    return true;
}

void PetDog::whistle()
{
    const std::shared_ptr<Player> master = owner.lock();
    auto playAtOwner = [&master](const char* name) {
        if (master)
            ResourceManager::playSoundAt(name, master->getCenterX(), master->getCenterY());
    };
    // Three cases by the time left. At 0 the whistle starts a recall and releases a staying dog;
    // from 1 to 100 it is ignored; above 100 it tells the dog to stay.
    if (recallTimer <= STAY_WHISTLE_ABOVE) {
        if (recallTimer == 0) {
            if (state == STATE_STAY)
                setState(STATE_FOLLOW);
            recallTimer = RECALL_STEPS;
            teleportedThisRecall = false;
            playAtOwner("player/dog_whistle.wav");
        }
        return;
    }
    if (state != STATE_STAY) {
        playAtOwner("player/dog_whistle2.wav");
        setState(STATE_STAY);
    }
}

void PetDog::warpToOwner()
{
    const std::shared_ptr<Player> master = owner.lock();
    if (!master)
        return;
    teleportTo(master->getCenter());
    // Stopped so that the speed of a long fall is not carried to the owner's side.
    vx = 0.f;
    vy = 0.f;
    if (level == nullptr)
        return;
    for (int i = 0; i < 10; ++i)
        level->addParticle(x + randomCanonical() * width, getCenterY(), WARP_PARTICLE, 0, false);
}

void PetDog::revive()
{
    LOG(L_DEBUG) << "PetDog::revive";
    // The dog stays dead during the countdown, so this count is what keeps the next contact or
    // pick-up from starting the revival again.
    ++revivesThisFloor;
    reviveCountdown = REVIVE_STEPS;
    if (isClientSide || level == nullptr)
        return;
    // The sparkle area starts 16 pixels above the dog and reaches down to its feet.
    std::shared_ptr<Entity> sparkle = makeParticleNetEvent(
        sf::Vector2f(x, y - 16.f), sf::Vector2f(width, height + 16.f), REVIVE_PARTICLE, 30, 0, false);
    level->addEntity(sparkle);
    playSharedSound("menu/confirm4.wav");
}

// ---- Hits and carrying ----

int PetDog::hurt(DamageInfo& info)
{
    if (state == STATE_THROWN)
        return 0;
    const float before = hp;
    const int result = Unit::hurt(info);
    if (result == 1) {
        // Whole points are compared, before the clamp below: a drop from 10.9 to 9.0 counts as 1
        // and passes without sound or flash.
        if (!isClientSide && static_cast<int>(before) - static_cast<int>(hp) > 1) {
            playSharedSound("misc/dog_hurt.wav");
            hurtFlash = HURT_FLASH_STEPS;
        }
        if (hp < 0.f)
            hp = 0.f;
    }
    return result;
}

void PetDog::doCollision(const std::shared_ptr<Entity>& other)
{
    if (!other)
        return;
    const std::shared_ptr<Player> master = owner.lock();
    if (dead && master && other == master && !isClientSide) {
        if (master->heldDown && revivesThisFloor == 0)
            revive();
        return;
    }
    if (state != STATE_THROWN || !other->isUnit || other->team == team || hitCooldowns.count(other) != 0)
        return;
    const std::shared_ptr<Unit> unit = std::dynamic_pointer_cast<Unit>(other);
    if (!unit)
        return;
    DamageInfo info(static_cast<int>(2.f * static_cast<float>(attackPower + strengthBonus) * damageMultiplier),
        static_cast<int>(DamageType::PHYSICAL), false, shared_from_this(), master);
    int result = 0;
    // The authority deals the damage. A client only asks whether the hit would count, except for
    // the player it controls, whom it hurts itself.
    if (!isClientSide) {
        result = unit->hurt(info);
    } else {
        result = unit->canBeHurt(info, false);
        if (result == 1 && unit->type == EntityType::PLAYER && unit->locallyControlled)
            result = unit->hurt(info);
    }
    if (result != 1)
        return;
    playSharedSound("player/stick_hit1.wav");
    sf::Vector2f push = unit->getCenter() - getCenter();
    const float length = std::sqrt(push.x * push.x + push.y * push.y);
    if (length >= 1e-9f)
        push /= length;
    unit->applyForce(push.x, push.y);
    unit->stun();
    // Only the presence of the entry is tested above, not its value.
    hitCooldowns[other] = 1;
    // A bouncy throw rebounds from its victim with 0.91 of its speed: 3 to the right becomes 2.73
    // to the left.
    if (bouncyThrow) {
        vx *= -0.91f;
        vy *= -0.91f;
    }
}

void PetDog::setPickedUp(const std::weak_ptr<Unit>& picker)
{
    // Must run before Unit::setPickedUp, since afterwards the dog counts as held and the first
    // moment of the pick-up can no longer be told.
    if (!isHeld() && !picker.expired() && dead && revivesThisFloor == 0)
        revive();
    Unit::setPickedUp(picker);
    if (!isHeld())
        return;
    // Remembered for returnFromThrow, so a dog that was told to stay goes on staying after it is
    // thrown.
    returnState = state;
    lungeWindup = 0;
    resting = false;
    bouncyThrow = false;
    bounces = false;
    cancelLunge();
    cancelBite();
}

// ---- The client's copy ----

void PetDog::interpolate()
{
    if (reviveCountdown > 0)
        --reviveCountdown;
    // Between updates the copy moves on by its last speed; a held dog is left where its carrier
    // puts it.
    if (!isHeld()) {
        x += vx;
        y += vy;
    }
    if (const std::shared_ptr<Weapon> bite = biteWeapon.lock(); bite && bite->attacking)
        bite->stepAttack(facingLeft, false);
    if (recallTimer > 0)
        --recallTimer;
    updateSprite();
    revealAround();
}

// ---- Small helpers ----

void PetDog::stopBouncing()
{
    bounces = false;
}

void PetDog::cancelLunge()
{
    if (const std::shared_ptr<Weapon> lunge = lungeWeapon.lock(); lunge && lunge->attacking)
        lunge->cancelAttack();
}

void PetDog::cancelBite()
{
    if (const std::shared_ptr<Weapon> bite = biteWeapon.lock(); bite && bite->attacking)
        bite->cancelAttack();
}

bool PetDog::lungeRunning() const
{
    const std::shared_ptr<Weapon> lunge = lungeWeapon.lock();
    return lunge && lunge->attacking;
}

bool PetDog::biteRunning() const
{
    const std::shared_ptr<Weapon> bite = biteWeapon.lock();
    return bite && bite->attacking;
}

void PetDog::revealAround()
{
    if (level == nullptr)
        return;
    Level::RevealEvent reveal;
    reveal.kind = Level::RevealEvent::FIELD_OF_VIEW;
    reveal.px = getCenterX();
    reveal.py = getCenterY();
    reveal.radius = 3.f;
    level->revealEvents.push_back(reveal);
}

void PetDog::playSharedSound(const char* name)
{
    // Clients stay silent here, so a sound is raised once, by the authority.
    if (!isClientSide && level != nullptr)
        level->playSound(getCenter(), NetEvent::NO_ORIGINATOR, name);
}

std::string PetDog::describeState() const
{
    std::ostringstream out;
    out << stateName(state) << " recall=" << recallTimer << " windup=" << lungeWindup << " lunges=" << lungesLeft
        << " revive=" << reviveCountdown << " path=" << path.size() << " requests=" << pathRequestCount;
    return out.str();
}
