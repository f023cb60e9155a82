#include "combat/SpellEntity.h"

// Rod shots.

void SpellEntity::stepRodMagic() { }
void SpellEntity::stepRodSpacer() { }
void SpellEntity::stepRodWave() { }
bool SpellEntity::updateRibbon() { return true; }
