#pragma once

#include "input/InputBind.h"
#include "input/InputController.h"
#include "input/InputGlyph.h"
#include "input/InputProfile.h"

#include <array>
#include <bitset>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

class IniFile;
class estream;
namespace sf {
class Window;
}

// The kind of pad a slot reads, for its button glyphs.
enum ControllerType : int {
    CONTROLLER_KEYBOARD = 0,
    CONTROLLER_XINPUT = 1,
    CONTROLLER_XBOX_ONE = 2,
    CONTROLLER_PS3 = 3,
    CONTROLLER_PS4 = 4,
    CONTROLLER_STEAM = 5,
    CONTROLLER_OTHER = 6,
};

// One entry of the list of selectable devices.
struct InputDevice {
    bool isKeyboard = false;
    bool isSteamController = false;
    int32_t joystickId = -1; // device slot of the joystick layer; -1 for the keyboard and Steam controllers
    uint64_t steamHandle = 0;
    std::string name; // "Keyboard", "Steam Controller" or the pad's name
};

// Modifier keys held with a key pressed during text entry.
struct TextKeyModifiers {
    bool alt = false;
    bool control = false;
    bool shift = false;
    bool system = false;
};

// Turns the keyboard, game pads (through the joystick layer, EJoystick) and Steam controllers into the 15
// game actions for four controller slots. Once per simulation step update samples the keyboard and
// recomputes, for every enabled slot, a bit per action for this step next to the bit of the previous step;
// game code asks whether an action is down, was just pressed or just released on a slot. It also keeps the
// binds in "input.ini", the input profiles, the device list, the button glyphs, the rebinding capture and
// the editing of a focused text field.
//
// Belongs to its owner's thread (the main thread, or a hosting server's thread for the server's own one).
class Input {
public:
    // Answers whether a keyboard key (code 0..100) is down now.
    using KeyboardSource = std::function<bool(int key)>;

    Input();
    ~Input();
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;

    // --- Actions, slots and the per-step update -------------------------------------------------------
    // One step: the keyboard state moves to the previous step and is sampled anew, then every slot in a
    // rebinding capture runs the capture and every other enabled slot computes its action bits.
    void update();
    bool isActionDown(int action, int slot) const;
    bool isActionPressed(int action, int slot) const;
    bool isActionReleased(int action, int slot) const;
    bool isKeyDown(int key) const;
    bool isKeyPressed(int key) const;
    bool isKeyReleased(int key) const;
    // Bit i is slot 0's current bit of action i; bit 15 is 0. The slot's enabled flag is not consulted.
    uint16_t getActionMask() const;
    // The action's string id ("left" ... "chat"); "" (logged) for a number outside the table.
    static std::string getActionHandle(int action);
    // The action's untranslated display name; "" outside the table.
    static std::string getActionDisplayName(int action);
    void setActionNames();
    // Back to four fresh slots (slot 0 enabled) that all wait in the rebinding capture; text entry off.
    void reset();
    // Where update samples the keyboard: the multimedia library's real-time keyboard by default (which
    // needs a display); tests hand in their own.
    void setKeyboardSource(KeyboardSource source);
    // The window for key repeat and the clipboard (not owned); null until the program hands it over.
    void setWindow(sf::Window* newWindow) { window = newWindow; }

    // --- Bind descriptors and texts -------------------------------------------------------------------
    // The name of a key code ("A", "Space", "F12"...); "Unknown" for any code outside 0..100.
    static std::string getKeyName(int key);
    // A bind as text: in keyboard form its key name, else "[" + button + "]" or "[+axis]" / "[-axis]".
    static std::string getBindDescriptor(const InputBind& bind, bool keyboardForm);
    // Cuts a list at every "|", trims every piece and keeps the non-empty ones in order.
    static std::vector<std::string> splitDescriptors(const std::string& text);
    // Parses one descriptor; an empty text or an unclosed bracket gives an unset pad bind (logged), an
    // unknown key name a set keyboard bind of key -1.
    static InputBind getBindFromDescriptor(const std::string& text);
    // What the options menu shows for a bind of a slot (or the capture's prompt while it waits for it).
    std::string getBindText(int slot, int action, bool secondary) const;
    // The name of a pad input on an XInput-style pad ("A", "Left (L-Stk)"...); "?" when it has none.
    static std::string getGamepadBindName(const InputBind& bind);

    // --- The bindings file ------------------------------------------------------------------------------
    // Writes the four slots to "./config/input.ini", through the safe file replacement: a failed or
    // interrupted save leaves the previous file whole.
    bool save();
    // Applies the built-in profiles, then reads "./config/input.ini" over them. A file that cannot be read
    // leaves the built-in binds; a missing slot section or an unreadable value is logged and takes its
    // default; the file's contents are applied all at once or not at all.
    bool load();
    // What load does with the parsed file after the built-in profiles, and what save puts in it, without
    // the file.
    void applyBindings(const IniFile& ini);
    void writeBindings(IniFile& ini) const;
    // Reads the input block of the legacy settings file (versions 6 and 7) from the stream, starting from
    // the hard-coded defaults. A block of another version, or one that ends early, leaves the defaults.
    void upgradeLegacyBinds(estream& in);
    // The hard-coded binds of every slot, all actions bound, every slot on the keyboard.
    void setDefaultBinds();
    // "Controller " + slot + "." + key.
    static std::string controllerKey(int slot, const std::string& key);

    // --- Profiles -------------------------------------------------------------------------------------
    // Appends the four built-in profiles and gives every slot the first built-in pad profile's and the
    // first built-in keyboard profile's binds.
    void createBuiltInProfiles();
    // Loads every "*profile*.ini" of the settings folder, reloading profiles already in the list.
    void loadProfiles();
    // Saves every profile that is not built in.
    void saveProfiles();
    // The four built-in profiles: "Default Keyboard", "Classic Keyboard", "Keyboard Home-Row" and the pad
    // profile "Default (XInput)".
    static std::vector<InputProfile> builtInProfiles();

    // --- Devices, Steam controller and glyphs ---------------------------------------------------------
    void refreshDeviceList();
    void joystickConnectEvent(int joystickId);
    void joystickDisconnectEvent(int joystickId);
    // Switches a slot between the keyboard and its pad. A pad that is not there leaves the slot on the
    // keyboard while keeping the choice, so the slot takes the pad when it comes.
    void setUseJoystick(int slot, bool useJoystick);
    ControllerType getControllerType(int slot) const;
    void initSteamController();
    void findSteamController();
    void loadGlyphSprites();
    // The glyph of a bind, its frame set; null when there is none. The glyph belongs to Input: draw it at once.
    InputGlyph* getControllerButtonSprite(int slot, int action, bool secondary);
    int getXboxGlyphFrame(int slot, int action, bool secondary) const;
    InputGlyph* getSteamGlyphSprite(int slot, int action);

    // --- Text entry and clipboard ---------------------------------------------------------------------
    // Starts editing a string (not owned; it must outlive the editing) with the caret at a byte position,
    // or ends editing with null.
    void setTextInputTarget(std::string* target, int caret, bool multiline);
    void resetTextCursor();
    void handleTextKey(int key, TextKeyModifiers modifiers, bool pressed);
    void insertText(uint32_t codePoint);
    void deleteSelectedText();
    void tryCopy();
    void tryPaste();

    // --- Rebinding capture ----------------------------------------------------------------------------
    void updateRebinding(int slot);
    // Ends a slot's capture: every action bound again.
    void resetControllerBinds(int slot);
    void countKeyUses();

    // --- State ----------------------------------------------------------------------------------------
    std::array<uint64_t, ACTION_COUNT> steamDigitalActionHandles {};
    uint64_t steamActionSetHandle = 0;
    std::bitset<KEY_CODE_COUNT> keysDown;
    std::bitset<KEY_CODE_COUNT> keysDownPrevious;
    std::vector<InputDevice> devices;
    std::vector<std::string> debugBindingLines;
    std::vector<std::string> actionNames;
    std::vector<InputProfile> profiles;
    std::map<int32_t, int32_t> keyUseCounts;
    std::vector<InputController> controllers;
    // Per slot, the level of the notice that the slot now reads a pad, and of the one that it now reads
    // the keyboard (1 when it switched, lowered by the client).
    std::array<float, 4> joystickNotice {};
    std::array<float, 4> keyboardNotice {};
    bool joystickPresent = false;
    bool textEntryActive = false;
    bool textSubmitted = false;
    bool textJustEnded = false;
    bool devicesChanged = false;
    sf::Window* window = nullptr;
    // Whether the display has ever named the window as the one with the keyboard's focus (see update()).
    bool focusReported = false;
    std::string* textTarget = nullptr;
    bool textMultiline = false;
    InputGlyph genericGlyph;
    InputGlyph steamGlyph;
    InputGlyph xboxGlyph;
    InputGlyph keyboardGlyph;
    InputGlyph xboxoneGlyph;
    InputGlyph psGlyph;
    InputGlyph ps4Glyph;
    int32_t textAnchor = 0;
    int32_t textCursor = 0;
    bool steamControllerReady = false;
    bool glyphsLoaded = false;

private:
    void stepController(InputController& c);
    bool validSlot(int slot, const char* origin) const;
    // The state of one pad bind on a pad's state record.
    static bool padBindDown(
        const InputBind& bind, const std::array<float, 8>& axes, const std::array<uint8_t, 32>& buttons);
    // Text entry: the caret and anchor kept inside the target, which its owner may have changed.
    void clampTextPositions();
    void setKeyRepeat(bool enabled);

    KeyboardSource keyboardSource_;
};
