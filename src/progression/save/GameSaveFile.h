#pragma once

#include "progression/save/GameSave.h"

#include <string>
#include <string_view>

// The save file's bytes for a record, and a record from them (GameSave::save and GameSave::load go through
// these; the fuzz entry reads through the same reader).
struct GameSaveReadResult {
    enum Outcome { READ, OTHER_VERSION, DAMAGED };
    Outcome outcome = DAMAGED;
    // For a refused file, what was wrong and at which byte.
    std::string fault;
};

std::string writeGameSave(const GameSave& save);
// Fills save, which the caller passes fresh, from the bytes. Only a READ outcome leaves a record to keep.
GameSaveReadResult readGameSave(std::string_view bytes, GameSave& save);
