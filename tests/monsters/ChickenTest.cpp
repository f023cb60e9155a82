// The chicken as the game runs it: made by its factory line for the level it appears in, added to a lit cave and
// stepped by the entity pass: spared while it pops out, hurt once per hurt look, panicking and fleeing after a
// hit, bursting when flung against rock.

#include "CaveCreatureWorld.h"

#include "base/Random.h"
#include "monsters/Chicken.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr float FLOOR_Y = CLOSED_CAVE_FLOOR_Y - Chicken::HEIGHT;

class ChickenTest : public CaveCreatureWorld {
protected:
    void SetUp() override
    {
        CaveCreatureWorld::SetUp();
        seedRandom(9);
        makeCave(CLOSED_CAVE);
    }
    std::shared_ptr<Chicken> chicken(float px, float py = FLOOR_Y)
    {
        return spawn<Chicken>(EntityType::CHICKEN, px, py);
    }
    static int poke(Chicken& c, const std::shared_ptr<Entity>& source = nullptr)
    {
        DamageInfo hit(1, static_cast<int>(DamageType::PHYSICAL), false, source, nullptr);
        return c.hurt(hit);
    }
};

TEST_F(ChickenTest, ItIsANeutralCritterThatSqawksAsItAppears)
{
    auto c = chicken(100.f);
    EXPECT_EQ(c->team, 2);
    EXPECT_FLOAT_EQ(c->hp, 20.f);
    EXPECT_FLOAT_EQ(c->maxHp, 1.f) << "no health bar";
    EXPECT_TRUE(c->isCarryable);
    EXPECT_FALSE(c->isMonster);
    EXPECT_EQ(soundsNamed("enemy/misc/chicken_bok.wav"), 1);
}

TEST_F(ChickenTest, ItIsSparedWhileItPopsOutAndWhileItsHurtLookPlays)
{
    struct Case {
        const char* what;
        int stepsBefore;
        int first;
        int second;
    };
    const Case cases[] = {
        { "fresh out of the crate", 10, 0, 0 },
        { "after the grace", 31, 1, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto hen = chicken(100.f);
        steps(c.stepsBefore);
        EXPECT_EQ(poke(*hen), c.first);
        EXPECT_EQ(poke(*hen), c.second) << "a second hit at once does not land";
        EXPECT_EQ(hen->panicking, c.first == 1);
        leaveWorld(entities);
    }
}

TEST_F(ChickenTest, AHitFromAPlayerMakesItRunFromPlayersForGood)
{
    auto hen = chicken(150.f);
    auto player = addPlayer(190.f, CLOSED_CAVE_FLOOR_Y - 30.f);
    steps(40);
    ASSERT_EQ(poke(*hen, player), 1);
    EXPECT_TRUE(hen->panicking);
    EXPECT_TRUE(hen->fearsPlayers);
    // Thrown by the blow first, then running.
    steps(30);
    float fastest = 0.f;
    for (int i = 0; i < 90; ++i) {
        step();
        fastest = std::max(fastest, std::fabs(hen->vx));
    }
    EXPECT_LT(hen->getCenterX(), 120.f) << "away from the player on its right";
    EXPECT_GT(fastest, Chicken::SPEED * 1.5f) << "at up to twice its speed";
    EXPECT_LE(fastest, 2.f * Chicken::SPEED + 0.001f);
}

TEST_F(ChickenTest, FlungAgainstRockFasterThanFivePixelsAStepItBursts)
{
    struct Case {
        float speed;
        bool bursts;
    };
    for (const Case& c : { Case { 6.f, true }, Case { 4.f, false } }) {
        SCOPED_TRACE(c.speed);
        // Knocked towards the right wall while it flutters down.
        auto hen = chicken(250.f, 40.f);
        steps(3);
        ASSERT_FALSE(hen->onGround);
        hen->applyForce(c.speed, 0.f);
        steps(15);
        EXPECT_EQ(hen->dead, c.bursts);
        EXPECT_EQ(inLevel(hen), !c.bursts);
        if (!c.bursts) {
            EXPECT_TRUE(hen->movingLeft) << "it turned from the wall";
        }
        leaveWorld(entities);
    }
}

} // namespace
