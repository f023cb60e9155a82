#include "combat/Projectile.h"

void Projectile::draw(sf::RenderTarget&) { }
