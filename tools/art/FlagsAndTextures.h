// Flags: simple stripes in colours taken from the country code, with a few well-known layouts; and the
// repeated textures, seamless strips.
#pragma once

#include "Canvas.h"
#include "Doors.h"
#include "Figures.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace art {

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
