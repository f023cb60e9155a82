#include "game/GameEngine.h"

void GameEngine::setCustomRoomDatabase(RoomDatabase*) { }
void GameEngine::newGame(std::vector<std::int32_t>, std::vector<std::int32_t>, std::vector<bool>) { }
