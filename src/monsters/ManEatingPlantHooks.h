#pragma once

#include <memory>

class Entity;
class Unit;

// What the world objects ask of the man-eating plant. The plant creature is not built yet: when it is, its kind
// installs the hook (from its registration in monsters/); until then no plant swallows anything.
struct ManEatingPlantHooks {
    // The plant swallows the unit when it is biting and holds no victim; true when it did.
    bool (*swallow)(Entity& plant, const std::shared_ptr<Unit>& victim) = nullptr;

    // Installs the hooks (an empty set removes them).
    static void set(ManEatingPlantHooks hooks);
    static const ManEatingPlantHooks& get();
};

// The installed hook, or false while none is installed (the first such call logs a WARNING).
bool swallowByPlant(Entity& plant, const std::shared_ptr<Unit>& victim);
