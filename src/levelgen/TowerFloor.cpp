#include "levelgen/LevelGenerator.h"

#include "base/Log.h"
#include "level/Level.h"

std::unique_ptr<Level> LevelGenerator::generateBranchTower(EntityList& /*entities*/, int32_t /*floor*/)
{
    LOG(L_WARNING) << "LevelGenerator::generateBranchTower is not built yet";
    return nullptr;
}
