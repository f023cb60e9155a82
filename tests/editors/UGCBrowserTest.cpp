// The custom world browser: the local worlds under "custom/", the subscribed Workshop items (through the Steam
// fake), the pad's selection and confirm, the names a new world may take, and hosting a chosen world from the
// online menu. The window of the GUI is declared inside a frame of a context without a renderer.
#include "support/TempFolderTest.h"

#include "app/OnlineMenu.h"
#include "editors/EditorItemIds.h"
#include "editors/UGCBrowser.h"
#include "game/GameEngine.h"
#include "input/Input.h"
#include "input/InputBind.h"
#include "level/Room.h"
#include "level/RoomDatabase.h"
#include "net/ClientConnection.h"
#include "net/wire/Message.h"
#include "platform/Steam.h"
#include "ui/WidgetButton.h"

#include <SFML/System/Clock.hpp>
#include <SFML/System/Sleep.hpp>

#include <imgui.h>
#include <imgui_internal.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>

namespace {

namespace fs = std::filesystem;

// A context of the GUI without a window, the size of the game's screen, its font atlas built.
void startGuiContext()
{
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.DisplaySize = ImVec2(1280.0f, 720.0f);
    io.DeltaTime = 1.0f / 60.0f;
    unsigned char* pixels = nullptr;
    int width = 0;
    int height = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
}

// A frame of the GUI without a window: the browser declares its window into it.
class GuiFrame {
public:
    GuiFrame()
    {
        startGuiContext();
        ImGui::NewFrame();
    }
    ~GuiFrame()
    {
        ImGui::EndFrame();
        ImGui::DestroyContext();
    }
    GuiFrame(const GuiFrame&) = delete;
    GuiFrame& operator=(const GuiFrame&) = delete;
};

// A context of the GUI that lasts over several frames, so that a button can be pressed with the pointer as a
// player presses it: over it, down, up.
class GuiClicks {
public:
    GuiClicks()
    {
        startGuiContext();
        EditorItemIds::watch(true);
    }
    ~GuiClicks()
    {
        EditorItemIds::watch(false);
        ImGui::DestroyContext();
    }
    GuiClicks(const GuiClicks&) = delete;
    GuiClicks& operator=(const GuiClicks&) = delete;

    // One frame of the browser with the pointer where it is; the step's result.
    int frame(UGCBrowser& browser, UGCBrowser::Mode mode)
    {
        EditorItemIds::newFrame();
        ImGui::NewFrame();
        const int result = browser.step(mode);
        ImGui::EndFrame();
        return result;
    }
    // Presses the button of that label of the "Custom Worlds" window; the result of the frame it was released
    // in (the frame a button acts in), or -1 when the window showed no such button.
    int click(UGCBrowser& browser, UGCBrowser::Mode mode, const std::string& label)
    {
        frame(browser, mode);
        ImGuiWindow* window = ImGui::FindWindowByName("Custom Worlds");
        float rect[4] = {};
        if (window == nullptr || !EditorItemIds::rectOf(window->ID, window->GetID(label.c_str()), rect))
            return -1;
        ImGuiIO& io = ImGui::GetIO();
        io.MousePos = ImVec2((rect[0] + rect[2]) * 0.5f, (rect[1] + rect[3]) * 0.5f);
        frame(browser, mode);
        io.MouseDown[0] = true;
        frame(browser, mode);
        io.MouseDown[0] = false;
        return frame(browser, mode);
    }
};

class UGCBrowserTest : public TempFolderTest {
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        input.setKeyboardSource([](int) { return false; });
        // Previews are downloaded into the system's temporary folder: this test's own.
        if (const char* old = std::getenv("TMPDIR"))
            oldTmp = old;
        setenv("TMPDIR", folder.string().c_str(), 1);
    }
    void TearDown() override
    {
        SteamWorkshop::disableFake();
        Steam::disableFake();
        if (oldTmp)
            setenv("TMPDIR", oldTmp->c_str(), 1);
        else
            unsetenv("TMPDIR");
        TempFolderTest::TearDown();
    }

    // A world folder with a header and no rooms.
    void makeWorld(const std::string& name, const std::string& title)
    {
        writeFile(fs::path("custom") / name / "rooms.json",
            R"({"world_name": ")" + title
                + R"(", "world_author": "me", "world_description": "a test world", "act_specifications": [], "acts": []})");
    }

    // One step of slot 0 with the action pressed, then one with nothing down.
    void press(UGCBrowser& browser, int action, UGCBrowser::Mode mode, int& result)
    {
        setActions({ action });
        result = browser.step(mode);
        setActions({});
        browser.step(mode);
    }
    void setActions(std::initializer_list<int> down)
    {
        InputController& c = input.controllers[0];
        c.enabled = true;
        c.previousActions = c.currentActions;
        c.currentActions.reset();
        for (const int action : down)
            c.currentActions.set(static_cast<std::size_t>(action));
    }

    Input input;
    std::optional<std::string> oldTmp;
};

TEST_F(UGCBrowserTest, NamesThatWouldLeaveTheCustomFolderAreRefused)
{
    makeWorld("taken", "Taken World");
    UGCBrowser browser(nullptr, input);
    ASSERT_EQ(browser.localWorlds.size(), 1u);
    struct Case {
        std::string name;
        const char* refusal; // "" when accepted
    };
    const Case cases[] = {
        { "my_world", "" },
        { "with spaces and ünïcode", "" },
        { "..dots", "" },
        { "", "invalid name" },
        { "taken", "world with that name already exists." },
        { ".", "a name cannot be \".\" or \"..\"." },
        { "..", "a name cannot be \".\" or \"..\"." },
        { "../escaped", "a name cannot contain \"/\" or \"\\\"." },
        { "a/b", "a name cannot contain \"/\" or \"\\\"." },
        { "/tmp/absolute", "a name cannot contain \"/\" or \"\\\"." },
        { "..\\escaped", "a name cannot contain \"/\" or \"\\\"." },
        { "tab\there", "a name cannot contain control characters." },
        { std::string("nul\0here", 8), "a name cannot contain control characters." },
        { "line\nbreak", "a name cannot contain control characters." },
        { "del\x7f", "a name cannot contain control characters." },
        { std::string(256, 'x'), "a name cannot be longer than 255 bytes." },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(browser.worldNameProblem(c.name), c.refusal) << c.name;
        browser.worldNameBuffer = c.name;
        const bool accepted = *c.refusal == '\0';
        EXPECT_EQ(browser.createNewWorld(), accepted) << c.name;
        if (accepted) {
            ASSERT_NE(browser.selectedDatabase, nullptr);
            EXPECT_EQ(fs::path(browser.selectedWorldPath()), fs::path("custom") / c.name / "rooms.json");
        }
    }
    // Refusals made nothing anywhere: only the one world folder is there, and nothing beside the custom folder.
    EXPECT_FALSE(fs::exists("escaped"));
    EXPECT_FALSE(fs::exists("custom/a"));
    // A preview image named by a world follows the same rule.
    EXPECT_EQ(UGCBrowser::folderEntryProblem("preview.png"), "");
    EXPECT_NE(UGCBrowser::folderEntryProblem("../../secret.png"), "");
}

TEST_F(UGCBrowserTest, WithNoWorldsTheSelectionStaysAtZeroAndAConfirmIsRefused)
{
    UGCBrowser browser(nullptr, input);
    EXPECT_TRUE(logContains("UGCBrowser::populateAvailableRoomDatabases ./custom/ des not exist."));
    EXPECT_TRUE(browser.localWorlds.empty());
    int result = -1;
    press(browser, ACTION_DOWN, UGCBrowser::Mode::EDITING, result);
    EXPECT_EQ(browser.selectedWorldIndex, 0);
    press(browser, ACTION_UP, UGCBrowser::Mode::EDITING, result);
    EXPECT_EQ(browser.selectedWorldIndex, 0);
    press(browser, ACTION_JUMP, UGCBrowser::Mode::HOSTING, result);
    EXPECT_EQ(result, UGCBrowser::RESULT_NONE);
    EXPECT_TRUE(logContains("UGCBrowser::step invalid room database index selected!"));
    EXPECT_EQ(browser.selectedDatabase, nullptr);

    // A file named like the folder is not a folder of worlds.
    writeFile("custom", "not a folder");
    browser.populateAvailableRoomDatabases();
    EXPECT_TRUE(logContains("UGCBrowser::populateAvailableRoomDatabases ./custom/ not a valid directory."));
}

TEST_F(UGCBrowserTest, LocalWorldsAreListedAndThePadPicksOne)
{
    makeWorld("first", "First");
    makeWorld("second", "Second");
    writeFile("custom/no_rooms/readme.txt", "no world here");
    writeFile("custom/loose.json", "{}");
    UGCBrowser browser(nullptr, input);
    ASSERT_EQ(browser.localWorlds.size(), 2u);
    int result = -1;
    for (int i = 0; i < 3; ++i)
        press(browser, ACTION_DOWN, UGCBrowser::Mode::EDITING, result);
    EXPECT_EQ(browser.selectedWorldIndex, 1); // the last row, no further
    EXPECT_EQ(result, UGCBrowser::RESULT_NONE);
    press(browser, ACTION_MELEE, UGCBrowser::Mode::EDITING, result);
    EXPECT_EQ(result, UGCBrowser::RESULT_PLAY);
    ASSERT_NE(browser.selectedDatabase, nullptr);
    EXPECT_EQ(browser.selectedWorldPath(), browser.localWorlds[1].roomsPath.string());
    for (const int leave : { ACTION_SKILL, ACTION_RANGE, ACTION_PAUSE }) {
        press(browser, leave, UGCBrowser::Mode::EDITING, result);
        EXPECT_EQ(result, UGCBrowser::RESULT_CLOSE);
    }

    // The window in both forms, with a row selected and none.
    for (const std::int32_t selected : { 0, 5 }) {
        browser.selectedWorldIndex = selected;
        for (const auto mode : { UGCBrowser::Mode::EDITING, UGCBrowser::Mode::HOSTING }) {
            GuiFrame frame;
            EXPECT_EQ(browser.step(mode), UGCBrowser::RESULT_NONE);
        }
    }
}

TEST_F(UGCBrowserTest, WorkshopItemsComeFromTheSubscriptionsWithTheirDetailsAndPreviews)
{
    Steam::enableFake();
    SteamWorkshopFake& workshop = SteamWorkshop::enableFake();
    makeWorld("local", "Same");
    SteamWorkshopFake::Item a;
    a.id = 11;
    a.folder = (folder / "steam/11").string();
    a.details.title = "Same";
    a.details.owner = 5;
    a.details.previewFile = 901;
    a.previewBytes = "not a picture";
    SteamWorkshopFake::Item b = a;
    b.id = 12;
    b.installInfoFails = true;
    b.details.previewFile = 902;
    SteamWorkshopFake::Item c = a;
    c.id = 13;
    c.state = STEAM_ITEM_STATE_SUBSCRIBED; // not installed yet
    c.folder.clear();
    c.details.title = "Other";
    c.details.previewFile = 0;
    workshop.items = { a, b, c };

    UGCBrowser browser(nullptr, input);
    ASSERT_EQ(browser.workshopItems.size(), 3u);
    EXPECT_TRUE(logContains(" Subscribed to 3 workshop items!"));
    EXPECT_TRUE(logContains("UGCBrowser::loadWorkshopItem UGC Item installed, but unable to GetItemInstallInfo."));
    EXPECT_EQ(browser.workshopItems[0].folder, a.folder);
    EXPECT_TRUE(browser.workshopItems[1].folder.empty());
    EXPECT_TRUE(browser.workshopItems[2].folder.empty());
    EXPECT_EQ(browser.rowLabel(0), "Loading...##0");
    EXPECT_EQ(browser.rowCount(), 4);

    // The details arrive; the first preview download starts, and each finished one starts the next.
    SteamWorkshop::runCallbacks();
    EXPECT_EQ(browser.rowLabel(0), "Same##0");
    EXPECT_EQ(browser.rowLabel(1), "Same##1"); // equal titles, distinct rows
    EXPECT_EQ(browser.rowLabel(3), "local##0"); // a local world of the same title too
    EXPECT_TRUE(logContains("Download UGC to: " + (folder / "11").string()));
    SteamWorkshop::runCallbacks();
    EXPECT_TRUE(browser.workshopItems[0].previewLoaded);
    EXPECT_FALSE(browser.workshopItems[0].previewImage); // not a picture: loaded, without an image
    EXPECT_TRUE(logContains(" Unable to load texture from file: " + (folder / "11").string()));
    EXPECT_TRUE(logContains("Download UGC to: " + (folder / "12").string()));
    SteamWorkshop::runCallbacks();
    EXPECT_TRUE(browser.workshopItems[1].previewLoaded);
    EXPECT_FALSE(browser.workshopItems[2].previewLoaded); // no preview to download

    // An item installed while the game runs joins the list; one of another game does not.
    workshop.items.push_back(a);
    workshop.items.back().id = 14;
    workshop.queuedInstalls = { { 999, 14 }, { workshop.appId, 14 } };
    SteamWorkshop::runCallbacks();
    ASSERT_EQ(browser.workshopItems.size(), 4u);
    EXPECT_EQ(browser.workshopItems[3].publishedFileId, 14u);
    EXPECT_EQ(browser.workshopItems[3].folder, a.folder);

    // The details panel shows a Workshop item (with no picture to draw).
    {
        browser.selectedWorldIndex = 0;
        GuiFrame frame;
        EXPECT_EQ(browser.step(UGCBrowser::Mode::EDITING), UGCBrowser::RESULT_NONE);
    }
    // Playing an installed item reads its folder's world.
    int result = -1;
    press(browser, ACTION_JUMP, UGCBrowser::Mode::HOSTING, result);
    EXPECT_EQ(result, UGCBrowser::RESULT_PLAY);
    ASSERT_NE(browser.selectedDatabase, nullptr);
    EXPECT_EQ(fs::path(browser.selectedWorldPath()), folder / "steam/11/rooms.json");
}

TEST_F(UGCBrowserTest, AnItemWithoutInstallInformationIsNotReadFromTheWorkingFolder)
{
    Steam::enableFake();
    SteamWorkshopFake& workshop = SteamWorkshop::enableFake();
    // A world file in the working folder, which "rooms.json" alone would name.
    writeFile("rooms.json", R"({"world_name": "The working folder's"})");
    SteamWorkshopFake::Item item;
    item.id = 21;
    item.installInfoFails = true;
    workshop.items = { item };
    UGCBrowser browser(nullptr, input);
    ASSERT_EQ(browser.workshopItems.size(), 1u);
    int result = -1;
    press(browser, ACTION_JUMP, UGCBrowser::Mode::EDITING, result);
    EXPECT_EQ(result, UGCBrowser::RESULT_NONE);
    EXPECT_EQ(browser.selectedDatabase, nullptr);
    EXPECT_TRUE(logContains("UGCBrowser::step Workshop item 21 is not installed: no world to load."));

    // A failed details query is logged and leaves the list as it was.
    workshop.queryResult = 2;
    browser.refreshSubscribedItems();
    SteamWorkshop::runCallbacks();
    EXPECT_TRUE(logContains("UGCBrowser::onUGCQueryCompleted Error: 2"));
    EXPECT_FALSE(browser.workshopItems[0].detailsLoaded);
}

TEST_F(UGCBrowserTest, WithoutSteamTheWorkshopListStaysEmptyAndNothingIsAsked)
{
    SteamWorkshopFake& workshop = SteamWorkshop::enableFake(); // the Workshop's fake, but no Steam
    workshop.items.resize(1);
    makeWorld("local", "Local");
    UGCBrowser browser(nullptr, input);
    EXPECT_TRUE(browser.workshopItems.empty());
    EXPECT_TRUE(workshop.calls.empty());
    EXPECT_EQ(browser.localWorlds.size(), 1u);
    browser.refreshSubscribedItems();
    browser.loadWorkshopItem(1);
    EXPECT_TRUE(browser.workshopItems.empty());
    EXPECT_EQ(SteamWorkshop::ugc(), nullptr);
}

// ---- hosting a chosen world from the online menu ----

class UGCBrowserHostingTest : public UGCBrowserTest {
protected:
    void TearDown() override
    {
        if (connection)
            connection->disconnect();
        UGCBrowserTest::TearDown();
    }
    std::unique_ptr<GameEngine> engine;
    std::unique_ptr<ClientConnection> connection;
    bool titleScreenOpen = false;
};

TEST_F(UGCBrowserHostingTest, HostServerWithCustomLevelHostsTheWorldPickedWithoutSteam)
{
    Message::buildHuffmanTree();
    // A world saved as the editor saves it: one room with an entrance and an exit, the world's first room.
    {
        RoomDatabase world(false, "custom/hosted/rooms.json");
        world.setWorldName("Hosted");
        std::unique_ptr<Room> room = world.createNewRoomOfType(0, 0, 1, 1);
        ASSERT_NE(room, nullptr);
        room->uid = "hostedroom";
        room->worldFirstRoom = true;
        room->setTileLayerIndex(2, 5, 0, 2);
        room->setTileLayerIndex(9, 5, 1, 2);
        ASSERT_TRUE(world.saveRoom(*room)) << world.getLastError();
    }
    UGCBrowser browser(nullptr, input);
    OnlineMenu menu(engine, connection, titleScreenOpen, nullptr, &input);
    menu.setWorldBrowser(&browser);
    menu.hostAddress.port = 0;
    menu.hostAddress.bindAddress = sf::IpAddress::LocalHost;
    menu.connectionSettings.bindAddress = sf::IpAddress::LocalHost;
    menu.connectionSettings.libraryLookupFallback = false;
    menu.netMenu.setOpen(true);
    for (int i = 0; i < 20; ++i)
        menu.update();
    const auto confirm = [&](int32_t row) {
        menu.netMenu.selColumn = 1;
        menu.netMenu.selRow = row;
        menu.netMenu.action(true);
        menu.netMenu.action(false);
        menu.update();
    };
    // Without Steam "Custom Level" is offered all the same: a world is hosted by address.
    menu.update();
    ASSERT_FALSE(menu.netMenu.customLevelBox->disabled);
    confirm(12); // "Custom Level"
    ASSERT_TRUE(menu.netMenu.customLevelBox->checked);
    confirm(14); // "Host Server": the browser comes first
    ASSERT_TRUE(menu.netMenu.ugcBrowserActive);
    EXPECT_EQ(connection, nullptr);
    // The pad confirms the world in the browser; the menu hosts it.
    setActions({ ACTION_JUMP });
    menu.update();
    setActions({});
    ASSERT_FALSE(menu.netMenu.ugcBrowserActive);
    ASSERT_TRUE(menu.netMenu.customWorldChosen);
    if (!connection)
        menu.update();
    ASSERT_NE(connection, nullptr);
    ASSERT_TRUE(connection->hosting);
    sf::Clock clock;
    while (clock.getElapsedTime() < sf::seconds(10.0f) && menu.netMenu.open) {
        menu.update();
        connection->update(16667);
        sf::sleep(sf::milliseconds(1));
    }
    EXPECT_FALSE(menu.netMenu.open);
    EXPECT_EQ(connection->netState, ClientConnection::CLIENT_IN_GAME);
    ASSERT_NE(engine, nullptr);
    EXPECT_TRUE(engine->serverCustomWorld);
}

TEST_F(UGCBrowserHostingTest, AChosenWorldWithoutRoomsIsNotHosted)
{
    makeWorld("empty", "Empty");
    UGCBrowser browser(nullptr, input);
    OnlineMenu menu(engine, connection, titleScreenOpen, nullptr, &input);
    menu.setWorldBrowser(&browser);
    menu.netMenu.setOpen(true);
    for (int i = 0; i < 21; ++i)
        menu.update();
    menu.netMenu.customLevelBox->checked = true;
    menu.netMenu.selColumn = 1;
    menu.netMenu.selRow = 14;
    menu.netMenu.action(true);
    menu.netMenu.action(false);
    menu.update();
    ASSERT_TRUE(menu.netMenu.ugcBrowserActive);
    setActions({ ACTION_JUMP });
    menu.update();
    setActions({});
    menu.update();
    EXPECT_EQ(connection, nullptr);
    EXPECT_FALSE(menu.netMenu.connecting);
    EXPECT_GT(menu.netMenu.messageTimer, 0);
    EXPECT_TRUE(logContains("has no rooms; not hosting it."));
}

// A world whose file is there but refused by the loader (one tile row cut short) is never taken as an empty world:
// the browser says why, and editing, playing, hosting and saving it are each refused with the file left as it was.
TEST_F(UGCBrowserHostingTest, ARefusedWorldIsNeitherEditedPlayedHostedNorSaved)
{
    Message::buildHuffmanTree();
    const std::string row
        = "[0, -1, -1, -1, -1, -1, 0, -1, -1, 0, -1, -1, 0, -1, -1, 1, -1, -1, 0, -1, -1, -1, -1, -1]";
    const std::string shortRow
        = "[0, -1, -1, -1, -1, -1, 0, -1, -1, 0, -1, -1, 0, -1, -1, 1, -1, -1, 0, -1, -1, -1, -1]";
    const std::string world = R"({"world_name": "Broken", "world_author": "me", "world_description": "d",
        "act_specifications": [{"width": 4, "height": 3}],
        "acts": [{"rooms": {"5": [{"uid": "firstroom", "name": "First", "worldFirstRoom": true, "tiles": [)"
        + row + ", " + row + ", " + shortRow + "]}]}}]}";
    writeFile("custom/broken/rooms.json", world);
    makeWorld("good", "Good");
    const fs::path file = "custom/broken/rooms.json";

    UGCBrowser browser(nullptr, input);
    ASSERT_EQ(browser.localWorlds.size(), 2u);
    const std::int32_t broken = browser.localWorlds[0].name == "broken" ? 0 : 1;
    const std::string refusal = browser.rowRefusal(broken);
    EXPECT_NE(refusal.find("Room::load"), std::string::npos) << refusal;
    EXPECT_TRUE(browser.rowRefusal(1 - broken).empty());
    // The details of a refused file are kept like a good one's: the file is not read again for them.
    EXPECT_TRUE(RoomDatabase::getDatabaseDetails(file.string()).refused);
    writeFile(file, "{}");
    EXPECT_EQ(RoomDatabase::getDatabaseDetails(file.string()).refusal, refusal);
    EXPECT_EQ(RoomDatabase::getDatabaseDetails(file.string()).name, "Broken");
    writeFile(file, world);

    struct Case {
        const char* what;
        std::function<void()> attempt;
    };
    const std::vector<Case> cases {
        { "edit",
            [&] {
                browser.selectedWorldIndex = broken;
                GuiClicks gui;
                EXPECT_EQ(gui.click(browser, UGCBrowser::Mode::EDITING, "Edit Selected World###Edit Selected World"),
                    UGCBrowser::RESULT_NONE);
                EXPECT_EQ(gui.click(browser, UGCBrowser::Mode::EDITING, "Play Selected World###Play Selected World"),
                    UGCBrowser::RESULT_NONE);
                EXPECT_EQ(browser.selectedDatabase, nullptr);
                // The same buttons act on the good world: the presses above reached them.
                browser.selectedWorldIndex = 1 - broken;
                EXPECT_EQ(gui.click(browser, UGCBrowser::Mode::EDITING, "Edit Selected World###Edit Selected World"),
                    UGCBrowser::RESULT_EDIT);
                EXPECT_EQ(gui.click(browser, UGCBrowser::Mode::EDITING, "Back to the Game###Back to the Game"),
                    UGCBrowser::RESULT_CLOSE);
                browser.selectedWorldIndex = broken;
            } },
        { "play",
            [&] {
                int result = -1;
                press(browser, ACTION_JUMP, UGCBrowser::Mode::EDITING, result);
                EXPECT_EQ(result, UGCBrowser::RESULT_NONE);
                EXPECT_TRUE(logContains("not playing the refused world"));
            } },
        { "host",
            [&] {
                OnlineMenu menu(engine, connection, titleScreenOpen, nullptr, &input);
                menu.setWorldBrowser(&browser);
                menu.netMenu.setOpen(true);
                for (int i = 0; i < 21; ++i)
                    menu.update();
                menu.netMenu.customLevelBox->checked = true;
                menu.netMenu.selColumn = 1;
                menu.netMenu.selRow = 14; // "Host Server"
                menu.netMenu.action(true);
                menu.netMenu.action(false);
                menu.update();
                ASSERT_TRUE(menu.netMenu.ugcBrowserActive);
                browser.selectedWorldIndex = broken;
                setActions({ ACTION_JUMP });
                menu.update();
                setActions({});
                menu.update();
                EXPECT_EQ(connection, nullptr);
                EXPECT_FALSE(menu.netMenu.connecting);
            } },
        { "save",
            [&] {
                RoomDatabase database(false, file);
                EXPECT_EQ(database.getLoadState(), RoomDatabase::LoadState::REFUSED);
                EXPECT_EQ(database.getLoadRefusal(), refusal);
                std::unique_ptr<Room> room = database.createNewRoomOfType(0, 0, 1, 1);
                room->worldFirstRoom = true;
                room->setTileLayerIndex(1, 1, 0, 2);
                room->setTileLayerIndex(2, 1, 1, 2);
                EXPECT_FALSE(database.saveRoom(*room));
                EXPECT_NE(database.getLastError().find("not written over"), std::string::npos)
                    << database.getLastError();
                EXPECT_EQ(database.getRoomCount(), 0);
                EXPECT_FALSE(database.writeRoomsFile());
            } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.attempt();
        EXPECT_EQ(readFile(file), world);
        EXPECT_FALSE(fs::exists(folder / "custom/broken/rooms.json.new"));
    }
}

} // namespace
