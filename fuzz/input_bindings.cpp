// Reads an "input.ini" holding the fuzzer's bytes, in memory through the same parser, reader and writer the
// bindings file uses: whatever the file holds, every bind kept must be usable (a known key, a pad input
// that exists), and what is saved must read back to the same slots.
#include "base/IniFile.h"
#include "base/Log.h"
#include "input/Input.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {
bool usable(const InputController& c)
{
    for (int action = 0; action < ACTION_COUNT; ++action) {
        const InputBind& key = c.keyboardBinds[action];
        if (!key.keyboard || key.key < 0 || key.key >= KEY_CODE_COUNT)
            return false;
        for (const InputBind* pad : { &c.gamepadBinds[action], &c.secondaryGamepadBinds[action] }) {
            if (!pad->isSet)
                continue;
            if (pad->keyboard
                || (pad->isAxis ? pad->axis < 0 || pad->axis >= PAD_AXIS_COUNT
                                : pad->button < 0 || pad->button >= PAD_BUTTON_COUNT))
                return false;
        }
    }
    return c.boundActions.all();
}

bool sameSlot(const InputController& a, const InputController& b)
{
    if (a.enabled != b.enabled || a.tryToUseJoystick != b.tryToUseJoystick
        || a.usingSteamController != b.usingSteamController)
        return false;
    if (a.tryToUseJoystick && a.joystickId != b.joystickId)
        return false;
    if (a.usingSteamController && a.steamControllerHandle != b.steamControllerHandle)
        return false;
    for (int action = 0; action < ACTION_COUNT; ++action) {
        if (a.keyboardBinds[action].key != b.keyboardBinds[action].key)
            return false;
        const InputBind& x = a.gamepadBinds[action];
        const InputBind& y = b.gamepadBinds[action];
        if (x.isSet != y.isSet || (x.isSet && !x.sameGamepadInput(y)))
            return false;
        // A second bind equal to the primary acts like none (the file writes neither).
        const InputBind& xs = a.secondaryGamepadBinds[action];
        const InputBind& ys = b.secondaryGamepadBinds[action];
        const bool xHas = xs.isSet && !(x.isSet && xs.sameGamepadInput(x));
        const bool yHas = ys.isSet && !(y.isSet && ys.sameGamepadInput(y));
        if (xHas != yHas || (xHas && !xs.sameGamepadInput(ys)))
            return false;
    }
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Log::reportingLevel = -1; // the logger is not initialised: nothing to write to
    IniFile ini;
    std::string error;
    if (!ini.parse(std::string_view(reinterpret_cast<const char*>(data), size), "input.ini", error))
        return 0;
    // As Input::load: the built-in profiles first, the file over them.
    Input input;
    input.createBuiltInProfiles();
    input.applyBindings(ini);
    for (const InputController& c : input.controllers)
        if (!usable(c))
            std::abort();

    IniFile saved;
    input.writeBindings(saved);
    std::string text;
    IniFile reread;
    if (!saved.render(text, "input.ini", error) || !reread.parse(text, "input.ini", error))
        std::abort();
    Input again;
    again.createBuiltInProfiles();
    again.applyBindings(reread);
    for (size_t n = 0; n < input.controllers.size(); ++n)
        if (!sameSlot(input.controllers[n], again.controllers[n]))
            std::abort();
    return 0;
}
