#include "game/GameEngine.h"

void GameEngine::step() { }
void GameEngine::stepIntermission() { }
