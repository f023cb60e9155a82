// Doors, exits, entrances and the mechanical traps: drawn in shaded materials (each with a light, a mid and a
// dark tone) on transparency, so that they read as things set into the room rather than coloured boxes.
#pragma once

#include "Canvas.h"
#include "Figures.h"

#include <cmath>
#include <string>

namespace art {

struct Material {
    Rgba light, mid, dark, deep;
};

inline const Material STONE { rgb(150, 144, 156), rgb(118, 112, 126), rgb(84, 80, 94), rgb(56, 52, 64) };
inline const Material MOSS_STONE { rgb(128, 150, 112), rgb(96, 118, 90), rgb(66, 86, 64), rgb(44, 58, 44) };
inline const Material WOOD { rgb(168, 118, 70), rgb(134, 90, 52), rgb(96, 62, 36), rgb(64, 40, 26) };
inline const Material IRON { rgb(170, 172, 186), rgb(118, 120, 134), rgb(76, 78, 92), rgb(46, 46, 58) };

// A block of the material with a lit top-left edge, a dark bottom-right edge and a few speckles.
inline void block(Canvas& c, int x, int y, int w, int h, const Material& m, uint32_t seed)
{
    c.rect(x, y, w, h, m.mid);
    c.rect(x, y, w, 1, m.light);
    c.rect(x, y, 1, h, m.light);
    c.rect(x, y + h - 1, w, 1, m.dark);
    c.rect(x + w - 1, y, 1, h, m.dark);
    Rng r("block", seed);
    for (int i = 0; i < w * h / 14; ++i)
        c.set(x + r.range(1, std::max(1, w - 2)), y + r.range(1, std::max(1, h - 2)), i % 3 ? m.dark : m.light);
}

// Wooden planks with iron bands and rivets, filling the rectangle.
inline void planks(Canvas& c, int x, int y, int w, int h, const Material& m, bool bands)
{
    c.rect(x, y, w, h, m.mid);
    for (int px = x; px < x + w; px += 4) {
        c.rect(px, y, 1, h, m.light);
        c.rect(px + 3, y, 1, h, m.dark);
    }
    if (bands)
        for (int by : { y + h / 5, y + h - h / 5 - 2 }) {
            c.rect(x, by, w, 2, IRON.mid);
            c.rect(x, by, w, 1, IRON.light);
            for (int px = x + 1; px < x + w; px += 4)
                c.set(px, by + 1, IRON.deep);
        }
}

// An arched stone doorway filling the cell: the door inside rises by `open` (0 shut, 1 gone), a lit exit has
// braziers that flicker, a dark one shows its cold doorway. The plain lit exit ("exit") is the way on: firelight
// fills its open doorway, bright at the threshold, so that it reads from across the room.
inline void doorway(Canvas& c, int w, int h, float open, float ph, const std::string& look)
{
    const bool forest = has(look, "forest"), ruins = has(look, "ruins");
    const bool glowing = look == "exit";
    const float flicker = 0.88f + 0.12f * std::sin(ph * 2);
    const Material& frameM = forest ? MOSS_STONE : STONE;
    const float cx = w * 0.5f;
    const int side = std::max(2, w / 8), top = std::max(2, h / 8);
    // the arch: stone around, the rounded opening inside
    const float archR = (w - 2 * side) * 0.5f;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const float outerR = w * 0.5f;
            const float dy = y + 0.5f - (outerR), dx = x + 0.5f - cx;
            if (y < outerR && dx * dx + dy * dy > outerR * outerR)
                continue; // rounded top outside the arch
            const bool inside = x >= side && x < w - side && y >= top
                && (y >= top + archR || (dx * dx + (y + 0.5f - top - archR) * (y + 0.5f - top - archR) <= archR * archR));
            if (inside)
                continue;
            const int course = (y / 4) % 2;
            const bool joint = y % 4 == 3 || (x + course * 3) % 6 == 5;
            const Rgba col = joint ? frameM.deep : dx < 0 ? frameM.light : dx > w * 0.3f ? frameM.dark : frameM.mid;
            c.set(x, y, col);
        }
    // the dark inside, then the door that slides up
    for (int y = top; y < h; ++y)
        for (int x = side; x < w - side; ++x) {
            const float dx = x + 0.5f - cx, dy = y + 0.5f - top - archR;
            if (y < top + archR && dx * dx + dy * dy > archR * archR)
                continue;
            if (glowing) {
                const float u = (y + 0.5f - top) / static_cast<float>(h - top);
                const Rgba fire = mix(rgb(170, 70, 24), rgb(255, 222, 130), u);
                c.set(x, y, mix(rgb(40, 16, 8), fire, flicker - 0.1f * std::fabs(dx) / (archR + 1)));
            } else {
                c.set(x, y, y < top + archR * 0.6f ? rgb(14, 10, 20) : rgb(26, 20, 34));
            }
        }
    if (!ruins) {
        const int doorTop = top + static_cast<int>(open * (h - top));
        Canvas& cc = c;
        for (int y = doorTop; y < h; ++y)
            for (int x = side; x < w - side; ++x) {
                const float dx = x + 0.5f - cx, dy = y + 0.5f - top - archR;
                if (y < top + archR && dx * dx + dy * dy > archR * archR)
                    continue;
                const int px = (x - side) % 4;
                Rgba col = px == 0 ? WOOD.light : px == 3 ? WOOD.dark : WOOD.mid;
                if (forest)
                    col = mix(col, rgb(70, 120, 60), 0.35f);
                if ((y - doorTop) % (h / 2) == h / 4)
                    col = IRON.mid;
                cc.set(x, y, col);
            }
        if (open < 0.5f)
            c.disc(cx + archR * 0.5f, h * 0.65f, std::max(0.8f, w / 24.0f), rgb(230, 190, 80));
    }
    if (has(look, "question"))
        tinyText(c, static_cast<int>(cx) - 1, h / 2 - 2, "?", rgb(240, 200, 70));
    if (has(look, "exit") && !has(look, "unlit")) {
        const float flick = 0.8f + 0.2f * std::sin(ph * 2);
        const float by = h * 0.55f;
        for (float bx : { side * 0.5f, w - side * 0.5f }) {
            c.softDisc(bx, by, std::min(side * 0.5f + 1, 2.5f * flick + w / 24.0f), rgb(255, 190, 80, 170));
            c.set(static_cast<int>(bx), static_cast<int>(by), rgb(255, 245, 180));
            if (glowing) // a flame on each post, its height flickering over the frames
                for (int i = 1; i <= 1 + static_cast<int>(flick * 2.5f); ++i)
                    c.set(
                        static_cast<int>(bx), static_cast<int>(by) - i, i == 1 ? rgb(255, 200, 80) : rgb(255, 140, 40));
        }
        c.softDisc(cx, top + archR, archR * 0.8f * flick, rgb(255, 210, 120, 70));
    }
    if (has(look, "chains")) {
        // chains hang across the doorway in an X and sway
        const float sway = std::sin(ph) * 1.5f;
        for (int k = 0; k < 2; ++k) {
            const float x0 = k ? w - side - 1.0f : side + 1.0f, x1 = k ? side + 1.0f : w - side - 1.0f;
            for (int i = 0; i <= 12; ++i) {
                const float u = i / 12.0f;
                const float x = x0 + (x1 - x0) * u, y = top + archR * 0.6f + (h * 0.55f) * u + std::sin(u * PI) * (3 + sway);
                c.ellipse(x, y, 1.6f, 1.2f, i % 2 ? IRON.light : IRON.dark);
                c.set(static_cast<int>(x), static_cast<int>(y), IRON.deep);
            }
        }
        c.disc(cx, top + archR * 0.6f + h * 0.28f + 3, 3, IRON.mid);
        c.rect(static_cast<int>(cx) - 1, static_cast<int>(top + archR * 0.6f + h * 0.28f + 3), 2, 3, rgb(230, 190, 80));
    }
    c.outline();
}

// An arrow (or dart) trap: a stone block with a slot; the arrow's head shows in it as the trap reloads.
inline void arrowTrap(Canvas& c, int w, int h, int f, int n, bool reloading)
{
    block(c, 0, 0, w, h, STONE, 5);
    c.rect(0, h / 2, w, 1, STONE.deep);
    c.rect(w / 2, 0, 1, h / 2, STONE.deep);
    // chipped corners let the wall behind show
    c.set(0, 0, Rgba {}), c.set(w - 1, 0, Rgba {}), c.set(0, h - 1, Rgba {}), c.set(w - 1, h - 1, Rgba {});
    // the face with its slot
    c.rect(w - 5, h / 2 - 3, 5, 6, STONE.dark);
    c.rect(w - 4, h / 2 - 2, 4, 4, rgb(16, 12, 20));
    const float load = reloading ? static_cast<float>(f) / std::max(1, n - 1) : (f == 0 ? 1.0f : 0.0f);
    if (load > 0.05f) {
        const int tip = w - 5 + static_cast<int>(3 * load);
        c.rect(tip - 3, h / 2 - 1, 3, 1, WOOD.mid);
        c.set(tip, h / 2 - 1, IRON.light);
        c.set(tip - 1, h / 2 - 2, IRON.mid);
        c.set(tip - 1, h / 2, IRON.dark);
    }
    // a skull mark: the trap warns those who know
    c.set(3, 3, rgb(220, 214, 190)), c.set(4, 3, rgb(220, 214, 190)), c.set(3, 4, rgb(60, 50, 50));
}

// The magic block: a carved stone with a rune that pulses.
inline void magicBlock(Canvas& c, int w, int h, float ph)
{
    const Material m { rgb(170, 140, 210), rgb(128, 100, 170), rgb(90, 66, 128), rgb(58, 40, 86) };
    block(c, 0, 0, w, h, m, 9);
    c.set(0, 0, Rgba {}), c.set(w - 1, 0, Rgba {}), c.set(0, h - 1, Rgba {}), c.set(w - 1, h - 1, Rgba {});
    const float p = 0.5f + 0.5f * std::sin(ph);
    const Rgba rune = mix(rgb(150, 110, 220), rgb(255, 230, 255), p);
    const float cx = w * 0.5f, cy = h * 0.5f;
    c.softDisc(cx, cy, w * 0.35f, rgb(230, 190, 255, static_cast<int>(60 + 80 * p)));
    c.line(cx, cy - 4, cx + 3, cy, rune);
    c.line(cx + 3, cy, cx, cy + 4, rune);
    c.line(cx, cy + 4, cx - 3, cy, rune);
    c.line(cx - 3, cy, cx, cy - 4, rune);
    c.set(static_cast<int>(cx), static_cast<int>(cy), rgb(255, 255, 255));
}

// Repeated door and arm textures: planks with bands, or a banded beam.
inline void doorTexture(Canvas& c, int w, int h, const std::string& look)
{
    if (has(look, "guillotine_arm")) {
        for (int x = 0; x < w; ++x)
            c.rect(x, 0, 1, h, x == 0 ? WOOD.light : x == w - 1 ? WOOD.deep : x == 1 ? WOOD.mid : WOOD.dark);
        c.rect(0, h / 2 - 1, w, 2, IRON.mid);
        c.rect(0, h / 2 - 1, w, 1, IRON.light);
        c.set(w / 2, h / 2, IRON.deep);
        return;
    }
    const bool forest = has(look, "temple");
    if (forest) {
        for (int y = 0; y < h; y += 8)
            block(c, 0, y, w, 8, MOSS_STONE, static_cast<uint32_t>(y));
        c.rect(w / 2, 0, 1, h, MOSS_STONE.deep);
        return;
    }
    planks(c, 0, 0, w, h, WOOD, true);
}

// The forest temple's falling door ends: a mossy stone lintel above, a row of teeth below.
inline void templeDoorEnd(Canvas& c, int w, int h, bool top)
{
    if (top) {
        block(c, 0, h / 2, w, h / 2, MOSS_STONE, 3);
        c.rect(1, h / 2 - 2, w - 2, 2, MOSS_STONE.dark);
        c.rect(2, h / 2 - 3, w - 4, 1, MOSS_STONE.light);
        c.rect(w / 2 - 1, h / 2 - 5, 2, 3, IRON.mid);
        c.set(w / 2, h / 2 - 6, IRON.light);
    } else {
        block(c, 0, 0, w, h / 2, MOSS_STONE, 4);
        for (int x = 0; x < w; x += 4) {
            c.triangle(x, h / 2.0f, x + 4.0f, h / 2.0f, x + 2.0f, h - 2.0f, IRON.mid);
            c.line(x + 1.0f, h / 2.0f, x + 2.0f, h - 3.0f, IRON.light);
        }
    }
    c.outline();
}

} // namespace art
