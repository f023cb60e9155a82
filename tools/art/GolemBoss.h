// GolemBoss: the forest's mushroom golem, painted frame by frame from the sheet's name. A hulking, hunched brute of
// blue-grey fungal flesh on two stubby legs, with long gorilla arms ending in great fists, under a broad rust-red
// mushroom cap with cream spots; the pale gills show under the cap's rim, two amber eyes glow beneath it, and a
// cluster of small caps sprouts from its back shoulder. Curled up it is a spotted ball. Role colours only (the
// "super" palette of its group turns the flesh gold and the cap red). It faces right; its feet stand on the bottom
// row of the 64 x 64 frame, where the game puts the body's bottom, and the curled ball's centre lies at (32, 48),
// the point the game turns the rolling sheet about.
#pragma once

#include "Critters.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace art {

namespace golemboss {

using critter::crossEye;
using critter::ix;
using critter::turn;

constexpr float GROUND = 63.5f;
constexpr Pt BALL_CENTRE { 32.0f, 48.0f };
constexpr float BALL_RADIUS = 15.0f;

struct GolemPose {
    float x = 31; // the hips' x
    float lift = 0; // the whole figure raised off the ground
    float crouch = 0; // 0 standing tall, 1 squatting low
    float lean = 0; // the upper body turned about the hips, forward (clockwise) for positive angles
    float walk = 0; // the stride's phase
    float stride = 0; // how far the feet swing
    float tuck = 0; // the feet drawn up under the body (in the air)
    // The arms from the shoulder: 0 hanging straight down, PI / 2 level in front, PI straight up, beyond PI back
    // over the head; the bend folds the forearm further round.
    float frontArm = 0.35f, backArm = 0.2f;
    float frontBend = 0.5f, backBend = 0.5f;
    float capTilt = 0; // the cap turned on the head, forward for positive angles
    float capDrop = 0; // the cap sunk onto the shoulders
    int eyes = 0; // 0 glowing, 1 narrowed, 2 crossed, 3 dark
    float mouth = 0; // 0 shut, 1 wide open
};

// A filled ellipse turned about its centre by `angle`; `upperOnly` keeps the half above the (turned) long axis.
inline void turnedEllipse(Canvas& c, Pt centre, float rx, float ry, float angle, Rgba col, bool upperOnly = false)
{
    const float reach = std::max(rx, ry) + 1.0f;
    const float cs = std::cos(angle), sn = std::sin(angle);
    for (int j = ix(centre.y - reach); j <= ix(centre.y + reach); ++j)
        for (int i = ix(centre.x - reach); i <= ix(centre.x + reach); ++i) {
            const float dx = static_cast<float>(i) + 0.5f - centre.x, dy = static_cast<float>(j) + 0.5f - centre.y;
            const float u = dx * cs + dy * sn, v = -dx * sn + dy * cs;
            if (upperOnly && v > 0.0f)
                continue;
            if ((u * u) / (rx * rx) + (v * v) / (ry * ry) <= 1.0f)
                c.set(i, j, col);
        }
}

// One arm from the shoulder: upper arm, forearm and the great fist. The near arm gets a dark rim first, so that it
// stands out against the body it hangs in front of.
inline void arm(Canvas& c, const Colours& P, Pt shoulder, float angle, float bend, float rot, bool far)
{
    const Pt elbow { shoulder.x + std::sin(angle + rot) * 8.0f, shoulder.y + std::cos(angle + rot) * 8.0f };
    const float lower = angle + bend + rot;
    const Pt fist { elbow.x + std::sin(lower) * 8.0f, elbow.y + std::cos(lower) * 8.0f };
    const float upperR = far ? 2.6f : 2.8f, foreR = far ? 3.1f : 3.4f, fistR = far ? 4.2f : 4.6f;
    for (int pass = far ? 1 : 0; pass < 2; ++pass) {
        const float grow = pass == 0 ? 1.0f : 0.0f;
        const Rgba flesh = pass == 0 ? P[OUTLINE] : P[far ? BODY_D : BODY];
        c.limb(shoulder.x, shoulder.y, elbow.x, elbow.y, upperR + grow, flesh);
        c.limb(elbow.x, elbow.y, fist.x, fist.y, foreR + grow, flesh);
        c.disc(fist.x, fist.y, fistR + grow, flesh);
    }
    // knuckles of pale fungus
    c.disc(fist.x + std::sin(lower) * 2.6f, fist.y + std::cos(lower) * 2.6f, 1.7f, P[far ? SKIN_D : SKIN]);
}

// The mushroom cap: the pale gills under the rim, the rust dome over them and its cream spots.
inline void cap(Canvas& c, const Colours& P, Pt base, float tilt)
{
    const Pt gills = turn(Pt { base.x, base.y + 1.0f }, base, tilt);
    turnedEllipse(c, gills, 14.5f, 2.4f, tilt, P[SKIN_D]);
    turnedEllipse(c, base, 15.5f, 10.5f, tilt, P[ACC], true);
    // a darker band along the rim
    turnedEllipse(c, Pt { base.x, base.y }, 15.5f, 1.8f, tilt, P[ACC_D], true);
    const Pt spots[5] = { { -9.0f, -4.5f }, { -2.0f, -8.0f }, { 6.0f, -6.5f }, { 11.5f, -3.0f }, { 1.5f, -3.5f } };
    const float sizes[5] = { 2.4f, 2.8f, 2.2f, 1.6f, 1.5f };
    for (int i = 0; i < 5; ++i) {
        const Pt s = turn(Pt { base.x + spots[i].x, base.y + spots[i].y }, base, tilt);
        c.disc(s.x, s.y, sizes[i], P[EYE]);
    }
}

inline void figure(Canvas& c, const Colours& P, const GolemPose& q)
{
    const float legLength = q.tuck > 0 ? 8.0f - q.tuck * 4.5f : 8.0f - q.crouch * 4.0f;
    const Pt hip { q.x, GROUND - q.lift - legLength - 3.0f };
    auto T = [&](float dx, float dy) { return turn(Pt { hip.x + dx, hip.y + dy }, hip, q.lean); };
    const float capTurn = q.lean * 0.6f + q.capTilt;
    const Pt chest = T(0.0f, -10.0f);
    const Pt hump = T(-5.0f, -18.0f);
    const Pt head = T(9.5f, -15.5f + q.capDrop * 0.5f);
    const Pt capBase = turn(T(-1.0f, -23.5f + q.capDrop), hump, q.capTilt * 0.3f);

    // the far arm and the far leg behind everything
    arm(c, P, T(-8.0f, -14.0f), q.backArm, q.backBend, q.lean, true);
    for (int k = 1; k >= 0; --k) {
        // the legs: thick stumps with broad feet, swinging in the stride
        const float side = k == 0 ? 1.0f : -1.0f;
        const float swing = std::sin(q.walk + (k == 0 ? 0.0f : PI)) * q.stride;
        const float raise = std::max(0.0f, std::cos(q.walk + (k == 0 ? 0.0f : PI))) * q.stride * 0.5f;
        const float footX = hip.x + side * 4.5f + swing;
        const float footY = GROUND - q.lift - 2.0f - raise - q.tuck * 4.0f;
        const Rgba flesh = P[k == 0 ? BODY : BODY_D];
        if (k == 0) {
            c.limb(hip.x + side * 4.0f, hip.y, footX, footY - 1.5f, 5.0f, P[OUTLINE]);
            c.ellipse(footX + 1.5f, footY, 6.5f, 3.4f, P[OUTLINE]);
        }
        c.limb(hip.x + side * 4.0f, hip.y, footX, footY - 1.5f, 4.0f, flesh);
        c.ellipse(footX + 1.5f, footY, 5.5f, 2.4f, flesh);
    }

    // the hunched body: a great round torso under a hump, a pale belly of gill-like folds
    c.disc(chest.x, chest.y, 12.5f, P[BODY]);
    c.disc(hump.x, hump.y, 8.5f, P[BODY]);
    const Pt belly = T(4.5f, -6.0f);
    c.ellipse(belly.x, belly.y, 5.5f, 6.0f, P[SKIN]);
    for (int k = 0; k < 3; ++k)
        c.line(belly.x - 3.5f, belly.y - 3.0f + static_cast<float>(k) * 3.0f, belly.x + 3.5f,
            belly.y - 3.0f + static_cast<float>(k) * 3.0f, P[SKIN_D]);
    // the little caps sprouting from the hump
    for (int k = 0; k < 3; ++k) {
        const Pt stalk = T(-13.0f + static_cast<float>(k) * 3.0f, -19.0f - static_cast<float>(k % 2) * 2.5f);
        c.limb(stalk.x, stalk.y + 2.0f, stalk.x, stalk.y - 1.0f, 0.9f, P[SKIN_D]);
        turnedEllipse(c, Pt { stalk.x, stalk.y - 1.0f }, 3.2f - static_cast<float>(k) * 0.4f, 2.8f, q.lean * 0.5f,
            P[k == 1 ? ACC : ACC_D], true);
    }

    // the head thrust forward out of the shoulders, its face in the cap's shadow
    c.disc(head.x, head.y, 6.5f, P[OUTLINE]);
    c.disc(head.x, head.y, 5.5f, P[BODY]);
    c.ellipse(head.x + 1.5f, head.y + 0.5f, 4.0f, 3.5f, P[BODY_D]);
    const Pt eye1 { head.x + 0.5f, head.y - 1.0f };
    const Pt eye2 { head.x + 4.0f, head.y - 1.5f };
    for (const Pt& e : { eye1, eye2 }) {
        if (q.eyes == 0) {
            c.rect(ix(e.x) - 1, ix(e.y), 2, 2, P[GLOW]);
        } else if (q.eyes == 1) {
            c.rect(ix(e.x) - 1, ix(e.y) + 1, 2, 1, P[GLOW]);
        } else if (q.eyes == 2) {
            crossEye(c, ix(e.x) - 1, ix(e.y), P[GLOW]);
        } else {
            c.rect(ix(e.x) - 1, ix(e.y) + 1, 2, 1, P[OUTLINE]);
        }
    }
    {
        const Pt m { head.x + 2.5f, head.y + 2.5f };
        if (q.mouth > 0.1f)
            c.ellipse(m.x, m.y, 2.2f, 0.8f + q.mouth * 1.2f, P[PUPIL]);
        else
            c.line(m.x - 1.5f, m.y, m.x + 1.5f, m.y, P[PUPIL]);
    }

    // the cap over all of it
    cap(c, P, capBase, capTurn);

    // the near arm in front
    arm(c, P, T(4.0f, -10.5f), q.frontArm, q.frontBend, q.lean, false);
}

// The fallen golem: a mound of flesh on the ground with its cap slid off to one side and an arm flung out, its
// light gone; `settle` from 0 (just down) to 1 (sunk and still).
inline void mound(Canvas& c, const Colours& P, float settle)
{
    const float sink = settle * 2.0f;
    c.limb(40.0f, 58.0f, 50.0f, 60.0f + sink * 0.5f, 3.5f, P[BODY_D]);
    c.disc(52.0f, 60.0f + sink * 0.5f, 4.5f, P[BODY_D]);
    c.ellipse(30.0f, 55.0f + sink, 15.0f, 8.5f - sink, P[BODY]);
    c.ellipse(22.0f, 51.0f + sink, 7.0f, 5.0f, P[BODY]);
    c.ellipse(34.0f, 57.0f + sink, 5.0f, 3.5f, P[SKIN]);
    c.line(30.0f, 57.0f + sink, 38.0f, 57.0f + sink, P[SKIN_D]);
    // the face pressed into the ground, its eyes dark
    c.disc(42.0f, 57.0f + sink, 4.0f, P[BODY]);
    c.rect(43, ix(56.0f + sink), 2, 1, P[OUTLINE]);
    cap(c, P, Pt { 26.0f - settle * 3.0f, 47.0f + sink * 1.5f }, -0.35f - settle * 0.2f);
    arm(c, P, Pt { 20.0f, 52.0f + sink }, 2.0f, -0.6f, 0.0f, false);
}

// The golem curled into a ball of flesh and cap, `round` from 0 (still a hunched figure) to 1 (a full ball); the
// spots and the seam show the ball turning once the game spins it.
inline void ball(Canvas& c, const Colours& P, float round)
{
    const Pt o = BALL_CENTRE;
    const float r = BALL_RADIUS - (1.0f - round) * 1.5f;
    c.disc(o.x, o.y, r, P[BODY]);
    // the cap wraps the upper and front side of the ball
    const float from = -2.4f, to = 0.9f + round * 0.6f;
    for (int j = ix(o.y - r - 1); j <= ix(o.y + r + 1); ++j)
        for (int i = ix(o.x - r - 1); i <= ix(o.x + r + 1); ++i) {
            const float dx = static_cast<float>(i) + 0.5f - o.x, dy = static_cast<float>(j) + 0.5f - o.y;
            const float d = std::hypot(dx, dy);
            const float a = std::atan2(dy, dx);
            if (d <= r && d >= r - 6.5f && a >= from && a <= to)
                c.set(i, j, P[d >= r - 1.5f ? ACC_D : ACC]);
        }
    // the gill line where the cap meets the flesh
    for (const float a : { from, to }) {
        c.line(o.x + std::cos(a) * (r - 7.0f), o.y + std::sin(a) * (r - 7.0f), o.x + std::cos(a) * r,
            o.y + std::sin(a) * r, P[SKIN_D]);
    }
    const float spotAngles[4] = { -2.0f, -1.2f, -0.4f, 0.5f };
    for (int k = 0; k < 4; ++k) {
        const float a = spotAngles[k];
        if (a > to)
            continue;
        c.disc(o.x + std::cos(a) * (r - 3.5f), o.y + std::sin(a) * (r - 3.5f), k % 2 == 0 ? 2.0f : 1.6f, P[EYE]);
    }
    // the fists and a foot tucked against the lower side, the belly's folds between them
    c.disc(o.x - 6.0f, o.y + 8.5f, 4.2f, P[BODY_D]);
    c.disc(o.x + 2.5f, o.y + 10.0f, 4.0f, P[BODY_D]);
    c.ellipse(o.x - 5.0f, o.y + 1.0f, 4.5f, 3.5f, P[SKIN]);
    c.line(o.x - 8.0f, o.y + 1.0f, o.x - 2.0f, o.y + 1.0f, P[SKIN_D]);
    // one eye peers out of the seam
    c.rect(ix(o.x - 9.5f), ix(o.y - 6.0f), 2, 2, P[GLOW]);
}

inline void drawGolemBoss(Frame& fr, const std::string& file)
{
    Canvas& c = fr.c;
    const Colours& P = fr.p;
    const float ph = fr.phase();
    GolemPose q;
    if (has(file, "Walk")) {
        // a heavy gait: the feet come down on frames 0 and 4, when the game plays the footstep
        q.walk = ph + PI / 2.0f;
        q.stride = 4.5f;
        q.lift = -std::fabs(std::cos(ph)) * 1.0f + 1.0f;
        q.lean = 0.08f;
        q.frontArm = 0.35f - std::sin(ph) * 0.45f;
        q.backArm = 0.25f + std::sin(ph) * 0.45f;
        q.capTilt = std::sin(ph) * 0.04f;
    } else if (has(file, "Idle")) {
        // breathing: the body swells and sinks, the fists sway
        q.crouch = 0.15f + 0.12f * std::sin(ph);
        q.frontArm = 0.3f + 0.06f * std::sin(ph);
        q.backArm = 0.18f + 0.06f * std::sin(ph + 1.0f);
        q.capTilt = 0.03f * std::sin(ph);
        q.eyes = fr.f == 5 ? 1 : 0;
    } else if (has(file, "Smash")) {
        // both fists heaved back over the head, brought down before it, and raised again
        static const float arms[8] = { 1.6f, 2.9f, 3.5f, 2.2f, 1.0f, 0.6f, 0.6f, 0.5f };
        static const float bends[8] = { 1.0f, 0.6f, 0.5f, 0.2f, 0.2f, 0.2f, 0.4f, 0.5f };
        static const float lean[8] = { -0.05f, -0.2f, -0.3f, 0.15f, 0.45f, 0.55f, 0.4f, 0.15f };
        const int k = critter::pose(fr, 8);
        q.frontArm = arms[k];
        q.backArm = arms[k] - 0.3f;
        q.frontBend = q.backBend = bends[k];
        q.lean = lean[k];
        q.crouch = k >= 4 && k <= 6 ? 0.6f : 0.1f;
        q.mouth = k >= 3 && k <= 5 ? 1.0f : 0.0f;
        q.eyes = k == 5 ? 1 : 0;
    } else if (has(file, "Jump")) {
        // rising with the feet drawn up (the game draws the first two frames ten pixels lower), then falling with
        // the legs out and the arms raised
        const int k = critter::pose(fr, 4);
        if (k < 2) {
            q.lift = 10.0f;
            q.tuck = k == 0 ? 1.0f : 0.6f;
            q.frontArm = 2.6f;
            q.backArm = 2.4f;
            q.frontBend = q.backBend = 0.3f;
        } else {
            q.frontArm = k == 2 ? 2.0f : 1.6f;
            q.backArm = q.frontArm - 0.2f;
            q.frontBend = q.backBend = 0.6f;
            q.lean = -0.1f;
            q.mouth = k == 3 ? 0.6f : 0.0f;
        }
    } else if (has(file, "Roll")) {
        // the curl: hunched, then bent double under the cap, then a ball
        const int k = critter::pose(fr, 4);
        if (k == 0) {
            q.crouch = 0.7f;
            q.lean = 0.5f;
            q.frontArm = 0.6f;
            q.backArm = 0.5f;
            q.frontBend = q.backBend = 1.4f;
            q.capDrop = 2.0f;
        } else if (k == 1) {
            q.crouch = 1.0f;
            q.lean = 1.0f;
            q.frontArm = 0.2f;
            q.backArm = 0.1f;
            q.frontBend = q.backBend = 1.9f;
            q.capDrop = 4.0f;
            q.capTilt = 0.3f;
            q.eyes = 1;
        } else {
            ball(c, P, k == 2 ? 0.6f : 1.0f);
            c.outline();
            return;
        }
    } else if (has(file, "Dead")) {
        // the body sags and the knees give, it topples forward, and lies as a mound with its cap slid off
        const int k = critter::pose(fr, 6);
        if (k >= 3) {
            mound(c, P, static_cast<float>(k - 3) / 2.0f);
            c.outline();
            return;
        }
        static const float lean[3] = { -0.2f, 0.1f, 0.55f };
        static const float crouch[3] = { 0.0f, 0.6f, 1.0f };
        q.lean = lean[k];
        q.crouch = crouch[k];
        q.x -= static_cast<float>(k) * 2.0f;
        q.frontArm = k < 2 ? 0.9f : 0.2f;
        q.backArm = k < 2 ? 0.8f : 0.1f;
        q.frontBend = q.backBend = k < 2 ? 0.4f : 1.0f;
        q.capTilt = k == 2 ? 0.3f : 0.0f;
        q.eyes = k < 2 ? 2 : 3;
        q.mouth = k < 2 ? 0.8f : 0.0f;
    } else {
        // hurt: thrown back, the cap knocked askew, arms flung up
        const int k = fr.f % 2;
        q.lean = -0.3f - 0.1f * static_cast<float>(k);
        q.x -= 2.0f + static_cast<float>(k);
        q.capTilt = -0.25f;
        q.frontArm = 2.2f + 0.2f * static_cast<float>(k);
        q.backArm = 2.0f;
        q.frontBend = q.backBend = 0.6f;
        q.eyes = 2;
        q.mouth = 1.0f;
    }
    figure(c, P, q);
    c.outline();
}

} // namespace golemboss

} // namespace art
