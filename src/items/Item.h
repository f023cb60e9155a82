#pragma once

#include "entity/Entity.h"

#include <memory>

// An item lying in the world or carried. Only what the entity base and the level read exists so far: the two
// holder references and the stored flag. Item kinds, attributes and use join it with the items.
class Item : public Entity {
public:
    std::weak_ptr<Entity> owner; // the entity that owns the item (a player's inventory)
    std::weak_ptr<Entity> holder; // the entity that holds it (a pedestal, a hand)
    bool stored = false; // kept inside a container
    // ---- stats ----
    bool cursed = false; // a cursed item: it counts toward the cursed god blessing while equipped
    // ---- end of stats ----

    // Held or owned by a live entity.
    bool isHeldBySomebody() const { return !owner.expired() || !holder.expired(); }

    // An item goes along while it is held, owned or stored.
    bool persistsAcrossLevels() const override;
    // A loose item below the level is destroyed; one that is held, owned or stored stays.
    void onFellOutOfLevel(const Level& level) override;
    // A held or owned item stays when the room's entities are cleared.
    bool keepsOnRoomClear() const override { return isHeldBySomebody(); }
    // The server's log records every item the entity pass removes.
    bool tracedOnServer() const override { return true; }

protected:
    Item(float x, float y)
        : Entity(x, EntityType::ITEM, y, 7.f, 7.f)
    {
    }
};
