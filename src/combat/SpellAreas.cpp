#include "combat/SpellEntity.h"

// Growing and area spells.

void SpellEntity::stepPush() { }
void SpellEntity::stepExplosion() { }
void SpellEntity::stepHeal() { }
void SpellEntity::stepFrostNova() { }
void SpellEntity::stepGodSword() { }
void SpellEntity::stepTkWave() { }
void SpellEntity::stepHealCircle() { }
