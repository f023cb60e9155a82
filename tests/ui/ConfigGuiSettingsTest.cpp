// The options menu's settings page: its layout, every setting written into the settings and read back from
// "config.ini", the effects that a change has at once, and the exit captions.
#include "ui/ConfigGuiTestSupport.h"

#include <functional>

namespace {

// Index of each entry in settingsWidgets.
enum : int { MUSIC = 0, EFFECTS = 1, GAMMA = 2, ZOOM = 3, MINIMAP = 4, SHADER = 8, DEBUG_INFO = 13, BACK = 18 };

TEST_F(ConfigGuiTest, SettingsPageLayoutAndCells)
{
    ASSERT_EQ(gui->settingsWidgets.size(), 20u);
    // The sliders are centred (shifted by 30) on rows 0 to 4; the boxes fill the left column from row 5 to 11,
    // then the right one from row 5 (the row after the last centred widget); "Back" is centred on row 12.
    struct Place {
        int index, x, y;
        std::vector<std::pair<int, int>> cells;
    };
    const std::vector<Place> places = {
        { MUSIC, 238, 52, { { 0, 0 }, { 1, 0 } } },
        { MINIMAP, 238, 132, { { 0, 4 }, { 1, 4 } } },
        { 5, 196, 152, { { 0, 5 } } },
        { 11, 196, 272, { { 0, 11 } } },
        { 12, 376, 152, { { 1, 5 } } },
        { 16, 376, 232, { { 1, 9 } } },
        { 17, 376, 252, { { 1, 10 }, { 1, 11 } } },
        { BACK, 216, 292, { { 0, 12 }, { 1, 12 } } },
    };
    for (const Place& place : places) {
        SCOPED_TRACE(place.index);
        const GuiElement& widget = *gui->settingsWidgets[place.index];
        EXPECT_EQ(widget.x, place.x);
        EXPECT_EQ(widget.y, place.y);
        for (const auto& cell : place.cells)
            EXPECT_EQ(gui->settingsGrid.at(cell), place.index);
    }
    EXPECT_EQ(gui->settingsGrid.size(), 2u * 5 + 7 + 7 + 2);
    const GuiLabel& warning = *gui->shaderWarningLabel;
    EXPECT_EQ(std::make_pair(warning.x, warning.y), std::make_pair(216, 312));
    EXPECT_TRUE(warning.hidden);
}

// Each row: the widget, how the test sets it, and where the value lands in the settings.
struct SettingCase {
    int index;
    float sliderValue; // for sliders
    std::function<float(const Config&)> stored;
    float expected;
};

TEST_F(ConfigGuiTest, EveryValueIsWrittenOnCloseAndReadBack)
{
    config.postProcessingEnabled = false;
    auto flag = [](bool Config::*field) { return [field](const Config& c) { return c.*field ? 1.0f : 0.0f; }; };
    const std::vector<SettingCase> cases = {
        { MUSIC, 0.5f, [](const Config& c) { return c.musicVolume; }, 25.0f },
        { EFFECTS, 1.0f, [](const Config& c) { return c.sfxVolume; }, 100.0f },
        { GAMMA, 1.0f, [](const Config& c) { return c.gamma; }, 2.0f },
        { ZOOM, 0.5f, [](const Config& c) { return c.viewZoom; }, 1.5f },
        { MINIMAP, 0.25f, [](const Config& c) { return c.minimapScale; }, 1.25f },
        { 5, 0, flag(&Config::particlesEnabled), 0.0f },
        { 7, 0, flag(&Config::fullScreen), 1.0f },
        { 9, 0, flag(&Config::useVertexArrays), 0.0f },
        { 10, 0, flag(&Config::verticalSync), 0.0f },
        { 11, 0, flag(&Config::enableMenuToolTips), 0.0f },
        { 12, 0, flag(&Config::enableInGameTooltips), 0.0f },
        { 14, 0, flag(&Config::cumulativeCombatText), 1.0f },
        { 15, 0, flag(&Config::drawNetInformation), 0.0f },
        { 16, 0, flag(&Config::forcePerfectPixelScaling), 1.0f },
        { 17, 0, flag(&Config::supportDirectInput), 1.0f },
    };
    openPage(0);
    ASSERT_EQ(gui->page, 2);
    for (const SettingCase& c : cases) {
        GuiElement& widget = *gui->settingsWidgets[c.index];
        if (widget.kind == GUI_SLIDER)
            static_cast<GuiSlider&>(widget).value = c.sliderValue;
        else
            static_cast<GuiCheckbox&>(widget).checked = c.expected != 0.0f;
    }
    steps();
    for (const SettingCase& c : cases)
        EXPECT_FLOAT_EQ(c.stored(config), c.expected) << "entry " << c.index;
    // A change of the window's look asks the main loop for a resize; DirectInput switches at once.
    EXPECT_TRUE(config.windowChanged);
    EXPECT_TRUE(EJoystick::supportDirectInput);

    // Nothing is saved until the menu closes.
    EXPECT_FALSE(std::filesystem::exists("config/config.ini"));
    gui->toggle();
    ASSERT_TRUE(std::filesystem::exists("config/config.ini"));
    ASSERT_TRUE(std::filesystem::exists("config/input.ini"));

    Config readBack;
    ASSERT_TRUE(readBack.loadIni());
    for (const SettingCase& c : cases)
        EXPECT_FLOAT_EQ(c.stored(readBack), c.expected) << "entry " << c.index;
    // And a menu built on the read settings shows the same values.
    ConfigGui shown(nullptr, readBack, input);
    for (const SettingCase& c : cases) {
        const GuiElement& widget = *shown.settingsWidgets[c.index];
        if (widget.kind == GUI_SLIDER)
            EXPECT_NEAR(static_cast<const GuiSlider&>(widget).value, c.sliderValue, 1e-5f) << "entry " << c.index;
        else
            EXPECT_EQ(static_cast<const GuiCheckbox&>(widget).checked, c.expected != 0.0f) << "entry " << c.index;
    }
}

// The "Show Debug Info" box shows the switch it drives as it is when the page opens (the application object
// points the menu at its switch after building it) and after a language change rebuilt the page; stepping the page
// leaves the switch alone, and only the player's click on the box changes it.
TEST_F(ConfigGuiTest, DebugInfoBoxShowsItsSwitchAndOnlyAClickChangesIt)
{
    for (const bool on : { true, false }) {
        SCOPED_TRACE(on ? "on when opened" : "off when opened");
        gui = std::make_unique<ConfigGui>(nullptr, config, input);
        gui->setPointerSource([this]() { return pointer; });
        pointer = {};
        bool debugInfo = on;
        gui->debugInformation = &debugInfo;
        const auto box = [this]() -> GuiCheckbox& {
            return static_cast<GuiCheckbox&>(*gui->settingsWidgets[DEBUG_INFO]);
        };
        openPage(0);
        ASSERT_EQ(gui->page, 2);
        EXPECT_EQ(debugInfo, on) << "opening and stepping the page";
        EXPECT_EQ(box().checked, on);
        gui->buildPages(); // a language change
        EXPECT_EQ(box().checked, on);
        steps(3);
        EXPECT_EQ(debugInfo, on) << "after a language change";
        click(box());
        EXPECT_EQ(debugInfo, !on) << "the player's click";
        EXPECT_EQ(box().checked, !on);
        steps(3);
        EXPECT_EQ(debugInfo, !on);
    }
}

TEST_F(ConfigGuiTest, ShaderBoxShowsItsWarningAndGatesGamma)
{
    openPage(0);
    auto& shader = static_cast<GuiCheckbox&>(*gui->settingsWidgets[SHADER]);
    ASSERT_FALSE(shader.disabled);
    ASSERT_FALSE(config.postProcessingEnabled);
    EXPECT_TRUE(gui->gammaSlider->disabled);
    for (int row = 0; row < 8; ++row) {
        gui->down();
        steps();
    }
    EXPECT_EQ(gui->activeWidget, &shader);
    steps(); // the settings pass sees the new selection
    EXPECT_FALSE(gui->shaderWarningLabel->hidden);
    pressConfirm();
    EXPECT_TRUE(config.postProcessingEnabled);
    EXPECT_FALSE(gui->gammaSlider->disabled);
    EXPECT_TRUE(config.windowChanged);
    gui->down();
    steps(2);
    EXPECT_TRUE(gui->shaderWarningLabel->hidden);

    // Without shader support the box is disabled and post-processing and gamma are off for good.
    ConfigGui::shadersAvailable = [] { return false; };
    config.postProcessingEnabled = true;
    ConfigGui plain(nullptr, config, input);
    EXPECT_TRUE(plain.settingsWidgets[SHADER]->disabled);
    EXPECT_FALSE(config.postProcessingEnabled);
    EXPECT_TRUE(plain.gammaSlider->disabled);
}

TEST_F(ConfigGuiTest, ExitCaptionsFollowWhereTheMenuWasOpened)
{
    struct Case {
        bool networked, title, online, beforeFirstLevel;
        std::string caption;
        bool exitDisabled, creditsDisabled;
    };
    const std::vector<Case> cases = {
        { false, true, false, true, "Exit to Main Menu", true, false },
        { false, false, true, false, "Exit to Main Menu", false, true },
        { true, false, false, false, "Disconnect from Game", false, true },
        { false, false, false, true, "Exit to Main Menu", false, true },
        { false, false, false, false, "Exit to Character Select", false, true },
    };
    // Closed, the menu ignores the call.
    gui->updateExitButtonText(true, false, false, false);
    EXPECT_FALSE(gui->networked);
    openMenu();
    for (const Case& c : cases) {
        gui->updateExitButtonText(c.networked, c.title, c.online, c.beforeFirstLevel);
        EXPECT_EQ(gui->exitToMainMenuButton->label, c.caption);
        EXPECT_EQ(gui->exitToMainMenuButton->disabled, c.exitDisabled) << c.caption;
        EXPECT_EQ(gui->viewCreditsButton->disabled, c.creditsDisabled) << c.caption;
        EXPECT_EQ(gui->networked, c.networked);
    }
}

} // namespace
