// Dropping everything a character carried.
#include "items/Inventory.h"

#include "entity/Entity.h"
#include "items/Item.h"

void Inventory::dropAll()
{
    const std::shared_ptr<Entity> holder = owner.lock();
    for (EquipSlot& slot : equipSlots) {
        if (slot.item == nullptr)
            continue;
        slot.item->owner.reset();
        if (holder != nullptr) {
            slot.item->x = holder->x;
            slot.item->y = holder->y;
        }
        slot.item = nullptr;
    }
    itemOrders.clear();
}
