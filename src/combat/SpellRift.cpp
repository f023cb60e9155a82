#include "combat/SpellEntity.h"

// The rift, the swarms and the meteor marker.

void SpellEntity::stepDimensionRift() { }
void SpellEntity::stepFloaterSwarm() { }
void SpellEntity::stepMeteorMarker() { }
void SpellEntity::stepCultistProjectileSwarm() { }
