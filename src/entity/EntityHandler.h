#pragma once

#include "entity/Entity.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>

class bvhTree;

// The per-step entity pass: stepping, interpolation, tile collision, the entity-entity collision pass and the
// removal of dead entities. Free routines without state of their own; they work on the engine's entity list,
// its broad-phase tree and, on a networked client, its map from net id to entity.
//
// Callers, once per simulation step:
//   local game:        step(list, tree, false); collide(list, tree, {}, false)
//   networked client:  interpolate(list, tree, map); the own player (and its grapple) through entityStep and
//                      collideWithTiles; collide(list, tree, {}, true)
//   server:            step(list, tree, true); each player (and its weapon) stepped and collided in a pass
//                      restricted to them; one unrestricted collide
//
// This is the only place where entities leave the world: an entity that is dead and removeWhenDead is taken
// out of the list (level cleared, leaf destroyed) by the next step or interpolate.
namespace EntityHandler {

// The set a collision pass is restricted to; empty means unrestricted. Ordered by object address.
using RestrictionSet = std::set<std::shared_ptr<Entity>>;
// The networked client's entities by net id.
using NetIdMap = std::map<std::int32_t, std::shared_ptr<Entity>>;

// Margin in pixels around the level beyond which entities are pulled back or, below it, taken out.
constexpr float OUT_OF_BOUNDS_MARGIN = 320.f;
// Share of the distance back to the margin covered per step by an entity beyond the left, right or top edge.
constexpr float OUT_OF_BOUNDS_PULL = 0.1f;
// How far outside the level a position received from the server may lie. The pass pulls what goes beyond
// OUT_OF_BOUNDS_MARGIN back a share per step and takes out what falls below, so no server's entity gets far past it.
constexpr float RECEIVED_MARGIN = 2048.f;
// Whether a received point is a finite number within RECEIVED_MARGIN of the level's box (any finite point when
// there is no level).
bool isReceivedPlace(const Level* level, float px, float py);
// Damage of falling out below the level.
constexpr std::int32_t FALL_OUT_DAMAGE = 999999;
// Per-step brightening towards 1 in light and darkening towards 0 in the dark.
constexpr float BRIGHTEN_RATE = 0.2f;
constexpr float DARKEN_RATE = 0.16666667f;

// Removes dead, removable entities and steps the others (entityStep, then collideWithTiles), in list order.
// In server mode players are neither stepped nor removed: the server steps them itself.
void step(EntityList& entities, bvhTree& tree, bool serverMode);

// One entity's step: behaviour (its step, or its interpolation on a client), out-of-bounds handling, water
// flags and brightness.
void entityStep(const std::shared_ptr<Entity>& entity, bool interpolating);

// Tile collision of one entity, then the refresh of its collision box (size and this step's displacement).
void collideWithTiles(const std::shared_ptr<Entity>& entity);

// The networked client's counterpart of step: removes dead, removable entities (erasing their net id entry and
// calling onDestroyed), interpolates replicated entities and steps the client's own ones.
void interpolate(EntityList& entities, bvhTree& tree, NetIdMap& entitiesByNetId);

// The entity-entity collision pass: refreshes the leaves (an unrestricted pass first releases every leaf whose
// entity left its level without this pass, see Entity::setLevel), brings the pair cache up to date and, for every
// overlapping pair the filter lets through, calls doCollision both ways, applies thrown-unit impacts and pushes
// solid entities apart. A non-empty restriction set limits leaf updates and pairs to pairs with a member in the
// set. With localOnly, doCollision is called only for pairs with a locally controlled entity (push-apart still
// applies). The list must hold no null entry.
void collide(EntityList& entities, bvhTree& tree, const RestrictionSet& restriction, bool localOnly);

// The two doCollision calls of one pair; false when the first one's collisionSkip ends the pair after its own
// call (a solid player whose skip-contact names the second clears it; the second's doCollision is not called).
bool dispatchCollision(const std::shared_ptr<Entity>& first, const std::shared_ptr<Entity>& second);

// Keeps the entity's leaf in the tree: destroyed when the entity no longer collides with entities, created
// when it has none, moved when its hit box left the leaf's fat box.
void updateProxy(bvhTree& tree, const std::shared_ptr<Entity>& entity);

} // namespace EntityHandler
