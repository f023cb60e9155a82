#include "resources/gfx/TFont.h"

#include "support/TempFolderTest.h"

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/Graphics/Texture.hpp>

namespace {

void drawText(TFont& font, sf::RenderTarget& target, sf::Color color, bool tight, const std::string& text, float x,
    float y, float spaceAdvance)
{
    font.draw(target, color, tight, text, x, y, spaceAdvance);
}

const sf::Color RED(255, 0, 0);
const sf::Color BLUE(0, 0, 255);

// A font of glyph height 2 whose glyphs are opaque white blocks: space (32) 3 wide, "!" (33) 2 wide and
// '"' (34) 4 wide; everything else in the image is transparent.
sf::Image blockFont()
{
    sf::Image image;
    image.create(10, 4, sf::Color::Transparent);
    image.setPixel(0, 0, RED);
    image.setPixel(3, 0, RED);
    image.setPixel(5, 0, RED);
    image.setPixel(9, 0, BLUE);
    image.setPixel(0, 3, RED); // the height marker, which also opens glyph 35 that the blue pixel closes
    image.setPixel(1, 3, BLUE);
    for (unsigned x = 0; x < 9; ++x)
        for (unsigned y = 1; y < 3; ++y)
            image.setPixel(x, y, sf::Color::White);
    return image;
}

// The columns of the first line of the target that something was drawn on, as a string of '#' and '.'.
std::string drawnColumns(sf::RenderTexture& target)
{
    target.display();
    const sf::Image shot = target.getTexture().copyToImage();
    std::string columns;
    for (unsigned x = 0; x < shot.getSize().x; ++x)
        columns += shot.getPixel(x, 0).a != 0 ? '#' : '.';
    return columns;
}

using TFontWindowTest = TempFolderTest;

TEST_F(TFontWindowTest, DrawsGlyphsAdvancingBySpacingWidthAndSpaceAdvance)
{
    const sf::Image image = blockFont();
    TFont font;
    ASSERT_TRUE(font.loadFromImage("font/blocks.png", image, 1));
    // The target is made first so that the glyph texture goes before it.
    sf::RenderTexture target;
    ASSERT_TRUE(target.create(24, 2));
    sf::Texture texture;
    ASSERT_TRUE(texture.loadFromImage(image));
    font.setTexture(&texture);

    struct Case {
        const char* what;
        bool tight;
        std::string text;
        float spaceAdvance;
        std::string columns;
    };
    const Case cases[] = {
        // "!" is 2 wide and advances by 2 + spacing 1.
        { "spacing", false, "!!", 5.0f, "##.##..................." },
        // A space draws its glyph and advances by the space advance only.
        { "space", false, "! !", 6.0f, "##.###...##............." },
        // Tight: 4 - 2 + 1 = 3 between the starts of the two '"'.
        { "tight", true, "\"\"", 0.0f, "#######................." },
        // Bytes of 128 and above are skipped without advance.
        { "high bytes", false, "\xc3\xa9!", 0.0f, "##......................" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        target.clear(sf::Color::Transparent);
        drawText(font, target, sf::Color::Red, c.tight, c.text, 0.0f, 0.0f, c.spaceAdvance);
        EXPECT_EQ(drawnColumns(target), c.columns);
    }

    // The colour tints the white glyph pixels.
    target.clear(sf::Color::Transparent);
    drawText(font, target, sf::Color::Red, false, "!", 3.0f, 0.0f, 0.0f);
    target.display();
    const sf::Image shot = target.getTexture().copyToImage();
    EXPECT_EQ(shot.getPixel(3, 0), sf::Color::Red);
    EXPECT_EQ(shot.getPixel(4, 1), sf::Color::Red);
    EXPECT_EQ(shot.getPixel(2, 0).a, 0);
}

TEST_F(TFontWindowTest, FontWithoutTextureDrawsNothing)
{
    TFont font;
    ASSERT_TRUE(font.loadFromImage("font/never_loaded.png", blockFont(), 0));
    sf::RenderTexture target;
    ASSERT_TRUE(target.create(8, 2));
    target.clear(sf::Color::Transparent);
    drawText(font, target, sf::Color::White, false, "!!", 0.0f, 0.0f, 4.0f);
    EXPECT_EQ(drawnColumns(target), "........");
}

} // namespace
