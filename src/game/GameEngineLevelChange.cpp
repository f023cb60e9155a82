#include "game/GameEngine.h"

#include "level/Level.h"

void GameEngine::loadNextLevel(std::unique_ptr<Level>) { }
void GameEngine::transitionLevel() { }
