#include "items/Item.h"

#include "base/Log.h"

bool Item::persistsAcrossLevels() const
{
    return isHeldBySomebody() || stored || Entity::persistsAcrossLevels();
}

void Item::onFellOutOfLevel(const Level&)
{
    if (isHeldBySomebody() || stored)
        return;
    dead = true;
    // Reported as the entity pass's step, which found the fall.
    LOG(L_DEBUG) << "EntityHandler::entityStep"
                 << ": Destroying out of bounds item.";
}
