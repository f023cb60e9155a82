#include "ProjectileKindsWorld.h"

#include "../resources/AudioFixture.h"
#include "resources/audio/ESound.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

class ProjectileSoundTest : public AudioFixture { };

// The game places its looping sounds itself (pan and distance from the listener): a wall crawler's hum must
// follow the orb in those coordinates.
TEST_F(ProjectileSoundTest, AWallCrawlersHumFollowsTheOrb)
{
    const char* hum = "misc/electric_arc_loop.wav";
    writeSound(hum);
    loadInline({ task(Task::SOUND, hum) });

    ShotWorld world(OPEN_ROOM);
    std::shared_ptr<Projectile> orb = world.fire(Projectile::WALL_CRAWLER, 100.f, 50.f, 1.f, 0.f);
    orb->timer = orb->timerLeft = 300;
    orb->lifeLeft = orb->lifetime = 300;
    world.play(1);
    ASSERT_NE(orb->loopSound, nullptr);
    const float startX = orb->loopSound->x;
    world.play(20);
    ASSERT_NE(orb->loopSound, nullptr);
    ASSERT_GT(std::abs(orb->getCenterX() - startX), 6.f) << "the orb has crawled on";
    // Placed on its centre during the step, before the step's move.
    EXPECT_NEAR(orb->loopSound->x, orb->getCenterX(), 2.f);
    EXPECT_NEAR(orb->loopSound->y, orb->getCenterY(), 2.f);
    world.clear();
}

} // namespace
