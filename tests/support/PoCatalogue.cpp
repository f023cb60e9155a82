/*
 * Turns a .po file into a list of entries, line by line. A keyword line picks the string that
 * receives the quoted text, and a line without a known keyword adds to the string picked last,
 * which joins texts split over several lines. readQuoted unescapes each piece.
 */
#include "support/PoCatalogue.h"

#include <fstream>
#include <sstream>

namespace {

char unescaped(char c)
{
    switch (c) {
    case 'n':
        return '\n';
    case 't':
        return '\t';
    default:
        return c;
    }
}

} // namespace

std::string readQuoted(const std::string& text, size_t& pos)
{
    std::string value;
    ++pos;
    while (pos < text.size() && text[pos] != '"') {
        // An escape is taken as a pair, so \" adds a quote and does not end the string.
        if (text[pos] == '\\' && pos + 1 < text.size()) {
            value += unescaped(text[pos + 1]);
            pos += 2;
        } else {
            value += text[pos++];
        }
    }
    ++pos;
    return value;
}

std::vector<PoEntry> readPoEntries(const std::filesystem::path& path)
{
    std::vector<PoEntry> entries;
    PoEntry entry;
    std::string* field = nullptr;
    // Entries without an id, such as the header, are dropped here; field is cleared because it may
    // point into the texts just discarded.
    auto finish = [&] {
        if (!entry.id.empty())
            entries.push_back(entry);
        entry = PoEntry();
        field = nullptr;
    };
    std::ifstream in(path, std::ios::binary);
    std::ostringstream whole;
    whole << in.rdbuf();
    std::istringstream lines(whole.str());
    std::string line;
    while (std::getline(lines, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        const size_t quote = line.find('"');
        if (quote == std::string::npos)
            continue;
        const std::string keyword = line.substr(0, line.find_first_of(" \t"));
        // After a msgctxt the texts are still empty, so the msgid that follows stays in the same
        // entry.
        if (keyword == "msgctxt" || (keyword == "msgid" && !entry.texts.empty()))
            finish();
        if (keyword == "msgctxt") {
            field = &entry.context;
        } else if (keyword == "msgid") {
            field = &entry.id;
        } else if (keyword == "msgid_plural") {
            field = &entry.plural;
        } else if (keyword.rfind("msgstr", 0) == 0) {
            entry.texts.emplace_back();
            field = &entry.texts.back();
        }
        size_t pos = quote;
        const std::string value = readQuoted(line, pos);
        if (field)
            *field += value;
    }
    finish();
    return entries;
}
