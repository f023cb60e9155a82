#pragma once

#include "items/ItemAttribute.h"

#include <cstdint>
#include <string>
#include <vector>

// One item a character is to receive: what to make and how the inventory takes it. Kinds are made by the items;
// until they can be, an inventory keeps the orders it was given (Inventory::orderItem), in order, so that what a
// new character was handed is known and can be filled later.
struct ItemOrder {
    // Where the item comes from.
    enum class Source : std::uint8_t {
        KIND, // an item of itemType
        RANDOM_POTION, // the run's item generator makes a random potion
        RANDOM_SCROLL, // the run's item generator makes a random scroll
    };
    // How the inventory takes it.
    enum class Take : std::uint8_t {
        PICK_UP, // into the first free grid cell (stacking with an equal item)
        EQUIP, // picked up, then equipped
        STARTING_WEAPON, // the inventory's starting weapon: owned, in the first free cell, and in use
    };

    Source source = Source::KIND;
    std::int32_t itemType = 0;
    std::int32_t count = 1;
    Take take = Take::PICK_UP;
    // Fixed attributes added to the made item, in order (merging into one of the same type).
    std::vector<ItemAttribute> attributes;
    // Replaces the item's prefix name when not empty.
    std::string prefixName;
    // The run's item generator gives the item a random name of its kind.
    bool randomName = false;
    // The item's description is rebuilt once it is made.
    bool rebuildDescription = false;
    // Where the item is made (world pixels): the receiving player's position.
    float x = 0.f;
    float y = 0.f;

    bool operator==(const ItemOrder&) const = default;
};
