// What a client in the game sends, read back the way the server receives it: every captured datagram goes
// through a receiving channel (fragments put together again), the player records through the server's own
// reader of them (Player::deserializeServerSide on a server-side copy).
#include "net/ClientWorld.h"

#include "character/Affinity.h"
#include "game/GameEngine.h"
#include "level/RpcRecord.h"
#include "level/TileGridSupport.h"
#include "net/Packets.h"
#include "player/Player.h"
#include "player/PlayerClass.h"

#include <gtest/gtest.h>

#include <bit>
#include <memory>
#include <vector>

namespace {

constexpr int64_t STEP = 16667;

// A 32-bit value whose four bytes all take the Huffman code's longest code.
int32_t longestCodedValue()
{
    int32_t worst = 0;
    for (int32_t byte = 0; byte < 256; ++byte) {
        if (Message::huffmanCodeLength(static_cast<uint8_t>(byte))
            > Message::huffmanCodeLength(static_cast<uint8_t>(worst)))
            worst = byte;
    }
    return worst | worst << 8 | worst << 16 | worst << 24;
}

float readFloat(Message& message)
{
    return std::bit_cast<float>(message.readBits(32));
}

class ClientSendingTest : public ClientWorld {
protected:
    struct Received {
        int32_t type = -1;
        std::unique_ptr<Message> message;
    };

    // Everything sent since the last call, as whole messages positioned after their type.
    std::vector<Received> received()
    {
        while (client->netchan->unsentFragments)
            client->netchan->transmitNextFragment();
        std::vector<Received> out;
        for (const Bytes& bytes : sent.packets) {
            auto message = std::make_unique<Message>(bytes.data(), static_cast<int32_t>(bytes.size()));
            if (!serverEnd.process(*message, 0, true))
                continue;
            const int32_t type = message->readBits(8);
            out.push_back({ type, std::move(message) });
        }
        sent.packets.clear();
        return out;
    }

    std::vector<int32_t> types(const std::vector<Received>& messages)
    {
        std::vector<int32_t> out;
        for (const Received& r : messages)
            out.push_back(r.type);
        return out;
    }

    // The one message of the type among those sent; fails the test when there is not exactly one.
    std::unique_ptr<Message> only(int32_t type)
    {
        std::unique_ptr<Message> found;
        int32_t count = 0;
        for (Received& r : received()) {
            if (r.type == type) {
                found = std::move(r.message);
                ++count;
            }
        }
        EXPECT_EQ(count, 1) << "messages of type " << type;
        return found;
    }

    // The own player (slot 0) as the server's game update makes it.
    std::shared_ptr<Player> ownPlayer()
    {
        arrivePlayer(0, 5);
        client->update(1); // takes myPlayer from the engine's slot
        EXPECT_NE(client->myPlayer, nullptr);
        return client->myPlayer;
    }

    // The server's copy that reads the player records.
    std::shared_ptr<Player> serverCopy = std::make_shared<Player>(nullptr, 0.f, 0.f, CLASS_KNIGHT, 0);
    Netchan serverEnd;
};

TEST_F(ClientSendingTest, WithoutAPlayerTheInputCarriesTheAcknowledgementAndEachFramesMaskAndAppliedBit)
{
    client->lastReceivedSnapshot = 17; // no snapshot stored: the acknowledgement is 0
    client->queueInputFrame(0x0011, true);
    client->queueInputFrame(0x4000, false);
    engine->menuOpenedNotice = true;
    client->sendInput();

    std::unique_ptr<Message> input = only(CL_INPUT);
    ASSERT_NE(input, nullptr);
    EXPECT_EQ(input->readBits(1), 0); // no player
    EXPECT_EQ(input->readBits(1), 0); // stages agree
    ASSERT_EQ(input->readBits(1), 1); // the menu changed: its choice follows
    input->readBits(32); // class
    input->readBits(32); // background
    const int32_t options = input->readBits(8);
    for (int32_t i = 0; i < options; ++i)
        input->readBits(8);
    EXPECT_EQ(input->readBits(32), 0);
    ASSERT_EQ(input->readBits(8), 2);
    const std::pair<int32_t, int32_t> frames[] = { { 1, 0x0011 }, { 0, 0x4000 } };
    for (const auto& [applied, mask] : frames) {
        EXPECT_EQ(input->readBits(1), 0); // no record
        EXPECT_EQ(input->readBits(1), applied);
        EXPECT_EQ(input->readBits(16), mask);
    }
    EXPECT_FALSE(input->overflowed());
    EXPECT_FALSE(engine->menuOpenedNotice);
    EXPECT_TRUE(client->inputFrames.empty());

    // The next input carries no choice until the menu changes again.
    client->sendInput();
    input = only(CL_INPUT);
    ASSERT_NE(input, nullptr);
    input->readBits(2);
    EXPECT_EQ(input->readBits(1), 0);
}

TEST_F(ClientSendingTest, FramesAreRecordedOnlyInTheGameAndAtMostFiftyWait)
{
    client->netState = ClientConnection::CLIENT_CONNECTING_IP;
    client->queueInputFrame(1, true);
    EXPECT_TRUE(client->inputFrames.empty());
    client->netState = ClientConnection::CLIENT_IN_GAME;
    for (int i = 0; i < 60; ++i)
        client->queueInputFrame(static_cast<uint16_t>(i), true);
    ASSERT_EQ(client->inputFrames.size(), ClientConnection::MAX_INPUT_FRAMES);
    EXPECT_EQ(client->inputFrames.back().actionMask, 49); // the later ones were dropped
}

TEST_F(ClientSendingTest, WithAPlayerTheInputCarriesItsRecordsFramesAndReports)
{
    const std::shared_ptr<Player> player = ownPlayer();
    player->x = 30.f;
    player->y = 44.f;
    player->vx = 1.5f;
    player->hp = 7.25f;
    // The frame holds the player's state at the start of the update; the update then moves the player.
    ClientConnection::InputFrame frame = client->beginInputFrame();
    frame.actionMask = 0x0005;
    frame.inputApplied = true;
    client->queueInputFrame(frame);
    player->x = 33.f;
    player->grabbingCreatures = { 7, 9 };
    player->shrinesUsed = { 11 };
    player->queuedEmotes = { 3, 4 };
    client->sendInput();

    std::unique_ptr<Message> input = only(CL_INPUT);
    ASSERT_NE(input, nullptr);
    EXPECT_EQ(input->readBits(1), 1);
    EXPECT_EQ(input->readBits(1), 0);
    EXPECT_EQ(input->readBits(1), 0); // not a skeleton
    EXPECT_FLOAT_EQ(readFloat(*input), 7.25f);
    ASSERT_TRUE(serverCopy->deserializeServerSide(*input));
    EXPECT_FLOAT_EQ(serverCopy->x, 30.f); // the first frame's position
    EXPECT_FLOAT_EQ(serverCopy->vx, 1.5f);
    EXPECT_EQ(input->readBits(1), 0); // no cast target
    EXPECT_EQ(input->readBits(32), 0);
    ASSERT_EQ(input->readBits(8), 1);
    EXPECT_EQ(input->readBits(1), 1);
    ASSERT_TRUE(serverCopy->deserializeServerSide(*input));
    EXPECT_FLOAT_EQ(serverCopy->x, 30.f);
    EXPECT_EQ(input->readBits(1), 1);
    EXPECT_EQ(input->readBits(16), 0x0005);
    ASSERT_TRUE(serverCopy->deserializeServerSide(*input));
    EXPECT_FLOAT_EQ(serverCopy->x, 33.f); // the player as it is now
    const std::vector<int32_t> lists[] = { { 7, 9 }, { 11 } };
    for (const std::vector<int32_t>& ids : lists) {
        ASSERT_EQ(input->readBits(1), 1);
        ASSERT_EQ(input->readBits(8), static_cast<int32_t>(ids.size()));
        for (const int32_t id : ids)
            EXPECT_EQ(input->readBits(32), id);
    }
    ASSERT_EQ(input->readBits(1), 1);
    EXPECT_EQ(input->readBits(8), 3); // the first emote only
    EXPECT_FALSE(input->overflowed());

    // The reports went out once; the second emote is lost.
    EXPECT_TRUE(player->grabbingCreatures.empty());
    EXPECT_TRUE(player->shrinesUsed.empty());
    EXPECT_TRUE(player->queuedEmotes.empty());
}

// The server's next level takes the own player to its entrance, and the frames played on the level left behind
// never reach the server: the next input reports the player at the entrance.
TEST_F(ClientSendingTest, ANewLevelTakesTheOwnPlayerToItsEntranceAndLeavesTheOldFramesBehind)
{
    const std::shared_ptr<Player> player = ownPlayer();
    engine->runStarting = false;
    engine->inIntermission = true;
    player->x = 150.f;
    player->y = 120.f;
    client->queueInputFrame(0x0001, true);
    client->queueInputFrame(0x0001, true);
    const std::unique_ptr<Level> floor = makeTileLevel({ "..............", "..............", "..............",
        "..............", "...E..........", "##############" });
    deliver(serverMessage(
        SV_LEVEL_INFO,
        [&](Message& m) {
            m.writeBits(777, 32);
            m.writeBits(0, 1);
            ASSERT_TRUE(floor->serializeTileData(m));
        },
        {}, Level::LEVEL_MESSAGE_CAPACITY));
    ASSERT_EQ(engine->currLevel->width, 14);
    EXPECT_EQ(player->x, 3 * 16 + 4.f);
    EXPECT_EQ(player->y, 4 * 16 + 4.f);
    EXPECT_TRUE(client->inputFrames.empty());
    received();

    // The next step on the new level.
    client->queueInputFrame(0x0002, true);
    client->sendInput();
    std::unique_ptr<Message> input = only(CL_INPUT);
    ASSERT_NE(input, nullptr);
    ASSERT_EQ(input->readBits(1), 1);
    input->readBits(1);
    input->readBits(1);
    readFloat(*input);
    ASSERT_TRUE(serverCopy->deserializeServerSide(*input));
    EXPECT_EQ(serverCopy->x, 3 * 16 + 4.f);
    EXPECT_EQ(serverCopy->y, 4 * 16 + 4.f);
    input->readBits(1);
    input->readBits(32);
    ASSERT_EQ(input->readBits(8), 1); // the new level's frame only
    ASSERT_EQ(input->readBits(1), 1);
    ASSERT_TRUE(serverCopy->deserializeServerSide(*input));
    EXPECT_EQ(serverCopy->x, 3 * 16 + 4.f);
    EXPECT_EQ(input->readBits(1), 1);
    EXPECT_EQ(input->readBits(16), 0x0002);
}

// A rejoining client is in the game a few steps before its player comes with the first full update: the frames of
// those steps hold no place of it, and the first input with the player reports it where it stands, not at (0, 0).
TEST_F(ClientSendingTest, FramesFromBeforeTheOwnPlayerCameAreDroppedOnceItHasCome)
{
    client->queueInputFrame(0x0001, true);
    client->queueInputFrame(0x0001, true);
    const std::shared_ptr<Player> player = ownPlayer();
    player->x = 120.f;
    player->y = 64.f;
    client->queueInputFrame(0x0002, true);
    received();
    client->sendInput();

    std::unique_ptr<Message> input = only(CL_INPUT);
    ASSERT_NE(input, nullptr);
    ASSERT_EQ(input->readBits(1), 1);
    input->readBits(1);
    input->readBits(1);
    readFloat(*input);
    ASSERT_TRUE(serverCopy->deserializeServerSide(*input));
    EXPECT_EQ(serverCopy->x, 120.f);
    EXPECT_EQ(serverCopy->y, 64.f);
    input->readBits(1);
    input->readBits(32);
    ASSERT_EQ(input->readBits(8), 1); // the player's own frame only
    ASSERT_EQ(input->readBits(1), 1);
    ASSERT_TRUE(serverCopy->deserializeServerSide(*input));
    EXPECT_EQ(serverCopy->x, 120.f);
    EXPECT_EQ(input->readBits(1), 1);
    EXPECT_EQ(input->readBits(16), 0x0002);
    EXPECT_TRUE(client->inputFrames.empty());
}

TEST_F(ClientSendingTest, FramesThatDoNotFitOneInputGoWithTheNextInOrder)
{
    const std::shared_ptr<Player> player = ownPlayer();
    // Values of the longest codes make the records as long as they get.
    player->x = std::bit_cast<float>(longestCodedValue());
    for (int i = 0; i < 50; ++i)
        client->queueInputFrame(static_cast<uint16_t>(i), true);

    std::vector<int32_t> masks;
    for (int message = 0; message < 10 && masks.size() < 50; ++message) {
        client->sendInput();
        std::unique_ptr<Message> input = only(CL_INPUT);
        ASSERT_NE(input, nullptr);
        ASSERT_EQ(input->readBits(1), 1);
        input->readBits(1);
        input->readBits(1);
        input->readBits(32);
        // Each record is read whole; its made-up position is no number a level holds, so the server refuses it.
        serverCopy->deserializeServerSide(*input);
        input->readBits(1);
        input->readBits(32);
        const int32_t count = input->readBits(8);
        ASSERT_GT(count, 0);
        for (int32_t i = 0; i < count; ++i) {
            ASSERT_EQ(input->readBits(1), 1);
            serverCopy->deserializeServerSide(*input);
            input->readBits(1);
            masks.push_back(input->readBits(16));
        }
        serverCopy->deserializeServerSide(*input);
        input->readBits(3); // no grabs, shrines or emote
        EXPECT_FALSE(input->overflowed()) << "message " << message;
    }
    std::vector<int32_t> expected;
    for (int i = 0; i < 50; ++i)
        expected.push_back(i);
    EXPECT_EQ(masks, expected);
}

TEST_F(ClientSendingTest, HurtEventsGoOutAtMost255AMessageAndEveryFieldArrives)
{
    const std::shared_ptr<Player> player = ownPlayer();
    const int32_t worst = longestCodedValue();
    for (int i = 0; i < 300; ++i)
        player->hurtEvents.push_back({ worst, worst & 0xFF, true, worst, i });

    for (const int32_t expected : { 255, 45 }) {
        client->sendEvents();
        std::unique_ptr<Message> hurt = only(CL_PLAYER_HURT);
        ASSERT_NE(hurt, nullptr);
        ASSERT_EQ(hurt->readBits(8), expected);
        int32_t last = -1;
        for (int32_t i = 0; i < expected; ++i) {
            EXPECT_EQ(hurt->readBits(32), worst);
            EXPECT_EQ(hurt->readBits(8), worst & 0xFF);
            EXPECT_EQ(hurt->readBits(1), 1);
            EXPECT_EQ(hurt->readBits(32), worst);
            last = hurt->readBits(32);
        }
        EXPECT_FALSE(hurt->overflowed());
        EXPECT_EQ(last, expected == 255 ? 254 : 299);
    }
    EXPECT_TRUE(player->hurtEvents.empty());
}

TEST_F(ClientSendingTest, ItemActionsCombatReportsAndRemoteCallsCarryTheirQueues)
{
    const std::shared_ptr<Player> player = ownPlayer();
    for (int i = 0; i < 300; ++i)
        player->pickUpRequests.push_back({ 1, 0, 1000 + i });
    player->pendingItemDrops.push_back({ 21, true });
    player->pendingItemActions.emplace_back(22, -1);
    player->buyRequests.push_back(23);
    player->landed = true;
    Player::CombatEvent block;
    block.attackerNetId = 31;
    block.damage = 12;
    block.type = 3;
    player->combatEvents.push_back(block);
    player->teleportEvents.push_back({ 1.f, 2.f, 3.f, 4.f, true });
    engine->currLevel->remoteCalls.push_back({ RpcRecord::THIEF_STEAL_EVENT, { 41 } });
    engine->currLevel->remoteCalls.push_back({ 9, { 1, 2, 3 } }); // no such kind: its kind byte only
    engine->currLevel->remoteCalls.push_back(
        { RpcRecord::STATUS_EFFECT_EVENT, { 42, 43, 5, 60, RpcRecord::floatValue(0.5f) } });
    client->sendEvents();
    std::vector<Received> messages = received();
    ASSERT_EQ(types(messages), (std::vector<int32_t> { CL_ITEM_ACTION, CL_COMBAT_EVENT, CL_RELIABLE_RPC }));

    Message& items = *messages[0].message;
    EXPECT_EQ(items.readBits(4), 0xF); // all four queues
    ASSERT_EQ(items.readBits(8), 255);
    for (int i = 0; i < 255; ++i) {
        EXPECT_EQ(items.readBits(32), 1000 + i);
        EXPECT_EQ(items.readBits(1), 0); // flagA
        EXPECT_EQ(items.readBits(1), 1); // flagB
    }
    ASSERT_EQ(items.readBits(8), 1);
    EXPECT_EQ(items.readBits(32), 21);
    EXPECT_EQ(items.readBits(1), 1);
    ASSERT_EQ(items.readBits(8), 1);
    EXPECT_EQ(items.readBits(32), 22);
    EXPECT_EQ(items.readBits(32), -1);
    ASSERT_EQ(items.readBits(8), 1);
    EXPECT_EQ(items.readBits(32), 23);
    EXPECT_FALSE(items.overflowed());

    Message& combat = *messages[1].message;
    EXPECT_EQ(combat.readBits(1), 1);
    ASSERT_EQ(combat.readBits(16), 1);
    EXPECT_EQ(combat.readBits(32), 31);
    EXPECT_EQ(combat.readBits(32), 12);
    EXPECT_EQ(combat.readBits(8), 3);
    ASSERT_EQ(combat.readBits(16), 1);
    for (const float value : { 1.f, 2.f, 3.f, 4.f })
        EXPECT_FLOAT_EQ(readFloat(combat), value);
    EXPECT_EQ(combat.readBits(1), 1);
    EXPECT_FALSE(combat.overflowed());

    Message& calls = *messages[2].message;
    ASSERT_EQ(calls.readBits(16), 3);
    EXPECT_EQ(calls.readBits(8), RpcRecord::THIEF_STEAL_EVENT);
    EXPECT_EQ(calls.readBits(32), 41);
    EXPECT_EQ(calls.readBits(8), 9);
    EXPECT_EQ(calls.readBits(8), RpcRecord::STATUS_EFFECT_EVENT);
    for (const int32_t value : { 42, 43, 5, 60 })
        EXPECT_EQ(calls.readBits(32), value);
    EXPECT_FLOAT_EQ(readFloat(calls), 0.5f);
    EXPECT_FALSE(calls.overflowed());

    // What went out is gone; the 45 pick-ups beyond one count go with the next pass, alone.
    EXPECT_FALSE(player->landed);
    EXPECT_TRUE(player->combatEvents.empty());
    EXPECT_TRUE(engine->currLevel->remoteCalls.empty());
    client->sendEvents();
    std::unique_ptr<Message> next = only(CL_ITEM_ACTION);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->readBits(4), 0x1);
    EXPECT_EQ(next->readBits(8), 45);
    client->sendEvents();
    EXPECT_TRUE(received().empty());
}

TEST_F(ClientSendingTest, ItemEventAcknowledgementsListEverySlot)
{
    arrivePlayer(0, 5);
    const std::shared_ptr<Entity> other = arrivePlayer(2, 6);
    ASSERT_NE(other, nullptr);
    client->sendEvents();
    EXPECT_TRUE(received().empty()); // nothing acknowledged yet

    auto& handled = std::static_pointer_cast<Player>(other)->inventory.handledItemEvents;
    handled = { { 4, true }, { 9, true } };
    client->sendEvents();
    std::unique_ptr<Message> acks = only(CL_ACK_USE_ITEM);
    ASSERT_NE(acks, nullptr);
    EXPECT_EQ(acks->readBits(1), 1); // slot 0, nothing acknowledged
    EXPECT_EQ(acks->readBits(16), 0);
    EXPECT_EQ(acks->readBits(1), 0); // slot 1 empty
    EXPECT_EQ(acks->readBits(1), 1);
    ASSERT_EQ(acks->readBits(16), 2);
    EXPECT_EQ(acks->readBits(16), 4);
    EXPECT_EQ(acks->readBits(16), 9);
    EXPECT_EQ(acks->readBits(1), 0);
    EXPECT_FALSE(acks->overflowed());
}

TEST_F(ClientSendingTest, EveryThirdUpdateSendsTheInputThenTheEventsThenOneTreeLevelUp)
{
    const std::shared_ptr<Player> player = ownPlayer();
    received();
    const Affinity& tree = player->restoreAffinity(AFFINITY_STATS, 2, 0);
    player->hurtEvents.push_back({ 3, 1, false, 8, -1 });
    // Two choices before the server answered; the second of them asks past the tree's last level.
    player->pendingAffinityLevels = {
        { tree.type, tree.getValue(), 1 },
        { tree.type, tree.getValue(), tree.maxLevel + 1 },
        { 99, 0, 1 }, // a tree the player does not have
        { tree.type, tree.getValue(), tree.maxLevel },
    };
    client->frameCount = 0;
    for (int i = 0; i < 3; ++i)
        client->update(STEP);
    std::vector<Received> first = received();
    ASSERT_EQ(types(first), (std::vector<int32_t> { CL_INPUT, CL_PLAYER_HURT, CL_AFFINITY_LEVEL_UP }));
    Message& levelUp = *first[2].message;
    EXPECT_EQ(levelUp.readBits(32), tree.type);
    EXPECT_EQ(levelUp.readBits(32), tree.getValue());
    EXPECT_EQ(levelUp.readBits(32), 1);
    EXPECT_FALSE(levelUp.overflowed());

    // The next pass drops the two that cannot be and sends the last.
    for (int i = 0; i < 3; ++i)
        client->update(STEP);
    std::vector<Received> second = received();
    ASSERT_EQ(types(second), (std::vector<int32_t> { CL_INPUT, CL_AFFINITY_LEVEL_UP }));
    second[1].message->readBits(32);
    second[1].message->readBits(32);
    EXPECT_EQ(second[1].message->readBits(32), tree.maxLevel);
    EXPECT_TRUE(player->pendingAffinityLevels.empty());

    // Outside the game nothing of this goes out.
    client->netState = ClientConnection::CLIENT_DISCONNECTED;
    player->hurtEvents.push_back({ 3, 1, false, 8, -1 });
    for (int i = 0; i < 3; ++i)
        client->update(STEP);
    EXPECT_TRUE(received().empty());
}

TEST_F(ClientSendingTest, AChatLineGoesOutOnceAndAnEmptyOneNotAtAll)
{
    client->sendChatMessage("");
    EXPECT_TRUE(received().empty());
    client->sendChatMessage("hello");
    std::unique_ptr<Message> chat = only(CL_CHAT_MESSAGE);
    ASSERT_NE(chat, nullptr);
    EXPECT_EQ(chat->readString(), "hello");
}

} // namespace
