#include "combat/SpellEntity.h"

// The network record.

EntityState& SpellEntity::getEntityState() { return Entity::getEntityState(); }

void SpellEntity::setEntityState(const EntityState& state) { Entity::setEntityState(state); }

const char* SpellEntity::refusalOf(const EntityState& state) { return nullptr; }
