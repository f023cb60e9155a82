// Reads an "input.ini" holding the fuzzer's bytes: whatever the file holds, every bind kept must be usable
// (a known key, a pad input that exists), and what is saved must read back to the same slots.
#include "core/Log.h"
#include "input/Input.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {
// Runs in a working folder of our own, so that the settings files land there; the caller's folder is
// restored after each input (libFuzzer reads its corpus by relative paths).
class WorkFolder {
public:
    WorkFolder()
        : previous_(std::filesystem::current_path())
    {
        static const std::filesystem::path folder = [] {
            Log::reportingLevel = -1; // nothing to write to: the logger is not initialised here
            auto path
                = std::filesystem::temp_directory_path() / ("tarnvel-fuzz-input-bindings-" + std::to_string(getpid()));
            std::filesystem::create_directories(path / "config");
            return path;
        }();
        std::filesystem::current_path(folder);
    }
    ~WorkFolder() { std::filesystem::current_path(previous_); }

private:
    std::filesystem::path previous_;
};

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
    WorkFolder work;
    {
        std::ofstream out("config/input.ini", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    Input input;
    input.load();
    for (const InputController& c : input.controllers)
        if (!usable(c))
            std::abort();
    if (!input.save())
        std::abort();
    Input again;
    if (!again.load())
        std::abort();
    for (size_t n = 0; n < input.controllers.size(); ++n)
        if (!sameSlot(input.controllers[n], again.controllers[n]))
            std::abort();
    return 0;
}
