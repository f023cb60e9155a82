#pragma once

// What the player's fighting asks of the items it wears.
#include "items/Item.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>

// The worn equipment slot whose explosion affinity shields from blasts and makes thrown bombs hit harder.
constexpr std::size_t EXPLOSION_AFFINITY_SLOT = 3;

// Whether the item (none carries nothing) has an attribute of the type.
inline bool carriesAttribute(const std::shared_ptr<Item>& item, std::int32_t attributeType)
{
    return item
        && std::any_of(item->attributes.begin(), item->attributes.end(),
            [attributeType](const ItemAttribute& attribute) { return attribute.type == attributeType; });
}
