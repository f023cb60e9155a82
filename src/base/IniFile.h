#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// An INI file as the settings, the input bindings and the input profiles keep it: an ordered list of
// sections, each an ordered list of key/value strings. Reading and writing use Boost PropertyTree's INI
// parser and writer (sections in square brackets, one "key=value" per line, keys and values trimmed,
// duplicate sections or keys refused), so the file format is exactly that library's. Keys that stand before
// any section belong to the section with the empty name and are written first, as top-level keys.
//
// Values are converted with the classic "C" locale whatever the global locale is, so a chosen language
// never changes how numbers are read or written.
class IniFile {
public:
    using Values = std::vector<std::pair<std::string, std::string>>;
    struct Section {
        std::string name;
        Values values;
    };

    // Replaces the contents with the file's. On failure the contents stay as they were and error holds
    // the file name, ":", the line number, " " and the parser's message (line 0 when the file could not be
    // opened).
    bool read(const std::string& path, std::string& error);
    // Writes the contents to the file through the safe replacement (base/FileReplace.h): a failed write or
    // a process killed while writing leaves the previous file whole. On failure error holds the file name,
    // ":0 " and what failed. Sections without values are not written; a line break in a name, key or value,
    // "=" in a key or "]" in a section name is refused before the file is touched, since it would not read
    // back.
    bool write(const std::string& path, std::string& error) const;

    // The same reading and writing in memory: read and write are these two plus the file. name stands for
    // the file in error messages.
    bool parse(std::string_view text, const std::string& name, std::string& error);
    bool render(std::string& text, const std::string& name, std::string& error) const;

    // The value of a key, or null when the section or the key is missing.
    const std::string* find(const std::string& section, const std::string& key) const;
    // Typed lookups: a missing key, or a value that does not read as the type in full, gives the default.
    // Booleans read "1"/"0" and "true"/"false"; numbers read in decimal.
    std::string getString(const std::string& section, const std::string& key, const std::string& fallback) const;
    bool getBool(const std::string& section, const std::string& key, bool fallback) const;
    int32_t getInt(const std::string& section, const std::string& key, int32_t fallback) const;
    float getFloat(const std::string& section, const std::string& key, float fallback) const;
    uint64_t getUInt64(const std::string& section, const std::string& key, uint64_t fallback) const;

    // Sets a key: an existing key keeps its place, a new one goes to the end of its section, and a new
    // section to the end of the file. Booleans are written "true"/"false", floats in the library's default
    // form (nine significant digits, trailing zeros dropped: 50 is "50", 0.1 is "0.100000001").
    void setString(const std::string& section, const std::string& key, const std::string& value);
    void setBool(const std::string& section, const std::string& key, bool value);
    void setInt(const std::string& section, const std::string& key, int32_t value);
    void setFloat(const std::string& section, const std::string& key, float value);
    void setUInt64(const std::string& section, const std::string& key, uint64_t value);

    const std::vector<Section>& sections() const { return sections_; }
    void clear() { sections_.clear(); }

private:
    std::vector<Section> sections_;
};
