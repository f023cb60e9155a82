// Tiles: 32 cells per row. Each layer gets ground, wall, brick, platform, ladder, spikes-free decorations,
// and the remaining cells are variations of those, so any index a room names reads as something.
//
// Columns 16-31 are the auto-tiled groups the level picks from by its neighbours: two rows hold one group's
// sixteen cells (columns 16-23 one group, 24-31 another), the first row masks 0-7, the second masks 8-15, each
// mask telling which sides border something else (left 1, up 2, right 4, down 8). Such a cell is a full block
// of its group's fill with an edge only on those sides: a mask-0 cell is the inside of the ground, and a
// floor's lower rows stay solid rock whatever the sheet's plain cells look like.
#pragma once

#include "Doors.h"
#include "Figures.h"
#include "ThingCell.h"

#include <string>

namespace art {

inline void autoTile(Cell& k, int col, int row, Rgba base, Rgba dark, Rgba light)
{
    Canvas& c = k.c;
    const int mask = col % 8 + (row % 2 == 1 ? 8 : 0);
    const bool bricks = col >= 24; // the second group of the pair is laid stone, the first rough earth
    c.rect(0, 0, 16, 16, base);
    if (bricks) {
        for (int y = 0; y < 16; y += 4) {
            c.rect(0, y + 3, 16, 1, dark);
            const int off = (y / 4) % 2 ? 4 : 0;
            for (int x = off; x < 16; x += 8)
                c.rect(x, y, 1, 3, dark);
        }
    } else {
        for (int i = 0; i < 8; ++i)
            c.set(k.rng.range(0, 15), k.rng.range(0, 15), dark);
        for (int i = 0; i < 4; ++i)
            c.set(k.rng.range(0, 15), k.rng.range(0, 15), light);
    }
    const Rgba rim = mix(dark, Rgba { 0, 0, 0, 255 }, 0.3f);
    if (mask & 1)
        c.rect(0, 0, 2, 16, rim);
    if (mask & 4)
        c.rect(14, 0, 2, 16, rim);
    if (mask & 8)
        c.rect(0, 14, 16, 2, rim);
    if (mask & 2) { // an open top: a lit, grassy surface
        c.rect(0, 0, 16, 3, light);
        for (int i = 0; i < 16; i += 3)
            c.set(i, 3, light);
    }
}

inline void tile(Cell& k, const std::string& layer)
{
    Canvas& c = k.c;
    const int col = k.f % 32, row = k.f / 32;
    Rgba base = rgb(110, 90, 70), dark = rgb(70, 55, 45), light = rgb(150, 125, 95);
    if (layer == "background")
        base = rgb(45, 45, 60), dark = rgb(30, 30, 42), light = rgb(62, 62, 80);
    else if (layer == "farground")
        base = rgb(60, 70, 70), dark = rgb(40, 48, 48), light = rgb(80, 92, 90);
    else if (layer == "foreground")
        base = rgb(90, 105, 60), dark = rgb(60, 72, 40), light = rgb(130, 150, 80);
    else if (layer == "closeground")
        base = rgb(35, 30, 28), dark = rgb(20, 18, 16), light = rgb(55, 48, 44);
    // every row has its own tint so different areas differ; an auto-tiled group takes its first row's, so its
    // sixteen cells match
    if (layer == "farground" && k.f == 39) {
        // A puff of cloud on the far sky, on transparent: overlapping soft discs, lit from above.
        const Rgba shade = rgb(176, 186, 204), lit = rgb(226, 232, 242);
        for (int i = 0; i < 5; ++i) {
            const float cx = 3.f + static_cast<float>(i) * 2.5f + static_cast<float>(k.rng.range(0, 1));
            const float cy = 9.f - static_cast<float>(i % 2) * 2.f;
            c.disc(cx, cy, 3.f + static_cast<float>(k.rng.range(0, 1)), shade);
        }
        for (int i = 0; i < 3; ++i)
            c.disc(5.f + static_cast<float>(i) * 3.f, 7.f - static_cast<float>(i % 2), 2.f, lit);
        return;
    }
    const bool grouped = col >= 16;
    const float tint = static_cast<float>((grouped ? row & ~1 : row) % 8) * 45.0f;
    const Rgba rowTint = hsv(tint, 0.35f, 0.6f);
    base = mix(base, rowTint, 0.25f), dark = mix(dark, rowTint, 0.2f), light = mix(light, rowTint, 0.25f);
    if (grouped) {
        autoTile(k, col, row, base, dark, light);
        return;
    }
    const int kind = col % 8;
    switch (kind) {
    case 0: // solid ground with a grassy or mossy top
        c.rect(0, 0, 16, 16, base);
        for (int i = 0; i < 10; ++i)
            c.set(k.rng.range(0, 15), k.rng.range(4, 15), dark);
        c.rect(0, 0, 16, 3, light);
        for (int i = 0; i < 16; i += 3)
            c.set(i, 3, light);
        break;
    case 1: // plain fill (inside of walls)
        c.rect(0, 0, 16, 16, base);
        for (int i = 0; i < 8; ++i)
            c.set(k.rng.range(0, 15), k.rng.range(0, 15), dark);
        for (int i = 0; i < 4; ++i)
            c.set(k.rng.range(0, 15), k.rng.range(0, 15), light);
        break;
    case 2: // bricks
        c.rect(0, 0, 16, 16, base);
        for (int y = 0; y < 16; y += 4) {
            c.rect(0, y + 3, 16, 1, dark);
            const int off = (y / 4) % 2 ? 4 : 0;
            for (int x = off; x < 16; x += 8)
                c.rect(x, y, 1, 3, dark);
            c.rect(0, y, 16, 1, light);
        }
        break;
    case 3: // one-way platform
        c.rect(0, 0, 16, 4, light);
        c.rect(0, 4, 16, 1, dark);
        c.rect(2, 5, 2, 4, dark);
        c.rect(12, 5, 2, 4, dark);
        break;
    case 4: // ladder
        c.rect(2, 0, 2, 16, rgb(150, 110, 60));
        c.rect(12, 0, 2, 16, rgb(150, 110, 60));
        for (int y = 2; y < 16; y += 5)
            c.rect(2, y, 12, 2, rgb(190, 150, 90));
        break;
    case 5: // stone block with bevel
        c.rect(0, 0, 16, 16, base);
        c.rect(0, 0, 16, 1, light);
        c.rect(0, 0, 1, 16, light);
        c.rect(0, 15, 16, 1, dark);
        c.rect(15, 0, 1, 16, dark);
        c.set(5, 6, dark), c.set(10, 9, dark);
        break;
    case 6: // background decoration: pillar or window
        c.rect(4, 0, 8, 16, mix(base, dark, 0.4f));
        c.rect(4, 0, 1, 16, light);
        c.rect(11, 0, 1, 16, dark);
        break;
    default: // rubble / vegetation decoration on transparent
        for (int i = 0; i < 5; ++i)
            c.disc(static_cast<float>(k.rng.range(2, 13)), static_cast<float>(k.rng.range(10, 14)),
                static_cast<float>(k.rng.range(1, 3)), i % 2 ? light : dark);
        c.line(8, 15, 8 + static_cast<float>(k.rng.range(-3, 3)), 6, hsv(110, 0.5f, 0.6f));
        break;
    }
    // slope cells on odd blocks of 8 columns
    if ((col / 8) % 2 == 1 && kind <= 1) {
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                if ((col / 8 == 1 ? x : 15 - x) < 15 - y)
                    c.set(x, y, Rgba {});
    }
}

} // namespace art
