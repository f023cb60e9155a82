// The minnow: a harmless fish that swims at random, flops when stranded and leaves nothing behind.

#include "monsters/Minnow.h"

#include "monsters/WaterCreatureWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// Each test lays out a small tile level, adds a minnow through the shared water fixture and checks
// the fish after a hit, some steps or a state copy. The pool lets it swim and the dry floor makes
// it hop. The level has to be made first, because the fish is added to it and the later checks
// read its counters.
class MinnowTest : public WaterCreatureWorld { };

// A pool four tiles deep under a row of air.
const std::vector<std::string> POOL = {
    "##########",
    "#........#",
    "#~~~~~~~~#",
    "#~~~~~~~~#",
    "#~~~~~~~~#",
    "#~~~~~~~~#",
    "##########",
};

const std::vector<std::string> DRY_FLOOR = {
    "##########",
    "#........#",
    "#........#",
    "#........#",
    "##########",
};

TEST_F(MinnowTest, HitPointsFollowThePartyAndNothingElse)
{
    struct Case {
        int party;
        bool newGamePlus;
        float hp;
    };
    // Each extra player adds half a point to a base of 2, so four give 2 + 3 * 0.5 = 3.5; new game
    // plus, on in the last row, adds nothing.
    for (const Case c :
        { Case { 1, false, 2.f }, Case { 2, false, 2.5f }, Case { 3, false, 3.f }, Case { 4, true, 3.5f } }) {
        makeLevel(POOL, c.party, c.newGamePlus);
        auto fish = add(std::make_shared<Minnow>(40.f, 50.f));
        EXPECT_FLOAT_EQ(fish->hp, c.hp) << c.party;
        EXPECT_FLOAT_EQ(fish->maxHp, c.hp) << c.party;
        EXPECT_FLOAT_EQ(fish->speed, 1.f);
        EXPECT_FALSE(fish->setChampion(2));
        EXPECT_EQ(fish->championLevel, 0);
    }
}

TEST_F(MinnowTest, SwimsNoFasterThanItsSpeedSeeksNoTargetAndHurtsNobody)
{
    makeLevel(POOL);
    auto fish = add(std::make_shared<Minnow>(60.f, 56.f));
    // Standing on the fish's centre, the player overlaps it from the start, so contact damage
    // would show in the health checked at the end.
    auto player = standingPlayer(fish->getCenterX(), fish->getCenterY());
    for (int i = 0; i < 400; ++i) {
        stepWorld();
        ASSERT_LE(std::hypot(fish->vx, fish->vy), 1.f + 1e-5f) << "step " << i;
        EXPECT_FALSE(fish->target);
    }
    EXPECT_TRUE(fish->inWater);
    EXPECT_FLOAT_EQ(player->hp, 1000.f);
}

TEST_F(MinnowTest, StrandedItHopsAtEveryLandingWithoutASound)
{
    makeLevel(DRY_FLOOR);
    auto fish = add(std::make_shared<Minnow>(60.f, 59.f));
    int hops = 0;
    for (int i = 0; i < 300; ++i) {
        // Read before the step because the hop happens inside it: a fish on the ground here must
        // be moving up afterwards.
        const bool landed = fish->onGround;
        stepWorld();
        if (landed && !fish->dead) {
            ++hops;
            // The hop leaves the ground 1 to 2 px per step upwards and up to 1.5 sideways.
            EXPECT_GE(fish->vy, -2.f - 0.16f);
            EXPECT_LE(fish->vy, -1.f + 0.16f);
            EXPECT_LE(std::fabs(fish->vx), 1.5f);
        }
    }
    // Without a minimum count the loop would also pass for a fish that never landed.
    EXPECT_GT(hops, 3);
    EXPECT_TRUE(sounds.empty());
}

TEST_F(MinnowTest, AKillLeavesNoGoldNoExperienceAndNoBody)
{
    makeLevel(POOL);
    auto fish = add(std::make_shared<Minnow>(60.f, 56.f));
    auto player = standingPlayer(20.f, 20.f);
    const std::int32_t experienceBefore = engine->experience;
    DamageInfo hit(10, static_cast<int>(DamageType::PHYSICAL), false, player, nullptr);
    EXPECT_EQ(fish->hurt(hit), 1);
    EXPECT_TRUE(fish->dead);
    EXPECT_EQ(netEvents(NetEvent::KIND_PARTICLES), 1);
    // The hit itself sends the particles; the fish leaves the world in the step after it.
    stepWorld();
    EXPECT_FALSE(inWorld(fish));
    EXPECT_EQ(count(EntityType::ITEM), 0);
    EXPECT_EQ(engine->experience, experienceBefore);
    EXPECT_EQ(level->killCounts[EntityType::MINNOW], 1);
}

TEST_F(MinnowTest, AClientCopyShowsTheAuthoritysState)
{
    makeLevel(POOL);
    auto fish = add(std::make_shared<Minnow>(60.f, 56.f));
    fish->facingLeft = true;
    fish->vx = -0.5f;
    stepWorld(3);
    DamageInfo hit(1, static_cast<int>(DamageType::PHYSICAL), false, nullptr, nullptr);
    fish->hurt(hit);
    const EntityState state = fish->getEntityState();

    // Made at the origin, so a matching position can only come from the state it is given.
    auto copy = std::make_shared<Minnow>(0.f, 0.f);
    copy->setEntityState(state);
    EXPECT_FLOAT_EQ(copy->x, fish->x);
    EXPECT_FLOAT_EQ(copy->y, fish->y);
    EXPECT_FLOAT_EQ(copy->vx, fish->vx);
    EXPECT_FLOAT_EQ(copy->hp, fish->hp);
    EXPECT_EQ(copy->dead, fish->dead);
    EXPECT_EQ(copy->facingLeft, fish->facingLeft);
    EXPECT_EQ(copy->inWater, fish->inWater);
    EXPECT_EQ(copy->onGround, fish->onGround);
    EXPECT_EQ(copy->hurtToggle, fish->hurtToggle);
    // Equality would also hold with both toggles off, so this checks that the hit's toggle was on
    // and reached the copy.
    EXPECT_TRUE(copy->hurtToggle);
}

} // namespace
