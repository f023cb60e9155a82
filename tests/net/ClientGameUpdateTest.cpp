#include "net/ClientWorld.h"

#include "entity/EntityHandler.h"
#include "items/Item.h"
#include "level/RoomDatabase.h"
#include "net/Packets.h"
#include "net/Snapshot.h"
#include "objects/Chest.h"
#include "player/Player.h"
#include "progression/Stats.h"
#include "resources/ResourceManager.h"
#include "ui/PlayerMenu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <limits>
#include <map>
#include <string>
#include <vector>

namespace {

// One item event of a player as the server lists it.
struct ItemEvent {
    int32_t id = 0;
    bool equip = false;
    bool unequip = false;
    int32_t itemNetId = 0;
};

// Game updates written as the server writes them: the header of a running floor, the entity list coded against
// the snapshot the client acknowledged (or in full), then the item events of each of the four slots.
class ClientGameUpdateTest : public ClientWorld {
protected:
    void SetUp() override
    {
        ClientWorld::SetUp();
        // The party is past the start camp, on a floor, as the server.
        engine->runStarting = false;
    }

    // The update numbered messageNum: deltaNum 0 for a full update, else the distance to its base, whose states
    // the server coded against.
    Bytes update(int32_t messageNum, int32_t deltaNum, const std::vector<EntityState>& base,
        const std::vector<EntityState>& now, const std::vector<int32_t>& removed = {},
        const std::map<int, std::vector<ItemEvent>>& itemEvents = {})
    {
        client->netchan->incomingSequence = messageNum;
        return serverMessage(SV_GAME_UPDATE, [&](Message& m) {
            m.writeBits(deltaNum, 8);
            m.writeUint64(1000000);
            m.writeBits(0, 1); // the whole update
            m.writeBits(1, 1); // playing
            m.writeBits(0, 1); // not an intermission
            m.writeBits(0, 1); // no rising water
            for (int i = 0; i < 4; ++i)
                m.writeBits(0, 1); // fade-out, run ended, level flag, run lost
            m.writeBits(0, 1); // no boss fight
            m.writeBits(0, 16); // gold
            m.writeBits(0, 8); // experience
            m.writeBits(1, 8); // party level
            m.writeBits(sceneByte, 8);
            std::vector<EntityState> list = now;
            for (int32_t number : removed) {
                EntityState gone;
                gone.number = number;
                list.push_back(gone);
            }
            std::sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.number < b.number; });
            for (const EntityState& state : list) {
                const EntityState* from = nullptr;
                for (const EntityState& old : base)
                    if (old.number == state.number)
                        from = &old;
                const bool gone = std::find(removed.begin(), removed.end(), state.number) != removed.end();
                Snapshot::writeDeltaEntity(m, from, gone ? nullptr : &state);
            }
            m.writeBits(Snapshot::END_OF_LIST, Snapshot::NUMBER_BITS);
            for (int slot = 0; slot < 4; ++slot) {
                const auto events = itemEvents.find(slot);
                m.writeBits(events != itemEvents.end() ? 1 : 0, 1);
                if (events == itemEvents.end())
                    continue;
                m.writeBits(static_cast<int32_t>(events->second.size()), 8);
                for (const ItemEvent& e : events->second) {
                    m.writeBits(e.id, 16);
                    m.writeBits(e.equip ? 1 : 0, 1);
                    m.writeBits(e.unequip ? 1 : 0, 1);
                    m.writeBits(0, 1);
                    m.writeBits(e.itemNetId, 32);
                    m.writeBits(-1, 32);
                }
            }
        });
    }

    // A header-only update of a lost run: each slot's continue bit, without a record of what felled it.
    Bytes lostRun(bool fadeOut, const std::vector<int>& continues)
    {
        return serverMessage(SV_GAME_UPDATE, [&](Message& m) {
            m.writeBits(0, 8);
            m.writeUint64(1000000);
            m.writeBits(1, 1); // the header only
            m.writeBits(1, 1); // playing
            m.writeBits(0, 1); // not an intermission
            m.writeBits(0, 1); // no rising water
            m.writeBits(fadeOut ? 1 : 0, 1);
            m.writeBits(0, 1); // not won
            m.writeBits(0, 1); // level flag
            m.writeBits(1, 1); // lost
            for (const int bit : continues) {
                m.writeBits(bit, 1);
                m.writeBits(0, 1);
            }
            m.writeBits(1234, 32); // score
            m.writeBits(0, 1);
            m.writeBits(0, 16);
            m.writeBits(0, 8);
            m.writeBits(1, 8);
            m.writeBits(0, 8);
        });
    }

    // A header-only update of a won run: each slot's continue bit, and the level's flag of a good ending.
    Bytes wonRun(bool goodEnding)
    {
        return serverMessage(SV_GAME_UPDATE, [&](Message& m) {
            m.writeBits(0, 8);
            m.writeUint64(1000000);
            m.writeBits(1, 1); // the header only
            m.writeBits(1, 1); // playing
            m.writeBits(0, 1); // not an intermission
            m.writeBits(0, 1); // no rising water
            m.writeBits(0, 1); // no fade-out
            m.writeBits(1, 1); // won
            m.writeBits(goodEnding ? 1 : 0, 1);
            m.writeBits(0, 1); // not lost
            for (int slot = 0; slot < 4; ++slot)
                m.writeBits(0, 1);
            m.writeBits(1234, 32); // score
            m.writeBits(0, 1);
            m.writeBits(0, 16);
            m.writeBits(0, 8);
            m.writeBits(1, 8);
            m.writeBits(0, 8);
        });
    }

    // The scene the next update names.
    int32_t sceneByte = 0;

    std::shared_ptr<Entity> net(int32_t number) const
    {
        const auto found = client->netEntities.find(number);
        return found != client->netEntities.end() ? found->second : nullptr;
    }

    // A header-only update of a floor of the rising-water tower: the flood's mark and the water line.
    Bytes towerFloor(bool flooding, float waterLine)
    {
        return serverMessage(SV_GAME_UPDATE, [&](Message& m) {
            m.writeBits(0, 8);
            m.writeUint64(1000000);
            m.writeBits(1, 1); // the header only
            m.writeBits(1, 1); // playing
            m.writeBits(0, 1); // not an intermission
            m.writeBits(1, 1); // rising water
            m.writeBits(flooding ? 1 : 0, 1);
            m.writeBits(static_cast<int32_t>(std::bit_cast<uint32_t>(waterLine)), 32);
            for (int i = 0; i < 4; ++i)
                m.writeBits(0, 1); // fade-out, run ended, level flag, run lost
            m.writeBits(0, 1); // no boss fight
            m.writeBits(0, 16); // gold
            m.writeBits(0, 8); // experience
            m.writeBits(1, 8); // party level
            m.writeBits(0, 8); // scene
        });
    }
};

TEST_F(ClientGameUpdateTest, DeltasApplyAgainstTheirBaseAndOneAgainstAnOverwrittenEntryIsDiscarded)
{
    const EntityState chest = stateOf(EntityType::CHEST, 3, 40.f, 60.f);
    const EntityState spider = stateOf(EntityType::SPIDER, 8, 80.f, 60.f);
    deliver(update(1, 0, {}, { chest, spider }));
    ASSERT_TRUE(net(3));
    ASSERT_TRUE(net(8));
    EXPECT_EQ(client->lastReceivedSnapshot, 1);

    // A delta against 1: the chest moves, the spider is removed.
    EntityState moved = chest;
    moved.x = 100.f;
    const std::shared_ptr<Entity> oldSpider = net(8);
    deliver(update(2, 1, { chest, spider }, { moved }, { 8 }));
    EXPECT_EQ(net(3)->x, 100.f);
    EXPECT_FALSE(net(8));
    EXPECT_TRUE(oldSpider->dead);
    EXPECT_EQ(client->lastReceivedSnapshot, 2);

    // Full update 34 takes the ring entry of 2; a delta against 2 can no longer be read.
    deliver(update(34, 0, {}, { moved }));
    EntityState again = moved;
    again.x = 150.f;
    deliver(update(35, 33, { moved }, { again }));
    EXPECT_TRUE(logContains("(35) Delta frame too old."));
    EXPECT_EQ(client->lastReceivedSnapshot, 0);
    EXPECT_EQ(net(3)->x, 100.f);
}

TEST_F(ClientGameUpdateTest, ANumberThatChangesKindReplacesItsEntity)
{
    deliver(update(1, 0, {}, { stateOf(EntityType::CHEST, 5) }));
    const std::shared_ptr<Entity> chest = net(5);
    ASSERT_TRUE(std::dynamic_pointer_cast<Chest>(chest));

    deliver(update(2, 0, {}, { stateOf(EntityType::SPIDER, 5) }));
    const std::shared_ptr<Entity> spider = net(5);
    ASSERT_TRUE(spider);
    EXPECT_EQ(spider->type, EntityType::SPIDER);
    EXPECT_EQ(spider->netId, 5);
    EXPECT_EQ(chest->netId, -1);
    EXPECT_TRUE(chest->dead);
    EXPECT_TRUE(logContains("(2) Mismatched entity type. net[0] 5 , Expected Spider but found Chest83"));
}

TEST_F(ClientGameUpdateTest, AnItemEventIsAppliedOnceAndForgottenWhenNoLongerSent)
{
    EntityState me = stateOf(EntityType::PLAYER, 0);
    me.owner = 0;
    deliver(update(1, 0, {}, { me }));
    auto player = std::dynamic_pointer_cast<Player>(net(0));
    ASSERT_TRUE(player);
    auto helmet = std::make_shared<Item>(engine->currLevel.get(), 40.f, 60.f, 123, 1);
    std::shared_ptr<Entity> added = helmet;
    engine->currLevel->addEntity(added);
    ASSERT_TRUE(player->inventory.pickUp(helmet, true, false));
    helmet->netId = 500;

    const std::map<int, std::vector<ItemEvent>> equip { { 0, { { 7, true, false, 500 } } } };
    deliver(update(2, 1, { me }, {}, {}, equip));
    EXPECT_TRUE(helmet->isEquipped());

    // Sent again in the next update: not applied again.
    player->inventory.unequipItem(true, helmet);
    deliver(update(3, 1, { me }, {}, {}, equip));
    EXPECT_FALSE(helmet->isEquipped());

    // Once the server stops sending it, the event is forgotten and would apply again.
    deliver(update(4, 1, { me }, {}, {}, { { 0, {} } }));
    deliver(update(5, 1, { me }, {}, {}, equip));
    EXPECT_TRUE(helmet->isEquipped());
}

// The level change keeps the party's copies, without their ids, and the server names the party anew on every
// floor: a copy that a newer one of its slot replaced leaves with what it held, instead of standing on the new
// floor where the party stood on the last, looking for weapons by ids that are gone.
TEST_F(ClientGameUpdateTest, ThePartysCopiesFromTheLastFloorLeaveOnceTheServerNamesItAnew)
{
    ResourceManager::setBuiltInRoomDatabase(
        std::make_shared<RoomDatabase>(true, std::string(TARNVEL_RUN_DIR) + "/rooms.json"));
    EntityState other = stateOf(EntityType::PLAYER, 5);
    other.owner = 1;
    EntityState sword = stateOf(EntityType::ITEM, 6);
    sword.flags = 49; // a copper sword
    sword.owner = 1;
    deliver(update(1, 0, {}, { other, sword }));
    const auto old = std::dynamic_pointer_cast<Player>(net(5));
    const auto oldSword = std::dynamic_pointer_cast<Item>(net(6));
    ASSERT_TRUE(old);
    ASSERT_TRUE(oldSword);
    ASSERT_EQ(oldSword->owner.lock(), old);

    engine->inIntermission = true; // the camp's exit leads to a floor
    engine->loadNextLevel(nullptr);
    ASSERT_NE(engine->currLevel, nullptr);
    ASSERT_FALSE(engine->inIntermission);
    ASSERT_EQ(old->netId, -1);
    ASSERT_FALSE(old->dead);

    EntityState named = other;
    named.number = 9;
    deliver(update(2, 0, {}, { named }));
    ASSERT_TRUE(net(9));
    EXPECT_EQ(engine->players[1], net(9));
    EXPECT_TRUE(old->dead);
    EXPECT_TRUE(oldSword->dead);
    EntityHandler::interpolate(engine->entities, engine->broadPhaseTree, client->netEntities);
    for (const std::shared_ptr<Entity>& gone : { std::shared_ptr<Entity>(old), std::shared_ptr<Entity>(oldSword) })
        EXPECT_EQ(std::count(engine->entities.begin(), engine->entities.end(), gone), 0);
    ResourceManager::setBuiltInRoomDatabase(nullptr);
}

TEST_F(ClientGameUpdateTest, InAnotherStageThanTheServerOnlyTheHeaderApplies)
{
    engine->runStarting = true;
    deliver(update(1, 0, {}, { stateOf(EntityType::CHEST, 3) }));
    EXPECT_TRUE(client->stageMismatch);
    EXPECT_TRUE(client->netEntities.empty());
    EXPECT_EQ(client->serverTime, 1000000);
}

// The flood the server's tower started marks the client's level too (its serpent and the water's colour read the
// mark), and the water line is the server's float.
TEST_F(ClientGameUpdateTest, TheTowersFloodStartedOnTheServerMarksTheClientsLevel)
{
    Level& level = *engine->currLevel;
    deliver(towerFloor(false, 80.f));
    EXPECT_EQ(level.waterLine, 80.f);
    EXPECT_FALSE(level.risingWaterTriggered);
    deliver(towerFloor(true, 79.5f));
    EXPECT_EQ(level.waterLine, 79.5f);
    EXPECT_TRUE(level.risingWaterTriggered);
    // A damaged line that is no number is not taken.
    deliver(towerFloor(true, std::numeric_limits<float>::quiet_NaN()));
    EXPECT_EQ(level.waterLine, 79.5f);
}

TEST_F(ClientGameUpdateTest, AfterALostRunTheOthersMenusFollowTheirContinueChoices)
{
    arrivePlayer(0, 5);
    const std::shared_ptr<Entity> fallen = arrivePlayer(1, 6);
    ASSERT_NE(fallen, nullptr);
    fallen->dead = true;
    arrivePlayer(2, 7);
    deliver(lostRun(false, { 1, 0, 1, 0 }));
    EXPECT_EQ(engine->score, 1234);
    EXPECT_EQ(engine->playerMenus[0]->endState, END_PLAYING); // the own menu follows the own player
    EXPECT_EQ(engine->playerMenus[1]->endState, END_GAME_OVER);
    EXPECT_TRUE(engine->playerMenus[1]->opening); // a fallen player's card rises
    EXPECT_EQ(engine->playerMenus[2]->endState, END_LEAVING_GAME_OVER);
    EXPECT_FALSE(engine->playerMenus[2]->opening);

    // While the level fades out the menus are left as they are.
    deliver(lostRun(true, { 1, 1, 0, 0 }));
    EXPECT_EQ(engine->playerMenus[1]->endState, END_GAME_OVER);
    EXPECT_EQ(engine->playerMenus[2]->endState, END_LEAVING_GAME_OVER);
}

TEST_F(ClientGameUpdateTest, EachLostRunIsRecordedOnceAndTheNextRunAgain)
{
    arrivePlayer(0, 5);
    const int32_t before = Stats::getInteger("deaths");
    deliver(lostRun(false, { 0, 0, 0, 0 }));
    EXPECT_TRUE(engine->gameOver); // the game-over screen shows
    deliver(lostRun(false, { 0, 0, 0, 0 }));
    EXPECT_EQ(Stats::getInteger("deaths"), before + 1);

    // A new run on the same connection.
    engine->cleanUp();
    engine->currLevel = makeClientLevel();
    engine->bindLevel(*engine->currLevel);
    arrivePlayer(0, 8);
    EXPECT_FALSE(engine->gameOver);
    deliver(lostRun(false, { 0, 0, 0, 0 }));
    EXPECT_TRUE(engine->gameOver);
    EXPECT_EQ(Stats::getInteger("deaths"), before + 2);
}

// A won run takes the server's word on how it ended: the level's good ending comes with the update, and the run is
// recorded as a good victory or as a plain one.
TEST_F(ClientGameUpdateTest, AWonRunIsRecordedAsTheServersLevelEndedIt)
{
    for (const bool good : { true, false }) {
        SCOPED_TRACE(good ? "good ending" : "plain ending");
        engine->cleanUp();
        engine->currLevel = makeClientLevel();
        engine->bindLevel(*engine->currLevel);
        arrivePlayer(0, 5);
        const int32_t victories = Stats::getInteger("victory_count");
        const int32_t goodVictories = Stats::getInteger("good_victory_count");
        deliver(wonRun(good));
        EXPECT_TRUE(engine->victoryRecorded);
        EXPECT_EQ(engine->currLevel->goodEnding, good);
        EXPECT_EQ(Stats::getInteger("victory_count"), victories + 1);
        EXPECT_EQ(Stats::getInteger("good_victory_count"), goodVictories + (good ? 1 : 0));
    }
}

// The server moves the party to the start camp's other side and back; the client's game follows with its own
// camp levels: its player comes in at the far edge of the side the game update names, once.
TEST_F(ClientGameUpdateTest, TheClientFollowsThePartyToTheSideOfTheCampTheServerNames)
{
    const auto world = std::make_shared<RoomDatabase>(true, std::string(TARNVEL_RUN_DIR) + "/rooms.json");
    ResourceManager::setBuiltInRoomDatabase(world);
    leaveWorld(engine->entities);
    engine->newGame({}, {}, { false });
    ASSERT_NE(engine->currLevel, nullptr);
    const Level* camp = engine->currLevel.get();
    const auto player = std::dynamic_pointer_cast<Player>(arrivePlayer(0, 5));
    ASSERT_TRUE(player);
    const auto side = [this](bool farSide) {
        return serverMessage(SV_GAME_UPDATE, [&](Message& m) {
            m.writeBits(0, 8);
            m.writeUint64(1000000);
            m.writeBits(1, 1); // the header only
            m.writeBits(0, 1); // not playing
            m.writeBits(1, 1); // the camp counts as an intermission
            m.writeBits(farSide ? 1 : 0, 1);
            for (int i = 0; i < 4; ++i)
                m.writeBits(0, 1); // fade-out, run ended, level flag, run lost
            m.writeBits(0, 1);
            m.writeBits(0, 16);
            m.writeBits(0, 8);
            m.writeBits(1, 8);
            m.writeBits(0, 8);
        });
    };

    deliver(side(false));
    EXPECT_EQ(engine->currLevel.get(), camp);
    EXPECT_TRUE(engine->startCampSide);

    deliver(side(true));
    ASSERT_NE(engine->currLevel.get(), camp);
    EXPECT_FALSE(engine->startCampSide);
    EXPECT_EQ(player->level, engine->currLevel.get());
    EXPECT_EQ(player->x, -player->width / 2.f);
    player->x = 100.f;
    deliver(side(true)); // once there, the party stays
    EXPECT_FALSE(engine->startCampSide);
    EXPECT_EQ(player->x, 100.f);

    deliver(side(false));
    EXPECT_EQ(engine->currLevel.get(), camp);
    EXPECT_TRUE(engine->startCampSide);
    EXPECT_EQ(player->x, engine->currLevel->width * 16.f - player->width / 2.f);

    leaveWorld(engine->entities);
    engine->cleanUp();
    ResourceManager::setBuiltInRoomDatabase(nullptr);
}

// The scene the server plays starts on the client and runs there; a NONE received does not stop it, and a number
// outside the scene table (a damaged update) is refused.
TEST_F(ClientGameUpdateTest, TheSceneTheServerPlaysStartsHereAndADamagedOneIsRefused)
{
    arrivePlayer(0, 5);
    Cutscene& scene = engine->currLevel->cutscene;
    int32_t number = 1;
    sceneByte = 7;
    deliver(update(number++, 0, {}, {}));
    EXPECT_EQ(scene.scene, Cutscene::Scene::NONE);
    sceneByte = 2;
    deliver(update(number++, 0, {}, {}));
    ASSERT_EQ(scene.scene, Cutscene::Scene::ENDING);
    EXPECT_EQ(scene.timer, 300);
    for (int32_t received : { 0, 2, 200 }) {
        SCOPED_TRACE(received);
        engine->currLevel->step(nullptr);
        const int32_t timer = scene.timer;
        sceneByte = received;
        deliver(update(number++, 0, {}, {}));
        EXPECT_EQ(scene.scene, Cutscene::Scene::ENDING);
        EXPECT_EQ(scene.timer, timer) << "the running scene carries on";
    }
    ResourceManager::setSoundVolumeScale(1.f);
}

// Another player's copy walks between the states it receives, a few steps behind the newest. When updates are lost
// for a while it stands at the last state it had; the state that ends a long silence (the big updates of a heavy
// fight lost in a row on a bad line) takes it to where the server's player is now, instead of walking there from
// a place the server's player left seconds ago. After a short gap it walks on as before.
TEST_F(ClientGameUpdateTest, AfterALongSilenceTheOtherPlayersCopyGoesToTheNewStateAtOnce)
{
    struct Case {
        int gapSteps;
        bool atNewState;
    };
    const auto stepWorld = [this] {
        EntityHandler::interpolate(engine->entities, engine->broadPhaseTree, client->netEntities);
    };
    int32_t number = 1;
    int32_t netId = 6;
    for (const Case& c : { Case { 12, false }, Case { 300, true } }) {
        SCOPED_TRACE(c.gapSteps);
        // Each case a new player of slot 1.
        EntityState other = stateOf(EntityType::PLAYER, netId++, 40.f, 60.f);
        other.owner = 1;
        // A state every three steps while the player walks right.
        for (int i = 0; i < 10; ++i) {
            other.x = 40.f + 2.f * static_cast<float>(i);
            deliver(update(number++, 0, {}, { other }));
            for (int step = 0; step < 3; ++step)
                stepWorld();
        }
        const auto copy = std::dynamic_pointer_cast<Player>(net(other.number));
        ASSERT_TRUE(copy);
        for (int step = 0; step < c.gapSteps; ++step)
            stepWorld();
        const float heldX = copy->x;
        EXPECT_EQ(heldX, other.x) << "the copy stands at the last state it had";

        // The server's player went on meanwhile and stands still 80 pixels further on.
        other.x += 80.f;
        deliver(update(number++, 0, {}, { other }));
        stepWorld();
        if (c.atNewState)
            EXPECT_EQ(copy->x, other.x);
        else
            EXPECT_EQ(copy->x, heldX) << "it walks on from where it stands";
        for (int step = 0; step < 30; ++step)
            stepWorld();
        EXPECT_EQ(copy->x, other.x);
    }
}

} // namespace
