#pragma once

#include "entity/Entity.h"

#include <memory>

class Item;
class Player;

// A bonfire players rest at. So far only what the players ask of it exists.
class Bonfire : public Entity {
public:
    // Lights the bonfire and seats the player at it.
    virtual void light(const std::shared_ptr<Player>& player) = 0;
    // Consumes an item a player dropped while resting at the bonfire. The sacrifice is not built yet: until it
    // is, the item stays where it was dropped and the first call logs a WARNING.
    virtual void sacrificeItem(const std::shared_ptr<Item>& item);

protected:
    Bonfire(float x, float y)
        : Entity(x, EntityType::BONFIRE, y, 16.f, 16.f)
    {
    }
};
