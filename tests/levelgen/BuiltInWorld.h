#pragma once

#include "entity/Entity.h"
#include "level/RoomDatabase.h"
#include "levelgen/LevelGenerator.h"

#include <memory>
#include <string>

// The built-in world as the build wrote it into the run folder, loaded once per test program. It is loaded as a
// world of its own (not installed as the game's), so a test hands it to its generator.
inline RoomDatabase& builtInWorld()
{
    static RoomDatabase database(false, std::string(TARNVEL_RUN_DIR) + "/rooms.json");
    return database;
}

// Unhooks a floor's entities from their level before the level goes, and empties the list.
inline void releaseEntities(LevelGenerator::EntityList& entities)
{
    for (const std::shared_ptr<Entity>& entity : entities)
        entity->setLevel(nullptr);
    entities.clear();
}
