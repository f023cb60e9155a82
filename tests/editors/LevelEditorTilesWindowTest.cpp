// The room editor's tile tools on a room of a small level, opened in place: painting with the layer's brush along
// the pointer's way, the square eraser at and beyond the room's edges, and the view dragged with the middle button.
// The pointer is given in window pixels as the mouse routing stores it, through the view the editor's draw set, so
// a window (and a display) is needed.
#include "resources/ResourceManagerFixture.h"
#include "support/DisplayLock.h"

#include "editors/LevelEditor.h"
#include "editors/UGCBrowser.h"
#include "input/Input.h"
#include "level/Level.h"
#include "level/Room.h"
#include "resources/gfx/Sprite.h"
#include "ui/ImGuiSfml.h"
#include "ui/ImGuiText.h"

#include <SFML/Graphics/RenderWindow.hpp>
#include <SFML/Graphics/Texture.hpp>
#include <SFML/Graphics/View.hpp>
#include <SFML/System/Time.hpp>
#include <SFML/Window/Event.hpp>
#include <SFML/Window/Mouse.hpp>

#include <chrono>

#include <imgui.h>
#include <imgui_internal.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// Rooms of 10 x 8 tiles; the edited room sits at grid cell (1, 1) of a level of 3 x 2 cells.
constexpr int CELL_W = 10;
constexpr int CELL_H = 8;
constexpr int MIDGROUND = 2;
constexpr std::int16_t FILLED = 99;

class LevelEditorTilesWindowTest : public ResourceManagerFixture {
protected:
    void SetUp() override
    {
        ResourceManagerFixture::SetUp();
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display)
            GTEST_SKIP() << "needs a display";
        window.create(sf::VideoMode(1280, 720), "TarnvelLevelEditorTilesWindowTest");
        // The game's world view looks at the room the player stands in.
        camera = sf::View(sf::Vector2f(1.5f * CELL_W * 16.f, 1.5f * CELL_H * 16.f), sf::Vector2f(640.f, 360.f));
        window.setView(camera);
        level = std::make_unique<Level>(3, 2, CELL_W, CELL_H, 0);
        ASSERT_TRUE(level->setRoom(1, 1, std::make_unique<Room>(0, 0, 1, 1, CELL_W, CELL_H)));
        browser = std::make_unique<UGCBrowser>(window, input);
        editor = std::make_unique<LevelEditor>(window, input, *browser, false);
        // The debug key opens the editor on the room under the player's tile.
        editor->startEditing(level.get(), 1 * CELL_W + 4, 1 * CELL_H + 3);
        ASSERT_TRUE(editor->currRoom);
        ASSERT_EQ(editor->roomGridX, 1);
        ASSERT_EQ(editor->roomGridY, 1);
        frame();
    }
    void TearDown() override
    {
        editor.reset();
        browser.reset();
        level.reset();
        window.close();
        ResourceManagerFixture::TearDown();
    }

    // One drawn frame: the editor's draw sets its zoomed and panned view on the window.
    void frame()
    {
        sf::View view = camera;
        window.clear();
        editor->draw(view);
        window.display();
    }

    // The window pixel over the middle of a room cell (tiles from the room's top-left corner).
    sf::Vector2i pixelOf(sf::Vector2i cell) const
    {
        const sf::Vector2f world(
            static_cast<float>((cell.x + CELL_W) * 16 + 8), static_cast<float>((cell.y + CELL_H) * 16 + 8));
        return window.mapCoordsToPixel(world);
    }
    // The pointer moves over a cell (the step reads the pointer's position every step).
    void pointAt(sf::Vector2i cell) { editor->mousePixel = pixelOf(cell); }
    // A press in tiles mode: the mouse routing stores the pointer and the world point under it.
    void press(sf::Vector2i cell)
    {
        pointAt(cell);
        editor->lastPaintPoint = window.mapPixelToCoords(editor->mousePixel);
    }
    // A left press, and the step's painting while the button stays down.
    void paintStroke(const std::vector<sf::Vector2i>& cells)
    {
        press(cells.front());
        editor->painting = true;
        editor->paintTiles();
        for (std::size_t i = 1; i < cells.size(); ++i) {
            pointAt(cells[i]);
            editor->paintTiles();
        }
    }
    void eraseStroke(const std::vector<sf::Vector2i>& cells)
    {
        press(cells.front());
        editor->eraseTiles();
        for (std::size_t i = 1; i < cells.size(); ++i) {
            pointAt(cells[i]);
            editor->eraseTiles();
        }
    }

    std::int16_t midground(int x, int y) const { return editor->currRoom->getTile(x, y)->midground; }
    // The cells of the room whose midground index is not -1.
    std::set<std::pair<int, int>> paintedCells() const
    {
        std::set<std::pair<int, int>> cells;
        for (int x = 0; x < CELL_W; ++x)
            for (int y = 0; y < CELL_H; ++y)
                if (midground(x, y) != -1)
                    cells.insert({ x, y });
        return cells;
    }
    void fillMidground()
    {
        for (int x = 0; x < CELL_W; ++x)
            for (int y = 0; y < CELL_H; ++y)
                editor->currRoom->setTileLayerIndex(x, y, FILLED, MIDGROUND);
    }

    sf::RenderWindow window;
    sf::View camera;
    Input input;
    std::unique_ptr<Level> level;
    std::unique_ptr<UGCBrowser> browser;
    std::unique_ptr<LevelEditor> editor;
};

TEST_F(LevelEditorTilesWindowTest, APressPaintsTheBrushOnceAtThePointersCell)
{
    // The brush of 3 x 2 tiles from sheet tile (4, 1): rows 1 and 2 of the sheet, 32 tiles a row.
    editor->tileLayer = MIDGROUND;
    editor->brushes[MIDGROUND] = sf::IntRect(4, 1, 3, 2);
    paintStroke({ { 2, 3 } });
    const std::int16_t expected[2][3] = { { 36, 37, 38 }, { 68, 69, 70 } };
    for (int k = 0; k < 2; ++k)
        for (int j = 0; j < 3; ++j) {
            EXPECT_EQ(midground(2 + j, 3 + k), expected[k][j]) << j << "," << k;
            // The midground decides the tile's kind: these are open tiles.
            EXPECT_EQ(editor->currRoom->getTile(2 + j, 3 + k)->type, Tile::EMPTY);
        }
    EXPECT_EQ(paintedCells().size(), 6u);

    // Other layers keep their own brushes and leave the midground alone; a wall tile makes the tile solid.
    editor->tileLayer = 0;
    editor->brushes[0] = sf::IntRect(1, 0, 1, 1);
    paintStroke({ { 0, 0 } });
    EXPECT_EQ(editor->currRoom->getTile(0, 0)->background, 1);
    EXPECT_EQ(midground(0, 0), -1);
    editor->tileLayer = MIDGROUND;
    editor->brushes[MIDGROUND] = sf::IntRect(16, 3, 1, 1);
    paintStroke({ { 7, 7 } });
    EXPECT_EQ(editor->currRoom->getTile(7, 7)->type, Tile::SOLID);
}

TEST_F(LevelEditorTilesWindowTest, AFastStrokePaintsEveryCellOfTheLineWhicheverWayItGoes)
{
    editor->tileLayer = MIDGROUND;
    editor->brushes[MIDGROUND] = sf::IntRect(1, 0, 1, 1);
    for (const auto& [from, to] :
        { std::pair(sf::Vector2i(2, 2), sf::Vector2i(6, 4)), std::pair(sf::Vector2i(6, 4), sf::Vector2i(2, 2)),
            std::pair(sf::Vector2i(3, 7), sf::Vector2i(3, 0)), std::pair(sf::Vector2i(9, 1), sf::Vector2i(0, 1)) }) {
        SCOPED_TRACE(testing::Message() << "(" << from.x << "," << from.y << ") to (" << to.x << "," << to.y << ")");
        for (int x = 0; x < CELL_W; ++x)
            for (int y = 0; y < CELL_H; ++y)
                editor->currRoom->setTileLayerIndex(x, y, -1, MIDGROUND);
        // The pointer jumps from one cell to the other between two steps.
        paintStroke({ from, to });
        const std::set<std::pair<int, int>> cells = paintedCells();
        const int dx = std::abs(to.x - from.x);
        const int dy = std::abs(to.y - from.y);
        EXPECT_EQ(static_cast<int>(cells.size()), std::max(dx, dy) + 1);
        EXPECT_TRUE(cells.count({ from.x, from.y }));
        EXPECT_TRUE(cells.count({ to.x, to.y }));
        // One cell per step along the longer axis: no gaps.
        if (dx >= dy) {
            for (int x = std::min(from.x, to.x); x <= std::max(from.x, to.x); ++x) {
                int inColumn = 0;
                for (const auto& cell : cells)
                    inColumn += cell.first == x ? 1 : 0;
                EXPECT_EQ(inColumn, 1) << "column " << x;
            }
        } else {
            for (int y = std::min(from.y, to.y); y <= std::max(from.y, to.y); ++y) {
                int inRow = 0;
                for (const auto& cell : cells)
                    inRow += cell.second == y ? 1 : 0;
                EXPECT_EQ(inRow, 1) << "row " << y;
            }
        }
    }
}

TEST_F(LevelEditorTilesWindowTest, PaintingLeavesOutWhatFallsOutsideTheRoom)
{
    editor->tileLayer = MIDGROUND;
    // A brush hanging over the room's right and bottom edges paints only its cells inside.
    editor->brushes[MIDGROUND] = sf::IntRect(0, 0, 3, 3);
    paintStroke({ { 8, 6 } });
    EXPECT_EQ(paintedCells(), (std::set<std::pair<int, int>> { { 8, 6 }, { 9, 6 }, { 8, 7 }, { 9, 7 } }));
    EXPECT_EQ(midground(9, 7), 33);

    // A stroke that comes in from beyond the left edge paints from the first cell inside on.
    for (int x = 0; x < CELL_W; ++x)
        for (int y = 0; y < CELL_H; ++y)
            editor->currRoom->setTileLayerIndex(x, y, -1, MIDGROUND);
    editor->brushes[MIDGROUND] = sf::IntRect(1, 0, 1, 1);
    paintStroke({ { -3, 2 }, { 2, 2 } });
    EXPECT_EQ(paintedCells(), (std::set<std::pair<int, int>> { { 0, 2 }, { 1, 2 }, { 2, 2 } }));

    // The empty brush clears.
    editor->brushes[MIDGROUND] = sf::IntRect(-1, 0, 1, 1);
    paintStroke({ { 1, 2 } });
    EXPECT_EQ(midground(1, 2), -1);
}

TEST_F(LevelEditorTilesWindowTest, TheEraserClearsEveryCellOfItsSquareInsideTheRoom)
{
    editor->tileLayer = MIDGROUND;
    // Pointer cells at the corners and edges of the room, inside and beyond them.
    const sf::Vector2i pointers[]
        = { { 0, 0 }, { 4, 3 }, { 9, 7 }, { 8, 0 }, { 0, 6 }, { -2, -2 }, { -1, 3 }, { 5, -3 }, { 9, 9 }, { -7, 2 } };
    for (int size = 1; size <= 8; ++size) {
        for (const sf::Vector2i& pointer : pointers) {
            SCOPED_TRACE(testing::Message() << "size " << size << " at (" << pointer.x << "," << pointer.y << ")");
            fillMidground();
            editor->eraseSize = size;
            eraseStroke({ pointer });
            std::set<std::pair<int, int>> expected;
            for (int x = pointer.x; x < pointer.x + size; ++x)
                for (int y = pointer.y; y < pointer.y + size; ++y)
                    if (x >= 0 && y >= 0 && x < CELL_W && y < CELL_H)
                        expected.insert({ x, y });
            std::set<std::pair<int, int>> erased;
            for (int x = 0; x < CELL_W; ++x)
                for (int y = 0; y < CELL_H; ++y)
                    if (midground(x, y) == -1)
                        erased.insert({ x, y });
            EXPECT_EQ(erased, expected);
        }
    }
}

TEST_F(LevelEditorTilesWindowTest, TheEraserFollowsTheStroke)
{
    editor->tileLayer = MIDGROUND;
    fillMidground();
    // A size-2 eraser dragged from beyond the left edge along rows 4 and 5 to column 3.
    editor->eraseSize = 2;
    eraseStroke({ { -2, 4 }, { 3, 4 } });
    std::set<std::pair<int, int>> erased;
    for (int x = 0; x < CELL_W; ++x)
        for (int y = 0; y < CELL_H; ++y)
            if (midground(x, y) == -1)
                erased.insert({ x, y });
    std::set<std::pair<int, int>> expected;
    for (int x = 0; x <= 4; ++x)
        for (int y = 4; y <= 5; ++y)
            expected.insert({ x, y });
    EXPECT_EQ(erased, expected);
    // The other layers are untouched.
    EXPECT_EQ(editor->currRoom->getTile(0, 4)->background, -1);
}

TEST_F(LevelEditorTilesWindowTest, DraggingTheViewStopsWithSomeOfTheLevelInSight)
{
    // Drags with the middle button from one corner of the window to the other, each followed for a while: every
    // step glides the view so that the point grabbed comes back under the pointer.
    const auto drag = [this](sf::Vector2i from, sf::Vector2i to) {
        editor->mousePixel = from;
        editor->panAnchor = window.mapPixelToCoords(from);
        editor->middleHeld = true;
        for (int step = 0; step < 30; ++step) {
            editor->mousePixel = to;
            editor->panView();
            frame();
        }
        editor->middleHeld = false;
    };
    // Pulling the level to the right and down moves the view left and up until its right and bottom edges are
    // 32 pixels into the level.
    for (int i = 0; i < 4; ++i)
        drag(sf::Vector2i(0, 0), sf::Vector2i(1279, 719));
    const sf::View& view = window.getView();
    EXPECT_NEAR(view.getCenter().x + view.getSize().x / 2.f, 32.f, 0.01f);
    EXPECT_NEAR(view.getCenter().y + view.getSize().y / 2.f, 32.f, 0.01f);

    // The other way the left and top edges stop 32 pixels before the level's far edges.
    for (int i = 0; i < 8; ++i)
        drag(sf::Vector2i(1279, 719), sf::Vector2i(0, 0));
    EXPECT_NEAR(view.getCenter().x - view.getSize().x / 2.f, 3.f * CELL_W * 16.f - 32.f, 0.01f);
    EXPECT_NEAR(view.getCenter().y - view.getSize().y / 2.f, 2.f * CELL_H * 16.f - 32.f, 0.01f);
}

// The right button held over the room, as a player holds it: the step's tool work picks the tile under the pointer
// into the layer's brush while "Right click to pick color" is ticked. The pointer and the button are the display's
// own, so this test takes the display's turn and gives its window the focus.
class LevelEditorPickWindowTest : public LevelEditorTilesWindowTest {
protected:
    void SetUp() override
    {
        LevelEditorTilesWindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        displayLock = std::make_unique<DisplayLock>(std::getenv("DISPLAY"));
        ASSERT_TRUE(displayLock->held());
        // The built-in tile sheets, which the Tile Picker shows.
        publishConfig(false);
        std::filesystem::create_directory_symlink(std::filesystem::path(TARNVEL_RUN_DIR) / "gfx", folder / "gfx");
        for (const char* sheet : { "tiles-background.png", "tiles-farground.png", "tiles-midground.png",
                 "tiles-foreground.png", "tiles-closeground.png" })
            ASSERT_TRUE(ResourceManager::loadImage(sheet, false, false, false)) << sheet;
        ASSERT_TRUE(ImGuiSfml::init(window));
        guiStarted = true;
        const std::string id = std::to_string(static_cast<unsigned long>(window.getSystemHandle()));
        ASSERT_EQ(std::system(("xdotool windowmove " + id + " 0 0 windowfocus --sync " + id).c_str()), 0);
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!window.hasFocus() && std::chrono::steady_clock::now() < limit)
            pass();
        ASSERT_TRUE(window.hasFocus());
    }
    void TearDown() override
    {
        std::system("xdotool mouseup 3");
        editor.reset();
        if (guiStarted)
            ImGuiSfml::shutdown();
        displayLock.reset();
        LevelEditorTilesWindowTest::TearDown();
    }

    // One pass of the main loop: the window's events, the GUI frame, the editor's step and its picture.
    void pass()
    {
        for (sf::Event event; window.pollEvent(event);)
            ImGuiSfml::processEvent(event);
        ImGuiSfml::update(window, sf::milliseconds(16));
        editor->step();
        sf::View view = camera;
        window.clear();
        editor->draw(view);
        window.resetGLStates();
        ImGuiSfml::render(window);
        window.display();
    }
    // Holds the right button over the room cell until the layer's brush becomes the expected one (or a while
    // has passed), then lets it go.
    sf::IntRect pickAt(sf::Vector2i cell, sf::IntRect expected)
    {
        sf::Mouse::setPosition(pixelOf(cell), window);
        pass();
        EXPECT_EQ(std::system("xdotool mousedown 3"), 0);
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (editor->brushes[MIDGROUND] != expected && std::chrono::steady_clock::now() < limit)
            pass();
        EXPECT_EQ(std::system("xdotool mouseup 3"), 0);
        pass();
        return editor->brushes[MIDGROUND];
    }

    static int xdotool(const std::string& arguments) { return std::system(("xdotool " + arguments).c_str()); }
    static std::string at(sf::Vector2i pixel) { return std::to_string(pixel.x) + " " + std::to_string(pixel.y); }
    // Moves the pointer over a window pixel and lets a pass see it there.
    void moveTo(sf::Vector2i pixel)
    {
        sf::Mouse::setPosition(pixel, window);
        pass();
        pass();
    }

    // The Tile Picker's sheet region as the last frame laid it out: its first item is the sheet.
    const ImGuiWindow* sheetRegion() const
    {
        // A child's name starts with its window's whole title, the translated text and its fixed identity.
        const std::string prefix = translateLabel("Tile Picker") + "/picker";
        for (const ImGuiWindow* region : ImGui::GetCurrentContext()->Windows)
            if (std::string_view(region->Name).rfind(prefix, 0) == 0)
                return region;
        return nullptr;
    }
    sf::Vector2f sheetCorner() const
    {
        const ImGuiWindow* region = sheetRegion();
        return region ? sf::Vector2f(region->DC.CursorStartPos.x, region->DC.CursorStartPos.y) : sf::Vector2f();
    }
    // The sheet's scale in the picker: its drawn width over the sheet's own.
    float sheetScale() const
    {
        const ImGuiWindow* region = sheetRegion();
        editor->tileSheets[MIDGROUND]->lazyLoadTexture();
        const sf::Texture* sheet = editor->tileSheets[MIDGROUND]->getTexture();
        return region && sheet ? region->ContentSize.x / static_cast<float>(sheet->getSize().x) : 0.f;
    }
    // The window pixel over the middle of a sheet tile at the picker's scale.
    sf::Vector2i sheetPixel(float tx, float ty) const
    {
        const sf::Vector2f corner = sheetCorner();
        const float cell = 16.f * sheetScale();
        return sf::Vector2i(static_cast<int>(std::lround(corner.x + (tx + 0.5f) * cell)),
            static_cast<int>(std::lround(corner.y + (ty + 0.5f) * cell)));
    }
    // A left drag on the sheet from one pixel to another, a pass at each end.
    void dragOnSheet(sf::Vector2i from, sf::Vector2i to)
    {
        moveTo(from);
        ASSERT_EQ(xdotool("mousedown 1"), 0);
        pass();
        pass();
        moveTo(to);
        ASSERT_EQ(xdotool("mouseup 1"), 0);
        pass();
    }

    std::unique_ptr<DisplayLock> displayLock;
    bool guiStarted = false;
};

TEST_F(LevelEditorPickWindowTest, TheRightButtonPicksTheTileUnderThePointerIntoTheBrush)
{
    editor->tileLayer = MIDGROUND;
    editor->brushes[MIDGROUND] = sf::IntRect(6, 2, 1, 1);
    paintStroke({ { 3, 2 } });
    ASSERT_EQ(midground(3, 2), 70);
    editor->brushes[MIDGROUND] = sf::IntRect(0, 0, 4, 4);
    // The Tile Picker's "Right click to pick color".
    editor->rightErases = false;
    EXPECT_EQ(pickAt({ 3, 2 }, sf::IntRect(6, 2, 1, 1)), sf::IntRect(6, 2, 1, 1));
    // Nothing was erased, and an empty tile gives the empty brush.
    EXPECT_EQ(midground(3, 2), 70);
    EXPECT_EQ(pickAt({ 5, 5 }, sf::IntRect(-1, 0, 1, 1)), sf::IntRect(-1, 0, 1, 1));

    // With "Right click to erase" the right button erases instead, the eraser square shown under the pointer.
    editor->rightErases = true;
    sf::Mouse::setPosition(pixelOf({ 3, 2 }), window);
    pass();
    ASSERT_EQ(std::system("xdotool mousedown 3"), 0);
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (midground(3, 2) != -1 && std::chrono::steady_clock::now() < limit)
        pass();
    EXPECT_EQ(midground(3, 2), -1);
    EXPECT_TRUE(editor->rightHeld);
    ASSERT_EQ(std::system("xdotool mouseup 3"), 0);
}

TEST_F(LevelEditorPickWindowTest, TheTilePickerZoomsItsSheetAndPicksAndDragsTheBrushOnIt)
{
    editor->tileLayer = MIDGROUND;
    pass();
    pass();
    // The player drags the Tile Picker up by its title bar, so that the whole sheet shows.
    moveTo(sf::Vector2i(100, 430));
    ASSERT_EQ(xdotool("mousedown 1"), 0);
    pass();
    moveTo(sf::Vector2i(100, 30));
    ASSERT_EQ(xdotool("mouseup 1"), 0);
    pass();
    pass();
    ASSERT_NE(sheetRegion(), nullptr);
    ASSERT_LT(sheetCorner().y, 200.f);
    const float startScale = sheetScale();
    ASSERT_GE(startScale, 1.f);

    // A left click on a sheet tile makes it the brush; a drag grows the brush towards the pointer, to the left and
    // down from where it began.
    dragOnSheet(sheetPixel(5, 5), sheetPixel(5, 5));
    EXPECT_EQ(editor->brushes[MIDGROUND], sf::IntRect(5, 5, 1, 1));
    dragOnSheet(sheetPixel(5, 5), sheetPixel(3, 7));
    EXPECT_EQ(editor->brushes[MIDGROUND], sf::IntRect(3, 5, 3, 3));
    // A drag on into the picker's space below the sheet (16 rows) stops the brush at the sheet's last row.
    dragOnSheet(sheetPixel(1, 14), sheetPixel(1, 17));
    EXPECT_EQ(editor->brushes[MIDGROUND], sf::IntRect(1, 14, 1, 2));
    // The other layers' brushes stay.
    EXPECT_EQ(editor->brushes[0], sf::IntRect(0, 0, 1, 1));

    // The wheel over the picker zooms the sheet by a twentieth a notch, up to twice its size.
    moveTo(sheetPixel(2, 2));
    const int notches = static_cast<int>(std::lround((2.f - startScale) / 0.05f));
    if (notches > 0)
        ASSERT_EQ(xdotool("click --repeat " + std::to_string(notches) + " --delay 20 4"), 0);
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::abs(sheetScale() - 2.f) > 0.01f && std::chrono::steady_clock::now() < limit)
        pass();
    ASSERT_NEAR(sheetScale(), 2.f, 0.01f);
    // At twice the size, pixel (70, 40) from the sheet's corner is tile (2, 1).
    const sf::Vector2f corner = sheetCorner();
    const sf::Vector2i pixel(static_cast<int>(corner.x) + 70, static_cast<int>(corner.y) + 40);
    dragOnSheet(pixel, pixel);
    EXPECT_EQ(editor->brushes[MIDGROUND], sf::IntRect(2, 1, 1, 1));
}

} // namespace
