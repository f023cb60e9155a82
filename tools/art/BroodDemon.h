// BroodDemon: the islands' winged demon, painted frame by frame from the sheet's name. A hunched magenta demon with
// two swept-back horns, a fanged jaw and glowing eyes, huge bat wings of dark membrane on pale finger bones, long
// clawed arms, a barbed tail, and under its chest a swollen, glowing green brood sac where its eggs ripen. Role
// colours only (the "red" palette of group "brood-demon" swaps them in hard mode). It faces right; its body's centre
// sits a little right of and below the middle of the 96 x 96 frame, so that its raised wings stay inside it. The dash
// sheet is drawn lying level, head to the right, because the game turns it by the dash's heading.
#pragma once

#include "Critters.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace art {

namespace brooddemon {

using critter::crossEye;
using critter::fill;
using critter::ix;
using critter::turn;

struct DemonPose {
    float cx = 50, cy = 52; // the body's centre
    float rot = 0; // the whole figure turned about the centre, clockwise for positive angles
    float wing = 0; // -1 raised high, 0 spread level, +1 beaten down
    bool sweptWings = false; // wings folded back along the body (the dash)
    float sac = 1; // the brood sac's swelling, 0.6 to 1.3
    float egg = -1; // an egg leaving the sac: 0 at the sac's mouth to 1 dropped below; below 0 none
    float arms = 0; // 0 hanging, 1 reaching forward
    float jaw = 0; // 0 shut, 1 wide open
    float tail = 0; // phase of the tail's lash
    int eyes = 0; // 0 glowing, 1 crossed
};

inline void wing(Canvas& c, const Colours& P, Pt root, float lift, bool far, bool swept, float rot, Pt pivot)
{
    auto T = [&](float x, float y) { return turn(Pt { root.x + x, root.y + y }, pivot, rot); };
    Pt elbow, tips[4];
    if (swept) {
        elbow = T(-12, -8);
        tips[0] = T(-34, -14);
        tips[1] = T(-38, -6);
        tips[2] = T(-34, 0);
        tips[3] = T(-24, 3);
    } else {
        elbow = T(-10, -10 + lift * 8);
        tips[0] = T(-16, -22 + lift * 14);
        tips[1] = T(-30, -20 + lift * 14);
        tips[2] = T(-38, -10 + lift * 12);
        tips[3] = T(-33, 0 + lift * 8);
    }
    const Pt shoulder = T(0, 0);
    const Pt back = T(-12, 6 + (swept ? 0 : lift * 4));
    const Rgba skin = P[far ? OUTLINE : BODY_D];
    const Rgba vein = P[far ? BODY_D : ACC_D];
    fill(c, { shoulder, elbow, tips[0], tips[1] }, skin);
    fill(c, { shoulder, tips[1], tips[2] }, skin);
    fill(c, { shoulder, tips[2], tips[3], back }, skin);
    // the ragged trailing edge between the fingers
    for (int i = 1; i < 4; ++i) {
        const Pt m { (tips[i - 1].x + tips[i].x) * 0.5f, (tips[i - 1].y + tips[i].y) * 0.5f };
        const Pt in { m.x + (shoulder.x - m.x) * 0.18f, m.y + (shoulder.y - m.y) * 0.18f };
        c.triangle(tips[i - 1].x, tips[i - 1].y, tips[i].x, tips[i].y, in.x, in.y, skin);
    }
    // veins and bones
    const Rgba bone = P[far ? BODY : SKIN];
    c.limb(shoulder.x, shoulder.y, elbow.x, elbow.y, far ? 1.6f : 2.0f, bone);
    for (int i = 0; i < 4; ++i) {
        c.line(elbow.x, elbow.y, tips[i].x, tips[i].y, i % 2 == 0 ? bone : vein);
        c.set(ix(tips[i].x), ix(tips[i].y), P[far ? BODY : SKIN_D]);
    }
    c.disc(elbow.x, elbow.y - 1, 1.5f, P[far ? BODY : SKIN_D]); // the thumb claw
}

inline void figure(Canvas& c, const Colours& P, const DemonPose& q)
{
    const Pt pivot { q.cx, q.cy };
    auto T = [&](float x, float y) { return turn(Pt { q.cx + x, q.cy + y }, pivot, q.rot); };
    auto disc = [&](float x, float y, float r, Rgba col) {
        const Pt p = T(x, y);
        c.disc(p.x, p.y, r, col);
    };
    auto limb = [&](float x0, float y0, float x1, float y1, float r, Rgba col) {
        const Pt a = T(x0, y0), b = T(x1, y1);
        c.limb(a.x, a.y, b.x, b.y, r, col);
    };
    auto tri = [&](Pt a, Pt b, Pt d, Rgba col) {
        const Pt A = T(a.x, a.y), B = T(b.x, b.y), D = T(d.x, d.y);
        c.triangle(A.x, A.y, B.x, B.y, D.x, D.y, col);
    };

    // the far wing, behind everything
    wing(c, P, Pt { q.cx + 3, q.cy - 10 }, q.wing * 0.85f - 0.1f, true, q.sweptWings, q.rot, pivot);

    // the tail: a lashing, tapering whip ending in a barb
    Pt last = T(-6, 8);
    for (int i = 1; i <= 9; ++i) {
        const float k = static_cast<float>(i) / 9.0f;
        const Pt p = T(-6 - k * 26, 8 + k * 10 + std::sin(k * 3.2f + q.tail) * 6 * k);
        c.limb(last.x, last.y, p.x, p.y, 3.2f - k * 2.2f, P[BODY_D]);
        last = p;
    }
    {
        const Pt a = T(-38, 18 + std::sin(3.2f + q.tail) * 6 + 5);
        const Pt b = T(-38, 18 + std::sin(3.2f + q.tail) * 6 - 5);
        c.triangle(last.x + 1, last.y, a.x, a.y, b.x, b.y, P[ACC]);
    }

    // the hind legs, drawn up under the body like a bat's
    limb(-4, 10, -9, 20, 2.4f, P[BODY_D]);
    limb(-9, 20, -4, 25, 1.8f, P[BODY_D]);
    limb(2, 11, 0, 22, 2.6f, P[BODY]);
    limb(0, 22, 5, 26, 2.0f, P[BODY]);
    for (const float fx : { -4.0f, 5.0f }) {
        const Pt f = T(fx + 1, 26);
        c.set(ix(f.x), ix(f.y), P[SKIN]);
        c.set(ix(f.x) + 1, ix(f.y), P[SKIN]);
    }

    // the brood sac, hanging under the chest and glowing, with eggs shining through
    const float s = q.sac;
    disc(-1, 9, 9.5f * s, P[ACC_D]);
    disc(-1, 9, 8.0f * s, P[ACC]);
    disc(-3, 6.5f, 3.5f * s, P[ACC_L]);
    disc(1.5f, 11, 2.2f * s, P[GLOW]);
    disc(-4, 12, 1.8f * s, P[GLOW]);
    disc(3, 6, 1.5f * s, P[GLOW]);

    // the torso: a hunched chest and shoulders, ridged along the back
    disc(-3, -4, 10, P[BODY]);
    disc(4, -8, 9, P[BODY]);
    disc(6, -10, 5, P[BODY_L]);
    disc(-5, -2, 4, P[BODY_L]);
    for (int i = 0; i < 5; ++i) {
        const float bx = -12 + static_cast<float>(i) * 4.5f;
        const float by = -10 - static_cast<float>(i) * 2.4f;
        tri(Pt { bx - 2.5f, by + 2 }, Pt { bx + 2.5f, by + 1 }, Pt { bx - 1, by - 4 }, P[BODY_D]);
    }

    // the near arm: long, clawed, reaching forward when it attacks
    const float reach = q.arms;
    const Pt hand { 16 + reach * 10, 6 - reach * 8 };
    limb(8, -4, 12 + reach * 4, 4 - reach * 4, 3.0f, P[BODY]);
    limb(12 + reach * 4, 4 - reach * 4, hand.x, hand.y, 2.4f, P[BODY]);
    for (int k = -1; k <= 1; ++k) {
        const Pt a = T(hand.x, hand.y);
        const Pt b = T(hand.x + 5, hand.y + 3 + static_cast<float>(k) * 3);
        c.line(a.x, a.y, b.x, b.y, P[SKIN]);
    }

    // the head: thrust forward on a short neck, horns swept back, fangs and burning eyes
    const float hx = 15, hy = -14;
    limb(8, -10, hx - 2, hy + 2, 4.0f, P[BODY]);
    disc(hx, hy, 7.0f, P[BODY]);
    disc(hx + 5, hy + 2, 4.5f, P[BODY]); // the snout
    disc(hx - 1, hy - 3, 3.0f, P[BODY_L]);
    // horns: two thick curves sweeping back and up
    for (int h = 0; h < 2; ++h) {
        const float ox = h == 0 ? -2.0f : 2.0f;
        Pt a = T(hx + ox, hy - 5);
        for (int i = 1; i <= 5; ++i) {
            const float k = static_cast<float>(i) / 5.0f;
            const Pt b = T(hx + ox - k * 13, hy - 5 - std::sin(k * 2.4f) * 9 + k * 2);
            c.limb(a.x, a.y, b.x, b.y, 2.4f - k * 1.6f, P[h == 0 ? METAL : METAL_L]);
            a = b;
        }
    }
    // the jaw and fangs
    const float open = q.jaw * 4.0f;
    tri(Pt { hx + 1, hy + 4 }, Pt { hx + 10, hy + 4 + open }, Pt { hx + 2, hy + 8 + open }, P[BODY_D]);
    if (q.jaw > 0.2f)
        tri(Pt { hx + 3, hy + 4 }, Pt { hx + 9, hy + 4 + open * 0.6f }, Pt { hx + 4, hy + 5 + open }, P[PUPIL]);
    for (int i = 0; i < 3; ++i) {
        const Pt f = T(hx + 4 + static_cast<float>(i) * 2, hy + 4);
        c.set(ix(f.x), ix(f.y), P[EYE]);
        c.set(ix(f.x), ix(f.y) + 1, P[EYE]);
    }
    // the eyes: slits of green fire, or crossed out
    const Pt eye = T(hx + 3, hy - 1);
    if (q.eyes == 0) {
        c.rect(ix(eye.x) - 1, ix(eye.y), 4, 2, P[GLOW]);
        c.set(ix(eye.x) + 1, ix(eye.y), P[EYE]);
    } else {
        crossEye(c, ix(eye.x), ix(eye.y), P[EYE]);
    }

    // the near wing, over the body
    wing(c, P, Pt { q.cx - 2, q.cy - 12 }, q.wing, false, q.sweptWings, q.rot, pivot);

    // an egg leaving the sac and dropping away
    if (q.egg >= 0) {
        const float ey = 16 + q.egg * 22;
        disc(-1, ey, 5.0f, P[ACC_D]);
        disc(-1, ey, 4.0f, P[SKIN]);
        disc(-2.5f, ey - 1.5f, 1.6f, P[EYE]);
        disc(0.5f, ey + 1, 1.0f, P[ACC]);
    }
}

inline void drawBroodDemon(Frame& fr, const std::string& file)
{
    Canvas& c = fr.c;
    const Colours& P = fr.p;
    const float ph = fr.phase();
    DemonPose q;
    q.tail = ph;
    if (has(file, "idle")) {
        // hovering: a slow, deep beat, the body bobbing against it, the sac pulsing
        q.wing = std::cos(ph) * 0.7f;
        q.cy += -q.wing * 2.0f;
        q.sac = 1.0f + 0.06f * std::sin(ph * 2.0f);
    } else if (has(file, "fly")) {
        // flying: full strokes, leaning into the flight
        q.wing = std::cos(ph);
        q.cy += -q.wing * 3.0f;
        q.rot = 0.18f;
        q.arms = 0.3f;
    } else if (has(file, "hurt")) {
        // thrown back, wings flung up, eyes crossed
        q.rot = -0.3f - 0.08f * static_cast<float>(fr.f % 2);
        q.wing = -0.9f;
        q.jaw = 1.0f;
        q.eyes = 1;
        q.cx -= 2.0f + static_cast<float>(fr.f % 2);
        q.sac = 0.9f;
    } else if (has(file, "dash")) {
        // the dash: lying level, head first, wings swept back, claws out
        q.rot = 0.0f;
        q.sweptWings = true;
        q.arms = 1.0f;
        q.jaw = 0.6f + 0.4f * static_cast<float>(fr.f % 2);
        q.tail = ph * 2.0f;
        q.cx -= 4.0f;
        q.rot = -0.05f + 0.05f * std::sin(ph);
    } else if (has(file, "spawning-egg")) {
        // the sac swells and heaves; on the tenth frame the egg drops out and the sac sags
        const int f = fr.f;
        q.wing = std::cos(ph) * 0.5f;
        q.rot = -0.12f;
        q.sac = f < 9 ? 1.0f + 0.035f * static_cast<float>(f) : 0.85f;
        q.jaw = f >= 7 && f <= 9 ? 1.0f : 0.2f;
        if (f >= 8)
            q.egg = static_cast<float>(f - 8) / 3.0f;
    } else {
        // dying: hanging limp, the wings drooping, the sac deflated
        const float k = fr.prog();
        q.rot = 0.2f + k * 0.6f;
        q.wing = 0.4f + k * 0.6f;
        q.eyes = 1;
        q.jaw = 1.0f;
        q.sac = 0.9f - 0.3f * k;
        q.cy += k * 6.0f;
    }
    figure(c, P, q);
    c.outline();
}

} // namespace brooddemon

} // namespace art
