// BranchCreatures: the forest temple's masked dart shooter and the tower's shark-headed spearman, painted frame by
// frame from the sheet's name. Everything faces right. Both belong to palette groups and use role colours only.
#pragma once

#include "Critters.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace art {

namespace branch {

    using critter::crossEye;
    using critter::ix;
    using critter::pose;

    // ---- The tiki man: a tall carved wooden mask with a feather crest, on thin legs under a straw skirt ----

    struct TikiPose {
        float stride = 0; // -1..1 the legs' swing
        float lift = 0; // the whole figure off the ground (jumping)
        float tilt = 0; // the mask leans back (hurt) in pixels at its top
        float aim = 0; // 0 arms down .. 1 blowpipe at the mouth
        float puff = 0; // the cheeks of the mask puffed (the dart leaving)
        bool hurt = false;
        bool tucked = false; // legs drawn up in a jump
    };

    inline void tikiFigure(Canvas& c, const Colours& P, float cx, float ground, const TikiPose& t)
    {
        const float feet = ground - t.lift;
        const float hip = feet - 7.0f;
        // legs
        for (int s = 0; s < 2; ++s) {
            const float swing = (s == 0 ? 1.0f : -1.0f) * t.stride * 3.0f;
            const Rgba col = P[s == 0 ? SKIN_D : SKIN];
            if (t.tucked) {
                c.limb(cx - 1 + s * 2, hip, cx + 2 + s * 2, hip + 3, 1.0f, col);
                c.limb(cx + 2 + s * 2, hip + 3, cx + s * 2, hip + 5, 0.9f, col);
            } else {
                c.limb(cx - 1 + s * 2, hip, cx - 1 + s * 2 + swing, feet - 1, 1.0f, col);
                c.line(cx - 1 + s * 2 + swing, feet - 1, cx + 1 + s * 2 + swing, feet - 1, col);
            }
        }
        // the straw skirt
        for (int k = -4; k <= 4; ++k)
            c.line(cx + k * 0.9f, hip - 3, cx + k * 1.2f + t.stride * 0.5f, hip + 2, P[(k & 1) ? BODY_L : ACC_L]);
        // the small body behind the mask
        c.ellipse(cx - 1.5f, hip - 6, 3.5f, 4.5f, P[SKIN]);
        // the mask: a tall carved board, leaning by tilt at its top
        const float top = hip - 21, bottom = hip - 1;
        for (float yy = top; yy <= bottom; yy += 1.0f) {
            const float k = (bottom - yy) / (bottom - top);
            const float half = 5.5f + (yy < top + 3 ? -1.5f + (yy - top) * 0.5f : 0.0f);
            const float lean = -t.tilt * k;
            c.rect(ix(cx + lean - half), ix(yy), ix(half * 2 + 1), 1, P[BODY]);
        }
        const float lean = -t.tilt * 0.5f;
        // carved brow and the painted band across it
        c.rect(ix(cx + lean - 5), ix(top + 4), 11, 1, P[BODY_D]);
        c.rect(ix(cx + lean - 5), ix(top + 2), 11, 1, P[ACC]);
        // two great round eyes
        for (int s = 0; s < 2; ++s) {
            const float ex = cx + lean - 2.5f + s * 5.0f, ey = top + 7.5f;
            c.disc(ex, ey, 2.2f, P[EYE]);
            if (t.hurt)
                crossEye(c, ix(ex - 0.5f), ix(ey - 0.5f), P[PUPIL]);
            else
                c.rect(ix(ex + 0.2f), ix(ey - 0.6f), 1, 2, P[PUPIL]);
        }
        // the nose ridge and the wide grinning mouth full of teeth
        c.line(cx + lean + 0.5f, top + 9, cx + lean + 0.5f, top + 12, P[BODY_D]);
        const float my = top + 14 + t.puff;
        c.rect(ix(cx + lean - 4), ix(my), 9, 3 + (t.puff > 0 ? 1 : 0), P[PUPIL]);
        for (int k = 0; k < 5; ++k)
            c.set(ix(cx + lean - 4 + k * 2), ix(my), P[EYE]);
        for (int k = 0; k < 4; ++k)
            c.set(ix(cx + lean - 3 + k * 2), ix(my + 2 + (t.puff > 0 ? 1 : 0)), P[EYE]);
        c.rect(ix(cx + lean - 5), ix(bottom - 2), 11, 1, P[ACC_D]);
        // the feather crest
        for (int k = -2; k <= 2; ++k) {
            const float fx = cx + lean * 2 + k * 2.2f, fy = top - 1;
            c.limb(fx, fy, fx + k * 1.3f - t.tilt * 0.5f, fy - 6 + std::abs(k) * 1.2f, 0.8f,
                P[k == 0 ? ACC_L : (k & 1) ? ACC : ACC_D]);
        }
        // the arms and the blowpipe: hanging at rest, raised level to the mouth when aiming
        const float shoulderY = hip - 8;
        if (t.aim > 0) {
            const float py = my + 1 - (1 - t.aim) * 4;
            c.limb(cx - 3, shoulderY, cx + 4, py + 1, 0.9f, P[SKIN_D]);
            c.line(cx + 2, py, cx + 4 + 10 * t.aim, py - (1 - t.aim) * 3, P[BODY_D]);
            c.set(ix(cx + 4 + 10 * t.aim), ix(py - (1 - t.aim) * 3), P[ACC]);
        } else {
            c.limb(cx - 5.5f, shoulderY, cx - 6.5f, hip - 1, 0.9f, P[SKIN_D]);
            c.line(cx - 7.5f, hip - 9, cx - 6, hip + 3, P[BODY_D]); // the blowpipe held upright
        }
    }

    inline void drawTikiMan(Frame& fr, const std::string& file)
    {
        Canvas& c = fr.c;
        const Colours& P = fr.p;
        const float cx = fr.w * 0.5f - 1, ground = fr.h - 1.0f;
        TikiPose t;
        if (has(file, "walk")) {
            t.stride = std::sin(fr.phase());
            t.lift = std::fabs(std::cos(fr.phase())) * 1.0f;
        } else if (has(file, "jump")) {
            const int k = pose(fr, 4);
            t.tucked = k >= 1 && k <= 2;
            t.lift = k == 0 ? 0.0f : 2.0f;
            t.stride = k == 3 ? 0.6f : 0.0f;
        } else if (has(file, "shoot")) {
            // 0-2 the blowpipe comes up, 3 the aim (held), 4 the puff that sends the dart, 5 lowering
            static const float aim[6] = { 0.3f, 0.6f, 0.9f, 1.0f, 1.0f, 0.5f };
            const int k = pose(fr, 6);
            t.aim = aim[k];
            t.puff = k == 4 ? 1.0f : 0.0f;
        } else if (has(file, "hurt")) {
            t.hurt = true;
            t.tilt = 2.0f + (fr.f % 2);
        } else if (has(file, "dead")) {
            // the figure crumples, and the mask falls flat on its back before it
            const float k = std::min(1.0f, fr.prog() * 1.3f);
            const float gy = ground - 3.0f * (1 - k);
            c.ellipse(cx - 7, ground - 1, 4.0f, 1.5f, P[BODY_L]); // the skirt on the ground
            c.ellipse(cx - 9, ground - 2, 2.5f, 2.0f, P[SKIN]);
            const float len = 20.0f, h = 10.0f * (1 - k) + 4.0f;
            c.ellipse(cx + 2 + len * 0.25f * k, gy - h * 0.5f, len * 0.5f * (0.4f + 0.6f * k), h * 0.5f + 1, P[BODY]);
            c.line(cx - 4 + 8 * k, gy - h + 1, cx + 10 + 4 * k, gy - h + 1, P[BODY_D]);
            crossEye(c, ix(cx + 3 + 5 * k), ix(gy - h * 0.6f), P[PUPIL]);
            crossEye(c, ix(cx + 8 + 5 * k), ix(gy - h * 0.6f), P[PUPIL]);
            for (int f = 0; f < 3; ++f)
                c.line(cx + 13 + 4 * k + f, gy - h * 0.5f, cx + 17 + 4 * k + f * 2, gy - h * 0.5f - 2 + f * 2,
                    P[f == 1 ? ACC_L : ACC]);
            c.outline();
            return;
        } else {
            // idle: a slow breath, the mask bobbing
            t.lift = 0;
            t.tilt = std::sin(fr.phase()) * 0.6f;
        }
        tikiFigure(c, P, cx, ground, t);
        c.outline();
    }

    // ---- The fish man: a hunched shark-headed swimmer with a dorsal fin, a forked tail and webbed limbs ----

    struct FishPose {
        float stride = 0; // -1..1
        float crouch = 0; // 0..1 knees bent (wind-up, jump take-off)
        float lean = 0; // body tilt forward in pixels at the shoulders
        float jaw = 0; // 0..1 jaw open
        float head = 0; // head angle in radians (positive up), for the shooting head
        float kick = 0; // tail and legs paddling in water
        bool hurt = false;
        bool noHead = false; // the shooting base: the head is a sheet of its own
        bool onlyHead = false;
        bool spear = false; // holding the spear level at the hip
        float reach = 0; // how far the spear is thrust (pixels)
    };

    // The head about its neck (nx, ny), turned by the angle: a shark's snout, an eye and the jaw.
    inline void fishHead(Canvas& c, const Colours& P, float nx, float ny, float angle, float jaw, bool hurt)
    {
        const float ca = std::cos(angle), sa = -std::sin(angle);
        auto at = [&](float fx, float fy) { return Pt { nx + fx * ca - fy * sa, ny + fx * sa + fy * ca }; };
        const Pt back = at(-1, -2), snout = at(9, -1), chin = at(7, 2.0f + jaw * 2.0f);
        c.triangle(back.x, back.y - 2, snout.x, snout.y, back.x, back.y + 4, P[BODY]);
        c.triangle(back.x, back.y + 3, snout.x, snout.y + 0.5f, chin.x, chin.y, P[BODY_L]);
        if (jaw > 0.2f) {
            const Pt m0 = at(3, 1), m1 = at(8, 0.5f), m2 = at(7, 1.0f + jaw * 2);
            c.triangle(m0.x, m0.y, m1.x, m1.y, m2.x, m2.y, P[PUPIL]);
        }
        const Pt tooth = at(6, 1);
        c.set(ix(tooth.x), ix(tooth.y), P[EYE]);
        const Pt eye = at(4, -2);
        if (hurt)
            crossEye(c, ix(eye.x - 0.5f), ix(eye.y - 0.5f), P[PUPIL]);
        else {
            c.set(ix(eye.x), ix(eye.y), P[EYE]);
            c.set(ix(eye.x) + 1, ix(eye.y), P[PUPIL]);
        }
        const Pt gill = at(0, 0);
        c.line(gill.x, gill.y - 1, gill.x, gill.y + 2, P[BODY_D]);
    }

    inline void fishFigure(Canvas& c, const Colours& P, float cx, float ground, const FishPose& f)
    {
        const float hip = ground - 6.0f + f.crouch * 2.0f;
        const float shoulder = hip - 9.0f;
        const float sx = cx + 1.5f + f.lean;
        if (!f.onlyHead) {
            // the tail fin behind the hips
            const float tw = std::sin(f.kick) * 2.0f;
            c.triangle(cx - 4, hip - 2, cx - 10, hip - 6 + tw, cx - 9, hip + 2 + tw, P[ACC]);
            // legs with webbed feet
            for (int s = 0; s < 2; ++s) {
                const float swing = (s == 0 ? 1.0f : -1.0f) * f.stride * 3.0f;
                const Rgba col = P[s == 0 ? BODY_D : BODY];
                const Pt knee { cx - 1 + s * 2 + swing * 0.6f + f.crouch * 2, hip + 3 - f.crouch };
                c.limb(cx - 1 + s * 2, hip, knee.x, knee.y, 1.2f, col);
                c.limb(knee.x, knee.y, cx - 1 + s * 2 + swing, ground - 1, 1.0f, col);
                c.line(cx - 1 + s * 2 + swing, ground - 1, cx + 2 + s * 2 + swing, ground - 1, P[ACC_D]);
            }
            // the thick hunched body and the pale belly
            c.limb(cx, hip - 1, sx, shoulder + 1, 4.2f, P[BODY]);
            c.ellipse(cx + 2 + f.lean * 0.5f, hip - 4.5f, 2.0f, 4.0f, P[BODY_L]);
            // the dorsal fin on the back
            c.triangle(cx - 3 + f.lean * 0.5f, shoulder + 1, cx - 8 + f.lean * 0.3f, shoulder - 5,
                cx - 1 + f.lean * 0.7f, shoulder - 1, P[ACC]);
            // the arm: level with the spear, or hanging with its webbed hand
            if (f.spear) {
                const float hy = shoulder + 5;
                c.limb(sx, shoulder + 2, sx + 4 + f.reach * 0.3f, hy, 1.1f, P[BODY_D]);
                c.line(sx - 8 + f.reach, hy, sx + 14 + f.reach, hy, P[METAL_D]);
                c.triangle(sx + 14 + f.reach, hy - 2, sx + 19 + f.reach, hy, sx + 14 + f.reach, hy + 2, P[METAL_L]);
            } else {
                c.limb(sx, shoulder + 2, sx + 2 + f.stride, hip - 1, 1.1f, P[BODY_D]);
                c.set(ix(sx + 3 + f.stride), ix(hip), P[ACC_D]);
            }
        }
        if (!f.noHead)
            fishHead(c, P, sx + 1, shoulder - 1, f.head - f.lean * 0.05f, f.jaw, f.hurt);
    }

    // A horizontal swimmer for the wide swimming sheet: the body stretched out, the tail sweeping.
    inline void fishSwimmer(Canvas& c, const Colours& P, float cx, float cy, float phase)
    {
        const float tw = std::sin(phase) * 3.0f;
        c.triangle(cx - 12, cy, cx - 19, cy - 5 + tw, cx - 19, cy + 5 + tw, P[ACC]);
        c.limb(cx - 11, cy + tw * 0.3f, cx + 4, cy, 4.0f, P[BODY]);
        c.ellipse(cx - 3, cy + 2.5f, 6.0f, 1.5f, P[BODY_L]);
        c.triangle(cx - 5, cy - 3, cx - 10, cy - 9, cx - 1, cy - 3, P[ACC]);
        // legs trailing and kicking, the arm stroking
        c.limb(cx - 10, cy + 2, cx - 16, cy + 4 + tw, 1.0f, P[BODY_D]);
        const float arm = std::cos(phase) * 4.0f;
        c.limb(cx + 2, cy + 1, cx + 5 + arm, cy + 5, 1.0f, P[BODY_D]);
        fishHead(c, P, cx + 5, cy, 0.0f, 0.0f, false);
    }

    inline void drawFishMan(Frame& fr, const std::string& file)
    {
        Canvas& c = fr.c;
        const Colours& P = fr.p;
        if (has(file, "water_jet")) {
            // a ball of spat water with a spray trailing behind
            const float cx = fr.w * 0.5f + 2, cy = fr.h * 0.5f, ph = fr.phase();
            c.ellipse(cx, cy, 5.0f + std::sin(ph) * 0.7f, 4.0f - std::sin(ph) * 0.5f, P[BODY_L]);
            c.ellipse(cx - 1, cy - 1, 2.5f, 1.6f, P[METAL_L]);
            for (int k = 0; k < 4; ++k) {
                const float dx = -7.0f - k * 3.0f, dy = std::sin(ph + k * 1.7f) * 2.5f;
                c.disc(cx + dx, cy + dy, 1.6f - k * 0.3f, P[k % 2 ? BODY : METAL_L]);
            }
            c.outline();
            return;
        }
        // A wide sheet (the thrust) keeps the figure where the standing sheet has it: 10 pixels left of middle.
        const float cx = fr.w == 64 ? 22.0f : fr.w * 0.5f - 1;
        float ground = fr.h - 1.0f;
        FishPose f;
        if (has(file, "swimming.")) {
            fishSwimmer(c, P, fr.w * 0.5f, fr.h - 10.0f, fr.phase());
            c.outline();
            return;
        }
        const bool inWater = has(file, "swimming");
        if (has(file, "shoot_head")) {
            f.onlyHead = true;
            // frame 0 looks down, the last up, in even steps
            const float n = static_cast<float>(std::max(fr.n, 1));
            f.head = (static_cast<float>(fr.f) + 0.5f) * 3.1416f / n - 1.5708f;
            f.jaw = 0.8f;
        } else if (has(file, "shoot_base")) {
            f.noHead = true;
            f.lean = 1.0f;
            f.stride = 0.2f;
        } else if (has(file, "swimming_idle")) {
            f.kick = fr.phase();
            f.stride = std::sin(fr.phase()) * 0.7f;
        } else if (has(file, "idle")) {
            f.crouch = (std::sin(fr.phase()) + 1) * 0.2f;
        } else if (has(file, "walk")) {
            f.stride = std::sin(fr.phase());
            f.lean = 1.0f;
            ground -= std::fabs(std::cos(fr.phase())) * 0.8f;
        } else if (has(file, "jump")) {
            const int k = pose(fr, 4);
            f.crouch = k == 0 ? 1.0f : 0.0f;
            f.stride = k == 1 ? 0.8f : k == 2 ? -0.4f : 0.2f;
            f.kick = k * 1.2f;
        } else if (has(file, "thrust")) {
            // 0 the spear drawn back, 1 the crouch, 2 the lunge, 3 the full reach, 4 drawing back
            static const float reach[5] = { -5.0f, -6.0f, 6.0f, 12.0f, 3.0f };
            static const float lean[5] = { -1.0f, -1.5f, 2.0f, 3.0f, 1.0f };
            const int k = pose(fr, 5);
            f.spear = true;
            f.reach = reach[k];
            f.lean = lean[k];
            f.crouch = k == 1 ? 1.0f : 0.3f;
            f.jaw = k >= 2 && k <= 3 ? 1.0f : 0.0f;
            f.stride = k >= 2 ? 0.6f : -0.3f;
        } else if (has(file, "hurt")) {
            f.hurt = true;
            f.lean = -2.0f - (fr.f % 2);
            f.jaw = 0.6f;
        } else if (has(file, "dead")) {
            // it keels over onto its side, the fin up and the tail limp
            const float k = std::min(1.0f, fr.prog() * 1.4f);
            const float by = ground - 3.0f - (1 - k) * 5;
            c.ellipse(cx, by, 7.0f + k, 3.5f + (1 - k) * 2.0f, P[BODY]);
            c.ellipse(cx + 1, by + 1.5f, 4.5f, 1.4f, P[BODY_L]);
            c.triangle(cx - 2, by - 3, cx - 5, by - 8 + k * 2, cx + 2, by - 3, P[ACC]);
            c.triangle(cx - 7, by, cx - 12, by - 3 + k * 3, cx - 12, by + 3, P[ACC_D]);
            c.triangle(cx + 6, by - 2, cx + 14, by + 1, cx + 6, by + 3, P[BODY]);
            crossEye(c, ix(cx + 9), ix(by - 1), P[PUPIL]);
            c.outline();
            return;
        }
        // In water the figure treads water with its feet at the bottom of the sheet, its head at the surface.
        if (inWater)
            f.kick = fr.phase();
        fishFigure(c, P, cx, ground, f);
        c.outline();
    }

} // namespace branch

} // namespace art
