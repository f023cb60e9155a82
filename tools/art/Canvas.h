// Pixel canvas and drawing primitives for the art generator. Everything is plain CPU work on an RGBA
// buffer; the generator only turns the finished buffer into an sf::Image to save it.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace art {

// Colour with straight, not premultiplied, alpha. A default value is fully transparent black, and
// alpha 0 is what the canvas treats as an empty pixel.
struct Rgba {
    uint8_t r = 0, g = 0, b = 0, a = 0;
    bool operator==(const Rgba& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};

// Takes ints so that callers can pass results beyond 0..255; each channel is clamped instead of
// wrapping round in the cast to a byte.
inline Rgba rgb(int r, int g, int b, int a = 255)
{
    auto c = [](int v) { return static_cast<uint8_t>(std::clamp(v, 0, 255)); };
    return { c(r), c(g), c(b), c(a) };
}

inline Rgba withAlpha(Rgba c, int a)
{
    c.a = static_cast<uint8_t>(std::clamp(a, 0, 255));
    return c;
}

// At t = 0 the result is a, at t = 1 it is b, alpha included. Fractions are cut off, so 0 to 255
// at t = 0.5 gives 127. A t outside 0..1 extrapolates until rgb() clamps it.
inline Rgba mix(Rgba a, Rgba b, float t)
{
    return rgb(static_cast<int>(a.r + (b.r - a.r) * t), static_cast<int>(a.g + (b.g - a.g) * t),
        static_cast<int>(a.b + (b.b - a.b) * t), static_cast<int>(a.a + (b.a - a.a) * t));
}

// HSV with hue in degrees, s and v in 0..1.
inline Rgba hsv(float h, float s, float v, int a = 255)
{
    // fmod keeps the sign of its input, so a negative hue needs the extra turn: -30 becomes 330.
    h = std::fmod(h, 360.0f);
    if (h < 0)
        h += 360.0f;
    const float c = v * s;
    // The strongest channel gets c, the second gets x, and m lifts all three to the wanted
    // brightness. For h = 90, s = v = 1, x is 0.5 and the h < 120 case yields (128, 255, 0).
    const float x = c * (1 - std::fabs(std::fmod(h / 60.0f, 2.0f) - 1));
    const float m = v - c;
    float r = 0, g = 0, b = 0;
    if (h < 60)
        r = c, g = x;
    else if (h < 120)
        r = x, g = c;
    else if (h < 180)
        g = c, b = x;
    else if (h < 240)
        g = x, b = c;
    else if (h < 300)
        r = x, b = c;
    else
        r = c, b = x;
    return rgb(static_cast<int>((r + m) * 255 + 0.5f), static_cast<int>((g + m) * 255 + 0.5f),
        static_cast<int>((b + m) * 255 + 0.5f), a);
}

// Deterministic generator seeded from an image name, so every run writes the same bytes.
class Rng {
public:
    // Hashes the text byte by byte into the starting state. A different salt gives the same name
    // another sequence. Reading unsigned chars keeps bytes above 127 from being sign-extended,
    // whatever the platform's plain char is.
    explicit Rng(const std::string& seedText, uint64_t salt = 0)
    {
        uint64_t h = 1469598103934665603ull ^ salt;
        for (unsigned char ch : seedText)
            h = (h ^ ch) * 1099511628211ull;
        state = h;
    }
    // SplitMix64 step: the state moves on by a fixed odd constant and the shifts and
    // multiplications scramble a copy of it. Every draw advances the state, so adding or
    // reordering draws changes all later values of the same generator.
    uint64_t next()
    {
        uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Both ends are included. When hi <= lo it returns lo without drawing, so the sequence doesn't
    // advance in that case.
    int range(int lo, int hi)
    {
        return hi <= lo ? lo : lo + static_cast<int>(next() % static_cast<uint64_t>(hi - lo + 1));
    }
    // Keeps the top 24 bits, which a float holds exactly, so the result lies in 0..1 and never
    // reaches 1. That makes chance(0) always false and chance(1) always true.
    float unit() { return static_cast<float>(next() >> 40) / static_cast<float>(1ull << 24); }
    bool chance(float p) { return unit() < p; }

private:
    uint64_t state;
};

// An RGBA buffer stored row by row. Most shapes end in set(), which overwrites, so later shapes
// cover earlier ones; softDisc() and paste() go through blend() instead. Both routes add the
// origin and respect the clip rectangle, while outline() and bevel() work on the clip rectangle
// directly and ignore the origin.
class Canvas {
public:
    Canvas() = default;
    Canvas(int w, int h)
        : width(w)
        , height(h)
        , px(static_cast<size_t>(w) * static_cast<size_t>(h))
    {
    }

    int w() const { return width; }
    int h() const { return height; }
    const std::vector<Rgba>& pixels() const { return px; }

    // Clip rectangle: drawing outside it is dropped (one frame cell of a sheet).
    void clip(int x, int y, int cw, int ch) { cx0 = x, cy0 = y, cx1 = x + cw, cy1 = y + ch; }
    // Opens the whole buffer for drawing but leaves the origin where it was.
    void unclip() { cx0 = 0, cy0 = 0, cx1 = width, cy1 = height; }
    // Origin of the frame being drawn; every primitive adds it.
    void origin(int x, int y) { ox = x, oy = y; }

    // x and y are relative to the origin, but the clip rectangle is in buffer coordinates and
    // doesn't move with origin(). To draw in another cell, both have to be set. The max and min
    // also keep a clip rectangle that overhangs the buffer from letting an index out of range.
    bool inside(int x, int y) const
    {
        x += ox, y += oy;
        return x >= std::max(cx0, 0) && y >= std::max(cy0, 0) && x < std::min(cx1, width) && y < std::min(cy1, height);
    }
    Rgba get(int x, int y) const { return inside(x, y) ? px[idx(x, y)] : Rgba {}; }
    void set(int x, int y, Rgba c)
    {
        if (inside(x, y))
            px[idx(x, y)] = c;
    }
    // Alpha blend for soft effects (never used on palette-swapped sheets).
    void blend(int x, int y, Rgba c)
    {
        if (!inside(x, y) || c.a == 0)
            return;
        Rgba& d = px[idx(x, y)];
        // Over an empty pixel the source is copied with its own alpha, which also keeps the
        // division by oa below away from zero.
        if (d.a == 0 || c.a == 255) {
            d = c;
            return;
        }
        const float a = c.a / 255.0f, da = d.a / 255.0f;
        // Standard "over" compositing: the old pixel counts only as far as the new one lets it
        // through. Alpha 128 over alpha 128 gives 191. Colours are weighted by their alpha and
        // divided by oa, since the buffer holds straight alpha.
        const float oa = a + da * (1 - a);
        auto ch = [&](uint8_t s, uint8_t t) { return static_cast<int>((s * a + t * da * (1 - a)) / oa); };
        d = rgb(ch(c.r, d.r), ch(c.g, d.g), ch(c.b, d.b), static_cast<int>(oa * 255));
    }

    void rect(int x, int y, int rw, int rh, Rgba c)
    {
        for (int j = y; j < y + rh; ++j)
            for (int i = x; i < x + rw; ++i)
                set(i, j, c);
    }
    void frame(int x, int y, int rw, int rh, Rgba c)
    {
        for (int i = x; i < x + rw; ++i)
            set(i, y, c), set(i, y + rh - 1, c);
        for (int j = y; j < y + rh; ++j)
            set(x, j, c), set(x + rw - 1, j, c);
    }
    void ellipse(float cx, float cy, float rx, float ry, Rgba c)
    {
        if (rx <= 0 || ry <= 0)
            return;
        for (int j = static_cast<int>(std::floor(cy - ry)); j <= static_cast<int>(std::ceil(cy + ry)); ++j)
            for (int i = static_cast<int>(std::floor(cx - rx)); i <= static_cast<int>(std::ceil(cx + rx)); ++i) {
                // A pixel is filled when its centre lies within the ellipse, so tiny shapes depend
                // on their position: radius 0.5 at (10.5, 10.5) sets one pixel, at (10, 10) none.
                const float dx = (i + 0.5f - cx) / rx, dy = (j + 0.5f - cy) / ry;
                if (dx * dx + dy * dy <= 1.0f)
                    set(i, j, c);
            }
    }
    void disc(float cx, float cy, float r, Rgba c) { ellipse(cx, cy, r, r, c); }
    void softDisc(float cx, float cy, float r, Rgba c)
    {
        for (int j = static_cast<int>(cy - r - 1); j <= static_cast<int>(cy + r + 1); ++j)
            for (int i = static_cast<int>(cx - r - 1); i <= static_cast<int>(cx + r + 1); ++i) {
                // The alpha fades as 1 - d * d, so halfway out a colour of alpha 255 is blended
                // with 191. The lower limit on the radius avoids dividing by zero.
                const float d = std::hypot(i + 0.5f - cx, j + 0.5f - cy) / std::max(r, 0.5f);
                if (d < 1)
                    blend(i, j, withAlpha(c, static_cast<int>(c.a * (1 - d * d))));
            }
    }
    void ring(float cx, float cy, float r, float thick, Rgba c)
    {
        for (int j = static_cast<int>(cy - r - 1); j <= static_cast<int>(cy + r + 1); ++j)
            for (int i = static_cast<int>(cx - r - 1); i <= static_cast<int>(cx + r + 1); ++i) {
                const float d = std::hypot(i + 0.5f - cx, j + 0.5f - cy);
                // r is the outer radius and the thickness grows inwards; with thick >= r the ring
                // becomes a full disc.
                if (d <= r && d >= r - thick)
                    set(i, j, c);
            }
    }
    void line(float x0, float y0, float x1, float y1, Rgba c, int thick = 1)
    {
        // One step more than the longer axis leaves no gaps, and at least one step means that a
        // line of zero length still draws its point without dividing by zero.
        const int steps = static_cast<int>(std::max(std::fabs(x1 - x0), std::fabs(y1 - y0))) + 1;
        for (int s = 0; s <= steps; ++s) {
            const float t = static_cast<float>(s) / static_cast<float>(steps);
            // floor rather than a plain cast, so that -0.5 falls in pixel -1 and not in pixel 0.
            const int x = static_cast<int>(std::floor(x0 + (x1 - x0) * t));
            const int y = static_cast<int>(std::floor(y0 + (y1 - y0) * t));
            if (thick <= 1)
                set(x, y, c);
            else
                rect(x - thick / 2, y - thick / 2, thick, thick, c);
        }
    }
    void triangle(float ax, float ay, float bx, float by, float qx, float qy, Rgba c)
    {
        const int x0 = static_cast<int>(std::floor(std::min({ ax, bx, qx }))),
                  x1 = static_cast<int>(std::ceil(std::max({ ax, bx, qx })));
        const int y0 = static_cast<int>(std::floor(std::min({ ay, by, qy }))),
                  y1 = static_cast<int>(std::ceil(std::max({ ay, by, qy })));
        // Tells by its sign on which side of the edge a point lies; zero is on the edge itself.
        auto edge = [](float px_, float py_, float ex0, float ey0, float ex1, float ey1) {
            return (ex1 - ex0) * (py_ - ey0) - (ey1 - ey0) * (px_ - ex0);
        };
        for (int j = y0; j <= y1; ++j)
            for (int i = x0; i <= x1; ++i) {
                const float px_ = i + 0.5f, py_ = j + 0.5f;
                const float e0 = edge(px_, py_, ax, ay, bx, by), e1 = edge(px_, py_, bx, by, qx, qy),
                            e2 = edge(px_, py_, qx, qy, ax, ay);
                // Accepting all-positive or all-negative signs lets the corners come in either
                // winding order. Zero counts as inside, so two triangles that share an edge leave
                // no seam between them.
                if ((e0 >= 0 && e1 >= 0 && e2 >= 0) || (e0 <= 0 && e1 <= 0 && e2 <= 0))
                    set(i, j, c);
            }
    }
    // Thick segment with round ends (limbs).
    void limb(float x0, float y0, float x1, float y1, float r, Rgba c)
    {
        // Discs sit at most half a pixel apart, which keeps the sides smooth. The extra step
        // covers a limb whose ends coincide.
        const int steps = static_cast<int>(std::hypot(x1 - x0, y1 - y0) * 2) + 1;
        for (int s = 0; s <= steps; ++s) {
            const float t = static_cast<float>(s) / static_cast<float>(steps);
            disc(x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, r, c);
        }
    }
    void gradient(int x, int y, int rw, int rh, Rgba top, Rgba bottom)
    {
        // The first row is exactly the top colour and the last exactly the bottom one; with 5
        // rows, t runs 0, 0.25, 0.5, 0.75, 1. A single row takes the top colour instead of
        // dividing by zero.
        for (int j = 0; j < rh; ++j)
            rect(x, y + j, rw, 1, mix(top, bottom, rh > 1 ? static_cast<float>(j) / static_cast<float>(rh - 1) : 0.0f));
    }

    // Rings every opaque area of the clip rectangle with a 1-pixel black border (the outline rendition
    // of the game turns exactly the pure black pixels into the white outline).
    void outline(Rgba ink = rgb(0, 0, 0))
    {
        const int x0 = std::max(cx0, 0), y0 = std::max(cy0, 0), x1 = std::min(cx1, width), y1 = std::min(cy1, height);
        // Solidity is recorded before any ink is laid. Testing the live buffer would let fresh ink
        // count as solid and spread on across the cell.
        std::vector<uint8_t> solid(static_cast<size_t>((x1 - x0) * (y1 - y0)));
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                solid[static_cast<size_t>((y - y0) * (x1 - x0) + (x - x0))]
                    = px[static_cast<size_t>(y * width + x)].a > 0;
        auto at = [&](int x, int y) {
            return x >= x0 && y >= y0 && x < x1 && y < y1
                && solid[static_cast<size_t>((y - y0) * (x1 - x0) + (x - x0))];
        };
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (!at(x, y) && (at(x - 1, y) || at(x + 1, y) || at(x, y - 1) || at(x, y + 1)))
                    px[static_cast<size_t>(y * width + x)] = ink;
    }

    // Light from above: every solid pixel of the clip rectangle whose upper neighbour is empty or outline takes
    // the lighter shade of its colour, every one whose lower neighbour is empty or outline the darker shade
    // (a pixel with both keeps its own). tone(c, +1) and tone(c, -1) give the shades; translucent pixels (glows)
    // and the pure black outline stay as they are. Run once a frame's drawing is finished.
    template <class Tone>
    void bevel(Tone tone)
    {
        const int x0 = std::max(cx0, 0), y0 = std::max(cy0, 0), x1 = std::min(cx1, width), y1 = std::min(cy1, height);
        if (x1 <= x0 || y1 <= y0)
            return;
        // Shades are worked out from a copy, so a pixel already toned can't alter how its
        // neighbours are judged.
        std::vector<Rgba> before(static_cast<size_t>((x1 - x0) * (y1 - y0)));
        for (int y = y0; y < y1; ++y)
            std::copy_n(px.begin() + y * width + x0, x1 - x0, before.begin() + (y - y0) * (x1 - x0));
        auto at = [&](int x, int y) { return before[static_cast<size_t>((y - y0) * (x1 - x0) + (x - x0))]; };
        auto edge = [&](int x, int y) {
            if (x < x0 || y < y0 || x >= x1 || y >= y1)
                return true;
            const Rgba c = at(x, y);
            return c.a == 0 || (c.r == 0 && c.g == 0 && c.b == 0);
        };
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const Rgba c = at(x, y);
                if (c.a != 255 || edge(x, y))
                    continue;
                // Besides the upper and lower rims, straight left sides are lit and straight right
                // sides darkened. A free-standing 3 x 3 block gets a light top row, a middle row
                // of light, unchanged, dark, and a dark bottom row.
                const bool top = edge(x, y - 1) || (edge(x - 1, y) && !edge(x, y + 1) && edge(x - 1, y - 1));
                const bool bottom = edge(x, y + 1) || (edge(x + 1, y) && !edge(x, y - 1) && edge(x + 1, y + 1));
                if (top != bottom)
                    px[static_cast<size_t>(y * width + x)] = tone(c, top ? 1 : -1);
            }
    }

    // Mirror the clip rectangle horizontally (used to make left-facing variants).
    void paste(const Canvas& src, int dx, int dy)
    {
        for (int y = 0; y < src.h(); ++y)
            for (int x = 0; x < src.w(); ++x) {
                // Reads the source's buffer directly, so its own clip and origin play no part;
                // those of the destination apply through blend().
                const Rgba c = src.px[static_cast<size_t>(y * src.width + x)];
                if (c.a)
                    blend(dx + x, dy + y, c);
            }
    }

private:
    // Does no bounds check, so callers have to pass inside() first.
    size_t idx(int x, int y) const { return static_cast<size_t>((y + oy) * width + (x + ox)); }
    int width = 0, height = 0;
    std::vector<Rgba> px;
    // The clip rectangle starts empty, even on a canvas built with a size: drawing is dropped
    // until clip() or unclip() is called.
    int cx0 = 0, cy0 = 0, cx1 = 0, cy1 = 0;
    int ox = 0, oy = 0;
};

// A 3x5 pixel font for labels drawn into art (signs, key caps, class names): upper case, digits, a few marks.
// Each glyph is five rows of three pixels, '#' for ink.
inline const char* tinyGlyph(char ch)
{
    // Neighbouring literals join into one 15-character string, and only the commas separate
    // glyphs. Column i of row j is at j * 3 + i.
    static const char* digits[10] = { "###"
                                      "# #"
                                      "# #"
                                      "# #"
                                      "###",
        " # "
        "## "
        " # "
        " # "
        "###",
        "###"
        "  #"
        "###"
        "#  "
        "###",
        "###"
        "  #"
        " ##"
        "  #"
        "###",
        "# #"
        "# #"
        "###"
        "  #"
        "  #",
        "###"
        "#  "
        "###"
        "  #"
        "###",
        "###"
        "#  "
        "###"
        "# #"
        "###",
        "###"
        "  #"
        " # "
        " # "
        " # ",
        "###"
        "# #"
        "###"
        "# #"
        "###",
        "###"
        "# #"
        "###"
        "  #"
        "###" };
    static const char* az[26] = { " # # ##### ## #", "## # ### # ### ", " ###  #  #   ##", "## # ## ## ### ",
        "####  ## #  ###", "####  ## #  #  ", " ###  # ## # ##", "# ## ##### ## #", "### #  #  # ###",
        "  #  #  ## # # ", "# ## ### # ## #", "#  #  #  #  ###", "# ######## ## #", "## # ## ## ## #",
        " # # ## ## # # ", "## # ### #  #  ", " # # ## ## #  #", "## # ### # ## #", " ###   #   ### ",
        "### #  #  #  # ", "# ## ## ## ####", "# ## ## ## # # ", "# ## ## #######", "# ## # # # ## #",
        "# ## # #  #  # ", "###  # # #  ###" };
    // The order has to match markGlyphs, as the position found here picks the glyph there.
    static const char* marks = "+-.!?:/";
    static const char* markGlyphs[7] = { "    # ### #    ", "      ###      ", "             # ", " #  #  #     # ",
        "##   # #     # ", "    #     #    ", "  #  # #  #    " };
    if (ch >= '0' && ch <= '9')
        return digits[ch - '0'];
    if (ch >= 'a' && ch <= 'z')
        ch = static_cast<char>(ch - 32);
    if (ch >= 'A' && ch <= 'Z')
        return az[ch - 'A'];
    for (int i = 0; i < 7; ++i)
        if (marks[i] == ch)
            return markGlyphs[i];
    return nullptr;
}

inline int tinyTextWidth(const std::string& s, int scale = 1)
{
    // Each character takes three columns and a gap, and the last gap is taken off: 3 characters at
    // scale 2 give 24 - 2 = 22.
    return s.empty() ? 0 : static_cast<int>(s.size()) * 4 * scale - scale;
}

inline void tinyText(Canvas& c, int x, int y, const std::string& s, Rgba col, int scale = 1)
{
    for (char ch : s) {
        if (const char* g = tinyGlyph(ch))
            for (int j = 0; j < 5; ++j)
                for (int i = 0; i < 3; ++i)
                    if (g[j * 3 + i] == '#')
                        c.rect(x + i * scale, y + j * scale, scale, scale, col);
        // Advances even when there is no glyph, which is how a space, or any unknown character,
        // leaves a blank cell and keeps the text in step with tinyTextWidth().
        x += 4 * scale;
    }
}

} // namespace art
