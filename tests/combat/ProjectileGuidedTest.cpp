// The steering kinds fly on safely when what they steer by is gone: a target that left the world, a thrower or a
// swarm they never had. The explosion ball without a target explodes where it waited.
#include "RoutineTestWorld.h"

#include <cmath>
#include <functional>
#include <string>

namespace {

using ProjectileGuidedTest = RoutineTestWorld;

TEST_F(ProjectileGuidedTest, RoutinesFlyOnWhenTheirTargetLeavesTheWorld)
{
    struct Case {
        std::string name;
        int kind;
        sf::Vector2f velocity;
        std::function<void(Projectile&)> prepare; // after it joined the level
        std::function<void(const Projectile&)> check; // a few steps after the target left
    };
    const Case cases[] = {
        { "meteor", Projectile::METEOR, { 1.f, 0.f }, nullptr,
            [](const Projectile& p) { EXPECT_EQ(p.target, nullptr); } },
        { "magic missile", Projectile::MAGIC_MISSILE, { 2.f, 0.f },
            [](Projectile& p) { p.timer = p.timerLeft = 66; },
            [](const Projectile& p) {
                EXPECT_EQ(p.target, nullptr);
                EXPECT_TRUE(p.collidesWithTiles); // unguided again
            } },
        { "bone cloud", Projectile::BONE_CLOUD, { 1.f, 0.f },
            [](Projectile& p) { p.timer = p.timerLeft = 160; },
            [](const Projectile& p) { EXPECT_EQ(p.target, nullptr); } },
        { "explosion ball", Projectile::EXPLOSIONBALL, { 0.f, 0.f },
            [](Projectile& p) {
                // It waits on its aim point; its wait runs out after the target has gone.
                p.aimPointX = p.getCenterX();
                p.aimPointY = p.getCenterY();
                p.approachSteps = 6;
            },
            [](const Projectile& p) { EXPECT_TRUE(p.dead); } },
        { "electric arc", Projectile::ELEC_ARC, { 0.f, 0.f },
            [](Projectile& p) { p.timer = p.timerLeft = 0; },
            [](const Projectile& p) {
                EXPECT_EQ(p.target.get(), &p); // it clings to itself
                EXPECT_NE(p.source, nullptr);
            } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::shared_ptr<TestMonster> monster = monsterAt(200.f, 60.f);
        std::shared_ptr<Projectile> shot = shoot(c.kind, 40.f, 60.f, c.velocity.x, c.velocity.y, 0, monster);
        if (!shot->target)
            monster->attachTargetProjectile(shot);
        ASSERT_EQ(shot->target, monster);
        shot->lifeLeft = shot->lifetime = 200;
        if (c.prepare)
            c.prepare(*shot);
        stepWorld(2);
        removeFromWorld(monster);
        stepWorld(10);
        c.check(*shot);
        removeFromWorld(shot);
    }
}

TEST_F(ProjectileGuidedTest, ExplosionBallWithoutATargetExplodesAtItsAimPoint)
{
    std::shared_ptr<Projectile> ball = shoot(Projectile::EXPLOSIONBALL, 40.f, 60.f, 0.f, 0.f, 1, nullptr);
    ball->lifeLeft = ball->lifetime = 500;
    ball->aimPointX = 100.f;
    ball->aimPointY = 60.f;
    ball->approachSteps = 30;
    int steps = 0;
    while (!ball->dead && steps < 400) {
        stepWorld();
        ++steps;
    }
    ASSERT_TRUE(ball->dead);
    EXPECT_NEAR(ball->getCenterX(), 100.f, 8.f);
    EXPECT_NEAR(ball->getCenterY(), 60.f, 8.f);
}

TEST_F(ProjectileGuidedTest, KindsThatDependOnAnOwnerHandleNone)
{
    // A shield with no player to orbit ends at once.
    std::shared_ptr<Projectile> shield = shoot(Projectile::MAGIC_SHIELD, 40.f, 60.f, 0.f, 0.f, 0);
    stepWorld();
    EXPECT_TRUE(shield->dead);

    // A boomerang with no thrower comes back toward straight down and keeps flying.
    std::shared_ptr<Projectile> boomerang = shoot(Projectile::BOOMERANG, 40.f, 40.f, 3.f, 0.f, 0);
    boomerang->guided = true;
    boomerang->timer = 10;
    boomerang->timerLeft = 0;
    stepWorld(3);
    EXPECT_FALSE(boomerang->dead);
    EXPECT_GT(std::hypot(boomerang->vx, boomerang->vy), 0.f);

    // A cultist shot with no swarm flies to its aim point and ends there.
    std::shared_ptr<Projectile> cultist = shoot(Projectile::CULTIST, 40.f, 100.f, 0.f, 0.f, 1);
    cultist->timer = cultist->timerLeft = 300;
    cultist->lifeLeft = cultist->lifetime = 300;
    cultist->aimPointX = 120.f;
    cultist->aimPointY = 100.f;
    int steps = 0;
    while (!cultist->dead && steps < 100) {
        stepWorld();
        ++steps;
    }
    EXPECT_TRUE(cultist->dead);
    EXPECT_GT(cultist->getCenterX(), 100.f);
}

} // namespace
