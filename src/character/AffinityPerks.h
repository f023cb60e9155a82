#pragma once

#include "character/Affinity.h"

#include <cstdint>

struct PlayerPerks;

// The perks of the class trees (every tree but the stat trees): what each level is called, what it says and what
// it switches on in the perk record.

// Stores the translated perk name and description of every level of the tree with Affinity::setLevelText.
void buildAffinityPerkTexts(Affinity& tree);

// Applies to the record the change of the level a tree of this type had before its raise (0: its first level).
// A level without a change leaves the record alone.
void applyAffinityPerk(AffinityType type, int level, PlayerPerks& perks);
