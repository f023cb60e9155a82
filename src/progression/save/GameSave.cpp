/*
 * Writes a game save to disk, reads it back, and derives portraits and rune orbs from its players.
 * Saving turns the object into bytes and replaces the target file with them. Loading checks the
 * file, reads it whole and hands the bytes to loadFromBytes, which parses them into a separate
 * object and takes that over only on success. Failures to save or load are logged and returned as
 * false. The queries at the end skip unoccupied slots and change nothing.
 */
#include "progression/save/GameSave.h"

#include "base/FileReplace.h"
#include "base/Log.h"
#include "player/PlayerAppearance.h"
#include "progression/save/GameSaveFile.h"
#include "resources/gfx/Sprite.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace {

// No real save comes near this; a larger file is not read into memory at all.
constexpr std::uintmax_t MAX_FILE_BYTES = 16 * 1024 * 1024;

// The class part of a portrait's folder; "skeleton/" (logged) for a class without one.
std::string classFolder(std::int32_t playerClass)
{
    switch (playerClass) {
    case 0:
        return "knight/";
    case 1:
        return "rogue/";
    case 2:
        return "mage/";
    case 3:
        return "deprived/";
    case 4:
        return "ranger/";
    default:
        LOG(L_ERROR) << "GameSave::findPlayerMiniPortraits"
                     << " Unhandled class: " << playerClass;
        return "skeleton/";
    }
}

} // namespace

std::string GameSave::toBytes() const
{
    return writeGameSave(*this);
}

bool GameSave::save(const std::string& path)
{
    std::string error;
    if (!replaceFileContents(path, toBytes(), error)) {
        LOG(L_ERROR) << "GameSave::save(\"" << path << "\"): could not open file! (" << error << ")";
        return false;
    }
    // Set only after the replacement succeeded, so a failed save leaves the earlier path in place.
    fullFileName = path;
    return true;
}

bool GameSave::load(const std::string& path)
{
    std::error_code ec;
    // With the error code these calls report failure without throwing. A missing file or a folder
    // is not regular, so the stream stays closed and the check below refuses it.
    const bool regular = std::filesystem::is_regular_file(path, ec);
    const std::uintmax_t size = regular ? std::filesystem::file_size(path, ec) : 0;
    std::ifstream in;
    if (regular && !ec)
        in.open(path, std::ios::binary);
    if (!in.is_open()) {
        LOG(L_ERROR) << "GameSave::load(\"" << path << "\"): could not open file!";
        return false;
    }
    // Checked before the read, so the limit also bounds the memory used. Exactly 16777216 bytes
    // still pass.
    if (size > MAX_FILE_BYTES) {
        LOG(L_ERROR) << "GameSave::load(\"" << path << "\"): damaged game save: " << size
                     << " bytes, more than any save holds!";
        return false;
    }
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        LOG(L_ERROR) << "GameSave::load(\"" << path << "\"): could not open file!";
        return false;
    }
    return loadFromBytes(bytes, path);
}

bool GameSave::loadFromBytes(std::string_view bytes, const std::string& path)
{
    // Parsing into a separate object leaves this one unchanged when the bytes are refused.
    GameSave fresh;
    const GameSaveReadResult result = readGameSave(bytes, fresh);
    switch (result.outcome) {
    case GameSaveReadResult::OTHER_VERSION:
        LOG(L_ERROR) << "GameSave::load(\"" << path << "\"): game save version mismatch! (" << result.fault << ")";
        return false;
    case GameSaveReadResult::DAMAGED:
        LOG(L_ERROR) << "GameSave::load(\"" << path << "\"): damaged game save: " << result.fault << "!";
        return false;
    case GameSaveReadResult::READ:
        break;
    }
    // Repairs do not make the load fail; each is logged and the repaired save is taken over.
    for (const std::string& repair : result.repairs)
        LOG(L_WARNING) << "GameSave::load(\"" << path << "\"): repaired: " << repair;
    fresh.fullFileName = path;
    *this = std::move(fresh);
    return true;
}

std::vector<Sprite> GameSave::findPlayerMiniPortraits() const
{
    std::vector<Sprite> portraits;
    for (std::size_t slot = 0; slot < players.size(); ++slot) {
        const PlayerData& player = players[slot];
        if (!player.occupied())
            continue;
        // The skeleton number is the slot, counted from 1 and including empty slots: a skeleton in
        // slot index 2 uses "classes/skeleton/3/portrait_small.png" even if it is the first
        // portrait in the list.
        const std::string folder = player.skeleton
            ? "skeleton/" + std::to_string(slot + 1)
            : classFolder(player.playerClass) + getColourFolder(player.palette, "GameSave::findPlayerMiniPortraits");
        portraits.emplace_back("classes/" + folder + "/portrait_small.png", 32, 32, -1, 5, 0.f, 0.f, true, false);
    }
    return portraits;
}

std::vector<std::int32_t> GameSave::findRuneOrbs() const
{
    std::vector<std::int32_t> orbs;
    for (const PlayerData& player : players) {
        if (!player.occupied())
            continue;
        // Both ends of the range count. Orbs are listed by slot, then by item order, and
        // duplicates are kept.
        for (const ItemData& item : player.items)
            if (item.type >= FIRST_RUNE_ORB && item.type <= LAST_RUNE_ORB)
                orbs.push_back(item.type);
    }
    return orbs;
}
