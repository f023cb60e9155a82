// Reads a game save from the fuzzer's bytes in memory, through the reader that loading a save file uses, and
// shows it as the load point's chooser does (portraits, rune orbs, time). Whatever the bytes, a refused save
// leaves the record as it was; an accepted one holds no more than the game can (counts, nesting, types within
// their tables, the run's values within their bounds) and writes bytes that read back to the same record.
#include "base/Log.h"
#include "items/ItemKindTable.h"
#include "player/PlayerAppearance.h"
#include "progression/save/GameSave.h"
#include "progression/save/GameSaveFile.h"
#include "resources/gfx/Sprite.h"
#include "ui/LoadSaveMenu.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

void check(bool ok)
{
    if (!ok)
        std::abort();
}

void checkItems(const std::vector<GameSave::ItemData>& items, int depth)
{
    check(items.size() <= (depth == 0 ? GameSave::MAX_GRID_ITEMS : GameSave::MAX_STORED_ITEMS));
    check(items.empty() || depth <= GameSave::MAX_STORED_DEPTH);
    for (const GameSave::ItemData& item : items) {
        check(ItemKindTable::isInTable(item.type));
        check(item.attributes.size() <= GameSave::MAX_ATTRIBUTES);
        checkItems(item.storedItems, depth + 1);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Log::reportingLevel = -1; // the logger is not initialised: nothing to write to
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    GameSave record;
    record.fullFileName = "kept";
    record.players[1].playerClass = 3;
    const GameSave before = record;
    if (!record.loadFromBytes(bytes, "fuzzed")) {
        check(record == before);
        return 0;
    }
    check(record.fullFileName == "fuzzed");
    check(record.levelFloor >= 0 && record.levelFloor <= GameSaveBounds::MAX_FLOOR);
    check(record.gold >= 0 && record.gold <= GameSaveBounds::MAX_GOLD);
    for (const GameSave::PlayerData& player : record.players) {
        checkItems(player.items, 0);
        check(player.skills.size() <= GameSave::MAX_SKILLS);
        check(player.controlledSkills.size() <= GameSave::MAX_CONTROLLED_SKILLS);
        check(player.affinities.size() <= GameSave::MAX_AFFINITIES);
        check(player.statusEffects.size() <= GameSave::MAX_STATUS_EFFECTS);
        if (!player.occupied())
            continue;
        check(player.palette >= 0 && player.palette < PLAYER_COLOUR_COUNT);
        check(player.characterLevel >= 0 && player.characterLevel <= GameSaveBounds::MAX_CHARACTER_LEVEL);
        check(player.affinityPoints >= 0 && player.affinityPoints <= GameSaveBounds::MAX_SKILL_POINTS);
        check(std::abs(player.lightRadiusBonus) <= GameSaveBounds::MAX_LIGHT_RADIUS);
        for (std::int32_t stat : player.intList)
            check(std::abs(stat) <= GameSaveBounds::MAX_BASE_STAT);
    }
    const std::string written = record.toBytes();
    GameSave again;
    check(again.loadFromBytes(written, "fuzzed"));
    check(again == record);
    check(again.toBytes() == written);
    record.findRuneOrbs();
    record.findPlayerMiniPortraits();
    formatSaveTime(record.runTally);
    return 0;
}
