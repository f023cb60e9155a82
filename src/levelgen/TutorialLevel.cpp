#include "levelgen/LevelGenerator.h"

#include "base/Log.h"
#include "level/Level.h"
#include "level/Room.h"

std::unique_ptr<Level> LevelGenerator::generateTutorialLevel(EntityList& /*entities*/)
{
    LOG(L_WARNING) << "LevelGenerator::generateTutorialLevel is not built yet";
    return nullptr;
}

std::unique_ptr<Level> LevelGenerator::generateCustomWorldLevel(const Room& /*room*/, EntityList& /*entities*/)
{
    LOG(L_WARNING) << "LevelGenerator::generateCustomWorldLevel is not built yet";
    return nullptr;
}
