// The perks of the class trees, level by level. Not filled yet: the class trees' levels have no texts and
// switch nothing on.
#include "character/AffinityPerks.h"

#include "character/PlayerPerks.h"

void buildAffinityPerkTexts(Affinity&) { }

void applyAffinityPerk(AffinityType, int, PlayerPerks&) { }
