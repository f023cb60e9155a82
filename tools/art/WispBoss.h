// WispBoss: the forest's queen of wisps, painted frame by frame. A great floating flame three times a wisp's height:
// a mantle of magenta fire that flares out at both sides and rises into a crown of five tongues, a pale teal body
// inside it with a dark, slant-eyed face, a cream-hot heart that pulses below the face, and three tails of teal
// flame trailing beneath. A soft teal haze surrounds it. Role colours only, so the "evil" palette of its group
// swaps them; the haze keeps role colours too and only its alpha fades. The body's centre is the frame's centre,
// where the game anchors the sprite.
#pragma once

#include "Critters.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace art {

namespace wispboss {

using critter::fill;
using critter::ix;

// Translucent pixels of one role colour: alpha falls off from `alpha` at the centre to 0 at the ellipse's edge.
// Only empty pixels take it, so every pixel keeps an exact palette colour.
inline void haze(Canvas& c, float cx, float cy, float rx, float ry, Rgba col, int alpha)
{
    for (int y = ix(cy - ry); y <= ix(cy + ry) + 1; ++y)
        for (int x = ix(cx - rx); x <= ix(cx + rx) + 1; ++x) {
            const float dx = (static_cast<float>(x) + 0.5f - cx) / rx, dy = (static_cast<float>(y) + 0.5f - cy) / ry;
            const float d = dx * dx + dy * dy;
            if (d >= 1.0f || c.get(x, y).a != 0)
                continue;
            const int a = static_cast<int>(static_cast<float>(alpha) * (1.0f - d));
            if (a > 8)
                c.set(x, y, withAlpha(col, a));
        }
}

// One tongue of flame: a tapering stroke from its base (half-width `width`) to its tip, bowed sideways by `bend`
// pixels at its middle, so that it licks like a flame rather than stands like a spike.
inline void flame(Canvas& c, Pt base, Pt tip, float width, float bend, Rgba col)
{
    const float dx = tip.x - base.x, dy = tip.y - base.y;
    const float len = std::max(std::hypot(dx, dy), 0.001f);
    const float nx = -dy / len, ny = dx / len;
    const int steps = static_cast<int>(len * 2.0f) + 2;
    for (int i = 0; i <= steps; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(steps);
        const float bow = std::sin(t * PI) * bend;
        const float r = width * std::pow(1.0f - t, 0.85f);
        if (r < 0.45f) {
            c.set(ix(base.x + dx * t + nx * bow), ix(base.y + dy * t + ny * bow), col);
            continue;
        }
        c.disc(base.x + dx * t + nx * bow, base.y + dy * t + ny * bow, r, col);
    }
}

inline void drawWispBoss(Frame& fr)
{
    Canvas& c = fr.c;
    const Colours& P = fr.p;
    const float ph = fr.phase();
    const float cx = static_cast<float>(fr.w) * 0.5f, cy = static_cast<float>(fr.h) * 0.5f;
    const float s = static_cast<float>(fr.w) / 64.0f; // the figure is laid out on a 64-pixel frame
    const float pulse = 0.5f + 0.5f * std::sin(ph * 2.0f);
    auto at = [&](float x, float y) { return Pt { cx + x * s, cy + y * s }; };
    // Each tongue flickers on its own beat.
    auto lick = [&](float k) { return std::sin(ph + k * 1.9f); };

    // Three tails of flame trailing below, swaying out of step.
    for (int k = 0; k < 3; ++k) {
        const float side = static_cast<float>(k - 1);
        Pt last = at(side * 6.0f, 9.0f);
        for (int i = 1; i <= 8; ++i) {
            const float t = static_cast<float>(i) / 8.0f;
            const Pt p
                = at(side * (6.0f + t * 7.0f) + std::sin(ph + t * 3.0f + static_cast<float>(k) * 2.1f) * 3.5f * t,
                    9.0f + t * (k == 1 ? 20.0f : 16.0f));
            c.limb(last.x, last.y, p.x, p.y, (4.2f - t * 3.4f) * s, P[k == 1 ? BODY : BODY_D]);
            last = p;
        }
    }

    // The mantle: magenta fire flaring out at both sides and rising into five tongues round the head.
    const Pt mid = at(0, 1.0f);
    c.ellipse(mid.x, mid.y, 18.0f * s, 16.0f * s, P[ACC]);
    struct Tongue {
        float bx, by, tx, ty, width, bend;
    };
    static const Tongue OUTER[] = {
        { -12.0f, 5.0f, -27.0f, -9.0f, 7.0f, 5.0f }, // the flares at the shoulders
        { 12.0f, 5.0f, 27.0f, -9.0f, 7.0f, -5.0f },
        { -12.0f, -4.0f, -20.0f, -21.0f, 6.0f, 4.0f },
        { 12.0f, -4.0f, 20.0f, -21.0f, 6.0f, -4.0f },
        { -6.0f, -9.0f, -10.0f, -27.0f, 5.5f, 3.0f }, // the crown
        { 6.0f, -9.0f, 10.0f, -27.0f, 5.5f, -3.0f },
        { 0.0f, -11.0f, 0.0f, -30.0f, 6.0f, 0.0f },
    };
    for (std::size_t i = 0; i < std::size(OUTER); ++i) {
        const Tongue& t = OUTER[i];
        const float l = lick(static_cast<float>(i));
        flame(c, at(t.bx, t.by), at(t.tx + l * 1.2f, t.ty + std::fabs(l) * 1.5f), t.width * s, (t.bend + l * 1.5f) * s,
            P[ACC]);
    }
    static const Tongue INNER[] = {
        { -11.0f, 3.0f, -22.0f, -6.0f, 4.5f, 4.0f },
        { 11.0f, 3.0f, 22.0f, -6.0f, 4.5f, -4.0f },
        { -6.0f, -7.0f, -9.0f, -21.0f, 4.0f, 2.5f },
        { 6.0f, -7.0f, 9.0f, -21.0f, 4.0f, -2.5f },
        { 0.0f, -9.0f, 0.0f, -24.0f, 4.5f, 0.0f },
    };
    for (std::size_t i = 0; i < std::size(INNER); ++i) {
        const Tongue& t = INNER[i];
        const float l = lick(static_cast<float>(i) + 0.7f);
        flame(c, at(t.bx, t.by), at(t.tx + l, t.ty + std::fabs(l)), t.width * s, (t.bend + l) * s, P[ACC_L]);
    }
    // the jewels at the crown's three points
    for (int i = -1; i <= 1; ++i) {
        const float l = lick(static_cast<float>(i + 3) + 0.7f);
        const Pt j = at(static_cast<float>(i) * 8.0f + l * 0.6f, i == 0 ? -19.0f : -16.5f);
        c.disc(j.x, j.y, (i == 0 ? 1.4f : 1.1f) * s, P[EYE]);
    }

    // The body: pale teal, a rounded flame inside the mantle, licking up between the crown's tongues.
    const Pt body = at(0, 1.5f);
    c.ellipse(body.x, body.y, 12.5f * s, 13.0f * s, P[BODY_L]);
    flame(c, at(0, -6.0f), at(lick(5.0f) * 1.5f, -17.5f), 7.5f * s, lick(6.0f) * 1.5f * s, P[BODY_L]);
    const Pt belly = at(0, 8.0f);
    c.ellipse(belly.x, belly.y, 8.0f * s, 5.5f * s, P[BODY]);

    // The heart: cream-hot, pulsing, in a ring of magenta; it is also the mouth the wisp queen shrieks with.
    const float heart = (2.6f + pulse * 1.0f) * s;
    c.disc(belly.x, belly.y, heart + 1.6f * s, P[ACC_L]);
    c.disc(belly.x, belly.y, heart, P[EYE]);

    // The face: two dark slanted eyes with a glowing spark in each; a blink on one frame.
    const bool blink = fr.n >= 4 && fr.f == fr.n / 2;
    for (int side = -1; side <= 1; side += 2) {
        const float f = static_cast<float>(side);
        const Pt inner = at(f * 2.0f, -2.0f), outer = at(f * 10.0f, -7.0f), low = at(f * 7.5f, 0.5f),
                 top = at(f * 5.0f, -5.5f);
        if (blink) {
            c.line(inner.x, inner.y, outer.x, outer.y, P[OUTLINE]);
            c.line(inner.x, inner.y + 1.0f, outer.x, outer.y + 1.0f, P[OUTLINE]);
            continue;
        }
        fill(c, { inner, top, outer, low }, P[OUTLINE]);
        const Pt spark = at(f * 6.0f, -3.0f);
        c.disc(spark.x, spark.y, 1.2f * s, P[GLOW]);
        c.set(ix(spark.x), ix(spark.y) - 1, P[EYE]);
    }

    c.outline();

    // Sparks drifting round it, and the haze it glows in.
    for (int k = 0; k < 3; ++k) {
        const float a = ph + static_cast<float>(k) * 2.0943951f;
        const Pt p = at(std::cos(a) * 27.0f, std::sin(a) * 10.0f - 4.0f);
        if (c.get(ix(p.x), ix(p.y)).a == 0) {
            c.set(ix(p.x), ix(p.y), P[ACC_L]);
            c.set(ix(p.x) + 1, ix(p.y), withAlpha(P[ACC_L], 120));
            c.set(ix(p.x), ix(p.y) + 1, withAlpha(P[ACC_L], 120));
        }
    }
    const Pt glow = at(0, -2.0f);
    haze(c, glow.x, glow.y, 31.0f * s, 31.0f * s, P[BODY_L], 70 + static_cast<int>(pulse * 20.0f));
}

} // namespace wispboss

} // namespace art
