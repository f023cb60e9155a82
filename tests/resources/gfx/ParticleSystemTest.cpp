#include "resources/gfx/ParticleSystem.h"
#include "base/Random.h"
#include "resources/gfx/Particle.h"
#include "resources/gfx/ParticleLevelInterface.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <set>
#include <vector>

// Headless: stepping particles needs no graphics context. Drawing is checked in ParticleSystemWindowTest.

namespace {

// A small level: a grid of tiles, each solid or not (solid tiles show the faces that border open tiles),
// one-way platforms, unlit tiles, water below a line, and a pool of its own.
class TestLevel : public ParticleLevelInterface {
public:
    TestLevel(int width, int height)
        : width(width)
        , height(height)
        , solid(static_cast<size_t>(width * height), false)
        , platform(static_cast<size_t>(width * height), false)
        , light(static_cast<size_t>(width * height), 255)
        , pool(1024, this)
    {
    }

    void setSolid(int tileX, int tileY) { solid[index(tileX, tileY)] = true; }
    void setPlatform(int tileX, int tileY) { platform[index(tileX, tileY)] = true; }
    void setLight(int tileX, int tileY, std::int16_t value) { light[index(tileX, tileY)] = value; }

    float getGravity() const override { return gravity; }
    int getWidthInTiles() const override { return width; }
    int getHeightInTiles() const override { return height; }
    TileFaces getTileFaces(int tileX, int tileY) const override
    {
        TileFaces faces;
        faces.light = light[index(tileX, tileY)];
        if (platform[index(tileX, tileY)]) {
            faces.solidTop = true;
            faces.oneWay = true;
        } else if (solid[index(tileX, tileY)]) {
            faces.solidLeft = !solidAt(tileX - 1, tileY);
            faces.solidTop = !solidAt(tileX, tileY - 1);
            faces.solidRight = !solidAt(tileX + 1, tileY);
            faces.solidBottom = !solidAt(tileX, tileY + 1);
        }
        return faces;
    }
    bool isOpenLeft() const override { return openLeft; }
    bool isOpenRight() const override { return openRight; }
    bool isTileSolid(float tileX, float tileY) const override
    {
        const int tx = static_cast<int>(std::floor(tileX));
        const int ty = static_cast<int>(std::floor(tileY));
        if (tx < 0)
            return !openLeft;
        if (tx >= width)
            return !openRight;
        return ty >= 0 && ty < height && solid[index(tx, ty)];
    }
    bool isPointInWater(float, float y) const override { return y >= waterLine; }
    bool areParticlesEnabled() const override { return particlesEnabled; }
    ParticleSystem* getParticleSystem() override { return &pool; }

    float gravity = 0.16f;
    bool openLeft = false;
    bool openRight = false;
    bool particlesEnabled = true;
    float waterLine = 1e9f;

private:
    size_t index(int tileX, int tileY) const { return static_cast<size_t>(tileY * width + tileX); }
    bool solidAt(int tileX, int tileY) const
    {
        return tileX >= 0 && tileX < width && tileY >= 0 && tileY < height && solid[index(tileX, tileY)];
    }

    int width;
    int height;
    std::vector<bool> solid;
    std::vector<bool> platform;
    std::vector<std::int16_t> light;

public:
    ParticleSystem pool;
};

std::uint32_t countAllocated(const ParticleSystem& system)
{
    std::uint32_t count = 0;
    for (std::uint32_t i = 0; i < system.getCapacity(); ++i)
        count += system.getParticle(i).allocated ? 1 : 0;
    return count;
}

// A particle with hand-set motion: no randomness left in what the test looks at.
Particle* placeParticle(ParticleSystem& system, int kind, float x, float y, float vx, float vy)
{
    Particle* particle = system.allocate();
    particle->init(x, y, kind, 0, false);
    particle->x = x;
    particle->y = y;
    particle->vx = vx;
    particle->vy = vy;
    particle->ax = 0.f;
    particle->gravity = 0.f;
    return particle;
}

class ParticleSystemTest : public ::testing::Test {
protected:
    void SetUp() override { seedRandom(1234); }
};

// ---- Pool and free list ------------------------------------------------------------------------------------------

TEST_F(ParticleSystemTest, PoolHandsOutEveryRecordOnceThenNothing)
{
    ParticleSystem system(8, nullptr);
    std::set<Particle*> seen;
    for (int i = 0; i < 8; ++i) {
        Particle* particle = system.allocate();
        ASSERT_NE(particle, nullptr);
        EXPECT_TRUE(seen.insert(particle).second);
        particle->init(0.f, 0.f, 24, 0, true); // 20 steps of life, 20 of fade
    }
    EXPECT_EQ(system.allocate(), nullptr);
    EXPECT_FALSE(system.add(0.f, 0.f, 24, 0, true));
    EXPECT_EQ(system.getFreeCount(), 0u);

    // Still nothing while they live; all of them come back once their steps report them dead.
    for (int i = 0; i < 40; ++i)
        system.step();
    EXPECT_EQ(system.allocate(), nullptr);
    system.step();
    EXPECT_EQ(system.getFreeCount(), 8u);
    EXPECT_EQ(countAllocated(system), 0u);
}

TEST_F(ParticleSystemTest, AllocatedRecordsAreZeroed)
{
    TestLevel level(4, 4);
    ParticleSystem system(1, &level);
    Particle* particle = system.allocate();
    particle->init(5.f, 6.f, 11, 0, false);
    for (int i = 0; i < 60; ++i)
        system.step();
    ASSERT_EQ(system.getFreeCount(), 1u);

    Particle* again = system.allocate();
    ASSERT_EQ(again, particle);
    EXPECT_EQ(again->x, 0.f);
    EXPECT_EQ(again->spin, 0.f);
    EXPECT_FALSE(again->physics);
    EXPECT_EQ(again->life, 0);
    EXPECT_EQ(again->owner, &level) << "the level link survives the zeroing";
}

TEST_F(ParticleSystemTest, RecordWithoutLifeOrFadeReturnsAtItsNextStep)
{
    ParticleSystem system(4, nullptr);
    // Handed out and never initialised, an unknown kind, and one whose fade ends in this step.
    Particle* bare = system.allocate();
    ASSERT_TRUE(system.add(0.f, 0.f, Particle::KIND_COUNT, 0, true));
    ASSERT_TRUE(system.add(0.f, 0.f, -1, 0, true));
    Particle* fading = system.allocate();
    fading->init(0.f, 0.f, 24, 0, true);
    fading->life = 0;
    fading->fade = 1;
    EXPECT_FALSE(bare->isAlive());

    system.step();
    EXPECT_EQ(system.getFreeCount(), 3u);
    EXPECT_TRUE(fading->allocated);
    EXPECT_FALSE(fading->isAlive());
    // Its life and fade ran out, but it is still stepped: the next step gives it back.
    system.step();
    EXPECT_EQ(system.getFreeCount(), 4u);
}

TEST_F(ParticleSystemTest, ContinuousEmissionNeverRunsThePoolDry)
{
    // One short-lived particle per step lives 20 + 20 steps and is returned at the 41st: a pool of 48 always
    // has room. A record that was only returned while it still had life or fade would leak one per emission.
    ParticleSystem system(48, nullptr);
    for (int frame = 0; frame < 5000; ++frame) {
        ASSERT_TRUE(system.add(0.f, 0.f, 24, 0, true)) << "pool ran dry at step " << frame;
        system.step();
    }
    for (int i = 0; i < 60; ++i)
        system.step();
    EXPECT_EQ(system.getFreeCount(), 48u);
}

TEST_F(ParticleSystemTest, EveryKindRunsOutAndComesBack)
{
    // Every kind with a spread of variants in a level with a floor, water and dark tiles; trails land in the
    // same pool. Kind 4 lives an hour: cut it short. Positions stay finite and every record comes back.
    TestLevel level(40, 20);
    for (int x = 0; x < 40; ++x)
        level.setSolid(x, 15);
    level.setPlatform(5, 10);
    level.setLight(8, 8, 0);
    level.waterLine = 200.f;
    const std::uint32_t variants[] = { 0, 1, 2, 3, 4, 5, 6, 0x28 | 3, 57005, 48879, 43690 };
    for (int kind = -1; kind <= Particle::KIND_COUNT; ++kind) {
        for (std::uint32_t variant : variants) {
            Particle* particle = level.pool.allocate();
            ASSERT_NE(particle, nullptr);
            particle->init(100.f + kind * 3.f, 150.f, kind, variant, false);
            if (kind >= 0 && kind < Particle::KIND_COUNT) {
                EXPECT_GT(particle->life + particle->fade, 0) << "kind " << kind << " variant " << variant;
            }
            if (particle->life > 600)
                particle->life = 600;
        }
    }
    int steps = 0;
    while (level.pool.getFreeCount() < level.pool.getCapacity() && steps < 5000) {
        level.pool.step();
        ++steps;
        for (std::uint32_t i = 0; i < level.pool.getCapacity(); ++i) {
            const Particle& particle = level.pool.getParticle(i);
            if (particle.allocated) {
                ASSERT_TRUE(std::isfinite(particle.x) && std::isfinite(particle.y)) << "kind " << particle.kind;
                ASSERT_TRUE(std::isfinite(particle.scale) && std::isfinite(particle.rotation));
            }
        }
    }
    EXPECT_EQ(level.pool.getFreeCount(), level.pool.getCapacity());
}

TEST_F(ParticleSystemTest, KindSetsItsCellsAndDrawingStyle)
{
    ParticleSystem system(4, nullptr);
    Particle* spark = system.allocate();
    spark->init(0.f, 0.f, 13, 1, false);
    EXPECT_EQ(spark->row, 52);
    EXPECT_LE(spark->column, 1) << "variants of kind 13 use its first two cells";
    EXPECT_FALSE(spark->line);

    for (int kind : { 54, 55, 56 }) {
        Particle* streak = system.allocate();
        streak->init(0.f, 0.f, kind, 0, false);
        EXPECT_TRUE(streak->line) << kind;
        system.step();
        system.step();
    }
}

// ---- Motion and tiles --------------------------------------------------------------------------------------------

TEST_F(ParticleSystemTest, BouncingOffAFloorKeepsFortyPercent)
{
    TestLevel level(4, 4);
    level.setSolid(1, 2); // top at y = 32
    Particle* particle = placeParticle(level.pool, 11, 20.f, 28.f, 1.f, 2.f); // kind 11 bounces
    ASSERT_TRUE(particle->bounce && particle->physics);
    ASSERT_EQ(particle->height, 3.f);
    level.pool.step();
    EXPECT_TRUE(particle->onGround);
    EXPECT_FLOAT_EQ(particle->y, 29.f); // resting on the floor, then its box shrinks a little
    EXPECT_FLOAT_EQ(particle->height, 3.f * 0.995f);
    EXPECT_FLOAT_EQ(particle->vy, -0.8f);
    EXPECT_FLOAT_EQ(particle->vx, 0.3f);
}

TEST_F(ParticleSystemTest, NonBouncingDebrisStopsAndSinks)
{
    TestLevel level(4, 4);
    level.setSolid(1, 2);
    Particle* particle = placeParticle(level.pool, 0, 20.f, 30.f, 1.f, 2.f);
    particle->variant = 5; // no trail
    level.pool.step();
    EXPECT_TRUE(particle->onGround);
    EXPECT_FLOAT_EQ(particle->y, 31.f);
    EXPECT_EQ(particle->vy, 0.f);
    EXPECT_FLOAT_EQ(particle->vx, 0.3f);
    EXPECT_FLOAT_EQ(particle->yOffset, 0.01f);
    EXPECT_FLOAT_EQ(particle->height, 0.995f);
}

TEST_F(ParticleSystemTest, WallsStopAndCeilingsBlock)
{
    TestLevel level(6, 6);
    level.setSolid(3, 2); // left face at x = 48
    Particle* right = placeParticle(level.pool, 11, 45.f, 36.f, 2.f, 0.f);
    level.pool.step();
    EXPECT_TRUE(right->onRightWall);
    EXPECT_FLOAT_EQ(right->x, 48.f - right->width);
    // Reversed by the bounce, then slowed to a tenth at the wall.
    EXPECT_FLOAT_EQ(right->vx, -0.2f);

    Particle* up = placeParticle(level.pool, 11, 52.f, 50.f, 0.f, -3.f); // bottom face at y = 48
    level.pool.step();
    EXPECT_TRUE(up->onCeiling);
    EXPECT_FLOAT_EQ(up->y, 48.f);
    EXPECT_FLOAT_EQ(up->vy, 1.2f);
}

TEST_F(ParticleSystemTest, OneWayPlatformOnlyCatchesFromAbove)
{
    TestLevel level(4, 6);
    level.setPlatform(1, 3); // top at y = 48
    Particle* falling = placeParticle(level.pool, 11, 20.f, 44.f, 0.f, 3.f);
    Particle* rising = placeParticle(level.pool, 11, 20.f, 52.f, 0.f, -3.f);
    level.pool.step();
    EXPECT_TRUE(falling->onGround);
    EXPECT_FLOAT_EQ(falling->y, 45.f);
    EXPECT_FALSE(rising->onGround || rising->onCeiling);
    EXPECT_FLOAT_EQ(rising->y, 49.f);
}

TEST_F(ParticleSystemTest, DropDiesOnGroundOrWater)
{
    TestLevel level(4, 8);
    level.setSolid(1, 2);
    level.waterLine = 100.f;
    Particle* onFloor = placeParticle(level.pool, 21, 20.f, 27.f, 0.f, 3.f);
    Particle* inWater = placeParticle(level.pool, 21, 50.f, 98.f, 0.f, 3.f);
    Particle* falling = placeParticle(level.pool, 21, 50.f, 10.f, 0.f, 1.f);
    level.pool.step();
    EXPECT_FALSE(onFloor->isAlive());
    EXPECT_FALSE(inWater->isAlive());
    EXPECT_TRUE(falling->isAlive());
    level.pool.step();
    EXPECT_FALSE(onFloor->allocated);
    EXPECT_FALSE(inWater->allocated);
    EXPECT_TRUE(falling->allocated);
}

TEST_F(ParticleSystemTest, DarknessHidesParticlesUnlessAlwaysVisible)
{
    TestLevel level(4, 4);
    level.setLight(1, 1, 0);
    level.openLeft = true;
    struct Case {
        float x, y;
        bool alwaysVisible;
        bool visible;
    } cases[] = {
        { 24.f, 24.f, false, false }, // unlit tile
        { 24.f, 24.f, true, true }, // unlit, but always visible
        { 40.f, 24.f, false, true }, // lit tile
        { 24.f, -20.f, false, true }, // above the grid
        { -20.f, 24.f, false, true }, // left of the grid, open side
        { 80.f, 24.f, false, false }, // right of the grid, closed side
        { 24.f, 80.f, false, false }, // below the grid
    };
    for (const Case& c : cases) {
        Particle* particle = level.pool.allocate();
        particle->init(c.x, c.y, 24, 0, c.alwaysVisible); // kind 24 stands still
        level.pool.step();
        EXPECT_EQ(particle->visible, c.visible) << c.x << "," << c.y << " always " << c.alwaysVisible;
    }
}

// ---- Trails ------------------------------------------------------------------------------------------------------

TEST_F(ParticleSystemTest, TrailsGoToTheLevelsPoolWhileParticlesAreOn)
{
    for (bool enabled : { true, false }) {
        TestLevel level(4, 4);
        level.particlesEnabled = enabled;
        // A small pool of an object in that level: its kind-28 embers leave kind-29 smoke in the level's pool.
        ParticleSystem torch(4, &level);
        ASSERT_TRUE(torch.add(30.f, 30.f, 28, 43690, false));
        torch.getParticle(0).life = 200;
        torch.getParticle(0).gravity = 0.f;
        torch.getParticle(0).vx = torch.getParticle(0).vy = 0.f;
        for (int i = 0; i < 200; ++i)
            torch.step();
        EXPECT_EQ(torch.getFreeCount(), 3u);
        const std::uint32_t inLevel = level.pool.getCapacity() - level.pool.getFreeCount();
        if (enabled) {
            EXPECT_GT(inLevel, 0u);
            EXPECT_EQ(level.pool.getParticle(0).kind, 29);
        } else {
            EXPECT_EQ(inLevel, 0u);
        }
    }
}

TEST_F(ParticleSystemTest, TrailsAreSkippedWhenTheLevelPoolIsFull)
{
    TestLevel level(4, 4);
    while (level.pool.allocate() != nullptr) { }
    ParticleSystem torch(2, &level);
    ASSERT_TRUE(torch.add(30.f, 30.f, 28, 43690, false));
    torch.getParticle(0).life = 100;
    for (int i = 0; i < 100; ++i)
        torch.step();
    EXPECT_EQ(level.pool.getFreeCount(), 0u);
}

} // namespace
