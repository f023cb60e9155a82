// Small creatures painted pixel by pixel: the crawler (a segmented rock larva that creeps along floors, walls and
// ceilings; its feet on the frame's bottom rows, since the game turns the frame about a point three pixels below
// its middle), the rat (long, low and grey with a bare tail; its feet on the frame's bottom row) and the chicken
// (a white hen with a red comb; its feet on row 19, where the game puts the ground). All face right.
#pragma once

#include "Critters.h"

#include <cmath>
#include <string>

namespace art {

// ---------------------------------------------------------------------------------------------------------
// Crawler: five rounded segments from tail to head with dark rings between them, pale belly plates, a row of
// short legs and a pair of mandibles. Creeping, a hump runs from tail to head; hurt, it curls up with its legs
// in the air.

inline void drawCrawler(Frame& fr, const std::string& file)
{
    Canvas& c = fr.c;
    const Rgba shell = rgb(150, 128, 70), shellD = rgb(96, 78, 44), shellL = rgb(205, 186, 112);
    const Rgba belly = rgb(222, 208, 160), leg = rgb(60, 44, 30), eye = rgb(255, 90, 60), jaw = rgb(70, 36, 30);
    if (has(file, "hurt")) {
        // curled into a ball, legs kicking
        const int k = critter::pose(fr, 2);
        const float cx = 8, cy = 11;
        for (int i = 0; i < 5; ++i) {
            const float a = -PI / 2 + i * 0.45f + (k ? 0.25f : 0.0f);
            c.line(cx + std::cos(a) * 3.5f, cy + std::sin(a) * 3.5f, cx + std::cos(a) * 5.5f, cy + std::sin(a) * 5.5f,
                leg);
        }
        c.disc(cx, cy, 4.2f, shell);
        c.disc(cx - 0.8f, cy - 0.8f, 2.6f, shellL);
        c.disc(cx + 0.6f, cy + 0.6f, 1.6f, belly);
        c.line(cx - 3, cy + 2, cx + 2, cy - 3, shellD);
        critter::crossEye(c, 9, 9, eye);
        c.outline();
        return;
    }
    const int k = critter::pose(fr, 8);
    const float ground = 15.0f;
    // the hump: one segment lifted, travelling from the tail (k = 0) to the head
    const int hump = k % 5;
    float headX = 13.0f;
    for (int i = 0; i < 5; ++i) {
        const float sx = 2.5f + i * 2.5f + (i == hump ? 0.3f : 0.0f);
        const float lift = i == hump ? 1.5f : 0.0f;
        const float r = i == 4 ? 2.9f : 2.2f + 0.15f * static_cast<float>(i);
        const float sy = ground - 3.0f - lift;
        // legs under the segment, stepping alternately
        const float step = ((i + k) % 2) ? 0.8f : -0.6f;
        c.line(sx, sy + 1, sx + step, ground, leg);
        c.ellipse(sx, sy, r + 0.4f, r, shell);
        c.set(critter::ix(sx - 0.5f), critter::ix(sy - r + 1), shellL);
        c.set(critter::ix(sx + 0.5f), critter::ix(sy - r + 1), shellL);
        c.set(critter::ix(sx), critter::ix(sy + r - 0.5f), belly);
        if (i > 0)
            c.line(sx - 1.2f, sy - r + 1, sx - 1.2f, sy + r - 1, shellD);
        if (i == 4)
            headX = sx;
    }
    // the head: mandibles that open and close, and a red eye
    const float hy = ground - 3.2f;
    const float open = (k % 4 < 2) ? 1.0f : 0.0f;
    c.line(headX + 2, hy - 0.5f, headX + 3.5f, hy - 1.0f - open, jaw);
    c.line(headX + 2, hy + 0.5f, headX + 3.5f, hy + 1.0f + open, jaw);
    c.set(critter::ix(headX + 1), critter::ix(hy - 1), eye);
    c.outline();
}

// ---------------------------------------------------------------------------------------------------------
// Rat: grey fur with a darker back, a pink snout, ears and tail, a black eye. Idle poses: standing with a
// twitching nose (1), up on its haunches sniffing the air (2), crouched grooming its face (3). Running: a
// four-pose gallop, body stretched and bunched. Jumping: stretched up, then paws forward for the landing. Hurt: it
// flinches back with its fur on end. Dead: on its back, feet up, tail limp.

namespace vermin {

struct RatColours {
    Rgba fur = rgb(128, 122, 120), furD = rgb(84, 78, 80), furL = rgb(176, 170, 166);
    Rgba pink = rgb(228, 150, 150), pinkD = rgb(178, 104, 110), eye = rgb(16, 12, 14);
};

// The tail: a thin curve back from the rump, its tip raised by `lift`.
inline void ratTail(Canvas& c, const RatColours& R, float x, float y, float lift, float length)
{
    const int n = 6;
    float px = x, py = y;
    for (int i = 1; i <= n; ++i) {
        const float t = static_cast<float>(i) / n;
        const float qx = x - length * t;
        const float qy = y + 1.0f * t - lift * t * t;
        c.line(px, py, qx, qy, i < 3 ? R.pinkD : R.pink);
        px = qx, py = qy;
    }
}

// Body and head with the rump at (x, y) (its bottom line) and the snout pointing right; `stretch` lengthens the
// body, `rise` lifts the head and forequarters.
inline void ratBody(Canvas& c, const RatColours& R, float x, float ground, float stretch, float rise, bool blink)
{
    const float len = 9.0f + stretch;
    const float bodyY = ground - 3.2f;
    c.ellipse(x + len * 0.45f, bodyY - rise * 0.3f, len * 0.55f, 2.8f, R.fur);
    c.ellipse(x + len * 0.4f, bodyY - 1.3f - rise * 0.3f, len * 0.45f, 1.4f, R.furD);
    c.line(x + 2, bodyY + 1.5f, x + len * 0.8f, bodyY + 1.5f - rise * 0.3f, R.furL);
    // the head: a wedge to the snout
    const float hx = x + len + 0.5f, hy = bodyY - 0.8f - rise;
    c.ellipse(hx, hy, 2.6f, 2.2f, R.fur);
    c.triangle(hx + 1.0f, hy - 1.6f, hx + 1.0f, hy + 1.8f, hx + 4.6f, hy + 0.6f, R.fur);
    c.set(critter::ix(hx + 4.6f), critter::ix(hy + 0.6f), R.pink);
    // a round ear and the eye
    c.disc(hx - 0.8f, hy - 2.4f, 1.3f, R.pinkD);
    c.set(critter::ix(hx - 0.8f), critter::ix(hy - 2.4f), R.pink);
    c.set(critter::ix(hx + 1.5f), critter::ix(hy - 0.6f), blink ? R.furD : R.eye);
    // whiskers
    c.set(critter::ix(hx + 3.5f), critter::ix(hy - 0.6f), R.furL);
}

inline void ratLegs(Canvas& c, const RatColours& R, float x, float ground, float len, float front, float back)
{
    c.line(x + 2.0f, ground - 2.0f, x + 2.0f + back, ground - 0.5f, R.furD);
    c.set(critter::ix(x + 2.0f + back), critter::ix(ground), R.pinkD);
    c.line(x + len - 1.0f, ground - 2.0f, x + len - 1.0f + front, ground - 0.5f, R.furD);
    c.set(critter::ix(x + len - 1.0f + front), critter::ix(ground), R.pinkD);
}

} // namespace vermin

inline void drawRat(Frame& fr, const std::string& file)
{
    Canvas& c = fr.c;
    const vermin::RatColours R;
    const float ground = static_cast<float>(fr.h - 1);
    const float x = 6.0f;
    if (has(file, "dead")) {
        // on its back: belly up, feet in the air, tail flat
        const float y = ground - 2.0f;
        vermin::ratTail(c, R, x, y + 1.0f, 0.0f, 6.0f);
        c.ellipse(x + 5.0f, y, 5.2f, 2.2f, R.fur);
        c.ellipse(x + 5.0f, y - 1.0f, 4.0f, 1.0f, R.furL);
        c.ellipse(x + 11.0f, y + 0.5f, 2.3f, 1.8f, R.fur);
        c.triangle(x + 12.0f, y - 0.5f, x + 12.0f, y + 2.0f, x + 15.5f, y + 1.0f, R.fur);
        c.set(critter::ix(x + 15.5f), critter::ix(y + 1.0f), R.pink);
        for (const float fx : { 2.5f, 7.5f })
            c.line(x + fx, y - 2.0f, x + fx + 0.5f, y - 4.0f, R.furD);
        critter::crossEye(c, critter::ix(x + 11.5f), critter::ix(y - 0.5f), R.eye);
        c.outline();
        return;
    }
    if (has(file, "hurt")) {
        const int k = critter::pose(fr, 2);
        const float back = k == 0 ? 1.5f : 0.5f;
        vermin::ratTail(c, R, x - back, ground - 2.0f, 4.0f, 6.0f);
        vermin::ratLegs(c, R, x - back, ground, 8.0f, -0.5f, -1.0f);
        vermin::ratBody(c, R, x - back, ground, -1.0f, 1.0f, true);
        // fur on end along the back
        for (int i = 0; i < 4; ++i)
            c.set(critter::ix(x - back + 2 + 2 * i), critter::ix(ground - 7.0f - (i % 2)), R.furD);
        c.outline();
        return;
    }
    if (has(file, "run")) {
        const int k = critter::pose(fr, 4);
        const float stretch[4] = { 2.5f, 0.5f, -1.0f, 0.5f };
        const float lift[4] = { 0.0f, 1.0f, 0.5f, 0.0f };
        const float fore[4] = { 2.5f, 0.5f, -1.5f, -0.5f };
        const float hind[4] = { -2.5f, -0.5f, 1.5f, 0.5f };
        const float g = ground - lift[k];
        vermin::ratTail(c, R, x, g - 2.0f, 1.5f + (k % 2), 6.5f);
        vermin::ratLegs(c, R, x, g, 9.0f + stretch[k], fore[k], hind[k]);
        vermin::ratBody(c, R, x, g, stretch[k], 0.0f, false);
        c.outline();
        return;
    }
    if (has(file, "jump")) {
        const int k = critter::pose(fr, 2);
        const float g = ground - 3.0f;
        vermin::ratTail(c, R, x, g - 2.0f, k == 0 ? -1.5f : 3.0f, 6.5f);
        vermin::ratLegs(c, R, x, g, 11.0f, k == 0 ? 1.5f : 2.5f, k == 0 ? -2.5f : -1.0f);
        vermin::ratBody(c, R, x, g, 2.0f, k == 0 ? 1.5f : -0.5f, false);
        c.outline();
        return;
    }
    // the idle poses, each with a small cycle of five frames
    const int k = critter::pose(fr, 5);
    if (has(file, "idle_2")) {
        // up on its haunches, nose twitching in the air
        vermin::ratTail(c, R, x, ground - 1.0f, 0.5f, 6.5f);
        vermin::ratLegs(c, R, x, ground, 5.0f, 0.5f, 0.0f);
        vermin::ratBody(c, R, x, ground, -2.0f, 3.5f + (k % 2) * 0.5f, k == 3);
        c.outline();
        return;
    }
    if (has(file, "idle_3")) {
        // crouched low, paws at its face (washing)
        vermin::ratTail(c, R, x, ground - 1.0f, 0.0f, 7.0f);
        vermin::ratLegs(c, R, x, ground, 7.0f, 0.0f, 0.0f);
        vermin::ratBody(c, R, x, ground + 0.5f, -1.5f, -0.5f, true);
        const float pawY = ground - 4.5f - (k % 2);
        c.line(x + 8.0f, ground - 2.0f, x + 10.5f, pawY, R.furD);
        c.set(critter::ix(x + 10.5f), critter::ix(pawY), R.pink);
        c.outline();
        return;
    }
    // standing, sniffing: the head bobs and the tail sways
    vermin::ratTail(c, R, x, ground - 2.0f, 1.0f + (k % 3) * 0.7f, 6.5f);
    vermin::ratLegs(c, R, x, ground, 9.0f, 0.0f, 0.0f);
    vermin::ratBody(c, R, x, ground, 0.0f, (k == 1 || k == 2) ? 0.6f : 0.0f, k == 4);
    c.outline();
}

// ---------------------------------------------------------------------------------------------------------
// Chicken: a round white hen, a tuft of tail feathers, a red comb and wattle, a yellow beak and orange legs. Idle,
// it pecks at the ground; walking, it bobs its head with each step; running, it leans forward and flaps. Hurt, its
// feathers fly; dead, it lies on its back; carried, it flaps with its legs dangling (alive) or hangs limp (dead).

namespace hen {

struct HenColours {
    Rgba white = rgb(240, 236, 222), shade = rgb(196, 188, 170), wing = rgb(214, 204, 184);
    Rgba red = rgb(214, 48, 40), beak = rgb(246, 190, 48), leg = rgb(232, 140, 40), eye = rgb(20, 16, 16);
};

// The body centred at (x, y), the head `lean` pixels ahead and `bob` pixels lower, wings raised by `flap`.
inline void henBody(Canvas& c, const HenColours& H, float x, float y, float lean, float bob, float flap, bool crossed)
{
    // tail feathers up and back
    c.triangle(x - 3.0f, y - 1.0f, x - 6.5f, y - 5.5f, x - 4.5f, y + 1.0f, H.shade);
    c.triangle(x - 3.0f, y - 0.5f, x - 5.5f, y - 6.0f, x - 2.5f, y - 2.0f, H.white);
    c.ellipse(x, y, 4.6f, 3.6f, H.white);
    c.ellipse(x - 0.5f, y + 1.8f, 3.6f, 1.4f, H.shade);
    // the wing: folded, or raised when flapping
    if (flap > 0.0f)
        c.triangle(x - 2.0f, y - 1.0f, x + 1.5f, y - 1.0f, x - 1.5f, y - 1.0f - flap * 4.0f, H.wing);
    else
        c.ellipse(x - 0.5f, y + 0.2f, 2.4f, 1.5f, H.wing);
    // neck and head
    const float hx = x + 3.2f + lean, hy = y - 3.8f + bob;
    c.line(x + 2.5f, y - 1.5f, hx, hy + 1.0f, H.white, 2);
    c.disc(hx, hy, 2.1f, H.white);
    c.rect(critter::ix(hx - 1.0f), critter::ix(hy - 3.0f), 3, 1, H.red);
    c.rect(critter::ix(hx - 0.5f), critter::ix(hy - 2.5f), 2, 1, H.red);
    c.triangle(hx + 1.6f, hy - 0.8f, hx + 1.6f, hy + 0.6f, hx + 3.6f, hy, H.beak);
    c.set(critter::ix(hx + 1.5f), critter::ix(hy + 1.6f), H.red);
    if (crossed)
        critter::crossEye(c, critter::ix(hx), critter::ix(hy - 1.0f), H.eye);
    else
        c.set(critter::ix(hx + 0.5f), critter::ix(hy - 0.8f), H.eye);
}

inline void henLegs(Canvas& c, const HenColours& H, float x, float top, float ground, float a, float b)
{
    c.line(x - 1.0f, top, x - 1.0f + a, ground, H.leg);
    c.line(x + 1.0f, top, x + 1.0f + b, ground, H.leg);
    c.set(critter::ix(x - 1.0f + a + 1.0f), critter::ix(ground), H.leg);
    c.set(critter::ix(x + 1.0f + b + 1.0f), critter::ix(ground), H.leg);
}

} // namespace hen

inline void drawChicken(Frame& fr, const std::string& file)
{
    Canvas& c = fr.c;
    const hen::HenColours H;
    const float ground = 19.0f, x = 11.0f, y = 13.0f;
    const bool carried = has(file, "pickup");
    if (has(file, "dead")) {
        if (carried) {
            // hanging head down from its feet, wings loose
            const int k = critter::pose(fr, 6);
            const float sway = (k % 3) * 0.5f - 0.5f;
            c.line(x - 1.0f, 5.0f, x - 1.0f + sway, 8.5f, H.leg);
            c.line(x + 1.0f, 5.0f, x + 1.0f + sway, 8.5f, H.leg);
            c.ellipse(x + sway, 12.0f, 3.4f, 4.4f, H.white);
            c.ellipse(x + sway - 1.5f, 12.0f, 1.4f, 3.0f, H.wing);
            c.disc(x + sway, 17.5f, 2.0f, H.white);
            c.rect(critter::ix(x + sway - 1.0f), 19, 3, 1, H.red);
            c.set(critter::ix(x + sway + 1.5f), 17, H.beak);
            critter::crossEye(c, critter::ix(x + sway - 0.5f), 16, H.eye);
            c.outline();
            return;
        }
        // on its back, feet up
        const float by = ground - 2.5f;
        c.triangle(x - 4.0f, by, x - 7.5f, by - 1.5f, x - 7.0f, by + 1.5f, H.shade);
        c.ellipse(x, by, 4.8f, 2.6f, H.white);
        c.ellipse(x, by + 1.0f, 3.6f, 1.2f, H.shade);
        c.line(x - 1.0f, by - 2.0f, x - 1.5f, by - 5.0f, H.leg);
        c.line(x + 1.0f, by - 2.0f, x + 1.5f, by - 5.0f, H.leg);
        c.disc(x + 5.5f, by + 0.5f, 1.9f, H.white);
        c.rect(critter::ix(x + 5.0f), critter::ix(by + 2.0f), 3, 1, H.red);
        c.triangle(x + 7.0f, by, x + 7.0f, by + 1.0f, x + 9.0f, by + 0.5f, H.beak);
        critter::crossEye(c, critter::ix(x + 5.0f), critter::ix(by - 0.5f), H.eye);
        c.outline();
        return;
    }
    if (has(file, "hurt")) {
        const int k = critter::pose(fr, 2);
        hen::henLegs(c, H, x, y + 3.0f, ground, -1.0f, 1.0f);
        hen::henBody(c, H, x - 1.0f, y - 1.0f, -1.0f, -1.0f, 1.0f, true);
        // loose feathers in the air
        const float fx = k == 0 ? 4.0f : 3.0f, fy = k == 0 ? 6.0f : 4.0f;
        c.line(fx, fy, fx + 1.0f, fy + 1.0f, H.white);
        c.line(fx + 12.0f, fy - 1.0f, fx + 13.0f, fy, H.white);
        c.outline();
        return;
    }
    if (carried) {
        // held up, flapping, legs dangling
        const int k = critter::pose(fr, 6);
        const float flap = (k % 2) ? 1.0f : 0.3f;
        hen::henLegs(c, H, x, y + 3.0f, ground - 1.0f + (k % 2), 0.5f, -0.5f);
        hen::henBody(c, H, x, y, 0.0f, 0.0f, flap, false);
        c.outline();
        return;
    }
    if (has(file, "run")) {
        const int k = critter::pose(fr, 8);
        const float stride[4] = { -2.0f, 0.0f, 2.0f, 0.0f };
        const float a = stride[k % 4], b = stride[(k + 2) % 4];
        const float lift = (k % 2) ? 1.0f : 0.0f;
        hen::henLegs(c, H, x, y + 3.0f - lift, ground, a, b);
        hen::henBody(c, H, x, y - lift, 1.5f, 1.0f, (k % 2) ? 1.0f : 0.4f, false);
        c.outline();
        return;
    }
    if (has(file, "walk")) {
        const int k = critter::pose(fr, 8);
        const float stride[4] = { -1.0f, 0.0f, 1.0f, 0.0f };
        hen::henLegs(c, H, x, y + 3.0f, ground, stride[k % 4], stride[(k + 2) % 4]);
        hen::henBody(c, H, x, y, (k % 4 < 2) ? 1.0f : 0.0f, 0.0f, 0.0f, false);
        c.outline();
        return;
    }
    // idle: stands, then pecks at the ground
    const int k = critter::pose(fr, 6);
    const bool peck = k == 3 || k == 4;
    hen::henLegs(c, H, x, y + 3.0f, ground, 0.0f, 0.0f);
    hen::henBody(c, H, x, y, peck ? 2.0f : 0.0f, peck ? 4.5f : 0.0f, 0.0f, k == 5);
    c.outline();
}

} // namespace art
