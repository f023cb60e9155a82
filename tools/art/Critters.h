// Critters: the small cave creatures painted pixel by pixel instead of from the jointed builds, because at 16 px
// a shape only reads when every pixel of it is placed: the cave bat, the ceiling bomber, the floor lurker, the
// piranha and the minnow, and the mimic. Each faces right, frame by frame of its sheet; the palette-swapped ones
// use role colours only (the swap stops at the first colour its group does not know).
#pragma once

#include "Figures.h"

#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace art {

namespace critter {

    inline int ix(float v) { return static_cast<int>(std::floor(v)); }

    // A convex polygon as a fan of triangles.
    inline void fill(Canvas& c, const std::vector<Pt>& pts, Rgba col)
    {
        for (size_t i = 1; i + 1 < pts.size(); ++i)
            c.triangle(pts[0].x, pts[0].y, pts[i].x, pts[i].y, pts[i + 1].x, pts[i + 1].y, col);
    }

    // Turns a point about a pivot; positive angles turn clockwise on screen (y grows downwards).
    inline Pt turn(Pt p, Pt pivot, float a)
    {
        const float cs = std::cos(a), sn = std::sin(a), x = p.x - pivot.x, y = p.y - pivot.y;
        return { pivot.x + x * cs - y * sn, pivot.y + x * sn + y * cs };
    }

    // The frame's index scaled onto a cycle of k poses (sheets may hold more or fewer frames than drawn poses).
    inline int pose(const Frame& fr, int k) { return fr.n > 0 ? (fr.f * k / std::max(fr.n, 1)) % k : 0; }

    // Two dark pixels crossed: the eye of a creature that is stunned or dead.
    inline void crossEye(Canvas& c, int x, int y, Rgba col)
    {
        c.set(x, y, col);
        c.set(x + 1, y + 1, col);
        c.set(x + 1, y, col);
        c.set(x, y + 1, col);
    }

} // namespace critter

// ---------------------------------------------------------------------------------------------------------
// Cave bat: 16 x 16 flying (a six-pose flap, the wings driving down on pose 2, when the game gives the flap
// its lift), hanging asleep head-down from its claws, a crumpled hurt pose (18 x 18) and the body on its back.

inline void batWings(Canvas& c, const Colours& P, float cx, float cy, float tip)
{
    for (int s = -1; s <= 1; s += 2) {
        const Pt sh { cx + s * 1.2f, cy - 1.0f };
        const Pt el { cx + s * 4.2f, cy - 1.5f + tip * 0.55f };
        const Pt tp { cx + s * 6.8f, cy + tip };
        const Pt lowA { cx + s * 2.2f, cy + 2.2f }, lowB { cx + s * 4.6f, cy + 1.2f + tip * 0.45f };
        c.triangle(sh.x, sh.y, el.x, el.y, lowA.x, lowA.y, P[BODY_D]);
        c.triangle(el.x, el.y, tp.x, tp.y, lowB.x, lowB.y, P[BODY_D]);
        c.triangle(sh.x, sh.y, el.x, el.y, lowB.x, lowB.y, P[BODY_D]);
        c.line(sh.x, sh.y, el.x, el.y, P[BODY]);
        c.line(el.x, el.y, tp.x, tp.y, P[BODY]);
    }
}

inline void batHead(Canvas& c, const Colours& P, float cx, float cy, bool open, bool stunned)
{
    c.disc(cx + 0.5f, cy, 2.2f, P[BODY]);
    c.triangle(cx - 1.6f, cy - 0.8f, cx - 0.2f, cy - 1.4f, cx - 1.8f, cy - 4.2f, P[BODY]);
    c.triangle(cx + 1.2f, cy - 1.4f, cx + 2.6f, cy - 0.8f, cx + 2.8f, cy - 4.2f, P[BODY]);
    c.set(critter::ix(cx - 1.2f), critter::ix(cy - 2.2f), P[BODY_L]);
    c.set(critter::ix(cx + 2.2f), critter::ix(cy - 2.2f), P[BODY_L]);
    const int ex = critter::ix(cx), ey = critter::ix(cy - 0.5f);
    if (stunned) {
        c.set(ex - 1, ey, P[PUPIL]);
        c.set(ex + 2, ey, P[PUPIL]);
    } else {
        c.set(ex - 1, ey, P[EYE]);
        c.set(ex + 2, ey, P[EYE]);
    }
    if (open) {
        c.set(ex, ey + 2, P[PUPIL]);
        c.set(ex + 1, ey + 2, P[PUPIL]);
    }
    c.set(ex, ey + 1, P[EYE]); // the fangs
    c.set(ex + 1, ey + 1, P[EYE]);
}

inline void drawCaveBat(Frame& fr, const std::string& file)
{
    Canvas& c = fr.c;
    const Colours& P = fr.p;
    if (has(file, "hang")) {
        // head-down under the ceiling, wings wrapped round the body, swaying and breathing; it opens its eyes
        // once in the cycle
        const int k = critter::pose(fr, 6);
        const float sway = (k == 1 || k == 2) ? 0.5f : (k == 4 || k == 5) ? -0.5f : 0.0f;
        const float cx = 8 + sway, breath = (k % 3 == 1) ? 0.35f : 0.0f;
        c.line(6, 0, 7, 2, P[ACC]);
        c.line(10, 0, 9, 2, P[ACC]);
        c.ellipse(cx, 6.6f, 3.2f + breath, 4.4f, P[BODY_D]);
        c.triangle(cx - 3.4f, 5.0f, cx - 1.8f, 3.0f, cx - 3.8f, 1.6f, P[BODY_D]); // the wrists folded up
        c.triangle(cx + 3.4f, 5.0f, cx + 1.8f, 3.0f, cx + 3.8f, 1.6f, P[BODY_D]);
        c.line(cx - 1.6f, 3.6f, cx - 2.4f, 9.6f, P[BODY]); // the folded wing's finger bones
        c.line(cx + 1.6f, 3.6f, cx + 2.4f, 9.6f, P[BODY]);
        c.ellipse(cx, 7.0f, 1.1f, 2.6f, P[BODY_L]); // the belly between the folds
        c.disc(cx, 11.8f, 2.4f, P[BODY]);
        c.triangle(cx - 2.9f, 12.0f, cx - 0.4f, 13.4f, cx - 2.4f, 15.9f, P[BODY]);
        c.triangle(cx + 0.4f, 13.4f, cx + 2.9f, 12.0f, cx + 2.4f, 15.9f, P[BODY]);
        c.set(critter::ix(cx), 14, P[EYE]); // the fangs under the snout
        const int ex = critter::ix(cx), ey = 12;
        const bool awake = k == 3;
        c.set(ex - 1, ey, P[awake ? EYE : BODY_D]);
        c.set(ex + 1, ey, P[awake ? EYE : BODY_D]);
        c.outline();
        return;
    }
    if (has(file, "hurt")) {
        // knocked about: wings flung up and crumpled, eyes shut tight, mouth open
        const float cx = fr.w * 0.5f + (fr.f % 2 ? 0.5f : -0.5f), cy = fr.h * 0.5f + 1;
        batWings(c, P, cx, cy, fr.f % 2 ? -5.5f : -4.0f);
        c.ellipse(cx - 0.3f, cy + 1.2f, 2.6f, 3.0f, P[BODY]);
        c.ellipse(cx + 0.2f, cy + 2.0f, 1.4f, 1.6f, P[BODY_L]);
        batHead(c, P, cx - 0.5f, cy - 2.2f + (fr.f % 2), true, true);
        c.set(critter::ix(cx) - 1, critter::ix(cy + 4.5f), P[ACC]);
        c.set(critter::ix(cx) + 1, critter::ix(cy + 4.5f), P[ACC]);
        c.outline();
        return;
    }
    if (has(file, "dead")) {
        // on its back, wings slack to each side, claws up; the game turns it about (8.5, 11)
        c.triangle(0.5f, 14.5f, 7.0f, 10.0f, 7.0f, 14.5f, P[BODY_D]);
        c.triangle(0.5f, 14.5f, 3.0f, 11.5f, 4.5f, 14.5f, P[BODY_D]);
        c.triangle(10.0f, 10.0f, 15.5f, 14.5f, 10.0f, 14.5f, P[BODY_D]);
        c.line(1, 14, 6, 10, P[BODY]);
        c.line(4, 14, 6, 11, P[BODY]);
        c.line(15, 14, 11, 10, P[BODY]);
        c.ellipse(8.5f, 11.5f, 3.0f, 2.2f, P[BODY]);
        c.ellipse(8.0f, 10.6f, 1.8f, 1.0f, P[BODY_L]);
        c.line(7, 9, 7, 8, P[ACC]);
        c.line(9, 9, 10, 8, P[ACC]);
        c.disc(12.0f, 12.0f, 1.8f, P[BODY]);
        c.triangle(12.5f, 13.0f, 13.5f, 12.6f, 15.0f, 15.0f, P[BODY]);
        critter::crossEye(c, 12, 11, P[PUPIL]);
        c.outline();
        return;
    }
    // flying: tips high, half up, driving down (pose 2), fully down, rising, high again
    static const float tips[6] = { -6.0f, -3.0f, 1.5f, 3.5f, 0.5f, -4.0f };
    static const float lift[6] = { 0.5f, 0.0f, -0.5f, -1.0f, -0.5f, 0.0f };
    const int k = critter::pose(fr, 6);
    const float cx = 8.0f, cy = 8.5f + lift[k];
    batWings(c, P, cx, cy, tips[k]);
    c.ellipse(cx, cy + 1.0f, 2.4f, 3.1f, P[BODY]);
    c.ellipse(cx + 0.4f, cy + 1.8f, 1.3f, 1.7f, P[BODY_L]);
    batHead(c, P, cx, cy - 2.2f, k == 2, false);
    c.set(critter::ix(cx) - 1, critter::ix(cy + 4.6f), P[ACC]);
    c.set(critter::ix(cx) + 1, critter::ix(cy + 4.6f), P[ACC]);
    c.outline();
}

// ---------------------------------------------------------------------------------------------------------
// Ceiling bomber: a bulbous bomb of a spider. It hangs head-down on a thread (swaying, its markings pulsing),
// falls head first with its legs flailing (the game turns the sheet along its fall), and on the ground swells,
// glows and bursts.

inline void bomberLegs(Canvas& c, const Colours& P, float cx, float cy, float spread, float wiggle, bool down)
{
    for (int s = -1; s <= 1; s += 2)
        for (int i = 0; i < 3; ++i) {
            const float w = (i % 2 ? wiggle : -wiggle);
            const float kx = cx + s * (2.8f + i * 0.9f + spread * 0.6f), ky = cy - 1.5f + i * 1.6f - spread + w;
            const float fx = cx + s * (4.2f + i * 0.6f + spread), fy = down ? ky + 2.5f + spread * 0.4f : ky - 2.5f - spread * 0.3f;
            c.line(cx + s * 1.2f, cy + i * 0.8f - 0.5f, kx, ky, P[BODY]);
            c.line(kx, ky, fx, fy, P[BODY]);
        }
}

inline void bomberBody(Canvas& c, const Colours& P, float cx, float cy, float r, int glow, bool headDown)
{
    // the abdomen is the bomb: a banded shell with glowing spots; the head with its eyes on the far side
    const float hy = headDown ? cy + r + 1.2f : cy - r - 0.6f;
    c.disc(cx, hy, 1.9f, P[BODY_D]);
    c.ellipse(cx, cy, r, r * 0.92f, P[BODY]);
    c.ellipse(cx - r * 0.35f, cy - r * 0.4f, r * 0.35f, r * 0.28f, P[BODY_L]);
    c.rect(critter::ix(cx - r + 0.8f), critter::ix(cy), static_cast<int>(2 * r - 1.0f), 1, P[ACC]);
    const Rgba spot = P[glow >= 2 ? GLOW : glow == 1 ? ACC_L : ACC];
    c.set(critter::ix(cx - 1), critter::ix(cy - r * 0.45f) + (headDown ? 0 : 1), spot);
    c.set(critter::ix(cx + 1), critter::ix(cy + r * 0.5f), spot);
    const int ey = critter::ix(hy + (headDown ? 0.6f : -0.4f));
    c.set(critter::ix(cx) - 1, ey, P[glow >= 2 ? GLOW : EYE]);
    c.set(critter::ix(cx) + 1, ey, P[glow >= 2 ? GLOW : EYE]);
}

inline void drawBomber(Frame& fr, const std::string& file)
{
    Canvas& c = fr.c;
    const Colours& P = fr.p;
    if (has(file, "hang")) {
        const int k = critter::pose(fr, 6);
        const float sway = (k == 1 || k == 2) ? 0.6f : (k == 4 || k == 5) ? -0.6f : 0.0f;
        const float cx = 8 + sway;
        bomberLegs(c, P, cx, 9.0f, 0.0f, (k % 2) ? 0.5f : -0.3f, true);
        bomberBody(c, P, cx, 6.5f, 3.4f, k == 2 || k == 3 ? 1 : 0, true);
        c.outline();
        c.line(8, 0, cx, 2, P[METAL_L]); // the thread it hangs by, drawn over the outline so it stays thin
        return;
    }
    if (has(file, "fall")) {
        const int k = critter::pose(fr, 4);
        const float cx = 8;
        bomberLegs(c, P, cx, 8.0f, 1.0f + (k % 2), (k % 2) ? 1.0f : -1.0f, false);
        bomberBody(c, P, cx, 6.0f, 3.4f, 1, true);
        c.outline();
        return;
    }
    // explode: on the ground it swells, its spots flare, and it bursts on the last poses
    const int k = critter::pose(fr, 6);
    const float cx = 8, ground = 15;
    if (k >= 4) {
        const float r = k == 4 ? 5.5f : 7.0f;
        const float cy = ground - 5.5f;
        for (int i = 0; i < 8; ++i) {
            const float a = i * PI / 4 + (k == 5 ? PI / 8 : 0);
            c.triangle(cx + std::cos(a + 0.35f) * r * 0.5f, cy + std::sin(a + 0.35f) * r * 0.5f,
                cx + std::cos(a - 0.35f) * r * 0.5f, cy + std::sin(a - 0.35f) * r * 0.5f, cx + std::cos(a) * r,
                cy + std::sin(a) * r, P[ACC_L]);
        }
        c.disc(cx, cy, r * 0.55f, P[GLOW]);
        c.disc(cx, cy, r * 0.3f, P[EYE]);
        c.outline();
        return;
    }
    const float r = 3.4f + 0.45f * static_cast<float>(k);
    const float cy = ground - r - 1.2f;
    bomberLegs(c, P, cx, ground - 2.5f, 0.5f + k * 0.3f, 0, true);
    bomberBody(c, P, cx, cy, r, k >= 2 ? 2 : 1, false);
    if (k >= 1) // cracks of light
        c.line(cx - 1, cy - r * 0.6f, cx + 1, cy + r * 0.3f, P[k >= 3 ? EYE : GLOW]);
    if (k >= 3)
        c.line(cx + r * 0.5f, cy - r * 0.3f, cx - r * 0.2f, cy + r * 0.6f, P[GLOW]);
    c.outline();
}

// ---------------------------------------------------------------------------------------------------------
// Floor lurker: a hinged maw in the floor. Waiting, only its eye and the tips of its jaws show; the snap throws
// it up and open and shuts it; the retract sinks it back; dead, it gapes and slumps over. The floor is the
// frame's bottom row and the maw's middle is column 9 (the game's draw offset puts the body there).

inline void lurkerMaw(Canvas& c, const Colours& P, float height, float open, float tilt, bool dead)
{
    const Pt hinge { 9.0f, 16.0f };
    const float L = std::max(1.0f, height), W = 4.2f;
    auto jaw = [&](int side, float a) {
        // one jaw pointing up from the hinge, then turned open and the whole maw tilted
        // a bulb: narrower at the floor, widest low down, rounded to a point at the top
        std::vector<Pt> pts = { { hinge.x, hinge.y }, { hinge.x + side * W * 0.8f, hinge.y },
            { hinge.x + side * W, hinge.y - L * 0.3f }, { hinge.x + side * W * 0.95f, hinge.y - L * 0.6f },
            { hinge.x + side * W * 0.6f, hinge.y - L * 0.88f }, { hinge.x, hinge.y - L } };
        for (Pt& p : pts)
            p = critter::turn(critter::turn(p, hinge, side * a), hinge, tilt);
        return pts;
    };
    const float a = open * 0.6f;
    const auto left = jaw(-1, a), right = jaw(1, a);
    if (open > 0.05f) // the gullet between the jaws
        critter::fill(c, { hinge, left[5], left[4], right[4], right[5] }, P[PUPIL]);
    critter::fill(c, left, P[BODY]);
    critter::fill(c, right, P[BODY]);
    // the spots on the hide
    const Pt s1 = critter::turn(critter::turn({ hinge.x - W * 0.6f, hinge.y - L * 0.45f }, hinge, -a), hinge, tilt);
    const Pt s2 = critter::turn(critter::turn({ hinge.x + W * 0.55f, hinge.y - L * 0.3f }, hinge, a), hinge, tilt);
    c.set(critter::ix(s1.x), critter::ix(s1.y), P[ACC]);
    c.set(critter::ix(s2.x), critter::ix(s2.y), P[ACC]);
    // teeth along both inner edges
    for (int side = -1; side <= 1; side += 2)
        for (float d = 1.5f; d < L - 0.5f; d += 2.0f) {
            const Pt t = critter::turn(critter::turn({ hinge.x + side * 0.6f, hinge.y - d }, hinge, side * a), hinge, tilt);
            const Pt tt = critter::turn(
                critter::turn({ hinge.x - side * (open > 0.05f ? 0.9f : 0.4f), hinge.y - d - 0.5f }, hinge, side * a),
                hinge, tilt);
            c.set(critter::ix(t.x), critter::ix(t.y), P[EYE]);
            if (open > 0.05f)
                c.set(critter::ix(tt.x), critter::ix(tt.y), P[EYE]);
        }
    if (open <= 0.05f) // the seam of a shut maw
        for (float d = 0.5f; d < L; d += 1.0f) {
            const Pt t = critter::turn({ hinge.x, hinge.y - d }, hinge, tilt);
            if (static_cast<int>(d) % 2)
                c.set(critter::ix(t.x), critter::ix(t.y), P[PUPIL]);
        }
    // the eye on the front jaw
    const Pt e = critter::turn(critter::turn({ hinge.x + W * 0.6f, hinge.y - L * 0.75f }, hinge, a), hinge, tilt);
    if (dead)
        critter::crossEye(c, critter::ix(e.x), critter::ix(e.y), P[PUPIL]);
    else {
        c.set(critter::ix(e.x), critter::ix(e.y), P[GLOW]);
        c.set(critter::ix(e.x) + 1, critter::ix(e.y), P[EYE]);
    }
}

inline void drawLurker(Frame& fr, const std::string& file)
{
    Canvas& c = fr.c;
    const Colours& P = fr.p;
    if (has(file, "attack")) {
        // pose 0 is the wait (the game holds it there); 1 bursts up, 2 and 3 gape, 4 snaps shut, 5 holds
        static const float h[6] = { 4.0f, 9.0f, 12.0f, 12.5f, 11.5f, 11.0f };
        static const float o[6] = { 0.0f, 0.2f, 0.95f, 0.7f, 0.0f, 0.0f };
        const int k = critter::pose(fr, 6);
        lurkerMaw(c, P, h[k], o[k], 0, false);
        if (k == 0) { // leaves of the floor's moss it hides under
            c.triangle(3.0f, 16.0f, 6.0f, 16.0f, 4.0f, 13.5f, P[ACC]);
            c.triangle(12.0f, 16.0f, 15.0f, 16.0f, 14.0f, 13.0f, P[ACC]);
        }
        c.outline();
        return;
    }
    if (has(file, "retract")) {
        const float h = 11.0f - 8.0f * fr.prog();
        lurkerMaw(c, P, h, 0, 0, false);
        c.outline();
        return;
    }
    // dead: it gapes, then slumps over onto the floor and lies there
    static const float h[6] = { 10.0f, 9.5f, 9.0f, 8.5f, 8.5f, 8.5f };
    static const float o[6] = { 0.8f, 0.6f, 0.45f, 0.35f, 0.35f, 0.4f };
    static const float tilt[6] = { 0.0f, 0.5f, 1.0f, 1.35f, 1.4f, 1.35f };
    const int k = critter::pose(fr, 6);
    lurkerMaw(c, P, h[k], o[k], tilt[k], true);
    c.outline();
}

// ---------------------------------------------------------------------------------------------------------
// Fish: the piranha (deep body, underbite full of teeth, forked tail; the lit variant carries a glowing lure)
// and the small slim minnow. Swim beats the tail, attacking snaps the jaws, hurt curls, dead floats belly up.

inline void drawPiranha(Frame& fr, const std::string& file, bool lure)
{
    Canvas& c = fr.c;
    const Colours& P = fr.p;
    const bool dead = has(file, "dead"), hurt = has(file, "hurt"), attack = has(file, "attack");
    const float ph = fr.phase();
    const float sweep = dead ? 0.0f : std::sin(ph) * (attack ? 0.8f : 1.4f);
    const float open = attack ? 0.5f + 0.5f * std::cos(ph) : hurt ? 0.6f : dead ? 0.3f : 0.0f;
    const float lunge = attack ? std::max(0.0f, -std::cos(ph)) * 1.0f : hurt ? -1.0f : 0.0f;
    const float cx = 7.5f + lunge, cy = 8.0f + (dead ? 0 : std::sin(ph * 2) * 0.3f);
    const float flip = dead ? -1.0f : 1.0f; // belly up
    auto Y = [&](float dy) { return cy + dy * flip; };
    // tail, forked, swinging
    const float tailBend = hurt ? (fr.f % 2 ? -2.0f : -1.0f) : sweep;
    c.triangle(cx - 3.5f, Y(-0.8f), cx - 7.0f, Y(-4.0f) + tailBend, cx - 5.8f, Y(0) + tailBend * 0.5f, P[ACC]);
    c.triangle(cx - 3.5f, Y(0.8f), cx - 7.0f, Y(3.8f) + tailBend, cx - 5.8f, Y(0) + tailBend * 0.5f, P[ACC]);
    // fins
    c.triangle(cx - 2.5f, Y(-3.2f), cx + 1.0f, Y(-3.6f), cx - 2.8f, Y(-6.0f), P[ACC]);
    c.triangle(cx - 2.0f, Y(3.2f), cx + 0.5f, Y(3.4f), cx - 2.6f, Y(5.2f), P[ACC_D]);
    // body: a dark back, red flanks, a pale belly
    c.ellipse(cx, cy, 4.8f, 3.9f, P[BODY]);
    c.ellipse(cx - 0.5f, Y(-2.2f), 3.4f, 1.5f, P[ACC_D]);
    c.ellipse(cx + 0.3f, Y(2.0f), 3.4f, 1.4f, P[BODY_L]);
    // the jaw: an underbite that drops open
    const float jx = cx + 3.6f;
    c.triangle(jx - 1.0f, Y(0.5f), jx + 2.8f, Y(1.0f + open * 1.5f), jx - 0.5f, Y(3.4f + open), P[BODY]);
    if (open > 0.15f) {
        c.triangle(jx - 0.5f, Y(0.2f), jx + 2.6f, Y(-1.2f), jx + 2.6f, Y(0.6f + open * 1.5f), P[PUPIL]);
        c.set(critter::ix(jx + 1.5f), critter::ix(Y(-0.6f)), P[EYE]);
    }
    for (int i = 0; i < 2; ++i) // lower teeth
        c.set(critter::ix(jx + 0.6f + i * 1.2f), critter::ix(Y(0.4f + open * (0.6f + i * 0.5f))), P[EYE]);
    // the eye
    const int ex = critter::ix(cx + 2.0f), ey = critter::ix(Y(-1.6f));
    if (dead || hurt)
        critter::crossEye(c, ex, ey, P[PUPIL]);
    else {
        c.rect(ex, ey, 2, 2, P[EYE]);
        c.set(ex + 1, ey + 1, P[PUPIL]);
    }
    // the pectoral fin beats
    if (!dead)
        c.line(cx - 0.5f, Y(1.0f), cx - 2.0f, Y(1.8f + std::cos(ph) * 0.8f), P[ACC_L]);
    c.outline();
    if (lure && !dead) {
        // a stalk from the brow with a glowing bulb ahead of the mouth: the lit fish lights the water
        const float bob = std::sin(ph) * 0.5f;
        c.line(cx + 1.5f, Y(-3.6f), cx + 3.5f, Y(-5.6f) + bob, P[ACC_L]);
        c.line(cx + 3.5f, Y(-5.6f) + bob, cx + 5.2f, Y(-4.8f) + bob, P[ACC_L]);
        c.disc(cx + 5.8f, Y(-4.3f) + bob, 1.3f, P[GLOW]);
        c.set(critter::ix(cx + 5.8f), critter::ix(Y(-4.3f) + bob), P[EYE]);
    }
}

inline void drawMinnow(Frame& fr, const std::string& file)
{
    Canvas& c = fr.c;
    const Colours& P = fr.p;
    const float ph = fr.phase();
    const bool attack = has(file, "attack");
    const float cx = 8.5f + (attack ? std::max(0.0f, -std::cos(ph)) : 0.0f), cy = 8.5f + std::sin(ph * 2) * 0.3f;
    const float sweep = std::sin(ph) * 1.2f;
    c.triangle(cx - 2.8f, cy, cx - 5.0f, cy - 2.0f + sweep, cx - 5.0f, cy + 2.0f + sweep, P[ACC]);
    c.ellipse(cx, cy, 3.4f, 1.7f, P[BODY]);
    c.line(cx - 2.5f, cy - 1.0f, cx + 1.5f, cy - 1.0f, P[BODY_D]);
    c.line(cx - 2.0f, cy + 1.0f, cx + 2.0f, cy + 1.0f, P[BODY_L]);
    c.set(critter::ix(cx - 0.5f), critter::ix(cy - 2.0f), P[ACC]); // the little dorsal fin
    c.set(critter::ix(cx + 1.8f), critter::ix(cy - 0.6f), P[PUPIL]);
    if (attack && std::cos(ph) < 0)
        c.set(critter::ix(cx + 3.4f), critter::ix(cy + 0.2f), P[PUPIL]);
    c.outline();
}

// ---------------------------------------------------------------------------------------------------------
// Mimic (32 x 32): the chest of the floors, wood, iron bands and a gold lock, the same size as a chest in the
// world. Disguised it lies shut (once a cycle the lid lifts a crack and its eyes glint); it wakes by creaking
// open on teeth and eyes; active, it squats on the ground, springs up gaping and comes down to bite.

inline void mimicChest(Canvas& c, float cx, float ground, float bodyH, float lidAngle, float lean, bool eyes,
    bool squint, bool tongue)
{
    const Rgba wood = rgb(140, 95, 55), woodD = rgb(95, 60, 35), woodL = rgb(176, 124, 72), iron = rgb(90, 95, 110),
               gold = rgb(240, 200, 70), goldD = rgb(176, 132, 40), maw = rgb(92, 18, 30), tooth = rgb(248, 240, 214),
               flesh = rgb(206, 84, 104), eye = rgb(255, 222, 80), pupil = rgb(20, 12, 20);
    const float W = 12.0f, x0 = cx - W * 0.5f, rim = ground - bodyH; // the size of a chest in the world
    auto L = [&](Pt p) { return critter::turn(p, { cx, ground }, lean); };
    // the lid turns about the back top corner; the inside of the mouth fills what it uncovers
    const Pt hinge { x0, rim };
    auto lidPt = [&](float x, float y) { return L(critter::turn({ hinge.x + x, hinge.y + y }, hinge, -lidAngle)); };
    if (lidAngle > 0.02f) {
        const Pt a = L(hinge), b = lidPt(W, 0), q = L({ x0 + W, rim });
        c.triangle(a.x, a.y, b.x, b.y, q.x, q.y, maw);
        if (tongue) {
            const Pt t = L({ x0 + W - 1.0f, rim + 1.5f });
            c.ellipse(t.x + 1.5f, t.y, 2.6f, 1.3f, flesh);
        }
    }
    // the body
    const Pt b0 = L({ x0, rim }), b1 = L({ x0 + W, rim }), b2 = L({ x0 + W, ground }), b3 = L({ x0, ground });
    critter::fill(c, { b0, b1, b2, b3 }, wood);
    for (float bx : { 2.0f, W - 3.0f }) {
        const Pt i0 = L({ x0 + bx, rim }), i1 = L({ x0 + bx, ground - 1 });
        c.line(i0.x, i0.y, i1.x, i1.y, iron);
    }
    const Pt f0 = L({ x0, ground - 1 }), f1 = L({ x0 + W - 1, ground - 1 });
    c.line(f0.x, f0.y, f1.x, f1.y, woodD);
    // the lower teeth on the rim
    if (lidAngle > 0.2f)
        for (float tx = 1.5f; tx < W - 1; tx += 2.5f) {
            const Pt t0 = L({ x0 + tx, rim }), t1 = L({ x0 + tx + 1.2f, rim - 1.8f }), t2 = L({ x0 + tx + 2.0f, rim });
            c.triangle(t0.x, t0.y, t1.x, t1.y, t2.x, t2.y, tooth);
        }
    // the lid: a slab with a lighter top, the upper teeth on its front edge and the lock
    const float lidH = 3.2f;
    critter::fill(c, { lidPt(0, 0), lidPt(W, 0), lidPt(W, -lidH), lidPt(0, -lidH) }, woodD);
    {
        const Pt t0 = lidPt(0.5f, -lidH + 0.5f), t1 = lidPt(W - 0.5f, -lidH + 0.5f);
        c.line(t0.x, t0.y, t1.x, t1.y, woodL);
    }
    for (float bx : { 2.0f, W - 3.0f }) {
        const Pt i0 = lidPt(bx, -0.5f), i1 = lidPt(bx, -lidH + 1);
        c.line(i0.x, i0.y, i1.x, i1.y, iron);
    }
    if (lidAngle > 0.2f)
        for (float tx = 2.5f; tx < W - 1; tx += 2.5f) {
            const Pt t0 = lidPt(tx, 0), t1 = lidPt(tx + 1.0f, 1.8f), t2 = lidPt(tx + 2.0f, 0);
            c.triangle(t0.x, t0.y, t1.x, t1.y, t2.x, t2.y, tooth);
        }
    const Pt lock = lidPt(W * 0.5f - 1, -1.5f);
    c.rect(critter::ix(lock.x), critter::ix(lock.y), 2, 3, gold);
    c.set(critter::ix(lock.x), critter::ix(lock.y) + 2, goldD);
    // the eyes inside the lid, under its front edge
    if (eyes)
        for (float ex : { W * 0.35f, W * 0.7f }) {
            const Pt e = lidPt(ex, 2.6f + lidAngle * 1.5f);
            if (squint) {
                c.set(critter::ix(e.x), critter::ix(e.y), eye);
                c.set(critter::ix(e.x) + 1, critter::ix(e.y), eye);
            } else {
                c.rect(critter::ix(e.x), critter::ix(e.y), 2, 2, eye);
                c.set(critter::ix(e.x) + 1, critter::ix(e.y) + 1, pupil);
            }
        }
}

inline void drawMimic(Frame& fr, const std::string& file)
{
    Canvas& c = fr.c;
    const float cx = 16.0f, ground = 31.6f; // the game puts the sheet's bottom row on the floor
    if (has(file, "transform")) {
        // waking: it shudders, then creaks open on its teeth and eyes
        const float p = fr.prog();
        const float jitter = fr.f < fr.n / 2 ? (fr.f % 2 ? 0.8f : -0.8f) : 0.0f;
        mimicChest(c, cx + jitter, ground, 6.0f, 0.15f + 0.75f * p, 0, p > 0.2f, p < 0.5f, p > 0.6f);
    } else if (has(file, "active")) {
        // 0 crouched on the ground, 1 springing up wide open, 2 coming down to bite
        const int k = fr.f % 3;
        const float body[3] = { 5.0f, 7.0f, 6.0f }, lid[3] = { 0.7f, 1.15f, 0.35f }, lift[3] = { 0, 2, 1 };
        mimicChest(c, cx, ground - lift[k], body[k], lid[k], k == 1 ? -0.08f : 0.06f, true, false, k != 2);
    } else if (has(file, "hurt")) {
        mimicChest(c, cx - (fr.f % 2 ? 1.0f : 2.0f), ground, 6.0f, fr.f % 2 ? 0.3f : 0.18f, -0.12f, true, true, false);
    } else {
        // disguised: shut; once a cycle the lid lifts a crack and two eyes glint in the gap
        const bool peek = fr.n > 2 && fr.f == fr.n / 2;
        mimicChest(c, cx, ground, 6.0f, peek ? 0.12f : 0.0f, 0, peek, true, false);
    }
    c.outline();
}

} // namespace art
