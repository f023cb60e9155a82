#pragma once

#include "platform/Steam.h"

#include <cstdint>
#include <vector>

// One Steam achievement as the game keeps it.
struct AchievementRecord {
    int32_t id = 0; // its AchievementId, equal to its position in the table
    const char* apiName = "";
    char displayName[128] = {}; // replaced by Steam's "name" attribute when the state arrives; cut to fit
    char description[256] = {}; // Steam's "desc" attribute
    bool achieved = false;
    int32_t icon = 0;
};

// Turns the statistics into the 44 Steam achievements: reaching each area, the two endings and every boss, on
// normal and on hard-mode levels. Asks Steam for the user's state once; after that state has arrived, every
// change of a statistic tests the achievements not yet achieved, sets the newly reached ones and stores them in
// one batch. Sets no Steam statistic values. Without Steam the object exists and does nothing.
//
// One object for the process, made by Stats::init. evaluateAll runs on whichever thread changed a statistic
// (the main thread and a hosted server's thread); the callbacks on the main thread. The object's own lock guards
// its flags and records; it reads the statistics through Stats, whose lock is taken inside it, never around it.
class Achievements : public SteamStatsListener {
public:
    static constexpr int32_t ACHIEVEMENT_COUNT = 44;

    // Registers the three callbacks and takes the Steam interfaces present now.
    Achievements();
    ~Achievements() override;
    Achievements(const Achievements&) = delete;
    Achievements& operator=(const Achievements&) = delete;

    // Makes the process-wide object when there is none; destroy removes it (tests), with its records. The
    // object is never destroyed by the program's exit: it stays registered with Steam's listener list, whatever
    // the order in which the two are torn down.
    static void create();
    static void destroy();
    static bool exists();

    // Called after every change of a statistic: requests Steam's state while it has not been requested; once it
    // has arrived, evaluates every record and stores what was set. Nothing without the object.
    static void evaluateAll();
    // A copy of the records, in id order (empty without the object).
    static std::vector<AchievementRecord> records();

    void OnUserStatsReceived(const SteamUserStatsReceived& callback) override;
    void OnUserStatsStored(const SteamUserStatsStored& callback) override;
    void OnUserAchievementStored(const SteamUserAchievementStored& callback) override;

private:
    void evaluate();
    // Tests one record's condition unless it is achieved, and unlocks it when the condition holds.
    void EvaluateAchievement(AchievementRecord& record);
    void UnlockAchievement(AchievementRecord& record);
    void readRecordsFromSteam();

    uint64_t gameId_ = 0;
    SteamUser* user_ = nullptr;
    SteamUserStats* userStats_ = nullptr;
    bool statsRequested_ = false;
    bool statsValid_ = false;
    bool storePending_ = false;
    std::vector<AchievementRecord> records_;
};
