// The chimera's step on the authority: the dormant stroll, the chase along tile paths by parabolic jumps, the fire
// breath and the hard-mode fireball.

#include "bosses/BossChimera.h"

#include "base/Geometry.h"
#include "base/Log.h"
#include "base/Random.h"
#include "base/TileOf.h"
#include "bosses/BossChimeraTail.h"
#include "bosses/BossKit.h"
#include "combat/Projectile.h"
#include "entity/DamageInfo.h"
#include "level/Level.h"
#include "level/Tile.h"
#include "net/events/NetEvent.h"
#include "net/events/ParticleNetEvent.h"
#include "objects/FireSpinner.h"
#include "player/Player.h"
#include "resources/gfx/Sprite.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr const char* ROAR_SOUND = "enemy/branch2/chimera_roar.wav";
constexpr const char* SHOT_SOUND = "enemy/act1/dragon_fireball1.wav";
constexpr float TILE = 16.f;
// The aim point of a chimera without a target lies far above it.
constexpr float NO_TARGET_ABOVE = 99999.f;
// Paths: the search's depth, and how close (squared, in tiles) the path's end must lie to the goal to be followed.
constexpr std::uint32_t PATH_DEPTH = 200;
// The limit is inclusive: a path ending two columns and two rows from the goal gives 4 + 4 = 8 and
// is still followed, while three tiles off in one direction gives 9 and calls for a new path.
constexpr int PATH_GOAL_SLACK = 8;
// It stops to attack a seen target this close, and breathes at one closer still.
constexpr float ATTACK_DISTANCE = 120.f;
constexpr float BREATH_DISTANCE = 100.f;
// A jump along the path reaches at most this far, and a landing is sought this many steps from the goal.
constexpr float JUMP_REACH = 125.f;
constexpr int LANDING_SEARCH = 50;
// The leap after a breath goes to a floor tile this many steps away at most.
constexpr int LEAP_AWAY_SEARCH = 10;
// Compared with breathTimer after its decrement, so with a breath of 120 steps the roar comes on
// the 25th.
constexpr std::int32_t BREATH_ROAR_AT = 95;
constexpr float BREATH_FIREBALL_SPEED = 4.f;
constexpr float SHOT_SPEED = 6.f;
constexpr int SHOT_DAMAGE = 10;
// Used as a modulus, so a non-negative random number adds 0 to 10 and the shot deals 10 to 20.
constexpr int SHOT_DAMAGE_SPREAD = 11;
constexpr float SHOT_EMBERS = 0.75f;
constexpr int FIRE_PARTICLE = 6;
constexpr int FIRE_GLOW_PARTICLE = 25;

using tiles::tileOf;

// World coordinate of a column's or row's middle: tile 3 gives 3 * 16 + 8 = 56.
float tileCentre(int tile)
{
    return static_cast<float>(tile) * TILE + TILE / 2.f;
}

} // namespace

// Takes the column first, unlike the search predicates below, which get the row first. Anything
// outside the level counts as no floor, so the level's edge looks like a ledge.
bool BossChimera::solidOrPlatform(int column, int row) const
{
    if (level == nullptr || column < 0 || row < 0 || column >= level->width || row >= level->height)
        return false;
    const Tile* tile = level->getTile(column, row);
    return tile != nullptr && (tile->solid || tile->platform);
}

// ---- The step ----

void BossChimera::step()
{
    // A body killed in mid-jump must go on with stepJump: only that clears the jumping flag here,
    // and while the flag is set the body gets neither gravity nor tile collisions.
    if (dead) {
        if (onGround)
            vx *= 0.9f;
        boss::disengage(*this);
        if (jumping)
            stepJump();
    } else {
        runAi();
    }
    // Read after the decisions above, so a jump that starts or ends in this step switches tile
    // collisions and gravity at once. During a jump the body passes through tiles along its curve.
    collidesWithEntities = !dead;
    collidesWithTiles = !jumping;
    if (!jumping)
        vy += getGravity();
    if (creditsMode) {
        boss::walkInParade(*this);
        for (const auto& segment : getTail())
            segment->brightness = brightness;
    }
    x += vx;
    y += vy;
    Monster::step();
    updateSprite();
    // Comes after the move, so that the tail is posed about the body's new position.
    updateTailPose();
}

void BossChimera::runAi()
{
    if (level == nullptr || isClientSide)
        return;
    // Probes one unit outside each side and one unit below the feet, to notice a ledge before
    // walking over it.
    const bool groundLeft = solidOrPlatform(tileOf(x - 1.f), tileOf(y + height + 1.f));
    const bool groundRight = solidOrPlatform(tileOf(x + width + 1.f), tileOf(y + height + 1.f));
    requestRetarget(boss::RETARGET_RANGE, false, {});

    bool targetOnGround = false;
    bool targetFacesLeft = false;
    bool seesTarget = false;
    // Without a target the distance comes to 99999, about 6250 tiles, so the wake and attack
    // distances are out of reach.
    sf::Vector2f aim(getCenterX(), getCenterY() - NO_TARGET_ABOVE);
    if (target) {
        targetOnGround = target->onGround;
        targetFacesLeft = target->facingLeft;
        seesTarget = canSeeTarget(target, SIGHT_TILES);
        aim = target->getCenter();
    }
    const sf::Vector2f d = aim - getCenter();
    const float dist = vectorLength(d);
    // Horizontal part of the unit vector to the aim. When the two centres coincide the division is
    // skipped, which would otherwise be zero by zero.
    const float directionX = dist < 1e-9f ? d.x : d.x / dist;

    // These four run down even during a stun. The breath's own timers move only in runAwake, so a
    // stun holds a breath where it was and it resumes afterwards.
    for (std::int32_t* counter : { &turnCoolDown, &jumpCoolDown, &breathCoolDown, &shotCoolDown })
        if (*counter > 0)
            --*counter;

    // A jump is exempt because leaving before stepJump would keep the last velocity, with gravity
    // and tile collisions still off.
    if (hasStatusEffect(STATUS_STUNNED) && !jumping) {
        if (onGround)
            vx *= 0.8f;
        return;
    }
    if (awareness < WAKE_STEPS)
        runDormant(seesTarget, dist, groundLeft, groundRight);
    else
        runAwake(seesTarget, dist, directionX, aim, targetOnGround, targetFacesLeft);
}

void BossChimera::runDormant(bool seesTarget, float dist, bool groundLeft, bool groundRight)
{
    boss::disengage(*this);
    // The steps add up and are not reset when the target leaves, so 30 steps near it, a gap and 30
    // more also wake it. This stands before the ground test, so steps in the air count too.
    if (seesTarget && dist < WAKE_DISTANCE)
        ++awareness;
    if (!onGround)
        return;
    // Walk and rest alternate: at zero the rest runs out first, then a walk of 180 to 240 steps is
    // drawn and begins in this same step.
    if (wanderTimer == 0) {
        if (pauseTimer > 0) {
            --pauseTimer;
            vx *= 0.8f;
        } else {
            wanderTimer = 180 + randomInt() % 61;
        }
    }
    if (wanderTimer <= 0)
        return;
    const float ahead = facingLeft ? -1.f : 1.f;
    // From rest the full strolling speed of 1 is reached after 25 steps.
    vx = std::clamp(vx + 0.04f * ahead, -1.f, 1.f);
    --wanderTimer;
    // Only the side it is heading for matters: a wall touched there, or no floor beyond that edge.
    const bool wantsTurn = facingLeft ? (hitWallLeft || !groundLeft) : (hitWallRight || !groundRight);
    if (wantsTurn && turnCoolDown == 0) {
        // Ending the walk here makes the last test below draw a rest, so it pauses after turning
        // before it strolls off the other way.
        wanderTimer = 0;
        setFacing(!facingLeft);
        turnCoolDown = 40;
    }
    // On the step of a turn the facing is already the new one, so this small speed replaces the
    // one built up against the wall and leads away from it.
    if (turnCoolDown > 0 && (hitWallLeft || hitWallRight))
        vx = facingLeft ? -0.04f : 0.04f;
    // A walk that has just ended is followed by a rest.
    if (wanderTimer == 0)
        pauseTimer = 60 + randomInt() % 31;
}

// Finds the tile the target stands on, or would land on, by going down from the aim until a floor
// lies underneath. With no floor below, it ends on the level's bottom row; an aim above the level
// is returned unchanged.
sf::Vector2i BossChimera::goalTileFor(sf::Vector2f aim, bool targetOnGround, bool targetFacesLeft) const
{
    int c = tileOf(aim.x);
    int r = tileOf(aim.y);
    const auto* hanging
        = target && target->type == EntityType::PLAYER ? static_cast<const Player*>(target.get()) : nullptr;
    const bool onLedge = hanging != nullptr && hanging->ledgeGrab;
    while (r + 1 >= 0 && r + 1 < level->height) {
        if (solidOrPlatform(c, r + 1))
            return { c, r };
        // A target on the ground may have its centre past the edge of its floor, so the neighbours
        // are tried. With floor on both sides the nearer one wins: x = 100 lies 4 into column 6,
        // so column 5 is chosen.
        if (targetOnGround) {
            auto sideCounts = [&](int column) {
                if (column < 0 || column >= level->width)
                    return false;
                const Tile* tile = level->getTile(column, r + 1);
                return tile != nullptr && (tile->solid || tile->type == Tile::PLATFORM);
            };
            const bool left = sideCounts(c - 1);
            const bool right = sideCounts(c + 1);
            if (left && right)
                return { std::fmod(aim.x, TILE) > 8.f ? c + 1 : c - 1, r };
            if (left)
                return { c - 1, r };
            if (right)
                return { c + 1, r };
        } else if (onLedge) {
            // A player hanging from a ledge is met on top of it: one column towards the side it
            // faces and one row up.
            return { targetFacesLeft ? c - 1 : c + 1, r - 1 };
        }
        ++r;
    }
    return { c, r };
}

void BossChimera::runAwake(
    bool seesTarget, float dist, float directionX, sf::Vector2f aim, bool targetOnGround, bool targetFacesLeft)
{
    const sf::Vector2i goal = goalTileFor(aim, targetOnGround, targetFacesLeft);
    // Runs on each awake step. shared_from_this requires that the chimera is already held by a
    // shared_ptr.
    level->activeBosses.insert(shared_from_this());
    boss::revealAround(*this);
    // No turning during a jump: stepJump looks for the next point of the curve on the side it
    // faces, so a flip would send it backwards.
    if (turnCoolDown == 0 && seesTarget && !jumping) {
        setFacing(directionX < 0.f);
        turnCoolDown = 40;
    }
    const sf::Vector2i ownTile(tileOf(getCenterX()), tileOf(getCenterY()));
    // One action runs per step, in this order. A shot or breath chosen in followPath therefore
    // first acts on the following step.
    if (jumping) {
        stepJump();
    } else if (shooting) {
        stepFireballShot(target);
    } else if (breathing) {
        if (onGround)
            vx *= 0.8f;
        // The breath takes 120 steps of fire, then 30 of waiting, and on the step after those it
        // ends, starts its cool-down and tries to leap away.
        if (breathTimer > 0) {
            --breathTimer;
            stepFireBreath(target);
            if (breathTimer == 0)
                breathAfterDelay = BREATH_AFTER_DELAY;
        } else if (breathAfterDelay > 0) {
            --breathAfterDelay;
        } else {
            breathing = false;
            breathCoolDown = BREATH_COOL_DOWN;
            leapAway(ownTile);
        }
    } else {
        // The goal is kept for the path test below.
        PathManager::PathNode wanted;
        wanted.column = goal.x;
        wanted.row = goal.y;
        // The cool-down test makes it rest after a landing. Attacks are chosen only in followPath,
        // so without a usable path neither a breath nor a shot begins.
        const bool usable = !path.empty() && jumpCoolDown == 0
            && (path.back().column - goal.x) * (path.back().column - goal.x)
                    + (path.back().row - goal.y) * (path.back().row - goal.y)
                <= PATH_GOAL_SLACK;
        if (!usable) {
            // The path member itself is handed over to receive the result. This step only brakes;
            // the path is tested again on the next one.
            level->getPathManager().requestPath(
                std::static_pointer_cast<Monster>(shared_from_this()), wanted, &path, PATH_DEPTH, true);
            if (onGround)
                vx *= 0.8f;
            return;
        }
        followPath(seesTarget, dist, ownTile);
    }
}

// Needs a path with at least one node, which runAwake has checked. It then attacks, walks or
// jumps, in that order of preference.
void BossChimera::followPath(bool seesTarget, float dist, sf::Vector2i ownTile)
{
    if (path.front().column == ownTile.x && path.front().row == ownTile.y)
        path.erase(path.begin());
    // A path emptied this way counts as one node on its own tile.
    const sf::Vector2i first = path.empty() ? ownTile : sf::Vector2i(path.front().column, path.front().row);

    if (seesTarget && dist < ATTACK_DISTANCE) {
        if (onGround)
            vx *= 0.9f;
        // Breath comes first. In hard mode the shot fills in between 100 and 120 units, or closer
        // while the breath is cooling down.
        if (dist < BREATH_DISTANCE && breathCoolDown == 0) {
            breathing = true;
            // The animation must start over, since fireballs wait for the sheet's late frames; a
            // frame left from the last attack would let them out at once.
            sprFireAttack->resetAnimation();
            breathTimer = BREATH_STEPS;
        } else if (level->isHardMode() && shotCoolDown == 0) {
            shooting = true;
            sprFireAttack->resetAnimation();
        }
        return;
    }
    if (first.y == ownTile.y && hasLineOfSight(ownTile.y, ownTile.x, first.y, first.x)) {
        if (turnCoolDown == 0) {
            setFacing(first.x < ownTile.x);
            turnCoolDown = 20;
        }
        // It walks the way it faces, which may be the wrong way until the turn cool-down runs out.
        // Top speed takes 50 steps from rest.
        vx = std::clamp(vx + (facingLeft ? -0.04f : 0.04f), -WALK_SPEED, WALK_SPEED);
        return;
    }
    // Looks for the furthest node that can be jumped to, stopping at the first one out of sight or
    // reach. Node 0 is the fallback and is not tested.
    std::size_t candidate = 0;
    sf::Vector2i jumpTo = first;
    for (std::size_t i = 1; i < path.size(); ++i) {
        const sf::Vector2f nodeCentre(tileCentre(path[i].column), tileCentre(path[i].row));
        if (!hasLineOfSight(ownTile.y, ownTile.x, path[i].row, path[i].column)
            || vectorLength(nodeCentre - getCenter()) >= JUMP_REACH)
            break;
        candidate = i;
        jumpTo = sf::Vector2i(path[i].column, path[i].row);
    }
    // Drops the nodes jumped over together with the landing node: with candidate 2, nodes 0 to 2
    // go. A refused jump keeps the path for another try.
    if (startJump(ownTile, jumpTo) && !path.empty())
        path.erase(path.begin(), path.begin() + static_cast<std::ptrdiff_t>(candidate) + 1);
    if (onGround)
        vx *= 0.9f;
}

void BossChimera::leapAway(sf::Vector2i ownTile)
{
    // Floor tiles less than two columns away are left out, so the leap really gains distance and
    // never goes straight up.
    const auto standable = [this, ownTile](std::int32_t row, std::int32_t column) {
        return !level->isTileSolid(column, row) && solidOrPlatform(column, row + 1) && std::abs(column - ownTile.x) > 1;
    };
    const std::vector<TilePoint> tiles
        = level->findTilesWithin(ownTile.y, ownTile.x, LEAP_AWAY_SEARCH, nullptr, standable);
    if (tiles.empty())
        return;
    const TilePoint& chosen = tiles[static_cast<std::size_t>(randomInt()) % tiles.size()];
    // Search results are (row, column) pairs and startJump takes (column, row), hence the swap.
    startJump(ownTile, sf::Vector2i(chosen.second, chosen.first));
}

// ---- Jumps ----

bool BossChimera::startJump(sf::Vector2i startTile, sf::Vector2i goalTile)
{
    // A jump under way is never replanned. The later refusals leave the jumping flag off, so
    // callers can simply try again.
    if (jumping || level == nullptr)
        return false;
    sf::Vector2i landing(-1, -1);
    // A landing straight above or below the start is no curve over x: the search then finds one beside it.
    if (goalTile.y + 1 >= 0 && goalTile.y + 1 < level->height && solidOrPlatform(goalTile.x, goalTile.y + 1)
        && goalTile.x != startTile.x) {
        landing = goalTile;
    } else {
        const auto standable = [this, startTile](std::int32_t row, std::int32_t column) {
            return !level->isTileSolid(column, row) && solidOrPlatform(column, row + 1) && column != startTile.x;
        };
        // A negative row means that nothing was found; landing then keeps its -1 and the jump is
        // refused below.
        const TilePoint found = level->findNearestTile(goalTile.y, goalTile.x, LANDING_SEARCH, nullptr, standable);
        if (found.first >= 0)
            landing = sf::Vector2i(found.second, found.first);
    }
    if (!onGround || jumpCoolDown > 0 || landing.x < 0)
        return false;

    const sf::Vector2f p0 = getCenter();
    const sf::Vector2f p2(tileCentre(landing.x), tileCentre(landing.y));
    // A jump straight up or down is no curve over x: the chimera does not take it.
    if (std::fabs(p2.x - p0.x) < 1e-3f)
        return false;
    // Default for ends at different heights: halfway across, at the height of the higher end (y
    // grows downwards).
    sf::Vector2f p1((p0.x + p2.x) / 2.f, std::min(p0.y, p2.y));
    if (landing.y == startTile.y) {
        const int middleColumn = tileOf((p0.x + p2.x) / 2.f);
        int row = landing.y;
        int chosen = -1;
        // On level ground the peak goes into the lowest open tile, one to five rows above the
        // middle. Landing on row 20 with row 19 solid and 18 open gives 18; if rows 19 to 15 are
        // all solid, the fallback is 14.
        for (int above = 1; above <= 5 && landing.y - above >= 0; ++above) {
            row = landing.y - above;
            if (!level->isTileSolid(middleColumn, row)) {
                chosen = row;
                break;
            }
        }
        if (chosen < 0)
            chosen = row - 1;
        p1 = sf::Vector2f(tileCentre(middleColumn), tileCentre(chosen));
    }
    // The middle point's column may coincide with an end's (a hop to the next column): its height is kept and it is
    // moved halfway, so the three points still make a curve.
    if (std::fabs(p1.x - p0.x) < 1e-3f || std::fabs(p1.x - p2.x) < 1e-3f)
        p1.x = (p0.x + p2.x) / 2.f;
    // Kept for stepJump's speed. The curve can rise above jumpTop: from (8, 104) over (40, 40) to
    // (72, 40) it peaks at (56, 32), 8 units higher, which is why stepJump clamps the ratio.
    jumpTop = std::min({ p0.y, p1.y, p2.y });
    jumpHeightSpan = std::max({ p0.y, p1.y, p2.y }) - jumpTop;

    const float x0 = p0.x, y0 = p0.y, x1 = p1.x, y1 = p1.y, x2 = p2.x, y2 = p2.y;
    // Zero when two of the three points share an x, as no single curve y(x) then passes through
    // them.
    const float det = (x0 - x2) * (x0 - x1) * (x1 - x2);
    if (det == 0.f) {
        parabolaA = parabolaB = parabolaC = 0.f;
        return false;
    }
    // Solves y = Ax² + Bx + C through the three points. An arch has a positive A because y grows
    // downwards.
    parabolaA = (x2 * (y1 - y0) + x1 * (y0 - y2) + x0 * (y2 - y1)) / det;
    parabolaB = (x2 * x2 * (y0 - y1) + x1 * x1 * (y2 - y0) + x0 * x0 * (y1 - y2)) / det;
    parabolaC = (x1 * x2 * (x1 - x2) * y0 + x2 * x0 * (x2 - x0) * y1 + x0 * x1 * (x0 - x1) * y2) / det;
    if (!std::isfinite(parabolaA) || !std::isfinite(parabolaB) || !std::isfinite(parabolaC)) {
        parabolaA = parabolaB = parabolaC = 0.f;
        return false;
    }
    jumpPoints = { p0, p1, p2 };
    landingPoint = p2;
    // Must face the landing whatever the turn cool-down says, because stepJump advances towards
    // the side it faces.
    setFacing(p2.x < p0.x);
    jumping = true;
    jumpWindUp = JUMP_WIND_UP;
    ++jumpsStarted;
    return true;
}

void BossChimera::stepJump()
{
    // The crouch: it stands still with the jump flag already set, so gravity does not act on it.
    if (jumpWindUp > 0) {
        vx = 0.f;
        vy = 0.f;
        --jumpWindUp;
        return;
    }
    const sf::Vector2f centre = getCenter();
    const float height01 = jumpHeightSpan > 0.f ? std::clamp((centre.y - jumpTop) / jumpHeightSpan, 0.f, 1.f) : 0.f;
    // Length of this step: 5 at the jump's lowest point, falling to 2.5 at its top, so it slows
    // down near the peak.
    const float g = (height01 + 1.f) * 2.5f;
    const float h = centre.x;
    const float fh = curveAt(h);
    float low = facingLeft ? h - g : h;
    float high = facingLeft ? h : h + g;
    float middle = h;
    // Halves the range until it finds the x whose point on the curve lies g away in a straight
    // line. The range is g wide because the sideways part cannot be longer than the whole; from 5
    // units it takes 13 halvings.
    while (high - low > 0.001f) {
        middle = (low + high) / 2.f;
        const float reach = std::hypot(middle - h, curveAt(middle) - fh);
        const bool inside = reach < g;
        // Facing left, a point still too near means going further left, so the upper bound moves;
        // facing right, the same bound moves when the point is too far.
        if (facingLeft == inside)
            high = middle;
        else
            low = middle;
    }
    vx = middle - h;
    vy = curveAt(middle) - fh - getGravity();
    const sf::Vector2f toLanding = landingPoint - centre;
    // Moving away from the landing is not enough on its own, as the climb towards a much lower
    // landing does that too; the landing must also lie behind it.
    const bool passed = vx * toLanding.x + vy * toLanding.y < 0.f
        && (facingLeft ? landingPoint.x > centre.x : landingPoint.x < centre.x);
    // Ends the jump when this step would reach the landing. step() then restores tile collisions
    // and gravity before the move is made.
    if (std::hypot(vx, vy) >= vectorLength(toLanding) || passed) {
        jumping = false;
        jumpCoolDown = JUMP_COOL_DOWN;
    }
}

// ---- Fire ----

bool BossChimera::fireAttackAnimationReady() const
{
    if (!sprFireAttack)
        return false;
    const int frames = sprFireAttack->getFrameCount();
    if (frames < static_cast<int>(MOUTH_OFFSETS.size())) {
        LOG(L_ERROR) << "BossChimera::fireAttackAnimationReady: the fire-attack sheet has " << frames
                     << " frames, fewer than the " << MOUTH_OFFSETS.size() << " mouth offsets";
        return false;
    }
    // With 8 frames, numbered from 0, frames 5, 6 and 7 pass.
    return sprFireAttack->getFrame() >= frames - static_cast<int>(MOUTH_OFFSETS.size());
}

sf::Vector2f BossChimera::fireAttackAnimMouthOffset() const
{
    const int count = static_cast<int>(MOUTH_OFFSETS.size());
    const int frames = sprFireAttack ? sprFireAttack->getFrameCount() : 0;
    if (frames < count) {
        LOG(L_ERROR) << "BossChimera::fireAttackAnimMouthOffset: the fire-attack sheet has " << frames
                     << " frames, fewer than the " << count << " mouth offsets";
        return { 0.f, 0.f };
    }
    // Maps the last three frames to offsets 0 to 2: frame 6 of 8 gives 6 - 5 = 1. Earlier frames
    // are clamped to the first offset.
    const int index = std::clamp(sprFireAttack->getFrame() - (frames - count), 0, count - 1);
    sf::Vector2f offset = MOUTH_OFFSETS[static_cast<std::size_t>(index)];
    if (facingLeft)
        offset.x = -offset.x;
    return offset;
}

void BossChimera::stepFireBreath(const std::shared_ptr<Unit>& aim)
{
    // Counted down before the test, so an interval of 3 gives a fireball on every third step while
    // the mouth is open.
    if (fireballInterval > 0)
        --fireballInterval;
    if (boss::isAuthority(*this) && breathTimer == BREATH_ROAR_AT)
        boss::playSound(*this, ROAR_SOUND);
    if (!fireAttackAnimationReady() || fireballInterval != 0)
        return;
    const sf::Vector2f origin = getCenter() + fireAttackAnimMouthOffset();
    // Each fireball is aimed anew from the mouth; without a target it goes straight up.
    sf::Vector2f direction(0.f, -1.f);
    if (aim) {
        direction = aim->getCenter() - origin;
        normalize(direction);
    }
    if (fireStick)
        fireStick->addFireball(origin, direction * BREATH_FIREBALL_SPEED);
    fireballInterval = FIREBALL_INTERVAL;
}

void BossChimera::stepFireballShot(const std::shared_ptr<Unit>& aim)
{
    if (onGround)
        vx *= 0.8f;
    const bool ready = fireAttackAnimationReady();
    sf::Vector2f mouth = getCenter();
    if (ready)
        mouth += fireAttackAnimMouthOffset();
    if (ready && level != nullptr && level->areParticlesEnabled()) {
        level->addParticle(mouth.x, mouth.y, FIRE_PARTICLE, 0, false);
        level->addParticle(mouth.x, mouth.y, FIRE_GLOW_PARTICLE, 0, false);
    }
    // The shot waits for the sheet's last frame; until then the calls only brake it and show the
    // fire gathering at the mouth.
    if (!sprFireAttack || sprFireAttack->getFrame() != sprFireAttack->getFrameCount() - 1)
        return;
    // Only the authority creates the projectile, sound and puff, while the state below is reset on
    // either side.
    if (boss::isAuthority(*this)) {
        // Without a target the shot flies level, the way it faces.
        sf::Vector2f direction(facingLeft ? -1.f : 1.f, 0.f);
        if (aim) {
            direction = aim->getCenter() - mouth;
            normalize(direction);
        }
        const sf::Vector2f velocity = direction * SHOT_SPEED;
        auto shot = std::make_shared<Projectile>(mouth.x, mouth.y, velocity.x, velocity.y, Projectile::FIREBALL, team,
            SHOT_DAMAGE + randomInt() % SHOT_DAMAGE_SPREAD, static_cast<int>(DamageType::PHYSICAL), nullptr,
            Projectile::DEFAULT_TARGET_RANGE, nullptr, nullptr);
        std::shared_ptr<Entity> added = shot;
        level->addEntity(added);
        attachSourceProjectile(added);
        shot->makeBlueFire();
        shot->intensity = SHOT_EMBERS;
        boss::playSound(*this, SHOT_SOUND);
        // The corner is moved back by 5 so that the 10 by 10 area is centred on the mouth.
        std::shared_ptr<Entity> puff = makeParticleNetEvent(
            mouth - sf::Vector2f(5.f, 5.f), sf::Vector2f(10.f, 10.f), FIRE_PARTICLE, 15, 0, false);
        level->addEntity(puff);
    }
    // Cleared on the first step that shows the last frame, so one animation gives one shot even if
    // that frame lasts several steps.
    shooting = false;
    shotCoolDown = SHOT_COOL_DOWN;
}
