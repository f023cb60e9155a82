#pragma once

#include <cstdint>
#include <string>

// A language of the game by index: 0 "en", 1 "de", 2 "fr", 3 "es", 4 "ja", 5 "ko", 6 "zh", 7 "ru", 8 "pt",
// 9 "pl", 10 "tr", 11 "th", 12 "it", 13 "cs". LANGUAGE_NONE means no language was chosen yet.
using Language = int32_t;

constexpr Language LANGUAGE_COUNT = 14;
constexpr Language LANGUAGE_NONE = 14;

// The two-letter code of a language index; empty for any index outside 0 to 13.
std::string getLanguageCode(int32_t index);
// The index of a two-letter code; -1 when the code is not one of the 14.
int32_t getLanguageIndex(const std::string& code);
