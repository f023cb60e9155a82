// Publishing a custom world from the room editor: without Steam nothing is sent and nothing changes; a room the
// world refuses to save stops the publishing; with the Workshop (the fake) an item is created, its id kept in
// memory, and updated with the world's title, description, tag, content and a preview from the world's folder
// only. The editor is made on a window (never opened), which needs a display.
#include "support/TempFolderTest.h"

#include "editors/LevelEditor.h"
#include "editors/UGCBrowser.h"
#include "input/Input.h"
#include "input/InputBind.h"
#include "level/Room.h"
#include "level/RoomDatabase.h"
#include "platform/Steam.h"

#include <SFML/Graphics/RenderWindow.hpp>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace {

namespace fs = std::filesystem;

constexpr int MIDGROUND = 2;

class LevelEditorWorkshopWindowTest : public TempFolderTest {
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display)
            GTEST_SKIP() << "needs a display";
        window = std::make_unique<sf::RenderWindow>();
        input.setKeyboardSource([](int) { return false; });
        // A world as the editor saves it: one room with an entrance and an exit, the world's first room.
        {
            RoomDatabase world(false, "custom/published/rooms.json");
            world.setWorldName("Published World");
            world.setWorldDescription("Two tiles and a dream");
            std::unique_ptr<Room> room = world.createNewRoomOfType(0, 0, 1, 1);
            ASSERT_NE(room, nullptr);
            room->uid = "firstroom";
            room->worldFirstRoom = true;
            room->setTileLayerIndex(2, 5, 0, MIDGROUND);
            room->setTileLayerIndex(9, 5, 1, MIDGROUND);
            ASSERT_TRUE(world.saveRoom(*room)) << world.getLastError();
        }
        worldFile = readFile("custom/published/rooms.json");
        browser = std::make_unique<UGCBrowser>(*window, input);
        editor = std::make_unique<LevelEditor>(*window, input, *browser, true);
        // F9 from the camp opens the world picker; the pad confirms the world, and its first room is opened.
        editor->startEditing(nullptr, 0, 0);
        ASSERT_EQ(editor->menu, LevelEditor::MENU_WORLD_PICKER);
        setActions({ ACTION_JUMP });
        editor->step();
        setActions({});
        ASSERT_NE(editor->roomDb, nullptr);
        ASSERT_EQ(editor->roomDb->getWorldName(), "Published World");
        editor->setCurrRoom(editor->roomDb->getFirstRoom());
        ASSERT_NE(editor->currRoom, nullptr);
        // An edit that a save would write.
        editor->currRoom->setTileLayerIndex(4, 4, 7, MIDGROUND);
    }
    void TearDown() override
    {
        editor.reset();
        browser.reset();
        window.reset();
        SteamWorkshop::disableFake();
        Steam::disableFake();
        TempFolderTest::TearDown();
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
    SteamWorkshopFake& enableWorkshop()
    {
        Steam::enableFake();
        return SteamWorkshop::enableFake();
    }
    bool called(const SteamWorkshopFake& fake, const std::string& call) const
    {
        return std::find(fake.calls.begin(), fake.calls.end(), call) != fake.calls.end();
    }

    std::unique_ptr<sf::RenderWindow> window; // never opened
    Input input;
    std::string worldFile;
    std::unique_ptr<UGCBrowser> browser;
    std::unique_ptr<LevelEditor> editor;
};

TEST_F(LevelEditorWorkshopWindowTest, WithoutSteamPublishingSaysSoAndChangesNothing)
{
    EXPECT_FALSE(editor->workshopAvailable());
    editor->createDialogOpen = true;
    editor->createUgcItem();
    EXPECT_TRUE(editor->statusIsError);
    EXPECT_EQ(editor->statusMessage, "Steam is not available: the world was not published.");
    editor->statusMessage.clear();
    editor->submitUgcUpdate();
    EXPECT_EQ(editor->statusMessage, "Steam is not available: the world was not published.");
    editor->openUpdateDialog();
    EXPECT_FALSE(editor->updateDialogOpen);
    editor->updateSteamUgc();
    // No save ran and no call is waiting.
    EXPECT_EQ(readFile("custom/published/rooms.json"), worldFile);
    EXPECT_EQ(editor->roomDb->getUgcFileId(), 0u);
    EXPECT_EQ(editor->createItemCall.handle, 0u);
    EXPECT_EQ(editor->submitUpdateCall.handle, 0u);
}

TEST_F(LevelEditorWorkshopWindowTest, ARefusedSaveSendsNothingToSteam)
{
    SteamWorkshopFake& workshop = enableWorkshop();
    // The room loses its entrance: the world refuses to save it.
    editor->currRoom->setTileLayerIndex(2, 5, -1, MIDGROUND);
    editor->createUgcItem();
    EXPECT_TRUE(editor->statusIsError);
    EXPECT_NE(editor->statusMessage.find("needs an entrance"), std::string::npos) << editor->statusMessage;
    EXPECT_FALSE(workshop.called("CreateItem"));
    EXPECT_TRUE(logContains("LevelEditor::createUgcItem The room was not saved, so nothing is sent to Steam."));
    editor->roomDb->setUgcFileId(5);
    editor->submitUgcUpdate();
    EXPECT_FALSE(workshop.called("StartItemUpdate"));
    EXPECT_FALSE(workshop.called("SubmitItemUpdate"));
    EXPECT_EQ(readFile("custom/published/rooms.json"), worldFile);
}

TEST_F(LevelEditorWorkshopWindowTest, AnItemIsCreatedThenUpdatedWithTheWorldAndAPreviewOfItsFolderOnly)
{
    SteamWorkshopFake& workshop = enableWorkshop();
    editor->createDialogOpen = true;
    editor->createUgcItem();
    EXPECT_FALSE(editor->createDialogOpen);
    EXPECT_TRUE(editor->createItemCall.pending());
    EXPECT_TRUE(called(workshop, "CreateItem 1000270 0"));
    // The save before it wrote the edit.
    EXPECT_NE(readFile("custom/published/rooms.json"), worldFile);
    SteamWorkshop::runCallbacks();
    EXPECT_TRUE(logContains("LevelEditor::onCreatedUgcItem Successfully created new UGC item: 770000001"));
    EXPECT_EQ(editor->roomDb->getUgcFileId(), 770000001u);
    EXPECT_TRUE(editor->updateDialogOpen);
    EXPECT_TRUE(editor->replacePreview);
    // The id is kept in memory; the next save writes it.
    EXPECT_EQ(readFile("custom/published/rooms.json").find("770000001"), std::string::npos);

    // A preview named outside the world's folder is never sent.
    writeFile("custom/secret.png", "not the world's");
    editor->roomDb->setUgcImagePreviewPath("../secret.png");
    const std::string note = "First upload";
    std::copy(note.begin(), note.end(), editor->changeNoteBuf.begin());
    workshop.submitResult = 2; // Steam will refuse this one
    editor->submitUgcUpdate();
    EXPECT_NE(readFile("custom/published/rooms.json").find("770000001"), std::string::npos);
    EXPECT_TRUE(called(workshop, "StartItemUpdate 1000270 770000001"));
    EXPECT_TRUE(called(workshop, "SetItemTitle Published World"));
    EXPECT_TRUE(called(workshop, "SetItemDescription Two tiles and a dream"));
    EXPECT_TRUE(called(workshop, "SetItemTags Level"));
    const std::string content = fs::canonical(folder / "custom/published/rooms.json").string();
    EXPECT_TRUE(called(workshop, "SetItemContent " + content));
    EXPECT_FALSE(workshop.called("SetItemPreview"));
    EXPECT_TRUE(logContains("Refusing the preview \"../secret.png\""));
    EXPECT_TRUE(logContains("LevelEditor::updateSteamUgc Unable to upload image preview for: "));
    EXPECT_TRUE(called(workshop, "SubmitItemUpdate First upload"));
    ASSERT_TRUE(editor->submitUpdateCall.pending());
    float progress = -1.0f;
    workshop.updateProcessed = 1;
    workshop.updateTotal = 4;
    EXPECT_EQ(editor->ugcUpdateProgress(progress), "Uploading Content...");
    EXPECT_FLOAT_EQ(progress, 0.25f);

    // A refused update keeps the dialog open; the next one replaces the finished call.
    SteamWorkshop::runCallbacks();
    EXPECT_TRUE(logContains("LevelEditor::onSubmittedUgcUpdate Failed to submit UGC item update: 2"));
    EXPECT_TRUE(editor->updateDialogOpen);
    EXPECT_TRUE(workshop.overlayPages.empty());

    // A preview of the world's own folder goes with the update; a successful one opens the item's page.
    writeFile("custom/published/preview.png", "a picture");
    editor->roomDb->setUgcImagePreviewPath("preview.png");
    workshop.submitResult = 1;
    workshop.calls.clear();
    editor->submitUgcUpdate();
    EXPECT_TRUE(called(workshop, "SetItemPreview " + fs::canonical(folder / "custom/published/preview.png").string()));
    SteamWorkshop::runCallbacks();
    EXPECT_FALSE(editor->updateDialogOpen);
    ASSERT_EQ(workshop.overlayPages.size(), 1u);
    EXPECT_EQ(workshop.overlayPages[0], "steam://url/CommunityFilePage/770000001");

    // Without "Replace existing image preview" no preview is sent.
    editor->replacePreview = false;
    workshop.calls.clear();
    editor->submitUgcUpdate();
    EXPECT_TRUE(workshop.called("SubmitItemUpdate"));
    EXPECT_FALSE(workshop.called("SetItemPreview"));
}

TEST_F(LevelEditorWorkshopWindowTest, ARefusedItemCreationKeepsNoId)
{
    SteamWorkshopFake& workshop = enableWorkshop();
    workshop.createResult = 9;
    editor->createUgcItem();
    SteamWorkshop::runCallbacks();
    EXPECT_TRUE(logContains("LevelEditor::onCreatedUgcItem Failed to create new UGC item: 9"));
    EXPECT_EQ(editor->roomDb->getUgcFileId(), 0u);
    EXPECT_FALSE(editor->updateDialogOpen);
    // An editor that goes with a call pending hears nothing of it.
    editor->createUgcItem();
    editor.reset();
    SteamWorkshop::runCallbacks();
}

} // namespace
