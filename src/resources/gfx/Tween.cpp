/*
 * Turns a tween's elapsed time into its eased value. getValue deals with unknown types and zero
 * durations first, then normalises the time and hands it to curve, which leaves the bounce to
 * bounceOut. Nothing here changes the tween, so reading it repeatedly within a step gives the same
 * value.
 */
#include "resources/gfx/Tween.h"

#include "base/Log.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float PI = 3.14159265f;

// The later pieces are the first parabola moved and lifted so that neighbours meet at 1: at u =
// 1/2.75 the first gives 1, the second 0.25 + 0.75.
float bounceOut(float u)
{
    if (u < 1.0f / 2.75f)
        return 7.5625f * u * u;
    if (u < 2.0f / 2.75f) {
        u -= 1.5f / 2.75f;
        return 7.5625f * u * u + 0.75f;
    }
    if (u < 2.5f / 2.75f) {
        u -= 2.25f / 2.75f;
        return 7.5625f * u * u + 0.9375f;
    }
    u -= 2.625f / 2.75f;
    return 7.5625f * u * u + 0.984375f;
}

// The curve's value at the normalised time u, for a type already known to be valid.
float curve(int32_t type, float u)
{
    switch (type) {
    case LINEAR:
        return u;
    case QUAD_IN:
        return u * u;
    case QUAD_IN_OUT: {
        // Doubling u puts the join at v = 1, where both halves give 0.5.
        const float v = 2.0f * u;
        if (v < 1.0f)
            return v * v / 2.0f;
        return -((v - 1.0f) * (v - 3.0f) - 1.0f) / 2.0f;
    }
    case CUBIC_IN:
        return u * u * u;
    case CUBIC_OUT: {
        const float w = u - 1.0f;
        return w * w * w + 1.0f;
    }
    case CUBIC_IN_OUT: {
        const float v = 2.0f * u;
        if (v < 1.0f)
            return v * v * v / 2.0f;
        const float w = v - 2.0f;
        return w * w * w / 2.0f + 1.0f;
    }
    case QUART_IN:
        return u * u * u * u;
    case CIRC_IN:
        return 1.0f - std::sqrt(1.0f - u * u);
    case CIRC_OUT: {
        const float w = u - 1.0f;
        return std::sqrt(1.0f - w * w);
    }
    case SINE_IN_OUT:
        return -(std::cos(PI * u) - 1.0f) / 2.0f;
    case BOUNCE_OUT:
        return bounceOut(u);
    default: // EXPO_IN_OUT
    {
        // The ends are returned exactly; the formula would give 2^-10 / 2, about 0.0005, at u = 0.
        if (u <= 0.0f)
            return 0.0f;
        if (u >= 1.0f)
            return 1.0f;
        const float v = 2.0f * u;
        if (v < 1.0f)
            return std::pow(2.0f, 10.0f * (v - 1.0f)) / 2.0f;
        return 1.0f - std::pow(2.0f, -10.0f * (v - 1.0f)) / 2.0f;
    }
    }
}

} // namespace

float Tween::getValue() const
{
    if (type < LINEAR || type > EXPO_IN_OUT) {
        LOG(L_ERROR) << "Undefined tween type: " << type;
        return 0.0f;
    }
    // A zero-length tween is over from the start; normalising its time would divide by zero.
    if (duration == 0.0f)
        return start + change;
    // Capped at the end but not at 0: a negative time gives a negative u.
    const float u = (1.0f / duration) * std::min(time, duration);
    return start + change * curve(type, u);
}
