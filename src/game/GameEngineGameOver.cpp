#include "game/GameEngine.h"

void GameEngine::updateGameOver() { }
void GameEngine::updateGraves() { }
void GameEngine::updateGrave(const std::shared_ptr<Player>&) { }
