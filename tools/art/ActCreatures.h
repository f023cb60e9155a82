// ActCreatures: the creatures of the deeper floors painted pixel by pixel, like the cave critters, because the
// jointed builds turned them into lumps at game scale: the stone golem, the harpy, the crawling witch's hand, the
// ghost, the zombie, the raised skeletons, the cave spider, the man-eating plant and its creeping vine, the
// spriggan and the wisp. Each is drawn frame by frame from its sheet's name. Sheets of a palette group use role
// colours only (a swap stops at the first colour its group does not know); the skeletons belong to no group and
// use colours of their own.
//
// Facing: everything faces right except the spider, whose code mirrors its sheets when it faces right, and the
// rotated parts: the plant's head and the vine's tip point down (their code turns them towards their heading),
// the stems run down from their origin.
#pragma once

#include "Critters.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace art {

namespace act {

    using critter::crossEye;
    using critter::fill;
    using critter::ix;
    using critter::pose;
    using critter::turn;

    inline Pt add(Pt a, Pt b) { return { a.x + b.x, a.y + b.y }; }
    inline Pt lerp(Pt a, Pt b, float t) { return { a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t }; }
    inline Pt polar(Pt o, float a, float r) { return { o.x + std::cos(a) * r, o.y + std::sin(a) * r }; }
    inline void px(Canvas& c, Pt p, Rgba col) { c.set(ix(p.x), ix(p.y), col); }
    inline void seg(Canvas& c, Pt a, Pt b, Rgba col) { c.line(a.x, a.y, b.x, b.y, col); }
    inline void thick(Canvas& c, Pt a, Pt b, float r, Rgba col) { c.limb(a.x, a.y, b.x, b.y, r, col); }
    inline void tri(Canvas& c, Pt a, Pt b, Pt q, Rgba col) { c.triangle(a.x, a.y, b.x, b.y, q.x, q.y, col); }

    // The elbow or knee of a two-bone limb from a to b with segments of length l1 and l2, bent to the side
    // given by bend (+1: the joint lies to the left of the direction a -> b, as seen on screen).
    inline Pt joint(Pt a, Pt b, float l1, float l2, float bend)
    {
        const float dx = b.x - a.x, dy = b.y - a.y;
        const float d = std::max(0.01f, std::hypot(dx, dy));
        const float reach = std::min(d, l1 + l2 - 0.01f);
        const float along = (l1 * l1 - l2 * l2 + reach * reach) / (2 * reach);
        const float h = std::sqrt(std::max(0.0f, l1 * l1 - along * along));
        const float ux = dx / d, uy = dy / d;
        return { a.x + ux * along + uy * h * bend, a.y + uy * along - ux * h * bend };
    }

    // Small drifting motes of dust (kicked up by a blow or a fall): a few pixels around a point.
    inline void dust(Canvas& c, Pt at, float spread, int k, Rgba col)
    {
        static const float dx[6] = { -1.0f, 0.8f, -0.4f, 1.2f, -1.3f, 0.3f };
        static const float dy[6] = { -0.3f, -0.6f, -1.0f, -0.1f, -0.8f, -1.3f };
        for (int i = 0; i < 6; ++i)
            c.disc(at.x + dx[(i + k) % 6] * spread, at.y + dy[i] * spread * 0.5f, 1.0f + (i % 2) * 0.6f, col);
    }

} // namespace act

// ---------------------------------------------------------------------------------------------------------
// Stone golem (48 x 32; the smash 48 x 48 with the same figure standing on the same floor): a hunched heap of
// boulders with a small head sunk between huge shoulders, a glowing rune on its chest, stubby legs and long
// arms whose great fists hang down to the ground. Walking rocks it from leg to leg and swings the fists; the
// smash heaves both fists overhead and brings them down on the floor in front of it.

struct GolemPose {
    float bob = 0; // the body's lift (negative: up)
    float lean = 0; // how far the shoulders move forward
    Pt backFoot { -4.5f, 0 }, frontFoot { 4.5f, 0 }; // from the floor below the centre; y < 0 lifts the foot
    Pt backFist { -9.5f, -4 }, frontFist { 10.5f, -4 }; // from the same point
    int eyes = 1; // 0 dark, 1 lit, 2 dazed
    int rune = 0; // 0 dim, 1 lit, 2 blazing
};

inline void golemFigure(Canvas& c, const Colours& P, float cx, float ground, const GolemPose& g)
{
    using namespace act;
    const Pt hipB { cx - 3.5f, ground - 7 + g.bob }, hipF { cx + 3.5f, ground - 7 + g.bob };
    const Pt body { cx + g.lean * 0.5f, ground - 13.5f + g.bob };
    const Pt shB { cx - 6.5f + g.lean, ground - 17.5f + g.bob }, shF { cx + 6.5f + g.lean, ground - 15.5f + g.bob };
    const Pt head { cx + 3.0f + g.lean * 1.2f, ground - 20.5f + g.bob + (g.eyes == 0 ? 1.0f : 0.0f) };
    auto arm = [&](Pt sh, Pt fistAt, bool front) {
        const Pt f { cx + fistAt.x, ground + fistAt.y };
        const Pt el = joint(sh, f, 6.5f, 7.0f, -1.0f);
        const Rgba col = P[front ? BODY : BODY_D];
        if (front) { // a dark seam round the near arm parts it from the body behind
            thick(c, sh, el, 3.2f, P[BODY_D]);
            thick(c, el, f, 3.8f, P[BODY_D]);
            c.disc(f.x, f.y - 0.5f, 4.3f, P[BODY_D]);
        }
        thick(c, sh, el, 2.3f, col);
        thick(c, el, f, 2.9f, col);
        c.disc(f.x, f.y - 0.5f, 3.4f, col);
        if (front) { // knuckles and a mossy patch on the forearm
            px(c, { f.x + 1.5f, f.y - 2.0f }, P[BODY_D]);
            px(c, { f.x + 2.2f, f.y - 0.2f }, P[BODY_D]);
            px(c, lerp(el, f, 0.4f), P[ACC]);
        }
    };
    auto leg = [&](Pt hip, Pt footAt, Rgba col) {
        const Pt f { cx + footAt.x, ground + footAt.y };
        thick(c, hip, { f.x, f.y - 3.0f }, 2.6f, col);
        c.rect(ix(f.x - 3.0f), ix(f.y - 3.0f), 6, 3, col);
    };
    arm(shB, g.backFist, false);
    leg(hipB, g.backFoot, P[BODY_D]);
    // the boulder of the body, the back shoulder, the head, the front shoulder
    c.ellipse(body.x, body.y, 8.0f, 7.0f, P[BODY]);
    c.disc(shB.x, shB.y, 4.0f, P[BODY]);
    c.rect(ix(head.x - 4.0f), ix(head.y - 4.0f), 9, 8, P[BODY_D]);
    c.rect(ix(head.x - 3.0f), ix(head.y - 3.0f), 7, 6, P[BODY]);
    c.rect(ix(head.x - 2.0f), ix(head.y - 4.0f), 5, 1, P[BODY]);
    c.rect(ix(head.x - 1.0f), ix(head.y - 1.0f), 6, 2, P[BODY_D]); // the dark slot under the heavy brow
    if (g.eyes == 2) {
        px(c, { head.x + 1.0f, head.y }, P[PUPIL]);
        px(c, { head.x + 3.0f, head.y }, P[PUPIL]);
    } else {
        const Rgba e = P[g.eyes ? EYE : BODY_D];
        px(c, { head.x + 1.0f, head.y }, e);
        px(c, { head.x + 3.0f, head.y }, e);
    }
    c.rect(ix(head.x - 1.0f), ix(head.y + 2.0f), 4, 1, P[BODY_D]); // the jaw's seam
    leg(hipF, g.frontFoot, P[BODY]);
    // cracks between the stones, moss on the shoulders, the rune on the chest
    c.line(body.x - 5, body.y + 1, body.x - 1, body.y + 3, P[BODY_D]);
    c.line(body.x - 1, body.y + 3, body.x + 1, body.y + 6, P[BODY_D]);
    c.line(body.x - 6, body.y - 3, body.x - 3, body.y - 2, P[BODY_D]);
    c.rect(ix(shB.x - 1), ix(shB.y - 4), 2, 1, P[ACC]);
    const Rgba rune = P[g.rune >= 2 ? EYE : g.rune == 1 ? GLOW : ACC_D];
    const Pt r { body.x + 2.5f, body.y + 0.5f };
    px(c, r, rune);
    px(c, { r.x, r.y - 1 }, rune);
    px(c, { r.x, r.y + 1 }, rune);
    px(c, { r.x - 1, r.y }, rune);
    px(c, { r.x + 1, r.y }, rune);
    c.disc(shF.x, shF.y, 4.0f, P[BODY]);
    c.set(ix(shF.x), ix(shF.y - 4), P[ACC]);
    arm(shF, g.frontFist, true);
}

// A heap of the golem's stones on the floor; its head on top with the light of its eyes going out.
inline void golemRubble(Canvas& c, const Colours& P, float cx, float ground, int k)
{
    struct Stone {
        float x, y, r;
        int col;
    };
    static const Stone stones[] = { { -9, -3, 3.4f, BODY_D }, { 9, -3, 3.6f, BODY_D }, { -3, -4, 4.5f, BODY },
        { 4, -4, 4.2f, BODY }, { 0, -8, 3.8f, BODY }, { -6, -7, 2.6f, BODY }, { 12, -2, 2.2f, BODY } };
    const float drop[3] = { 4.0f, 1.5f, 0.0f }; // the upper stones still settling
    const int d = std::min(k, 2);
    for (const Stone& s : stones) {
        const float fall = s.y < -5 ? drop[d] : 0.0f;
        c.disc(cx + s.x, ground + s.y - fall, s.r, P[s.col]);
    }
    c.rect(static_cast<int>(cx) - 2, static_cast<int>(ground) - 1, 3, 1, P[ACC]);
    // the head lies on top, tipped over
    const float hx = cx + 2, hy = ground - 12.5f - drop[d];
    c.rect(critter::ix(hx - 3), critter::ix(hy - 2), 7, 5, P[BODY]);
    c.rect(critter::ix(hx - 3), critter::ix(hy), 7, 1, P[BODY_D]);
    if (k < 2) {
        c.set(critter::ix(hx + 1), critter::ix(hy + 1), P[k == 0 ? EYE : GLOW]);
        c.set(critter::ix(hx + 3), critter::ix(hy + 1), P[k == 0 ? EYE : GLOW]);
    }
    if (k <= 1)
        act::dust(c, { cx, ground - 2 }, 8.0f - k, k, P[BODY_L]);
}

inline void drawGolem(Frame& fr, const std::string& file)
{
    Canvas& c = fr.c;
    const Colours& P = fr.p;
    const float cx = 24.0f;
    GolemPose g;
    if (has(file, "Smash")) {
        // 0 heave, 1-2 overhead leaning back, 3 coming down, 4 the blow on the floor, 5 settling
        const float ground = 47.0f;
        const int k = critter::pose(fr, 6);
        static const Pt back[6] = { { -2, -15 }, { 0, -27 }, { -3, -29 }, { 10, -17 }, { 13, -3 }, { 11, -3 } };
        static const Pt front[6] = { { 6, -16 }, { 2, -28 }, { -1, -30 }, { 13, -18 }, { 16, -3 }, { 14, -3 } };
        static const float lean[6] = { -1, -2, -3, 2, 4, 3 }, bob[6] = { 0, -1, -1, 0, 1, 1 };
        g.backFist = back[k], g.frontFist = front[k], g.lean = lean[k], g.bob = bob[k];
        g.rune = k == 4 ? 2 : 1;
        if (k == 2)
            g.backFoot.x = -5.5f;
        golemFigure(c, P, cx, ground, g);
        if (k == 4 || k == 5) {
            act::dust(c, { cx + 15, ground - 1.5f }, k == 4 ? 6.0f : 8.0f, k, P[BODY_L]);
            c.set(static_cast<int>(cx) + 21, static_cast<int>(ground) - (k == 4 ? 5 : 7), P[BODY_D]); // chips of stone
            c.set(static_cast<int>(cx) + 9, static_cast<int>(ground) - (k == 4 ? 6 : 8), P[BODY_D]);
        }
        c.outline();
        return;
    }
    const float ground = 32.0f;
    if (has(file, "Walk")) {
        const float ph = fr.phase(), s = std::sin(ph), co = std::cos(ph);
        g.frontFoot = { 4.5f + 3.0f * s, -std::max(0.0f, co) * 2.0f };
        g.backFoot = { -4.5f - 3.0f * s, -std::max(0.0f, -co) * 2.0f };
        g.frontFist = { 10.5f - 2.5f * s, -4.0f - std::max(0.0f, -s) };
        g.backFist = { -9.5f + 2.5f * s, -4.0f - std::max(0.0f, s) };
        g.bob = std::fabs(co) > 0.7f ? -1.0f : 0.0f;
        g.lean = 1;
        g.rune = 1;
    } else if (has(file, "Idle")) {
        const int k = critter::pose(fr, 6);
        static const float bob[6] = { 0, 0, -1, -1, -1, 0 };
        g.bob = bob[k];
        g.backFist.y += bob[k] * 0.5f;
        g.frontFist.y += bob[k] * 0.5f;
        g.rune = k >= 2 && k <= 4 ? 1 : 0;
        g.eyes = k == 5 ? 0 : 1;
    } else if (has(file, "Hurt")) {
        g.lean = -3 - (fr.f % 2);
        g.backFist = { -13, -10 };
        g.frontFist = { 7, -14 + static_cast<float>(fr.f % 2) };
        g.eyes = 2;
        g.rune = 2;
        g.frontFoot.x = 5.5f;
        golemFigure(c, P, cx - (fr.f % 2), ground, g);
        c.outline();
        return;
    } else if (has(file, "Jump")) {
        // 0 the push-off (held while rising), 1 the top, 2 falling with the arms out, 3 braced for the landing
        const int k = critter::pose(fr, 4);
        static const Pt back[4] = { { -6, -19 }, { -8, -17 }, { -13, -12 }, { -11, -7 } };
        static const Pt front[4] = { { 8, -20 }, { 10, -18 }, { 14, -13 }, { 12, -7 } };
        static const float lift[4] = { 0, -3, -2, 0 };
        g.backFist = back[k], g.frontFist = front[k];
        g.frontFoot.y = g.backFoot.y = lift[k];
        g.bob = k == 0 ? -1.0f : k == 3 ? 1.0f : 0.0f;
        g.rune = 1;
    } else if (has(file, "Dead")) {
        // it staggers, sags to its knees, falls forward and breaks apart into a heap of stones
        const int k = critter::pose(fr, 6);
        if (k >= 3) {
            golemRubble(c, P, cx + 2, ground, k - 3);
            c.outline();
            return;
        }
        static const float lean[3] = { -2, 1, 4 }, bob[3] = { 0, 3, 6 };
        g.lean = lean[k], g.bob = bob[k];
        g.eyes = k == 0 ? 2 : 0;
        g.backFist = { -9.0f + k * 2, -2 };
        g.frontFist = { 11.0f + k * 2, -2 };
        g.frontFoot = { 5.5f, 0 };
        golemFigure(c, P, cx, ground, g);
        if (k == 2)
            act::dust(c, { cx, ground - 2 }, 9.0f, k, P[BODY_L]);
        c.outline();
        return;
    }
    golemFigure(c, P, cx, ground, g);
    c.outline();
}

// ---------------------------------------------------------------------------------------------------------
// Harpy (48 x 32, centred): a woman's head with wild green hair and a hooked nose, a bare chest, a feathered
// body on taloned bird legs and two great wings that beat down (the last frame is the wings raised high: the
// game holds it while the harpy gathers a volley). Hurt, she is flung back with her wings crumpled; dead, she
// tumbles down and lies on the floor with her wings spread.

inline void harpyWing(Canvas& c, const Colours& P, Pt s, float a, float span, bool near)
{
    using namespace act;
    const Rgba base = P[near ? BODY : BODY_D], tip = P[near ? BODY_L : BODY];
    for (int i = 0; i < 4; ++i) { // the long flight feathers, fanned about the wing's direction
        const float fa = a + (static_cast<float>(i) - 1.5f) * 0.2f;
        const float len = span - std::fabs(static_cast<float>(i) - 1.5f) * 2.5f;
        const Pt root = polar(s, fa, span * 0.3f), end = polar(s, fa, len);
        const Pt side = polar(root, fa + PI / 2, 1.4f), side2 = polar(root, fa - PI / 2, 1.4f);
        tri(c, side, side2, end, base);
        px(c, polar(s, fa, len - 1.0f), tip);
    }
    c.disc(polar(s, a, span * 0.25f).x, polar(s, a, span * 0.25f).y, span * 0.22f, base); // the coverts
    seg(c, s, polar(s, a - 0.25f, span * 0.55f), tip); // the leading edge
}

inline void harpyBody(Canvas& c, const Colours& P, float cx, float cy, float wingA, bool dazed, float headTilt)
{
    using namespace act;
    const Pt shoulder { cx + 1.0f, cy - 3.0f };
    harpyWing(c, P, { shoulder.x - 1.5f, shoulder.y }, wingA + 0.25f, 15.0f, false);
    // tail feathers and the bird legs
    tri(c, { cx - 2, cy + 2 }, { cx - 9, cy + 6 }, { cx - 8, cy + 2 }, P[BODY_D]);
    tri(c, { cx - 2, cy + 3 }, { cx - 8, cy + 8 }, { cx - 5, cy + 4 }, P[BODY]);
    for (int s = 0; s < 2; ++s) {
        const float lx = cx - 0.5f + s * 2.5f;
        seg(c, { lx, cy + 5 }, { lx + 0.5f, cy + 8 }, P[ACC_D]);
        c.set(ix(lx - 0.5f), ix(cy + 8.5f), P[METAL_L]); // talons
        c.set(ix(lx + 1.5f), ix(cy + 8.5f), P[METAL_L]);
    }
    c.ellipse(cx, cy + 2.5f, 3.8f, 3.4f, P[BODY]); // the feathered belly
    c.ellipse(cx + 1.2f, cy - 1.0f, 2.3f, 2.6f, P[SKIN]); // the bare chest
    // the head: wild hair streaming back, a pale face with a hooked nose and a fierce eye
    const Pt h { cx + 2.5f + headTilt, cy - 6.5f };
    tri(c, { h.x - 1, h.y - 3 }, { h.x - 9, h.y - 1 }, { h.x - 2, h.y + 2 }, P[ACC]);
    tri(c, { h.x - 1, h.y }, { h.x - 7, h.y + 4 }, { h.x - 1, h.y + 3 }, P[ACC_D]);
    c.disc(h.x, h.y, 2.8f, P[SKIN]);
    c.rect(ix(h.x - 2.5f), ix(h.y - 3.0f), 4, 2, P[ACC]);
    c.set(ix(h.x - 3.0f), ix(h.y - 1.0f), P[ACC]);
    c.set(ix(h.x + 3.0f), ix(h.y + 0.5f), P[SKIN_D]); // the nose
    if (dazed)
        crossEye(c, ix(h.x + 1.0f), ix(h.y - 1.0f), P[PUPIL]);
    else {
        c.set(ix(h.x + 1.0f), ix(h.y - 0.5f), P[EYE]);
        c.set(ix(h.x + 2.0f), ix(h.y - 0.5f), P[PUPIL]);
    }
    c.set(ix(h.x + 1.5f), ix(h.y + 1.5f), P[PUPIL]); // the mouth
    harpyWing(c, P, shoulder, wingA, 16.0f, true);
}

inline void drawHarpy(Frame& fr, const std::string& file)
{
    Canvas& c = fr.c;
    const Colours& P = fr.p;
    const float cx = 24.0f, cy = 16.0f;
    if (has(file, "hurt")) {
        harpyBody(c, P, cx - 1 - (fr.f % 2), cy + 1, fr.f % 2 ? -2.45f : -2.6f, true, -1.0f);
        c.outline();
        return;
    }
    if (has(file, "fall")) {
        // tumbling down with the wings streaming up
        const int k = critter::pose(fr, 4);
        static const float wing[4] = { -2.1f, -2.4f, -2.0f, -2.5f };
        harpyBody(c, P, cx, cy + 1, wing[k], true, k % 2 ? 0.5f : -0.5f);
        c.outline();
        return;
    }
    if (has(file, "dead")) {
        // 0 hits the floor, then lies on her side with the wings spread while a feather drifts down
        using namespace act;
        const int k = critter::pose(fr, 6);
        const float ground = 31.5f, bx = 22.0f;
        const float lift = k == 0 ? 2.0f : 0.0f;
        harpyWing(c, P, { bx + 2, ground - 4 - lift }, -2.7f, 15.0f, false);
        tri(c, { bx - 4, ground - 3 - lift }, { bx - 11, ground - 1 }, { bx - 4, ground - 1 }, P[BODY_D]);
        c.ellipse(bx, ground - 3.5f - lift, 5.0f, 3.0f, P[BODY]);
        c.ellipse(bx + 4.5f, ground - 4.0f - lift, 2.4f, 2.0f, P[SKIN]);
        tri(c, { bx + 8, ground - 6 - lift }, { bx + 4, ground - 9 - lift }, { bx + 13, ground - 5 - lift }, P[ACC]);
        c.disc(bx + 9.0f, ground - 3.0f - lift, 2.6f, P[SKIN]);
        crossEye(c, ix(bx + 9.5f), ix(ground - 4.0f - lift), P[PUPIL]);
        seg(c, { bx - 1, ground - 6 - lift }, { bx - 2, ground - 9 - lift }, P[ACC_D]); // a leg sticking up
        c.set(ix(bx - 3), ix(ground - 9 - lift), P[METAL_L]);
        harpyWing(c, P, { bx + 1, ground - 4 - lift }, -0.35f, 15.0f, true);
        if (k >= 1) { // a loose feather sinking
            const float fy = 6.0f + 4.0f * static_cast<float>(k), fx = 30.0f + (k % 2 ? 1.5f : -1.5f);
            seg(c, { fx - 1.5f, fy }, { fx + 1.5f, fy - 1 }, P[BODY_L]);
        }
        c.outline();
        return;
    }
    // flapping: wings high, sweeping down to fully down, coming back up; the last pose is the raised wings
    static const float wing[6] = { -2.7f, -3.0f, 2.8f, 2.45f, 3.05f, -2.6f };
    const int k = critter::pose(fr, 6);
    harpyBody(c, P, cx, cy, wing[k], false, 0.0f);
    c.outline();
}

// ---------------------------------------------------------------------------------------------------------
// Crawling hand (32 x 32): a green witch's hand with warts and long red nails, cut off at a ragged purple cuff.
// Crawling, it walks on its fingertips with the back of the hand up (the game turns the sheet about the point
// 16, 24, the middle of its body, to crawl up walls and along ceilings: the floor is the frame's bottom row).
// Lunging, it flies fingers first with the fingers spread; grabbing, it clenches into a fist; hurt, it
// writhes; dead, it lies on its back with the fingers curling up.

inline void handCuff(Canvas& c, const Colours& P, Pt wrist, float a)
{
    using namespace act;
    const Pt back = polar(wrist, a, 5.0f);
    thick(c, wrist, back, 2.8f, P[ACC]);
    for (int i = -1; i <= 1; ++i) { // the ragged edge
        const Pt base = polar(back, a + PI / 2, static_cast<float>(i) * 2.2f);
        tri(c, polar(base, a + PI / 2, 1.2f), polar(base, a - PI / 2, 1.2f), polar(base, a, 2.5f + (i == 0 ? 1.0f : 0.0f)),
            P[ACC]);
    }
    seg(c, polar(wrist, a + PI / 2, 2.5f), polar(wrist, a - PI / 2, 2.5f), P[ACC_L]);
    c.disc(back.x, back.y, 1.2f, P[ACC_D]);
}

// A finger of three points: knuckle, middle joint and tip, with the nail at the tip.
inline void handFinger(Canvas& c, const Colours& P, Pt k, Pt m, Pt t, bool front)
{
    using namespace act;
    const Rgba col = P[front ? BODY : BODY_D];
    thick(c, k, m, 1.0f, col);
    thick(c, m, t, 0.8f, col);
    px(c, t, P[PUPIL]);
}

inline void drawHand(Frame& fr, const std::string& file)
{
    using namespace act;
    Canvas& c = fr.c;
    const Colours& P = fr.p;
    if (has(file, "walk")) {
        // the back of the hand rides above four walking fingers; the thumb reaches ahead
        const float ph = fr.phase();
        const float bob = std::sin(ph * 2) > 0 ? 0.0f : 1.0f;
        const Pt palm { 15.0f, 19.0f + bob };
        handCuff(c, P, { palm.x - 5.5f, palm.y - 0.5f }, PI * 1.03f);
        for (int i = 0; i < 4; ++i) { // long fingers bent like legs, the far ones darker
            const float fph = ph + static_cast<float>(i) * PI * 0.5f;
            const Pt k { palm.x - 3.5f + static_cast<float>(i) * 2.4f, palm.y + 2.5f };
            const Pt t { k.x + 2.5f + 2.0f * std::sin(fph), 31.0f - std::max(0.0f, std::cos(fph)) * 2.0f };
            const Pt m { lerp(k, t, 0.45f).x + 2.0f, lerp(k, t, 0.45f).y - 0.5f };
            handFinger(c, P, k, m, t, i % 2 == 1);
        }
        c.ellipse(palm.x, palm.y, 6.0f, 3.5f, P[BODY]);
        for (int i = 0; i < 4; ++i) // the knuckles
            c.set(ix(palm.x - 2.0f + static_cast<float>(i) * 2.0f), ix(palm.y - 2.5f), P[BODY_L]);
        c.set(ix(palm.x - 3.0f), ix(palm.y), P[ACC_L]); // warts
        c.set(ix(palm.x + 1.0f), ix(palm.y + 1.0f), P[BODY_D]);
        // the thumb stretched forward
        const Pt tk { palm.x + 5.0f, palm.y + 1.0f }, tm { palm.x + 8.5f, palm.y + 1.5f },
            tt { palm.x + 10.5f + std::sin(ph) * 0.8f, palm.y + 5.5f };
        handFinger(c, P, tk, tm, tt, true);
        c.outline();
        return;
    }
    const Pt mid { 16.0f, 16.0f };
    if (has(file, "lunge")) {
        // flying fingers first: the fingers open from a curl to a wide claw
        const float open = std::min(1.0f, fr.prog() * 1.6f);
        handCuff(c, P, { mid.x - 6.0f, mid.y }, PI);
        c.ellipse(mid.x - 1.0f, mid.y, 5.0f, 4.0f, P[BODY]);
        for (int i = 0; i < 4; ++i) {
            const float spread = (static_cast<float>(i) - 1.5f) * (0.15f + 0.3f * open);
            const Pt k = polar({ mid.x + 2.5f, mid.y }, spread, 0.0f);
            const Pt m = polar({ mid.x + 3.0f, mid.y + (static_cast<float>(i) - 1.5f) * 1.5f }, spread, 4.0f);
            const Pt t = polar(m, spread + (1.0f - open) * 1.8f, 4.5f);
            handFinger(c, P, k, m, t, true);
        }
        const Pt tm { mid.x + 1.0f, mid.y - 4.0f - open }, tt { mid.x + 4.0f + open, mid.y - 6.0f - open * 1.5f };
        handFinger(c, P, { mid.x, mid.y - 2.0f }, tm, tt, true);
        c.set(ix(mid.x - 2.0f), ix(mid.y - 1.0f), P[ACC_L]);
        c.outline();
        return;
    }
    if (has(file, "grab")) {
        // a clenched fist that squeezes and relaxes
        const float sq = (fr.f % 3 == 1) ? 1.0f : 0.0f;
        handCuff(c, P, { mid.x - 6.0f, mid.y + 1.0f }, PI * 1.05f);
        c.ellipse(mid.x, mid.y, 6.0f - sq * 0.5f, 5.5f - sq * 0.5f, P[BODY]);
        for (int i = 0; i < 4; ++i) { // the curled fingers in front
            const float y = mid.y - 3.0f + static_cast<float>(i) * 2.0f;
            c.rect(ix(mid.x + 1.0f - sq), ix(y), 5, 1, P[BODY_D]);
            c.set(ix(mid.x + 5.0f - sq), ix(y + 1.0f), P[PUPIL]);
        }
        handFinger(c, P, { mid.x - 2.0f, mid.y - 4.0f }, { mid.x + 2.0f, mid.y - 6.0f + sq }, { mid.x + 4.0f, mid.y - 3.0f },
            true);
        c.set(ix(mid.x - 3.0f), ix(mid.y + 1.0f), P[ACC_L]);
        c.outline();
        return;
    }
    if (has(file, "hurt")) {
        // knocked over, the fingers thrown up and apart
        const float w = fr.f % 2 ? 1.0f : -1.0f;
        handCuff(c, P, { mid.x - 6.0f, mid.y + 3.0f }, PI * 0.92f);
        c.ellipse(mid.x, mid.y + 3.0f, 6.0f, 4.0f, P[BODY]);
        for (int i = 0; i < 4; ++i) {
            const float a = -PI / 2 + (static_cast<float>(i) - 1.5f) * 0.45f + w * 0.15f;
            const Pt k = polar({ mid.x + 1.0f, mid.y + 1.0f }, a, 1.0f);
            const Pt m = polar(k, a, 4.0f), t = polar(m, a + 0.6f * w, 4.0f);
            handFinger(c, P, k, m, t, true);
        }
        c.outline();
        return;
    }
    // dead: on its back on the floor, the fingers sticking up and curling in until they lie still
    const float ground = 31.0f, curl = std::min(1.0f, fr.prog() * 1.3f);
    const Pt palm { 15.0f, ground - 3.0f };
    handCuff(c, P, { palm.x - 6.0f, palm.y + 0.5f }, PI);
    c.ellipse(palm.x, palm.y, 6.5f, 3.0f, P[BODY]);
    for (int i = 0; i < 4; ++i) {
        const float x = palm.x - 2.5f + static_cast<float>(i) * 2.3f;
        const float twitch = (fr.f % 2 == 0 && i == 2 && curl < 1) ? 0.6f : 0.0f;
        const Pt k { x, palm.y - 2.0f };
        const Pt m { x + 1.0f + curl, palm.y - 6.0f + curl * 2.0f - twitch };
        const Pt t { x + 1.0f + curl * 3.5f, palm.y - 8.0f + curl * 5.5f };
        handFinger(c, P, k, m, t, i % 2 == 0);
    }
    handFinger(c, P, { palm.x + 5.0f, palm.y }, { palm.x + 8.0f, palm.y - 2.0f }, { palm.x + 9.0f, palm.y + 1.0f }, true);
    c.outline();
}

// ---------------------------------------------------------------------------------------------------------
// Ghost (32 x 32, centred): a pale hooded spirit with hollow eyes and a black gaping mouth, stubby arms held
// out and a body that trails off into a curling tail. It floats and bobs; the tell rears it back with its arms
// raised and its eyes kindling; the dash stretches it forward, arms out, mouth wide, tail streaming behind; the
// death sheet is a wail (the game tears it into strips).

struct GhostPose {
    float bob = 0, lean = 0; // lift, and the head's shift forward
    float tail = 0; // the tail's sway (px)
    float stretch = 0; // 0 floating .. 1 streaming straight back
    float armA = 0.5f; // the arms' angle (0 straight forward, negative raised)
    float mouth = 0; // 0 shut .. 1 wide
    int eyes = 0; // 0 hollow, 1 kindling, 2 blazing
};

inline void ghostFigure(Canvas& c, const Colours& P, const GhostPose& g)
{
    using namespace act;
    const Pt head { 17.0f + g.lean, 12.0f + g.bob };
    // the tail: a tapering curl behind and below the body, or a straight stream when dashing
    const Pt tailTip = lerp({ 9.0f + g.tail, 28.0f + g.bob * 0.5f }, { 2.0f, head.y + 4.0f + g.tail * 0.3f }, g.stretch);
    const Pt tailMid = lerp({ 12.0f - g.tail * 0.5f, 23.0f + g.bob * 0.7f }, { 8.0f, head.y + 3.5f }, g.stretch);
    tri(c, { head.x - 6.0f, head.y + 1.0f }, { head.x + 5.5f, head.y + 4.0f }, tailMid, P[BODY_L]);
    tri(c, { head.x - 6.0f, head.y + 1.0f }, { head.x + 2.0f, head.y + 7.0f }, tailMid, P[BODY_L]);
    tri(c, lerp(tailMid, { head.x - 4.0f, head.y + 2.0f }, 0.3f), lerp(tailMid, { head.x + 2.0f, head.y + 6.0f }, 0.35f),
        tailTip, P[BODY]);
    px(c, tailTip, P[BODY_D]);
    // the hood of the head and shoulders
    c.disc(head.x, head.y, 6.5f, P[BODY_L]);
    c.ellipse(head.x - 0.5f, head.y + 4.0f, 6.0f, 3.0f, P[BODY_L]);
    // wavy hem across the lower body
    for (int i = 0; i < 4; ++i)
        c.set(ix(head.x - 4.0f + static_cast<float>(i) * 2.5f), ix(head.y + 6.5f + (i % 2)), P[BODY]);
    // the face: two hollow eyes and the mouth, turned towards the front
    const Rgba eye = P[g.eyes == 2 ? GLOW : BODY_D];
    const int ex = ix(head.x + 1.0f), ey = ix(head.y - 1.5f);
    c.rect(ex, ey, 2, 3, eye);
    c.rect(ex + 4, ey, 2, 3, eye);
    if (g.eyes >= 1) {
        c.set(ex, ey + 1, P[g.eyes == 2 ? EYE : GLOW]);
        c.set(ex + 4, ey + 1, P[g.eyes == 2 ? EYE : GLOW]);
    } else {
        c.set(ex + 1, ey + 1, P[EYE]);
        c.set(ex + 5, ey + 1, P[EYE]);
    }
    const int mh = 1 + static_cast<int>(g.mouth * 3.0f);
    c.rect(ex + 2, ey + 4, 2, mh, P[ACC_D]);
    // the arms, reaching out in front
    for (int s = 0; s < 2; ++s) {
        const Pt sh { head.x + 2.0f - s * 5.0f, head.y + 4.0f };
        const Pt hand = polar(sh, g.armA + s * 0.25f, 6.0f);
        thick(c, sh, hand, 1.3f, P[s ? BODY : BODY_L]);
        px(c, hand, P[BODY]);
    }
}

inline void drawGhost(Frame& fr, const std::string& file)
{
    Canvas& c = fr.c;
    const Colours& P = fr.p;
    GhostPose g;
    if (has(file, "tell")) {
        // rearing back: the arms come up, the mouth opens and the eyes kindle, then it shivers, ready
        const float t = fr.prog();
        g.lean = -3.0f * t;
        g.bob = -1.5f * t;
        g.armA = 0.3f - 0.9f * t;
        g.mouth = t;
        g.eyes = t < 0.3f ? 0 : t < 0.7f ? 1 : 2;
        g.tail = (fr.f % 2 ? 1.0f : -1.0f) * t;
    } else if (has(file, "attack")) {
        // the dash: stretched forward, streaming, cackling
        g.stretch = 1.0f;
        g.lean = 2.0f;
        g.armA = -0.1f + (fr.f % 2) * 0.15f;
        g.mouth = fr.f % 3 == 0 ? 0.7f : 1.0f;
        g.eyes = 2;
        g.tail = std::sin(fr.phase()) * 1.5f;
        ghostFigure(c, P, g);
        for (int i = 0; i < 3; ++i) // streaks behind it
            c.line(1.0f + static_cast<float>((fr.f + i * 2) % 5), 9.0f + static_cast<float>(i) * 4.0f,
                5.0f + static_cast<float>((fr.f + i * 2) % 5), 9.0f + static_cast<float>(i) * 4.0f, P[BODY]);
        c.outline();
        return;
    } else if (has(file, "die")) {
        // a wail: arms thrown up, mouth wide, the body wavering
        g.armA = -0.6f + (fr.f % 2) * 0.2f;
        g.mouth = 1.0f;
        g.eyes = 0;
        g.bob = (fr.f % 3) - 1.0f;
        g.tail = std::sin(fr.phase() * 2) * 2.0f;
        g.lean = -1.0f;
    } else {
        g.bob = std::round(std::sin(fr.phase()) * 1.5f);
        g.tail = std::sin(fr.phase()) * 2.0f;
        g.armA = 0.6f + std::sin(fr.phase() + 1.0f) * 0.2f;
    }
    ghostFigure(c, P, g);
    c.outline();
}

// ---------------------------------------------------------------------------------------------------------
// Zombie (32 x 32, feet on the bottom row): a green, hunched corpse in a torn purple shirt and dark trousers,
// arms stretched out in front, head lolling, one eye white and one gone. It shambles with a dragging foot,
// sways when idle, claws overhead and rakes down when it attacks, and pitches forward onto its face when it
// dies.

struct ZombiePose {
    float lean = 0.6f; // the torso's tilt forward (radians from upright)
    float bob = 0;
    Pt backFoot { -2, 0 }, frontFoot { 2, 0 }; // from the floor below the hips
    float backArm = 0.1f, frontArm = -0.05f; // arm angles from straight forward (negative: raised)
    float headTilt = 0.3f;
    bool dazed = false;
    float rot = 0; // the whole figure turned about its feet (radians, positive: forward)
};

inline void zombieFigure(Canvas& c, const Colours& P, float cx, float ground, const ZombiePose& z)
{
    using namespace act;
    const Pt pivot { cx, ground };
    auto T = [&](Pt p) { // turned about the feet and lifted so that a body lying down rests on the floor
        const Pt q = turn(p, pivot, z.rot);
        return Pt { q.x, q.y - 3.0f * std::sin(z.rot) };
    };
    const Pt hip { cx, ground - 8.0f + z.bob };
    const Pt neck { hip.x + std::sin(z.lean) * 7.5f, hip.y - std::cos(z.lean) * 7.5f };
    const Pt head = polar(neck, -PI / 2 + z.lean * 0.8f + z.headTilt, 3.5f);
    auto leg = [&](Pt foot, Rgba col) {
        const Pt f { cx + foot.x, ground + foot.y - 1.0f };
        const Pt k = joint(hip, f, 4.3f, 4.3f, 1.0f);
        thick(c, T(hip), T(k), 1.2f, col);
        thick(c, T(k), T(f), 1.0f, col);
        const Pt toe = T({ f.x + 2.0f, f.y + 0.5f });
        seg(c, T({ f.x - 0.5f, f.y + 0.5f }), toe, P[SKIN_D]); // a bare, grey foot
    };
    auto arm = [&](float a, Rgba sleeve, Rgba skin, float side) {
        const Pt sh = lerp(neck, hip, 0.15f);
        const Pt shs { sh.x + side, sh.y };
        const Pt el = polar(shs, a, 3.5f), hand = polar(el, a + 0.15f, 4.0f);
        thick(c, T(shs), T(el), 1.2f, sleeve);
        thick(c, T(el), T(hand), 0.9f, skin);
        px(c, T(polar(hand, a + 0.3f, 1.5f)), skin); // drooping fingers
    };
    arm(z.backArm, P[ACC_D], P[BODY_D], -0.5f);
    leg(z.backFoot, P[ACC_D]);
    leg(z.frontFoot, P[ACC_D]);
    // the torso in its torn shirt
    thick(c, T(hip), T(neck), 2.6f, P[ACC]);
    const Pt tear = lerp(hip, neck, 0.35f);
    px(c, T({ tear.x + 1.5f, tear.y }), P[BODY]);
    px(c, T({ tear.x + 1.0f, tear.y + 1.0f }), P[BODY]);
    px(c, T(lerp(hip, neck, 0.05f)), P[ACC_L]);
    c.rect(ix(T(hip).x - 2.0f), ix(T(hip).y - 0.5f), 4, 1, P[ACC_D]); // the belt line
    arm(z.frontArm, P[ACC], P[BODY], 0.5f);
    // the head: green, a dark gaping mouth, one white eye, a few strands of hair
    const Pt h = T(head);
    c.disc(h.x, h.y, 3.0f, P[BODY]);
    c.disc(h.x + 1.5f, h.y + 1.5f, 1.6f, P[BODY]); // the slack jaw
    if (z.dazed)
        crossEye(c, ix(h.x + 1.0f), ix(h.y - 1.0f), P[PUPIL]);
    else {
        c.set(ix(h.x + 1.5f), ix(h.y - 1.0f), P[EYE]);
        c.set(ix(h.x - 0.5f), ix(h.y - 1.0f), P[BODY_D]);
    }
    c.set(ix(h.x + 2.5f), ix(h.y + 1.5f), P[PUPIL]);
    c.set(ix(h.x + 1.5f), ix(h.y + 2.0f), P[PUPIL]);
    c.set(ix(h.x - 1.5f), ix(h.y - 3.0f), P[ACC_D]);
    c.set(ix(h.x - 2.5f), ix(h.y - 2.0f), P[ACC_D]);
}

inline void drawZombie(Frame& fr, const std::string& file)
{
    Canvas& c = fr.c;
    const Colours& P = fr.p;
    const float cx = 14.0f, ground = 32.0f;
    ZombiePose z;
    if (has(file, "walk")) {
        // a shamble: the front foot steps, the back foot drags after it
        const float ph = fr.phase(), s = std::sin(ph);
        z.frontFoot = { 1.5f + 2.5f * s, -std::max(0.0f, std::cos(ph)) * 1.5f };
        z.backFoot = { -1.5f - 2.5f * s, 0 };
        z.bob = std::fabs(s) > 0.7f ? 1.0f : 0.0f;
        z.backArm = 0.15f + s * 0.12f;
        z.frontArm = -0.05f - s * 0.12f;
        z.headTilt = 0.3f + s * 0.15f;
        z.lean = 0.55f + std::fabs(s) * 0.1f;
    } else if (has(file, "idle")) {
        const float ph = fr.phase();
        z.headTilt = 0.35f + std::sin(ph) * 0.25f;
        z.backArm = 0.35f + std::sin(ph + 1) * 0.1f;
        z.frontArm = 0.25f + std::sin(ph + 1) * 0.1f;
        z.lean = 0.5f + std::sin(ph) * 0.08f;
    } else if (has(file, "attack")) {
        // 0 leaning back, 1-2 the claws raised high, 3-4 raking down, 5 spent
        const int k = critter::pose(fr, 6);
        static const float arm[6] = { -1.1f, -1.5f, -1.3f, -0.3f, 0.6f, 0.8f };
        static const float lean[6] = { 0.3f, 0.25f, 0.45f, 0.8f, 0.9f, 0.8f };
        z.frontArm = arm[k];
        z.backArm = arm[k] + 0.3f;
        z.lean = lean[k];
        z.frontFoot = { k >= 3 ? 4.0f : 2.0f, 0 };
        z.headTilt = k >= 3 ? 0.5f : 0.2f;
    } else if (has(file, "hurt")) {
        z.lean = -0.15f - (fr.f % 2) * 0.1f;
        z.headTilt = -0.7f;
        z.backArm = -0.9f;
        z.frontArm = 0.9f;
        z.dazed = true;
        zombieFigure(c, P, cx - 1.0f - (fr.f % 2), ground, z);
        c.outline();
        return;
    } else if (has(file, "die") || has(file, "unconscious")) {
        // the knees give, it pitches forward and lies on its face
        const int k = has(file, "unconscious") ? 5 : critter::pose(fr, 6);
        static const float rot[6] = { 0.0f, 0.3f, 0.8f, 1.3f, 1.52f, 1.57f };
        static const float bob[6] = { 0.0f, 1.5f, 2.0f, 1.0f, 0.0f, 0.0f };
        z.rot = rot[k];
        z.bob = bob[k];
        z.lean = 0.5f - static_cast<float>(k) * 0.05f;
        z.frontArm = k >= 3 ? -0.2f : 0.6f;
        z.backArm = k >= 3 ? 0.4f : 0.8f;
        z.dazed = true;
        z.headTilt = 0.6f;
        zombieFigure(c, P, cx - 6.0f, ground, z);
        if (k == 4)
            act::dust(c, { cx + 8.0f, ground - 2.0f }, 6.0f, k, P[SKIN_D]);
        c.outline();
        return;
    }
    zombieFigure(c, P, cx, ground, z);
    c.outline();
}

// ---------------------------------------------------------------------------------------------------------
// Raised skeletons (32 x 32, feet on the bottom row; no palette group, so colours of their own): bare bones with
// a grinning skull and burning eyes. The sword skeleton carries a notched rusty blade and a scrap of shield;
// the mages wear a tattered hood and cast with a glowing hand. Dead, they fall apart into a heap of bones.

struct BonePose {
    float lean = 0.1f, bob = 0;
    Pt backFoot { -2, 0 }, frontFoot { 2, 0 };
    float backArm = 1.4f, frontArm = 1.3f; // arm angles on screen (PI/2 straight down, 0 forward, negative up)
    float backElbow = 0.3f, frontElbow = 0.5f;
    float swordTilt = -0.9f; // the blade's angle from the forearm
    bool mage = false, dazed = false, glowHand = false;
};

struct BoneColours {
    Rgba bone = rgb(226, 220, 196), boneD = rgb(160, 150, 126), socket = rgb(44, 30, 46), eye = rgb(255, 96, 64),
         blade = rgb(170, 176, 186), bladeL = rgb(222, 228, 236), rust = rgb(150, 84, 52), robe = rgb(74, 52, 110),
         robeD = rgb(50, 34, 78), glow = rgb(150, 255, 170);
};

inline void bonesFigure(Canvas& c, float cx, float ground, const BonePose& b)
{
    using namespace act;
    const BoneColours K;
    const Pt hip { cx, ground - 8.5f + b.bob };
    const Pt neck { hip.x + std::sin(b.lean) * 6.5f, hip.y - std::cos(b.lean) * 6.5f };
    const Pt skull { neck.x + 0.8f, neck.y - 3.0f };
    const Pt sh = lerp(neck, hip, 0.1f);
    auto leg = [&](Pt foot, Rgba col) {
        const Pt f { cx + foot.x, ground + foot.y - 1.0f };
        const Pt k = joint(hip, f, 4.3f, 4.3f, 1.0f);
        seg(c, hip, k, col);
        seg(c, k, f, col);
        seg(c, f, { f.x + 1.5f, f.y }, col);
    };
    auto arm = [&](float a, float bend, Rgba col, bool front) {
        const Pt el = polar(sh, a, 3.5f), hand = polar(el, a - bend, 3.5f);
        seg(c, sh, el, col);
        seg(c, el, hand, col);
        if (front && !b.mage) { // the rusty sword in the fist, along the forearm
            const float fa = a - bend + b.swordTilt;
            const Pt tip = polar(hand, fa, 8.0f);
            seg(c, polar(hand, fa, 1.0f), tip, K.blade);
            seg(c, polar(hand, fa + 0.25f, 2.0f), polar(tip, fa + PI + 0.25f, 1.0f), K.bladeL);
            px(c, polar(hand, fa, 4.0f), K.rust);
            seg(c, polar(hand, fa + PI / 2, 1.5f), polar(hand, fa - PI / 2, 1.5f), K.rust);
        }
        if (!front && !b.mage) { // a broken round shield on the back arm
            c.disc(el.x, el.y + 1.0f, 2.4f, K.rust);
            px(c, { el.x, el.y + 1.0f }, K.blade);
        }
        if (front && b.glowHand) {
            c.disc(hand.x, hand.y, 1.8f, withAlpha(K.glow, 160));
            px(c, hand, rgb(240, 255, 240));
        } else
            px(c, hand, K.bone);
    };
    arm(b.backArm, b.backElbow, K.boneD, false);
    if (b.mage) { // the back of the tattered robe
        tri(c, { neck.x - 1.5f, neck.y }, { hip.x - 3.5f, hip.y + 4.0f }, { hip.x + 2.5f, hip.y + 4.0f }, K.robeD);
    }
    leg(b.backFoot, K.boneD);
    leg(b.frontFoot, K.bone);
    // spine, ribs and pelvis
    seg(c, hip, neck, K.bone);
    for (int i = 0; i < 3; ++i) {
        const Pt r = lerp(neck, hip, 0.2f + static_cast<float>(i) * 0.18f);
        seg(c, { r.x - 1.5f, r.y }, { r.x + 2.0f, r.y + 0.5f }, K.bone);
    }
    c.rect(ix(hip.x - 1.5f), ix(hip.y), 4, 1, K.bone);
    if (b.mage) { // the robe over the body and a hood round the skull
        tri(c, { neck.x - 2.0f, neck.y + 0.5f }, { hip.x - 3.0f, hip.y + 5.0f }, { hip.x + 1.5f, hip.y + 5.0f }, K.robe);
        seg(c, { hip.x - 2.5f, hip.y + 5.0f }, { hip.x + 1.0f, hip.y + 5.0f }, K.robeD);
        c.disc(skull.x - 0.8f, skull.y - 0.4f, 3.6f, K.robe);
    }
    // the skull: a round cranium, a dark socket with a burning point, the grinning teeth
    c.disc(skull.x, skull.y, 2.8f, K.bone);
    c.rect(ix(skull.x), ix(skull.y + 1.5f), 3, 2, K.bone);
    if (b.dazed) {
        c.set(ix(skull.x + 1.0f), ix(skull.y - 0.5f), K.socket);
        c.set(ix(skull.x + 2.0f), ix(skull.y + 0.5f), K.socket);
    } else {
        c.rect(ix(skull.x + 0.5f), ix(skull.y - 1.0f), 2, 2, K.socket);
        c.set(ix(skull.x + 1.5f), ix(skull.y - 0.5f), b.mage ? K.glow : K.eye);
    }
    c.set(ix(skull.x + 1.0f), ix(skull.y + 2.5f), K.socket); // between the teeth
    c.set(ix(skull.x + 2.5f), ix(skull.y + 2.5f), K.socket);
    arm(b.frontArm, b.frontElbow, K.bone, true);
}

inline void bonesHeap(Canvas& c, float cx, float ground, int k, bool mage)
{
    using namespace act;
    const BoneColours K;
    // bones fall to the floor and the skull rolls off the top of the pile
    const float fall = k == 0 ? 3.0f : 0.0f;
    seg(c, { cx - 6, ground - 1 }, { cx + 1, ground - 2 - fall }, K.boneD);
    seg(c, { cx - 2, ground - 1 }, { cx + 5, ground - 1 }, K.bone);
    seg(c, { cx - 4, ground - 3 - fall }, { cx + 3, ground - 1 }, K.bone);
    for (int i = 0; i < 3; ++i)
        seg(c, { cx - 2.0f + static_cast<float>(i) * 1.5f, ground - 4 - fall }, { cx - 1.0f + static_cast<float>(i) * 1.5f,
            ground - 2 - fall }, K.bone);
    if (mage)
        tri(c, { cx - 7, ground }, { cx + 6, ground }, { cx - 2, ground - 3 }, K.robe);
    else { // the sword dropped beside the heap
        seg(c, { cx - 12, ground - 1 }, { cx - 5, ground - 1 }, K.blade);
        seg(c, { cx - 11, ground - 2 }, { cx - 6, ground - 2 }, K.bladeL);
        seg(c, { cx - 5, ground - 3 }, { cx - 5, ground - 1 }, K.rust);
    }
    const float sx = cx + 4.0f + std::min(k, 3) * 1.0f, sy = ground - 3.0f - (k == 0 ? 4.0f : k == 1 ? 1.5f : 0.0f);
    c.disc(sx, sy, 2.6f, K.bone);
    c.rect(ix(sx + 0.5f), ix(sy - 1.0f), 2, 2, K.socket);
    c.set(ix(sx + 1.5f), ix(sy + 1.5f), K.socket);
}

inline void drawBones(Frame& fr, const std::string& file, bool mage)
{
    Canvas& c = fr.c;
    const float cx = 15.0f, ground = 32.0f;
    BonePose b;
    b.mage = mage;
    if (has(file, "walk")) {
        const float ph = fr.phase(), s = std::sin(ph);
        b.frontFoot = { 2.5f * s, -std::max(0.0f, std::cos(ph)) * 1.5f };
        b.backFoot = { -2.5f * s, -std::max(0.0f, -std::cos(ph)) * 1.5f };
        b.bob = std::fabs(std::cos(ph)) > 0.7f ? -1.0f : 0.0f;
        b.backArm = 1.5f + s * 0.35f;
        b.frontArm = mage ? 0.6f : 1.2f - s * 0.35f;
        b.lean = 0.15f;
    } else if (has(file, "stand")) {
        b.bob = fr.f % 3 == 2 ? 1.0f : 0.0f; // a loose rattle of the bones
        b.frontArm = mage ? 0.5f : 1.1f;
        b.frontElbow = mage ? 0.2f : 0.6f;
    } else if (has(file, "jump")) {
        const int k = critter::pose(fr, 4);
        b.frontFoot = { 2.5f, k < 2 ? -2.0f : 0.0f };
        b.backFoot = { -2.5f, k < 2 ? -3.0f : -1.0f };
        b.backArm = -0.5f + k * 0.4f;
        b.frontArm = -0.3f + k * 0.4f;
    } else if (has(file, "attack")) {
        // the sword comes back over the shoulder, then down across the front
        const int k = critter::pose(fr, 6);
        static const float arm[6] = { -1.6f, -2.0f, -0.9f, 0.0f, 0.7f, 1.0f };
        static const float lean[6] = { -0.05f, -0.1f, 0.2f, 0.35f, 0.35f, 0.25f };
        b.frontArm = arm[k];
        b.frontElbow = k < 2 ? 1.0f : 0.2f;
        b.swordTilt = -0.3f;
        b.lean = lean[k];
        b.frontFoot = { k >= 2 ? 4.0f : 2.0f, 0 };
    } else if (has(file, "casting")) {
        // the glowing hand comes up and forward, ready to loose the spell
        const int k = critter::pose(fr, 5);
        b.frontArm = -0.3f - 0.25f * static_cast<float>(k);
        b.frontElbow = 0.4f;
        b.backArm = 0.8f - 0.2f * static_cast<float>(k);
        b.glowHand = true;
        b.lean = 0.05f;
    } else if (has(file, "hurt")) {
        b.lean = -0.35f;
        b.dazed = true;
        b.frontArm = -0.9f;
        b.backArm = -1.6f;
        bonesFigure(c, cx - 1.0f - (fr.f % 2), ground, b);
        c.outline();
        return;
    } else if (has(file, "dead")) {
        const int k = critter::pose(fr, 6);
        if (k == 0) { // still standing, coming apart at the joints
            b.bob = 1.5f;
            b.dazed = true;
            b.frontArm = 1.6f;
            b.backArm = 1.7f;
            bonesFigure(c, cx, ground, b);
        } else
            bonesHeap(c, cx, ground, k - 1, mage);
        c.outline();
        return;
    }
    bonesFigure(c, cx, ground, b);
    c.outline();
}

// ---------------------------------------------------------------------------------------------------------
// Cave spider (32 x 16, drawn facing LEFT: the game mirrors it when it faces right): a hairy brown body, a big
// banded abdomen behind, a cluster of pale eyes and fangs in front, eight bent legs. It turns away (front view
// in the middle of the turn) to raise its abdomen and shoot web from its spinnerets; dead, it lies on its back
// with its legs curled.

struct SpiderPose {
    float face = 1; // 1 facing left, -1 facing right, 0 facing the viewer
    float bob = 0; // body lift (negative: up)
    float legPhase = 0, stride = 0; // gait
    float crouch = 0; // knees high, body low
    float spread = 0; // legs thrown out (jump)
    float abdomenLift = 0; // the abdomen tipped up (web shot)
    bool dazed = false, fangs = false;
    int web = 0; // 0 none, 1 a drop at the spinnerets, 2 a strand
};

inline void spiderFigure(Canvas& c, const Colours& P, const SpiderPose& s)
{
    using namespace act;
    const float cx = 16.0f, ground = 16.0f;
    const float by = ground - 6.5f + s.bob + s.crouch;
    const float f = s.face;
    const bool front = std::fabs(f) < 0.5f;
    const Pt thorax { cx - 3.0f * f, by }, head { cx - 6.5f * f, by + 0.5f };
    const Pt abd { cx + 5.5f * f, by - 1.5f - s.abdomenLift };
    // eight legs fanned out from the front body: knees high and outwards, feet spread along the floor (front
    // legs ahead, back legs behind); the far side's legs darker and a little offset
    static const float nearFeet[4] = { -13.0f, -7.0f, 3.0f, 11.0f }, farFeet[4] = { -10.5f, -4.5f, 6.0f, 13.0f };
    auto leg = [&](int i, bool near) {
        const float ph = s.legPhase + static_cast<float>(i) * PI * 0.5f + (near ? 0.0f : PI);
        const Pt root { thorax.x + (static_cast<float>(i) - 1.5f) * 0.6f * f, by };
        float fx = (near ? nearFeet[i] : farFeet[i]) * f;
        if (front) // seen from the front the pairs fan out to both sides
            fx = (near ? -1.0f : 1.0f) * (4.0f + static_cast<float>(i) * 3.3f);
        fx = fx * (1.0f + s.spread * 0.15f) + std::sin(ph) * s.stride;
        const float lift = std::max(0.0f, std::cos(ph)) * s.stride * 0.7f;
        const Pt foot { cx + fx, ground - 0.5f - lift - std::max(0.0f, s.spread) * 2.5f + std::max(0.0f, -s.spread) * 1.0f };
        const Pt knee { root.x + (foot.x - root.x) * 0.45f, std::min(root.y, foot.y) - 4.5f - s.crouch * 0.7f
                + std::fabs(static_cast<float>(i) - 1.5f) * 0.6f - s.spread * 1.5f };
        const Rgba col = P[near ? BODY : BODY_D];
        seg(c, root, knee, col);
        seg(c, knee, foot, col);
        if (near)
            px(c, knee, P[BODY_L]);
    };
    for (int i = 0; i < 4; ++i)
        leg(i, false);
    for (int i = 0; i < 4; ++i)
        leg(i, true);
    auto abdomen = [&] {
        c.ellipse(abd.x, abd.y, 5.5f * std::max(0.7f, std::fabs(f)), 4.3f, P[BODY]);
        // the markings: a pale streak and a row of spots along the back
        for (int i = -1; i <= 1; ++i)
            c.set(ix(abd.x + static_cast<float>(i) * 2.0f * f), ix(abd.y - 1.5f + std::fabs(static_cast<float>(i)) * 0.5f), P[ACC]);
        c.set(ix(abd.x), ix(abd.y + 1.0f), P[ACC]);
        c.line(abd.x - 3.0f * f, abd.y - 3.0f, abd.x + 1.0f * f, abd.y - 3.5f, P[BODY_L]);
        if (s.web > 0) { // the spinnerets at the tip, with web coming out
            const Pt sp { abd.x + 5.5f * f, abd.y + 0.5f };
            px(c, sp, P[METAL_L]);
            if (s.web == 2)
                seg(c, sp, { sp.x + 5.0f * f, sp.y - 3.5f }, P[METAL_L]);
        }
    };
    auto fore = [&] {
        c.ellipse(thorax.x, thorax.y, 3.5f, 2.8f, P[BODY_D]);
        c.disc(head.x, head.y, 2.4f, P[BODY]);
        const int ex = ix(head.x - 1.0f * f), ey = ix(head.y - 1.0f);
        if (s.dazed) {
            crossEye(c, ex - 1, ey, P[PUPIL]);
        } else if (front) {
            c.set(ex - 1, ey, P[EYE]);
            c.set(ex + 1, ey, P[EYE]);
            c.set(ex - 2, ey - 1, P[PUPIL]);
            c.set(ex + 2, ey - 1, P[PUPIL]);
            c.set(ex, ey - 1, P[EYE]);
        } else { // a cluster of pale eyes with two big dark ones
            const int fs = f > 0 ? 1 : -1;
            c.set(ex, ey, P[EYE]);
            c.set(ex - fs, ey + 1, P[EYE]);
            c.set(ex + fs, ey - 1, P[EYE]);
            c.set(ex, ey + 1, P[PUPIL]);
        }
        // the fangs under the head
        const float fx = head.x - 1.0f * f;
        c.set(ix(fx), ix(head.y + 2.2f), P[ACC_L]);
        if (s.fangs || front)
            c.set(ix(fx + (front ? 2.0f : -f)), ix(head.y + 2.2f), P[ACC_L]);
    };
    abdomen();
    fore();
}

inline void drawSpider(Frame& fr, const std::string& file)
{
    Canvas& c = fr.c;
    const Colours& P = fr.p;
    SpiderPose s;
    if (has(file, "walk")) {
        s.legPhase = fr.phase();
        s.stride = 1.6f;
        s.bob = (fr.f % 2) ? -0.5f : 0.0f;
    } else if (has(file, "idle")) {
        s.abdomenLift = (fr.f % 3 == 1) ? 0.5f : 0.0f;
        s.fangs = fr.f % 3 == 2;
    } else if (has(file, "tell")) {
        // the crouch before a leap: body low, knees high, abdomen twitching
        s.crouch = 2.0f;
        s.abdomenLift = fr.f % 2 ? 1.0f : 0.0f;
        s.fangs = true;
    } else if (has(file, "jump")) {
        // 0 rising (legs trailing), 1 falling (legs thrown out to land), then the same again
        const int k = critter::pose(fr, 4) % 2;
        s.spread = k == 0 ? -0.6f : 1.0f;
        s.bob = -1.0f;
        s.fangs = true;
    } else if (has(file, "turnaround")) {
        // from facing left through the front view to facing right (its abdomen towards the target)
        static const float face[6] = { 1.0f, 0.6f, 0.0f, 0.0f, -0.6f, -1.0f };
        s.face = face[critter::pose(fr, 6)];
    } else if (has(file, "webshot")) {
        // turned away, the abdomen tips up and the web spurts from the spinnerets
        const int k = critter::pose(fr, 6);
        s.face = -1.0f;
        s.abdomenLift = std::min(3.0f, static_cast<float>(k) * 0.8f);
        s.crouch = k >= 2 ? 1.0f : 0.0f;
        s.web = k >= 4 ? 2 : k >= 2 ? 1 : 0;
    } else if (has(file, "hurt")) {
        s.dazed = true;
        s.crouch = 1.0f;
        s.legPhase = fr.f % 2 ? 1.0f : 2.5f;
        s.stride = 1.2f;
        s.abdomenLift = -1.0f;
    } else if (has(file, "dead")) {
        // on its back, legs curled up and twitching
        using namespace act;
        const float ground = 16.0f, cx = 16.0f;
        const float tw = fr.f % 3 == 1 ? 1.0f : 0.0f;
        c.ellipse(cx + 4.0f, ground - 3.5f, 6.0f, 3.5f, P[BODY]); // the abdomen
        c.set(ix(cx + 2.0f), ix(ground - 5.0f), P[ACC]);
        c.set(ix(cx + 5.0f), ix(ground - 5.5f), P[ACC]);
        for (int i = 0; i < 6; ++i) { // the legs folded up over the belly, spread apart
            const float x = cx - 6.0f + static_cast<float>(i) * 3.3f;
            const Pt root { x, ground - 4.0f };
            const Pt knee { x + (i < 3 ? -1.5f : 1.5f), ground - 10.0f - (i == 2 ? tw : 0.0f) + (i % 2) };
            const Pt tip { knee.x + (i < 3 ? 2.0f : -2.0f), knee.y + 2.5f };
            seg(c, root, knee, P[i % 2 ? BODY_D : BODY]);
            seg(c, knee, tip, P[i % 2 ? BODY_D : BODY]);
        }
        c.ellipse(cx - 3.0f, ground - 2.5f, 3.5f, 2.3f, P[BODY_D]);
        c.disc(cx - 7.0f, ground - 2.5f, 2.2f, P[BODY]);
        crossEye(c, ix(cx - 8.0f), ix(ground - 3.0f), P[PUPIL]);
        c.outline();
        return;
    }
    spiderFigure(c, P, s);
    c.outline();
}

// ---------------------------------------------------------------------------------------------------------
// Man-eating plant. The head (32 x 32) points its mouth DOWN in the sheet (the game turns it towards its
// target about the point 16, 19): a bulbous green pod whose two jaws open to the sides on a pink gullet lined
// with pale teeth, with spines along the rims and leaves at the stem end. Idle, it breathes with the jaws
// nearly shut and drooling; ready, the jaws gape; eating, they snap shut and chew. The base (16 x 16, the floor
// is the bottom row) is a knot of roots under big leaves; the stem (8 x 8, running down from its origin) a
// thick green vine.

inline void plantJaws(Canvas& c, const Colours& P, float cx, float hingeY, float len, float open, float bulge)
{
    using namespace act;
    const Pt hinge { cx, hingeY };
    const float W = 6.5f + bulge;
    auto jaw = [&](int side) {
        std::vector<Pt> pts = { hinge, { cx + side * W * 0.9f, hingeY + len * 0.15f }, { cx + side * W, hingeY + len * 0.45f },
            { cx + side * W * 0.8f, hingeY + len * 0.8f }, { cx + side * W * 0.35f, hingeY + len }, { cx, hingeY + len } };
        for (Pt& p : pts)
            p = turn(p, hinge, -side * open);
        return pts;
    };
    const auto l = jaw(-1), r = jaw(1);
    if (open > 0.05f) // the gullet
        fill(c, { hinge, l[4], l[5], r[5], r[4] }, P[GLOW]);
    if (open > 0.05f)
        fill(c, { hinge, lerp(hinge, l[5], 0.6f), lerp(hinge, r[5], 0.6f) }, P[ACC_D]);
    fill(c, l, P[BODY]);
    fill(c, r, P[BODY]);
    for (int side = -1; side <= 1; side += 2) {
        const auto& j = side < 0 ? l : r;
        // spines on the outer rim, teeth along the inner edge
        for (int i = 1; i <= 3; ++i) {
            const Pt o = j[static_cast<size_t>(i)];
            px(c, polar(o, std::atan2(o.y - hinge.y, o.x - hinge.x), 1.5f), P[BODY_L]);
        }
        for (float d = 0.35f; d < 1.0f; d += 0.22f) {
            const Pt t = turn({ cx + side * 0.6f, hingeY + len * d }, hinge, -side * open);
            px(c, t, P[EYE]);
        }
        px(c, lerp(hinge, j[2], 0.6f), P[ACC]); // a purple spot on each jaw
    }
    if (open <= 0.05f) // the seam of the shut jaws
        for (float d = 0.3f; d < 1.0f; d += 0.15f)
            c.set(ix(cx), ix(hingeY + len * d), P[BODY_D]);
}

inline void drawPlantHead(Frame& fr, const std::string& file)
{
    Canvas& c = fr.c;
    const Colours& P = fr.p;
    const float cx = 16.0f, hingeY = 9.0f;
    float open = 0.05f, bulge = 0, drool = 0, len = 18.0f;
    if (has(file, "head-ready")) {
        open = 0.2f + 0.5f * std::min(1.0f, fr.prog() * 1.5f);
    } else if (has(file, "head-eat")) {
        // wide, snapping shut, chewing with a bulge, shut
        static const float o[6] = { 0.75f, 0.25f, 0.0f, 0.0f, 0.1f, 0.0f };
        static const float b[6] = { 0.0f, 0.0f, 1.0f, 2.0f, 1.0f, 1.5f };
        const int k = critter::pose(fr, 6);
        open = o[k], bulge = b[k];
        len = 18.0f - bulge * 0.5f;
    } else {
        open = (fr.f % 3 == 1) ? 0.12f : 0.0f;
        drool = static_cast<float>(fr.f % 3);
        bulge = fr.f % 2 ? 0.5f : 0.0f;
    }
    // leaves at the stem end (the back of the head)
    c.triangle(cx - 2, hingeY + 1, cx - 10, hingeY - 5, cx - 5, hingeY + 4, P[BODY_D]);
    c.triangle(cx + 2, hingeY + 1, cx + 10, hingeY - 5, cx + 5, hingeY + 4, P[BODY_D]);
    c.triangle(cx - 1, hingeY, cx + 1, hingeY, cx, hingeY - 7, P[BODY_D]);
    plantJaws(c, P, cx, hingeY, len, open, bulge);
    if (drool > 0 && open < 0.2f) // a drop of drool at the mouth
        c.line(cx, hingeY + len, cx, hingeY + len + drool, P[GLOW]);
    c.outline();
}

inline void drawPlantBase(Frame& fr)
{
    Canvas& c = fr.c;
    const Colours& P = fr.p;
    const float sway = (fr.f % 3 == 1) ? 0.6f : (fr.f % 3 == 2) ? -0.6f : 0.0f;
    // roots gripping the floor, a bulb, and big leaves to either side
    c.line(3, 15, 6, 12, P[BODY_D]);
    c.line(13, 15, 10, 12, P[BODY_D]);
    c.triangle(8, 11, 0.5f + sway, 8.0f - sway, 2.0f, 13.5f, P[BODY]);
    c.triangle(8, 11, 15.5f + sway, 8.0f + sway, 14.0f, 13.5f, P[BODY]);
    c.line(8, 11, 2.0f + sway, 9.5f - sway, P[BODY_L]);
    c.line(8, 11, 14.0f + sway, 9.5f + sway, P[BODY_L]);
    c.ellipse(8, 12.5f, 3.8f, 3.0f, P[BODY_D]);
    c.set(7, 11, P[ACC]);
    c.set(9, 13, P[ACC]);
    c.rect(7, 7, 3, 5, P[BODY]); // where the stem rises
    c.outline();
}

inline void drawPlantStem(Frame& fr, bool small)
{
    Canvas& c = fr.c;
    const Colours& P = fr.p;
    // the sides are outlined by hand: the ends join the next segment and stay open
    if (small) { // the vine's creeper: two pixels wide with a thorn, down from the origin at (4, 0)
        c.rect(2, 0, 1, 8, P[OUTLINE]);
        c.rect(5, 0, 1, 8, P[OUTLINE]);
        c.rect(3, 0, 2, 8, P[BODY]);
        c.rect(3, 0, 1, 8, P[BODY_D]);
        c.set(4, 2, P[BODY_L]);
        c.set(5, 5, P[ACC]); // a thorn
        c.set(6, 5, P[OUTLINE]);
        return;
    }
    // the plant's stem: a thick vine around x = 3 with a knot and a small leaf that shift along it
    const int k = fr.f % 6;
    c.rect(0, 0, 1, 8, P[OUTLINE]);
    c.rect(6, 0, 1, 8, P[OUTLINE]);
    c.rect(1, 0, 5, 8, P[BODY]);
    c.rect(1, 0, 1, 8, P[BODY_D]);
    c.rect(4, 0, 1, 8, P[BODY_L]);
    c.set(2, (k + 2) % 8, P[BODY_D]);
    c.set(3, (k + 6) % 8, P[ACC]);
}

// The vine's seed (16 x 16, its origin the bottom middle on the floor): a split brown husk with roots spread
// over the floor and the creeper rising from the crack.
inline void drawVineSeed(Frame& fr)
{
    Canvas& c = fr.c;
    const Colours& P = fr.p;
    c.line(2, 15, 6, 14, P[SKIN_D]);
    c.line(14, 15, 10, 14, P[SKIN_D]);
    c.ellipse(8, 12.5f, 4.0f, 3.2f, P[SKIN_D]);
    c.ellipse(7.5f, 12.0f, 2.6f, 2.0f, P[SKIN]);
    c.line(8, 10, 9, 15, P[BODY_D]); // the crack
    c.rect(7, 6, 2, 5, P[BODY]);
    c.triangle(8, 7, 3, 5, 6, 8.5f, P[BODY_L]);
    c.triangle(9, 6, 13, 3, 11, 7.5f, P[BODY]);
    c.outline();
}

// The vine's crawling tip (16 x 16, pointing DOWN; the game turns it to its heading): a thorny bud that snaps
// a little mouth open and shut as it creeps; frame 1, shown while it is stunned or dead, is the bud clamped
// shut and drooping.
inline void drawVineTip(Frame& fr)
{
    Canvas& c = fr.c;
    const Colours& P = fr.p;
    const int k = fr.f % 6;
    const float open = k == 1 ? 0.0f : (k == 3 || k == 4) ? 0.5f : 0.2f;
    // two leaves flapping at its neck
    const float flap = (k % 2) ? 1.0f : 0.0f;
    c.triangle(7, 3, 2 - flap, 1 + flap, 5, 6, P[BODY_L]);
    c.triangle(9, 3, 14 + flap, 1 + flap, 11, 6, P[BODY_L]);
    c.rect(7, 0, 2, 5, P[BODY]);
    plantJaws(c, P, 8.0f, 4.0f, 9.0f, k == 1 ? 0.0f : open, -3.2f);
    c.outline();
}

// ---------------------------------------------------------------------------------------------------------
// Spriggan (16 x 16, feet on the bottom row; the hurt sheet 21 x 17): a little walking sapling warrior with
// bark legs, a leafy body with a skirt of leaves, a head of three leaves round a blue bud, bright eyes in a
// dark bark face and a club in its fist. The club and the bow are drawn by the weapons while it attacks, so
// the attack pose has empty hands; the aim arm is the arm that holds the bow, out to the right from the middle.

struct SprigganPose {
    float bob = 0, lean = 0;
    Pt backFoot { -1.5f, 0 }, frontFoot { 1.5f, 0 };
    float frontArm = 1.2f, backArm = 1.6f; // angles on screen (PI/2 down, 0 forward, negative up)
    bool club = true, dazed = false, glow = false;
    float leafFlutter = 0;
};

inline void sprigganFigure(Canvas& c, const Colours& P, float cx, float ground, const SprigganPose& s)
{
    using namespace act;
    const Pt hip { cx, ground - 4.5f + s.bob };
    const Pt chest { cx + s.lean, ground - 7.5f + s.bob };
    const Pt head { cx + 0.5f + s.lean * 1.3f, ground - 10.5f + s.bob };
    const Pt sh { chest.x + 0.5f, chest.y - 0.5f };
    seg(c, { sh.x - 1.0f, sh.y }, polar({ sh.x - 1.0f, sh.y }, s.backArm, 3.0f), P[BODY_D]);
    for (int i = 0; i < 2; ++i) { // twig legs
        const Pt foot = i ? s.frontFoot : s.backFoot;
        const Pt f { cx + foot.x, ground - 1.0f + foot.y };
        seg(c, { hip.x + (i ? 0.5f : -0.5f), hip.y }, f, P[BODY_D]);
        c.set(ix(f.x + 1.0f), ix(f.y), P[BODY_D]);
    }
    c.ellipse(chest.x, chest.y + 0.5f, 2.5f, 3.0f, P[BODY]);
    c.triangle(chest.x - 2.5f, chest.y + 2.0f, chest.x + 2.5f, chest.y + 2.0f, chest.x, chest.y + 4.5f, P[BODY_L]); // a skirt of leaves
    // the head: three leaves round a blue bud, a dark bark face with two bright eyes
    const float fl = s.leafFlutter;
    c.triangle(head.x - 1.0f, head.y - 1.0f, head.x - 4.5f, head.y - 3.0f - fl * 0.5f, head.x - 1.5f, head.y - 2.5f, P[BODY_L]);
    c.triangle(head.x + 1.0f, head.y - 1.0f, head.x + 4.5f, head.y - 3.0f + fl * 0.5f, head.x + 1.5f, head.y - 2.5f, P[BODY_L]);
    c.triangle(head.x - 0.5f, head.y - 2.0f, head.x + 0.5f, head.y - 2.0f, head.x + fl * 0.5f, head.y - 3.3f, P[BODY]);
    c.set(ix(head.x), ix(head.y - 3.0f), P[s.glow ? GLOW : ACC]);
    c.disc(head.x, head.y, 2.2f, P[BODY_D]);
    if (s.dazed)
        c.set(ix(head.x + 1.0f), ix(head.y), P[PUPIL]);
    else {
        c.set(ix(head.x + 0.5f), ix(head.y - 0.5f), P[s.glow ? GLOW : EYE]);
        c.set(ix(head.x + 1.8f), ix(head.y - 0.5f), P[s.glow ? GLOW : EYE]);
    }
    // the front arm, with the club in its fist
    const Pt hand = polar(sh, s.frontArm, 3.0f);
    seg(c, sh, hand, P[BODY_D]);
    if (s.club) {
        const Pt top = polar(hand, s.frontArm - 1.6f, 4.0f);
        seg(c, hand, top, P[SKIN_D]);
        c.disc(top.x, top.y, 1.1f, P[SKIN_D]);
    }
    if (s.glow)
        c.disc(hand.x, hand.y, 1.3f, P[GLOW]);
}

inline void drawSpriggan(Frame& fr, const std::string& file, const std::string& look)
{
    using namespace act;
    Canvas& c = fr.c;
    const Colours& P = fr.p;
    if (look == "aimarm") {
        // a twig arm from the shoulder (the middle of the frame) out to the right, the hand gripping
        c.rect(8, 7, 4, 1, P[BODY]);
        c.rect(8, 8, 4, 1, P[BODY_D]);
        c.set(11, 7, P[ACC]); // a band of bud-blue at the wrist
        c.rect(12, 7, 2, 2, P[BODY_L]);
        c.outline();
        return;
    }
    const float cx = 8.0f, ground = 16.0f;
    SprigganPose s;
    if (has(file, "walk")) {
        const float ph = fr.phase(), sn = std::sin(ph);
        s.frontFoot = { 1.5f + 1.8f * sn, -std::max(0.0f, std::cos(ph)) * 1.2f };
        s.backFoot = { -1.5f - 1.8f * sn, -std::max(0.0f, -std::cos(ph)) * 1.2f };
        s.bob = std::fabs(std::cos(ph)) > 0.7f ? -1.0f : 0.0f;
        s.frontArm = 1.2f - sn * 0.5f;
        s.backArm = 1.6f + sn * 0.5f;
        s.leafFlutter = s.bob;
        s.lean = 0.5f;
    } else if (has(file, "jump")) {
        // by speed: 0 rising, 1 at the top, 2 falling, 3 falling fast
        const int k = critter::pose(fr, 4);
        static const float lift[4] = { -1.5f, -1.0f, -0.5f, 0.0f };
        s.frontFoot = { 2.0f, lift[k] };
        s.backFoot = { -2.0f, lift[k] + 0.5f };
        s.frontArm = -0.6f + static_cast<float>(k) * 0.3f;
        s.backArm = -1.0f + static_cast<float>(k) * 0.3f;
        s.leafFlutter = k >= 2 ? -1.0f : 1.0f;
    } else if (has(file, "aim")) {
        // the attack stance: hands empty (the weapon draws itself), the arm sweeping from the back to the front
        const int k = critter::pose(fr, 6);
        s.club = false;
        s.frontArm = -1.8f + static_cast<float>(k) * 0.55f;
        s.backArm = 1.0f;
        s.lean = k >= 3 ? 1.0f : -0.5f;
        s.frontFoot = { 2.5f, 0 };
        s.backFoot = { -2.0f, 0 };
    } else if (has(file, "casting")) {
        // arms raised, the bud and the hands aglow
        s.club = false;
        s.glow = true;
        s.frontArm = -1.3f + (fr.f % 2) * 0.2f;
        s.backArm = -1.8f + (fr.f % 2) * 0.2f;
        s.leafFlutter = (fr.f % 2) ? 1.0f : -1.0f;
        s.bob = fr.f % 3 == 0 ? -1.0f : 0.0f;
    } else if (has(file, "hurt")) {
        // knocked back (the sheet is 21 x 17)
        s.dazed = true;
        s.lean = -1.5f;
        s.frontArm = -0.8f;
        s.backArm = -2.2f;
        s.leafFlutter = 1.5f;
        s.club = true;
        sprigganFigure(c, P, 10.5f - (fr.f % 2), 17.0f, s);
        c.outline();
        return;
    } else if (has(file, "dead")) {
        // fallen on its back, wilted; a leaf stirs now and then
        const float g = 15.5f;
        c.line(2, g - 1, 6, g - 1, P[BODY_D]); // legs
        c.line(2, g - 2, 5, g - 2, P[BODY_D]);
        c.ellipse(8.5f, g - 2.0f, 3.0f, 2.0f, P[BODY]);
        c.disc(12.5f, g - 2.0f, 2.0f, P[SKIN_D]);
        c.triangle(14, g - 3, 15.5f, g - 6 - (fr.f % 3 == 1 ? 1 : 0), 15, g - 1, P[BODY_L]);
        c.triangle(12, g - 4, 11, g - 7, 13.5f, g - 4, P[BODY_L]);
        c.set(12, static_cast<int>(g) - 3, P[PUPIL]);
        c.line(8, g - 3, 9, g - 6, P[BODY_D]); // an arm flopped up
        c.line(5, g - 1, 2, g - 5, P[SKIN_D]); // the dropped club
        c.outline();
        return;
    } else {
        s.bob = fr.f % 3 == 2 ? 1.0f : 0.0f;
        s.leafFlutter = (fr.f % 3 == 1) ? 0.6f : 0.0f;
    }
    sprigganFigure(c, P, cx, ground, s);
    c.outline();
}

// ---------------------------------------------------------------------------------------------------------
// Wisp (16 x 16, centred; the game tints it, so it is painted light): a flickering flame of pale light with a
// bright core and two dark eyes, trailing tongues of flame upwards, with a faint glow round it. No outline: it is
// a light.

inline void drawWisp(Frame& fr)
{
    Canvas& c = fr.c;
    const Colours& P = fr.p;
    const int k = fr.f % 6;
    static const float tongue[6] = { 0.0f, 1.0f, 1.5f, 0.5f, -1.0f, -1.5f };
    const float t = tongue[k], pulse = (k % 3 == 0) ? 0.4f : 0.0f;
    c.softDisc(8.0f, 9.0f, 7.0f, withAlpha(P[BODY_L], 90));
    // the flame: a round body narrowing into tongues that lick upwards and sway
    c.disc(8.0f, 9.5f, 4.0f + pulse, P[BODY_L]);
    c.triangle(4.5f, 8.0f, 11.5f, 8.0f, 8.0f + t, 1.0f, P[BODY_L]);
    c.triangle(5.0f, 8.0f, 8.0f, 7.0f, 4.5f - t * 0.5f, 3.0f, P[BODY_L]);
    c.triangle(8.0f, 7.0f, 11.0f, 8.0f, 11.5f + t * 0.5f, 3.5f, P[BODY_L]);
    c.disc(8.0f, 10.0f, 2.6f, P[EYE]);
    c.set(8 + static_cast<int>(t), 4, P[EYE]);
    // the eyes
    c.set(7, 9, P[BODY_D]);
    c.set(9, 9, P[BODY_D]);
    if (k == 4) { // a blink
        c.set(7, 9, P[EYE]);
        c.set(9, 9, P[EYE]);
    }
}

} // namespace art
