// Saving the run at a save point, listing the save files for a load point, and resuming a chosen save.
#include "app/Client.h"

#include "base/Log.h"
#include "game/GameEngine.h"
#include "input/Config.h"
#include "level/Level.h"
#include "player/Player.h"

#include <algorithm>
#include <bitset>
#include <cctype>
#include <filesystem>
#include <iomanip>
#include <sstream>
#include <system_error>

namespace {

constexpr int SLOT_COUNT = 1000;
// A file the listing set aside is named after its slot with this mark (and a number when the name was taken).
constexpr std::string_view SET_ASIDE_MARK = ".damaged";

bool allDigits(std::string_view text)
{
    return !text.empty()
        && std::all_of(text.begin(), text.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

// "007.damaged" or "007.damaged.3": a slot file the listing set aside.
bool isSetAsideName(const std::string& name)
{
    if (name.size() < 3 + SET_ASIDE_MARK.size() || Client::saveSlotNumber(name.substr(0, 3)) < 0)
        return false;
    const std::string_view rest = std::string_view(name).substr(3);
    if (rest.substr(0, SET_ASIDE_MARK.size()) != SET_ASIDE_MARK)
        return false;
    const std::string_view tail = rest.substr(SET_ASIDE_MARK.size());
    return tail.empty() || (tail.front() == '.' && allDigits(tail.substr(1)));
}

// The names of the regular files in the folder, in the order the folder lists them. Errors end the listing.
std::vector<std::string> regularFiles(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    std::error_code error;
    std::filesystem::directory_iterator it(folder, error);
    for (; !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
        std::error_code typeError;
        if (it->is_regular_file(typeError))
            names.push_back(it->path().filename().string());
    }
    return names;
}

// Moves an unreadable slot file to the first free set-aside name; where the file is afterwards (its old path when
// it could not be moved).
std::filesystem::path setAside(const std::filesystem::path& file)
{
    std::error_code error;
    for (int attempt = 0; attempt < SLOT_COUNT; ++attempt) {
        std::filesystem::path target = file;
        target += SET_ASIDE_MARK;
        if (attempt > 0)
            target += "." + std::to_string(attempt);
        if (std::filesystem::exists(target, error) || error)
            continue;
        std::filesystem::rename(file, target, error);
        if (error)
            break;
        LOG(L_WARNING) << "Client::loadGameSaveData"
                       << ": the unreadable save \"" << file.string() << "\" is kept as \"" << target.string() << "\"";
        return target;
    }
    LOG(L_ERROR) << "Client::loadGameSaveData"
                 << ": could not set the unreadable save \"" << file.string() << "\" aside";
    return file;
}

GameSave damagedRecord(const std::filesystem::path& file)
{
    GameSave record;
    record.damaged = true;
    record.fullFileName = file.string();
    return record;
}

} // namespace

int Client::saveSlotNumber(const std::string& name)
{
    if (name.size() != 3 || !allDigits(name))
        return -1;
    return (name[0] - '0') * 100 + (name[1] - '0') * 10 + (name[2] - '0');
}

int Client::freeSaveSlot(const std::vector<std::string>& fileNames)
{
    std::bitset<SLOT_COUNT> taken;
    for (const std::string& name : fileNames) {
        const int slot = saveSlotNumber(name);
        if (slot >= 0)
            taken.set(static_cast<std::size_t>(slot));
    }
    for (int slot = 0; slot < SLOT_COUNT; ++slot)
        if (!taken.test(static_cast<std::size_t>(slot)))
            return slot;
    return -1;
}

bool Client::saveRun(GameSave& record, const GameEngine& engine, const std::string& folder)
{
    record.createSaveState(engine);

    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (!std::filesystem::is_directory(folder, error)) {
        LOG(L_ERROR) << "Client::saveGame"
                     << ": could not create \"" << folder << "\" directory!";
        return false;
    }

    // A resumed run goes back into its own file.
    std::string path = engine.currentSave.fullFileName;
    if (path.empty()) {
        const int slot = freeSaveSlot(regularFiles(folder));
        if (slot < 0) {
            LOG(L_ERROR) << "Client::saveGame"
                         << ": cannot create new save data!";
            return false;
        }
        std::ostringstream name;
        name << std::setw(3) << std::setfill('0') << slot;
        path = folder + "/" + name.str();
    }
    if (!record.save(path))
        return false;
    LOG(L_INFO) << "Client::saveGame"
                << ": successfully saved file \"" << path << "\"";
    return true;
}

std::vector<GameSave> Client::listSaves(GameSave& scratch, const std::string& folder)
{
    LOG(L_DEBUG) << "Client::loadGameSaveData"
                 << " { ";
    std::vector<GameSave> saves;
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error)) {
        LOG(L_ERROR) << "Client::loadGameSaveData"
                     << ": could not open the \"" << folder << "\" directory!";
        return saves;
    }
    // The names are taken first: files set aside below must not turn up again in the same listing.
    for (const std::string& name : regularFiles(folder)) {
        const std::filesystem::path file = std::filesystem::path(folder) / name;
        if (saveSlotNumber(name) >= 0) {
            if (scratch.load(file.string())) {
                saves.push_back(scratch);
                continue;
            }
            // Gone since the listing: nothing to keep.
            if (!std::filesystem::is_regular_file(file, error))
                continue;
            saves.push_back(damagedRecord(setAside(file)));
        } else if (isSetAsideName(name)) {
            saves.push_back(damagedRecord(file));
        }
    }
    LOG(L_DEBUG) << " } game save count: " << saves.size();
    return saves;
}

void Client::saveGame()
{
    if (gameEngine)
        saveRun(gameSave, *gameEngine, SAVE_FOLDER);
}

std::vector<GameSave> Client::loadGameSaveData()
{
    return listSaves(gameSave, SAVE_FOLDER);
}

void Client::resumeSavedRun()
{
    GameEngine& engine = *gameEngine;
    engine.saveChosen = false;
    if (!gameSave.holdsRun()) {
        LOG(L_ERROR) << "Client::resumeSavedRun"
                     << ": the chosen save \"" << gameSave.fullFileName << "\" holds no run; a new game starts instead";
        engine.runFinished = true;
        return;
    }
    drawList.clear();
    stopFluidThread();
    if (!gameSave.initGameState(engine)) {
        // The run cannot go on without a level: the party goes back to character selection.
        engine.runFinished = true;
        return;
    }
    Level& level = *engine.currLevel;
    engine.forEachPlayer([&](unsigned, const std::shared_ptr<Player>& player) {
        worldView.setCenter(player->x + player->width / 2.0f, player->y);
        return false;
    });
    cameraCenter = worldView.getCenter();
    musicChoice.restartBossMusic = true;
    levelNameInTween.restart();
    engine.setHoverTextInput(input);
    engine.setPlayerMenusLayoutDirty();
    level.cumulativeCombatTextDamage = config->cumulativeCombatText;
}
