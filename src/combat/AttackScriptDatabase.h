#pragma once

// The attack scripts and weapon properties of "attacks.json". Process-wide.
//
// The scripts themselves arrive with the combat code; until then loading reports honestly that nothing was
// read, and the start-up task that runs it is otherwise complete.
class AttackScriptDatabase {
public:
    // The start-up loader task's body: loads the scripts once; a second call only warns.
    static void initialize();
    static bool isInitialized();

    // Fills the tables from "attacks.json". Not built yet: logs that no scripts were read.
    static void loadScripts();

    // Forgets that the database was initialised (shut-down and tests).
    static void clear();
};
