#include "progression/Stats.h"

#include <limits>
#include <map>
#include <mutex>

namespace {
// Reached from the client and the server thread while a game is hosted, hence the lock.
std::mutex statsMutex;
// Empty until the statistics load "savedata.sav".
std::map<std::string, bool> unlocks;
// Kills per monster name, normal and hard mode; guarded by the same lock.
std::map<std::string, int> monsterCounts;
std::map<std::string, int> hardMonsterCounts;
// Named integer statistics; guarded by the same lock.
std::map<std::string, int> integers;
} // namespace

bool Stats::isUnlocked(const std::string& key)
{
    std::lock_guard<std::mutex> lock(statsMutex);
    auto it = unlocks.find(key);
    return it != unlocks.end() && it->second;
}

void Stats::addMonsterCount(const std::string& name, int count, bool hard)
{
    if (count <= 0)
        return;
    std::lock_guard<std::mutex> lock(statsMutex);
    int& total = (hard ? hardMonsterCounts : monsterCounts)[name];
    // Held at the largest count rather than wrapping.
    total = count > std::numeric_limits<int>::max() - total ? std::numeric_limits<int>::max() : total + count;
}

int Stats::getMonsterCount(const std::string& name, bool hard)
{
    std::lock_guard<std::mutex> lock(statsMutex);
    const auto& table = hard ? hardMonsterCounts : monsterCounts;
    auto it = table.find(name);
    return it != table.end() ? it->second : 0;
}

// ---- named integer statistics ----
int Stats::getInteger(const std::string& name)
{
    std::lock_guard<std::mutex> lock(statsMutex);
    auto it = integers.find(name);
    return it != integers.end() ? it->second : 0;
}

void Stats::setIntegerIfGreater(const std::string& name, int value)
{
    std::lock_guard<std::mutex> lock(statsMutex);
    auto it = integers.find(name);
    if (it == integers.end())
        integers.emplace(name, value);
    else if (it->second < value)
        it->second = value;
}
// ---- end of named integer statistics ----
