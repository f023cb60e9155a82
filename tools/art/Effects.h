// Effects, projectiles, particles
#pragma once

#include "Figures.h"
#include "Icons.h"
#include "ThingCell.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace art {

inline void effect(Cell& k, const std::string& look)
{
    Canvas& c = k.c;
    const float w = static_cast<float>(k.w), h = static_cast<float>(k.h),
                t = k.n > 1 ? static_cast<float>(k.f) / static_cast<float>(k.n - 1) : 0.5f;
    const float cx = w * 0.5f, cy = h * 0.5f, r = std::min(w, h) * 0.5f;
    Rgba col = rgb(255, 170, 60);
    if (has(look, "frost") || has(look, "ice"))
        col = rgb(150, 220, 255);
    else if (has(look, "holy") || has(look, "heal") || has(look, "god"))
        col = rgb(255, 240, 150);
    else if (has(look, "lightning") || has(look, "shock"))
        col = rgb(170, 200, 255);
    else if (has(look, "punch") || has(look, "slash"))
        col = rgb(255, 255, 255);
    else if (has(look, "cast_target") || has(look, "meteor"))
        col = rgb(255, 80, 60);
    const int fade = static_cast<int>(255 * (1 - 0.7f * t));
    if (look == "lightning-ball") {
        // a ball of lightning: a blue halo, a white-hot core and jagged arcs thrown out of it, new ones each frame
        c.softDisc(cx, cy, r * 0.95f, withAlpha(rgb(90, 140, 255), 150));
        c.softDisc(cx, cy, r * 0.55f, withAlpha(rgb(190, 215, 255), 230));
        for (int arc = 0; arc < 4; ++arc) {
            float a = arc * PI / 2 + k.f * 0.9f + std::sin(k.f * 2.3f + arc) * 0.5f;
            float px = cx, py = cy;
            for (int seg = 1; seg <= 4; ++seg) {
                a += std::sin(k.f * 1.7f + arc * 3.1f + seg * 2.3f) * 0.7f;
                const float d = r * (0.25f + 0.17f * seg);
                const float nx = cx + std::cos(a) * d, ny = cy + std::sin(a) * d;
                c.line(px, py, nx, ny, seg < 3 ? rgb(255, 255, 255) : rgb(170, 205, 255));
                px = nx, py = ny;
            }
        }
        c.disc(cx, cy, r * 0.22f, rgb(255, 255, 255));
    } else if (look == "healball") {
        // a ball of healing light: a green glow round a white cross that pulses
        const float pulse = 0.85f + 0.15f * std::sin(t * 2 * PI);
        c.softDisc(cx, cy, r * 0.95f * pulse, withAlpha(rgb(110, 240, 130), 200));
        c.disc(cx, cy, r * 0.45f, withAlpha(rgb(200, 255, 200), 230));
        const int arm = std::max(2, static_cast<int>(r * 0.55f)), thick = std::max(1, static_cast<int>(r * 0.2f));
        c.rect(static_cast<int>(cx) - arm, static_cast<int>(cy) - thick / 2, 2 * arm, thick + 1, rgb(255, 255, 255));
        c.rect(static_cast<int>(cx) - thick / 2, static_cast<int>(cy) - arm, thick + 1, 2 * arm, rgb(255, 255, 255));
    } else if (look == "explosion1") {
        // a blast seen from the side, standing on the ground: a white flash, a ball of fire that swells and
        // reddens, and dark smoke rising out of it at the end
        const float rr = r * (0.45f + 0.5f * t);
        const float by = h - rr - 1; // the ball stands on the frame's bottom
        if (t < 0.9f)
            c.softDisc(cx, by, rr * 1.15f, withAlpha(rgb(255, 120, 30), static_cast<int>(230 * (1 - t * 0.6f))));
        c.disc(cx, by, rr * (0.8f - 0.35f * t), mix(rgb(255, 240, 170), rgb(230, 70, 20), t));
        for (int i = 0; i < 5; ++i) { // tongues of fire round the ball
            const float a = i * 2 * PI / 5 + t;
            c.disc(cx + std::cos(a) * rr * 0.7f, by + std::sin(a) * rr * 0.6f, rr * 0.3f,
                withAlpha(mix(rgb(255, 200, 60), rgb(200, 50, 20), t), 220));
        }
        if (t > 0.3f) // smoke
            for (int i = 0; i < 3; ++i)
                c.softDisc(cx + (i - 1) * rr * 0.5f, by - rr * (0.4f + t * 0.5f), rr * 0.45f,
                    withAlpha(rgb(70, 60, 60), static_cast<int>(200 * (t - 0.3f))));
        if (k.f == 0)
            c.softDisc(cx, by, rr * 0.6f, withAlpha(rgb(255, 255, 255), 255));
    } else if (has(look, "frost_nova")) {
        // a burst of frost: a pale icy haze inside, a ring of crystal spikes pointing outwards that grows and
        // thins, and glints between the spikes
        const float rr = r * (0.25f + 0.7f * t);
        c.softDisc(cx, cy, rr, withAlpha(rgb(200, 235, 255), static_cast<int>(110 * (1 - 0.6f * t))));
        c.ring(cx, cy, rr, std::max(1.5f, r * 0.06f * (1.2f - t)), withAlpha(rgb(120, 200, 255), fade));
        for (int i = 0; i < 12; ++i) {
            const float a = i * PI / 6 + t * 0.3f;
            const float len = r * (i % 2 ? 0.12f : 0.2f) * (1.1f - 0.5f * t);
            const float bx = cx + std::cos(a) * rr, by = cy + std::sin(a) * rr;
            const float nx = -std::sin(a), ny = std::cos(a), wide = std::max(1.5f, r * 0.035f);
            c.triangle(bx + nx * wide, by + ny * wide, bx - nx * wide, by - ny * wide, bx + std::cos(a) * len,
                by + std::sin(a) * len, withAlpha(i % 2 ? rgb(170, 225, 255) : rgb(235, 250, 255), fade));
            const float ga = a + PI / 12;
            c.set(static_cast<int>(cx + std::cos(ga) * rr * 0.8f), static_cast<int>(cy + std::sin(ga) * rr * 0.8f),
                withAlpha(rgb(255, 255, 255), fade));
        }
    } else if (has(look, "holy_nova")) {
        // a circle of holy light: a warm golden ring with rays thrown outwards and small crosses of light inside
        const float rr = r * (0.25f + 0.7f * t);
        c.softDisc(cx, cy, rr, withAlpha(rgb(255, 245, 200), static_cast<int>(90 * (1 - 0.6f * t))));
        c.ring(cx, cy, rr, std::max(2.0f, r * 0.05f), withAlpha(rgb(255, 210, 90), fade));
        c.ring(cx, cy, rr - std::max(2.0f, r * 0.05f), 1, withAlpha(rgb(255, 250, 220), fade));
        for (int i = 0; i < 8; ++i) {
            const float a = i * PI / 4 + PI / 8;
            c.line(cx + std::cos(a) * rr, cy + std::sin(a) * rr, cx + std::cos(a) * (rr + r * 0.12f),
                cy + std::sin(a) * (rr + r * 0.12f), withAlpha(rgb(255, 230, 140), fade), 2);
        }
        for (int i = 0; i < 6; ++i) {
            const float a = i * PI / 3 + t * 1.5f;
            const int px = static_cast<int>(cx + std::cos(a) * rr * 0.55f), py = static_cast<int>(cy + std::sin(a) * rr * 0.55f);
            const Rgba glint = withAlpha(rgb(255, 255, 235), fade);
            c.rect(px - 2, py, 5, 1, glint);
            c.rect(px, py - 2, 1, 5, glint);
        }
    } else if (has(look, "shockwave")) {
        // a wave of force rolling along the ground: a crescent of dust and air standing on the frame's bottom,
        // tall at first and flattening as it spends itself
        const float top = h * (0.15f + 0.5f * t), base = h - 1;
        for (int i = 0; i < 3; ++i) {
            const float lean = (i - 1) * w * 0.12f;
            c.ellipse(cx + lean, base - (base - top) * 0.5f, w * (0.12f - 0.02f * i), (base - top) * 0.5f,
                withAlpha(i == 1 ? rgb(235, 245, 255) : rgb(170, 200, 255), fade - 40 * i));
        }
        c.ellipse(cx, base - 1, w * 0.42f, h * 0.06f + 1, withAlpha(rgb(150, 130, 110), fade));
        c.line(cx - w * 0.3f, base - 2, cx + w * 0.3f, base - 2, withAlpha(rgb(255, 255, 255), fade));
    } else if (has(look, "nova") || has(look, "explosion")) {
        c.ring(cx, cy, r * (0.2f + 0.78f * t), std::max(2.0f, r * 0.25f * (1 - t)), withAlpha(col, fade));
        if (has(look, "explosion"))
            c.softDisc(cx, cy, r * (0.9f - 0.6f * t), withAlpha(rgb(255, 230, 150), fade));
    } else if (has(look, "slash")) {
        for (int i = 0; i < 5; ++i) {
            const float a = -1.2f + (t * 2.4f) + i * 0.12f;
            c.line(cx, cy, cx + std::cos(a) * r * 0.95f, cy + std::sin(a) * r * 0.95f, withAlpha(col, 255 - i * 40));
        }
    } else if (has(look, "firewave")) {
        for (int i = 0; i < 4; ++i)
            c.triangle(w * 0.2f + i * w * 0.15f, h, w * 0.4f + i * w * 0.15f, h,
                w * 0.3f + i * w * 0.15f + std::sin(t * 6 + i) * 3, h * (0.2f + 0.15f * ((i + k.f) % 3)),
                withAlpha(i % 2 ? rgb(255, 200, 60) : rgb(255, 110, 30), 230));
    } else if (has(look, "god-sword")) {
        // a giant sword of light thrust to the right: golden hilt and guard at the left, a long blade of pale
        // gold with a white edge tapering to its point, in a soft halo; a glint runs down the blade over the frames
        const float guard = w * 0.16f, tip = w - 2.f, half = h * 0.2f;
        c.softDisc(w * 0.55f, cy, h * 0.5f, withAlpha(rgb(255, 240, 170), 70));
        c.triangle(guard, cy - half, guard, cy + half, tip, cy, rgb(255, 236, 160));
        c.triangle(guard, cy - half * 0.35f, guard, cy + half * 0.35f, tip - 4.f, cy, rgb(255, 252, 230));
        c.line(guard, cy - half, tip, cy, rgb(255, 255, 255));
        c.rect(2, static_cast<int>(cy - 1), static_cast<int>(guard) - 4, 3, rgb(150, 95, 40)); // the grip
        c.disc(2.f, cy, 2.5f, rgb(230, 180, 60)); // the pommel
        c.rect(static_cast<int>(guard) - 3, static_cast<int>(cy - h * 0.38f), 3, static_cast<int>(h * 0.76f),
            rgb(235, 185, 60)); // the guard
        c.rect(static_cast<int>(guard) - 2, static_cast<int>(cy - h * 0.38f), 1, static_cast<int>(h * 0.76f),
            rgb(255, 235, 150));
        const float gx = guard + (tip - guard) * (0.15f + 0.7f * t);
        c.softDisc(gx, cy - half * 0.3f, 3.f, withAlpha(rgb(255, 255, 255), 230));
    } else if (has(look, "cast_target") || has(look, "meteor")) {
        c.ring(cx, cy, r * 0.9f, 1, col);
        c.line(cx - r, cy, cx + r, cy, col);
        c.line(cx, cy - r, cx, cy + r, col);
    } else {
        for (int i = 0; i < 3; ++i)
            c.softDisc(cx + std::cos(t * 6 + i * 2.1f) * r * 0.3f, cy + std::sin(t * 6 + i * 2.1f) * r * 0.3f, r * 0.5f,
                withAlpha(col, 200));
        c.disc(cx, cy, r * 0.25f, rgb(255, 255, 255));
    }
}

inline void projectile(Cell& k, const std::string& look)
{
    Canvas& c = k.c;
    const float w = static_cast<float>(k.w), h = static_cast<float>(k.h), ph = 2 * PI * k.t();
    const float cx = w * 0.5f, cy = h * 0.5f, r = std::min(w, h) * 0.5f;
    Rgba a = rgb(255, 150, 40), b = rgb(255, 240, 140);
    if (has(look, "blue") || has(look, "ice") || has(look, "spacer"))
        a = rgb(80, 160, 255), b = rgb(200, 240, 255);
    else if (has(look, "magic") || has(look, "wave") || has(look, "spirit") || has(look, "projectile_"))
        a = rgb(190, 90, 255), b = rgb(240, 200, 255);
    else if (has(look, "poison") || has(look, "seed") || has(look, "spitball") || has(look, "gore"))
        a = rgb(110, 190, 60), b = rgb(210, 250, 140);
    if (look == "ice-shard") {
        // a spike of ice standing on its foot (the image turns about a point near its bottom): pale facets, a
        // darker side, a bright edge, and a glint that climbs it over the frames
        const float foot = h * 0.8f, top = 1.f, half = w * 0.22f;
        c.triangle(cx - half, foot, cx + half, foot, cx, top, rgb(150, 205, 245));
        c.triangle(cx, foot, cx + half, foot, cx, top, rgb(105, 165, 225));
        c.line(cx - half + 1, foot - 1, cx, top, rgb(230, 248, 255));
        c.rect(static_cast<int>(cx - half), static_cast<int>(foot), static_cast<int>(2 * half) + 1, 1, rgb(80, 130, 200));
        const float gy = foot - (foot - top) * (0.2f + 0.6f * k.t());
        c.set(static_cast<int>(cx - 1), static_cast<int>(gy), rgb(255, 255, 255));
        c.outline(rgb(40, 70, 120));
        return;
    }
    if (look == "magic-rod") {
        // a spark of magic flying right: a white-hot head in violet light and a tail that flickers behind it
        c.softDisc(cx + r * 0.3f, cy, r * 0.75f, withAlpha(a, 200));
        c.line(1, cy + std::sin(ph) * 0.6f, cx, cy, withAlpha(b, 170));
        c.disc(cx + r * 0.3f, cy, r * 0.35f, rgb(255, 255, 255));
        return;
    }
    if (look == "spacer-rod") {
        // an orb of bound space: a blue ring round a white core, a glint turning on the ring
        c.softDisc(cx, cy, r * 0.95f, withAlpha(a, 170));
        c.ring(cx, cy, r * 0.7f, 1, b);
        c.disc(cx, cy, r * 0.3f, rgb(255, 255, 255));
        c.set(static_cast<int>(cx + std::cos(ph) * r * 0.7f), static_cast<int>(cy + std::sin(ph) * r * 0.7f),
            rgb(255, 255, 255));
        return;
    }
    if (look == "wave-rod") {
        // a standing wave of light moving right: a tall bright crescent with a fainter one behind it, in a haze
        c.softDisc(cx, cy, r * 0.8f, withAlpha(a, 90));
        for (int i = 0; i < 2; ++i) {
            const float x0 = cx + r * 0.25f - i * r * 0.45f;
            const Rgba col = i == 0 ? rgb(255, 255, 255) : withAlpha(b, 150);
            for (int y = 1; y < static_cast<int>(h) - 1; ++y) {
                const float v = (y - cy) / (h * 0.45f);
                const float bend = (1.f - v * v) * r * 0.45f + std::sin(ph + y * 0.6f) * 0.5f;
                c.set(static_cast<int>(x0 + bend), y, col);
                c.blend(static_cast<int>(x0 + bend) - 1, y, withAlpha(a, 160));
            }
        }
        return;
    }
    const bool shaft = has(look, "dart") || has(look, "arrow") || has(look, "needle") || has(look, "feather")
        || has(look, "laser") || has(look, "bone") || has(look, "grapple") || has(look, "rod") || has(look, "shard");
    if (has(look, "large_arrow")) {
        // one long heavy arrow across the whole image: fletching, shaft, broad iron head
        const float len = w - 2;
        c.line(1, cy, len - 6, cy, rgb(120, 85, 50), 2);
        c.line(1, cy - 1, len - 6, cy - 1, rgb(165, 125, 80));
        c.triangle(len - 7, cy - 2.5f, len - 7, cy + 2.5f, len + 1, cy, rgb(175, 180, 195));
        c.line(len - 6, cy, len, cy, rgb(225, 230, 240));
        for (int i = 0; i < 3; ++i) // feathers
            c.line(2.f + i * 2.f, cy - 2.f, 5.f + i * 2.f, cy, i % 2 ? rgb(220, 60, 50) : rgb(240, 235, 220));
        c.outline();
        return;
    }
    if (has(look, "bomb-dart")) {
        // a dart carrying a small black charge behind its point, its fuse sparking
        c.line(cx - r * 0.85f, cy, cx + r * 0.1f, cy, rgb(150, 110, 70));
        c.line(cx - r * 0.85f, cy - 1, cx - r * 0.55f, cy, rgb(230, 60, 40));
        c.disc(cx + r * 0.3f, cy, r * 0.3f, rgb(40, 40, 50));
        c.set(static_cast<int>(cx + r * 0.22f), static_cast<int>(cy - r * 0.12f), rgb(120, 120, 140));
        c.triangle(cx + r * 0.55f, cy - 1.5f, cx + r * 0.55f, cy + 1.5f, cx + r * 0.95f, cy, rgb(200, 205, 215));
        if (k.f % 2)
            c.disc(cx + r * 0.3f, cy - r * 0.45f, 1.2f, rgb(255, 210, 70));
        else
            c.set(static_cast<int>(cx + r * 0.35f), static_cast<int>(cy - r * 0.4f), rgb(255, 120, 40));
        c.outline();
        return;
    }
    if (has(look, "needle")) {
        // a thin silver needle: no fletching, a bright point and a dark eye
        c.line(cx - r * 0.9f, cy, cx + r * 0.8f, cy, rgb(185, 190, 205));
        c.set(static_cast<int>(cx + r * 0.8f), static_cast<int>(cy), rgb(250, 250, 255));
        c.set(static_cast<int>(cx - r * 0.7f), static_cast<int>(cy), rgb(60, 60, 75));
        c.set(static_cast<int>(cx), static_cast<int>(cy), rgb(225, 228, 240));
        c.set(static_cast<int>(cx - r * 0.35f), static_cast<int>(cy), rgb(140, 145, 160));
        return;
    }
    if (has(look, "feather")) {
        // a curved vane with a quill down its middle, barbs in two tones
        for (int i = -4; i <= 4; ++i) {
            const float px = cx + i * r * 0.15f, bow = std::cos(i * 0.3f) * r * 0.35f;
            c.line(px, cy, px - r * 0.15f, cy - bow, i % 2 ? rgb(200, 170, 210) : rgb(235, 215, 240));
            c.line(px, cy, px - r * 0.15f, cy + bow * 0.8f, i % 2 ? rgb(170, 140, 190) : rgb(215, 195, 225));
        }
        c.line(cx - r * 0.8f, cy, cx + r * 0.75f, cy, rgb(120, 95, 130));
        c.outline(rgb(60, 40, 70));
        return;
    }
    if (has(look, "seed")) {
        // a brown seed with a green shoot breaking out of its tip
        c.ellipse(cx, cy + r * 0.1f, r * 0.45f, r * 0.3f, rgb(140, 95, 50));
        c.ellipse(cx - r * 0.1f, cy, r * 0.25f, r * 0.15f, rgb(185, 135, 80));
        c.line(cx + r * 0.35f, cy, cx + r * 0.6f, cy - r * 0.35f, rgb(90, 180, 70));
        c.set(static_cast<int>(cx + r * 0.65f), static_cast<int>(cy - r * 0.4f), rgb(170, 230, 120));
        c.outline();
        return;
    }
    if (has(look, "bone_cloud")) {
        // a drifting puff of bone dust with splinters turning in it
        for (int i = 0; i < 4; ++i)
            c.softDisc(cx + std::cos(ph + i * 1.6f) * r * 0.35f, cy + std::sin(ph + i * 1.6f) * r * 0.25f, r * 0.45f,
                withAlpha(rgb(215, 210, 195), 140));
        for (int i = 0; i < 3; ++i) {
            const float a = ph * 2 + i * 2.1f;
            c.line(cx + std::cos(a) * r * 0.5f, cy + std::sin(a) * r * 0.5f, cx + std::cos(a) * r * 0.2f,
                cy + std::sin(a) * r * 0.2f, rgb(245, 240, 225));
        }
        c.disc(cx, cy, r * 0.12f, rgb(150, 140, 120));
        return;
    }
    if (has(look, "gore")) {
        // a lump of red flesh, wet highlights and dripping bits
        c.disc(cx, cy, r * 0.5f, rgb(140, 20, 30));
        c.disc(cx - r * 0.15f, cy - r * 0.1f, r * 0.3f, rgb(190, 40, 45));
        c.disc(cx + r * 0.25f, cy + r * 0.2f, r * 0.15f, rgb(100, 10, 20));
        c.set(static_cast<int>(cx - r * 0.25f), static_cast<int>(cy - r * 0.25f), rgb(255, 160, 160));
        c.line(cx, cy + r * 0.5f, cx + std::sin(ph) * 1.5f, cy + r * 0.8f, rgb(120, 15, 25));
        c.outline();
        return;
    }
    if (has(look, "explosionball")) {
        // a red-hot ball ringed by sparks about to burst
        c.disc(cx, cy, r * 0.4f, rgb(200, 40, 20));
        c.disc(cx, cy, r * 0.22f, rgb(255, 200, 90));
        for (int i = 0; i < 6; ++i) {
            const float a = ph + i * PI / 3;
            c.line(cx + std::cos(a) * r * 0.5f, cy + std::sin(a) * r * 0.5f, cx + std::cos(a) * r * 0.8f,
                cy + std::sin(a) * r * 0.8f, i % 2 ? rgb(255, 230, 120) : rgb(255, 120, 40));
        }
        return;
    }
    if (has(look, "projectile_2"))
        a = rgb(230, 190, 50), b = rgb(255, 245, 190); // the second familiar shoots gold
    if (has(look, "grapple")) {
        if (k.f == 0)
            c.ring(cx, cy, r * 0.35f, 1, has(look, "plant") ? rgb(70, 140, 60) : rgb(150, 155, 170)),
                c.set(static_cast<int>(cx - r * 0.2f), static_cast<int>(cy - r * 0.3f), rgb(230, 232, 240)),
                c.set(static_cast<int>(cx + r * 0.2f), static_cast<int>(cy + r * 0.2f), rgb(60, 60, 72));
        else
            c.line(cx - r * 0.6f, cy, cx + r * 0.6f, cy, rgb(150, 155, 170), 2),
                c.line(cx + r * 0.6f, cy, cx + r * 0.2f, cy - r * 0.5f, rgb(200, 205, 220)),
                c.line(cx + r * 0.6f, cy, cx + r * 0.2f, cy + r * 0.5f, rgb(200, 205, 220));
    } else if (has(look, "bomb") || has(look, "explosives")) {
        c.disc(cx, cy + r * 0.2f, r * 0.55f, rgb(50, 50, 60));
        c.line(cx, cy - r * 0.3f, cx + r * 0.3f, cy - r * 0.7f, rgb(150, 110, 60));
        if (k.f % 2)
            c.disc(cx + r * 0.35f, cy - r * 0.75f, 1.5f, rgb(255, 220, 80));
    } else if (has(look, "bone")) {
        const float a0 = ph;
        c.limb(cx - std::cos(a0) * r * 0.6f, cy - std::sin(a0) * r * 0.6f, cx + std::cos(a0) * r * 0.6f,
            cy + std::sin(a0) * r * 0.6f, 0.8f, rgb(235, 230, 210));
        for (int e2 = -1; e2 <= 1; e2 += 2) { // the knobs at both ends
            c.disc(cx + e2 * std::cos(a0) * r * 0.7f, cy + e2 * std::sin(a0) * r * 0.7f, 1.3f, rgb(200, 192, 170));
            c.set(static_cast<int>(cx + e2 * std::cos(a0) * r * 0.7f), static_cast<int>(cy + e2 * std::sin(a0) * r * 0.7f),
                rgb(150, 140, 120));
        }
    } else if (shaft) {
        const Rgba body = has(look, "laser") ? b : has(look, "feather") ? rgb(220, 200, 230) : rgb(150, 110, 70);
        c.line(cx - r * 0.8f, cy, cx + r * 0.6f, cy, body, has(look, "large") ? 2 : 1);
        c.triangle(cx + r * 0.4f, cy - 2, cx + r * 0.4f, cy + 2, cx + r * 0.9f, cy,
            has(look, "magic") ? b : rgb(200, 205, 215));
        c.line(cx - r * 0.8f, cy - 1, cx - r * 0.5f, cy, a);
    } else if (has(look, "shield")) {
        c.softDisc(cx, cy, r * 0.85f, withAlpha(a, 90));
        c.ring(cx, cy, r * 0.9f, 1.5f, withAlpha(b, 200));
    } else if (has(look, "web")) { // a ball of silk wound around
        c.disc(cx, cy, r * 0.8f, rgb(235, 235, 240));
        c.disc(cx + r * 0.15f, cy + r * 0.15f, r * 0.55f, rgb(200, 200, 212));
        c.line(cx - r * 0.7f, cy - r * 0.2f + std::sin(ph), cx + r * 0.7f, cy + r * 0.3f, rgb(170, 170, 186));
        c.set(static_cast<int>(cx - r * 0.3f), static_cast<int>(cy - r * 0.4f), rgb(255, 255, 255));
    } else {
        // round projectile: a hot core with a short trail that flickers
        c.softDisc(cx - r * 0.35f, cy, r * 0.6f, withAlpha(a, 150));
        c.disc(cx + std::sin(ph) * 0.4f, cy, r * 0.5f, a);
        c.disc(cx + r * 0.1f, cy - r * 0.1f, r * 0.25f, b);
    }
    if (!has(look, "shield") && !has(look, "blue_fire") && !has(look, "fire"))
        c.outline();
}

// particles.png: 4 cells per kind; each kind its own colour and shape, the 4 cells shrink like a fading spark.
inline void particle(Cell& k)
{
    Canvas& c = k.c;
    const int kind = k.f / 4, step = k.f % 4;
    const Rgba col = hsv(kind * 47.0f, kind % 3 == 0 ? 0.15f : 0.7f, 1.0f);
    const float r = 5.0f - step * 1.1f;
    switch (kind % 4) {
    case 0:
        c.disc(8, 8, r, col);
        break;
    case 1:
        c.rect(static_cast<int>(8 - r / 2), static_cast<int>(8 - r / 2), static_cast<int>(r + 1),
            static_cast<int>(r + 1), col);
        break;
    case 2:
        c.softDisc(8, 8, r + 2, col);
        break;
    default:
        c.rect(8, static_cast<int>(8 - r), 1, static_cast<int>(r * 2 + 1), col),
            c.rect(static_cast<int>(8 - r), 8, static_cast<int>(r * 2 + 1), 1, col);
        break;
    }
}

} // namespace art
