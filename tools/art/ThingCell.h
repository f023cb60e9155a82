// The cell a thing is drawn into, and the panel, chamfer and name-hue helpers every family of things uses.
#pragma once

#include "Canvas.h"

#include <string>

namespace art {

struct Cell {
    Canvas& c;
    int w, h, f, n;
    Rng& rng;
    float t() const { return n > 1 ? static_cast<float>(f) / static_cast<float>(n) : 0.0f; }
};

inline Rgba hueOf(const std::string& s, float sat = 0.6f, float val = 0.85f)
{
    Rng r(s, 7);
    return hsv(static_cast<float>(r.range(0, 359)), sat, val);
}

// Panel with a dark border and a lighter inner bevel.
inline void panel(Canvas& c, int x, int y, int w, int h, Rgba fill, Rgba edge)
{
    c.rect(x, y, w, h, fill);
    c.frame(x, y, w, h, edge);
    c.frame(x + 1, y + 1, w - 2, h - 2, mix(fill, rgb(255, 255, 255), 0.25f));
}

// Cuts the four corners of a w x h slab back to transparency, `size` pixels along each side, so that a slab
// reads as a shaped piece rather than a box.
inline void chamferCorners(Canvas& c, int w, int h, int size)
{
    for (int i = 0; i < size; ++i) {
        for (int j = 0; j < size - i; ++j) {
            c.set(i, j, Rgba {});
            c.set(w - 1 - i, j, Rgba {});
            c.set(i, h - 1 - j, Rgba {});
            c.set(w - 1 - i, h - 1 - j, Rgba {});
        }
    }
}

} // namespace art
