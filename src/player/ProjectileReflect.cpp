#include "player/ProjectileReflect.h"

#include "combat/Projectile.h"
#include "player/Player.h"

bool canReflectProjectiles(const Player&)
{
    return false;
}

void reflectProjectile(Player& player, Projectile& projectile)
{
    projectile.team = player.team;
    projectile.flightVx = -projectile.flightVx;
    projectile.previousVy = -projectile.previousVy;
    projectile.vx = projectile.flightVx;
    projectile.vy = projectile.previousVy;
}
