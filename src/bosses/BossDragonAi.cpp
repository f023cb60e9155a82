// The baby dragon's step on the authority: sleeping and waking, the planned actions (hovering, volleys, the dive
// combo), path following and the dive's shock.

#include "bosses/BossDragon.h"

#include "base/Log.h"
#include "base/Random.h"
#include "base/TileOf.h"
#include "bosses/BossKit.h"
#include "combat/Projectile.h"
#include "entity/StatusEffect.h"
#include "level/Level.h"
#include "monsters/CreatureKit.h"
#include "net/events/NetEvent.h"
#include "net/events/ParticleNetEvent.h"
#include "resources/gfx/Sprite.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr const char* DIVE_START_SOUND = "enemy/act1/dragon_dive_start.wav";
constexpr const char* DIVE_END_SOUND = "enemy/act1/dragon_dive_end.wav";
constexpr const char* FIREBALL_SOUND = "enemy/act1/dragon_fireball1.wav";
constexpr const char* SNORE_OUT_SOUND = "enemy/act1/dragon_snore_exhale.wav";
constexpr const char* SNORE_IN_SOUND = "enemy/act1/dragon_snore_inhale.wav";
constexpr const char* WING_FLAP_SOUND = "enemy/act1/dragon_wing_flap.wav";

// Smoke and embers: of the dive, a shot and the snore.
constexpr int EMBER_PARTICLE = 5;
// The hover keeps this far (pixels) from a point 20 pixels above its target's head.
constexpr float HOVER_NEAR = 35.f;
constexpr float HOVER_FAR = 40.f;
constexpr float HOVER_ABOVE = 20.f;
// Steps a rise, a wake-up rise and a climb last at most; the climb's speed.
constexpr std::int32_t RISE_STEPS = 60;
constexpr std::int32_t CLIMB_STEPS = 40;
constexpr float CLIMB_SPEED = -3.f;
constexpr float DIVE_PREP_SINK = 0.5f;
// The screen shake of the impact.
constexpr float SHAKE_STRENGTH = 6.f;
constexpr std::uint8_t SHAKE_STEPS = 30;
// The phase of the hover's bob at the start of the wing cycle.
constexpr float BOB_PHASE = 7.0685835f;
constexpr float TWO_PI = 2.f * std::numbers::pi_v<float>;
// Snoring rhythm: out at the start of the cycle, in halfway.
constexpr std::int32_t SNORE_CYCLE = 300;
// The frame of the flying sheet on which the wings beat down.
constexpr int FLAP_FRAME = 2;

using tiles::tileOf;

float lengthOf(sf::Vector2f v)
{
    return std::sqrt(v.x * v.x + v.y * v.y);
}

sf::Vector2f unit(sf::Vector2f v)
{
    const float length = lengthOf(v);
    return length > 1e-6f ? v / length : sf::Vector2f(0.f, 0.f);
}

} // namespace

bool BossDragon::onOneWayPlatform() const
{
    if (!onPlatform || level == nullptr)
        return false;
    return !level->isTileSolid(tileOf(getCenterX()), tileOf(y + height + 1.f));
}

sf::Vector2f BossDragon::mouth() const
{
    return { getCenterX() + (facingLeft ? -8.f : 8.f), y + bobOffset - 2.f };
}

void BossDragon::step()
{
    // 1. The flight in to a new master: no tiles, no contacts, full light.
    collidesWithTiles = !flyingToMaster;
    collidesWithEntities = !flyingToMaster && !dead;
    alwaysLit = flyingToMaster;
    if (flyingToMaster) {
        stepMasterFlight();
        updateSprite();
        return;
    }
    // 2. The credits parade.
    if (creditsMode) {
        x += boss::PARADE_SPEED;
        vx = boss::PARADE_SPEED;
        vy = 0.f;
        activated = true;
        facingLeft = false;
        updateSprite();
        return;
    }
    // 3. Its target.
    if (!dead)
        requestRetarget(boss::RETARGET_RANGE, false, {});
    else
        bounces = false;
    const bool sees = seesTarget();
    // 4. Timers, and last step's hover offset taken back.
    if (stunTimer > 0)
        --stunTimer;
    if (!onGround && !dead)
        y -= bobOffset;
    ++stepCounter;

    if (dead) {
        // 5. The body falls and slides to a stop.
        recoverTimer = 0;
        stunTimer = 0;
        diving = false;
        wounded = false;
        if (onGround)
            vx *= 0.8f;
    } else if (!activated) {
        // 6. Asleep: a visible player near it wakes it over time; the time adds up over every visit.
        if (sees
            && std::fabs(target->getCenterX() - getCenterX()) + std::fabs(target->getCenterY() - getCenterY())
                <= WAKE_DISTANCE)
            --wakeCountdown;
        if (wakeCountdown <= 0) {
            activate();
            actions.emplace_back(WAKE_RISE, RISE_STEPS);
        }
        snore();
    } else {
        // 7.
        stepAwake(sees);
    }

    // 8. Gravity for a body at rest, else the bob of the wing beat.
    if (dead || !activated || recoverTimer > 0) {
        vy += getGravity();
    } else if (currentSprite != nullptr
        && (currentSprite == flyingSprite.get() || currentSprite == volleySprite.get())) {
        bobOffset = -2.f * std::cos(TWO_PI * cycleDone(*currentSprite) + BOB_PHASE);
    }
    // 9. The dive smokes.
    if (diving)
        for (int i = 0; i < 3; ++i)
            localParticle(sf::Vector2f(x + randomFloat() * width, y + randomFloat() * height), EMBER_PARTICLE);
    // 10.
    recordTrail();
    // 11. The move.
    x += vx;
    vx *= 0.9f;
    y += vy;
    if (!onGround && !dead) {
        y += bobOffset;
    } else if (onGround && !dead) {
        if (bounces) {
            vy *= 0.7f;
            vy = std::clamp(vy, -3.f, 3.f);
        }
        if (vy > 0.f && onOneWayPlatform())
            y += 2.f;
    }
    // 12.
    playWingFlap();
    updateSprite();
    Monster::step();
}

void BossDragon::stepAwake(bool sees)
{
    if (recoverTimer > 0) {
        --recoverTimer;
        if (recoverTimer == 0)
            bounces = false;
        return;
    }
    if (!target) {
        // Nothing to fight: a summoned dragon keeps up with its master.
        if (master && !master->dead) {
            pathToPlayer(master);
            pathTimer = PATH_STEPS;
        }
        return;
    }
    if (pathTimer > 0)
        --pathTimer;
    if (actions.empty()) {
        if (sees && pathTimer == 0) {
            planActions();
        } else if (sees) {
            pathToPlayer(target);
        } else {
            pathToPlayer(master ? master : target);
            pathTimer = PATH_STEPS;
        }
    }
    if (actions.empty() || !target)
        return;
    auto& [action, count] = actions.front();
    ++actionSteps;
    if (runAction(action, count, sees)) {
        actions.pop_front();
        actionSteps = 0;
        climbing = false;
        rising = false;
    }
}

bool BossDragon::runAction(std::int32_t action, std::int32_t& count, bool sees)
{
    switch (action) {
    case WAIT:
        return --count <= 0;
    case FACE_TARGET:
        facingLeft = getCenterX() > target->getCenterX();
        return true;
    case HOVER: {
        --count;
        const sf::Vector2f aim(target->getCenterX() - getCenterX(), target->y - HOVER_ABOVE - y);
        const float distance = lengthOf(aim);
        if (distance >= HOVER_NEAR && distance <= HOVER_FAR)
            return true;
        const sf::Vector2f heading = unit(aim) * (distance < HOVER_NEAR ? -speed : speed);
        vx = heading.x;
        vy = heading.y;
        if (vx < -0.25f)
            facingLeft = true;
        else if (vx > 0.25f)
            facingLeft = false;
        return count <= 0;
    }
    case VOLLEY_THREE:
        return shootFireballsAtPlayer(3);
    case VOLLEY_ONE:
        return shootFireballsAtPlayer(1);
    case RISE:
        rising = true;
        vy = -speed;
        if (hitCeiling || actionSteps >= RISE_STEPS || !sees) {
            vy = 0.f;
            return true;
        }
        return false;
    case CLIMB:
        climbing = true;
        vy = CLIMB_SPEED;
        if (hitCeiling || actionSteps >= CLIMB_STEPS) {
            ++climbCount;
            vy = 0.f;
            return true;
        }
        return false;
    case DIVE_PREP:
        if (actionSteps == 1) {
            ++divePrepCount;
            diveSprite->resetAnimation();
            divePrep = true;
            boss::playSound(*this, DIVE_START_SOUND);
        }
        vy = DIVE_PREP_SINK;
        vx = 0.f;
        return actionSteps > 1 && diveSprite->isFinished();
    case DIVE:
        return dive(false);
    case WAKE_RISE:
        rising = true;
        vy = -speed;
        if (hitCeiling || actionSteps >= RISE_STEPS) {
            hitDone = false;
            vx = 0.f;
            vy = 0.f;
            return true;
        }
        return false;
    default:
        // Only the planner fills the queue; an entry it never makes is dropped rather than left to block it.
        return true;
    }
}

void BossDragon::planActions()
{
    requestRetarget(boss::RETARGET_RANGE, false, {});
    if (!target)
        return;
    // The dive combo, never twice in a row, and only onto a target at or below its feet.
    if (!diveComboDone && randomInt() % 3 == 0 && target->y >= y + height) {
        hitDone = false;
        actions.emplace_back(CLIMB, 0);
        actions.emplace_back(WAIT, 30);
        actions.emplace_back(DIVE_PREP, 0);
        actions.emplace_back(DIVE, 0);
        if (randomInt() % 3 == 0) {
            actions.emplace_back(FACE_TARGET, 0);
            actions.emplace_back(VOLLEY_ONE, 0);
        }
        actions.emplace_back(RISE, 0);
        actions.emplace_back(FACE_TARGET, 0);
        actions.emplace_back(WAIT, 10);
        diveComboDone = true;
        return;
    }
    diveComboDone = false;
    if (randomInt() % 2 == 0) {
        if (wounded)
            actions.emplace_back(WAIT, 30);
        actions.emplace_back(VOLLEY_THREE, 0);
        if (wounded)
            actions.emplace_back(WAIT, 30);
        actions.emplace_back(WAIT, 30);
    }
    actions.emplace_back(HOVER, 20);
    actions.emplace_back(FACE_TARGET, 0);
}

void BossDragon::pathToPlayer(const std::shared_ptr<Unit>& goal)
{
    if (!goal || level == nullptr)
        return;
    PathManager::PathNode wanted;
    wanted.row = tileOf(goal->getCenterY());
    wanted.column = tileOf(goal->getCenterX());
    if (path.empty() || path.back().row != wanted.row || path.back().column != wanted.column) {
        std::shared_ptr<Entity> self = shared_from_this();
        level->getPathManager().requestPath(std::static_pointer_cast<Monster>(self), wanted, &path, 20, false);
    }
    if (!path.empty()) {
        const PathManager::PathNode& node = path.front();
        if (node.moveType == WALK) {
            const sf::Vector2f towards = unit(sf::Vector2f(static_cast<float>(node.column) * 16.f + 8.f - getCenterX(),
                static_cast<float>(node.row) * 16.f + 8.f - getCenterY()));
            vx += 0.3f * towards.x;
            vy += 0.3f * towards.y;
            const float s = lengthOf(sf::Vector2f(vx, vy));
            if (s > speed && s > 0.f) {
                vx *= speed / s;
                vy *= speed / s;
            }
            if (vx < -0.2f)
                facingLeft = true;
            else if (vx > 0.2f)
                facingLeft = false;
        } else if (creature::firstReport("BossDragon::pathToPlayer() - Unknown move: ", node.moveType)) {
            LOG(L_ERROR) << "BossDragon::pathToPlayer() - Unknown move: " << node.moveType;
        }
        if (tileOf(getCenterX()) == node.column && tileOf(getCenterY()) == node.row)
            path.erase(path.begin());
    }
    if (path.empty())
        requestRetarget(boss::RETARGET_RANGE, false, {});
}

bool BossDragon::shootFireballsAtPlayer(int shots)
{
    const bool hard = level != nullptr && level->isHardMode();
    const sf::Vector2f from = mouth();
    const bool sees = seesTarget();
    const bool clear = target
        && hasLineOfSight(tileOf(from.y), tileOf(from.x), tileOf(target->getCenterY()), tileOf(target->getCenterX()));
    const bool blocked = !sees || !clear;
    if (hard && blocked) {
        pathToPlayer(target);
    } else {
        if (target && std::fabs(target->getCenterX() - getCenterX()) > 2.f)
            facingLeft = target->getCenterX() < getCenterX();
        vx *= 0.2f;
        vy *= 0.2f;
    }
    const std::int32_t interval = wounded ? WOUNDED_SHOT_INTERVAL : SHOT_INTERVAL;

    // The volley is over once every shot is out and the last spit's animation has played (a volley whose spitting
    // was broken off in hard mode ends at once: it must never fire more shots than it was asked for).
    if (shotsFired >= shots && (!firing || volleySprite->isFinished())) {
        flyingSprite->resetAnimation();
        ++volleyCount;
        shotsFired = 0;
        shotCounter = 0;
        firing = false;
        return true;
    }
    if (shotsFired >= shots)
        return false;

    const std::int32_t before = shotCounter;
    ++shotCounter;
    // The spit's animation ends just after the shot; a sheet without frames still leaves the spit one step.
    const int spitLength = std::max(volleySprite->getTicksPerFrame() * volleySprite->getFrameCount() - 2, 1);
    if (shotCounter < interval && shotCounter >= interval - spitLength) {
        // The spit starts on a wing beat: the flying sheet at the first tick of a frame.
        if (currentSprite == flyingSprite.get() && flyingSprite->getTick() == 0) {
            firing = true;
            volleySprite->resetAnimation();
            if (hard && blocked) {
                firing = false;
                shotCounter = 0;
            }
        } else if (!firing) {
            shotCounter = before;
        }
    }
    if (shotCounter == interval) {
        const float spread = shotsFired > 0 ? (randomFloat() - 0.5f) * 0.25f : 0.f;
        const float angle = target ? std::atan2(target->getCenterY() - from.y, target->getCenterX() - from.x) : 0.f;
        const float pace = hard ? HARD_FIREBALL_SPEED : FIREBALL_SPEED;
        const sf::Vector2f velocity(std::cos(angle + spread) * pace, std::sin(angle + spread) * pace);
        if (level != nullptr && !isClientSide) {
            boss::playSound(*this, FIREBALL_SOUND);
            std::shared_ptr<Entity> puff
                = makeParticleNetEvent(sf::Vector2f(facingLeft ? x : x + width - 3.f, y + bobOffset + 5.f),
                    sf::Vector2f(1.f, 1.f), EMBER_PARTICLE, 3, 0, false);
            level->addEntity(puff);
            auto shot = std::make_shared<Projectile>(from.x - 3.f, from.y - 3.f, velocity.x, velocity.y,
                Projectile::FIREBALL, team, fireballDamage, static_cast<int>(DamageType::FIRE), nullptr,
                Projectile::DEFAULT_TARGET_RANGE, nullptr, nullptr);
            std::shared_ptr<Entity> added = shot;
            level->addEntity(added);
            shot->centerAt(from.x, from.y);
            attachSourceProjectile(added);
            if (hard) {
                shot->bounces = true;
                shot->bounceLimit = 3;
            }
            shot->depth = depth + 1;
        }
        ++shotsFired;
    }
    if (shotCounter >= interval && volleySprite->isFinished()) {
        volleySprite->resetAnimation();
        ++shotAnimCount;
        if (hard && blocked) {
            firing = false;
            LOG(L_DEBUG) << "BossDragon::shootFireballsAtPlayer"
                         << ": stop spitting!";
        }
        shotCounter = 0;
    }
    return false;
}

bool BossDragon::dive(bool impactOnly)
{
    divePrep = false;
    if (!impactOnly) {
        if (!diving && !isClientSide) {
            vy = DIVE_START_SPEED;
            diving = true;
        }
        vy += (DIVE_TOP_SPEED - vy) * 0.05f;
        if (!onGround)
            return false;
        if (onOneWayPlatform()) {
            // Through the platform, on down to solid ground.
            vy = DIVE_TOP_SPEED;
            y += 2.f;
            return false;
        }
        if (!isClientSide)
            diving = false;
        recoverTimer = level != nullptr && level->isHardMode() ? HARD_DIVE_RECOVER_STEPS : DIVE_RECOVER_STEPS;
        vy = -2.f;
        vx = facingLeft ? 2.f : -2.f;
        bounces = true;
    }
    // The impact: a shock along the ground round it.
    ++diveImpactCount;
    if (level == nullptr)
        return true;
    const std::shared_ptr<Entity> self = shared_from_this();
    level->forEachOpponent(self, [&](const std::shared_ptr<Entity>& other) {
        auto* victim = dynamic_cast<Unit*>(other.get());
        if (victim == nullptr || !victim->onGround || !creature::dealsHitsTo(*this, *other))
            return true;
        if (std::fabs(other->x - x) + std::fabs(other->y - y) >= SHOCK_REACH)
            return true;
        const float gapX = std::max(other->x - (x + width), x - (other->x + other->width));
        const float gapY = std::max(other->y - (y + height), y - (other->y + other->height));
        const bool close = gapX < 16.f && gapY < 16.f;
        DamageInfo info(contactDamage + 2, static_cast<int>(DamageType::PHYSICAL), false, close ? self : nullptr, self);
        if (creature::landHit(*this, *victim, info) == 1) {
            victim->vx = 0.f;
            victim->inflictStatusEffectNetworked(true, STATUS_STUNNED, SHOCK_STUN_STEPS, 1.f);
        }
        return true;
    });
    if (!isClientSide) {
        boss::playSound(*this, DIVE_END_SOUND);
        std::shared_ptr<Entity> shake = makeScreenShakeNetEvent(getCenter(), 0, SHAKE_STEPS, SHAKE_STRENGTH);
        level->addEntity(shake);
    }
    return true;
}

void BossDragon::snore()
{
    if (stepCounter % SNORE_CYCLE == 0) {
        localSound(SNORE_OUT_SOUND);
        localParticle(sf::Vector2f(facingLeft ? x - 7.f : x + width + 7.f, y + height - 2.f), EMBER_PARTICLE);
    } else if (stepCounter % SNORE_CYCLE == SNORE_CYCLE / 2) {
        localSound(SNORE_IN_SOUND);
    }
}

void BossDragon::playWingFlap()
{
    if (dead || currentSprite == nullptr)
        return;
    if ((currentSprite == flyingSprite.get() || currentSprite == volleySprite.get())
        && currentSprite->getFrame() == FLAP_FRAME && currentSprite->getTick() == 0)
        localSound(WING_FLAP_SOUND);
}
