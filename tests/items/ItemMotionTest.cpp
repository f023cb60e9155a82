// Items moving through the engine's entity pass: the flight into an owner, the fall in air and water, the
// pedestal, gold pulled by greedy players, arrow stacks merging, the sparkle and falling out of the level.
#include "items/ItemWorld.h"
#include "objects/Doodad.h"
#include "resources/gfx/ParticleSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

// A pedestal that does nothing by itself: step, draw and collision are empty, so whatever happens
// to the item comes from the item's own code. Its depth of 3 is the figure the expected item depth
// is derived from.
struct TestPedestal : Doodad {
    TestPedestal()
        : Doodad(16.f, 48.f, 0)
    {
        depth = 3;
    }
    void step() override { }
    void draw(sf::RenderTarget&) override { }
    void doCollision(const std::shared_ptr<Entity>&) override { }
};

class ItemMotionTest : public ItemWorldTest { };

TEST_F(ItemMotionTest, APickedUpItemFliesToItsOwnerForTwentyNineSteps)
{
    struct Case {
        std::int32_t itemType;
        bool finished; // gold never enters an inventory
    };
    // Gold is bound to its player through taker and dies at the end of the flight; other kinds are
    // bound through owner and live on as carried items.
    for (const Case c : { Case { 0, true }, Case { 45, false } }) {
        SCOPED_TRACE(c.itemType);
        makeLevel({ "..........", "..........", "..........", "##########" });
        auto player = addPlayer(120.f, 24.f);
        auto item = place(c.itemType, 16.f, 40.f);
        if (c.itemType == 0)
            item->taker = player;
        else
            item->owner = player;
        // Setting the tween's time to 0 starts the flight; each pass then advances it.
        item->pickupTween.tween.time = 0.f;
        // The boundary is checked from both sides: after 28 passes the item is still under way,
        // and the 29th ends the flight and parks it at (-100, -100) with no speed.
        passes(28);
        EXPECT_FALSE(item->dead);
        EXPECT_GT(item->x, 16.f) << "on its way to the player";
        EXPECT_GT(item->drawScale, 0.f);
        pass();
        EXPECT_EQ(item->dead, c.finished);
        EXPECT_EQ(item->x, -100.f);
        EXPECT_EQ(item->y, -100.f);
        EXPECT_EQ(item->vx, 0.f);
        EXPECT_EQ(item->vy, 0.f);
        passes(5);
        // Gold is dead by now, so only the carried item has to hold its parking place through
        // further passes.
        if (!c.finished) {
            EXPECT_EQ(item->x, -100.f) << "it waits out of sight";
            EXPECT_EQ(item->y, -100.f);
        }
        release();
        // Without this the next case would start with the previous player still in the list.
        players.clear();
    }
}

TEST_F(ItemMotionTest, FallingSpeedInAirAndWater)
{
    struct Case {
        const char* what;
        std::int32_t itemType;
        bool glowing;
        bool water;
        float speed; // after twelve steps
    };
    // Glowing gains 0.08 a step and so reaches its limit of 0.48 after six steps, well inside the
    // twelve; plain air has no limit in reach and gives 0.16 * 12 = 1.92.
    const Case cases[] = {
        { "in water", 45, false, true, 0.4f },
        { "the key in water", 1, false, true, 0.1f },
        { "glowing: half gravity up to three times gravity", 45, true, false, 0.48f },
        { "in air", 45, false, false, 0.16f * 12.f },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // One row of air, fourteen rows of water or air, then the floor. An item placed at y 20
        // starts in the second row, so it is in the water from the start, and even the free fall
        // covers only about 12.5 pixels in twelve steps, far from the floor.
        std::vector<std::string> rows(1, "..........");
        for (int i = 0; i < 14; ++i)
            rows.push_back(c.water ? "~~~~~~~~~~" : "..........");
        rows.push_back("##########");
        makeLevel(rows);
        if (c.water)
            level->initWaterFromTiles();
        auto item = place(c.itemType, 72.f, 20.f);
        item->glowing = c.glowing;
        passes(12);
        EXPECT_EQ(item->inWater, c.water);
        EXPECT_NEAR(item->vy, c.speed, 1e-4f);
        release();
    }
}

TEST_F(ItemMotionTest, AnItemOnAPedestalRestsAboveItsLayer)
{
    makeLevel({ "..........", "..........", "..........", "##########" });
    auto stand = std::make_shared<TestPedestal>();
    auto item = place(45, 20.f, 20.f);
    item->pedestal = stand;
    // A sideways speed that would carry a loose item away; x must stay at 20 all the same.
    item->vx = 2.f;
    passes(3);
    EXPECT_EQ(item->x, 20.f);
    EXPECT_EQ(item->y, 20.f);
    // One above the pedestal's depth: 3 + 1 = 4.
    EXPECT_EQ(item->depth, 4);
    // The item does not keep its pedestal alive. Once the test lets go of it, the next pass finds
    // none, gives the item its usual depth of 6 and lets it fall.
    stand.reset();
    pass();
    EXPECT_EQ(item->depth, 6);
    EXPECT_GT(item->y, 20.f) << "off the pedestal it falls";
}

TEST_F(ItemMotionTest, GoldFollowsGreedyPlayersAndFleesRepellentOnes)
{
    struct Case {
        bool greedy;
        float sign; // of the horizontal speed: the second player stands to the right
    };
    for (const Case c : { Case { true, 1.f }, Case { false, -1.f } }) {
        SCOPED_TRACE(c.greedy ? "greedy" : "repellent");
        makeLevel({ "....................", "....................", "....................", "####################" });
        auto coin = place(0, 0.f, 0.f);
        auto onTheCoin = addPlayer(40.f, 20.f);
        auto aside = addPlayer(200.f, 20.f);
        for (const auto& player : { onTheCoin, aside }) {
            player->greedyCount = c.greedy ? 1 : 0;
            player->cursedGreedyCount = c.greedy ? 0 : 1;
        }
        coin->vy = -1.f; // still rising: not collected on touch
        // Exactly the same position means a distance of zero. Dividing by it would turn the speed
        // into NaN, which is what the isfinite checks look for.
        coin->x = onTheCoin->x;
        coin->y = onTheCoin->y;
        pass();
        // The player exactly on the coin gives no direction and is left out; the other one pulls or pushes.
        ASSERT_TRUE(std::isfinite(coin->vx));
        ASSERT_TRUE(std::isfinite(coin->vy));
        // The sign lets one check serve both cases: a pull gives vx > 0 times 1, a push gives vx <
        // 0 times -1, and both products are positive.
        EXPECT_GT(coin->vx * c.sign, 0.f);
        EXPECT_TRUE(std::isfinite(coin->x));
        release();
        players.clear();
    }
}

TEST_F(ItemMotionTest, ArrowStacksOnTopOfEachOtherMerge)
{
    struct Case {
        std::int32_t other;
        std::int32_t count, otherCount;
        bool merges;
    };
    // Bundles merge only while the sum stays within the largest stack (65535).
    for (const Case c : { Case { 3, 10, 5, true }, Case { 4, 10, 5, false }, Case { 45, 10, 5, false },
             Case { 3, 65000, 535, true }, Case { 3, 65000, 536, false }, Case { 3, 65535, 65535, false } }) {
        // The limit is tested on both sides: 65000 + 535 = 65535 still merges, 65000 + 536 = 65536
        // does not. Kinds 4 and 45 show that a different kind never merges with kind 3, however
        // small the sum.
        SCOPED_TRACE(testing::Message() << c.other << ": " << c.count << " + " << c.otherCount);
        makeLevel({ "..........", "..........", "..........", "##########" });
        auto arrows = place(3, 40.f, 41.f, c.count);
        auto other = place(c.other, 41.f, 41.f, c.otherCount);
        pass();
        if (c.merges) {
            // Which of the two survives is left open; the test only asks that exactly one does and
            // goes on with that one.
            EXPECT_NE(arrows->dead, other->dead) << "one stack takes the other";
            const auto& kept = arrows->dead ? other : arrows;
            EXPECT_EQ(kept->count, c.count + c.otherCount);
            // If the dead stack were taken again, 10 + 5 would grow past 15 here.
            pass();
            EXPECT_EQ(kept->count, c.count + c.otherCount) << "a finished stack is not counted twice";
        } else {
            EXPECT_FALSE(arrows->dead);
            EXPECT_FALSE(other->dead);
            EXPECT_EQ(arrows->count, c.count);
            EXPECT_EQ(other->count, c.otherCount);
        }
        release();
    }
}

TEST_F(ItemMotionTest, EveryItemSparklesAtAPhaseOfItsOwnButGoldAndHiddenItemsNever)
{
    struct Case {
        const char* what;
        std::int32_t itemType;
        std::uint32_t seed;
        bool hidden;
        int firstSparkle; // the step of the first sparkle, 0 for none
    };
    const Case cases[] = {
        { "seed 95: every 95 steps", 45, 95, false, 95 },
        { "seed 1000: every 90 steps from step 80", 45, 1000, false, 80 },
        { "gold", 0, 95, false, 0 },
        { "hidden", 45, 95, true, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        makeLevel({ "..........", "..........", "..........", "##########" });
        auto item = place(c.itemType, 40.f, 41.f);
        item->seed = c.seed;
        item->hidden = c.hidden;
        // Each case builds a new level, so the particle count starts at zero and the first
        // particle seen belongs to this item.
        const ParticleSystem& particles = *level->getParticleSystem();
        int first = 0;
        // A hundred steps reach past both expected first sparkles, 80 and 95. The loop stops at
        // the first one, and a 0 left over means none came.
        for (int step = 1; step <= 100 && first == 0; ++step) {
            pass();
            if (particles.getAllocatedCount() > 0)
                first = step;
        }
        EXPECT_EQ(first, c.firstSparkle);
        release();
    }
}

TEST_F(ItemMotionTest, AClientMovesReplicatedItemsAndFadesTheirOutlineAtHalfSpeed)
{
    makeLevel({ "..........", "..........", "..........", "##########" });
    auto player = addPlayer(120.f, 20.f);
    // The client's copies of an item the server has at (40, 20).
    Item sent(level.get(), 40.f, 20.f, 45, 1);
    const auto copyOfSent = [this, state = sent.getEntityState()] {
        auto copy = networkCopy<Item>(EntityType::ITEM);
        if (copy)
            copy->setEntityState(state);
        return copy;
    };
    auto lying = copyOfSent();
    auto carried = copyOfSent();
    auto flying = copyOfSent();
    ASSERT_TRUE(lying && carried && flying);
    carried->owner = player;
    flying->owner = player;
    flying->pickupTween.tween.time = 0.f;
    // All three copies start from the same values, so any difference afterwards comes from the
    // owner and the running flight alone.
    for (const auto& item : { lying, carried, flying }) {
        item->vx = 1.f;
        item->touchGlow = 10;
        item->pickupDelay = 3;
        item->popTween.tween.time = item->popTween.tween.duration; // popped in already
    }
    EntityHandler::NetIdMap byNetId;
    // This is the client's way of advancing entities, in place of pass(). One call moves an item
    // by its vx, from 40 to 41, and takes one off touchGlow and pickupDelay; the carried copy
    // keeps both its place and its delay.
    EntityHandler::interpolate(entities, *tree, byNetId);
    EXPECT_EQ(lying->x, 41.f);
    EXPECT_EQ(lying->touchGlow, 9);
    EXPECT_EQ(lying->pickupDelay, 2);
    EXPECT_EQ(carried->x, 40.f) << "a carried item stays where the server put it";
    EXPECT_EQ(carried->pickupDelay, 3);
    EXPECT_EQ(flying->x, 41.f) << "until its flight ends";
    EXPECT_EQ(flying->pickupTween.tween.time, 1.f);
}

TEST_F(ItemMotionTest, AnItemFarBelowTheLevelIsFinished)
{
    makeLevel({ "..........", "..........", "..........", "##########" });
    // The level is four rows of 16, 64 pixels high; 4 * 32 + 1 = 129 lies one pixel past twice
    // that height.
    auto lost = place(45, 40.f, 4.f * 32.f + 1.f);
    auto owned = place(45, 40.f, 4.f * 32.f + 1.f);
    owned->owner = addPlayer(40.f, 20.f);
    pass();
    EXPECT_TRUE(lost->dead);
    EXPECT_FALSE(owned->dead) << "a held item is not lying in the level";
    // The first pass marks the item dead; the entity list is checked for its removal only after a
    // second one.
    pass();
    EXPECT_EQ(std::count(entities.begin(), entities.end(), lost), 0);
}

} // namespace
