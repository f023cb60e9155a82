// DemonCreatures: the ruins' demons, painted frame by frame from the sheet's name. The cultist is a horned,
// hooded caster whose robe trails off into smoke (its palette group's role colours only: purple robe, green
// flame); the demon armour a tall, dark iron knight with a red plume, a round shield and a lance; the demon dog a
// lean black hound with a mane of teal flame. Everything faces right and stands where the game anchors it: the
// cultist on the middle of its sheet, the armour and the hound on the bottom row.
#pragma once

#include "Critters.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace art {

namespace demon {

using critter::crossEye;
using critter::ix;
using critter::pose;

// ---- The cultist ----

struct CultistPose {
    float bob = 0; // vertical offset of the whole figure
    float arms = 0; // 0 arms at the sides, 1 raised over the head
    float flame = 0; // size of the green flame between the hands (casting)
    float tail = 0; // phase of the smoky robe's tail
    float lean = 0; // backwards lean (hurt)
    bool hurt = false;
};

inline void cultistFigure(Canvas& c, const Colours& P, float cx, float cy, const CultistPose& q)
{
    const float y0 = cy + q.bob;
    const float hx = cx + 1.0f - q.lean, hy = y0 - 7.0f;
    // the robe: wide at the shoulders, narrowing into a wavering tail of smoke below
    c.triangle(cx - 5.5f - q.lean * 0.5f, y0 - 4, cx + 5.5f - q.lean * 0.5f, y0 - 4,
        cx - 1.0f + std::sin(q.tail) * 2.5f, y0 + 11, P[BODY]);
    c.triangle(cx - 5.0f - q.lean * 0.5f, y0 - 3, cx - 1.0f - q.lean * 0.5f, y0 - 3,
        cx - 2.0f + std::sin(q.tail) * 2.5f, y0 + 9, P[BODY_D]);
    c.line(cx - 1 + std::sin(q.tail) * 2.5f, y0 + 11, cx - 3 + std::sin(q.tail + 1.2f) * 3, y0 + 14, P[BODY_D]);
    // the green sash
    c.rect(ix(cx - 4.5f - q.lean * 0.5f), ix(y0 + 1), 9, 1, P[ACC]);
    // arms: from the shoulders down to the hands, or up over the head while casting
    for (int s = 0; s < 2; ++s) {
        const float side = s == 0 ? -1.0f : 1.0f;
        const float sx = cx + side * 4.5f - q.lean * 0.5f, sy = y0 - 3;
        const float handX = cx + side * (5.5f - q.arms * 1.5f) + q.arms * 3.0f;
        const float handY = y0 + 3 - q.arms * 13.0f;
        c.limb(sx, sy, handX, handY, 1.1f, P[s == 0 ? BODY_D : BODY_L]);
        c.disc(handX, handY, 1.0f, P[SKIN_D]);
    }
    // the hood with its two curled horns and the glowing eyes in the dark
    c.disc(hx, hy, 4.2f, P[BODY]);
    c.triangle(hx - 4.2f, hy, hx + 3.5f, hy - 1, hx - 2.0f, hy + 5, P[BODY]);
    c.limb(hx - 2.5f, hy - 3.0f, hx - 4.5f, hy - 7.5f, 0.8f, P[ACC_L]);
    c.limb(hx + 1.5f, hy - 3.5f, hx + 3.5f, hy - 8.0f, 0.8f, P[ACC_L]);
    c.ellipse(hx + 1.5f, hy + 0.5f, 2.4f, 2.2f, P[OUTLINE]);
    if (q.hurt) {
        crossEye(c, ix(hx + 1), ix(hy), P[GLOW]);
    } else {
        c.set(ix(hx + 0.5f), ix(hy + 0.5f), P[GLOW]);
        c.set(ix(hx + 2.5f), ix(hy + 0.5f), P[GLOW]);
    }
    if (q.flame > 0) {
        const float fx = cx + 3.0f, fy = y0 - 11.0f - q.arms * 0.5f;
        c.disc(fx, fy, 1.5f + q.flame * 1.8f, P[ACC]);
        c.disc(fx, fy - 0.5f, 0.8f + q.flame, P[GLOW]);
        c.line(fx, fy - 2 - q.flame * 2, fx + 1, fy - 4 - q.flame * 3, P[ACC_L]);
    }
}

inline void drawCultist(Frame& fr, const std::string& file)
{
    Canvas& c = fr.c;
    const Colours& P = fr.p;
    const float cx = 16.0f, cy = 17.0f;
    CultistPose q;
    q.tail = fr.phase();
    if (has(file, "dead")) {
        // the robe crumples onto the floor (the sheet sits eight pixels above the body) and the smoke thins
        const float k = std::min(1.0f, fr.prog() * 1.3f);
        const float ground = 29.0f;
        if (k < 0.4f) {
            q.hurt = true;
            q.lean = 2.0f;
            q.bob = 4.0f + k * 15.0f;
            cultistFigure(c, P, cx, cy, q);
        } else {
            c.ellipse(cx, ground - 2.0f, 9.0f, 2.5f + (1 - k) * 2, P[BODY_D]);
            c.ellipse(cx - 1, ground - 3.0f, 6.0f, 1.8f, P[BODY]);
            c.rect(ix(cx - 5), ix(ground - 2), 8, 1, P[ACC]);
            c.disc(cx + 8.0f, ground - 3.0f, 3.0f, P[BODY]);
            c.limb(cx + 7, ground - 5, cx + 10, ground - 8, 0.7f, P[ACC_L]);
            crossEye(c, ix(cx + 8), ix(ground - 3), P[GLOW]);
        }
        c.outline();
        return;
    }
    if (has(file, "cast")) {
        // both hands up, a green flame swelling and flickering between them
        const int k = pose(fr, 6);
        q.arms = 1.0f;
        q.flame = 0.5f + 0.5f * std::sin(fr.phase() * 2.0f);
        q.bob = k % 3 == 0 ? 0.0f : -0.5f;
    } else if (has(file, "hurt")) {
        q.hurt = true;
        q.lean = 2.0f + static_cast<float>(fr.f % 2);
        q.arms = 0.3f;
    } else {
        // floating: a gentle rise and fall with the tail swaying
        q.bob = std::sin(fr.phase()) * 1.0f;
        q.arms = 0.1f;
    }
    cultistFigure(c, P, cx, cy, q);
    c.outline();
}

// ---- The demon armour ----

inline Rgba iron(int k)
{
    return k == 0 ? rgb(46, 44, 58) : k == 1 ? rgb(78, 76, 96) : rgb(128, 126, 150);
}
inline Rgba crimson(int k)
{
    return k == 0 ? rgb(110, 14, 24) : k == 1 ? rgb(170, 28, 36) : rgb(230, 70, 60);
}
inline Rgba ember()
{
    return rgb(255, 120, 40);
}

struct ArmorPose {
    float step = 0; // walking phase (radians); 0 standing
    float walking = 0; // 1 while walking
    float reach = 0; // the lance forward (positive) or drawn back (negative)
    float lean = 0; // forward lean of the body in pixels
    bool hurt = false;
};

inline void armorFigure(Canvas& c, float cx, float ground, const ArmorPose& a)
{
    const float s = std::sin(a.step) * a.walking, co = std::cos(a.step) * a.walking;
    const float hip = ground - 10.0f - std::fabs(co) * 0.8f;
    const float chest = hip - 9.0f;
    const float lx = a.lean;
    // legs: greaves with pointed sabatons
    for (int k = 0; k < 2; ++k) {
        const float side = k == 0 ? 1.0f : -1.0f;
        const float fx = cx + side * (2.0f + 3.5f * s), lift = std::max(0.0f, side * co) * 2.0f;
        c.limb(cx + side * 1.5f, hip, fx, ground - 2 - lift, 1.6f, iron(k == 0 ? 1 : 0));
        c.rect(ix(fx - 2), ix(ground - 2 - lift), 5, 2, iron(k == 0 ? 1 : 0));
    }
    // the red cape behind
    c.triangle(cx - 3 + lx, chest - 1, cx - 9 + lx - s, ground - 3, cx - 1, hip + 2, crimson(0));
    // the cuirass and tasset
    c.rect(ix(cx - 4.5f + lx), ix(chest), 9, 10, iron(1));
    c.rect(ix(cx - 4.5f + lx), ix(chest), 3, 10, iron(0));
    c.rect(ix(cx - 5 + lx), ix(hip - 1), 10, 2, iron(0));
    c.line(cx - 2 + lx, chest + 2, cx + 3 + lx, chest + 2, iron(2));
    // spiked pauldrons
    c.disc(cx - 4 + lx, chest + 1, 2.6f, iron(2));
    c.triangle(cx - 5 + lx, chest - 1, cx - 3 + lx, chest - 1, cx - 5 + lx, chest - 5, iron(2));
    // the lance arm and the lance, along the shoulder line
    const float handX = cx + 5.0f + lx + a.reach * 0.5f, handY = chest + 4;
    c.limb(cx + 3 + lx, chest + 2, handX, handY, 1.3f, iron(2));
    c.line(handX - 9 + a.reach * 0.3f, handY, handX + 11 + a.reach * 0.5f, handY, iron(2));
    c.triangle(handX + 11 + a.reach * 0.5f, handY - 2, handX + 11 + a.reach * 0.5f, handY + 2,
        handX + 16 + a.reach * 0.5f, handY, iron(2));
    // the round shield on the leading arm, with a red boss
    const float shX = cx + 5.5f + lx - std::max(0.0f, a.reach) * 0.15f, shY = chest + 7;
    c.ellipse(shX, shY, 3.0f, 5.5f, iron(1));
    c.ellipse(shX + 0.5f, shY, 1.6f, 4.0f, iron(2));
    c.disc(shX + 0.5f, shY, 1.2f, crimson(1));
    // the horned great helm, a red plume and the eye slit glowing
    const float hx = cx + 0.5f + lx * 1.3f, hy = chest - 5.0f;
    c.rect(ix(hx - 3.5f), ix(hy - 3), 7, 7, iron(1));
    c.rect(ix(hx - 3.5f), ix(hy - 3), 2, 7, iron(0));
    c.triangle(hx - 3, hy - 2, hx - 5, hy - 2, hx - 6, hy - 7, iron(2));
    c.triangle(hx + 2, hy - 2, hx + 4, hy - 2, hx + 5, hy - 7, iron(2));
    c.limb(hx - 1, hy - 4, hx - 5 - s, hy - 7, 1.0f, crimson(2));
    if (a.hurt) {
        c.rect(ix(hx - 1), ix(hy), 5, 1, rgb(255, 240, 200));
    } else {
        c.rect(ix(hx), ix(hy), 4, 1, ember());
        c.set(ix(hx + 3), ix(hy), rgb(255, 220, 120));
    }
}

inline void drawDemonArmor(Frame& fr, const std::string& file)
{
    Canvas& c = fr.c;
    const float cx = 22.0f, ground = 48.0f;
    ArmorPose a;
    if (has(file, "dead")) {
        // the empty suit falls apart: the helm rolls off, the plates scatter and the ember in the slit dies
        const float k = fr.prog();
        const float drop = std::min(1.0f, k * 1.6f);
        c.rect(ix(cx - 9), ix(ground - 3 - (1 - drop) * 8), 14, 3, iron(1));
        c.rect(ix(cx - 9), ix(ground - 3 - (1 - drop) * 8), 4, 3, iron(0));
        c.triangle(cx - 10, ground - 1, cx - 2, ground - 1, cx - 14, ground - 3 - (1 - drop) * 6, crimson(0));
        c.ellipse(cx + 7 + k * 3, ground - 3, 3.0f, 4.5f, iron(1));
        c.disc(cx + 7.5f + k * 3, ground - 3, 1.2f, crimson(1));
        const float hx = cx - 12 - k * 4, hy = ground - 3.5f - (1 - drop) * 14;
        c.rect(ix(hx - 3), ix(hy - 3), 6, 6, iron(1));
        c.triangle(hx - 2, hy - 2, hx - 4, hy - 2, hx - 5, hy - 6, iron(2));
        c.line(cx - 5, ground - 1, cx + 14, ground - 1, iron(2));
        if (k < 0.5f)
            c.rect(ix(hx - 1), ix(hy), 3, 1, ember());
        c.outline();
        return;
    }
    if (has(file, "attack")) {
        // 0 drawn back, 1 and 3 the two thrusts, 2 pulled between them, 4 and 5 back to rest
        static const float reach[6] = { -6.0f, 12.0f, 2.0f, 13.0f, 5.0f, 0.0f };
        static const float lean[6] = { -1.5f, 2.0f, 0.5f, 2.0f, 1.0f, 0.0f };
        const int k = pose(fr, 6);
        a.reach = reach[k];
        a.lean = lean[k];
    } else if (has(file, "hurt")) {
        a.hurt = true;
        a.lean = -1.5f - static_cast<float>(fr.f % 2);
    } else {
        a.step = fr.phase();
        a.walking = 1.0f;
    }
    armorFigure(c, cx, ground, a);
    c.outline();
}

// ---- The demon dog ----

inline Rgba hide(int k)
{
    return k == 0 ? rgb(28, 22, 30) : k == 1 ? rgb(52, 40, 54) : rgb(84, 66, 84);
}
inline Rgba teal(int k)
{
    return k == 0 ? rgb(40, 140, 130) : k == 1 ? rgb(90, 210, 190) : rgb(190, 255, 235);
}

struct HoundPose {
    float run = 0; // running phase (radians)
    float running = 0; // 1 while running
    float crouch = 0; // 0 standing, 1 pressed to the ground
    float lean = 0;
    bool hurt = false;
};

inline void houndFigure(Canvas& c, float cx, float ground, const HoundPose& h, float flicker)
{
    const float s = std::sin(h.run) * h.running, co = std::cos(h.run) * h.running;
    const float back = ground - 9.0f + h.crouch * 4.0f + std::fabs(s) * 0.8f;
    const float rear = cx - 6.0f, front = cx + 6.0f + h.lean;
    // legs: the far pair darker, each swinging opposite its near partner
    for (int k = 0; k < 4; ++k) {
        const bool near = k % 2 == 0;
        const float base = k < 2 ? rear : front;
        const float swing = (k < 2 ? -s : s) * (near ? 1.0f : -1.0f);
        const float footX = base + swing * 4.0f, lift = std::max(0.0f, (near ? co : -co)) * 2.5f;
        const float kneeY = back + 3.5f - h.crouch * 1.5f;
        c.limb(base, back + 1, base + swing * 2.0f + (k < 2 ? -1.0f : 1.0f), kneeY, 0.9f, hide(near ? 1 : 0));
        c.limb(base + swing * 2.0f + (k < 2 ? -1.0f : 1.0f), kneeY, footX, ground - 1 - lift, 0.7f, hide(near ? 1 : 0));
    }
    // the lean body and the whip tail
    c.ellipse(cx, back, 8.5f, 3.2f, hide(1));
    c.ellipse(cx - 1, back + 1.2f, 6.0f, 1.5f, hide(0));
    c.line(rear - 2, back - 1, rear - 7, back - 4 - co * 2, hide(1));
    c.set(ix(rear - 7), ix(back - 5 - co * 2), teal(1));
    // the mane of teal flame along the neck and back
    for (int k = 0; k < 5; ++k) {
        const float mx = cx - 2.0f + k * 2.2f + h.lean * 0.5f;
        const float tall = 2.0f + std::fabs(std::sin(flicker + k * 1.7f)) * 2.5f;
        c.triangle(mx - 1.2f, back - 2, mx + 1.2f, back - 2, mx - 1.0f - h.running, back - 2 - tall, teal(k % 2));
    }
    // the narrow head with pointed ears, a long jaw and a burning eye
    const float hx = front + 4.0f, hy = back - 3.5f + h.crouch * 2.0f;
    c.limb(front, back - 1, hx - 1, hy + 1, 1.8f, hide(1));
    c.ellipse(hx, hy, 3.0f, 2.4f, hide(1));
    c.triangle(hx + 1, hy - 0.5f, hx + 1, hy + 2.2f, hx + 6.5f, hy + 1.2f, hide(1));
    c.triangle(hx - 2, hy - 1.5f, hx, hy - 1.5f, hx - 2.5f, hy - 6, hide(2));
    c.line(hx + 2, hy + 2, hx + 6, hy + 1.5f, rgb(230, 230, 210));
    if (h.hurt)
        crossEye(c, ix(hx), ix(hy - 1), teal(2));
    else
        c.rect(ix(hx), ix(hy - 1), 2, 1, teal(2));
}

inline void drawDemonDog(Frame& fr, const std::string& file)
{
    Canvas& c = fr.c;
    const float cx = 22.0f, ground = 48.0f;
    HoundPose h;
    if (has(file, "dead")) {
        // it slumps onto its side, the mane guttering out
        const float k = std::min(1.0f, fr.prog() * 1.4f);
        const float by = ground - 3.5f - (1 - k) * 4;
        c.ellipse(cx, by, 9.0f, 3.0f, hide(1));
        c.ellipse(cx - 1, by + 1, 6.5f, 1.5f, hide(0));
        for (int s = 0; s < 2; ++s)
            c.limb(cx - 5 + s * 10, by + 1, cx - 7 + s * 12, by - 3 - k * 2, 0.7f, hide(1));
        c.ellipse(cx + 11, by + 0.5f, 3.5f, 2.2f, hide(1));
        c.triangle(cx + 13, by, cx + 13, by + 2, cx + 17, by + 1.5f, hide(1));
        crossEye(c, ix(cx + 11), ix(by - 0.5f), teal(1));
        c.line(cx + 13, by + 2, cx + 16, by + 1.5f, rgb(230, 230, 210)); // the bared teeth
        // the last embers of the mane, sinking into the body
        for (int s = 0; s < 3; ++s)
            c.set(ix(cx - 2 + s * 3), ix(by - 2 - (1 - k) * 2), teal(s % 2));
        c.outline();
        return;
    }
    if (has(file, "attack-prep")) {
        // pressed low, haunches bunched and the mane flaring
        h.crouch = 1.0f;
        h.lean = -1.0f + static_cast<float>(fr.f % 2) * 0.5f;
        houndFigure(c, cx, ground, h, fr.phase() * 2.0f + static_cast<float>(fr.f));
    } else if (has(file, "hurt")) {
        h.hurt = true;
        h.lean = -2.0f - static_cast<float>(fr.f % 2);
        h.crouch = 0.4f;
        houndFigure(c, cx, ground, h, 1.0f);
    } else {
        h.run = fr.phase();
        h.running = 1.0f;
        h.lean = 1.0f;
        houndFigure(c, cx, ground - (std::cos(fr.phase()) > 0.3f ? 1.0f : 0.0f), h, fr.phase() * 3.0f);
    }
    c.outline();
}

} // namespace demon

} // namespace art
