/*
 * Runs a spider machine that walks, climbs, burrows and attacks, as one state machine for the
 * authority and its copies. On the authority, step hands each living, unheld step to a state
 * handler through runState, whose answer decides whether gravity applies, and then moves the body.
 * Handlers change state through setState, which prepares timers and collision flags; death alone
 * is assigned directly. A charge ends in a pounce, which hits through doCollision, or in a shot of
 * two sparks. Copies receive state, timer and heading, replay setState when the state differs, and
 * otherwise move by their velocity.
 */
#include "monsters/MiniMech.h"

#include "base/Random.h"
#include "base/TileOf.h"
#include "combat/Projectile.h"
#include "entity/StatusEffect.h"
#include "level/Level.h"
#include "monsters/CreatureKit.h"
#include "monsters/MechHits.h"
#include "net/events/NetEvent.h"
#include "net/events/ParticleNetEvent.h"
#include "resources/gfx/Sprite.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace {

// Frames of the sheets whose count is left to the image, for when the image is not at hand.
constexpr int WALK_FRAMES = 8;
// Sixteen directions of seven frames each; updateSprite picks frames up to 111 while the mech
// burrows.
constexpr int WALK_TOP_FRAMES = 16 * 7;
constexpr int CLIMB_FRAMES = 8;
constexpr int FLIP_FRAMES = 4;
constexpr int CHARGING_FRAMES = 6;
constexpr int IN_AIR_FRAMES = 4;
constexpr int OVERLAY_FRAMES = 8;
constexpr int DEATH_FRAMES = 6;

constexpr float DEGREES_PER_RADIAN = 57.295776f;
constexpr float RADIANS_PER_DEGREE = 0.017453294f;

// Rounds towards zero, so a coordinate just below 0 gives tile 0 and not -1.
int tileOf(float v) { return tiles::tileOf(v, tiles::Rounding::TowardZero); }

// States that hold the mech to a wall: drawn turned a quarter towards the wall and anchored beside it.
bool onWallLook(std::int32_t state)
{
    return state == MiniMech::WALL_CLIMB || state == MiniMech::CHARGE_WALL || state == MiniMech::SEEK_PATH
        || state == MiniMech::DIVE_IN || state == MiniMech::EMERGE;
}

} // namespace

MiniMech::MiniMech(float x, float y)
    : Machine(x, y, EntityType::MINI_MECH, WIDTH, HEIGHT)
{
    state = WALK;
    isCreature = true;
    dropsStuckProjectiles = true;
    // The body remains after death, and step keeps it falling in the DEAD state.
    removeWhenDead = false;
    solid = false;
    dropThroughPlatforms = true;
    acidImmune = true;
    initSprites();
}

MiniMech::~MiniMech() = default;

void MiniMech::initSprites()
{
    hp = maxHp = 46.f * hpMultiplier;
    // Sparks carry the whole value and a pounce half of it: 18 and 9 at a multiplier of 1.
    damageBonus = static_cast<std::int32_t>(18.f * damageMultiplier);
    armor = 5;
    fireResistance = coldResistance = electricResistance = 1;
    poisonResistance = 4;
}

void MiniMech::setLevel(Level* newLevel)
{
    Monster::setLevel(newLevel);
    if (newLevel == nullptr) {
        path.clear();
        return;
    }
    // shared_from_this needs an owning shared_ptr, which does not exist yet in the constructor;
    // that is why the sprites are made here.
    const std::weak_ptr<SpriteEntityInterface> owner = std::static_pointer_cast<Entity>(shared_from_this());
    auto make = [&](const char* file, int frameHeight, int ticks, float offsetX, float offsetY, bool loops, bool paused,
                    int fallback) {
        auto sprite = std::make_unique<Sprite>(file, 24, frameHeight, -1, ticks, offsetX, offsetY, loops, false, owner);
        creature::fitSheet(*sprite, fallback);
        // Paused sheets do not advance by themselves: updateSprite sets their frame from the state
        // timer or the vertical speed.
        sprite->setPaused(paused);
        return sprite;
    };
    walkSideSprite = make("monster/mech_spider/walk_side_view.png", 24, 4, 0.f, 7.f, true, false, WALK_FRAMES);
    walkTopSprite = make("monster/mech_spider/walk_top_view.png", 24, 3, 0.f, 0.f, true, false, WALK_TOP_FRAMES);
    climbSprite = make("monster/mech_spider/climb.png", 24, 5, 0.f, 7.f, false, true, CLIMB_FRAMES);
    turnAroundSprite = make("monster/mech_spider/walk_turnaround.png", 24, 5, 0.f, 7.f, false, true, WALK_FRAMES);
    flipSprite = make("monster/mech_spider/flip.png", 32, 5, 0.f, 7.f, false, true, FLIP_FRAMES);
    flipSprite->setOrigin(12.f, 4.f);
    flipReverseSprite = make("monster/mech_spider/flip_reverse.png", 32, 5, -5.f, 7.f, false, true, FLIP_FRAMES);
    chargingSprite = make("monster/mech_spider/charging.png", 24, 5, 0.f, 7.f, true, false, CHARGING_FRAMES);
    chargedInAirSprite = make("monster/mech_spider/charged_in_air.png", 24, 5, 0.f, 5.f, false, true, IN_AIR_FRAMES);
    chargedOverlaySprite
        = make("monster/mech_spider/charged_overlay_1.png", 24, 5, 0.f, 3.f, true, false, OVERLAY_FRAMES);
    deathSprite = make("monster/mech_spider/death.png", 24, 4, 0.f, 6.f, false, false, DEATH_FRAMES);
    currentSprite = walkSideSprite.get();
}

// ---- States ----

void MiniMech::setState(std::int32_t newState)
{
    // An attack sequence (a charge and its pounce or shot) has just ended: the cooldown starts.
    if (previousState == CHARGE_WALL || previousState == CHARGE_FLOOR || previousState == CHARGE_CEILING
        || previousState == POUNCE)
        attackCooldown = ATTACK_COOLDOWN;
    // A new pounce may hit the same unit again.
    hitCooldowns.clear();
    // Both flags are switched on for every state and off again in the cases that need it, so
    // leaving the rock restores collisions without code of its own.
    collidesWithEntities = true;
    collidesWithTiles = true;
    previousState = state;
    state = newState;
    switch (state) {
    case IDLE:
        stateTimer = 20;
        break;
    case TURN_ABOUT:
        stateTimer = 24;
        break;
    case WALK:
        // A walk after a turn lasts 50 steps plus a random part below 150, any other walk 100 plus
        // a part below 200.
        stateTimer = previousState == TURN_ABOUT ? 50 + randomInt() % 150 : 100 + randomInt() % 200;
        break;
    case MOUNT_WALL:
    case MOUNT_CEILING:
        stateTimer = 30;
        break;
    case CEILING_WALK:
        stateTimer = 170;
        break;
    case WALL_CLIMB:
        // Emerging ran without tile collisions, so the body may still overlap the wall and is
        // pushed out. Coming from any state but SEEK_PATH, the timer keeps its old value.
        if (previousState == EMERGE)
            pushOutOfTiles();
        else if (previousState == SEEK_PATH)
            stateTimer = 60;
        break;
    case CHARGE_WALL:
    case CHARGE_FLOOR:
        stateTimer = CHARGE_STEPS;
        break;
    case CHARGE_CEILING:
        // A charge on the ceiling has no shot to end in; the flag also gives it the overlay of a
        // pounce.
        pounce = true;
        stateTimer = CHARGE_STEPS;
        break;
    case SEEK_PATH:
        stateTimer = 2;
        break;
    case DIVE_IN:
        collidesWithTiles = false;
        stateTimer = 30;
        break;
    case BURROW:
        collidesWithTiles = false;
        collidesWithEntities = false;
        break;
    case EMERGE:
        collidesWithTiles = false;
        stateTimer = 30;
        break;
    // The remaining states keep whatever the timer held, so their handlers must not expect a fresh
    // value.
    default:
        break;
    }
}

// True in the very call that reaches 0, so a timer of 30 ends on the 30th call, and a timer
// already at 0 answers true at once. The charge handlers test before they count and therefore act
// one call later.
bool MiniMech::countDown()
{
    if (stateTimer > 0)
        --stateTimer;
    return stateTimer <= 0;
}

// The clamp also cuts down speed left from something faster, so a mech that starts walking drops
// to WALK_SPEED at once.
void MiniMech::accelerate()
{
    vx += facingLeft ? -0.3f : 0.3f;
    vx = std::clamp(vx, -WALK_SPEED, WALK_SPEED);
}

// Without a level nothing is solid.
bool MiniMech::solidAtPixel(float px, float py) const
{
    return level != nullptr && level->isTileSolid(tileOf(px), tileOf(py));
}

// Samples one pixel beyond the side it faces, so a wall the body merely touches is found; dy moves
// the sample up or down from the centre.
bool MiniMech::isSolidAhead(float dy) const
{
    return solidAtPixel(facingLeft ? x - 1.f : x + width + 1.f, getCenterY() + dy);
}

// ---- The authority's step ----

void MiniMech::step()
{
    Monster::step();
    // Repeated on every step because the base step can bring death at any time. The state is
    // assigned without setState, so no timer or cooldown starts for a dead mech.
    if (dead) {
        collidesWithEntities = false;
        solid = false;
        targetable = false;
        state = DEAD;
    }
    if (attackCooldown > 0)
        --attackCooldown;
    // A held mech skips its handler, so its state and place in the sequence are kept, but gravity
    // pulls at it even on a wall or ceiling. The attack cooldown goes on running.
    const bool held = hasStatusEffect(STATUS_STUNNED) || frozen;
    bool gravity = true;
    if (!held) {
        requestRetarget(240.f, true, {});
        // Only true when there is a target, which is why handlers use target without a test of
        // their own once seen is true.
        const bool seen = target && canSeeTarget(target, 8);
        if (passive && seen) {
            passive = false;
            restTimer = 0;
        }
        gravity = runState(seen);
    }
    queueLight();
    // States that switch gravity off get no friction either, so they must set or stop their speed
    // themselves.
    if (held || gravity) {
        vy += getGravity();
        vx *= onGround ? 0.9f : 0.99f;
    }
    x += vx;
    y += vy;
    updateSprite();
}

// Answers whether gravity and friction apply to this step. The answer belongs to the state the
// step began in: a wall charge that turns into a pounce still answers false, so the leap's first
// movement is made at full speed.
bool MiniMech::runState(bool seen)
{
    switch (state) {
    case IDLE:
        stepIdle();
        return true;
    case TURN_ABOUT:
        stepTurnAbout();
        return true;
    case WALK:
        stepWalk(seen);
        return true;
    case STALK:
        stepStalk(seen);
        return true;
    case MOUNT_WALL:
        if (countDown())
            setState(WALL_CLIMB);
        return false;
    case MOUNT_CEILING:
        if (countDown())
            setState(CEILING_WALK);
        return false;
    case CEILING_WALK:
        stepCeilingWalk();
        return false;
    case WALL_CLIMB:
        stepWallClimb(seen);
        return false;
    case WALL_TOP:
        stepWallTop();
        return false;
    case CHARGE_WALL:
        stepChargeWall();
        return false;
    case CHARGE_FLOOR:
        stepChargeFloor(seen);
        return true;
    case CHARGE_CEILING:
        stepChargeCeiling(seen);
        return false;
    case POUNCE:
        stepPounce();
        return true;
    case SEEK_PATH:
        stepSeekPath();
        return false;
    case DIVE_IN:
        stepDiveIn();
        return false;
    case BURROW:
        stepBurrow();
        return false;
    case EMERGE:
        stepEmerge();
        return false;
    case SHOOT_FLOOR:
        stepShootFloor();
        return true;
    case SHOOT_WALL:
        stepShootWall();
        return false;
    default:
        // DEAD: the body only falls.
        return true;
    }
}

void MiniMech::queueLight()
{
    if (state == BURROW || state == EMERGE) {
        // Inside the rock it stays in full view whatever the light of its tile.
        alwaysLit = true;
        return;
    }
    alwaysLit = false;
    // A client lights the way of every copy; the authority not while the mech is passive.
    if (dead || level == nullptr || (passive && !isClientSide))
        return;
    Level::RevealEvent reveal;
    reveal.kind = Level::RevealEvent::FIELD_OF_VIEW;
    reveal.px = getCenterX();
    reveal.py = getCenterY();
    // Attacks from the floor or wall light a wider circle; a charge on the ceiling keeps the small
    // one.
    reveal.radius = (state == CHARGE_WALL || state == CHARGE_FLOOR || state == POUNCE) ? 5.f : 2.f;
    level->revealEvents.push_back(reveal);
}

// ---- Attack states ----

void MiniMech::stepChargeFloor(bool seen)
{
    if (stateTimer > 0) {
        --stateTimer;
        // Only a pounce needs a side, since sparks leave both ways. For a mech at x 100, a target
        // whose right edge is at 95 changes nothing, while one at 89 turns the mech left.
        if (pounce && seen) {
            // Faces its target, with a dead zone of 10 pixels either side.
            if (x - 10.f > target->x + target->width)
                facingLeft = true;
            else if (target->x > x + width + 10.f)
                facingLeft = false;
        }
        return;
    }
    if (!pounce) {
        setState(SHOOT_FLOOR);
        return;
    }
    setState(POUNCE);
    // Full speed on both axes makes a leap at 45 degrees, about 1.41 times as fast as the aimed
    // leap from the ceiling.
    vy = -POUNCE_SPEED;
    vx = facingLeft ? -POUNCE_SPEED : POUNCE_SPEED;
    if (level != nullptr && !isClientSide)
        level->playSound(getCenter(), NetEvent::NO_ORIGINATOR, JUMP_SOUND);
}

void MiniMech::stepChargeWall()
{
    if (stateTimer > 0) {
        --stateTimer;
        // This state has neither gravity nor friction, so leftover speed would carry the mech
        // along the wall.
        vx = vy = 0.f;
        return;
    }
    if (!pounce) {
        setState(SHOOT_WALL);
        return;
    }
    // It leaps away from the wall.
    const bool wasLeft = facingLeft;
    setState(POUNCE);
    // On a wall the mech faces the wall. It has to turn for the leap, because the sideways push
    // that updateSprite gives a slow pounce follows facingLeft and would otherwise drive it back.
    facingLeft = !facingLeft;
    vy = -1.f;
    vx = wasLeft ? POUNCE_SPEED : -POUNCE_SPEED;
}

void MiniMech::stepChargeCeiling(bool seen)
{
    if (stateTimer > 0) {
        --stateTimer;
        vx = vy = 0.f;
        return;
    }
    setState(POUNCE);
    vy = 0.f;
    vx = facingLeft ? -POUNCE_SPEED : POUNCE_SPEED;
    // A target that is unseen or not below the mech's lower edge leaves the plain leap: forwards,
    // with gravity bending it down.
    if (seen && target->y > y + height) {
        // Straight down at a target below.
        sf::Vector2f d = target->getCenter() - getCenter();
        // Scaling to length 1 makes the speed independent of distance: an offset of 30 across and
        // 40 down has length 50 and gives 0.6 and 0.8 of POUNCE_SPEED. The test below avoids a
        // division by almost nothing.
        const float length = std::hypot(d.x, d.y);
        if (length >= 1e-9f)
            d /= length;
        vx = POUNCE_SPEED * d.x;
        vy = POUNCE_SPEED * d.y;
    }
}

void MiniMech::stepPounce()
{
    if (!onGround)
        return;
    setState(WALK);
    // Stops the leap's sideways speed, so the mech does not slide on after landing.
    vx = 0.f;
    restTimer = 30;
}

void MiniMech::stepShootFloor()
{
    // If the floor has gone during the charge, no sparks are fired, but the mech still returns to
    // IDLE.
    if (onGround) {
        const int column = tileOf(getCenterX());
        const int row = tileOf(getCenterY());
        fireSparks(1.f, 0.f, column, row + 1);
    }
    setState(IDLE);
}

void MiniMech::stepShootWall()
{
    // Without a wall beside it the mech waits here, off gravity, until there is one again.
    if (!isSolidAhead(0.f))
        return;
    vy = 0.f;
    const int column = tileOf(getCenterX());
    const int row = tileOf(getCenterY());
    // The surface is the tile on the side the mech faces, and the sparks run up and down it.
    fireSparks(0.f, 1.f, column + (facingLeft ? -1 : 1), row);
    setState(WALL_CLIMB);
}

// Sends two sparks in opposite directions along a surface: (1, 0) gives left and right on a floor,
// (0, 1) up and down on a wall. Copies create none of their own.
void MiniMech::fireSparks(float vx0, float vy0, int surfaceColumn, int surfaceRow)
{
    if (level == nullptr || isClientSide)
        return;
    const int column = tileOf(getCenterX());
    const int row = tileOf(getCenterY());
    for (const float sign : { -1.f, 1.f }) {
        // The spark's 6 x 6 box is centred on the mech's centre.
        auto spark = std::make_shared<Projectile>(getCenterX() - 3.f, getCenterY() - 3.f, sign * vx0, sign * vy0,
            Projectile::WALL_CRAWLER, team, damageBonus, static_cast<int>(DamageType::ELECTRIC), nullptr,
            Projectile::DEFAULT_TARGET_RANGE, nullptr, nullptr);
        // The start tile and the surface tile are neighbours: a mech on a floor in tile (10, 5)
        // passes (10, 6) as the surface.
        spark->crawlTileX = column;
        spark->crawlTileY = row;
        spark->crawlWallTileX = surfaceColumn;
        spark->crawlWallTileY = surfaceRow;
        std::shared_ptr<Entity> added = spark;
        level->addEntity(added);
    }
}

// ---- Contacts and hits ----

void MiniMech::doCollision(const std::shared_ptr<Entity>& other)
{
    if (!other || other->team == team || !other->isUnit || frozen || state != POUNCE)
        return;
    if (hitCooldowns.count(other) != 0 || !creature::dealsHitsTo(*this, *other))
        return;
    // Entered before the outcome is known, so a unit that withstands both hits is not tried again
    // on the next contact either.
    hitCooldowns[other] = creature::CONTACT_COOLDOWN;
    auto& victim = static_cast<Unit&>(*other);
    const std::shared_ptr<Entity> self = shared_from_this();
    // Integer division: a damage of 23 gives 11. The impact below uses the same amount and is
    // tried only when the shock does not land, so a contact deals one of the two at most.
    DamageInfo shock(damageBonus / 2, static_cast<int>(DamageType::ELECTRIC), false, self, nullptr);
    int result = creature::landHit(*this, victim, shock);
    if (result != 1) {
        // A unit the shock does not reach still feels the impact.
        DamageInfo impact(damageBonus / 2, static_cast<int>(DamageType::PHYSICAL), false, self, nullptr);
        result = creature::landHit(*this, victim, impact);
    }
    if (result != 1 || isClientSide || level == nullptr)
        return;
    // The arc carries 0 damage, since the hit above has already dealt it.
    auto arc = std::make_shared<Projectile>(0.f, 0.f, 0.f, 0.f, Projectile::ELEC_ARC, team, 0,
        static_cast<int>(DamageType::ELECTRIC), nullptr, Projectile::DEFAULT_TARGET_RANGE, nullptr, other);
    std::shared_ptr<Entity> added = arc;
    attachSourceProjectile(added);
    level->addEntity(added);
}

int MiniMech::hurt(DamageInfo& info)
{
    const int result = mech::takeHit(*this, info);
    if (result != 1)
        return result;
    if (level != nullptr && !isClientSide) {
        std::shared_ptr<Entity> burst
            = makeParticleNetEvent(sf::Vector2f(x, y), sf::Vector2f(width, height), 28, 5, 0, false);
        level->addEntity(burst);
    }
    mech::playHurtSound(*this, info, HURT_SOUND);
    // Being hit ends the passive phase even if the mech has not seen who did it.
    passive = false;
    hurtToggle = !hurtToggle;
    return result;
}

void MiniMech::stun()
{
    // Breaks off whatever was going on, a charge included, and since IDLE has gravity, a mech on a
    // wall or ceiling falls.
    setState(IDLE);
}

void MiniMech::applyPhysics()
{
    // A frozen mech inside a wall hangs still.
    if (collidesWithTiles)
        Unit::applyPhysics();
    updateSprite();
}

// ---- Client copy ----

void MiniMech::interpolate()
{
    if (dead) {
        collidesWithEntities = false;
        solid = false;
        targetable = false;
        alwaysLit = false;
        state = DEAD;
    } else {
        queueLight();
    }
    // Neither gravity nor the state handlers run on a copy; received states correct its course.
    x += vx;
    y += vy;
    updateSprite();
}

EntityState& MiniMech::getEntityState()
{
    EntityState& out = Unit::getEntityState();
    out.flags = static_cast<std::uint32_t>(state);
    out.flags2 = static_cast<std::uint32_t>(stateTimer);
    const auto degrees = static_cast<std::uint32_t>(static_cast<std::int32_t>(heading * DEGREES_PER_RADIAN));
    // The heading goes as whole degrees in the low 16 bits, facing in bit 16, death in bit 17. A
    // heading of 2 radians is sent as 114 degrees, with the fraction cut off, and facing left
    // makes the field 65650.
    out.flags3 = (degrees & 0xFFFFu) | (facingLeft ? 1u << 16 : 0u) | (dead ? 1u << 17 : 0u);
    return out;
}

void MiniMech::setEntityState(const EntityState& received)
{
    // A refused state is dropped whole, before anything in the copy has changed.
    if (!takesMachineState(received, "MiniMech::setEntityState", STATE_COUNT))
        return;
    // A new state replays its entry (timers, collision flags, the hit cool-downs); the timer then comes whole.
    if (static_cast<std::int32_t>(received.flags) != state)
        setState(static_cast<std::int32_t>(received.flags));
    stateTimer = static_cast<std::int32_t>(received.flags2);
    heading = static_cast<float>(received.flags3 & 0xFFFFu) * RADIANS_PER_DEGREE;
    dead = (received.flags3 & (1u << 17)) != 0;
    facingLeft = (received.flags3 & (1u << 16)) != 0;
    Unit::setEntityState(received);
}

// ---- Drawing ----

void MiniMech::setFrameFromTimer(Sprite& sprite, float steps)
{
    // Runs from the first frame to the last as the timer falls: with 8 frames and 24 steps, a
    // timer of 12 gives frame 3 and a timer of 0 frame 7. The steps passed in must match the timer
    // set in setState, or the share leaves the range 0 to 1.
    const float share = 1.f - static_cast<float>(stateTimer) / steps;
    sprite.setFrame(static_cast<int>(static_cast<float>(sprite.getFrameCount() - 1) * share));
}

void MiniMech::updateSprite()
{
    // The sprites exist only once the mech has entered a level.
    if (!walkSideSprite)
        return;
    // States without a case below, such as IDLE or SEEK_PATH, keep the sheet and rotation of the
    // state before them.
    Sprite* sprite = currentSprite;
    const float towardsWall = facingLeft ? 90.f : -90.f;
    float rotation = sprite != nullptr ? sprite->getRotation() : 0.f;
    switch (state) {
    case TURN_ABOUT:
        sprite = turnAroundSprite.get();
        setFrameFromTimer(*sprite, 24.f);
        break;
    case WALK:
        // A mech standing still in WALK borrows the charging sheet; the overlay is not drawn for
        // it.
        sprite = std::fabs(vx) > 0.01f ? walkSideSprite.get() : chargingSprite.get();
        rotation = 0.f;
        break;
    case STALK:
        sprite = walkSideSprite.get();
        rotation = 0.f;
        break;
    case MOUNT_WALL:
        sprite = climbSprite.get();
        rotation = 0.f;
        setFrameFromTimer(*sprite, 30.f);
        break;
    case MOUNT_CEILING:
        sprite = climbSprite.get();
        rotation = towardsWall;
        setFrameFromTimer(*sprite, 30.f);
        break;
    case CEILING_WALK:
        sprite = walkSideSprite.get();
        rotation = 180.f;
        break;
    case WALL_CLIMB:
        sprite = walkSideSprite.get();
        rotation = towardsWall;
        break;
    case CHARGE_WALL:
        sprite = chargingSprite.get();
        rotation = towardsWall;
        break;
    case CHARGE_FLOOR:
        sprite = chargingSprite.get();
        rotation = 0.f;
        break;
    case CHARGE_CEILING:
        sprite = chargingSprite.get();
        rotation = 180.f;
        break;
    case POUNCE:
        // This case changes movement as well as looks: each call adds to a sideways speed below 1.
        // The method also runs from applyPhysics and interpolate, so an extra call to it is not
        // without effect.
        sprite = chargedInAirSprite.get();
        sprite->setFrame(vy < -1.f ? 0 : (vy < 0.f ? 1 : (vy < 1.f ? 2 : 3)));
        // A pounce keeps its way across.
        if (std::fabs(vx) < 1.f)
            vx += facingLeft ? -0.3f : 0.3f;
        break;
    case DIVE_IN:
        sprite = flipSprite.get();
        rotation = towardsWall;
        setFrameFromTimer(*sprite, 30.f);
        break;
    case BURROW:
        sprite = walkTopSprite.get();
        break;
    case EMERGE:
        sprite = flipReverseSprite.get();
        rotation = towardsWall;
        setFrameFromTimer(*sprite, 30.f);
        break;
    case DEAD:
        sprite = deathSprite.get();
        break;
    default:
        break;
    }
    if (sprite == nullptr)
        sprite = walkSideSprite.get();
    currentSprite = sprite;
    sprite->setRotation(rotation);

    bool mirrored = facingLeft;
    // The half turn on the ceiling already swaps left and right, so mirroring has to be reversed
    // to show the true facing.
    if (state == CEILING_WALK || state == CHARGE_CEILING)
        mirrored = !facingLeft;
    else if (state == BURROW)
        mirrored = false;
    sprite->setFlipped(mirrored);

    sf::Vector2f anchor = getCenter();
    if (state == MOUNT_CEILING)
        anchor += sf::Vector2f(facingLeft ? 6.f : -6.f, 7.f);
    else if (state == CEILING_WALK || state == CHARGE_CEILING)
        anchor.y += 12.f;
    else if (onWallLook(state))
        anchor += sf::Vector2f(facingLeft ? 7.f : -7.f, 6.f);
    sprite->setPosition(anchor);

    // Seen from above, the row of the heading's sector of 22.5 degrees plays its seven frames.
    int sector = 0;
    if (state == BURROW) {
        // Half a sector is added so that each row is centred on its direction, and headings just
        // short of a full turn wrap to row 0. A heading of 1.57 gives 4.5 and so row 4; 6.2 gives
        // 0.29 and so row 0. The clamp catches the border value 16.
        const float h = heading > 6.086836f ? heading - 6.086836f : heading + 0.19634955f;
        sector = std::clamp(static_cast<int>(h * 2.546479f), 0, 15);
        // Keeps the place in the walk cycle when the direction changes: frame 10 is the fourth of
        // its row, so in sector 4 it becomes 31.
        const int frame = sector * 7 + sprite->getFrame() % 7;
        if (frame != sprite->getFrame())
            sprite->setFrame(frame);
    }

    // The overlay: full before a pounce lands, orange and shaking while a pounce is charged, faint before a shot.
    float shift = 0.f;
    if (state == POUNCE) {
        chargedOverlaySprite->setColor(255, 255, 255);
        chargedOverlaySprite->setAlpha(255);
    } else if (pounce) {
        chargedOverlaySprite->setColor(255, 150, 50);
        chargedOverlaySprite->setAlpha(140);
        shift = randomFloat() * 8.f - 4.f;
    } else {
        chargedOverlaySprite->setColor(255, 255, 255);
        chargedOverlaySprite->setAlpha(40);
    }
    chargedOverlaySprite->setPosition(getCenterX() + shift, getCenterY());
    chargedOverlaySprite->animate();

    if (!frozen)
        sprite->animate();
    // Animation runs on through the whole sheet, so it is brought back before the next direction's
    // row shows: in sector 4, frame 35 returns to 28.
    if (state == BURROW && sprite->getFrame() > sector * 7 + 6)
        sprite->setFrame(sector * 7);
    sprite->setColor(255, 255, 255);
    // Clamped before the conversion, since a brightness above 1 would not fit into the byte.
    sprite->setAlpha(static_cast<std::uint8_t>(std::clamp(brightness, 0.f, 1.f) * 255.f));
}

void MiniMech::draw(sf::RenderTarget& target)
{
    if (currentSprite == nullptr)
        return;
    currentSprite->draw(target);
    // Outside these states the overlay is still coloured and animated, but not shown.
    if (state == CHARGE_WALL || state == CHARGE_FLOOR || state == CHARGE_CEILING || state == POUNCE)
        chargedOverlaySprite->draw(target);
}

std::string MiniMech::describeState() const
{
    // Indexed by the state number, so the names must stay in the order of the states. A result
    // reads like "climbing 42 cooldown 10".
    static const char* const NAMES[STATE_COUNT]
        = { "idle", "turning", "walking", "stalking", "mounting wall", "mounting ceiling", "ceiling walking",
              "climbing", "wall top", "charging on wall", "charging on floor", "charging on ceiling", "pouncing",
              "seeking path", "diving in", "burrowing", "emerging", "shooting on floor", "shooting on wall", "dead" };
    std::ostringstream text;
    text << (state >= 0 && state < STATE_COUNT ? NAMES[state] : "unknown") << " " << stateTimer;
    if (passive)
        text << " passive";
    if (attackCooldown > 0)
        text << " cooldown " << attackCooldown;
    return text.str();
}
