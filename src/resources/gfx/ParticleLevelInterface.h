#pragma once

#include <cstdint>

class ParticleSystem;

// What a particle asks of the level it lives in: gravity, the tiles it collides with and whose light decides
// whether it is seen, water, the particles switch and the level's own pool (trails always go there). The
// running level implements it; a pool made without a level sees an empty, lit world with no gravity.
class ParticleLevelInterface {
public:
    // The collision faces and light of one tile, as particles see them.
    struct TileFaces {
        bool solidLeft = false;
        bool solidTop = false;
        bool solidRight = false;
        bool solidBottom = false;
        bool oneWay = false; // a platform that only blocks from above
        std::int16_t light = 255;
    };

    virtual ~ParticleLevelInterface() = default;

    // Pixels per step squared.
    virtual float getGravity() const = 0;
    // The tile grid's size in tiles.
    virtual int getWidthInTiles() const = 0;
    virtual int getHeightInTiles() const = 0;
    // One tile inside the grid (0 <= tileX < width, 0 <= tileY < height).
    virtual TileFaces getTileFaces(int tileX, int tileY) const = 0;
    // Whether the level continues past its left or right edge (the outside counts as open and lit).
    virtual bool isOpenLeft() const = 0;
    virtual bool isOpenRight() const = 0;
    // Tile position as the pixel position times 0.0625; outside the grid solid unless that side is open.
    virtual bool isTileSolid(float tileX, float tileY) const = 0;
    // True when the pixel lies below the fluid surface of its fluid cell.
    virtual bool isPointInWater(float x, float y) const = 0;
    // The particles switch: when off, no particle is added or stepped.
    virtual bool areParticlesEnabled() const = 0;
    // The level's own pool, or null.
    virtual ParticleSystem* getParticleSystem() = 0;
};
