// The rift, the swarms and the meteor marker through the local game's entity pass.
#include "SpellBeamsWorld.h"

#include "../resources/AudioFixture.h"
#include "resources/audio/ESound.h"

#include "monsters/FloaterHooks.h"
#include "objects/FloatingTileRaise.h"
#include "objects/Platform.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A wide hall: 40 x 10 tiles, floor at row 9.
const std::vector<std::string> WIDE = {
    "########################################",
    "#......................................#",
    "#......................................#",
    "#......................................#",
    "#......................................#",
    "#......................................#",
    "#......................................#",
    "#......................................#",
    "#......................................#",
    "########################################",
};

// A floating tile, two slots wide, that stays where it is put.
struct StillTile : Platform {
    StillTile(float px, float py)
        : Platform(px, py, 32.f, 16.f, Platform::FLOATING_TILE)
    {
        // Raised tiles are put at y 144, in the solid floor row itself. Without tile collision
        // they keep the exact place the maker was given, which the tests compare.
        collidesWithTiles = false;
    }
    // With no behaviour of its own, the velocity read after a step is what the rift gave it.
    void step() override { }
    void draw(sf::RenderTarget&) override { }
    void doCollision(const std::shared_ptr<Entity>&) override { }
};

// A floater that hovers and remembers its swarm.
struct StillFloater : Entity {
    // The link back is weak, so a floater does not keep its swarm alive. The position is the top
    // left corner, which is why its centre is 4 pixels further on.
    StillFloater(float px, float py, std::weak_ptr<Entity> from)
        : Entity(px, EntityType::GOBLIN, py, 8.f, 8.f)
        , swarm(std::move(from))
    {
        collidesWithTiles = false;
    }
    void step() override { }
    void draw(sf::RenderTarget&) override { }
    void doCollision(const std::shared_ptr<Entity>&) override { }
    std::weak_ptr<Entity> swarm;
};

// Installs the floating tile and floater makers for one test, and puts back the ones the game installed for the
// tests after it.
class SpellRiftTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The setter hands back the maker it replaces, which is kept for TearDown.
        gameTileMaker = setFloatingTileMaker([](float px, float py) { return std::make_shared<StillTile>(px, py); });
        // Read before the set below overwrites it; these hooks are saved by a separate call.
        gameFloaterHooks = FloaterHooks::get();
        FloaterHooks::set({ .make = [](float px, float py, const std::shared_ptr<Entity>& swarm) {
            return std::make_shared<StillFloater>(px, py, swarm);
        } });
    }
    void TearDown() override
    {
        setFloatingTileMaker(std::move(gameTileMaker));
        FloaterHooks::set(std::move(gameFloaterHooks));
    }
    FloatingTileMaker gameTileMaker;
    FloaterHooks gameFloaterHooks;

    // A main rift with its companion: the main rift's set-up makes the companion and a 26-slot record.
    static std::shared_ptr<SpellEntity> rift(SpellWorld& world, float cx, float cy, bool pulling)
    {
        auto main = world.cast(SpellEntity::DIMENSION_RIFT, cx, cy, pulling);
        // EXPECT rather than ASSERT: a failing ASSERT returns without a value, which does not
        // compile in a function that returns the rift.
        EXPECT_NE(main->riftPartner, nullptr);
        return main;
    }

    // Collects the tiles anew at each call, so a list taken earlier does not show tiles raised
    // since.
    static std::vector<std::shared_ptr<StillTile>> tiles(const SpellWorld& world) { return world.all<StillTile>(); }
};

} // namespace

TEST_F(SpellRiftTest, ARiftOpensOver600StepsAroundItsCentre)
{
    SpellWorld world(WIDE);
    auto main = rift(world, 320.f, 60.f, true);
    struct Case {
        int ticks;
        float width;
        float height;
    };
    // Steps already played. Tick 300 is the 301st step, so the loop plays 301, then 300, then 100
    // steps.
    int done = 0;
    // Half the time gives an eighth of the size, 420 / 8 = 52.5 and 32 / 8 = 4: the size follows
    // the cube of the time. Tick 700 shows that it holds after 600.
    for (const Case& c : { Case { 300, 52.5f, 4.f }, Case { 600, 420.f, 32.f }, Case { 700, 420.f, 32.f } }) {
        // The step with ticks t sizes the rift by t.
        world.play(c.ticks + 1 - done);
        done = c.ticks + 1;
        for (const auto& half : { main, main->riftPartner }) {
            EXPECT_NEAR(half->width, c.width, 1e-3f) << c.ticks << " " << half->riftCompanion;
            EXPECT_NEAR(half->height, c.height, 1e-3f) << c.ticks;
            // The cast point is a corner, so the centre lies half a pixel beyond it, and the rift
            // must grow evenly to both sides to keep it there.
            EXPECT_NEAR(half->getCenterX(), 320.5f, 1e-3f) << c.ticks;
            EXPECT_NEAR(half->getCenterY(), 60.5f, 1e-3f) << c.ticks;
        }
    }
    EXPECT_FALSE(main->dead) << "nothing in its step ends it";
}

TEST_F(SpellRiftTest, ARaisingRiftLiftsATileEvery30StepsOnceWideAndAPullingRiftNone)
{
    for (const bool pulling : { false, true }) {
        SpellWorld world(WIDE);
        auto main = rift(world, 320.f, 60.f, pulling);
        // Plays ticks 0 to 269. A tile is due on every 30th tick, but at 240 the width is 420 x
        // 0.4 x 0.4 x 0.4 = 26.88, still too narrow; 270, at about 38, is the first that counts.
        world.play(270);
        EXPECT_TRUE(tiles(world).empty()) << "not wider than 32 pixels before step 255";
        world.play(1);
        EXPECT_EQ(tiles(world).size(), pulling ? 0u : 1u);
        world.play(90);
        const auto raised = tiles(world);
        ASSERT_EQ(raised.size(), pulling ? 0u : 4u) << "at ticks 270, 300, 330 and 360";
        for (const auto& tile : raised) {
            // On the ground under the span, at a slot of its own.
            EXPECT_FLOAT_EQ(tile->y, 144.f);
            // The bounds are those of the full 420 pixel span, not of the rift's width at that
            // moment.
            EXPECT_GE(tile->x, 320.5f - 210.f);
            EXPECT_LE(tile->x + tile->width, 320.5f + 210.f);
            // Slots start every 16 pixels from the span's left end, 110.5. The 26th would start at
            // 510.5 and its 32 pixel tile would end at 542.5, past 530.5, so it is moved in to
            // 498.5. These values are exact in a float, so comparing the remainder with 0 works.
            EXPECT_TRUE(std::fmod(tile->x - (320.5f - 210.f), 16.f) == 0.f || tile->x == 530.5f - 32.f) << tile->x;
        }
        for (std::size_t i = 0; i < raised.size(); ++i) {
            for (std::size_t j = i + 1; j < raised.size(); ++j)
                EXPECT_NE(raised[i]->x, raised[j]->x);
        }
        // The record on the main rift must agree with the tiles in the world: one flag for each
        // tile raised.
        int used = 0;
        for (const bool slot : main->platformSlots)
            used += slot ? 1 : 0;
        EXPECT_EQ(used, pulling ? 0 : 4);
    }
}

TEST_F(SpellRiftTest, RaisedTilesUseEverySlotOnceThenStartOverAndStayWithinTheSpan)
{
    SpellWorld world(WIDE);
    auto main = rift(world, 320.f, 60.f, false);
    // 271 steps reach tick 270 and the first tile; 25 more intervals of 30 bring the count to 26,
    // one for each slot.
    world.play(271 + 25 * 30);
    ASSERT_EQ(tiles(world).size(), 26u);
    for (const bool slot : main->platformSlots)
        EXPECT_TRUE(slot);
    // Every slot once; the rightmost is moved in so that the tile ends at the span's end.
    std::vector<float> xs;
    for (const auto& tile : tiles(world))
        xs.push_back(tile->x);
    // Sorted so that the check does not depend on the order in which the slots were picked.
    std::sort(xs.begin(), xs.end());
    for (std::size_t i = 0; i < 25; ++i)
        EXPECT_FLOAT_EQ(xs[i], 110.5f + 16.f * static_cast<float>(i));
    // Only 4 pixels right of the tile before it, which starts at 494.5, because this one was moved
    // in.
    EXPECT_FLOAT_EQ(xs[25], 530.5f - 32.f);

    // One interval more raises the 27th tile. It finds no free slot, so the flags are cleared and
    // only its own is set again.
    world.play(30);
    int used = 0;
    for (const bool slot : main->platformSlots)
        used += slot ? 1 : 0;
    EXPECT_EQ(used, 1) << "all used: the flags start over";
}

TEST_F(SpellRiftTest, APullingRiftDrawsFloatingTilesOntoItsLineAndBackIntoItsSpan)
{
    SpellWorld world(WIDE);
    auto main = rift(world, 320.f, 60.f, true);
    // Ends with tick 600, so the rift has its full size and covers y 44.5 to 76.5.
    world.play(601);
    // The rift: x 110.5 to 530.5, centre line y 60.5.
    struct Case {
        const char* name;
        float x, y;
        float fx, fy;
    };
    // The tiles are 32 x 16, so y 52.5 puts a tile's centre on the line at 60.5 and leaves no
    // vertical pull. The tiles at y 100 and y 20 do not touch the rift, so they show the pull
    // without the lift.
    const Case cases[] = {
        { "below the line", 300.f, 100.f, 0.f, -0.1f },
        { "above the line", 300.f, 20.f, 0.f, 0.1f },
        // This one overlaps the rift, whose lift (its contact) adds 0.1 x 0.775 upwards: the tile's bottom
        // lies a quarter of the rift's height above the rift's bottom.
        { "on the line", 300.f, 52.5f, 0.f, -0.1f - 0.0775f },
        { "left of the span", 70.5f, 52.5f, 0.1f, 0.f },
        { "past the right end", 540.5f, 52.5f, -0.1f, 0.f },
    };
    for (const Case& c : cases) {
        auto tile = world.add(std::make_shared<StillTile>(c.x, c.y));
        // A single step, so the velocity is one step's pull and not a sum.
        world.play(1);
        EXPECT_NEAR(tile->vx, c.fx, 1e-5f) << c.name;
        EXPECT_NEAR(tile->vy, c.fy, 1e-5f) << c.name;
        // The tile is taken out before the next case, which must have the rift to itself.
        tile->dead = true;
        world.play(1);
    }
}

TEST_F(SpellRiftTest, OnAClientTheRiftOpensAndTheSwarmGrowsButNeitherMakesAnything)
{
    SpellWorld world(WIDE);
    // Set before the cast, because the rift's set-up already depends on it when it decides about
    // the companion.
    world.level->isClientSide = true;
    auto main = world.cast(SpellEntity::DIMENSION_RIFT, 320.f, 60.f, false);
    EXPECT_EQ(main->riftPartner, nullptr) << "a client copy makes no companion: the server sends its own";
    // What the server's state brings: the companion's copy, linked to the main rift.
    auto companion = std::make_shared<SpellEntity>(SpellEntity::DIMENSION_RIFT, 0, 320.f, 60.f, false, nullptr);
    // Marked before it joins the level, so that it never takes a step as a main rift.
    companion->riftCompanion = true;
    world.add(companion);
    main->riftPartner = companion;
    auto swarm = world.cast(SpellEntity::FLOATER_SWARM, 200.f, 60.f);
    swarm->floaterCount = 5;
    // The client's own way of stepping. 301 steps end with tick 300, late enough that a server's
    // rift would have raised tiles at 270 and 300 and its swarm would have released all five
    // floaters, so the empty lists below mean something.
    world.interpolate(301);
    EXPECT_NEAR(main->width, 52.5f, 1e-3f);
    EXPECT_NEAR(main->riftPartner->width, 52.5f, 1e-3f);
    EXPECT_FALSE(main->riftStreaks.empty()) << "its wind streaks are drawn on the client";
    EXPECT_TRUE(tiles(world).empty()) << "the server raises the tiles";
    EXPECT_TRUE(swarm->floaters.empty()) << "the server releases the floaters";
    EXPECT_TRUE(world.all<StillFloater>().empty());
    EXPECT_FALSE(swarm->dead) << "nor does the client end the swarm";
}

TEST_F(SpellRiftTest, AFloaterSwarmReleasesItsFloatersEvenlyAndFollowsItsAnchorTillTheyAreGone)
{
    struct Case {
        int count;
        std::vector<unsigned int> releasedAt;
    };
    // The releases are spread over 60 ticks from tick 60: every 12 for five floaters, every 6 for
    // ten. The first comes at 61 instead of 60.
    const Case cases[] = {
        { 5, { 61, 72, 84, 96, 108 } },
        { 10, { 61, 66, 72, 78, 84, 90, 96, 102, 108, 114 } },
    };
    for (const Case& c : cases) {
        SpellWorld world(WIDE);
        auto swarm = world.cast(SpellEntity::FLOATER_SWARM, 200.f, 60.f);
        swarm->floaterCount = c.count;
        std::vector<unsigned int> releasedAt;
        for (int step = 0; step < 180; ++step) {
            const std::size_t before = swarm->floaters.size();
            // Read before the step, so that it is the tick the step runs with.
            const unsigned int ticks = swarm->ticks;
            world.play(1);
            // Adds an entry for each new floater, so two released in one step would show up as a
            // repeated tick.
            for (std::size_t i = before; i < swarm->floaters.size(); ++i)
                releasedAt.push_back(ticks);
        }
        EXPECT_EQ(releasedAt, c.releasedAt) << c.count;
        const auto floaters = world.all<StillFloater>();
        ASSERT_EQ(floaters.size(), static_cast<std::size_t>(c.count));
        EXPECT_EQ(floaters[0]->swarm.lock(), swarm);
        // The maker is given the swarm's centre, 200.5, as the floater's corner; half its width of
        // 8 is added to that.
        EXPECT_NEAR(floaters[0]->getCenterX(), 200.5f + 4.f, 1e-3f) << "made at the swarm's centre";
        EXPECT_FLOAT_EQ(swarm->width, 1.f) << "shrunk back after growing to 16";
    }
}

TEST_F(SpellRiftTest, AFollowingSwarmMovesByItsDistanceAndEndsWhenItsFloatersAreGone)
{
    struct Case {
        float distance;
        float speed;
    };
    // Far away the speed is held at 1; at 10 pixels it is down to 0.4, and on the anchor the swarm
    // rests.
    for (const Case& c : { Case { 100.f, 1.f }, Case { 10.f, 0.4f }, Case { 0.f, 0.f } }) {
        SpellWorld world(WIDE);
        auto swarm = world.cast(SpellEntity::FLOATER_SWARM, 200.f, 60.f);
        // Ticks 0 to 179 cover the growing and the release of the single floater; the next step is
        // the first that follows the anchor.
        world.play(180);
        ASSERT_EQ(swarm->floaters.size(), 1u);
        // Measured from the centre at this moment, so the distance is exact. Only x differs,
        // though the check below takes the speed's length and not its direction.
        swarm->anchorX = swarm->getCenterX() + c.distance;
        swarm->anchorY = swarm->getCenterY();
        world.play(1);
        EXPECT_NEAR(std::hypot(swarm->vx, swarm->vy), c.speed, 1e-5f) << c.distance;
        EXPECT_FALSE(swarm->dead);
        for (const auto& floater : world.all<StillFloater>())
            floater->dead = true;
        world.play(2); // the floaters leave the world, then the swarm sees them gone
        EXPECT_TRUE(swarm->dead) << "killed once its floaters are gone";
    }

    // Floaters all gone before step 180: the swarm is killed on step 180.
    SpellWorld world(WIDE);
    auto swarm = world.cast(SpellEntity::FLOATER_SWARM, 200.f, 60.f);
    // Late enough for the one floater to have been released, early enough for it to be gone before
    // tick 180.
    world.play(130);
    for (const auto& floater : world.all<StillFloater>())
        floater->dead = true;
    // That makes 180 steps, the last with tick 179: an empty swarm still waits out this phase, and
    // the following step ends it.
    world.play(50);
    EXPECT_FALSE(swarm->dead);
    world.play(1);
    EXPECT_TRUE(swarm->dead);
}

TEST_F(SpellRiftTest, ACultistSwarmNarrowsItsRingAsProjectilesAreLostAndKeepsTheirSlots)
{
    SpellWorld world(WIDE);
    auto swarm = world.cast(SpellEntity::CULTIST_SWARM, 300.f, 60.f);
    std::vector<std::shared_ptr<Projectile>> ring;
    // What filling the swarm does: six projectiles held by the swarm, each linked back to it.
    for (int j = 0; j < 6; ++j) {
        ring.push_back(world.fire(Projectile::CULTIST, 300.f, 60.f, 0.f, 0.f, 1));
        // The link runs both ways. The swarm's entries are weak, so the world and the ring here
        // are what keep the projectiles alive.
        ring.back()->cultistLink = swarm;
        swarm->swarmProjectiles.push_back(ring.back());
    }
    swarm->swarmMaxRadius = 40.f;
    // Starting at the full radius leaves nothing to grow, so the first step only turns the ring.
    swarm->cultistProjectilesRadius = 40.f;
    world.play(1);
    EXPECT_FLOAT_EQ(swarm->cultistProjectilesRadius, 40.f);
    EXPECT_FLOAT_EQ(swarm->swarmAngle, 0.01f) << "a ring that holds turns";

    // Three lost: the ring narrows towards 20 by 5 % of the difference a step, and goes on turning.
    for (const int j : { 1, 3, 5 }) {
        ring[static_cast<std::size_t>(j)]->dead = true;
        ring[static_cast<std::size_t>(j)]->removeWhenDead = true;
        // Drops the test's own pointer. While it is held, the swarm's weak entry cannot expire and
        // the loss would go unnoticed.
        ring[static_cast<std::size_t>(j)].reset();
    }
    world.play(1); // they leave the world at the end of this pass
    world.play(1);
    ASSERT_TRUE(swarm->swarmProjectiles[1].expired());
    // Three of six left give a target of 40 x 3 / 6 = 20, and 5 % of the 20 between is 1.
    EXPECT_FLOAT_EQ(swarm->cultistProjectilesRadius, 39.f);
    world.play(1);
    // The difference is now 39 - 20 = 19, and 5 % of it is 0.95.
    EXPECT_FLOAT_EQ(swarm->cultistProjectilesRadius, 39.f - 0.95f);
    // Four steps at 0.01 each: the turning did not pause while the ring narrowed.
    EXPECT_NEAR(swarm->swarmAngle, 0.04f, 1e-6f);

    // The remaining three fly to the slots of entries 0, 2 and 4: 0, 120 and 240 degrees round the ring.
    world.play(1);
    const float r = swarm->cultistProjectilesRadius;
    const float pi = 3.14159265f;
    for (const int j : { 0, 2, 4 }) {
        const auto& projectile = ring[static_cast<std::size_t>(j)];
        // Still 60 degrees an entry, as with six: lost entries stay in the list as expired ones,
        // so the others keep their index and with it their angle.
        const float a = static_cast<float>(j) * pi / 3.f + swarm->swarmAngle;
        const sf::Vector2f slot(swarm->x + r * std::cos(a), swarm->y + r * std::sin(a));
        const sf::Vector2f velocity(projectile->vx, projectile->vy);
        // Taking the velocity off the centre gives the place the projectile flew from this step,
        // and the aim is judged from there.
        const sf::Vector2f toSlot = slot - (projectile->getCenter() - velocity);
        // The cross product over the distance is the part of the velocity across the way to the
        // slot, which is 0 when it flies straight along that line.
        const float cross = toSlot.x * velocity.y - toSlot.y * velocity.x;
        EXPECT_NEAR(cross / std::hypot(toSlot.x, toSlot.y), 0.f, 1e-3f) << j;
        // The cross product is also 0 when flying directly away; a positive dot product rules that
        // out.
        EXPECT_GT(toSlot.x * velocity.x + toSlot.y * velocity.y, 0.f) << j;
        EXPECT_EQ(projectile->timer, 60) << "its life renewed while the swarm holds it";
    }

    // All gone: the swarm ends. An empty swarm never ends by itself.
    for (const int j : { 0, 2, 4 }) {
        ring[static_cast<std::size_t>(j)]->dead = true;
        ring[static_cast<std::size_t>(j)]->removeWhenDead = true;
    }
    world.play(1);
    // Between the two steps: the first takes the projectiles out of the world, this releases the
    // last owners, and the second lets the swarm find every entry expired.
    ring.clear();
    world.play(1);
    EXPECT_TRUE(swarm->dead);

    // Never filled, which differs from filled and then emptied: only the latter ends a swarm.
    auto empty = world.cast(SpellEntity::CULTIST_SWARM, 100.f, 60.f);
    world.play(300);
    EXPECT_FALSE(empty->dead);
}

TEST_F(SpellRiftTest, AMeteorMarkerMadeInTheGroundMovesUpOntoTheTileSurface)
{
    struct Case {
        float y;
        float settled;
    };
    // 48 x 12: a centre inside the floor (row 9, from y 144) rises to sit on it; one in the air stays.
    for (const Case& c : { Case { 140.f, 144.f - 6.f }, Case { 150.f, 144.f - 6.f }, Case { 100.f, 100.f } }) {
        SpellWorld world(WIDE);
        auto marker = world.cast(SpellEntity::METEOR_MARKER, 100.f, c.y);
        world.play(1);
        EXPECT_FLOAT_EQ(marker->y, c.settled) << c.y;
        // With the step above this makes 74, the last one on which the marker is alive.
        world.play(73);
        EXPECT_FALSE(marker->dead);
        world.play(1);
        EXPECT_TRUE(marker->dead) << "75 steps of life";
    }
}

class SpellRiftSoundTest : public AudioFixture { };

TEST_F(SpellRiftSoundTest, TheVortexAndTheRumbleFadeInAPullingRiftOnlyHasTheVortexAServerNeither)
{
    const char* vortex = "enemy/actFinal/final_boss2_vortexwind_loop.wav";
    const char* rumble = "rumble_loop1.wav";
    // Both sounds must be on disk and loaded before the rift is cast, or the cases that expect a
    // loop would have nothing to play.
    writeSound(vortex);
    writeSound(rumble);
    loadInline({ task(Task::SOUND, vortex), task(Task::SOUND, rumble) });

    struct Case {
        bool pulling;
        bool server;
        bool vortexPlays;
        bool rumblePlays;
    };
    for (const Case& c :
        { Case { false, false, true, true }, Case { true, false, true, false }, Case { false, true, false, false } }) {
        SpellWorld world(WIDE);
        world.level->isServerSide = c.server;
        auto main = world.cast(SpellEntity::DIMENSION_RIFT, 320.f, 60.f, c.pulling);
        world.play(1);
        // The vortex sits in loopSound2 and the rumble in loopSound, which stays empty for a
        // pulling rift.
        EXPECT_EQ(main->loopSound2 != nullptr, c.vortexPlays) << c.pulling << c.server;
        EXPECT_EQ(main->loopSound != nullptr, c.rumblePlays) << c.pulling << c.server;
        // On the server there is no sound to look at, so the pointer is tested first here and in
        // the loops below.
        if (main->loopSound2) {
            EXPECT_FLOAT_EQ(main->loopSound2->volumeFactor, 0.f) << "it starts silent";
        }
        world.play(10);
        for (const auto& sound : { main->loopSound, main->loopSound2 }) {
            if (sound) {
                EXPECT_NEAR(sound->volumeFactor, 0.01f, 1e-5f) << "0.001 a step";
                EXPECT_FLOAT_EQ(sound->x, main->getCenterX());
            }
        }
        // At 0.001 a step 0.4 takes 400 steps. Together with the ten before, these 500 would give
        // 0.51 without the limit.
        world.play(500);
        for (const auto& sound : { main->loopSound, main->loopSound2 }) {
            if (sound) {
                EXPECT_FLOAT_EQ(sound->volumeFactor, 0.4f) << "up to 0.4";
            }
        }
        world.clear();
    }
}
