#include "combat/SpellEntity.h"

// The shockwave.

void SpellEntity::stepShockwave() { }
