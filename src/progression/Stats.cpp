#include "progression/Stats.h"

#include <map>
#include <mutex>

namespace {
// Reached from the client and the server thread while a game is hosted, hence the lock.
std::mutex unlocksMutex;
// Empty until the statistics load "savedata.sav".
std::map<std::string, bool> unlocks;
} // namespace

bool Stats::isUnlocked(const std::string& key)
{
    std::lock_guard<std::mutex> lock(unlocksMutex);
    auto it = unlocks.find(key);
    return it != unlocks.end() && it->second;
}
