#pragma once

// Registers the factory line of the items (EntityFactory): an item is made from its item type (the make
// function's argument; room records make kind 0 and their "itemType" property sets the kind). An item type
// outside the kind table (232, the loot tables' "no item") is refused.
void registerItemKinds();
