#pragma once

#include <cstdint>

// The kind of an entity: one byte, 0 to 125. Values 1, 8 and 68 are unassigned. Each assigned value has a
// string identifier (room files, statistics, the editor, log lines) and a display name shown to players.
// Where a kind's class is named differently from its identifier, the value is named after the identifier
// here (HOPPER is made by Fleaman, BOSS_GOBLIN by BossGoblinKing, FINAL_BOSS by BossFinal, ...).
enum class EntityType : std::uint8_t {
    PLAYER = 0,
    FAMILIAR = 2,
    SHOP = 3,
    SHOP_KEEPER = 4,
    DOODAD = 5,
    FAIRY = 6,
    FAIRY_CAGE = 7,
    GOBLIN = 9,
    BAT = 10,
    LURKER = 11,
    SLIME = 12,
    MIMIC = 13,
    DIVEBOMBER = 14,
    CRAWLER = 15,
    PIRANHA = 16,
    MINNOW = 17,
    RAT = 18,
    SPIDER = 19,
    SPRIGGAN = 20,
    WISP = 21,
    GOLEM = 22,
    HARPY = 23,
    THIEF = 24,
    MANEATING_PLANT = 25,
    CULTIST = 26,
    HAND = 27,
    DEMON_DOG = 28,
    DEMON_ARMOR = 29,
    POLTERGEIST = 30,
    ZOMBIE = 31,
    GHOST = 32,
    SUMMONED_BONES = 33,
    ELEMENTAL_MAGE = 34,
    HOPPER = 35,
    SWOOPER = 36,
    JUGGERNAUT = 37,
    BROODLING = 38,
    BEHEMOTH_HAND = 39,
    FISH_MAN = 40,
    IMP = 41,
    TORTOISE = 42,
    TIKI_MAN = 43,
    HALLOWEEN_MONSTER = 44,
    MINI_MECH = 45,
    FLYING_MECH = 46,
    MECH_GRUNT = 47,
    FLOATER = 48,
    BOSS_GOBLIN = 49,
    BOSS_DRAGON = 50,
    BOSS_WORM = 51,
    BOSS_WISP = 52,
    BOSS_SPRIGGAN = 53,
    BOSS_SPRIGGAN_WEIGHT = 54,
    BOSS_GOLEM = 55,
    BOSS_EVIL_MAGE = 56,
    BOSS_NECROMANCER = 57,
    BOSS_ABOMINATION = 58,
    BOSS_ZOMBIE_DRAGON = 59,
    BOSS_TOWER_SERPENT = 60,
    BOSS_BROOD_DEMON = 61,
    BOSS_BEHEMOTH = 62,
    BOSS_SHADOW_KNIGHT = 63,
    BOSS_CHIMERA = 64,
    BOSS_CHIMERA_TAIL = 65,
    BOSS_MECH = 66,
    FINAL_BOSS = 67,
    SPIKES = 69,
    DART_TRAP = 70,
    BOULDER_TRAP = 71,
    BOULDER = 72,
    BOULDER_BLOCKER = 73,
    MAGIC_TRAP = 74,
    SPIKE_TRAP = 75,
    SAW_BLADE = 76,
    FIRE_SPINNER = 77,
    FIRE_STICK = 78,
    PENDULUM_AXE = 79,
    GAS_TRAP_SPOUT = 80,
    GAS_TRAP_CLOUD = 81,
    DOOR = 82,
    CHEST = 83,
    SHRINE = 84,
    PROJECTILE = 85,
    COMBAT_TEXT = 86,
    HOVER_TEXT = 87,
    TRIGGER = 88,
    ITEM = 89,
    WEAPON = 90,
    SPELL = 91,
    BOOK_SECRETS = 92,
    GRAPPLE = 93,
    GRAPPLE_LINK = 94,
    SPEECH_BUBBLE = 95,
    CARAVAN = 96,
    BREAKABLE_WALL = 97,
    MANA_ORB = 98,
    FALLING_DOOR = 99,
    FALLING_DOOR_TRAP = 100,
    CHECKPOINT = 101,
    LOAD_SAVE_POINT = 102,
    LOAD_SAVE_MENU = 103,
    SPECIAL_EFFECT = 104,
    BONFIRE = 105,
    CHICKEN = 106,
    TELEPORTAL = 107,
    GRAVE = 108,
    NET_EVENT = 109,
    MAGIC_BLOCK = 110,
    TOWER_DOOR = 111,
    THWOMP = 112,
    PLATFORM = 113,
    ELEC_TRAP = 114,
    VINE = 115,
    CONVEYOR = 116,
    FIREFLY = 117,
    PET_DOG = 118,
    LEVER = 119,
    EXIT_DESTINATION = 120,
    SPRING = 121,
    SIGN = 122,
    HAYSTACK = 123,
    HEALING_STATION = 124,
    PLAYER_MOD = 125,
};

// The number of values, assigned or not (0 to 125).
inline constexpr int ENTITY_TYPE_COUNT = 126;

// True for the 123 values that name a kind; false for 1, 8, 68 and everything from 126 up.
bool isAssignedEntityType(int value);
// The string identifier of a value: "" for an unassigned one. Reads the constant table, so it answers at any
// time; the process-wide maps of Entity::initEntityStringIdentifiers are filled from it.
const char* entityTypeIdentifier(int value);
// The text shown to players: the kind's own display name where it has one, else its identifier ("" when
// unassigned).
const char* entityTypeDisplayName(int value);

// Traits of a kind that the world layer reads without knowing the kind's class: the defaults of per-kind hooks
// that a class may override, and facts about a kind that hold whatever class stands for it.
// Kinds that always go with the players to the next level by their kind alone (mana orbs, familiars): the
// default of Entity::persistsAcrossLevels. Classes with a rule of their own override that.
bool isKeptAcrossLevelsEntityType(EntityType type);
// Kinds driven by a player's input. The server steps them itself and its carriers leave them to their own
// peers; the entity pass never pulls them back from the level's sides or top, runs their doCollision first in
// a pair and lets a client's own one keep the position it worked out.
bool isPlayerDrivenEntityType(EntityType type);
// Kinds that simply die when the tiles around them explode (lurkers, knife and electric traps): the default of
// Entity::onTilesExploded.
bool isBrokenByExplosionsEntityType(EntityType type);
