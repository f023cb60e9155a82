// GoblinKing: the caves' goblin chieftain, painted frame by frame from the sheet's name. A squat, broad goblin of the
// common goblins' green with their long ears, but a head taller than them: a gold crown with three points, a red
// cape, a bare belly over a gold-buckled belt, and a great two-handed axe with a pale steel blade. It faces right;
// its body stands on the left of the 32 x 16 sheets (its centre nine pixels from the left edge, its feet on the
// bottom row) so that the axe has room in front, and on the 28 x 19 hurt sheet its centre is seven pixels in.
#pragma once

#include "Critters.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace art {

namespace goblinking {

using critter::crossEye;
using critter::ix;

struct KingPose {
    float bob = 0; // vertical offset of the body (positive down)
    float lean = 0; // forward lean of the upper body in pixels
    float stride = 0; // legs apart: positive the front foot forward
    float crouch = 0; // knees bent: the hips drop this many pixels
    float tuck = 0; // feet drawn up under the body (in the air)
    float arm = 0; // 0 axe held low before it, 1 raised overhead, 2 swung out level in front, 3 both hands reaching
    float mouth = 0; // 0 shut, 1 roaring wide
    bool axe = true; // the axe is in its hands
    bool hurt = false; // eyes crossed, head thrown back
    bool cape = true;
};

inline void legs(Canvas& c, const Colours& P, float cx, float hip, float ground, const KingPose& q)
{
    for (int k = 0; k < 2; ++k) {
        const float side = k == 0 ? 1.0f : -1.0f;
        const float footX = cx + side * (1.8f + q.stride * 0.5f) + (k == 0 ? q.stride * 0.5f : -q.stride * 0.5f);
        const float footY = ground - q.tuck;
        c.limb(cx + side * 1.5f, hip, footX, footY - 1.0f, 1.3f, P[k == 0 ? BODY : BODY_D]);
        // leather boots with the toes turned up
        c.rect(ix(footX - 1.5f), ix(footY - 1.0f), 4, 2, P[SKIN_D]);
        c.set(ix(footX + 2.5f), ix(footY - 1.0f), P[SKIN_D]);
    }
}

// The axe held at (hx, hy) and pointing along `angle`: the haft runs from behind the hands through them to the
// head, and the blade is a broad wedge on its end, on the haft's left (seen along it) or, flipped, on its right.
// The glow leaves out the haft and paints the blade in gold.
inline void axeAt(
    Canvas& c, const Colours& P, float hx, float hy, float angle, bool flipped = false, bool glowOnly = false)
{
    const float dx = std::cos(angle), dy = std::sin(angle);
    const float tipX = hx + dx * 8.0f, tipY = hy + dy * 8.0f;
    const float buttX = hx - dx * 3.0f, buttY = hy - dy * 3.0f;
    const float side = flipped ? -1.0f : 1.0f;
    const float nx = -dy * side, ny = dx * side; // across the haft, to the blade's edge side
    if (!glowOnly) {
        c.line(buttX, buttY, tipX, tipY, P[SKIN_D]);
        c.set(ix(buttX), ix(buttY), P[METAL_D]);
    }
    const float bx = tipX - dx * 1.5f, by = tipY - dy * 1.5f;
    const Rgba edge = glowOnly ? P[ACC_L] : P[METAL_L];
    const Rgba face = glowOnly ? P[ACC] : P[METAL];
    c.triangle(bx - nx * 1.0f, by - ny * 1.0f, bx + nx * 4.5f + dx * 2.5f, by + ny * 4.5f + dy * 2.5f,
        bx + nx * 4.5f - dx * 2.5f, by + ny * 4.5f - dy * 2.5f, face);
    c.line(bx + nx * 4.5f + dx * 2.5f, by + ny * 4.5f + dy * 2.5f, bx + nx * 4.5f - dx * 2.5f,
        by + ny * 4.5f - dy * 2.5f, edge);
    if (!glowOnly)
        c.set(ix(bx), ix(by), P[METAL_D]);
}

// The king with his centre at cx and his feet on `ground`.
inline void king(Canvas& c, const Colours& P, float cx, float ground, const KingPose& q)
{
    const float hip = ground - 4.0f + q.crouch + q.bob - q.tuck * 0.5f;
    const float chest = hip - 4.5f;
    const float lx = q.lean;
    // the red cape, falling behind from the shoulders
    if (q.cape)
        c.triangle(
            cx - 2.0f + lx * 0.5f, chest - 2.0f, cx - 6.5f - lx * 0.3f, hip + 2.5f, cx + 0.5f, hip + 1.0f, P[PUPIL]);
    legs(c, P, cx, hip, ground, q);
    // the broad body: a round belly over the belt
    c.ellipse(cx + lx * 0.5f, chest + 1.5f, 4.6f, 3.8f, P[BODY]);
    c.ellipse(cx + 1.2f + lx * 0.5f, chest + 2.5f, 2.6f, 2.2f, P[BODY_L]);
    c.rect(ix(cx - 4.0f + lx * 0.5f), ix(hip - 0.5f), 9, 1, P[ACC_D]);
    c.set(ix(cx + 1.0f + lx * 0.5f), ix(hip - 0.5f), P[ACC_L]);
    // the head: big, with the family's long ears swept back and a jutting jaw with a tusk
    const float hx = cx + 2.0f + lx - (q.hurt ? 1.5f : 0.0f), hy = chest - 3.0f - (q.hurt ? 0.5f : 0.0f);
    c.triangle(hx - 2.0f, hy - 0.5f, hx - 7.0f, hy - 3.0f, hx - 2.0f, hy + 1.5f, P[BODY]);
    c.triangle(hx + 1.5f, hy - 1.0f, hx + 5.5f, hy - 3.5f, hx + 2.0f, hy + 0.5f, P[BODY_D]);
    c.disc(hx, hy, 3.1f, P[BODY]);
    c.disc(hx + 1.5f, hy + 1.2f, 1.9f + q.mouth * 0.6f, P[BODY]);
    if (q.mouth > 0.2f) {
        c.ellipse(hx + 2.2f, hy + 1.8f, 1.0f + q.mouth * 0.6f, 0.6f + q.mouth, P[OUTLINE]);
        c.set(ix(hx + 2.5f), ix(hy + 1.0f), P[METAL_L]);
    } else {
        c.line(hx + 1.0f, hy + 2.0f, hx + 3.0f, hy + 2.0f, P[BODY_D]);
        c.set(ix(hx + 3.0f), ix(hy + 1.0f), P[METAL_L]);
    }
    if (q.hurt) {
        crossEye(c, ix(hx + 1.5f), ix(hy - 0.5f), P[EYE]);
    } else {
        c.set(ix(hx + 1.5f), ix(hy - 0.8f), P[EYE]);
        c.set(ix(hx + 2.5f), ix(hy - 0.8f), P[PUPIL]);
    }
    // the gold crown: a band with three points
    const float top = hy - 3.0f;
    c.rect(ix(hx - 2.5f), ix(top), 5, 1, P[ACC]);
    for (int k = 0; k < 3; ++k)
        c.set(ix(hx - 2.5f + static_cast<float>(k) * 2.0f), ix(top - 1.0f), P[ACC_L]);
    c.set(ix(hx - 0.5f), ix(top), P[PUPIL]);
    // arms and the axe
    const float sx = cx + 2.5f + lx * 0.8f, sy = chest;
    if (q.arm >= 2.5f) {
        // both hands thrust forward, open to seize
        const float reach = sx + 6.0f;
        c.limb(sx, sy, reach, sy + 0.5f, 1.1f, P[BODY]);
        c.limb(sx - 2.0f, sy + 1.0f, reach - 1.0f, sy + 2.5f, 1.1f, P[BODY_D]);
        c.set(ix(reach + 1.0f), ix(sy), P[BODY_L]);
        c.set(ix(reach + 1.0f), ix(sy + 1.0f), P[BODY_L]);
        if (q.axe)
            axeAt(c, P, cx - 3.0f, chest + 1.0f, -2.2f);
        return;
    }
    float hx2 = sx + 4.0f, hy2 = sy + 2.5f, angle = -0.9f;
    bool flipped = false;
    if (q.arm >= 1.5f) {
        // swung out level in front
        hx2 = sx + 6.0f;
        hy2 = sy + 1.0f;
        angle = 0.05f;
    } else if (q.arm >= 0.5f) {
        // drawn back over the shoulder, the haft level behind the head and the blade hanging behind the back
        hx2 = sx + 1.0f;
        hy2 = sy - 2.5f;
        angle = PI;
        flipped = true;
    }
    if (q.axe)
        axeAt(c, P, hx2, hy2, angle, flipped);
    c.limb(sx, sy, hx2, hy2, 1.2f, P[BODY]);
    c.disc(hx2, hy2, 1.0f, P[BODY_L]);
}

inline void drawGoblinKing(Frame& fr, const std::string& file)
{
    Canvas& c = fr.c;
    const Colours& P = fr.p;
    const bool tall = fr.h > 16; // the hurt sheet
    const float cx = tall ? 7.0f : 9.0f;
    const float ground = tall ? 17.0f : 16.0f;
    KingPose q;
    const int f = fr.f;
    if (has(file, "charge_axe")) {
        // only the glow of the blade drawn back over the shoulder (where the wind-up holds it), flickering
        const float sx = cx + 2.5f, sy = ground - 4.0f - 4.5f;
        const float bx = sx + 1.0f - 6.5f, by = sy - 2.5f;
        c.ellipse(bx, by + 2.5f, 2.5f + static_cast<float>(f % 2) * 0.5f, 3.5f, P[ACC_D]);
        axeAt(c, P, sx + 1.0f, sy - 2.5f, PI, true, true);
        c.set(ix(bx + static_cast<float>(f % 3) - 1.0f), ix(by + 4.0f), P[GLOW]);
        c.outline();
        return;
    }
    if (has(file, "dead")) {
        // he topples backwards, the crown rolling off, and lies still
        const float k = std::min(1.0f, fr.prog() * 1.4f);
        if (k < 0.35f) {
            q.hurt = true;
            q.lean = -2.0f;
            q.bob = 1.0f;
            q.axe = false;
            king(c, P, cx, ground, q);
        } else {
            const float y = ground - 2.0f;
            c.triangle(cx - 9.0f, y + 1.0f, cx + 5.0f, y + 1.5f, cx - 3.0f, y - 1.0f, P[PUPIL]);
            c.ellipse(cx, y - 0.5f, 5.5f, 2.2f, P[BODY]);
            c.ellipse(cx + 1.0f, y - 1.5f, 2.5f, 1.5f, P[BODY_L]);
            c.disc(cx - 6.0f, y - 0.5f, 2.6f, P[BODY]);
            c.triangle(cx - 7.0f, y - 1.5f, cx - 11.0f, y - 4.0f, cx - 6.0f, y + 0.5f, P[BODY]);
            crossEye(c, ix(cx - 6.5f), ix(y - 1.5f), P[EYE]);
            c.limb(cx + 3.0f, y, cx + 7.0f, y + 0.5f, 1.0f, P[BODY_D]);
            // the axe dropped beside him, the crown fallen off
            axeAt(c, P, cx + 10.0f, y + 0.5f, 0.0f);
            c.rect(ix(cx - 12.0f), ix(y), 4, 1, P[ACC]);
            c.set(ix(cx - 12.0f), ix(y - 1.0f), P[ACC_L]);
            c.set(ix(cx - 10.0f), ix(y - 1.0f), P[ACC_L]);
        }
        c.outline();
        return;
    }
    if (has(file, "hurt")) {
        q.hurt = true;
        q.lean = f % 2 == 0 ? -1.5f : -2.5f;
        q.bob = 0.5f;
        q.arm = 0.0f;
    } else if (has(file, "walk")) {
        const float s = std::sin(fr.phase());
        q.stride = s * 3.0f;
        q.bob = std::fabs(s) < 0.5f ? 0.0f : -0.5f;
        q.lean = 0.5f;
    } else if (has(file, "prep_hop")) {
        q.crouch = 1.0f + static_cast<float>(std::min(f, 2)) * 0.5f;
        q.lean = 1.0f;
    } else if (has(file, "prep_leap")) {
        q.crouch = 1.5f + static_cast<float>(std::min(f, 2)) * 0.5f;
        q.lean = 2.0f;
        q.arm = 3.0f;
        q.stride = 2.0f;
    } else if (has(file, "leap")) {
        // stretched out in flight, both hands reaching to seize
        q.arm = 3.0f;
        q.lean = 2.5f;
        q.tuck = 2.0f + static_cast<float>(f % 2);
        q.stride = -3.0f;
        q.bob = -1.0f;
    } else if (has(file, "jump")) {
        // rising with the axe up, falling with the feet thrust down to stomp
        if (f % 2 == 0) {
            q.arm = 1.0f;
            q.tuck = 2.5f;
            q.bob = -1.0f;
        } else {
            q.arm = 1.0f;
            q.stride = 2.5f;
            q.bob = -0.5f;
        }
    } else if (has(file, "charge_attack")) {
        // the axe raised high, then the charge with the blade swung out level
        if (f == 0) {
            q.arm = 1.0f;
            q.crouch = 1.0f;
        } else {
            q.arm = 2.0f;
            q.lean = 2.5f;
            q.stride = f % 2 == 0 ? 3.0f : -3.0f;
        }
    } else if (has(file, "roar")) {
        q.mouth = f == 0 ? 0.5f : 1.0f;
        q.lean = f == 0 ? -0.5f : 1.0f;
        q.arm = f == 0 ? 0.0f : 1.0f;
        if (f == 1) {
            // shout marks before the open mouth
            c.line(cx + 8.0f, 3.0f, cx + 10.0f, 2.0f, P[METAL_L]);
            c.line(cx + 8.0f, 6.0f, cx + 11.0f, 6.0f, P[METAL_L]);
            c.line(cx + 8.0f, 9.0f, cx + 10.0f, 10.0f, P[METAL_L]);
        }
    } else if (has(file, "throw")) {
        // hands over the head holding his catch, then flung forward
        q.axe = false;
        q.arm = f == 0 ? 1.0f : 2.0f;
        q.lean = f == 0 ? -0.5f : 2.0f;
        axeAt(c, P, cx - 4.0f, ground - 7.0f, -2.0f);
    } else {
        // standing: a slow breath, the axe held ready
        q.bob = f % 4 == 2 ? 0.5f : 0.0f;
    }
    king(c, P, cx, ground, q);
    c.outline();
}

} // namespace goblinking

} // namespace art
