// A doodad's replicated state: what the authority writes and what a client's copy makes of it, from its first
// state on; and the step order's own counters.

#include "objects/Doodad.h"

#include "base/Random.h"
#include "entity/EntityHandler.h"
#include "entity/EntityTestSupport.h"
#include "entity/bvhTree.h"
#include "game/Kinds.h"
#include "level/Level.h"
#include "level/Tile.h"
#include "resources/gfx/Sprite.h"
#include "support/TempFolderTest.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <functional>
#include <memory>

namespace {

// Most tests here make an original on the server level, change some fields, and hand its
// getEntityState result straight to setEntityState on a copy on the client level. A few edit the
// EntityState by hand, to reach values or flag bits that the original would not produce. The copy
// starts as a placeholder, because the first state it receives is what sets its kind up; later
// states go through the same call but do less. Steps on the server side and interpolate on the
// copy then show which counters run on after the state has been taken.
constexpr std::int32_t TORCH = 3;
constexpr std::int32_t EXIT = 7;
constexpr std::int32_t BRANCH_EXIT = 8;
constexpr std::int32_t FLOWER = 13;
constexpr std::int32_t CRATE = 16;
constexpr std::int32_t TREE = 23;
constexpr std::int32_t BROOD_EGG = 29;
constexpr std::int32_t GRAVEYARD = 30;
constexpr std::int32_t PLACEHOLDER = 31;

// The constructor only forwards position and kind. addOriginal calls setupType on top of it, while
// addCopy leaves that to the first state received.
struct TestDoodad : Doodad {
    TestDoodad(float x, float y, std::int32_t type)
        : Doodad(x, y, type)
    {
    }
};

class DoodadStateTest : public TempFolderTest {
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        Entity::initEntityStringIdentifiers();
        registerGameKinds();
        // A fixed seed makes the draws during set-up, such as a graveyard's seed, the same on each
        // run. Another number may lead the graveyard test into its skip.
        seedRandom(5);
        for (Level* level : { &server, &client }) {
            for (int column = 0; column < level->width; ++column) {
                // Tiles are 16 pixels wide and high, so row 9 is a solid floor with its top at y =
                // 144 on both levels.
                Tile* tile = level->getTile(column, 9);
                tile->type = Tile::SOLID;
                tile->solid = true;
            }
        }
        server.setEntities(&serverEntities);
        client.isClientSide = true;
        client.setEntities(&clientEntities);
    }
    void TearDown() override
    {
        // Entities keep a pointer to their level, so they are detached here while both levels
        // still exist.
        for (EntityList* list : { &serverEntities, &clientEntities }) {
            for (auto& entity : *list)
                entity->setLevel(nullptr);
        }
        TempFolderTest::TearDown();
    }

    // setupType runs before the doodad joins the level, so the kind's set-up has to work without
    // one.
    std::shared_ptr<TestDoodad> addOriginal(std::int32_t type, float x = 48.f, float y = 64.f)
    {
        auto doodad = std::make_shared<TestDoodad>(x, y, type);
        doodad->setupType();
        std::shared_ptr<Entity> entity = doodad;
        server.addEntity(entity);
        return doodad;
    }
    // A client's copy as the network factory makes it: the placeholder kind at (0, 0) on the client's level.
    std::shared_ptr<TestDoodad> addCopy()
    {
        auto copy = std::make_shared<TestDoodad>(0.f, 0.f, PLACEHOLDER);
        std::shared_ptr<Entity> entity = copy;
        client.addEntity(entity);
        return copy;
    }

    // The levels are declared before the lists, so C++ destroys the lists and their entities
    // first.
    Level server { 2, 1, 16, 10, 0 };
    Level client { 2, 1, 16, 10, 0 };
    EntityList serverEntities;
    EntityList clientEntities;
};

// Each case pairs a change to the original with a check on the copy. A newly replicated field
// needs a row here with a value that differs from what the set-up gives.
TEST_F(DoodadStateTest, ACopyTakesWhatTheAuthorityReplicates)
{
    const struct {
        const char* name;
        std::int32_t type;
        std::function<void(Doodad&)> set;
        std::function<void(const Doodad&)> check;
    } cases[] = {
        { "a torch put out", TORCH, [](Doodad& d) { d.lit = false; },
            [](const Doodad& c) { EXPECT_FALSE(c.lit); } },
        { "a torch burning", TORCH, [](Doodad& d) { d.lit = true; }, [](const Doodad& c) { EXPECT_TRUE(c.lit); } },
        { "a tree in front", TREE, [](Doodad& d) { d.depth = -100; },
            [](const Doodad& c) { EXPECT_EQ(c.depth, -100); } },
        { "a tree in the middle", TREE, [](Doodad& d) { d.depth = -101; },
            [](const Doodad& c) { EXPECT_EQ(c.depth, -101); } },
        { "a tree behind", TREE, [](Doodad& d) { d.depth = -102; },
            [](const Doodad& c) { EXPECT_EQ(c.depth, -102); } },
        { "a crate's look", CRATE, [](Doodad& d) { d.crateType = 5; },
            [](const Doodad& c) { EXPECT_EQ(c.crateType, 5); } },
        { "an egg's wobble", BROOD_EGG,
            [](Doodad& d) {
                d.wobbleTimer = 40;
                d.wobbleLength = 50;
            },
            [](const Doodad& c) {
                EXPECT_EQ(c.wobbleTimer, 40);
                EXPECT_EQ(c.wobbleLength, 50);
            } },
        { "a gated exit", EXIT, [](Doodad& d) { d.exitKind = 2; }, [](const Doodad& c) { EXPECT_EQ(c.exitKind, 2); } },
        { "a graveyard with monsters left", GRAVEYARD, [](Doodad& d) { d.remainingSpawns = 4; },
            [](const Doodad& c) {
                // The exact number does not come across: 4 left on the authority reads as 999 on
                // the copy, while 0 in the next case stays 0. A client can tell an empty graveyard
                // from one with spawns left, but cannot count them.
                EXPECT_EQ(c.remainingSpawns, 999);
                EXPECT_FALSE(c.steppedOnce); // its spots are built at its first interpolation
            } },
        { "an empty graveyard", GRAVEYARD, [](Doodad& d) { d.remainingSpawns = 0; },
            [](const Doodad& c) { EXPECT_EQ(c.remainingSpawns, 0); } },
        { "a hit, in water, thrown by a monster", FLOWER,
            [](Doodad& d) {
                d.hurtToggle = true;
                d.inWater = true;
                d.holderTeam = 1;
                d.animating = true;
            },
            [](const Doodad& c) {
                // The hit travels as hurtToggle, and the copy turns it into a shake of 14 of its
                // own instead of receiving the timer.
                EXPECT_EQ(c.shakeTimer, 14);
                EXPECT_TRUE(c.inWater);
                EXPECT_EQ(c.holderTeam, 1);
                EXPECT_TRUE(c.animating);
            } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::shared_ptr<TestDoodad> original = addOriginal(c.type);
        // The change comes after addOriginal has run setupType, so it wins over whatever the
        // set-up chose.
        c.set(*original);
        std::shared_ptr<TestDoodad> copy = addCopy();
        copy->setEntityState(original->getEntityState());
        EXPECT_EQ(copy->getDoodadType(), c.type);
        EXPECT_EQ(copy->x, original->x);
        EXPECT_EQ(copy->y, original->y);
        c.check(*copy);
        // No entity pass runs in this test, so marking both dead does not take them off the lists;
        // they stay there until the fixture goes.
        original->dead = true;
        copy->dead = true;
    }
}

TEST_F(DoodadStateTest, TheFirstStateSetsTheKindUpAndLaterKindsOnlyChangeTheNumber)
{
    std::shared_ptr<TestDoodad> original = addOriginal(GRAVEYARD);
    std::shared_ptr<TestDoodad> copy = addCopy();
    copy->setEntityState(original->getEntityState());
    EXPECT_EQ(copy->width, 128.f);
    EXPECT_EQ(copy->height, 64.f);
    EXPECT_EQ(copy->graveyardSeed, original->graveyardSeed);

    // The authority's doodad becomes a torch: the copy takes the number and keeps its set-up.
    original->doodadType = TORCH;
    copy->setEntityState(original->getEntityState());
    EXPECT_EQ(copy->getDoodadType(), TORCH);
    // A torch that was set up afresh would measure 24 by 24, so the graveyard's 128 by 64 proves
    // that the set-up did not run a second time.
    EXPECT_EQ(copy->width, 128.f);
    EXPECT_EQ(copy->height, 64.f);
}

TEST_F(DoodadStateTest, ABranchExitFirstSeenLockedLocksTheCopysTile)
{
    // The exit stands on tile (4, 8) of the client's level; a second exit's centre lies outside the grid.
    client.getTile(4, 8)->type = Tile::EXIT;
    client.getTile(4, 8)->exitKind = Tile::EXIT_BRANCH;
    // 64 / 16 = 4 and 128 / 16 = 8 give the tile prepared above. The other exit's left edge, at
    // -400 / 16 = -25, is far left of column 0.
    std::shared_ptr<TestDoodad> inside = addOriginal(BRANCH_EXIT, 64.f, 128.f);
    std::shared_ptr<TestDoodad> outside = addOriginal(BRANCH_EXIT, -400.f, 128.f);

    std::shared_ptr<TestDoodad> copy = addCopy();
    copy->setEntityState(inside->getEntityState());
    EXPECT_EQ(client.getTile(4, 8)->exitKind, Tile::EXIT_BRANCH_MADE);
    addCopy()->setEntityState(outside->getEntityState()); // nothing to mark, nothing breaks

    // Later states leave the tile to the exit's own logic; the chains, once started, keep playing.
    client.getTile(4, 8)->exitKind = Tile::EXIT_BRANCH;
    inside->animating = true;
    copy->setEntityState(inside->getEntityState());
    EXPECT_TRUE(copy->animating);
    EXPECT_EQ(client.getTile(4, 8)->exitKind, Tile::EXIT_BRANCH);
    // Clearing the flag on the original does not stop the copy: a received state can start the
    // chains but not halt them.
    inside->animating = false;
    copy->setEntityState(inside->getEntityState());
    EXPECT_TRUE(copy->animating);
}

TEST_F(DoodadStateTest, ACopyHeldByAPlayerIgnoresPositionsUntilItIsLetGo)
{
    std::shared_ptr<TestDoodad> original = addOriginal(CRATE);
    std::shared_ptr<TestDoodad> copy = addCopy();
    copy->setEntityState(original->getEntityState());

    auto player = std::make_shared<TestPlayer>(0);
    std::shared_ptr<Entity> playerEntity = player;
    client.addEntity(playerEntity);
    copy->setPickedUp(player);
    ASSERT_TRUE(copy->isHeld());
    // Read after the pick-up, so that a move made by setPickedUp itself does not count as one
    // caused by the state.
    const float heldX = copy->x;

    original->x = 200.f;
    EntityState carried = original->getEntityState();
    // Nobody holds the original, so the bit that says "held" is set by hand. The state also
    // carries x = 200, which the copy must ignore for as long as that bit is set.
    carried.flags |= 1u << 14;
    copy->setEntityState(carried);
    EXPECT_TRUE(copy->isHeld());
    EXPECT_EQ(copy->x, heldX);

    copy->setEntityState(original->getEntityState()); // bit 14 clear: let go
    EXPECT_FALSE(copy->isHeld());
}

TEST_F(DoodadStateTest, HeldTelepathicallyTheAngleAndGlowTravelAsFloatBits)
{
    std::shared_ptr<TestDoodad> original = addOriginal(CRATE);
    EntityState state = original->getEntityState();
    // Bit 15 changes what the next two words mean. Here flags2 and flags3 hold the raw bits of two
    // floats, while for an exit flags2 is the exit kind and for a graveyard flags3 is a number of
    // spots. The bits are copied unchanged, so the floats can be compared exactly.
    state.flags |= 1u << 15;
    state.flags2 = std::bit_cast<std::uint32_t>(1.25f);
    state.flags3 = std::bit_cast<std::uint32_t>(-0.5f);
    std::shared_ptr<TestDoodad> copy = addCopy();
    copy->setEntityState(state);
    EXPECT_TRUE(copy->heldTelepathically);
    EXPECT_EQ(copy->holderAngle, 1.25f);
    EXPECT_EQ(copy->glowPhase, -0.5f);
}

TEST_F(DoodadStateTest, ValuesOutsideTheirRangeFromTheNetworkAreNotTaken)
{
    std::shared_ptr<TestDoodad> crate = addCopy();
    EntityState state(EntityType::DOODAD, 10.f, 10.f);
    state.flags = static_cast<std::uint32_t>(CRATE);
    // A valid look goes in first, so that a refused value can be told from one that was replaced
    // by a default.
    state.flags4 = 3;
    crate->setEntityState(state);
    ASSERT_EQ(crate->crateType, 3);
    // Looks run from 0 to 7, so 8 is the first one outside. 0xFFFFFFFF would be -1 as a signed
    // number and would slip past a check of the upper end alone.
    for (std::uint32_t wrong : { 8u, 200u, 0xFFFFFFFFu }) {
        state.flags4 = wrong;
        crate->setEntityState(state);
        EXPECT_EQ(crate->crateType, 3) << wrong;
    }

    std::shared_ptr<TestDoodad> exit = addCopy();
    state.flags = static_cast<std::uint32_t>(EXIT);
    state.flags2 = 99;
    exit->setEntityState(state);
    EXPECT_EQ(exit->exitKind, 0);

    // An egg told to wobble over a length of 0 wobbles without dividing by it.
    std::shared_ptr<TestDoodad> egg = addCopy();
    egg->sprite = std::make_unique<Sprite>();
    state.flags = static_cast<std::uint32_t>(BROOD_EGG);
    // The top byte of flags4 is the wobble timer, here 5, and the zero bits below it leave the
    // length at 0. One interpolation takes the timer to 4, and the scale must not become infinite
    // or NaN.
    state.flags4 = 5u << 24;
    egg->setEntityState(state);
    egg->interpolate();
    EXPECT_EQ(egg->wobbleTimer, 4);
    EXPECT_TRUE(std::isfinite(egg->sprite->getScale().x));
    EXPECT_TRUE(std::isfinite(egg->sprite->getScale().y));
}

TEST_F(DoodadStateTest, AGraveyardCopyShakesAsManySpotsAsTheAuthoritySays)
{
    std::shared_ptr<TestDoodad> original = addOriginal(GRAVEYARD, 48.f, 64.f);
    std::shared_ptr<TestDoodad> copy = addCopy();
    copy->setEntityState(original->getEntityState());
    // The spots do not exist until the first interpolation, so it has to come before they are
    // looked at.
    copy->interpolate();
    ASSERT_FALSE(copy->frontSpots.empty());
    if (copy->backSpots.empty())
        GTEST_SKIP() << "this seed keeps no back spot";

    EntityState state = original->getEntityState();
    // flags3 is the number of spots that should shake. The copy works towards it by one spot per
    // state, reaches 2 and must not pass it, however often the same state arrives.
    state.flags3 = 2;
    copy->setEntityState(state);
    EXPECT_EQ(copy->countShakingSpots(), 1); // at most one more spot per state
    for (int i = 0; i < 20; ++i) {
        copy->setEntityState(state);
        EXPECT_LE(copy->countShakingSpots(), 2);
    }
    EXPECT_EQ(copy->countShakingSpots(), 2);
    // Interpolation alone starts no new shake, so the running ones die out within these 30 calls.
    for (int i = 0; i < 30; ++i)
        copy->interpolate();
    EXPECT_EQ(copy->countShakingSpots(), 0);
}

TEST_F(DoodadStateTest, TheStepAgesTheDoodadAndRunsTheHitShakeDown)
{
    bvhTree tree;
    std::shared_ptr<TestDoodad> doodad = addOriginal(FLOWER);
    doodad->shakeTimer = 14;
    for (int i = 0; i < 10; ++i)
        EntityHandler::step(serverEntities, tree, false);
    // Ten steps give an age of 10 and leave 14 - 10 = 4 of the shake.
    EXPECT_EQ(doodad->age, 10u);
    EXPECT_EQ(doodad->shakeTimer, 4);
    EXPECT_TRUE(doodad->steppedOnce);

    std::shared_ptr<TestDoodad> copy = addCopy();
    copy->setEntityState(doodad->getEntityState());
    // Set after the state, so that nothing the state does to the timer enters the count. Five
    // interpolations against a timer of 3 show that it stops at 0 and does not go negative.
    copy->shakeTimer = 3;
    for (int i = 0; i < 5; ++i)
        copy->interpolate();
    EXPECT_EQ(copy->shakeTimer, 0);
    EXPECT_TRUE(copy->steppedOnce);
}

} // namespace
