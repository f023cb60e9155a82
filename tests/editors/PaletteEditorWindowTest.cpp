// The palette editor through the real Client started with "--debug-keys", by keys and the mouse as a developer
// uses it: in the start camp Control + Tilde opens it; "Load Palette Group" and "Load" take the first group of the
// database; the "Current Palette" list chooses its first named palette, whose "-" drops the colours the group's
// sheets do not have; a click on that palette's first swatch
// selects the colour and a click into the colour picker changes it; "Save Palette Database" writes
// "palettes.json", which loads back with the new colour; "Reload Tarnvel Palette Swaps" closes the editor, and the
// sheet the game draws with that palette shows the new colour. The GUI is run as the main loop runs it: a GUI frame
// opened before every step and drawn over every frame. With TARNVEL_SCREENSHOTS set the pictures are saved there.
#include "support/GuiOverGame.h"
#include "support/KnightKeysFixture.h"
#include "support/WindowPictures.h"

#include "editors/PaletteEditor.h"
#include "input/InputBind.h"
#include "resources/PaletteDatabase.h"
#include "resources/ResourceManager.h"
#include "ui/ImGuiSfml.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/Texture.hpp>
#include <SFML/Window/Event.hpp>
#include <SFML/Window/Keyboard.hpp>
#include <SFML/Window/Mouse.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Key = sf::Keyboard;

// The GUI's default layout: 13-pixel lines in 19-pixel frames, 4 pixels between rows, windows padded by 8.
constexpr float ROW = 23.0f;
// The "Palette Group" window's content starts below its title bar; the dialogs' too.
constexpr float GROUP_X = 18.0f;
constexpr float GROUP_Y = 57.0f;
constexpr float DIALOG_X = 388.0f;
constexpr float DIALOG_Y = 207.0f;
constexpr float PALETTE_X = 388.0f;
constexpr float PALETTE_Y = 57.0f;
// The menu bar's items, centre x of each label.
constexpr float LOAD_GROUP_X = 205.0f;
constexpr float SAVE_X = 357.0f;
constexpr float RELOAD_X = 694.0f;
constexpr float MENU_Y = 9.0f;

class PaletteEditorWindowTest : public KnightKeysFixture {
protected:
    void SetUp() override
    {
        KnightKeysFixture::SetUp();
        if (IsSkipped())
            return;
        client.reset();
        const char* args[] = { "tarnvel", "--ignore-steam", "--debug-keys" };
        makeClient(3, args);
        client->resized();
        window.requestFocus();
        ASSERT_TRUE(ImGuiSfml::init(window));
        sf::Event focus {};
        focus.type = sf::Event::GainedFocus;
        ImGuiSfml::processEvent(focus);
    }
    void TearDown() override
    {
        ImGuiSfml::shutdown();
        KnightKeysFixture::TearDown();
    }

    // Steps as the main loop runs them: a GUI frame opened, the step, the frame drawn with the GUI over it.
    sf::Image frames(int count, const std::string& name)
    {
        for (int i = 0; i < count; ++i) {
            stepWithGuiOver(window, *client);
            if (i + 1 < count)
                window.display();
        }
        return windowPicture(window, name);
    }
    // The key with the modifiers held for two GUI steps, then let go.
    void press(Key::Key key, std::vector<Key::Key> modifiers, const std::string& name)
    {
        for (Key::Key modifier : modifiers)
            keys.set(static_cast<std::size_t>(modifier));
        keys.set(static_cast<std::size_t>(key));
        frames(2, name);
        keys.reset(static_cast<std::size_t>(key));
        for (Key::Key modifier : modifiers)
            keys.reset(static_cast<std::size_t>(modifier));
        frames(1, name);
    }
    // The pointer moves there, rests, and the left button goes down and up as the main loop hands the events on.
    void click(float x, float y, const std::string& name)
    {
        const sf::Vector2i at(static_cast<int>(x), static_cast<int>(y));
        sf::Mouse::setPosition(at, window);
        frames(3, name + "-over");
        for (const bool pressed : { true, false }) {
            sendPointerButton(*client, sf::Mouse::Left, at, pressed);
            frames(1, name);
        }
        frames(2, name);
    }
    // From the title's New Game into the camp, with a character made by the caravan.
    bool enterTheCamp()
    {
        for (int i = 0; i < 20 && client->titleScreenOpen; ++i) {
            hold(keyOf(ACTION_MELEE), 2, "palette-title");
            advanceUntil([&] { return !client->titleScreenOpen; }, 60);
        }
        if (client->titleScreenOpen)
            return false;
        if (!advanceUntil([&] { return client->gameEngine && client->gameEngine->currLevel; }, 900))
            return false;
        settled(120, "palette-camp");
        return makeCharacter("palette-camp");
    }
    // Whether the image holds a pixel of the colour (red, green and blue).
    static bool holds(const sf::Image& image, sf::Color colour)
    {
        const sf::Vector2u size = image.getSize();
        for (unsigned y = 0; y < size.y; ++y)
            for (unsigned x = 0; x < size.x; ++x) {
                const sf::Color c = image.getPixel(x, y);
                if (c.a != 0 && c.r == colour.r && c.g == colour.g && c.b == colour.b)
                    return true;
            }
        return false;
    }
    // The pointer down the GUI window at x (from its left), a few pixels a frame, until the GUI hovers the item;
    // true with the pointer left there.
    bool pointAtItem(const char* windowName, const char* label, float x)
    {
        ImGuiWindow* found = ImGui::FindWindowByName(windowName);
        if (found == nullptr)
            return false;
        const ImGuiID wanted = found->GetID(label);
        const ImRect rect = found->Rect();
        for (float y = rect.Min.y + 2.0f; y < rect.Max.y; y += 4.0f) {
            sf::Mouse::setPosition(sf::Vector2i(static_cast<int>(rect.Min.x + x), static_cast<int>(y)), window);
            frames(1, "palette-pointing");
            if (GImGui->HoveredId == wanted)
                return true;
        }
        return false;
    }
    bool clickItem(const char* windowName, const char* label, float x, const std::string& name)
    {
        if (!pointAtItem(windowName, label, x))
            return false;
        const sf::Vector2i at = sf::Mouse::getPosition(window);
        click(static_cast<float>(at.x), static_cast<float>(at.y), name);
        return true;
    }
    // The combo box opened, the entry found in its list (the wheel turning the list down) and chosen.
    bool choose(const char* windowName, const char* comboLabel, const std::string& entry, const std::string& name)
    {
        if (!clickItem(windowName, comboLabel, 60.0f, name + "-list"))
            return false;
        for (int turn = 0; turn < 40; ++turn) {
            if (pointAtItem("##Combo_00", entry.c_str(), 20.0f)) {
                const sf::Vector2i at = sf::Mouse::getPosition(window);
                click(static_cast<float>(at.x), static_cast<float>(at.y), name);
                return true;
            }
            ImGuiWindow* list = ImGui::FindWindowByName("##Combo_00");
            if (list == nullptr)
                return false;
            sf::Mouse::setPosition(
                sf::Vector2i(static_cast<int>(list->Pos.x + 20.0f), static_cast<int>(list->Pos.y + 20.0f)), window);
            frames(1, name + "-list");
            sf::Event event {};
            event.type = sf::Event::MouseWheelScrolled;
            event.mouseWheelScroll.wheel = sf::Mouse::VerticalWheel;
            event.mouseWheelScroll.delta = -1.0f;
            ImGuiSfml::processEvent(event);
            frames(1, name + "-list");
        }
        return false;
    }
    static std::vector<std::string> lines(const std::filesystem::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::vector<std::string> out;
        for (std::string line; std::getline(in, line);)
            out.push_back(line);
        return out;
    }
};

TEST_F(PaletteEditorWindowTest, AColourChangedInTheEditorIsSavedAndSeenInTheGame)
{
    ASSERT_TRUE(enterTheCamp());

    // Control + Tilde opens the editor over the camp.
    press(Key::Tilde, { Key::LControl }, "palette-open");
    ASSERT_TRUE(client->paletteEditor && client->paletteEditor->active);
    PaletteEditor& editor = *client->paletteEditor;

    // "Load Palette Group", then "Load": the first group of the list.
    click(LOAD_GROUP_X, MENU_Y, "palette-load-menu");
    ASSERT_EQ(editor.state, PaletteEditorState::LOADING_GROUP);
    click(DIALOG_X + 12.0f, DIALOG_Y + ROW + 9.0f, "palette-load-button");
    ASSERT_EQ(editor.state, PaletteEditorState::EDITING);
    ASSERT_NE(editor.editedGroup(), nullptr);
    const PaletteDatabase::PaletteGroup& group = *editor.editedGroup();
    ASSERT_FALSE(group.textureNames.empty());
    ASSERT_FALSE(group.palettes.empty());
    EXPECT_TRUE(logContains("PaletteEditor::loadGroup: editing palette group \"" + group.name + "\""));

    // "Current Palette": the list's second entry is the first named palette.
    const float rows = static_cast<float>(group.textureNames.size());
    const float paletteCombo = GROUP_Y + ROW * (2.0f + rows);
    click(GROUP_X + 60.0f, paletteCombo + 9.0f, "palette-current-list");
    click(GROUP_X + 60.0f, paletteCombo + 19.0f + 8.0f + 17.0f + 6.0f, "palette-current-chosen");
    ASSERT_NE(editor.currentPaletteName, group.defaultPalette.name);
    const std::string paletteName = editor.currentPaletteName;
    ASSERT_EQ(group.palettes.count(paletteName), 1u);
    // The default palette is made from the sheets' own colours; a named palette longer than it recolours
    // nothing, so its "-" drops the colours beyond it (the button follows the palette's name, under the swatches).
    const float minusX = PALETTE_X + 7.0f * static_cast<float>(paletteName.size()) + 8.0f + 7.0f;
    const float paletteRowY = PALETTE_Y + 13.0f + 4.0f + 16.0f + 8.0f + 16.0f + 4.0f + 9.0f;
    for (int i = 0; i < 64 && group.palettes.at(paletteName).colors.size() > group.defaultPalette.colors.size(); ++i)
        click(minusX, paletteRowY, "palette-trim");
    ASSERT_LE(group.palettes.at(paletteName).colors.size(), group.defaultPalette.colors.size());
    ASSERT_FALSE(group.palettes.at(paletteName).colors.empty());
    const sf::Color before = group.palettes.at(paletteName).colors.at(0);

    // The named palette's first swatch selects colour 0; a click into the picker's square changes it.
    click(PALETTE_X + 8.0f, PALETTE_Y + 13.0f + 4.0f + 16.0f + 9.0f + 8.0f, "palette-swatch");
    ASSERT_EQ(editor.selection, std::vector<std::int32_t> { 0 });
    const float picker = GROUP_Y + ROW * (7.0f + rows);
    click(GROUP_X + 60.0f, picker + 120.0f, "palette-picker");
    const sf::Color after = editor.editedGroup()->palettes.at(paletteName).colors.at(0);
    ASSERT_NE(after, before) << "the picker did not change the colour";

    // The wheel over the preview zooms, held to [0.025, 1]; over a GUI window it does nothing.
    const auto wheelAt = [&](float x, float y, float notches) {
        sf::Mouse::setPosition(sf::Vector2i(static_cast<int>(x), static_cast<int>(y)), window);
        frames(3, "palette-wheel");
        client->handleMouseWheel(notches);
    };
    wheelAt(900.0f, 600.0f, -40.0f);
    EXPECT_FLOAT_EQ(editor.zoom, 1.0f);
    wheelAt(900.0f, 600.0f, 40.0f);
    EXPECT_FLOAT_EQ(editor.zoom, 0.025f);
    wheelAt(GROUP_X + 100.0f, picker + 300.0f, -2.0f);
    EXPECT_FLOAT_EQ(editor.zoom, 0.025f);
    wheelAt(900.0f, 600.0f, -4.5f);
    EXPECT_FLOAT_EQ(editor.zoom, 0.25f);
    frames(2, "palette-zoomed");

    // "Save Palette Database" writes the file; it loads back with the new colour.
    click(SAVE_X, MENU_Y, "palette-save");
    EXPECT_TRUE(logContains("PaletteEditor::step: saved the palette database to palettes.json"));
    const std::string groupName = group.name;
    // It is the game's file with that one colour changed: every other group and palette, the default palette the
    // editor rebuilt from the sheets included, is written back as it was loaded, where it was.
    {
        const auto lines = [](const std::filesystem::path& path) {
            std::ifstream in(path, std::ios::binary);
            std::vector<std::string> out;
            for (std::string line; std::getline(in, line);)
                out.push_back(line);
            return out;
        };
        const std::vector<std::string> loaded = lines(std::filesystem::path(TARNVEL_RUN_DIR) / "palettes.json");
        const std::vector<std::string> saved = lines(folder / "palettes.json");
        ASSERT_EQ(saved.size(), loaded.size());
        int differing = 0;
        for (std::size_t i = 0; i < saved.size(); ++i)
            differing += saved[i] != loaded[i] ? 1 : 0;
        EXPECT_GE(differing, 1);
        EXPECT_LE(differing, 3) << "more than the red, green and blue of one colour changed";
    }

    // "Reload Tarnvel Palette Swaps": the editor closes and the game's swapped sheet shows the new colour.
    click(RELOAD_X, MENU_Y, "palette-reload");
    EXPECT_FALSE(editor.active);
    frames(2, "palette-back-in-the-game");
    // Colour 0 is in at least one of the group's sheets (the default palette is made from their colours).
    const sf::Color opaqueAfter(after.r, after.g, after.b, 255);
    bool seen = false;
    for (const std::string& sheet : PaletteDatabase::getPaletteGroup(groupName).textureNames) {
        sf::Texture* swapped = ResourceManager::getTextureAltPalette(sheet, groupName, paletteName);
        if (swapped != nullptr && holds(swapped->copyToImage(), opaqueAfter))
            seen = true;
    }
    EXPECT_TRUE(seen) << "no sheet of the group the game draws with " << paletteName << " has the new colour";

    // Opened again, the editor holds the same group, palette and selection. Shift + a click on swatch 3 selects
    // 0 to 3; Control + a click on swatch 1 takes only that one out.
    press(Key::Tilde, { Key::LControl }, "palette-reopened");
    ASSERT_TRUE(editor.active);
    ASSERT_NE(editor.editedGroup(), nullptr);
    EXPECT_EQ(editor.editedGroup()->name, groupName);
    EXPECT_EQ(editor.currentPaletteName, paletteName);
    EXPECT_EQ(editor.selection, std::vector<std::int32_t> { 0 });
    const float swatchY = PALETTE_Y + 13.0f + 4.0f + 16.0f + 9.0f + 8.0f;
    keys.set(static_cast<std::size_t>(Key::LShift));
    click(PALETTE_X + 8.0f + 3.0f * 24.0f, swatchY, "palette-shift-click");
    keys.reset(static_cast<std::size_t>(Key::LShift));
    EXPECT_EQ(editor.selection, (std::vector<std::int32_t> { 0, 1, 2, 3 }));
    keys.set(static_cast<std::size_t>(Key::LControl));
    click(PALETTE_X + 8.0f + 1.0f * 24.0f, swatchY, "palette-control-click");
    keys.reset(static_cast<std::size_t>(Key::LControl));
    EXPECT_EQ(editor.selection, (std::vector<std::int32_t> { 0, 2, 3 }));
    press(Key::Escape, {}, "palette-escape");
    EXPECT_FALSE(editor.active);

    // The saved file, read again, has the new colour.
    PaletteDatabase::clear();
    ASSERT_TRUE(PaletteDatabase::loadScripts());
    EXPECT_EQ(PaletteDatabase::getPaletteGroup(groupName).palettes.at(paletteName).colors.at(0), after);
}

// The skeleton's group as a modder recolours it: "Load Palette Group" takes "player_skeleton", "Current Palette"
// its palette "4", a click on its first swatch and one into the picker change that colour, and "Save Palette
// Database" writes the game's file with that colour changed and nothing else. At the next start the skeleton's
// sheets swapped with palette 4 wear the new colour, and every swap of every group is made as before.
TEST_F(PaletteEditorWindowTest, TheSkeletonsPaletteChangedAndSavedRecoloursItAtTheNextStart)
{
    ASSERT_TRUE(enterTheCamp());
    press(Key::Tilde, { Key::LControl }, "skeleton-open");
    ASSERT_TRUE(client->paletteEditor && client->paletteEditor->active);
    PaletteEditor& editor = *client->paletteEditor;

    click(LOAD_GROUP_X, MENU_Y, "skeleton-load-menu");
    ASSERT_EQ(editor.state, PaletteEditorState::LOADING_GROUP);
    ASSERT_TRUE(choose("Load Palette Group", "name", "player_skeleton", "skeleton-group-chosen"));
    click(DIALOG_X + 12.0f, DIALOG_Y + ROW + 9.0f, "skeleton-load-button");
    ASSERT_EQ(editor.state, PaletteEditorState::EDITING);
    ASSERT_NE(editor.editedGroup(), nullptr);
    ASSERT_EQ(editor.editedGroup()->name, "player_skeleton");
    ASSERT_TRUE(choose("Palette Group", "Current Palette", "4", "skeleton-palette-4"));
    ASSERT_EQ(editor.currentPaletteName, "4");
    const PaletteDatabase::PaletteGroup& group = *editor.editedGroup();
    // The game's palettes hold exactly the sheets' colours: nothing to trim, the editor's places are the game's.
    ASSERT_EQ(group.palettes.at("4").colors.size(), group.defaultPalette.colors.size());
    const sf::Color before = group.palettes.at("4").colors.at(0);

    click(PALETTE_X + 8.0f, PALETTE_Y + 13.0f + 4.0f + 16.0f + 9.0f + 8.0f, "skeleton-swatch");
    ASSERT_EQ(editor.selection, std::vector<std::int32_t> { 0 });
    const float picker = GROUP_Y + ROW * (7.0f + static_cast<float>(group.textureNames.size()));
    click(GROUP_X + 60.0f, picker + 120.0f, "skeleton-picker");
    const sf::Color after = editor.editedGroup()->palettes.at("4").colors.at(0);
    ASSERT_NE(after, before) << "the picker did not change the colour";
    click(SAVE_X, MENU_Y, "skeleton-save");
    ASSERT_TRUE(logContains("PaletteEditor::step: saved the palette database to palettes.json"));

    // The saved file is the loaded one but for the lines of that colour, all inside palette 4 of the skeleton.
    const std::vector<std::string> loaded = lines(std::filesystem::path(TARNVEL_RUN_DIR) / "palettes.json");
    const std::vector<std::string> saved = lines(folder / "palettes.json");
    ASSERT_EQ(saved.size(), loaded.size());
    const auto at = [&](std::size_t from, const std::string& text) {
        return static_cast<std::size_t>(
            std::find_if(loaded.begin() + static_cast<std::ptrdiff_t>(from), loaded.end(),
                [&](const std::string& line) { return line.find(text) != std::string::npos; })
            - loaded.begin());
    };
    const std::size_t groupLine = at(0, "\"name\": \"player_skeleton\"");
    const std::size_t paletteLine = at(groupLine, "\"name\": \"4\"");
    const std::size_t nextName = at(paletteLine + 1, "\"name\":");
    ASSERT_LT(paletteLine, loaded.size());
    std::vector<std::size_t> differing;
    for (std::size_t i = 0; i < saved.size(); ++i)
        if (saved[i] != loaded[i])
            differing.push_back(i);
    ASSERT_GE(differing.size(), 1u);
    EXPECT_LE(differing.size(), 3u) << "more than the red, green and blue of one colour changed";
    for (const std::size_t line : differing) {
        EXPECT_GT(line, paletteLine) << saved[line];
        EXPECT_LT(line, nextName) << saved[line];
    }
    press(Key::Escape, {}, "skeleton-escape");
    ASSERT_FALSE(editor.active);

    // The next start: the game is gone and everything is loaded again from the folder.
    client.reset();
    ResourceManager::cleanUp();
    PaletteDatabase::clear();
    ResourceManager::initialize(false, false, false);
    while (!ResourceManager::isInitializationFinished())
        ResourceManager::finishInitialization(false);
    const char* args[] = { "tarnvel", "--ignore-steam", "--debug-keys" };
    makeClient(3, args);
    client->resized();
    frames(2, "skeleton-next-start");
    EXPECT_EQ(PaletteDatabase::getPaletteGroup("player_skeleton").palettes.at("4").colors.at(0), after);
    const sf::Color opaqueAfter(after.r, after.g, after.b, 255);
    bool recoloured = false;
    for (const std::string& sheet : PaletteDatabase::getPaletteGroup("player_skeleton").textureNames) {
        sf::Texture* swapped = ResourceManager::getTextureAltPalette(sheet, "player_skeleton", "4");
        if (swapped != nullptr && holds(swapped->copyToImage(), opaqueAfter))
            recoloured = true;
    }
    EXPECT_TRUE(recoloured) << "no skeleton sheet swapped with palette 4 wears the new colour";
    // Every swap of every group is there, over both starts.
    const std::vector<std::string> loadedSheets = ResourceManager::getTextureNames();
    int swaps = 0;
    for (const std::string& name : PaletteDatabase::getPaletteGroupNames()) {
        const PaletteDatabase::PaletteGroup other = PaletteDatabase::getPaletteGroup(name);
        for (const std::string& sheet : other.textureNames) {
            if (std::find(loadedSheets.begin(), loadedSheets.end(), sheet) == loadedSheets.end())
                continue;
            for (const auto& [paletteName, palette] : other.palettes) {
                EXPECT_NE(ResourceManager::findPaletteImage(sheet + name + paletteName), nullptr)
                    << sheet << " of " << name << " with " << paletteName;
                ++swaps;
            }
        }
    }
    EXPECT_GT(swaps, 100);
    EXPECT_FALSE(logContains("palette size mismatch"));
    EXPECT_FALSE(logContains("Failed to execute task: 6"));
}

} // namespace
