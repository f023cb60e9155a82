#include "levelgen/LevelGenerator.h"

#include "base/Log.h"
#include "level/Level.h"

std::unique_ptr<Level> LevelGenerator::generateDenOfEvil(EntityList& /*entities*/, int32_t /*floor*/)
{
    LOG(L_WARNING) << "LevelGenerator::generateDenOfEvil is not built yet";
    return nullptr;
}

std::unique_ptr<Level> LevelGenerator::generateFinalLevel(EntityList& /*entities*/)
{
    LOG(L_WARNING) << "LevelGenerator::generateFinalLevel is not built yet";
    return nullptr;
}
