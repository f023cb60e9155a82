// The behemoth's step on the authority: waking and rising, drifting above its target, choosing an attack by the
// fists it has left, and driving each fist's punch, slam or clap.

#include "bosses/BossBehemoth.h"

#include "base/Geometry.h"
#include "base/Random.h"
#include "bosses/BehemothHand.h"
#include "bosses/BossKit.h"
#include "level/Level.h"
#include "monsters/CreatureKit.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The reveal round the body and round each fist, in tiles.
constexpr float BODY_REVEAL = 10.f;
constexpr float FIST_REVEAL = 3.f;
// Rising after it wakes, sinking while both fists are broken and while it dies, floating in the credits parade.
constexpr float RISE_SPEED = -0.25f;
constexpr float FISTS_DOWN_SINK = 0.4f;
using boss::PARADE_SPEED;
// The credits parade shows the body this much higher.
constexpr float PARADE_LIFT = 32.f;
// Drifting: the pull towards the hover point, and the share of the sideways drift lost per step.
constexpr float DRIFT_PULL = 0.05f;
constexpr float DRIFT_DAMPING = 0.1f;
// The idle bob.
constexpr float BOB_HEIGHT = 0.1f;
constexpr float BOB_STEP = 0.1f;
// Slowing down while stunned, bobbing or while an attack runs without a charge.
constexpr float BRAKE = 0.9f;
// A punch: the fist rests out here while it lines up, rises this high to wind up, and strikes through its target
// by a quarter more than the way to it.
constexpr float PUNCH_SIDE = 130.f;
constexpr float PUNCH_REST_BELOW = 8.f;
constexpr float PUNCH_RISE = 130.f;
constexpr float PUNCH_OVERSHOOT = 1.25f;
// A slam hovers this high above its point, which lies within +-32 px of the target, then drops this far.
constexpr float SLAM_HOVER = 100.f;
constexpr float SLAM_SPREAD = 64.f;
constexpr float SLAM_DROP = 200.f;
// With both fists slamming their points are pushed this far apart.
constexpr float SLAM_PAIR_GAP = 8.f;
// A clap closes from this far either side of its centre.
constexpr float CLAP_SIDE = 150.f;
// How close a fist must be to its goal: a punch or slam, a clap.
constexpr float NEAR_GOAL = 8.f;
constexpr float CLAP_NEAR_GOAL = 16.f;
// The hard-mode charge: past the target by this much, at most CHARGE_SPEED, slowing within 80 px of the point.
constexpr float CHARGE_PAST = 160.f;
constexpr float CHARGE_EASE = 0.0125f;
constexpr float CHARGE_SPEED = 3.f;
// The odds of the attacks with both fists: a pair punch, a pair slam, else a clap; one fist punches or slams.
constexpr float PAIR_PUNCH_ODDS = 0.33f;
constexpr float PAIR_SLAM_ODDS = 0.66f;
constexpr float SINGLE_PUNCH_ODDS = 0.5f;

int bitOf(int index)
{
    return index == 0 ? BossBehemoth::FIRST : BossBehemoth::SECOND;
}

float sideOf(int index)
{
    return index == 0 ? 1.f : -1.f;
}

bool near(sf::Vector2f a, sf::Vector2f b, float reach)
{
    return vectorLength(a - b) <= reach;
}

} // namespace

void BossBehemoth::placeBody()
{
    placed = true;
    x = anchor.x - width / 2.f;
    y = anchor.y - static_cast<float>(BODY_FRAME) / 4.f - height / 2.f;
}

void BossBehemoth::placeBodyAndFists()
{
    placeBody();
    for (int i = 0; i < 2; ++i) {
        const auto& fist = fists[static_cast<std::size_t>(i)];
        if (fist && !fist->landed)
            fist->goal = sf::Vector2f(anchor.x + FIST_REACH * sideOf(i), anchor.y);
    }
}

void BossBehemoth::revealAround()
{
    boss::revealAround(*this, BODY_REVEAL);
    for (const auto& fist : fists)
        if (fist)
            boss::revealAround(*fist, FIST_REVEAL);
}

void BossBehemoth::step()
{
    if (creditsMode) {
        y -= PARADE_LIFT;
        if (!awake) {
            anchor = sf::Vector2f(getCenterX(), getCenterY() + static_cast<float>(BODY_FRAME) / 4.f);
            for (int i = 0; i < 2; ++i)
                if (const auto& fist = fists[static_cast<std::size_t>(i)])
                    fist->centerAt(anchor.x + FIST_REACH * sideOf(i), anchor.y);
            wake();
            fadeCounter = 0;
        }
    }
    if (stunTimer > 0)
        --stunTimer;

    if (dead) {
        awake = false;
        stunTimer = 0;
        collidesWithEntities = false;
        solid = false;
        for (const auto& fist : fists)
            if (fist)
                fist->dead = true;
        placeBodyAndFists();
        vy = DYING_SINK;
        if (fadeCounter >= fadeLength) {
            vx = 0.f;
            vy = 0.f;
            removeWhenDead = true;
            for (const auto& fist : fists)
                if (fist)
                    fist->removeWhenDead = true;
        }
    } else {
        if (wakeCounter >= WAKE_STEPS) {
            wake();
            revealAround();
        }
        // The parade shows the body floating by with its fists at rest: no attack is chosen there.
        if (!creditsMode)
            runAi();
    }

    if (creditsMode) {
        for (const auto& fist : fists)
            if (fist)
                fist->brightness = brightness;
        placeBodyAndFists();
        vx = PARADE_SPEED;
    }

    anchor += sf::Vector2f(vx, vy);
    updateSprite();
    updateStormSound();
    Monster::step();
}

void BossBehemoth::runAi()
{
    if (!fists[0] || !fists[1])
        return;
    requestRetarget(boss::RETARGET_RANGE, false, {});
    const bool valid = hasValidTarget();
    const float distance = valid ? vectorLength(target->getCenter() - getCenter()) : std::numeric_limits<float>::max();

    if (stunTimer > 0) {
        vx *= BRAKE;
        vy *= BRAKE;
        cancelAttacks();
        placeBodyAndFists();
        return;
    }
    if (wakeCounter < WAKE_STEPS) {
        if (valid && distance <= WAKE_DISTANCE)
            ++wakeCounter;
        placeBodyAndFists();
        return;
    }
    if (fadeCounter > 0)
        --fadeCounter;
    sf::Vector2f chase(0.f, 0.f);
    if (valid)
        chase = sf::Vector2f(target->getCenterX() - anchor.x, target->getCenterY() - HOVER_ABOVE - anchor.y);
    const float chaseLength = normalize(chase);
    if (fadeFactor() < 1.f) {
        vy = RISE_SPEED;
        placeBodyAndFists();
        return;
    }
    if (punchMask == 0 && slamMask == 0 && clapMask == 0) {
        chooseAttack(chase, chaseLength);
        return;
    }
    driveAttacks(valid);
}

void BossBehemoth::chooseAttack(sf::Vector2f chase, float chaseLength)
{
    const bool firstAlive = !fists[0]->dead;
    const bool secondAlive = !fists[1]->dead;
    fists[0]->facing = sf::Vector2f(-1.f, 0.f);
    fists[1]->facing = sf::Vector2f(1.f, 0.f);
    if (chaseLength > ATTACK_RANGE && (firstAlive || secondAlive)) {
        // Drift towards the point above the target; the part of the drift across that way dies off.
        sf::Vector2f v = sf::Vector2f(vx, vy) + DRIFT_PULL * chase;
        const float s = vectorLength(v);
        if (s >= 1e-9f)
            v = v / s * std::min(s, speed);
        const sf::Vector2f along = projectVector(v, chase, true);
        v -= (v - along) * DRIFT_DAMPING;
        vx = v.x;
        vy = v.y;
        placeBodyAndFists();
        return;
    }
    vy = std::sin(bobPhase) * BOB_HEIGHT;
    vx *= BRAKE;
    bobPhase += BOB_STEP;
    if (!firstAlive && !secondAlive) {
        // Nothing to fight with: it sinks and waits for its fists to come back.
        vy += FISTS_DOWN_SINK;
        if (reviveTimer == 0) {
            fists[0]->revive();
            fists[1]->revive();
            reviveTimer = REVIVE_STEPS;
        } else {
            --reviveTimer;
        }
    } else if (firstAlive && secondAlive) {
        const unsigned r = static_cast<unsigned>(randomInt()) % 3u + 1u;
        if (r == 1u) {
            punchMask = FIRST;
            startWindUp();
            startSlam(SECOND);
        } else if (r == 2u) {
            punchMask = SECOND;
            startWindUp();
            startSlam(FIRST);
        } else {
            const float u = randomCanonical();
            if (u < PAIR_PUNCH_ODDS) {
                punchMask = BOTH;
                startWindUp();
            } else if (u < PAIR_SLAM_ODDS) {
                startSlam(BOTH);
            } else {
                clapMask = BOTH;
                startWindUp();
            }
        }
    } else {
        const int only = firstAlive ? FIRST : SECOND;
        if (randomCanonical() < SINGLE_PUNCH_ODDS) {
            punchMask = only;
            startWindUp();
        } else {
            startSlam(only);
        }
    }
    placeBodyAndFists();
}

void BossBehemoth::startWindUp()
{
    windUp = { WIND_UP_STEPS, WIND_UP_STEPS };
    chargePointChosen = false;
}

void BossBehemoth::driveAttacks(bool targetValid)
{
    // In hard mode the body rushes past its target while both fists strike.
    bool charging = level != nullptr && level->isHardMode() && clapMask == 0;
    for (int i = 0; i < 2 && charging; ++i) {
        const BehemothHand& fist = *fists[static_cast<std::size_t>(i)];
        const int bit = bitOf(i);
        charging = ((punchMask & bit) != 0 && fist.punching) || ((slamMask & bit) != 0 && fist.slamming);
    }
    if (charging) {
        if (!chargePointChosen) {
            sf::Vector2f way = target ? target->getCenter() - anchor : sf::Vector2f(0.f, 1.f);
            const float length = normalize(way);
            chargePoint = anchor + way * (length + CHARGE_PAST);
            chargePointChosen = true;
        }
        const sf::Vector2f e = chargePoint - anchor;
        const float ease = std::clamp(CHARGE_EASE * vectorLength(e), 0.f, 1.f);
        const sf::Vector2f v = normalized(e) * ease * CHARGE_SPEED;
        vx = v.x;
        vy = v.y;
    } else {
        vx *= BRAKE;
        vy *= BRAKE;
    }
    // A fist broken mid-attack calls every attack off, for both fists.
    const int named = punchMask | slamMask | clapMask;
    const int broken = (fists[0]->dead ? FIRST : 0) | (fists[1]->dead ? SECOND : 0);
    if ((named & broken) != 0)
        cancelAttacks();
    for (int i = 0; i < 2; ++i) {
        const int bit = bitOf(i);
        if ((punchMask & bit) != 0)
            stepPunch(i, targetValid);
        else if ((slamMask & bit) != 0)
            stepSlam(i);
        else if ((clapMask & bit) != 0)
            stepClap(i, targetValid);
    }
    placeBody();
}

void BossBehemoth::startSlam(int mask)
{
    slamMask = mask;
    windUp = { 0, 0 };
    for (auto& point : slamPoints) {
        point = anchor;
        if (target)
            point = sf::Vector2f(
                target->getCenterX() + randomCanonical() * SLAM_SPREAD - SLAM_SPREAD / 2.f, target->getCenterY());
    }
    chargePointChosen = false;
    if (mask == BOTH) {
        slamPoints[0].x += SLAM_PAIR_GAP;
        slamPoints[1].x -= SLAM_PAIR_GAP;
    }
}

void BossBehemoth::stepPunch(int index, bool targetValid)
{
    BehemothHand& fist = *fists[static_cast<std::size_t>(index)];
    const float side = sideOf(index);
    const sf::Vector2f centre = fist.getCenter();
    if (!fist.punching && !fist.landed)
        fist.goal = sf::Vector2f(anchor.x + PUNCH_SIDE * side, anchor.y + PUNCH_REST_BELOW);
    const sf::Vector2f aim = targetValid ? target->getCenter() - centre : anchor - centre;
    if (fist.punching) {
        if (near(centre, fist.goal, NEAR_GOAL)) {
            fist.punching = false;
            punchMask &= ~bitOf(index);
        }
        return;
    }
    if (!fist.landed)
        fist.goal = sf::Vector2f(anchor.x + PUNCH_SIDE * side, anchor.y - PUNCH_RISE);
    fist.facing = normalized(aim);
    if (!near(centre, fist.goal, NEAR_GOAL))
        return;
    std::int32_t& wait = windUp[static_cast<std::size_t>(index)];
    if (wait > 0) {
        --wait;
    } else if (!fist.landed) {
        fist.goal = centre + PUNCH_OVERSHOOT * aim;
        fist.punching = true;
    }
}

void BossBehemoth::stepSlam(int index)
{
    BehemothHand& fist = *fists[static_cast<std::size_t>(index)];
    const sf::Vector2f point = slamPoints[static_cast<std::size_t>(index)];
    const sf::Vector2f centre = fist.getCenter();
    if (!fist.slamming) {
        const sf::Vector2f way = normalized(point - centre);
        if (!fist.landed)
            fist.goal = sf::Vector2f(point.x, point.y - SLAM_HOVER);
        fist.facing = way;
        if (near(centre, fist.goal, NEAR_GOAL)) {
            std::int32_t& wait = windUp[static_cast<std::size_t>(index)];
            if (wait > 0) {
                --wait;
            } else if (!fist.landed) {
                fist.goal = sf::Vector2f(centre.x, centre.y + SLAM_DROP);
                fist.facing = sf::Vector2f(0.f, 1.f);
                fist.slamTimer = BehemothHand::SLAM_STEPS;
                fist.onGround = false;
                fist.hitSet.clear();
                fist.slamming = true;
                fist.landed = false;
            }
        }
    }
    if (fist.slamming && fist.slamTimer <= 0) {
        fist.slamming = false;
        fist.landed = false;
        slamMask &= ~bitOf(index);
    }
}

void BossBehemoth::stepClap(int index, bool targetValid)
{
    BehemothHand& fist = *fists[static_cast<std::size_t>(index)];
    BehemothHand& other = *fists[static_cast<std::size_t>(1 - index)];
    const sf::Vector2f centre = targetValid ? target->getCenter() : anchor;
    const float side = sideOf(index);
    const float facingSign = -side;
    if (!fist.clapping) {
        if (!fist.landed)
            fist.goal = sf::Vector2f(centre.x + CLAP_SIDE * side, centre.y);
        fist.facing = sf::Vector2f(facingSign, 0.f);
        if (near(fist.getCenter(), fist.goal, CLAP_NEAR_GOAL)) {
            std::int32_t& wait = windUp[static_cast<std::size_t>(index)];
            if (wait > 0) {
                --wait;
            } else {
                // The clap starts for both fists at once.
                for (BehemothHand* f : { &fist, &other }) {
                    if (f->clapping)
                        continue;
                    f->landed = false;
                    f->hitSet.clear();
                    f->clapLanded = false;
                    f->afterClapTimer = BehemothHand::AFTER_CLAP_STEPS;
                }
                fist.clapping = true;
                other.clapping = true;
                if (!fist.landed)
                    fist.goal = centre;
                if (!other.landed)
                    other.goal = centre;
                fist.facing = sf::Vector2f(facingSign, 0.f);
                other.facing = sf::Vector2f(-facingSign, 0.f);
            }
        }
    }
    checkClapHits();
    if (fist.clapping && other.clapping && (fist.clapLanded || other.clapLanded) && fist.afterClapTimer <= 0
        && other.afterClapTimer <= 0) {
        fist.clapping = false;
        other.clapping = false;
        clapMask = 0;
    }
}

void BossBehemoth::cancelAttacks()
{
    punchMask = 0;
    slamMask = 0;
    clapMask = 0;
    for (const auto& fist : fists)
        if (fist)
            fist->clearAttack();
}

void BossBehemoth::checkClapHits()
{
    if (!fists[0] || !fists[1] || !fists[0]->clapping || !fists[1]->clapping || level == nullptr)
        return;
    BehemothHand& first = *fists[0];
    BehemothHand& second = *fists[1];
    if (!first.clapLanded && !second.clapLanded && !isServerSide && level->players.count && level->players.at) {
        const std::size_t slots = level->players.count();
        for (std::size_t i = 0; i < slots; ++i) {
            const std::shared_ptr<Unit> player = level->getPlayer(static_cast<int>(i));
            if (!player || !creature::dealsHitsTo(*this, *player))
                continue;
            const std::shared_ptr<Entity> entity = player;
            if (first.ignoresCollisionWith(entity) || second.ignoresCollisionWith(entity))
                continue;
            if (!player->intersects(fists[0]) || !player->intersects(fists[1]))
                continue;
            // Caught between both fists: squashed once for the whole clap.
            first.hitSet.insert(entity);
            second.hitSet.insert(entity);
            DamageInfo info(contactDamage, static_cast<int>(DamageType::PHYSICAL), true, shared_from_this(), nullptr);
            creature::landHit(*this, *player, info);
        }
    }
    if (first.intersects(fists[1]))
        first.clapImpact(second);
}
