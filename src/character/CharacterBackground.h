#pragma once

#include <cstdint>

// A character's background: the life story chosen at creation that shapes its stats and perks. So far only the
// type exists; the names, descriptions and what each background grants join it with character creation.
class CharacterBackground {
public:
    // Background types 0 to 31; 0 is no particular background.
    explicit CharacterBackground(std::uint8_t backgroundType = 0)
        : type(backgroundType)
    {
    }

    std::uint8_t type = 0;
};
