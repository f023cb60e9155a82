// ShadowKnight: the islands' dark armoured knight, painted frame by frame from the sheet's name. A tall figure in
// near-black violet plate with broad spiked pauldrons, a closed helm crowned by two horns curling back and a burning
// eye slit, a tattered cape to the knees and a long black blade with a gold guard. Role colours only (the "gold"
// palette of its group swaps them). It faces right; its feet stand on the bottom row of the frame, its body's middle
// at the frame's middle less the sheet's draw offset (the swing sheet's body stands 20 pixels left of the middle,
// the landing's 16 to the right, the plunge's 4 to the right).
#pragma once

#include "Critters.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace art {

namespace shadowknight {

using critter::fill;
using critter::ix;

struct Pose {
    float cx = 32; // the body's middle
    float ground = 63; // the row the feet stand on
    float lift = 0; // the whole figure raised off the ground (jumping, plunging)
    float lean = 0; // forward (positive) or back, in pixels at the shoulders
    float crouch = 0; // 0 standing, 1 knees deeply bent
    float stride = 0; // -1 .. 1: the front foot ahead (positive) or behind
    float tuck = 0; // knees drawn up in the air, 0 .. 1
    float armF = 0.3f; // the sword arm's angle from hanging straight down, radians, forward positive
    float elbowF = 0.4f; // the sword arm's bend
    float armB = -0.2f; // the free arm
    float elbowB = 0.3f;
    bool sword = true; // the blade in the front hand
    float swordAngle = 2.6f; // the blade's direction from straight up, radians clockwise
    bool noFrontArm = false; // the aiming arm is a sheet of its own
    float cape = 0; // the cape's flutter, -1 .. 1
    float glow = 1; // the eye slit's light
    float magic = 0; // dark fire gathered above the raised hands, 0 .. 1
    float spin = 0;
    float fall = 0; // the death: 0 standing, 1 lying face down
};

inline Pt armPoint(Pt shoulder, float angle, float length)
{
    return { shoulder.x + std::sin(angle) * length, shoulder.y + std::cos(angle) * length };
}

// The black blade from the hand along the angle (0 straight up, clockwise positive), with its gold guard and pommel.
inline void blade(Canvas& c, const Colours& P, Pt hand, float angle, float length)
{
    const float dx = std::sin(angle), dy = -std::cos(angle);
    const Pt tip { hand.x + dx * length, hand.y + dy * length };
    c.limb(hand.x, hand.y, tip.x, tip.y, 1.1f, P[OUTLINE]);
    c.line(hand.x + dx * 2 - dy * 0.6f, hand.y + dy * 2 + dx * 0.6f, tip.x, tip.y, P[BODY_L]);
    c.limb(hand.x - dy * 3, hand.y + dx * 3, hand.x + dy * 3, hand.y - dx * 3, 0.8f, P[ACC]);
    c.disc(hand.x - dx * 2.5f, hand.y - dy * 2.5f, 1.0f, P[ACC_L]);
}

inline void figure(Canvas& c, const Colours& P, const Pose& m)
{
    const float ground = m.ground - m.lift;
    const float legLength = 13.0f * (1.0f - 0.35f * m.crouch);
    const float hipY = ground - legLength;
    const float torso = 12.0f;
    const float shoulderY = hipY - torso;
    const float hipX = m.cx - m.lean * 0.2f;
    const float shoulderX = m.cx + m.lean;
    const float headX = shoulderX + 1.0f + m.lean * 0.2f;
    const float headY = shoulderY - 5.5f;

    // the cape behind everything: from the shoulders down past the knees, ragged at the hem, blown back
    {
        const float hem = std::min(ground - 3.0f, hipY + 9.0f);
        const float back = -5.0f - 3.0f * m.cape - m.lean * 0.5f;
        fill(c,
            { { shoulderX - 4.0f, shoulderY - 1.0f }, { shoulderX + 3.0f, shoulderY - 1.0f }, { hipX + 1.0f, hem },
                { hipX + back - 3.0f, hem + 1.0f } },
            P[BODY_D]);
        for (int k = 0; k < 4; ++k) {
            const float x = hipX + back - 2.0f + static_cast<float>(k) * 2.0f;
            c.triangle(
                x - 1.0f, hem, x + 1.0f, hem, x + 0.3f * m.cape, hem + 2.5f + static_cast<float>(k % 2), P[BODY_D]);
        }
        c.line(shoulderX - 3.5f, shoulderY, hipX + back - 2.5f, hem, P[OUTLINE]);
        c.line(hipX + back - 3.0f, hem, hipX + 1.0f, hem - 1.0f, P[PUPIL]); // the blood-red lining
    }

    // the free arm (behind the body)
    const Pt shoulderB { shoulderX - 4.5f, shoulderY + 1.0f };
    const Pt elbowB = armPoint(shoulderB, m.armB, 6.0f);
    const Pt handB = armPoint(elbowB, m.armB + m.elbowB, 6.0f);
    c.limb(shoulderB.x, shoulderB.y, elbowB.x, elbowB.y, 1.8f, P[BODY_D]);
    c.limb(elbowB.x, elbowB.y, handB.x, handB.y, 1.6f, P[BODY_D]);
    c.disc(handB.x, handB.y, 1.7f, P[BODY]);

    // the legs: greaves and pointed sabatons; the back leg darker
    for (int side = 0; side < 2; ++side) {
        const bool front = side == 1;
        const float s = front ? m.stride : -m.stride;
        const float hx = hipX + (front ? 1.5f : -1.5f);
        float footX = hx + s * 5.0f;
        float footY = ground - std::max(0.0f, -s) * 1.5f;
        footY -= m.tuck * 7.0f;
        footX += m.tuck * (front ? 3.0f : 1.0f);
        const float kneeX = (hx + footX) * 0.5f + 2.0f + m.crouch * 3.0f + m.tuck * 3.0f;
        const float kneeY = (hipY + footY) * 0.5f - m.tuck * 2.0f;
        const Rgba plate = P[front ? BODY_D : OUTLINE];
        c.limb(hx, hipY, kneeX, kneeY, 2.4f, plate);
        c.limb(kneeX, kneeY, footX, footY - 1.5f, 2.2f, plate);
        c.disc(kneeX, kneeY, 1.6f, P[front ? BODY : BODY_D]); // the knee cop
        c.triangle(footX - 2.5f, footY, footX - 2.5f, footY - 3.0f, footX + 4.0f, footY, P[front ? BODY : BODY_D]);
    }

    // the body: a breastplate over a dark mail skirt, a gold belt
    fill(c,
        { { hipX - 5.0f, hipY + 3.5f }, { hipX + 5.0f, hipY + 3.5f }, { hipX + 4.0f, hipY - 1.0f },
            { hipX - 4.0f, hipY - 1.0f } },
        P[BODY_D]);
    fill(c,
        { { shoulderX - 6.5f, shoulderY }, { shoulderX + 6.0f, shoulderY }, { hipX + 4.5f, hipY },
            { hipX - 4.5f, hipY } },
        P[BODY_D]);
    c.ellipse(shoulderX + 1.0f, shoulderY + 4.0f, 4.0f, 3.5f, P[BODY]);
    c.ellipse(shoulderX + 0.5f, shoulderY + 4.5f, 3.0f, 2.5f, P[BODY_D]);
    c.set(ix(shoulderX + 2.5f), ix(shoulderY + 2.0f), P[BODY_L]);
    c.line(shoulderX + 0.5f, shoulderY + 2.0f, (shoulderX + hipX) * 0.5f, hipY - 1.0f, P[BODY_D]);
    c.limb(hipX - 4.5f, hipY - 0.5f, hipX + 4.5f, hipY - 0.5f, 0.9f, P[ACC]);
    c.set(ix(hipX + 1.0f), ix(hipY - 0.5f), P[ACC_L]);

    // the helm: a closed bucket with a glowing slit and two horns curling back
    c.ellipse(headX, headY, 4.6f, 5.2f, P[BODY_D]);
    c.ellipse(headX - 1.2f, headY - 1.5f, 2.4f, 2.6f, P[BODY]);
    c.set(ix(headX - 1.5f), ix(headY - 2.5f), P[BODY_L]);
    c.rect(ix(headX - 3.5f), ix(headY + 3.0f), 8, 2, P[BODY_D]); // the gorget
    const Rgba slit = m.glow > 0.5f ? P[GLOW] : P[OUTLINE];
    c.line(headX - 0.5f, headY + 0.2f, headX + 4.2f, headY - 0.3f, slit);
    if (m.glow > 0.5f)
        c.set(ix(headX + 4.8f), ix(headY - 0.5f), withAlpha(P[GLOW], 160));
    for (int side = 0; side < 2; ++side) {
        const float sx = side == 0 ? headX - 3.0f : headX + 1.5f;
        const Rgba horn = P[side == 0 ? ACC : ACC_L];
        c.limb(sx, headY - 3.5f, sx - 2.0f, headY - 8.0f, 1.2f, horn);
        c.limb(sx - 2.0f, headY - 8.0f, sx - 0.5f, headY - 11.5f, 0.8f, horn);
        c.set(ix(sx + 0.5f), ix(headY - 12.5f), horn);
    }

    // the pauldrons, spiked
    c.disc(shoulderB.x + 0.5f, shoulderY + 0.5f, 3.2f, P[BODY_D]);
    c.triangle(shoulderB.x - 1.0f, shoulderY - 2.0f, shoulderB.x + 1.5f, shoulderY - 2.5f, shoulderB.x - 2.0f,
        shoulderY - 6.0f, P[BODY_D]);

    // the sword arm, in front, and its blade
    const Pt shoulderF { shoulderX + 3.0f, shoulderY + 1.0f };
    if (!m.noFrontArm) {
        const Pt elbowF = armPoint(shoulderF, m.armF, 6.0f);
        const Pt handF = armPoint(elbowF, m.armF + m.elbowF, 6.0f);
        if (m.sword)
            blade(c, P, handF, m.swordAngle, 17.0f);
        c.limb(shoulderF.x, shoulderF.y, elbowF.x, elbowF.y, 1.9f, P[BODY_D]);
        c.limb(elbowF.x, elbowF.y, handF.x, handF.y, 1.7f, P[BODY_D]);
        c.disc(elbowF.x, elbowF.y, 1.3f, P[BODY]);
        c.disc(handF.x, handF.y, 1.9f, P[BODY]);
        c.set(ix(handF.x), ix(handF.y), P[ACC]);
    }
    c.disc(shoulderF.x, shoulderY + 0.5f, 3.6f, P[BODY_D]);
    c.disc(shoulderF.x - 0.8f, shoulderY - 0.5f, 1.8f, P[BODY]);
    c.triangle(shoulderF.x - 1.0f, shoulderY - 2.5f, shoulderF.x + 2.0f, shoulderY - 2.5f, shoulderF.x - 1.5f,
        shoulderY - 7.0f, P[BODY]);

    // dark fire gathered above the raised hands
    if (m.magic > 0) {
        const float mx = shoulderX + 3.0f, my = shoulderY - 21.0f;
        c.softDisc(mx, my, 3.0f + 3.0f * m.magic, withAlpha(P[GLOW], 150));
        c.disc(mx, my, 1.0f + 1.5f * m.magic, P[GLOW]);
        for (int k = 0; k < 5; ++k) {
            const float a = m.spin + static_cast<float>(k) * 1.2566f;
            c.set(ix(mx + std::cos(a) * (5.0f + 2.0f * m.magic)), ix(my + std::sin(a) * 4.0f), P[GLOW]);
        }
    }
}

// The whole figure turned about its feet: the death's fall forward.
inline void topple(Canvas& c, const Frame& fr, float cx, float ground, float angle)
{
    if (angle == 0)
        return;
    Canvas copy = c;
    for (int y = 0; y < fr.h; ++y)
        for (int x = 0; x < fr.w; ++x)
            c.set(x, y, Rgba {});
    const float cs = std::cos(angle), sn = std::sin(angle);
    for (int y = 0; y < fr.h; ++y) {
        for (int x = 0; x < fr.w; ++x) {
            // the source pixel that lands here (inverse turn about the feet)
            const float dx = static_cast<float>(x) + 0.5f - cx, dy = static_cast<float>(y) + 0.5f - ground;
            const float sx = cx + dx * cs + dy * sn, sy = ground - dx * sn + dy * cs;
            const Rgba px = copy.get(ix(sx), ix(sy));
            if (px.a != 0)
                c.set(x, y, px);
        }
    }
}

inline void drawShadowKnight(Frame& fr, const std::string& file)
{
    const float ph = fr.phase();
    const float k = fr.prog();
    Pose m;
    m.cx = static_cast<float>(fr.w) * 0.5f;
    m.ground = static_cast<float>(fr.h) - 1.0f;
    m.cape = 0.3f * std::sin(ph);
    if (has(file, "aim-arm")) {
        // only the aiming arm, held out level from its pivot, gauntlet at its end
        const float px = static_cast<float>(fr.w) * 0.583f, py = static_cast<float>(fr.h) * 0.542f;
        const float shake = (fr.f % 2) * 0.5f;
        fr.c.limb(px, py, px + 7.0f, py + shake, 1.9f, fr.p[BODY_D]);
        fr.c.limb(px + 7.0f, py + shake, px + 12.0f, py - 0.5f + shake, 1.7f, fr.p[BODY_D]);
        fr.c.disc(px + 7.0f, py + shake, 1.3f, fr.p[BODY]);
        fr.c.disc(px + 12.5f, py - 0.5f + shake, 2.0f, fr.p[BODY]);
        fr.c.limb(px + 10.0f, py - 2.0f + shake, px + 10.0f, py + 1.5f + shake, 0.6f, fr.p[ACC]); // the cuff
        fr.c.set(ix(px + 12.5f), ix(py - 1.5f + shake), fr.p[BODY_L]);
        fr.c.set(ix(px + 3.0f), ix(py - 1.0f), fr.p[BODY_L]);
        fr.c.outline(fr.p[OUTLINE]);
        return;
    }
    if (has(file, "swing")) {
        m.cx = static_cast<float>(fr.w) * 0.5f - 20.0f;
        // raised behind the head, brought down through an arc in front, followed through low
        m.armF = 3.3f - std::min(k / 0.4f, 1.0f) * 1.0f - std::max(0.0f, k - 0.4f) / 0.6f * 2.6f;
        m.elbowF = 0.2f;
        m.sword = false;
        m.lean = k < 0.35f ? -1.5f : 3.0f;
        m.stride = 0.8f;
        m.crouch = k < 0.35f ? 0.1f : 0.4f;
        m.armB = -0.6f;
    } else if (has(file, "stab") && !has(file, "down_stab")) {
        // drawn back, thrust out level at full reach, pulled back
        const float out = k < 0.3f ? -k / 0.3f : (k < 0.75f ? 1.0f : 1.0f - (k - 0.75f) / 0.25f);
        m.armF = 1.6f + (out < 0 ? out * 0.6f : 0.0f);
        m.elbowF = out > 0 ? 0.1f : 0.9f;
        m.sword = false;
        m.lean = out * 3.0f;
        m.stride = 0.6f + 0.4f * std::max(out, 0.0f);
        m.crouch = 0.3f;
        m.armB = -0.8f;
    } else if (has(file, "dash")) {
        // flung forward along the floor, the blade leading, the cape streaming behind
        m.lean = 6.0f;
        m.crouch = 0.5f;
        m.stride = 1.0f;
        m.armF = 1.55f;
        m.elbowF = 0.0f;
        m.sword = false;
        m.armB = -1.2f;
        m.cape = 1.0f;
        m.lift = 1.0f + std::sin(ph);
    } else if (has(file, "down_stab")) {
        // plunging: knees drawn up, both hands driving the blade straight down
        m.cx = static_cast<float>(fr.w) * 0.5f + 4.0f;
        m.lift = 4.0f;
        m.tuck = 0.8f;
        m.armF = 0.4f;
        m.elbowF = -0.2f;
        m.armB = 0.5f;
        m.elbowB = 0.0f;
        m.swordAngle = PI;
        m.cape = -1.0f + 0.5f * static_cast<float>(fr.f);
    } else if (has(file, "defend")) {
        // landed: down on one knee, the blade planted before it
        m.cx = static_cast<float>(fr.w) * 0.5f + 16.0f;
        m.crouch = 1.0f - 0.5f * k;
        m.stride = 0.7f;
        m.lean = 2.0f * (1.0f - k);
        m.armF = 0.9f;
        m.elbowF = -0.6f;
        m.swordAngle = PI * 0.95f;
        m.armB = 0.2f;
    } else if (has(file, "cast")) {
        // both hands raised high, dark fire gathering between them
        m.armF = PI - 0.35f;
        m.elbowF = -0.1f;
        m.armB = PI - 0.1f;
        m.elbowB = 0.1f;
        m.sword = false;
        m.lean = -1.0f;
        m.magic = 0.6f + 0.4f * std::sin(ph);
        m.spin = ph * 2.0f;
        m.cape = std::sin(ph * 2.0f);
    } else if (has(file, "aim")) {
        // the bow stance: feet apart, the draw hand at the chest; the bow arm is the sheet "aim-arm"
        m.noFrontArm = true;
        m.stride = 0.7f;
        m.crouch = 0.15f;
        m.armB = 1.4f + 0.2f * k;
        m.elbowB = 1.2f;
        m.lean = -0.5f;
    } else if (has(file, "walk")) {
        m.stride = std::sin(ph);
        m.lift = std::fabs(std::cos(ph)) * 1.0f;
        m.armF = 0.35f - 0.25f * std::sin(ph);
        m.armB = -0.1f + 0.3f * std::sin(ph);
        m.lean = 1.0f;
        m.swordAngle = 2.4f;
    } else if (has(file, "jump")) {
        // crouched at the take-off, then rising with the knees up, then reaching down for the ground
        m.lift = fr.f == 0 ? 0.0f : 6.0f;
        m.crouch = fr.f == 0 ? 0.6f : 0.0f;
        m.tuck = fr.f == 1 ? 0.7f : (fr.f == 2 ? 0.4f : 0.1f);
        m.armF = 0.9f;
        m.armB = -0.9f;
        m.cape = fr.f < 2 ? -1.0f : 1.0f;
    } else if (has(file, "hurt")) {
        m.lean = -3.0f - static_cast<float>(fr.f);
        m.armF = 0.8f;
        m.armB = -1.0f;
        m.glow = fr.f == 0 ? 0.0f : 1.0f;
        m.crouch = 0.2f;
    } else if (has(file, "die")) {
        // staggers, falls to its knees, topples forward and the light in the helm goes out
        m.crouch = std::min(1.0f, k * 2.0f);
        m.lean = k < 0.3f ? -3.0f : 2.0f;
        m.armF = 0.2f;
        m.armB = 0.1f;
        m.glow = k < 0.7f ? 1.0f : 0.0f;
        m.swordAngle = PI * 0.8f;
        m.sword = k < 0.5f;
        m.fall = std::max(0.0f, (k - 0.4f) / 0.6f);
    } else {
        // idle: the blade held low before it, breathing under the plate
        m.lift = 0.0f;
        m.crouch = 0.05f + 0.05f * std::sin(ph);
        m.armF = 0.45f;
        m.elbowF = 0.5f;
        m.swordAngle = 2.3f;
        m.glow = std::sin(ph) > -0.8f ? 1.0f : 0.0f;
    }
    figure(fr.c, fr.p, m);
    if (m.fall > 0)
        topple(fr.c, fr, m.cx - 12.0f, m.ground, m.fall * 1.45f);
    fr.c.outline(fr.p[OUTLINE]);
}

} // namespace shadowknight

} // namespace art
