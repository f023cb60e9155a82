#pragma once

#include <cstdint>
#include <initializer_list>
#include <map>
#include <vector>

// One candidate of a loot table: an item type with its weight and the item levels at which it may come.
struct LootTableEntry {
    std::int32_t minFloor = 0;
    std::int32_t maxFloor = 99999;
    float weight = 1.f;
    std::int32_t itemType = 232; // no item

    LootTableEntry() = default;
    // Written as a list of integers: three mean (minFloor, weight, itemType) with no upper floor, four mean
    // (minFloor, maxFloor, weight, itemType); any other length keeps every default.
    LootTableEntry(std::initializer_list<int> values);

    bool eligibleAt(std::int32_t floor) const { return minFloor <= floor && maxFloor >= floor; }
};

// A weighted link to another table.
struct LootTableLink {
    std::int32_t table = 0;
    float weight = 1.f;
};

// A table lists either item types or links to other tables, never both.
struct LootTable {
    std::vector<LootTableEntry> entries;
    std::vector<LootTableLink> links;
};

namespace LootTables {

// Which table each random item asks.
constexpr std::int32_t HELMETS = 0;
constexpr std::int32_t BODY_ARMOUR = 1;
constexpr std::int32_t GLOVES = 2;
constexpr std::int32_t BOOTS = 3;
constexpr std::int32_t RINGS = 4;
constexpr std::int32_t AMULETS = 5;
constexpr std::int32_t ARMOUR = 6;
constexpr std::int32_t DAGGERS = 7;
constexpr std::int32_t SWORDS = 8;
constexpr std::int32_t BLUNT = 9;
constexpr std::int32_t BOWS = 10;
constexpr std::int32_t WANDS = 11;
constexpr std::int32_t RODS = 12;
constexpr std::int32_t FIST = 13;
constexpr std::int32_t AXES = 14;
constexpr std::int32_t WEAPONS = 15;
constexpr std::int32_t WEAPON_OR_ARMOUR = 16;
constexpr std::int32_t GOOD_POTIONS = 17;
constexpr std::int32_t BAD_POTIONS = 18;
constexpr std::int32_t POTIONS = 19;
constexpr std::int32_t SCROLLS = 20;
constexpr std::int32_t SPELL_BOOKS = 21;
constexpr std::int32_t THROWN = 22;
constexpr std::int32_t EQUIPMENT = 23;
constexpr std::int32_t SHOP = 24;
constexpr std::int32_t GENERAL = 25;
constexpr std::int32_t TABLE_COUNT = 26;

// The 26 tables, the same in every run.
std::map<std::int32_t, LootTable> build();

} // namespace LootTables
