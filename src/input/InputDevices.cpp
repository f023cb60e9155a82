// Input: the device list, the choice of device per slot, the Steam controller and the button glyphs.
#include "input/Input.h"

#include "base/Log.h"
#include "input/EJoystick.h"
#include "platform/Steam.h"

namespace {

constexpr int GLYPH_FRAME_SIZE = 32;
constexpr const char* STEAM_ACTION_SET = "game_actions";

bool isXboxOne(uint32_t vendor, uint32_t product)
{
    return vendor == 0x045E && (product == 0x02D1 || product == 0x02FF);
}

// Frame of the xbox sheet for a pad input; -1 when it has none.
int xboxFrame(const InputBind& bind)
{
    if (!bind.isAxis) {
        // Indexed by the button numbers that getGamepadBindName uses: button 10, "A", has frame 0
        // and button 0, "Up (D-pad)", has frame 17.
        static const int BUTTONS[16] = { 17, 16, 15, 18, 6, 7, 12, 13, 8, 9, 0, 1, 2, 3, 10, 11 };
        return bind.button >= 0 && bind.button < 16 ? BUTTONS[bind.button] : -1;
    }
    static const int NEGATIVE[4] = { 20, 21, 25, 26 };
    static const int POSITIVE[4] = { 23, 22, 28, 27 };
    if (bind.axis < 0 || bind.axis >= 4)
        return -1;
    return bind.axisPositive ? POSITIVE[bind.axis] : NEGATIVE[bind.axis];
}

// Frame of the ps4 sheet for a pad input read through the DirectInput layout; -1 when it has none.
int playStationFrame(const InputBind& bind)
{
    if (!bind.isAxis) {
        static const int BUTTONS[14] = { 2, 0, 1, 3, 8, 9, 10, 11, 6, 5, 12, 13, 7, 4 };
        return bind.button >= 0 && bind.button < 14 ? BUTTONS[bind.button] : -1;
    }
    // The -1 entries are axes 4 and 5, which have no picture; callers treat them like an axis out
    // of range. Axis 6 gives 15 on its negative side and 18 on its positive side.
    static const int NEGATIVE[8] = { 20, 22, 25, 27, -1, -1, 15, 16 };
    static const int POSITIVE[8] = { 23, 21, 28, 26, -1, -1, 18, 17 };
    if (bind.axis < 0 || bind.axis >= 8)
        return -1;
    return bind.axisPositive ? POSITIVE[bind.axis] : NEGATIVE[bind.axis];
}

// Frames of the ps4, xboxone and xbox sheets for Steam's action origins 39..147; -1 for none.
int steamOriginFrame(int origin)
{
    static const int PS4[53] = { 0, 1, 3, 2, 8, 9, 5, 6, // 39..46
        -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, // 47..60
        4, 4, 4, // 61..63
        -1, -1, -1, -1, // 64..67
        10, 10, 11, 11, 12, 12, 22, 21, 20, 23, 13, 13, // 68..79
        27, 26, 25, 28, 17, 16, 15, 18, // 80..87
        -1, -1, -1, -1 }; // 88..91
    static const int XBOX_ONE[28] = { 0, 1, 2, 3, 8, 9, 4, 5, 10, 10, 11, 11, // 92..103
        12, 12, 22, 21, 20, 23, 13, 13, 27, 26, 25, 28, 17, 16, 15, 18 }; // 104..119
    static const int XBOX[28] = { 0, 1, 2, 3, 8, 9, 4, 5, 10, 10, 11, 11, // 120..131
        12, 12, 22, 21, 20, 23, 13, 13, 27, 26, 25, 28, 22, 21, 20, 23 }; // 132..147
    // Each table starts at the first origin of its range, so that number is subtracted: origin 96
    // reads XBOX_ONE[4], frame 8. The three ranges follow each other without a gap. Origins 1 to
    // 38 give -1 here because getSteamGlyphSprite handles them itself.
    if (origin >= 39 && origin <= 91)
        return PS4[origin - 39];
    if (origin >= 92 && origin <= 119)
        return XBOX_ONE[origin - 92];
    if (origin >= 120 && origin <= 147)
        return XBOX[origin - 120];
    return -1;
}

} // namespace

// Builds the list anew in a fixed order: keyboard, Steam controllers, then pads by device number.
// findSteamController takes the first match, so this order decides which device it picks.
void Input::refreshDeviceList()
{
    joystickPresent = false;
    devices.clear();
    InputDevice keyboard;
    keyboard.isKeyboard = true;
    keyboard.name = "Keyboard";
    devices.push_back(keyboard);

    if (SteamController* steam = Steam::controller()) {
        // The action handles are fetched the first time Steam's controller interface is there, and
        // not again once steamControllerReady is set.
        if (!steamControllerReady)
            initSteamController();
        for (uint64_t handle : steam->getConnectedControllers()) {
            InputDevice device;
            device.isSteamController = true;
            device.steamHandle = handle;
            device.name = "Steam Controller";
            devices.push_back(device);
        }
    }

    for (int id = 0; id < EJoystick::SLOT_COUNT; ++id) {
        const JoystickDevice slot = EJoystick::getDevice(id);
        if (!slot.connected)
            continue;
        InputDevice device;
        device.joystickId = id;
        device.name = slot.identification.name;
        devices.push_back(device);
        // Set by pads of the joystick layer only; a Steam controller alone leaves it false.
        joystickPresent = true;
    }

    // Must follow the rebuilding of the list, because setUseJoystick searches it for the slot's
    // Steam handle. Passing the stored wish lets a slot take back a pad that has returned and drop
    // one that has gone.
    for (size_t slot = 0; slot < controllers.size(); ++slot)
        setUseJoystick(static_cast<int>(slot), controllers[slot].tryToUseJoystick);
}

void Input::joystickConnectEvent(int joystickId)
{
    // A slot that is capturing binds from this very pad leaves the capture, as its device has
    // changed underneath it. Slots on other devices carry on.
    for (InputController& c : controllers)
        if (c.useJoystick && c.rebinding && c.joystickId == joystickId)
            c.rebinding = false;
    devicesChanged = true;
    LOG(L_DEBUG) << "Input::joystickConnectEvent"
                 << ": " << joystickId;
    refreshDeviceList();
}

void Input::joystickDisconnectEvent(int joystickId)
{
    // Has to run before refreshDeviceList, which can clear useJoystick for the lost pad; the test
    // would then no longer find the slot.
    for (InputController& c : controllers)
        if (c.useJoystick && c.rebinding && c.joystickId == joystickId)
            c.rebinding = false;
    devicesChanged = true;
    LOG(L_DEBUG) << "Input::joystickDisconnectEvent"
                 << ": " << joystickId;
    refreshDeviceList();
}

// Stores the wish in tryToUseJoystick and works out useJoystick from it: true only if the slot's
// pad or its Steam controller is present. Type and notices follow from the outcome.
void Input::setUseJoystick(int slot, bool useJoystick)
{
    if (!validSlot(slot, "Input::setUseJoystick"))
        return;
    InputController& c = controllers[slot];
    // Kept so that the notices react to a real change only. A repeated call with the same outcome
    // does not start them again.
    const bool old = c.useJoystick;
    c.useJoystick = useJoystick;
    c.tryToUseJoystick = useJoystick;

    if (useJoystick) {
        const bool padThere = EJoystick::isConnected(c.joystickId);
        bool steamThere = false;
        // A Steam controller counts only if the slot is set to use one and its handle is in the
        // current device list.
        if (c.usingSteamController)
            for (const InputDevice& device : devices)
                steamThere = steamThere || (device.isSteamController && device.steamHandle == c.steamControllerHandle);
        if (padThere || steamThere) {
            // A slot served by a Steam controller can carry a pad number outside the table, so the
            // range is checked before the device is read.
            if (c.joystickId >= 0 && c.joystickId < EJoystick::SLOT_COUNT) {
                const JoystickDevice device = EJoystick::getDevice(c.joystickId);
                c.deviceName = device.identification.name;
                c.vendorId = device.identification.vendorId;
                c.productId = device.identification.productId;
            }
            c.type = getControllerType(slot);
            // If only the pad was found, the slot goes on as an ordinary pad slot.
            c.usingSteamController = steamThere;
            c.watchedAxes = { 0, 1, 2, 3, 4, 5, 6, 7 };
        } else {
            // Keep the choice: every step of the slot tries again, and it takes the pad when it comes.
            c.useJoystick = false;
        }
    }
    // Comes after useJoystick and usingSteamController are settled, since getControllerType reads
    // both. This is also what sets the type back to keyboard when no device was found.
    c.type = getControllerType(slot);

    // The notices have four places, so the index is checked. Raising one clears the other, so that
    // both are not shown for the same slot.
    if (c.useJoystick != old && c.index >= 0 && c.index < 4) {
        if (c.useJoystick) {
            joystickNotice[c.index] = 1.0f;
            keyboardNotice[c.index] = 0.0f;
        } else {
            keyboardNotice[c.index] = 1.0f;
            joystickNotice[c.index] = 0.0f;
        }
    }
}

// The first match wins, so the order counts. Steam comes before everything else, and Xbox One is
// tested before XInput because such a pad can also be read through XInput and would then lose its
// own type. An invalid slot counts as keyboard.
ControllerType Input::getControllerType(int slot) const
{
    if (slot < 0 || static_cast<size_t>(slot) >= controllers.size())
        return CONTROLLER_KEYBOARD;
    const InputController& c = controllers[slot];
    if (c.usingSteamController)
        return CONTROLLER_STEAM;
    if (!c.useJoystick)
        return CONTROLLER_KEYBOARD;
    if (c.tryToUseJoystick) {
        if (isXboxOne(c.vendorId, c.productId))
            return CONTROLLER_XBOX_ONE;
        if (c.joystickId >= 0 && c.joystickId < EJoystick::SLOT_COUNT && EJoystick::getDevice(c.joystickId).isXInput)
            return CONTROLLER_XINPUT;
        if (c.vendorId == 0x054C && c.productId == 0x05C4)
            return CONTROLLER_PS4;
        if (c.vendorId == 0x054C && c.productId == 0x0268)
            return CONTROLLER_PS3;
    }
    return CONTROLLER_OTHER;
}

void Input::initSteamController()
{
    if (steamControllerReady)
        return;
    SteamController* steam = Steam::controller();
    if (!steam) {
        LOG(L_ERROR) << "Input::initSteamController"
                     << " SteamController() is null.";
        return;
    }
    LOG(L_DEBUG) << "Input::initSteamController"
                 << " - Setting action handles...";
    for (int action = 0; action < ACTION_COUNT; ++action) {
        const std::string handle = getActionHandle(action);
        // An action without a name is skipped and its entry in steamDigitalActionHandles is not
        // written; the others are still fetched.
        if (handle.empty()) {
            LOG(L_ERROR) << "Input::initSteamController"
                         << " Cannot get handle for action " << action;
            continue;
        }
        steamDigitalActionHandles[action] = steam->getDigitalActionHandle(handle);
    }
    steamActionSetHandle = steam->getActionSetHandle(STEAM_ACTION_SET);
    LOG(L_DEBUG) << "Input::initSteamController"
                 << " Finished.";
    // Set last, so leaving early because Steam is not there keeps it false and a later call tries
    // again.
    steamControllerReady = true;
}

// Gives slot 0 a device by itself: the first Steam controller in the list or, if there is none and
// the slot is not on a pad yet, the first pad. The other slots are not touched.
void Input::findSteamController()
{
    if (controllers.empty() || controllers[0].usingSteamController)
        return;
    InputController& c = controllers[0];
    LOG(L_DEBUG) << "Trying to find a steam controller out of " << devices.size() << " input devices.";
    for (const InputDevice& device : devices) {
        if (!device.isSteamController)
            continue;
        LOG(L_DEBUG) << "Found one.";
        c.usingSteamController = true;
        c.steamControllerHandle = device.steamHandle;
        c.enabled = true;
        c.useJoystick = true;
        c.tryToUseJoystick = true;
        joystickNotice[0] = 1.0f;
        keyboardNotice[0] = 0.0f;
        return;
    }
    LOG(L_DEBUG) << "No Steam controller detected.";
    if (c.useJoystick)
        return;
    for (const InputDevice& device : devices) {
        // No Steam controller can turn up in this loop, as the one above would have returned, so
        // what remains after the keyboard is a pad with a valid joystickId.
        if (device.isKeyboard)
            continue;
        joystickNotice[0] = 1.0f;
        keyboardNotice[0] = 0.0f;
        c.enabled = true;
        c.useJoystick = true;
        c.tryToUseJoystick = true;
        c.joystickId = device.joystickId;
        const JoystickDevice slot = EJoystick::getDevice(device.joystickId);
        c.deviceName = slot.identification.name;
        c.vendorId = slot.identification.vendorId;
        c.productId = slot.identification.productId;
        // Needs the ids and useJoystick from the lines above, because getControllerType decides by
        // them.
        c.type = getControllerType(0);
        return;
    }
}

void Input::loadGlyphSprites()
{
    const sf::Vector2f scale(0.5f, 0.5f);
    xboxGlyph = InputGlyph("gui/controllers/xbox_32.png", GLYPH_FRAME_SIZE, scale);
    keyboardGlyph = InputGlyph("gui/controllers/keyboard_32.png", GLYPH_FRAME_SIZE, scale);
    xboxoneGlyph = InputGlyph("gui/controllers/xboxone_32.png", GLYPH_FRAME_SIZE, scale);
    psGlyph = InputGlyph("gui/controllers/ps_32.png", GLYPH_FRAME_SIZE, scale);
    ps4Glyph = InputGlyph("gui/controllers/ps4_32.png", GLYPH_FRAME_SIZE, scale);
    steamGlyph = InputGlyph("gui/controllers/steam_32.png", GLYPH_FRAME_SIZE, scale);
    genericGlyph = InputGlyph("gui/controllers/generic.png", GLYPH_FRAME_SIZE, scale);
    // Set after all sheets are made; the glyph getters test it so that loading happens once, on
    // first use.
    glyphsLoaded = true;
}

// Returns a pointer to one of the sheets that Input itself holds, with its frame set. The next
// request on the same sheet changes that frame, so a caller has to use the glyph before asking for
// another. Null means that there is no picture.
InputGlyph* Input::getControllerButtonSprite(int slot, int action, bool secondary)
{
    if (!glyphsLoaded)
        loadGlyphSprites();
    if (slot < 0 || static_cast<size_t>(slot) >= controllers.size()) {
        LOG(L_ERROR) << "Input::getControllerButtonSprite"
                     << " invalid playerId: " << slot;
        return nullptr;
    }
    if (action < 0 || action >= ACTION_COUNT)
        return nullptr;
    const InputController& c = controllers[slot];
    switch (c.type) {
    case CONTROLLER_KEYBOARD: {
        const int key = c.keyboardBinds[action].key;
        if (key < 0)
            return nullptr;
        // The keyboard sheet is laid out by key code, so the code is the frame number.
        keyboardGlyph.setFrame(key);
        return &keyboardGlyph;
    }
    case CONTROLLER_XINPUT:
    case CONTROLLER_XBOX_ONE: {
        const int frame = getXboxGlyphFrame(slot, action, secondary);
        if (frame < 0)
            return nullptr;
        xboxGlyph.setFrame(frame);
        return &xboxGlyph;
    }
    case CONTROLLER_PS4: {
        const int frame = playStationFrame(secondary ? c.secondaryGamepadBinds[action] : c.gamepadBinds[action]);
        if (frame < 0)
            return nullptr;
        ps4Glyph.setFrame(frame);
        return &ps4Glyph;
    }
    case CONTROLLER_STEAM:
        return getSteamGlyphSprite(slot, action);
    case CONTROLLER_PS3:
    case CONTROLLER_OTHER: {
        const InputBind& bind = c.gamepadBinds[action];
        // A button's number is its frame. The axes start at frame 12 with two frames each, the
        // positive side first: axis 1 negative is 12 + 2 + 1 = 15, and axis 7 negative is 27.
        const int frame = bind.isAxis
            ? (bind.axis >= 0 && bind.axis < PAD_AXIS_COUNT ? 12 + 2 * bind.axis + (bind.axisPositive ? 0 : 1) : -1)
            : bind.button;
        if (frame < 0)
            return nullptr;
        genericGlyph.setFrame(frame);
        return &genericGlyph;
    }
    }
    return nullptr;
}

int Input::getXboxGlyphFrame(int slot, int action, bool secondary) const
{
    if (slot < 0 || static_cast<size_t>(slot) >= controllers.size() || action < 0 || action >= ACTION_COUNT)
        return -1;
    const InputController& c = controllers[slot];
    return xboxFrame(secondary ? c.secondaryGamepadBinds[action] : c.gamepadBinds[action]);
}

InputGlyph* Input::getSteamGlyphSprite(int slot, int action)
{
    SteamController* steam = Steam::controller();
    if (!steam || slot < 0 || static_cast<size_t>(slot) >= controllers.size() || action < 0 || action >= ACTION_COUNT)
        return nullptr;
    if (!glyphsLoaded)
        loadGlyphSprites();
    const InputController& c = controllers[slot];
    const std::vector<int32_t> origins = steam->getDigitalActionOrigins(
        c.steamControllerHandle, steamActionSetHandle, steamDigitalActionHandles[action]);
    // Origin 0 means no input, the same value getBindText passes on when the list is empty.
    if (origins.empty() || origins.front() == 0)
        return nullptr;
    const int origin = origins.front();
    // These origins have a sheet of their own in the same order, one number apart: origin 1 is
    // frame 0 and origin 38 is frame 37.
    if (origin >= 1 && origin <= 38) {
        steamGlyph.setFrame(origin - 1);
        return &steamGlyph;
    }
    const int frame = steamOriginFrame(origin);
    if (frame < 0)
        return nullptr;
    // The limits 91 and 119 are the range ends in steamOriginFrame and must change together with
    // them, or a frame would be drawn from the wrong sheet. Origin 96 gives frame 8 of the xboxone
    // sheet.
    InputGlyph* glyph = origin <= 91 ? &ps4Glyph : (origin <= 119 ? &xboxoneGlyph : &xboxGlyph);
    glyph->setFrame(frame);
    return glyph;
}
