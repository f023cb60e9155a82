#pragma once

#include <SFML/System/String.hpp>

#include <cstdint>
#include <string>

// Text helpers for the user interface.

// Decodes UTF-8 bytes into display text the way SFML's decoder does: the lead byte gives the number of
// continuation bytes (up to five, the early six-byte form), bytes are accumulated 6 bits at a time and the
// offset of that length is subtracted; nothing is validated. A sequence cut off by the end of the text
// adds a code point 0 and ends the decoding.
sf::String utf8ToString(const std::string& utf8);
// True for the Unicode white-space code points: 9 to 13, 32, 133, 160, 5760, 8192 to 8202, 8232, 8233,
// 8239, 8287 and 12288.
bool isWhitespace(uint32_t codePoint);
// A copy without leading and trailing blanks, tabs, line feeds, vertical tabs, form feeds and carriage
// returns (bytes above 127 are never trimmed, whatever the locale).
std::string trim(const std::string& text);
