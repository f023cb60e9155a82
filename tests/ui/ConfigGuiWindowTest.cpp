// The options menu drawn: its settings page and its controls page, each into a 640 x 360 texture through the
// menu's own view as the application object sets it, with sheets and a font made by the test. The pictures are
// saved beside the run folder ("options-settings.png", "options-controls.png") for a look; a few pixels are
// checked.
#include "resources/ResourceManagerFixture.h"

#include "input/Input.h"
#include "ui/ConfigGui.h"
#include "ui/WidgetButton.h"
#include "ui/WidgetChoice.h"

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RenderTexture.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

using Task = ResourceTask;

// A row of w x h cells, each filled with its colour and a lighter rim.
sf::Image cells(unsigned w, unsigned h, const std::vector<sf::Color>& colours)
{
    sf::Image image;
    image.create(w * static_cast<unsigned>(colours.size()), h, sf::Color::Transparent);
    for (unsigned i = 0; i < colours.size(); ++i)
        for (unsigned x = 0; x < w; ++x)
            for (unsigned y = 0; y < h; ++y) {
                const bool rim = x == 0 || y == 0 || x == w - 1 || y == h - 1;
                const sf::Color c = colours[i];
                image.setPixel(i * w + x, y,
                    rim ? sf::Color(std::min(255, c.r + 80), std::min(255, c.g + 80), std::min(255, c.b + 80), c.a)
                        : c);
            }
    return image;
}

class ConfigGuiWindowTest : public ResourceManagerFixture {
protected:
    void SetUp() override
    {
        ResourceManagerFixture::SetUp();
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display)
            GTEST_SKIP() << "needs a display";
        ASSERT_NO_FATAL_FAILURE(writeMenuFonts());
        // Nine-slice sheets: nine 8 x 8 cells per look, looks one after the other.
        const sf::Color wood(90, 60, 40);
        writeImage("gfx/gui/gui_button_nine_slice.png", nineSlices(wood, sf::Color(50, 35, 25)));
        writeImage("gfx/gui/gui_select_nine_slice.png", nineSlices(sf::Color(60, 90, 120), sf::Color(30, 40, 50)));
        writeImage("gfx/gui/gui_slider.png",
            cells(8, 16,
                { sf::Color(80, 80, 80), sf::Color(80, 80, 80), sf::Color(80, 80, 80), sf::Color(200, 60, 60),
                    sf::Color(250, 120, 60) }));
        sf::Image box = cells(16, 16, { sf::Color(40, 40, 40), sf::Color(20, 20, 20), sf::Color(0, 0, 0, 0) });
        for (unsigned x = 36; x < 44; ++x)
            for (unsigned y = 4; y < 12; ++y)
                box.setPixel(x, y, sf::Color(120, 230, 90));
        writeImage("gfx/gui/gui_checkbox.png", box);
        writeImage("gfx/generic_select.png", cells(18, 18, { sf::Color(250, 220, 40), sf::Color(250, 200, 40) }));
        writeImage("gfx/grab_confirm.png", cells(18, 18, { sf::Color(40, 220, 250) }));
        ResourceManager::initializeWithTasks(
            { task(Task::FONT, "Tiny_04b.ttf"), task(Task::FONT, "NotoSansCJKkr-Regular.otf"),
                task(Task::IMAGE_WITH_MASK, "gui/gui_button_nine_slice.png"),
                task(Task::IMAGE_WITH_MASK, "gui/gui_select_nine_slice.png"),
                task(Task::IMAGE_WITH_MASK, "gui/gui_slider.png"), task(Task::IMAGE_WITH_MASK, "gui/gui_checkbox.png"),
                task(Task::IMAGE_WITH_MASK, "generic_select.png"), task(Task::IMAGE_WITH_MASK, "grab_confirm.png") },
            false, false, false);
        for (const auto& [name, w, h] :
            std::vector<std::tuple<std::string, int, int>> { { "gui/gui_button_nine_slice.png", 8, 8 },
                { "gui/gui_select_nine_slice.png", 8, 8 }, { "gui/gui_slider.png", 8, 16 } }) {
            ResourceManager::PostProcessingEntry entry { w, h };
            ASSERT_EQ(ResourceManager::processImage(name, entry, false), 0) << name;
        }
        ASSERT_NE(ResourceManager::getDefaultFont(), nullptr);
        ASSERT_TRUE(target.create(640, 360));
        input.createBuiltInProfiles();
        config.musicVolume = 25.0f; // the slider's knob at half way
    }

    // Two looks of nine 8 x 8 slices with a pale rim on their outer sides, in one row.
    static sf::Image nineSlices(sf::Color look, sf::Color pressed)
    {
        sf::Image image;
        image.create(8 * 18, 8, sf::Color::Transparent);
        for (unsigned slice = 0; slice < 18; ++slice) {
            const unsigned col = slice % 3;
            const unsigned row = (slice % 9) / 3;
            for (unsigned x = 0; x < 8; ++x)
                for (unsigned y = 0; y < 8; ++y) {
                    const bool rim
                        = (col == 0 && x < 2) || (col == 2 && x >= 6) || (row == 0 && y < 2) || (row == 2 && y >= 6);
                    image.setPixel(slice * 8 + x, y, rim ? sf::Color(230, 210, 170) : (slice < 9 ? look : pressed));
                }
        }
        return image;
    }

    // Draws the menu as the application object does and saves the picture.
    sf::Image drawAndSave(ConfigGui& gui, const std::string& name)
    {
        target.clear(sf::Color(0, 0, 0));
        gui.draw(target, false);
        target.display();
        sf::Image image = target.getTexture().copyToImage();
        const std::filesystem::path out = std::filesystem::path(TARNVEL_RUN_DIR).parent_path() / "golden-out";
        std::filesystem::create_directories(out);
        EXPECT_TRUE(image.saveToFile((out / name).string()));
        return image;
    }

    // The pixel of a menu point: the view is centred on (256, 180) and 640 x 360 wide.
    static sf::Color at(const sf::Image& image, int x, int y)
    {
        return image.getPixel(static_cast<unsigned>(x + 64), static_cast<unsigned>(y));
    }

    sf::RenderTexture target;
    Input input;
};

TEST_F(ConfigGuiWindowTest, SettingsAndControlsPagesDraw)
{
    bool (*previousShaderTest)() = ConfigGui::shadersAvailable;
    ConfigGui::shadersAvailable = [] { return true; };
    ConfigGui gui(nullptr, config, input);
    gui.view.setCenter(256.0f, 180.0f);
    gui.view.setSize(640.0f, 360.0f);
    gui.setPointerSource([] { return ConfigGui::PointerState { { 0, 0 }, false, false }; });
    gui.toggle();
    gui.page = 2;
    gui.selColumn = 1;
    gui.selRow = 5;
    for (int i = 0; i < 25; ++i)
        gui.step();
    ASSERT_EQ(gui.activeWidget, gui.settingsWidgets[12].get());

    const sf::Image settings = drawAndSave(gui, "options-settings.png");
    // The backdrop: (16, 17, 40) at 190 of 255 over black.
    const sf::Color backdrop = at(settings, -60, 350);
    EXPECT_NEAR(backdrop.b, 40 * 190 / 255, 2);
    EXPECT_NEAR(backdrop.r, 16 * 190 / 255, 2);
    // The music slider (at 238, 52) has its knob half way along: red in the middle, grey at the left end.
    const auto& music = static_cast<const GuiSlider&>(*gui.settingsWidgets[0]);
    EXPECT_FLOAT_EQ(music.value, 0.5f);
    EXPECT_GT(at(settings, 238 + 44 + 4, 52 + 8).r, 150);
    EXPECT_LT(at(settings, 238 + 4, 52 + 8).r, 150);
    // A check box of the right column and the cursor beside the selected one (yellow).
    const sf::Color boxRim = at(settings, 376, 152 + 8);
    EXPECT_GT(boxRim.r + boxRim.g + boxRim.b, 150);
    bool cursorSeen = false;
    for (int x = 340; x < 376 && !cursorSeen; ++x)
        for (int y = 150; y < 180 && !cursorSeen; ++y) {
            const sf::Color c = at(settings, x, y);
            cursorSeen = c.r > 200 && c.g > 180 && c.b < 100;
        }
    EXPECT_TRUE(cursorSeen);
    // The title "OPTIONS" is drawn in pale grey near the top centre.
    bool titleSeen = false;
    for (int x = 220; x < 292 && !titleSeen; ++x)
        for (int y = 18; y < 34 && !titleSeen; ++y)
            titleSeen = at(settings, x, y).r > 200;
    EXPECT_TRUE(titleSeen);

    gui.page = 1;
    gui.selColumn = 2;
    gui.selRow = 5;
    for (int i = 0; i < 25; ++i)
        gui.step();
    // The lists take their drawn row height at their first draw; the step after it places "Load Preset" below.
    gui.draw(target, false);
    gui.step();
    const sf::Image controls = drawAndSave(gui, "options-controls.png");
    EXPECT_EQ(gui.loadPresetButton->y, 236 + 3 * 14 + 2);
    // The first tab (player 1, disabled) and the second (enabled): a nine-slice rim at each corner.
    const sf::Color tab = at(controls, 155 + 2, 32 + 1);
    EXPECT_GT(tab.r, 100);
    // Every action has a slot-0 bind button at x 290; the one of "jump" is under the cursor.
    for (int action = 0; action < ACTION_COUNT; ++action) {
        const sf::Color rim = at(controls, 290 + 1, 83 + 18 * action + 1);
        EXPECT_GT(rim.r + rim.g + rim.b, 200) << action;
    }
    EXPECT_EQ(gui.activeWidget, gui.bindButtons[2 * ACTION_JUMP]);
    // The second binds of the directions are hidden on the keyboard: nothing drawn at x 386.
    const sf::Color hiddenBind = at(controls, 386 + 1, 83 + 1);
    EXPECT_LT(hiddenBind.r + hiddenBind.g + hiddenBind.b, 120);
    ConfigGui::shadersAvailable = previousShaderTest;
}

} // namespace
