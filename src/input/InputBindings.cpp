// Input: bind descriptors, bind texts, the bindings file "input.ini" and the legacy input block.
#include "input/Input.h"

#include "base/IniFile.h"
#include "base/Log.h"
#include "base/StaticTables.h"
#include "base/TextUtil.h"
#include "base/Translation.h"
#include "base/estream.h"
#include "input/EJoystick.h"
#include "platform/Steam.h"

#include <charconv>
#include <filesystem>
#include <iomanip>
#include <sstream>

namespace {

const char* const BINDINGS_FILE = "input.ini";

// Key names by key code, as the multimedia library's key enumeration spells them.
constexpr const char* KEY_NAMES[KEY_CODE_COUNT] = { "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M",
    "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z", "Num0", "Num1", "Num2", "Num3", "Num4", "Num5",
    "Num6", "Num7", "Num8", "Num9", "Escape", "LControl", "LShift", "LAlt", "LSystem", "RControl", "RShift", "RAlt",
    "RSystem", "Menu", "LBracket", "RBracket", "SemiColon", "Comma", "Period", "Quote", "Slash", "BackSlash", "Tilde",
    "Equal", "Dash", "Space", "Return", "BackSpace", "Tab", "PageUp", "PageDown", "End", "Home", "Insert", "Delete",
    "Add", "Subtract", "Multiply", "Divide", "Left", "Right", "Up", "Down", "Numpad0", "Numpad1", "Numpad2", "Numpad3",
    "Numpad4", "Numpad5", "Numpad6", "Numpad7", "Numpad8", "Numpad9", "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8",
    "F9", "F10", "F11", "F12", "F13", "F14", "F15", "Pause" };

// The hard-coded binds: key, pad button, and the second pad bind of the directions (axis, side).
struct DefaultBind {
    int key;
    int button;
    int secondaryAxis; // -1: none
    // Read only when secondaryAxis is 0 or more; the rows with -1 carry false as a filler.
    bool secondaryPositive;
};
// Indexed by InputAction, so the rows must stay in enum order. ACTION_JUMP is 4 and takes the
// fifth row: key 25, which KEY_NAMES spells "Z", and pad button 10. Two actions may share an
// input, as down and walk do with key 74 and button 1.
constexpr DefaultBind DEFAULT_BINDS[ACTION_COUNT] = {
    { 71, 2, 0, false }, // left: Left, D-pad left, left stick left
    { 72, 3, 0, true }, // right
    { 74, 1, 1, false }, // down
    { 73, 0, 1, true }, // up
    { 25, 10, -1, false }, // jump: Z, A
    { 23, 12, -1, false }, // melee: X, X
    { 2, 11, -1, false }, // range: C, B
    { 21, 13, -1, false }, // skill: V, Y
    { 0, 14, -1, false }, // swap: A, left trigger
    { 74, 1, -1, false }, // walk: Down, D-pad down
    { 57, 4, -1, false }, // playermenu: Space, Start
    { 36, 5, -1, false }, // pause: Escape, Back
    { 38, 15, -1, false }, // interact: LShift, right trigger
    { 37, 8, -1, false }, // emote: LControl, left shoulder
    { 24, 7, -1, false }, // chat: Y, right thumb
};

std::string settingsFolder()
{
    return CONFIG_FOLDER;
}

std::string bindingsPath()
{
    return settingsFolder() + "/" + BINDINGS_FILE;
}

std::string quotedPath(const std::string& path)
{
    // The escape character is '&' instead of the usual backslash, so backslashes in a path are
    // logged unchanged. A quote inside the path comes out as &" and an ampersand as &&.
    std::ostringstream text;
    text << std::quoted(path, '"', '&');
    return text.str();
}

// A decimal number from the start of the text (after blanks), as the descriptor grammar reads it: an
// unreadable or out-of-range number gives 0.
int32_t leadingInt(const std::string& text)
{
    size_t start = 0;
    while (start < text.size() && (text[start] == ' ' || text[start] == '\t'))
        ++start;
    // std::from_chars accepts a minus sign but no plus sign, and it skips no blanks, so both are
    // stepped over by hand. Without this "+7" would give 0.
    if (start < text.size() && text[start] == '+')
        ++start;
    int32_t value = 0;
    // Reading stops at the first character that is no digit, so "12x" gives 12. An empty text or
    // one with no digits reports an error and ends as 0.
    const auto [end, error] = std::from_chars(text.data() + start, text.data() + text.size(), value);
    return error == std::errc() ? value : 0;
}

bool padBindReadable(const InputBind& bind)
{
    // Checks just the number that the bind's kind uses. The other one keeps its default and says
    // nothing about the bind.
    return bind.isAxis ? bind.axis >= 0 && bind.axis < PAD_AXIS_COUNT
                       : bind.button >= 0 && bind.button < PAD_BUTTON_COUNT;
}

// Typed reads of a slot key: a value that does not read as its type is logged and gives the default.
bool readBool(const IniFile& ini, const std::string& section, const std::string& key, bool fallback)
{
    if (!ini.find(section, key))
        return fallback;
    // The value is read twice with opposite defaults. A readable text gives the same answer both
    // times; if the answers differ, each was just the default, so the text could not be read.
    const bool a = ini.getBool(section, key, false);
    if (a != ini.getBool(section, key, true)) {
        LOG(L_WARNING) << "Input::load: unreadable value \"" << *ini.find(section, key) << "\" of " << section << "."
                       << key << ", using " << (fallback ? "true" : "false");
        return fallback;
    }
    return a;
}

int32_t readInt(const IniFile& ini, const std::string& section, const std::string& key, int32_t fallback)
{
    if (!ini.find(section, key))
        return fallback;
    // The same double read with the defaults 0 and 1: "7" gives 7 twice and "0" gives 0 twice,
    // while an unreadable text gives 0 and then 1.
    const int32_t a = ini.getInt(section, key, 0);
    if (a != ini.getInt(section, key, 1)) {
        LOG(L_WARNING) << "Input::load: unreadable value \"" << *ini.find(section, key) << "\" of " << section << "."
                       << key << ", using " << fallback;
        return fallback;
    }
    return a;
}

uint64_t readUInt64(const IniFile& ini, const std::string& section, const std::string& key, uint64_t fallback)
{
    if (!ini.find(section, key))
        return fallback;
    // Double read as in readInt. The defaults only have to differ from each other, so a stored 0
    // or 1 is still told apart from an unreadable text.
    const uint64_t a = ini.getUInt64(section, key, 0);
    if (a != ini.getUInt64(section, key, 1)) {
        LOG(L_WARNING) << "Input::load: unreadable value \"" << *ini.find(section, key) << "\" of " << section << "."
                       << key << ", using " << fallback;
        return fallback;
    }
    return a;
}

} // namespace

std::string Input::getKeyName(int key)
{
    // "Unknown" is no entry of KEY_NAMES, so when such a text is read back, getBindFromDescriptor
    // turns it into key -1.
    return key >= 0 && key < KEY_CODE_COUNT ? KEY_NAMES[key] : "Unknown";
}

std::string Input::getBindDescriptor(const InputBind& bind, bool keyboardForm)
{
    // The caller picks the form; bind.keyboard is not looked at. A pad bind passed with
    // keyboardForm true would give the name of its key field.
    if (keyboardForm)
        return getKeyName(bind.key);
    if (!bind.isAxis)
        return "[" + std::to_string(bind.button) + "]";
    // The sign stands for the side and is written for both sides, because it is also what marks an
    // axis: "[+1]" is axis 1 positive, while "[1]" is button 1.
    return std::string("[") + (bind.axisPositive ? "+" : "-") + std::to_string(bind.axis) + "]";
}

// Cuts a bind text at its bars, trims the parts and drops empty ones, keeping their order. "[2] |
// [-0] | Left" gives three parts; an empty text or a lone bar gives none.
std::vector<std::string> Input::splitDescriptors(const std::string& text)
{
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        const size_t bar = text.find('|', start);
        const std::string part = trim(text.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
        if (!part.empty())
            parts.push_back(part);
        if (bar == std::string::npos)
            break;
        // After a trailing bar, start equals the text's length. That is still a valid position for
        // substr, which then gives an empty part that is dropped, and the loop ends.
        start = bar + 1;
    }
    return parts;
}

// Reads one part of a bind text. Callers have two results to check: isSet is false when the text
// is empty or lacks its closing bracket, while an unknown key name comes back as a set keyboard
// bind with key -1.
InputBind Input::getBindFromDescriptor(const std::string& text)
{
    InputBind bind;
    if (text.empty()) {
        LOG(L_ERROR) << "Input::getBindFromDescriptor"
                     << " Cannot create bind from empty descriptor.";
        return bind;
    }
    // More than two characters are needed so that the inner text is never empty and inner[0]
    // exists. "[]" therefore falls through to the key names and ends as key -1.
    if (text.size() > 2 && text[0] == '[') {
        if (text.back() != ']') {
            LOG(L_ERROR) << "Input::getBindFromDescriptor"
                         << " Missing closing bracket ] on gamepad bind descriptor.";
            return bind;
        }
        const std::string inner = text.substr(1, text.size() - 2);
        bind.isSet = true;
        // The sign is taken off before the number is read, since as a number -0 would equal 0 and
        // the side would be lost. "[-0]" becomes axis 0 with axisPositive false.
        if (inner[0] == '+' || inner[0] == '-') {
            bind.isAxis = true;
            bind.axisPositive = inner[0] == '+';
            bind.axis = leadingInt(inner.substr(1));
        } else {
            bind.button = leadingInt(inner);
        }
        return bind;
    }
    bind.keyboard = true;
    bind.isSet = true;
    // Stands until a name matches. The comparison is exact, including upper and lower case, so
    // "left" is not the key "Left".
    bind.key = -1;
    for (int key = 0; key < KEY_CODE_COUNT; ++key) {
        if (text == KEY_NAMES[key]) {
            bind.key = key;
            break;
        }
    }
    return bind;
}

std::string Input::getGamepadBindName(const InputBind& bind)
{
    if (!bind.isAxis) {
        static const char* const TRANSLATED[] = { "Up (D-pad)", "Down (D-pad)", "Left (D-pad)", "Right (D-pad)",
            "Start", "Back", "Left Thumb", "Right Thumb", "Left Shoulder", "Right Shoulder" };
        static const char* const PLAIN[] = { "A", "B", "X", "Y", "Left Trigger", "Right Trigger" };
        // The two tables share one run of button numbers: 0 to 9 go through translation, 10 to 15
        // are shown as they are. Button 11 is PLAIN[1], "B".
        if (bind.button >= 0 && bind.button < 10)
            return translate(TRANSLATED[bind.button]);
        if (bind.button >= 10 && bind.button < 16)
            return PLAIN[bind.button - 10];
        return "?";
    }
    // Axes without a case here, such as 2, have no name and show as "?".
    switch (bind.axis) {
    case 0:
        return translate(bind.axisPositive ? "Right (L-Stk)" : "Left (L-Stk)");
    case 1:
        return translate(bind.axisPositive ? "Down (L-Stk)" : "Up (L-Stk)");
    case 3:
        return translate(bind.axisPositive ? "Down (R-Stk)" : "Up (R-Stk)");
    case 4:
        return translate(bind.axisPositive ? "Right (R-Stk)" : "Left (R-Stk)");
    default:
        return "?";
    }
}

// Chooses the text in a fixed order: a running capture of this bind first, then the keyboard key,
// then the stored pad bind, and last the name that Steam gives. An invalid slot or action gives an
// empty text.
std::string Input::getBindText(int slot, int action, bool secondary) const
{
    if (!validSlot(slot, "Input::getBindText") || action < 0 || action >= ACTION_COUNT)
        return "";
    const InputController& c = controllers[slot];

    // The capture waits for this very bind: a growing bar while an input is held, else the prompt.
    if (c.enabled && !c.boundActions.test(action) && c.bindAction == action && c.bindSecondary == secondary) {
        // The halving drops the remainder: a counter of 7 draws 3 bars, 20 draws 10, and 1 still
        // gives an empty text.
        if (c.holdCounter > 0)
            return std::string(static_cast<size_t>(c.holdCounter / 2), '|');
        return translate(c.useJoystick ? "HOLD A BUTTON" : "HOLD A KEY");
    }
    // The slot has one key per action, so the second column shows a dash.
    if (!c.useJoystick)
        return secondary ? "-" : getKeyName(c.keyboardBinds[action].key);

    if (!c.usingSteamController) {
        const InputBind& bind = secondary ? c.secondaryGamepadBinds[action] : c.gamepadBinds[action];
        if (!bind.isSet)
            return "";
        // A second bind equal to the first means that there is no separate one; applyBindings
        // stores it that way when the file lists a single pad input.
        if (secondary && bind.sameGamepadInput(c.gamepadBinds[action]))
            return "-";
        // The named buttons and sticks fit only these two types. Other pads are shown by plain
        // button and axis numbers.
        if (c.type == CONTROLLER_XINPUT || c.type == CONTROLLER_XBOX_ONE)
            return getGamepadBindName(bind);
        if (!bind.isAxis)
            return formatText(translateInContext("Gamepad Binds", "Button {1}"), { std::to_string(bind.button) });
        // Two texts, not one plural pair: languages with a single plural form would lose the sign.
        return formatText(translateInContext("Gamepad Binds", bind.axisPositive ? "Axis {1}+" : "Axis {1}-"),
            { std::to_string(bind.axis) });
    }

    SteamController* steam = Steam::controller();
    if (!steam)
        return translate("ERROR");
    // For a Steam controller the stored pad binds are not used: Steam is asked which inputs
    // trigger the action. The secondary flag plays no part, and only the first origin is named.
    const std::vector<int32_t> origins = steam->getDigitalActionOrigins(
        c.steamControllerHandle, steamActionSetHandle, steamDigitalActionHandles[action]);
    return steam->getStringForActionOrigin(origins.empty() ? 0 : origins.front());
}

std::string Input::controllerKey(int slot, const std::string& key)
{
    return "Controller " + std::to_string(slot) + "." + key;
}

bool Input::save()
{
    std::error_code ec;
    // The result and the error code are ignored on purpose: the call also returns false when the
    // folder is already there. The is_directory check that follows decides.
    std::filesystem::create_directories(settingsFolder(), ec);
    if (!std::filesystem::is_directory(settingsFolder(), ec)) {
        LOG(L_ERROR) << "Input::save"
                     << " Unable to create directory: " << settingsFolder();
        return false;
    }

    // Starts empty, so the document holds just what writeBindings puts into it.
    IniFile ini;
    writeBindings(ini);

    std::string error;
    if (!ini.write(bindingsPath(), error)) {
        LOG(L_ERROR) << "Input::save"
                     << " " << error;
        return false;
    }
    return true;
}

bool Input::load()
{
    // Comes before the checks so that it also runs when the folder or the file is missing and load
    // returns false.
    createBuiltInProfiles();

    std::error_code ec;
    if (!std::filesystem::is_directory(settingsFolder(), ec)) {
        LOG(L_ERROR) << "Input::load"
                     << " Invalid directory: " << quotedPath(settingsFolder());
        return false;
    }
    const std::string path = bindingsPath();
    if (!std::filesystem::is_regular_file(path, ec)) {
        LOG(L_ERROR) << "Input::load"
                     << " Not a regular file: " << quotedPath(path);
        return false;
    }
    IniFile ini;
    std::string error;
    if (!ini.read(path, error)) {
        LOG(L_ERROR) << "Input::load"
                     << " " << error;
        return false;
    }

    // Reached only after the whole file was read, so a read error leaves the binds of the slots to
    // what they were before the read.
    applyBindings(ini);
    return true;
}

void Input::applyBindings(const IniFile& ini)
{
    // Everything is read into a copy and applied at the end, so a slot is never left half read.
    std::vector<InputController> loaded = controllers;
    for (size_t n = 0; n < loaded.size(); ++n) {
        InputController& c = loaded[n];
        const std::string section = "Controller " + std::to_string(n);
        bool present = false;
        // A missing section has to be told apart from missing keys. Without this test, the reads
        // below would fall back to false and 0 and switch the slot off.
        for (const auto& s : ini.sections())
            present = present || s.name == section;
        if (!present) {
            LOG(L_WARNING) << "Input::load: " << BINDINGS_FILE << " has no section [" << section
                           << "]; the slot keeps its default binds";
            continue;
        }

        // For a section that exists, a missing key gives false or 0, not the slot's present value.
        c.enabled = readBool(ini, section, "enabled", false);
        c.tryToUseJoystick = readBool(ini, section, "tryToUseJoystick", false);
        // writeBindings leaves this key out for a slot that does not want a pad, so its absence is
        // normal and gives 0.
        c.joystickId = readInt(ini, section, "joystickId", 0);
        c.usingSteamController = readBool(ini, section, "usingSteamController", false);
        c.steamControllerHandle = readUInt64(ini, section, "steamControllerHandle", 0);

        for (int action = 0; action < ACTION_COUNT; ++action) {
            const std::string handle = getActionHandle(action);
            // Only the pad binds are cleared. The keyboard bind stays until the line names a known
            // key, so an action without one keeps its present key.
            c.gamepadBinds[action].isSet = false;
            c.secondaryGamepadBinds[action].isSet = false;
            // A clear bit would mean that the action is still waiting in the rebinding capture.
            c.boundActions.set(action);
            bool primaryTaken = false;
            // The order of the pad inputs matters, the place of the key does not. With "[2] | [-0]
            // | Left", button 2 goes into both pad binds, the negative side of axis 0 then
            // replaces the second, and Left becomes the key.
            for (const std::string& descriptor : splitDescriptors(ini.getString(section, handle, ""))) {
                InputBind bind = getBindFromDescriptor(descriptor);
                if (!bind.isSet) {
                    LOG(L_WARNING) << "Input::load: unreadable bind \"" << descriptor << "\" of " << section << "."
                                   << handle << " ignored";
                    continue;
                }
                if (bind.keyboard) {
                    if (bind.key < 0) {
                        LOG(L_WARNING) << "Input::load: unknown key \"" << descriptor << "\" of " << section << "."
                                       << handle << "; keeping " << getKeyName(c.keyboardBinds[action].key);
                        continue;
                    }
                    c.keyboardBinds[action] = bind; // the last key wins
                    continue;
                }
                if (!padBindReadable(bind)) {
                    LOG(L_WARNING) << "Input::load: pad input \"" << descriptor << "\" of " << section << "." << handle
                                   << " does not exist; ignored";
                    continue;
                }
                // The first pad input fills both binds, so a lone input leaves the two equal,
                // which getBindText shows as a dash and writeBindings writes once. Each further
                // pad input replaces the second bind, so the last one stays.
                if (!primaryTaken) {
                    c.gamepadBinds[action] = bind;
                    c.secondaryGamepadBinds[action] = bind;
                    primaryTaken = true;
                } else {
                    c.secondaryGamepadBinds[action] = bind;
                }
            }
        }
    }
    controllers = std::move(loaded);
    setActionNames();
}

// Writes the text form that applyBindings reads back. The pad binds must come before the key in a
// fixed order, because the reader takes the first pad input as the primary one.
void Input::writeBindings(IniFile& ini) const
{
    for (size_t n = 0; n < controllers.size(); ++n) {
        const InputController& c = controllers[n];
        const std::string section = "Controller " + std::to_string(n);
        ini.setBool(section, "enabled", c.enabled);
        ini.setBool(section, "tryToUseJoystick", c.tryToUseJoystick);
        if (c.tryToUseJoystick)
            ini.setInt(section, "joystickId", c.joystickId);
        ini.setBool(section, "usingSteamController", c.usingSteamController);
        // The handle is written only while the slot uses a Steam controller; on reading, a missing
        // handle becomes 0.
        if (c.usingSteamController)
            ini.setUInt64(section, "steamControllerHandle", c.steamControllerHandle);
        for (int action = 0; action < ACTION_COUNT; ++action) {
            const InputBind& primary = c.gamepadBinds[action];
            const InputBind& second = c.secondaryGamepadBinds[action];
            const InputBind& key = c.keyboardBinds[action];
            std::vector<std::string> parts;
            if (primary.isSet)
                parts.push_back(getBindDescriptor(primary, false));
            // A second bind that repeats the first is left out, since the reader copies a lone pad
            // input into both binds anyway.
            if (second.isSet && !(primary.isSet && second.sameGamepadInput(primary)))
                parts.push_back(getBindDescriptor(second, false));
            if (key.isSet)
                parts.push_back(getBindDescriptor(key, true));
            // The action then gets no key in the section. On reading, that clears its pad binds
            // and leaves its keyboard bind alone.
            if (parts.empty()) {
                LOG(L_ERROR) << "Input::save"
                             << " No input binds bound, cannot get descriptor";
                continue;
            }
            // Joined with the separator that splitDescriptors cuts at. The default binds of left
            // give "[2] | [-0] | Left".
            std::string value = parts[0];
            for (size_t i = 1; i < parts.size(); ++i)
                value += " | " + parts[i];
            ini.setString(section, getActionHandle(action), value);
        }
    }
}

void Input::setDefaultBinds()
{
    for (InputController& c : controllers) {
        // All bits set means that no action is waiting to be captured, which goes with leaving the
        // capture on the next line.
        c.boundActions.set();
        c.rebinding = false;
        c.useJoystick = false;
        c.usingSteamController = false;
        for (int action = 0; action < ACTION_COUNT; ++action) {
            const DefaultBind& d = DEFAULT_BINDS[action];
            c.keyboardBinds[action] = InputBind::keyboardKey(d.key);
            c.gamepadBinds[action] = InputBind::padButton(d.button);
            if (d.secondaryAxis >= 0)
                c.secondaryGamepadBinds[action] = InputBind::padAxis(d.secondaryAxis, d.secondaryPositive);
        }
        // The key and the button below both lie outside their ranges, 0..100 and 0..31, so no real
        // input is waited for.
        c.releaseKey = -1;
        c.releaseBind.button = 99;
        c.releaseBind.isAxis = false;
        c.waitForRelease = false;
    }
    countKeyUses();
}

void Input::upgradeLegacyBinds(estream& in)
{
    // Must come first: each early return below then leaves a full set of default binds, and
    // actions that the old block does not hold keep theirs.
    setDefaultBinds();

    int32_t version = 0;
    if (!in.readInt32(version)) {
        LOG(L_WARNING) << "Input::upgradeLegacyBinds: the legacy settings file holds no input block; keeping the "
                          "default binds";
        return;
    }
    // Versions 6 and 7 share one layout apart from the walk record, so the same reads serve both.
    // Other versions are refused before anything more is read.
    if (version == 6) {
        LOG(L_DEBUG) << "Input:: Successfully upgraded old Input config file format from " << 6 << " to " << 7;
    } else if (version != 7) {
        LOG(L_DEBUG) << "Failed to upgrade old Input config file from " << version << " to " << 7;
        return;
    }

    // The whole block is read first and applied only when the file held all of it.
    struct Record {
        // Stays false for the walk action of a version 6 block, which tells the second pass to
        // keep the default bind.
        bool present = false;
        uint8_t primaryIsAxis = 0, primaryPositive = 0, secondaryIsAxis = 0, secondaryPositive = 0;
        int32_t primaryAxis = 0, primaryButton = 0, secondaryAxis = 0, secondaryButton = 0, key = 0;
    };
    struct Slot {
        bool enabled = false;
        bool useJoystick = false;
        int32_t joystickId = 0;
        bool usingSteamController = false;
        uint64_t steamControllerHandle = 0;
        // ACTION_CHAT is the last action, so this holds the 14 actions before it. Chat has no
        // record: its key is stored once, ahead of the slots.
        Record records[ACTION_CHAT];
    };
    int32_t chatKey = 0;
    Slot slots[4];
    // From here on the order and the widths of the reads are the file layout. Changing either
    // would shift all later fields.
    in.readInt32(chatKey);
    for (Slot& s : slots) {
        // The byte is not used but has to be read, to keep the fields after it in place.
        uint8_t unused = 0;
        int32_t handleLow = 0, handleHigh = 0;
        in.readByte(s.enabled).readByte(s.useJoystick).readInt32(s.joystickId).readByte(unused);
        in.readByte(s.usingSteamController).readInt32(handleLow).readInt32(handleHigh);
        // Each half goes through uint32_t first. A negative low half would otherwise be
        // sign-extended and overwrite the high half: low -2 with high 1 must give 0x1FFFFFFFE.
        s.steamControllerHandle
            = (static_cast<uint64_t>(static_cast<uint32_t>(handleHigh)) << 32) | static_cast<uint32_t>(handleLow);
        for (int action = 0; action < ACTION_CHAT; ++action) {
            // Reading a record here would take the bytes of the next action and displace
            // everything behind it.
            if (version == 6 && action == ACTION_WALK)
                continue; // version 6 had no walk action
            Record& r = s.records[action];
            r.present = true;
            in.readByte(r.primaryIsAxis)
                .readByte(r.primaryPositive)
                .readInt32(r.primaryAxis)
                .readInt32(r.primaryButton);
            in.readByte(r.secondaryIsAxis)
                .readByte(r.secondaryPositive)
                .readInt32(r.secondaryAxis)
                .readInt32(r.secondaryButton);
            in.readInt32(r.key);
        }
    }
    // One test after the last read covers the whole block. It relies on the stream staying failed
    // once a read comes up short.
    if (!in) {
        LOG(L_WARNING) << "Input::upgradeLegacyBinds: the legacy input block ends early; keeping the default binds";
        return;
    }

    // Turns a stored key code into a bind. A code outside 0..100 gives back the current bind,
    // which at this point is the default.
    auto keyBind = [](int32_t key, const InputBind& current, const char* what) {
        if (key >= 0 && key < KEY_CODE_COUNT)
            return InputBind::keyboardKey(key);
        LOG(L_WARNING) << "Input::upgradeLegacyBinds: key code " << key << " of " << what << " does not exist; keeping "
                       << getKeyName(current.key);
        return current;
    };

    for (size_t n = 0; n < controllers.size() && n < 4; ++n) {
        InputController& c = controllers[n];
        const Slot& s = slots[n];
        c.enabled = s.enabled;
        // Has to be set before setUseJoystick, which checks whether the pad with this number is
        // connected.
        c.joystickId = s.joystickId;
        setUseJoystick(static_cast<int>(n), s.useJoystick);
        c.usingSteamController = s.usingSteamController;
        c.steamControllerHandle = s.steamControllerHandle;

        // Gathers whether the old pad setup can be used at all. It starts out false if the slot
        // wanted a pad numbered below 8 that is not connected.
        bool usable = !(s.useJoystick && s.joystickId < 8 && !EJoystick::isConnected(s.joystickId));
        for (int action = 0; action < ACTION_CHAT; ++action) {
            const Record& r = s.records[action];
            if (!r.present)
                continue;
            InputBind& primary = c.gamepadBinds[action];
            primary.isAxis = r.primaryIsAxis != 0;
            primary.axisPositive = r.primaryPositive != 0;
            // The cast folds two checks into one: a negative axis such as -1 becomes 4294967295
            // and fails the same comparison as 8 does.
            if (static_cast<uint32_t>(r.primaryAxis) >= PAD_AXIS_COUNT) {
                primary.axis = 0;
                usable = false;
            } else {
                primary.axis = r.primaryAxis;
            }
            primary.button = r.primaryButton;

            InputBind& second = c.secondaryGamepadBinds[action];
            second.isAxis = r.secondaryIsAxis != 0;
            second.axisPositive = r.secondaryPositive != 0;
            if (static_cast<uint32_t>(r.secondaryAxis) >= PAD_AXIS_COUNT) {
                // Takes the primary axis, which was brought into range just above, so the stored
                // number is valid either way.
                second.axis = primary.axis;
                usable = false;
            } else {
                second.axis = r.secondaryAxis;
            }
            second.button = r.secondaryButton;

            if (s.useJoystick && (s.joystickId > 7 || r.primaryButton > 31))
                usable = false;
            c.keyboardBinds[action] = keyBind(r.key, c.keyboardBinds[action], getActionHandle(action).c_str());
        }
        // The block has one chat key, so the controllers filled here all get the same one. Their
        // pad bind for chat stays the default.
        c.keyboardBinds[ACTION_CHAT] = keyBind(chatKey, c.keyboardBinds[ACTION_CHAT], "chat");
        // Sends the slot back to the keyboard but leaves tryToUseJoystick as setUseJoystick stored
        // it.
        if (s.useJoystick && !usable)
            c.useJoystick = false;
        c.rebinding = false;
    }
}
