// Everything that is not a creature: tiles, interface pieces, icons, objects, traps, effects, projectiles,
// particles, scenery, flags and the repeated textures.
#pragma once

#include "Canvas.h"
#include "Doors.h"
#include "Figures.h"
#include "HeldWeapons.h"
#include "Icons.h"

#include "input/Input.h"

#include <cctype>
#include <string>
#include <vector>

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

// ---------------------------------------------------------------------------------------------------------
// Tiles: 32 cells per row. Each layer gets ground, wall, brick, platform, ladder, spikes-free decorations,
// and the remaining cells are variations of those, so any index a room names reads as something.
//
// Columns 16-31 are the auto-tiled groups the level picks from by its neighbours: two rows hold one group's
// sixteen cells (columns 16-23 one group, 24-31 another), the first row masks 0-7, the second masks 8-15, each
// mask telling which sides border something else (left 1, up 2, right 4, down 8). Such a cell is a full block
// of its group's fill with an edge only on those sides: a mask-0 cell is the inside of the ground, and a
// floor's lower rows stay solid rock whatever the sheet's plain cells look like.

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

// ---------------------------------------------------------------------------------------------------------
// Interface pieces

// Nine-slice sheets: frames 0..8 are TL, T, TR, L, C, R, BL, B, BR; a second set (9..17) is the pressed or
// alternate look.
inline void nineSlice(Cell& k, const std::string& look)
{
    Canvas& c = k.c;
    const int set = k.f / 9, part = k.f % 9, px = part % 3, py = part / 3;
    Rgba fill = rgb(52, 44, 70), edge = rgb(15, 10, 25), hi = rgb(120, 100, 150), lo = rgb(35, 28, 48);
    if (look == "gui_select_nine_slice")
        fill = set == 0 ? rgb(90, 70, 40) : rgb(40, 36, 52), hi = set == 0 ? rgb(220, 180, 90) : rgb(90, 84, 110);
    else if (set == 1)
        fill = rgb(35, 28, 48), hi = rgb(70, 60, 95), lo = rgb(90, 75, 120);
    if (look == "nine_slice")
        fill = rgb(20, 18, 30, 230), hi = rgb(160, 150, 190), edge = rgb(5, 5, 10);
    c.rect(0, 0, k.w, k.h, fill);
    if (py == 0)
        c.rect(0, 0, k.w, 1, edge), c.rect(0, 1, k.w, 1, hi);
    if (py == 2)
        c.rect(0, k.h - 1, k.w, 1, edge), c.rect(0, k.h - 2, k.w, 1, lo);
    if (px == 0)
        c.rect(0, 0, 1, k.h, edge), c.rect(1, py == 0 ? 1 : 0, 1, k.h - (py == 0 ? 1 : 0) - (py == 2 ? 1 : 0), hi);
    if (px == 2)
        c.rect(k.w - 1, 0, 1, k.h, edge),
            c.rect(k.w - 2, py == 0 ? 1 : 0, 1, k.h - (py == 0 ? 1 : 0) - (py == 2 ? 1 : 0), lo);
    // round the outer corners
    if (part == 0)
        c.set(0, 0, Rgba {});
    if (part == 2)
        c.set(k.w - 1, 0, Rgba {});
    if (part == 6)
        c.set(0, k.h - 1, Rgba {});
    if (part == 8)
        c.set(k.w - 1, k.h - 1, Rgba {});
}

inline void slider(Cell& k)
{
    Canvas& c = k.c;
    const Rgba groove = rgb(30, 25, 40), rim = rgb(120, 100, 150);
    if (k.f <= 2) {
        c.rect(0, 6, 8, 4, groove);
        c.rect(0, 5, 8, 1, rim);
        c.rect(0, 10, 8, 1, rim);
        if (k.f == 0)
            c.rect(0, 5, 1, 6, rim);
        if (k.f == 2)
            c.rect(7, 5, 1, 6, rim);
    } else {
        panel(c, 1, 2, 6, 12, k.f == 4 ? rgb(220, 190, 90) : rgb(170, 150, 200), rgb(15, 10, 25));
    }
}

// Generic interface image: a framed panel, with the small icons given recognisable marks.
inline void guiPiece(Cell& k, const std::string& look)
{
    Canvas& c = k.c;
    const int w = k.w, h = k.h;
    const Rgba ink = rgb(15, 10, 25), gold = rgb(240, 200, 80), white = rgb(240, 240, 240), red = rgb(210, 50, 50);
    if (look == "gui_checkbox") {
        panel(c, 2, 2, 12, 12, k.f == 1 ? rgb(40, 34, 55) : rgb(70, 60, 95), ink);
        if (k.f >= 2)
            c.line(4, 8, 7, 11, gold, 2), c.line(7, 11, 12, 4, gold, 2);
    } else if (look == "gold_coin") {
        const float sq = std::fabs(std::cos(k.t() * PI));
        c.ellipse(8, 8, 1 + 5 * sq, 6, gold);
        c.ellipse(8, 8, std::max(0.5f, 3 * sq), 4, rgb(255, 235, 140));
        c.outline();
    } else if (look == "gold_banner" || look == "hud_player" || look == "hud_player_net"
        || look == "hud_player_net_no_class" || look == "replay-hud" || look == "menu_ap" || look == "gui_tabs"
        || look == "menu_backdrop") {
        panel(c, 0, 0, w, h, withAlpha(rgb(30, 25, 45), 220), ink);
        if (look == "hud_player") {
            // the player's panel: the portrait overlaps its left end, the equip slots sit in its upper part and
            // the health bar (18 to 140, 30 to 37) lies in the trough along its foot
            c.rect(17, 29, w - 17, h - 29, ink);
            c.rect(18, 30, w - 19, h - 31, rgb(48, 22, 18));
            c.rect(46, 3, w - 48, 25, withAlpha(rgb(44, 38, 64), 200));
        }
        if (look == "menu_ap")
            tinyText(c, 3, 3, "AP", gold);
    } else if (look == "spinner") {
        for (int i = 0; i < 8; ++i) {
            const float a = (i + k.f * 2) * PI / 4;
            c.disc(8 + std::cos(a) * 5, 8 + std::sin(a) * 5, 1.2f, withAlpha(white, 60 + i * 24));
        }
    } else if (look == "equip_e") {
        const Rgba col = k.f == 2 ? red : k.f == 1 ? gold : white;
        tinyText(c, 2, 1, "E", col);
        c.outline();
    } else if (look == "hud_equip_slots" || look == "hud_quantity_bg" || look == "menu_spells_bg"
        || look == "affinity-level-bg" || look == "affinity-level-selected") {
        panel(
            c, 0, 0, w, h, withAlpha(rgb(40, 34, 58), 220), k.f == 1 || look == "affinity-level-selected" ? gold : ink);
    } else if (look == "menu_tabs" || look == "menu_tabs_grey" || look == "menu_tabs_highlight") {
        // A tab that cannot be opened is darker than the others, never looking chosen.
        const Rgba fill = look == "menu_tabs_grey" ? rgb(30, 30, 32)
            : look == "menu_tabs_highlight"        ? rgb(90, 80, 40)
                                                   : rgb(60, 50, 90);
        // The tab's name is written over the frame by the game, in the player's language.
        panel(c, 0, 0, w, h, fill, ink);
    } else if (look == "menu_mini_icons" || look == "class_select_arrows") {
        const bool left = k.f % 2 == 0;
        const float m = static_cast<float>(w) / 2;
        if (look == "menu_mini_icons")
            c.triangle(1, left ? m + 1 : m - 1, w - 1.0f, left ? m + 1 : m - 1, m, left ? 1 : h - 1.0f, white);
        else
            c.triangle(left ? w - 3.0f : 3, 2, left ? w - 3.0f : 3, h - 2.0f, left ? 3 : w - 3.0f, m, gold);
        c.outline();
    } else if (look == "speech_bubbles") {
        // what the talkers mean by each picture: 0 hello (a smile), 1 a warning or a refusal (an orange "!"),
        // 2 a sale noted or thanks (a green tick), 3 anger (a red scowl), 4 distress (a red "!!"), 5 joy (a
        // heart), 6 surprise (a "!?"), 7 left empty for the thief's wanted item and the keeper's face, which
        // the game draws into it, 8 silence (three dots, shown only as the bubble fades out)
        c.ellipse(12, 10, 10, 8, white);
        c.triangle(6, 14, 11, 16, 5, 22, white);
        const Rgba sun = rgb(250, 205, 60), orange = rgb(235, 130, 30), green = rgb(60, 165, 70),
                   pink = rgb(230, 80, 120), scowl = rgb(215, 70, 55);
        switch (k.f % 9) {
        case 0:
        case 3: {
            const bool angry = k.f % 9 == 3;
            c.disc(12, 10, 5, angry ? scowl : sun);
            c.rect(9, 8, 2, 2, ink);
            c.rect(14, 8, 2, 2, ink);
            if (angry) {
                c.line(8, 6, 11, 8, ink);
                c.line(16, 6, 13, 8, ink);
                c.rect(10, 12, 5, 1, ink);
                c.set(9, 13, ink), c.set(15, 13, ink);
            } else {
                c.rect(10, 13, 5, 1, ink);
                c.set(9, 12, ink), c.set(15, 12, ink);
            }
            break;
        }
        case 1:
            c.rect(11, 4, 3, 8, orange);
            c.rect(11, 13, 3, 3, orange);
            break;
        case 2:
            c.line(7, 10, 10, 13, green, 2);
            c.line(10, 13, 16, 6, green, 2);
            break;
        case 4:
            tinyText(c, 12 - tinyTextWidth("!!"), 5, "!!", red, 2);
            break;
        case 5:
            c.disc(9.5f, 8.5f, 3, pink);
            c.disc(14.5f, 8.5f, 3, pink);
            c.triangle(6.5f, 9.5f, 17.5f, 9.5f, 12, 15.5f, pink);
            break;
        case 6:
            tinyText(c, 12 - tinyTextWidth("!?"), 5, "!?", ink, 2);
            break;
        case 7:
            break;
        default:
            for (int i = 0; i < 3; ++i)
                c.rect(7 + i * 4, 10, 2, 2, ink);
        }
        c.outline();
    } else if (look == "unlocks_menu") {
        panel(c, 0, 0, w, h, rgb(220, 205, 170), ink);
        const char* labels[] = { "PREV", "NEXT", "BACK", "SORT" };
        tinyText(c, (w - tinyTextWidth(labels[k.f % 4])) / 2, 5, labels[k.f % 4], ink);
    } else if (look == "secret_card") {
        // An unlock card. Fronts (frames 0 to 3: class, game mode, music, background) carry the unlock's group
        // and name, backs (4 to 7) what it asks for; the game writes those lines across the card's middle with a
        // dark outline, light grey on an unlocked card and darker grey on a locked one (which it also tints
        // darker), so the middle is a plain field dark enough for both, and the picture is in the border: a frame
        // in the group's colour with ribbons and corner studs on the front, a patterned rim on the back.
        const bool back = k.f >= 4;
        const Rgba groupColours[] = { rgb(60, 121, 140), rgb(115, 65, 147), rgb(73, 150, 70), rgb(140, 67, 67) };
        const Rgba group = groupColours[k.f % 4];
        const Rgba field = back ? rgb(32, 27, 46) : rgb(26, 22, 34);
        c.rect(0, 0, w, h, ink);
        c.rect(1, 1, w - 2, h - 2, back ? rgb(70, 60, 92) : group);
        c.rect(3, 3, w - 6, h - 6, ink);
        c.gradient(4, 4, w - 8, h - 8, mix(field, rgb(255, 255, 255), 0.12f), mix(field, rgb(0, 0, 0), 0.2f));
        // the field the lines are written on
        c.rect(6, 12, w - 12, h - 24, field);
        c.frame(6, 12, w - 12, h - 24, mix(field, rgb(255, 255, 255), 0.18f));
        if (!back) {
            // a ribbon in the group's colour along the top and the foot, and studs in the corners
            c.rect(6, 6, w - 12, 3, mix(group, rgb(255, 255, 255), 0.2f));
            c.rect(6, h - 9, w - 12, 3, mix(group, rgb(255, 255, 255), 0.2f));
            for (const int cx : { 6, w - 7 })
                for (const int cy : { 6, h - 7 })
                    c.disc(static_cast<float>(cx) + 0.5f, static_cast<float>(cy) + 0.5f, 2.2f, gold);
        } else {
            // a chain of small diamonds along the top and the foot between studs in the corners
            for (int x = 10; x < w - 10; x += 6)
                for (const int y : { 7, h - 8 })
                    c.triangle(x - 2.f, y + 0.5f, x + 0.5f, y - 2.f, x + 3.f, y + 0.5f, rgb(120, 100, 150)),
                        c.triangle(x - 2.f, y + 0.5f, x + 0.5f, y + 3.f, x + 3.f, y + 0.5f, rgb(120, 100, 150));
            for (const int x : { 7, w - 8 })
                for (const int y : { 7, h - 8 })
                    c.disc(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f, 2.2f, gold);
        }
    } else if (look == "lock" || look == "affinity_locked") {
        c.ring(w * 0.5f, h * 0.42f, w * 0.28f, 1.5f, rgb(170, 170, 180));
        c.rect(w / 5, h / 2 - 1, w * 3 / 5, h / 2, gold);
        c.set(w / 2, h * 3 / 4 - 1, ink);
        c.outline();
    } else if (look == "selection-corner") {
        c.rect(0, 0, 6, 2, gold);
        c.rect(0, 0, 2, 6, gold);
        c.outline();
    } else if (look == "plus_stat" || look == "red_plus") {
        c.rect(w / 2 - 1, 1, 2, h - 2, look == "red_plus" ? red : gold);
        c.rect(1, h / 2 - 1, w - 2, 2, look == "red_plus" ? red : gold);
    } else if (look == "effect-cue") {
        c.disc(5.5f, 5.5f, 4, hsv(k.f * 90.0f, 0.7f, 1));
        c.outline();
    } else if (look == "icon_gamepad" || look == "icon_keyboard") {
        if (look == "icon_gamepad")
            c.ellipse(8, 9, 7, 4, rgb(200, 200, 210)), c.rect(3, 8, 3, 1, ink), c.rect(4, 7, 1, 3, ink),
                c.set(11, 8, red), c.set(13, 9, gold);
        else
            for (int j = 0; j < 3; ++j)
                for (int i = 0; i < 4; ++i)
                    c.rect(1 + i * 4, 4 + j * 3, 3, 2, rgb(210, 210, 220));
        c.outline();
    } else if (look == "affinity-level-icon") {
        // a learned level: a gold diamond that sits inside the level's frame
        const float m = w * 0.5f;
        c.triangle(m, 0.5f, w - 0.5f, m, 0.5f, m, gold);
        c.triangle(w - 0.5f, m, m, h - 0.5f, 0.5f, m, gold);
    } else if (look == "affinity-level-bg-connector") {
        c.rect(0, 1, w, 2, rgb(120, 100, 150));
    } else if (look == "portrait_locked") {
        panel(c, 0, 0, w, h, rgb(40, 40, 50), ink);
        c.disc(w * 0.5f, h * 0.4f, w * 0.18f, rgb(70, 70, 80));
        c.ellipse(w * 0.5f, h * 0.85f, w * 0.3f, h * 0.2f, rgb(70, 70, 80));
        tinyText(c, w / 2 - 1, h / 2 - 4, "?", gold);
    } else if (look == "text_editor_icon" || look == "trigger_editor_icon" || look == "link") {
        panel(c, 0, 0, w, h, look == "link" ? rgb(60, 90, 140) : rgb(60, 60, 70), ink);
        tinyText(c,
            (w
                - tinyTextWidth(look == "text_editor_icon" ? "TXT"
                        : look == "link"                   ? "L"
                                                           : "TRG"))
                / 2,
            h / 2 - 2,
            look == "text_editor_icon" ? "TXT"
                : look == "link"       ? "L"
                                       : "TRG",
            white);
    } else if (look == "character_gameover_stats") {
        // the end-of-run card, one player column wide: the cause of death on a band along the top (text 5 to 13
        // down), the killer's icon in a round well centred on (68, 45), the death counts on a band along the foot
        // (text 74 to 92 down)
        const Rgba edge = rgb(112, 46, 54), band = rgb(46, 24, 32), well = rgb(12, 10, 18);
        panel(c, 0, 0, w, h, withAlpha(rgb(24, 20, 34), 240), ink);
        c.frame(2, 2, w - 4, h - 4, withAlpha(edge, 200));
        c.rect(3, 3, w - 6, 13, band);
        c.rect(3, 16, w - 6, 1, edge);
        c.rect(3, 71, w - 6, 1, edge);
        c.rect(3, 72, w - 6, h - 75, band);
        // the well, with a thin bar out to each side ending in a small diamond
        for (const int side : { -1, 1 }) {
            const float x0 = 68.f + side * 27.f, x1 = 68.f + side * 52.f;
            c.line(x0, 45.f, x1, 45.f, withAlpha(edge, 220));
            c.triangle(x1 - 3.f, 45.f, x1, 42.f, x1, 48.f, edge);
            c.triangle(x1 + 3.f, 45.f, x1, 42.f, x1, 48.f, edge);
        }
        c.disc(68.f, 45.f, 26.f, rgb(34, 28, 46));
        c.disc(68.f, 45.f, 24.f, well);
        c.ring(68.f, 45.f, 26.f, 1.f, edge);
        c.ring(68.f, 45.f, 24.5f, 1.f, withAlpha(rgb(200, 170, 110), 90));
    } else if (look == "menu_inventory") {
        // the inventory page: 7 x 5 slots, 19 x 18 apart, from (5, 5)
        panel(c, 0, 0, w, h, withAlpha(rgb(28, 24, 40), 235), ink);
        for (int col = 0; col < 7; ++col)
            for (int row = 0; row < 5; ++row) {
                const int x = 5 + 19 * col, y = 5 + 18 * row;
                c.rect(x + 1, y + 1, 17, 16, rgb(40, 34, 58));
                c.frame(x, y, 19, 18, rgb(62, 52, 88));
                c.rect(x + 1, y + 16, 17, 1, rgb(33, 28, 48));
            }
    } else if (look == "menu_spells") {
        // the spell grid: 7 x 3 cells, 20 x 18 apart, from (3, 4); the options row below it
        panel(c, 0, 0, w, h, withAlpha(rgb(28, 24, 40), 235), ink);
        for (int i = 0; i < 21; ++i) {
            const int x = 2 + 20 * (i % 7), y = 3 + 18 * (i / 7);
            c.rect(x + 1, y + 1, 16, 16, rgb(40, 34, 58));
            c.frame(x, y, 18, 18, rgb(62, 52, 88));
        }
        c.rect(4, 58, w - 8, 1, rgb(62, 52, 88));
    } else if (look == "menu_spells-quick-config") {
        // the options row: a faint band under the two boxes and the configure entry
        c.rect(3, 59, w - 6, h - 62, withAlpha(rgb(36, 31, 52), 200));
        c.rect(3, 79, w - 6, 1, withAlpha(rgb(62, 52, 88), 200));
    } else if (look == "menu_spells-controls") {
        // over the options row: the four quick slots (no direction, sideways, up, down), each with its mark
        panel(c, 0, 57, w, h - 57, rgb(30, 26, 44), ink);
        for (int j = 0; j < 4; ++j) {
            const int x = 55 + 68 * (j % 2), y = 60 + 18 * (j / 2);
            c.rect(x + 1, y + 1, 16, 16, rgb(44, 38, 64));
            c.frame(x, y, 18, 18, gold);
            const float mx = static_cast<float>(x) - 8.f, my = static_cast<float>(y) + 9.f;
            if (j == 0) {
                c.disc(mx, my, 2.f, white);
            } else if (j == 1) {
                c.triangle(mx - 6, my, mx - 2, my - 3.5f, mx - 2, my + 3.5f, white);
                c.triangle(mx + 6, my, mx + 2, my - 3.5f, mx + 2, my + 3.5f, white);
                c.rect(static_cast<int>(mx) - 2, static_cast<int>(my), 4, 1, white);
            } else {
                const float tip = j == 2 ? my - 5 : my + 5, base = j == 2 ? my - 1 : my + 1;
                c.triangle(mx, tip, mx - 4, base, mx + 4, base, white);
                c.rect(static_cast<int>(mx) - 1, j == 2 ? static_cast<int>(base) : static_cast<int>(my) - 4, 2, 4,
                    white);
            }
        }
    } else {
        // the big menu panels and backdrops
        panel(c, 0, 0, w, h, withAlpha(rgb(28, 24, 40), 235), ink);
        c.frame(3, 3, w - 6, h - 6, rgb(90, 75, 120));
        if (look == "menu_stats") {
            // three columns of values over the background name and the status icons
            for (const int x : { 51, 99 })
                c.rect(x, 6, 1, 48, rgb(45, 38, 62));
            c.rect(8, 56, w - 16, 1, rgb(45, 38, 62));
        } else if (look == "menu_affinity") {
            // the band of the selected tree and its level track
            c.rect(6, 32, w - 12, 36, rgb(36, 31, 52));
        } else if (h > 40)
            for (int y = 16; y < h - 8; y += 16)
                c.rect(8, y, w - 16, 1, rgb(45, 38, 62));
    }
}

// ---------------------------------------------------------------------------------------------------------
// Icon grids (items, emblems, glyphs). Each cell gets its own colour and one of a set of symbols; the even/odd
// pairs of the item sheets are the inventory icon and its world picture. The interface sheets that name one
// thing per cell (states, skill trees, skills, backgrounds, map marks, rune orbs, classes) draw the pictograms
// of Icons.h instead.

inline void symbol(Canvas& c, int w, int h, int sym, Rgba a, Rgba b)
{
    const float cx = w * 0.5f, cy = h * 0.5f, r = std::min(w, h) * 0.38f;
    switch (sym % 12) {
    case 0:
        c.line(cx - r, cy + r, cx + r, cy - r, a, 2),
            c.line(cx - r * 0.6f, cy + r * 0.2f, cx - r * 0.2f, cy + r * 0.6f, b, 2);
        break; // sword
    case 1:
        c.ellipse(cx, cy + r * 0.3f, r * 0.7f, r * 0.7f, a),
            c.rect(static_cast<int>(cx - 1), static_cast<int>(cy - r), 3, static_cast<int>(r), b);
        break; // potion
    case 2:
        c.rect(static_cast<int>(cx - r * 0.7f), static_cast<int>(cy - r), static_cast<int>(r * 1.4f),
            static_cast<int>(r * 2), a),
            c.rect(static_cast<int>(cx - r * 0.7f), static_cast<int>(cy - r), static_cast<int>(r * 1.4f), 2, b);
        break; // scroll/book
    case 3:
        c.ring(cx, cy, r * 0.7f, 2, a), c.disc(cx, cy - r * 0.7f, 1.5f, b);
        break; // ring
    case 4:
        c.triangle(cx, cy - r, cx + r, cy + r, cx - r, cy + r, a), c.disc(cx, cy + r * 0.3f, r * 0.3f, b);
        break; // flame/spell
    case 5:
        c.rect(static_cast<int>(cx - r), static_cast<int>(cy - r * 0.6f), static_cast<int>(r * 2),
            static_cast<int>(r * 1.4f), a),
            c.ellipse(cx, cy - r * 0.6f, r, r * 0.5f, b);
        break; // helmet/armour
    case 6:
        c.disc(cx, cy, r * 0.8f, a), c.disc(cx - r * 0.25f, cy - r * 0.25f, r * 0.3f, b);
        break; // orb
    case 7:
        c.line(cx - r, cy - r, cx + r, cy + r, a, 2),
            c.triangle(cx + r * 0.3f, cy + r * 0.3f, cx + r, cy, cx, cy + r, b);
        break; // arrow
    case 8:
        c.ellipse(cx, cy, r, r * 0.6f, a), c.line(cx - r, cy, cx + r, cy, b);
        break; // food
    case 9:
        c.rect(static_cast<int>(cx - r * 0.2f), static_cast<int>(cy - r), static_cast<int>(r * 0.5f),
            static_cast<int>(r * 2), a),
            c.disc(cx, cy - r, r * 0.45f, b);
        break; // wand/key
    case 10:
        c.triangle(cx, cy - r, cx + r, cy, cx, cy + r, a), c.triangle(cx, cy - r, cx - r, cy, cx, cy + r, b);
        break; // gem
    default:
        c.ellipse(cx, cy, r * 0.5f, r, a), c.ellipse(cx, cy, r, r * 0.5f, b);
        break; // star
    }
}

// The text on the keyboard glyph of a key code: the key's name as the game spells it (Input::getKeyName) in
// capitals, one line when it fits the cap (scale 2 for up to 3 letters, else scale 1 for up to 7), otherwise
// two lines cut at the change of word nearest the middle ("BACK" "SPACE"), or in the middle of a single long
// word. Codes outside the key table have a blank cap.
struct KeyCapLabel {
    std::vector<std::string> lines;
    int scale = 1;
};

inline KeyCapLabel keyCapLabel(int code)
{
    constexpr std::size_t MAX_LINE = 7;
    KeyCapLabel label;
    if (code < 0 || code >= KEY_CODE_COUNT)
        return label;
    const std::string name = Input::getKeyName(code);
    std::string upper = name;
    for (char& ch : upper)
        ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    if (upper.size() <= 3)
        label.scale = 2;
    if (upper.size() <= MAX_LINE) {
        label.lines = { upper };
        return label;
    }
    const auto wordStart = [&](std::size_t i) {
        const auto is = [&](std::size_t j, int (*test)(int)) { return test(static_cast<unsigned char>(name[j])) != 0; };
        if (is(i, std::isdigit))
            return is(i - 1, std::isalpha);
        return is(i, std::isupper) && (is(i - 1, std::islower) || (i + 1 < name.size() && is(i + 1, std::islower)));
    };
    std::size_t cut = upper.size() / 2;
    std::size_t best = upper.size();
    for (std::size_t i = 1; i < name.size(); ++i) {
        if (!wordStart(i) || i > MAX_LINE || name.size() - i > MAX_LINE)
            continue;
        const std::size_t distance = i > name.size() / 2 ? i - name.size() / 2 : name.size() / 2 - i;
        if (distance < best) {
            best = distance;
            cut = i;
        }
    }
    label.lines = { upper.substr(0, cut), upper.substr(cut) };
    return label;
}

// Finishes an icon: light from above on its parts, a glint on the upper left of its main colour, a
// shadowed lower right, and the black outline round the whole.
inline void iconShading(Canvas& c, int w, int h, Rgba a, Rgba b)
{
    const auto same = [](Rgba p, Rgba q) { return p.r == q.r && p.g == q.g && p.b == q.b && p.a == q.a; };
    std::vector<Rgba> before(static_cast<size_t>(w * h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            before[static_cast<size_t>(y * w + x)] = c.get(x, y);
    bool glint = false;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Rgba p = before[static_cast<size_t>(y * w + x)];
            if (p.a != 255)
                continue;
            if (!glint && same(p, a)) {
                c.set(x, y, mix(a, rgb(255, 255, 255), 0.7f));
                glint = true;
            } else if (x + y > (w + h) * 0.6f && (same(p, a) || same(p, b)))
                c.set(x, y, mix(p, rgb(20, 14, 30), 0.2f));
        }
    c.bevel(freeTone);
    c.outline();
}

inline void iconCell(Cell& k, const std::string& set)
{
    Canvas& c = k.c;
    Rng r(set + std::to_string(k.f / 2), 3);
    Rgba a = hsv(static_cast<float>(r.range(0, 359)), 0.6f, 0.9f),
         b = hsv(static_cast<float>(r.range(0, 359)), 0.4f, 1.0f);
    if (set.find("_32") != std::string::npos || set == "generic") {
        // button glyphs: a key cap with a short label, its darker side showing below the face and a glint on
        // the face's upper left corner
        c.rect(2, 6, k.w - 4, k.h - 8, rgb(130, 130, 148));
        c.frame(2, 6, k.w - 4, k.h - 8, rgb(40, 40, 50));
        panel(c, 2, 4, k.w - 4, k.h - 10, rgb(225, 225, 230), rgb(40, 40, 50));
        c.set(4, 6, rgb(255, 255, 255));
        c.set(5, 6, rgb(255, 255, 255));
        c.set(4, 7, rgb(255, 255, 255));
        if (set == "keyboard_32") {
            // The key's name, so that a cap reads as the binding text beside it does.
            const KeyCapLabel label = keyCapLabel(k.f);
            const int lineHeight = 6 * label.scale;
            int y = k.h / 2 - (lineHeight * static_cast<int>(label.lines.size())) / 2;
            for (const std::string& line : label.lines) {
                tinyText(c, (k.w - tinyTextWidth(line, label.scale)) / 2, y, line, rgb(30, 30, 40), label.scale);
                y += lineHeight;
            }
            return;
        }
        const char* pad[] = { "A", "B", "X", "Y", "LB", "RB", "BK", "ST", "LS", "RS", "L", "R" };
        const std::string label = pad[k.f % 12];
        tinyText(c, (k.w - tinyTextWidth(label, 2)) / 2, k.h / 2 - 5, label, rgb(30, 30, 40), 2);
        return;
    }
    if (set == "emotes" || set == "dice") {
        c.disc(k.w * 0.5f, k.h * 0.5f, k.w * 0.42f, set == "dice" ? rgb(240, 240, 240) : rgb(250, 210, 80));
        if (set == "dice")
            for (int i = 0; i <= k.f % 6; ++i)
                c.set(4 + (i % 3) * 4, 5 + (i / 3) * 5, rgb(20, 20, 20));
        else
            c.set(6, 6, rgb(20, 20, 20)), c.set(10, 6, rgb(20, 20, 20)),
                c.line(5, 10 + (k.f % 3 - 1), 11, 10 - (k.f % 3 - 1), rgb(20, 20, 20));
        const Rgba face = set == "dice" ? rgb(240, 240, 240) : rgb(250, 210, 80);
        iconShading(c, k.w, k.h, face, face);
        return;
    }
    if (set == "emotes_bg") {
        // the dark halo behind an emote: darkest at its rim, with a pale inner edge
        const float cx = k.w * 0.5f, cy = k.h * 0.5f, r = k.w * 0.48f, band = k.w * 0.2f;
        c.ring(cx, cy, r, band, rgb(30, 25, 45, 200));
        c.ring(cx, cy, r, 2, rgb(16, 12, 26, 220));
        c.ring(cx, cy, r - 2, 2, rgb(24, 20, 38, 210));
        c.ring(cx, cy, r - band + 3, 2, rgb(44, 38, 64, 190));
        c.ring(cx, cy, r - band + 1, 1, rgb(70, 62, 96, 170));
        return;
    }
    // the states, skill trees, skills, backgrounds, map marks, rune orbs and classes: a pictogram per cell
    if (icons::drawPictogram(c, k.w, k.h, k.f, set, iconShading))
        return;
    if (set == "class_text") {
        // drawn over the class icon at the same corner: the plate under the class's name, which the game writes
        // on it in the player's language, over the strip along the icon's foot; a little wider than the icon so
        // that longer names keep their backing, with the class's colour at its ends
        const Rgba plate = rgb(22, 18, 32, 225), rim = mix(icons::classPlate(k.f % 7), rgb(255, 255, 255), 0.2f);
        c.rect(1, k.h - 14, k.w - 2, 10, plate);
        c.rect(0, k.h - 13, 1, 8, plate);
        c.rect(k.w - 1, k.h - 13, 1, 8, plate);
        c.rect(2, k.h - 13, 2, 8, rim);
        c.rect(k.w - 4, k.h - 13, 2, 8, rim);
        return;
    }
    // Gold (the general sheet's cells 60 and 61): a coin with a stamped rim and a glint; on the ground a small
    // one, where the world pictures' middle is
    if (set == "items" && (k.f == 60 || k.f == 61)) {
        const bool onGround = k.f == 61;
        const float cx = k.w * 0.5f, cy = onGround ? k.h * 2.f / 3.f : k.h * 0.5f;
        const float rad = onGround ? k.w * 0.2f : k.w * 0.36f;
        const Rgba face = rgb(245, 196, 60), rim = rgb(190, 130, 30);
        c.disc(cx, cy, rad, face);
        c.ring(cx, cy, rad * 0.65f, 1, rim);
        c.set(static_cast<int>(cx - rad * 0.45f), static_cast<int>(cy - rad * 0.45f), rgb(255, 250, 210));
        iconShading(c, k.w, k.h, face, rim);
        return;
    }
    // world pictures (odd cells of the item sheets) are drawn a little smaller
    const bool world = set.rfind("items", 0) == 0 || set == "potions" || set == "scrolls" || set == "spell_books"
        || set == "unarmed";
    int sym = r.range(0, 11);
    if (set == "potions")
        sym = 1;
    else if (set == "scrolls")
        sym = 2;
    else if (set == "spell_books")
        sym = 2;
    else if (set == "items-weapons" || set == "items-special-weapons")
        sym = (k.f / 2) % 3 == 0 ? 0 : (k.f / 2) % 3 == 1 ? 9 : 7;
    else if (set == "items-armor")
        sym = (k.f / 2) < 16 ? 5 : (k.f / 2) < 48 ? 3 : 5;
    // Each kind of item in its own materials: steel blades on coloured hilts, coloured brews under a cork,
    // parchment with a wax seal, leather-bound books with gilt, metal armour with coloured trim.
    const float hue = static_cast<float>(r.range(0, 359));
    if (set == "items-weapons" || set == "items-special-weapons" || set == "unarmed")
        a = sym == 9 ? hsv(28, 0.55f, 0.6f) : hsv(210, 0.12f, 0.85f), b = hsv(hue, 0.6f, 0.85f);
    else if (set == "potions")
        a = hsv(hue, 0.7f, 0.85f), b = hsv(30, 0.5f, 0.55f);
    else if (set == "scrolls")
        a = hsv(42, 0.3f, 0.95f), b = hsv(hue, 0.7f, 0.75f);
    else if (set == "spell_books")
        a = hsv(hue, 0.55f, 0.6f), b = hsv(48, 0.7f, 0.95f);
    else if (set == "items-armor")
        a = (k.f / 2) % 3 == 0 ? hsv(30, 0.5f, 0.6f) : hsv(215, 0.1f, 0.8f), b = hsv(hue, 0.6f, 0.85f);
    // the weapons as they are held: flat, grip on the left, point to the right
    Rgba heldMain, heldTrim;
    if (set == "items-weapons" && k.f % 2 == 1 && heldWeapon(c, k.f, heldMain, heldTrim)) {
        iconShading(c, k.w, k.h, heldMain, heldTrim);
        return;
    }
    if (world && (k.f % 2 == 1)) {
        Canvas small(k.w, k.h);
        small.clip(0, 0, k.w, k.h);
        symbol(small, k.w, k.h, sym, a, b);
        for (int y = 0; y < k.h; ++y)
            for (int x = 0; x < k.w; ++x)
                if (small.get(x, y).a)
                    c.set(k.w / 6 + x * 2 / 3, k.h / 3 + y * 2 / 3, small.get(x, y));
    } else {
        symbol(c, k.w, k.h, sym, a, b);
        if (k.w >= 48) // the big affinity emblems
            c.ring(k.w * 0.5f, k.h * 0.5f, k.w * 0.48f, 3, b);
    }
    iconShading(c, k.w, k.h, a, b);
}

// ---------------------------------------------------------------------------------------------------------
// Objects, traps and shrines: one drawing per recognised word of the name, and a crate-like fallback.

inline void object(Cell& k, const std::string& look)
{
    Canvas& c = k.c;
    const int w = k.w, h = k.h;
    const float t = k.t(), ph = 2 * PI * t;
    const float cx = w * 0.5f;
    const Rgba wood = rgb(140, 95, 55), woodD = rgb(95, 60, 35), metal = rgb(160, 165, 180), metalD = rgb(90, 95, 110),
               gold = rgb(240, 200, 70), stone = rgb(125, 120, 130), stoneD = rgb(80, 76, 86), fire = rgb(255, 160, 40),
               fireL = rgb(255, 235, 120);
    auto flame = [&](float x, float y, float s) {
        const float f = 1 + 0.25f * std::sin(ph * 2 + x);
        c.triangle(x - s, y, x + s, y, x + std::sin(ph * 3) * s * 0.4f, y - s * 2.5f * f, fire);
        c.triangle(x - s * 0.5f, y, x + s * 0.5f, y, x, y - s * 1.4f * f, fireL);
    };
    if (look == "transition_indicator") {
        // The way-on sign over a player standing on an exit: a gold-framed doorway, dark inside, with a white
        // arrow stepping into it; the arrow nudges in and back over the frames and the frame glows with it.
        const int step = k.f % 4 == 3 ? 1 : k.f % 4; // 0, 1, 2, 1
        const Rgba rim = mix(gold, rgb(255, 255, 255), 0.15f * static_cast<float>(step));
        c.softDisc(cx, h * 0.5f, w * 0.48f, withAlpha(rgb(255, 220, 120), 60 + 25 * step));
        c.rect(5, 9, 14, 13, mix(gold, rgb(0, 0, 0), 0.3f));
        c.disc(cx, 9.f, 7.f, mix(gold, rgb(0, 0, 0), 0.3f));
        c.rect(6, 9, 12, 12, rim);
        c.disc(cx, 9.f, 6.f, rim);
        c.rect(8, 10, 8, 11, rgb(30, 22, 40));
        c.disc(cx, 10.f, 4.f, rgb(30, 22, 40));
        c.rect(5, 21, 14, 1, mix(gold, rgb(0, 0, 0), 0.45f)); // the threshold
        const float ax = 4.f + static_cast<float>(step);
        c.rect(static_cast<int>(ax), 14, 5, 3, rgb(255, 255, 255));
        c.triangle(ax + 5.f, 11.f, ax + 5.f, 19.5f, ax + 9.5f, 15.5f, rgb(255, 255, 255));
        c.outline();
        return;
    }
    if (look == "rift-particle") {
        // a streak of wind sucked along the rift: a thin line of pale light across the middle of the frame,
        // thickest a little ahead of its middle and thinning to nothing at both ends, with a faint halo; it
        // ripples over the frames
        const float cy = h * 0.5f;
        for (int x = 6; x < w - 6; ++x) {
            const float u = (x - 6.f) / (w - 12.f); // 0 at the tail, 1 at the head
            const float body = std::sin(u * PI) * (0.6f + 0.4f * u);
            const float y = cy + std::sin(u * 2 * PI + ph) * 1.5f;
            c.blend(x, static_cast<int>(y) - 2, withAlpha(rgb(200, 170, 255), static_cast<int>(70 * body)));
            c.blend(x, static_cast<int>(y) + 2, withAlpha(rgb(200, 170, 255), static_cast<int>(70 * body)));
            c.blend(x, static_cast<int>(y) - 1, withAlpha(rgb(235, 220, 255), static_cast<int>(170 * body)));
            c.blend(x, static_cast<int>(y) + 1, withAlpha(rgb(235, 220, 255), static_cast<int>(170 * body)));
            c.blend(x, static_cast<int>(y), withAlpha(rgb(255, 255, 255), static_cast<int>(255 * body)));
        }
        return;
    }
    if (has(look, "falling_door_forest_temple")) {
        templeDoorEnd(c, w, h, has(look, "top"));
        return;
    }
    if (look == "door_end") { // the iron cap at the foot of the tower door
        c.rect(1, h / 2, w - 2, h / 2 - 1, IRON.mid);
        c.rect(1, h / 2, w - 2, 1, IRON.light);
        c.rect(1, h - 2, w - 2, 1, IRON.deep);
        for (int x = 3; x < w - 2; x += 4)
            c.set(x, h / 2 + 2, IRON.deep), c.set(x, h / 2 + 1, IRON.light);
        c.rect(w / 2 - 1, 1, 2, h / 2 - 1, IRON.dark);
        c.outline();
        return;
    }
    if ((has(look, "door") || has(look, "gate") || has(look, "entrance") || has(look, "exit"))
        && !has(look, "portal")) {
        // A lit way out stands open; the other doors and gates rise over their frames.
        const float open = look == "exit"                             ? 1.0f
            : (has(look, "unlit") || has(look, "chains") || k.n <= 1) ? 0
                                                                      : t * 0.75f;
        doorway(c, w, h, open, ph, look);
        return;
    }
    if (has(look, "arrow_trap")) {
        arrowTrap(c, w, h, k.f, k.n, has(look, "reloading"));
        return;
    }
    if (look == "magic_block") {
        magicBlock(c, w, h, ph);
        return;
    }
    if (has(look, "chest") || has(look, "mimic")) {
        const bool big = has(look, "boss");
        const float bw = w * 0.75f, bh = h * 0.35f;
        const float x0 = cx - bw * 0.5f, y0 = h - bh - 1;
        const float open = k.n > 1 ? t : 0;
        c.rect(static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(bw), static_cast<int>(bh),
            big ? rgb(120, 40, 40) : wood);
        c.rect(static_cast<int>(x0), static_cast<int>(y0 - bh * 0.5f - open * bh * 0.6f), static_cast<int>(bw),
            static_cast<int>(bh * 0.5f), big ? rgb(160, 60, 50) : woodD);
        c.rect(static_cast<int>(cx - 1), static_cast<int>(y0), 2, 3, gold);
        c.rect(static_cast<int>(x0), static_cast<int>(y0 + bh * 0.5f), static_cast<int>(bw), 1, big ? gold : metalD);
        if (open > 0.3f)
            c.rect(static_cast<int>(x0 + 1), static_cast<int>(y0 - 1), static_cast<int>(bw - 2), 1, gold);
    } else if (look == "spinning_fire_emitter") {
        // An iron hub with one nozzle per fire stick (frame f has f + 1, at quarter turns; two stand opposite)
        // around a glowing core.
        const int nozzles = std::clamp(k.f + 1, 1, 4);
        for (int i = 0; i < nozzles; ++i) {
            const float a = (nozzles == 2 && i == 1) ? PI : i * PI / 2;
            c.limb(cx, h * 0.5f, cx + std::cos(a) * w * 0.45f, h * 0.5f + std::sin(a) * h * 0.45f, 1.5f, metalD);
            c.disc(cx + std::cos(a) * w * 0.4f, h * 0.5f + std::sin(a) * h * 0.4f, 1.5f, rgb(255, 150, 40));
        }
        c.disc(cx, h * 0.5f, w * 0.28f, metal);
        c.ring(cx, h * 0.5f, w * 0.28f, 1, metalD);
        c.disc(cx, h * 0.5f, w * 0.14f, rgb(255, 190, 70));
    } else if (has(look, "torch") || has(look, "bonfire") || has(look, "fire_emitter")) {
        const bool lit = !(look == "bonfire");
        if (has(look, "bonfire")) {
            c.limb(cx - w * 0.3f, h - 3.0f, cx + w * 0.3f, h - 5.0f, 1.5f, woodD);
            c.limb(cx - w * 0.3f, h - 5.0f, cx + w * 0.3f, h - 3.0f, 1.5f, wood);
            for (int i = -1; i <= 1; ++i)
                c.disc(cx + i * w * 0.3f, h - 2.0f, 1.5f, stone);
            if (lit)
                flame(cx, h - 5.0f, w * 0.15f);
        } else {
            c.rect(static_cast<int>(cx - 1), h / 2, 3, h / 2 - (has(look, "wall") ? h / 4 : 0), woodD);
            flame(cx + 0.5f, h / 2.0f, std::max(1.5f, w * 0.12f));
        }
    } else if ((has(look, "door") || has(look, "gate") || has(look, "entrance") || has(look, "exit"))
        && !has(look, "portal")) {
        const float open = (has(look, "unlit") || k.n <= 1) ? 0 : t;
        c.rect(0, 0, w, h, stoneD);
        c.rect(2, 2, w - 4, h - 2, rgb(20, 15, 25));
        c.rect(2, 2 + static_cast<int>(open * (h - 2)), w - 4, h - 2 - static_cast<int>(open * (h - 2)),
            has(look, "forest") ? rgb(70, 110, 60) : wood);
        for (int x = 4; x < w - 3; x += 4)
            c.rect(x, 2 + static_cast<int>(open * (h - 2)), 1, h, woodD);
        if (has(look, "question"))
            tinyText(c, w / 2 - 1, h / 2 - 2, "?", gold);
        if (has(look, "exit") && !has(look, "unlit"))
            c.rect(w / 2 - 1, 1, 2, 2, withAlpha(fireL, 200 + static_cast<int>(55 * std::sin(ph))));
    } else if (has(look, "spike") || has(look, "saw") || has(look, "guillotine") || has(look, "elec_")
        || has(look, "arrow_trap") || has(look, "gas")) {
        if (has(look, "saw")) {
            if (look == "saw_blade") {
                for (int i = 0; i < 8; ++i) {
                    const float a = i * PI / 4 + ph / 4;
                    c.triangle(cx + std::cos(a) * w * 0.45f, h * 0.5f + std::sin(a) * h * 0.45f,
                        cx + std::cos(a + 0.5f) * w * 0.3f, h * 0.5f + std::sin(a + 0.5f) * h * 0.3f, cx, h * 0.5f,
                        metal);
                }
                c.disc(cx, h * 0.5f, w * 0.32f, metalD);
                c.disc(cx, h * 0.5f, 2, metal);
            } else { // the track's end: a bolted iron cap
                c.disc(cx, h * 0.5f, w * 0.35f, metalD);
                c.ring(cx, h * 0.5f, w * 0.35f, 1, metal);
                c.disc(cx, h * 0.5f, 1.5f, rgb(210, 214, 226));
                c.set(static_cast<int>(cx) + 1, static_cast<int>(h * 0.5f) + 1, rgb(50, 50, 62));
            }
        } else if (has(look, "guillotine")) {
            if (look == "guillotine_blade")
                c.ellipse(cx, h * 0.6f, w * 0.45f, h * 0.3f, metal),
                    c.rect(static_cast<int>(cx - 1), 0, 3, h / 2, woodD);
            else { // the pivot: a bolted iron hub on its bracket
                c.rect(static_cast<int>(cx - 2), 0, 4, h / 2, metalD);
                c.disc(cx, h * 0.5f, w * 0.3f, metal);
                c.ring(cx, h * 0.5f, w * 0.3f, 1, metalD);
                c.disc(cx - 0.5f, h * 0.5f - 0.5f, 1.5f, rgb(215, 218, 230));
                c.set(static_cast<int>(cx) + 1, static_cast<int>(h * 0.5f) + 1, rgb(46, 46, 58));
            }
        } else if (has(look, "elec_")) {
            c.rect(0, h - 5, w, 5, metalD);
            for (int i = 0; i < 3; ++i)
                c.line(2.0f + i * 5, h - 5.0f, 4.0f + i * 5 + std::sin(ph + i) * 2, 2, rgb(150, 220, 255));
        } else if (has(look, "gas")) {
            // A nozzle hanging from the ceiling with a green wisp seeping from its mouth.
            c.rect(static_cast<int>(cx - 4), 0, 8, 3, metalD);
            c.rect(static_cast<int>(cx - 2), 3, 4, 5, metal);
            c.rect(static_cast<int>(cx - 3), 8, 6, 2, metalD);
            c.softDisc(cx, 11.0f + t * 3, 2 + t * 2, rgb(140, 200, 90, 180));
        } else if (has(look, "arrow_trap")) {
            c.rect(0, 0, w, h, stone);
            c.rect(has(look, "reloading") ? 0 : w - 4, h / 2 - 2, 4, 4, rgb(20, 15, 25));
            c.frame(0, 0, w, h, stoneD);
        } else {
            const float ext = k.n > 1 ? 1 - t : 1;
            for (int i = 0; i < w; i += 4) {
                const float tip = h - 1.0f - (h - 3) * ext * (has(look, "broken") && i % 8 ? 0.4f : 1);
                c.triangle(i, h - 1.0f, i + 3.0f, h - 1.0f, i + 1.5f, tip, metal);
                c.line(i + 1.0f, h - 2.0f, i + 1.0f, std::min(h - 2.0f, tip + 2), rgb(215, 220, 232)); // lit edge
                c.set(i + 2, h - 2, metalD);
            }
            c.rect(0, h - 1, w, 1, rgb(60, 60, 72)); // the plate they stand on
        }
    } else if (has(look, "boulder") || has(look, "magic_block")) {
        const bool ice = has(look, "ice"), magic = has(look, "magic");
        const Rgba col = ice ? rgb(170, 220, 250) : magic ? hsv(280 + k.f * 20.0f, 0.5f, 0.8f) : stone;
        if (has(look, "vine")) { // a vine with leaves on both sides
            c.rect(static_cast<int>(cx - 1), 0, 2, h, rgb(60, 120, 50));
            c.rect(static_cast<int>(cx - 1), 0, 1, h, rgb(96, 160, 70));
            for (int y = 2; y < h; y += 5) {
                const int side = (y / 5) % 2 ? 1 : -1;
                c.ellipse(cx + side * 3.0f, y + 1.0f, 2, 1.2f, rgb(70, 140, 56));
                c.set(static_cast<int>(cx + side * 3.0f), y, rgb(130, 190, 90));
                c.set(static_cast<int>(cx + side * 2.0f), y + 2, rgb(36, 80, 34));
            }
        }
        else if (has(look, "block") && !has(look, "blocker"))
            panel(c, 0, 0, w, h, col, stoneD);
        else if (look == "boulders") {
            // A heavy round rock: dark on its lower right, lit on its upper left, a crack across and moss on top.
            const Rgba rock = rgb(128, 118, 104), rockD = rgb(78, 70, 62), rockL = rgb(176, 166, 148);
            c.ellipse(cx, h * 0.5f, w * 0.47f, h * 0.46f, rockD);
            c.ellipse(cx - 0.6f, h * 0.47f, w * 0.42f, h * 0.41f, rock);
            c.ellipse(cx - w * 0.16f, h * 0.32f, w * 0.16f, h * 0.11f, rockL);
            c.line(cx - 4.0f, h * 0.55f, cx + 1.0f, h * 0.62f, rockD);
            c.line(cx + 1.0f, h * 0.62f, cx + 4.0f, h * 0.5f, rockD);
            c.line(cx + 1.0f, h * 0.62f, cx + 2.0f, h * 0.8f, rockD);
            c.ellipse(cx - 1.0f, h * 0.1f, w * 0.22f, h * 0.08f, rgb(84, 134, 60));
            c.set(static_cast<int>(cx) - 3, static_cast<int>(h * 0.1f), rgb(128, 180, 90));
        } else if (look == "shake_boulder") {
            // A small jagged lump of ceiling rock, sand trickling off its edges.
            const Rgba rock = rgb(150, 124, 96), rockD = rgb(96, 76, 58);
            c.triangle(cx - 6.0f, h * 0.55f, cx + 6.0f, h * 0.45f, cx + 1.0f, h * 0.12f, rock);
            c.triangle(cx - 6.0f, h * 0.55f, cx + 6.0f, h * 0.45f, cx - 1.0f, h * 0.88f, rockD);
            c.triangle(cx - 4.0f, h * 0.5f, cx + 3.0f, h * 0.5f, cx, h * 0.25f, rgb(190, 164, 126));
            c.set(static_cast<int>(cx) - 5, static_cast<int>(h * 0.7f) + k.f % 2, rgb(200, 180, 130));
            c.set(static_cast<int>(cx) + 5, static_cast<int>(h * 0.75f) - k.f % 2, rgb(200, 180, 130));
        }
        else
            c.ellipse(cx, h * 0.5f, w * 0.46f, h * 0.46f, col),
                c.ellipse(cx - w * 0.12f, h * 0.35f, w * 0.15f, h * 0.1f, mix(col, rgb(255, 255, 255), 0.4f));
    } else if (has(look, "spring")) {
        const float comp = k.n > 1 ? std::fabs(std::sin(t * PI)) : 0;
        for (int i = 0; i < 3; ++i)
            c.line(3, h - 2.0f - i * 3 * (1 - comp * 0.5f), w - 4.0f, h - 3.5f - i * 3 * (1 - comp * 0.5f), metal);
        c.rect(1, static_cast<int>(h - 11 * (1 - comp * 0.5f)), w - 2, 2, rgb(200, 60, 60));
    } else if (look == "h_moving_platform" || look == "v_large_platform" || look == "final-elevator"
        || look == "h_platform_rail" || look == "v_large_platform_rail") {
        // The moving furniture: each kind its own outline, and a part that turns or runs while it moves.
        if (look == "h_moving_platform") {
            // A plank deck on a little carriage (the box is the deck, 16 pixels down the frame): two spoked wheels
            // that turn, hung from the rail by a hook.
            const Rgba plank = rgb(150, 100, 52), plankD = rgb(98, 62, 30);
            c.rect(15, 4, 2, 12, metalD);
            c.rect(12, 3, 8, 2, metal);
            c.rect(0, 16, w, 6, plank);
            for (int x = 7; x < w; x += 8)
                c.rect(x, 16, 1, 6, plankD);
            c.rect(0, 21, w, 1, plankD);
            c.set(1, 17, metal), c.set(w - 2, 17, metal);
            for (const float wx : { 8.f, 24.f }) {
                c.disc(wx, 25.5f, 3.5f, metalD);
                const float a = static_cast<float>(k.f) * PI / 4.f;
                c.line(wx - 3 * std::cos(a), 25.5f - 3 * std::sin(a), wx + 3 * std::cos(a), 25.5f + 3 * std::sin(a), metal);
                c.disc(wx, 25.5f, 1, rgb(220, 200, 120));
            }
        } else if (look == "v_large_platform") {
            // A riveted steel slab with a band of warning stripes that crawl while it moves.
            c.rect(0, 0, w, h, rgb(96, 104, 118));
            c.rect(0, 0, w, 2, rgb(150, 158, 172));
            for (int x = 0; x < w; ++x)
                for (int y = 9; y < 14; ++y)
                    c.set(x, y, ((x + y + k.f * 2) / 4) % 2 == 0 ? rgb(230, 190, 40) : rgb(30, 30, 34));
            c.rect(0, h - 2, w, 2, rgb(60, 64, 74));
            for (int x = 3; x < w; x += 10)
                c.set(x, 4, rgb(200, 206, 220)), c.set(x + 1, 5, rgb(50, 50, 62));
            chamferCorners(c, w, h, 2);
        } else if (look == "final-elevator") {
            // The last lift: dark sky stone bound in gold, its runes pulsing.
            c.rect(0, 2, w, h - 2, rgb(58, 44, 82));
            c.rect(0, 0, w, 3, rgb(214, 176, 70));
            c.rect(0, h - 2, w, 2, rgb(150, 118, 44));
            c.rect(0, 2, 2, h - 2, rgb(150, 118, 44)), c.rect(w - 2, 2, 2, h - 2, rgb(150, 118, 44));
            const int glow = 120 + static_cast<int>(100 * std::fabs(std::sin((k.f + 1) * PI / std::max(2, k.n))));
            for (int x = 8; x < w - 6; x += 12) {
                c.rect(x, 6, 4, 1, rgb(glow, 90, 255));
                c.rect(x + 1, 7, 2, 4, rgb(glow, 90, 255));
                c.rect(x, 11, 4, 1, rgb(glow, 90, 255));
            }
            chamferCorners(c, w, h, 3);
        } else if (look == "h_platform_rail") {
            // An iron bar on sleepers.
            c.rect(0, h / 2 - 1, w, 2, metal);
            c.rect(0, h / 2 + 1, w, 1, metalD);
            c.rect(3, h / 2 - 3, 2, 6, woodD), c.rect(11, h / 2 - 3, 2, 6, woodD);
        } else {
            // A chain whose links run down a frame at a time.
            for (int y = -8; y < h + 8; y += 4) {
                const int yy = y + (k.f % 8) / 2;
                c.rect(6, yy, 4, 3, metalD);
                c.rect(7, yy + 1, 2, 1, rgb(20, 20, 26));
                c.set(6, yy, metal); // the light catches each link's upper edge
                c.set(9, yy + 2, rgb(40, 42, 50));
            }
        }
    } else if (has(look, "platform") || has(look, "elevator") || has(look, "conveyor") || has(look, "rail")
        || has(look, "hay") || has(look, "counter") || has(look, "wooden_bar") || has(look, "trigger")) {
        const bool rail = has(look, "rail");
        if (rail) {
            c.rect(0, h / 2 - 1, w, 2, metalD);
            c.rect(w / 2 - 1, h / 2 - 2, 2, 4, metal);
        } else if (has(look, "hay")) {
            c.rect(0, h / 3, w, h * 2 / 3, rgb(210, 180, 90));
            for (int i = 0; i < w; i += 3)
                c.line(i, h / 3.0f, i + 2.0f, h - 1.0f, rgb(170, 140, 60));
        } else if (look == "trap_trigger") {
            // A stone pressure plate in a sunken frame: frame 0 raised with a warning rune, frame 1 pressed flat.
            const bool down = k.f % 2 == 1;
            c.rect(0, h - 3, w, 3, rgb(70, 64, 58));
            c.rect(2, h - (down ? 4 : 6), w - 4, down ? 2 : 4, rgb(150, 140, 122));
            c.rect(2, h - (down ? 4 : 6), w - 4, 1, rgb(196, 186, 164));
            c.rect(2, h - 3, w - 4, 1, rgb(96, 88, 76));
            if (!down) {
                c.set(static_cast<int>(cx) - 1, h - 5, rgb(200, 60, 40)), c.set(static_cast<int>(cx), h - 4, rgb(200, 60, 40));
                c.set(static_cast<int>(cx) + 1, h - 5, rgb(200, 60, 40));
            }
        } else if (has(look, "trigger")) {
            c.rect(1, h - 4 + (k.f % 2) * 2, w - 2, 3 - (k.f % 2), k.f >= 2 ? rgb(150, 80, 200) : metal);
            c.rect(0, h - 1, w, 1, metalD);
            c.set(2, h - 3 + (k.f % 2) * 2, rgb(220, 224, 236)), c.set(w - 3, h - 3 + (k.f % 2) * 2, rgb(50, 50, 62));
        } else {
            const Rgba top = has(look, "elevator") ? metal : has(look, "conveyor") ? rgb(60, 60, 70) : wood;
            c.rect(0, 0, w, std::min(h, 8), top);
            c.rect(0, std::min(h, 8) - 1, w, 1, woodD);
            if (has(look, "conveyor")) {
                // Three cells per phase (left end, middle, right end); the studs move two pixels a phase.
                for (int x = (k.f / 3) * 2; x < w; x += 6)
                    c.rect(x, 2, 2, 2, rgb(200, 200, 60));
                const int part = k.f % 3;
                if (part != 1) { // an end roller: a round hub over the belt's edge
                    const float hubX = part == 0 ? 4.0f : w - 5.0f;
                    c.disc(hubX, 4.0f, 3.5f, metalD);
                    c.disc(hubX, 4.0f, 2.0f, metal);
                    c.set(static_cast<int>(hubX) + ((k.f / 3) % 2 ? 1 : -1), 3, rgb(40, 40, 48));
                }
                c.rect(0, 8, w, 3, rgb(90, 90, 100)); // the frame under the belt
            }
        }
    } else if (has(look, "waterfall") || has(look, "stream") || has(look, "forcefield")) {
        // falling water in streaks that run down over the frames, ragged at its sides
        const bool field = has(look, "forcefield");
        const Rgba deep = field ? rgb(90, 170, 240, 140) : rgb(54, 110, 190, 210),
                   water = field ? rgb(120, 200, 255, 150) : rgb(80, 150, 225, 210),
                   light = field ? rgb(190, 230, 255, 170) : rgb(140, 200, 245, 220), foam = rgb(230, 245, 255, 230);
        for (int x = 0; x < w; ++x) {
            const int lane = (x * 5 + 3) % 7;
            for (int y = 0; y < h; ++y) {
                const int run = (y - k.f * 4 + lane * 3 + 64) % 8;
                c.set(x, y, run == 0 ? light : run == 1 ? mix(light, water, 0.5f) : lane < 2 ? deep : water);
            }
        }
        for (int y = 0; y < h; ++y) {
            const int off = (y + k.f * 4) % 8;
            if (off < 2)
                c.set(0, y, Rgba {});
            if (off == 4 || off == 5)
                c.set(w - 1, y, Rgba {});
        }
        for (int y = 0; y < h; y += 4)
            c.rect((y * 7 + k.f * 3) % w, (y + k.f * 2) % h, 2, 1, foam);
    } else if (look == "portal" || look == "portal-entrance") {
        // a spell's portal: a tall swirling oval that fills the tile, violet for the portal a caster steps out
        // of, amber for the entrance that takes him there; two arms of light turn round a dark eye
        const bool entrance = look == "portal-entrance";
        const Rgba rim = entrance ? rgb(255, 170, 50) : rgb(150, 90, 255);
        const Rgba glow = entrance ? rgb(255, 225, 140) : rgb(205, 175, 255);
        const Rgba eye = entrance ? rgb(90, 30, 10) : rgb(30, 10, 70);
        const float cy = h * 0.5f;
        const float rx = w * 0.44f, ry = h * 0.48f;
        c.ellipse(cx, cy, rx, ry, withAlpha(rim, 235));
        c.ellipse(cx, cy, rx * 0.72f, ry * 0.75f, eye);
        for (int arm = 0; arm < 2; ++arm)
            for (int i = 0; i < 10; ++i) {
                const float a = ph * (entrance ? -1.f : 1.f) + arm * PI + i * 0.33f, d = 0.15f + i * 0.07f;
                c.set(static_cast<int>(cx + std::cos(a) * rx * d), static_cast<int>(cy + std::sin(a) * ry * d),
                    withAlpha(glow, 255 - i * 12));
            }
        c.disc(cx, cy, 1.2f, rgb(255, 255, 255));
        c.ring(cx, cy, rx, 1, withAlpha(glow, 220));
    } else if (look == "orb") {
        // The mana orb: a white glow with a hot core; the game tints it with the orb's element, so it stays
        // colourless here. It breathes a little over the frames.
        const float breath = 0.9f + 0.1f * std::sin(ph);
        for (int i = 0; i < 3; ++i)
            c.softDisc(cx, h * 0.5f, w * (0.42f - i * 0.12f) * breath, withAlpha(rgb(255, 255, 255), 90 + i * 60));
        c.disc(cx, h * 0.5f, 1.5f, rgb(255, 255, 255));
    } else if (has(look, "portal") || has(look, "teleport") || has(look, "save-point") || has(look, "healing")
        || has(look, "orb") || has(look, "aura") || has(look, "rune")) {
        const Rgba col = has(look, "healing") ? rgb(120, 255, 140)
            : has(look, "save")               ? rgb(255, 220, 120)
                                              : rgb(170, 120, 255);
        if (has(look, "healing") || has(look, "save") || has(look, "teleportal"))
            c.rect(static_cast<int>(cx - w * 0.3f), h - 4, static_cast<int>(w * 0.6f), 4, stone);
        for (int i = 0; i < 3; ++i)
            c.softDisc(cx, h * 0.5f, w * (0.45f - i * 0.12f) * (0.85f + 0.15f * std::sin(ph + i)),
                withAlpha(col, 120 + i * 40));
        c.ring(cx, h * 0.5f, w * 0.3f, 1, withAlpha(rgb(255, 255, 255), 200));
    } else if (look == "generic_select" || look == "grab_confirm") {
        // The menus' pointer: its tip a little up and right of the anchor (the frame's middle), where the thing
        // it points at has its lower left corner; green while something is held.
        const Rgba col = look == "grab_confirm" ? rgb(120, 255, 120) : rgb(255, 230, 100);
        const Rgba hot = mix(col, rgb(255, 255, 255), 0.3f + 0.25f * static_cast<float>(k.f % 2));
        const Rgba dark = mix(col, rgb(0, 0, 0), 0.35f);
        c.line(4.5f, 14.5f, 10.f, 9.f, col, 2);
        c.line(5.f, 15.f, 10.5f, 9.5f, dark);
        c.triangle(14.5f, 3.5f, 7.f, 6.5f, 11.5f, 11.f, hot);
        c.line(11.f, 10.f, 13.5f, 5.f, dark);
        c.set(13, 4, rgb(255, 255, 255));
        c.outline();
    } else if (has(look, "select") || has(look, "cursor") || has(look, "grab") || has(look, "indicator")) {
        const float b = 1 + std::sin(ph);
        const Rgba col = has(look, "grab") ? rgb(120, 255, 120) : rgb(255, 230, 100);
        c.rect(static_cast<int>(b), static_cast<int>(b), 4, 1, col),
            c.rect(static_cast<int>(b), static_cast<int>(b), 1, 4, col);
        c.rect(w - 4 - static_cast<int>(b), static_cast<int>(b), 4, 1, col),
            c.rect(w - 1 - static_cast<int>(b), static_cast<int>(b), 1, 4, col);
        c.rect(static_cast<int>(b), h - 1 - static_cast<int>(b), 4, 1, col),
            c.rect(static_cast<int>(b), h - 4 - static_cast<int>(b), 1, 4, col);
        c.rect(w - 4 - static_cast<int>(b), h - 1 - static_cast<int>(b), 4, 1, col),
            c.rect(w - 1 - static_cast<int>(b), h - 4 - static_cast<int>(b), 1, 4, col);
        // each bracket bright at its corner and fading towards its ends
        const int bi = static_cast<int>(b);
        const Rgba hot = mix(col, rgb(255, 255, 255), 0.6f), dim = mix(col, rgb(0, 0, 0), 0.35f),
                   dimmer = mix(col, rgb(0, 0, 0), 0.55f);
        for (int sx = 0; sx < 2; ++sx)
            for (int sy = 0; sy < 2; ++sy) {
                const int x = sx ? w - 1 - bi : bi, y = sy ? h - 1 - bi : bi, dx = sx ? -1 : 1, dy = sy ? -1 : 1;
                c.set(x, y, hot);
                c.set(x + 2 * dx, y, dim), c.set(x, y + 2 * dy, dim);
                c.set(x + 3 * dx, y, dimmer), c.set(x, y + 3 * dy, dimmer);
            }
        if (has(look, "cursor"))
            c.disc(cx, h * 0.5f, 1.5f, col), c.set(static_cast<int>(cx), static_cast<int>(h * 0.5f), hot);
        if (has(look, "pet_follow"))
            tinyText(c, w / 2 - 1, h / 2 - 2, k.f == 1 ? "S" : "F", col);
    } else if (has(look, "lever") || has(look, "switch")) {
        c.rect(static_cast<int>(cx - 3), h - 4, 7, 4, stoneD);
        const float a = (k.f % 2) ? 0.6f : -0.6f;
        c.line(cx, h - 4.0f, cx + std::sin(a) * h * 0.4f, h - 4 - std::cos(a) * h * 0.4f, metal, 2);
        c.disc(cx + std::sin(a) * h * 0.4f, h - 4 - std::cos(a) * h * 0.4f, 2,
            has(look, "skull") ? rgb(230, 225, 200) : rgb(200, 50, 50));
    } else if (has(look, "altar") || has(look, "pedestal") || has(look, "god_") || has(look, "trophy")
        || has(look, "statue")) {
        const Rgba col = has(look, "god_") ? hueOf(look.substr(0, look.find('_', 4)), 0.35f, 0.7f) : stone;
        c.rect(static_cast<int>(w * 0.2f), h - h / 4, static_cast<int>(w * 0.6f), h / 4, stoneD);
        if (has(look, "god_")) {
            // statue of the god: a robed figure raising its emblem on a stepped plinth, lit from the left; the
            // glow of its mood goes over the outline (an outline around a glow would ring it in black)
            const Rgba colL = mix(col, rgb(255, 250, 235), 0.3f), colD = mix(col, rgb(20, 14, 30), 0.35f);
            c.rect(static_cast<int>(w * 0.14f), h - h / 8, static_cast<int>(w * 0.72f), h / 8, stoneD);
            c.rect(static_cast<int>(w * 0.14f), h - h / 8, static_cast<int>(w * 0.72f), 1, stone);
            c.triangle(cx, h * 0.26f, cx - w * 0.22f, h * 0.76f, cx + w * 0.22f, h * 0.76f, col); // robe
            c.triangle(cx, h * 0.26f, cx - w * 0.22f, h * 0.76f, cx - w * 0.05f, h * 0.76f, colL);
            c.triangle(cx + w * 0.06f, h * 0.4f, cx + w * 0.22f, h * 0.76f, cx + w * 0.1f, h * 0.76f, colD);
            for (int i = 1; i < 4; ++i) // folds
                c.line(cx - w * 0.02f * i, h * 0.4f, cx - w * 0.05f * i, h * 0.74f, colD);
            c.disc(cx, h * 0.2f, w * 0.09f, col); // head, hooded
            c.disc(cx - w * 0.03f, h * 0.18f, w * 0.05f, colL);
            c.rect(static_cast<int>(cx), static_cast<int>(h * 0.2f), static_cast<int>(w * 0.06f), 1, colD);
            c.limb(cx - w * 0.12f, h * 0.38f, cx - w * 0.08f, h * 0.12f, std::max(1.0f, w * 0.03f), col); // arms
            c.limb(cx + w * 0.12f, h * 0.38f, cx + w * 0.08f, h * 0.12f, std::max(1.0f, w * 0.03f), colD);
            const float ey = h * 0.08f;
            c.disc(cx, ey, w * 0.07f, rgb(230, 200, 110)); // the emblem it holds up
            c.disc(cx - w * 0.02f, ey - w * 0.02f, w * 0.03f, rgb(255, 240, 180));
            // each god's own mark, so the six read apart at a glance
            if (has(look, "god_chaos")) { // a crooked star of jagged rays
                for (int i = 0; i < 7; ++i) {
                    const float a = i * 0.9f + ph * 0.15f, r = w * (0.12f + 0.05f * (i % 3));
                    c.line(cx, ey, cx + std::cos(a) * r, ey + std::sin(a) * r, rgb(190, 90, 230));
                }
            } else if (has(look, "god_blood")) { // two red doors over the robe that part as the frames go on
                const float open = has(look, "doors") ? std::min(1.0f, k.t() * 1.6f) : 0.0f;
                const int dw = static_cast<int>(w * 0.2f * (1.0f - open)), dh = static_cast<int>(h * 0.42f);
                c.rect(static_cast<int>(cx) - dw - 1, static_cast<int>(h * 0.36f), dw, dh, rgb(120, 14, 20));
                c.rect(static_cast<int>(cx) + 1, static_cast<int>(h * 0.36f), dw, dh, rgb(150, 20, 26));
                if (has(look, "happy"))
                    for (int i = 0; i < 5; ++i)
                        c.line(cx - w * 0.2f + i * w * 0.1f, h * 0.1f, cx - w * 0.2f + i * w * 0.1f,
                            h * (0.3f + 0.5f * k.t()), rgb(200, 10, 20), 2);
            } else if (has(look, "god_light")) { // a sun of rays that turns
                for (int i = 0; i < 8; ++i) {
                    const float a = i * PI / 4 + ph / 8;
                    c.line(cx + std::cos(a) * w * 0.09f, ey + std::sin(a) * w * 0.09f, cx + std::cos(a) * w * 0.17f,
                        ey + std::sin(a) * w * 0.17f, rgb(255, 235, 120));
                }
            } else if (has(look, "god_equipment")) { // an anvil before the plinth and a raised hammer
                c.rect(static_cast<int>(cx - w * 0.2f), static_cast<int>(h * 0.7f), static_cast<int>(w * 0.4f),
                    static_cast<int>(h * 0.06f), rgb(70, 70, 80));
                c.rect(static_cast<int>(cx - w * 0.08f), static_cast<int>(h * 0.76f), static_cast<int>(w * 0.16f),
                    static_cast<int>(h * 0.08f), rgb(55, 55, 65));
                const float swing = has(look, "striking") ? std::sin(ph) * 0.9f : 0.0f;
                c.line(cx + w * 0.12f, h * 0.38f, cx + w * 0.12f + std::sin(swing) * w * 0.2f,
                    h * 0.38f - std::cos(swing) * w * 0.2f, rgb(110, 80, 50), 2);
                if (has(look, "heating"))
                    c.softDisc(cx, h * 0.68f, w * 0.1f, rgb(255, 120, 30, 170));
            } else if (has(look, "god_curse")) { // chains across the robe
                for (int i = 0; i < 6; ++i) {
                    c.disc(cx - w * 0.2f + i * w * 0.08f, h * 0.5f + (i % 2) * 1.0f, w * 0.025f, rgb(120, 120, 130));
                    c.disc(cx - w * 0.2f + i * w * 0.08f, h * 0.62f - (i % 2) * 1.0f, w * 0.025f, rgb(100, 100, 110));
                }
            } else if (has(look, "god_spell")) { // an open book held high
                c.rect(static_cast<int>(cx - w * 0.12f), static_cast<int>(ey - w * 0.04f), static_cast<int>(w * 0.24f),
                    static_cast<int>(w * 0.1f), rgb(235, 230, 210));
                c.line(cx, ey - w * 0.04f, cx, ey + w * 0.06f, rgb(80, 60, 120));
            }
            c.outline();
            if (has(look, "happy") || has(look, "gift") || has(look, "striking") || has(look, "heating"))
                c.softDisc(cx, ey, w * 0.3f * (0.7f + 0.3f * std::sin(ph)), rgb(255, 240, 150, 150));
            if (has(look, "unhappy"))
                c.softDisc(cx, h * 0.3f, w * 0.25f, rgb(200, 40, 40, 140));
            return;
        } else {
            c.rect(static_cast<int>(w * 0.3f), h / 3, static_cast<int>(w * 0.4f), h - h / 4 - h / 3, col);
            c.rect(
                static_cast<int>(w * 0.2f), h / 3, static_cast<int>(w * 0.6f), 2, mix(col, rgb(255, 255, 255), 0.3f));
        }
    } else if (has(look, "sign") || has(look, "poster")) {
        if (!has(look, "poster"))
            c.rect(static_cast<int>(cx - 1), h / 2, 2, h / 2, woodD);
        c.rect(2, 2, w - 4, h / 2, has(look, "poster") ? rgb(220, 200, 160) : wood);
        c.frame(2, 2, w - 4, h / 2, woodD);
        for (int y = 5; y < h / 2; y += 3)
            c.rect(5, y, w - 10, 1, woodD);
    } else if (has(look, "tree") || has(look, "flower") || has(look, "graveyard") || has(look, "pumpkin")
        || has(look, "grave")) {
        if (has(look, "tree")) {
            c.rect(static_cast<int>(cx - w * 0.08f), h / 2, static_cast<int>(w * 0.16f), h / 2, woodD);
            c.disc(cx, h * 0.35f, w * 0.4f, rgb(50, 110, 50));
            c.disc(cx - w * 0.15f, h * 0.3f, w * 0.2f, rgb(80, 150, 70));
        } else if (has(look, "flower")) {
            c.line(cx, h - 1.0f, cx + std::sin(ph), h * 0.5f, rgb(60, 140, 60));
            c.disc(cx + std::sin(ph), h * 0.45f, 2.5f, rgb(240, 120, 180));
            c.set(static_cast<int>(cx + std::sin(ph)), static_cast<int>(h * 0.45f), rgb(255, 230, 80));
        } else if (has(look, "pumpkin")) {
            c.ellipse(cx, h - 5.0f, w * 0.35f, 4.5f, rgb(230, 130, 30));
            c.rect(static_cast<int>(cx), h - 11, 1, 3, rgb(60, 120, 40));
        } else {
            c.rect(static_cast<int>(w * 0.25f), h / 4, static_cast<int>(w * 0.5f), h * 3 / 4, stone);
            c.ellipse(cx, h / 4.0f, w * 0.25f, h * 0.15f, stone);
            c.rect(static_cast<int>(cx - 1), h / 3, 2, h / 3, stoneD);
            c.rect(static_cast<int>(cx - 3), h / 3 + 2, 6, 2, stoneD);
        }
    } else if (has(look, "helmet") || has(look, "shield") || has(look, "dummy") || has(look, "player_mod")
        || has(look, "stopwatch") || has(look, "book") || has(look, "secret") || has(look, "transition")) {
        if (has(look, "helmet"))
            c.ellipse(cx, h * 0.6f, w * 0.35f, h * 0.3f, metal),
                c.rect(static_cast<int>(cx), static_cast<int>(h * 0.6f), 4, 1, metalD);
        else if (has(look, "shield"))
            c.ellipse(cx, h * 0.5f, w * 0.4f, h * 0.45f, rgb(160, 50, 50)), c.disc(cx, h * 0.5f, 2, gold);
        else if (has(look, "dummy"))
            c.rect(static_cast<int>(cx - 1), h / 3, 3, h * 2 / 3, woodD),
                c.ellipse(cx, h * 0.45f, 4, 6, rgb(210, 180, 110)), c.disc(cx, h * 0.2f, 3, rgb(210, 180, 110));
        else if (has(look, "stopwatch"))
            c.disc(cx, h * 0.55f, w * 0.38f, metal), c.disc(cx, h * 0.55f, w * 0.3f, rgb(240, 240, 240)),
                c.line(cx, h * 0.55f, cx + std::cos(ph) * w * 0.25f, h * 0.55f + std::sin(ph) * w * 0.25f,
                    rgb(20, 20, 20));
        else if (has(look, "book") || has(look, "secret"))
            c.rect(3, 3, w - 6, h - 6, rgb(90, 40, 110)), c.rect(3, 3, 2, h - 6, gold);
        else if (has(look, "transition"))
            c.triangle(cx, 2, w - 2.0f, h - 2.0f, 2, h - 2.0f, gold);
        else { // a swirl of changing form: rings of light around a bright core
            c.disc(cx, h * 0.5f, w * 0.3f, withAlpha(rgb(180, 140, 255), 160));
            c.ring(cx, h * 0.5f, w * 0.3f, 1, withAlpha(rgb(120, 80, 220), 200));
            c.disc(cx, h * 0.5f, w * 0.14f, withAlpha(rgb(230, 210, 255), 220));
            c.set(static_cast<int>(cx) - 1, static_cast<int>(h * 0.5f) - 1, rgb(255, 255, 255));
        }
    } else if (has(look, "marching")) {
        for (int i = 0; i < w / h; ++i)
            for (int j = 0; j < 4; ++j)
                if (i & (1 << j)) { // each filled quarter lit at its top, shaded at its foot
                    const int x = i * h + (j % 2) * h / 2, y = (j / 2) * h / 2, q = h / 2;
                    c.rect(x, y, q, q, rgb(120, 180, 230, 200));
                    c.rect(x, y, q, 1, rgb(190, 225, 250, 210));
                    c.rect(x, y + q - 1, q, 1, rgb(80, 130, 190, 200));
                    c.rect(x + q - 1, y + 1, 1, q - 2, rgb(96, 150, 210, 200));
                    c.set(x + 1, y + 1, rgb(240, 250, 255, 220));
                }
    } else if (has(look, "drum") || has(look, "thwomp") || has(look, "breakable") || has(look, "crate")
        || has(look, "barrel")) {
        if (has(look, "barrel") && k.f % 2)
            c.ellipse(cx, h * 0.55f, w * 0.38f, h * 0.44f, wood), c.rect(2, h / 3, w - 4, 1, metalD),
                c.rect(2, h * 2 / 3, w - 4, 1, metalD);
        else if (has(look, "thwomp"))
            panel(c, 0, 0, w, h, stone, stoneD), c.rect(w / 4, h / 3, 2, 2, rgb(200, 40, 40)),
                c.rect(w * 3 / 4 - 2, h / 3, 2, 2, rgb(200, 40, 40));
        else if (has(look, "breakable")) {
            // cracks: a dark split with a lit lip, widening over the frames, and chips knocked out
            c.line(4, 2, 9, 8, rgb(20, 16, 24, 200)), c.line(9, 8, 7, 14, rgb(20, 16, 24, 200)),
                c.line(9, 8, 14, 10, rgb(20, 16, 24, 200)), c.line(3, 2, 8, 8, withAlpha(rgb(255, 255, 255), 150)),
                c.line(8, 8, 6, 14, withAlpha(rgb(255, 255, 255), 150)),
                c.line(8, 8, 13, 10, withAlpha(rgb(255, 255, 255), 150)),
                c.set(10, 9, rgb(60, 50, 60, 220)), c.set(5, 11, rgb(160, 150, 160, 180));
            if (k.f >= 1)
                c.line(9, 8, 3, 10, rgb(20, 16, 24, 200)), c.line(8, 7, 2, 9, rgb(255, 255, 255, 120));
            if (k.f >= 2)
                c.line(9, 8, 12, 3, rgb(20, 16, 24, 200)), c.disc(9, 8, 1.5f, rgb(10, 8, 14, 230));
        } else
            panel(c, 1, 2, w - 2, h - 2, wood, woodD), c.line(2, 3, w - 3.0f, h - 2.0f, woodD),
                c.set(3, 4, metal), c.set(w - 4, 4, metal), c.set(3, h - 3, metal), c.set(w - 4, h - 3, metalD);
    } else if (has(look, "pulley") || has(look, "rope") || has(look, "door_end") || has(look, "door_texture")) {
        if (has(look, "wheel") || look == "pulley") { // a grooved wheel whose spokes turn
            c.ring(w * 0.5f, h * 0.5f, w * 0.45f, 2, metalD);
            c.ring(w * 0.5f, h * 0.5f, w * 0.45f - 0.5f, 0.7f, metal);
            for (int i = 0; i < 3; ++i) {
                const float a = ph / 3 + i * PI / 3;
                c.line(w * 0.5f - std::cos(a) * w * 0.38f, h * 0.5f - std::sin(a) * w * 0.38f,
                    w * 0.5f + std::cos(a) * w * 0.38f, h * 0.5f + std::sin(a) * w * 0.38f, wood);
            }
            c.disc(w * 0.5f, h * 0.5f, std::max(1.0f, w * 0.12f), rgb(210, 214, 226));
        } else if (has(look, "brace") || has(look, "stand")) { // iron bracket and post that hold the wheel
            const int pw = std::max(3, w / 3);
            c.rect(w / 2 - pw / 2, 1, pw, h - 1, metalD);
            c.rect(w / 2 - pw / 2, 1, 1, h - 1, metal);
            c.rect(1, h - 3, w - 2, 3, metalD);
            c.rect(1, h - 3, w - 2, 1, metal);
            c.set(w / 2, 2, rgb(215, 218, 230));
            c.set(2, h - 2, rgb(46, 46, 58)), c.set(w - 3, h - 2, rgb(46, 46, 58));
        }
        else if (has(look, "rope"))
            for (int y = 0; y < h; ++y)
                c.rect(0, y, w, 1, (y / 2) % 2 ? rgb(180, 150, 100) : rgb(140, 110, 70));
        else
            panel(c, 0, 0, w, h, has(look, "texture") ? wood : metalD, woodD);
    } else {
        // unknown object: a small framed box in a colour from its name
        panel(c, w / 6, h / 4, w * 2 / 3, h * 3 / 4 - 1, hueOf(look, 0.4f, 0.7f), rgb(20, 15, 25));
    }
    if (!has(look, "forcefield") && !has(look, "waterfall") && !has(look, "stream") && !has(look, "portal")
        && !has(look, "teleport") && !has(look, "aura") && !has(look, "gas") && !has(look, "marching"))
        c.outline();
}

// ---------------------------------------------------------------------------------------------------------
// Effects, projectiles, particles

inline void effect(Cell& k, const std::string& look)
{
    Canvas& c = k.c;
    const float w = static_cast<float>(k.w), h = static_cast<float>(k.h),
                t = k.n > 1 ? static_cast<float>(k.f) / static_cast<float>(k.n - 1) : 0.5f;
    const float cx = w * 0.5f, cy = h * 0.5f, r = std::min(w, h) * 0.5f;
    Rgba col = rgb(255, 170, 60);
    if (has(look, "frost") || has(look, "ice"))
        col = rgb(150, 220, 255);
    else if (has(look, "holy") || has(look, "heal") || has(look, "god"))
        col = rgb(255, 240, 150);
    else if (has(look, "lightning") || has(look, "shock"))
        col = rgb(170, 200, 255);
    else if (has(look, "punch") || has(look, "slash"))
        col = rgb(255, 255, 255);
    else if (has(look, "cast_target") || has(look, "meteor"))
        col = rgb(255, 80, 60);
    const int fade = static_cast<int>(255 * (1 - 0.7f * t));
    if (look == "lightning-ball") {
        // a ball of lightning: a blue halo, a white-hot core and jagged arcs thrown out of it, new ones each frame
        c.softDisc(cx, cy, r * 0.95f, withAlpha(rgb(90, 140, 255), 150));
        c.softDisc(cx, cy, r * 0.55f, withAlpha(rgb(190, 215, 255), 230));
        for (int arc = 0; arc < 4; ++arc) {
            float a = arc * PI / 2 + k.f * 0.9f + std::sin(k.f * 2.3f + arc) * 0.5f;
            float px = cx, py = cy;
            for (int seg = 1; seg <= 4; ++seg) {
                a += std::sin(k.f * 1.7f + arc * 3.1f + seg * 2.3f) * 0.7f;
                const float d = r * (0.25f + 0.17f * seg);
                const float nx = cx + std::cos(a) * d, ny = cy + std::sin(a) * d;
                c.line(px, py, nx, ny, seg < 3 ? rgb(255, 255, 255) : rgb(170, 205, 255));
                px = nx, py = ny;
            }
        }
        c.disc(cx, cy, r * 0.22f, rgb(255, 255, 255));
    } else if (look == "healball") {
        // a ball of healing light: a green glow round a white cross that pulses
        const float pulse = 0.85f + 0.15f * std::sin(t * 2 * PI);
        c.softDisc(cx, cy, r * 0.95f * pulse, withAlpha(rgb(110, 240, 130), 200));
        c.disc(cx, cy, r * 0.45f, withAlpha(rgb(200, 255, 200), 230));
        const int arm = std::max(2, static_cast<int>(r * 0.55f)), thick = std::max(1, static_cast<int>(r * 0.2f));
        c.rect(static_cast<int>(cx) - arm, static_cast<int>(cy) - thick / 2, 2 * arm, thick + 1, rgb(255, 255, 255));
        c.rect(static_cast<int>(cx) - thick / 2, static_cast<int>(cy) - arm, thick + 1, 2 * arm, rgb(255, 255, 255));
    } else if (look == "explosion1") {
        // a blast seen from the side, standing on the ground: a white flash, a ball of fire that swells and
        // reddens, and dark smoke rising out of it at the end
        const float rr = r * (0.45f + 0.5f * t);
        const float by = h - rr - 1; // the ball stands on the frame's bottom
        if (t < 0.9f)
            c.softDisc(cx, by, rr * 1.15f, withAlpha(rgb(255, 120, 30), static_cast<int>(230 * (1 - t * 0.6f))));
        c.disc(cx, by, rr * (0.8f - 0.35f * t), mix(rgb(255, 240, 170), rgb(230, 70, 20), t));
        for (int i = 0; i < 5; ++i) { // tongues of fire round the ball
            const float a = i * 2 * PI / 5 + t;
            c.disc(cx + std::cos(a) * rr * 0.7f, by + std::sin(a) * rr * 0.6f, rr * 0.3f,
                withAlpha(mix(rgb(255, 200, 60), rgb(200, 50, 20), t), 220));
        }
        if (t > 0.3f) // smoke
            for (int i = 0; i < 3; ++i)
                c.softDisc(cx + (i - 1) * rr * 0.5f, by - rr * (0.4f + t * 0.5f), rr * 0.45f,
                    withAlpha(rgb(70, 60, 60), static_cast<int>(200 * (t - 0.3f))));
        if (k.f == 0)
            c.softDisc(cx, by, rr * 0.6f, withAlpha(rgb(255, 255, 255), 255));
    } else if (has(look, "frost_nova")) {
        // a burst of frost: a pale icy haze inside, a ring of crystal spikes pointing outwards that grows and
        // thins, and glints between the spikes
        const float rr = r * (0.25f + 0.7f * t);
        c.softDisc(cx, cy, rr, withAlpha(rgb(200, 235, 255), static_cast<int>(110 * (1 - 0.6f * t))));
        c.ring(cx, cy, rr, std::max(1.5f, r * 0.06f * (1.2f - t)), withAlpha(rgb(120, 200, 255), fade));
        for (int i = 0; i < 12; ++i) {
            const float a = i * PI / 6 + t * 0.3f;
            const float len = r * (i % 2 ? 0.12f : 0.2f) * (1.1f - 0.5f * t);
            const float bx = cx + std::cos(a) * rr, by = cy + std::sin(a) * rr;
            const float nx = -std::sin(a), ny = std::cos(a), wide = std::max(1.5f, r * 0.035f);
            c.triangle(bx + nx * wide, by + ny * wide, bx - nx * wide, by - ny * wide, bx + std::cos(a) * len,
                by + std::sin(a) * len, withAlpha(i % 2 ? rgb(170, 225, 255) : rgb(235, 250, 255), fade));
            const float ga = a + PI / 12;
            c.set(static_cast<int>(cx + std::cos(ga) * rr * 0.8f), static_cast<int>(cy + std::sin(ga) * rr * 0.8f),
                withAlpha(rgb(255, 255, 255), fade));
        }
    } else if (has(look, "holy_nova")) {
        // a circle of holy light: a warm golden ring with rays thrown outwards and small crosses of light inside
        const float rr = r * (0.25f + 0.7f * t);
        c.softDisc(cx, cy, rr, withAlpha(rgb(255, 245, 200), static_cast<int>(90 * (1 - 0.6f * t))));
        c.ring(cx, cy, rr, std::max(2.0f, r * 0.05f), withAlpha(rgb(255, 210, 90), fade));
        c.ring(cx, cy, rr - std::max(2.0f, r * 0.05f), 1, withAlpha(rgb(255, 250, 220), fade));
        for (int i = 0; i < 8; ++i) {
            const float a = i * PI / 4 + PI / 8;
            c.line(cx + std::cos(a) * rr, cy + std::sin(a) * rr, cx + std::cos(a) * (rr + r * 0.12f),
                cy + std::sin(a) * (rr + r * 0.12f), withAlpha(rgb(255, 230, 140), fade), 2);
        }
        for (int i = 0; i < 6; ++i) {
            const float a = i * PI / 3 + t * 1.5f;
            const int px = static_cast<int>(cx + std::cos(a) * rr * 0.55f), py = static_cast<int>(cy + std::sin(a) * rr * 0.55f);
            const Rgba glint = withAlpha(rgb(255, 255, 235), fade);
            c.rect(px - 2, py, 5, 1, glint);
            c.rect(px, py - 2, 1, 5, glint);
        }
    } else if (has(look, "shockwave")) {
        // a wave of force rolling along the ground: a crescent of dust and air standing on the frame's bottom,
        // tall at first and flattening as it spends itself
        const float top = h * (0.15f + 0.5f * t), base = h - 1;
        for (int i = 0; i < 3; ++i) {
            const float lean = (i - 1) * w * 0.12f;
            c.ellipse(cx + lean, base - (base - top) * 0.5f, w * (0.12f - 0.02f * i), (base - top) * 0.5f,
                withAlpha(i == 1 ? rgb(235, 245, 255) : rgb(170, 200, 255), fade - 40 * i));
        }
        c.ellipse(cx, base - 1, w * 0.42f, h * 0.06f + 1, withAlpha(rgb(150, 130, 110), fade));
        c.line(cx - w * 0.3f, base - 2, cx + w * 0.3f, base - 2, withAlpha(rgb(255, 255, 255), fade));
    } else if (has(look, "nova") || has(look, "explosion")) {
        c.ring(cx, cy, r * (0.2f + 0.78f * t), std::max(2.0f, r * 0.25f * (1 - t)), withAlpha(col, fade));
        if (has(look, "explosion"))
            c.softDisc(cx, cy, r * (0.9f - 0.6f * t), withAlpha(rgb(255, 230, 150), fade));
    } else if (has(look, "slash")) {
        for (int i = 0; i < 5; ++i) {
            const float a = -1.2f + (t * 2.4f) + i * 0.12f;
            c.line(cx, cy, cx + std::cos(a) * r * 0.95f, cy + std::sin(a) * r * 0.95f, withAlpha(col, 255 - i * 40));
        }
    } else if (has(look, "firewave")) {
        for (int i = 0; i < 4; ++i)
            c.triangle(w * 0.2f + i * w * 0.15f, h, w * 0.4f + i * w * 0.15f, h,
                w * 0.3f + i * w * 0.15f + std::sin(t * 6 + i) * 3, h * (0.2f + 0.15f * ((i + k.f) % 3)),
                withAlpha(i % 2 ? rgb(255, 200, 60) : rgb(255, 110, 30), 230));
    } else if (has(look, "god-sword")) {
        // a giant sword of light thrust to the right: golden hilt and guard at the left, a long blade of pale
        // gold with a white edge tapering to its point, in a soft halo; a glint runs down the blade over the frames
        const float guard = w * 0.16f, tip = w - 2.f, half = h * 0.2f;
        c.softDisc(w * 0.55f, cy, h * 0.5f, withAlpha(rgb(255, 240, 170), 70));
        c.triangle(guard, cy - half, guard, cy + half, tip, cy, rgb(255, 236, 160));
        c.triangle(guard, cy - half * 0.35f, guard, cy + half * 0.35f, tip - 4.f, cy, rgb(255, 252, 230));
        c.line(guard, cy - half, tip, cy, rgb(255, 255, 255));
        c.rect(2, static_cast<int>(cy - 1), static_cast<int>(guard) - 4, 3, rgb(150, 95, 40)); // the grip
        c.disc(2.f, cy, 2.5f, rgb(230, 180, 60)); // the pommel
        c.rect(static_cast<int>(guard) - 3, static_cast<int>(cy - h * 0.38f), 3, static_cast<int>(h * 0.76f),
            rgb(235, 185, 60)); // the guard
        c.rect(static_cast<int>(guard) - 2, static_cast<int>(cy - h * 0.38f), 1, static_cast<int>(h * 0.76f),
            rgb(255, 235, 150));
        const float gx = guard + (tip - guard) * (0.15f + 0.7f * t);
        c.softDisc(gx, cy - half * 0.3f, 3.f, withAlpha(rgb(255, 255, 255), 230));
    } else if (has(look, "cast_target") || has(look, "meteor")) {
        c.ring(cx, cy, r * 0.9f, 1, col);
        c.line(cx - r, cy, cx + r, cy, col);
        c.line(cx, cy - r, cx, cy + r, col);
    } else {
        for (int i = 0; i < 3; ++i)
            c.softDisc(cx + std::cos(t * 6 + i * 2.1f) * r * 0.3f, cy + std::sin(t * 6 + i * 2.1f) * r * 0.3f, r * 0.5f,
                withAlpha(col, 200));
        c.disc(cx, cy, r * 0.25f, rgb(255, 255, 255));
    }
}

inline void projectile(Cell& k, const std::string& look)
{
    Canvas& c = k.c;
    const float w = static_cast<float>(k.w), h = static_cast<float>(k.h), ph = 2 * PI * k.t();
    const float cx = w * 0.5f, cy = h * 0.5f, r = std::min(w, h) * 0.5f;
    Rgba a = rgb(255, 150, 40), b = rgb(255, 240, 140);
    if (has(look, "blue") || has(look, "ice") || has(look, "spacer"))
        a = rgb(80, 160, 255), b = rgb(200, 240, 255);
    else if (has(look, "magic") || has(look, "wave") || has(look, "spirit") || has(look, "projectile_"))
        a = rgb(190, 90, 255), b = rgb(240, 200, 255);
    else if (has(look, "poison") || has(look, "seed") || has(look, "spitball") || has(look, "gore"))
        a = rgb(110, 190, 60), b = rgb(210, 250, 140);
    if (look == "ice-shard") {
        // a spike of ice standing on its foot (the image turns about a point near its bottom): pale facets, a
        // darker side, a bright edge, and a glint that climbs it over the frames
        const float foot = h * 0.8f, top = 1.f, half = w * 0.22f;
        c.triangle(cx - half, foot, cx + half, foot, cx, top, rgb(150, 205, 245));
        c.triangle(cx, foot, cx + half, foot, cx, top, rgb(105, 165, 225));
        c.line(cx - half + 1, foot - 1, cx, top, rgb(230, 248, 255));
        c.rect(static_cast<int>(cx - half), static_cast<int>(foot), static_cast<int>(2 * half) + 1, 1, rgb(80, 130, 200));
        const float gy = foot - (foot - top) * (0.2f + 0.6f * k.t());
        c.set(static_cast<int>(cx - 1), static_cast<int>(gy), rgb(255, 255, 255));
        c.outline(rgb(40, 70, 120));
        return;
    }
    if (look == "magic-rod") {
        // a spark of magic flying right: a white-hot head in violet light and a tail that flickers behind it
        c.softDisc(cx + r * 0.3f, cy, r * 0.75f, withAlpha(a, 200));
        c.line(1, cy + std::sin(ph) * 0.6f, cx, cy, withAlpha(b, 170));
        c.disc(cx + r * 0.3f, cy, r * 0.35f, rgb(255, 255, 255));
        return;
    }
    if (look == "spacer-rod") {
        // an orb of bound space: a blue ring round a white core, a glint turning on the ring
        c.softDisc(cx, cy, r * 0.95f, withAlpha(a, 170));
        c.ring(cx, cy, r * 0.7f, 1, b);
        c.disc(cx, cy, r * 0.3f, rgb(255, 255, 255));
        c.set(static_cast<int>(cx + std::cos(ph) * r * 0.7f), static_cast<int>(cy + std::sin(ph) * r * 0.7f),
            rgb(255, 255, 255));
        return;
    }
    if (look == "wave-rod") {
        // a standing wave of light moving right: a tall bright crescent with a fainter one behind it, in a haze
        c.softDisc(cx, cy, r * 0.8f, withAlpha(a, 90));
        for (int i = 0; i < 2; ++i) {
            const float x0 = cx + r * 0.25f - i * r * 0.45f;
            const Rgba col = i == 0 ? rgb(255, 255, 255) : withAlpha(b, 150);
            for (int y = 1; y < static_cast<int>(h) - 1; ++y) {
                const float v = (y - cy) / (h * 0.45f);
                const float bend = (1.f - v * v) * r * 0.45f + std::sin(ph + y * 0.6f) * 0.5f;
                c.set(static_cast<int>(x0 + bend), y, col);
                c.blend(static_cast<int>(x0 + bend) - 1, y, withAlpha(a, 160));
            }
        }
        return;
    }
    const bool shaft = has(look, "dart") || has(look, "arrow") || has(look, "needle") || has(look, "feather")
        || has(look, "laser") || has(look, "bone") || has(look, "grapple") || has(look, "rod") || has(look, "shard");
    if (has(look, "large_arrow")) {
        // one long heavy arrow across the whole image: fletching, shaft, broad iron head
        const float len = w - 2;
        c.line(1, cy, len - 6, cy, rgb(120, 85, 50), 2);
        c.line(1, cy - 1, len - 6, cy - 1, rgb(165, 125, 80));
        c.triangle(len - 7, cy - 2.5f, len - 7, cy + 2.5f, len + 1, cy, rgb(175, 180, 195));
        c.line(len - 6, cy, len, cy, rgb(225, 230, 240));
        for (int i = 0; i < 3; ++i) // feathers
            c.line(2.f + i * 2.f, cy - 2.f, 5.f + i * 2.f, cy, i % 2 ? rgb(220, 60, 50) : rgb(240, 235, 220));
        c.outline();
        return;
    }
    if (has(look, "bomb-dart")) {
        // a dart carrying a small black charge behind its point, its fuse sparking
        c.line(cx - r * 0.85f, cy, cx + r * 0.1f, cy, rgb(150, 110, 70));
        c.line(cx - r * 0.85f, cy - 1, cx - r * 0.55f, cy, rgb(230, 60, 40));
        c.disc(cx + r * 0.3f, cy, r * 0.3f, rgb(40, 40, 50));
        c.set(static_cast<int>(cx + r * 0.22f), static_cast<int>(cy - r * 0.12f), rgb(120, 120, 140));
        c.triangle(cx + r * 0.55f, cy - 1.5f, cx + r * 0.55f, cy + 1.5f, cx + r * 0.95f, cy, rgb(200, 205, 215));
        if (k.f % 2)
            c.disc(cx + r * 0.3f, cy - r * 0.45f, 1.2f, rgb(255, 210, 70));
        else
            c.set(static_cast<int>(cx + r * 0.35f), static_cast<int>(cy - r * 0.4f), rgb(255, 120, 40));
        c.outline();
        return;
    }
    if (has(look, "needle")) {
        // a thin silver needle: no fletching, a bright point and a dark eye
        c.line(cx - r * 0.9f, cy, cx + r * 0.8f, cy, rgb(185, 190, 205));
        c.set(static_cast<int>(cx + r * 0.8f), static_cast<int>(cy), rgb(250, 250, 255));
        c.set(static_cast<int>(cx - r * 0.7f), static_cast<int>(cy), rgb(60, 60, 75));
        c.set(static_cast<int>(cx), static_cast<int>(cy), rgb(225, 228, 240));
        c.set(static_cast<int>(cx - r * 0.35f), static_cast<int>(cy), rgb(140, 145, 160));
        return;
    }
    if (has(look, "feather")) {
        // a curved vane with a quill down its middle, barbs in two tones
        for (int i = -4; i <= 4; ++i) {
            const float px = cx + i * r * 0.15f, bow = std::cos(i * 0.3f) * r * 0.35f;
            c.line(px, cy, px - r * 0.15f, cy - bow, i % 2 ? rgb(200, 170, 210) : rgb(235, 215, 240));
            c.line(px, cy, px - r * 0.15f, cy + bow * 0.8f, i % 2 ? rgb(170, 140, 190) : rgb(215, 195, 225));
        }
        c.line(cx - r * 0.8f, cy, cx + r * 0.75f, cy, rgb(120, 95, 130));
        c.outline(rgb(60, 40, 70));
        return;
    }
    if (has(look, "seed")) {
        // a brown seed with a green shoot breaking out of its tip
        c.ellipse(cx, cy + r * 0.1f, r * 0.45f, r * 0.3f, rgb(140, 95, 50));
        c.ellipse(cx - r * 0.1f, cy, r * 0.25f, r * 0.15f, rgb(185, 135, 80));
        c.line(cx + r * 0.35f, cy, cx + r * 0.6f, cy - r * 0.35f, rgb(90, 180, 70));
        c.set(static_cast<int>(cx + r * 0.65f), static_cast<int>(cy - r * 0.4f), rgb(170, 230, 120));
        c.outline();
        return;
    }
    if (has(look, "bone_cloud")) {
        // a drifting puff of bone dust with splinters turning in it
        for (int i = 0; i < 4; ++i)
            c.softDisc(cx + std::cos(ph + i * 1.6f) * r * 0.35f, cy + std::sin(ph + i * 1.6f) * r * 0.25f, r * 0.45f,
                withAlpha(rgb(215, 210, 195), 140));
        for (int i = 0; i < 3; ++i) {
            const float a = ph * 2 + i * 2.1f;
            c.line(cx + std::cos(a) * r * 0.5f, cy + std::sin(a) * r * 0.5f, cx + std::cos(a) * r * 0.2f,
                cy + std::sin(a) * r * 0.2f, rgb(245, 240, 225));
        }
        c.disc(cx, cy, r * 0.12f, rgb(150, 140, 120));
        return;
    }
    if (has(look, "gore")) {
        // a lump of red flesh, wet highlights and dripping bits
        c.disc(cx, cy, r * 0.5f, rgb(140, 20, 30));
        c.disc(cx - r * 0.15f, cy - r * 0.1f, r * 0.3f, rgb(190, 40, 45));
        c.disc(cx + r * 0.25f, cy + r * 0.2f, r * 0.15f, rgb(100, 10, 20));
        c.set(static_cast<int>(cx - r * 0.25f), static_cast<int>(cy - r * 0.25f), rgb(255, 160, 160));
        c.line(cx, cy + r * 0.5f, cx + std::sin(ph) * 1.5f, cy + r * 0.8f, rgb(120, 15, 25));
        c.outline();
        return;
    }
    if (has(look, "explosionball")) {
        // a red-hot ball ringed by sparks about to burst
        c.disc(cx, cy, r * 0.4f, rgb(200, 40, 20));
        c.disc(cx, cy, r * 0.22f, rgb(255, 200, 90));
        for (int i = 0; i < 6; ++i) {
            const float a = ph + i * PI / 3;
            c.line(cx + std::cos(a) * r * 0.5f, cy + std::sin(a) * r * 0.5f, cx + std::cos(a) * r * 0.8f,
                cy + std::sin(a) * r * 0.8f, i % 2 ? rgb(255, 230, 120) : rgb(255, 120, 40));
        }
        return;
    }
    if (has(look, "projectile_2"))
        a = rgb(230, 190, 50), b = rgb(255, 245, 190); // the second familiar shoots gold
    if (has(look, "grapple")) {
        if (k.f == 0)
            c.ring(cx, cy, r * 0.35f, 1, has(look, "plant") ? rgb(70, 140, 60) : rgb(150, 155, 170)),
                c.set(static_cast<int>(cx - r * 0.2f), static_cast<int>(cy - r * 0.3f), rgb(230, 232, 240)),
                c.set(static_cast<int>(cx + r * 0.2f), static_cast<int>(cy + r * 0.2f), rgb(60, 60, 72));
        else
            c.line(cx - r * 0.6f, cy, cx + r * 0.6f, cy, rgb(150, 155, 170), 2),
                c.line(cx + r * 0.6f, cy, cx + r * 0.2f, cy - r * 0.5f, rgb(200, 205, 220)),
                c.line(cx + r * 0.6f, cy, cx + r * 0.2f, cy + r * 0.5f, rgb(200, 205, 220));
    } else if (has(look, "bomb") || has(look, "explosives")) {
        c.disc(cx, cy + r * 0.2f, r * 0.55f, rgb(50, 50, 60));
        c.line(cx, cy - r * 0.3f, cx + r * 0.3f, cy - r * 0.7f, rgb(150, 110, 60));
        if (k.f % 2)
            c.disc(cx + r * 0.35f, cy - r * 0.75f, 1.5f, rgb(255, 220, 80));
    } else if (has(look, "bone")) {
        const float a0 = ph;
        c.limb(cx - std::cos(a0) * r * 0.6f, cy - std::sin(a0) * r * 0.6f, cx + std::cos(a0) * r * 0.6f,
            cy + std::sin(a0) * r * 0.6f, 0.8f, rgb(235, 230, 210));
        for (int e2 = -1; e2 <= 1; e2 += 2) { // the knobs at both ends
            c.disc(cx + e2 * std::cos(a0) * r * 0.7f, cy + e2 * std::sin(a0) * r * 0.7f, 1.3f, rgb(200, 192, 170));
            c.set(static_cast<int>(cx + e2 * std::cos(a0) * r * 0.7f), static_cast<int>(cy + e2 * std::sin(a0) * r * 0.7f),
                rgb(150, 140, 120));
        }
    } else if (shaft) {
        const Rgba body = has(look, "laser") ? b : has(look, "feather") ? rgb(220, 200, 230) : rgb(150, 110, 70);
        c.line(cx - r * 0.8f, cy, cx + r * 0.6f, cy, body, has(look, "large") ? 2 : 1);
        c.triangle(cx + r * 0.4f, cy - 2, cx + r * 0.4f, cy + 2, cx + r * 0.9f, cy,
            has(look, "magic") ? b : rgb(200, 205, 215));
        c.line(cx - r * 0.8f, cy - 1, cx - r * 0.5f, cy, a);
    } else if (has(look, "shield")) {
        c.softDisc(cx, cy, r * 0.85f, withAlpha(a, 90));
        c.ring(cx, cy, r * 0.9f, 1.5f, withAlpha(b, 200));
    } else if (has(look, "web")) { // a ball of silk wound around
        c.disc(cx, cy, r * 0.8f, rgb(235, 235, 240));
        c.disc(cx + r * 0.15f, cy + r * 0.15f, r * 0.55f, rgb(200, 200, 212));
        c.line(cx - r * 0.7f, cy - r * 0.2f + std::sin(ph), cx + r * 0.7f, cy + r * 0.3f, rgb(170, 170, 186));
        c.set(static_cast<int>(cx - r * 0.3f), static_cast<int>(cy - r * 0.4f), rgb(255, 255, 255));
    } else {
        // round projectile: a hot core with a short trail that flickers
        c.softDisc(cx - r * 0.35f, cy, r * 0.6f, withAlpha(a, 150));
        c.disc(cx + std::sin(ph) * 0.4f, cy, r * 0.5f, a);
        c.disc(cx + r * 0.1f, cy - r * 0.1f, r * 0.25f, b);
    }
    if (!has(look, "shield") && !has(look, "blue_fire") && !has(look, "fire"))
        c.outline();
}

// particles.png: 4 cells per kind; each kind its own colour and shape, the 4 cells shrink like a fading spark.
inline void particle(Cell& k)
{
    Canvas& c = k.c;
    const int kind = k.f / 4, step = k.f % 4;
    const Rgba col = hsv(kind * 47.0f, kind % 3 == 0 ? 0.15f : 0.7f, 1.0f);
    const float r = 5.0f - step * 1.1f;
    switch (kind % 4) {
    case 0:
        c.disc(8, 8, r, col);
        break;
    case 1:
        c.rect(static_cast<int>(8 - r / 2), static_cast<int>(8 - r / 2), static_cast<int>(r + 1),
            static_cast<int>(r + 1), col);
        break;
    case 2:
        c.softDisc(8, 8, r + 2, col);
        break;
    default:
        c.rect(8, static_cast<int>(8 - r), 1, static_cast<int>(r * 2 + 1), col),
            c.rect(static_cast<int>(8 - r), 8, static_cast<int>(r * 2 + 1), 1, col);
        break;
    }
}

// ---------------------------------------------------------------------------------------------------------
// Scenery: skies, far hills, tree lines, cave backdrops.

inline void scenery(Canvas& c, int w, int h, const std::string& look, Rng& rng)
{
    const bool night = has(look, "night") || has(look, "sky") || has(look, "stars") || has(look, "environment")
        || has(look, "corpse");
    const bool cave = has(look, "cave") || has(look, "a4") || has(look, "backdrop") || has(look, "lighting");
    if (has(look, "moon")) {
        c.softDisc(w * 0.5f, h * 0.5f, w * 0.5f, rgb(255, 250, 220, 120));
        c.disc(w * 0.5f, h * 0.5f, w * 0.32f, rgb(245, 240, 215));
        c.disc(w * 0.42f, h * 0.42f, w * 0.07f, rgb(215, 210, 190));
        c.disc(w * 0.6f, h * 0.58f, w * 0.05f, rgb(215, 210, 190));
        return;
    }
    if (has(look, "rock")) {
        c.ellipse(w * 0.5f, h * 0.65f, w * 0.48f, h * 0.38f, rgb(90, 85, 95));
        c.outline();
        return;
    }
    if (has(look, "tree") && !has(look, "treeline")) {
        c.rect(static_cast<int>(w * 0.45f), h / 2, static_cast<int>(w * 0.1f), h / 2, rgb(60, 40, 30));
        c.triangle(w * 0.5f, 0, w * 0.05f, h * 0.75f, w * 0.95f, h * 0.75f, rgb(25, 60, 40));
        c.outline();
        return;
    }
    if (has(look, "clouds") || has(look, "fog")) {
        for (int i = 0; i < 14; ++i)
            c.softDisc(static_cast<float>(rng.range(0, w)), static_cast<float>(rng.range(h / 4, h * 3 / 4)),
                static_cast<float>(rng.range(h / 6, h / 3)),
                has(look, "fog") ? rgb(200, 200, 220, 90) : rgb(240, 240, 250, 150));
        return;
    }
    if (has(look, "ground")) {
        c.gradient(0, 0, w, h, rgb(40, 60, 35), rgb(20, 30, 18));
        for (int i = 0; i < w; i += 2)
            c.rect(i, 0, 1, rng.range(1, 3), rgb(60, 90, 45));
        return;
    }
    if (has(look, "mountains") || has(look, "treeline")) {
        const bool trees = has(look, "treeline");
        const Rgba col = trees ? (has(look, "fore") ? rgb(12, 22, 18) : rgb(25, 42, 38)) : rgb(50, 55, 80);
        float y = h * 0.5f;
        for (int x = 0; x < w; ++x) {
            y += static_cast<float>(rng.range(-2, 2)) * (trees ? 0.8f : 1.2f);
            y = std::clamp(y, h * 0.15f, h * 0.8f);
            const float top
                = trees ? y - ((x % 7 < 4) ? static_cast<float>(x % 7) * 2 : static_cast<float>(7 - x % 7) * 2) : y;
            c.rect(x, static_cast<int>(top), 1, h - static_cast<int>(top), col);
        }
        return;
    }
    if (has(look, "lighting")) {
        c.softDisc(w * 0.5f, h * 0.6f, h * 0.6f, rgb(255, 200, 120, 90));
        return;
    }
    // full backdrops
    if (cave)
        c.gradient(0, 0, w, h, rgb(25, 22, 35), rgb(45, 38, 50));
    else if (night)
        c.gradient(0, 0, w, h, rgb(10, 12, 35), rgb(55, 45, 90));
    else if (has(look, "forest"))
        c.gradient(0, 0, w, h, rgb(90, 140, 120), rgb(30, 60, 45));
    else
        c.gradient(0, 0, w, h, rgb(40, 35, 60), rgb(80, 60, 90));
    if (night || has(look, "stars"))
        for (int i = 0; i < w * h / 400; ++i)
            c.set(rng.range(0, w - 1), rng.range(0, h * 2 / 3), rgb(255, 255, 230, rng.range(120, 255)));
    if (cave)
        for (int i = 0; i < 30; ++i) {
            const float x = static_cast<float>(rng.range(0, w));
            c.triangle(x - 8, 0, x + 8, 0, x, static_cast<float>(rng.range(10, h / 4)), rgb(18, 15, 25));
        }
    if (has(look, "forest"))
        for (int i = 0; i < 12; ++i) {
            const float x = static_cast<float>(rng.range(0, w));
            c.rect(static_cast<int>(x), h / 3, 6, h, rgb(25, 45, 35));
        }
    if (has(look, "death_angels"))
        for (int i = 0; i < 5; ++i) {
            const float x = w * (0.1f + 0.2f * i);
            c.ellipse(x, h * 0.6f, w * 0.04f, h * 0.2f, rgb(200, 200, 220, 120));
            c.triangle(x, h * 0.5f, x - w * 0.08f, h * 0.3f, x - w * 0.02f, h * 0.6f, rgb(220, 220, 240, 100));
        }
}

// A big title or the loading picture: plain letters built from the tiny font at a large scale, on a plate.
inline void banner(Canvas& c, int w, int h, const std::string& text, bool big)
{
    if (big) {
        // the letters with their outline first, then the soft glow behind them (an outline around the glow
        // would draw its edge as a hard black ring)
        const int scale = std::max(1, std::min((w - 16) / std::max(1, tinyTextWidth(text)), (h - 16) / 5));
        const int tx = (w - tinyTextWidth(text, scale)) / 2, ty = (h - 5 * scale) / 2;
        tinyText(c, tx + scale / 2, ty + scale / 2, text, rgb(40, 20, 50), scale);
        tinyText(c, tx, ty, text, rgb(240, 200, 90), scale);
        for (int i = 0; i < static_cast<int>(text.size()); ++i) // a lit top on every letter
            for (int x = 0; x < 3 * scale; ++x)
                if (c.get(tx + i * 4 * scale + x, ty).a)
                    c.set(tx + i * 4 * scale + x, ty, rgb(255, 240, 170));
        c.outline();
        Canvas glow(w, h);
        glow.unclip();
        glow.softDisc(w * 0.5f, h * 0.5f, w * 0.45f, rgb(120, 60, 160, 90));
        glow.paste(c, 0, 0);
        c = glow;
        return;
    }
    panel(c, 0, 0, w, h, rgb(40, 30, 60), rgb(10, 5, 15));
    const int scale = std::max(1, (h - 8) / 5);
    tinyText(c, (w - tinyTextWidth(text, scale)) / 2, (h - 5 * scale) / 2, text, rgb(240, 220, 140), scale);
}

// ---------------------------------------------------------------------------------------------------------
// Flags: simple stripes in colours taken from the country code, with a few well-known layouts.

inline void flag(Canvas& c, int w, int h, const std::string& code)
{
    Rng r(code, 11);
    const Rgba palette[] = { rgb(200, 30, 40), rgb(250, 250, 250), rgb(20, 60, 160), rgb(0, 130, 60), rgb(250, 200, 30),
        rgb(20, 20, 20), rgb(90, 170, 230) };
    const Rgba a = palette[r.range(0, 6)];
    Rgba b = palette[r.range(0, 6)];
    Rgba d = palette[r.range(0, 6)];
    if (b == a)
        b = palette[(r.range(0, 5) + 1) % 7 == 0 ? 1 : 1];
    const int layout = r.range(0, 4);
    switch (layout) {
    case 0: // vertical tricolour
        c.rect(0, 0, w / 3, h, a), c.rect(w / 3, 0, w - 2 * (w / 3), h, b), c.rect(w - w / 3, 0, w / 3, h, d);
        break;
    case 1: // horizontal tricolour
        c.rect(0, 0, w, h / 3, a), c.rect(0, h / 3, w, h - 2 * (h / 3), b), c.rect(0, h - h / 3, w, h / 3, d);
        break;
    case 2: // nordic cross
        c.rect(0, 0, w, h, a), c.rect(w / 3, 0, 2, h, b), c.rect(0, h / 2 - 1, w, 2, b);
        break;
    case 3: // disc on a field
        c.rect(0, 0, w, h, a == rgb(250, 250, 250) ? rgb(250, 250, 250) : b),
            c.disc(w * 0.5f, h * 0.5f, h * 0.3f, a == b ? d : a);
        break;
    default: // two bands with a triangle at the hoist
        c.rect(0, 0, w, h / 2, a), c.rect(0, h / 2, w, h - h / 2, b),
            c.triangle(0, 0, 0, static_cast<float>(h), w * 0.4f, h * 0.5f, d);
        break;
    }
    c.frame(0, 0, w, h, rgb(40, 40, 40, 160));
}

// Repeated textures: seamless strips.
inline void texture(Canvas& c, int w, int h, const std::string& look)
{
    if (has(look, "arrow")) {
        // repeated along its height: a band of chevrons pointing up (towards the far end of the arrow)
        c.rect(w / 2 - 1, 0, 2, h, rgb(200, 170, 80));
        c.triangle(w * 0.5f, 3, 2, h - 4.0f, w - 2.0f, h - 4.0f, rgb(255, 230, 120));
        c.rect(w / 2 - 1, h - 7, 2, 3, rgb(200, 170, 80));
        c.outline();
    } else if (has(look, "rope")) {
        for (int y = 0; y < h; ++y)
            c.rect(0, y, w, 1, (y / 2) % 2 ? rgb(180, 150, 100) : rgb(140, 110, 70));
    } else if (has(look, "guillotine_arm") || has(look, "door")) {
        doorTexture(c, w, h, look);
    } else if (has(look, "saw_blade_track")) {
        c.rect(0, h / 2 - 2, w, 4, rgb(70, 70, 80));
        c.rect(0, h / 2 - 2, w, 1, rgb(130, 132, 146));
        c.rect(0, h / 2 + 1, w, 1, rgb(44, 44, 54));
        c.rect(0, h / 2, w, 1, rgb(24, 22, 30)); // the slot the blade runs in
        c.set(w / 2, h / 2 - 1, rgb(200, 204, 216));
    } else if (look == "rift") {
        // the inside of a tear in the world: a deep violet void, lighter along its rim (the top row meets the
        // rift's line), with bands of colour swirling across it and far stars; it repeats across and scrolls
        Rng rng(look, 5);
        for (int y = 0; y < h; ++y) {
            const float v = static_cast<float>(y) / static_cast<float>(h - 1);
            const float rim = std::pow(1.f - v, 3.f);
            for (int x = 0; x < w; ++x) {
                const float u = static_cast<float>(x) / static_cast<float>(w);
                const float swirl = 0.5f + 0.5f * std::sin(2 * PI * (u * 2 + v * 1.5f) + std::sin(2 * PI * u) * 1.2f);
                Rgba col = mix(rgb(14, 4, 30), rgb(70, 20, 120), swirl * 0.6f);
                col = mix(col, rgb(200, 120, 255), rim);
                c.set(x, y, col);
            }
        }
        for (int i = 0; i < w * h / 40; ++i) // far stars
            c.set(rng.range(0, w - 1), rng.range(h / 4, h - 1), i % 4 ? rgb(170, 150, 230) : rgb(255, 255, 255));
    } else if (look == "rift-edge") {
        // the rift's burning lip: white-violet where it meets the void (the bottom row), flickering out into
        // nothing at its outer edge (the top row); tongues of light repeat across
        for (int y = 0; y < h; ++y) {
            const float v = static_cast<float>(y) / static_cast<float>(h - 1); // 0 outer, 1 at the void
            for (int x = 0; x < w; ++x) {
                const float u = static_cast<float>(x) / static_cast<float>(w);
                const float tongue = 0.55f + 0.45f * std::sin(2 * PI * u * 3) * std::sin(2 * PI * u + 1.f);
                const float a = std::clamp(v * 1.4f - (1.f - tongue) * 0.6f, 0.f, 1.f);
                c.set(x, y, withAlpha(mix(rgb(160, 70, 255), rgb(250, 235, 255), v * v), static_cast<int>(255 * a)));
            }
        }
    } else if (has(look, "forcefield") || has(look, "rift") || has(look, "fog")) {
        Rng rng(look, 5);
        const Rgba col = has(look, "fog") ? rgb(200, 200, 220, 70)
            : has(look, "rift")           ? rgb(150, 60, 220, 200)
                                          : rgb(120, 200, 255, 120);
        c.rect(0, 0, w, h, withAlpha(col, col.a / 2));
        for (int y = 0; y < h; y += 4) // faint bands of energy
            c.rect(0, y, w, 1, withAlpha(col, col.a * 2 / 3));
        for (int i = 0; i < w * h / 24; ++i)
            c.set(rng.range(0, w - 1), rng.range(0, h - 1), i % 3 ? col : withAlpha(mix(col, rgb(255, 255, 255), 0.5f), col.a));
        c.set(rng.range(0, w - 1), rng.range(0, h - 1), withAlpha(rgb(255, 255, 255), col.a + 40));
        if (has(look, "edge"))
            c.rect(0, 0, w, 2, rgb(230, 190, 255));
    } else {
        // doors
        c.rect(0, 0, w, h,
            has(look, "temple")             ? rgb(80, 110, 70)
                : has(look, "door_texture") ? rgb(130, 90, 55)
                                            : rgb(110, 105, 115));
        for (int x = 0; x < w; x += 4)
            c.rect(x, 0, 1, h, rgb(60, 45, 35));
        c.rect(0, h / 2, w, 1, rgb(60, 45, 35));
    }
}

} // namespace art
