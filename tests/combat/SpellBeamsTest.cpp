// Beams through the local game's entity pass: rays cut by walls and solid units, the strike split and its
// cooldown, the turning ray, the lightning beam's picture and hum, the MechBeam's reach and the Super Laser.
#include "SpellBeamsWorld.h"

#include "../resources/AudioFixture.h"
#include "entity/StatusEffect.h"
#include "resources/ResourceManager.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A hall 20 x 8 tiles with a pillar at column 11 of row 3.
const std::vector<std::string> HALL = {
    "####################",
    "#..................#",
    "#..................#",
    "#..........#.......#",
    "#..................#",
    "#..................#",
    "#..................#",
    "####################",
};

// A ray as its creators make one: origin, length, angle, damage and width set after adding it.
std::shared_ptr<SpellEntity> ray(
    SpellWorld& world, int kind, float ox, float oy, float length, float angle, int damage = 10, float width = 1.f)
{
    // Adding the spell runs its kind set-up, so the fields below are written afterwards and
    // replace whatever the set-up gave them.
    auto beam = world.cast(kind, ox, oy);
    beam->originX = ox;
    beam->originY = oy;
    beam->beamLength = length;
    beam->beamAngle = angle;
    // Equal minimum and maximum fix the roll, so the tests can expect exact sums.
    beam->minDamage = damage;
    beam->maxDamage = damage;
    beam->beamWidth = width;
    return beam;
}

// RecordingTarget keeps refused hits too, so only those with result 1 count towards the sum.
int landedDamage(const std::vector<RecordingTarget::Hit>& hits)
{
    int sum = 0;
    for (const auto& hit : hits)
        sum += hit.result == 1 ? hit.damage : 0;
    return sum;
}

} // namespace

TEST(SpellBeamsTest, ARayIsCutAtTheFaceOfTheFirstWallWithOneSparkPerStep)
{
    struct Case {
        const char* name;
        float ox, oy, length, angle;
        float endX, endY;
        bool blocked;
    };
    const float pi = 3.14159265f;
    // Tiles are 16 pixels wide, so the pillar spans x 176 to 192 and y 48 to 64, the ceiling ends
    // at y 16 and the floor starts at y 112. The diagonal ray falls 72 pixels from y 40 to the
    // floor and so moves 72 to the right, to x 112. The last ray ends at 40 + 100 = 140, before
    // the pillar's face.
    const Case cases[] = {
        { "right into the pillar", 40.f, 56.f, 300.f, 0.f, 176.f, 56.f, true },
        { "left from past the pillar into it", 260.f, 56.f, 300.f, pi, 192.f, 56.f, true },
        { "up into the ceiling", 100.f, 80.f, 200.f, -pi / 2.f, 100.f, 16.f, true },
        { "diagonal down-right onto the floor", 40.f, 40.f, 200.f, pi / 4.f, 112.f, 112.f, true },
        { "short of the pillar", 40.f, 56.f, 100.f, 0.f, 140.f, 56.f, false },
    };
    for (const Case& c : cases) {
        SpellWorld world(HALL);
        auto beam = ray(world, SpellEntity::LIGHTBEAM, c.ox, c.oy, c.length, c.angle);
        world.play(1);
        EXPECT_NEAR(beam->beamEndX, c.endX, 0.01f) << c.name;
        EXPECT_NEAR(beam->beamEndY, c.endY, 0.01f) << c.name;
        // The spell's box is the ray's bounding box.
        EXPECT_NEAR(beam->x, std::min(c.ox, c.endX), 0.01f) << c.name;
        EXPECT_NEAR(beam->width, std::fabs(c.endX - c.ox), 0.01f) << c.name;
        EXPECT_NEAR(beam->height, std::fabs(c.endY - c.oy), 0.01f) << c.name;
        // The world is fresh and has run a single step, so a cut ray accounts for exactly one
        // particle system and an uncut one for none.
        EXPECT_EQ(world.level->getParticleSystem()->getAllocatedCount(), c.blocked ? 1u : 0u) << c.name;
    }
}

TEST(SpellBeamsTest, ATenDamageStrikeSplitsInTwoPartsAndALandedFirstPartSetsTheUnitBurning)
{
    // Many rolls: each is one fire part and one electric part that add up to 10.
    int burningSeen = 0;
    // The split is random and its first part can be 0, so a single trial could miss the burning
    // branch. The count after the loop proves that branch was taken at least once.
    for (int trial = 0; trial < 40; ++trial) {
        SpellWorld world(HALL);
        auto beam = ray(world, SpellEntity::LIGHTBEAM, 40.f, 104.f, 200.f, 0.f);
        auto unit = world.target(100.f, 96.f);
        SpellWorld::touch(*beam, unit);
        world.play(1);
        // Filtering by source drops the damage the burning status deals itself, which would
        // otherwise upset the count of two.
        const auto hits = unit->hitsFrom(beam);
        ASSERT_EQ(hits.size(), 2u) << trial;
        EXPECT_EQ(hits[0].type, DamageType::FIRE);
        EXPECT_EQ(hits[1].type, DamageType::ELECTRIC);
        EXPECT_EQ(hits[0].damage + hits[1].damage, 10);
        // This holds even when the first part is refused: that part is then 0 and the second
        // carries all 10.
        EXPECT_EQ(landedDamage(hits), 10);
        const StatusEffect* burning = unit->getStatusEffect(STATUS_BURNING);
        if (hits[0].result == 1) {
            ASSERT_NE(burning, nullptr) << trial;
            // A lower bound rather than an exact figure, as the status may already have counted
            // down a little within the same pass.
            EXPECT_GE(burning->remaining, 598);
            ++burningSeen;
        } else {
            EXPECT_EQ(hits[0].damage, 0) << "only an empty first part is refused";
            EXPECT_EQ(burning, nullptr);
        }
    }
    EXPECT_GT(burningSeen, 0);

    // A LightningbeamInstant's first part is electric too.
    SpellWorld world(HALL);
    auto beam = ray(world, SpellEntity::LIGHTNINGBEAM_INSTANT, 40.f, 104.f, 200.f, 0.f);
    auto unit = world.target(100.f, 96.f);
    SpellWorld::touch(*beam, unit);
    world.play(1);
    const auto hits = unit->hitsFrom(beam);
    // Both parts are recorded whatever their result, so the count and the types hold even if the
    // roll leaves one part empty.
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].type, DamageType::ELECTRIC);
    EXPECT_EQ(hits[1].type, DamageType::ELECTRIC);
}

TEST(SpellBeamsTest, AUnitStandingInTheRayIsStruckAgainOnlyOnceItsCooldownHasRunOut)
{
    SpellWorld world(HALL);
    auto beam = ray(world, SpellEntity::LIGHTBEAM, 40.f, 104.f, 200.f, 0.f);
    auto unit = world.target(100.f, 96.f);
    // With this many hit points neither the strikes nor the burning can kill the unit, so a gap
    // between strikes can only come from the cooldown.
    unit->hp = unit->maxHp = 10000.f;
    std::vector<int> struckOn;
    // Touched before its first step; from then on each pass's contacts record the unit again.
    SpellWorld::touch(*beam, unit);
    for (int step = 1; step <= 16; ++step) {
        // Comparing the count before and after the step notes a strike once, although it adds two
        // hits.
        const std::size_t before = unit->hitsFrom(beam).size();
        world.play(1);
        if (unit->hitsFrom(beam).size() != before)
            struckOn.push_back(step);
    }
    // The cooldown of 5 counts down once per step and lets go when it reaches 0.
    EXPECT_EQ(struckOn, (std::vector<int> { 1, 6, 11, 16 }));
}

TEST(SpellBeamsTest, ASolidUnitShieldsTheUnitBehindIt)
{
    SpellWorld world(HALL);
    auto beam = ray(world, SpellEntity::LIGHTBEAM, 40.f, 104.f, 240.f, 0.f);
    // The unit's box spans x 100 to 116 and y 96 to 112, so the ray at y 104 meets its left face
    // at x 100.
    auto front = world.target(100.f, 96.f, true);
    auto behind = world.target(150.f, 96.f, false);
    SpellWorld::touch(*beam, front);
    // The unit behind is recorded as touched as well, so it is spared because the ray is cut short
    // and not for want of a contact. Being non-solid, it enters only the set of units to strike.
    SpellWorld::touch(*beam, behind);
    world.play(1);
    EXPECT_EQ(front->hitsFrom(beam).size(), 2u);
    EXPECT_TRUE(behind->hitsFrom(beam).empty());
    EXPECT_NEAR(beam->beamEndX, 100.f, 0.01f) << "cut at the solid unit's face";
    EXPECT_NEAR(beam->beamEndY, 104.f, 0.01f);

    // Without the shield, the non-solid unit is struck; the ray runs on to the wall.
    SpellWorld open(HALL);
    auto clear = ray(open, SpellEntity::LIGHTBEAM, 40.f, 104.f, 240.f, 0.f);
    auto alone = open.target(150.f, 96.f, false);
    SpellWorld::touch(*clear, alone);
    open.play(1);
    EXPECT_EQ(alone->hitsFrom(clear).size(), 2u);
    // Nothing solid was touched, so the ray keeps its full length: 40 + 240 = 280.
    EXPECT_NEAR(clear->beamEndX, 280.f, 0.01f);
}

TEST(SpellBeamsTest, ANarrowRayStrikesNothingAndForgetsWhomItTouched)
{
    SpellWorld world(HALL);
    auto beam = ray(world, SpellEntity::LIGHTBEAM, 40.f, 104.f, 200.f, 0.f, 10, 0.89f);
    auto unit = world.target(100.f, 96.f);
    SpellWorld::touch(*beam, unit);
    // The unit stands in the ray: every pass's contacts record it again, and no step strikes it.
    world.play(10);
    // All hits are checked here, not just the beam's own, which also rules out damage from a
    // burning status.
    EXPECT_TRUE(unit->hits.empty());
    EXPECT_EQ(beam->hitEntities.count(unit), 1u) << "touched again by this pass's contacts";
    EXPECT_EQ(beam->blockingEntities.count(unit), 1u);
    EXPECT_NEAR(beam->beamEndX, 100.f, 0.01f) << "a solid unit still cuts a narrow ray";
    // The step itself lets go of whom the ray touched before.
    world.run(1);
    EXPECT_TRUE(unit->hits.empty());
    // After play the sets held the unit again, but after this lone step they are empty: the step
    // clears them and the contacts that follow it in a pass fill them.
    EXPECT_TRUE(beam->hitEntities.empty());
    EXPECT_TRUE(beam->blockingEntities.empty());
}

TEST(SpellBeamsTest, ATurningRayGoesFullCircleInAbout126Steps)
{
    struct Case {
        float phase;
        int steps;
        float angle;
        bool fullCircle;
    };
    const float fullCircle = 2.f * 3.14159265f;
    // The phase is added to the angle on each step. A full circle is about 6.283, so 125 steps of
    // 0.05 give 6.25, just short of it, and 126 give 6.3. The angle is not wrapped back to zero at
    // that point.
    for (const Case& c :
        { Case { 0.f, 200, 0.f, false }, Case { 0.05f, 125, 6.25f, false }, Case { 0.05f, 126, 6.3f, true } }) {
        SpellWorld world(OPEN_ROOM);
        auto beam = ray(world, SpellEntity::LIGHTBEAM, 160.f, 64.f, 30.f, 0.f);
        beam->phase = c.phase;
        world.play(c.steps);
        EXPECT_NEAR(beam->beamAngle, c.angle, 0.001f) << c.phase << " " << c.steps;
        EXPECT_EQ(beam->beamAngle >= fullCircle, c.fullCircle) << c.phase << " " << c.steps;
        // The end follows the angle round the origin.
        EXPECT_NEAR(beam->beamEndX, 160.f + 30.f * std::cos(c.angle), 0.05f);
        EXPECT_NEAR(beam->beamEndY, 64.f + 30.f * std::sin(c.angle), 0.05f);
    }
}

TEST(SpellBeamsTest, AMechBeamReachesToTheNextWallOnItsFirstStepAndKeepsThatWidth)
{
    // Row 3: the beam's tile at column 5, walls at columns 2 and 8.
    const std::vector<std::string> corridor = {
        "####################",
        "#..................#",
        "#..................#",
        "#.#.....#..........#",
        "#..................#",
        "####################",
    };
    struct Case {
        bool facingLeft;
        float width;
        float x;
    };
    // Facing right, the box runs from x 80 to 160. Facing left, it keeps its right edge at 96 and
    // x moves back by 64, so it runs from 16 to 96.
    for (const Case& c : { Case { false, 16.f + 64.f, 80.f }, Case { true, 16.f + 64.f, 80.f - 64.f } }) {
        SpellWorld world(corridor);
        auto beam = world.cast(SpellEntity::MECH_BEAM, 80.f, 48.f, c.facingLeft);
        world.play(1);
        EXPECT_FLOAT_EQ(beam->width, c.width) << c.facingLeft;
        EXPECT_FLOAT_EQ(beam->x, c.x) << c.facingLeft;
        world.play(50);
        EXPECT_FLOAT_EQ(beam->width, c.width) << c.facingLeft;
        EXPECT_FALSE(beam->dead);
        // This makes 1 + 50 + 68 = 119 steps with the beam still alive; the 120th, below, ends it.
        world.play(68);
        EXPECT_FALSE(beam->dead);
        world.play(1);
        EXPECT_TRUE(beam->dead) << "its timer has run out";
    }
}

TEST(SpellBeamsTest, ASuperLaserReachesTheFloorAndSwellsFromOneTo32PixelsAndBack)
{
    SpellWorld world(HALL);
    auto laser = world.cast(SpellEntity::SUPER_LASER, 100.f, 20.f);
    std::vector<float> widths;
    // The loop stops early if the laser leaves the world, and the size check after it then fails.
    // The shared pointer keeps the laser readable after it has left.
    for (int step = 0; step < 30 && world.contains(laser); ++step) {
        world.play(1);
        widths.push_back(laser->width);
        EXPECT_NEAR(laser->height, 112.f - 20.f, 0.01f) << "down to the floor's top";
        // The laser starts 1 pixel wide at x 100, so its centre is 100.5. To hold it there, x has
        // to move left by half of what the width gains: at 32 pixels wide it is 84.5.
        EXPECT_NEAR(laser->getCenterX(), 100.5f, 0.01f) << "the column keeps its centre";
    }
    ASSERT_EQ(widths.size(), 30u);
    EXPECT_NEAR(widths[14], 32.f, 0.01f) << "timer 15 of 30: sin(pi/2)";
    // The sine is back at zero on the last step, yet the width ends at 1 and not at 0.
    EXPECT_FLOAT_EQ(widths.back(), 1.f);
    EXPECT_TRUE(laser->dead);
}

class SpellLightningbeamTest : public AudioFixture { };

TEST_F(SpellLightningbeamTest, OnAServerNoHumOrPictureLocallyBothOnceThenMoved)
{
    // The hum's sound is loaded for both rounds, so its absence in the server round can only be
    // due to the server flag.
    writeSound("misc/electric_arc_loop.wav");
    loadInline({ task(Task::SOUND, "misc/electric_arc_loop.wav") });

    for (const bool server : { true, false }) {
        SpellWorld world(HALL);
        // Set before the beam is added, so that its set-up and all its steps see the same side.
        world.level->isServerSide = server;
        // Only the difference from this count matters, as other sounds may already be active.
        const std::size_t soundsBefore = ResourceManager::getActiveSounds().size();
        auto beam = ray(world, SpellEntity::LIGHTNINGBEAM, 40.f, 56.f, 300.f, 0.f, 10, 0.f);
        world.play(1);
        EXPECT_FLOAT_EQ(beam->beamWidth, 1.f) << "a Lightningbeam always strikes";
        // Moving the origin after the first step shows that the existing picture follows the ray.
        // At y 60 the ray still meets the pillar, so its end stays at x 176.
        beam->originY = 60.f;
        world.play(4);
        const auto effects = world.all<SpecialEffect>();
        if (server) {
            EXPECT_TRUE(effects.empty());
            EXPECT_EQ(beam->attachedEffect, nullptr);
            EXPECT_EQ(beam->loopSound3, nullptr);
            EXPECT_EQ(ResourceManager::getActiveSounds().size(), soundsBefore);
        } else {
            // Five steps have run by now, so a single effect means the picture was made once and
            // then reused. The assertion also guards the indexing below.
            ASSERT_EQ(effects.size(), 1u);
            EXPECT_EQ(effects[0], beam->attachedEffect);
            EXPECT_EQ(effects[0]->kind, SpecialEffect::ARC);
            EXPECT_TRUE(effects[0]->doubleBolt);
            EXPECT_FALSE(effects[0]->thin);
            EXPECT_FLOAT_EQ(effects[0]->maxDeviation, 3.f);
            // Moved with the ray: from its origin to where the pillar cuts it.
            EXPECT_FLOAT_EQ(effects[0]->y, 60.f);
            EXPECT_FLOAT_EQ(effects[0]->endX, 176.f);
            EXPECT_FLOAT_EQ(effects[0]->endY, 60.f);
            ASSERT_NE(beam->loopSound3, nullptr);
            EXPECT_EQ(ResourceManager::getActiveSounds().size(), soundsBefore + 1);
            EXPECT_FLOAT_EQ(beam->loopSound3->x, beam->getCenterX());
        }
        world.clear();
    }
}
