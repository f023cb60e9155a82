// The last boss, painted sheet by sheet from its name: the first form (FinalBossFirst.h) under "first/", the final
// form and the transformation between them (FinalBossSecond.h) under "second/".
#pragma once

#include "FinalBossFirst.h"
#include "FinalBossSecond.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace art {

namespace finalboss {

// The aura of fog that gathers about the boss as it transforms: a texture the game repeats and drifts across the
// aura's disc, tinting it. Soft wisps of pale, faintly violet mist over thinner haze, as layered cloud noise on a
// lattice that wraps at the edges, so the texture tiles without a seam.
inline void drawFog(Canvas& c, int w, int h)
{
    auto lattice = [](int x, int y, int period, int salt) {
        x = ((x % period) + period) % period, y = ((y % period) + period) % period;
        return grain(x, y, salt);
    };
    auto smooth = [](float t) { return t * t * (3.0f - 2.0f * t); };
    auto noise = [&](float x, float y, int period, int salt) {
        const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
        const float fx = smooth(x - static_cast<float>(x0)), fy = smooth(y - static_cast<float>(y0));
        const float a = lattice(x0, y0, period, salt), b = lattice(x0 + 1, y0, period, salt);
        const float q = lattice(x0, y0 + 1, period, salt), d = lattice(x0 + 1, y0 + 1, period, salt);
        return (a + (b - a) * fx) + ((q + (d - q) * fx) - (a + (b - a) * fx)) * fy;
    };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float v = 0.0f, amp = 0.55f;
            int period = 4;
            for (int o = 0; o < 4; ++o) {
                const float sx = static_cast<float>(x) * static_cast<float>(period) / static_cast<float>(w);
                const float sy = static_cast<float>(y) * static_cast<float>(period) / static_cast<float>(h);
                v += noise(sx, sy, period, 17 + o) * amp;
                amp *= 0.5f;
                period *= 2;
            }
            // wisps: the denser half of the noise stands out, the rest stays a thin haze
            const float wisp = std::clamp((v - 0.38f) / 0.4f, 0.0f, 1.0f);
            const int alpha = static_cast<int>(50.0f + 195.0f * wisp * wisp);
            c.set(x, y, withAlpha(mix(rgb(214, 204, 236), rgb(255, 255, 255), wisp), alpha));
        }
}

// The backdrops of the last arena, standing in the sky behind the fight. The game centres each on the arena's
// middle a little above the floor line, so the frame's middle row is about where the arena's floor runs: what is
// above it rises behind the fight, what is below hangs into the void under the arena. Free colours, dim and cool
// so that the fight reads over them; transparent around their shapes.

namespace backdrop {

struct Stone {
    Rgba dark, mid, light, ink;
};

// A filled shape drawn twice: its lit rim first, then the body shifted down and right over it, so a thin edge
// of light stays along its upper left.
template <class Shape> void lit(const Stone& s, float rim, Shape shape)
{
    shape(0.0f, 0.0f, s.light);
    shape(rim, rim, s.mid);
}

// Fine grain over the drawn pixels of a region: a few specks darker, a few lighter, never outside a shape.
inline void grainOver(Canvas& c, int x0, int y0, int x1, int y1, const Stone& s, Rng& rng, int count)
{
    for (int i = 0; i < count; ++i) {
        const int x = rng.range(x0, x1 - 1), y = rng.range(y0, y1 - 1);
        const Rgba p = c.get(x, y);
        if (p.a == 0 || p == s.ink)
            continue;
        c.set(x, y, rng.chance(0.6f) ? s.dark : mix(p, s.light, 0.4f));
    }
}

} // namespace backdrop

// The corpse of a fallen giant: a colossal skull with its jaw hung open under a cracked halo, its collarbones and
// shoulders spreading at the floor line and its ribcage and arms hanging down into the void. The two frames differ in
// the faint light left in its eye sockets.
inline void drawCorpse(Canvas& c, int w, int h, int f)
{
    using namespace backdrop;
    const Stone bone { rgb(30, 26, 44), rgb(52, 46, 70), rgb(84, 76, 106), rgb(14, 11, 22) };
    Rng rng("corpse_bg", 3);
    const float cx = static_cast<float>(w) * 0.5f, floorY = static_cast<float>(h) * 0.5f;
    // the cracked halo behind the skull
    for (int i = 0; i < 64; ++i) {
        if (i % 16 == 5 || i % 23 == 0)
            continue; // the breaks
        const float a0 = static_cast<float>(i) * 2.0f * PI / 64.0f, a1 = a0 + 2.0f * PI / 64.0f;
        const float r = 200.0f;
        c.line(cx + std::cos(a0) * r, floorY - 250.0f + std::sin(a0) * r * 0.9f, cx + std::cos(a1) * r,
            floorY - 250.0f + std::sin(a1) * r * 0.9f, rgb(96, 84, 120), 7);
    }
    // the arms hanging down either side, bones of the upper arm and forearm, the hands lost in the dark
    for (int s = -1; s <= 1; s += 2) {
        const float sx = cx + static_cast<float>(s) * 250.0f, sy = floorY - 20.0f;
        const float ex = sx + static_cast<float>(s) * 40.0f, ey = sy + 230.0f;
        const float hx = ex - static_cast<float>(s) * 10.0f, hy = ey + 200.0f;
        lit(bone, 4.0f, [&](float dx, float dy, Rgba col) {
            c.limb(sx + dx, sy + dy, ex + dx, ey + dy, 22.0f, col);
            c.limb(ex + dx, ey + dy, hx + dx, hy + dy, 16.0f, col);
            c.disc(ex + dx, ey + dy, 26.0f, col);
        });
        for (int k = 0; k < 4; ++k) // finger bones
            c.limb(hx - 16.0f + static_cast<float>(k) * 10.0f, hy, hx - 20.0f + static_cast<float>(k) * 12.0f,
                hy + 40.0f + static_cast<float>(k % 2) * 10.0f, 4.0f, bone.mid);
    }
    // the spine and ribcage below the floor line
    lit(bone, 4.0f,
        [&](float dx, float dy, Rgba col) { c.limb(cx + dx, floorY + dy, cx + dx, floorY + 420.0f + dy, 18.0f, col); });
    for (int i = 0; i < 7; ++i) {
        const float y = floorY + 40.0f + static_cast<float>(i) * 46.0f;
        const float span = 190.0f - static_cast<float>(i) * 14.0f;
        for (int s = -1; s <= 1; s += 2) {
            Pt last { cx, y };
            for (int k = 1; k <= 10; ++k) {
                const float u = static_cast<float>(k) / 10.0f;
                const Pt p { cx + static_cast<float>(s) * span * std::sin(u * PI * 0.8f),
                    y + (1.0f - std::cos(u * PI * 0.8f)) * 48.0f };
                c.limb(last.x, last.y, p.x, p.y, 9.0f - u * 3.0f, u < 0.2f ? bone.light : bone.mid);
                last = p;
            }
        }
        c.rect(static_cast<int>(cx) - 20, static_cast<int>(y) - 8, 40, 16, bone.dark); // a vertebra
    }
    // the collarbones and shoulders along the floor line
    lit(bone, 4.0f, [&](float dx, float dy, Rgba col) {
        c.limb(cx - 250.0f + dx, floorY - 20.0f + dy, cx + dx, floorY + 10.0f + dy, 16.0f, col);
        c.limb(cx + 250.0f + dx, floorY - 20.0f + dy, cx + dx, floorY + 10.0f + dy, 16.0f, col);
        c.disc(cx - 250.0f + dx, floorY - 20.0f + dy, 40.0f, col);
        c.disc(cx + 250.0f + dx, floorY - 20.0f + dy, 40.0f, col);
    });
    // the skull, hung forward on its neck, the jaw dropped open and askew
    const float sy = floorY - 250.0f;
    lit(bone, 6.0f, [&](float dx, float dy, Rgba col) {
        c.limb(cx + dx, sy + 100.0f + dy, cx + dx, floorY + dy, 26.0f, col); // the neck
        c.ellipse(cx + dx, sy + dy, 140.0f, 125.0f, col);
        c.ellipse(cx + dx, sy + 95.0f + dy, 100.0f, 60.0f, col); // cheekbones and upper jaw
    });
    lit(bone, 5.0f, [&](float dx, float dy, Rgba col) {
        critter::fill(c,
            { { cx - 92.0f + dx, sy + 130.0f + dy }, { cx + 96.0f + dx, sy + 142.0f + dy },
                { cx + 70.0f + dx, sy + 222.0f + dy }, { cx - 74.0f + dx, sy + 206.0f + dy } },
            col);
    });
    c.ellipse(cx + 2.0f, sy + 168.0f, 70.0f, 26.0f, bone.ink); // the open mouth between the jaws
    for (int i = 0; i < 9; ++i) { // teeth, upper row and lower
        const float x = cx - 72.0f + static_cast<float>(i) * 18.0f;
        c.rect(static_cast<int>(x), static_cast<int>(sy + 142.0f), 12, 16, bone.light);
        c.rect(static_cast<int>(x + 4.0f), static_cast<int>(sy + 184.0f), 11, 14, bone.mid);
    }
    for (int s = -1; s <= 1; s += 2) { // the sockets, with what light is left in them
        const float ex = cx + static_cast<float>(s) * 55.0f, ey = sy + 20.0f;
        c.ellipse(ex, ey, 36.0f, 42.0f, bone.ink);
        const float glow = f % 2 ? 0.6f : 1.0f;
        c.softDisc(ex + static_cast<float>(s) * 4.0f, ey + 8.0f, 16.0f * glow,
            rgb(160, 90, 230, static_cast<int>(150 * glow)));
        c.disc(ex + static_cast<float>(s) * 4.0f, ey + 8.0f, 4.0f, rgb(220, 180, 255, static_cast<int>(200 * glow)));
    }
    c.triangle(cx, sy + 60.0f, cx - 18.0f, sy + 105.0f, cx + 18.0f, sy + 105.0f, bone.ink); // the nose
    // cracks across the cranium
    Pt crack { cx - 30.0f, sy - 118.0f };
    for (int i = 0; i < 8; ++i) {
        const Pt next { crack.x + static_cast<float>(rng.range(-14, 18)), crack.y + 16.0f };
        c.line(crack.x, crack.y, next.x, next.y, bone.ink, 3);
        crack = next;
    }
    grainOver(c, 0, 0, w, h, bone, rng, w * h / 12);
    c.outline(bone.ink);
}

// Great statues of mourning angels in a row either side of the arena, heads bowed over the swords they lean on, wings
// folded high behind them, on tall plinths that run down into the void. The middle is left open for the giant behind.
// The two frames differ only in a faint shimmer on the blades.
inline void drawDeathAngels(Canvas& c, int w, int h, int f)
{
    using namespace backdrop;
    const Stone stone { rgb(50, 50, 68), rgb(78, 78, 98), rgb(118, 118, 140), rgb(16, 15, 24) };
    Rng rng("death_angels", 5);
    const float floorY = static_cast<float>(h) * 0.5f + 20.0f;
    auto statue = [&](float x, float scale, float face) {
        const float base = floorY - 10.0f;
        const float S = scale;
        auto X = [&](float dx) { return x + dx * S * face; };
        auto Y = [&](float dy) { return base - dy * S; };
        // the plinth and its column down into the dark
        c.rect(static_cast<int>(x - 70.0f * S), static_cast<int>(base), static_cast<int>(140.0f * S),
            static_cast<int>(40.0f * S), stone.light);
        c.rect(static_cast<int>(x - 66.0f * S), static_cast<int>(base + 6.0f * S), static_cast<int>(132.0f * S),
            static_cast<int>(34.0f * S), stone.mid);
        c.rect(static_cast<int>(x - 52.0f * S), static_cast<int>(base + 40.0f * S), static_cast<int>(104.0f * S), h,
            stone.dark);
        for (int k = 0; k < 3; ++k) // flutes down the column
            c.rect(static_cast<int>(x - 30.0f * S + static_cast<float>(k) * 26.0f * S),
                static_cast<int>(base + 50.0f * S), 4, h, stone.ink);
        // the wings, folded high behind, the far one peeking past the near
        for (int wgt = 0; wgt < 2; ++wgt) {
            const float off = wgt == 0 ? -26.0f : 0.0f;
            lit(stone, 3.0f, [&](float dx, float dy, Rgba col) {
                critter::fill(c,
                    { { X(-8.0f + off) + dx, Y(250.0f) + dy }, { X(-40.0f + off) + dx, Y(330.0f) + dy },
                        { X(-70.0f + off) + dx, Y(300.0f) + dy }, { X(-78.0f + off) + dx, Y(150.0f) + dy },
                        { X(-56.0f + off) + dx, Y(30.0f) + dy }, { X(-20.0f + off) + dx, Y(120.0f) + dy } },
                    wgt == 0 ? stone.dark : col);
            });
            for (int k = 0; k < 5; ++k) { // feather rows
                const float fy = 300.0f - static_cast<float>(k) * 45.0f;
                c.line(X(-30.0f + off), Y(fy), X(-72.0f + off), Y(fy - 40.0f), stone.ink, 2);
            }
        }
        // the robe, falling in folds to the plinth
        lit(stone, 4.0f, [&](float dx, float dy, Rgba col) {
            critter::fill(c,
                { { X(-30.0f) + dx, Y(230.0f) + dy }, { X(30.0f) + dx, Y(230.0f) + dy },
                    { X(52.0f) + dx, Y(0.0f) + dy }, { X(-52.0f) + dx, Y(0.0f) + dy } },
                col);
        });
        for (int k = -2; k <= 2; ++k)
            c.line(
                X(static_cast<float>(k) * 9.0f), Y(200.0f), X(static_cast<float>(k) * 19.0f), Y(4.0f), stone.dark, 2);
        // the head, bowed forward under its hood
        lit(stone, 3.0f,
            [&](float dx, float dy, Rgba col) { c.ellipse(X(12.0f) + dx, Y(252.0f) + dy, 22.0f * S, 26.0f * S, col); });
        c.ellipse(X(24.0f), Y(246.0f), 9.0f * S, 14.0f * S, stone.dark); // the face in shadow
        // the sword, point down before it, both hands on the pommel
        const float sx = X(34.0f);
        c.rect(static_cast<int>(sx - 5.0f * S), static_cast<int>(Y(150.0f)), static_cast<int>(10.0f * S),
            static_cast<int>(150.0f * S), f % 2 ? stone.light : mix(stone.light, rgb(190, 170, 230), 0.35f));
        c.rect(static_cast<int>(sx - 1.0f), static_cast<int>(Y(150.0f)), 2, static_cast<int>(140.0f * S), stone.dark);
        c.rect(static_cast<int>(sx - 24.0f * S), static_cast<int>(Y(156.0f)), static_cast<int>(48.0f * S),
            static_cast<int>(9.0f * S), stone.mid);
        c.rect(static_cast<int>(sx - 4.0f * S), static_cast<int>(Y(190.0f)), static_cast<int>(8.0f * S),
            static_cast<int>(34.0f * S), stone.dark);
        lit(stone, 2.0f, [&](float dx, float dy, Rgba col) {
            c.limb(X(6.0f) + dx, Y(215.0f) + dy, sx + dx, Y(192.0f) + dy, 8.0f * S, col); // the arms
            c.disc(sx + dx, Y(194.0f) + dy, 11.0f * S, col); // the hands
        });
    };
    const float m = static_cast<float>(w) * 0.5f;
    statue(m - 390.0f, 1.0f, 1.0f);
    statue(m - 225.0f, 0.85f, 1.0f);
    statue(m + 225.0f, 0.85f, -1.0f);
    statue(m + 390.0f, 1.0f, -1.0f);
    grainOver(c, 0, 0, w, h, stone, rng, w * h / 14);
    c.outline(stone.ink);
}

inline void drawFinalBoss(Frame& fr, const std::string& file)
{
    if (has(file, "/second/"))
        drawDemon(fr, file);
    else
        drawWanderer(fr, file);
}

} // namespace finalboss

} // namespace art
