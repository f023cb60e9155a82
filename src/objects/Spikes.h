#pragma once

#include "entity/Entity.h"

// Floor spikes. Only breaking and the thinning of room spikes exist so far; the spikes' step, collision and
// drawing join them with the traps.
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

    // The thinning of room spikes on the first floors, for spikes just made from a room record: outside the
    // tutorial, custom worlds and hard mode one draw r = randomInt() % 100 is made, and the spikes are made dead
    // when r < 55 on floor 0 and when r < 25 on floor 1 (the draw is made on later floors too). Dead spikes leave
    // the level at the next entity pass.
    static void thinOnFirstFloors(Entity& spikes, const Level* level);

protected:
    Spikes(float x, float y)
        : Entity(x, EntityType::SPIKES, y, 16.f, 16.f)
    {
    }
};
