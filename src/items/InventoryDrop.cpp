// Dropping everything a character carried.
#include "items/Inventory.h"

#include "entity/Entity.h"
#include "items/Item.h"

void Inventory::dropAll()
{
    const std::shared_ptr<Entity> holder = owner.lock();
    for (std::shared_ptr<Item>& worn : equipment) {
        if (worn == nullptr)
            continue;
        worn->owner.reset();
        if (holder != nullptr) {
            worn->x = holder->x;
            worn->y = holder->y;
        }
        worn = nullptr;
    }
    itemOrders.clear();
}
