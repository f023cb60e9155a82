#pragma once

#include "base/TileOf.h"

#include <SFML/System/Vector2.hpp>

class ESound;
class Level;

// Small rules the spell kinds share (defined in SpellEntity.cpp).
namespace spellrules {

// The tile of a pixel coordinate: the whole pixel, divided by 16 towards zero.
inline int tileOf(float pixel) { return tiles::tileOf(pixel, tiles::Rounding::WholePixelTowardZero); }
// A tile inside the level that is solid or a one-way platform; outside the grid nothing blocks.
bool isBlockingTile(const Level& level, int column, int row);
// Moves a looping sound with its spell. The game places its sounds itself (pan and distance from the listener),
// so the audio library's own position is not used.
void moveSound(ESound& sound, sf::Vector2f position);

} // namespace spellrules
