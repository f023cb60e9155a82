#include "input/InputProfile.h"

#include "base/IniFile.h"
#include "base/Log.h"
#include "base/Random.h"
#include "base/StaticTables.h"
#include "base/TextUtil.h"
#include "input/Input.h"

#include <filesystem>
#include <iomanip>
#include <sstream>

namespace {

std::string quotedPath(const std::string& path)
{
    std::ostringstream text;
    text << std::quoted(path, '"', '&');
    return text.str();
}

bool settingsFolderExists()
{
    std::error_code ec;
    return std::filesystem::is_directory(CONFIG_FOLDER, ec);
}

// The built-in profiles' binds of a kind that a damaged value of a profile file falls back to.
const InputProfile& defaultProfileOfKind(bool keyboard)
{
    static const std::vector<InputProfile> builtIn = Input::builtInProfiles();
    for (const InputProfile& profile : builtIn)
        if (profile.keyboard == keyboard)
            return profile;
    return builtIn.front();
}

bool hasControlCharacter(const std::string& text)
{
    for (char c : text) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if ((byte < 0x20 && c != '\t') || byte == 0x7f)
            return true;
    }
    return false;
}

} // namespace

std::string InputProfile::fileNameFor(const std::string& name)
{
    std::string base = trim(name);
    for (char& c : base) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte >= 'A' && byte <= 'Z')
            c = static_cast<char>(byte - 'A' + 'a');
        else if ((byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') || c == '-' || c == '_' || byte >= 0x80)
            continue;
        else
            c = '_'; // blanks, ".", folder separators and everything else that could steer the path
    }
    return base.empty() ? "" : "profile_" + base + ".ini";
}

std::string InputProfile::makeRandomFileName()
{
    static const std::string AFTER_VOWEL = "bcdfghjklmnprstvwxyz";
    static const std::string AFTER_U = "bcdefghjklmnprstvwxyz";
    static const std::string AFTER_S = "aeiotuy";
    static const std::string AFTER_CONSONANT = "aeiou";
    std::string word;
    char previous = '_';
    for (int i = 0; i < 4; ++i) {
        const std::string* allowed = &AFTER_CONSONANT;
        if (previous == '_' || previous == 'a' || previous == 'e' || previous == 'i' || previous == 'o')
            allowed = &AFTER_VOWEL;
        else if (previous == 'u')
            allowed = &AFTER_U;
        else if (previous == 's')
            allowed = &AFTER_S;
        previous = (*allowed)[static_cast<size_t>(randomInt()) % allowed->size()];
        word += previous;
    }
    return "profile_" + word + ".ini";
}

bool InputProfile::saveProfile()
{
    std::error_code ec;
    std::filesystem::create_directories(CONFIG_FOLDER, ec);
    if (!settingsFolderExists()) {
        LOG(L_ERROR) << "InputProfile::saveProfile"
                     << " Unable to create directory: " << CONFIG_FOLDER;
        return false;
    }

    IniFile ini;
    if (!writeTo(ini))
        return false;

    if (fileName.empty()) {
        fileName = fileNameFor(name);
        if (fileName.empty()) {
            // A name of blanks only gives no file name: draw one that no file has yet (a bounded number of
            // times: the words run out long before that would matter).
            for (int attempt = 0; attempt < 10000; ++attempt) {
                const std::string candidate = makeRandomFileName();
                if (!std::filesystem::exists(std::string(CONFIG_FOLDER) + "/" + candidate, ec)) {
                    fileName = candidate;
                    break;
                }
            }
            if (fileName.empty()) {
                LOG(L_ERROR) << "InputProfile::saveProfile"
                             << " No free file name for profile " << name;
                return false;
            }
        }
    }

    const std::string path = std::string(CONFIG_FOLDER) + "/" + fileName;
    std::string error;
    if (!ini.write(path, error)) {
        LOG(L_ERROR) << "InputProfile::saveProfile"
                     << " " << error;
        return false;
    }
    LOG(L_DEBUG) << "InputProfile::saveProfile"
                 << " Successfully saved " << path;
    return true;
}

bool InputProfile::loadProfile(const std::string& path)
{
    std::error_code ec;
    if (!settingsFolderExists()) {
        LOG(L_ERROR) << "InputProfile::loadProfile"
                     << " Invalid directory: " << quotedPath(path);
        return false;
    }
    if (!std::filesystem::is_regular_file(path, ec)) {
        LOG(L_ERROR) << "InputProfile::loadProfile"
                     << " Not a regular file: " << quotedPath(path);
        return false;
    }

    IniFile ini;
    std::string error;
    if (!ini.read(path, error)) {
        LOG(L_ERROR) << "InputProfile::loadProfile"
                     << " " << error;
        return false;
    }
    return readFrom(ini, std::filesystem::path(path).filename().string());
}

bool InputProfile::readFrom(const IniFile& ini, const std::string& file)
{
    // Read into a copy: a profile that fails to load keeps what it held.
    InputProfile read = *this;
    read.fileName = file;
    read.name = ini.getString("", "name", "unnamed profile");
    // A name with control characters comes from a damaged line: it would not save and read back the same
    // (the writer refuses line breaks), nor show as it was meant.
    if (hasControlCharacter(read.name)) {
        LOG(L_ERROR) << "InputProfile::loadProfile"
                     << " Invalid profile " << read.fileName << ". Its name holds control characters.";
        return false;
    }
    const bool isKeyboard = ini.getBool("", "keyboard", false);
    const bool isGamepad = ini.getBool("", "gamepad", false);
    if (!isKeyboard && !isGamepad) {
        LOG(L_ERROR) << "InputProfile::loadProfile"
                     << " Invalid profile " << read.fileName << ". Not a keyboard or gamepad.";
        return false;
    }
    if (isKeyboard && isGamepad) {
        LOG(L_ERROR) << "InputProfile::loadProfile"
                     << " Invalid profile " << read.fileName
                     << ". Profile must be either for a keyboard or a gamepad, not both.";
        return false;
    }
    read.keyboard = isKeyboard;
    read.binds.assign(ACTION_COUNT, InputBind());

    const InputProfile& defaults = defaultProfileOfKind(read.keyboard);
    int otherKind = 0;
    for (int i = 0; i < ACTION_COUNT; ++i) {
        const std::string handle = Input::getActionHandle(i);
        if (handle.empty()) {
            LOG(L_ERROR) << "InputProfile::loadProfile"
                         << " Cannot get handle for action " << i;
            return false;
        }
        const std::string value = ini.getString("", handle, "");
        if (value.empty()) {
            LOG(L_ERROR) << "InputProfile::loadProfile"
                         << " Bind " << handle << " undefined in profile " << read.fileName;
            return false;
        }
        InputBind bind = Input::getBindFromDescriptor(value);
        if (bind.isSet && bind.keyboard != read.keyboard)
            ++otherKind;
        // A bind of the other kind, an unknown key or a pad input that does not exist cannot be used:
        // it takes the built-in default of the profile's kind.
        const bool usable = bind.isSet && bind.keyboard == read.keyboard
            && (bind.keyboard ? bind.key >= 0 && bind.key < KEY_CODE_COUNT
                              : (bind.isAxis ? bind.axis >= 0 && bind.axis < PAD_AXIS_COUNT
                                             : bind.button >= 0 && bind.button < PAD_BUTTON_COUNT));
        if (!usable) {
            bind = defaults.binds[i];
            LOG(L_WARNING) << "InputProfile::loadProfile: unusable bind \"" << value << "\" of " << handle
                           << " in profile " << read.fileName << ", using "
                           << Input::getBindDescriptor(bind, read.keyboard);
        }
        read.binds[i] = bind;
    }
    // Every bind of the other kind: the kind line is the damaged one. Loading it would give a profile of
    // nothing but defaults, which the next save of the profiles would write over the player's binds.
    if (otherKind == ACTION_COUNT) {
        LOG(L_ERROR) << "InputProfile::loadProfile"
                     << " Invalid profile " << read.fileName << ". Every bind is for "
                     << (read.keyboard ? "a gamepad" : "the keyboard") << ", not the profile's kind.";
        return false;
    }
    *this = std::move(read);
    return true;
}

bool InputProfile::writeTo(IniFile& ini) const
{
    ini.setString("", "name", name);
    ini.setBool("", keyboard ? "keyboard" : "gamepad", true);
    for (size_t i = 0; i < binds.size(); ++i) {
        const std::string handle = i < ACTION_COUNT ? Input::getActionHandle(static_cast<int>(i)) : "";
        if (handle.empty()) {
            LOG(L_ERROR) << "InputProfile::saveProfile"
                         << " Cannot get handle for action " << i;
            return false;
        }
        ini.setString("", handle, Input::getBindDescriptor(binds[i], keyboard));
    }
    return true;
}
