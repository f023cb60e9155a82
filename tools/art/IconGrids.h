// Icon grids (items, emblems, glyphs). Each cell gets its own colour and one of a set of symbols; the even/odd
// pairs of the item sheets are the inventory icon and its world picture. The interface sheets that name one
// thing per cell (states, skill trees, skills, backgrounds, map marks, rune orbs, classes) draw the pictograms
// of Icons.h instead.
#pragma once

#include "HeldWeapons.h"
#include "Icons.h"
#include "Palette.h"
#include "ThingCell.h"

#include "input/Input.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

namespace art {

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

} // namespace art
