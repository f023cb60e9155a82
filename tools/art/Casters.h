// Casters: the island's elemental mage and the tower's winged bug, painted pixel by pixel from each sheet's name.
//
// The mage (48 x 48 frames, feet on the bottom row, facing right) is a hooded caster holding a glowing orb out in
// front. Its element shows in its colours and its silhouette: fire wears the red ramp (BODY) and a hood that ends
// in flame tongues; ice the blue ramp (ACC) with a crown of shards; lightning the gold ramp (METAL) with a forked
// hood and a zig-zag hem. A transition sheet sweeps the new element up the figure from the hem to the hood, with
// sparks whirling round it. Unprefixed sheets show the fire look.
//
// The bug (32 x 32 frames, facing right) is a wasp-like imp: a striped abdomen ending in a sting, a horned head
// with big eyes, and two pairs of pale wings. The flying, hurt and attack sheets centre its body on (16, 22), the
// point the game turns them about; standing sheets put its feet on the bottom row.
//
// Sheets of a palette group use role colours only, so the champion and companion palettes swap cleanly.
#pragma once

#include "Critters.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace art {

namespace casters {

using critter::ix;

struct Ramp {
    int dark, mid, light;
};
// fire, ice, lightning
inline Ramp elementRamp(int element)
{
    if (element == 1)
        return { ACC_D, ACC, ACC_L };
    if (element == 2)
        return { METAL_D, METAL, METAL_L };
    return { BODY_D, BODY, BODY_L };
}
inline int elementOf(const std::string& name)
{
    if (name.rfind("ice", 0) == 0)
        return 1;
    if (name.rfind("lightning", 0) == 0)
        return 2;
    return 0;
}

// Pose of one mage frame.
struct MagePose {
    float bob = 0; // the whole figure up (negative) or down
    float sway = 0; // the hem's swing
    float lean = 0; // the body leans back (negative) or forward
    float armUp = 0; // 0 the orb held out, 1 raised high
    float orb = 2.0f; // the orb's radius
    float squash = 1; // 1 standing, towards 0 collapsing
    bool eyesShut = false;
    bool tucked = false; // in the air: the hem drawn up
    int sparks = 0; // element sparks round the orb
    float spin = 0;
};

inline void mageFigure(Canvas& c, const Colours& P, int element, const MagePose& m)
{
    const Ramp r = elementRamp(element);
    const float ground = 47.0f;
    const float height = 24.0f * m.squash;
    const float cx = 23.0f;
    const float top = ground - height + m.bob;
    const float hem = ground - (m.tucked ? 4.0f : 0.0f) + std::min(m.bob, 0.0f) * 0.0f;
    // robe: a bell from the shoulders to the hem
    const float shoulderY = top + 7.0f * m.squash;
    const float lean = m.lean;
    for (float y = shoulderY; y <= hem; y += 1.0f) {
        const float t = (y - shoulderY) / std::max(1.0f, hem - shoulderY);
        const float half = 3.5f + 4.5f * t;
        const float mid = cx + lean * (1.0f - t) * 3.0f + m.sway * t * 2.0f;
        c.rect(ix(mid - half), ix(y), ix(2 * half) + 1, 1, P[r.mid]);
        // the fold down the front
        c.set(ix(mid + half * 0.3f), ix(y), P[r.dark]);
    }
    // hem trim
    const float hemMid = cx + m.sway * 2.0f;
    if (element == 2) {
        for (int i = -8; i <= 8; i += 2)
            c.set(ix(hemMid + static_cast<float>(i)), ix(hem - ((i / 2) % 2 == 0 ? 1.0f : 2.0f)), P[r.light]);
    } else {
        c.rect(ix(hemMid - 8), ix(hem - 1), 17, 1, P[r.dark]);
    }
    // feet peeking out
    if (!m.tucked && m.squash > 0.8f) {
        c.rect(ix(hemMid - 3 + m.sway), ix(hem), 2, 1, P[OUTLINE]);
        c.rect(ix(hemMid + 2 - m.sway), ix(hem), 2, 1, P[OUTLINE]);
    }
    // hood and face
    const float headX = cx + lean * 3.0f + 1.0f;
    const float headY = top + 4.0f * m.squash;
    c.ellipse(headX, headY, 4.5f, 4.2f * std::max(0.6f, m.squash), P[r.mid]);
    c.ellipse(headX + 1.5f, headY + 0.8f, 2.6f, 2.4f * std::max(0.6f, m.squash), P[SKIN_D]);
    if (m.eyesShut) {
        c.set(ix(headX + 1), ix(headY + 1), P[PUPIL]);
        c.set(ix(headX + 3), ix(headY + 1), P[PUPIL]);
    } else {
        c.set(ix(headX + 1), ix(headY + 0.5f), P[EYE]);
        c.set(ix(headX + 3), ix(headY + 0.5f), P[EYE]);
    }
    // the element's crest on the hood: flame tongues, shards or prongs
    const float crestY = headY - 3.5f * std::max(0.6f, m.squash);
    if (m.squash > 0.5f) {
        if (element == 0) {
            const float flick = m.sway * 1.5f;
            c.triangle(headX - 4, crestY + 2, headX - 1, crestY + 2, headX - 4 + flick, crestY - 5, P[r.light]);
            c.triangle(headX - 2, crestY + 2, headX + 2, crestY + 2, headX - 1 - flick, crestY - 8, P[r.mid]);
            c.triangle(headX + 0, crestY + 2, headX + 3, crestY + 2, headX + 3 + flick, crestY - 4, P[r.light]);
        } else if (element == 1) {
            c.triangle(headX - 4, crestY + 2, headX - 2, crestY + 2, headX - 4, crestY - 4, P[r.light]);
            c.triangle(headX - 1.5f, crestY + 2, headX + 1.5f, crestY + 2, headX, crestY - 7, P[r.light]);
            c.triangle(headX + 2, crestY + 2, headX + 4, crestY + 2, headX + 4, crestY - 4, P[r.light]);
            c.line(headX, crestY - 6, headX, crestY + 1, P[GLOW]);
        } else {
            c.line(headX - 3, crestY + 1, headX - 5, crestY - 4, P[r.light], 2);
            c.line(headX - 5, crestY - 4, headX - 3, crestY - 6, P[r.light]);
            c.line(headX + 2, crestY + 1, headX + 4, crestY - 4, P[r.light], 2);
            c.line(headX + 4, crestY - 4, headX + 2, crestY - 6, P[r.light]);
        }
    }
    // the arm and the orb
    const float handX = headX + 6.0f - m.armUp * 2.0f;
    const float handY = shoulderY + 5.0f - m.armUp * 12.0f;
    c.limb(headX + 1, shoulderY + 1, handX, handY, 1.2f, P[r.dark]);
    if (m.orb > 0.4f) {
        c.disc(handX + 2.0f, handY - 1.5f, m.orb + 0.6f, P[r.light]);
        c.disc(handX + 2.0f, handY - 1.5f, std::max(0.8f, m.orb - 0.6f), P[GLOW]);
    }
    // sparks whirling round the orb
    for (int i = 0; i < m.sparks; ++i) {
        const float a = m.spin + static_cast<float>(i) * 2.0f * PI / static_cast<float>(std::max(1, m.sparks));
        const float rad = m.orb + 4.0f;
        const float sx = handX + 2.0f + std::cos(a) * rad, sy = handY - 1.5f + std::sin(a) * rad;
        c.set(ix(sx), ix(sy), P[element == 1 ? GLOW : r.light]);
        c.set(ix(sx + std::cos(a + 1.6f)), ix(sy + std::sin(a + 1.6f)), P[r.mid]);
    }
}

inline MagePose magePose(const Frame& fr, const std::string& look)
{
    MagePose m;
    const float ph = fr.phase();
    if (look == "walk") {
        m.bob = std::sin(ph * 2) > 0 ? -1.0f : 0.0f;
        m.sway = std::sin(ph);
        m.lean = 0.3f;
        m.orb = 2.0f + 0.5f * std::sin(ph * 2);
    } else if (look == "hurt") {
        m.lean = fr.f % 2 ? -1.0f : -0.6f;
        m.eyesShut = true;
        m.orb = 1.2f;
        m.sway = -1.0f;
    } else if (look == "die") {
        const float k = fr.prog();
        m.squash = 1.0f - 0.72f * k;
        m.lean = -1.2f * (1.0f - k);
        m.eyesShut = true;
        m.orb = 2.0f * (1.0f - k);
        m.sway = -1.0f * k;
    } else if (look == "cast") {
        const float k = std::min(1.0f, fr.prog() * 1.6f);
        m.armUp = k;
        m.orb = 2.0f + 2.5f * k;
        m.sparks = 3 + fr.f % 3;
        m.spin = ph * 2;
        m.bob = -1.0f * k;
        m.lean = -0.3f * k;
    } else if (look == "jump") {
        m.tucked = fr.f >= 1;
        m.bob = fr.f == 0 ? 1.0f : -2.0f;
        m.sway = fr.f >= 2 ? -1.0f : 0.5f;
        m.armUp = 0.4f;
    } else { // idle: the orb pulses, the hem stirs
        m.orb = 2.0f + 0.6f * std::sin(ph);
        m.sway = 0.5f * std::sin(ph);
        m.bob = std::sin(ph) > 0.5f ? -1.0f : 0.0f;
    }
    return m;
}

inline void finish(Canvas& c, const Colours& P)
{
    c.outline(P[OUTLINE]);
}

} // namespace casters

// One frame of a mage sheet: "fire_walk.png", "ice_to_lightning.png", "idle.png" and the like.
inline void drawElementalMage(Frame& fr, const std::string& file)
{
    using namespace casters;
    const std::string base = file.substr(file.rfind('/') + 1);
    const std::size_t to = base.find("_to_");
    if (to != std::string::npos) {
        // A change of element: the new element rises from the hem to the hood while sparks whirl round.
        const int from = elementOf(base.substr(0, to));
        const int into = elementOf(base.substr(to + 4));
        MagePose m;
        m.armUp = 0.6f;
        m.orb = 2.5f;
        m.sparks = 5;
        m.spin = fr.phase() * 2.0f;
        m.bob = -1.0f * std::sin(fr.prog() * PI);
        Canvas a(fr.w, fr.h), b(fr.w, fr.h);
        a.unclip();
        b.unclip();
        mageFigure(a, fr.p, from, m);
        mageFigure(b, fr.p, into, m);
        const float line = static_cast<float>(fr.h) - (static_cast<float>(fr.h) - 12.0f) * fr.prog();
        for (int y = 0; y < fr.h; ++y)
            for (int x = 0; x < fr.w; ++x) {
                const Rgba px = static_cast<float>(y) >= line ? b.get(x, y) : a.get(x, y);
                if (px.a != 0)
                    fr.c.set(x, y, px);
            }
        // the sweep's bright edge
        for (int x = 12; x < 36; x += 3)
            if (fr.c.get(x, ix(line)).a != 0)
                fr.c.set(x, ix(line), fr.p[GLOW]);
        finish(fr.c, fr.p);
        return;
    }
    const int element = elementOf(base);
    std::string look = base.substr(0, base.size() - 4);
    if (const std::size_t us = look.find('_'); us != std::string::npos)
        look = look.substr(us + 1);
    mageFigure(fr.c, fr.p, element, magePose(fr, look));
    finish(fr.c, fr.p);
}

namespace casters {

// The bug at (x, y) (the middle of its body), facing right; wing is the wing beat's angle, curl bends the
// abdomen under it (the sting forward), stretch draws it out straight for a lunge.
inline void bugBody(
    Canvas& c, const Colours& P, float x, float y, float wing, float curl, float stretch, bool dazed, bool legsOut)
{
    // wings behind the body, pale and veined
    const float wa = -PI / 2 + wing;
    for (int pair = 0; pair < 2; ++pair) {
        const float len = pair == 0 ? 12.0f : 9.0f;
        const float a = wa + (pair == 0 ? -0.35f : 0.25f);
        const float tipX = x - 1 + std::cos(a) * len, tipY = y - 2 + std::sin(a) * len;
        c.ellipse((x - 1 + tipX) / 2, (y - 2 + tipY) / 2, len / 2, 3.0f, P[ACC_L]);
        c.line(x - 1, y - 2, tipX, tipY, P[ACC]);
    }
    // abdomen: striped, ending in a sting; curl swings it under and forward
    const float ab = PI * (0.85f - 0.55f * curl) - 0.15f * stretch;
    const float abLen = 8.0f + 2.5f * stretch;
    const float ax = x - 2 + std::cos(ab) * abLen * 0.5f, ay = y + std::sin(ab) * abLen * 0.5f;
    c.ellipse(ax, ay, 4.8f, 3.4f, P[BODY]);
    for (int s = -1; s <= 1; s += 2) {
        const float sx = ax + std::cos(ab) * 1.3f * static_cast<float>(s);
        const float sy = ay + std::sin(ab) * 1.3f * static_cast<float>(s);
        c.line(sx - std::sin(ab) * 2.5f, sy + std::cos(ab) * 2.5f, sx + std::sin(ab) * 2.5f, sy - std::cos(ab) * 2.5f,
            P[BODY_D]);
    }
    const float stX = ax + std::cos(ab) * 5.5f, stY = ay + std::sin(ab) * 5.5f;
    c.line(ax + std::cos(ab) * 3.0f, ay + std::sin(ab) * 3.0f, stX + std::cos(ab) * 2.0f, stY + std::sin(ab) * 2.0f,
        P[METAL_L]);
    // thorax and legs
    c.disc(x, y, 3.2f, P[BODY_D]);
    for (int l = 0; l < 3; ++l) {
        const float lx = x - 1.0f + static_cast<float>(l) * 1.5f;
        const float reach = legsOut ? 3.5f : 2.5f;
        c.line(lx, y + 1, lx + (legsOut ? (static_cast<float>(l) - 1.0f) * 1.5f : 0.5f), y + 1 + reach, P[OUTLINE]);
    }
    // head: round, two horns, a big eye, a jaw
    const float hx = x + 4.5f + stretch, hy = y - 1.5f;
    c.disc(hx, hy, 3.4f, P[BODY]);
    c.line(hx - 1, hy - 3, hx - 3, hy - 7, P[BODY_L]);
    c.line(hx + 1, hy - 3, hx + 2, hy - 7, P[BODY_L]);
    if (dazed) {
        critter::crossEye(c, ix(hx + 0.5f), ix(hy - 1), P[PUPIL]);
    } else {
        c.rect(ix(hx + 1), ix(hy - 1), 2, 2, P[EYE]);
        c.set(ix(hx + 2), ix(hy - 1), P[PUPIL]);
    }
    c.set(ix(hx + 2.5f), ix(hy + 1.5f), P[PUPIL]);
}

} // namespace casters

// One frame of a tower bug sheet: fly, idle, walk, hurt, die, attack.
inline void drawTowerBug(Frame& fr, const std::string& file)
{
    using namespace casters;
    Canvas& c = fr.c;
    const Colours& P = fr.p;
    const float ph = fr.phase();
    if (has(file, "attack")) {
        // 0-2: the abdomen curls under, the sting forward, wings still; then the lunge, drawn out with speed lines
        if (fr.f < 3) {
            bugBody(c, P, 15.0f, 22.0f - static_cast<float>(fr.f) * 0.5f, -0.2f, 0.35f * static_cast<float>(fr.f + 1),
                0.0f, false, false);
        } else {
            bugBody(c, P, 14.0f, 22.0f, fr.f % 2 ? 0.6f : -0.6f, 1.0f, 2.0f, false, false);
            for (int i = 0; i < 3; ++i)
                c.line(2.0f, 19.0f + 2.5f * static_cast<float>(i), 6.0f + static_cast<float>((fr.f + i) % 3),
                    19.0f + 2.5f * static_cast<float>(i), P[ACC_L]);
        }
        c.outline(P[OUTLINE]);
        return;
    }
    if (has(file, "hurt")) {
        bugBody(c, P, 16.0f - static_cast<float>(fr.f % 2), 22.0f, 1.2f, 0.0f, 0.0f, true, true);
        c.outline(P[OUTLINE]);
        return;
    }
    if (has(file, "die")) {
        // on its back, legs up, the wings crumpled under it
        const float y = 28.0f - (fr.f == 0 ? 2.0f : 0.0f);
        c.ellipse(14.0f, y, 5.0f, 2.5f, P[BODY]);
        c.line(10.0f, y, 10.0f, y - 1, P[BODY_D]);
        c.line(13.0f, y - 2, 13.0f, y + 2, P[BODY_D]);
        c.disc(20.0f, y - 0.5f, 2.5f, P[BODY]);
        critter::crossEye(c, 20, ix(y - 1), P[PUPIL]);
        for (int l = 0; l < 3; ++l) {
            const float lx = 13.0f + static_cast<float>(l) * 2.0f;
            c.line(lx, y - 2, lx + (fr.f >= 2 ? 0.0f : 1.0f), y - 5 + (fr.f >= 2 ? 1.0f : 0.0f), P[OUTLINE]);
        }
        c.ellipse(12.0f, y + 2.0f, 4.0f, 1.2f, P[ACC_L]);
        c.outline(P[OUTLINE]);
        return;
    }
    if (has(file, "idle") || has(file, "walk")) {
        // on the ground, wings folded back; walking, it bobs on its six legs
        const bool walking = has(file, "walk");
        const float bob = walking && std::sin(ph * 2) > 0 ? -1.0f : 0.0f;
        bugBody(c, P, 15.0f, 26.0f + bob, walking ? -1.9f : -1.7f - 0.15f * std::sin(ph), 0.1f, 0.0f, false,
            walking && fr.f % 2 == 0);
        c.outline(P[OUTLINE]);
        return;
    }
    // flying: the wings beat through six positions, the body bobbing under them
    const float wing = std::sin(ph) * 1.1f;
    bugBody(c, P, 16.0f, 22.0f + (std::sin(ph) > 0 ? 0.0f : -1.0f), wing, 0.2f, 0.0f, false, false);
    c.outline(P[OUTLINE]);
}

} // namespace art
