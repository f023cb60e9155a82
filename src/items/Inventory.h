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

    // ---- collision, contact, teleports and small services ----
    static constexpr int GRID_COLUMNS = 7;
    static constexpr int GRID_ROWS = 5;
    // The item grid, grid[column][row]; null for a free cell.
    std::shared_ptr<Item> grid[GRID_COLUMNS][GRID_ROWS];
    // Some grid cell holds an item of the type.
    bool hasItemOfType(std::int32_t itemType) const;
    // Puts a free level item into the grid: into the cell (column, row), or with (-1, -1) into the first free
    // cell row by row. The item then belongs to the inventory's owner. False (nothing changes) for an item that
    // is owned, held or stored already, or when the cell is taken or outside the grid or no cell is free.
    // flagA and flagB travel with the networked item event of the pick-up, which comes with the item actions.
    bool pickUp(const std::shared_ptr<Item>& item, std::int32_t flagA, std::int32_t flagB, int column, int row);
    // ---- end of collision, contact, teleports and small services ----
    // ---- thrown items caught again ----
    // Some grid cell is free.
    bool hasFreeSlot() const;
    // Equipping and quick-slotting come with the inventory's equipment actions: until then the item stays in the
    // grid cell it was picked up into, and the first call logs a WARNING.
    void equipItem(const std::shared_ptr<Item>& item);
    void quickSlotItem(const std::shared_ptr<Item>& item);
    // ---- end of thrown items caught again ----
    // ---- new character set-up, progression and skill bookkeeping ----
    // Items the inventory was asked to take, in order (a new character's kit, a random consumable). The items
    // fill them once item kinds can be made; until then they record what the character was handed.
    std::vector<ItemOrder> itemOrders;
    void orderItem(ItemOrder order) { itemOrders.push_back(std::move(order)); }
    // Unequips every equipped item and drops it where its owner stands (no owner: where it is); orders not yet
    // filled go with the character they were for.
    void dropAll();
    // ---- end of new character set-up, progression and skill bookkeeping ----
    // ---- engine input and step ----
    // What the engine asks of the inventory from the player menu. Item kinds and their use come with the items:
    // until then useSelected finds nothing to act on, and sort only packs the grid.
    // Uses the selected item (fromMenu: the player menu's use press).
    void useSelected(bool fromMenu);
    // Packs the grid: every item moves, in row order, to the first free cell.
    void sort();
    // ---- end of engine input and step ----
    // ---- game over: the party's last look at its items ----
    // Writes the equipment and the grid to the log (DEBUG), one line per item.
    void printout() const;
    // Every item held becomes identified. Identification comes with the item kinds; until then it only says so
    // (WARNING, once per process).
    void identifyAll();
    // ---- end of game over ----
};
