#pragma once

#include <cstdint>

class ParticleLevelInterface;
class ParticleSystem;
namespace sf {
class RenderTarget;
}

// One small visual effect: a plain record of a particle pool. It is initialised from a kind (0 to 56) and a
// variant, lives for `life` steps, then fades for `fade` steps, moving by a few lines of physics and, when
// asked to, colliding with the level's tiles. It is drawn as one cell of "particles.png" (four cells per kind)
// or, for kinds 54 to 56, as a coloured line. Particles are visual only: nothing in the game depends on them.
class Particle {
public:
    static constexpr int KIND_COUNT = 57;

    // Sets up a zeroed record (see ParticleSystem::allocate). An unknown kind gets no life and no fade and is
    // removed at its next step.
    void init(float x, float y, int kind, std::uint32_t variant, bool alwaysVisible);
    // One step; true when the particle is dead and its record can go back to the pool.
    bool step();
    // Pushes the particle's box out of the solid faces of the tiles it overlaps and notes the contacts.
    void collideWithTiles();
    // Draws a line particle: six velocity-lengths from its position.
    void drawQuad(sf::RenderTarget& target) const;
    // Life or fade left.
    bool isAlive() const { return life >= 1 || fade >= 1; }

    // The particle's state, zeroed when the record is handed out.
    bool line = false;
    std::uint8_t row = 0;
    std::uint8_t column = 0;
    std::uint8_t alpha = 0;
    float scale = 0.f;
    float rotation = 0.f;
    float x = 0.f;
    float y = 0.f;
    float yOffset = 0.f;
    bool additive = false;
    bool visible = false;
    bool alwaysVisible = false;
    std::int32_t kind = 0;
    std::int32_t seed = 0;
    float vx = 0.f;
    float vy = 0.f;
    float ax = 0.f;
    float gravity = 0.f;
    float dampX = 0.f;
    float dampY = 0.f;
    float spin = 0.f;
    float width = 0.f;
    float height = 0.f;
    bool physics = false;
    bool onGround = false;
    bool onCeiling = false;
    bool onLeftWall = false;
    bool onRightWall = false;
    bool bounce = false;
    std::uint32_t variant = 0;
    std::int32_t lifeTotal = 0;
    std::int32_t life = 0;
    std::int32_t fadeTotal = 0;
    std::int32_t fade = 0;
    std::int32_t timer = 0;

    // Kept across allocations: the level the particle lives in, the pool's free-list link and whether the
    // record is handed out (off the free list).
    ParticleLevelInterface* owner = nullptr;
    Particle* next = nullptr;
    bool allocated = false;

    // Zeroes the state, keeping owner, link and allocation mark.
    void clearState();

private:
    void initKind();
    void updateKind();
    float levelGravity() const;
    bool particlesEnabled() const;
    // Takes a free record of the level's own pool and initialises it; nothing when the switch is off or the
    // pool is exhausted.
    void spawnInLevel(int newKind, std::uint32_t newVariant, bool newAlwaysVisible) const;
    void updateVisibility();
    void setAlpha(float value);
};
