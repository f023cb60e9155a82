#include "combat/SpellEntity.h"

// Lightning spells.

void SpellEntity::stepElecLance() { }
void SpellEntity::stepBallLightning() { }
void SpellEntity::stepPatrolBall() { }
void SpellEntity::stepCarriedBolt() { }
void SpellEntity::stepElecTrapLightning() { }
void SpellEntity::endBallLightning() { }
