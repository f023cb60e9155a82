// The title scene's own pictures: the caravan, the fireflies, and the layers of the night field it crosses
// (far mountains, the forest behind, the meadow with its track, the bushes in front). The layers repeat every
// 400 pixels (the scene shows the first 400 columns of a layer as one tile), so each is drawn on a 400-wide
// strip that wraps around and then copied across the sheet.
#pragma once

#include "Canvas.h"
#include "Figures.h"

#include <cmath>
#include <string>

namespace art {

constexpr int SCENE_TILE = 400;

// A repeatable value in 0..1 for a pixel (texture noise), from its column (wrapped) and row.
inline float grain(int x, int y, uint32_t seed)
{
    uint32_t h = static_cast<uint32_t>(((x % SCENE_TILE) + SCENE_TILE) % SCENE_TILE) * 374761393u
        + static_cast<uint32_t>(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return static_cast<float>((h ^ (h >> 16)) & 0xffff) / 65535.0f;
}

// Copies the strip's columns across the sheet, every SCENE_TILE pixels.
inline void repeatStrip(Canvas& c, const Canvas& strip, int w, int h)
{
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            c.set(x, y, strip.get(x % SCENE_TILE, y));
}

// Draws fn(x) at x and at its wrapped twins, so a shape that crosses the strip's edge continues on the other
// side.
template <class Fn>
void wrapped(float x, Fn fn)
{
    fn(x);
    fn(x - SCENE_TILE);
    fn(x + SCENE_TILE);
}

// A periodic ridge height from a few sines whose cycles fit the strip.
inline float ridge(float x, const float (&amp)[3], const int (&cycles)[3], const float (&shift)[3])
{
    float y = 0;
    for (int i = 0; i < 3; ++i)
        y += amp[i] * std::sin(2 * PI * cycles[i] * x / SCENE_TILE + shift[i]);
    return y;
}

// ---------------------------------------------------------------------------------------------------------
// The caravan: a covered wagon drawn by a horse, facing right. Over the frames the wheels turn by a quarter of
// a spoke's spacing (so the loop closes), the horse walks and the lantern flickers.

inline void caravan(Canvas& c, int w, int h, int f, int n)
{
    (void)w;
    const float t = n > 0 ? static_cast<float>(f) / static_cast<float>(n) : 0.0f;
    const float ph = 2 * PI * t;
    const Rgba woodL = rgb(160, 112, 66), wood = rgb(122, 82, 48), woodD = rgb(82, 52, 32), woodDD = rgb(56, 36, 24);
    const Rgba clothL = rgb(238, 228, 198), cloth = rgb(210, 194, 158), clothD = rgb(166, 146, 114),
               clothDD = rgb(124, 104, 82);
    const Rgba iron = rgb(58, 58, 68), ironL = rgb(118, 118, 132), brass = rgb(212, 170, 80);
    const Rgba horseL = rgb(176, 112, 66), horse = rgb(138, 84, 48), horseD = rgb(94, 56, 32),
               mane = rgb(52, 36, 30), hoof = rgb(40, 32, 30);
    const float bob = (f % 2) ? 1.0f : 0.0f;

    // the horse's far legs first, then the wheels' far side is not seen (a side view shows one wheel per axle)
    const float hx = 102, hy = 52 - bob * 0.5f;
    auto leg = [&](float x, float phase, Rgba col, Rgba colD) {
        const float swing = std::sin(ph + phase) * 4.0f, lift = std::max(0.0f, std::cos(ph + phase)) * 3.0f;
        const float kx = x + swing * 0.5f, ky = hy + 13 - lift * 0.5f;
        const float fx = x + swing, fy = static_cast<float>(h) - 3 - lift;
        c.limb(x, hy + 4, kx, ky, 1.8f, col);
        c.limb(kx, ky, fx, fy, 1.3f, colD);
        c.rect(static_cast<int>(fx) - 1, static_cast<int>(fy) + 1, 3, 2, hoof);
    };
    leg(hx - 9, PI, horseD, woodDD);
    leg(hx + 8, 0.0f, horseD, woodDD);

    // shafts from the wagon to the horse's chest
    c.line(80, 56 - bob, hx + 12, 54 - bob, woodD, 2);

    // wagon bed with planks
    const int bedTop = static_cast<int>(46 - bob);
    c.rect(6, bedTop, 78, 14, wood);
    c.rect(6, bedTop, 78, 2, woodL);
    c.rect(6, bedTop + 12, 78, 2, woodD);
    for (int x = 16; x < 84; x += 12)
        c.rect(x, bedTop + 2, 1, 10, woodD);
    c.rect(6, bedTop + 6, 78, 1, woodD);
    for (int x = 10; x < 84; x += 12)
        c.set(x, bedTop + 4, brass), c.set(x, bedTop + 9, brass);
    // the bench and the footboard at the front
    c.rect(80, bedTop - 6, 10, 3, woodL);
    c.rect(80, bedTop - 3, 3, 4, woodD);

    // the canvas cover: a lit loaf with hoops
    const float ccx = 44, cry = 34, crx = 38, cbase = static_cast<float>(bedTop);
    for (int y = static_cast<int>(cbase - cry); y < bedTop; ++y)
        for (int x = 6; x <= 82; ++x) {
            const float nx = (x + 0.5f - ccx) / crx, ny = (y + 0.5f - cbase) / cry;
            if (nx * nx + ny * ny * ny * ny > 1.0f && ny < 0)
                continue;
            const float light = -0.55f * nx - 0.75f * ny + 0.15f * (grain(x, y, 3) - 0.5f);
            c.set(x, y, light > 0.75f ? clothL : light > 0.45f ? cloth : light > 0.15f ? clothD : clothDD);
        }
    for (float hoop : { 20.0f, 44.0f, 68.0f }) {
        const float nx = (hoop - ccx) / crx;
        const float top = cbase - cry * std::sqrt(std::sqrt(std::max(0.0f, 1 - nx * nx)));
        c.rect(static_cast<int>(hoop), static_cast<int>(top) + 1, 1, bedTop - static_cast<int>(top) - 1, clothDD);
        c.rect(static_cast<int>(hoop) + 1, static_cast<int>(top) + 2, 1, bedTop - static_cast<int>(top) - 2, clothL);
    }
    // rope ties along the cover's lower edge
    for (int x = 10; x < 82; x += 8)
        c.rect(x, bedTop - 2, 2, 2, woodD);

    // the driver on the bench: hooded cloak, hands on the reins
    const Rgba coat = rgb(64, 84, 110), coatD = rgb(40, 52, 74), coatL = rgb(96, 120, 150), face = rgb(226, 178, 136);
    c.ellipse(86, bedTop - 12.0f, 5, 7, coat);
    c.ellipse(84.5f, bedTop - 14.0f, 2.5f, 4, coatL);
    c.rect(82, bedTop - 6, 8, 2, coatD);
    c.disc(87, bedTop - 22.0f, 4, coatD);
    c.disc(88.5f, bedTop - 21.5f, 2.2f, face);
    c.set(89, bedTop - 22, rgb(40, 30, 30));
    c.line(90, bedTop - 11.0f, 94, bedTop - 12.0f, coat, 2);
    c.line(94, bedTop - 12.0f, hx + 17, hy - 15, rgb(60, 40, 28)); // reins

    // the lantern on its pole at the front, with a flickering glow
    c.line(83, bedTop - 4.0f, 83, 12, woodD);
    c.line(83, 12, 90, 12, woodD);
    c.rect(88, 15, 5, 7, iron);
    c.set(90, 13, iron), c.set(90, 14, iron);

    // the horse: body, neck, head, mane and tail
    c.limb(hx - 14, hy - 1, hx - 19, hy + 10 + std::sin(ph) * 1.5f, 1.6f, mane); // tail
    c.ellipse(hx, hy, 14, 8, horse);
    c.ellipse(hx - 2, hy - 3, 10, 4, horseL);
    c.ellipse(hx + 1, hy + 5, 11, 3, horseD);
    c.limb(hx + 9, hy - 2, hx + 15, hy - 14 + bob * 0.5f, 4.2f, horse); // neck
    c.limb(hx + 8, hy - 3, hx + 13, hy - 13 + bob * 0.5f, 1.6f, horseL);
    const float headX = hx + 17, headY = hy - 16 + bob * 0.5f;
    c.ellipse(headX, headY, 4.5f, 3.5f, horse);
    c.limb(headX + 1, headY + 1, headX + 6, headY + 5, 2.3f, horse); // muzzle
    c.limb(headX, headY - 1, headX + 4, headY + 3, 1.0f, horseL);
    c.disc(headX + 6.5f, headY + 5.5f, 1.4f, horseD);
    c.triangle(headX - 3, headY - 2, headX - 1, headY - 3, headX - 3, headY - 7, horseD); // ear
    c.set(static_cast<int>(headX + 1), static_cast<int>(headY - 1), rgb(20, 16, 16)); // eye
    for (int i = 0; i < 5; ++i)
        c.disc(hx + 10 + i * 1.4f, hy - 4 - i * 2.4f + bob * 0.5f, 1.5f, mane);
    c.line(hx + 6, hy - 6, hx + 14, hy + 2, rgb(150, 40, 40), 2); // collar
    c.set(static_cast<int>(hx + 10), static_cast<int>(hy - 2), brass);
    leg(hx - 11, 0.0f, horse, horseD);
    leg(hx + 10, PI, horse, horseD);

    // the wheels: iron rim, wooden felloe, eight spokes turning, a brass hub
    auto wheel = [&](float cx, float cy, float r) {
        c.ring(cx, cy, r, 2, iron);
        c.ring(cx, cy, r - 0.5f, 0.8f, ironL);
        c.ring(cx, cy, r - 2, 1.5f, woodD);
        const float turn = t * (PI / 4);
        for (int s = 0; s < 8; ++s) {
            const float a = turn + s * PI / 4;
            c.line(cx, cy, cx + std::cos(a) * (r - 2.5f), cy + std::sin(a) * (r - 2.5f), s % 2 ? wood : woodL);
        }
        c.disc(cx, cy, 2.6f, woodD);
        c.disc(cx - 0.5f, cy - 0.5f, 1.4f, brass);
    };
    wheel(24, static_cast<float>(h) - 13, 12);
    wheel(66, static_cast<float>(h) - 11, 10);
    c.outline();
    // the lantern's light goes over the outline
    const float flicker = 0.85f + 0.15f * std::sin(ph * 2 + 1.3f);
    c.softDisc(90.5f, 18.5f, 9 * flicker, rgb(255, 200, 110, 110));
    c.rect(89, 16, 3, 5, rgb(255, 226, 130));
    c.rect(90, 17, 1, 2, rgb(255, 252, 220));
}

// ---------------------------------------------------------------------------------------------------------
// Fireflies: a soft halo that swells and fades over the frames around a bright tail and a dark little body.

inline void firefly(Canvas& c, int w, int h, int f, int n, bool big)
{
    const float t = n > 0 ? static_cast<float>(f) / static_cast<float>(n) : 0.0f;
    const float pulse = 0.5f + 0.5f * std::sin(2 * PI * t);
    const float cx = w * 0.5f, cy = h * 0.5f;
    const Rgba halo = big ? rgb(230, 255, 120) : rgb(160, 255, 190);
    const float reach = (big ? 5.0f : 3.6f) + pulse * (big ? 2.2f : 1.6f);
    c.softDisc(cx, cy, reach, withAlpha(halo, 70 + static_cast<int>(70 * pulse)));
    c.softDisc(cx, cy, reach * 0.5f, withAlpha(mix(halo, rgb(255, 255, 255), 0.4f), 150 + static_cast<int>(80 * pulse)));
    // the glowing tail and the body, with wings that beat up and down
    const int x = static_cast<int>(cx), y = static_cast<int>(cy);
    c.set(x, y, mix(rgb(255, 255, 220), halo, 0.3f * (1 - pulse)));
    if (big) {
        c.set(x - 1, y, rgb(255, 250, 180));
        c.set(x, y - 1, rgb(92, 70, 40));
        c.set(x + 1, y - 1, rgb(58, 40, 28));
        c.set(x + 1, y - 2, rgb(30, 22, 18));
        const int up = f % 2;
        c.set(x - 1, y - 2 - up, rgb(210, 230, 255, 190));
        c.set(x + 2, y - 2 - up, rgb(210, 230, 255, 190));
    } else {
        c.set(x + 1, y - 1, rgb(44, 34, 26));
        c.set(x, y - 2 + f % 2, rgb(200, 225, 255, 170));
    }
}

// ---------------------------------------------------------------------------------------------------------
// The field's layers

// Far mountains: a ridge with lit and shaded slopes, snow on the high peaks and haze towards the foot.
inline void mountains(Canvas& c, int w, int h)
{
    Canvas s(SCENE_TILE, h);
    s.clip(0, 0, SCENE_TILE, h);
    const float amp[3] = { 16, 9, 4 };
    const int cycles[3] = { 2, 5, 11 };
    const float shift[3] = { 0.7f, 2.1f, 4.0f };
    const Rgba lit = rgb(92, 98, 138), mid = rgb(70, 74, 112), dark = rgb(52, 54, 88), haze = rgb(96, 92, 128);
    for (int x = 0; x < SCENE_TILE; ++x) {
        const float top = 36 + ridge(static_cast<float>(x), amp, cycles, shift);
        const float slope = ridge(static_cast<float>(x) + 1, amp, cycles, shift) - ridge(static_cast<float>(x) - 1, amp, cycles, shift);
        for (int y = static_cast<int>(top); y < h; ++y) {
            const float depth = (y - top) / 40.0f;
            Rgba col = slope > 0.35f ? lit : slope < -0.35f ? dark : mid;
            if (grain(x, y, 9) < 0.18f)
                col = mix(col, dark, 0.5f);
            if (top < 26 && y < top + 5 + 3 * grain(x, 0, 4) && slope > -0.6f)
                col = slope > 0 ? rgb(226, 230, 244) : rgb(176, 182, 208);
            col = mix(col, haze, std::clamp(depth - 0.6f, 0.0f, 0.6f));
            s.set(x, y, col);
        }
        s.set(x, static_cast<int>(top), mix(lit, rgb(200, 205, 230), 0.35f));
    }
    repeatStrip(c, s, w, h);
}

// A conifer of layered boughs, lit on its left side.
inline void conifer(Canvas& c, float x, float base, float height, Rgba dark, Rgba mid, Rgba lit)
{
    const float top = base - height;
    const int tiers = 4;
    for (int i = 0; i < tiers; ++i) {
        const float ty = top + height * i / (tiers + 0.5f), by = top + height * (i + 1.6f) / (tiers + 0.5f);
        const float half = height * (0.16f + 0.07f * i);
        c.triangle(x, ty, x - half, by, x + half, by, mid);
        c.triangle(x, ty, x - half, by, x - half * 0.2f, by, lit);
        c.line(x - half, by, x + half, by, dark);
    }
    c.rect(static_cast<int>(x) - 1, static_cast<int>(base) - 2, 2, 4, rgb(40, 30, 26));
}

// The forest behind the field (midground) or the bushes in front of it (foreground).
inline void treeline(Canvas& c, int w, int h, bool fore, Rng& rng)
{
    Canvas s(SCENE_TILE, h);
    s.clip(0, 0, SCENE_TILE, h);
    if (!fore) {
        const Rgba fill = rgb(22, 40, 38), dark = rgb(16, 30, 30), mid = rgb(30, 54, 50), lit = rgb(48, 80, 70);
        const float base = h * 0.55f;
        s.rect(0, static_cast<int>(base), SCENE_TILE, h, fill);
        for (int i = 0; i < 70; ++i) {
            const float x = static_cast<float>(rng.range(0, SCENE_TILE - 1));
            const float height = static_cast<float>(rng.range(26, 56));
            const float b = base + static_cast<float>(rng.range(-2, 10));
            wrapped(x, [&](float xx) { conifer(s, xx, b, height, dark, i % 3 ? mid : fill, lit); });
        }
        // a darker foot where the forest meets the field
        for (int x = 0; x < SCENE_TILE; ++x)
            for (int y = static_cast<int>(base) + 10; y < h; ++y)
                if (grain(x, y, 5) < 0.3f)
                    s.set(x, y, dark);
    } else {
        const Rgba dark = rgb(10, 20, 16), mid = rgb(18, 34, 26), lit = rgb(34, 58, 40), bloom = rgb(150, 120, 170);
        const float amp[3] = { 4, 3, 2 };
        const int cycles[3] = { 3, 7, 13 };
        const float shift[3] = { 1.0f, 0.3f, 2.2f };
        for (int x = 0; x < SCENE_TILE; ++x) {
            const float top = 30 + ridge(static_cast<float>(x), amp, cycles, shift);
            for (int y = static_cast<int>(top); y < h; ++y)
                s.set(x, y, grain(x, y, 8) < 0.25f ? dark : mid);
        }
        // round bushes with lit crowns, and tall grass blades that lean
        for (int i = 0; i < 26; ++i) {
            const float x = static_cast<float>(rng.range(0, SCENE_TILE - 1));
            const float r = static_cast<float>(rng.range(7, 14));
            const float y = 30.0f + static_cast<float>(rng.range(-2, 6));
            wrapped(x, [&](float xx) {
                s.disc(xx, y, r, mid);
                s.disc(xx - r * 0.3f, y - r * 0.35f, r * 0.55f, lit);
                s.disc(xx + r * 0.25f, y + r * 0.3f, r * 0.6f, dark);
            });
        }
        for (int i = 0; i < 160; ++i) {
            const float x = static_cast<float>(rng.range(0, SCENE_TILE - 1));
            const float len = static_cast<float>(rng.range(6, 18)), lean = static_cast<float>(rng.range(-4, 4));
            const float y = 32.0f + static_cast<float>(rng.range(0, 8));
            wrapped(x, [&](float xx) { s.line(xx, y, xx + lean, y - len, i % 4 ? mid : lit); });
        }
        for (int i = 0; i < 24; ++i) {
            const float x = static_cast<float>(rng.range(0, SCENE_TILE - 1));
            const float y = 28.0f + static_cast<float>(rng.range(0, 14));
            wrapped(x, [&](float xx) { s.rect(static_cast<int>(xx), static_cast<int>(y), 2, 2, bloom); });
        }
        s.outline(rgb(6, 10, 8));
    }
    repeatStrip(c, s, w, h);
}

// The meadow: a ragged grass edge, far grass with small flowers, the cart track with its ruts and stones, and
// the near grass in tufts, darker and larger towards the bottom.
inline void meadow(Canvas& c, int w, int h, Rng& rng)
{
    Canvas s(SCENE_TILE, h);
    s.clip(0, 0, SCENE_TILE, h);
    const Rgba farL = rgb(88, 122, 70), far = rgb(70, 102, 58), farD = rgb(56, 84, 48);
    const Rgba nearL = rgb(74, 114, 56), near = rgb(52, 88, 42), nearD = rgb(36, 64, 32), nearDD = rgb(26, 46, 26);
    const Rgba dirtL = rgb(132, 112, 82), dirt = rgb(106, 88, 64), dirtD = rgb(80, 64, 48);
    const int trackTop = 10, trackBottom = 21;
    for (int y = 2; y < h; ++y)
        for (int x = 0; x < SCENE_TILE; ++x) {
            const float g = grain(x, y, 1), g2 = grain(x / 3, y / 2, 2);
            Rgba col;
            if (y >= trackTop && y <= trackBottom) {
                col = g < 0.2f ? dirtD : g > 0.85f ? dirtL : dirt;
                if (y == 13 || y == 18)
                    col = dirtD; // the ruts
                if (y == 12 || y == 17)
                    col = mix(col, dirtL, 0.5f);
            } else if (y < trackTop) {
                col = g2 < 0.3f ? farD : g2 > 0.8f ? farL : far;
            } else {
                const float depth = static_cast<float>(y - trackBottom) / static_cast<float>(h - trackBottom);
                col = g2 < 0.3f ? nearD : g2 > 0.75f ? nearL : near;
                if (g < depth * 0.5f)
                    col = nearDD;
            }
            s.set(x, y, col);
        }
    // the ragged top edge: short blades standing up out of the far grass
    for (int x = 0; x < SCENE_TILE; ++x) {
        const int blade = static_cast<int>(grain(x, 0, 6) * 4);
        for (int y = 2 - blade; y < 2; ++y)
            s.set(x, std::max(0, y), blade > 2 ? farL : far);
    }
    // stones on the track, grass overhanging its edges
    for (int i = 0; i < 40; ++i) {
        const float x = static_cast<float>(rng.range(0, SCENE_TILE - 1)), y = static_cast<float>(rng.range(trackTop + 1, trackBottom - 1));
        wrapped(x, [&](float xx) {
            s.rect(static_cast<int>(xx), static_cast<int>(y), 2, 1, rgb(150, 140, 120));
            s.set(static_cast<int>(xx), static_cast<int>(y) + 1, dirtD);
        });
    }
    for (int x = 0; x < SCENE_TILE; ++x) {
        if (grain(x, 1, 7) < 0.45f)
            s.set(x, trackTop, farD);
        if (grain(x, 2, 7) < 0.5f)
            s.set(x, trackBottom, nearL);
        if (grain(x, 3, 7) < 0.25f)
            s.set(x, trackBottom - 1, near);
    }
    // tufts: a fan of blades, the larger the nearer
    for (int i = 0; i < 260; ++i) {
        const float x = static_cast<float>(rng.range(0, SCENE_TILE - 1));
        const int y = rng.range(trackBottom + 3, h - 1);
        const float size = 2 + 6 * static_cast<float>(y - trackBottom) / static_cast<float>(h - trackBottom);
        const int blades = rng.range(3, 5);
        wrapped(x, [&](float xx) {
            for (int b = 0; b < blades; ++b) {
                const float lean = (b - (blades - 1) * 0.5f) * size * 0.35f;
                s.line(xx, static_cast<float>(y), xx + lean, y - size * (0.7f + 0.3f * (b % 2)), b % 2 ? nearL : near);
            }
            s.set(static_cast<int>(xx), y, nearDD);
        });
    }
    for (int i = 0; i < 90; ++i) {
        const float x = static_cast<float>(rng.range(0, SCENE_TILE - 1));
        const int y = rng.range(3, trackTop - 2);
        wrapped(x, [&](float xx) {
            s.line(xx, static_cast<float>(y), xx - 1, y - 2.0f, farL);
            s.line(xx + 1, static_cast<float>(y), xx + 2, y - 2.0f, far);
        });
    }
    // flowers: white, yellow, rose and blue heads with a lighter centre; small ones far, bigger near
    const Rgba petals[4] = { rgb(230, 230, 240), rgb(240, 210, 80), rgb(220, 120, 150), rgb(120, 150, 230) };
    for (int i = 0; i < 120; ++i) {
        const float x = static_cast<float>(rng.range(0, SCENE_TILE - 1));
        const bool farFlower = i % 3 == 0;
        const int y = farFlower ? rng.range(3, trackTop - 2) : rng.range(trackBottom + 3, h - 2);
        const Rgba p = petals[rng.range(0, 3)];
        wrapped(x, [&](float xx) {
            const int px = static_cast<int>(xx);
            if (farFlower) {
                s.set(px, y, p);
            } else {
                s.line(xx, static_cast<float>(y) + 1, xx, y + 3.0f, nearD);
                s.set(px - 1, y, p), s.set(px + 1, y, p), s.set(px, y - 1, p), s.set(px, y + 1, mix(p, nearD, 0.5f));
                s.set(px, y, rgb(255, 240, 150));
            }
        });
    }
    repeatStrip(c, s, w, h);
}

// ---------------------------------------------------------------------------------------------------------
// Props of the field: the signpost by the track (its board creaks on its nail), a pine and a boulder.

inline void signpost(Canvas& c, int w, int h, int f, int n)
{
    const float swing = std::sin(2 * PI * static_cast<float>(f) / static_cast<float>(std::max(1, n))) * 1.0f;
    const Rgba woodL = rgb(170, 124, 76), wood = rgb(132, 92, 54), woodD = rgb(90, 60, 36), woodDD = rgb(60, 40, 26);
    const float cx = w * 0.5f;
    c.rect(static_cast<int>(cx) - 1, 6, 3, h - 6, wood);
    c.rect(static_cast<int>(cx) - 1, 6, 1, h - 6, woodL);
    c.rect(static_cast<int>(cx) + 1, 6, 1, h - 6, woodD);
    // the board points the way along the track
    const float y0 = 8 + swing;
    c.triangle(cx + 13, y0 + 3.5f, cx + 9, y0 - 0.5f, cx + 9, y0 + 7.5f, wood);
    c.rect(static_cast<int>(cx) - 12, static_cast<int>(y0), 22, 8, wood);
    c.rect(static_cast<int>(cx) - 12, static_cast<int>(y0), 22, 1, woodL);
    c.rect(static_cast<int>(cx) - 12, static_cast<int>(y0) + 7, 22, 1, woodDD);
    c.rect(static_cast<int>(cx) - 9, static_cast<int>(y0) + 3, 16, 1, woodD);
    c.rect(static_cast<int>(cx) - 9, static_cast<int>(y0) + 5, 11, 1, woodD);
    c.set(static_cast<int>(cx), static_cast<int>(y0) + 1, rgb(170, 170, 180));
    // grass at the foot
    for (int i = -4; i <= 4; i += 2)
        c.line(cx + i, h - 1.0f, cx + i * 1.4f, h - 4.0f - (i + 4) % 3, rgb(70, 110, 56));
    c.outline();
}

inline void pine(Canvas& c, int w, int h)
{
    const Rgba dark = rgb(20, 46, 36), mid = rgb(30, 70, 50), lit = rgb(52, 100, 66), tip = rgb(90, 140, 90);
    c.rect(static_cast<int>(w * 0.5f) - 3, h - h / 4, 6, h / 4, rgb(84, 56, 36));
    c.rect(static_cast<int>(w * 0.5f) - 3, h - h / 4, 2, h / 4, rgb(120, 84, 54));
    conifer(c, w * 0.5f, h - h / 5.0f, h * 0.78f, dark, mid, lit);
    for (int i = 0; i < 4; ++i) {
        const float y = h * 0.04f + i * h * 0.17f;
        c.set(static_cast<int>(w * 0.5f - 1 - i), static_cast<int>(y + 2), tip);
    }
    c.outline();
}

inline void boulder(Canvas& c, int w, int h)
{
    const float cx = w * 0.5f, cy = h * 0.62f, rx = w * 0.46f, ry = h * 0.36f;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const float nx = (x + 0.5f - cx) / rx, ny = (y + 0.5f - cy) / ry;
            if (nx * nx + ny * ny > 1)
                continue;
            const float light = -0.5f * nx - 0.8f * ny + 0.2f * (grain(x, y, 11) - 0.5f);
            c.set(x, y, light > 0.55f ? rgb(150, 146, 156) : light > 0.15f ? rgb(118, 114, 126)
                    : light > -0.3f ? rgb(90, 86, 100) : rgb(64, 60, 74));
        }
    c.line(cx - rx * 0.2f, cy - ry * 0.6f, cx + rx * 0.1f, cy + ry * 0.1f, rgb(58, 54, 66)); // a crack
    c.rect(static_cast<int>(cx - rx), h - 3, static_cast<int>(rx * 0.6f), 1, rgb(80, 120, 60)); // moss at the foot
    c.outline();
}

} // namespace art
