/*
 * Translates condition types to and from their stored names. Lookups by name go through one shared
 * map that is filled once, while the way back reads the name array directly.
 */
#include "level/Condition.h"

#include "base/Log.h"
#include "base/StaticTables.h"

#include <atomic>
#include <functional>
#include <map>
#include <mutex>

namespace {

// The name-to-type table: created empty, built from the type names by the first lookup on whichever thread
// makes it, read-only afterwards.
struct TypesByName {
    // If the build throws, the flag stays unset and the next lookup tries again.
    std::once_flag built;
    std::map<std::string, int> types;
    std::atomic<std::size_t> count { 0 };
};

TypesByName& typesByName()
{
    static TypesByName table;
    return table;
}

void build(TypesByName& table)
{
    for (int type = 0; type < static_cast<int>(std::size(CONDITION_TYPE_NAMES)); ++type)
        table.types.emplace(CONDITION_TYPE_NAMES[type], type);
    // Stored last, so a reader that sees a non-zero count also sees a finished map.
    table.count.store(table.types.size(), std::memory_order_release);
}

} // namespace

int Condition::getTypeFromString(const std::string& name)
{
    TypesByName& table = typesByName();
    std::call_once(table.built, build, std::ref(table));
    auto found = table.types.find(name);
    if (found == table.types.end()) {
        LOG(L_ERROR) << "Condition::getTypeFromString"
                     << " Unable to find type for string: " << name;
        return UNKNOWN_TYPE;
    }
    return found->second;
}

std::size_t Condition::getKnownTypeNameCount()
{
    // Reads the atomic instead of the map's size, because this call does not pass through
    // call_once and may run while another thread is building.
    return typesByName().count.load(std::memory_order_acquire);
}

std::string Condition::getTypeName(int type)
{
    return nameOf(CONDITION_TYPE_NAMES, type);
}
