#pragma once

// Registers the factory lines of the regular creatures (EntityFactory): each line's argument rule for
// Entity::spawnEntity, whether room records place the creature and what a record passes to it, and the make
// function of every creature (a line without one would log that it has no make function).
void registerMonsterKinds();
