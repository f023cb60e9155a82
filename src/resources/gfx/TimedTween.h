#pragma once

#include "resources/gfx/Tween.h"

// A Tween that stays at its end value for a hold time after its duration and may wait a start delay before
// its time begins to run: the level fades, the level-name banner and the game-over screen use it. It is
// running while time < duration + hold.
struct TimedTween : Tween {
    float hold = 0.0f; // steps the end value is held after the duration
    float delay = 0.0f; // steps still to wait before the time runs

    bool isRunning() const { return time < duration + hold; }
    bool hasEnded() const { return !isRunning(); }
    // Moves the tween on by d steps. While a delay is left it uses d up first; when the delay goes below 0 the
    // overshoot is added to the time, so a frame that ends the delay is not lost.
    void advance(float d);
    // Starts it again from time 0 (the delay is left as it is).
    void restart() { time = 0.0f; }
    // Puts it at its end: not running any more, at its end value.
    void finish() { time = duration + hold; }
};
