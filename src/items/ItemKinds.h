#pragma once

// Registers the factory lines of the items (EntityFactory). Room records place items; the item class is not
// built yet, so its line holds the rules alone.
void registerItemKinds();
