// Rod shots through the local game's entity pass: the corkscrewing Rod Magic, the Rod Spacer and its fading
// ribbon, the Rod Wave's colours, trail and acceleration.
#include "SpellBeamsWorld.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A rod shot as the rod's release makes one: launched at (vx, vy). Its set-up gives it its life; a test that
// wants to see the end sooner gives it a shorter one.
std::shared_ptr<SpellEntity> shot(
    SpellWorld& world, int kind, float px, float py, float pvx, float pvy, int shorterLife = 0)
{
    auto spell = world.cast(kind, px, py);
    if (shorterLife > 0)
        spell->timer = shorterLife;
    spell->vx = pvx;
    spell->vy = pvy;
    return spell;
}

} // namespace

TEST(SpellRodsTest, ARodMagicCorkscrewsAroundItsLineTurningByItsDirection)
{
    struct Case {
        float vx;
        float turn;
    };
    for (const Case& c : { Case { 2.f, 0.4f }, Case { -2.f, -0.4f } }) {
        SpellWorld world(OPEN_ROOM);
        auto spell = shot(world, SpellEntity::ROD_MAGIC, 150.f, 60.f, c.vx, 0.f);
        world.play(1);
        // No radius yet: on its line of flight.
        EXPECT_FLOAT_EQ(spell->x, 150.f + c.vx) << c.vx;
        EXPECT_FLOAT_EQ(spell->y, 60.f) << c.vx;
        EXPECT_FLOAT_EQ(spell->beamAngle, c.turn);
        world.play(19);
        // Open after 15 steps: 6 pixels off the line, at the angle turned so far.
        const float a = 20.f * c.turn;
        EXPECT_NEAR(spell->beamAngle, a, 1e-4f);
        EXPECT_FLOAT_EQ(spell->originX, 150.f + 20.f * c.vx);
        EXPECT_NEAR(spell->x - spell->originX, 6.f * std::sin(a), 1e-3f) << c.vx;
        EXPECT_NEAR(spell->y - spell->originY, -6.f * std::cos(a), 1e-3f) << c.vx;
    }
    // A clockwise turn on the screen (y grows downwards): from the top of the circle towards the right.
    SpellWorld world(OPEN_ROOM);
    auto spell = shot(world, SpellEntity::ROD_MAGIC, 150.f, 60.f, 0.5f, 0.f);
    world.play(16);
    const float top = spell->y - spell->originY;
    world.play(1);
    EXPECT_GT(spell->x - spell->originX, 0.f);
    EXPECT_GT(spell->y - spell->originY, top);
}

TEST(SpellRodsTest, ARodMagicEndsInAWallOrWhenItsTimeIsUp)
{
    SpellWorld world(OPEN_ROOM);
    auto spell = shot(world, SpellEntity::ROD_MAGIC, 260.f, 60.f, 4.f, 0.f);
    world.play(15);
    EXPECT_FALSE(world.contains(spell)) << "the right wall stops it";
    EXPECT_EQ(world.particleBursts(9), 1) << "its end burst";

    SpellWorld open(OPEN_ROOM);
    auto brief = shot(open, SpellEntity::ROD_MAGIC, 100.f, 60.f, 0.f, 0.f, 5);
    open.play(5);
    EXPECT_TRUE(brief->dead) << "its time is up";
}

TEST(SpellRodsTest, ClientCopiesOfRodShotsFlyOnButLeaveTheirEndsToTheServer)
{
    SpellWorld world(OPEN_ROOM);
    world.level->isClientSide = true;
    auto magic = shot(world, SpellEntity::ROD_MAGIC, 100.f, 30.f, 1.f, 0.f, 2);
    auto wave = shot(world, SpellEntity::ROD_WAVE, 100.f, 60.f, 1.f, 0.f, 2);
    auto spacer = shot(world, SpellEntity::ROD_SPACER, 100.f, 90.f, 1.f, 0.f, 2);
    world.interpolate(20);
    EXPECT_FALSE(magic->dead);
    EXPECT_NEAR(magic->originX, 120.f, 1e-4f) << "its corkscrew goes on";
    EXPECT_FALSE(wave->dead);
    EXPECT_TRUE(wave->colorTrail.empty());
    EXPECT_FLOAT_EQ(wave->vx, 0.f);
    EXPECT_FALSE(spacer->dead);
}

TEST(SpellRodsTest, ARodSpacerWithoutAPartnerFliesStraight)
{
    SpellWorld world(OPEN_ROOM);
    auto spell = shot(world, SpellEntity::ROD_SPACER, 40.f, 40.f, 2.f, 0.5f);
    world.play(30);
    EXPECT_FLOAT_EQ(spell->vx, 2.f);
    EXPECT_FLOAT_EQ(spell->vy, 0.5f);
    EXPECT_FLOAT_EQ(spell->x, 100.f);
    EXPECT_FLOAT_EQ(spell->y, 55.f);
    EXPECT_NEAR(spell->angle, std::atan2(0.5f, 2.f) * 57.2958f, 1e-3f);
}

TEST(SpellRodsTest, ALinkedRodSpacerWeavesTowardsItsPartner)
{
    SpellWorld world(OPEN_ROOM);
    auto upper = shot(world, SpellEntity::ROD_SPACER, 40.f, 40.f, 2.f, 0.f);
    auto lower = shot(world, SpellEntity::ROD_SPACER, 40.f, 80.f, 2.f, 0.f);
    // What linking the pair sets up: partners, base courses, last centres.
    for (const auto& [self, other] : { std::pair { upper, lower }, std::pair { lower, upper } }) {
        self->linkedSpell = other;
        self->baseVx = 2.f;
        self->baseVy = 0.f;
        self->lastCentreX = self->getCenterX();
        self->lastCentreY = self->getCenterY();
    }
    world.play(1);
    EXPECT_FLOAT_EQ(upper->vx, 2.f) << "the course along the base velocity is kept";
    EXPECT_FLOAT_EQ(upper->vy, 0.2f);
    EXPECT_FLOAT_EQ(lower->vy, -0.2f);
    // They close in and cross; the part beyond the base velocity stays within 1.25.
    for (int step = 0; step < 30; ++step) {
        world.play(1);
        for (const auto& spacer : { upper, lower })
            EXPECT_LE(std::hypot(spacer->vx - 2.f, spacer->vy), 1.25f + 1e-5f) << step;
    }
    EXPECT_GT(upper->getCenterY(), lower->getCenterY()) << "crossed";
}

TEST(SpellRodsTest, ADeadRodSpacersRibbonFadesAndTheSpacerGoesWithIt)
{
    SpellWorld world(OPEN_ROOM);
    auto spell = shot(world, SpellEntity::ROD_SPACER, 40.f, 40.f, 0.f, 2.f, 5);
    world.play(1);
    // A fresh pair: 2.88 pixels across (across the flight), alpha 122.
    ASSERT_EQ(spell->vertices.size(), 2u);
    const sf::Vertex& a = spell->vertices[0];
    const sf::Vertex& b = spell->vertices[1];
    EXPECT_NEAR(std::fabs(a.position.x - b.position.x), 2.88f, 1e-4f);
    EXPECT_FLOAT_EQ(a.position.y, b.position.y);
    EXPECT_EQ(a.color.a, 122);
    EXPECT_EQ(b.color.a, 122);
    EXPECT_EQ(a.color.r, 115);
    EXPECT_EQ(b.color.r, 130);

    // Killed on its 5th step: it stops and appends no more; its newest pair (of step 4) fades 123 steps later.
    int steps = 1;
    while (world.contains(spell) && steps < 400) {
        world.play(1);
        ++steps;
        if (steps == 5) {
            EXPECT_TRUE(spell->dead);
            EXPECT_FLOAT_EQ(spell->vy, 0.f);
            EXPECT_FALSE(spell->collidesWithEntities);
        }
    }
    EXPECT_EQ(spell->vertices.size(), 8u);
    // Removable on step 126; the next pass takes it out.
    EXPECT_EQ(steps, 4 + 122 + 1);
}

TEST(SpellRodsTest, ARodWaveCyclesItsColourAndLeavesAnEightRecordTrail)
{
    SpellWorld world(OPEN_ROOM);
    auto spell = shot(world, SpellEntity::ROD_WAVE, 20.f, 60.f, 0.5f, 0.f);
    // The dominant channel by step (the hue grows by 0.08 a step, 12.5 steps a round): red, then green, then blue.
    struct Case {
        int step;
        char channel;
    };
    const Case cases[] = { { 1, 'r' }, { 3, 'g' }, { 6, 'g' }, { 7, 'b' }, { 10, 'b' }, { 11, 'r' }, { 14, 'r' },
        { 15, 'g' }, { 19, 'b' }, { 26, 'r' } };
    int done = 0;
    for (const Case& c : cases) {
        world.play(c.step - done);
        done = c.step;
        ASSERT_FALSE(spell->colorTrail.empty());
        const sf::Color color = spell->colorTrail.back().color;
        const char dominant = color.r >= color.g && color.r >= color.b ? 'r' : (color.g >= color.b ? 'g' : 'b');
        EXPECT_EQ(dominant, c.channel) << "step " << c.step << " " << int(color.r) << " " << int(color.g) << " "
                                       << int(color.b);
        EXPECT_EQ(color.a, 255);
        EXPECT_EQ(spell->colorTrail.size(), std::min<std::size_t>(c.step, 8)) << c.step;
    }
    // The trail's first colour, hue 0.08: 76 % red, 24 % green.
    SpellWorld fresh(OPEN_ROOM);
    auto first = shot(fresh, SpellEntity::ROD_WAVE, 20.f, 60.f, 0.5f, 0.f);
    fresh.play(1);
    EXPECT_EQ(first->colorTrail[0].color, sf::Color(193, 61, 0, 255));
}

TEST(SpellRodsTest, ARodWaveSpeedsUpToFiveThenStopsAndEndsOnceItsTrailHasFaded)
{
    struct Case {
        float vx;
        int steps;
        float expected;
    };
    const Case cases[] = {
        { 4.9f, 2, 4.9f * 1.01f * 1.01f },
        { 4.9f, 3, 5.f },
        { -4.9f, 3, -5.f },
        { 1.f, 89, std::pow(1.01f, 89.f) },
    };
    for (const Case& c : cases) {
        SpellWorld world(OPEN_ROOM);
        auto spell = shot(world, SpellEntity::ROD_WAVE, 150.f, 60.f, c.vx, 0.f);
        world.play(c.steps);
        EXPECT_NEAR(spell->vx, c.expected, 1e-3f) << c.vx << " " << c.steps;
    }
    // Time up on step 90: it stops; the trail fades over 8 steps and the wave ends on the step after.
    SpellWorld world(OPEN_ROOM);
    auto spell = shot(world, SpellEntity::ROD_WAVE, 20.f, 60.f, 1.f, 0.f);
    world.play(90);
    EXPECT_FLOAT_EQ(spell->vx, 0.f);
    EXPECT_FALSE(spell->collidesWithEntities);
    EXPECT_EQ(spell->colorTrail.size(), 7u);
    world.play(7);
    EXPECT_TRUE(spell->colorTrail.empty());
    EXPECT_FALSE(spell->dead);
    world.play(1);
    EXPECT_TRUE(spell->dead);
}
