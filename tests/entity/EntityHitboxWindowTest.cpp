// The editor's hit-box overlay drawn into a render texture (needs a display: runs under a virtual one).

#include "entity/EntityTestSupport.h"

#include <gtest/gtest.h>

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RenderTexture.hpp>

#include <cstdlib>
#include <memory>

namespace {

class EntityHitboxWindowTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(target.create(64, 64)); }

    sf::Image render(Entity& a, Entity& b)
    {
        target.clear(sf::Color::Black);
        a.drawHitbox(target);
        b.drawHitbox(target);
        target.display();
        return target.getTexture().copyToImage();
    }

    sf::RenderTexture target;
};

TEST_F(EntityHitboxWindowTest, DrawsBoxOutlinesAndTheRestingLinksBetweenCentres)
{
    // A box resting on a carrier below it: centres (16, 16) and (16, 48).
    auto upper = std::make_shared<TestEntity>(EntityType::DOODAD, 8.f, 8.f, 16.f, 16.f);
    auto lower = std::make_shared<TestEntity>(EntityType::DOODAD, 8.f, 40.f, 16.f, 16.f);
    lower->restingChildren[upper] = 0;
    upper->restingParent = lower;

    const sf::Image image = render(*upper, *lower);
    auto near = [](sf::Color c, int r, int g, int b) {
        return std::abs(c.r - r) <= 12 && std::abs(c.g - g) <= 12 && std::abs(c.b - b) <= 12;
    };
    // The carrier's blue line to its child runs down the centre column; the child's cyan line to its parent
    // runs 2 pixels to the right of it (both at alpha 200 over black). Row 32 lies between the two boxes.
    int blueX = -1;
    int cyanX = -1;
    for (int x = 0; x < 64; ++x) {
        if (near(image.getPixel(x, 32), 39, 39, 200))
            blueX = x;
        if (near(image.getPixel(x, 32), 39, 200, 200))
            cyanX = x;
    }
    EXPECT_GE(blueX, 15);
    EXPECT_LE(blueX, 16);
    EXPECT_EQ(cyanX, blueX + 2);
    // Outlines in white at alpha 50 along each box's edges; outside the boxes and lines nothing is drawn.
    EXPECT_TRUE(near(image.getPixel(12, 8), 50, 50, 50)) << "top edge of the upper box";
    EXPECT_TRUE(near(image.getPixel(12, 40), 50, 50, 50)) << "top edge of the lower box";
    EXPECT_EQ(image.getPixel(40, 32), sf::Color::Black);

    // Links go with the entities.
    upper->restingParent.reset();
    lower->restingChildren.clear();
}

TEST_F(EntityHitboxWindowTest, AlternateBoxIsFilledInBlue)
{
    auto entity = std::make_shared<TestEntity>(EntityType::DOODAD, 0.f, 0.f, 8.f, 8.f);
    auto other = std::make_shared<TestEntity>(EntityType::DOODAD, 100.f, 100.f, 8.f, 8.f);
    entity->altHitboxEnabled = true;
    entity->collisionBox.x = 30.f;
    entity->collisionBox.y = 30.f;
    entity->collisionBox.width = 20.f;
    entity->collisionBox.height = 20.f;

    const sf::Image image = render(*entity, *other);
    // Inside the alternate box: (50, 50, 255) at alpha 10 over black.
    const sf::Color inside = image.getPixel(40, 40);
    EXPECT_LE(inside.r, 4);
    EXPECT_GE(inside.b, 6);
    EXPECT_LE(inside.b, 14);
    EXPECT_EQ(image.getPixel(55, 55), sf::Color::Black);
}

} // namespace
