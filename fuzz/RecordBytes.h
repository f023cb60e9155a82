#pragma once

#include <cstdint>

// A little-endian 32-bit word of a fuzzed network record.
inline std::uint32_t recordWord(const std::uint8_t* at)
{
    return static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8
        | static_cast<std::uint32_t>(at[2]) << 16 | static_cast<std::uint32_t>(at[3]) << 24;
}
