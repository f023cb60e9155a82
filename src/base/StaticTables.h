#pragma once

#include <SFML/Graphics/Color.hpp>

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

// The process-wide constants and lookup tables of the game: version, fixed file and folder names, resource
// prefixes, interface colours, the names that enumeration values take in data files and editors, and the
// monster spawn tables. Nothing writes them after start-up, so any thread may read them without a lock.

// Version. Only the major part goes over the network (builds that differ in the minor part play together);
// the log's version line and the crash report show both, joined ("1.09.6").
inline constexpr char GAME_VERSION_MAJOR[] = "1.09";
inline constexpr char GAME_VERSION_MINOR[] = ".6";

// Settings and statistics files.
inline constexpr char LEGACY_CONFIG_FILE_NAME[] = "tarnvel.cfg";
inline constexpr char CONFIG_FOLDER[] = "./config";
inline constexpr char CONFIG_FILE_NAME[] = "config.ini";
inline constexpr char STATS_FILE_NAME[] = "savedata.sav";

// Folders in front of an asset's name, for loose files and for the packed archive's record names.
inline constexpr char IMAGE_PREFIX[] = "gfx/";
inline constexpr char SOUND_PREFIX[] = "sfx/";
inline constexpr char MUSIC_PREFIX[] = "sfx/"; // music lies beside the sounds
inline constexpr char FONT_PREFIX[] = "gfx/font/";
inline constexpr char SHADER_PREFIX[] = "gfx/shaders/";

// Caption colours of the GUI widgets: highlighted and disabled.
extern const sf::Color GUI_HIGHLIGHT_COLOR;
extern const sf::Color GUI_DIMMED_COLOR;

// Name lists, indexed by their enumeration value.
inline constexpr const char* SAW_BLADE_MOVEMENT_NAMES[] = { "NONE", "HORIZONTAL", "VERTICAL" };
// The `Act` values as "rooms.json" keys and the level editor's act lists name them.
inline constexpr const char* ACT_NAMES[] = { "ACT_ONE", "ACT_TWO", "ACT_THREE", "ACT_FOUR", "BRANCH_ONE",
    "BRANCH_THREE", "BRANCH_TWO", "BRANCH_FOUR", "TUTORIAL", "INTERMISSION", "ARENA", "FINAL_FIGHT" };
inline constexpr const char* GOD_NAMES[]
    = { "GOD_CHAOS", "GOD_BLOOD", "GOD_LIGHT", "GOD_EQUIP", "GOD_CURSE", "NUM_GODS", "GOD_UNKNOWN" };
// The palette name of each slime colour variant.
inline constexpr const char* SLIME_COLOR_NAMES[] = { "red", "orange", "yellow", "default", "blue", "purple" };
// Trigger condition types 0 to 26 by name, as rooms store them; `Condition::getTypeFromString` reads back.
inline constexpr const char* CONDITION_TYPE_NAMES[] = { "AND", "OR", "TOUCHING_PLAYER", "TOUCHING_CHEST_CLOSED",
    "TOUCHING_DROPPED_ITEM", "TOUCHING_BREAKABLE_WALL", "TOUCHING_LIVING_MONSTERS", "PLAYER_HANGING",
    "PLAYER_WALKING_SLOW", "PLAYER_SITTING", "PLAYER_CLIMBING", "PLAYER_MENU_OPEN", "PLAYER_TAB_INVENTORY",
    "PLAYER_TAB_SKILLS", "PLAYER_TAB_AFFINITIES", "INPUT_TRUE", "TUTORIAL_PLAYER_MAX_HP",
    "TUTORIAL_PLAYER_EQUIPPED_SWORD", "TUTORIAL_PLAYER_EQUIPPED_BOW", "TUTORIAL_PLAYER_HAS_BOW",
    "TUTORIAL_PLAYER_HAS_ARROWS", "TUTORIAL_PLAYER_LEARNED_BOOK", "TUTORIAL_PLAYER_HAS_AFFINITYPOINTS",
    "TUTORIAL_PLAYER_HAS_GOLD", "TUTORIAL_SHOPKEEPER_ALIVE", "TUTORIAL_SHOPKEEPER_ANGRY", "SPECIAL_EXTINGUISH_TORCH" };

// The name of a value in one of the lists above; "" for a value outside the list (values may come from files).
template <std::size_t N> const char* nameOf(const char* const (&names)[N], int value)
{
    return value >= 0 && static_cast<std::size_t>(value) < N ? names[value] : "";
}

// Monster spawn tables, keyed by entity type number. Each is built on first use and never changes.
// Spawn weight of each monster type: what it costs of a room's monster budget (bosses cost nothing).
const std::map<int, float>& monsterSpawnWeights();
// The kinds of place (`SpawnLocationType`: 0 ground, 1 solid ground, 2 ceiling, 3 water, 4 air, 5 anywhere)
// each monster type may appear on when a forgotten room refills, in order of preference.
const std::map<int, std::vector<std::uint8_t>>& monsterSpawnLocationKinds();
// The monster types that refill a room, by the room's area (its act), in pool order.
const std::map<int, std::vector<int>>& monsterRespawnPools();
// The lowest floor within an act (floor counter modulo 3) at which a monster type may join a refill pool;
// types without an entry join on every floor.
const std::map<int, std::uint8_t>& monsterMinimumActFloors();
