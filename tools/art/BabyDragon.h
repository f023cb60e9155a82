// BabyDragon: the first caves' boss, painted frame by frame from the sheet's name. A stout, big-headed young
// dragon: a rust-red body with a pale belly, two cream horns swept back, a long curling tail with a spade tip and
// broad bat wings of teal membrane on dark finger bones. Role colours only (the "summon" and "black" palettes of
// its group swap them). It faces right; its body's centre sits where the game anchors it: four pixels below the
// middle of the 48 x 48 frame in flight, seven and a half below it while it lies on the floor (the floor at y 38).
#pragma once

#include "Critters.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace art {

namespace dragon {

using critter::crossEye;
using critter::fill;
using critter::ix;
using critter::turn;

// The figure is laid out on a larger grid and drawn at this size, so that raised wings, the tail's spade and a burst
// of fire stay inside the frame; the parts keep their thickness.
constexpr float K = 0.86f;

struct DragonPose {
    float cx = 24, cy = 28; // the body's centre
    float rot = 0; // the whole figure turned about the centre, clockwise (nose down) for positive angles
    float wing = 0; // -1 wings raised high, 0 spread level, +1 beaten down; folded wings lie along the back
    bool foldedWings = false;
    float head = 0; // the head's tilt: negative raises the snout
    float jaw = 0; // 0 closed, 1 wide open
    float fire = 0; // the fire in the open jaws, 0 to 1
    float tail = 0; // phase of the tail's curl
    float breath = 0; // the chest swelling in sleep, 0 to 1
    int eyes = 0; // 0 open, 1 shut, 2 crossed
    bool legsOut = false; // legs stretched below (landing, lying on its back)
    bool onBack = false; // turned over: belly up, legs in the air
};

// One wing from its root: the membrane between the finger bones, then the bones over it.
inline void wing(Canvas& c, const Colours& P, Pt root, float lift, bool far, float rot, Pt pivot)
{
    auto T = [&](float x, float y) { return turn(Pt { root.x + x * K, root.y + y * K }, pivot, rot); };
    // lift -1 (raised) .. +1 (beaten down): the arm, the elbow and three fingers swing together
    const Pt shoulder = T(0, 0);
    const Pt elbow = T(-5.0f, -7.0f + lift * 10.0f);
    const Pt tip1 = T(-15.0f, -9.0f + lift * 16.0f);
    const Pt tip2 = T(-18.0f, -2.0f + lift * 15.0f);
    const Pt tip3 = T(-14.0f, 2.0f + lift * 10.0f);
    const Pt back = T(-5.0f, 3.0f + lift * 3.0f);
    const Rgba skin = P[far ? ACC_D : ACC];
    const Rgba bone = P[far ? OUTLINE : BODY_D];
    fill(c, { shoulder, elbow, tip1, tip2 }, skin);
    fill(c, { shoulder, tip2, tip3, back }, skin);
    // the scalloped trailing edge
    c.disc((tip2.x + tip3.x) * 0.5f + 0.5f, (tip2.y + tip3.y) * 0.5f, 1.6f, skin);
    c.limb(shoulder.x, shoulder.y, elbow.x, elbow.y, 1.2f, bone);
    c.line(elbow.x, elbow.y, tip1.x, tip1.y, bone);
    c.line(elbow.x, elbow.y, tip2.x, tip2.y, bone);
    c.line(elbow.x, elbow.y, tip3.x, tip3.y, bone);
    c.set(ix(elbow.x), ix(elbow.y) - 1, P[EYE]); // the thumb claw
}

inline void figure(Canvas& c, const Colours& P, const DragonPose& q)
{
    const Pt pivot { q.cx, q.cy };
    const float flip = q.onBack ? -1.0f : 1.0f; // on its back the figure is mirrored top to bottom
    auto T = [&](float x, float y) { return turn(Pt { q.cx + x * K, q.cy + y * K * flip }, pivot, q.rot); };
    auto disc = [&](float x, float y, float r, Rgba col) {
        const Pt p = T(x, y);
        c.disc(p.x, p.y, r, col);
    };
    auto limb = [&](float x0, float y0, float x1, float y1, float r, Rgba col) {
        const Pt a = T(x0, y0), b = T(x1, y1);
        c.limb(a.x, a.y, b.x, b.y, r, col);
    };

    // the far wing, behind everything
    if (!q.foldedWings)
        wing(c, P, Pt { q.cx + 1.0f, q.cy - 4.0f * flip }, q.wing * 0.8f - 0.15f, true, q.rot, pivot);

    // the tail: a tapering curl ending in a spade
    Pt last = T(-5, 2);
    for (int i = 1; i <= 7; ++i) {
        const float k = static_cast<float>(i) / 7.0f;
        const float tx = -5.0f - k * 15.0f;
        const float ty = 2.0f + k * 3.0f - std::sin(k * 2.6f + q.tail) * 3.5f * k;
        const Pt p = T(tx, ty);
        c.limb(last.x, last.y, p.x, p.y, 2.6f - k * 1.8f, P[BODY]);
        last = p;
    }
    {
        const Pt a = T(-22.5f, 4.0f - std::sin(2.6f + q.tail) * 3.5f);
        c.triangle(last.x, last.y - 2.2f, last.x, last.y + 2.2f, a.x, a.y, P[BODY_D]);
    }

    // the hind leg behind the body
    limb(-4, 3, -5, 8.5f, 1.6f, P[BODY_D]);

    // the body: a round chest and haunch, the pale belly under it, scales along the back
    const float swell = q.breath * 0.6f;
    disc(-2.5f, 1.0f, 5.6f + swell, P[BODY]);
    disc(2.5f, -0.5f, 5.4f + swell, P[BODY]);
    disc(0.0f, 3.2f, 3.6f + swell, P[SKIN]);
    disc(3.0f, 2.2f, 3.0f + swell, P[SKIN]);
    for (int i = 0; i < 4; ++i) {
        const Pt s = T(-5.0f + static_cast<float>(i) * 3.0f, -5.2f - swell - (i == 1 || i == 2 ? 0.6f : 0.0f));
        c.triangle(s.x - 1.2f, s.y + 1.0f, s.x + 1.2f, s.y + 1.0f, s.x, s.y - 1.6f, P[BODY_D]);
    }

    // the legs: claws out in front
    const float legReach = q.legsOut ? 10.0f : 7.5f;
    limb(-2, 4, -1.5f, legReach, 1.7f, P[BODY]);
    limb(4, 3, 5.5f, legReach - 0.5f, 1.5f, P[BODY]);
    for (const float lx : { -1.5f, 5.5f }) {
        const Pt f = T(lx, legReach + (lx > 0 ? -0.5f : 0.0f));
        c.set(ix(f.x + 1), ix(f.y + 1), P[EYE]);
        c.set(ix(f.x - 1), ix(f.y + 1), P[EYE]);
    }

    // the neck and the big head
    const float ht = q.head;
    const Pt headAt = turn(T(11.0f, -7.0f), T(6.0f, -2.0f), ht);
    auto H = [&](float x, float y) {
        return turn(Pt { headAt.x + x * K, headAt.y + y * K * flip }, headAt, q.rot + ht);
    };
    {
        const Pt n0 = T(5.0f, -2.0f), n1 = T(8.0f, -5.0f);
        c.limb(n0.x, n0.y, n1.x, n1.y, 3.0f, P[BODY]);
        c.limb(n1.x, n1.y, headAt.x, headAt.y, 2.8f, P[BODY]);
        c.limb(n0.x, n0.y + 1.5f * flip, n1.x + 0.5f, n1.y + 2.0f * flip, 1.4f, P[SKIN]);
    }
    // horns swept back over the neck
    for (int s = 0; s < 2; ++s) {
        const Pt h0 = H(-1.5f - s * 1.5f, -3.0f), h1 = H(-6.5f - s * 1.0f, -7.5f + s * 1.0f);
        c.limb(h0.x, h0.y, h1.x, h1.y, s == 0 ? 1.0f : 0.8f, P[s == 0 ? EYE : SKIN_D]);
    }
    c.disc(headAt.x, headAt.y, 4.6f, P[BODY]);
    // the snout and the lower jaw, which drops open to spit
    {
        const Pt s0 = H(2.0f, -0.5f), s1 = H(6.5f, 0.0f);
        c.limb(s0.x, s0.y, s1.x, s1.y, 2.6f, P[BODY]);
        const float open = q.jaw * 4.0f;
        const Pt j0 = H(1.0f, 2.5f), j1 = H(6.0f, 2.6f + open);
        if (q.jaw > 0.05f) {
            const Pt m0 = H(2.0f, 1.8f), m1 = H(7.5f, 1.5f), m2 = H(6.5f, 2.5f + open);
            c.triangle(m0.x, m0.y, m1.x, m1.y, m2.x, m2.y, P[PUPIL]);
        }
        c.limb(j0.x, j0.y, j1.x, j1.y, 1.3f, P[SKIN]);
        // a fang at the front of the upper jaw, the nostril on top
        const Pt fang = H(6.0f, 2.2f), nose = H(7.0f, -1.5f);
        c.set(ix(fang.x), ix(fang.y), P[EYE]);
        c.set(ix(nose.x), ix(nose.y), P[BODY_D]);
        if (q.fire > 0) {
            const Pt f = H(9.0f + q.fire * 2.0f, 1.5f + open * 0.5f);
            c.disc(f.x, f.y, 1.5f + q.fire * 2.0f, P[SKIN]);
            c.disc(f.x + 0.5f, f.y, 0.8f + q.fire * 1.2f, P[EYE]);
        }
    }
    // the eye: large and bright; shut in sleep, crossed when hurt or dead
    const Pt eye = H(1.0f, -1.6f);
    if (q.eyes == 1) {
        c.line(eye.x - 1.5f, eye.y + 0.5f, eye.x + 1.5f, eye.y + 0.5f, P[BODY_D]);
    } else if (q.eyes == 2) {
        crossEye(c, ix(eye.x - 0.5f), ix(eye.y - 0.5f), P[OUTLINE]);
    } else {
        c.disc(eye.x, eye.y, 1.6f, P[EYE]);
        c.set(ix(eye.x + 0.5f), ix(eye.y), P[OUTLINE]);
        c.set(ix(eye.x + 0.5f), ix(eye.y) - 1, P[OUTLINE]);
    }

    // the near wing, over the body; folded it lies along the back
    if (q.foldedWings) {
        const Pt r = T(1.0f, -4.0f), e = T(-5.0f, -7.5f), t = T(-11.0f, -1.0f), b = T(-4.0f, 1.0f);
        fill(c, { r, e, t, b }, P[ACC]);
        c.limb(r.x, r.y, e.x, e.y, 1.1f, P[BODY_D]);
        c.line(e.x, e.y, t.x, t.y, P[BODY_D]);
    } else {
        wing(c, P, Pt { q.cx + 2.0f, q.cy - 3.5f * flip }, q.wing, false, q.rot, pivot);
    }
}

inline void drawBabyDragon(Frame& fr, const std::string& file)
{
    Canvas& c = fr.c;
    const Colours& P = fr.p;
    const float ph = fr.phase();
    DragonPose q;
    q.tail = ph;
    if (has(file, "flying")) {
        // the wing beat: the wings drive down on the third frame, when the game gives the flap its sound
        q.wing = std::cos(2 * PI * static_cast<float>(fr.f - 2) / static_cast<float>(std::max(fr.n, 1)));
        q.cy += -q.wing * 1.0f;
        q.head = -0.05f * q.wing;
    } else if (has(file, "launching_fireballs")) {
        // the head draws back, then snaps forward with the jaws open on a ball of fire
        static const float head[4] = { -0.35f, -0.5f, 0.1f, 0.2f };
        static const float jaw[4] = { 0.0f, 0.3f, 1.0f, 0.8f };
        static const float fire[4] = { 0.0f, 0.2f, 0.8f, 1.0f };
        const int k = critter::pose(fr, 4);
        q.head = head[k];
        q.jaw = jaw[k];
        q.fire = fire[k];
        q.wing = k < 2 ? -0.6f : 0.4f;
        q.cx -= k < 2 ? 2.0f : 1.0f;
    } else if (has(file, "launch")) {
        // the climb: nose up, the wings driving hard
        q.rot = -1.05f;
        q.wing = std::cos(ph) * 0.8f;
        q.cx += 4.0f;
        q.cy += 1.0f;
        q.legsOut = true;
    } else if (has(file, "dive")) {
        // the wind-up curls the dragon up, wings drawn in; then it tips over and plunges head first
        const float k = fr.prog();
        q.rot = k * 1.45f;
        q.cx -= k * 4.0f;
        q.wing = k < 0.3f ? -1.0f : -0.2f - k;
        q.foldedWings = k < 0.2f;
        q.jaw = k > 0.6f ? 0.6f : 0.0f;
        q.head = 0.2f;
    } else if (has(file, "unconscious")) {
        // asleep on the floor, wings folded, the chest rising and falling
        q.cy = 31.5f + 1.0f;
        q.foldedWings = true;
        q.eyes = 1;
        q.head = 0.5f;
        q.breath = 0.5f + 0.5f * std::sin(ph);
        q.tail = 1.2f + 0.3f * std::sin(ph);
    } else if (has(file, "fall")) {
        // dead, tumbling down
        q.rot = ph * 0.5f + 0.6f;
        q.eyes = 2;
        q.jaw = 0.5f;
        q.wing = 0.8f + 0.2f * std::sin(ph * 2.0f);
    } else if (has(file, "dead")) {
        // on its back on the floor, legs up; the first frames still settle
        const float k = std::min(1.0f, fr.prog() * 2.0f);
        q.onBack = true;
        q.cy = 31.5f - (1.0f - k) * 3.0f + 1.0f;
        q.eyes = 2;
        q.jaw = 0.4f;
        q.legsOut = true;
        q.foldedWings = true;
        q.head = 0.3f;
        q.tail = 2.0f;
    } else {
        // hurt: thrown back, wings flung out, eyes crossed
        q.cy = 30.0f;
        q.cx += 1.0f;
        q.rot = -0.25f - 0.1f * static_cast<float>(fr.f % 2);
        q.head = -0.4f;
        q.jaw = 0.6f;
        q.eyes = 2;
        q.wing = -0.8f + 0.3f * static_cast<float>(fr.f % 2);
        q.cx -= static_cast<float>(fr.f % 2);
    }
    figure(c, P, q);
    c.outline();
}

} // namespace dragon

} // namespace art
