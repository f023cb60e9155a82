#pragma once

#include "entity/Entity.h"

#include <cstdint>

// Bits and ids in the words of a network record, shared by the kinds that pack their own.
namespace recordwords {

inline std::uint32_t bit(bool value, int position)
{
    return value ? (1u << position) : 0u;
}

inline bool hasBit(std::uint32_t word, int position)
{
    return ((word >> position) & 1u) != 0;
}

// The entity's net id as a word; -1 for none.
inline std::uint32_t netIdOf(const Entity* entity)
{
    return static_cast<std::uint32_t>(entity != nullptr ? entity->netId : -1);
}

} // namespace recordwords
