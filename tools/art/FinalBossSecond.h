// The last boss's final form, painted frame by frame from the sheet's name: a great winged demon of purple and
// black. A broad purple torso with black spiked pauldrons and a burning violet gem in the chest, a head with pale
// bone horns, yellow eyes and a crimson maw, long clawed arms in black bracers, two huge black bat wings lined with
// purple, and no legs: the body tapers into a black barbed tail of shadow, for it never stands again. Its combo sheets
// hold only the cursed greatsword it swings about itself by will (the body is drawn under them), the transformation
// sheet the wanderer of the first form rising, coming apart and the demon unfolding from its ruin. Role colours only
// (the "white" palette of its group swaps them in hard mode). It faces right.
//
// Where the game places it: every sheet is centred on the 16 x 16 box's centre, which is the frame's centre; the
// combo sheets put the sword's grip where the attack scripts put the hand (2 px right of and 4 px above the centre,
// then 8 px out along the blade's angle), and the transformation's first frame kneels the wanderer on the row the
// box's bottom lies on (8 px below the centre), where the first form's defeated sheet leaves it.
#pragma once

#include "FinalBossFirst.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

namespace art {

namespace finalboss {

struct DemonPose {
    float cx = 32, cy = 32; // the box's centre
    float k = 1; // the figure's scale (the transformation grows it)
    float bob = 0;
    float lean = 0; // the torso tipped forward (positive) or back, radians
    float head = 0; // the head bowed (positive) or thrown back
    float flap = 0; // the wings' beat: raised (positive) or driven down
    float spread = 1; // the wings: 0 folded to the back .. 1 spread
    float armF = 0.5f, elbowF = 0.6f, armB = 0.3f, elbowB = 0.5f; // from hanging, positive forwards
    float glowF = 0, glowB = 0; // magic in the claws
    float tail = 0; // the tail's ripple phase
    float trail = 0; // the tail streamed back (flight) 0 .. 1
    float jaw = 0; // the maw opened 0 .. 1
    int eyes = 0; // 0 burning, 1 squeezed shut, 2 dark
    float core = 0.5f; // the chest gem's blaze 0 .. 1
    float cracks = 0; // light breaking through the body as it dies, 0 .. 1
};

// Turns (x, y) by the angle a (clockwise on screen).
inline Pt rot(float x, float y, float a)
{
    const float cs = std::cos(a), sn = std::sin(a);
    return { x * cs - y * sn, x * sn + y * cs };
}

inline void demon(Canvas& c, const Colours& P, const DemonPose& q)
{
    const float k = q.k;
    const Pt O { q.cx, q.cy + 2.0f * q.k + q.bob }; // the torso sits a little under the box's centre
    auto at = [&](Pt base, float x, float y, float a = 0.0f) {
        const Pt r = rot(x * k, y * k, a);
        return Pt { base.x + r.x, base.y + r.y };
    };
    const Pt waist = at(O, 0.0f, 4.0f);
    const Pt chest = at(waist, 0.0f, -9.0f, q.lean);
    const Pt neck = at(waist, 0.5f, -15.0f, q.lean);
    const Pt headC = at(neck, 3.0f, -4.0f, q.lean + q.head);
    const Pt shF = at(chest, 2.0f, -4.0f, q.lean), shB = at(chest, -2.5f, -5.0f, q.lean);
    const Pt wingRoot = at(chest, -3.0f, -4.0f, q.lean);
    auto disc = [&](Pt p, float r, int role) { c.disc(p.x, p.y, r * k, P[role]); };
    auto limb = [&](Pt a, Pt b, float r, int role) { c.limb(a.x, a.y, b.x, b.y, std::max(0.5f, r * k), P[role]); };
    auto along = [&](Pt p, float angle, float len) {
        return Pt { p.x + std::sin(angle) * len * k, p.y + std::cos(angle) * len * k };
    };

    // A wing: an arm bone to the elbow, a hand bone to the wrist, four fingers fanning out and the membrane between
    // them with a scalloped trailing edge. The far wing rises up and forward behind the head, darker.
    auto wing = [&](bool far) {
        const float s = q.spread;
        const float beat = far ? q.flap * 0.45f : -q.flap * 0.55f;
        const Pt root = far ? at(wingRoot, 3.0f, -1.0f) : wingRoot;
        auto W = [&](float x, float y) {
            const Pt r = rot(x * s, y * (0.35f + 0.65f * s), beat);
            return at(root, far ? -r.x * 0.5f + 2.0f * s : r.x * 0.85f, r.y * (far ? 0.8f : 0.92f));
        };
        const Pt elbow = W(-11.0f, -12.0f), wrist = W(-18.0f, -16.0f);
        const Pt tips[4] = { W(-28.0f, -15.0f), W(-28.0f, -5.0f), W(-23.0f, 3.0f), W(-14.0f, 6.0f) };
        const Pt low = at(waist, -2.0f, -1.0f, q.lean);
        const int skin = far ? ACC_D : ACC, lining = far ? ACC_D : BODY_D, bone = far ? ACC : ACC_L;
        // membrane: between the bones, then the scallops cut back between the finger tips
        critter::fill(c, { root, elbow, wrist }, P[skin]);
        for (int i = 0; i < 3; ++i) {
            const Pt a = tips[i], b = tips[i + 1];
            const Pt mid { (a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f };
            const Pt in { mid.x + (wrist.x - mid.x) * 0.22f, mid.y + (wrist.y - mid.y) * 0.22f };
            critter::fill(c, { wrist, a, in, b }, P[skin]);
        }
        critter::fill(c, { root, wrist, tips[3], low }, P[skin]);
        const Pt inner { (tips[2].x + tips[3].x) * 0.5f, (tips[2].y + tips[3].y) * 0.5f };
        critter::fill(c, { root, wrist, inner, low }, P[lining]);
        limb(root, elbow, 1.2f, bone);
        limb(elbow, wrist, 0.9f, bone);
        for (const Pt& t : tips)
            c.line(wrist.x, wrist.y, t.x, t.y, P[bone]);
        // the claw at the wrist
        const Pt claw = W(-20.0f, -20.0f);
        c.line(wrist.x, wrist.y, claw.x, claw.y, P[bone]);
    };

    // The tail of shadow the body ends in, rippling, with spines along its back and a barb at its tip.
    auto tailPoint = [&](float u) {
        const float tr = q.trail;
        const float x = -u * u * (10.0f + tr * 8.0f) + std::sin(q.tail + u * 5.0f) * u * 2.0f;
        const float y = u * (22.0f - tr * 8.0f) - u * u * tr * 2.0f;
        return at(waist, x, y);
    };

    wing(true);

    // the back arm, behind the body
    const Pt elB = along(shB, q.armB, 7.0f), hB = along(elB, q.armB + q.elbowB, 7.0f);
    limb(shB, elB, 1.6f, BODY_D);
    limb(elB, hB, 1.4f, ACC);
    disc(hB, 1.7f, ACC_D);

    // tail
    {
        Pt last = tailPoint(0.0f);
        for (int i = 1; i <= 10; ++i) {
            const float u = static_cast<float>(i) / 10.0f;
            const Pt p = tailPoint(u);
            const float r = 4.6f * (1.0f - u) + 0.6f;
            limb(last, p, r, u < 0.3f ? BODY_D : (u < 0.7f ? ACC : ACC_D));
            if (i % 2 == 0 && u < 0.9f) { // a spine on its back
                const Pt sp = at(p, -r * 0.9f - 2.0f, -1.5f);
                c.triangle(
                    p.x - 1.0f * k, p.y - r * 0.5f * k, p.x + 1.0f * k, p.y - r * 0.5f * k, sp.x, sp.y, P[ACC_L]);
            }
            last = p;
        }
        const Pt tip = tailPoint(1.0f), pre = tailPoint(0.9f);
        const Pt dir { tip.x - pre.x, tip.y - pre.y };
        const float len = std::max(0.001f, std::hypot(dir.x, dir.y));
        const Pt u { dir.x / len, dir.y / len };
        const Pt barb { tip.x + u.x * 4.0f * k, tip.y + u.y * 4.0f * k };
        c.triangle(tip.x - u.y * 2.5f * k, tip.y + u.x * 2.5f * k, tip.x + u.y * 2.5f * k, tip.y - u.x * 2.5f * k,
            barb.x, barb.y, P[ACC_L]);
        // wisps of shadow peeling off the tail
        for (int i = 0; i < 3; ++i) {
            const float uu = 0.45f + static_cast<float>(i) * 0.2f;
            const Pt p = tailPoint(uu);
            const float w = std::sin(q.tail * 2.0f + static_cast<float>(i) * 1.7f);
            c.triangle(
                p.x, p.y - 1.5f * k, p.x, p.y + 1.5f * k, p.x - (4.0f + w * 1.5f) * k, p.y + (2.0f + w) * k, P[ACC_D]);
        }
    }

    wing(false);

    // the torso: a broad chest over a narrow waist, lit pecs, a dark belly ridged in black
    c.ellipse(waist.x, waist.y - 1.5f * k, 4.6f * k, 4.2f * k, P[BODY]);
    c.ellipse(chest.x, chest.y, 6.6f * k, 6.8f * k, P[BODY]);
    c.ellipse(chest.x + 1.6f * k, chest.y - 1.6f * k, 3.6f * k, 2.8f * k, P[BODY_L]);
    for (int i = 0; i < 3; ++i) {
        const Pt r0 = at(chest, -1.0f, 4.0f + static_cast<float>(i) * 2.2f, q.lean);
        const Pt r1 = at(chest, 3.5f, 3.5f + static_cast<float>(i) * 2.2f, q.lean);
        c.line(r0.x, r0.y, r1.x, r1.y, P[BODY_D]);
    }
    // the gem in the chest, where the rune orbs' power burns
    {
        const Pt g = at(chest, 2.0f, -0.5f, q.lean);
        c.softDisc(g.x, g.y, (2.5f + q.core * 3.0f) * k, withAlpha(P[GLOW], static_cast<int>(100 + 120 * q.core)));
        c.disc(g.x, g.y, 1.6f * k, P[GLOW]);
        c.set(ix(g.x), ix(g.y), P[EYE]);
    }

    // the head: a horned skull of a face, black brow, burning eyes, the maw
    {
        const float ha = q.lean + q.head;
        auto H = [&](float x, float y) { return at(headC, x * 1.2f, y * 1.2f, ha); };
        // horns: a far one rising, a near one sweeping back over the neck
        auto horn = [&](const Pt* pts, int n, float r0, int role) {
            for (int i = 0; i + 1 < n; ++i) {
                const float r = r0 * (1.0f - static_cast<float>(i) / static_cast<float>(n));
                limb(pts[i], pts[i + 1], std::max(0.5f, r), role);
            }
        };
        const Pt farHorn[5] = { H(1.0f, -2.5f), H(2.0f, -6.0f), H(1.8f, -9.5f), H(0.0f, -12.0f), H(-2.5f, -13.0f) };
        horn(farHorn, 5, 2.0f, SKIN_D);
        c.ellipse(headC.x, headC.y, 4.2f * k, 4.5f * k, P[BODY]);
        const Pt crown = H(-0.5f, -1.5f);
        c.ellipse(crown.x, crown.y, 2.4f * k, 1.8f * k, P[BODY_L]);
        const Pt snout = H(2.8f, 1.6f);
        c.ellipse(snout.x, snout.y, 3.0f * k, 2.3f * k, P[BODY]);
        const Pt jaw = H(2.4f, 3.2f + q.jaw * 1.8f);
        c.ellipse(jaw.x, jaw.y, 2.8f * k, 1.5f * k, P[BODY_D]);
        if (q.jaw > 0.1f) {
            const Pt m0 = H(1.0f, 2.4f), m1 = H(5.2f, 2.0f), m2 = H(4.5f, 2.6f + q.jaw * 2.2f);
            c.triangle(m0.x, m0.y, m1.x, m1.y, m2.x, m2.y, P[PUPIL]);
            const Pt fang = H(4.0f, 2.6f);
            c.set(ix(fang.x), ix(fang.y), P[EYE]);
        } else {
            const Pt m0 = H(1.5f, 2.5f), m1 = H(5.0f, 2.1f);
            c.line(m0.x, m0.y, m1.x, m1.y, P[PUPIL]);
            const Pt fang = H(3.8f, 2.9f);
            c.set(ix(fang.x), ix(fang.y), P[EYE]);
        }
        // the black brow over the eyes
        const Pt b0 = H(-1.0f, -1.6f), b1 = H(4.2f, -0.6f);
        limb(b0, b1, 0.8f, ACC);
        const Pt eye = H(2.6f, 0.2f);
        if (q.eyes == 0) {
            c.rect(ix(eye.x) - 1, ix(eye.y), 3, 1, P[EYE]);
            c.set(ix(eye.x) + 1, ix(eye.y) - 1, P[EYE]);
            c.softDisc(eye.x + 0.5f, eye.y, 2.5f * k, withAlpha(P[EYE], 110));
        } else if (q.eyes == 1) {
            c.line(eye.x - 1.0f, eye.y - 0.5f, eye.x + 1.5f, eye.y + 0.5f, P[ACC_D]);
        } else {
            c.rect(ix(eye.x) - 1, ix(eye.y), 3, 1, P[ACC_D]);
        }
        const Pt nearHorn[5]
            = { H(-0.5f, -3.0f), H(-1.5f, -7.0f), H(-3.5f, -10.0f), H(-6.5f, -11.5f), H(-9.5f, -11.0f) };
        horn(nearHorn, 5, 2.6f, SKIN);
    }

    // the pauldrons: black plates with a spike each
    auto pauldron = [&](Pt s, bool front) {
        c.ellipse(s.x, s.y, 3.6f * k, 2.6f * k, P[front ? ACC : ACC_D]);
        const Pt sp = at(s, front ? 0.5f : -1.0f, -6.0f, q.lean - 0.3f);
        c.triangle(s.x - 1.6f * k, s.y - 1.0f * k, s.x + 1.4f * k, s.y - 1.2f * k, sp.x, sp.y, P[front ? ACC_L : ACC]);
    };
    pauldron(shB, false);

    // the front arm: purple upper arm, a black bracer, black claws
    const Pt elF = along(shF, q.armF, 7.0f), hF = along(elF, q.armF + q.elbowF, 7.0f);
    limb(shF, elF, 1.8f, BODY);
    limb(elF, hF, 1.5f, ACC);
    const Pt spur = along(elF, q.armF + q.elbowF + PI, 2.5f); // the bracer's spur behind the elbow
    c.line(elF.x, elF.y, spur.x, spur.y, P[ACC_L]);
    disc(hF, 1.9f, ACC_D);
    for (int i = -1; i <= 1; ++i) {
        const Pt cl = along(hF, q.armF + q.elbowF + static_cast<float>(i) * 0.45f, 3.2f);
        c.line(hF.x, hF.y, cl.x, cl.y, P[ACC_L]);
    }
    pauldron(shF, true);

    // the magic in the claws
    auto magic = [&](Pt h, float power) {
        if (power <= 0.02f)
            return;
        c.softDisc(h.x, h.y, (2.0f + power * 3.5f) * k, withAlpha(P[GLOW], static_cast<int>(110 + 110 * power)));
        c.disc(h.x, h.y, (0.8f + power) * k, P[GLOW]);
        c.set(ix(h.x), ix(h.y), P[EYE]);
    };
    magic(hB, q.glowB);
    magic(hF, q.glowF);

    // dying: seams of light breaking open across the body
    if (q.cracks > 0.0f) {
        const Pt seams[5][3] = { { at(chest, 2.0f, -1.0f), at(chest, -3.0f, -5.0f), at(chest, -5.0f, -3.0f) },
            { at(chest, 2.0f, -1.0f), at(chest, 5.0f, 4.0f), at(waist, 3.0f, 2.0f) },
            { at(chest, 2.0f, -1.0f), at(chest, -2.0f, 5.0f), at(waist, -1.0f, 8.0f) },
            { at(chest, 2.0f, -1.0f), at(headC, 0.0f, 2.0f), at(headC, -1.0f, -3.0f) },
            { at(chest, 2.0f, -1.0f), at(shB, 0.0f, 0.0f), at(wingRoot, -8.0f, -6.0f) } };
        const int n = std::min(5, 1 + static_cast<int>(q.cracks * 5.0f));
        for (int i = 0; i < n; ++i) {
            const float reach = std::clamp(q.cracks * 5.0f - static_cast<float>(i), 0.3f, 1.0f);
            const Pt a = seams[i][0], b = seams[i][1];
            const Pt m { a.x + (b.x - a.x) * reach, a.y + (b.y - a.y) * reach };
            c.line(a.x, a.y, m.x, m.y, P[EYE]);
            if (reach >= 1.0f) {
                const Pt d = seams[i][2];
                c.line(b.x, b.y, d.x, d.y, P[GLOW]);
            }
        }
        c.softDisc(chest.x + 2.0f * k, chest.y - 1.0f * k, (3.0f + q.cracks * 6.0f) * k,
            withAlpha(P[EYE], static_cast<int>(90 + 120 * q.cracks)));
    }
}

// The cursed greatsword of the combo, for the attack scripts' blade angle (degrees, 0 pointing ahead, positive
// downwards) and the hand's distance from the shoulder.
inline void greatsword(Canvas& c, const Colours& P, float cx, float cy, float angleDeg, float reach, float length)
{
    const float a = angleDeg * PI / 180.0f;
    const Pt shoulder { cx + 2.0f, cy - 4.0f };
    const Pt hand { shoulder.x + std::cos(a) * reach, shoulder.y + std::sin(a) * reach };
    const Pt u { std::cos(a), std::sin(a) }, n { -std::sin(a), std::cos(a) };
    auto P2 = [&](float l, float w) { return Pt { hand.x + u.x * l + n.x * w, hand.y + u.y * l + n.y * w }; };
    // the blade: a broad, slightly flared blade with a pale edge and a dark fuller, ending in a point
    const float L = length;
    critter::fill(
        c, { P2(2.0f, -3.2f), P2(L - 7.0f, -4.0f), P2(L, 0.0f), P2(L - 7.0f, 4.0f), P2(2.0f, 3.2f) }, P[METAL]);
    c.line(P2(2.0f, -3.2f).x, P2(2.0f, -3.2f).y, P2(L - 7.0f, -4.0f).x, P2(L - 7.0f, -4.0f).y, P[METAL_L]);
    c.line(P2(L - 7.0f, -4.0f).x, P2(L - 7.0f, -4.0f).y, P2(L, 0.0f).x, P2(L, 0.0f).y, P[METAL_L]);
    c.line(P2(3.0f, 0.0f).x, P2(3.0f, 0.0f).y, P2(L - 8.0f, 0.0f).x, P2(L - 8.0f, 0.0f).y, P[METAL_D]);
    // violet runes burning along the fuller
    for (int i = 0; i < 4; ++i) {
        const Pt r = P2(6.0f + static_cast<float>(i) * (L - 14.0f) / 3.0f, 0.0f);
        c.set(ix(r.x), ix(r.y), P[GLOW]);
    }
    // the guard: black, swept into two hooks; the grip and a pommel gem
    critter::fill(c, { P2(0.0f, -6.5f), P2(2.5f, -4.5f), P2(2.5f, 4.5f), P2(0.0f, 6.5f), P2(-1.0f, 0.0f) }, P[ACC]);
    c.limb(P2(0.0f, -6.5f).x, P2(0.0f, -6.5f).y, P2(3.0f, -8.5f).x, P2(3.0f, -8.5f).y, 0.7f, P[ACC_L]);
    c.limb(P2(0.0f, 6.5f).x, P2(0.0f, 6.5f).y, P2(3.0f, 8.5f).x, P2(3.0f, 8.5f).y, 0.7f, P[ACC_L]);
    c.limb(P2(-1.0f, 0.0f).x, P2(-1.0f, 0.0f).y, P2(-6.0f, 0.0f).x, P2(-6.0f, 0.0f).y, 1.0f, P[ACC_D]);
    c.disc(P2(-7.0f, 0.0f).x, P2(-7.0f, 0.0f).y, 1.5f, P[GLOW]);
    // the demon's will holding it: a ring of light about the grip
    c.softDisc(hand.x - u.x * 3.0f, hand.y - u.y * 3.0f, 4.0f, withAlpha(P[GLOW], 120));
}

// The swing's smear: a fan of translucent violet between two blade angles, brightest at its outer rim.
inline void slashArc(Canvas& c, const Colours& P, int w, int h, float cx, float cy, float fromDeg, float toDeg,
    float r0, float r1, int alpha)
{
    const Pt shoulder { cx + 2.0f, cy - 4.0f };
    const float a0 = std::min(fromDeg, toDeg) * PI / 180.0f, a1 = std::max(fromDeg, toDeg) * PI / 180.0f;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const float dx = static_cast<float>(x) + 0.5f - shoulder.x, dy = static_cast<float>(y) + 0.5f - shoulder.y;
            const float d = std::hypot(dx, dy);
            if (d < r0 || d > r1)
                continue;
            const float a = std::atan2(dy, dx);
            bool within = false; // the angle, or the angle a full turn either way, inside the swept span
            for (float turnBy = -2.0f * PI; turnBy <= 2.0f * PI; turnBy += 2.0f * PI)
                within = within || (a + turnBy >= a0 && a + turnBy <= a1);
            if (!within)
                continue;
            const float rim = (d - r0) / (r1 - r0);
            c.blend(x, y,
                withAlpha(P[rim > 0.82f ? METAL_L : GLOW],
                    static_cast<int>(static_cast<float>(alpha) * (0.3f + 0.7f * rim))));
        }
}

// The combo's three swings, their blade angles frame by frame from the attack scripts' keyframes (rising slash,
// thrust, overhead cleave).
inline void drawCombo(Frame& fr, const std::string& file)
{
    Canvas& c = fr.c;
    const Colours& P = fr.p;
    const float cx = fr.w * 0.5f, cy = fr.h * 0.5f;
    auto keyed = [&](const float* keys, int n, float f) {
        // keyframes sit on frames spread evenly over the sheet
        const float span = static_cast<float>(fr.n - 1) / static_cast<float>(n - 1);
        const float at = std::clamp(f / span, 0.0f, static_cast<float>(n - 1));
        const int i = std::min(n - 2, static_cast<int>(at));
        return keys[i] + (keys[i + 1] - keys[i]) * (at - static_cast<float>(i));
    };
    const float f = static_cast<float>(fr.f);
    if (has(file, "thrust")) {
        static const float reach[5] = { -4.0f, 7.0f, 18.0f, 10.0f, 2.0f };
        static const float tilt[5] = { -8.0f, -4.0f, 0.0f, 4.0f, 8.0f };
        const float r = keyed(reach, 5, f), a = keyed(tilt, 5, f);
        const float L
            = std::min(36.0f, static_cast<float>(fr.w) - 3.0f - (cx + 2.0f + r)); // the point stays inside the frame
        if (fr.f >= 1 && fr.f <= 3) // the lunge's streaks
            for (int i = 0; i < 5; ++i) {
                const float y = cy - 4.0f + static_cast<float>(i - 2) * 3.0f;
                const float x1 = cx + 2.0f + r + L * 0.5f, x0 = x1 - 14.0f - static_cast<float>((i * 7) % 5) * 2.0f;
                c.line(x0, y, x1, y, withAlpha(P[i % 2 ? GLOW : METAL_L], 150));
            }
        greatsword(c, P, cx, cy, a, r, L);
    } else {
        const bool up = has(file, "up");
        static const float upKeys[6] = { 70.0f, 13.3f, -43.3f, -100.0f, -120.0f, -110.0f };
        static const float downKeys[6] = { -110.0f, -50.0f, 10.0f, 70.0f, 90.0f, 80.0f };
        const float* keys = up ? upKeys : downKeys;
        const float a = keyed(keys, 6, f);
        // the smear behind the blade through the strike and its follow-through
        if (fr.f >= 2 && fr.f <= 8) {
            const float prev = keyed(keys, 6, std::max(0.0f, f - 2.5f));
            slashArc(c, P, fr.w, fr.h, cx, cy, prev, a, 14.0f, 41.0f, fr.f <= 6 ? 170 : 90);
        }
        greatsword(c, P, cx, cy, a, 8.0f, 33.0f); // the point clears the frame's edge at the top of the arc
    }
    // the smear's soft pixels stay out of the outline, which rings only the sword
    Canvas solid(fr.w, fr.h);
    solid.unclip();
    for (int y = 0; y < fr.h; ++y)
        for (int x = 0; x < fr.w; ++x) {
            const Rgba p = c.get(x, y);
            if (p.a == 255)
                solid.set(x, y, p);
        }
    solid.outline();
    for (int y = 0; y < fr.h; ++y)
        for (int x = 0; x < fr.w; ++x) {
            const Rgba p = solid.get(x, y);
            if (p.a == 255 && p.r == 0 && p.g == 0 && p.b == 0 && c.get(x, y).a != 255)
                c.set(x, y, p);
        }
}

// A stable noise in 0..1 for a pixel, for the dissolve.
inline float grain(int x, int y, int salt)
{
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u
        + static_cast<uint32_t>(salt) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return static_cast<float>((h ^ (h >> 16)) & 0xffff) / 65535.0f;
}

// The transformation: 40 frames. The wanderer rises from its knee with its arms flung wide (0-7), comes apart
// into drifting motes of shadow from the feet up while a black shape swells in its place (8-19), the shape unfolds
// its wings and horns (20-29) and takes on the demon's colours, its eyes lighting, with a last ring of light (30-39).
inline void drawTransformation(Frame& fr)
{
    Canvas& c = fr.c;
    const Colours& P = fr.p;
    const int f = fr.f;
    const float ground = 39.0f; // the feet on the row above the box's bottom, as in the defeated sheet
    WandererRoles R;
    R.cloakD = METAL_D, R.cloak = METAL, R.cloakL = METAL;
    R.scarfD = PUPIL, R.scarf = PUPIL, R.scarfL = PUPIL;
    R.leather = SKIN_D, R.skin = SKIN;
    R.metalD = METAL_D, R.metal = METAL_L, R.metalL = METAL_L;
    auto wandererAt = [&](Canvas& into, float rise) {
        WandererPose q;
        q.cx = 32.0f;
        q.ground = ground;
        const float u = std::clamp(rise, 0.0f, 1.0f);
        q.kneel = 1.0f - u;
        q.airborne = u > 0.6f;
        if (q.airborne)
            q.ground = ground - (u - 0.6f) * 10.0f;
        q.lean = 0.55f * (1.0f - u) - 0.15f * u;
        q.head = 0.5f * (1.0f - u) - 0.5f * u;
        q.armF = 0.35f + u * 1.9f, q.elbowF = -0.1f * (1.0f - u);
        q.armB = 0.1f + u * 2.2f, q.elbowB = 0.2f;
        q.glowF = q.glowB = u * 0.8f;
        q.eyes = u > 0.2f ? 0 : 2;
        q.trail = u * 0.3f;
        q.wave = static_cast<float>(f) * 0.5f;
        wanderer(into, P, q, R);
    };
    if (f < 8) {
        wandererAt(c, static_cast<float>(f) / 7.0f);
        if (f >= 3) // violet light leaking from within
            c.softDisc(32.0f, ground - 18.0f, 3.0f + static_cast<float>(f - 3) * 1.5f, withAlpha(P[GLOW], 120));
        c.outline();
        return;
    }
    // From frame 8 the demon grows in the wanderer's place.
    const float grow = std::clamp((static_cast<float>(f) - 8.0f) / 22.0f, 0.0f, 1.0f); // 0 at 8 .. 1 at 30
    const float reveal = std::clamp((static_cast<float>(f) - 22.0f) / 10.0f, 0.0f, 1.0f); // colour comes 22 .. 32
    DemonPose d;
    d.k = 0.45f + 0.55f * grow;
    d.cy = 32.0f - 2.0f * (1.0f - grow) + std::sin(static_cast<float>(f) * 0.4f) * 0.5f * grow;
    d.spread = std::clamp((static_cast<float>(f) - 16.0f) / 12.0f, 0.0f, 1.0f);
    d.flap = 0.6f * d.spread - 0.3f + 0.3f * std::sin(static_cast<float>(f) * 0.5f);
    if (f >= 34) // settling into the hover the final form's idle sheet starts from
        d.flap *= static_cast<float>(39 - f) / 5.0f;
    d.armF = 0.55f + 0.9f * (1.0f - grow), d.elbowF = 0.7f;
    d.armB = 0.3f + 1.2f * (1.0f - grow), d.elbowB = 0.6f;
    d.head = -0.3f * (1.0f - reveal);
    d.jaw = f >= 26 && f <= 33 ? 1.0f : 0.0f;
    d.core = 0.4f + 0.6f * reveal;
    d.tail = static_cast<float>(f) * 0.3f;
    d.eyes = f >= 20 ? 0 : 2;
    Canvas body(fr.w, fr.h);
    body.unclip();
    demon(body, P, d);
    for (int y = 0; y < fr.h; ++y)
        for (int x = 0; x < fr.w; ++x) {
            Rgba p = body.get(x, y);
            if (!p.a)
                continue;
            const bool lit = p == P[EYE] || p == P[GLOW] || p.a < 255; // eyes, gem and glows shine through
            if (!lit && grain(x, y, 7) > reveal)
                p = withAlpha(P[ACC_D], p.a); // still a shape of shadow
            c.set(x, y, p);
        }
    // The wanderer coming apart over it, from the feet up, its fragments drifting away as motes.
    if (f < 20) {
        Canvas w(fr.w, fr.h);
        w.unclip();
        wandererAt(w, 1.0f);
        const float gone = (static_cast<float>(f) - 7.0f) / 12.0f; // 0 .. 1
        const float front = ground + 2.0f - gone * 36.0f; // rows below this have crumbled
        for (int y = 0; y < fr.h; ++y)
            for (int x = 0; x < fr.w; ++x) {
                const Rgba p = w.get(x, y);
                if (!p.a)
                    continue;
                const float edge = static_cast<float>(y) - front + grain(x, y, 3) * 8.0f;
                if (edge < 4.0f)
                    c.set(x, y, p);
                else if (grain(x, y, f) < 0.12f) { // a crumb torn loose, drifting up and out
                    const float lift = (edge - 4.0f) * 0.8f;
                    const int mx = x + static_cast<int>((grain(x, y, 11) - 0.5f) * lift);
                    c.set(mx, y - static_cast<int>(lift), grain(x, y, 5) < 0.5f ? P[ACC_D] : P[GLOW]);
                }
            }
    }
    c.outline();
    // The last ring of light as the demon's colours come (over the outline: light has none).
    if (f >= 30 && f <= 35) {
        const float r = 8.0f + static_cast<float>(f - 30) * 4.0f;
        c.ring(32.0f, 30.0f, r, 1.5f, withAlpha(P[GLOW], 200 - (f - 30) * 25));
        c.ring(32.0f, 30.0f, r - 2.0f, 1.0f, withAlpha(P[EYE], 150 - (f - 30) * 20));
    }
}

inline void drawDemon(Frame& fr, const std::string& file)
{
    Canvas& c = fr.c;
    const Colours& P = fr.p;
    const float ph = fr.phase(), prog = fr.prog();
    if (has(file, "combo_attack"))
        return drawCombo(fr, file);
    if (has(file, "2nd_transformation"))
        return drawTransformation(fr);
    DemonPose q;
    q.tail = ph;
    if (has(file, "final_form_flying")) {
        // leaning into the flight, wings beating hard, tail streaming back
        q.lean = 0.35f;
        q.flap = std::sin(ph) * 1.0f;
        q.bob = 2.0f - std::sin(ph) * 1.5f;
        q.trail = 1.0f;
        q.armF = 0.9f, q.elbowF = 0.9f;
        q.armB = 0.6f, q.elbowB = 0.9f;
    } else if (has(file, "hurt")) {
        q.lean = -0.2f;
        q.head = -0.25f;
        q.flap = 0.7f;
        q.armF = 1.8f, q.elbowF = 0.6f;
        q.armB = 2.2f, q.elbowB = 0.5f;
        q.eyes = 1;
        q.jaw = 1.0f;
        q.trail = 0.4f;
        q.bob = fr.f == 0 ? 2.0f : 3.0f; // knocked down a little, the horns kept inside the frame
        q.core = 1.0f;
    } else if (has(file, "beam_prep")) {
        // hunched over the gathering blast, both claws cupped beneath the body, wings thrown wide
        q.lean = 0.25f;
        q.head = 0.25f;
        q.flap = 0.7f + std::sin(ph) * 0.1f;
        q.armF = 0.2f, q.elbowF = -0.4f;
        q.armB = 0.05f, q.elbowB = -0.3f;
        q.glowF = q.glowB = 0.6f + 0.3f * std::sin(ph * 2.0f);
        q.core = 0.7f + 0.3f * std::sin(ph * 2.0f);
        q.bob = std::sin(ph) * 0.5f;
    } else if (has(file, "beam_launch")) {
        // braced, claws thrust down, the blast pouring out beneath
        q.lean = 0.1f;
        q.head = 0.15f;
        q.flap = 0.8f + std::sin(ph * 2.0f) * 0.1f;
        q.armF = 0.05f, q.elbowF = -0.1f;
        q.armB = -0.05f, q.elbowB = 0.0f;
        q.glowF = q.glowB = 1.0f;
        q.core = 1.0f;
        q.jaw = 1.0f;
        q.bob = (fr.f % 2) ? -0.5f : 0.5f;
    } else if (has(file, "casting")) {
        // claws spread before it, magic in both
        q.lean = 0.05f;
        q.flap = std::sin(ph) * 0.4f + 0.2f;
        q.armF = 1.6f + std::sin(ph) * 0.15f, q.elbowF = 0.3f;
        q.armB = 2.2f - std::sin(ph) * 0.15f, q.elbowB = 0.2f;
        q.glowF = q.glowB = 0.7f + 0.3f * std::sin(ph * 2.0f);
        q.core = 0.8f;
        q.bob = std::sin(ph) * 1.0f;
    } else if (has(file, "death_1")) {
        // struck through: it arches back, the wings crumple and light breaks out along seams in the body
        q.lean = -0.2f - prog * 0.35f;
        q.head = -0.2f - prog * 0.5f;
        q.flap = 0.9f - prog * 1.6f;
        q.spread = 1.0f - prog * 0.45f;
        q.armF = 1.8f + prog * 0.6f, q.elbowF = 0.5f;
        q.armB = 2.4f + prog * 0.4f, q.elbowB = 0.4f;
        q.jaw = 1.0f;
        q.eyes = fr.f < 3 ? 1 : 0;
        q.core = 1.0f;
        q.cracks = prog;
        q.trail = 0.2f;
        q.bob = 2.5f + prog * 1.5f; // sinking as it breaks, the horns kept inside the frame
    } else if (has(file, "death_2")) {
        // broken: it hangs limp as the light pours out of it
        q.lean = -0.55f + std::sin(ph) * 0.04f;
        q.head = -0.7f;
        q.flap = -0.7f;
        q.spread = 0.55f;
        q.armF = 2.2f, q.elbowF = 0.7f;
        q.armB = 2.7f, q.elbowB = 0.5f;
        q.jaw = 1.0f;
        q.eyes = 2;
        q.core = 0.6f + 0.4f * static_cast<float>(fr.f % 2);
        q.cracks = 1.0f;
        q.trail = 0.2f;
        q.bob = 4.0f;
    } else {
        // idle: hovering, slow wingbeats, the tail swaying
        q.flap = std::sin(ph) * 0.45f;
        q.bob = -std::sin(ph) * 1.0f;
        q.armF = 0.5f + std::sin(ph + 1.0f) * 0.05f, q.elbowF = 0.7f;
        q.armB = 0.3f, q.elbowB = 0.6f;
        q.core = 0.5f + 0.2f * std::sin(ph);
    }
    demon(c, P, q);
    if (has(file, "beam_prep") || has(file, "beam_launch")) {
        // the blast beneath: where the laser leaves the body (the box's bottom, 8 px below the centre)
        const bool launch = has(file, "beam_launch");
        const float r = launch ? 4.5f + static_cast<float>(fr.f % 2) : 1.5f + prog * 2.5f;
        c.softDisc(32.0f, 40.0f, r + 4.0f, withAlpha(P[GLOW], 190));
        c.disc(32.0f, 40.0f, r, P[GLOW]);
        c.disc(32.0f, 40.0f, r * 0.55f, P[EYE]);
        for (int i = 0; i < 4; ++i) { // motes drawn in (preparing) or flung out (firing)
            const float a = ph + static_cast<float>(i) * PI * 0.5f;
            const float d = launch ? 7.0f + prog * 4.0f : 11.0f - fr.t() * 6.0f;
            c.set(ix(32.0f + std::cos(a) * d), ix(40.0f + std::sin(a) * d * 0.7f), P[EYE]);
        }
    }
    c.outline();
}

} // namespace finalboss

} // namespace art
