#include "input/Input.h"
#include "input/InputTestSupport.h"

namespace {

class RebindingTest : public InputTest {
protected:
    // Marks every bind of slot 0 for capture, as the options menu does.
    void rebindAll(Input& input)
    {
        InputController& c = input.controllers[0];
        c.keyboardBinds.assign(ACTION_COUNT, InputBind::keyboardKey(96));
        c.gamepadBinds.assign(ACTION_COUNT, InputBind());
        c.boundActions.reset();
        c.bindAction = 0;
        c.holdCounter = 0;
        c.rebinding = true;
    }
    void steps(Input& input, int count)
    {
        for (int i = 0; i < count; ++i)
            input.update();
    }
};

TEST_F(RebindingTest, KeyHeldAloneForTwentyStepsIsTaken)
{
    Input input;
    firstStart(input);
    rebindAll(input);
    InputController& c = input.controllers[0];
    keys.set(25); // Z
    steps(input, 20); // the first step only notes the key
    EXPECT_FALSE(c.boundActions.test(ACTION_LEFT));
    EXPECT_EQ(input.getBindText(0, ACTION_LEFT, false), std::string(19 / 2, '|'));
    input.update();
    EXPECT_TRUE(c.boundActions.test(ACTION_LEFT));
    EXPECT_EQ(c.keyboardBinds[ACTION_LEFT].key, 25);
    EXPECT_TRUE(c.waitForRelease);
    input.update();
    EXPECT_EQ(input.getBindText(0, ACTION_RIGHT, false), "HOLD A KEY");

    // The next action cannot take Z until it was let go once.
    steps(input, 40);
    EXPECT_FALSE(c.boundActions.test(ACTION_RIGHT));
    keys.reset(25);
    input.update();
    keys.set(23); // X
    steps(input, 21);
    EXPECT_EQ(c.keyboardBinds[ACTION_RIGHT].key, 23);
}

TEST_F(RebindingTest, TwoKeysTogetherNeverBind)
{
    Input input;
    firstStart(input);
    rebindAll(input);
    InputController& c = input.controllers[0];
    keys.set(25);
    keys.set(23);
    steps(input, 40);
    EXPECT_FALSE(c.boundActions.test(ACTION_LEFT));
    EXPECT_EQ(c.holdCounter, 0);
    keys.reset(23); // X let go: Z alone counts from 0 again
    input.update();
    EXPECT_EQ(c.holdCounter, 1);
    steps(input, 18);
    EXPECT_FALSE(c.boundActions.test(ACTION_LEFT));
    input.update();
    EXPECT_EQ(c.keyboardBinds[ACTION_LEFT].key, 25);
}

TEST_F(RebindingTest, CaptureEndsWhenEveryActionIsBound)
{
    Input input;
    firstStart(input);
    input.controllers[1].enabled = true;
    rebindAll(input);
    InputController& c = input.controllers[0];
    for (int action = 0; action < ACTION_COUNT; ++action) {
        keys.reset();
        input.update();
        keys.set(action); // A, B, C ...
        steps(input, 21);
    }
    keys.reset();
    input.update();
    EXPECT_FALSE(c.rebinding);
    EXPECT_EQ(c.keyboardBinds[ACTION_CHAT].key, 14);
    EXPECT_EQ(input.keyUseCounts[14], 1); // O: chat of slot 0 only
    EXPECT_EQ(input.keyUseCounts[0], 2); // A: left of slot 0, skill of slot 1

    // Cancelling a capture binds everything again.
    c.boundActions.reset(ACTION_JUMP);
    c.rebinding = true;
    input.resetControllerBinds(0);
    EXPECT_FALSE(c.rebinding);
    EXPECT_TRUE(c.boundActions.all());
    EXPECT_EQ(c.bindAction, 15);
}

TEST_F(RebindingTest, KeyUseCountsOverEnabledKeyboardSlots)
{
    Input input;
    firstStart(input);
    input.controllers[1].enabled = true;
    input.controllers[0].keyboardBinds[ACTION_JUMP] = InputBind::keyboardKey(57);
    input.controllers[1].keyboardBinds[ACTION_JUMP] = InputBind::keyboardKey(57);
    input.countKeyUses();
    EXPECT_EQ(input.keyUseCounts[57], 4); // Space is also the menu key of both slots
    input.controllers[1].useJoystick = true; // a slot on its pad uses no key
    input.countKeyUses();
    EXPECT_EQ(input.keyUseCounts[57], 2);
    input.controllers[0].enabled = false;
    input.countKeyUses();
    EXPECT_TRUE(input.keyUseCounts.empty());
}

TEST_F(RebindingTest, PadCaptureShowsWhatIsHeld)
{
    Input input;
    firstStart(input);
    FakeJoystickSource& pads = startFakePads();
    EJoystick::supportDirectInput = true;
    pads.plug(0, "Generic Gamepad", 0x0079, 0x0011);
    EJoystick::scanDevices();
    EJoystick::handOverEvents(input);
    InputController& c = input.controllers[0];
    c.joystickId = 0;
    input.setUseJoystick(0, true);
    ASSERT_TRUE(c.useJoystick);
    c.boundActions.reset(ACTION_LEFT);
    c.bindSecondary = true;
    c.rebinding = true;

    pads.setButton(0, 3, true);
    EJoystick::poll();
    input.update();
    EXPECT_EQ(input.debugBindingLines,
        (std::vector<std::string> {
            "-DEBUG JOYSTICK BINDING-", "Generic Gamepad", "Product[17] / Vendor: [121]", "Button Held: 3" }));

    // A stick and a button together never bind; the stick at exactly 40 does not count.
    pads.setAxis(0, 0, -41.0f);
    EJoystick::poll();
    steps(input, 30);
    EXPECT_FALSE(c.boundActions.test(ACTION_LEFT));
    EXPECT_EQ(input.debugBindingLines.back(), "Axis Held: 0 negative at position: -41");
    pads.setButton(0, 3, false);
    pads.setAxis(0, 0, -40.0f);
    EJoystick::poll();
    input.update();
    EXPECT_EQ(input.debugBindingLines.size(), 3u);

    pads.setAxis(0, 0, -80.0f);
    EJoystick::poll();
    steps(input, 20);
    EXPECT_TRUE(c.boundActions.test(ACTION_LEFT));
    EXPECT_TRUE(c.secondaryGamepadBinds[ACTION_LEFT].sameGamepadInput(InputBind::padAxis(0, false)));
    EXPECT_TRUE(c.waitForRelease);
    input.update();
    EXPECT_FALSE(c.rebinding);
    EXPECT_TRUE(input.debugBindingLines.empty());
    // Masked until let go, then it works.
    input.update();
    EXPECT_FALSE(input.isActionDown(ACTION_LEFT, 0));
    EXPECT_TRUE(c.waitForRelease);
    pads.setAxis(0, 0, 0.0f);
    EJoystick::poll();
    input.update();
    EXPECT_FALSE(c.waitForRelease);
    pads.setAxis(0, 0, -80.0f);
    EJoystick::poll();
    input.update();
    EXPECT_TRUE(input.isActionPressed(ACTION_LEFT, 0));
}

} // namespace
