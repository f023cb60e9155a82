#include "game/GameEngine.h"

void GameEngine::recordGameStats(bool, bool) { }
std::int32_t GameEngine::computeScore()
{
    return 0;
}
void GameEngine::awardSuperlative(const std::string&, int, std::int32_t, std::vector<std::vector<int>>&) { }
void GameEngine::mergeLevelKills(const Level&) { }
