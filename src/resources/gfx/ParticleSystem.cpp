#include "resources/gfx/ParticleSystem.h"

#include "resources/gfx/ParticleLevelInterface.h"
#include "resources/gfx/Sprite.h"

#include <SFML/Graphics/BlendMode.hpp>
#include <SFML/Graphics/RenderStates.hpp>

#include <cmath>

ParticleSystem::ParticleSystem(std::uint32_t capacity_, ParticleLevelInterface* level_)
    : capacity(capacity_)
    , pool(new Particle[capacity_])
    , level(level_)
{
    for (std::uint32_t i = 0; i < capacity; ++i) {
        pool[i].owner = level;
        pool[i].next = i + 1 < capacity ? &pool[i + 1] : nullptr;
    }
    freeHead = capacity > 0 ? &pool[0] : nullptr;
    freeCount = capacity;
    sprite = std::make_unique<Sprite>("particles.png", 16, 16, -1, 0, 0.f, 0.f, false, false);
}

ParticleSystem::~ParticleSystem() = default;

Particle* ParticleSystem::allocate()
{
    Particle* particle = freeHead;
    if (particle == nullptr)
        return nullptr;
    freeHead = particle->next;
    particle->next = nullptr;
    particle->allocated = true;
    particle->clearState();
    --freeCount;
    return particle;
}

bool ParticleSystem::add(float x, float y, int kind, std::uint32_t variant, bool alwaysVisible)
{
    Particle* particle = allocate();
    if (particle == nullptr)
        return false;
    particle->init(x, y, kind, variant, alwaysVisible);
    return true;
}

void ParticleSystem::release(Particle* particle)
{
    particle->allocated = false;
    particle->next = freeHead;
    freeHead = particle;
    ++freeCount;
}

void ParticleSystem::step()
{
    // Every handed-out record is stepped, not only those with life or fade left: a record whose life and fade
    // ran out in its previous step reports itself dead now and goes back to the list. Records allocated during
    // this pass (trails) are stepped in the same pass when they lie further on.
    for (std::uint32_t i = 0; i < capacity; ++i) {
        Particle& particle = pool[i];
        if (particle.allocated && particle.step())
            release(&particle);
    }
}

void ParticleSystem::draw(sf::RenderTarget& target)
{
    // Resolve the sheet's grid before the first frame is chosen. Without the sheet only lines are drawn.
    sprite->lazyLoadTexture();
    const bool haveSheet = sprite->getTexture() != nullptr;
    const sf::BlendMode additiveBlend(sf::BlendMode::SrcAlpha, sf::BlendMode::One, sf::BlendMode::Add,
        sf::BlendMode::One, sf::BlendMode::One, sf::BlendMode::Add);
    for (std::uint32_t i = 0; i < capacity; ++i) {
        const Particle& particle = pool[i];
        if (!particle.allocated || !particle.isAlive() || !particle.visible)
            continue;
        if (particle.line) {
            particle.drawQuad(target);
            continue;
        }
        if (!haveSheet)
            continue;
        sprite->setFrame(particle.row + particle.column);
        const float size = std::abs(particle.scale);
        sprite->setScale(sprite->isFlipped() ? -size : size, particle.scale);
        sprite->setPosition(particle.x, particle.y + particle.yOffset);
        sprite->setAlpha(particle.alpha);
        sprite->setRotation(particle.rotation);
        sf::RenderStates states;
        states.blendMode = particle.additive ? additiveBlend : sf::BlendAlpha;
        sprite->draw(target, states);
    }
}
