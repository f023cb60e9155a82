#include "game/GameEngine.h"

#include "base/Log.h"
#include "game/Kinds.h"
#include "level/Level.h"
#include "level/RoomDatabase.h"
#include "player/Player.h"

GameEngine::GameEngine()
    : players(4)
{
    // Every world this engine builds makes its entities through the factory's table.
    registerGameKinds();
}

GameEngine::~GameEngine()
{
    players.clear();
    currLevel.reset();
    LOG(L_DEBUG) << "GameEngine::~GameEngine() - Deleted currLevel.";
}

void GameEngine::forEachPlayer(const std::function<bool(unsigned, std::shared_ptr<Player>)>& f) const
{
    for (std::size_t i = 0; i < players.size(); ++i) {
        if (!players[i])
            continue;
        if (!f(static_cast<unsigned>(i), players[i]))
            return;
    }
}

// ---- Hosted game ----
void GameEngine::setNetworked(bool isNetworked, bool isClientSide)
{
    networked = isNetworked;
    clientSide = isClientSide;
}

void GameEngine::newGame(bool hardMode)
{
    newGamePending = false;
    hardModeRun = hardMode;
    runSteps = 0;
    runStarting = true;
    startCampSide = true;
    inIntermission = false;
    runFinished = false;
    fadeIn = false;
    fadeOut = false;
    gameOver = false;
    victoryRecorded = false;
    partyLevel = 0;
    experience = 0;
    gold = 0;
    goldCollected = 0;
    characterSelectionOpen = true;
}
// ---- end of the hosted game block ----

// ---- Joining an online game (the client connection) ----

void GameEngine::cleanUp()
{
    for (auto& player : players)
        player.reset();
    currLevel.reset();
}

// ---- end of the client connection's block ----

// ---- player menus ----

void GameEngine::attachPlayerMenu(unsigned slot)
{
    if (slot >= playerMenus.size() || !playerMenus[slot])
        return;
    const std::shared_ptr<Player> player = slot < players.size() ? players[slot] : nullptr;
    if (player)
        player->setPlayerMenu(playerMenus[slot]);
    setPlayerMenuPlayer(*playerMenus[slot], player);
}

void GameEngine::setPlayerMenusLayoutDirty()
{
    for (const auto& menu : playerMenus)
        if (menu)
            setPlayerMenuLayoutDirty(*menu);
}

// ---- end of the player menus block ----
