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
    std::vector<std::shared_ptr<Item>> items;
    for (int row = 0; row < GRID_ROWS; ++row)
        for (int column = 0; column < GRID_COLUMNS; ++column)
            if (grid[column][row])
                items.push_back(std::move(grid[column][row]));
    std::size_t next = 0;
    for (int row = 0; row < GRID_ROWS; ++row)
        for (int column = 0; column < GRID_COLUMNS; ++column)
            grid[column][row] = next < items.size() ? std::move(items[next++]) : nullptr;
}
