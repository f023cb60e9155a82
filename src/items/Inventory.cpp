#include "items/Inventory.h"

#include "items/Item.h"

std::int32_t Inventory::countEquippedCursedItems() const
{
    std::int32_t count = 0;
    for (const EquipSlot& slot : equipSlots)
        if (slot.item && slot.item->cursed)
            ++count;
    return count;
}
