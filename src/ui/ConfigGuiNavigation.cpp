// The options menu's behaviour: opening and closing, the step with its pointer and selection, the
// directional moves over the page grids, the main page and its exit confirmation, and the controls page with
// devices, presets and rebinding.
#include "ui/ConfigGui.h"

#include "base/Log.h"
#include "input/Config.h"
#include "input/Input.h"
#include "platform/Steam.h"
#include "ui/WidgetButton.h"
#include "ui/WidgetChoice.h"
#include "ui/WidgetText.h"

#include <SFML/Graphics/RenderWindow.hpp>

#include <algorithm>

namespace {

constexpr int LATCH_LEFT = 0;
constexpr int LATCH_RIGHT = 1;
constexpr int LATCH_UP = 2;
constexpr int LATCH_DOWN = 3;
// One press moves a slider by an eleventh of its range.
constexpr float SLIDER_STEP = 1.0f / 11.0f;

// The first marked option of a select, or -1.
int firstMarked(const GuiSelect& select)
{
    for (size_t i = 0; i < select.marked.size(); ++i)
        if (select.marked[i])
            return static_cast<int>(i);
    return -1;
}

} // namespace

// Looks the record up on each call, so a reference taken before selectPlayer still names the
// previous player. selectPlayer checks an index before storing it in controlsPlayer.
InputController& ConfigGui::controlsController()
{
    return input->controllers.at(controlsPlayer);
}

// Null has two meanings, a page without widgets and an open exit window; step tells them apart
// with its own windowShown test.
std::vector<std::unique_ptr<GuiElement>>* ConfigGui::currentList()
{
    switch (page) {
    case 0:
        return exitWindow && !exitWindow->hidden ? nullptr : &mainButtons;
    case 1:
        return &controlsWidgets;
    case 2:
        return &settingsWidgets;
    default:
        return nullptr;
    }
}

// True means the menu took the key, even when a fade or a rebinding kept the page from changing. A
// caller that read it as "page changed" would be wrong in those cases.
bool ConfigGui::backToMainPage()
{
    if (!open || (page != 1 && page != 2))
        return false;
    if (openDelay == 0 && closeDelay == 0 && pageDelay == 0 && !controlsController().rebinding) {
        page = 0;
        pageDelay = 10;
    }
    return true;
}

void ConfigGui::toggle()
{
    if (openDelay != 0 || closeDelay != 0)
        return;
    if (open) {
        if (controlsController().rebinding)
            return;
        // open drops at once while closeDelay keeps isOpen true for the fade, so the menu is still
        // stepped and drawn until the delay reaches 0.
        open = false;
        config->saveIni();
        input->save();
        closeDelay = 10;
        return;
    }
    open = true;
    // Cleared on opening only: the credits button sets the flag and then closes through this
    // method, and the request has to survive that.
    creditsRequested = false;
    page = 0;
    selColumn = 0;
    // Row 5 is the main page button that closes the menu again.
    selRow = 5;
    openDelay = 10;
    // The menu opens under the keyboard's or pad's selection until the pointer moves.
    mouseIdleSteps = 70;
    controllerMode = true;
    pointerUnseen = true;
    updateInputSelection(true);
    exitWindow->hidden = true;
    // With no preset marked, updateControlsEnabled keeps the load button disabled until the player
    // picks one.
    std::fill(presetSelect->marked.begin(), presetSelect->marked.end(), false);
}

// The order matters: the page pass sets the hover flags and may change the page, the selection is
// then settled from those flags, and the cursor and the release checks come last because they need
// the settled selection and the current list.
void ConfigGui::step()
{
    if (page == 1)
        updateControlsEnabled();

    // One delay runs at a time. Closing discards a page fade, and a page fade waits until the
    // opening fade is over.
    if (closeDelay > 0) {
        pageDelay = 0;
        --closeDelay;
    } else if (openDelay > 0) {
        --openDelay;
    } else if (pageDelay > 0) {
        --pageDelay;
    }

    // Frees the four directions again; between two steps each can act once, whichever controllers
    // press it.
    directionLatch.reset();

    const float previousX = mouseX;
    const float previousY = mouseY;
    const PointerState pointer = pointerSource ? pointerSource() : PointerState {};
    if (window) {
        const sf::Vector2f mapped = window->mapPixelToCoords(pointer.pixel, view);
        mouseX = mapped.x;
        mouseY = mapped.y;
    } else {
        // Without a window a pixel counts as one view unit from the view's top-left corner: centre
        // (320, 180), size 640 x 360 and pixel (10, 20) give (10, 20).
        mouseX = view.getCenter().x - view.getSize().x / 2.0f + static_cast<float>(pointer.pixel.x);
        mouseY = view.getCenter().y - view.getSize().y / 2.0f + static_cast<float>(pointer.pixel.y);
    }
    leftHeld = pointer.leftHeld;
    rightHeld = pointer.rightHeld;
    const bool firstLook = pointerUnseen;
    pointerUnseen = false;

    mouseOverWidget = false;
    if (page == 0)
        stepMainPage();
    else if (page == 2)
        stepSettings();
    else if (page == 1)
        stepControls();
    // The page pass may have toggled the menu or changed the page: the list is taken afterwards.
    std::vector<std::unique_ptr<GuiElement>>* list = currentList();
    const bool windowShown = exitWindow && !exitWindow->hidden && page == 0;

    // The first look after opening has no earlier position worth comparing, so its jump is not
    // taken for a move.
    const bool mouseMoved = !firstLook && (mouseX != previousX || mouseY != previousY);
    // Moving over empty background does not count as using the mouse. After the last move over a
    // widget the counter starts at 0, and the eleventh step without another brings controller mode
    // back.
    if (mouseMoved && mouseOverWidget)
        mouseIdleSteps = 0;
    else
        ++mouseIdleSteps;
    controllerMode = mouseIdleSteps > 10;

    // directionalMove changes the main page's row without any bounds, so the row is brought back
    // into range here before it is used as an index.
    if (selRow < 0)
        selRow = 0;
    if (list == nullptr && !windowShown) {
        activeWidget = nullptr;
        cursor.target = nullptr;
        return;
    }

    if (windowShown)
        selRow = std::min(selRow, 2);
    else
        selRow = std::min(selRow, static_cast<int>(list->size()) - 1);
    // The controls page has four columns and the settings page two, so a column of 2 or 3 left
    // over from there would name no settings cell.
    if (page == 2 && selColumn > 1)
        selColumn = 0;

    GuiButton* windowButtons[3] = { exitGameButton, exitToMainMenuButton, cancelButton };
    int picked = -1;
    if (!windowShown) {
        // Where hovered widgets overlap, the last in the list wins, which is also the one drawn on
        // top.
        for (size_t i = 0; i < list->size(); ++i)
            if ((*list)[i]->hovered)
                picked = static_cast<int>(i);
    } else {
        for (int i = 0; i < 3 && picked < 0; ++i)
            if (windowButtons[i]->hovered)
                picked = i;
    }

    // The pointer's pick is written back to the selection, so a later directional press continues
    // from that widget. A widget covering several cells gets its first cell in map order, lowest
    // column and then lowest row; one without a cell leaves the selection where it was.
    if (picked >= 0) {
        activeWidget = windowShown ? windowButtons[picked] : (*list)[picked].get();
        if (page == 1 || page == 2) {
            const auto& grid = page == 1 ? controlsGrid : settingsGrid;
            for (const auto& [cell, index] : grid) {
                if (index == picked) {
                    selColumn = cell.first;
                    selRow = cell.second;
                    break;
                }
            }
        } else {
            selRow = picked;
        }
    } else {
        GuiElement* chosen = nullptr;
        if (windowShown) {
            chosen = windowButtons[selRow >= 0 && selRow <= 2 ? selRow : 2];
        } else {
            const int index = (page == 1 || page == 2) ? getSelectedIndex() : selRow;
            if (index >= 0 && index < static_cast<int>(list->size()))
                chosen = (*list)[index].get();
        }
        activeWidget = chosen;
        // updateHover clears the flag in controller mode, so the selected widget has to be marked
        // again in each step to stay highlighted.
        if (chosen)
            chosen->hovered = true;
    }

    cursor.target = activeWidget;
    cursor.step();

    // In controller mode a widget is pressed through activate and no mouse button is down, so both
    // buttons are reported as held whatever the mouse says.
    const bool primary = leftHeld || controllerMode;
    const bool secondary = rightHeld || controllerMode;
    if (windowShown) {
        exitWindow->releaseCheck(primary, secondary);
    } else {
        for (auto& widget : *list)
            widget->releaseCheck(primary, secondary);
    }
}

// Pages other than 1 are looked up in the settings grid, so the result means something on pages 1
// and 2 alone; the callers here check the page first.
int ConfigGui::getSelectedIndex() const
{
    const auto& grid = page == 1 ? controlsGrid : settingsGrid;
    const auto found = grid.find({ selColumn, selRow });
    return found == grid.end() ? 0 : found->second;
}

void ConfigGui::updateHover(GuiElement& widget)
{
    const int px = static_cast<int>(mouseX);
    const int py = static_cast<int>(mouseY);
    const bool under = !widget.hidden && widget.contains(px, py);
    // Noted in controller mode too, although hovered is withheld there. This is how step learns
    // that the pointer moves over a widget and ends controller mode; the widget itself can be
    // hovered from the next step on.
    if (under)
        mouseOverWidget = true;
    widget.hovered = under && !controllerMode;
}

namespace {

// One directional move; dx or dy is -1 or +1.
struct Move {
    int bit;
    int dx;
    int dy;
};

} // namespace

// The active widget gets the press first: a slider takes left and right, a select on the controls
// page takes up and down. What they can't use moves the selection, over the grid on pages 1 and 2
// and by plain rows elsewhere.
static void directionalMove(ConfigGui& gui, Move move)
{
    if (gui.directionLatch.test(move.bit))
        return;
    gui.directionLatch.set(move.bit);

    GuiElement* active = gui.activeWidget;
    if (move.dx != 0 && active && active->kind == GUI_SLIDER) {
        auto& slider = static_cast<GuiSlider&>(*active);
        const float value = slider.value + SLIDER_STEP * static_cast<float>(move.dx);
        if (value >= 0.0f && value <= 1.0f) {
            slider.value = value;
            slider.changed = true;
            return;
        }
        // A step past an end pins the slider there and goes on to move the selection: 0.95 + 0.09
        // is above 1, so the value becomes 1 and the press leads on to the next column.
        slider.value = std::clamp(value, 0.0f, 1.0f);
    }
    if (move.dy != 0 && gui.page == 1 && active && active->kind == GUI_SELECT) {
        auto& select = static_cast<GuiSelect&>(*active);
        const int count = static_cast<int>(select.options.size());
        // Options with empty text are skipped. When none is left in this direction, the loop ends
        // and the press leaves the list through the grid.
        for (int i = select.highlighted + move.dy; i >= 0 && i < count; i += move.dy) {
            if (!select.options[i].empty()) {
                select.highlighted = i;
                return;
            }
        }
    }
    if (gui.page == 1 || gui.page == 2) {
        const int maxColumn = gui.page == 1 ? 3 : 1;
        const int maxRow = gui.page == 1 ? 15 : 12;
        const int current = gui.getSelectedIndex();
        // One widget may fill several cells, so the walk goes on until the index changes. With a
        // widget in rows 3 and 4, down from row 3 passes row 4 and stops at row 5. The bounds
        // check is what ends the walk at the grid's edge. A cell without an entry reads as index
        // 0.
        while (gui.getSelectedIndex() == current) {
            const int column = gui.selColumn + move.dx;
            const int row = gui.selRow + move.dy;
            if (column < 0 || column > maxColumn || row < 0 || row > maxRow)
                break;
            gui.selColumn = column;
            gui.selRow = row;
        }
        return;
    }
    // Left and right have dy 0 and change nothing here; step limits the row.
    gui.selRow += move.dy;
}

void ConfigGui::left()
{
    directionalMove(*this, { LATCH_LEFT, -1, 0 });
}
void ConfigGui::right()
{
    directionalMove(*this, { LATCH_RIGHT, 1, 0 });
}
void ConfigGui::up()
{
    directionalMove(*this, { LATCH_UP, 0, -1 });
}
void ConfigGui::down()
{
    directionalMove(*this, { LATCH_DOWN, 0, 1 });
}

// The opening and closing fades block the action, but a page fade does not.
void ConfigGui::activate(bool pressed)
{
    if (openDelay == 0 && closeDelay == 0 && activeWidget)
        activeWidget->activate(pressed);
}

void ConfigGui::mouseButton(bool pressed, bool leftButton)
{
    // The position is the one the last step stored, so the click meets the same layout that was
    // hovered.
    const int px = static_cast<int>(mouseX);
    const int py = static_cast<int>(mouseY);
    if (page == 0 && exitWindow && !exitWindow->hidden) {
        exitWindow->mouseButton(px, py, pressed, leftButton);
        return;
    }
    std::vector<std::unique_ptr<GuiElement>>* list = currentList();
    if (list == nullptr)
        return;
    for (auto& widget : *list)
        if (!widget->hidden && widget->contains(px, py))
            widget->mouseButton(px, py, pressed, leftButton);
}

void ConfigGui::stepMainPage()
{
    const int px = static_cast<int>(mouseX);
    const int py = static_cast<int>(mouseY);
    // While the exit window is shown it takes over the page: the buttons behind it are neither
    // hovered nor checked for clicks.
    if (!exitWindow->hidden) {
        exitWindow->mouseMove(px, py);
        updateHover(*exitGameButton);
        updateHover(*exitToMainMenuButton);
        updateHover(*cancelButton);
        if (exitGameButton->wasClicked()) {
            exitGameRequested = true;
        } else if (exitToMainMenuButton->wasClicked()) {
            exitToMainMenuRequested = true;
        } else if (cancelButton->wasClicked()) {
            exitWindow->hidden = true;
            ++selRow;
        }
        return;
    }
    for (size_t i = 0; i < mainButtons.size(); ++i) {
        GuiElement& widget = *mainButtons[i];
        updateHover(widget);
        widget.mouseMove(px, py);
        if (widget.kind != GUI_BUTTON || !static_cast<GuiButton&>(widget).wasClicked())
            continue;
        // The index in mainButtons decides what a button does, so the order in which they are
        // built must match these cases.
        switch (i) {
        case 0:
            page = 2;
            pageDelay = 10;
            break;
        case 1:
            page = 1;
            pageDelay = 10;
            break;
        case 2:
            page = 3;
            break;
        case 3:
            // Set before toggle, which closes the open menu here and leaves the flag for the
            // application object to read.
            creditsRequested = true;
            toggle();
            break;
        case 4:
            exitWindow->hidden = false;
            break;
        case 5:
            toggle();
            break;
        default:
            break;
        }
    }
}

// One walk over controlsWidgets handles the whole page. A bind button is known by its place in the
// list, not by an identity of its own, so adding or moving a button after firstBindIndex shifts
// the actions of those behind it.
void ConfigGui::stepControls()
{
    // The controller of the shown player; a player tab chosen in the walk below shows another one, and the
    // widgets after the tabs ("Player Enabled" among them) then belong to that player.
    InputController* ctrl = &controlsController();
    // Unticking the enabled box during a rebinding ends up here one step later, as the box is read
    // at the end of the walk.
    if (ctrl->rebinding && !ctrl->enabled)
        input->resetControllerBinds(controlsPlayer);

    input->refreshDeviceList();
    // The lists are refilled in each step, but the marked device is looked up again only when the
    // devices have changed.
    updateInputSelection(input->devicesChanged);
    input->devicesChanged = false;

    const int px = static_cast<int>(mouseX);
    const int py = static_cast<int>(mouseY);
    int action = -1; // none before the first bind
    int slot = 0;
    for (size_t i = 0; i < controlsWidgets.size(); ++i) {
        GuiElement& widget = *controlsWidgets[i];
        if (static_cast<int>(i) == firstBindIndex) {
            action = 0;
            slot = 0;
        }
        updateHover(widget);
        widget.mouseMove(px, py);

        if (&widget == deviceSelect) {
            if (deviceSelect->changed) {
                deviceSelect->changed = false;
                const int m = firstMarked(*deviceSelect);
                // The device can't change during a rebinding, so the mark is put back on the one
                // in use.
                if (ctrl->rebinding)
                    updateInputSelection(true);
                else
                    selectDevice(m);
            }
        } else if (&widget == presetSelect) {
            // Marking a preset does nothing by itself; the load button reads the mark when it is
            // clicked.
            presetSelect->changed = false;
        } else if (widget.kind == GUI_BUTTON) {
            auto& button = static_cast<GuiButton&>(widget);
            // The count runs on past the last action, so later buttons such as "Back" get an
            // action of ACTION_COUNT or more and are told apart by address below.
            const bool bindButton = action >= 0 && action < ACTION_COUNT;
            if (bindButton)
                button.label = input->getBindText(controlsPlayer, action, slot == 1);
            if (button.wasClicked()) {
                if (bindButton) {
                    if (!ctrl->rebinding) {
                        // The second slot can be bound for a joystick's actions 0 to 3 alone, the
                        // ones altBindButtons covers.
                        if (slot == 0 || (ctrl->useJoystick && action <= 3)) {
                            ctrl->bindAction = action;
                            ctrl->boundActions.reset(action);
                            ctrl->rebinding = true;
                            ctrl->bindSecondary = slot == 1;
                        }
                        // Holds for the rest of this step; updateControlsEnabled works the state
                        // out afresh at the start of the next.
                        button.disabled = true;
                    }
                } else if (&button == controlsBackButton) {
                    if (ctrl->rebinding)
                        input->resetControllerBinds(controlsPlayer);
                    page = 0;
                    pageDelay = 10;
                } else if (&button == loadPresetButton) {
                    const int marked = firstMarked(*presetSelect);
                    // The select lists only profiles of the player's kind, so an option number is
                    // not a profile number. If profiles 0, 2 and 3 are listed, option 1 means
                    // profile 2.
                    const int profile = marked >= 0 && marked < static_cast<int>(presetProfileIndexes.size())
                        ? presetProfileIndexes[marked]
                        : -1;
                    if (profile >= 0 && profile < static_cast<int>(input->profiles.size())) {
                        ctrl->copyBindsFromProfile(input->profiles[profile]);
                        std::fill(presetSelect->marked.begin(), presetSelect->marked.end(), false);
                    } else {
                        LOG(L_ERROR) << "ConfigGui::stepControls"
                                     << " Invalid profileIndex: " << profile;
                    }
                } else if (&button == rebindButton) {
                    // A Steam controller is bound in Steam's own panel, so the game's binds stay
                    // untouched.
                    if (ctrl->usingSteamController) {
                        if (SteamController* steam = Steam::controller())
                            steam->showBindingPanel(ctrl->steamControllerHandle);
                    } else {
                        // Rebinding everything empties all three bind sets and starts from action
                        // 0 in its first slot.
                        for (auto* binds : { &ctrl->keyboardBinds, &ctrl->gamepadBinds, &ctrl->secondaryGamepadBinds })
                            std::fill(binds->begin(), binds->end(), InputBind {});
                        ctrl->boundActions.reset();
                        ctrl->rebinding = true;
                        ctrl->bindAction = 0;
                        ctrl->bindSecondary = false;
                        ctrl->holdCounter = 0;
                        // Text entry is ended and key repeat switched off because the next keys
                        // are meant as binds; a key held down would otherwise keep sending press
                        // events.
                        input->setTextInputTarget(nullptr, 0, false);
                        input->textEntryActive = false;
                        if (input->window)
                            input->window->setKeyRepeatEnabled(false);
                    }
                } else {
                    const auto tab = std::find(playerTabs.begin(), playerTabs.end(), &button);
                    if (tab != playerTabs.end()) {
                        selectPlayer(static_cast<int>(tab - playerTabs.begin()));
                        ctrl = &controlsController();
                    }
                }
            }
            // Labels between the buttons don't count. Each button flips the slot and every second
            // one moves to the next action: the fourth button is action 1, slot 1.
            if (action >= 0) {
                if (slot == 1)
                    ++action;
                slot ^= 1;
            }
        } else if (&widget == playerEnabledBox) {
            // The box is written to the player in each step, so selectPlayer has to set it for the
            // new player before the walk gets here. Otherwise the new player would take over the
            // previous one's state.
            ctrl->enabled = playerEnabledBox->checked;
        } else if (widget.kind == GUI_LABEL && &widget != inputDevicesLabel && &widget != presetLabel) {
            // The two labels left out also grey during a rebinding, which updateControlsEnabled
            // sees to.
            widget.disabled = !ctrl->enabled;
        }
    }
}

// Runs ahead of the page pass in each step, so the clicks and labels handled there meet widgets
// that match the controller's state.
void ConfigGui::updateControlsEnabled()
{
    const InputController& ctrl = controlsController();
    const bool locked = !ctrl.enabled || ctrl.rebinding;
    deviceSelect->disabled = locked;
    presetSelect->disabled = locked;
    inputDevicesLabel->disabled = locked;
    presetLabel->disabled = locked;
    for (GuiButton* button : altBindButtons)
        button->hidden = !ctrl.useJoystick;
    for (size_t i = 0; i < playerTabs.size(); ++i)
        playerTabs[i]->disabled = static_cast<int>(i) == controlsPlayer;
    for (size_t k = 0; k < bindButtons.size(); ++k) {
        const int action = static_cast<int>(k / 2);
        // During a rebinding the buttons of the action being bound stay enabled, both slots of it,
        // and the others lock.
        bindButtons[k]->disabled
            = ctrl.usingSteamController || !ctrl.enabled || (ctrl.rebinding && ctrl.bindAction != action);
    }
    loadPresetButton->disabled = firstMarked(*presetSelect) < 0;
    // A joystick that was chosen but is not in use yet, tryToUseJoystick without useJoystick,
    // keeps the rebind button disabled.
    rebindButton->disabled = !(ctrl.enabled && !ctrl.rebinding && (!ctrl.tryToUseJoystick || ctrl.useJoystick));

    // A keyboard key that another enabled keyboard player also has moves both: its button is drawn in red. The
    // key-use counts take every enabled keyboard player's binds; the shown player's own uses are taken off.
    input->countKeyUses();
    bool anyShared = false;
    // Steps by two because a keyboard bind is shown in the first slot.
    for (size_t k = 0; k < bindButtons.size(); k += 2) {
        const auto action = k / 2;
        bool shared = false;
        if (ctrl.enabled && !ctrl.useJoystick && action < ctrl.keyboardBinds.size()) {
            const int32_t key = ctrl.keyboardBinds[action].key;
            const auto own = std::count_if(ctrl.keyboardBinds.begin(), ctrl.keyboardBinds.end(),
                [key](const InputBind& bind) { return bind.key == key; });
            const auto uses = input->keyUseCounts.find(key);
            // Own uses are counted since one player may put a key on several actions: with two own
            // uses a total of 2 is not shared, a total of 3 is.
            shared = uses != input->keyUseCounts.end() && uses->second > own;
        }
        bindButtons[k]->textColor = shared ? SHARED_KEY_COLOR : sf::Color::White;
        anyShared = anyShared || shared;
    }
    if (sharedKeysLabel)
        sharedKeysLabel->hidden = !anyShared;
}

void ConfigGui::updateInputSelection(bool reselect)
{
    const InputController& ctrl = controlsController();
    input->refreshDeviceList();
    std::vector<std::string> names;
    // Names go in device order, so an option's index is also the index selectDevice expects.
    for (const InputDevice& device : input->devices)
        names.push_back(device.name);
    deviceSelect->setOptions(names);

    presetLabel->label = ctrl.useJoystick ? "Gamepad Presets" : "Keyboard Presets";

    presetProfileIndexes.clear();
    std::vector<std::string> presetNames;
    for (int i = 0; i < static_cast<int>(input->profiles.size()); ++i) {
        const InputProfile& profile = input->profiles[i];
        // Equal flags mean the wrong kind: a keyboard profile for a joystick player, or a gamepad
        // profile for a keyboard player.
        if (profile.keyboard == ctrl.useJoystick)
            continue;
        presetProfileIndexes.push_back(i);
        presetNames.push_back(profile.name);
    }
    presetSelect->setOptions(presetNames);
    // The select's height can change with its options, so the button below it is placed again.
    loadPresetButton->y = presetSelect->y + presetSelect->height + 2;

    if (!reselect)
        return;
    LOG(L_DEBUG) << "Loaded input selection";
    const auto& devices = input->devices;
    int entry = -1;
    if (!ctrl.useJoystick) {
        LOG(L_DEBUG) << "!usingJoystick, selecting keyboard. " << controlsPlayer;
        // Relies on the keyboard being the first entry of the device list.
        entry = 0;
    } else if (!ctrl.usingSteamController) {
        LOG(L_DEBUG) << "Update input selection. " << devices.size();
        for (size_t i = 0; i < devices.size() && entry < 0; ++i) {
            // Both id and name must match, since a joystick id can pass to another pad after a
            // reconnect.
            if (!devices[i].isKeyboard && !devices[i].isSteamController && devices[i].joystickId == ctrl.joystickId
                && devices[i].name == ctrl.deviceName) {
                LOG(L_DEBUG) << "found joystick";
                entry = static_cast<int>(i);
            }
        }
    } else {
        for (size_t i = 0; i < devices.size() && entry < 0; ++i) {
            if (devices[i].isSteamController && devices[i].steamHandle == ctrl.steamControllerHandle) {
                LOG(L_DEBUG) << "Found steam controller handle from inputEntries, updating inputSelection.";
                entry = static_cast<int>(i);
            }
        }
    }
    // When the player's device is not in the list, nothing is marked here.
    if (entry >= 0 && entry < static_cast<int>(deviceSelect->options.size())) {
        deviceSelect->mark(entry);
        // stepControls treats changed as the player's own choice and would call selectDevice for a
        // mark that was merely restored.
        deviceSelect->changed = false;
    }
}

void ConfigGui::selectDevice(int entry)
{
    if (entry < 0 || entry >= static_cast<int>(input->devices.size()))
        return;
    InputController& ctrl = controlsController();
    const InputDevice& device = input->devices[entry];
    // Records what the player asked for. Whether a joystick is in use is a separate flag, which is
    // never raised in this method.
    ctrl.tryToUseJoystick = !device.isKeyboard;
    if (device.isKeyboard) {
        ctrl.usingSteamController = false;
        rebindButton->label = "Rebind All";
        // Leaves before the joystick fields, so the last pad's id and handle are kept.
        return;
    }
    ctrl.useJoystick = false;
    ctrl.usingSteamController = device.isSteamController;
    if (device.isSteamController) {
        ctrl.steamControllerHandle = device.steamHandle;
        LOG(L_DEBUG) << "Successfully selected steam controller from inputSelection. Assigning controller...";
        LOG(L_DEBUG) << "handle: " << device.steamHandle;
        rebindButton->label = "Rebind Steam";
    } else {
        ctrl.joystickId = device.joystickId;
        rebindButton->label = "Rebind All";
    }
}

void ConfigGui::selectPlayer(int index)
{
    if (index < 0 || index >= static_cast<int>(input->controllers.size()))
        return;
    // Must come before controlsPlayer changes, because both the test and the reset are meant for
    // the player being left.
    if (controlsController().rebinding)
        input->resetControllerBinds(controlsPlayer);
    controlsPlayer = index;
    for (size_t i = 0; i < playerTabs.size(); ++i)
        playerTabs[i]->disabled = static_cast<int>(i) == index;
    // Repeated from updateControlsEnabled, which has already run for the old player when a tab is
    // clicked during the step.
    const InputController& ctrl = controlsController();
    for (GuiButton* button : altBindButtons)
        button->hidden = !ctrl.useJoystick;
    playerEnabledBox->checked = ctrl.enabled;
    updateInputSelection(true);
}
