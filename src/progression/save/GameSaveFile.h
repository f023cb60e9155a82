#pragma once

#include "progression/save/GameSave.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Values no game writes past. The reader refuses a floor outside its bounds (the run would resume somewhere it
// never was); it brings the other values of an occupied slot, and the run's gold, back within theirs and notes
// each change.
namespace GameSaveBounds {
// The final fight's floor: no run goes deeper, and a save is made between floors.
constexpr std::int32_t MAX_FLOOR = 12;
// The network carries a character level in 8 bits; a level-up gives one skill point.
constexpr std::int32_t MAX_CHARACTER_LEVEL = 255;
constexpr std::int32_t MAX_SKILL_POINTS = MAX_CHARACTER_LEVEL;
// Tiles, either way (cursed items lower the radius).
constexpr std::int32_t MAX_LIGHT_RADIUS = 100;
// A base stat, either way (curses and effects lower them).
constexpr std::int32_t MAX_BASE_STAT = 999;
constexpr std::int32_t MAX_GOLD = 999'999'999;
} // namespace GameSaveBounds

// The save file's bytes for a record, and a record from them (GameSave::save and GameSave::load go through
// these; the fuzz entry reads through the same reader).
struct GameSaveReadResult {
    enum Outcome { READ, OTHER_VERSION, DAMAGED };
    Outcome outcome = DAMAGED;
    // For a refused file, what was wrong and at which byte.
    std::string fault;
    // For a read file, each value brought back within its bounds: what it was and what it became.
    std::vector<std::string> repairs;
};

std::string writeGameSave(const GameSave& save);
// Fills save, which the caller passes fresh, from the bytes. Only a READ outcome leaves a record to keep.
GameSaveReadResult readGameSave(std::string_view bytes, GameSave& save);
