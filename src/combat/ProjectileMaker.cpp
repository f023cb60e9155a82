/*
 * Holds one replaceable maker function so that callers can launch a projectile through
 * makeProjectile, which runs the maker and hands a non-null result to the level.
 */
#include "combat/ProjectileMaker.h"

#include "base/Log.h"
#include "level/Level.h"

#include <atomic>
#include <utility>

namespace {

// Built on first use, so it is ready even when a maker is set during another source file's static
// initialisation.
ProjectileMakerFunction& maker()
{
    static ProjectileMakerFunction instance;
    return instance;
}

std::atomic<bool> missingMakerLogged { false };

} // namespace

ProjectileMakerFunction setProjectileMaker(ProjectileMakerFunction newMaker)
{
    return std::exchange(maker(), std::move(newMaker));
}

std::shared_ptr<Entity> makeProjectile(Level& level, sf::Vector2f position, sf::Vector2f velocity, int projectileType,
    std::int32_t team, std::int32_t damage, DamageType damageType, const std::shared_ptr<Entity>& instigator)
{
    if (!maker()) {
        // The flag is never cleared, so later calls stay silent.
        if (!missingMakerLogged.exchange(true)) {
            LOG(L_WARNING) << "makeProjectile"
                           << ": no projectile maker registered; projectile type " << projectileType << " not made";
        }
        return nullptr;
    }
    std::shared_ptr<Entity> projectile
        = maker()(position, velocity, projectileType, team, damage, damageType, instigator);
    if (projectile)
        level.addEntity(projectile);
    return projectile;
}
