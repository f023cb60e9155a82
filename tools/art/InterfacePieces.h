// Interface pieces
#pragma once

#include "Figures.h"
#include "Icons.h"
#include "ThingCell.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace art {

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

} // namespace art
