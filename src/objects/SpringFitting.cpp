/*
 * Holds the settings that springs and healing stations have in common and moves them between the
 * fields and a room's variables. save and load use the same keys, so values written by one are
 * found by the other, and the facing is brought into 0 to 3 both on load and when the editor turns
 * the fitting.
 */
#include "objects/SpringFitting.h"

#include "level/EntityLocation.h"
#include "objects/EditorProperties.h"

// Only the pointer to kindName is kept, so the text must outlive the fitting, as a string literal
// does.
SpringFitting::SpringFitting(float x, float y, EntityType type, const char* kindName)
    : Entity(x, type, y, 16.f, 16.f)
    , kindName(kindName)
{
    team = 3;
    solid = false;
    collidesWithTiles = false;
    mass = 0.f;
    alwaysLit = true;
    depth = -20;
}

void SpringFitting::draw(sf::RenderTarget& target)
{
    sprite.draw(target);
}

void SpringFitting::save(EntityLocation& location)
{
    Entity::save(location);
    location.variables.emplace_back("facing", facing);
    location.variables.emplace_back("stuns", stuns);
    location.variables.emplace_back("stunDuration", stunDuration);
    location.variables.emplace_back("strength", strength);
    location.variables.emplace_back("cooldown", cooldown);
}

void SpringFitting::load(const EntityLocation& location)
{
    const std::string who = std::string(kindName) + "::load";
    loadIntProperty(location, "facing", facing, who.c_str());
    facing = ((facing % 4) + 4) % 4;
    loadBoolProperty(location, "stuns", stuns, who.c_str());
    // The second spelling is tried only when this call returns false.
    if (!loadIntProperty(location, "stunDuration", stunDuration, who.c_str()))
        loadIntProperty(location, "stunduration", stunDuration, who.c_str());
    loadIntProperty(location, "strength", strength, who.c_str());
    loadIntProperty(location, "cooldown", cooldown, who.c_str());
}

std::string SpringFitting::editorMod()
{
    // Facing 3 wraps round to 0.
    facing = (facing + 1) % 4;
    return std::string(kindName) + "::editorMod: set facing=" + std::to_string(facing);
}
