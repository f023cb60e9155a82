#pragma once

#include <filesystem>
#include <string>
#include <vector>

// Reading the message catalogues (data/locales/<code>.po) as the tests see them.

// One entry of a .po file: its context, its text (and plural text) and its translations, msgstr[i] in order.
struct PoEntry {
    std::string context, id, plural;
    std::vector<std::string> texts;
};

// The entries of a .po file, without the header; none when the file cannot be read.
std::vector<PoEntry> readPoEntries(const std::filesystem::path& path);

// The contents of a quoted string starting at text[pos] == '"' with the C escapes the code and the catalogues
// use (\n, \t; any other escaped character stands for itself); pos ends after the closing quote.
std::string readQuoted(const std::string& text, size_t& pos);
