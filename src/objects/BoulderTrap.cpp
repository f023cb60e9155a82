#include "objects/BoulderTrap.h"

#include "level/Level.h"

void BoulderTrap::trigger()
{
    pressed = true;
    if (triggered || wasPressed)
        return;
    if (level != nullptr && !isClientSide)
        level->playSound(getCenter(), 4, "misc/trap_trigger.wav");
    triggered = true;
}
