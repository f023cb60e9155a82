// The title screen drawn with the game's own generated art into a 1280 x 720 render texture: settled with the
// menu shown, with the intro running, and going dark toward a new game. The pictures are saved beside the run
// folder ("title-window.png", "title-window-intro.png", "title-window-leaving.png") for a look, and a few
// regions are checked.
#include "resources/ResourceManagerFixture.h"
#include "support/TitleScreenArt.h"
#include "support/WindowPictures.h"

#include "input/Input.h"
#include "support/GameProcess.h"
#include "ui/MainMenu.h"
#include "ui/WidgetButton.h"

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RenderTexture.hpp>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Counts of kinds of pixels in a rectangle of the picture (window pixels).
struct Region {
    int lit = 0; // brightest channel above 40
    int yellow = 0; // the title's letters
    int total = 0;
};

Region look(const sf::Image& image, unsigned x0, unsigned y0, unsigned x1, unsigned y1)
{
    Region r;
    for (unsigned y = y0; y < y1; ++y)
        for (unsigned x = x0; x < x1; ++x) {
            const sf::Color c = image.getPixel(x, y);
            ++r.total;
            if (std::max({ c.r, c.g, c.b }) > 40)
                ++r.lit;
            if (c.r > 180 && c.g > 140 && c.b < 140)
                ++r.yellow;
        }
    return r;
}

class MainMenuWindowTest : public ResourceManagerFixture {
protected:
    void SetUp() override
    {
        ResourceManagerFixture::SetUp();
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display)
            GTEST_SKIP() << "needs a display";
        ASSERT_TRUE(std::filesystem::exists(std::filesystem::path(TARNVEL_RUN_DIR) / "gfx/scenes/intro/sky.png"))
            << "the generated art is missing from the run folder";
        linkRunFolderContent(folder);
        publishConfig(false);
        ResourceManager::initializeWithTasks(titleScreenArtTasks(), false, false, false);
        ResourceManager::PostProcessingEntry entry { 8, 8 };
        ASSERT_EQ(ResourceManager::processImage("gui/gui_button_nine_slice.png", entry, false), 0);
        ASSERT_NE(ResourceManager::getDefaultFont(), nullptr);
        ASSERT_TRUE(target.create(1280, 720));
    }

    sf::Image shoot(MainMenu& menu, const std::string& name)
    {
        target.clear(sf::Color::Magenta);
        menu.draw(target);
        target.display();
        const sf::Image image = target.getTexture().copyToImage();
        EXPECT_TRUE(saveGoldenPicture(image, name));
        return image;
    }

    sf::RenderTexture target;
    Input input;
};

TEST_F(MainMenuWindowTest, SettledIntroAndLeaving)
{
    // Settled, as after a game: the menu on the right with the cursor on "New Game", the title in the middle.
    MainMenu menu(nullptr, input, nullptr, nullptr);
    menu.fitView(1280, 720, false);
    menu.reset(false, true);
    menu.fadeInSteps = 0;
    menu.selected = 1;
    for (int i = 0; i < 90; ++i)
        menu.step();
    const sf::Image settled = shoot(menu, "title-window.png");

    // Nothing is left unpainted: the sky covers the whole view.
    int unpainted = 0;
    for (unsigned y = 0; y < 720; y += 4)
        for (unsigned x = 0; x < 1280; x += 4)
            unpainted += settled.getPixel(x, y) == sf::Color::Magenta ? 1 : 0;
    EXPECT_EQ(unpainted, 0);
    // The title's letters around (320, 172) in the view.
    EXPECT_GT(look(settled, 320, 250, 960, 440).yellow, 3000);
    // Each button's frame is drawn at (526, 225 + 20 i), 80 x 16, and lit.
    for (int i = 0; i < 4; ++i) {
        const Region button
            = look(settled, 1052, static_cast<unsigned>(450 + 40 * i), 1212, static_cast<unsigned>(482 + 40 * i));
        EXPECT_GT(button.lit, button.total / 2) << "button " << i;
    }
    // The selected ("Play Online") button is drawn brighter than the others.
    const auto centre = [&](int i) {
        const sf::Color c = settled.getPixel(1056, static_cast<unsigned>(450 + 40 * i + 16));
        return c.r + c.g + c.b;
    };
    EXPECT_GT(centre(1), centre(0));
    EXPECT_GT(centre(1), centre(2));
    // The cursor came to the selected button.
    EXPECT_NEAR(menu.cursor.x, 526.0f, 0.5f);
    EXPECT_NEAR(menu.cursor.y, 245.0f + 11.0f, 0.5f);
    // The ground under the caravan, and the caravan at rest in the middle.
    EXPECT_GT(look(settled, 0, 620, 1280, 720).lit, 0);
    EXPECT_NEAR(menu.caravanX, menu.caravanTarget, 2.0f);
    // The caravan's frame stands with its top-left corner at (caravanX, 232), beside the logo, not under it.
    const sf::FloatRect caravan = menu.caravanSprite.getTransform().transformRect(
        sf::FloatRect(0.0f, 0.0f, static_cast<float>(menu.caravanSprite.getFrameWidth()),
            static_cast<float>(menu.caravanSprite.getFrameHeight())));
    EXPECT_NEAR(caravan.left, menu.caravanX, 0.01f);
    EXPECT_NEAR(caravan.top, 232.0f, 0.6f);

    // The intro a little before the title shows: the caravan is walking in, no title and no buttons yet.
    MainMenu intro(nullptr, input, nullptr, nullptr);
    intro.fitView(1280, 720, false);
    for (int i = 0; i < 430; ++i)
        intro.step();
    const sf::Image walking = shoot(intro, "title-window-intro.png");
    EXPECT_EQ(intro.titleTicks, 0);
    EXPECT_LT(look(walking, 320, 250, 960, 440).yellow, 50);
    EXPECT_EQ(menu.buttons[0]->width, 80);
    const Region buttonsArea = look(walking, 1052, 450, 1212, 610);
    const Region settledButtons = look(settled, 1052, 450, 1212, 610);
    EXPECT_NE(buttonsArea.lit, settledButtons.lit);
    EXPECT_GT(intro.caravanX, -128.0f) << "the caravan is in sight";
    EXPECT_LT(intro.caravanX, intro.caravanTarget - 20.0f) << "and still on its way";
    // The first screen of the intro is black, fading in.
    MainMenu first(nullptr, input, nullptr, nullptr);
    first.fitView(1280, 720, false);
    const sf::Image black = shoot(first, "title-window-first.png");
    EXPECT_EQ(look(black, 0, 0, 1280, 720).lit, 0);

    // Toward a new game, 10 steps before its start: night has fallen and only the caravan still shows.
    menu.selected = 0;
    menu.action(true);
    menu.action(false);
    for (int i = 0; i < 80; ++i)
        menu.step();
    ASSERT_TRUE(menu.leaving);
    ASSERT_EQ(menu.leaveCountdown, 10);
    const sf::Image leaving = shoot(menu, "title-window-leaving.png");
    const auto meanOf = [](const sf::Image& image, unsigned x0, unsigned y0, unsigned x1, unsigned y1) {
        double sum = 0.0;
        for (unsigned y = y0; y < y1; ++y)
            for (unsigned x = x0; x < x1; ++x) {
                const sf::Color c = image.getPixel(x, y);
                sum += c.r + c.g + c.b;
            }
        return sum / ((x1 - x0) * (y1 - y0));
    };
    const auto brightness
        = [&](unsigned x0, unsigned y0, unsigned x1, unsigned y1) { return meanOf(leaving, x0, y0, x1, y1); };
    EXPECT_LT(brightness(0, 0, 1280, 300), meanOf(settled, 0, 0, 1280, 300) / 2.0) << "night is falling";
    // The buttons are gone: what still glows there at night is at most a firefly passing by, a small fraction of
    // what the lit buttons covered.
    EXPECT_LT(look(leaving, 1052, 450, 1212, 610).lit, settledButtons.lit / 20) << "the buttons are gone";
    const unsigned cx = static_cast<unsigned>(menu.caravanX * 2.0f);
    EXPECT_GT(brightness(cx + 16, 480, cx + 240, 600), 4.0 * brightness(cx + 16, 640, cx + 240, 720))
        << "the caravan stays in sight over the darkened ground";
}

} // namespace
