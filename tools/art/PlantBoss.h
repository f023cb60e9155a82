// PlantBoss: the forest's vine-swinging boss and the weight it drags, painted frame by frame from the sheet's name.
// A walking bulb of a plant: a round green body with a pale belly and dark veins, a wide-eyed face with a toothy
// mouth, a crown of five purple petals round a glowing heart, two broad leaves for arms and stubby brown roots for
// legs. Its weight is a heavy thorned seed pod in brown bark with purple thorns and green bands. Role colours only
// (the "dank" palette of its group swaps them). It faces right; in the 24 x 24 frames its roots stand on the bottom
// row, where the game puts the foot of its box.
#pragma once

#include "Critters.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace art {

namespace plantboss {

using critter::crossEye;
using critter::fill;
using critter::ix;
using critter::turn;

struct PlantPose {
    float cx = 12, cy = 16.5f; // the bulb's centre
    float rx = 5.8f, ry = 5.2f; // the bulb's half sizes
    float lean = 0; // the whole figure turned about the bulb's centre, clockwise for positive angles
    float petals = 0; // 0 the crown as it grows, 1 opened wide, -1 wilted down over the face
    float petalSway = 0; // a sideways sway of the crown
    float frontArm = 0.6f, backArm = 0.9f; // arms' angles from straight down, towards the front (radians)
    float frontStep = 0, backStep = 0; // the roots: forward offset of each foot
    float frontLift = 0, backLift = 0; // how far each foot is off the ground
    bool tucked = false; // roots drawn up under the bulb (a jump)
    int eyes = 0; // 0 open, 1 squeezed shut, 2 crossed
    float mouth = 0; // 0 closed, 1 wide open
    float puff = 0; // a puff of spores rising from the crown, 0 to 1
};

// A leaf from its base: a blade widening to the middle and closing at the tip, with its midrib.
inline void leaf(Canvas& c, const Colours& P, Pt base, float angle, float length, float width, Rgba blade, Rgba rib)
{
    const Pt dir { std::cos(angle), std::sin(angle) };
    const Pt side { -dir.y, dir.x };
    const Pt mid { base.x + dir.x * length * 0.5f, base.y + dir.y * length * 0.5f };
    const Pt tip { base.x + dir.x * length, base.y + dir.y * length };
    const Pt a { mid.x + side.x * width, mid.y + side.y * width };
    const Pt b { mid.x - side.x * width, mid.y - side.y * width };
    fill(c, { base, a, tip, b }, blade);
    c.line(base.x, base.y, tip.x - dir.x, tip.y - dir.y, rib);
    (void)P;
}

inline void figure(Canvas& c, const Colours& P, const PlantPose& q)
{
    const Pt pivot { q.cx, q.cy };
    auto T = [&](float x, float y) { return turn(Pt { q.cx + x, q.cy + y }, pivot, q.lean); };
    const float ground = 23.5f;

    // The roots: two stubby brown legs with splayed root toes.
    auto root = [&](float hipX, float step, float lift, bool far) {
        const Pt hip = T(hipX, q.ry - 1.5f);
        const float footY = q.tucked ? hip.y + 2.0f : std::min(ground - 0.5f - lift, hip.y + 6.0f);
        const Pt foot { hip.x + step, footY };
        const Rgba bark = P[far ? SKIN_D : SKIN_D];
        c.limb(hip.x, hip.y, foot.x, foot.y, 1.3f, bark);
        c.line(foot.x, foot.y, foot.x + 2.0f, foot.y + 0.5f, bark);
        c.line(foot.x, foot.y, foot.x - 1.5f, foot.y + 0.5f, bark);
        if (!far)
            c.set(ix(hip.x), ix(hip.y + 1), P[SKIN]);
    };
    root(-2.0f, q.backStep, q.backLift, true);

    // The back arm: a broad leaf behind the bulb.
    leaf(c, P, T(-q.rx + 1.0f, 0.5f), PI / 2 + q.backArm, 7.5f, 2.4f, P[BODY_D], P[OUTLINE]);

    // The crown: five petals round the heart, fanned up from the top of the bulb.
    const Pt top = T(0.0f, -q.ry + 1.0f);
    for (int i = 0; i < 5; ++i) {
        const float k = static_cast<float>(i) - 2.0f;
        float angle = -PI / 2 + k * (0.55f + 0.2f * std::max(q.petals, 0.0f)) + q.petalSway + q.lean;
        float length = 7.0f + (i == 2 ? 1.0f : 0.0f) + 1.5f * std::max(q.petals, 0.0f);
        if (q.petals < 0) {
            // wilted: the petals hang down the sides
            angle = -PI / 2 + k * (0.55f - 1.0f * q.petals) + q.lean;
            length = 7.0f;
        }
        const bool behind = i == 0 || i == 4;
        leaf(c, P, top, angle, length, 2.6f, behind ? P[ACC_D] : P[ACC], P[ACC_D]);
        const Pt tip { top.x + std::cos(angle) * (length - 1.0f), top.y + std::sin(angle) * (length - 1.0f) };
        c.set(ix(tip.x), ix(tip.y), P[ACC_L]);
    }

    // The bulb: dark below, the body, a pale belly to the front and dark veins.
    const Pt centre = T(0.0f, 0.0f);
    c.ellipse(centre.x, centre.y + 0.5f, q.rx, q.ry, P[BODY_D]);
    c.ellipse(centre.x - 0.3f, centre.y, q.rx - 0.4f, q.ry - 0.6f, P[BODY]);
    const Pt belly = T(1.2f, 2.6f);
    c.ellipse(belly.x, belly.y, q.rx * 0.55f, q.ry * 0.4f, P[BODY_L]);
    for (int s = -1; s <= 1; s += 2) {
        const Pt v0 = T(-1.0f + s * 1.2f, -q.ry + 1.5f), v1 = T(-2.2f + s * 1.8f, q.ry - 2.0f);
        c.line(v0.x, v0.y, v1.x, v1.y, P[BODY_D]);
    }

    // The heart of the flower, glowing, and the puff of spores it breathes.
    c.disc(top.x, top.y - 0.5f, 1.6f, P[GLOW]);
    c.set(ix(top.x), ix(top.y - 1.0f), P[EYE]);
    if (q.puff > 0) {
        for (int i = 0; i < 5; ++i) {
            const float a = -PI / 2 + (static_cast<float>(i) - 2.0f) * 0.5f;
            const float r = 2.0f + q.puff * 5.5f + static_cast<float>(i % 2);
            const Pt p { top.x + std::cos(a) * r, top.y - 1.0f + std::sin(a) * r };
            c.disc(p.x, p.y, 0.8f + q.puff * 0.8f, i % 2 ? P[GLOW] : P[ACC_L]);
        }
    }

    // The face on the bulb's front: two eyes and a toothy mouth.
    const Pt eyes[2] = { T(1.0f, -2.2f), T(3.9f, -1.8f) };
    for (int i = 0; i < 2; ++i) {
        const Pt e = eyes[i];
        const float r = i == 0 ? 1.3f : 1.1f;
        if (q.eyes == 1) {
            c.line(e.x - r, e.y, e.x + r, e.y, P[OUTLINE]);
        } else if (q.eyes == 2) {
            crossEye(c, ix(e.x - 0.5f), ix(e.y - 0.5f), P[OUTLINE]);
        } else {
            c.disc(e.x, e.y, r + 0.6f, P[OUTLINE]);
            c.disc(e.x, e.y, r, P[EYE]);
            c.set(ix(e.x + 0.6f), ix(e.y), P[PUPIL]);
        }
    }
    // a wide mouth across the front, its teeth showing
    const Pt m0 = T(-0.2f, 1.6f), m1 = T(q.rx - 0.7f, 1.0f);
    const float open = 0.7f + q.mouth * 1.6f;
    c.limb(m0.x, m0.y, m1.x, m1.y, open * 0.6f, P[OUTLINE]);
    for (int i = 0; i < 3; ++i) {
        const float t = 0.2f + static_cast<float>(i) * 0.3f;
        const Pt tooth { m0.x + (m1.x - m0.x) * t, m0.y + (m1.y - m0.y) * t - open * 0.4f };
        c.set(ix(tooth.x), ix(tooth.y), P[EYE]);
    }

    // The front roots and arm over the bulb.
    root(2.0f, q.frontStep, q.frontLift, false);
    const Pt shoulder = T(q.rx - 2.0f, 1.8f);
    leaf(c, P, shoulder, PI / 2 - q.frontArm, 8.0f, 2.6f, P[BODY_L], P[BODY_D]);
}

// The weight: a thorned seed pod, 13 pixels across, centred where the game turns it (12, 14).
inline void weight(Canvas& c, const Colours& P, int f)
{
    const float cx = 12.0f, cy = 14.0f, r = 6.2f;
    // thorns first, so the pod's rim overlaps their roots
    for (int i = 0; i < 8; ++i) {
        const float a = static_cast<float>(i) * PI / 4 + 0.2f;
        const float len = r + 3.0f + (i % 2 ? 0.0f : 0.8f);
        const Pt base1 { cx + std::cos(a - 0.22f) * (r - 1), cy + std::sin(a - 0.22f) * (r - 1) };
        const Pt base2 { cx + std::cos(a + 0.22f) * (r - 1), cy + std::sin(a + 0.22f) * (r - 1) };
        const Pt tip { cx + std::cos(a) * len, cy + std::sin(a) * len };
        c.triangle(base1.x, base1.y, base2.x, base2.y, tip.x, tip.y, i % 2 ? P[ACC_D] : P[ACC]);
        c.set(ix(tip.x), ix(tip.y), P[ACC_L]);
    }
    c.disc(cx, cy, r, P[SKIN_D]);
    c.disc(cx - 1.0f, cy - 1.0f, r - 1.8f, P[SKIN]);
    // two green bands across the pod show it spin
    c.line(cx - r + 1, cy - 2, cx + r - 1, cy - 2, P[BODY_D], 2);
    c.line(cx - r + 1.5f, cy + 2.5f, cx + r - 1.5f, cy + 2.5f, P[BODY], 1);
    c.line(cx - 2, cy - r + 1, cx - 2, cy + r - 1, P[SKIN_D]);
    // a glint of poison pulsing on the rim in the first frames
    if (f < 3)
        c.disc(cx + 2.5f, cy - 3.0f, 1.0f + 0.3f * static_cast<float>(2 - f), P[GLOW]);
    else
        c.set(ix(cx + 2.5f), ix(cy - 3.0f), P[GLOW]);
}

inline void drawPlantBoss(Frame& fr, const std::string& file)
{
    Canvas& c = fr.c;
    const Colours& P = fr.p;
    if (has(file, "weight")) {
        weight(c, P, fr.f);
        c.outline();
        return;
    }
    const float ph = fr.phase();
    PlantPose q;
    if (has(file, "walk")) {
        // the roots stride, the bulb bobs on each step and the arms swing against the feet
        const float s = std::sin(ph), k = std::cos(ph);
        q.frontStep = 2.2f * s;
        q.backStep = -2.2f * s;
        q.frontLift = std::max(0.0f, k) * 1.5f;
        q.backLift = std::max(0.0f, -k) * 1.5f;
        q.cy -= std::fabs(k) > 0.7f ? 1.0f : 0.0f;
        q.frontArm = 0.7f - 0.5f * s;
        q.backArm = 0.7f + 0.5f * s;
        q.lean = 0.1f;
        q.petalSway = -0.1f - 0.08f * s;
    } else if (has(file, "jump")) {
        // poses by speed: 0 rising fast, 1 rising, 2 falling slowly or hanging low, 3 falling fast or hanging high:
        // rising, the crown streams down and the leaves sweep back; hanging, both leaves reach up to the vines
        const int k = critter::pose(fr, 4);
        static const float front[4] = { -0.4f, 0.2f, 2.6f, 2.9f };
        static const float back[4] = { -0.6f, 0.0f, 2.3f, 2.7f };
        static const float petals[4] = { -0.3f, 0.0f, 0.4f, 0.7f };
        static const float cy[4] = { 15.0f, 15.5f, 15.0f, 14.5f };
        q.frontArm = front[k];
        q.backArm = back[k];
        q.petals = petals[k];
        q.cy = cy[k];
        q.tucked = k < 2;
        q.frontStep = k == 3 ? 1.0f : 0.5f;
        q.backStep = k == 3 ? -1.0f : -0.5f;
        q.frontLift = q.backLift = 1.5f;
        q.mouth = k == 0 ? 0.6f : 0.2f;
    } else if (has(file, "dead")) {
        // wilting: the bulb sags onto the ground, the crown droops, the eyes cross
        const float k = std::min(1.0f, fr.prog() * 1.6f);
        q.cy = 16.5f + 2.5f * k;
        q.ry = 4.8f - 1.2f * k;
        q.rx = 5.0f + 0.8f * k;
        q.petals = -0.3f - 0.9f * k;
        q.lean = 0.25f * k;
        q.eyes = k > 0.3f ? 2 : 1;
        q.mouth = 0.4f;
        q.frontArm = 0.3f - 0.5f * k;
        q.backArm = 0.4f + 0.6f * k;
        q.frontStep = 2.0f;
        q.backStep = -2.0f;
        q.tucked = true;
    } else if (has(file, "hurt")) {
        // knocked back, eyes squeezed, mouth open
        const float j = static_cast<float>(fr.f % 2);
        q.lean = -0.3f - 0.1f * j;
        q.cx -= 1.0f + j;
        q.eyes = 1;
        q.mouth = 0.8f;
        q.petals = 0.5f;
        q.petalSway = 0.25f;
        q.frontArm = 1.6f;
        q.backArm = 1.8f;
        q.frontStep = 1.5f;
        q.backStep = -1.0f;
    } else if (has(file, "shoot")) {
        // spores: the crown throws itself open and a puff bursts from its heart
        const float k = fr.prog();
        q.petals = k < 0.3f ? -0.2f : 1.0f;
        q.puff = k < 0.3f ? 0.0f : (k - 0.3f) / 0.7f;
        q.cy = k < 0.3f ? 17.0f : 16.0f;
        q.ry = k < 0.3f ? 4.4f : 5.0f;
        q.mouth = k < 0.3f ? 0.0f : 1.0f;
        q.frontArm = k < 0.3f ? 0.2f : 1.3f;
        q.backArm = k < 0.3f ? 0.3f : 1.5f;
        q.lean = k < 0.3f ? 0.1f : -0.15f;
    } else {
        // standing: the bulb breathes, the crown sways
        q.cy += std::sin(ph) > 0.5f ? 0.5f : 0.0f;
        q.petalSway = 0.1f * std::sin(ph);
        q.frontArm = 0.5f + 0.15f * std::sin(ph);
        q.backArm = 0.8f - 0.15f * std::sin(ph);
        q.frontStep = 1.0f;
        q.backStep = -1.0f;
    }
    figure(c, P, q);
    c.outline();
}

} // namespace plantboss

} // namespace art
