#include "entity/Monster.h"

void Monster::updateDeadFade()
{
    if (!fadesWhenDead || !dead || removeWhenDead)
        return;
    if (brightness > FADE_OUT_BRIGHTNESS) {
        if (deadTicks < FADE_DELAY_STEPS)
            ++deadTicks;
        if (isHeld())
            deadTicks = 0;
    } else if (!isHeld()) {
        dead = true;
        removeWhenDead = true;
    }
}
