#include "game/GameEngine.h"

#include "base/Log.h"
#include "game/Kinds.h"
#include "level/Level.h"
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

// ---- Joining an online game (the client connection) ----

void GameEngine::setNetworked(bool isNetworked, bool isClientSide)
{
    networked = isNetworked;
    clientSide = isClientSide;
}

void GameEngine::cleanUp()
{
    for (auto& player : players)
        player.reset();
    currLevel.reset();
}

// ---- end of the client connection's block ----
