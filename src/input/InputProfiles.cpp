// Input: the built-in profiles and the profile files of the settings folder.
#include "input/Input.h"

#include "base/Log.h"
#include "base/StaticTables.h"

#include <filesystem>

namespace {

// Key codes of the built-in keyboard profiles, in action order.
constexpr int DEFAULT_KEYBOARD[ACTION_COUNT] = { 71, 72, 74, 73, 18, 3, 5, 0, 22, 74, 57, 36, 4, 60, 58 };
// Each position is an action index, so the order must follow the actions. A key may repeat: 74
// serves positions 2 and 9. A list shorter than ACTION_COUNT would still compile, its tail filled
// with 0, which these tables also use as a key code.
constexpr int CLASSIC_KEYBOARD[ACTION_COUNT] = { 71, 72, 74, 73, 25, 23, 2, 21, 0, 74, 57, 36, 38, 37, 58 };
constexpr int HOME_ROW_KEYBOARD[ACTION_COUNT] = { 18, 5, 3, 4, 57, 9, 10, 11, 0, 3, 7, 6, 48, 17, 19 };
// Pad buttons of "Default (XInput)" in the XInput layout of the joystick layer.
constexpr int DEFAULT_PAD[ACTION_COUNT] = { 2, 3, 1, 0, 10, 12, 11, 13, 14, 1, 4, 5, 15, 8, 7 };

InputProfile keyboardProfile(const char* name, const int (&keys)[ACTION_COUNT])
{
    InputProfile profile;
    profile.name = name;
    profile.keyboard = true;
    profile.builtIn = true;
    for (int key : keys) {
        profile.binds.push_back(InputBind::keyboardKey(key));
        profile.secondaryBinds.push_back(InputBind::keyboardKey(key));
    }
    return profile;
}

} // namespace

// The order matters: createBuiltInProfiles and the fallback for damaged profile files both take
// the first profile of a kind, so a keyboard profile put ahead of the first one would change the
// defaults.
std::vector<InputProfile> Input::builtInProfiles()
{
    std::vector<InputProfile> result;
    result.push_back(keyboardProfile("Default Keyboard", DEFAULT_KEYBOARD));
    result.push_back(keyboardProfile("Classic Keyboard", CLASSIC_KEYBOARD));
    result.push_back(keyboardProfile("Keyboard Home-Row", HOME_ROW_KEYBOARD));

    InputProfile pad;
    pad.name = "Default (XInput)";
    pad.keyboard = false;
    pad.builtIn = true;
    for (int button : DEFAULT_PAD)
        pad.binds.push_back(InputBind::padButton(button));
    // Filled to full length first so that the action indexes below are valid; only the four
    // directions then get an axis as a second bind.
    pad.secondaryBinds.assign(ACTION_COUNT, InputBind());
    pad.secondaryBinds[ACTION_LEFT] = InputBind::padAxis(0, false);
    pad.secondaryBinds[ACTION_RIGHT] = InputBind::padAxis(0, true);
    pad.secondaryBinds[ACTION_DOWN] = InputBind::padAxis(1, false);
    pad.secondaryBinds[ACTION_UP] = InputBind::padAxis(1, true);
    result.push_back(pad);
    return result;
}

void Input::createBuiltInProfiles()
{
    for (InputProfile& profile : builtInProfiles())
        profiles.push_back(std::move(profile));

    // These pointers are taken only after the appending is done, because growing the vector could
    // move its elements. Both end up set since builtInProfiles supplies each kind.
    const InputProfile* firstPad = nullptr;
    const InputProfile* firstKeyboard = nullptr;
    for (const InputProfile& profile : profiles) {
        if (!profile.builtIn)
            continue;
        if (profile.keyboard && !firstKeyboard)
            firstKeyboard = &profile;
        if (!profile.keyboard && !firstPad)
            firstPad = &profile;
    }
    for (InputController& c : controllers) {
        c.copyBindsFromProfile(*firstPad);
        c.copyBindsFromProfile(*firstKeyboard);
    }
}

// Can be repeated without duplicating entries: a file whose name a profile already carries is
// reread into that profile, and only unmatched files are appended. Built-in profiles have no file
// name, so no file replaces them.
void Input::loadProfiles()
{
    LOG(L_DEBUG) << "Input::loadProfiles"
                 << " Checking for existing profiles...";
    std::error_code ec;
    if (!std::filesystem::is_directory(CONFIG_FOLDER, ec))
        return;
    // With an error code, a folder that cannot be opened gives an empty range instead of an
    // exception.
    for (const auto& entry : std::filesystem::directory_iterator(CONFIG_FOLDER, ec)) {
        std::error_code entryError;
        if (!entry.is_regular_file(entryError))
            continue;
        const std::filesystem::path& path = entry.path();
        const std::string fileName = path.filename().string();
        // "profile" may stand anywhere in the name: "my_profile.ini" is taken, "profile_a.txt" is
        // not.
        if (path.extension() != ".ini" || fileName.find("profile") == std::string::npos)
            continue;
        // The append waits for this flag because push_back inside the loop over the profiles could
        // invalidate it.
        bool matched = false;
        for (InputProfile& profile : profiles) {
            if (profile.fileName == fileName) {
                profile.loadProfile(path.string());
                matched = true;
            }
        }
        LOG(L_DEBUG) << "Input::loadProfiles"
                     << " Loading profile file: " << fileName;
        if (!matched) {
            // A file that does not load adds nothing to the list.
            InputProfile profile;
            if (profile.loadProfile(path.string()))
                profiles.push_back(std::move(profile));
        }
    }
}

// One failed save does not stop the rest. The loop needs mutable profiles because a first save
// fills in the file name.
void Input::saveProfiles()
{
    for (InputProfile& profile : profiles)
        if (!profile.builtIn)
            profile.saveProfile();
}
