#include "base/TileOf.h"

#include "base/Geometry.h"

#include <climits>
#include <cmath>

int tiles::tileOf(float pixel, Rounding rounding)
{
    if (rounding == Rounding::Down)
        return worldToTile(pixel);
    const float tile
        = rounding == Rounding::TowardZero ? std::trunc(pixel / 16.f) : std::trunc(std::floor(pixel) / 16.f);
    // Converting a float outside the int range (or NaN) is undefined; hold such values at the ends.
    if (!(tile > static_cast<float>(INT_MIN >> 4)))
        return INT_MIN >> 4;
    if (tile >= static_cast<float>(INT_MAX >> 4))
        return INT_MAX >> 4;
    return static_cast<int>(tile);
}
