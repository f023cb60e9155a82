#pragma once

#include <string>

// The process-wide cross-run statistics and unlocks. Only the unlock query and the monster kill counts exist so
// far; the other statistics, "savedata.sav" and the achievements join it when that part of the game is built.
class Stats {
public:
    // True when the key is in the unlock table and unlocked. The table is filled when the statistics load
    // "savedata.sav", which they do not do yet: until then it is empty and every key answers false.
    static bool isUnlocked(const std::string& key);
    // Adds a positive count to the kills of the monster name (its kind's string identifier), in the hard-mode
    // table when hard is set; other counts change nothing. The counts are kept for the running process only
    // until the statistics are saved.
    static void addMonsterCount(const std::string& name, int count, bool hard);
    // The kills counted so far for the name in the normal or the hard-mode table (0 for a name without any).
    static int getMonsterCount(const std::string& name, bool hard);

    // ---- named integer statistics ----
    // The stored integer of the statistic, 0 when none is stored. Kept for the running process only until the
    // statistics are saved.
    static int getInteger(const std::string& name);
    // Stores the value when none is stored or the stored one is smaller.
    static void setIntegerIfGreater(const std::string& name, int value);
    // ---- end of named integer statistics ----
};
