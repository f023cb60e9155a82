#pragma once

#include "entity/Entity.h"

// Takes every entity of the list out of the world and empties the list, as the engine does with the entities it
// drops. Links between entities (a weapon's wielder, parents and children, projectile links) are strong
// pointers that only leaving the world breaks: a test that merely forgets its list keeps such pairs alive.
inline void leaveWorld(EntityList& list)
{
    for (const std::shared_ptr<Entity>& entity : list) {
        if (entity) {
            entity->setLevel(nullptr);
            entity->clearEntityListMark();
        }
    }
    list.clear();
}
