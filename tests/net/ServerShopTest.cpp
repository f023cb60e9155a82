// A joined player buys in a shop of the hosted game: its client presses interact at the counter and asks to buy a
// ware ("CL_ITEM_ACTION"); the server makes the player the shop's customer and sells when the player stands at
// the counter, the ware is on display and the party has the gold. A shop on the server's floor, made through the
// kind table with its keeper and wares, and the player made as the game makes one.

#include "entity/EntityFactory.h"
#include "game/GameEngine.h"
#include "input/InputBind.h"
#include "items/Item.h"
#include "level/EntityLocation.h"
#include "level/Level.h"
#include "level/TileGridSupport.h"
#include "net/ServerTestKit.h"
#include "net/Snapshot.h"
#include "objects/Shop.h"
#include "player/Player.h"
#include "player/PlayerSetup.h"
#include "support/EngineTest.h"
#include "support/LeaveWorld.h"

#include <gtest/gtest.h>

#include <bit>
#include <memory>
#include <string>

namespace {

using namespace server_test;

class ServerShopTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        host = std::make_unique<TappedServer>();
        client.port = 5000;
        host->join(client);
        ASSERT_EQ(host->activeSlots(), 1);
        GameEngine& e = engine();
        e.cleanUp();
        e.players.assign(4, nullptr);
        e.runStarting = false;
        e.inIntermission = false;
        // A 20 x 6 floor as the server holds one; the stand at (160, 64) on the floor, its goods to the left.
        e.currLevel = makeTileLevel({ "....................", "....................", "....................",
            "....................", "....................", "####################" });
        Level& level = *e.currLevel;
        level.isServerSide = true;
        level.floor = 0;
        level.setEntities(&e.entities);
        level.itemGenerator = &e.itemGenerator;
        e.bindLevel(level);
        EntityLocation stand("Shop", 160.f, 64.f);
        std::shared_ptr<Entity> made = EntityFactory::createFromRecord(EntityType::SHOP, 160.f, 64.f, &level, stand);
        ASSERT_TRUE(made);
        level.addEntity(made);
        made->load(stand);
        shop = std::dynamic_pointer_cast<Shop>(made);
        ASSERT_TRUE(shop);
        player = createPlayer(&level, shop->x + 2.f, shop->y, CLASS_KNIGHT, 0, 0);
        player->playerIndex = 0;
        player->controlsLocked = false;
        player->spawnLock = false;
        e.players[0] = player;
        e.gold = 100000;
        steps(2);
        ASSERT_EQ(shop->stockCount, 2);
        ware = shop->getWareAt(0);
        ASSERT_TRUE(ware);
        // The ware's network id, given as a game update gives one.
        Snapshot update;
        ASSERT_TRUE(host->server.addEntityToSnapshot(update, ware));
        price = shop->getPriceOf(ware.get(), *player);
        ASSERT_GT(price, 0);
    }
    void TearDown() override
    {
        leaveWorld(engine().entities);
        host.reset();
        EngineTest::TearDown();
    }

    GameEngine& engine() { return *host->server.gameEngine; }
    void steps(int n)
    {
        for (int i = 0; i < n; ++i)
            host->server.step();
    }

    // The client reports its player at (x, y) and plays one frame there with the keys of the mask down.
    void play(sf::Vector2f at, int32_t mask)
    {
        Player& p = *player;
        const uint32_t bits = p.getStateBits();
        host->send(client, CL_INPUT, [&](Message& m) {
            m.writeBits(1, 1);
            m.writeBits(0, 1);
            m.writeBits(0, 1);
            m.writeBits(std::bit_cast<int32_t>(p.hp), 32);
            p.serializeClientSide(m, at.x, at.y, 0.f, 0.f, bits);
            m.writeBits(0, 1);
            m.writeBits(0, 32);
            m.writeBits(1, 8);
            m.writeBits(1, 1);
            p.serializeClientSide(m, at.x, at.y, 0.f, 0.f, bits);
            m.writeBits(1, 1);
            m.writeBits(mask, 16);
            p.serializeClientSide(m, at.x, at.y, 0.f, 0.f, bits);
            m.writeBits(0, 3);
        });
    }
    void buy(int32_t netId)
    {
        host->send(client, CL_ITEM_ACTION, [&](Message& m) {
            m.writeBits(0, 3);
            m.writeBits(1, 1);
            m.writeBits(1, 8);
            m.writeBits(netId, 32);
        });
    }
    sf::Vector2f counter() const { return { shop->x + 2.f, shop->y }; }

    std::unique_ptr<TappedServer> host;
    FakeClient client;
    std::shared_ptr<Shop> shop;
    std::shared_ptr<Player> player;
    std::shared_ptr<Item> ware;
    int32_t price = 0;
};

// The way the game buys online: interact at the counter makes the player the customer on the server too, and
// the request that names the ware buys it with the party's gold.
TEST_F(ServerShopTest, AJoinedPlayerAtTheCounterBuysWithTheGold)
{
    play(counter(), 0);
    play(counter(), 1 << ACTION_INTERACT);
    EXPECT_TRUE(shop->isCustomer(*player));
    steps(1);

    buy(ware->netId);
    EXPECT_EQ(engine().gold, 100000 - price);
    EXPECT_EQ(shop->getWareAt(0), nullptr);
    EXPECT_EQ(shop->salesCount, 1);
    EXPECT_EQ(shop->getGoldTaken(), price);
}

// Refused: a request from away from the counter, or one the party cannot pay; each changes nothing and says why.
TEST_F(ServerShopTest, APurchaseAwayFromTheCounterOrWithoutTheGoldIsRefused)
{
    struct Case {
        const char* name;
        sf::Vector2f at;
        int32_t gold;
        const char* line;
    };
    const Case cases[] = {
        { "away from the counter", { 40.f, 64.f }, 100000, "away from the counter" },
        { "without the gold", counter(), price - 1, "gold asked" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        play(c.at, 0);
        play(c.at, 1 << ACTION_INTERACT);
        engine().gold = c.gold;
        buy(ware->netId);
        EXPECT_EQ(engine().gold, c.gold);
        EXPECT_EQ(shop->getWareAt(0), ware);
        EXPECT_EQ(shop->salesCount, 0);
        EXPECT_TRUE(logContains(c.line));
    }
}

} // namespace
