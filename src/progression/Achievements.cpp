#include "progression/Achievements.h"

#include "base/Log.h"
#include "progression/Stats.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>

namespace {

// What must hold for an achievement: an integer statistic above a limit, or a kill of a boss (normal or
// hard-mode kill map).
struct AchievementRow {
    const char* apiName;
    const char* displayName;
    const char* integerKey; // null for a kill condition
    int32_t above;
    const char* boss; // the boss's string identifier for a kill condition
    bool hard;
};

AchievementRow floorReached(const char* api, const char* name, const char* key, int32_t above)
{
    return { api, name, key, above, nullptr, false };
}

AchievementRow counted(const char* api, const char* name, const char* key)
{
    return { api, name, key, 0, nullptr, false };
}

AchievementRow killed(const char* api, const char* name, const char* boss, bool hard)
{
    return { api, name, nullptr, 0, boss, hard };
}

// In AchievementId order. The two forest bosses stand in different orders in the normal and the hard half,
// following their API names.
const AchievementRow ROWS[Achievements::ACHIEVEMENT_COUNT] = {
    floorReached("ACH_BEAT_CAVES", "Fresh Air", "furthest_floor", 3),
    floorReached("ACH_BEAT_FOREST", "Darkness Beckons", "furthest_floor", 6),
    floorReached("ACH_BEAT_CATACOMBS", "Into the Breach", "furthest_floor", 9),
    floorReached("ACH_BEAT_RIFT", "The End?", "furthest_floor", 12),
    counted("ACH_ENDING", "The Cycle Continues", "victory_count"),
    counted("ACH_TRUE_ENDING", "Conclusion", "good_victory_count"),
    killed("ACH_BOSS_MAGE", "Iced", "BossEvilMage", false),
    killed("ACH_BOSS_CHIMERA", "Myth Slayer", "BossChimera", false),
    killed("ACH_BOSS_SERPENT", "Locked for a Reason", "BossTowerSerpent", false),
    killed("ACH_BOSS_MECH", "Infernal Engine", "BossMech", false),
    killed("ACH_BOSS_DRAGON", "Dragon Slayer", "BossDragon", false),
    killed("ACH_BOSS_WORM", "Bird Food", "BossWorm", false),
    killed("ACH_BOSS_GOBLIN", "No Masters!", "BossGoblin", false),
    killed("ACH_BOSS_GOLEM", "Not a Fun Guy", "BossGolem", false),
    killed("ACH_BOSS_PLANT", "Weed Whacker", "BossSpriggan", false),
    killed("ACH_BOSS_WISP", "Will-No-Wisp", "BossWisp", false),
    killed("ACH_BOSS_ABOMINATION", "Oh the Horror!", "BossAbomination", false),
    killed("ACH_BOSS_NECROMANCER", "Forbidden Magic", "BossNecromancer", false),
    killed("ACH_BOSS_ZOMBIE_DRAGON", "Stay in your Grave!", "BossZombieDragon", false),
    killed("ACH_BOSS_BEHEMOTH", "Slayer of Giants", "BossBehemoth", false),
    killed("ACH_BOSS_SHADOW_KNIGHT", "The Dark Side", "BossShadowKnight", false),
    killed("ACH_BOSS_BROOD_DEMON", "Nothing to Brood About", "BossBroodDemon", false),
    floorReached("ACH_BEAT_CAVES_HARD", "Fresh Air (Hard)", "furthest_floor_hard", 3),
    floorReached("ACH_BEAT_FOREST_HARD", "Darkness Beckons (Hard)", "furthest_floor_hard", 6),
    floorReached("ACH_BEAT_CATACOMBS_HARD", "Into the Breach (Hard)", "furthest_floor_hard", 9),
    floorReached("ACH_BEAT_RIFT_HARD", "The End? (Hard)", "furthest_floor_hard", 12),
    counted("ACH_ENDING_HARD", "The Cycle Continues (Hard)", "victory_count_hard"),
    counted("ACH_TRUE_ENDING_HARD", "Conclusion (Hard)", "good_victory_count_hard"),
    killed("ACH_BOSS_MAGE_HARD", "Iced (Hard)", "BossEvilMage", true),
    killed("ACH_BOSS_CHIMERA_HARD", "Myth Slayer (Hard)", "BossChimera", true),
    killed("ACH_BOSS_SERPENT_HARD", "Locked for a Reason (Hard)", "BossTowerSerpent", true),
    killed("ACH_BOSS_MECH_HARD", "Infernal Engine (Hard)", "BossMech", true),
    killed("ACH_BOSS_DRAGON_HARD", "Dragon Slayer (Hard)", "BossDragon", true),
    killed("ACH_BOSS_WORM_HARD", "Bird Food (Hard)", "BossWorm", true),
    killed("ACH_BOSS_GOBLIN_HARD", "No Masters! (Hard)", "BossGoblin", true),
    killed("ACH_BOSS_GOLEM_HARD", "Not a Fun Guy (Hard)", "BossGolem", true),
    killed("ACH_BOSS_WISP_HARD", "Will-No-Wisp (Hard)", "BossWisp", true),
    killed("ACH_BOSS_PLANT_HARD", "Weed Whacker (Hard)", "BossSpriggan", true),
    killed("ACH_BOSS_ABOMINATION_HARD", "Oh the Horror! (Hard)", "BossAbomination", true),
    killed("ACH_BOSS_NECROMANCER_HARD", "Forbidden Magic (Hard)", "BossNecromancer", true),
    killed("ACH_BOSS_ZOMBIE_DRAGON_HARD", "Stay in your Grave! (Hard)", "BossZombieDragon", true),
    killed("ACH_BOSS_BEHEMOTH_HARD", "Slayer of Giants (Hard)", "BossBehemoth", true),
    killed("ACH_BOSS_SHADOW_KNIGHT_HARD", "The Dark Side (Hard)", "BossShadowKnight", true),
    killed("ACH_BOSS_BROOD_DEMON_HARD", "Nothing to Brood About (Hard)", "BossBroodDemon", true),
};

bool conditionHolds(const AchievementRow& row)
{
    if (row.integerKey)
        return Stats::getInteger(row.integerKey) > row.above;
    return Stats::getMonsterCount(row.boss, row.hard) > 0;
}

// Copies a text into a fixed field, cut to fit with its terminator.
template <size_t N> void copyField(char (&field)[N], const std::string& text)
{
    const size_t length = std::min(text.size(), N - 1);
    std::memcpy(field, text.data(), length);
    field[length] = '\0';
}

// Guards the process-wide object: its creation and removal, its flags and records, the evaluation and the
// callbacks.
std::mutex achievementsMutex;
// The process-wide object. A plain pointer, so that no destructor of the program's exit touches it: the object
// is registered with the Steam facade's listener list, whose own static may be destroyed before this file's at
// exit (the order of two files' statics is the linker's), and unregistering from it then would touch freed
// memory. It is destroyed only by destroy(), while everything is alive; at exit the list still points at a
// whole object.
Achievements* instance = nullptr;

} // namespace

Achievements::Achievements()
{
    SteamStats::registerListener(this);
    const uint32_t appId = SteamStats::appId();
    gameId_ = appId & 0xFFFFFFu;
    user_ = Steam::user();
    userStats_ = SteamStats::userStats();
    records_.resize(ACHIEVEMENT_COUNT);
    for (int32_t id = 0; id < ACHIEVEMENT_COUNT; ++id) {
        AchievementRecord& record = records_[static_cast<size_t>(id)];
        record.id = id;
        record.apiName = ROWS[id].apiName;
        copyField(record.displayName, ROWS[id].displayName);
    }
}

Achievements::~Achievements()
{
    SteamStats::unregisterListener(this);
}

void Achievements::create()
{
    std::lock_guard<std::mutex> lock(achievementsMutex);
    if (!instance)
        instance = new Achievements();
}

void Achievements::destroy()
{
    std::lock_guard<std::mutex> lock(achievementsMutex);
    delete instance;
    instance = nullptr;
}

bool Achievements::exists()
{
    std::lock_guard<std::mutex> lock(achievementsMutex);
    return instance != nullptr;
}

void Achievements::evaluateAll()
{
    std::lock_guard<std::mutex> lock(achievementsMutex);
    if (instance)
        instance->evaluate();
}

std::vector<AchievementRecord> Achievements::records()
{
    std::lock_guard<std::mutex> lock(achievementsMutex);
    return instance ? instance->records_ : std::vector<AchievementRecord> {};
}

void Achievements::evaluate()
{
    if (!userStats_ || !user_) {
        // Without Steam nothing is ever asked or evaluated in this process.
        statsRequested_ = true;
        return;
    }
    // A failed request is made again by the next evaluation.
    if (!statsRequested_)
        statsRequested_ = userStats_->requestCurrentStats();
    if (!statsValid_)
        return;
    for (AchievementRecord& record : records_)
        EvaluateAchievement(record);
    if (storePending_) {
        storePending_ = false;
        userStats_->storeStats();
    }
}

void Achievements::EvaluateAchievement(AchievementRecord& record)
{
    if (record.achieved)
        return;
    if (conditionHolds(ROWS[record.id]))
        UnlockAchievement(record);
}

void Achievements::UnlockAchievement(AchievementRecord& record)
{
    LOG(L_DEBUG) << "";
    LOG(L_DEBUG) << "";
    LOG(L_DEBUG) << "Achievements::UnlockAchievement"
                 << " (DEBUG) "
                 << "\t\t"
                 << "Achievement " << record.apiName << " unlocked!";
    LOG(L_DEBUG) << "";
    LOG(L_DEBUG) << "";
    record.achieved = true;
    record.icon = 0;
    userStats_->setAchievement(record.apiName);
    storePending_ = true;
}

void Achievements::readRecordsFromSteam()
{
    for (AchievementRecord& record : records_) {
        bool achieved = record.achieved;
        if (userStats_->getAchievement(record.apiName, achieved))
            record.achieved = achieved;
        copyField(record.displayName, userStats_->getAchievementDisplayAttribute(record.apiName, "name"));
        copyField(record.description, userStats_->getAchievementDisplayAttribute(record.apiName, "desc"));
    }
}

void Achievements::OnUserStatsReceived(const SteamUserStatsReceived& callback)
{
    std::lock_guard<std::mutex> lock(achievementsMutex);
    if (!userStats_ || callback.gameId != gameId_)
        return;
    if (callback.result != STEAM_RESULT_OK) {
        LOG(L_ERROR) << "Achievements::OnUserStatsReceived"
                     << " failed, " << callback.result;
        return;
    }
    LOG(L_DEBUG) << "Achievements::OnUserStatsReceived"
                 << " Received stats and achievements from Steam";
    statsValid_ = true;
    readRecordsFromSteam();
}

void Achievements::OnUserStatsStored(const SteamUserStatsStored& callback)
{
    std::lock_guard<std::mutex> lock(achievementsMutex);
    if (callback.gameId != gameId_)
        return;
    if (callback.result == STEAM_RESULT_OK) {
        LOG(L_DEBUG) << "Achievements::OnUserStatsStored"
                     << " StoreStats - success";
    } else if (callback.result == STEAM_RESULT_INVALID_PARAM) {
        // Steam refused some of what was set: its state is read again.
        LOG(L_DEBUG) << "Achievements::OnUserStatsStored"
                     << " some failed to validate";
        if (userStats_) {
            LOG(L_DEBUG) << "Achievements::OnUserStatsReceived"
                         << " Received stats and achievements from Steam";
            statsValid_ = true;
            readRecordsFromSteam();
        }
    } else {
        LOG(L_ERROR) << "Achievements::OnUserStatsStored"
                     << " failed, " << callback.result;
    }
}

void Achievements::OnUserAchievementStored(const SteamUserAchievementStored& callback)
{
    std::lock_guard<std::mutex> lock(achievementsMutex);
    if (callback.gameId != gameId_)
        return;
    if (callback.maxProgress != 0) {
        LOG(L_DEBUG) << "Achievement '" << callback.achievementName << "' progress callback, (" << callback.curProgress
                     << ", " << callback.maxProgress << ")";
    } else {
        LOG(L_DEBUG) << "Achievement '" << callback.achievementName << "' unlocked!";
    }
}
