// The room editor's picture over the built-in art and world: opened in place on a room with four exits in the middle
// of a floor of rooms, each frame stepped (the panels) and drawn (the room, the level around it, the brush under the
// pointer, the shade outside the room with a marker at each exit) with the GUI rendered over it, as the main loop
// does. With TARNVEL_SCREENSHOTS set the pictures are saved there to be looked at.
#include "resources/ResourceManagerFixture.h"

#include "editors/LevelEditor.h"
#include "editors/UGCBrowser.h"
#include "entity/Entity.h"
#include "game/Kinds.h"
#include "game/ServiceHooks.h"
#include "input/Input.h"
#include "level/Level.h"
#include "level/Room.h"
#include "level/RoomDatabase.h"
#include "resources/ResourceManager.h"
#include "ui/ImGuiSfml.h"

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RenderWindow.hpp>
#include <SFML/Graphics/Texture.hpp>
#include <SFML/System/Time.hpp>
#include <SFML/Window/Mouse.hpp>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace {

class LevelEditorDrawWindowTest : public ResourceManagerFixture {
protected:
    void SetUp() override
    {
        ResourceManagerFixture::SetUp();
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display)
            GTEST_SKIP() << "needs a display";
        publishConfig(false);
        // The run folder's art and world, as the installed game reads them.
        for (const char* content : { "gfx", "sfx", "shaders" })
            if (std::filesystem::exists(std::filesystem::path(TARNVEL_RUN_DIR) / content))
                std::filesystem::create_directory_symlink(
                    std::filesystem::path(TARNVEL_RUN_DIR) / content, folder / content);
        for (const char* data : { "attacks.json", "palettes.json", "rooms.json" })
            std::filesystem::copy_file(std::filesystem::path(TARNVEL_RUN_DIR) / data, folder / data);
        registerServiceHooks();
        ResourceManager::initialize(false, false, false);
        while (!ResourceManager::isInitializationFinished())
            ResourceManager::finishInitialization(false);
        Entity::initEntityStringIdentifiers();
        // The kinds the rooms' entities are made of.
        static const bool kindsRegistered = (registerGameKinds(), true);
        (void)kindsRegistered;
        world = ResourceManager::getBuiltInRoomDatabase();
        ASSERT_NE(world, nullptr);

        window.create(sf::VideoMode(1280, 720), "TarnvelLevelEditorDrawWindowTest");
        ASSERT_TRUE(ImGuiSfml::init(window));
        guiStarted = true;
    }
    void TearDown() override
    {
        editor.reset();
        browser.reset();
        level.reset();
        if (guiStarted)
            ImGuiSfml::shutdown();
        window.close();
        ResourceManager::setBuiltInRoomDatabase(nullptr);
        ResourceManager::setDatabaseLoader(ResourceTask::ROOM_DATABASE, nullptr);
        ResourceManager::setDatabaseLoader(ResourceTask::ATTACK_DATABASE, nullptr);
        ResourceManagerFixture::TearDown();
    }

    // A floor of 3 x 3 rooms of the first act: the middle one has all four exits, the others are plain rooms.
    void buildFloor()
    {
        const auto& act = world->getAct(0);
        ASSERT_TRUE(act.count(0) && !act.at(0).empty());
        ASSERT_TRUE(act.count(15) && !act.at(15).empty());
        const Room& plain = *act.at(0).front();
        cellW = plain.widthOfSingleRoom;
        cellH = plain.heightOfSingleRoom;
        level = std::make_unique<Level>(3, 3, cellW, cellH, 0);
        level->setEntities(&levelEntities);
        for (int gx = 0; gx < 3; ++gx)
            for (int gy = 0; gy < 3; ++gy) {
                const Room& source = gx == 1 && gy == 1 ? *act.at(15).front() : plain;
                ASSERT_TRUE(level->setRoom(gx, gy, std::make_unique<Room>(source)));
                level->copyRoomTiles(gx, gy);
            }
        level->generateCollisionFlags(0, 0, level->width - 1, level->height - 1);
        level->generateDisplayIndices();
    }

    // One pass of the main loop: the GUI frame and the editor's step, the editor's picture with the GUI over it.
    sf::Image frame(const std::string& name, sf::Vector2i pointer)
    {
        sf::Mouse::setPosition(pointer, window);
        ImGuiSfml::update(window, sf::milliseconds(16));
        editor->step();
        // The pointer as the step reads it (the window may not have the focus on the test's display).
        editor->mousePixel = pointer;
        window.clear(sf::Color::Black);
        sf::View view = camera;
        editor->draw(view);
        window.resetGLStates();
        ImGuiSfml::render(window);
        sf::Texture texture;
        EXPECT_TRUE(texture.create(1280, 720));
        texture.update(window);
        window.display();
        const sf::Image image = texture.copyToImage();
        if (const char* dir = std::getenv("TARNVEL_SCREENSHOTS"))
            image.saveToFile(std::string(dir) + "/" + name + ".png");
        return image;
    }

    static int count(const sf::Image& image, sf::IntRect area, const std::function<bool(sf::Color)>& test)
    {
        int n = 0;
        for (int y = area.top; y < area.top + area.height; ++y)
            for (int x = area.left; x < area.left + area.width; ++x)
                n += test(image.getPixel(static_cast<unsigned>(x), static_cast<unsigned>(y))) ? 1 : 0;
        return n;
    }
    static bool shaded(sf::Color c) { return c.r <= 80 && c.g <= 80 && c.b <= 80; }

    // The window pixel of a world point in the picture's view.
    sf::Vector2i pixelOf(sf::Vector2f world) const { return window.mapCoordsToPixel(world); }

    sf::RenderWindow window;
    Input input;
    RoomDatabase* world = nullptr;
    bool guiStarted = false;
    std::vector<std::shared_ptr<Entity>> levelEntities;
    std::unique_ptr<Level> level;
    std::unique_ptr<UGCBrowser> browser;
    std::unique_ptr<LevelEditor> editor;
    sf::View camera;
    int cellW = 1;
    int cellH = 1;
};

TEST_F(LevelEditorDrawWindowTest, ShowsTheRoomInItsLevelWithTheBrushTheShadeAndTheExits)
{
    buildFloor();
    if (HasFatalFailure())
        return;
    // The camera of the game's world view looks at the middle room, where the player stands.
    const sf::Vector2f roomCorner(static_cast<float>(cellW * 16), static_cast<float>(cellH * 16));
    const sf::Vector2f roomSize(static_cast<float>(cellW * 16), static_cast<float>(cellH * 16));
    camera = sf::View(roomCorner + roomSize / 2.f, sf::Vector2f(640.f, 360.f));
    window.setView(camera);
    browser = std::make_unique<UGCBrowser>(window, input);
    editor = std::make_unique<LevelEditor>(window, input, *browser, false);
    editor->startEditing(level.get(), cellW + cellW / 2, cellH + cellH / 2);
    ASSERT_TRUE(editor->currRoom);
    // The wheel zooms out to the camera's own scale, so the shade and the exits show around the room.
    editor->zoom = 1.f;
    editor->tileLayer = 2;
    editor->brushes[2] = sf::IntRect(1, 1, 2, 2);

    // The pointer over the room's middle; two passes, so the GUI knows what the pointer is over.
    sf::Image image;
    for (int pass = 0; pass < 3; ++pass) {
        image = frame("level-editor-room", window.mapCoordsToPixel(roomCorner + roomSize / 2.f));
    }
    const sf::Vector2i topLeft = pixelOf(roomCorner);
    const sf::Vector2i bottomRight = pixelOf(roomCorner + roomSize);
    // Everything outside the room is shaded: a band above the room to its right, clear of the panels.
    const sf::IntRect above(bottomRight.x + 20, std::max(topLeft.y - 90, 60), 240, 80);
    EXPECT_EQ(count(image, above, shaded), above.width * above.height);
    // Inside the room the tiles show in their own colours.
    const sf::IntRect inside(topLeft.x + 120, topLeft.y + 10, 250, 180);
    EXPECT_GT(count(image, inside, [](sf::Color c) { return !shaded(c); }), inside.width * inside.height / 10);
    // Each of the four exits has its marker over the shade, 18 pixels outside the room's edge.
    const float cw = roomSize.x;
    const float ch = roomSize.y;
    const sf::Vector2f markers[] = { { roomCorner.x - 18.f, roomCorner.y + ch / 2.f },
        { roomCorner.x + cw / 2.f, roomCorner.y - 18.f }, { roomCorner.x + cw + 18.f, roomCorner.y + ch / 2.f },
        { roomCorner.x + cw / 2.f, roomCorner.y + ch + 18.f } };
    for (const sf::Vector2f& marker : markers) {
        const sf::Vector2i at = pixelOf(marker);
        EXPECT_GT(count(image, sf::IntRect(at.x - 8, at.y - 8, 16, 16), [](sf::Color c) { return !shaded(c); }), 0)
            << "marker at " << marker.x << "," << marker.y;
    }

    // "Blank Room" opens the New Room dialog over the room; "Create" with the type of a room two cells wide with
    // every exit makes it the current room, and its second cell's exits are marked too.
    editor->setMenu(LevelEditor::MENU_NEW_ROOM);
    editor->browseType = 255 + Room::BIT_WIDE;
    // A window that sizes itself shows from its second frame on.
    for (int pass = 0; pass < 2; ++pass)
        frame("level-editor-new-room", window.mapCoordsToPixel(roomCorner + roomSize / 2.f));
    editor->newRoomOfType(0, editor->browseType, 2, 1);
    editor->setMenu(LevelEditor::MENU_NONE);
    ASSERT_TRUE(editor->currRoom);
    ASSERT_EQ(editor->currRoom->getCellsWide(), 2);
    for (int pass = 0; pass < 2; ++pass)
        image = frame("level-editor-wide-room", window.mapCoordsToPixel(roomCorner + roomSize / 2.f));
    const sf::Vector2f secondCell[]
        = { { roomCorner.x + cw * 1.5f, roomCorner.y - 18.f }, { roomCorner.x + cw * 1.5f, roomCorner.y + ch + 18.f } };
    for (const sf::Vector2f& marker : secondCell) {
        const sf::Vector2i at = pixelOf(marker);
        EXPECT_GT(count(image, sf::IntRect(at.x - 8, at.y - 8, 16, 16), [](sf::Color c) { return !shaded(c); }), 0)
            << "marker at " << marker.x << "," << marker.y;
    }
}

TEST_F(LevelEditorDrawWindowTest, ShowsTheEntitiesUnderThePointerAndTheirLinks)
{
    // The tutorial's room, whose signs and triggers are linked to the texts they show.
    const auto& act = world->getAct(8);
    ASSERT_TRUE(act.count(0) && !act.at(0).empty());
    const Room& tutorial = *act.at(0).front();
    level = std::make_unique<Level>(1, 1, tutorial.widthOfSingleRoom, tutorial.heightOfSingleRoom, 8);
    level->setEntities(&levelEntities);
    ASSERT_TRUE(level->setRoom(0, 0, std::make_unique<Room>(tutorial)));
    level->copyRoomTiles(0, 0);
    level->generateCollisionFlags(0, 0, level->width - 1, level->height - 1);
    level->generateDisplayIndices();
    camera = sf::View(sf::Vector2f(200.f, 220.f), sf::Vector2f(640.f, 360.f));
    window.setView(camera);
    browser = std::make_unique<UGCBrowser>(window, input);
    editor = std::make_unique<LevelEditor>(window, input, *browser, false);
    editor->startEditing(level.get(), 6, 18);
    ASSERT_TRUE(editor->currRoom);
    ASSERT_TRUE(editor->uidMap.count("tut-sign-2"));
    const std::shared_ptr<Entity> sign = editor->uidMap.at("tut-sign-2");
    ASSERT_EQ(sign->links, std::vector<std::string> { "tut-text-1" });
    ASSERT_TRUE(editor->uidMap.count("tut-text-1"));
    // The (2) Entities tool, zoomed out to the camera's scale; the pointer over the sign, which stands inside a
    // trigger's box.
    editor->editMode = LevelEditor::EDIT_ENTITIES;
    editor->zoom = 1.f;
    for (int pass = 0; pass < 3; ++pass)
        frame("level-editor-links", window.mapCoordsToPixel(sign->getCenter()));
    ASSERT_EQ(editor->hoveredEntities.size(), 2u);
    EXPECT_EQ(editor->hoveredEntities[static_cast<std::size_t>(editor->hoverIndex)], sign);
    // The wheel's choice among the stacked entities falls back to the first when the pointer leaves them.
    editor->hoverIndex = 1;
    frame("level-editor-links-trigger", window.mapCoordsToPixel(sign->getCenter()));
    EXPECT_EQ(editor->hoverIndex, 1);
    frame("level-editor-links-away", window.mapCoordsToPixel(sf::Vector2f(400.f, 380.f)));
    EXPECT_EQ(editor->hoverIndex, 0);
    // With the entities hidden nothing is under the pointer.
    editor->entitiesVisible = false;
    frame("level-editor-links-hidden", window.mapCoordsToPixel(sign->getCenter()));
    EXPECT_TRUE(editor->hoveredEntities.empty());
}

} // namespace
