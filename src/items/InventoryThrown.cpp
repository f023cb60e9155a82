// What a player's inventory does when the player catches a thrown bomb or boomerang again.
#include "items/Inventory.h"

#include "base/Log.h"
#include "items/Item.h"

#include <atomic>

namespace {

void logMissingEquipment(const char* origin)
{
    // One flag serves both callers: after equipItem has logged, quickSlotItem stays silent.
    // exchange returns the old value, so only the first call logs even if threads race.
    static std::atomic<bool> logged { false };
    if (!logged.exchange(true))
        LOG(L_WARNING) << origin << ": equipment slots are not built yet; the item stays in the items";
}

} // namespace

// Looks at the grid only and stops at the first empty cell; worn equipment does not count.
bool Inventory::hasFreeSlot() const
{
    for (int column = 0; column < GRID_COLUMNS; ++column)
        for (int row = 0; row < GRID_ROWS; ++row)
            if (!items[column][row])
                return true;
    return false;
}

void Inventory::equipItem(const std::shared_ptr<Item>&, int)
{
    logMissingEquipment("Inventory::equipItem");
}

void Inventory::quickSlotItem(const std::shared_ptr<Item>&)
{
    logMissingEquipment("Inventory::quickSlotItem");
}
