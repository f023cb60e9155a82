// WormBoss: the cave worm's head and body segments. Each sheet holds 16 blocks of 16 frames of 32 x 32, one block
// for each heading the game draws (eight across and four up or down, in two halves) and four animation frames in
// each block: the head opens its jaws (frame 0 closed, 1 gaping), a body segment swells and eases with the ripple
// that runs down the chain. The head is a sandy, plated skull with two bone-white mandibles, a blood-red maw ringed
// with teeth and pale eyes; each segment a ribbed ring of armour with a teal dorsal spine and a pale belly, wide
// enough to overlap its neighbours 8 pixels away into one thick body. Role colours only: the palette group "worm"
// swaps them (its "gold" palette in hard mode).
#pragma once

#include "Figures.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace art {

namespace wormboss {

// The heading of a frame as the game picks it: column c (0..7) from dx, row m (0..7) from dy.
struct Heading {
    float angle = 0; // radians, y down
    int anim = 0; // 0..3
};

inline Heading headingOf(int frame)
{
    const int block = frame / 16;
    const int inBlock = frame % 16;
    const int c = block % 8;
    const int m = (block / 8) * 4 + inBlock / 4;
    const float dx = static_cast<float>(c) / 3.5f - 1.0f;
    const float dy = static_cast<float>(m - 4) / 3.0f;
    Heading h;
    h.angle = (dx == 0 && dy == 0) ? 0.0f : std::atan2(dy, dx);
    h.anim = inBlock % 4;
    return h;
}

// Fills the ellipse of radii (ru along the heading, rv across) centred at the frame's (cx, cy) + u x along.
inline void orientedEllipse(
    Canvas& c, float cx, float cy, float angle, float along, float across, float ru, float rv, Rgba colour)
{
    const float ux = std::cos(angle), uy = std::sin(angle);
    const float ox = cx + ux * along - uy * across, oy = cy + uy * along + ux * across;
    const float reach = std::max(ru, rv) + 1;
    for (int j = static_cast<int>(std::floor(oy - reach)); j <= static_cast<int>(std::ceil(oy + reach)); ++j)
        for (int i = static_cast<int>(std::floor(ox - reach)); i <= static_cast<int>(std::ceil(ox + reach)); ++i) {
            const float px = i + 0.5f - ox, py = j + 0.5f - oy;
            const float u = px * ux + py * uy, v = -px * uy + py * ux;
            if ((u * u) / (ru * ru) + (v * v) / (rv * rv) <= 1.0f)
                c.set(i, j, colour);
        }
}

// A point of the frame at (along, across) in the heading's frame of reference.
inline void at(float cx, float cy, float angle, float along, float across, float& x, float& y)
{
    const float ux = std::cos(angle), uy = std::sin(angle);
    x = cx + ux * along - uy * across;
    y = cy + uy * along + ux * across;
}

// The side across the heading that faces up on screen: +1 or -1.
inline float upSide(float angle)
{
    return std::cos(angle) >= 0 ? -1.0f : 1.0f;
}

// Light from the upper left: pixels of the body colour on the upper edge of the shape take the light shade, those
// on the lower edge the dark one.
inline void shadeBody(Canvas& c, int w, int h, const Colours& P)
{
    const Rgba body = P[BODY];
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (!(c.get(x, y) == body))
                continue;
            if (c.get(x, y - 2).a == 0 || c.get(x - 2, y).a == 0)
                c.set(x, y, P[BODY_L]);
            else if (c.get(x, y + 2).a == 0 || c.get(x + 2, y).a == 0)
                c.set(x, y, P[BODY_D]);
        }
}

inline void drawSegment(Frame& fr)
{
    Canvas& c = fr.c;
    const Colours& P = fr.p;
    const Heading hd = headingOf(fr.f);
    const float cx = fr.w * 0.5f, cy = fr.h * 0.5f, a = hd.angle;
    // the ripple: the ring swells and eases over the four frames
    const float swell = std::sin(hd.anim * 1.5708f) * 0.8f;
    const float up = upSide(a);
    orientedEllipse(c, cx, cy, a, 0, 0, 5.5f, 7.2f + swell, P[BODY]);
    // the pale belly on the side that faces down
    orientedEllipse(c, cx, cy, a, 0, -up * 3.6f, 4.2f, 2.6f + swell * 0.4f, P[SKIN]);
    orientedEllipse(c, cx, cy, a, -0.8f, -up * 4.8f, 3.0f, 1.3f, P[SKIN_D]);
    shadeBody(c, fr.w, fr.h, P);
    // the armour ribs: a dark seam at the back of the ring and a lighter one just in front of it
    for (float s = -7.5f - swell; s <= 7.5f + swell; s += 0.5f) {
        float x, y;
        at(cx, cy, a, -3.2f, s, x, y);
        c.set(static_cast<int>(x), static_cast<int>(y), P[BODY_D]);
        if (std::fabs(s) < 5.5f) {
            at(cx, cy, a, 1.8f, s, x, y);
            if (c.get(static_cast<int>(x), static_cast<int>(y)) == P[BODY])
                c.set(static_cast<int>(x), static_cast<int>(y), P[BODY_L]);
        }
    }
    // the teal dorsal spine
    float bx0, by0, bx1, by1, tx, ty;
    at(cx, cy, a, -2.2f, up * 6.2f, bx0, by0);
    at(cx, cy, a, 2.0f, up * 6.2f, bx1, by1);
    at(cx, cy, a, -1.2f, up * (10.0f + swell), tx, ty);
    c.triangle(bx0, by0, bx1, by1, tx, ty, P[ACC]);
    c.set(static_cast<int>(tx), static_cast<int>(ty), P[ACC_L]);
    float sx, sy;
    at(cx, cy, a, 0.0f, up * 7.0f, sx, sy);
    c.set(static_cast<int>(sx), static_cast<int>(sy), P[ACC_D]);
    c.outline(P[OUTLINE]);
}

inline void drawHead(Frame& fr)
{
    Canvas& c = fr.c;
    const Colours& P = fr.p;
    const Heading hd = headingOf(fr.f);
    const float cx = fr.w * 0.5f, cy = fr.h * 0.5f, a = hd.angle;
    // how far the jaws stand open: closed, gaping, half, a little
    static const float OPEN[4] = { 0.0f, 1.0f, 0.6f, 0.25f };
    const float open = OPEN[hd.anim];
    const float up = upSide(a);
    // the plated skull, a little behind the centre, and the collar plate behind it
    orientedEllipse(c, cx, cy, a, -4.5f, 0, 7.0f, 10.5f, P[BODY]);
    orientedEllipse(c, cx, cy, a, 0.5f, 0, 8.5f, 9.2f, P[BODY]);
    orientedEllipse(c, cx, cy, a, 0.0f, -up * 5.6f, 5.5f, 3.0f, P[SKIN]);
    shadeBody(c, fr.w, fr.h, P);
    for (float s = -10.5f; s <= 10.5f; s += 0.5f) {
        float x, y;
        at(cx, cy, a, -5.5f, s, x, y);
        c.set(static_cast<int>(x), static_cast<int>(y), P[BODY_D]);
    }
    // the crest of teal spines along the top of the skull
    for (int k = 0; k < 3; ++k) {
        const float along = -5.0f + 3.2f * static_cast<float>(k);
        float bx0, by0, bx1, by1, tx, ty;
        at(cx, cy, a, along - 1.6f, up * 8.0f, bx0, by0);
        at(cx, cy, a, along + 1.6f, up * 8.0f, bx1, by1);
        at(cx, cy, a, along - 1.2f, up * (13.0f - k * 1.0f), tx, ty);
        c.triangle(bx0, by0, bx1, by1, tx, ty, P[k == 1 ? ACC_L : ACC]);
    }
    // the maw: a red hole at the front that widens as the jaws open, ringed with teeth
    const float mawR = 2.6f + open * 3.8f;
    orientedEllipse(c, cx, cy, a, 7.5f, 0, 1.8f + open * 2.2f, mawR, P[PUPIL]);
    if (open > 0.2f) {
        for (int k = -2; k <= 2; ++k) {
            float x, y;
            at(cx, cy, a, 8.5f + open * 1.8f, static_cast<float>(k) * mawR * 0.42f, x, y);
            c.set(static_cast<int>(x), static_cast<int>(y), P[METAL_L]);
        }
    }
    // two bone mandibles that swing apart as the jaws open
    for (int s = -1; s <= 1; s += 2) {
        const float side = static_cast<float>(s);
        const float spread = 6.0f + open * 4.0f;
        float x0, y0, x1, y1, x2, y2;
        at(cx, cy, a, 4.5f, side * 6.0f, x0, y0);
        at(cx, cy, a, 10.5f, side * spread, x1, y1);
        at(cx, cy, a, 14.5f - open * 1.5f, side * (spread - 3.5f + open * 1.5f), x2, y2);
        c.limb(x0, y0, x1, y1, 1.5f, P[METAL]);
        c.limb(x1, y1, x2, y2, 0.9f, P[METAL_L]);
    }
    // the pale eyes, one each side of the maw, with a dark slit
    for (int s = -1; s <= 1; s += 2) {
        float x, y;
        at(cx, cy, a, 3.0f, static_cast<float>(s) * 5.2f, x, y);
        c.rect(static_cast<int>(x) - 1, static_cast<int>(y) - 1, 2, 2, P[EYE]);
        c.set(static_cast<int>(x), static_cast<int>(y), P[OUTLINE]);
    }
    c.outline(P[OUTLINE]);
}

inline void drawWormBoss(Frame& fr, const std::string& look)
{
    if (look == "head")
        drawHead(fr);
    else
        drawSegment(fr);
}

} // namespace wormboss

} // namespace art
