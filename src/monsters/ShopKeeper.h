#pragma once

#include "entity/Monster.h"

// The shopkeeper. Only what the engine asks of it (the level change and the chase after an angry party) exists so far;
// the shop, its wares and its fighting join it with the creatures. Made through the entity factory
// (EntityType::SHOP_KEEPER).
class ShopKeeper : public Monster {
public:
    // Turns on the party (or, with false, makes peace): the shopkeeper becomes a monster that hunts players.
    virtual void becomeHostile(bool hostile) = 0;
    // The keeper chases the party (it was robbed or attacked).
    virtual bool isChasingParty() const = 0;
    // The keeper hunts the party on sight from now on (the run's shopkeepers have turned hostile).
    virtual void setHunting() = 0;

    // Sent after the party on a floor: it came in at the entrance.
    bool arrivedChasing = false;
    // Sent after the party in an intermission, during the fade-out.
    bool intermissionChaser = false;

protected:
    ShopKeeper(float x, float y, float width = 16.f, float height = 16.f)
        : Monster(x, y, EntityType::SHOP_KEEPER, width, height)
    {
    }
};
