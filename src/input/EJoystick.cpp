#include "input/EJoystick.h"

#include "base/Log.h"
#include "input/Input.h"

#include <SFML/Window/Joystick.hpp>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>

std::atomic<bool> EJoystick::supportDirectInput { false };

namespace {

// The multimedia library's joysticks. Every call into that library happens on the main thread (the library
// is not thread-safe, and the window's event loop updates the same joystick table): refresh takes a copy
// of who is connected, which the polling thread reads under this source's own lock.
class SfmlJoystickSource : public JoystickSource {
public:
    void refresh() override
    {
        sf::Joystick::update();
        std::array<Entry, sf::Joystick::Count> fresh;
        for (unsigned id = 0; id < sf::Joystick::Count; ++id) {
            fresh[id].connected = sf::Joystick::isConnected(id);
            if (!fresh[id].connected)
                continue;
            const sf::Joystick::Identification identification = sf::Joystick::getIdentification(id);
            const std::basic_string<sf::Uint8> utf8 = identification.name.toUtf8();
            fresh[id].identification.name.assign(utf8.begin(), utf8.end());
            fresh[id].identification.vendorId = identification.vendorId;
            fresh[id].identification.productId = identification.productId;
        }
        std::lock_guard<std::mutex> lock(mutex_);
        entries_ = fresh;
    }

    bool isConnected(int id) override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return valid(id) && entries_[id].connected;
    }

    JoystickIdentification getIdentification(int id) override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return valid(id) ? entries_[id].identification : JoystickIdentification {};
    }

    // Only the main thread reads states (the per-pass poll).
    bool readState(int id, JoystickRawState& state) override
    {
        if (!valid(id) || !sf::Joystick::isConnected(static_cast<unsigned>(id)))
            return false;
        const unsigned joystick = static_cast<unsigned>(id);
        for (unsigned axis = 0; axis < sf::Joystick::AxisCount; ++axis) {
            const auto a = static_cast<sf::Joystick::Axis>(axis);
            state.axes[axis] = sf::Joystick::hasAxis(joystick, a) ? sf::Joystick::getAxisPosition(joystick, a) : 0.0f;
        }
        for (unsigned button = 0; button < state.buttons.size(); ++button)
            state.buttons[button]
                = button < sf::Joystick::ButtonCount && sf::Joystick::isButtonPressed(joystick, button);
        return true;
    }

private:
    struct Entry {
        bool connected = false;
        JoystickIdentification identification;
    };
    static bool valid(int id) { return id >= 0 && id < static_cast<int>(sf::Joystick::Count); }

    std::mutex mutex_;
    std::array<Entry, sf::Joystick::Count> entries_ {};
};

// The process-wide data of the layer.
struct Layer {
    std::mutex mutex; // the device slots, the state records and the event queue
    std::array<JoystickDevice, EJoystick::SLOT_COUNT> devices {};
    std::array<JoystickState, EJoystick::SLOT_COUNT> states {};
    std::vector<JoystickEvent> events;
    // The source's pad behind each XInput user, or -1: XInput numbers its pads by user, the source by id.
    std::array<int, EJoystick::XINPUT_USER_COUNT> xinputSource { -1, -1, -1, -1 };
    std::unique_ptr<JoystickSource> source;
    bool initialized = false;

    std::atomic<bool> running { false };
    std::mutex sleepMutex;
    std::condition_variable wake;
    std::thread thread;
};

Layer& layer()
{
    static Layer instance;
    return instance;
}

bool validSlot(int id)
{
    return id >= 0 && id < EJoystick::SLOT_COUNT;
}

bool containsNoCase(const std::string& text, const std::string& part)
{
    auto it = std::search(text.begin(), text.end(), part.begin(), part.end(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    });
    return it != text.end();
}

// The multimedia library's axis order.
enum RawAxis { RAW_X = 0, RAW_Y, RAW_Z, RAW_R, RAW_U, RAW_V, RAW_POV_X, RAW_POV_Y };

// A trigger reported as an axis (-100 released .. 100 fully pulled) in XInput's 0..255.
int triggerValue(float axis)
{
    const float value = std::round((axis + 100.0f) * 255.0f / 200.0f);
    if (!(value > 0.0f))
        return 0;
    return value > 255.0f ? 255 : static_cast<int>(value);
}

float clampAxis(float value)
{
    if (!std::isfinite(value))
        return 0.0f;
    return std::clamp(value, -100.0f, 100.0f);
}

} // namespace

bool EJoystick::initialize(std::unique_ptr<JoystickSource> source, bool startThread)
{
    LOG(L_DEBUG) << "EJoystick::initialize";
    Layer& l = layer();
    {
        std::lock_guard<std::mutex> lock(l.mutex);
        if (l.initialized) {
            LOG(L_WARNING) << "EJoystick::initialize: the joystick layer is initialised already";
            return false;
        }
        l.devices = {};
        l.states = {};
        l.events.clear();
        l.xinputSource = { -1, -1, -1, -1 };
        l.source = source ? std::move(source) : std::make_unique<SfmlJoystickSource>();
        l.initialized = true;
    }
    // The first scan needs to know who is connected already.
    l.source->refresh();
    if (startThread) {
        l.running = true;
        l.thread = std::thread(runDeviceThread);
    }
    return true;
}

void EJoystick::cleanUp()
{
    Layer& l = layer();
    {
        std::lock_guard<std::mutex> lock(l.sleepMutex);
        l.running = false;
    }
    l.wake.notify_all();
    if (l.thread.joinable())
        l.thread.join();
    LOG(L_DEBUG) << "EJoystick::cleanUp";
    std::lock_guard<std::mutex> lock(l.mutex);
    l.devices = {};
    l.states = {};
    l.events.clear();
    l.xinputSource = { -1, -1, -1, -1 };
    l.source.reset();
    l.initialized = false;
}

void EJoystick::runDeviceThread()
{
    Layer& l = layer();
    while (l.running) {
        scanDevices();
        std::unique_lock<std::mutex> lock(l.sleepMutex);
        // Sleeps 2 seconds, or less when cleanUp wakes it.
        if (l.wake.wait_for(lock, std::chrono::seconds(2), [&l] { return !l.running; }))
            break;
    }
}

void EJoystick::scanDevices()
{
    updateXInputDevices();
    if (supportDirectInput)
        updateDirectInputDevices();
}

void EJoystick::updateXInputDevices()
{
    Layer& l = layer();
    if (!l.initialized || !l.source)
        return;
    JoystickSource& source = *l.source;

    // Which of the source's pads stand behind the four XInput users: a user whose pad went away is free
    // again, and a newly seen XInput-style pad takes the lowest free user. The per-pass poll reads this
    // table, so it changes under the lock; asking the source takes no lock of the layer's.
    std::array<int, XINPUT_USER_COUNT> users = l.xinputSource;
    std::array<bool, SLOT_COUNT> taken {};
    for (int& id : users) {
        if (id < 0)
            continue;
        const bool still = source.isConnected(id) && isXInputDevice(source.getIdentification(id))
            && source.getIdentification(id).vendorId != STEAM_VENDOR_ID;
        if (!still)
            id = -1;
        else
            taken[id] = true;
    }
    for (int id = 0; id < SLOT_COUNT; ++id) {
        if (taken[id] || !source.isConnected(id))
            continue;
        const JoystickIdentification identification = source.getIdentification(id);
        if (identification.vendorId == STEAM_VENDOR_ID || !isXInputDevice(identification))
            continue;
        for (int& user : users) {
            if (user < 0) {
                user = id;
                break;
            }
        }
    }
    {
        std::lock_guard<std::mutex> lock(l.mutex);
        l.xinputSource = users;
    }

    for (int user = 0; user < XINPUT_USER_COUNT; ++user) {
        if (l.xinputSource[user] >= 0) {
            addXInputDevice(user);
            continue;
        }
        for (int slot = 0; slot < SLOT_COUNT; ++slot) {
            JoystickDevice& device = l.devices[slot];
            if (device.connected && device.isXInput && device.xinputUser == user) {
                std::lock_guard<std::mutex> lock(l.mutex);
                device.connected = false;
                LOG(L_DEBUG) << " Removed XInput controller: " << device.identification.name;
                l.events.push_back({ static_cast<uint32_t>(slot), false });
            }
        }
    }
}

void EJoystick::addXInputDevice(int user)
{
    Layer& l = layer();
    // A pad that comes back to its user index takes its old slot again. Only the polling thread writes
    // the slots, so it may look without the lock.
    for (int slot = 0; slot < SLOT_COUNT; ++slot) {
        JoystickDevice& device = l.devices[slot];
        if (!device.isXInput || device.xinputUser != user)
            continue;
        if (device.connected)
            return; // still there: the usual answer of every scan
        // Back after a removal: Input must hear of it again, or it would never list the pad.
        std::lock_guard<std::mutex> lock(l.mutex);
        device.connected = true;
        device.device = -1;
        l.states[slot] = JoystickState {};
        LOG(L_DEBUG) << " Added XInput controller: " << device.identification.name;
        l.events.push_back({ static_cast<uint32_t>(slot), true });
        return;
    }

    std::lock_guard<std::mutex> lock(l.mutex);
    for (int slot = 0; slot < SLOT_COUNT; ++slot) {
        JoystickDevice& device = l.devices[slot];
        if (device.connected)
            continue;
        device.device = -1;
        device.connected = true;
        device.isXInput = true;
        device.xinputUser = user;
        device.identification.name = "XInput Controller " + std::to_string(user + 1);
        LOG(L_DEBUG) << " Added XInput controller: " << device.identification.name;
        device.identification.vendorId = 1;
        device.identification.productId = 1;
        l.states[slot].axes = {};
        l.states[slot].buttons = {};
        l.events.push_back({ static_cast<uint32_t>(slot), true });
        return;
    }
}

void EJoystick::updateDirectInputDevices()
{
    Layer& l = layer();
    if (!l.initialized || !l.source) {
        LOG(L_ERROR) << "m_directInput is nullptr. Cannot enumerate direct input devices(!)";
        return;
    }
    JoystickSource& source = *l.source;

    // Drop the devices that stopped answering (or whose place in the source another pad took).
    for (int slot = 0; slot < SLOT_COUNT; ++slot) {
        JoystickDevice& device = l.devices[slot];
        if (device.device < 0 || (device.connected && device.isXInput))
            continue;
        const JoystickIdentification now = source.getIdentification(device.device);
        const bool answering = source.isConnected(device.device) && now.name == device.identification.name
            && now.vendorId == device.identification.vendorId && now.productId == device.identification.productId;
        if (answering)
            continue;
        std::lock_guard<std::mutex> lock(l.mutex);
        LOG(L_DEBUG) << "Removed direct input gamepad: " << device.identification.name;
        device.connected = false;
        device.device = -1;
        l.events.push_back({ static_cast<uint32_t>(slot), false });
    }

    // Enumerate the attached game controllers.
    for (int id = 0; id < SLOT_COUNT; ++id) {
        if (!source.isConnected(id))
            continue;
        const JoystickIdentification identification = source.getIdentification(id);
        // Steam's virtual pads come through Steam Input; XInput-style pads through the XInput path.
        if (identification.vendorId == STEAM_VENDOR_ID || isXInputDevice(identification))
            continue;
        bool known = false;
        for (const JoystickDevice& device : l.devices)
            known = known || (device.connected && device.device == id && !device.isXInput);
        if (known)
            continue;

        std::lock_guard<std::mutex> lock(l.mutex);
        for (int slot = 0; slot < SLOT_COUNT; ++slot) {
            JoystickDevice& device = l.devices[slot];
            if (device.connected || device.device >= 0 || device.isXInput)
                continue;
            LOG(L_DEBUG) << "enumDirectInputDevicesCallback"
                         << " Added DirectInput device. [" << slot << "] " << identification.name;
            device.device = id;
            device.connected = true;
            device.identification = identification;
            l.states[slot] = JoystickState {};
            l.events.push_back({ static_cast<uint32_t>(slot), true });
            break;
        }
    }
}

void EJoystick::poll()
{
    Layer& l = layer();
    std::lock_guard<std::mutex> lock(l.mutex);
    if (!l.initialized || !l.source)
        return;
    l.source->refresh();
    for (int slot = 0; slot < SLOT_COUNT; ++slot) {
        const JoystickDevice& device = l.devices[slot];
        if (!device.connected)
            continue;
        if (device.isXInput) {
            readXInputState(device.xinputUser, l.states[slot]);
            continue;
        }
        JoystickRawState raw;
        // A device that does not answer keeps its last state; the next scan reports its removal.
        if (l.source->readState(device.device, raw))
            fillDirectInputState(raw, l.states[slot]);
    }
}

void EJoystick::readXInputState(int user, JoystickState& state)
{
    Layer& l = layer();
    if (user < 0 || user >= XINPUT_USER_COUNT || l.xinputSource[user] < 0)
        return;
    JoystickRawState raw;
    if (!l.source->readState(l.xinputSource[user], raw))
        return;
    JoystickState fresh = state;
    fillXInputState(raw, fresh);
    // Like XInput's packet number, the count moves only when the state changed.
    if (fresh.axes != state.axes || fresh.buttons != state.buttons) {
        state = fresh;
        ++state.packetNumber;
    }
}

void EJoystick::fillXInputState(const JoystickRawState& raw, JoystickState& state)
{
    // The D-pad comes as the hat, or as four buttons (11 left, 12 right, 13 up, 14 down) on drivers that
    // map it so.
    const float hatX = clampAxis(raw.axes[RAW_POV_X]);
    const float hatY = clampAxis(raw.axes[RAW_POV_Y]);
    state.buttons = {};
    state.buttons[0] = hatY < -50.0f || raw.buttons[13];
    state.buttons[1] = hatY > 50.0f || raw.buttons[14];
    state.buttons[2] = hatX < -50.0f || raw.buttons[11];
    state.buttons[3] = hatX > 50.0f || raw.buttons[12];
    state.buttons[4] = raw.buttons[7]; // Start
    state.buttons[5] = raw.buttons[6]; // Back
    state.buttons[6] = raw.buttons[9]; // left thumb
    state.buttons[7] = raw.buttons[10]; // right thumb
    state.buttons[8] = raw.buttons[4]; // left shoulder
    state.buttons[9] = raw.buttons[5]; // right shoulder
    state.buttons[10] = raw.buttons[0]; // A
    state.buttons[11] = raw.buttons[1]; // B
    state.buttons[12] = raw.buttons[2]; // X
    state.buttons[13] = raw.buttons[3]; // Y
    state.buttons[14] = triggerValue(clampAxis(raw.axes[RAW_Z])) > 150;
    state.buttons[15] = triggerValue(clampAxis(raw.axes[RAW_R])) > 150;

    state.axes = {};
    state.axes[0] = clampAxis(raw.axes[RAW_X]);
    state.axes[1] = -clampAxis(raw.axes[RAW_Y]); // up is positive
    state.axes[2] = clampAxis(raw.axes[RAW_U]);
    state.axes[3] = -clampAxis(raw.axes[RAW_V]);
}

void EJoystick::fillDirectInputState(const JoystickRawState& raw, JoystickState& state)
{
    for (int axis = 0; axis < 6; ++axis)
        state.axes[axis] = clampAxis(raw.axes[axis]);
    // The hat as an angle (0 up, clockwise), given back as its sine (right positive) and cosine (up
    // positive) times 100; both 0 when the hat is centred.
    const float hatX = clampAxis(raw.axes[RAW_POV_X]);
    const float hatY = clampAxis(raw.axes[RAW_POV_Y]);
    if (std::fabs(hatX) < 50.0f && std::fabs(hatY) < 50.0f) {
        state.axes[6] = 0.0f;
        state.axes[7] = 0.0f;
    } else {
        const float angle = std::atan2(hatX, -hatY);
        state.axes[6] = std::sin(angle) * 100.0f;
        state.axes[7] = std::cos(angle) * 100.0f;
    }
    for (size_t button = 0; button < state.buttons.size(); ++button)
        state.buttons[button] = raw.buttons[button] ? 1 : 0;
}

std::vector<JoystickEvent> EJoystick::takeEvents()
{
    Layer& l = layer();
    std::lock_guard<std::mutex> lock(l.mutex);
    std::vector<JoystickEvent> events;
    events.swap(l.events);
    return events;
}

void EJoystick::handOverEvents(Input& input)
{
    for (const JoystickEvent& event : takeEvents()) {
        if (event.connected)
            input.joystickConnectEvent(static_cast<int>(event.joystickId));
        else
            input.joystickDisconnectEvent(static_cast<int>(event.joystickId));
    }
}

JoystickDevice EJoystick::getDevice(int id)
{
    Layer& l = layer();
    if (!validSlot(id))
        return JoystickDevice {};
    std::lock_guard<std::mutex> lock(l.mutex);
    return l.devices[id];
}

JoystickState EJoystick::getState(int id)
{
    Layer& l = layer();
    if (!validSlot(id))
        return JoystickState {};
    std::lock_guard<std::mutex> lock(l.mutex);
    return l.states[id];
}

bool EJoystick::isConnected(int id)
{
    Layer& l = layer();
    if (!validSlot(id))
        return false;
    std::lock_guard<std::mutex> lock(l.mutex);
    return l.devices[id].connected;
}

bool EJoystick::isXInputDevice(const JoystickIdentification& identification)
{
    return identification.vendorId == 0x045E || containsNoCase(identification.name, "xbox")
        || containsNoCase(identification.name, "x-box") || containsNoCase(identification.name, "xinput");
}
