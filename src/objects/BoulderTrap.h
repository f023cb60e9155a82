#pragma once

#include "entity/Entity.h"

// A pressure plate that releases a hanging boulder. Only the firing exists so far; the plate's step, the
// boulder it hangs and its drawing join it with the traps.
class BoulderTrap : public Entity {
public:
    // Presses the plate and fires the trap when it may: a trap fires once, and a plate that was still down at
    // the end of the previous step must come up first. Firing makes the trap sound outside a networked client.
    void trigger();
    // An explosion kills the plate and fires the trap.
    void onTilesExploded(int, int, int, int) override
    {
        dead = true;
        trigger();
    }

    bool wasPressed = true;
    bool pressed = true;
    bool triggered = false;

protected:
    BoulderTrap(float x, float y)
        : Entity(x, EntityType::BOULDER_TRAP, y, 16.f, 16.f)
    {
    }
};
