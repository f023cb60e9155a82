#pragma once

#include "entity/Unit.h"

#include <memory>
#include <set>

// One tile of wall that can be broken; the tile under it does the blocking. Only the breaking exists so far;
// linking, hits and drawing join it with the world objects.
class BreakableWall : public Unit {
public:
    // Breaks the wall once: marks it dead, explodes the tile under its centre, throws particleCount debris
    // particles (outside a networked client) and brings down every linked wall that still stands.
    void kill(int particleCount);
    // An explosion breaks a standing wall whose centre is not above the exploded rows (without debris: the
    // explosion throws its own).
    void onTilesExploded(int x0, int y0, int x1, int y1) override;

    std::set<std::shared_ptr<BreakableWall>> linkedWalls;
    bool killed = false;

protected:
    BreakableWall(float x, float y)
        : Unit(x, EntityType::BREAKABLE_WALL, y, 16.2f, 16.2f)
    {
        hp = maxHp = 14.f;
        targetable = false;
        collidesWithTiles = false;
    }
};
