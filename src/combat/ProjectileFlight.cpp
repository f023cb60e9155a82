#include "combat/Projectile.h"

void Projectile::step() { }
void Projectile::interpolate() { }
void Projectile::buildArcSegments(int) { }
int Projectile::getRemainingArcDamage() const { return 0; }
void Projectile::copyWeaponSprite(const std::shared_ptr<Weapon>&) { }
void Projectile::makeBlueFire() { }
void Projectile::chooseArcTarget(const EntitySet*, const std::shared_ptr<Entity>&, float) { }
