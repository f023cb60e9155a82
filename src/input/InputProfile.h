#pragma once

#include "input/InputBind.h"

#include <string>
#include <vector>

class IniFile;

// A named set of binds for a keyboard or a pad that a player applies to a controller slot in one go. Four
// are built in; the others live in the settings folder as "profile_" + name + ".ini": an INI file without
// sections holding "name", "keyboard" or "gamepad" = true, and one descriptor per action by its string id.
class InputProfile {
public:
    std::string name;
    // The file in the settings folder; empty until loaded or first saved.
    std::string fileName;
    bool keyboard = false;
    std::vector<InputBind> binds; // one per action, in action order
    // Second pad binds per action: only built-in profiles and those copied from a slot have them; never saved.
    std::vector<InputBind> secondaryBinds;
    bool builtIn = false;

    // Writes the profile into the settings folder through the safe file replacement (a failed or
    // interrupted save leaves the previous file whole). A profile without a file name gets one made from
    // its name (fileNameFor), or a random one that no file has yet when the name gives none.
    bool saveProfile();
    // Reads a profile file. On any failure (logged) the profile keeps what it held before the call. Refused:
    // a file that does not parse, is neither or both kinds, lacks a bind, has a name with control
    // characters, or whose every bind is of the other kind. A bind that cannot be used (another kind, an
    // unknown key or pad input) takes the built-in default of the profile's kind. A profile that loads
    // saves and reads back the same.
    bool loadProfile(const std::string& path);
    // What loadProfile does with the parsed file of that file name, and what saveProfile puts in it, without
    // the file; writeTo fails (logged) when the profile has more binds than there are actions.
    bool readFrom(const IniFile& ini, const std::string& file);
    bool writeTo(IniFile& ini) const;

    // "profile_" + a random pronounceable four-letter word + ".ini", drawn with the game's generator.
    static std::string makeRandomFileName();
    // The file name a profile name gives: trimmed, lower-cased, with every blank and "." turned into "_",
    // and every other byte that could steer the path (folder separators, control and other punctuation
    // characters) too; "" when nothing is left.
    static std::string fileNameFor(const std::string& name);
};
