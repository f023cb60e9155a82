// The room editor's room management on small worlds: a custom world made, saved and read back (and walked by the
// levelgen tool), the refusals of a world save, and in place on a small level: reopening, duplicating, resizing
// an act, a room laid over part of a wider one, and a level whose first cell has no room. The editor keeps the
// game's window (its pointer and views), so a display is needed, though nothing here opens the window.
#include "support/GameProcess.h"
#include "support/TempFolderTest.h"

#include "base/Random.h"
#include "base/Translation.h"
#include "editors/LevelEditor.h"
#include "editors/UGCBrowser.h"
#include "entity/Entity.h"
#include "entity/EntityType.h"
#include "game/Kinds.h"
#include "input/Input.h"
#include "input/InputBind.h"
#include "level/Level.h"
#include "level/Room.h"
#include "level/RoomDatabase.h"
#include "resources/ResourceManager.h"

#include <SFML/Graphics/RenderWindow.hpp>
#include <SFML/Graphics/View.hpp>

#include <cstdlib>
#include <filesystem>
#include <locale>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int CELL_W = 12;
constexpr int CELL_H = 8;
constexpr int MIDGROUND = 2;
constexpr std::int16_t ENTRANCE_MARK = 0; // the midground index of an entrance tile
constexpr std::int16_t EXIT_MARK = 1; // and of an exit tile
constexpr std::int16_t WALL = 112; // a solid midground tile
constexpr std::uint8_t GOBLIN = static_cast<std::uint8_t>(EntityType::GOBLIN);
constexpr std::uint8_t TRIGGER = static_cast<std::uint8_t>(EntityType::TRIGGER);

class LevelEditorRoomsWindowTest : public TempFolderTest {
protected:
    static void SetUpTestSuite()
    {
        Entity::initEntityStringIdentifiers();
        registerGameKinds();
    }
    void SetUp() override
    {
        TempFolderTest::SetUp();
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display)
            GTEST_SKIP() << "needs a display";
        seedRandom(11);
        window = std::make_unique<sf::RenderWindow>();
        browser = std::make_unique<UGCBrowser>(*window, input);
    }
    void TearDown() override
    {
        editor.reset();
        browser.reset();
        level.reset();
        window.reset();
        ResourceManager::setBuiltInRoomDatabase(nullptr);
        TempFolderTest::TearDown();
    }

    // F9 from the start camp: a world-mode editor on the world picker, where "Create New World" makes the
    // world named and the editor goes on to edit it.
    void openNewWorld(const std::string& name)
    {
        editor = std::make_unique<LevelEditor>(*window, input, *browser, true);
        editor->startEditing(nullptr, 0, 0);
        ASSERT_EQ(editor->menu, LevelEditor::MENU_WORLD_PICKER);
        browser->worldNameBuffer = name;
        ASSERT_TRUE(browser->createNewWorld());
        editor->takeWorldPickerResult(UGCBrowser::RESULT_EDIT);
        ASSERT_EQ(editor->menu, LevelEditor::MENU_NONE);
        ASSERT_NE(editor->roomDb, nullptr);
        ASSERT_FALSE(editor->roomDb->isBuiltIn());
    }
    // A room painted as a player would: a floor, an entrance at the left and an exit at the right.
    static void paintPlayableRoom(Room& room, bool entrance, bool exit)
    {
        for (int x = 0; x < room.width; ++x)
            room.setTileLayerIndex(x, room.height - 1, WALL, MIDGROUND);
        if (entrance)
            room.setTileLayerIndex(1, room.height - 2, ENTRANCE_MARK, MIDGROUND);
        if (exit)
            room.setTileLayerIndex(room.width - 2, room.height - 2, EXIT_MARK, MIDGROUND);
    }

    // In place: a built-in world of the given rooms (each saved into it) and the editor opened on the level.
    void useBuiltInWorld(const std::vector<std::unique_ptr<Room>>& rooms)
    {
        // A fresh world file each time: the database reads the file it is given.
        std::filesystem::remove(folder / "rooms.json");
        builtIn = std::make_shared<RoomDatabase>(true, folder / "rooms.json");
        builtIn->setActDimensions(std::vector<std::pair<int, int>>(12, { CELL_W, CELL_H }));
        for (const auto& room : rooms)
            ASSERT_TRUE(builtIn->saveRoom(*room));
        ResourceManager::setBuiltInRoomDatabase(builtIn);
    }
    static std::unique_ptr<Room> plainRoom(int roomType, int cellsWide)
    {
        auto room = std::make_unique<Room>(0, roomType, cellsWide, 1, CELL_W, CELL_H);
        room->uid = Room::generateUid();
        return room;
    }
    // A level of cellsWide x 1 cells holding copies of the stored rooms at the given cells.
    void makeLevel(int cellsWide, const std::vector<std::pair<std::string, int>>& placed)
    {
        level = std::make_unique<Level>(cellsWide, 1, CELL_W, CELL_H, 0);
        level->setEntities(&levelEntities);
        for (const auto& [uid, cell] : placed) {
            auto copy = std::make_unique<Room>(*builtIn->getRoomByUid(uid));
            ASSERT_TRUE(level->setRoom(cell, 0, std::move(copy)));
            level->copyRoomTiles(cell, 0);
        }
    }
    void openInPlace(int tileX, int tileY)
    {
        editor = std::make_unique<LevelEditor>(*window, input, *browser, false);
        editor->startEditing(level.get(), tileX, tileY);
    }

    std::unique_ptr<sf::RenderWindow> window;
    Input input;
    std::unique_ptr<UGCBrowser> browser;
    std::unique_ptr<LevelEditor> editor;
    std::shared_ptr<RoomDatabase> builtIn;
    std::unique_ptr<Level> level;
    std::vector<std::shared_ptr<Entity>> levelEntities;
};

TEST_F(LevelEditorRoomsWindowTest, AWorldSavedByTheEditorReadsBackRoomForRoomAndWalksInLevelgen)
{
    openNewWorld("roundtrip");
    EXPECT_FALSE(editor->currRoom);
    // "Blank Room" of the New Room dialog: in a world, type 0 of the act chosen.
    editor->newRoomOfType(0, 0, 1, 1);
    ASSERT_TRUE(editor->currRoom);
    Room& room = *editor->currRoom;
    paintPlayableRoom(room, true, true);
    room.name = "Hall";
    room.worldFirstRoom = true;
    room.worldSkyType = 2;
    ASSERT_TRUE(editor->addEntity(GOBLIN, 64.f, 80.f));
    ASSERT_TRUE(editor->addEntity(TRIGGER, 32.f, 80.f));
    editor->roomDb->setWorldName("Round Trip");

    editor->saveCurrRoom();
    const std::string uid = editor->currRoom->uid;
    ASSERT_FALSE(uid.empty());
    EXPECT_FALSE(editor->statusIsError) << editor->statusMessage;
    EXPECT_EQ(editor->statusMessage, "Saved room '" + uid + "'");
    const std::filesystem::path file = folder / "custom" / "roundtrip" / "rooms.json";
    ASSERT_TRUE(std::filesystem::exists(file));

    // The file read again holds the same room: tiles, flags, name and its two placed entities.
    RoomDatabase reread(false, file);
    EXPECT_EQ(reread.getWorldName(), "Round Trip");
    Room* stored = reread.getRoomByUid(uid);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->name, "Hall");
    EXPECT_TRUE(stored->worldFirstRoom);
    EXPECT_EQ(stored->worldSkyType, 2);
    ASSERT_EQ(stored->width, editor->currRoom->width);
    ASSERT_EQ(stored->height, editor->currRoom->height);
    for (int x = 0; x < stored->width; ++x)
        for (int y = 0; y < stored->height; ++y) {
            const Tile* a = stored->getTile(x, y);
            const Tile* b = editor->currRoom->getTile(x, y);
            ASSERT_EQ(a->type, b->type) << x << "," << y;
            ASSERT_EQ(a->midground, b->midground) << x << "," << y;
        }
    ASSERT_EQ(stored->entityLocations.size(), 2u);
    std::vector<std::string> kinds;
    for (const EntityLocation& location : stored->entityLocations)
        kinds.push_back(location.type);
    EXPECT_EQ(kinds,
        (std::vector<std::string> { Entity::getEntityStringIdentifier(EntityType::GOBLIN),
            Entity::getEntityStringIdentifier(EntityType::TRIGGER) }));

    // The levelgen tool walks the saved world: one room, with its entrance and exit, and the JSON line last.
    const std::vector<std::string> args { TARNVEL_LEVELGEN, "--rooms", file.string() };
    EXPECT_EQ(runToolToFile(args, "walk.txt"), 0);
    std::string output = readFile("walk.txt");
    while (!output.empty() && output.back() == '\n')
        output.pop_back();
    const std::string last = output.substr(output.rfind('\n') + 1);
    EXPECT_EQ(last, "{\"world\":\"Round Trip\",\"rooms\":1,\"walked\":[\"" + uid + "\"],\"problems\":[]}");
}

TEST_F(LevelEditorRoomsWindowTest, ARefusedWorldSaveNamesTheRoomAndWritesNothing)
{
    openNewWorld("refusals");
    editor->newRoomOfType(0, 0, 1, 1);
    ASSERT_TRUE(editor->currRoom);
    const std::filesystem::path file = folder / "custom" / "refusals" / "rooms.json";
    struct Case {
        bool entrance;
        bool exit;
        bool first;
        std::string message; // after "Room <uid>", or the whole message when it does not start with a blank
    };
    const Case cases[] = {
        { false, true, true, " needs an entrance!" },
        { true, false, true, " needs an exit!" },
        { true, true, false, "Needs one Room with worldFirstRoom flag set!" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        editor->newRoomOfType(0, 0, 1, 1);
        paintPlayableRoom(*editor->currRoom, c.entrance, c.exit);
        editor->currRoom->worldFirstRoom = c.first;
        editor->saveCurrRoom();
        const std::string uid = editor->currRoom->uid;
        // A room never saved is named by the uid it is given on its first save.
        EXPECT_FALSE(uid.empty());
        EXPECT_TRUE(editor->statusIsError);
        EXPECT_EQ(editor->statusMessage, c.message[0] == ' ' ? "Room " + uid + c.message : c.message);
        EXPECT_FALSE(std::filesystem::exists(file));
        EXPECT_EQ(editor->roomDb->getRoomCount(), 0);
        // A test needs an entrance as well.
        editor->testRoom();
        EXPECT_EQ(editor->testRoomRequested, c.entrance);
        if (!c.entrance) {
            EXPECT_EQ(editor->statusMessage, "Need at least one entrance tile to test!");
        }
        editor->testRoomRequested = false;
    }
}

TEST_F(LevelEditorRoomsWindowTest, InPlaceOpenRoomReloadsTheStoredRoomAndADuplicateSavesUnderANewUid)
{
    std::vector<std::unique_ptr<Room>> rooms;
    rooms.push_back(plainRoom(0, 1));
    rooms.push_back(plainRoom(0, 1));
    const std::string a = rooms[0]->uid;
    const std::string b = rooms[1]->uid;
    useBuiltInWorld(rooms);
    makeLevel(2, { { a, 0 }, { b, 1 } });
    // The player stands in the second cell.
    openInPlace(CELL_W + 3, 2);
    ASSERT_TRUE(editor->currRoom);
    EXPECT_EQ(editor->currRoom->uid, b);
    EXPECT_EQ(editor->roomGridX, 1);

    // F2 drops the unsaved change and opens the browser on the room's own list.
    editor->currRoom->setTileLayerIndex(4, 4, WALL, MIDGROUND);
    editor->openRoom();
    EXPECT_EQ(editor->menu, LevelEditor::MENU_ROOM_BROWSER);
    EXPECT_EQ(editor->roomsOfType.size(), 2u);
    EXPECT_EQ(editor->browseIndex, 1);
    EXPECT_EQ(editor->currRoom->getTile(4, 4)->midground, -1);
    editor->setMenu(LevelEditor::MENU_NONE);

    // "Duplicate Room": a copy without a uid until it is saved, then stored beside the original and put into
    // the level in the room's place.
    editor->duplicateRoom();
    EXPECT_TRUE(editor->currRoom->uid.empty());
    editor->saveCurrRoom();
    const std::string copy = editor->currRoom->uid;
    EXPECT_FALSE(copy.empty());
    EXPECT_NE(copy, b);
    EXPECT_EQ(editor->statusMessage, "Saved room '" + copy + "'");
    EXPECT_EQ(builtIn->getRoomCount(), 3);
    ASSERT_NE(level->getRoom(1, 0), nullptr);
    EXPECT_EQ(level->getRoom(1, 0)->uid, copy);
    EXPECT_EQ(level->getRoom(0, 0)->uid, a);
}

TEST_F(LevelEditorRoomsWindowTest, AResizeTheWorldRefusesChangesNeitherTheRoomNorTheLevel)
{
    std::vector<std::unique_ptr<Room>> rooms;
    rooms.push_back(plainRoom(0, 1));
    const std::string a = rooms[0]->uid;
    useBuiltInWorld(rooms);
    makeLevel(1, { { a, 0 } });
    openInPlace(3, 3);
    ASSERT_TRUE(editor->currRoom);

    // 200 tiles passes the dialog's 1 to 256 but is more than a world may hold per cell.
    EXPECT_FALSE(editor->resizeAct(0, 200, CELL_H));
    EXPECT_EQ(editor->currRoom->width, CELL_W);
    EXPECT_EQ(level->width, CELL_W);
    EXPECT_EQ(level->roomWidth, CELL_W);
    EXPECT_EQ(builtIn->getActDimensions()[0], std::make_pair(CELL_W, CELL_H));
    EXPECT_EQ(builtIn->getRoomByUid(a)->width, CELL_W);

    EXPECT_TRUE(editor->resizeAct(0, CELL_W + 2, CELL_H));
    EXPECT_EQ(editor->currRoom->width, CELL_W + 2);
    EXPECT_EQ(level->width, CELL_W + 2);
    EXPECT_EQ(level->getRoom(0, 0)->width, CELL_W + 2);
    EXPECT_EQ(builtIn->getActDimensions()[0], std::make_pair(CELL_W + 2, CELL_H));
    EXPECT_EQ(builtIn->getRoomByUid(a)->width, CELL_W + 2);
}

TEST_F(LevelEditorRoomsWindowTest, ARoomLaidOverPartOfAWiderOneFillsTheCellItLeaves)
{
    // Both with and without a plain room of the act to fill the cell with: without one the cell gets a blank
    // room instead of a pick among none.
    for (const bool withPlainRoom : { true, false }) {
        SCOPED_TRACE(withPlainRoom ? "a plain room to fill with" : "no plain room");
        std::vector<std::unique_ptr<Room>> rooms;
        rooms.push_back(plainRoom(Room::BIT_WIDE, 2));
        const std::string wide = rooms[0]->uid;
        std::string plain;
        if (withPlainRoom) {
            rooms.push_back(plainRoom(0, 1));
            paintPlayableRoom(*rooms.back(), true, true);
            plain = rooms.back()->uid;
        }
        useBuiltInWorld(rooms);
        makeLevel(2, { { wide, 0 } });
        openInPlace(2, 2);
        ASSERT_TRUE(editor->currRoom);
        ASSERT_EQ(editor->currRoom->uid, wide);

        // "Blank Room, Same Type" would keep the width: a blank plain room is made and tested in the first cell.
        editor->newRoomOfType(0, 0, 1, 1);
        editor->testRoom();
        EXPECT_FALSE(editor->active);
        Room* first = level->getRoom(0, 0);
        Room* second = level->getRoom(1, 0);
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
        EXPECT_NE(first, second);
        EXPECT_EQ(first->getCellsWide(), 1);
        EXPECT_EQ(second->gridX, 1);
        if (withPlainRoom) {
            EXPECT_EQ(second->uid, plain);
            EXPECT_EQ(level->getTile(CELL_W + 1, CELL_H - 2)->midground, ENTRANCE_MARK);
        } else {
            EXPECT_TRUE(second->uid.empty());
            EXPECT_TRUE(logContains("no room of type 0 in act 0"));
        }
        editor.reset();
        level.reset();
        levelEntities.clear();
    }
}

TEST_F(LevelEditorRoomsWindowTest, AnInPlaceEditorOpensOnALevelWhoseFirstCellHasNoRoom)
{
    std::vector<std::unique_ptr<Room>> rooms;
    rooms.push_back(plainRoom(0, 1));
    const std::string a = rooms[0]->uid;
    useBuiltInWorld(rooms);
    // Only the second cell of the level holds a room.
    makeLevel(2, { { a, 1 } });
    ASSERT_EQ(level->getRoom(0, 0), nullptr);
    // A player beyond the level's last column opens the last column's room.
    openInPlace(5 * CELL_W, 3);
    ASSERT_TRUE(editor->currRoom);
    EXPECT_EQ(editor->currRoom->uid, a);
    EXPECT_EQ(editor->roomGridX, 1);
    EXPECT_EQ(level->editExclusion.x0, CELL_W);
    EXPECT_EQ(level->editExclusion.x1, 2 * CELL_W);
    // Opened over the empty cell, the editor stays open without a room.
    openInPlace(2, 2);
    EXPECT_TRUE(editor->active);
    EXPECT_FALSE(editor->currRoom);
    EXPECT_TRUE(logContains("No room found at coords(0,0)"));
}

} // namespace

namespace {

TEST_F(LevelEditorRoomsWindowTest, TheWheelCyclesStackedEntitiesAndOtherwiseZoomsWithinItsLimits)
{
    openNewWorld("wheel");
    // Without a room the editor takes neither the wheel nor the buttons.
    editor->handleMouseWheel(1);
    EXPECT_FLOAT_EQ(editor->zoom, 0.5f);
    editor->newRoomOfType(0, 0, 1, 1);
    ASSERT_TRUE(editor->currRoom);
    window->create(sf::VideoMode(640, 360), "TarnvelLevelEditorRoomsWindowTest");
    // Two triggers, one over the other, in entities mode (the key 2).
    ASSERT_TRUE(editor->addEntity(TRIGGER, 48.f, 48.f));
    ASSERT_TRUE(editor->addEntity(TRIGGER, 48.f, 48.f));
    editor->editMode = LevelEditor::EDIT_ENTITIES;
    const auto frame = [&](sf::Vector2f worldPoint) {
        sf::View view = window->getView();
        editor->draw(view);
        editor->mousePixel = window->mapCoordsToPixel(worldPoint);
        editor->draw(view);
    };
    frame(sf::Vector2f(52.f, 52.f));
    ASSERT_EQ(editor->hoveredEntities.size(), 2u);
    // Over the stack the wheel steps through it either way and leaves the zoom alone.
    const std::shared_ptr<Entity> first = editor->getHoveredEntity();
    editor->handleMouseWheel(1);
    EXPECT_EQ(editor->hoverIndex, 1);
    EXPECT_NE(editor->getHoveredEntity(), first);
    editor->handleMouseWheel(1);
    EXPECT_EQ(editor->hoverIndex, 0);
    editor->handleMouseWheel(-1);
    EXPECT_EQ(editor->hoverIndex, 1);
    editor->handleMouseWheel(-3);
    EXPECT_EQ(editor->hoverIndex, 0);
    EXPECT_FLOAT_EQ(editor->zoom, 0.5f);

    // Elsewhere it zooms, a tenth a notch, never below 0.1 or above 4.
    frame(sf::Vector2f(150.f, 100.f));
    ASSERT_TRUE(editor->hoveredEntities.empty());
    editor->handleMouseWheel(-2);
    EXPECT_NEAR(editor->zoom, 0.7f, 1e-5f);
    editor->handleMouseWheel(100);
    EXPECT_FLOAT_EQ(editor->zoom, 0.1f);
    editor->handleMouseWheel(-100);
    EXPECT_FLOAT_EQ(editor->zoom, 4.f);
    window->close();
}

// The refusal on screen is in the player's language; the log and the database's reason for the tools stay English.
TEST_F(LevelEditorRoomsWindowTest, ARefusedSaveIsShownInThePlayersLanguage)
{
    std::filesystem::copy(std::filesystem::path(TARNVEL_RUN_DIR) / "locales", folder / "locales",
        std::filesystem::copy_options::recursive);
    struct English {
        ~English() { std::locale::global(std::locale::classic()); }
    } englishAfterwards;
    ASSERT_TRUE(installLanguage("de"));
    openNewWorld("sprachen");
    editor->newRoomOfType(0, 0, 1, 1);
    ASSERT_TRUE(editor->currRoom);
    paintPlayableRoom(*editor->currRoom, false, true);
    editor->currRoom->worldFirstRoom = true;
    editor->saveCurrRoom();
    const std::string uid = editor->currRoom->uid;
    EXPECT_TRUE(editor->statusIsError);
    EXPECT_EQ(editor->statusMessage, "Raum " + uid + " braucht einen Eingang!");
    EXPECT_EQ(editor->roomDb->getLastError(), "Room " + uid + " needs an entrance!");
    EXPECT_TRUE(logContains("Room " + uid + " needs an entrance!"));
}

// A world whose file was listed as good and broke afterwards (edited by hand while the game runs) is not opened by
// the editor either: the picker stays with the loader's reason on screen, nothing is played, and the file is as
// it was.
TEST_F(LevelEditorRoomsWindowTest, AWorldWhoseFileBrokeAfterItWasListedIsNotOpened)
{
    {
        RoomDatabase world(false, "custom/later/rooms.json");
        world.setActDimensions(std::vector<std::pair<int, int>>(12, { CELL_W, CELL_H }));
        auto room = plainRoom(0, 1);
        room->worldFirstRoom = true;
        paintPlayableRoom(*room, true, true);
        ASSERT_TRUE(world.saveRoom(*room)) << world.getLastError();
    }
    editor = std::make_unique<LevelEditor>(*window, input, *browser, true);
    editor->startEditing(nullptr, 0, 0);
    ASSERT_EQ(browser->localWorlds.size(), 1u);
    ASSERT_TRUE(browser->rowRefusal(0).empty()); // listed as good, and remembered so
    std::string text = readFile("custom/later/rooms.json");
    const std::size_t cut = text.find("\"tiles\"");
    ASSERT_NE(cut, std::string::npos);
    // The first column of tiles one value short.
    const std::size_t first = text.find(',', text.find('[', text.find('[', cut) + 1));
    text.erase(first, text.find(',', first + 1) - first);
    writeFile("custom/later/rooms.json", text);

    // The pad's confirm plays the selected world, which the browser still remembers as good; its Edit button
    // would build the same database and ask for editing.
    InputController& pad = input.controllers[0];
    pad.enabled = true;
    pad.previousActions.reset();
    pad.currentActions.reset();
    pad.currentActions.set(static_cast<std::size_t>(ACTION_JUMP));
    browser->selectedWorldIndex = 0;
    ASSERT_EQ(browser->step(UGCBrowser::Mode::EDITING), UGCBrowser::RESULT_PLAY);
    for (const int result : { UGCBrowser::RESULT_PLAY, UGCBrowser::RESULT_EDIT }) {
        SCOPED_TRACE(result);
        editor->takeWorldPickerResult(result);
        EXPECT_EQ(editor->menu, LevelEditor::MENU_WORLD_PICKER);
        EXPECT_FALSE(editor->playWorldRequested);
        EXPECT_EQ(editor->currRoom, nullptr);
        EXPECT_TRUE(editor->statusIsError);
        EXPECT_NE(editor->statusMessage.find("cannot be played or edited"), std::string::npos) << editor->statusMessage;
        EXPECT_EQ(readFile("custom/later/rooms.json"), text);
    }
}

} // namespace
