// Equipment, the weapon quick slots and the ammunition.
#include "items/Inventory.h"

#include "items/Item.h"

void Inventory::equipItem(const std::shared_ptr<Item>&, int) { }

void Inventory::quickSlotItem(const std::shared_ptr<Item>&) { }
