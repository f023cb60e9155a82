#pragma once

#include "entity/Entity.h"
#include "resources/gfx/Sprite.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class Door;
class Doodad;
class Input;
class Item;
class Player;
class ShopKeeper;

// The shop stand of a shop room: an invisible 16 x 16 spot where a customer stands. Behind the door a row of
// slots shows the stock on pedestals; a player at the stand starts shopping with interact, moves the cursor
// with left and right and buys with melee. The price comes out of the party's gold and the keeper tosses the
// item to the customer. Purchases, stock and delivery run on the authority; browsing and drawing on each
// player's own machine.
//
// The side: with facingLeft the goods lie to the right of the stand (direction +1, slot offset +48), otherwise
// to the left. Slot i is centred at x + slot offset + spacing x direction x (i + 1), spacing 80 / (size + 1).
//
// The furnishing makes the shopkeeper, which fetches a sold item from its slot and carries it to the counter;
// the stand then tosses it to the buyer. Only when no keeper can be made (its kind is out of the kind table)
// does the stand serve alone (servesAlone), selling and tossing by itself; otherwise the keeper's rules hold (a
// dead or hostile keeper closes the shop for good).
class Shop : public Entity {
public:
    // The fewest and most slots a shop may have; a room's "size" and the generator's shop type are held
    // inside them.
    static constexpr std::int32_t MIN_SIZE = 1;
    static constexpr std::int32_t MAX_SIZE = 5;
    // The price factor of a customer with the merchant's discount, and what a new-game-plus run adds to it.
    static constexpr float MERCHANT_FACTOR = 0.66f;
    static constexpr float NEW_GAME_PLUS_EXTRA = 0.3f;

    Shop(float x, float y, bool facingLeft = false);
    ~Shop() override;

    // ---- the stand (Shop.cpp) ----
    // size = n (held in 1 to 5); slotItemIds become n entries of -1 and slots n empty entries (the items leave
    // the list, not the level).
    void setSize(std::int32_t n);
    // The generator's shop type (2 to 5, from the run's shop spending) is the number of slots.
    void setShopType(std::int32_t type) { setSize(type); }
    // Turns the stand to the side and, on a level, furnishes it again.
    void setFacingLeft(bool left);

    void setLevel(Level* newLevel) override;
    void step() override;
    void interpolate() override;
    EntityState& getEntityState() override;
    void setEntityState(const EntityState& state) override;
    void draw(sf::RenderTarget&) override { }
    void drawEditorInfo(sf::RenderTarget& target) override;
    void doCollision(const std::shared_ptr<Entity>&) override { }
    // "facingLeft" (bool) and "size" (int).
    void save(EntityLocation& location) override;
    void load(const EntityLocation& location) override;
    // linkedItems become the linked items, in link order; other links are logged and skipped.
    void processEditorLinks(const std::map<std::string, std::shared_ptr<Entity>>& entitiesByUid) override;

    // Starts shopping for the player (Player::interact). A local game serves one customer at a time; a shop
    // without stock, or whose keeper is dead or hostile, refuses.
    virtual void activate(const std::shared_ptr<Player>& player);
    // The sale. The local game's path (Player::attack) and the server's (a client's buy request) both land
    // here. On a client-side copy the request goes to the server (false). On the authority the buyer is the
    // given player, or the first customer when none is given; a purchase needs a buyer that is one of the
    // customers, stands at the stand and has the gold for its own price, and an item on display (the target
    // must be in a slot; without a target the selected slot's). False changes nothing.
    virtual bool buy(const std::shared_ptr<Item>& target, const std::shared_ptr<Player>& buyer = nullptr);
    // A customer is shopping here.
    bool hasCustomer() const { return hasCustomers(); }
    // The player is one of the customers.
    bool isCustomer(const Entity& player) const;
    // No sale now: one is being handed over, or the keeper is missing, dead or hostile.
    bool isClosed() const;
    // The customer's factor: 0.66 with the merchant's discount, else 1, plus 0.3 in a new-game-plus run.
    float getPriceFactorOf(const Player& player) const;
    // int(cost x the customer's factor), truncated toward zero; 0 for no item.
    std::int32_t getPriceOf(const Item* item, const Player& player) const;
    // The item in the slot, or null for an empty slot or an index outside the slots.
    virtual std::shared_ptr<Item> getWareAt(std::int32_t index) const;
    // The number of slots.
    virtual std::int32_t getWareCount() const { return size; }
    // The item is in one of the slots (still on offer): picking it up steals it.
    virtual bool offersItem(const Item& item) const;
    // Gold the shop has taken from the party (counted into the run's shop spending at a level change).
    virtual std::int32_t getGoldTaken() const { return earnings; }
    // Where slot i is centred horizontally.
    float getSlotX(std::int32_t index) const;
    // ---- end of the stand ----

    // ---- the furnishing (ShopWares.cpp) ----
    // Builds the keeper, the stock on its pedestals and the door, replacing what an earlier run built. Only on
    // the authority.
    void furnish();
    // ---- end of the furnishing ----

    // ---- networked clients and drawing (ShopDraw.cpp) ----
    // On a networked client: the slots take the items the ids name.
    void assignItems(const std::map<std::int32_t, std::shared_ptr<Entity>>& itemsByNetId);
    // The selected item's panel, its price, the cursor and the "Purchase" prompt; nothing without customers.
    void drawPurchasePrompt(sf::RenderTarget& target, Input& input, bool showPrompt, float guiScale);
    // The alpha of the "Purchase" prompt after the steps the selected item has been affordable: 3.1666667 a
    // step, at most 190 (after 60 steps).
    static std::uint8_t promptAlpha(std::int32_t affordSteps);
    // The ware under the cursor costs its first customer more than the party's gold: the prompt then says
    // "Not enough gold" in place of "Purchase". False without a customer, a ware or during a sale.
    bool wareUnaffordable() const;
    // ---- end of networked clients and drawing ----

    // The camera's aim while a local player shops: 96 pixels toward the goods and 32 above y.
    sf::Vector2f getKeeperPosition() const { return { x + (facingLeft ? 96.f : -96.f), y - 32.f }; }
    // Somebody is counted inside: the shop may take the camera's focus.
    bool hasCustomers() const
    {
        for (const auto& customer : customers)
            if (!customer.expired())
                return true;
        return false;
    }

    // Fields, in order.
    std::int32_t earnings = 0;
    std::int32_t size = 2;
    std::int32_t affordSteps = 0;
    // The first customer's factor, for the prompt; each sale prices by its own buyer's factor.
    float priceFactor = 1.f;
    Sprite cursorSprite;
    float cursorX = 0.f;
    bool facingLeft = false;
    std::shared_ptr<ShopKeeper> keeper;
    std::shared_ptr<Door> door;
    std::vector<std::shared_ptr<Item>> slots;
    std::vector<std::shared_ptr<Item>> linkedItems;
    std::vector<std::shared_ptr<Doodad>> pedestals;
    std::vector<std::int32_t> slotItemIds;
    std::int32_t selectedSlot = 0;
    // The browsing keys of this step and of the previous one (a held key moves the cursor once).
    bool leftHeld = false;
    bool rightHeld = false;
    bool leftHeldBefore = false;
    bool rightHeldBefore = false;
    bool keeperReady = false;
    bool furnished = false;
    // The players shopping here, the current customer first.
    std::vector<std::weak_ptr<Entity>> customers;
    bool saleInProgress = false;
    std::shared_ptr<Item> lastSold;
    std::int32_t stockCount = 0;
    std::int32_t salesCount = 0;
    float descriptionX = 0.f;
    float descriptionY = 0.f;
    float slotOffset = -48.f;
    float itemOffsetY = 0.f;
    // No keeper could be made: the stand sells and hands over by itself.
    bool servesAlone = false;

private:
    // The slot offset and the description anchor from facingLeft.
    void updateGeometry();
    // The customer at the front, or null.
    std::shared_ptr<Player> firstCustomer() const;
    // The keeper is there and neither dead nor hostile, or the stand serves alone.
    bool keeperServes() const;
    // The authority's ready-to-sell bit.
    bool readyToSell() const;
    // The sold item leaves the keeper's hands (or the stand's) with a toss toward the customer.
    void tossSold(Item& item);
    // Steps 4 and 6 of the step, shared with the client's interpolation.
    void revealCounter(bool needsKeeper);
    void dropCustomersAway();
    void latchKeys();
};
