#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// How an unlock is reached: by the progression points passing its level's threshold, or by its condition.
enum UnlockKind : uint8_t {
    UNLOCK_PROGRESSION = 0,
    UNLOCK_CONDITION = 1,
};

enum UnlockGroup : int32_t {
    GROUP_BACKGROUND = 0,
    GROUP_CLASS = 1,
    GROUP_MUSIC = 2,
    GROUP_GAME_MODE = 3,
    GROUP_SPECIAL = 4,
};

// One entry of the unlock table. A new entry starts with every field cleared.
struct Unlock {
    bool unlocked = false;
    UnlockKind kind = UNLOCK_PROGRESSION;
    UnlockGroup group = GROUP_BACKGROUND;
    // The English display name and the English text that tells how to reach it. They are translated when they
    // are shown (displayName, displayRequirement), so they follow the language chosen after start-up.
    std::string name;
    std::string requirement;
    // Empty for progression unlocks.
    std::function<bool()> condition;
    // The progression level (1 to 26) of a progression unlock, 0 for a condition unlock.
    int32_t level = 0;
    // The character background a GROUP_BACKGROUND unlock makes available.
    uint8_t background = 0;

    // The name and the requirement in the language installed now.
    std::string displayName() const;
    std::string displayRequirement() const;
};

// The player's statistics over all runs on this computer, the progression points and the unlock table, kept in
// "savedata.sav". Process-wide data behind free operations. Every operation may be called from the main thread
// and the hosted server's thread at once: the store takes its own lock, and the achievements are evaluated
// after a change with that lock released.
class Stats {
public:
    static constexpr const char* SAVE_PATH = "savedata.sav";

    // Builds the unlock table, loads "savedata.sav", evaluates the unlocks, creates the achievement object when
    // there is none and evaluates the achievements. Returns what load returned. Called once by main.
    static bool init();
    // Reads "savedata.sav" from the working folder; true when it was opened and parsed (also for a file of
    // another format version, which loads nothing). Nothing of a file is ever lost to a later save:
    // - a file that is there but cannot be read (no permission, a folder, a read error) is logged at ERROR and
    //   left as it is; no save writes over it while it stands there;
    // - a file that does not parse or is of another version is kept aside by the next save before it writes;
    // - a file that parses but of which something had to be left out (an unknown or misspelt member, a value
    //   of the wrong kind, a legacy key naming nothing) is copied to "savedata.sav.damaged" (or ".damaged2",
    //   ...: an earlier copy is never replaced; the same bytes are copied once) with a WARNING naming what was
    //   left out.
    static bool load();
    // Takes over the statistics of a "savedata.sav" text (the reading rules of load; nothing is logged about
    // a file). Loaded when the text parsed, holds format version 1 and everything in it was taken over;
    // LoadedWithLosses when something had to be left out (each part described in `dropped` when given);
    // Refused for text that does not parse, OtherVersion for an object without version 1 (nothing is taken
    // over in either case).
    enum class TextResult { Loaded, LoadedWithLosses, OtherVersion, Refused };
    static TextResult loadText(std::string_view text, std::vector<std::string>* dropped = nullptr);
    // Writes "savedata.sav" through the safe file replacement. When the file on disk was found unparsable or
    // of another version by load, it is first renamed to "savedata.sav.kept" (or ".kept2", ".kept3", ...: an
    // earlier kept file is never replaced) with a WARNING; when that rename fails nothing is written. When load
    // found a file it could not read, nothing is written while that file is there (ERROR). False (logged) when
    // the file could not be written; the statistics stay in memory for the next try.
    static bool save();
    // The text save writes: members in a fixed order, four-blank indentation.
    static std::string saveText();
    // Empties every statistic, the unlock table and the marks load left about the file on disk, and destroys
    // the achievement object: the state at process start. For tests and fuzzing; never while another thread uses the store.
    static void reset();

    // Integer statistics ("accumulators" in the file); a missing key reads 0.
    static int32_t getInteger(const std::string& key);
    // Stores the value when the key is absent or holds less; then evaluates the achievements.
    static void setIntegerIfGreater(const std::string& key, int32_t value);
    // Adds the amount (held at the int32 range instead of wrapping); then evaluates the achievements.
    static void addInteger(const std::string& key, int32_t amount);
    // Sets the value (the tutorial marks); then evaluates the achievements.
    static void setInteger(const std::string& key, int32_t value);

    // The run accumulators, one map per player slot. resetRunAccumulators puts `players` empty maps in place
    // (a new run: four).
    static void resetRunAccumulators(int32_t players = 4);
    // Adds to the player's map when the index is within the run accumulators, then evaluates the achievements;
    // an index outside them does nothing.
    static void addAccumulator(const std::string& key, int32_t player, int32_t amount);
    static int32_t getAccumulator(const std::string& key, int32_t player);

    // Kills by a monster's string identifier, normal or hard mode. A count above 0 is added (held at the
    // int32 maximum) and the achievements evaluated; any other count does nothing at all. The hard-mode
    // counts are never saved.
    static void addMonsterCount(const std::string& name, int count, bool hard);
    static int getMonsterCount(const std::string& name, bool hard);
    // The normal-level kills of an entity type (a value of EntityType); 0 for a type without an identifier.
    static int32_t getMonsterCountOfType(int32_t entityType);

    // How often a player died to a kind of creature (its string identifier).
    static void addDeathTo(const std::string& killer, int32_t amount = 1);
    static int32_t getDeathsTo(const std::string& killer);
    static std::map<std::string, int32_t> getDeathsToCount();

    // The progression points of all runs.
    static int32_t getPoints();
    static void addPoints(int32_t amount);

    // ---- Unlocks and progression levels ----

    // Builds the unlock table: 26 progression unlocks in level order, then the condition unlocks.
    static void buildUnlockTable();
    // Creates the entry when the key is new, sets group and name and clears unlocked. The references these three
    // return are for building the table, before other threads use it.
    static Unlock& createUnlock(UnlockGroup group, const std::string& key, const std::string& name);
    // A progression unlock of the next level; its threshold follows the growing increments of the table.
    static Unlock& addProgressionUnlock(UnlockGroup group, const std::string& key, const std::string& name);
    static Unlock& addConditionUnlock(UnlockGroup group, const std::string& key, const std::string& name,
        const std::string& requirement, std::function<bool()> condition);
    // Marks an unlock reached and lists it as new; an unknown key is logged and ignored, a reached one skipped.
    static void unlock(const std::string& key);
    // False for a key that names no unlock.
    static bool isUnlocked(const std::string& key);
    // Re-evaluates the table: the progression thresholds the points reach, then the locked condition unlocks in
    // key order. The list of new unlocks then holds what this evaluation reached, in that order.
    static void evaluateUnlocks();
    // The backgrounds offered to a player class: (background, unlocked) pairs, unlocked ones first, then by
    // background. Class 6 gets none; the class-bound backgrounds only their class unless allUnlocked is set, which
    // also reports every background unlocked.
    static std::vector<std::pair<uint8_t, uint8_t>> getUnlocksOfGroup(int32_t playerClass, bool allUnlocked);
    // The thresholds around a point total: (last threshold below it, first threshold at or above it); above
    // the last threshold both are the last one.
    static std::pair<int32_t, int32_t> getProgressionRange(int32_t points);

    // Copies for the unlocks menu and the banner.
    static std::map<std::string, Unlock> getUnlocks();
    static std::vector<std::pair<std::string, int32_t>> getProgressionTable();
    static std::vector<std::string> getNewUnlocks();
    static int32_t getHighestProgressionLevel();
};
