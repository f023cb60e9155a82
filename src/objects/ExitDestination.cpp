#include "objects/ExitDestination.h"

ExitDestination::ExitDestination(float x, float y)
    : Entity(x, EntityType::EXIT_DESTINATION, y, 16.f, 16.f)
{
    invulnerable = true;
    collidesWithEntities = true;
    collidesWithTiles = false;
}

void ExitDestination::step()
{
    // A marker does nothing in play.
}

void ExitDestination::draw(sf::RenderTarget&)
{
    // A marker draws nothing in play.
}

void ExitDestination::doCollision(const std::shared_ptr<Entity>&)
{
    // A marker reacts to nothing; players notice it from their side.
}
