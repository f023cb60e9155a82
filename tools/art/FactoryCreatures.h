// FactoryCreatures: the machines of the factory floors, painted frame by frame from the sheet's name. The mini mech
// is a brass spider robot with a red lens, seen from the side (facing right) and, for its burrowing, from above in
// sixteen headings; the flying mech is a round steel bomb drone under a rotor with a hazard band and one red eye;
// the mech grunt is a teal samurai robot with a crested helmet and a long blade, painted facing left (the game
// mirrors it when it faces right) and with its palette group's role colours only.
#pragma once

#include "Critters.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace art {

namespace factory {

using critter::crossEye;
using critter::ix;
using critter::pose;

// A point turned by `angle` (radians, clockwise on screen) about (ox, oy) and moved to (px, py).
struct Turn {
    float ox, oy, px, py, c, s;
    Turn(float ox_, float oy_, float px_, float py_, float angle)
        : ox(ox_)
        , oy(oy_)
        , px(px_)
        , py(py_)
        , c(std::cos(angle))
        , s(std::sin(angle))
    {
    }
    Pt operator()(float x, float y) const
    {
        const float dx = x - ox, dy = y - oy;
        return { px + dx * c - dy * s, py + dx * s + dy * c };
    }
};

inline Rgba lensRed(int k)
{
    return k == 0 ? rgb(255, 70, 50) : k == 1 ? rgb(255, 200, 160) : rgb(150, 20, 20);
}
inline Rgba spark(int k)
{
    return k == 0 ? rgb(255, 250, 200) : k == 1 ? rgb(120, 230, 255) : rgb(60, 140, 255);
}
inline Rgba hazard(int k)
{
    return k == 0 ? rgb(250, 200, 40) : rgb(40, 36, 30);
}

// A small jagged bolt from a to b (for crackle and charge effects).
inline void zigzag(Canvas& c, float ax, float ay, float bx, float by, int seed, Rgba col)
{
    float x0 = ax, y0 = ay;
    for (int k = 1; k <= 3; ++k) {
        const float t = k / 3.0f;
        const float j = k == 3 ? 0.0f : (((seed * 7 + k * 13) % 5) - 2) * 0.8f;
        const float x1 = ax + (bx - ax) * t - (by - ay) * 0.15f * j;
        const float y1 = ay + (by - ay) * t + (bx - ax) * 0.15f * j;
        c.line(x0, y0, x1, y1, col);
        x0 = x1, y0 = y1;
    }
}

// ---- The mini mech: a brass dome on eight thin jointed legs with one red lens ----

struct SpiderPose {
    float step = 0; // walk phase, radians
    float crouch = 0; // 0 standing, 1 pressed flat
    float spread = 0; // legs thrown out (in the air)
    float lensGlow = 0; // 0 dim, 1 bright
    float squash = 1; // width of the dome seen turning (1 facing, -1 facing the other way)
    bool charged = false; // crackling with electricity
    bool dead = false;
};

// The side view, facing right, its feet on `ground`, drawn through the turn t (so it can climb and flip).
inline void spiderSide(Canvas& c, const Colours& P, float cx, float ground, const SpiderPose& s, const Turn& t)
{
    const float bodyY = ground - 6.0f + s.crouch * 2.5f - s.spread;
    // legs: four pairs, the far ones darker; each a thigh up to a knee and a shin down to the foot
    for (int side = 0; side < 2; ++side) {
        const Rgba col = side == 0 ? P[METAL_D] : P[METAL];
        for (int k = 0; k < 4; ++k) {
            const float hipX = cx - 3.0f + k * 2.0f;
            const float swing = std::sin(s.step + k * 1.57f + side * 3.14f);
            const float lift = std::max(0.0f, std::cos(s.step + k * 1.57f + side * 3.14f)) * 1.5f;
            const float reach = (k - 1.5f) * 5.0f + swing * 2.0f;
            const float footX = cx + reach * (1.0f + s.spread * 0.4f);
            const float footY = ground - 0.5f - lift + s.spread * 2.0f;
            const float kneeX = hipX + (footX - hipX) * 0.7f + (k < 2 ? -2.0f : 2.0f);
            const float kneeY = bodyY - 5.0f + s.crouch * 2.5f - s.spread * 0.5f;
            const Pt hip = t(hipX, bodyY), knee = t(kneeX, kneeY), foot = t(footX, footY);
            c.line(hip.x, hip.y, knee.x, knee.y, col);
            c.line(knee.x, knee.y, foot.x, foot.y, col);
            if (side == 1)
                c.set(ix(knee.x), ix(knee.y), P[METAL_L]);
        }
    }
    // the dome: a half disc of brass with a darker skirt and a light top
    const float w = std::max(0.35f, std::fabs(s.squash));
    for (int j = 0; j < 6; ++j) {
        const float half = std::sqrt(std::max(0.0f, 1.0f - (j / 6.0f) * (j / 6.0f))) * 5.5f * w;
        const Pt a = t(cx - half, bodyY - j), b = t(cx + half, bodyY - j);
        c.line(a.x, a.y, b.x, b.y, j == 0 ? P[BODY_D] : (j >= 4 ? P[BODY_L] : P[BODY]), 2);
    }
    const Pt skirtA = t(cx - 5.5f * w, bodyY + 1), skirtB = t(cx + 5.5f * w, bodyY + 1);
    c.line(skirtA.x, skirtA.y, skirtB.x, skirtB.y, P[ACC_D], 2);
    // the lens at the front, which slides round as the body turns
    const Pt lens = t(cx + 4.0f * s.squash, bodyY - 2.0f);
    if (s.dead) {
        crossEye(c, ix(lens.x) - 1, ix(lens.y) - 1, P[PUPIL]);
    } else {
        c.disc(lens.x, lens.y, 1.6f, lensRed(s.lensGlow > 0.5f ? 1 : 0));
        c.set(ix(lens.x), ix(lens.y), lensRed(s.lensGlow > 0.5f ? 0 : 2));
    }
    // the antenna
    const Pt a0 = t(cx - 1.5f * s.squash, bodyY - 6.0f), a1 = t(cx - 3.0f * s.squash, bodyY - 9.0f);
    c.line(a0.x, a0.y, a1.x, a1.y, P[METAL_D]);
    c.set(ix(a1.x), ix(a1.y), s.charged ? spark(1) : lensRed(0));
}

// Seen from above, heading `angle` (0 right, clockwise), centred on (cx, cy).
inline void spiderTop(Canvas& c, const Colours& P, float cx, float cy, float angle, float phase)
{
    const Turn t(0, 0, cx, cy, angle);
    for (int side = -1; side <= 1; side += 2)
        for (int k = 0; k < 4; ++k) {
            const float swing = std::sin(phase + k * 1.57f + (side > 0 ? 3.14f : 0.0f)) * 1.3f;
            const float along = (1.5f - k) * 2.4f;
            const Pt hip = t(along * 0.6f, side * 2.5f);
            const Pt knee = t(along + swing, side * 6.5f);
            const Pt foot = t(along * 1.3f + swing * 1.5f, side * 9.5f);
            c.line(hip.x, hip.y, knee.x, knee.y, P[METAL_D]);
            c.line(knee.x, knee.y, foot.x, foot.y, P[METAL]);
        }
    c.disc(cx, cy, 5.0f, P[BODY_D]);
    c.disc(cx, cy, 4.0f, P[BODY]);
    const Pt hi = t(-1.0f, -1.5f);
    c.disc(hi.x, hi.y, 1.6f, P[BODY_L]);
    const Pt lens = t(4.0f, 0.0f);
    c.disc(lens.x, lens.y, 1.4f, lensRed(0));
}

inline void drawMiniMech(Frame& fr, const std::string& file)
{
    Canvas& c = fr.c;
    const Colours& P = fr.p;
    if (has(file, "top_view")) {
        // 7 steps of the walk in each of 16 headings of 22.5 degrees, one heading a row
        const int sector = fr.f / 7, k = fr.f % 7;
        spiderTop(c, P, 12, 12, sector * 0.3926991f, k * 2 * PI / 7);
        c.outline();
        return;
    }
    if (has(file, "overlay")) {
        // a crackling ball of lightning round the body, hollow so the body shows through
        const float a = fr.phase();
        for (int k = 0; k < 5; ++k) {
            const float b = a * (k % 2 == 0 ? 1.0f : -1.0f) + k * 1.2566f;
            const float r0 = 5.0f + (fr.f + k) % 3, r1 = 9.0f + (fr.f * 3 + k) % 3;
            zigzag(c, 12 + std::cos(b) * r0, 12 + std::sin(b) * r0, 12 + std::cos(b + 0.5f) * r1,
                12 + std::sin(b + 0.5f) * r1, fr.f + k, spark(k % 3));
        }
        c.ring(12, 12, 8.0f + (fr.f % 2), 1.0f, withAlpha(spark(1), 160));
        c.ring(12, 12, 10.5f - (fr.f % 2), 1.0f, withAlpha(spark(2), 90));
        for (int k = 0; k < 4; ++k) { // loose sparks flicking off the ball
            const float b = a * 2.0f + k * 1.5708f;
            c.set(ix(12 + std::cos(b) * 6.5f), ix(12 + std::sin(b) * 6.5f), withAlpha(spark(0), 200));
        }
        return;
    }
    const float cx = 12.0f;
    const float ground = has(file, "flip") ? 16.0f : 23.0f;
    SpiderPose s;
    float angle = 0.0f; // the body's turn about its centre
    float sink = 0.0f; // how far it has gone down into the wall (flip sheets)
    if (has(file, "walk_side")) {
        s.step = fr.phase();
    } else if (has(file, "turnaround")) {
        // the lens slides from the front round to the back: it ends facing the other way
        s.squash = std::cos(fr.prog() * PI);
        s.step = fr.prog() * PI;
    } else if (has(file, "climb")) {
        // tips up from the floor onto a wall ahead
        angle = -fr.prog() * PI / 2;
        s.crouch = 0.5f;
    } else if (has(file, "flip_reverse")) {
        const float k = 1.0f - fr.prog();
        angle = k * PI;
        sink = k * 12.0f;
        s.crouch = 0.6f;
    } else if (has(file, "flip")) {
        angle = fr.prog() * PI;
        sink = fr.prog() * 12.0f;
        s.crouch = 0.6f;
    } else if (has(file, "charging")) {
        s.crouch = 0.8f;
        s.charged = true;
        s.lensGlow = fr.f % 2 == 0 ? 1.0f : 0.0f;
    } else if (has(file, "in_air")) {
        // 0 rising fast, 1 rising, 2 the top, 3 coming down with its legs reaching for the ground
        const int k = std::min(fr.f, 3);
        static const float spread[4] = { 0.2f, 1.0f, 1.6f, 0.8f };
        s.spread = spread[k];
        s.charged = true;
        s.lensGlow = 1.0f;
        angle = (k - 1.5f) * 0.15f;
    } else if (has(file, "death")) {
        // the legs fold under it, the dome sags and the lens goes out
        const float k = fr.prog();
        s.crouch = k * 1.4f;
        s.dead = k > 0.3f;
        s.step = 0.6f;
        angle = k * 0.35f;
    }
    const float pivotY = ground - 5.0f + sink;
    const Turn t(cx, ground - 5.0f, cx, pivotY, angle);
    spiderSide(c, P, cx, ground, s, t);
    if (s.charged) {
        for (int k = 0; k < 3; ++k) {
            const float b = fr.phase() + k * 2.1f;
            zigzag(c, cx + std::cos(b) * 3, pivotY - 2 + std::sin(b) * 2, cx + std::cos(b) * 9,
                pivotY - 3 + std::sin(b) * 5, fr.f + k, spark(k % 2));
        }
    }
    if (has(file, "death") && fr.f >= 2 && fr.f < fr.n - 1) { // sparks fly as it dies
        const float b = fr.f * 1.7f;
        zigzag(c, cx, ground - 6, cx + std::cos(b) * 7, ground - 10 - fr.f, fr.f, spark(fr.f % 3));
    }
    c.outline();
}

// ---- The flying mech: a steel bomb drone under a rotor, a hazard band round its middle, one red eye ----

inline void drawFlyingMech(Frame& fr, const std::string& file)
{
    Canvas& c = fr.c;
    const Colours& P = fr.p;
    const bool alert = has(file, "alert");
    const bool detonating = has(file, "detonating");
    const float a = fr.phase();
    const float cx = 16.0f, cy = 17.0f + std::sin(a) * 0.8f;
    // the rotor: a mast and blades seen turning (faster when alert)
    const float spin = std::cos(a * (alert || detonating ? 2.0f : 1.0f));
    c.line(cx, cy - 7, cx, cy - 10, P[METAL_D]);
    const float blade = 2.0f + 7.0f * std::fabs(spin);
    c.line(cx - blade, cy - 11, cx + blade, cy - 11, P[METAL_L]);
    c.line(cx - blade * 0.6f, cy - 11, cx + blade * 0.6f, cy - 11, P[METAL], 1);
    c.rect(ix(cx - 1), ix(cy - 12), 3, 2, P[METAL_D]);
    // side fins
    c.triangle(cx - 6, cy - 1, cx - 10, cy + 3, cx - 6, cy + 4, P[METAL_D]);
    c.triangle(cx + 6, cy - 1, cx + 10, cy + 3, cx + 6, cy + 4, P[METAL_D]);
    // the sphere
    const bool flash = detonating && fr.f % 2 == 0;
    c.disc(cx, cy, 7.0f, flash ? lensRed(0) : P[METAL_D]);
    c.disc(cx - 0.5f, cy - 0.5f, 6.0f, flash ? lensRed(1) : P[METAL]);
    c.disc(cx - 2.5f, cy - 3.0f, 2.0f, P[METAL_L]);
    // the hazard band, stripes sliding as it turns
    for (int x = -6; x <= 6; ++x) {
        const int stripe = ((x + 20 + fr.f) / 2) % 2;
        c.set(ix(cx + x), ix(cy + 2), hazard(stripe));
        c.set(ix(cx + x), ix(cy + 3), hazard(stripe));
    }
    // the eye
    const bool bright = alert || detonating || fr.f % 3 == 0;
    c.disc(cx, cy - 1.0f, 2.6f, rgb(30, 20, 24));
    c.disc(cx, cy - 1.0f, 1.8f, lensRed(bright ? 0 : 2));
    if (bright)
        c.set(ix(cx - 1), ix(cy - 2), lensRed(1));
    // a thruster nozzle under it with a small flame
    c.rect(ix(cx - 1.5f), ix(cy + 6), 4, 2, P[METAL_D]);
    if (fr.f % 2 == 0 || alert)
        c.set(ix(cx), ix(cy + 8), rgb(255, 180, 60));
    c.outline();
    if (detonating || (alert && fr.f % 2 == 0)) {
        // the warning light on the mast blinks and, primed, throws sparks
        c.disc(cx, cy - 13, 1.5f, lensRed(detonating && fr.f % 2 == 1 ? 1 : 0));
        if (detonating)
            for (int k = 0; k < 2; ++k) {
                const float b = a + k * 3.1f;
                zigzag(c, cx + std::cos(b) * 8, cy + std::sin(b) * 8, cx + std::cos(b) * 13, cy + std::sin(b) * 12,
                    fr.f + k, spark(k));
            }
    }
}

// ---- The mech grunt: a samurai robot with a crested helmet, shoulder plates and a long blade ----
// Painted facing left: "forward" is towards smaller x. Role colours only (palette group robo_samurai).

struct GruntPose {
    float bob = 0;
    float lean = 0; // forward lean of the torso, pixels
    float stride = 0; // walk phase, radians (0 standing)
    float swordAngle = 2.6f; // the blade's direction, radians, 0 pointing forward, turning up over the head
    float swordLen = 18; // its length as seen (foreshortened while spinning)
    bool armsOut = false; // the spin: arms held out to the sides
    int visor = 1; // 0 dark, 1 lit, 2 hurt
    float hover = 0; // lifted off the ground (spinning)
};

inline void gruntFigure(Canvas& c, const Colours& P, float cx, float ground, const GruntPose& g)
{
    const float fwd = -1.0f; // facing left
    const float hipY = ground - 10.0f - g.hover + g.bob;
    const float chestY = hipY - 9.0f;
    const float tx = cx + fwd * g.lean;
    // legs: armoured shins with wide feet; the back leg darker
    for (int s = 0; s < 2; ++s) {
        const float ph = g.stride + s * PI;
        const float swing = g.stride == 0 ? (s == 0 ? 2.5f : -2.5f) : std::sin(ph) * 4.0f;
        const float lift = g.stride == 0 ? 0.0f : std::max(0.0f, std::cos(ph)) * 2.0f;
        const float footX = cx + fwd * swing;
        const float footY = ground - 1.0f - lift - g.hover * 0.6f;
        const Rgba col = s == 0 ? P[BODY_D] : P[BODY];
        c.limb(cx + fwd * swing * 0.4f, hipY, footX, footY - 2, 1.8f, col);
        c.rect(ix(footX - 3), ix(footY - 1), 6, 2, P[METAL_D]);
    }
    // the skirt of plates
    c.triangle(tx - 6, hipY - 2, tx + 6, hipY - 2, tx, hipY + 4, P[ACC_D]);
    c.rect(ix(tx - 6), ix(hipY - 3), 12, 3, P[ACC]);
    // the torso: a broad chest plate narrowing to the waist
    c.triangle(tx - 7, chestY - 2, tx + 7, chestY - 2, tx, hipY, P[BODY]);
    c.rect(ix(tx - 7), ix(chestY - 4), 14, 4, P[BODY]);
    c.line(tx - 5, chestY - 3, tx + 5, chestY - 3, P[BODY_L]);
    c.rect(ix(tx - 1), ix(chestY - 1), 3, 3, P[GLOW]); // the core
    // the helmet with its visor and crest
    const float hx = tx + fwd * 1.0f, hy = chestY - 8.0f;
    c.disc(hx, hy, 4.5f, P[BODY_D]);
    c.rect(ix(hx - 4), ix(hy - 1), 9, 4, P[BODY]);
    c.rect(ix(hx - 6), ix(hy + 2), 13, 2, P[ACC]); // the helmet's brim
    const Rgba visorCol = g.visor == 1 ? P[GLOW] : P[PUPIL];
    if (g.visor == 2)
        crossEye(c, ix(hx + fwd * 2) - 1, ix(hy), P[PUPIL]);
    else
        c.line(hx + fwd * 1, hy, hx + fwd * 4, hy, visorCol);
    c.triangle(hx - 1, hy - 4, hx + 1, hy - 4, hx - 6, hy - 10, P[METAL_L]); // the crest horns
    c.triangle(hx - 1, hy - 4, hx + 1, hy - 4, hx + 6, hy - 10, P[METAL_L]);
    // shoulder plates
    c.rect(ix(tx - 10), ix(chestY - 4), 4, 6, P[ACC]);
    c.rect(ix(tx + 6), ix(chestY - 4), 4, 6, P[ACC_D]);
    // the sword arm and the blade
    const float handX = g.armsOut ? tx + fwd * 11 : tx + fwd * 7;
    const float handY = g.armsOut ? chestY - 1 : chestY + 3;
    c.limb(tx + fwd * 6, chestY - 2, handX, handY, 1.3f, P[BODY_D]);
    if (g.armsOut)
        c.limb(tx - fwd * 6, chestY - 2, tx - fwd * 11, chestY - 1, 1.3f, P[BODY_D]);
    const float bx = handX + fwd * std::cos(g.swordAngle) * g.swordLen;
    const float by = handY - std::sin(g.swordAngle) * g.swordLen;
    c.line(handX, handY, bx, by, P[METAL_L], 2);
    c.line(handX, handY, handX + (bx - handX) * 0.2f, handY + (by - handY) * 0.2f, P[ACC_D], 2); // the grip
    c.rect(ix(handX - 1), ix(handY - 1), 3, 3, P[METAL]); // the guard
}

inline void drawMechGrunt(Frame& fr, const std::string& file)
{
    Canvas& c = fr.c;
    const Colours& P = fr.p;
    const float cx = fr.w * 0.5f, ground = fr.h - 1.0f;
    GruntPose g;
    g.swordAngle = -0.5f; // held low, pointing forward and down
    g.swordLen = 16;
    if (has(file, "walk")) {
        g.stride = fr.phase();
        g.bob = std::fabs(std::sin(fr.phase())) > 0.7f ? -1.0f : 0.0f;
        g.lean = 1.5f;
    } else if (has(file, "idle")) {
        const float a = fr.phase();
        g.bob = std::cos(a) > 0 ? 0.0f : 1.0f;
        g.visor = std::cos(a) > 0.9f ? 0 : 1;
    } else if (has(file, "hurt")) {
        g.visor = 2;
        g.lean = -2.0f - fr.f;
        g.swordAngle = -0.9f;
    } else if (has(file, "windup")) {
        // the blade swings up and back over the shoulder, the body coiling
        const float k = fr.prog();
        g.swordAngle = -0.5f + k * 3.6f;
        g.lean = -2.0f * k;
        g.bob = k * 1.5f;
    } else if (has(file, "wind_down")) {
        const float k = fr.prog();
        g.armsOut = k < 0.4f;
        g.swordAngle = k < 0.4f ? 0.0f : -0.5f * k;
        g.hover = (1 - k) * 3;
        g.lean = 1.0f * k;
    } else if (has(file, "spin")) {
        // a whirling top: arms out, the blade turning round it seen edge on
        const float a = fr.phase();
        g.armsOut = true;
        g.hover = 3;
        g.swordAngle = 0.0f;
        g.swordLen = 20.0f * std::cos(a);
        // the blur of the turn
        for (int k = 0; k < 3; ++k) {
            const float r = 21.0f - k * 2.0f;
            const float from = a + k * 0.6f;
            for (int s = 0; s < 8; ++s) {
                const float b = from + s * 0.12f;
                c.set(ix(cx + std::cos(b) * r), ix(ground - 22 + std::sin(b) * 3.0f), P[k == 0 ? METAL_L : METAL]);
            }
        }
    } else if (has(file, "death")) {
        // it topples forward and breaks apart: the helmet rolls off, the blade falls flat
        const float k = fr.prog();
        const float y = ground - 4;
        c.rect(ix(cx - 10 + k * 2), ix(y - 4 + k * 2), 16, 6 - ix(k * 2), P[BODY]);
        c.rect(ix(cx - 10 + k * 2), ix(y + 1), 16, 2, P[BODY_D]);
        c.rect(ix(cx + 4), ix(y - 2), 4, 5, P[ACC]);
        c.line(cx - 18, ground - 1, cx + 2, ground - 1, P[METAL_L]);
        const float hx = cx - 14 - k * 6, hy = ground - 4 - (1 - k) * 10;
        c.disc(hx, hy, 4.0f, P[BODY_D]);
        c.rect(ix(hx - 5), ix(hy + 1), 10, 2, P[ACC]);
        c.triangle(hx - 1, hy - 3, hx + 1, hy - 3, hx - 5, hy - 8, P[METAL_L]);
        crossEye(c, ix(hx - 2), ix(hy - 1), P[PUPIL]);
        if (fr.f > 0 && fr.f < fr.n - 1) {
            c.set(ix(cx + 2 + fr.f), ix(y - 8 - fr.f), P[GLOW]);
            c.set(ix(cx - 2), ix(y - 6 - fr.f * 2), P[GLOW]);
        }
        c.outline();
        return;
    }
    gruntFigure(c, P, cx, ground, g);
    c.outline();
}

} // namespace factory

} // namespace art
