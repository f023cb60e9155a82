// TowerSerpent: the sea serpent of the flooded tower. Its head (48 x 48, drawn facing right with the skull's centre
// at (19, 25) where the game turns it) is a long eel's skull with a finned crest, a hooked snout, a lower jaw that
// drops open to show rows of teeth and two glowing eyes; the wounded head hangs its jaw with its eyes crossed out.
// The body segments (32 x 32, never turned) are round scaled coils with a finned ridge on top and a pale belly, wide
// enough to overlap their neighbours 12 pixels away into one thick body. The first segment carries a webbed,
// clawed fore-fin (hanging straight down from (17, 11); the extended fin reaching down-left from the centre), and
// the last four are tail coils that shrink to a forked tail fin. Role colours only: the palette group
// "tower-serpent" swaps them (its "red" palette in hard mode).
#pragma once

#include "Figures.h"
#include "WormBoss.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace art {

namespace towerserpent {

using wormboss::orientedEllipse;

// A scale row: small darker arcs over the body colour inside a disc of radius r round (cx, cy).
inline void scales(Canvas& c, const Colours& P, float cx, float cy, float r, float shift)
{
    for (float y = cy - r + 2.f; y < cy + r - 1.f; y += 3.f) {
        const float row = std::floor((y - cy) / 3.f);
        const float offset = std::fmod(row, 2.f) == 0.f ? 0.f : 1.5f;
        for (float x = cx - r + 1.f + offset + shift; x < cx + r - 1.f; x += 3.f) {
            const int ix = static_cast<int>(x), iy = static_cast<int>(y);
            if (c.get(ix, iy) == P[BODY] && c.get(ix + 1, iy) == P[BODY]) {
                c.set(ix, iy, P[BODY_D]);
                c.set(ix + 1, iy, P[BODY_D]);
                if (c.get(ix, iy - 1) == P[BODY])
                    c.set(ix, iy - 1, P[BODY_L]);
            }
        }
    }
}

// Light from the upper left on the body colour.
inline void shade(Canvas& c, int w, int h, const Colours& P)
{
    wormboss::shadeBody(c, w, h, P);
}

// One coil of the body: radius r, the finned ridge on top, the belly below, the ripple of the fin by the frame.
inline void drawCoil(Frame& fr, float cx, float cy, float r, bool withFin)
{
    Canvas& c = fr.c;
    const Colours& P = fr.p;
    const float ripple = std::sin(fr.phase());
    if (withFin) {
        // the dorsal fin: a fan of purple spines with webbing between, rippling front to back
        for (int k = -2; k <= 2; ++k) {
            const float bx = cx + static_cast<float>(k) * r * 0.32f;
            const float tip = 4.5f + std::sin(fr.phase() + k * 0.9f) * 0.8f - std::abs(k) * 1.1f;
            c.triangle(bx - 2.2f, cy - r + 2.f, bx + 2.2f, cy - r + 2.f, bx - 1.f, cy - r - tip, P[ACC]);
            c.line(bx, cy - r + 1.f, bx - 1.f, cy - r - tip, P[ACC_L]);
        }
    }
    c.ellipse(cx, cy, r, r * 0.92f + ripple * 0.3f, P[BODY]);
    // the pale belly plates
    c.ellipse(cx, cy + r * 0.45f, r * 0.72f, r * 0.42f, P[SKIN]);
    for (float x = cx - r * 0.6f; x < cx + r * 0.6f; x += 3.f)
        c.line(x, cy + r * 0.15f, x, cy + r * 0.8f, P[SKIN_D]);
    shade(c, fr.w, fr.h, P);
    scales(c, P, cx, cy - r * 0.1f, r * 0.85f, ripple);
    c.outline(P[OUTLINE]);
}

// The head facing right: the skull centre at (19, 25); how far the jaw stands open (0..1); wounded eyes.
inline void drawHead(Frame& fr, float open, bool wounded)
{
    Canvas& c = fr.c;
    const Colours& P = fr.p;
    const float cx = 19.f, cy = 25.f;
    const float breathe = std::sin(fr.phase()) * 0.6f;
    // the neck frill: purple fins fanning back and up from behind the skull
    for (int k = 0; k < 4; ++k) {
        const float a = -2.2f - 0.32f * static_cast<float>(k) + std::sin(fr.phase() + k) * 0.06f;
        const float len = 14.f - 1.5f * static_cast<float>(k);
        c.triangle(cx - 3.f, cy - 4.f, cx + 1.f, cy - 7.f, cx + std::cos(a) * len, cy + std::sin(a) * len, P[ACC]);
        c.line(cx - 1.f, cy - 5.f, cx + std::cos(a) * len, cy + std::sin(a) * len, P[ACC_L]);
    }
    // the lower jaw, hinged under the skull, dropping as it opens
    const float drop = open * 9.f + (wounded ? 6.f : 0.f);
    const float jawTipX = 42.f - open * 3.f, jawTipY = cy + 4.f + drop;
    if (open > 0.05f || wounded) {
        // the mouth's inside: a dark red gullet between the jaws
        c.triangle(cx + 2.f, cy + 1.f, 44.f, cy + 1.f, jawTipX, jawTipY - 1.f, P[PUPIL]);
        // lower teeth
        for (float x = cx + 8.f; x < jawTipX - 1.f; x += 3.f) {
            const float t = (x - cx) / (jawTipX - cx);
            const float y = cy + 3.f + drop * t;
            c.triangle(x - 1.f, y, x + 1.f, y, x, y - 2.5f, P[METAL_L]);
        }
    }
    c.limb(cx, cy + 4.f, jawTipX, jawTipY, 2.6f, P[BODY]);
    c.limb(cx + 2.f, cy + 6.f, jawTipX - 3.f, jawTipY + 1.f, 1.6f, P[SKIN]);
    // the skull: a long wedge from the round back of the head to a hooked snout
    c.ellipse(cx, cy - 1.f, 9.f + breathe * 0.3f, 8.f, P[BODY]);
    c.triangle(cx, cy - 8.f, cx, cy + 4.f, 45.f, cy - 1.f, P[BODY]);
    c.ellipse(cx + 12.f, cy - 2.f, 12.f, 5.5f, P[BODY]);
    c.limb(42.f, cy - 2.f, 45.f, cy + 2.f, 1.4f, P[BODY_D]);
    if (open > 0.05f) {
        // upper teeth hanging from the snout
        for (float x = cx + 8.f; x < 43.f; x += 3.f)
            c.triangle(x - 1.f, cy + 1.f, x + 1.f, cy + 1.f, x, cy + 4.f, P[METAL_L]);
    }
    // the bony brow ridge and the crest spines along the top of the skull
    for (int k = 0; k < 4; ++k) {
        const float bx = cx - 4.f + 5.f * static_cast<float>(k);
        c.triangle(bx - 2.f, cy - 6.f, bx + 2.f, cy - 6.f, bx - 2.5f, cy - 11.f + k * 0.8f, P[ACC_D]);
    }
    shade(c, fr.w, fr.h, P);
    scales(c, P, cx + 4.f, cy - 3.f, 8.f, 0.f);
    // the nostril and the gill slits
    c.set(41, static_cast<int>(cy) - 4, P[OUTLINE]);
    for (int k = 0; k < 3; ++k)
        c.line(cx - 5.f + 2.f * k, cy - 2.f, cx - 6.f + 2.f * k, cy + 4.f, P[BODY_D]);
    // the eye: a glowing slit, or a cross when wounded
    const float ex = cx + 9.f, ey = cy - 4.f;
    if (wounded) {
        c.line(ex - 2.f, ey - 2.f, ex + 2.f, ey + 2.f, P[OUTLINE]);
        c.line(ex - 2.f, ey + 2.f, ex + 2.f, ey - 2.f, P[OUTLINE]);
    } else {
        c.ellipse(ex, ey, 2.6f, 2.f, P[GLOW]);
        c.rect(static_cast<int>(ex), static_cast<int>(ey) - 1, 1, 3, P[OUTLINE]);
        c.set(static_cast<int>(ex) - 1, static_cast<int>(ey) - 1, P[EYE]);
    }
    c.outline(P[OUTLINE]);
    // the tongue of the wounded head
    if (wounded)
        c.limb(cx + 10.f, cy + 5.f, cx + 16.f, cy + 12.f + fr.f, 1.f, P[ACC_L]);
}

// The webbed fore-fin with three claws, from the shoulder (sx, sy) along the angle a (radians, y down).
inline void drawFin(Frame& fr, float sx, float sy, float a, float len)
{
    Canvas& c = fr.c;
    const Colours& P = fr.p;
    const float sway = std::sin(fr.phase()) * 0.12f;
    const float ex = sx + std::cos(a + sway) * len * 0.55f, ey = sy + std::sin(a + sway) * len * 0.55f;
    // the webbing fans out between three long fingers
    for (int k = -1; k <= 1; ++k) {
        const float fa = a + sway * 1.5f + static_cast<float>(k) * 0.42f;
        const float fx = ex + std::cos(fa) * len * 0.5f, fy = ey + std::sin(fa) * len * 0.5f;
        c.triangle(ex, ey, fx, fy, ex + std::cos(fa + 0.42f) * len * 0.42f, ey + std::sin(fa + 0.42f) * len * 0.42f,
            k < 1 ? P[ACC] : P[ACC_D]);
    }
    c.limb(sx, sy, ex, ey, 2.4f, P[BODY]);
    for (int k = -1; k <= 1; ++k) {
        const float fa = a + sway * 1.5f + static_cast<float>(k) * 0.42f;
        const float fx = ex + std::cos(fa) * len * 0.5f, fy = ey + std::sin(fa) * len * 0.5f;
        c.limb(ex, ey, fx, fy, 0.8f, P[BODY_D]);
        c.set(static_cast<int>(fx + std::cos(fa)), static_cast<int>(fy + std::sin(fa)), P[METAL_L]);
    }
    c.disc(sx, sy, 3.f, P[BODY]);
    c.outline(P[OUTLINE]);
}

// A tail coil: frames 0 to 2 shrink down the tail, frame 3 and after are the forked tail fin.
inline void drawTail(Frame& fr)
{
    Canvas& c = fr.c;
    const Colours& P = fr.p;
    const float cx = 8.f, cy = 8.f;
    if (fr.f < 3) {
        const float r = 6.5f - 1.2f * static_cast<float>(fr.f);
        c.triangle(cx - 2.f, cy - r + 1.f, cx + 2.f, cy - r + 1.f, cx - 1.f, cy - r - 3.f + fr.f, P[ACC]);
        c.ellipse(cx, cy, r, r * 0.9f, P[BODY]);
        c.ellipse(cx, cy + r * 0.45f, r * 0.65f, r * 0.35f, P[SKIN]);
        shade(c, fr.w, fr.h, P);
        c.outline(P[OUTLINE]);
        return;
    }
    // the fork: two purple lobes fanning from a small coil
    const float flick = std::sin(static_cast<float>(fr.f) * 1.3f) * 1.f;
    c.triangle(cx, cy, 1.f, 1.f + flick, 4.f, cy, P[ACC]);
    c.triangle(cx, cy, 1.f, 15.f - flick, 4.f, cy, P[ACC]);
    c.triangle(cx, cy, 15.f, 2.f + flick, 12.f, cy, P[ACC_D]);
    c.triangle(cx, cy, 15.f, 14.f - flick, 12.f, cy, P[ACC_D]);
    c.line(cx, cy, 2.f, 2.f + flick, P[ACC_L]);
    c.line(cx, cy, 14.f, 3.f + flick, P[ACC_L]);
    c.ellipse(cx, cy, 3.5f, 3.f, P[BODY]);
    shade(c, fr.w, fr.h, P);
    c.outline(P[OUTLINE]);
}

inline void drawTowerSerpent(Frame& fr, const std::string& name)
{
    if (has(name, "head_open")) {
        // the jaw opens wide over the first frames and stays agape
        drawHead(fr, std::min(1.f, 0.45f + 0.55f * fr.prog() * 2.f), false);
    } else if (has(name, "head_wounded")) {
        drawHead(fr, 0.f, true);
    } else if (has(name, "head")) {
        drawHead(fr, 0.f, false);
    } else if (has(name, "extended_arm")) {
        drawFin(fr, 16.f, 16.f, 2.356f, 15.f);
    } else if (has(name, "arm")) {
        drawFin(fr, 17.f, 11.f, 1.571f, 15.f);
    } else if (has(name, "tail")) {
        drawTail(fr);
    } else {
        drawCoil(fr, 16.f, 18.f, 9.5f, true);
    }
}

} // namespace towerserpent

} // namespace art
