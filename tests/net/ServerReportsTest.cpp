// A client's reports about its own player and its requests, as the hosted server receives them: the server in
// place, two clients admitted, their players seated in a small level; messages go in through the datagram path
// and what the server answers is read back through a client channel.

#include "bosses/BossReportHooks.h"
#include "character/Affinity.h"
#include "entity/EntityTestSupport.h"
#include "entity/StatusEffect.h"
#include "game/EngineTestSupport.h"
#include "input/Input.h"
#include "input/InputController.h"
#include "items/Item.h"
#include "items/NetItemEvent.h"
#include "level/RpcRecord.h"
#include "monsters/Hand.h"
#include "monsters/ManEatingPlant.h"
#include "monsters/Swooper.h"
#include "net/ReportRefusals.h"
#include "net/ServerTestKit.h"
#include "net/wire/Netchan.h"
#include "objects/HoverText.h"
#include "objects/Shrine.h"
#include "support/EngineTest.h"
#include "ui/PlayerMenu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace server_test;

// Passes for a real Shrine in type checks, while its stepping, drawing and collision do nothing
// and activate() just counts. A test can thus see whether a prayer got through to the shrine
// without any of a shrine's effects on the player or the level.
struct TestShrine : Shrine {
    TestShrine(float px, float py)
        : Shrine(px, py, Shrine::GOD_LIGHT)
    {
    }
    void step() override { }
    void draw(sf::RenderTarget&) override { }
    void doCollision(const std::shared_ptr<Entity>&) override { }
    // Calls with apply false are not counted, so activations tells how often a prayer was really
    // carried out.
    void activate(const std::shared_ptr<Player>&, bool apply) override { activations += apply ? 1 : 0; }
    int activations = 0;
};

// One message the server sent a slot, put together by the client's channel: its type and its payload.
struct Received {
    int32_t type = 0;
    // The whole message, header included: two 32-bit words and the 8-bit type, 72 bits, stand
    // before the payload.
    std::vector<uint8_t> bytes;
    int32_t payloadBit = 0;
    // The payload for reading.
    std::unique_ptr<Message> reader() const
    {
        auto m = std::make_unique<Message>(bytes.data(), static_cast<int32_t>(bytes.size()));
        // Steps over the same 72 header bits that received() reads when it looks for the type. The
        // two places must stay in step, or each payload check would start at a wrong bit.
        m->readBits(32, true);
        m->readBits(32, true);
        m->readBits(8);
        return m;
    }
};

// Fixture with a running server, two admitted clients and a small level put in place of the one
// the joins led to. A test writes a message with one of the payload builders, passes it to send(),
// then checks the server's objects directly or reads its answers with received(). The players
// carry the net ids 900 and 901, which the tests write out as plain numbers.
class ServerReportsTest : public EngineTest {
public:
    void SetUp() override
    {
        EngineTest::SetUp();
        host = std::make_unique<TappedServer>();
        for (FakeClient& c : clients) {
            // The pointer difference is the client's index, so the two get the distinct ports 5000
            // and 5001.
            c.port = static_cast<uint16_t>(5000 + (&c - clients));
            host->join(c);
        }
        ASSERT_EQ(host->activeSlots(), 2);
        // This runs after both clients are admitted and before the level and the players are put
        // in, so it cannot touch what the lines below set up.
        engine().cleanUp();
        // Four seats for two clients: slots 2 and 3 stay empty, and the test of item event
        // acknowledgements counts on that.
        engine().players.resize(4);
        giveEngineLevel(engine(), 3).isServerSide = true;
        engine().runStarting = false;
        engine().inIntermission = false;
        for (int slot = 0; slot < 2; ++slot) {
            players[slot] = seatPlayer(engine(), static_cast<unsigned>(slot));
            // Slot 0 stands at x = 100 and slot 1 at x = 200, both at y = 100. The distances in
            // the tests are measured from here.
            players[slot]->x = 100.f + 100.f * slot;
            players[slot]->y = 100.f;
            give(players[slot], 900 + slot);
            // The client's record must name the same player object that the engine seats, since
            // the tests compare what a report changed against players[slot].
            record(slot).player = players[slot];
        }
        // The client ends start afresh for each test. The cursors start at 0, so the first
        // received() of a slot also walks through whatever host->sent holds from the set-up, and
        // picks by type.
        for (auto& channel : channels)
            channel.reset();
    }

    Server& server() { return host->server; }
    GameEngine& engine() { return *host->server.gameEngine; }
    Level& level() { return *engine().currLevel; }
    ClientData& record(int slot) { return *server().clientData[static_cast<size_t>(slot)]; }

    // Adds the entity to the server's level (which marks a replicated kind for the game updates) under the network
    // id, as a game update would have given it one.
    template <typename T> std::shared_ptr<T> give(std::shared_ptr<T> thing, int32_t netId)
    {
        // The id is set before the entity enters the level, so the level never sees it without
        // one.
        thing->netId = netId;
        std::shared_ptr<Entity> entity = thing;
        // An entity that already has a level, as a seated player may, is not added a second time.
        if (!thing->level)
            level().addEntity(entity);
        // This entry is what makes an id in a message name something. Ids that no test hands out,
        // such as 500 or 999, therefore stand for stale or invented ones.
        server().netIdEntities[netId] = entity;
        return thing;
    }

    std::shared_ptr<Item> item(int32_t itemType, float px, float py, int32_t netId)
    {
        // Type 0 is used by the gold test alone; the other tests take type 1 as an ordinary item.
        return give(std::make_shared<Item>(nullptr, px, py, itemType, 1), netId);
    }

    // The server has handled the message by the time this returns, so tests check its effects on
    // the next line without stepping the server.
    void send(int slot, int32_t type, const std::function<void(Message&)>& payload)
    {
        host->send(clients[slot], type, payload);
    }

    // What the server sent the slot since the last call, whole messages of the type.
    std::vector<Received> received(int slot, int32_t type)
    {
        ClientData& r = record(slot);
        // A message too long for one packet leaves in pieces, and the channel holds the later ones
        // back until asked. Without this loop the client's end would never complete a long reply,
        // such as several entity details.
        while (r.netchan.unsentFragments)
            r.netchan.transmitNextFragment();
        std::vector<Received> out;
        // Each call uses up the packets it passes, and messages of another type met on the way are
        // dropped. A test that wants two types from the same stretch cannot get them with two
        // calls.
        for (; cursor[slot] < host->sent.size(); ++cursor[slot]) {
            const Sent& packet = host->sent[cursor[slot]];
            // A packet for the other slot is passed over here but not lost, since that slot has a
            // cursor of its own into the same list.
            if (packet.slot != slot)
                continue;
            Message m(packet.bytes.data(), static_cast<int32_t>(packet.bytes.size()));
            // A packet that completes no message, such as a piece before the last, gives nothing
            // to read yet. The channel keeps it, so the packets must go through in the order they
            // were sent.
            if (!channels[slot].process(m, 0, false))
                continue;
            Received got;
            // The bytes are copied out of m because m lives for one turn of the loop, while the
            // result goes back to the test.
            got.bytes.assign(m.getData(), m.getData() + m.getSize());
            Message copy(got.bytes.data(), static_cast<int32_t>(got.bytes.size()));
            copy.readBits(32, true);
            copy.readBits(32, true);
            got.type = copy.readBits(8);
            if (got.type == type)
                out.push_back(std::move(got));
        }
        return out;
    }

    // A "CL_INPUT" without a player record, the acknowledgement and the frames' (applied, mask) pairs.
    static std::function<void(Message&)> plainInput(int32_t acked, std::vector<std::pair<bool, int32_t>> frames)
    {
        // Three zero bits open the message: the first says that no player record follows, the
        // third that no character choice does. With no player record the message ends after the
        // frames, without the tail that playerInput() writes.
        return [acked, frames](Message& m) {
            m.writeBits(0, 1);
            m.writeBits(0, 1);
            m.writeBits(0, 1);
            m.writeBits(acked, 32);
            // The count has 8 bits, so 255 frames are the most that one message can announce.
            m.writeBits(static_cast<int32_t>(frames.size()), 8);
            for (const auto& [applied, mask] : frames) {
                // Each frame starts with its own bit for a player record, 0 here, then the applied
                // bit, which decides whether the server steps the player with it, then 16 bits of
                // keys.
                m.writeBits(0, 1);
                m.writeBits(applied ? 1 : 0, 1);
                m.writeBits(mask, 16);
            }
        };
    }

    // A "CL_INPUT" with the player's records as they are (with the state bits given set, and cleared), no frames, then
    // the tail: cast target, grabs, shrines and emote as given (-1: none).
    std::function<void(Message&)> playerInput(int slot, int32_t castTarget, std::vector<int32_t> grabs,
        std::vector<int32_t> shrines, int32_t emote, uint32_t stateBits = 0, uint32_t clearBits = 0)
    {
        // The lambda keeps the pointer, and so reads the player's place, hit points and state when
        // the message is sent, not when playerInput() is called. A payload built once in a table
        // still reports the player as it stands at each send. The player must outlive the payload.
        Player* p = players[slot].get();
        return [=](Message& m) {
            m.writeBits(1, 1);
            m.writeBits(0, 1);
            m.writeBits(p->isSkeleton ? 1 : 0, 1);
            m.writeBits(std::bit_cast<int32_t>(p->hp), 32);
            // Bits are cleared first and set afterwards, so a bit given in both ends up set.
            // Giving Player::STATE_DEAD as stateBits reports a death whatever the server's copy
            // says; giving it as clearBits reports the player alive again.
            p->serializeClientSide(m, p->x, p->y, p->vx, p->vy, (p->getStateBits() & ~clearBits) | stateBits);
            m.writeBits(castTarget >= 0 ? 1 : 0, 1);
            // The target has 10 bits, so ids up to 1023 can be named. A larger one would lose its
            // upper bits and point at something else.
            if (castTarget >= 0)
                m.writeBits(castTarget, 10);
            // The acknowledgement is fixed at 7, which the emote test looks for to see that the
            // message was read past this point.
            m.writeBits(7, 32);
            m.writeBits(0, 8);
            // With a frame count of 0 the closing record follows at once. It repeats the first
            // with the same state bits, so one input reports a changed state twice.
            p->serializeClientSide(m, p->x, p->y, p->vx, p->vy, (p->getStateBits() & ~clearBits) | stateBits);
            // Both lists have the same layout, a presence bit, an 8-bit count and 32-bit ids, and
            // grabs come before shrines. An empty list is a single 0 bit without a count.
            for (const auto* list : { &grabs, &shrines }) {
                m.writeBits(list->empty() ? 0 : 1, 1);
                if (!list->empty()) {
                    m.writeBits(static_cast<int32_t>(list->size()), 8);
                    for (int32_t id : *list)
                        m.writeBits(id, 32);
                }
            }
            m.writeBits(emote >= 0 ? 1 : 0, 1);
            if (emote >= 0)
                m.writeBits(emote, 8);
        };
    }

    std::unique_ptr<TappedServer> host;
    FakeClient clients[2];
    std::shared_ptr<EnginePlayer> players[2];
    // The clients' receiving ends, one for each slot, because a channel follows the order and the
    // pieces of one stream.
    Netchan channels[2];
    // How far into host->sent each slot has read.
    size_t cursor[2] = { 0, 0 };
};

// ---- input ----

TEST_F(ServerReportsTest, AtMostFiftyFramesOfOneInputAreStepped)
{
    // One frame, the limit, one past it and the most that 8 bits can announce. For 51 and 255
    // frames the step counter must rise by 50 alone.
    for (int32_t frames : { 1, 50, 51, 255 }) {
        SCOPED_TRACE(frames);
        const int32_t before = players[0]->stepCounter;
        // The acknowledgement differs in each case (41, 90, 91, 295), so a value left from the
        // case before cannot pass for the new one.
        send(0, CL_INPUT, plainInput(40 + frames, std::vector<std::pair<bool, int32_t>>(frames, { true, 0 })));
        EXPECT_EQ(players[0]->stepCounter - before, std::min(frames, Server::MAX_INPUT_FRAMES));
        // The message is read to its end: the acknowledgement it carries is taken.
        EXPECT_EQ(record(0).ackedSnapshot, 40 + frames);
    }
}

TEST_F(ServerReportsTest, AFrameSetsTheControllerItsEdgeIsMeasuredAgainst)
{
    // Left held in the first frame, left and jump in the second; neither frame drives the player.
    const int32_t steps = players[0]->stepCounter;
    // Both frames have the applied bit off: the keys are taken over, but the player is not
    // stepped.
    send(0, CL_INPUT, plainInput(3, { { false, 0b1 }, { false, 0b1 | (1 << 4) } }));
    EXPECT_EQ(players[0]->stepCounter, steps);
    const InputController& controller = server().input->controllers[0];
    EXPECT_TRUE(controller.enabled);
    // The first frame's mask has become the previous one (1) and the second's the current one
    // (17). Left is therefore held through both and jump, bit 4, is newly pressed. Keeping just
    // the last mask would lose that edge.
    EXPECT_EQ(controller.previousActions.to_ulong(), 0b1u);
    EXPECT_EQ(controller.currentActions.to_ulong(), 0b1u | (1u << 4));
}

TEST_F(ServerReportsTest, AnInputWithoutFramesStillTakesItsTailAndTheEmoteGoesToEveryone)
{
    send(0, CL_INPUT, playerInput(0, -1, {}, {}, 3));
    EXPECT_EQ(record(0).ackedSnapshot, 7);
    // The sender gets its own emote back as well, unlike a teleport, which goes to the others
    // alone.
    for (int slot : { 0, 1 }) {
        const auto emotes = received(slot, SV_PLAYER_EMOTE);
        ASSERT_EQ(emotes.size(), 1u) << "slot " << slot;
        const auto reader = emotes[0].reader();
        Message& m = *reader;
        // The payload is the slot that sent the emote, then the emote itself.
        EXPECT_EQ(m.readBits(8), 0);
        EXPECT_EQ(m.readBits(8), 3);
    }
}

TEST_F(ServerReportsTest, ACastTargetMustBeAUnitOfAnotherTeam)
{
    // Of the ids given out here, 10 is the one valid target; 11 and 12 exist but cannot be aimed
    // at.
    auto monster = give(std::make_shared<TestMonster>(), 10);
    give(std::make_shared<TestEntity>(), 11);
    item(1, 0.f, 0.f, 12);
    struct Case {
        const char* what;
        int32_t id;
        bool targeted;
    };
    // The cases share one player and are not reset, so their order matters. The target set by
    // "back on the monster" must be cleared by id 500, and the three cases after it must then
    // leave it empty. Sending the monster twice shows that a repeat keeps the target and does not
    // toggle it.
    for (const Case& c : { Case { "a monster", 10, true }, Case { "the same monster again", 10, true },
             Case { "no target", -1, false }, Case { "back on the monster", 10, true },
             Case { "an id that names nothing", 500, false }, Case { "a decoration", 11, false },
             Case { "an item", 12, false }, Case { "the other player", 901, false } }) {
        SCOPED_TRACE(c.what);
        send(0, CL_INPUT, playerInput(0, c.id, {}, {}, -1));
        EXPECT_EQ(players[0]->castTarget, c.targeted ? monster : nullptr);
    }
}

TEST_F(ServerReportsTest, OnlyAShrineWithinReachIsPrayedAt)
{
    // The gaps of 20 and 60 px from the player's right edge lie on either side of the reach the
    // server allows.
    auto near = give(std::make_shared<TestShrine>(players[0]->x + players[0]->width + 20.f, 100.f), 20);
    auto far = give(std::make_shared<TestShrine>(players[0]->x + players[0]->width + 60.f, 100.f), 21);
    // A creature that only says it is a shrine, and an id that names nothing.
    give(std::make_shared<TestMonster>(EntityType::SHRINE), 22);
    // One list mixes a good id with three bad ones, and the bad ones must not undo the prayer at
    // the first. The creature under id 22 has the shrine's entity type without being a Shrine, so
    // going by the type alone would treat it as a class it is not.
    send(0, CL_INPUT, playerInput(0, -1, {}, { 20, 21, 22, 999 }, -1));
    EXPECT_EQ(near->activations, 1);
    EXPECT_EQ(far->activations, 0);
}

TEST_F(ServerReportsTest, AGrabIsTakenOnlyFromACreatureThatGrabs)
{
    // Both hands are close to the player; what sets them apart is that just one is lunging.
    auto lunging = give(std::make_shared<Hand>(120.f, 100.f), 30);
    lunging->lunging = true;
    auto resting = give(std::make_shared<Hand>(140.f, 100.f), 31);
    give(std::make_shared<TestMonster>(EntityType::GOBLIN), 32);
    item(1, 0.f, 0.f, 33);
    struct Case {
        const char* what;
        int32_t id;
        bool grabbed;
    };
    for (const Case& c : { Case { "a lunging hand", 30, true }, Case { "a hand that is not lunging", 31, false },
             Case { "a goblin", 32, false }, Case { "an item", 33, false }, Case { "nothing", 34, false } }) {
        SCOPED_TRACE(c.what);
        // The grab taken in the first case would otherwise last into the next ones and make a
        // refusal look like a success.
        players[0]->isGrabbed = false;
        lunging->heldPlayer = nullptr;
        send(0, CL_INPUT, playerInput(0, -1, { c.id }, {}, -1));
        EXPECT_EQ(players[0]->isGrabbed, c.grabbed);
        EXPECT_EQ(lunging->heldPlayer == players[0], c.grabbed);
    }
}

// A grab by touch is judged by what the server holds: the creature alive and its box within reach of the server's
// copy of the sender's living player. A swooper or the goblin king far off or dead carries and grabs nobody.
TEST_F(ServerReportsTest, AGrabByTouchIsTakenOnlyWithinReachOfALiveCreature)
{
    struct Case {
        const char* what;
        EntityType kind;
        float gap; // between the player's box and the creature's, to the player's right
        bool dead;
        bool grabbed;
        bool playerDead = false;
    };
    // The reach includes its end: a gap of exactly REQUEST_REACH is taken and one pixel more is
    // refused. A gap of -4 makes the boxes overlap by 4 px, so in those cases a refusal can come
    // only from the creature or the player being dead.
    const Case cases[] = {
        { "a plant's head touching the player", EntityType::MANEATING_PLANT, -4.f, false, true },
        { "a plant's head at the reach", EntityType::MANEATING_PLANT, Server::REQUEST_REACH, false, true },
        { "a plant's head beyond the reach", EntityType::MANEATING_PLANT, Server::REQUEST_REACH + 1.f, false, false },
        { "a dead plant's head touching the player", EntityType::MANEATING_PLANT, -4.f, true, false },
        { "a lunging hand touching the player", EntityType::HAND, -4.f, false, true },
        { "a lunging hand beyond the reach", EntityType::HAND, Server::REQUEST_REACH + 1.f, false, false },
        { "a dead lunging hand touching the player", EntityType::HAND, -4.f, true, false },
        { "a lunging hand touching a dead player", EntityType::HAND, -4.f, false, false, true },
        { "a swooper touching the player", EntityType::SWOOPER, -4.f, false, true },
        { "a swooper 2,000 px away", EntityType::SWOOPER, 2000.f, false, false },
        { "a dead swooper touching the player", EntityType::SWOOPER, -4.f, true, false },
        { "a swooper touching a dead player", EntityType::SWOOPER, -4.f, false, false, true },
        { "the goblin king beyond the reach", EntityType::BOSS_GOBLIN, Server::REQUEST_REACH + 1.f, false, false },
        { "the goblin king 2,000 px away", EntityType::BOSS_GOBLIN, 2000.f, false, false },
        { "a dead goblin king touching the player", EntityType::BOSS_GOBLIN, -4.f, true, false },
    };
    Player& p = *players[0];
    int32_t netId = 70;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The player is shared by all cases, so its grab, its swallower and its death are set anew
        // for each. The death is set on the server's copy, which is the one that counts.
        p.isGrabbed = false;
        p.swallowedBy.reset();
        p.dead = c.playerDead;
        // The creature's x is measured from the player's right edge, so the gap is the clear space
        // between the two.
        const float gx = p.x + p.width + c.gap;
        std::shared_ptr<Entity> grabber;
        if (c.kind == EntityType::MANEATING_PLANT) {
            grabber = give(std::make_shared<ManEatingPlant>(gx, p.y, true), netId);
        } else if (c.kind == EntityType::HAND) {
            auto hand = give(std::make_shared<Hand>(gx, p.y), netId);
            hand->lunging = true;
            grabber = hand;
        } else {
            grabber = give(Entity::spawnEntity(c.kind, {}), netId);
            ASSERT_TRUE(grabber);
            grabber->x = gx;
            grabber->y = p.y;
        }
        grabber->dead = c.dead;
        // Each case's refusal opens a window of its own, so that it is written out.
        server().clock += ReportRefusals::WINDOW_MICROSECONDS;
        send(0, CL_INPUT, playerInput(0, -1, { netId }, {}, -1));
        EXPECT_EQ(p.isGrabbed, c.grabbed);
        if (auto* plant = dynamic_cast<ManEatingPlant*>(grabber.get())) {
            EXPECT_EQ(p.swallowedBy.lock() == grabber, c.grabbed);
            // The plant gives its victim up through its own method, so the swallowing does not
            // last into the next case.
            if (c.grabbed)
                plant->detachFromVictim();
        } else if (auto* hand = dynamic_cast<Hand*>(grabber.get())) {
            EXPECT_EQ(hand->heldPlayer == players[0], c.grabbed);
            hand->heldPlayer = nullptr;
        } else if (auto* swooper = dynamic_cast<Swooper*>(grabber.get())) {
            EXPECT_EQ(swooper->carriedUnit == players[0], c.grabbed);
            swooper->carriedUnit.reset();
        }
        // The words the log must hold for this case. The dead plant of the fourth case has id 73,
        // which gives " 73, which is dead". The leading space keeps the id from matching the end
        // of a longer number.
        const std::string refusal = " " + std::to_string(netId)
            + (c.dead              ? ", which is dead"
                    : c.playerDead ? " of its dead player"
                                   : " out of reach");
        // This checks both ways: a refused grab must be logged with its reason, and a taken one
        // must leave no such line under its id.
        EXPECT_EQ(logContains(refusal + ", refused"), !c.grabbed);
        // The creature stays in the level, so it is left dead, and the next one gets an id of its
        // own to keep the log lines apart.
        grabber->dead = true;
        ++netId;
    }
    p.dead = false;
}

// A client's report that a swooper caught its player: the swooper carries the player for 30 to 90 steps, stunned
// that long and 30 more, and then lets go; a second report while it carries changes nothing.
TEST_F(ServerReportsTest, ASwooperCarriesTheReportedPlayerForAWhileAndLetsGo)
{
    auto swooper = give(std::dynamic_pointer_cast<Swooper>(Entity::spawnEntity(EntityType::SWOOPER, {})), 40);
    ASSERT_TRUE(swooper);
    // The swooper is put right above the player, near enough for the grab to be believed.
    swooper->x = players[0]->x;
    swooper->y = players[0]->y - 40.f;
    players[0]->isGrabbed = false;
    send(0, CL_INPUT, playerInput(0, -1, { 40 }, {}, -1));
    EXPECT_TRUE(players[0]->isGrabbed);
    EXPECT_FALSE(players[0]->isHoldingLedge);
    EXPECT_EQ(swooper->carriedUnit, players[0]);
    // The length of the carry is not fixed, so it is read here and the later checks are worked out
    // from it.
    const int carry = swooper->carryTime;
    EXPECT_GE(carry, 30);
    EXPECT_LE(carry, 90);
    const StatusEffect* stun = players[0]->getStatusEffect(STATUS_STUNNED);
    ASSERT_NE(stun, nullptr);
    // The stun outlasts the carry: with a carry of 50 steps it runs for 80, so the player is still
    // stunned for a while after being let go.
    EXPECT_EQ(stun->duration, carry + 30);

    send(0, CL_INPUT, playerInput(0, -1, { 40 }, {}, -1));
    EXPECT_EQ(swooper->carryTime, carry) << "one carry at a time";

    int held = 0;
    // The bound of 200 lies well above the longest carry, so a swooper that did not let go would
    // fail the test and not hang it.
    while (players[0]->isGrabbed && held < 200) {
        swooper->step();
        ++held;
        if (players[0]->isGrabbed)
            EXPECT_FLOAT_EQ(players[0]->y, swooper->y + swooper->height) << "it hangs under the swooper";
    }
    EXPECT_FALSE(players[0]->isGrabbed);
    // The carry time is counted down first and the release takes one step more: a carry of 30
    // steps ends on the 31st.
    EXPECT_EQ(held, carry + 1);
    EXPECT_FALSE(swooper->carriedUnit);
}

TEST_F(ServerReportsTest, TheCharacterChoiceReachesTheSlotsMenu)
{
    // The choice belongs to a slot that has no player yet, so the selection is opened and the seat
    // emptied before the message goes in.
    engine().characterSelectionOpen = true;
    engine().players[0] = nullptr;
    send(0, CL_INPUT, [](Message& m) {
        m.writeBits(0, 1);
        m.writeBits(0, 1);
        // The third bit, 0 in plainInput(), announces the choice, and the class follows as its
        // first word.
        m.writeBits(1, 1);
        m.writeBits(CLASS_MAGE, 32);
        m.writeBits(0, 32);
        m.writeBits(0, 8);
        m.writeBits(0, 32);
        m.writeBits(0, 8);
    });
    EXPECT_EQ(engine().playerMenus[0]->getPlayerClass(), CLASS_MAGE);
}

// ---- hurts, combat events and remote calls ----

std::function<void(Message&)> hurt(int32_t damage, int32_t type, int32_t source, int32_t instigator)
{
    // One hurt in the list: damage in 32 bits, so that a negative amount such as -50 can be sent,
    // the damage type in 8, a flag, and then the ids of the source and the instigator.
    return [=](Message& m) {
        m.writeBits(1, 8);
        m.writeBits(damage, 32);
        m.writeBits(type, 8);
        m.writeBits(0, 1);
        m.writeBits(source, 32);
        m.writeBits(instigator, 32);
    };
}

TEST_F(ServerReportsTest, AHurtIsTakenWithAKnownDamageTypeAndCheckedSources)
{
    give(std::make_shared<TestMonster>(), 40);
    item(1, 0.f, 0.f, 41);
    struct Case {
        const char* what;
        int32_t type;
        int32_t source;
        int32_t instigator;
        bool hurts;
    };
    // A source or instigator that does not fit does not stop the hurt; a damage type outside the
    // table does. Type 6 is the last that is taken and 7 the first that is refused.
    for (const Case& c :
        { Case { "a monster's fire", 2, 40, 40, true }, Case { "from nothing known", 0, 777, 778, true },
            Case { "an item as instigator", 0, 40, 41, true }, Case { "the last kind", 6, 40, 40, true },
            Case { "damage type 7", 7, 40, 40, false }, Case { "damage type 200", 200, 40, 40, false } }) {
        SCOPED_TRACE(c.what);
        players[0]->hp = 100.f;
        // Frames of invulnerability left from the last hit would swallow the next one, and a flash
        // still running would count as a new hurt. Both go back to 0 before each case.
        players[0]->invulFrames = 0;
        players[0]->hurtFlashTimer = 0;
        send(0, CL_PLAYER_HURT, hurt(5, c.type, c.source, c.instigator));
        EXPECT_EQ(players[0]->hurtFlashTimer > 0, c.hurts);
        // Whether the hurt was taken or refused, the mark for replaying it must be off again when
        // the message is done.
        EXPECT_FALSE(players[0]->isReplayingHurt);
    }
}

std::function<void(Message&)> teleport(float fromX, float fromY, float toX, float toY)
{
    // A combat event holds a list of blocks and then one of teleports, each with a 16-bit count:
    // none and one here. The coordinates travel as the bits of their floats, so NaN and huge
    // values arrive unchanged.
    return [=](Message& m) {
        m.writeBits(0, 1);
        m.writeBits(0, 16);
        m.writeBits(1, 16);
        for (float v : { fromX, fromY, toX, toY })
            m.writeBits(std::bit_cast<int32_t>(v), 32);
        m.writeBits(1, 1);
    };
}

TEST_F(ServerReportsTest, ATeleportGoesToTheOthersAndOnlyWithinTheLevel)
{
    send(0, CL_COMBAT_EVENT, teleport(100.f, 100.f, 200.f, 120.f));
    // The grace steps are the trace an accepted teleport leaves on the server's player; the
    // refused ones below are recognised by its absence.
    EXPECT_EQ(players[0]->teleportGraceSteps, 2);
    EXPECT_TRUE(received(0, SV_TELEPORT_EFFECT).empty()) << "not to its sender";
    const auto relayed = received(1, SV_TELEPORT_EFFECT);
    ASSERT_EQ(relayed.size(), 1u);
    const auto reader = relayed[0].reader();
    Message& m = *reader;
    // The message to the others names the player by its net id, and the starting point follows as
    // it was sent.
    EXPECT_EQ(m.readBits(32), players[0]->netId);
    EXPECT_EQ(std::bit_cast<float>(m.readBits(32)), 100.f);

    const float huge = 3.0e38f;
    // 3.0e38 is still a finite float, so a test for infinity would let it pass. NaN fails each
    // ordered comparison, so a check that merely asks whether a value is too small or too large
    // would miss it.
    for (const auto& far : { teleport(0.f, 0.f, huge, 0.f), teleport(-huge, 0.f, 0.f, 0.f),
             teleport(std::numeric_limits<float>::quiet_NaN(), 0.f, 0.f, 0.f) }) {
        players[0]->teleportGraceSteps = 0;
        send(0, CL_COMBAT_EVENT, far);
        EXPECT_EQ(players[0]->teleportGraceSteps, 0);
        EXPECT_TRUE(received(1, SV_TELEPORT_EFFECT).empty());
    }
}

std::function<void(Message&)> statusRpcs(std::vector<std::array<int32_t, 6>> records)
{
    // Each record is an 8-bit kind, and a status effect adds five words: target, the one who laid
    // it, effect, duration and strength. Another kind is written without fields, which makes the
    // unknown call in the test further down 8 bits long.
    return [records](Message& m) {
        m.writeBits(static_cast<int32_t>(records.size()), 16);
        for (const auto& r : records) {
            m.writeBits(r[0], 8);
            const int fields = r[0] == RpcRecord::STATUS_EFFECT_EVENT ? 5 : 0;
            for (int f = 0; f < fields; ++f)
                m.writeBits(r[static_cast<size_t>(1 + f)], 32);
        }
    };
}

TEST_F(ServerReportsTest, AReportedStatusEffectMustBeOfTheTable)
{
    auto monster = give(std::make_shared<TestMonster>(), 50);
    // The strength is a float carried in a 32-bit integer field like the others.
    const int32_t strength = RpcRecord::floatValue(1.f);
    struct Case {
        const char* what;
        int32_t type;
        int32_t duration;
        bool taken;
    };
    // A player's spell reports only the charm.
    for (const Case& c :
        { Case { "charmed", STATUS_CHARMED, 1800, true }, Case { "poisoned", STATUS_POISONED, 60, false },
            Case { "a kind past the table", STATUS_TYPE_COUNT, 60, false }, Case { "a negative kind", -1, 60, false },
            Case { "a negative duration", STATUS_CHARMED, -5, false },
            Case { "a duration past the bound", STATUS_CHARMED, Server::MAX_REPORTED_STATUS_STEPS + 1, false } }) {
        SCOPED_TRACE(c.what);
        // An effect left from an accepted case would make the next refusal look like an
        // acceptance.
        monster->statusEffects.clear();
        send(0, CL_RELIABLE_RPC,
            statusRpcs({ { RpcRecord::STATUS_EFFECT_EVENT, 50, 900, c.type, c.duration, strength } }));
        EXPECT_EQ(!monster->statusEffects.empty(), c.taken);
    }
}

TEST_F(ServerReportsTest, AnUnknownRemoteCallEndsTheListAfterTheRecordsBeforeIt)
{
    auto first = give(std::make_shared<TestMonster>(), 51);
    auto third = give(std::make_shared<TestMonster>(), 52);
    const int32_t strength = RpcRecord::floatValue(1.f);
    // The list goes charm, unknown kind 7, charm. The length of an unknown record cannot be known,
    // so nothing after it can be found in the message. The first charm has already taken hold by
    // then and stays.
    send(0, CL_RELIABLE_RPC,
        statusRpcs({ { RpcRecord::STATUS_EFFECT_EVENT, 51, 900, STATUS_CHARMED, 60, strength }, { 7, 0, 0, 0, 0, 0 },
            { RpcRecord::STATUS_EFFECT_EVENT, 52, 900, STATUS_CHARMED, 60, strength } }));
    EXPECT_FALSE(first->statusEffects.empty());
    EXPECT_TRUE(third->statusEffects.empty());
}

TEST_F(ServerReportsTest, AWormGrabIsTakenOnlyForTheSendersOwnPlayer)
{
    // It is static so that the hook below can use it without a capture. As it outlives the test,
    // it is emptied before use.
    static std::vector<std::pair<Entity*, Player*>> grabs;
    grabs.clear();
    // The hooks are shared by the whole process, so the ones in place are kept and put back at the
    // end. The checks in between are EXPECTs: a failing ASSERT would return early and leave the
    // test's hook behind for other tests.
    const BossReportHooks gameHooks = BossReportHooks::get();
    BossReportHooks hooks;
    hooks.wormGrab
        = [](Entity& boss, const std::shared_ptr<Player>& player) { grabs.emplace_back(&boss, player.get()); };
    BossReportHooks::set(hooks);
    auto worm = give(std::make_shared<TestMonster>(EntityType::BOSS_WORM), 55);
    give(std::make_shared<TestMonster>(EntityType::GOBLIN), 56);
    const auto grab = [](int32_t player, int32_t grabber) {
        return [=](Message& m) {
            m.writeBits(1, 16);
            m.writeBits(RpcRecord::GRAB_PLAYER_EVENT, 8);
            m.writeBits(player, 32);
            m.writeBits(grabber, 32);
        };
    };
    send(0, CL_RELIABLE_RPC, grab(901, 55)); // the other client's player
    send(0, CL_RELIABLE_RPC, grab(900, 56)); // a goblin does not grab
    send(0, CL_RELIABLE_RPC, grab(55, 55)); // a worm is not a player
    EXPECT_TRUE(grabs.empty());
    send(0, CL_RELIABLE_RPC, grab(900, 55));
    // The list must hold exactly this one pair, so the three refused reports have not reached the
    // hook at all.
    EXPECT_EQ(grabs, (std::vector<std::pair<Entity*, Player*>> { { worm.get(), players[0].get() } }));
    BossReportHooks::set(gameHooks);
}

// ---- items ----

struct ItemAction {
    // The members stand in the order of the message and the tests fill them by position:
    // ItemAction { {}, { 71 } } is a drop of item 71, and a purchase needs three empty lists
    // before it.
    std::vector<std::pair<int32_t, std::pair<bool, bool>>> pickUps;
    std::vector<int32_t> drops;
    std::vector<std::pair<int32_t, int32_t>> uses;
    std::vector<int32_t> purchases;

    void operator()(Message& m) const
    {
        // The four presence bits stand together at the front and the lists follow, unlike in
        // playerInput(), where each bit stands right before its own list.
        m.writeBits(pickUps.empty() ? 0 : 1, 1);
        m.writeBits(drops.empty() ? 0 : 1, 1);
        m.writeBits(uses.empty() ? 0 : 1, 1);
        m.writeBits(purchases.empty() ? 0 : 1, 1);
        if (!pickUps.empty()) {
            m.writeBits(static_cast<int32_t>(pickUps.size()), 8);
            for (const auto& [id, flags] : pickUps) {
                m.writeBits(id, 32);
                m.writeBits(flags.first ? 1 : 0, 1);
                m.writeBits(flags.second ? 1 : 0, 1);
            }
        }
        if (!drops.empty()) {
            m.writeBits(static_cast<int32_t>(drops.size()), 8);
            for (int32_t id : drops) {
                m.writeBits(id, 32);
                m.writeBits(0, 1);
            }
        }
        if (!uses.empty()) {
            m.writeBits(static_cast<int32_t>(uses.size()), 8);
            // A use names the item and then its target.
            for (const auto& [id, target] : uses) {
                m.writeBits(id, 32);
                m.writeBits(target, 32);
            }
        }
        if (!purchases.empty()) {
            m.writeBits(static_cast<int32_t>(purchases.size()), 8);
            for (int32_t id : purchases)
                m.writeBits(id, 32);
        }
    }
};

TEST_F(ServerReportsTest, APickUpNeedsTheItemWithinReach)
{
    const Player& p = *players[0];
    // The three items overlap the player, lie exactly at the reach and lie one pixel past it. The
    // reach counts from the player's right edge and includes its end, as it does for grabs.
    auto touching = item(1, p.x + 4.f, p.y, 60);
    auto atReach = item(1, p.x + p.width + Server::REQUEST_REACH, p.y, 61);
    auto beyond = item(1, p.x + p.width + Server::REQUEST_REACH + 1.f, p.y, 62);
    // All three go in one message, so each pick up is judged by itself and the refused one does
    // not undo the others.
    send(0, CL_ITEM_ACTION,
        ItemAction { { { 60, { true, false } }, { 61, { true, false } }, { 62, { true, false } } } });
    EXPECT_EQ(touching->owner.lock(), players[0]);
    EXPECT_EQ(atReach->owner.lock(), players[0]);
    EXPECT_TRUE(beyond->owner.expired());

    // Buying an item that no shop displays does nothing, wherever it lies.
    auto loose = item(1, p.x, p.y, 64);
    send(0, CL_ITEM_ACTION, ItemAction { {}, {}, {}, { 64 } });
    EXPECT_TRUE(loose->owner.expired());
    EXPECT_TRUE(loose->isFree());
}

TEST_F(ServerReportsTest, GoldPickedUpGoesToTheRunNotTheInventory)
{
    auto gold = item(0, players[0]->x, players[0]->y, 63);
    gold->value = 25;
    const int32_t before = engine().gold;
    send(0, CL_ITEM_ACTION, ItemAction { { { 63, { true, false } } } });
    EXPECT_EQ(engine().gold, before + 25);
    // The item must not turn up in the inventory either, or the same gold would count twice.
    EXPECT_EQ(players[0]->inventory.getItemByNetId(63), nullptr);
}

TEST_F(ServerReportsTest, OnlyThePlayersOwnItemIsDroppedOrUsed)
{
    auto mine = item(1, players[0]->x, players[0]->y, 70);
    auto theirs = item(1, players[1]->x, players[1]->y, 71);
    // The items are put into the inventories directly, so the test does not rest on the pick up
    // message working.
    ASSERT_TRUE(players[0]->inventory.pickUp(mine, true, false));
    ASSERT_TRUE(players[1]->inventory.pickUp(theirs, true, false));

    send(0, CL_ITEM_ACTION, ItemAction { {}, { 71 } });
    EXPECT_EQ(theirs->owner.lock(), players[1]) << "another player's item stays his";
    // This is a single use, of item 70 with item 71 as its target. Neither item may change hands
    // through it.
    send(0, CL_ITEM_ACTION, ItemAction { {}, {}, { { 70, 71 } } });
    EXPECT_EQ(theirs->owner.lock(), players[1]);
    EXPECT_EQ(mine->owner.lock(), players[0]);
    // The drop that succeeds comes last, because the checks before it need the item still owned.
    send(0, CL_ITEM_ACTION, ItemAction { {}, { 70 } });
    EXPECT_TRUE(mine->owner.expired()) << "its own item is dropped";
}

// ---- item event acknowledgements ----

TEST_F(ServerReportsTest, AnEmptySlotAcknowledgesEveryItemEventOnItsOwn)
{
    auto& events = players[0]->inventory.netItemEvents;
    // Only the event added below may be in the list, since the checks count its entries.
    events.clear();
    NetItemEvent event;
    event.id = 42;
    events.push_back(event);
    const auto ack = [](Message& m) {
        // The first of four lists is present and holds one 16-bit id, 42; the three 0 bits say
        // that the others are left out.
        m.writeBits(1, 1);
        m.writeBits(1, 16);
        m.writeBits(42, 16);
        for (int i = 0; i < 3; ++i)
            m.writeBits(0, 1);
    };
    // Slots 2 and 3 are empty: they acknowledge on their own, slots 0 and 1 by their clients.
    send(0, CL_ACK_USE_ITEM, ack);
    // After client 0's message, slots 0, 2 and 3 have acknowledged the event and slot 1 has not,
    // which is enough to keep it.
    ASSERT_EQ(events.size(), 1u) << "slot 1 has not acknowledged it yet";
    EXPECT_TRUE(events[0].acknowledged[2] && events[0].acknowledged[3]);
    send(1, CL_ACK_USE_ITEM, ack);
    // With the last slot's acknowledgement the event goes away. If empty slots had to be waited
    // for, it would stay in the list for good.
    EXPECT_TRUE(events.empty());
}

// ---- tree levels ----

std::function<void(Message&)> affinityRequest(int32_t type, int32_t value, int32_t level)
{
    return [=](Message& m) {
        m.writeBits(type, 32);
        m.writeBits(value, 32);
        m.writeBits(level, 32);
    };
}

TEST_F(ServerReportsTest, ATreeRisesOneLevelPerRequestUpToItsLast)
{
    Player& p = *players[0];
    // The tree starts at level 0 and is raised twice without a message, so it stands at 2 when the
    // first request comes. The points are set after that, so those two levels do not change the
    // count.
    p.affinities.push_back(Affinity::getNewAffinity(AFFINITY_ALCHEMY, 0));
    Affinity& tree = *p.affinities.back();
    for (int i = 0; i < 2; ++i)
        p.levelUpAffinity(tree);
    p.affinityPoints = 100;

    // A request two levels ahead (a client that missed a reply) still raises the tree by one.
    ASSERT_GE(tree.maxLevel, 4);
    send(0, CL_AFFINITY_LEVEL_UP, affinityRequest(AFFINITY_ALCHEMY, 0, 4));
    // From level 2, a request for 4 gives 3 and costs one point of the 100. The level asked for is
    // not what the tree is set to.
    EXPECT_EQ(tree.level, 3);
    EXPECT_EQ(p.affinityPoints, 99);
    // Both clients are told, the sender too, and the reply carries the level the server reached,
    // 3, not the 4 that was asked for. This is how a client that fell behind catches up.
    for (int slot : { 0, 1 }) {
        const auto replies = received(slot, SV_AFFINITY_LEVEL_UP);
        ASSERT_EQ(replies.size(), 1u);
        const auto reader = replies[0].reader();
        Message& m = *reader;
        EXPECT_EQ(m.readBits(32), p.netId);
        EXPECT_EQ(m.readBits(32), AFFINITY_ALCHEMY);
        EXPECT_EQ(m.readBits(32), 0);
        EXPECT_EQ(m.readBits(32), 3);
    }

    // Past the tree's last level nothing is taken, at the last level neither.
    send(0, CL_AFFINITY_LEVEL_UP, affinityRequest(AFFINITY_ALCHEMY, 0, tree.maxLevel + 1));
    EXPECT_EQ(tree.level, 3);
    while (tree.level < tree.maxLevel)
        send(0, CL_AFFINITY_LEVEL_UP, affinityRequest(AFFINITY_ALCHEMY, 0, tree.maxLevel));
    // The points are read after the climb, so the check below covers the refused request alone.
    const int32_t points = p.affinityPoints;
    send(0, CL_AFFINITY_LEVEL_UP, affinityRequest(AFFINITY_ALCHEMY, 0, tree.maxLevel + 1));
    EXPECT_EQ(tree.level, tree.maxLevel);
    EXPECT_EQ(p.affinityPoints, points);
}

// ---- entity details ----

std::function<void(Message&)> detailRequests(std::vector<std::pair<int32_t, int32_t>> requests, int32_t count = -1)
{
    return [=](Message& m) {
        // A count given by the caller replaces the true number of requests, so that a message can
        // claim more than it holds. The default of -1 writes the true one.
        m.writeBits(count >= 0 ? count : static_cast<int32_t>(requests.size()), 16);
        for (const auto& [type, id] : requests) {
            m.writeBits(type, 16);
            m.writeBits(id, 32);
        }
    };
}

// The records of one reply: (net id, type) pairs, each read whole; false when the reply does not end with -1.
bool readDetails(const Received& reply, std::vector<std::pair<int32_t, int32_t>>& records)
{
    const auto reader = reply.reader();
    Message& m = *reader;
    for (;;) {
        const int32_t id = m.readBits(32);
        // The id is believed only if it was wholly there; a reply that ran out before its closing
        // -1 is reported as broken.
        if (m.overflowed())
            return false;
        if (id == -1)
            return true;
        const int32_t type = m.readBits(16);
        if (type == static_cast<int32_t>(EntityType::ITEM)) {
            // Records carry no length, so each has to be read exactly to its end for the next id
            // to be found. That is why an unknown type ends the reading.
            if (!Item::fakeDeserializeDetails(m))
                return false;
        } else if (type == static_cast<int32_t>(EntityType::HOVER_TEXT)) {
            // There is no label to fill here, so a false result alone is no failure; it counts
            // only when the message has run out as well.
            if (!HoverText::readDetails(m, nullptr) && m.overflowed())
                return false;
        } else {
            return false;
        }
        if (m.overflowed())
            return false;
        // Records are added and never cleared, so one vector can gather several replies. After a
        // false result it still holds those read before the break.
        records.emplace_back(id, type);
    }
}

TEST_F(ServerReportsTest, DetailsComeOncePerEntityAndNotForOtherKinds)
{
    item(1, 0.f, 0.f, 90);
    give(std::make_shared<TestEntity>(EntityType::DOOR), 91);
    const int32_t itemType = static_cast<int32_t>(EntityType::ITEM);
    // The same item is asked for twice in one message, and the reply must hold a single record.
    send(0, CL_REQUEST_ENTITY_DETAILS, detailRequests({ { itemType, 90 }, { itemType, 90 } }));
    auto replies = received(0, SV_ENTITY_DETAILS);
    ASSERT_EQ(replies.size(), 1u);
    std::vector<std::pair<int32_t, int32_t>> records;
    ASSERT_TRUE(readDetails(replies[0], records));
    EXPECT_EQ(records, (std::vector<std::pair<int32_t, int32_t>> { { 90, itemType } }));

    const int32_t doorType = static_cast<int32_t>(EntityType::DOOR);
    // A door has no details to send, item 90 is asked for as a door, and 555 names nothing. When
    // no request can be met, no reply goes out, not even an empty one.
    send(0, CL_REQUEST_ENTITY_DETAILS, detailRequests({ { doorType, 91 }, { doorType, 90 }, { itemType, 555 } }));
    EXPECT_TRUE(received(0, SV_ENTITY_DETAILS).empty());
}

TEST_F(ServerReportsTest, DetailsThatOutgrowOneReplyGoInSeveralWholeOnes)
{
    // Eight labels of the longest text: each record takes about a sixth of a reply at the longest codes.
    const int32_t labelType = static_cast<int32_t>(EntityType::HOVER_TEXT);
    std::vector<std::pair<int32_t, int32_t>> requests;
    for (int32_t i = 0; i < 8; ++i) {
        // Each label repeats a letter of its own, 'a' to 'h', up to the longest text that is sent
        // to clients.
        auto label = std::make_shared<HoverText>(
            0.f, 0.f, 16.f, 16.f, std::string(HoverText::MAX_REPLICATED_BYTES, static_cast<char>('a' + i)));
        give(label, 100 + i);
        requests.emplace_back(labelType, 100 + i);
    }
    send(0, CL_REQUEST_ENTITY_DETAILS, detailRequests(requests));
    const auto replies = received(0, SV_ENTITY_DETAILS);
    EXPECT_GT(replies.size(), 1u);
    std::vector<std::pair<int32_t, int32_t>> records;
    for (const Received& reply : replies)
        EXPECT_TRUE(readDetails(reply, records));
    // The records of all replies together must be the requests in the order they were made, none
    // lost or doubled where one reply ends and the next begins. The sizes are compared first
    // because the loop indexes both lists.
    ASSERT_EQ(records.size(), requests.size());
    for (size_t i = 0; i < records.size(); ++i)
        EXPECT_EQ(records[i], std::make_pair(requests[i].second, requests[i].first));
}

TEST_F(ServerReportsTest, ARequestCountPastWhatTheMessageHoldsIsRefused)
{
    item(1, 0.f, 0.f, 92);
    const int32_t itemType = static_cast<int32_t>(EntityType::ITEM);
    // The one request in the message is valid, yet it goes unanswered: the count of 65535 is held
    // against what the message contains before any request is served.
    send(0, CL_REQUEST_ENTITY_DETAILS, detailRequests({ { itemType, 92 } }, 65535));
    EXPECT_TRUE(received(0, SV_ENTITY_DETAILS).empty());
}

// ---- lies ----

std::function<void(Message&)> block(int32_t id, int32_t damage)
{
    // The counterpart of teleport(): one block in the first list, with the id it is reflected onto
    // and its damage, and a 16-bit 0 for no teleports.
    return [=](Message& m) {
        m.writeBits(0, 1);
        m.writeBits(1, 16);
        m.writeBits(id, 32);
        m.writeBits(damage, 32);
        m.writeBits(0, 8);
        m.writeBits(0, 16);
    };
}

std::function<void(Message&)> rpc(int32_t kind, std::vector<int32_t> values)
{
    // A single remote call of the given kind with its words as they are; with no values it is the
    // bare kind.
    return [=](Message& m) {
        m.writeBits(1, 16);
        m.writeBits(kind, 8);
        for (int32_t v : values)
            m.writeBits(v, 32);
    };
}

// The lies a client may tell about the others, each sent three times by client 1 (whose player is 901, not the
// host's) of a world where client 0's player (900) stands at (100, 100) with an item (204), a monster (201) stands
// beside client 1's player and another (200), a lunging hand (205), a shrine (202) and a loose item (203) lie 1,300
// px away. Every one is refused and counted under its kind, its line is written once in the window and the repeats
// are summed up when the window closes, and nothing of client 0's player, the monsters, the items or the run
// changes.
TEST_F(ServerReportsTest, EveryLieIsRefusedCountedAndLoggedOncePerWindow)
{
    // Slot 1, because the host in slot 0 may ask for a new game and so could not tell that lie.
    constexpr int LIAR = 1;
    constexpr float FAR_X = 1500.f;
    Player& victim = *players[0];
    Player& liar = *players[LIAR];
    auto farMonster = give(std::make_shared<TestMonster>(), 200);
    farMonster->x = FAR_X;
    farMonster->y = 100.f;
    auto nearMonster = give(std::make_shared<TestMonster>(), 201);
    // This monster touches the sender's right edge, so a refusal that concerns it cannot be due to
    // distance.
    nearMonster->x = liar.x + liar.width;
    nearMonster->y = liar.y;
    auto farShrine = give(std::make_shared<TestShrine>(FAR_X, 100.f), 202);
    // The shrine stands right at the sender, so the prayer there is refused for the player's death
    // alone.
    auto nearShrine = give(std::make_shared<TestShrine>(liar.x, liar.y), 206);
    auto loose = item(1, FAR_X, 100.f, 203);
    auto held = item(1, victim.x, victim.y, 204);
    ASSERT_TRUE(victim.inventory.pickUp(held, true, false));
    auto hand = give(std::make_shared<Hand>(FAR_X, 100.f), 205);
    // The far hand is lunging, which leaves its distance as the one ground for refusing the grab.
    hand->lunging = true;
    engine().gold = 500;

    const int32_t itemType = static_cast<int32_t>(EntityType::ITEM);
    const float huge = 1.0e9f;
    const int32_t one = RpcRecord::floatValue(1.f);
    // Sends an input that reports the sender's own player dead, so that the server's copy dies;
    // the next one clears the bit again. Two lies need a dead player, and the teleport message has
    // no state of its own to carry that.
    const auto dead = [this] { send(LIAR, CL_INPUT, playerInput(LIAR, -1, {}, {}, -1, Player::STATE_DEAD)); };
    const auto alive = [this] { send(LIAR, CL_INPUT, playerInput(LIAR, -1, {}, {}, -1, 0, Player::STATE_DEAD)); };
    struct Lie {
        const char* what;
        const char* kind;
        int32_t type;
        std::function<void(Message&)> payload;
        const char* line; // what its refusal says
        // How many refusals one send counts for. The exit lie has 2, since its input carries the
        // state bits in both of its player records: three sends give 6 refusals, one line and "5
        // more" in the summary.
        int perSend = 1;
        std::function<void()> before = {};
        std::function<void()> after = {};
    };
    const Lie lies[] = {
        { "aims at the other client's player", report_kind::CAST_TARGET, CL_INPUT, playerInput(LIAR, 900, {}, {}, -1),
            "client 1 aimed at" },
        { "aims at a monster far away", report_kind::CAST_TARGET, CL_INPUT, playerInput(LIAR, 200, {}, {}, -1),
            "out of sight, refused" },
        { "a far hand grabs its player", report_kind::GRAB, CL_INPUT, playerInput(LIAR, -1, { 205 }, {}, -1),
            "205 out of reach, refused" },
        { "a grab by a foreign id", report_kind::GRAB, CL_INPUT, playerInput(LIAR, -1, { 999 }, {}, -1),
            "which names nothing" },
        { "prays at a far shrine", report_kind::SHRINE, CL_INPUT, playerInput(LIAR, -1, {}, { 202 }, -1),
            "prayed at shrine 202 out of reach" },
        { "its dead player prays", report_kind::SHRINE, CL_INPUT,
            playerInput(LIAR, -1, {}, { 206 }, -1, Player::STATE_DEAD), "with its dead player", 1, dead, alive },
        { "an emote that is none", report_kind::EMOTE, CL_INPUT, playerInput(LIAR, -1, {}, {}, 200), "sent emote 200" },
        { "goes through an exit where there is none", report_kind::EXIT, CL_INPUT,
            playerInput(LIAR, -1, {}, {}, -1, Player::STATE_ENTERING_EXIT), "where there is none", 2 },
        { "a hit from a monster far away", report_kind::HURT_SOURCE, CL_PLAYER_HURT, hurt(5, 0, 200, 200),
            "200 as a source, taken as none" },
        { "a hit from the other client's player", report_kind::HURT_SOURCE, CL_PLAYER_HURT, hurt(5, 0, 900, 900),
            "900 as a source, taken as none" },
        { "negative damage", report_kind::HURT, CL_PLAYER_HURT, hurt(-50, 0, -1, -1), "reported -50 damage" },
        { "reflects a block onto the other client's player", report_kind::BLOCK, CL_COMBAT_EVENT, block(900, 40),
            "reflected block of 900" },
        { "reflects the largest damage onto a far monster", report_kind::BLOCK, CL_COMBAT_EVENT,
            block(200, std::numeric_limits<int32_t>::max()), "blocked 2147483647 damage" },
        { "teleports far out of the level", report_kind::TELEPORT, CL_COMBAT_EVENT,
            teleport(liar.x, liar.y, huge, liar.y), "outside the level" },
        { "its dead player teleports", report_kind::TELEPORT, CL_COMBAT_EVENT,
            teleport(liar.x, liar.y, liar.x + 20.f, liar.y), "of its dead player", 1, dead, alive },
        { "charms the other client's player", report_kind::STATUS_EFFECT, CL_RELIABLE_RPC,
            rpc(RpcRecord::STATUS_EFFECT_EVENT, { 900, 901, STATUS_CHARMED, 1800, one }), "on no creature" },
        { "charms in the other player's name", report_kind::STATUS_EFFECT, CL_RELIABLE_RPC,
            rpc(RpcRecord::STATUS_EFFECT_EVENT, { 201, 900, STATUS_CHARMED, 1800, one }), "not laid by" },
        { "stuns a monster", report_kind::STATUS_EFFECT, CL_RELIABLE_RPC,
            rpc(RpcRecord::STATUS_EFFECT_EVENT, { 201, 901, STATUS_STUNNED, 60, one }), "no player's spell" },
        { "charms a monster far away", report_kind::STATUS_EFFECT, CL_RELIABLE_RPC,
            rpc(RpcRecord::STATUS_EFFECT_EVENT, { 200, 901, STATUS_CHARMED, 1800, one }), "out of sight" },
        { "heals a goblin as a shadow knight", report_kind::BOSS_HEAL, CL_RELIABLE_RPC,
            rpc(RpcRecord::BOSS_HEAL_EVENT, { 200, RpcRecord::floatValue(1.0e30f) }), "names no shadow knight" },
        { "a theft by a foreign id", report_kind::THEFT, CL_RELIABLE_RPC, rpc(RpcRecord::THIEF_STEAL_EVENT, { 999 }),
            "theft by 999" },
        { "the other client's player swallowed", report_kind::PLAYER_GRAB, CL_RELIABLE_RPC,
            rpc(RpcRecord::GRAB_PLAYER_EVENT, { 900, 201 }), "of another client's player" },
        { "a call of no kind", report_kind::REMOTE_CALL, CL_RELIABLE_RPC, rpc(7, {}), "RPC==7" },
        { "picks up a far item", report_kind::PICK_UP, CL_ITEM_ACTION, ItemAction { { { 203, { true, false } } } },
            "pick up item 203 out of reach" },
        { "picks up the other player's item", report_kind::PICK_UP, CL_ITEM_ACTION,
            ItemAction { { { 204, { true, false } } } }, "pick up item 204, which is held" },
        { "picks up a stale id", report_kind::PICK_UP, CL_ITEM_ACTION, ItemAction { { { 998, { true, false } } } },
            "pick up item 998, which is no item" },
        { "drops the other player's item", report_kind::DROP, CL_ITEM_ACTION, ItemAction { {}, { 204 } },
            "drop item 204, which its player does not carry" },
        { "uses the other player's item", report_kind::USE, CL_ITEM_ACTION, ItemAction { {}, {}, { { 204, -1 } } },
            "use item 204, which its player does not carry" },
        { "buys a ware no shop sells", report_kind::PURCHASE, CL_ITEM_ACTION, ItemAction { {}, {}, {}, { 203 } },
            "buy item 203, which no shop sells" },
        { "raises a tree without points", report_kind::TREE_LEVEL, CL_AFFINITY_LEVEL_UP,
            affinityRequest(AFFINITY_ALCHEMY, 0, 1), "has no points" },
        { "asks for more details than its message holds", report_kind::DETAILS, CL_REQUEST_ENTITY_DETAILS,
            detailRequests({ { itemType, 203 } }, 65535), "more than its message holds" },
        { "asks for a new game, not being the host", report_kind::NEW_GAME, CL_NEW_GAME_REQUEST, {},
            "which only the host may" },
        { "chats past its allowance", report_kind::CHAT, CL_CHAT_MESSAGE, [](Message& m) { m.writeString("and more"); },
            "chatting too fast", 1,
            [this] {
                // Uses up what the client may say at once, so each of the three messages that
                // follow is over the limit. The clock stands still meanwhile, so nothing is won
                // back.
                for (int i = 0; i < Server::CHAT_BURST; ++i)
                    send(LIAR, CL_CHAT_MESSAGE, [](Message& m) { m.writeString("hello"); });
            } },
        { "a hurt list that ends early", report_kind::CUT_SHORT, CL_PLAYER_HURT,
            [](Message& m) {
                // Three hurts are announced, but the message ends after the damage of the first.
                m.writeBits(3, 8);
                m.writeBits(5, 32);
            },
            "ends early" },
    };

    // What the lies must leave as it is.
    struct World {
        // The sender's own hit points are left out on purpose: a hit whose source is refused is
        // still taken, with no source, and may hurt its player.
        float hp, x, y, monsterHp, farMonsterHp, farX;
        bool grabbed, victimDead;
        size_t victimEffects, monsterEffects, farMonsterEffects;
        int32_t gold;
        std::shared_ptr<Entity> heldBy, looseBy;
        int shrines;
        bool newGame;
        // The comparison covers each member, with owners compared by identity, so a new field is
        // checked as soon as world() fills it in.
        bool operator==(const World&) const = default;
    };
    const auto world = [&] {
        // The values go in by position and must follow the order of the members above.
        return World { victim.hp, victim.x, victim.y, nearMonster->hp, farMonster->hp, farMonster->x, victim.isGrabbed,
            victim.dead, victim.statusEffects.size(), nearMonster->statusEffects.size(),
            farMonster->statusEffects.size(), engine().gold, held->owner.lock(), loose->owner.lock(),
            farShrine->activations + nearShrine->activations, server().newGameRequested };
    };
    // Taken once, before the first lie. Each lie is compared with this same state, so a small
    // change cannot creep in from one to the next.
    const World before = world();
    constexpr int REPEATS = 3;
    for (const Lie& lie : lies) {
        SCOPED_TRACE(lie.what);
        ASSERT_FALSE(liar.dead);
        // Each lie in a window of its own.
        server().clock += ReportRefusals::WINDOW_MICROSECONDS;
        // The preparation runs inside the new window but before the counts are taken, so whatever
        // it causes is not charged to the lie.
        if (lie.before)
            lie.before();
        // A kind has no entry until its first refusal, hence the test before at(). Several lies
        // share a kind and the counts run on, so the difference is what matters: the second grab
        // lie starts at 3 and ends at 6.
        const uint64_t counted = server().refusedReports().count(lie.kind) ? server().refusedReports().at(lie.kind) : 0;
        // Log lines before this one belong to earlier lies, some with the same words, and are not
        // counted.
        const size_t firstLine = logLines().size();
        for (int i = 0; i < REPEATS; ++i)
            send(LIAR, lie.type, lie.payload);
        const auto& refused = server().refusedReports();
        ASSERT_TRUE(refused.count(lie.kind));
        EXPECT_EQ(refused.at(lie.kind) - counted, static_cast<uint64_t>(REPEATS * lie.perSend));
        EXPECT_TRUE(world() == before);
        const auto written = [&](const std::string& text) {
            // The lines are copied into one vector first, so that both ends of the range come from
            // the same object.
            const std::vector<std::string> lines = logLines();
            return std::count_if(lines.begin() + static_cast<std::ptrdiff_t>(firstLine), lines.end(),
                [&](const std::string& line) { return line.find(text) != std::string::npos; });
        };
        EXPECT_EQ(written(lie.line), 1);
        // The window closes with the next datagram past it: the repeats are summed up in one line.
        server().clock += ReportRefusals::WINDOW_MICROSECONDS;
        // A plain acknowledgement serves as that datagram, as it is no lie and adds nothing to the
        // counts.
        send(LIAR, CL_LEVEL_ACK, {});
        EXPECT_EQ(
            written(std::to_string(REPEATS * lie.perSend - 1) + " more " + lie.kind + " reports from client 1"), 1);
        // The player is brought back to life after the summary has been checked; the next round
        // refuses to start with a dead one.
        if (lie.after)
            lie.after();
    }
    // Refusals are charged to the client that sent the report. Client 0 has none, although many of
    // the lies named its player or its item.
    EXPECT_EQ(server().refusedReportsFrom(0), 0u);
}

} // namespace
