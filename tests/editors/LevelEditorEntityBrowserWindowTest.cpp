// The Entity Browser over the built-in art and world: opened in place on a room of a small floor, in entities
// mode, with its palette of icons, then a trigger placed by a click and its property popup opened by a right click
// of the Move/Modify tool, each frame stepped and drawn with the GUI rendered over it as the main loop does. With
// TARNVEL_SCREENSHOTS set the pictures are saved there to be looked at.
#include "support/LevelEditorWindowFixture.h"

#include "editors/EditorItemIds.h"
#include "editors/LevelEditor.h"
#include "level/Level.h"
#include "level/Room.h"
#include "level/RoomDatabase.h"
#include "level/Trigger.h"
#include "ui/ImGuiSfml.h"
#include "ui/ImGuiText.h"

#include <SFML/Graphics/Image.hpp>
#include <SFML/Window/Event.hpp>

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <set>
#include <string>

namespace {

class LevelEditorEntityBrowserWindowTest : public LevelEditorWindowFixture {
protected:
    void pressKey(sf::Keyboard::Key key, const sf::Vector2i& pointer)
    {
        sf::Event event {};
        event.type = sf::Event::KeyPressed;
        event.key.code = key;
        ImGuiSfml::processEvent(event);
        frame("key", pointer);
        event.type = sf::Event::KeyReleased;
        ImGuiSfml::processEvent(event);
        frame("key", pointer);
    }
    // How many widgets one frame shows.
    std::size_t widgetsOfAFrame(const sf::Vector2i& pointer)
    {
        EditorItemIds::watch(true);
        frame("count", pointer);
        return EditorItemIds::noted();
    }

    // How many different colours a rectangle of the picture holds.
    static std::size_t colours(const sf::Image& image, const ImRect& area)
    {
        std::set<std::uint32_t> seen;
        for (int y = static_cast<int>(area.Min.y); y < static_cast<int>(area.Max.y); ++y)
            for (int x = static_cast<int>(area.Min.x); x < static_cast<int>(area.Max.x); ++x)
                if (x >= 0 && y >= 0 && x < 1280 && y < 720)
                    seen.insert(image.getPixel(static_cast<unsigned>(x), static_cast<unsigned>(y)).toInteger());
        return seen.size();
    }
};

TEST_F(LevelEditorEntityBrowserWindowTest, ThePaletteShowsIconsAndARightClickOpensThePopup)
{
    const auto& act = world->getAct(0);
    ASSERT_TRUE(act.count(0) && !act.at(0).empty());
    const Room& plain = *act.at(0).front();
    const int cellW = plain.widthOfSingleRoom;
    const int cellH = plain.heightOfSingleRoom;
    ASSERT_NO_FATAL_FAILURE(buildLevel(0, 1, 1, [&](int, int) -> const Room& { return plain; }));
    const sf::Vector2f roomSize(static_cast<float>(cellW * 16), static_cast<float>(cellH * 16));
    ASSERT_NO_FATAL_FAILURE(openEditor(sf::View(roomSize / 2.f, sf::Vector2f(640.f, 360.f)), cellW / 2, cellH / 2));
    editor->zoom = 1.f;
    editor->editMode = LevelEditor::EDIT_ENTITIES;
    editor->entityTool = LevelEditor::TOOL_NEW_DELETE;

    // The pointer away from the panels, over the room's right half.
    const sf::Vector2i free = window.mapCoordsToPixel(sf::Vector2f(roomSize.x * 0.75f, roomSize.y * 0.5f));
    sf::Image image;
    for (int pass = 0; pass < 3; ++pass)
        image = frame("entity-browser-palette", free);
    ImGuiWindow* browserWindow = ImGui::FindWindowByName(translateLabel("Entity Browser").c_str());
    ASSERT_NE(browserWindow, nullptr);
    EXPECT_TRUE(browserWindow->WasActive);
    // The "Entities" header is open: its icons give the palette many colours besides the GUI's few.
    ImGuiWindow* palette = nullptr;
    for (ImGuiWindow* window : ImGui::GetCurrentContext()->Windows)
        if (window->ParentWindow == browserWindow && std::string(window->Name).find("creatingentities") != std::string::npos)
            palette = window;
    ASSERT_NE(palette, nullptr);
    EXPECT_GT(colours(image, palette->InnerRect), 40u);

    // With the doodads' header opened, every entry of both headers has a button of its own identity, though
    // many icons share one sheet.
    sf::Event focus {};
    focus.type = sf::Event::GainedFocus;
    ImGuiSfml::processEvent(focus);
    EditorItemIds::watch(true);
    frame("entity-browser-palette", free);
    ASSERT_TRUE(click(palette, translateLabel("Doodads").c_str()));
    EditorItemIds::watch(true);
    image = frame("entity-browser-doodads", free);
    for (const EditorItemIds::Clash& clash : EditorItemIds::clashes())
        ADD_FAILURE() << "two widgets share the identity " << clash.item << " in " << clash.windowName;
    const std::size_t everything = widgetsOfAFrame(free);

    // Typing "trap" into the filter keeps the entries whose names hold it, under both headers.
    ASSERT_TRUE(click(palette, translateLabel("Filter").c_str()));
    type("trap");
    frame("entity-browser-filter", free);
    const std::size_t filtered = widgetsOfAFrame(free);
    image = frame("entity-browser-filter", free);
    std::size_t named = 0;
    std::size_t all = 0;
    for (const std::vector<std::string>* names : { &editor->doodadNames, &editor->typeNames }) {
        for (std::string name : *names) {
            std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
            named += name.find("trap") != std::string::npos ? 1 : 0;
            ++all;
        }
    }
    EXPECT_GE(named, 5u);
    EXPECT_EQ(everything - filtered, all - named);
    // The filter is the program's: emptied again for whoever comes next.
    for (int i = 0; i < 4; ++i)
        pressKey(sf::Keyboard::BackSpace, free);
    EXPECT_EQ(widgetsOfAFrame(free), everything);
    EditorItemIds::watch(false);
    editor->entityTool = LevelEditor::TOOL_NEW_DELETE;

    // A trigger placed by a left click, then opened by a right click of the Move/Modify tool.
    editor->placeType = static_cast<std::uint8_t>(EntityType::TRIGGER);
    editor->placeEntity();
    ASSERT_EQ(editor->roomEntities.size(), plain.entityLocations.size() + 1);
    const std::shared_ptr<Entity> trigger = editor->roomEntities.back();
    editor->entityTool = LevelEditor::TOOL_MOVE_MODIFY;
    const sf::Vector2i onTrigger = window.mapCoordsToPixel(trigger->getCenter());
    frame("entity-browser-hover", onTrigger); // the draw finds what is under the pointer
    ASSERT_FALSE(editor->hoveredEntities.empty());
    const std::shared_ptr<Entity> hovered = editor->getHoveredEntity();
    editor->selectHoveredEntity(true);
    for (int pass = 0; pass < 3; ++pass)
        image = frame("entity-browser-popup", onTrigger);
    EXPECT_EQ(editor->editedEntity, hovered);
    EXPECT_FALSE(ImGui::GetCurrentContext()->OpenPopupStack.empty());
}

} // namespace
