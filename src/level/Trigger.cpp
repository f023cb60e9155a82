#include "level/Trigger.h"

Trigger::Trigger(float x, float y)
    : Entity(x, EntityType::TRIGGER, y, 32.f, 32.f)
{
    collidesWithTiles = false;
}

void Trigger::step()
{
    // Nothing yet: evaluating the condition tree comes with the triggers' behaviour.
}

void Trigger::draw(sf::RenderTarget&)
{
    // A trigger is invisible in play.
}

void Trigger::doCollision(const std::shared_ptr<Entity>&)
{
    // Nothing yet: collecting touching entities comes with the triggers' behaviour.
}
