/*
 * Runs a fish that swims and bites in water, flops about on land, and rises or falls as a body
 * once dead; a champion swims through air as well, and the lit kind only reveals the map around
 * it. step picks a target, turns it into velocity, then moves, counts down the bite and updates
 * light and sprite. Bites themselves come from doCollision, which shares biteTimer with step.
 * Copies driven by received states use interpolate instead, which moves by the velocity without
 * steering. The chasing and close flags link the steering to the choice of sprite.
 */
#include "monsters/Piranha.h"

#include "base/Random.h"
#include "base/TileOf.h"
#include "entity/DamageInfo.h"
#include "level/Level.h"
#include "monsters/CreatureKit.h"
#include "net/events/NetEvent.h"
#include "resources/gfx/Sprite.h"

#include <SFML/Graphics/RenderTarget.hpp>

#include <algorithm>
#include <cmath>

namespace {

float length(float ax, float ay)
{
    return std::sqrt(ax * ax + ay * ay);
}

using tiles::tileOf;

} // namespace

Piranha::Piranha(float x, float y, bool litVariant)
    : SpriteCreature(x, y, EntityType::PIRANHA, WIDTH, HEIGHT)
    , lit(litVariant)
{
    experienceValue = 1;
    solid = false;
    removeWhenDead = false;
    clientSimulated = true;
    isCreature = true;
    initSprites();
}

Piranha::~Piranha() = default;

// Despite its name this sets the fighting values, refilling hp each time. Later blocks override
// earlier ones: lit, then new game plus, then champion. Damage is cut to a whole number: a
// multiplier of 1.5 gives 1, and new game plus makes 3 * 1 * 1.5 = 4.5 into 4. A lit fish's 0
// stays 0 in that product.
void Piranha::initSprites()
{
    hp = maxHp = 1.f * hpMultiplier;
    baseDamage = static_cast<std::int32_t>(damageMultiplier);
    speed = 0.92f;
    collidesWithEntities = true;
    if (lit) {
        hp = maxHp = 999.f;
        baseDamage = 0;
        speed = 1.f;
        targetable = false;
        collidesWithEntities = false;
    }
    if (newGamePlus) {
        hp = maxHp = 5.f * hpMultiplier;
        baseDamage = static_cast<std::int32_t>(3.f * static_cast<float>(baseDamage) * damageMultiplier);
    }
    if (isChampion()) {
        speed = 1.f;
        hp = maxHp = 35.f * hpMultiplier;
        baseDamage = static_cast<std::int32_t>(damageMultiplier * 4.f);
    }
}

// Sprites are loaded here rather than in the constructor because they take weak_from_this, which
// is still empty while the object is being constructed.
void Piranha::setLevel(Level* newLevel)
{
    Monster::setLevel(newLevel);
    if (newLevel != nullptr)
        loadSprites();
}

void Piranha::loadSprites()
{
    const std::string folder = lit ? "monster/piranha_tower/" : "monster/piranha/";
    const std::weak_ptr<SpriteEntityInterface> owner = weak_from_this();
    swimSprite = std::make_unique<Sprite>(folder + "piranha_swim.png", 16, 16, 8, 6, 0.f, 0.f, true, false, owner);
    attackingSprite
        = std::make_unique<Sprite>(folder + "piranha_attacking.png", 16, 16, -1, 5, 0.f, 0.f, true, false, owner);
    hurtSprite = std::make_unique<Sprite>(folder + "piranha_hurt.png", 16, 16, -1, 0, 0.f, 0.f, false, false, owner);
    deadSprite = std::make_unique<Sprite>(folder + "piranha_dead.png", 16, 16, -1, 0, 0.f, 0.f, false, false, owner);
    creature::fitSheet(*attackingSprite, ATTACKING_FRAMES);
    creature::fitSheet(*hurtSprite, HURT_FRAMES);
    creature::fitSheet(*deadSprite, DEAD_FRAMES);
    // currentSprite is a plain pointer into one of the owned sprites, so every reload has to set
    // it again; the old one would point at a destroyed sprite.
    currentSprite = swimSprite.get();
}

// A level of 0 or less turns the fish back into a regular one. Either way the values are set anew,
// so hp returns to full.
bool Piranha::setChampion(int newChampionLevel)
{
    championLevel = newChampionLevel;
    setPalette("piranha", newChampionLevel > 0 ? "champion" : "default");
    dropThroughPlatforms = newChampionLevel > 0;
    initSprites();
    return true;
}

// Without a target it asks on every call; with one, on average every twentieth call, so that a
// better target can still replace the current one.
void Piranha::retargetNow()
{
    if (!target || randomInt() % 20 == 0)
        requestRetarget(RETARGET_DISTANCE, true, {});
}

void Piranha::lightMap(float radius)
{
    if (level == nullptr || dead || !lit)
        return;
    Level::RevealEvent reveal;
    reveal.kind = Level::RevealEvent::DISC;
    reveal.px = getCenterX();
    reveal.py = getCenterY();
    reveal.radius = radius;
    level->revealEvents.push_back(reveal);
}

// Velocity is settled before the position moves, and the sprite is updated after it. The base step
// comes last and sees the new position.
void Piranha::step()
{
    const float g = getGravity();
    ++stepCounter;
    if (stunTimer > 0)
        --stunTimer;
    targetable = !dead && !lit;

    if (dead) {
        // The body rises in water and falls out of it.
        if (inWater) {
            vx *= 0.9f;
            // The rise levels off where lift and damping balance: vy = (vy - 0.1g) * 0.95 settles
            // at -1.9g, upwards.
            vy = (vy - 0.1f * g) * 0.95f;
        } else {
            vy += g;
            if (onGround)
                vx *= 0.7f;
        }
    } else if (!inWater && !isChampion()) {
        // Stranded: it flops about and hops at every landing.
        if (lit && vy < 0.f)
            vy *= 0.9f;
        vx *= 0.9f;
        vy = vy * 0.99f + g;
        if (onGround) {
            if (level != nullptr)
                level->playSound(getCenter(), NetEvent::NO_ORIGINATOR, "enemy/misc/fish_flop.wav");
            // Each landing throws it up at a speed between 1 and 2 and sideways by up to 1.5
            // either way, with randomCanonical running from 0 to 1.
            vy = -1.f - randomCanonical();
            vx = 3.f * randomCanonical() - 1.5f;
        }
    } else {
        retargetNow();
        if (!target) {
            vx += (randomCanonical() - 0.5f) * 0.05f;
            vy += (randomCanonical() - 0.5f) * 0.05f;
        } else {
            const float dx = target->getCenterX() - getCenterX();
            const float dy = target->getCenterY() - getCenterY();
            // A regular fish chases only targets that are in water; a champion follows them out of
            // it. When the condition fails, a lit fish gives up at once, the others with a chance
            // of 1 in 20 per step, so a brief loss of sight rarely ends the chase.
            if ((target->inWater || isChampion()) && canSeeTarget(target, SIGHT_RANGE_TILES)) {
                // A blocked tile line keeps the chase as it was.
                if (hasLineOfSight(tileOf(y), tileOf(x), tileOf(target->y), tileOf(target->x)))
                    chasing = true;
            } else if (lit || randomInt() % 20 == 0) {
                chasing = false;
            }
            if (stunTimer <= 0) {
                if (chasing) {
                    close = std::fabs(dx) < 30.f && std::fabs(dy) < 24.f;
                    const float d = length(dx, dy);
                    // The test avoids dividing by zero when both centres coincide. The pull acts
                    // along the line to the target: at dx 30 and dy 40 the distance is 50, and a
                    // pull of 0.02 adds 0.012 and 0.016.
                    if (d > 0.f) {
                        if (lit) {
                            // A lit fish stops pulling within 20 px, so it accompanies its target
                            // instead of pressing against it.
                            if (d > 20.f) {
                                vx += dx / d * 0.005f;
                                vy += dy / d * 0.005f;
                            }
                        } else {
                            const float pull = (isChampion() && inWater) ? 0.04f : 0.02f;
                            vx += dx / d * pull;
                            vy += dy / d * pull;
                        }
                    }
                } else if (lit) {
                    vx += (randomCanonical() - 0.5f) * 0.1f;
                    // Subtracting 0.55 rather than 0.5 gives the random drift a slight upward
                    // lean, about 0.0025 per step on average.
                    vy += (randomCanonical() - 0.55f) * 0.05f;
                } else {
                    vx += (randomCanonical() - 0.5f) * 0.05f;
                    vy += (randomCanonical() - 0.5f) * 0.05f;
                }
            }
        }
        // The cap also applies while stunned. Scaling both parts keeps the direction: at a limit
        // of 0.92, a velocity of (3, 4) with length 5 becomes (0.552, 0.736).
        const float limit = (isChampion() && !inWater) ? CHAMPION_AIR_SPEED : speed;
        const float v = length(vx, vy);
        if (v > limit && v > 0.f) {
            vx *= limit / v;
            vy *= limit / v;
        }
    }

    if (stunTimer <= 0) {
        // Speeds within 0.05 of zero leave the facing alone, so the small random drift does not
        // flip the sprite back and forth.
        if (vx < -0.05f)
            facingLeft = true;
        else if (vx > 0.05f)
            facingLeft = false;
    }
    creature::walkInCredits(*this);
    x += vx;
    y += vy;

    // The first bite needs a chase that has lasted a while, because a regular fish that is not
    // chasing gets the full delay back each step. A champion keeps whatever was left.
    if (chasing)
        biteTimer = std::max(0, biteTimer - 1);
    else if (!isChampion())
        biteTimer = FIRST_BITE_DELAY;

    lightMap(LIGHT_RADIUS);
    updateSprite();
    Monster::step();
}

void Piranha::interpolate()
{
    ++stepCounter;
    targetable = !dead && !lit;
    // close is not among the state flags, so a copy works it out from its own target; chasing does
    // arrive with them.
    if (!dead && inWater) {
        retargetNow();
        if (target && chasing) {
            close = std::fabs(target->getCenterX() - getCenterX()) < 30.f
                && std::fabs(target->getCenterY() - getCenterY()) < 24.f;
        }
    }
    lightMap(COPY_LIGHT_RADIUS);
    x += vx;
    y += vy;
    updateSprite();
}

void Piranha::applyPhysics()
{
    Monster::applyPhysics();
    updateSprite();
}

EntityState& Piranha::getEntityState()
{
    EntityState& state = Monster::getEntityState();
    // Clears whatever the base class put into the flags, since this creature packs its own set
    // from the first bit.
    state.flags = 0;
    // The order here is the format: setEntityState reads the bits back in the same sequence, so a
    // flag added or moved must change in both places.
    creature::FlagWriter(state.flags)
        .bit(facingLeft)
        .bit(chasing)
        .bit(dead)
        .bit(inWater)
        .bit(hurtToggle)
        .bit(isHeld())
        .bit(lit);
    return state;
}

void Piranha::setEntityState(const EntityState& state)
{
    if (!isHeld())
        Monster::setEntityState(state);
    creature::FlagReader flags(state.flags);
    facingLeft = flags.bit();
    chasing = flags.bit();
    dead = flags.bit();
    inWater = flags.bit();
    hurtToggle = flags.bit();
    // Read even when the fish is not held, since each read moves on to the next bit and lit comes
    // after it. The flag can only end a hold here, not start one.
    const bool carried = flags.bit();
    if (isHeld() && !carried)
        setPickedUp(std::weak_ptr<Unit>());
    lit = flags.bit();
    // Whether the fish is lit is known for certain only once the flags are read, and both the
    // sprite folder and the values depend on it. Later states skip this, which would otherwise
    // refill hp every time.
    if (awaitingFirstState) {
        awaitingFirstState = false;
        loadSprites();
        initSprites();
    }
}

void Piranha::updateSprite()
{
    // The sprites are created together, so a missing swim sprite means none are loaded yet.
    if (!swimSprite)
        return;
    if (dead)
        currentSprite = deadSprite.get();
    else if (stunTimer > 0)
        currentSprite = hurtSprite.get();
    else if (chasing && close && (inWater || isChampion()) && !lit)
        currentSprite = attackingSprite.get();
    else
        currentSprite = swimSprite.get();
    creature::placeSprite(*currentSprite, *this, brightness);
    if (!isHeld()) {
        const float side = facingLeft ? 1.f : -1.f;
        // The body tilts with its vertical speed, mirrored by facing and reversed out of water.
        // Facing left with vy 0.5, the rotation is -5 in water and 5 in air.
        const float turn = side * vy * 10.f;
        currentSprite->setRotation(inWater ? -turn : turn);
    }
}

void Piranha::draw(sf::RenderTarget& target)
{
    if (currentSprite == nullptr)
        return;
    currentSprite->draw(target);
    if (!isChampion())
        return;
    // The champion's red glow, bobbing beside the fish while it is out of water.
    const float wave = std::sin(static_cast<float>(stepCounter) * 0.1f);
    // At full brightness of 1 the alpha swings between 20 and 40. It is clamped before the cast
    // because a value outside 0 to 255 would not fit the byte.
    const float glow = (wave * 10.f + 30.f) * brightness;
    const sf::Color colour = currentSprite->getColor();
    const sf::Vector2f position = currentSprite->getPosition();
    if (!inWater) {
        const float side = facingLeft ? 1.f : -1.f;
        currentSprite->setPosition(position.x + side + wave, position.y + 2.f - wave);
    }
    currentSprite->setColor(255, 155, 155);
    currentSprite->setAlpha(static_cast<std::uint8_t>(std::clamp(static_cast<int>(glow), 0, 255)));
    currentSprite->draw(target, sf::RenderStates(sf::BlendAdd));
    // The glow borrowed the same sprite for a second pass, so its position, colour and alpha are
    // put back; otherwise the tint would carry over into the next normal drawing.
    currentSprite->setPosition(position);
    currentSprite->setColor(colour.r, colour.g, colour.b);
    currentSprite->setAlpha(colour.a);
}

void Piranha::doCollision(const std::shared_ptr<Entity>& other)
{
    if (!other || dead || frozen || (!inWater && !isChampion()))
        return;
    if (other->type == EntityType::PIRANHA) {
        // Piranhas drift apart and never bite each other.
        const float dx = other->x - x;
        const float dy = other->y - y;
        const float d = length(dx, dy);
        // Nearly coinciding fish get no push, as the direction would be meaningless or a division
        // by zero. Only this fish's velocity changes.
        if (d > 0.1f) {
            const float push = lit ? 0.1f : 0.01f;
            vx -= dx / d * push;
            vy -= dy / d * push;
        }
        return;
    }
    if (!other->isUnit || other->team == team || !creature::dealsHitsTo(*this, *other))
        return;
    // Contact speeds up the countdown: with one call per step during a chase, the timer falls by 2
    // a step, one here and one in step. A fish without damage stops at the next test.
    --biteTimer;
    if (biteTimer > 0 || baseDamage <= 0)
        return;
    DamageInfo bite(baseDamage, static_cast<int>(DamageType::PHYSICAL), false, shared_from_this(), nullptr);
    // The cast relies on the isUnit test above.
    creature::landHit(*this, static_cast<Unit&>(*other), bite);
    biteTimer = BITE_INTERVAL;
}

// Dead and lit fish return before the base class sees the hit. Only a result of 1 leads to the hit
// reaction and the stun.
int Piranha::hurt(DamageInfo& info)
{
    if (dead || lit)
        return 0;
    const int result = Monster::hurt(info);
    if (result == 1) {
        creature::onHitLanded(*this, 0, 3, nullptr);
        stun();
    }
    return result;
}

void Piranha::stun()
{
    // Set rather than added, so a second hit restarts the stun instead of lengthening it. step
    // counts down before it tests the timer, so a value of 10 set between steps holds back the
    // steering for 9.
    stunTimer = STUN_STEPS;
}
