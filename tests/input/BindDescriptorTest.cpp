/*
 * Checks how input binds turn into text and back, in the form that is stored and in the form the
 * player reads. A descriptor is a key name or, for a pad, a number in brackets with a sign if it
 * means an axis; lists of them are separated by bars. The first tests call static functions of
 * Input on plain values. The last two set up an Input with firstStart and then change the fields
 * of slot 0, so each expectation there depends on the changes made before it.
 */
#include "input/Input.h"
#include "input/InputTestSupport.h"

#include <tuple>

namespace {

// Adds nothing to the base fixture; it gives these tests a suite name of their own.
class BindDescriptorTest : public InputTest { };

TEST_F(BindDescriptorTest, KeyNamesFollowTheKeyCodes)
{
    // Picks codes at the edges of the runs of letters, digits and function keys, where a shifted
    // table would show. 100 is the last code with a name; 101 and -1 lie just outside and must
    // give "Unknown".
    const std::vector<std::pair<int, std::string>> cases = { { 0, "A" }, { 25, "Z" }, { 26, "Num0" }, { 36, "Escape" },
        { 45, "Menu" }, { 48, "SemiColon" }, { 56, "Dash" }, { 57, "Space" }, { 58, "Return" }, { 66, "Delete" },
        { 67, "Add" }, { 71, "Left" }, { 74, "Down" }, { 75, "Numpad0" }, { 84, "Numpad9" }, { 85, "F1" },
        { 96, "F12" }, { 99, "F15" }, { 100, "Pause" }, { 101, "Unknown" }, { -1, "Unknown" } };
    for (const auto& [key, name] : cases)
        EXPECT_EQ(Input::getKeyName(key), name) << key;
}

TEST_F(BindDescriptorTest, DescriptorsParseToBinds)
{
    // The expected fields of the parsed bind. Those that do not apply keep their defaults: 0 for
    // key and button, 2 for the axis.
    struct Case {
        std::string text;
        bool keyboard, isSet, isAxis, positive;
        int key, button, axis;
    };
    // Length decides before the brackets do: "[5" has two characters and is looked up as a key
    // name, giving -1, while "[42" has three, counts as a pad descriptor and fails for want of its
    // bracket. An unknown key name still yields a bind that is set, with key -1; an unset bind
    // comes from the missing bracket or an empty text.
    const std::vector<Case> cases = {
        { "Space", true, true, false, false, 57, 0, 2 },
        { "space", true, true, false, false, -1, 0, 2 }, // case matters
        { "Unknown", true, true, false, false, -1, 0, 2 },
        { "[10]", false, true, false, false, 0, 10, 2 },
        { "[+3]", false, true, true, true, 0, 0, 3 },
        { "[-0]", false, true, true, false, 0, 0, 0 },
        { "[]", true, true, false, false, -1, 0, 2 }, // too short for a pad descriptor: a key name
        { "[5", true, true, false, false, -1, 0, 2 },
        { "[x]", false, true, false, false, 0, 0, 2 }, // an unreadable number reads as 0
        { "[99999999999]", false, true, false, false, 0, 0, 2 }, // out of range reads as 0
        { "[42", false, false, false, false, 0, 0, 2 }, // closing bracket missing: unset
        { "", false, false, false, false, 0, 0, 2 },
    };
    for (const Case& c : cases) {
        const InputBind bind = Input::getBindFromDescriptor(c.text);
        // Comparing tuples checks all seven fields at once, and the text printed with a failure
        // tells which row it was.
        EXPECT_EQ(std::make_tuple(
                      bind.keyboard, bind.isSet, bind.isAxis, bind.axisPositive, bind.key, bind.button, bind.axis),
            std::make_tuple(c.keyboard, c.isSet, c.isAxis, c.positive, c.key, c.button, c.axis))
            << '"' << c.text << '"';
    }
    EXPECT_TRUE(logContains("Input::getBindFromDescriptor Missing closing bracket ] on gamepad bind descriptor."));
    EXPECT_TRUE(logContains("Input::getBindFromDescriptor Cannot create bind from empty descriptor."));
}

TEST_F(BindDescriptorTest, BindsWriteAsDescriptors)
{
    EXPECT_EQ(Input::getBindDescriptor(InputBind::padButton(7), false), "[7]");
    EXPECT_EQ(Input::getBindDescriptor(InputBind::padAxis(1, true), false), "[+1]");
    // The direction is a separate flag with its own sign in the text: as a plain integer, -0 would
    // equal 0 and the direction would be lost.
    EXPECT_EQ(Input::getBindDescriptor(InputBind::padAxis(0, false), false), "[-0]");
    EXPECT_EQ(Input::getBindDescriptor(InputBind::keyboardKey(100), true), "Pause");
    // Code 101 has no name, so its text cannot lead back to it: "Unknown" parses to key -1.
    EXPECT_EQ(Input::getBindDescriptor(InputBind::keyboardKey(101), true), "Unknown");
    // Every written descriptor reads back to the same bind.
    for (const InputBind& bind :
        { InputBind::padButton(31), InputBind::padAxis(7, true), InputBind::padAxis(4, false) })
        EXPECT_TRUE(Input::getBindFromDescriptor(Input::getBindDescriptor(bind, false)).sameGamepadInput(bind));
}

TEST_F(BindDescriptorTest, SplittingTrimsAndDropsEmptyParts)
{
    // The part holding just a tab is empty once trimmed and is dropped; the others keep their
    // order.
    EXPECT_EQ(Input::splitDescriptors("Left |  [2] | \t| [-0] "), (std::vector<std::string> { "Left", "[2]", "[-0]" }));
    EXPECT_EQ(Input::splitDescriptors(""), std::vector<std::string> {});
    EXPECT_EQ(Input::splitDescriptors("||"), std::vector<std::string> {});
    EXPECT_EQ(Input::splitDescriptors("[2] | [-0] | Left"), (std::vector<std::string> { "[2]", "[-0]", "Left" }));
}

TEST_F(BindDescriptorTest, PadNamesOfXInputStylePads)
{
    // Buttons 16 and -1 lie just outside the named range, and axis 2 has no name either. All of
    // them give a question mark rather than an error.
    const std::vector<std::pair<InputBind, std::string>> cases = { { InputBind::padButton(0), "Up (D-pad)" },
        { InputBind::padButton(5), "Back" }, { InputBind::padButton(9), "Right Shoulder" },
        { InputBind::padButton(10), "A" }, { InputBind::padButton(13), "Y" },
        { InputBind::padButton(15), "Right Trigger" }, { InputBind::padButton(16), "?" },
        { InputBind::padButton(-1), "?" }, { InputBind::padAxis(0, false), "Left (L-Stk)" },
        { InputBind::padAxis(1, true), "Down (L-Stk)" }, { InputBind::padAxis(3, false), "Up (R-Stk)" },
        { InputBind::padAxis(4, true), "Right (R-Stk)" }, { InputBind::padAxis(2, true), "?" } };
    for (const auto& [bind, name] : cases)
        EXPECT_EQ(Input::getGamepadBindName(bind), name) << Input::getBindDescriptor(bind, false);
}

TEST_F(BindDescriptorTest, BindTextsByDevice)
{
    Input input;
    firstStart(input);
    InputController& c = input.controllers[0];
    // The last argument picks the second bind. On the keyboard a missing one reads "-", whereas
    // the pad below gives an empty text.
    EXPECT_EQ(input.getBindText(0, ACTION_JUMP, false), "S");
    EXPECT_EQ(input.getBindText(0, ACTION_JUMP, true), "-");

    // A pad that is not XInput-style names buttons and axes by number.
    c.useJoystick = true;
    c.type = CONTROLLER_OTHER;
    EXPECT_EQ(input.getBindText(0, ACTION_JUMP, false), "Button 10");
    EXPECT_EQ(input.getBindText(0, ACTION_LEFT, true), "Axis 0-");
    EXPECT_EQ(input.getBindText(0, ACTION_UP, true), "Axis 1+");
    EXPECT_EQ(input.getBindText(0, ACTION_JUMP, true), ""); // no second bind
    // A second bind equal to the first is shown as "-" instead of the same text twice.
    c.secondaryGamepadBinds[ACTION_LEFT] = c.gamepadBinds[ACTION_LEFT];
    EXPECT_EQ(input.getBindText(0, ACTION_LEFT, true), "-"); // the same as the primary
    c.type = CONTROLLER_XINPUT;
    // Button 10 again: the pad's type alone turns "Button 10" into "A".
    EXPECT_EQ(input.getBindText(0, ACTION_JUMP, false), "A");

    // A Steam slot without Steam, then with Steam's names of the bound inputs.
    c.usingSteamController = true;
    // The Steam flag outranks the pad type, which is still XInput here.
    EXPECT_EQ(input.getBindText(0, ACTION_JUMP, false), "ERROR");
    SteamFake& steam = Steam::enableFake();
    // The same handle is the first half of the key under which the fake looks up origins, so the
    // two numbers must agree.
    c.steamControllerHandle = 7;
    input.initSteamController();
    steam.origins[{ 7, "jump" }] = { 3 };
    steam.originNames[3] = "A Button";
    steam.originNames[0] = "None";
    EXPECT_EQ(input.getBindText(0, ACTION_JUMP, false), "A Button");
    // Melee has no origin entered, so the text is the name stored for origin 0.
    EXPECT_EQ(input.getBindText(0, ACTION_MELEE, false), "None");

    EXPECT_EQ(input.getBindText(4, ACTION_JUMP, false), "");
    EXPECT_TRUE(logContains("Input::getBindText invalid slot: 4"));
}

TEST_F(BindDescriptorTest, CapturePromptAndHoldBar)
{
    Input input;
    firstStart(input);
    InputController& c = input.controllers[0];
    // The action is taken out of the bound ones, as it is still waiting for its input while the
    // capture runs.
    c.boundActions.reset(ACTION_MELEE);
    c.bindAction = ACTION_MELEE;
    c.rebinding = true;
    EXPECT_EQ(input.getBindText(0, ACTION_MELEE, false), "HOLD A KEY");
    EXPECT_EQ(input.getBindText(0, ACTION_MELEE, true), "-"); // not the bind being captured
    c.holdCounter = 7;
    // Once something is held, the bar replaces the prompt: a counter of 7 draws three strokes.
    // Back at 0 the prompt returns, worded for the device in use.
    EXPECT_EQ(input.getBindText(0, ACTION_MELEE, false), "|||");
    c.holdCounter = 0;
    c.useJoystick = true;
    EXPECT_EQ(input.getBindText(0, ACTION_MELEE, false), "HOLD A BUTTON");
}

} // namespace
