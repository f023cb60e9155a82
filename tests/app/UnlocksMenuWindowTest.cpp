// The unlocks menu inside the client: opened, it lays out its cards in the client's step; its back button
// closes it and tells the menu that opened it, once. Opened over the title screen, only the title's scene stands
// behind the cards (drawn with the game's generated art; the pictures "title-behind-unlocks.png" and
// "title-after-unlocks.png" are saved beside the run folder for a look).
#include "support/ClientWindowFixture.h"
#include "support/TitleScreenArt.h"
#include "support/WindowPictures.h"

#include "app/Client.h"
#include "app/TitleScreenComponent.h"
#include "app/UnlocksMenu.h"
#include "input/Input.h"
#include "progression/Stats.h"
#include "support/GameProcess.h"

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/Graphics/RenderWindow.hpp>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

class UnlocksMenuWindowTest : public ClientWindowFixture {
protected:
    void SetUp() override
    {
        ClientWindowFixture::SetUp();
        if (IsSkipped())
            return;
        Stats::reset();
        Stats::buildUnlockTable();
        client = std::make_unique<Client>(window, input, config, 0, nullptr);
    }
    void TearDown() override
    {
        ClientWindowFixture::TearDown();
        Stats::reset();
    }
};

TEST_F(UnlocksMenuWindowTest, OpensFromTheClientAndItsBackButtonHandsBack)
{
    UnlocksMenu& menu = client->unlocksMenu();
    int handedBack = 0;
    menu.onClosed = [&handedBack] { ++handedBack; };
    client->update();
    EXPECT_TRUE(menu.gui.elements.empty());

    menu.open();
    client->update();
    client->update();
    EXPECT_TRUE(menu.isOpen());
    EXPECT_EQ(menu.gui.elements.count("button_back"), 1u);
    EXPECT_EQ(menu.gui.elements.count(menu.gui.cardList[0].first), 1u);

    menu.gui.elements.at("button_back")->clicked = true; // a controller confirm
    client->update();
    EXPECT_FALSE(menu.isOpen());
    client->update();
    client->update();
    EXPECT_EQ(handedBack, 1);
    EXPECT_TRUE(menu.gui.elements.empty());
}

TEST_F(UnlocksMenuWindowTest, OverTheTitleScreenOnlyTheSceneStandsBehindTheCards)
{
    ASSERT_TRUE(std::filesystem::exists(std::filesystem::path(TARNVEL_RUN_DIR) / "gfx/scenes/intro/sky.png"))
        << "the generated art is missing from the run folder";
    linkRunFolderContent(folder);
    ResourceManager::initializeWithTasks(titleScreenArtTasks(), false, false, false);
    ResourceManager::PostProcessingEntry entry { 8, 8 };
    ASSERT_EQ(ResourceManager::processImage("gui/gui_button_nine_slice.png", entry, false), 0);
    // The client made again over the loaded art, its title screen settled as after a game.
    makeClient();
    MainMenu& title = client->titleScreen->menu;
    title.fitView(1280, 720, false);
    title.reset(false, true);
    title.fadeInSteps = 0;
    for (int i = 0; i < 90; ++i)
        client->update();

    sf::RenderTexture target;
    ASSERT_TRUE(target.create(1280, 720));
    const auto shoot = [&](const std::string& name) {
        target.clear(sf::Color::Magenta);
        client->titleScreen->draw(target, 1.0f);
        target.display();
        const sf::Image image = target.getTexture().copyToImage();
        EXPECT_TRUE(saveGoldenPicture(image, name));
        return image;
    };
    // The title's yellow letters around (320, 172) in the view; the lit frames of the four buttons on the right.
    const auto count = [](const sf::Image& image, unsigned x0, unsigned y0, unsigned x1, unsigned y1, auto test) {
        int n = 0;
        for (unsigned y = y0; y < y1; ++y)
            for (unsigned x = x0; x < x1; ++x)
                n += test(image.getPixel(x, y)) ? 1 : 0;
        return n;
    };
    const auto yellow = [](sf::Color c) { return c.r > 180 && c.g > 140 && c.b < 140; };
    const auto lit = [](sf::Color c) { return std::max({ c.r, c.g, c.b }) > 40; };
    const auto magenta = [](sf::Color c) { return c == sf::Color::Magenta; };

    UnlocksMenu& cards = client->unlocksMenu();
    cards.open();
    client->update();
    ASSERT_TRUE(cards.isOpen());
    ASSERT_TRUE(title.visible);
    const sf::Image behind = shoot("title-behind-unlocks.png");
    EXPECT_EQ(count(behind, 0, 0, 1280, 720, magenta), 0) << "the scene covers the whole view";
    EXPECT_GT(count(behind, 0, 620, 1280, 720, lit), 0) << "the ground under the caravan";
    EXPECT_LT(count(behind, 320, 250, 960, 440, yellow), 50) << "no logo";

    // Closed again, the whole title screen is back: logo, buttons and cursor.
    cards.close();
    client->update();
    const sf::Image after = shoot("title-after-unlocks.png");
    EXPECT_GT(count(after, 320, 250, 960, 440, yellow), 3000) << "the logo";
    // The four buttons (window pixels 1052 to 1212 across, 450 to 610 down) stand over the scene only now: most
    // of their area differs from the picture behind the cards.
    int changed = 0;
    for (unsigned y = 450; y < 610; ++y)
        for (unsigned x = 1052; x < 1212; ++x) {
            const sf::Color a = behind.getPixel(x, y);
            const sf::Color b = after.getPixel(x, y);
            changed += std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 60 ? 1 : 0;
        }
    EXPECT_GT(changed, 160 * 160 / 4) << "the buttons";
}

} // namespace
