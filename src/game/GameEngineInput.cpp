#include "game/GameEngine.h"

void GameEngine::handlePlayerInput(Input&, int, int) { }
