// The fish man's step: swimming and walking, the leash home, the spear's wind-up and lunge, the jet.
#include "monsters/FishMan.h"

#include "base/Random.h"
#include "base/TileOf.h"
#include "combat/Projectile.h"
#include "combat/SpellEntity.h"
#include "combat/Weapon.h"
#include "level/Level.h"
#include "monsters/CreatureKit.h"
#include "net/events/NetEvent.h"
#include "net/events/ParticleNetEvent.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace {

constexpr const char* SPLASH_SOUND = "misc/land_in_water.wav";
constexpr const char* STROKE_SOUND = "player/swim_stroke.wav";
constexpr const char* JET_SOUND = "enemy/branch3/water_jet.wav";

// Stands for the distance to a target that is not seen. It exceeds each range it is compared with,
// so no attack starts on it.
constexpr float FAR = std::numeric_limits<float>::max();

using tiles::tileOf;

float lengthOf(sf::Vector2f v)
{
    return std::hypot(v.x, v.y);
}

} // namespace

void FishMan::step()
{
    // The last reading is kept so that the step in which the centre enters the water can be told
    // from those that follow; the splash sounds only for a fall, not for walking in.
    wasSubmerged = submerged;
    submerged = level != nullptr && level->isPointInWater(getCenterX(), getCenterY());
    if (submerged && !wasSubmerged && !onGround && vy > 0.f && level != nullptr && !isClientSide)
        level->playSound(getCenter(), NetEvent::NO_ORIGINATOR, SPLASH_SOUND);
    if (dead) {
        targetable = false;
        solid = false;
        if (submerged) {
            // The body sinks slowly.
            vx *= 0.95f;
            // A fifth of the usual gravity, up to 1 pixel a step. The full gravity further down is
            // skipped in water, so the two never add up.
            vy = std::min(vy + getGravity() * 0.2f, 1.f);
        } else if (onGround) {
            vx *= 0.95f;
        }
        dropWeapon();
    } else {
        runAi();
    }
    if (!submerged)
        vy += getGravity();
    creature::walkInCredits(*this);
    x += vx;
    y += vy;
    // Comes after the move, since the sprites are placed from x and y.
    updateSprite();
    Monster::step();
}

void FishMan::countDownTimers()
{
    // Only timers that simply run out belong here, because client copies count them too. The
    // wind-up, aim, walk, pause and return timers are counted in runAi, where their running out
    // starts or ends something.
    for (std::int32_t* timer : { &facingTimer, &thrustCooldown, &shotCooldown, &hurtTimer, &stunTimer, &strokeTimer,
             &wanderTimer, &postAttackTimer }) {
        if (*timer > 0)
            --*timer;
    }
}

// Senses the ground and the target, counts the timers, then takes one of three branches: stunned
// or recovering, calm, or engaged. The leap, spear and jet blocks after them run whichever branch
// was taken, so a wind-up or a leap goes on through a stun.
void FishMan::runAi()
{
    const int footRow = tileOf(y + height + 1.f);
    const bool groundLeft = floorAt(tileOf(x - 1.f), footRow);
    const bool groundRight = floorAt(tileOf(x + width + 1.f), footRow);

    requestRetarget(240.f, true, {});
    // True only with a target, which is why the code below may use target without a further check
    // wherever visible holds.
    const bool visible = target && canSeeTarget(target, 13);
    sf::Vector2f dir(0.f, -1.f);
    float distance = FAR;
    if (visible) {
        const sf::Vector2f to = target->getCenter() - getCenter();
        distance = lengthOf(to);
        // Two centres on the same spot would otherwise divide by zero.
        dir = distance >= 1e-9f ? to / distance : to;
    }
    countDownTimers();

    const float facing = facingLeft ? -1.f : 1.f;
    const bool wallAhead = facingLeft ? hitWallLeft : hitWallRight;
    const bool groundAhead = facingLeft ? groundLeft : groundRight;
    if (stunTimer > 0 || postAttackTimer > 0) {
        if (submerged) {
            vx *= 0.95f;
            vy *= 0.95f;
        } else if (onGround) {
            vx *= 0.9f;
        }
    } else if (sightCounter < ENGAGED) {
        cancelThrust();
        shooting = false;
        // The count does not fall while the target is out of sight, so the 60 steps of seeing it
        // need not come in a row.
        if (visible && distance < SIGHT_RANGE)
            ++sightCounter;
        if (walkTimer > 0) {
            swimToward(sf::Vector2f(facing, 0.f));
            --walkTimer;
            // A missing floor blocks the way only on land; in water only a wall does. The facing
            // timer then keeps it from turning round again for 40 steps.
            const bool blocked = wallAhead || (!submerged && !groundAhead);
            if (blocked && facingTimer == 0) {
                walkTimer = 0;
                if ((facingLeft && vx < 0.f) || (!facingLeft && vx >= 0.f))
                    vx = -0.1f * facing;
                facingTimer = FACING_STEPS;
                facingLeft = !facingLeft;
                pauseTimer = randomInt() % 31 + 60;
            } else {
                if (blocked && (hitWallLeft || hitWallRight))
                    vx = 0.1f * facing;
                if (walkTimer == 0)
                    pauseTimer = randomInt() % 31 + 60;
            }
        } else if (pauseTimer > 0) {
            vx *= 0.9f;
            if (submerged)
                vy *= 0.9f;
            --pauseTimer;
        } else {
            // Not yet shown, it waits for a player to come near.
            if (brightness <= 0.01f && level != nullptr) {
                const std::shared_ptr<Unit> nearest = level->getNearestPlayer(getCenterX(), getCenterY(), false);
                if (nearest
                    && std::fabs(nearest->getCenterX() - getCenterX()) + std::fabs(nearest->getCenterY() - getCenterY())
                        > 200.f)
                    pauseTimer = 60;
            }
            if (pauseTimer == 0)
                walkTimer = randomInt() % 121 + 60;
        }
    } else {
        if (visible && distance < SIGHT_RANGE) {
            // After the last sight the counter falls from 360 to 60, so the target is remembered
            // for 300 steps. It then drops to 0, and 60 new steps of seeing are needed to engage
            // again.
            sightCounter = SIGHT_HOLD;
        } else if (--sightCounter == ENGAGED) {
            sightCounter = 0;
        }

        const sf::Vector2f home(homeX - x, homeY - y);
        const float homeSquared = home.x * home.x + home.y * home.y;
        // A return does not break into an attack, and champions are not held at all. Squares are
        // compared, 250 * 250 = 62500, so no root is needed here.
        if (submerged && windUpTimer == 0 && !thrusting() && championLevel <= 0 && !shooting && returnTimer == 0
            && homeSquared > LEASH * LEASH)
            returnTimer = RETURN_STEPS;

        if (returnTimer > 0) {
            // Held at the edge of calm: once home it calms down unless its target is in view.
            sightCounter = ENGAGED;
            // Within 10 pixels counts as home, which also keeps the division below away from zero.
            // If the time runs out while it is still beyond the leash, the next step can start
            // another return.
            if (homeSquared > 100.f) {
                --returnTimer;
                swimToward(home / std::sqrt(homeSquared));
                facingLeft = home.x < 0.f;
            } else {
                returnTimer = 0;
            }
        } else {
            // It may turn during an aim only while at least 20 steps are left, and not during a
            // wind-up or thrust. The 6 pixels on either side stop it from flipping when the target
            // is right above or below.
            if (facingTimer == 0 && windUpTimer == 0 && !thrusting() && (!shooting || shootTimer >= 20) && visible) {
                if (getCenterX() - 6.f > target->getCenterX()) {
                    facingLeft = true;
                    facingTimer = FACING_STEPS;
                } else if (target->getCenterX() > getCenterX() + 6.f) {
                    facingLeft = false;
                    facingTimer = FACING_STEPS;
                }
            }
            if (submerged) {
                if (visible && target->inWater) {
                    if (distance > ATTACK_RANGE) {
                        swimToward(dir);
                    } else {
                        vx *= 0.9f;
                        vy *= 0.9f;
                    }
                } else if (target && target->inWater) {
                    // Its target swims out of sight: nothing more this step.
                } else {
                    // A target on land (or none): rise to the surface and bob there, turning aside at a ceiling.
                    if (wanderTimer > 0) {
                        swimToward(sf::Vector2f(wanderX, wanderY));
                    } else {
                        swimToward(sf::Vector2f(0.f, -1.f));
                        if (hitCeiling) {
                            wanderTimer = WANDER_STEPS;
                            const float turn
                                = (randomInt() % 2 != 0 ? 45.f : -45.f) * std::numbers::pi_v<float> / 180.f;
                            // y grows downward, so both turns lead away from the ceiling: 45
                            // degrees gives about (-0.71, 0.71), down to the left, and -45 gives
                            // (0.71, 0.71), down to the right.
                            wanderX = -std::sin(turn);
                            wanderY = std::cos(turn);
                        }
                        // This point lies above the centre, so the top can be out of the water
                        // while submerged still holds. The small push down then sinks it again,
                        // which makes the bobbing.
                        if (level != nullptr && !level->isPointInWater(getCenterX(), y + 5.f))
                            vy = 0.1f;
                    }
                }
            } else {
                if (distance > ATTACK_RANGE && !shooting) {
                    swimToward(dir);
                    // Worked out afresh because the turn toward the target may have changed
                    // facingLeft since wallAhead and groundAhead were read.
                    const bool blocked
                        = (facingLeft ? hitWallLeft : hitWallRight) || !(facingLeft ? groundLeft : groundRight);
                    if (blocked && !leaping && onGround) {
                        leaping = true;
                        // The goal is 32 pixels up plus a random part: a draw of 0.5 puts it 48
                        // pixels above the present height.
                        leapTargetY = y - (32.f + 32.f * randomFloat());
                    }
                } else {
                    vx *= 0.9f;
                }
            }
        }

        if (visible && distance <= ATTACK_RANGE && facingLeft == (getCenterX() > target->getCenterX())) {
            const bool sameHeight = y + height >= target->getCenterY() && target->y + target->height >= y;
            // The spear is asked first, and its wind-up rules out the jet below, so when both are
            // ready it thrusts. A target at another height can only be answered with the jet.
            if (sameHeight && windUpTimer == 0 && !thrusting() && !shooting && thrustCooldown == 0)
                windUpTimer = WIND_UP_STEPS;
            if (windUpTimer == 0 && !thrusting() && !shooting && shotCooldown == 0) {
                shooting = true;
                shootTimer = championLevel > 0 ? CHAMPION_AIM_STEPS : AIM_STEPS;
            }
        }
    }

    if (leaping) {
        // Set anew on each step, so gravity cannot slow the climb. At the goal, a ceiling or water
        // it keeps only half the speed and then falls as usual.
        vy = -3.f;
        if (y < leapTargetY || hitCeiling || submerged) {
            leaping = false;
            vy = -1.5f;
        }
    }

    const std::shared_ptr<Weapon> spear = weapon.lock();
    if (spear && (windUpTimer > 0 || spear->isAttacking()))
        spear->setFacingLeft(facingLeft);
    if (windUpTimer > 0) {
        // Without a spear (no level) the wind-up still runs out, and nothing is thrust.
        vx = 0.f;
        // The swing begins here but first advances on the next step, as stepAttack is in the other
        // branch.
        if (--windUpTimer == 0 && !thrusting())
            startThrust();
    } else if (spear && spear->isAttacking()) {
        if (spear->getCurrentKeyframe() == spear->getFirstActiveKeyframe())
            vx = 2.f * (facingLeft ? -1.f : 1.f); // the lunge
        spear->stepAttack(facingLeft, false);
        if (spear->getHitCount() > 0)
            thrustCooldown = THRUST_HIT_COOLDOWN;
        if (!spear->isAttacking()) {
            postAttackTimer = 30;
            // A hit has already set 240, which the maximum keeps; a miss ends with 120.
            thrustCooldown = std::max(thrustCooldown, THRUST_COOLDOWN);
        }
    }

    if (shooting) {
        if (submerged) {
            vx *= 0.9f;
            vy *= 0.9f;
        } else if (onGround) {
            vx *= 0.9f;
        }
        if (shootTimer > 0) {
            // Read before the aim changes, so the mouth belongs to the head as updateSprite last
            // turned it.
            const sf::Vector2f mouth = getMouth();
            // The aim is fixed for the last five steps, so a target that moves then can get out of
            // the jet's way. A target lost from view or behind its back leaves the aim as it was.
            if (visible && shootTimer > 5 && (dir.x < 0.f) == facingLeft) {
                aimX = dir.x;
                aimY = dir.y;
            }
            if (--shootTimer == 0) {
                spitJet(mouth);
                shotCooldown = SHOT_COOLDOWN;
                shooting = false;
                postAttackTimer = championLevel > 0 ? 10 : 30;
            }
        }
    }
}

void FishMan::spitJet(sf::Vector2f mouth)
{
    if (level == nullptr)
        return;
    // With a bonus of 10 and a draw of 13 the damage is 10 + 8 + 3 = 21.
    const int damage = strengthBonus + 8 + randomInt() % 5;
    std::shared_ptr<Entity> jet
        = std::make_shared<Projectile>(mouth.x, mouth.y, aimX * 0.5f, aimY * 0.5f, Projectile::WATER_JET, team, damage,
            static_cast<int>(DamageType::PHYSICAL), nullptr, Projectile::DEFAULT_TARGET_RANGE, nullptr, nullptr);
    level->addEntity(jet);
    if (isClientSide)
        return;
    level->playSound(mouth, NetEvent::NO_ORIGINATOR, JET_SOUND);
    std::shared_ptr<Entity> spray = makeParticleNetEvent(mouth, sf::Vector2f(1.f, 1.f), 21, 5, 1, false);
    level->addEntity(spray);
    if (championLevel > 0) {
        const auto nova = std::make_shared<SpellEntity>(
            SpellEntity::FROST_NOVA, team, mouth.x, mouth.y, facingLeft, shared_from_this());
        std::shared_ptr<Entity> added = nova;
        level->addEntity(added);
        nova->setScale(0.45f);
        nova->minDamage = 4;
        nova->maxDamage = 5;
    }
}

void FishMan::swimToward(sf::Vector2f d)
{
    // Steering stops during an attack, otherwise it would overwrite the standstill of the wind-up
    // and the speed of the lunge.
    if (windUpTimer > 0 || thrusting() || shooting)
        return;
    if (submerged && strokeTimer > 0) {
        // Gliding between strokes.
        vx *= 0.98f;
        vy *= 0.98f;
        return;
    }
    const float k = submerged ? 0.2f : 0.1f;
    const float limit = speedLimit();
    // The part of the velocity across the direction dies away by k; the direction gains k.
    const sf::Vector2f v(vx, vy);
    // Splits the velocity so that sideways drift fades while speed toward d grows. In water with v
    // = (1, 0.5) and d = (1, 0), the part across shrinks from 0.5 to 0.3 and the result is (1.2,
    // 0.3).
    const sf::Vector2f along = (v.x * d.x + v.y * d.y) * d;
    sf::Vector2f across = v - along;
    const float acrossLength = lengthOf(across);
    if (acrossLength >= 1e-9f)
        across *= std::max(acrossLength - k, 0.f) / acrossLength;
    const sf::Vector2f next = along + across + k * d;
    float s = lengthOf(next);
    const sf::Vector2f u = s >= 1e-9f ? next / s : next;
    // The limit holds only for movement toward d; while it is still carried the other way, its
    // speed is not cut off at once.
    if (u.x * d.x + u.y * d.y > 0.f) {
        s = std::min(s, limit);
        // The exact comparison works because min returns the limit itself. Reaching it ends the
        // stroke: a draw of 25 gives a glide of 54 steps, or 33 for a champion.
        if (submerged && s == limit) {
            strokeTimer = championLevel > 0 ? randomInt() % 11 + 30 : randomInt() % 21 + 50;
            if (level != nullptr && !isClientSide)
                level->playSound(getCenter(), NetEvent::NO_ORIGINATOR, STROKE_SOUND);
        }
    }
    vx = u.x * s;
    // In the air the vertical speed is left to gravity and the leap.
    if (submerged || onGround)
        vy = u.y * s;
    if (leaping)
        vx = limit * d.x * 1.2f;
    // Mirrors the speed to the side it faces, so it does not move backward. Code that steers must
    // therefore set facingLeft as well as a direction.
    if ((vx > 0.f && facingLeft) || (vx < 0.f && !facingLeft))
        vx = -vx;
}

// ---- Client copy ----

void FishMan::interpolate()
{
    // The water is read locally, as the flags of the state do not carry it; updateSprite needs it
    // to choose the swimming poses.
    submerged = level != nullptr && level->isPointInWater(getCenterX(), getCenterY());
    if (dead) {
        targetable = false;
        solid = false;
        dropWeapon();
    } else {
        countDownTimers();
        const std::shared_ptr<Weapon> spear = weapon.lock();
        // The wind-up is not counted down here, so the swing waits until a received state brings
        // it to 0.
        if (spear && spear->isAttacking() && windUpTimer == 0)
            spear->stepAttack(facingLeft, false);
    }
    vy += getGravity();
    x += vx;
    y += vy;
    updateSprite();
}
