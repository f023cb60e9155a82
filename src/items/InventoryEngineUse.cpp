// The inventory operations the engine calls from the player menu.
#include "items/Inventory.h"

#include "items/Item.h"

#include <vector>

void Inventory::useSelected(bool)
{
    // No item kind can be used yet: there is no selection to act on.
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
