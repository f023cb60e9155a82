#pragma once

#include <cstdint>

class Player;

// The kinds of chaos magic, 0 to 12; the names are also what the logs print.
enum ChaosEffect : std::int32_t {
    HURT_AOE = 0,
    SLAP = 1,
    ELEMENTS = 2,
    POTION_EFFECTS = 3,
    MAGIC = 4,
    TELEPORT = 5,
    TELEPORT_SLOW = 6,
    WATER = 7,
    DIG = 8,
    ITEM = 9,
    BERSERK = 10,
    BOMBS = 11,
    SUMMON = 12,
};

// The number of chaos effects and the sum of their weights in the roll.
constexpr std::int32_t CHAOS_EFFECT_COUNT = 13;
constexpr std::int32_t CHAOS_WEIGHT_SUM = 4300;

// The effect a roll of 0 to CHAOS_WEIGHT_SUM picks: the first effect whose running weight sum reaches the roll.
// A roll below 0 picks the first effect, one above the sum the last.
ChaosEffect chaosEffectForRoll(std::int32_t roll);
// The effect's name ("HURT_AOE" ... "SUMMON"), or "UNKNOWN" for a value outside 0 to 12.
const char* chaosEffectName(std::int32_t effect);
// The chance that a chaos roll goes the player's way: 1 / (1 + exp(0.44 x (5 - (LUK + luck)))), a fair coin at
// LUK + luck = 5.
float chaosLuckChance(const Player& player, std::int32_t luck);
// Stochastic rounding: the integer part of v, plus 1 when the fractional part exceeds a fresh randomFloat.
std::int32_t randomRound(float v);
