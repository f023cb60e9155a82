// The hosted game's update as a client receives it: the server in place, its packets taken from the tap, put
// together by a client channel and read the way the client reads them (the entity list merged with the base
// snapshot the update names). The run's shared state, the entities with their deltas and network ids, the
// pace of full updates, and an update that has more to say than a message holds.

#include "entity/EntityTestSupport.h"
#include "game/EngineTestSupport.h"
#include "items/NetItemEvent.h"
#include "net/ServerTestKit.h"
#include "entity/EntityFactory.h"
#include "net/EntityListWriter.h"
#include "net/Snapshot.h"
#include "net/events/NetEvent.h"
#include "objects/Doodad.h"
#include "net/wire/Netchan.h"
#include "support/EngineTest.h"
#include "ui/PlayerMenu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <vector>

namespace {

using namespace server_test;

// A replicated thing (its kind is one clients make) that counts how often its state is taken.
struct Thing : TestEntity {
    Thing(float px, float py)
        : TestEntity(EntityType::DOODAD, px, py)
    {
    }
    EntityState& getEntityState() override
    {
        // Counts the calls that take a state, not the updates that carry it, which lets a test
        // tell a reused state from a fresh one.
        ++stateReads;
        return Entity::getEntityState();
    }
    int stateReads = 0;
};

// One slot's part of the block sent when a run is won or lost. A won run fills in only leaving;
// the other fields then keep their defaults, so records can be compared as a whole.
struct SlotRecord {
    bool leaving = false; // the menu's end state is 4
    bool hasPlayer = false;
    int32_t sourceType = 0;
    int32_t damageType = 0;
    bool operator==(const SlotRecord&) const = default;
};

// One item event as it lies in an update: 16 bits of id, three single-bit flags, then item and
// target with 32 bits each, 83 bits in all.
struct ItemEventRecord {
    int32_t id = 0;
    bool equipped = false;
    bool unequipped = false;
    bool suppressUse = false;
    int32_t item = 0;
    int32_t target = 0;
};

// One SV_GAME_UPDATE as read by a client.
struct Update {
    int32_t frame = 0;
    int32_t deltaNum = 0;
    int64_t serverTime = 0;
    bool headerOnly = false;
    bool playing = false;
    bool intermission = false;
    bool campFarSide = false;
    bool risingWater = false;
    bool waterStopped = false;
    float waterLine = 0.f;
    bool fadeOut = false;
    bool runEnded = false;
    bool levelFlag = false;
    bool runLost = false;
    std::vector<SlotRecord> slots;
    int32_t score = 0;
    bool bossFlag = false;
    int32_t gold = 0;
    int32_t partyExperience = 0;
    int32_t playerLevel = 0;
    int32_t scene = 0;
    // Stays true for an update against nothing, which needs no base. It turns false only if the
    // update names a frame whose snapshot this client did not keep.
    bool baseKnown = true;
    // The numbers the entity list names (removals included), the list's end, and the merged snapshot.
    std::vector<int32_t> listed;
    bool listEnded = false;
    std::vector<EntityState> entities;
    // One entry for each of the four slots. An empty optional means the slot's presence bit was 0;
    // a present but empty vector means a list was sent with a count of 0.
    std::vector<std::optional<std::vector<ItemEventRecord>>> itemEvents;
    bool overflowed = false;
    int32_t bytes = 0;

    // Gives null for a number that is not in the merged snapshot. The pointer reaches into
    // entities, so it is good only while this Update lives and its vector is left alone.
    const EntityState* find(int32_t number) const
    {
        for (const EntityState& s : entities)
            if (s.number == number)
                return &s;
        return nullptr;
    }
};

// The client end of one slot's channel with the snapshots it received.
class TestClient {
public:
    TestClient() { channel.reset(); }

    // Reads the packets that came since the last call and returns the newest game update among
    // them, or nothing. The cursor also moves past packets for other slots, so one TestClient must
    // be used with one slot only, and with one list that is not cleared between calls.
    std::optional<Update> take(const std::vector<Sent>& sent, int32_t slot)
    {
        std::optional<Update> last;
        for (; cursor_ < sent.size(); ++cursor_) {
            const Sent& packet = sent[cursor_];
            if (packet.slot != slot || packet.delivery != 1)
                continue;
            Message m(packet.bytes.data(), static_cast<int32_t>(packet.bytes.size()));
            // The channel joins fragments. A packet that does not complete a message gives nothing
            // to read yet, so the type byte is looked at only when a whole message is there.
            if (!channel.process(m, 0, false))
                continue;
            if (m.readBits(8) != SV_GAME_UPDATE)
                continue;
            // The sequence number of the channel serves as the frame number. The server counts
            // deltaNum back from the same number, so it must be taken after process has accepted
            // the packet.
            last = read(m, channel.incomingSequence);
        }
        return last;
    }

    // Snapshots by frame number. Nothing is dropped from it, so a base from far back, such as 41
    // frames, can still be found.
    std::map<int32_t, std::vector<EntityState>> ring;
    Netchan channel;

private:
    // The fields are packed as bits without tags, so the reads must follow the written order and
    // widths exactly. One condition judged differently here would shift everything read after it.
    Update read(Message& m, int32_t frame)
    {
        Update u;
        u.frame = frame;
        // This is the size of the joined message. An update that travelled in several fragments is
        // counted whole, which is what the size checks rely on.
        u.bytes = m.getSize();
        u.deltaNum = m.readBits(8);
        u.serverTime = static_cast<int64_t>(m.readUint64());
        u.headerOnly = m.readBits(1);
        u.playing = m.readBits(1);
        u.intermission = m.readBits(1);
        // The camp bit is there whenever playing is false, an intermission included. The water bit
        // below needs playing without an intermission, so one update never holds both.
        if (!u.playing)
            u.campFarSide = m.readBits(1);
        if (u.playing && !u.intermission) {
            u.risingWater = m.readBits(1);
            if (u.risingWater) {
                u.waterStopped = m.readBits(1);
                // The height travels as the raw 32 bits of the float, without rounding, which is
                // why a test may compare 41.25 for equality.
                u.waterLine = std::bit_cast<float>(m.readBits(32));
            }
        }
        u.fadeOut = m.readBits(1);
        u.runEnded = m.readBits(1);
        u.levelFlag = m.readBits(1);
        u.runLost = m.readBits(1);
        // For a won run this block holds one bit per slot. For a lost one it holds two bits per
        // slot and 16 more for a slot with a player. The score follows in both cases.
        if (u.runEnded || u.runLost) {
            for (int i = 0; i < 4; ++i) {
                SlotRecord r;
                r.leaving = m.readBits(1);
                if (!u.runEnded) {
                    r.hasPlayer = m.readBits(1);
                    if (r.hasPlayer) {
                        r.sourceType = m.readBits(8);
                        r.damageType = m.readBits(8);
                    }
                }
                u.slots.push_back(r);
            }
            u.score = m.readBits(32);
        }
        u.bossFlag = m.readBits(1);
        u.gold = m.readBits(16);
        u.partyExperience = m.readBits(8);
        u.playerLevel = m.readBits(8);
        u.scene = m.readBits(8);
        // A header-only update ends here. It leaves no snapshot in the ring, so its frame cannot
        // serve as the base of a later one.
        if (u.headerOnly) {
            u.overflowed = m.overflowed();
            return u;
        }

        std::vector<EntityState> base;
        // A deltaNum of 5 in frame 12 names the snapshot of frame 7 as base. With 0 the base stays
        // empty and each entity in the list is new.
        if (u.deltaNum > 0) {
            const auto it = ring.find(frame - u.deltaNum);
            u.baseKnown = it != ring.end();
            if (u.baseKnown)
                base = it->second;
        }
        size_t oldIndex = 0;
        // Reading stops at the end mark, at an overflow or after 2048 rounds. The last limit keeps
        // a list without an end mark from holding up the test; listEnded tells the cases apart.
        for (int32_t guard = 0; guard < 2048 && !m.overflowed(); ++guard) {
            const int32_t number = m.readBits(Snapshot::NUMBER_BITS);
            if (number == Snapshot::END_OF_LIST) {
                u.listEnded = true;
                break;
            }
            // Noted before the entity is decoded, so that removals count as named too.
            u.listed.push_back(number);
            // Both lists run in ascending number order, so one pass merges them. With a base of 1,
            // 2, 3, 4 and a list that changes 2, removes 3 and adds 5, entity 1 is copied before 2
            // is decoded, 4 is copied before 5, and the result is 1, 2, 4, 5.
            while (oldIndex < base.size() && base[oldIndex].number < number)
                u.entities.push_back(base[oldIndex++]);
            // A null base means the entity is new to this client. When the number is found, the
            // base entry is used up by the increment, so its old state is not copied a second time
            // further down.
            const EntityState* from = nullptr;
            if (oldIndex < base.size() && base[oldIndex].number == number)
                from = &base[oldIndex++];
            EntityState to;
            if (!Snapshot::readDeltaEntity(m, from, to, number))
                break;
            // A removal comes back with END_OF_LIST as its number. It has used up its base entry
            // above, so leaving it out here is what makes the entity disappear.
            if (to.number != Snapshot::END_OF_LIST)
                u.entities.push_back(to);
        }
        // What is left of the base has higher numbers than anything listed and was not named, so
        // it is unchanged.
        while (oldIndex < base.size())
            u.entities.push_back(base[oldIndex++]);
        for (int slot = 0; slot < 4; ++slot) {
            if (!m.readBits(1)) {
                u.itemEvents.emplace_back();
                continue;
            }
            // The count has 8 bits, so one update can carry at most 255 events for a slot however
            // many are pending.
            std::vector<ItemEventRecord> events(static_cast<size_t>(m.readBits(8)));
            for (ItemEventRecord& e : events) {
                e.id = m.readBits(16);
                e.equipped = m.readBits(1);
                e.unequipped = m.readBits(1);
                e.suppressUse = m.readBits(1);
                e.item = m.readBits(32);
                e.target = m.readBits(32);
            }
            u.itemEvents.emplace_back(std::move(events));
        }
        u.overflowed = m.overflowed();
        // Only an update read to its end may become a base. A half-read one would pass its gaps on
        // to each delta built on it.
        if (!u.overflowed && u.listEnded)
            ring[frame] = u.entities;
        return u;
    }

    size_t cursor_ = 0;
};

// Holds a tapped server with remote clients in slots 0 and 1, each paired with a TestClient that
// reads its packets. A test changes the engine directly, calls update for one network pass and ack
// to make that frame the base of the next.
class ServerGameStateTest : public EngineTest {
public:
    void SetUp() override
    {
        EngineTest::SetUp();
        host = std::make_unique<TappedServer>();
        for (size_t i = 0; i < 2; ++i) {
            joined[i].port = static_cast<uint16_t>(5000 + i);
            host->join(joined[i]);
        }
        ASSERT_EQ(host->activeSlots(), 2);
        // New readers go with the new host: their cursors, channels and snapshots belong to the
        // packets of one tap and would not fit another. This matters because some tests run SetUp
        // again for each case.
        for (auto& client : clients)
            client = std::make_unique<TestClient>();
        engine().cleanUp();
        engine().players.resize(4);
        giveEngineLevel(engine(), 3).isServerSide = true;
        engine().runStarting = false;
        engine().inIntermission = false;
        // Past the first 30 frames' limit on full updates of an earlier connection.
        host->server.clock = 1000;
    }

    Server& server() { return host->server; }
    GameEngine& engine() { return *host->server.gameEngine; }
    Level& level() { return *engine().currLevel; }
    ClientData& record(int slot) { return *server().clientData[static_cast<size_t>(slot)]; }

    std::shared_ptr<Thing> addThing(float px, float py)
    {
        auto thing = std::make_shared<Thing>(px, py);
        std::shared_ptr<Entity> entity = thing;
        level().addEntity(entity);
        return thing;
    }
    // Takes the entity out of the engine's list directly. The object lives on through the caller's
    // pointer, so its netId can still be read. Pass a pointer held outside that list, because the
    // erase moves the list's elements before entity is used again.
    void remove(const std::shared_ptr<Entity>& entity)
    {
        auto& list = engine().entities;
        list.erase(std::remove(list.begin(), list.end(), entity), list.end());
        entity->setLevel(nullptr);
    }
    // One network pass's update for the slot, as its client reads it; nothing when nothing was sent.
    std::optional<Update> update(int slot = 0, bool headerOnly = false)
    {
        server().sendGameState(static_cast<uint8_t>(slot), headerOnly);
        // A large update leaves in fragments. The rest are sent right away, since the client would
        // otherwise hold an unfinished message and the test would take it for an update that was
        // not sent.
        while (record(slot).netchan.unsentFragments)
            record(slot).netchan.transmitNextFragment();
        return clients[slot]->take(host->sent, slot);
    }
    // The client acknowledges the update (as its next input would).
    void ack(const Update& u, int slot = 0) { record(slot).ackedSnapshot = u.frame; }

    std::unique_ptr<TappedServer> host;
    FakeClient joined[2];
    std::unique_ptr<TestClient> clients[2];
};

TEST_F(ServerGameStateTest, TheHeaderCarriesTheRunsSharedState)
{
    // The set function prepares the engine once, then check sees two updates made from that state,
    // one header-only and one with entities. Header fields must therefore be the same in both.
    struct Case {
        const char* what;
        std::function<void(ServerGameStateTest&)> set;
        std::function<void(const Update&)> check;
    };
    const Case cases[] = {
        { "a floor of the rising-water tower",
            [](ServerGameStateTest& t) {
                t.level().levelType = 5;
                t.level().waterLine = 41.25f;
                t.level().risingWaterTriggered = true;
                // More than 16 bits can hold. The value must be limited to 65535; cutting off the
                // upper bits instead would give 4464.
                t.engine().gold = 70000;
                t.engine().experience = 57;
                t.level().cutscene.scene = Cutscene::Scene::VICTORY_ENDING;
                t.level().activeBosses.insert(t.addThing(1.f, 1.f));
            },
            [](const Update& u) {
                EXPECT_TRUE(u.playing);
                EXPECT_FALSE(u.intermission);
                EXPECT_TRUE(u.risingWater);
                EXPECT_TRUE(u.waterStopped);
                EXPECT_EQ(u.waterLine, 41.25f);
                EXPECT_EQ(u.gold, 65535) << "gold is limited to 16 bits";
                EXPECT_EQ(u.partyExperience, 57);
                EXPECT_EQ(u.scene, 3);
                EXPECT_TRUE(u.bossFlag);
                EXPECT_TRUE(u.slots.empty());
            } },
        { "another act's floor has no water fields", [](ServerGameStateTest& t) { t.level().levelType = 2; },
            [](const Update& u) {
                EXPECT_TRUE(u.playing);
                EXPECT_FALSE(u.risingWater);
                EXPECT_FALSE(u.bossFlag);
            } },
        { "an intermission", [](ServerGameStateTest& t) { t.engine().inIntermission = true, t.level().levelType = 5; },
            [](const Update& u) {
                EXPECT_FALSE(u.playing);
                EXPECT_TRUE(u.intermission);
                EXPECT_FALSE(u.risingWater);
            } },
        { "the start camp", [](ServerGameStateTest& t) { t.engine().runStarting = true; },
            [](const Update& u) {
                EXPECT_FALSE(u.playing);
                EXPECT_FALSE(u.intermission);
                EXPECT_FALSE(u.campFarSide);
            } },
        { "the far side of the start camp",
            [](ServerGameStateTest& t) {
                t.engine().runStarting = true;
                t.engine().startCampSide = false;
            },
            [](const Update& u) {
                EXPECT_FALSE(u.playing);
                EXPECT_TRUE(u.campFarSide);
            } },
        { "a lost run: every slot's menu and the fatal hits of the players",
            [](ServerGameStateTest& t) {
                t.engine().gameOver = true;
                t.engine().fadeOut = true;
                t.engine().score = 1234;
                // The dead player sits in seat 2 but is made the player of client 0. The two are
                // told apart by the result: the fatal hit appears in slot 2's record, while the
                // player level in the header comes from the client's own record.
                auto dead = seatPlayer(t.engine(), 2);
                dead->lastDamageSourceType = 10;
                dead->lastDamageType = 4;
                t.engine().playerMenus[1]->endState = END_LEAVING_GAME_OVER;
                t.server().clientData[0]->player = dead;
                dead->experienceLevel = 9;
            },
            [](const Update& u) {
                EXPECT_TRUE(u.runLost);
                EXPECT_FALSE(u.runEnded);
                EXPECT_TRUE(u.fadeOut);
                const std::vector<SlotRecord> slots
                    = { { false, false, 0, 0 }, { true, false, 0, 0 }, { false, true, 10, 4 }, { false, false, 0, 0 } };
                EXPECT_EQ(u.slots, slots);
                EXPECT_EQ(u.score, 1234);
                EXPECT_EQ(u.playerLevel, 9) << "the level of this client's own player";
            } },
        { "a won run with the good ending",
            [](ServerGameStateTest& t) {
                t.engine().victoryRecorded = true;
                // With gameOver set as well, the update must still take the form of a won run,
                // with only the menu bit for each slot.
                t.engine().gameOver = true;
                t.level().goodEnding = true;
                t.engine().score = 99;
                // Seating a player does not tie it to the client's record, so the player level
                // stays 0. Slot 0's record stays empty too, as a won run carries no player fields.
                seatPlayer(t.engine(), 0);
                t.engine().playerMenus[3]->endState = END_LEAVING_GAME_OVER;
            },
            [](const Update& u) {
                EXPECT_TRUE(u.runEnded);
                EXPECT_TRUE(u.levelFlag);
                const std::vector<SlotRecord> slots = { {}, {}, {}, { true, false, 0, 0 } };
                EXPECT_EQ(u.slots, slots) << "a won run sends only the menus";
                EXPECT_EQ(u.score, 99);
                EXPECT_EQ(u.playerLevel, 0) << "this client has no player";
            } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new server for each case, so that flags such as gameOver do not carry over and slot 0
        // has no full update waiting to be acknowledged.
        TearDown();
        SetUp();
        c.set(*this);
        // The header-only update goes first. It does not start the wait between full updates, so
        // the second one is sent straight after it.
        for (bool headerOnly : { true, false }) {
            const std::optional<Update> u = update(0, headerOnly);
            ASSERT_TRUE(u);
            EXPECT_EQ(u->headerOnly, headerOnly);
            EXPECT_EQ(u->serverTime, server().clock);
            EXPECT_FALSE(u->overflowed);
            EXPECT_EQ(u->listEnded, !headerOnly);
            c.check(*u);
        }
    }
}

TEST_F(ServerGameStateTest, ANewClientGetsEveryEntityThenOnlyWhatChanged)
{
    auto still = addThing(10.f, 20.f);
    auto mover = addThing(30.f, 40.f);
    auto leaving = addThing(50.f, 60.f);
    auto champion = std::make_shared<TestMonster>(EntityType::BAT);
    champion->championLevel = 2;
    // Together with the champion level this sets two bits of specialFlags, hence the 3 expected
    // below.
    champion->fadesWhenDead = true;
    std::shared_ptr<Entity> asEntity = champion;
    level().addEntity(asEntity);
    // A kind clients never make stays on the server.
    std::shared_ptr<Entity> effect = std::make_shared<TestEntity>(EntityType::SPECIAL_EFFECT, 0.f, 0.f);
    level().addEntity(effect);

    const std::optional<Update> full = update();
    ASSERT_TRUE(full);
    EXPECT_EQ(full->deltaNum, 0);
    EXPECT_TRUE(logContains("Sending client 0 a full update. (" + std::to_string(full->frame) + ")"));
    // Still, mover, leaving and the champion. The special effect is in the level as well but gets
    // no place in the update.
    ASSERT_EQ(full->entities.size(), 4u) << "only networked entities";
    for (const auto& e : std::vector<std::shared_ptr<Entity>> { still, mover, leaving, champion }) {
        ASSERT_GE(e->netId, 0);
        const EntityState* s = full->find(e->netId);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->x, e->x);
        EXPECT_EQ(s->y, e->y);
        EXPECT_EQ(s->type, static_cast<int32_t>(e->type));
    }
    EXPECT_EQ(full->find(champion->netId)->specialFlags, 3) << "fades when dead + champion";
    EXPECT_EQ(full->find(still->netId)->specialFlags, 0);

    ack(*full);
    // States are taken once per clock value. Without this step the mover's earlier state would be
    // used again and its new x would not show.
    server().clock += 50000;
    mover->x = 31.5f;
    remove(leaving);
    auto arriving = addThing(70.f, 80.f);
    const std::optional<Update> delta = update();
    ASSERT_TRUE(delta);
    EXPECT_EQ(delta->deltaNum, delta->frame - full->frame);
    ASSERT_TRUE(delta->baseKnown);
    EXPECT_TRUE(delta->listEnded);
    // Still four: one left and one arrived.
    EXPECT_EQ(delta->entities.size(), 4u);
    EXPECT_EQ(delta->find(mover->netId)->x, 31.5f);
    EXPECT_EQ(delta->find(leaving->netId), nullptr) << "removed";
    ASSERT_NE(delta->find(arriving->netId), nullptr);
    EXPECT_EQ(delta->find(arriving->netId)->x, 70.f);
    EXPECT_EQ(delta->find(still->netId)->x, 10.f);
    EXPECT_NE(arriving->netId, leaving->netId) << "a freed id waits";
    // Only what changed is named: the still entity and the champion keep their base states.
    EXPECT_EQ(delta->listed.size(), 3u);

    // The second client, which acknowledged nothing, is sent everything against nothing.
    const std::optional<Update> other = update(1);
    ASSERT_TRUE(other);
    EXPECT_EQ(other->deltaNum, 0);
    EXPECT_EQ(other->entities.size(), 4u);
}

TEST_F(ServerGameStateTest, EachEntityIsSerialisedOncePerServerClock)
{
    auto thing = addThing(1.f, 2.f);
    const std::optional<Update> first = update(0);
    ASSERT_TRUE(first);
    ASSERT_TRUE(update(1));
    EXPECT_EQ(thing->stateReads, 1) << "two clients, one clock value";
    // The clock stands still, so this change must stay hidden: the next update still says 1, and 5
    // appears only once the clock has moved by 1.
    thing->x = 5.f;
    // Without this the next update would be another full one, and the wait between full updates
    // would hold it back.
    ack(*first);
    std::optional<Update> u = update(0);
    ASSERT_TRUE(u);
    EXPECT_EQ(thing->stateReads, 1);
    EXPECT_EQ(u->find(thing->netId)->x, 1.f) << "the state taken at this clock value";
    ack(*u);
    server().clock += 1;
    u = update(0);
    ASSERT_TRUE(u);
    EXPECT_EQ(thing->stateReads, 2);
    EXPECT_EQ(u->find(thing->netId)->x, 5.f);
}

TEST_F(ServerGameStateTest, AFreedIdGoesToAnotherEntityOnlyAfterTenSeconds)
{
    // The clock counts microseconds, so 10000000 is ten seconds. The rows on either side of it
    // show that the limit itself already counts as long enough.
    struct Case {
        const char* what;
        int64_t wait;
        bool reused;
    };
    const Case cases[] = {
        { "at once", 0, false },
        { "9.999999 s later", 9999999, false },
        { "10 s later", 10000000, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        auto first = addThing(1.f, 1.f);
        auto second = addThing(2.f, 2.f);
        ASSERT_TRUE(update());
        const int32_t freed = first->netId;
        remove(first);
        // Slot 1 is used because slot 0 has just had a full update it did not acknowledge and
        // would get nothing. After this pass the server no longer lists the removed entity's id,
        // and the wait below is counted from this clock value.
        ASSERT_TRUE(update(1));
        EXPECT_TRUE(server().netIdEntities.count(second->netId));
        EXPECT_FALSE(server().netIdEntities.count(freed));
        server().clock += c.wait;
        auto next = addThing(3.f, 3.f);
        // Slot 1 has acknowledged nothing either. Setting the frame of its last full update back
        // to 0 lets another go at once.
        record(1).lastFullUpdateFrame = 0;
        ASSERT_TRUE(update(1));
        EXPECT_EQ(next->netId == freed, c.reused) << next->netId;
        EXPECT_NE(next->netId, second->netId);
    }
}

// Ids run from 1 to 1022: a player's state reads an item id of 0 as "no item", so 0 is never given.
TEST_F(ServerGameStateTest, WithEveryIdUsedOnceAFreedIdIsTakenAtOnce)
{
    std::vector<std::shared_ptr<Thing>> things;
    for (int i = 0; i < Snapshot::MAX_ENTITIES - 1; ++i)
        things.push_back(addThing(static_cast<float>(i), 0.f));
    ASSERT_TRUE(update());
    // The 1022 things have ids 1 to 1022, yet the size is 1023: it is one more than the ids handed
    // out, as 0 is not given to any of them.
    EXPECT_EQ(server().netIdUsed.size(), 1023u);
    EXPECT_EQ(things.front()->netId, 1);
    EXPECT_EQ(things.back()->netId, 1022);
    EXPECT_TRUE(std::none_of(things.begin(), things.end(), [](const auto& t) { return t->netId == 0; }));
    const int32_t freed = things[500]->netId;
    remove(things[500]);
    record(0).lastFullUpdateFrame = 0;
    // This pass lets the server see that the entity is gone before newcomers ask for an id.
    ASSERT_TRUE(update());
    auto late = addThing(-1.f, -1.f);
    // Two newcomers compete for one id. The first takes the freed one although the clock has not
    // moved at all, and the second is left with -1.
    auto later = addThing(-2.f, -2.f);
    record(0).lastFullUpdateFrame = 0;
    const std::optional<Update> u = update();
    ASSERT_TRUE(u);
    EXPECT_EQ(late->netId, freed);
    EXPECT_TRUE(
        logContains("Reached end of maximum entities. netIdUsed.size(): 1023.  Resorting to recently freed netIds."));
    EXPECT_EQ(later->netId, -1) << "no room left";
    EXPECT_TRUE(logContains("Failed to find a valid entity netId."));
    // The 1021 things that stayed and the one newcomer that got an id; the other is left out of
    // the update.
    EXPECT_EQ(u->entities.size(), 1022u);
    EXPECT_EQ(u->find(0), nullptr);
    EXPECT_EQ(u->find(freed)->x, -1.f);
}

TEST_F(ServerGameStateTest, AnEntityBackWithAnIdAnotherHoldsGetsItsOwn)
{
    auto a = addThing(1.f, 1.f);
    auto b = addThing(2.f, 2.f);
    ASSERT_TRUE(update());
    auto stale = addThing(3.f, 3.f);
    // Gives the third thing a proper id of its own, which the next line then overwrites with a's
    // to create the clash.
    ASSERT_TRUE(update(1));
    stale->netId = a->netId; // an id it carried before it left the world, given away since
    server().clock += 1;
    record(1).lastFullUpdateFrame = 0;
    // Together with the line above this makes the next update a full one, so both holders of the
    // id have to appear in it under different numbers.
    record(1).ackedSnapshot = 0;
    const std::optional<Update> u = update(1);
    ASSERT_TRUE(u);
    EXPECT_NE(stale->netId, a->netId);
    EXPECT_NE(stale->netId, b->netId);
    EXPECT_EQ(u->entities.size(), 3u);
    EXPECT_EQ(u->find(a->netId)->x, 1.f);
    EXPECT_EQ(u->find(stale->netId)->x, 3.f);
}

TEST_F(ServerGameStateTest, WithoutAnAcknowledgementAFullUpdateGoesAtMostEvery30Frames)
{
    addThing(1.f, 1.f);
    const std::optional<Update> first = update();
    ASSERT_TRUE(first);
    int32_t sent = 0;
    // The 29 updates after the first are held back. Each still uses up a frame number, so the
    // wait, which is measured in frames, runs down although nothing is sent.
    for (int i = 1; i < 30; ++i) {
        const int32_t before = record(0).netchan.outgoingSequence;
        sent += update() ? 1 : 0;
        EXPECT_EQ(record(0).netchan.outgoingSequence, before + 1) << "the frame number is used up";
    }
    EXPECT_EQ(sent, 0);
    const std::optional<Update> header = update(0, true);
    ASSERT_TRUE(header) << "a header-only update is not held back";
    const std::optional<Update> again = update();
    ASSERT_TRUE(again);
    EXPECT_EQ(again->deltaNum, 0);
    // After the first update, frames 1 to 29 are the ones held back, 30 is the header-only one and
    // 31 is this full update.
    EXPECT_EQ(again->frame - first->frame, 31);

    // A new connection's frames start again from 1: the frame of the earlier connection's last full update
    // does not hold the first one back.
    record(0).netchan.reset();
    ASSERT_GT(record(0).lastFullUpdateFrame, record(0).netchan.outgoingSequence);
    const size_t before = host->sentOfType(SV_GAME_UPDATE).size();
    // Sent without the update helper and counted on the tap, because only the server's end of the
    // channel was reset and the client's end still stands at the earlier sequence.
    server().sendGameState(0, false);
    EXPECT_EQ(host->sentOfType(SV_GAME_UPDATE).size(), before + 1);
    EXPECT_EQ(record(0).lastFullUpdateFrame, 1);
}

// A full update that went before the client had its level is no use to it (a rejoiner's first comes before it
// asks for the level): once it has loaded the level it was sent, its full update goes at once, and only then.
TEST_F(ServerGameStateTest, AClientThatHasLoadedItsLevelGetsItsFullUpdateAtOnce)
{
    addThing(1.f, 1.f);
    ASSERT_TRUE(update());
    // Asking for the level marks it as not loaded, and the acknowledgement below marks it as
    // loaded. That change is what ends the wait, which is why repeating the acknowledgement later
    // has no effect.
    host->send(joined[0], CL_REQUEST_LEVEL_INFO);
    ASSERT_FALSE(record(0).loadedLevel);
    EXPECT_FALSE(update()) << "still within the wait after an unacknowledged full update";
    host->send(joined[0], CL_LEVEL_ACK);
    ASSERT_TRUE(record(0).loadedLevel);
    const std::optional<Update> full = update();
    ASSERT_TRUE(full);
    EXPECT_EQ(full->deltaNum, 0);
    host->send(joined[0], CL_LEVEL_ACK);
    EXPECT_FALSE(update()) << "a second acknowledgement of the same level does not cut the wait again";
}

TEST_F(ServerGameStateTest, AnAcknowledgementTheServerCannotUseGivesAFullUpdate)
{
    auto thing = addThing(1.f, 1.f);
    const std::optional<Update> first = update();
    ASSERT_TRUE(first);
    struct Case {
        const char* what;
        std::function<int32_t(int32_t next)> acked;
    };
    // Frames are given relative to the next one to be sent. A frame ahead would be a base in the
    // future, and the next frame itself would give a distance of 0. With the lowest value the
    // plain difference does not even fit into 32 bits.
    const Case cases[] = {
        { "a frame never sent (its ring slot unused)", [](int32_t next) { return next + 5; } },
        { "the frame being built", [](int32_t next) { return next; } },
        { "a negative frame", [](int32_t) { return -7; } },
        { "the lowest frame", [](int32_t) { return std::numeric_limits<int32_t>::min(); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        record(0).ackedSnapshot = c.acked(record(0).netchan.outgoingSequence);
        // Lifts the wait, so that a missing update could only come from how the acknowledgement is
        // handled.
        record(0).lastFullUpdateFrame = 0;
        server().clock += 1;
        const std::optional<Update> u = update();
        ASSERT_TRUE(u);
        EXPECT_EQ(u->deltaNum, 0);
        EXPECT_NE(u->find(thing->netId), nullptr);
    }
}

TEST_F(ServerGameStateTest, ABaseMoreThan31FramesBackIsLoggedAndStillUsed)
{
    auto thing = addThing(1.f, 1.f);
    const std::optional<Update> first = update();
    ASSERT_TRUE(first);
    ack(*first);
    // Other messages on the channel take frame numbers too.
    for (int i = 0; i < 40; ++i)
        server().sendServerMessage("hello");
    thing->x = 2.f;
    server().clock += 1;
    const std::optional<Update> u = update();
    ASSERT_TRUE(u);
    // The 40 chat messages used 40 frame numbers and the update itself uses one more. The distance
    // still fits the 8 bits it is sent in.
    EXPECT_EQ(u->deltaNum, 41);
    EXPECT_TRUE(logContains("deltaNum is > 31."));
    ASSERT_TRUE(u->baseKnown);
    EXPECT_EQ(u->find(thing->netId)->x, 2.f);
}

// The client's own player stands at one end of a long floor with crates near it and at the other end: a near
// crate's move goes out in the next update exactly, a far crate's small move waits for its turn (a few updates
// at most) and goes in whole pixels, and a far crate thrown a long way goes at once. A client without a player
// of its own gets everything exactly.
TEST_F(ServerGameStateTest, AClientsFarEntitiesWaitTheirTurnWhileNearOnesGoAtOnce)
{
    engine().currLevel = std::make_unique<Level>(1, 1, 200, 12, 0);
    level().floor = 3;
    // The new level must share the engine's entity list; otherwise entities added through the
    // level would not be among those the engine holds.
    level().setEntities(&engine().entities);
    level().isServerSide = true;
    auto crate = [this](float px) {
        EntityFactory::Making making;
        making.x = px;
        making.y = 100.f;
        making.level = &level();
        making.argument = Doodad::DOODAD_CRATE;
        std::shared_ptr<Entity> made = EntityFactory::getKind(EntityType::DOODAD).make(making);
        level().addEntity(made);
        return made;
    };
    auto own = seatPlayer(engine(), 0);
    // Only client 0 gets a player. Client 1 sees the same crates without a point to measure
    // distance from, and so serves as the exact comparison.
    record(0).player = own;
    const std::shared_ptr<Entity> near = crate(own->x + 60.f);
    const std::shared_ptr<Entity> far = crate(own->x + 2800.f);
    ASSERT_TRUE(near->networked && far->networked);

    std::optional<Update> u[2] = { update(0), update(1) };
    ASSERT_TRUE(u[0] && u[1]);
    near->x += 1.25f;
    far->x += 1.25f;
    std::optional<Update> waited;
    int32_t updates = 0;
    for (; updates < EntityListWriter::FAR_REFRESH_UPDATES; ++updates) {
        for (int slot : { 0, 1 }) {
            // Acknowledging on each pass keeps both clients on deltas with a known base. A full
            // update would bring the far crate early and hide the waiting.
            ack(*u[slot], slot);
            server().clock += 1;
            u[slot] = update(slot);
            ASSERT_TRUE(u[slot]);
            ASSERT_TRUE(u[slot]->baseKnown);
            EXPECT_EQ(u[slot]->find(near->netId)->x, near->x) << "a near crate's move, exactly";
        }
        EXPECT_EQ(u[1]->find(far->netId)->x, far->x) << "the client without a player sees everything near";
        // The far crate's first position went out rounded, and far->x - 1.25 is where it started.
        // A move of more than one pixel changes the rounded value for certain, so any difference
        // here means its turn has come.
        if (u[0]->find(far->netId)->x != std::round(far->x - 1.25f))
            break;
    }
    // Leaving the loop by the break keeps the count below the limit; running through to the end
    // would make the two equal.
    EXPECT_LT(updates, EntityListWriter::FAR_REFRESH_UPDATES) << "the far crate's turn came";
    EXPECT_EQ(u[0]->find(far->netId)->x, std::round(far->x)) << "in whole pixels";

    // The far crate has just been sent, so its next turn is not due. One single update must carry
    // the throw all the same.
    far->x += 200.f;
    ack(*u[0]);
    server().clock += 1;
    u[0] = update(0);
    ASSERT_TRUE(u[0]);
    EXPECT_EQ(u[0]->find(far->netId)->x, std::round(far->x)) << "a long throw goes at once";
}

// A sound near the client's player arrives in whole pixels (it plays where it arrives); a client without a player
// of its own gets it exactly.
TEST_F(ServerGameStateTest, ANearEffectArrivesInWholePixels)
{
    engine().currLevel = std::make_unique<Level>(1, 1, 40, 12, 0);
    level().setEntities(&engine().entities);
    level().isServerSide = true;
    auto own = seatPlayer(engine(), 0);
    record(0).player = own;
    const sf::Vector2f place(own->x + 40.3f, own->y - 10.6f);
    std::shared_ptr<Entity> sound = makeSoundNetEvent("misc/land_in_water.wav", place, NetEvent::NO_ORIGINATOR);
    level().addEntity(sound);
    ASSERT_TRUE(sound->networked);
    // Each slot gets its first update here, which is a full one, so the rounding applies to new
    // entities as well as to changes.
    for (int slot : { 0, 1 }) {
        const std::optional<Update> u = update(slot);
        ASSERT_TRUE(u);
        const EntityState* s = u->find(sound->netId);
        ASSERT_NE(s, nullptr) << slot;
        EXPECT_EQ(s->x, slot == 0 ? std::round(place.x) : place.x) << slot;
        EXPECT_EQ(s->y, slot == 0 ? std::round(place.y) : place.y) << slot;
    }
}

// More entities and item events than one message holds: the update stays sendable and readable, ends its entity
// list, and what was left out arrives later.
TEST_F(ServerGameStateTest, AnUpdateTooBigForOneMessageLeavesTheRestForTheNext)
{
    std::vector<std::shared_ptr<Thing>> things;
    // Takes up the ids from FIRST_NET_ID on, 1022 entities in all.
    for (int i = 0; i < Snapshot::MAX_ENTITIES - Server::FIRST_NET_ID; ++i) {
        auto t = addThing(static_cast<float>(i) + 0.37f, -static_cast<float>(i) * 1.5f - 0.11f);
        t->vx = 0.01f * static_cast<float>(i + 1);
        t->vy = -0.02f * static_cast<float>(i + 1);
        t->hp = 3.3f;
        // Positions, speeds and flags differ from one thing to the next, so each state needs many
        // bits and the list cannot fit into one message. The product wraps around, which is well
        // defined for unsigned numbers.
        t->entityState.flags = 0x9e3779b9u * static_cast<uint32_t>(i + 1);
        t->entityState.flags2 = 0x85ebca6bu * static_cast<uint32_t>(i + 1);
        things.push_back(t);
    }
    for (unsigned slot = 0; slot < 4; ++slot) {
        auto player = seatPlayer(engine(), slot);
        // The things already need the ids there are. A networked player would compete with them
        // and spoil the count of 1022.
        player->networked = false;
        // More than the 255 that an 8-bit count can express, so even with plenty of room part of
        // them has to wait.
        for (int i = 0; i < 300; ++i) {
            NetItemEvent e;
            e.id = static_cast<uint16_t>(i);
            e.equipped = i % 2 == 0;
            player->inventory.netItemEvents.push_back(e);
        }
    }

    std::optional<Update> u = update();
    ASSERT_TRUE(u);
    EXPECT_LT(u->bytes, Netchan::MAX_MESSAGE_SIZE);
    EXPECT_FALSE(u->overflowed);
    EXPECT_TRUE(u->listEnded);
    EXPECT_GT(u->entities.size(), 0u);
    EXPECT_LT(u->entities.size(), 1022u);
    EXPECT_TRUE(logContains("entities wait for the next one."));
    // The entities took the room: the item events wait, each list present and cut to what fits.
    ASSERT_EQ(u->itemEvents.size(), 4u);
    for (const auto& events : u->itemEvents) {
        ASSERT_TRUE(events);
        // Fewer than 255 shows that the lack of room cut the list, not the limit of its count.
        EXPECT_LT(events->size(), 255u);
    }
    EXPECT_TRUE(logContains("netItemEvents for player 3 wait for the next update."));
    for (unsigned slot = 0; slot < 4; ++slot)
        EXPECT_EQ(engine().players[slot]->inventory.netItemEvents.size(), 300u) << "events stay pending";

    // Acknowledged updates bring the rest as new entities until the client has all of them, with their states.
    size_t previous = u->entities.size();
    for (int pass = 0; pass < 20 && u->entities.size() < 1022u; ++pass) {
        // The entities the client already has become the base, so the next update can spend its
        // room on those still left out. Without the acknowledgement it would start again from
        // nothing.
        ack(*u);
        server().clock += 1;
        u = update();
        ASSERT_TRUE(u);
        ASSERT_TRUE(u->baseKnown);
        ASSERT_TRUE(u->listEnded);
        ASSERT_FALSE(u->overflowed);
        EXPECT_LT(u->bytes, Netchan::MAX_MESSAGE_SIZE);
        // Each pass has to bring something new. A server that kept choosing the same entities
        // would fail here and not just run out of passes.
        EXPECT_GT(u->entities.size(), previous);
        previous = u->entities.size();
    }
    ASSERT_EQ(u->entities.size(), 1022u);
    // The fractions must arrive unrounded: the seated players are not tied to the client's record,
    // so for this client nothing counts as far away.
    for (const auto& t : things) {
        const EntityState* s = u->find(t->netId);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->x, t->x);
        EXPECT_EQ(s->flags2, t->entityState.flags2);
    }

    // With the entities unchanged the item events get the room: each player's oldest 255, in order.
    ack(*u);
    server().clock += 1;
    u = update();
    ASSERT_TRUE(u);
    ASSERT_FALSE(u->overflowed);
    EXPECT_LT(u->bytes, Netchan::MAX_MESSAGE_SIZE);
    ASSERT_EQ(u->itemEvents.size(), 4u);
    for (const auto& events : u->itemEvents) {
        ASSERT_TRUE(events);
        // Four lists of 255 events with 83 bits each take about 10.6 KB, which fits now that the
        // entity list is nearly empty. The other 45 of each player's 300 do not fit the count.
        ASSERT_EQ(events->size(), 255u);
        for (size_t i = 0; i < events->size(); ++i) {
            EXPECT_EQ((*events)[i].id, static_cast<int32_t>(i));
            EXPECT_EQ((*events)[i].equipped, i % 2 == 0);
            // The test left item and target as NetItemEvent sets them. They arrive as -1, so the
            // 32-bit fields keep their sign.
            EXPECT_EQ((*events)[i].item, -1);
            EXPECT_EQ((*events)[i].target, -1);
        }
    }
}

} // namespace

// A client whose connection lags (graded BAD or TERRIBLE) gets its full update in one datagram and the rest as
// arrivals in updates of at most two, once it has acknowledged that; any other client gets its full update whole.
TEST_F(ServerGameStateTest, ALaggingClientsUpdatesGoInOneDatagramOrTwo)
{
    std::vector<std::shared_ptr<Thing>> things;
    // Enough entities with uneven values to fill more than two datagrams, yet few enough for a
    // single fragmented message.
    for (int i = 0; i < 200; ++i) {
        auto t = addThing(static_cast<float>(i) + 0.37f, -static_cast<float>(i) * 1.5f - 0.11f);
        t->vx = 0.01f * static_cast<float>(i + 1);
        t->entityState.flags = 0x9e3779b9u * static_cast<uint32_t>(i + 1);
        things.push_back(t);
    }
    for (const int32_t grade :
        { ClientData::CONNECTION_GOOD, ClientData::CONNECTION_BAD, ClientData::CONNECTION_TERRIBLE }) {
        SCOPED_TRACE(grade);
        record(0).connectionState = grade;
        // The three grades share one server. Clearing the acknowledgement and the frame of the
        // last full update makes each of them begin with a full update again.
        record(0).ackedSnapshot = 0;
        record(0).lastFullUpdateFrame = 0;
        std::optional<Update> u = update();
        ASSERT_TRUE(u);
        ASSERT_EQ(u->deltaNum, 0);
        EXPECT_TRUE(u->listEnded);
        // The contrast to the lagging grades: the update reaches the size at which more than one
        // fragment is needed, and it carries all 200 things at once.
        if (grade == ClientData::CONNECTION_GOOD) {
            EXPECT_GE(u->bytes, Netchan::FRAGMENT_SIZE);
            EXPECT_EQ(u->entities.size(), things.size());
            continue;
        }
        // Strictly less than one fragment, so nothing has to be joined; the price is that part of
        // the entities is missing and has to follow.
        EXPECT_LT(u->bytes, Netchan::FRAGMENT_SIZE);
        EXPECT_GT(u->entities.size(), 0u);
        EXPECT_LT(u->entities.size(), things.size());
        // Remembers whether one of the later updates outgrew a single datagram. Without this check
        // a server that kept to one datagram after the acknowledgement would pass as well.
        bool fullSized = false;
        for (int pass = 0; pass < 10 && u->entities.size() < things.size(); ++pass) {
            ack(*u);
            server().clock += 1;
            u = update();
            ASSERT_TRUE(u);
            ASSERT_TRUE(u->baseKnown);
            ASSERT_GT(u->deltaNum, 0);
            EXPECT_LT(u->bytes, 2 * Netchan::FRAGMENT_SIZE);
            fullSized = fullSized || u->bytes >= Netchan::FRAGMENT_SIZE;
        }
        EXPECT_TRUE(fullSized) << "the two datagrams are used";
        ASSERT_EQ(u->entities.size(), things.size());
        // Arriving in pieces must not cost accuracy: positions and flags are compared exactly with
        // the things themselves.
        for (const auto& t : things) {
            const EntityState* s = u->find(t->netId);
            ASSERT_NE(s, nullptr);
            EXPECT_EQ(s->x, t->x);
            EXPECT_EQ(s->flags, t->entityState.flags);
        }
    }
}
