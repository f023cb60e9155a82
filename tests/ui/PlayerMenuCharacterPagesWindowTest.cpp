// The player menu's stats and affinities pages drawn with the game's generated art into a 640 x 360 render
// texture for a knight with its real trees: the level captions and colours of a four-level tree's description
// box, where the box, the level marks and the points line sit, the stats page with a tooltip, and a tree icon's
// level-up flash. The pictures are saved beside the run folder ("player-menu-*.png", the menu's corner of the
// screen three times enlarged) for a look.
#include "resources/ResourceManagerFixture.h"
#include "support/WindowPictures.h"

#include "character/Affinity.h"
#include "entity/StatusEffect.h"
#include "items/ItemTooltip.h"
#include "player/Player.h"
#include "ui/ItemTooltipPanel.h"
#include "ui/PlayerMenu.h"
#include "ui/WidgetText.h"

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RenderTexture.hpp>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

namespace {

namespace fs = std::filesystem;
using Task = ResourceTask;

const sf::Color BACKDROP(30, 40, 60);

class PlayerMenuCharacterPagesWindowTest : public ResourceManagerFixture {
protected:
    void SetUp() override
    {
        ResourceManagerFixture::SetUp();
        previousDrawer = ItemTooltip::drawer();
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display)
            GTEST_SKIP() << "needs a display";
        const std::vector<std::string> images { "gui/hud_player.png", "gui/hud_equip_slots.png",
            "gui/hud_quantity_bg.png", "gui/menu_stats.png", "gui/menu_affinity.png", "gui/affinity-level-bg.png",
            "gui/affinity-level-bg-connector.png", "gui/affinity-level-icon.png", "gui/affinity-level-selected.png",
            "gui/red_plus.png", "gui/menu_mini_icons.png", "gui/nine_slice.png", "affinities/affinity_icons.png",
            "status.png", "classes/knight/1/portrait_small.png" };
        std::vector<AssetTask> tasks { task(Task::FONT, "Tiny_04b.ttf"),
            task(Task::FONT, "NotoSansCJKkr-Regular.otf") };
        for (const std::string& name :
            { std::string("font/Tiny_04b.ttf"), std::string("font/NotoSansCJKkr-Regular.otf") })
            copyRunArt(name);
        for (const std::string& name : images) {
            copyRunArt(name);
            tasks.push_back(task(Task::IMAGE_WITH_MASK, name));
        }
        ResourceManager::initializeWithTasks(tasks, false, false, false);
        ASSERT_NE(ResourceManager::getDefaultFont(), nullptr);
        ASSERT_TRUE(target.create(640, 360));
        ItemTooltipPanel::registerDrawer();

        knight = std::make_shared<Player>(nullptr, 16.f, 24.f, CLASS_KNIGHT, 0);
        Player::initBaseStats(knight);
        Player::initClassAffinities(knight);
        knight->portraitSprite = Sprite("classes/knight/1/portrait_small.png", -1, -1, -1, 0, 0.f, 0.f, false, false);
        knight->portraitSprite.setOrigin(0.0f, 0.0f);
        menu = std::make_unique<PlayerMenu>(nullptr, 0, nullptr);
        menu->setPlayer(knight);
        menu->creationMode = false;
        menu->isOpen = true;
        menu->openness = 1.0f;
        menu->updateLayout({ 640.0f, 360.0f });
        page = { menu->panelX - 1.0f, menu->menuTop - 6.0f };
        content = page + sf::Vector2f(3.0f, 4.0f);
    }
    void TearDown() override
    {
        ItemTooltip::setDrawer(previousDrawer);
        ResourceManagerFixture::TearDown();
    }

    // The heads-up panel raised over the open menu, then the page's backdrop and the page, as the menu draws
    // its stats (tab 2) or affinities (tab 3) tab.
    sf::Image drawPage(int tab)
    {
        target.clear(BACKDROP);
        target.setView(target.getDefaultView());
        menu->draw(target);
        Sprite& backdrop = tab == TAB_STATS ? menu->menuStatsSprite : menu->menuAffinitySprite;
        backdrop.setPosition(page);
        backdrop.draw(target);
        if (tab == TAB_STATS)
            menu->drawStatsPage(content.x, content.y, target);
        else
            menu->drawAffinityPage(content.x, content.y, target);
        target.display();
        return target.getTexture().copyToImage();
    }

    // Saves the menu's corner of the picture three times enlarged.
    static void save(const sf::Image& image, const std::string& file)
    {
        const unsigned x0 = 0, y0 = 150, w = 200, h = 210, k = 3;
        sf::Image large;
        large.create(w * k, h * k);
        for (unsigned x = 0; x < w * k; ++x)
            for (unsigned y = 0; y < h * k; ++y)
                large.setPixel(x, y, image.getPixel(x0 + x / k, y0 + y / k));
        EXPECT_TRUE(saveGoldenPicture(large, file));
    }

    enum class Tint { RED, GREEN, WHITE };
    // Some pixel of the rectangle has the tint: clearly red, clearly green, or bright white (half-size text is
    // smoothed into what lies under it, so thin strokes never reach their full colour).
    static bool hasTint(const sf::Image& image, sf::FloatRect area, Tint tint)
    {
        for (int x = int(area.left); x < int(area.left + area.width); ++x)
            for (int y = int(area.top); y < int(area.top + area.height); ++y) {
                const sf::Color c = image.getPixel(static_cast<unsigned>(x), static_cast<unsigned>(y));
                const int r = c.r, g = c.g, b = c.b;
                if ((tint == Tint::RED && r - std::max(g, b) > 60) || (tint == Tint::GREEN && g - std::max(r, b) > 60)
                    || (tint == Tint::WHITE && std::min({ r, g, b }) > 230))
                    return true;
            }
        return false;
    }

    // Where the kept panel of the tree's description box has its bottom edge.
    static int tooltipBottom(const Affinity& tree)
    {
        const GuiTextContainer& panel = ItemTooltipPanel::panelFor(*tree.tooltip);
        return panel.y + panel.boxHeight();
    }

    ItemTooltip::Drawer previousDrawer = nullptr;
    sf::RenderTexture target;
    std::shared_ptr<Player> knight;
    std::unique_ptr<PlayerMenu> menu;
    sf::Vector2f page;
    sf::Vector2f content;
};

TEST_F(PlayerMenuCharacterPagesWindowTest, AFourLevelTreeShowsItsLevelsAndTheBoxOfTheLevelUnderTheCursor)
{
    // The knight's trees: Sword, Holy (four levels), Defense, then the five stat trees.
    ASSERT_GE(knight->affinities.size(), 8u);
    Affinity& holy = *knight->affinities[1];
    ASSERT_EQ(holy.type, AFFINITY_HOLY);
    ASSERT_EQ(holy.maxLevel, 4);
    knight->affinityPoints = 5;
    knight->levelUpAffinity(holy);
    knight->levelUpAffinity(holy);
    knight->affinityPoints = 3;
    menu->currAffinity = { 0, 1 };
    menu->affinityCursorTicks = 30;
    menu->stepCount = 31; // the points line at the top of its pulse

    const float trackY = content.y + 48.0f;
    menu->affinityLevelBgSprite.lazyLoadTexture();
    const std::vector<float> xs = PlayerMenu::affinityLevelXs(
        content.x + 31.0f, 4, static_cast<float>(menu->affinityLevelBgSprite.getFrameWidth()));
    const sf::Color blue(100, 100, 230), green(80, 220, 80), grey(80, 80, 80);
    struct Level {
        std::int32_t index;
        std::int32_t learned;
        const char* caption;
        sf::Color perk;
        const char* shot;
    };
    const Level levels[] = {
        { 0, 2, "Level 1 (LEARNED)", green, nullptr },
        { 1, 2, "Level 2 (LEARNED)", green, nullptr },
        { 2, 2, "Level 3 (NEXT)", blue, "player-menu-affinities-next.png" },
        { 3, 2, "", grey, nullptr },
        { 3, 4, "Level 4 (MAXED)", green, "player-menu-affinities-maxed.png" },
    };
    for (const Level& level : levels) {
        SCOPED_TRACE(level.caption);
        // Raised as the menu's level-up does it: through the player, with the box rebuilt.
        while (holy.level < level.learned) {
            knight->levelUpAffinity(holy);
            holy.tooltipLevel = Affinity::TOOLTIP_REBUILD;
        }
        menu->currAffinity.x = level.index;
        const sf::Image image = drawPage(TAB_AFFINITIES);
        if (level.shot)
            save(image, level.shot);

        // The box of the level under the cursor: name, caption, the perk in the colour of its state, the
        // description; its bottom edge 55 pixels over the page.
        ASSERT_NE(holy.tooltip, nullptr);
        EXPECT_EQ(holy.tooltipLevel, level.index);
        const std::vector<ItemTooltip::Line>& lines = holy.getLevelTooltip(level.index).lines;
        ASSERT_EQ(lines.size(), 4u);
        EXPECT_EQ(lines[0].text, holy.name);
        EXPECT_EQ(lines[1].text, level.caption);
        EXPECT_EQ(lines[2].text, holy.levelNames[static_cast<std::size_t>(level.index)]);
        EXPECT_EQ(lines[2].colour, level.perk);
        EXPECT_EQ(lines[3].colour, sf::Color(170, 170, 170));
        EXPECT_EQ(tooltipBottom(holy), static_cast<int>(content.y - 55.0f));

        // The marker on the cursor's level, the last learned mark on the last learned level.
        EXPECT_EQ(menu->affinityLevelSelectedSprite.getPosition(),
            sf::Vector2f(xs[static_cast<std::size_t>(level.index)], trackY));
        EXPECT_EQ(menu->affinityLevelIconSprite.getPosition(),
            sf::Vector2f(xs[static_cast<std::size_t>(level.learned - 1)], trackY));
        EXPECT_EQ(menu->affinityLevelSelectedSprite.getColor().a, 255);
        // The points line pulses with its red plus; the page shows the three points.
        EXPECT_EQ(menu->redPlusSprite.getPosition(), content + sf::Vector2f(5.0f, 79.0f));
        EXPECT_TRUE(hasTint(image, { content.x + 17.0f, content.y + 76.0f, 60.0f, 9.0f }, Tint::WHITE));
    }

    // Once the run has ended the box sits 20 pixels lower.
    knight->runEnded = true;
    drawPage(TAB_AFFINITIES);
    EXPECT_EQ(tooltipBottom(holy), static_cast<int>(content.y - 35.0f));
}

TEST_F(PlayerMenuCharacterPagesWindowTest, TheStatsPageShowsTheValuesInTheirColoursAndTheTooltipUnderTheCursor)
{
    knight->affinityPoints = 1;
    knight->levelUpAffinity(*knight->findAffinity(AFFINITY_STATS, 0));
    knight->fireResistance = -1;
    knight->coldResistance = 2;
    knight->background.name = "Squire";
    knight->background.description = "Trained at arms since childhood.";
    knight->statusEffects.push_back(std::make_unique<StatusEffect>(knight, STATUS_POISONED, 600, 1.f));
    knight->statusEffects.push_back(std::make_unique<StatusEffect>(knight, STATUS_BURNING, 600, 1.f));
    knight->statusEffects.push_back(std::make_unique<StatusEffect>(knight, STATUS_POISONED, 300, 1.f));
    menu->statsCursor = { 1, 1 };
    const sf::Image image = drawPage(TAB_STATS);
    save(image, "player-menu-stats.png");

    // The numbers around their anchors: STR raised by its tree in green, the negative fire resistance in red,
    // the cold resistance in green, DEX plain white.
    const auto around = [&](int column, int row) {
        const float x = content.x + (column == 0 ? 28.0f : column == 1 ? 73.0f : 122.0f);
        return sf::FloatRect(x - 6.0f, content.y + 9.0f * static_cast<float>(row) - 2.0f, 12.0f, 9.0f);
    };
    EXPECT_TRUE(hasTint(image, around(0, 0), Tint::GREEN));
    EXPECT_FALSE(hasTint(image, around(0, 1), Tint::GREEN));
    EXPECT_TRUE(hasTint(image, around(0, 1), Tint::WHITE));
    EXPECT_TRUE(hasTint(image, around(1, 1), Tint::RED));
    EXPECT_TRUE(hasTint(image, around(1, 2), Tint::GREEN));
    // The tooltip of the fire resistance: its title in red from 55 pixels over the page.
    EXPECT_TRUE(hasTint(image, { content.x - 5.0f, content.y - 55.0f, 135.0f, 20.0f }, Tint::RED));

    // On the background's row its name's tooltip, 20 pixels lower once the run has ended.
    menu->statsCursor = { 0, 5 };
    knight->runEnded = true;
    const sf::Image ended = drawPage(TAB_STATS);
    save(ended, "player-menu-stats-background.png");
    EXPECT_TRUE(hasTint(ended, { content.x - 5.0f, content.y - 35.0f, 135.0f, 20.0f }, Tint::RED));
    EXPECT_FALSE(hasTint(ended, { content.x - 5.0f, content.y - 55.0f, 135.0f, 10.0f }, Tint::RED));
}

TEST_F(PlayerMenuCharacterPagesWindowTest, ATreeIconFlashesForTwentyDrawsAfterALevelUp)
{
    std::unique_ptr<Affinity> tree = Affinity::getNewAffinity(AFFINITY_HOLY, 0);
    tree->buildTexts();
    const auto drawIcon = [&]() {
        target.clear(sf::Color::Black);
        tree->drawIcon(target, 1.0f, 10.0f, 10.0f);
        target.display();
        return target.getTexture().copyToImage();
    };
    const auto brightness = [](const sf::Image& image) {
        long sum = 0;
        for (unsigned x = 10; x < 24; ++x)
            for (unsigned y = 10; y < 24; ++y) {
                const sf::Color c = image.getPixel(x, y);
                sum += c.r + c.g + c.b;
            }
        return sum;
    };
    const long plain = brightness(drawIcon());
    ASSERT_GT(plain, 0) << "the icon was drawn";

    tree->flashTicks = Affinity::FLASH_TICKS;
    EXPECT_GT(brightness(drawIcon()), plain) << "the first draw after a level-up is brightened";
    int flashed = 1;
    for (int draw = 0; draw < 30; ++draw) {
        const std::int32_t before = tree->flashTicks;
        const long shown = brightness(drawIcon());
        if (tree->flashTicks < before) {
            ++flashed;
            EXPECT_GE(shown, plain);
        } else {
            EXPECT_EQ(shown, plain);
        }
    }
    EXPECT_EQ(flashed, 20);
    EXPECT_EQ(tree->flashTicks, 0);
}

} // namespace
