#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Input;

// The name and USB ids of a pad, as shown to the player.
struct JoystickIdentification {
    std::string name = "No Joystick"; // UTF-8
    uint32_t vendorId = 0;
    uint32_t productId = 0;
};

// One of the joystick layer's eight device slots; the slot's index is the joystick id used above the layer.
struct JoystickDevice {
    bool connected = false; // a pad occupies the slot now
    bool isXInput = false; // the slot holds (or held) an XInput-style pad
    int32_t xinputUser = 9; // XInput user 0..3; 9 means none
    // The device source's id of the DirectInput-style pad in the slot; -1 for XInput pads and empty slots.
    int32_t device = -1;
    JoystickIdentification identification;
};

// The state of the pad in the slot of the same index. Axes run about -100..100; a button is 1 while held.
struct JoystickState {
    uint32_t packetNumber = 0; // counts the XInput-style state changes taken
    std::array<float, 8> axes {};
    std::array<uint8_t, 32> buttons {};
};

struct JoystickEvent {
    uint32_t joystickId = 0; // the slot index
    bool connected = false; // a connection (true) or a removal (false)
};

// What a pad reports, in the multimedia library's layout: axes X, Y, Z, R, U, V, PovX, PovY (-100..100, Y
// and PovY positive downwards) and up to 32 buttons.
struct JoystickRawState {
    std::array<float, 8> axes {};
    std::array<bool, 32> buttons {};
};

// Where the layer finds pads: the multimedia library's joystick API in the game, a fake in tests. Sources
// number their pads 0..7 by their own ids, unrelated to the layer's slots.
class JoystickSource {
public:
    virtual ~JoystickSource() = default;
    // Called on the main thread before the states are read each pass: lets the source notice pads that
    // came or went. The other calls may come from the polling thread.
    virtual void refresh() { }
    virtual bool isConnected(int id) = 0;
    virtual JoystickIdentification getIdentification(int id) = 0;
    // False when the pad does not answer.
    virtual bool readState(int id, JoystickRawState& state) = 0;
};

// The game-pad layer under Input: eight device slots filled by XInput-style pads and other ("DirectInput")
// game controllers, a polling thread that finds pads plugged in or pulled out every 2 seconds, and the state
// of every connected pad read once per pass of the main loop. A static layer: all of its data is
// process-wide. Connections and removals are queued as events under the layer's one mutex and handed to
// Input by the main loop.
//
// On this platform the multimedia library's joystick API stands in for DirectInput and XInput: a pad that
// reports itself as an Xbox-style pad (isXInputDevice) is read with the XInput layout (one of four XInput
// users), every other pad with the DirectInput layout, and only while supportDirectInput is on.
class EJoystick {
public:
    static constexpr int SLOT_COUNT = 8;
    static constexpr int XINPUT_USER_COUNT = 4;
    static constexpr int NO_XINPUT_USER = 9;
    // The vendor id of Steam's virtual pads; they reach the game through Steam Input instead.
    static constexpr uint32_t STEAM_VENDOR_ID = 0x28DE;

    // When set, the polling thread also searches DirectInput-style devices; off at start.
    static std::atomic<bool> supportDirectInput;

    // Makes the eight empty device slots and state records and, with startThread, starts the polling thread,
    // whose first scan runs at once. Without a source the multimedia library's joysticks are used. False
    // when the layer is initialised already.
    static bool initialize(std::unique_ptr<JoystickSource> source = nullptr, bool startThread = true);
    // Once per pass of the main loop, after the events were handed over: reads every connected slot.
    static void poll();
    // Stops and joins the polling thread, drops every device and forgets the source.
    static void cleanUp();

    // One scan of the polling thread: XInput-style pads, then (when supported) DirectInput-style ones.
    static void scanDevices();
    static void updateXInputDevices();
    static void updateDirectInputDevices();

    // Takes the queued events in order and empties the queue.
    static std::vector<JoystickEvent> takeEvents();
    // Passes every queued event in order to Input::joystickConnectEvent or Input::joystickDisconnectEvent.
    // The queue is taken under the mutex and handed over after it is released, so Input may ask the layer.
    static void handOverEvents(Input& input);

    // Copies of a slot and its state, taken under the mutex; an empty slot for an id outside 0..7.
    static JoystickDevice getDevice(int id);
    static JoystickState getState(int id);
    static bool isConnected(int id);

    // Whether a pad reports itself as an XInput-style (Xbox) pad: Microsoft's vendor id, or "xbox", "x-box"
    // or "xinput" in its name (any case).
    static bool isXInputDevice(const JoystickIdentification& identification);
    // The XInput layout of the state record from a pad's raw state: sticks with up and right positive,
    // D-pad, Start, Back, thumbs, shoulders, A, B, X, Y, and the triggers as buttons 14 and 15 when above
    // 150 of 255.
    static void fillXInputState(const JoystickRawState& raw, JoystickState& state);
    // The DirectInput layout: six axes, the hat as sin and cos of its angle times 100, 32 buttons.
    static void fillDirectInputState(const JoystickRawState& raw, JoystickState& state);

private:
    static void runDeviceThread();
    static void addXInputDevice(int user);
    static void readXInputState(int user, JoystickState& state);
};
