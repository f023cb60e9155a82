/*
 * Runs a flying creature through two alternative updates: step() decides and moves, while
 * interpolate() only carries on the motion last taken in by setEntityState(). Both set the
 * collision flags from the current mode, move the body, then call Monster::step() and
 * updateSprite(). runAi() is a ladder with early returns, from surfacing through idling to the
 * alert part, where hovers, hops and lunges alternate through shared timers. A lunge starts there,
 * strikes in doCollision() and ends through endLunge(), or through stun() when the imp is hurt.
 * The end of a lunge also waits for the attack animation, so updateSprite() takes part in the
 * behaviour and not just in the drawing.
 */
#include "monsters/Imp.h"

#include "base/Geometry.h"
#include "base/Log.h"
#include "base/Random.h"
#include "base/TileOf.h"
#include "entity/StatusEffect.h"
#include "level/Level.h"
#include "monsters/CreatureKit.h"
#include "net/events/ParticleNetEvent.h"
#include "resources/gfx/Sprite.h"

#include <SFML/Graphics/RenderTarget.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <sstream>

namespace {

constexpr const char* CACKLE_SOUND = "enemy/branch3/imp_cackling.wav";
constexpr const char* LUNGE_SOUND = "player/swing_weapon1.wav";
constexpr const char* HURT_SOUND = "enemy/branch3/imp_hurt.wav";
constexpr int FRAME = 32;
constexpr int TICKS = 5;
// Frames of the sheets whose count is left to the image.
constexpr int FLY_FRAMES = 6;
constexpr int HURT_FRAMES = 2;
constexpr int IDLE_FRAMES = 6;
constexpr int WALK_FRAMES = 8;
// Idle: how far from home counts as away, and the sum of axis distances to the nearest player within which a
// darkened imp still wanders.
constexpr float AWAY_FROM_HOME = 48.f;
constexpr float DARK_WANDER_RANGE = 200.f;
// Stands for "no player found". It must stay above DARK_WANDER_RANGE, so that a darkened imp
// without any player around keeps resting.
constexpr float NO_PLAYER_DISTANCE = 99999.f;
constexpr float TWO_PI = 2.f * std::numbers::pi_v<float>;
// A bit in loggedCauses, which lets each imp log this warning once instead of on every bad state.
constexpr std::uint32_t CAUSE_BAD_STATE = 1u;

// A unit vector at a random angle, so callers can multiply it directly by a speed or a distance.
sf::Vector2f randomDirection()
{
    const float angle = randomFloat() * TWO_PI;
    return sf::Vector2f(std::cos(angle), std::sin(angle));
}

using tiles::tileOf;

} // namespace

// The stats are set here, but the sprites are not made until setLevel() gets a level. Inside the
// constructor the virtual call to initSprites() runs Imp's own version.
Imp::Imp(float x, float y)
    : SummonedCreature(x, y, EntityType::IMP, SIZE, SIZE)
{
    experienceValue = 3;
    removeWhenDead = false;
    clientSimulated = true;
    isCreature = true;
    initSprites();
}

Imp::~Imp() = default;

// Sets the stats, not the sprites. The assignments stand between openStatBlock() and
// closeStatBlock(), and the value returned by the first is handed to the second, so new stats
// belong between the two calls.
void Imp::initSprites()
{
    const float h = hpMultiplier;
    const float d = damageMultiplier;
    const float added = openStatBlock();
    hp = maxHp = 30.f * h;
    armor = 3;
    poisonResistance = 2;
    coldResistance = -2;
    speed = 2.f;
    // The cast drops the fraction: a damage multiplier of 1.25 gives 12.5 and so 12.
    baseDamage = static_cast<std::int32_t>(d * 10.f);
    if (newGamePlus) {
        hp = maxHp = 80.f * h;
        armor = 4;
        baseDamage = static_cast<std::int32_t>(d * 33.f);
    }
    closeStatBlock(added, "imp");
}

// With a null level it returns before touching the sprites. Once they are made, currentSprite
// points into the unique_ptrs below, so remaking a sheet means choosing the current sprite again,
// as the last line does.
void Imp::setLevel(Level* newLevel)
{
    Monster::setLevel(newLevel);
    if (newLevel == nullptr)
        return;
    const creature::SheetMaker make(*this, FRAME, FRAME);
    attackSprite = make("monster/tower-bug/attack.png", 8, 1, false, 8);
    // A second copy of the attack sheet, because the afterimage needs its own position and alpha
    // while the attack sprite is drawn in the same step.
    afterimage = make("monster/tower-bug/attack.png", 8, 1, false, 8);
    flySprite = make("monster/tower-bug/fly.png", -1, TICKS, true, FLY_FRAMES);
    hurtSprite = make("monster/tower-bug/hurt.png", -1, TICKS, true, HURT_FRAMES);
    dieSprite = make("monster/tower-bug/die.png", 3, TICKS, false, 3);
    idleSprite = make("monster/tower-bug/idle.png", -1, TICKS, true, IDLE_FRAMES);
    walkSprite = make("monster/tower-bug/walk.png", -1, TICKS, true, WALK_FRAMES);
    // The body hangs under the wings: these four turn about a point below the frame's middle.
    for (Sprite* sprite : { attackSprite.get(), afterimage.get(), flySprite.get(), hurtSprite.get() })
        sprite->setOrigin(16.f, 22.f);
    currentSprite = idleSprite.get();
}

void Imp::directionTo(sf::Vector2f point, sf::Vector2f& direction, float& distance) const
{
    const sf::Vector2f way = point - getCenter();
    const float length = vectorLength(way);
    // The huge distance makes every "near enough" test fail by itself, but it would pass a "far
    // enough" test, so callers that steer by the direction compare with the largest float first.
    if (!std::isfinite(length) || length < 1e-6f) {
        direction = sf::Vector2f(0.f, 1.f);
        distance = std::numeric_limits<float>::max();
        return;
    }
    direction = way / length;
    distance = length;
}

// The regular end of a lunge, and the only place that starts the cooldown. stun() and
// applyPhysics() clear the lunge without it.
void Imp::endLunge()
{
    lunging = false;
    windUp = 0;
    lungeCooldown = LUNGE_COOLDOWN;
}

// ---- Step ----

void Imp::updateCollisionFlags()
{
    if (dead) {
        collidesWithTiles = true;
        solid = false;
    } else {
        // The wind-up counts as lunging too, so the imp already passes through tiles while it
        // draws back.
        const bool passes = lunging || flyingToMaster;
        solid = !passes;
        collidesWithTiles = !passes;
    }
    // This stays on during a lunge although the body is not solid then: doCollision() is where the
    // strike lands.
    collidesWithEntities = !dead && !flyingToMaster;
}

// The flags come first because they depend on the mode the last step left behind. The imp's own
// velocity is added to the position only outside the flight to the master, which
// stepMasterFlight() handles.
void Imp::step()
{
    ++stepCounter;
    updateCollisionFlags();
    // False while staggered. A dead imp no longer counts staggerTimer down, so after a killing hit
    // that went through stun() this stays false.
    dropThroughPlatforms = staggerTimer == 0;
    if (flyingToMaster) {
        stepMasterFlight();
    } else {
        // Drowning: from the fourth second under water it hurts itself every second, a point more each time.
        const bool underWater = level != nullptr && level->isPointInWater(getCenterX(), getCenterY());
        if (underWater) {
            // The count is tested before it is raised. At 240 the damage is (240 - 180) / 60 + 3 =
            // 4, at 300 it is 5. A count of exactly 180 does not hurt yet.
            if (drowning > BREATH_STEPS && drowning % DROWN_INTERVAL == 0 && !dead) {
                DamageInfo drown((drowning - BREATH_STEPS) / DROWN_INTERVAL + 3, static_cast<int>(DamageType::PURE),
                    false, shared_from_this(), nullptr);
                hurt(drown);
            }
            ++drowning;
        } else {
            // A single step with the centre out of the water gives the whole breath back.
            drowning = 0;
        }
        // No decisions are made in this state: gravity pulls the body down, at most 2 pixels a
        // step in water, and ground friction takes a tenth of its sideways speed each step.
        if (dead || staggerTimer > 0) {
            if (dead) {
                lunging = false;
            } else {
                --staggerTimer;
            }
            vy += getGravity();
            if (inWater)
                vy = std::min(vy, 2.f);
            if (onGround)
                vx *= 0.9f;
        } else {
            runAi();
        }
        if (inWater) {
            vx *= 0.95f;
            vy *= 0.95f;
        }
        // Comes after the AI and the water drag so that it overrides both, giving a level flight
        // to the right at a constant speed.
        if (creditsMode) {
            vx = 1.5f;
            vy = 0.f;
            facingLeft = false;
        }
        x += vx;
        y += vy;
    }
    Monster::step();
    updateHitCooldowns();
    updateSprite();
    // Set after everything else in the step, so nothing earlier can overwrite it. A lunging imp is
    // thus never left dark.
    if (lunging && !dead)
        brightness = 1.f;
}

// The order of the blocks is their priority. Timers run down before the first early return, so the
// lunge cooldown and the hurt flash also pass while the imp is surfacing or idle.
void Imp::runAi()
{
    requestRetarget(240.f, true, {});
    const bool sees = target && canSeeTarget(target, 20);
    sf::Vector2f direction(0.f, 1.f);
    float distance = std::numeric_limits<float>::max();
    const sf::Vector2f centre = getCenter();
    if (master) {
        // Renewed each step, so an imp with a master never enters the idle branch below.
        alertCounter = ALERT;
        const sf::Vector2f anchor(master->getCenterX(), master->getCenterY() - MASTER_GLIDE_ABOVE);
        directionTo(anchor, direction, distance);
        PathManager::PathNode goal;
        goal.row = tileOf(anchor.y);
        goal.column = tileOf(anchor.x);
        // Asks again only when the master's tile differs from the end of the present path, or
        // while there is no path. The service gets the address of the member, so path has to stay
        // where it is.
        if (level != nullptr && (path.empty() || path.back().row != goal.row || path.back().column != goal.column))
            level->getPathManager().requestPath(
                std::static_pointer_cast<Monster>(shared_from_this()), goal, &path, 50, false);
    }
    // A visible target takes precedence: from here on the distance is to it and not to the point
    // above the master.
    if (sees)
        directionTo(target->getCenter(), direction, distance);

    if (facingTimer > 0)
        --facingTimer;
    if (hurtFlash > 0)
        --hurtFlash;
    if (lungeCooldown > 0)
        --lungeCooldown;

    // Out of its element: it struggles up and away from the water.
    if (inWater) {
        // Stays set after the imp has left the water. Only the check for dry space further down
        // clears it.
        surfacing = true;
        if (lunging)
            endLunge();
    }
    if (surfacing) {
        vy = std::max(vy - 0.1f, -1.25f);
        // Stuck under a ceiling it cannot rise, so it slides sideways at up to 0.3 pixels a step,
        // turning at walls, until it finds a gap.
        if (hitCeiling) {
            const float side = facingLeft ? -1.f : 1.f;
            vx = std::clamp(vx + 0.02f * side, -0.3f, 0.3f);
            if ((facingLeft && hitWallLeft) || (!facingLeft && hitWallRight))
                facingLeft = !facingLeft;
        }
        // Both the centre and a point 64 pixels (four tiles) below the feet must be dry. With the
        // centre alone the imp would stop just over the surface and soon dip in again.
        if (level != nullptr && !level->isPointInWater(centre.x, centre.y)
            && !level->isPointInWater(centre.x, y + height + 64.f))
            surfacing = false;
        return;
    }

    // The idle part. Home is taken on its first step and kept until the imp has been alert.
    if (alertCounter < ALERT) {
        lunging = false;
        if (!homeSet)
            home = centre;
        // Noticing adds up over 300 steps of a visible target within 50 pixels. Steps without
        // sight do not lower the count.
        if (sees && distance < NOTICE_DISTANCE)
            ++alertCounter;
        if (wanderTimer > 0) {
            vx = std::clamp(vx + wanderDirection.x * 0.1f, -1.f, 1.f);
            vy = std::clamp(vy + wanderDirection.y * 0.1f, -1.f, 1.f);
            --wanderTimer;
            const bool blockedSide = (facingLeft && hitWallLeft) || (!facingLeft && hitWallRight);
            const bool blockedDown = vy > 0.f && onGround;
            const bool blockedUp = vy < 0.f && hitCeiling;
            if (blockedSide || blockedDown || blockedUp) {
                // A bump within 40 steps of the last turn only stops the blocked axis. Otherwise
                // an imp in a narrow gap would turn round on every contact.
                if (facingTimer > 0) {
                    if (blockedSide)
                        vx = 0.f;
                    if (blockedDown || blockedUp)
                        vy = 0.f;
                } else {
                    wanderTimer = 0;
                    facingTimer = BUMP_STEPS;
                    facingLeft = !facingLeft;
                    wanderPause = 60 + randomInt() % 31;
                }
            } else if (wanderTimer == 0) {
                wanderPause = 60 + randomInt() % 31;
            }
        } else if (wanderPause > 0) {
            --wanderPause;
            vx *= 0.8f;
            vy *= 0.8f;
        } else {
            float nearest = NO_PLAYER_DISTANCE;
            if (level != nullptr) {
                if (const std::shared_ptr<Unit> player = level->getNearestPlayer(centre.x, centre.y, false))
                    nearest = std::fabs(player->getCenterX() - centre.x) + std::fabs(player->getCenterY() - centre.y);
            }
            // Both conditions are needed: a bright imp wanders however far the players are, a dark
            // one only with a player near.
            if (brightness <= FADE_OUT_BRIGHTNESS && nearest > DARK_WANDER_RANGE) {
                // Nobody near to see it: it rests on.
                wanderPause = 60;
            } else {
                wanderTimer = 30 + randomInt() % 31;
                wanderDirection = randomDirection();
                sf::Vector2f homeward;
                float away = 0.f;
                directionTo(home, homeward, away);
                // The largest float means the imp is exactly at home, which must not count as
                // away. Otherwise, beyond 48 pixels, the homeward direction is rotated by up to 30
                // degrees either way, so that it returns without flying a straight line.
                if (away != std::numeric_limits<float>::max() && away > AWAY_FROM_HOME) {
                    const float turn = (randomFloat() * 60.f - 30.f) * std::numbers::pi_v<float> / 180.f;
                    wanderDirection = sf::Vector2f(homeward.x * std::cos(turn) - homeward.y * std::sin(turn),
                        homeward.x * std::sin(turn) + homeward.y * std::cos(turn));
                }
                facingLeft = wanderDirection.x < 0.f;
            }
        }
        homeSet = true;
        // Kept up to date while idle, so that the first hop after being alerted is measured from
        // where the idling ended.
        lastStop = centre;
        return;
    }

    // The next idle spell takes a new home where the imp calms down, instead of sending it back to
    // the old one.
    homeSet = false;
    if (lunging || (sees && distance < NOTICE_DISTANCE)) {
        alertCounter = ALERT_HELD;
    } else if (!master) {
        // From 330, thirty steps without a near visible target bring the count to 300, which is
        // dropped to 0, so noticing starts again from nothing.
        --alertCounter;
        if (alertCounter == ALERT)
            alertCounter = 0;
    }
    // At most one change of facing in 40 steps, so the sprite does not flicker while the target
    // passes above or below.
    if (facingTimer == 0 && !lunging) {
        if (sees)
            facingLeft = target->getCenterX() < centre.x;
        else if (master)
            facingLeft = vx < 0.f;
        facingTimer = BUMP_STEPS;
    }
    // Resting on a one-way platform with nothing solid under it: it drops through.
    if (onGround && onPlatform && !isOnGround()) {
        // The 2 pixels put the feet below the platform's edge, and previousVy gives back the speed
        // from before the landing.
        onGround = false;
        vy = previousVy;
        y += 2.f;
    }

    // This case has to come first: the end of the wind-up below reads the target without another
    // check.
    if (lunging && !target) {
        endLunge();
    } else if (lunging && windUp > 0) {
        --windUp;
        if (windUp == 0) {
            // The aim is taken only when the 60 steps are over, so a target that moves during the
            // wind-up is still followed. A visible target 40 pixels away gives a point 56 pixels
            // away, which carries the lunge through the body.
            lungePoint = target->getCenter();
            if (sees) {
                sf::Vector2f along;
                float d = 0.f;
                directionTo(lungePoint, along, d);
                if (d != std::numeric_limits<float>::max())
                    lungePoint += along * 16.f;
            }
            facingLeft = lungePoint.x < centre.x;
            creature::playAtCentre(*this, LUNGE_SOUND);
        }
        // Works against the upward speed of 0.5 set at the start, so the rise dies out after about
        // 25 steps and turns into a slow sinking.
        vy += 0.02f;
    } else if (lunging) {
        // On contact the lunge point becomes the imp's own centre. The remaining way is then zero,
        // so it stops there and the lunge can end.
        if (onGround || hitWallLeft || hitWallRight || hitCeiling)
            lungePoint = centre;
        sf::Vector2f way = lungePoint - centre;
        const float remaining = vectorLength(way);
        // Caps the step at 3 pixels; a shorter rest is flown exactly. 56 pixels take 18 full steps
        // and one of 2, without overshooting.
        if (remaining > LUNGE_SPEED)
            way *= LUNGE_SPEED / remaining;
        setVelocity(way);
        // The short last step may have hardly any sideways part, so it must not change the facing.
        if (remaining >= LUNGE_SPEED)
            facingLeft = vx < 0.f;
        const bool inside
            = lungePoint.x >= x && lungePoint.x <= x + width && lungePoint.y >= y && lungePoint.y <= y + height;
        // If the imp arrives early, it stays at the point until the attack animation has finished.
        if (inside && (attackSprite == nullptr || attackSprite->isFinished()))
            endLunge();
    } else if (hoverTimer > 0) {
        --hoverTimer;
        vx *= 0.9f;
        vy *= 0.9f;
        // A lunge starts only out of a hover. A target in water is left alone, since the imp would
        // have to dive after it.
        if (target && distance <= LUNGE_DISTANCE && lungeCooldown == 0 && !target->dead && !target->inWater) {
            hoverTimer = 0;
            facingLeft = target->getCenterX() < centre.x;
            creature::playAtCentre(*this, CACKLE_SOUND);
            lunging = true;
            windUp = WIND_UP_STEPS;
            if (attackSprite)
                attackSprite->resetAnimation();
            vx = 0.f;
            vy = -0.5f;
        } else if (hoverTimer == 0) {
            // The hover is over: one impulse at full speed begins the next hop, and lastStop marks
            // where its length is measured from.
            setVelocity(chooseHeading(sees) * speed);
            lastStop = centre;
        }
    } else {
        if (vectorLength(centre - lastStop) >= HOP_DISTANCE) {
            lastStop = centre;
            hoverTimer = 30 + randomInt() % 31;
        }
        // Catches an imp that lost its speed, for example against a wall, and would otherwise
        // never complete the hop.
        if (vectorLength(sf::Vector2f(vx, vy)) < speed / 2.f)
            setVelocity(randomDirection() * speed);
    }
}

sf::Vector2f Imp::chooseHeading(bool sees) const
{
    sf::Vector2f heading = randomDirection();
    if (target && level != nullptr) {
        const int column = tileOf(target->getCenterX());
        const int centreRow = tileOf(target->getCenterY());
        int row = centreRow;
        // Looks for the highest free tile up to three above the target, stopping below the first
        // solid one. With the target in row 10 and a solid tile in row 8, row 9 is chosen, which
        // keeps the goal out of the ceiling.
        for (int up = 1; up <= 3; ++up) {
            if (level->isTileSolid(column, centreRow - up))
                break;
            row = centreRow - up;
        }
        const float angle = randomFloat() * TWO_PI;
        // A random point within 32 pixels of that tile's centre, so successive hops circle the
        // target instead of repeating one line.
        const float radius = randomFloat() * 32.f;
        const sf::Vector2f point(static_cast<float>(column) * 16.f + 8.f + std::cos(angle) * radius,
            static_cast<float>(row) * 16.f + 8.f + std::sin(angle) * radius);
        sf::Vector2f towards;
        float d = 0.f;
        directionTo(point, towards, d);
        // If the point is the imp's own centre, there is no direction to it and the random heading
        // stays.
        if (d != std::numeric_limits<float>::max())
            heading = towards;
    } else if (master && !sees && !path.empty()) {
        const PathManager::PathNode& node = path.front();
        const sf::Vector2f point(
            static_cast<float>(node.column) * 16.f + 8.f, static_cast<float>(node.row) * 16.f + 8.f);
        sf::Vector2f towards;
        float d = 0.f;
        directionTo(point, towards, d);
        if (d != std::numeric_limits<float>::max())
            heading = towards;
    }
    return heading;
}

// ---- Contact and hits ----

bool Imp::ignoresCollisionWith(const std::shared_ptr<Entity>& other)
{
    return other && (other->type == EntityType::IMP || other->type == EntityType::FISH_MAN);
}

void Imp::doCollision(const std::shared_ptr<Entity>& other)
{
    if (!other)
        return;
    // Happens before the strike checks, so a mere touch is enough to alert an imp that is not
    // lunging.
    if (other->team == 0)
        alertCounter = ALERT_HELD;
    // A unit immune to status effects (invulnerable) is passed through.
    if (frozen || !lunging || windUp > 0 || !other->isUnit || other->team == team || other->invulnerable
        || other->type == EntityType::SHRINE || hitCooldowns.count(other) != 0)
        return;
    if (!creature::dealsHitsTo(*this, *other))
        return;
    // The cast relies on the isUnit test above.
    auto& victim = static_cast<Unit&>(*other);
    // With a base damage of 10, a remainder of 0 gives 8 and one of 4 gives 12.
    DamageInfo info(
        baseDamage - 2 + randomInt() % 5, static_cast<int>(DamageType::PHYSICAL), false, shared_from_this(), nullptr);
    const int result = creature::landHit(*this, victim, info);
    // Poison needs a result of 1, while the cooldown below also starts on 2. The divisor 7200
    // repeats POISON_STEPS, so the two should be changed together.
    if (result == 1)
        victim.inflictStatusEffect(STATUS_POISONED, POISON_STEPS, 19.f / 7200.f, shared_from_this());
    if (result == 1 || result == 2)
        hitCooldowns[other] = HIT_COOLDOWN;
    // Whatever became of the strike, the imp bounces off.
    vx = -vx;
    // Both axes are reversed and the lunge ends with its cooldown, so the imp flies back the way
    // it came and cannot strike again at once.
    vy = -vy;
    endLunge();
}

int Imp::hurt(DamageInfo& info)
{
    const int result = Monster::hurt(info);
    // With any other result there is no alert, stagger or flash.
    if (result != 1)
        return result;
    alertCounter = ALERT_HELD;
    if (dead)
        depth = 1;
    // Stagger, sound and particles come only from the side that owns the simulation. A client
    // learns of the hit through the flash bit of the replicated state.
    if (level != nullptr && !isClientSide) {
        stun();
        // Poison and hits of 1 point or less stay silent and make a small burst, unless they kill.
        const bool loud = dead || (info.damage > 1 && info.type != DamageType::POISON);
        if (loud)
            creature::playAtCentre(*this, HURT_SOUND);
        std::shared_ptr<Entity> burst = makeParticleNetEvent(sf::Vector2f(x, y), sf::Vector2f(width, height), 0,
            dead       ? 20
                : loud ? 6
                       : 2,
            0, false);
        level->addEntity(burst);
    }
    hurtFlash = HURT_FLASH_STEPS;
    return result;
}

// Breaks off a lunge but leaves lungeCooldown as it was, so the imp may attack again soon after
// the stagger.
void Imp::stun()
{
    staggerTimer = STAGGER_STEPS;
    lunging = false;
    windUp = 0;
}

void Imp::applyPhysics()
{
    Unit::applyPhysics();
    updateSprite();
    // Cleared after updateSprite(), which still shows the lunge. Tile collision has to be turned
    // on by hand, because updateCollisionFlags() turns it off for a lunge and is not called here.
    lunging = false;
    windUp = 0;
    collidesWithTiles = true;
}

// ---- Replicated state ----

EntityState& Imp::getEntityState()
{
    EntityState& out = Unit::getEntityState();
    // setEntityState() reads these bits back by the same numbers, so both must change together.
    // Timers are not sent: a lunge and a hurt flash travel as one bit each.
    out.flags = (dead ? 1u : 0u) | (facingLeft ? 2u : 0u) | (onGround ? 4u : 0u) | (lunging ? 8u : 0u)
        | (hurtFlash > 0 ? 16u : 0u) | (flyingToMaster ? 32u : 0u) | (masterGlide ? 64u : 0u)
        | (dropThroughPlatforms ? 128u : 0u);
    // No master is sent as -1, which passes through the unsigned field and becomes -1 again when
    // the receiver casts it back.
    out.flags2 = static_cast<std::uint32_t>(master ? master->netId : -1);
    return out;
}

void Imp::setEntityState(const EntityState& received)
{
    // Checked before anything is taken over, so a refused state leaves the imp entirely as it was.
    // A single NaN would otherwise spread through all later positions.
    if (!std::isfinite(received.x) || !std::isfinite(received.y) || !std::isfinite(received.dx)
        || !std::isfinite(received.dy) || !std::isfinite(received.hp)) {
        if ((loggedCauses & CAUSE_BAD_STATE) == 0) {
            loggedCauses |= CAUSE_BAD_STATE;
            LOG(L_WARNING) << "Imp::setEntityState"
                           << ": refused a state whose position, velocity or hit points are not numbers";
        }
        return;
    }
    // Remembered before the base class takes over the state, because takeReceivedMaster() is given
    // the old master as well.
    const std::shared_ptr<Unit> previousMaster = master;
    Unit::setEntityState(received);
    const std::uint32_t f = received.flags;
    const bool nowDead = (f & 1u) != 0;
    if (nowDead && !dead)
        depth = 1;
    dead = nowDead;
    facingLeft = (f & 2u) != 0;
    onGround = (f & 4u) != 0;
    const bool nowLunging = (f & 8u) != 0;
    // Only a change of the bit counts. At the start of a lunge the receiver begins its own wind-up
    // of 60 steps, which interpolate() runs down; repeated states must not restart it.
    if (nowLunging != lunging) {
        lunging = nowLunging;
        if (!lunging)
            windUp = 0;
        else if (windUp == 0)
            windUp = WIND_UP_STEPS;
    }
    // interpolate() does not count the flash down, so 999 simply means "on" until a state arrives
    // with the bit cleared.
    if ((f & 16u) == 0)
        hurtFlash = 0;
    else if (hurtFlash == 0)
        hurtFlash = 999;
    flyingToMaster = (f & 32u) != 0;
    masterGlide = (f & 64u) != 0;
    dropThroughPlatforms = (f & 128u) != 0;

    takeReceivedMaster(static_cast<std::int32_t>(received.flags2), (f & 32u) != 0, (f & 64u) != 0, previousMaster);
}

// The update for a replicated imp: it moves by the last known velocity, with no decisions, gravity
// or drowning. The wind-up is counted here because runAi(), which otherwise does it, is not
// called.
void Imp::interpolate()
{
    ++stepCounter;
    updateCollisionFlags();
    if (flyingToMaster) {
        stepMasterFlight();
    } else {
        x += vx;
        y += vy;
    }
    if (windUp > 0)
        --windUp;
    Monster::step();
    updateHitCooldowns();
    updateSprite();
    if (lunging && !dead)
        brightness = 1.f;
}

// ---- Drawing ----

void Imp::updateSprite()
{
    // Before the first level there are no sprites to choose from.
    if (!idleSprite)
        return;
    Sprite* previous = currentSprite;
    if (dead && onGround) {
        currentSprite = dieSprite.get();
    } else if (dead) {
        // Falling: the death starts when it lands.
        currentSprite = hurtSprite.get();
        // Rewound on every falling step, so that the animation starts at its first frame on
        // landing.
        dieSprite->resetAnimation();
    } else if (hurtFlash > 0) {
        currentSprite = hurtSprite.get();
    } else if (onGround) {
        // Comes before the lunge, so an imp on the ground shows walking or standing even while it
        // is lunging.
        currentSprite = std::fabs(vx) > 0.1f ? walkSprite.get() : idleSprite.get();
    } else if (lunging) {
        currentSprite = attackSprite.get();
        if (previous != currentSprite)
            attackSprite->resetAnimation();
    } else {
        currentSprite = flySprite.get();
    }
    const float alpha = std::clamp(brightness, 0.f, 1.f);
    float anchorX = getCenterX();
    float anchorY = getCenterY();
    // Shakes the picture by up to a pixel to either side; the body itself does not move.
    if (hurtFlash > 0)
        anchorX += 2.f * randomFloat() - 1.f;
    // Puts the frame's middle 16 pixels above the feet, so a 32-pixel frame ends at the ground.
    // The hurt sprite has a different origin and stays on the body's centre.
    if (onGround && currentSprite != hurtSprite.get())
        anchorY = y + height - static_cast<float>(FRAME) / 2.f;
    currentSprite->setFlipped(facingLeft);
    currentSprite->setColor(255, 255, 255);
    currentSprite->setAlpha(static_cast<std::uint8_t>(alpha * 255.f));
    currentSprite->setPosition(anchorX, anchorY);
    updateMasterFlightSprite(currentSprite);
    // The wind-up holds the strike drawn back once it is past its third frame.
    const bool held = currentSprite == attackSprite.get() && windUp > 0 && attackSprite->getFrame() >= 2;
    currentSprite->setPaused(frozen || held);

    drawAfterimage = lunging && !dead && currentSprite == attackSprite.get();
    if (drawAfterimage) {
        afterimage->setFrame(attackSprite->getFrame());
        afterimage->setFlipped(facingLeft);
        afterimage->setColor(255, 255, 255);
        float ax = anchorX;
        float ay = anchorY;
        if (windUp > 0) {
            // Shivering copies close in as the lunge nears.
            const float k = static_cast<float>(windUp) / static_cast<float>(WIND_UP_STEPS);
            const sf::Vector2f shiver = randomDirection() * (16.f * k * randomFloat());
            ax += shiver.x;
            ay += shiver.y;
            afterimage->setAlpha(static_cast<std::uint8_t>(std::clamp((1.f - k) * alpha, 0.f, 1.f) * 255.f));
        } else {
            // The copy trails 1.5 to 3 steps of movement behind: at 3 pixels a step that is 4.5 to
            // 9 pixels.
            const float trail = 1.5f + 1.5f * randomFloat();
            ax -= vx * trail;
            ay -= vy * trail;
            afterimage->setAlpha(static_cast<std::uint8_t>(alpha / 3.f * 255.f));
        }
        afterimage->setPosition(ax, ay);
    }
    currentSprite->animate();
}

void Imp::draw(sf::RenderTarget& target)
{
    if (currentSprite == nullptr)
        return;
    currentSprite->draw(target);
    if (drawAfterimage && afterimage)
        afterimage->draw(target);
}

std::string Imp::describeState() const
{
    std::ostringstream text;
    // The first match wins, so a dead imp shows nothing else. Past its wind-up a lunge reads
    // "lunging 0", as the number is the wind-up's rest.
    if (dead) {
        text << "dead";
    } else if (flyingToMaster) {
        text << "flying to master";
    } else if (surfacing) {
        text << "surfacing";
    } else if (staggerTimer > 0) {
        text << "staggered " << staggerTimer;
    } else if (lunging) {
        text << (windUp > 0 ? "winding up " : "lunging ") << windUp;
    } else if (alertCounter >= ALERT) {
        text << "alert " << alertCounter;
        if (lungeCooldown > 0)
            text << " cooldown " << lungeCooldown;
    } else {
        text << "idle " << alertCounter;
    }
    return text.str();
}
