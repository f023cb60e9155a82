// The factory's war machine, painted sheet by sheet in 96 x 48 frames: a broad riveted hull on two heavy
// reverse-jointed legs with splayed three-toed feet, a squat cockpit with a glowing slit visor on top, a long beam
// cannon slung low under the front of the hull, two exhaust stacks and a hatch on its back, and hazard stripes
// along the skirt. It dwarfs the small and flying mechs: the hull alone is wider than three tiles. Each "_l" sheet
// faces left (the cannon on the left), each "_r" sheet and the turn sheet face right. Role colours only: the
// palette group "boss-mech" swaps them (its "dark" palette in hard mode).
//
// Where the game places it: its 48 x 30 box is centred 8 px below the frame's centre, so the feet stand on the
// frame's bottom row and the muzzle lies 28 px in front of the box's centre and 4 px below it.
#pragma once

#include "Canvas.h"
#include "Figures.h"
#include "Palette.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace art {

namespace bossmech {

// Drawing mirrored about the frame's middle column when the mech faces left.
struct Pen {
    Canvas& c;
    const Colours& P;
    float s; // +1 facing right, -1 facing left
    float X(float x) const { return 48.0f + s * (x - 48.0f); }
    void rect(float x, float y, float w, float h, int role) const
    {
        const float x0 = s > 0 ? x : X(x + w);
        c.rect(static_cast<int>(std::lround(x0)), static_cast<int>(std::lround(y)), static_cast<int>(std::lround(w)),
            static_cast<int>(std::lround(h)), P[role]);
    }
    void tri(float ax, float ay, float bx, float by, float qx, float qy, int role) const
    {
        c.triangle(X(ax), ay, X(bx), by, X(qx), qy, P[role]);
    }
    void quad(float ax, float ay, float bx, float by, float qx, float qy, float dx, float dy, int role) const
    {
        tri(ax, ay, bx, by, qx, qy, role);
        tri(ax, ay, qx, qy, dx, dy, role);
    }
    void limb(float x0, float y0, float x1, float y1, float r, int role) const
    {
        c.limb(X(x0), y0, X(x1), y1, r, P[role]);
    }
    void disc(float x, float y, float r, int role) const { c.disc(X(x), y, r, P[role]); }
    void ellipse(float x, float y, float rx, float ry, int role) const { c.ellipse(X(x), y, rx, ry, P[role]); }
    void line(float x0, float y0, float x1, float y1, int role) const { c.line(X(x0), y0, X(x1), y1, P[role]); }
    void glow(float x, float y, float r, Rgba col) const { c.softDisc(X(x), y, r, col); }
};

// The pose of one frame: the hull's lift, the legs' stride (-1..1), the cannon's recoil and glow, the hatch's
// opening, the hull's tilt towards the ground (a wreck), a turn's squash of the width.
struct Pose {
    float lift = 0.0f;
    float stride = 0.0f;
    float strideGain = 1.0f;
    float recoil = 0.0f;
    float charge = 0.0f;
    bool firing = false;
    float hatch = 0.0f;
    float slump = 0.0f;
    float squash = 1.0f;
    float smoke = 0.0f;
};

// One leg from its hip: a thick thigh down and back to the knee, a shin forward to the ankle with a piston
// behind it, and a splayed three-toed foot on the ground.
inline void leg(const Pen& p, float hipX, float hipY, float phase, float gain, bool far)
{
    const int shade = far ? METAL_D : METAL;
    const float step = std::sin(phase) * 8.0f * gain;
    const float raise = std::max(0.0f, std::cos(phase)) * 4.0f * gain;
    const float footX = hipX + step;
    const float footY = 45.0f - raise;
    const float kneeX = hipX - 7.0f + step * 0.4f;
    const float kneeY = hipY + (footY - hipY) * 0.5f;
    p.limb(hipX, hipY, kneeX, kneeY, 3.8f, shade);
    p.limb(kneeX, kneeY, footX, footY - 2.0f, 3.0f, shade);
    p.line(kneeX + 1.0f, kneeY + 3.0f, footX + 2.0f, footY - 4.0f, far ? METAL : METAL_L);
    p.disc(kneeX, kneeY, 3.0f, far ? BODY_D : BODY);
    p.disc(kneeX - 1.0f, kneeY - 1.0f, 1.0f, far ? BODY : BODY_L);
    p.disc(hipX, hipY, 4.2f, far ? BODY_D : BODY);
    p.disc(hipX - 1.0f, hipY - 1.0f, 1.5f, far ? BODY : BODY_L);
    // The foot: a heel and two toes splayed forward.
    p.rect(footX - 7.0f, footY - 2.0f, 14.0f, 3.0f, shade);
    p.tri(footX + 6.0f, footY - 2.0f, footX + 11.0f, footY + 1.0f, footX + 5.0f, footY + 1.0f, shade);
    p.tri(footX - 6.0f, footY - 2.0f, footX - 10.0f, footY + 1.0f, footX - 5.0f, footY + 1.0f, shade);
    p.line(footX - 6.0f, footY - 2.0f, footX + 6.0f, footY - 2.0f, far ? METAL : METAL_L);
}

inline void mech(const Pen& p, const Pose& pose)
{
    const float top = 5.0f - pose.lift + pose.slump * 14.0f;
    const float tilt = pose.slump * 6.0f; // the front sinks
    const float hipY = top + 17.0f;
    // Far leg first, then the hull, then the near leg.
    if (pose.squash > 0.6f)
        leg(p, 42.0f, hipY, pose.stride + 3.14159f, pose.strideGain, true);
    // Exhaust stacks on its back.
    p.rect(27.0f, top - 3.0f, 4.0f, 8.0f, METAL_D);
    p.rect(32.0f, top - 5.0f, 4.0f, 10.0f, METAL_D);
    p.rect(27.0f, top - 4.0f, 4.0f, 1.0f, METAL_L);
    p.rect(32.0f, top - 6.0f, 4.0f, 1.0f, METAL_L);
    // The hull: a wide armoured wedge, deeper at the front.
    const float w = 27.0f * pose.squash;
    const float cx = 48.0f;
    p.quad(cx - w, top + 2.0f, cx + w - 5.0f, top + tilt, cx + w + 2.0f, top + 16.0f + tilt, cx - w + 3.0f, top + 18.0f,
        BODY);
    p.quad(cx - w + 3.0f, top + 12.0f, cx + w + 1.0f, top + 11.0f + tilt, cx + w + 2.0f, top + 16.0f + tilt,
        cx - w + 3.0f, top + 18.0f, BODY_D);
    p.line(cx - w, top + 2.0f, cx + w - 5.0f, top + tilt, BODY_L);
    p.line(cx - w, top + 3.0f, cx - w + 3.0f, top + 18.0f, BODY_L);
    // Armour seams and rivets.
    for (int i = 1; i < 4; ++i) {
        const float sx = cx - w + static_cast<float>(i) * 13.5f * pose.squash;
        p.line(sx, top + 2.0f + tilt * 0.3f, sx, top + 11.0f + tilt * 0.3f, BODY_D);
        p.disc(sx + 3.0f, top + 4.0f + tilt * 0.3f, 0.8f, METAL_L);
    }
    // Hazard stripes along the skirt.
    for (int i = 0; i < 8; ++i) {
        const float sx = cx - w + 5.0f + static_cast<float>(i) * 6.5f * pose.squash;
        p.quad(sx, top + 12.0f + tilt * 0.5f, sx + 3.0f, top + 12.0f + tilt * 0.5f, sx + 1.0f,
            top + 17.0f + tilt * 0.5f, sx - 2.0f, top + 17.0f + tilt * 0.5f, ACC);
    }
    // The back hatch (opens upwards while small mechs come out).
    p.rect(33.0f, top + 1.0f, 10.0f, 2.0f, METAL);
    if (pose.hatch > 0.0f) {
        p.tri(33.0f, top + 1.0f, 43.0f, top + 1.0f, 33.0f, top + 1.0f - 9.0f * pose.hatch, METAL_L);
        p.glow(38.0f, top + 1.0f, 5.0f * pose.hatch, withAlpha(p.P[GLOW], 200));
    }
    // The cockpit on top and its slit visor.
    if (pose.squash > 0.6f) {
        p.quad(48.0f, top - 6.0f + tilt * 0.3f, 62.0f, top - 5.0f + tilt * 0.6f, 67.0f, top + 2.0f + tilt * 0.7f, 46.0f,
            top + 3.0f, BODY_L);
        p.line(48.0f, top - 6.0f + tilt * 0.3f, 62.0f, top - 5.0f + tilt * 0.6f, ACC_L);
        const int visor = pose.slump > 0.5f ? PUPIL : EYE;
        p.rect(55.0f, top - 2.0f + tilt * 0.6f, 10.0f, 2.0f, visor);
        if (pose.slump < 0.5f)
            p.glow(62.0f, top - 1.0f, 3.5f, withAlpha(p.P[EYE], 140));
    }
    // The beam cannon on a pylon under the front: its muzzle 28 px ahead of the box's centre, 4 px below it.
    const float muzzleX = 76.0f - pose.recoil;
    const float barrelY = std::min(36.0f - pose.lift + tilt * 0.5f, 42.0f);
    if (pose.squash > 0.6f) {
        p.limb(60.0f, top + 16.0f + tilt, 60.0f - pose.recoil, barrelY, 2.2f, METAL_D);
        p.rect(54.0f - pose.recoil, barrelY - 3.0f, muzzleX - 54.0f, 6.0f, METAL_D);
        p.rect(54.0f - pose.recoil, barrelY - 3.0f, muzzleX - 54.0f, 1.0f, METAL_L);
        for (int i = 0; i < 3; ++i)
            p.rect(59.0f + static_cast<float>(i) * 4.0f - pose.recoil, barrelY - 4.0f, 2.0f, 8.0f, METAL);
        p.rect(muzzleX - 3.0f, barrelY - 4.0f, 4.0f, 8.0f, METAL_L);
        p.rect(muzzleX - 2.0f, barrelY - 1.0f, 2.0f, 2.0f, GLOW);
        if (pose.charge > 0.0f) {
            p.glow(muzzleX, barrelY, 2.0f + 5.0f * pose.charge,
                withAlpha(p.P[GLOW], 90 + static_cast<int>(150 * pose.charge)));
            p.disc(muzzleX, barrelY, 1.0f + 2.0f * pose.charge, GLOW);
        }
        if (pose.firing) {
            p.glow(muzzleX + 6.0f, barrelY, 8.0f, withAlpha(p.P[GLOW], 230));
            p.rect(muzzleX, barrelY - 2.0f, 96.0f - muzzleX, 4.0f, GLOW);
            p.rect(muzzleX, barrelY - 1.0f, 96.0f - muzzleX, 2.0f, ACC_L);
        }
    }
    if (pose.squash > 0.6f)
        leg(p, 54.0f, hipY, pose.stride, pose.strideGain, false);
    else
        leg(p, 48.0f, hipY, 0.0f, 0.0f, false);
    // Smoke from a wreck.
    for (int i = 0; i < 3 && pose.smoke > 0.0f; ++i) {
        const float sy = top - 8.0f - pose.smoke * 10.0f - static_cast<float>(i) * 5.0f;
        p.glow(31.0f + static_cast<float>(i) * 2.0f, sy, 3.0f + static_cast<float>(i), rgb(70, 70, 70, 150));
    }
}

// The charging spark: a short bright bolt pointing along the sheet's x axis.
inline void energy(Canvas& c, const Colours& P)
{
    c.softDisc(16.0f, 8.0f, 7.0f, withAlpha(P[GLOW], 150));
    c.line(4.0f, 8.0f, 10.0f, 6.0f, P[GLOW], 2);
    c.line(10.0f, 6.0f, 16.0f, 10.0f, P[GLOW], 2);
    c.line(16.0f, 10.0f, 27.0f, 8.0f, P[GLOW], 2);
    c.line(6.0f, 8.0f, 26.0f, 8.0f, P[EYE]);
}

inline void drawBossMech(Frame& fr, const std::string& name)
{
    Canvas& c = fr.c;
    const Colours& P = fr.p;
    if (name.find("energy") != std::string::npos) {
        energy(c, P);
        return;
    }
    const bool left = name.find("_l.png") != std::string::npos;
    Pen pen { c, P, left ? -1.0f : 1.0f };
    const float t = fr.t(), ph = fr.phase(), prog = fr.prog();
    Pose pose;
    if (name.find("death") != std::string::npos) {
        pose.slump = std::min(1.0f, prog * 1.6f);
        pose.smoke = prog;
        pose.strideGain = 0.0f;
        pose.lift = -std::min(1.0f, prog * 1.6f) * 3.0f;
        if (fr.f % 3 == 1 && prog < 0.8f)
            c.softDisc(pen.X(40.0f + 20.0f * t), 20.0f, 6.0f, withAlpha(P[GLOW], 200));
    } else if (name.find("walk") != std::string::npos || name.find("run") != std::string::npos) {
        const bool run = name.find("run") != std::string::npos;
        pose.stride = ph;
        pose.strideGain = run ? 1.3f : 1.0f;
        pose.lift = std::fabs(std::sin(ph)) * (run ? 2.0f : 1.0f);
        pose.smoke = run ? 0.3f : 0.0f;
    } else if (name.find("beam_charge") != std::string::npos) {
        pose.strideGain = 0.0f;
        pose.charge = 0.4f + 0.6f * (0.5f + 0.5f * std::sin(ph));
        pose.lift = -1.0f;
    } else if (name.find("beam_attack") != std::string::npos) {
        pose.strideGain = 0.0f;
        pose.lift = -1.0f;
        pose.firing = fr.f >= 5 && fr.f <= 8;
        pose.recoil = fr.f >= 5 && fr.f <= 8 ? 3.0f : (fr.f > 8 ? 1.0f : 0.0f);
        pose.charge = fr.f < 5 ? 1.0f : 0.0f;
    } else if (name.find("spawn") != std::string::npos) {
        pose.strideGain = 0.0f;
        pose.hatch = std::sin(prog * 3.14159f);
        pose.lift = -pose.hatch;
    } else if (name.find("turn") != std::string::npos) {
        // Squashed to a front view halfway, then out again.
        pose.strideGain = 0.0f;
        pose.squash = std::max(0.35f, std::fabs(std::cos(prog * 3.14159f)));
        if (prog > 0.5f)
            pen.s = -1.0f;
    } else {
        pose.strideGain = 0.0f;
        pose.lift = std::sin(ph) * 0.8f;
    }
    mech(pen, pose);
    c.outline(P[OUTLINE]);
}

} // namespace bossmech

} // namespace art
