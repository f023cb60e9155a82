#pragma once

#include "entity/Unit.h"

#include <cstdint>
#include <memory>
#include <set>

class Sprite;

// One tile of wall that the players can hit apart; the solid tile under it does the blocking. It takes 14 hit
// points of physical (or pure) damage; breaking it removes its tile and brings down every wall linked to it in
// its row or column, so a sealed doorway collapses at once. Walls on neighbouring tiles overlap by 0.2 pixels,
// meet in the collision pass and link during their first two steps.
class BreakableWall : public Unit {
public:
    // With align set the body is put over the tile that holds the point, 0.1 pixels over its edges.
    BreakableWall(float x, float y, bool align = false);
    ~BreakableWall() override;

    // Moves the body over the tile that holds its corner, 0.1 pixels over the tile's edges on every side.
    void alignToTile();

    // Leaving the level unlinks the wall from its neighbours; entering one builds the overlay sprite.
    void setLevel(Level* newLevel) override;
    void step() override;
    // A copy counts its steps and shakes like the original; the breaking reaches it as tile changes.
    void interpolate() override;
    // flags bit 0: the hurt toggle.
    EntityState& getEntityState() override;
    void setEntityState(const EntityState& state) override;
    // The pulsing overlay, drawn twice so that the two layers add up.
    void draw(sf::RenderTarget& target) override;
    // During the first two steps a wall links with the walls it meets in its row or column.
    void doCollision(const std::shared_ptr<Entity>& other) override;
    // Only PHYSICAL and PURE hits count, never a monster's body or a boulder; a monsters' projectile only while
    // the wall has lost at most 8 hit points. A hit that lands shakes the wall and throws debris; one that
    // kills it breaks it.
    int hurt(DamageInfo& info) override;
    void stun() override { }
    void applyPhysics() override { }

    // Breaks the wall once: marks it dead, explodes the tile under its centre, throws particleCount debris
    // particles (outside a networked client) and brings down every linked wall that still stands.
    void kill(int particleCount);
    // An explosion breaks a standing wall whose centre is not above the exploded rows (without debris: the
    // explosion throws its own).
    void onTilesExploded(int x0, int y0, int x1, int y1) override;

    std::set<std::shared_ptr<BreakableWall>> linkedWalls;
    std::uint32_t stepCount = 0;
    bool killed = false;
    std::unique_ptr<Sprite> sprite; // "doodads/breakable_wall.png", a quarter turn at random
    std::int32_t shakeTimer = 0; // steps of shake left after a hit

private:
    // Places the overlay over the tile, jittered while the wall shakes.
    void placeSprite();
};
