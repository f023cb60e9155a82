#include "items/Inventory.h"

#include "items/Item.h"
#include "items/NetItemEvent.h"
#include "resources/gfx/Sprite.h"

Inventory::Inventory()
{
    meleeWeapons.push_back(unarmedItem);
}

Inventory::~Inventory() = default;

std::int32_t Inventory::countCursedEquipped() const
{
    std::int32_t count = 0;
    for (const std::shared_ptr<Item>& worn : equipment)
        if (worn && worn->cursed)
            ++count;
    return count;
}
