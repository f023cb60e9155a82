#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class Entity;
class Item;

// A player's items. So far only what the player itself keeps through a level change exists: the owner
// reference, the fixed fist item and the equipment entries; the grid, equipping, dropping and the item events
// join it with the items.
class Inventory {
public:
    // One equipment entry: the item equipped there, or null.
    struct EquipSlot {
        std::shared_ptr<Item> item;
    };

    // The item type of the fixed fist item every inventory keeps.
    static constexpr std::int32_t UNARMED_ITEM_TYPE = 231;

    // The player the inventory belongs to; set when the player enters a level.
    std::weak_ptr<Entity> owner;
    // The fixed fist item (type UNARMED_ITEM_TYPE). Null until items can be made; the player binds it to
    // itself on entering a level when it exists.
    std::shared_ptr<Item> unarmedItem;
    // The equipment entries, in slot order; the first holds the item worn in the body slot.
    std::vector<EquipSlot> equipSlots;

    // The number of cursed items among the equipped items.
    std::int32_t countEquippedCursedItems() const;
};
