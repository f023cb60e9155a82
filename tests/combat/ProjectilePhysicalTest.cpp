// The physical kinds in flight, through the engine's entity pass: gravity and drag, bouncing up to a limit,
// sticking in a wall, the bomb's fuse, homing, the orbiting bone and the flail's chain.

#include "ProjectileKindsWorld.h"

#include <cmath>

namespace {

class ProjectilePhysicalTest : public ::testing::Test {
protected:
    ShotWorld world { OPEN_ROOM };
    static constexpr float G = 0.16f;
};

// One step of free flight from rest-free air: what each kind does to its velocity.
TEST_F(ProjectilePhysicalTest, EachKindFallsByItsOwnRule)
{
    struct Case {
        int kind;
        float vx;
        float vy;
        float expectVx;
        float expectVy;
    } cases[] = {
        { Projectile::ARROW, 3.f, 0.f, 3.f * 0.99f, G }, // gravity and a little drag
        { Projectile::ARROW_TRAP, 3.f, 0.f, 3.f, 0.f }, // weightless: straight on
        { Projectile::BOMB, 2.f, 0.f, 2.f, G },
        { Projectile::SNOWBALL, 2.f, 0.f, 2.f, 0.f }, // its first step gets age x g x 0.1 = 0
        { Projectile::BOULDER, 1.f, 0.f, 1.f, G },
        { Projectile::SEED, 1.f, 0.f, 1.f, G },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Projectile::getTypeName(c.kind));
        const auto shot = world.fire(c.kind, 150.f, 40.f, c.vx, c.vy);
        shot->lifeLeft = shot->lifetime = 100;
        world.play(1);
        EXPECT_NEAR(shot->vx, c.expectVx, 1e-5f);
        EXPECT_NEAR(shot->vy, c.expectVy, 1e-5f);
        shot->dead = true;
        world.play(1);
    }
}

TEST_F(ProjectilePhysicalTest, AnArrowSticksInTheWallItFliesInto)
{
    // From the middle of the room straight at the right wall (column 19), dropping a little on the way.
    const auto arrow = world.fire(Projectile::ARROW, 250.f, 52.f, 8.f, 0.f);
    world.play(12);
    ASSERT_TRUE(arrow->stuck);
    EXPECT_EQ(arrow->stuckTileX, 19);
    EXPECT_EQ(arrow->stuckTileY, 3);
    EXPECT_TRUE(arrow->anchored);
    EXPECT_FALSE(arrow->collidesWithEntities);
    EXPECT_FALSE(arrow->solid);
    const float stuckX = arrow->x;
    world.play(20);
    EXPECT_FLOAT_EQ(arrow->x, stuckX);
    EXPECT_FALSE(arrow->dead);
}

TEST_F(ProjectilePhysicalTest, ABouncingArrowBouncesUpToItsLimitThenSticks)
{
    const auto arrow = world.fire(Projectile::ARROW, 250.f, 60.f, 6.f, 0.f);
    arrow->bounceLimit = 1;
    arrow->hitEntities.insert(std::make_shared<StandingTarget>(0.f, 0.f)); // a bounce lets it hit again
    int firstWallStep = -1;
    for (int step = 1; step <= 40 && firstWallStep < 0; ++step) {
        world.play(1);
        if (arrow->vx < 0.f)
            firstWallStep = step;
    }
    ASSERT_GT(firstWallStep, 0) << "it came back off the right wall";
    // The step after the contact counts the bounce.
    world.play(1);
    EXPECT_FALSE(arrow->stuck);
    EXPECT_EQ(arrow->bounceCount, 1);
    EXPECT_TRUE(arrow->hitEntities.empty());
    // Back across the room it meets the left wall (or the floor) and sticks there.
    world.play(80);
    EXPECT_TRUE(arrow->stuck);
    EXPECT_EQ(arrow->bounceCount, 2);
    EXPECT_NE(arrow->stuckTileX, 19);
}

TEST_F(ProjectilePhysicalTest, AGiantArrowBreaksOnTheStepAfterItSticks)
{
    const auto arrow = world.fire(Projectile::GIANT_ARROW, 250.f, 60.f, 8.f, 0.f);
    int stuckStep = -1;
    for (int step = 1; step <= 20 && !arrow->dead; ++step) {
        world.play(1);
        if (stuckStep < 0 && arrow->stuck)
            stuckStep = step;
        if (arrow->dead) {
            EXPECT_EQ(step, stuckStep + 1);
        }
    }
    EXPECT_TRUE(arrow->dead);
}

TEST_F(ProjectilePhysicalTest, ABombOnTheGroundLosesSpeedAndGoesOffOnItsHundredthStep)
{
    // Resting on the floor (row 7 starts at y 112).
    const auto bomb = world.fire(Projectile::BOMB, 150.f, 100.f, 2.f, 0.f);
    world.play(30);
    EXPECT_TRUE(bomb->onGround);
    EXPECT_EQ(bomb->team, 2) << "a bomb on the ground hurts anyone";
    EXPECT_LT(std::fabs(bomb->vx), 0.05f);
    world.play(69);
    EXPECT_FALSE(bomb->dead);
    EXPECT_EQ(bomb->lifeLeft, 1);
    world.play(1);
    EXPECT_TRUE(bomb->dead);
}

// A client's copy runs the fuse too but leaves the end to the server.
TEST_F(ProjectilePhysicalTest, AClientCopyOfABombDoesNotGoOffByItself)
{
    const auto sent = world.fire(Projectile::BOMB, 150.f, 100.f);
    ClientShotWorld client { OPEN_ROOM };
    const auto bomb = client.copyOf(*sent);
    ASSERT_TRUE(bomb);
    bomb->lifeLeft = 2;
    EntityHandler::NetIdMap byNetId;
    for (int i = 0; i < 4; ++i)
        EntityHandler::interpolate(client.entities, client.tree, byNetId);
    EXPECT_EQ(bomb->lifeLeft, 0);
    EXPECT_FALSE(bomb->dead);
}

TEST_F(ProjectilePhysicalTest, ASeedFallsThroughPlatformsSproutsOnTheFloorAndWithersThere)
{
    ShotWorld garden({
        "####################",
        "#..................#",
        "#..................#",
        "#.......====.......#",
        "#..................#",
        "#..................#",
        "#..................#",
        "####################",
    });
    const auto seed = garden.fire(Projectile::SEED, 140.f, 30.f, 0.5f, 1.f);
    int sproutStep = -1;
    for (int step = 1; step <= 200 && !seed->dead; ++step) {
        garden.play(1);
        if (sproutStep < 0 && seed->forceGravity)
            sproutStep = step;
    }
    ASSERT_GT(sproutStep, 0);
    EXPECT_TRUE(seed->dead);
    EXPECT_GT(seed->y, 100.f) << "it came down on the floor, not on the platform";
}

TEST_F(ProjectilePhysicalTest, AHomingArrowTurnsTowardItsTargetThenFliesStraightAfter120Steps)
{
    const auto unit = world.add(std::make_shared<StandingTarget>(200.f, 30.f));
    const auto arrow = world.fire(Projectile::ARROW_TRAP, 40.f, 60.f, 2.f, 0.f);
    unit->attachTargetProjectile(arrow);
    ASSERT_EQ(arrow->target, unit);
    world.run(1);
    EXPECT_LT(arrow->vy, 0.f) << "it turns up toward the target";
    EXPECT_NEAR(std::hypot(arrow->vx, arrow->vy), 2.f, 1e-4f) << "turning keeps its speed";

    arrow->age = 121;
    arrow->vx = 1.5f;
    arrow->vy = 0.25f;
    world.run(1);
    EXPECT_FLOAT_EQ(arrow->vx, 1.5f);
    EXPECT_FLOAT_EQ(arrow->vy, 0.25f);
}

TEST_F(ProjectilePhysicalTest, AnOrbitingBoneFallsOnceItsTargetIsGone)
{
    const auto unit = world.add(std::make_shared<StandingTarget>(150.f, 40.f));
    const auto bone = world.fire(Projectile::BONE, 120.f, 40.f, 0.f, 0.f, 1, unit);
    world.run(5);
    EXPECT_TRUE(bone->guided);
    EXPECT_LT(std::hypot(bone->getCenterX() - unit->getCenterX(), bone->getCenterY() - unit->getCenterY()), 30.f);
    EXPECT_EQ(bone->timerLeft, bone->timer - 1) << "held at its timer, then counted by the step's effects";

    unit->detachTargetProjectile(bone);
    ASSERT_FALSE(bone->target);
    world.run(1);
    EXPECT_FALSE(bone->guided);
    const float vyBefore = bone->vy;
    world.run(1);
    EXPECT_NEAR(bone->vy, vyBefore + G, 1e-4f);
}

TEST_F(ProjectilePhysicalTest, AFlailHeadIsPulledToTwentyPixelsOfItsHolderWithTenLinks)
{
    const auto holder = world.add(std::make_shared<StandingTarget>(100.f, 40.f));
    const auto head = world.fire(Projectile::TETHER, 150.f, 44.f);
    holder->attachSourceProjectile(head);
    ASSERT_EQ(head->source, holder);
    const float before = head->getCenterX();
    world.run(1);
    EXPECT_EQ(head->trailPoints.size(), 10u);
    // Pulled from 45 pixels (centre to centre) to 20 at once, then moved by its velocity.
    EXPECT_LT(head->getCenterX(), before - 20.f);
    EXPECT_EQ(head->timerLeft, 99) << "held at 100, then counted by the step's effects";

    // Let go of: it slows down and ends when its life runs out.
    holder->detachSourceProjectile(head);
    world.run(8);
    EXPECT_TRUE(head->dead);
}

} // namespace
