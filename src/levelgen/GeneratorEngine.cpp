// The generator's construction and its own random engine. Kept apart from the floor dispatch so that the
// population steps can be built and tested on their own.
#include "levelgen/LevelGenerator.h"

#include "base/Random.h"

LevelGenerator::LevelGenerator(ItemGenerator* itemGenerator)
    : itemGenerator(itemGenerator)
{
}

LevelGenerator::~LevelGenerator() = default;

void LevelGenerator::seed(uint32_t value)
{
    rng.seed(value);
}

int32_t LevelGenerator::randomInt()
{
    return static_cast<int32_t>(rng() & 0x7fffffffu);
}

float LevelGenerator::randomFloat()
{
    return canonicalFromDraw(static_cast<uint32_t>(rng()));
}
