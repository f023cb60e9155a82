/*
 * Runs the passes over an entity list: step moves entities by their own rules, interpolate does
 * the client's version with networked copies, and collide brings the tree's leaves up to date and
 * handles the pairs that touch. Both movement passes send an entity through entityStep, which
 * notes its starting place in the collision box, and then through tile handling, which measures
 * the displacement from that place, so the order must hold. Both also take finished entities out
 * of the tree, the level and the list. The passes share the leaf id stored in the entity, which
 * has to name its own leaf in the given tree or be NULL_NODE.
 */
#include "entity/EntityHandler.h"

#include "base/Log.h"
#include "entity/Monster.h"
#include "entity/Unit.h"
#include "entity/bvhTree.h"
#include "level/Level.h"
#include "level/Tile.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace EntityHandler {

namespace {

// The flag is a cheap test that spares the cast for other entities. The cast still decides, so
// callers test the result for null.
Unit* asUnit(Entity& e)
{
    return e.isUnit ? dynamic_cast<Unit*>(&e) : nullptr;
}

bool isPlayerDriven(const Entity& e)
{
    return isPlayerDrivenEntityType(e.type);
}

// Takes the element out of the list; the entity no longer stands in it.
void eraseAt(EntityList& entities, std::size_t i)
{
    Entity* e = entities[i].get();
    // The mark is cleared only if it names this list; an entity that has meanwhile been marked for
    // another list keeps that mark.
    if (e != nullptr && e->getEntityListMark() == &entities)
        e->clearEntityListMark();
    // Later elements move down by one, so the loops that call this go on with the same index;
    // advancing it would pass over an entity.
    entities.erase(entities.begin() + static_cast<std::ptrdiff_t>(i));
}

// Leaves the world: no leaf and no level (which breaks every link). The leaf goes first, while the entity still
// names it; the id is reset with the leaf, so that the entity can be added again later without touching a leaf
// that has been handed to another entity since.
void leaveWorld(Entity& e, bvhTree& tree)
{
    if (e.bvhProxyId != bvhTree::NULL_NODE)
        tree.destroyProxy(e.bvhProxyId);
    e.setLevel(nullptr);
}

// Releases every leaf whose entity no longer names it: the entity left its level (Entity::setLevel with null
// forgets the leaf) without passing through the entity pass, for instance when a level is set aside. Such a leaf
// would go on colliding at the entity's old place and keep the entity alive.
void releaseForgottenLeaves(bvhTree& tree)
{
    for (std::int32_t id = 0; id < static_cast<std::int32_t>(tree.nodes.size()); ++id) {
        if (!tree.isLeafInUse(id))
            continue;
        const auto* owner = static_cast<const Entity*>(tree.nodes[static_cast<std::size_t>(id)].entity.get());
        if (owner == nullptr || owner->bvhProxyId == id)
            continue;
        // A copy is handed over so that destroyProxy cannot change the loop counter.
        std::int32_t leaf = id;
        tree.destroyProxy(leaf);
    }
}

// The dead-monster fade on a client, where the monster's own step does not run.
void fadeDeadMonster(Entity& e)
{
    if (!e.fadesWhenDead || !e.isMonster)
        return;
    if (auto* monster = dynamic_cast<Monster*>(&e))
        monster->updateDeadFade();
}

// Handles an entity beyond the level's limits, which lie a margin outside its tiles: a level 100
// tiles wide ends at 1600 plus the margin. The sides and the top pull gradually, while the bottom
// stops the entity at once and reports the fall, for players too. The level must not be null.
void handleOutOfBounds(Entity& e)
{
    const Level& level = *e.level;
    const float left = -OUT_OF_BOUNDS_MARGIN;
    const float top = -OUT_OF_BOUNDS_MARGIN;
    const float right = static_cast<float>(level.width) * 16.f + OUT_OF_BOUNDS_MARGIN;
    const float bottom = static_cast<float>(level.height) * 16.f + OUT_OF_BOUNDS_MARGIN;

    // Players are never pulled back from the sides or from above.
    if (!isPlayerDriven(e)) {
        // Only one side acts in a step, so an entity past a corner is drawn in sideways first and
        // down from the top later. Each step closes a share of the distance: at a rate of 0.5, an
        // entity 40 beyond the limit would be 20 beyond it afterwards.
        if (e.x < left)
            e.x += (left - e.x) * OUT_OF_BOUNDS_PULL;
        else if (e.x + e.width > right)
            e.x += (right - (e.x + e.width)) * OUT_OF_BOUNDS_PULL;
        else if (e.y < top)
            e.y += (top - e.y) * OUT_OF_BOUNDS_PULL;
    }

    if (e.y + e.height <= bottom)
        return;
    e.vx = 0.f;
    e.vy = 0.f;
    // Puts the lower edge back on the limit: with a limit of 1000 and a height of 30, a y of 990
    // becomes 970. The first case is for an entity that reaches past both the top and the bottom.
    e.y = e.y < top ? top : std::min(e.y, bottom - e.height);
    e.onFellOutOfLevel(level);
}

void updateWaterFlags(Entity& e)
{
    const Level& level = *e.level;
    // Taken after the entity's step but before tile collision, so it keeps the falling speed that
    // a landing may then cancel.
    e.previousVy = e.vy;
    e.inWater = level.isPointInWater(e.x + e.width * 0.5f, e.y + e.height * 0.5f);
    // A centre in water settles both flags, and the corners need no test.
    if (e.inWater) {
        e.touchingWater = true;
        return;
    }
    float left = e.x;
    float top = e.y;
    float w = e.width;
    float h = e.height;
    // The box is worked out from the entity's present position, because collisionBox.x and y still
    // hold the place where this step began.
    if (e.altHitboxEnabled) {
        left = e.x + e.collisionBox.offsetX;
        top = e.y + e.collisionBox.offsetY;
        w = e.collisionBox.width;
        h = e.collisionBox.height;
    }
    const float right = left + w;
    const float bottom = top + h;
    // The right and bottom edges lie just outside the box, hence the minus 1: a box at 0 with
    // width 16 is tested at 15, since 16 already belongs to the next tile.
    e.touchingWater = level.isPointInWater(left, bottom - 1.f) || level.isPointInWater(right - 1.f, bottom - 1.f)
        || level.isPointInWater(left, top) || level.isPointInWater(right - 1.f, top);
}

bool isLit(const Entity& e)
{
    const Level& level = *e.level;
    // Rounding down matters left of the level: a centre at -3 gives tile -1, while a plain cast
    // would give 0 and read a tile inside. A centre at 40 gives tile 2.
    const float tileX = std::floor((e.x + e.width * 0.5f) / 16.f);
    const float tileY = std::floor((e.y + e.height * 0.5f) / 16.f);
    // The order of these tests decides the corners: above the level is lit even beyond its sides,
    // and below it beyond a side follows that side's open flag.
    if (tileY < 0.f)
        return true;
    if (tileX < 0.f)
        return level.openLeft;
    if (tileX >= static_cast<float>(level.width))
        return level.openRight;
    if (tileY >= static_cast<float>(level.height))
        return false;
    const Tile* tile = level.getTile(static_cast<int>(tileX), static_cast<int>(tileY));
    return tile != nullptr && tile->light > 0;
}

void updateBrightness(Entity& e)
{
    bool lit = false;
    // Tested before alwaysLit, so that an entity dead for long enough darkens even if it is
    // otherwise always lit.
    if (e.deadTicks >= Monster::FADE_DELAY_STEPS) {
        lit = false;
    } else if (e.alwaysLit) {
        e.brightness = 1.f;
        return;
    } else {
        lit = isLit(e);
    }
    // Brightness covers a share of the remaining way on each step: with both rates at 0.1, 0.5
    // would go to 0.55 in light or 0.45 in the dark.
    if (lit)
        e.brightness += (1.f - e.brightness) * BRIGHTEN_RATE;
    else
        e.brightness -= e.brightness * DARKEN_RATE;
}

// Step 2 of collideWithTiles: the collision box takes the entity's size (unless it is an alternate hit box) and
// records this step's displacement.
void refreshCollisionBox(Entity& e)
{
    CollisionBox& box = e.collisionBox;
    if (!e.altHitboxEnabled) {
        box.width = e.width;
        box.height = e.height;
    }
    // The box position less its offset is where the entity stood when entityStep began, so this is
    // the net movement after tile collision. Starting at 100, stepping to 108 and being pushed
    // back to 104 gives 4. The box position itself is not moved on here.
    box.vx = e.x - (box.x - box.offsetX);
    box.vy = e.y - (box.y - box.offsetY);
}

bool targetableThrower(const Unit& u)
{
    return u.hurtsWhenFlung() && u.targetable;
}

} // namespace

void step(EntityList& entities, bvhTree& tree, bool serverMode)
{
    std::size_t i = 0;
    // The size is read again on each turn, so entities appended by a step are themselves stepped
    // in this same pass.
    while (i < entities.size()) {
        // A copy: stepping may append to the list and move its elements.
        const std::shared_ptr<Entity> e = entities[i];
        if (!e) {
            LOG(L_ERROR) << "EntityHandler::step"
                         << ": NULL entity! i=" << i;
            eraseAt(entities, i);
            continue;
        }
        // This comes before the death test, so on the server player-driven entities are neither
        // stepped nor removed by this pass.
        if (serverMode && isPlayerDriven(*e)) {
            ++i;
            continue;
        }
        if (e->dead && e->removeWhenDead) {
            Level* level = e->level;
            if (level != nullptr && level->levelType == Level::LEVEL_TYPE_ARENA && e->isMonster) {
                const sf::Vector2f centre(e->x + e->width * 0.5f, e->y + e->height * 0.5f);
                level->queuedArenaGateChecks.push_back(centre);
                level->queuedArenaGateChecks.push_back(centre);
            }
            leaveWorld(*e, tree);
            if (serverMode && e->tracedOnServer()) {
                LOG(L_SERVER) << "EntityHandler::step"
                              << " Removed " << entityTypeIdentifier(static_cast<int>(e->type)) << " " << e->netId
                              << " from entities.";
            }
            eraseAt(entities, i);
            continue;
        }
        // An entity without a level stays in the list but is not stepped.
        if (e->level == nullptr) {
            ++i;
            continue;
        }
        entityStep(e, false);
        collideWithTiles(e);
        ++i;
    }
}

// Moves one entity and updates what depends on its new place. With interpolating set, the entity
// follows its received states instead of running its own step. Tile collision is left to the
// caller and must come afterwards.
void entityStep(const std::shared_ptr<Entity>& entity, bool interpolating)
{
    Entity& e = *entity;
    for (auto& child : e.restingChildren)
        ++child.second;
    // Has to happen before anything moves the entity, because refreshCollisionBox later subtracts
    // this place from the final one.
    e.collisionBox.x = e.x + e.collisionBox.offsetX;
    e.collisionBox.y = e.y + e.collisionBox.offsetY;

    Unit* unit = asUnit(e);
    if (interpolating) {
        e.interpolate();
        if (unit != nullptr && !e.locallyControlled) {
            unit->updateStatusEffects();
            unit->updateHeldWeapons();
        }
        fadeDeadMonster(e);
    } else if (unit != nullptr) {
        // A frozen unit gets physics only; its own step does not run, though its status effects
        // and held weapons are still updated.
        if (unit->frozen)
            unit->applyPhysics();
        else
            e.step();
        // A unit that is dead after its step thaws at once, so the tile collision that follows
        // treats it as an ordinary unit.
        if (e.dead)
            unit->frozen = false;
        unit->updateStatusEffects();
        unit->updateHeldWeapons();
    } else {
        e.step();
    }

    // The helpers below use the level without testing it, so an entity that has left its level
    // must stop here.
    if (e.level == nullptr)
        return;
    // An interpolated copy is not pulled back or stopped here unless it is controlled locally.
    if (e.locallyControlled || !interpolating)
        handleOutOfBounds(e);
    // The step may have taken the entity out of the level (a fall-out death, a level change).
    if (e.level == nullptr)
        return;
    if (!(interpolating && e.locallyControlled))
        updateWaterFlags(e);
    updateBrightness(e);
}

// Resolves the entity against the tiles, then records the displacement. Units take the plain
// resolution even when marked for swept collision; other swept entities try the sweep first and
// fall back to the plain one when it returns false.
void collideWithTiles(const std::shared_ptr<Entity>& entity)
{
    Entity& e = *entity;
    if (e.collidesWithTiles) {
        Unit* unit = asUnit(e);
        if (unit != nullptr && unit->frozen) {
            // An ice block slides on the ground, and the unit's contact flags stay as they were.
            const bool onGround = e.onGround;
            const bool hitCeiling = e.hitCeiling;
            const bool hitWallLeft = e.hitWallLeft;
            const bool hitWallRight = e.hitWallRight;
            const bool onPlatform = e.onPlatform;
            e.resolveTileCollisions();
            if (e.onGround) {
                // Friction for the sliding block: a speed of 10 becomes 9.5 and then 9.025 on
                // successive steps on the ground.
                e.vx *= 0.95f;
                e.vy = 0.f;
            }
            e.onGround = onGround;
            e.hitCeiling = hitCeiling;
            e.hitWallLeft = hitWallLeft;
            e.hitWallRight = hitWallRight;
            e.onPlatform = onPlatform;
        } else if (unit != nullptr || !e.useSweptCollision) {
            e.resolveTileCollisions();
        } else if (!e.sweptTileCollision()) {
            e.resolveTileCollisions();
        }
    }
    // Runs for entities that ignore tiles too, and last, so that the displacement includes any
    // push from the tiles.
    refreshCollisionBox(e);
}

void interpolate(EntityList& entities, bvhTree& tree, NetIdMap& entitiesByNetId)
{
    std::size_t i = 0;
    while (i < entities.size()) {
        const std::shared_ptr<Entity> e = entities[i];
        if (!e) {
            LOG(L_ERROR) << "EntityHandler::interpolate"
                         << ": uh... for some reason e is empty?!?!?";
            eraseAt(entities, i);
            continue;
        }
        if (e->dead && e->removeWhenDead) {
            const auto filed = e->netId >= 0 ? entitiesByNetId.find(e->netId) : entitiesByNetId.end();
            // The map must hold this very object; an entry under the same id may belong to another
            // entity.
            const bool stillListed = filed != entitiesByNetId.end() && filed->second == e;
            // A dead, locally controlled copy is kept, unstepped, while either condition holds,
            // and is looked at again in the next pass.
            if (e->networked && e->locallyControlled
                && (e->receivedUpdate || (stillListed && e->copyStaysUntilReleased()))) {
                ++i;
                continue;
            }
            if (e->networked && e->netId >= 0) {
                const auto found = entitiesByNetId.find(e->netId);
                if (found != entitiesByNetId.end()) {
                    LOG(L_DEBUG) << "EntityHandler::interpolate"
                                 << ": removing net entity netId=" << e->netId << " e=" << e->getName();
                    entitiesByNetId.erase(found);
                }
                // Called while the entity still has its level and its leaf, both of which
                // leaveWorld takes away.
                e->onDestroyed();
            }
            leaveWorld(*e, tree);
            eraseAt(entities, i);
            continue;
        }
        entityStep(e, e->networked);
        // Entities that are not networked, and copies the client simulates, get full tile
        // collision. Other copies are only pushed out of tiles, and a locally controlled player
        // gets neither that nor a refreshed box here.
        if (!e->networked || e->clientSimulated) {
            collideWithTiles(e);
        } else if (!(isPlayerDriven(*e) && e->locallyControlled)) {
            if (e->collidesWithTiles)
                e->pushOutOfTiles();
            refreshCollisionBox(*e);
        }
        ++i;
    }
}

// Updates leaves, rebuilds the pairs and handles each overlap. With a restriction, only its
// entities have their leaves updated, and a pair needs at least one of them. With localOnly,
// callbacks and impact damage need a locally controlled member, but solid pairs are still pushed
// apart.
void collide(EntityList& entities, bvhTree& tree, const RestrictionSet& restriction, bool localOnly)
{
    const bool restricted = !restriction.empty();
    if (restricted) {
        for (const std::shared_ptr<Entity>& e : restriction)
            if (e)
                updateProxy(tree, e);
    } else {
        // Comparing counts keeps the scan of the whole tree to passes where some entity has
        // forgotten a leaf since this tree last looked.
        if (const std::uint32_t forgotten = Entity::forgottenLeafCount(); forgotten != tree.forgottenLeavesSeen) {
            tree.forgottenLeavesSeen = forgotten;
            releaseForgottenLeaves(tree);
        }
        for (std::size_t i = 0; i < entities.size(); ++i) {
            const std::shared_ptr<Entity>& e = entities[i];
            if (!e) {
                LOG(L_ERROR) << "EntityHandler::collide"
                             << ": NULL entity in the list at i=" << i;
                continue;
            }
            updateProxy(tree, e);
            e->listIndex = static_cast<std::int32_t>(i);
        }
    }

    // Must follow the leaf updates, since the pairs are formed from the leaves.
    tree.updatePairs();

    // Indexes, not iterators: the callbacks below must not change the cache, but a copy of each pair's
    // entities keeps them alive whatever their doCollision does.
    for (std::size_t p = 0; p < tree.pairs.size(); ++p) {
        const bvhTree::PairRecord& record = tree.pairs[p];
        if (!record.entityA || !record.entityB)
            continue;
        const std::shared_ptr<Entity> a = std::static_pointer_cast<Entity>(record.entityA);
        const std::shared_ptr<Entity> b = std::static_pointer_cast<Entity>(record.entityB);

        if (a->ignoresCollisionWith(b) || b->ignoresCollisionWith(a))
            continue;
        if (restricted && restriction.count(a) == 0 && restriction.count(b) == 0)
            continue;

        // One swept member is enough to have the whole pair tested by the swept check.
        const bool swept = a->useSweptCollision || b->useSweptCollision;
        const bool overlap = swept ? a->checkCollideCcd(b) : a->intersects(b);
        if (!overlap)
            continue;

        if (!localOnly || a->locallyControlled || b->locallyControlled) {
            // A player-driven b is called first. With a single player in the pair, the player
            // therefore comes first whichever way round the tree lists them.
            const bool carryOn = isPlayerDriven(*b) ? dispatchCollision(b, a) : dispatchCollision(a, b);
            if (!carryOn)
                continue;
            if (a->isUnit && b->isUnit) {
                Unit* unitA = asUnit(*a);
                Unit* unitB = asUnit(*b);
                if (unitA != nullptr && unitB != nullptr) {
                    // These pointers share ownership with a and b while pointing at the Unit, so
                    // the cast already made is not repeated.
                    const std::shared_ptr<Unit> sharedA(a, unitA);
                    const std::shared_ptr<Unit> sharedB(b, unitB);
                    if (targetableThrower(*unitA))
                        unitA->applyImpactDamage(sharedB);
                    if (targetableThrower(*unitB))
                        unitB->applyImpactDamage(sharedA);
                }
            }
        }

        // Swept pairs are not pushed apart, and a pair whose dispatch returned false never gets
        // this far.
        if (a->solid && b->solid && !swept)
            Entity::resolveCollision(a, b);
    }
}

// The skip question is asked only after the first entity's callback, so what that callback changes
// can affect the answer. False means the second entity was not called, and collide then leaves out
// impact damage and the push as well.
bool dispatchCollision(const std::shared_ptr<Entity>& first, const std::shared_ptr<Entity>& second)
{
    first->doCollision(second);
    if (first->collisionSkip(second))
        return false;
    second->doCollision(first);
    return true;
}

// Brings the entity's leaf in line with its state: removed if it does not collide with entities,
// created if it has none, and moved only if its bounds differ from those last recorded.
void updateProxy(bvhTree& tree, const std::shared_ptr<Entity>& entity)
{
    Entity& e = *entity;
    if (!e.collidesWithEntities) {
        if (e.bvhProxyId != bvhTree::NULL_NODE)
            tree.destroyProxy(e.bvhProxyId);
        e.bvhProxyId = bvhTree::NULL_NODE;
        return;
    }

    bvhTree::Box tight;
    if (e.altHitboxEnabled) {
        const CollisionBox& box = e.collisionBox;
        tight = { box.x, box.y, box.x + box.width, box.y + box.height };
    } else {
        tight = { e.x, e.y, e.x + e.width, e.y + e.height };
    }
    const float values[4] = { tight.minX, tight.minY, tight.maxX, tight.maxY };
    bool changed = false;
    for (int k = 0; k < 4; ++k) {
        if (e.broadPhaseBounds[k] != values[k]) {
            e.broadPhaseBounds[k] = values[k];
            changed = true;
        }
    }

    // The in-use test comes first so that the node is read only for an id the tree accepts.
    if (e.bvhProxyId != bvhTree::NULL_NODE
        && (!tree.isLeafInUse(e.bvhProxyId) || tree.nodes[e.bvhProxyId].entity.get() != static_cast<void*>(&e))) {
        // An id from another tree or from before a removal: it must not move somebody else's leaf.
        LOG(L_ERROR) << "EntityHandler::updateProxy"
                     << ": leaf " << e.bvhProxyId << " is not the leaf of " << e.getName() << "; making a new one";
        e.bvhProxyId = bvhTree::NULL_NODE;
    }

    if (e.bvhProxyId == bvhTree::NULL_NODE) {
        // The tree holds untyped pointers, and collide casts them straight back to Entity. They
        // must therefore be made from an Entity pointer, as here, not from one to a derived class.
        e.bvhProxyId = tree.createProxy(tight, std::static_pointer_cast<void>(entity));
        return;
    }
    if (changed)
        tree.moveProxy(e.bvhProxyId, tight, e.vx, e.vy);
}

// Tells whether a received position can be accepted: both numbers finite and, when there is a
// level, within its tiles plus a margin, limits included. Only the point is tested, not the
// entity's size. Without a level, finite numbers are enough.
bool isReceivedPlace(const Level* level, float px, float py)
{
    if (!std::isfinite(px) || !std::isfinite(py))
        return false;
    if (level == nullptr)
        return true;
    const float right = static_cast<float>(level->width) * 16.f + RECEIVED_MARGIN;
    const float bottom = static_cast<float>(level->height) * 16.f + RECEIVED_MARGIN;
    return px >= -RECEIVED_MARGIN && py >= -RECEIVED_MARGIN && px <= right && py <= bottom;
}

} // namespace EntityHandler
