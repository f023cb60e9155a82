// The shop stand over real players in a small shop floor: starting to shop, browsing, buying at the counter
// (gold, log line, hand-over), the authority's refusals of requests it must not serve, the prices of each
// customer, the furnishing's runs and the state a client copy takes.

#include "objects/Shop.h"

#include "../player/PlayerLevelTest.h"
#include "entity/EntityState.h"
#include "entity/EntityTestSupport.h"
#include "entity/EntityVariable.h"
#include "items/Item.h"
#include "items/ItemGenerator.h"
#include "level/Room.h"
#include "level/TileGridSupport.h"
#include "monsters/ShopKeeper.h"
#include "objects/Doodad.h"
#include "objects/Door.h"
#include "objects/HoverText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

// Stand-ins for the keeper and the pedestal doodads, made through the kind table as the furnishing makes them.
struct TestKeeper : ShopKeeper {
    TestKeeper(float px, float py)
        : ShopKeeper(px, py)
    {
    }
    bool isChasingParty() const override { return false; }
    void setHunting() override { }
    void becomeHostile(bool flag) override { hostile = flag; }
    void step() override { }
    void draw(sf::RenderTarget&) override { }
    void doCollision(const std::shared_ptr<Entity>&) override { }
    void initSprites() override { }
    void drawSilhouette(sf::RenderTarget&) override { }
};

struct TestPedestal : Doodad {
    TestPedestal(float px, float py)
        : Doodad(px, py, 0)
    {
    }
    void step() override { }
    void draw(sf::RenderTarget&) override { }
    void doCollision(const std::shared_ptr<Entity>&) override { }
};

class ShopTest : public PlayerLevelTest {
protected:
    // A 20 x 6 floor; the stand at (160, 64) on the floor's top row, its goods to the left unless facingLeft.
    void build(bool facingLeft = false, bool withGenerator = true, bool serverSide = false)
    {
        level = makeTileLevel({ "....................", "....................", "....................",
            "....................", "....................", "####################" });
        // A hosted game's server holds its floor with the server's mark, which every entity added takes.
        level->isServerSide = serverSide;
        level->setEntities(&entities);
        if (withGenerator)
            level->itemGenerator = &generator;
        level->gold = &gold;
        level->floor = 0;
        level->players = { [this] { return slots.size(); },
            [this](std::size_t i) { return std::static_pointer_cast<Unit>(slots.at(i)); } };
        shop = std::make_shared<Shop>(160.f, 64.f, facingLeft);
        add(shop);
    }
    void add(const std::shared_ptr<Entity>& entity)
    {
        std::shared_ptr<Entity> added = entity;
        level->addEntity(added);
    }
    // A player standing on the stand, in the level's slots.
    std::shared_ptr<Player> customerAtStand()
    {
        auto player = newPlayer(shop->x + 2.f, shop->y);
        slots.push_back(player);
        add(player);
        return player;
    }
    void steps(int n)
    {
        for (int i = 0; i < n; ++i)
            pass();
    }
    std::int32_t count(EntityType type) const
    {
        return static_cast<std::int32_t>(std::count_if(entities.begin(), entities.end(),
            [&](const std::shared_ptr<Entity>& e) { return e && e->type == type && !e->dead; }));
    }

    ItemGenerator generator { 11 };
    std::int32_t gold = 0;
    std::vector<std::shared_ptr<Player>> slots;
    std::shared_ptr<Shop> shop;
};

// The way the game buys: the player at the counter presses interact, then melee; the party's gold goes down
// by the price, the log names buyer, item and price, and the item leaves the slot and is tossed toward the
// counter.
TEST_F(ShopTest, APlayerAtTheCounterBuysWithInteractAndMelee)
{
    build();
    gold = 100000;
    auto player = customerAtStand();
    steps(2);
    ASSERT_EQ(player->touchingShop, shop);
    ASSERT_EQ(shop->stockCount, 2);

    player->interact();
    ASSERT_TRUE(shop->hasCustomer());
    const std::shared_ptr<Item> ware = shop->getWareAt(0);
    ASSERT_TRUE(ware);
    const std::int32_t price = static_cast<std::int32_t>(ware->cost);
    ASSERT_GT(price, 0);

    player->attack();
    EXPECT_EQ(gold, 100000 - price);
    EXPECT_EQ(shop->getGoldTaken(), price);
    EXPECT_EQ(shop->getWareAt(0), nullptr);
    EXPECT_TRUE(shop->saleInProgress);
    EXPECT_TRUE(logContains(
        player->getName() + " buys " + ware->getDisplayName() + " for " + std::to_string(price) + " gold."));
    EXPECT_EQ(player->touchingShop, nullptr);

    // The keeper fetches the item from its slot and carries it to the counter, where it is tossed.
    for (int i = 0; i < 600 && shop->saleInProgress; ++i)
        steps(1);
    EXPECT_FALSE(shop->saleInProgress);
    EXPECT_LT(ware->vy, 0.f);
    EXPECT_GT(ware->vx, 0.f); // toward the stand, right of goods that lie to the left
    EXPECT_EQ(shop->stockCount, 1);
}

// Melee without the gold buys nothing and says nothing.
TEST_F(ShopTest, APlayerWithoutTheGoldBuysNothing)
{
    build();
    auto player = customerAtStand();
    steps(2);
    player->interact();
    const std::int32_t price = static_cast<std::int32_t>(shop->getWareAt(0)->cost);
    gold = price - 1;
    player->attack();
    EXPECT_EQ(gold, price - 1);
    EXPECT_NE(shop->getWareAt(0), nullptr);
    EXPECT_FALSE(logContains(" buys "));
}

// The stand says what to press: the interact prompt over a player standing at it; once shopping, the counter
// says "Not enough gold" while the ware costs more than the party holds, and fades "Purchase" in once it does not.
TEST_F(ShopTest, TheStandPromptsInteractAndTheCounterSaysWhenTheGoldIsShort)
{
    build();
    auto player = customerAtStand();
    steps(60);
    ASSERT_NE(player->hoverText, nullptr);
    EXPECT_EQ(player->hoverText->text, "@EX");
    EXPECT_GT(player->hoverText->showTimer, 0);

    player->interact();
    ASSERT_TRUE(shop->hasCustomer());
    const std::int32_t price = shop->getPriceOf(shop->getWareAt(0).get(), *player);
    gold = price - 1;
    steps(20);
    EXPECT_EQ(player->hoverText->showTimer, 0) << "a customer is past the interact prompt";
    EXPECT_TRUE(shop->wareUnaffordable());
    EXPECT_EQ(shop->affordSteps, 0);
    gold = price;
    steps(1);
    EXPECT_FALSE(shop->wareUnaffordable());
    EXPECT_GT(shop->affordSteps, 0);
}

// Each customer pays by its own factor: the merchant's discount and the new-game-plus surcharge of the
// customer who buys, not of whoever started shopping last.
TEST_F(ShopTest, EachCustomerPaysItsOwnPrice)
{
    struct Case {
        bool merchant;
        bool newGamePlus;
        float factor;
    };
    const Case cases[]
        = { { false, false, 1.f }, { true, false, 0.66f }, { false, true, 1.3f }, { true, true, 0.96f } };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.merchant) + " " + std::to_string(c.newGamePlus));
        release();
        slots.clear();
        build();
        level->newGamePlus = c.newGamePlus;
        shop->isServerSide = true; // a server takes several customers
        gold = 100000;
        auto buyer = customerAtStand();
        auto other = customerAtStand();
        buyer->merchantCount = c.merchant ? 1 : 0;
        other->merchantCount = c.merchant ? 0 : 1;
        steps(2);
        EXPECT_FLOAT_EQ(shop->getPriceFactorOf(*buyer), c.factor);
        shop->activate(buyer);
        shop->activate(other); // the later customer's factor must not price the first one's purchase
        const std::shared_ptr<Item> ware = shop->getWareAt(1);
        ASSERT_TRUE(ware);
        const auto price = static_cast<std::int32_t>(ware->cost * c.factor);
        ASSERT_TRUE(shop->buy(ware, buyer));
        EXPECT_EQ(gold, 100000 - price);
    }
}

// On the server a request names its item and buyer; forged ones get nothing and change nothing. The customer
// starts shopping as a player does, with interact at the stand.
TEST_F(ShopTest, TheServerServesOnlyPayingCustomersAtTheStand)
{
    build(false, true, true);
    auto customer = customerAtStand();
    auto stranger = newPlayer(20.f, 64.f);
    slots.push_back(stranger);
    add(stranger);
    steps(2);
    ASSERT_TRUE(shop->isServerSide);
    customer->interact();
    ASSERT_TRUE(shop->isCustomer(*customer));
    const std::shared_ptr<Item> ware = shop->getWareAt(0);
    const std::int32_t price = static_cast<std::int32_t>(ware->cost);
    auto elsewhere = std::make_shared<Item>(level.get(), 30.f, 30.f, 123, 1);

    struct Case {
        const char* name;
        std::shared_ptr<Item> target;
        std::shared_ptr<Player> buyer;
        std::int32_t gold;
    };
    const Case forged[] = {
        { "no item named", nullptr, customer, 100000 },
        { "an item not on sale", elsewhere, customer, 100000 },
        { "a buyer who never started shopping", ware, stranger, 100000 },
        { "a customer short of gold", ware, customer, price - 1 },
    };
    for (const Case& c : forged) {
        SCOPED_TRACE(c.name);
        gold = c.gold;
        EXPECT_FALSE(shop->buy(c.target, c.buyer));
        EXPECT_EQ(gold, c.gold);
        EXPECT_EQ(shop->getWareAt(0), ware);
        EXPECT_EQ(shop->salesCount, 0);
    }

    // A customer who walked away from the stand is one no more.
    customer->x = 20.f;
    gold = 100000;
    EXPECT_FALSE(shop->buy(ware, customer));
    customer->x = shop->x + 2.f;
    EXPECT_TRUE(shop->buy(ware, customer));
    EXPECT_EQ(gold, 100000 - price);
}

// Browsing: stepping back past slot 0 ends shopping, the last slot holds the cursor; a local game serves one
// customer at a time, a server several; an empty shop serves nobody.
TEST_F(ShopTest, BrowsingAndWhoMayShop)
{
    for (const bool facingLeft : { false, true }) {
        SCOPED_TRACE(facingLeft ? "facing left" : "facing right");
        release();
        slots.clear();
        build(facingLeft);
        auto player = customerAtStand();
        auto second = customerAtStand();
        steps(2);
        player->interact();
        second->interact();
        EXPECT_EQ(shop->customers.size(), 1u);
        // Toward the goods: right when they lie right (facingLeft). A held key moves the cursor once; each
        // press below comes after a step without it.
        const bool towardGoods = !facingLeft;
        player->moveHorizontal(towardGoods);
        EXPECT_EQ(shop->selectedSlot, 1);
        steps(1);
        player->moveHorizontal(towardGoods); // still held: no move
        steps(2);
        player->moveHorizontal(towardGoods);
        EXPECT_EQ(shop->selectedSlot, 1); // held at the last slot
        steps(2);
        player->moveHorizontal(!towardGoods);
        EXPECT_EQ(shop->selectedSlot, 0);
        EXPECT_TRUE(shop->hasCustomer());
        steps(2);
        player->moveHorizontal(!towardGoods);
        EXPECT_FALSE(shop->hasCustomer());
        EXPECT_EQ(shop->selectedSlot, 0);
    }

    release();
    slots.clear();
    build();
    shop->isServerSide = true;
    auto a = customerAtStand();
    auto b = customerAtStand();
    steps(2);
    a->interact();
    b->interact();
    EXPECT_EQ(shop->customers.size(), 2u);

    release();
    slots.clear();
    build(false, false); // no item generator: no stock
    auto c = customerAtStand();
    steps(2);
    c->interact();
    EXPECT_FALSE(shop->hasCustomer());
}

// A room's size is held to 1 to 5 slots; every furnishing replaces the last one's keeper, stock and door; the
// editor properties come back as they were saved.
TEST_F(ShopTest, RoomPropertiesAndRepeatedFurnishing)
{
    struct Case {
        std::int32_t size;
        std::int32_t held;
    };
    for (const Case& c : { Case { -3, 1 }, Case { 0, 1 }, Case { 3, 3 }, Case { 5, 5 }, Case { 99999, 5 } }) {
        SCOPED_TRACE(c.size);
        release();
        slots.clear();
        build();
        EntityLocation record;
        record.variables.emplace_back("size", c.size);
        record.variables.emplace_back("facingLeft", true);
        shop->load(record);
        EXPECT_EQ(shop->size, c.held);
        EXPECT_EQ(static_cast<std::int32_t>(shop->slots.size()), c.held);
        EXPECT_TRUE(shop->facingLeft);
        steps(1); // the first run's stock and door leave the level
        EXPECT_EQ(count(EntityType::DOOR), 1);
        EXPECT_EQ(count(EntityType::ITEM), c.held);
        EXPECT_EQ(shop->door->x, 160.f + 48.f);

        EntityLocation saved;
        shop->save(saved);
        auto copy = std::make_shared<Shop>(0.f, 0.f);
        copy->load(saved);
        EXPECT_EQ(copy->size, c.held);
        EXPECT_TRUE(copy->facingLeft);
    }
}

// A shop with linked items shows exactly those, sized by their count; no generator means no stock and no door.
TEST_F(ShopTest, LinkedItemsAreTheStock)
{
    build();
    std::map<std::string, std::shared_ptr<Entity>> byUid;
    for (const char* name : { "a", "b", "c" }) {
        auto item = std::make_shared<Item>(level.get(), 10.f, 10.f, 123, 1);
        item->uid = name;
        add(item);
        byUid[name] = item;
        shop->links.push_back(name);
    }
    shop->links.push_back("missing");
    shop->processEditorLinks(byUid);
    EXPECT_EQ(shop->size, 3);
    for (std::int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(shop->getWareAt(i), byUid[std::string(1, static_cast<char>('a' + i))]);
        EXPECT_TRUE(shop->getWareAt(i)->forSale);
    }
    EXPECT_TRUE(logContains("Invalid link to: missing"));

    release();
    slots.clear();
    build(false, false);
    EXPECT_EQ(count(EntityType::DOOR), 0);
    EXPECT_EQ(shop->getWareAt(0), nullptr);
}

// A client copy made from the authority's state alone knows the size, the slot ids, the side and the ready bit.
TEST_F(ShopTest, AClientCopySetsItselfUpFromOneState)
{
    build(true);
    ASSERT_TRUE(shop->slots[0] && shop->slots[1]);
    shop->slots[0]->netId = 40;
    shop->slots[1].reset(); // a sold slot goes as -1
    EntityState state = shop->getEntityState();
    Level clientLevel(1, 1, 20, 6, 0);
    clientLevel.isClientSide = true;
    EntityList clientEntities;
    clientLevel.setEntities(&clientEntities);
    auto copy = std::make_shared<Shop>(0.f, 0.f);
    std::shared_ptr<Entity> added = copy;
    clientLevel.addEntity(added);
    copy->setEntityState(state);
    EXPECT_EQ(copy->size, 2);
    EXPECT_EQ(copy->slotItemIds, std::vector<std::int32_t>({ 40, -1 }));
    EXPECT_TRUE(copy->facingLeft);
    EXPECT_TRUE(copy->keeperReady);
    EXPECT_EQ(copy->x, 160.f);

    // A size off the wire outside 1 to 5 is held.
    state.owner = 200;
    copy->setEntityState(state);
    EXPECT_EQ(copy->size, 5);
    leaveWorld(clientEntities);
}

// With a keeper: the furnishing places keeper, pedestals and door and hands the keeper its watch; a sale goes to
// the keeper's takings and waits for the keeper's hands; a hostile keeper closes the shop for good.
TEST_F(ShopTest, AKeeperTakesTheMoneyHandsTheGoodsOverAndClosesTheShopWhenHostile)
{
    StandInMakers makers;
    makers.set(EntityType::SHOP_KEEPER, &EntityFactory::makeAtPosition<TestKeeper>);
    makers.set(EntityType::DOODAD, &EntityFactory::makeAtPosition<TestPedestal>);
    build();
    shop->furnish(); // a second run leaves one keeper, one door and one pedestal per slot
    steps(1);
    EXPECT_EQ(count(EntityType::SHOP_KEEPER), 1);
    EXPECT_EQ(count(EntityType::DOOR), 1);
    EXPECT_EQ(count(EntityType::DOODAD), 2);
    const std::shared_ptr<ShopKeeper> keeper = shop->keeper;
    ASSERT_TRUE(keeper);
    EXPECT_FALSE(shop->servesAlone);
    EXPECT_EQ(keeper->x, 160.f - 23.f);
    EXPECT_EQ(keeper->door.lock(), shop->door);
    EXPECT_EQ(keeper->itemSlots.size(), 2u);
    for (std::int32_t i = 0; i < 2; ++i) {
        const std::shared_ptr<Doodad>& pedestal = shop->pedestals[static_cast<std::size_t>(i)];
        EXPECT_EQ(pedestal->doodadType, Doodad::DOODAD_ITEM_PEDESTAL);
        EXPECT_EQ(pedestal->y + pedestal->height, 80.f); // on the row below the stand's top
        EXPECT_EQ(pedestal->pedestalItem, shop->getWareAt(i));
    }

    gold = 100000;
    auto player = customerAtStand();
    steps(2);
    player->interact();
    const std::shared_ptr<Item> ware = shop->getWareAt(0);
    const auto price = static_cast<std::int32_t>(ware->cost);
    player->attack();
    EXPECT_EQ(keeper->goldCollected, price);
    EXPECT_EQ(keeper->fetchItem, ware);
    steps(3);
    EXPECT_TRUE(shop->saleInProgress); // not yet in the keeper's hands
    keeper->carriedItem = ware;
    keeper->arrivedWithItem = true;
    steps(1);
    EXPECT_FALSE(shop->saleInProgress);
    EXPECT_FALSE(keeper->arrivedWithItem);
    EXPECT_GT(ware->vx, 0.f);

    player->touchingShop.reset();
    steps(1);
    player->interact();
    ASSERT_TRUE(shop->hasCustomer());
    keeper->becomeHostile(true);
    steps(1);
    EXPECT_FALSE(shop->hasCustomer());
    player->interact();
    EXPECT_FALSE(shop->hasCustomer());
    EXPECT_TRUE(shop->isClosed());
}

// "Purchase" fades in over 60 steps and stops at 190.
TEST(ShopPromptTest, PurchaseFadesInOverSixtySteps)
{
    struct Case {
        std::int32_t steps;
        std::uint8_t alpha;
    };
    for (const Case& c : { Case { 0, 0 }, Case { 1, 3 }, Case { 30, 95 }, Case { 60, 190 }, Case { 500, 190 } })
        EXPECT_EQ(Shop::promptAlpha(c.steps), c.alpha) << c.steps;
}

} // namespace
