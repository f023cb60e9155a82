#include "combat/SpellEntity.h"

// Beams.

void SpellEntity::stepBeam(int damageType) { }
void SpellEntity::beamStrike(const std::shared_ptr<Unit>& unit, int damageType) { }
void SpellEntity::stepLightningbeam() { }
void SpellEntity::stepMechBeam() { }
void SpellEntity::stepSuperLaser() { }
