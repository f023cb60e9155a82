/*
 * Checks the way of a pad from a joystick source into the game. A scan compares the source with
 * the slot table and queues connection events, a poll reads the raw state of connected pads into
 * their slots, and handing over the events lets Input update its devices and controllers. Several
 * tests drive these steps by hand on fake pads, one runs the real polling thread, and the
 * conversion functions are fed raw values directly. The id given to plug belongs to the source,
 * while the number in an event is the slot; the two often differ.
 */
#include "input/EJoystick.h"
#include "input/Input.h"
#include "input/InputTestSupport.h"

#include <chrono>
#include <cmath>
#include <thread>

namespace {

class EJoystickTest : public InputTest { };

// The events of the queue as text, e.g. "+0 -0".
std::string eventText(const std::vector<JoystickEvent>& events)
{
    // Keeps the order of the events; an empty queue gives an empty text. Taking the events empties
    // the queue, so each comparison covers only what happened since the one before.
    std::string text;
    for (const JoystickEvent& e : events)
        text += (text.empty() ? "" : " ") + std::string(e.connected ? "+" : "-") + std::to_string(e.joystickId);
    return text;
}

TEST_F(EJoystickTest, NoLayerMeansNoPad)
{
    // Without a layer each question has a plain answer: no pad, no events and a placeholder name.
    // An id such as -1 gives false as well instead of being used as an index.
    EXPECT_FALSE(EJoystick::isConnected(0));
    EXPECT_FALSE(EJoystick::isConnected(-1));
    EXPECT_FALSE(EJoystick::isConnected(8));
    EJoystick::poll();
    EJoystick::scanDevices();
    EXPECT_TRUE(EJoystick::takeEvents().empty());
    EXPECT_EQ(EJoystick::getDevice(0).identification.name, "No Joystick");
}

TEST_F(EJoystickTest, XInputPadComesGoesAndComesBackToItsSlot)
{
    FakeJoystickSource& pads = startFakePads();
    // The pad sits at source id 5 but gets slot 0. As an XInput pad it also loses the name and ids
    // reported here: user 0 is shown as "XInput Controller 1", counted from one.
    pads.plug(5, "Microsoft X-Box 360 pad", 0x045E, 0x028E);
    EJoystick::scanDevices();
    EJoystick::scanDevices(); // a pad still there adds nothing
    EXPECT_EQ(eventText(EJoystick::takeEvents()), "+0");
    JoystickDevice device = EJoystick::getDevice(0);
    EXPECT_TRUE(device.connected);
    EXPECT_TRUE(device.isXInput);
    EXPECT_EQ(device.xinputUser, 0);
    EXPECT_EQ(device.identification.name, "XInput Controller 1");
    EXPECT_EQ(device.identification.vendorId, 1u);
    EXPECT_EQ(device.identification.productId, 1u);
    EXPECT_TRUE(logContains(" Added XInput controller: XInput Controller 1"));

    pads.unplug(5);
    EJoystick::scanDevices();
    EXPECT_EQ(eventText(EJoystick::takeEvents()), "-0");
    EXPECT_FALSE(EJoystick::isConnected(0));
    EXPECT_TRUE(EJoystick::getDevice(0).isXInput); // the slot stays reserved for its user

    // A DirectInput-style pad never takes the reserved slot.
    EJoystick::supportDirectInput = true;
    // Slot 0 is empty but reserved for XInput user 0, so this pad gets slot 1.
    pads.plug(1, "Generic Gamepad", 0x0079, 0x0011);
    EJoystick::scanDevices();
    EXPECT_EQ(eventText(EJoystick::takeEvents()), "+1");

    // Back at the same user index: the old slot, with a connection event this time.
    pads.plug(2, "Xbox Wireless Controller", 0x045E, 0x02FD);
    // The returning pad has another source id and another name than before. It is matched by its
    // place among the XInput pads, user 0, which leads back to slot 0.
    EJoystick::scanDevices();
    EXPECT_EQ(eventText(EJoystick::takeEvents()), "+0");
    EXPECT_TRUE(EJoystick::isConnected(0));
}

TEST_F(EJoystickTest, DirectInputPadsOnlyWhenSupportedAndNeverSteamOnes)
{
    // Only the first of these pads may ever get a slot. The two with vendor 0x28DE stay out even
    // with DirectInput support on, although one has "Xbox" in its name.
    FakeJoystickSource& pads = startFakePads();
    pads.plug(0, "Wireless Controller", 0x054C, 0x05C4);
    pads.plug(1, "Steam Virtual Gamepad", 0x28DE, 0x11FF);
    pads.plug(2, "Steam Controller (Xbox mode)", 0x28DE, 0x1102);
    EJoystick::scanDevices();
    EXPECT_TRUE(EJoystick::takeEvents().empty());

    // The flag is read at each scan, so switching it on also brings in a pad that was plugged in
    // before.
    EJoystick::supportDirectInput = true;
    EJoystick::scanDevices();
    EXPECT_EQ(eventText(EJoystick::takeEvents()), "+0");
    const JoystickDevice device = EJoystick::getDevice(0);
    EXPECT_FALSE(device.isXInput);
    EXPECT_EQ(device.identification.name, "Wireless Controller");
    // Unlike an XInput pad, this one keeps the name and ids that the source reported.
    EXPECT_EQ(device.identification.vendorId, 0x054Cu);
    EXPECT_TRUE(logContains("enumDirectInputDevicesCallback Added DirectInput device. [0] Wireless Controller"));
    EJoystick::scanDevices(); // already in the table
    EXPECT_TRUE(EJoystick::takeEvents().empty());

    pads.unplug(0);
    EJoystick::scanDevices();
    EXPECT_EQ(eventText(EJoystick::takeEvents()), "-0");
    EXPECT_TRUE(logContains("Removed direct input gamepad: Wireless Controller"));
}

TEST_F(EJoystickTest, XInputLayoutFromTheRawPad)
{
    JoystickRawState raw;
    JoystickState state;
    // Trigger axes run -100 (released) to 100; XInput's 0..255 presses the button above 150.
    auto triggerAxis = [](int value) { return value * 200.0f / 255.0f - 100.0f; };
    // The two values on either side of the limit: 150 becomes about 17.6 on the raw axis and must
    // not press the button, 151 becomes about 18.4 and must.
    raw.axes[2] = triggerAxis(150);
    raw.axes[3] = triggerAxis(151);
    raw.axes[0] = 30.0f;
    raw.axes[1] = -80.0f; // stick up
    raw.axes[4] = -20.0f;
    raw.axes[5] = 60.0f; // right stick down
    raw.axes[7] = -100.0f; // hat up
    raw.buttons[0] = true; // A
    raw.buttons[7] = true; // Start
    EJoystick::fillXInputState(raw, state);
    // The numbering changes on the way: raw axes 2 and 3 become buttons 14 and 15, raw buttons 0
    // and 7 become 10 and 4, the hat becomes the first buttons, and the right stick moves from raw
    // axes 4 and 5 to 2 and 3.
    EXPECT_EQ(state.buttons[14], 0);
    EXPECT_EQ(state.buttons[15], 1);
    EXPECT_EQ(state.buttons[10], 1);
    EXPECT_EQ(state.buttons[4], 1);
    EXPECT_EQ(state.buttons[0], 1); // D-pad up
    EXPECT_EQ(state.buttons[1], 0);
    EXPECT_FLOAT_EQ(state.axes[0], 30.0f);
    EXPECT_FLOAT_EQ(state.axes[1], 80.0f); // up is positive
    EXPECT_FLOAT_EQ(state.axes[2], -20.0f);
    // Raw vertical axes grow downwards, so both sticks are negated: -80 becomes 80 and 60 becomes
    // -60.
    EXPECT_FLOAT_EQ(state.axes[3], -60.0f);
    EXPECT_FLOAT_EQ(state.axes[4], 0.0f);
}

TEST_F(EJoystickTest, DirectInputHatAsSineAndCosine)
{
    struct Case {
        float x, y, axis6, axis7;
    };
    // Axes 6 and 7 are 100 times the sine and cosine of the hat's direction, measured clockwise
    // from up. Right is 90 degrees and gives 100 and 0; up and right together is 45 degrees and
    // gives 70.71 for both. A centred hat has to give 0 and 0, not the 0 and 100 that an angle of
    // zero would mean.
    const std::vector<Case> cases = { { 0.0f, 0.0f, 0.0f, 0.0f }, { 100.0f, 0.0f, 100.0f, 0.0f },
        { 0.0f, -100.0f, 0.0f, 100.0f }, { -100.0f, 0.0f, -100.0f, 0.0f }, { 0.0f, 100.0f, 0.0f, -100.0f },
        { 100.0f, -100.0f, 70.710678f, 70.710678f } };
    for (const Case& c : cases) {
        JoystickRawState raw;
        raw.axes[6] = c.x;
        raw.axes[7] = c.y;
        raw.axes[2] = 12.0f;
        raw.buttons[31] = true;
        JoystickState state;
        EJoystick::fillDirectInputState(raw, state);
        EXPECT_NEAR(state.axes[6], c.axis6, 1e-3) << c.x << "," << c.y;
        EXPECT_NEAR(state.axes[7], c.axis7, 1e-3) << c.x << "," << c.y;
        // Apart from the hat, axes and buttons keep their raw numbers, unlike in the XInput
        // layout.
        EXPECT_FLOAT_EQ(state.axes[2], 12.0f);
        EXPECT_EQ(state.buttons[31], 1);
    }
    // A value that is not a number never reaches the game.
    JoystickRawState raw;
    raw.axes[0] = NAN;
    JoystickState state;
    EJoystick::fillDirectInputState(raw, state);
    EXPECT_EQ(state.axes[0], 0.0f);
}

TEST_F(EJoystickTest, PollReadsConnectedPads)
{
    FakeJoystickSource& pads = startFakePads();
    EJoystick::supportDirectInput = true;
    pads.plug(3, "Xbox 360 Controller");
    pads.plug(4, "Logitech Dual Action", 0x046D, 0xC216);
    EJoystick::scanDevices();
    pads.setButton(3, 1, true); // B
    pads.setButton(4, 9, true);
    pads.setAxis(4, 1, -70.0f);
    EJoystick::poll();
    // Source ids 3 and 4 have become slots 0 and 1. The XInput pad's raw button 1 arrives as 11,
    // while the other pad keeps button 9 and the sign of its axis.
    const JoystickState xinput = EJoystick::getState(0);
    EXPECT_EQ(xinput.buttons[11], 1);
    // The packet number counts changes of the state, not polls, so a reader can tell from it
    // whether anything is new.
    EXPECT_EQ(xinput.packetNumber, 1u);
    EJoystick::poll(); // nothing changed: the same packet
    EXPECT_EQ(EJoystick::getState(0).packetNumber, 1u);
    const JoystickState direct = EJoystick::getState(1);
    EXPECT_EQ(direct.buttons[9], 1);
    EXPECT_FLOAT_EQ(direct.axes[1], -70.0f);
}

TEST_F(EJoystickTest, EventsReachInputInOrder)
{
    FakeJoystickSource& pads = startFakePads();
    Input input;
    input.createBuiltInProfiles();
    pads.plug(0, "Xbox One S Controller");
    pads.plug(1, "X-Box pad");
    EJoystick::scanDevices();
    // This pad comes and goes before Input hears of either. The queue keeps both events rather
    // than cancelling them out, so Input gets the full sequence.
    pads.unplug(0);
    EJoystick::scanDevices();
    EJoystick::handOverEvents(input);
    EXPECT_TRUE(input.devicesChanged);

    std::vector<std::string> order;
    for (const std::string& line : logLines())
        if (line.find("Input::joystick") != std::string::npos)
            order.push_back(line.substr(line.find("Input::joystick")));
    EXPECT_EQ(order,
        (std::vector<std::string> {
            "Input::joystickConnectEvent: 0", "Input::joystickConnectEvent: 1", "Input::joystickDisconnectEvent: 0" }));
    ASSERT_EQ(input.devices.size(), 2u);
    // The remaining pad keeps its slot 1, and with it the name ending in 2, after the pad in slot
    // 0 has left.
    EXPECT_EQ(input.devices[1].name, "XInput Controller 2");
    EXPECT_EQ(input.devices[1].joystickId, 1);
    EXPECT_TRUE(input.joystickPresent);
    EXPECT_TRUE(EJoystick::takeEvents().empty());
}

TEST_F(EJoystickTest, PadEventEndsTheCaptureOfItsSlot)
{
    FakeJoystickSource& pads = startFakePads();
    pads.plug(0, "Xbox 360 Controller");
    EJoystick::scanDevices();
    Input input;
    input.createBuiltInProfiles();
    EJoystick::handOverEvents(input);
    input.controllers[0].joystickId = 0;
    input.setUseJoystick(0, true);
    // Sets up a capture still under way: rebinding is on and jump has no bind yet. The disconnect
    // has to end it, as the pad can no longer deliver a button.
    input.controllers[0].rebinding = true;
    input.controllers[0].boundActions.reset(ACTION_JUMP);
    pads.unplug(0);
    EJoystick::scanDevices();
    EJoystick::handOverEvents(input);
    EXPECT_FALSE(input.controllers[0].rebinding);
    EXPECT_FALSE(input.controllers[0].useJoystick); // the pad is gone
    EXPECT_TRUE(input.controllers[0].tryToUseJoystick);
}

TEST_F(EJoystickTest, PollingThreadFindsPadsAndStopsPromptly)
{
    auto source = std::make_unique<FakeJoystickSource>();
    // Taken before the move; moving a unique_ptr leaves the object where it is, so the reference
    // still works while the thread runs. It must not be used after cleanUp, which ends the layer
    // that took the source.
    FakeJoystickSource& pads = *source;
    pads.plug(0, "Xbox 360 Controller");
    ASSERT_TRUE(EJoystick::initialize(std::move(source)));
    // A second start is refused while the first is still running.
    EXPECT_FALSE(EJoystick::initialize(std::make_unique<FakeJoystickSource>()));

    // The first scan runs at once; a pad plugged later is found within one 2-second sleep.
    std::vector<JoystickEvent> events;
    // Collects events until there are count in total, not count more, looking every 10 ms. It
    // gives up after 5 seconds without failing; the comparison that follows then shows what is
    // missing.
    auto waitFor = [&events](size_t count) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (events.size() < count && std::chrono::steady_clock::now() < end) {
            for (const JoystickEvent& e : EJoystick::takeEvents())
                events.push_back(e);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    };
    waitFor(1);
    EXPECT_EQ(eventText(events), "+0");
    pads.plug(1, "Xbox 360 Controller");
    waitFor(2);
    EXPECT_EQ(eventText(events), "+0 +1");

    // The thread may be in the middle of its 2-second sleep. A limit of 500 ms proves that cleanUp
    // wakes it instead of waiting the sleep out.
    const auto start = std::chrono::steady_clock::now();
    EJoystick::cleanUp();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
    EXPECT_FALSE(EJoystick::isConnected(0));
}

TEST_F(EJoystickTest, TheMultimediaLibrarySourceFindsNoPadHere)
{
    ASSERT_TRUE(EJoystick::initialize(nullptr, false));
    // With DirectInput support on, even a plain pad attached to the machine would get a slot, so
    // the test needs a machine without one.
    EJoystick::supportDirectInput = true;
    EJoystick::scanDevices();
    EJoystick::poll();
    for (int id = 0; id < EJoystick::SLOT_COUNT; ++id)
        EXPECT_FALSE(EJoystick::isConnected(id));
}

TEST_F(EJoystickTest, XInputStyleNames)
{
    // A pad counts as XInput by its name, in upper or mixed case, or by its ids: the third has a
    // neutral name and passes on its ids alone. The last has neither and is refused.
    EXPECT_TRUE(EJoystick::isXInputDevice({ "Microsoft X-Box 360 pad", 0, 0 }));
    EXPECT_TRUE(EJoystick::isXInputDevice({ "Generic XINPUT pad", 0, 0 }));
    EXPECT_TRUE(EJoystick::isXInputDevice({ "Controller", 0x045E, 0x0B12 }));
    EXPECT_FALSE(EJoystick::isXInputDevice({ "Wireless Controller", 0x054C, 0x05C4 }));
}

} // namespace
