// Fire, ice and cloud kinds through the game's step: a player's fireball sheds embers as fast as it is strong and
// sets the unit it strikes burning; an icebolt speeds up to its cap; a cloud grows around its own centre.
#include "RoutineTestWorld.h"

#include "entity/DamageInfo.h"

#include <cmath>
#include <string>

namespace {

using ProjectileFireTest = RoutineTestWorld;

// Counted over 20 steps, an ember every 4 steps makes 5. At zero intensity the gap is 60 steps,
// yet 1 is expected, so the first ember comes early and does not wait out a full gap.
TEST_F(ProjectileFireTest, APlayersFireballShedsEmbersByItsIntensity)
{
    struct Case {
        std::string name;
        int team;
        float intensity;
        int embers; // in 20 steps
    };
    const Case cases[] = {
        { "full strength: every 4 steps", 0, 1.f, 5 },
        { "no strength: every 60 steps", 0, 0.f, 1 },
        { "a monster's: none", 1, 1.f, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::shared_ptr<Projectile> fireball = shoot(Projectile::FIREBALL, 100.f, 40.f, 0.f, 0.f, c.team);
        fireball->intensity = c.intensity;
        fireball->lifeLeft = fireball->lifetime = 100;
        stepWorld(20);
        EXPECT_EQ(countProjectiles(Projectile::EMBER), c.embers);
        // Everything is marked dead and one more step is played, so that the next case does not
        // count this one's embers.
        for (const auto& entity : engine->entities) {
            if (entity->type == EntityType::PROJECTILE)
                entity->dead = true;
        }
        stepWorld();
    }
}

TEST_F(ProjectileFireTest, AFireballSetsTheUnitItStrikesBurning)
{
    std::shared_ptr<TestMonster> monster = monsterAt(120.f, 56.f);
    std::shared_ptr<Projectile> fireball
        = shoot(Projectile::FIREBALL, 40.f, 60.f, 3.f, 0.f, 0, nullptr, 2, static_cast<int>(DamageType::FIRE));
    int steps = 0;
    // The gap is 80 pixels at 3 a step, about 27 steps. The limit of 60 turns a miss into a failed
    // expectation instead of an endless loop.
    while (!monster->isBurning() && steps < 60) {
        stepWorld();
        ++steps;
    }
    EXPECT_TRUE(monster->isBurning());
    EXPECT_LT(monster->hp, monster->maxHp);
}

TEST_F(ProjectileFireTest, IceboltSpeedsUpToItsCapAndCloudsGrowAroundTheirCentre)
{
    std::shared_ptr<Projectile> icebolt = shoot(Projectile::ICEBOLT, 20.f, 100.f, 2.f, 0.f);
    icebolt->lifeLeft = icebolt->lifetime = 500;
    stepWorld();
    EXPECT_NEAR(icebolt->vx, 2.02f, 1e-4f);
    // Speed grows by 1% a step (2 x 1.01 = 2.02). 1.01 to the 70th is just over 2, so 76 steps in
    // all reach the cap of 4.
    stepWorld(75);
    EXPECT_NEAR(std::hypot(icebolt->vx, icebolt->vy), 4.f, 1e-4f);

    struct Cloud {
        int kind;
        float finalSide;
    };
    for (const Cloud c : { Cloud { Projectile::PESTILENCE, 30.f }, Cloud { Projectile::POISON_CLOUD, 20.f } }) {
        SCOPED_TRACE(c.kind);
        std::shared_ptr<Projectile> cloud = shoot(c.kind, 100.f, 60.f, 0.f, 0.f);
        cloud->width = cloud->height = 5.f;
        cloud->timer = cloud->timerLeft = 300;
        cloud->lifeLeft = cloud->lifetime = 5;
        // Taken after the resize, which moves the centre. Growing from 5 to 30 with a corner held
        // fixed would shift it by 12.5 pixels.
        const sf::Vector2f centre = cloud->getCenter();
        stepWorld(300);
        EXPECT_NEAR(cloud->width, c.finalSide, 0.2f);
        EXPECT_NEAR(cloud->getCenterX(), centre.x, 1e-3f);
        EXPECT_NEAR(cloud->getCenterY(), centre.y, 1e-3f);
        EXPECT_FALSE(cloud->dead);
        // The life of 5 runs down after the 300-step timer is out, hence alive at 300 and dead
        // within 6 more.
        stepWorld(6);
        EXPECT_TRUE(cloud->dead);
    }
}

} // namespace
