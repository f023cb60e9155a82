// The generated tile sheets, as the build wrote them into the run folder, against the cells the level's
// auto-tiling picks: ground is drawn as a full block whichever of its sixteen variants a tile lands on, so a
// floor's lower rows read as solid rock and a lone raised tile as a bump of ground.

#include "rooms/RoomAuthor.h"

#include "level/Room.h"
#include "level/Tile.h"
#include "level/TileDisplay.h"

#include <SFML/Graphics/Image.hpp>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

const std::filesystem::path GFX = std::filesystem::path(TARNVEL_RUN_DIR) / "gfx";

// The transparent pixels of sheet cell `index` (16 x 16 cells, 32 to a row).
int seeThroughPixels(const sf::Image& sheet, int index)
{
    const unsigned left = static_cast<unsigned>(index % 32) * 16;
    const unsigned top = static_cast<unsigned>(index / 32) * 16;
    int clear = 0;
    for (unsigned y = top; y < top + 16; ++y)
        for (unsigned x = left; x < left + 16; ++x)
            clear += sheet.getPixel(x, y).a < 255 ? 1 : 0;
    return clear;
}

TEST(TileSheetArtTest, EveryAutoTiledCellIsAFullBlock)
{
    for (const char* layer : { "background", "farground", "midground", "foreground", "closeground" }) {
        sf::Image sheet;
        const std::string name = std::string("tiles-") + layer + ".png";
        ASSERT_TRUE(sheet.loadFromFile((GFX / name).string())) << name;
        ASSERT_EQ(sheet.getSize().x, 512u) << name;
        const int cells = static_cast<int>(sheet.getSize().y / 16) * 32;
        for (int index = 0; index < cells; ++index) {
            if (tileGroupKey(index) < 0)
                continue;
            EXPECT_EQ(seeThroughPixels(sheet, index), 0) << name << " cell " << index;
        }
    }
}

// Every rest stop, the start camp among them, auto-tiled as the level does it: each solid tile shows a cell
// without a hole.
TEST(TileSheetArtTest, TheRestStopsGroundIsSolidWhereverItLies)
{
    sf::Image midground;
    ASSERT_TRUE(midground.loadFromFile((GFX / "tiles-midground.png").string()));
    constexpr int W = 40;
    constexpr int H = 24;
    for (int type = 0; type < roomauthor::INTERMISSION_TYPES; ++type) {
        Room room = roomauthor::drawIntermissionRoom(type, W, H);
        for (int x = 0; x < W; ++x)
            for (int y = 0; y < H; ++y)
                computeTileDisplayIndex(room.tiles, x, y, W, H);
        int solid = 0;
        for (int x = 0; x < W; ++x) {
            for (int y = 0; y < H; ++y) {
                const Tile& tile = room.tiles[x][y];
                if (tile.type != Tile::SOLID)
                    continue;
                ++solid;
                ASSERT_GE(tile.midground, 0) << type;
                EXPECT_EQ(seeThroughPixels(midground, tile.midground), 0)
                    << "type " << type << " tile (" << x << "," << y << ") cell " << tile.midground;
            }
        }
        EXPECT_GT(solid, 3 * W) << type;
    }
}

} // namespace
