// The unit's editor overlay (stagger pie and cool-down number) drawn into a render texture (needs a display: runs
// under a virtual one).

#include "entity/EntityTestSupport.h"
#include "resources/ResourceManagerFixture.h"

#include <gtest/gtest.h>

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RenderTexture.hpp>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>

namespace {

class UnitEditorWindowTest : public ResourceManagerFixture {
protected:
    void SetUp() override
    {
        ResourceManagerFixture::SetUp();
        ASSERT_TRUE(target.create(64, 64));
    }

    void loadDefaultFont()
    {
        std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
        ASSERT_TRUE(in);
        writeFile("gfx/font/Tiny_04b.ttf", std::string(std::istreambuf_iterator<char>(in), {}));
        ASSERT_TRUE(ResourceManager::loadFont("Tiny_04b.ttf", false));
        ASSERT_NE(ResourceManager::getDefaultFont(), nullptr);
    }

    sf::Image render(Unit& unit)
    {
        target.clear(sf::Color::Black);
        unit.drawEditorInfo(target);
        target.display();
        return target.getTexture().copyToImage();
    }

    static bool near(sf::Color c, int r, int g, int b)
    {
        return std::abs(c.r - r) <= 3 && std::abs(c.g - g) <= 3 && std::abs(c.b - b) <= 3;
    }

    sf::RenderTexture target;
};

TEST_F(UnitEditorWindowTest, StaggerPieSweepsClockwiseFromTheTopInItsColour)
{
    // The pie's centre is 8 pixels up and left of the unit's corner: (24, 24).
    auto unit = std::make_shared<TestUnit>();
    unit->x = 32.f;
    unit->y = 32.f;
    unit->staggerMeter = 1.5f; // a quarter of 6: red 127, green 255, alpha 80

    // Nothing without the default font.
    sf::Image image = render(*unit);
    EXPECT_EQ(image.getPixel(28, 20), sf::Color::Black);

    loadDefaultFont();
    image = render(*unit);
    EXPECT_TRUE(near(image.getPixel(28, 20), 40, 80, 0)) << "upper right quarter";
    EXPECT_EQ(image.getPixel(28, 28), sf::Color::Black) << "lower right";
    EXPECT_EQ(image.getPixel(20, 20), sf::Color::Black) << "upper left";

    // Three quarters: red 255, green 127; every quarter but the upper left one.
    unit->staggerMeter = 4.5f;
    image = render(*unit);
    EXPECT_TRUE(near(image.getPixel(28, 20), 80, 40, 0));
    EXPECT_TRUE(near(image.getPixel(28, 28), 80, 40, 0));
    EXPECT_TRUE(near(image.getPixel(20, 28), 80, 40, 0));
    EXPECT_EQ(image.getPixel(20, 20), sf::Color::Black);

    // An empty meter draws no pie.
    unit->staggerMeter = 0.f;
    image = render(*unit);
    EXPECT_EQ(image.getPixel(28, 20), sf::Color::Black);
    EXPECT_EQ(image.getPixel(28, 28), sf::Color::Black);
}

} // namespace
