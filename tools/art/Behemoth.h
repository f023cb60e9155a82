// Behemoth: the storm titan of the rift, painted sheet by sheet. A hulking violet torso with stone pauldrons and a
// glowing storm sigil on its chest, arms that end in stone bracers and crackling stumps (its fists fly free), and a
// lower body of swirling thundercloud shot with lightning; a horned, tusked head with a thundercloud mane and beard
// and one great eye in its brow, which the game draws as three sheets of its own (the eye, its shine and its lid);
// and the detached fist, knuckles down, a bracer and a spitting stump at its wrist. Role colours only: the palette
// group "behemoth" swaps them (its "red" palette in hard mode).
//
// Where the parts sit, as the game places them: the body sheet's centre lies 104 pixels below the head's centre,
// the fists rest 128 pixels either side of the body's centre and 40 above it (the body sheet's side edges), and
// the eye's socket lies 4 pixels above the head's centre.
#pragma once

#include "Critters.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace art {

namespace behemoth {

using critter::fill;
using critter::ix;

// A jagged bolt from a to b in `parts` kinks, thrown `spread` pixels aside, seeded by `seed`: a glowing body and a
// pale core.
inline void bolt(Canvas& c, const Colours& P, Pt a, Pt b, int parts, float spread, unsigned seed, bool thick)
{
    Rng rng("behemoth-bolt", seed);
    const float dx = b.x - a.x, dy = b.y - a.y;
    const float len = std::max(std::hypot(dx, dy), 1.0f);
    const float nx = -dy / len, ny = dx / len;
    Pt last = a;
    for (int i = 1; i <= parts; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(parts);
        const float off = i == parts ? 0.0f : (rng.unit() * 2.0f - 1.0f) * spread;
        const Pt p { a.x + dx * t + nx * off, a.y + dy * t + ny * off };
        if (thick)
            c.limb(last.x, last.y, p.x, p.y, 1.2f, P[GLOW]);
        c.line(last.x, last.y, p.x, p.y, thick ? P[EYE] : P[GLOW]);
        last = p;
    }
}

// One puff of thundercloud: a dark base with a lighter crown; a bruised one is shadowed in the titan's own hue.
inline void puff(Canvas& c, const Colours& P, float x, float y, float r, bool bruised = false)
{
    c.disc(x, y + r * 0.15f, r, P[bruised ? BODY_D : METAL_D]);
    c.disc(x - r * 0.2f, y - r * 0.2f, r * 0.7f, P[bruised ? METAL_D : METAL]);
}

// ---- The body: 256 x 256, twelve frames of the cloud's swirl ----

inline void arm(Canvas& c, const Colours& P, float side, float ph)
{
    // The arm reaches out towards its resting fist and ends in a bracer and a torn stump well short of it: the
    // fist floats free, a hand's breadth away.
    const float cx = 128.0f;
    const Pt shoulder { cx + side * 58.0f, 86.0f };
    const Pt elbow { cx + side * 78.0f, 110.0f + std::sin(ph) * 1.5f };
    const Pt wrist { cx + side * 90.0f, 96.0f + std::sin(ph + 0.6f) * 1.5f };
    c.limb(shoulder.x, shoulder.y, elbow.x, elbow.y, 14.0f, P[BODY]);
    c.limb(elbow.x, elbow.y, wrist.x, wrist.y, 11.0f, P[BODY]);
    // the biceps' line and the elbow's shadow
    c.line(shoulder.x + side * 2.0f, shoulder.y + 14.0f, elbow.x - side * 6.0f, elbow.y - 2.0f, P[BODY_D], 2);
    c.disc(elbow.x, elbow.y + 5.0f, 6.0f, P[BODY_D]);
    // the stone bracer, and the torn stump the fist flew from
    fill(c,
        { { wrist.x - side * 7.0f, wrist.y - 12.0f }, { wrist.x + side * 5.0f, wrist.y - 13.0f },
            { wrist.x + side * 5.0f, wrist.y + 13.0f }, { wrist.x - side * 7.0f, wrist.y + 12.0f } },
        P[METAL]);
    c.rect(ix(wrist.x - 7.0f), ix(wrist.y - 2.0f), 14, 3, P[METAL_D]);
    c.disc(wrist.x - side * 1.0f, wrist.y - 8.0f, 1.5f, P[METAL_L]);
    c.disc(wrist.x - side * 1.0f, wrist.y + 8.0f, 1.5f, P[METAL_L]);
    c.ellipse(wrist.x + side * 7.0f, wrist.y, 3.5f, 10.0f, P[GLOW]);
    c.ellipse(wrist.x + side * 7.5f, wrist.y, 1.5f, 6.0f, P[EYE]);
}

inline void drawBody(Frame& fr)
{
    Canvas& c = fr.c;
    const Colours& P = fr.p;
    const float ph = fr.phase();
    const float cx = 128.0f;

    // the thundercloud the torso dissolves into: puffs wheeling round a narrowing column
    for (int ring = 0; ring < 7; ++ring) {
        const float y = 150.0f + static_cast<float>(ring) * 15.0f;
        const float half = 54.0f - static_cast<float>(ring) * 6.5f;
        const int n = 5;
        for (int i = 0; i < n; ++i) {
            const float a = ph + static_cast<float>(i) * 2.0f * PI / n + static_cast<float>(ring) * 0.7f;
            const float x = cx + std::cos(a) * half;
            const float r = 15.0f - static_cast<float>(ring) * 1.4f + std::sin(a) * 2.5f;
            // the far side of the swirl lies in shadow
            puff(c, P, x, y + std::sin(a) * 4.0f, std::max(r, 4.0f), std::sin(a) < -0.35f);
        }
    }
    // the tail of the cloud, swaying
    for (int i = 0; i < 4; ++i) {
        const float k = static_cast<float>(i) / 3.0f;
        puff(c, P, cx + std::sin(ph + k * 2.0f) * 10.0f * k, 236.0f + k * 12.0f, 9.0f - k * 4.0f);
    }

    // the shoulders' mass behind the chest, then the chest tapering to the waist
    c.ellipse(cx, 92.0f, 66.0f, 30.0f, P[BODY]);
    fill(c, { { cx - 66.0f, 86.0f }, { cx + 66.0f, 86.0f }, { cx + 42.0f, 156.0f }, { cx - 42.0f, 156.0f } }, P[BODY]);
    // the flanks in shadow
    fill(
        c, { { cx - 66.0f, 88.0f }, { cx - 52.0f, 88.0f }, { cx - 32.0f, 156.0f }, { cx - 42.0f, 156.0f } }, P[BODY_D]);
    fill(
        c, { { cx + 52.0f, 88.0f }, { cx + 66.0f, 88.0f }, { cx + 42.0f, 156.0f }, { cx + 32.0f, 156.0f } }, P[BODY_D]);
    // the chest's two great slabs of muscle, the sternum between them and the belly's ridges
    for (const float side : { -1.0f, 1.0f }) {
        for (int i = 0; i <= 8; ++i) {
            const float a = static_cast<float>(i) / 8.0f * PI * 0.55f;
            const float x = cx + side * (4.0f + std::sin(a) * 40.0f);
            const float y = 90.0f + (1.0f - std::cos(a)) * 30.0f;
            c.rect(ix(x), ix(y), 2, 2, P[BODY_D]);
        }
        c.line(cx + side * 44.0f, 100.0f, cx + side * 30.0f, 150.0f, P[BODY_D]);
    }
    c.line(cx, 90.0f, cx, 150.0f, P[BODY_D], 2);
    for (int i = 0; i < 3; ++i) {
        const float y = 130.0f + static_cast<float>(i) * 8.0f;
        c.line(cx - 16.0f + static_cast<float>(i) * 2.0f, y, cx - 4.0f, y, P[BODY_D]);
        c.line(cx + 4.0f, y, cx + 16.0f - static_cast<float>(i) * 2.0f, y, P[BODY_D]);
    }
    // the storm sigil burning on the breast, brighter on some frames
    const bool flare = fr.f % 4 == 0;
    fill(c, { { cx + 3.0f, 92.0f }, { cx - 9.0f, 110.0f }, { cx - 1.0f, 110.0f }, { cx - 5.0f, 126.0f } }, P[GLOW]);
    fill(c, { { cx - 5.0f, 126.0f }, { cx + 9.0f, 104.0f }, { cx + 1.0f, 104.0f } }, P[GLOW]);
    c.line(cx + 1.0f, 96.0f, cx - 4.0f, 120.0f, flare ? P[EYE] : P[GLOW]);
    // the stone belt where flesh turns to storm
    c.rect(ix(cx - 44.0f), 150, 88, 8, P[METAL]);
    c.rect(ix(cx - 44.0f), 153, 88, 2, P[METAL_D]);
    c.disc(cx, 154.0f, 6.0f, P[METAL_L]);
    c.disc(cx, 154.0f, 3.0f, P[GLOW]);

    arm(c, P, -1.0f, ph);
    arm(c, P, 1.0f, ph + PI);

    // the stone pauldrons, spiked
    for (const float side : { -1.0f, 1.0f }) {
        const float px = cx + side * 62.0f;
        c.ellipse(px, 80.0f, 28.0f, 20.0f, P[METAL]);
        c.ellipse(px, 86.0f, 26.0f, 8.0f, P[METAL_D]);
        c.triangle(px - 8.0f, 66.0f, px + 8.0f, 66.0f, px + side * 6.0f, 44.0f, P[METAL]);
        c.triangle(px + side * 10.0f, 70.0f, px + side * 24.0f, 70.0f, px + side * 30.0f, 52.0f, P[METAL]);
        c.disc(px - side * 10.0f, 80.0f, 2.0f, P[METAL_L]);
        c.disc(px + side * 8.0f, 78.0f, 2.0f, P[METAL_L]);
    }
    // the neck the head sits on
    c.ellipse(cx, 66.0f, 20.0f, 12.0f, P[BODY_D]);

    // lightning in the cloud and crackling from the stumps to where the fists float
    const unsigned seed = static_cast<unsigned>(fr.f);
    if (fr.f % 3 != 2) {
        const float bx = cx + std::sin(ph * 2.0f) * 20.0f;
        bolt(c, P, Pt { bx, 166.0f }, Pt { bx + std::cos(ph) * 24.0f, 228.0f }, 6, 7.0f, seed, fr.f % 3 == 0);
    }
    for (const float side : { -1.0f, 1.0f }) {
        const Pt from { cx + side * 98.0f, 96.0f };
        const Pt to { cx + side * 112.0f, 88.0f + std::sin(ph * 3.0f + side) * 6.0f };
        bolt(c, P, from, to, 3, 3.0f, seed * 7u + (side > 0 ? 3u : 0u), false);
    }
    c.outline();
}

// ---- The head: 96 x 96, six frames of the mane and beard stirring ----

inline void drawHead(Frame& fr)
{
    Canvas& c = fr.c;
    const Colours& P = fr.p;
    const float ph = fr.phase();
    const float cx = 48.0f, cy = 48.0f;

    // the thundercloud mane behind the skull
    for (int i = 0; i < 9; ++i) {
        const float a = PI * (1.05f + static_cast<float>(i) * 0.11f);
        const float r = 34.0f + std::sin(ph + static_cast<float>(i)) * 2.0f;
        puff(c, P, cx + std::cos(a) * r, cy - 4.0f + std::sin(a) * r * 0.9f, 9.0f);
    }
    // the horns, swept up and out
    for (const float side : { -1.0f, 1.0f }) {
        c.limb(cx + side * 24.0f, cy - 20.0f, cx + side * 34.0f, cy - 32.0f, 5.0f, P[METAL]);
        c.limb(cx + side * 34.0f, cy - 32.0f, cx + side * 38.0f, cy - 44.0f, 3.0f, P[METAL]);
        c.disc(cx + side * 38.5f, cy - 45.0f, 1.5f, P[METAL_L]);
    }
    // the skull and the heavy jaw
    c.ellipse(cx, cy - 2.0f, 28.0f, 28.0f, P[BODY]);
    c.ellipse(cx, cy + 16.0f, 24.0f, 16.0f, P[BODY]);
    // the brow ridge over the socket, frowning
    fill(c,
        { { cx - 26.0f, cy - 14.0f }, { cx, cy - 6.0f }, { cx + 26.0f, cy - 14.0f }, { cx + 24.0f, cy - 8.0f },
            { cx, cy - 1.0f }, { cx - 24.0f, cy - 8.0f } },
        P[BODY_D]);
    c.ellipse(cx, cy - 20.0f, 18.0f, 6.0f, P[BODY_L]);
    // the stone circlet with a glowing stone
    c.rect(ix(cx - 22.0f), ix(cy - 26.0f), 44, 4, P[METAL]);
    c.triangle(cx - 6.0f, cy - 26.0f, cx + 6.0f, cy - 26.0f, cx, cy - 36.0f, P[METAL]);
    c.disc(cx, cy - 28.0f, 2.5f, P[GLOW]);
    // the socket the eye sits in
    c.ellipse(cx, cy - 4.0f, 14.0f, 9.5f, P[OUTLINE]);
    // the broad nose and the cheeks
    fill(c,
        { { cx - 5.0f, cy + 4.0f }, { cx + 5.0f, cy + 4.0f }, { cx + 8.0f, cy + 14.0f }, { cx - 8.0f, cy + 14.0f } },
        P[BODY_D]);
    c.disc(cx - 3.0f, cy + 12.0f, 1.5f, P[OUTLINE]);
    c.disc(cx + 3.0f, cy + 12.0f, 1.5f, P[OUTLINE]);
    // the snarling mouth and the tusks
    const float open = 2.0f + std::sin(ph) * 1.0f;
    c.ellipse(cx, cy + 21.0f, 14.0f, open, P[PUPIL]);
    for (const float side : { -1.0f, 1.0f }) {
        c.triangle(cx + side * 9.0f, cy + 23.0f, cx + side * 14.0f, cy + 23.0f, cx + side * 13.0f, cy + 12.0f, P[EYE]);
        c.set(ix(cx + side * 4.0f), ix(cy + 21.0f - open), P[EYE]);
    }
    // the thundercloud beard, a spark flickering through it
    for (int i = 0; i < 5; ++i) {
        const float k = static_cast<float>(i) - 2.0f;
        puff(c, P, cx + k * 9.0f, cy + 34.0f + std::fabs(k) * -2.0f + std::sin(ph + k) * 1.5f, 8.0f - std::fabs(k));
    }
    puff(c, P, cx + std::sin(ph) * 2.0f, cy + 43.0f, 6.0f);
    if (fr.f % 2 == 0)
        bolt(c, P, Pt { cx - 10.0f + static_cast<float>(fr.f) * 3.0f, cy + 30.0f },
            Pt { cx - 6.0f + static_cast<float>(fr.f) * 3.0f, cy + 44.0f }, 3, 2.5f, static_cast<unsigned>(fr.f),
            false);
    c.outline();
}

// ---- The eye: 32 x 32, four looks (calm, glaring, dazed, dim), its shine and its lid ----

inline void drawEye(Frame& fr)
{
    Canvas& c = fr.c;
    const Colours& P = fr.p;
    const float cx = 16.0f, cy = 16.0f;
    const int look = fr.f % 4;
    if (look == 3) {
        // dead or without its fists: dull and grey, cracked
        c.ellipse(cx, cy, 12.5f, 8.5f, P[METAL]);
        c.disc(cx, cy + 1.0f, 5.0f, P[METAL_D]);
        c.line(cx - 10.0f, cy - 3.0f, cx + 10.0f, cy - 3.0f, P[METAL_D]);
        c.line(cx + 2.0f, cy - 6.0f, cx + 5.0f, cy + 2.0f, P[PUPIL]);
        c.outline();
        return;
    }
    c.ellipse(cx, cy, 12.5f, 8.5f, P[EYE]);
    // the lower white in the brow's shadow
    c.ellipse(cx, cy + 5.0f, 10.0f, 3.0f, P[SKIN]);
    if (look == 1) {
        // glaring: blood in the white, the iris blazing and the pupil a slit
        c.line(cx - 11.0f, cy + 1.0f, cx - 7.0f, cy - 1.0f, P[PUPIL]);
        c.line(cx + 11.0f, cy + 2.0f, cx + 7.0f, cy, P[PUPIL]);
        c.disc(cx, cy, 6.5f, P[GLOW]);
        c.rect(ix(cx) - 1, ix(cy) - 5, 2, 10, P[OUTLINE]);
    } else if (look == 2) {
        // dazed: the iris rolled aside, a swirl for a pupil
        c.disc(cx + 3.0f, cy + 2.0f, 5.5f, P[GLOW]);
        c.ring(cx + 3.0f, cy + 2.0f, 5.5f, 1.0f, P[ACC]);
        c.ring(cx + 3.0f, cy + 2.0f, 3.5f, 1.0f, P[OUTLINE]);
        c.set(ix(cx + 3.0f), ix(cy + 2.0f), P[OUTLINE]);
    } else {
        c.disc(cx, cy, 6.0f, P[GLOW]);
        c.disc(cx, cy, 3.0f, P[OUTLINE]);
        c.ring(cx, cy, 6.0f, 1.0f, P[ACC]);
    }
    c.outline();
}

inline void drawEyeShine(Frame& fr)
{
    Canvas& c = fr.c;
    const Colours& P = fr.p;
    c.rect(11, 11, 3, 2, P[METAL_L]);
    c.set(12, 10, P[METAL_L]);
    c.set(11, 13, P[EYE]);
    c.set(14, 13, withAlpha(P[METAL_L], 150));
    c.set(20, 19, withAlpha(P[EYE], 170));
    c.set(21, 18, withAlpha(P[GLOW], 120));
}

// Frame 0 shut, the last frame open under a heavy brow.
inline void drawEyeLid(Frame& fr)
{
    Canvas& c = fr.c;
    const Colours& P = fr.p;
    const float cx = 16.0f, cy = 16.0f, rx = 14.0f, ry = 9.5f;
    const float open = fr.prog();
    // the lid's lower edge climbs from below the eye to its top third, bowing down in the middle
    const float edge = cy + ry - open * (ry * 2.0f - 5.0f);
    for (int y = 0; y < fr.h; ++y)
        for (int x = 0; x < fr.w; ++x) {
            const float dx = (static_cast<float>(x) + 0.5f - cx) / rx, dy = (static_cast<float>(y) + 0.5f - cy) / ry;
            if (dx * dx + dy * dy > 1.0f)
                continue;
            const float bow = (1.0f - dx * dx) * 2.0f * open;
            const float bottom = edge + bow;
            if (static_cast<float>(y) + 0.5f < bottom - 1.5f)
                c.set(x, y, P[BODY]);
            else if (static_cast<float>(y) + 0.5f < bottom)
                c.set(x, y, P[OUTLINE]);
        }
    // the lashes along the lid's edge
    for (int i = -2; i <= 2; ++i) {
        const float dx = static_cast<float>(i) * 4.5f / rx;
        const float lashY = edge + (1.0f - dx * dx) * 2.0f * open;
        c.set(ix(cx + static_cast<float>(i) * 4.5f), ix(lashY), P[METAL_D]);
    }
}

// ---- The fist: 64 x 64, knuckles down, six frames of the stump's sparks ----

inline void drawFist(Frame& fr)
{
    Canvas& c = fr.c;
    const Colours& P = fr.p;
    const float ph = fr.phase();
    const float cx = 32.0f;
    // the spitting stump at the wrist
    for (int i = 0; i < 3; ++i) {
        const float a = ph + static_cast<float>(i) * 2.1f;
        c.limb(cx - 8.0f + static_cast<float>(i) * 8.0f, 9.0f,
            cx - 8.0f + static_cast<float>(i) * 8.0f + std::sin(a) * 3.0f, 2.0f + std::cos(a) * 1.5f, 2.0f, P[GLOW]);
    }
    c.ellipse(cx, 10.0f, 12.0f, 4.0f, P[EYE]);
    // the stone bracer
    fill(c, { { cx - 15.0f, 10.0f }, { cx + 15.0f, 10.0f }, { cx + 16.0f, 22.0f }, { cx - 16.0f, 22.0f } }, P[METAL]);
    c.rect(ix(cx - 15.0f), 15, 31, 2, P[METAL_D]);
    c.disc(cx - 10.0f, 13.0f, 1.2f, P[METAL_L]);
    c.disc(cx + 10.0f, 13.0f, 1.2f, P[METAL_L]);
    // the back of the hand and the curled fingers
    c.ellipse(cx, 35.0f, 19.0f, 15.0f, P[BODY]);
    for (int i = 0; i < 4; ++i) {
        const float fx = cx - 13.5f + static_cast<float>(i) * 9.0f;
        c.ellipse(fx, 48.0f, 5.2f, 8.0f, P[BODY]);
        c.ellipse(fx, 53.0f, 4.2f, 3.5f, P[BODY_L]); // the knuckle
        if (i > 0)
            c.line(fx - 4.5f, 43.0f, fx - 4.5f, 55.0f, P[BODY_D]);
    }
    // the thumb folded across the fingers
    c.limb(cx + 17.0f, 30.0f, cx + 6.0f, 44.0f, 5.0f, P[BODY]);
    c.disc(cx + 5.0f, 44.5f, 4.0f, P[BODY_L]);
    c.line(cx + 13.0f, 36.0f, cx + 2.0f, 45.0f, P[BODY_D]);
    // the sigil on the back of the hand, flickering
    const Rgba sigil = fr.f % 3 == 0 ? P[EYE] : P[GLOW];
    fill(c, { { cx - 1.0f, 24.0f }, { cx - 7.0f, 33.0f }, { cx - 1.0f, 33.0f } }, sigil);
    fill(c, { { cx - 3.0f, 31.0f }, { cx + 5.0f, 31.0f }, { cx - 3.0f, 42.0f } }, sigil);
    c.outline();
}

inline void drawBehemoth(Frame& fr, const std::string& look)
{
    if (look == "body")
        drawBody(fr);
    else if (look == "head")
        drawHead(fr);
    else if (look == "eye")
        drawEye(fr);
    else if (look == "eye-shine")
        drawEyeShine(fr);
    else if (look == "eye-lid")
        drawEyeLid(fr);
    else
        drawFist(fr);
}

} // namespace behemoth

} // namespace art
