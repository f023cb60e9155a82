#pragma once

// Hands the services below the game the parts of it they run but may not include: the resource manager's
// database loaders (the built-in room database for task type 15, the attack scripts for 16), the unlock
// query that the settings ask about hard mode, the statistics' kill count that boss deaths add to and the
// maker of the combat numbers that hurt and healed units show. The entry function calls it first, before the
// settings load and before ResourceManager::initialize; tests that load those databases, that need the real
// unlocks or the real combat numbers call it too. Calling it again changes nothing.
void registerServiceHooks();
