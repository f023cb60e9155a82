#include "combat/Projectile.h"

EntityState& Projectile::getEntityState() { return Entity::getEntityState(); }
void Projectile::setEntityState(const EntityState& state) { Entity::setEntityState(state); }
