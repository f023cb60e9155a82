/*
 * Translates between language indexes and two-letter codes through one table, in which a code's
 * position is its index; codes must match exactly, case included.
 */
#include "base/Language.h"

namespace {
const char* const CODES[LANGUAGE_COUNT]
    = { "en", "de", "fr", "es", "ja", "ko", "zh", "ru", "pt", "pl", "tr", "th", "it", "cs" };
}

std::string getLanguageCode(int32_t index)
{
    if (index < 0 || index >= LANGUAGE_COUNT)
        return std::string();
    return CODES[index];
}

int32_t getLanguageIndex(const std::string& code)
{
    for (int32_t i = 0; i < LANGUAGE_COUNT; ++i)
        if (code == CODES[i])
            return i;
    return -1;
}
