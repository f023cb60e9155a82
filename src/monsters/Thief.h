#pragma once

#include "entity/Monster.h"
#include "level/StolenGoods.h"

// The thief: a creature that steals and runs. Only what a player reads of it on contact exists so far: whether
// it carries stolen loot. Stealing, fleeing and drawing join it with the creatures.
class Thief : public Monster {
public:
    bool carryingLoot = false;

    // ---- game over, services and score ----
    // The thief met again further down with the goods it stole: a quest character rather than a foe.
    bool questNpc = false;
    virtual void setQuestNpc(bool isQuestNpc) { questNpc = isQuestNpc; }
    // The thief carries the stolen item again: its type and seed, from which the item is made when items can be.
    StolenGoods heistGoods;
    bool carriesHeistItem = false;
    virtual void createHeistItem(const StolenGoods& goods)
    {
        heistGoods = goods;
        carriesHeistItem = true;
    }
    // ---- end of game over, services and score ----

protected:
    Thief(float x, float y, float width, float height)
        : Monster(x, y, EntityType::THIEF, width, height)
    {
    }
};
