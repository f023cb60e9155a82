/*
 * Drives a server's network pass, its direct send calls and its game step, then checks the
 * messages recorded by the tap and the state left behind. NetworkServer joins fake clients and can
 * give them players; pass() sets the clock and runs one network pass, so time moves only when a
 * test says so. Changes queued on the level, a client record or a player come out as messages in
 * `sent`, and Reader decodes those field by field in the order they were written. The built-in
 * world must be registered before a NetworkServer is made, which the fixture's SetUp does.
 */
#include "net/ServerTestKit.h"

#include "entity/EntityFactory.h"
#include "entity/StatusEffect.h"
#include "items/Inventory.h"
#include "items/Item.h"
#include "items/NetItemEvent.h"
#include "level/Level.h"
#include "level/RoomDatabase.h"
#include "player/Player.h"
#include "resources/ResourceManager.h"
#include "ui/PlayerMenu.h"
#include "input/Input.h"
#include "support/TempFolderTest.h"

#include <gtest/gtest.h>

#include <bit>
#include <memory>
#include <vector>

namespace {

using namespace server_test;

// The server's game builds its start camp from the built-in world: each test gets it, in a folder of its own.
class ServerNetworkLogicTest : public TempFolderTest {
protected:
    // Loads the room database once for the whole suite; the tests share this one object through
    // the static pointer instead of reading rooms.json again.
    static void SetUpTestSuite()
    {
        world = std::make_shared<RoomDatabase>(true, std::string(TARNVEL_RUN_DIR) + "/rooms.json");
    }
    static void TearDownTestSuite() { world.reset(); }
    void SetUp() override
    {
        // The base class prepares the temporary folder before the world is registered; TearDown
        // undoes the two in reverse.
        TempFolderTest::SetUp();
        ResourceManager::setBuiltInRoomDatabase(world);
    }
    void TearDown() override
    {
        // Unregisters the world so that the resource manager keeps no reference to it after the
        // test; the suite's own pointer still holds it for the next one.
        ResourceManager::setBuiltInRoomDatabase(nullptr);
        TempFolderTest::TearDown();
    }
    static std::shared_ptr<RoomDatabase> world;
};

// A static member that is not inline needs this one definition outside the class; it stays null
// until SetUpTestSuite fills it.
std::shared_ptr<RoomDatabase> ServerNetworkLogicTest::world;

// A message from the tap for reading, its cursor after the type byte.
struct Reader {
    Message m;
    explicit Reader(const Sent& sent)
        : m(sent.bytes.data(), static_cast<int32_t>(sent.bytes.size()))
    {
        // Skips the two 32-bit words and the type byte in front of the payload. The flag passed to
        // readBits has to match the one used in writing, or the cursor ends up in the wrong place
        // for the fields after it.
        m.readBits(32, true);
        m.readBits(32, true);
        m.readBits(8);
    }
    int32_t bits(int32_t n) { return m.readBits(n); }
    // Floats travel as their 32-bit pattern, so the integer is reinterpreted rather than
    // converted, and tests can compare with exact equality.
    float real() { return std::bit_cast<float>(m.readBits(32)); }
};

// A tapped server with remote clients in slots 0 to count - 1, each with a player in the server's game.
struct NetworkServer : TappedServer {
    std::vector<FakeClient> clients;

    explicit NetworkServer(int count, bool withPlayers = true)
    {
        for (int i = 0; i < count; ++i) {
            FakeClient c;
            c.address = sf::IpAddress(10, 0, 0, static_cast<uint8_t>(i + 1));
            c.port = 4000;
            clients.push_back(c);
            join(clients.back());
            if (withPlayers)
                givePlayer(i);
        }
        // Forgets the traffic of the joins, so that a test counts only messages it caused itself.
        sent.clear();
    }
    GameEngine& engine() { return *server.gameEngine; }
    Level& level() { return *engine().currLevel; }
    ClientData& record(int slot) { return *server.clientData[static_cast<size_t>(slot)]; }
    Player& player(int slot) { return *engine().players[static_cast<size_t>(slot)]; }

    // Registers one player in the three places the server looks: the level's entities, the
    // engine's slot and the client record. Players stand 32 units apart, slot 0 at x = 64 and slot
    // 1 at x = 96.
    void givePlayer(int slot)
    {
        auto player = std::make_shared<Player>(&level(), 64.f + 32.f * static_cast<float>(slot), 64.f, CLASS_KNIGHT, 0);
        player->playerIndex = static_cast<uint8_t>(slot);
        std::shared_ptr<Entity> entity = player;
        level().addEntity(entity);
        engine().players[static_cast<size_t>(slot)] = player;
        record(slot).player = player;
        // The slot's client sends input: its controller is there (a stage without it lets the player go).
        server.input->controllers[static_cast<size_t>(slot)].enabled = true;
    }
    // One network pass at the time; every client spoke just now unless it is listed as silent.
    void pass(int64_t time, std::vector<int> silent = {})
    {
        // The clock is set first, and the receive times below are stamped with the same value, so
        // an active client that is not silent has been quiet for exactly zero time. A silent one
        // keeps its older stamp and can time out. Empty and inactive slots are passed over.
        server.clock = time;
        for (int i = 0; i < Server::MAX_CLIENTS; ++i) {
            ClientData* r = server.clientData[static_cast<size_t>(i)].get();
            if (r && r->active && std::find(silent.begin(), silent.end(), i) == silent.end())
                r->netchan.lastReceiveTime = time;
        }
        server.processNetworkLogic();
    }
    // Returns copies of the messages of one type to one slot, in the order sent, so a result stays
    // valid after `sent` is cleared.
    std::vector<Sent> sentTo(int slot, int32_t type) const
    {
        std::vector<Sent> out;
        for (const Sent& s : sentOfType(type))
            if (s.slot == slot)
                out.push_back(s);
        return out;
    }
};

// Clock values count microseconds: the step of 50000 used between passes is a twentieth of a
// second.
constexpr int64_t SECOND = 1000000;

// The checks come in pairs around each limit: at exactly 8 s after a drop, or exactly
// goodTimeRequired after a change, the grade stays, and one pass of 50 ms later it moves. The
// comparisons are therefore strict.
TEST_F(ServerNetworkLogicTest, ALaggingClientDropsAGradeAtATimeAndReturnsAfterTheGoodTimeRequired)
{
    NetworkServer t(1);
    ClientData& r = t.record(0);
    r.netchan.averageLatency = 300000;
    const int64_t start = 20 * SECOND;
    t.pass(start);
    EXPECT_EQ(r.connectionState, ClientData::CONNECTION_BAD); // at once
    EXPECT_EQ(r.goodTimeRequired, 1 * SECOND); // the first drop in a while doubles nothing
    t.pass(start + 8 * SECOND);
    EXPECT_EQ(r.connectionState, ClientData::CONNECTION_BAD);
    t.pass(start + 8 * SECOND + 50000);
    EXPECT_EQ(r.connectionState, ClientData::CONNECTION_TERRIBLE);

    // Good latency again: each grade back up takes goodTimeRequired.
    r.netchan.averageLatency = 100000;
    // The second drop is the new starting point. It came 8.05 s after the first and yet leaves the
    // required time at 1 s: the climb to BAD happens 1.05 s after it, and the one to GOOD another
    // 1.05 s later.
    const int64_t terribleAt = start + 8 * SECOND + 50000;
    t.pass(terribleAt + SECOND);
    EXPECT_EQ(r.connectionState, ClientData::CONNECTION_TERRIBLE);
    t.pass(terribleAt + SECOND + 50000);
    EXPECT_EQ(r.connectionState, ClientData::CONNECTION_BAD);
    t.pass(terribleAt + 2 * SECOND + 50000);
    EXPECT_EQ(r.connectionState, ClientData::CONNECTION_BAD);
    t.pass(terribleAt + 2 * SECOND + 100000);
    EXPECT_EQ(r.connectionState, ClientData::CONNECTION_GOOD);
}

// Each round drops the client to BAD, notes the required time, then lets it climb back just past
// that time.
TEST_F(ServerNetworkLogicTest, DropsInQuickSuccessionDoubleTheGoodTimeAndGoodLatencyHalvesItToASecond)
{
    NetworkServer t(1);
    ClientData& r = t.record(0);
    int64_t now = 20 * SECOND;
    std::vector<int64_t> required;
    for (int drop = 0; drop < 7; ++drop) {
        r.netchan.averageLatency = 300000;
        t.pass(now);
        ASSERT_EQ(r.connectionState, ClientData::CONNECTION_BAD);
        required.push_back(r.goodTimeRequired);
        // Back to GOOD as soon as allowed, and down again right after: a drop within 10 seconds of the last
        // doubles the time, which stops once the time itself is longer than that.
        r.netchan.averageLatency = 0;
        // The gap between two drops is the required time plus 0.1 s: 1.1, 2.1, 4.1 and 8.1 s are
        // within ten seconds and double it to 2, 4, 8 and 16 s. The next gap is 16.1 s, so the
        // value stays at 16 s from there on.
        now += r.goodTimeRequired + 50000;
        t.pass(now);
        ASSERT_EQ(r.connectionState, ClientData::CONNECTION_GOOD);
        now += 50000;
    }
    EXPECT_EQ(required,
        (std::vector<int64_t> { 1 * SECOND, 2 * SECOND, 4 * SECOND, 8 * SECOND, 16 * SECOND, 16 * SECOND,
            16 * SECOND }));

    // While GOOD, the required time halves every four seconds, down to one second.
    std::vector<int64_t> halved;
    // The latency is still 0 from the last round, so the client stays GOOD. From 16 s, four passes
    // give 8, 4, 2 and 1 s, and the last two show that it goes no lower.
    for (int k = 0; k < 6; ++k) {
        now += 4 * SECOND;
        t.pass(now);
        halved.push_back(r.goodTimeRequired);
    }
    EXPECT_EQ(halved,
        (std::vector<int64_t> { 8 * SECOND, 4 * SECOND, 2 * SECOND, 1 * SECOND, 1 * SECOND, 1 * SECOND }));
}

TEST_F(ServerNetworkLogicTest, AClientIsServedEveryPassEverySecondOrEveryFourthByItsGrade)
{
    struct Case {
        int32_t grade;
        std::vector<bool> served; // passes 1 to 8
    };
    const std::vector<Case> cases {
        { ClientData::CONNECTION_GOOD, { true, true, true, true, true, true, true, true } },
        { ClientData::CONNECTION_BAD, { false, true, false, true, false, true, false, true } },
        { ClientData::CONNECTION_TERRIBLE, { false, false, false, true, false, false, false, true } },
    };
    for (const Case& c : cases) {
        // A fresh server for each grade starts the count of passes anew, which the expected
        // patterns rely on: BAD is served on passes 2, 4, 6 and 8, TERRIBLE on 4 and 8.
        NetworkServer t(1);
        ClientData& r = t.record(0);
        r.connectionState = c.grade;
        // Keeps the grade where it is: the latency is bad, and the last drop was just now.
        r.netchan.averageLatency = c.grade == ClientData::CONNECTION_GOOD ? 0 : 300000;
        std::vector<bool> served;
        for (int pass = 1; pass <= 8; ++pass) {
            // Moved along with the clock before each pass, so the time since the last drop stays
            // zero and a BAD client cannot fall to TERRIBLE halfway through.
            r.lastDowngradeTime = static_cast<int64_t>(pass) * 50000;
            // A served client uses up a frame number, whether its update goes out in full or waits.
            const auto before = r.netchan.outgoingSequence;
            t.pass(static_cast<int64_t>(pass) * 50000);
            served.push_back(r.netchan.outgoingSequence != before);
        }
        EXPECT_EQ(served, c.served) << "grade " << c.grade;
    }
}

TEST_F(ServerNetworkLogicTest, AClientInAnotherStageGetsTheLevelDataEveryFortyPasses)
{
    NetworkServer t(1);
    // Leaves the start stage, so that the client's mismatch concerns a running floor.
    t.engine().runStarting = false;
    t.record(0).stageMismatch = true;
    std::vector<int> levelPasses;
    for (int pass = 1; pass <= 90; ++pass) {
        t.sent.clear();
        t.pass(static_cast<int64_t>(pass) * 50000);
        if (!t.sentTo(0, SV_LEVEL_INFO).empty())
            levelPasses.push_back(pass);
    }
    // The first pass sends at once; then forty passes go by without a send, and the one after them
    // sends again: 1 + 41 = 42 and 42 + 41 = 83.
    EXPECT_EQ(levelPasses, (std::vector<int> { 1, 42, 83 }));
    // The client never acknowledges here, and sending the level again does not count as having
    // loaded it.
    EXPECT_FALSE(t.record(0).loadedLevel);
}

// When slot 0 times out, the pass ends there: slot 1 is not graded, and the level's queued tile
// change and event must stay queued rather than be lost. The following pass does all of it.
TEST_F(ServerNetworkLogicTest, ATimeOutInSlotZeroLeavesTheRestOfThePassForTheNext)
{
    NetworkServer t(2);
    t.level().setTileSolid(3, 3, true, false);
    NetGameEvent event;
    event.kind = NetGameEvent::COMBAT_TEXT;
    event.targetClient = -1;
    event.text = "12";
    t.level().gameEvents.push_back(event);
    t.record(1).netchan.averageLatency = 300000;

    // Only slot 0 is silent. Its last receive time dates from the join, far enough behind 20 s to
    // time out, while slot 1 is stamped with the present.
    t.pass(20 * SECOND, { 0 });
    EXPECT_FALSE(t.record(0).active);
    EXPECT_EQ(t.record(1).connectionState, ClientData::CONNECTION_GOOD); // not graded
    EXPECT_TRUE(t.sentTo(1, SV_TILE_UPDATE).empty());
    EXPECT_EQ(t.level().pendingTileChanges.size(), 1u);
    EXPECT_EQ(t.level().gameEvents.size(), 1u);

    // Slot 0 is inactive by now, so nothing cuts this pass short. The high latency set earlier
    // finally lowers slot 1's grade, and the queues empty once their contents have gone out.
    t.pass(20 * SECOND + 50000);
    EXPECT_EQ(t.record(1).connectionState, ClientData::CONNECTION_BAD);
    EXPECT_EQ(t.sentTo(1, SV_TILE_UPDATE).size(), 1u);
    EXPECT_EQ(t.sentTo(1, SV_GAME_EVENTS).size(), 1u);
    EXPECT_TRUE(t.level().pendingTileChanges.empty());
    EXPECT_TRUE(t.level().gameEvents.empty());
}

// Each cell is written as one flag bit, then the 32-bit index only if the flag is 0, then the
// 8-bit value. The flag is 1 when the index is the previous one plus 1. For 10, 11, 12, 20 this
// spells out 10 and 20 and spends one bit on 11 and 12. For 1, 2, 0 the leading 1 already follows
// the implied 0, but the closing 0 does not follow 2 and is written in full.
TEST_F(ServerNetworkLogicTest, FluidCellsInARunCostOneBitOfIndexEach)
{
    struct Case {
        std::vector<int32_t> cells;
        std::vector<bool> consecutive;
    };
    const std::vector<Case> cases {
        { { 10, 11, 12, 20 }, { false, true, true, false } },
        // The index before the first counts as 0.
        { { 1, 2, 0 }, { true, true, false } },
    };
    for (const Case& c : cases) {
        NetworkServer t(1);
        for (size_t k = 0; k < c.cells.size(); ++k)
            t.level().fluidUpdates.push_back({ c.cells[k], static_cast<uint8_t>(40 + k) });
        // Marks the batch as closed; the pass must both empty the list and open it again for new
        // updates.
        t.level().fluidUpdatesOpen = false;
        t.pass(SECOND);
        EXPECT_TRUE(t.level().fluidUpdates.empty());
        EXPECT_TRUE(t.level().fluidUpdatesOpen);
        const std::vector<Sent> water = t.sentTo(0, SV_WATER_UPDATE);
        ASSERT_EQ(water.size(), 1u);
        // Delivery 2 stands for the stream and 1 for a datagram, the same values RawClient gives
        // to what it receives.
        EXPECT_EQ(water[0].delivery, 2);
        Reader r(water[0]);
        ASSERT_EQ(r.bits(8), static_cast<int32_t>(c.cells.size()));
        for (size_t k = 0; k < c.cells.size(); ++k) {
            const bool next = r.bits(1) == 1;
            EXPECT_EQ(next, c.consecutive[k]) << k;
            // The index may be read only when the flag is 0; reading it for a cell in a run would
            // take bits of the value and shift the rest of the message.
            if (!next) {
                EXPECT_EQ(r.bits(32), c.cells[k]);
            }
            EXPECT_EQ(r.bits(8), 40 + static_cast<int32_t>(k));
        }
        EXPECT_FALSE(r.m.overflowed());
    }
}

// The byte whose Huffman code is longest: fields made of it are the largest a message can carry.
uint8_t longestCodedByte()
{
    uint8_t longest = 0;
    // The counter is an int because a uint8_t would wrap from 255 to 0 and never end the loop. On
    // equal code lengths the lower byte is kept.
    for (int b = 0; b < 256; ++b)
        if (Message::huffmanCodeLength(static_cast<uint8_t>(b)) > Message::huffmanCodeLength(longest))
            longest = static_cast<uint8_t>(b);
    return longest;
}

// The number of changes is sent in 8 bits, so one message holds at most 255. 300 changes need two
// passes, 255 and then 45, and the third pass sends no tile message.
TEST_F(ServerNetworkLogicTest, ThreeHundredTileChangesGoOutAs255AndThen45)
{
    NetworkServer t(1);
    Level& level = t.level();
    // The loop below fills the level row by row; in a smaller level k / width would run past the
    // last row.
    ASSERT_GE(level.width * level.height, 300);
    for (int k = 0; k < 300; ++k)
        level.setTileSolid(k % level.width, k / level.width, k % 2 == 0, true);
    ASSERT_EQ(level.pendingTileChanges.size(), 300u);

    std::vector<int32_t> counts;
    for (int pass = 1; pass <= 3; ++pass) {
        t.sent.clear();
        t.pass(pass * 50000);
        for (const Sent& s : t.sentTo(0, SV_TILE_UPDATE)) {
            Reader r(s);
            const int32_t n = r.bits(8);
            counts.push_back(n);
            if (pass == 1) {
                // The first change: tile (0, 0) made solid (a solid change asks for no redraw).
                EXPECT_EQ(r.bits(16), 0);
                EXPECT_EQ(r.bits(16), 0);
                EXPECT_EQ(r.bits(1), 0); // solid, not platform
                EXPECT_EQ(r.bits(1), 1);
                EXPECT_EQ(r.bits(1), 0);
            }
        }
    }
    EXPECT_EQ(counts, (std::vector<int32_t> { 255, 45 }));

    // 255 changes whose coordinates take the longest codes still fit their message whole.
    const uint8_t b = longestCodedByte();
    // Both bytes of the 16-bit coordinate are the byte with the longest code, which makes x and y
    // as costly as they can be. Such a value need not be a tile of the level, so the changes go
    // straight into the client's record.
    const int32_t far = (b << 8) | b;
    for (int k = 0; k < 255; ++k)
        t.record(0).pendingTileUpdates.push_back({ far, far, true, true, true });
    t.sent.clear();
    // Called directly, so only this slot's own backlog is sent and no level queue or grade plays a
    // part.
    t.server.sendTileUpdates(0);
    const std::vector<Sent> tiles = t.sentTo(0, SV_TILE_UPDATE);
    ASSERT_EQ(tiles.size(), 1u);
    Reader r(tiles[0]);
    ASSERT_EQ(r.bits(8), 255);
    for (int k = 0; k < 255; ++k) {
        ASSERT_EQ(r.bits(16), far) << k;
        ASSERT_EQ(r.bits(16), far) << k;
        // A sum of 3 means that all three flags are set. C++ does not fix the order in which the
        // three reads run, which does not matter for a sum.
        ASSERT_EQ(r.bits(1) + r.bits(1) + r.bits(1), 3) << k;
    }
    EXPECT_FALSE(r.m.overflowed());
}

// Slot 0 is active but has not loaded its level, so its changes pile up in its record. Slot 1 is
// inactive, so its old backlog is cleared and the new changes are not kept for it either.
TEST_F(ServerNetworkLogicTest, LevelChangesWaitForTheLevelAndAreDroppedWithAnInactiveSlot)
{
    NetworkServer t(2);
    t.engine().runStarting = false;
    // Sending the level data is what puts loadedLevel back to false, the state this test needs.
    t.server.sendLevelData(0);
    ASSERT_FALSE(t.record(0).loadedLevel);
    t.record(1).pendingTileUpdates.push_back({ 1, 1, true, false, false });
    t.record(1).pendingWaterUpdates.push_back({ 3, 3 });
    t.record(1).active = false;
    t.level().setTileSolid(2, 2, true, false);
    t.level().fluidUpdates.push_back({ 5, 9 });
    t.pass(SECOND);
    EXPECT_TRUE(t.sentTo(0, SV_TILE_UPDATE).empty());
    EXPECT_EQ(t.record(0).pendingTileUpdates.size(), 1u);
    EXPECT_EQ(t.record(0).pendingWaterUpdates.size(), 1u);
    EXPECT_TRUE(t.record(1).pendingTileUpdates.empty());
    EXPECT_TRUE(t.record(1).pendingWaterUpdates.empty());

    // Stands in for the client's acknowledgement; the next pass sends what was held back, one
    // message of each kind.
    t.record(0).loadedLevel = true;
    t.pass(SECOND + 50000);
    EXPECT_EQ(t.sentTo(0, SV_TILE_UPDATE).size(), 1u);
    EXPECT_EQ(t.sentTo(0, SV_WATER_UPDATE).size(), 1u);
}

// A client that never acknowledges its level: its backlog of level changes grows to the limit and no further;
// one change past it sends the level data again in place of the backlog.
TEST_F(ServerNetworkLogicTest, AnUnacknowledgedLevelIsSentAgainOnceItsChangesPassTheLimit)
{
    NetworkServer t(1);
    t.engine().runStarting = false;
    t.server.sendLevelData(0);
    ClientData& record = t.record(0);
    ASSERT_FALSE(record.loadedLevel);
    const size_t limit = Server::MAX_PENDING_LEVEL_CHANGES;
    // The limit counts tile and fluid changes together. limit / 2 plus limit / 2 - 1 is one short
    // of an even limit, and the fluid update below fills the last place. Reaching the limit is
    // still allowed; the tile change of the second pass is the one too many.
    record.pendingTileUpdates.assign(limit / 2, { 1, 1, true, false, false });
    record.pendingWaterUpdates.assign(limit / 2 - 1, { 3, 3 });
    t.level().fluidUpdates.push_back({ 5, 9 });
    t.sent.clear();
    t.pass(SECOND);
    EXPECT_EQ(record.pendingTileUpdates.size() + record.pendingWaterUpdates.size(), limit) << "at the limit";
    EXPECT_TRUE(t.sentTo(0, SV_LEVEL_INFO).empty());

    t.level().setTileSolid(2, 2, true, false);
    t.pass(SECOND + 50000);
    EXPECT_EQ(t.sentTo(0, SV_LEVEL_INFO).size(), 1u);
    // The new level data already contains the waiting changes, so both lists are emptied; sending
    // them as well would repeat them.
    EXPECT_TRUE(record.pendingTileUpdates.empty());
    EXPECT_TRUE(record.pendingWaterUpdates.empty());
    EXPECT_FALSE(record.loadedLevel);
    EXPECT_TRUE(t.sentTo(0, SV_TILE_UPDATE).empty());
    EXPECT_TRUE(logContains("Client 0 has not loaded its level"));

    // Once acknowledged, changes flow again however many wait.
    record.loadedLevel = true;
    // One more than the limit, but the level is loaded, so the size of the backlog does not
    // matter: a tile message goes out and no level data.
    record.pendingTileUpdates.assign(limit + 1, { 1, 1, true, false, false });
    t.sent.clear();
    t.pass(SECOND + 100000);
    EXPECT_TRUE(t.sentTo(0, SV_LEVEL_INFO).empty());
    EXPECT_EQ(t.sentTo(0, SV_TILE_UPDATE).size(), 1u);
}

TEST_F(ServerNetworkLogicTest, TheLevelDataCarriesTheSeedTheStageAndTheTiles)
{
    for (const bool startStage : { true, false }) {
        NetworkServer t(1);
        t.engine().runStarting = startStage;
        t.level().setTileSolid(4, 5, true, false);
        // The same change is in the level and in the client's backlog. The level data covers it,
        // so the backlog entry has to go.
        t.record(0).pendingTileUpdates.push_back({ 4, 5, true, false, false });
        t.server.sendLevelData(0);
        const std::vector<Sent> info = t.sentTo(0, SV_LEVEL_INFO);
        ASSERT_EQ(info.size(), 1u);
        EXPECT_EQ(info[0].delivery, 2);
        EXPECT_FALSE(t.record(0).loadedLevel);
        EXPECT_TRUE(t.record(0).pendingTileUpdates.empty()); // the level data holds the change
        Reader r(info[0]);
        EXPECT_EQ(r.bits(32), t.engine().itemGenerator.seed);
        // The flag tells the client whether this is the start stage. The tile data is read back
        // only for the other stage, where it follows directly after this bit.
        EXPECT_EQ(r.m.readBits(1, true), startStage ? 1 : 0);
        if (startStage)
            continue;
        // Starts as a 1 by 1 level, so matching width and height can only come from the data that
        // was read.
        Level copy(1, 1, 1, 1, 0);
        ASSERT_TRUE(copy.deserializeTileData(r.m));
        EXPECT_EQ(copy.width, t.level().width);
        EXPECT_EQ(copy.height, t.level().height);
        EXPECT_TRUE(copy.getTile(4, 5)->solid);
    }
}

// The two flags choose the wording: kicked, timed out, or plain disconnected when neither is set.
// The stage decides what becomes of the player: in the start stage it is removed from its slot and
// record, on a running floor it stays in both the slot and the level.
TEST_F(ServerNetworkLogicTest, ADepartedClientIsAnnouncedAndItsPlayerStaysWhileAFloorRuns)
{
    struct Case {
        bool startStage;
        bool timedOut;
        bool kicked;
        std::string how;
    };
    const std::vector<Case> cases {
        { false, false, true, " was kicked." },
        { false, true, false, " timed out." },
        { true, false, false, " disconnected." },
    };
    for (const Case& c : cases) {
        NetworkServer t(2);
        t.engine().runStarting = c.startStage;
        std::shared_ptr<Player> player = t.engine().players[1];
        auto carried = std::make_shared<Player>(&t.level(), 0.f, 0.f, CLASS_KNIGHT, 1);
        player->carriedUnit = carried;
        // Copied before the disconnect, so the expected line does not depend on what the call does
        // to the record.
        const std::string name = t.record(1).name;
        t.server.disconnect(1, c.timedOut, c.kicked);

        EXPECT_FALSE(t.record(1).active);
        const std::vector<Sent> lines = t.sentTo(0, SV_CHAT_MESSAGE);
        // The remaining client gets one chat line and one refreshed player list.
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(readChat(lines[0]).second, name + c.how);
        EXPECT_EQ(t.sentTo(0, SV_PLAYER_LIST).size(), 1u);
        if (c.startStage) {
            EXPECT_EQ(t.engine().players[1], nullptr);
            EXPECT_EQ(t.record(1).player, nullptr);
            continue;
        }
        // Kept in the world, invisible, for a reconnect; what it carried is put down.
        EXPECT_EQ(t.engine().players[1], player);
        EXPECT_EQ(player->level, &t.level());
        EXPECT_TRUE(player->disconnected);
        EXPECT_FALSE(player->visible);
        EXPECT_EQ(player->carriedUnit, nullptr);
        EXPECT_TRUE(t.record(1).disconnected);
    }
}

// Each kind of event has a count of 8 bits, so 255 of the 300 go out and 45 stay queued in their
// order. Spacetime changes are different: only the latest state matters, so one is sent and the
// whole list is emptied.
TEST_F(ServerNetworkLogicTest, PlayerEventsGoOutAtMost255AtATimeAndTheRestFollows)
{
    NetworkServer t(1);
    Player& p = t.player(0);
    for (int k = 0; k < 300; ++k) {
        p.healEvents.push_back(k);
        p.pendingSlaps.push_back({ 0.5f, k });
        p.pendingBerserks.push_back({ 2.f, -k });
        p.pendingChaosTeleports.push_back(60 * k);
        p.pendingSlowTeleports.push_back({ static_cast<float>(k), 8.f });
    }
    // Heals are sent in 16 bits and capped: 70000 must arrive as 65535, not as 4464, which is what
    // cutting off the upper bits would leave.
    p.healEvents[3] = 70000; // more than 16 bits carry
    p.pendingSpacetime.push_back({ true, 1.f, 2.f });
    p.pendingSpacetime.push_back({ false, 48.f, 96.f });

    t.server.sendPlayerEvents(0);
    // One message per kind, in this order.
    std::vector<int32_t> order;
    for (const Sent& s : t.sent)
        order.push_back(s.type());
    EXPECT_EQ(order,
        (std::vector<int32_t> {
            SV_PLAYER_SPACETIME, SV_PLAYER_BERSERK, SV_PLAYER_SLAP, SV_CHAOS_TELEPORT, SV_SLOW_TELEPORT, SV_PLAYER_HEAL }));
    for (const Sent& s : t.sent)
        EXPECT_EQ(s.delivery, 2);

    Reader spacetime(t.sentTo(0, SV_PLAYER_SPACETIME)[0]);
    EXPECT_EQ(spacetime.m.readBits(1, true), 0); // the newest change only
    EXPECT_EQ(spacetime.real(), 48.f);
    EXPECT_EQ(spacetime.real(), 96.f);

    Reader heals(t.sentTo(0, SV_PLAYER_HEAL)[0]);
    ASSERT_EQ(heals.bits(8), 255);
    for (int k = 0; k < 255; ++k)
        ASSERT_EQ(heals.bits(16), k == 3 ? 0xFFFF : k) << k;
    EXPECT_FALSE(heals.m.overflowed());

    Reader berserks(t.sentTo(0, SV_PLAYER_BERSERK)[0]);
    ASSERT_EQ(berserks.bits(8), 255);
    for (int k = 0; k < 255; ++k) {
        ASSERT_EQ(berserks.real(), 2.f);
        // The negative amounts use all 32 bits and come back with their sign.
        ASSERT_EQ(berserks.bits(32), -k);
    }
    EXPECT_FALSE(berserks.m.overflowed());

    EXPECT_EQ(p.healEvents.size(), 45u);
    EXPECT_EQ(p.pendingSlaps.size(), 45u);
    EXPECT_EQ(p.pendingBerserks.size(), 45u);
    EXPECT_EQ(p.pendingChaosTeleports.size(), 45u);
    EXPECT_EQ(p.pendingSlowTeleports.size(), 45u);
    EXPECT_TRUE(p.pendingSpacetime.empty());

    // The rest follows the next time, from where the first message stopped.
    t.sent.clear();
    t.server.sendPlayerEvents(0);
    // The first message carried events 0 to 254, so the remainder begins with number 255, which
    // shows up in the slap's second field and in the slow teleport's x.
    Reader slaps(t.sentTo(0, SV_PLAYER_SLAP)[0]);
    ASSERT_EQ(slaps.bits(8), 45);
    EXPECT_EQ(slaps.real(), 0.5f);
    EXPECT_EQ(slaps.bits(32), 255);
    Reader slow(t.sentTo(0, SV_SLOW_TELEPORT)[0]);
    ASSERT_EQ(slow.bits(8), 45);
    EXPECT_EQ(slow.real(), 255.f);
    EXPECT_TRUE(p.pendingSlowTeleports.empty());

    // With the queues empty, a further call sends nothing, not even messages with a count of zero.
    t.sent.clear();
    t.server.sendPlayerEvents(0);
    EXPECT_TRUE(t.sent.empty());
}

// Checks the field order and widths of both messages, and that sending clears what was pending so
// nothing is applied twice.
TEST_F(ServerNetworkLogicTest, TheStatUpdateAndTheStatusEffectsReachTheClientWhole)
{
    NetworkServer t(1);
    Player& p = t.player(0);
    p.netId = 31;
    p.bonusStats = { 1, -2, 3, 400000, 5, 6, -7 };
    p.fireResistance = 1;
    p.coldResistance = 2;
    p.electricResistance = -3;
    p.poisonResistance = 4;
    p.baseStatGains = { 1, 0, 0, 0, 0, 0, 1 };
    // Marks the stats as changed; the send puts the flag back to false.
    p.netStatsUpdated = true;

    // A source in the server's level, which marks it for the game updates, and one of a kind the server never sends.
    auto source = std::make_shared<Player>(&t.level(), 0.f, 0.f, CLASS_KNIGHT, 2);
    std::shared_ptr<Entity> placed = source;
    t.level().addEntity(placed);
    ASSERT_TRUE(source->networked);
    // The id is set by hand after the level has taken the entity, so the expected value in the
    // message is known.
    source->netId = 77;
    const std::shared_ptr<Entity> unnetworked
        = EntityFactory::getKind(EntityType::SPECIAL_EFFECT).make(EntityFactory::Making {});
    ASSERT_TRUE(unnetworked);
    ASSERT_FALSE(unnetworked->networked);
    // One effect has a source the client can know, one has a source that is not networked, and one
    // has none. The last two must look the same on the wire. 65535 is the largest duration its 16
    // bits can hold.
    std::shared_ptr<Unit> self = t.engine().players[0];
    auto withSource = std::make_unique<StatusEffect>(self, 2, 300, 0.25f);
    withSource->setInstigator(source);
    auto local = std::make_unique<StatusEffect>(self, 30, 1, 1.f);
    local->setInstigator(unnetworked);
    p.pendingStatusEffects.push_back(std::move(withSource));
    p.pendingStatusEffects.push_back(std::move(local));
    p.pendingStatusEffects.push_back(std::make_unique<StatusEffect>(self, 5, 65535, 3.5f));
    p.removedStatusEffects = { 4, 9 };

    t.server.sendPlayerEvents(0);
    const std::vector<Sent> stats = t.sentTo(0, SV_STAT_UPDATE);
    ASSERT_EQ(stats.size(), 1u);
    Reader s(stats[0]);
    std::vector<int32_t> values;
    // Eleven values of 32 bits: the seven bonus stats, then fire, cold, electric and poison
    // resistance. The seven gains follow in 8 bits each.
    for (int k = 0; k < 11; ++k)
        values.push_back(s.bits(32));
    EXPECT_FALSE(s.m.overflowed());
    EXPECT_EQ(values, (std::vector<int32_t> { 1, -2, 3, 400000, 5, 6, -7, 1, 2, -3, 4 }));
    std::vector<int32_t> gains;
    for (int k = 0; k < 7; ++k)
        gains.push_back(s.bits(8));
    EXPECT_FALSE(s.m.overflowed());
    EXPECT_EQ(gains, (std::vector<int32_t> { 1, 0, 0, 0, 0, 0, 1 }));
    EXPECT_EQ(p.baseStatGains, std::vector<int32_t>(7, 0)) << "what was sent is not sent again";
    EXPECT_FALSE(p.netStatsUpdated);

    const std::vector<Sent> effects = t.sentTo(0, SV_STATUS_EFFECTS);
    ASSERT_EQ(effects.size(), 1u);
    Reader e(effects[0]);
    ASSERT_EQ(e.bits(8), 3);
    struct Added {
        int32_t type, duration;
        float strength;
        int32_t source; // -1: none
    };
    const std::vector<Added> expected { { 2, 300, 0.25f, 77 }, { 30, 1, 1.f, -1 }, { 5, 65535, 3.5f, -1 } };
    for (const Added& a : expected) {
        EXPECT_EQ(e.bits(8), a.type);
        EXPECT_EQ(e.bits(16), a.duration);
        EXPECT_EQ(e.real(), a.strength);
        // The source's id follows only when this bit is 1, so the reader has to branch just as the
        // writer did to stay aligned.
        const bool hasSource = e.bits(1) == 1;
        EXPECT_EQ(hasSource, a.source >= 0) << a.type;
        if (hasSource) {
            EXPECT_EQ(e.bits(32), a.source);
        }
    }
    // The removed effects come after the added ones in the same message: a count, then one type
    // byte each.
    ASSERT_EQ(e.bits(8), 2);
    EXPECT_EQ(e.bits(8), 4);
    EXPECT_EQ(e.bits(8), 9);
    EXPECT_FALSE(e.m.overflowed());
    EXPECT_TRUE(p.pendingStatusEffects.empty());
    EXPECT_TRUE(p.removedStatusEffects.empty());
}

// An item that is finished on the server may not leave the level while an item event in an
// inventory still refers to it. removeWhenDead turns true only in the first pass after the event
// is gone.
TEST_F(ServerNetworkLogicTest, AFinishedItemLeavesTheLevelOnceNoItemEventNamesIt)
{
    NetworkServer t(1);
    auto potion = std::make_shared<Item>(&t.level(), 80.f, 40.f, 6, 1);
    std::shared_ptr<Entity> entity = potion;
    t.level().addEntity(entity);
    potion->netId = 501;
    potion->dead = true;
    potion->serverDead = true;
    potion->removeWhenDead = false;
    NetItemEvent event;
    event.id = 7;
    event.item = potion;
    t.player(0).inventory.netItemEvents.push_back(event);

    t.pass(SECOND);
    EXPECT_FALSE(potion->removeWhenDead); // its use event is not acknowledged yet

    t.player(0).inventory.netItemEvents.clear();
    t.pass(SECOND + 50000);
    EXPECT_TRUE(potion->removeWhenDead);
}

TEST_F(ServerNetworkLogicTest, TheGameStepRunsTheEntitiesAndKeepsADisconnectedPlayerHidden)
{
    NetworkServer t(2);
    auto potion = std::make_shared<Item>(&t.level(), 80.f, 16.f, 6, 1);
    std::shared_ptr<Entity> entity = potion;
    t.level().addEntity(entity);
    t.player(1).disconnected = true;
    // y grows downwards, so a falling item ends with a larger y than this one.
    const float y = potion->y;
    for (int k = 0; k < 5; ++k)
        t.server.step();
    EXPECT_GT(potion->y, y); // it falls
    EXPECT_FALSE(t.player(1).visible);
    EXPECT_TRUE(t.player(0).visible);
}

// Slot 0 is connected but has no character, so slot 1 alone cannot start the run: its attempt is
// answered with a cancel message, sent as a datagram, and the fade-out does not begin.
TEST_F(ServerNetworkLogicTest, TheStartCampExitIsRefusedWhileAClientHasNoCharacterYet)
{
    NetworkServer t(2, false);
    t.givePlayer(1);
    ASSERT_TRUE(t.engine().runStarting);
    t.engine().fadeIn = false; // the camp's fade-in is over
    t.player(1).intermissionFlag = t.level().isIntermission; // as its client reports
    t.player(1).isEnteringExit = true;
    t.server.step();
    const std::vector<Sent> cancels = t.sentTo(1, SV_CANCEL_EXIT);
    ASSERT_EQ(cancels.size(), 1u);
    EXPECT_EQ(cancels[0].delivery, 1);
    EXPECT_FALSE(t.engine().fadeOut);

    // Once everybody has a character the exit takes the party along.
    t.givePlayer(0);
    // Slot 0's new player is not at the exit itself. One player there is enough once no connected
    // client lacks a character.
    t.sent.clear();
    t.server.step();
    EXPECT_TRUE(t.sentTo(1, SV_CANCEL_EXIT).empty());
    EXPECT_TRUE(t.engine().fadeOut);
}

// Every new game of the server starts at character creation: a client's join, replayed from its input, makes
// its character in the server's camp; the next new game takes the characters back and opens the stage again.
TEST_F(ServerNetworkLogicTest, ANewGameOpensCharacterCreationForEverySlot)
{
    NetworkServer t(2, false);
    GameEngine& engine = t.engine();
    ASSERT_TRUE(engine.playerCustomizeMenu);
    // Ready means that the stage is open and that each slot has a menu in creation mode, networked
    // and still closed. A single missing menu makes it false.
    const auto stageReady = [&engine] {
        if (!engine.playerCustomizeMenu->isStageOpen())
            return false;
        for (const auto& menu : engine.playerMenus)
            if (!menu || !menu->creationMode || !menu->networked || menu->isOpen)
                return false;
        return true;
    };
    EXPECT_TRUE(stageReady());

    // Slot 1's client: the player-menu action opens the panel, the colour is confirmed, the action again joins.
    t.server.input->controllers[1].enabled = true;
    PlayerMenu& menu = *engine.playerMenus[1];
    // One press is two steps in this order: the menu's own toggle, then the engine's reaction for
    // slot 1. The first press opens the creation panel, the second makes the character.
    const auto press = [&] {
        menu.toggle();
        engine.creationMenuPressed(1);
    };
    press();
    ASSERT_TRUE(menu.creationPanelOpen);
    menu.classIndex = 0;
    menu.refreshBackgrounds();
    menu.creationCursor = { 3, 1 };
    menu.use();
    press();
    const std::shared_ptr<Player> joined = engine.players[1];
    ASSERT_TRUE(joined);
    EXPECT_EQ(joined->level, engine.currLevel.get());
    EXPECT_EQ(engine.players[0], nullptr);
    t.server.step();
    EXPECT_EQ(engine.players[1], joined) << "a slot whose client sends input keeps its character";

    // Linked by hand so that there is a player in the record for newGame to take away; the null
    // check below would prove nothing otherwise.
    t.record(1).player = joined;
    t.sent.clear();
    t.server.newGame();
    EXPECT_TRUE(stageReady());
    EXPECT_EQ(t.record(1).player, nullptr);
    EXPECT_EQ(t.sentTo(1, SV_LEVEL_INFO).size(), 1u);
}

} // namespace
