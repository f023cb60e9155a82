#pragma once

#include <array>
#include <cstdint>

// The window's icon: 32 x 32 pixels of 8-bit RGBA, drawn by the program itself (no file is read).
constexpr unsigned WINDOW_ICON_SIZE = 32;
using WindowIconPixels = std::array<uint8_t, WINDOW_ICON_SIZE * WINDOW_ICON_SIZE * 4>;

// The icon's pixels, row by row from the top, drawn on first use.
const WindowIconPixels& windowIconPixels();
