// SwarmCreatures: the final boss's floater and the seasonal pumpkin monster, painted frame by frame from the sheet's
// name. Both face right. The floater's sheets belong to the boss's palette group and use role colours only; the
// pumpkin has no group and is painted in its own pumpkin colours.
#pragma once

#include "Critters.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace art {

namespace swarm {

using critter::crossEye;
using critter::ix;

// ---- The floater: a fleshy eye-mouth the size of a fist, trailing a fan of green tendrils ----

inline void drawFloater(Frame& fr, const std::string& file)
{
    Canvas& c = fr.c;
    const Colours& P = fr.p;
    const bool attacking = has(file, "attack");
    const float a = fr.phase();
    // The body bobs a little; an attacking one shudders.
    const float cx = 9.0f + (attacking ? std::sin(a * 3) * 0.5f : 0.0f);
    const float cy = 8.0f + std::sin(a) * (attacking ? 0.4f : 0.8f);
    // Tendrils stream out behind (to the left), waving; pulled back straight when it lunges.
    for (int k = 0; k < 3; ++k) {
        const float spread = (static_cast<float>(k) - 1.0f) * (attacking ? 1.2f : 2.2f);
        const float wave = std::sin(a + static_cast<float>(k) * 2.1f) * (attacking ? 0.6f : 1.5f);
        const float len = attacking ? 7.5f : 6.0f;
        const Pt root { cx - 2.5f, cy + spread * 0.4f };
        const Pt mid { cx - 2.5f - len * 0.5f, cy + spread + wave };
        const Pt tip { cx - 2.5f - len, cy + spread * 1.4f - wave };
        c.line(root.x, root.y, mid.x, mid.y, P[k == 1 ? ACC : ACC_D]);
        c.line(mid.x, mid.y, tip.x, tip.y, P[k == 1 ? ACC_L : ACC]);
    }
    // The round body with a lit top.
    c.disc(cx, cy, 4.2f, P[BODY]);
    c.ellipse(cx - 0.8f, cy - 1.8f, 2.4f, 1.3f, P[BODY_L]);
    c.ellipse(cx + 0.3f, cy + 2.6f, 3.0f, 1.0f, P[BODY_D]);
    // One big pale eye on top; red and narrowed when it attacks.
    const float ex = cx + 0.8f, ey = cy - 1.0f;
    c.disc(ex, ey, attacking ? 1.6f : 2.0f, P[EYE]);
    c.rect(ix(ex + 0.4f), ix(ey - 0.5f), attacking ? 1 : 2, attacking ? 1 : 2, P[PUPIL]);
    // The mouth: a dark slit, or a gaping maw with fangs in the attack.
    if (attacking) {
        const float open = 1.6f + (std::sin(a * 2) + 1.0f) * 0.7f;
        c.ellipse(cx + 2.4f, cy + 1.6f, 2.0f, open, P[OUTLINE]);
        c.set(ix(cx + 1.6f), ix(cy + 1.6f - open + 0.8f), P[EYE]);
        c.set(ix(cx + 3.2f), ix(cy + 1.6f - open + 0.8f), P[EYE]);
        c.set(ix(cx + 2.4f), ix(cy + 1.6f + open - 0.8f), P[EYE]);
    } else {
        c.line(cx + 1.0f, cy + 2.0f, cx + 3.6f, cy + 1.4f, P[OUTLINE]);
    }
    c.outline(P[OUTLINE]);
}

// ---- The pumpkin monster: a ribbed pumpkin with a carved, glowing face, a curled stem and root feet ----

struct PumpkinColours {
    Rgba dark = rgb(150, 60, 10), mid = rgb(225, 110, 25), light = rgb(255, 170, 60);
    Rgba stem = rgb(70, 110, 40), stemDark = rgb(40, 70, 25), leaf = rgb(110, 160, 50);
    Rgba glow = rgb(255, 235, 110), glowHot = rgb(255, 255, 210), hollow = rgb(60, 20, 5);
};

struct PumpkinPose {
    float squash = 0; // flattened (positive) or stretched (negative)
    float lift = 0; // off the ground, in pixels
    float lean = 0; // the top tipped forward, in pixels
    float glow = 1; // how bright the carved face burns
    bool hurt = false;
    bool feetTucked = false;
};

inline void pumpkinFigure(Canvas& c, float cx, float ground, const PumpkinPose& p)
{
    const PumpkinColours k;
    const float rx = 8.0f * (1.0f + p.squash * 0.18f);
    const float ry = 6.5f * (1.0f - p.squash * 0.2f);
    const float bottom = ground - p.lift;
    const float cy = bottom - ry - 1.0f;
    // Root feet under the body.
    for (int s = -1; s <= 1; s += 2) {
        const float fx = cx + static_cast<float>(s) * 4.0f;
        if (p.feetTucked)
            c.line(fx, bottom - 1.0f, fx + static_cast<float>(s), bottom, k.stemDark);
        else {
            c.line(fx, bottom - 1.0f, fx + static_cast<float>(s) * 1.5f, bottom + 1.0f + p.lift * 0.3f, k.stemDark);
            c.set(ix(fx + static_cast<float>(s) * 2.0f), ix(bottom + 1.0f + p.lift * 0.3f), k.stem);
        }
    }
    // The body: three overlapping ribs, the outer ones darker.
    c.ellipse(cx - rx * 0.45f + p.lean * 0.3f, cy, rx * 0.6f, ry, k.dark);
    c.ellipse(cx + rx * 0.45f + p.lean * 0.3f, cy, rx * 0.6f, ry, k.dark);
    c.ellipse(cx + p.lean * 0.5f, cy, rx * 0.55f, ry + 0.3f, k.mid);
    c.ellipse(cx - rx * 0.55f + p.lean * 0.3f, cy - 0.5f, rx * 0.3f, ry * 0.75f, k.mid);
    c.ellipse(cx + rx * 0.55f + p.lean * 0.3f, cy - 0.5f, rx * 0.3f, ry * 0.75f, k.mid);
    c.ellipse(cx - 1.5f + p.lean * 0.5f, cy - ry * 0.55f, 2.5f, 1.2f, k.light);
    c.line(cx - rx * 0.2f + p.lean * 0.4f, cy - ry + 1, cx - rx * 0.25f + p.lean * 0.3f, cy + ry - 1, k.dark);
    c.line(cx + rx * 0.2f + p.lean * 0.6f, cy - ry + 1, cx + rx * 0.25f + p.lean * 0.5f, cy + ry - 1, k.dark);
    // The stem with a curled vine and a leaf.
    const float top = cy - ry + 0.5f;
    const float sx = cx + p.lean;
    c.rect(ix(sx - 0.5f), ix(top - 3.0f), 2, 3, k.stem);
    c.set(ix(sx + 0.5f), ix(top - 3.0f), k.stemDark);
    c.line(sx + 1.5f, top - 2.5f, sx + 3.5f, top - 3.5f, k.stemDark);
    c.set(ix(sx + 3.5f), ix(top - 2.5f), k.stemDark);
    c.ellipse(sx - 2.5f, top - 1.5f, 1.8f, 0.9f, k.leaf);
    // The carved face, looking right: triangle eyes and a jagged grin lit from inside.
    // Even a dim candle keeps the face readable; only a hurt pumpkin's goes nearly dark.
    const float burn = std::clamp(p.glow, 0.0f, 1.0f);
    const Rgba lit = mix(k.hollow, k.glow, p.hurt ? burn : 0.6f + 0.4f * burn);
    const Rgba hot = mix(k.hollow, k.glowHot, p.hurt ? burn : 0.6f + 0.4f * burn);
    const float fx = cx + 1.5f + p.lean * 0.6f;
    if (p.hurt) {
        crossEye(c, ix(fx - 2.5f), ix(cy - 2.5f), k.hollow);
        crossEye(c, ix(fx + 2.0f), ix(cy - 2.5f), k.hollow);
    } else {
        c.triangle(fx - 3.5f, cy - 1.0f, fx - 1.0f, cy - 1.0f, fx - 2.0f, cy - 3.8f, lit);
        c.triangle(fx + 1.0f, cy - 1.0f, fx + 3.5f, cy - 1.0f, fx + 2.5f, cy - 3.8f, lit);
        c.set(ix(fx - 2.0f), ix(cy - 2.0f), hot);
        c.set(ix(fx + 2.5f), ix(cy - 2.0f), hot);
    }
    const float my = cy + 1.5f;
    c.rect(ix(fx - 3.5f), ix(my), 8, 2, lit);
    for (int t = 0; t < 4; ++t) { // the teeth left standing in the grin
        const float tx = fx - 3.0f + static_cast<float>(t) * 2.0f;
        c.set(ix(tx), ix(t % 2 == 0 ? my : my + 1.0f), k.mid);
    }
    c.rect(ix(fx - 2.0f), ix(my + 0.5f), 4, 1, hot);
}

inline void drawPumpkin(Frame& fr, const std::string& file)
{
    Canvas& c = fr.c;
    const float cx = fr.w * 0.5f;
    // The body's bottom sits one pixel above the frame's bottom (the sheet's draw offset).
    const float ground = static_cast<float>(fr.h) - 2.0f;
    PumpkinPose p;
    const float a = fr.phase();
    if (has(file, "walk")) {
        // A hop: crouch, spring up stretched, float with the feet tucked, land squashed.
        const float t = fr.t();
        if (t < 0.2f) {
            p.squash = 0.6f * (t / 0.2f);
        } else if (t < 0.85f) {
            const float u = (t - 0.2f) / 0.65f;
            p.lift = std::sin(u * 3.14159f) * 7.0f;
            p.squash = u < 0.3f ? -0.5f : -0.15f;
            p.feetTucked = true;
            p.lean = 1.0f;
        } else {
            p.squash = 0.7f * (1.0f - (t - 0.85f) / 0.15f);
        }
        p.glow = 0.9f + 0.1f * std::sin(a * 2);
    } else if (has(file, "hurt")) {
        p.hurt = true;
        p.squash = 0.6f - 0.3f * fr.prog();
        p.lean = -1.5f;
        p.glow = 0.3f;
    } else {
        // Sitting and breathing, its face flickering like a candle.
        p.squash = 0.12f * std::sin(a);
        p.glow = 0.75f + 0.25f * std::sin(a * 3.0f + 1.0f) * std::sin(a * 2.0f);
    }
    pumpkinFigure(c, cx, ground, p);
    c.outline(rgb(40, 15, 5));
}

} // namespace swarm

} // namespace art
