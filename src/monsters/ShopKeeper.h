#pragma once

#include "entity/Monster.h"

// The shopkeeper. Only what the engine asks of one that chases an angry party exists so far; the shop, its
// wares and its fighting join it with the creatures. Made through the entity factory (EntityType::SHOP_KEEPER).
class ShopKeeper : public Monster {
public:
    // Turns on the party (or, with false, makes peace): the shopkeeper becomes a monster that hunts players.
    virtual void becomeHostile(bool hostile) = 0;

    // Sent after the party on a floor: it came in at the entrance.
    bool arrivedChasing = false;
    // Sent after the party in an intermission, during the fade-out.
    bool intermissionChaser = false;

protected:
    ShopKeeper(float x, float y, float width, float height)
        : Monster(x, y, EntityType::SHOP_KEEPER, width, height)
    {
    }
};
