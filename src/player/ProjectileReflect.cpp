#include "player/ProjectileReflect.h"

#include "combat/Projectile.h"
#include "player/Player.h"

bool canReflectProjectiles(const Player& player)
{
    if (player.dead || player.deflectTimer > 0)
        return false;
    return player.projectileReflectionCount > 0 || player.projectileDeflection > 0;
}

void reflectProjectile(Player& player, Projectile& projectile)
{
    // The contact comes after this step's tile collision, which may have stopped the projectile against a wall:
    // it is the flight velocity that is turned around.
    projectile.vx = projectile.flightVx;
    projectile.vy = projectile.previousVy;
    player.deflectProjectile(projectile.shared_from_this());
    projectile.flightVx = projectile.vx;
    projectile.previousVy = projectile.vy;
}
