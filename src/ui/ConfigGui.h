#pragma once

#include "ui/Widget.h"

#include <SFML/Graphics/View.hpp>
#include <SFML/System/Vector2.hpp>

#include <bitset>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class Config;
class GuiButton;
class GuiCheckbox;
class GuiLabel;
class GuiSelect;
class GuiSlider;
class Input;
class InputController;
namespace sf {
class RenderTarget;
class RenderWindow;
} // namespace sf

// The colour of a key that another player also has, on the controls page.
inline const sf::Color SHARED_KEY_COLOR(255, 110, 90, 255);

// The options and pause menu: a main page of six buttons with an exit confirmation, the settings page
// (sliders and boxes that edit Config in place), the controls page (per-player binds, device and preset,
// rebinding) and the unlocks page (shown by the application object as the unlock cards).
//
// The application object owns one for its whole life and, on the main thread, each step calls
// updateExitButtonText then step while isOpen holds, forwards the directions (left, right, up, down) and the
// confirm actions (activate) of every controller slot while the page is not 3, forwards mouse buttons
// (mouseButton), draws it while isOpen holds, and reads the request flags. The menu's coordinates are its own:
// the application object keeps `view` centred on (256, 180), at least 640 x 360 units visible.
class ConfigGui {
public:
    // Where step reads the pointer: its window pixel position and whether the left and right buttons are held.
    struct PointerState {
        sf::Vector2i pixel { 0, 0 };
        bool leftHeld = false;
        bool rightHeld = false;
    };
    using PointerSource = std::function<PointerState()>;

    // window may be null (tests): the view is then 640 x 360 from (0, 0), the pointer stays at (0, 0) unless a
    // pointer source is given, and nothing touches a window (vertical sync, full screen). Builds the pages
    // and shows player 1 on the controls page.
    ConfigGui(sf::RenderWindow* window, Config& config, Input& input);
    ~ConfigGui();
    ConfigGui(const ConfigGui&) = delete;
    ConfigGui& operator=(const ConfigGui&) = delete;

    // ---- Called by the application object ------------------------------------------------------------
    // Opens a closed menu (on "Return", with a fade) or closes an open one, saving "config.ini" and
    // "input.ini". Does nothing while a fade runs, nor closes while the shown player is rebinding.
    void toggle();
    // The pause key on the settings or the controls page: back to the main page, as the page's "Back" does
    // (not while a fade runs or the shown player is rebinding). False, changing nothing, on any other page.
    bool backToMainPage();
    // Open, or still fading out: step and draw while this holds.
    bool isOpen() const { return open || closeDelay > 0; }
    // One step of the menu: fades, pointer, the current page's pass, selection and cursor.
    void step();
    // Directions, each at most once per step however many controllers press it.
    void left();
    void right();
    void up();
    void down();
    // A confirm action pressed (true) or released on any slot: to `activeWidget`, only outside fades.
    void activate(bool pressed);
    // A mouse button went down or up: to the widgets of the current page under the pointer (only the exit
    // window while it is shown; nothing on page 3).
    void mouseButton(bool pressed, bool leftButton);
    // Draws the menu; paused shows "PAUSED" over the main page.
    void draw(sf::RenderTarget& target, bool paused);
    // Rewrites the exit and credits buttons for where the menu was opened. Nothing while closed.
    void updateExitButtonText(bool networked, bool titleScreenActive, bool onlineMenuOpen, bool beforeFirstLevel);
    // (Re)creates every page in the current language, keeping the exit window's visibility.
    void buildPages();
    // Deletes every widget and empties the lists, grids and reference lists.
    void clearPages();
    // Replaces where step reads the pointer (tests); the default reads the real mouse over the window.
    void setPointerSource(PointerSource source) { pointerSource = std::move(source); }

    // ---- Building ----------------------------------------------------------------------------------
    // Appends a settings widget; when placed it gets its place in the two-column layout and its grid cells.
    GuiElement* placeSettingsWidget(std::unique_ptr<GuiElement> widget, bool centred, bool placed, int rows);
    // Enters the last widget of controlsWidgets into controlsGrid at (column, row).
    void addControlsCell(int column, int row);

    // ---- Page passes and helpers -------------------------------------------------------------------
    void stepMainPage();
    void stepSettings();
    void stepControls();
    // Hover test of one widget against the pointer; sets mouseOverWidget when it is under it.
    void updateHover(GuiElement& widget);
    void updateControlsEnabled();
    // Refreshes the device and preset lists; with reselect marks the shown player's device.
    void updateInputSelection(bool reselect);
    // Makes the device entry (index into the input layer's device list) the shown player's device.
    void selectDevice(int entry);
    // Shows another player's binds, ending the previous player's rebinding.
    void selectPlayer(int index);
    // The index the current page's grid names at the selection; 0 for a cell outside the grid.
    int getSelectedIndex() const;
    void drawTitle(sf::RenderTarget& target, const std::string& title, float y);
    // The controller record of controlsPlayer.
    InputController& controlsController();

    // Whether the graphics system offers shaders; the multimedia library's test unless replaced (tests).
    static bool (*shadersAvailable)();

    // ---- State --------------------------------------------------------------------------------------
    // Requests raised by the exit confirmation; the application object acts on them (and clears the first).
    bool exitToMainMenuRequested = false;
    bool exitGameRequested = false;
    sf::RenderWindow* window; // not owned, may be null
    sf::View view;
    Config* config;
    Input* input;
    std::bitset<4> directionLatch; // left 1, right 2, up 4, down 8; cleared every step
    bool open = false;
    bool networked = false; // last value given to updateExitButtonText
    int32_t openDelay = 0; // steps of the fades, 0 to 10
    int32_t closeDelay = 0;
    int32_t pageDelay = 0;
    int32_t page = 0; // 0 main, 1 controls, 2 settings, 3 unlocks (the application object shows the cards)
    float mouseX = 0.0f; // the pointer in view coordinates
    float mouseY = 0.0f;
    int32_t mouseIdleSteps = 70;
    // Set when the menu opens: the pointer's place at the first step counts as where it rests, not as a move, so
    // the widget that happens to lie under a still pointer is not chosen.
    bool pointerUnseen = false;
    int32_t selColumn = 0;
    int32_t selRow = 0;
    GuiCursor cursor;

    // Main page.
    GuiButton* exitButton = nullptr;
    GuiButton* viewCreditsButton = nullptr;
    std::unique_ptr<GuiWindow> exitWindow;
    GuiButton* exitGameButton = nullptr;
    GuiButton* exitToMainMenuButton = nullptr;
    GuiButton* cancelButton = nullptr;
    std::vector<std::unique_ptr<GuiElement>> mainButtons;

    // Settings page, in the order of the settings table.
    std::vector<std::unique_ptr<GuiElement>> settingsWidgets;
    std::map<std::pair<int, int>, int> settingsGrid; // (column, row) -> index into settingsWidgets
    GuiSlider* gammaSlider = nullptr;
    GuiSlider* zoomSlider = nullptr;
    GuiLabel* shaderWarningLabel = nullptr;

    // Controls page.
    std::vector<std::unique_ptr<GuiElement>> controlsWidgets;
    std::map<std::pair<int, int>, int> controlsGrid; // (column, row) -> index into controlsWidgets
    std::vector<GuiButton*> playerTabs;
    std::vector<GuiButton*> bindButtons; // two per action: slot 0, then slot 1
    std::vector<GuiButton*> altBindButtons; // the slot-1 buttons of actions 0 to 3
    int32_t firstBindIndex = 0; // index in controlsWidgets of the first action label
    GuiSelect* deviceSelect = nullptr;
    GuiSelect* presetSelect = nullptr;
    std::vector<int32_t> presetProfileIndexes; // per option of presetSelect, its input profile
    GuiLabel* inputDevicesLabel = nullptr;
    GuiLabel* presetLabel = nullptr;
    GuiCheckbox* playerEnabledBox = nullptr;
    GuiButton* loadPresetButton = nullptr;
    GuiButton* rebindButton = nullptr;
    GuiButton* controlsBackButton = nullptr;
    // Shown while a key of the shown player is also one of another enabled keyboard player's keys; those keys'
    // buttons are drawn in its colour.
    GuiLabel* sharedKeysLabel = nullptr;
    int32_t controlsPlayer = 0;

    GuiElement* activeWidget = nullptr; // under the selection; may be null
    bool controllerMode = false; // the mouse has been idle for more than 10 steps
    bool mouseOverWidget = false;
    // "View Credits" was chosen; the application object clears it and runs the credits.
    bool creditsRequested = false;
    // The debug-information switch of the settings page ("Show Debug Info"); not saved. Points at
    // ownDebugInformation unless the application object points it at its own switch. The box shows the switch
    // as it is and changes it only when the player changes the box.
    bool* debugInformation = &ownDebugInformation;
    bool ownDebugInformation = false;
    // What the box showed after the last settings step (or when it was built).
    bool debugInformationShown = false;

private:
    // The widget list of the current page; null on page 3 and while the exit window is shown.
    std::vector<std::unique_ptr<GuiElement>>* currentList();

    PointerSource pointerSource;
    float drawAlpha = 1.0f; // the fade of the frame being drawn
    bool leftHeld = false;
    bool rightHeld = false;
    // placeSettingsWidget's running layout.
    int32_t layoutRow = 0;
    int32_t layoutColumn = 0;
    int32_t layoutCentredRow = 0;
};
