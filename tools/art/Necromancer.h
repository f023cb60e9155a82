// Necromancer: the catacombs' robed caster, painted frame by frame from the sheet's name. A small stooped figure in a
// deep purple robe with a tall pointed hood and a gold-trimmed hem and cowl; under the hood a bare skull with green
// fire in its sockets, bony hands, and a long staff crowned with a small skull and a green gem. Role colours only
// (the "white" palette of its group swaps them). It faces right; its feet stand on the bottom row of the 32 x 32
// frame, where the game puts the bottom of its box.
#pragma once

#include "Critters.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace art {

namespace necromancer {

using critter::ix;

struct Pose {
    float bob = 0; // the whole figure up (negative) or down
    float sway = 0; // the hem's swing, -1 to 1
    float lean = 0; // the body leans forward (positive) or back
    float armF = 0; // the staff arm: 0 the staff planted, 1 raised high, -1 thrust forward
    float armB = 0; // the free arm: 0 at its side, 1 raised
    float squash = 1; // 1 standing, toward 0 crumpled to a heap
    float hover = 0; // pixels the hem floats above the floor
    float eyes = 1; // the glow in the sockets
    int step = -1; // walking: which foot shows (0, 1), -1 both
    float magic = 0; // green fire in the raised hands, 0 to 1
    float spin = 0; // the phase of whirling magic
    int shards = 0; // bone shards whirling out of the staff
    float fade = 0; // dissolving in a teleport: 0 whole, 1 gone
    bool staff = true;
};

inline void figure(Canvas& c, const Colours& P, const Pose& m)
{
    const float ground = 31.0f - m.hover;
    const float height = 21.0f * m.squash;
    const float cx = 15.0f;
    const float top = ground - height + m.bob;
    const float shoulderY = top + 7.0f * m.squash;
    const float hem = ground;
    const float headX = cx + m.lean * 2.5f + 1.0f;
    const float headY = top + 4.0f * m.squash;

    // the staff behind the robe, held in the front hand
    const float handFX = headX + 4.0f + (m.armF < 0 ? -m.armF * 3.0f : 0.0f);
    const float handFY = shoulderY + 5.0f - std::max(m.armF, 0.0f) * 9.0f + (m.armF < 0 ? m.armF * 2.0f : 0.0f);
    if (m.staff && m.squash > 0.6f) {
        const float tilt = m.armF < 0 ? 0.6f : 0.1f;
        const float sx0 = handFX - 7.0f * std::sin(tilt), sy0 = handFY + 7.0f * std::cos(tilt);
        const float sx1 = handFX + 8.0f * std::sin(tilt), sy1 = handFY - 8.0f * std::cos(tilt);
        c.limb(sx0, std::min(sy0, ground), sx1, sy1, 0.6f, P[METAL_D]);
        c.disc(sx1, sy1 - 1.0f, 1.8f, P[METAL_L]); // the little skull
        c.set(ix(sx1) - 1, ix(sy1 - 1.0f), P[OUTLINE]);
        c.set(ix(sx1) + 1, ix(sy1 - 1.0f), P[OUTLINE]);
        c.set(ix(sx1), ix(sy1 - 3.5f), P[GLOW]); // the gem above it
        c.set(ix(sx1), ix(sy1 - 4.5f), P[GLOW]);
    }
    // the robe: a bell from the shoulders to the hem, a fold down the front, a gold hem
    for (float y = shoulderY; y <= hem; y += 1.0f) {
        const float t = (y - shoulderY) / std::max(1.0f, hem - shoulderY);
        const float half = 2.8f + 4.0f * t;
        const float mid = cx + m.lean * (1.0f - t) * 2.5f + m.sway * t * 1.8f;
        c.rect(ix(mid - half), ix(y), ix(2 * half) + 1, 1, P[BODY]);
        c.set(ix(mid + half * 0.35f), ix(y), P[BODY_D]);
        c.set(ix(mid - half), ix(y), P[BODY_D]);
    }
    const float hemMid = cx + m.sway * 1.8f;
    c.rect(ix(hemMid - 6.5f), ix(hem - 1), 14, 1, P[ACC]);
    // ragged points along the hem
    for (int i = -6; i <= 6; i += 3)
        c.set(ix(hemMid + static_cast<float>(i)), ix(hem), P[ACC_D]);
    if (m.hover < 0.5f && m.squash > 0.8f) {
        if (m.step != 1)
            c.rect(ix(hemMid - 3 + m.sway), ix(hem), 2, 1, P[SKIN_D]);
        if (m.step != 0)
            c.rect(ix(hemMid + 2 - m.sway), ix(hem), 2, 1, P[SKIN_D]);
    }
    // the free arm, a sleeve ending in a bony hand
    const float handBX = headX - 4.0f - m.armB * 1.0f;
    const float handBY = shoulderY + 6.0f - m.armB * 11.0f;
    c.limb(headX - 1.5f, shoulderY + 1.0f, handBX, handBY, 1.3f, P[BODY_D]);
    c.disc(handBX, handBY, 0.9f, P[SKIN]);
    // the staff arm
    c.limb(headX + 1.0f, shoulderY + 1.0f, handFX, handFY, 1.3f, P[BODY_D]);
    c.disc(handFX, handFY, 0.9f, P[SKIN]);
    // the cowl with its gold trim, and the tall pointed hood
    c.rect(ix(headX - 4), ix(shoulderY - 0.5f), 8, 2, P[ACC]);
    const float hoodH = 4.5f * std::max(0.5f, m.squash);
    c.triangle(headX - 4.5f, headY + 1.0f, headX + 3.5f, headY + 1.0f, headX - 3.5f, headY - hoodH - 5.0f, P[BODY]);
    c.ellipse(headX, headY, 4.2f, hoodH, P[BODY]);
    // the skull in the hood's shadow
    c.ellipse(headX + 1.3f, headY + 0.8f, 2.5f, 2.4f * std::max(0.6f, m.squash), P[PUPIL]);
    c.ellipse(headX + 1.6f, headY + 0.9f, 1.9f, 1.9f * std::max(0.6f, m.squash), P[SKIN]);
    c.set(ix(headX + 1.5f), ix(headY + 2.5f), P[SKIN_D]);
    if (m.eyes > 0.5f) {
        c.set(ix(headX + 1), ix(headY + 0.5f), P[GLOW]);
        c.set(ix(headX + 3), ix(headY + 0.5f), P[GLOW]);
    } else {
        c.set(ix(headX + 1), ix(headY + 0.5f), P[OUTLINE]);
        c.set(ix(headX + 3), ix(headY + 0.5f), P[OUTLINE]);
    }
    // green fire gathering in the raised hands
    if (m.magic > 0) {
        for (const Pt h : { Pt { handBX, handBY }, Pt { handFX, handFY } }) {
            if (h.y > shoulderY)
                continue;
            c.disc(h.x, h.y - 1.5f, 0.8f + m.magic * 1.4f, P[GLOW]);
            for (int k = 0; k < 3; ++k) {
                const float a = m.spin + static_cast<float>(k) * 2.1f;
                c.set(ix(h.x + std::cos(a) * 3.5f), ix(h.y - 1.5f + std::sin(a) * 3.0f), P[GLOW]);
            }
        }
    }
    // bone shards spiralling out from the staff's head
    for (int k = 0; k < m.shards; ++k) {
        const float a = m.spin + static_cast<float>(k) * 2.0f * PI / static_cast<float>(std::max(m.shards, 1));
        const float r = 3.0f + 2.0f * static_cast<float>(k % 3);
        const float bx = handFX + 6.0f + std::cos(a) * r, by = handFY - 3.0f + std::sin(a) * r * 0.7f;
        c.line(bx, by, bx + std::cos(a + 1.2f) * 1.5f, by + std::sin(a + 1.2f) * 1.5f, P[METAL_L]);
    }
    // glow under a floating hem
    if (m.hover >= 1.0f)
        for (int i = -4; i <= 4; i += 2)
            c.set(ix(hemMid + static_cast<float>(i)), ix(hem + 2.0f), P[GLOW]);
}

// Takes away every other row and scatters green wisps: the figure dissolving into its teleport.
inline void dissolve(Canvas& c, const Colours& P, const Frame& fr, float fade)
{
    if (fade <= 0)
        return;
    for (int y = 0; y < fr.h; ++y) {
        const bool gone = (y % 3 == 0) || (fade > 0.5f && y % 3 == 1);
        if (!gone)
            continue;
        for (int x = 0; x < fr.w; ++x)
            if (c.get(x, y).a != 0)
                c.set(x, y, (x + y + fr.f) % 5 == 0 ? P[GLOW] : Rgba {});
    }
}

inline void drawNecromancer(Frame& fr, const std::string& file)
{
    const float ph = fr.phase();
    Pose m;
    if (has(file, "walk")) {
        m.sway = std::sin(ph);
        m.bob = std::sin(ph * 2) > 0 ? -1.0f : 0.0f;
        m.lean = 0.4f;
        m.step = std::sin(ph) > 0 ? 0 : 1;
        m.armB = 0.1f + 0.1f * std::sin(ph);
    } else if (has(file, "jump")) {
        m.hover = fr.f == 0 ? 0.0f : 2.0f;
        m.sway = -1.0f;
        m.armB = 0.6f;
        m.armF = 0.4f;
        m.bob = fr.f == 0 ? 1.0f : -1.0f;
    } else if (has(file, "cast2")) {
        // the bone cloud: the staff thrust forward, shards whirling out of it
        m.armF = -1.0f;
        m.armB = 0.3f;
        m.lean = 0.6f;
        m.shards = 4;
        m.spin = ph;
        m.sway = 0.3f * std::sin(ph);
    } else if (has(file, "cast")) {
        // the summon: both arms raised, green fire in the hands, the robe stirring
        m.armF = 1.0f;
        m.armB = 1.0f;
        m.lean = -0.4f;
        m.magic = 0.6f + 0.4f * std::sin(ph);
        m.spin = ph * 2;
        m.sway = 0.5f * std::sin(ph * 2);
        m.bob = -1.0f;
    } else if (has(file, "teleport")) {
        m.armB = 0.5f;
        m.hover = 2.0f;
        m.fade = 0.4f + 0.4f * (0.5f + 0.5f * std::sin(ph));
        m.sway = std::sin(ph);
    } else if (has(file, "levitate")) {
        m.hover = 3.0f + std::sin(ph);
        m.armB = 0.45f;
        m.armF = 0.2f;
        m.lean = -0.2f;
        m.sway = 0.4f * std::sin(ph);
    } else if (has(file, "hurt")) {
        m.lean = fr.f % 2 ? -1.2f : -0.8f;
        m.armB = 0.7f;
        m.sway = -1.0f;
        m.eyes = 0.0f;
    } else if (has(file, "dead")) {
        // crumpling to a heap of robes
        const float k = fr.prog();
        m.squash = 1.0f - 0.7f * k;
        m.lean = -1.0f * (1.0f - k);
        m.eyes = 0.0f;
        m.staff = k < 0.4f;
        m.sway = -1.0f * k;
    } else if (has(file, "idle")) {
        // dormant: stooped over the staff, the eyes dim
        m.lean = 0.7f;
        m.eyes = std::sin(ph) > 0.6f ? 1.0f : 0.0f;
        m.sway = 0.3f * std::sin(ph);
        m.bob = 1.0f;
    } else {
        // standing: the eyes burn, the hem stirs
        m.sway = 0.4f * std::sin(ph);
        m.armB = 0.15f + 0.1f * std::sin(ph);
        m.bob = std::sin(ph) > 0.5f ? -1.0f : 0.0f;
    }
    figure(fr.c, fr.p, m);
    dissolve(fr.c, fr.p, fr, m.fade);
    fr.c.outline(fr.p[OUTLINE]);
}

} // namespace necromancer

} // namespace art
