// Abomination: the catacombs' crawling mass of flesh, painted frame by frame from the sheet's name. A heaving mound
// of raw rose flesh taller than a knight, lumped and humped, with a row of bone spikes along its back, a torn flank
// where its ribs show, green veins and pustules, a great vertical maw ringed with bone teeth at its front, one big
// yellow eye over it and smaller ones strewn across the mass, and a fringe of stubby tentacle feet it drags itself on.
// It faces right and stands on the bottom of its 48 x 48 frame (the game draws the frame 16 pixels above the body's
// centre). Its tendrils' links (8 x 8, pointing up: the tip side is the top of the frame) and its gore balls (16 x
// 16) are painted here too. Role colours only: the palette group "abomination" swaps them ("evil" in hard mode).
#pragma once

#include "Critters.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

namespace art {

namespace abomination {

using critter::crossEye;
using critter::ix;

struct MassPose {
    float cx = 23; // the mass's middle
    float ground = 47.5f; // the row its underside rests on
    float height = 30; // from the ground to the top of the main mass
    float half = 17; // half its width
    float lean = 0; // the top's shift forward (right) of the base
    float maw = 0.2f; // 0 shut, 1 gaping
    int eyes = 0; // 0 open, 1 shut, 2 crossed
    float look = 0; // the pupils' lift: 0 ahead, 1 rolled up
    float feet = 0; // phase of the feet's crawl
    float dangle = 0; // feet hanging below a lifted body, in pixels
    float glow = 0; // the chant's glow, 0 to 1
    float swell = 0; // the pulse of the pustules, 0 to 1
    float flat = 0; // collapsed into a puddle, 0 to 1
    float phase = 0; // the frame's phase, for the chant's motes
};

// One eye: a sclera, an iris turned toward the front (lifted by look), a dark pupil; shut or crossed when asked.
inline void eye(Canvas& c, const Colours& P, float x, float y, float r, const MassPose& q)
{
    if (q.eyes == 1) {
        c.line(x - r, y, x + r, y, P[BODY_D]);
        return;
    }
    c.disc(x, y, r, P[q.glow > 0.5f ? GLOW : EYE]);
    if (q.eyes == 2) {
        crossEye(c, ix(x - 0.5f), ix(y - 0.5f), P[OUTLINE]);
        return;
    }
    const float ir = std::max(r * 0.55f, 0.8f);
    const float ex = x + r * 0.3f;
    const float ey = y - q.look * r * 0.45f;
    c.disc(ex, ey, ir, P[PUPIL]);
    c.set(ix(ex + 0.2f), ix(ey), P[OUTLINE]);
}

// A stubby tentacle foot from its root on the mass to its tip on the ground (or hanging below a lifted body).
inline void foot(Canvas& c, const Colours& P, float rx, float ry, float tx, float ty, float r, Rgba col)
{
    const float mx = (rx + tx) * 0.5f + (tx - rx) * 0.15f, my = (ry + ty) * 0.5f + 1.0f;
    c.limb(rx, ry, mx, my, r, col);
    c.limb(mx, my, tx, ty, r * 0.65f, col);
    c.set(ix(tx), ix(ty), P[BODY_D]);
}

// A tendril sprouting from the top of the mass: a tapering rope of flesh that sways, ending in a bone hook.
inline void sprout(Canvas& c, const Colours& P, float x, float y, float len, float angle, float sway)
{
    float px = x, py = y;
    const int n = 4;
    for (int i = 1; i <= n; ++i) {
        const float k = static_cast<float>(i) / static_cast<float>(n);
        const float a = angle + sway * k * k;
        const float nx = px + std::sin(a) * len / static_cast<float>(n);
        const float ny = py - std::cos(a) * len / static_cast<float>(n);
        c.limb(px, py, nx, ny, 2.2f - 1.3f * k, P[BODY]);
        px = nx;
        py = ny;
    }
    const float a = angle + sway;
    c.line(px, py, px + std::cos(a) * 1.8f, py + std::sin(a) * 1.8f - 0.5f, P[SKIN]);
}

inline void mass(Canvas& c, const Colours& P, const MassPose& q)
{
    const float H = q.height * (1.0f - 0.62f * q.flat);
    const float W = q.half * (1.0f + 0.3f * q.flat);
    const float g = q.ground;
    const float lean = q.lean;
    // At a height k (0 ground .. 1 top) the mass leans by lean x k.
    auto X = [&](float dx, float k) { return q.cx + dx + lean * k; };
    auto Y = [&](float k) { return g - H * k; };

    // The feet behind the body, then the puddle of a collapsed body.
    for (int i = 0; i < 2; ++i) {
        const float s = std::sin(q.feet + static_cast<float>(i) * 2.1f);
        const float rx = X(-W * (0.6f - 0.35f * static_cast<float>(i)), 0.1f);
        foot(c, P, rx, Y(0.2f), rx - 6.0f + s * 2.0f, g - 0.5f + q.dangle * (0.8f + 0.2f * s), 2.2f, P[BODY_D]);
    }
    if (q.flat > 0)
        c.ellipse(q.cx, g - 1.0f, W + 5.0f * q.flat, 1.5f + 1.5f * q.flat, P[BODY_D]);

    // The tendrils sprouting from its top, swaying (drawn first: the mass hides their roots).
    if (q.flat < 0.6f) {
        const float grow = 1.0f - q.flat / 0.6f;
        sprout(c, P, X(-W * 0.45f, 0.9f), Y(0.86f), 12.0f * grow, -0.95f, 0.5f * std::sin(q.feet + 4.0f) - 0.2f);
        sprout(c, P, X(-W * 0.1f, 1.0f), Y(0.98f), 13.0f * grow, -0.25f, 0.6f * std::sin(q.feet + 0.5f));
        sprout(c, P, X(W * 0.2f, 1.0f), Y(0.96f), 11.0f * grow, 0.35f, 0.6f * std::sin(q.feet + 2.0f) + 0.2f);
    }

    // The mass: a broad mound, a hump at the back, a lobe in front that carries the maw and a low lobe behind.
    c.ellipse(X(0, 0.45f), Y(0.45f), W, H * 0.47f, P[BODY]);
    c.disc(X(-W * 0.3f, 0.8f), Y(0.76f), H * 0.3f, P[BODY]);
    c.disc(X(W * 0.42f, 0.62f), Y(0.62f), H * 0.33f, P[BODY]);
    c.disc(X(-W * 0.64f, 0.3f), Y(0.3f), H * 0.27f, P[BODY]);
    // Bone spikes along the back, curved backward.
    for (int i = 0; i < 3; ++i) {
        const float k = static_cast<float>(i);
        const float bx = X(-W * (0.85f - 0.3f * k), 0.8f);
        const float by = Y(0.5f + 0.2f * k) - H * 0.16f;
        const float len = (5.0f - std::fabs(k - 1.0f)) * (1.0f - 0.6f * q.flat);
        c.triangle(bx - 1.8f, by + 2.5f, bx + 1.8f, by + 2.5f, bx - 2.0f, by - len, P[SKIN]);
        c.line(bx + 0.3f, by + 1.5f, bx - 1.4f, by - len + 1.5f, P[SKIN_D]);
    }
    // The dark belly along the ground.
    c.ellipse(X(0, 0.05f), g - 2.0f, W * 0.9f, 2.4f, P[BODY_D]);

    // The torn flank: a raw wound with three arched ribs across it.
    const float wx = X(-W * 0.32f, 0.45f), wy = Y(0.42f);
    c.ellipse(wx, wy, 6.0f + q.flat, 5.0f - q.flat, P[PUPIL]);
    for (int i = 0; i < 3; ++i) {
        const float rx = wx - 3.6f + static_cast<float>(i) * 3.4f;
        c.limb(rx - 0.5f, wy - 4.0f, rx + 0.8f, wy - 1.0f, 0.55f, P[SKIN]);
        c.limb(rx + 0.8f, wy - 1.0f, rx + 0.2f, wy + 3.5f, 0.55f, P[SKIN]);
    }

    // Veins and pustules.
    c.line(X(-W * 0.8f, 0.55f), Y(0.6f), X(-W * 0.55f, 0.75f), Y(0.8f), P[ACC_D]);
    c.line(X(-W * 0.55f, 0.75f), Y(0.8f), X(-W * 0.1f, 0.85f), Y(0.9f), P[ACC_D]);
    c.line(X(W * 0.0f, 0.25f), Y(0.12f), X(W * 0.12f, 0.45f), Y(0.4f), P[ACC_D]);
    c.line(X(W * 0.12f, 0.45f), Y(0.4f), X(W * 0.0f, 0.6f), Y(0.62f), P[ACC_D]);
    const float pr = 1.3f + 0.7f * q.swell;
    for (const auto& [dx, k] : { std::pair { -0.72f, 0.66f }, std::pair { 0.05f, 0.25f }, std::pair { -0.1f, 0.7f } }) {
        c.disc(X(W * dx, k), Y(k), pr, P[ACC]);
        c.set(ix(X(W * dx, k) - 0.3f), ix(Y(k) - 0.5f), P[ACC_L]);
    }

    // The maw: a wide gash low in the front lobe, bone fangs above and below, its red throat; it drools.
    const float mx = X(W * 0.6f, 0.35f), my = Y(0.36f);
    const float open = q.maw;
    const float mrx = 4.5f + 1.5f * open, mry = 1.2f + 4.0f * open;
    c.ellipse(mx, my, mrx + 0.8f, mry + 0.8f, P[OUTLINE]);
    c.ellipse(mx, my, mrx, mry, P[PUPIL]);
    const int fangs = 4;
    for (int i = 0; i < fangs; ++i) {
        const float fx = mx - mrx + 1.2f + static_cast<float>(i) * (2.0f * mrx - 2.4f) / static_cast<float>(fangs - 1);
        const float len = 1.6f + 1.4f * open * (i % 2 == 0 ? 1.0f : 0.7f);
        c.triangle(fx - 1.0f, my - mry - 0.5f, fx + 1.0f, my - mry - 0.5f, fx, my - mry + len, P[SKIN]);
        if (i > 0 && i < fangs)
            c.triangle(fx - 1.5f - 0.9f, my + mry + 0.5f, fx - 1.5f + 0.9f, my + mry + 0.5f, fx - 1.5f,
                my + mry - len * 0.8f, P[SKIN]);
    }
    if (open > 0.4f)
        c.line(mx + 1.0f, my + mry, mx + 1.5f, my + mry + 2.0f + 2.0f * open, P[ACC_L]);

    // The eyes: one big one over the maw with a cluster round it, the rest strewn over the mass.
    eye(c, P, X(W * 0.4f, 0.85f), Y(0.8f), 3.8f * (1.0f - 0.3f * q.flat), q);
    eye(c, P, X(W * 0.05f, 0.95f), Y(0.95f), 2.2f, q);
    eye(c, P, X(W * 0.78f, 0.75f), Y(0.72f), 1.7f, q);
    eye(c, P, X(W * 0.12f, 0.62f), Y(0.62f), 1.6f, q);
    eye(c, P, X(-W * 0.8f, 0.32f), Y(0.36f), 1.5f, q);

    // The feet in front, over the body.
    for (int i = 0; i < 3; ++i) {
        const float s = std::sin(q.feet + 1.0f + static_cast<float>(i) * 2.3f);
        const float rx = X(W * (-0.25f + 0.38f * static_cast<float>(i)), 0.1f);
        const float reach = 3.0f + 2.5f * static_cast<float>(i);
        foot(c, P, rx, Y(0.16f), rx + reach + s * 2.5f, g - 0.5f + q.dangle * (0.7f + 0.3f * s), 2.3f, P[BODY]);
    }

    // The chant: motes of light rising round the mass.
    if (q.glow > 0) {
        for (int i = 0; i < 6; ++i) {
            const float a = q.phase + static_cast<float>(i) * 1.05f;
            const float rise = std::fmod(static_cast<float>(i) * 0.37f + q.phase / (2 * PI), 1.0f);
            const float px = q.cx + std::cos(a) * (W + 3.0f);
            const float py = g - 4.0f - rise * (H + 10.0f);
            c.disc(px, py, 0.9f + 0.5f * (1.0f - rise), P[GLOW]);
        }
    }
}

inline void drawAbomination(Frame& fr, const std::string& file)
{
    Canvas& c = fr.c;
    const Colours& P = fr.p;
    const float ph = fr.phase();
    MassPose q;
    q.phase = ph;
    if (has(file, "walk")) {
        // a lurch forward on each step: the top leans out, the mass squashes as it lands, the feet crawl
        q.lean = 1.5f + 1.5f * std::sin(ph);
        q.height = 30.0f - 1.5f * std::cos(2 * ph);
        q.half = 17.0f + 0.8f * std::cos(2 * ph);
        q.cx += std::sin(ph) * 0.8f;
        q.feet = ph * 2.0f;
        q.maw = 0.35f + 0.15f * std::sin(ph);
        q.swell = 0.5f + 0.5f * std::sin(ph);
    } else if (has(file, "chant")) {
        // reared up, the maw open to the sky, the eyes rolled back and glowing, motes rising
        q.height = 33.0f + std::sin(ph);
        q.half = 15.5f;
        q.lean = -1.0f;
        q.maw = 0.8f + 0.2f * std::sin(ph * 2.0f);
        q.look = 1.0f;
        q.glow = 1.0f;
        q.swell = 0.5f + 0.5f * std::sin(ph * 2.0f);
        q.feet = ph;
    } else if (has(file, "hurt")) {
        // flinching: squashed and thrown back, the maw gaping in a scream, the eyes crossed
        q.height = 26.0f;
        q.half = 19.0f;
        q.lean = -3.0f;
        q.maw = 1.0f;
        q.eyes = 2;
        q.swell = 1.0f;
    } else if (has(file, "float")) {
        // hauled up on its tendrils: lifted off the ground, the feet hanging and groping
        q.ground = 40.0f;
        q.height = 29.0f + 0.8f * std::sin(ph);
        q.half = 16.0f;
        q.dangle = 5.0f;
        q.feet = ph;
        q.maw = 0.3f + 0.2f * std::sin(ph);
        q.look = 0.3f;
    } else if (has(file, "dead")) {
        // it sags and spreads into a heap of flesh, the ribs sticking out of the puddle
        const float k = fr.prog();
        q.flat = k;
        q.maw = 0.9f - 0.5f * k;
        q.eyes = k > 0.3f ? 2 : 1;
        q.lean = -2.0f * k;
    } else {
        // idle: the mass heaves with its breath, the pustules throb, the eyes blink once a cycle
        q.height = 30.0f + 0.8f * std::sin(ph);
        q.half = 17.0f - 0.4f * std::sin(ph);
        q.feet = ph;
        q.maw = 0.2f + 0.15f * (0.5f + 0.5f * std::sin(ph));
        q.swell = 0.5f + 0.5f * std::sin(ph * 2.0f);
        q.eyes = fr.f == std::max(fr.n - 2, 0) ? 1 : 0;
    }
    mass(c, P, q);
    c.outline();
}

// A link of a tendril, pointing up: a ribbed rope of flesh reaching past the frame's top and bottom so that the links
// overlap into one strand. A pulse swells it on the middle frames; the last frame is its rest.
inline void link(Canvas& c, const Colours& P, float t)
{
    const float bulge = std::sin(PI * t);
    // Never the frame's full width: a column stays clear beside the outline.
    const float r = 2.0f + 0.45f * bulge;
    c.limb(4.0f, -2.0f, 4.0f, 10.0f, r, P[BODY]);
    c.line(4.0f - r + 0.5f, 5.0f, 4.0f + r - 0.5f, 5.0f, P[BODY_D]);
    c.set(3, 7, P[ACC_D]);
    if (bulge > 0.3f)
        c.disc(4.2f, 3.0f, bulge * 1.1f, P[BODY_L]);
}

// The tip, pointing up: the strand narrows to a point whose two bone hooks spread open once it has grown.
inline void tip(Canvas& c, const Colours& P, float t)
{
    c.limb(4.0f, 10.0f, 4.0f, 5.0f, 2.0f, P[BODY]);
    c.limb(4.0f, 5.0f, 4.0f, 2.5f, 1.2f, P[BODY]);
    const float spread = 0.4f + 1.4f * t;
    c.line(4.0f, 3.0f, 4.0f - spread, 0.0f, P[SKIN]);
    c.line(4.0f, 3.0f, 4.0f + spread, 0.0f, P[SKIN]);
    c.set(4, 6, P[ACC_D]);
}

// A gore ball: a throbbing lump of flesh with bone shards through it, one staring eye and a drip of blood.
inline void goreBall(Canvas& c, const Colours& P, float ph)
{
    const float r = 5.0f + 0.5f * std::sin(ph);
    for (int i = 0; i < 3; ++i) {
        const float a = ph / 3.0f + static_cast<float>(i) * 2.1f;
        const float sx = 8.0f + std::cos(a) * (r - 1.5f), sy = 8.0f + std::sin(a) * (r - 1.5f);
        c.triangle(sx - 1.3f * std::sin(a), sy + 1.3f * std::cos(a), sx + 1.3f * std::sin(a), sy - 1.3f * std::cos(a),
            8.0f + std::cos(a) * (r + 2.8f), 8.0f + std::sin(a) * (r + 2.8f), P[SKIN]);
    }
    c.disc(8.0f, 8.0f, r, P[BODY]);
    c.disc(6.0f, 10.0f, r * 0.45f, P[BODY_D]);
    c.disc(10.5f, 9.5f, 1.3f, P[ACC]);
    c.disc(8.5f, 7.0f, 2.4f, P[EYE]);
    c.disc(9.2f, 7.0f, 1.3f, P[PUPIL]);
    c.set(9, 7, P[OUTLINE]);
    c.line(8.0f, 8.0f + r, 8.0f, 8.0f + r + 1.0f + 1.5f * (0.5f + 0.5f * std::sin(ph)), P[PUPIL]);
}

inline void drawAbominationPart(Frame& fr, const std::string& look)
{
    Canvas& c = fr.c;
    const Colours& P = fr.p;
    if (look == "gore-ball")
        goreBall(c, P, fr.phase());
    else if (look == "tendril-tip")
        tip(c, P, fr.prog());
    else
        link(c, P, fr.prog());
    c.outline();
}

} // namespace abomination

} // namespace art
