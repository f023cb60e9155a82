#pragma once

// Registers the factory lines of the bosses (EntityFactory) and the server's operations for their reports
// (BossReportHooks). Each line gives the boss's make function, Entity::spawnEntity's argument rule and whether
// room records place the boss.
void registerBossKinds();
