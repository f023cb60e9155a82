// The chat text box drawn into a render texture with the game's generated bitmap font and a system font as the
// default font: half typed, then whole over two lines. Saved beside the run folder as "chat-bubble.png".
#include "resources/ResourceManagerFixture.h"
#include "support/WindowPictures.h"

#include "resources/ResourceManager.h"
#include "ui/TextBox.h"

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RenderTexture.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

namespace fs = std::filesystem;
using Task = ResourceTask;

class TextBoxWindowTest : public ResourceManagerFixture {
protected:
    void SetUp() override
    {
        ResourceManagerFixture::SetUp();
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display)
            GTEST_SKIP() << "needs a display";
        publishConfig(false);
        ASSERT_NO_FATAL_FAILURE(writeMenuFonts());
        std::ifstream in(fs::path(TARNVEL_RUN_DIR) / "gfx/font/font1.png", std::ios::binary);
        ASSERT_TRUE(in);
        writeFile("gfx/font/font1.png", std::string(std::istreambuf_iterator<char>(in), {}));
        ResourceManager::initializeWithTasks({ task(Task::FONT, "Tiny_04b.ttf"),
                                                 task(Task::IMAGE_WITH_MASK, "font/font1.png"),
                                                 task(Task::BITMAP_FONT, "font/font1.png") },
            false, false, false);
        ASSERT_NE(ResourceManager::getDefaultFont(), nullptr);
        ASSERT_NE(ResourceManager::getBitmapFont("font/font1.png"), nullptr);
        ASSERT_TRUE(target.create(320, 120));
    }

    // The target at four pixels a unit, the box's top left at (10, 10).
    sf::Image frame(TextBox& box)
    {
        sf::View view(sf::FloatRect(0.0f, 0.0f, 80.0f, 30.0f));
        target.setView(view);
        target.clear(sf::Color(40, 60, 90));
        box.x = 10.0f;
        box.y = 10.0f;
        box.draw(target);
        target.display();
        return target.getTexture().copyToImage();
    }
    // White pixels in the columns [x0, x1) of the target.
    static int whiteIn(const sf::Image& image, unsigned x0, unsigned x1)
    {
        int n = 0;
        for (unsigned y = 0; y < image.getSize().y; ++y)
            for (unsigned x = x0; x < x1 && x < image.getSize().x; ++x) {
                const sf::Color c = image.getPixel(x, y);
                n += c.r > 200 && c.g > 200 && c.b > 200 ? 1 : 0;
            }
        return n;
    }

    sf::RenderTexture target;
};

TEST_F(TextBoxWindowTest, TheBoxShowsWhatItHasTypedSoFar)
{
    TextBox box("font/font1.png", "Hi. Ok? Ready for the next floor!", true);
    for (int i = 0; i < 3; ++i)
        box.update(1.0f);
    ASSERT_EQ(box.charIndex, 3);
    ASSERT_GE(box.lines.size(), 2u);
    const sf::Image half = frame(box);
    // "Hi." is drawn from x 10 (40 pixels): ink there, none far to its right yet.
    EXPECT_GT(whiteIn(half, 40, 60), 0);
    EXPECT_EQ(whiteIn(half, 100, 320), 0);

    while (box.typing)
        box.update(1.0f);
    const sf::Image whole = frame(box);
    EXPECT_GT(whiteIn(whole, 100, 320), 0);
    ASSERT_TRUE(saveGoldenPicture(whole, "chat-bubble.png"));
}

} // namespace
