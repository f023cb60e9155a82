#pragma once

#include "character/Affinity.h"

#include <cstdint>

// A class tree: its name comes from the tree table and its level texts and record changes from its perks.
class AffinityPerkTree : public Affinity {
public:
    using Affinity::Affinity;
    // The tree's name (translated, except the ice tree's), then the perk texts of its levels.
    void buildTexts() override;
    // Raises the level and applies the perk of the level the tree had.
    void levelUp(PlayerPerks& perks) override;
};

// One class per tree type; the factory builds them.
#define AFFINITY_TREE_CLASS(Name)                                                                                   \
    class Name final : public AffinityPerkTree {                                                                   \
    public:                                                                                                        \
        using AffinityPerkTree::AffinityPerkTree;                                                                  \
    }
AFFINITY_TREE_CLASS(AffinityAcrobatics);
AFFINITY_TREE_CLASS(AffinityAlchemy);
AFFINITY_TREE_CLASS(AffinityArchery);
AFFINITY_TREE_CLASS(AffinityCaster);
AFFINITY_TREE_CLASS(AffinityDemon);
AFFINITY_TREE_CLASS(AffinityEnchant);
AFFINITY_TREE_CLASS(AffinityFire);
AFFINITY_TREE_CLASS(AffinityFortune);
AFFINITY_TREE_CLASS(AffinityIce);
AFFINITY_TREE_CLASS(AffinityPsychic);
AFFINITY_TREE_CLASS(AffinityWisdom);
AFFINITY_TREE_CLASS(AffinityShadow);
AFFINITY_TREE_CLASS(AffinityDagger);
AFFINITY_TREE_CLASS(AffinitySword);
AFFINITY_TREE_CLASS(AffinityWand);
AFFINITY_TREE_CLASS(AffinityHoly);
AFFINITY_TREE_CLASS(AffinityDefense);
AFFINITY_TREE_CLASS(AffinityCQC);
AFFINITY_TREE_CLASS(AffinityBerserk);
AFFINITY_TREE_CLASS(AffinityAnimal);
AFFINITY_TREE_CLASS(AffinityRod);
AFFINITY_TREE_CLASS(AffinityPetDefense);
AFFINITY_TREE_CLASS(AffinityPetOffense);
AFFINITY_TREE_CLASS(AffinityPetUtility);
AFFINITY_TREE_CLASS(AffinityClub);
#undef AFFINITY_TREE_CLASS
