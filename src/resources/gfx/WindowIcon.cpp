#include "resources/gfx/WindowIcon.h"

#include <cmath>

namespace {

struct Rgba {
    uint8_t r, g, b, a;
};

void put(WindowIconPixels& pixels, int x, int y, Rgba c)
{
    if (x < 0 || y < 0 || x >= static_cast<int>(WINDOW_ICON_SIZE) || y >= static_cast<int>(WINDOW_ICON_SIZE))
        return;
    const std::size_t i = (static_cast<std::size_t>(y) * WINDOW_ICON_SIZE + static_cast<std::size_t>(x)) * 4;
    pixels[i] = c.r;
    pixels[i + 1] = c.g;
    pixels[i + 2] = c.b;
    pixels[i + 3] = c.a;
}

// A round dark-blue badge with an amber rim and a silver sword pointing down into it: the party going
// down through the floors.
WindowIconPixels drawIcon()
{
    WindowIconPixels pixels {};
    const Rgba rim { 214, 150, 48, 255 };
    const Rgba rimShadow { 140, 88, 26, 255 };
    const Rgba blade { 222, 228, 236, 255 };
    const Rgba bladeEdge { 150, 160, 178, 255 };
    const Rgba guard { 238, 190, 70, 255 };
    const Rgba grip { 110, 62, 34, 255 };

    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const float dx = static_cast<float>(x) + 0.5f - 16.0f;
            const float dy = static_cast<float>(y) + 0.5f - 16.0f;
            const float d = std::sqrt(dx * dx + dy * dy);
            if (d > 15.5f)
                continue;
            if (d > 13.5f) {
                put(pixels, x, y, dy > 0.0f ? rimShadow : rim);
                continue;
            }
            // The badge gets lighter towards the top, like a lit cave mouth.
            const auto shade = static_cast<uint8_t>(24 + (32 - y) * 2);
            put(pixels, x, y,
                Rgba { static_cast<uint8_t>(shade / 2), static_cast<uint8_t>(shade / 2 + 8), shade, 255 });
        }
    }
    // Grip and pommel at the top, cross-guard, then the blade narrowing to its point at the bottom.
    for (int y = 4; y <= 8; ++y)
        for (int x = 15; x <= 16; ++x)
            put(pixels, x, y, grip);
    for (int x = 14; x <= 17; ++x)
        put(pixels, x, 3, guard);
    for (int x = 9; x <= 22; ++x) {
        put(pixels, x, 9, guard);
        put(pixels, x, 10, guard);
    }
    for (int y = 11; y <= 25; ++y) {
        put(pixels, 14, y, bladeEdge);
        put(pixels, 15, y, blade);
        put(pixels, 16, y, blade);
        put(pixels, 17, y, bladeEdge);
    }
    put(pixels, 15, 26, blade);
    put(pixels, 16, 26, bladeEdge);
    put(pixels, 15, 27, bladeEdge);
    return pixels;
}

} // namespace

const WindowIconPixels& windowIconPixels()
{
    static const WindowIconPixels pixels = drawIcon();
    return pixels;
}
