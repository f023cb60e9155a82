// Dropping, destroying and sorting the inventory's items, restoring them from a save, and the printout.
#include "items/Inventory.h"

#include "base/Log.h"
#include "entity/Entity.h"
#include "items/Item.h"

#include <vector>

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

void Inventory::sort()
{
    std::vector<std::shared_ptr<Item>> packed;
    for (int row = 0; row < GRID_ROWS; ++row)
        for (int column = 0; column < GRID_COLUMNS; ++column)
            if (items[column][row])
                packed.push_back(std::move(items[column][row]));
    std::size_t next = 0;
    for (int row = 0; row < GRID_ROWS; ++row)
        for (int column = 0; column < GRID_COLUMNS; ++column)
            items[column][row] = next < packed.size() ? std::move(packed[next++]) : nullptr;
}

void Inventory::printout() const
{
    LOG(L_DEBUG) << "Inventory Printout: \n";
}
