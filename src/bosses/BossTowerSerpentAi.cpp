// How the serpent moves and fights: the head's two modes (swimming while the water rises or its target swims,
// surfaced once the water stands at its limit and the target is dry), its bite, water jets, lunge and ice breath,
// the body's wave and column, contact damage and the terrain the head smashes in the shaft.
#include "bosses/BossTowerSerpent.h"

#include "base/Geometry.h"
#include "base/Random.h"
#include "bosses/BossKit.h"
#include "combat/Projectile.h"
#include "level/Level.h"
#include "net/events/NetEvent.h"
#include "net/events/ParticleNetEvent.h"
#include "objects/TowerDoor.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// With no target, distance stays at the largest float and direction points straight up, so the
// head swims up the shaft and can't come within bite range.
constexpr float RETARGET_RANGE = 9999.f;
constexpr float BITE_RANGE = 80.f;
constexpr float BITE_AIM_RANGE = 50.f;
constexpr float BITE_AIM_TURN = 0.001f;
constexpr float MOUTH_REACH = 14.f;
constexpr int MOUTH_SPLASH_PARTICLE = 20;
constexpr float PERCH_ABOVE_WATER = 40.f;
constexpr float PERCH_BELOW_DOOR = 64.f;
constexpr float PERCH_REACHED = 8.f;
constexpr float JET_SPEED = 0.5f;
constexpr float JET_HALF_SPREAD = 0.5235988f;
constexpr int JET_PARTICLE = 21;
constexpr float ICE_SPEED = 2.f;
// A lunge reaches the target's distance less this much.
constexpr float LUNGE_SHORT = 16.f;
// The longest lunge: a lunge with no target (no finite distance) still falls back after this far.
constexpr float LUNGE_REACH = 320.f;
// A perch the head cannot climb to (water jets spat from above the surface) is given up after this many steps of
// travel: the charge then starts where the head is.
constexpr int JET_TRAVEL_STEPS = 180;
constexpr float SHAKE_MAGNITUDE = 5.f;
constexpr std::uint8_t SHAKE_STEPS = 5;
constexpr std::uint16_t SHAKE_CODE = 512;

float dot(sf::Vector2f a, sf::Vector2f b)
{
    return a.x * b.x + a.y * b.y;
}

} // namespace

bool BossTowerSerpent::targetUnderWater() const
{
    return target && target->inWater;
}

// Rows count downward, so the water stands at its limit once waterLine has fallen to minWaterLine
// or below. A missing target counts as dry, which lets the surfaced fight go on without one.
bool BossTowerSerpent::surfacedFight() const
{
    return level != nullptr && level->minWaterLine >= level->waterLine && !targetUnderWater();
}

void BossTowerSerpent::runAI()
{
    if (!isHead || level == nullptr)
        return;
    requestRetarget(RETARGET_RANGE, false, {});
    sf::Vector2f direction(0.f, -1.f);
    float distance = std::numeric_limits<float>::max();
    const bool targetInWater = targetUnderWater();
    if (target) {
        direction = target->getCenter() - getCenter();
        distance = normalize(direction);
    }
    // The mode is chosen afresh on every step, and the mode being left has its flag cleared, so a
    // bite cut off by the change of mode is dropped without starting its cooldown.
    const bool surfaced = surfacedFight();
    if (surfaced) {
        biting = false;
        stepSurfaced(distance, direction);
    } else {
        // The lunge's counters stay as they are. If the target dives while the water stands at its
        // limit, the attack is suspended and goes on from the same point when the target is dry
        // again.
        lunging = false;
        stepSwimming(distance, direction, targetInWater);
    }
    if (level->waterLine > level->minWaterLine) {
        // While the water still rises every phase begins with swimming.
        attackCounter = 0;
        chargeTimer = 0;
        jetCooldown = 0;
    }
    // The body rises in a column only while the jets are spat from the perch.
    freeBody = !(surfaced && attackCounter >= PATROL_STEPS && attackKind == ATTACK_WATER_JETS);
    // Phase 0 breaks no rock, just as stepSwimming starts no bite in it.
    if (phase != 0)
        smashTerrain();
    // This runs in both modes and after the bite logic, so the step that sets a cooldown of 180
    // already leaves 179.
    if (biteCooldown > 0)
        --biteCooldown;
}

// ---- Steering ----

void BossTowerSerpent::turnToward(sf::Vector2f d)
{
    // The sign of the cross product tells on which side of the heading d lies. It changes the turn
    // rate and not the angle, so the head swings past its goal and weaves back. From rest the full
    // rate of 0.125 takes 17 steps. A zero cross product counts as positive, so a goal straight
    // behind still starts a turn.
    const float cross = heading.x * d.y - heading.y * d.x;
    turnRate += cross < 0.f ? -TURN_ACCELERATION : TURN_ACCELERATION;
    turnRate = std::clamp(turnRate, -MAX_TURN_RATE, MAX_TURN_RATE);
    heading = normalized(rotateVector(heading, turnRate));
}

void BossTowerSerpent::thrust(sf::Vector2f d)
{
    vx += THRUST * d.x;
    vy += THRUST * d.y;
    const sf::Vector2f v(vx, vy);
    // Expects d to be a unit vector. The limit holds for the part of the velocity along d, forward
    // or backward, and leaves sideways drift to the caller. With speed 2 and 2.03 along d, 0.03 is
    // taken off; with -3 along d, the result is -2.
    const float along = dot(v, d);
    if (std::fabs(along) > speed) {
        const sf::Vector2f limited = v - d * (along - std::copysign(speed, along));
        vx = limited.x;
        vy = limited.y;
    }
}

// ---- Swimming ----

void BossTowerSerpent::mouthSplash()
{
    if (level == nullptr || !level->areParticlesEnabled())
        return;
    const sf::Vector2f mouth = getCenter() + heading * MOUTH_REACH;
    if (level->isPointInWater(mouth.x, mouth.y))
        level->addParticle(mouth.x, mouth.y, MOUTH_SPLASH_PARTICLE, 0, false);
}

void BossTowerSerpent::stepSwimming(float distance, sf::Vector2f direction, bool targetInWater)
{
    turnToward(direction);
    // Set before the bite is updated below, so it follows the start and the end of a bite one step
    // late.
    solid = !biting;
    // Out of the water the head just falls. This case comes first, so a bite is held with its
    // windup and starting point kept, and resumes once the head is back in the water.
    if (!centreInWater) {
        vy += gravity();
    } else if (biting) {
        mouthSplash();
        if (biteWindup > 0) {
            --biteWindup;
            vx *= 0.9f;
            vy *= 0.9f;
            if (biteWindup == 0) {
                // Taken when the windup ends, because the head still drifts during those 40 steps
                // and the reach must be measured from where the dash begins.
                biteStart = getCenter();
                boss::playSound(*this, SWIM_SOUND);
            }
        } else {
            if (distance <= BITE_AIM_RANGE) {
                const float cross = heading.x * direction.y - heading.y * direction.x;
                // Rounding can push the dot product of two unit vectors just past 1, where acos
                // gives NaN, hence the clamp. The smaller of the angle and the aim turn is used so
                // that the correction can't overshoot the target. It adds to the turn turnToward
                // has already made in this step.
                const float between = std::acos(std::clamp(dot(heading, direction), -1.f, 1.f));
                heading = normalized(
                    rotateVector(heading, std::copysign(std::min(between, BITE_AIM_TURN), cross < 0.f ? -1.f : 1.f)));
                turnRate *= 0.9f;
            }
            vx = BITE_SPEED * heading.x;
            vy = BITE_SPEED * heading.y;
            // Measured as a straight line from biteStart: at 3 units a step, a dash that doesn't
            // curve covers the 200 in 67 steps.
            if (vectorLength(getCenter() - biteStart) >= BITE_REACH) {
                biting = false;
                biteCooldown = level != nullptr && level->isHardMode() ? HARD_BITE_COOLDOWN_STEPS : BITE_COOLDOWN_STEPS;
            }
        }
    } else if (distance > BITE_RANGE) {
        thrust(direction);
    } else {
        // Near the target the head brakes whether or not it may bite. A new bite starts its windup
        // on the next step, as the biting case above has been passed by now.
        if (biteCooldown == 0 && targetInWater && phase != 0) {
            biting = true;
            biteWindup = BITE_WINDUP_STEPS;
            playGlobal(ROAR_SOUND);
        }
        vx *= 0.95f;
        vy *= 0.95f;
    }
    moveBodyFree();
}

// ---- Surfaced ----

void BossTowerSerpent::startLunge(sf::Vector2f direction, float distance)
{
    attackKind = ATTACK_LUNGE;
    playGlobal(ROAR_SOUND);
    lungeWindup = LUNGE_WINDUP_STEPS;
    lungeFalling = false;
    lungeOrigin = getCenter();
    lungeDirection = direction;
    // The cap turns the huge distance of a missing target into a finite one. These values are
    // provisional: while the head is in the water after the windup, stepSurfaced sets them again
    // on each step. They decide the leap only if the head is already out of the water by then.
    lungeDistance = std::min(distance, LUNGE_REACH);
}

void BossTowerSerpent::stepSurfaced(float distance, sf::Vector2f direction)
{
    const float g = gravity();
    const sf::Vector2f centre = getCenter();
    // attackCounter drives this mode: below 180 the head patrols, and at 180 it stays there until
    // the chosen attack puts it back to 0. These flags are worked out before the counter moves, so
    // they show the attack from the step after it was chosen.
    lunging = attackCounter >= PATROL_STEPS && attackKind == ATTACK_LUNGE;
    const bool travelling
        = attackCounter >= PATROL_STEPS && attackKind == ATTACK_WATER_JETS && chargeTimer == 0 && jetCooldown == 0;
    solid = !(biting || lunging || travelling);

    if (attackCounter < PATROL_STEPS) {
        ++attackCounter;
        const bool hard = level->isHardMode();
        // In hard mode a frozen target cuts the patrol short and is lunged at without a draw.
        if (hard && target && target->frozen) {
            attackCounter = PATROL_STEPS;
            startLunge(direction, distance);
        } else if (attackCounter >= PATROL_STEPS) {
            // If randomFloat is spread evenly from 0 to 1, jets come up in 60 percent of draws.
            // The rest are lunges, or in hard mode half lunges and half ice breath.
            if (randomFloat() < 0.4f) {
                if (hard && randomFloat() < 0.5f) {
                    attackKind = ATTACK_ICE_BREATH;
                    chargeTimer = CHARGE_STEPS;
                } else {
                    startLunge(direction, distance);
                }
            } else {
                attackKind = ATTACK_WATER_JETS;
                jetTravel = 0;
            }
        }
        // The perch the jets are spat from: above the surface, or under the lowest door still in play.
        float perchY = level->waterLine * 16.f;
        // Climbs tile by tile until the point is dry or at the top of the level. If the surface
        // lies at 480, the perch is at 440; a lowest door at y 300 overrides that with 364. The
        // perch is renewed during the patrol and stays fixed through the attack.
        while (perchY > 0.f && level->isPointInWater(centre.x, perchY))
            perchY -= 16.f;
        perchY -= PERCH_ABOVE_WATER;
        if (!doors.empty())
            if (const auto lowest = doors.back().lock())
                perchY = lowest->y + PERCH_BELOW_DOOR;
        // Keeps the perch four tiles inside the shaft's columns: with columns 10 and 30, x stays
        // between 224 and 416.
        const float leftEdge = static_cast<float>(leftColumn * 16 + 64);
        perch = sf::Vector2f(
            centre.x < leftEdge ? leftEdge : std::min(static_cast<float>((rightColumn - 4) * 16), centre.x), perchY);

        // The patrol swims from one side of the shaft to the other along the surface.
        const int column = patrolLeft ? leftColumn : rightColumn;
        // Aims at the middle of the tile row that holds the surface: a waterLine of 30.6 gives row
        // 30 and y 488. The clamp keeps an extreme waterLine from producing an absurd aim.
        const float waterRow = std::trunc(std::clamp(level->waterLine, -1.0e6f, 1.0e6f));
        const sf::Vector2f aim(static_cast<float>(column * 16 + 8), waterRow * 16.f + 8.f);
        const int tile = worldToTile(centre.x);
        if (!patrolLeft && tile >= rightColumn)
            patrolLeft = true;
        else if (patrolLeft && tile <= leftColumn)
            patrolLeft = false;
        turnToward(normalized(aim - centre));
        // Damping in the water and gravity above it work together to hold the head near the
        // surface.
        if (centreInWater)
            vy *= 0.9f;
        else
            vy += g;
        thrust(heading);
        moveBodyFree();
        return;
    }

    switch (attackKind) {
    case ATTACK_WATER_JETS: {
        const sf::Vector2f toPerch = perch - centre;
        const float d = vectorLength(toPerch);
        const sf::Vector2f p = normalized(toPerch);
        // jetTravel grows only before the charge, so giving up on a perch starts the charge but
        // doesn't stop the head from steering toward it below.
        const bool reached = d < PERCH_REACHED || jetTravel >= JET_TRAVEL_STEPS;
        if (chargeTimer == 0 && jetCooldown == 0) {
            ++jetTravel;
            if (reached) {
                playGlobal(ROAR_SOUND);
                chargeTimer = CHARGE_STEPS;
            }
        }
        if (d > PERCH_REACHED) {
            if (!centreInWater)
                vy += g;
            turnToward(p);
            thrust(p);
            const sf::Vector2f v(vx, vy);
            const sf::Vector2f along = p * dot(v, p);
            // Speed toward the perch is kept and a tenth of the sideways part is removed, so the
            // head doesn't circle the perch.
            const sf::Vector2f velocity = along + (v - along) * 0.9f;
            vx = velocity.x;
            vy = velocity.y;
        } else {
            if (!centreInWater)
                vy += g;
            // At the perch the heading snaps to the target without the turn rate. Thrust then
            // pulls the head off the perch, and the stronger braking below checks that drift.
            heading = direction;
            thrust(heading);
            if (dot(p, sf::Vector2f(vx, vy)) < 0.f) {
                vx *= 0.7f;
                vy *= 0.7f;
            }
        }
        // The charge set above loses its first step here at once. The jets leave when it runs out,
        // and the cooldown holds the head in this attack for 60 more steps before the patrol
        // returns.
        if (chargeTimer > 0) {
            if (--chargeTimer == 0) {
                jetCooldown = JET_COOLDOWN_STEPS;
                fireJets();
            }
        } else if (jetCooldown > 0) {
            if (--jetCooldown == 0)
                attackCounter = 0;
        }
        // Twelve segments give a count of 6, of which moveBodyRaised stacks the first five.
        moveBodyRaised(static_cast<unsigned>(segments.size() / 2));
        break;
    }
    case ATTACK_LUNGE:
        if (lungeWindup > 0) {
            --lungeWindup;
            vx *= 0.95f;
            vy *= 0.95f;
            turnToward(direction);
        } else if (centreInWater) {
            // Falling back into the water is what ends a lunge.
            if (lungeFalling) {
                attackCounter = 0;
            } else {
                // Until the head breaks the surface the leap is aimed and measured anew, so its
                // length counts from the last step in the water. A target 100 away gives 84, one
                // nearer than 16 gives 0 and an immediate fall, and no target gives 320.
                lungeDirection = direction;
                lungeOrigin = centre;
                lungeDistance = std::clamp(distance - LUNGE_SHORT, 0.f, LUNGE_REACH);
                turnToward(direction);
                vx = LUNGE_SPEED * lungeDirection.x;
                vy = LUNGE_SPEED * lungeDirection.y;
            }
        } else {
            if (lungeFalling) {
                vy += g;
            } else {
                vx = LUNGE_SPEED * lungeDirection.x;
                vy = LUNGE_SPEED * lungeDirection.y;
                // The leap ends at its length, or where rock stops it.
                if (vectorLength(centre - lungeOrigin) >= lungeDistance || onGround || hitCeiling || hitWallLeft
                    || hitWallRight)
                    lungeFalling = true;
            }
            turnToward(normalized(sf::Vector2f(vx, vy)));
        }
        moveBodyFree();
        break;
    case ATTACK_ICE_BREATH:
        if (chargeTimer > 0) {
            turnToward(direction);
            vx *= 0.9f;
            vy *= 0.9f;
            if (--chargeTimer == 0)
                breatheIce(direction);
        }
        // Kept outside the countdown so that an ice breath entered with no charge left also
        // returns to the patrol.
        if (chargeTimer == 0)
            attackCounter = 0;
        moveBodyFree();
        break;
    default:
        // An unknown kind goes back to the patrol, as otherwise the counter would stay at its end
        // and the head would be stuck.
        attackCounter = 0;
        break;
    }
}

void BossTowerSerpent::fireJets()
{
    if (!boss::isAuthority(*this))
        return;
    // One jet at first and three from phase 2; in hard mode three, then five.
    const int count = (phase >= 2 ? 2 : 0) + (level->isHardMode() ? 3 : 1);
    const sf::Vector2f centre = getCenter();
    const sf::Vector2f aim = target ? normalized(target->getCenter() - centre) : heading;
    const float halfSpread = count > 1 ? JET_HALF_SPREAD : 0.f;
    for (int i = 0; i < count; ++i) {
        // A single jet would divide by zero, so t is fixed and the zero spread sends it straight
        // at the target. Five jets leave at -30, -15, 0, 15 and 30 degrees from the aim.
        const float t = count > 1 ? static_cast<float>(i) / static_cast<float>(count - 1) : 1.f;
        const sf::Vector2f along = rotateVector(aim, -halfSpread + t * 2.f * halfSpread);
        auto jet = std::make_shared<Projectile>(centre.x, centre.y, JET_SPEED * along.x, JET_SPEED * along.y,
            Projectile::WATER_JET, team, contactDamage + randomInt() % 3, static_cast<int>(DamageType::PHYSICAL),
            nullptr, Projectile::DEFAULT_TARGET_RANGE, nullptr, nullptr);
        std::shared_ptr<Entity> added = jet;
        level->addEntity(added);
        jet->centerAt(centre.x, centre.y);
        attachSourceProjectile(added);
    }
    boss::playSound(*this, JET_SOUND);
    std::shared_ptr<Entity> puff = makeParticleNetEvent(centre, sf::Vector2f(1.f, 1.f), JET_PARTICLE, 5, 1, false);
    level->addEntity(puff);
}

void BossTowerSerpent::breatheIce(sf::Vector2f direction)
{
    if (!boss::isAuthority(*this))
        return;
    auto bomb = std::make_shared<Projectile>(x, y, ICE_SPEED * direction.x, ICE_SPEED * direction.y,
        Projectile::ICEBOLT_BOMB, team, contactDamage, static_cast<int>(DamageType::COLD), nullptr,
        Projectile::DEFAULT_TARGET_RANGE, nullptr, nullptr);
    bomb->setInstigator(shared_from_this());
    bomb->launchX = x;
    bomb->launchY = y;
    // The distance is taken at the moment of firing and isn't updated here if the target moves.
    bomb->maxTravel = target ? vectorLength(target->getCenter() - getCenter()) : LUNGE_REACH;
    std::shared_ptr<Entity> added = bomb;
    level->addEntity(added);
    attachSourceProjectile(added);
    level->playSound(getCenter(), NetEvent::NO_ORIGINATOR, FREEZE_SOUND);
}

// ---- Body ----

sf::Vector2f BossTowerSerpent::waveHeading(std::size_t i, std::size_t n) const
{
    // One full sine wave lies along the body and swings headings up to 45 degrees either side of
    // the head's. With 12 segments and phase 0, segment 3 is turned by 45 degrees, segment 9 by
    // -45, and 0 and 6 lie straight. n must not be zero; the callers ask only from inside their
    // loops over the segments.
    const float a = std::sin(static_cast<float>(i) * 2.f * 3.14159265f / static_cast<float>(n) + wavePhase);
    return rotateVector(heading, a * 3.14159265f / 4.f);
}

void BossTowerSerpent::moveBodyFree()
{
    // At 0.05 a step the wave repeats after about 126 steps.
    wavePhase += 0.05f;
    const std::size_t n = segments.size();
    // All headings are set before any segment steers, because followLeader places its goal behind
    // the leader's heading. The distance pass comes last, as it corrects positions and velocities
    // that steering has changed.
    for (std::size_t i = 0; i < n; ++i)
        segments[i]->heading = waveHeading(i, n);
    const float g = gravity();
    for (const auto& segment : segments) {
        segment->followLeader();
        if (!segment->centreInWater)
            segment->vy += g;
    }
    for (const auto& segment : segments)
        segment->keepChainDistance();
}

void BossTowerSerpent::moveBodyRaised(unsigned count)
{
    wavePhase += 0.05f;
    const std::size_t n = segments.size();
    const std::size_t column = count > 0 ? count - 1 : 0;
    const float g = gravity();
    for (std::size_t i = 0; i < n; ++i) {
        BossTowerSerpent& segment = *segments[i];
        if (i < column) {
            segment.heading = sf::Vector2f(0.f, -1.f);
            // The stack hangs from one shared point just behind the head, and moveToStackPoint
            // spaces the segments downward from it. Stacked segments get no gravity here, or the
            // column would sag.
            const sf::Vector2f s = getCenter() - heading * (width / 2.f + segment.width / 2.f);
            segment.moveToStackPoint(static_cast<unsigned>(i), s);
        } else {
            segment.heading = waveHeading(i, n);
            segment.followLeader();
            if (!segment.centreInWater)
                segment.vy += g;
        }
    }
    for (const auto& segment : segments)
        segment->keepChainDistance();
}

void BossTowerSerpent::steerToGoal(sf::Vector2f goal, float acceleration, float alongLimit, float acrossDecay)
{
    const sf::Vector2f g = goal - getCenter();
    const sf::Vector2f u = normalized(g);
    if (vectorLength(g) <= 1.f) {
        vx *= 0.9f;
        vy *= 0.9f;
    }
    sf::Vector2f v(vx + acceleration * u.x, vy + acceleration * u.y);
    const float along = dot(v, u);
    // Only speed toward the goal is limited; speed away from it is left for the acceleration to
    // overcome.
    if (along > alongLimit)
        v -= u * (along - alongLimit);
    const sf::Vector2f across = v - u * dot(v, u);
    const float acrossLength = vectorLength(across);
    // Sideways speed shrinks by a fixed amount, with the smaller value taken so that it stops at
    // zero and doesn't reverse: with a decay of 0.01, 0.05 becomes 0.04 and 0.005 becomes 0.
    if (acrossLength > 0.f)
        v -= across * (std::min(acrossLength, acrossDecay) / acrossLength);
    vx = v.x;
    vy = v.y;
}

void BossTowerSerpent::followLeader()
{
    const auto leader = previous.lock();
    if (!leader)
        return;
    const sf::Vector2f goal = leader->getCenter() - leader->heading * (leader->width / 2.f + width / 2.f);
    steerToGoal(goal, 0.01f, 3.f, 0.01f);
}

void BossTowerSerpent::moveToStackPoint(unsigned index, sf::Vector2f point)
{
    const auto leader = previous.lock();
    const float leaderHalf = leader ? leader->width / 2.f : width / 2.f;
    // Index 0 sits on the point itself; with widths of 12, index 2 sits 24 lower.
    const sf::Vector2f goal = point + sf::Vector2f(0.f, (leaderHalf + width / 2.f) * static_cast<float>(index));
    // Twenty times followLeader's acceleration but a third of its top speed, so the column gathers
    // quickly without shooting past its places.
    steerToGoal(goal, 0.2f, 1.f, 0.2f);
}

void BossTowerSerpent::keepChainDistance()
{
    const auto leader = previous.lock();
    if (!leader)
        return;
    sf::Vector2f toLeader = leader->getCenter() - getCenter();
    const float d = normalize(toLeader);
    const float limit = width / 2.f + leader->width / 2.f;
    if (d <= limit)
        return;
    // Half the excess is closed in each step, which softens the pull: at a distance of 20 with a
    // limit of 12, the segment moves 4. Segments closer than the limit are not pushed apart.
    x += toLeader.x * (d - limit) / 2.f;
    y += toLeader.y * (d - limit) / 2.f;
    const float along = vx * toLeader.x + vy * toLeader.y;
    // Removes the speed away from the leader, which would stretch the gap again.
    if (along < 0.f) {
        vx -= toLeader.x * along;
        vy -= toLeader.y * along;
    }
}

// ---- Terrain ----

int BossTowerSerpent::smashTerrain()
{
    if (level == nullptr || level->isClientSide)
        return 0;
    const float bx = x + (altHitboxEnabled ? collisionBox.offsetX : 0.f);
    const float by = y + (altHitboxEnabled ? collisionBox.offsetY : 0.f);
    const float bw = altHitboxEnabled ? collisionBox.width : width;
    const float bh = altHitboxEnabled ? collisionBox.height : height;
    // The margin of 1 takes in tiles the box merely touches: a box starting at 32 also reaches
    // column 1. Rounding down with floor keeps negative coordinates in the right tile, where a
    // plain cast would round toward zero.
    const int c0 = static_cast<int>(std::floor((bx - 1.f) / 16.f));
    const int c1 = static_cast<int>(std::floor((bx + bw + 1.f) / 16.f));
    const int r0 = static_cast<int>(std::floor((by - 1.f) / 16.f));
    const int r1 = static_cast<int>(std::floor((by + bh + 1.f) / 16.f));
    auto besideDoor = [this](int c, int r) {
        for (const auto& weak : allDoors) {
            const auto door = weak.lock();
            if (!door)
                continue;
            const int dc0 = static_cast<int>(std::floor(door->x / 16.f)) - 1;
            // The 0.01 keeps a door that ends exactly on a tile border from claiming the next
            // tile. A door at x 32 with width 16 fills column 2 and so protects columns 1 to 3.
            const int dc1 = static_cast<int>(std::floor((door->x + door->width - 0.01f) / 16.f)) + 1;
            const int dr0 = static_cast<int>(std::floor(door->y / 16.f)) - 1;
            const int dr1 = static_cast<int>(std::floor((door->y + door->height - 0.01f) / 16.f)) + 1;
            if (c >= dc0 && c <= dc1 && r >= dr0 && r <= dr1)
                return true;
        }
        return false;
    };
    // Each row's runs of rock that may break go in one call, so that a wide bite of rock makes one blast and not
    // one per tile; the tiles broken are the same.
    int broken = 0;
    const int first = std::max(c0, leftColumn);
    const int last = std::min(c1, rightColumn);
    for (int r = r0; r <= r1; ++r) {
        int runStart = -1;
        // Runs one column past the last so that a run reaching the edge is closed too. With
        // columns 4 to 7 and 6 empty, the calls cover 4 to 5 and then 7.
        for (int c = first; c <= last + 1; ++c) {
            const bool breaks = c <= last && level->isTileSolid(c, r) && !besideDoor(c, r);
            if (breaks && runStart < 0)
                runStart = c;
            if (!breaks && runStart >= 0) {
                broken += level->explodeTiles(runStart, r, c - 1, r);
                runStart = -1;
            }
        }
    }
    // One sound and one shake for the whole step, however many runs broke.
    if (broken > 0) {
        boss::playSound(*this, SMASH_SOUND);
        std::shared_ptr<Entity> shakeEvent
            = makeScreenShakeNetEvent(getCenter(), SHAKE_CODE, SHAKE_STEPS, SHAKE_MAGNITUDE);
        level->addEntity(shakeEvent);
    }
    return broken;
}
