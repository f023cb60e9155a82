/*
 * Builds small levels in memory and checks how they answer for tiles, entities, rooms, particles
 * and sounds, at the edges of the grid and on refused input as well as in plain use. A refusal is
 * mostly judged twice: by the state that must stay as it was, and by the message written to the
 * log, which the fixture lets the tests read back. Entity tests keep their own list and lend it to
 * the level with setEntities before they add to it, so both sides look at the same container.
 * Parameterized suites run one test body over a table of cases.
 */
#include "entity/EntityTestSupport.h"

#include "entity/EntityHandler.h"
#include "entity/bvhTree.h"
#include "level/Level.h"
#include "level/Room.h"
#include "net/events/NetEvent.h"
#include "support/LeaveWorld.h"
#include "support/TempFolderTest.h"

#include <SFML/Graphics/View.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

class LevelTest : public TempFolderTest {
protected:
    // Counts log lines rather than testing for presence, so a test can show that a message came
    // exactly once, or not at all. A line that holds the text twice still counts once.
    int countLines(const std::string& text) const
    {
        const auto lines = logLines();
        return static_cast<int>(std::count_if(
            lines.begin(), lines.end(), [&](const std::string& line) { return line.find(text) != std::string::npos; }));
    }
};

// ---- Construction -----------------------------------------------------------------------------------------------

struct ShapeCase {
    // Input of the case; the four fields below are the values the constructor must derive from it.
    int levelType;
    int skyType;
    bool openTop;
    bool openLeft;
    bool openRight;
};

class LevelShapeTest : public LevelTest, public ::testing::WithParamInterface<ShapeCase> { };

// The sky and the open sides are not constructor arguments: the level works them out from its type
// alone, so the room sizes used here play no part in the result.
TEST_P(LevelShapeTest, SkyAndOpenSidesFollowTheLevelType)
{
    const ShapeCase& c = GetParam();
    Level level(3, 2, 10, 8, c.levelType);
    EXPECT_EQ(level.skyType, c.skyType);
    EXPECT_EQ(level.openTop, c.openTop);
    EXPECT_EQ(level.openLeft, c.openLeft);
    EXPECT_EQ(level.openRight, c.openRight);
}

// Type 6 is the lopsided row, open on the right but not on the left, so it would expose a mix-up
// of the two sides. Types 3 and 5 must give the same result.
INSTANTIATE_TEST_SUITE_P(Level, LevelShapeTest,
    ::testing::Values(ShapeCase { 0, 0, false, false, false }, ShapeCase { 1, 1, true, false, false },
        ShapeCase { 2, 0, false, false, false }, ShapeCase { 3, 3, true, true, true },
        ShapeCase { 4, 0, false, false, false }, ShapeCase { 5, 3, true, true, true },
        ShapeCase { 6, 4, false, false, true }, ShapeCase { 11, 0, false, false, false }));

TEST_F(LevelTest, GridsMatchTheRoomGridAndStartEmpty)
{
    // Three by two rooms of 10 x 8 tiles give 3 * 10 = 30 by 2 * 8 = 16 tiles.
    Level level(3, 2, 10, 8, 0);
    EXPECT_EQ(level.width, 30);
    EXPECT_EQ(level.height, 16);
    // Fluid is kept at twice the tile resolution on both axes, so one tile holds 2 x 2 fluid
    // cells.
    EXPECT_EQ(level.fluidWidth, 60);
    EXPECT_EQ(level.fluidHeight, 32);
    EXPECT_EQ(level.fluid.size(), 60u * 32u);
    // The fog grid is three entries larger than the tile grid each way: 30 + 3 and 16 + 3. It is
    // indexed by column first, and [32][18] below is its last entry.
    EXPECT_EQ(level.fogDarkness.size(), 33u);
    EXPECT_EQ(level.fogDarkness[0].size(), 19u);
    EXPECT_EQ(level.fogDarkness[32][18], 255);
    EXPECT_EQ(level.numPlayers, 1);
    EXPECT_EQ(level.seed, 13371337);
    EXPECT_FLOAT_EQ(level.gravity, 0.16f);
    EXPECT_TRUE(level.particlesEnabled);
    EXPECT_EQ(level.getParticleSystem()->getCapacity(), 1024u);

    // The last valid tile is (width - 1, height - 1). One step further on either axis gives a null
    // pointer, as the checks at the end show, so callers must test the result near the borders.
    const Tile* corner = level.getTile(29, 15);
    ASSERT_NE(corner, nullptr);
    EXPECT_EQ(corner->type, 0);
    // Several defaults are not zero: exitKind, the two ground layers and revealDelay. A tile that
    // was merely zero-filled would fail here.
    EXPECT_EQ(corner->exitKind, 4);
    EXPECT_EQ(corner->midground, -1);
    EXPECT_EQ(corner->closeground, -1);
    EXPECT_EQ(corner->revealDelay, 20);
    EXPECT_FALSE(corner->solid);
    EXPECT_EQ(level.getTile(30, 0), nullptr);
    EXPECT_EQ(level.getTile(0, 16), nullptr);
    EXPECT_EQ(level.getTile(-1, 0), nullptr);
}

TEST_F(LevelTest, InvalidDimensionsAreRefusedAndTheOldGridsStay)
{
    Level level(1, 1, 4, 4, 0);
    // This flag is the witness: if a refused call cleared or rebuilt the grid, the far corner
    // would no longer be solid.
    level.getTile(3, 3)->solid = true;
    // The cases cover a zero, a negative, and products too large for an int, such as 100000 *
    // 100000 = 10,000,000,000. 1000001 x 1 fits an int with ease, so a size limit has to catch it
    // rather than an overflow check.
    for (auto [w, h] : { std::pair { 0, 5 }, std::pair { 5, -1 }, std::pair { 1000001, 1 },
             std::pair { 100000, 100000 }, std::pair { std::numeric_limits<int>::max(), 2 } }) {
        EXPECT_FALSE(level.setDimensions(w, h)) << w << " x " << h;
        EXPECT_TRUE(logContains(
            "Level::setDimensions called with invalid w, h: " + std::to_string(w) + ", " + std::to_string(h)));
    }
    // After five refusals, both the reported size and the stored tiles must still be those of the
    // 4 x 4 grid.
    EXPECT_EQ(level.width, 4);
    EXPECT_EQ(level.height, 4);
    ASSERT_NE(level.getTile(3, 3), nullptr);
    EXPECT_TRUE(level.getTile(3, 3)->solid);

    EXPECT_TRUE(level.setDimensions(6, 2));
    EXPECT_TRUE(logContains("Level::setDimensions Setting dimensions: (6, 2)"));
    // The fluid grid has to follow the new size: 6 * 2 = 12 cells across and 2 * 2 = 4 down.
    EXPECT_EQ(level.fluid.size(), 12u * 4u);
    ASSERT_NE(level.getTile(5, 1), nullptr);
    // Tile (0, 2) was inside the old 4 x 4 grid, so a null here shows that the lookup uses the new
    // height.
    EXPECT_EQ(level.getTile(0, 2), nullptr);
}

TEST_F(LevelTest, ImpossibleRoomGridFallsBackToOneTile)
{
    // Sizes like these reach the level from room data and the network: they must not overflow or allocate wildly.
    for (auto sizes : { std::vector<int> { 0, 1, 1, 1 }, std::vector<int> { 2, 2, -5, 3 },
             std::vector<int> { 70000, 70000, 70000, 70000 } }) {
        // The arguments are rooms across, rooms down, then tiles per room. The cases are no rooms
        // at all, a negative room width, and factors whose product 70000 * 70000 = 4,900,000,000
        // is already beyond an int.
        Level level(sizes[0], sizes[1], sizes[2], sizes[3], 0);
        EXPECT_EQ(level.width, 1);
        EXPECT_EQ(level.height, 1);
        EXPECT_EQ(level.roomsX, 1);
        // The fallback level is small but usable: its one tile exists, so code that reads tile (0,
        // 0) needs no special case.
        EXPECT_NE(level.getTile(0, 0), nullptr);
    }
    // One message for each of the three levels built in the loop.
    EXPECT_EQ(countLines("Level::Level: invalid room grid"), 3);
}

// ---- Tile queries -----------------------------------------------------------------------------------------------

struct OutsideCase {
    // Decides which sides of the level are open, and so which outside regions count as free.
    int levelType;
    int x; // in tiles; W and H stand for the grid's width and height
    int y;
    bool solid;
};

constexpr int W = 1000; // markers replaced by the grid's size
constexpr int H = 2000;

class OutsideSolidityTest : public LevelTest, public ::testing::WithParamInterface<OutsideCase> { };

TEST_P(OutsideSolidityTest, OutsideTheGridOnlyOpenSidesAreFree)
{
    const OutsideCase& c = GetParam();
    Level level(2, 2, 6, 5, c.levelType);
    // The grid is 2 * 6 = 12 wide and 2 * 5 = 10 high. A marker keeps its offset: W + 4 = 1004
    // becomes 12 + 4 = 16. Values below half the marker, negatives included, are used as they are,
    // so plain coordinates in the table must stay under 500 for x and 1000 for y.
    const int x = c.x >= W / 2 ? level.width + (c.x - W) : c.x;
    const int y = c.y >= H / 2 ? level.height + (c.y - H) : c.y;
    EXPECT_EQ(level.isTileSolid(x, y), c.solid) << "(" << x << "," << y << ")";
    // The vector overload has to agree with the two-integer one for the same tile.
    EXPECT_EQ(level.isTileSolidAt(sf::Vector2i(x, y)), c.solid);
}

// In the corner cases, type 1 at (-1, -1) is free because the top is open although the left is
// closed, while type 1 past the bottom right is solid because neither side there is open. The last
// row checks that coordinates far away are still treated as outside.
INSTANTIATE_TEST_SUITE_P(Level, OutsideSolidityTest,
    ::testing::Values(
        // Closed level: every outside region is solid, the inside is empty.
        OutsideCase { 0, -1, 5, true }, OutsideCase { 0, 5, -1, true }, OutsideCase { 0, W, 5, true },
        OutsideCase { 0, 5, H, true }, OutsideCase { 0, 5, 5, false },
        // Types 3 and 5: open top, left and right; below stays solid.
        OutsideCase { 3, -1, 5, false }, OutsideCase { 3, 5, -1, false }, OutsideCase { 3, W, 5, false },
        OutsideCase { 3, 5, H, true }, OutsideCase { 5, -1, 5, false }, OutsideCase { 5, 5, H + 3, true },
        // Corners: open when any side that applies is open.
        OutsideCase { 3, -1, H, false }, OutsideCase { 1, -1, -1, false }, OutsideCase { 1, -1, 5, true },
        OutsideCase { 1, W, H, true }, OutsideCase { 6, W + 4, H, false }, OutsideCase { 6, 5, -1, true },
        OutsideCase { 6, -1, 5, true }, OutsideCase { 0, -1000000, -1000000, true }));

TEST_F(LevelTest, WorldPointsTruncateTowardZero)
{
    // One room of 4 x 4 tiles at 16 pixels per tile, so the grid ends at 64 pixels on both axes.
    Level level(1, 1, 4, 4, 3); // open left and top
    level.getTile(0, 0)->solid = true;
    // -8 / 16 = -0.5 truncates to 0, so points up to one tile left of or above the grid still hit
    // the first column or row. With rounding down this would be tile (-1, 0), which is free in
    // this level.
    EXPECT_TRUE(level.isWorldPointSolid(-8.f, 8.f)); // tile (0, 0), not (-1, 0)
    EXPECT_TRUE(level.isWorldPointSolid(8.f, -15.f));
    // -17 / 16 is just below -1, so this is the first region that really counts as left of the
    // grid.
    EXPECT_FALSE(level.isWorldPointSolid(-17.f, 8.f)); // tile (-1, 0): open left
    EXPECT_FALSE(level.isWorldPointSolid(20.f, 8.f));
    EXPECT_TRUE(level.isWorldPointSolid(20.f, 64.f)); // below the grid
    // Values no grid reaches are outside, never a wild index.
    EXPECT_TRUE(level.isWorldPointSolid(std::nanf(""), 8.f));
    // Minus infinity counts as left of the grid, which is open here, so the point is free. The
    // huge y on the next line counts as below the grid, which stays solid.
    EXPECT_FALSE(level.isWorldPointSolid(-std::numeric_limits<float>::infinity(), 8.f));
    EXPECT_TRUE(level.isWorldPointSolid(8.f, 3.0e38f));
}

TEST_F(LevelTest, ParticlesSeeTileFacesAndWater)
{
    Level level(1, 1, 4, 4, 0);
    Tile* tile = level.getTile(1, 2);
    tile->solid = true;
    // An open side of a solid tile is one with a face to hit, so openTop turns into solidTop. The
    // left side was not opened and therefore reports no face, although the tile itself is solid.
    tile->openTop = true;
    tile->platform = true;
    tile->light = 90;
    const auto faces = level.getTileFaces(1, 2);
    EXPECT_TRUE(faces.solidTop);
    EXPECT_FALSE(faces.solidLeft);
    EXPECT_TRUE(faces.oneWay);
    EXPECT_EQ(faces.light, 90);
    // The float overload takes tiles, not pixels: (1.5, 2.9) lies in tile (1, 2).
    EXPECT_TRUE(level.isTileSolid(1.5f, 2.9f));
    // Unlike isWorldPointSolid, this overload rounds down. Truncation would turn -0.5 into column
    // 0, where the tile is empty, and the check would fail.
    EXPECT_TRUE(level.isTileSolid(-0.5f, 1.f)); // floor: tile -1, closed left

    // Fluid cell (2, 3) half full: its surface lies 4 pixels down from the cell top at y = 24.
    level.fluid[3 * level.fluidWidth + 2] = 50;
    // Fluid cells are 8 pixels wide, so this one spans x 16 to 24 and y 24 to 32. A level of 50
    // fills half of it and puts the surface at y = 28; 27 is still air.
    EXPECT_FALSE(level.isPointInWater(20.f, 27.f));
    EXPECT_FALSE(level.isPointInWater(20.f, 28.f)); // on the surface itself: not yet under it
    EXPECT_TRUE(level.isPointInWater(20.f, 28.5f));
    EXPECT_TRUE(level.isPointInWater(23.9f, 31.9f));
    // x = 24 already belongs to the next cell, which is empty: the right edge of a cell is not
    // part of it.
    EXPECT_FALSE(level.isPointInWater(24.f, 31.f));
    // Points outside the grid hold no water, even where the level counts as solid.
    EXPECT_FALSE(level.isPointInWater(-1.f, 28.f));
    EXPECT_FALSE(level.isPointInWater(20.f, 1.0e9f));
}

// ---- Entities ---------------------------------------------------------------------------------------------------

TEST_F(LevelTest, AddingTheSameEntityTwiceIsRefused)
{
    Level level(1, 1, 4, 4, 0);
    level.isServerSide = true;
    EntityList list;
    level.setEntities(&list);
    // The typed pointer stays at hand because the test reads the call counter of TestEntity; the
    // handle shares ownership of the same object.
    auto entity = std::make_shared<TestEntity>();
    std::shared_ptr<Entity> handle = entity;

    level.addEntity(handle);
    level.addEntity(handle);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0], handle);
    // The refused second add must leave the entity alone, not just the list: a repeated setLevel
    // call would show up here as 2.
    EXPECT_EQ(entity->setLevelCalls, 1);
    EXPECT_EQ(entity->level, &level);
    // The level hands its own side flag on to the entity as it is added.
    EXPECT_TRUE(entity->isServerSide);
    EXPECT_EQ(countLines("ERROR  : Level::addEntity: FATAL ERROR: trying to add the same entity twice!"), 1);

    // Once the entity pass has taken it out of the list (and cleared its mark), it may come back.
    list.clear();
    // The refusal rests on a mark held by the entity, so the mark has to go before the entity can
    // be added again.
    entity->clearEntityListMark();
    level.addEntity(handle);
    EXPECT_EQ(list.size(), 1u);
    // Still the one line from the first refusal; the legitimate return must not log another.
    EXPECT_EQ(countLines("trying to add the same entity twice"), 1);
}

// However an entity leaves the list, it may be added again; a true second add is still refused.
struct RemovalCase {
    // Also becomes the suffix of the generated test name, so it must be made of letters and digits
    // and be unique in the table.
    const char* name;
    // Must take the given entity out of the list. What happens to the other entity is left to the
    // case: clearing the list drops it too.
    std::function<void(EntityList&, const std::shared_ptr<Entity>&)> remove;
};

class EntityRemovalTest : public LevelTest, public ::testing::WithParamInterface<RemovalCase> { };

TEST_P(EntityRemovalTest, ARemovedEntityComesBackOnce)
{
    Level level(1, 1, 4, 4, 0);
    EntityList list;
    level.setEntities(&list);
    // A bystander that keeps the list from holding just the entity under test, so the removals
    // have something to work around.
    std::shared_ptr<Entity> other = std::make_shared<TestEntity>();
    std::shared_ptr<Entity> entity = std::make_shared<TestEntity>();
    level.addEntity(other);
    level.addEntity(entity);
    ASSERT_EQ(list.size(), 2u);

    GetParam().remove(list, entity);
    // A precondition for the rest: if the removal did nothing, the next add would be a true
    // duplicate and the test would prove nothing.
    ASSERT_EQ(std::count(list.begin(), list.end(), entity), 0);

    level.addEntity(entity);
    // Counts this entity instead of comparing list sizes, because the size depends on whether the
    // case also dropped the bystander.
    EXPECT_EQ(std::count(list.begin(), list.end(), entity), 1);
    EXPECT_EQ(countLines("trying to add the same entity twice"), 0);
    // The other half of the rule: coming back must mark the entity again, otherwise this second
    // add would slip through.
    level.addEntity(entity);
    EXPECT_EQ(std::count(list.begin(), list.end(), entity), 1);
    EXPECT_EQ(countLines("ERROR  : Level::addEntity: FATAL ERROR: trying to add the same entity twice!"), 1);
}

INSTANTIATE_TEST_SUITE_P(LevelTest, EntityRemovalTest,
    ::testing::Values(RemovalCase { "Erased",
                          [](EntityList& list, const std::shared_ptr<Entity>& entity) {
                              list.erase(std::find(list.begin(), list.end(), entity));
                          } },
        RemovalCase { "RemovedIf",
            [](EntityList& list, const std::shared_ptr<Entity>& entity) {
                std::erase_if(list, [&entity](const auto& e) { return e == entity; });
            } },
        RemovalCase { "ListCleared", [](EntityList& list, const std::shared_ptr<Entity>&) { list.clear(); } },
        RemovalCase { "ListRebuilt",
            [](EntityList& list, const std::shared_ptr<Entity>& entity) {
                // Collects the survivors in a new list and moves it over the old one, so the
                // entity is never erased individually.
                EntityList kept;
                for (const auto& e : list) {
                    if (e != entity)
                        kept.push_back(e);
                }
                list = std::move(kept);
            } },
        RemovalCase { "SwappedOut",
            [](EntityList& list, const std::shared_ptr<Entity>& entity) {
                EntityList elsewhere;
                // The removal happens while the elements sit in another container, and the second
                // swap brings the survivors back. The list object the level points to stays the
                // same throughout.
                list.swap(elsewhere);
                std::erase_if(elsewhere, [&entity](const auto& e) { return e == entity; });
                list.swap(elsewhere);
            } },
        RemovalCase { "StepOfTheDead",
            [](EntityList& list, const std::shared_ptr<Entity>& entity) {
                bvhTree tree;
                // The entity pass drops the dead entity by itself. The flag is reset afterwards so
                // that a living entity is offered to addEntity.
                entity->dead = true;
                EntityHandler::step(list, tree, false);
                entity->dead = false;
            } },
        RemovalCase { "InterpolateOfANetEntity",
            [](EntityList& list, const std::shared_ptr<Entity>& entity) {
                bvhTree tree;
                EntityHandler::NetIdMap byNetId;
                // This path concerns networked entities, so both flags are set for the pass and
                // taken back before the entity is added again.
                entity->networked = true;
                entity->dead = true;
                EntityHandler::interpolate(list, tree, byNetId);
                entity->dead = false;
                entity->networked = false;
            } }),
    [](const ::testing::TestParamInfo<RemovalCase>& info) { return std::string(info.param.name); });

TEST_F(LevelTest, EntitiesAlreadyInTheListAreGivenTheLevelAndCannotBeAddedAgain)
{
    Level level(1, 1, 4, 4, 0);
    level.isClientSide = true;
    auto first = std::make_shared<TestEntity>();
    auto second = std::make_shared<TestEntity>();
    // The list is filled before the level knows of it, so these entities have never been through
    // addEntity.
    EntityList list { first, second };
    level.setEntities(&list);
    EXPECT_EQ(first->level, &level);
    EXPECT_EQ(second->level, &level);
    // setEntities must pass on the side flag as well as the level pointer, just as adding does.
    EXPECT_TRUE(second->isClientSide);
    EXPECT_TRUE(logContains("CLIENT : Level::setEntities"));

    std::shared_ptr<Entity> handle = second;
    // Adopted entities count as listed, so adding one by hand is refused like any other duplicate.
    level.addEntity(handle);
    EXPECT_EQ(list.size(), 2u);
    EXPECT_TRUE(logContains("FATAL ERROR: trying to add the same entity twice!"));
}

TEST_F(LevelTest, AddingWithoutAnEntityListOrEntityIsAnError)
{
    Level level(1, 1, 4, 4, 0);
    std::shared_ptr<Entity> entity = std::make_shared<TestEntity>();
    level.addEntity(entity);
    // Without a list the call must stop before it links the entity to the level; otherwise the
    // entity would point to a level that does not hold it.
    EXPECT_EQ(entity->level, nullptr);
    EXPECT_TRUE(logContains("Level::addEntity: the level has no entity list"));
    // The level still has no list at this point, yet a null handle is reported under its own
    // message.
    std::shared_ptr<Entity> none;
    level.addEntity(none);
    EXPECT_TRUE(logContains("Level::addEntity: no entity given"));
}

TEST_F(LevelTest, RemovingRoomEntitiesSparesHeldItemsAndOtherKinds)
{
    Level level(1, 1, 4, 4, 0);
    EntityList list;
    level.setEntities(&list);
    std::shared_ptr<Entity> holder = std::make_shared<TestPlayer>(0);
    auto doodad = std::make_shared<TestEntity>(EntityType::DOODAD);
    auto freeItem = std::make_shared<TestItem>();
    auto heldItem = std::make_shared<TestItem>();
    // Ownership is the one difference between the two items, so it alone explains why one is
    // removed and the other stays.
    heldItem->owner = holder;
    // Starts out false so that the check below can see removeRoomEntities switch it on. A dead
    // entity with this flag off would not be asking for removal.
    doodad->removeWhenDead = false;
    for (std::shared_ptr<Entity> e : std::vector<std::shared_ptr<Entity>> { holder, doodad, freeItem, heldItem })
        level.addEntity(e);

    level.removeRoomEntities();
    // Removal works by marking entities dead, so the test reads flags instead of looking for gaps
    // in the list. The player is a kind that stays when the room goes.
    EXPECT_FALSE(holder->dead);
    EXPECT_TRUE(doodad->dead);
    EXPECT_TRUE(doodad->removeWhenDead);
    EXPECT_TRUE(freeItem->dead);
    EXPECT_FALSE(heldItem->dead);
    leaveWorld(list);
}

// ---- Rooms ------------------------------------------------------------------------------------------------------

// A room of 4 x 4 tiles per cell whose BIT_WIDE and BIT_TALL decide the cells it covers.
std::unique_ptr<Room> makeRoom(int type, std::string uid = std::string())
{
    // Each bit doubles the span on its own axis: BIT_WIDE gives 2 x 1 cells, BIT_TALL 1 x 2, and
    // both together 2 x 2. The caller receives sole ownership, which it hands to setRoom.
    auto room = std::make_unique<Room>(
        0, type, (type & Room::BIT_WIDE) != 0 ? 2 : 1, (type & Room::BIT_TALL) != 0 ? 2 : 1, 4, 4);
    room->uid = std::move(uid);
    return room;
}

TEST_F(LevelTest, WideRoomFillsBothCellsAndIsFreedOnce)
{
    // Held by pointer so that the test can destroy the level at a chosen moment and read the log
    // afterwards.
    auto level = std::make_unique<Level>(3, 2, 4, 4, 0);
    // The wide room takes cells (1, 0) and (2, 0), the tall one (0, 0) and (0, 1). That leaves (1,
    // 1) and (2, 1) empty.
    ASSERT_TRUE(level->setRoom(1, 0, makeRoom(Room::BIT_WIDE, "wideone")));
    ASSERT_TRUE(level->setRoom(0, 0, makeRoom(Room::BIT_TALL, "tallone")));
    Room* wide = level->getRoom(1, 0);
    ASSERT_NE(wide, nullptr);
    // Both cells hold the same pointer, so a destructor that freed cell by cell would free this
    // room twice.
    EXPECT_EQ(level->getRoom(2, 0), wide);
    // The room remembers the cell it was placed at, not the last one it covers.
    EXPECT_EQ(wide->gridX, 1);
    EXPECT_EQ(level->getRoom(0, 1)->uid, "tallone");
    EXPECT_EQ(level->getRoom(1, 1), nullptr);
    EXPECT_EQ(level->getRoom(3, 0), nullptr);
    EXPECT_EQ(level->getRoom(-1, 0), nullptr);
    // Destroying the level frees every room once (the sanitizers see a second free).
    level.reset();
    // The level is gone by now and so are its rooms: wide must not be used from here on, and the
    // log is what remains to check.
    EXPECT_TRUE(logContains("Level::~Level Start destructor: "));
    EXPECT_TRUE(logContains("Level::~Level Finished destructor: "));
}

TEST_F(LevelTest, RoomsThatDoNotFitAreRefusedAndCoveredRoomsAreFreed)
{
    Level level(2, 2, 4, 4, 0);
    // In a 2 x 2 grid a wide room at column 1 would need column 2, and a tall one at row 1 would
    // need row 2.
    EXPECT_FALSE(level.setRoom(1, 0, makeRoom(Room::BIT_WIDE)));
    EXPECT_FALSE(level.setRoom(0, 1, makeRoom(Room::BIT_TALL)));
    EXPECT_FALSE(level.setRoom(-1, 0, makeRoom(0)));
    EXPECT_FALSE(level.setRoom(0, 0, nullptr));
    EXPECT_EQ(countLines("ERROR  : Level::setRoom"), 4);
    // A refused room must not be left half placed in the cell that was inside the grid.
    EXPECT_EQ(level.getRoom(1, 0), nullptr);

    ASSERT_TRUE(level.setRoom(0, 0, makeRoom(Room::BIT_WIDE | Room::BIT_TALL, "big")));
    // The cell diagonally opposite the placement cell answers with the same room.
    EXPECT_EQ(level.getRoom(1, 1)->uid, "big");
    // A small room over one corner frees the big one: no cell refers to it any more.
    ASSERT_TRUE(level.setRoom(1, 1, makeRoom(0, "small")));
    // Only (1, 1) was overwritten, but the big room is freed, so its other cells must be cleared
    // too or they would point to freed memory.
    EXPECT_EQ(level.getRoom(0, 0), nullptr);
    EXPECT_EQ(level.getRoom(1, 0), nullptr);
    EXPECT_EQ(level.getRoom(1, 1)->uid, "small");
}

// ---- Step -------------------------------------------------------------------------------------------------------

TEST_F(LevelTest, StepWithoutAViewStillCountsFrames)
{
    Level level(1, 1, 4, 4, 0);
    // Without a view there is no centre to copy, but time still has to advance.
    level.step(nullptr);
    level.step(nullptr);
    EXPECT_EQ(level.frameCounter, 2u);
    sf::View view(sf::Vector2f(120.f, 80.f), sf::Vector2f(640.f, 360.f));
    level.step(&view);
    EXPECT_EQ(level.frameCounter, 3u);
    // The level takes over the centre of the view it was given; the size of the view is not
    // checked.
    EXPECT_EQ(level.viewCenterX, 120.f);
    EXPECT_EQ(level.viewCenterY, 80.f);
}

TEST_F(LevelTest, TargetListsHoldLivingTargetableUnitsOfOtherTeams)
{
    Level level(1, 1, 4, 4, 0);
    EntityList list;
    level.setEntities(&list);
    auto monster = std::make_shared<TestMonster>(EntityType::GOBLIN); // team 1
    auto playerSide = std::make_shared<TestUnit>(EntityType::FAIRY, 0);
    auto deadMonster = std::make_shared<TestMonster>(EntityType::RAT);
    deadMonster->dead = true;
    auto wall = std::make_shared<TestUnit>(EntityType::BREAKABLE_WALL, 3);
    // Its team would make it a target for teams 0 to 2, so this flag alone keeps it out.
    wall->targetable = false;
    auto plain = std::make_shared<TestEntity>(EntityType::DOODAD);
    // Given a hostile team on purpose: it is left out because it is not a unit, not because of its
    // side.
    plain->team = 1;
    for (std::shared_ptr<Entity> e :
        std::vector<std::shared_ptr<Entity>> { monster, playerSide, deadMonster, wall, plain })
        level.addEntity(e);

    level.step(nullptr);
    auto holds = [&](int team, const std::shared_ptr<Unit>& unit) {
        // Indexed by the team that is looking for targets, not by the team the targets belong to.
        const auto& targets = level.targetsByTeam[team];
        return std::find(targets.begin(), targets.end(), unit) != targets.end();
    };
    EXPECT_TRUE(holds(0, monster));
    EXPECT_FALSE(holds(1, monster));
    EXPECT_TRUE(holds(2, monster));
    EXPECT_TRUE(holds(3, monster));
    EXPECT_FALSE(holds(0, playerSide));
    EXPECT_TRUE(holds(1, playerSide));
    EXPECT_EQ(level.targetsByTeam[0].size(), 1u);
    EXPECT_EQ(level.targetsByTeam[1].size(), 1u);
    // Team 2 has no unit here, so it sees both the monster and the fairy. Teams 0 and 1 each see
    // just the opposing one.
    EXPECT_EQ(level.targetsByTeam[2].size(), 2u);

    // Rebuilt every step.
    monster->dead = true;
    level.step(nullptr);
    EXPECT_TRUE(level.targetsByTeam[0].empty());
    // The fairy remains. Its count of 1 also shows that the second step replaced the list:
    // appending would have left more.
    EXPECT_EQ(level.targetsByTeam[2].size(), 1u);
}

TEST_F(LevelTest, ParticlesStartOnlyWhenEnabled)
{
    Level level(1, 1, 4, 4, 0);
    level.addParticle(10.f, 10.f, 4, 0, false);
    EXPECT_EQ(level.getParticleSystem()->getAllocatedCount(), 1u);
    level.particlesEnabled = false;
    level.addParticle(10.f, 10.f, 4, 0, false);
    // Switching particles off blocks new ones and leaves the particle already running in place.
    EXPECT_EQ(level.getParticleSystem()->getAllocatedCount(), 1u);
}

TEST_F(LevelTest, SoundsAreNotMadeOnAClientAndAreAddedElsewhere)
{
    using SoundMaker = std::shared_ptr<Entity> (*)(std::string_view, sf::Vector2f, std::uint8_t);
    using GlobalSoundMaker = std::shared_ptr<Entity> (*)(std::string_view, std::uint8_t);
    {
        // Out of the box a level makes the network's sound events.
        Level level(1, 1, 4, 4, 0);
        // target returns null unless the stored callable has exactly the requested type, so the
        // two aliases above must match the signatures of the network functions to the letter.
        ASSERT_NE(level.makeSoundEvent.target<SoundMaker>(), nullptr);
        EXPECT_EQ(*level.makeSoundEvent.target<SoundMaker>(), &makeSoundNetEvent);
        ASSERT_NE(level.makeGlobalSoundEvent.target<GlobalSoundMaker>(), nullptr);
        EXPECT_EQ(*level.makeGlobalSoundEvent.target<GlobalSoundMaker>(), &makeGlobalSoundNetEvent);
    }

    // Records what a maker was asked for, so the test can check the arguments without any real
    // sound event.
    struct Made {
        std::string sound;
        sf::Vector2f position;
        int player;
        bool global;
    };
    // Runs once as a local game, where both side flags are off, and once as a server.
    for (const bool server : { false, true }) {
        Level level(1, 1, 4, 4, 0);
        EntityList list;
        level.setEntities(&list);
        std::vector<Made> made;
        level.makeSoundEvent = [&made](const std::string& sound, sf::Vector2f position, std::uint8_t player) {
            made.push_back({ sound, position, player, false });
            return std::make_shared<TestEntity>();
        };
        level.makeGlobalSoundEvent = [&made](const std::string& sound, std::uint8_t player) {
            // A global sound has no place in the world, so the position stays at its default.
            made.push_back({ sound, {}, player, true });
            return std::make_shared<TestEntity>();
        };

        level.isClientSide = true;
        level.playSound({ 1.f, 2.f }, 4, "misc/freeze.wav");
        level.playSoundVariant("misc/bomb_explode.wav", 1);
        // The makers must not even be called on a client; making an event and then dropping it
        // would fail here.
        EXPECT_TRUE(made.empty()) << "a client copy waits for the server's events";
        EXPECT_TRUE(list.empty());

        // A local game and the server make the event and add it to the world.
        level.isClientSide = false;
        level.isServerSide = server;
        // playSound takes position, player, sound, while the maker receives sound, position,
        // player. The distinct values 4 and 1 for the players would reveal a mix-up between the
        // two calls.
        level.playSound({ 1.f, 2.f }, 4, "misc/freeze.wav");
        level.playSoundVariant("misc/bomb_explode.wav", 1);
        ASSERT_EQ(made.size(), 2u);
        EXPECT_EQ(made[0].sound, "misc/freeze.wav");
        EXPECT_EQ(made[0].position, sf::Vector2f(1.f, 2.f));
        EXPECT_EQ(made[0].player, 4);
        EXPECT_FALSE(made[0].global);
        EXPECT_EQ(made[1].sound, "misc/bomb_explode.wav");
        EXPECT_EQ(made[1].player, 1);
        EXPECT_TRUE(made[1].global);
        ASSERT_EQ(list.size(), 2u);
        for (const auto& event : list) {
            // The events went through the same adding step as other entities, so they carry the
            // level and its side flag.
            EXPECT_EQ(event->level, &level);
            EXPECT_EQ(event->isServerSide, server);
        }

        // A maker that has no event adds nothing.
        level.makeSoundEvent = [](const std::string&, sf::Vector2f, std::uint8_t) { return nullptr; };
        level.playSound({ 1.f, 2.f }, 4, "misc/freeze.wav");
        // The two events from before are still there, and the null result was not stored as an
        // empty entry.
        EXPECT_EQ(list.size(), 2u);
    }
}

} // namespace
