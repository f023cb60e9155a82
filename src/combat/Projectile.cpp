/*
 * Carries a projectile through the parts of its life that all kinds share: creation, joining and
 * leaving a level, sticking, and its end. The constructor only stores the launch values; setLevel
 * passes the stored target data to the kind set-up once there is a level, and on leaving undoes
 * the links to units, items and other entities. stickInto and removeFromOwner keep stuckIn and the
 * unit's ownedProjectiles list in agreement. onDestroyed turns the kind into particles, sounds or
 * a web, which it adds to the level as entities.
 */
#include "combat/Projectile.h"

#include "base/Log.h"
#include "combat/SpellEntity.h"
#include "entity/EntityFactory.h"
#include "entity/Unit.h"
#include "items/Item.h"
#include "level/Level.h"
#include "net/events/NetEvent.h"
#include "net/events/ParticleNetEvent.h"
#include "player/Player.h"
#include "resources/audio/ESound.h"
#include "resources/gfx/Sprite.h"

#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/Vertex.hpp>

#include <algorithm>
#include <cmath>
#include <string>

namespace {

constexpr float DEG_TO_RAD = 3.14159265f / 180.f;
// The same value that playerIndexByte holds when no player is credited.
constexpr std::uint8_t NO_PLAYER_INDEX = 4;

// The display names of kinds 0 to 45; empty where a kind has no name of its own.
constexpr const char* TYPE_NAMES[Projectile::TYPE_COUNT] = { "Arrow", "Giant Arrow", "Bomb Arrow", "Arrow Trap",
    "Fireball", "Meteor", "Bug Shrapenl", "Block Trap", "Energy One", "Energy Two", "Worm Shot", "Potion", "Icebolt",
    "Icebolt2", "Bomb", "Snowball", "Throwing Dagger", "Elec Arc", "Sword Laser", "Web Ball", "Harpy Feather", "Bone",
    "Boulder", "Punch", "Magic Missile", "Pestilence", "Poison Cloud", "Dig", "Cultist", "Ember", "Magic Arrow",
    "Boomerang", "Spirit", "Gore Ball", "Water Jet", "Tiki Dart", nullptr, "Explosionball", "Magic Shield", "Seed",
    "Needle", "Bone Cloud", nullptr, "Icebolt Bomb", nullptr, "Unknown" };

// A network particle burst over a box, added to the level.
void burst(
    Level& level, sf::Vector2f position, sf::Vector2f size, int kind, int count, int parameter, bool flag = false)
{
    std::shared_ptr<Entity> event = makeParticleNetEvent(position, size, kind, count, parameter, flag);
    level.addEntity(event);
}

// UNKNOWN matters here: setLevel skips the kind set-up for it, so a copy that joins a level before
// its kind is known is not set up as the wrong one.
std::shared_ptr<Entity> makeProjectileFromState(const EntityFactory::Making& making)
{
    // A client copy: the first record sets the kind (and runs its set-up) and everything else.
    return std::make_shared<Projectile>(making.x, making.y, 0.f, 0.f, Projectile::UNKNOWN, 2, 0, 0, nullptr,
        Projectile::DEFAULT_TARGET_RANGE, nullptr, nullptr);
}

} // namespace

// The launch velocity is kept three ways: vx and vy change in flight, flightVx and previousVy hold
// the flight direction for sticking, and launchVx and launchVy record the start. A velocity of (3,
// 4) gives launchSpeed 5.
Projectile::Projectile(float x, float y, float vx, float vy, std::uint8_t kind, int team, int damage, int damageType,
    const EntitySet* ignored, float targetRange, std::shared_ptr<Player> player, std::shared_ptr<Entity> initialTarget)
    : Entity(x, EntityType::PROJECTILE, y, 6.f, 6.f)
    , projectileType(kind)
    , damage(damage)
    , damageType(damageType)
    , flightVx(vx)
    , player(std::move(player))
    , initialTarget(std::move(initialTarget))
    , targetRange(targetRange)
    , launchSpeed(std::sqrt(vx * vx + vy * vy))
    , launchVx(vx)
    , launchVy(vy)
{
    this->team = team;
    this->vx = vx;
    this->vy = vy;
    previousVy = vy;
    useSweptCollision = true;
    networked = true;
    clientSimulated = true;
    // Copied, so the caller's set may go away before setLevel uses it. The entries are bare
    // addresses and keep no entity alive.
    if (ignored != nullptr)
        ignoredEntities = *ignored;
}

// Leaves the team, the velocity and the collision and network flags as Entity sets them, unlike
// the constructor above.
Projectile::Projectile(float x, float y, float width, float height, int kind)
    : Entity(x, EntityType::PROJECTILE, y, width, height)
    , projectileType(static_cast<std::uint8_t>(kind))
    , damage(0)
    , damageType(0)
    , flightVx(0.f)
    , targetRange(DEFAULT_TARGET_RANGE)
    , launchSpeed(0.f)
    , launchVx(0.f)
    , launchVy(0.f)
{
}

Projectile::~Projectile()
{
    sprite.reset();
    // The sound is stopped before it is released: the pointer is shared, so dropping this
    // reference alone need not end the loop.
    if (loopSound) {
        loopSound->stop();
        loopSound.reset();
    }
}

std::string Projectile::getTypeName(int kind)
{
    // The range tests must come first, as the last test indexes the table. A null entry must not
    // reach the return below, since a std::string cannot be built from null.
    if (kind < 0 || kind >= TYPE_COUNT || TYPE_NAMES[kind] == nullptr)
        return "Unknown Projectile";
    return TYPE_NAMES[kind];
}

// Gives the player and not the instigator member, which setInstigator sets separately. The result
// is null without a player, and after the projectile has left its level.
std::shared_ptr<Entity> Projectile::getHitInstigator() const
{
    return player;
}

void Projectile::setLevel(Level* newLevel)
{
    Entity::setLevel(newLevel);
    if (newLevel != nullptr) {
        // This runs on each call with a level, after Entity::setLevel has stored it. Moving a
        // projectile to another level therefore runs its kind set-up again.
        if (projectileType != UNKNOWN)
            setupType(&ignoredEntities, initialTarget, targetRange);
        return;
    }
    // Needs a shared pointer that owns the projectile; shared_from_this throws otherwise.
    const std::shared_ptr<Entity> self = shared_from_this();
    if (potionItem)
        potionItem->dead = true;
    // Must come before the references are dropped: the unit's list and stuckIn hold each other by
    // shared pointer, and that ring would keep both alive.
    if (stuckIn)
        removeFromOwner();
    // source and target are told while the pointers are still set; the resets further down would
    // lose the way to them.
    if (source)
        source->detachSourceProjectile(self);
    if (target)
        target->detachTargetProjectile(self);
    // Only the authority's side ends the item; a client copy just drops its reference.
    if (storedItem && !isClientCopy()) {
        LOG(L_DEBUG) << "Projectile::setLevel"
                     << ": killing storedItem!";
        storedItem->dead = true;
        storedItem->removeWhenDead = true;
    }
    potionItem.reset();
    source.reset();
    target.reset();
    storedItem.reset();
    instigator.reset();
    hitEntities.clear();
    visitedTargets.clear();
    affectedEntities.clear();
    player.reset();
    if (lightningEffect) {
        finishEffect(*lightningEffect);
        lightningEffect.reset();
    }
}

void Projectile::stickInto(const std::shared_ptr<Unit>& unit)
{
    if (!unit)
        return;
    // Has to precede the assignments below, because removeFromOwner clears anchored and stuck.
    if (stuckIn)
        removeFromOwner();
    weightless = false;
    anchored = true;
    collidesWithEntities = false;
    solid = false;
    stuckIn = unit;
    // The pose and the unit's facing at the moment of impact are saved as a reference for
    // following the unit later.
    stuckMirrored = mirrored;
    stuckFacing = unit->facingLeft;
    stuckRotation = rotation;
    stuck = true;
    stuckOffsetX = getCenterX() - unit->getCenterX();
    stuckOffsetY = getCenterY() - unit->getCenterY();
    // Past the unit's centre on an axis: it sits a little deeper.
    if ((flightVx > 0.f && stuckOffsetX > 0.f) || (flightVx < 0.f && stuckOffsetX < 0.f))
        stuckOffsetX *= 0.75f;
    // Flying down and already 8 pixels below the centre, the offset becomes 6. Flying down but
    // still 8 above it, the offset stays -8.
    if ((previousVy > 0.f && stuckOffsetY > 0.f) || (previousVy < 0.f && stuckOffsetY < 0.f))
        stuckOffsetY *= 0.75f;
    const std::shared_ptr<Entity> self = shared_from_this();
    // Keeps the unit's list free of duplicates if the projectile is already in it.
    if (std::find(unit->ownedProjectiles.begin(), unit->ownedProjectiles.end(), self) == unit->ownedProjectiles.end())
        unit->ownedProjectiles.push_back(self);
    if (target) {
        // The local copy keeps the old target alive through the call, even if detaching clears the
        // target member.
        const std::shared_ptr<Entity> oldTarget = target;
        oldTarget->detachTargetProjectile(self);
        unit->attachTargetProjectile(self);
    }
}

void Projectile::removeFromOwner()
{
    if (!stuckIn)
        return;
    // Moving the pointer out empties stuckIn at once, while the local one keeps the unit alive as
    // its list is edited.
    const std::shared_ptr<Unit> unit = std::move(stuckIn);
    stuckIn.reset();
    auto& list = unit->ownedProjectiles;
    list.erase(std::remove_if(list.begin(), list.end(),
                   [this](const std::shared_ptr<Entity>& entry) { return entry.get() == this; }),
        list.end());
    // Clears the stuck state and the old contact marks. collidesWithEntities and solid keep the
    // false that stickInto gave them.
    anchored = false;
    stuck = false;
    onGround = false;
    hitCeiling = false;
    hitWallLeft = false;
    hitWallRight = false;
}

void Projectile::stickIfInsideWall()
{
    // A centre at or above the level's top edge is left alone. Without this, a slightly negative y
    // such as -5 would truncate to tile row 0.
    if (level == nullptr || getCenterY() <= 0.f)
        return;
    // 0.0625 is 1/16, for tiles of 16 pixels: a centre at 40 lies in tile 2.
    const int tileX = static_cast<int>(getCenterX() * 0.0625f);
    const int tileY = static_cast<int>(getCenterY() * 0.0625f);
    if (!level->isTileSolid(tileX, tileY))
        return;
    // The side is read from vx, so this must precede the zeroing below. A purely vertical flight
    // counts as a left wall.
    if (vx > 0.f)
        hitWallRight = true;
    else
        hitWallLeft = true;
    vx = 0.f;
    vy = 0.f;
    flightVx = 0.f;
    previousVy = 0.f;
    // stuck with an empty stuckIn means held by a wall and not by a unit.
    stuck = true;
    collidesWithTiles = false;
}

void Projectile::onDestroyed()
{
    if (isClientCopy() || level == nullptr)
        return;
    Level& here = *level;
    const sf::Vector2f box(x, y);
    const sf::Vector2f size(width, height);
    const sf::Vector2f centre = getCenter();
    const sf::Vector2f dot(1.f, 1.f);
    auto sound = [&](const char* name) {
        // The name goes into a text the thread keeps for it: an arrow's end makes no allocation for its sound.
        thread_local std::string soundName;
        soundName.assign(name);
        std::shared_ptr<Entity> event = makeSoundNetEvent(soundName, centre, NO_PLAYER_INDEX);
        here.addEntity(event);
    };
    // A shadow shot ends in this one burst whatever its kind: no sound, and no web from a web
    // ball.
    if (shadow) {
        burst(here, sf::Vector2f(x - width, y - height), sf::Vector2f(2.f * width, 2.f * height), 3, 50, 0);
        return;
    }
    switch (projectileType) {
    case ARROW:
    case GIANT_ARROW:
    case ARROW_TRAP: {
        // An arrow that turns into an item does not also break into pieces.
        if (dropsAsItem)
            break;
        // A mirrored sprite points the opposite way, so a rotation of 30 degrees becomes 210. With
        // angle 0 and the centre at x 100, the three pieces appear at 103, 92 and 96.
        const float angle = (rotation + (mirrored ? 180.f : 0.f)) * DEG_TO_RAD;
        const sf::Vector2f d(std::cos(angle), std::sin(angle));
        burst(here, centre + 3.f * d, dot, 26, 1, 2);
        burst(here, centre - 8.f * d, dot, 26, 1, 1);
        burst(here, centre - 4.f * d, dot, 26, 1, 0);
        sound("player/arrow_hit1.wav");
        break;
    }
    case FIREBALL:
        burst(here, box, size, blueFire ? 6 : 5, 30, 1);
        break;
    case METEOR:
        burst(here, box, size, 5, 30, 1);
        break;
    case WORM_SHOT:
        burst(here, box, size, 42, 1, 0);
        burst(here, box, size, 1, 30, 43690);
        break;
    case POTION:
        potionItem.reset();
        break;
    case ICEBOLT:
    case ICEBOLT2:
    case ICEBOLT_BOMB:
        burst(here, centre, dot, 22, 25, 1);
        break;
    case SNOWBALL:
        burst(here, centre, dot, 34, 25, 1);
        break;
    case SWORD_LASER:
        burst(here, box, size, 56, 20, 0);
        sound("misc/laser_beam3.wav");
        break;
    case WEB_BALL: {
        std::shared_ptr<Entity> caster;
        // The web gets a caster only when the player is a unit; otherwise the caster is null.
        if (player && player->isUnit)
            caster = player;
        std::shared_ptr<Entity> web
            = std::make_shared<SpellEntity>(SpellEntity::WEB, 2, centre.x, centre.y, false, caster);
        here.addEntity(web);
        break;
    }
    case BOULDER:
        burst(here, box, size, 2, 20, 0);
        burst(here, box, size, 3, 5, 0);
        break;
    case MAGIC_MISSILE:
    case MAGIC_ARROW:
        burst(here, box, size, 9, 15, 0);
        break;
    case CULTIST:
        burst(here, centre - sf::Vector2f(5.f, 5.f), sf::Vector2f(5.f, 5.f), 6, 10, 0, true);
        break;
    case EMBER:
        burst(here, box, size, 5, 1, 0);
        break;
    case SPIRIT:
        burst(here, box, size, 9, 6, 1);
        break;
    case EXPLOSIONBALL:
        burst(here, box, size, 25, 10, 1);
        break;
    // Kinds without a case, such as bombs, needles and boomerangs, add nothing here.
    default:
        break;
    }
}

void Projectile::drawEditorInfo(sf::RenderTarget& renderTarget)
{
    if (!target)
        return;
    const sf::Vertex line[2] = { sf::Vertex(getCenter(), sf::Color(0, 255, 0, 255)),
        sf::Vertex(target->getCenter(), sf::Color(255, 0, 0, 255)) };
    renderTarget.draw(line, 2, sf::Lines);
}

// Ties the entity type to makeProjectileFromState, so the factory can build a projectile from a
// network state. The mask marks bit 6 and the top eight bits, 24 to 31, as paced by the copy
// itself.
void registerProjectileKind()
{
    // A copy in flight counts its own launch delay down and turns with its own path (it takes the rotation once stuck).
    EntityFactory::registerKind(EntityType::PROJECTILE,
        { .make = &makeProjectileFromState, .fromNetwork = true, .networkNamed = true,
            .copyPacedBits = { (1u << 6) | 0xFF000000u } });
}
