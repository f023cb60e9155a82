// The player's network records between two real players: a networked client's own player in a client-side level
// and the server's copy of it in a server-side level, and the reconnect record from the server's player to the
// rejoining client's.

#include "character/Affinity.h"
#include "character/CharacterBackground.h"
#include "combat/Grapple.h"
#include "combat/Skill.h"
#include "entity/EntityHandler.h"
#include "entity/StatusEffect.h"
#include "entity/bvhTree.h"
#include "game/GameEngine.h"
#include "game/Kinds.h"
#include "items/Inventory.h"
#include "items/Item.h"
#include "level/Level.h"
#include "level/TileGridSupport.h"
#include "net/wire/Message.h"
#include "objects/Platform.h"
#include "objects/Teleportal.h"
#include "player/Player.h"
#include "player/PlayerSetup.h"
#include "player/ReconnectData.h"
#include "support/LeaveWorld.h"
#include "support/NetworkCopy.h"
#include "ui/PlayerMenu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace {

// At 16 pixels a tile the room is 320 by 128 pixels, with a solid border one tile thick. Positions
// used by the tests lie inside it unless a test says otherwise.
const std::vector<std::string> ROOM = {
    "####################",
    "#..................#",
    "#..................#",
    "#..................#",
    "#..................#",
    "#..................#",
    "#..................#",
    "####################",
};

// One side of a networked game: its own level, entity list and tree.
struct Side {
    // The role flags are set before any player is made, because knight() reads them to decide
    // which way to build its player.
    explicit Side(bool server)
        : level(makeTileLevel(ROOM))
    {
        level->isServerSide = server;
        level->isClientSide = !server;
        level->setEntities(&entities);
    }
    // Runs before the members are destroyed, so the entities leave while the level and the tree
    // still exist.
    ~Side() { leaveWorld(entities); }
    // The level keeps the address of this object's entity list, so a copied or moved side would
    // point into the wrong one.
    Side(const Side&) = delete;
    Side& operator=(const Side&) = delete;

    // A knight at (48, 64): the server makes its player in its level, which marks it replicated; a client's is
    // the copy its connection makes by the kind table and gives the character to, without the starting kit.
    std::shared_ptr<Player> knight(std::uint8_t background = 0)
    {
        if (level->isServerSide)
            return createPlayer(level.get(), 48.f, 64.f, CLASS_KNIGHT, background, 0);
        auto player = makeClientCopy<Player>(EntityType::PLAYER, *level);
        // A failed copy is passed on as null, and the fixture would then hold an empty client.
        if (!player)
            return nullptr;
        player->x = 48.f;
        player->y = 64.f;
        player->onGround = false;
        Player::initNewCharacter(background, player, {}, true);
        return player;
    }
    // Returns the pointer in its concrete type, so a test can go on using members that the plain
    // entity doesn't have.
    template <class E> std::shared_ptr<E> add(std::shared_ptr<E> made)
    {
        std::shared_ptr<Entity> entity = made;
        level->addEntity(entity);
        return made;
    }

    // Declared before the level, which points at it, and therefore destroyed after it.
    EntityList entities;
    bvhTree tree;
    std::unique_ptr<Level> level;
};

// A platform of a chosen kind that counts the landings reported to it.
struct CountingPlatform : Platform {
    CountingPlatform(float px, float py, std::int32_t kind)
        : Platform(px, py, 32.f, 8.f, kind)
    {
    }
    void step() override { }
    void draw(sf::RenderTarget&) override { }
    void doCollision(const std::shared_ptr<Entity>&) override { }
    void onLandedUpon(sf::Vector2f offset) override
    {
        // Landings are only counted and their last offset kept, which lets a test check both how
        // often and where the server reported one.
        ++landings;
        lastOffset = offset;
    }
    int landings = 0;
    sf::Vector2f lastOffset;
};

// The bytes a client sends for one input frame at the player's own position and state.
std::vector<std::uint8_t> recordOf(Player& client)
{
    // The bytes are copied out as a vector, so the record outlives this message and can be
    // delivered whole or cut short, and more than once.
    Message message(Message::DEFAULT_CAPACITY);
    client.serializeClientSide(message, client.x, client.y, client.vx, client.vy, client.getStateBits());
    return { message.getData(), message.getData() + message.getSize() };
}

// The server reads the first `length` bytes of what was sent (all of them by default), past the channel header.
bool deliver(const std::vector<std::uint8_t>& bytes, Player& server, std::size_t length = SIZE_MAX)
{
    // The default length is larger than any record and is clamped to the real size. A smaller one
    // gives the reader a message that ends early.
    Message received(bytes.data(), static_cast<std::int32_t>(std::min(length, bytes.size())));
    // Two 32-bit words come before the record, and the player's reader expects the cursor to stand
    // behind them.
    received.readBits(32, true);
    received.readBits(32, true);
    return server.deserializeServerSide(received);
}

// One complete frame from client to server. The result is false when the server refuses the
// record.
bool send(Player& client, Player& server)
{
    return deliver(recordOf(client), server);
}

class PlayerNetSyncTest : public ::testing::Test {
protected:
    // Runs once, before the first fixture object exists. The fixture's own members already make
    // players through the kind table, so registering in SetUp would be too late.
    static void SetUpTestSuite()
    {
        Entity::initEntityStringIdentifiers();
        registerGameKinds();
    }

    // Both sides must be declared before the players, whose initialisers call knight() on them.
    Side clientSide { false };
    Side serverSide { true };
    std::shared_ptr<Player> client = clientSide.knight();
    std::shared_ptr<Player> server = serverSide.knight();
};

TEST_F(PlayerNetSyncTest, APlainRecordIs348BitsWide)
{
    // A grapple or a platform underfoot may bring data of its own into the record, so the plain
    // width is measured without either.
    ASSERT_FALSE(client->grapple);
    ASSERT_FALSE(client->platformRef);
    Message message(Message::DEFAULT_CAPACITY);
    // Taking both counters first leaves whatever the message already contains out of the sum.
    const std::int32_t cursor = message.getBitCursor();
    const std::int32_t saved = message.getHuffmanBitsSaved();
    client->serializeClientSide(message, 1.f, 2.f, 3.f, 4.f, client->getStateBits());
    ASSERT_FALSE(message.overflowed());
    // Every Huffman-coded byte is 8 bits of the record: the bits written plus the bits the code saved.
    EXPECT_EQ((message.getBitCursor() - cursor) + (message.getHuffmanBitsSaved() - saved), 348);
}

TEST_F(PlayerNetSyncTest, TheServerTakesTheFramesPositionEvenInsideAWall)
{
    Message message(Message::DEFAULT_CAPACITY);
    // (8, 4) lies in the solid top-left corner of the room.
    client->serializeClientSide(message, 8.f, 4.f, -2.5f, 7.f, client->getStateBits());
    Message received(message.getData(), message.getSize());
    received.readBits(32, true);
    received.readBits(32, true);
    // The server takes position and speed as sent and doesn't push the player out of the tile.
    ASSERT_TRUE(server->deserializeServerSide(received));
    EXPECT_EQ(server->x, 8.f);
    EXPECT_EQ(server->y, 4.f);
    EXPECT_EQ(server->vx, -2.5f);
    EXPECT_EQ(server->vy, 7.f);
}

TEST_F(PlayerNetSyncTest, APositionOrSpeedNoLevelHoldsRefusesTheRecord)
{
    // What goes into the record as x and as vertical speed, and whether the server should accept
    // the whole of it.
    struct Case {
        float x, vy;
        bool taken;
    };
    const float inf = std::numeric_limits<float>::infinity();
    // The limit of 1000000 is itself allowed, in either sign. One more is refused, as are infinity
    // and a value that is not a number, and one bad field is enough even when the others are fine.
    for (const Case c : { Case { 1000000.f, -1000000.f, true }, Case { 1000001.f, 0.f, false },
             Case { -2e20f, 0.f, false }, Case { 8.f, inf, false }, Case { std::nanf(""), 0.f, false } }) {
        SCOPED_TRACE(c.x);
        // Put back before each row, so that a refused record can be recognised by the untouched
        // 40.
        server->x = 40.f;
        Message message(Message::DEFAULT_CAPACITY);
        client->serializeClientSide(message, c.x, 4.f, 0.f, c.vy, client->getStateBits());
        Message received(message.getData(), message.getSize());
        received.readBits(32, true);
        received.readBits(32, true);
        EXPECT_EQ(server->deserializeServerSide(received), c.taken);
        EXPECT_EQ(server->x, c.taken ? c.x : 40.f);
    }

    // The hook's place counts as much: a hook far outside every level would string a chain of links to it.
    auto hook = clientSide.add(std::make_shared<Grapple>(0, 60.f, 40.f, 9.f, -9.f, client));
    // With a hook attached to the player the record also carries the hook's data.
    client->grapple = hook;
    for (const float hookX : { 1000000.f, 7e30f, std::nanf("") }) {
        SCOPED_TRACE(hookX);
        hook->x = hookX;
        // The player's own x is valid in all three rounds. If the hook's place is bad, the server
        // must still not take this 120.
        client->x = 120.f;
        server->x = 40.f;
        const bool taken = hookX == 1000000.f;
        EXPECT_EQ(deliver(recordOf(*client), *server), taken);
        EXPECT_EQ(server->x, taken ? 120.f : 40.f);
    }
}

TEST_F(PlayerNetSyncTest, EveryStateBitTheClientSetsAndClearsReachesTheServersCopy)
{
    // A row names one bit and the way to switch it on the client. The table drives the same check
    // for each of them.
    struct Row {
        const char* name;
        std::uint32_t bit;
        std::function<void(Player&, bool)> set;
        // Bits the server's copy takes only from the next record (a revival frees the controls after the record
        // set them).
        std::uint32_t settleLater = 0;
    };
    // The lock bits that lag one record behind when a dead player is reported alive again.
    constexpr std::uint32_t LOCKS = Player::STATE_CONTROLS_LOCKED | Player::STATE_ACTIONS_LOCKED;
    const Row rows[] = {
        { "on ground", Player::STATE_ON_GROUND, [](Player& p, bool on) { p.onGround = on; } },
        { "ceiling", Player::STATE_HIT_CEILING, [](Player& p, bool on) { p.hitCeiling = on; } },
        { "wall left", Player::STATE_WALL_LEFT, [](Player& p, bool on) { p.hitWallLeft = on; } },
        { "wall right", Player::STATE_WALL_RIGHT, [](Player& p, bool on) { p.hitWallRight = on; } },
        { "entering exit", Player::STATE_ENTERING_EXIT, [](Player& p, bool on) { p.isEnteringExit = on; } },
        { "walking", Player::STATE_WALKING, [](Player& p, bool on) { p.walking = on; } },
        { "looking up", Player::STATE_LOOKING_UP, [](Player& p, bool on) { p.lookingUp = on; } },
        { "down held", Player::STATE_DOWN_HELD, [](Player& p, bool on) { p.heldDown = on; } },
        { "ladder", Player::STATE_ON_LADDER, [](Player& p, bool on) { p.onLadder = on; } },
        { "hanging", Player::STATE_HANGING, [](Player& p, bool on) { p.isHoldingLedge = on; } },
        { "dead", Player::STATE_DEAD, [](Player& p, bool on) { p.dead = on; }, LOCKS },
        { "intermission", Player::STATE_INTERMISSION, [](Player& p, bool on) { p.level->isIntermission = on; } },
        { "in fluid", Player::STATE_IN_FLUID, [](Player& p, bool on) { p.inFluid = on; } },
        { "carried raised", Player::STATE_CARRIED_RAISED, [](Player& p, bool on) { p.deepWater = on; } },
        { "rolling", Player::STATE_ROLLING, [](Player& p, bool on) { p.isRolling = on; } },
        { "splashes", Player::STATE_MAKES_SPLASHES, [](Player& p, bool on) { p.makesSplashes = on; } },
        { "visible", Player::STATE_VISIBLE, [](Player& p, bool on) { p.visible = on; } },
        { "slow descent", Player::STATE_SLOW_DESCENT, [](Player& p, bool on) { p.slowDescent = on; } },
        { "crushed", Player::STATE_CRUSHED, [](Player& p, bool on) { p.crushed = on; } },
        { "stunned", Player::STATE_STUNNED, [](Player& p, bool on) { p.stunned = on; } },
        { "facing left", Player::STATE_FACING_LEFT, [](Player& p, bool on) { p.facingLeft = on; } },
        { "slow teleport", Player::STATE_SLOW_TELEPORT, [](Player& p, bool on) { p.isSlowTeleporting = on; } },
        { "branch exit", Player::STATE_BRANCH_EXIT,
            [](Player& p, bool on) {
                // This bit depends on two fields, the kind of exit and the act of entering, so
                // clearing the second is enough to clear the bit. The kind stays at 2 afterwards.
                p.exitKind = 2;
                p.isEnteringExit = on;
            } },
        { "arriving", Player::STATE_ARRIVING, [](Player& p, bool on) { p.isArrivalPending = on; } },
        { "wraith", Player::STATE_WRAITH, [](Player& p, bool on) { p.isSpectatingWraith = on; } },
        { "controls locked", Player::STATE_CONTROLS_LOCKED, [](Player& p, bool on) { p.controlsLocked = on; } },
        { "actions locked", Player::STATE_ACTIONS_LOCKED, [](Player& p, bool on) { p.actionsLocked = on; } },
        { "ledge grab", Player::STATE_LEDGE_GRAB, [](Player& p, bool on) { p.ledgeGrab = on; } },
        { "revive holy", Player::STATE_REVIVE_HOLY, [](Player& p, bool on) { p.reviveHoly = on; } },
    };
    for (const Row& row : rows) {
        for (const bool on : { true, false }) {
            SCOPED_TRACE(std::string(row.name) + (on ? " set" : " cleared"));
            row.set(*client, on);
            // Checks the row itself first: if the setter didn't move the client's bit, the
            // comparison of the two sides would prove nothing.
            ASSERT_EQ((client->getStateBits() & row.bit) != 0, on);
            ASSERT_TRUE(send(*client, *server));
            // After setting, all bits must agree at once. After clearing, the row's late bits are
            // masked out of this first comparison.
            const std::uint32_t settled = on ? ~0u : ~row.settleLater;
            EXPECT_EQ(server->getStateBits() & settled, client->getStateBits() & settled);
            // The same state sent again must bring full agreement, late bits included, which also
            // shows that a repeated record does no harm.
            ASSERT_TRUE(send(*client, *server));
            EXPECT_EQ(server->getStateBits(), client->getStateBits());
        }
    }
}

// The server's level counts and paces by the flags the client reports for its player: a wraith that leads the
// object it touches is not counted at all, a slow teleport takes the player out of every query, and a leader
// does not pace the rising water.
TEST_F(PlayerNetSyncTest, TheServersLevelReadsThePlayerByTheReportedFlags)
{
    // Three flags go in, and two answers of the level are expected: the number of living players
    // and the y that paces the water.
    struct Row {
        const char* name;
        bool leads, wraith, teleporting;
        int counted;
        float lowestY;
    };
    // Only the plain player gives its own y of 64; in the other rows nobody paces and the answer
    // is 0. Leading or being a wraith alone still counts as one player, and it takes both to drop
    // the count to 0.
    const Row rows[] = {
        { "plain", false, false, false, 1, 64.f },
        { "leads", true, false, false, 1, 0.f },
        { "wraith", false, true, false, 1, 0.f },
        { "leading wraith", true, true, false, 0, 0.f },
        { "slow teleport", false, false, true, 0, 0.f },
    };
    std::shared_ptr<Player> slot = server;
    // Four slots with only the first one filled, so the level also has to pass over empty ones.
    // The second function holds a reference to the local pointer above.
    serverSide.level->players = { [] { return std::size_t { 4 }; },
        [&slot](std::size_t i) { return i == 0 ? std::shared_ptr<Unit>(slot) : nullptr; } };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // All flags are written in each row, so nothing carries over from the row before.
        server->leadsTouchedObject = row.leads;
        server->isSpectatingWraith = row.wraith;
        server->isSlowTeleporting = row.teleporting;
        server->reportedDead = row.wraith;
        server->y = 64.f;
        EXPECT_EQ(serverSide.level->getNumLivingPlayers(), row.counted);
        EXPECT_EQ(serverSide.level->getLowestPlayerY(), row.lowestY);
    }
    // Must be emptied before the local slot goes out of scope, since the level outlives this test
    // body and its lookup refers to that local.
    serverSide.level->players = {};
}

// The menu selection of the client's player menu travels in every record and lands in the menu of the server's
// copy; a player without a menu sends 0.
TEST_F(PlayerNetSyncTest, TheMenuSelectionGoesFromTheClientsMenuToTheServersMenu)
{
    // Two engines give two separate menus, so a value can reach the second only through the
    // record.
    GameEngine clientEngine;
    GameEngine serverEngine;
    const std::shared_ptr<PlayerMenu> clientMenu = clientEngine.playerMenus[0];
    const std::shared_ptr<PlayerMenu> serverMenu = serverEngine.playerMenus[0];
    client->setPlayerMenu(clientMenu);
    server->setPlayerMenu(serverMenu);
    // 255 shows that the full byte gets through, and the closing 0 that a selection can also be
    // reset.
    for (const std::uint8_t value : { std::uint8_t { 3 }, std::uint8_t { 255 }, std::uint8_t { 0 } }) {
        clientMenu->menuSelection = value;
        ASSERT_TRUE(send(*client, *server));
        EXPECT_EQ(serverMenu->menuSelection, value);
    }
    // A nonzero value is delivered first. Without it the server's menu would already hold 0 and
    // the next check could not fail.
    clientMenu->menuSelection = 7;
    ASSERT_TRUE(send(*client, *server));
    client->setPlayerMenu(nullptr);
    ASSERT_TRUE(send(*client, *server));
    EXPECT_EQ(serverMenu->menuSelection, 0);
    // The players belong to the fixture and live longer than the engines made here, so they let go
    // of the menus first.
    server->setPlayerMenu(nullptr);
    client->setPlayerMenu(nullptr);
}

TEST_F(PlayerNetSyncTest, AWraithReportedBackInPlayBecomesASkeletonOnTheServer)
{
    client->isSpectatingWraith = true;
    ASSERT_TRUE(send(*client, *server));
    EXPECT_TRUE(server->isSpectatingWraith);
    EXPECT_TRUE(server->isOutOfPlay());

    // The client only drops its wraith bit and says nothing of a skeleton. The server draws that
    // conclusion from the change between two records, which is why the wraith state had to be sent
    // first.
    client->isSpectatingWraith = false;
    ASSERT_TRUE(send(*client, *server));
    EXPECT_FALSE(server->isSpectatingWraith);
    EXPECT_TRUE(server->isSkeleton);
    EXPECT_FALSE(server->isOutOfPlay());
}

TEST_F(PlayerNetSyncTest, EnchantmentsCarryTheirLevelAndOneTheServerLacksSpoilsNothingAfterIt)
{
    // The fraction doesn't survive the trip: a level of 3.7 arrives as 3.
    client->inflictStatusEffect(STATUS_FIRE_ENCHANTED, 600, 3.7f, nullptr);
    ASSERT_TRUE(client->hasStatusEffect(STATUS_FIRE_ENCHANTED));
    // These four values are checked behind the enchantment. If a refused effect left part of its
    // data unread, the fields after it would come out wrong.
    client->bulwarkCooldown = 77;
    client->ledgeSideRight = true;
    client->phasing = true;
    client->chargeShotCount = 12345;

    for (const bool serverLacksIt : { false, true }) {
        SCOPED_TRACE(serverLacksIt ? "the server refuses the effect" : "the server has the effect");
        // A new server copy for each pass, because the first would already have the effect from
        // the round before.
        Side otherServer(true);
        std::shared_ptr<Player> copy = otherServer.knight();
        // An invulnerable unit refuses every effect, so the words cannot make it.
        copy->invulnerable = serverLacksIt;
        ASSERT_TRUE(send(*client, *copy));
        // Looked up after the record was accepted: refusing the effect must not make the server
        // refuse the record.
        const StatusEffect* fire = copy->getStatusEffect(STATUS_FIRE_ENCHANTED);
        if (serverLacksIt)
            EXPECT_EQ(fire, nullptr);
        else
            ASSERT_NE(fire, nullptr) << "made from the status word";
        if (fire != nullptr)
            EXPECT_EQ(fire->level, 3.f);
        EXPECT_EQ(copy->bulwarkCooldown, 77);
        EXPECT_TRUE(copy->ledgeSideRight);
        EXPECT_TRUE(copy->phasing);
        EXPECT_EQ(copy->chargeShotCount, 12345);
    }
}

TEST_F(PlayerNetSyncTest, TheServerKeepsItsOwnRegenerationWhateverTheClientReports)
{
    // The server's Regeneration survives a record without it.
    server->inflictStatusEffect(STATUS_REGENERATION, 300, 0.05f, nullptr);
    // The address is compared later on, not just the presence, so an effect that was removed and
    // made again would be noticed.
    const StatusEffect* own = server->getStatusEffect(STATUS_REGENERATION);
    ASSERT_NE(own, nullptr);
    ASSERT_TRUE(send(*client, *server));
    EXPECT_EQ(server->getStatusEffect(STATUS_REGENERATION), own);

    // A client's Regeneration gives the server none of its own.
    Side otherServer(true);
    std::shared_ptr<Player> copy = otherServer.knight();
    client->inflictStatusEffect(STATUS_REGENERATION, 300, 0.05f, nullptr);
    ASSERT_TRUE(send(*client, *copy));
    EXPECT_FALSE(copy->hasStatusEffect(STATUS_REGENERATION));
}

TEST_F(PlayerNetSyncTest, ASelectedSkillMustBeOneThePlayerHas)
{
    // Both sides get the same two spells, so index 1 is valid on the server as well. A knight
    // starts without any, which makes these indices 0 and 1.
    for (auto* player : { client.get(), server.get() }) {
        player->addSkill(std::make_unique<Skill>(Skill::FIREBALL), false);
        player->addSkill(std::make_unique<Skill>(Skill::ICEBALL), false);
    }
    server->selectSkill(0, false);
    // The number of skills is also the first index past the end, the closest wrong value above.
    const std::int32_t count = static_cast<std::int32_t>(server->skills.size());
    struct Row {
        std::int32_t reported;
        std::int32_t expected;
    };
    // The rows build on each other. The first selects 1, the three bad ones must leave it at 1,
    // and the last selects 0 to show that valid reports are still followed after refused ones.
    // Each bad index costs only the selection; the record itself is accepted.
    for (const Row row : { Row { 1, 1 }, Row { count, 1 }, Row { -1, 1 }, Row { 1000000, 1 }, Row { 0, 0 } }) {
        SCOPED_TRACE("reported " + std::to_string(row.reported));
        client->currentSkill = row.reported;
        ASSERT_TRUE(send(*client, *server));
        EXPECT_EQ(server->currentSkill, row.expected);
    }
}

TEST_F(PlayerNetSyncTest, SlowTeleportBitStartsAPortalJourneyOnlyThroughATouchedPortal)
{
    client->isSlowTeleporting = true;
    client->enteringPortal = true;
    // Far from where the client stands, so a server that moved the player through the portal
    // itself would show it in x.
    const sf::Vector2f destination(200.f, 40.f);
    for (const bool touchesPortal : { false, true }) {
        SCOPED_TRACE(touchesPortal ? "touching a portal" : "no portal");
        Side otherServer(true);
        std::shared_ptr<Player> copy = otherServer.knight();
        // The portal exists in both passes, and only the touch differs. Its mere presence in the
        // level must not start a journey.
        auto portal = otherServer.add(std::make_shared<Teleportal>(48.f, 48.f, destination));
        if (touchesPortal)
            copy->touchingTeleportal = portal;
        ASSERT_FALSE(copy->isSlowTeleporting);
        ASSERT_TRUE(send(*client, *copy));
        EXPECT_TRUE(copy->isSlowTeleporting);
        // The position still comes from the client's record even when the portal takes part.
        EXPECT_EQ(copy->x, client->x);
        // The portal the journey goes through flashes for everyone; the client moves its own player.
        EXPECT_EQ(portal->flashing, touchesPortal);
    }
}

TEST_F(PlayerNetSyncTest, TheServersHookFollowsTheClientsWithinItsOwnLinkLimit)
{
    // One rope per row, described by what it claims beyond its five links and by whether the hook
    // is coming back.
    struct Row {
        const char* name;
        float extraLength; // what the client's rope reports beyond its links
        bool returning;
    };
    const Row rows[] = {
        { "an ordinary rope", 6.f, false },
        { "a rope far past any hook's length", 1.0e9f, false },
        { "an infinite rope", std::numeric_limits<float>::infinity(), false },
        { "a rope that is not a number", std::numeric_limits<float>::quiet_NaN(), false },
        { "a hook on its way back", 6.f, true },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row gets its own pair of sides, so a hook or links made for one rope can't affect
        // the next.
        Side otherClient(false);
        Side otherServer(true);
        std::shared_ptr<Player> owner = otherClient.knight();
        std::shared_ptr<Player> copy = otherServer.knight();
        auto hook = otherClient.add(std::make_shared<Grapple>(0, 60.f, 40.f, 9.f, -9.f, owner));
        // Five links make up the ordinary part of the length; the row's extra length is added on
        // top of it.
        for (int i = 0; i < 5; ++i)
            hook->addLink(60.f, 40.f + static_cast<float>(i));
        hook->lastSegmentLength = row.extraLength;
        hook->retracting = row.returning;
        owner->grapple = hook;

        ASSERT_TRUE(send(*owner, *copy));
        // A returning hook is not mirrored at all, so there is nothing further to compare in this
        // row.
        if (row.returning) {
            EXPECT_FALSE(copy->grapple);
            continue;
        }
        ASSERT_TRUE(copy->grapple);
        const Grapple& made = *copy->grapple;
        // Holds for all the ropes that get this far, including the infinite one and the one that
        // is not a number: the server's own limit decides, not the reported length.
        EXPECT_LE(made.links.size(), made.maxLinkCount());
        EXPECT_TRUE(made.flying);
        EXPECT_FALSE(made.attached);
        EXPECT_EQ(made.vx, 9.f);
        if (std::isfinite(row.extraLength) && row.extraLength < 100.f) {
            // The client's total is five link spacings plus 6. The server divides that length into
            // links of its own, so the two totals may differ, but by no more than one spacing.
            const float reported = 5.f * hook->linkSpacing + row.extraLength;
            const float length = static_cast<float>(made.links.size()) * made.linkSpacing + made.lastSegmentLength;
            EXPECT_LE(std::fabs(length - reported), made.linkSpacing);
        }
        // Takes in the huge and the infinite rope, which must fill the hook to its limit. A length
        // that is not a number fails both this comparison and the one above, so that row is held
        // only to the general checks.
        if (row.extraLength > 100.f)
            EXPECT_EQ(made.links.size(), made.maxLinkCount());
    }
}

TEST_F(PlayerNetSyncTest, OnlyACarryingPlatformBecomesThePlatformStoodOn)
{
    // Ids are given by hand so that a record can name a certain server entity: a carrying tile, an
    // elevator that is a platform but not to be stood on, and a portal that is no platform.
    auto carrying = serverSide.add(std::make_shared<CountingPlatform>(40.f, 80.f, Platform::FLOATING_TILE));
    carrying->netId = 40;
    auto elevator = serverSide.add(std::make_shared<CountingPlatform>(40.f, 80.f, Platform::FINAL_ELEVATOR));
    elevator->netId = 41;
    auto portal = serverSide.add(std::make_shared<Teleportal>(100.f, 48.f, sf::Vector2f(0.f, 0.f)));
    portal->netId = 42;

    // The client's own platform. Its id is rewritten in each round, so the same object can point
    // the server at whichever entity the row wants.
    auto mirror = clientSide.add(std::make_shared<CountingPlatform>(40.f, 80.f, Platform::FLOATING_TILE));
    client->x = 44.f;
    client->y = 60.f;
    struct Row {
        std::int32_t netId;
        bool taken;
    };
    // No entity has the id 77. The valid id comes last, after the refusals have been seen to leave
    // the platform empty.
    for (const Row row : { Row { 41, false }, Row { 42, false }, Row { 77, false }, Row { 40, true } }) {
        SCOPED_TRACE("net id " + std::to_string(row.netId));
        mirror->netId = row.netId;
        client->platformRef = mirror;
        ASSERT_TRUE(send(*client, *server));
        EXPECT_EQ(server->platformRef, row.taken ? std::shared_ptr<Entity>(carrying) : nullptr);
    }
    // One landing for the single accepted row, and none from the refused ones. The offset is the
    // player's position less the platform's: 44 - 40 = 4 and 60 - 80 = -20.
    EXPECT_EQ(carrying->landings, 1);
    EXPECT_EQ(carrying->lastOffset, sf::Vector2f(4.f, -20.f));
    EXPECT_EQ(elevator->landings, 0);

    // Having no platform is reported too, and it clears the one the server held.
    client->platformRef.reset();
    ASSERT_TRUE(send(*client, *server));
    EXPECT_EQ(server->platformRef, nullptr);
}

TEST_F(PlayerNetSyncTest, AFatalHitOutsideItsTablesIsNotKept)
{
    client->isSkeleton = true;
    // What the client claims as source and damage type, and what the server's copy should hold
    // afterwards.
    struct Row {
        std::uint8_t sourceType;
        std::int32_t damageType;
        std::uint8_t keptSource;
        std::int32_t keptDamage;
    };
    // Order matters. The second row is out of range and must leave the 3 and 2 of the first in
    // place, while the third shows that 126 and 7 are still accepted.
    const Row rows[] = {
        { 3, 2, 3, 2 },
        { 200, 9, 3, 2 },
        { 126, 7, 126, 7 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE("source " + std::to_string(row.sourceType) + ", damage " + std::to_string(row.damageType));
        client->lastDamageSourceType = row.sourceType;
        client->lastDamageType = row.damageType;
        ASSERT_TRUE(send(*client, *server));
        EXPECT_EQ(server->lastDamageSourceType, row.keptSource);
        EXPECT_EQ(server->lastDamageType, row.keptDamage);
    }
}

TEST_F(PlayerNetSyncTest, ARecordThatEndsEarlyIsRefusedWhole)
{
    // The hook makes the record longer, and its absence on the server after each cut shows that
    // nothing was made from a partial read.
    auto hook = clientSide.add(std::make_shared<Grapple>(0, 60.f, 40.f, 9.f, -9.f, client));
    client->grapple = hook;
    client->x = 120.f;
    client->chargeShotCount = 9;
    const std::vector<std::uint8_t> bytes = recordOf(*client);
    // The header takes 8 bytes, so 9 leaves a single byte of the record. The other cuts fall in
    // the middle and close to the end, where nearly all fields have already been read.
    for (const std::size_t kept : { std::size_t { 9 }, bytes.size() / 2, bytes.size() - 2 }) {
        SCOPED_TRACE("kept " + std::to_string(kept) + " of " + std::to_string(bytes.size()) + " bytes");
        const float xBefore = server->x;
        EXPECT_FALSE(deliver(bytes, *server, kept));
        // Position is among the values read early. It must stay as it was, so the reader may apply
        // nothing until it knows the record is complete.
        EXPECT_EQ(server->x, xBefore);
        EXPECT_FALSE(server->grapple);
        EXPECT_EQ(server->chargeShotCount, 0);
    }
    // The same bytes in full are accepted, so the refusals above came from the cut alone.
    EXPECT_TRUE(deliver(bytes, *server));
    EXPECT_EQ(server->x, 120.f);
}

// ---- the reconnect record ----

std::vector<std::tuple<std::int32_t, std::int32_t, std::int32_t>> treesOf(const Player& player)
{
    // Type, value and level of each tree in list order, so comparing two players also compares the
    // order of their trees.
    std::vector<std::tuple<std::int32_t, std::int32_t, std::int32_t>> trees;
    for (const auto& tree : player.affinities)
        trees.emplace_back(tree->type, tree->getValue(), tree->level);
    return trees;
}

std::vector<std::tuple<std::int32_t, std::uint32_t, std::int32_t>> skillsOf(const Player& player)
{
    // Same idea for skills: type, level and remaining charges. The charge limit is not part of it
    // and has to be checked separately.
    std::vector<std::tuple<std::int32_t, std::uint32_t, std::int32_t>> list;
    for (const auto& skill : player.skills)
        list.emplace_back(skill->type, skill->level, skill->charges);
    return list;
}

// What the client reads from the server's player's record, or nothing when it refuses it.
std::optional<ReconnectData> reconnectRecordOf(Player& player)
{
    Message message(1024);
    player.writeReconnectData(message);
    // A non-fatal check, because the fatal kind can't be used in a function that returns a value.
    EXPECT_FALSE(message.overflowed());
    Message received(message.getData(), message.getSize());
    received.readBits(32, true);
    received.readBits(32, true);
    return readReconnectData(received);
}

std::optional<ReconnectData> roundTrip(const ReconnectData& data, std::int32_t cutBytes = 0)
{
    // Writes the given data as it stands, without a player, so a test can send values that no real
    // player would have. cutBytes drops that many bytes from the end.
    Message message(1024);
    writeReconnectRecord(message, data);
    Message received(message.getData(), message.getSize() - cutBytes);
    received.readBits(32, true);
    received.readBits(32, true);
    return readReconnectData(received);
}

TEST_F(PlayerNetSyncTest, ARejoiningPlayerWithoutTreesOrSkillsGetsEmptyListsAndItsBackground)
{
    server->clearAffinities();
    ASSERT_TRUE(server->skills.empty()) << "a knight starts without spells";
    server->background = CharacterBackground(17);
    // The client must have trees beforehand, or finding none afterwards would say nothing. The
    // spell added next serves the same purpose for skills.
    ASSERT_FALSE(client->affinities.empty());
    client->addSkill(std::make_unique<Skill>(Skill::FIREBALL), false);

    const std::optional<ReconnectData> record = reconnectRecordOf(*server);
    ASSERT_TRUE(record);
    client->setReconnectData(*record);
    EXPECT_TRUE(client->affinities.empty());
    EXPECT_TRUE(client->skills.empty());
    EXPECT_EQ(client->background.type, 17);
    EXPECT_EQ(client->background.name, CharacterBackground(17).name);
}

TEST_F(PlayerNetSyncTest, ARejoiningPlayerGetsItsTreesSkillsAndState)
{
    // Two levels for the first tree and one for the last, so a mix-up in order or level would show
    // in the comparison.
    server->levelUpAffinity(*server->affinities[0]);
    server->levelUpAffinity(*server->affinities[0]);
    server->levelUpAffinity(*server->affinities.back());
    server->addSkill(std::make_unique<Skill>(Skill::FIREBALL), false);
    server->addSkill(std::make_unique<Skill>(Skill::BLINK), false);
    // Level and charges are set apart from each other, with one skill at 0 charges, so neither can
    // be filled in from the other or from a default.
    server->skills[0]->level = 3;
    server->skills[0]->charges = 2;
    server->skills[1]->charges = 0;
    server->baseStats = { 1, 2, 3, 4, 5, 6, 7 };
    // Derives the other stats from the new base values. Health is set only after this, since
    // deriving can change it.
    server->updateStats(false, true);
    server->x = 100.f;
    server->y = 32.f;
    server->hp = 41.f;
    server->experienceLevel = 6;
    server->affinityPoints = 3;
    // One positive and one negative resistance, so that the sign is tested as well.
    server->fireResistance = 2;
    server->poisonResistance = -1;
    // Above 127, so it would come back negative if it were read as a signed byte.
    server->attackCounter = 200;
    server->background = CharacterBackground(5);

    const std::optional<ReconnectData> record = reconnectRecordOf(*server);
    ASSERT_TRUE(record);
    client->setReconnectData(*record);
    EXPECT_EQ(treesOf(*client), treesOf(*server));
    EXPECT_EQ(skillsOf(*client), skillsOf(*server));
    EXPECT_EQ(client->x, 100.f);
    EXPECT_EQ(client->y, 32.f);
    EXPECT_EQ(client->hp, 41.f);
    EXPECT_EQ(client->experienceLevel, 6);
    EXPECT_EQ(client->affinityPoints, 3);
    EXPECT_EQ(client->baseStats, server->baseStats);
    EXPECT_EQ(client->fireResistance, 2);
    EXPECT_EQ(client->poisonResistance, -1);
    EXPECT_EQ(client->attackCounter, 200);
    EXPECT_EQ(client->background.type, 5);
    // Each level of a tier's skill above the first carries the tier's charges on its limit.
    const Skill fresh(Skill::FIREBALL);
    // The stored level of 3 adds three times the tier's charges to a new skill's limit. The limit
    // is thus worked out again from the level on the client's side.
    EXPECT_EQ(client->skills[0]->maxCharges, fresh.maxCharges + 3 * Skill::chargesPerLevel(fresh.tier));
}

TEST_F(PlayerNetSyncTest, TheReconnectRecordLeavesEquipmentOutOfTheStatsAndOnThePlayer)
{
    // Background 17 wears a "Weathered" armour that changes DEX and defence.
    std::shared_ptr<Player> worn = serverSide.knight(17);
    // The same character without its equipment is the yardstick: what it shows is what the record
    // of the dressed one should contain.
    std::shared_ptr<Player> bare = serverSide.knight(17);
    bare->inventory.unequipAll();
    ASSERT_NE(worn->bonusStats, bare->bonusStats) << "the armour changes the stats";

    // Pointers are copied, so the later comparison asks for the very same items in the same slots,
    // not merely equal ones.
    std::vector<std::shared_ptr<Item>> equipment(
        std::begin(worn->inventory.equipment), std::end(worn->inventory.equipment));
    const std::shared_ptr<Item> melee = worn->inventory.currMeleeItem;
    const std::vector<std::int32_t> bonusStats = worn->bonusStats;
    const std::int32_t armor = worn->armor;

    const std::optional<ReconnectData> record = reconnectRecordOf(*worn);
    ASSERT_TRUE(record);
    // The bonus of the armour must be missing from the record. Otherwise a client that puts its
    // equipment on again would count it twice.
    EXPECT_EQ(record->bonusStats, bare->bonusStats);
    EXPECT_EQ(record->baseStats, bare->baseStats);
    EXPECT_EQ(record->armor, bare->armor);

    // Writing the record must leave the wearer as it was, with its items, chosen weapon and
    // derived stats unchanged.
    EXPECT_EQ(
        std::vector<std::shared_ptr<Item>>(std::begin(worn->inventory.equipment), std::end(worn->inventory.equipment)),
        equipment);
    EXPECT_EQ(worn->inventory.currMeleeItem, melee);
    EXPECT_EQ(worn->bonusStats, bonusStats);
    EXPECT_EQ(worn->armor, armor);
}

TEST_F(PlayerNetSyncTest, ReconnectRecordsOutsideTheirTablesAreRefused)
{
    // A valid record, accepted as it is. Each row below spoils one thing in it, so a refusal can
    // be traced to that one change.
    ReconnectData plain;
    plain.affinities = { { AFFINITY_SWORD, 0, 2 }, { AFFINITY_STATS, 3, 1 } };
    plain.skills = { { static_cast<std::uint8_t>(Skill::FIREBALL), 2, 4 } };
    plain.backgroundType = 17;
    ASSERT_TRUE(roundTrip(plain));

    struct Row {
        const char* name;
        std::function<void(ReconnectData&)> spoil;
    };
    // The stat index is tested at both ends: -1, and 7, which lies past the seven stats numbered 0
    // to 6. The lists are made one entry longer than their maximum.
    const Row rows[] = {
        { "too many trees",
            [](ReconnectData& d) {
                d.affinities.assign(ReconnectData::MAX_AFFINITIES + 1, { 0, 0, 1 });
            } },
        { "a tree type past the table", [](ReconnectData& d) { d.affinities[0].type = 26; } },
        { "a stat tree of no stat", [](ReconnectData& d) { d.affinities[1].statIndex = 7; } },
        { "a negative stat", [](ReconnectData& d) { d.affinities[1].statIndex = -1; } },
        { "too many skills",
            [](ReconnectData& d) {
                d.skills.assign(ReconnectData::MAX_SKILLS + 1, { 0, 0, 0 });
            } },
        { "a skill type past the table", [](ReconnectData& d) { d.skills[0].type = 30; } },
        { "a background past the table", [](ReconnectData& d) { d.backgroundType = 32; } },
        { "health that is not a number", [](ReconnectData& d) { d.hp = std::numeric_limits<float>::quiet_NaN(); } },
        { "a position without end", [](ReconnectData& d) { d.x = std::numeric_limits<float>::infinity(); } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The spoiling works on a copy, so the next row starts from the valid record again.
        ReconnectData spoilt = plain;
        row.spoil(spoilt);
        EXPECT_FALSE(roundTrip(spoilt));
    }
    // The untouched record, shortened by a little and by a lot. Losing only 2 bytes must already
    // be enough for a refusal.
    for (const std::int32_t cut : { 2, 10, 60 }) {
        SCOPED_TRACE("cut by " + std::to_string(cut) + " bytes");
        EXPECT_FALSE(roundTrip(plain, cut));
    }
}

TEST_F(PlayerNetSyncTest, RecordLevelsAreTakenOnlyWithinTheirLimits)
{
    ReconnectData data;
    // A stat tree has five levels, any tree takes at most ten at once.
    data.affinities = { { AFFINITY_STATS, 2, 200 }, { AFFINITY_SWORD, 0, 40 } };
    // Two neighbouring levels around the limit: 98 is taken as it is, while 99 falls to 0 instead
    // of being cut to 98.
    data.skills = { { static_cast<std::uint8_t>(Skill::FIREBALL), 98, 1 },
        { static_cast<std::uint8_t>(Skill::ICEBALL), 99, 1 } };
    const std::optional<ReconnectData> record = roundTrip(data);
    // Levels that are too high don't spoil the record, unlike types past their table; they are
    // only corrected when the client applies it.
    ASSERT_TRUE(record);
    client->setReconnectData(*record);
    ASSERT_EQ(client->affinities.size(), 2u);
    EXPECT_EQ(client->affinities[0]->level, client->affinities[0]->maxLevel);
    // The tree's own maximum still counts when it is lower than ten, so the reported 40 ends at
    // the smaller of the two.
    EXPECT_EQ(client->affinities[1]->level, std::min(10, client->affinities[1]->maxLevel));
    ASSERT_EQ(client->skills.size(), 2u);
    EXPECT_EQ(client->skills[0]->level, 98u);
    EXPECT_EQ(client->skills[1]->level, 0u);
}

} // namespace
