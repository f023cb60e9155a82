#pragma once

// Registers the factory lines of the regular creatures (EntityFactory): each line's argument rule for
// Entity::spawnEntity, whether room records place the creature and what a record passes to it, and the make
// function of every creature whose class is built (a line without one logs that its class is not built yet).
void registerMonsterKinds();
