#include "levelgen/LevelGenerator.h"

#include "base/Log.h"
#include "level/Level.h"

std::unique_ptr<Level> LevelGenerator::generateBranchRuins(EntityList& /*entities*/, int32_t /*floor*/)
{
    LOG(L_WARNING) << "LevelGenerator::generateBranchRuins is not built yet";
    return nullptr;
}
