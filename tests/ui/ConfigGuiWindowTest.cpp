// The options menu drawn: its settings page and its controls page, each into a 640 x 360 texture through the
// menu's own view as the application object sets it, with sheets and a font made by the test. The pictures are
// saved beside the run folder ("options-settings.png", "options-controls.png") for a look; a few pixels are
// checked.
#include "support/MenuSheetsFixture.h"
#include "support/WindowPictures.h"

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

class ConfigGuiWindowTest : public MenuSheetsFixture {
protected:
    void SetUp() override
    {
        MenuSheetsFixture::SetUp();
        if (IsSkipped())
            return;
        ASSERT_NO_FATAL_FAILURE(loadMenuSheets(true, false));
        ASSERT_TRUE(target.create(640, 360));
        input.createBuiltInProfiles();
        config.musicVolume = 25.0f; // the slider's knob at half way
    }

    // Draws the menu as the application object does and saves the picture.
    sf::Image drawAndSave(ConfigGui& gui, const std::string& name)
    {
        target.clear(sf::Color(0, 0, 0));
        gui.draw(target, false);
        target.display();
        sf::Image image = target.getTexture().copyToImage();
        EXPECT_TRUE(saveGoldenPicture(image, name));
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
