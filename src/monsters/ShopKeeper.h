#pragma once

#include "entity/Monster.h"
#include "level/RoomScriptHooks.h"

#include <SFML/System/Vector2.hpp>

#include <cstdint>
#include <map>
#include <memory>

class Door;
class Item;
class Shop;

// The shopkeeper. Only what the engine asks of it (the level change and the chase after an angry party) exists so far;
// the shop, its wares and its fighting join it with the creatures. Made through the entity factory
// (EntityType::SHOP_KEEPER).
class ShopKeeper : public Monster, public RoomScriptHooks {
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

    // ---- what the shop and its door ask of the keeper ----
    // The keeper has turned on the party (becomeHostile sets it); triggers read it as its anger.
    bool hostile = false;
    bool isAngry() const override { return hostile; }
    // The stock the keeper guards: each ware with the tile under its centre, filled by the shop's furnishing.
    std::map<std::shared_ptr<Item>, sf::Vector2i> watchMap;
    // The shop whose slots the keeper guards.
    std::weak_ptr<Shop> shop;
    // The player among the goods, cleared and set by the shop every step.
    std::weak_ptr<Entity> watchedPlayer;
    // The sold item the keeper is to hand over (set by Shop::buy), and the item in its hands with its mark.
    std::shared_ptr<Item> itemToDeliver;
    std::shared_ptr<Item> heldItem;
    bool holdingItem = false;
    // Steps left for the hand-over after a sale.
    std::int32_t deliveryTimer = 0;
    // Every sale's price; the keeper drops it as gold when it dies.
    std::int32_t takings = 0;
    // The keeper has warned the party; a sale clears it.
    bool warned = false;
    // The shop's door: the keeper opens it while touching it and closes it otherwise.
    std::weak_ptr<Door> door;
    // Ready to sell: not hostile, not dead, carrying no item it took unless to hand it back, and its speech
    // bubble idle. Without the bubble (it comes with the keeper) the first three decide.
    virtual bool isReadyToSell() const
    {
        return !hostile && !dead && (heldItem == nullptr || heldItem == itemToDeliver);
    }
    // The thanks after a sale and the warning while the door is being hit; the bubble comes with the keeper, the
    // marks are kept here.
    virtual void showThanks() { }
    virtual void showWarning()
    {
        if (!dead)
            warned = true;
    }
    // ---- end of what the shop and its door ask ----

protected:
    ShopKeeper(float x, float y, float width = 16.f, float height = 16.f)
        : Monster(x, y, EntityType::SHOP_KEEPER, width, height)
    {
    }
};
