#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

class GameEngine;
class Sprite;

// The saved state of one run: the four player slots with their characters, inventories, skills and status
// effects, the level generator's and item generator's bookkeeping that must survive, and the run's scalars.
// Each save is one binary file of "./gamesaves" (format version 55, little-endian, see GameSaveFile.cpp).
// Kept free of game headers: the client and the engine hold one by value.
struct GameSave {
    static constexpr std::int32_t VERSION = 55;
    static constexpr std::size_t SLOT_COUNT = 4;
    // playerClass of a slot without a player.
    static constexpr std::int32_t EMPTY_SLOT = 7;
    // The skill type of an empty cycle entry or an unbound control direction.
    static constexpr std::uint8_t NO_SKILL = 16;
    // The rune orbs, item types 218 to 221.
    static constexpr std::int32_t FIRST_RUNE_ORB = 218;
    static constexpr std::int32_t LAST_RUNE_ORB = 221;

    // The most a file may hold; a count past its bound refuses the whole file (a damaged or hostile file must
    // not make the reader allocate wildly, nor hand the restorer more than the game can hold).
    static constexpr std::size_t MAX_GRID_ITEMS = 35; // the inventory grid, 7 x 5
    static constexpr std::size_t MAX_STORED_ITEMS = 256; // a champion's sack holds each of its coins
    // How deep containers may nest: a sack in a sack is ordinary play, and two more levels leave room for
    // whatever a player packs, while the recursive reader and the restorer stay within a small stack.
    static constexpr int MAX_STORED_DEPTH = 4;
    static constexpr std::size_t MAX_AFFINITIES = 32; // every tree once, the stat tree once per stat
    static constexpr std::int32_t MAX_AFFINITY_LEVEL = 100;
    static constexpr std::size_t MAX_SKILLS = 30; // one of every kind
    static constexpr std::int32_t MAX_SKILL_LEVELS = 99;
    static constexpr std::size_t MAX_CONTROLLED_SKILLS = 4; // one per control direction
    static constexpr std::size_t MAX_STATUS_EFFECTS = 64;
    static constexpr std::size_t MAX_ATTRIBUTES = 255; // as an item's detail record
    static constexpr std::size_t MAX_TEXT_LENGTH = 1024; // bytes of one name
    static constexpr std::size_t MAX_USED_NAMES = 512;
    static constexpr std::size_t MAX_PLAIN_LIST = 1024; // the lists copied as is
    static constexpr std::int32_t MAX_KILL_COUNTER = 100;

    struct AffinityData {
        std::int32_t type = 0;
        std::int32_t value = 0; // the stat of a stat tree
        std::int32_t level = 0;
        bool operator==(const AffinityData&) const = default;
    };
    struct GridPosition {
        std::int32_t column = 0;
        std::int32_t row = 0;
        bool operator==(const GridPosition&) const = default;
    };
    struct SkillData {
        std::uint8_t skillType = 0;
        std::uint8_t flagA = 0;
        std::uint8_t flagB = 0;
        std::int32_t levels = 0;
        std::int32_t uses = 0;
        bool operator==(const SkillData&) const = default;
    };
    struct StatusEffectData {
        std::int32_t type = 0;
        std::uint8_t flag = 0;
        std::int32_t totalDuration = 0;
        std::int32_t remainingDuration = 0;
        float tickInterval = 0.f;
        bool operator==(const StatusEffectData&) const = default;
    };
    struct AttributeData {
        std::string typeName; // "ATTRIBUTE_LIFE_STEAL" and the like
        float value = 0.f;
        std::uint8_t flag = 0;
        std::uint8_t subKind = 0;
        bool operator==(const AttributeData&) const = default;
    };

    struct ItemData {
        std::int32_t type = 0; // 0 to 231
        std::int32_t count = 1;
        std::int32_t column = -1; // -1 and -1 for an item stored inside another
        std::int32_t row = -1;
        bool equipped = false;
        std::uint8_t itemFlagA = 0;
        std::int32_t seed = 0;
        std::int32_t charges = 0; // a byte value
        std::string name;
        std::string nameB;
        std::string nameC;
        std::vector<AttributeData> attributes;
        std::vector<ItemData> storedItems;
        bool cursed = false;
        bool godCursed = false; // only with cursed
        bool identified = false;
        std::uint8_t itemFlagB = 0;
        std::uint8_t itemFlagC = 0;
        bool artifact = false;
        bool operator==(const ItemData&) const = default;
    };

    // One slot; a new record is an empty slot, written in full as class 7 with every scalar 0 and no entries.
    struct PlayerData {
        std::int32_t playerClass = EMPTY_SLOT;
        std::uint8_t background = 0; // 1 to 31, 0 for none
        std::vector<AffinityData> affinities;
        std::vector<ItemData> items;
        std::int32_t meleeWeaponIndex = 0;
        std::int32_t rangeWeaponIndex = 0;
        std::vector<GridPosition> meleeQuickslots; // after the default weapon
        std::vector<GridPosition> rangeQuickslots;
        std::vector<SkillData> skills;
        std::vector<std::uint8_t> cycleSkills;
        std::vector<std::uint8_t> controlledSkills;
        float hp = 0.f; // the four bytes go to the file unchanged
        std::int32_t characterLevel = 0;
        std::int32_t affinityPoints = 0;
        std::vector<std::int32_t> intList;
        std::int32_t fireResistance = 0;
        std::int32_t coldResistance = 0;
        std::int32_t electricResistance = 0;
        std::int32_t poisonResistance = 0;
        std::vector<StatusEffectData> statusEffects;
        std::int32_t lightRadiusBonus = 0;
        std::int32_t palette = 0;
        std::int32_t mortalFloors = 0;
        std::uint8_t stateByteA = 0;
        bool skeleton = false;
        std::uint8_t stateByteB = 0;
        std::uint8_t stateByteC = 0;
        std::uint8_t stateByteD = 0;
        std::uint8_t stateByteE = 0;
        std::vector<std::int32_t> petList;
        bool occupied() const { return playerClass < EMPTY_SLOT; }
        bool operator==(const PlayerData&) const = default;
    };

    // The level generator's run bookkeeping.
    struct GeneratorState {
        std::array<bool, 4> flagsA {};
        std::int32_t generatorCounter = 0;
        std::set<std::uint8_t> spawnedBosses; // entity types
        bool generatorWasReset = false;
        bool generatorFlag = false;
        std::array<bool, 4> flagsB {};
        bool operator==(const GeneratorState&) const = default;
    };

    // The item generator's run bookkeeping.
    struct SessionSets {
        std::map<std::int32_t, bool> identifiedKinds;
        std::set<std::string> usedNames;
        std::set<std::int32_t> spawnedUniques;
        std::set<std::int32_t> itemKindsB;
        bool operator==(const SessionSets&) const = default;
    };

    std::array<PlayerData, SLOT_COUNT> players;
    GeneratorState generatorState;
    SessionSets sessionSets;
    std::int32_t levelAct = 0;
    std::int32_t levelFloor = 0;
    bool takeBranch = false;
    std::int32_t gold = 0;
    std::int32_t itemSeed = 0;
    std::int32_t runTally = 0;
    std::int32_t branchSeed = 0;
    bool shopkeeperChase = false;
    std::int32_t shopkeepersChasing = 0;
    std::int32_t shopkeepersSpawned = 0;
    std::string fullFileName; // where the record was last loaded from or saved to; not in the file
    // Not in the file: the listing found this file unreadable and set it aside under fullFileName. Such a record
    // holds nothing else; the save-file menu shows it as damaged and offers only its deletion.
    bool damaged = false;
    bool thiefQuest = false;
    std::int32_t heistItemType = 0;
    std::int32_t heistValue = 0;
    std::vector<std::int32_t> runList;
    std::vector<std::vector<std::int32_t>> runListOfLists;
    std::vector<std::int32_t> levelList;
    std::int32_t killCounter = 0;
    bool bonfiresLit = false;
    bool newGamePlus = false;
    bool generatorWasResetAtSave = false;
    std::int32_t goldSpentAtShops = 0;

    // Writes the whole record to path by safe replacement (the bytes beside it first, then renamed over it), so
    // a failed or interrupted write leaves the previous file whole. On success fullFileName becomes path; on
    // failure an ERROR is logged and the record is unchanged.
    bool save(const std::string& path);
    // Reads a save file. A missing or unreadable file, another version, or a file that is short, long, damaged
    // or holds more than the game can (see the bounds above) is refused with an ERROR and leaves the record as it
    // was; otherwise the record becomes the file's (GameSaveBounds: repairs logged) and fullFileName path.
    bool load(const std::string& path);
    // The same reading from bytes in memory; path only names the save in log lines and in fullFileName.
    bool loadFromBytes(std::string_view bytes, const std::string& path);
    // The file's bytes for this record.
    std::string toBytes() const;

    // The record of a running game: the four slots (a player's character, inventory, skills and effects), the
    // generators' bookkeeping, the run's scalars and, from the running level, its thief quest, its per-player
    // bonfire healing and whether its bonfires burn. The gold written is the party's current gold. The record
    // stays within the bounds above, so a file written from it always reads back.
    void createSaveState(const GameEngine& engine);
    // Replaces the engine's game by this run, rebuilt around a fresh intermission level of the area where it
    // was saved. False (ERROR logged) when no intermission level could be built: the engine is then left with
    // no level and not running, and the run must not go on.
    bool initGameState(GameEngine& engine) const;
    // A record a run can be rebuilt from: read from a file (not set aside as damaged) with at least one player.
    bool holdsRun() const
    {
        if (damaged)
            return false;
        for (const PlayerData& player : players)
            if (player.occupied())
                return true;
        return false;
    }

    // One small portrait per occupied slot, in slot order, for the save-file menu.
    std::vector<Sprite> findPlayerMiniPortraits() const;
    // The rune orbs carried in the grids of the occupied slots (not inside containers), in slot and item order.
    std::vector<std::int32_t> findRuneOrbs() const;

    bool operator==(const GameSave&) const = default;
};
