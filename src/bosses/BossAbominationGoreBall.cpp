// The abomination's gore balls: the chant that summons them, the ring they circle in while it stands, the trail they
// string out along while it travels, the throw that flings them one by one at the target, and the steering of one
// ball toward its place.

#include "bosses/BossAbomination.h"

#include "base/Geometry.h"
#include "base/Log.h"
#include "base/Random.h"
#include "combat/Projectile.h"
#include "level/Level.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr float TWO_PI = 2.f * std::numbers::pi_v<float>;
// A ball's damage before the boss's factor: 17 to 22.
constexpr int BASE_BALL_DAMAGE = 17;
constexpr int BALL_DAMAGE_SPREAD = 6;
// The ring opens from 0 to its full radius during the chant.
constexpr float RING_OPENING = BossAbomination::RING_RADIUS / static_cast<float>(BossAbomination::SUMMON_STEPS);
// A thrown ball flies out this fast, aims this far beyond its target and swings its aim toward the target this
// much a step while it is young.
constexpr float THROW_SPEED = 4.4f;
constexpr float AIM_BEYOND = 100.f;
constexpr float HOMING_TURN = 0.04f;
constexpr std::int32_t HOMING_STEPS = 10;
// Distances at which a thrown ball turns back, and at which a returning ball docks.
constexpr float TURN_BACK = 16.f;
constexpr float DOCK = 8.f;
// Steering: a docked ball's speed toward its place, and the pull, damping and top speed of a ball in flight.
constexpr float DOCKED_SPEED = 2.2f;
constexpr float STEER_PULL = 0.26f;
constexpr float RETURN_TOP_SPEED = 2.8f;
constexpr float THROWN_TOP_SPEED = 2.2f;
// Along the trail, ball i keeps 20 i + 19 recorded moves behind the boss.
constexpr int TRAIL_SPACING = 20;
constexpr int TRAIL_LAG = 19;

float lengthOf(sf::Vector2f v)
{
    return std::sqrt(v.x * v.x + v.y * v.y);
}

} // namespace

std::vector<std::shared_ptr<Projectile>> BossAbomination::collectSpawnsOfKind() const
{
    // The source list may hold other projectiles too (an electric arc of its own build-up, one a client's state
    // named it the source of): only projectiles of the gore-ball kind count.
    std::vector<std::shared_ptr<Projectile>> balls;
    for (const std::shared_ptr<Entity>& entity : sourceProjectiles) {
        if (!entity || entity->type != EntityType::PROJECTILE)
            continue;
        auto ball = std::dynamic_pointer_cast<Projectile>(entity);
        if (ball && ball->projectileType == Projectile::GORE_BALL)
            balls.push_back(std::move(ball));
    }
    return balls;
}

void BossAbomination::summonBalls()
{
    summonTimer = SUMMON_STEPS;
    ballSlots.resize(static_cast<std::size_t>(std::max(ballCount, 0)));
    if (level == nullptr)
        return;
    const sf::Vector2f centre = getCenter();
    const int alive = static_cast<int>(collectSpawnsOfKind().size());
    for (int i = alive; i < ballCount; ++i) {
        BallSlot& slot = ballSlots[static_cast<std::size_t>(i)];
        slot = BallSlot {};
        slot.x = centre.x;
        slot.y = centre.y;
        const int damage = static_cast<int>(
            static_cast<float>(BASE_BALL_DAMAGE + randomInt() % BALL_DAMAGE_SPREAD) * ballDamageFactor);
        auto ball = std::make_shared<Projectile>(x, y, 0.f, 0.f, Projectile::GORE_BALL, team, damage,
            static_cast<int>(DamageType::PHYSICAL), nullptr, Projectile::DEFAULT_TARGET_RANGE, nullptr, nullptr);
        std::shared_ptr<Entity> added = ball;
        attachSourceProjectile(added);
        level->addEntity(added);
        ball->centerAt(centre.x, centre.y);
        ball->vx = vx;
        ball->vy = vy;
        LOG(L_DEBUG) << "BossAbomination::runAI"
                     << " Adding another ball. " << i + 1;
    }
    for (const std::shared_ptr<Projectile>& ball : collectSpawnsOfKind())
        ball->collidesWithEntities = false;
}

void BossAbomination::updateBalls()
{
    const sf::Vector2f centre = getCenter();
    // 1. The ring's radius.
    if (summonTimer > 0) {
        orbitRadius = RING_RADIUS - RING_OPENING * static_cast<float>(summonTimer);
    } else if (roaming && trailBlend < 1.f) {
        trailBlend = std::min(trailBlend + 0.03f, 1.f);
        orbitRadius = (1.f - trailBlend) * RING_RADIUS;
    } else if (!roaming && trailBlend > 0.f) {
        trailBlend = std::max(trailBlend - 0.01f, 0.f);
        vx *= 0.7f;
        vy *= 0.99f;
        orbitRadius = (1.f - trailBlend) * RING_RADIUS;
    } else if (throwing || ballsOut) {
        if (orbitRadius > THROW_RADIUS)
            orbitRadius -= 0.4f;
        else
            orbitRadius += (THROW_RADIUS - orbitRadius) / 6.f;
    } else {
        orbitRadius = std::min(orbitRadius + 0.5f, RING_RADIUS);
    }

    // 2. Upkeep: each live ball steered to its slot (balls and slots by index).
    const std::vector<std::shared_ptr<Projectile>> balls = collectSpawnsOfKind();
    const std::size_t count = balls.size();
    if (ballSlots.size() < count)
        ballSlots.resize(count);
    bool allDocked = true;
    for (std::size_t i = 0; i < count; ++i) {
        Projectile& ball = *balls[i];
        BallSlot& slot = ballSlots[i];
        ball.team = team;
        const float away = steerBall(ball, slot);
        ++slot.age;
        if (!slot.docked) {
            if (slot.returning && away < DOCK) {
                slot.docked = true;
                slot.returning = false;
            } else if (away < TURN_BACK) {
                slot.returning = true;
            }
        }
        allDocked = allDocked && slot.docked;
    }
    if (count == 0 || allDocked)
        ballsOut = false;

    // 3. The throw, once the ring has closed: one ball after the other at the target.
    if (throwing && std::fabs(orbitRadius - THROW_RADIUS) < 0.1f) {
        if (throwDelay > 0) {
            --throwDelay;
        } else if (throwIndex < 0 || static_cast<std::size_t>(throwIndex) >= count) {
            // Balls died during the throw: the ones left are all out.
            throwing = false;
            ballsOut = true;
        } else if (target && ballSlots[static_cast<std::size_t>(throwIndex)].docked) {
            Projectile& ball = *balls[static_cast<std::size_t>(throwIndex)];
            BallSlot& slot = ballSlots[static_cast<std::size_t>(throwIndex)];
            const sf::Vector2f at = ball.getCenter();
            const sf::Vector2f aim = target->getCenter();
            facingLeft = aim.x < at.x;
            ball.setVelocity(THROW_SPEED * normalized(at - centre));
            slot.docked = false;
            slot.returning = false;
            const sf::Vector2f beyond = aim + AIM_BEYOND * normalized(aim - at);
            slot.x = beyond.x;
            slot.y = beyond.y;
            slot.target = target;
            slot.age = 0;
            ++throwIndex;
            throwDelay = THROW_INTERVAL;
            if (static_cast<std::size_t>(throwIndex) >= count) {
                throwing = false;
                ballsOut = true;
            }
        }
    } else if (!ballsOut && throwCooldown > 0) {
        --throwCooldown;
    }

    // 4. Places: the ring turns with a swaying speed; docked balls sit round it or along the trail.
    if (count == 0)
        return;
    if (throwing || summonTimer > 0) {
        orbitSpeed *= 0.9f;
    } else {
        orbitPhase += 0.012f;
        const float pace = (1.f - std::min(std::max(std::fabs(vx) - 1.5f, 0.f), 1.f)) * std::sin(orbitPhase) * 0.062f;
        orbitSpeed = ballsOut ? orbitSpeed + (pace - orbitSpeed) * 0.2f : pace;
    }
    orbitAngle += orbitSpeed;
    const int trailLength = static_cast<int>(trail.size());
    for (std::size_t i = 0; i < count; ++i) {
        BallSlot& slot = ballSlots[i];
        if (!slot.docked && !slot.returning)
            continue;
        sf::Vector2f place = centre;
        if (roaming && trailBlend >= 1.f) {
            const int back = TRAIL_SPACING * static_cast<int>(i) + TRAIL_LAG;
            if (trailLength > back) {
                place = trail[static_cast<std::size_t>((trailHead + 4 * trailLength - back) % trailLength)];
            } else if (i > 0) {
                place = sf::Vector2f(ballSlots[i - 1].x, ballSlots[i - 1].y);
            }
        } else if (!slot.returning) {
            const float angle = static_cast<float>(i) * TWO_PI / static_cast<float>(count) + orbitAngle;
            place = centre + rotateVector(sf::Vector2f(orbitRadius, 0.f), angle);
        }
        slot.x = place.x;
        slot.y = place.y;
    }
}

float BossAbomination::steerBall(Projectile& ball, BallSlot& slot)
{
    const sf::Vector2f at = ball.getCenter();
    sf::Vector2f d(slot.x - at.x, slot.y - at.y);
    // A young thrown ball's aim swings toward its target.
    if (!slot.docked && slot.age < HOMING_STEPS) {
        if (const std::shared_ptr<Unit> aimedAt = slot.target.lock()) {
            const sf::Vector2f t = aimedAt->getCenter() - at;
            d = rotateVector(d, d.x * t.y - d.y * t.x > 0.f ? HOMING_TURN : -HOMING_TURN);
            slot.x = at.x + d.x;
            slot.y = at.y + d.y;
        }
    }
    const float away = lengthOf(d);
    const sf::Vector2f u = away < 1e-9f ? d : d / away;
    const sf::Vector2f carried(vx, vy);
    if (slot.docked) {
        if (away < DOCKED_SPEED) {
            ball.setVelocity(away * u + carried);
            return 0.f;
        }
        ball.setVelocity(DOCKED_SPEED * u + carried);
        return away;
    }
    const float damping = slot.returning && away < 20.f ? 0.7f : 0.94f;
    const float top = slot.returning ? RETURN_TOP_SPEED : THROWN_TOP_SPEED;
    sf::Vector2f velocity = sf::Vector2f(ball.vx, ball.vy) * damping + STEER_PULL * u;
    const float speedNow = lengthOf(velocity);
    if (speedNow > top)
        velocity *= top / speedNow;
    ball.setVelocity(velocity);
    return away;
}
