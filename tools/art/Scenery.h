// Scenery: skies, far hills, tree lines, cave backdrops.
#pragma once

#include "Figures.h"
#include "Icons.h"
#include "ThingCell.h"

#include <algorithm>
#include <string>

namespace art {

// Paints one picture chosen by the keywords in look. The tests run in order and the first object
// or layer that matches draws and returns, so a look with both "moon" and "rock" gives just the
// moon. A look that matches none of them falls through to the full backdrops, where the gradient
// comes first and details stack on top. Random draws come from the caller's rng, so its state
// decides the result.
inline void scenery(Canvas& c, int w, int h, const std::string& look, Rng& rng)
{
    // These two flags can overlap: cave wins the choice of gradient below, but a look with both
    // still gets the stars as well as the hanging rocks.
    const bool night = has(look, "night") || has(look, "sky") || has(look, "stars") || has(look, "environment")
        || has(look, "corpse");
    const bool cave = has(look, "cave") || has(look, "a4") || has(look, "backdrop") || has(look, "lighting");
    if (has(look, "moon")) {
        // The halo goes down first so that the solid disc and its two darker spots cover its
        // middle.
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
    // The exclusion leaves "treeline" looks to the ridge branch further down.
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
            // The skyline is a random walk: each column moves a little from the last, so
            // neighbours stay connected, and the clamp keeps it between 15% and 80% of the height.
            y += static_cast<float>(rng.range(-2, 2)) * (trees ? 0.8f : 1.2f);
            y = std::clamp(y, h * 0.15f, h * 0.8f);
            // Trees add a tooth that repeats every 7 columns, raising the top by 0, 2, 4, 6, 6, 4,
            // 2 pixels.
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
    // One star per 400 pixels of area, so 400 by 200 gets 200, kept to the upper two thirds with
    // varied opacity.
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
            // The centres fall at 10%, 30%, 50%, 70% and 90% of the width.
            const float x = w * (0.1f + 0.2f * i);
            c.ellipse(x, h * 0.6f, w * 0.04f, h * 0.2f, rgb(200, 200, 220, 120));
            c.triangle(x, h * 0.5f, x - w * 0.08f, h * 0.3f, x - w * 0.02f, h * 0.6f, rgb(220, 220, 240, 100));
        }
}

// A big title or the loading picture: plain letters built from the tiny font at a large scale, on a plate.
inline void banner(Canvas& c, int w, int h, const std::string& text, bool big)
{
    // The scale is the largest whole number that fits both ways inside a 16 pixel allowance. With
    // w = 200, h = 60 and a text width of 40, that is min(184 / 40, 44 / 5) = 4. The inner max
    // guards the division against a zero width, the outer one keeps the scale at least 1.
    if (big) {
        // the letters with their outline first, then the soft glow behind them (an outline around the glow
        // would draw its edge as a hard black ring)
        const int scale = std::max(1, std::min((w - 16) / std::max(1, tinyTextWidth(text)), (h - 16) / 5));
        const int tx = (w - tinyTextWidth(text, scale)) / 2, ty = (h - 5 * scale) / 2;
        // The dark copy is a drop shadow, drawn first so the gold letters cover it.
        tinyText(c, tx + scale / 2, ty + scale / 2, text, rgb(40, 20, 50), scale);
        tinyText(c, tx, ty, text, rgb(240, 200, 90), scale);
        // Letters advance by 4 * scale, of which 3 * scale is tested. The alpha check recolours
        // just painted pixels, and running before outline() keeps the outline's own pixels from
        // being tinted.
        for (int i = 0; i < static_cast<int>(text.size()); ++i) // a lit top on every letter
            for (int x = 0; x < 3 * scale; ++x)
                if (c.get(tx + i * 4 * scale + x, ty).a)
                    c.set(tx + i * 4 * scale + x, ty, rgb(255, 240, 170));
        c.outline();
        // The glow needs its own canvas because the letters already exist: they are pasted over
        // it, then the result replaces c.
        Canvas glow(w, h);
        glow.unclip();
        glow.softDisc(w * 0.5f, h * 0.5f, w * 0.45f, rgb(120, 60, 160, 90));
        glow.paste(c, 0, 0);
        c = glow;
        return;
    }
    panel(c, 0, 0, w, h, rgb(40, 30, 60), rgb(10, 5, 15));
    // Here the height alone sets the scale: h = 48 gives 40 / 5 = 8.
    const int scale = std::max(1, (h - 8) / 5);
    tinyText(c, (w - tinyTextWidth(text, scale)) / 2, (h - 5 * scale) / 2, text, rgb(240, 220, 140), scale);
}

} // namespace art
