#pragma once

#include <cstdint>

// The English texts of one attribute kind (the translation keys). A name part is a prefix (a word before the
// item's base name) or a suffix (a phrase after it). Kinds whose texts depend on the sign of the value have
// a second row for values of 0 and below.
struct ItemAttributeTexts {
    const char* description = nullptr;
    const char* namePart = nullptr; // nullptr: the kind sets no name part
    bool nameIsPrefix = true;
    const char* cursedDescription = nullptr; // nullptr: the kind has no cursed variant
    const char* cursedNamePart = nullptr;
    bool cursedNameIsPrefix = true;
};

// The texts of a kind for a value (the sign picks the row of the kinds that have two). Markers and values
// outside the enumeration give "Unknown Attribute" with the prefix "unk_prefix" and no cursed variant.
ItemAttributeTexts itemAttributeTexts(std::int32_t type, float value);
