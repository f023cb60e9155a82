#pragma once

#include <cmath>

// The column or row of 16-pixel tiles that a pixel coordinate falls in (rounded down, so negative coordinates
// fall in negative tiles).
inline int tileOf(float pixels)
{
    return static_cast<int>(std::floor(pixels / 16.f));
}
