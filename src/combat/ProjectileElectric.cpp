// The flight routines of the electric kinds: the lightning arc that jumps from its source to its target, the charged
// orb that crawls along walls, the spark ball, and the lightning aura any projectile with lightning build-up wears.
// Their pictures are live arcs (SpecialEffect kind 1) kept in lightningEffect. Also the makers of electric arcs that
// units (lightning build-up) and levels (electrified water) call without knowing the projectile.
#include "combat/ProjectileElectric.h"

#include "base/Geometry.h"
#include "base/Random.h"
#include "combat/Projectile.h"
#include "combat/SpecialEffect.h"
#include "combat/Weapon.h"
#include "entity/DamageInfo.h"
#include "entity/Unit.h"
#include "level/Level.h"
#include "net/events/NetEvent.h"
#include "player/Player.h"
#include "resources/ResourceManager.h"
#include "resources/audio/ESound.h"
#include "resources/gfx/Sprite.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

constexpr float PI = 3.14159265358979f;
// Reach in tiles of the water an arc electrifies.
constexpr int WATER_REACH = 5;
// Arcs of electrified water hit every side, like traps.
constexpr int WATER_ARC_TEAM = 3;
constexpr const char* LOOP_SOUND = "misc/electric_arc_loop.wav";

struct ArcLook {
    bool thin = false;
    int period = 0; // 0: the effect's default
    int fadePeriod = 0;
};

// Moves the projectile's arc to run from a to b, or makes it there (thin as asked, never doubled or held to a
// line) and applies the periods the look gives. Nothing without a level.
void placeArc(Projectile& projectile, sf::Vector2f a, sf::Vector2f b, const ArcLook& look)
{
    if (projectile.lightningEffect) {
        SpecialEffect& arc = *projectile.lightningEffect;
        arc.x = a.x;
        arc.y = a.y;
        arc.endX = b.x;
        arc.endY = b.y;
        return;
    }
    if (projectile.level == nullptr)
        return;
    auto arc = std::allocate_shared<SpecialEffect>(RecyclingAllocator<SpecialEffect>(), a.x, a.y, SpecialEffect::ARC, b.x, b.y);
    arc->thin = look.thin;
    arc->doubleBolt = false;
    arc->maxDeviation = 0.f;
    projectile.lightningEffect = arc;
    std::shared_ptr<Entity> added = arc;
    projectile.level->addEntity(added);
    if (look.period != 0)
        arc->period = look.period;
    if (look.fadePeriod != 0)
        arc->fadePeriod = look.fadePeriod;
}

void finishArc(Projectile& projectile)
{
    if (!projectile.lightningEffect)
        return;
    Projectile::finishEffect(*projectile.lightningEffect);
    projectile.lightningEffect.reset();
}

// The orb's hum while it has at least 16 steps left; stopped and released after that.
void loopHum(Projectile& projectile)
{
    const sf::Vector2f centre = projectile.getCenter();
    if (projectile.timerLeft >= 16) {
        if (!projectile.loopSound)
            projectile.loopSound = ResourceManager::playSound(LOOP_SOUND, true, centre.x, centre.y, true);
        if (projectile.loopSound) {
            // The game places its own sounds: the audio library's position is not used.
            projectile.loopSound->x = centre.x;
            projectile.loopSound->y = centre.y;
            projectile.loopSound->updatePosition();
        }
    } else if (projectile.loopSound) {
        projectile.loopSound->stop();
        projectile.loopSound.reset();
    }
}

void revealAround(Projectile& projectile)
{
    if (projectile.level == nullptr)
        return;
    Level::RevealEvent reveal;
    reveal.kind = Level::RevealEvent::DISC;
    reveal.px = projectile.getCenterX();
    reveal.py = projectile.getCenterY();
    reveal.radius = 3.f;
    reveal.visit = true;
    projectile.level->revealEvents.push_back(reveal);
}

// Registers the arc with itself for whichever end has nobody, keeping its velocity (an arc stops when something
// takes it as aimed at itself).
void linkToItself(Projectile& arc)
{
    const std::shared_ptr<Entity> self = arc.shared_from_this();
    if (!arc.source)
        self->attachSourceProjectile(self);
    if (!arc.target) {
        const sf::Vector2f velocity(arc.vx, arc.vy);
        self->attachTargetProjectile(self);
        arc.setVelocity(velocity);
    }
}

// Whether the unit already has a live electric arc aimed at it.
bool carriesArc(const Unit& unit)
{
    return std::any_of(unit.targetProjectiles.begin(), unit.targetProjectiles.end(), [](const auto& projectile) {
        const auto* arc = dynamic_cast<const Projectile*>(projectile.get());
        return arc != nullptr && arc->projectileType == Projectile::ELEC_ARC && !arc->dead;
    });
}

} // namespace

void Projectile::stepElecArc()
{
    if (!isClientCopy()) {
        if (age == 0 && level != nullptr) {
            std::shared_ptr<Entity> sound = makeSoundNetEvent("misc/electricity.wav", getCenter(), playerIndexByte);
            level->addEntity(sound);
            if (electrifiesWater)
                level->electrifyWater(getCenterX(), getCenterY(), WATER_REACH, lifeLeft, getRemainingArcDamage());
        }
        if (timerLeft == 0) {
            if (lifeLeft == 0) {
                finishArc(*this);
                destroy();
                return;
            }
            --lifeLeft;
        } else if (timerLeft > 0) {
            --timerLeft;
        }
        linkToItself(*this);
        if (target.get() == this) {
            // Nothing to cling to: it drifts with its velocity, or flickers on the spot.
            if (vx == 0.f && vy == 0.f) {
                const float jx = (randomCanonical() - 0.5f) * 3.f;
                const float jy = (randomCanonical() - 0.5f) * 3.f;
                x += jx;
                y += jy;
            }
        } else {
            centerAt(target->getCenterX(), target->getCenterY());
        }
        // A weapon's arc starts at the struck target once the weapon's attack is over.
        if (source && source->type == EntityType::WEAPON) {
            const auto* weapon = dynamic_cast<const Weapon*>(source.get());
            if (weapon != nullptr && !weapon->isAttacking()) {
                const std::shared_ptr<Entity> self = shared_from_this();
                const std::shared_ptr<Entity> holder = source;
                holder->detachSourceProjectile(self);
                if (target)
                    target->attachSourceProjectile(self);
            }
        }
    }

    if (dead || isServerSide)
        return;
    linkToItself(*this);
    sf::Vector2f a;
    sf::Vector2f b;
    if (target->distanceTo(source) >= 10.f) {
        a = source->getCenter();
        b = getCenter();
    } else {
        // Source and target together: the arc flickers on an ellipse around them.
        const sf::Vector2f centre = source->getCenter();
        const float rx = target->width / 2.f + 5.f;
        const float ry = target->height / 2.f + 5.f;
        const float p = 2.f * PI * randomCanonical();
        const float q = p + PI / 2.f + PI * randomCanonical();
        b = centre + sf::Vector2f(std::sin(p) * rx, std::cos(p) * ry);
        a = centre + sf::Vector2f(std::sin(q) * rx, std::cos(q) * ry);
    }
    placeArc(*this, a, b, ArcLook {});
}

void Projectile::stepWallCrawler()
{
    if (vx != 0.f && vy != 0.f) {
        destroy(); // it only ever moves along one axis
        return;
    }
    const sf::Vector2i d(vx > 0.f ? 1 : (vx < 0.f ? -1 : 0), vy > 0.f ? 1 : (vy < 0.f ? -1 : 0));
    const sf::Vector2i crawl(crawlTileX, crawlTileY);
    const sf::Vector2i wall(crawlWallTileX, crawlWallTileY);
    const sf::Vector2i next = crawl + d;

    const int elapsed = timer - timerLeft;
    const float sp = elapsed < 23 ? 2.f * std::max(static_cast<float>(elapsed * elapsed) / 529.f, 0.01f) : 2.f;

    const sf::Vector2i centreTile(worldToTile(getCenterX()), worldToTile(getCenterY()));
    if (centreTile == next && level != nullptr) {
        const bool front = level->isTileSolid(next.x, next.y);
        const bool side = level->isTileSolid(wall.x + d.x, wall.y + d.y);
        sf::Vector2i direction = d;
        if (!front && !side) {
            // Outer corner: round it, keeping the same wall tile.
            direction = wall - crawl;
            const sf::Vector2i turned = next + direction;
            crawlTileX = turned.x;
            crawlTileY = turned.y;
        } else if (!front) {
            // Along a straight wall.
            crawlTileX = next.x;
            crawlTileY = next.y;
            crawlWallTileX = wall.x + d.x;
            crawlWallTileY = wall.y + d.y;
        } else {
            // Inner corner: the wall ahead becomes the wall it clings to.
            pushOutOfTiles();
            crawlWallTileX = crawl.x + d.x;
            crawlWallTileY = crawl.y + d.y;
            direction = crawl - wall;
        }
        vx = static_cast<float>(direction.x) * sp;
        vy = static_cast<float>(direction.y) * sp;
    } else {
        vx = static_cast<float>(d.x) * sp;
        vy = static_cast<float>(d.y) * sp;
    }

    revealAround(*this);
    if (!isClientCopy() && timer != 0 && timerLeft == 0)
        destroy();
    if (!isServerSide) {
        loopHum(*this);
        if (sprite) {
            sprite->setAlpha(static_cast<std::uint8_t>(std::min(1.f, static_cast<float>(timerLeft) / 30.f) * 100.f));
            sprite->setRotation(static_cast<float>(age) * 2.f);
        }
    }
}

void Projectile::stepSparkBall()
{
    revealAround(*this);
    if (onGround || hitCeiling || hitWallLeft || hitWallRight)
        timerLeft = 0;
    if (!isClientCopy() && timer != 0 && timerLeft == 0) {
        destroy();
        finishArc(*this);
    }
    if (!isServerSide)
        loopHum(*this);
    if (dead || isServerSide)
        return;
    // A short crackle trailing behind it.
    const float a = 2.f * PI * randomCanonical();
    const sf::Vector2f u(std::cos(a), std::sin(a));
    const sf::Vector2f v(vx, vy);
    const sf::Vector2f centre = getCenter();
    const sf::Vector2f from = centre + u + v;
    const sf::Vector2f to = centre + 2.f * u - (3.f + 5.f * randomCanonical()) * v;
    placeArc(*this, from, to, ArcLook { .period = 3, .fadePeriod = 3 });
}

void Projectile::updateLightningAura()
{
    if (dead)
        return;
    const float a = 2.f * PI * randomCanonical();
    const sf::Vector2f centre = getCenter();
    const sf::Vector2f from = centre + sf::Vector2f(std::sin(a), std::cos(a)) * 6.f;
    const sf::Vector2f to = centre + sf::Vector2f(std::sin(a - PI), std::cos(a - PI)) * 6.f + sf::Vector2f(vx, vy);
    placeArc(*this, from, to, ArcLook { .thin = true, .period = 1, .fadePeriod = 1 });
}

std::shared_ptr<Entity> makeBuildupArc(
    float x, float y, int direction, int team, const std::shared_ptr<Entity>& instigator)
{
    auto arc = std::make_shared<Projectile>(x, y, static_cast<float>(direction), 0.f, Projectile::ELEC_ARC, team, 1,
        static_cast<int>(DamageType::ELECTRIC), nullptr, Projectile::DEFAULT_TARGET_RANGE,
        std::dynamic_pointer_cast<Player>(instigator), nullptr);
    arc->setInstigator(instigator);
    return arc;
}

std::shared_ptr<Entity> makeWaterArc(Level& level, const std::shared_ptr<Unit>& unit, int life, int total)
{
    if (!unit || carriesArc(*unit))
        return nullptr;
    const sf::Vector2f centre = unit->getCenter();
    auto arc = std::make_shared<Projectile>(centre.x, centre.y, 0.f, 0.f, Projectile::ELEC_ARC, WATER_ARC_TEAM, 1,
        static_cast<int>(DamageType::ELECTRIC), nullptr, Projectile::DEFAULT_TARGET_RANGE, nullptr, unit);
    // The water's own arcs do not electrify the water again.
    arc->electrifiesWater = false;
    std::shared_ptr<Entity> added = arc;
    level.addEntity(added);
    if (arc->target != unit) {
        if (arc->target)
            arc->target->detachTargetProjectile(arc);
        unit->attachTargetProjectile(arc);
    }
    unit->attachSourceProjectile(arc);
    arc->centerAt(centre.x, centre.y);
    arc->lifetime = std::max(life, 0);
    arc->lifeLeft = arc->lifetime;
    arc->buildArcSegments(total);
    return arc;
}

void registerElectricArcMakers()
{
    Unit::setArcMaker(&makeBuildupArc);
    Level::feelHooks.makeElectricArc = &makeWaterArc;
}
