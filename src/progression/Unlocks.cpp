// The unlock table of Stats: the progression unlocks that the points open level by level, the unlocks opened by
// a condition over the statistics, and the queries the menus make of them.
#include "base/Log.h"
#include "base/Translation.h"
#include "entity/EntityType.h"
#include "progression/Stats.h"
#include "progression/StatsStore.h"

#include <algorithm>
#include <cmath>

namespace {

using Lock = std::lock_guard<std::recursive_mutex>;

// Kept untranslated in the table; the level fills the placeholder when the text is shown.
const std::string PROGRESSION_REQUIREMENT = "Reach progression level {1}.";

// A row does not store its level: buildUnlockTable adds the rows in order, and
// addProgressionUnlock takes the level and the threshold from how many came before. Inserting,
// removing or moving a row therefore also changes the level and the points needed for rows behind
// it.
struct ProgressionRow {
    UnlockGroup group;
    const char* key;
    const char* name;
    uint8_t background; // for GROUP_BACKGROUND only
};

// In level order, level 1 first.
const ProgressionRow PROGRESSION_ROWS[] = {
    { GROUP_BACKGROUND, "experienced", "Experienced", 2 },
    { GROUP_BACKGROUND, "survivor", "Survivor", 4 },
    { GROUP_CLASS, "wildling", "Wildling", 0 },
    { GROUP_BACKGROUND, "strong", "Strong", 1 },
    { GROUP_BACKGROUND, "nimble", "Nimble", 11 },
    { GROUP_SPECIAL, "dummy", "Training Dummy", 0 },
    { GROUP_BACKGROUND, "bookworm", "Bookworm", 3 },
    { GROUP_BACKGROUND, "illiterate", "Illiterate", 5 },
    { GROUP_BACKGROUND, "merchant", "Merchant", 6 },
    { GROUP_BACKGROUND, "ascetic", "Ascetic", 9 },
    { GROUP_BACKGROUND, "farsighted", "Farsighted", 8 },
    { GROUP_BACKGROUND, "snakeeater", "Snake Eater", 10 },
    { GROUP_BACKGROUND, "wanted", "Wanted", 7 },
    { GROUP_BACKGROUND, "potion_addict", "Potion Addict", 20 },
    { GROUP_BACKGROUND, "stoic", "Stoic", 21 },
    { GROUP_BACKGROUND, "boomerang", "Boomerang", 23 },
    { GROUP_CLASS, "random", "Random Class", 0 },
    { GROUP_CLASS, "ranger", "Houndmaster", 0 },
    { GROUP_BACKGROUND, "mimic", "Mimic Whisperer", 24 },
    { GROUP_BACKGROUND, "bloody", "Bloody Adherent", 25 },
    { GROUP_BACKGROUND, "smith", "Disciple of the Smith", 26 },
    { GROUP_BACKGROUND, "scholar", "Disciple of the Scholar", 27 },
    { GROUP_BACKGROUND, "shackled", "Cursed Adherent", 28 },
    { GROUP_BACKGROUND, "light", "Acolyte of Light", 29 },
    { GROUP_BACKGROUND, "chaos", "Acolyte of Chaos", 30 },
    { GROUP_BACKGROUND, "faithless", "Faithless", 31 },
};

// Normal-level kills of each named kind at least 1 (looked up by entity type).
std::function<bool()> killedAll(std::vector<EntityType> types)
{
    // The list is captured by copy because the function is stored in the table and runs after
    // killedAll has returned. The counts are looked up at each call, so kills made after the table
    // was built are seen. An empty list would count as fulfilled at once.
    return [types] {
        return std::all_of(types.begin(), types.end(),
            [](EntityType type) { return Stats::getMonsterCountOfType(static_cast<int32_t>(type)) >= 1; });
    };
}

std::function<bool()> integerAbove(std::string key, int32_t limit)
{
    // Strictly greater: with a limit of 0, a missing key, which reads 0, keeps the unlock closed.
    // The limit 2 for mortality_floors is passed at 3, the number its requirement text gives.
    return [key, limit] { return Stats::getInteger(key) > limit; };
}

// The increment of the threshold of the progression unlock that follows `before` others.
int32_t thresholdIncrement(size_t before)
{
    // The cast drops the fraction. 0 gives 100, 1 gives 110, and 2 gives 10 * 1.741 + 100 =
    // 117.41, so 117. Summed up by addProgressionUnlock, the first three thresholds are 100, 210
    // and 327.
    return static_cast<int32_t>(10.0f * std::pow(static_cast<float>(before), 0.8f) + 100.0f);
}

// The background a class alone may take without the all-unlocked flag, or -1 for a background open to all.
int32_t classOfBackground(uint8_t background)
{
    // These numbers pair with the ones buildUnlockTable gives to the unlocks for beating the game
    // with a class, for instance 17 for knight_armored and class 0. A number changed in one place
    // has to change in the other.
    switch (background) {
    case 15:
        return 2; // mage
    case 16:
        return 1; // rogue
    case 17:
        return 0; // knight
    case 18:
        return 3; // wildling
    case 19:
        return 4; // ranger
    default:
        return -1;
    }
}

} // namespace

std::string Unlock::displayName() const
{
    return translate(name);
}

// For a progression unlock the text comes from the level alone and the stored requirement is not
// used. The placeholder is filled after the translation, so one translated sentence serves every
// level.
std::string Unlock::displayRequirement() const
{
    if (kind == UNLOCK_PROGRESSION)
        return formatText(translate(PROGRESSION_REQUIREMENT), { std::to_string(level) });
    return translate(requirement);
}

void Stats::buildUnlockTable()
{
    {
        StatsStore& store = statsStore();
        Lock lock(store.mutex);
        // Both containers are emptied together: addProgressionUnlock continues from the last row
        // of progressionTable, so rows left from an earlier build would raise the new thresholds
        // and levels.
        store.unlocks.clear();
        store.progressionTable.clear();
    }
    for (const ProgressionRow& row : PROGRESSION_ROWS) {
        Unlock& unlock = addProgressionUnlock(row.group, row.key, row.name);
        if (row.group == GROUP_BACKGROUND)
            unlock.background = row.background;
    }
    // addConditionUnlock has no parameter for the background, so it is set afterwards through the
    // returned reference.
    auto background = [](Unlock& unlock, uint8_t type) { unlock.background = type; };
    addConditionUnlock(GROUP_SPECIAL, "boss_trophy", "Trophy", "Defeat ???", integerAbove("good_victory_count", 0));
    // The same kill also counts towards music_forest, which asks for BOSS_SPRIGGAN and two more.
    background(addConditionUnlock(GROUP_BACKGROUND, "tinkerer", "Tinkerer", "Defeat Vine Lord",
                   killedAll({ EntityType::BOSS_SPRIGGAN })),
        22);
    background(addConditionUnlock(GROUP_BACKGROUND, "death", "Death's Acolyte",
                   "Complete 3 floors with mortality armor.", integerAbove("mortality_floors", 2)),
        14);
    background(addConditionUnlock(GROUP_BACKGROUND, "knight_armored", "Armored", "Beat the game as a knight.",
                   integerAbove("Knight_victory_count", 0)),
        17);
    background(addConditionUnlock(GROUP_BACKGROUND, "rogue_boomerang", "Crossbowman", "Beat the game as a rogue.",
                   integerAbove("Rogue_victory_count", 0)),
        16);
    background(addConditionUnlock(GROUP_BACKGROUND, "mage_heirloom", "Heirloom", "Beat the game as a mage.",
                   integerAbove("Mage_victory_count", 0)),
        15);
    background(addConditionUnlock(GROUP_BACKGROUND, "wildling_weapon", "Will of the Elements",
                   "Beat the game as a wildling.", integerAbove("Wildling_victory_count", 0)),
        18);
    background(addConditionUnlock(GROUP_BACKGROUND, "houndmaster_flail", "Flail Wielder",
                   "Beat the game as a Hound Master.", integerAbove("Ranger_victory_count", 0)),
        19);
    addConditionUnlock(GROUP_MUSIC, "music_cave", "Alternate Cave Theme", "Kill all Cave bosses.",
        killedAll({ EntityType::BOSS_GOBLIN, EntityType::BOSS_DRAGON, EntityType::BOSS_WORM }));
    addConditionUnlock(GROUP_MUSIC, "music_forest", "Alternate Forest Theme", "Kill all Forest bosses.",
        killedAll({ EntityType::BOSS_SPRIGGAN, EntityType::BOSS_WISP, EntityType::BOSS_GOLEM }));
    addConditionUnlock(GROUP_MUSIC, "music_catacombs", "Alternate Catacombs Theme", "Kill all Catacombs bosses.",
        killedAll({ EntityType::BOSS_ABOMINATION, EntityType::BOSS_ZOMBIE_DRAGON, EntityType::BOSS_NECROMANCER }));
    addConditionUnlock(GROUP_MUSIC, "music_rift", "Alternate Rift Theme", "Kill all Rift bosses.",
        killedAll({ EntityType::BOSS_BROOD_DEMON, EntityType::BOSS_BEHEMOTH, EntityType::BOSS_SHADOW_KNIGHT }));
    addConditionUnlock(GROUP_GAME_MODE, "hard_mode", "Hard Mode", "Beat the game on normal difficulty.",
        integerAbove("victory_count", 0));
}

Unlock& Stats::createUnlock(UnlockGroup group, const std::string& key, const std::string& name)
{
    StatsStore& store = statsStore();
    Lock lock(store.mutex);
    // A missing key gets a default entry here. An existing one keeps its kind, condition, level
    // and background until the caller sets them. A std::map does not move its elements, so the
    // returned reference survives later insertions.
    Unlock& unlock = store.unlocks[key];
    unlock.group = group;
    unlock.name = name;
    unlock.unlocked = false;
    return unlock;
}

Unlock& Stats::addProgressionUnlock(UnlockGroup group, const std::string& key, const std::string& name)
{
    StatsStore& store = statsStore();
    // Held until the end so that the threshold, the table row and the level are worked out from
    // the same table size. createUnlock locks the mutex again, which works because it is
    // recursive.
    Lock lock(store.mutex);
    Unlock& unlock = createUnlock(group, key, name);
    unlock.kind = UNLOCK_PROGRESSION;
    const int32_t previous = store.progressionTable.empty() ? 0 : store.progressionTable.back().second;
    // The size is read before the row is added here and after it on the next line, so the
    // increment counts the earlier unlocks while levels start at 1. The third unlock gets 210 +
    // 117 = 327 and level 3.
    store.progressionTable.emplace_back(key, previous + thresholdIncrement(store.progressionTable.size()));
    unlock.level = static_cast<int32_t>(store.progressionTable.size());
    unlock.requirement = "Reach progression level " + std::to_string(unlock.level) + ".";
    return unlock;
}

Unlock& Stats::addConditionUnlock(UnlockGroup group, const std::string& key, const std::string& name,
    const std::string& requirement, std::function<bool()> condition)
{
    StatsStore& store = statsStore();
    Lock lock(store.mutex);
    Unlock& unlock = createUnlock(group, key, name);
    unlock.kind = UNLOCK_CONDITION;
    unlock.requirement = requirement;
    unlock.condition = std::move(condition);
    unlock.level = 0;
    return unlock;
}

void Stats::unlock(const std::string& key)
{
    StatsStore& store = statsStore();
    Lock lock(store.mutex);
    auto it = store.unlocks.find(key);
    if (it == store.unlocks.end()) {
        LOG(L_ERROR) << "Stats::unlock"
                     << " Invalid unlock key: " << key;
        return;
    }
    // Leaving here keeps a reached unlock out of newUnlocks, so evaluateUnlocks can pass over the
    // whole table each time and still list only what was just reached.
    if (it->second.unlocked)
        return;
    LOG(L_DEBUG) << "Stats::unlock"
                 << " " << key << " Unlocked!";
    it->second.unlocked = true;
    store.newUnlocks.push_back(key);
}

bool Stats::isUnlocked(const std::string& key)
{
    StatsStore& store = statsStore();
    Lock lock(store.mutex);
    // find is used because operator[] would add an entry for an unknown key.
    auto it = store.unlocks.find(key);
    return it != store.unlocks.end() && it->second.unlocked;
}

void Stats::evaluateUnlocks()
{
    StatsStore& store = statsStore();
    Lock lock(store.mutex);
    // Emptied even when nothing new is reached, so the result of one evaluation has to be read
    // before the next one runs.
    store.newUnlocks.clear();
    for (size_t i = 0; i < store.progressionTable.size(); ++i) {
        const auto& [key, threshold] = store.progressionTable[i];
        // A total equal to the threshold is enough: 210 points reach levels 1 and 2.
        if (store.points < threshold)
            continue;
        // The index starts at 0 and the levels at 1. Taking the maximum keeps the level from
        // sinking when the points are lower than at an earlier evaluation.
        store.highestProgressionLevel = std::max(store.highestProgressionLevel, static_cast<int32_t>(i + 1));
        unlock(key);
    }
    // A reached unlock is not tested again, so it stays open even if its condition turns false
    // later. The check for an empty condition comes before the call because calling an empty
    // std::function throws. unlock only changes a flag of an existing entry, so the iteration
    // stays valid.
    for (auto& [key, entry] : store.unlocks)
        if (entry.kind == UNLOCK_CONDITION && !entry.unlocked && entry.condition && entry.condition())
            unlock(key);
}

std::vector<std::pair<uint8_t, uint8_t>> Stats::getUnlocksOfGroup(int32_t playerClass, bool allUnlocked)
{
    std::vector<std::pair<uint8_t, uint8_t>> offered;
    if (playerClass == 6)
        return offered;
    {
        StatsStore& store = statsStore();
        Lock lock(store.mutex);
        for (const auto& [key, entry] : store.unlocks) {
            if (entry.group != GROUP_BACKGROUND)
                continue;
            // Handled before the class check, so the class-bound backgrounds are offered to every
            // class that gets this far.
            if (allUnlocked) {
                offered.emplace_back(entry.background, 1);
                continue;
            }
            const int32_t onlyFor = classOfBackground(entry.background);
            if (onlyFor < 0 || onlyFor == playerClass)
                offered.emplace_back(entry.background, entry.unlocked ? 1 : 0);
        }
    }
    // The map is walked in key order, which says nothing about the numbers. (4, 0), (2, 1), (1, 1)
    // becomes (1, 1), (2, 1), (4, 0).
    std::sort(offered.begin(), offered.end(),
        [](const auto& a, const auto& b) { return a.second != b.second ? a.second > b.second : a.first < b.first; });
    return offered;
}

std::pair<int32_t, int32_t> Stats::getProgressionRange(int32_t points)
{
    StatsStore& store = statsStore();
    Lock lock(store.mutex);
    int32_t lower = 0;
    int32_t upper = 0;
    for (const auto& [key, threshold] : store.progressionTable) {
        // A total equal to a threshold still belongs to the range below it, although
        // evaluateUnlocks already counts that level as reached. With thresholds 100, 210 and 327,
        // 150 points give (100, 210) and 100 points give (0, 100).
        if (points > threshold) {
            lower = threshold;
        } else {
            upper = threshold;
            break;
        }
    }
    // Past the last threshold the loop ends with upper still 0, and the maximum lifts it to lower.
    // An empty table gives (0, 0).
    return { lower, std::max(upper, lower) };
}

std::map<std::string, Unlock> Stats::getUnlocks()
{
    StatsStore& store = statsStore();
    Lock lock(store.mutex);
    // The copy is made before the lock is released. The conditions in it still read the live
    // statistics when called.
    return store.unlocks;
}

std::vector<std::pair<std::string, int32_t>> Stats::getProgressionTable()
{
    StatsStore& store = statsStore();
    Lock lock(store.mutex);
    return store.progressionTable;
}

std::vector<std::string> Stats::getNewUnlocks()
{
    StatsStore& store = statsStore();
    Lock lock(store.mutex);
    return store.newUnlocks;
}

int32_t Stats::getHighestProgressionLevel()
{
    StatsStore& store = statsStore();
    Lock lock(store.mutex);
    return store.highestProgressionLevel;
}
