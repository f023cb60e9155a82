// The shockwave over small tile pictures, stepped by the local game's entity pass.
#include "../player/PlayerTestSupport.h"
#include "combat/SpellEntity.h"
#include "resources/gfx/Sprite.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// Gives the tests one way to launch a shockwave into a world drawn as text tiles. A test builds
// the world from a picture, calls wave, steps it with play and reads the spell through the shared
// pointer it got back, which stays valid after the world has dropped the spell.
struct WaveWorld : PlayerWorld {
    using PlayerWorld::PlayerWorld;

    // A wave (24 pixels tall from its set-up) whose bottom is at (left, bottom), sent off at vx.
    std::shared_ptr<SpellEntity> wave(float left, float bottom, float vx = 2.f)
    {
        // The constructor wants the top edge, and the spell takes its real height only as it joins
        // the level, so the 24 is written out here: bottom 96 gives y 72. If the set-up height
        // changes, this number must follow, or waves start sunk or floating.
        auto spell = add(std::make_shared<SpellEntity>(SpellEntity::SHOCKWAVE, 0, left, bottom - 24.f, false, nullptr));
        // Set after the add, because a shockwave that has just joined already runs right at 2;
        // this is what lets a test send one left.
        spell->vx = vx;
        return spell;
    }
};

// Compares pointers, so it finds this very spell and not one like it. Being in the list is
// separate from being dead: a dead wave stays listed while its trail fades.
bool inList(const PlayerWorld& world, const std::shared_ptr<SpellEntity>& spell)
{
    for (const auto& e : world.entities)
        if (e == spell)
            return true;
    return false;
}

} // namespace

// Each picture is 24 tiles wide; the wave starts at x 48 (column 3) with its bottom at startBottom, moving right.
TEST(SpellShockwave, RidesTheTerrainOfEachPicture)
{
    // For a wave that dies, endBottom is not read; such rows carry 0.
    struct Row {
        const char* name;
        std::vector<std::string> picture;
        float startBottom;
        int steps;
        bool alive;
        float endBottom; // when alive: where its bottom stands at the end
    };
    // Tiles are 16 pixels, so the usual floor in row 6 has its top at 96. In 60 steps at speed 2
    // the wave goes from x 48 to 168, past the step at column 6 (x 96) and the ledge ending at x
    // 128, which its left edge reaches after 40 steps. The step up stands at 80, and a drop of
    // three tiles ends at 96 + 48 = 144.
    const Row rows[] = {
        { "flat ground",
            { "........................", "........................", "........................",
                "........................", "........................", "........................",
                "########################", "########################" },
            96.f, 60, true, 96.f },
        { "sunk 5 pixels into the floor: it rises out and stands on it",
            { "........................", "........................", "........................",
                "........................", "........................", "........................",
                "########################", "########################" },
            101.f, 20, true, 96.f },
        { "a step up one tile high: it climbs it",
            { "........................", "........................", "........................",
                "........................", "........................", "......##################",
                "########################", "########################" },
            96.f, 60, true, 80.f },
        { "a wall as tall as itself: it dies",
            { "........................", "........................", "........................",
                "........................", "......##################", "......##################",
                "########################", "########################" },
            96.f, 60, false, 0.f },
        { "a drop of 48 pixels: it snaps down",
            { "........................", "........................", "........................",
                "........................", "........................", "........................",
                "########................", "########................", "########................",
                "########################" },
            96.f, 60, true, 144.f },
        { "a drop of 64 pixels: it dies",
            { "........................", "........................", "........................",
                "........................", "........................", "........................",
                "########................", "########................", "########................",
                "########................", "########################" },
            96.f, 60, false, 0.f },
        { "a floor of platform tiles is ground",
            { "........................", "........................", "........................",
                "........................", "........................", "........................",
                "------------------------", "........................" },
            96.f, 60, true, 96.f },
        { "a drop of 48 pixels onto a platform: it snaps down",
            { "........................", "........................", "........................",
                "........................", "........................", "........................",
                "########................", "........................", "........................",
                "------------------------" },
            96.f, 60, true, 144.f },
    };
    for (const Row& row : rows) {
        WaveWorld world(row.picture);
        const auto wave = world.wave(48.f, row.startBottom);
        world.play(row.steps);
        EXPECT_EQ(!wave->dead, row.alive) << row.name;
        if (row.alive) {
            EXPECT_FLOAT_EQ(wave->y + wave->height, row.endBottom) << row.name;
            // Zero shows that the wave has settled and is neither rising nor falling; the
            // unchanged vx shows that climbing and snapping down cost it no speed.
            EXPECT_FLOAT_EQ(wave->vy, 0.f) << row.name;
            EXPECT_FLOAT_EQ(wave->vx, 2.f) << row.name;
        }
    }
}

// An image is stamped where the wave stood before that step's move, so the first is at 16 and the
// next, seven moves of 2 later, at 30.
TEST(SpellShockwave, OnFlatGroundKeepsItsBottomOnTheTilesAndLeavesAnImageEverySevenSteps)
{
    WaveWorld world({ "........................", "........................", "........................",
        "........................", "########################" });
    const auto wave = world.wave(16.f, 64.f);
    std::vector<float> imagesAt;
    for (int i = 0; i < 30; ++i) {
        // A new image is noticed by a changed lastTrailX. This works because the wave keeps
        // moving, so two images in a row never share an x.
        const float before = wave->lastTrailX;
        world.play(1);
        // Checked after each step and not just at the end, so that a hop lasting a single step
        // would show.
        EXPECT_FLOAT_EQ(wave->y + wave->height, 64.f) << "step " << i + 1;
        EXPECT_FLOAT_EQ(wave->vy, 0.f);
        if (wave->lastTrailX != before)
            imagesAt.push_back(wave->lastTrailX);
    }
    // Images where it stood on steps 1, 8, 15, 22 and 29.
    EXPECT_EQ(imagesAt, (std::vector<float> { 16.f, 30.f, 44.f, 58.f, 72.f }));
}

TEST(SpellShockwave, SunkIntoATileItRisesFasterEachStepThenStandsOnIt)
{
    // The floor's top is at 80. Rising 0.1 more per step, the wave has climbed 13.6 pixels after
    // 16 steps, still inside, and 15.3 after 17, just clear at 79.7; step 18 then sets it on 80.
    WaveWorld world({ "..........", "..........", "..........", "..........", "..........", "##########" });
    // Its bottom 15 pixels deep in the floor, the tile above free.
    const auto wave = world.wave(48.f, 95.f);
    int rising = 0;
    for (int i = 1; i <= 30; ++i) {
        world.play(1);
        // A zero vy means it stands, so the settling step is not counted. If it never settles, the
        // loop stops at 30 and the count below fails.
        if (wave->vy == 0.f)
            break;
        ++rising;
        EXPECT_NEAR(wave->vy, -0.1f * i, 1e-4f) << "step " << i;
    }
    // 0.1 + 0.2 + ... lifts it past 15 pixels in 17 steps; the next step stands it on the tile.
    EXPECT_EQ(rising, 17);
    EXPECT_FALSE(wave->dead);
    EXPECT_FLOAT_EQ(wave->y + wave->height, 80.f);
}

TEST(SpellShockwave, MovingLeftMirrorsTheTrailTheOtherWay)
{
    // Expected values for one direction of travel; the two rows are mirror images, with the signs
    // of offset and drift swapped.
    struct Row {
        float vx;
        bool flipped; // the images are mirrored when the wave moves right
        float offset; // of an image from the wave's centre
        float drift; // per step once fading
        bool tiltsClockwise;
    };
    const Row rows[] = {
        { 2.f, true, 6.f, -0.05f, true },
        { -2.f, false, -6.f, 0.05f, false },
    };
    for (const Row& row : rows) {
        WaveWorld world({ "..............................", "..............................",
            "..............................", "..............................", "##############################" });
        const auto wave = world.wave(200.f, 64.f, row.vx);
        // Taken before the first step, since the image is placed from where the wave stood before
        // moving. The box is 10 wide, so the centre is 205 and the image lands at 211 going right
        // or 199 going left.
        const float centre = wave->getCenterX();
        world.play(1);
        ASSERT_EQ(wave->trail.size(), 1u);
        // Refers to the sprite itself and not to its trail entry, as the trail gains a second
        // image on step 8 while this one is still being watched.
        Sprite& image = *wave->trail.front().sprite;
        EXPECT_EQ(image.isFlipped(), row.flipped) << row.vx;
        EXPECT_FLOAT_EQ(image.getPosition().x, centre + row.offset) << row.vx;
        EXPECT_GE(image.getPosition().y, 64.f);
        EXPECT_LT(image.getPosition().y, 67.f);
        // Played, rested, then tilting and drifting.
        world.play(12);
        // Thirteen steps have passed, more than the 4 played and 4 rested, so the image is already
        // fading and one more step shows a single step of drift.
        const float x0 = image.getPosition().x;
        const float rotation = image.getRotation();
        world.play(1);
        EXPECT_NEAR(image.getPosition().x - x0, row.drift, 1e-4f) << row.vx;
        const float tilted = image.getRotation();
        // The angle is read as 0 to 360, so a slight turn the other way shows up near 360 and
        // falls outside this window.
        EXPECT_EQ(tilted > 0.f && tilted < 180.f, row.tiltsClockwise) << row.vx << " " << rotation << " " << tilted;
        EXPECT_LT(image.getColor().r, 255);
    }
}

TEST(SpellShockwave, EndsAfterItsTimerAndIsRemovedOnlyOnceItsLastImageHasFaded)
{
    WaveWorld world({ "..............................", "..............................",
        "..............................", "..............................", "##############################" });
    const auto wave = world.wave(16.f, 64.f);
    // Shortens the usual life of 200 after the add, as joining the level would replace an earlier
    // value. Images are made on steps 1, 8, 15, 22, 29 and 36, so several are still fading at step
    // 40.
    wave->timer = 40;
    world.play(40);
    ASSERT_TRUE(wave->dead);
    EXPECT_FALSE(wave->trail.empty());
    EXPECT_FALSE(wave->removeWhenDead);
    // Counted now because the trail is empty by the time the wave is removed.
    const std::size_t images = wave->trail.size();
    int stepsToRemoval = 0;
    // The limit of 100 turns a wave that is never removed into a failed check instead of an
    // endless loop.
    while (inList(world, wave) && stepsToRemoval < 100) {
        world.play(1);
        ++stepsToRemoval;
    }
    EXPECT_FALSE(inList(world, wave));
    EXPECT_TRUE(wave->trail.empty());
    EXPECT_GE(images, 2u);
    // The newest image, made on step 36, lasts 4 played steps, rests 4 and fades for 20.
    EXPECT_GT(stepsToRemoval, 20);
    // The image from step 36 has 28 steps to live and 4 are used up by step 40, leaving about 24;
    // the bounds allow some slack around that.
    EXPECT_LT(stepsToRemoval, 35);
}

// In a local game nobody else works out a player's movement: a creature's shockwave that hits the player throws
// him up and on, and a stomp beside him pushes him off, here and at once.
TEST(SpellShockwave, ACreaturesWaveThrowsALocalPlayerAndAStompPushesHim)
{
    const std::vector<std::string> room = { "........................", "........................",
        "........................", "........................", "........................", "........................",
        "########################", "########################" };
    struct Case {
        const char* name;
        int kind;
    };
    for (const Case& c :
        { Case { "shockwave", SpellEntity::SHOCKWAVE }, Case { "bear stomp", SpellEntity::BEAR_STOMP } }) {
        SCOPED_TRACE(c.name);
        WaveWorld world(room);
        // Starts in the air and is given 40 steps to land, so that the upward speed checked later
        // can come only from the hit and not from settling.
        TouchingPlayer& player = world.addPlayer<TouchingPlayer>(176.f, 60.f);
        world.play(40);
        ASSERT_TRUE(player.onGround);
        const float hp = player.hp;
        // The creatures' team; the spell's centre a few pixels left of the player's.
        auto spell = world.add(std::make_shared<SpellEntity>(c.kind, 1, 0.f, 0.f, false, nullptr));
        // Placed after the add because the width and height are known only then. No step runs in
        // between, so the spell never acts from the corner where it was created.
        spell->x = player.getCenterX() - 4.f - spell->width / 2.f;
        // The wave must stand on the floor, whose top is at 96, to ride it; the stomp is simply
        // centred on the player's height.
        spell->y = c.kind == SpellEntity::SHOCKWAVE ? 96.f - spell->height : player.getCenterY() - spell->height / 2.f;
        spell->vx = c.kind == SpellEntity::SHOCKWAVE ? 2.f : 0.f;
        // A single step, so the effect has to come in the same step as the contact.
        world.play(1);
        if (c.kind == SpellEntity::SHOCKWAVE) {
            EXPECT_LT(player.hp, hp) << "the wave hurt him";
            EXPECT_LT(player.vy, -3.f) << "and threw him up";
            EXPECT_GT(player.vx, 1.f) << "and on, the way it goes";
        } else {
            // The stomp does not move, so the direction comes from position alone: its centre is 4
            // pixels to the left, which makes the push go right.
            EXPECT_GT(player.vx, 0.25f) << "the stomp pushed him off, away from its centre";
        }
    }
}
