// Two local players' character-creation panels side by side, drawn with the generated art of the build: a
// knight hovering a colour while another is chosen, and a ranger with its pets just after a class change,
// its cursor on the background grid. Needs a display. The picture is saved as "character-creation.png"
// beside the run folder for a look, and a few regions are checked.
#include "resources/ResourceManagerFixture.h"
#include "support/WindowPictures.h"

#include "progression/Stats.h"
#include "ui/PlayerMenu.h"

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/Graphics/View.hpp>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using Task = ResourceTask;

constexpr int SCALE = 2;
constexpr float VIEW_W = 320.0f;
constexpr float VIEW_H = 360.0f;
constexpr float PANEL_Y = 6.0f;
const float PANEL_X[2] = { 20.0f, 170.0f };

class CharacterCreationWindowTest : public ResourceManagerFixture {
protected:
    void SetUp() override
    {
        ResourceManagerFixture::SetUp();
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display)
            GTEST_SKIP() << "needs a display";
        std::filesystem::create_directory_symlink(std::filesystem::path(TARNVEL_RUN_DIR) / "gfx", folder / "gfx");
        std::vector<AssetTask> tasks
            = { task(Task::FONT, "Tiny_04b.ttf"), task(Task::FONT, "NotoSansCJKkr-Regular.otf") };
        for (const char* sheet : { "background_icons", "class_icons", "class_select_arrows", "class_text" })
            tasks.push_back(task(Task::IMAGE_WITH_MASK, std::string("gui/character_menu/") + sheet + ".png"));
        for (int colour = 1; colour <= 4; ++colour) {
            for (const char* playerClass : { "knight", "ranger" })
                for (const AssetTask& sheet : AssetCatalogue::classSpriteTasks(
                         "classes/" + std::string(playerClass) + "/" + std::to_string(colour) + "/"))
                    tasks.push_back(sheet);
            for (const char* pose : { "death", "walk", "idle" })
                tasks.push_back(
                    task(Task::IMAGE_WITH_MASK, "classes/pet/" + std::to_string(colour) + "/" + pose + ".png"));
        }
        ResourceManager::initializeWithTasks(tasks, false, false, false);
        ASSERT_NE(ResourceManager::getDefaultFont(), nullptr);

        Stats::reset();
        Stats::buildUnlockTable();
        for (const char* key : { "ranger", "strong", "nimble", "experienced", "merchant", "stoic" })
            Stats::unlock(key);
    }
    void TearDown() override
    {
        menus.clear();
        Stats::reset();
        ResourceManagerFixture::TearDown();
    }

    // A local menu of the slot with its creation panel open on the class at the index.
    PlayerMenu& addMenu(int slot, int32_t classIndex)
    {
        menus.push_back(std::make_unique<PlayerMenu>(nullptr, slot, nullptr));
        PlayerMenu& menu = *menus.back();
        menu.reset(false, slot, false);
        menu.toggle();
        menu.classIndex = classIndex;
        menu.refreshBackgrounds();
        menu.rebuildPreviews();
        return menu;
    }

    std::vector<std::unique_ptr<PlayerMenu>> menus;
};

// The summed brightness of a box of the picture, in view units.
long brightness(const sf::Image& image, float x, float y, float w, float h)
{
    long sum = 0;
    for (int px = static_cast<int>(x * SCALE); px < static_cast<int>((x + w) * SCALE); ++px)
        for (int py = static_cast<int>(y * SCALE); py < static_cast<int>((y + h) * SCALE); ++py) {
            const sf::Color c = image.getPixel(static_cast<unsigned>(px), static_cast<unsigned>(py));
            sum += c.r + c.g + c.b;
        }
    return sum;
}

TEST_F(CharacterCreationWindowTest, TwoPlayersPanelsSideBySide)
{
    // Slot 0: a knight that chose colour 2 and its first background, the cursor on colour 3.
    PlayerMenu& knight = addMenu(0, 0);
    knight.colourChoice = 2;
    knight.backgroundIndex = 0;
    knight.creationCursor = { 4, 1 };
    knight.stepCount = 40;
    // Slot 1: a ranger just slid in from the left, the cursor on its second background.
    PlayerMenu& ranger = addMenu(1, 3);
    ASSERT_EQ(ranger.getPlayerClass(), 4);
    ranger.colourChoice = 1;
    ranger.classSlideTicks = 16;
    ranger.classSlideDirection = 1;
    ranger.creationCursor = { 1, 2 };
    ranger.creationCursorTicks = 4;
    ranger.descriptionDirty = true;
    for (int tick = 0; tick < 10; ++tick) {
        knight.classPreviews[3].second.animate();
        ranger.classPreviews[0].second.animate();
        ranger.petPreviews[0].second.animate();
    }
    ranger.previewIdleTicks = { 20, 0, 5, 40 };
    knight.previewIdleTicks = { 40, 40, 0, 0 };

    sf::RenderTexture target;
    ASSERT_TRUE(target.create(static_cast<unsigned>(VIEW_W) * SCALE, static_cast<unsigned>(VIEW_H) * SCALE));
    target.setView(sf::View(sf::FloatRect(0.0f, 0.0f, VIEW_W, VIEW_H)));
    target.clear(sf::Color(24, 20, 28));
    knight.drawCharacterCreation(PANEL_X[0], PANEL_Y, target);
    ranger.drawCharacterCreation(PANEL_X[1], PANEL_Y, target);
    target.display();
    const sf::Image image = target.getTexture().copyToImage();
    ASSERT_TRUE(saveGoldenPicture(image, "character-creation.png"));

    const sf::Color clear(24, 20, 28);
    const long empty = brightness(image, 0.0f, 0.0f, 10.0f, 10.0f);
    for (float x : PANEL_X) {
        // The class icon and name stand at (x + 36, y + 22).
        EXPECT_GT(brightness(image, x + 36.0f, PANEL_Y + 22.0f, 64.0f, 64.0f), empty * 8) << x;
        // The first row of the background grid has icons.
        EXPECT_GT(brightness(image, x + 9.0f, PANEL_Y + 122.0f, 120.0f, 24.0f), empty * 12) << x;
        // The description box sits below the grid.
        EXPECT_GT(brightness(image, x + 3.0f, PANEL_Y + 246.0f, 123.0f, 20.0f), empty * 2) << x;
    }
    // The hovered colour walks in white; the idle others are drawn in dark grey (brightness above the
    // cleared background).
    const long clearPixel = clear.r + clear.g + clear.b;
    const auto preview = [&](float panelX, int colour) {
        const float left = panelX + 21.0f + 31.0f * static_cast<float>(colour) - 12.0f;
        return brightness(image, left, PANEL_Y + 95.0f - 24.0f, 24.0f, 30.0f) - clearPixel * 24 * 30 * SCALE * SCALE;
    };
    EXPECT_GT(preview(PANEL_X[0], 3), preview(PANEL_X[0], 0) * 3 / 2);
    EXPECT_GT(preview(PANEL_X[0], 2), preview(PANEL_X[0], 0)); // the chosen one is lighter than the rest
    EXPECT_EQ(image.getPixel(0, 0), clear);
}

} // namespace
