#include "entity/Entity.h"

#include "base/Log.h"
#include "base/SpareVectors.h"
#include "entity/EntityFactory.h"
#include "entity/EntityHandler.h"
#include "entity/Unit.h"
#include "level/Level.h"

#include <SFML/Graphics/RectangleShape.hpp>
#include <SFML/Graphics/RenderTarget.hpp>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>

namespace {

// How many broad-phase leaves entities have forgotten by leaving their level outside the entity pass (both
// engines' entities count here: a collision pass that sees a change looks for its own stale leaves).
std::atomic<std::uint32_t> forgottenLeaves { 0 };

} // namespace

CollisionBox::CollisionBox()
    : CollisionBox(-16.f, -16.f, 16.f, 16.f)
{
}

CollisionBox::CollisionBox(float boxX, float boxY, float boxWidth, float boxHeight)
    : x(boxX)
    , y(boxY)
    , width(boxWidth)
    , height(boxHeight)
    , edges { sf::Vector2f(boxWidth, 0.f), sf::Vector2f(0.f, boxHeight), sf::Vector2f(-boxWidth, 0.f),
        sf::Vector2f(0.f, -boxHeight) }
{
}

Entity::Entity(float posX, EntityType entityType, float posY, float boxWidth, float boxHeight)
    : type(entityType)
    , entityState(entityType, posX, posY)
    , x(posX)
    , y(posY)
    , width(boxWidth)
    , height(boxHeight)
    , collisionBox(posX, posY, boxWidth, boxHeight)
{
}

// What a copy keeps: the kind, position, size and the behaviour flags. What starts afresh: the replicated
// number and net id, the collision box's offsets, the tree leaf, the bounce factors, the state frame, the editor
// links and uid, the level, the awaiting-first-state mark and every link list except the resting parent, which
// the copy shares.
Entity::Entity(const Entity& other)
    : std::enable_shared_from_this<Entity>()
    , EntityHandlerInterface(other)
    , SpriteEntityInterface(other)
    , type(other.type)
    , entityState(other.type, other.x, other.y)
    , networked(other.networked)
    , locallyControlled(other.locallyControlled)
    , isClientSide(other.isClientSide)
    , isServerSide(other.isServerSide)
    , receivedUpdate(other.receivedUpdate)
    , netId(-1)
    , x(other.x)
    , y(other.y)
    , vx(other.vx)
    , vy(other.vy)
    , previousVy(other.previousVy)
    , width(other.width)
    , height(other.height)
    , altHitboxEnabled(other.altHitboxEnabled)
    , collisionBox(other.x, other.y, other.width, other.height)
    , bvhProxyId(-1)
    , hp(other.hp)
    , maxHp(other.maxHp)
    , onPlatform(other.onPlatform)
    , dropThroughPlatforms(other.dropThroughPlatforms)
    , alwaysLit(other.alwaysLit)
    , brightness(other.brightness)
    , carriesRestingChildren(other.carriesRestingChildren)
    , carryFactor(other.carryFactor)
    , resistsLift(other.resistsLift)
    , restingParent(other.restingParent)
    , useSweptCollision(other.useSweptCollision)
    , onGround(other.onGround)
    , hitCeiling(other.hitCeiling)
    , hitWallLeft(other.hitWallLeft)
    , hitWallRight(other.hitWallRight)
    , tileContactSides(other.tileContactSides)
    , invulnerable(other.invulnerable)
    , collidesWithEntities(other.collidesWithEntities)
    , solid(other.solid)
    , collidesWithTiles(other.collidesWithTiles)
    , mass(other.mass)
    , dead(other.dead)
    , removeWhenDead(other.removeWhenDead)
    , bounces(other.bounces)
    , forceFactor(other.forceFactor)
    , team(other.team)
    , depth(other.depth)
    , isMonster(other.isMonster)
    , isUnit(other.isUnit)
    , inWater(other.inWater)
    , touchingWater(other.touchingWater)
    , crushesSpikes(other.crushesSpikes)
    , clientSimulated(other.clientSimulated)
    , sourcePlayerMark(other.sourcePlayerMark)
    , creditsMode(other.creditsMode)
    , burning(other.burning)
    , pushImmovable(other.pushImmovable)
    , pushHorizontalOnly(other.pushHorizontalOnly)
    , fadesWhenDead(other.fadesWhenDead)
    , deadTicks(other.deadTicks)
{
    std::copy(std::begin(other.broadPhaseBounds), std::end(other.broadPhaseBounds), std::begin(broadPhaseBounds));
}

// The lists of linked projectiles keep their memory for the next entity that fires or draws one (an electric arc
// links itself at its first step).
Entity::~Entity()
{
    SpareVectors<std::shared_ptr<Entity>>::give(sourceProjectiles);
    SpareVectors<std::shared_ptr<Entity>>::give(targetProjectiles);
}

void Entity::setLevel(Level* newLevel)
{
    level = newLevel;
    if (newLevel != nullptr) {
        isClientSide = newLevel->isClientSide;
        isServerSide = newLevel->isServerSide;
        // The kind table decides what the server sends: every entity of a kind that clients make is replicated
        // from the moment it is in the server's world, whatever made it.
        if (isServerSide && EntityFactory::isReplicated(type))
            networked = true;
        return;
    }

    // Leaving the world: break every link, so that linked entities no longer keep each other alive.
    for (const auto& projectile : sourceProjectiles) {
        if (projectile && projectile->getProjectileLink(ProjectileLink::SOURCE) == this)
            projectile->setProjectileLink(ProjectileLink::SOURCE, nullptr);
    }
    sourceProjectiles.clear();
    for (const auto& projectile : targetProjectiles) {
        if (projectile && projectile->getProjectileLink(ProjectileLink::TARGET) == this)
            projectile->setProjectileLink(ProjectileLink::TARGET, nullptr);
    }
    targetProjectiles.clear();

    detachChildren();
    const std::vector<std::shared_ptr<Entity>> parentsCopy = parents;
    for (const auto& parent : parentsCopy)
        detachFrom(parent);
    parents.clear();

    hitCooldowns.clear();

    for (const auto& [child, counter] : restingChildren) {
        if (child)
            child->restingParent.reset();
    }
    restingParent.reset();

    carried.clear();
    carrier.reset();

    // The broad-phase leaf belongs to the level's collision pass, which the entity has left: it forgets the
    // leaf, and the next collision pass releases a leaf that its entity no longer names (or the tree is made
    // afresh with the next level). Back in a level, the entity gets a new leaf.
    if (bvhProxyId != -1) {
        bvhProxyId = -1;
        forgottenLeaves.fetch_add(1, std::memory_order_relaxed);
    }
}

std::uint32_t Entity::forgottenLeafCount()
{
    return forgottenLeaves.load(std::memory_order_relaxed);
}

EntityState& Entity::getEntityState()
{
    entityState.x = x;
    entityState.y = y;
    entityState.dx = vx;
    entityState.dy = vy;
    entityState.hp = hp;
    return entityState;
}

bool Entity::withinReceivedReach(float px, float py) const
{
    return EntityHandler::isReceivedPlace(level, px, py);
}

bool Entity::acceptsReceivedPlace(const EntityState& state, const char* reader) const
{
    if (withinReceivedReach(state.x, state.y))
        return true;
    static std::atomic<bool> logged { false };
    if (!logged.exchange(true)) {
        LOG(L_WARNING) << reader << ": refused a state whose place is not a number or out of reach";
    }
    return false;
}

void Entity::setEntityState(const EntityState& state)
{
    if (EntityHandler::isReceivedPlace(level, state.x, state.y)) {
        x = state.x;
        y = state.y;
    }
    if (std::isfinite(state.dx) && std::isfinite(state.dy)) {
        vx = state.dx;
        vy = state.dy;
    }
    if (std::isfinite(state.hp))
        hp = state.hp;
}

bool Entity::buildHealthBar(sf::RectangleShape& background, sf::RectangleShape& fill) const
{
    if (hp <= 0.f || hp == maxHp)
        return false;
    const sf::Vector2f position(x + width / 2.f - 10.f, y - 10.f);
    background.setPosition(position);
    background.setSize(sf::Vector2f(20.f, 5.f));
    background.setFillColor(sf::Color(0, 0, 0, 170));

    const float ratio = hp / maxHp;
    fill.setPosition(position + sf::Vector2f(1.f, 1.f));
    fill.setSize(sf::Vector2f(std::max(ratio, 0.f) * 18.f, 3.f));
    if (ratio > 0.5f)
        fill.setFillColor(sf::Color(0, 255, 0, 150));
    else if (ratio > 0.25f)
        fill.setFillColor(sf::Color(255, 255, 0, 150));
    else
        fill.setFillColor(sf::Color(255, 0, 0, 150));
    return true;
}

void Entity::drawHealthBar(sf::RenderTarget& target)
{
    sf::RectangleShape background;
    sf::RectangleShape fill;
    if (!buildHealthBar(background, fill))
        return;
    target.draw(background);
    target.draw(fill);
}

void Entity::applyForce(float ax, float ay)
{
    vx += forceFactor * ax;
    vy += forceFactor * ay;
}

std::string Entity::getName()
{
    return getDisplayName(type);
}

void Entity::updateHitCooldowns()
{
    for (auto it = hitCooldowns.begin(); it != hitCooldowns.end();) {
        if (--it->second <= 0)
            it = hitCooldowns.erase(it);
        else
            ++it;
    }
}

void Entity::centerAt(float cx, float cy)
{
    x = cx - width / 2.f;
    y = cy - height / 2.f;
}

void Entity::teleport(sf::Vector2f position)
{
    if (carrier) {
        // Move the whole group through its carrier, so this entity ends exactly at the position.
        carrier->teleport(sf::Vector2f(carrier->x - x + position.x, carrier->y - y + position.y));
        return;
    }
    for (const auto& other : carried) {
        if (other) {
            other->x = other->x - x + position.x;
            other->y = other->y - y + position.y;
        }
    }
    x = position.x;
    y = position.y;
}

void Entity::teleportCenter(sf::Vector2f point)
{
    const float w = altHitboxEnabled ? collisionBox.width : width;
    const float h = altHitboxEnabled ? collisionBox.height : height;
    teleport(sf::Vector2f(point.x - w / 2.f, point.y - h / 2.f));
}

void Entity::move(float dx, float dy)
{
    x += dx;
    y += dy;
    for (auto it = restingChildren.begin(); it != restingChildren.end();) {
        const std::shared_ptr<Entity>& child = it->first;
        const bool restsHere = child && child->restingParent.get() == this;
        if (child && child->y < y && restsHere && it->second <= 1) {
            child->move(dx * carryFactor, dy * carryFactor);
            ++it;
        } else {
            if (restsHere)
                child->restingParent.reset();
            it = restingChildren.erase(it);
        }
    }
}

float Entity::getGravity() const
{
    return level != nullptr ? level->gravity : 0.16f;
}

float Entity::distanceTo(const std::shared_ptr<Entity>& other) const
{
    if (!other)
        return std::numeric_limits<float>::max();
    const sf::Vector2f d = other->getCenter() - getCenter();
    return std::sqrt(d.x * d.x + d.y * d.y);
}

float Entity::manhattanDistanceTo(const std::shared_ptr<Entity>& other) const
{
    const sf::Vector2f d = other->getCenter() - getCenter();
    return std::abs(d.x) + std::abs(d.y);
}

void Entity::attachEntity(const std::shared_ptr<Entity>& child)
{
    if (!child)
        return;
    if (std::find(children.begin(), children.end(), child) != children.end()) {
        LOG(L_DEBUG) << "Entity::attachEntity: already have child!";
    }
    children.push_back(child);
    std::shared_ptr<Entity> self = shared_from_this();
    if (std::find(child->parents.begin(), child->parents.end(), self) != child->parents.end()) {
        LOG(L_DEBUG) << "Entity::attachEntity: other already has this as parent?";
    }
    child->parents.push_back(std::move(self));
}

void Entity::detachFrom(const std::shared_ptr<Entity>& parent)
{
    if (!parent)
        return;
    // Hold the parent: removing it from the list may drop the last other reference to it.
    const std::shared_ptr<Entity> keep = parent;
    const auto inParents = std::find(parents.begin(), parents.end(), keep);
    if (inParents != parents.end())
        parents.erase(inParents);
    else
        LOG(L_DEBUG) << "Entity::detachFrom: already detached from other!";

    const auto inChildren = std::find_if(keep->children.begin(), keep->children.end(),
        [this](const std::shared_ptr<Entity>& child) { return child.get() == this; });
    if (inChildren != keep->children.end())
        keep->children.erase(inChildren);
    else
        LOG(L_DEBUG) << "Entity::detachFrom: other already detached from this?";
}

void Entity::detachChildren()
{
    if (children.empty())
        return;
    // Front to back, each child detaching itself takes its first entry off the list (without a copy of the list:
    // a weapon made for a press lets go of the targets it hit here).
    const std::shared_ptr<Entity> self = shared_from_this();
    while (!children.empty()) {
        const std::shared_ptr<Entity> child = children.front();
        const std::size_t before = children.size();
        if (child)
            child->detachFrom(self);
        if (children.size() == before)
            children.erase(children.begin());
    }
}

void Entity::attachSourceProjectile(const std::shared_ptr<Entity>& projectile)
{
    if (!projectile)
        return;
    if (projectile->getProjectileLink(ProjectileLink::SOURCE) != nullptr) {
        LOG(L_INFO) << "Warning - projectile already attached to source?";
        return;
    }
    if (std::find(sourceProjectiles.begin(), sourceProjectiles.end(), projectile) != sourceProjectiles.end()) {
        LOG(L_INFO) << "Warning - source projectile already attached?";
        return;
    }
    projectile->setProjectileLink(ProjectileLink::SOURCE, shared_from_this());
    SpareVectors<std::shared_ptr<Entity>>::take(sourceProjectiles);
    sourceProjectiles.push_back(projectile);
}

void Entity::attachTargetProjectile(const std::shared_ptr<Entity>& projectile)
{
    if (!projectile)
        return;
    if (projectile->getProjectileLink(ProjectileLink::TARGET) != nullptr) {
        LOG(L_INFO) << "Warning - projectile already attached to target?";
        return;
    }
    if (std::find(targetProjectiles.begin(), targetProjectiles.end(), projectile) != targetProjectiles.end()) {
        LOG(L_INFO) << "Warning - target projectile already attached?";
        return;
    }
    projectile->setProjectileLink(ProjectileLink::TARGET, shared_from_this());
    SpareVectors<std::shared_ptr<Entity>>::take(targetProjectiles);
    targetProjectiles.push_back(projectile);
    projectile->onAttachedToTarget();
}

void Entity::detachSourceProjectile(const std::shared_ptr<Entity>& projectile)
{
    if (!projectile)
        return;
    const auto it = std::find(sourceProjectiles.begin(), sourceProjectiles.end(), projectile);
    if (it == sourceProjectiles.end()) {
        LOG(L_INFO) << "Warning - trying to detach unattached projectile source?";
        return;
    }
    const std::shared_ptr<Entity> keep = projectile;
    sourceProjectiles.erase(it);
    keep->setProjectileLink(ProjectileLink::SOURCE, nullptr);
}

void Entity::detachTargetProjectile(const std::shared_ptr<Entity>& projectile)
{
    if (!projectile)
        return;
    const auto it = std::find(targetProjectiles.begin(), targetProjectiles.end(), projectile);
    if (it == targetProjectiles.end()) {
        LOG(L_INFO) << "Warning - trying to detach unattached projectile target?";
        return;
    }
    const std::shared_ptr<Entity> keep = projectile;
    targetProjectiles.erase(it);
    keep->setProjectileLink(ProjectileLink::TARGET, nullptr);
}

void Entity::addCarried(const std::shared_ptr<Entity>& other)
{
    if (!other)
        return;
    other->carrier = shared_from_this();
    carried.push_back(other);
}

bool Entity::persistsAcrossLevels() const
{
    const auto* unit = isUnit ? dynamic_cast<const Unit*>(this) : nullptr;
    const bool heldUnit = unit != nullptr && unit->isHeld();

    // A client keeps what the server replicates, except free monsters.
    if (isReplicaFromServer())
        return !isMonster || heldUnit;
    return heldUnit || isKeptAcrossLevelsEntityType(type);
}

void Entity::onTilesExploded(int, int, int, int)
{
    if (isBrokenByExplosionsEntityType(type))
        dead = true;
}
