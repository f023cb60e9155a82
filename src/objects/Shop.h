#pragma once

#include "entity/Entity.h"

#include <cstdint>
#include <memory>
#include <vector>

class Item;
class Player;

// A shop: players touching it browse its wares with left and right and buy with "interact". So far only what
// the players ask of it exists; the wares, prices and drawing join it with the world objects.
class Shop : public Entity {
public:
    // Players waiting to buy, the current customer first.
    std::vector<std::weak_ptr<Entity>> customers;
    // The ware the cursor is on.
    std::int32_t cursor = 0;
    // The shop is drawn mirrored: left and right move the cursor the other way.
    bool flipped = false;
    // Left and right presses of the current customer this step, and their latches (a held direction moves the
    // cursor once).
    bool leftRequest = false;
    bool rightRequest = false;
    bool leftLatch = false;
    bool rightLatch = false;

    // The number of wares on display.
    virtual std::int32_t getWareCount() const = 0;
    // Starts a purchase for the player.
    virtual void activate(const std::shared_ptr<Player>& player) = 0;
    // ---- carry37 additions ----
    // The item is one of the wares still on offer (a bought item has left them): picking it up steals it. The
    // wares come with the shop's furnishing; until then nothing is on offer (ShopWares.cpp, logged once).
    virtual bool offersItem(const Item& item) const;
    // ---- end of carry37 additions ----
    // ---- attack38: buying ----
    // A ware's price is its cost times this factor, truncated.
    float priceFactor = 1.f;
    // The ware at the index (the cursor's), or null for an empty slot. The wares come with the shop's
    // furnishing: until then every slot is empty (ShopWares.cpp).
    virtual std::shared_ptr<Item> getWareAt(std::int32_t index) const;
    // Sells the displayed ware to the current customer (payment and the purchase sound); false when the item is
    // not one of the wares. Until the wares come nothing is sold (ShopWares.cpp, logged once).
    virtual bool buy(const std::shared_ptr<Item>& item);
    // ---- end of attack38 ----
    // ---- engine ----
    // Gold the shop has taken from the party (counted into the run's shop spending at a level change).
    virtual std::int32_t getGoldTaken() const = 0;
    // ---- end of the engine's block ----

    // ---- cview: the camera's aim at a shop ----
    // Where the keeper stands, for the camera: 96 pixels right of x for a flipped shop, else 96 left, and 32
    // pixels above y.
    sf::Vector2f getKeeperPosition() const { return { x + (flipped ? 96.f : -96.f), y - 32.f }; }
    // Somebody is counted inside: the shop may take the camera's focus.
    bool hasCustomers() const
    {
        for (const auto& customer : customers)
            if (!customer.expired())
                return true;
        return false;
    }
    // ---- end of the cview block ----

protected:
    Shop(float x, float y)
        : Entity(x, EntityType::SHOP, y, 16.f, 16.f)
    {
    }
};
