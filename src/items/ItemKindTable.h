#pragma once

#include <cstdint>

// The item kinds: what each of the 232 item types is called, how it looks, where it is worn and what it sets on
// an item. The table is compiled in (there is no data file); Item::setNameAndDescription is its only reader,
// everything else reads the item's fields or the category tests below.

// Where an item is worn. EQUIP_RING_2 is the inventory's second ring position: no kind carries it.
enum EquipSlot : std::int32_t {
    EQUIP_HEAD = 0,
    EQUIP_NECK = 1,
    EQUIP_BODY = 2,
    EQUIP_HANDS = 3,
    EQUIP_RING = 4,
    EQUIP_RING_2 = 5,
    EQUIP_FEET = 6,
    EQUIP_NONE = 8,
};

namespace ItemKindTable {

// Item types are 0 to ITEM_TYPE_COUNT - 1; NO_ITEM_TYPE (232) is no kind: "no item" in loot picks and lookups.
constexpr std::int32_t ITEM_TYPE_COUNT = 232;
constexpr std::int32_t NO_ITEM_TYPE = 232;

// A value the kind does not set leaves what the item has.
enum class Flag : std::int8_t { KEEP = -1, NO = 0, YES = 1 };

// One innate attribute of a kind: its type (ItemAttributeType) and value.
struct InnateAttribute {
    std::int32_t type = 0;
    std::int32_t value = 0;
};

struct Kind {
    // English base name; null for the 26 ids without a kind.
    const char* name = nullptr;
    // The plural base name (arrows), chosen by the item's count; null: the name alone.
    const char* pluralName = nullptr;
    const char* description = "";
    // The line shown when a potion is drunk or a scroll read; null leaves the item's.
    const char* useText = nullptr;
    // Name and description pass through the translation layer (a few kinds keep their English texts).
    bool nameTranslated = true;
    bool descriptionTranslated = true;
    // Icon cell on the kind's sheet (the world picture is the next cell); -1: none.
    std::int32_t cell = -1;
    // Collision box; 0 leaves the item's.
    float width = 0.f;
    float height = 0.f;
    EquipSlot slot = EQUIP_NONE;
    bool stackable = false;
    Flag usable = Flag::KEEP;
    Flag appliedToItem = Flag::KEEP;
    Flag unique = Flag::KEEP;
    Flag artifact = Flag::KEEP;
    Flag droppable = Flag::KEEP;
    // Shop price; negative leaves the item's.
    float cost = -1.f;
    std::uint8_t maxCharges = 0;
    InnateAttribute innate[2];
    std::int32_t innateCount = 0;
};

// True for 0 to 231: an id the table has a row for (which may still be undefined).
inline bool isInTable(std::int32_t itemType) { return itemType >= 0 && itemType < ITEM_TYPE_COUNT; }
// The kind of the id; null for the 26 undefined ids and for every id outside the table.
const Kind* find(std::int32_t itemType);

// Category tests by item type.
inline bool isPotion(std::int32_t t) { return t >= 6 && t <= 31; }
inline bool isScroll(std::int32_t t) { return t >= 34 && t <= 41; }
inline bool isMeleeWeapon(std::int32_t t) { return (t >= 45 && t <= 90) || t == 231; }
inline bool isRangedWeapon(std::int32_t t) { return t >= 93 && t <= 96; }
inline bool isThrowable(std::int32_t t) { return t >= 100 && t <= 104; }
inline bool isWeapon(std::int32_t t) { return isMeleeWeapon(t) || isRangedWeapon(t) || isThrowable(t); }
inline bool isWand(std::int32_t t) { return t >= 68 && t <= 76; }
inline bool isRod(std::int32_t t) { return t >= 79 && t <= 81; }
inline bool isAxe(std::int32_t t) { return t >= 64 && t <= 65; }
inline bool isSpecialItem(std::int32_t t) { return t >= 205 && t <= 214; }
inline bool isWornSlot(EquipSlot slot) { return slot >= EQUIP_HEAD && slot <= EQUIP_FEET; }

// The sprite sheet of an item type worn in the slot (the first matching rule wins).
const char* sheetFor(std::int32_t itemType, EquipSlot slot);

} // namespace ItemKindTable
