/*
 * Runs a walking machine that patrols, chases a target and attacks by spinning with a blade. On
 * the authority step() lets runAi() choose the state and the velocity, then adds gravity, moves,
 * and last brings sprite, blade and sound in line with the new state and position. setState() is
 * the normal way into a state and zeroes stateTimer, which the states share. A client's copy skips
 * the AI: interpolate() moves it by its velocity, and setEntityState() feeds received states
 * through the same setState().
 */
#include "monsters/MechGrunt.h"

#include "base/Random.h"
#include "base/TileOf.h"
#include "combat/Projectile.h"
#include "combat/SpecialEffect.h"
#include "combat/SpellEntity.h"
#include "level/Level.h"
#include "monsters/CreatureKit.h"
#include "monsters/MechHits.h"
#include "net/events/NetEvent.h"
#include "objects/ElecTrap.h"
#include "resources/ResourceManager.h"
#include "resources/audio/ESound.h"
#include "resources/gfx/Sprite.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace {

// Frames of the sheets whose count is left to the image, for when the image is not at hand.
constexpr int IDLE_FRAMES = 6;
constexpr int WIND_FRAMES = 6;
constexpr int HURT_FRAMES = 2;
constexpr int DEATH_FRAMES = 6;

int tileOf(float v) { return tiles::tileOf(v, tiles::Rounding::TowardZero); }

} // namespace

MechGrunt::MechGrunt(float x, float y)
    : Machine(x, y, EntityType::MECH_GRUNT, WIDTH, HEIGHT)
{
    solid = false;
    removeWhenDead = false;
    acidImmune = true;
    facingLeft = randomInt() % 2 != 0;
    initSprites();
}

MechGrunt::~MechGrunt()
{
    stopSpinSound();
}

// Loads no pictures, in spite of its name: it works out the stats from champion level, multipliers
// and new game plus. Each call also refills hp to the maximum. The sprites are made in setLevel().
void MechGrunt::initSprites()
{
    const float f = hpMultiplier;
    speed = MAX_SPEED;
    hp = maxHp = 100.f * f;
    armor = 0;
    fireResistance = coldResistance = electricResistance = 0;
    poisonResistance = 4;
    // The cast cuts off the fraction: a multiplier of 1.25 gives 13.75, stored as 13.
    damageBonus = static_cast<std::int32_t>(11.f * damageMultiplier);
    if (championLevel > 0) {
        hp = maxHp = 300.f * f;
        armor = 3;
        fireResistance = coldResistance = electricResistance = 1;
    }
    // New game plus comes last: a champion there has its hit points.
    if (newGamePlus) {
        // With a multiplier of 1 a champion goes from 300 to 200 hit points here, but keeps its
        // resistances of 1.
        hp = maxHp = 200.f * f;
        armor = 3;
        damageBonus = static_cast<std::int32_t>(23.f * damageMultiplier);
    }
}

bool MechGrunt::setChampion(int newChampionLevel)
{
    return becomeChampion(newChampionLevel, "robo_samurai", true);
}

void MechGrunt::setLevel(Level* newLevel)
{
    stopSpinSound();
    if (newLevel == nullptr) {
        // Leaving the level: the blade and the arc go with the grunt.
        dropBlade();
        dropArcEffect();
    }
    Monster::setLevel(newLevel);
    if (newLevel == nullptr)
        return;
    // shared_from_this() needs a shared_ptr that already owns the grunt, so this cannot move to
    // the constructor. The weak pointer avoids an ownership cycle, as the grunt owns its sprites.
    const std::weak_ptr<SpriteEntityInterface> owner = std::static_pointer_cast<Entity>(shared_from_this());
    auto make = [&](const char* file, int frameWidth, int frames, int ticks, bool loops, int fallback) {
        auto sprite = std::make_unique<Sprite>(file, frameWidth, 48, frames, ticks, 0.f, 11.5f, loops, false, owner);
        creature::fitSheet(*sprite, fallback);
        return sprite;
    };
    idleSprite = make("monster/robo_samurai/idle.png", 64, -1, 5, true, IDLE_FRAMES);
    spinLoopSprite = make("monster/robo_samurai/spin_loop.png", 64, 5, 5, true, 5);
    windUpSprite = make("monster/robo_samurai/spin_windup.png", 64, -1, 4, false, WIND_FRAMES);
    windDownSprite = make("monster/robo_samurai/spin_wind_down.png", 64, -1, 4, false, WIND_FRAMES);
    walkSprite = make("monster/robo_samurai/walk.png", 64, 5, 4, true, 5);
    hurtSprite = make("monster/robo_samurai/hurt.png", 64, -1, 5, false, HURT_FRAMES);
    deathSprite = make("monster/robo_samurai/death.png", 48, -1, 5, false, DEATH_FRAMES);
    // A raw pointer into the sprites above. Entering another level replaces them all, so without
    // this line it would point at a destroyed one.
    currentSprite = idleSprite.get();
}

void MechGrunt::setState(std::int32_t newState)
{
    state = newState;
    stateTimer = 0;
    switch (state) {
    case WIND_UP:
        if (windUpSprite)
            windUpSprite->resetAnimation();
        if (level != nullptr && !isClientSide)
            level->playSound(getCenter(), NetEvent::NO_ORIGINATOR, WINDUP_SOUND);
        break;
    case WIND_DOWN:
        // The cooldown starts with the wind-down, so winding down and recovering already use up
        // part of it.
        spinCooldown = SPIN_COOLDOWN;
        if (windDownSprite)
            windDownSprite->resetAnimation();
        break;
    case SPIN:
        // Drawn afresh for each spin, at most 190 steps.
        spinDuration = 120 + randomInt() % 71;
        break;
    default:
        break;
    }
}

// ---- The authority's step ----

void MechGrunt::step()
{
    Monster::step();
    if (dead) {
        dropArcEffect();
        collidesWithEntities = false;
        // Assigned directly on every dead step. Leaving SPIN matters below: a grunt killed in mid
        // spin gets full gravity again and falls.
        state = PAUSE;
        if (onGround)
            vx *= 0.6f;
    } else {
        runAi();
        if (championLevel > 0 && state == SPIN)
            stepElectricShow();
        else
            dropArcEffect();
    }
    // Tested after the AI has run. The step that enters SPIN therefore gets no gravity at all, and
    // the step that ends it gets the fifth from stepSpin() plus the full amount.
    if (state != SPIN)
        vy += getGravity();
    if (creditsMode) {
        vx = 1.5f;
        facingLeft = false;
    }
    x += vx;
    y += vy;
    updateSprite();
    // The speed really moved with. The next stepSpin() bounces off walls with it, because drag and
    // steering have changed vx by then.
    lastVx = vx;

    if (state == SPIN && !dead && level != nullptr) {
        if (!blade) {
            blade
                = std::make_shared<SpellEntity>(SpellEntity::BLADE_ATTACK, team, x, y, facingLeft, shared_from_this());
            std::shared_ptr<Entity> added = blade;
            level->addEntity(added);
            blade->minDamage = damageBonus;
            blade->maxDamage = damageBonus + 2;
        }
        // Must follow the movement above, or the blade would trail the grunt by one step.
        blade->centerAt(getCenterX(), getCenterY());
    } else {
        dropBlade();
    }
    updateSpinSound();
}

void MechGrunt::accelerate()
{
    vx += facingLeft ? -0.1f : 0.1f;
    vx = std::clamp(vx, -speed, speed);
}

// True at a wall on the facing side or at a ledge. In the air only the wall counts, since there is
// no floor to judge.
bool MechGrunt::blockedAhead() const
{
    const bool wall = facingLeft ? hitWallLeft : hitWallRight;
    if (wall)
        return true;
    if (!onGround || level == nullptr)
        return false;
    // Probes one unit past the front edge and one below the feet: facing left with x = 100 and
    // feet at 64, the tile holding (99, 65).
    const int column = tileOf(facingLeft ? x - 1.f : x + width + 1.f);
    const int row = tileOf(y + height + 1.f);
    return !level->isTileSolid(column, row);
}

void MechGrunt::runAi()
{
    // Lets a spinning grunt follow a target below it: with its feet at 100, the target's top must
    // lie beyond 105.
    dropThroughPlatforms = state == SPIN && target && target->y > y + height + 5.f;
    if (spinCooldown > 0)
        --spinCooldown;
    requestRetarget(240.f, true, {});
    const bool seen = target && canSeeTarget(target, 13);
    lostSightCounter = seen ? 0 : lostSightCounter + 1;

    switch (state) {
    case PATROL:
        if (onGround)
            ++stateTimer;
        accelerate();
        if (seen)
            setState(PURSUE);
        else if (stateTimer > 60 || blockedAhead())
            setState(PAUSE);
        break;
    case PAUSE:
        if (onGround) {
            vx *= 0.75f;
            ++stateTimer;
        }
        if (seen) {
            setState(PURSUE);
        } else if (stateTimer > 90) {
            // Turning before the new patrol matters: blockedAhead() looks to the facing side, so
            // the same wall or ledge would stop the grunt again at once.
            facingLeft = !facingLeft;
            setState(PATROL);
        }
        break;
    case PURSUE:
        // A grunt that lost its target still winds up in place whenever it may.
        if (spinCooldown == 0)
            setState(WIND_UP);
        // Also runs on the step that has just chosen WIND_UP, so the grunt faces its target as it
        // winds up. While the target's centre is within the grunt's own width the facing stays,
        // which stops it flipping back and forth.
        if (target) {
            if (x > target->getCenterX())
                facingLeft = true;
            else if (target->getCenterX() > x + width)
                facingLeft = false;
        }
        // accelerate() clamps to speed, so calling it on a faster grunt would cut the excess in
        // one step. The drag below wears it off gradually.
        if (onGround && std::fabs(vx) <= speed)
            accelerate();
        else
            vx *= 0.9f;
        break;
    case WIND_UP:
        // The animation is the clock for this state. A missing sprite counts as finished, so the
        // grunt cannot get stuck here; WIND_DOWN works the same way.
        if (!windUpSprite || windUpSprite->isFinished())
            setState(SPIN);
        vx *= onGround ? 0.95f : 0.98f;
        break;
    case SPIN:
        stepSpin();
        break;
    case WIND_DOWN:
        if (!windDownSprite || windDownSprite->isFinished())
            setState(RECOVER);
        if (vy < 0.f)
            vy *= 0.9f;
        vx *= onGround ? 0.95f : 0.98f;
        break;
    case RECOVER:
        vx *= onGround ? 0.9f : 0.95f;
        // The old value is compared, so the state ends on its 42nd step. A target out of sight for
        // long enough sends the grunt back to patrol.
        if (stateTimer++ > 40)
            setState(lostSightCounter >= LOST_SIGHT_GIVE_UP ? PATROL : PURSUE);
        break;
    case STAGGER:
        vx *= onGround ? 0.75f : 0.91f;
        // Here the timer counts down: stun() sets 5, five steps use it up and the sixth returns to
        // the pursuit.
        if (stateTimer > 0)
            --stateTimer;
        else
            setState(PURSUE);
        break;
    default:
        break;
    }
}

void MechGrunt::stepSpin()
{
    if (level != nullptr) {
        Level::RevealEvent reveal;
        reveal.px = getCenterX();
        reveal.py = getCenterY();
        reveal.radius = 3.f;
        level->revealEvents.push_back(reveal);
    }
    ++stateTimer;
    // The spent share of the spin: step 30 of 120 gives 0.25. It strengthens the climb, the dive
    // and the floor hop, and shortens the frames: int(0.75 * 2 + 3) is 4 ticks, and step 90 gives
    // 3. Entering through setState() keeps the divisor above zero.
    const float u = static_cast<float>(stateTimer) / static_cast<float>(spinDuration);
    vx *= 0.999f;
    vy *= 0.999f;
    // The blade turns faster as the spin goes on.
    if (spinLoopSprite)
        spinLoopSprite->setTicksPerFrame(static_cast<int>((1.f - u) * 2.f + 3.f));
    if (target) {
        // y grows downwards. The grunt climbs when its 45% line is below the target's feet and
        // dives when its 55% line is above the target's top; in between it only drifts sideways.
        if (y + 0.45f * height > target->y + target->height)
            vy -= u * 0.1f;
        else if (target->y > y + 0.55f * height)
            vy += u * 0.05f;
        vx += getCenterX() > target->getCenterX() ? -0.024f : 0.024f;
    }
    vy += 0.2f * getGravity();
    // The sign test keeps a wall flag that is still set from turning the grunt back into the wall:
    // a lastVx of -2 becomes 1.4, which no longer matches the left wall.
    if ((vx < 0.f && hitWallLeft) || (vx > 0.f && hitWallRight)) {
        // Off the wall it bounces, and up when it skids along the floor.
        vx = -0.7f * lastVx;
        if (onGround)
            vy = -3.f * u;
    }
    // Caps only the rise: a floor hop at u = 0.9 asks for -2.7 and gets -2.2.
    vy = std::max(vy, -2.2f);
    if (stateTimer > spinDuration)
        setState(WIND_DOWN);
}

void MechGrunt::stepElectricShow()
{
    if (level == nullptr)
        return;
    const float cx = getCenterX();
    const float tx = cx - 32.f + randomFloat() * 64.f;
    // The bolt runs from the feet to a point at head height, up to 32 to either side, picked anew
    // each step so that it flickers.
    if (arcEffect) {
        arcEffect->x = cx;
        arcEffect->y = y + height;
        arcEffect->endX = tx;
        arcEffect->endY = y;
    } else if (!level->isServerSide) {
        // Only drawn: the server has no use for it.
        arcEffect = std::make_shared<SpecialEffect>(cx, y + height, SpecialEffect::ARC, tx, y);
        std::shared_ptr<Entity> added = arcEffect;
        level->addEntity(added);
        arcEffect->maxDeviation = 3.f;
        arcEffect->doubleBolt = true;
    }
    // The timer is 0 on the step that enters SPIN, so an arc appears at once: a spin of 120 steps
    // makes five, at 0, 30, 60, 90 and 120.
    if (stateTimer % 30 == 0) {
        const float ay = y + static_cast<float>(randomInt() % 17) - 16.f;
        const float ax = cx - 10.f + randomFloat() * 20.f;
        auto arc = std::make_shared<Projectile>(ax, ay, 0.f, 0.f, Projectile::ELEC_ARC, team, 1,
            static_cast<int>(DamageType::ELECTRIC), nullptr, Projectile::DEFAULT_TARGET_RANGE, nullptr, nullptr);
        std::shared_ptr<Entity> added = arc;
        level->addEntity(added);
        arc->setInstigator(shared_from_this());
        arc->electrifiesWater = false;
        attachSourceProjectile(added);
    }
}

void MechGrunt::dropArcEffect()
{
    if (arcEffect) {
        arcEffect->dead = true;
        arcEffect.reset();
    }
}

void MechGrunt::dropBlade()
{
    // The level was handed the blade too, so it is marked dead before the pointer is let go.
    // step() calls this whenever the grunt is not spinning, so having no blade is the usual case.
    if (blade) {
        blade->dead = true;
        blade.reset();
    }
}

void MechGrunt::updateSpinSound()
{
    if (level == nullptr || level->isServerSide || dead || state != SPIN) {
        stopSpinSound();
        return;
    }
    const sf::Vector2f centre = getCenter();
    // playSound may return nothing; the test below then skips the update and the next step tries
    // again.
    if (!spinSound)
        spinSound = ResourceManager::playSound(SPIN_SOUND, true, centre.x, centre.y, true);
    if (spinSound) {
        spinSound->x = centre.x;
        spinSound->y = centre.y;
        spinSound->updatePosition();
    }
}

void MechGrunt::stopSpinSound()
{
    if (spinSound) {
        spinSound->stop();
        spinSound.reset();
    }
}

// ---- Contacts and hits ----

void MechGrunt::doCollision(const std::shared_ptr<Entity>& other)
{
    if (championLevel <= 0 || state != SPIN || dead || !other || other->type != EntityType::ELEC_TRAP)
        return;
    if (auto* trap = dynamic_cast<ElecTrap*>(other.get()))
        trap->zap();
}

int MechGrunt::hurt(DamageInfo& info)
{
    const int result = mech::takeHit(*this, info);
    // Only a result of 1 makes a sound. takeHit() runs first, so dead already tells whether this
    // hit killed.
    if (result != 1)
        return result;
    if (!dead)
        mech::playHurtSound(*this, info, HURT_SOUND);
    else if (level != nullptr && !isClientSide)
        level->playSound(getCenter(), NetEvent::NO_ORIGINATOR, DEATH_SOUND);
    return result;
}

void MechGrunt::stun()
{
    // A spin cannot be interrupted, but a wind-up can. The cooldown is still 0 then, so the grunt
    // winds up again as soon as the stagger ends.
    if (state == SPIN)
        return;
    // Bypasses setState(), which would zero the countdown. Another stun sets it back to 5.
    state = STAGGER;
    stateTimer = 5;
}

void MechGrunt::applyPhysics()
{
    // If the grunt is still spinning, the next step() makes a new blade.
    dropBlade();
    Unit::applyPhysics();
    updateSprite();
}

// ---- Client copy ----

void MechGrunt::interpolate()
{
    if (state == SPIN && !dead && level != nullptr) {
        Level::RevealEvent reveal;
        reveal.px = getCenterX();
        reveal.py = getCenterY();
        reveal.radius = 3.f;
        level->revealEvents.push_back(reveal);
    }
    // Plain motion by the current velocity; gravity, steering and the blade belong to step().
    x += vx;
    y += vy;
    updateSpinSound();
    updateSprite();
}

EntityState& MechGrunt::getEntityState()
{
    EntityState& out = Unit::getEntityState();
    // flags carries the state number itself, not bits. flags2 holds facing in bit 0 and death in
    // bit 1, so a dead grunt facing left sends 3; setEntityState() must read the same layout.
    out.flags = static_cast<std::uint32_t>(state);
    out.flags2 = (facingLeft ? 1u : 0u) | (dead ? 2u : 0u);
    return out;
}

void MechGrunt::setEntityState(const EntityState& received)
{
    // Checked before anything is applied here. Further down setState() runs only on a change, or
    // every update would restart the wind animations.
    if (!takesMachineState(received, "MechGrunt::setEntityState", STATE_COUNT))
        return;
    Unit::setEntityState(received);
    // A new state replays its entry: the wind animations restart (the authority alone makes the sound).
    if (static_cast<std::int32_t>(received.flags) != state)
        setState(static_cast<std::int32_t>(received.flags));
    facingLeft = (received.flags2 & 1u) != 0;
    dead = (received.flags2 & 2u) != 0;
    // step() does this on the authority; a client's copy relies on this line.
    collidesWithEntities = !dead;
}

// ---- Drawing ----

void MechGrunt::updateSprite()
{
    if (!idleSprite)
        return;
    // Advances the sprite shown so far before choosing the next, so a newly chosen one is not
    // advanced until the following call.
    if (currentSprite != nullptr) {
        currentSprite->setPaused(frozen);
        currentSprite->animate();
    }
    Sprite* sprite = idleSprite.get();
    // Tested ahead of the state, because step() puts a dead grunt in PAUSE, which would show the
    // idle sheet.
    if (dead) {
        sprite = deathSprite.get();
    } else {
        switch (state) {
        case PATROL:
        case PURSUE:
            sprite = walkSprite.get();
            break;
        case WIND_UP:
            sprite = windUpSprite.get();
            break;
        case SPIN:
            sprite = spinLoopSprite.get();
            break;
        case WIND_DOWN:
            sprite = windDownSprite.get();
            break;
        case STAGGER:
            sprite = hurtSprite.get();
            break;
        default:
            break;
        }
    }
    currentSprite = sprite;
    // The sheets face left.
    sprite->setFlipped(!facingLeft);
    sprite->setPosition(getCenterX(), getCenterY());
}

void MechGrunt::draw(sf::RenderTarget& target)
{
    if (currentSprite == nullptr)
        return;
    currentSprite->setColor(255, 255, 255);
    // Clamped before the cast, as a float outside the byte's range has no defined result; 0.5
    // gives 127.
    currentSprite->setAlpha(static_cast<std::uint8_t>(std::clamp(brightness, 0.f, 1.f) * 255.f));
    currentSprite->draw(target);
}

std::string MechGrunt::describeState() const
{
    // Indexed by the state number, so the order must match the state constants.
    static const char* const NAMES[STATE_COUNT]
        = { "patrolling", "pausing", "winding up", "spinning", "winding down", "recovering", "pursuing", "staggered" };
    std::ostringstream text;
    if (dead)
        text << "dead";
    else
        text << (state >= 0 && state < STATE_COUNT ? NAMES[state] : "unknown") << " " << stateTimer;
    if (spinCooldown > 0)
        text << " cooldown " << spinCooldown;
    return text.str();
}
