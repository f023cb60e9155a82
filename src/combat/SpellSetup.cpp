#include "combat/SpellEntity.h"

// The kind set-up.

void SpellEntity::setupType(bool fromNetwork) { timerStart = timer; }

void SpellEntity::buildRiftOutline() { }

void SpellEntity::registerKind() { }
