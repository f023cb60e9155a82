// The start camp's hard-mode lever in a hosted game: only the host's player switches hard mode. A hit credited to a
// client's player is refused by the server's lever (the authority's hit path a weapon takes), and the client's copy
// of the lever, made by the client's network factory from the server's state, shows what the server decided.

#include "entity/DamageInfo.h"
#include "entity/EntityFactory.h"
#include "entity/EntityHandler.h"
#include "game/EngineTestSupport.h"
#include "level/EntityLocation.h"
#include "net/ClientWorld.h"
#include "net/ServerTestKit.h"
#include "net/Snapshot.h"
#include "objects/HoverText.h"
#include "objects/Lever.h"
#include "support/LeaveWorld.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace server_test;

class HardModeLeverOnlineTest : public ClientWorld {
protected:
    void SetUp() override
    {
        ClientWorld::SetUp();
        host = std::make_unique<TappedServer>();
        for (int slot = 0; slot < 2; ++slot) {
            clients[slot].port = static_cast<uint16_t>(5100 + slot);
            host->join(clients[slot]);
        }
        GameEngine& server = *host->server.gameEngine;
        server.cleanUp();
        server.players.resize(4);
        giveEngineLevel(server, 0);
        server.currLevel->isServerSide = true;
        for (int slot = 0; slot < 2; ++slot) {
            players[slot] = seatPlayer(server, static_cast<unsigned>(slot));
            host->server.clientData[static_cast<size_t>(slot)]->player = players[slot];
        }
        // The camp's record, as the engine's start camp gives it.
        EntityLocation record("Lever", 96.f, 96.f);
        record.variables.emplace_back("leverType", std::int32_t { Lever::LEVER_HARD_MODE });
        std::shared_ptr<Entity> made
            = EntityFactory::createFromRecord(EntityType::LEVER, 96.f, 96.f, server.currLevel.get(), record);
        ASSERT_TRUE(made);
        server.currLevel->addEntity(made);
        made->load(record);
        lever = std::dynamic_pointer_cast<Lever>(made);
        ASSERT_TRUE(lever);
        ASSERT_TRUE(lever->isServerSide);
    }

    void TearDown() override
    {
        leaveWorld(host->server.gameEngine->entities);
        host.reset();
        ClientWorld::TearDown();
    }

    // The server's state of the lever, taken at the next tick of its clock, applied on the client as a game update
    // applies it.
    std::shared_ptr<Lever> relay()
    {
        ++host->server.clock;
        snapshot->count = 0;
        if (!host->server.addEntityToSnapshot(*snapshot, lever))
            return nullptr;
        const EntityState& state = snapshot->entities[0];
        std::shared_ptr<Entity>& known = client->netEntities[state.number];
        if (known)
            known->setEntityState(state);
        else
            known = client->createNewNetworkedEntity(state);
        return std::dynamic_pointer_cast<Lever>(known);
    }

    // A hit on the server's lever credited to the player of the slot, as the server's weapon deals it.
    int hitBy(int slot)
    {
        DamageInfo info(3, 0, false, players[slot], players[slot]);
        return lever->hurtOrPredict(info, false);
    }

    // Steps of the server's entity pass.
    void pass(int steps)
    {
        GameEngine& server = *host->server.gameEngine;
        for (int i = 0; i < steps; ++i)
            EntityHandler::step(server.entities, server.broadPhaseTree, true);
    }

    std::unique_ptr<TappedServer> host;
    FakeClient clients[2];
    std::shared_ptr<EnginePlayer> players[2];
    std::shared_ptr<Lever> lever;
    std::unique_ptr<Snapshot> snapshot = std::make_unique<Snapshot>();
};

TEST_F(HardModeLeverOnlineTest, OnlyTheHostsPlayerFlipsTheHardModeLever)
{
    EXPECT_EQ(lever->mode, Lever::LEVER_HARD_MODE);
    EXPECT_FALSE(lever->on);
    auto copy = relay();
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->mode, Lever::LEVER_HARD_MODE);

    EXPECT_EQ(hitBy(1), 0) << "a client's player is refused";
    EXPECT_FALSE(lever->on);
    relay();
    EXPECT_FALSE(copy->on);

    EXPECT_EQ(hitBy(0), 1) << "the host's player flips it";
    EXPECT_TRUE(lever->on);
    relay();
    EXPECT_TRUE(copy->on) << "the client's copy follows the server";
    ASSERT_TRUE(lever->label);
    EXPECT_EQ(lever->label->text, "#Hard Mode");

    pass(Lever::FLIP_COOLDOWN);
    EXPECT_EQ(hitBy(1), 0);
    EXPECT_TRUE(lever->on);
    EXPECT_EQ(hitBy(0), 1);
    EXPECT_FALSE(lever->on);
    EXPECT_EQ(lever->label->text, "Normal Mode");
    EXPECT_TRUE(lever->label->subtle);
}

} // namespace
