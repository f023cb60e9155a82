#include "input/Input.h"

#include "base/Log.h"
#include "base/Translation.h"
#include "input/EJoystick.h"
#include "platform/Steam.h"

#include <SFML/Window/Keyboard.hpp>
#include <SFML/Window/Window.hpp>

namespace {

// The actions' string ids (their keys in the files and their Steam action names) and display names.
constexpr const char* ACTION_HANDLES[ACTION_COUNT] = { "left", "right", "down", "up", "jump", "melee", "range", "skill",
    "swap", "walk", "playermenu", "pause", "interact", "emote", "chat" };
constexpr const char* ACTION_DISPLAY_NAMES[ACTION_COUNT]
    = { "Left", "Right", "Down", "Up", "Jump", "Melee Attack", "Ranged Attack", "Cast Spell", "Swap/Cancel", "Walk",
          "Menu", "Pause", "Interact", "Emote (Multiplayer Only)", "In-Game Chat (Multiplayer Only)" };

constexpr int SLOT_COUNT = 4;
constexpr int PLACEHOLDER_KEY = 96; // "F12"
// An axis bind fires strictly beyond half deflection.
constexpr float AXIS_THRESHOLD = 50.0f;

bool validAction(int action)
{
    return action >= 0 && action < ACTION_COUNT;
}

} // namespace

Input::Input()
{
    LOG(L_DEBUG) << "Input::Input";
    setActionNames();
    keysDown.reset();
    keysDownPrevious.reset();
    reset();
    devices.clear();
}

Input::~Input() = default;

void Input::setKeyboardSource(KeyboardSource source)
{
    keyboardSource_ = std::move(source);
}

bool Input::validSlot(int slot, const char* origin) const
{
    if (slot >= 0 && static_cast<size_t>(slot) < controllers.size())
        return true;
    LOG(L_ERROR) << origin << " invalid slot: " << slot;
    return false;
}

std::string Input::getActionHandle(int action)
{
    if (!validAction(action)) {
        LOG(L_ERROR) << "Input::getActionHandle"
                     << " Cannot find handle for action: " << action;
        return "";
    }
    return ACTION_HANDLES[action];
}

std::string Input::getActionDisplayName(int action)
{
    return validAction(action) ? ACTION_DISPLAY_NAMES[action] : "";
}

void Input::setActionNames()
{
    actionNames.assign(ACTION_COUNT, "UNDEFINED");
    for (int action = 0; action < ACTION_COUNT; ++action)
        actionNames[action] = translate(ACTION_DISPLAY_NAMES[action]);
}

void Input::reset()
{
    devicesChanged = false;
    LOG(L_DEBUG) << "Input::reset("
                 << "-1"
                 << ")";
    joystickPresent = false;
    LOG(L_DEBUG) << "Input::reset"
                 << " Polling connected joysticks...";
    for (int id = 0; id < 4; ++id)
        joystickPresent = joystickPresent || EJoystick::isConnected(id);
    LOG(L_DEBUG) << "Input::reset"
                 << " Done polling connected joysticks. " << (joystickPresent ? 1 : 0) << " joysticks found.";
    joystickNotice.fill(0.0f);
    keyboardNotice.fill(0.0f);

    controllers.assign(SLOT_COUNT, InputController());
    for (int n = 0; n < SLOT_COUNT; ++n) {
        InputController& c = controllers[n];
        c.index = n;
        c.enabled = n == 0;
        c.bindAction = 0;
        c.bindSecondary = false;
        c.watchedAxes.clear();
        c.keyboardBinds.assign(ACTION_COUNT, InputBind::keyboardKey(PLACEHOLDER_KEY));
        c.gamepadBinds.assign(ACTION_COUNT, InputBind());
        c.secondaryGamepadBinds.assign(ACTION_COUNT, InputBind());
        c.boundActions.reset();
        c.currentActions.reset();
        c.previousActions.reset();
        c.holdCounter = 0;
        c.rebinding = true;
    }

    textEntryActive = false;
    setKeyRepeat(false);
}

void Input::update()
{
    std::swap(keysDown, keysDownPrevious);
    for (int key = 0; key < KEY_CODE_COUNT; ++key) {
        const bool down
            = keyboardSource_ ? keyboardSource_(key) : sf::Keyboard::isKeyPressed(static_cast<sf::Keyboard::Key>(key));
        keysDown.set(key, down);
    }
    // The keyboard is read for the whole display: keys pressed into another window are not this game's. The focus
    // is asked after the keys (not taken from the last focus event, which may not have come yet), so a key pressed
    // once another window has taken the focus is never read here. Only where the display names the focused window
    // at all: with focus following the pointer, or on a frame around the window, it never names this one.
    if (!keyboardSource_ && window) {
        const bool focused = window->hasFocus();
        focusReported = focusReported || focused;
        if (focusReported && !focused)
            keysDown.reset();
    }

    for (size_t slot = 0; slot < controllers.size(); ++slot) {
        InputController& c = controllers[slot];
        if (c.rebinding)
            updateRebinding(static_cast<int>(slot));
        else if (c.enabled)
            stepController(c);
    }
}

bool Input::padBindDown(const InputBind& bind, const std::array<float, 8>& axes, const std::array<uint8_t, 32>& buttons)
{
    if (!bind.isAxis)
        return bind.button >= 0 && bind.button < PAD_BUTTON_COUNT && buttons[bind.button] != 0;
    if (bind.axis < 0 || bind.axis >= PAD_AXIS_COUNT)
        return false;
    const float value = axes[bind.axis];
    return bind.axisPositive ? value > AXIS_THRESHOLD : value < -AXIS_THRESHOLD;
}

void Input::stepController(InputController& c)
{
    std::swap(c.previousActions, c.currentActions);
    c.currentActions.reset();

    if (!c.useJoystick) {
        bool stillHeld = false;
        for (int action = 0; action < ACTION_COUNT; ++action) {
            const int key = c.keyboardBinds[action].key;
            if (key < 0 || key >= KEY_CODE_COUNT) {
                LOG(L_ERROR) << "Input::stepController"
                             << " keys index out of bounds: " << key << ".";
                continue;
            }
            c.currentActions.set(action, keysDown.test(key));
            // A key just captured by a rebind does nothing until it was let go once.
            if (c.waitForRelease && key == c.releaseKey && c.currentActions.test(action)) {
                c.currentActions.reset(action);
                stillHeld = true;
            }
        }
        if (c.waitForRelease && !stillHeld)
            c.waitForRelease = false;
    } else if (c.usingSteamController && Steam::controller()) {
        SteamController& steam = *Steam::controller();
        steam.activateActionSet(c.steamControllerHandle, steamActionSetHandle);
        for (int action = 0; action < ACTION_COUNT; ++action) {
            const SteamDigitalActionData data
                = steam.getDigitalActionData(c.steamControllerHandle, steamDigitalActionHandles[action]);
            c.currentActions.set(action, data.state && data.active);
        }
        c.waitForRelease = false;
    } else {
        const JoystickState state = EJoystick::getState(c.joystickId);
        bool stillHeld = false;
        for (int action = 0; action < ACTION_COUNT; ++action) {
            const InputBind& primary = c.gamepadBinds[action];
            const InputBind& second = c.secondaryGamepadBinds[action];
            bool primaryDown = padBindDown(primary, state.axes, state.buttons);
            // Each direction also fires on its second input (typically the D-pad and the left stick).
            bool secondDown = action < 4 && second.isSet && padBindDown(second, state.axes, state.buttons);
            // The input just captured by a rebind does nothing until it was let go once, whichever of the
            // two binds it went to.
            if (c.waitForRelease && primaryDown && primary.sameGamepadInput(c.releaseBind)) {
                primaryDown = false;
                stillHeld = true;
            }
            if (c.waitForRelease && secondDown && second.sameGamepadInput(c.releaseBind)) {
                secondDown = false;
                stillHeld = true;
            }
            c.currentActions.set(action, primaryDown || secondDown);
        }
        if (c.waitForRelease && !stillHeld)
            c.waitForRelease = false;
    }

    // A device choice made in a menu or read from the bindings file takes effect here.
    if (c.tryToUseJoystick != c.useJoystick)
        setUseJoystick(c.index, c.tryToUseJoystick);
}

bool Input::isActionDown(int action, int slot) const
{
    if (!validAction(action) || slot < 0 || static_cast<size_t>(slot) >= controllers.size())
        return false;
    const InputController& c = controllers[slot];
    return c.enabled && c.currentActions.test(action);
}

bool Input::isActionPressed(int action, int slot) const
{
    if (!validAction(action) || slot < 0 || static_cast<size_t>(slot) >= controllers.size())
        return false;
    const InputController& c = controllers[slot];
    return c.enabled && c.currentActions.test(action) && !c.previousActions.test(action);
}

bool Input::isActionReleased(int action, int slot) const
{
    if (!validAction(action) || slot < 0 || static_cast<size_t>(slot) >= controllers.size())
        return false;
    const InputController& c = controllers[slot];
    return c.enabled && !c.currentActions.test(action) && c.previousActions.test(action);
}

bool Input::isKeyDown(int key) const
{
    return key >= 0 && key < KEY_CODE_COUNT && keysDown.test(key);
}

bool Input::isKeyPressed(int key) const
{
    return key >= 0 && key < KEY_CODE_COUNT && keysDown.test(key) && !keysDownPrevious.test(key);
}

bool Input::isKeyReleased(int key) const
{
    return key >= 0 && key < KEY_CODE_COUNT && !keysDown.test(key) && keysDownPrevious.test(key);
}

uint16_t Input::getActionMask() const
{
    if (controllers.empty())
        return 0;
    return static_cast<uint16_t>(controllers[0].currentActions.to_ulong() & 0x7FFF);
}

void Input::setKeyRepeat(bool enabled)
{
    if (window)
        window->setKeyRepeatEnabled(enabled);
}
