#pragma once

#include <cstdint>
#include <map>

// The run's random item maker. So far only its seed and the record of item kinds the party has identified exist;
// loot tables, random items, names and the potion and scroll appearances join it with the items.
class ItemGenerator {
public:
    explicit ItemGenerator(std::int32_t seed = 0)
        : seed(seed)
    {
    }

    std::int32_t seed = 0;
    // Item kinds known by sight this run: item type -> identified.
    std::map<std::int32_t, bool> identifiedTypes;

    bool isIdentified(std::int32_t itemType) const
    {
        const auto found = identifiedTypes.find(itemType);
        return found != identifiedTypes.end() && found->second;
    }
    void setIdentified(std::int32_t itemType) { identifiedTypes[itemType] = true; }
};
