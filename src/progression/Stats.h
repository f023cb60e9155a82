#pragma once

#include <string>

// The process-wide cross-run statistics and unlocks. Only the unlock query exists so far; the statistics
// themselves, "savedata.sav" and the achievements join it when that part of the game is built.
class Stats {
public:
    // True when the key is in the unlock table and unlocked. The table is filled when the statistics load
    // "savedata.sav", which they do not do yet: until then it is empty and every key answers false.
    static bool isUnlocked(const std::string& key);
};
