#include "objects/BoulderBlocker.h"

BoulderBlocker::BoulderBlocker(float x, float y)
    : Entity(x, EntityType::BOULDER_BLOCKER, y, 16.f, 16.f)
{
    solid = false;
    collidesWithTiles = false;
    invulnerable = true;
    mass = 0.f;
    alwaysLit = true;
}

void BoulderBlocker::step()
{
    // Nothing yet: the blocker's behaviour belongs to the world objects.
}

void BoulderBlocker::draw(sf::RenderTarget&)
{
    // Nothing yet: the blocker's picture belongs to the world objects.
}

void BoulderBlocker::doCollision(const std::shared_ptr<Entity>&)
{
    // Nothing yet: stopping boulders belongs to the world objects.
}
