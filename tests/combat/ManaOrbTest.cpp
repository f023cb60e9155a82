#include "combat/ManaOrb.h"
#include "../player/PlayerTestSupport.h"
#include "net/events/NetEvent.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// An owner standing still at (100, 100) in open air; its orbs circle the point (104, 96) over its head.
class ManaOrbTest : public ::testing::Test {
protected:
    ManaOrbTest()
        : world(OPEN_ROOM)
        , owner(world.addUnit(EntityType::SLIME))
    {
        owner->x = 100.f;
        owner->y = 100.f;
        owner->collidesWithTiles = false;
    }

    // An orb in the level, its centre at (cx, cy), following the owner.
    std::shared_ptr<ManaOrb> orbAt(float cx, float cy, const std::shared_ptr<Unit>& unit)
    {
        auto orb = world.add(std::make_shared<ManaOrb>(0, cx - 4.f, cy - 4.f));
        if (unit)
            orb->attachTo(unit);
        return orb;
    }
    int bursts() const
    {
        int count = 0;
        for (const auto& e : world.entities)
            if (e->type == EntityType::NET_EVENT && static_cast<NetEvent&>(*e).kind == NetEvent::KIND_PARTICLES)
                ++count;
        return count;
    }

    static constexpr float TARGET_X = 104.f;
    static constexpr float TARGET_Y = 96.f;
    PlayerWorld world;
    std::shared_ptr<Unit> owner;
};

TEST_F(ManaOrbTest, ANearOrbOnlyDriftsAndAFarOneIsPulledAfterTheSpeedLimit)
{
    struct Case {
        float distance; // straight left of the target point
        float startVx;
        float minVx;
        float maxVx;
        bool pulled;
    };
    const Case cases[] = {
        { 10.f, 0.f, -0.011f, 0.011f, false }, // a nudge of at most 0.01
        { 20.f, 3.f, 0.23f, 0.26f, false }, // held to 0.25, no pull at exactly 20
        { 100.f, 0.f, 4.98f, 5.02f, true }, // 100 x 0.05 towards the point
        { 100.f, 3.f, 5.23f, 5.27f, true }, // the limit comes first: 0.25 + 5
    };
    for (const Case& c : cases) {
        auto orb = orbAt(TARGET_X - c.distance, TARGET_Y, owner);
        orb->vx = c.startVx;
        world.run(1);
        EXPECT_GE(orb->vx, c.minVx) << c.distance << " " << c.startVx;
        EXPECT_LE(orb->vx, c.maxVx) << c.distance << " " << c.startVx;
        EXPECT_EQ(orb->pulled, c.pulled) << c.distance;
        orb->shatter();
        world.run(1);
    }
}

TEST_F(ManaOrbTest, SiblingsPushApartAndOnlyTheOrbThatCollidesMoves)
{
    auto a = orbAt(50.f, 50.f, owner);
    auto b = orbAt(50.f + 11.313708f, 50.f, owner);
    auto stranger = orbAt(50.f, 50.f + 5.f, nullptr);
    const float bx = b->x;

    a->pulled = true;
    a->doCollision(b);
    EXPECT_NEAR(a->x, 50.f - 4.f - 0.5657f, 1e-3f);
    EXPECT_FLOAT_EQ(b->x, bx);

    // An orb at rest pushes a tenth as hard.
    auto c = orbAt(150.f, 50.f, owner);
    auto d = orbAt(150.f + 11.313708f, 50.f, owner);
    c->doCollision(d);
    EXPECT_NEAR(c->x, 150.f - 4.f - 0.05657f, 1e-4f);

    // Another owner's orb, or any other entity, pushes nothing.
    const float ax = a->x;
    const float ay = a->y;
    a->doCollision(stranger);
    a->doCollision(owner);
    EXPECT_FLOAT_EQ(a->x, ax);
    EXPECT_FLOAT_EQ(a->y, ay);
}

TEST_F(ManaOrbTest, AttachingKeepsBothSidesTogetherAndAFollowedOrbStaysWithItsOwner)
{
    auto orb = orbAt(50.f, 50.f, owner);
    orb->attachTo(owner); // twice: still one entry
    ASSERT_EQ(owner->manaOrbs.size(), 1u);

    auto other = world.addUnit(EntityType::SLIME);
    orb->attachTo(other);
    EXPECT_EQ(orb->getOwner(), owner);
    EXPECT_TRUE(other->manaOrbs.empty());

    // The owner leaving its level lets go of the orb, which drifts on alone.
    owner->setLevel(nullptr);
    EXPECT_EQ(orb->getOwner(), nullptr);
    EXPECT_TRUE(owner->manaOrbs.empty());
    orb->attachTo(other);
    EXPECT_EQ(other->manaOrbs.size(), 1u);
    orb->detach();
    EXPECT_TRUE(other->manaOrbs.empty());
}

TEST_F(ManaOrbTest, ShatteringBurstsOnceAndLeavesTheOwner)
{
    auto orb = orbAt(50.f, 50.f, owner);
    orb->shatter();
    orb->shatter();
    EXPECT_TRUE(orb->dead);
    EXPECT_TRUE(owner->manaOrbs.empty());
    EXPECT_EQ(bursts(), 1);
}

TEST_F(ManaOrbTest, AFreshOrbFadesInOverSixtySteps)
{
    auto orb = orbAt(TARGET_X, TARGET_Y, owner);
    const struct {
        unsigned int age;
        int alpha;
    } cases[] = { { 0, 0 }, { 30, 127 }, { 60, 255 }, { 500, 255 } };
    for (const auto& c : cases) {
        orb->age = c.age;
        world.run(1);
        EXPECT_EQ(orb->sprite.getColor().a, c.alpha) << c.age;
    }
}

} // namespace
