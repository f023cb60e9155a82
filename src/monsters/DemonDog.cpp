/*
 * Runs a ground hound as a small state machine: it runs, crouches while a counter falls, leaps,
 * and runs again after landing. On the authority, step lets runAi choose velocity and facing, adds
 * gravity, moves the body and has updateSprite pick the sheet that fits the state. A client's copy
 * goes through interpolate, which decides nothing and relies on the flags that getEntityState
 * packs and setEntityState unpacks. The leaping flag ties the parts together: it gates the bite in
 * doCollision, the solidity and the afterimages. The sheets exist once setLevel has been given a
 * level.
 */
#include "monsters/DemonDog.h"

#include "base/Random.h"
#include "level/Level.h"
#include "monsters/CreatureKit.h"
#include "monsters/ReceivedState.h"
#include "net/events/NetEvent.h"
#include "net/events/ParticleNetEvent.h"
#include "resources/gfx/Sprite.h"

#include <SFML/Graphics/RenderStates.hpp>

#include <algorithm>
#include <cmath>
#include <sstream>

namespace {

constexpr const char* WALK_SOUND = "enemy/branch1/demon_dog_walk.wav";
constexpr const char* LEAP_SOUND = "enemy/branch1/demon_dog_leap.wav";
constexpr const char* HURT_SOUND = "enemy/branch1/demon_dog_hurt.wav";
constexpr const char* DEATH_SOUND = "enemy/branch1/demon_dog_death.wav";

// Frame counts of the sheets, used when the image itself is not at hand.
constexpr int CHARGE_FRAMES = 8;
constexpr int DEAD_FRAMES = 6;
constexpr int HURT_FRAMES = 2;
constexpr int PREP_FRAMES = 3;

constexpr float LEAP_COOLDOWN_BASE = 60.f;
constexpr int CONTACT_STEPS = 30;
const sf::Vector2f NO_POINT(-1.f, -1.f);

} // namespace

DemonDog::DemonDog(float x, float y, bool startFacingLeft)
    : SpriteCreature(x, y, EntityType::DEMON_DOG, WIDTH, HEIGHT)
{
    // Its hits land on the whole hound, nose to tail: five pixels beyond the body on either side.
    collisionBox.width = 25.f;
    collisionBox.height = 15.f;
    collisionBox.offsetX = -5.f;
    collisionBox.offsetY = 0.f;
    altHitboxEnabled = true;
    // The body has to outlast its death until the dying sheet has played; lieStill raises this
    // flag then.
    removeWhenDead = false;
    isCreature = true;
    facingLeft = startFacingLeft;
    trail.fill(NO_POINT);
    initSprites();
}

DemonDog::~DemonDog() = default;

// Sets the stats; the sheets are made in setLevel. A call also refills hp to maxHp, so it heals a
// wounded hound. The damage is cut to a whole number: a multiplier of 1.5 gives 7 (from 7.5), or
// 15 in new game plus.
void DemonDog::initSprites()
{
    const float f = hpMultiplier;
    hp = maxHp = 26.f * f;
    speed = 1.23f;
    leapDamage = static_cast<std::int32_t>(5.f * damageMultiplier);
    if (newGamePlus) {
        hp = maxHp = 52.f * f;
        speed = 1.845f;
        leapDamage = static_cast<std::int32_t>(10.f * damageMultiplier);
    }
}

// currentSprite is a bare pointer into one of the owned sheets, so it is set again after they are
// made: a second call frees the old sheets and would otherwise leave it dangling.
void DemonDog::setLevel(Level* newLevel)
{
    Monster::setLevel(newLevel);
    if (newLevel == nullptr)
        return;
    const creature::SheetMaker make(*this, 48, 48, 0.f, 17.f);
    chargeSprite = make("monster/demon_dog/charge.png", -1, 3, true, CHARGE_FRAMES);
    deadSprite = make("monster/demon_dog/dead.png", -1, 5, false, DEAD_FRAMES);
    hurtSprite = make("monster/demon_dog/hurt.png", -1, 4, false, HURT_FRAMES);
    attackPrepSprite = make("monster/demon_dog/attack-prep.png", PREP_FRAMES, 4, true, PREP_FRAMES);
    currentSprite = chargeSprite.get();
}

// Called on each step of a dead hound, by the authority and the copy alike. Until the sheets exist
// the removal flag stays down.
void DemonDog::lieStill()
{
    targetable = false;
    solid = false;
    collidesWithTiles = false;
    if (deadSprite && deadSprite->isFinished())
        removeWhenDead = true;
}

// ---- The authority's step ----

void DemonDog::step()
{
    ++stepCounter;
    if (dead) {
        lieStill();
        // No gravity: the body drifts to a stop.
        vx *= 0.97f;
        vy *= 0.97f;
    } else {
        runAi();
        updateHitCooldowns();
        vy += getGravity();
    }
    creature::walkInCredits(*this);
    x += vx;
    y += vy;
    updateSprite();
    // Frames 1 and 4 of the running sheet carry the footfalls; the tick test keeps a frame that
    // lasts several steps from repeating the sound.
    if (onGround && currentSprite == chargeSprite.get() && currentSprite != nullptr
        && (currentSprite->getFrame() == 1 || currentSprite->getFrame() == 4) && currentSprite->getTick() == 0
        && level != nullptr && !isClientSide)
        level->playSound(getCenter(), NetEvent::NO_ORIGINATOR, WALK_SOUND);
    Monster::step();
}

// Goes through crouch, flight and running in that order, and the first two return early. The stun,
// the leap's cool-down, the wall and ledge checks and the speed limit therefore stand still until
// the hound runs again.
void DemonDog::runAi()
{
    if (brightness > 0.01f)
        requestRetarget(240.f, true, {});

    // The aim: a point just above the target, the dog's own height over its top.
    float ax = 0.f;
    // Without a target the direction stays straight up, so the hound is never "ahead" of anything
    // and no crouch starts.
    float ay = -1.f;
    float reach = 0.f;
    sf::Vector2f u(0.f, -1.f);
    if (target) {
        ax = target->getCenterX() - getCenterX();
        ay = (target->y - height) - getCenterY();
        reach = std::hypot(ax, ay);
        // A target exactly at the aim point would otherwise divide by zero.
        u = reach < 1e-9f ? sf::Vector2f(ax, ay) : sf::Vector2f(ax / reach, ay / reach);
    }
    const bool ahead = facingLeft ? u.x < 0.f : u.x > 0.f;
    if (target && ahead && onGround && !leaping && crouchTimer == 0 && leapCooldown == 0 && reach < CROUCH_REACH)
        crouchTimer = CROUCH_STEPS;

    // A crouch begun above loses its first count in the same step, 90 to 89, so the first re-aim,
    // at 80, comes on the tenth step.
    if (crouchTimer != 0) {
        --crouchTimer;
        // It re-aims at 80, 60, 40, 20 and 0.
        if (crouchTimer % 20 == 0)
            facingLeft = u.x < 0.f;
        vx *= 0.9f;
        if (crouchTimer > 0)
            return;
        if (target) {
            // The direction has length 1, so (0.6, -0.8) leaps at (3, -4). A level aim of (1, 0)
            // gives (5, 0), which the next test turns into (2.5, -0.5).
            vx = LEAP_SPEED * u.x;
            vy = LEAP_SPEED * u.y;
            // A leap at a target below or level with it is flattened to a low hop.
            if (vy >= -0.5f) {
                vy = -0.5f;
                vx *= 0.5f;
            }
            leaping = true;
            // Must be cleared here, or the landing check below would end the leap in the step that
            // began it.
            onGround = false;
            // At most 60 + 120 = 180 steps, counted down on running steps and not in flight.
            leapCooldown = randomInt() % 121 + static_cast<int>(LEAP_COOLDOWN_BASE);
            if (level != nullptr && !isClientSide)
                level->playSound(sf::Vector2f(x, y), NetEvent::NO_ORIGINATOR, LEAP_SOUND);
        }
    }

    // Read before the landing clears leaping, so the hound becomes solid again one step after it
    // lands. Returning while still in the air also keeps the leap's speed from the clamp at the
    // end.
    solid = !leaping;
    if (onGround)
        leaping = false;
    else if (leaping)
        return;

    if (leapCooldown != 0)
        --leapCooldown;

    bool hop = false;
    // From zero, seven bumps on successive steps bring the counter to 70, past 60, and ask for a
    // hop that can free a hound stuck between walls.
    if (facingLeft ? hitWallLeft : hitWallRight) {
        facingLeft = !facingLeft;
        wallCounter += 10;
        hop = wallCounter > 60;
    } else {
        --wallCounter;
    }
    // At a ledge it jumps on about one draw in seven; otherwise it stops dead before turning, so
    // that leftover speed does not carry it over.
    if (onGround && creature::groundEndsAhead(*this)) {
        if (randomInt() % 7 == 0) {
            hop = true;
        } else {
            vx = 0.f;
            facingLeft = !facingLeft;
        }
    }
    if (randomInt() % 140 == 0)
        hop = true;

    if (stunTimer > 0) {
        --stunTimer;
        vx *= 0.3f;
    } else {
        // A hop asked for in the air or during a stun is lost, and wallCounter is reset just when
        // the hop really happens.
        if (hop && onGround) {
            vy = -2.f - static_cast<float>(randomInt() % 2);
            wallCounter = 0;
        }
        // From rest the usual top speed of 1.23 is reached on the eighth step: seven give 1.12,
        // the eighth 1.28, which is clamped.
        vx += facingLeft ? -0.16f : 0.16f;
    }
    vx = std::clamp(vx, -speed, speed);
}

// ---- Contacts and hits ----

void DemonDog::doCollision(const std::shared_ptr<Entity>& other)
{
    // The dead test matters because a hound killed in mid-leap keeps its leaping flag.
    if (!leaping || stunTimer != 0 || dead || frozen || level == nullptr || !other || other.get() == this)
        return;
    if (!telepathicOwner.expired() || !other->isUnit || other->team == team || !creature::dealsHitsTo(*this, *other))
        return;
    if (hitCooldowns.count(other) != 0)
        return;
    // Entered before the hit lands, so further contacts with this victim are turned away until
    // updateHitCooldowns has run the 30 steps out.
    hitCooldowns[other] = CONTACT_STEPS;
    DamageInfo bite(
        leapDamage + strengthBonus, static_cast<int>(DamageType::PHYSICAL), false, shared_from_this(), nullptr);
    creature::landHit(*this, static_cast<Unit&>(*other), bite);
    // The push follows even a bite that did no damage.
    other->applyForce(vx, -2.f);
}

bool DemonDog::ignoresCollisionWith(const std::shared_ptr<Entity>& other)
{
    return other && (other->type == EntityType::DEMON_DOG || other->type == EntityType::CULTIST);
}

// A result other than 1 goes straight back to the caller, without burst, sound or toggle. A hit
// that leaves the hound alive and did 1 damage or less is silent.
int DemonDog::hurt(DamageInfo& info)
{
    const int result = creature::takeHurt(*this, info);
    if (result != 1)
        return result;
    if (level != nullptr && !isClientSide) {
        creature::addBurst(*this, 0, 3);
        if (dead)
            level->playSound(sf::Vector2f(x, y), NetEvent::NO_ORIGINATOR, DEATH_SOUND);
        else if (info.damage > 1)
            level->playSound(sf::Vector2f(x, y), NetEvent::NO_ORIGINATOR, HURT_SOUND);
    }
    // Flipped, not set, so that one more hit changes the bit sent in the state.
    hurtToggle = !hurtToggle;
    return 1;
}

void DemonDog::applyPhysics()
{
    Unit::applyPhysics();
    updateSprite();
}

// ---- Client copy ----

void DemonDog::interpolate()
{
    ++stepCounter;
    if (dead) {
        lieStill();
    } else {
        updateHitCooldowns();
    }
    x += vx;
    y += vy;
    updateSprite();
}

// Bits 0 to 4 and 7 to 9 are switches, 16 to 23 the stun and 24 to 31 the crouch. setEntityState
// reads the same places, so the two must change together.
EntityState& DemonDog::getEntityState()
{
    EntityState& out = Unit::getEntityState();
    std::uint32_t flags = 0;
    auto put = [&flags](int bit, bool value) { flags |= static_cast<std::uint32_t>(value ? 1u : 0u) << bit; };
    put(0, dead);
    put(1, solid);
    put(2, targetable);
    put(3, collidesWithTiles);
    put(4, removeWhenDead);
    put(7, facingLeft);
    put(8, hurtToggle);
    put(9, leaping);
    // The clamp keeps a timer inside its eight bits, so it cannot spill into its neighbour. A
    // fresh crouch of 90 is stored as 0x5A in the top byte.
    flags |= (static_cast<std::uint32_t>(std::clamp(stunTimer, 0, 255)) << 16)
        | (static_cast<std::uint32_t>(std::clamp(crouchTimer, 0, 255)) << 24);
    out.flags = flags;
    return out;
}

// A refused state leaves the copy exactly as it was.
void DemonDog::setEntityState(const EntityState& received)
{
    if (!creature::takesState(*this, received, "DemonDog::setEntityState", refusalLogged))
        return;
    Unit::setEntityState(received);
    const std::uint32_t flags = received.flags;
    auto bit = [flags](int n) { return ((flags >> n) & 1u) != 0; };
    dead = bit(0);
    solid = bit(1);
    targetable = bit(2);
    collidesWithTiles = bit(3);
    removeWhenDead = bit(4);
    facingLeft = bit(7);
    hurtToggle = bit(8);
    leaping = bit(9);
    stunTimer = static_cast<std::int32_t>((flags >> 16) & 0xFFu);
    crouchTimer = static_cast<std::int32_t>((flags >> 24) & 0xFFu);
}

// ---- Drawing ----

void DemonDog::updateSprite()
{
    // Written on steps without a leap too, so the old points are overwritten one by one and the
    // trail is gone ten steps after landing.
    trail[static_cast<std::size_t>(trailIndex)] = leaping ? getCenter() : NO_POINT;
    trailIndex = (trailIndex + 1) % TRAIL_LENGTH;
    // The four sheets are made together, so this one test covers the others.
    if (!chargeSprite)
        return;
    shake = 0.f;
    Sprite* sprite = chargeSprite.get();
    if (dead) {
        sprite = deadSprite.get();
    } else if (crouchTimer > 0) {
        sprite = attackPrepSprite.get();
        // Up to two pixels either way, dying out toward the leap.
        if (crouchTimer < 60)
            shake = (randomFloat() * 0.06666667f - 0.033333335f) * static_cast<float>(crouchTimer);
    } else if (stunTimer >= 1) {
        sprite = hurtSprite.get();
    }
    currentSprite = sprite;
    creature::showLit(*sprite, facingLeft, brightness);
    sprite->setPosition(getCenterX() + shake, getCenterY());
    sprite->setPaused(frozen);
    sprite->animate();
}

void DemonDog::draw(sf::RenderTarget& target)
{
    if (currentSprite == nullptr)
        return;
    Sprite& sprite = *currentSprite;
    const sf::Vector2f anchor(getCenterX() + shake, getCenterY());
    // The afterimages of the leap, oldest and faintest first.
    for (int i = 0; i < TRAIL_LENGTH; ++i) {
        // trailIndex names the slot to be overwritten next, which holds the oldest point. At full
        // brightness the alpha climbs from 0 for that one to 229 for the newest.
        const sf::Vector2f point = trail[static_cast<std::size_t>((trailIndex + i) % TRAIL_LENGTH)];
        if (point.x <= 0.f)
            continue;
        sprite.setPosition(point);
        sprite.setColor(109, 197, 186);
        const float alpha = static_cast<float>(i) / static_cast<float>(TRAIL_LENGTH) * 255.f * brightness;
        sprite.setAlpha(static_cast<std::uint8_t>(std::clamp(static_cast<int>(alpha), 0, 255)));
        sprite.draw(target, sf::RenderStates(sf::BlendAdd));
    }
    // The afterimages borrow the hound's own sprite, so place, colour and alpha are all put back
    // before the body is drawn on top.
    sprite.setPosition(anchor);
    sprite.setColor(255, 255, 255);
    sprite.setAlpha(static_cast<std::uint8_t>(std::clamp(brightness, 0.f, 1.f) * 255.f));
    sprite.draw(target);
}

std::string DemonDog::describeState() const
{
    std::ostringstream text;
    if (dead)
        text << "dead";
    else if (leaping)
        text << "leaping";
    else if (crouchTimer > 0)
        text << "crouching " << crouchTimer;
    else
        text << "running";
    if (stunTimer > 0)
        text << " stunned " << stunTimer;
    return text.str();
}
