// The projectile's flight frame: the authority's step and a client's interpolate around the kinds' routines, and
// the services other code calls on a fresh projectile (the arc's target and damage spreading, the thrown weapon's
// image, the blue fire).
#include "combat/Projectile.h"

#include "base/Log.h"
#include "base/Random.h"
#include "combat/AttackScriptDatabase.h"
#include "combat/Weapon.h"
#include "entity/Unit.h"
#include "level/Level.h"
#include "net/events/ParticleNetEvent.h"
#include "resources/gfx/Sprite.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr float RAD_TO_DEG = 57.295776f;
// Steps of life per damage interval of an arc. buildArcSegments and getRemainingArcDamage both
// divide by it, so the split and the later sum agree: 20 steps of life make 4 intervals.
constexpr int ARC_INTERVAL = 5;

bool isArrowKind(std::uint8_t kind)
{
    return kind == Projectile::ARROW || kind == Projectile::BOMB_ARROW || kind == Projectile::ARROW_TRAP
        || kind == Projectile::MAGIC_ARROW || kind == Projectile::NEEDLE;
}

// Kinds that never stay stuck: they end on their first stuck step.
bool endsWhenStuck(std::uint8_t kind)
{
    return kind == Projectile::FIREBALL || kind == Projectile::SWORD_LASER || kind == Projectile::EMBER
        || kind == Projectile::EXPLOSIONBALL;
}

} // namespace

// ---- the authority's step ----

void Projectile::step()
{
    // Stands before the launch delay, so the state is captured on the first step even of a
    // projectile that still waits; stateCaptured holds it to one call.
    if (isServerSide && sendStateOnce && !stateCaptured) {
        getEntityState();
        stateCaptured = true;
    }
    // While the delay runs, the rest of the frame is skipped: no movement, no effects, no damage
    // schedule, and groundedSteps keeps its value.
    if (!stepLaunchDelay())
        return;
    if (stuck)
        stepStuck();
    else
        stepFlying();
    stepEffects();
    stepDamageSchedule();
    groundedSteps = onGround ? groundedSteps + 1 : 0;
}

// Returns true once the projectile may fly. With launchDelay 3 the calls leave 2, 1 and 0, and the
// third returns true, so it flies on that very step.
bool Projectile::stepLaunchDelay()
{
    if (launchDelay <= 0)
        return true;
    --launchDelay;
    rotation = std::atan2(vy, vx) * RAD_TO_DEG;
    if (launchDelay > 0) {
        collidesWithEntities = false;
        return false;
    }
    collidesWithEntities = true;
    return true;
}

// Puts the projectile back on its unit from the offset, facing and rotation kept for it. stuckIn
// is dereferenced at once, so callers must test it first, as both do. stepStuck passes true for
// dropRule, interpolate false.
void Projectile::followStuckUnit(bool dropRule)
{
    Unit& unit = *stuckIn;
    depth = unit.depth - 1;
    if (dropRule && !stuckFalling && unit.dead && unit.dropsStuckProjectiles) {
        // The flag makes this happen once: an offset of -6 becomes 2, one of 5 stays 5.
        stuckFalling = true;
        stuckOffsetY = std::max(stuckOffsetY, 2.f);
    }
    const bool sameFacing = unit.facingLeft == stuckFacing;
    // When the unit no longer faces as stored, side, mirroring and rotation are reversed together.
    // With the unit's centre at 100, an offset of 5 and a width of 8, x is 101 for the same facing
    // and 91 after a turn.
    const float d = sameFacing ? stuckOffsetX : -stuckOffsetX;
    x = unit.getCenterX() + d - width / 2.f;
    y = unit.getCenterY() + stuckOffsetY - height / 2.f;
    mirrored = sameFacing ? stuckMirrored : !stuckMirrored;
    rotation = sameFacing ? stuckRotation : -stuckRotation;
}

void Projectile::stepStuck()
{
    if (stuckIn) {
        followStuckUnit(true);
    } else if (breaksWhenStuck) {
        // The countdown below takes this to -1, so the projectile ends in this same step.
        lifeLeft = 0;
    } else if (stuckTileX != -1 && stuckTileY != -1 && level != nullptr
        && !level->isTileSolid(stuckTileX, stuckTileY)) {
        // Its wall tile is gone: it falls again from the next step.
        stuck = false;
        // Arrow kinds get these four flags set for flight; another kind goes on with the values it
        // has.
        if (isArrowKind(projectileType)) {
            collidesWithEntities = true;
            solid = true;
            weightless = false;
            anchored = false;
        }
    }
    // Life is spent on each stuck step, also on the one where it comes loose. A lifeLeft of 1
    // becomes 0 here and ends it.
    --lifeLeft;
    if (lifeLeft < 1 || endsWhenStuck(projectileType))
        destroy();
}

// The kind's rule changes the velocity before the move uses it, so steering and gravity take
// effect within the same step.
void Projectile::stepFlying()
{
    if (ballistic)
        handleTileContact();
    stepKindRule();
    alignToVelocity();
    // stepBoneCloud reads this on its next step, before it is written again, to take its heading
    // from the move already made.
    flightVx = vx;
    x += vx;
    y += vy;
}

// The test comes before the decrement: a lifeLeft of 2 lasts two more calls, and the third one
// ends the projectile.
void Projectile::lifeCountdown()
{
    if (lifeLeft == 0)
        destroy();
    else
        --lifeLeft;
}

// Apart from the arrow kinds, the cases named here have no rule in interpolateKindRule, so a
// client's copy of them gets just the common frame. A rule that both sides need belongs in that
// other switch, which the default reaches.
void Projectile::stepKindRule()
{
    const float g = getGravity();
    switch (projectileType) {
    case ARROW:
    case BOMB_ARROW:
    case ARROW_TRAP:
    case MAGIC_ARROW:
    case NEEDLE:
        stepArrow();
        break;
    case FIREBALL:
        stepFireball();
        break;
    case METEOR:
        stepMeteor();
        break;
    case BLOCK_TRAP:
        if (timerLeft == 0)
            lifeCountdown();
        break;
    case WORM_SHOT:
        vy += g * 0.25f;
        break;
    case POTION:
        rotation += vx * 5.f;
        // Closes half of the gap to full size each step: 0, 0.5, 0.75, 0.875.
        scale += (1.f - scale) * 0.5f;
        vy += g;
        break;
    case THROWING_DAGGER:
        stepThrowingDagger();
        break;
    case PUNCH:
        // Lasts as long as its animation; without a sprite it ends at once.
        if (!sprite || sprite->isFinished())
            destroy();
        break;
    case DIG:
        stepDig();
        break;
    case EMBER:
        stepEmber();
        break;
    case SPIRIT:
        stepSpirit();
        break;
    case MAGIC_SHIELD:
        stepMagicShield();
        break;
    case SEED:
        stepSeed();
        break;
    default:
        // The kinds a client runs too.
        interpolateKindRule();
        break;
    }
}

// The rules of the kinds that a client's copy runs as well.
void Projectile::interpolateKindRule()
{
    const float g = getGravity();
    switch (projectileType) {
    case ARROW:
    case BOMB_ARROW:
    case ARROW_TRAP:
    case MAGIC_ARROW:
    case NEEDLE:
        stepArrow();
        break;
    case ICEBOLT:
        stepIcebolt();
        break;
    case ICEBOLT2:
        stepIcebolt2();
        break;
    case BOMB:
        stepBomb();
        break;
    case SNOWBALL:
        stepSnowball();
        break;
    case ELEC_ARC:
        stepElecArc();
        break;
    case SWORD_LASER:
        // Degrees a step; copyWeaponSprite sets spin to 20 or -20 for an overhead swing.
        rotation += spin;
        lifeCountdown();
        break;
    case WEB_BALL:
        vy += g / 6.f;
        break;
    case HARPY_FEATHER:
        if (timerLeft == 0) {
            vx *= 0.95f;
            vy *= 0.95f;
            lifeCountdown();
        }
        break;
    case BONE:
        stepBone();
        break;
    case BOULDER:
        stepBoulder();
        break;
    case MAGIC_MISSILE:
        stepMagicMissile();
        break;
    case PESTILENCE:
        stepPestilence();
        break;
    case POISON_CLOUD:
        stepPoisonCloud();
        break;
    case CULTIST:
        stepCultist();
        break;
    case BOOMERANG:
        stepBoomerang();
        break;
    case GORE_BALL:
        stepGoreBall();
        break;
    case WATER_JET:
        stepWaterJet();
        break;
    case TIKI_DART:
        stepTikiDart();
        break;
    case WALL_CRAWLER:
        stepWallCrawler();
        break;
    case EXPLOSIONBALL:
        stepExplosionball();
        break;
    case BONE_CLOUD:
        stepBoneCloud();
        break;
    case SPARK_BALL:
        stepSparkBall();
        break;
    case ICEBOLT_BOMB:
        stepIceboltBomb();
        break;
    case TETHER:
        stepTether();
        break;
    default:
        // Giant Arrow, shrapnel, the familiar's shots and kind 45: only the common frame.
        break;
    }
}

void Projectile::stepDig()
{
    if (level != nullptr) {
        // The box's edges give the columns, its middle the row: x 30.7 and width 10 give columns 1
        // and 2. floor puts a position just left of 0 in column -1, where a bare cast would give
        // 0.
        const int column0 = static_cast<int>(std::floor(std::floor(x) / 16.f));
        const int column1 = static_cast<int>(std::floor(std::floor(x + width) / 16.f));
        const int row = static_cast<int>(std::floor(std::floor(y + height / 2.f) / 16.f));
        level->explodeTiles(column0, row, column1, row);
    }
    if (timerLeft == 0)
        lifeCountdown();
}

void Projectile::stepEmber()
{
    if (inWater)
        dead = true;
    if (level != nullptr && !isClientCopy()) {
        std::shared_ptr<Entity> event = makeParticleNetEvent(getCenter(), sf::Vector2f(1.f, 1.f), 10, 1, 1, false);
        level->addEntity(event);
    }
    if (weaves) {
        // The sideways speed is set anew from launchVx, not added to, so it swings between
        // launchVx and -launchVx, a full swing taking about 63 steps.
        vx = std::sin(static_cast<float>(age) * 0.1f) * launchVx;
        vy = launchVy;
    } else {
        vy += getGravity();
    }
    // A timer of 0 means no time limit; without that test such an ember would end on its first
    // step.
    if (timer != 0 && timerLeft == 0)
        destroy();
}

void Projectile::stepSpirit()
{
    // Searches at ages 1, 11, 21 and so on, so a spirit without a target pays for a cone search on
    // one step in ten.
    if (!target && age % 10 == 1 && level != nullptr) {
        const std::shared_ptr<Entity> candidate
            = level->getTargetsInCone(shared_from_this(), vx, vy, team, 120.f, nullptr, 0);
        if (candidate && candidate->isMonster && !candidate->dead && candidate->team == 1
            && candidate->brightness > 0.01f)
            candidate->attachTargetProjectile(shared_from_this());
    }
    const float s = std::sqrt(vx * vx + vy * vy);
    sf::Vector2f d(vx, vy);
    if (s >= 1e-9f)
        d /= s;
    speed = s;
    float a = 0.f;
    if (target) {
        speed = s + (3.5f - s) / 60.f;
        sf::Vector2f t = target->getCenter() - getCenter();
        const float length = std::sqrt(t.x * t.x + t.y * t.y);
        if (length >= 1e-9f)
            t /= length;
        // The pull grows from a tenth to full as the timer runs down. The cross product of the two
        // unit vectors is the sine of the angle between them: its sign picks the side, its size
        // the turn. A target square to the flight gives up to 0.314 radians, one straight ahead or
        // behind none.
        const float share = timer != 0 ? 1.f - static_cast<float>(timerLeft) / static_cast<float>(timer) : 1.f;
        a = std::max(share, 0.1f) * (t.y * d.x - t.x * d.y) * 0.31415927f;
    } else if (timerLeft != 0 && timerLeft != 1) {
        if (s > 1.5f)
            speed = s * 0.99f;
        a = std::sin(static_cast<float>(age) * 0.1f) * 0.3f * randomCanonical();
        // Timer values 0 and 1 don't get here, so this decrement can't itself reach the 0 that
        // ends the spirit below.
        --timerLeft;
    }
    const float ca = std::cos(a);
    const float sa = std::sin(a);
    vx = speed * (d.x * ca - d.y * sa);
    vy = speed * (d.x * sa + d.y * ca);
    if (level != nullptr && randomInt() % 10 != 0) {
        Level::RevealEvent reveal;
        reveal.kind = Level::RevealEvent::DISC;
        reveal.px = getCenterX();
        reveal.py = getCenterY();
        reveal.radius = 2.f;
        level->revealEvents.push_back(reveal);
    }
    if (timerLeft == 0)
        destroy();
}

void Projectile::stepGoreBall()
{
    // A client's copy does not end itself here: it refills its timer while alive, and once dead
    // its life just runs down.
    if (isClientCopy()) {
        if (!dead)
            timerLeft = timer;
        else
            --lifeLeft;
        return;
    }
    // The timer stays full as long as the source exists; life starts to count when it is gone.
    if (source)
        timerLeft = timer;
    else
        lifeCountdown();
}

// ---- a client's frame ----

void Projectile::interpolate()
{
    if (locallyControlled) {
        step();
        return;
    }
    // Unlike stepLaunchDelay, this does not count the delay down; the copy holds still while
    // launchDelay is positive.
    if (launchDelay > 0) {
        rotation = std::atan2(vy, vx) * RAD_TO_DEG;
        collidesWithEntities = false;
        return;
    }
    collidesWithEntities = true;
    if (stuck) {
        if (stuckIn) {
            // Turned off again after being turned on above, so the contact pass finds nothing to
            // touch while the copy sticks in a unit.
            collidesWithEntities = false;
            solid = false;
            followStuckUnit(false);
        }
        if (lifeLeft > 0)
            --lifeLeft;
    } else {
        if (ballistic)
            handleTileContact();
        // Runs before the kind's rule, the reverse of stepFlying, so it sees the velocity before
        // the rule changes it.
        alignToVelocity();
        interpolateKindRule();
        x += vx;
        y += vy;
    }
    stepEffects();
    // Comes after the move, so overlaps are tested at the new position, and before the velocity is
    // recorded for the next frame.
    clientContactPass();
    flightVx = vx;
    previousVy = vy;
    stepDamageSchedule();
}

void Projectile::clientContactPass()
{
    if (level == nullptr || level->getEntities() == nullptr)
        return;
    const std::shared_ptr<Entity> self = shared_from_this();
    const EntityList& entities = *level->getEntities();
    const sf::Vector2f centre = getCenter();
    std::shared_ptr<Unit> nearest;
    float nearestDistance = std::numeric_limits<float>::max();
    // By index, reading the length anew each time: the contact rules may add entities (events, spells).
    for (std::size_t i = 0; i < entities.size(); ++i) {
        // A copy of the pointer, not a reference: it keeps the entity alive and stays valid if a
        // contact makes the list grow.
        const std::shared_ptr<Entity> other = entities[i];
        if (!other || other.get() == this)
            continue;
        if (ignoresCollisionWith(other) || other->ignoresCollisionWith(self))
            continue;
        if (!collidesWithEntities || !other->collidesWithEntities)
            continue;
        // Units that don't overlap count too, since the nearest one is wanted for sticking below.
        // Squared distances are enough to compare.
        if (other->isUnit) {
            const sf::Vector2f delta = other->getCenter() - centre;
            const float distance = delta.x * delta.x + delta.y * delta.y;
            if (distance < nearestDistance) {
                nearestDistance = distance;
                nearest = std::static_pointer_cast<Unit>(other);
            }
        }
        const bool overlap = useSweptCollision || other->useSweptCollision ? checkCollideCcd(other) : intersects(other);
        if (overlap)
            doCollision(other);
    }
    if (!stuckIn && remoteStuckInUnit && nearest) {
        stickInto(nearest);
        if (stuckIn == nearest) {
            const sf::Vector2f unitCentre = nearest->getCenter();
            // Pulls a copy that lies outside the unit onto its edge: unit centre 100, width 20 and
            // projectile centre 116 give an excess of 6, and the centre moves to 110.
            const float excessX = std::abs(getCenterX() - unitCentre.x) - nearest->width / 2.f;
            if (excessX > 0.f)
                x += getCenterX() < unitCentre.x ? excessX : -excessX;
            const float excessY = std::abs(getCenterY() - unitCentre.y) - nearest->height / 2.f;
            if (excessY > 0.f)
                y += getCenterY() < unitCentre.y ? excessY : -excessY;
            // Recorded again after the pull, as followStuckUnit builds the position from these
            // offsets on the next frame.
            stuckOffsetX = getCenterX() - unitCentre.x;
            stuckOffsetY = getCenterY() - unitCentre.y;
        }
    }
}

// ---- services ----

void Projectile::chooseArcTarget(
    const EntitySet* ignored, const std::shared_ptr<Entity>& initialTargetEntity, float range)
{
    std::shared_ptr<Entity> chosen = initialTargetEntity;
    if (!chosen && level != nullptr)
        chosen = level->getTargetsInCone(shared_from_this(), vx, vy, team, range, ignored, 0);
    // Without a target the arc keeps its place and depth.
    if (!chosen)
        return;
    centerAt(chosen->getCenterX(), chosen->getCenterY());
    chosen->attachTargetProjectile(shared_from_this());
    depth = chosen->depth + 1;
    LOG(L_DEBUG) << "ELEC_ARC set to new target:" << static_cast<const void*>(chosen.get()) << "("
                 << Entity::getEntityStringIdentifier(chosen->type) << ")";
}

// Splits total into one hit per interval of the remaining life, so lifeLeft must be set first.
// Total 23 and lifeLeft 20 give 4 intervals, a base damage of 5 and three pattern entries of 1,
// and 4 * 5 + 3 is 23 again.
void Projectile::buildArcSegments(int total)
{
    const int intervals = lifeLeft / ARC_INTERVAL;
    arcPattern.clear();
    if (intervals > 0) {
        damage = total / intervals;
        const int extra = total % intervals;
        // Holds at least one entry, so the size() - 1 that starts the shuffle can't wrap around.
        arcPattern.assign(static_cast<std::size_t>(intervals), 0);
        std::fill_n(arcPattern.begin(), std::max(extra, 0), 1);
        // Shuffled with the game's generator.
        for (std::size_t i = arcPattern.size() - 1; i > 0; --i)
            std::swap(arcPattern[i], arcPattern[static_cast<std::size_t>(randomUniformIndex(static_cast<int>(i) + 1))]);
    } else {
        damage = 0;
    }
    // The first hit takes the last entry. getRemainingArcDamage sums from the front, so entries
    // must be used up from the back as life falls.
    arcDamage = (arcPattern.empty() ? 0 : arcPattern.back()) + damage;
}

// With lifeLeft 12, damage 5 and the pattern 1, 0, 1, 1 there are 2 intervals left: 10 plus the
// first two entries gives 11.
int Projectile::getRemainingArcDamage() const
{
    const int intervals = std::max(lifeLeft / ARC_INTERVAL, 0);
    int sum = damage * intervals;
    const std::size_t count = std::min(static_cast<std::size_t>(intervals), arcPattern.size());
    for (std::size_t i = 0; i < count; ++i)
        sum += arcPattern[i];
    return sum;
}

void Projectile::copyWeaponSprite(const std::shared_ptr<Weapon>& weapon)
{
    // Handed on as a weak pointer: the projectile owns the sprite, and a shared one held there
    // would keep the projectile alive in a cycle.
    const std::weak_ptr<SpriteEntityInterface> owner = std::static_pointer_cast<Entity>(shared_from_this());
    if (!weapon) {
        if (!laserLook)
            sprite = std::make_unique<Sprite>("items/items-weapons.png", 20, 20, -1, 0, 0.f, 0.f, false, true, owner);
        else
            sprite
                = std::make_unique<Sprite>("projectiles/sword_laser.png", 16, 16, -1, 0, 0.f, 0.f, false, false, owner);
        sprite->setPaused(true);
        return;
    }
    if (!weapon->weaponProperties) {
        sprite = std::make_unique<Sprite>(
            "projectiles/sword_laser.png", 16, 16, -1, 0, 5.f, 7.f - height / 2.f, false, false, owner);
        // Remembered for a later call without a weapon, which then picks the laser image again.
        laserLook = true;
        return;
    }
    laserLook = false;
    const int frame = weapon->sprite ? std::max(weapon->sprite->getFrame(), 0) : 0;
    mirrored = vx < 0.f;
    const bool overhead = weapon->attackScript && weapon->attackScript->isOverheadSwing;
    sf::Vector2f origin(0.f, 0.f);
    if (overhead)
        origin = weapon->getShapeCenter();
    else if (weapon->sprite)
        origin = sf::Vector2f(weapon->sprite->getOffsetX(), weapon->sprite->getOffsetY());
    sprite = std::make_unique<Sprite>("items/items-weapons.png", 20, 20, -1, 0, origin.x, origin.y, false, true, owner);
    sprite->setPaused(true);
    sprite->setFrame(frame);
    if (overhead) {
        // h is the mean of half the width and half the height; side belongs to the square inside a
        // circle of radius h. A weapon of 20 by 12 gives h 8 and a side of about 11.3.
        const float h = (weapon->width / 2.f + weapon->height / 2.f) / 2.f;
        const float side = 2.f * std::sqrt(h * h / 2.f);
        width = side;
        height = side;
        centerAt(weapon->getCenterX(), weapon->getCenterY());
        spin = mirrored ? -20.f : 20.f;
        return;
    }
    const sf::Vector2f size = weapon->getShapeSize();
    width = size.x;
    height = size.y;
    x = weapon->x;
    y = weapon->y;
    if (!weapon->sprite)
        return;
    // Replaces the value taken from vx above with the flip of the weapon's own image.
    mirrored = weapon->sprite->isFlipped();
    scale = std::abs(weapon->sprite->getScale().x);
    rotation = weapon->sprite->getRotation();
    float minX = std::numeric_limits<float>::max();
    float minY = std::numeric_limits<float>::max();
    for (const auto& shape : weapon->weaponProperties->shapes) {
        for (const sf::Vector2f& vertex : shape.vertices) {
            minX = std::min(minX, vertex.x);
            minY = std::min(minY, vertex.y);
        }
    }
    // Still the starting value, so no shape had a vertex.
    if (minX == std::numeric_limits<float>::max()) {
        minX = 0.f;
        minY = 0.f;
    }
    // For minX 3, minY -2 and width 16 the offsets are -3 and 2, or 19 and 2 when mirrored.
    laserOffsetX = mirrored ? minX + width : -minX;
    laserOffsetY = -minY;
}

// Changes the look alone: kind, size and motion stay as they were.
void Projectile::makeBlueFire()
{
    const std::weak_ptr<SpriteEntityInterface> owner = std::static_pointer_cast<Entity>(shared_from_this());
    sprite = std::make_unique<Sprite>("projectiles/fireball-blue.png", 16, 16, -1, 3, 8.f, 8.f, true, false, owner);
    blueFire = true;
}
