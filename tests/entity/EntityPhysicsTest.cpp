/*
 * Checks how a single entity meets tiles, other entities, rays, points and lines of sight, by
 * calling the entity's own methods on small tile maps without an entity pass. Most tests are
 * tables: a case gives a start state, one method runs, and the position, velocity, contact flags
 * and contact bits are compared. Because no pass runs, whatever a pass would have prepared, such
 * as resting links or the hit box's displacement, is set by hand first. Entities in resting links
 * hold each other alive, so tests that create carriers hand them to the fixture, which detaches
 * them at the end.
 */
#include "entity/EntityTestSupport.h"

#include "level/Level.h"
#include "level/TileGridSupport.h"
#include "support/TempFolderTest.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

class EntityPhysicsTest : public TempFolderTest {
protected:
    // Resting links are strong both ways; leaving the world breaks them, as the entity pass does.
    void TearDown() override
    {
        // Dropping the shared pointers would not be enough: a carrier and its rider would keep
        // each other alive.
        for (const auto& e : leaveAtEnd)
            e->setLevel(nullptr);
        TempFolderTest::TearDown();
    }
    // Returns the same pointer it stores, so it can be wrapped around the creation. The tests
    // track the carrier, which is one end of each link.
    template <typename T> std::shared_ptr<T> track(std::shared_ptr<T> e)
    {
        leaveAtEnd.push_back(e);
        return e;
    }
    std::vector<std::shared_ptr<Entity>> leaveAtEnd;
};

// A carrier that records what lands on it.
struct Carrier : TestEntity {
    // Its top at y = 12 makes a 16 pixel high entity placed at y = 0 overlap it by 4, the depth
    // the landing tests rely on. It must be marked as a carrier or nothing would come to rest on
    // it.
    Carrier()
        : TestEntity(EntityType::DOODAD, 0.f, 12.f, 16.f, 16.f)
    {
        carriesRestingChildren = true;
        solid = true;
    }
    // Keeps each call, so the number of entries tells a new landing from a contact that merely
    // continues.
    void onLandedUpon(sf::Vector2f velocity) override { landings.push_back(velocity); }
    std::vector<sf::Vector2f> landings;
};

// Each string is a row of tiles of 16 pixels, '#' is solid and '.' is free. The floor starts at
// row 5, so its top is at y = 80.
const std::vector<std::string> floorMap
    = { "........", "........", "........", "........", "........", "########", "########", "########" };
// The wall is column 4, so its left face is at x = 64.
const std::vector<std::string> wallRightMap
    = { "....#...", "....#...", "....#...", "....#...", "....#...", "....#...", "....#...", "....#..." };
// The wall is column 3, and the face that stops a move to the left is its right one, at x = 64.
const std::vector<std::string> wallLeftMap
    = { "...#....", "...#....", "...#....", "...#....", "...#....", "...#....", "...#....", "...#...." };
// The lower face of the ceiling is at y = 16.
const std::vector<std::string> ceilingMap
    = { "########", "........", "........", "........", "........", "........", "........", "........" };
// '-' is a platform: its top at y = 80 holds what falls on it and lets through what rises.
const std::vector<std::string> platformMap
    = { "........", "........", "........", "........", "........", "--------", "........", "........" };
// One platform tile in column 2, from x = 32 to x = 48, for testing which columns a box covers.
const std::vector<std::string> singlePlatformMap
    = { "........", "........", "........", "........", "........", "..-.....", "........", "........" };

// Serves both as start state and as expected result. In an expected result w and h just repeat the
// start and are not compared.
struct Motion {
    float x;
    float y;
    float w;
    float h;
    float vx;
    float vy;
};

struct Contacts {
    bool onGround;
    bool hitCeiling;
    bool hitWallLeft;
    bool hitWallRight;
    bool onPlatform;
};

struct FaceCase {
    const char* name;
    // Points to one of the constant maps above, so many cases can share a map without copying it.
    const std::vector<std::string>* map;
    Motion start;
    bool dropThrough;
    float gravity;
    Motion expected;
    Contacts contacts;
    // One bit for each side touched: 1 for a wall on the right, 2 for a ceiling, 4 for a wall on
    // the left, 8 for a floor or platform. Sides add up, so 10 is ceiling and floor.
    std::uint8_t sides;
};

// ---- Per-step tile correction --------------------------------------------------------------------------------------

TEST_F(EntityPhysicsTest, ResolveTileCollisionsFollowsTheFaceTable)
{
    // In the first row the lower edge is 71 + 12 = 83, which is 3 below the floor's top, so y
    // becomes 68. The 16 pixel row has its edge at 100, 20 past the face, and is left alone. In
    // the boundary row the right edge 24 + 8 = 32 falls exactly on column 2, whose platform then
    // carries it. In the dropped 0.1 row nothing moves and no flag is set, yet bit 1 is reported.
    const FaceCase cases[] = {
        { "lands on a floor", &floorMap, { 20, 71, 8, 12, 0, 3 }, false, 0.16f, { 20, 68, 8, 12, 0, 0 },
            { true, false, false, false, false }, 8 },
        { "stops at a wall on the right", &wallRightMap, { 58, 40, 8, 12, 2, 0 }, false, 0.16f, { 56, 40, 8, 12, 0, 0 },
            { false, false, false, true, false }, 1 },
        { "stops at a wall on the left", &wallLeftMap, { 62, 40, 8, 12, -2, 0 }, false, 0.16f, { 64, 40, 8, 12, 0, 0 },
            { false, false, true, false, false }, 4 },
        { "hits a ceiling", &ceilingMap, { 20, 14, 8, 12, 0, -2 }, false, 0.16f, { 20, 16, 8, 12, 0, 0 },
            { false, true, false, false, false }, 2 },
        { "lands on a platform", &platformMap, { 20, 71, 8, 12, 0, 3 }, false, 0.16f, { 20, 68, 8, 12, 0, 0 },
            { true, false, false, false, true }, 8 },
        { "passes up through a platform", &platformMap, { 20, 71, 8, 12, 0, -3 }, false, 0.16f,
            { 20, 71, 8, 12, 0, -3 }, { false, false, false, false, false }, 0 },
        { "drops through a platform", &platformMap, { 20, 71, 8, 12, 0, 3 }, true, 0.16f, { 20, 71, 8, 12, 0, 3 },
            { false, false, false, false, false }, 0 },
        { "right edge on a tile boundary covers the next column", &singlePlatformMap, { 24, 71, 8, 12, 0, 3 }, false,
            0.16f, { 24, 68, 8, 12, 0, 0 }, { true, false, false, false, true }, 8 },
        { "a face 16 or more pixels away is never used", &floorMap, { 20, 88, 8, 12, 0, 3 }, false, 0.16f,
            { 20, 88, 8, 12, 0, 3 }, { false, false, false, false, false }, 0 },
        { "a horizontal 0.1 is dropped under the usual gravity", &wallRightMap, { 56.1f, 40, 8, 12, 1, 0 }, false,
            0.16f, { 56.1f, 40, 8, 12, 1, 0 }, { false, false, false, false, false }, 1 },
        { "a horizontal 0.1 is applied under low gravity", &wallRightMap, { 56.1f, 40, 8, 12, 1, 0 }, false, 0.05f,
            { 56, 40, 8, 12, 0, 0 }, { false, false, false, true, false }, 1 },
        { "a vertical 0.1 is applied", &floorMap, { 20, 68.1f, 8, 12, 0, 1 }, false, 0.16f, { 20, 68, 8, 12, 0, 0 },
            { true, false, false, false, false }, 8 },
    };
    for (const FaceCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto level = makeTileLevel(*c.map);
        // Part of the case, since it decides whether a sideways correction of 0.1 is applied:
        // dropped at 0.16, applied at 0.05.
        level->gravity = c.gravity;
        auto e = std::make_shared<TestEntity>(EntityType::DOODAD, c.start.x, c.start.y, c.start.w, c.start.h);
        e->setLevel(level.get());
        e->vx = c.start.vx;
        e->vy = c.start.vy;
        e->dropThroughPlatforms = c.dropThrough;
        // All four start as true, so an expected false shows that the call clears old contacts as
        // well as setting new ones.
        e->onGround = e->hitCeiling = e->hitWallLeft = e->hitWallRight = true;

        e->resolveTileCollisions();

        // Positions get a tolerance because values such as 56.1 have no exact float form.
        // Velocities are either kept or set to zero, so they are compared exactly.
        EXPECT_NEAR(e->x, c.expected.x, 1e-4f);
        EXPECT_NEAR(e->y, c.expected.y, 1e-4f);
        EXPECT_EQ(e->vx, c.expected.vx);
        EXPECT_EQ(e->vy, c.expected.vy);
        EXPECT_EQ(e->onGround, c.contacts.onGround);
        EXPECT_EQ(e->hitCeiling, c.contacts.hitCeiling);
        EXPECT_EQ(e->hitWallLeft, c.contacts.hitWallLeft);
        EXPECT_EQ(e->hitWallRight, c.contacts.hitWallRight);
        EXPECT_EQ(e->onPlatform, c.contacts.onPlatform);
        EXPECT_EQ(e->tileContactSides, c.sides);
    }
}

TEST_F(EntityPhysicsTest, ResolveTileCollisionsWithoutALevelDoesNothing)
{
    auto e = std::make_shared<TestEntity>(EntityType::DOODAD, 5.f, 6.f, 8.f, 8.f);
    e->vy = 3.f;
    // Set beforehand to show that without a level the call does not even clear the flags.
    e->onGround = true;
    e->resolveTileCollisions();
    EXPECT_EQ(e->y, 6.f);
    EXPECT_EQ(e->vy, 3.f);
    EXPECT_TRUE(e->onGround);
}

TEST_F(EntityPhysicsTest, BouncingEntitiesReflectTheirVelocity)
{
    auto level = makeTileLevel(floorMap);
    auto e = std::make_shared<TestEntity>(EntityType::DOODAD, 20.f, 71.f, 8.f, 12.f);
    e->setLevel(level.get());
    e->bounces = true;
    e->bounceFactorY = 0.5f;
    e->vy = 4.f;
    e->resolveTileCollisions();
    EXPECT_EQ(e->y, 68.f);
    // The speed is turned round and scaled by the factor: 4 becomes -4 * 0.5 = -2. A bounce still
    // counts as a contact, so onGround is set although the entity is moving away.
    EXPECT_EQ(e->vy, -2.f);
    EXPECT_TRUE(e->onGround);

    auto wall = makeTileLevel(wallRightMap);
    auto ball = std::make_shared<TestEntity>(EntityType::DOODAD, 58.f, 40.f, 8.f, 12.f);
    ball->setLevel(wall.get());
    ball->bounces = true;
    ball->bounceFactorX = 0.5f;
    ball->vx = 2.f;
    ball->resolveTileCollisions();
    EXPECT_EQ(ball->x, 56.f);
    // The same rule sideways, with the other factor: 2 becomes -1. The right edge was at 66, so x
    // goes back by 2 to 56.
    EXPECT_EQ(ball->vx, -1.f);
    EXPECT_TRUE(ball->hitWallRight);
}

TEST_F(EntityPhysicsTest, CarrierCorrectionTakesItsRestingChildAlong)
{
    auto level = makeTileLevel(floorMap);
    auto carrier = track(std::make_shared<Carrier>());
    carrier->x = 20.f;
    carrier->y = 71.f;
    carrier->vy = 3.f;
    carrier->setLevel(level.get());
    auto rider = std::make_shared<TestEntity>(EntityType::DOODAD, 20.f, 60.f, 8.f, 11.f);
    // Both ends of the link are set, as a landing would do. The rider has no level, so any
    // movement it shows comes from its carrier.
    carrier->restingChildren[rider] = 0;
    rider->restingParent = carrier;

    carrier->resolveTileCollisions();
    // The carrier's lower edge was at 71 + 16 = 87, so it rises 7 to 64. The rider gets the same
    // 7, from 60 to 53, and stays on top.
    EXPECT_EQ(carrier->y, 64.f);
    EXPECT_EQ(rider->y, 53.f);
}

// ---- Push-out after entity pushes ----------------------------------------------------------------------------------

struct PushCase {
    const char* name;
    const std::vector<std::string>* map;
    Motion start;
    float gravity;
    // Bits already present before the call. The push-out adds to them, unlike
    // resolveTileCollisions, which reports the contacts of its own run.
    std::uint8_t sidesBefore;
    Motion expected;
    std::uint8_t sidesAfter;
};

TEST_F(EntityPhysicsTest, PushOutOfTilesAddsContactBitsAndNeverSetsFlags)
{
    // Speed is lost only when it points into the face: the rising entity is lifted out of the
    // floor and keeps its -1. Bit 2 from before plus the floor's 8 gives 10. A sideways 0.1 is
    // dropped under the usual gravity here too, but this method then reports no bit.
    const PushCase cases[] = {
        { "out of a floor", &floorMap, { 20, 71, 8, 12, 0, 3 }, 0.16f, 0, { 20, 68, 8, 12, 0, 0 }, 8 },
        { "rising keeps its speed", &floorMap, { 20, 71, 8, 12, 0, -1 }, 0.16f, 0, { 20, 68, 8, 12, 0, -1 }, 8 },
        { "earlier bits stay", &floorMap, { 20, 71, 8, 12, 0, 3 }, 0.16f, 2, { 20, 68, 8, 12, 0, 0 }, 10 },
        { "out of a ceiling", &ceilingMap, { 20, 14, 8, 12, 0, -2 }, 0.16f, 0, { 20, 16, 8, 12, 0, 0 }, 2 },
        { "out of a wall", &wallRightMap, { 58, 40, 8, 12, 2, 0 }, 0.16f, 0, { 56, 40, 8, 12, 0, 0 }, 1 },
        { "0.1 sideways is dropped", &wallRightMap, { 56.1f, 40, 8, 12, 1, 0 }, 0.16f, 0, { 56.1f, 40, 8, 12, 1, 0 },
            0 },
        { "0.1 sideways under low gravity", &wallRightMap, { 56.1f, 40, 8, 12, 1, 0 }, 0.05f, 0,
            { 56, 40, 8, 12, 0, 0 }, 1 },
        { "out of a left wall", &wallLeftMap, { 62, 40, 8, 12, -2, 0 }, 0.16f, 0, { 64, 40, 8, 12, 0, 0 }, 4 },
        { "free space", &floorMap, { 20, 20, 8, 12, 1, 1 }, 0.16f, 0, { 20, 20, 8, 12, 1, 1 }, 0 },
    };
    for (const PushCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto level = makeTileLevel(*c.map);
        level->gravity = c.gravity;
        auto e = std::make_shared<TestEntity>(EntityType::DOODAD, c.start.x, c.start.y, c.start.w, c.start.h);
        e->setLevel(level.get());
        e->vx = c.start.vx;
        e->vy = c.start.vy;
        e->tileContactSides = c.sidesBefore;

        // The return value says whether a correction was made. In this table that matches a
        // non-zero result, because the one case with earlier bits is also pushed.
        EXPECT_EQ(e->pushOutOfTiles(), c.sidesAfter != 0);
        EXPECT_NEAR(e->x, c.expected.x, 1e-4f);
        EXPECT_NEAR(e->y, c.expected.y, 1e-4f);
        EXPECT_EQ(e->vx, c.expected.vx);
        EXPECT_EQ(e->vy, c.expected.vy);
        EXPECT_EQ(e->tileContactSides, c.sidesAfter);
        // The flags start as false on a new entity and must stay so: after this call the contact
        // shows in the bits alone.
        EXPECT_FALSE(e->onGround || e->hitCeiling || e->hitWallLeft || e->hitWallRight);
    }
}

// ---- Swept tile correction -----------------------------------------------------------------------------------------

TEST_F(EntityPhysicsTest, SweptTileCollisionStopsAFastMoverAtTheFirstFace)
{
    // A single solid tile at row 2, column 4, from x = 64 to x = 80 and y = 32 to y = 48, in the
    // path of the mover.
    const std::vector<std::string> thinWall
        = { "........", "........", "....#...", "........", "........", "........", "........", "........" };
    auto level = makeTileLevel(thinWall);
    // Moved 40 pixels this step, from x = 40 straight through the wall tile to x = 80.
    auto e = std::make_shared<TestEntity>(EntityType::PROJECTILE, 80.f, 32.f, 4.f, 4.f);
    e->setLevel(level.get());
    // The sweep takes the velocity as the distance covered this step, so the start of the path is
    // 80 - 40 = 40. At its end position the mover has already cleared the tile, which a check of
    // that place alone would not reveal.
    e->vx = 40.f;
    EXPECT_TRUE(e->sweptTileCollision());
    // The right edge stops at the tile's left face: 64 less the width of 4.
    EXPECT_FLOAT_EQ(e->x, 60.f);
    EXPECT_EQ(e->vx, 0.f);
    EXPECT_TRUE(e->hitWallRight);
    EXPECT_EQ(e->tileContactSides, 1);
}

TEST_F(EntityPhysicsTest, SweptTileCollisionLandsOnPlatformsUnlessDroppingThrough)
{
    for (const bool dropThrough : { false, true }) {
        SCOPED_TRACE(dropThrough);
        auto level = makeTileLevel(platformMap);
        // Fell 40 pixels this step, from y = 60 through the platform top at 80 to y = 100.
        auto e = std::make_shared<TestEntity>(EntityType::PROJECTILE, 20.f, 100.f, 8.f, 8.f);
        e->setLevel(level.get());
        e->vy = 40.f;
        e->dropThroughPlatforms = dropThrough;
        EXPECT_EQ(e->sweptTileCollision(), !dropThrough);
        // Landing puts the lower edge on the platform: 80 - 8 = 72. When dropping through,
        // position and speed stay as they were.
        EXPECT_FLOAT_EQ(e->y, dropThrough ? 100.f : 72.f);
        EXPECT_EQ(e->vy, dropThrough ? 40.f : 0.f);
        EXPECT_EQ(e->onGround, !dropThrough);
    }
}

TEST_F(EntityPhysicsTest, SweptTileCollisionMissesFacesOffThePath)
{
    auto level = makeTileLevel(floorMap);
    // Moving sideways above the floor: the floor's faces do not face the motion.
    auto e = std::make_shared<TestEntity>(EntityType::PROJECTILE, 60.f, 60.f, 4.f, 4.f);
    e->setLevel(level.get());
    e->vx = 30.f;
    // The lower edge is at 64 and the floor's top at 80, so the path from x = 30 to x = 60 meets
    // no face.
    EXPECT_FALSE(e->sweptTileCollision());
    EXPECT_EQ(e->x, 60.f);
    EXPECT_EQ(e->vx, 30.f);
}

// ---- Overlap and push-apart ----------------------------------------------------------------------------------------

TEST_F(EntityPhysicsTest, IntersectsCountsTouchingEdgesAndUsesTheAlternateBox)
{
    struct Case {
        float bx;
        float by;
        bool overlap;
    };
    // The first box ends at 16. A neighbour that starts exactly there still counts as overlapping,
    // one at 16.01 does not, and the same holds upwards: -16 would touch, -16.02 leaves a gap.
    const Case cases[] = { { 16.f, 0.f, true }, { 16.01f, 0.f, false }, { 0.f, 16.f, true }, { 0.f, -16.02f, false },
        { -15.f, -15.f, true } };
    auto a = std::make_shared<TestEntity>(EntityType::DOODAD, 0.f, 0.f, 16.f, 16.f);
    for (const Case& c : cases) {
        auto b = std::make_shared<TestEntity>(EntityType::DOODAD, c.bx, c.by, 16.f, 16.f);
        EXPECT_EQ(a->intersects(b), c.overlap) << c.bx << ", " << c.by;
        // Asked from both sides, since the answer must not depend on which entity is asking.
        EXPECT_EQ(b->intersects(a), c.overlap) << c.bx << ", " << c.by;
    }
    // The alternate box sits 20 pixels to the right of the entity.
    auto b = std::make_shared<TestEntity>(EntityType::DOODAD, 30.f, 0.f, 16.f, 16.f);
    EXPECT_FALSE(a->intersects(b));
    // The offset puts the box at 20 to 36, which overlaps the other entity from 30 on. The entity
    // itself ends at 16 and missed it a moment ago.
    a->altHitboxEnabled = true;
    a->collisionBox.offsetX = 20.f;
    a->collisionBox.width = 16.f;
    a->collisionBox.height = 16.f;
    EXPECT_TRUE(a->intersects(b));
}

// Two masses and the coordinates expected after the push: x for pairs side by side, y for pairs
// one above the other.
struct ShareCase {
    float massA;
    float massB;
    float a;
    float b;
};

TEST_F(EntityPhysicsTest, ResolveCollisionSharesTheOverlapByMass)
{
    // The overlap is 4. Equal masses take 2 each, so 0 goes to -2 and 12 to 14. An entity of mass
    // 0 does not move and the other takes all 4. When both are 0 nobody moves and the overlap
    // remains.
    const ShareCase cases[] = { { 10, 10, -2, 14 }, { 10, 0, -4, 12 }, { 0, 10, 0, 16 }, { 0, 0, 0, 12 } };
    for (const ShareCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.massA) + " against " + std::to_string(c.massB));
        // Side by side, 4 pixels deep.
        auto a = std::make_shared<TestEntity>(EntityType::DOODAD, 0.f, 0.f, 16.f, 16.f);
        auto b = std::make_shared<TestEntity>(EntityType::DOODAD, 12.f, 0.f, 16.f, 16.f);
        a->mass = c.massA;
        b->mass = c.massB;
        // The return value reports a push-out of tiles. There is no level here, so it is false
        // even though the entities moved.
        EXPECT_FALSE(Entity::resolveCollision(a, b));
        EXPECT_FLOAT_EQ(a->x, c.a);
        EXPECT_FLOAT_EQ(b->x, c.b);

        // One above the other, 4 pixels deep, the lower one in the air.
        auto upper = std::make_shared<TestEntity>(EntityType::DOODAD, 0.f, 0.f, 16.f, 16.f);
        auto lower = std::make_shared<TestEntity>(EntityType::DOODAD, 0.f, 12.f, 16.f, 16.f);
        upper->mass = c.massA;
        lower->mass = c.massB;
        // Passed with the lower one first, to show that positions decide who is on top and not the
        // order of the arguments.
        EXPECT_FALSE(Entity::resolveCollision(lower, upper));
        EXPECT_FLOAT_EQ(upper->y, c.a);
        EXPECT_FLOAT_EQ(lower->y, c.b);
        // With a total mass of 0 the pair is not separated, and then the upper entity does not
        // count as standing either.
        EXPECT_EQ(upper->onGround, c.massA + c.massB > 0.f);
    }
}

TEST_F(EntityPhysicsTest, ResolveCollisionRespectsGroundLiftAndImmovables)
{
    // Two boxes of 16 by 16 in one column. With tops at 0 and 12 they overlap by 4, less than
    // their full width, so the vertical direction is the one resolved.
    const auto makePair = [](float upperY, float lowerY) {
        return std::make_pair(std::make_shared<TestEntity>(EntityType::DOODAD, 0.f, upperY, 16.f, 16.f),
            std::make_shared<TestEntity>(EntityType::DOODAD, 0.f, lowerY, 16.f, 16.f));
    };
    {
        SCOPED_TRACE("lower entity on the ground: the upper one takes the whole overlap");
        auto [u, l] = makePair(0.f, 12.f);
        // A lower entity that stands on something cannot give way, so the share by mass is set
        // aside and the upper one rises by all 4.
        l->onGround = true;
        u->vy = 3.f;
        Entity::resolveCollision(u, l);
        EXPECT_EQ(u->y, -4.f);
        EXPECT_EQ(l->y, 12.f);
        EXPECT_TRUE(u->onGround);
        EXPECT_EQ(u->vy, 0.f);
    }
    {
        SCOPED_TRACE("an upper entity that resists lift pushes the lower one down");
        auto [u, l] = makePair(0.f, 12.f);
        // The reverse of the case before: the upper one stays and the lower one goes down by the
        // whole 4, from 12 to 16.
        u->resistsLift = true;
        Entity::resolveCollision(u, l);
        EXPECT_EQ(u->y, 0.f);
        EXPECT_EQ(l->y, 16.f);
    }
    {
        SCOPED_TRACE("an upper entity that hit a ceiling stays");
        auto [u, l] = makePair(0.f, 12.f);
        // Neither side has room, one against the ceiling and the other on the ground, so the
        // overlap is left as it is.
        u->hitCeiling = true;
        l->onGround = true;
        Entity::resolveCollision(u, l);
        EXPECT_EQ(u->y, 0.f);
        EXPECT_EQ(l->y, 12.f);
    }
    {
        SCOPED_TRACE("a bouncing upper entity bounces off");
        auto [u, l] = makePair(0.f, 12.f);
        u->bounces = true;
        u->bounceFactorY = 0.5f;
        u->vy = 4.f;
        l->vy = -2.f;
        Entity::resolveCollision(u, l);
        EXPECT_EQ(l->vy, 0.f);
        // The upper entity's own speed is what is reflected: 4 * 0.5 turned round gives -2. The
        // lower one's upward -2 does not add to the bounce; it is just stopped.
        EXPECT_EQ(u->vy, -2.f);
    }
    {
        SCOPED_TRACE("immovable pushes leave both in place");
        auto a = std::make_shared<TestEntity>(EntityType::DOODAD, 0.f, 0.f, 16.f, 16.f);
        auto b = std::make_shared<TestEntity>(EntityType::DOODAD, 12.f, 0.f, 16.f, 16.f);
        // The flag on one of the two is enough to stop the push for both, and no wall contact is
        // recorded.
        b->pushImmovable = true;
        Entity::resolveCollision(a, b);
        EXPECT_EQ(a->x, 0.f);
        EXPECT_EQ(b->x, 12.f);
        EXPECT_FALSE(a->hitWallRight || b->hitWallLeft);
    }
    {
        SCOPED_TRACE("a push against mass 0 stops the pushing entity");
        auto a = std::make_shared<TestEntity>(EntityType::DOODAD, 0.f, 0.f, 16.f, 16.f);
        auto b = std::make_shared<TestEntity>(EntityType::DOODAD, 12.f, 0.f, 16.f, 16.f);
        b->mass = 0.f;
        a->vx = 2.f;
        Entity::resolveCollision(a, b);
        // Position is not the point here: the mover loses its speed towards the entity it cannot
        // push, and both get the wall flag on the side where they met.
        EXPECT_EQ(a->vx, 0.f);
        EXPECT_TRUE(a->hitWallRight);
        EXPECT_TRUE(b->hitWallLeft);
    }
}

TEST_F(EntityPhysicsTest, ResolveCollisionPushesOutOfTilesAfterwards)
{
    auto level = makeTileLevel(floorMap);
    // The lower entity is pushed 2 pixels into the floor and comes back out.
    auto u = std::make_shared<TestEntity>(EntityType::DOODAD, 20.f, 52.f, 8.f, 16.f);
    auto l = std::make_shared<TestEntity>(EntityType::DOODAD, 20.f, 64.f, 8.f, 16.f);
    u->setLevel(level.get());
    l->setLevel(level.get());
    // The overlap of 4 is shared, so the lower one goes from 64 to 66 and its edge to 82, which is
    // 2 into the floor. The push-out brings it back to 64, and the call returns true because of
    // that.
    EXPECT_TRUE(Entity::resolveCollision(u, l));
    EXPECT_EQ(l->y, 64.f);
    EXPECT_EQ(l->tileContactSides, 8);

    // The same start with tiles switched off for the lower entity: it keeps the 2 pixels it was
    // pushed, and the call returns false. Positions and bits are put back first so that the runs
    // can be compared.
    l->collidesWithTiles = false;
    l->tileContactSides = 0;
    l->y = 64.f;
    u->y = 52.f;
    EXPECT_FALSE(Entity::resolveCollision(u, l));
    EXPECT_EQ(l->y, 66.f);
}

TEST_F(EntityPhysicsTest, LandingOnACarrierMakesARestingChildOnce)
{
    auto carrier = track(std::make_shared<Carrier>());
    auto player = std::make_shared<TestEntity>(EntityType::PLAYER, 0.f, 0.f, 16.f, 16.f);
    player->solid = true;
    player->vx = 1.f;
    player->vy = 3.f;

    EXPECT_FALSE(Entity::resolveCollision(player, carrier));
    ASSERT_EQ(carrier->landings.size(), 1u);
    // The carrier is told the speed at impact, taken before the contact stops the fall.
    EXPECT_EQ(carrier->landings[0], sf::Vector2f(1.f, 3.f));
    EXPECT_EQ(player->restingParent, carrier);
    ASSERT_EQ(carrier->restingChildren.count(player), 1u);
    EXPECT_EQ(carrier->restingChildren[player], 0);

    // Still resting: only the counter starts again.
    carrier->restingChildren[player] = 5;
    player->y = -2.f;
    Entity::resolveCollision(player, carrier);
    EXPECT_EQ(carrier->landings.size(), 1u);
    EXPECT_EQ(carrier->restingChildren[player], 0);
}

TEST_F(EntityPhysicsTest, ServerSideCarriersLeavePlayersToTheirPeers)
{
    struct Case {
        EntityType riderType;
        bool serverSide;
        bool rests;
    };
    // The exception needs both conditions, a player as rider and a carrier on the server side.
    // With either one missing the rider comes to rest as usual.
    const Case cases[] = { { EntityType::PLAYER, true, false }, { EntityType::PLAYER, false, true },
        { EntityType::DOODAD, true, true } };
    for (const Case& c : cases) {
        auto carrier = track(std::make_shared<Carrier>());
        carrier->isServerSide = c.serverSide;
        auto rider = std::make_shared<TestEntity>(c.riderType, 0.f, 0.f, 16.f, 16.f);
        Entity::resolveCollision(rider, carrier);
        EXPECT_EQ(rider->restingParent == carrier, c.rests);
        EXPECT_EQ(carrier->landings.size(), c.rests ? 1u : 0u);
    }
}

TEST_F(EntityPhysicsTest, MovingToANewCarrierLeavesTheOldOne)
{
    auto oldCarrier = track(std::make_shared<Carrier>());
    auto newCarrier = track(std::make_shared<Carrier>());
    auto rider = std::make_shared<TestEntity>(EntityType::DOODAD, 0.f, 0.f, 16.f, 16.f);
    // The link to the old carrier is built by hand from both ends. Landing on the new one must
    // undo both, or the old carrier would go on moving a rider that has left.
    rider->restingParent = oldCarrier;
    oldCarrier->restingChildren[rider] = 1;

    Entity::resolveCollision(rider, newCarrier);
    EXPECT_EQ(oldCarrier->restingChildren.count(rider), 0u);
    EXPECT_EQ(newCarrier->restingChildren.count(rider), 1u);
    EXPECT_EQ(rider->restingParent, newCarrier);
    // Has to be checked before the next part, which produces this very message.
    EXPECT_FALSE(logContains("Couldn't remove resting child"));

    // A parent that does not list the child is reported and the child moves on all the same.
    auto stray = track(std::make_shared<Carrier>());
    auto other = std::make_shared<TestEntity>(EntityType::DOODAD, 0.f, 0.f, 16.f, 16.f);
    // Only the child's end of the link is set, so the parent's list has nothing to remove.
    other->restingParent = stray;
    Entity::resolveCollision(other, newCarrier);
    EXPECT_TRUE(logContains("Couldn't remove resting child"));
    EXPECT_EQ(other->restingParent, newCarrier);
}

// ---- Swept push-apart ----------------------------------------------------------------------------------------------

std::shared_ptr<TestEntity> sweptBody(float x, float y, float w, float h, float vx, float vy)
{
    auto e = std::make_shared<TestEntity>(EntityType::DOODAD, x, y, w, h);
    e->solid = true;
    e->vx = vx;
    e->vy = vy;
    e->collisionBox = CollisionBox(x, y, w, h);
    e->collisionBox.vx = vx;
    e->collisionBox.vy = vy;
    return e;
}

TEST_F(EntityPhysicsTest, CheckCollideCcdSharesTheOverlapByMass)
{
    // B came down 10 pixels this step onto A and now overlaps it by 4.
    const ShareCase cases[] = { { 10, 10, 18, 2 }, { 10, 0, 20, 4 }, { 0, 10, 16, 0 }, { 0, 0, 16, 4 } };
    for (const ShareCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.massA) + " against " + std::to_string(c.massB));
        auto a = sweptBody(0.f, 16.f, 16.f, 16.f, 0.f, 0.f);
        auto b = sweptBody(0.f, 4.f, 16.f, 16.f, 0.f, 10.f);
        a->mass = c.massA;
        b->mass = c.massB;
        // True means that the two met, so it holds even for two masses of 0, where nobody is
        // moved.
        EXPECT_TRUE(a->checkCollideCcd(b));
        EXPECT_FLOAT_EQ(a->y, c.a);
        EXPECT_FLOAT_EQ(b->y, c.b);
    }
}

TEST_F(EntityPhysicsTest, CheckCollideCcdOfANonSolidPairOnlyReports)
{
    auto a = sweptBody(0.f, 16.f, 16.f, 16.f, 0.f, 0.f);
    auto b = sweptBody(0.f, 4.f, 16.f, 16.f, 0.f, 10.f);
    // One entity that is not solid is enough: the hit is still reported, but positions, box and
    // speed stay untouched.
    b->solid = false;
    EXPECT_TRUE(a->checkCollideCcd(b));
    EXPECT_EQ(a->y, 16.f);
    EXPECT_EQ(b->y, 4.f);
    EXPECT_EQ(b->collisionBox.y, 4.f);
    EXPECT_EQ(b->vy, 10.f);

    auto far = sweptBody(100.f, 100.f, 16.f, 16.f, 0.f, 0.f);
    EXPECT_FALSE(a->checkCollideCcd(far));
}

TEST_F(EntityPhysicsTest, CheckCollideCcdSideBySideStopsBothAndReportsLargeOffsets)
{
    // Tall boxes overlapping 44 pixels sideways: each box is moved back 22, the offset is 44.
    auto a = sweptBody(0.f, 0.f, 64.f, 100.f, 0.f, 0.f);
    auto b = sweptBody(20.f, 0.f, 64.f, 100.f, 0.f, 0.f);
    EXPECT_TRUE(a->checkCollideCcd(b));
    // A ends at 64 and B starts at 20, so they overlap by 44 sideways against 100 in height. The
    // shorter way out is sideways, 22 for each: A goes to -22 and B to 42.
    EXPECT_FLOAT_EQ(a->x, -22.f);
    EXPECT_FLOAT_EQ(b->x, 42.f);
    EXPECT_TRUE(a->hitWallRight);
    EXPECT_TRUE(b->hitWallLeft);
    EXPECT_TRUE(logContains("Very large offset in checkCollideCcd."));
}

// ---- Geometry against the hit box ----------------------------------------------------------------------------------

TEST_F(EntityPhysicsTest, RaycastHitboxIgnoresAxisParallelRays)
{
    auto e = std::make_shared<TestEntity>(EntityType::DOODAD, 0.f, 0.f, 10.f, 10.f);
    // A marker value outside the box, to show that a miss leaves the output point alone.
    sf::Vector2f out(-1.f, -1.f);
    EXPECT_FALSE(e->raycastHitbox({ -5.f, 5.f }, { 20.f, 5.f }, out));
    EXPECT_FALSE(e->raycastHitbox({ 5.f, -5.f }, { 5.f, 20.f }, out));
    EXPECT_EQ(out, sf::Vector2f(-1.f, -1.f));
    // A ray that ends exactly on the corner still hits. The last ray starts at the same place but
    // leads away from the box and misses.
    ASSERT_TRUE(e->raycastHitbox({ -5.f, -5.f }, { 0.f, 0.f }, out));
    EXPECT_NEAR(out.x, 0.f, 1e-5f);
    EXPECT_NEAR(out.y, 0.f, 1e-5f);
    EXPECT_FALSE(e->raycastHitbox({ -5.f, -5.f }, { -10.f, -10.f }, out));
}

TEST_F(EntityPhysicsTest, IntersectsPolygonTriesThePolygonEdges)
{
    auto e = std::make_shared<TestEntity>(EntityType::DOODAD, 0.f, 0.f, 10.f, 10.f);
    struct Case {
        const char* name;
        std::vector<sf::Vector2f> points;
        bool hit;
    };
    // Polygons wind clockwise on screen (y grows downwards).
    const Case cases[] = {
        { "two points", { { 0.f, 0.f }, { 5.f, 5.f } }, false },
        { "covers the box", { { -5.f, -5.f }, { 20.f, -5.f }, { -5.f, 20.f } }, true },
        { "touches a corner", { { 10.f, 10.f }, { 20.f, 10.f }, { 10.f, 20.f } }, true },
        { "lies below and right", { { 30.f, 30.f }, { 40.f, 30.f }, { 30.f, 40.f } }, false },
        { "lies to the left", { { -30.f, 0.f }, { -20.f, 0.f }, { -20.f, 10.f }, { -30.f, 10.f } }, false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(e->intersectsPolygon(c.points), c.hit) << c.name;
}

TEST_F(EntityPhysicsTest, IsPointNearMeasuresFromEdgesAndCorners)
{
    auto e = std::make_shared<TestEntity>(EntityType::DOODAD, 0.f, 0.f, 10.f, 10.f);
    struct Case {
        sf::Vector2f point;
        bool near;
    };
    // The limit of 3 is inclusive: -3 is near, -3.1 is not. At a corner the straight distance
    // counts: (12, 12) is about 2.83 from (10, 10), and (12.2, 12.2) about 3.11. A point inside
    // the box is near as well.
    const Case cases[] = { { { 5.f, 5.f }, true }, { { 5.f, -3.f }, true }, { { 5.f, -3.1f }, false },
        { { 13.f, 5.f }, true }, { { 13.1f, 5.f }, false }, { { 12.f, 12.f }, true }, { { 12.2f, 12.2f }, false } };
    for (const Case& c : cases)
        EXPECT_EQ(e->isPointNear(3.f, c.point), c.near) << c.point.x << ", " << c.point.y;
}

// ---- Tile queries --------------------------------------------------------------------------------------------------

TEST_F(EntityPhysicsTest, IsOnGroundLooksOnePixelBelowAndSkipsTheLastColumn)
{
    const std::vector<std::string> ledge
        = { "........", "........", "........", "........", "........", "..######", "########", "########" };
    auto level = makeTileLevel(ledge);
    struct Case {
        float x;
        float y;
        bool ground;
    };
    // An 8 x 12 box; the floor of column 2 onwards starts at y = 80, of columns 0 and 1 at y = 96.
    const Case cases[] = { { 40.f, 67.f, true }, { 40.f, 66.f, false }, { 24.f, 67.f, false }, { 25.f, 67.f, true },
        { 8.f, 83.f, true } };
    for (const Case& c : cases) {
        auto e = std::make_shared<TestEntity>(EntityType::DOODAD, c.x, c.y, 8.f, 12.f);
        e->setLevel(level.get());
        EXPECT_EQ(e->isOnGround(), c.ground) << c.x << ", " << c.y;
    }
}

TEST_F(EntityPhysicsTest, EscapeSolidTilePlacesTheTopLeftCornerOnTheFreeTileCentre)
{
    auto level = makeTileLevel(floorMap);
    auto e = std::make_shared<TestEntity>(EntityType::DOODAD, 20.f, 84.f, 8.f, 8.f);
    e->setLevel(level.get());
    // With 0 there is no tile to search, so even an entity inside rock stays where it is.
    e->escapeSolidTile(0);
    EXPECT_EQ(e->x, 20.f);
    EXPECT_EQ(e->y, 84.f);
    e->escapeSolidTile(3);
    // Centre in tile (1, 5); the nearest free tile is (1, 4), whose centre is (24, 72).
    EXPECT_EQ(e->x, 24.f);
    EXPECT_EQ(e->y, 72.f);

    // Not inside rock: nothing changes.
    e->x = 30.f;
    e->y = 20.f;
    e->escapeSolidTile(3);
    EXPECT_EQ(e->x, 30.f);
    EXPECT_EQ(e->y, 20.f);
}

TEST_F(EntityPhysicsTest, InsideAndNearSolid)
{
    auto level = makeTileLevel(floorMap);
    auto e = std::make_shared<TestEntity>(EntityType::DOODAD, 20.f, 84.f, 8.f, 8.f);
    // Without a level there are no tiles to ask, so both answers are false whatever the reach.
    EXPECT_FALSE(e->isInsideSolid());
    EXPECT_FALSE(e->isNearSolid(100.f));
    e->setLevel(level.get());
    EXPECT_TRUE(e->isInsideSolid());
    e->y = 76.f;
    EXPECT_FALSE(e->isInsideSolid());
    EXPECT_TRUE(e->isNearSolid(0.f));
    e->y = 40.f;
    // The lower edge is at 48 and the floor at 80, 32 pixels apart: a reach of 20 falls short and
    // one of 32 just gets there.
    EXPECT_FALSE(e->isNearSolid(20.f));
    EXPECT_TRUE(e->isNearSolid(32.f));
    // Below the grid is rock; far out the answer stays the same.
    e->y = 5000.f;
    EXPECT_TRUE(e->isInsideSolid());
    // About 6 million rows above the grid, and with a reach of 625,000 tiles in the last check.
    // The calls must still return an answer at such values.
    e->y = -1.0e8f;
    EXPECT_TRUE(e->isInsideSolid());
    EXPECT_TRUE(e->isNearSolid(1.0e7f));
}

TEST_F(EntityPhysicsTest, FindNearestSolidTileOfTheCoveredTiles)
{
    auto level = makeTileLevel(floorMap);
    auto e = std::make_shared<TestEntity>(EntityType::DOODAD, 20.f, 40.f, 8.f, 8.f);
    e->setLevel(level.get());
    // (-1, -1) stands for no solid tile, since no tile of the grid has such an index.
    EXPECT_EQ(e->findNearestSolidTile(), sf::Vector2i(-1, -1));
    // The box now runs from 70 to 100 and covers rows 4 to 6 of column 1. Rows 5 and 6 are solid,
    // and the nearer one is returned as column, then row.
    e->y = 70.f;
    e->height = 30.f;
    EXPECT_EQ(e->findNearestSolidTile(), sf::Vector2i(1, 5));
}

TEST_F(EntityPhysicsTest, LineOfSightStopsAtRock)
{
    const std::vector<std::string> pillar
        = { "........", "........", "....#...", "....#...", "........", "........", "........", "........" };
    auto level = makeTileLevel(pillar);
    auto e = std::make_shared<TestEntity>(EntityType::DOODAD, 8.f, 40.f, 8.f, 8.f);
    e->setLevel(level.get());
    // The pillar fills rows 2 and 3 of column 4. The line along row 2 runs into it, the one along
    // row 5 passes beneath.
    EXPECT_FALSE(e->hasLineOfSight(2, 1, 2, 7));
    EXPECT_TRUE(e->hasLineOfSight(5, 1, 5, 7));
    // Rows first: (row 2, column 1) to (row 7, column 2) runs down the left side.
    EXPECT_TRUE(e->hasLineOfSight(2, 1, 7, 2));

    auto hidden = std::make_shared<TestEntity>(EntityType::DOODAD, 104.f, 40.f, 8.f, 8.f);
    hidden->setLevel(level.get());
    EXPECT_FALSE(e->canSee(hidden));
    // Takes y first and then x: this is the place where the hidden entity stands, x = 104 and y =
    // 40.
    EXPECT_FALSE(e->canSeePoint(40.f, 104.f));
    auto below = std::make_shared<TestEntity>(EntityType::DOODAD, 104.f, 88.f, 8.f, 8.f);
    below->setLevel(level.get());
    // The line drops from (12, 44) to (108, 92). It reaches the pillar's left side at x = 64 with
    // y = 70, already below the pillar's end at 64.
    EXPECT_TRUE(e->canSee(below));
    EXPECT_TRUE(e->canSeePoint(90.f, 104.f));
}

} // namespace
