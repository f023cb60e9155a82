#include "combat/SpellEntity.h"

// Ice, portals, spacer pairs, swarms and wall clipping.

void SpellEntity::encaseInIce(const std::shared_ptr<Unit>& unit, Level& level, int duration) { }

void SpellEntity::attachIceToTarget(const std::shared_ptr<Unit>& target) { }

void SpellEntity::detachIceFromTarget() { }

void SpellEntity::enterPortal(const std::shared_ptr<Entity>& other) { }

void SpellEntity::linkTo(const std::shared_ptr<SpellEntity>& partner) { }

void SpellEntity::sendNextFloater(const std::shared_ptr<Entity>& target) { }

void SpellEntity::spawnCultistProjectiles() { }

void SpellEntity::clipToWalls() { }
