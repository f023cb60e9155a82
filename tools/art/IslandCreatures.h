// IslandCreatures: the hopper, the rock-bombing swooper and the armoured juggernaut of the islands, and the forest
// temple's fire tortoise, painted frame by frame from the sheet's name like the other creatures of the deeper
// floors. Everything faces right. Palette groups use role colours only; the tortoise has no group and takes the
// colours of its hue.
#pragma once

#include "Critters.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace art {

namespace island {

    using critter::crossEye;
    using critter::pose;

    // ---- The hopper: a hunched flea-like biter with long folded hind legs, a round back and feelers ----

    struct FleaPose {
        float crouch = 0; // how far the hind legs fold (0 standing, 1 deep)
        float stretch = 0; // legs thrown out behind (jumping)
        float lean = 0; // body tilt in pixels (forward positive)
        bool hurt = false;
    };

    inline void fleaFigure(Canvas& c, const Colours& P, float cx, float ground, const FleaPose& f)
    {
        const float hip = ground - 7.0f + f.crouch * 2.5f - f.stretch * 2.0f;
        const float backY = hip - 5.0f;
        // hind legs: thigh up and back, shin down to the foot
        for (int s = 0; s < 2; ++s) {
            const float off = s == 0 ? 0.0f : 1.5f;
            const Rgba col = P[s == 0 ? ACC_D : ACC];
            const Pt knee { cx - 5.5f - f.stretch * 2 + off, hip - 3.5f + f.crouch * 2 + f.stretch * 3 };
            const Pt foot { cx - 2.5f - f.stretch * 6 + off, ground - 1.0f + f.stretch * 1.5f };
            c.limb(cx - 1 + off, hip, knee.x, knee.y, 1.3f, col);
            c.limb(knee.x, knee.y, foot.x, foot.y, 1.0f, col);
            c.line(foot.x, foot.y, foot.x + 2.5f, foot.y, col);
        }
        // the round segmented back
        c.ellipse(cx + f.lean * 0.3f, backY, 6.0f, 5.0f, P[BODY]);
        c.ellipse(cx - 1.5f + f.lean * 0.3f, backY - 2.0f, 3.5f, 2.2f, P[BODY_L]);
        c.line(cx - 3 + f.lean * 0.3f, backY - 4, cx - 1 + f.lean * 0.3f, backY + 4, P[BODY_D]);
        c.line(cx + 1 + f.lean * 0.3f, backY - 4, cx + 3 + f.lean * 0.3f, backY + 4, P[BODY_D]);
        // the pale belly and the small front legs
        c.ellipse(cx + 2 + f.lean * 0.3f, backY + 3.0f, 3.5f, 1.6f, P[ACC_L]);
        c.limb(cx + 4 + f.lean * 0.4f, backY + 3, cx + 6.5f, ground - 1, 0.6f, P[ACC]);
        // head with a big eye and two feelers
        const float hx = cx + 6.5f + f.lean, hy = backY - 1.5f + (f.hurt ? -1 : 0);
        c.disc(hx, hy, 3.0f, P[BODY]);
        c.line(hx + 1, hy - 2.5f, hx + 4 - f.lean * 0.2f, hy - 7, P[BODY_D]);
        c.line(hx - 0.5f, hy - 2.5f, hx + 0.5f, hy - 7.5f, P[BODY_D]);
        c.line(hx + 2.5f, hy + 1.5f, hx + 4.5f, hy + 2.5f, P[ACC_D]); // the biting mouth
        if (f.hurt)
            crossEye(c, critter::ix(hx + 0.5f), critter::ix(hy - 1), P[PUPIL]);
        else {
            c.rect(critter::ix(hx + 0.5f), critter::ix(hy - 1.5f), 2, 2, P[EYE]);
            c.set(critter::ix(hx + 1.5f), critter::ix(hy - 0.5f), P[PUPIL]);
        }
    }

    inline void drawFleaman(Frame& fr, const std::string& file)
    {
        Canvas& c = fr.c;
        const Colours& P = fr.p;
        if (has(file, "attack")) {
            // curled into a ball that turns once over the sheet, its legs a spinning blur
            const float cx = fr.w * 0.5f, cy = fr.h * 0.5f, a = fr.phase();
            c.disc(cx, cy, 8.5f, P[BODY]);
            c.disc(cx - 2, cy - 2, 4.0f, P[BODY_L]);
            for (int k = 0; k < 3; ++k) { // the back's segments turn with the ball
                const float b = a + k * 2.094f;
                c.line(cx + std::cos(b) * 2, cy + std::sin(b) * 2, cx + std::cos(b) * 8, cy + std::sin(b) * 8,
                    P[BODY_D]);
            }
            c.ring(cx, cy, 11.0f, 1.2f, P[ACC]);
            for (int k = 0; k < 2; ++k) { // legs flung round the rim
                const float b = a * 1.0f + k * 3.1416f;
                c.limb(cx + std::cos(b) * 8, cy + std::sin(b) * 8, cx + std::cos(b + 0.5f) * 13,
                    cy + std::sin(b + 0.5f) * 13, 1.0f, P[ACC_D]);
            }
            const float e = a + 1.2f;
            c.rect(critter::ix(cx + std::cos(e) * 5), critter::ix(cy + std::sin(e) * 5), 2, 2, P[EYE]);
            c.outline();
            return;
        }
        const float cx = 15.0f, ground = 31.0f;
        FleaPose f;
        if (has(file, "idle")) {
            const int k = pose(fr, 6);
            static const float crouch[6] = { 0, 0.3f, 0.6f, 0.6f, 0.3f, 0 };
            f.crouch = crouch[k];
        } else if (has(file, "jump")) {
            // 0 the kick off, 1 legs thrown back, 2 the top, 3 legs gathering for the landing
            const int k = pose(fr, 4);
            static const float stretch[4] = { 0.6f, 1.0f, 0.5f, 0.1f };
            f.stretch = stretch[k];
            f.lean = k < 2 ? 1.5f : 0.0f;
            fleaFigure(c, P, cx, ground - 3.0f, f);
            c.outline();
            return;
        } else if (has(file, "hurt")) {
            f.hurt = true;
            f.lean = -2.0f - (fr.f % 2);
            f.crouch = 0.8f;
        } else if (has(file, "die")) {
            // it topples onto its back, the legs curling up
            const float k = std::min(1.0f, fr.prog() * 1.4f);
            const float by = ground - 4.0f - (1 - k) * 5;
            c.ellipse(cx, by, 7.0f, 4.0f + (1 - k) * 1.5f, P[BODY]);
            c.ellipse(cx + 1, by + 1.5f, 4.5f, 1.6f, P[ACC_L]);
            for (int s = 0; s < 3; ++s)
                c.limb(cx - 3 + s * 3, by - 3, cx - 4 + s * 3 + k, by - 6 - k * 2, 0.7f, P[ACC_D]);
            c.disc(cx + 7.5f, by + 1, 2.6f, P[BODY]);
            crossEye(c, critter::ix(cx + 7), critter::ix(by), P[PUPIL]);
            c.outline();
            return;
        }
        fleaFigure(c, P, cx, ground, f);
        c.outline();
    }

    // ---- The swooper: a hook-beaked rock bomber with broad fingered wings and grasping talons ----

    inline void swooperBird(Canvas& c, const Colours& P, float cx, float cy, float wing, bool folded, bool hurt)
    {
        // wings: from the shoulder out to a fingered tip; wing = -1 (up) .. 1 (down)
        for (int s = 0; s < 2; ++s) {
            const float side = s == 0 ? -1.0f : 1.0f;
            const Rgba dark = P[s == 0 ? BODY_D : BODY], light = P[s == 0 ? BODY : BODY_L];
            const float span = folded ? 10.0f : 24.0f;
            const Pt sh { cx + side * 3.0f, cy - 2.0f };
            const Pt tip { cx + side * span, cy + wing * 12.0f - (folded ? -6.0f : 2.0f) };
            const Pt mid { cx + side * span * 0.55f, cy - 3.0f + wing * 6.0f };
            c.triangle(sh.x, sh.y, mid.x, mid.y, cx + side * 4.0f, cy + 4.0f, dark);
            c.triangle(mid.x, mid.y, tip.x, tip.y, cx + side * span * 0.45f, cy + 3.0f + wing * 5.0f, dark);
            for (int k = 0; k < 3; ++k) // the long flight feathers
                c.line(mid.x, mid.y + 1, tip.x - side * k * 2.5f, tip.y + k * 2.0f, light);
        }
        // body, tail and the pale breast
        c.triangle(cx - 3, cy + 4, cx + 3, cy + 4, cx, cy + 11, P[BODY_D]);
        c.ellipse(cx, cy + 1, 5.5f, 6.0f, P[BODY]);
        c.ellipse(cx + 1, cy + 2.5f, 3.0f, 3.5f, P[ACC_L]);
        // head with the hooked beak, facing right
        const float hx = cx + 5.0f, hy = cy - 5.0f + (folded ? 3.0f : 0.0f);
        c.disc(hx, hy, 3.5f, P[BODY]);
        c.triangle(hx + 2.5f, hy - 1.5f, hx + 7.0f, hy + (folded ? 3.0f : 1.0f), hx + 2.5f, hy + 1.5f, P[ACC]);
        c.set(critter::ix(hx + 6), critter::ix(hy + (folded ? 3 : 1)), P[ACC_D]);
        if (hurt)
            crossEye(c, critter::ix(hx), critter::ix(hy - 1.5f), P[PUPIL]);
        else {
            c.rect(critter::ix(hx), critter::ix(hy - 1.5f), 2, 2, P[EYE]);
            c.set(critter::ix(hx + 1), critter::ix(hy - 1), P[PUPIL]);
        }
        // the talons that hold the rock, open below the body
        c.line(cx - 2, cy + 6, cx - 3, cy + 10, P[ACC_D]);
        c.line(cx + 2, cy + 6, cx + 3, cy + 10, P[ACC_D]);
        c.line(cx - 3, cy + 10, cx - 5, cy + 11, P[ACC_D]);
        c.line(cx + 3, cy + 10, cx + 5, cy + 11, P[ACC_D]);
    }

    inline void drawSwooper(Frame& fr, const std::string& path)
    {
        // the folder's own name holds "swoop": only the file's name tells the sheets apart
        const std::string file = path.substr(path.rfind('/') + 1);
        Canvas& c = fr.c;
        const Colours& P = fr.p;
        const float cx = 32.0f, cy = 28.0f;
        if (has(file, "die")) {
            // it drops, and lies on the ground with one wing spread (the frame's bottom is the body's bottom)
            const float k = fr.prog();
            const float by = 58.0f - (1 - k) * 10.0f;
            c.triangle(cx - 2, by - 1, cx - 20, by + 3 - k * 2, cx - 6, by + 4, P[BODY_D]);
            c.triangle(cx + 2, by - 1, cx + 14 + k * 6, by - 6 + k * 9, cx + 5, by + 4, P[BODY]);
            c.ellipse(cx, by + 1, 6.0f, 4.5f, P[BODY]);
            c.ellipse(cx, by + 2, 3.0f, 2.0f, P[ACC_L]);
            c.disc(cx + 7, by + 2, 3.0f, P[BODY]);
            c.triangle(cx + 9, by + 1, cx + 13, by + 3, cx + 9, by + 4, P[ACC]);
            crossEye(c, critter::ix(cx + 6), critter::ix(by + 1), P[PUPIL]);
            c.outline();
            return;
        }
        if (has(file, "swoop")) {
            // wings swept back, beak down, diving
            swooperBird(c, P, cx, cy + (fr.f % 2), 0.6f + 0.2f * (fr.f % 2), true, false);
            for (int k = 0; k < 3; ++k) // the rush of air above it
                c.line(cx - 6 + k * 6, cy - 16 - k % 2 * 3, cx - 6 + k * 6, cy - 10, P[BODY_L]);
        } else if (has(file, "hurt")) {
            swooperBird(c, P, cx - (fr.f % 2), cy, -0.8f + 0.4f * (fr.f % 2), false, true);
        } else {
            // the flap: wings high, a hard downstroke, and back up
            const float a = fr.phase();
            swooperBird(c, P, cx, cy + std::sin(a) * 1.5f, std::cos(a), false, false);
        }
        c.outline();
    }

    // ---- The juggernaut: a squat armoured walker under a great horned shell ----

    struct JugPose {
        float bob = 0;
        float lean = 0;
        Pt frontFoot { 5, 0 }, backFoot { -5, 0 };
        bool tucked = false;
        int eye = 1; // 0 shut, 1 glowing, 2 hurt
    };

    inline void juggernautFigure(Canvas& c, const Colours& P, float cx, float ground, const JugPose& j)
    {
        const float hip = ground - 6.0f + j.bob + (j.tucked ? -3.0f : 0.0f);
        // the thick legs, back one darker
        for (int s = 0; s < 2; ++s) {
            const Pt foot = s == 0 ? j.backFoot : j.frontFoot;
            const Rgba col = P[s == 0 ? ACC_D : ACC];
            const float fy = j.tucked ? hip + 3.0f : ground - 1.0f + foot.y;
            c.limb(cx + foot.x * 0.6f, hip, cx + foot.x, fy, 2.6f, col);
            c.rect(critter::ix(cx + foot.x - 3), critter::ix(fy - 1), 6, 2, P[METAL_D]);
        }
        // the great shell: a dome of plates with a rim and a forward horn
        const float sx = cx + j.lean, sy = hip - 9.0f;
        c.ellipse(sx, sy, 15.0f, 11.0f, P[BODY_D]);
        c.ellipse(sx - 1, sy - 1.5f, 13.0f, 9.0f, P[BODY]);
        c.ellipse(sx - 4, sy - 5.0f, 6.0f, 3.0f, P[BODY_L]);
        for (int k = -1; k <= 1; ++k) // the plate seams
            c.line(sx + k * 6.0f, sy - 9.0f + std::fabs(static_cast<float>(k)) * 2, sx + k * 7.5f, sy + 7.0f,
                P[BODY_D]);
        // a crest of steel spikes along the top: the armoured back reads apart from the fire tortoise's round dome
        for (int k = -1; k <= 1; ++k) {
            const float kx = sx + static_cast<float>(k) * 7.0f, ky = sy - 9.5f + std::fabs(static_cast<float>(k)) * 2.0f;
            c.triangle(kx - 3.0f, ky + 1.0f, kx + 3.0f, ky + 1.0f, kx + 1.0f, ky - 6.0f, P[METAL_L]);
            c.line(kx + 1.0f, ky - 5.0f, kx + 2.5f, ky + 0.5f, P[METAL_D]);
        }
        c.rect(critter::ix(sx - 15), critter::ix(sy + 7), 30, 2, P[METAL]); // the rim
        c.triangle(sx + 10, sy - 4, sx + 21, sy - 11, sx + 13, sy + 1, P[METAL_L]); // the horn
        c.line(sx + 13, sy - 3, sx + 20, sy - 10, P[METAL]);
        // the head under the front of the shell
        const float hx = sx + 12.0f, hy = sy + 5.0f;
        c.ellipse(hx, hy, 4.5f, 3.5f, P[ACC]);
        if (j.eye == 2)
            crossEye(c, critter::ix(hx + 1), critter::ix(hy - 1), P[PUPIL]);
        else if (j.eye == 1)
            c.rect(critter::ix(hx + 1), critter::ix(hy - 1), 2, 2, P[GLOW]);
        else
            c.line(hx, hy - 0.5f, hx + 2, hy - 0.5f, P[PUPIL]);
    }

    inline void drawJuggernaut(Frame& fr, const std::string& file)
    {
        Canvas& c = fr.c;
        const Colours& P = fr.p;
        const float cx = 30.0f, ground = 63.0f;
        JugPose j;
        if (has(file, "move")) {
            const float a = fr.phase(), s = std::sin(a), co = std::cos(a);
            j.frontFoot = { 5.0f + 4.0f * s, -std::max(0.0f, co) * 3.0f };
            j.backFoot = { -5.0f - 4.0f * s, -std::max(0.0f, -co) * 3.0f };
            j.bob = std::fabs(co) > 0.7f ? 0.0f : -1.0f;
            j.lean = 1.5f;
        } else if (has(file, "idle")) {
            // a slow breath: the shell rises and sinks, the eye dims at the bottom of it
            const float a = fr.phase();
            j.bob = -1.5f + 1.5f * std::cos(a);
            j.eye = std::cos(a) > 0.8f ? 0 : 1;
        } else if (has(file, "jump")) {
            const int k = pose(fr, 8);
            j.tucked = k >= 1 && k <= 5;
            j.lean = k < 3 ? 2.0f : -1.0f;
            j.bob = k == 0 ? 2.0f : 0.0f;
        } else if (has(file, "hurt")) {
            j.eye = 2;
            j.lean = -2.0f - (fr.f % 2);
        } else if (has(file, "die")) {
            // it rolls onto its back, legs up
            const float k = fr.prog();
            const float sy = ground - 10.0f;
            c.ellipse(cx, sy, 15.0f, 9.0f + (1 - k) * 2, P[BODY_D]);
            c.ellipse(cx + 1, sy + 1, 12.0f, 6.5f, P[BODY]);
            c.rect(critter::ix(cx - 15), critter::ix(sy - 9 - (1 - k) * 2), 30, 2, P[METAL]);
            for (int s = 0; s < 2; ++s)
                c.limb(cx - 5 + s * 10, sy - 8, cx - 6 + s * 12, sy - 14 - k * 3, 2.4f, P[ACC_D]);
            c.ellipse(cx + 15, sy - 4, 4.0f, 3.0f, P[ACC]);
            crossEye(c, critter::ix(cx + 16), critter::ix(sy - 5), P[PUPIL]);
            c.outline();
            return;
        }
        juggernautFigure(c, P, cx, ground - (has(file, "jump") ? 3.0f : 0.0f), j);
        c.outline();
    }

    // ---- The fire tortoise: a high-domed shell of burning plates, a beaked head and stumpy legs ----

    // The tortoise has no palette group: its fire keeps its own colours whatever its hue.
    inline Rgba flame(int k) { return k == 0 ? rgb(255, 236, 120) : k == 1 ? rgb(255, 160, 40) : rgb(220, 70, 30); }

    inline void tortoiseShell(Canvas& c, const Colours& P, float sx, float sy, float r, float turn)
    {
        c.ellipse(sx, sy, r, r * 0.72f, P[BODY_D]);
        c.ellipse(sx, sy - 1, r - 1.5f, r * 0.62f, P[BODY]);
        for (int k = 0; k < 4; ++k) { // the plates, which slide round as the shell turns
            const float a = turn + k * 1.5708f;
            const float px = sx + std::cos(a) * r * 0.45f;
            if (std::sin(a) > -0.2f || r < 8)
                c.disc(px, sy - 2 + std::sin(a) * 0.8f, r * 0.2f, P[BODY_L]);
        }
        c.ellipse(sx, sy - r * 0.35f, r * 0.3f, r * 0.15f, flame(1)); // the ember glow at the crown
        c.set(critter::ix(sx), critter::ix(sy - r * 0.4f), flame(0));
        c.rect(critter::ix(sx - r), critter::ix(sy + r * 0.45f), critter::ix(2 * r), 2, P[ACC_D]); // the rim
    }

    inline void tortoiseFigure(Canvas& c, const Colours& P, float cx, float ground, float step, float withdrawn, bool hurt)
    {
        const float sy = ground - 9.0f;
        const float out = 1.0f - withdrawn;
        // legs: four stumps, stepping in pairs
        for (int s = 0; s < 2; ++s) {
            const float lx = cx + (s == 0 ? -6.0f : 6.0f);
            const float lift = (s == 0 ? step : -step);
            if (out > 0.05f)
                c.rect(critter::ix(lx - 2 + lift), critter::ix(ground - 4 * out - std::max(0.0f, lift) * 0.6f), 4,
                    critter::ix(4 * out) + 1, P[ACC]);
        }
        tortoiseShell(c, P, cx, sy, 11.0f, 0.0f);
        if (out > 0.05f) { // the head reaches out from under the rim
            const float hx = cx + 11.0f + 3.0f * out - (hurt ? 2 : 0), hy = sy + 2.0f;
            c.ellipse(hx, hy, 3.5f * out + 0.5f, 3.0f * out + 0.5f, P[ACC]);
            c.triangle(hx + 2.5f * out, hy - 1, hx + 5.5f * out, hy + 1, hx + 2.5f * out, hy + 2, P[ACC_D]);
            if (out > 0.5f) {
                if (hurt)
                    crossEye(c, critter::ix(hx), critter::ix(hy - 1.5f), P[PUPIL]);
                else
                    c.rect(critter::ix(hx), critter::ix(hy - 1.5f), 2, 2, P[EYE]);
            }
            c.triangle(cx - 11, sy + 2, cx - 15 - 2 * out, sy + 4, cx - 11, sy + 5, P[ACC]); // the tail
        }
    }

    inline void drawTortoise(Frame& fr, const std::string& file)
    {
        Canvas& c = fr.c;
        const Colours& P = fr.p;
        if (has(file, "spin_attack")) {
            // the shell spins on its rim, a wheel of fire trailing round it
            const float cx = fr.w * 0.5f, cy = fr.h * 0.5f + 2, a = fr.phase();
            for (int k = 0; k < 6; ++k) { // the flame trail swinging round the shell
                const float b = a + k * 0.35f;
                c.disc(cx + std::cos(b) * 20.0f, cy + std::sin(b) * 6.0f, 4.0f - k * 0.5f, flame(k < 2 ? 0 : k < 4 ? 1 : 2));
            }
            tortoiseShell(c, P, cx, cy, 10.0f, a * 2.0f);
            c.outline();
            return;
        }
        const float cx = 22.0f, ground = 47.0f;
        if (has(file, "spin_start_end")) {
            tortoiseFigure(c, P, cx, ground, 0.0f, fr.prog(), false);
        } else if (has(file, "walk")) {
            tortoiseFigure(c, P, cx, ground, 2.0f * std::sin(fr.phase()), 0.0f, false);
        } else if (has(file, "hurt")) {
            tortoiseFigure(c, P, cx - (fr.f % 2), ground, 0.0f, 0.3f, true);
        } else if (has(file, "dead")) {
            // flipped onto its shell, rocking to a stop
            const float k = fr.prog(), rock = (1 - k) * std::sin(fr.phase() * 2) * 2;
            const float sy = ground - 6.0f;
            c.ellipse(cx + rock, sy, 11.0f, 6.5f, P[BODY_D]);
            c.ellipse(cx + rock, sy - 2, 9.0f, 3.0f, P[ACC_L]); // the pale belly plates
            for (int s = 0; s < 2; ++s)
                c.rect(critter::ix(cx + rock - 7 + s * 12), critter::ix(sy - 8), 3, 4, P[ACC]);
            c.ellipse(cx + rock + 12, sy - 1, 3.0f, 2.5f, P[ACC]);
            crossEye(c, critter::ix(cx + rock + 12), critter::ix(sy - 2), P[PUPIL]);
        } else {
            const int k = pose(fr, 8);
            tortoiseFigure(c, P, cx, ground - (k >= 3 && k <= 5 ? 1.0f : 0.0f), 0.0f, 0.0f, false);
        }
        c.outline();
    }

} // namespace island

} // namespace art
