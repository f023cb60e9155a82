/*
 * Packs server messages field by field, hands them to a client and checks what its handlers change
 * in the engine, the level, the players and the log. The fixture supplies the shared state:
 * serverMessage wraps what its callback writes, deliver passes the bytes to the client,
 * arrivePlayer puts a player into a slot under a net id, and sent holds the client's answers. The
 * order and bit widths in the callbacks have to match what the handlers read, since one wrong
 * width shifts the fields after it. Several tests send a damaged or cut message beside a good one,
 * so that state which stays put shows the refusal.
 */
#include "net/ClientWorld.h"

#include "character/Affinity.h"
#include "entity/StatusEffect.h"
#include "items/Item.h"
#include "net/Packets.h"
#include "objects/HoverText.h"
#include "player/Player.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

using ClientHandlersTest = ClientWorld;

TEST_F(ClientHandlersTest, WaterCellsFollowOnFromTheLastIndexAndCellsOutsideTheGridAreDropped)
{
    Level& level = *engine->currLevel;
    ASSERT_GT(level.fluidWidth, 0);
    const int width = level.fluidWidth;
    const int cells = level.fluidWidth * level.fluidHeight;
    // Five entries, each a follow-on bit, a 32-bit cell number only when that bit is 0, and an
    // 8-bit value. The running index goes 0, then 1 by following on, then width + 3 by name, then
    // width + 4 by following on.
    deliver(serverMessage(SV_WATER_UPDATE, [&](Message& m) {
        m.writeBits(5, 8);
        m.writeBits(1, 1); // the first cell follows on from 0: cell 1
        m.writeBits(50, 8);
        m.writeBits(0, 1);
        m.writeBits(width + 3, 32);
        m.writeBits(60, 8);
        m.writeBits(1, 1);
        m.writeBits(70, 8);
        m.writeBits(0, 1);
        m.writeBits(cells, 32); // one past the grid
        m.writeBits(80, 8);
        m.writeBits(0, 1);
        m.writeBits(-1, 32); // the largest cell number
        m.writeBits(90, 8);
    }));
    EXPECT_EQ(level.fluid[0], 0);
    EXPECT_EQ(level.fluid[1], 50);
    EXPECT_EQ(level.fluid[static_cast<size_t>(width + 3)], 60);
    EXPECT_EQ(level.fluid[static_cast<size_t>(width + 4)], 70);

    // A list that ends early changes nothing.
    deliver(serverMessage(SV_WATER_UPDATE, [&](Message& m) {
        // The count promises two entries and one follows. Its value 99 for cell 0 is complete, so
        // cell 0 staying at 0 shows that entries are not applied before the whole list has been
        // read.
        m.writeBits(2, 8);
        m.writeBits(0, 1);
        m.writeBits(0, 32);
        m.writeBits(99, 8);
    }));
    EXPECT_EQ(level.fluid[0], 0);
}

// A rejection ends a connection in the making; when there is none, nothing is shown.
TEST_F(ClientHandlersTest, ARejectionDisconnectsAndShowsItsReasonUnlessAlreadyDisconnected)
{
    struct Case {
        int32_t state;
        const char* shown;
    };
    const Case cases[] = {
        { ClientConnection::CLIENT_DISCONNECTED, "" },
        { ClientConnection::CLIENT_CONNECTING_IP, "Rejected from game. Reason: the server is full" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        // Both cases share one client, so the state, the message and the menu flag are set anew
        // each time; otherwise the second case would start from what the first left.
        client->netState = c.state;
        client->menuMessage.clear();
        client->netMenuOpen = false;
        deliver(serverMessage(SV_CONNECT_REJECT, [](Message& m) { m.writeString("the server is full"); }));
        EXPECT_EQ(client->menuMessage, c.shown);
        EXPECT_EQ(client->netState, ClientConnection::CLIENT_DISCONNECTED);
        EXPECT_EQ(client->netMenuOpen, c.state != ClientConnection::CLIENT_DISCONNECTED);
    }
}

TEST_F(ClientHandlersTest, AKickLeavesTheGameWithItsReason)
{
    // Gives the kick something to clear: without an arrived player the checks for an empty entity
    // map and no own player would prove nothing.
    arrivePlayer(0, 40);
    deliver(serverMessage(SV_KICKED, [](Message& m) { m.writeString("cheating"); }));
    EXPECT_EQ(client->netState, ClientConnection::CLIENT_DISCONNECTED);
    EXPECT_EQ(client->menuMessage, "Kicked from game. Reason: cheating");
    EXPECT_TRUE(client->netEntities.empty());
    EXPECT_FALSE(client->myPlayer);
}

TEST_F(ClientHandlersTest, AnEmoteOfAnOwnerOutsideThePartyIsRefused)
{
    auto player = std::dynamic_pointer_cast<Player>(arrivePlayer(1, 40));
    ASSERT_TRUE(player);
    const auto emote = [&](int32_t owner, int32_t id) {
        deliver(serverMessage(SV_PLAYER_EMOTE, [&](Message& m) {
            m.writeBits(owner, 8);
            m.writeBits(id, 8);
        }));
    };
    // Owner 200 fits the 8-bit field but is no party slot, so it has to be caught by a range check
    // before it is used as an index.
    emote(200, 3);
    EXPECT_TRUE(logContains("Client received emote 3, but owner 200 is invalid player."));
    emote(2, 3); // a slot without a player
    // Checked before the valid emote below, because that one sets the timer.
    EXPECT_EQ(player->emoteTimer, 0);
    emote(1, 3);
    EXPECT_EQ(player->emoteId, 3);
    EXPECT_GT(player->emoteTimer, 0);

    // The player's chat line hides its emote.
    deliver(serverMessage(SV_CHAT_MESSAGE, [](Message& m) {
        // The chat message carries its slot in 32 bits, where the emote message uses 8.
        m.writeBits(1, 32);
        m.writeString("hi");
    }));
    EXPECT_EQ(player->emoteTimer, 0);
}

TEST_F(ClientHandlersTest, AnAffinityIsRaisedToTheLevelAskedButNeverPastItsLastLevel)
{
    auto player = std::dynamic_pointer_cast<Player>(arrivePlayer(0, 40));
    ASSERT_TRUE(player);
    ASSERT_FALSE(player->affinities.empty());
    Affinity& tree = *player->affinities.front();
    // The accepted request below goes to level 2, which this tree must be able to reach.
    ASSERT_GE(tree.maxLevel, 2);
    player->affinityPoints = 5;
    const auto levelUp = [&](int32_t netId, int32_t level) {
        deliver(serverMessage(SV_AFFINITY_LEVEL_UP, [&](Message& m) {
            m.writeBits(netId, 32);
            m.writeBits(tree.type, 32);
            m.writeBits(tree.getValue(), 32);
            m.writeBits(level, 32);
        }));
    };
    // A request past the last level is refused whole, not lowered to the last level: the level
    // stays 0 and no points are spent.
    levelUp(40, INT_MAX);
    EXPECT_EQ(tree.level, 0);
    EXPECT_EQ(player->affinityPoints, 5);
    levelUp(40, tree.maxLevel + 1);
    EXPECT_EQ(tree.level, 0);

    // No player has net id 41, so this request is logged and costs nothing.
    levelUp(41, 2);
    EXPECT_TRUE(logContains("onReceiveAffinityLevelUp(...) - Error 1"));
    levelUp(40, 2);
    EXPECT_EQ(tree.level, 2);
    // Two levels cost two points, 5 - 2 = 3. The sum also shows that none of the refused requests
    // took a point.
    EXPECT_EQ(player->affinityPoints, 3);
    EXPECT_EQ(tree.flashTicks, Affinity::FLASH_TICKS);
    EXPECT_TRUE(logContains("Received affinity level up from Server for player 0, "));
}

// The details reply: labels take their text; the list ends with a negative net id, or where the reply ends.
TEST_F(ClientHandlersTest, EntityDetailsEndAtTheTerminatorOrWhereATruncatedReplyEnds)
{
    auto label = std::make_shared<HoverText>(0.f, 0.f, 1.f, 1.f, std::string());
    std::shared_ptr<Entity> added = label;
    engine->currLevel->addEntity(added);
    // Registered by hand under net id 5, since the reply finds its entity through this map.
    client->netEntities[5] = label;
    const auto entry = [](Message& m, int32_t netId, int32_t revision, const std::string& text) {
        m.writeBits(netId, 32);
        m.writeBits(static_cast<int32_t>(EntityType::HOVER_TEXT), 16);
        m.writeBits(revision, 8);
        m.writeString(text);
    };
    // An item's block for an item this client lacks is read and dropped, and what follows it is read.
    auto ware = std::make_shared<Item>(engine->currLevel.get(), 0.f, 0.f, 45, 1);
    deliver(serverMessage(SV_ENTITY_DETAILS, [&](Message& m) {
        entry(m, 9, 1, "nobody's"); // no such entity: read and dropped
        m.writeBits(11, 32);
        m.writeBits(static_cast<int32_t>(EntityType::ITEM), 16);
        // Writes the item's own block, which has a different layout from the label entries. The
        // client must consume it to the last bit even without an item 11, or the entry for 5 would
        // be read from the wrong place.
        ware->serializeDetails(m);
        entry(m, 5, 3, "hello");
        m.writeBits(-1, 32);
    }));
    EXPECT_EQ(label->text, "hello");
    EXPECT_EQ(label->receivedRevision, 3);
    EXPECT_TRUE(logContains("Received item details for invalid entity: 9"));

    // No terminator: the reply ends after its last entry.
    deliver(serverMessage(SV_ENTITY_DETAILS, [&](Message& m) { entry(m, 5, 4, "again"); }));
    EXPECT_EQ(label->text, "again");
    // Cut inside an entry: nothing of it is taken.
    const Bytes whole = serverMessage(SV_ENTITY_DETAILS, [&](Message& m) { entry(m, 5, 6, "a longer text"); });
    deliver(Bytes(whole.begin(), whole.end() - 4));
    EXPECT_EQ(label->text, "again");
}

TEST_F(ClientHandlersTest, ALevelIsLoadedWithTheSeedsGeneratorAndAcknowledged)
{
    // The server's level, 14 tiles wide; the width is checked again on the client's copy below.
    Level source(1, 1, 14, 9, 0);
    source.setTileSolid(3, 4, true, false);
    const Bytes whole = serverMessage(
        SV_LEVEL_INFO,
        [&](Message& m) {
            m.writeBits(777, 32);
            m.writeBits(0, 1);
            // A fatal assertion inside a lambda leaves only the lambda, so on failure the test
            // goes on with an incomplete message.
            ASSERT_TRUE(source.serializeTileData(m));
        },
        {}, Level::LEVEL_MESSAGE_CAPACITY);

    // A level that ends early is neither loaded nor acknowledged.
    Level* before = engine->currLevel.get();
    deliver(Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(whole.size() / 2)));
    EXPECT_EQ(engine->currLevel.get(), before);
    EXPECT_TRUE(sent.packets.empty());

    // Set so that the check below can show that loading a level ends a fade-out.
    engine->fadeOut = true;
    deliver(whole);
    ASSERT_NE(engine->currLevel.get(), before);
    EXPECT_EQ(engine->currLevel->width, 14);
    EXPECT_TRUE(engine->currLevel->isClientSide);
    EXPECT_EQ(engine->itemGenerator.seed, 777);
    // The level shares the engine's generator, the one that has just taken seed 777, instead of
    // having its own.
    EXPECT_EQ(engine->currLevel->itemGenerator, &engine->itemGenerator);
    EXPECT_FALSE(engine->fadeOut);
    // Exactly one acknowledgement in total, as the cut level sent none.
    EXPECT_EQ(sent.types(), std::vector<int32_t> { CL_LEVEL_ACK });
}

TEST_F(ClientHandlersTest, HealsAndStatUpdatesNeedThePlayerOfTheOwnSlot)
{
    // Sent before any player has arrived, so slot 0 is still empty. The message is a count
    // followed by that many 16-bit amounts.
    deliver(serverMessage(SV_PLAYER_HEAL, [](Message& m) {
        m.writeBits(1, 8);
        m.writeBits(5, 16);
    }));
    EXPECT_TRUE(logContains("Client::onReceiveServerHealReceived heal for invalid player."));

    auto player = std::dynamic_pointer_cast<Player>(arrivePlayer(0, 40));
    ASSERT_TRUE(player);
    player->hp = player->maxHp - 10.f;
    // Two heals of 4 and 50 make 54 while only 10 hp are missing, so the result must stop at
    // maxHp.
    deliver(serverMessage(SV_PLAYER_HEAL, [](Message& m) {
        m.writeBits(2, 8);
        m.writeBits(4, 16);
        m.writeBits(50, 16);
    }));
    EXPECT_EQ(player->hp, player->maxHp);

    // A copy, so that later gains are measured against the values from before the first update.
    const std::vector<int32_t> baseBefore = player->baseStats;
    const auto statUpdate = [](int32_t strGain) {
        return serverMessage(SV_STAT_UPDATE, [=](Message& m) {
            // Three runs of fields: seven bonus stats, four resistances of which index 1 is cold,
            // then seven gains in 8 bits each. The first two replace the player's values, while
            // the gains are added.
            for (int i = 0; i < 7; ++i)
                m.writeBits(i == 0 ? 6 : 0, 32);
            for (int i = 0; i < 4; ++i)
                m.writeBits(i == 1 ? 2 : 0, 32);
            for (int i = 0; i < 7; ++i)
                m.writeBits(i == 0 ? strGain : 0, 8);
        });
    };
    deliver(statUpdate(1));
    EXPECT_EQ(player->bonusStats[0], 6);
    EXPECT_EQ(player->coldResistance, 2);
    EXPECT_EQ(player->baseStats[0], baseBefore[0] + 1) << "a reward's gain is added to the base stat";
    EXPECT_EQ(player->getStat(0), player->baseStats[0] + 6);
    // The gains are a change, not a total: an update without one leaves the base stats alone.
    deliver(statUpdate(0));
    EXPECT_EQ(player->baseStats[0], baseBefore[0] + 1);
    // An update cut short changes nothing.
    Bytes cut = statUpdate(3);
    // Drops the last two bytes, at the end where the gains stand. The gain of 3 must not reach the
    // base stat, which keeps the single point from the first update.
    cut.resize(cut.size() - 2);
    deliver(cut);
    EXPECT_EQ(player->baseStats[0], baseBefore[0] + 1);
}

TEST_F(ClientHandlersTest, StatusEffectsOfAnUnknownKindAreRefused)
{
    auto player = std::dynamic_pointer_cast<Player>(arrivePlayer(0, 40));
    ASSERT_TRUE(player);
    const size_t before = player->statusEffects.size();
    deliver(serverMessage(SV_STATUS_EFFECTS, [&](Message& m) {
        m.writeBits(1, 8);
        // Kinds run from 0 to STATUS_TYPE_COUNT - 1, so this is the first invalid one; the other
        // fields are well formed. The log text below spells the count out as 33 and has to change
        // when a kind is added.
        m.writeBits(STATUS_TYPE_COUNT, 8);
        m.writeBits(100, 16);
        writeFloat(m, 1.f);
        m.writeBits(0, 1);
        m.writeBits(0, 8);
    }));
    EXPECT_EQ(player->statusEffects.size(), before);
    EXPECT_TRUE(logContains("refused status effect 33"));
}

} // namespace
