// The cultist's step: hovering about its target, its move queue, its path and its casts.
#include "monsters/Cultist.h"

#include "base/Log.h"
#include "base/Random.h"
#include "combat/Projectile.h"
#include "entity/StatusEffect.h"
#include "level/Level.h"
#include "level/Tile.h"
#include "monsters/CreatureKit.h"
#include "monsters/DemonArmor.h"
#include "monsters/DemonDog.h"
#include "net/events/NetEvent.h"
#include "resources/gfx/Sprite.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr const char* ALERT_SOUND = "enemy/branch1/cultist_mage_alert.wav";
constexpr const char* CASTING_SOUND = "enemy/branch1/cultist_mage_casting.wav";

constexpr float PI = 3.14159265f;
// Each cast length is a count-down loaded into castTimer. The step that starts a cast does not
// count, so a curse of 120 lands on the 121st step of its move.
constexpr std::int32_t CURSE_STEPS = 120;
constexpr std::int32_t CURSED_STEPS = 180;
constexpr std::int32_t BOLT_STEPS = 95;
constexpr std::int32_t ICE_BOLT_STEPS = 60;

// A vector shorter than 1e-9 comes back unchanged, so two coinciding centres give a push of zero
// and not a division by zero.
sf::Vector2f unitOr(sf::Vector2f d)
{
    const float length = std::hypot(d.x, d.y);
    return length < 1e-9f ? d : d / length;
}

// The tile of a pixel coordinate, rounding toward minus infinity.
std::int32_t tileOf(float v)
{
    // Plain integer division would round toward zero and put -0.5 in tile 0. Here -0.5 floors to
    // -1, and -1 / 16 floors to tile -1, left of or above the level. 35.7 gives 35 / 16, tile 2.
    return static_cast<std::int32_t>(std::floor(std::floor(v) / 16.f));
}

} // namespace

// One step runs in a fixed order: steering or cast drift, then the front move or runAi(), then
// position, drag, sprite and the base step. The dead and stunned branches skip the first two
// stages but still move with the velocity they have.
void Cultist::step()
{
    ++stepCounter;
    if (dead) {
        bob = 0.f;
        targetable = false;
        vy += getGravity();
        if (onGround)
            vx *= 0.87f;
    } else if (stunTimer > 0) {
        // While stunned neither the queue nor castTimer advances, so a cast under way stands still
        // and goes on afterwards.
        --stunTimer;
    } else {
        // An empty queue reads as MOVE_HOVER, so a cultist with nothing to do still keeps its
        // distance from its target.
        const std::int32_t move = frontMove();
        // Cleared every step and set again further down, so castCurse() judges by this step's
        // sight alone.
        lostSight = false;
        // The authority drops all queued moves for one recoil. That recoil already counts its
        // first step below, but steering is skipped here, so 30 steps of duration give 29 steps of
        // backing away.
        if (interrupted) {
            interrupted = false;
            if (!isClientSide) {
                moveQueue.clear();
                pushMove(MOVE_RECOIL, 30);
            }
        } else if (castTimer == 0) {
            // This call is made only between casts, not while castTimer runs.
            requestRetarget(240.f, true, {});
            if (target) {
                const sf::Vector2f toTarget = target->getCenter() - getCenter();
                const sf::Vector2f d = unitOr(toTarget);
                if (move == MOVE_RECOIL) {
                    vx -= 0.3f * d.x;
                    vy -= 0.3f * d.y;
                    facingLeft = vx < 0.f;
                } else if (move == MOVE_HOVER) {
                    // Facing turns only past a dead zone of 5 pixels either way.
                    if (getCenterX() - 5.f > target->getCenterX())
                        facingLeft = true;
                    else if (target->getCenterX() > getCenterX() + 5.f)
                        facingLeft = false;
                    // Three bands of distance: nearer than 64 pixels it pushes away, beyond 80 it
                    // closes in, and between them it only sinks a little. The gap between the two
                    // limits keeps it from switching direction at a single radius.
                    const float r = std::hypot(toTarget.x, toTarget.y);
                    if (r < 64.f) {
                        vx -= 0.3f * d.x;
                        vy -= 0.3f * d.y;
                    } else if (r > 80.f) {
                        vx += 0.3f * d.x;
                        vy += 0.3f * d.y;
                    } else {
                        vy += 0.1f;
                    }
                }
            }
            // Scaling both parts keeps the direction: a velocity of (0.9, 1.2) has length 1.5 and
            // becomes (0.42, 0.56), length 0.7. steerTo() has its own limit and runs after this
            // one.
            const float s = std::hypot(vx, vy);
            if (s > HOVER_SPEED) {
                vx *= HOVER_SPEED / s;
                vy *= HOVER_SPEED / s;
            }
        } else {
            // The tiles about a casting cultist are lit and explored.
            if (level != nullptr) {
                Level::RevealEvent reveal;
                reveal.kind = Level::RevealEvent::DISC;
                reveal.px = getCenterX();
                reveal.py = getCenterY();
                reveal.radius = 2.f;
                reveal.visit = true;
                level->revealEvents.push_back(reveal);
            }
            // Summoning is left out because checkSummonSpot() moves the cultist then, and because
            // turning in mid-cast would throw the summoning spot to its other side.
            if (target && move != MOVE_SUMMON_DOG && move != MOVE_SUMMON_ARMOR) {
                facingLeft = getCenterX() > target->getCenterX();
                const float gap
                    = std::fabs(target->getCenterX() - getCenterX()) + std::fabs(target->getCenterY() - getCenterY());
                if (gap < 60.f) {
                    // It edges away and rises.
                    vx += facingLeft ? 0.005f : -0.005f;
                    vy -= 0.0005f;
                } else {
                    // It keeps about 20 pixels above its target.
                    vx -= facingLeft ? 0.007f : -0.007f;
                    vy += y + 20.f <= target->y ? 0.01f : -0.01f;
                }
            }
        }

        // Sight is tested only while a cast runs. Of the casts, castCurse() alone acts on the
        // result; bolts and summons go on without sight.
        if (castTimer != 0 && target && !canSeeTarget(target, 20))
            lostSight = true;
        // Each move function returns true when it is done. runAi() is reached only with an empty
        // queue, so a move it pushes first runs on the next step.
        if (!moveQueue.empty()) {
            bool finished = false;
            switch (moveQueue.front().first) {
            case MOVE_CURSE:
                finished = castCurse();
                break;
            case MOVE_SUMMON_DOG:
                finished = summonDog();
                break;
            case MOVE_SUMMON_ARMOR:
                finished = summonArmor();
                break;
            case MOVE_BOLT:
                finished = castBolt();
                break;
            case MOVE_HOVER:
            case MOVE_RECOIL:
                // The duration in the queue entry is itself the counter: 30 ends on the 30th step,
                // and 0 or less ends at once. Casts are pushed with 0 because they count with
                // castTimer instead.
                finished = --moveQueue.front().second <= 0;
                break;
            case MOVE_ICE_BOLT:
                finished = castIceBolt();
                break;
            default:
                break;
            }
            // A finished cast has already pushed its hover behind itself, so removing the front
            // leaves that hover next. A client's copy keeps its queue as it is.
            if (finished && !isClientSide && !moveQueue.empty())
                moveQueue.pop_front();
        } else {
            runAi();
        }

        // One full sine period of a pixel a flying cycle.
        if (flyingSprite) {
            // p runs from 0 to 2 over the cycle. With 4 frames of 5 ticks, frame 1 at tick 0 gives
            // 2 * 5 / 20 = 0.5, and sin(PI / 2) is the peak of 1. At least one frame is assumed,
            // which keeps the divisor from being zero.
            const int frames = std::max(flyingSprite->getFrameCount(), 1);
            const int ticks = flyingSprite->getTicksPerFrame();
            const float p = ticks == 0
                ? 2.f * static_cast<float>(flyingSprite->getFrame() + 1) / static_cast<float>(frames)
                : 2.f * static_cast<float>(flyingSprite->getFrame() * ticks + flyingSprite->getTick())
                    / static_cast<float>(frames * ticks);
            bob = std::sin(PI * p);
        }
    }
    creature::walkInCredits(*this);
    // The position takes the full velocity before drag cuts it for the next step. Water takes 9 %
    // a step, air 4 %, and a dead body is slowed the same way.
    x += vx;
    y += vy;
    const float drag = inWater ? 0.91f : 0.96f;
    vx *= drag;
    vy *= drag;
    updateSprite();
    Monster::step();
}

void Cultist::pushMove(std::int32_t move, std::int32_t duration)
{
    if (!isClientSide)
        moveQueue.emplace_back(move, duration);
}

// Works in three stages: pick a cast if the target is within reach, handle the alert, then follow
// the path. An early return skips the later stages, including the awareness and chaseTimer counts
// at the end.
void Cultist::runAi()
{
    if (!target)
        return;
    const bool visible = canSeeTarget(target, 20);
    // A running chaseTimer stands in for sight, so targetTile keeps following a target that has
    // gone behind a wall. Without either, targetTile stays at the last tile known.
    const bool aware = visible || chaseTimer > 0;
    if (aware) {
        targetTile.row = tileOf(target->getCenterY());
        targetTile.column = tileOf(target->getCenterX());
        targetTile.moveType = WALK;
        const float gap
            = std::fabs(target->getCenterX() - getCenterX()) + std::fabs(target->getCenterY() - getCenterY());
        if (gap < CAST_REACH && !isClientSide) {
            // A summoner summons once a level, and never when it was summoned itself.
            const bool maySummon = summons.empty() && randomInt() % 4 != 0 && !fadesWhenDead;
            // Stays -1 for a kind without casts, which then goes on to the path. The champion test
            // comes first, so a champion neither curses nor summons. For kind 0, a gap of 15
            // always means a bolt, while at 50 chance decides between curse and bolt.
            std::int32_t move = -1;
            if (championLevel > 0)
                move = MOVE_ICE_BOLT;
            else if (kind == CURSES)
                move = gap < 20.f ? MOVE_BOLT : (randomInt() % 2 != 0 ? MOVE_CURSE : MOVE_BOLT);
            else if (kind == SUMMONS_DOG)
                move = maySummon ? MOVE_SUMMON_DOG : MOVE_BOLT;
            else if (kind == SUMMONS_ARMOR)
                move = maySummon ? MOVE_SUMMON_ARMOR : MOVE_BOLT;
            if (move >= 0) {
                pushMove(move, 0);
                return;
            }
        }
    }

    // Its alert: a calm cultist that becomes aware cries out once; it calms down slowly afterwards.
    if (alertCooldown > 0) {
        // Taking one off a full CALM as the cooldown ends keeps awareness from equalling CALM, so
        // the next playAlert() makes no second cry while it is still aware.
        if (--alertCooldown == 0 && awareness > 0) {
            --awareness;
            return;
        }
    } else if (!aware && path.empty() && chaseTimer == 0) {
        // Unaware and with no path left, it only calms by one and asks for no path.
        if (awareness < CALM)
            ++awareness;
        return;
    } else {
        playAlert();
    }

    // Its path toward the target's tile.
    if (pathRefresh != 0)
        --pathRefresh;
    // Row and column are -1 until it has first been aware of a target. A path is requested when
    // there is none, when it ends on another tile than the goal, or when pathRefresh has run out.
    // The path may still be empty after the request, so it is tested again below.
    const bool goalKnown = targetTile.row >= 0 && targetTile.column >= 0;
    if (goalKnown && level != nullptr
        && (path.empty() || path.back().row != targetTile.row || path.back().column != targetTile.column
            || pathRefresh == 0))
        level->getPathManager().requestPath(
            std::static_pointer_cast<Monster>(shared_from_this()), targetTile, &path, 50, false);
    if (path.empty()) {
        if (chaseTimer > 0)
            steerTo(target->getCenterX(), target->getCenterY());
    } else {
        const PathManager::PathNode a = path.front();
        // On the last node b equals a, and the aim is that tile's centre. For columns 3 and 4 the
        // aim is 16 * 10 / 3 + 8 = 61.3, between the centres at 56 and 72, so it starts to lean
        // toward the next tile early.
        const PathManager::PathNode b = path.size() > 1 ? path[1] : a;
        // A node of another move type gets no steering, yet it is still removed below once the
        // cultist's centre is in its tile.
        if (a.moveType != WALK) {
            if (creature::firstReport("Cultist::runAi() - Unknown move: ", a.moveType))
                LOG(L_ERROR) << "Cultist::runAi() - Unknown move: " << a.moveType;
        } else {
            // Two thirds of the way from the first node's tile centre toward the second's.
            steerTo(16.f * static_cast<float>(2 * a.column + b.column) / 3.f + 8.f,
                16.f * static_cast<float>(2 * a.row + b.row) / 3.f + 8.f);
        }
        const std::int32_t ownColumn = tileOf(getCenterX());
        const std::int32_t ownRow = tileOf(getCenterY());
        // Reaching a node's tile is enough to drop it. The 60 then holds off a new request for an
        // unchanged goal while nodes remain.
        if (ownColumn == a.column && ownRow == a.row) {
            path.erase(path.begin());
            pathRefresh = 60;
        }
        lastColumn = ownColumn;
        lastRow = ownRow;
    }

    // Awareness moves by one a call and stays within FRIGHTENED..CALM, the range setEntityState()
    // accepts. From 40 down to -170 takes 210 calls.
    if (aware) {
        if (awareness > FRIGHTENED)
            --awareness;
    } else if (awareness < CALM) {
        ++awareness;
    }
    if (chaseTimer != 0)
        --chaseTimer;
}

// The cry needs awareness at exactly CALM, but the cooldown restarts on every call, with or
// without a sound and on a client's copy too.
void Cultist::playAlert()
{
    if (level != nullptr && !isClientSide && alertCooldown == 0 && awareness == CALM)
        level->playSound(sf::Vector2f(x, y), NetEvent::NO_ORIGINATOR, ALERT_SOUND);
    alertCooldown = ALERT_COOLDOWN;
}

void Cultist::playCastSound()
{
    if (level != nullptr && !isClientSide)
        level->playSound(sf::Vector2f(x, y), NetEvent::NO_ORIGINATOR, CASTING_SOUND);
}

// Adds a push of 0.3 toward the point and caps the result at speed. Facing follows the resulting
// velocity, not the point, so it can look the old way until it has really turned round.
void Cultist::steerTo(float px, float py)
{
    if (stunTimer > 0)
        return;
    const sf::Vector2f d = unitOr(sf::Vector2f(px, py) - getCenter());
    vx += 0.3f * d.x;
    vy += 0.3f * d.y;
    const float s = std::hypot(vx, vy);
    if (s > speed && s > 0.f) {
        vx *= speed / s;
        vy *= speed / s;
    }
    // Down through the one-way platform it rests on.
    if (vy > 0.f && onGround && onPlatform)
        y += 2.f;
    facingLeft = vx < 0.f;
}

// Not a pure test: each call also changes vx and vy, so it must be called once a step during a
// summoning.
bool Cultist::checkSummonSpot()
{
    bool blocked = false;
    if (level != nullptr) {
        const sf::Vector2f spot = summonPoint();
        // With a spot at x = 40 the box spans 32.5 to 47.5 and touches only column 2; at x = 45 it
        // spans 37.5 to 52.5 and touches columns 2 and 3.
        const float half = SUMMON_BOX / 2.f;
        // The box covers at most two tiles each way.
        const int left = tileOf(spot.x - half);
        const int right = tileOf(spot.x + half);
        const int top = tileOf(spot.y - half);
        const int bottom = tileOf(spot.y + half);
        for (int row = top; row <= bottom && !blocked; ++row) {
            for (int column = left; column <= right && !blocked; ++column) {
                if (row >= 0 && column >= 0 && row < level->height && column < level->width) {
                    const Tile* tile = level->getTile(column, row);
                    blocked = tile != nullptr && tile->solid;
                } else {
                    // Outside the level only an open side is free; below it is always closed.
                    blocked = row >= level->height || (row < 0 && !level->openTop) || (column < 0 && !level->openLeft)
                        || (column >= level->width && !level->openRight);
                }
            }
        }
    }
    if (blocked) {
        // It leaves the floor upward and the ceiling downward; in the open a random push up or
        // down helps it find a clear height.
        if (onGround)
            vy -= 0.2f;
        else if (hitCeiling)
            vy += 0.2f;
        else
            vy += randomFloat() * 0.4f - 0.2f;
        // It backs away from the obstruction in front of it.
        if (facingLeft)
            vx = std::min(vx + 0.3f, 0.7f);
        else
            vx = std::max(vx - 0.3f, -0.7f);
        // Facing left it backs to the right, so hitWallRight means a wall behind it. Its vertical
        // speed is then not damped, since up or down is the only way left.
        if (!(facingLeft ? hitWallRight : hitWallLeft))
            vy *= 0.9f;
    } else {
        // With a clear spot the sideways speed dies away and it almost stands still while the cast
        // counts.
        vy += randomFloat() * 0.03f;
        vx = (vx + randomFloat() * 0.02f - 0.01f) * 0.9f;
        vy *= 0.9f;
    }
    vy = std::clamp(vy, -speed, speed);
    return !blocked;
}

// ---- Casts ----

bool Cultist::startOrCount(std::int32_t steps)
{
    // castTimer at zero means no cast is running. Callers therefore test it for zero after this
    // call: on the starting step it already holds `steps`, so zero can only mean the count has
    // ended.
    if (castTimer == 0) {
        playCastSound();
        castTimer = steps;
        return true;
    }
    if (castTimer > 0)
        --castTimer;
    return false;
}

void Cultist::addParticle(sf::Vector2f at, int particleKind, std::uint32_t variant)
{
    if (level != nullptr)
        level->addParticle(at.x, at.y, particleKind, variant, false);
}

// Used by both bolts, which share boltDamage and cold damage and differ in type and velocity. The
// shot is centred on the hand once it is in the level, and gets an aim point only if there is a
// target.
void Cultist::makeShot(int projectileType, sf::Vector2f velocity)
{
    if (level == nullptr || isClientSide)
        return;
    const sf::Vector2f hand = handPoint();
    auto shot = std::make_shared<Projectile>(hand.x - 3.f, hand.y - 3.f, velocity.x, velocity.y,
        static_cast<std::uint8_t>(projectileType), team, boltDamage, static_cast<int>(DamageType::COLD), nullptr,
        Projectile::DEFAULT_TARGET_RANGE, nullptr, nullptr);
    std::shared_ptr<Entity> added = shot;
    level->addEntity(added);
    shot->centerAt(hand.x, hand.y);
    attachSourceProjectile(added);
    if (target) {
        shot->aimPointX = target->getCenterX();
        shot->aimPointY = target->getCenterY();
    }
}

bool Cultist::castCurse()
{
    // Losing sight drops the curse without a hover. castTimer must be cleared, or the next cast
    // would carry on from the old count.
    if (lostSight) {
        castTimer = 0;
        return true;
    }
    startOrCount(CURSE_STEPS);
    const sf::Vector2f hand = handPoint();
    addParticle(hand, 12, 1);
    if (castTimer != 0)
        return false;
    if (target) {
        const sf::Vector2f end(target->getCenterX(), target->y);
        const sf::Vector2f line = end - hand;
        const float length = std::hypot(line.x, line.y);
        // One particle every 3 pixels: a line of 30 pixels gets 11, both ends included. At length
        // 0 one particle appears at the hand and the division is skipped.
        for (float along = 0.f; along <= length; along += 3.f)
            addParticle(hand + (length > 0.f ? line * (along / length) : line), 12, 0);
        if (!isClientSide)
            target->inflictStatusEffect(STATUS_CURSED, CURSED_STEPS, 1.f, nullptr);
    }
    pushMove(MOVE_HOVER, 30);
    return true;
}

bool Cultist::summonDog()
{
    return summon(false);
}

bool Cultist::summonArmor()
{
    return summon(true);
}

bool Cultist::summon(bool armour)
{
    // Duration and facing are fixed on the first step only. Facing must be set before
    // checkSummonSpot(), because the spot lies in front of the cultist.
    if (castTimer == 0) {
        castDuration = championLevel > 0 ? 60 : 180;
        if (target)
            facingLeft = getCenterX() > target->getCenterX();
    }
    const bool clear = checkSummonSpot();
    if (castTimer == 0) {
        startOrCount(castDuration);
    } else if (castTimer > 1 || clear) {
        // The cast waits at its last step while the spot is blocked.
        --castTimer;
    }
    const sf::Vector2f spot = summonPoint();
    // The width of the particle cloud grows with the cast: halfway through 180 steps a dog's is 90
    // * 17 / 180 = 8.5 pixels, and 17 at the end.
    const float s = static_cast<float>(castDuration - castTimer) * (armour ? 19.f : 17.f)
        / static_cast<float>(std::max(castDuration, 1));
    if (randomInt() % 2 != 0) {
        addParticle(sf::Vector2f(spot.x - s / 2.f + randomFloat() * s, spot.y - s / 2.f + randomFloat() * s), 25, 0);
        addParticle(sf::Vector2f(spot.x - s / 2.f + randomFloat() * s, spot.y - s / 2.f + randomFloat() * s), 6, 0);
    }
    if (castTimer != 0)
        return false;
    if (level != nullptr && !isClientSide) {
        const float left = spot.x - SUMMON_BOX / 2.f;
        const float top = spot.y - SUMMON_BOX / 2.f;
        std::shared_ptr<Entity> made;
        if (armour)
            made = std::make_shared<DemonArmor>(left, top, facingLeft);
        else
            made = std::make_shared<DemonDog>(left, top, facingLeft);
        // Not of the floor's own population: no kill, no loot, and the body goes.
        made->fadesWhenDead = true;
        level->addEntity(made);
        // This entry is what makes maySummon false in runAi() from now on.
        summons.push_back(made);
    }
    pushMove(MOVE_HOVER, 120);
    return true;
}

bool Cultist::castBolt()
{
    startOrCount(BOLT_STEPS);
    // Particles grow denser as the timer falls: the ratio is 1 at 95 and only 0.2 at 19.
    if (static_cast<float>(castTimer) / static_cast<float>(BOLT_STEPS) < randomFloat())
        addParticle(handPoint(), 6, 0);
    if (castTimer != 0)
        return false;
    // The bolt starts with no velocity; makeShot() hands it the target's centre as its aim point.
    makeShot(Projectile::CULTIST, sf::Vector2f(0.f, 0.f));
    pushMove(MOVE_HOVER, 35);
    return true;
}

bool Cultist::castIceBolt()
{
    startOrCount(ICE_BOLT_STEPS);
    if (static_cast<float>(castTimer) / static_cast<float>(ICE_BOLT_STEPS) < randomFloat() && randomInt() % 2 != 0)
        addParticle(handPoint(), 34, 0);
    if (castTimer != 0)
        return false;
    // Without a target it fires level in the direction it faces.
    const sf::Vector2f aim
        = target ? unitOr(target->getCenter() - getCenter()) : sf::Vector2f(facingLeft ? -1.f : 1.f, 0.f);
    makeShot(Projectile::ICEBOLT, aim);
    pushMove(MOVE_HOVER, 10);
    return true;
}
