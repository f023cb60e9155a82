// A combat number on the screen: drawn in the default font in its kind's colour, centred on its x with its top at
// its y, larger while a merged number grows, and not at all once it has faded.
#include "resources/ResourceManagerFixture.h"

#include "combat/CombatText.h"

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RenderTexture.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace {

const sf::Color BACKDROP(30, 40, 60);

// The box of the pixels that differ from the backdrop, and how many of them have the colour.
struct Drawn {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    int coloured = 0;
    bool any() const { return right >= 0; }
};

class CombatTextWindowTest : public ResourceManagerFixture {
protected:
    void SetUp() override
    {
        ResourceManagerFixture::SetUp();
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display)
            GTEST_SKIP() << "needs a display";
        ASSERT_NO_FATAL_FAILURE(writeMenuFonts());
        ResourceManager::initializeWithTasks({ task(ResourceTask::FONT, "Tiny_04b.ttf") }, false, false, false);
        ASSERT_NE(ResourceManager::getDefaultFont(), nullptr);
        ASSERT_TRUE(target.create(200, 120));
    }

    Drawn draw(CombatText& text, sf::Color colour)
    {
        target.clear(BACKDROP);
        text.draw(target);
        target.display();
        const sf::Image image = target.getTexture().copyToImage();
        Drawn drawn;
        for (unsigned y = 0; y < image.getSize().y; ++y) {
            for (unsigned x = 0; x < image.getSize().x; ++x) {
                const sf::Color pixel = image.getPixel(x, y);
                if (pixel == BACKDROP)
                    continue;
                drawn.left = std::min(drawn.left, static_cast<int>(x));
                drawn.right = std::max(drawn.right, static_cast<int>(x));
                drawn.top = std::min(drawn.top, static_cast<int>(y));
                drawn.bottom = std::max(drawn.bottom, static_cast<int>(y));
                // At half size the strokes are a pixel thin and blend with the black outline: the colour's hue
                // counts (its green and blue against its red), not its brightness.
                const auto share = [&](sf::Uint8 part, sf::Uint8 of) {
                    return static_cast<float>(part) / std::max(1.f, static_cast<float>(of));
                };
                const bool hue = pixel.r > 80 && std::abs(share(pixel.g, pixel.r) - share(colour.g, colour.r)) < 0.1f
                    && std::abs(share(pixel.b, pixel.r) - share(colour.b, colour.r)) < 0.1f;
                drawn.coloured += hue ? 1 : 0;
            }
        }
        return drawn;
    }

    sf::RenderTexture target;
};

TEST_F(CombatTextWindowTest, TheNumberIsDrawnInItsColourCentredOnItsPlace)
{
    CombatText text(100.f, 50.f, nullptr, 1, false, -1);
    text.setText("88");
    const Drawn fresh = draw(text, sf::Color(255, 165, 0));
    ASSERT_TRUE(fresh.any());
    EXPECT_GE(fresh.coloured, 8);
    EXPECT_NEAR((fresh.left + fresh.right + 1) / 2.f, 100.f, 1.5f);
    EXPECT_NEAR(static_cast<float>(fresh.top), 50.f, 1.5f);
    EXPECT_LT(fresh.bottom - fresh.top, 16);

    // A grown number is drawn larger; a faded one not at all.
    text.grown = true;
    const Drawn grown = draw(text, sf::Color(255, 165, 0));
    EXPECT_GT(grown.right - grown.left, (fresh.right - fresh.left) * 3 / 2);
    EXPECT_NEAR(static_cast<float>(grown.top), 50.f, 1.5f);
    text.alpha = 0;
    EXPECT_FALSE(draw(text, sf::Color(255, 165, 0)).any());
}

} // namespace
