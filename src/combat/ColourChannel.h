#pragma once

#include <cstdint>

// A colour channel from a computed value: truncated and held to 0 to 255 (a value that is not a number is 0).
inline std::uint8_t colourChannel(float value)
{
    if (!(value > 0.f))
        return 0;
    if (value >= 255.f)
        return 255;
    return static_cast<std::uint8_t>(value);
}
