#include "resources/gfx/Sprite.h"

#include <gtest/gtest.h>

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/Graphics/Texture.hpp>

// Drawing a sprite into a render texture (needs a display: runs under a virtual one).

namespace {

// A 64 x 32 sheet of eight 16 x 16 frames, each a colour of its own; frame 0 is red on its left half and
// blue on its right half so that a mirrored draw shows.
sf::Color frameColour(int frame)
{
    return sf::Color(static_cast<sf::Uint8>(30 * frame + 10), static_cast<sf::Uint8>(200 - 20 * frame), 90);
}

class SpriteWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        sf::Image image;
        image.create(64, 32, sf::Color::Black);
        for (unsigned y = 0; y < 32; ++y) {
            for (unsigned x = 0; x < 64; ++x) {
                const int frame = static_cast<int>(y / 16 * 4 + x / 16);
                sf::Color colour = frameColour(frame);
                if (frame == 0)
                    colour = x < 8 ? sf::Color::Red : sf::Color::Blue;
                image.setPixel(x, y, colour);
            }
        }
        ASSERT_TRUE(sheet.loadFromImage(image));
        ASSERT_TRUE(target.create(100, 100));
    }

    // What the sprite looks like once it has fetched this sheet.
    Sprite makeSprite(float offsetX = 0.f, float offsetY = 0.f)
    {
        Sprite sprite("test/sheet.png", 16, 16, -1, 0, offsetX, offsetY, true, false);
        sprite.setTexture(&sheet);
        sprite.fitToSheet(64, 32);
        return sprite;
    }

    sf::Image render(Sprite& sprite)
    {
        target.clear(sf::Color::Black);
        sprite.draw(target);
        target.display();
        return target.getTexture().copyToImage();
    }

    sf::Texture sheet;
    sf::RenderTexture target;
};

TEST_F(SpriteWindowTest, DrawsTheCurrentFrameCentredOnItsAnchor)
{
    Sprite sprite = makeSprite();
    sprite.setFrame(5);
    sprite.setPosition(50.f, 50.f);
    const sf::Image image = render(sprite);
    EXPECT_EQ(image.getPixel(50, 50), frameColour(5));
    EXPECT_EQ(image.getPixel(43, 43), frameColour(5));
    EXPECT_EQ(image.getPixel(40, 50), sf::Color::Black);
    EXPECT_EQ(image.getPixel(59, 50), sf::Color::Black);
}

TEST_F(SpriteWindowTest, FlippedSpriteIsMirroredAroundItsAnchor)
{
    Sprite sprite = makeSprite(4.f, 0.f);
    sprite.setPosition(50.f, 50.f);
    sf::Image image = render(sprite);
    // Unflipped, the transform sits 4 pixels left of the anchor: red on the left, blue on the right.
    EXPECT_EQ(image.getPixel(40, 50), sf::Color::Red);
    EXPECT_EQ(image.getPixel(50, 50), sf::Color::Blue);
    EXPECT_EQ(image.getPixel(55, 50), sf::Color::Black);

    sprite.setFlipped(true);
    sprite.setPosition(50.f, 50.f);
    image = render(sprite);
    EXPECT_EQ(image.getPixel(45, 50), sf::Color::Black);
    EXPECT_EQ(image.getPixel(50, 50), sf::Color::Blue);
    EXPECT_EQ(image.getPixel(60, 50), sf::Color::Red);
}

TEST_F(SpriteWindowTest, TintAndAlphaReachTheDraw)
{
    Sprite sprite = makeSprite();
    sprite.setFrame(0);
    sprite.setPosition(50.f, 50.f);
    sprite.setColor(0, 255, 255);
    EXPECT_EQ(render(sprite).getPixel(45, 50), sf::Color::Black) << "red times cyan is black";
    sprite.setColor(255, 255, 255);
    sprite.setAlpha(0);
    EXPECT_EQ(render(sprite).getPixel(45, 50), sf::Color::Black);
}

TEST_F(SpriteWindowTest, WithoutASheetNothingIsDrawn)
{
    Sprite sprite("test/missing.png", 16, 16, -1, 0, 0.f, 0.f, true, false);
    sprite.setPosition(50.f, 50.f);
    EXPECT_EQ(render(sprite).getPixel(50, 50), sf::Color::Black);
    EXPECT_EQ(sprite.getTexture(), nullptr);
}

} // namespace
