// The inventory's construction, its queries over the grid, picking up, starting items, the per-step update and
// the drawing of the grid.
#include "items/Inventory.h"

#include "items/Item.h"
#include "items/NetItemEvent.h"
#include "resources/gfx/Sprite.h"

Inventory::Inventory()
{
    meleeWeapons.push_back(unarmedItem);
}

Inventory::~Inventory() = default;

bool Inventory::hasFreeSlot() const
{
    for (int column = 0; column < GRID_COLUMNS; ++column)
        for (int row = 0; row < GRID_ROWS; ++row)
            if (!items[column][row])
                return true;
    return false;
}

bool Inventory::hasItemOfType(std::int32_t itemType) const
{
    for (const auto& column : items)
        for (const std::shared_ptr<Item>& item : column)
            if (item && item->getItemType() == itemType)
                return true;
    return false;
}

std::int32_t Inventory::countCursedEquipped() const
{
    std::int32_t count = 0;
    for (const std::shared_ptr<Item>& worn : equipment)
        if (worn && worn->cursed)
            ++count;
    return count;
}

bool Inventory::pickUp(const std::shared_ptr<Item>& item, bool, bool, int column, int row)
{
    if (!item || !item->isFree())
        return false;
    if (column == -1 && row == -1) {
        for (int r = 0; r < GRID_ROWS && column == -1; ++r)
            for (int c = 0; c < GRID_COLUMNS; ++c)
                if (!items[c][r]) {
                    column = c;
                    row = r;
                    break;
                }
        if (column == -1)
            return false;
    }
    if (column < 0 || column >= GRID_COLUMNS || row < 0 || row >= GRID_ROWS || items[column][row])
        return false;
    items[column][row] = item;
    item->owner = owner;
    return true;
}

void Inventory::identifyAll() { }
