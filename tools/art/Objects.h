// Objects, traps and shrines: one drawing per recognised word of the name, and a crate-like fallback.
#pragma once

#include "Doors.h"
#include "Figures.h"
#include "Icons.h"
#include "ThingCell.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace art {

// Picks a drawing by testing look from top to bottom, and the first match wins, so the order is
// part of the behaviour: exact names and narrow words stand before the broad words that would also
// take them. The first drawings finish by themselves and return; the rest form one long else-if
// ladder that ends in a framed box for unknown names and then meets the shared outline at the
// bottom. A new kind belongs above any broader test that its name also satisfies.
inline void object(Cell& k, const std::string& look)
{
    Canvas& c = k.c;
    const int w = k.w, h = k.h;
    // ph makes one full turn while t goes from 0 to 1, so motion built on sin(ph), or on a whole
    // multiple of ph, ends where it began and the animation loops without a jump.
    const float t = k.t(), ph = 2 * PI * t;
    const float cx = w * 0.5f;
    const Rgba wood = rgb(140, 95, 55), woodD = rgb(95, 60, 35), metal = rgb(160, 165, 180), metalD = rgb(90, 95, 110),
               gold = rgb(240, 200, 70), stone = rgb(125, 120, 130), stoneD = rgb(80, 76, 86), fire = rgb(255, 160, 40),
               fireL = rgb(255, 235, 120);
    // Draws a flame standing on y, with s as half the width of its base. The height is 2.5 * s * f
    // with f between 0.75 and 1.25, so s = 2 gives 3.75 to 6.25 pixels. Adding x inside the sine
    // puts flames at different columns out of step. The pale core is drawn second because it has
    // to lie over the orange.
    auto flame = [&](float x, float y, float s) {
        const float f = 1 + 0.25f * std::sin(ph * 2 + x);
        c.triangle(x - s, y, x + s, y, x + std::sin(ph * 3) * s * 0.4f, y - s * 2.5f * f, fire);
        c.triangle(x - s * 0.5f, y, x + s * 0.5f, y, x, y - s * 1.4f * f, fireL);
    };
    if (look == "transition_indicator") {
        // The way-on sign over a player standing on an exit: a gold-framed doorway, dark inside, with a white
        // arrow stepping into it; the arrow nudges in and back over the frames and the frame glows with it.
        const int step = k.f % 4 == 3 ? 1 : k.f % 4; // 0, 1, 2, 1
        // The step drives both glows: the rim is mixed 0, 15 or 30 per cent towards white, and the
        // halo's alpha goes 60, 85, 110.
        const Rgba rim = mix(gold, rgb(255, 255, 255), 0.15f * static_cast<float>(step));
        c.softDisc(cx, h * 0.5f, w * 0.48f, withAlpha(rgb(255, 220, 120), 60 + 25 * step));
        // The doorway uses fixed pixel positions while cx follows the width. The two agree at w =
        // 24, where cx is 12, the middle of the 14 columns that start at 5; at another width the
        // round tops would slide off their posts. Each shape is a pixel smaller than the one under
        // it, which leaves the darker gold showing as an edge.
        c.rect(5, 9, 14, 13, mix(gold, rgb(0, 0, 0), 0.3f));
        c.disc(cx, 9.f, 7.f, mix(gold, rgb(0, 0, 0), 0.3f));
        c.rect(6, 9, 12, 12, rim);
        c.disc(cx, 9.f, 6.f, rim);
        c.rect(8, 10, 8, 11, rgb(30, 22, 40));
        c.disc(cx, 10.f, 4.f, rgb(30, 22, 40));
        c.rect(5, 21, 14, 1, mix(gold, rgb(0, 0, 0), 0.45f)); // the threshold
        // The shaft is 5 long and the head begins at ax + 5, so both move together; the tip runs
        // from 13.5 to 15.5 and stays over the dark opening, whose last column is 15.
        const float ax = 4.f + static_cast<float>(step);
        c.rect(static_cast<int>(ax), 14, 5, 3, rgb(255, 255, 255));
        c.triangle(ax + 5.f, 11.f, ax + 5.f, 19.5f, ax + 9.5f, 15.5f, rgb(255, 255, 255));
        // Outlined here because the return skips the shared outline at the end; the return also
        // keeps the broader word tests below from painting a second picture over this one.
        c.outline();
        return;
    }
    if (look == "rift-particle") {
        // a streak of wind sucked along the rift: a thin line of pale light across the middle of the frame,
        // thickest a little ahead of its middle and thinning to nothing at both ends, with a faint halo; it
        // ripples over the frames
        const float cy = h * 0.5f;
        // Six columns stay empty at either side. A frame 12 wide or less draws nothing, and the
        // division by w - 12 is then never reached.
        for (int x = 6; x < w - 6; ++x) {
            const float u = (x - 6.f) / (w - 12.f); // 0 at the tail, 1 at the head
            // The sine fades both ends to nothing and the second factor weights the head: body is
            // about 0.50 at u = 0.25, 0.80 at 0.5 and 0.64 at 0.75. It stays below 1, so the
            // alphas made from it below cannot pass 255.
            const float body = std::sin(u * PI) * (0.6f + 0.4f * u);
            // One whole wave lies along the streak, 1.5 pixels up and down; ph shifts it along and
            // brings it back to its start after a full turn.
            const float y = cy + std::sin(u * 2 * PI + ph) * 1.5f;
            c.blend(x, static_cast<int>(y) - 2, withAlpha(rgb(200, 170, 255), static_cast<int>(70 * body)));
            c.blend(x, static_cast<int>(y) + 2, withAlpha(rgb(200, 170, 255), static_cast<int>(70 * body)));
            c.blend(x, static_cast<int>(y) - 1, withAlpha(rgb(235, 220, 255), static_cast<int>(170 * body)));
            c.blend(x, static_cast<int>(y) + 1, withAlpha(rgb(235, 220, 255), static_cast<int>(170 * body)));
            c.blend(x, static_cast<int>(y), withAlpha(rgb(255, 255, 255), static_cast<int>(255 * body)));
        }
        // Returns before the shared outline, which would put a hard edge round pixels meant to
        // fade away.
        return;
    }
    // Has to come before the general door test, since this name contains that word as well.
    if (has(look, "falling_door_forest_temple")) {
        templeDoorEnd(c, w, h, has(look, "top"));
        return;
    }
    // An exact name, tested ahead of the general door branch, which would otherwise draw a whole
    // doorway here.
    if (look == "door_end") { // the iron cap at the foot of the tower door
        // The cap covers rows h / 2 to h - 2, for example 8 to 14 when h is 16, so the bottom row
        // stays free for the outline. The light and deep rows then go over its first and last row.
        c.rect(1, h / 2, w - 2, h / 2 - 1, IRON.mid);
        c.rect(1, h / 2, w - 2, 1, IRON.light);
        c.rect(1, h - 2, w - 2, 1, IRON.deep);
        for (int x = 3; x < w - 2; x += 4)
            c.set(x, h / 2 + 2, IRON.deep), c.set(x, h / 2 + 1, IRON.light);
        // The stem ends on the row just above the cap, so the two join without a gap.
        c.rect(w / 2 - 1, 1, 2, h / 2 - 1, IRON.dark);
        c.outline();
        return;
    }
    // Names with portal in them are held back, because one like portal-entrance would match here
    // on its second word and never reach the portal drawings further down.
    if ((has(look, "door") || has(look, "gate") || has(look, "entrance") || has(look, "exit"))
        && !has(look, "portal")) {
        // A lit way out stands open; the other doors and gates rise over their frames.
        const float open = look == "exit"                             ? 1.0f
            : (has(look, "unlit") || has(look, "chains") || k.n <= 1) ? 0
                                                                      : t * 0.75f;
        doorway(c, w, h, open, ph, look);
        return;
    }
    if (has(look, "arrow_trap")) {
        arrowTrap(c, w, h, k.f, k.n, has(look, "reloading"));
        return;
    }
    // Only the exact name is drawn here; longer names that contain it go on to the boulder branch,
    // where words such as ice and vine choose the look.
    if (look == "magic_block") {
        magicBlock(c, w, h, ph);
        return;
    }
    if (has(look, "chest") || has(look, "mimic")) {
        const bool big = has(look, "boss");
        // Sizes follow the frame. At 32 by 32 the body is 24 wide and 11.2 high with x0 = 4 and y0
        // = 19.8, and the casts cut that to rows 19 to 29.
        const float bw = w * 0.75f, bh = h * 0.35f;
        const float x0 = cx - bw * 0.5f, y0 = h - bh - 1;
        // With k.n of 1 or less the lid stays down whatever t says.
        const float open = k.n > 1 ? t : 0;
        c.rect(static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(bw), static_cast<int>(bh),
            big ? rgb(120, 40, 40) : wood);
        // The lid is half as high as the body and rises by up to 0.6 of the body's height as open
        // nears 1. In a 32 pixel frame it starts at row 14 when shut, resting on the body at 19,
        // and at row 10 when open is 0.5.
        c.rect(static_cast<int>(x0), static_cast<int>(y0 - bh * 0.5f - open * bh * 0.6f), static_cast<int>(bw),
            static_cast<int>(bh * 0.5f), big ? rgb(160, 60, 50) : woodD);
        c.rect(static_cast<int>(cx - 1), static_cast<int>(y0), 2, 3, gold);
        c.rect(static_cast<int>(x0), static_cast<int>(y0 + bh * 0.5f), static_cast<int>(bw), 1, big ? gold : metalD);
        // The line of gold waits until the lid has risen clear of the row just above the body;
        // drawn earlier it would paint over the lid itself.
        if (open > 0.3f)
            c.rect(static_cast<int>(x0 + 1), static_cast<int>(y0 - 1), static_cast<int>(bw - 2), 1, gold);
    } else if (look == "spinning_fire_emitter") {
        // An iron hub with one nozzle per fire stick (frame f has f + 1, at quarter turns; two stand opposite)
        // around a glowing core.
        const int nozzles = std::clamp(k.f + 1, 1, 4);
        for (int i = 0; i < nozzles; ++i) {
            const float a = (nozzles == 2 && i == 1) ? PI : i * PI / 2;
            c.limb(cx, h * 0.5f, cx + std::cos(a) * w * 0.45f, h * 0.5f + std::sin(a) * h * 0.45f, 1.5f, metalD);
            c.disc(cx + std::cos(a) * w * 0.4f, h * 0.5f + std::sin(a) * h * 0.4f, 1.5f, rgb(255, 150, 40));
        }
        // The hub comes after the arms and covers the place where they cross; the glowing core
        // goes on top of both.
        c.disc(cx, h * 0.5f, w * 0.28f, metal);
        c.ring(cx, h * 0.5f, w * 0.28f, 1, metalD);
        c.disc(cx, h * 0.5f, w * 0.14f, rgb(255, 190, 70));
    } else if (has(look, "torch") || has(look, "bonfire") || has(look, "fire_emitter")) {
        // Only the plain name bonfire is a cold one; a longer name containing the word gets a
        // flame.
        const bool lit = !(look == "bonfire");
        if (has(look, "bonfire")) {
            // Two logs crossed by swapping the heights of their ends, 3 and 5 pixels above the
            // foot of the frame; the later one lies in front, and the stones hide the ends.
            c.limb(cx - w * 0.3f, h - 3.0f, cx + w * 0.3f, h - 5.0f, 1.5f, woodD);
            c.limb(cx - w * 0.3f, h - 5.0f, cx + w * 0.3f, h - 3.0f, 1.5f, wood);
            for (int i = -1; i <= 1; ++i)
                c.disc(cx + i * w * 0.3f, h - 2.0f, 1.5f, stone);
            if (lit)
                flame(cx, h - 5.0f, w * 0.15f);
        } else {
            // The stem starts at mid height, where the flame stands. A wall torch loses h / 4 of
            // it: at h = 32 the stem is 8 rows long and not 16, so it stops above the floor.
            c.rect(static_cast<int>(cx - 1), h / 2, 3, h / 2 - (has(look, "wall") ? h / 4 : 0), woodD);
            // The lower limit keeps a flame visible in small frames; it takes over when w is below
            // 12.5.
            flame(cx + 0.5f, h / 2.0f, std::max(1.5f, w * 0.12f));
        }
    } else if ((has(look, "door") || has(look, "gate") || has(look, "entrance") || has(look, "exit"))
        && !has(look, "portal")) {
        const float open = (has(look, "unlit") || k.n <= 1) ? 0 : t;
        c.rect(0, 0, w, h, stoneD);
        c.rect(2, 2, w - 4, h - 2, rgb(20, 15, 25));
        c.rect(2, 2 + static_cast<int>(open * (h - 2)), w - 4, h - 2 - static_cast<int>(open * (h - 2)),
            has(look, "forest") ? rgb(70, 110, 60) : wood);
        for (int x = 4; x < w - 3; x += 4)
            c.rect(x, 2 + static_cast<int>(open * (h - 2)), 1, h, woodD);
        if (has(look, "question"))
            tinyText(c, w / 2 - 1, h / 2 - 2, "?", gold);
        if (has(look, "exit") && !has(look, "unlit"))
            c.rect(w / 2 - 1, 1, 2, 2, withAlpha(fireL, 200 + static_cast<int>(55 * std::sin(ph))));
    } else if (has(look, "spike") || has(look, "saw") || has(look, "guillotine") || has(look, "elec_")
        || has(look, "arrow_trap") || has(look, "gas")) {
        if (has(look, "saw")) {
            if (look == "saw_blade") {
                for (int i = 0; i < 8; ++i) {
                    // Over a full phase ph / 4 turns the blade by a quarter, which is two of its
                    // eight tooth gaps, so the last frame runs into the first.
                    const float a = i * PI / 4 + ph / 4;
                    c.triangle(cx + std::cos(a) * w * 0.45f, h * 0.5f + std::sin(a) * h * 0.45f,
                        cx + std::cos(a + 0.5f) * w * 0.3f, h * 0.5f + std::sin(a + 0.5f) * h * 0.3f, cx, h * 0.5f,
                        metal);
                }
                // The disc is drawn over the teeth and hides everything within 0.32 of the width;
                // only the slanted points that reach out to 0.45 stay visible.
                c.disc(cx, h * 0.5f, w * 0.32f, metalD);
                c.disc(cx, h * 0.5f, 2, metal);
            } else { // the track's end: a bolted iron cap
                c.disc(cx, h * 0.5f, w * 0.35f, metalD);
                c.ring(cx, h * 0.5f, w * 0.35f, 1, metal);
                c.disc(cx, h * 0.5f, 1.5f, rgb(210, 214, 226));
                c.set(static_cast<int>(cx) + 1, static_cast<int>(h * 0.5f) + 1, rgb(50, 50, 62));
            }
        } else if (has(look, "guillotine")) {
            // The blade hangs from a shaft that is drawn last, down to mid height, so it overlaps
            // the top of the ellipse, which begins at 0.3 of the height.
            if (look == "guillotine_blade")
                c.ellipse(cx, h * 0.6f, w * 0.45f, h * 0.3f, metal),
                    c.rect(static_cast<int>(cx - 1), 0, 3, h / 2, woodD);
            else { // the pivot: a bolted iron hub on its bracket
                c.rect(static_cast<int>(cx - 2), 0, 4, h / 2, metalD);
                c.disc(cx, h * 0.5f, w * 0.3f, metal);
                c.ring(cx, h * 0.5f, w * 0.3f, 1, metalD);
                c.disc(cx - 0.5f, h * 0.5f - 0.5f, 1.5f, rgb(215, 218, 230));
                c.set(static_cast<int>(cx) + 1, static_cast<int>(h * 0.5f) + 1, rgb(46, 46, 58));
            }
        } else if (has(look, "elec_")) {
            c.rect(0, h - 5, w, 5, metalD);
            // The arcs stand 5 pixels apart at columns 2, 7 and 12, a spacing that does not follow
            // w. Their upper ends swing 2 pixels either way, and adding i to the phase keeps the
            // three from moving together.
            for (int i = 0; i < 3; ++i)
                c.line(2.0f + i * 5, h - 5.0f, 4.0f + i * 5 + std::sin(ph + i) * 2, 2, rgb(150, 220, 255));
        } else if (has(look, "gas")) {
            // A nozzle hanging from the ceiling with a green wisp seeping from its mouth.
            c.rect(static_cast<int>(cx - 4), 0, 8, 3, metalD);
            c.rect(static_cast<int>(cx - 2), 3, 4, 5, metal);
            c.rect(static_cast<int>(cx - 3), 8, 6, 2, metalD);
            // As t goes from 0 to 1 the wisp sinks 3 pixels and doubles its radius from 2 to 4.
            // The word gas is also on the list at the end that skips the outline, which keeps the
            // wisp's edge soft.
            c.softDisc(cx, 11.0f + t * 3, 2 + t * 2, rgb(140, 200, 90, 180));
        } else if (has(look, "arrow_trap")) {
            c.rect(0, 0, w, h, stone);
            c.rect(has(look, "reloading") ? 0 : w - 4, h / 2 - 2, 4, 4, rgb(20, 15, 25));
            c.frame(0, 0, w, h, stoneD);
        } else {
            // The spikes are fully out at t = 0 and sink as t grows; with k.n of 1 or less they
            // simply stay out.
            const float ext = k.n > 1 ? 1 - t : 1;
            for (int i = 0; i < w; i += 4) {
                // The tip is measured up from the plate. With h = 16 and ext = 1 it reaches row 2
                // (15 - 13). In a broken set the spikes whose i is not a multiple of 8, that is
                // every second one, reach only 0.4 of that and end near row 10.
                const float tip = h - 1.0f - (h - 3) * ext * (has(look, "broken") && i % 8 ? 0.4f : 1);
                c.triangle(i, h - 1.0f, i + 3.0f, h - 1.0f, i + 1.5f, tip, metal);
                // The limit keeps this line from turning upside down when the spike is nearly
                // gone: with h = 16 and the tip at 15, tip + 2 would be 17, below the line's foot
                // at 14.
                c.line(i + 1.0f, h - 2.0f, i + 1.0f, std::min(h - 2.0f, tip + 2), rgb(215, 220, 232)); // lit edge
                c.set(i + 2, h - 2, metalD);
            }
            c.rect(0, h - 1, w, 1, rgb(60, 60, 72)); // the plate they stand on
        }
    } else if (has(look, "boulder") || has(look, "magic_block")) {
        const bool ice = has(look, "ice"), magic = has(look, "magic");
        // Ice is tested before magic, so a name with both words is pale blue. The magic hue moves
        // 20 degrees for each step of k.f, from 280 to 340 at k.f = 3.
        const Rgba col = ice ? rgb(170, 220, 250) : magic ? hsv(280 + k.f * 20.0f, 0.5f, 0.8f) : stone;
        // Vine goes first in this ladder, so a vine name that also says block or boulder is still
        // drawn as a plant.
        if (has(look, "vine")) { // a vine with leaves on both sides
            c.rect(static_cast<int>(cx - 1), 0, 2, h, rgb(60, 120, 50));
            c.rect(static_cast<int>(cx - 1), 0, 1, h, rgb(96, 160, 70));
            for (int y = 2; y < h; y += 5) {
                // Leaves sit 5 rows apart and y / 5 counts them, so they change sides: y = 2 gives
                // the left, 7 the right, 12 the left again.
                const int side = (y / 5) % 2 ? 1 : -1;
                c.ellipse(cx + side * 3.0f, y + 1.0f, 2, 1.2f, rgb(70, 140, 56));
                c.set(static_cast<int>(cx + side * 3.0f), y, rgb(130, 190, 90));
                c.set(static_cast<int>(cx + side * 2.0f), y + 2, rgb(36, 80, 34));
            }
        }
        else if (has(look, "block") && !has(look, "blocker"))
            panel(c, 0, 0, w, h, col, stoneD);
        else if (look == "boulders") {
            // A heavy round rock: dark on its lower right, lit on its upper left, a crack across and moss on top.
            const Rgba rock = rgb(128, 118, 104), rockD = rgb(78, 70, 62), rockL = rgb(176, 166, 148);
            c.ellipse(cx, h * 0.5f, w * 0.47f, h * 0.46f, rockD);
            // Smaller than the dark shape beneath and moved up and left, so a crescent of shadow
            // is left along the lower right.
            c.ellipse(cx - 0.6f, h * 0.47f, w * 0.42f, h * 0.41f, rock);
            c.ellipse(cx - w * 0.16f, h * 0.32f, w * 0.16f, h * 0.11f, rockL);
            c.line(cx - 4.0f, h * 0.55f, cx + 1.0f, h * 0.62f, rockD);
            // The three crack lines share one point, at cx + 1 and 0.62 of the height; move one
            // end and the others have to follow.
            c.line(cx + 1.0f, h * 0.62f, cx + 4.0f, h * 0.5f, rockD);
            c.line(cx + 1.0f, h * 0.62f, cx + 2.0f, h * 0.8f, rockD);
            c.ellipse(cx - 1.0f, h * 0.1f, w * 0.22f, h * 0.08f, rgb(84, 134, 60));
            c.set(static_cast<int>(cx) - 3, static_cast<int>(h * 0.1f), rgb(128, 180, 90));
        } else if (look == "shake_boulder") {
            // A small jagged lump of ceiling rock, sand trickling off its edges.
            const Rgba rock = rgb(150, 124, 96), rockD = rgb(96, 76, 58);
            c.triangle(cx - 6.0f, h * 0.55f, cx + 6.0f, h * 0.45f, cx + 1.0f, h * 0.12f, rock);
            // Shares its long slanted edge with the triangle above, which makes one lump with a
            // light upper face and a dark lower one.
            c.triangle(cx - 6.0f, h * 0.55f, cx + 6.0f, h * 0.45f, cx - 1.0f, h * 0.88f, rockD);
            c.triangle(cx - 4.0f, h * 0.5f, cx + 3.0f, h * 0.5f, cx, h * 0.25f, rgb(190, 164, 126));
            // On odd k.f the left grain drops a pixel and the right one rises a pixel, so the two
            // never move in the same direction.
            c.set(static_cast<int>(cx) - 5, static_cast<int>(h * 0.7f) + k.f % 2, rgb(200, 180, 130));
            c.set(static_cast<int>(cx) + 5, static_cast<int>(h * 0.75f) - k.f % 2, rgb(200, 180, 130));
        }
        else
            c.ellipse(cx, h * 0.5f, w * 0.46f, h * 0.46f, col),
                c.ellipse(cx - w * 0.12f, h * 0.35f, w * 0.15f, h * 0.1f, mix(col, rgb(255, 255, 255), 0.4f));
    } else if (has(look, "spring")) {
        // Compression goes from 0 up to 1 at t = 0.5 and back to 0, so the spring ends relaxed as
        // it started; with k.n of 1 or less it stays relaxed.
        const float comp = k.n > 1 ? std::fabs(std::sin(t * PI)) : 0;
        for (int i = 0; i < 3; ++i)
            c.line(3, h - 2.0f - i * 3 * (1 - comp * 0.5f), w - 4.0f, h - 3.5f - i * 3 * (1 - comp * 0.5f), metal);
        // The pad and the coils shrink by the same factor and so stay together. With h = 16 the
        // pad sits on row 5 at rest and on row 10 when fully pressed, while the coils close from 3
        // pixels apart to 1.5.
        c.rect(1, static_cast<int>(h - 11 * (1 - comp * 0.5f)), w - 2, 2, rgb(200, 60, 60));
    } else if (look == "h_moving_platform" || look == "v_large_platform" || look == "final-elevator"
        || look == "h_platform_rail" || look == "v_large_platform_rail") {
        // The moving furniture: each kind its own outline, and a part that turns or runs while it moves.
        if (look == "h_moving_platform") {
            // A plank deck on a little carriage (the box is the deck, 16 pixels down the frame): two spoked wheels
            // that turn, hung from the rail by a hook.
            const Rgba plank = rgb(150, 100, 52), plankD = rgb(98, 62, 30);
            // The hook, the hub positions and the deck rows are fixed numbers that suit a frame 32
            // wide: hook on columns 15 and 16, wheels at 8 and 24. Only the length of the deck
            // follows w.
            c.rect(15, 4, 2, 12, metalD);
            c.rect(12, 3, 8, 2, metal);
            c.rect(0, 16, w, 6, plank);
            for (int x = 7; x < w; x += 8)
                c.rect(x, 16, 1, 6, plankD);
            c.rect(0, 21, w, 1, plankD);
            c.set(1, 17, metal), c.set(w - 2, 17, metal);
            for (const float wx : { 8.f, 24.f }) {
                c.disc(wx, 25.5f, 3.5f, metalD);
                // Each step of k.f turns the wheel by 45 degrees. The spoke is a full diameter and
                // looks the same after half a turn, so four steps make a loop.
                const float a = static_cast<float>(k.f) * PI / 4.f;
                c.line(wx - 3 * std::cos(a), 25.5f - 3 * std::sin(a), wx + 3 * std::cos(a), 25.5f + 3 * std::sin(a), metal);
                c.disc(wx, 25.5f, 1, rgb(220, 200, 120));
            }
        } else if (look == "v_large_platform") {
            // A riveted steel slab with a band of warning stripes that crawl while it moves.
            c.rect(0, 0, w, h, rgb(96, 104, 118));
            c.rect(0, 0, w, 2, rgb(150, 158, 172));
            // The sum of x and y makes the stripes slant, and dividing by 4 makes each 4 pixels
            // wide. They move 2 pixels a step and repeat every 8, so four steps close the loop. At
            // x = 0, y = 9 the value is 9 / 4 = 2, yellow; at k.f = 2 it is 13 / 4 = 3, dark.
            for (int x = 0; x < w; ++x)
                for (int y = 9; y < 14; ++y)
                    c.set(x, y, ((x + y + k.f * 2) / 4) % 2 == 0 ? rgb(230, 190, 40) : rgb(30, 30, 34));
            c.rect(0, h - 2, w, 2, rgb(60, 64, 74));
            for (int x = 3; x < w; x += 10)
                c.set(x, 4, rgb(200, 206, 220)), c.set(x + 1, 5, rgb(50, 50, 62));
            // Done after the fills, which run right into the corners of the frame and would cover
            // anything cut there earlier.
            chamferCorners(c, w, h, 2);
        } else if (look == "final-elevator") {
            // The last lift: dark sky stone bound in gold, its runes pulsing.
            c.rect(0, 2, w, h - 2, rgb(58, 44, 82));
            c.rect(0, 0, w, 3, rgb(214, 176, 70));
            c.rect(0, h - 2, w, 2, rgb(150, 118, 44));
            c.rect(0, 2, 2, h - 2, rgb(150, 118, 44)), c.rect(w - 2, 2, 2, h - 2, rgb(150, 118, 44));
            // Brightness stays between 120 and 220. With k.n = 4 it runs 190, 220, 190, 120. The
            // lower limit of 2 on the divisor gives a lone frame the full 220, since its sine is
            // then taken at a quarter turn, and also rules out a division by zero.
            const int glow = 120 + static_cast<int>(100 * std::fabs(std::sin((k.f + 1) * PI / std::max(2, k.n))));
            // Runes stand 12 pixels apart, each a narrow stem between two wider bars; stopping 6
            // short of the width keeps the last one whole and off the gold edge.
            for (int x = 8; x < w - 6; x += 12) {
                c.rect(x, 6, 4, 1, rgb(glow, 90, 255));
                c.rect(x + 1, 7, 2, 4, rgb(glow, 90, 255));
                c.rect(x, 11, 4, 1, rgb(glow, 90, 255));
            }
            chamferCorners(c, w, h, 3);
        } else if (look == "h_platform_rail") {
            // An iron bar on sleepers.
            c.rect(0, h / 2 - 1, w, 2, metal);
            c.rect(0, h / 2 + 1, w, 1, metalD);
            // Sleepers at columns 3 and 11 are 8 apart, so pieces 16 wide laid side by side keep
            // the same spacing across the join (11 + 8 = 16 + 3).
            c.rect(3, h / 2 - 3, 2, 6, woodD), c.rect(11, h / 2 - 3, 2, 6, woodD);
        } else {
            // A chain whose links run down a frame at a time.
            for (int y = -8; y < h + 8; y += 4) {
                // The links shift one pixel for every two steps of k.f, from 0 to 3, and as they
                // lie 4 apart the ninth step looks like the first. The loop starts above the frame
                // so that no gap opens at the top as they move down.
                const int yy = y + (k.f % 8) / 2;
                c.rect(6, yy, 4, 3, metalD);
                c.rect(7, yy + 1, 2, 1, rgb(20, 20, 26));
                c.set(6, yy, metal); // the light catches each link's upper edge
                c.set(9, yy + 2, rgb(40, 42, 50));
            }
        }
    } else if (has(look, "platform") || has(look, "elevator") || has(look, "conveyor") || has(look, "rail")
        || has(look, "hay") || has(look, "counter") || has(look, "wooden_bar") || has(look, "trigger")) {
        const bool rail = has(look, "rail");
        // Reached only by rails that the exact names above did not take.
        if (rail) {
            c.rect(0, h / 2 - 1, w, 2, metalD);
            c.rect(w / 2 - 1, h / 2 - 2, 2, 4, metal);
        } else if (has(look, "hay")) {
            c.rect(0, h / 3, w, h * 2 / 3, rgb(210, 180, 90));
            for (int i = 0; i < w; i += 3)
                c.line(i, h / 3.0f, i + 2.0f, h - 1.0f, rgb(170, 140, 60));
        } else if (look == "trap_trigger") {
            // A stone pressure plate in a sunken frame: frame 0 raised with a warning rune, frame 1 pressed flat.
            const bool down = k.f % 2 == 1;
            c.rect(0, h - 3, w, 3, rgb(70, 64, 58));
            // With h = 16 the raised plate covers rows 10 to 13 and the pressed one rows 12 and
            // 13. Its foot stays on row 13 in both, so only the top appears to move.
            c.rect(2, h - (down ? 4 : 6), w - 4, down ? 2 : 4, rgb(150, 140, 122));
            c.rect(2, h - (down ? 4 : 6), w - 4, 1, rgb(196, 186, 164));
            c.rect(2, h - 3, w - 4, 1, rgb(96, 88, 76));
            if (!down) {
                // The rune is left out when the plate is down, because its pixels at h - 5 would
                // then float above the stone.
                c.set(static_cast<int>(cx) - 1, h - 5, rgb(200, 60, 40)), c.set(static_cast<int>(cx), h - 4, rgb(200, 60, 40));
                c.set(static_cast<int>(cx) + 1, h - 5, rgb(200, 60, 40));
            }
        } else if (has(look, "trigger")) {
            // k.f carries two facts: its lowest bit says whether the plate is pressed, and values
            // of 2 or more turn it violet. So 0 and 1 are the metal plate up and down, 2 and 3 the
            // violet one. The base line goes on afterwards and covers the last row of a pressed
            // plate.
            c.rect(1, h - 4 + (k.f % 2) * 2, w - 2, 3 - (k.f % 2), k.f >= 2 ? rgb(150, 80, 200) : metal);
            c.rect(0, h - 1, w, 1, metalD);
            c.set(2, h - 3 + (k.f % 2) * 2, rgb(220, 224, 236)), c.set(w - 3, h - 3 + (k.f % 2) * 2, rgb(50, 50, 62));
        } else {
            const Rgba top = has(look, "elevator") ? metal : has(look, "conveyor") ? rgb(60, 60, 70) : wood;
            // The slab is at most 8 rows thick; a lower frame is filled completely, and the dark
            // edge below uses the same limit so that it lies on the slab's last row.
            c.rect(0, 0, w, std::min(h, 8), top);
            c.rect(0, std::min(h, 8) - 1, w, 1, woodD);
            if (has(look, "conveyor")) {
                // Three cells per phase (left end, middle, right end); the studs move two pixels a phase.
                for (int x = (k.f / 3) * 2; x < w; x += 6)
                    c.rect(x, 2, 2, 2, rgb(200, 200, 60));
                // k.f packs the piece and the phase together: the remainder by 3 is the piece, the
                // quotient the phase. For k.f = 7 that is the middle piece in phase 2, with studs
                // starting at column 4. Studs are 6 apart and move 2 a phase, so three phases make
                // a loop.
                const int part = k.f % 3;
                if (part != 1) { // an end roller: a round hub over the belt's edge
                    // Both hubs lie 4 pixels in from their outer edge; in a frame 16 wide they are
                    // at 4 and 11.
                    const float hubX = part == 0 ? 4.0f : w - 5.0f;
                    c.disc(hubX, 4.0f, 3.5f, metalD);
                    c.disc(hubX, 4.0f, 2.0f, metal);
                    // The dark spot changes sides with each phase, which is what makes the round
                    // roller seem to turn.
                    c.set(static_cast<int>(hubX) + ((k.f / 3) % 2 ? 1 : -1), 3, rgb(40, 40, 48));
                }
                c.rect(0, 8, w, 3, rgb(90, 90, 100)); // the frame under the belt
            }
        }
    } else if (has(look, "waterfall") || has(look, "stream") || has(look, "forcefield")) {
        // falling water in streaks that run down over the frames, ragged at its sides
        const bool field = has(look, "forcefield");
        const Rgba deep = field ? rgb(90, 170, 240, 140) : rgb(54, 110, 190, 210),
                   water = field ? rgb(120, 200, 255, 150) : rgb(80, 150, 225, 210),
                   light = field ? rgb(190, 230, 255, 170) : rgb(140, 200, 245, 220), foam = rgb(230, 245, 255, 230);
        for (int x = 0; x < w; ++x) {
            // Spreads the columns over seven lanes in a mixed order, so neighbouring streaks start
            // at different heights and do not line up into bands.
            const int lane = (x * 5 + 3) % 7;
            for (int y = 0; y < h; ++y) {
                // Subtracting k.f * 4 moves the pattern down 4 rows a step, and it repeats every
                // 8. The 64 is a multiple of 8 and leaves the pattern alone, but keeps the sum
                // from going negative, up to k.f = 16; a negative remainder would match none of
                // the light rows. In column 0 the lane is 3, so the light falls on rows 7 and 15
                // at first and on 3 and 11 one step later.
                const int run = (y - k.f * 4 + lane * 3 + 64) % 8;
                c.set(x, y, run == 0 ? light : run == 1 ? mix(light, water, 0.5f) : lane < 2 ? deep : water);
            }
        }
        for (int y = 0; y < h; ++y) {
            // Of every 8 rows two are cleared at the left edge and two others at the right, so the
            // sides look ragged and the sheet is never narrowed on both sides in one row.
            const int off = (y + k.f * 4) % 8;
            if (off < 2)
                c.set(0, y, Rgba {});
            if (off == 4 || off == 5)
                c.set(w - 1, y, Rgba {});
        }
        // Flecks lie on every fourth row. Multiplying the row by 7 scatters them across, and the
        // remainders bring back inside the frame any that move past its side or foot.
        for (int y = 0; y < h; y += 4)
            c.rect((y * 7 + k.f * 3) % w, (y + k.f * 2) % h, 2, 1, foam);
    } else if (look == "portal" || look == "portal-entrance") {
        // a spell's portal: a tall swirling oval that fills the tile, violet for the portal a caster steps out
        // of, amber for the entrance that takes him there; two arms of light turn round a dark eye
        const bool entrance = look == "portal-entrance";
        const Rgba rim = entrance ? rgb(255, 170, 50) : rgb(150, 90, 255);
        const Rgba glow = entrance ? rgb(255, 225, 140) : rgb(205, 175, 255);
        const Rgba eye = entrance ? rgb(90, 30, 10) : rgb(30, 10, 70);
        const float cy = h * 0.5f;
        const float rx = w * 0.44f, ry = h * 0.48f;
        c.ellipse(cx, cy, rx, ry, withAlpha(rim, 235));
        // The eye leaves roughly the outer quarter of the oval as a coloured rim.
        c.ellipse(cx, cy, rx * 0.72f, ry * 0.75f, eye);
        for (int arm = 0; arm < 2; ++arm)
            for (int i = 0; i < 10; ++i) {
                // An arm is ten dots whose distance grows from 0.15 to 0.78 of the radii while the
                // angle moves on by nearly half a turn; the second arm starts opposite the first.
                // The sign of ph makes the entrance turn the other way. The last dots pass the
                // eye's edge and touch the rim.
                const float a = ph * (entrance ? -1.f : 1.f) + arm * PI + i * 0.33f, d = 0.15f + i * 0.07f;
                c.set(static_cast<int>(cx + std::cos(a) * rx * d), static_cast<int>(cy + std::sin(a) * ry * d),
                    withAlpha(glow, 255 - i * 12));
            }
        c.disc(cx, cy, 1.2f, rgb(255, 255, 255));
        c.ring(cx, cy, rx, 1, withAlpha(glow, 220));
    } else if (look == "orb") {
        // The mana orb: a white glow with a hot core; the game tints it with the orb's element, so it stays
        // colourless here. It breathes a little over the frames.
        const float breath = 0.9f + 0.1f * std::sin(ph);
        // Three discs one over another, with radii of 0.42, 0.30 and 0.18 of the width and alphas
        // of 90, 150 and 210. The largest has to come first, or it would veil the hot middle.
        for (int i = 0; i < 3; ++i)
            c.softDisc(cx, h * 0.5f, w * (0.42f - i * 0.12f) * breath, withAlpha(rgb(255, 255, 255), 90 + i * 60));
        c.disc(cx, h * 0.5f, 1.5f, rgb(255, 255, 255));
    } else if (has(look, "portal") || has(look, "teleport") || has(look, "save-point") || has(look, "healing")
        || has(look, "orb") || has(look, "aura") || has(look, "rune")) {
        const Rgba col = has(look, "healing") ? rgb(120, 255, 140)
            : has(look, "save")               ? rgb(255, 220, 120)
                                              : rgb(170, 120, 255);
        // Only these kinds get a stone foot. It is drawn before the light, so the glow falls over
        // it.
        if (has(look, "healing") || has(look, "save") || has(look, "teleportal"))
            c.rect(static_cast<int>(cx - w * 0.3f), h - 4, static_cast<int>(w * 0.6f), 4, stone);
        // Each disc swells between 0.7 and 1 of its size, and adding i to the phase lets the three
        // breathe one after another.
        for (int i = 0; i < 3; ++i)
            c.softDisc(cx, h * 0.5f, w * (0.45f - i * 0.12f) * (0.85f + 0.15f * std::sin(ph + i)),
                withAlpha(col, 120 + i * 40));
        c.ring(cx, h * 0.5f, w * 0.3f, 1, withAlpha(rgb(255, 255, 255), 200));
    } else if (look == "generic_select" || look == "grab_confirm") {
        // The menus' pointer: its tip a little up and right of the anchor (the frame's middle), where the thing
        // it points at has its lower left corner; green while something is held.
        const Rgba col = look == "grab_confirm" ? rgb(120, 255, 120) : rgb(255, 230, 100);
        // The arrow's head is mixed 30 per cent towards white on even k.f and 55 on odd, so it
        // blinks while the shaft keeps its colour.
        const Rgba hot = mix(col, rgb(255, 255, 255), 0.3f + 0.25f * static_cast<float>(k.f % 2));
        const Rgba dark = mix(col, rgb(0, 0, 0), 0.35f);
        c.line(4.5f, 14.5f, 10.f, 9.f, col, 2);
        c.line(5.f, 15.f, 10.5f, 9.5f, dark);
        c.triangle(14.5f, 3.5f, 7.f, 6.5f, 11.5f, 11.f, hot);
        c.line(11.f, 10.f, 13.5f, 5.f, dark);
        c.set(13, 4, rgb(255, 255, 255));
        c.outline();
    } else if (has(look, "select") || has(look, "cursor") || has(look, "grab") || has(look, "indicator")) {
        // b runs between 0 and 2 and is the inset of all four corner brackets, which therefore
        // close in and spread together. At w = 16 and b = 1 the left arm covers columns 1 to 4 and
        // the right one 11 to 14.
        const float b = 1 + std::sin(ph);
        const Rgba col = has(look, "grab") ? rgb(120, 255, 120) : rgb(255, 230, 100);
        c.rect(static_cast<int>(b), static_cast<int>(b), 4, 1, col),
            c.rect(static_cast<int>(b), static_cast<int>(b), 1, 4, col);
        c.rect(w - 4 - static_cast<int>(b), static_cast<int>(b), 4, 1, col),
            c.rect(w - 1 - static_cast<int>(b), static_cast<int>(b), 1, 4, col);
        c.rect(static_cast<int>(b), h - 1 - static_cast<int>(b), 4, 1, col),
            c.rect(static_cast<int>(b), h - 4 - static_cast<int>(b), 1, 4, col);
        c.rect(w - 4 - static_cast<int>(b), h - 1 - static_cast<int>(b), 4, 1, col),
            c.rect(w - 1 - static_cast<int>(b), h - 4 - static_cast<int>(b), 1, 4, col);
        // each bracket bright at its corner and fading towards its ends
        const int bi = static_cast<int>(b);
        const Rgba hot = mix(col, rgb(255, 255, 255), 0.6f), dim = mix(col, rgb(0, 0, 0), 0.35f),
                   dimmer = mix(col, rgb(0, 0, 0), 0.55f);
        for (int sx = 0; sx < 2; ++sx)
            for (int sy = 0; sy < 2; ++sy) {
                // dx and dy point from the corner towards the middle, so one set of lines serves
                // all four corners. On the right at w = 16 and bi = 1, x is 14, with the dim pixel
                // at 12 and the dimmest at 11; the one at 13 keeps the plain colour.
                const int x = sx ? w - 1 - bi : bi, y = sy ? h - 1 - bi : bi, dx = sx ? -1 : 1, dy = sy ? -1 : 1;
                c.set(x, y, hot);
                c.set(x + 2 * dx, y, dim), c.set(x, y + 2 * dy, dim);
                c.set(x + 3 * dx, y, dimmer), c.set(x, y + 3 * dy, dimmer);
            }
        if (has(look, "cursor"))
            c.disc(cx, h * 0.5f, 1.5f, col), c.set(static_cast<int>(cx), static_cast<int>(h * 0.5f), hot);
        if (has(look, "pet_follow"))
            tinyText(c, w / 2 - 1, h / 2 - 2, k.f == 1 ? "S" : "F", col);
    } else if (has(look, "lever") || has(look, "switch")) {
        c.rect(static_cast<int>(cx - 3), h - 4, 7, 4, stoneD);
        // The handle leans 0.6 radians to the left on even k.f and to the right on odd. The knob
        // repeats the handle's end point, so a change of length has to be made in both lines.
        const float a = (k.f % 2) ? 0.6f : -0.6f;
        c.line(cx, h - 4.0f, cx + std::sin(a) * h * 0.4f, h - 4 - std::cos(a) * h * 0.4f, metal, 2);
        c.disc(cx + std::sin(a) * h * 0.4f, h - 4 - std::cos(a) * h * 0.4f, 2,
            has(look, "skull") ? rgb(230, 225, 200) : rgb(200, 50, 50));
    } else if (has(look, "altar") || has(look, "pedestal") || has(look, "god_") || has(look, "trophy")
        || has(look, "statue")) {
        // The colour comes from the name up to its second underscore: god_chaos_happy is cut to
        // god_chaos, so every mood of a god has the same stone. Without a second underscore find
        // gives npos and the whole name is used.
        const Rgba col = has(look, "god_") ? hueOf(look.substr(0, look.find('_', 4)), 0.35f, 0.7f) : stone;
        c.rect(static_cast<int>(w * 0.2f), h - h / 4, static_cast<int>(w * 0.6f), h / 4, stoneD);
        if (has(look, "god_")) {
            // statue of the god: a robed figure raising its emblem on a stepped plinth, lit from the left; the
            // glow of its mood goes over the outline (an outline around a glow would ring it in black)
            const Rgba colL = mix(col, rgb(255, 250, 235), 0.3f), colD = mix(col, rgb(20, 14, 30), 0.35f);
            // The lower step is wider and half as high as the block behind it, which together make
            // the stepped plinth.
            c.rect(static_cast<int>(w * 0.14f), h - h / 8, static_cast<int>(w * 0.72f), h / 8, stoneD);
            c.rect(static_cast<int>(w * 0.14f), h - h / 8, static_cast<int>(w * 0.72f), 1, stone);
            c.triangle(cx, h * 0.26f, cx - w * 0.22f, h * 0.76f, cx + w * 0.22f, h * 0.76f, col); // robe
            // The lit side and the shaded side are laid over the plain robe, so the middle shows
            // the base colour between them.
            c.triangle(cx, h * 0.26f, cx - w * 0.22f, h * 0.76f, cx - w * 0.05f, h * 0.76f, colL);
            c.triangle(cx + w * 0.06f, h * 0.4f, cx + w * 0.22f, h * 0.76f, cx + w * 0.1f, h * 0.76f, colD);
            for (int i = 1; i < 4; ++i) // folds
                c.line(cx - w * 0.02f * i, h * 0.4f, cx - w * 0.05f * i, h * 0.74f, colD);
            c.disc(cx, h * 0.2f, w * 0.09f, col); // head, hooded
            c.disc(cx - w * 0.03f, h * 0.18f, w * 0.05f, colL);
            c.rect(static_cast<int>(cx), static_cast<int>(h * 0.2f), static_cast<int>(w * 0.06f), 1, colD);
            // The thickness never falls below 1, so the arms do not vanish in a small frame. Both
            // hands end just under the emblem at ey.
            c.limb(cx - w * 0.12f, h * 0.38f, cx - w * 0.08f, h * 0.12f, std::max(1.0f, w * 0.03f), col); // arms
            c.limb(cx + w * 0.12f, h * 0.38f, cx + w * 0.08f, h * 0.12f, std::max(1.0f, w * 0.03f), colD);
            const float ey = h * 0.08f;
            c.disc(cx, ey, w * 0.07f, rgb(230, 200, 110)); // the emblem it holds up
            c.disc(cx - w * 0.02f, ey - w * 0.02f, w * 0.03f, rgb(255, 240, 180));
            // each god's own mark, so the six read apart at a glance
            if (has(look, "god_chaos")) { // a crooked star of jagged rays
                for (int i = 0; i < 7; ++i) {
                    // Seven rays 0.9 apart add up to 6.3, almost exactly a full circle. The
                    // remainder of i by 3 gives lengths of 0.12, 0.17 and 0.22 of the width in
                    // turn, which makes the star crooked.
                    const float a = i * 0.9f + ph * 0.15f, r = w * (0.12f + 0.05f * (i % 3));
                    c.line(cx, ey, cx + std::cos(a) * r, ey + std::sin(a) * r, rgb(190, 90, 230));
                }
            } else if (has(look, "god_blood")) { // two red doors over the robe that part as the frames go on
                // Only names with doors in them move; the factor 1.6 has the doors at zero width
                // from t = 0.625, before the animation is over. At w = 48 a shut door is 9 wide.
                const float open = has(look, "doors") ? std::min(1.0f, k.t() * 1.6f) : 0.0f;
                const int dw = static_cast<int>(w * 0.2f * (1.0f - open)), dh = static_cast<int>(h * 0.42f);
                c.rect(static_cast<int>(cx) - dw - 1, static_cast<int>(h * 0.36f), dw, dh, rgb(120, 14, 20));
                c.rect(static_cast<int>(cx) + 1, static_cast<int>(h * 0.36f), dw, dh, rgb(150, 20, 26));
                if (has(look, "happy"))
                    for (int i = 0; i < 5; ++i)
                        c.line(cx - w * 0.2f + i * w * 0.1f, h * 0.1f, cx - w * 0.2f + i * w * 0.1f,
                            h * (0.3f + 0.5f * k.t()), rgb(200, 10, 20), 2);
            } else if (has(look, "god_light")) { // a sun of rays that turns
                for (int i = 0; i < 8; ++i) {
                    // Over a full phase ph / 8 comes to 45 degrees, the gap between two rays, so
                    // the turning sun loops without a jump.
                    const float a = i * PI / 4 + ph / 8;
                    c.line(cx + std::cos(a) * w * 0.09f, ey + std::sin(a) * w * 0.09f, cx + std::cos(a) * w * 0.17f,
                        ey + std::sin(a) * w * 0.17f, rgb(255, 235, 120));
                }
            } else if (has(look, "god_equipment")) { // an anvil before the plinth and a raised hammer
                c.rect(static_cast<int>(cx - w * 0.2f), static_cast<int>(h * 0.7f), static_cast<int>(w * 0.4f),
                    static_cast<int>(h * 0.06f), rgb(70, 70, 80));
                c.rect(static_cast<int>(cx - w * 0.08f), static_cast<int>(h * 0.76f), static_cast<int>(w * 0.16f),
                    static_cast<int>(h * 0.08f), rgb(55, 55, 65));
                // Without striking in the name the swing is 0 and the handle points straight up.
                // Otherwise it tips up to 0.9 radians either way about the raised hand; both parts
                // of the end point use w, so its length stays the same.
                const float swing = has(look, "striking") ? std::sin(ph) * 0.9f : 0.0f;
                c.line(cx + w * 0.12f, h * 0.38f, cx + w * 0.12f + std::sin(swing) * w * 0.2f,
                    h * 0.38f - std::cos(swing) * w * 0.2f, rgb(110, 80, 50), 2);
                if (has(look, "heating"))
                    c.softDisc(cx, h * 0.68f, w * 0.1f, rgb(255, 120, 30, 170));
            } else if (has(look, "god_curse")) { // chains across the robe
                // Two rows of six links spanning 0.4 of the width. Every second link is moved a
                // pixel, down in the upper row and up in the lower, so the rows read as chains and
                // not as dotted lines.
                for (int i = 0; i < 6; ++i) {
                    c.disc(cx - w * 0.2f + i * w * 0.08f, h * 0.5f + (i % 2) * 1.0f, w * 0.025f, rgb(120, 120, 130));
                    c.disc(cx - w * 0.2f + i * w * 0.08f, h * 0.62f - (i % 2) * 1.0f, w * 0.025f, rgb(100, 100, 110));
                }
            } else if (has(look, "god_spell")) { // an open book held high
                c.rect(static_cast<int>(cx - w * 0.12f), static_cast<int>(ey - w * 0.04f), static_cast<int>(w * 0.24f),
                    static_cast<int>(w * 0.1f), rgb(235, 230, 210));
                c.line(cx, ey - w * 0.04f, cx, ey + w * 0.06f, rgb(80, 60, 120));
            }
            // Outlined here, before the glows, and the return below then skips the shared outline
            // that would otherwise run after them.
            c.outline();
            if (has(look, "happy") || has(look, "gift") || has(look, "striking") || has(look, "heating"))
                c.softDisc(cx, ey, w * 0.3f * (0.7f + 0.3f * std::sin(ph)), rgb(255, 240, 150, 150));
            if (has(look, "unhappy"))
                c.softDisc(cx, h * 0.3f, w * 0.25f, rgb(200, 40, 40, 140));
            return;
        } else {
            // The column fills what the base and the top leave over: at h = 32 it covers rows 10
            // to 23 and the base begins at 24.
            c.rect(static_cast<int>(w * 0.3f), h / 3, static_cast<int>(w * 0.4f), h - h / 4 - h / 3, col);
            c.rect(
                static_cast<int>(w * 0.2f), h / 3, static_cast<int>(w * 0.6f), 2, mix(col, rgb(255, 255, 255), 0.3f));
        }
    } else if (has(look, "sign") || has(look, "poster")) {
        // A poster hangs without a post and has a paper colour; a sign stands on one.
        if (!has(look, "poster"))
            c.rect(static_cast<int>(cx - 1), h / 2, 2, h / 2, woodD);
        c.rect(2, 2, w - 4, h / 2, has(look, "poster") ? rgb(220, 200, 160) : wood);
        c.frame(2, 2, w - 4, h / 2, woodD);
        // Lines of writing every third row inside the board; at h = 32 they fall on rows 5, 8, 11
        // and 14.
        for (int y = 5; y < h / 2; y += 3)
            c.rect(5, y, w - 10, 1, woodD);
    } else if (has(look, "tree") || has(look, "flower") || has(look, "graveyard") || has(look, "pumpkin")
        || has(look, "grave")) {
        if (has(look, "tree")) {
            c.rect(static_cast<int>(cx - w * 0.08f), h / 2, static_cast<int>(w * 0.16f), h / 2, woodD);
            c.disc(cx, h * 0.35f, w * 0.4f, rgb(50, 110, 50));
            c.disc(cx - w * 0.15f, h * 0.3f, w * 0.2f, rgb(80, 150, 70));
        } else if (has(look, "flower")) {
            c.line(cx, h - 1.0f, cx + std::sin(ph), h * 0.5f, rgb(60, 140, 60));
            // Stem, blossom and centre all use the same sin(ph), so the flower sways as one piece.
            c.disc(cx + std::sin(ph), h * 0.45f, 2.5f, rgb(240, 120, 180));
            c.set(static_cast<int>(cx + std::sin(ph)), static_cast<int>(h * 0.45f), rgb(255, 230, 80));
        } else if (has(look, "pumpkin")) {
            c.ellipse(cx, h - 5.0f, w * 0.35f, 4.5f, rgb(230, 130, 30));
            c.rect(static_cast<int>(cx), h - 11, 1, 3, rgb(60, 120, 40));
        } else {
            c.rect(static_cast<int>(w * 0.25f), h / 4, static_cast<int>(w * 0.5f), h * 3 / 4, stone);
            // Centred on the slab's top edge, so its upper half becomes the rounded head of the
            // stone.
            c.ellipse(cx, h / 4.0f, w * 0.25f, h * 0.15f, stone);
            c.rect(static_cast<int>(cx - 1), h / 3, 2, h / 3, stoneD);
            c.rect(static_cast<int>(cx - 3), h / 3 + 2, 6, 2, stoneD);
        }
    } else if (has(look, "helmet") || has(look, "shield") || has(look, "dummy") || has(look, "player_mod")
        || has(look, "stopwatch") || has(look, "book") || has(look, "secret") || has(look, "transition")) {
        // Each arm without braces is a single statement joined by commas. Splitting one with a
        // semicolon would break the else-if ladder, so add braces first.
        if (has(look, "helmet"))
            c.ellipse(cx, h * 0.6f, w * 0.35f, h * 0.3f, metal),
                c.rect(static_cast<int>(cx), static_cast<int>(h * 0.6f), 4, 1, metalD);
        else if (has(look, "shield"))
            c.ellipse(cx, h * 0.5f, w * 0.4f, h * 0.45f, rgb(160, 50, 50)), c.disc(cx, h * 0.5f, 2, gold);
        else if (has(look, "dummy"))
            c.rect(static_cast<int>(cx - 1), h / 3, 3, h * 2 / 3, woodD),
                c.ellipse(cx, h * 0.45f, 4, 6, rgb(210, 180, 110)), c.disc(cx, h * 0.2f, 3, rgb(210, 180, 110));
        else if (has(look, "stopwatch"))
            c.disc(cx, h * 0.55f, w * 0.38f, metal), c.disc(cx, h * 0.55f, w * 0.3f, rgb(240, 240, 240)),
                c.line(cx, h * 0.55f, cx + std::cos(ph) * w * 0.25f, h * 0.55f + std::sin(ph) * w * 0.25f,
                    rgb(20, 20, 20));
        else if (has(look, "book") || has(look, "secret"))
            c.rect(3, 3, w - 6, h - 6, rgb(90, 40, 110)), c.rect(3, 3, 2, h - 6, gold);
        else if (has(look, "transition"))
            c.triangle(cx, 2, w - 2.0f, h - 2.0f, 2, h - 2.0f, gold);
        else { // a swirl of changing form: rings of light around a bright core
            // What is left for this arm is the player_mod names. The shapes go from large to
            // small, each lying over the one before.
            c.disc(cx, h * 0.5f, w * 0.3f, withAlpha(rgb(180, 140, 255), 160));
            c.ring(cx, h * 0.5f, w * 0.3f, 1, withAlpha(rgb(120, 80, 220), 200));
            c.disc(cx, h * 0.5f, w * 0.14f, withAlpha(rgb(230, 210, 255), 220));
            c.set(static_cast<int>(cx) - 1, static_cast<int>(h * 0.5f) - 1, rgb(255, 255, 255));
        }
    } else if (has(look, "marching")) {
        // A strip of square tiles, one for each combination of filled quarters. The tile's number
        // is a bit mask: bit 0 is the upper left quarter, 1 the upper right, 2 the lower left, 3
        // the lower right. Tile 0 stays empty, and sixteen tiles cover all the cases.
        for (int i = 0; i < w / h; ++i)
            for (int j = 0; j < 4; ++j)
                if (i & (1 << j)) { // each filled quarter lit at its top, shaded at its foot
                    // For h = 16, tile 6 has bits 1 and 2 set, which fills the quarter at x = 104,
                    // y = 0 and the one at x = 96, y = 8.
                    const int x = i * h + (j % 2) * h / 2, y = (j / 2) * h / 2, q = h / 2;
                    c.rect(x, y, q, q, rgb(120, 180, 230, 200));
                    c.rect(x, y, q, 1, rgb(190, 225, 250, 210));
                    c.rect(x, y + q - 1, q, 1, rgb(80, 130, 190, 200));
                    c.rect(x + q - 1, y + 1, 1, q - 2, rgb(96, 150, 210, 200));
                    c.set(x + 1, y + 1, rgb(240, 250, 255, 220));
                }
    } else if (has(look, "drum") || has(look, "thwomp") || has(look, "breakable") || has(look, "crate")
        || has(look, "barrel")) {
        // Barrels are round on odd k.f only; on even ones a plain barrel name falls through to the
        // last arm and is drawn as a wooden crate.
        if (has(look, "barrel") && k.f % 2)
            c.ellipse(cx, h * 0.55f, w * 0.38f, h * 0.44f, wood), c.rect(2, h / 3, w - 4, 1, metalD),
                c.rect(2, h * 2 / 3, w - 4, 1, metalD);
        else if (has(look, "thwomp"))
            panel(c, 0, 0, w, h, stone, stoneD), c.rect(w / 4, h / 3, 2, 2, rgb(200, 40, 40)),
                c.rect(w * 3 / 4 - 2, h / 3, 2, 2, rgb(200, 40, 40));
        else if (has(look, "breakable")) {
            // cracks: a dark split with a lit lip, widening over the frames, and chips knocked out
            c.line(4, 2, 9, 8, rgb(20, 16, 24, 200)), c.line(9, 8, 7, 14, rgb(20, 16, 24, 200)),
                c.line(9, 8, 14, 10, rgb(20, 16, 24, 200)), c.line(3, 2, 8, 8, withAlpha(rgb(255, 255, 255), 150)),
                c.line(8, 8, 6, 14, withAlpha(rgb(255, 255, 255), 150)),
                c.line(8, 8, 13, 10, withAlpha(rgb(255, 255, 255), 150)),
                c.set(10, 9, rgb(60, 50, 60, 220)), c.set(5, 11, rgb(160, 150, 160, 180));
            // The tests use at least and not equal, so cracks add up: at k.f = 2 the damage of
            // step 1 is still there.
            if (k.f >= 1)
                c.line(9, 8, 3, 10, rgb(20, 16, 24, 200)), c.line(8, 7, 2, 9, rgb(255, 255, 255, 120));
            if (k.f >= 2)
                c.line(9, 8, 12, 3, rgb(20, 16, 24, 200)), c.disc(9, 8, 1.5f, rgb(10, 8, 14, 230));
        } else
            panel(c, 1, 2, w - 2, h - 2, wood, woodD), c.line(2, 3, w - 3.0f, h - 2.0f, woodD),
                c.set(3, 4, metal), c.set(w - 4, 4, metal), c.set(3, h - 3, metal), c.set(w - 4, h - 3, metalD);
    } else if (has(look, "pulley") || has(look, "rope") || has(look, "door_end") || has(look, "door_texture")) {
        if (has(look, "wheel") || look == "pulley") { // a grooved wheel whose spokes turn
            c.ring(w * 0.5f, h * 0.5f, w * 0.45f, 2, metalD);
            c.ring(w * 0.5f, h * 0.5f, w * 0.45f - 0.5f, 0.7f, metal);
            for (int i = 0; i < 3; ++i) {
                // The spokes are full diameters 60 degrees apart, and ph / 3 turns them 120
                // degrees in a full phase, so the wheel ends looking as it began.
                const float a = ph / 3 + i * PI / 3;
                c.line(w * 0.5f - std::cos(a) * w * 0.38f, h * 0.5f - std::sin(a) * w * 0.38f,
                    w * 0.5f + std::cos(a) * w * 0.38f, h * 0.5f + std::sin(a) * w * 0.38f, wood);
            }
            c.disc(w * 0.5f, h * 0.5f, std::max(1.0f, w * 0.12f), rgb(210, 214, 226));
        } else if (has(look, "brace") || has(look, "stand")) { // iron bracket and post that hold the wheel
            // At least 3 pixels wide, so the post keeps a body beside its lit edge in narrow
            // frames; at w = 16 it is 5 wide and starts at column 6.
            const int pw = std::max(3, w / 3);
            c.rect(w / 2 - pw / 2, 1, pw, h - 1, metalD);
            c.rect(w / 2 - pw / 2, 1, 1, h - 1, metal);
            c.rect(1, h - 3, w - 2, 3, metalD);
            c.rect(1, h - 3, w - 2, 1, metal);
            c.set(w / 2, 2, rgb(215, 218, 230));
            c.set(2, h - 2, rgb(46, 46, 58)), c.set(w - 3, h - 2, rgb(46, 46, 58));
        }
        else if (has(look, "rope"))
            for (int y = 0; y < h; ++y)
                c.rect(0, y, w, 1, (y / 2) % 2 ? rgb(180, 150, 100) : rgb(140, 110, 70));
        else
            panel(c, 0, 0, w, h, has(look, "texture") ? wood : metalD, woodD);
    } else {
        // unknown object: a small framed box in a colour from its name
        panel(c, w / 6, h / 4, w * 2 / 3, h * 3 / 4 - 1, hueOf(look, 0.4f, 0.7f), rgb(20, 15, 25));
    }
    // The shared last step for the drawings that did not return. Water, glows and wisps are left
    // out because a hard edge would spoil their soft or ragged sides, and the marching tiles
    // because their filled quarters have to meet without a line. The test goes by words in the
    // name, so a new soft-edged kind has to be added here as well.
    if (!has(look, "forcefield") && !has(look, "waterfall") && !has(look, "stream") && !has(look, "portal")
        && !has(look, "teleport") && !has(look, "aura") && !has(look, "gas") && !has(look, "marching"))
        c.outline();
}

} // namespace art
