/*
 * Writes the inventory's contents to the debug log without changing them, worn equipment first and
 * then the grid column by column, leaving out empty places.
 */
#include "items/Inventory.h"

#include "base/Log.h"
#include "items/Item.h"

#include <atomic>

void Inventory::printout() const
{
    // This is the number of equipment positions, not of items worn.
    LOG(L_DEBUG) << "Inventory::printout"
                 << ": " << EQUIP_SLOT_COUNT << " equipment entries";
    // Lines carry the position's index, so equipped[0] followed by equipped[3] means that 1 and 2
    // are empty.
    for (int slot = 0; slot < EQUIP_SLOT_COUNT; ++slot) {
        if (const std::shared_ptr<Item>& item = equipment[slot])
            LOG(L_DEBUG) << "\tequipped[" << slot << "]: " << item->getName() << (item->cursed ? " (cursed)" : "");
    }
    for (int column = 0; column < GRID_COLUMNS; ++column) {
        for (int row = 0; row < GRID_ROWS; ++row) {
            if (const std::shared_ptr<Item>& item = items[column][row])
                LOG(L_DEBUG) << "\tgrid[" << column << "][" << row << "]: " << item->getName()
                             << (item->cursed ? " (cursed)" : "");
        }
    }
}

void Inventory::identifyAll()
{
    static std::atomic<bool> warned { false };
    if (!warned.exchange(true))
        LOG(L_WARNING) << "Inventory::identifyAll: item identification is not built yet";
}
