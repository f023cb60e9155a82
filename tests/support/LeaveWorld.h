#pragma once

#include "entity/Entity.h"

// Takes every entity of the list out of the world and empties the list, as the engine does with the entities it
// drops. Links between entities (a weapon's wielder, parents and children, projectile links) are strong
// pointers that only leaving the world breaks: a test that merely forgets its list keeps such pairs alive.
// Leaving may add to the list (an ice shard bursts as it goes), so the list is taken aside first and emptied
// again until nothing more comes.
inline void leaveWorld(EntityList& list)
{
    while (!list.empty()) {
        EntityList leaving;
        leaving.swap(list);
        for (const std::shared_ptr<Entity>& entity : leaving) {
            if (entity) {
                entity->setLevel(nullptr);
                entity->clearEntityListMark();
            }
        }
    }
}
