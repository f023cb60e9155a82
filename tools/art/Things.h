// Everything that is not a creature: tiles, interface pieces, icons, objects, traps, effects, projectiles,
// particles, scenery, flags and the repeated textures.
#pragma once

#include "Effects.h"
#include "FlagsAndTextures.h"
#include "IconGrids.h"
#include "InterfacePieces.h"
#include "Objects.h"
#include "Scenery.h"
#include "Tiles.h"
