#include "levelgen/LevelGenerator.h"

#include "level/Level.h"

std::unique_ptr<Level> LevelGenerator::generateIntermissionLevel(EntityList&, std::uint8_t)
{
    return nullptr;
}
std::unique_ptr<Level> LevelGenerator::generateStartLevel(EntityList&)
{
    return nullptr;
}
