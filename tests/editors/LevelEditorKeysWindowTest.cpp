// A custom world made in the room editor by keys and mouse, as a player does it, through the real Client and its
// main loop on a window of the virtual display (xdotool's key presses and pointer): the title's New Game, a knight
// made at the start camp, F9 opens the custom worlds, a new world is made, a room painted with a floor, an
// entrance and an exit, a goblin placed and a trigger linked to a hover text, the room tested in the game (the
// knight walks it and the goblin fights), the world saved to "custom/<name>/rooms.json"; the game is started
// again and the world reopened from the custom worlds, with the same room, then played from them. Saving without
// an entrance shows "Room X needs an entrance!"; without Steam the Workshop menu says it cannot publish. With
// TARNVEL_SCREENSHOTS set the pictures are saved there.
#include "support/DisplayLock.h"
#include "support/RunWindowFixture.h"

#include "app/MainLoop.h"
#include "editors/LevelEditor.h"
#include "editors/UGCBrowser.h"
#include "entity/EntityType.h"
#include "input/InputBind.h"
#include "level/Room.h"
#include "level/RoomDatabase.h"
#include "level/Tile.h"
#include "monsters/Goblin.h"
#include "player/Player.h"
#include "ui/ImGuiSfml.h"

#include <SFML/Graphics/Image.hpp>

#include <imgui.h>
#include <imgui_internal.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Last: the X headers define short macro names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dlfcn.h>

namespace {

const char* const WORLD = "keyworld";

class LevelEditorKeysWindowTest : public RunWindowFixture {
protected:
    void SetUp() override
    {
        RunWindowFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        displayLock = std::make_unique<DisplayLock>(std::getenv("DISPLAY"));
        ASSERT_TRUE(displayLock->held());
        // The first player plays on the default keyboard layout, read from the display's keyboard.
        if (input.profiles.empty())
            input.createBuiltInProfiles();
        for (const InputProfile& profile : input.profiles)
            if (profile.name == "Default Keyboard")
                input.controllers[0].copyBindsFromProfile(profile);
        input.controllers[0].enabled = true;
        input.setWindow(&window);
        startLoop();
    }
    void TearDown() override
    {
        if (displayLock)
            xdotool("keyup Right keyup Left keyup d keyup s keyup space mouseup 1 mouseup 3");
        stopLoop();
        displayLock.reset();
        RunWindowFixture::TearDown();
    }

    // The main loop over the Client, as the game's entry runs it, with the GUI binding; every pass takes a step.
    void startLoop()
    {
        const std::string id = std::to_string(window.getSystemHandle());
        xdotool("windowmove " + id + " 0 0");
        xdotool("windowfocus --sync " + id);
        ASSERT_TRUE(ImGuiSfml::init(window));
        microseconds = 0;
        loop = std::make_unique<MainLoop>(window, *client, input, config, nullptr, false, false, [this] {
            microseconds += FixedStep::STEP_MICROSECONDS + 1;
            return microseconds;
        });
        loop->start();
    }
    void stopLoop()
    {
        loop.reset();
        ImGuiSfml::shutdown();
    }

    static int xdotool(const std::string& arguments)
    {
        return std::system(("xdotool " + arguments + " >/dev/null 2>&1").c_str());
    }
    void passes(int count)
    {
        for (int i = 0; i < count; ++i)
            loop->runPass();
    }
    bool passUntil(const std::function<bool()>& done, int limit)
    {
        for (int i = 0; i < limit && !done(); ++i)
            loop->runPass();
        return done();
    }
    // A key held for some steps, then let go.
    void key(const std::string& name, int held = 3)
    {
        xdotool("keydown " + name);
        passes(held);
        xdotool("keyup " + name);
        passes(2);
    }
    void pointTo(int x, int y)
    {
        xdotool("mousemove " + std::to_string(x) + " " + std::to_string(y));
        passes(3);
    }
    void click(int x, int y, int button = 1)
    {
        pointTo(x, y);
        xdotool("mousedown " + std::to_string(button));
        passes(3);
        xdotool("mouseup " + std::to_string(button));
        passes(3);
    }
    // A drag with the button held, the pointer moving a little each step.
    void drag(int x0, int y0, int x1, int y1, int button = 1, int moves = 8)
    {
        pointTo(x0, y0);
        xdotool("mousedown " + std::to_string(button));
        passes(2);
        for (int i = 1; i <= moves; ++i) {
            xdotool("mousemove " + std::to_string(x0 + (x1 - x0) * i / moves) + " "
                + std::to_string(y0 + (y1 - y0) * i / moves));
            passes(2);
        }
        xdotool("mouseup " + std::to_string(button));
        passes(3);
    }
    void type(const std::string& text)
    {
        xdotool("type --delay 30 '" + text + "'");
        passes(4);
    }
    // The window's picture as the display shows it, as a PNG in TARNVEL_SCREENSHOTS (nothing without it).
    void shot(const std::string& name)
    {
        const char* dir = std::getenv("TARNVEL_SCREENSHOTS");
        if (!dir || !*dir)
            return;
        void* x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
        if (!x11)
            return;
        using OpenDisplay = Display* (*)(const char*);
        using CloseDisplay = int (*)(Display*);
        using GetImage = XImage* (*)(Display*, Drawable, int, int, unsigned, unsigned, unsigned long, int);
        const auto openDisplay = reinterpret_cast<OpenDisplay>(dlsym(x11, "XOpenDisplay"));
        const auto closeDisplay = reinterpret_cast<CloseDisplay>(dlsym(x11, "XCloseDisplay"));
        const auto getImage = reinterpret_cast<GetImage>(dlsym(x11, "XGetImage"));
        Display* display = openDisplay ? openDisplay(nullptr) : nullptr;
        if (display && getImage) {
            const sf::Vector2u size = window.getSize();
            if (XImage* image = getImage(display, window.getSystemHandle(), 0, 0, size.x, size.y, AllPlanes, ZPixmap)) {
                sf::Image picture;
                picture.create(size.x, size.y);
                for (unsigned y = 0; y < size.y; ++y)
                    for (unsigned x = 0; x < size.x; ++x) {
                        const unsigned long pixel = XGetPixel(image, static_cast<int>(x), static_cast<int>(y));
                        picture.setPixel(x, y,
                            sf::Color(static_cast<sf::Uint8>((pixel >> 16) & 0xff),
                                static_cast<sf::Uint8>((pixel >> 8) & 0xff), static_cast<sf::Uint8>(pixel & 0xff)));
                    }
                XDestroyImage(image);
                picture.saveToFile(std::string(dir) + "/" + name + ".png");
            }
        }
        if (display && closeDisplay)
            closeDisplay(display);
        dlclose(x11);
    }

    // The top-left corner of an ImGui window by its name, as last laid out.
    static ImVec2 windowCorner(const char* name)
    {
        const ImGuiWindow* found = ImGui::FindWindowByName(name);
        return found ? found->Pos : ImVec2(-1.f, -1.f);
    }
    static bool windowShown(const char* name)
    {
        const ImGuiWindow* found = ImGui::FindWindowByName(name);
        return found && found->WasActive;
    }

    LevelEditor* editor() const { return client->levelEditor.get(); }
    // The window pixel over the middle of a tile of the edited room, through the view the editor draws with.
    sf::Vector2i tilePixel(int tx, int ty) const
    {
        const LevelEditor& e = *editor();
        const float left = static_cast<float>(e.roomGridX * e.currRoom->widthOfSingleRoom * 16);
        const float top = static_cast<float>(e.roomGridY * e.currRoom->heightOfSingleRoom * 16);
        return e.target->mapCoordsToPixel(
            sf::Vector2f(left + static_cast<float>(tx * 16 + 8), top + static_cast<float>(ty * 16 + 8)));
    }
    std::shared_ptr<Player> knight() const { return client->gameEngine ? client->gameEngine->players[0] : nullptr; }

    // Title to start camp by New Game (the melee key), the caravan rolled in and nobody joined yet.
    void newGame(const std::string& name)
    {
        ASSERT_TRUE(client->titleScreenOpen);
        for (int i = 0; i < 20 && client->titleScreenOpen; ++i) {
            key("d");
            passUntil([&] { return !client->titleScreenOpen; }, 60);
        }
        ASSERT_FALSE(client->titleScreenOpen) << "New Game never started";
        ASSERT_TRUE(passUntil(
            [&] { return client->gameEngine && client->gameEngine->runStarting && client->gameEngine->currLevel; },
            900));
        passes(150); // the caravan rolls in
        shot(name + "-camp");
    }
    // Title to start camp, then the menu key at the caravan makes a knight.
    void newGameWithKnight(const std::string& name)
    {
        newGame(name);
        if (HasFatalFailure())
            return;
        key("space");
        passes(30);
        key("space");
        ASSERT_TRUE(passUntil(
            [&] {
                const auto k = knight();
                return k && !client->gameEngine->fadeIn && !k->enteringLevel && k->onGround;
            },
            900))
            << "no knight was made";
        ASSERT_TRUE(client->gameEngine->currLevel->isStartLevel);
    }

    std::unique_ptr<DisplayLock> displayLock;
    std::unique_ptr<MainLoop> loop;
    std::int64_t microseconds = 0;
};

TEST_F(LevelEditorKeysWindowTest, AWorldIsMadeTestedSavedAndReopened)
{
    newGameWithKnight("editor");
    if (HasFatalFailure())
        return;

    // F9 at the start camp: the custom worlds.
    key("F9");
    ASSERT_TRUE(passUntil([&] { return client->levelEditorActive(); }, 60)) << "F9 opened no editor";
    ASSERT_TRUE(editor()->worldMode);
    EXPECT_EQ(editor()->menu, LevelEditor::MENU_WORLD_PICKER);
    passes(5);
    EXPECT_TRUE(windowShown("Custom Worlds"));
    shot("editor-01-custom-worlds");

    // A new world: its name typed into the name field, then "Create New World".
    click(400, 585);
    key("ctrl+a");
    type(WORLD);
    shot("editor-02-world-name");
    click(107, 618);
    ASSERT_TRUE(passUntil([&] { return editor()->menu == LevelEditor::MENU_NONE; }, 60)) << "no world was made";
    ASSERT_NE(editor()->roomDb, nullptr);
    EXPECT_EQ(editor()->roomDb->getPath(), (std::filesystem::path("custom") / WORLD / "rooms.json").string());
    EXPECT_FALSE(editor()->currRoom);
    passes(3);
    shot("editor-03-empty-world");

    // F1: the Create New Room window; "Blank Room" leads to the New Room dialog.
    key("F1");
    ASSERT_EQ(editor()->menu, LevelEditor::MENU_CREATE_ROOM);
    passes(3);
    shot("editor-04-create-room");
    click(98, 62);
    ASSERT_EQ(editor()->menu, LevelEditor::MENU_NEW_ROOM);
    passes(3);
    shot("editor-05-new-room");
    click(300, 120);
    ASSERT_TRUE(editor()->currRoom) << "no room was made";
    EXPECT_EQ(editor()->menu, LevelEditor::MENU_NONE);
    passes(3);
    shot("editor-06-blank-room");

    // The room is brought into sight: the wheel zooms out, the middle button drags it up and to the left.
    pointTo(700, 600);
    for (int i = 0; i < 7; ++i) {
        xdotool("click 5");
        passes(2);
    }
    EXPECT_NEAR(editor()->zoom, 1.2f, 0.01f);
    passes(2);
    {
        const sf::Vector2i corner = tilePixel(0, 0);
        drag(corner.x, corner.y, 560, 160, 2);
    }
    shot("editor-07-room-in-sight");

    // The midground layer (E); a wall tile from its sheet in the Tile Picker; a floor painted along the bottom row.
    key("e");
    ASSERT_EQ(editor()->tileLayer, 2);
    passes(2);
    shot("editor-08-midground-sheet");
    // The sheet shows 16-pixel tiles from (16, 577): the wall at column 16, row 3.
    click(16 + 16 * 16 + 8, 577 + 3 * 16 + 8);
    ASSERT_EQ(editor()->brushes[2], sf::IntRect(16, 3, 1, 1));
    {
        const sf::Vector2i from = tilePixel(0, 7);
        const sf::Vector2i to = tilePixel(11, 7);
        drag(from.x, from.y, to.x, to.y, 1, 11);
    }
    for (int x = 0; x < 12; ++x)
        EXPECT_EQ(editor()->currRoom->getTile(x, 7)->type, Tile::SOLID) << x;
    // The exit marker (sheet tile 1) at the right end of the floor.
    click(16 + 16 + 8, 577 + 8);
    ASSERT_EQ(editor()->brushes[2], sf::IntRect(1, 0, 1, 1));
    {
        const sf::Vector2i exit = tilePixel(10, 6);
        click(exit.x, exit.y);
    }
    EXPECT_EQ(editor()->currRoom->getTile(10, 6)->midground, 1);
    shot("editor-09-floor-and-exit");

    // Saving a room without an entrance is refused, and the editor says why.
    key("F3");
    passes(2);
    const std::string uid = editor()->currRoom->uid;
    ASSERT_FALSE(uid.empty());
    EXPECT_TRUE(editor()->statusIsError);
    EXPECT_EQ(editor()->statusMessage, "Room " + uid + " needs an entrance!");
    EXPECT_TRUE(windowShown("Overlay Message"));
    shot("editor-10-needs-an-entrance");
    EXPECT_FALSE(std::filesystem::exists(folder / "custom" / WORLD / "rooms.json"));

    // The entrance marker (sheet tile 0) at the left end.
    click(16 + 8, 577 + 8);
    ASSERT_EQ(editor()->brushes[2], sf::IntRect(0, 0, 1, 1));
    {
        const sf::Vector2i entrance = tilePixel(1, 6);
        click(entrance.x, entrance.y);
    }
    EXPECT_EQ(editor()->currRoom->countEntranceTiles(), 1);
    shot("editor-11-entrance");

    // Entities (2): the Entity Browser.
    key("2");
    ASSERT_EQ(editor()->editMode, LevelEditor::EDIT_ENTITIES);
    passes(2);
    shot("editor-12-entity-browser");
    ASSERT_TRUE(passUntil([&] { return editor()->statusTimer == 0; }, 400));

    // New/Delete (Q): the palette filtered by name, the kind's icon, a left click in the room. A goblin on the
    // floor, a trigger at the entrance and a hover text over it.
    const auto place = [&](const std::string& filter, EntityType kind, int tx, int ty) {
        click(145, 122);
        key("ctrl+a");
        type(filter);
        click(45, 253);
        EXPECT_EQ(editor()->placeType, static_cast<std::uint8_t>(kind)) << filter;
        const sf::Vector2i at = tilePixel(tx, ty);
        const std::size_t before = editor()->roomEntities.size();
        click(at.x, at.y);
        EXPECT_EQ(editor()->roomEntities.size(), before + 1) << filter;
        return editor()->roomEntities.empty() ? nullptr : editor()->roomEntities.back();
    };
    const std::shared_ptr<Entity> goblin = place("Goblin", EntityType::GOBLIN, 9, 6);
    shot("editor-13-goblin");
    const std::shared_ptr<Entity> trigger = place("Trigger", EntityType::TRIGGER, 3, 6);
    const std::shared_ptr<Entity> hoverText = place("HoverText", EntityType::HOVER_TEXT, 3, 3);
    ASSERT_TRUE(goblin && trigger && hoverText);
    shot("editor-14-entities");

    // Link (E): a drag from the trigger to the hover text links them.
    key("e");
    ASSERT_EQ(editor()->entityTool, LevelEditor::TOOL_LINK);
    {
        const sf::Vector2i from = tilePixel(3, 6);
        const sf::Vector2i to = tilePixel(3, 3);
        drag(from.x, from.y, to.x, to.y, 1, 6);
    }
    ASSERT_FALSE(hoverText->uid.empty());
    EXPECT_EQ(trigger->links, std::vector<std::string> { hoverText->uid });
    shot("editor-15-linked");

    // The world's name in the World Properties, the room's name and its first-room mark in the Room Properties.
    click(993, 58);
    type("Key World");
    EXPECT_EQ(editor()->roomDb->getWorldName(), "Key World");
    click(993, 241);
    type("Hall");
    click(899, 264);
    EXPECT_EQ(editor()->currRoom->name, "Hall");
    EXPECT_TRUE(editor()->currRoom->worldFirstRoom);

    // F3 saves the world into its folder.
    key("F3");
    EXPECT_FALSE(editor()->statusIsError) << editor()->statusMessage;
    EXPECT_EQ(editor()->statusMessage, "Saved room '" + uid + "'");
    const std::filesystem::path file = folder / "custom" / WORLD / "rooms.json";
    ASSERT_TRUE(std::filesystem::exists(file));
    passes(2);
    shot("editor-16-saved");

    // Without Steam the Workshop menu stays shut and says why.
    pointTo(728, 10);
    passes(30);
    EXPECT_TRUE(windowShown("##Tooltip_00"));
    shot("editor-17-no-workshop");
    EXPECT_EQ(editor()->roomDb->getUgcFileId(), 0u);

    // F4 tests the room in the game: the editor closes and the knight comes in at the room's entrance.
    key("F4");
    ASSERT_TRUE(passUntil(
        [&] {
            return !client->levelEditorActive() && client->gameEngine->currLevel
                && client->gameEngine->currLevel->isTestLevel;
        },
        120))
        << "the room test never started";
    ASSERT_TRUE(passUntil(
        [&] {
            const auto k = knight();
            return k && !client->gameEngine->fadeIn && !k->enteringLevel && k->onGround;
        },
        900))
        << "the knight never arrived in the tested room: " << (knight() ? "knight" : "no knight") << " fadeIn "
        << client->gameEngine->fadeIn << " entering " << (knight() && knight()->enteringLevel) << " onGround "
        << (knight() && knight()->onGround) << " at " << (knight() ? knight()->x : -1.f) << ","
        << (knight() ? knight()->y : -1.f);
    shot("editor-17-testing-room");
    std::shared_ptr<Goblin> testGoblin;
    for (const std::shared_ptr<Entity>& entity : client->gameEngine->entities)
        if (entity && entity->type == EntityType::GOBLIN && !entity->dead)
            testGoblin = std::dynamic_pointer_cast<Goblin>(entity);
    ASSERT_NE(testGoblin, nullptr) << "the goblin placed in the editor is not in the tested room";

    // The knight walks toward the goblin and waits; the goblin notices it, comes and stabs; the knight strikes back.
    const float knightStart = knight()->x;
    const float knightHp = knight()->hp;
    const float goblinHp = testGoblin->hp;
    // The knight walks right until it has come some way or meets the goblin (which may come to meet it).
    float furthest = knight()->x;
    xdotool("keydown Right");
    passUntil(
        [&] {
            furthest = std::max(furthest, knight()->x);
            return furthest > knightStart + 24.f || testGoblin->x - (knight()->x + knight()->width) < 8.f;
        },
        300);
    xdotool("keyup Right");
    shot("editor-18-walked");
    EXPECT_GT(furthest, knightStart + 8.f) << "the knight did not walk";
    bool stabbed = false;
    for (int i = 0; i < 1200 && !(stabbed && knight()->hp < knightHp); ++i) {
        passes(1);
        stabbed = stabbed || testGoblin->windUp > 0 || testGoblin->swingCount > 0;
    }
    shot("editor-19-goblin-stabs");
    EXPECT_TRUE(stabbed) << "the goblin never stabbed";
    EXPECT_LT(knight()->hp, knightHp) << "the goblin never hurt the knight";
    for (int i = 0; i < 20 && testGoblin->hp >= goblinHp; ++i) {
        if (testGoblin->x < knight()->x)
            key("Left", 1);
        else if (testGoblin->x > knight()->x + 30.f)
            key("Right", 1);
        key("d", 2);
        passes(10);
    }
    shot("editor-20-knight-strikes");
    EXPECT_LT(testGoblin->hp, goblinHp) << "the knight never hurt the goblin";

    // F9 on the tested room goes back to the editor, on the same room.
    key("F9");
    ASSERT_TRUE(passUntil([&] { return client->levelEditorActive(); }, 60)) << "F9 on the test level opened no editor";
    ASSERT_TRUE(editor()->currRoom);
    EXPECT_EQ(editor()->currRoom->uid, uid);
    passes(3);
    shot("editor-21-back-in-editor");
    key("F5");
    EXPECT_FALSE(client->levelEditorActive());

    // The game is started again: the custom worlds list the world, "Edit Selected World" opens it on its room.
    stopLoop();
    client.reset();
    makeClient();
    client->resized();
    startLoop();
    newGameWithKnight("editor-again");
    if (HasFatalFailure())
        return;
    key("F9");
    ASSERT_TRUE(passUntil([&] { return client->levelEditorActive(); }, 60));
    passes(3);
    shot("editor-22-custom-worlds-again");
    ASSERT_EQ(client->ugcBrowser->localWorlds.size(), 1u);
    EXPECT_EQ(client->ugcBrowser->localWorlds[0].name, WORLD);
    click(100, 20);
    click(103, 495);
    ASSERT_TRUE(passUntil([&] { return editor()->menu == LevelEditor::MENU_NONE && editor()->currRoom; }, 60))
        << "the world was not opened";
    EXPECT_EQ(editor()->currRoom->uid, uid);
    EXPECT_EQ(editor()->roomDb->getWorldName(), "Key World");
    EXPECT_EQ(editor()->currRoom->name, "Hall");
    EXPECT_TRUE(editor()->currRoom->worldFirstRoom);
    EXPECT_EQ(editor()->roomEntities.size(), 3u);
    EXPECT_EQ(editor()->currRoom->countEntranceTiles(), 1);
    // The room sits in a one-room edit level of the world.
    ASSERT_NE(editor()->shownLevel, nullptr);
    EXPECT_TRUE(editor()->shownLevel->isTestLevel && editor()->shownLevel->isCustomWorld);
    EXPECT_EQ(editor()->shownLevel->getRoom(0, 0)->uid, uid);
    passes(3);
    shot("editor-23-reopened");

    // F5 closes the editor; F9 again and "Play Selected World" starts the game in the world, in its first room.
    key("F5");
    ASSERT_FALSE(client->levelEditorActive());
    key("F9");
    ASSERT_TRUE(passUntil([&] { return client->levelEditorActive(); }, 60));
    passes(3);
    click(100, 20);
    click(103, 451);
    ASSERT_TRUE(passUntil(
        [&] {
            const Level* level = client->gameEngine->currLevel.get();
            return !client->levelEditorActive() && level && level->isCustomWorld && !level->isTestLevel;
        },
        300))
        << "the world was not played";
    ASSERT_NE(client->gameEngine->customRoomDatabase, nullptr);
    EXPECT_EQ(std::filesystem::path(client->gameEngine->customRoomDatabase->getPath()).lexically_normal(),
        std::filesystem::path("custom") / WORLD / "rooms.json");
    EXPECT_EQ(client->gameEngine->currLevel->customRoomName, "Hall");
    ASSERT_TRUE(passUntil(
        [&] {
            const auto k = knight();
            return k && !client->gameEngine->fadeIn && !k->enteringLevel && k->onGround;
        },
        900))
        << "the knight never arrived in the world";
    shot("editor-24-playing-the-world");
}

// A world whose file the loader refuses (one tile row cut short), as a player meets it: F9 lists it with the
// loader's reason in red, "Edit Selected World" and "Play Selected World" do nothing with it, the file is as it
// was, and "Back to the Game" leaves the editor.
TEST_F(LevelEditorKeysWindowTest, ARefusedWorldShowsWhyAndIsNeitherEditedNorPlayed)
{
    const std::string row = "[0,-1,-1,-1,-1,-1,0,-1,-1,0,-1,-1,0,-1,-1,1,-1,-1,0,-1,-1,-1,-1,-1]";
    const std::string world = R"({"world_name":"Broken","world_author":"me","act_specifications":[{"width":4,"height":3}],)"
                              R"("acts":[{"rooms":{"5":[{"uid":"firstroom","worldFirstRoom":true,"tiles":[)"
        + row + "," + row + ",[0,-1,-1]]}]}}]}";
    writeFile("custom/broken/rooms.json", world);
    newGameWithKnight("refused");
    if (HasFatalFailure())
        return;
    key("F9");
    ASSERT_TRUE(passUntil([&] { return client->levelEditorActive(); }, 60)) << "F9 opened no editor";
    passes(5);
    ASSERT_EQ(client->ugcBrowser->localWorlds.size(), 1u);
    click(100, 20);
    passes(3);
    EXPECT_NE(client->ugcBrowser->rowRefusal(0).find("Room::load"), std::string::npos);
    shot("refused-01-reason");

    click(103, 495); // "Edit Selected World"
    passes(5);
    EXPECT_EQ(editor()->menu, LevelEditor::MENU_WORLD_PICKER);
    EXPECT_EQ(editor()->currRoom, nullptr);
    click(103, 451); // "Play Selected World"
    passes(10);
    EXPECT_TRUE(client->levelEditorActive());
    EXPECT_EQ(editor()->menu, LevelEditor::MENU_WORLD_PICKER);
    EXPECT_EQ(client->gameEngine->customRoomDatabase, nullptr);
    EXPECT_TRUE(client->gameEngine->currLevel->isStartLevel);
    shot("refused-02-nothing-opened");
    EXPECT_EQ(readFile("custom/broken/rooms.json"), world);

    click(315, 618); // "Back to the Game", beside "Create New World"
    ASSERT_TRUE(passUntil([&] { return !client->levelEditorActive(); }, 30)) << "the editor stayed open";
    EXPECT_EQ(readFile("custom/broken/rooms.json"), world);
}

// F9 in the camp before anyone has joined opens nothing (the editor opens for the first player) and says so on
// screen instead of doing nothing; once a knight has joined, F9 opens the custom worlds.
TEST_F(LevelEditorKeysWindowTest, F9BeforeAnyoneHasJoinedSaysTheEditorWaitsForAPlayer)
{
    newGame("nobody");
    if (HasFatalFailure())
        return;
    ASSERT_EQ(knight(), nullptr);
    const auto said = [&] {
        return std::count_if(client->screenMessages.begin(), client->screenMessages.end(),
            [](const auto& line) { return line.text == "The level editor opens once a player has joined the game."; });
    };
    ASSERT_EQ(said(), 0);
    key("F9");
    passes(5);
    EXPECT_FALSE(client->levelEditorActive());
    EXPECT_EQ(said(), 1);
    shot("nobody-f9-message");

    key("space");
    passes(30);
    key("space");
    ASSERT_TRUE(passUntil([&] { return knight() && knight()->onGround && !knight()->enteringLevel; }, 900));
    key("F9");
    EXPECT_TRUE(passUntil([&] { return client->levelEditorActive(); }, 60)) << "F9 opened no editor";
}

} // namespace
