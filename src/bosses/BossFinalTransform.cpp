#include "bosses/BossFinal.h"

// The transformation of the first form into the final form, and the rune-orb motes that circle the boss meanwhile.

void BossFinal::stepPhase2Transformation() { }

void BossFinal::makeRuneOrbMotes() { }

void BossFinal::updateRuneOrbMotes() { }
