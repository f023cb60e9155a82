#pragma once

#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <vector>

class Item;

// What an unidentified potion or scroll of one kind looks like in this run.
struct ItemAppearance {
    std::string name;
    std::string description;
    std::int32_t spriteIndex = 0;
};

// The run's random item maker: the potion and scroll appearances, the identified kinds, the loot tables, the
// name words and the once-per-game records.
class ItemGenerator {
public:
    explicit ItemGenerator(std::int32_t seed = 0);

    std::int32_t seed = 0;
    // Every draw of the generator comes from its own engine, seeded with the run's seed, so a run's items do
    // not depend on what else draws random numbers on the thread.
    std::mt19937 rng;
    // One draw reduced to its low 31 bits (0 to 2147483647), as randomInt does.
    int drawInt();
    // One draw scaled into [0, 1), as randomFloat does.
    float drawFloat();
    std::vector<ItemAppearance> potionAppearances;
    std::map<std::int32_t, std::int32_t> potionAppearanceIndex; // potion type 6..31 -> index
    std::vector<ItemAppearance> scrollAppearances;
    std::map<std::int32_t, std::int32_t> scrollAppearanceIndex; // scroll type 34..41 -> index
    std::map<std::int32_t, bool> identifiedKinds; // item type -> identified

    // The kind's flag; a type without an entry reads false.
    bool isIdentified(std::int32_t itemType) const;
    void setIdentified(std::int32_t itemType);
    // The appearance standing for a potion or scroll type (the first one for a type without an entry).
    const ItemAppearance& getPotionAppearance(std::int32_t itemType) const;
    const ItemAppearance& getScrollAppearance(std::int32_t itemType) const;
    std::int32_t getPotionSpriteIndex(std::int32_t itemType) const { return getPotionAppearance(itemType).spriteIndex; }
    std::int32_t getScrollSpriteIndex(std::int32_t itemType) const { return getScrollAppearance(itemType).spriteIndex; }

    // Rolls one secondary attribute onto the item at the item level (good, bad or either; a blessing marks it);
    // false when none could be added.
    bool addSecondaryAttribute(Item& item, std::int32_t itemLevel, bool forceGood, bool forceBad, bool blessed);
    // Names the item from its attributes and curse (prefix, suffix, an artifact's own name).
    void setRandomName(Item& item);
};
