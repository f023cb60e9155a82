// Using items from the inventory: direct use, equipping by use, applying one item to another, moving an item to
// another slot, and the item actions a client sends.
#include "items/Inventory.h"

#include "items/Item.h"

void Inventory::useSelected(bool) { }
