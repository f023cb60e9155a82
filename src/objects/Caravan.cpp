/*
 * Pushes one disc-shaped reveal event into the level on every step while it has one; drawing and
 * collisions do nothing.
 */
#include "objects/Caravan.h"

#include "level/Level.h"

Caravan::Caravan(float, float)
    : Entity(76.f, EntityType::CARAVAN, 285.f, 50.f, 50.f)
{
    collidesWithTiles = false;
}

void Caravan::step()
{
    if (level == nullptr)
        return;
    Level::RevealEvent light;
    light.kind = Level::RevealEvent::DISC;
    // The box starts at 76, 285, so the light point is 91, 320.
    light.px = x + width / 2.f - 10.f;
    light.py = y + height / 2.f + 10.f;
    light.radius = dimmed ? 2.f : 7.f;
    light.visit = false;
    level->revealEvents.push_back(light);
}

void Caravan::draw(sf::RenderTarget&)
{
    // The character-creation stage draws the wagon.
}

void Caravan::doCollision(const std::shared_ptr<Entity>&) { }
