// The brood demon's step on the authority: waking, the approach to its hover point, the clutches of eggs and the
// dive; its death count; and the client copy's step.

#include "bosses/BossBroodDemon.h"

#include "base/Random.h"
#include "base/TileOf.h"
#include "bosses/BossKit.h"
#include "entity/StatusEffect.h"
#include "level/Level.h"
#include "net/events/ParticleNetEvent.h"
#include "objects/Doodad.h"
#include "player/Player.h"
#include "resources/gfx/Sprite.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr const char* EGG_SOUND = "enemy/act4/brood_demon_egg_spawn.wav";
constexpr const char* DIVE_SOUND = "enemy/act4/brood_demon_dive.wav";
constexpr int TILE = 16;
constexpr float PI = std::numbers::pi_v<float>;
constexpr int DEATH_PARTICLE = 10;

using tiles::tileOf;

float lengthOf(sf::Vector2f v)
{
    return std::hypot(v.x, v.y);
}

// A vector shorter than 1e-9 comes back unscaled, so a zero way stays zero and never turns into a
// division by zero. Callers must accept a result that is not of length one.
sf::Vector2f unit(sf::Vector2f v)
{
    const float length = lengthOf(v);
    return length < 1e-9f ? v : v / length;
}

// A positive angle turns from +x towards +y, which is clockwise on a screen whose y grows
// downwards; steerTowards() relies on this sign.
sf::Vector2f rotated(sf::Vector2f v, float angle)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    return sf::Vector2f(v.x * c - v.y * s, v.x * s + v.y * c);
}

float randomIn(float low, float high)
{
    return low + randomFloat() * (high - low);
}

} // namespace

bool BossBroodDemon::hasValidTarget() const
{
    if (!target)
        return false;
    if (target->type != EntityType::PLAYER)
        return true;
    return (target->getStateBits() & Level::PLAYER_STATE_TELEPORTING) == 0 && !target->isOutOfPlay();
}

// The result is not normalised. Without a valid target it points straight down, so the angle taken
// from it in stepDive() is still defined.
sf::Vector2f BossBroodDemon::targetDirection() const
{
    return hasValidTarget() ? target->getCenter() - getCenter() : sf::Vector2f(0.f, 1.f);
}

// ---- The step ----

void BossBroodDemon::step()
{
    // The floor is set again on each step, so a lower value lasts no longer than the next step,
    // while a higher one is kept.
    freezeResistance = std::max(freezeResistance, 0.5f);
    if (stunTimer > 0)
        --stunTimer;
    if (!dead) {
        boss::revealAround(*this);
        runAi();
    } else {
        stepDeath();
    }
    if (creditsMode)
        boss::walkInParade(*this);
    x += vx;
    y += vy;
    updateSprite();
    updateHitCooldowns();
    Monster::step();
}

void BossBroodDemon::stepDeath()
{
    stunTimer = 0;
    collidesWithEntities = false;
    solid = false;
    vx = 0.f;
    vy = 0.f;
    // Once the count has reached zero the rest is skipped, so the key drops a single time even if
    // the dead demon is stepped again.
    if (deathCounter <= 0)
        return;
    --deathCounter;
    if (deathCounter == 0) {
        removeWhenDead = true;
        boss::spawnTreasureKey(*this);
    }
    // The count is lowered first, so the bursts fall on 170, 160 and so on down to 0: eighteen of
    // them in a full death.
    if (deathCounter % 10 == 0 && boss::isAuthority(*this)) {
        std::shared_ptr<Entity> event = makeParticleNetEvent(
            sf::Vector2f(x - 16.f, y - 32.f), sf::Vector2f(width + 32.f, height + 32.f), DEATH_PARTICLE, 10, 0, false);
        level->addEntity(event);
    }
}

// The dead half follows stepDeath() but leaves out the key, the particle event and the removal
// flag, which belong to step(). The velocity is not cleared here either.
void BossBroodDemon::interpolate()
{
    if (dead) {
        if (deathCounter > 0)
            --deathCounter;
        stunTimer = 0;
        collidesWithEntities = false;
        solid = false;
    } else {
        boss::revealAround(*this);
    }
    x += vx;
    y += vy;
    updateSprite();
    updateHitCooldowns();
}

void BossBroodDemon::applyPhysics()
{
    Unit::applyPhysics();
    updateSprite();
    if (level != nullptr && y + height >= static_cast<float>(level->height * TILE))
        removeStatusEffect(STATUS_FROZEN);
}

// ---- Its decisions ----

void BossBroodDemon::runAi()
{
    requestRetarget(boss::RETARGET_RANGE, !isAwake(), {});
    const bool valid = hasValidTarget();
    sf::Vector2f d;
    float distance = 0.f;
    // A replacement found here is used from the next step on, because valid and d still describe
    // the old target. With no player to be found the awareness drops to zero, and the dormant
    // branch below runs in this same step.
    if (!valid) {
        if (isAwake()) {
            if (std::shared_ptr<Unit> nearest
                = level != nullptr ? level->getNearestPlayer(getCenterX(), getCenterY(), true) : nullptr)
                target = nearest;
            else
                awareness = 0;
        }
    } else {
        d = target->getCenter() - getCenter();
        distance = lengthOf(d);
    }

    // Everything an attack uses is cleared on each dormant step, so a demon that lost its target
    // in mid-dive does not resume the dive when it wakes again. Its leftover speed fades by a
    // tenth a step, to about 12 percent after 20 steps.
    if (!isAwake()) {
        useHitBox(false);
        diveWindUp = false;
        dashing = false;
        turning = false;
        eggsLeft = 0;
        // Leaving the range pauses the count and does not reset it.
        if (valid && distance <= WAKE_DISTANCE) {
            ++awareness;
            if (awareness >= WAKE_STEPS)
                wake();
        }
        vx *= 0.9f;
        vy *= 0.9f;
        return;
    }

    // After a turn the timer runs from 40 down to 0, so the next look at the target comes 41 steps
    // later. This stops it flickering when the target passes below; the dash sets the facing
    // itself.
    if (facingTimer == 0) {
        if (valid) {
            facingLeft = d.x < 0.f;
            facingTimer = FACING_STEPS;
        }
    } else {
        --facingTimer;
    }

    // Eggs go first, since a clutch laid at rest ends the step here and holds back both approach
    // and dive. A clutch laid in flight leaves stop false and runs alongside them.
    if (eggsLeft > 0) {
        bool stop = false;
        stepEggs(stop);
        if (stop)
            return;
    }
    // The flag stays set through the dash as well, so stepDive() sees the whole attack to its end,
    // even if the target is lost on the way.
    if (diveWindUp)
        stepDive();
    else if (valid)
        approach();
}

// A running clutch is overwritten, not added to. Restarting the sheet makes the first egg wait
// until the animation reaches EGG_FRAME.
void BossBroodDemon::startClutch(int count, bool explosive, bool still)
{
    eggsLeft = count;
    explosiveEggs = explosive;
    holdStill = still;
    wobbleTimer = WOBBLE_STEPS;
    wobbleLength = WOBBLE_STEPS;
    if (eggSprite)
        eggSprite->resetAnimation();
    eggToggle = !eggToggle;
}

// The laying sheet is the clock: one full run of it is one egg, so a clutch of 3 takes three runs.
// The tick test lets a frame shown for several ticks lay just one egg. When the last run ends,
// stop stays false and the demon moves again in the same step.
void BossBroodDemon::stepEggs(bool& stop)
{
    if (eggSprite) {
        if (eggSprite->getFrame() == EGG_FRAME && eggSprite->getTick() == 0 && !eggSprite->isFinished())
            layEgg();
        if (eggSprite->isFinished()) {
            wobbleTimer = WOBBLE_STEPS;
            wobbleLength = WOBBLE_STEPS;
            eggSprite->resetAnimation();
            --eggsLeft;
            eggToggle = !eggToggle;
        }
    }
    if (eggsLeft > 0 && holdStill) {
        vx *= 0.9f;
        vy *= 0.9f;
        stop = true;
    }
}

void BossBroodDemon::layEgg()
{
    if (!boss::isAuthority(*this))
        return;
    boss::playSound(*this, EGG_SOUND);
    const sf::Vector2f centre = getCenter();
    auto egg = std::make_shared<Doodad>(centre.x, centre.y, EGG_DOODAD);
    std::shared_ptr<Entity> added = egg;
    level->addEntity(added);
    // The egg was made with its corner on the demon's centre; half its size is taken off so that
    // the two centres meet.
    egg->x = centre.x - egg->width / 2.f;
    egg->y = centre.y - egg->height / 2.f;
    egg->vx = randomIn(-1.5f, 1.5f);
    egg->ignoreSet.insert(shared_from_this());
    if (explosiveEggs) {
        egg->armBroodEgg();
        egg->vx = randomIn(-2.f, 2.f);
    }
}

// Needs a valid target, which runAi() checks. It picks a hover point, steers there, and chooses an
// attack once it has arrived.
void BossBroodDemon::approach()
{
    const bool hard = level != nullptr && level->isHardMode();
    sf::Vector2f hover(target->getCenterX(), target->y - HOVER_HEIGHT);
    int column = tileOf(hover.x);
    int row = tileOf(hover.y);
    if (level != nullptr && level->isTileSolid(column, row)) {
        // The search takes and returns the row first, whereas isTileSolid() takes the column
        // first. A negative row means nothing was free; the demon then keeps its own column,
        // though the floor scan below may still set the height.
        const auto free = level->findNearestTile(
            row, column, HOVER_SEARCH, nullptr, [this](int r, int c) { return !level->isTileSolid(c, r); });
        if (free.first >= 0) {
            row = free.first;
            column = free.second;
            hover
                = sf::Vector2f(static_cast<float>(column * TILE + TILE / 2), static_cast<float>(row * TILE + TILE / 2));
        } else {
            hover = getCenter();
        }
    }
    // The first floor under the hover point, at most nine rows down: it hovers above that floor when the floor lies
    // above its target's head.
    if (level != nullptr) {
        // With the target's top at 400 the hover point is at 328, in row 20. A floor in row 22 has
        // its top at 352, above 400, so the point rises to 280. The scan ends at the first solid
        // tile, whatever its height.
        const int lastRow = std::min(row + 8, level->height - 1);
        for (int r = row; r <= lastRow; ++r) {
            if (!level->isTileSolid(column, r))
                continue;
            if (static_cast<float>(r * TILE) < target->y)
                hover.y = static_cast<float>(r * TILE) - HOVER_HEIGHT;
            break;
        }
    }
    // Right under its target and close, it drifts aside.
    if (y > target->y && std::fabs(getCenterX() - target->getCenterX()) <= 30.f)
        vx += target->getCenterX() < getCenterX() ? 0.3f : -0.3f;

    const sf::Vector2f way = hover - getCenter();
    const float length = lengthOf(way);
    if (length > ARRIVAL_DISTANCE) {
        steerTowards(unit(way));
        if (hard && eggsLeft == 0 && target->y > y + height)
            startClutch(2 + randomInt() % 2, randomInt() % 2 == 0, false);
        return;
    }
    vx *= 0.9f;
    vy *= 0.9f;
    // In hard mode the clutch must not hold still, or the dive begun with it would wait for the
    // last egg. Otherwise half the arrivals dive, a quarter lay 3 or 4 explosive eggs and a
    // quarter lay 3 to 5 plain ones.
    if (hard) {
        startClutch(3 + randomInt() % 3, randomInt() % 2 == 0, false);
        startDive();
    } else if (randomInt() % 2 == 0) {
        startDive();
    } else if (randomInt() % 2 == 0) {
        startClutch(3 + randomInt() % 2, true, true);
    } else {
        startClutch(3 + randomInt() % 3, false, true);
    }
}

// Below top speed only the push counts. Above it the push is discarded and the old velocity,
// turned a little, is cut to top speed. With speed 1.5, a velocity of 1.5 grows to 1.57 and is set
// back to 1.5 on the next step.
void BossBroodDemon::steerTowards(sf::Vector2f direction)
{
    const sf::Vector2f v(vx, vy);
    sf::Vector2f w = v;
    const float lv = lengthOf(v);
    const float lu = lengthOf(direction);
    if (lv > 0.f && lu > 0.f) {
        // Rounding can carry the cosine just past 1, where acos gives no number, hence the clamp.
        const float cosine = std::clamp((v.x * direction.x + v.y * direction.y) / (lv * lu), -1.f, 1.f);
        if (std::acos(cosine) > 0.001f) {
            const float cross = v.x * direction.y - v.y * direction.x;
            w = rotated(v, cross >= 0.f ? TURN_RATE : -TURN_RATE);
        }
    }
    vx += ACCELERATION * direction.x;
    vy += ACCELERATION * direction.y;
    const float lw = lengthOf(w);
    if (lw > speed) {
        vx = speed * w.x / lw;
        vy = speed * w.y / lw;
    }
}

// ---- The dive ----

void BossBroodDemon::startDive()
{
    // This heading is straight up on the screen, and the wind-up turns from there towards the
    // target.
    heading = 3.f * PI / 2.f;
    diveWindUp = true;
    dashing = false;
    turning = false;
    solid = false;
    collidesWithTiles = false;
    if (!target) {
        dashDirection = sf::Vector2f(0.f, -1.f);
        divePoint = getCenter();
        return;
    }
    const float side = randomInt() % 2 == 0 ? DIVE_OFFSET : -DIVE_OFFSET;
    // The point is fixed now and does not follow the target: for one at x 800 with its top at 400
    // it is (672, 272) or (928, 272). The dash takes its aim afresh.
    divePoint = sf::Vector2f(target->getCenterX() + side, target->y - DIVE_OFFSET);
}

void BossBroodDemon::stepDive()
{
    const sf::Vector2f way = divePoint - getCenter();
    const float length = lengthOf(way);
    if (!dashing) {
        steerTowards(unit(way));
        if (length < 16.f) {
            const bool valid = hasValidTarget();
            const sf::Vector2f d = targetDirection();
            float aim = std::atan2(d.y, d.x);
            if (aim < 0.f)
                aim += 2.f * PI;
            // Taking off a full turn makes the heading swing round on the target's side. For a
            // target at 45 degrees down to the right, aim is 0.79 and heading goes from 4.71 to
            // -1.57, then climbs to it in 24 steps.
            if (d.x > 0.f && heading > aim)
                heading -= 2.f * PI;
            // One turn of 0.095 is smaller than the window of 0.105 to either side, so the heading
            // cannot jump over it.
            if (std::fabs(aim - heading) <= DIVE_AIM) {
                dashing = true;
                turning = false;
                useHitBox(true);
                boss::playSound(*this, DIVE_SOUND);
                // Eggs of the clutch not yet laid are given up when the dash begins.
                eggsLeft = 0;
                dashDirection = valid ? unit(d) : sf::Vector2f(0.f, -1.f);
            } else {
                turning = true;
                heading += aim > heading ? DIVE_TURN : -DIVE_TURN;
            }
            // Cleared while turning and at the launch, so it hangs in place and dashes from rest.
            // At 0.3 a step it reaches the top speed of 10 on the 34th step.
            vx = 0.f;
            vy = 0.f;
        }
        return;
    }
    vx += DASH_PUSH * dashDirection.x;
    vy += DASH_PUSH * dashDirection.y;
    facingLeft = dashDirection.x < 0.f;
    const float velocity = lengthOf(sf::Vector2f(vx, vy));
    if (velocity > DASH_TOP_SPEED) {
        vx *= DASH_TOP_SPEED / velocity;
        vy *= DASH_TOP_SPEED / velocity;
    }
    heading = std::atan2(vy, vx);
    // The reach is measured from the dive point, not from where the target was, so a near target
    // is overshot.
    if (length < DASH_REACH)
        return;
    // Buried in rock inside the level it dashes on until it is out.
    const bool inside = level != nullptr && getCenterX() >= 0.f && getCenterY() >= 0.f
        && getCenterX() <= static_cast<float>(level->width * TILE)
        && getCenterY() <= static_cast<float>(level->height * TILE);
    if (inside && isInsideSolid())
        return;
    diveWindUp = false;
    dashing = false;
    useHitBox(false);
}
