// Spells as a player sees them, with the built-in art of the run folder, in a small cave at the game's zoom at
// 1280 x 720: a light beam cut by a pillar, a lightning bolt from the sky to the floor, a frost nova halfway
// grown and a portal with its entrance; then the rules of the drawings that a screen shows plainly (the meteor
// marker's fade, the mech beam's segments, the super laser's width, a beam without width).
//
// Every spell is added to the cave, where its kind's set-up gives it its box, life, images and flags, and the
// cave's entity pass steps it. A test sets only what a caster sets (a beam's origin and length...) or, with a
// comment, the state of a later moment that it wants to show. What a spell puts on the screen is read as the
// pixels that change when that one entity is left out of the drawing. With TARNVEL_SCREENSHOTS naming a folder the
// pictures are saved there.
#include "support/CaveWorldPassFixture.h"

#include "base/Random.h"
#include "combat/SpellEntity.h"
#include "entity/EntityHandler.h"
#include "entity/bvhTree.h"
#include "level/Level.h"
#include "resources/gfx/Sprite.h"

#include <SFML/Graphics/Image.hpp>
#include <SFML/System/Vector3.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using Mask = EntityPixels;

// The cave has a pillar in column 20 from row 3 to the floor.
constexpr int PILLAR_COLUMN = 20;
constexpr float PILLAR_X = PILLAR_COLUMN * 16.f;

class SpellDrawWindowTest : public CaveWorldPassFixture {
protected:
    void SetUp() override
    {
        startCave({ "palettes.json" });
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(target.create(SCREEN_W, SCREEN_H));
        buildCave([](int x, int y) { return x == PILLAR_COLUMN && y >= 3; });
        // The cave explored and lit before anything steps.
        lightUp();
        look(sf::Vector2f(LEVEL_W * 8.f, 112.f));
    }

    // A spell of the kind added to the cave (its kind set-up runs).
    std::shared_ptr<SpellEntity> cast(int kind, float x, float y, bool facingLeft = false)
    {
        auto spell = std::make_shared<SpellEntity>(kind, 0, x, y, facingLeft, nullptr);
        std::shared_ptr<Entity> entity = spell;
        level->addEntity(entity);
        return spell;
    }

    void step(int steps = 1)
    {
        for (int i = 0; i < steps; ++i) {
            level->step(nullptr);
            EntityHandler::step(entities, tree, false);
            EntityHandler::collide(entities, tree, {}, false);
        }
    }

    // The frame as the world pass draws it, without the left-out entities.
    sf::Image draw(const std::vector<const Entity*>& leftOut = {})
    {
        // Ball lightnings and beams draw random jitter: every frame draws the same numbers.
        seedRandom(36);
        return drawWorldPass(leftOut, false);
    }
    sf::Image drawWithout(const std::vector<const Entity*>& leftOut) override { return draw(leftOut); }

    bvhTree tree;
};

// A light beam from the left towards the pillar, at full width: its violet and pink line runs from its origin to
// the pillar's face and nothing of it shows beyond.
TEST_F(SpellDrawWindowTest, ALightBeamRunsFromItsOriginToTheWallThatCutsIt)
{
    const sf::Vector2f origin(48.f, 104.f);
    auto beam = cast(SpellEntity::LIGHTBEAM, origin.x, origin.y);
    // What its caster gives it: its origin, its reach and its full width. Its step casts the ray, which the
    // pillar's face cuts.
    beam->originX = origin.x;
    beam->originY = origin.y;
    beam->beamLength = 400.f;
    beam->beamWidth = 1.f;
    step(30);
    ASSERT_NEAR(beam->beamEndX, PILLAR_X, 0.5f);
    sf::Image frame;
    const Mask drawn = shoot("spell-lightbeam", { beam.get() }, &frame);
    ASSERT_GT(drawn.count(), 0);

    const float lineY = onScreen(origin).y;
    const int from = static_cast<int>(onScreen(origin).x) + 4;
    const int to = static_cast<int>(onScreen(sf::Vector2f(PILLAR_X, 0.f)).x) - 4;
    int beamColumns = 0;
    for (int sx = from; sx < to; ++sx) {
        bool coloured = false;
        for (int sy = static_cast<int>(lineY) - 4; sy <= static_cast<int>(lineY) + 4; ++sy) {
            const sf::Color pixel = frame.getPixel(static_cast<unsigned>(sx), static_cast<unsigned>(sy));
            coloured = coloured || (pixel.b > pixel.g + 40 && pixel.r > pixel.g + 40);
        }
        beamColumns += coloured ? 1 : 0;
    }
    EXPECT_GE(beamColumns, (to - from) * 95 / 100) << "violet along the whole line";
    EXPECT_LE(drawn.right, static_cast<int>(onScreen(sf::Vector2f(PILLAR_X, 0.f)).x) + 2) << "nothing past the wall";
    // (A spark just leaving the origin reaches a little behind it, too faint to count for more than a pixel or two.)
    EXPECT_GE(static_cast<float>(drawn.left), onScreen(origin).x - 2.f * ZOOM) << "nothing behind the origin";
    EXPECT_LE(drawn.bottom - drawn.top, static_cast<int>(6.f * ZOOM)) << "a thin line";
}

// A beam without width is invisible; with width its sparks move on with the ticks but are the same pattern
// whenever the ticks are the same (frames drawn again, or drawn in between at other ticks, do not change it).
TEST_F(SpellDrawWindowTest, ABeamWithoutWidthShowsNothingAndItsSparksDependOnlyOnTheTicks)
{
    const sf::Vector2f origin(48.f, 104.f);
    auto beam = cast(SpellEntity::LIGHTBEAM, origin.x, origin.y);
    // What its caster gives it: its origin and its reach; its step casts the ray.
    beam->originX = origin.x;
    beam->originY = origin.y;
    beam->beamLength = 260.f;
    step();

    beam->beamWidth = 0.f;
    EXPECT_EQ(shoot("", { beam.get() }).count(), 0);

    // At this width the glow's alpha wraps round to 0: only the core line and the sparks show, and neither
    // draws a random number.
    beam->beamWidth = 256.f / 225.f;
    beam->ticks = 40;
    const sf::Image first = draw();
    beam->ticks = 47;
    const sf::Image later = draw();
    beam->ticks = 40;
    const sf::Image again = draw();
    EXPECT_EQ(difference(first, again).count(), 0) << "the same ticks draw the same sparks";
    EXPECT_GT(difference(first, later).count(), 20) << "the sparks move on";
}

// A bolt from the sky (kind 16) is drawn by its lightning effect alone: a white line from the spell's top down to
// the floor, nothing below it; the spell itself adds nothing.
TEST_F(SpellDrawWindowTest, ALightningBoltReachesFromItsTopDownToTheFloor)
{
    const float top = 32.f;
    auto bolt = cast(SpellEntity::LIGHTNING, 100.f, top);
    // Its set-up reaches down to the floor and adds the lightning that draws it.
    std::shared_ptr<Entity> effect;
    for (const std::shared_ptr<Entity>& entity : entities)
        if (entity->type == EntityType::SPECIAL_EFFECT)
            effect = entity;
    ASSERT_TRUE(effect);
    EXPECT_FLOAT_EQ(bolt->height, GROUND_Y - top);
    step();
    sf::Image frame;
    const Mask both = shoot("spell-lightning", { bolt.get(), effect.get() }, &frame);
    EXPECT_EQ(shoot("", { bolt.get() }).count(), 0) << "the spell draws nothing of its own";

    ASSERT_GT(both.count(), 0);
    EXPECT_NEAR(static_cast<float>(both.top), onScreen(sf::Vector2f(0.f, top)).y, 2.f * ZOOM);
    // The bolt's last piece wanders a little, but it ends on the floor and never below it.
    EXPECT_NEAR(static_cast<float>(both.bottom), onScreen(sf::Vector2f(0.f, GROUND_Y)).y, 5.f * ZOOM);
    EXPECT_LE(static_cast<float>(both.bottom), onScreen(sf::Vector2f(0.f, GROUND_Y)).y + 2.f);
    int white = 0;
    for (const sf::Vector2i& p : both.pixels) {
        const sf::Color c = frame.getPixel(static_cast<unsigned>(p.x), static_cast<unsigned>(p.y));
        white += c.r > 200 && c.g > 200 && c.b > 200 ? 1 : 0;
    }
    EXPECT_GT(white, static_cast<int>((GROUND_Y - top) * ZOOM)) << "a white line all the way down";
}

// A frost nova halfway through its growth shows the frame of its growth, centred on the spell, in icy blue.
TEST_F(SpellDrawWindowTest, AFrostNovaHalfGrownShowsItsGrowthFrameCentredOnIt)
{
    const sf::Vector2f centre(200.f, 96.f);
    auto nova = cast(SpellEntity::FROST_NOVA, centre.x, centre.y);
    // Half way through its growth: its step at stage 20 of 40 makes a box of (150 - 1) x sqrt(0.5) + 1 round its
    // centre, and it is drawn at that stage.
    nova->stage = 20;
    step();
    EXPECT_NEAR(nova->width, 149.f * std::sqrt(0.5f) + 1.f, 1e-3f);
    nova->stage = 20;
    sf::Image frame;
    const Mask drawn = shoot("spell-frost-nova", { nova.get() }, &frame);
    ASSERT_GT(drawn.count(), 0);
    const int frames = nova->sprite->getFrameCount();
    ASSERT_GT(frames, 1);
    EXPECT_EQ(nova->sprite->getFrame(), static_cast<int>(std::sqrt(0.5f) * static_cast<float>(frames - 1)));
    const sf::Vector2f middle = drawn.boxCentre();
    EXPECT_NEAR(middle.x, onScreen(centre).x, 3.f * ZOOM);
    EXPECT_NEAR(middle.y, onScreen(centre).y, 3.f * ZOOM);
    EXPECT_LE(drawn.width(), 150.f * ZOOM + 2.f);
    // What the nova adds to the cave behind it is more blue than red.
    const sf::Image behind = draw({ nova.get() });
    int icy = 0;
    for (const sf::Vector2i& p : drawn.pixels) {
        const sf::Color c = frame.getPixel(static_cast<unsigned>(p.x), static_cast<unsigned>(p.y));
        const sf::Color b = behind.getPixel(static_cast<unsigned>(p.x), static_cast<unsigned>(p.y));
        icy += (c.b - b.b) > (c.r - b.r) ? 1 : 0;
    }
    EXPECT_GT(icy, drawn.count() * 3 / 4) << "icy blue";
}

// A heal circle growing: its golden ring is centred on the spell, not on the corner of its box, and it is drawn
// at the size of its age (half size at 30 steps).
TEST_F(SpellDrawWindowTest, AHealCircleGrowsRoundItsCentre)
{
    const sf::Vector2f centre(200.f, 90.f);
    auto circle = cast(SpellEntity::HEAL_CIRCLE, centre.x, centre.y);
    // Its set-up makes it a point at the centre; 30 steps grow it round there (it lasts 40).
    step(30);
    ASSERT_FALSE(circle->dead);
    circle->sprite->setFrame(3);
    const Mask drawn = shoot("spell-heal-circle", { circle.get() });
    ASSERT_GT(drawn.count(), 0);
    EXPECT_NEAR(drawn.boxCentre().x, onScreen(centre).x, 3.f * ZOOM);
    EXPECT_NEAR(drawn.boxCentre().y, onScreen(centre).y, 3.f * ZOOM);
    EXPECT_FLOAT_EQ(circle->sprite->getScale().x, 0.5f);
    EXPECT_LE(drawn.width(), 0.5f * 150.f * ZOOM + 2.f);
}

// A portal and its entrance: each centred on its box, each in its own colours.
TEST_F(SpellDrawWindowTest, APortalAndItsEntranceAreDrawnOnTheirBoxesInTheirOwnColours)
{
    auto portal = cast(SpellEntity::PORTAL, 150.f, GROUND_Y - 24.f);
    auto entrance = cast(SpellEntity::PORTAL_ENTRANCE, 250.f, GROUND_Y - 24.f);
    step(20);
    sf::Image frame;
    shoot("spell-portals", { portal.get(), entrance.get() }, &frame);
    const auto look = [&](const std::shared_ptr<SpellEntity>& spell) {
        const Mask drawn = shoot("", { spell.get() });
        EXPECT_GT(drawn.count(), static_cast<int>(60.f * ZOOM)) << spell->getName();
        EXPECT_NEAR(drawn.boxCentre().x, onScreen(spell->getCenter()).x, 2.f * ZOOM) << spell->getName();
        EXPECT_NEAR(drawn.boxCentre().y, onScreen(spell->getCenter()).y, 2.f * ZOOM) << spell->getName();
        sf::Vector3f sum;
        for (const sf::Vector2i& p : drawn.pixels) {
            const sf::Color c = frame.getPixel(static_cast<unsigned>(p.x), static_cast<unsigned>(p.y));
            sum += sf::Vector3f(static_cast<float>(c.r), static_cast<float>(c.g), static_cast<float>(c.b));
        }
        return sum / std::max(1.f, static_cast<float>(drawn.count()));
    };
    const sf::Vector3f a = look(portal);
    const sf::Vector3f b = look(entrance);
    EXPECT_GT(std::abs(a.x - b.x) + std::abs(a.y - b.y) + std::abs(a.z - b.z), 60.f) << "two looks";
}

// The meteor marker fades in to 160 by half its squared life, holds to three quarters and fades out; at the end of
// its time (t = 0) it is invisible.
TEST_F(SpellDrawWindowTest, TheMeteorMarkerFadesInHoldsAndFadesOut)
{
    auto marker = cast(SpellEntity::METEOR_MARKER, 180.f, GROUND_Y - 12.f);
    // A timer of 100 so that the shares come out even, held where the test puts it.
    marker->timerRunning = false;
    step();
    marker->timerStart = 100;
    const struct {
        int timer;
        int alpha;
    } cases[] = { { 0, 0 }, { 50, 80 }, { 70, 156 }, { 71, 160 }, { 75, 160 }, { 86, 160 }, { 90, 121 }, { 100, 0 } };
    for (const auto& c : cases) {
        marker->timer = c.timer;
        const Mask drawn = shoot(c.timer == 75 ? "spell-meteor-marker" : "", { marker.get() });
        EXPECT_EQ(marker->sprite->getColor().a, c.alpha) << "timer " << c.timer;
        if (c.alpha == 0)
            EXPECT_EQ(drawn.count(), 0) << "timer " << c.timer;
        else
            EXPECT_GT(drawn.count(), 0) << "timer " << c.timer;
    }
}

// A mech beam is drawn in whole 16-pixel segments: one narrower than 16 draws none.
TEST_F(SpellDrawWindowTest, AMechBeamDrawsOneSegmentPerWholeSixteenPixels)
{
    auto beam = cast(SpellEntity::MECH_BEAM, 64.f, 96.f);
    step();
    beam->ticks = 20; // past its opening flash
    const struct {
        float width;
        int segments;
    } cases[] = { { 15.f, 0 }, { 16.f, 1 }, { 40.f, 2 }, { 48.f, 3 } };
    for (const auto& c : cases) {
        beam->width = c.width;
        const Mask drawn = shoot(c.segments == 3 ? "spell-mech-beam" : "", { beam.get() });
        if (c.segments == 0) {
            EXPECT_EQ(drawn.count(), 0) << c.width;
            continue;
        }
        ASSERT_GT(drawn.count(), 0) << c.width;
        EXPECT_NEAR(static_cast<float>(drawn.left), onScreen(sf::Vector2f(beam->x, 0.f)).x, 2.f * ZOOM) << c.width;
        EXPECT_NEAR(static_cast<float>(drawn.right),
            onScreen(sf::Vector2f(beam->x + 16.f * static_cast<float>(c.segments), 0.f)).x, 2.f * ZOOM)
            << c.width;
    }
}

// The super laser's head and body are squeezed to the laser's width up to 32 pixels and drawn at full size from
// there; the body reaches down to the bottom of the laser's box.
TEST_F(SpellDrawWindowTest, ASuperLaserIsDrawnAtFullSizeOnceWiderThanThirtyTwo)
{
    auto laser = cast(SpellEntity::SUPER_LASER, 150.f, 16.f);
    // A column 100 pixels tall, as its step would make it.
    laser->height = 100.f;
    step();
    const struct {
        float width;
        float scale;
    } cases[] = { { 16.f, 0.5f }, { 32.f, 1.f }, { 64.f, 1.f } };
    float fullWidth = 0.f;
    for (const auto& c : cases) {
        const float centreX = laser->getCenterX();
        laser->width = c.width;
        laser->x = centreX - c.width / 2.f;
        const Mask drawn = shoot(c.width == 64.f ? "spell-super-laser" : "", { laser.get() });
        ASSERT_GT(drawn.count(), 0) << c.width;
        EXPECT_FLOAT_EQ(laser->sprite->getScale().x, c.scale) << c.width;
        EXPECT_FLOAT_EQ(laser->auxSprite->getScale().x, c.scale) << c.width;
        EXPECT_NEAR(drawn.boxCentre().x, onScreen(laser->getCenter()).x, 2.f * ZOOM) << c.width;
        EXPECT_NEAR(static_cast<float>(drawn.top), onScreen(sf::Vector2f(0.f, laser->y)).y, 2.f * ZOOM);
        EXPECT_NEAR(
            static_cast<float>(drawn.bottom), onScreen(sf::Vector2f(0.f, laser->y + laser->height)).y, 16.f * ZOOM);
        if (c.scale == 1.f)
            fullWidth = std::max(fullWidth, drawn.width());
        else
            EXPECT_LT(drawn.width(), 0.6f * 48.f * ZOOM) << "squeezed";
    }
    EXPECT_GT(fullWidth, 0.6f * 48.f * ZOOM);
}

// The rift, both halves, half open with its wind streaks, among a push's ring, a ball lightning, a floater swarm
// and a shockwave's trail: each draws over its own place, the rift across its whole span.
TEST_F(SpellDrawWindowTest, ARiftAndTheSmallerKindsEachDrawWhereTheyStand)
{
    const sf::Vector2f riftCentre(200.f, 64.f);
    auto rift = cast(SpellEntity::DIMENSION_RIFT, riftCentre.x, riftCentre.y);
    // Its set-up gives it its streak image, its outline and its companion.
    auto companion = rift->riftPartner;
    ASSERT_TRUE(companion);
    auto push = cast(SpellEntity::PUSH, 60.f, 130.f);
    auto ball = cast(SpellEntity::BALL_LIGHTNING, 360.f, 40.f);
    auto swarm = cast(SpellEntity::FLOATER_SWARM, 392.f, 120.f);
    auto wave = cast(SpellEntity::SHOCKWAVE, 200.f, GROUND_Y - 24.f);
    auto blast = cast(SpellEntity::EXPLOSION, 104.f, GROUND_Y - 32.f);
    step();

    // Then each is shown at a later moment of its life, as its step would leave it.
    // The rift half way open: 210 x 16 round its centre, with streaks along its span.
    for (const auto& half : { rift, companion }) {
        half->width = 210.f;
        half->height = 16.f;
        half->x = riftCentre.x - 105.f;
        half->y = riftCentre.y - 8.f;
        half->riftStreaks.clear();
        for (int i = 0; i < 8; ++i) {
            const float x = half->x + 12.f + 26.f * static_cast<float>(i);
            const float s = (1.f - std::cos(2.f * 3.14159f * (x - half->x) / 210.f)) / 2.f;
            half->riftStreaks.push_back(SpellEntity::RiftStreak { x, riftCentre.y - 16.f + 4.f * static_cast<float>(i),
                std::clamp(s, 0.25f, 1.f), 1.f, 10.f * static_cast<float>(i % 3) - 10.f,
                sf::Color(255, 255, 255, static_cast<std::uint8_t>(255.f * (1.f - s))) });
        }
    }
    // The push at stage 3: a 40-pixel circle round the same centre.
    push->width = push->height = 40.f;
    push->x = 40.f;
    push->y = 110.f;
    push->stage = 3;
    // The ball lightning with half its time gone.
    ball->timer = 120;
    // The swarm grown to 16 x 16.
    swarm->width = swarm->height = 16.f;
    // Three images of the wave's trail along the floor.
    wave->trail.clear();
    for (int i = 0; i < 3; ++i) {
        auto image = std::make_unique<Sprite>("fx/shockwave.png", 40, 40, 4, 1, 0.f, 0.f, false, false, wave);
        image->setOrigin(20.f, 40.f);
        image->setFrame(i);
        image->setPosition(170.f + 20.f * static_cast<float>(i), GROUND_Y);
        wave->trail.push_back(SpellEntity::TrailImage { std::move(image), i });
    }
    // The explosion held on its frame while the test draws it again and again.
    blast->sprite->setTicksPerFrame(1000);

    shoot(
        "spell-gallery", { rift.get(), companion.get(), push.get(), ball.get(), swarm.get(), wave.get(), blast.get() });
    const auto over = [&](const Mask& drawn, sf::Vector2f topLeft, sf::Vector2f bottomRight, const char* what) {
        ASSERT_GT(drawn.count(), 0) << what;
        EXPECT_GE(static_cast<float>(drawn.left), onScreen(topLeft).x - 2.f) << what;
        EXPECT_GE(static_cast<float>(drawn.top), onScreen(topLeft).y - 2.f) << what;
        EXPECT_LE(static_cast<float>(drawn.right), onScreen(bottomRight).x + 2.f) << what;
        EXPECT_LE(static_cast<float>(drawn.bottom), onScreen(bottomRight).y + 2.f) << what;
    };
    // The rift spans its width; its streaks may stray a frame's height (64) round their places.
    const Mask front = shoot("", { rift.get() });
    over(front, sf::Vector2f(rift->x - 32.f, rift->y - 40.f), sf::Vector2f(rift->x + 242.f, rift->y + 64.f), "rift");
    EXPECT_GT(front.width(), 0.9f * 210.f * ZOOM) << "the whole span";
    const Mask back = shoot("", { companion.get() });
    over(
        back, sf::Vector2f(rift->x - 32.f, rift->y - 40.f), sf::Vector2f(rift->x + 242.f, rift->y + 64.f), "companion");
    over(shoot("", { push.get() }), sf::Vector2f(39.f, 109.f), sf::Vector2f(81.f, 151.f), "push ring");
    EXPECT_NEAR(shoot("", { push.get() }).width(), 41.5f * ZOOM, 2.f * ZOOM) << "a ring as wide as the push";
    over(shoot("", { ball.get() }), ball->getCenter() - sf::Vector2f(16.f, 16.f),
        ball->getCenter() + sf::Vector2f(16.f, 16.f), "ball lightning");
    over(shoot("", { swarm.get() }), sf::Vector2f(swarm->x, swarm->y), sf::Vector2f(swarm->x + 16.f, swarm->y + 16.f),
        "swarm");
    over(shoot("", { wave.get() }), sf::Vector2f(150.f, GROUND_Y - 40.f), sf::Vector2f(230.f, GROUND_Y), "shockwave");
    // The explosion stands on the bottom of its box, centred on it.
    const Mask boom = shoot("", { blast.get() });
    over(boom, sf::Vector2f(blast->x, blast->y), sf::Vector2f(blast->x + 32.f, GROUND_Y), "explosion");
    EXPECT_NEAR(static_cast<float>(boom.bottom), onScreen(sf::Vector2f(0.f, GROUND_Y)).y, 3.f * ZOOM);
    EXPECT_NEAR(boom.boxCentre().x, onScreen(blast->getCenter()).x, 2.f * ZOOM);
}

} // namespace
