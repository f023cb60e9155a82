/*
 * Runs a heavy monster as a small state machine (idle, walk, smash, jump) on the authority and
 * replays the outcome on a client's copy. Each authority step decides first, then advances the
 * smash weapon, then applies friction, gravity and movement, so a speed chosen by the decisions
 * takes effect in the same step. Hits feed back through a hurt countdown that halts decisions and
 * through a jump request. getEntityState packs the state, the countdown and one-shot events into a
 * flag word; setEntityState unpacks it in the same bit order, and interpolate acts on it without
 * deciding anything. setLevel creates the sprites and the weapon, so nothing is shown or struck
 * before it.
 */
#include "monsters/Golem.h"

#include "base/Log.h"
#include "base/Random.h"
#include "base/TileOf.h"
#include "combat/Weapon.h"
#include "level/Level.h"
#include "monsters/CreatureKit.h"
#include "monsters/StoneBody.h"
#include "monsters/Wisp.h"
#include "net/events/NetEvent.h"
#include "net/events/ParticleNetEvent.h"
#include "resources/gfx/Sprite.h"

#include <SFML/Graphics/Color.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>

namespace {

constexpr int TILE = 16;
constexpr const char* HURT_SOUND = "enemy/act2/golem_hurt.wav";
constexpr const char* LANDING_SOUND = "enemy/act1/goblin_king_stomp1.wav";

// Frame counts of the golem's sheets, used when the image itself is not at hand.
constexpr int WALK_FRAMES = 8;
constexpr int IDLE_FRAMES = 6;
constexpr int SMASH_FRAMES = 6;
constexpr int DEAD_FRAMES = 6;
constexpr int HURT_FRAMES = 2;
constexpr int JUMP_FRAMES = 4;

// The sprite sits this far above the body's centre: the body is the golem's legs and belly.
constexpr float SPRITE_LIFT = 9.f;

// Rounding toward zero agrees with the plain int casts used for rows below: a coordinate of -5
// gives tile 0, not -1.
int tileOf(float v) { return tiles::tileOf(v, tiles::Rounding::TowardZero); }

} // namespace

Golem::Golem(float x, float y)
    : SpriteCreature(x, y, EntityType::GOLEM, WIDTH, HEIGHT)
{
    // Its hits land on the whole stone body, which stands above and around its feet.
    collisionBox.width = 22.f;
    // Measured from the body's corner, the box overhangs the 15 px body by 3.5 px on both sides
    // (-3.5 + 22 = 18.5) and ends level with its feet (-9 + 24 = 15).
    collisionBox.height = 24.f;
    collisionBox.offsetX = -3.5f;
    collisionBox.offsetY = -9.f;
    altHitboxEnabled = true;
    forceFactor = 0.1f;
    mass = 0.1f;
    crushesSpikes = 1;
    removeWhenDead = false;
    experienceValue = 10;
    // A virtual call inside a constructor reaches this class's own version. The champion level is
    // usually set later, which is why setChampion runs the stat block again.
    initSprites();
}

Golem::~Golem() = default;

void Golem::setLevel(Level* newLevel)
{
    Monster::setLevel(newLevel);
    // The old smash is let go before a new one is made; otherwise it would stay alive in its level
    // with no golem referring to it. With a null level the golem ends up unarmed.
    releaseWeapon(false);
    if (newLevel == nullptr)
        return;
    // shared_from_this needs a shared_ptr that already owns the golem, so this work cannot move
    // into the constructor.
    const std::weak_ptr<SpriteEntityInterface> owner = std::static_pointer_cast<Entity>(shared_from_this());
    auto make = [&](const char* file, int frameHeight, int ticks, float offsetY, bool loops, int fallback) {
        auto sprite = std::make_unique<Sprite>(file, 48, frameHeight, -1, ticks, 0.f, offsetY, loops, false, owner);
        creature::fitSheet(*sprite, fallback);
        return sprite;
    };
    walkSprite = make("monster/golem/Walk.png", 32, 7, -1.f, true, WALK_FRAMES);
    idleSprite = make("monster/golem/Idle.png", 32, 7, -1.f, true, IDLE_FRAMES);
    smashSprite = make("monster/golem/Smash.png", 48, 5, 6.f, false, SMASH_FRAMES);
    deadSprite = make("monster/golem/Dead.png", 32, 7, -1.f, false, DEAD_FRAMES);
    hurtSprite = make("monster/golem/Hurt.png", 32, 7, -1.f, true, HURT_FRAMES);
    jumpSprite = make("monster/golem/Jump.png", 32, 7, -1.f, false, JUMP_FRAMES);
    // The assignments above destroyed any earlier sprites, so currentSprite must be pointed at a
    // new one or it would dangle.
    currentSprite = idleSprite.get();

    // The smash belongs to the level's entity list; the golem only refers to it.
    const auto smash = std::make_shared<Weapon>("golem-smash", "");
    std::shared_ptr<Entity> added = smash;
    newLevel->addEntity(added);
    smash->team = team;
    smash->setParent(std::static_pointer_cast<Unit>(shared_from_this()));
    weapon = smash;
}

// May be called on every step of a dead golem: after the first call the weak pointer is empty and
// the function returns early.
void Golem::releaseWeapon(bool cancelSwing)
{
    const std::shared_ptr<Weapon> smash = weapon.lock();
    weapon.reset();
    if (!smash)
        return;
    if (cancelSwing && smash->attacking)
        smash->cancelAttack();
    smash->dead = true;
}

void Golem::initSprites()
{
    // Running this block refills hit points to the maximum. With a multiplier of 1 that is 65 for
    // a plain golem, 200 for a champion and 140 for either in new game plus.
    hp = maxHp = 65.f * hpMultiplier;
    smashMin = static_cast<std::int32_t>(10.f * damageMultiplier);
    smashMax = static_cast<std::int32_t>(20.f * damageMultiplier);
    fireResistance = 1;
    electricResistance = 1;
    armor = 1;
    speed = 0.35f;
    if (championLevel > 0) {
        hp = maxHp = 200.f * hpMultiplier;
        speed = 2.f;
    }
    // New game plus comes last: a champion takes its hit points and pace too.
    if (newGamePlus) {
        hp = maxHp = 140.f * hpMultiplier;
        smashMin = static_cast<std::int32_t>(40.f * damageMultiplier);
        smashMax = static_cast<std::int32_t>(50.f * damageMultiplier);
        armor = 3;
        speed = 0.9f;
    }
}

bool Golem::setChampion(int level)
{
    // The level must be stored before initSprites, which reads it to choose the stats.
    championLevel = level;
    // Every champion golem wears the blood palette.
    setPalette("golem", "blood");
    initSprites();
    return true;
}

// ---- The authority's step ----

void Golem::step()
{
    ++stepCounter;
    updateHitCooldowns();
    if (hurtCountdown > 0)
        --hurtCountdown;

    runAI();

    // Comes before the swing is advanced, so a golem that dies in mid-smash deals no further blow
    // from it.
    if (dead)
        releaseWeapon(true);
    if (const std::shared_ptr<Weapon> smash = weapon.lock(); state == SMASH && !dead && smash && smash->attacking)
        smash->stepAttack(facingLeft, false);

    const float gravity = getGravity();
    if (onGround) {
        // Friction acts only on the ground and after the decisions, so a walk at speed 0.35 adds
        // 0.28 to x per step. The landing test compares with one step of gravity because a resting
        // body gains that much each step; only a real fall exceeds it.
        vx *= 0.8f;
        if (!previousOnGround && previousVy > gravity)
            land();
    }
    vy += gravity;
    // Placed after the decisions and the friction, so it overrides both and the full 1.5 px is
    // moved each step.
    if (creditsMode) {
        state = WALK;
        vx = 1.5f;
        facingLeft = false;
    }
    x += vx;
    y += vy;

    updateSprite();
    // Stored before Monster::step, so a change of onGround made from there on shows up as a
    // landing in the next step.
    previousOnGround = onGround;
    Monster::step();
}

void Golem::runAI()
{
    // The early return also freezes the state timer, the sighting memory and the reaction delay
    // while the golem is reeling.
    if (hurtCountdown > 0 || dead)
        return;

    requestRetarget(240.f, true, {});
    float dx = 0.f;
    // Without a target the distance stays infinite, so every range test below fails without a
    // separate check.
    float dist = std::numeric_limits<float>::infinity();
    if (target) {
        dx = target->getCenterX() - getCenterX();
        dist = std::hypot(dx, target->getCenterY() - getCenterY());
        // Tested ahead of the switch, so even a smash or jump under way falls back to idle. While
        // the target stays too far, the timer is held at 30 and the sighting memory does not run
        // down.
        if (dist > LEASH) {
            state = IDLE;
            stateTimer = 30;
            return;
        }
    }

    if (target && canSeeTarget(target, 20))
        sightMemory = SIGHT_MEMORY_STEPS;
    else if (sightMemory > 0)
        --sightMemory;
    // A single glimpse is enough: memory starts at 120 and the delay falls from 30 to 0 by the
    // 30th step, leaving the golem alert until the memory runs out. The delay is then restored, so
    // the next sighting needs the full wait again.
    if (sightMemory != 0) {
        if (reactionDelay > 0)
            --reactionDelay;
    } else {
        reactionDelay = REACTION_STEPS;
    }

    switch (state) {
    case IDLE:
        if (reactionDelay > 0)
            break;
        facingLeft = dx < 0.f;
        if (jumpRequest) {
            if (!dropThroughPlatform())
                jump();
        } else if (dist < SMASH_RANGE) {
            startSmash();
        }
        // Only a golem still idle sets off walking: a smash or a jump just begun runs its course.
        if (state == IDLE && stateTimer == 0) {
            dropThroughPlatform();
            state = WALK;
            stateTimer = 120;
        }
        break;
    case WALK:
        // In the air the speed is left alone, so a golem walking off an edge keeps its momentum.
        if (onGround)
            vx = facingLeft ? -speed : speed;
        if (dist < SMASH_RANGE && !jumpRequest) {
            startSmash();
        } else if (facingLeft ? hitWallLeft : hitWallRight) {
            // Only an alerted golem climbs a wall, and only from the ground; any other turns back.
            if (reactionDelay == 0 && onGround)
                jump();
            else if (reactionDelay != 0)
                facingLeft = !facingLeft;
        }
        break;
    case SMASH:
        // The weapon ends the smash, not a timer, and a missing weapon ends it too, so the golem
        // cannot stay stuck here. The pause holds back only walking: an alerted idle golem may
        // strike again before it runs out.
        if (const std::shared_ptr<Weapon> smash = weapon.lock(); !smash || !smash->attacking) {
            state = IDLE;
            stateTimer = championLevel > 0 ? 25 : 50;
        }
        break;
    case JUMP:
        if (onGround) {
            state = IDLE;
            stateTimer = 30;
        } else if (std::fabs(vx) < 0.1f) {
            // Stalled against a wall in the air: a push over its top, harder when its head is in the wall.
            const bool headInWall = level != nullptr
                && level->isTileSolid(tileOf(getCenterX()), static_cast<int>((y - height / 2.f) / TILE));
            const float push = headInWall ? 0.3f : 0.1f;
            vx = facingLeft ? -push : push;
        }
        // The request is cleared only here. A drop through a platform leaves it set, and while it
        // is pending a walking golem does not begin a smash.
        jumpRequest = false;
        break;
    default:
        // A state outside the table never comes from the network (refused there); it starts over idle.
        state = IDLE;
        break;
    }

    if (stateTimer > 0)
        --stateTimer;
}

bool Golem::dropThroughPlatform()
{
    if (!onGround || !target || level == nullptr)
        return false;
    // The target's top must lie below the golem's feet; a target on the same floor never triggers
    // a drop.
    if (target->y <= y + height || isOnGround())
        return false;
    y += 2.f;
    return true;
}

void Golem::jump()
{
    state = JUMP;
    vy = JUMP_SPEED;
    if (jumpSprite) {
        jumpSprite->resetAnimation();
        jumpSprite->setPaused(true);
    }
}

void Golem::swing()
{
    const std::shared_ptr<Weapon> smash = weapon.lock();
    if (!smash)
        return;
    const int spread = smashMax - smashMin;
    // The upper bound is excluded: 10 and 20 give 10 to 19 before the strength bonus. The spread
    // check avoids a remainder by zero when both bounds are equal.
    const int damage = strengthBonus + smashMin + (spread > 0 ? randomInt() % spread : 0);
    smash->startSwing(damage, false, team, 0.f);
}

void Golem::startSmash()
{
    state = SMASH;
    if (smashSprite)
        smashSprite->resetAnimation();
    swing();
    smashEvent = true;
}

void Golem::land()
{
    if (level != nullptr && !isClientSide) {
        const float bottom = y + height;
        std::shared_ptr<Entity> dust
            = makeParticleNetEvent(sf::Vector2f(x, bottom - 5.f), sf::Vector2f(width, 5.f), 3, 20, 0, false);
        level->addEntity(dust);
        std::shared_ptr<Entity> shake = makeScreenShakeNetEvent(getCenter(), 0, 5, 5.f);
        level->addEntity(shake);
        level->playSound(getCenter(), NetEvent::NO_ORIGINATOR, LANDING_SOUND);
    }
    if (!isClientSide)
        landingEvent = true;
}

// ---- Contacts and hits ----

void Golem::doCollision(const std::shared_ptr<Entity>& other)
{
    if (dead || !other || !other->isUnit || other.get() == this || !creature::dealsHitsTo(*this, *other))
        return;
    // Only a fall crushes: the golem's feet above the victim's middle, coming down faster than gravity alone.
    if (!(y + height < other->getCenterY() && previousVy > getGravity()))
        return;
    const int damage = other->type == EntityType::PET_DOG
        ? CRUSH_PET_DOG
        : stone::crushDamage(
            static_cast<const Unit&>(*other), CRUSH_STANDING, CRUSH_AIRBORNE, CRUSH_BOSS, CRUSH_HARD_HEAD);
    // Bodies can overlap for many steps, so a victim still listed is skipped; otherwise one fall
    // would hit it again on each of them.
    if (hitCooldowns.count(other) != 0)
        return;
    DamageInfo info(damage, static_cast<int>(DamageType::PHYSICAL), false, shared_from_this(), nullptr);
    creature::landHit(*this, static_cast<Unit&>(*other), info);
    hitCooldowns.emplace(other, CRUSH_COOLDOWN);
}

bool Golem::ignoresCollisionWith(const std::shared_ptr<Entity>& other)
{
    if (!other)
        return false;
    switch (other->type) {
    case EntityType::MANEATING_PLANT:
    case EntityType::BOSS_WISP:
    case EntityType::BOSS_SPRIGGAN:
    case EntityType::BOSS_GOLEM:
    case EntityType::GOLEM:
        return true;
    case EntityType::WISP: {
        const auto* wisp = dynamic_cast<const Wisp*>(other.get());
        return wisp != nullptr && wisp->wispKind == 2;
    }
    default:
        return false;
    }
}

int Golem::hurt(DamageInfo& info)
{
    const auto [result, taken, arrow, killed] = stone::takeHit(*this, info);
    // Any other result goes straight back to the caller, with no flinch, sound, particles or jump
    // request.
    if (result != 1)
        return result;

    // A blow from below while it stands on solid ground: it goes after the one who struck.
    if (info.source && info.source->type == EntityType::WEAPON && level != nullptr) {
        const auto* blade = dynamic_cast<const Weapon*>(info.source.get());
        const float bottom = y + height;
        // One pixel below the feet picks the tile underneath: with the bottom at 160, 161 / 16
        // gives row 10. Both bottom corners are tried, so standing half over an edge still counts.
        const int row = static_cast<int>((bottom + 1.f) / TILE);
        if (blade != nullptr && blade->parent && blade->parent->getCenterY() > bottom
            && (level->isTileSolid(tileOf(x), row) || level->isTileSolid(tileOf(x + width), row)))
            jumpRequest = true;
    }
    if (!arrow) {
        // The sound is tested before the countdown is restarted, so further hits during a flinch
        // prolong it silently.
        if (hurtCountdown == 0 && level != nullptr && !isClientSide)
            level->playSound(getCenter(), NetEvent::NO_ORIGINATOR, HURT_SOUND);
        hurtCountdown = HURT_STEPS;
    }
    if (level != nullptr && !isClientSide) {
        // A killing hit of 12 gives 5 + 10 = 15 particles; the clamp to zero below guards against
        // a negative damage.
        const int count = std::min(taken.damage, 5) + (killed ? 10 : 0);
        std::shared_ptr<Entity> burst
            = makeParticleNetEvent(sf::Vector2f(x, y), sf::Vector2f(width, height), 2, std::max(count, 0), 0, false);
        level->addEntity(burst);
    }
    hurtToggle = !hurtToggle;
    if (dead) {
        depth = 1;
        targetable = false;
        solid = false;
    }
    return result;
}

void Golem::stun()
{
    // A smash cannot be interrupted by a stun, but a walk or a jump can.
    if (hurtCountdown > 0 || state == SMASH)
        return;
    state = IDLE;
    stateTimer = 10;
}

void Golem::applyPhysics()
{
    Unit::applyPhysics();
    updateSprite();
}

// ---- Client copy ----

void Golem::interpolate()
{
    ++stepCounter;
    if (dead) {
        depth = 1;
        collidesWithEntities = false;
        solid = false;
    }
    // Events are replayed before the weapon is advanced, so a swing starts moving in the step it
    // arrives, and one replayed on a dead golem is cancelled at once.
    if (smashEvent) {
        if (smashSprite)
            smashSprite->resetAnimation();
        swing();
        smashEvent = false;
    }
    if (landingEvent) {
        land();
        landingEvent = false;
    }
    if (dead)
        releaseWeapon(true);
    else if (const std::shared_ptr<Weapon> smash = weapon.lock(); smash && smash->attacking)
        smash->stepAttack(facingLeft, false);
    updateHitCooldowns();
    x += vx;
    y += vy;
    updateSprite();
}

EntityState& Golem::getEntityState()
{
    EntityState& out = Unit::getEntityState();
    std::uint32_t flags = 0;
    creature::FlagWriter(flags)
        .stance(*this)
        .bit(landingEvent)
        .bit(hurtToggle)
        .bit(smashEvent);
    // The countdown takes bits 21 to 28 and the state bits 29 to 31: a smash (2) with 10 hurt
    // steps left adds 0x41400000. The low bits belong to the writer above, so new flags must stay
    // below bit 21.
    flags |= (static_cast<std::uint32_t>(hurtCountdown) & 0xFFu) << 21;
    flags |= (static_cast<std::uint32_t>(state) & 7u) << 29;
    out.flags = flags;
    // Building the state consumes the events: each goes out in one state only, and a second call
    // no longer carries it.
    landingEvent = false;
    smashEvent = false;
    return out;
}

void Golem::setEntityState(const EntityState& received)
{
    // Three bits can hold 0 to 7 but only 0 to 3 are states. The check comes before any field is
    // written, so a refused message changes nothing.
    const auto receivedState = static_cast<std::int32_t>(received.flags >> 29);
    if (receivedState >= STATE_COUNT) {
        LOG(L_ERROR) << "Golem::setEntityState"
                     << ": refused a state of golem state " << receivedState;
        return;
    }
    // The stat block resets hit points, so it has to run before Unit::setEntityState applies the
    // received values.
    if (awaitingFirstState) {
        awaitingFirstState = false;
        initSprites();
    }
    state = receivedState;
    hurtCountdown = static_cast<std::int32_t>((received.flags >> 21) & 0xFFu);
    creature::FlagReader flags(received.flags);
    const bool nowDead = flags.bit();
    if (nowDead && !dead) {
        depth = 1;
        collidesWithEntities = false;
        solid = false;
    }
    dead = nowDead;
    onGround = flags.bit();
    facingLeft = flags.bit();
    // An event stays set until the copy has replayed it, even when a second state arrives first.
    landingEvent = flags.bit() || landingEvent;
    hurtToggle = flags.bit();
    // The bit must be read on the left of the ||. With the operands swapped, an event already
    // pending would skip the read and shift every flag after it.
    smashEvent = flags.bit() || smashEvent;
    Unit::setEntityState(received);
    if (dead)
        releaseWeapon(true);
}

// ---- Drawing ----

void Golem::updateSprite()
{
    // Before the first setLevel there are no sprites, and currentSprite could not be dereferenced
    // below.
    if (!idleSprite)
        return;
    float jitter = 0.f;
    if (!frozen) {
        Sprite* sprite = idleSprite.get();
        // The order sets the priority: a flinch hides even the death pose until its countdown
        // ends, but never a smash.
        if (hurtCountdown > 0 && state != SMASH) {
            sprite = hurtSprite.get();
            jitter = static_cast<float>(randomInt() % 4 - 2);
        } else if (dead) {
            sprite = deadSprite.get();
        } else if (state == SMASH) {
            sprite = smashSprite.get();
            const std::shared_ptr<Weapon> smash = weapon.lock();
            // The frame comes from the weapon's keyframe, which keeps the picture in step with the
            // blow. The sheet is therefore paused below, or animate would advance it as well.
            sprite->setFrame(smash ? smash->getKeyframeSpriteFrame() : -1);
        } else if (!onGround) {
            sprite = jumpSprite.get();
        } else if (state == WALK) {
            sprite = walkSprite.get();
        }
        currentSprite = sprite;
    }
    Sprite& sprite = *currentSprite;
    sprite.setColor(255, 255, 255);
    sprite.setAlpha(static_cast<std::uint8_t>(std::clamp(brightness, 0.f, 1.f) * 255.f));
    // The sprite takes its own draw offset off the anchor (added when mirrored).
    sprite.setPosition(getCenterX() + jitter, getCenterY() - SPRITE_LIFT);
    // A frozen golem keeps its last sprite, frame and facing; only its colour, alpha and position
    // are refreshed.
    if (frozen)
        return;
    sprite.setFlipped(facingLeft);
    if (currentSprite == smashSprite.get())
        sprite.setPaused(true);
    else if (currentSprite == jumpSprite.get())
        sprite.setPaused(vy < 0.f);
    else
        sprite.setPaused(false);
    sprite.animate();
}

void Golem::draw(sf::RenderTarget& target)
{
    drawCurrentSprite(target, championLevel > 0, sf::Color(255, 50, 55), 20.f, stepCounter);
}

std::string Golem::describeState() const
{
    static const char* const NAMES[] = { "idle", "walk", "smash", "jump" };
    std::ostringstream text;
    if (dead) {
        text << "dead";
        return text.str();
    }
    // The names are indexed by the state, so their order must follow the enum; the range check
    // keeps an odd value from reading past the table.
    text << (state >= 0 && state < STATE_COUNT ? NAMES[state] : "?");
    if (stateTimer > 0)
        text << " " << stateTimer;
    if (hurtCountdown > 0)
        text << " hurt " << hurtCountdown;
    // The delay rests at its full value when nothing is seen, so the sighting memory is checked
    // too; otherwise an unaware golem would be shown as reacting.
    if (reactionDelay > 0 && sightMemory > 0)
        text << " reacting " << reactionDelay;
    if (jumpRequest)
        text << " jump request";
    return text.str();
}
