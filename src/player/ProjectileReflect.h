#pragma once

class Player;
class Projectile;

// Whether the player sends enemy projectiles back at this moment: a worn item that reflects projectiles (the
// reflecting ring or the deflection attribute), alive, and the reflect cooldown of the last reflection run out.
bool canReflectProjectiles(const Player& player);
// Sends the projectile back: it joins the player's team and flies back along its reversed flight velocity; the
// player's reflect cooldown starts (Player::deflectProjectile).
void reflectProjectile(Player& player, Projectile& projectile);
