#pragma once

// Registers the factory lines of the regular creatures (EntityFactory). No creature class is built yet, so the
// lines hold the rules alone: Entity::spawnEntity's argument rule, whether room records place the creature
// and what a record passes to it.
void registerMonsterKinds();
