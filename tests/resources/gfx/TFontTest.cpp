#include "resources/gfx/TFont.h"

#include "support/TempFolderTest.h"

#include <SFML/Graphics/Image.hpp>

#include <vector>

namespace {

const sf::Color RED(255, 0, 0);
const sf::Color BLUE(0, 0, 255);
const sf::Color PLAIN(255, 255, 255);

// A font image of the given size, plain everywhere, with the glyph height h marked in the first column
// (a red pixel on line h + 1, which is also the first separator of the second glyph row).
sf::Image fontImage(unsigned width, unsigned height, unsigned h)
{
    sf::Image image;
    image.create(width, height, PLAIN);
    if (h + 1 < height)
        image.setPixel(0, h + 1, RED);
    return image;
}

void mark(sf::Image& image, unsigned line, const std::vector<std::pair<unsigned, sf::Color>>& markers)
{
    for (const auto& [x, color] : markers)
        image.setPixel(x, line, color);
}

void expectGlyph(const TFont& font, int code, int x, int y, int width, int height)
{
    const TFont::Glyph& g = font.getGlyph(code);
    EXPECT_EQ(g.x, x) << "code " << code;
    EXPECT_EQ(g.y, y) << "code " << code;
    EXPECT_EQ(g.width, width) << "code " << code;
    EXPECT_EQ(g.height, height) << "code " << code;
}

using TFontTest = TempFolderTest;

TEST_F(TFontTest, RedAndBlueMarkersCutGlyphsAndLineHeightLosesFour)
{
    // Line height 12: the second marker row is line 13; its red pixel at column 0 opens one more glyph,
    // which a blue pixel closes.
    sf::Image image = fontImage(8, 26, 12);
    mark(image, 0, { { 0, RED }, { 3, RED }, { 6, BLUE } });
    mark(image, 13, { { 1, BLUE } });
    TFont font;
    EXPECT_TRUE(font.loadFromImage("font/test.png", image, -1));
    EXPECT_TRUE(font.isLoaded());
    EXPECT_EQ(font.getName(), "font/test.png");
    EXPECT_EQ(font.getSpacing(), -1);
    EXPECT_EQ(font.getLineHeight(), 8);
    expectGlyph(font, 32, 0, 1, 3, 12);
    expectGlyph(font, 33, 3, 1, 3, 12);
    expectGlyph(font, 34, 0, 14, 1, 12);
    // Codes the image does not fill keep the initial rectangle.
    expectGlyph(font, 35, 0, 0, 8, 1);
    expectGlyph(font, 10, 0, 0, 8, 1);
    EXPECT_FALSE(logContains("Last character not closed properly"));
}

TEST_F(TFontTest, LastGlyphOpenAtTheEndWarnsAndKeepsWhatWasRead)
{
    sf::Image image = fontImage(8, 5, 3);
    mark(image, 0, { { 0, RED }, { 2, RED }, { 5, RED } });
    mark(image, 4, { { 3, BLUE } }); // closes the glyph opened at (0, 4) with width 3
    mark(image, 4, { { 6, RED } }); // and the red marker after it stays open
    TFont font;
    EXPECT_FALSE(font.loadFromImage("f", image, 0));
    EXPECT_FALSE(font.isLoaded());
    EXPECT_TRUE(logContains("TFont::loadFromImage: Last character not closed properly, missing blue pixel."));
    expectGlyph(font, 32, 0, 1, 2, 3);
    expectGlyph(font, 33, 2, 1, 3, 3);
    // The glyph opened at column 5 stayed open across the line end and was closed by the red marker at
    // (0, 4): its width counts its own row's rest.
    expectGlyph(font, 34, 5, 1, 3, 3);
}

TEST_F(TFontTest, StopsOnceTheLastCodeIsClosed)
{
    // 91 glyphs of width 2 in one row, closed by blue, then markers that must not be read as code 123.
    const unsigned glyphs = 122 - 32 + 1;
    sf::Image image = fontImage(2 * glyphs + 10, 9, 3);
    for (unsigned i = 0; i < glyphs; ++i)
        image.setPixel(2 * i, 0, RED);
    mark(image, 0, { { 2 * glyphs, BLUE }, { 2 * glyphs + 2, RED }, { 2 * glyphs + 4, BLUE } });
    mark(image, 4, { { 2, BLUE } });
    TFont font;
    EXPECT_TRUE(font.loadFromImage("f", image, 0));
    expectGlyph(font, 32, 0, 1, 2, 3);
    expectGlyph(font, 122, 2 * (glyphs - 1), 1, 2, 3);
    expectGlyph(font, 123, 0, 0, 8, 1);
}

TEST_F(TFontTest, ImageWithoutLineHeightMarkerIsRefused)
{
    struct Case {
        const char* what;
        unsigned width, height;
        sf::Color column0;
    };
    const Case cases[] = {
        { "empty image", 0, 0, PLAIN },
        { "one pixel", 1, 1, RED },
        { "white column", 4, 6, PLAIN },
        { "red with green", 4, 6, sf::Color(255, 255, 0) },
        { "magenta", 4, 6, sf::Color(255, 0, 255) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sf::Image image;
        if (c.width != 0)
            image.create(c.width, c.height, PLAIN);
        for (unsigned y = 1; y < c.height; ++y)
            image.setPixel(0, y, c.column0);
        TFont font;
        EXPECT_FALSE(font.loadFromImage("f", image, 0));
        expectGlyph(font, 32, 0, 0, 8, 1);
    }
    EXPECT_TRUE(logContains("has no line height marker"));
}

// Damaged images: whatever the markers say, loading reads only pixels of the image and every glyph
// rectangle it makes lies inside the image.
TEST_F(TFontTest, MalformedImagesKeepGlyphsInsideTheImage)
{
    struct Case {
        const char* what;
        sf::Image image;
    };
    std::vector<Case> cases;
    {
        sf::Image all;
        all.create(5, 7, RED); // every pixel a separator, line height 0
        cases.push_back({ "all red", all });
    }
    {
        sf::Image all;
        all.create(3, 9, BLUE);
        all.setPixel(0, 8, RED); // height 7, a second marker row that is the last line
        cases.push_back({ "all blue", all });
    }
    {
        sf::Image tall = fontImage(6, 6, 4); // height 4 leaves no room for a second row of glyphs
        mark(tall, 0, { { 0, RED }, { 5, RED } });
        mark(tall, 5, { { 3, RED }, { 5, BLUE } });
        cases.push_back({ "cut-off last row", tall });
    }
    {
        sf::Image narrow = fontImage(1, 40, 2);
        for (unsigned y = 0; y < 40; y += 3)
            narrow.setPixel(0, y, RED);
        cases.push_back({ "one column", narrow });
    }
    {
        sf::Image noise;
        noise.create(17, 23);
        unsigned state = 12345;
        for (unsigned y = 0; y < 23; ++y)
            for (unsigned x = 0; x < 17; ++x) {
                state = state * 1103515245u + 12345u;
                const sf::Color colors[] = { RED, BLUE, PLAIN, sf::Color(255, 0, 255) };
                noise.setPixel(x, y, colors[(state >> 16) & 3u]);
            }
        cases.push_back({ "noise", noise });
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TFont font;
        font.loadFromImage("f", c.image, 0);
        const auto size = c.image.getSize();
        for (int code = 32; code <= 122; ++code) {
            const TFont::Glyph& g = font.getGlyph(code);
            if (g.x == 0 && g.y == 0 && g.width == 8 && g.height == 1)
                continue; // not filled
            EXPECT_GE(g.x, 0) << code;
            EXPECT_GE(g.width, 0) << code;
            EXPECT_GE(g.height, 0) << code;
            EXPECT_LE(static_cast<unsigned>(g.x + g.width), size.x) << code;
            EXPECT_LE(static_cast<unsigned>(g.y + g.height), size.y) << code;
        }
    }
}

TEST_F(TFontTest, TextWidthSumsGlyphWidthsOfCharactersBelow128)
{
    // Glyphs from code 32: widths 1 for 32 to 96, then "a" 6 and "b" 5.
    const unsigned before = 'a' - 32;
    sf::Image image = fontImage(before + 6 + 5 + 1, 5, 3);
    for (unsigned i = 0; i < before; ++i)
        image.setPixel(i, 0, RED);
    mark(image, 0, { { before, RED }, { before + 6, RED }, { before + 11, BLUE } });
    mark(image, 4, { { 1, BLUE } });
    TFont font;
    ASSERT_TRUE(font.loadFromImage("f", image, 1));
    EXPECT_EQ(font.getTextWidth("ab", true), 7);
    EXPECT_EQ(font.getTextWidth("ab", false), 11);
    EXPECT_EQ(font.getTextWidth("", false), 0);
    // A space counts its glyph width, not the space advance; bytes of 128 and above count nothing; a
    // character the image has no glyph for counts 8.
    EXPECT_EQ(font.getTextWidth("a b", false), 12);
    EXPECT_EQ(font.getTextWidth("a\xc3\xa9", false), 6);
    EXPECT_EQ(font.getTextWidth("\n", false), 8);
    EXPECT_EQ(font.getTextWidth("{", true), 6);
}

} // namespace
