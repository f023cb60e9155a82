#include "objects/HealingStation.h"

#include "entity/Unit.h"
#include "level/EntityLocation.h"
#include "objects/EditorProperties.h"

HealingStation::HealingStation(float x, float y)
    : Entity(x, EntityType::HEALING_STATION, y, 16.f, 16.f)
{
    team = 3;
    solid = false;
    collidesWithTiles = false;
    mass = 0.f;
    alwaysLit = true;
    depth = -20;
}

void HealingStation::setLevel(Level* newLevel)
{
    Entity::setLevel(newLevel);
    if (level == nullptr)
        return;
    sprite = Sprite("doodads/healing_station.png", 48, 48, -1, 5, 0.f, 0.f, true, false, weak_from_this());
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

void HealingStation::draw(sf::RenderTarget& target)
{
    sprite.draw(target);
}

void HealingStation::doCollision(const std::shared_ptr<Entity>& other)
{
    if (!other || !other->isUnit || other->hp >= other->maxHp)
        return;
    if (auto unit = std::dynamic_pointer_cast<Unit>(other))
        unit->heal(1);
}

void HealingStation::save(EntityLocation& location)
{
    Entity::save(location);
    location.variables.emplace_back("facing", facing);
    location.variables.emplace_back("stuns", stuns);
    location.variables.emplace_back("stunDuration", stunDuration);
    location.variables.emplace_back("strength", strength);
    location.variables.emplace_back("cooldown", cooldown);
}

void HealingStation::load(const EntityLocation& location)
{
    loadIntProperty(location, "facing", facing, "HealingStation::load");
    facing = ((facing % 4) + 4) % 4;
    loadBoolProperty(location, "stuns", stuns, "HealingStation::load");
    if (!loadIntProperty(location, "stunDuration", stunDuration, "HealingStation::load"))
        loadIntProperty(location, "stunduration", stunDuration, "HealingStation::load");
    loadIntProperty(location, "strength", strength, "HealingStation::load");
    loadIntProperty(location, "cooldown", cooldown, "HealingStation::load");
}

std::string HealingStation::editorMod()
{
    facing = (facing + 1) % 4;
    return "HealingStation::editorMod: set facing=" + std::to_string(facing);
}
