// The dog's stats from its owner's level, equipment and perks, and the potions its owner shares with it.
#include "character/PetDog.h"

void PetDog::updateStats(bool fullHeal)
{
}

void PetDog::addAttributeStats(const ItemAttribute& attribute)
{
}

void PetDog::quaff(std::int32_t itemType)
{
}
