#include "combat/SpellEntity.h"

// The contact rules by kind.

void SpellEntity::doCollision(const std::shared_ptr<Entity>& other) { }

void SpellEntity::strikeUnit(const std::shared_ptr<Unit>& unit, int damage, int damageType) { }
