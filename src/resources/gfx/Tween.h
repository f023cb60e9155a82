#pragma once

#include <cstdint>

// The easing curves of a Tween.
enum TweenType : int32_t {
    LINEAR = 0,
    QUAD_IN = 1,
    QUAD_IN_OUT = 2,
    CUBIC_IN = 3,
    CUBIC_OUT = 4,
    CUBIC_IN_OUT = 5,
    QUART_IN = 6,
    CIRC_IN = 7,
    CIRC_OUT = 8,
    SINE_IN_OUT = 9,
    BOUNCE_OUT = 10,
    EXPO_IN_OUT = 11,
};

// An eased value for menus, banners and screen transitions: it runs from start to start + change over
// duration along a curve. The owner keeps it by value, advances time (usually by one per step) and reads
// getValue wherever the animated quantity is needed.
struct Tween {
    int32_t type = LINEAR; // a TweenType
    float time = 0.0f; // elapsed time in the owner's unit; may be negative while a start is delayed
    float start = 0.0f; // the value at time 0
    float change = 0.0f; // end value - start
    float duration = 0.0f; // when the curve reaches its end

    // start + change x curve(min(time, duration) / duration). A duration of 0 is already at its end and
    // gives start + change. An unknown type logs an ERROR and gives 0.
    float getValue() const;
};
