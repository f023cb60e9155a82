#include "items/Item.h"

#include "base/Log.h"
#include "level/Level.h"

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

void Item::pickUpGold(const std::shared_ptr<Entity>& player)
{
    if (isHeldBySomebody())
        return;
    if (level != nullptr)
        level->playSound(getCenter(), 4, "player/gold_get1.wav");
    taken = true;
    dead = true;
    takenBy = player;
}
