// ZombieDragon: the catacombs' undead dragon, painted frame by frame from the sheet's name. A great rotting bone
// dragon, far rangier than the young cave dragon: a horned skull on a long chain of neck bones, the ribcage open
// under a spine of knobbed vertebrae with strips of grey-green flesh hanging off it, bony legs, a whip of a tail
// ending in a hooked barb and wide wings of torn, holed purple membrane on bare finger bones. Its empty sockets and
// its throat burn with cold blue fire. Role colours only (the "red" palette of its group swaps them). It faces
// right; its body's centre sits where the game anchors it: five pixels below the middle of the 48 x 48 frame in
// the air, eight below it on the floor (the floor at y 38).
#pragma once

#include "Critters.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace art {

namespace zombiedragon {

using critter::crossEye;
using critter::fill;
using critter::ix;
using critter::turn;

// The figure is laid out on a larger grid and drawn at this size, so that the raised wings, the tail's barb and the
// fire in its jaws stay inside the frame.
constexpr float K = 0.8f;

struct Pose {
    float cx = 24, cy = 29; // the body's centre
    float rot = 0; // the whole figure turned about the centre, clockwise (nose down) for positive angles
    float wing = 0; // -1 raised high, 0 spread level, +1 beaten down
    bool foldedWings = false;
    float neck = 0; // the neck's lift: negative rears the skull up and back
    float jaw = 0; // 0 shut, 1 gaping
    float fire = 0; // blue fire in the throat, 0 to 1
    float tail = 0; // phase of the tail's swing
    float eyes = 1; // the glow in the sockets, 0 dark
    float slump = 0; // 0 holding together, 1 a heap of bones on the floor
    float aura = 0; // the blue flame wrapping the whole body in a dive, 0 to 1
    float flicker = 0; // the aura's phase
};

// A tattered wing from its root: a membrane between bare finger bones, torn along its edge and holed.
inline void wing(Canvas& c, const Colours& P, Pt root, float lift, bool far, float rot, Pt pivot, float slump)
{
    auto T = [&](float x, float y) { return turn(Pt { root.x + x * K, root.y + y * K }, pivot, rot); };
    const float droop = slump * 8.0f;
    const Pt shoulder = T(0, 0);
    const Pt elbow = T(-7.0f, -9.0f + lift * 12.0f + droop);
    const Pt tip1 = T(-19.0f, -12.0f + lift * 20.0f + droop * 1.5f);
    const Pt tip2 = T(-22.0f, -2.0f + lift * 17.0f + droop * 1.5f);
    const Pt tip3 = T(-16.0f, 5.0f + lift * 11.0f + droop);
    const Pt back = T(-6.0f, 5.0f + lift * 3.0f + droop * 0.5f);
    const Rgba skin = P[far ? ACC_D : ACC];
    fill(c, { shoulder, elbow, tip1, tip2 }, skin);
    fill(c, { shoulder, tip2, tip3, back }, skin);
    // torn: bites out of the trailing edge and holes through the membrane
    const Rgba none {};
    for (int k = 0; k < 3; ++k) {
        const float t = 0.25f + 0.25f * static_cast<float>(k);
        const Pt a { tip2.x + (tip3.x - tip2.x) * t, tip2.y + (tip3.y - tip2.y) * t };
        c.disc(a.x - 0.5f, a.y + 0.5f, 1.4f, none);
    }
    const Pt hole1 { (shoulder.x + tip1.x + tip2.x) / 3.0f, (shoulder.y + tip1.y + tip2.y) / 3.0f };
    const Pt hole2 { (shoulder.x + tip2.x + tip3.x) / 3.0f + 1.0f, (shoulder.y + tip2.y + tip3.y) / 3.0f };
    c.disc(hole1.x, hole1.y, 1.1f, none);
    c.set(ix(hole2.x), ix(hole2.y), none);
    c.set(ix(hole2.x) + 1, ix(hole2.y), none);
    // the bones over it
    const Rgba bone = P[far ? SKIN_D : SKIN];
    c.limb(shoulder.x, shoulder.y, elbow.x, elbow.y, 1.1f, bone);
    c.line(elbow.x, elbow.y, tip1.x, tip1.y, bone);
    c.line(elbow.x, elbow.y, tip2.x, tip2.y, bone);
    c.line(elbow.x, elbow.y, tip3.x, tip3.y, bone);
    c.set(ix(elbow.x), ix(elbow.y) - 1, P[METAL_L]); // the thumb claw
}

inline void figure(Canvas& c, const Colours& P, const Pose& q)
{
    const Pt pivot { q.cx, q.cy };
    const float sl = q.slump;
    auto T = [&](float x, float y) { return turn(Pt { q.cx + x * K, q.cy + y * K }, pivot, q.rot); };
    auto disc = [&](float x, float y, float r, Rgba col) {
        const Pt p = T(x, y);
        c.disc(p.x, p.y, r, col);
    };
    auto limb = [&](float x0, float y0, float x1, float y1, float r, Rgba col) {
        const Pt a = T(x0, y0), b = T(x1, y1);
        c.limb(a.x, a.y, b.x, b.y, r, col);
    };

    // the blue flame of a dive, behind everything: tongues streaming back from the skull
    if (q.aura > 0) {
        for (int k = 0; k < 7; ++k) {
            const float a = static_cast<float>(k) * 0.9f + q.flicker;
            const float len = (9.0f + 5.0f * std::sin(a * 1.7f)) * q.aura;
            const Pt from = T(6.0f - static_cast<float>(k) * 2.5f, -3.0f + std::sin(a) * 5.0f);
            const Pt to = T(-6.0f - len - static_cast<float>(k) * 2.0f, -3.0f + std::sin(a) * 7.0f);
            c.limb(from.x, from.y, to.x, to.y, 2.2f * q.aura, P[GLOW]);
        }
        disc(2.0f, -2.0f, 10.0f * q.aura, P[GLOW]);
    }

    // the far wing
    if (!q.foldedWings)
        wing(c, P, Pt { q.cx + 1.0f, q.cy - 6.0f + sl * 4.0f }, q.wing * 0.8f - 0.15f, true, q.rot, pivot, sl);

    // the tail: a chain of vertebrae thinning to a hooked barb
    Pt last = T(-7.0f, 1.0f + sl * 2.0f);
    for (int i = 1; i <= 8; ++i) {
        const float k = static_cast<float>(i) / 8.0f;
        const float tx = -7.0f - k * 15.0f;
        const float ty
            = 1.0f + k * 3.0f - std::sin(k * 2.8f + q.tail) * 3.5f * k * (1.0f - sl) + sl * (2.0f + k * 2.0f);
        const Pt p = T(tx, ty);
        c.limb(last.x, last.y, p.x, p.y, 1.0f, P[SKIN_D]);
        c.disc(p.x, p.y, 1.6f - k * 0.7f, P[SKIN]);
        last = p;
    }
    c.triangle(last.x, last.y - 1.5f, last.x - 4.0f, last.y + 1.0f, last.x - 1.0f, last.y + 3.0f, P[METAL_L]);

    // the hind leg behind the body
    limb(-5, 3 + sl * 2, -7, 10 - sl * 2, 1.1f, P[SKIN_D]);

    // the body: a dark hollow under the spine, ribs curving round it, rotten flesh clinging to shoulder and haunch
    const float sag = sl * 3.0f;
    disc(0.0f, 0.5f + sag, 5.5f, P[PUPIL]);
    disc(4.5f, 0.0f + sag, 4.0f, P[PUPIL]);
    disc(-7.0f, 0.5f + sag, 3.4f, P[BODY]); // haunch
    disc(7.5f, -1.5f + sag, 2.6f, P[BODY]); // shoulder
    disc(-7.5f, 2.5f + sag, 1.8f, P[BODY_D]);
    for (int r = 0; r < 4; ++r) {
        const float rx = -4.0f + static_cast<float>(r) * 3.4f;
        const Pt top = T(rx, -4.5f + sag * 0.5f);
        const Pt mid = T(rx + 1.8f, 1.0f + sag);
        const Pt low = T(rx + 0.6f, 5.5f - sl * 1.5f + sag * 0.6f);
        c.line(top.x, top.y, mid.x, mid.y, P[SKIN]);
        c.line(mid.x, mid.y, low.x, low.y, P[SKIN]);
    }
    // the spine along the top, knobbed
    for (int v = 0; v < 7; ++v) {
        const float vx = -8.0f + static_cast<float>(v) * 2.6f;
        const Pt s = T(vx, -5.0f + sag * 0.5f - std::sin(static_cast<float>(v) * 0.45f) * 0.8f);
        c.disc(s.x, s.y, 1.3f, P[SKIN]);
        c.set(ix(s.x), ix(s.y) - 2, P[SKIN_D]);
    }
    // flesh hanging in strips from the ribs
    limb(-1.0f, 2.0f + sag, -1.5f, 7.0f + sag * 0.3f, 0.8f, P[BODY_L]);
    limb(3.0f, 1.0f + sag, 3.5f, 6.0f + sag * 0.3f, 0.7f, P[BODY]);

    // the legs: bare bones with hooked claws
    const float reach = 8.5f - sl * 4.0f;
    limb(-5, 3 + sag, -4.5f, reach + sag * 0.5f, 1.1f, P[SKIN]);
    limb(5, 2 + sag, 6.5f, reach - 0.5f + sag * 0.5f, 1.1f, P[SKIN]);
    for (const float lx : { -4.5f, 6.5f }) {
        const Pt f = T(lx, reach + sag * 0.5f + (lx > 0 ? -0.5f : 0.0f));
        c.set(ix(f.x + 1), ix(f.y + 1), P[METAL_L]);
        c.set(ix(f.x + 2), ix(f.y + 1), P[METAL_L]);
        c.set(ix(f.x - 1), ix(f.y + 1), P[METAL_L]);
    }

    // the neck: a chain of vertebrae up to the skull
    const float lift = q.neck;
    const Pt n0 = T(7.0f, -3.0f + sag);
    const Pt n1 = turn(T(11.5f, -8.0f + sl * 8.0f), n0, lift * 0.6f);
    const Pt headAt = turn(T(15.5f, -11.0f + sl * 14.0f), n0, lift);
    Pt prev = n0;
    for (int i = 1; i <= 6; ++i) {
        const float t = static_cast<float>(i) / 6.0f;
        const float u = 1.0f - t;
        const Pt p { u * u * n0.x + 2 * u * t * n1.x + t * t * headAt.x,
            u * u * n0.y + 2 * u * t * n1.y + t * t * headAt.y };
        c.line(prev.x, prev.y, p.x, p.y, P[SKIN_D]);
        if (i % 2 == 1 || i == 6)
            c.disc(p.x, p.y, 1.1f, P[SKIN]);
        prev = p;
    }
    // the skull: long and narrow, horns swept back, a lower jaw that drops to breathe
    const float ht = q.rot + lift * 0.5f + sl * 0.6f;
    auto H = [&](float x, float y) { return turn(Pt { headAt.x + x * K, headAt.y + y * K }, headAt, ht); };
    for (int s = 0; s < 2; ++s) {
        const Pt h0 = H(-1.5f - s * 1.5f, -2.5f), h1 = H(-6.0f - s * 1.5f, -6.5f + s * 1.0f),
                 h2 = H(-8.5f - s * 1.0f, -4.5f + s * 1.0f);
        c.limb(h0.x, h0.y, h1.x, h1.y, s == 0 ? 1.0f : 0.8f, P[s == 0 ? SKIN : SKIN_D]);
        c.line(h1.x, h1.y, h2.x, h2.y, P[s == 0 ? SKIN : SKIN_D]);
    }
    c.disc(headAt.x, headAt.y, 3.6f, P[SKIN]);
    {
        const Pt s0 = H(2.0f, -0.5f), s1 = H(8.0f, 0.5f);
        c.limb(s0.x, s0.y, s1.x, s1.y, 2.0f, P[SKIN]);
        const float open = q.jaw * 5.0f;
        const Pt j0 = H(0.5f, 2.5f), j1 = H(7.0f, 2.5f + open);
        if (q.jaw > 0.05f) {
            const Pt m0 = H(1.5f, 1.8f), m1 = H(9.0f, 1.6f), m2 = H(7.5f, 2.4f + open);
            c.triangle(m0.x, m0.y, m1.x, m1.y, m2.x, m2.y, P[PUPIL]);
        }
        c.limb(j0.x, j0.y, j1.x, j1.y, 1.0f, P[SKIN_D]);
        // teeth along both jaws, the nostril pit
        for (int t = 0; t < 3; ++t) {
            const Pt up = H(3.5f + static_cast<float>(t) * 1.8f, 1.9f);
            const Pt dn = H(3.0f + static_cast<float>(t) * 1.8f, 1.6f + open * (0.45f + 0.18f * static_cast<float>(t)));
            c.set(ix(up.x), ix(up.y), P[METAL_L]);
            if (q.jaw > 0.05f)
                c.set(ix(dn.x), ix(dn.y), P[METAL_L]);
        }
        const Pt nose = H(7.5f, -0.8f);
        c.set(ix(nose.x), ix(nose.y), P[PUPIL]);
        if (q.fire > 0) {
            const Pt f = H(10.0f + q.fire * 2.5f, 1.8f + open * 0.5f);
            c.disc(f.x, f.y, 1.4f + q.fire * 2.4f, P[GLOW]);
            c.disc(f.x + 0.5f, f.y, 0.6f + q.fire * 1.3f, P[EYE]);
        }
    }
    // the socket, dark, with a cold blue point burning in it
    const Pt eye = H(1.2f, -1.2f);
    c.disc(eye.x, eye.y, 1.5f, P[PUPIL]);
    if (q.eyes > 0.5f) {
        c.set(ix(eye.x), ix(eye.y), P[EYE]);
        c.set(ix(eye.x) + 1, ix(eye.y), P[GLOW]);
    } else if (q.eyes > 0.1f) {
        c.set(ix(eye.x), ix(eye.y), P[GLOW]);
    }

    // the near wing over the body; folded it lies along the back in a ragged bundle
    if (q.foldedWings) {
        const Pt r = T(2.0f, -5.0f + sag), e = T(-4.0f, -14.0f + sag * 0.8f), t = T(-15.0f, -3.0f + sag),
                 b = T(-5.0f, 0.0f + sag), f = T(-11.0f, -9.0f + sag);
        fill(c, { r, e, t, b }, P[ACC]);
        c.disc((t.x + b.x) * 0.5f, (t.y + b.y) * 0.5f + 0.5f, 1.2f, Rgba {});
        c.set(ix((r.x + e.x + t.x) / 3.0f), ix((r.y + e.y + t.y) / 3.0f), Rgba {});
        c.limb(r.x, r.y, e.x, e.y, 1.0f, P[SKIN]);
        c.line(e.x, e.y, t.x, t.y, P[SKIN]);
        c.line(e.x, e.y, f.x, f.y + 4.0f, P[SKIN_D]);
    } else {
        wing(c, P, Pt { q.cx + 2.0f, q.cy - 5.5f + sl * 4.0f }, q.wing, false, q.rot, pivot, sl);
    }
    // blue fire licking over the body in a dive
    if (q.aura > 0.3f)
        for (int k = 0; k < 5; ++k) {
            const Pt p
                = T(-8.0f + static_cast<float>(k) * 4.0f, -7.0f + std::sin(q.flicker + static_cast<float>(k)) * 2.0f);
            c.set(ix(p.x), ix(p.y), P[EYE]);
        }
}

inline void drawZombieDragon(Frame& fr, const std::string& file)
{
    Canvas& c = fr.c;
    const Colours& P = fr.p;
    const float ph = fr.phase();
    Pose q;
    q.tail = ph;
    q.eyes = 1.0f;
    if (has(file, "flying")) {
        // the wing beat: the wings drive down on the sixth frame, when the game gives the flap its sound
        q.wing = std::cos(2 * PI * static_cast<float>(fr.f - 5) / static_cast<float>(std::max(fr.n, 1)));
        q.cy += -q.wing * 1.2f;
        q.neck = 0.08f * q.wing;
    } else if (has(file, "attack")) {
        // the skull rears back and the jaws gape; blue fire fills the throat on the second-to-last frame
        static const float neck[6] = { 0.0f, -0.35f, -0.55f, -0.2f, 0.2f, 0.1f };
        static const float jaw[6] = { 0.0f, 0.25f, 0.6f, 0.9f, 1.0f, 0.4f };
        static const float fire[6] = { 0.0f, 0.1f, 0.3f, 0.6f, 1.0f, 0.3f };
        const int k = std::clamp(fr.n > 0 ? fr.f * 6 / std::max(fr.n, 1) : 0, 0, 5);
        q.neck = neck[k];
        q.jaw = jaw[k];
        q.fire = fire[k];
        q.wing = k < 3 ? -0.7f : 0.5f;
    } else if (has(file, "dive-initiate")) {
        // rearing up before the plunge: wings flung high, the skull thrown back, fire kindling
        const float k = fr.prog();
        q.rot = -0.35f * k;
        q.wing = -1.0f;
        q.neck = -0.6f * k;
        q.jaw = 0.3f + 0.5f * k;
        q.fire = k;
        q.aura = 0.35f * k;
        q.flicker = ph;
    } else if (has(file, "dive-fireball")) {
        // the plunge: stretched out nose first, wings swept back, wrapped in blue flame
        q.wing = -0.2f;
        q.neck = 0.35f;
        q.jaw = 0.6f;
        q.fire = 1.0f;
        q.aura = 1.0f;
        q.flicker = ph;
    } else if (has(file, "inactive")) {
        // a heap of bones on the floor, the skull resting, a faint blue glow coming and going in the sockets
        q.cy = 32.0f;
        q.foldedWings = true;
        q.slump = 1.0f;
        q.eyes = 0.3f + 0.3f * (std::sin(ph) + 1.0f);
        q.tail = 1.5f;
    } else if (has(file, "fall")) {
        // destroyed, tumbling down, wings limp
        q.rot = ph * 0.4f + 0.5f;
        q.eyes = 0.0f;
        q.jaw = 0.7f;
        q.wing = 0.9f + 0.1f * std::sin(ph * 2.0f);
        q.slump = 0.3f;
    } else if (has(file, "dead")) {
        // collapsed for good: the bones settle into a heap over the first frames
        const float k = std::min(1.0f, fr.prog() * 2.0f);
        q.cy = 32.0f;
        q.wing = 0.6f + 0.4f * k;
        q.slump = 0.7f + 0.3f * k;
        q.eyes = 0.0f;
        q.jaw = 0.8f;
        q.tail = 2.4f;
    } else {
        // hurt: thrown back, bones rattling, the glow in its sockets flaring
        q.rot = -0.22f - 0.08f * static_cast<float>(fr.f % 2);
        q.neck = -0.4f;
        q.jaw = 0.7f;
        q.wing = -0.8f + 0.3f * static_cast<float>(fr.f % 2);
        q.cx -= static_cast<float>(fr.f % 2);
    }
    figure(c, P, q);
    c.outline();
}

} // namespace zombiedragon

} // namespace art
