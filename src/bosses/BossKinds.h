#pragma once

// Registers the factory lines of the bosses (EntityFactory) and the server's operations for their reports
// (BossReportHooks). A boss whose class is not built yet has a line of rules alone: Entity::spawnEntity's argument
// rule and whether room records place the boss.
void registerBossKinds();
