// Reads a profile file holding the fuzzer's bytes, in memory through the same parser, reader and writer
// the profile files use: a profile that loads has one usable bind of its own kind per action, its name
// never gives a file name outside the settings folder, and it saves and reads back the same.
#include "base/IniFile.h"
#include "base/Log.h"
#include "input/InputProfile.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {
bool usable(const InputProfile& p)
{
    if (p.binds.size() != ACTION_COUNT)
        return false;
    for (const InputBind& b : p.binds) {
        if (!b.isSet || b.keyboard != p.keyboard)
            return false;
        if (b.keyboard
                ? b.key < 0 || b.key >= KEY_CODE_COUNT
                : (b.isAxis ? b.axis < 0 || b.axis >= PAD_AXIS_COUNT : b.button < 0 || b.button >= PAD_BUTTON_COUNT))
            return false;
    }
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Log::reportingLevel = -1; // the logger is not initialised: nothing to write to
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::string fileName = InputProfile::fileNameFor(std::string(bytes));
    if (fileName.find('/') != std::string::npos || fileName.find('\\') != std::string::npos
        || fileName.find("..") != std::string::npos || fileName.find('\0') != std::string::npos)
        std::abort();

    IniFile ini;
    std::string error;
    InputProfile profile;
    if (!ini.parse(bytes, "profile_fuzz.ini", error) || !profile.readFrom(ini, "profile_fuzz.ini"))
        return 0;
    if (!usable(profile) || profile.fileName != "profile_fuzz.ini")
        std::abort();

    IniFile saved;
    std::string text;
    IniFile reread;
    InputProfile again;
    if (!profile.writeTo(saved) || !saved.render(text, "profile_fuzz.ini", error)
        || !reread.parse(text, "profile_fuzz.ini", error) || !again.readFrom(reread, "profile_fuzz.ini")
        || again.name != profile.name || again.keyboard != profile.keyboard)
        std::abort();
    for (size_t i = 0; i < profile.binds.size(); ++i) {
        const InputBind& a = profile.binds[i];
        const InputBind& b = again.binds[i];
        if (a.keyboard ? a.key != b.key : !a.sameGamepadInput(b))
            std::abort();
    }
    return 0;
}
