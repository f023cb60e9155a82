/*
 * Heals a wounded unit by one hit point for each collision call, and keeps an animated picture
 * standing on the bottom edge of its box.
 */
#include "objects/HealingStation.h"

#include "entity/Unit.h"

HealingStation::HealingStation(float x, float y)
    : SpringFitting(x, y, EntityType::HEALING_STATION, "HealingStation")
{
}

void HealingStation::setLevel(Level* newLevel)
{
    // Names Entity rather than the direct base, so no level handling of SpringFitting runs here.
    Entity::setLevel(newLevel);
    if (level == nullptr)
        return;
    sprite = Sprite("doodads/healing_station.png", 48, 48, -1, 5, 0.f, 0.f, true, false, weak_from_this());
    // The bottom centre of the 48 x 48 frame, which updateSprite puts at the box's bottom.
    sprite.setOrigin(24.f, 48.f);
    updateSprite();
}

void HealingStation::step()
{
    updateSprite();
}

void HealingStation::updateSprite()
{
    sprite.setPosition(getCenterX(), y + height);
    sprite.animate();
}

void HealingStation::doCollision(const std::shared_ptr<Entity>& other)
{
    if (!other || !other->isUnit || other->hp >= other->maxHp)
        return;
    if (auto unit = std::dynamic_pointer_cast<Unit>(other))
        unit->heal(1);
}
