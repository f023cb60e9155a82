#pragma once

#include "entity/Monster.h"

// The keeper of a shop. So far only what the level change asks of it exists; selling, guarding and chasing join
// it with the world objects.
class ShopKeeper : public Monster {
public:
    // The keeper chases the party (it was robbed or attacked).
    virtual bool isChasingParty() const = 0;
    // The keeper hunts the party on sight from now on (the run's shopkeepers have turned hostile).
    virtual void setHunting() = 0;

protected:
    ShopKeeper(float x, float y)
        : Monster(x, y, EntityType::SHOP_KEEPER, 16.f, 16.f)
    {
    }
};
