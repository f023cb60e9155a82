// HUD pieces drawn into a render texture: the iris wipe covers what lies outside its circle, the experience bar
// fills the bottom row.
#include "app/ClientHud.h"

#include "support/TempFolderTest.h"

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RenderTexture.hpp>

#include <cstdlib>

namespace {

class ClientHudWindowTest : public TempFolderTest {
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display)
            GTEST_SKIP() << "needs a display";
        ASSERT_TRUE(target.create(64, 36));
        target.setView(sf::View(sf::FloatRect(0.0f, 0.0f, 64.0f, 36.0f)));
        target.clear(sf::Color::White);
    }
    sf::Image shot()
    {
        target.display();
        return target.getTexture().copyToImage();
    }
    sf::RenderTexture target;
};

TEST_F(ClientHudWindowTest, IrisWipeCoversOutsideItsCircle)
{
    ClientHud hud;
    hud.drawIrisWipe(target, 128.0f);
    const sf::Image half = shot();
    EXPECT_EQ(half.getPixel(32, 18), sf::Color::White);
    EXPECT_EQ(half.getPixel(0, 0), sf::Color::Black);
    EXPECT_EQ(half.getPixel(63, 35), sf::Color::Black);

    target.clear(sf::Color::White);
    hud.drawIrisWipe(target, 0.0f);
    const sf::Image closed = shot();
    EXPECT_EQ(closed.getPixel(32, 18), sf::Color::Black);
    EXPECT_EQ(closed.getPixel(10, 30), sf::Color::Black);
}

TEST_F(ClientHudWindowTest, ExperienceBarFillsTheBottomRow)
{
    ClientHud hud;
    hud.shownExperience = 50.0f;
    hud.drawExperienceBar(target, 50, 1.0f);
    const sf::Image image = shot();
    // Half of the 62 pixels of the bar's span, from x = 1, on the last row only.
    EXPECT_NE(image.getPixel(5, 35), sf::Color::White);
    EXPECT_NE(image.getPixel(30, 35), sf::Color::White);
    EXPECT_EQ(image.getPixel(40, 35), sf::Color::White);
    EXPECT_EQ(image.getPixel(5, 34), sf::Color::White);
}

} // namespace
