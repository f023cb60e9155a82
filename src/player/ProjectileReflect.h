#pragma once

class Player;
class Projectile;

// Whether the player sends enemy projectiles back at this moment: the reflect ability, with its cooldown run
// out. The ability comes with the player's equipment perks; until then no player reflects.
bool canReflectProjectiles(const Player& player);
// Sends the projectile back: it joins the player's team and flies back along its reversed flight velocity.
void reflectProjectile(Player& player, Projectile& projectile);
