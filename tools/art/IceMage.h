// IceMage: the ruins' floating frost sorcerer, painted frame by frame from the sheet's name. A tall blue-robed figure
// with no feet, its robe fraying into icy wisps below, a crown of pale ice spikes over a deep hood, a long white
// beard, burning pale eyes, a maroon sash and a staff topped by a great ice crystal. Role colours only (the "gold"
// palette of group "boss-mage" swaps them in hard mode). The sheet faces left, as the game mirrors it when the mage
// turns right; the figure's centre sits on the middle of the 48 x 48 frame.
#pragma once

#include "Critters.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace art {

namespace icemage {

using critter::crossEye;
using critter::fill;
using critter::ix;
using critter::turn;

struct MagePose {
    float cx = 24, cy = 24; // the figure's centre
    float rot = 0; // tilt about the centre, clockwise for positive angles
    float staff = 0; // 0 held upright at its side, 1 raised high overhead
    float glow = 0; // the crystal's flare, 0 to 1
    float hem = 0; // phase of the robe's wisps
    float slump = 0; // 0 upright, 1 collapsed (dying)
    int eyes = 0; // 0 burning, 1 crossed
};

inline void figure(Canvas& c, const Colours& P, const MagePose& q)
{
    const Pt pivot { q.cx, q.cy };
    auto T = [&](float x, float y) { return turn(Pt { q.cx + x, q.cy + y }, pivot, q.rot); };
    auto disc = [&](float x, float y, float r, Rgba col) {
        const Pt p = T(x, y);
        c.disc(p.x, p.y, r, col);
    };
    auto limb = [&](float x0, float y0, float x1, float y1, float r, Rgba col) {
        const Pt a = T(x0, y0), b = T(x1, y1);
        c.limb(a.x, a.y, b.x, b.y, r, col);
    };
    auto poly = [&](std::vector<Pt> pts, Rgba col) {
        for (Pt& p : pts)
            p = T(p.x, p.y);
        fill(c, pts, col);
    };
    const float sag = q.slump * 5.0f;

    // the staff behind the far side: a dark shaft and the crystal on top
    const float lift = q.staff;
    const Pt grip { 8.0f - lift * 2.0f, 2.0f - lift * 10.0f };
    const Pt top { grip.x + 2.0f + lift * 2.0f, grip.y - 13.0f + lift * 2.0f };
    const Pt foot { grip.x - 1.0f, grip.y + 14.0f };
    limb(foot.x, foot.y, top.x, top.y, 1.1f, P[ACC_D]);
    poly({ { top.x, top.y - 7 }, { top.x + 3.5f, top.y - 1 }, { top.x, top.y + 3 }, { top.x - 3.5f, top.y - 1 } },
        P[BODY_L]);
    poly({ { top.x, top.y - 7 }, { top.x + 1.5f, top.y - 1 }, { top.x, top.y + 3 } }, P[METAL_L]);
    if (q.glow > 0) {
        const Pt g = T(top.x, top.y - 2);
        c.ring(g.x, g.y, 5.0f + q.glow * 3.0f, 1.0f, P[BODY_L]);
        for (int i = 0; i < 4; ++i) {
            const float a = static_cast<float>(i) * PI / 2 + q.glow;
            c.set(ix(g.x + std::cos(a) * (8 + q.glow * 4)), ix(g.y + std::sin(a) * (8 + q.glow * 4)), P[METAL_L]);
        }
    }

    // the robe: a long bell that frays into wisps of frost below
    poly({ { -5, -7 + sag }, { 5, -7 + sag }, { 9, 12 }, { -9, 12 } }, P[BODY]);
    poly({ { -5, -7 + sag }, { -1, -7 + sag }, { -3, 12 }, { -9, 12 } }, P[BODY_D]);
    for (int i = 0; i < 4; ++i) {
        const float wx = -8.0f + static_cast<float>(i) * 5.0f;
        const float len = 5.0f + 2.5f * std::sin(q.hem + static_cast<float>(i) * 1.7f);
        poly({ { wx, 11 }, { wx + 4, 11 }, { wx + 2 + std::sin(q.hem + i) * 1.5f, 11 + len } },
            P[i % 2 == 0 ? BODY_L : BODY]);
    }
    // the sash and the hem's trim
    limb(-5, 1 + sag * 0.5f, 6, 1 + sag * 0.5f, 1.2f, P[ACC]);
    limb(4, 1 + sag * 0.5f, 6, 7, 0.9f, P[ACC]);

    // the near arm holding the staff
    limb(3, -4 + sag, grip.x, grip.y, 1.5f, P[BODY]);
    disc(grip.x, grip.y, 1.6f, P[SKIN]);

    // the hood and face, the beard flowing over the chest
    const float hy = -11.0f + sag;
    disc(0, hy, 6.0f, P[BODY_D]);
    disc(1.5f, hy + 1, 4.0f, P[OUTLINE]);
    disc(2.5f, hy + 1, 3.0f, P[SKIN_D]);
    poly({ { -0.5f, hy + 3 }, { 5.5f, hy + 3 }, { 3.5f, hy + 13 }, { 1.0f, hy + 11 } }, P[METAL_L]);
    limb(2, hy + 6, 3, hy + 11, 0.6f, P[METAL]);
    const Pt eye = T(3.5f, hy);
    if (q.eyes == 0) {
        c.set(ix(eye.x), ix(eye.y), P[BODY_L]);
        c.set(ix(eye.x) + 2, ix(eye.y), P[BODY_L]);
        c.set(ix(eye.x), ix(eye.y) + 1, P[METAL_L]);
        c.set(ix(eye.x) + 2, ix(eye.y) + 1, P[METAL_L]);
    } else {
        crossEye(c, ix(eye.x), ix(eye.y), P[METAL_L]);
    }

    // the crown of ice spikes over the hood
    for (int i = 0; i < 5; ++i) {
        const float sx = -4.0f + static_cast<float>(i) * 2.2f;
        const float tall = (i == 2 ? 8.0f : (i == 1 || i == 3 ? 6.0f : 4.0f)) * (1.0f - q.slump * 0.3f);
        poly({ { sx - 1.2f, hy - 4 }, { sx + 1.2f, hy - 4 }, { sx + 0.3f, hy - 4 - tall } },
            P[i % 2 == 0 ? METAL_L : BODY_L]);
    }
    limb(-4.5f, hy - 4, 5.0f, hy - 4, 0.8f, P[METAL]);
}

// Mirrors the frame left to right: the sheet faces left.
inline void mirror(Frame& fr)
{
    for (int y = 0; y < fr.h; ++y)
        for (int x = 0; x < fr.w / 2; ++x) {
            const Rgba a = fr.c.get(x, y), b = fr.c.get(fr.w - 1 - x, y);
            fr.c.set(x, y, b);
            fr.c.set(fr.w - 1 - x, y, a);
        }
}

inline void drawIceMage(Frame& fr, const std::string& file)
{
    Canvas& c = fr.c;
    const Colours& P = fr.p;
    const float ph = fr.phase();
    MagePose q;
    q.hem = ph;
    if (has(file, "hurt")) {
        // jolted back, eyes crossed
        q.rot = -0.25f - 0.08f * static_cast<float>(fr.f % 2);
        q.cx -= 1.0f + static_cast<float>(fr.f % 2);
        q.eyes = 1;
        q.staff = 0.2f;
    } else if (has(file, "cast-cooldown")) {
        // the staff comes down after the spell, the crystal's flare dying
        const float k = fr.prog();
        q.staff = 1.0f - k;
        q.glow = std::max(0.0f, 1.0f - k * 1.5f);
        q.cy += 3.0f * (1.0f - k) + std::sin(ph) * 1.0f;
    } else if (has(file, "cast")) {
        // the staff held high, the crystal blazing and pulsing
        q.staff = 1.0f;
        q.glow = 0.5f + 0.5f * std::sin(ph);
        q.cy += 3.0f + std::sin(ph) * 1.0f; // lower, so that the raised crystal's flare stays in the frame
    } else if (has(file, "die")) {
        // crumpling, the crown dimming, the figure sagging and tipping
        const float k = fr.prog();
        q.slump = k;
        q.rot = k * 0.5f;
        q.cy += k * 6.0f;
        q.eyes = 1;
    } else {
        // hovering: a slow bob, the robe's wisps streaming
        q.cy += std::sin(ph) * 1.5f;
    }
    figure(c, P, q);
    c.outline();
    mirror(fr);
}

} // namespace icemage

} // namespace art
