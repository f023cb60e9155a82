// The dog's replicated state.
#include "character/PetDog.h"

EntityState& PetDog::getEntityState()
{
    return Monster::getEntityState();
}

void PetDog::setEntityState(const EntityState& state)
{
    Monster::setEntityState(state);
}
