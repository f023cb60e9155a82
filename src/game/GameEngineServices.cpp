#include "game/GameEngine.h"

bool GameEngine::anyPlayerMenuOpen() const
{
    return false;
}
void GameEngine::setHoverTextInput(Input*) { }
void GameEngine::loadGameSaveData(const std::vector<GameSave>&) { }
void GameEngine::setUpStartCamp() { }
bool GameEngine::hasSeenTutorial()
{
    return false;
}
void GameEngine::spawnThiefQuestNpc(const StolenGoods&) { }
void GameEngine::spawnSavedFairies(Level*) { }
void GameEngine::setLevelArea(std::int32_t, std::int32_t, bool) { }
void GameEngine::swapLevel() { }
