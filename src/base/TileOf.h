#pragma once

// Pixel coordinates to the level's 16-pixel tiles, for every layer that asks which tile a point stands in.
namespace tiles {

// How a coordinate left of or above the grid's origin rounds to a tile (all three agree from 0 on).
enum class Rounding {
    // floor(pixel / 16): -1 and -16 give -1, -17 gives -2.
    Down,
    // The whole pixel (its floor) divided by 16 towards zero: -1 gives 0, -15.5, -16 and -17 give -1.
    WholePixelTowardZero,
    // pixel / 16 towards zero: -1 and -15.5 give 0, -16 and -17 give -1.
    TowardZero,
};

// The tile that holds a pixel coordinate, rounded as asked. Coordinates beyond the int range are held at the
// ends of the tile range (INT_MIN >> 4 and INT_MAX >> 4), NaN at the low end.
int tileOf(float pixel, Rounding rounding = Rounding::Down);

} // namespace tiles
