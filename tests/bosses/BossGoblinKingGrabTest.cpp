// A client's report that the goblin king grabbed its player, as the hosted server receives it with the client's
// input: the king takes the sender's own player, only while its hop or leap is under way, only when it holds nobody
// and only when that player is within reach; of two clients reporting the same hop, the first decides.

#include "bosses/BossGoblinKing.h"
#include "entity/EntityFactory.h"
#include "game/EngineTestSupport.h"
#include "net/ServerTestKit.h"
#include "player/Player.h"
#include "support/EngineTest.h"

#include <gtest/gtest.h>

#include <bit>
#include <functional>
#include <memory>
#include <vector>

namespace {

using namespace server_test;
using King = BossGoblinKing;

class BossGoblinKingGrabTest : public EngineTest {
public:
    void SetUp() override
    {
        EngineTest::SetUp();
        host = std::make_unique<TappedServer>();
        for (FakeClient& c : clients) {
            c.port = static_cast<uint16_t>(5100 + (&c - clients));
            host->join(c);
        }
        ASSERT_EQ(host->activeSlots(), 2);
        engine().cleanUp();
        engine().players.resize(4);
        giveEngineLevel(engine(), 0).isServerSide = true;
        engine().runStarting = false;
        engine().inIntermission = false;
        for (int slot = 0; slot < 2; ++slot) {
            players[slot] = seatPlayer(engine(), static_cast<unsigned>(slot));
            players[slot]->x = 100.f + 30.f * slot;
            players[slot]->y = 100.f;
            give(players[slot], 900 + slot);
            record(slot).player = players[slot];
        }
    }

    Server& server() { return host->server; }
    GameEngine& engine() { return *host->server.gameEngine; }
    Level& level() { return *engine().currLevel; }
    ClientData& record(int slot) { return *server().clientData[static_cast<size_t>(slot)]; }

    template <typename T> std::shared_ptr<T> give(std::shared_ptr<T> thing, int32_t netId)
    {
        thing->netId = netId;
        std::shared_ptr<Entity> entity = thing;
        if (!thing->level)
            level().addEntity(entity);
        server().netIdEntities[netId] = entity;
        return thing;
    }

    // A king made by the kind table at x, its hop under way: its step ran the hop with the player as its target.
    std::shared_ptr<King> hoppingKing(float px, int32_t netId, const std::shared_ptr<Player>& at)
    {
        EntityFactory::Making making;
        making.x = px;
        making.y = 100.f;
        making.level = &level();
        auto king = std::dynamic_pointer_cast<King>(EntityFactory::getKind(EntityType::BOSS_GOBLIN).make(making));
        give(king, netId);
        // The retarget manager's choice.
        king->target = at;
        king->actions.assign({ { King::HOP, 0 } });
        king->step();
        EXPECT_TRUE(king->grabArmed);
        return king;
    }

    // A "CL_INPUT" with the player's records as they are, no frames, and the grab reports.
    std::function<void(Message&)> grabReport(int slot, std::vector<int32_t> grabs)
    {
        Player* p = players[slot].get();
        return [=](Message& m) {
            m.writeBits(1, 1);
            m.writeBits(0, 1);
            m.writeBits(p->isSkeleton ? 1 : 0, 1);
            m.writeBits(std::bit_cast<int32_t>(p->hp), 32);
            p->serializeClientSide(m, p->x, p->y, p->vx, p->vy, p->getStateBits());
            m.writeBits(0, 1);
            m.writeBits(7, 32);
            m.writeBits(0, 8);
            p->serializeClientSide(m, p->x, p->y, p->vx, p->vy, p->getStateBits());
            m.writeBits(1, 1);
            m.writeBits(static_cast<int32_t>(grabs.size()), 8);
            for (int32_t id : grabs)
                m.writeBits(id, 32);
            m.writeBits(0, 1);
            m.writeBits(0, 1);
        };
    }
    void report(int slot, int32_t kingId) { host->send(clients[slot], CL_INPUT, grabReport(slot, { kingId })); }

    std::unique_ptr<TappedServer> host;
    FakeClient clients[2];
    std::shared_ptr<EnginePlayer> players[2];
};

TEST_F(BossGoblinKingGrabTest, TheSendersOwnPlayerIsGrabbedOnlyWhileTheHopIsUnderWayAndWithinReach)
{
    struct Row {
        const char* what;
        float kingX;
        bool throwBegun;
        bool grabbed;
    };
    const Row rows[] = {
        { "a hop beside the player", 110.f, false, true },
        { "a hop a little way off", 135.f, false, true },
        { "a hop across the room", 250.f, false, false },
        { "a hop whose throw has begun", 110.f, true, false },
    };
    int32_t netId = 50;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        players[0]->isGrabbed = false;
        const auto king = hoppingKing(row.kingX, netId, players[0]);
        if (row.throwBegun)
            king->throwHeldPlayer();
        report(0, netId);
        EXPECT_EQ(king->getHeldPlayer() == players[0], row.grabbed);
        EXPECT_EQ(players[0]->isGrabbed, row.grabbed);
        EXPECT_FALSE(players[1]->isGrabbed) << "the other client's player is never taken";
        king->dead = true;
        ++netId;
    }
}

TEST_F(BossGoblinKingGrabTest, OfTwoClientsReportingOneHopTheFirstDecides)
{
    const auto king = hoppingKing(112.f, 60, players[0]);
    report(1, 60);
    report(0, 60);
    EXPECT_EQ(king->getHeldPlayer(), players[1]);
    EXPECT_TRUE(players[1]->isGrabbed);
    EXPECT_FALSE(players[0]->isGrabbed) << "the king already holds a player";
}

} // namespace
