// The unlocks menu and the game-over banner drawn into a render texture with sheets and a font made by the
// test; the pictures are saved beside the run folder as "unlocks_menu.png" and "unlocks_banner.png" for a look,
// and a few pixels and placements are checked.
#include "resources/ResourceManagerFixture.h"
#include "support/WindowPictures.h"

#include "progression/Stats.h"
#include "ui/ProgressionGui.h"

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/Graphics/View.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

using Task = ResourceTask;

// Frames of w x h, `columns` to a row, each a framed cell in its own colour.
sf::Image frameSheet(unsigned w, unsigned h, unsigned columns, const std::vector<sf::Color>& looks)
{
    const auto count = static_cast<unsigned>(looks.size());
    const unsigned rows = (count + columns - 1) / columns;
    sf::Image image;
    image.create(w * columns, h * rows, sf::Color::Transparent);
    for (unsigned i = 0; i < count; ++i)
        for (unsigned x = 0; x < w; ++x)
            for (unsigned y = 0; y < h; ++y) {
                const bool rim = x < 2 || y < 2 || x >= w - 2 || y >= h - 2;
                image.setPixel((i % columns) * w + x, (i / columns) * h + y, rim ? sf::Color(230, 220, 190) : looks[i]);
            }
    return image;
}

class ProgressionGuiWindowTest : public ResourceManagerFixture {
protected:
    void SetUp() override
    {
        ResourceManagerFixture::SetUp();
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display)
            GTEST_SKIP() << "needs a display";
        ASSERT_NO_FATAL_FAILURE(writeMenuFonts());
        writeImage("gfx/gui/unlocks_menu.png",
            frameSheet(64, 16, 4,
                { sf::Color(60, 90, 60), sf::Color(60, 60, 90), sf::Color(90, 50, 50), sf::Color(90, 80, 40) }));
        // Fronts by group frame (0 class/special, 1 game mode, 2 music, 3 background), then their backs.
        writeImage("gfx/gui/secret_card.png",
            frameSheet(98, 64, 4,
                { sf::Color(40, 70, 90), sf::Color(70, 40, 90), sf::Color(40, 90, 50), sf::Color(90, 40, 40),
                    sf::Color(20, 35, 45), sf::Color(35, 20, 45), sf::Color(20, 45, 25), sf::Color(45, 20, 20) }));
        ResourceManager::initializeWithTasks(
            { task(Task::FONT, "Tiny_04b.ttf"), task(Task::FONT, "NotoSansCJKkr-Regular.otf"),
                task(Task::IMAGE_WITH_MASK, "gui/unlocks_menu.png"),
                task(Task::IMAGE_WITH_MASK, "gui/secret_card.png") },
            false, false, false);
        ASSERT_NE(ResourceManager::getDefaultFont(), nullptr);
        ASSERT_TRUE(target.create(640, 360));
        Stats::reset();
        Stats::buildUnlockTable();
    }
    void TearDown() override
    {
        Stats::reset();
        ResourceManagerFixture::TearDown();
    }

    void save(const std::string& name)
    {
        target.display();
        image = target.getTexture().copyToImage();
        ASSERT_TRUE(saveGoldenPicture(image, name));
    }

    sf::RenderTexture target;
    sf::Image image;
    ProgressionPointer pointer;
};

TEST_F(ProgressionGuiWindowTest, APageOfCardsWithTheHoveredOneTurned)
{
    Stats::addPoints(500); // four progression unlocks
    Stats::evaluateUnlocks();
    ProgressionGui gui;
    pointer.pixel = { 320, 176 }; // the middle card of the second row
    gui.pointer = [this] { return pointer; };
    for (int i = 0; i < 45; ++i) {
        sf::View view = target.getDefaultView();
        ASSERT_TRUE(gui.step(target, view, true));
        if (i == 20)
            pointer.pixel.x += 1; // keep the mouse alive
    }
    target.clear(sf::Color::Black);
    target.setView(target.getDefaultView());
    gui.draw(target);
    save("unlocks_menu.png");

    // Unlocked first: the four reached backgrounds and the wildling class lead the first page.
    EXPECT_EQ(gui.cardList[0].first, "experienced");
    EXPECT_TRUE(gui.cardList[0].second.unlocked);
    const ProgressionCard& hovered = *gui.elements.at(gui.cardList[4].first);
    EXPECT_EQ(gui.selectedElement, gui.cardList[4].first);
    EXPECT_EQ(hovered.getFrame(), hovered.baseFrame + 4); // turned to its back
    EXPECT_EQ(gui.elements.at("experienced")->titleLines.size(), 2u);
    // Background over black, a card front's inside and the greyed previous button.
    const sf::Color shade = image.getPixel(4, 356);
    EXPECT_LT(shade.r + shade.g + shade.b, 60);
    EXPECT_EQ(image.getPixel(173 - 40, 102 + 25), sf::Color(90, 40, 40)); // a background card's front, untinted
    const sf::Color prev = image.getPixel(278 - 20, 44 + 4);
    EXPECT_NEAR(prev.r, 60 * 130 / 255, 1);
    EXPECT_NEAR(prev.g, 90 * 130 / 255, 1);
}

TEST_F(ProgressionGuiWindowTest, BannerShowsTheNewUnlocksOverAFilledBar)
{
    Stats::addPoints(90);
    Stats::evaluateUnlocks();
    const int32_t before = Stats::getPoints();
    Stats::addPoints(240); // 330: three levels reached in this run
    Stats::evaluateUnlocks();
    ASSERT_EQ(Stats::getNewUnlocks(), (std::vector<std::string> { "experienced", "survivor", "wildling" }));
    ProgressionGui gui;
    gui.startBanner(before);
    const sf::Vector2f centre(320.0f, 200.0f);
    for (int i = 0; i < 400; ++i) {
        gui.stepBanner();
        sf::View view = target.getDefaultView();
        gui.step(target, view, false);
        target.clear(sf::Color::Black);
        gui.drawNewUnlocks(target, centre);
    }
    save("unlocks_banner.png");

    EXPECT_EQ(gui.bannerPhase, 4);
    EXPECT_FLOAT_EQ(gui.elements.at("experienced")->position.x, 320.0f - 105.0f);
    EXPECT_FLOAT_EQ(gui.elements.at("survivor")->position.x, 320.0f);
    EXPECT_FLOAT_EQ(gui.elements.at("wildling")->position.x, 320.0f + 105.0f);
    // 330 points: 3 of the 124 to the next level filled, the rest of the bar empty inside its frame.
    const unsigned barY = static_cast<unsigned>(centre.y - 70.0f + 1.0f);
    EXPECT_EQ(image.getPixel(static_cast<unsigned>(centre.x - 200.0f + 2.0f), barY), sf::Color(243, 245, 78));
    EXPECT_EQ(image.getPixel(static_cast<unsigned>(centre.x + 100.0f), barY), sf::Color::Black);
}

// A card whose text holds a word wider than the card logs it once, when the card is made, and keeps it whole.
TEST_F(ProgressionGuiWindowTest, AWordWiderThanTheCardIsLoggedOnceAndKeptWhole)
{
    ProgressionGui gui;
    const std::vector<sf::Text> lines = gui.buildCardText(true, true, GROUP_SPECIAL, "Extraordinarilyunbreakable");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1].getString().toAnsiString(), "Extraordinarilyunbreakable");
    EXPECT_EQ(countLines("ProgressionGui::buildCardText Failed to split string into multiple lines: "
                         "Extraordinarilyunbreakable"),
        1);
}

// A card's text is cut into lines no wider than the card's text column, however long its words and in every
// language with blanks between its words; the lines lie at least a line apart, so none is drawn over another, and
// nothing is logged.
TEST_F(ProgressionGuiWindowTest, ACardTextIsCutIntoLinesThatFitTheCardAndDoNotOverlap)
{
    ProgressionGui gui;
    const char* const texts[] = { "Experienced", "Reach progression level 25.", "Erreiche Fortschrittsstufe 25.",
        "Atteins le niveau de progression 25.", "Osiągnij poziom postępu 25.", "Достигни уровня прогресса 25." };
    for (const char* text : texts) {
        for (const bool titleSide : { true, false }) {
            const std::vector<sf::Text> lines = gui.buildCardText(true, titleSide, GROUP_BACKGROUND, text);
            ASSERT_FALSE(lines.empty()) << text;
            for (std::size_t i = 0; i < lines.size(); ++i) {
                const sf::FloatRect box = lines[i].getGlobalBounds();
                EXPECT_LT(box.width, 98.0f - 4.0f) << text << ", line " << i;
                if (i + 1 < lines.size()) {
                    const sf::FloatRect next = lines[i + 1].getGlobalBounds();
                    EXPECT_GE(next.top, box.top + box.height - 3.0f)
                        << text << ": line " << i + 1 << " over line " << i;
                }
            }
        }
    }
    EXPECT_EQ(countLines("Failed to split string"), 0);
}

} // namespace
