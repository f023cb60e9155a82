#pragma once

#include "entity/DamageInfo.h"

#include <SFML/System/Vector2.hpp>

#include <cstdint>
#include <functional>
#include <memory>

class Entity;
class Level;

// Making a flying projectile is combat's: combat registers the maker once at start-up. makeProjectile makes a
// projectile of the type at the position (top-left corner) with the velocity, team, damage and damage type,
// credits its hits to the instigator (may be null) and adds it to the level; it returns the projectile, or
// null when none was made. Without a maker nothing is made and the first such call logs a WARNING.
using ProjectileMakerFunction
    = std::function<std::shared_ptr<Entity>(sf::Vector2f position, sf::Vector2f velocity, int projectileType,
        std::int32_t team, std::int32_t damage, DamageType damageType, const std::shared_ptr<Entity>& instigator)>;
ProjectileMakerFunction setProjectileMaker(ProjectileMakerFunction maker);
std::shared_ptr<Entity> makeProjectile(Level& level, sf::Vector2f position, sf::Vector2f velocity, int projectileType,
    std::int32_t team, std::int32_t damage, DamageType damageType, const std::shared_ptr<Entity>& instigator);
// Registers combat's maker: a Projectile of the kind (0 to 45; another kind makes none, with a WARNING), credited
// to the instigator (a player also as the credited player). Called once at start-up with the combat kinds.
void registerProjectileMaker();
