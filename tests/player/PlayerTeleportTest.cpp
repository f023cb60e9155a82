/*
 * Calls the player's teleport, ladder, reachability and put-down methods directly on a knight
 * whose own step does nothing, so what changes on him comes from the call under test. The shared
 * fixture gives him an 8 by 8 level of 16-pixel tiles, whose sound hook writes sound names into a
 * list and whose particle system is counted to see the effects. Expectations are absolute counts,
 * which works because each test gets a new level, player and sound list.
 */
#include "entity/EntityTestSupport.h"

#include "character/Familiar.h"
#include "level/Level.h"
#include "level/Tile.h"
#include "player/Player.h"
#include "support/NetworkCopy.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// The tile type that canClimb and canMoveVertically look for; LadderTests writes it into two
// tiles.
constexpr std::uint8_t LADDER = 3;

// Starts at (0, 0), which the refused teleports rely on when they expect x to be still 0.
struct TeleportPlayer : Player {
    TeleportPlayer()
        : Player(nullptr, 0.f, 0.f, CLASS_KNIGHT, 0)
    {
    }
    void step() override { }
    void draw(sf::RenderTarget&) override { }
};

// A plant holding the player: letting go forgets it.
struct TestGrabber : TestEntity {
    // Counts the call and leaves the player alone, so a cleared isGrabbed has to come from the
    // player's own code.
    void releaseLinkedUnit() override { ++releases; }
    int releases = 0;
};

class PlayerTeleportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        level.setEntities(&entities);
        // Returns an empty pointer: the name of the sound is enough here, and no sound entity
        // joins the level.
        level.makeSoundEvent = [this](const std::string& sound, sf::Vector2f, std::uint8_t) {
            sounds.push_back(sound);
            return std::shared_ptr<Entity>();
        };
        player->level = &level;
    }
    std::uint32_t particles() { return level.getParticleSystem()->getAllocatedCount(); }

    Level level { 1, 1, 8, 8, 0 };
    EntityList entities;
    std::vector<std::string> sounds;
    std::shared_ptr<TeleportPlayer> player = std::make_shared<TeleportPlayer>();
};

TEST_F(PlayerTeleportTest, InstantTeleportMovesLeavesATrailAndGivesGraceSteps)
{
    auto grabber = std::make_shared<TestGrabber>();
    player->swallowedBy = grabber;
    player->isGrabbed = true;
    player->isHoldingLedge = true;
    // Any unit will do to make the set non-empty; the player himself is at hand.
    player->telefragHitUnits.insert(player.get());
    player->x = 10.f;
    player->y = 30.f;

    player->teleportTo(30.f, 30.f); // 20 pixels: trail particles at 0, 9 and 18
    EXPECT_FLOAT_EQ(player->x, 30.f);
    EXPECT_FLOAT_EQ(player->collisionBox.x, 30.f);
    // Three trail particles and ten more from the teleport's effect. The trail is laid first, so
    // index 2 below is its last one: 10 + 18 = 28.
    EXPECT_EQ(particles(), 3u + 10u);
    EXPECT_EQ(level.getParticleSystem()->getParticle(2).x, 28.f) << "the third trail particle, 18 pixels along";
    EXPECT_EQ(player->teleportGraceSteps, 2);
    EXPECT_FALSE(player->isHoldingLedge);
    EXPECT_TRUE(player->telefragHitUnits.empty());
    EXPECT_EQ(grabber->releases, 1);
    EXPECT_FALSE(player->isGrabbed);
    EXPECT_EQ(sounds, std::vector<std::string>({ "misc/teleport.wav" }));
}

TEST_F(PlayerTeleportTest, NoTeleportWhenForbiddenOrOnTheServersCopy)
{
    // Each pass has exactly one obstacle: first canTeleport is off on a local player, then
    // teleporting is allowed but the player is the server's copy. Either alone must stop both
    // kinds of teleport.
    for (const bool forbidden : { true, false }) {
        auto copy = std::make_shared<TeleportPlayer>();
        copy->level = &level;
        copy->canTeleport = !forbidden;
        copy->isServerSide = !forbidden;
        copy->teleportTo(40.f, 40.f);
        copy->teleportSlowTo(40.f, 40.f);
        EXPECT_FLOAT_EQ(copy->x, 0.f);
        EXPECT_FALSE(copy->isSlowTeleporting);
        EXPECT_EQ(copy->teleportGraceSteps, 0);
    }
    EXPECT_EQ(particles(), 0u) << "not even the effect";
    EXPECT_TRUE(sounds.empty());
}

TEST_F(PlayerTeleportTest, AClientRecordsOnlyItsOwnPlayersTeleports)
{
    for (const bool own : { true, false }) {
        // The client's copy of a player where the server's stands; its connection marks the one of its own slot.
        ClientLevel client;
        const auto copy = client.copy<Player>(EntityType::PLAYER);
        ASSERT_TRUE(copy);
        // The copy comes with the server's position, so it is moved to the origin to make the
        // recorded fromX a known 0.
        copy->x = 0.f;
        copy->y = 0.f;
        copy->locallyControlled = own;
        copy->teleportTo(16.f, 8.f);
        // An assertion that stops the test, because the element is read right after it.
        ASSERT_EQ(copy->teleportEvents.size(), own ? 1u : 0u);
        if (own) {
            const Player::TeleportEvent& event = copy->teleportEvents[0];
            EXPECT_EQ(event.fromX, 0.f);
            EXPECT_EQ(event.toX, 16.f);
            EXPECT_EQ(event.toY, 8.f);
            EXPECT_TRUE(event.echo);
        }
    }
}

TEST_F(PlayerTeleportTest, SlowTeleportStartsTheJourneyAndItsEndLeavesThePlayerSafeAndStill)
{
    player->isHoldingLedge = true;
    player->teleportSlowTo(50.f, 60.f);
    EXPECT_TRUE(player->isSlowTeleporting);
    EXPECT_EQ(player->slowTeleportDestination, sf::Vector2f(50.f, 60.f));
    EXPECT_EQ(player->slowTeleportDuration, 30);
    EXPECT_FALSE(player->isHoldingLedge);

    // The journey itself is not stepped. The player is put at the destination by hand, moving and
    // with locked controls, so that finishSlowTeleport has something to clear.
    player->x = 50.f;
    player->y = 60.f;
    player->vx = 3.f;
    player->vy = -2.f;
    player->controlsLocked = true;
    player->finishSlowTeleport();
    EXPECT_FALSE(player->isSlowTeleporting);
    EXPECT_FALSE(player->controlsLocked);
    EXPECT_EQ(player->invulFrames, 30);
    EXPECT_EQ(player->vx, 0.f);
    EXPECT_EQ(player->vy, 0.f);
    // The box has to follow at once, as no step runs here that could bring it along.
    EXPECT_EQ(player->collisionBox.x, 50.f);
    EXPECT_EQ(player->collisionBox.y, 60.f);
}

TEST_F(PlayerTeleportTest, LadderTests)
{
    // Column 2, rows 1 and 2: the ladder spans y from 16 to 48.
    level.getTile(2, 1)->type = LADDER;
    level.getTile(2, 2)->type = LADDER;
    // The player is 8 wide: its centre is x + 4; the middle of column 2 is 40.
    const struct {
        float x;
        float y;
        bool climb;
    } cases[] = {
        { 36.f, 20.f, true }, // centred on the ladder
        { 39.f, 20.f, true }, // 3 pixels right of the middle
        { 31.f, 20.f, false }, // centre on the ladder, but the left edge lies over column 1 (middle 24)
        { 41.f, 20.f, false }, // 5 pixels right
        { 36.f, 52.f, false }, // below the ladder
    };
    for (const auto& c : cases) {
        player->x = c.x;
        player->y = c.y;
        EXPECT_EQ(player->canClimb(), c.climb) << c.x << "," << c.y;
    }
    player->x = 36.f;
    player->y = 20.f; // centre row 1
    // From row 1, 16 pixels down is row 2, still ladder; 16 up is row 0 and 32 down is row 3, both
    // without one.
    EXPECT_TRUE(player->canMoveVertically(16));
    EXPECT_FALSE(player->canMoveVertically(-16));
    EXPECT_FALSE(player->canMoveVertically(32));

    player->level = nullptr;
    EXPECT_FALSE(player->canClimb());
}

TEST_F(PlayerTeleportTest, ReachableFreeTilesLeadToTheSafeTile)
{
    // A wall in column 4 cuts the level in two.
    for (int row = 0; row < level.height; ++row)
        level.getTile(4, row)->solid = true;
    // The safe tile lies left of the wall. Tile (2, 5) can be joined to it, while (6, 3) is free
    // itself but has no way round, since the wall fills every row.
    player->safeTile = sf::Vector2i(1, 3);
    EXPECT_TRUE(player->isReachableFreeTile(2, 5));
    EXPECT_FALSE(player->isReachableFreeTile(4, 5)) << "solid";
    EXPECT_FALSE(player->isReachableFreeTile(6, 3)) << "beyond the wall";
}

TEST_F(PlayerTeleportTest, RemoveFamiliarDismissesOnlyTheFirstOfItsKind)
{
    auto a = std::make_shared<Familiar>(2, nullptr);
    auto b = std::make_shared<Familiar>(5, nullptr);
    auto c = std::make_shared<Familiar>(2, nullptr);
    player->familiars = { a, b, c };
    // Both a and c are of kind 2; the earlier in the list goes, and the others keep their order.
    player->removeFamiliar(2);
    EXPECT_TRUE(a->dead);
    EXPECT_FALSE(c->dead);
    EXPECT_EQ(player->familiars, (std::vector<std::shared_ptr<Familiar>> { b, c }));
    // No familiar is of kind 9, so the list stays as it is.
    player->removeFamiliar(9);
    EXPECT_EQ(player->familiars.size(), 2u);
}

TEST_F(PlayerTeleportTest, CarriedAndHeldUnitsArePutDown)
{
    auto carried = std::make_shared<TestUnit>();
    auto held = std::make_shared<TestUnit>();
    carried->setPickedUp(player);
    held->setPickedUp(player);
    player->carriedUnit = carried;
    player->heldUnit = held;
    // The link has two ends, the player's pointer and the unit's own held state, and both must be
    // undone.
    player->dropCarriedUnits();
    EXPECT_EQ(player->carriedUnit, nullptr);
    EXPECT_EQ(player->heldUnit, nullptr);
    EXPECT_FALSE(carried->isHeld());
    EXPECT_FALSE(held->isHeld());
}

TEST_F(PlayerTeleportTest, ADeflectedProjectileTurnsBackOnThePlayersTeam)
{
    auto arrow = std::make_shared<TestProjectile>();
    arrow->team = 1;
    arrow->vx = 3.f;
    arrow->vy = -1.f;
    // A mark left from the old flight; it must not outlive the change of direction.
    arrow->hitWallLeft = true;
    player->deflectProjectile(arrow);
    EXPECT_EQ(arrow->team, player->team);
    EXPECT_EQ(arrow->vx, -3.f);
    EXPECT_EQ(arrow->vy, 1.f);
    EXPECT_FALSE(arrow->hitWallLeft);
    EXPECT_EQ(player->deflectTimer, 240);
    EXPECT_EQ(player->deflectGlow, 40);
    EXPECT_EQ(particles(), 20u);
    EXPECT_EQ(sounds, std::vector<std::string>({ "player/blade_hit1.wav" }));
}

} // namespace
