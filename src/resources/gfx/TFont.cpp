/*
 * Reads a bitmap font whose glyph boundaries are drawn into the image as coloured marker pixels,
 * then measures and draws text with the rectangles found. Loading fills a table indexed by
 * character code and remembers the name; the texture for that name is fetched at the first draw,
 * so the rectangles must fit that same sheet. Text is handled byte by byte, and codes beyond the
 * table are skipped without moving the pen.
 */
#include "resources/gfx/TFont.h"

#include "base/Log.h"
#include "resources/ResourceManager.h"

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/Texture.hpp>
#include <SFML/Graphics/VertexArray.hpp>

#include <algorithm>

namespace {

const char* const LOAD = "TFont::loadFromImage";

// These are the ASCII codes from space to 'z', 91 glyphs, expected in the image in this order.
constexpr int FIRST_CODE = 32;
constexpr int LAST_CODE = 122;

bool isRedMarker(sf::Color c)
{
    // White and magenta have full blue and so are no markers, while yellow counts as red here but
    // not as a height marker.
    return c.r == 255 && c.b != 255;
}

bool isBlueMarker(sf::Color c)
{
    return c.b == 255 && c.r != 255;
}

// The pixel that marks the glyph height in the first column.
bool isHeightMarker(sf::Color c)
{
    return c.r == 255 && c.g != 255 && c.b != 255;
}

} // namespace

bool TFont::loadFromImage(const std::string& name, const sf::Image& image, int32_t spacing)
{
    loaded_ = false;
    name_ = name;
    spacing_ = spacing;
    glyphs_.fill(Glyph());
    lineHeight_ = 0;

    const sf::Vector2u size = image.getSize();
    const long long width = size.x;
    const long long height = size.y;

    // The glyph height: the lines from line 1 down to the first height marker in column 0.
    long long measured = -1;
    for (long long y = 1; y < height; ++y) {
        if (isHeightMarker(image.getPixel(0, static_cast<unsigned>(y)))) {
            measured = y - 1;
            break;
        }
    }
    if (measured < 0) {
        LOG(L_WARNING) << LOAD << ": \"" << name << "\" has no line height marker in its first column.";
        return false;
    }

    int code = FIRST_CODE;
    bool open = false;
    long long openX = 0;
    long long openLine = 0;
    long long glyphWidth = 0;
    // Each strip is one marker line plus the glyph lines: with height 16 the marker lines are 0,
    // 17, 34 and so on. The height marker at (0, 17) therefore also serves as a separator of the
    // second strip.
    for (long long line = 0; line < height && code <= LAST_CODE; line += measured + 1) {
        for (long long x = 0; x < width && code <= LAST_CODE; ++x) {
            const sf::Color pixel = image.getPixel(static_cast<unsigned>(x), static_cast<unsigned>(line));
            const bool red = isRedMarker(pixel);
            if (!red && !isBlueMarker(pixel)) {
                if (open)
                    ++glyphWidth;
                continue;
            }
            // An open glyph carries over the end of a strip, so one that reaches the right edge is
            // closed by the first marker of the next strip.
            if (open) {
                // The rectangle is kept inside the image even where the markers of a damaged image say otherwise.
                Glyph& glyph = glyphs_[static_cast<std::size_t>(code)];
                glyph.x = static_cast<int32_t>(openX);
                glyph.y = static_cast<int32_t>(openLine + 1);
                // A separator at x 10 and the next at 18 give width 8, columns 10 to 17. The
                // minimum drops pixels counted in the next strip.
                glyph.width = static_cast<int32_t>(std::min(glyphWidth, width - openX));
                glyph.height = static_cast<int32_t>(std::clamp(height - (openLine + 1), 0LL, measured));
                ++code;
                open = false;
                if (!red)
                    continue; // a blue marker closes the glyph and opens none
            }
            open = true;
            openX = x;
            openLine = line;
            glyphWidth = 1; // the opening separator counts
        }
    }

    // A red marker that closes the glyph of LAST_CODE opens another, so the final one has to be
    // blue for the load to succeed.
    if (open) {
        LOG(L_WARNING) << LOAD << ": Last character not closed properly, missing blue pixel.";
    } else {
        loaded_ = true;
    }
    // A measured height of 16 is stored as 12, while the glyph rectangles keep all 16 lines.
    lineHeight_ = static_cast<int32_t>(measured - 4);
    return loaded_;
}

int TFont::getTextWidth(const std::string& text, bool tight) const
{
    int total = 0;
    for (const char ch : text) {
        // A plain char may be negative, which would make a bad index; as unsigned it fails the
        // range test instead.
        const auto code = static_cast<unsigned char>(ch);
        if (code >= GLYPH_COUNT)
            continue;
        // Widths of 8 and 6 add up to 14, or 10 when tight; spacing_ and draw's spaceAdvance are
        // not part of the sum.
        total += glyphs_[code].width - (tight ? 2 : 0);
    }
    return total;
}

void TFont::draw(sf::RenderTarget& target, sf::Color color, bool tight, const std::string& text, float x, float y,
    float spaceAdvance)
{
    if (!texture_)
        texture_ = ResourceManager::getTexture(name_);
    if (!texture_)
        return;

    // One quad per glyph in one vertex array: the same pixels as drawing a sprite per character, in one call.
    sf::VertexArray quads(sf::Quads);
    float penX = x;
    for (const char ch : text) {
        const auto code = static_cast<unsigned char>(ch);
        if (code >= GLYPH_COUNT)
            continue;
        const Glyph& g = glyphs_[code];
        const float left = penX;
        const float top = y;
        const float right = penX + static_cast<float>(g.width);
        const float bottom = y + static_cast<float>(g.height);
        const float u0 = static_cast<float>(g.x);
        const float v0 = static_cast<float>(g.y);
        const float u1 = u0 + static_cast<float>(g.width);
        const float v1 = v0 + static_cast<float>(g.height);
        quads.append(sf::Vertex({ left, top }, color, { u0, v0 }));
        quads.append(sf::Vertex({ right, top }, color, { u1, v0 }));
        quads.append(sf::Vertex({ right, bottom }, color, { u1, v1 }));
        quads.append(sf::Vertex({ left, bottom }, color, { u0, v1 }));
        // A space moves the pen by spaceAdvance alone. Any other glyph of width 8 with spacing 1
        // moves it by 9, or by 7 when tight.
        if (ch == ' ')
            penX += spaceAdvance;
        else
            penX += static_cast<float>(spacing_ + g.width - (tight ? 2 : 0));
    }
    if (quads.getVertexCount() != 0)
        target.draw(quads, sf::RenderStates(texture_));
}

const TFont::Glyph& TFont::getGlyph(int code) const
{
    // Codes out of range share entry 0, which loading leaves blank because it fills from
    // FIRST_CODE on.
    return glyphs_[code >= 0 && code < GLYPH_COUNT ? static_cast<std::size_t>(code) : 0];
}
