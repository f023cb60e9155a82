/*
 * Spends a start delay first, then time: delay 0.25, d 1 adds 0.75.
 */
#include "resources/gfx/TimedTween.h"

void TimedTween::advance(float d)
{
    if (delay > 0.0f) {
        delay -= d;
        if (delay < 0.0f)
            time -= delay;
    } else {
        time += d;
    }
}
