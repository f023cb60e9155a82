#include "ProjectileKindsWorld.h"

#include "../resources/AudioFixture.h"
#include "resources/audio/ESound.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

class LoopingSoundTest : public AudioFixture { };

// The game places its looping sounds itself (pan and distance from the listener): a wall crawler's hum must
// follow the orb in those coordinates.
TEST_F(LoopingSoundTest, AWallCrawlersHumFollowsTheOrb)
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

// The same for a shockwave's rumble as it slides along the floor.
TEST_F(LoopingSoundTest, AShockwavesRumbleFollowsTheWave)
{
    const char* rumble = "rumble_loop1.wav";
    writeSound(rumble);
    loadInline({ task(Task::SOUND, rumble) });

    ShotWorld world(OPEN_ROOM);
    auto wave = world.add(std::make_shared<SpellEntity>(SpellEntity::SHOCKWAVE, 1, 40.f, 88.f, false, nullptr));
    world.play(1);
    ASSERT_NE(wave->loopSound, nullptr);
    const float startX = wave->loopSound->x;
    world.play(20);
    ASSERT_NE(wave->loopSound, nullptr);
    ASSERT_GT(wave->getCenterX() - startX, 30.f) << "the wave has slid on";
    EXPECT_NEAR(wave->loopSound->x, wave->getCenterX(), 2.f);
    world.clear();
}

} // namespace
