#include "game/GameEngine.h"

#include "base/Log.h"
#include "level/Level.h"
#include "player/Player.h"

GameEngine::GameEngine()
    : players(4)
{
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
