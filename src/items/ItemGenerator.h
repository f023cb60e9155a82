#pragma once

#include "items/LootTables.h"

#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

class Item;
class Level;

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
    std::map<std::int32_t, LootTable> lootTables; // tables 0 to 25, the same in every run

    // ---- loot ----
    // Every operation makes the item at (x, y) in the level (which may be null) and hands it back without adding
    // it to the level. The floor is the item level asked for: a negative one counts as floor 0. A table with
    // nothing for the floor makes no item: null, with a WARNING.
    // A general item: table 25, no magic find.
    std::shared_ptr<Item> generateRandomItem(Level* level, float x, float y, std::int32_t floor);
    // Weapons, armour, throwing items and wands: table 23, with the finder's magic find.
    std::shared_ptr<Item> generateRandomEquipment(
        Level* level, float x, float y, std::int32_t floor, std::int32_t magicFind);
    // A weapon or armour piece: table 16.
    std::shared_ptr<Item> generateRandomWeaponOrArmor(Level* level, float x, float y, std::int32_t floor);
    // A shop's stock at x 0: table 24.
    std::shared_ptr<Item> generateRandomShopItem(Level* level, float y, std::int32_t floor);
    // A potion of table 19 (any floor) other than the excluded types, made as it is: no rolls.
    std::shared_ptr<Item> generateRandomPotion(
        Level* level, float x, float y, const std::vector<std::int32_t>& exclusions = {});
    // A scroll of table 20, made as it is.
    std::shared_ptr<Item> generateRandomScroll(Level* level, float x, float y);
    // A spell book rolled at the floor; its skill is tried five times for one of tier 1 + floor / 3 at most.
    std::shared_ptr<Item> generateRandomSpellBook(Level* level, float x, float y, std::int32_t floor);
    // Shop stock named by words, matched exactly: "Potion" with "Regeneration", "Speed" or "Strength" (or any
    // other name: a random potion), "Spellbook", or anything else for a general item of the level's floor. No
    // part of the game asks for stock by name, so nothing calls it.
    std::shared_ptr<Item> generateItemByName(
        Level* level, float y, const std::string& category, const std::string& name);
    // One item type from the table at the floor, skipping the excluded types and the unique types made already;
    // linked tables are followed by weight, and one with nothing for the floor leaves its share to the others.
    // 232 when nothing fits.
    std::int32_t pickItemType(
        std::int32_t table, std::int32_t floor, const std::vector<std::int32_t>* exclusions = nullptr);
    // A new item of the kind whose seed (and with it its tint and price) and first charges come from the run's
    // engine, so that what a run finds follows its seed whatever else the thread draws.
    std::shared_ptr<Item> newItem(Level* level, float x, float y, std::int32_t itemType);
    // ---- end of loot ----

private:
    // A uniform draw in 0 to bound - 1.
    int drawIndex(int bound);
    // The standard uniform shuffle: each position from the second on swaps with one drawn up to it.
    template <typename T> void shuffle(std::vector<T>& list);
    // pickItemType for an entry point: nothing to pick is logged at WARNING as the entry point.
    std::int32_t pickForEntry(
        const char* origin, std::int32_t table, std::int32_t floor, const std::vector<std::int32_t>* exclusions);
    // A potion, scroll or book made as it is: its own seed from the run, its price, the unique record.
    std::shared_ptr<Item> makePlainItem(Level* level, float x, float y, std::int32_t itemType);

public:

    // The kind's flag; a type without an entry reads false.
    bool isIdentified(std::int32_t itemType) const;
    void setIdentified(std::int32_t itemType);
    // The appearance standing for a potion or scroll type (the first one for a type without an entry).
    const ItemAppearance& getPotionAppearance(std::int32_t itemType) const;
    const ItemAppearance& getScrollAppearance(std::int32_t itemType) const;
    std::int32_t getPotionSpriteIndex(std::int32_t itemType) const { return getPotionAppearance(itemType).spriteIndex; }
    std::int32_t getScrollSpriteIndex(std::int32_t itemType) const { return getScrollAppearance(itemType).spriteIndex; }


    // ---- rolls and names ----
    // Item types that may be made at most once per game, and those of them already made.
    std::set<std::int32_t> uniqueItemTypes;
    std::set<std::int32_t> spawnedUniqueItemTypes;
    // Unique attribute types already rolled in this game: later primary rolls skip them.
    std::set<std::int32_t> spawnedUniqueAttributes;
    // The name words, translated when filled.
    std::vector<std::string> goodPrefixes;
    std::vector<std::string> badPrefixes;
    std::vector<std::string> artifactOwners;
    std::vector<std::string> artifactAdjectives;
    std::vector<std::string> artifactNouns;
    // Full artifact names already given in this game.
    std::set<std::string> usedArtifactNames;

    // Fills the five word lists in the current language and forgets the artifact names given.
    void fillWordLists();
    // Turns a picked item type into an item at (x, y) in the level (not added to it): its own seed, a curse
    // roll, a primary and secondary attributes scaled by the item level and magic find, its name and price.
    std::shared_ptr<Item> generateNewRandomItemOfType(Level* level, float x, float y, std::int32_t itemType,
        std::int32_t itemLevel, bool allowUnique, std::int32_t magicFind);
    // Rolls one primary attribute the item may carry at the item level (unique ones only when allowed and not
    // yet rolled in this game); false when none fits.
    bool addPrimaryAttribute(std::int32_t itemLevel, bool allowUnique, Item& item);
    // Rolls one secondary attribute onto the item at the item level (good, bad or either; a blessing marks it);
    // false when none could be added.
    bool addSecondaryAttribute(Item& item, std::int32_t itemLevel, bool forceGood, bool forceBad, bool blessed);
    // Whether an attribute of the type may be rolled onto the item (by its kind and equipment slot).
    bool canHaveAttribute(std::int32_t attributeType, const Item& item) const;
    // Resistances may be rolled only while the item's resistances sum to at most 0.
    bool withinResistanceLimit(const Item& item, std::int32_t attributeType) const;
    // A chest's or quest's reward: a weapon or armour piece three levels above the level's floor, uncursed,
    // identified, glowing, with extra good attributes and a name of its own.
    std::shared_ptr<Item> generateArtifact(Level* level, float x, float y, std::int32_t magicFind);
    // Names the item from its attributes and curse (prefix, suffix, an artifact's own name).
    void setRandomName(Item& item);
    // ---- end of rolls and names ----
};
