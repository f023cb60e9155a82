#pragma once

#include "items/ItemOrder.h"

#include <cstdint>
#include <memory>
#include <utility>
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

    // ---- new character set-up, progression and skill bookkeeping ----
    // Items the inventory was asked to take, in order (a new character's kit, a random consumable). The items
    // fill them once item kinds can be made; until then they record what the character was handed.
    std::vector<ItemOrder> itemOrders;
    void orderItem(ItemOrder order) { itemOrders.push_back(std::move(order)); }
    // Unequips every equipped item and drops it where its owner stands (no owner: where it is); orders not yet
    // filled go with the character they were for.
    void dropAll();
    // ---- end of new character set-up, progression and skill bookkeeping ----
};
