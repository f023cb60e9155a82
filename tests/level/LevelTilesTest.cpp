/*
 * Builds small levels from rows of characters or from room cells, changes their tiles, and checks
 * what a Level derives from them: collision faces, auto-tiled frames, quads in the layer chunks,
 * queued changes, fluid cells, entrances and exits, explosion damage and sky light. Many tests
 * write tile fields directly and then call the method that derives data from them, because a plain
 * field write refreshes nothing. The single-tile edits and the explosions are expected to refresh
 * the surroundings themselves, so those tests look at neighbouring tiles as well. Tables of
 * literal cases drive the parameterised tests, and two small helpers count log lines and chunk
 * vertices.
 */
#include "entity/EntityTestSupport.h"

#include "level/Level.h"
#include "level/Room.h"
#include "level/TileDisplay.h"
#include "level/TileGridSupport.h"
#include "objects/BoulderTrap.h"
#include "objects/BreakableWall.h"
#include "objects/Doodad.h"
#include "objects/Spikes.h"
#include "support/TempFolderTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <string>
#include <vector>

namespace {

// Matches by substring and counts a line once even when the text occurs in it twice, so the
// expected numbers below are numbers of messages.
int countLogLines(const std::vector<std::string>& lines, const std::string& text)
{
    int count = 0;
    for (const auto& line : lines)
        count += line.find(text) != std::string::npos ? 1 : 0;
    return count;
}

// Sums over all layers and chunks. Each drawn tile is one quad of four vertices, so the tests
// compare the sum with multiples of four, and a tile drawn twice shows up as four too many.
std::size_t totalVertices(const Level& level)
{
    std::size_t total = 0;
    for (const auto& layer : level.layerChunks) {
        for (const auto& column : layer) {
            for (const auto& chunk : column)
                total += chunk.getVertexCount();
        }
    }
    return total;
}

class LevelTilesTest : public TempFolderTest { };

// ---- Collision flags ---------------------------------------------------------------------------------------------

const std::vector<std::string> COLLISION_ROWS = {
    "#...#",
    "#.=.#",
    "#.7##",
    "#####",
};

// One tile of COLLISION_ROWS, seen in a level of the given type, with the six flags it must end up
// with. The last four stand for the faces in the order left, top, right, bottom.
struct FlagCase {
    int levelType; // 0 closed, 3 open top, left and right, 6 open right only
    int x;
    int y;
    bool solid;
    bool platform;
    bool left;
    bool top;
    bool right;
    bool bottom;
};

// Adds WithParamInterface to the existing fixture. TestWithParam would not do here, since it
// derives from testing::Test itself and the class would then have that base twice.
class CollisionFlagTest : public LevelTilesTest, public ::testing::WithParamInterface<FlagCase> { };

// The flags depend on the four neighbours and, at the border, on the level type, so each case
// names a type and a position. A tile that fails names its case through the parameter index.
TEST_P(CollisionFlagTest, FacesAreExposedTowardsOpenNeighbours)
{
    const FlagCase& c = GetParam();
    auto level = makeTileLevel(COLLISION_ROWS, c.levelType);
    level->generateAllCollisionFlags();
    const Tile* tile = level->getTile(c.x, c.y);
    // An assertion rather than an expectation, because the lines below dereference the pointer.
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(tile->solid, c.solid);
    EXPECT_EQ(tile->platform, c.platform);
    EXPECT_EQ(tile->openLeft, c.left);
    EXPECT_EQ(tile->openTop, c.top);
    EXPECT_EQ(tile->openRight, c.right);
    EXPECT_EQ(tile->openBottom, c.bottom);
}

// To check a row by hand, read COLLISION_ROWS as rows[y][x]. The case { 0, 2, 2 } is the '7': left
// of it (1, 2) is empty and above it (2, 1) is a platform, so both faces are open, while (3, 2) is
// a wall and (2, 3) is the solid bottom row, so right and bottom are closed.
INSTANTIATE_TEST_SUITE_P(LevelTiles, CollisionFlagTest,
    ::testing::Values(
        // Top-left corner: the grid edge is closed in type 0 and open on the left and top in type 3.
        FlagCase { 0, 0, 0, true, false, false, false, true, false },
        FlagCase { 3, 0, 0, true, false, true, true, true, false },
        // Bottom row: the edge below never exposes a face.
        FlagCase { 0, 0, 3, true, false, false, false, false, false },
        FlagCase { 3, 0, 3, true, false, true, false, false, false },
        FlagCase { 3, 2, 3, true, false, false, false, false, false },
        // Right column: open only where the level is open on the right.
        FlagCase { 0, 4, 0, true, false, true, false, false, false },
        FlagCase { 6, 4, 0, true, false, true, false, true, false },
        // A platform is walkable on top and never solid; the type-7 wall below it sees it as open.
        FlagCase { 0, 2, 1, false, true, false, true, false, false },
        FlagCase { 0, 2, 2, true, false, true, true, false, false },
        // Empty tiles carry no flags.
        FlagCase { 3, 1, 0, false, false, false, false, false, false }));

// The tile's type is changed by hand, so its own flags and those of its neighbours are out of date
// until the refresh. Asking for the single tile (1, 2) must also correct (0, 2) and (2, 2), whose
// faces towards it have just closed. The extreme rectangle matters because widening INT_MIN or
// INT_MAX by one would overflow a signed int; the limits have to be clamped before the widening.
TEST_F(LevelTilesTest, RectangleRefreshReachesOneTileBeyondAndIgnoresTheOutside)
{
    auto level = makeTileLevel(COLLISION_ROWS);
    level->generateAllCollisionFlags();
    level->getTile(1, 2)->type = Tile::SOLID;
    level->generateCollisionFlags(1, 2, 1, 2);
    EXPECT_TRUE(level->getTile(1, 2)->solid);
    EXPECT_FALSE(level->getTile(2, 2)->openLeft); // the neighbour was refreshed too
    EXPECT_FALSE(level->getTile(0, 2)->openRight);

    // Rectangles far outside or reversed change nothing and do not crash.
    level->generateCollisionFlags(INT_MIN, INT_MIN, INT_MAX, INT_MAX);
    // Here both corners lie past the grid on the same side, so clamping must leave an empty range
    // and not the last column or row.
    level->generateCollisionFlags(100, 100, 200, 200);
    level->generateCollisionFlags(3, 3, 1, 1);
    EXPECT_TRUE(level->getTile(1, 2)->solid);
}

// ---- Auto-tiling -------------------------------------------------------------------------------------------------

TEST(TileGroupKeyTest, VariantsShareTheirGroupsKey)
{
    // The table follows blocks of 64 values. Offsets 16 to 23 and 48 to 55 share the key base +
    // 16, offsets 24 to 31 and 56 to 63 share base + 24, and the remaining offsets have no group
    // and give -1. For example 759 is 704 + 55, so its key is 704 + 16 = 720, and 120 is 64 + 56,
    // so its key is 64 + 24 = 88. The last case is the largest 16-bit value.
    const std::vector<std::pair<int, int>> cases = {
        { -1, -1 },
        { 0, -1 },
        { 15, -1 },
        { 16, 16 },
        { 23, 16 },
        { 24, 24 },
        { 31, 24 },
        { 32, -1 },
        { 47, -1 },
        { 48, 16 },
        { 55, 16 },
        { 56, 24 },
        { 63, 24 },
        { 64, -1 },
        { 80, 80 },
        { 120, 88 },
        { 720, 720 },
        { 759, 720 },
        { 32767, 32728 },
    };
    for (const auto& [value, key] : cases)
        EXPECT_EQ(tileGroupKey(value), key) << "value " << value;
}

// Frames of a centre tile and its four neighbours, where -1 is an empty cell, and the frame the
// centre must be given. The name is printed when the case fails.
struct NeighbourCase {
    const char* name;
    int centre;
    int left;
    int up;
    int right;
    int down;
    int expected;
};

class AutoTileTest : public ::testing::TestWithParam<NeighbourCase> { };

// The centre of a 3 x 3 grid, on the background layer.
TEST_P(AutoTileTest, VariantFollowsTheNeighbours)
{
    const NeighbourCase& c = GetParam();
    // The grid is indexed [x][y], column first, so grid[0][1] is the left neighbour and grid[1][0]
    // the one above.
    std::vector<std::vector<Tile>> grid(3, std::vector<Tile>(3));
    grid[1][1].background = static_cast<std::int16_t>(c.centre);
    grid[0][1].background = static_cast<std::int16_t>(c.left);
    grid[1][0].background = static_cast<std::int16_t>(c.up);
    grid[2][1].background = static_cast<std::int16_t>(c.right);
    grid[1][2].background = static_cast<std::int16_t>(c.down);
    computeTileDisplayIndex(grid, 1, 1, 3, 3);
    EXPECT_EQ(grid[1][1].background, c.expected) << c.name;
}

// The expected frame is the group's key plus 1 for an edge on the left, 2 above, 4 on the right
// and 32 below. An isolated 16 therefore becomes 16 + 1 + 2 + 4 + 32 = 55, and an isolated 24
// becomes 63. The starting variant does not matter: 20 belongs to group 16 and goes back to 16
// when all four neighbours (16, 17, 50, 23) share its key.
INSTANTIATE_TEST_SUITE_P(LevelTiles, AutoTileTest,
    ::testing::Values(NeighbourCase { "surrounded by its group", 20, 16, 17, 50, 23, 16 },
        NeighbourCase { "isolated", 16, -1, -1, -1, -1, 55 },
        NeighbourCase { "edge on the left", 16, 5, 16, 16, 16, 17 },
        NeighbourCase { "edges left and up", 16, -1, 24, 16, 16, 19 },
        NeighbourCase { "edge below", 16, 16, 16, 16, -1, 48 },
        NeighbourCase { "set B isolated", 24, 16, 16, 16, 16, 63 },
        NeighbourCase { "another block", 80, 16, 80, 80, 80, 81 },
        NeighbourCase { "plain cell stays", 5, -1, -1, -1, -1, 5 },
        NeighbourCase { "plain second row stays", 40, -1, -1, -1, -1, 40 },
        NeighbourCase { "empty stays", -1, 16, 16, 16, 16, -1 }));

// All four tiles belong to one group, so any edge in the result could come only from the border of
// the grid.
TEST(AutoTileEdgeTest, TheGridEdgeShowsNoEdgeAndOutsideTilesAreIgnored)
{
    std::vector<std::vector<Tile>> grid(2, std::vector<Tile>(2));
    for (auto& column : grid) {
        for (Tile& tile : column)
            tile.foreground = 16;
    }
    computeTileDisplayIndex(grid, 0, 0, 2, 2);
    EXPECT_EQ(grid[0][0].foreground, 16);
    // With two columns, x = 2 is the first position past the grid and x = -1 the last one before
    // it; both calls must return without touching the storage.
    computeTileDisplayIndex(grid, 2, 0, 2, 2);
    computeTileDisplayIndex(grid, -1, 0, 2, 2);
    // A stated size beyond the storage is held to the storage.
    computeTileDisplayIndex(grid, 1, 1, 5, 5);
    // The stated size of 5 would make (2, 1) and (1, 2) look like valid neighbours of (1, 1),
    // although the vectors end at index 1.
    EXPECT_EQ(grid[1][1].foreground, 16);
}

// Two tiles stand side by side with groups 720 and 784, and the same frames are put on two layers
// to compare the rules. On the farground the lower group alone draws the seam, so the two tiles do
// not both draw a border at the same place.
TEST(AutoTileEdgeTest, FargroundBlendGroupsShowAnEdgeOnlyTowardsTheHigherGroup)
{
    std::vector<std::vector<Tile>> grid(2, std::vector<Tile>(1));
    grid[0][0].farground = grid[0][0].background = 720;
    grid[1][0].farground = grid[1][0].background = 784;
    computeTileDisplayIndex(grid, 0, 0, 2, 1);
    // The left tile has already become 724 by now. That is still in group 720, so the order of the
    // two calls does not change the result.
    computeTileDisplayIndex(grid, 1, 0, 2, 1);
    EXPECT_EQ(grid[0][0].farground, 720 + 4);
    EXPECT_EQ(grid[1][0].farground, 784);
    // Other layers show both edges.
    EXPECT_EQ(grid[0][0].background, 720 + 4);
    EXPECT_EQ(grid[1][0].background, 784 + 1);
}

// For a solid tile with a set-A midground, the neighbours count by being walls and by their set,
// not by sharing the centre's block. The cases below then show which midgrounds fall outside this
// rule.
TEST(AutoTileEdgeTest, SolidMidgroundFollowsTheWallsAround)
{
    std::vector<std::vector<Tile>> grid(3, std::vector<Tile>(3));
    for (auto& column : grid) {
        for (Tile& tile : column) {
            tile.type = Tile::SOLID;
            tile.midground = 16;
        }
    }
    grid[1][1].midground = 82; // set A of the next block: its walls around are what counts, not their group
    grid[0][1].type = Tile::EMPTY; // left: not a wall
    grid[1][0].midground = 24; // up: a wall drawn with set B
    computeTileDisplayIndex(grid, 1, 1, 3, 3);
    // 82 starts from base 80. The left tile is not a wall, which adds 1, and the wall above is
    // drawn with set B, which adds 2. The walls on the right and below carry 16, a different block
    // from 80, and still cause no edge.
    EXPECT_EQ(grid[1][1].midground, 80 + 1 + 2);

    // A plain cell or an empty midground on a wall is left alone; a set-B wall uses the group rule.
    grid[1][1].midground = 7;
    computeTileDisplayIndex(grid, 1, 1, 3, 3);
    EXPECT_EQ(grid[1][1].midground, 7);
    grid[1][1].midground = -1;
    computeTileDisplayIndex(grid, 1, 1, 3, 3);
    EXPECT_EQ(grid[1][1].midground, -1);
    grid[1][1].midground = 24;
    computeTileDisplayIndex(grid, 1, 1, 3, 3);
    // Under the group rule only the tile above, also 24, matches. Left adds 1 and right adds 4;
    // the edge below adds 8 plus 24, which is the same step of 32 as in the background cases. The
    // result is 61.
    EXPECT_EQ(grid[1][1].midground, 24 + 24 + 1 + 4 + 8);
}

// The scan comes first, so that the tiles with midground 0 and 1 are already an entrance and an
// exit when the frames are made. The tile at (0, 0) has the same foreground and no marker, and
// shows that ordinary foregrounds survive.
TEST_F(LevelTilesTest, MarkersLoseTheirForegroundWhenDisplayIndicesAreMade)
{
    auto level = makeTileLevel({ "...", "..." });
    level->getTile(1, 0)->midground = 0;
    level->getTile(2, 1)->midground = 1;
    level->getTile(1, 0)->foreground = 3;
    level->getTile(2, 1)->foreground = 3;
    level->getTile(0, 0)->foreground = 3;
    level->updateEntranceAndExitBasedOnMidground();
    level->generateDisplayIndices();
    EXPECT_EQ(level->getTile(1, 0)->foreground, -1);
    EXPECT_EQ(level->getTile(2, 1)->foreground, -1);
    EXPECT_EQ(level->getTile(0, 0)->foreground, 3);
}

// ---- Layer chunks ------------------------------------------------------------------------------------------------

TEST_F(LevelTilesTest, ChunksHoldOneQuadPerDrawnLayerWithPaddedSheetCoordinates)
{
    // Two rooms of 30 x 20 tiles give a grid of 60 x 20. Chunks are 25 tiles wide, so tile (26, 3)
    // lands in chunk column 1, row 0.
    Level level(2, 1, 30, 20, 0);
    Tile* tile = level.getTile(26, 3);
    tile->midground = 33; // plain cell: column 1, row 1 of a 32-column sheet
    tile->background = 2;
    level.getTile(0, 0)->type = Tile::WATER;
    level.getTile(0, 0)->midground = 5; // water draws no midground
    level.getTile(0, 0)->closeground = 6;
    level.generateDisplayIndices();

    for (const auto& layer : level.layerChunks) {
        // Integer division plus one gives 60 / 25 + 1 = 3 chunk columns and 20 / 25 + 1 = 1 chunk
        // row. The size is asserted because the next check calls front().
        ASSERT_EQ(layer.size(), 60u / 25 + 1);
        ASSERT_EQ(layer.front().size(), 20u / 25 + 1);
    }
    // The three quads are the midground and background of (26, 3) and the closeground of the water
    // tile. The water's midground of 5 would be a fourth if it were drawn.
    EXPECT_EQ(totalVertices(level), 3u * 4);
    const sf::VertexArray& mid = level.layerChunks[Level::LAYER_MIDGROUND][1][0];
    ASSERT_EQ(mid.getVertexCount(), 4u);
    EXPECT_EQ(mid.getPrimitiveType(), sf::Quads);
    // Tiles are 16 units wide: 26 * 16 = 416 and 3 * 16 = 48. The corners run from top left to top
    // right, bottom right and bottom left.
    EXPECT_EQ(mid[0].position, sf::Vector2f(416.f, 48.f));
    EXPECT_EQ(mid[2].position, sf::Vector2f(432.f, 64.f));
    // Without padding, column 1 and row 1 would start at 16. The padded sheet puts the cell at 19,
    // and it is still 16 wide, ending at 35.
    EXPECT_EQ(mid[0].texCoords, sf::Vector2f(19.f, 19.f));
    EXPECT_EQ(mid[1].texCoords, sf::Vector2f(35.f, 19.f));
    EXPECT_EQ(mid[3].texCoords, sf::Vector2f(19.f, 35.f));
    EXPECT_EQ(level.layerChunks[Level::LAYER_BACKGROUND][1][0].getVertexCount(), 4u);
    EXPECT_EQ(level.layerChunks[Level::LAYER_CLOSEGROUND][0][0].getVertexCount(), 4u);
    EXPECT_EQ(level.layerChunks[Level::LAYER_MIDGROUND][0][0].getVertexCount(), 0u);
}

// A partial rebuild has to clear each chunk it touches before filling it again, and it has to
// touch every chunk the widened rectangle reaches. Leaving out the clearing would duplicate quads;
// leaving out the second chunk would keep an old frame on row 25. A full rebuild at the end serves
// as the reference.
TEST_F(LevelTilesTest, EditOnAChunkBorderRebuildsBothChunksWithoutDuplicates)
{
    Level level(2, 2, 25, 25, 0);
    for (int x = 0; x < level.width; ++x) {
        for (int y = 20; y < 30; ++y) {
            level.getTile(x, y)->type = Tile::SOLID;
            level.getTile(x, y)->midground = 16;
        }
    }
    level.generateAllCollisionFlags();
    level.generateDisplayIndices();
    const std::size_t before = totalVertices(level);

    // Row 24 is the last row of the first chunk row; the widened rectangle reaches row 25.
    ASSERT_TRUE(level.setTileSolid(3, 24, false, true));
    // One tile lost its midground, hence one quad less. A larger number would mean that quads were
    // appended to a chunk that still held its old ones.
    EXPECT_EQ(totalVertices(level), before - 4);
    EXPECT_EQ(level.getTile(3, 25)->midground, 16 + 2); // the tile below now shows its top edge
    // This has to be a copy, since the full rebuild below replaces the chunk it came from.
    const auto bottomChunk = level.layerChunks[Level::LAYER_MIDGROUND][0][1];
    level.generateDisplayIndices();
    EXPECT_EQ(totalVertices(level), before - 4);
    const auto& rebuilt = level.layerChunks[Level::LAYER_MIDGROUND][0][1];
    // Equal sizes are asserted first because the loop indexes both arrays with one counter.
    ASSERT_EQ(bottomChunk.getVertexCount(), rebuilt.getVertexCount());
    for (std::size_t i = 0; i < rebuilt.getVertexCount(); ++i)
        EXPECT_EQ(bottomChunk[i].texCoords, rebuilt[i].texCoords);
}

// The drawn tile (2, 2) lies outside the requested rectangle even after widening by one tile. Its
// quad can appear only if the call notices that there are no chunks yet and builds the whole grid.
TEST_F(LevelTilesTest, UpdatingBeforeAnyChunkExistsBuildsThemAll)
{
    Level level(1, 1, 4, 4, 0);
    level.getTile(2, 2)->background = 1;
    level.updateDisplayIndices(0, 0, 0, 0);
    EXPECT_EQ(totalVertices(level), 4u);
}

// ---- Single-tile edits -------------------------------------------------------------------------------------------

struct EditCase {
    bool serverSide;
    bool clientSide;
    // Expected length of the queue after the four edits in the test. One platform edit passes
    // false for its last two flags and is not queued, so a server ends with 3.
    std::size_t queued;
};

class TileEditTest : public LevelTilesTest, public ::testing::WithParamInterface<EditCase> { };

// Runs the same four edits on each kind of level. The tile results must be equal everywhere; the
// queue alone depends on the server flag. No flags are regenerated between the edits, so every
// flag checked here was refreshed by the edit itself.
TEST_P(TileEditTest, ChangesAreQueuedOnlyOnAServerSideLevel)
{
    const EditCase& c = GetParam();
    auto level = makeTileLevel({ "....", "....", "####" }, 7);
    level->isServerSide = c.serverSide;
    level->isClientSide = c.clientSide;
    level->generateAllCollisionFlags();

    ASSERT_TRUE(level->setTileSolid(1, 1, true, false));
    EXPECT_EQ(level->getTile(1, 1)->type, Tile::SOLID);
    EXPECT_TRUE(level->getTile(1, 1)->solid);
    // The new wall at (1, 1) covers the top of the wall below it.
    EXPECT_FALSE(level->getTile(1, 2)->openTop);
    ASSERT_TRUE(level->setTilePlatform(2, 1, true, true, true));
    EXPECT_EQ(level->getTile(2, 1)->midground, 41); // the platform cell of level type 7
    EXPECT_TRUE(level->getTile(2, 1)->platform);
    ASSERT_TRUE(level->setTilePlatform(3, 1, true, false, false)); // not sent
    ASSERT_TRUE(level->setTileSolid(1, 2, false, true));
    EXPECT_EQ(level->getTile(1, 2)->midground, -1);
    // Removing the wall at (1, 2) uncovers the right face of its left neighbour.
    EXPECT_TRUE(level->getTile(0, 2)->openRight);

    ASSERT_EQ(level->pendingTileChanges.size(), c.queued);
    // Changes are queued in the order of the calls, so index 0 is the new wall, 1 the platform and
    // 2 the removed wall. The block is skipped for the levels that queue nothing, where these
    // indices would not exist.
    if (c.queued == 3) {
        const auto& solid = level->pendingTileChanges[0];
        EXPECT_EQ(solid.x, 1);
        EXPECT_EQ(solid.y, 1);
        EXPECT_TRUE(solid.value);
        EXPECT_FALSE(solid.updateDisplay);
        EXPECT_FALSE(solid.isPlatform);
        const auto& platform = level->pendingTileChanges[1];
        EXPECT_EQ(platform.x, 2);
        EXPECT_TRUE(platform.value);
        EXPECT_TRUE(platform.updateDisplay);
        EXPECT_TRUE(platform.isPlatform);
        EXPECT_FALSE(level->pendingTileChanges[2].value);
    }
}

INSTANTIATE_TEST_SUITE_P(LevelTiles, TileEditTest,
    ::testing::Values(EditCase { false, false, 0 }, EditCase { false, true, 0 }, EditCase { true, false, 3 }));

// A level of type 0 uses cell 2 for a platform, where type 7 above uses 41. The midground is set
// and cleared even though the last two flags are false, and removing the platform returns the tile
// to EMPTY.
TEST_F(LevelTilesTest, PlatformCellFollowsTheLevelType)
{
    auto level = makeTileLevel({ "..", ".." }, 0);
    ASSERT_TRUE(level->setTilePlatform(0, 0, true, false, false));
    EXPECT_EQ(level->getTile(0, 0)->midground, 2);
    EXPECT_TRUE(level->getTile(0, 0)->openTop);
    ASSERT_TRUE(level->setTilePlatform(0, 0, false, false, false));
    EXPECT_EQ(level->getTile(0, 0)->type, Tile::EMPTY);
    EXPECT_EQ(level->getTile(0, 0)->midground, -1);
    EXPECT_FALSE(level->getTile(0, 0)->platform);
}

// Outside the grid no tile changes. The server still sends an out-of-bounds platform edit (its clients refuse it
// with their own bounds test), but never an out-of-bounds solidity edit.
TEST_F(LevelTilesTest, EditsOutsideTheGridChangeNothingAndOnlyPlatformEditsAreSent)
{
    // For a grid of 3 x 2, x = 3 and y = 2 are the first positions past the edge. The pairs of
    // extreme values would overflow any arithmetic done before the bounds test.
    const std::vector<std::pair<int, int>> outside = {
        { -1, 0 },
        { 0, -1 },
        { 3, 0 },
        { 0, 2 },
        { INT_MIN, INT_MAX },
        { INT_MAX, INT_MIN },
    };
    for (const bool server : { false, true }) {
        auto level = makeTileLevel({ "...", "..." });
        level->isServerSide = server;
        // Three refused edits are made for each position, but at most one is sent: the platform
        // edit whose last two flags are true.
        for (const auto& [x, y] : outside) {
            EXPECT_FALSE(level->setTileSolid(x, y, true, true));
            EXPECT_FALSE(level->setTilePlatform(x, y, true, false, false));
            EXPECT_FALSE(level->setTilePlatform(x, y, true, true, true));
        }
        EXPECT_TRUE(level->minimapTilesToUpdate.empty());
        for (int x = 0; x < 3; ++x) {
            for (int y = 0; y < 2; ++y)
                EXPECT_EQ(level->getTile(x, y)->type, Tile::EMPTY);
        }
        if (!server) {
            EXPECT_TRUE(level->pendingTileChanges.empty());
            continue;
        }
        // One entry for each position, in the order of the list, so the index i can be used for
        // both containers.
        ASSERT_EQ(level->pendingTileChanges.size(), outside.size());
        for (std::size_t i = 0; i < outside.size(); ++i) {
            const Level::PendingTileChange& change = level->pendingTileChanges[i];
            EXPECT_EQ(change.x, outside[i].first);
            EXPECT_EQ(change.y, outside[i].second);
            EXPECT_TRUE(change.value);
            EXPECT_TRUE(change.updateDisplay);
            EXPECT_TRUE(change.isPlatform);
        }
    }
    const auto lines = logLines();
    // The solidity edit at (3, 0) is logged once in each of the two rounds, which makes 2. The
    // platform edit at (0, 2) is tried twice in each round, which makes 4; the refusal is logged
    // whether or not the change is sent.
    EXPECT_EQ(countLogLines(lines, "Level::setTileSolid: tile coord={3,0} w=3 h=2"), 2);
    EXPECT_EQ(countLogLines(lines, "Level::setTilePlatform: index out of bounds! x=0 y=2 w=3 h=2"), 4);
}

// ---- Water -------------------------------------------------------------------------------------------------------

TEST_F(LevelTilesTest, WaterCellsAreWrittenOnlyInsideTheFluidGrid)
{
    // The fluid grid has two cells per tile in each direction, so 3 x 2 tiles give 6 x 4 cells.
    // That makes x = 6 and y = 4 the first invalid positions.
    auto level = makeTileLevel({ "...", "..." });
    const std::vector<std::pair<int, int>> outside = { { -1, 0 }, { 0, -1 }, { 6, 0 }, { 0, 4 }, { INT_MIN, 0 } };
    for (const auto& [x, y] : outside)
        EXPECT_FALSE(level->setWater(x, y, 50));
    EXPECT_TRUE(logContains("Level::setWater: index out of bounds! x=6 y=0 fluidWidth=6 fluidHeight=4"));
    EXPECT_TRUE(level->setWater(5, 3, 50));
    // Cell (5, 3) is index 3 * 6 + 5 = 23, the last of 24. The loop below confirms that no refused
    // write ended up in another cell.
    EXPECT_EQ(level->fluid.back(), 50);
    for (std::size_t i = 0; i + 1 < level->fluid.size(); ++i)
        EXPECT_EQ(level->fluid[i], 0) << i;
}

TEST_F(LevelTilesTest, WaterTilesFillTheirFourCells)
{
    // The water tile is at (2, 1) and covers the cells x 4 to 5 and y 2 to 3, each filled to 100.
    auto level = makeTileLevel({ "...", "..~" });
    level->initWaterFromTiles();
    for (int fy = 0; fy < level->fluidHeight; ++fy) {
        for (int fx = 0; fx < level->fluidWidth; ++fx) {
            const bool underWater = fx >= 4 && fy >= 2;
            EXPECT_EQ(level->fluid[fy * level->fluidWidth + fx], underWater ? 100 : 0) << fx << "," << fy;
        }
    }
}

// ---- Entrance and exit markers -----------------------------------------------------------------------------------

TEST_F(LevelTilesTest, MidgroundMarkersBecomeEntrancesAndTheLastExit)
{
    auto level = makeTileLevel({ ".....", ".....", "....." });
    level->getTile(1, 1)->midground = 0;
    level->getTile(3, 1)->midground = 0;
    level->getTile(2, 2)->midground = 1;
    level->getTile(4, 0)->midground = 1;
    level->entrances.emplace_back(9, 9); // from an earlier scan
    level->updateEntranceAndExitBasedOnMidground();

    ASSERT_EQ(level->entrances.size(), 2u);
    EXPECT_EQ(level->entrances[0], sf::Vector2i(1, 1));
    EXPECT_EQ(level->entrances[1], sf::Vector2i(3, 1));
    EXPECT_EQ(level->getTile(1, 1)->type, Tile::ENTRANCE);
    // The order of the scan decides this. Going column by column, (2, 2) comes before (4, 0), so
    // (4, 0) is the last exit found; going row by row would leave (2, 2) as the exit.
    EXPECT_EQ(level->exitX, 4);
    EXPECT_EQ(level->exitY, 0);
    EXPECT_EQ(level->getTile(4, 0)->type, Tile::EXIT);
    EXPECT_EQ(level->getTile(4, 0)->exitKind, Tile::EXIT_FLOOR);
    // The exit that was passed over keeps its tile type, although exitX and exitY no longer point
    // at it.
    EXPECT_EQ(level->getTile(2, 2)->type, Tile::EXIT);
    const auto lines = logLines();
    EXPECT_EQ(countLogLines(lines, "Multiple exits detected!"), 1);
    EXPECT_EQ(countLogLines(lines, "Multiple entrances detected!"), 1);
    EXPECT_EQ(countLogLines(lines, "Level::updateEntranceAndExitBasedOnMidground Exit detected at: 4, 0"), 1);
}

// ---- Explosions --------------------------------------------------------------------------------------------------

template <typename Base> struct Concrete : Base {
    // Passes its arguments on to the base constructor, so one template serves bases with different
    // parameter lists.
    template <typename... Args>
    explicit Concrete(Args... args)
        : Base(args...)
    {
    }
    // Empty bodies keep stepping, drawing and collision out of the tests.
    void step() override { }
    void draw(sf::RenderTarget&) override { }
    void doCollision(const std::shared_ptr<Entity>&) override { }
};

using TestDoodad = Concrete<Doodad>;
using TestSpikes = Concrete<Spikes>;
using TestBoulderTrap = Concrete<BoulderTrap>;
using TestBreakableWall = Concrete<BreakableWall>;

// A block of 6 x 5 tiles, solid apart from the platform at (2, 1). Its inside, without the outer
// ring, is 4 x 3 tiles.
const std::vector<std::string> ROCK_ROWS = {
    "######",
    "##=###",
    "######",
    "######",
    "######",
};

// The rectangle spans the whole int range, so it must be clamped to the inside of the grid before
// it is walked. Of the 12 inner tiles one is indestructible, which leaves 11 broken, the platform
// among them.
TEST_F(LevelTilesTest, ExplosionBreaksTheInsideButNotTheOuterRingOrIndestructibleTiles)
{
    auto level = makeTileLevel(ROCK_ROWS);
    level->getTile(3, 2)->indestructible = true;
    level->getTile(1, 1)->midground = 16;
    level->generateAllCollisionFlags();
    level->generateDisplayIndices();

    EXPECT_EQ(level->explodeTiles(INT_MIN, INT_MIN, INT_MAX, INT_MAX), 4 * 3 - 1);
    for (int x = 0; x < level->width; ++x) {
        for (int y = 0; y < level->height; ++y) {
            const bool ring = x == 0 || y == 0 || x == level->width - 1 || y == level->height - 1;
            const bool kept = ring || (x == 3 && y == 2);
            EXPECT_EQ(level->getTile(x, y)->type, kept ? Tile::SOLID : Tile::EMPTY) << x << "," << y;
        }
    }
    EXPECT_EQ(level->getTile(1, 1)->midground, -1);
    EXPECT_TRUE(level->getTile(3, 2)->openLeft); // flags refreshed around the kept tile
    EXPECT_TRUE(level->getTile(0, 2)->openRight);
    // One entry for each broken tile and none for the tile that was kept.
    EXPECT_EQ(level->minimapTilesToUpdate.size(), 11u);
    EXPECT_TRUE(level->pendingTileChanges.empty());

    // Nothing left to break; a rectangle inside the ring only, or reversed, breaks nothing.
    EXPECT_EQ(level->explodeTiles(1, 1, 4, 3), 0);
    // This rectangle covers nothing but the left column, which belongs to the ring.
    EXPECT_EQ(level->explodeTiles(0, 0, 0, 4), 0);
    EXPECT_EQ(level->explodeTiles(3, 3, 1, 1), 0);
}

// A server breaks the tiles and queues one change for each. A client leaves its tiles as they are
// and reports 0 broken, yet still lists both tiles for the minimap and still kills the trap
// standing there.
TEST_F(LevelTilesTest, NetworkedExplosionsQueueOnTheServerAndWaitOnTheClient)
{
    auto server = makeTileLevel(ROCK_ROWS);
    server->isServerSide = true;
    EXPECT_EQ(server->explodeTiles(2, 1, 2, 2), 2);
    ASSERT_EQ(server->pendingTileChanges.size(), 2u);
    EXPECT_FALSE(server->pendingTileChanges[0].value);
    EXPECT_TRUE(server->pendingTileChanges[0].updateDisplay);
    EXPECT_FALSE(server->pendingTileChanges[0].isPlatform);
    EXPECT_TRUE(server->minimapTilesToUpdate.empty());

    auto client = makeTileLevel(ROCK_ROWS);
    client->isClientSide = true;
    EntityList entities;
    client->setEntities(&entities);
    // The position (32, 16) is the corner of tile (2, 1), inside the exploded rectangle.
    std::shared_ptr<Entity> lurker = std::make_shared<TestEntity>(EntityType::LURKER, 32.f, 16.f);
    client->addEntity(lurker);
    EXPECT_EQ(client->explodeTiles(2, 1, 2, 2), 0);
    EXPECT_EQ(client->getTile(2, 1)->type, Tile::PLATFORM);
    EXPECT_EQ(client->minimapTilesToUpdate.size(), 2u);
    EXPECT_TRUE(client->pendingTileChanges.empty());
    EXPECT_TRUE(lurker->dead);
}

// The traps are placed just inside and just outside each tested edge, so an error of one tile in
// the range changes a result. The goblin and the crate stand well inside and survive, which shows
// that the kind of entity counts as well as its place.
TEST_F(LevelTilesTest, ExplosionHitsTheTrapsPedestalsAndWallsStandingInIt)
{
    auto level = makeTileLevel({ "##########", "#........#", "#........#", "#........#", "##########" });
    EntityList entities;
    level->setEntities(&entities);
    // Registers the entity and hands it back as a base pointer, which is enough to read the dead
    // flag. The objects below keep their own typed pointers, because the test also reads fields
    // such as broken and triggered.
    auto add = [&](std::shared_ptr<Entity> entity) {
        level->addEntity(entity);
        return entity;
    };
    // The rectangle is tiles (2, 2) to (5, 3): centres in x [32, 96), y [16, 64) (one row above included).
    auto lurker = add(std::make_shared<TestEntity>(EntityType::LURKER, 32.f, 32.f));
    auto spikeTrap = add(std::make_shared<TestEntity>(EntityType::SPIKE_TRAP, 48.f, 16.f)); // the row above
    auto elecTrap = add(std::make_shared<TestEntity>(EntityType::ELEC_TRAP, 80.f, 48.f));
    auto farTrap = add(std::make_shared<TestEntity>(EntityType::SPIKE_TRAP, 96.f, 48.f)); // just outside
    auto belowTrap = add(std::make_shared<TestEntity>(EntityType::LURKER, 48.f, 64.f)); // the row below
    auto goblin = add(std::make_shared<TestEntity>(EntityType::GOBLIN, 48.f, 48.f));
    auto pedestal = std::make_shared<TestDoodad>(48.f, 32.f, Doodad::DOODAD_BOOK_PEDESTAL);
    auto crate = std::make_shared<TestDoodad>(64.f, 32.f, 16);
    auto spikes = std::make_shared<TestSpikes>(64.f, 48.f);
    auto trap = std::make_shared<TestBoulderTrap>(32.f, 48.f);
    trap->wasPressed = false;
    auto wallAbove = std::make_shared<TestBreakableWall>(64.f, 16.f); // centre in the row above: spared
    for (std::shared_ptr<Entity> entity :
        std::vector<std::shared_ptr<Entity>> { pedestal, crate, spikes, trap, wallAbove })
        add(entity);
    // A null entry must not stop the explosion's walk through the list, and the last check expects
    // it to be gone afterwards.
    entities.push_back(nullptr);

    level->explodeTiles(2, 2, 5, 3);
    EXPECT_TRUE(lurker->dead);
    EXPECT_TRUE(spikeTrap->dead);
    EXPECT_TRUE(elecTrap->dead);
    EXPECT_FALSE(farTrap->dead);
    EXPECT_FALSE(belowTrap->dead);
    EXPECT_FALSE(goblin->dead);
    EXPECT_TRUE(pedestal->dead);
    EXPECT_FALSE(crate->dead);
    EXPECT_TRUE(spikes->dead);
    EXPECT_TRUE(spikes->broken);
    EXPECT_TRUE(trap->dead);
    EXPECT_TRUE(trap->triggered);
    EXPECT_FALSE(wallAbove->dead);
    EXPECT_EQ(std::count(entities.begin(), entities.end(), nullptr), 0);
}

// The walls form a chain in which each one knows its direct neighbours, so the break has to travel
// from wall to wall. The links run both ways; a wall that has already fallen must not start its
// neighbours again, or the chain would not end.
TEST_F(LevelTilesTest, ExplodedWallsBreakTheirTileAndTheirLinkedRowOnce)
{
    auto level = makeTileLevel({ "#####", "#####", "#####", "#####" });
    EntityList entities;
    level->setEntities(&entities);
    std::vector<std::shared_ptr<TestBreakableWall>> walls;
    for (int x = 1; x <= 4; ++x) {
        // The positions lie a tenth short of the tile's corner. For the second wall 31.9 / 16
        // truncates to column 1, yet tile (2, 1) has to break, so a wall's tile cannot be taken
        // from its truncated position.
        walls.push_back(std::make_shared<TestBreakableWall>(16.f * x - 0.1f, 15.9f));
        std::shared_ptr<Entity> entity = walls.back();
        level->addEntity(entity);
    }
    for (std::size_t i = 0; i + 1 < walls.size(); ++i) {
        walls[i]->linkedWalls.insert(walls[i + 1]);
        walls[i + 1]->linkedWalls.insert(walls[i]);
    }
    // The wall at x 1 stands in the rectangle; the others fall with it through their links (x 4 is in the ring
    // and keeps its tile). Only the rectangle's own tile counts.
    EXPECT_EQ(level->explodeTiles(1, 1, 1, 1), 1);
    for (const auto& wall : walls)
        EXPECT_TRUE(wall->killed);
    for (int x = 1; x <= 3; ++x)
        EXPECT_EQ(level->getTile(x, 1)->type, Tile::EMPTY) << x;
    EXPECT_EQ(level->getTile(4, 1)->type, Tile::SOLID);
    EXPECT_EQ(level->getTile(1, 2)->type, Tile::SOLID);
    // Tile (2, 2) lies below a tile that broke through a link, outside the requested rectangle.
    // Its open top shows that flags are refreshed there too.
    EXPECT_TRUE(level->getTile(2, 2)->openTop);
    for (const auto& wall : walls)
        wall->linkedWalls.clear(); // the mutual references would keep them alive
}

// ---- Copying rooms -----------------------------------------------------------------------------------------------

// A room of one cell drawn row by row like levelFromRows.
std::unique_ptr<Room> roomFromRows(const std::vector<std::string>& rows, int roomType = 0, int cellsWide = 1)
{
    // The width comes from the first row, so all rows must have that length, and it must be
    // divisible by cellsWide. A room two cells wide drawn with four characters has cells of two
    // tiles.
    const int w = static_cast<int>(rows.front().size());
    const int h = static_cast<int>(rows.size());
    auto room = std::make_unique<Room>(0, roomType, cellsWide, 1, w / cellsWide, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Room tiles are indexed [x][y] while the text is rows[y][x]. Characters other than
            // '#' become empty tiles.
            room->tiles[x][y].type = rows[y][x] == '#' ? Tile::SOLID : Tile::EMPTY;
            room->tiles[x][y].midground = static_cast<std::int16_t>(rows[y][x] == '#' ? 16 : -1);
        }
    }
    return room;
}

// One room copied into a level of the given type, with the light expected for each tile. The table
// is written as it looks on screen, so it is read as minLight[y][x].
struct LightCase {
    const char* name;
    int levelType;
    int roomType;
    std::vector<std::vector<int>> minLight; // rows
};

class SkyLightTest : public LevelTilesTest, public ::testing::WithParamInterface<LightCase> { };

// The room has a single wall at (1, 1), so column 1 shows how light passes through a wall and the
// other columns show it falling freely or being cut off at the sides.
TEST_P(SkyLightTest, LightIsSeededFromTheOpenEdgesAndRunsDown)
{
    const LightCase& c = GetParam();
    Level level(1, 1, 4, 3, c.levelType);
    ASSERT_TRUE(level.setRoom(0, 0, roomFromRows({ "....", ".#..", "...." }, c.roomType)));
    level.copyRoomTiles(0, 0);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(level.getTile(x, y)->minLight, c.minLight[y][x]) << c.name << " at " << x << "," << y;
    }
    EXPECT_EQ(level.getTile(1, 1)->type, Tile::SOLID);
    EXPECT_EQ(level.getTile(1, 1)->midground, 16);
}

// Column 1 tells the cases apart. In the bright sky room it goes from 255 to 205 at the wall and
// 204 below, losing 1 per row elsewhere. With an open top it drops to 105 at the wall and recovers
// to 115 below it, while the closed side columns stay at 0 under the first row. In the last case
// it stays at 155.
INSTANTIATE_TEST_SUITE_P(LevelTiles, SkyLightTest,
    ::testing::Values(LightCase { "closed cave", 0, 0, { { 0, 0, 0, 0 }, { 0, 0, 0, 0 }, { 0, 0, 0, 0 } } },
        LightCase { "bright sky room", 0, Room::BIT_BRIGHT_SKY,
            { { 255, 255, 255, 255 }, { 254, 205, 254, 254 }, { 253, 204, 253, 253 } } },
        LightCase { "open top", 1, 0, { { 255, 255, 255, 255 }, { 0, 105, 255, 0 }, { 0, 115, 255, 0 } } },
        LightCase { "open top and sides, walls unlit", 3, 0,
            { { 255, 255, 255, 255 }, { 255, 1, 255, 255 }, { 255, 11, 255, 255 } } },
        LightCase { "lit edges of the third branch", 5, 0,
            { { 255, 255, 255, 255 }, { 255, 155, 255, 255 }, { 255, 155, 255, 255 } } }));

// The room occupies grid cells 1 and 2, and the copy is requested through cell 2. It must still
// start at the room's own corner, tile column 2; starting from the requested cell would put it at
// column 4 and run past the six columns of the level.
TEST_F(LevelTilesTest, WideRoomIsLaidFromItsOwnCornerAndSetsACustomWorldsSky)
{
    Level level(3, 1, 2, 2, 0);
    level.isCustomWorld = true;
    auto wide = roomFromRows({ "#..#", "##.#" }, Room::BIT_WIDE, 2);
    wide->worldSkyType = 4;
    wide->worldGravity = 0.3f;
    // The level takes ownership here and the local pointer is empty afterwards, so the sky and
    // gravity have to be set before this line.
    ASSERT_TRUE(level.setRoom(1, 0, std::move(wide)));
    level.copyRoomTiles(2, 0); // its second cell
    const std::vector<std::string> expected = { "..#..#", "..##.#" };
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(level.getTile(x, y)->type, expected[y][x] == '#' ? Tile::SOLID : Tile::EMPTY) << x << "," << y;
    }
    // The copy itself carries the room's sky and gravity over to the level; nothing else in the
    // test sets them.
    EXPECT_EQ(level.skyType, 4);
    EXPECT_FLOAT_EQ(level.gravity, 0.3f);

    // Empty and outside cells copy nothing.
    level.copyRoomTiles(0, 0);
    level.copyRoomTiles(-1, 0);
    level.copyRoomTiles(3, 0);
    EXPECT_EQ(level.getTile(0, 0)->type, Tile::EMPTY);
    EXPECT_TRUE(logContains("Level::copyRoomTiles: no room in grid cell (0,0)"));
}

} // namespace
