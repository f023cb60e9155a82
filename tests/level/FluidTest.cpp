#include "entity/EntityTestSupport.h"

#include "level/Act.h"
#include "level/FluidGrid.h"
#include "level/Level.h"
#include "level/TileGridSupport.h"
#include "support/TempFolderTest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

namespace {

struct Cell {
    int x;
    int y;
    int amount;
};

std::uint8_t& cellAt(Level& level, int x, int y)
{
    return level.fluid[std::size_t(y) * level.fluidWidth + x];
}

long totalWater(const Level& level)
{
    return std::accumulate(level.fluid.begin(), level.fluid.end(), 0L);
}

// A closed box of 8 x 6 tiles with a ledge, a pool on the floor and a stream above it.
std::unique_ptr<Level> makeBox()
{
    auto level = makeTileLevel({
        "########",
        "#......#",
        "#..##..#",
        "#......#",
        "#.~~~~.#",
        "########",
    });
    level->initWaterFromTiles();
    for (int x = 6; x < 10; ++x)
        cellAt(*level, x, 3) = 80;
    return level;
}

} // namespace

// ---- The rules of one pass -----------------------------------------------------------------------------------------

TEST(FluidRulesTest, OnePassMovesWaterAsTheRulesSay)
{
    struct Case {
        const char* name;
        std::vector<std::string> tiles;
        std::vector<Cell> before;
        std::vector<Cell> after;
    };
    // Tile 1 of each row is open; the cells of a tile come in pairs, so the shafts are two cells wide.
    const std::vector<std::string> shaft = { "#.#", "#.#", "###" };
    const std::vector<Case> cases = {
        { "a full cell over an empty one gives it 10", shaft, { { 2, 2, 100 }, { 3, 2, 100 } },
            { { 2, 3, 10 }, { 3, 3, 10 }, { 2, 2, 90 }, { 3, 2, 90 } } },
        { "a full cell over one holding 95 gives it 5", shaft,
            { { 2, 2, 100 }, { 3, 2, 100 }, { 2, 3, 95 }, { 3, 3, 95 } }, { { 2, 3, 100 }, { 3, 3, 100 } } },
        { "104 over 104 gives 2 and the rest rises", shaft,
            { { 2, 2, 104 }, { 3, 2, 104 }, { 2, 3, 104 }, { 3, 3, 104 } }, { { 2, 3, 106 }, { 3, 3, 104 } } },
        { "sideways at most 10 a move", { "#.#", "###" }, { { 2, 1, 10 }, { 3, 1, 90 } },
            { { 2, 1, 30 }, { 3, 1, 70 } } },
        { "sideways half the difference", { "#.#", "###" }, { { 2, 1, 55 }, { 3, 1, 60 } },
            { { 2, 1, 57 }, { 3, 1, 58 } } },
        { "water never enters a solid tile", { "#.#", "###" }, { { 2, 1, 100 }, { 3, 1, 100 } },
            { { 1, 1, 0 }, { 4, 1, 0 }, { 2, 2, 0 }, { 2, 1, 100 } } },
        { "row 0 never moves", shaft, { { 2, 0, 100 } }, { { 2, 0, 100 }, { 2, 1, 0 }, { 3, 0, 0 } } },
        { "pressure in row 1 still pushes into row 0", { "#.#", "###" }, { { 2, 1, 110 }, { 3, 1, 110 } },
            { { 2, 0, 30 }, { 2, 1, 90 }, { 3, 1, 100 }, { 3, 0, 0 } } },
    };
    for (const Case& c : cases) {
        auto level = makeTileLevel(c.tiles);
        level->particlesEnabled = false;
        for (const Cell& cell : c.before)
            cellAt(*level, cell.x, cell.y) = static_cast<std::uint8_t>(cell.amount);
        level->settleFluids();
        for (const Cell& cell : c.after)
            EXPECT_EQ(cellAt(*level, cell.x, cell.y), cell.amount) << c.name << " at " << cell.x << "," << cell.y;
    }
}

TEST(FluidRulesTest, AClosedBoxKeepsItsWaterAndSettlesFlat)
{
    auto level = makeBox();
    const long before = totalWater(*level);
    level->presettleFluids(600);
    EXPECT_EQ(totalWater(*level), before);
    EXPECT_EQ(level->frameCounter, 600u);
    // 1920 units on a floor of 12 cells: the bottom row is full and the row above holds the rest, level up to
    // steps of one unit (a difference of one never moves).
    for (int x = 2; x < 14; ++x) {
        EXPECT_EQ(cellAt(*level, x, 9), 100) << x;
        EXPECT_NEAR(cellAt(*level, x, 8), 60, 6) << x;
        if (x > 2) {
            EXPECT_LE(std::abs(cellAt(*level, x, 8) - cellAt(*level, x - 1, 8)), 1) << x;
        }
        EXPECT_EQ(cellAt(*level, x, 7), 0) << x;
    }
}

// ---- Queries and effects ------------------------------------------------------------------------------------------

TEST(FluidQueriesTest, APointIsInWaterOnlyInTheFilledPartOfSupportedWater)
{
    struct Case {
        const char* name;
        int below; // amount of the cell below, -1 for a solid tile below
        float fraction; // how far down the cell the point lies
        bool expected;
    };
    const std::vector<Case> cases = {
        { "top 40 % of a cell holding 60 on a floor", -1, 0.35f, false },
        { "bottom 60 % of it", -1, 0.45f, true },
        { "near the bottom", -1, 0.99f, true },
        { "above a dry open cell: falling water", 0, 0.9f, false },
        { "above a cell holding 50", 50, 0.9f, true },
        { "above a cell holding 49", 49, 0.9f, false },
    };
    for (const Case& c : cases) {
        // Cell (2, 1) lies in tile (1, 0); with a floor below, cell (2, 2) is in a solid tile.
        auto level = makeTileLevel(
            c.below < 0 ? std::vector<std::string> { "#.#", "###" } : std::vector<std::string> { "#.#", "#.#", "###" });
        cellAt(*level, 2, 1) = 60;
        if (c.below >= 0)
            cellAt(*level, 2, 2) = static_cast<std::uint8_t>(c.below);
        EXPECT_EQ(level->isPointInWater(20.f, 8.f + 8.f * c.fraction), c.expected) << c.name;
    }
    auto level = makeTileLevel({ "#.#", "###" });
    cellAt(*level, 0, 1) = 100;
    EXPECT_FALSE(level->isPointInWater(-1.f, 12.f)); // left of the grid, not column 0
    EXPECT_FALSE(level->isPointInWater(4.f, 1.0e30f));
    EXPECT_FALSE(level->isPointInWater(std::nanf(""), 12.f));
}

TEST(FluidQueriesTest, FloodingDrainsThreeHundredUnitsInItsOrder)
{
    auto level = makeTileLevel({ "#..#", "#..#", "####" });
    for (int x = 2; x < 6; ++x) {
        for (int y = 0; y < 4; ++y)
            cellAt(*level, x, y) = 100;
    }
    level->floodWaterFrom(3 * 8.f + 1.f, 2 * 8.f + 1.f);
    // The cell, the one below, the left one; the budget runs out before the right one.
    EXPECT_EQ(cellAt(*level, 3, 2), 0);
    EXPECT_EQ(cellAt(*level, 3, 3), 0);
    EXPECT_EQ(cellAt(*level, 2, 2), 0);
    EXPECT_EQ(cellAt(*level, 4, 2), 100);
    level->floodWaterFrom(-100.f, 5.f); // outside: nothing
    EXPECT_EQ(totalWater(*level), 16 * 100 - 300);
}

TEST(FluidQueriesTest, ASplashPushesOneUnitDownOnlyWhenMovingDown)
{
    auto level = makeTileLevel({ "#..#", "#..#", "####" });
    level->particlesEnabled = false;
    cellAt(*level, 2, 1) = 60;
    level->createSplash(17.f, 14.f, -3.f);
    EXPECT_EQ(cellAt(*level, 2, 1), 60);
    level->createSplash(17.f, 14.f, 0.5f); // too slow
    EXPECT_EQ(cellAt(*level, 2, 1), 60);
    level->createSplash(17.f, 14.f, 3.f);
    EXPECT_EQ(cellAt(*level, 2, 1), 59);
    EXPECT_EQ(cellAt(*level, 2, 2), 1);
}

TEST(FluidQueriesTest, LightningReachesConnectedWaterWithinItsRange)
{
    // Tiles: a pool of five tiles, a wall, a separate pool.
    auto level = makeTileLevel({ "..........", "~~~~~#~~~~", "##########" });
    level->initWaterFromTiles();
    std::vector<std::uint8_t> open(std::size_t(level->width) * level->height);
    for (int y = 0; y < level->height; ++y) {
        for (int x = 0; x < level->width; ++x)
            open[std::size_t(y) * level->width + x] = level->isTileSolid(x, y) ? 0 : 1;
    }
    auto reached = [&](int range, int tx) {
        const auto mask = FluidGrid::reachThroughWater(
            level->fluid, level->fluidWidth, level->fluidHeight, open.data(), 0, 1, range);
        return mask[std::size_t(1) * level->width + tx] != 0;
    };
    EXPECT_TRUE(reached(10, 4));
    EXPECT_FALSE(reached(10, 6)); // behind the wall
    EXPECT_TRUE(reached(2, 2));
    EXPECT_FALSE(reached(2, 3)); // two tiles of range
}

// ---- Rising water ---------------------------------------------------------------------------------------------------

TEST(RisingWaterTest, TheLineWaitsThenClimbsFasterInABossFight)
{
    // A tower of five rooms across, each 4 x 12 tiles.
    Level level(5, 1, 4, 12, 5);
    level.levelFeel = Level::FEEL_RISING_WATER;
    level.minWaterLine = 2.f;
    for (int i = 0; i < 300; ++i)
        level.step(nullptr);
    EXPECT_FLOAT_EQ(level.waterLine, 12.f);
    level.step(nullptr);
    EXPECT_NEAR(level.waterLine, 11.99f, 1e-4);

    // A boss fight with nobody near the water: twice the speed.
    level.isClientSide = true;
    level.bossFightActiveRemote = true;
    const float line = level.waterLine;
    level.step(nullptr);
    EXPECT_NEAR(level.waterLine, line - 0.02f, 1e-4);

    // Its row fills under the middle rooms only.
    level.waterLine = 10.2f;
    level.isClientSide = false;
    level.bossFightActiveRemote = false;
    level.stepRisingWater();
    const int row = level.getWaterRow();
    EXPECT_EQ(row, 20);
    EXPECT_EQ(cellAt(level, 7, row), 0);
    EXPECT_EQ(cellAt(level, 8, row), 50);
    EXPECT_EQ(cellAt(level, 31, row), 50);
    EXPECT_EQ(cellAt(level, 32, row), 0);

    // It never climbs above its highest row.
    level.waterLine = 2.005f;
    level.stepRisingWater();
    level.stepRisingWater();
    EXPECT_FLOAT_EQ(level.waterLine, 2.f);
}

TEST(RisingWaterTest, TheTowerPassHoldsThePressureRowAndStaysNearTheLine)
{
    Level level(5, 1, 4, 60, 5);
    level.particlesEnabled = false;
    level.levelFeel = Level::FEEL_RISING_WATER;
    level.waterLine = 55.f; // row 110: rows 10 to 113 are simulated, row 111 is held under pressure
    cellAt(level, 10, 5) = 100; // far above the line: never simulated
    level.settleFluids();
    EXPECT_EQ(cellAt(level, 10, 5), 100);
    EXPECT_GT(cellAt(level, 20, 111), 0);
    EXPECT_GT(cellAt(level, 20, 110), 0); // pushed up from the pressure row
    EXPECT_EQ(cellAt(level, 20, 113), 0);
    EXPECT_EQ(cellAt(level, 3, 111), 0); // under the first room nothing is held
}

TEST(RisingWaterTest, ATowerWithoutTheFloodSettlesEveryRow)
{
    // The generator settles a tower before it sets the flood, and a custom world's room of the tower act has no
    // flood at all: the water line is then nowhere near the grid, yet water must fall as on any other level.
    const struct {
        const char* name;
        int levelType;
        int feel;
    } cases[] = {
        { "a main-line level", 0, Level::FEEL_NONE },
        { "a tower level before its flood", BRANCH_THREE, Level::FEEL_NONE },
        { "a damp tower room", BRANCH_THREE, Level::FEEL_DAMP },
    };
    for (const auto& c : cases) {
        auto level = makeTileLevel({ "#.#", "#.#", "#.#", "###" }, c.levelType);
        level->particlesEnabled = false;
        level->levelFeel = c.feel;
        cellAt(*level, 2, 2) = 100;
        cellAt(*level, 3, 2) = 100;
        level->presettleFluids(30);
        EXPECT_EQ(cellAt(*level, 2, 2), 0) << c.name;
        EXPECT_EQ(totalWater(*level), 200) << c.name;
        EXPECT_GT(cellAt(*level, 2, 5), 0) << c.name; // on the floor
    }
}

// ---- Level feel
// -------------------------------------------------------------------------------------------------------

// The tests replace the level's feel hooks; the game's come back for the tests after them.
class LevelFeelTest : public TempFolderTest {
protected:
    void TearDown() override
    {
        Level::feelHooks = gameHooks;
        TempFolderTest::TearDown();
    }
    const Level::FeelHooks gameHooks = Level::feelHooks;
};

TEST_F(LevelFeelTest, AFeelIsSetOnceAndShowsItsMessage)
{
    auto level = makeTileLevel({ "....", "..E.", "####" });
    level->entrances.push_back({ 2, 1 });
    EntityList entities;
    level->setEntities(&entities);
    std::vector<std::string> messages;
    Level::feelHooks.makeFeelText = [&](Level&, const std::string& text, float x, float y) {
        messages.push_back(text);
        EXPECT_FLOAT_EQ(x, 40.f);
        EXPECT_FLOAT_EQ(y, -4.f);
        return std::make_shared<TestEntity>();
    };

    level->setLevelFeel(Level::FEEL_NONE, false);
    EXPECT_EQ(level->levelFeel, Level::FEEL_NONE);
    EXPECT_TRUE(messages.empty());

    level->setLevelFeel(Level::FEEL_DAMP, false);
    level->setLevelFeel(Level::FEEL_UNSTABLE, false); // refused
    EXPECT_EQ(level->levelFeel, Level::FEEL_DAMP);
    ASSERT_EQ(messages, std::vector<std::string> { "It's damp in here." });
    ASSERT_EQ(entities.size(), 1u);
    EXPECT_EQ(level->feelText, entities.front());

    level->setLevelFeel(Level::FEEL_UNSTABLE, true);
    EXPECT_EQ(level->levelFeel, Level::FEEL_UNSTABLE);
    EXPECT_EQ(messages.back(), "This cave doesn't seem stable.");
    EXPECT_TRUE(logContains("Level::setLevelFeel: newFeel=3"));

    // A server shows no message.
    level->isServerSide = true;
    level->setLevelFeel(Level::FEEL_SPOOKY, true);
    EXPECT_EQ(messages.size(), 2u);
}

TEST_F(LevelFeelTest, SnowLightsEveryTileAndDampFloorsGrowPuddles)
{
    auto level = makeTileLevel({ "....", "....", "####" });
    level->getTile(1, 1)->minLight = 180;
    level->setLevelFeel(Level::FEEL_SNOW, false);
    EXPECT_EQ(level->getTile(0, 0)->minLight, 100);
    EXPECT_EQ(level->getTile(1, 1)->minLight, 180);

    auto damp = makeTileLevel({ "####", "....", "....", "####" });
    damp->particlesEnabled = false;
    damp->levelFeel = Level::FEEL_DAMP;
    for (int i = 0; i < 400; ++i)
        damp->stepLevelFeel();
    // Puddles only on the floor row, never above 15 + 4.
    for (int x = 0; x < damp->fluidWidth; ++x) {
        for (int y = 0; y < damp->fluidHeight; ++y) {
            if (y == 5 && x % 2 == 0)
                EXPECT_LT(cellAt(*damp, x, y), 20);
            else
                EXPECT_EQ(cellAt(*damp, x, y), 0) << x << "," << y;
        }
    }
    EXPECT_GT(totalWater(*damp), 0);
}

// ---- The worker thread ----------------------------------------------------------------------------------------------

TEST(FluidWorkerTest, TheSynchronisedWorkerGivesTheInlinePassesOneStepLate)
{
    auto inlineLevel = makeBox();
    auto workerLevel = makeBox();
    inlineLevel->particlesEnabled = false;
    workerLevel->particlesEnabled = false;
    ASSERT_TRUE(workerLevel->setFluidThreadMode(1));
    for (int i = 0; i < 50; ++i)
        workerLevel->settleFluids();
    for (int i = 0; i < 49; ++i)
        inlineLevel->settleFluids();
    EXPECT_EQ(workerLevel->fluid, inlineLevel->fluid);
    EXPECT_TRUE(workerLevel->fluids().isWorkerRunning());
    EXPECT_GE(workerLevel->fluids().fluidPassCount.load(), 49);

    // Back to inline stops and joins it; a further switch starts a new one.
    ASSERT_TRUE(workerLevel->setFluidThreadMode(0));
    EXPECT_FALSE(workerLevel->fluids().isWorkerRunning());
    EXPECT_FALSE(workerLevel->fluids().fluidThreadStop.load());
    EXPECT_FALSE(workerLevel->setFluidThreadMode(3));
    ASSERT_TRUE(workerLevel->setFluidThreadMode(2));
    workerLevel->settleFluids();
    EXPECT_TRUE(workerLevel->fluids().isWorkerRunning());
    workerLevel->stopFluidThread();
    EXPECT_FALSE(workerLevel->fluids().isWorkerRunning());
    // The level ends a running worker with itself.
    workerLevel->settleFluids();
}

TEST(FluidWorkerTest, TheUnsynchronisedWorkerKeepsTheGameThreadsOwnWrites)
{
    // The game thread keeps stepping, pouring, splashing, draining and asking about water while the worker
    // settles its copy; nothing it writes may be lost and the worker's passes may not make or lose water.
    auto level = makeBox();
    level->isServerSide = true;
    ASSERT_TRUE(level->setFluidThreadMode(2));
    long poured = 0;
    long drained = 0;
    int inWater = 0;
    for (int i = 0; i < 3000; ++i) {
        level->settleFluids();
        if (i % 7 == 0 && cellAt(*level, 4, 2) < 100) {
            ++cellAt(*level, 4, 2);
            ++poured;
        }
        if (i % 500 == 250) {
            const long before = totalWater(*level);
            level->floodWaterFrom(5 * 8.f, 9 * 8.f);
            drained += before - totalWater(*level);
        }
        inWater += level->isPointInWater(40.f, 75.f) ? 1 : 0;
        level->getParticleSystem()->step();
        level->fluidUpdates.clear();
        level->fluidUpdatesOpen = true;
    }
    ASSERT_TRUE(level->setFluidThreadMode(1));
    level->settleFluids();
    level->settleFluids();
    level->stopFluidThread();
    EXPECT_GT(level->fluids().fluidPassCount.load(), 0);
    EXPECT_GT(poured, 0);
    auto fresh = makeBox();
    EXPECT_EQ(totalWater(*level), totalWater(*fresh) + poured - drained);
    EXPECT_GT(inWater, 0);
}

// ---- Sending changes
// --------------------------------------------------------------------------------------------------

TEST(FluidSyncTest, AServerQueuesChangedCellsUpToTheLimit)
{
    const std::string wall(48, '#');
    auto level = makeTileLevel({ wall, "#" + std::string(46, '.') + "#", wall });
    level->isServerSide = true;
    level->particlesEnabled = false;
    cellAt(*level, 3, 5) = 7; // in the solid floor: never moves
    level->settleFluids();
    ASSERT_EQ(level->fluidUpdates.size(), 1u);
    EXPECT_EQ(level->fluidUpdates[0].index, 5 * level->fluidWidth + 3);
    EXPECT_EQ(level->fluidUpdates[0].amount, 7);
    level->settleFluids();
    EXPECT_EQ(level->fluidUpdates.size(), 1u);

    // 300 changes: 255 queued, then the queue closes until the network side has sent them.
    level->fluidUpdates.clear();
    for (int i = 0; i < 300; ++i)
        level->fluid[std::size_t(i) % level->fluid.size()] = 1;
    level->settleFluids();
    EXPECT_EQ(level->fluidUpdates.size(), 255u);
    EXPECT_FALSE(level->fluidUpdatesOpen);
    level->settleFluids();
    EXPECT_EQ(level->fluidUpdates.size(), 255u);

    // A client queues nothing.
    auto client = makeTileLevel({ "#.#", "###" });
    client->isClientSide = true;
    cellAt(*client, 2, 1) = 5;
    client->settleFluids();
    EXPECT_TRUE(client->fluidUpdates.empty());
}

// ---- Drawing --------------------------------------------------------------------------------------------------------

TEST(FluidDrawingTest, QuadsFollowTheSurfaceAndLeaveFallingWaterOut)
{
    auto level = makeTileLevel({ "#..#", "#..#", "####" });
    for (int x = 2; x < 6; ++x) {
        cellAt(*level, x, 3) = 100;
        cellAt(*level, x, 2) = 50;
    }
    cellAt(*level, 4, 0) = 30; // in the air: falling, not drawn
    std::vector<sf::Vertex> quads;
    level->buildFluidQuads(0.f, 0.f, 64.f, 48.f, quads);
    ASSERT_EQ(quads.size(), 8u * 4u);
    // The first quad is the surface cell (2, 2) half full: its top lies 4 pixels down the cell.
    const sf::Vector2f expected[] = { { 24.f, 24.f }, { 16.f, 24.f }, { 16.f, 20.f }, { 24.f, 20.f } };
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(quads[i].position, expected[i]) << i;
    EXPECT_EQ(quads[0].color, sf::Color(91, 113, 163, 80));
    // A full cell on the floor: the whole cell.
    EXPECT_EQ(quads[4 * 4 + 2].position, sf::Vector2f(16.f, 24.f));

    level->harmfulFluid = true;
    EXPECT_EQ(level->getFluidColor(), sf::Color(113, 163, 91, 80));
    level->buildFluidQuads(200.f, 0.f, 400.f, 48.f, quads); // right of the grid
    EXPECT_TRUE(quads.empty());
}

TEST_F(LevelFeelTest, LightningArcsToUnitsInTheConnectedPoolOnly)
{
    auto level = makeTileLevel({ "..........", "~~~~~#~~~~", "##########" });
    level->initWaterFromTiles();
    EntityList entities;
    level->setEntities(&entities);
    auto near = std::make_shared<TestUnit>();
    near->x = 16.f;
    near->y = 16.f;
    auto behindTheWall = std::make_shared<TestUnit>();
    behindTheWall->x = 112.f;
    behindTheWall->y = 16.f;
    auto dry = std::make_shared<TestUnit>(); // above the water
    dry->x = 32.f;
    for (std::shared_ptr<Entity> unit :
        { std::shared_ptr<Entity>(near), std::shared_ptr<Entity>(behindTheWall), std::shared_ptr<Entity>(dry) })
        level->addEntity(unit);
    std::vector<Unit*> struck;
    Level::feelHooks.makeElectricArc = [&](Level&, const std::shared_ptr<Unit>& unit, int damage, int arcs) {
        EXPECT_EQ(damage, 5);
        EXPECT_EQ(arcs, 3);
        struck.push_back(unit.get());
        return std::make_shared<TestEntity>();
    };
    level->electrifyWater(8.f, 4.f, 10, 5, 3); // above the water: nothing
    EXPECT_TRUE(struck.empty());
    level->electrifyWater(8.f, 28.f, 10, 5, 3);
    ASSERT_EQ(struck, std::vector<Unit*> { near.get() });
    EXPECT_EQ(entities.size(), 4u);
}
