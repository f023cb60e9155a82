/*
 * Answers questions about a kind from one constant table indexed by the kind's number, which holds
 * its names and trait bits. Every lookup first goes through isAssignedEntityType, which rejects
 * numbers outside the table and rows without an identifier, so any raw number can be passed in.
 * The trait questions share hasTrait and differ only in the bit they test. A new kind at the end
 * needs its enumerator, its row and ENTITY_TYPE_COUNT changed together.
 */
#include "entity/EntityType.h"

#include <cstdint>

namespace {

// Traits of a kind, as bits of a row.
constexpr std::uint8_t KEPT_ACROSS_LEVELS = 1;
constexpr std::uint8_t PLAYER_DRIVEN = 2;
// Each trait needs a bit of its own, so the next one would be 8. Bits can be combined in a row: 1
// | 4 stores 5, and each test still finds its own bit.
constexpr std::uint8_t BROKEN_BY_EXPLOSIONS = 4;

// A row's position is its kind's number, so the rows for 1, 8 and 68 must stay as placeholders:
// dropping the one for 8 would give GOBLIN, 9, the names of Bat. Extra rows do not compile; rows
// missing at the end are zero-filled and count as unassigned.
struct KindRow {
    const char* identifier; // null: the value is unassigned
    const char* displayName; // null: the kind shows its identifier
    std::uint8_t traits = 0; // the bits above
};

// Indexed by value: each kind's names and traits. Room data, statistics, the editor and network messages all
// use these numbers and identifiers. How a kind is made is the factory's table (EntityFactory).
constexpr KindRow KIND_ROWS[ENTITY_TYPE_COUNT] = {
    { "Player", nullptr, PLAYER_DRIVEN }, // 0
    { nullptr, nullptr }, // 1 unassigned
    { "Familiar", nullptr, KEPT_ACROSS_LEVELS }, // 2
    { "Shop", nullptr }, // 3
    { "ShopKeeper", "Shopkeeper" }, // 4
    { "Doodad", nullptr }, // 5
    { "Fairy", nullptr }, // 6
    { "FairyCage", nullptr }, // 7
    { nullptr, nullptr }, // 8 unassigned
    { "Goblin", nullptr }, // 9
    { "Bat", nullptr }, // 10
    { "Lurker", nullptr, BROKEN_BY_EXPLOSIONS }, // 11
    { "Slime", nullptr }, // 12
    { "Mimic", nullptr }, // 13
    { "Divebomber", nullptr }, // 14
    { "Crawler", "Rock Worm Larva" }, // 15
    { "Piranha", nullptr }, // 16
    { "Minnow", nullptr }, // 17
    { "Rat", nullptr }, // 18
    { "Spider", nullptr }, // 19
    { "Spriggan", nullptr }, // 20
    { "Wisp", nullptr }, // 21
    { "Golem", nullptr }, // 22
    { "Harpy", nullptr }, // 23
    { "Thief", nullptr }, // 24
    { "ManeatingPlant", "Man-eating Plant" }, // 25
    { "Cultist", nullptr }, // 26
    { "Hand", nullptr }, // 27
    { "DemonDog", "Demon Dog" }, // 28
    { "DemonArmor", "Demon Armor" }, // 29
    { "Poltergeist", nullptr }, // 30
    { "Zombie", nullptr }, // 31
    { "Ghost", nullptr }, // 32
    { "SummonedBones", "Summoned Bones" }, // 33
    { "ElementalMage", "Elemental Mage" }, // 34
    { "Hopper", nullptr }, // 35
    { "Swooper", nullptr }, // 36
    { "Juggernaut", nullptr }, // 37
    { "Broodling", nullptr }, // 38
    { "BehemothHand", "Behemoth Hand" }, // 39
    { "FishMan", "Fish Man" }, // 40
    { "Imp", nullptr }, // 41
    { "Tortoise", "Flame Tortoise" }, // 42
    { "TikiMan", nullptr }, // 43
    { "HalloweenMonster", nullptr }, // 44
    { "MiniMech", "Mechanical Spider" }, // 45
    { "FlyingMech", "Sentinel" }, // 46
    { "MechGrunt", "Mechanical Soldier" }, // 47
    { "Floater", nullptr }, // 48
    { "BossGoblin", "Goblin King" }, // 49
    { "BossDragon", "Baby Dragon" }, // 50
    { "BossWorm", "Rock Worm" }, // 51
    { "BossWisp", "Wisp Queen" }, // 52
    { "BossSpriggan", "Vine Lord" }, // 53
    { "BossSprigganWeight", nullptr }, // 54
    { "BossGolem", "Mushroom Golem" }, // 55
    { "BossEvilMage", "Evil Mage" }, // 56
    { "BossNecromancer", "Necromancer" }, // 57
    { "BossAbomination", "Abomination" }, // 58
    { "BossZombieDragon", "Zombie Dragon" }, // 59
    { "BossTowerSerpent", "Tower Serpent" }, // 60
    { "BossBroodDemon", "Brood Demon" }, // 61
    { "BossBehemoth", "Behemoth" }, // 62
    { "BossShadowKnight", "Shadow Knight" }, // 63
    { "BossChimera", "Chimera" }, // 64
    { "BossChimeraTail", "Chimera Tail" }, // 65
    { "BossMech", "Rust Fiend" }, // 66
    { "FinalBoss", "Lost Adventurer" }, // 67
    { nullptr, nullptr }, // 68 unassigned
    { "Spikes", nullptr }, // 69
    { "DartTrap", "Arrow Trap" }, // 70
    { "BoulderTrap", "Boulder Trap" }, // 71
    { "Boulder", nullptr }, // 72
    { "BoulderBlocker", nullptr }, // 73
    { "MagicTrap", "Magic Trap" }, // 74
    { "SpikeTrap", "Knife Trap", BROKEN_BY_EXPLOSIONS }, // 75
    { "SawBlade", "Sawblade" }, // 76
    { "FireSpinner", "Fire Spinner" }, // 77
    { "FireStick", nullptr }, // 78
    { "PendulumAxe", "Swinging Axe" }, // 79
    { "GasTrapSpout", nullptr }, // 80
    { "GasTrapCloud", nullptr }, // 81
    { "Door", nullptr }, // 82
    { "Chest", nullptr }, // 83
    { "Shrine", nullptr }, // 84
    { "Projectile", nullptr }, // 85
    { "CombatText", nullptr }, // 86
    { "HoverText", nullptr }, // 87
    { "Trigger", nullptr }, // 88
    { "Item", nullptr }, // 89
    { "Weapon", nullptr }, // 90
    { "Spell", nullptr }, // 91
    { "BookSecrets", nullptr }, // 92
    { "Grapple", nullptr }, // 93
    { "GrappleLink", nullptr }, // 94
    { "SpeechBubble", nullptr }, // 95
    { "Caravan", nullptr }, // 96
    { "BreakableWall", nullptr }, // 97
    { "ManaOrb", nullptr, KEPT_ACROSS_LEVELS }, // 98
    { "FallingDoor", nullptr }, // 99
    { "FallingDoorTrap", nullptr }, // 100
    { "Checkpoint", nullptr }, // 101
    { "LoadSavePoint", nullptr }, // 102
    { "LoadSaveMenu", nullptr }, // 103
    { "SpecialEffect", nullptr }, // 104
    { "Bonfire", nullptr }, // 105
    { "Chicken", nullptr }, // 106
    { "Teleportal", nullptr }, // 107
    { "Grave", nullptr }, // 108
    { "NET-EVENT", nullptr }, // 109
    { "MagicBlock", nullptr }, // 110
    { "TowerDoor", nullptr }, // 111
    { "Thwomp", nullptr }, // 112
    { "Platform", nullptr }, // 113
    { "ElecTrap", nullptr, BROKEN_BY_EXPLOSIONS }, // 114
    { "Vine", nullptr }, // 115
    { "Conveyor", nullptr }, // 116
    { "Firefly", nullptr }, // 117
    { "PetDog", nullptr }, // 118
    { "Lever", nullptr }, // 119
    { "ExitDestination", nullptr }, // 120
    { "Spring", "Spring" }, // 121
    { "Sign", nullptr }, // 122
    { "Haystack", nullptr }, // 123
    { "HealingStation", nullptr }, // 124
    { "PlayerMod", nullptr }, // 125
};

} // namespace

// Takes an int rather than an EntityType so that a number can be tested before it is narrowed to a
// byte, where 256 would turn into 0.
bool isAssignedEntityType(int value)
{
    // The range tests must come first, since && stops at the first failure and so keeps the index
    // inside the table. -1 and 126 fail on range; 68 passes it and fails on its null identifier.
    return value >= 0 && value < ENTITY_TYPE_COUNT && KIND_ROWS[value].identifier != nullptr;
}

// Never returns null. The text is a string literal, so the pointer stays valid and must not be
// freed.
const char* entityTypeIdentifier(int value)
{
    return isAssignedEntityType(value) ? KIND_ROWS[value].identifier : "";
}

// 42 gives "Flame Tortoise"; 43 has no name of its own and gives "TikiMan".
const char* entityTypeDisplayName(int value)
{
    if (!isAssignedEntityType(value))
        return "";
    return KIND_ROWS[value].displayName != nullptr ? KIND_ROWS[value].displayName : KIND_ROWS[value].identifier;
}

namespace {

bool hasTrait(EntityType type, std::uint8_t trait)
{
    const int value = static_cast<int>(type);
    // The assigned check guards the index, since an EntityType can hold any byte, 200 included.
    // For LURKER, 4 & 4 is 4, so the explosion bit is found; for PLAYER, 2 & 4 is 0.
    return isAssignedEntityType(value) && (KIND_ROWS[value].traits & trait) != 0;
}

} // namespace

bool isKeptAcrossLevelsEntityType(EntityType type)
{
    return hasTrait(type, KEPT_ACROSS_LEVELS);
}

// Holds for PLAYER alone, the one row with this bit.
bool isPlayerDrivenEntityType(EntityType type)
{
    return hasTrait(type, PLAYER_DRIVEN);
}

// To add a kind to this group, set the bit in its row; the function stays as it is.
bool isBrokenByExplosionsEntityType(EntityType type)
{
    return hasTrait(type, BROKEN_BY_EXPLOSIONS);
}
