// Chimera: the forest temple's boss, painted frame by frame from the sheet's name. A long, low lion-beast on four
// heavy legs: a tawny body with a pale belly, a dark shaggy mane round a broad head with cream ram's horns curling
// back, teal bat wings folded along its back and the stump of its snake tail at the rump (the snake itself is drawn
// segment by segment: the body scales and the snake head with its own sheets). Role colours only (the "black"
// palette of its group turns it into a grey beast with red wings). It faces right. The body sheets' frames stand the
// beast on their bottom row centred on the frame, the way the game places them on its box; the fire-attack sheet's
// last three frames put the mouth where the game lets the fire out (17, -11 and 21, -1 from the box's centre, 7.5
// pixels above the bottom row).
#pragma once

#include "Critters.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace art {

namespace chimera {

using critter::crossEye;
using critter::fill;
using critter::ix;
using critter::turn;

// The beast is laid out on a larger grid and drawn at this size (the parts keep their thickness), so that it fills
// the 48 x 25 box its hits land on.
constexpr float K = 0.8f;

struct BeastPose {
    float cx = 48, bottom = 95; // the centre of the feet line
    float rot = 0; // the whole figure turned about the body's centre (clockwise positive)
    float bob = 0; // the body raised (negative) or lowered
    float legPhase = 0; // the walk cycle
    float legSwing = 0; // how far the legs swing in the walk
    float crouch = 0; // 0 standing .. 1 pressed down for a leap
    float stretch = 0; // -1 legs tucked .. +1 legs flung out fore and aft (in the air)
    float headX = 0, headY = 0; // the head moved from its place (the lunge of the breath)
    float jaw = 0; // 0 closed .. 1 wide open
    float fire = 0; // the fire in the jaws, 0 .. 1
    float wing = 0; // 0 folded .. 1 half raised
    int eyes = 0; // 0 open, 1 shut, 2 crossed
};

inline void figure(Canvas& c, const Colours& P, const BeastPose& q)
{
    const float lift = q.crouch * 4.0f - q.bob;
    const Pt pivot { q.cx, q.bottom - 13.0f };
    auto T = [&](float x, float y) { return turn(Pt { q.cx + x * K, q.bottom + (y + lift) * K }, pivot, q.rot); };
    auto disc = [&](float x, float y, float r, Rgba col) {
        const Pt p = T(x, y);
        c.disc(p.x, p.y, r, col);
    };
    auto ellipse = [&](float x, float y, float rx, float ry, Rgba col) {
        const Pt p = T(x, y);
        c.ellipse(p.x, p.y, rx, ry, col);
    };
    auto limb = [&](float x0, float y0, float x1, float y1, float r, Rgba col) {
        const Pt a = T(x0, y0), b = T(x1, y1);
        c.limb(a.x, a.y, b.x, b.y, r, col);
    };

    // The legs: a hip or shoulder, a knee, a paw; the far pair darker, behind the body.
    auto leg = [&](float hipX, float phase, bool far, bool front) {
        const float swing = std::sin(q.legPhase + phase) * q.legSwing;
        const float raise = std::max(0.0f, std::cos(q.legPhase + phase)) * q.legSwing * 0.5f;
        const float fling = q.stretch * (front ? 6.0f : -6.0f);
        const float tuck = std::max(0.0f, -q.stretch) * 4.0f;
        const float hipY = -14.0f;
        const float pawX = hipX + swing + fling;
        const float pawY = -lift - raise - tuck + std::max(0.0f, q.stretch) * -2.0f;
        const float kneeX = (hipX + pawX) * 0.5f + (front ? -1.5f : 1.5f);
        const float kneeY = (hipY + pawY) * 0.5f;
        const Rgba col = P[far ? BODY_D : BODY];
        limb(hipX, hipY, kneeX, kneeY, front ? 2.4f : 2.8f, col);
        limb(kneeX, kneeY, pawX, pawY - 1.0f, 2.0f, col);
        ellipse(pawX + 1.0f, pawY - 1.0f, 2.6f, 1.6f, P[far ? BODY_D : BODY_L]);
        const Pt claw = T(pawX + 3.0f, pawY - 0.5f);
        c.set(ix(claw.x), ix(claw.y), P[EYE]);
    };
    leg(-10.0f, PI, true, false);
    leg(12.0f, 0.0f, true, true);

    // The wings folded along the back: bony fingers over a teal membrane, raised a little in the air.
    {
        const float w = q.wing;
        const Pt root = T(-1.0f, -26.0f);
        const Pt elbow = T(-8.0f, -36.0f - w * 6.0f);
        const Pt tip = T(-22.0f, -33.0f - w * 8.0f);
        const Pt back = T(-16.0f, -25.0f);
        fill(c, { root, elbow, tip, back }, P[ACC]);
        fill(c, { root, tip, back }, P[ACC_D]);
        c.limb(root.x, root.y, elbow.x, elbow.y, 1.1f, P[BODY_D]);
        c.line(elbow.x, elbow.y, tip.x, tip.y, P[BODY_D]);
        const Pt mid = T(-16.0f, -28.0f - w * 5.0f);
        c.line(elbow.x, elbow.y, mid.x, mid.y, P[ACC_L]);
    }

    // The stump of the snake tail at the rump.
    limb(-19.0f, -21.0f, -23.0f, -24.0f, 2.2f, P[ACC_D]);

    // The body: haunch, barrel and chest, the pale belly below, a darker stripe along the spine.
    disc(-12.0f, -19.0f, 7.5f, P[BODY]);
    ellipse(0.0f, -19.0f, 15.0f, 6.5f, P[BODY]);
    disc(11.0f, -20.0f, 7.5f, P[BODY]);
    ellipse(0.0f, -14.5f, 11.0f, 2.4f, P[BODY_L]);
    for (int i = 0; i < 6; ++i) {
        const Pt s = T(-14.0f + static_cast<float>(i) * 4.5f, -25.0f + (i == 0 ? 0.5f : 0.0f));
        c.set(ix(s.x), ix(s.y), P[BODY_D]);
        c.set(ix(s.x) + 1, ix(s.y), P[BODY_D]);
    }

    // The near legs over the body.
    leg(-13.0f, 0.0f, false, false);
    leg(10.0f, PI, false, true);

    // The mane: a ragged dark ring round the neck.
    const float hx = q.headX, hy = q.headY;
    disc(14.0f + hx * 0.4f, -25.0f + hy * 0.4f, 9.0f, P[BODY_D]);
    for (int i = 0; i < 10; ++i) {
        const float a = -3.0f + static_cast<float>(i) * 0.6f;
        const float r0 = 7.0f, r1 = 11.0f + static_cast<float>(i % 2) * 1.5f;
        const float bx = 14.0f + hx * 0.4f, by = -25.0f + hy * 0.4f;
        const Pt p0 = T(bx + std::cos(a) * r0 - 1.5f, by + std::sin(a) * r0);
        const Pt p1 = T(bx + std::cos(a) * r0 + 1.5f, by + std::sin(a) * r0);
        const Pt p2 = T(bx + std::cos(a) * r1, by + std::sin(a) * r1);
        c.triangle(p0.x, p0.y, p1.x, p1.y, p2.x, p2.y, P[BODY_D]);
    }

    // The head: a broad skull, the muzzle, the jaw that drops open to breathe fire.
    const float headCx = 21.0f + hx, headCy = -25.0f + hy;
    disc(headCx, headCy, 5.0f, P[BODY]);
    ellipse(headCx + 5.0f, headCy + 1.5f, 4.5f, 3.2f, P[BODY]);
    ellipse(headCx + 5.5f, headCy + 3.0f, 3.0f, 1.5f, P[BODY_L]);
    const float open = q.jaw * 4.5f;
    if (q.jaw > 0.05f) {
        const Pt m0 = T(headCx + 1.0f, headCy + 3.0f), m1 = T(headCx + 9.0f, headCy + 2.5f),
                 m2 = T(headCx + 8.0f, headCy + 4.0f + open);
        c.triangle(m0.x, m0.y, m1.x, m1.y, m2.x, m2.y, P[PUPIL]);
        const Pt fang = T(headCx + 7.5f, headCy + 3.5f);
        c.set(ix(fang.x), ix(fang.y), P[EYE]);
    }
    limb(headCx + 1.0f, headCy + 4.0f, headCx + 7.0f, headCy + 4.5f + open, 1.4f, P[BODY_L]);
    const Pt nose = T(headCx + 8.5f, headCy + 0.5f);
    c.set(ix(nose.x), ix(nose.y), P[OUTLINE]);
    c.set(ix(nose.x) - 1, ix(nose.y), P[OUTLINE]);
    // The horns: thick cream ram's horns curling back and down behind the eye.
    {
        Pt last = T(headCx + 0.5f, headCy - 4.0f);
        for (int i = 1; i <= 7; ++i) {
            const float a = -1.0f - static_cast<float>(i) * 0.6f;
            const float r = 7.0f - static_cast<float>(i) * 0.4f;
            const Pt p = T(headCx - 3.0f + std::cos(a) * r, headCy - 2.0f + std::sin(a) * r);
            c.limb(last.x, last.y, p.x, p.y, 2.0f - static_cast<float>(i) * 0.17f, P[i % 3 == 2 ? SKIN : EYE]);
            last = p;
        }
    }
    // The eye: a fierce yellow slit; shut, or crossed when hurt or dead.
    const Pt eye = T(headCx + 2.0f, headCy - 1.5f);
    if (q.eyes == 1) {
        c.line(eye.x - 1.5f, eye.y, eye.x + 1.0f, eye.y, P[OUTLINE]);
    } else if (q.eyes == 2) {
        crossEye(c, ix(eye.x - 0.5f), ix(eye.y - 0.5f), P[OUTLINE]);
    } else {
        c.rect(ix(eye.x) - 1, ix(eye.y) - 1, 3, 2, P[EYE]);
        c.set(ix(eye.x), ix(eye.y) - 1, P[PUPIL]);
        c.set(ix(eye.x), ix(eye.y), P[PUPIL]);
    }
    // The fire in the open jaws.
    if (q.fire > 0.0f) {
        const Pt f = T(headCx + 10.0f + q.fire * 2.0f, headCy + 3.0f + open * 0.6f);
        c.disc(f.x, f.y, 2.4f + q.fire * 2.4f, P[PUPIL]);
        c.disc(f.x - 0.5f, f.y, 1.8f + q.fire * 1.8f, P[SKIN]);
        c.disc(f.x - 1.0f, f.y, 0.8f + q.fire * 1.2f, P[EYE]);
    }
}

// The snake tail's pieces, facing right: a scaled body bead and the head.
inline void drawSnakeBody(Frame& fr)
{
    Canvas& c = fr.c;
    const Colours& P = fr.p;
    c.disc(2.5f, 2.5f, 2.2f, P[ACC]);
    c.set(1 + fr.f % 3, 1, P[ACC_L]);
    c.set(2, 4, P[ACC_D]);
    c.set(3, 4, P[ACC_D]);
    // a pale spot of its banded pattern, travelling down the tail from bead to bead
    c.set(3 - fr.f % 2, 3, P[EYE]);
    c.outline();
}

inline void drawSnakeHead(Frame& fr, const std::string& file)
{
    Canvas& c = fr.c;
    const Colours& P = fr.p;
    float jaw = 0, rot = 0, tongue = 0;
    int eyes = 0;
    if (has(file, "shoot")) {
        // the head rears back, then strikes with the jaws wide and a glob of venom leaving them
        static const float open[6] = { 0.2f, 0.5f, 1.0f, 1.0f, 0.7f, 0.3f };
        jaw = open[critter::pose(fr, 6)];
        rot = fr.f < 2 ? -0.25f : 0.1f;
    } else if (has(file, "hurt")) {
        jaw = 0.6f;
        rot = fr.f % 2 ? -0.35f : -0.2f;
        eyes = 2;
    } else if (has(file, "dead")) {
        jaw = 0.5f;
        rot = 0.2f + fr.prog() * 0.25f;
        eyes = 2;
    } else {
        // the tongue flicks out now and then
        tongue = (fr.f == 2 || fr.f == 3) ? 1.0f : 0.0f;
    }
    const Pt pivot { 8.0f, 8.0f };
    auto T = [&](float x, float y) { return turn(Pt { x - 1.0f, y }, pivot, rot); };
    // the neck's end, the skull, the snout
    const Pt neck = T(2.0f, 8.5f), skull = T(7.0f, 7.5f), snout = T(11.0f, 8.0f);
    c.limb(neck.x, neck.y, skull.x, skull.y, 2.8f, P[ACC]);
    c.disc(skull.x, skull.y, 3.8f, P[ACC]);
    c.ellipse(snout.x, snout.y, 3.2f, 2.2f, P[ACC]);
    // a pale throat and the hood's dark band
    const Pt throat = T(8.0f, 10.0f);
    c.ellipse(throat.x, throat.y, 3.0f, 1.2f, P[ACC_L]);
    const Pt band = T(4.5f, 6.0f);
    c.disc(band.x, band.y, 1.3f, P[ACC_D]);
    if (jaw > 0.05f) {
        const Pt m0 = T(8.0f, 8.5f), m1 = T(14.5f, 7.5f), m2 = T(14.0f, 9.0f + jaw * 4.0f);
        c.triangle(m0.x, m0.y, m1.x, m1.y, m2.x, m2.y, P[PUPIL]);
        const Pt fang = T(13.0f, 9.0f);
        c.set(ix(fang.x), ix(fang.y), P[EYE]);
        if (has(file, "shoot") && jaw > 0.9f) {
            const Pt glob = T(15.0f, 9.0f);
            c.disc(glob.x, glob.y, 1.4f, P[ACC_L]);
        }
    }
    if (tongue > 0.0f) {
        const Pt t0 = T(14.0f, 8.5f), t1 = T(15.5f, 8.5f);
        c.line(t0.x, t0.y, t1.x, t1.y, P[PUPIL]);
        c.set(ix(t1.x), ix(t1.y) - 1, P[PUPIL]);
        c.set(ix(t1.x), ix(t1.y) + 1, P[PUPIL]);
    }
    const Pt eye = T(9.0f, 6.0f);
    if (eyes == 2) {
        crossEye(c, ix(eye.x), ix(eye.y), P[OUTLINE]);
    } else {
        c.set(ix(eye.x), ix(eye.y), P[EYE]);
        c.set(ix(eye.x) + 1, ix(eye.y), P[PUPIL]);
    }
    c.outline();
}

inline void drawChimera(Frame& fr, const std::string& file)
{
    if (has(file, "snake_body"))
        return drawSnakeBody(fr);
    if (has(file, "snake_head"))
        return drawSnakeHead(fr, file);
    Canvas& c = fr.c;
    const Colours& P = fr.p;
    const float ph = fr.phase();
    BeastPose q;
    q.cx = static_cast<float>(fr.w) * 0.5f;
    q.bottom = static_cast<float>(fr.h) - 1.0f;
    if (has(file, "walk")) {
        q.legPhase = ph;
        q.legSwing = 4.0f;
        q.bob = std::fabs(std::sin(ph)) * 1.0f;
        q.headY = std::sin(ph * 2.0f) * 0.5f;
    } else if (has(file, "fire_attack")) {
        // rearing up with the breath drawn in, then the head thrust low and forward with the jaws wide and burning;
        // the last three frames put the mouth at the fire's offsets from the box's centre
        static const float headX[8] = { 0.0f, -1.5f, -3.0f, -4.5f, -6.0f, -7.75f, -2.75f, -2.75f };
        static const float headY[8] = { 0.0f, -1.0f, -2.0f, -2.5f, -2.0f, -1.1f, 11.4f, 11.4f };
        static const float jaw[8] = { 0.0f, 0.0f, 0.1f, 0.2f, 0.3f, 0.8f, 1.0f, 1.0f };
        static const float fire[8] = { 0.0f, 0.0f, 0.0f, 0.0f, 0.1f, 0.6f, 1.0f, 0.8f };
        const int k = critter::pose(fr, 8);
        q.headX = headX[k];
        q.headY = headY[k];
        q.jaw = jaw[k];
        q.fire = fire[k];
        q.crouch = k >= 6 ? 0.4f : 0.0f;
        q.wing = k >= 1 && k <= 4 ? 0.6f : 0.2f;
    } else if (has(file, "jump")) {
        // the push off, the tucked flight over the top, the forelegs reaching for the landing
        static const float stretch[4] = { 1.0f, -1.0f, 0.3f, 0.8f };
        static const float rot[4] = { -0.25f, 0.0f, 0.15f, 0.25f };
        const int k = critter::pose(fr, 4);
        q.stretch = stretch[k];
        q.rot = rot[k];
        q.wing = k == 1 ? 1.0f : 0.7f;
        q.bob = 3.0f;
    } else if (has(file, "hurt")) {
        q.rot = -0.2f - 0.08f * static_cast<float>(fr.f % 2);
        q.headY = -2.0f;
        q.jaw = 0.6f;
        q.eyes = 2;
        q.cx -= static_cast<float>(fr.f % 2);
        q.wing = 0.8f;
    } else if (has(file, "dead")) {
        // slumping onto its side: the legs give, the body tips and lies still
        const float k = std::min(1.0f, fr.prog() * 1.5f);
        q.crouch = k * 1.6f;
        q.rot = k * 0.35f;
        q.headY = k * 5.0f;
        q.headX = -k * 1.0f;
        q.jaw = 0.4f;
        q.eyes = 2;
        q.stretch = k * 0.5f;
    } else {
        // idle: a slow breath, the head turning a little, the wings twitching
        q.bob = std::sin(ph) * 0.6f;
        q.headY = std::sin(ph) * 0.7f;
        q.wing = std::max(0.0f, std::sin(ph * 2.0f)) * 0.15f;
        q.eyes = fr.f == 5 ? 1 : 0;
    }
    figure(c, P, q);
    c.outline();
}

} // namespace chimera

} // namespace art
