#pragma once

// The data behind Stats, shared by the files that implement it (Stats.cpp, Unlocks.cpp). Not for other callers.
#include "progression/Stats.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

struct StatsStore {
    // Held by every operation of Stats while it reads or writes the data below. Recursive because the unlock
    // conditions read statistics while the table is being evaluated. The achievements are evaluated only after
    // it is released, and their own lock is never taken while it is held.
    std::recursive_mutex mutex;

    int32_t points = 0;
    std::map<std::string, int32_t> integers;
    std::map<std::string, int32_t> deathsToCount;
    std::map<std::string, int32_t> killCount;
    std::map<std::string, int32_t> hardKillCount;
    std::vector<std::map<std::string, int32_t>> runAccumulators;

    std::map<std::string, Unlock> unlocks;
    std::vector<std::pair<std::string, int32_t>> progressionTable;
    std::vector<std::string> newUnlocks;
    int32_t highestProgressionLevel = 0;
};

StatsStore& statsStore();

// a + b held at the int32 range.
int32_t saturatingAdd(int32_t a, int32_t b);
