/*
 * Checks how Input turns keyboard, pad and Steam state into the actions of its four slots. A test
 * sets the fake state and then calls update() to take one step; a pad change first has to pass
 * through EJoystick::poll(), because the layer runs here without its thread. Pressed and released
 * compare a step with the one before it, so the number of update() calls between two checks
 * matters.
 */
#include "input/Input.h"
#include "input/InputTestSupport.h"

namespace {

class InputUpdateTest : public InputTest {
protected:
    // A slot reading pad slot 0 of the layer, with the built-in pad binds.
    FakeJoystickSource& padOnSlot(Input& input, int slot)
    {
        // The pad is plugged in before the scan so that the scan can find it, and the resulting
        // events reach the input before the slot switches over. The joystick layer owns the
        // source; the returned reference only lets the test move the pad.
        FakeJoystickSource& pads = startFakePads();
        pads.plug(0, "Xbox 360 Controller");
        EJoystick::scanDevices();
        EJoystick::handOverEvents(input);
        input.controllers[slot].enabled = true;
        input.controllers[slot].joystickId = 0;
        input.setUseJoystick(slot, true);
        return pads;
    }
};

TEST_F(InputUpdateTest, ConstructionLeavesEverySlotInTheCapture)
{
    Input input;
    ASSERT_EQ(input.controllers.size(), 4u);
    for (int n = 0; n < 4; ++n) {
        const InputController& c = input.controllers[n];
        EXPECT_EQ(c.index, n);
        EXPECT_EQ(c.enabled, n == 0);
        // The capture is on from construction. The next test checks that firstStart() has ended it
        // for slot 0.
        EXPECT_TRUE(c.rebinding);
        EXPECT_TRUE(c.boundActions.none());
        EXPECT_EQ(c.keyboardBinds[ACTION_JUMP].key, 96);
        EXPECT_FALSE(c.gamepadBinds[ACTION_JUMP].isSet);
    }
    EXPECT_EQ(input.actionNames.size(), 15u);
    EXPECT_EQ(input.actionNames[ACTION_MELEE], "Melee Attack");
    EXPECT_TRUE(logContains("Input::reset Done polling connected joysticks. 0 joysticks found."));
}

TEST_F(InputUpdateTest, PressedDownAndReleasedFollowTheSteps)
{
    Input input;
    firstStart(input);
    EXPECT_FALSE(input.controllers[0].rebinding);

    keys.set(18); // S: jump in the default keyboard profile
    input.update();
    EXPECT_TRUE(input.isActionDown(ACTION_JUMP, 0));
    EXPECT_TRUE(input.isActionPressed(ACTION_JUMP, 0));
    EXPECT_TRUE(input.isKeyPressed(18));
    // The key is held over a second step: down stays true, but pressed needs the step before to
    // have been up.
    input.update();
    EXPECT_TRUE(input.isActionDown(ACTION_JUMP, 0));
    EXPECT_FALSE(input.isActionPressed(ACTION_JUMP, 0));
    EXPECT_FALSE(input.isKeyPressed(18));
    EXPECT_TRUE(input.isKeyDown(18));
    keys.reset(18);
    input.update();
    EXPECT_FALSE(input.isActionDown(ACTION_JUMP, 0));
    EXPECT_TRUE(input.isActionReleased(ACTION_JUMP, 0));
    EXPECT_TRUE(input.isKeyReleased(18));
    input.update();
    EXPECT_FALSE(input.isActionReleased(ACTION_JUMP, 0));

    // Out-of-range questions answer false.
    EXPECT_FALSE(input.isActionDown(15, 0));
    // With 15 actions and 4 slots, 15 and 4 are the first indexes past the end.
    EXPECT_FALSE(input.isActionDown(ACTION_JUMP, 4));
    EXPECT_FALSE(input.isKeyDown(101));
    EXPECT_FALSE(input.isKeyDown(-1));
}

TEST_F(InputUpdateTest, DisabledSlotsAnswerFalseAndStayOutOfTheMask)
{
    Input input;
    firstStart(input);
    input.controllers[1].enabled = true;
    keys.set(71); // Left
    keys.set(18); // S: jump
    input.update();
    // Each action has the bit 1 << action, so left and jump give bits 0 and 4. Slot 1 reads the
    // same keyboard and adds no bits of its own.
    EXPECT_EQ(input.getActionMask(), 0x0011);
    EXPECT_TRUE(input.isActionDown(ACTION_LEFT, 1));
    input.controllers[1].enabled = false;
    // No update() came in between: the enabled flag is read when the question is asked, not just
    // during the step.
    EXPECT_FALSE(input.isActionDown(ACTION_LEFT, 1));

    // The mask ignores slot 0's enabled flag.
    input.controllers[0].enabled = false;
    EXPECT_EQ(input.getActionMask(), 0x0011);
    EXPECT_FALSE(input.isActionDown(ACTION_LEFT, 0));
}

TEST_F(InputUpdateTest, KeyOutOfRangeLogsAndStaysUp)
{
    Input input;
    firstStart(input);
    input.controllers[0].keyboardBinds[ACTION_JUMP].key = -1;
    // With every key down, jump can stay up only because of its bad bind. Melee shows that one bad
    // bind does not stop the slot's other actions from being read.
    keys.set();
    input.update();
    EXPECT_FALSE(input.isActionDown(ACTION_JUMP, 0));
    EXPECT_TRUE(input.isActionDown(ACTION_MELEE, 0));
    EXPECT_TRUE(logContains("Input::stepController keys index out of bounds: -1."));
}

TEST_F(InputUpdateTest, AxisThresholdIsStrictlyBeyondHalf)
{
    Input input;
    firstStart(input);
    FakeJoystickSource& pads = padOnSlot(input, 0);
    InputController& c = input.controllers[0];
    // Both actions share one axis with opposite signs, so each value tests both directions at
    // once.
    c.gamepadBinds[ACTION_JUMP] = InputBind::padAxis(2, true);
    c.gamepadBinds[ACTION_MELEE] = InputBind::padAxis(2, false);

    // Raw axis U is XInput's right stick X (axis 2).
    const std::vector<std::tuple<float, bool, bool>> cases
        = { { 50.0f, false, false }, { 50.5f, true, false }, { -50.0f, false, false }, { -50.5f, false, true } };
    for (const auto& [value, positive, negative] : cases) {
        pads.setAxis(0, 4, value);
        EJoystick::poll();
        input.update();
        EXPECT_EQ(input.isActionDown(ACTION_JUMP, 0), positive) << value;
        EXPECT_EQ(input.isActionDown(ACTION_MELEE, 0), negative) << value;
    }
}

TEST_F(InputUpdateTest, DirectionsFireOnEitherBindAndOthersOnlyOnThePrimary)
{
    Input input;
    firstStart(input);
    FakeJoystickSource& pads = padOnSlot(input, 0);
    InputController& c = input.controllers[0];
    ASSERT_TRUE(c.useJoystick);

    pads.setAxis(0, 6, -100.0f); // hat left: D-pad left (button 2)
    EJoystick::poll();
    input.update();
    EXPECT_TRUE(input.isActionDown(ACTION_LEFT, 0));
    // The hat is centred again so that left can now come only from the stick, its other bind.
    pads.setAxis(0, 6, 0.0f);
    pads.setAxis(0, 0, -80.0f); // left stick left (axis 0, negative)
    EJoystick::poll();
    input.update();
    EXPECT_TRUE(input.isActionDown(ACTION_LEFT, 0));

    // A second bind of a non-direction is never consulted.
    c.secondaryGamepadBinds[ACTION_JUMP] = InputBind::padAxis(0, false);
    // The stick is still at -80, which keeps left down. Jump's second bind names the same axis and
    // sign, so it would fire here if it were read.
    input.update();
    EXPECT_TRUE(input.isActionDown(ACTION_LEFT, 0));
    EXPECT_FALSE(input.isActionDown(ACTION_JUMP, 0));
    pads.setAxis(0, 0, 0.0f);
    pads.setButton(0, 0, true); // A
    EJoystick::poll();
    input.update();
    EXPECT_TRUE(input.isActionDown(ACTION_JUMP, 0));
    EXPECT_FALSE(input.isActionDown(ACTION_LEFT, 0));

    // Buttons and axes outside the state record read as released.
    c.gamepadBinds[ACTION_MELEE] = InputBind::padButton(40);
    c.gamepadBinds[ACTION_RANGE] = InputBind::padAxis(-3, true);
    input.update();
    EXPECT_FALSE(input.isActionDown(ACTION_MELEE, 0));
    EXPECT_FALSE(input.isActionDown(ACTION_RANGE, 0));
}

TEST_F(InputUpdateTest, CapturedKeyIsMaskedUntilReleased)
{
    Input input;
    firstStart(input);
    InputController& c = input.controllers[0];
    c.keyboardBinds[ACTION_MELEE] = InputBind::keyboardKey(25); // Z on two actions
    c.keyboardBinds[ACTION_RANGE] = InputBind::keyboardKey(25);
    // Sets by hand the state in which a slot ignores one key until it is let go. The mask goes by
    // key, so it silences both actions bound to 25.
    c.waitForRelease = true;
    c.releaseKey = 25;
    keys.set(25);
    keys.set(18); // S, another key, is not masked
    input.update();
    // A second step shows that the mask lasts as long as the key is held, not just for one step.
    input.update();
    EXPECT_FALSE(input.isActionDown(ACTION_MELEE, 0));
    EXPECT_FALSE(input.isActionDown(ACTION_RANGE, 0));
    EXPECT_TRUE(input.isActionDown(ACTION_JUMP, 0));
    EXPECT_TRUE(c.waitForRelease);
    keys.reset(25);
    // The step that sees the key up ends the wait. The next press then counts as a fresh one for
    // both actions.
    input.update();
    EXPECT_FALSE(c.waitForRelease);
    keys.set(25);
    input.update();
    EXPECT_TRUE(input.isActionPressed(ACTION_MELEE, 0));
    EXPECT_TRUE(input.isActionPressed(ACTION_RANGE, 0));
}

TEST_F(InputUpdateTest, CapturedPadInputIsMaskedUntilReleased)
{
    Input input;
    firstStart(input);
    FakeJoystickSource& pads = padOnSlot(input, 0);
    InputController& c = input.controllers[0];
    c.waitForRelease = true;
    // The release bind uses the translated XInput number 10, while the fake source is set by its
    // raw number 0.
    c.releaseBind = InputBind::padButton(10);
    pads.setButton(0, 0, true); // A: XInput button 10, jump
    EJoystick::poll();
    input.update();
    EXPECT_FALSE(input.isActionDown(ACTION_JUMP, 0));
    EXPECT_TRUE(c.waitForRelease);
    pads.setButton(0, 0, false);
    EJoystick::poll();
    input.update();
    EXPECT_FALSE(c.waitForRelease);
    pads.setButton(0, 0, true);
    EJoystick::poll();
    input.update();
    EXPECT_TRUE(input.isActionPressed(ACTION_JUMP, 0));
}

TEST_F(InputUpdateTest, DeviceChoiceTakesEffectWhenThePadIsThere)
{
    Input input;
    firstStart(input);
    FakeJoystickSource& pads = startFakePads();
    InputController& c = input.controllers[1];
    c.enabled = true;
    c.joystickId = 0;
    // This flag is the slot's wish; useJoystick tells which device it really reads. The two differ
    // for as long as the pad is absent.
    c.tryToUseJoystick = true;
    input.update();
    EXPECT_FALSE(c.useJoystick); // no pad yet: the slot reads the keyboard and keeps its choice
    EXPECT_TRUE(c.tryToUseJoystick);
    EXPECT_EQ(input.keyboardNotice[1], 0.0f);

    // The source's id 3 still satisfies joystickId 0, because that field counts the layer's pad
    // slots rather than the source's ids.
    pads.plug(3, "Xbox Wireless Controller");
    EJoystick::scanDevices();
    EJoystick::handOverEvents(input);
    input.update();
    EXPECT_TRUE(c.useJoystick);
    // The notice is raised in the step that switches the device, not when the choice was made.
    EXPECT_EQ(input.joystickNotice[1], 1.0f);
    EXPECT_EQ(input.keyboardNotice[1], 0.0f);
    EXPECT_EQ(c.type, CONTROLLER_XINPUT);
    EXPECT_EQ(c.deviceName, "XInput Controller 1");
    EXPECT_EQ(c.watchedAxes.size(), 8u);
}

TEST_F(InputUpdateTest, SteamControllerSlotReadsSteamActions)
{
    SteamFake& steam = Steam::enableFake();
    // The fake lists its controller before the device list is refreshed and searched, so that slot
    // 0 can take handle 42.
    steam.connectedControllers = { 42 };
    Input input;
    firstStart(input);
    input.refreshDeviceList();
    input.findSteamController();
    InputController& c = input.controllers[0];
    EXPECT_TRUE(c.usingSteamController);
    EXPECT_EQ(c.steamControllerHandle, 42u);
    EXPECT_EQ(input.getControllerType(0), CONTROLLER_STEAM);

    // Entries are keyed by controller handle and action name; the pair holds down first, then
    // active, and an action needs both.
    steam.digitalActions[{ 42, "jump" }] = { true, true };
    steam.digitalActions[{ 42, "melee" }] = { true, false }; // down but not active: does not count
    input.update();
    EXPECT_TRUE(input.isActionDown(ACTION_JUMP, 0));
    EXPECT_FALSE(input.isActionDown(ACTION_MELEE, 0));
    EXPECT_EQ(steam.activeActionSet, (std::pair<uint64_t, std::string>(42, "game_actions")));
}

TEST_F(InputUpdateTest, DeviceListWithoutPadsOrSteam)
{
    Input input;
    firstStart(input);
    input.refreshDeviceList();
    // The keyboard is listed even when there is no pad, so the list is not empty.
    ASSERT_EQ(input.devices.size(), 1u);
    EXPECT_EQ(input.devices[0].name, "Keyboard");
    EXPECT_FALSE(input.joystickPresent);
    input.initSteamController();
    EXPECT_TRUE(logContains("Input::initSteamController SteamController() is null."));
}

TEST_F(InputUpdateTest, ControllerTypesFromUsbIds)
{
    Input input;
    firstStart(input);
    FakeJoystickSource& pads = startFakePads();
    // This setting is static and outlasts the test, so the fixture's TearDown turns it off again.
    EJoystick::supportDirectInput = true;
    pads.plug(0, "Wireless Controller", 0x054C, 0x05C4);
    pads.plug(1, "PLAYSTATION(R)3 Controller", 0x054C, 0x0268);
    pads.plug(2, "Generic USB Joystick", 0x0079, 0x0006);
    EJoystick::scanDevices();
    const std::vector<std::pair<int, ControllerType>> cases
        = { { 0, CONTROLLER_PS4 }, { 1, CONTROLLER_PS3 }, { 2, CONTROLLER_OTHER } };
    for (const auto& [id, type] : cases) {
        // The same slot is pointed at one pad after another, and setUseJoystick() is called again
        // each time so that the slot takes on the new pad's type.
        input.controllers[1].joystickId = id;
        input.setUseJoystick(1, true);
        EXPECT_EQ(input.getControllerType(1), type) << id;
    }
    // An Xbox One pad by its USB ids (as a DirectInput device would report them).
    InputController& c = input.controllers[1];
    // The ids are written straight into the slot with no scan or step after them: the type is
    // worked out from the slot's current ids at the time of the call.
    c.vendorId = 0x045E;
    c.productId = 0x02D1;
    EXPECT_EQ(input.getControllerType(1), CONTROLLER_XBOX_ONE);
}

} // namespace
