#include "net/ClientWorld.h"

#include "entity/EntityTestSupport.h"
#include "entity/Monster.h"
#include "net/events/NetEvent.h"
#include "objects/Chest.h"
#include "player/Player.h"
#include "player/ReconnectData.h"
#include "ui/PlayerMenu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>

namespace {

class ClientEntityFactoryTest : public ClientWorld {
protected:
    bool inLevel(const std::shared_ptr<Entity>& entity) const
    {
        return std::find(engine->entities.begin(), engine->entities.end(), entity) != engine->entities.end();
    }
};

// What a state of each kind makes: the class, or nothing and the reason in the log.
TEST_F(ClientEntityFactoryTest, AStateMakesTheCopyOfItsKindOrNothingWithTheReason)
{
    struct Case {
        const char* what;
        int32_t type;
        uint32_t flags;
        bool made;
        const char* logLine; // expected in the log ("" for none expected)
    };
    const Case cases[] = {
        { "a chest starts as the unknown kind and takes its kind from the state", 83, 1u << 3, true,
            "Chest added. netId:*" },
        { "a weapon is never made from the network", 90, 0, false, ":Received unknown entity type: Weapon (90)" },
        { "an unassigned value", 68, 0, false, ":Received unknown entity type:  (68)" },
        { "a value past the kinds is never looked up", 200, 0, false, ":Received unknown entity type:  (200)" },
        { "a negative value", -5, 0, false, ":Received unknown entity type:  (-5)" },
        { "a kind without a make function", 67, 0, false, "FinalBoss (67) has no make function" },
        { "a doodad is named by its kind", 5, 0, true, "Doodad(" },
    };
    // The boss stands for a kind whose line has no make function: the test takes the boss's out.
    StandInMakers standIns;
    standIns.set(EntityType::FINAL_BOSS, nullptr);
    int32_t number = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EntityState state = stateOf(static_cast<EntityType>(std::max(c.type, 0)), number);
        state.type = c.type;
        state.flags = c.flags;
        const size_t before = engine->entities.size();
        std::shared_ptr<Entity> made = client->createNewNetworkedEntity(state);
        EXPECT_EQ(made != nullptr, c.made);
        EXPECT_TRUE(logContains(c.logLine)) << c.logLine;
        if (!made) {
            EXPECT_EQ(engine->entities.size(), before);
            continue;
        }
        EXPECT_TRUE(inLevel(made));
        EXPECT_EQ(made->netId, number);
        EXPECT_EQ(static_cast<int32_t>(made->type), c.type);
        EXPECT_TRUE(made->isClientSide);
        EXPECT_EQ(made->x, 40.f);
        ++number;
    }
    auto chest = std::dynamic_pointer_cast<Chest>(engine->entities.front());
    ASSERT_TRUE(chest);
    EXPECT_EQ(chest->chestType, CHEST_LIFE_WATER);
}

TEST_F(ClientEntityFactoryTest, TheChampionBitMakesAChampionOfAMonsterOnlyAndTheSpawnBitFadesIt)
{
    EntityState spider = stateOf(EntityType::SPIDER, 1);
    spider.specialFlags = 3;
    auto monster = std::dynamic_pointer_cast<Monster>(client->createNewNetworkedEntity(spider));
    ASSERT_TRUE(monster);
    EXPECT_GT(monster->championLevel, 0);
    EXPECT_TRUE(monster->fadesWhenDead);

    EntityState plain = stateOf(EntityType::SPIDER, 2);
    auto ordinary = std::dynamic_pointer_cast<Monster>(client->createNewNetworkedEntity(plain));
    ASSERT_TRUE(ordinary);
    EXPECT_EQ(ordinary->championLevel, 0);
    EXPECT_FALSE(ordinary->fadesWhenDead);

    EntityState chest = stateOf(EntityType::CHEST, 3);
    chest.specialFlags = 2;
    EXPECT_TRUE(client->createNewNetworkedEntity(chest));
}

TEST_F(ClientEntityFactoryTest, AnEventIsMadeWithoutALogLine)
{
    auto event = client->createNewNetworkedEntity(stateOf(EntityType::NET_EVENT, 7));
    ASSERT_TRUE(std::dynamic_pointer_cast<NetEvent>(event));
    EXPECT_EQ(event->netId, 7);
    EXPECT_FALSE(logContains("NET-EVENT added"));
}

TEST_F(ClientEntityFactoryTest, WithoutALevelNothingIsMade)
{
    leaveWorld(engine->entities);
    engine->currLevel.reset();
    EXPECT_FALSE(client->createNewNetworkedEntity(stateOf(EntityType::CHEST, 1)));
    EXPECT_TRUE(logContains("Client::createNewNetworkedEntity: Invalid level. Skipping entity creation."));
}

TEST_F(ClientEntityFactoryTest, ARemotePlayerJoinsThePartyAndItsMenuButIsNotControlledHere)
{
    auto made = arrivePlayer(2, 40);
    auto player = std::dynamic_pointer_cast<Player>(made);
    ASSERT_TRUE(player);
    EXPECT_EQ(engine->players[2], player);
    EXPECT_EQ(engine->playerMenus[2]->player, player);
    EXPECT_FALSE(player->locallyControlled);
    EXPECT_FALSE(client->myPlayer);
    EXPECT_TRUE(logContains(":Created livingPlayers[2]"));
    EXPECT_FALSE(logContains(":Setting myPlayer."));
}

// A client knows only the players that have arrived: the slots it has not seen filled are asked about by every
// query over the party, quietly. Only an index past the party is an error.
TEST_F(ClientEntityFactoryTest, TheLevelAsksTheSlotsNotFilledYetWithoutAnError)
{
    auto player = arrivePlayer(2, 40);
    ASSERT_TRUE(player);
    const Level& level = *engine->currLevel;
    for (int slot = 0; slot < 4; ++slot)
        EXPECT_EQ(level.getPlayer(slot), slot == 2 ? player : nullptr) << slot;
    EXPECT_EQ(level.getNearestPlayer(0.f, 0.f, false), player);
    EXPECT_FALSE(logContains("out of bounds"));
    EXPECT_EQ(level.getPlayer(4), nullptr);
    EXPECT_TRUE(logContains("Level::getPlayer: player index=4 is out of bounds!"));
}

// The client's own slot: myPlayer, controlled here; in the start camp it hops out of the caravan, during a run
// the reconnect step is taken; either way it is where its state puts it.
TEST_F(ClientEntityFactoryTest, TheOwnPlayerBecomesMyPlayerAndHopsOutOfTheCaravanOnlyInTheStartCamp)
{
    for (const bool startCamp : { true, false }) {
        SCOPED_TRACE(startCamp ? "start camp" : "during a run");
        TearDown();
        SetUp();
        engine->runStarting = startCamp;
        client->serverTime = 123456;
        // A rejoining client's record: applied to its own player during a run, once.
        client->reconnecting = true;
        ReconnectData record;
        record.experienceLevel = 7;
        record.affinityPoints = 3;
        // Where the player stood when the client came back, on a level the party may have left since.
        record.x = 500.f;
        record.y = 400.f;
        client->reconnectData = record;
        auto player = std::dynamic_pointer_cast<Player>(arrivePlayer(0, 41));
        ASSERT_TRUE(player);
        EXPECT_EQ(client->myPlayer, player);
        EXPECT_TRUE(player->locallyControlled);
        EXPECT_EQ(engine->players[0], player);
        EXPECT_EQ(client->startCountdown, 240);
        EXPECT_EQ(client->playerAssignedServerTime, 123456);
        EXPECT_EQ(player->vx, startCamp ? 3.6f : 0.f);
        EXPECT_EQ(player->vy, startCamp ? -2.0f : 0.f);
        EXPECT_EQ(logContains(":Setting reconnect data for livingPlayer."), !startCamp);
        EXPECT_EQ(player->experienceLevel == 7 && player->affinityPoints == 3, !startCamp);
        EXPECT_EQ(player->x, 40.f); // where its state puts it
        EXPECT_EQ(player->y, 60.f);
        EXPECT_EQ(client->reconnectData.has_value(), startCamp) << "the record is used once";
    }
}

// A new copy stands where the server's player does, whether this client steps it or only follows it: a copy
// left where it was made starts inside the level's rock (and dies there) or walks from the wrong place.
TEST_F(ClientEntityFactoryTest, ANewPlayerCopyStandsWhereItsStateSays)
{
    for (const uint8_t slot : { uint8_t { 0 }, uint8_t { 2 } }) {
        SCOPED_TRACE(slot == 0 ? "own player" : "remote player");
        TearDown();
        SetUp();
        engine->runStarting = false;
        EntityState state = stateOf(EntityType::PLAYER, 43, 120.f, 72.f);
        state.owner = slot;
        const auto player = std::dynamic_pointer_cast<Player>(client->createNewNetworkedEntity(state));
        ASSERT_TRUE(player);
        EXPECT_EQ(player->x, 120.f);
        EXPECT_EQ(player->y, 72.f);
    }
}

// A player's state that no server of ours sends makes no player: a slot outside the party, or a place (where the
// new copy stands, whether this client steps it or follows it) that is not a number or far off every floor.
TEST_F(ClientEntityFactoryTest, APlayerForASlotOutsideThePartyOrAtNoPlaceIsRefused)
{
    struct Case {
        const char* what;
        uint8_t slot;
        float x;
        float y;
        std::string logLine;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        { "slot 4", 4, 40.f, 60.f, "refused a player for slot 4" },
        { "slot 255", 255, 40.f, 60.f, "refused a player for slot 255" },
        { "the own player far to the right", 0, 1.27e30f, 60.f, "refused a player at (" },
        { "the own player at no height", 0, 40.f, nan, "refused a player at (" },
        { "a remote player far below", 2, 40.f, 1.0e7f, "refused a player at (" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        EntityState state = stateOf(EntityType::PLAYER, 42, c.x, c.y);
        state.owner = c.slot;
        EXPECT_FALSE(client->createNewNetworkedEntity(state));
        EXPECT_TRUE(engine->entities.empty());
        EXPECT_EQ(engine->players.size(), 4u);
        EXPECT_FALSE(client->myPlayer);
        EXPECT_TRUE(logContains(c.logLine)) << c.logLine;
    }
}

} // namespace
