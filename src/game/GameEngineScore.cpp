/*
 * Turns the end of a run into a score and lasting statistics. recordGameStats leads: except on a
 * networked client it computes the score and the superlatives first, and a server stops there.
 * Otherwise it adds the last level's kills to the run totals, writes the counters per monster,
 * player and run, and saves. computeScore has to come before mergeLevelKills, or a boss beaten on
 * the last level would count twice.
 */
#include "game/GameEngine.h"

#include "base/Log.h"
#include "entity/EntityType.h"
#include "level/Level.h"
#include "player/Player.h"
#include "player/PlayerAppearance.h"
#include "progression/Achievements.h"
#include "progression/Stats.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace {

// The run accumulators that can earn a player a superlative, by index, and the least value that earns it.
struct Superlative {
    const char* accumulator;
    std::int32_t threshold;
};
// A row's position is the index that gets awarded, so inserting or reordering rows changes what
// each awarded number refers to.
constexpr Superlative SUPERLATIVES[] = {
    { "revives_paid", 3 },
    { "items_picked_up", 3 },
    { "deaths", 3 },
    { "books_read", 3 },
    { "food_cooked", 2 },
};

constexpr int PLAYER_SLOTS = 4;

} // namespace

// Adds to the run totals without marking the level as merged, so a second call for the same level
// counts its boss and kills again.
void GameEngine::mergeLevelKills(const Level& level)
{
    if (level.bossKilled)
        ++bossLevelsCleared;
    for (const auto& [type, kills] : level.killCounts)
        runKillTotals[type] += kills;
}

// Sums four parts and drops the fraction. Party level 5 without experience gives 4^1.2 * 25 =
// 131.95, floor index 4 gives 8, one boss 7 and 100 gold 2: 148.95, so the score is 148. Without a
// current level the score is 0, whatever was collected.
std::int32_t GameEngine::computeScore()
{
    if (!currLevel)
        return 0;
    // A party below level 1 (a client before the server's level reached it) scores no experience: the power of a
    // negative number is no number. The total stops at the largest score rather than wrap.
    const float xpInput = std::max(
        static_cast<float>(static_cast<std::int64_t>(partyLevel) - 1) + static_cast<float>(experience) * 0.01f, 0.f);
    // 100 experience weighs as much as one party level: level 3 with 50 experience enters here as
    // 2.5.
    const float xpScore = std::pow(xpInput, 1.2f) * 25.0f;
    // Grows faster than the floor count: index 4 gives 8, index 9 gives 27. The unsigned cast
    // keeps the base from being negative, for which this power has no real value.
    const float floorScore = std::pow(static_cast<float>(static_cast<unsigned>(floorIndex)), 1.5f);
    // The level the run ends on joins the run's totals only after the score is taken: a boss beaten there (the
    // final one) counts here.
    const std::int64_t bosses = static_cast<std::int64_t>(bossLevelsCleared) + (currLevel->bossKilled ? 1 : 0);
    const float bossScore = static_cast<float>(bosses) * 7.0f;
    const float goldScore = static_cast<float>(gold) * 0.02f;
    // The limits are doubles because a float cannot hold 2147483647; it would round up to
    // 2147483648, which no longer fits the integer.
    constexpr double LOWEST = std::numeric_limits<std::int32_t>::min();
    constexpr double HIGHEST = std::numeric_limits<std::int32_t>::max();
    const float sum = (goldScore + bossScore) + (floorScore + xpScore);
    // An infinite or undefined sum takes the highest score, since converting it to an integer has
    // no defined result.
    const auto total
        = static_cast<std::int32_t>(std::isfinite(sum) ? std::clamp<double>(sum, LOWEST, HIGHEST) : HIGHEST);
    LOG(L_DEBUG) << "XP Score: \t" << xpInput << " -> " << xpScore;
    LOG(L_DEBUG) << "Floor Score: \t" << currLevel->floor << " (" << floorIndex << ") -> " << floorScore;
    LOG(L_DEBUG) << "Boss Score: \t" << bosses << " -> " << bossScore;
    LOG(L_DEBUG) << "Gold Score: \t" << gold << " -> " << goldScore;
    LOG(L_DEBUG) << "...Total Score: " << total << "\n";
    return total;
}

// Gives the superlative to the one slot with the highest value, if that reaches the threshold.
// With threshold 3, the values 3, 5, 4, 0 award slot 1, while 3, 5, 5, 0 award nobody because the
// best is shared.
void GameEngine::awardSuperlative(
    const std::string& name, int index, std::int32_t threshold, std::vector<std::vector<int>>& lists)
{
    std::int32_t best = -1;
    int holders = 0;
    int holder = -1;
    for (int slot = 0; slot < static_cast<int>(lists.size()); ++slot) {
        const std::int32_t value = Stats::getAccumulator(name, slot);
        if (value > best) {
            // A new best drops the earlier ties, so holders counts only the slots equal to the
            // current best.
            best = value;
            holders = 1;
            holder = slot;
        } else if (value == best) {
            ++holders;
        }
    }
    if (holders == 1 && best >= threshold)
        lists[static_cast<std::size_t>(holder)].push_back(index);
}

// Call it once per run: a repeat would merge the last level again and add all the totals a second
// time. A networked client does not compute the score here but records the one already held in the
// member.
void GameEngine::recordGameStats(bool isGameOver, bool victory)
{
    const bool hard = currLevel && currLevel->isHardMode();

    if (!(networked && clientSide)) {
        score = computeScore();
        std::vector<std::vector<int>> superlatives(PLAYER_SLOTS);
        int index = 0;
        for (const Superlative& row : SUPERLATIVES)
            awardSuperlative(row.accumulator, index++, row.threshold, superlatives);
        for (int slot = 0; slot < PLAYER_SLOTS; ++slot) {
            LOG(L_DEBUG) << "possible superlatives[" << slot << "]: ";
            for (int awarded : superlatives[static_cast<std::size_t>(slot)])
                LOG(L_DEBUG) << awarded;
        }
        LOG(L_DEBUG) << "Stats::runStats debug: ";
        for (int slot = 0; slot < PLAYER_SLOTS; ++slot) {
            LOG(L_DEBUG) << "runStats[" << slot << "]";
            for (const Superlative& row : SUPERLATIVES)
                LOG(L_DEBUG) << row.accumulator << ": " << Stats::getAccumulator(row.accumulator, slot);
        }
        // The server of a hosted game keeps no statistics of its own: each client records its players.
        if (networked)
            return;
    }

    LOG(L_INFO) << "GameEngine::recordGameStats";
    LOG(L_INFO) << "--------------------";
    LOG(L_INFO) << (isGameOver ? "Game Over" : "Exiting Game");
    if (currLevel) {
        LOG(L_INFO) << "Level Floor: " << floorIndex;
    }
    LOG(L_INFO) << "--------------------\n";

    if (currLevel)
        mergeLevelKills(*currLevel);
    for (const auto& [type, kills] : runKillTotals) {
        const char* id = entityTypeIdentifier(static_cast<int>(type));
        // A type with an empty identifier has no name to be counted under and is left out.
        if (id[0] != '\0')
            Stats::addMonsterCount(id, kills, hard);
    }

    for (std::size_t slot = 0; slot < players.size(); ++slot) {
        const std::shared_ptr<Player>& player = players[slot];
        // In a networked game only the players controlled on this machine are recorded here.
        if (!player || (networked && !player->locallyControlled))
            continue;
        const std::string className = getPlayerClassName(static_cast<PlayerClass>(player->playerClass));
        if (isGameOver) {
            LOG(L_INFO) << "Player " << (slot + 1) << " died to " << static_cast<int>(player->lastDamageSourceType);
            Stats::addInteger("deaths", 1);
            Stats::addInteger(className + "_deaths", 1);
            const char* killer = entityTypeIdentifier(player->lastDamageSourceType);
            // The death itself is already counted above; only the tally by killer needs an
            // identifier.
            if (killer[0] != '\0') {
                Stats::addDeathTo(killer, 1);
                Achievements::evaluateAll();
            }
        }
        if (victory) {
            // A good ending adds to its own counter and to the plain victory below. Hard-mode wins
            // go to the hard counters instead of the normal ones.
            if (currLevel && currLevel->goodEnding)
                Stats::addInteger(className + (hard ? "_good_victory_count_hard" : "_good_victory_count"), 1);
            Stats::addInteger(className + (hard ? "_victory_count_hard" : "_victory_count"), 1);
        }
    }

    // Read before addPoints, as the total without this run cannot be read from Stats afterwards.
    pointsBefore = Stats::getPoints();
    Stats::addPoints(score);

    // Counted once per run, unlike the class counters: two recorded players who win raise those by
    // two in all, but this by one.
    if (victory) {
        if (currLevel && currLevel->goodEnding)
            Stats::addInteger(hard ? "good_victory_count_hard" : "good_victory_count", 1);
        Stats::addInteger(hard ? "victory_count_hard" : "victory_count", 1);
    }
    Stats::setIntegerIfGreater("highest_gold", gold);
    Stats::addInteger("total_gold", gold);
    // Unlocks are tested once all counters include this run, and the save comes last to take in
    // every change above.
    Stats::evaluateUnlocks();

    LOG(L_DEBUG) << "GameEngine::recordGameStats"
                 << " Saving stats...";
    Stats::save();
    LOG(L_DEBUG) << "GameEngine::recordGameStats"
                 << " Finished.";
}
