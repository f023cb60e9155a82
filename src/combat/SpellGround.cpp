#include "combat/SpellEntity.h"

// Ground fire, smoke and spores.

void SpellEntity::stepFireWalk() { }
void SpellEntity::stepFlamePillar() { }
void SpellEntity::stepFireWave() { }
void SpellEntity::stepStealthSmoke() { }
void SpellEntity::stepPoisonSpore() { }
