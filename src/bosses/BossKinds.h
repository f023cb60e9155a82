#pragma once

// Registers the factory lines of the bosses (EntityFactory). No boss class is built yet, so the lines hold the
// rules alone: Entity::spawnEntity's argument rule and whether room records place the boss.
void registerBossKinds();
