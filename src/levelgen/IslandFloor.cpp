#include "levelgen/LevelGenerator.h"

#include "base/Log.h"
#include "level/Level.h"

std::unique_ptr<Level> LevelGenerator::generateRandomIslands(
    EntityList& /*entities*/, int32_t /*floor*/, uint32_t /*seed*/)
{
    LOG(L_WARNING) << "LevelGenerator::generateRandomIslands is not built yet";
    return nullptr;
}
