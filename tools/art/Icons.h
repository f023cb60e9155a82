// The small interface icons: one pictogram per cell of the status, skill tree, skill, background, minimap, rune
// orb and class sheets. Each cell is a picture of what it stands for (a flame for burning, a skull for dead, a
// paw for the animal tree), drawn on a 16-unit grid scaled to its cell, finished with the icon shading and set
// on a backing that tells the kind of sheet (a rounded plate for states, red-rimmed when the state harms its
// bearer; a disc for skills and skill trees; a plaque for backgrounds).
#pragma once

#include "Canvas.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace art::icons {

constexpr float DEG = 3.14159265f / 180.0f;

using Pt = std::pair<float, float>;

// Fills a polygon (even-odd rule) given in pixels: a pixel is in when its centre is.
inline void fillPoly(Canvas& c, const std::vector<Pt>& pts, Rgba col)
{
    if (pts.size() < 3)
        return;
    float y0 = pts[0].second, y1 = y0;
    for (const Pt& q : pts)
        y0 = std::min(y0, q.second), y1 = std::max(y1, q.second);
    std::vector<float> xs;
    for (int j = static_cast<int>(std::floor(y0)); j <= static_cast<int>(std::ceil(y1)); ++j) {
        const float py = static_cast<float>(j) + 0.5f;
        xs.clear();
        for (size_t i = 0; i < pts.size(); ++i) {
            const Pt a = pts[i], b = pts[(i + 1) % pts.size()];
            if ((a.second <= py) != (b.second <= py))
                xs.push_back(a.first + (py - a.second) / (b.second - a.second) * (b.first - a.first));
        }
        std::sort(xs.begin(), xs.end());
        for (size_t i = 0; i + 1 < xs.size(); i += 2)
            for (int x = static_cast<int>(std::ceil(xs[i] - 0.5f)); static_cast<float>(x) + 0.5f < xs[i + 1]; ++x)
                c.set(x, j, col);
    }
}

// Draws on the 16-unit grid of a pictogram: the unit point (u, v) lies at pixel (x + u s, y + v s).
struct Pen {
    Canvas& c;
    float x = 0, y = 0, s = 1;

    float px(float u) const { return x + u * s; }
    float py(float v) const { return y + v * s; }
    void poly(std::initializer_list<Pt> pts, Rgba col) const { polyOf(std::vector<Pt>(pts), col); }
    void polyOf(const std::vector<Pt>& pts, Rgba col) const
    {
        std::vector<Pt> q;
        for (const Pt& p : pts)
            q.push_back({ px(p.first), py(p.second) });
        fillPoly(c, q, col);
    }
    void rect(float u, float v, float w, float h, Rgba col) const
    {
        poly({ { u, v }, { u + w, v }, { u + w, v + h }, { u, v + h } }, col);
    }
    void disc(float u, float v, float r, Rgba col) const { c.disc(px(u), py(v), r * s, col); }
    void ellipse(float u, float v, float rx, float ry, Rgba col) const { c.ellipse(px(u), py(v), rx * s, ry * s, col); }
    void ring(float u, float v, float r, float t, Rgba col) const
    {
        c.ring(px(u), py(v), r * s, std::max(1.0f, t * s), col);
    }
    void dot(float u, float v, Rgba col) const
    {
        c.set(static_cast<int>(std::floor(px(u))), static_cast<int>(std::floor(py(v))), col);
    }
    // A straight stroke wd units wide; thinner than a pixel and a half it is a plain line.
    void bar(float u0, float v0, float u1, float v1, float wd, Rgba col) const
    {
        const float dx = u1 - u0, dy = v1 - v0, len = std::hypot(dx, dy);
        if (wd * s < 1.5f || len <= 0) {
            c.line(px(u0), py(v0), px(u1), py(v1), col);
            return;
        }
        const float nx = -dy / len * wd / 2, ny = dx / len * wd / 2;
        poly({ { u0 + nx, v0 + ny }, { u1 + nx, v1 + ny }, { u1 - nx, v1 - ny }, { u0 - nx, v0 - ny } }, col);
    }
    // A stroke through several points.
    void path(std::initializer_list<Pt> pts, float wd, Rgba col) const
    {
        const std::vector<Pt> v(pts);
        for (size_t i = 0; i + 1 < v.size(); ++i)
            bar(v[i].first, v[i].second, v[i + 1].first, v[i + 1].second, wd, col);
    }
    // Part of a ring t units thick, from angle a0 to a1 in degrees (0 to the right, 90 down).
    void arc(float u, float v, float r, float t, float a0, float a1, Rgba col) const
    {
        const float cx = px(u), cy = py(v), ro = r * s, ri = ro - std::max(1.0f, t * s);
        for (int j = static_cast<int>(std::floor(cy - ro - 1)); j <= static_cast<int>(std::ceil(cy + ro + 1)); ++j)
            for (int i = static_cast<int>(std::floor(cx - ro - 1)); i <= static_cast<int>(std::ceil(cx + ro + 1));
                 ++i) {
                const float dx = static_cast<float>(i) + 0.5f - cx, dy = static_cast<float>(j) + 0.5f - cy;
                const float d = std::hypot(dx, dy);
                if (d > ro || d < ri)
                    continue;
                float a = std::atan2(dy, dx) / DEG - a0;
                a = std::fmod(std::fmod(a, 360.0f) + 360.0f, 360.0f);
                if (a <= a1 - a0)
                    c.set(i, j, col);
            }
    }
    // A star of n points (the first one up), inner radius ri.
    void star(float u, float v, float r, float ri, int n, Rgba col, float turn = 0) const
    {
        std::vector<Pt> pts;
        for (int i = 0; i < 2 * n; ++i) {
            const float a = (-90.0f + turn + 180.0f * static_cast<float>(i) / static_cast<float>(n)) * DEG;
            const float rr = i % 2 ? ri : r;
            pts.push_back({ u + std::cos(a) * rr, v + std::sin(a) * rr });
        }
        polyOf(pts, col);
    }
    // A four-pointed glint.
    void spark(float u, float v, float r, Rgba col) const { star(u, v, r, r * 0.3f, 4, col); }
};

// ---------------------------------------------------------------------------------------------------------
// Pieces the pictograms share, on the 16-unit grid.

inline void flame(const Pen& p, float cx, float by, float h, Rgba outer, Rgba mid, Rgba inner)
{
    const Rgba cols[3] = { outer, mid, inner };
    for (int i = 0; i < 3; ++i) {
        const float k = 1.0f - 0.3f * static_cast<float>(i), hh = h * k, r = hh * 0.31f, cy = by - r;
        p.disc(cx, cy, r, cols[i]);
        p.poly({ { cx - r, cy + 0.2f }, { cx - r * 0.45f, by - hh * 0.72f }, { cx + r * 0.2f, by - hh },
                   { cx + r * 0.6f, by - hh * 0.62f }, { cx + r, cy + 0.2f } },
            cols[i]);
        if (i == 0) // a lick of flame on the left
            p.poly({ { cx - r, cy }, { cx - r * 1.25f, by - hh * 0.8f }, { cx - r * 0.1f, cy - r * 0.6f } }, cols[i]);
    }
}

inline void heart(const Pen& p, float cx, float cy, float r, Rgba col)
{
    p.disc(cx - r * 0.48f, cy - r * 0.28f, r * 0.56f, col);
    p.disc(cx + r * 0.48f, cy - r * 0.28f, r * 0.56f, col);
    p.poly({ { cx - r * 1.02f, cy - r * 0.15f }, { cx + r * 1.02f, cy - r * 0.15f }, { cx, cy + r * 0.95f } }, col);
}

inline void drop(const Pen& p, float cx, float cy, float r, Rgba col)
{
    p.disc(cx, cy + r * 0.3f, r * 0.7f, col);
    p.poly({ { cx - r * 0.67f, cy + r * 0.15f }, { cx, cy - r }, { cx + r * 0.67f, cy + r * 0.15f } }, col);
}

inline void snowflake(const Pen& p, float cx, float cy, float r, Rgba col, float wd = 1)
{
    for (int i = 0; i < 3; ++i) {
        const float a = (90.0f + 60.0f * static_cast<float>(i)) * DEG, dx = std::cos(a) * r, dy = std::sin(a) * r;
        p.bar(cx - dx, cy - dy, cx + dx, cy + dy, wd, col);
    }
    if (r * p.s >= 4.5f) // the little forks at the arm ends
        for (int i = 0; i < 6; ++i) {
            const float a = (90.0f + 60.0f * static_cast<float>(i)) * DEG;
            const float ex = cx + std::cos(a) * r * 0.62f, ey = cy + std::sin(a) * r * 0.62f;
            for (int sgn = -1; sgn <= 1; sgn += 2) {
                const float b = a + static_cast<float>(sgn) * 45.0f * DEG;
                p.bar(ex, ey, ex + std::cos(b) * r * 0.32f, ey + std::sin(b) * r * 0.32f, wd * 0.8f, col);
            }
        }
}

inline void bolt(const Pen& p, float cx, float cy, float h, Rgba col)
{
    p.poly(
        { { cx + 0.2f * h, cy - 0.5f * h }, { cx - 0.28f * h, cy + 0.06f * h }, { cx - 0.02f * h, cy + 0.06f * h },
            { cx - 0.2f * h, cy + 0.5f * h }, { cx + 0.28f * h, cy - 0.08f * h }, { cx + 0.02f * h, cy - 0.08f * h } },
        col);
}

// A sword from its pommel (u0, v0) to its tip (u1, v1), the blade wd wide.
inline void sword(const Pen& p, float u0, float v0, float u1, float v1, float wd, Rgba blade, Rgba guard, Rgba grip,
    float hilt = 0.28f)
{
    const float dx = u1 - u0, dy = v1 - v0, len = std::hypot(dx, dy);
    const float ux = dx / len, uy = dy / len, nx = -uy * wd / 2, ny = ux * wd / 2;
    const float gx = u0 + ux * len * hilt, gy = v0 + uy * len * hilt;
    const float sx = u1 - ux * wd * 1.2f, sy = v1 - uy * wd * 1.2f;
    p.poly(
        { { gx + nx, gy + ny }, { sx + nx, sy + ny }, { u1, v1 }, { sx - nx, sy - ny }, { gx - nx, gy - ny } }, blade);
    p.bar(u0 + ux * 0.8f, v0 + uy * 0.8f, gx, gy, std::max(1.0f, wd * 0.7f), grip);
    p.bar(gx - nx * 3.2f, gy - ny * 3.2f, gx + nx * 3.2f, gy + ny * 3.2f, std::max(1.2f, wd * 0.8f), guard);
    p.disc(u0 + ux * 0.7f, v0 + uy * 0.7f, std::max(0.8f, wd * 0.6f), guard);
}

// A heater shield: top edge from cx - w/2 to cx + w/2 at top, point at top + h.
inline void shield(const Pen& p, float cx, float top, float w, float h, Rgba col)
{
    p.poly(
        { { cx - w / 2, top }, { cx + w / 2, top }, { cx + w / 2, top + h * 0.45f }, { cx + w * 0.3f, top + h * 0.8f },
            { cx, top + h }, { cx - w * 0.3f, top + h * 0.8f }, { cx - w / 2, top + h * 0.45f } },
        col);
}

inline void skull(const Pen& p, float cx, float cy, float r, Rgba bone, Rgba hole)
{
    p.disc(cx, cy - r * 0.15f, r * 0.85f, bone);
    p.rect(cx - r * 0.5f, cy + r * 0.3f, r, r * 0.6f, bone);
    p.disc(cx - r * 0.36f, cy, r * 0.25f, hole);
    p.disc(cx + r * 0.36f, cy, r * 0.25f, hole);
    p.poly({ { cx, cy + r * 0.22f }, { cx - r * 0.14f, cy + r * 0.45f }, { cx + r * 0.14f, cy + r * 0.45f } }, hole);
    if (r * p.s >= 4.5f)
        for (int i = -1; i <= 1; i += 2)
            p.bar(cx + static_cast<float>(i) * r * 0.17f, cy + r * 0.66f, cx + static_cast<float>(i) * r * 0.17f,
                cy + r * 0.9f, 0.5f, hole);
}

// An almond eye, rx wide and ry high, with its iris.
inline void eye(const Pen& p, float cx, float cy, float rx, float ry, Rgba white, Rgba iris, Rgba pupil)
{
    p.poly({ { cx - rx, cy }, { cx - rx * 0.55f, cy - ry * 0.8f }, { cx, cy - ry }, { cx + rx * 0.55f, cy - ry * 0.8f },
               { cx + rx, cy }, { cx + rx * 0.55f, cy + ry * 0.8f }, { cx, cy + ry },
               { cx - rx * 0.55f, cy + ry * 0.8f } },
        white);
    p.disc(cx, cy, ry * 0.8f, iris);
    p.disc(cx, cy, ry * 0.38f, pupil);
}

inline void chevron(const Pen& p, float cx, float cy, float r, Rgba col)
{
    p.poly({ { cx - r * 0.55f, cy - r }, { cx - r * 0.05f, cy - r }, { cx + r * 0.55f, cy }, { cx - r * 0.05f, cy + r },
               { cx - r * 0.55f, cy + r }, { cx + r * 0.02f, cy } },
        col);
}

// A round flask of r around (cx, cy): the liquid in the bowl, a glass neck and a cork.
inline void flask(const Pen& p, float cx, float cy, float r, Rgba liquid, Rgba glass, Rgba cork)
{
    p.rect(cx - r * 0.28f, cy - r * 0.85f, r * 0.56f, r * 0.7f, glass);
    p.rect(cx - r * 0.34f, cy - r * 1.1f, r * 0.68f, r * 0.35f, cork);
    p.disc(cx, cy + r * 0.3f, r * 0.7f, liquid);
    p.disc(cx - r * 0.28f, cy + r * 0.05f, r * 0.17f, mix(liquid, rgb(255, 255, 255), 0.6f));
}

inline void paw(const Pen& p, float cx, float cy, float r, Rgba col)
{
    p.ellipse(cx, cy + r * 0.32f, r * 0.5f, r * 0.4f, col);
    const float toes[4][2] = { { -0.62f, -0.12f }, { -0.22f, -0.52f }, { 0.22f, -0.52f }, { 0.62f, -0.12f } };
    for (const auto& t : toes)
        p.disc(cx + t[0] * r, cy + t[1] * r, r * 0.2f, col);
}

inline void bone(const Pen& p, float u0, float v0, float u1, float v1, float wd, Rgba col)
{
    const float dx = u1 - u0, dy = v1 - v0, len = std::hypot(dx, dy);
    const float nx = -dy / len * wd * 0.55f, ny = dx / len * wd * 0.55f;
    p.bar(u0, v0, u1, v1, wd, col);
    for (const Pt& e : { Pt { u0, v0 }, Pt { u1, v1 } }) {
        p.disc(e.first + nx, e.second + ny, wd * 0.6f, col);
        p.disc(e.first - nx, e.second - ny, wd * 0.6f, col);
    }
}

// A bent arm showing its muscle, the fist up on the left.
inline void flexedArm(const Pen& p, Rgba skin, Rgba band)
{
    p.poly({ { 6, 9.5f }, { 13.5f, 9.5f }, { 13.5f, 13.5f }, { 7, 13.5f }, { 5, 12 } }, skin);
    p.disc(9.8f, 9.2f, 2.6f, skin);
    p.bar(5.7f, 11.5f, 4.6f, 5.5f, 3.6f, skin);
    p.disc(5.0f, 4.4f, 2.3f, skin);
    p.bar(3.0f, 6.6f, 6.6f, 6.6f, 1.2f, band);
}

// A raised fist seen from the front, laid pixel by pixel (12 x 12, one pixel a pixel whatever the cell): four
// curled fingers parted by black creases, so that the light from above rounds each of them, the thumb across
// their lower half and the wrist below. A band, when given, is a strap of metal over the knuckles.
inline void fist(const Pen& p, float u, float v, Rgba skin, Rgba wrist, Rgba band = Rgba {})
{
    static const char* rows[12] = {
        ".ll.ll.ll...",
        "sssksskss.ll",
        "sssksskssksd",
        "sssksskssksd",
        "sssksskssksd",
        "sssksskssksd",
        "kkkkkkkksksd",
        "ttttttttksdd",
        "tttttttksddd",
        ".ddddddddddd",
        "...wwwwww...",
        "...wwwwww...",
    };
    const int x0 = static_cast<int>(std::lround(p.px(u))), y0 = static_cast<int>(std::lround(p.py(v)));
    for (int j = 0; j < 12; ++j)
        for (int i = 0; i < 12; ++i) {
            Rgba col;
            switch (rows[j][i]) {
            case 'l':
                col = mix(skin, rgb(255, 250, 235), 0.3f);
                break;
            case 's':
                col = band.a && (j == 2 || j == 3) ? band : skin;
                break;
            case 't':
                col = mix(skin, rgb(255, 250, 235), 0.12f);
                break;
            case 'd':
                col = mix(skin, rgb(20, 14, 30), 0.25f);
                break;
            case 'w':
                col = wrist;
                break;
            case 'k':
                col = rgb(0, 0, 0);
                break;
            default:
                continue;
            }
            p.c.set(x0 + i, y0 + j, col);
        }
}

inline void ghost(const Pen& p, float cx, float cy, float r, Rgba body, Rgba eyes)
{
    p.disc(cx, cy - r * 0.2f, r * 0.8f, body);
    p.poly({ { cx - r * 0.8f, cy - r * 0.2f }, { cx + r * 0.8f, cy - r * 0.2f }, { cx + r * 0.8f, cy + r },
               { cx + r * 0.4f, cy + r * 0.7f }, { cx, cy + r }, { cx - r * 0.4f, cy + r * 0.7f },
               { cx - r * 0.8f, cy + r } },
        body);
    p.ellipse(cx - r * 0.3f, cy - r * 0.15f, r * 0.15f, r * 0.24f, eyes);
    p.ellipse(cx + r * 0.3f, cy - r * 0.15f, r * 0.15f, r * 0.24f, eyes);
}

inline void demonHead(const Pen& p, float cx, float cy, float r, Rgba skin, Rgba horn, Rgba eyes)
{
    p.poly(
        { { cx - r * 0.55f, cy - r * 0.3f }, { cx - r * 1.15f, cy - r * 1.25f }, { cx - r * 0.15f, cy - r * 0.75f } },
        horn);
    p.poly(
        { { cx + r * 0.55f, cy - r * 0.3f }, { cx + r * 1.15f, cy - r * 1.25f }, { cx + r * 0.15f, cy - r * 0.75f } },
        horn);
    p.disc(cx, cy, r * 0.85f, skin);
    p.poly({ { cx - r * 0.6f, cy + r * 0.3f }, { cx + r * 0.6f, cy + r * 0.3f }, { cx, cy + r * 1.05f } }, skin);
    p.poly({ { cx - r * 0.62f, cy - r * 0.2f }, { cx - r * 0.12f, cy + r * 0.05f }, { cx - r * 0.5f, cy + r * 0.15f } },
        eyes);
    p.poly({ { cx + r * 0.62f, cy - r * 0.2f }, { cx + r * 0.12f, cy + r * 0.05f }, { cx + r * 0.5f, cy + r * 0.15f } },
        eyes);
    p.bar(cx - r * 0.3f, cy + r * 0.5f, cx + r * 0.3f, cy + r * 0.5f, 0.8f, rgb(40, 8, 12));
}

inline void questionMark(const Pen& p, float cx, float cy, float r, Rgba col)
{
    p.arc(cx, cy - r * 0.45f, r * 0.55f, r * 0.3f, 180, 400, col);
    p.bar(cx + r * 0.2f, cy - r * 0.15f, cx, cy + r * 0.2f, r * 0.3f, col);
    p.rect(cx - r * 0.15f, cy + r * 0.15f, r * 0.3f, r * 0.3f, col);
    p.rect(cx - r * 0.15f, cy + r * 0.65f, r * 0.3f, r * 0.3f, col);
}

// A feather from its quill end (u0, v0) to its tip (u1, v1), its vane wd wide.
inline void feather(const Pen& p, float u0, float v0, float u1, float v1, float wd, Rgba vane, Rgba quill)
{
    const float dx = u1 - u0, dy = v1 - v0, len = std::hypot(dx, dy);
    const float ux = dx / len, uy = dy / len, nx = -uy * wd / 2, ny = ux * wd / 2;
    auto at = [&](float t, float side) { return Pt { u0 + dx * t + nx * side, v0 + dy * t + ny * side }; };
    p.poly({ at(1, 0), at(0.75f, 1), at(0.3f, 0.85f), at(0.15f, 0), at(0.3f, -0.85f), at(0.75f, -1) }, vane);
    const Pt cut = at(0.55f, 1.0f), in = at(0.45f, 0.2f);
    p.bar(cut.first, cut.second, in.first, in.second, 0.6f, Rgba {});
    p.bar(u0, v0, u0 + dx * 0.9f, v0 + dy * 0.9f, 0.7f, quill);
}

// ---------------------------------------------------------------------------------------------------------
// Backings

struct Ink {
    Rgba a, b; // the main colour (it takes the glint) and the second one, for the icon shading
};

// The shade of a backing pixel t of the way down: lighter at the top, darker at the bottom, in three steps.
inline Rgba banded(Rgba c, float t)
{
    return t < 0.3f ? mix(c, rgb(255, 250, 235), 0.28f) : t > 0.7f ? mix(c, rgb(10, 8, 20), 0.3f) : c;
}

// A rounded plate (radius in pixels; half the size makes a disc): a black edge, a rim and a darker face, each
// lit from above.
inline void plate(Canvas& c, int w, int h, float radius, Rgba rim, Rgba face)
{
    const float hx = static_cast<float>(w) / 2, hy = static_cast<float>(h) / 2;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const float qx = std::fabs(static_cast<float>(x) + 0.5f - hx) - (hx - radius),
                        qy = std::fabs(static_cast<float>(y) + 0.5f - hy) - (hy - radius);
            const float d
                = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - radius;
            const float t = static_cast<float>(y) / static_cast<float>(h - 1);
            if (d > 0)
                continue;
            if (d > -1)
                c.set(x, y, rgb(0, 0, 0));
            else if (d > -2)
                c.set(x, y, banded(rim, t));
            else
                c.set(x, y, mix(face, rgb(10, 8, 20), t * 0.45f));
        }
    c.set(static_cast<int>(hx) - 2, 1, mix(rim, rgb(255, 255, 255), 0.6f)); // a glint on the rim
}

// Draws a pictogram with its own shading on a layer and lays it over the backing already on the canvas.
template <class Shade, class Draw>
void layGlyph(Canvas& c, int w, int h, float x, float y, float s, Shade shade, Draw draw)
{
    Canvas g(w, h);
    g.clip(0, 0, w, h);
    const Pen p { g, x, y, s };
    const Ink ink = draw(p);
    shade(g, w, h, ink.a, ink.b);
    c.paste(g, 0, 0);
}

// ---------------------------------------------------------------------------------------------------------
// status.png: one state per cell, in the order of the status kinds.

inline bool statusHarms(int kind)
{
    switch (kind) {
    case 2: // poisoned
    case 5: // stunned
    case 6: // burning
    case 9: // frozen
    case 10: // fairy fire
    case 12: // dead
    case 13: // charmed
    case 14: // exhausted
    case 16: // cursed
    case 17: // cold burning
    case 18: // slowed
    case 23: // corrupted fairy fire
        return true;
    default:
        return false;
    }
}

// A sword with an enchanted blade and the mark of its element in the upper left corner.
inline Ink enchantedSword(const Pen& p, int element)
{
    const Rgba blades[4] = { rgb(255, 140, 50), rgb(150, 220, 255), rgb(255, 235, 90), rgb(160, 235, 180) };
    const Rgba blade = blades[element];
    sword(p, 4.2f, 13.0f, 13.5f, 3.7f, 2.2f, blade, rgb(200, 160, 70), rgb(110, 70, 45));
    switch (element) {
    case 0:
        flame(p, 4.6f, 8.2f, 6.2f, rgb(255, 90, 30), rgb(255, 180, 50), rgb(255, 245, 170));
        break;
    case 1:
        snowflake(p, 4.6f, 4.8f, 3.0f, rgb(220, 245, 255));
        break;
    case 2:
        bolt(p, 4.6f, 5.0f, 7.0f, rgb(255, 250, 150));
        break;
    default: // gusts of wind
        p.path({ { 1, 3 }, { 6, 3 } }, 1.1f, rgb(220, 255, 230));
        p.arc(6, 2, 1.5f, 1.0f, 250, 450, rgb(220, 255, 230));
        p.path({ { 0.5f, 5.7f }, { 5.5f, 5.7f } }, 1.1f, rgb(220, 255, 230));
        p.path({ { 1.5f, 8.4f }, { 4, 8.4f } }, 1.1f, rgb(220, 255, 230));
        break;
    }
    return { blade, rgb(200, 160, 70) };
}

inline Ink statusGlyph(const Pen& p, int kind)
{
    const Rgba white = rgb(250, 250, 245), dark = rgb(40, 26, 44);
    switch (kind) {
    case 0: { // regeneration: a green heart with a white cross
        const Rgba g = rgb(80, 210, 90);
        heart(p, 8, 8.5f, 5.2f, g);
        p.rect(7, 5.5f, 2, 5, white);
        p.rect(5.5f, 7, 5, 2, white);
        return { g, white };
    }
    case 1: { // magic power: a violet glint
        const Rgba v = rgb(160, 120, 255);
        p.star(8, 8.5f, 6.2f, 2.2f, 4, v);
        p.star(8, 8.5f, 3.0f, 1.1f, 4, rgb(235, 225, 255));
        p.spark(12.5f, 3.5f, 2.0f, rgb(200, 180, 255));
        return { v, rgb(235, 225, 255) };
    }
    case 2: { // poisoned: a green drop with bubbles
        const Rgba g = rgb(130, 205, 50);
        drop(p, 7, 8.8f, 5.4f, g);
        p.disc(12, 5, 1.6f, rgb(190, 110, 220));
        p.disc(11.6f, 10.8f, 1.2f, rgb(190, 110, 220));
        return { g, rgb(190, 110, 220) };
    }
    case 3: { // featherfall: a feather
        feather(p, 3.5f, 13.5f, 12.8f, 2.5f, 5.0f, rgb(235, 240, 250), rgb(150, 160, 190));
        return { rgb(235, 240, 250), rgb(150, 160, 190) };
    }
    case 4: { // speedy: two chevrons pointing on
        const Rgba y = rgb(255, 215, 60);
        chevron(p, 5.8f, 8.5f, 5.0f, y);
        chevron(p, 10.5f, 8.5f, 5.0f, rgb(255, 160, 40));
        return { y, rgb(255, 160, 40) };
    }
    case 5: { // stunned: stars circling
        const Rgba y = rgb(255, 225, 70);
        std::vector<Pt> spiral;
        for (int i = 0; i <= 24; ++i) {
            const float t = static_cast<float>(i) / 24.0f, a = t * 600.0f * DEG;
            spiral.push_back({ 7.5f + std::cos(a) * (0.6f + t * 5.2f), 8.5f + std::sin(a) * (0.6f + t * 4.6f) });
        }
        for (size_t i = 0; i + 1 < spiral.size(); ++i)
            p.bar(spiral[i].first, spiral[i].second, spiral[i + 1].first, spiral[i + 1].second, 1.4f, y);
        p.star(12.3f, 3.7f, 3.0f, 1.2f, 5, rgb(255, 170, 50));
        return { y, rgb(255, 170, 50) };
    }
    case 6: // burning: an orange flame
        flame(p, 8, 14, 12, rgb(255, 110, 30), rgb(255, 185, 50), rgb(255, 245, 170));
        return { rgb(255, 110, 30), rgb(255, 185, 50) };
    case 7: { // stone skin: a cracked stone shield
        const Rgba s = rgb(160, 155, 150);
        shield(p, 8, 2.5f, 10, 11.5f, s);
        p.path({ { 6, 3 }, { 7.5f, 6.5f }, { 6, 9 }, { 7, 12 } }, 0.8f, rgb(90, 85, 85));
        p.path({ { 12.5f, 6 }, { 10.5f, 7.5f } }, 0.8f, rgb(90, 85, 85));
        p.rect(9.5f, 9.5f, 2, 1, rgb(120, 115, 112));
        return { s, rgb(120, 115, 112) };
    }
    case 8: // strength: a flexed arm
        flexedArm(p, rgb(235, 170, 115), rgb(210, 50, 40));
        return { rgb(235, 170, 115), rgb(210, 50, 40) };
    case 9: { // frozen: a snowflake
        const Rgba ice = rgb(160, 230, 255);
        snowflake(p, 8, 8, 5.8f, ice, 1.4f);
        p.disc(8, 8, 1.3f, white);
        return { ice, white };
    }
    case 10: // fairy fire: a pink flame with glints
        flame(p, 8.5f, 14, 11, rgb(240, 90, 200), rgb(255, 160, 230), rgb(255, 235, 250));
        p.spark(3.5f, 4.5f, 2.2f, white);
        p.spark(13, 7, 1.8f, rgb(255, 200, 240));
        return { rgb(240, 90, 200), rgb(255, 160, 230) };
    case 11: { // berserk: a red, furious face
        const Rgba r = rgb(225, 60, 45);
        p.disc(8, 8.5f, 5.6f, r);
        p.bar(4.2f, 5.6f, 7.2f, 7.2f, 1.3f, dark);
        p.bar(11.8f, 5.6f, 8.8f, 7.2f, 1.3f, dark);
        p.rect(5, 8, 2, 1.2f, rgb(255, 235, 120));
        p.rect(9, 8, 2, 1.2f, rgb(255, 235, 120));
        p.rect(5, 10.5f, 6, 2, white);
        p.bar(5, 11.5f, 11, 11.5f, 0.6f, dark);
        return { r, rgb(255, 235, 120) };
    }
    case 12: // dead: a skull
        skull(p, 8, 8, 5.6f, rgb(235, 230, 215), dark);
        return { rgb(235, 230, 215), dark };
    case 13: { // charmed: a heart struck by an arrow
        const Rgba pink = rgb(255, 110, 170);
        p.bar(2.5f, 13.5f, 13, 3, 1.0f, rgb(190, 150, 90));
        p.poly({ { 14, 2 }, { 10.8f, 3 }, { 13, 5.2f } }, rgb(230, 230, 240));
        heart(p, 8, 8.8f, 4.6f, pink);
        p.path({ { 2, 11.5f }, { 3.3f, 12.7f } }, 1.0f, white);
        return { pink, rgb(190, 150, 90) };
    }
    case 14: { // exhausted: a tired face with a drop of sweat
        const Rgba s = rgb(240, 205, 90);
        p.disc(7.5f, 9, 5.4f, s);
        p.arc(5.6f, 7.2f, 1.6f, 0.9f, 10, 170, dark);
        p.arc(9.4f, 7.2f, 1.6f, 0.9f, 10, 170, dark);
        p.path({ { 5, 12 }, { 6.3f, 11.2f }, { 7.6f, 12 }, { 8.9f, 11.2f }, { 10.2f, 12 } }, 0.8f, dark);
        drop(p, 12.8f, 4.5f, 2.4f, rgb(110, 180, 255));
        return { s, rgb(110, 180, 255) };
    }
    case 15: { // fire shield: a red shield with a flame on it
        const Rgba s = rgb(160, 45, 40);
        shield(p, 8, 2.5f, 11, 12, s);
        flame(p, 8, 12, 8, rgb(255, 150, 40), rgb(255, 220, 90), rgb(255, 250, 200));
        return { s, rgb(255, 150, 40) };
    }
    case 16: // cursed: a purple ghost
        ghost(p, 8, 8, 5.6f, rgb(170, 100, 225), dark);
        return { rgb(170, 100, 225), dark };
    case 17: // cold burning: a blue flame
        flame(p, 8, 14, 12, rgb(50, 110, 255), rgb(120, 190, 255), rgb(225, 245, 255));
        return { rgb(50, 110, 255), rgb(120, 190, 255) };
    case 18: { // slowed: a snail
        const Rgba shell = rgb(200, 135, 70), body = rgb(170, 200, 140);
        p.poly({ { 2, 13.5f }, { 3, 10 }, { 5, 10 }, { 6, 12 }, { 14, 12 }, { 14, 13.5f } }, body);
        p.bar(3.2f, 10.5f, 2.5f, 6.5f, 0.7f, body);
        p.bar(4.5f, 10.5f, 5.0f, 6.5f, 0.7f, body);
        p.disc(9.5f, 8.5f, 4.3f, shell);
        p.ring(9.5f, 8.5f, 2.6f, 0.8f, rgb(130, 80, 40));
        p.disc(9.9f, 8.3f, 0.9f, rgb(130, 80, 40));
        return { shell, body };
    }
    case 19: // evil transformation: a horned demon
        demonHead(p, 8, 9.3f, 4.8f, rgb(175, 35, 45), rgb(235, 225, 195), rgb(255, 220, 60));
        return { rgb(175, 35, 45), rgb(235, 225, 195) };
    case 20: { // unbounded sight: an open eye sending out rays
        const Rgba gold = rgb(255, 215, 90);
        eye(p, 8, 9.3f, 6, 3.6f, white, rgb(60, 200, 230), dark);
        p.bar(8, 2, 8, 4, 1.2f, gold);
        p.bar(3.2f, 3.4f, 4.5f, 5.0f, 1.2f, gold);
        p.bar(12.8f, 3.4f, 11.5f, 5.0f, 1.2f, gold);
        return { rgb(60, 200, 230), gold };
    }
    case 21: { // breath underwater: rising bubbles
        const Rgba b = rgb(120, 195, 255);
        p.disc(6.5f, 10.5f, 3.3f, b);
        p.disc(11.3f, 6.5f, 2.4f, b);
        p.disc(6.5f, 4, 1.5f, b);
        p.disc(5.4f, 9.3f, 1.0f, white);
        p.disc(10.6f, 5.8f, 0.7f, white);
        return { b, white };
    }
    case 22: { // sugar rush: a wrapped sweet
        const Rgba sweet = rgb(255, 185, 40), wrap = rgb(255, 140, 200);
        p.poly({ { 1.5f, 5 }, { 5.5f, 8 }, { 1.5f, 11 } }, wrap);
        p.poly({ { 14.5f, 5 }, { 10.5f, 8 }, { 14.5f, 11 } }, wrap);
        p.disc(8, 8, 3.6f, sweet);
        p.bar(6.2f, 10.8f, 9.8f, 5.2f, 1.0f, rgb(230, 60, 50));
        return { sweet, wrap };
    }
    case 23: // corrupted fairy fire: a dark flame with sick green glints
        flame(p, 8.5f, 14, 11, rgb(110, 40, 140), rgb(90, 190, 70), rgb(200, 255, 150));
        p.spark(3.5f, 4.5f, 2.2f, rgb(150, 240, 90));
        p.spark(13, 7, 1.8f, rgb(150, 240, 90));
        return { rgb(110, 40, 140), rgb(90, 190, 70) };
    case 24: { // freeze immune: a blue shield with a snowflake
        const Rgba s = rgb(70, 110, 190);
        shield(p, 8, 2.5f, 11, 12, s);
        snowflake(p, 8, 7.5f, 3.6f, rgb(225, 245, 255));
        return { s, rgb(225, 245, 255) };
    }
    case 25:
        return enchantedSword(p, 0);
    case 26:
        return enchantedSword(p, 1);
    case 27:
        return enchantedSword(p, 2);
    case 31:
        return enchantedSword(p, 3);
    case 28: { // divine aura: a golden halo sending out light
        const Rgba gold = rgb(255, 215, 90);
        for (int i = 0; i < 8; ++i) {
            const float a = static_cast<float>(i) * 45.0f * DEG;
            p.bar(8 + std::cos(a) * 4.6f, 8 + std::sin(a) * 4.6f, 8 + std::cos(a) * 6.4f, 8 + std::sin(a) * 6.4f, 1.3f,
                rgb(255, 245, 170));
        }
        p.ring(8, 8, 3.8f, 1.7f, gold);
        p.disc(8, 8, 1.4f, white);
        return { gold, rgb(255, 245, 170) };
    }
    case 29: { // holy spirit: a white winged spirit under a halo
        const Rgba w = rgb(245, 245, 255);
        p.poly({ { 8, 9 }, { 1.5f, 4.5f }, { 2.5f, 8 }, { 4, 10.5f } }, w);
        p.poly({ { 8, 9 }, { 14.5f, 4.5f }, { 13.5f, 8 }, { 12, 10.5f } }, w);
        p.ellipse(8, 10, 2.4f, 3.4f, w);
        p.ring(8, 4.4f, 2.2f, 1.0f, rgb(255, 215, 90));
        return { w, rgb(255, 215, 90) };
    }
    case 30: { // stealth: a struck-out eye
        eye(p, 8, 8.5f, 6, 3.4f, rgb(190, 190, 210), rgb(90, 80, 130), dark);
        p.bar(2.5f, 14, 13.5f, 3, 2.4f, rgb(0, 0, 0));
        p.bar(2.5f, 14, 13.5f, 3, 1.3f, rgb(150, 140, 185));
        return { rgb(190, 190, 210), rgb(150, 140, 185) };
    }
    case 32: { // godfist: a golden fist with a glint
        const Rgba gold = rgb(250, 205, 70);
        fist(p, 2, 2, gold, rgb(190, 140, 50));
        p.spark(12.6f, 2.6f, 2.6f, white);
        return { gold, white };
    }
    default:
        p.disc(8, 8, 3, white);
        return { white, white };
    }
}

template <class Shade> void statusIcon(Canvas& c, int w, int h, int f, Shade shade)
{
    const bool harm = statusHarms(f);
    plate(c, w, h, 3.5f, harm ? rgb(190, 50, 45) : rgb(225, 195, 110), harm ? rgb(62, 26, 34) : rgb(52, 50, 80));
    layGlyph(c, w, h, 0, 0, static_cast<float>(w) / 16.0f, shade, [&](const Pen& p) { return statusGlyph(p, f); });
}

// ---------------------------------------------------------------------------------------------------------
// affinities/affinity_icons.png: one skill tree per cell.

inline Ink affinityGlyph(const Pen& p, int tree)
{
    const Rgba steel = rgb(215, 220, 235), gold = rgb(235, 190, 70), wood = rgb(160, 110, 65),
               white = rgb(250, 250, 245);
    switch (tree) {
    case 0: // Sword
        sword(p, 3.8f, 12.6f, 13, 3.4f, 2.2f, steel, gold, rgb(110, 70, 45));
        return { steel, gold };
    case 1: { // Holy: a golden cross
        const Rgba g = rgb(255, 220, 100);
        p.rect(6.8f, 2.5f, 2.4f, 11, g);
        p.rect(3.8f, 5.5f, 8.4f, 2.4f, g);
        p.rect(7.4f, 6.1f, 1.2f, 1.2f, white);
        return { g, white };
    }
    case 2: { // Defense: a shield with a blue stripe
        const Rgba s = rgb(180, 188, 205);
        shield(p, 8, 2.5f, 10.5f, 11.5f, s);
        p.rect(6.8f, 3, 2.4f, 9.5f, rgb(60, 100, 200));
        return { s, rgb(60, 100, 200) };
    }
    case 3: // no tree
        return { rgb(0, 0, 0, 0), rgb(0, 0, 0, 0) };
    case 4: { // Acrobatics: a leap arching over
        const Rgba t = rgb(110, 225, 200);
        const float cx = 7, cy = 11, r = 5, e = 330 * DEG, m = r - 0.8f;
        const float ex = cx + std::cos(e) * m, ey = cy + std::sin(e) * m, tx = -std::sin(e), ty = std::cos(e);
        p.arc(cx, cy, r, 1.6f, 180, 330, t);
        p.poly({ { ex + std::cos(e) * 2.8f, ey + std::sin(e) * 2.8f },
                   { ex - std::cos(e) * 2.8f, ey - std::sin(e) * 2.8f }, { ex + tx * 3.8f, ey + ty * 3.8f } },
            t);
        p.rect(1, 12.5f, 3.5f, 1.2f, rgb(150, 120, 90));
        return { t, rgb(150, 120, 90) };
    }
    case 5: // Archery: a drawn bow
        p.arc(5, 8, 6.8f, 2.2f, -62, 62, rgb(200, 140, 80));
        p.path({ { 8.1f, 2.3f }, { 3.6f, 8 }, { 8.1f, 13.7f } }, 0.6f, rgb(230, 225, 210));
        p.bar(3.2f, 8, 13, 8, 1.0f, rgb(230, 225, 210));
        p.poly({ { 14.8f, 8 }, { 11.8f, 5.8f }, { 11.8f, 10.2f } }, steel);
        p.poly({ { 2.5f, 6.5f }, { 4.5f, 8 }, { 2.5f, 9.5f } }, rgb(220, 60, 60));
        return { rgb(200, 140, 80), steel };
    case 6: // Dagger
        sword(p, 12.3f, 12.3f, 4.2f, 4.2f, 2.6f, steel, rgb(160, 60, 60), rgb(70, 45, 35), 0.34f);
        return { steel, rgb(160, 60, 60) };
    case 7: { // Shadow: a crescent moon
        const Rgba v = rgb(150, 110, 225);
        p.disc(8, 8, 5.6f, v);
        p.disc(10.8f, 6.4f, 4.6f, Rgba {});
        p.spark(12, 11, 1.8f, rgb(210, 190, 255));
        return { v, rgb(210, 190, 255) };
    }
    case 8: // Alchemy: a flask
        flask(p, 8, 8.5f, 5.6f, rgb(90, 215, 110), rgb(200, 225, 235), rgb(160, 110, 60));
        return { rgb(90, 215, 110), rgb(200, 225, 235) };
    case 9: { // Spellcaster: a magic circle
        const Rgba b = rgb(110, 150, 255);
        p.ring(8, 8, 6, 1.2f, b);
        p.star(8, 8, 4.6f, 1.9f, 5, rgb(200, 220, 255));
        return { b, rgb(200, 220, 255) };
    }
    case 10: // Wand: a stick with a star
        p.bar(3.5f, 13, 9.5f, 7, 1.6f, wood);
        p.star(10.8f, 5.2f, 3.8f, 1.6f, 5, gold);
        return { gold, wood };
    case 11: { // Enchant: a gem with glints
        const Rgba gem = rgb(90, 220, 230);
        p.poly({ { 4, 7 }, { 6, 4.5f }, { 10, 4.5f }, { 12, 7 }, { 8, 13 } }, gem);
        p.poly({ { 4, 7 }, { 12, 7 }, { 8, 13 } }, rgb(50, 160, 190));
        p.spark(13, 3, 2.2f, white);
        p.spark(3, 12, 1.8f, white);
        return { gem, rgb(50, 160, 190) };
    }
    case 12: // Strength: a flexed arm
        flexedArm(p, rgb(235, 170, 115), rgb(210, 50, 40));
        return { rgb(235, 170, 115), rgb(210, 50, 40) };
    case 13: // Dexterity: a target hit in the middle
        p.disc(7.5f, 8.5f, 5.2f, rgb(220, 50, 50));
        p.disc(7.5f, 8.5f, 3.5f, white);
        p.disc(7.5f, 8.5f, 1.8f, rgb(220, 50, 50));
        p.bar(7.5f, 8.5f, 13.5f, 2.5f, 1.0f, rgb(250, 235, 190));
        p.poly({ { 14.5f, 1.5f }, { 11.5f, 2.5f }, { 13.5f, 4.5f } }, rgb(240, 240, 240));
        return { rgb(220, 50, 50), white };
    case 14: // Vitality: a red heart
        heart(p, 8, 8.5f, 5.6f, rgb(230, 45, 60));
        return { rgb(230, 45, 60), rgb(230, 45, 60) };
    case 15: { // Intelligence: an open book
        const Rgba cover = rgb(60, 90, 190), page = rgb(245, 240, 220);
        p.poly({ { 1.5f, 4.5f }, { 8, 5.5f }, { 14.5f, 4.5f }, { 14.5f, 13 }, { 8, 14 }, { 1.5f, 13 } }, cover);
        p.poly({ { 2.5f, 3.5f }, { 7.5f, 4.5f }, { 7.5f, 12.5f }, { 2.5f, 11.5f } }, page);
        p.poly({ { 8.5f, 4.5f }, { 13.5f, 3.5f }, { 13.5f, 11.5f }, { 8.5f, 12.5f } }, page);
        for (int i = 0; i < 3; ++i) {
            const float v = 6.0f + 2.0f * static_cast<float>(i);
            p.bar(3.5f, v, 6.5f, v + 0.5f, 0.5f, rgb(150, 150, 170));
            p.bar(9.5f, v + 0.5f, 12.5f, v, 0.5f, rgb(150, 150, 170));
        }
        return { page, cover };
    }
    case 16: { // Luck: a four-leaf clover
        const Rgba g = rgb(70, 200, 80);
        p.bar(8, 8, 11, 14, 1.0f, rgb(60, 140, 60));
        for (int i = 0; i < 4; ++i) {
            const float a = (45.0f + 90.0f * static_cast<float>(i)) * DEG;
            p.disc(8 + std::cos(a) * 2.7f, 7.5f + std::sin(a) * 2.7f, 2.5f, g);
        }
        p.bar(8, 3.5f, 8, 11.5f, 0.7f, rgb(40, 110, 50));
        p.bar(4, 7.5f, 12, 7.5f, 0.7f, rgb(40, 110, 50));
        p.disc(8, 7.5f, 1.0f, rgb(150, 240, 130));
        return { g, rgb(150, 240, 130) };
    }
    case 17: // Fist Weapon: a fist with a metal band over the knuckles
        fist(p, 1.15f, 1.15f, rgb(230, 170, 120), rgb(140, 90, 60), rgb(175, 180, 195));
        return { rgb(230, 170, 120), rgb(170, 175, 190) };
    case 18: { // Berserk: a red double axe
        const Rgba red = rgb(220, 70, 55);
        p.bar(8, 2, 8, 14.5f, 1.4f, wood);
        p.poly({ { 8, 3.5f }, { 3, 2 }, { 2, 6 }, { 3, 10 }, { 8, 8.5f } }, red);
        p.poly({ { 8, 3.5f }, { 13, 2 }, { 14, 6 }, { 13, 10 }, { 8, 8.5f } }, red);
        return { red, wood };
    }
    case 19: // Animal: a paw print
        paw(p, 8, 8.5f, 5.8f, rgb(195, 145, 95));
        return { rgb(195, 145, 95), rgb(195, 145, 95) };
    case 20: // Rod: a long staff with a red orb
        p.bar(3.5f, 14, 9.3f, 6.2f, 1.6f, wood);
        p.disc(10.6f, 4.6f, 2.9f, rgb(230, 70, 80));
        p.path({ { 8, 5 }, { 8.7f, 7.4f } }, 1.0f, gold);
        p.path({ { 11.2f, 7.6f }, { 9.3f, 7.2f } }, 1.0f, gold);
        return { rgb(230, 70, 80), wood };
    case 21: { // Pet Bond: a heart holding a paw
        const Rgba pink = rgb(245, 110, 150);
        heart(p, 8, 8.5f, 6, pink);
        paw(p, 8, 8.2f, 2.8f, white);
        return { pink, white };
    }
    case 22: { // Pet Offense: claw marks
        const Rgba red = rgb(230, 60, 60);
        for (int i = 0; i < 3; ++i) {
            const float o = static_cast<float>(i) * 3.3f;
            p.poly({ { 7.5f + o, 2 }, { 9.0f + o, 3 }, { 2.8f + o, 14 } }, red);
        }
        return { red, red };
    }
    case 23: // Pet Utility: a bone for the pet
        bone(p, 4.5f, 11.5f, 11.5f, 4.5f, 2.2f, rgb(240, 235, 215));
        return { rgb(240, 235, 215), rgb(240, 235, 215) };
    case 24: // Club: a wooden club
        p.poly({ { 3.2f, 13.8f }, { 4.8f, 14.5f }, { 13.5f, 6 }, { 13, 2.8f }, { 10, 2.5f } }, wood);
        p.disc(11.8f, 4.6f, 2.5f, wood);
        p.dot(10.5f, 5.5f, rgb(100, 65, 40));
        p.dot(8.2f, 8.7f, rgb(100, 65, 40));
        return { wood, rgb(100, 65, 40) };
    default:
        return { white, white };
    }
}

// The tree's family tints its disc: weapons steel, magic violet, body bronze, the five stats gold, pets green.
inline Rgba affinityRim(int tree)
{
    switch (tree) {
    case 0:
    case 5:
    case 6:
    case 17:
    case 24:
        return rgb(140, 150, 175);
    case 1:
    case 7:
    case 8:
    case 9:
    case 10:
    case 11:
    case 20:
        return rgb(150, 110, 210);
    case 12:
    case 13:
    case 14:
    case 15:
    case 16:
        return rgb(220, 185, 90);
    case 19:
    case 21:
    case 22:
    case 23:
        return rgb(110, 175, 100);
    case 3:
        return rgb(90, 90, 100);
    default:
        return rgb(190, 120, 80);
    }
}

template <class Shade> void affinityIcon(Canvas& c, int w, int h, int f, Shade shade)
{
    plate(c, w, h, static_cast<float>(w) / 2, affinityRim(f), f == 3 ? rgb(36, 34, 44) : rgb(46, 42, 66));
    if (f != 3)
        layGlyph(
            c, w, h, 0, 0, static_cast<float>(w) / 16.0f, shade, [&](const Pen& p) { return affinityGlyph(p, f); });
}

// ---------------------------------------------------------------------------------------------------------
// affinities/skills.png: one skill per cell.

inline Ink skillGlyph(const Pen& p, int skill)
{
    const Rgba white = rgb(250, 250, 245), dark = rgb(40, 26, 44), gold = rgb(255, 215, 90);
    switch (skill) {
    case 0: { // Dash: an arrow with speed lines
        const Rgba w = rgb(235, 240, 255);
        p.poly(
            { { 6, 5.5f }, { 9.5f, 5.5f }, { 9.5f, 3 }, { 14.5f, 8 }, { 9.5f, 13 }, { 9.5f, 10.5f }, { 6, 10.5f } }, w);
        p.bar(1.5f, 6, 4.5f, 6, 1.2f, rgb(150, 200, 255));
        p.bar(0.8f, 8, 4.5f, 8, 1.2f, rgb(150, 200, 255));
        p.bar(1.5f, 10, 4.5f, 10, 1.2f, rgb(150, 200, 255));
        return { w, rgb(150, 200, 255) };
    }
    case 1: { // Fire Shield: a ring of flames round a shield
        const Rgba o = rgb(255, 130, 40);
        p.ring(8, 8, 6.3f, 1.8f, o);
        for (int i = 0; i < 6; ++i) {
            const float a = (-90.0f + 60.0f * static_cast<float>(i)) * DEG, ca = std::cos(a), sa = std::sin(a);
            p.poly({ { 8 + ca * 4.6f - sa * 1.4f, 8 + sa * 4.6f + ca * 1.4f },
                       { 8 + ca * 7.6f + sa * 0.6f, 8 + sa * 7.6f - ca * 0.6f },
                       { 8 + ca * 4.6f + sa * 1.4f, 8 + sa * 4.6f - ca * 1.4f } },
                rgb(255, 200, 60));
        }
        shield(p, 8, 4.8f, 5.6f, 6.6f, rgb(190, 195, 210));
        return { o, rgb(255, 200, 60) };
    }
    case 2: { // Charm / Psychic Push: a heart sending out waves
        const Rgba pink = rgb(240, 110, 220);
        heart(p, 5, 8.5f, 4.2f, pink);
        p.arc(5, 8.3f, 6.3f, 1.3f, -50, 50, rgb(200, 140, 255));
        p.arc(5, 8.3f, 9.2f, 1.3f, -40, 40, rgb(200, 140, 255));
        return { pink, rgb(200, 140, 255) };
    }
    case 3: { // Portal: a swirling oval
        const Rgba v = rgb(170, 90, 240);
        p.ellipse(8, 8, 4.8f, 6.5f, v);
        p.ellipse(8, 8, 3.0f, 4.6f, rgb(40, 30, 110));
        p.arc(8, 8, 2.8f, 1.0f, 180, 420, rgb(120, 200, 255));
        p.disc(8, 8, 0.8f, white);
        return { v, rgb(120, 200, 255) };
    }
    case 4: { // Blink: a flash where the caster lands, dots where it left
        const Rgba cy = rgb(110, 235, 255);
        p.ring(3.8f, 10.5f, 2.6f, 0.8f, rgb(90, 150, 200));
        p.disc(7, 8.8f, 0.8f, cy);
        p.disc(8.6f, 7.8f, 0.8f, cy);
        p.spark(11.5f, 5.5f, 4.8f, cy);
        p.disc(11.5f, 5.5f, 1.1f, white);
        return { cy, rgb(90, 150, 200) };
    }
    case 5: { // Iceball: a frozen ball with a trail
        const Rgba ice = rgb(150, 225, 255);
        p.bar(1.5f, 12.5f, 6.5f, 8.5f, 1.0f, rgb(90, 160, 230));
        p.bar(3.5f, 14.5f, 7.5f, 10.5f, 1.0f, rgb(90, 160, 230));
        p.bar(1.5f, 9, 4.5f, 7.5f, 1.0f, rgb(90, 160, 230));
        p.disc(9.8f, 6.2f, 4.3f, ice);
        p.path({ { 7.5f, 4.8f }, { 9.8f, 6.2f }, { 12, 4.8f } }, 0.6f, white);
        p.bar(9.8f, 6.2f, 9.8f, 9.5f, 0.6f, white);
        return { ice, rgb(90, 160, 230) };
    }
    case 6: { // Fireball: a burning ball with a trail of flame
        const Rgba o = rgb(255, 120, 30);
        p.poly({ { 1.5f, 14.5f }, { 7, 5.5f }, { 11, 10 } }, rgb(255, 70, 30));
        p.disc(9.8f, 6.2f, 4.4f, o);
        p.disc(10.4f, 5.6f, 2.4f, rgb(255, 215, 80));
        return { o, rgb(255, 215, 80) };
    }
    case 7: // Lightning: a bolt
        bolt(p, 8, 8, 13, rgb(255, 235, 80));
        return { rgb(255, 235, 80), rgb(255, 235, 80) };
    case 8: { // Chain Lightning: a bolt leaping between three sparks
        const Rgba y = rgb(255, 235, 80), blue = rgb(140, 210, 255);
        p.path({ { 2.5f, 12.5f }, { 5.5f, 8.5f }, { 4.5f, 7.5f }, { 8, 3.5f } }, 1.1f, y);
        p.path({ { 8, 3.5f }, { 9.5f, 8 }, { 11, 7.2f }, { 13.5f, 12 } }, 1.1f, y);
        p.disc(2.5f, 12.5f, 1.6f, blue);
        p.disc(8, 3.5f, 1.6f, blue);
        p.disc(13.5f, 12, 1.6f, blue);
        return { y, blue };
    }
    case 9: { // Spirits: two small ghosts
        const Rgba w = rgb(200, 230, 255);
        ghost(p, 5.2f, 10, 3.4f, rgb(150, 200, 255), dark);
        ghost(p, 10.8f, 6, 3.4f, w, dark);
        return { w, rgb(150, 200, 255) };
    }
    case 10: { // Magic Missile: a violet bolt and its trail of glints
        const Rgba v = rgb(190, 110, 255);
        p.poly({ { 14, 2 }, { 12.2f, 7.8f }, { 6.5f, 11 }, { 8.2f, 4.2f } }, v);
        p.poly({ { 14, 2 }, { 11.2f, 6.5f }, { 9.5f, 5 } }, rgb(240, 210, 255));
        p.spark(4, 12, 2.2f, rgb(240, 210, 255));
        p.spark(2.5f, 7.5f, 1.5f, rgb(240, 210, 255));
        return { v, rgb(240, 210, 255) };
    }
    case 11: { // Summon Monster / Telekinesis: a green creature rising from a magic circle
        const Rgba g = rgb(110, 200, 80);
        p.ellipse(8, 12.5f, 6.5f, 2.2f, rgb(170, 90, 240));
        p.ellipse(8, 12.5f, 4.5f, 1.1f, rgb(60, 30, 100));
        p.poly({ { 5, 6 }, { 4, 2.5f }, { 7, 5 } }, rgb(235, 225, 195));
        p.poly({ { 11, 6 }, { 12, 2.5f }, { 9, 5 } }, rgb(235, 225, 195));
        p.disc(8, 7.5f, 3.6f, g);
        p.rect(6, 8, 4, 4, g);
        p.rect(6.2f, 6.8f, 1.2f, 1.2f, rgb(255, 230, 60));
        p.rect(8.6f, 6.8f, 1.2f, 1.2f, rgb(255, 230, 60));
        return { g, rgb(170, 90, 240) };
    }
    case 12: { // Shockwave: the burst of a blow on the ground
        const Rgba o = rgb(240, 205, 80);
        p.rect(1, 12.5f, 14, 1.5f, rgb(150, 105, 70));
        p.star(8, 8.5f, 6.6f, 3.0f, 8, o, 22.5f);
        p.star(8, 8.5f, 3.6f, 1.7f, 8, rgb(255, 250, 215));
        return { o, rgb(150, 105, 70) };
    }
    case 13: { // Blue Firebolt: a streak of blue fire
        const Rgba b = rgb(60, 120, 255);
        p.poly({ { 1.5f, 14.5f }, { 9, 4.5f }, { 12.5f, 2.5f }, { 11.5f, 7 } }, b);
        p.poly({ { 5, 12 }, { 10, 5.2f }, { 12, 4 }, { 11, 6.5f } }, rgb(150, 205, 255));
        p.disc(11.4f, 4.6f, 1.3f, rgb(230, 245, 255));
        return { b, rgb(150, 205, 255) };
    }
    case 14: // Create Potion: a red potion and a plus
        flask(p, 7, 9, 5.4f, rgb(230, 60, 80), rgb(200, 225, 235), rgb(160, 110, 60));
        p.rect(11.5f, 2, 1.6f, 5, rgb(120, 240, 110));
        p.rect(9.8f, 3.7f, 5, 1.6f, rgb(120, 240, 110));
        return { rgb(230, 60, 80), rgb(120, 240, 110) };
    case 15: { // Throw Potion: a potion flying along its arc
        const Rgba b = rgb(80, 140, 255);
        for (int i = 0; i < 4; ++i) {
            const float t = static_cast<float>(i) / 4.0f;
            p.disc(2 + t * 6.5f, 13.5f - std::sin(t * 1.4f) * 7.0f, 0.7f, rgb(200, 220, 255));
        }
        flask(p, 11, 6.5f, 4.2f, b, rgb(200, 225, 235), rgb(160, 110, 60));
        return { b, rgb(200, 220, 255) };
    }
    case 16: { // Circle of Light: a bright ring with glints
        const Rgba g = rgb(255, 235, 140);
        p.ring(8, 8.5f, 5.2f, 1.6f, g);
        p.disc(8, 8.5f, 2.2f, rgb(255, 250, 220));
        p.spark(2.5f, 3, 2, white);
        p.spark(13.5f, 3, 2, white);
        p.spark(8, 15, 1.5f, white);
        return { g, rgb(255, 250, 220) };
    }
    case 17: { // Eleclance: a spear crackling with lightning
        const Rgba head = rgb(130, 205, 255);
        p.bar(2.5f, 13.5f, 10, 6, 1.4f, rgb(150, 110, 70));
        p.poly({ { 14, 2 }, { 12.5f, 7.2f }, { 10.5f, 6.5f }, { 9.5f, 5.5f }, { 8.8f, 3.5f } }, head);
        p.path({ { 6, 3 }, { 8, 5 }, { 6.5f, 6 }, { 8.5f, 8.5f } }, 0.7f, rgb(255, 240, 90));
        p.path({ { 14.5f, 9.5f }, { 12, 9 }, { 13, 11 }, { 10.5f, 11 } }, 0.7f, rgb(255, 240, 90));
        return { head, rgb(255, 240, 90) };
    }
    case 18: { // Frost Nova / Ice Spire: spikes of ice
        const Rgba ice = rgb(150, 225, 255);
        p.poly({ { 2, 14 }, { 6, 14 }, { 3.5f, 6 } }, ice);
        p.poly({ { 10, 14 }, { 14, 14 }, { 12.5f, 7 } }, ice);
        p.poly({ { 5, 14 }, { 11, 14 }, { 8, 2 } }, rgb(200, 240, 255));
        p.bar(8, 4, 8, 13, 0.6f, white);
        return { ice, rgb(200, 240, 255) };
    }
    case 19: // Flame Pillar / Flare Nova: a column of fire from the ground
        p.ellipse(8, 13.5f, 6, 1.6f, rgb(150, 60, 30));
        p.rect(5, 6, 6, 7.5f, rgb(255, 110, 30));
        flame(p, 8, 9, 8, rgb(255, 110, 30), rgb(255, 185, 50), rgb(255, 245, 170));
        p.rect(6.8f, 7, 2.4f, 6.5f, rgb(255, 185, 50));
        return { rgb(255, 110, 30), rgb(255, 185, 50) };
    case 20: // Evil Transformation: a horned demon
        demonHead(p, 8, 9.3f, 4.8f, rgb(175, 35, 45), rgb(235, 225, 195), rgb(255, 220, 60));
        return { rgb(175, 35, 45), rgb(235, 225, 195) };
    case 21: { // Holy Shield: a white shield with a golden cross
        const Rgba w = rgb(240, 235, 215);
        shield(p, 8, 2.5f, 11, 12, w);
        p.rect(7, 4, 2, 8, gold);
        p.rect(4.8f, 6, 6.4f, 2, gold);
        return { w, gold };
    }
    case 22: // Throw Bone: a bone in flight
        bone(p, 5.5f, 11, 12, 4.5f, 1.8f, rgb(240, 235, 215));
        p.bar(1.5f, 9.5f, 4, 12, 0.8f, rgb(170, 200, 255));
        p.bar(2.5f, 6.5f, 5, 9, 0.8f, rgb(170, 200, 255));
        return { rgb(240, 235, 215), rgb(170, 200, 255) };
    case 23: { // Divine Weapon: a golden sword in a glow
        for (int i = 0; i < 4; ++i) {
            const float a = (45.0f + 90.0f * static_cast<float>(i)) * DEG;
            p.bar(8 + std::cos(a) * 3.5f, 8 + std::sin(a) * 3.5f, 8 + std::cos(a) * 6.8f, 8 + std::sin(a) * 6.8f, 1.0f,
                rgb(255, 250, 200));
        }
        sword(p, 8, 14.5f, 8, 1.5f, 2.4f, gold, rgb(255, 250, 220), rgb(180, 120, 40));
        return { gold, rgb(255, 250, 220) };
    }
    case 24: { // Whistle: a whistle and the sound it makes
        const Rgba m = rgb(215, 220, 235);
        p.rect(1.5f, 7, 8, 2.6f, m);
        p.disc(8.5f, 10.5f, 3.6f, m);
        p.rect(6.5f, 7.4f, 1.6f, 1.2f, dark);
        p.disc(8.5f, 10.8f, 1.0f, rgb(150, 155, 170));
        p.arc(10, 6.5f, 2.4f, 1.0f, -90, 0, rgb(255, 240, 140));
        p.arc(10, 6.5f, 4.6f, 1.0f, -80, -5, rgb(255, 240, 140));
        return { m, rgb(255, 240, 140) };
    }
    default:
        return { white, white };
    }
}

template <class Shade> void skillIcon(Canvas& c, int w, int h, int f, Shade shade)
{
    plate(c, w, h, static_cast<float>(w) / 2, rgb(110, 130, 190), rgb(36, 40, 72));
    layGlyph(c, w, h, 0, 0, static_cast<float>(w) / 16.0f, shade, [&](const Pen& p) { return skillGlyph(p, f); });
}

// ---------------------------------------------------------------------------------------------------------
// gui/character_menu/background_icons.png: frame 1 is a background without a picture of its own (no background,
// or one not yet unlocked), frame type + 1 the background of that type; frame 0 stays empty.

inline Ink backgroundGlyph(const Pen& p, int type)
{
    const Rgba white = rgb(250, 250, 245), dark = rgb(40, 26, 44), gold = rgb(240, 195, 70), wood = rgb(160, 110, 65),
               steel = rgb(200, 205, 220), skin = rgb(235, 175, 125);
    switch (type) {
    case 1: // Strong
        flexedArm(p, skin, rgb(210, 50, 40));
        return { skin, rgb(210, 50, 40) };
    case 2: // Experienced: a medal on its ribbon
        p.poly({ { 4.5f, 1.5f }, { 7.5f, 1.5f }, { 9, 8 }, { 7, 8 } }, rgb(60, 90, 200));
        p.poly({ { 11.5f, 1.5f }, { 8.5f, 1.5f }, { 7, 8 }, { 9, 8 } }, rgb(200, 50, 50));
        p.disc(8, 10.5f, 4, gold);
        p.star(8, 10.5f, 2.6f, 1.1f, 5, rgb(255, 245, 180));
        return { gold, rgb(200, 50, 50) };
    case 3: // Bookworm: a book and reading glasses
        p.rect(3.5f, 2, 9, 12, rgb(170, 50, 50));
        p.rect(11, 2.8f, 1.5f, 10.4f, rgb(245, 240, 220));
        p.rect(5.5f, 4, 4, 1, gold);
        p.ring(5.5f, 10.5f, 2.2f, 0.9f, rgb(60, 60, 70));
        p.ring(10.5f, 10.5f, 2.2f, 0.9f, rgb(60, 60, 70));
        p.bar(7.5f, 10, 8.5f, 10, 0.8f, rgb(60, 60, 70));
        return { rgb(170, 50, 50), rgb(245, 240, 220) };
    case 4: // Survivor: a campfire
        p.bar(2.5f, 13.5f, 13.5f, 10.5f, 2, wood);
        p.bar(2.5f, 10.5f, 13.5f, 13.5f, 2, rgb(130, 85, 50));
        flame(p, 8, 12, 10, rgb(255, 110, 30), rgb(255, 185, 50), rgb(255, 245, 170));
        return { rgb(255, 110, 30), wood };
    case 5: // Illiterate: a bomb with a lit fuse
        p.disc(7, 9.5f, 4.6f, rgb(70, 70, 85));
        p.rect(8.5f, 4, 2.5f, 2, rgb(120, 120, 135));
        p.path({ { 10, 4.5f }, { 11.5f, 2.5f }, { 13, 3 } }, 0.8f, rgb(180, 150, 100));
        p.spark(13.5f, 2.5f, 2.2f, rgb(255, 220, 80));
        p.disc(5.5f, 8, 1, rgb(150, 150, 165));
        return { rgb(70, 70, 85), rgb(255, 220, 80) };
    case 6: // Raised by Merchant: a purse and a coin
        p.disc(7, 9.5f, 4.6f, rgb(190, 150, 90));
        p.poly({ { 4.5f, 3 }, { 9.5f, 3 }, { 8, 6 }, { 6, 6 } }, rgb(190, 150, 90));
        p.bar(5, 5.7f, 9, 5.7f, 1.0f, rgb(120, 80, 40));
        p.disc(11.5f, 11.5f, 2.8f, gold);
        p.bar(11.5f, 10.2f, 11.5f, 12.8f, 0.7f, rgb(170, 120, 30));
        return { rgb(190, 150, 90), gold };
    case 7: // Wanted: a poster with a face
        p.rect(3.5f, 2, 9, 12.5f, rgb(230, 210, 160));
        p.disc(8, 6.8f, 2, rgb(90, 70, 60));
        p.poly({ { 4.8f, 11 }, { 5.5f, 9 }, { 10.5f, 9 }, { 11.2f, 11 } }, rgb(90, 70, 60));
        p.rect(5, 12, 6, 1, rgb(180, 40, 40));
        p.rect(5, 3, 6, 1, rgb(180, 40, 40));
        return { rgb(230, 210, 160), rgb(90, 70, 60) };
    case 8: // Farsighted: a spyglass
        p.bar(1.5f, 14, 5.5f, 10.5f, 2.6f, rgb(200, 160, 70));
        p.bar(5.5f, 10.5f, 9.5f, 7, 3.6f, rgb(215, 175, 80));
        p.bar(9.5f, 7, 13.5f, 3.5f, 4.8f, rgb(225, 185, 90));
        p.bar(5.2f, 10.8f, 5.8f, 10.2f, 3.8f, rgb(120, 85, 35));
        p.bar(9.2f, 7.3f, 9.8f, 6.7f, 5.0f, rgb(120, 85, 35));
        p.disc(13.8f, 3.2f, 1.8f, rgb(140, 210, 255));
        return { rgb(215, 175, 80), rgb(140, 210, 255) };
    case 9: { // Ascetic: a lotus
        const Rgba pink = rgb(240, 150, 190);
        p.ellipse(8, 13, 6.5f, 1.5f, rgb(80, 170, 90));
        p.poly({ { 8, 2.5f }, { 10.5f, 8 }, { 8, 12 }, { 5.5f, 8 } }, pink);
        p.poly({ { 2, 6 }, { 7, 9 }, { 7.5f, 12.5f }, { 3.5f, 10.5f } }, rgb(220, 110, 160));
        p.poly({ { 14, 6 }, { 9, 9 }, { 8.5f, 12.5f }, { 12.5f, 10.5f } }, rgb(220, 110, 160));
        return { pink, rgb(80, 170, 90) };
    }
    case 10: { // Snake Eater: a snake
        const Rgba g = rgb(90, 180, 70);
        for (int i = 0; i <= 16; ++i) {
            const float t = static_cast<float>(i) / 16.0f;
            p.disc(3 + t * 8, 13 - t * 8 + std::sin(t * 6.0f) * 1.8f, 1.4f, g);
        }
        p.ellipse(12, 4, 2.4f, 1.8f, g);
        p.dot(12.5f, 3.5f, dark);
        p.path({ { 14, 4.5f }, { 15.3f, 5 } }, 0.6f, rgb(230, 40, 40));
        return { g, rgb(230, 40, 40) };
    }
    case 11: // Nimble: a winged boot
        p.poly({ { 5.5f, 2.5f }, { 10, 2.5f }, { 10, 9.5f }, { 14, 11 }, { 14, 14 }, { 5.5f, 14 } }, rgb(150, 95, 60));
        p.rect(5.5f, 12.5f, 8.5f, 1.5f, rgb(90, 60, 40));
        p.poly({ { 5.5f, 5 }, { 1.5f, 3 }, { 2, 6 }, { 1, 8 }, { 5.5f, 8.5f } }, white);
        return { rgb(150, 95, 60), white };
    case 12: { // Wisp Curse: a wisp with eyes
        const Rgba c = rgb(150, 230, 255);
        p.disc(8, 9, 4.2f, c);
        p.poly({ { 4, 8 }, { 6, 2 }, { 8, 5 }, { 10.5f, 1.5f }, { 12, 8 } }, c);
        p.ellipse(6.5f, 9.3f, 0.8f, 1.3f, dark);
        p.ellipse(9.5f, 9.3f, 0.8f, 1.3f, dark);
        p.disc(8, 9.8f, 1.8f, Rgba {});
        p.disc(8, 9.8f, 1.8f, c);
        return { c, dark };
    }
    case 13: // Synchronized: a clock
        p.disc(8, 8, 6, rgb(200, 160, 70));
        p.disc(8, 8, 4.8f, rgb(240, 232, 210));
        p.bar(8, 8, 8, 4.2f, 1, dark);
        p.bar(8, 8, 10.8f, 9.5f, 1, dark);
        for (int i = 0; i < 4; ++i)
            p.dot(8 + std::cos(static_cast<float>(i) * 90 * DEG) * 3.9f,
                8 + std::sin(static_cast<float>(i) * 90 * DEG) * 3.9f, rgb(150, 140, 120));
        return { rgb(240, 232, 210), rgb(200, 160, 70) };
    case 14: // Death's Acolyte: a skull with burning eyes
        skull(p, 8, 8, 6, rgb(215, 210, 200), rgb(30, 20, 30));
        p.disc(5.8f, 8, 0.8f, rgb(255, 60, 40));
        p.disc(10.2f, 8, 0.8f, rgb(255, 60, 40));
        return { rgb(215, 210, 200), rgb(255, 60, 40) };
    case 15: // Heirloom: a golden ring with a gem
        p.ring(8, 10, 4.5f, 1.8f, gold);
        p.poly({ { 8, 2 }, { 10.5f, 4.5f }, { 8, 7 }, { 5.5f, 4.5f } }, rgb(220, 40, 70));
        return { gold, rgb(220, 40, 70) };
    case 16: // Crossbow
        p.bar(8, 3, 8, 14, 2, wood);
        p.arc(8, 11, 7, 1.6f, 200, 340, steel);
        p.path({ { 1.5f, 8.6f }, { 8, 6.5f }, { 14.5f, 8.6f } }, 0.6f, rgb(230, 225, 210));
        p.poly({ { 8, 1 }, { 6.5f, 3.5f }, { 9.5f, 3.5f } }, steel);
        return { wood, steel };
    case 17: // Armored: a breastplate
        p.poly({ { 3, 3 }, { 6, 3 }, { 8, 4.8f }, { 10, 3 }, { 13, 3 }, { 13.5f, 8 }, { 11.5f, 14 }, { 4.5f, 14 },
                   { 2.5f, 8 } },
            steel);
        p.bar(8, 6, 8, 13.5f, 0.6f, rgb(120, 125, 140));
        p.rect(4.5f, 10, 7, 1, rgb(150, 155, 170));
        p.dot(4.5f, 5, rgb(240, 200, 80));
        p.dot(11.5f, 5, rgb(240, 200, 80));
        return { steel, rgb(150, 155, 170) };
    case 18: // Will of the Elements: a fist among the four elements
        fist(p, 3.2f, 3.2f, rgb(235, 175, 125), rgb(150, 100, 70), rgb(190, 195, 210));
        p.disc(1.6f, 1.6f, 1.6f, rgb(255, 90, 40));
        p.disc(14.4f, 1.6f, 1.6f, rgb(90, 170, 255));
        p.disc(1.6f, 14.4f, 1.6f, rgb(255, 230, 70));
        p.disc(14.4f, 14.4f, 1.6f, rgb(110, 220, 120));
        return { rgb(185, 190, 205), rgb(255, 90, 40) };
    case 19: // Flail Wielder: a spiked ball on a chain
        p.bar(2.5f, 14, 5.5f, 10, 1.8f, wood);
        for (int i = 1; i < 4; ++i)
            p.ring(
                5.5f + static_cast<float>(i) * 1.3f, 10 - static_cast<float>(i) * 1.3f, 0.9f, 0.6f, rgb(150, 150, 165));
        p.star(11, 5, 5, 3.2f, 8, rgb(120, 120, 135));
        p.disc(11, 5, 3, rgb(150, 150, 165));
        return { rgb(150, 150, 165), wood };
    case 20: // Potion Addict: two potions
        flask(p, 5, 9.5f, 4, rgb(230, 60, 80), rgb(200, 225, 235), rgb(160, 110, 60));
        flask(p, 11, 8.5f, 4.6f, rgb(70, 140, 255), rgb(200, 225, 235), rgb(160, 110, 60));
        return { rgb(70, 140, 255), rgb(230, 60, 80) };
    case 21: // Stoic: a mountain
        p.poly({ { 1, 14 }, { 6.5f, 3.5f }, { 9.5f, 8.5f }, { 11, 6 }, { 15, 14 } }, rgb(140, 140, 150));
        p.poly({ { 4.7f, 7 }, { 6.5f, 3.5f }, { 8.3f, 6.5f }, { 7, 7.5f } }, white);
        return { rgb(140, 140, 150), white };
    case 22: // Tinkerer: a grappling hook on its rope
        p.path({ { 1.5f, 1.5f }, { 4, 3.5f }, { 6, 2.5f }, { 7, 3 } }, 0.9f, rgb(180, 140, 90));
        p.ring(8, 3.5f, 1.5f, 0.8f, steel);
        p.bar(8, 5, 8, 12.5f, 1.4f, steel);
        p.arc(5, 10.5f, 3, 1.3f, 0, 180, steel);
        p.arc(11, 10.5f, 3, 1.3f, 0, 180, steel);
        p.poly({ { 1.5f, 10.5f }, { 2.5f, 8 }, { 3.3f, 10.5f } }, steel);
        p.poly({ { 14.5f, 10.5f }, { 13.5f, 8 }, { 12.7f, 10.5f } }, steel);
        return { steel, rgb(180, 140, 90) };
    case 23: // Boomerang
        p.path({ { 2.5f, 11 }, { 7, 4 }, { 13.5f, 7.5f } }, 3.0f, rgb(200, 140, 80));
        p.disc(7, 4, 1.5f, rgb(200, 140, 80));
        p.bar(4, 8.5f, 5.5f, 6, 0.8f, rgb(230, 60, 50));
        p.bar(10, 6, 12, 7, 0.8f, rgb(230, 60, 50));
        return { rgb(200, 140, 80), rgb(230, 60, 50) };
    case 24: // Mimic Whisperer: a chest with teeth
        p.rect(2, 2.5f, 12, 3.5f, rgb(160, 100, 55));
        p.rect(2.5f, 6, 11, 3, rgb(50, 15, 25));
        p.rect(2, 9, 12, 5, rgb(160, 100, 55));
        for (int i = 0; i < 5; ++i) {
            const float u = 3 + static_cast<float>(i) * 2.2f;
            p.poly({ { u, 6 }, { u + 1.6f, 6 }, { u + 0.8f, 7.6f } }, white);
            p.poly({ { u + 0.6f, 9 }, { u + 2.2f, 9 }, { u + 1.4f, 7.6f } }, white);
        }
        p.rect(7, 9, 2, 3.5f, rgb(230, 80, 110));
        p.rect(2, 4.5f, 12, 0.9f, gold);
        p.rect(2, 11, 12, 0.9f, gold);
        return { rgb(160, 100, 55), gold };
    case 25: // Bloody Adherent: a drop of blood
        drop(p, 8, 8.5f, 6, rgb(200, 25, 40));
        p.disc(6.5f, 10, 1, rgb(255, 140, 140));
        p.disc(13, 13, 1.1f, rgb(200, 25, 40));
        return { rgb(200, 25, 40), rgb(255, 140, 140) };
    case 26: // Disciple of the Smith: an anvil under a hammer
        p.poly({ { 1.5f, 8 }, { 13.5f, 8 }, { 12, 10 }, { 10, 10.5f }, { 10.5f, 12.5f }, { 12.5f, 14 }, { 3.5f, 14 },
                   { 5.5f, 12.5f }, { 6, 10.5f }, { 4, 10 } },
            rgb(120, 122, 138));
        p.bar(9, 6.5f, 13.5f, 2, 1.1f, wood);
        p.poly({ { 5.5f, 2.5f }, { 8, 0.5f }, { 11, 3.5f }, { 8.5f, 5.5f } }, steel);
        p.spark(3, 5.5f, 1.8f, rgb(255, 220, 90));
        return { rgb(120, 122, 138), steel };
    case 27: // Disciple of the Scholar: a scroll and a quill
        p.rect(3, 4, 8, 9, rgb(235, 220, 175));
        p.ellipse(7, 4, 4.6f, 1.3f, rgb(205, 185, 135));
        p.ellipse(7, 13, 4.6f, 1.3f, rgb(205, 185, 135));
        for (int i = 0; i < 3; ++i)
            p.bar(4.5f, 6.5f + static_cast<float>(i) * 2, 9.5f, 6.5f + static_cast<float>(i) * 2, 0.6f,
                rgb(120, 100, 80));
        feather(p, 9, 13.5f, 14.5f, 1.5f, 3.4f, white, rgb(140, 140, 160));
        return { rgb(235, 220, 175), white };
    case 28: { // Cursed Adherent: shackles joined by a chain, under purple wisps
        const Rgba iron = rgb(165, 150, 190), glow = rgb(170, 80, 220);
        p.ring(4.3f, 10.5f, 3.3f, 1.5f, iron);
        p.ring(11.7f, 10.5f, 3.3f, 1.5f, iron);
        p.ring(6.8f, 6.8f, 1.3f, 0.8f, iron);
        p.ring(9.2f, 6.8f, 1.3f, 0.8f, iron);
        flame(p, 4.3f, 5.5f, 5, glow, mix(glow, rgb(255, 255, 255), 0.4f), mix(glow, rgb(255, 255, 255), 0.7f));
        flame(p, 11.7f, 5.5f, 5, glow, mix(glow, rgb(255, 255, 255), 0.4f), mix(glow, rgb(255, 255, 255), 0.7f));
        return { iron, glow };
    }
    case 29: // Acolyte of Light: a sun
        for (int i = 0; i < 8; ++i) {
            const float a = static_cast<float>(i) * 45.0f * DEG, ca = std::cos(a), sa = std::sin(a);
            p.poly({ { 8 + ca * 4 - sa * 1.3f, 8 + sa * 4 + ca * 1.3f }, { 8 + ca * 7, 8 + sa * 7 },
                       { 8 + ca * 4 + sa * 1.3f, 8 + sa * 4 - ca * 1.3f } },
                rgb(255, 200, 60));
        }
        p.disc(8, 8, 3.8f, rgb(255, 235, 120));
        return { rgb(255, 235, 120), rgb(255, 200, 60) };
    case 30: { // Acolyte of Chaos: eight arrows from one point
        const Rgba m = rgb(220, 60, 130);
        for (int i = 0; i < 8; ++i) {
            const float a = static_cast<float>(i) * 45.0f * DEG, ca = std::cos(a), sa = std::sin(a);
            const float len = i % 2 ? 5.2f : 6.6f;
            p.bar(8, 8, 8 + ca * (len - 1.5f), 8 + sa * (len - 1.5f), 1.1f, m);
            p.poly({ { 8 + ca * len, 8 + sa * len }, { 8 + ca * (len - 2) - sa * 1.4f, 8 + sa * (len - 2) + ca * 1.4f },
                       { 8 + ca * (len - 2) + sa * 1.4f, 8 + sa * (len - 2) - ca * 1.4f } },
                m);
        }
        p.disc(8, 8, 2, rgb(40, 20, 50));
        return { m, rgb(40, 20, 50) };
    }
    case 31: // Faithless Heathen: a broken pillar
        p.rect(3, 12, 10, 2, rgb(150, 145, 140));
        p.poly({ { 5, 12 }, { 5, 7 }, { 7.5f, 8.5f }, { 9, 6.5f }, { 11, 7.5f }, { 11, 12 } }, rgb(195, 190, 180));
        p.poly({ { 8, 2 }, { 14, 3.5f }, { 13, 6 }, { 7.2f, 4.6f } }, rgb(195, 190, 180));
        p.bar(7, 8.5f, 7, 11.5f, 0.6f, rgb(140, 135, 130));
        p.bar(9, 8, 9, 11.5f, 0.6f, rgb(140, 135, 130));
        return { rgb(195, 190, 180), rgb(150, 145, 140) };
    default: // no background, or one still locked
        questionMark(p, 8, 7.5f, 6.5f, rgb(150, 150, 160));
        return { rgb(150, 150, 160), rgb(150, 150, 160) };
    }
}

template <class Shade> void backgroundIcon(Canvas& c, int w, int h, int f, Shade shade)
{
    if (f == 0)
        return;
    const bool plain = f == 1;
    plate(c, w, h, 4, plain ? rgb(110, 110, 120) : rgb(200, 170, 110), plain ? rgb(48, 48, 54) : rgb(54, 46, 70));
    const float s = static_cast<float>(w - 4) / 16.0f;
    layGlyph(c, w, h, 2, 2, s, shade, [&](const Pen& p) { return backgroundGlyph(p, f - 1); });
}

// ---------------------------------------------------------------------------------------------------------
// minimap_icons.png: 8 x 8 marks drawn on the map. 0 the way in, 1 the way on (exits and branch entrances),
// 2 the player's marker, 5 the shop; the other cells are spare marks of their own shape and colour.

inline Ink minimapGlyph(const Pen& p, int f)
{
    switch (f) {
    case 0: { // an arrow up
        const Rgba g = rgb(110, 235, 120);
        p.poly({ { 4, 1 }, { 7, 4 }, { 1, 4 } }, g);
        p.rect(3, 4, 2, 3, rgb(60, 170, 80));
        return { g, rgb(60, 170, 80) };
    }
    case 1: { // an arrow down
        const Rgba o = rgb(255, 175, 60);
        p.rect(3, 1, 2, 3, rgb(210, 110, 40));
        p.poly({ { 4, 7 }, { 7, 4 }, { 1, 4 } }, o);
        return { o, rgb(210, 110, 40) };
    }
    case 2: { // a red cross
        const Rgba r = rgb(240, 60, 60);
        p.bar(1.5f, 1.5f, 6.5f, 6.5f, 1.6f, r);
        p.bar(6.5f, 1.5f, 1.5f, 6.5f, 1.6f, rgb(200, 30, 40));
        return { r, rgb(200, 30, 40) };
    }
    case 5: { // a coin
        const Rgba g = rgb(250, 205, 60);
        p.disc(4, 4, 3, g);
        p.rect(3.5f, 2, 1, 4, rgb(180, 120, 30));
        return { g, rgb(180, 120, 30) };
    }
    default: {
        const Rgba a = hsv(static_cast<float>(f) * 47.0f, 0.55f, 0.95f),
                   b = hsv(static_cast<float>(f) * 47.0f, 0.6f, 0.6f);
        switch (f % 4) {
        case 0:
            p.poly({ { 4, 1 }, { 7, 4 }, { 4, 7 }, { 1, 4 } }, a);
            break;
        case 1:
            p.disc(4, 4, 3, a);
            break;
        case 2:
            p.rect(1.5f, 1.5f, 5, 5, a);
            break;
        default:
            p.rect(3, 1, 2, 6, a);
            p.rect(1, 3, 6, 2, a);
            break;
        }
        p.rect(3.5f, 3.5f, 1, 1, b);
        p.dot(4.5f, 4.5f, b);
        return { a, b };
    }
    }
}

// ---------------------------------------------------------------------------------------------------------
// gui/character_menu/class_icons.png: 0 knight, 1 rogue, 2 mage, 3 deprived, 4 ranger, 5 skeleton, 6 random.

inline Ink classGlyph(const Pen& p, int cls)
{
    const Rgba steel = rgb(190, 198, 215), dark = rgb(30, 22, 36), gold = rgb(240, 195, 70), wood = rgb(150, 100, 60);
    switch (cls) {
    case 0: // knight: a great helm with a plume
        p.poly({ { 8, 1.5f }, { 9.5f, 0.8f }, { 12.5f, 1.2f }, { 14.5f, 3 }, { 12, 2.6f }, { 9.5f, 3.2f } },
            rgb(210, 50, 50));
        p.ellipse(8, 6, 5, 3.5f, steel);
        p.rect(3, 6, 10, 8.5f, steel);
        p.rect(3.8f, 8, 8.4f, 1.2f, dark);
        p.rect(7.4f, 9.2f, 1.2f, 4, dark);
        for (int i = 0; i < 3; ++i)
            p.disc(4.8f + static_cast<float>(i) * 0.9f, 11.5f + static_cast<float>(i) * 0.6f, 0.3f, dark);
        p.rect(3, 14, 10, 0.8f, gold);
        return { steel, gold };
    case 1: { // rogue: a hood with eyes in its shadow, and a dagger
        const Rgba hood = rgb(70, 110, 70);
        p.poly({ { 8, 1 }, { 12.5f, 5 }, { 13.5f, 14.5f }, { 2.5f, 14.5f }, { 3.5f, 5 } }, hood);
        p.ellipse(8, 8.5f, 3.3f, 3.6f, dark);
        p.ellipse(6.6f, 8.2f, 0.7f, 0.35f, rgb(255, 220, 80));
        p.ellipse(9.4f, 8.2f, 0.7f, 0.35f, rgb(255, 220, 80));
        sword(p, 14, 15, 9.5f, 9.8f, 1.6f, steel, rgb(160, 60, 60), rgb(70, 45, 35), 0.34f);
        return { hood, steel };
    }
    case 2: { // mage: a pointed hat with stars
        const Rgba hat = rgb(110, 70, 190);
        p.poly({ { 4, 12 }, { 12, 12 }, { 9.6f, 5 }, { 13, 1.5f }, { 7.5f, 3.5f } }, hat);
        p.ellipse(8, 12.5f, 7, 2, hat);
        p.poly({ { 4.4f, 10.8f }, { 11.6f, 10.8f }, { 12, 12.2f }, { 4, 12.2f } }, gold);
        p.star(7.4f, 7.4f, 1.6f, 0.7f, 5, rgb(255, 240, 150));
        p.star(10, 9.3f, 1.0f, 0.45f, 5, rgb(255, 240, 150));
        return { hat, gold };
    }
    case 3: // deprived: a club with a rag tied round it
        p.poly({ { 3.2f, 14.5f }, { 4.8f, 15 }, { 13.5f, 5.5f }, { 12.5f, 1.8f }, { 9.5f, 2.2f } }, wood);
        p.disc(11.5f, 4, 2.6f, wood);
        p.poly({ { 6.5f, 8.5f }, { 9.5f, 10.5f }, { 8, 13 }, { 6.5f, 11.5f }, { 5, 13.5f }, { 4, 10.5f } },
            rgb(170, 160, 130));
        p.dot(8.7f, 4.8f, rgb(100, 65, 40));
        p.dot(10.4f, 7.4f, rgb(100, 65, 40));
        return { wood, rgb(170, 160, 130) };
    case 4: // ranger: a drawn bow with an arrow
        p.arc(4.5f, 8, 7, 1.4f, -62, 62, rgb(120, 80, 45));
        p.path({ { 7.8f, 1.8f }, { 3.2f, 8 }, { 7.8f, 14.2f } }, 0.4f, rgb(230, 225, 210));
        p.bar(3, 8, 13.5f, 8, 0.7f, rgb(200, 170, 120));
        p.poly({ { 15, 8 }, { 12.5f, 6.6f }, { 12.5f, 9.4f } }, steel);
        p.poly({ { 2, 6.5f }, { 4.2f, 8 }, { 2, 9.5f } }, rgb(90, 170, 80));
        return { rgb(120, 80, 45), rgb(90, 170, 80) };
    case 5: // skeleton: a skull
        skull(p, 8, 7.5f, 6.2f, rgb(235, 230, 215), dark);
        p.path({ { 8.5f, 1.8f }, { 9.3f, 3.2f }, { 8.8f, 4.2f } }, 0.35f, rgb(150, 140, 120));
        return { rgb(235, 230, 215), dark };
    default: // random: a question mark
        questionMark(p, 8, 7.5f, 6.5f, gold);
        return { gold, gold };
    }
}

// The plate behind a class: steel blue, forest, violet, earth, green, bone grey, and dusk for the random class.
inline Rgba classPlate(int cls)
{
    const Rgba plates[7] = { rgb(50, 62, 92), rgb(38, 56, 44), rgb(56, 40, 84), rgb(76, 58, 42), rgb(44, 72, 48),
        rgb(70, 68, 66), rgb(48, 40, 66) };
    return plates[std::clamp(cls, 0, 6)];
}

// ---------------------------------------------------------------------------------------------------------

// Draws cell f of one of the sheets above and reports whether the set is one of them. shade is the icon
// shading (light from above, a glint, a shadowed lower right and the outline).
template <class Shade> bool drawPictogram(Canvas& c, int w, int h, int f, const std::string& set, Shade shade)
{
    const float unit = static_cast<float>(w) / 16.0f;
    if (set == "status")
        statusIcon(c, w, h, f, shade);
    else if (set == "affinity_icons")
        affinityIcon(c, w, h, f, shade);
    else if (set == "skills")
        skillIcon(c, w, h, f, shade);
    else if (set == "background_icons")
        backgroundIcon(c, w, h, f, shade);
    else if (set == "acrobatics" || set == "archery") // the big tree emblems: their tree's picture
        affinityIcon(c, w, h, set == "acrobatics" ? 4 : 5, shade);
    else if (set == "fire" || set == "ice" || set == "demon") // burning, frozen, the evil transformation
        statusIcon(c, w, h, set == "fire" ? 6 : set == "ice" ? 9 : 19, shade);
    else if (set == "psychic" || set == "demon_crest") // the psychic push, the transformation as a skill
        skillIcon(c, w, h, set == "psychic" ? 2 : 20, shade);
    else if (set == "minimap_icons")
        layGlyph(c, w, h, 0, 0, static_cast<float>(w) / 8.0f, shade, [&](const Pen& p) { return minimapGlyph(p, f); });
    else if (set == "rune_orbs") { // the four rune orbs, each glowing in its own colour with its own rune
        static const Rgba orbs[4] = { rgb(67, 0, 112), rgb(250, 50, 0), rgb(0, 193, 201), rgb(122, 183, 125) };
        const Rgba col = orbs[std::clamp(f, 0, 3)], bright = mix(col, rgb(255, 255, 255), 0.7f);
        const float cx = static_cast<float>(w) / 2, cy = static_cast<float>(h) / 2;
        c.softDisc(cx, cy, static_cast<float>(w) * 0.5f, withAlpha(mix(col, rgb(255, 255, 255), 0.25f), 150));
        layGlyph(c, w, h, 0, 0, unit, shade, [&](const Pen& p) {
            const Rgba light = mix(col, rgb(255, 255, 255), 0.35f);
            p.disc(8, 8, 5.4f, col);
            p.disc(7.3f, 7.3f, 3.6f, light);
            p.disc(8, 8, 2.6f, mix(col, light, 0.5f));
            switch (f) {
            case 0:
                p.bar(6.8f, 4.5f, 6.8f, 11.5f, 1, bright);
                p.bar(6.8f, 6.2f, 9.8f, 4.8f, 1, bright);
                p.bar(6.8f, 8.4f, 9.8f, 7.0f, 1, bright);
                break;
            case 1:
                p.bar(8, 7.5f, 8, 11.8f, 1, bright);
                p.bar(8, 8, 5.5f, 5, 1, bright);
                p.bar(8, 8, 10.5f, 5, 1, bright);
                break;
            case 2:
                p.path({ { 8, 4.2f }, { 11, 8 }, { 8, 11.8f }, { 5, 8 }, { 8, 4.2f } }, 1, bright);
                break;
            default:
                p.bar(8, 4.5f, 8, 11.8f, 1, bright);
                p.bar(8, 4.5f, 5.5f, 7, 1, bright);
                p.bar(8, 4.5f, 10.5f, 7, 1, bright);
                break;
            }
            return Ink { light, col };
        });
    } else if (set == "class_icons") {
        const Rgba back = classPlate(f);
        c.rect(4, 4, w - 8, h - 8, back);
        c.frame(4, 4, w - 8, h - 8, rgb(15, 10, 25));
        c.frame(5, 5, w - 10, h - 10, mix(back, rgb(255, 255, 255), 0.25f));
        c.rect(6, h - 13, w - 12, 7, mix(back, rgb(0, 0, 0), 0.3f)); // the strip the class name is written in
        layGlyph(
            c, w, h, 8, 6, static_cast<float>(w - 16) / 16.0f, shade, [&](const Pen& p) { return classGlyph(p, f); });
    } else
        return false;
    return true;
}

} // namespace art::icons
