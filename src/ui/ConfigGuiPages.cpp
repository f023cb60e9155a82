// The options menu's pages: building them, the settings table and what each setting does when it changes,
// and the captions of the exit confirmation.
#include "ui/ConfigGui.h"

#include "base/Log.h"
#include "base/Random.h"
#include "base/Translation.h"
#include "input/Config.h"
#include "input/EJoystick.h"
#include "input/Input.h"
#include "resources/ResourceManager.h"
#include "ui/WidgetButton.h"
#include "ui/WidgetChoice.h"
#include "ui/WidgetText.h"

#include <SFML/Graphics/RenderWindow.hpp>
#include <SFML/Graphics/Shader.hpp>
#include <SFML/Window/Mouse.hpp>

#include <cmath>

namespace {

// The two-column layout of the settings page.
constexpr int SETTINGS_CENTRE_X = 256;
// Row r of the settings page sits at y = SETTINGS_TOP_Y + SETTINGS_ROW_PITCH * r, so row 5 is at
// 52 + 100 = 152.
constexpr int SETTINGS_TOP_Y = 52;
constexpr int SETTINGS_LEFT_X = 196;
constexpr int SETTINGS_RIGHT_X = 376;
constexpr int SETTINGS_ROW_PITCH = 20;
// Once the left column has filled rows up to this count, placeSettingsWidget moves on to the right
// column.
constexpr int SETTINGS_COLUMN_ROWS = 12;

// Index of each entry of the settings page in settingsWidgets.
enum SettingsEntry : int {
    // These values must follow the order in which buildPages adds the settings widgets, because
    // stepSettings picks the setting by the widget's index. Inserting or moving an entry in one
    // place without the other would make a box or slider change the wrong setting.
    MUSIC_VOLUME = 0,
    EFFECTS_VOLUME,
    GAMMA,
    ZOOM,
    MINIMAP_SCALE,
    PARTICLES,
    LOAD_FROM_ARCHIVE,
    FULL_SCREEN,
    ENABLE_SHADER,
    VERTEX_ARRAYS,
    VERTICAL_SYNC,
    MENU_TOOLTIPS,
    IN_GAME_TOOLTIPS,
    DEBUG_INFO,
    CUMULATIVE_COMBAT_NUMBERS,
    NETWORK_INFORMATION,
    PIXEL_PERFECT_SCALING,
    DIRECT_INPUT,
    SETTINGS_BACK,
    SHADER_WARNING,
};

// stepSettings plays one of these at random when the effects slider moves, so the new volume can
// be heard.
const char* const VOLUME_TEST_SOUNDS[4]
    = { "player/gold_get1.wav", "player/drink_potion1.wav", "player/hurt1.wav", "player/blade_hit1.wav" };

std::unique_ptr<GuiButton> styledButton(int x, int y, int w, int h, const std::string& caption)
{
    return std::make_unique<GuiButton>(x, y, w, h, true, caption, "");
}

// The stored volume (0 to 100) shown on a slider, and back.
float volumeToSlider(float volume)
{
    // The square root gives the quiet end more of the slider's travel: a stored volume of 25 is
    // shown at 0.5, halfway along. Clamping negative volumes to zero keeps sqrt from returning
    // NaN.
    return std::sqrt(std::max(0.0f, volume) / 100.0f);
}
float sliderToVolume(float value)
{
    // Exact inverse of volumeToSlider apart from rounding: 0.5 * 100 * 0.5 gives 25 again. The two
    // have to change together, since stepSettings writes the slider's value back to the config on
    // each pass.
    return value * 100.0f * value;
}

bool multimediaShadersAvailable() { return sf::Shader::isAvailable(); }

} // namespace

// buildPages asks through this pointer whether shaders can be used, so the check can be replaced
// without touching the page code. A replacement has to be set before the pages are built to have
// an effect on them.
bool (*ConfigGui::shadersAvailable)() = multimediaShadersAvailable;

// Only the addresses of config and input are kept, so both must outlive this object. The window
// may be null: the view then falls back to 640 by 360, and code that needs the window skips its
// work.
ConfigGui::ConfigGui(sf::RenderWindow* window, Config& config, Input& input)
    : window(window)
    , view(window ? window->getDefaultView() : sf::View(sf::FloatRect(0.0f, 0.0f, 640.0f, 360.0f)))
    , config(&config)
    , input(&input)
    , cursor(139.0f, 110.0f)
{
    // The callback captures this and reads the member through this->window, because the plain name
    // would mean the constructor's parameter. Without a window it returns a default PointerState.
    pointerSource = [this]() {
        PointerState state;
        if (this->window == nullptr)
            return state;
        state.pixel = sf::Mouse::getPosition(*this->window);
        state.leftHeld = sf::Mouse::isButtonPressed(sf::Mouse::Left);
        state.rightHeld = sf::Mouse::isButtonPressed(sf::Mouse::Right);
        return state;
    };
    buildPages();
    selectPlayer(0);
}

ConfigGui::~ConfigGui() = default;

// Empties all pages ahead of a rebuild. The raw pointers and the grids refer to widgets owned by
// the vectors and the exit window, so they are dropped along with their owners; one left behind
// would point at a destroyed widget.
void ConfigGui::clearPages()
{
    activeWidget = nullptr;
    cursor.target = nullptr;
    mainButtons.clear();
    settingsWidgets.clear();
    controlsWidgets.clear();
    exitWindow.reset();
    settingsGrid.clear();
    controlsGrid.clear();
    bindButtons.clear();
    playerTabs.clear();
    altBindButtons.clear();
    exitButton = viewCreditsButton = exitGameButton = exitToMainMenuButton = cancelButton = nullptr;
    gammaSlider = zoomSlider = nullptr;
    shaderWarningLabel = nullptr;
    deviceSelect = presetSelect = nullptr;
    inputDevicesLabel = presetLabel = nullptr;
    playerEnabledBox = nullptr;
    loadPresetButton = rebindButton = controlsBackButton = nullptr;
}

// Appends a widget to the settings page and, when placed is true, gives it a position and its
// cells in settingsGrid. The grid is keyed by column and row and holds indices into
// settingsWidgets. The returned pointer stays valid as the vector grows, because only the owning
// pointers move, not the widgets.
GuiElement* ConfigGui::placeSettingsWidget(std::unique_ptr<GuiElement> widget, bool centred, bool placed, int rows)
{
    GuiElement* raw = widget.get();
    // Taken before push_back, so it is the index the widget is about to receive.
    const int index = static_cast<int>(settingsWidgets.size());
    if (placed) {
        if (centred) {
            // A centred widget fills both columns of its row, so a lookup from either column finds
            // it.
            settingsGrid[{ 0, layoutRow }] = index;
            settingsGrid[{ 1, layoutRow }] = index;
            // Remembers the last centred row, so that the right column can start just below the
            // sliders.
            layoutCentredRow = layoutRow;
            // An 80 wide button lands at 256 - 40 = 216; sliders are shifted a further 30 to the
            // right.
            raw->x = SETTINGS_CENTRE_X - raw->width / 2 + (raw->kind == GUI_SLIDER ? 30 : 0);
        } else {
            settingsGrid[{ layoutColumn, layoutRow }] = index;
            // A widget two rows high also claims the cell below it, leaving no hole in the grid.
            if (rows >= 2)
                settingsGrid[{ layoutColumn, layoutRow + 1 }] = index;
            raw->x = layoutColumn == 0 ? SETTINGS_LEFT_X : SETTINGS_RIGHT_X;
        }
        raw->y = SETTINGS_TOP_Y + SETTINGS_ROW_PITCH * layoutRow;
        layoutRow += rows;
        // With five sliders in rows 0 to 4, seven boxes fill rows 5 to 11 on the left. The row
        // counter then reaches 12, and the next box starts the right column at row 4 + 1 = 5.
        if (layoutRow >= SETTINGS_COLUMN_ROWS && layoutColumn == 0) {
            layoutColumn = 1;
            layoutRow = layoutCentredRow + 1;
        }
    }
    settingsWidgets.push_back(std::move(widget));
    return raw;
}

// Maps a grid cell to the widget added last to controlsWidgets, so it has to be called straight
// after that widget is pushed and before the next one. Several calls in a row let one widget cover
// several cells.
void ConfigGui::addControlsCell(int column, int row)
{
    if (!controlsWidgets.empty())
        controlsGrid[{ column, row }] = static_cast<int>(controlsWidgets.size()) - 1;
}

// Throws away all widgets and creates them again from the current config and input state.
// debugInformation must point at a valid flag by now, and input needs at least one controller, as
// both are read here.
void ConfigGui::buildPages()
{
    // Read before clearPages destroys the window, so that an open exit confirmation stays open
    // across a rebuild.
    const bool exitWindowShown = exitWindow && !exitWindow->hidden;
    clearPages();
    directionLatch.reset();

    // The main page.
    const int mainYs[6] = { 92, 112, 132, 152, 172, 192 };
    const std::string mainCaptions[6] = { translate("Settings"), translate("Controls"), translate("Unlocks"),
        translate("View Credits"), translate("Exit"), translate("Return") };
    for (int i = 0; i < 6; ++i) {
        auto button = styledButton(196, mainYs[i], 120, 16, mainCaptions[i]);
        // The indices 3 and 4 refer to the order of mainCaptions, so reordering the captions means
        // changing them too.
        if (i == 3)
            viewCreditsButton = button.get();
        if (i == 4)
            exitButton = button.get();
        mainButtons.push_back(std::move(button));
    }

    // The exit confirmation.
    exitWindow = std::make_unique<GuiWindow>(196, 142, 140, 140);
    exitWindow->framed = false;
    exitWindow->hidden = !exitWindowShown;
    exitGameButton = exitWindow->addChild(styledButton(196, 92, 120, 16, translate("Exit Game")));
    exitToMainMenuButton = exitWindow->addChild(styledButton(196, 112, 120, 16, translate("Exit to Main Menu")));
    exitToMainMenuButton->disabled = true;
    cancelButton = exitWindow->addChild(styledButton(196, 132, 120, 16, translate("Cancel")));

    // The settings page, in the order of SettingsEntry.
    layoutRow = layoutColumn = layoutCentredRow = 0;
    Config& c = *config;
    auto slider = [&](const std::string& label, float value) {
        return static_cast<GuiSlider*>(
            placeSettingsWidget(std::make_unique<GuiSlider>(0, 0, label, value), true, true, 1));
    };
    auto box = [&](const std::string& label, bool checked, int rows = 1) {
        return static_cast<GuiCheckbox*>(
            placeSettingsWidget(std::make_unique<GuiCheckbox>(0, 0, checked, label, ""), false, true, rows));
    };
    slider(translate("Music Volume"), volumeToSlider(c.musicVolume));
    slider(translate("Effects Volume"), volumeToSlider(c.sfxVolume));
    // Gamma, zoom and minimap scale are shown as their distance from 1, so a gamma of 1.4 puts the
    // slider at 0.4. stepSettings adds the 1 back.
    gammaSlider = slider(translate("Gamma Correction"), c.gamma - 1.0f);
    zoomSlider = slider(translate("Zoom"), c.viewZoom - 1.0f);
    slider(translate("Minimap Scale"), c.minimapScale - 1.0f);
    box(translate("Particles"), c.particlesEnabled);
    GuiCheckbox* archiveBox = box(translate("Load from Archive"), c.loadFromArchive);
    box(translate("Fullscreen"), c.fullScreen);
    GuiCheckbox* shaderBox = box(translate("Enable Shader"), c.postProcessingEnabled);
    box(translate("Use Vertex Arrays"), c.useVertexArrays);
    box(translate("Enable Vertical Sync"), c.verticalSync);
    box(translate("Menu Tooltips"), c.enableMenuToolTips);
    box(translate("In-Game Tooltips"), c.enableInGameTooltips);
    box(translate("Show Debug Info"), *debugInformation);
    // Starts in step with the new box, so the first stepSettings pass doesn't mistake the initial
    // state for a click.
    debugInformationShown = *debugInformation;
    box(translate("Cumulative Combat Numbers"), c.cumulativeCombatText);
    box(translate("Show Network Information"), c.drawNetInformation);
    box(translate("Pixel-perfect Scaling"), c.forcePerfectPixelScaling);
    // Taking rows 10 and 11 makes the right column end level with the left, which puts the Back
    // button alone in row 12, at y = 52 + 240 = 292.
    box(translate("DirectInput Support"), c.supportDirectInput, 2);
    GuiElement* back = placeSettingsWidget(
        styledButton(0, 0, 80, 16, translateInContext("Back to the previous menu", "Back")), true, true, 1);
    auto warning = std::make_unique<GuiLabel>(
        translate("Warning: Enabling shader may cause issues on some machines."), back->x, back->y + 20);
    warning->textColor = sf::Color(255, 255, 255, 170);
    warning->hidden = true;
    // Not placed in the grid and positioned by hand 20 below the Back button, but still added to
    // settingsWidgets, where its index matches SHADER_WARNING.
    shaderWarningLabel = static_cast<GuiLabel*>(placeSettingsWidget(std::move(warning), false, false, 1));

    archiveBox->disabled = true;
    // The setting and its box are both cleared: if the box stayed checked, stepSettings would copy
    // it into the config and turn the shader on again.
    if (!shadersAvailable()) {
        c.postProcessingEnabled = false;
        shaderBox->checked = false;
        shaderBox->disabled = true;
    }
    // Gamma can only be adjusted while post-processing is on; stepSettings applies the same rule
    // when the shader box is toggled.
    if (!c.postProcessingEnabled)
        gammaSlider->disabled = true;

    // The controls page.
    for (int i = 0; i < 4; ++i) {
        controlsWidgets.push_back(styledButton(43 + 112 * i, 32, 90, 23,
            formatText(translateInContext("Player 1", "Player {1}"), { std::to_string(i + 1) })));
        playerTabs.push_back(static_cast<GuiButton*>(controlsWidgets.back().get()));
        addControlsCell(i, 0);
    }
    // at() throws if there is no controller, so an empty list fails here rather than reading past
    // its end.
    const InputController& first = input->controllers.at(0);
    auto enabledBox = std::make_unique<GuiCheckbox>(40, 83, first.enabled, translate("  Player Enabled"), "");
    enabledBox->labelRight = true;
    playerEnabledBox = enabledBox.get();
    controlsWidgets.push_back(std::move(enabledBox));
    addControlsCell(0, 1);
    addControlsCell(1, 1);

    auto devicesLabel = std::make_unique<GuiLabel>(translate("Input Devices"), 40, 103);
    inputDevicesLabel = devicesLabel.get();
    controlsWidgets.push_back(std::move(devicesLabel));

    auto devices = std::make_unique<GuiSelect>(40, 116);
    deviceSelect = devices.get();
    controlsWidgets.push_back(std::move(devices));
    // The left-hand widgets span several grid rows because the bind buttons beside them are only
    // 18 apart. The device list covers rows 2 to 9 and the preset list rows 10 to 12, so a move
    // left from any of those rows has a target.
    for (int r = 2; r <= 9; ++r) {
        addControlsCell(0, r);
        addControlsCell(1, r);
    }

    auto presetsLabel = std::make_unique<GuiLabel>("", 40, 223);
    presetLabel = presetsLabel.get();
    controlsWidgets.push_back(std::move(presetsLabel));

    auto presets = std::make_unique<GuiSelect>(40, 236);
    presetSelect = presets.get();
    controlsWidgets.push_back(std::move(presets));
    for (int r = 10; r <= 12; ++r) {
        addControlsCell(0, r);
        addControlsCell(1, r);
    }

    std::vector<std::string> deviceNames;
    for (const InputDevice& device : input->devices)
        deviceNames.push_back(device.name);
    // The options keep the order of input->devices, so an option's index is also the device's
    // index.
    deviceSelect->setOptions(deviceNames);
    // From here each action adds three widgets: its label, then its two bind buttons. Action i
    // therefore has its label at firstBindIndex + 3 * i and its buttons at the two indices after
    // that.
    firstBindIndex = static_cast<int>(controlsWidgets.size());

    for (int i = 0; i < ACTION_COUNT; ++i) {
        const int y = 83 + 18 * i;
        // The names held by input are used only when there is one for each action; otherwise the
        // index could run past the end of the list, so the built-in display name is taken.
        const std::string name = static_cast<int>(input->actionNames.size()) == ACTION_COUNT
            ? input->actionNames[i]
            : Input::getActionDisplayName(i);
        auto label = std::make_unique<GuiLabel>(name, 280, y + 1);
        label->rightAligned = true;
        controlsWidgets.push_back(std::move(label));

        GuiButton* pair[2] = {};
        for (int slot = 0; slot < 2; ++slot) {
            auto bind
                = styledButton(slot == 0 ? 290 : 386, y, 60, 17, input->getBindText(controlsPlayer, i, slot == 1));
            bind->textColor = sf::Color::White;
            pair[slot] = bind.get();
            // Both slots are stored even when the second is hidden, so slot s of action i is
            // always at bindButtons[2 * i + s].
            bindButtons.push_back(bind.get());
            controlsWidgets.push_back(std::move(bind));
        }
        // The two buttons were pushed last, so the first of them is two before the end.
        const int slot0Index = static_cast<int>(controlsWidgets.size()) - 2;
        // Only the first four actions offer a second binding. For the others the second button
        // still exists but is hidden, and both grid columns lead to the first button, so a hidden
        // one can't be reached through the grid.
        if (i <= 3) {
            altBindButtons.push_back(pair[1]);
            controlsGrid[{ 2, i + 1 }] = slot0Index;
            controlsGrid[{ 3, i + 1 }] = slot0Index + 1;
        } else {
            pair[1]->hidden = true;
            controlsGrid[{ 2, i + 1 }] = slot0Index;
            controlsGrid[{ 3, i + 1 }] = slot0Index;
        }
    }

    controlsWidgets.push_back(styledButton(40, 297, 80, 16, translate("Load Preset")));
    loadPresetButton = static_cast<GuiButton*>(controlsWidgets.back().get());
    addControlsCell(0, 13);
    addControlsCell(1, 13);
    controlsWidgets.push_back(styledButton(40, 317, 80, 16, translate("Rebind All")));
    rebindButton = static_cast<GuiButton*>(controlsWidgets.back().get());
    addControlsCell(0, 14);
    addControlsCell(1, 14);
    controlsWidgets.push_back(styledButton(40, 337, 80, 16, translateInContext("Back to the previous menu", "Back")));
    controlsBackButton = static_cast<GuiButton*>(controlsWidgets.back().get());
    addControlsCell(0, 15);
    addControlsCell(1, 15);
    // This label gets no grid cell and starts hidden.
    auto shared = std::make_unique<GuiLabel>(translate("Keys in red are also another player's keys."), 130, 340);
    shared->textColor = SHARED_KEY_COLOR;
    shared->hidden = true;
    sharedKeysLabel = shared.get();
    controlsWidgets.push_back(std::move(shared));
}

// Compares each widget with its setting and applies the differences. There are no change
// callbacks: the widgets hold the wanted state, so a setting altered elsewhere is overwritten from
// its widget here, except for the debug information.
void ConfigGui::stepSettings()
{
    Config& c = *config;
    for (size_t i = 0; i < settingsWidgets.size(); ++i) {
        GuiElement& widget = *settingsWidgets[i];
        updateHover(widget);
        widget.mouseMove(static_cast<int>(mouseX), static_cast<int>(mouseY));

        if (widget.kind == GUI_BUTTON) {
            // The Back button is the only button on this page, so a click needs no check of the
            // index.
            if (static_cast<GuiButton&>(widget).wasClicked()) {
                page = 0;
                pageDelay = 10;
            }
            continue;
        }
        if (widget.kind == GUI_SLIDER) {
            auto& slider = static_cast<GuiSlider&>(widget);
            const float value = slider.value;
            switch (i) {
            case MUSIC_VOLUME:
                c.musicVolume = sliderToVolume(value);
                // Passed on at each pass, whether or not the slider has moved.
                ResourceManager::setMusicVolume(c.musicVolume);
                break;
            case EFFECTS_VOLUME:
                c.sfxVolume = sliderToVolume(value);
                ResourceManager::setEffectsVolume(c.sfxVolume);
                // Clearing the flag limits this to one test sound per change. The volume has
                // already been set above, so the sound plays at the new level.
                if (slider.changed) {
                    slider.changed = false;
                    ResourceManager::playSound(VOLUME_TEST_SOUNDS[randomInt() % 4]);
                }
                break;
            case GAMMA:
                // The comparison keeps updateGamma from running on passes where the slider hasn't
                // moved.
                if (value + 1.0f != c.gamma) {
                    c.gamma = value + 1.0f;
                    c.updateGamma();
                }
                break;
            case ZOOM:
                if (value + 1.0f != c.viewZoom)
                    c.viewZoom = value + 1.0f;
                break;
            case MINIMAP_SCALE:
                if (value + 1.0f != c.minimapScale)
                    c.minimapScale = value + 1.0f;
                break;
            default:
                break;
            }
            continue;
        }
        // Labels, such as the shader warning, have no setting behind them.
        if (widget.kind != GUI_CHECKBOX)
            continue;
        const bool checked = static_cast<GuiCheckbox&>(widget).checked;
        // Copies the box into a setting when they differ; true when it did.
        auto copy = [checked](bool& setting) {
            if (setting == checked)
                return false;
            setting = checked;
            return true;
        };
        switch (i) {
        case PARTICLES:
            c.particlesEnabled = checked;
            break;
        case LOAD_FROM_ARCHIVE:
            c.loadFromArchive = checked;
            break;
        case FULL_SCREEN:
            // copy has already stored the new value when updateWindowSize runs, so the window is
            // sized for the mode just chosen.
            if (copy(c.fullScreen)) {
                if (window)
                    c.updateWindowSize(*window);
                c.windowChanged = true;
            }
            break;
        case ENABLE_SHADER:
            if (shaderWarningLabel)
                shaderWarningLabel->hidden = activeWidget != &widget;
            if (copy(c.postProcessingEnabled)) {
                gammaSlider->disabled = !c.postProcessingEnabled;
                c.windowChanged = true;
            }
            break;
        case VERTEX_ARRAYS:
            if (copy(c.useVertexArrays)) {
                LOG(L_DEBUG) << (checked ? "vertex arrays enabled" : "vertex arrays disabled");
            }
            break;
        case VERTICAL_SYNC:
            if (copy(c.verticalSync)) {
                LOG(L_DEBUG) << (checked ? "vsync enabled" : "vsync disabled");
                if (window)
                    window->setVerticalSyncEnabled(checked);
            }
            break;
        case MENU_TOOLTIPS:
            if (copy(c.enableMenuToolTips)) {
                LOG(L_DEBUG) << (checked ? "menu tooltips enabled" : "menu tooltips disabled");
            }
            break;
        case IN_GAME_TOOLTIPS:
            if (copy(c.enableInGameTooltips)) {
                LOG(L_DEBUG) << (checked ? "in-game tooltips enabled" : "in-game tooltips disabled");
            }
            break;
        case DEBUG_INFO: {
            // Only the player's click or confirm on the box switches the debug information; otherwise the box
            // shows it as it is (it may have been switched elsewhere, or pointed at another switch).
            auto& debugBox = static_cast<GuiCheckbox&>(widget);
            // debugInformationShown is the box's state after the previous pass. If it was off and
            // the box is now on, the player switched it, and the flag is set. If the box still
            // matches but the flag was turned on elsewhere, the box follows the flag instead.
            if (debugBox.checked != debugInformationShown)
                *debugInformation = debugBox.checked;
            else
                debugBox.checked = *debugInformation;
            // Stored last in both cases, so a box that has just followed the flag doesn't look
            // like a click on the next pass.
            debugInformationShown = debugBox.checked;
            break;
        }
        case CUMULATIVE_COMBAT_NUMBERS:
            copy(c.cumulativeCombatText);
            break;
        case NETWORK_INFORMATION:
            copy(c.drawNetInformation);
            break;
        case PIXEL_PERFECT_SCALING:
            if (copy(c.forcePerfectPixelScaling))
                c.windowChanged = true;
            break;
        case DIRECT_INPUT:
            if (copy(c.supportDirectInput))
                EJoystick::supportDirectInput = checked;
            break;
        default:
            break;
        }
    }
}

// Sets the caption and availability of the exit and credits buttons for the current situation. It
// does nothing while the menu is closed, so it has to be called again once the menu is open.
void ConfigGui::updateExitButtonText(
    bool networkedGame, bool titleScreenActive, bool onlineMenuOpen, bool beforeFirstLevel)
{
    if (!open)
        return;
    networked = networkedGame;
    // The online menu is tested first and wins over the title screen: with both true, leaving to
    // the main menu is possible and the credits are not.
    if (onlineMenuOpen) {
        viewCreditsButton->disabled = true;
        exitToMainMenuButton->label = translate("Exit to Main Menu");
        exitToMainMenuButton->disabled = false;
    } else if (titleScreenActive) {
        viewCreditsButton->disabled = false;
        exitToMainMenuButton->label = translate("Exit to Main Menu");
        // On the title screen there is nothing to go back to, so the button is greyed out.
        exitToMainMenuButton->disabled = true;
    } else {
        viewCreditsButton->disabled = true;
        exitToMainMenuButton->disabled = false;
        // A networked game takes precedence over beforeFirstLevel: with both true, the caption is
        // the one for disconnecting.
        if (networkedGame)
            exitToMainMenuButton->label = translate("Disconnect from Game");
        else if (beforeFirstLevel)
            exitToMainMenuButton->label = translate("Exit to Main Menu");
        else
            exitToMainMenuButton->label = translate("Exit to Character Select");
    }
}
