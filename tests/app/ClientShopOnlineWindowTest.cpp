// A joined player at a shop, through the real Client: the hosted game's server (in place, its packets taken from
// the tap) holds a stand with its keeper and wares, and the client's connection puts the server's game updates
// together through its channel as the game does. The client's copy of the stand knows its wares only by their
// network ids; the GUI pass fills its slots from the copies the connection keeps, so the counter shows the ware
// under the cursor and a buy asks the server for it. With TARNVEL_SCREENSHOTS set the picture is saved there.
#include "support/RunWindowFixture.h"

#include "app/TitleScreenComponent.h"
#include "base/Random.h"
#include "entity/EntityFactory.h"
#include "items/Item.h"
#include "level/EntityLocation.h"
#include "level/TileGridSupport.h"
#include "net/ClientConnection.h"
#include "net/PacketCapture.h"
#include "net/ServerTestKit.h"
#include "net/wire/Netchan.h"
#include "objects/Shop.h"
#include "player/Player.h"
#include "player/PlayerClass.h"
#include "player/PlayerSetup.h"
#include "support/LeaveWorld.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace server_test;

constexpr int KEY_MELEE = 3;
constexpr int KEY_INTERACT = 4;
constexpr uint32_t WARES_SEED = 1;

const std::vector<std::string> FLOOR = { "....................", "....................", "....................",
    "....................", "....................", "####################" };

class ClientShopOnlineWindowTest : public RunWindowFixture {
protected:
    void SetUp() override
    {
        RunWindowFixture::SetUp();
        if (IsSkipped())
            return;
        useKeyboards({ "Default Keyboard" });

        // The server's floor, with the stand at (160, 64) and this client's knight at its counter.
        host = std::make_unique<TappedServer>();
        FakeClient joining;
        joining.port = 5000;
        host->join(joining);
        ASSERT_EQ(host->activeSlots(), 1);
        GameEngine& served = server();
        served.cleanUp();
        served.players.assign(4, nullptr);
        served.runStarting = false;
        served.inIntermission = false;
        served.currLevel = makeTileLevel(FLOOR);
        Level& level = *served.currLevel;
        level.isServerSide = true;
        level.setEntities(&served.entities);
        level.itemGenerator = &served.itemGenerator;
        served.bindLevel(level);
        // The stand stocks its wares from the generator: pinned, it holds the same ones whatever ran before.
        seedRandom(WARES_SEED);
        EntityLocation stand("Shop", 160.f, 64.f);
        std::shared_ptr<Entity> made = EntityFactory::createFromRecord(EntityType::SHOP, 160.f, 64.f, &level, stand);
        ASSERT_TRUE(made);
        level.addEntity(made);
        made->load(stand);
        shop = std::dynamic_pointer_cast<Shop>(made);
        ASSERT_TRUE(shop);
        auto player = createPlayer(&level, shop->x + 2.f, shop->y, CLASS_KNIGHT, 0, 0);
        player->playerIndex = 0;
        player->controlsLocked = false;
        player->spawnLock = false;
        served.players[0] = player;
        served.gold = 100000;
        for (int i = 0; i < 2; ++i)
            host->server.step();
        ware = shop->getWareAt(0);
        ASSERT_TRUE(ware);
        host->server.clock = 1000;

        // The client in the game on its own copy of the floor, its channel where the server's stands after the
        // handshake. The engine and the connection are made as a join makes them.
        if (!client->gameEngine)
            client->gameEngine = std::make_unique<GameEngine>();
        GameEngine& engine = *client->gameEngine;
        engine.setNetworked(true, true);
        engine.runStarting = false;
        engine.inIntermission = false;
        engine.fadeIn = false;
        engine.currLevel = makeTileLevel(FLOOR);
        engine.currLevel->isClientSide = true;
        engine.currLevel->setEntities(&engine.entities);
        engine.bindLevel(*engine.currLevel);
        client->titleScreenOpen = false;
        client->titleScreen->menu.visible = false;
        ClientConnectionSettings settings;
        settings.libraryLookupFallback = false;
        client->connection = std::make_unique<ClientConnection>(engine, settings);
        connection().netchan->packetSink = &sent;
        connection().netState = ClientConnection::CLIENT_IN_GAME;
        connection().myPlayerIndex = 0;
        connection().netchan->incomingSequence = channel().outgoingSequence - 1;
    }
    void TearDown() override
    {
        if (client && client->gameEngine)
            leaveWorld(client->gameEngine->entities);
        if (client)
            client->connection.reset();
        if (host)
            leaveWorld(server().entities);
        host.reset();
        RunWindowFixture::TearDown();
    }

    GameEngine& server() { return *host->server.gameEngine; }
    Netchan& channel() { return host->server.clientData[0]->netchan; }
    ClientConnection& connection() { return *client->connection; }
    std::shared_ptr<Entity> copyOf(const std::shared_ptr<Entity>& original)
    {
        const auto found = connection().netEntities.find(original->netId);
        return found != connection().netEntities.end() ? found->second : nullptr;
    }

    // The server's update to slot 0 goes through the client's channel to its dispatcher and is acknowledged;
    // then one step and GUI pass of the Client.
    void pass()
    {
        host->server.clock += 50000;
        const size_t from = host->sent.size();
        host->server.sendGameState(0, false);
        while (channel().unsentFragments)
            channel().transmitNextFragment();
        for (size_t n = from; n < host->sent.size(); ++n) {
            const Sent& packet = host->sent[n];
            if (packet.slot != 0 || packet.delivery != 1)
                continue;
            Message message(packet.bytes.data(), static_cast<int32_t>(packet.bytes.size()));
            if (connection().netchan->process(message, 0, false))
                connection().dispatchMessage(message, sf::IpAddress::LocalHost, 5000);
        }
        host->server.clientData[0]->ackedSnapshot = connection().lastReceivedSnapshot;
        advance(1);
    }

    std::unique_ptr<TappedServer> host;
    PacketCapture sent;
    std::shared_ptr<Shop> shop;
    std::shared_ptr<Item> ware;
};

TEST_F(ClientShopOnlineWindowTest, TheCountersSlotsTakeTheReplicatedWaresAndABuyAsksForTheOneShown)
{
    for (int i = 0; i < 3; ++i)
        pass();
    auto copy = std::dynamic_pointer_cast<Shop>(copyOf(shop));
    ASSERT_TRUE(copy) << "the stand reaches the client";
    const std::shared_ptr<Entity> wareCopy = copyOf(ware);
    ASSERT_TRUE(wareCopy) << "its ware reaches the client";
    ASSERT_NE(client->myPlayer, nullptr);

    // The knight at the counter presses interact and shops there, on the client's copy.
    keys.set(KEY_INTERACT);
    pass();
    keys.reset(KEY_INTERACT);
    pass();
    ASSERT_EQ(client->myPlayer->touchingShop, copy);
    ASSERT_TRUE(copy->hasCustomer());

    // The GUI pass has put the client's copies of the wares into the slots, by their ids, and the counter shows
    // the one under the cursor.
    EXPECT_EQ(copy->getWareAt(0), wareCopy);
    if (const std::shared_ptr<Item> second = shop->getWareAt(1)) {
        EXPECT_EQ(copy->getWareAt(1), copyOf(second));
    }
    const sf::Image image = step(1, "client-shop-online");
    // The floor lies at the top left of the screen; the ware's panel (its name and lines in white) over it.
    EXPECT_GT(count(image, 0, 0, 640, 300, [](sf::Color c) { return c.r + c.g + c.b > 600; }), 200)
        << "the ware's panel is drawn over the stand";

    // Melee at the counter buys: the request for the server names the ware shown.
    ASSERT_GE(client->gameEngine->gold, shop->getPriceOf(ware.get(), *server().players[0]));
    client->myPlayer->buyRequests.clear();
    keys.set(KEY_MELEE);
    advance(1);
    keys.reset(KEY_MELEE);
    ASSERT_EQ(client->myPlayer->buyRequests.size(), 1u);
    EXPECT_EQ(client->myPlayer->buyRequests.front(), ware->netId);
}

} // namespace
