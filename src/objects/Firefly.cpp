#include "objects/Firefly.h"

#include "base/Random.h"

Firefly::Firefly(float x, float y)
    : Entity(x, EntityType::FIREFLY, y, 8.f, 8.f)
    , homeX(x)
    , homeY(y)
    , age(randomInt() % 1000)
{
    vx = randomCanonical() * 0.2f - 0.1f;
    vy = randomCanonical() * 0.2f - 0.1f;
    depth = 99;
    removeWhenDead = false;
    collidesWithEntities = false;
    solid = false;
    collidesWithTiles = false;
    alwaysLit = true;
}

void Firefly::step()
{
    // Nothing yet: drifting and blinking belong to the world objects.
}

void Firefly::draw(sf::RenderTarget&)
{
    // Nothing yet: the firefly's picture belongs to the world objects.
}

void Firefly::doCollision(const std::shared_ptr<Entity>&)
{
    // A firefly touches nothing.
}
