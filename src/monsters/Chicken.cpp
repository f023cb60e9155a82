/*
 * Moves a chicken that pauses and wanders until a hit sends it into panic, and that can drown, be
 * carried, burst against a wall or leave a body. step() lets moveAlive() and walkAbout() choose
 * the velocity, then moves the box, answers the wall flags, and ends with the picture and the
 * cluck. Damage, drowning included, goes through hurt(), whose hurtLook blocks further hits until
 * the hurt animation ends. setEntityState() takes over a received state, and interpolate() carries
 * it on by velocity alone.
 */
#include "monsters/Chicken.h"

#include "base/Random.h"
#include "level/Level.h"
#include "monsters/CreatureKit.h"
#include "monsters/ReceivedState.h"
#include "net/events/NetEvent.h"
#include "net/events/ParticleNetEvent.h"
#include "resources/ResourceManager.h"
#include "resources/audio/ESound.h"
#include "resources/gfx/Sprite.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr const char* BOK_SOUND = "enemy/misc/chicken_bok.wav";
constexpr const char* CLUCK_SOUND = "enemy/misc/chicken_cluck.wav";
// Frames of the sheets, for a sheet whose picture is not at hand.
constexpr int IDLE_FRAMES = 6;
constexpr int HURT_FRAMES = 2;
constexpr int WALK_FRAMES = 8;
constexpr int BODY_FRAMES = 6;
// |dx| + |dy| within which a unit of another team frightens a panicking chicken; and beyond which the cluck is
// not heard.
constexpr float THREAT_REACH = 32.f;
constexpr float CLUCK_REACH = 128.f;

// v moved by step towards the side (left: negative), held to the limit on that side.
float towards(float v, bool left, float step, float limit)
{
    // The limit acts at once on that side, while motion the other way is only worn down: going
    // left with step 0.1 and limit 1, v = -3 becomes -1, but v = 3 becomes 2.9.
    if (left)
        return std::max(v - step, -limit);
    return std::min(v + step, limit);
}

} // namespace

Chicken::Chicken(float x, float y, Level* spawnLevel)
    : Unit(x, EntityType::CHICKEN, y, WIDTH, HEIGHT)
    , wanderTimer(randomInt() % 120)
    , pauseTimer(randomInt() % 60 + 60)
{
    depth = 4;
    speed = SPEED;
    hp = 20.f;
    // maxHp stays 1: no health bar.
    isCarryable = true;
    team = 2;
    dropsStuckProjectiles = true;
    mass = 9999999.f;
    bounces = true;
    removeWhenDead = false;
    // spawnLevel serves only this sound; the sprites are made later, in setLevel().
    if (spawnLevel != nullptr && !spawnLevel->isClientSide)
        spawnLevel->playSound(sf::Vector2f(x, y), NetEvent::NO_ORIGINATOR, BOK_SOUND);
}

Chicken::~Chicken()
{
    if (cluckLoop)
        cluckLoop->stop();
}

void Chicken::setLevel(Level* newLevel)
{
    Unit::setLevel(newLevel);
    panicking = false;
    fearsPlayers = false;
    threat.reset();
    if (newLevel == nullptr) {
        if (cluckLoop) {
            cluckLoop->stop();
            cluckLoop.reset();
        }
        return;
    }
    const creature::SheetMaker make(*this, 24, 24, 0.f, 2.f);
    idleSprite = make("chicken/chicken_idle.png", -1, 8, true, IDLE_FRAMES);
    hurtSprite = make("chicken/chicken_hurt.png", -1, 6, false, HURT_FRAMES);
    walkSprite = make("chicken/chicken_walk.png", -1, 8, true, WALK_FRAMES);
    runSprite = make("chicken/chicken_run.png", -1, 8, true, WALK_FRAMES);
    deadSprite = make("chicken/chicken_dead.png", -1, 8, true, BODY_FRAMES);
    deadCarriedSprite = make("chicken/chicken_dead_pickup.png", -1, 8, true, BODY_FRAMES);
    carriedSprite = make("chicken/chicken_pickup.png", -1, 7, true, BODY_FRAMES);
    currentSprite = idleSprite.get();
}

// Having no source and being PURE, this damage neither marks players as feared nor knocks the
// chicken back, but if survived it does start a panic. Like other hits it is refused during
// hurtLook or spawnGrace.
void Chicken::hurtSelf(int damage)
{
    DamageInfo info(damage, static_cast<int>(DamageType::PURE), false, nullptr, nullptr);
    hurt(info);
}

std::shared_ptr<Entity> Chicken::findThreat(float cx)
{
    if (level == nullptr)
        return nullptr;
    if (fearsPlayers) {
        if (std::shared_ptr<Entity> carrier = lastPickedUpBy.lock())
            return carrier;
        return level->getNearestPlayer(cx, getCenterY(), false);
    }
    // The scan runs on every tenth step; the null in between leaves walkAbout() on its present
    // course. Fear of players, above, is looked up on every call.
    if (stepCount % 10 != 0 || level->getEntities() == nullptr)
        return nullptr;
    std::shared_ptr<Entity> nearest;
    float best = THREAT_REACH;
    for (const std::shared_ptr<Entity>& entity : *level->getEntities()) {
        if (!entity || entity.get() == this || !entity->isUnit || entity->dead || entity->team == team)
            continue;
        if (!static_cast<const Unit&>(*entity).targetable)
            continue;
        const float distance = std::fabs(entity->getCenterX() - cx) + std::fabs(entity->getCenterY() - getCenterY());
        // Strictly nearer: offsets of 20 and 10 make 30 and count, 20 and 12 make 32 and do not.
        // At a tie the earlier entity stays.
        if (distance < best) {
            best = distance;
            nearest = entity;
        }
    }
    return nearest;
}

// Panic outranks the timers, and a pause outranks wandering, so with both timers set the chicken
// first stands and then walks.
void Chicken::walkAbout(float cx)
{
    if (panicking) {
        const std::shared_ptr<Entity> from = findThreat(cx);
        if (from && turnCooldown == 0) {
            turnCooldown = TURN_COOLDOWN;
            movingLeft = from->getCenterX() > cx;
        }
        vx = towards(vx, movingLeft, 0.1f, 2.f * speed);
        if (randomInt() % 15 == 0)
            vy = -2.f - 2.5f * randomFloat();
    } else if (pauseTimer > 0) {
        vx *= 0.5f;
        if (--pauseTimer == 0)
            movingLeft = randomInt() % 2 == 0;
    } else if (wanderTimer > 0) {
        vx = towards(vx, movingLeft, 0.1f, speed);
        --wanderTimer;
    } else {
        wanderTimer = randomInt() % 60 + 120;
        pauseTimer = randomInt() % 60 + 120;
    }
}

void Chicken::moveAlive(float cx, float g)
{
    // Running and wandering need the ground; a thrown or falling chicken keeps its way through the air.
    if (onGround)
        walkAbout(cx);

    if (level != nullptr && level->isPointInWater(cx, y + height - 2.f)) {
        vx *= 0.8f;
        // In water a third of gravity pushes up instead of down, and the damping bounds it: with g
        // = 0.3, vy tends to -1.15, where (-1.15 - 0.1) * 0.92 gives -1.15 again.
        vy = (vy - g / 3.f) * 0.92f;
        // The point above the head decides: feet in water with the head out is floating, which
        // costs no breath.
        submerged = level->isPointInWater(cx, y - 1.f);
        if (submerged) {
            if (wanderTimer > 0) {
                vx = towards(vx, movingLeft, 0.2f, 2.f * speed);
                --wanderTimer;
            } else {
                movingLeft = randomInt() % 2 == 1;
                wanderTimer = randomInt() % 120 + 15;
            }
        }
    } else {
        vy += g / 3.f;
        // The first step of a fall starts at twice the pull.
        if (vy == g / 3.f)
            vy *= 2.f;
        vy = std::min(vy, 1.65f);
        if (!onGround)
            vx *= 0.99f;
    }
    if (submerged) {
        // The first loss comes after BREATH_STEPS steps under water, the next ones 61 steps apart,
        // as 60 must count down past 0. A single step with the head out restores the whole breath.
        if (--breathTimer < 0) {
            hurtSelf(1);
            breathTimer = 60;
        }
    } else {
        breathTimer = BREATH_STEPS;
    }
}

void Chicken::step()
{
    const float cx = x + width / 2.f;
    const float g = getGravity();
    ++calmCounter;
    if (spawnGrace > 0)
        --spawnGrace;
    if (turnCooldown > 0)
        --turnCooldown;
    ++stepCount;
    submerged = false;
    const bool carried = isHeld();

    if (dead) {
        vy += g;
        if (inWater)
            vy *= 0.83f;
        breathTimer = BREATH_STEPS;
    } else {
        if (level != nullptr && level->isIntermission) {
            // At an intermission it stays inside the level.
            const float right = static_cast<float>(level->width * 16);
            // Raising the wall flags makes the level's edge act like rock below: the chicken turns
            // there, or bursts if it was flung hard enough.
            if (x < 0.f) {
                x = 0.f;
                hitWallLeft = true;
            } else if (x + width > right) {
                x = right - width;
                hitWallRight = true;
            }
        }
        if (!carried)
            moveAlive(cx, g);
    }

    if (carried) {
        // With the flags cleared, nothing below turns, bursts or slows a carried chicken, and its
        // velocity is not added to its position here.
        hitWallLeft = false;
        hitWallRight = false;
        hitCeiling = false;
        onGround = false;
        collidesWithTiles = false;
    } else {
        if ((hitWallLeft || hitWallRight) && std::fabs(vx) > BURST_SPEED && !dead) {
            // Flung against the rock: it bursts.
            hurtSelf(static_cast<int>(std::ceil(hp)));
            if (level != nullptr && !isClientSide) {
                std::shared_ptr<Entity> burst = makeParticleNetEvent(
                    sf::Vector2f(x + width / 2.f, y + height / 2.f), sf::Vector2f(width, height), 0, 30, 0, false);
                level->addEntity(burst);
            }
            vx = 0.f;
            // Set by hand because hurtSelf() can be refused while hurtLook or spawnGrace holds.
            // The next line then lifts the constructor's rule that a body stays.
            dead = true;
            removeWhenDead = true;
        }
        x += vx;
        y += vy;
        collidesWithTiles = true;
        if (hitWallLeft) {
            // A wall met soon after a turn, as in a narrow gap, stops the chicken and starts a
            // pause rather than flipping it to and fro. In panic the pause is ignored and only the
            // stop counts.
            if (turnCooldown == 0) {
                movingLeft = false;
                turnCooldown = TURN_COOLDOWN;
            } else {
                pauseTimer = randomInt() % 60 + 120;
                vx = 0.f;
            }
        }
        if (hitWallRight) {
            if (turnCooldown == 0) {
                movingLeft = true;
                turnCooldown = TURN_COOLDOWN;
            } else {
                pauseTimer = randomInt() % 60 + 120;
                vx = 0.f;
            }
        }
    }

    if (hitCeiling)
        vy *= 0.2f;
    if (onGround)
        vy *= 0.1f;
    if (hitWallLeft || hitWallRight)
        vx *= 0.75f;
    // Facing follows the movement only when it agrees with the intended direction, so a chicken
    // thrown backwards does not turn round: movingLeft with vx 1.5 keeps facingLeft.
    if (std::fabs(vx) > 0.1f && (vx < 0.f) == movingLeft)
        facingLeft = vx < 0.f;
    if (dead) {
        bounces = false;
        if (onGround || hitWallLeft || hitWallRight)
            vx *= 0.5f;
    }

    // hurtLook also shields from damage in hurt(), so the length of the hurt animation sets how
    // soon the next hit can land.
    if (hurtLook && hurtSprite && hurtSprite->isFinished())
        hurtLook = false;
    Unit::step();
    updateSprite();
    cluck();
    prevLandedLeft = hitWallLeft;
    prevLandedRight = hitWallRight;
}

void Chicken::interpolate()
{
    ++calmCounter;
    x += vx;
    y += vy;
    updateSprite();
    cluck();
}

void Chicken::cluck()
{
    if (dead || calmCounter <= CLUCK_AFTER) {
        if (cluckLoop) {
            cluckLoop->stop();
            cluckLoop.reset();
        }
        return;
    }
    const sf::Vector2f centre = getCenter();
    if (!cluckLoop)
        cluckLoop = ResourceManager::playSound(CLUCK_SOUND, true, centre.x, centre.y, true);
    if (!cluckLoop)
        return;
    float factor = 0.f;
    if (level != nullptr) {
        if (const std::shared_ptr<Unit> player = level->getNearestPlayer(centre.x, centre.y, false)) {
            // An offset sum of 32 gives a volume factor of 1 - 32 / 128 = 0.75; from 128 on, or
            // with no player, the loop goes on at 0.
            const float m = std::fabs(player->getCenterX() - centre.x) + std::fabs(player->getCenterY() - centre.y);
            factor = std::max(0.f, 1.f - m / CLUCK_REACH);
        }
    }
    cluckLoop->x = centre.x;
    cluckLoop->y = centre.y;
    cluckLoop->volumeFactor = factor;
    cluckLoop->updatePosition();
}

EntityState& Chicken::getEntityState()
{
    EntityState& state = Entity::getEntityState();
    state.hp = 0.f;
    state.flags = 0;
    // setEntityState() reads these bits in this same order; a bit added in the middle on one side
    // only would shift those that follow.
    creature::FlagWriter(state.flags)
        .bit(dead)
        .bit(onGround)
        .bit(hurtLook)
        .bit(panicking)
        .bit(fearsPlayers)
        .bit(facingLeft)
        .bit(isHeld())
        .bit(submerged);
    // Held at 0 because a negative count would become a huge number when made unsigned.
    state.flags2 = static_cast<std::uint32_t>(std::max(calmCounter, 0));
    return state;
}

void Chicken::setEntityState(const EntityState& state)
{
    if (!creature::acceptsState(*this, state, "Chicken::setEntityState", refusalLogged))
        return;
    x = state.x;
    y = state.y;
    vx = state.dx;
    vy = state.dy;
    creature::FlagReader bits(state.flags);
    dead = bits.bit();
    onGround = bits.bit();
    hurtLook = bits.bit();
    panicking = bits.bit();
    fearsPlayers = bits.bit();
    facingLeft = bits.bit();
    const bool carried = bits.bit();
    submerged = bits.bit();
    if (isHeld() && !carried)
        setPickedUp(std::weak_ptr<Unit>());
    // The calm counter only decides the cluck; a count beyond any run's length is held to the cluck's start.
    calmCounter = static_cast<std::int32_t>(std::min<std::uint32_t>(state.flags2, 1u << 30));
}

void Chicken::updateSprite()
{
    if (!idleSprite)
        return;
    if (currentSprite != nullptr && !frozen)
        currentSprite->animate();
    Sprite* chosen = idleSprite.get();
    if (dead) {
        chosen = onGround ? deadSprite.get() : deadCarriedSprite.get();
    } else if (hurtLook) {
        chosen = hurtSprite.get();
    } else if (isHeld()) {
        chosen = carriedSprite.get();
    } else if (!onGround && level != nullptr && level->isPointInWater(getCenterX(), y + height) && !submerged) {
        // Floating at the surface is tested before the run, which !onGround would otherwise pick.
        chosen = idleSprite.get();
    } else if (panicking || fearsPlayers || !onGround || submerged) {
        chosen = runSprite.get();
        runSprite->setTicksPerFrame(submerged ? 4 : 8);
    } else if (std::fabs(vx) > 0.1f) {
        chosen = walkSprite.get();
    }
    currentSprite = chosen;
    creature::showLit(*chosen, facingLeft, brightness);
    chosen->setPosition(getCenterX(), getCenterY());
}

void Chicken::draw(sf::RenderTarget& target)
{
    if (currentSprite != nullptr)
        currentSprite->draw(target);
}

int Chicken::hurt(DamageInfo& info)
{
    if (hurtLook || dead || spawnGrace > 0)
        return 0;
    const int result = Unit::hurt(info);
    if (result != 1)
        return result;
    if (dead) {
        targetable = false;
        return result;
    }
    panicking = true;
    if (level != nullptr && !isClientSide) {
        std::shared_ptr<Entity> feathers
            = makeParticleNetEvent(sf::Vector2f(x, y), sf::Vector2f(width, height), 0, 10, 0, false);
        level->addEntity(feathers);
        level->playSound(sf::Vector2f(x, y), NetEvent::NO_ORIGINATOR, BOK_SOUND);
        calmCounter = 0;
    }
    const bool byPlayer = (info.source && info.source->team == 0) || (info.instigator && info.instigator->team == 0);
    if (byPlayer)
        fearsPlayers = true;
    if (info.type == DamageType::PHYSICAL) {
        // The blow throws it against its course, and it then runs that way: moving left with
        // forceFactor 1 gives vx 2, vy -1 and movingLeft false. The flip must come after vx is
        // computed.
        vy = -forceFactor;
        vx = (movingLeft ? 2.f : -2.f) * forceFactor;
        movingLeft = !movingLeft;
    }
    // Without the rewind the sprite would still be finished from the last hit, and step() would
    // end hurtLook at once.
    if (hurtSprite)
        hurtSprite->resetAnimation();
    hurtLook = true;
    return result;
}
