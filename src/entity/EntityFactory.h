#pragma once

#include "entity/EntityType.h"

#include <memory>

class Entity;

// The registry behind Entity::spawnEntity: one spawn function per kind. Each creature and boss class fills its
// own entry from its own file (a registration function that makes the class at (0, 0)), and that function is
// listed once in the kind table (EntityKinds.cpp), which runs before the first spawn. Listing the functions in
// one table, rather than relying on static registrar objects, keeps the linker from dropping a kind's object
// file out of the static library when nothing else refers to it.
//
// A kind whose class is not built yet simply has no entry: spawning it logs a WARNING and gives null.
class EntityFactory {
public:
    // Makes the kind at (0, 0). The argument is what Entity::spawnEntity derived from the caller's parameters
    // for that kind (a flag, a variant, a required kind or a fixed value; 0 where the kind takes none).
    using SpawnFunction = std::shared_ptr<Entity> (*)(int argument);

    // Sets the kind's entry (a second registration replaces the first, with a WARNING). Registration happens at
    // start-up, before any thread other than the loader reads the table.
    static void registerSpawner(EntityType type, SpawnFunction spawn);
    // Clears the kind's entry.
    static void unregisterSpawner(EntityType type);
    // The kind's entry, or null. Runs the kind table first (once per process).
    static SpawnFunction getSpawner(EntityType type);
    // Runs every registration function of the kind table; later calls do nothing.
    static void registerBuiltKinds();
};

// The kind table: calls the registration function of every creature and boss class that is built.
void registerEntityKinds();
