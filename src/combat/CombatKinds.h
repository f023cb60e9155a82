#pragma once

// Registers the factory lines of the combat kinds (EntityFactory).
void registerCombatKinds();
