#pragma once

#include "entity/EntityType.h"

#include <cstdint>
#include <memory>

class Entity;

// The record the server replicates for each entity; snapshots carry it. Entity::getEntityState fills it and
// Entity::setEntityState applies it. The six flag words belong to each class; the two status-effect words hold
// one bit per active status-effect type of a unit.
struct EntityState {
    EntityState() = default;
    // Number -1, the given type and position, every other field zero.
    EntityState(EntityType type, float x, float y);

    std::int32_t number = -1; // place in the replicated set, 0 to 1022; -1 = none
    std::int32_t type = 0; // the EntityType, 0 to 255
    float x = 0.f;
    float y = 0.f;
    float dx = 0.f;
    float dy = 0.f;
    std::uint32_t flags = 0;
    std::uint32_t flags2 = 0;
    std::uint32_t flags3 = 0;
    std::uint32_t flags4 = 0;
    std::uint32_t flags5 = 0;
    std::uint32_t flags6 = 0;
    std::uint32_t statusEffectFlags = 0;
    std::uint32_t statusEffectFlags2 = 0;
    std::uint8_t owner = 0; // per class: the holding player's index, an owner's net id, a team...
    float hp = 0.f;
    std::uint8_t specialFlags = 0; // 1 fades when dead, + 2 champion monster (set by the snapshot builder)
    std::shared_ptr<Entity> local; // kept beside the record by the receiver; never sent
};
