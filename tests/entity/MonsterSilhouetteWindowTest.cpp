// A monster's silhouette drawn into a render texture (needs a display: runs under a virtual one).

#include "entity/Monster.h"
#include "resources/gfx/Sprite.h"

#include <gtest/gtest.h>

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/Graphics/Texture.hpp>

#include <cstdlib>

namespace {

TEST(MonsterSilhouetteWindowTest, RedWithTheInverseAlphaAndTheSpriteUnchanged)
{
    sf::RenderTexture target;
    ASSERT_TRUE(target.create(32, 32));
    sf::Image white;
    white.create(8, 8, sf::Color::White);
    sf::Texture texture;
    ASSERT_TRUE(texture.loadFromImage(white));

    Sprite sprite;
    sprite.setTexture(&texture, true);
    sprite.setPosition(4.f, 4.f);
    sprite.setColor(10, 200, 30);
    sprite.setAlpha(55);

    target.clear(sf::Color::Black);
    Monster::drawSpriteSilhouette(nullptr, target);
    Monster::drawSpriteSilhouette(&sprite, target);
    target.display();
    const sf::Image image = target.getTexture().copyToImage();

    // Red at alpha 200 over black inside the quad; black outside it.
    const sf::Color inside = image.getPixel(8, 8);
    EXPECT_LE(std::abs(inside.r - 200), 2);
    EXPECT_EQ(inside.g, 0);
    EXPECT_EQ(inside.b, 0);
    EXPECT_EQ(image.getPixel(20, 20), sf::Color::Black);
    // The sprite keeps its own colours.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(sprite.getVertices()[i].color, sf::Color(10, 200, 30, 55));
}

} // namespace
