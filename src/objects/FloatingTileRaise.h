#pragma once

#include "objects/Platform.h"

#include <functional>
#include <memory>

class Entity;

// The rift raises floating tiles through this maker (the object kinds install it): it returns a new platform of
// kind Platform::FLOATING_TILE at (x, y), not yet in any level (joining a level gives it its chunk of scenery).
using FloatingTileMaker = std::function<std::shared_ptr<Entity>(float x, float y)>;

// Installs the maker (an empty one removes it); returns the one it replaces.
FloatingTileMaker setFloatingTileMaker(FloatingTileMaker maker);

// A floating tile from the installed maker; null while none is installed (the first such call logs a WARNING).
std::shared_ptr<Entity> makeFloatingTile(float x, float y);
