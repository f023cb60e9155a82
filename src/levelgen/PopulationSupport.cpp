/*
 * Creates entities for a level and records each attempt in placements, which countPlacements()
 * tallies by type; randomIndex() gives evenly spread picks.
 */
#include "levelgen/LevelGenerator.h"

#include "base/Log.h"
#include "entity/Entity.h"
#include "entity/EntityFactory.h"
#include "level/Level.h"

// Includes failed attempts, since makeKind() records a placement whether or not an entity came
// out.
int LevelGenerator::countPlacements(EntityType type) const
{
    int count = 0;
    for (const Placement& placement : placements)
        if (placement.type == type)
            ++count;
    return count;
}

int LevelGenerator::randomIndex(int bound)
{
    // Returns before drawing, so the random sequence does not advance; the 0 is no valid index
    // into an empty list.
    if (bound <= 0)
        return 0;
    // Throw back the draws that would favour the low values.
    const uint32_t range = 2147483648u;
    // For bound 3 the limit is 2147483646, so draws of 2147483646 and 2147483647 are repeated and
    // each remainder keeps 715827882 values.
    const uint32_t limit = range - range % static_cast<uint32_t>(bound);
    uint32_t draw = 0;
    do {
        draw = static_cast<uint32_t>(randomInt());
    } while (draw >= limit);
    return static_cast<int>(draw % static_cast<uint32_t>(bound));
}

std::shared_ptr<Entity> LevelGenerator::makeKind(Level& level, EntityType type, float x, float y, int32_t argument)
{
    Placement placement { type, x, y, argument, false };
    const EntityFactory::KindLine& line = EntityFactory::getKind(type);
    std::shared_ptr<Entity> entity;
    if (line.make != nullptr) {
        EntityFactory::Making making;
        making.x = x;
        making.y = y;
        making.level = &level;
        making.argument = argument;
        entity = line.make(making);
    } else if (warnedKinds.insert(type).second) {
        LOG(L_WARNING) << "LevelGenerator: " << Entity::getEntityStringIdentifier(type)
                       << " has no make function; placing nothing for it";
    }
    if (entity) {
        entity->x = x;
        entity->y = y;
        level.addEntity(entity);
        placement.made = true;
    } else {
        // Also reached when make returns null, a case that logs no warning here.
        ++level.unmadeKinds[type];
    }
    placements.push_back(placement);
    return entity;
}
