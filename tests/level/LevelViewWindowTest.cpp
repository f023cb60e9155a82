// A small floor built from rooms, drawn the way the world pass draws it (sky, five tile layers, water, fog of
// war) with its minimap over it, compared with a reference picture per floor kind. Needs a display.
//
// The reference pictures live in tests/golden/. A missing one (or any, with TARNVEL_UPDATE_GOLDEN set) is written
// from the current drawing and the test is skipped; every drawing is also saved to golden-out/ in the build tree
// to be looked at.
#include "app/MinimapView.h"
#include "base/Random.h"
#include "level/LevelView.h"
#include "level/Room.h"
#include "resources/ResourceManagerFixture.h"

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/Graphics/Sprite.hpp>
#include <SFML/Graphics/Texture.hpp>
#include <SFML/Graphics/View.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Task = ResourceTask;

// 20 x 12 tiles in 2 x 2 rooms of 10 x 6: '#' wall, '~' water, 'f' a foreground decoration, 'c' a closeground
// pillar in front of everything, anything else open.
const std::vector<std::string> FLOOR = {
    "####################",
    "#........#.........#",
    "#..c.....#....f....#",
    "#..c.........####..#",
    "#..c..ff...........#",
    "######.....####....#",
    "#.....~~~~~#.......#",
    "#.....~~~~~#...ff..#",
    "#..####~~~~#..####.#",
    "#~~~~~~~~~~~.......#",
    "#~~~~~~~~~~~~~~~~~~#",
    "####################",
};
constexpr int ROOM_W = 10;
constexpr int ROOM_H = 6;

class LevelViewWindowTest : public ResourceManagerFixture {
protected:
    void SetUp() override
    {
        ResourceManagerFixture::SetUp();
        std::vector<AssetTask> tasks;
        const sf::Color layerColours[]
            = { { 70, 60, 90 }, { 60, 110, 80 }, { 150, 120, 90 }, { 200, 170, 60 }, { 40, 30, 30 } };
        const char* layers[] = { "background", "farground", "midground", "foreground", "closeground" };
        for (int i = 0; i < 5; ++i) {
            const std::string name = std::string("tiles-") + layers[i] + ".png";
            writeImage("gfx/" + name, tileSheet(layerColours[i]));
            tasks.push_back(task(Task::IMAGE_WITH_MASK, name));
        }
        writeImage("gfx/doodads/cave_bg.png", pattern(32, 32, { 120, 100, 90 }));
        writeImage("gfx/doodads/forest_bg.png", pattern(192, 96, { 30, 70, 40 }));
        writeImage("gfx/doodads/trees/0.png", pattern(24, 40, { 40, 90, 30 }));
        for (int i = 1; i <= 3; ++i)
            writeImage("gfx/doodads/clouds_bg_" + std::to_string(i) + ".png",
                pattern(320, 40, { static_cast<sf::Uint8>(150 + 30 * i), 190, 220 }, 120));
        for (const char* name : { "doodads/cave_bg.png", "doodads/forest_bg.png", "doodads/trees/0.png",
                 "doodads/clouds_bg_1.png", "doodads/clouds_bg_2.png", "doodads/clouds_bg_3.png" })
            tasks.push_back(task(Task::IMAGE_WITH_MASK, name));
        ResourceManager::initializeWithTasks(tasks, false, false, false);
        for (const char* layer : layers) {
            ResourceManager::PostProcessingEntry entry { 16, 16 };
            ASSERT_EQ(ResourceManager::processImage(std::string("tiles-") + layer + ".png", entry, false), 0);
        }
    }

    // 32 x 4 cells of 16 pixels in the layer's colour, each cell shaded by its index, with a dark rim and a light
    // top edge so that auto-tiled edges read.
    static sf::Image tileSheet(sf::Color colour)
    {
        sf::Image image;
        image.create(512, 64, sf::Color::Transparent);
        for (int cell = 0; cell < 128; ++cell) {
            const int shade = (cell * 37) % 9 * 6;
            for (int y = 0; y < 16; ++y) {
                for (int x = 0; x < 16; ++x) {
                    sf::Color c(static_cast<sf::Uint8>(std::min(255, colour.r + shade)),
                        static_cast<sf::Uint8>(std::min(255, colour.g + shade)),
                        static_cast<sf::Uint8>(std::min(255, colour.b + shade)));
                    if (x == 0 || x == 15 || y == 15)
                        c = sf::Color(c.r / 2, c.g / 2, c.b / 2);
                    else if (y == 0)
                        c = sf::Color(255, 255, 255);
                    else if ((x + y + cell) % 7 == 0)
                        c = sf::Color(c.r * 3 / 4, c.g * 3 / 4, c.b * 3 / 4);
                    image.setPixel(
                        static_cast<unsigned>(cell % 32 * 16 + x), static_cast<unsigned>(cell / 32 * 16 + y), c);
                }
            }
        }
        return image;
    }

    static sf::Image pattern(unsigned w, unsigned h, sf::Color colour, sf::Uint8 alpha = 255)
    {
        sf::Image image;
        image.create(w, h);
        for (unsigned y = 0; y < h; ++y) {
            for (unsigned x = 0; x < w; ++x) {
                const bool fleck = (x * 7 + y * 13) % 11 == 0;
                const bool band = (x / 8 + y / 8) % 2 == 0;
                sf::Color c = colour;
                if (band)
                    c = sf::Color(c.r * 4 / 5, c.g * 4 / 5, c.b * 4 / 5);
                if (fleck)
                    c = sf::Color(255, 240, 200);
                c.a = alpha;
                image.setPixel(x, y, c);
            }
        }
        return image;
    }

    // The floor of FLOOR in rooms of the level type, its layers auto-tiled and its water filled.
    static std::unique_ptr<Level> buildFloor(int levelType)
    {
        auto level = std::make_unique<Level>(2, 2, ROOM_W, ROOM_H, levelType);
        for (int gx = 0; gx < 2; ++gx) {
            for (int gy = 0; gy < 2; ++gy) {
                auto room = std::make_unique<Room>(0, Room::BIT_LEFT | Room::BIT_RIGHT, 1, 1, ROOM_W, ROOM_H);
                for (int rx = 0; rx < ROOM_W; ++rx) {
                    for (int ry = 0; ry < ROOM_H; ++ry) {
                        const int x = gx * ROOM_W + rx;
                        const int y = gy * ROOM_H + ry;
                        Tile& tile = room->tiles[static_cast<std::size_t>(rx)][static_cast<std::size_t>(ry)];
                        const char c = FLOOR[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
                        tile.type = c == '#' ? Tile::SOLID : c == '~' ? Tile::WATER : Tile::EMPTY;
                        if (c == '#')
                            tile.midground = 16;
                        if (c == 'f')
                            tile.foreground = static_cast<std::int16_t>(3 + x % 2);
                        if (c == 'c')
                            tile.closeground = 48;
                        // A back wall in the lower rooms and the top right one; the top left shows the sky, with
                        // a far hill.
                        if (gy == 1 || gx == 1)
                            tile.background = static_cast<std::int16_t>(gy == 1 ? 80 : (x + y) % 4);
                        else if (ry >= 3 && rx >= 4)
                            tile.farground = 16;
                    }
                }
                EXPECT_TRUE(level->setRoom(gx, gy, std::move(room)));
            }
        }
        for (int gx = 0; gx < 2; ++gx) {
            for (int gy = 0; gy < 2; ++gy)
                level->copyRoomTiles(gx, gy);
        }
        level->generateAllCollisionFlags();
        level->generateDisplayIndices();
        level->initWaterFromTiles();
        // Explored in three lit discs; the top right room is remembered in the dark; the rest is unexplored.
        for (int x = 0; x < level->width; ++x) {
            for (int y = 0; y < level->height; ++y) {
                Tile& tile = *level->getTile(x, y);
                const float a = std::hypot(static_cast<float>(x - 6), static_cast<float>(y - 7));
                const float b = std::hypot(static_cast<float>(x - 4), static_cast<float>(y - 2));
                const float c = std::hypot(static_cast<float>(x - 15), static_cast<float>(y - 9));
                const float d = std::min({ a, b, c });
                if (d < 6.f) {
                    tile.explored = true;
                    tile.light = static_cast<std::int16_t>(std::max(0.f, 255.f - 40.f * d));
                } else if (x >= ROOM_W && y < ROOM_H) {
                    tile.explored = true;
                }
            }
        }
        // The fog's steady state: every corner smoothed until it has arrived.
        for (int frame = 0; frame < 120; ++frame) {
            for (auto& column : level->fogComputed)
                std::fill(column.begin(), column.end(), 0);
            for (int cx = -1; cx <= level->width + 1; ++cx) {
                for (int cy = -1; cy <= level->height + 1; ++cy)
                    level->computeFogCorner(cx, cy);
            }
        }
        for (auto& column : level->fogComputed)
            std::fill(column.begin(), column.end(), 0);
        return level;
    }

    // The world pass's level drawing with every stage at the end (no entities), then the minimap in the
    // window's own coordinates.
    static sf::Image drawFloor(Level& level, bool chunks, bool exclusion = false)
    {
        sf::RenderTexture target;
        EXPECT_TRUE(target.create(352, 224));
        target.clear(sf::Color::Black);
        sf::View view(sf::Vector2f(160.f, 96.f), sf::Vector2f(352.f, 224.f));
        target.setView(view);
        seedRandom(11);
        LevelView levelView;
        const int x0 = 0, x1 = level.width - 1, y0 = 0, y1 = level.height - 1;
        for (int pass = 0; pass < 2; ++pass) { // the first pass lays out the tree row
            target.clear(sf::Color::Black);
            levelView.drawSky(target, view, level);
            levelView.drawBackground(target, level, x0, x1, y0, y1, chunks, exclusion);
            levelView.drawFarground(target, level, x0, x1, y0, y1, chunks, exclusion);
            levelView.drawMidground(target, level, x0, x1, y0, y1, chunks, exclusion);
            levelView.drawForeground(target, level, x0, x1, y0, y1, chunks, exclusion);
            levelView.drawParticles(target, level);
            levelView.drawCloseground(target, level, x0, x1, y0, y1, chunks, exclusion);
            levelView.drawFluids(target, view, level);
            levelView.drawFogOfWar(target, view, level);
        }
        target.setView(target.getDefaultView());
        MinimapView minimap;
        minimap.draw(target, level, 2.f);
        target.display();
        return target.getTexture().copyToImage();
    }

    // Pixels whose channels differ by more than 24 anywhere; -1 for images of different sizes.
    static long differingPixels(const sf::Image& a, const sf::Image& b)
    {
        if (a.getSize() != b.getSize())
            return -1;
        long count = 0;
        for (unsigned y = 0; y < a.getSize().y; ++y) {
            for (unsigned x = 0; x < a.getSize().x; ++x) {
                const sf::Color p = a.getPixel(x, y);
                const sf::Color q = b.getPixel(x, y);
                if (std::abs(p.r - q.r) > 24 || std::abs(p.g - q.g) > 24 || std::abs(p.b - q.b) > 24)
                    ++count;
            }
        }
        return count;
    }
};

TEST_F(LevelViewWindowTest, EachFloorKindMatchesItsReferencePicture)
{
    struct Kind {
        const char* name;
        int levelType;
    } kinds[] = {
        { "level-cave", 0 }, // closed on every side, cave backdrop
        { "level-forest", 1 }, // open top, forest backdrop, trees and haze
        { "level-open", 3 }, // open top, left and right: curtains only below, clouds
    };
    const std::filesystem::path out = std::filesystem::path(TARNVEL_RUN_DIR).parent_path() / "golden-out";
    std::filesystem::create_directories(out);
    std::vector<std::string> written;
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        auto level = buildFloor(kind.levelType);
        const sf::Image drawn = drawFloor(*level, true);
        ASSERT_TRUE(drawn.saveToFile((out / (std::string(kind.name) + ".png")).string()));

        const std::filesystem::path golden
            = std::filesystem::path(TARNVEL_SOURCE_DIR) / "tests" / "golden" / (std::string(kind.name) + ".png");
        if (std::getenv("TARNVEL_UPDATE_GOLDEN") != nullptr || !std::filesystem::exists(golden)) {
            std::filesystem::create_directories(golden.parent_path());
            ASSERT_TRUE(drawn.saveToFile(golden.string()));
            written.push_back(golden.string());
            continue;
        }
        sf::Image reference;
        ASSERT_TRUE(reference.loadFromFile(golden.string()));
        // Another driver may round a pixel here and there; a layer out of place changes thousands.
        const long differing = differingPixels(drawn, reference);
        EXPECT_GE(differing, 0) << "size differs from the reference";
        EXPECT_LE(differing, 150) << "compare " << (out / kind.name).string() << ".png with " << golden;
    }
    if (!written.empty())
        GTEST_SKIP() << "reference pictures written: " << testing::PrintToString(written);
}

TEST_F(LevelViewWindowTest, ChunksAndSpritesDrawTheSameTiles)
{
    auto level = buildFloor(0);
    const sf::Image chunked = drawFloor(*level, true);
    const sf::Image perTile = drawFloor(*level, false);
    EXPECT_EQ(differingPixels(chunked, perTile), 0);

    // Excluding the whole grid leaves only what is not a tile: the sky, curtains, water, fog and minimap.
    level->editExclusion = { 0, 0, level->width, level->height };
    const sf::Image excluded = drawFloor(*level, false, true);
    EXPECT_GT(differingPixels(chunked, excluded), 1000);
    Level::EditExclusion none;
    level->editExclusion = none;
    EXPECT_EQ(differingPixels(drawFloor(*level, false, true), perTile), 0);
}

TEST_F(LevelViewWindowTest, StaleFargroundChunksAreLoggedAndSkipped)
{
    auto level = std::make_unique<Level>(1, 1, 30, 30, 0); // display indices never generated: no chunks
    sf::RenderTexture target;
    ASSERT_TRUE(target.create(64, 64));
    LevelView view;
    view.drawFarground(target, *level, 0, 29, 0, 29, true, false);
    EXPECT_TRUE(logContains("Level::drawFarground: cx is out of bounds! cx=0 farGVertices.size()=0"));
    EXPECT_TRUE(logContains("Level::drawFarground: cx is out of bounds! cx=1 farGVertices.size()=0"));
}

TEST_F(LevelViewWindowTest, DebugOverlayDrawsTheGridOnlyWithTheDefaultFont)
{
    auto level = std::make_unique<Level>(2, 1, 4, 4, 0); // two room cells of 4 x 4 tiles
    ASSERT_TRUE(level->setRoom(0, 0, std::make_unique<Room>(0, Room::BIT_LEFT, 1, 1, 4, 4)));
    const auto draw = [&level] {
        sf::RenderTexture target;
        EXPECT_TRUE(target.create(128, 64));
        target.clear(sf::Color::Black);
        const sf::View view(sf::Vector2f(64.f, 32.f), sf::Vector2f(128.f, 64.f));
        target.setView(view);
        LevelView levelView;
        levelView.drawDebugOverlay(target, view, *level);
        target.display();
        return target.getTexture().copyToImage();
    };
    EXPECT_EQ(draw().getPixel(16, 40), sf::Color::Black); // no font: nothing at all

    std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
    ASSERT_TRUE(in);
    writeFile("gfx/font/Tiny_04b.ttf", std::string(std::istreambuf_iterator<char>(in), {}));
    ResourceManager::initializeWithTasks({ task(Task::FONT, "Tiny_04b.ttf", 0.0f) }, false, false, false);
    ASSERT_NE(ResourceManager::getDefaultFont(), nullptr);
    const sf::Image image = draw();
    // A line on a pixel edge lands on one of the two pixels beside it, depending on the driver.
    const auto brighter = [](sf::Color a, sf::Color b) { return a.r + a.g + a.b >= b.r + b.g + b.b ? a : b; };
    const sf::Color vertical = brighter(image.getPixel(15, 40), image.getPixel(16, 40)); // yellow at alpha 50
    EXPECT_GT(vertical.r, 30);
    EXPECT_GT(vertical.g, 30);
    EXPECT_LT(vertical.b, 10);
    const sf::Color horizontal = brighter(image.getPixel(40, 47), image.getPixel(40, 48)); // white at alpha 50
    EXPECT_GT(horizontal.b, 30);
    EXPECT_EQ(image.getPixel(40, 40), sf::Color::Black); // inside a tile
    // The room's label at the origin cell's corner, in red.
    bool label = false;
    for (unsigned x = 1; x < 30; ++x) {
        for (unsigned y = 1; y < 15; ++y) {
            const sf::Color c = image.getPixel(x, y);
            label = label || (c.r > 60 && c.g < c.r / 2);
        }
    }
    EXPECT_TRUE(label);
}

// A backdrop picture larger than the 32 pixels it is tiled by: each copy hides most of the copies before it. The
// sky leaves the pixels that drawing every whole copy in order leaves, for an opaque picture and for one with a
// see-through pixel, in a view that is not on whole pixels and is drawn at twice its size.
TEST_F(LevelViewWindowTest, ATiledBackdropLooksAsEveryWholeCopyDrawnInOrder)
{
    auto level = buildFloor(0);
    ASSERT_EQ(level->skyType, 0);
    sf::Texture* sheet = ResourceManager::getTexture("doodads/cave_bg.png");
    ASSERT_NE(sheet, nullptr);
    const sf::Vector2f center(1234.4f, 567.3f);
    const sf::Vector2f size(352.f, 224.f);
    const sf::View view(center, size);
    for (const sf::Uint8 alpha : { sf::Uint8(255), sf::Uint8(100) }) {
        SCOPED_TRACE(static_cast<int>(alpha));
        // Colours that change with the place in the picture, so that a copy out of place shows.
        sf::Image picture;
        picture.create(512, 288);
        for (unsigned y = 0; y < 288; ++y) {
            for (unsigned x = 0; x < 512; ++x)
                picture.setPixel(x, y,
                    sf::Color(static_cast<sf::Uint8>(x * 5), static_cast<sf::Uint8>(y * 7),
                        static_cast<sf::Uint8>((x / 32) * 40 + (y / 32) * 20)));
        }
        picture.setPixel(200, 100, sf::Color(255, 0, 0, alpha));
        ASSERT_TRUE(sheet->loadFromImage(picture));

        sf::RenderTexture target;
        ASSERT_TRUE(target.create(704, 448));
        target.setView(view);
        target.clear(sf::Color::Black);
        LevelView levelView;
        levelView.drawSky(target, view, *level);
        target.display();
        const sf::Image drawn = target.getTexture().copyToImage();

        // Every whole copy, one after the other: every 32 pixels from -32 to the size plus 64, the pattern
        // lagging at 80 % of the view's movement, each copy centred on its place and tinted (189, 189, 189).
        target.clear(sf::Color::Black);
        const float X = static_cast<float>(static_cast<int>(center.x - size.x / 2.f) / 32 * 32)
            + std::fmod(center.x, 32.f) - std::fmod(0.8f * center.x, 32.f);
        const float Y = static_cast<float>(static_cast<int>(center.y - size.y / 2.f) / 32 * 32)
            + std::fmod(center.y, 32.f) - std::fmod(0.8f * center.y, 32.f);
        sf::Sprite copy(*sheet);
        copy.setOrigin(256.f, 144.f);
        copy.setColor(sf::Color(189, 189, 189));
        for (float i = -32.f; i <= size.x + 64.f; i += 32.f) {
            for (float j = -32.f; j <= size.y + 64.f; j += 32.f) {
                copy.setPosition(X + i, Y + j);
                target.draw(copy);
            }
        }
        target.display();
        EXPECT_EQ(differingPixels(drawn, target.getTexture().copyToImage()), 0);
    }
}

} // namespace
