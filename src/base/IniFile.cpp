// The one translation unit that includes Boost PropertyTree: it is slow to compile.
#include "base/IniFile.h"

#include "base/FileReplace.h"

#include <boost/property_tree/ini_parser.hpp>
#include <boost/property_tree/ptree.hpp>

#include <fstream>
#include <locale>
#include <optional>
#include <sstream>

namespace pt = boost::property_tree;

namespace {

// The stream translator that the property tree uses for non-string values, named here so that a
// locale can be handed to its constructor; by default it would take the global one.
template <typename T> using Translator = pt::stream_translator<char, std::char_traits<char>, std::allocator<char>, T>;

// Reads a value exactly as the tree's own get<T> would, but in the classic locale.
template <typename T> std::optional<T> parseValue(const std::string& text)
{
    Translator<T> translator(std::locale::classic());
    // The result is empty unless the whole text converts, blanks at the end aside: "12x" read as
    // an integer gives nothing.
    boost::optional<T> value = translator.get_value(text);
    if (!value)
        return std::nullopt;
    return *value;
}

template <typename T> std::string print(const T& value)
{
    Translator<T> translator(std::locale::classic());
    boost::optional<std::string> text = translator.put_value(value);
    return text ? *text : std::string();
}

bool hasLineBreak(const std::string& text)
{
    return text.find_first_of("\r\n") != std::string::npos;
}

std::string fileError(const std::string& path, const std::string& message)
{
    return pt::file_parser_error(message, path, 0).what();
}

} // namespace

bool IniFile::read(const std::string& path, std::string& error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ":0 cannot open file";
        return false;
    }
    std::ostringstream bytes;
    // An empty file sets the fail state of bytes, not the bad state of in, so it passes the test
    // below and parses to no sections.
    bytes << in.rdbuf();
    if (in.bad()) {
        error = path + ":0 read error";
        return false;
    }
    return parse(bytes.str(), path, error);
}

bool IniFile::parse(std::string_view text, const std::string& name, std::string& error)
{
    pt::ptree tree;
    try {
        std::istringstream in { std::string(text) };
        in.imbue(std::locale::classic());
        pt::read_ini(in, tree);
    } catch (const pt::ini_parser_error& e) {
        error = name + ":" + std::to_string(e.line()) + " " + e.message();
        return false;
    } catch (const std::exception& e) {
        // Other exceptions carry no line number, so 0 stands in for it.
        error = name + ":0 " + e.what();
        return false;
    }

    // The tree is copied into a separate object and moved over at the end, so the early returns
    // above leave the current contents alone.
    IniFile loaded;
    for (const auto& [key, node] : tree) {
        // The tree is two levels deep: a section has children, while a top-level key has only
        // data.
        if (node.empty()) {
            // A key before any section.
            loaded.setString("", key, node.data());
            continue;
        }
        for (const auto& [sectionKey, value] : node)
            loaded.setString(key, sectionKey, value.data());
    }
    sections_ = std::move(loaded.sections_);
    return true;
}

bool IniFile::write(const std::string& path, std::string& error) const
{
    // Render the whole file first, so that a tree the writer refuses leaves the old file untouched.
    std::string text;
    if (!render(text, path, error))
        return false;
    std::string failure;
    if (!replaceFileContents(path, text, failure)) {
        error = fileError(path, failure);
        return false;
    }
    return true;
}

bool IniFile::render(std::string& text, const std::string& name, std::string& error) const
{
    pt::ptree tree;
    // Top-level keys first: the writer puts them before every section in any case.
    for (const auto& section : sections_) {
        if (!section.name.empty())
            continue;
        // push_back takes the key literally. The tree's put would read a key such as "a.b" as a
        // path and build nested nodes from it.
        for (const auto& [key, value] : section.values)
            tree.push_back(std::make_pair(key, pt::ptree(value)));
    }
    for (const auto& section : sections_) {
        if (section.values.empty() || section.name.empty())
            continue;
        // The reader ends a section name at the first "]", so "a]b" would come back as "a".
        if (hasLineBreak(section.name) || section.name.find(']') != std::string::npos) {
            error = fileError(name, "section name cannot be written: " + section.name);
            return false;
        }
        // push_back returns an iterator to the new child, so the keys go straight into this
        // section without a lookup by name.
        pt::ptree& node = tree.push_back(std::make_pair(section.name, pt::ptree()))->second;
        for (const auto& [key, value] : section.values)
            node.push_back(std::make_pair(key, pt::ptree(value)));
    }
    // This pass also covers the section with the empty name, which the loop above skips. A key
    // "a=b" with the value "c" would be written as "a=b=c" and read back as the key "a" with the
    // value "b=c".
    for (const auto& section : sections_) {
        for (const auto& [key, value] : section.values) {
            if (key.empty() || hasLineBreak(key) || key.find('=') != std::string::npos || hasLineBreak(value)) {
                error = fileError(name, "key or value cannot be written in section [" + section.name + "]: " + key);
                return false;
            }
        }
    }

    std::ostringstream out;
    out.imbue(std::locale::classic());
    try {
        pt::write_ini(out, tree);
    } catch (const pt::ini_parser_error& e) {
        // The writer works on a stream and knows no file, so the error is rebuilt with name in it.
        error = pt::ini_parser_error(e.message(), name, e.line()).what();
        return false;
    }
    // text is assigned only here, so after a failure the caller still has its old string.
    text = out.str();
    return true;
}

// Compares names exactly, upper and lower case included. The returned pointer leads into
// sections_, so use it before the next change to the contents: adding a key or section, clear or a
// successful parse can leave it dangling.
const std::string* IniFile::find(const std::string& section, const std::string& key) const
{
    for (const auto& s : sections_) {
        if (s.name != section)
            continue;
        for (const auto& [k, v] : s.values)
            if (k == key)
                return &v;
        // setString keeps section names unique, so no later section can hold the key.
        return nullptr;
    }
    return nullptr;
}

std::string IniFile::getString(const std::string& section, const std::string& key, const std::string& fallback) const
{
    const std::string* value = find(section, key);
    return value ? *value : fallback;
}

bool IniFile::getBool(const std::string& section, const std::string& key, bool fallback) const
{
    const std::string* value = find(section, key);
    // An unreadable value counts as missing: "yes" gives the fallback.
    return value ? parseValue<bool>(*value).value_or(fallback) : fallback;
}

int32_t IniFile::getInt(const std::string& section, const std::string& key, int32_t fallback) const
{
    const std::string* value = find(section, key);
    // A number outside the type's range, such as 3000000000, fails to convert and gives the
    // fallback instead of a clipped value.
    return value ? parseValue<int32_t>(*value).value_or(fallback) : fallback;
}

float IniFile::getFloat(const std::string& section, const std::string& key, float fallback) const
{
    const std::string* value = find(section, key);
    return value ? parseValue<float>(*value).value_or(fallback) : fallback;
}

uint64_t IniFile::getUInt64(const std::string& section, const std::string& key, uint64_t fallback) const
{
    const std::string* value = find(section, key);
    // The stream reader would wrap a negative number around; a handle is never negative.
    if (!value || value->find('-') != std::string::npos)
        return fallback;
    // Without a minus sign the conversion can still fail, on other characters or on a number above
    // 64 bits, and then gives the fallback.
    return parseValue<uint64_t>(*value).value_or(fallback);
}

// The other setters and parse all store through this method, so it alone keeps names unique and in
// order. It searches the section first, then the key, and appends whichever is missing.
void IniFile::setString(const std::string& section, const std::string& key, const std::string& value)
{
    Section* target = nullptr;
    for (auto& s : sections_)
        if (s.name == section)
            target = &s;
    if (!target) {
        sections_.push_back(Section { section, {} });
        // The pointer is taken after push_back, which may move all the sections to new memory.
        target = &sections_.back();
    }
    for (auto& [k, v] : target->values) {
        if (k == key) {
            v = value;
            return;
        }
    }
    target->values.emplace_back(key, value);
}

void IniFile::setBool(const std::string& section, const std::string& key, bool value)
{
    // print writes the text in the classic locale, in a form that getBool reads back.
    setString(section, key, print(value));
}

void IniFile::setInt(const std::string& section, const std::string& key, int32_t value)
{
    setString(section, key, print(value));
}

void IniFile::setFloat(const std::string& section, const std::string& key, float value)
{
    // Nine significant digits are enough for getFloat to recover exactly the same finite float.
    setString(section, key, print(value));
}

void IniFile::setUInt64(const std::string& section, const std::string& key, uint64_t value)
{
    setString(section, key, print(value));
}
