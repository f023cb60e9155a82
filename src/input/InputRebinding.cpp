// Input: the rebinding capture and the key-use counts.
#include "input/Input.h"

#include "base/Log.h"
#include "input/EJoystick.h"

#include <cmath>
#include <sstream>

namespace {

// Steps an input must be held alone to be taken (a third of a second).
constexpr int HOLD_STEPS = 20;
// A stick counts as held beyond this deflection.
constexpr float CAPTURE_AXIS_THRESHOLD = 40.0f;

} // namespace

// Meant to run once per step while a slot is rebinding. Each call works on the lowest action not
// yet in boundActions, so actions are asked for in index order and a captured one is skipped from
// the next call on.
void Input::updateRebinding(int slot)
{
    if (!validSlot(slot, "Input::updateRebinding"))
        return;
    InputController& c = controllers[slot];

    int action = 0;
    while (action < ACTION_COUNT && c.boundActions.test(action))
        ++action;
    // Nothing is left to ask for: the capture ends, and the key counts are rebuilt because the
    // binds may have changed.
    if (action == ACTION_COUNT) {
        c.rebinding = false;
        debugBindingLines.clear();
        countKeyUses();
        return;
    }
    c.bindAction = action;

    if (!c.useJoystick) {
        // The scan overwrites heldKey, so the old value is kept to tell whether the same key is
        // still down. A key differing from the last one held spends its first call resetting the
        // counter, then needs 20 more: it is bound on the 21st.
        const int32_t previous = c.heldKey;
        int count = 0;
        for (int key = 0; key < KEY_CODE_COUNT; ++key) {
            if (keysDown.test(key)) {
                ++count;
                c.heldKey = key;
            }
        }
        // Only a call with no key down lifts waitForRelease. Without that wait, a key kept down
        // after its capture would go on to bind the following actions too.
        if (count == 0) {
            c.waitForRelease = false;
            c.holdCounter = 0;
        } else if (count == 1 && c.heldKey == previous && !c.waitForRelease) {
            if (c.holdCounter < HOLD_STEPS)
                ++c.holdCounter;
            if (c.holdCounter >= HOLD_STEPS) {
                c.holdCounter = 0;
                c.keyboardBinds[action] = InputBind::keyboardKey(c.heldKey);
                c.boundActions.set(action);
                c.releaseKey = c.heldKey;
                c.waitForRelease = true;
            }
        } else {
            // A second key, a changed key or one still awaiting release starts the count over.
            c.holdCounter = 0;
        }
        return;
    }

    const JoystickState state = EJoystick::getState(c.joystickId);
    debugBindingLines.clear();
    debugBindingLines.push_back("-DEBUG JOYSTICK BINDING-");
    debugBindingLines.push_back(c.deviceName);
    debugBindingLines.push_back(
        "Product[" + std::to_string(c.productId) + "] / Vendor: [" + std::to_string(c.vendorId) + "]");

    int count = 0;
    // Saved before the scans replace them, for the comparison further down. Buttons and axes share
    // one count, so a button pressed while a stick is deflected makes 2 and nothing is captured.
    const int32_t previousButton = c.heldButton;
    for (int button = 0; button < PAD_BUTTON_COUNT; ++button) {
        if (!state.buttons[button])
            continue;
        ++count;
        c.heldButton = button;
        c.heldIsAxis = false;
        debugBindingLines.push_back("Button Held: " + std::to_string(button));
    }
    const int32_t previousAxis = c.heldAxis;
    if (c.watchedAxes.empty())
        c.watchedAxes = { 0, 1, 2, 3, 4, 5, 6, 7 };
    for (int32_t axis : c.watchedAxes) {
        // The list can hold indexes set elsewhere, so each is checked before it indexes the axis
        // array.
        if (axis < 0 || axis >= PAD_AXIS_COUNT)
            continue;
        const float value = state.axes[axis];
        // Written as a negated comparison so that a NaN reading is skipped as well. Exactly 40 is
        // not held; -41 is, as negative.
        if (!(std::fabs(value) > CAPTURE_AXIS_THRESHOLD))
            continue;
        ++count;
        c.heldIsAxis = true;
        c.heldAxis = axis;
        c.heldAxisPositive = value > 0.0f;
        std::ostringstream line;
        line << "Axis Held: " << axis << (value > 0.0f ? " positive at position: " : " negative at position: ")
             << value;
        debugBindingLines.push_back(line.str());
    }

    const bool same = c.heldIsAxis ? c.heldAxis == previousAxis : c.heldButton == previousButton;
    if (count == 0) {
        c.waitForRelease = false;
        c.holdCounter = 0;
    } else if (count == 1 && same && !c.waitForRelease) {
        if (c.holdCounter < HOLD_STEPS)
            ++c.holdCounter;
        if (c.holdCounter >= HOLD_STEPS) {
            c.holdCounter = 0;
            // Both the button and the axis fields are filled from the last held values; isAxis
            // tells which of them counts.
            InputBind bind;
            bind.keyboard = false;
            bind.key = 0;
            bind.button = c.heldButton;
            bind.axis = c.heldAxis;
            bind.axisPositive = c.heldAxisPositive;
            bind.isAxis = c.heldIsAxis;
            bind.isSet = true;
            if (c.bindSecondary)
                c.secondaryGamepadBinds[action] = bind;
            else
                c.gamepadBinds[action] = bind;
            c.releaseBind = bind;
            c.boundActions.set(action);
            c.waitForRelease = true;
        }
    } else {
        c.holdCounter = 0;
    }
}

// Leaves the stored binds as they are and only ends the capture: with every bit of boundActions
// set, updateRebinding finds no action to ask for, and ACTION_COUNT in bindAction stands for none.
void Input::resetControllerBinds(int slot)
{
    if (!validSlot(slot, "Input::resetControllerBinds"))
        return;
    InputController& c = controllers[slot];
    debugBindingLines.clear();
    c.rebinding = false;
    c.boundActions.set();
    c.bindAction = ACTION_COUNT;
    countKeyUses();
}

// Rebuilt from zero on each call, over enabled keyboard slots only. A key bound to two actions of
// one slot counts 2, and a second slot with the same binds makes it 4.
void Input::countKeyUses()
{
    keyUseCounts.clear();
    for (const InputController& c : controllers) {
        if (!c.enabled || c.useJoystick)
            continue;
        for (const InputBind& bind : c.keyboardBinds)
            ++keyUseCounts[bind.key];
    }
}
