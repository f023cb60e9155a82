#pragma once

#include <cstdint>
#include <functional>
#include <memory>

class Entity;

// The platform kind of a floating tile: a chunk of scenery that floats up from the ground and can be ridden
// (Platform::platformType 5; the player's side calls the same kind MOVING_DROP_THROUGH).
constexpr std::int32_t FLOATING_TILE_KIND = 5;

// Floating tiles are not built yet. The rift raises them through this maker: it returns a new platform of kind
// FLOATING_TILE_KIND at (x, y), not yet in any level (joining a level gives it its chunk of scenery).
using FloatingTileMaker = std::function<std::shared_ptr<Entity>(float x, float y)>;

// Installs the maker (an empty one removes it).
void setFloatingTileMaker(FloatingTileMaker maker);

// A floating tile from the installed maker; null while none is installed (the first such call logs a WARNING).
std::shared_ptr<Entity> makeFloatingTile(float x, float y);
