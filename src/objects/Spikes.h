#pragma once

#include "entity/Entity.h"

// Floor spikes. Only breaking exists so far; the spikes' step, collision and drawing join them with the traps.
class Spikes : public Entity {
public:
    // Breaks the spikes once, with a debris burst outside a networked client: true when they broke now, false
    // when they were broken already. Broken spikes stay in the level.
    bool breakSpikes();
    // An explosion kills the spikes and breaks them.
    void onTilesExploded(int, int, int, int) override
    {
        dead = true;
        breakSpikes();
    }

    bool broken = false;

protected:
    Spikes(float x, float y)
        : Entity(x, EntityType::SPIKES, y, 16.f, 16.f)
    {
    }
};
