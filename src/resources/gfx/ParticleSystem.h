#pragma once

#include "resources/gfx/Particle.h"

#include <cstdint>
#include <memory>

class ParticleLevelInterface;
class Sprite;
namespace sf {
class RenderTarget;
}

// A fixed pool of particle records with a free list. Nothing is allocated after construction: handing out a
// record pops the list, a dead record is pushed back, and one sprite on "particles.png" draws every record.
// Records are stepped and drawn in index order.
//
// Every record that is handed out is stepped until its step reports it dead, so it always comes back to the
// list: also one whose life and fade ran out in the same step, and one that was handed out and never
// initialised.
class ParticleSystem {
public:
    ParticleSystem(std::uint32_t capacity, ParticleLevelInterface* level);
    ~ParticleSystem();
    ParticleSystem(const ParticleSystem&) = delete;
    ParticleSystem& operator=(const ParticleSystem&) = delete;

    // A zeroed free record for the caller to initialise with Particle::init, or null when the pool is
    // exhausted (the caller then creates nothing).
    Particle* allocate();
    // Allocates and initialises in one go; false when the pool is exhausted.
    bool add(float x, float y, int kind, std::uint32_t variant, bool alwaysVisible);
    // Steps every handed-out record; the dead ones go back to the head of the free list.
    void step();
    // Draws every living, visible record.
    void draw(sf::RenderTarget& target);

    std::uint32_t getCapacity() const { return capacity; }
    // Records on the free list.
    std::uint32_t getFreeCount() const { return freeCount; }
    // Records handed out and not yet back on the free list.
    std::uint32_t getAllocatedCount() const { return capacity - freeCount; }
    Particle& getParticle(std::uint32_t index) { return pool[index]; }
    const Particle& getParticle(std::uint32_t index) const { return pool[index]; }
    ParticleLevelInterface* getLevel() const { return level; }
    // The sprite that draws the sheet cells.
    Sprite& getSprite() { return *sprite; }

private:
    void release(Particle* particle);

    std::uint32_t capacity;
    std::unique_ptr<Particle[]> pool;
    ParticleLevelInterface* level;
    Particle* freeHead = nullptr;
    std::unique_ptr<Sprite> sprite;
    std::uint32_t freeCount = 0;
};
