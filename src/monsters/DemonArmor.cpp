/*
 * Drives a walking suit of armour that patrols until it sees a target, turns to face it, winds up
 * and lunges with a stab. The stab is a separate Weapon entity in the level, which setLevel()
 * creates, step() advances and releaseWeapon() gives up on death or a change of level. step()
 * first gathers turn and attack requests, then lets the running action decide the movement. A
 * client's copy runs the same step without deciding anything; setEntityState() brings its timers
 * and starts or cancels its stabs.
 */
#include "monsters/DemonArmor.h"

#include "base/Random.h"
#include "combat/Weapon.h"
#include "level/Level.h"
#include "monsters/CreatureKit.h"
#include "monsters/ReceivedState.h"
#include "net/events/NetEvent.h"
#include "net/events/ParticleNetEvent.h"
#include "resources/gfx/Sprite.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace {

constexpr const char* HURT_SOUND = "enemy/branch1/demon_armor_hurt.wav";
constexpr const char* CLANG_SOUND = "enemy/branch1/demon_armor_clang.wav";
constexpr const char* DEATH_SOUND = "enemy/branch1/demon_armor_death.wav";

// Frame counts of the sheets, used when the image itself is not at hand.
constexpr int ATTACK_FRAMES = 6;
constexpr int WALK_FRAMES = 8;
constexpr int DEAD_FRAMES = 6;
constexpr int HURT_FRAMES = 2;

} // namespace

DemonArmor::DemonArmor(float x, float y, bool startFacingLeft)
    : SpriteCreature(x, y, EntityType::DEMON_ARMOR, WIDTH, HEIGHT)
{
    // Its hits land on the whole suit, which stands nine pixels above its body.
    collisionBox.width = 17.f;
    collisionBox.height = 24.f;
    collisionBox.offsetX = -1.f;
    collisionBox.offsetY = -9.f;
    altHitboxEnabled = true;
    // Knock-back reaches it at 40 %.
    mass = 0.4f;
    forceFactor = 0.4f;
    removeWhenDead = false;
    isCreature = true;
    facingLeft = startFacingLeft;
    initSprites();
}

DemonArmor::~DemonArmor() = default;

// Sets the fighting values rather than images, and refills health on each call. In new game plus,
// health and stab damage double and speed rises from 0.3 to 0.45. The cast drops fractions: 5 *
// 1.5 gives a stab of 7.
void DemonArmor::initSprites()
{
    const float f = hpMultiplier;
    hp = maxHp = 56.f * f;
    speed = 0.3f;
    stabDamage = static_cast<std::int32_t>(5.f * damageMultiplier);
    if (newGamePlus) {
        hp = maxHp = 112.f * f;
        speed = 0.45f;
        stabDamage = static_cast<std::int32_t>(10.f * damageMultiplier);
    }
}

// Needs a shared_ptr owner because of shared_from_this(), so the constructor cannot do this work.
// The old spear is given up first; with a null level it ends there, without a new one.
void DemonArmor::setLevel(Level* newLevel)
{
    releaseWeapon();
    Monster::setLevel(newLevel);
    if (newLevel == nullptr)
        return;
    const creature::SheetMaker make(*this, 48, 48);
    attackSprite = make("monster/demon_knight/attack.png", -1, 3, false, ATTACK_FRAMES);
    walkSprite = make("monster/demon_knight/walk.png", -1, 4, true, WALK_FRAMES);
    deadSprite = make("monster/demon_knight/dead.png", -1, 5, false, DEAD_FRAMES);
    hurtSprite = make("monster/demon_knight/hurt.png", -1, 4, false, HURT_FRAMES);
    currentSprite = walkSprite.get();

    const auto spear = std::make_shared<Weapon>(STAB_SCRIPT, "");
    std::shared_ptr<Entity> added = spear;
    newLevel->addEntity(added);
    spear->team = team;
    spear->setParent(std::static_pointer_cast<Unit>(shared_from_this()));
    // Only a weak reference is kept, so every use has to lock it and cope with a spear that is
    // gone.
    weapon = spear;
}

// The reference is reset on the first call, so the repeated calls from step() on a dead body do
// nothing more.
void DemonArmor::releaseWeapon()
{
    const std::shared_ptr<Weapon> spear = weapon.lock();
    weapon.reset();
    if (!spear)
        return;
    if (spear->attacking)
        spear->cancelAttack();
    spear->dead = true;
}

// False during the wind-up and whenever there is no spear; only a swing in progress counts.
bool DemonArmor::stabbing() const
{
    const std::shared_ptr<Weapon> spear = weapon.lock();
    return spear && spear->attacking;
}

void DemonArmor::startStab()
{
    if (const std::shared_ptr<Weapon> spear = weapon.lock())
        spear->startSwing(stabDamage + strengthBonus, false, team, 0.f);
}

// ---- The step (the authority's, and a client's copy's without the decisions) ----

void DemonArmor::step()
{
    if (dead) {
        vx *= 0.7f;
        targetable = false;
        // updateSprite() shows the death sprite only on the ground, so a body killed in the air
        // must land and play it through before it is removed.
        if (deadSprite && deadSprite->isFinished())
            removeWhenDead = true;
        releaseWeapon();
    } else {
        requestRetarget(240.f, true, {});
        const bool ledgeAhead = onGround && creature::groundEndsAhead(*this);
        const bool visible = target && canSeeTarget(target, 20);
        // The cooldown is set when the stab starts but stands still until the swing is over, so
        // its full length separates the end of one stab from the next wind-up.
        if (attackCooldown > 0 && !stabbing() && windUpTimer == 0)
            --attackCooldown;

        // The chain below only records wishes. A stab or wind-up in progress outranks them further
        // down, so a request made then is lost and must be made again on a later step.
        bool turnRequest = false;
        bool attackRequest = false;
        if (stunTimer > 0) {
            --stunTimer;
            vx *= 0.3f;
        } else if (turnTimer != 0) {
            --turnTimer;
            vx *= 0.5f;
            // The facing flips at the end of the turn, so until then the front, and with it the
            // guard in hurt(), stays on the old side.
            if (turnTimer == 0)
                facingLeft = !facingLeft;
        } else if (isClientSide) {
            // The copy's turns and stabs arrive with the states.
        } else if (!visible) {
            // With no target in sight it walks on and turns round at ledges.
            turnRequest = ledgeAhead;
        } else {
            const float dx = target->getCenterX() - getCenterX();
            const float dy = target->getCenterY() - getCenterY();
            const bool targetLeft = dx < 0.f;
            // A target exactly above or below has dx = 0 and no side, so it does not cause a turn.
            if (targetLeft != facingLeft && dx != 0.f) {
                turnRequest = true;
            } else if (onGround) {
                // A step one tile high between it and its target: it hops up.
                const float fx = facingLeft ? x - 2.f : x + width + 2.f;
                // Probes 2 pixels ahead: solid at the feet but free 4 pixels above its top means
                // an obstacle it can hop over. The hop also needs the wall contact on that side.
                const bool step = level != nullptr && !level->isWorldPointSolid(fx, y - 4.f)
                    && level->isWorldPointSolid(fx, y + height - 1.f);
                if (step && (targetLeft ? hitWallLeft : hitWallRight))
                    vy = -2.5f;
                else
                    attackRequest = std::fabs(dx) < REACH_X && std::fabs(dy) < REACH_Y;
            }
        }

        const float ahead = facingLeft ? -1.f : 1.f;
        if (stabbing()) {
            // For the first LUNGE_STEPS of a swing it drives forward at a fixed speed while on the
            // ground; after that the speed fades by 8 % a step.
            if (swingSteps < LUNGE_STEPS) {
                if (onGround)
                    vx = LUNGE_SPEED * ahead;
            } else {
                vx *= 0.92f;
            }
            ++swingSteps;
        } else if (windUpTimer > 0) {
            vx = -0.5f * ahead;
        } else if (turnRequest) {
            turnTimer = TURN_STEPS;
            vx = 0.f;
        } else if (attackRequest && attackCooldown == 0) {
            windUpTimer = WIND_UP_STEPS;
        } else {
            // Walking speed builds up by 0.09 a step: from rest 0.09, 0.18, 0.27, then held at
            // 0.3.
            vx = std::clamp(vx + 0.09f * ahead, -speed, speed);
        }

        if (windUpTimer > 0) {
            // Resetting on every step of the wind-up holds the attack sprite at its start until
            // the stab begins.
            if (attackSprite)
                attackSprite->resetAnimation();
            if (--windUpTimer == 0) {
                startStab();
                attackCooldown = STAB_COOLDOWN;
                swingSteps = 0;
            }
        }
        // Comes after startStab(), so a new stab gets its first advance in the same step that ends
        // the wind-up.
        if (const std::shared_ptr<Weapon> spear = weapon.lock(); spear && spear->attacking)
            spear->stepAttack(facingLeft, false);
    }

    vy += getGravity();
    creature::walkInCredits(*this);
    x += vx;
    y += vy;
    updateSprite();
    if (currentSprite != nullptr && !frozen)
        currentSprite->animate();
    Monster::step();
}

// ---- Contacts and hits ----

void DemonArmor::doCollision(const std::shared_ptr<Entity>& other)
{
    // Only a living player whose top is lower than its own pushes it, by 0.1 away from the
    // player's centre.
    if (!other || other->type != EntityType::PLAYER || other->dead || other->y <= y)
        return;
    vx += getCenterX() > other->getCenterX() ? 0.1f : -0.1f;
}

bool DemonArmor::ignoresCollisionWith(const std::shared_ptr<Entity>& other)
{
    // Applies to every cultist, not only the one that summoned it.
    return other && other->type == EntityType::CULTIST;
}

// Works on a copy, so the caller's info keeps its damage. Facing left at x = 100, a physical hit
// from a source at 80 is blocked and does 1 damage; from 120 it does its full damage. The guard is
// open during a stab, and against other damage types or hits without a source.
int DemonArmor::hurt(DamageInfo& info)
{
    DamageInfo taken = info;
    bool blocked = false;
    if (info.type == DamageType::PHYSICAL && !stabbing() && info.source) {
        const float sourceX = info.source->getCenterX();
        blocked = facingLeft ? sourceX < getCenterX() : sourceX > getCenterX();
    }
    if (blocked) {
        vx *= 0.1f;
        taken.damage = 1;
    }
    const int result = creature::takeHurt(*this, taken);
    // Any result other than 1 is passed on with no sound, no particles and no change of
    // hurtToggle.
    if (result != 1)
        return result;
    if (level != nullptr && !isClientSide) {
        const sf::Vector2f corner(x, y);
        auto burst = [&](int count) {
            std::shared_ptr<Entity> event
                = makeParticleNetEvent(corner, sf::Vector2f(width, height), 0, count, 0, false);
            level->addEntity(event);
        };
        if (dead) {
            burst(5);
            level->playSound(corner, NetEvent::NO_ORIGINATOR, DEATH_SOUND);
        } else if (blocked) {
            level->playSound(corner, NetEvent::NO_ORIGINATOR, CLANG_SOUND);
        } else if (taken.damage > 1) {
            burst(3);
            level->playSound(corner, NetEvent::NO_ORIGINATOR, HURT_SOUND);
        }
    }
    hurtToggle = !hurtToggle;
    return 1;
}

void DemonArmor::stun()
{
    // A stab cannot be interrupted. Otherwise the stun drops a turn in progress without flipping
    // the facing, while a wind-up keeps counting.
    if (stabbing())
        return;
    stunTimer = STUN_STEPS;
    turnTimer = 0;
}

void DemonArmor::applyPhysics()
{
    Unit::applyPhysics();
    updateSprite();
}

// ---- Replicated state ----

EntityState& DemonArmor::getEntityState()
{
    EntityState& out = Unit::getEntityState();
    std::uint32_t flags = 0;
    // The order of the bits and the places of the bytes must match the reads in setEntityState();
    // a change here needs the same change there.
    creature::FlagWriter(flags)
        .bit(dead)
        .bit(targetable)
        .bit(removeWhenDead)
        .bit(facingLeft)
        .bit(stabbing())
        .bit(hurtToggle)
        .bit(onGround)
        .byte(2, stunTimer)
        .byte(3, windUpTimer);
    out.flags = flags;
    std::uint32_t flags2 = 0;
    creature::FlagWriter(flags2).byte(3, turnTimer);
    out.flags2 = flags2;
    return out;
}

void DemonArmor::setEntityState(const EntityState& received)
{
    // A refused state returns before anything is written, so the copy keeps its last values.
    if (!creature::takesState(*this, received, "DemonArmor::setEntityState", refusalLogged))
        return;
    Unit::setEntityState(received);
    creature::FlagReader flags(received.flags);
    dead = flags.bit();
    targetable = flags.bit();
    removeWhenDead = flags.bit();
    facingLeft = flags.bit();
    const bool stabbingThere = flags.bit();
    hurtToggle = flags.bit();
    onGround = flags.bit();
    stunTimer = flags.byte(2);
    windUpTimer = flags.byte(3);
    turnTimer = creature::FlagReader(received.flags2).byte(3);
    // Only a difference between the received flag and the local spear acts: a swing missing here
    // is started with the same values as in step(), and one that is over there is cancelled. A
    // swing already running on both sides is not restarted.
    if (stabbingThere && !stabbing() && !dead) {
        startStab();
        attackCooldown = STAB_COOLDOWN;
        swingSteps = 0;
    } else if (!stabbingThere && stabbing()) {
        if (const std::shared_ptr<Weapon> spear = weapon.lock())
            spear->cancelAttack();
    }
    if (dead)
        releaseWeapon();
}

// ---- Drawing ----

void DemonArmor::updateSprite()
{
    // The sprites are made together in setLevel(), so this one test covers the others too.
    if (!walkSprite)
        return;
    Sprite* sprite = walkSprite.get();
    if (dead) {
        sprite = onGround ? deadSprite.get() : hurtSprite.get();
    } else if (stabbing() || windUpTimer > 0) {
        sprite = attackSprite.get();
        // The spear's keyframe picks the picture, keeping the suit in time with the blade; a
        // negative frame becomes 0.
        if (const std::shared_ptr<Weapon> spear = weapon.lock(); spear && spear->attacking)
            sprite->setFrame(std::max(spear->getKeyframeSpriteFrame(), 0));
    } else if (stunTimer > 0) {
        sprite = hurtSprite.get();
    }
    currentSprite = sprite;
    float lift = 0.f;
    // The factor is PI / 15, so the hop is zero at 15 and at 0 and highest midway. At turnTimer 5
    // the lift is -4 * sin(60 degrees), about -3.5 pixels, and negative is up.
    if (turnTimer > 0)
        lift = -4.f * std::sin(static_cast<float>(turnTimer) * 0.20943953f); // a hop of up to 4 pixels
    else if (windUpTimer > 0)
        lift = randomFloat() * 2.f - 1.f; // it shakes as it draws back
    creature::showLit(*sprite, facingLeft, brightness);
    // It stands on the bottom of its box.
    sprite->setPosition(getCenterX(), y + height - static_cast<float>(sprite->getFrameHeight()) / 2.f + lift);
    sprite->setPaused(frozen);
}

std::string DemonArmor::describeState() const
{
    std::ostringstream text;
    if (dead)
        text << "dead";
    else if (stabbing())
        text << "stabbing";
    else if (windUpTimer > 0)
        text << "winding up " << windUpTimer;
    else if (turnTimer > 0)
        text << "turning " << turnTimer;
    else
        text << "walking";
    text << (facingLeft ? " facing left" : " facing right");
    // Added apart from the chain above, because a stun can overlap a wind-up.
    if (stunTimer > 0)
        text << " stunned " << stunTimer;
    return text.str();
}
