// The player menu in a running game, played by keys through the application object: on the first floor a rogue
// who has just gained a level opens the menu, switches to the affinities tab, goes down to the Vitality tree and
// spends the point on it. The open affinities tab is saved beside the run folder as "player-menu-affinities.png"
// for a look. Drawn with the generated art of the build. Needs a display.
#include "support/FirstFloorKeysFixture.h"
#include "support/WindowPictures.h"

#include "app/Client.h"
#include "character/Affinity.h"
#include "game/GameEngine.h"
#include "input/InputBind.h"
#include "player/Player.h"
#include "player/PlayerClass.h"
#include "resources/AssetCatalogue.h"
#include "ui/PlayerMenu.h"

#include <SFML/Graphics/Image.hpp>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using Task = ResourceTask;

class PlayerMenuTabsWindowTest : public FirstFloorKeysFixture {
protected:
    void SetUp() override
    {
        ClientWindowFixture::SetUp();
        if (IsSkipped())
            return;
        // The menu's sheets, the tree icons, the key glyphs, the status icons and the rogue's sheets.
        std::vector<AssetTask> tasks = { task(Task::FONT, "Tiny_04b.ttf"),
            task(Task::BITMAP_FONT_OUTLINED, "font/font_small_outlined.png") };
        for (const PlayerMenuSpriteRow& row : PlayerMenu::spriteTable())
            tasks.push_back(task(Task::IMAGE_WITH_MASK, row.image));
        for (const char* image : { Affinity::ICON_SHEET, "gui/controllers/keyboard_32.png", "status.png",
                 "affinities/skills.png" })
            tasks.push_back(task(Task::IMAGE_WITH_MASK, image));
        for (const AssetTask& sheet : AssetCatalogue::classSpriteTasks("classes/rogue/1/"))
            tasks.push_back(sheet);
        ASSERT_NO_FATAL_FAILURE(loadFirstFloorAssets(tasks));
        ASSERT_NO_FATAL_FAILURE(makeKeyboardClient(640, 360));
    }

    // One step and the GUI pass of its frame, as the main loop runs them; the picture of the last.
    sf::Image play(int count = 1)
    {
        guiPass(count);
        return target.getTexture().copyToImage();
    }
};

TEST_F(PlayerMenuTabsWindowTest, ALevelGainedIsSpentOnAStatTreeByKeys)
{
    const std::shared_ptr<Player> rogue = enterFirstFloor(CLASS_ROGUE);
    ASSERT_NE(rogue, nullptr);
    GameEngine& engine = *client->gameEngine;
    // The arrival: the floor fades in and the rogue lands before the keys reach the menu.
    awaitArrival(*rogue, [&] { play(); });
    ASSERT_FALSE(rogue->controlsLocked);
    PlayerMenu& menu = *engine.playerMenus[0];
    ASSERT_FALSE(menu.creationMode);

    int vitality = -1;
    for (std::size_t i = 0; i < rogue->affinities.size(); ++i)
        if (rogue->affinities[i]->type == AFFINITY_STATS && rogue->affinities[i]->getValue() == 2)
            vitality = static_cast<int>(i);
    ASSERT_GT(vitality, 0);
    rogue->levelUp(1);
    const std::int32_t vitalityStat = rogue->getStat(2);
    const std::int32_t vitalityPerk = rogue->perks.bonusVitality;

    // The menu key opens the menu on the inventory; the swap key goes left, round to the affinities.
    press(ACTION_PLAYER_MENU);
    ASSERT_TRUE(menu.isOpen);
    EXPECT_EQ(menu.currentTab, TAB_INVENTORY);
    press(ACTION_SWAP);
    EXPECT_EQ(menu.currentTab, TAB_AFFINITIES);
    press(ACTION_DOWN, vitality);
    EXPECT_EQ(menu.currAffinity, sf::Vector2i(0, vitality));
    const sf::Image shot = play(40);
    EXPECT_EQ(menu.openness, 1.0f);
    EXPECT_TRUE(saveGoldenPicture(shot, "player-menu-affinities.png"));
    // The affinities page stands above the risen heads-up panel, in the first column; the hints box beside it.
    EXPECT_NE(menu.menuAffinitySprite.getTexture(), nullptr);
    EXPECT_NE(rogue->affinities[static_cast<std::size_t>(vitality)]->icon.getTexture(), nullptr);
    const auto lit = [&](unsigned x0, unsigned y0, unsigned x1, unsigned y1) {
        int n = 0;
        for (unsigned x = x0; x < x1; ++x)
            for (unsigned y = y0; y < y1; ++y)
                n += shot.getPixel(x, y) != sf::Color::Black ? 1 : 0;
        return n;
    };
    const auto top = static_cast<unsigned>(menu.menuTop);
    EXPECT_GT(lit(static_cast<unsigned>(menu.panelX), top, static_cast<unsigned>(menu.panelX) + 140, top + 80), 2000);
    EXPECT_GT(lit(static_cast<unsigned>(menu.panelX) + 150, top - 9, static_cast<unsigned>(menu.panelX) + 226, top + 40),
        300);

    // The melee key spends the point: one more Vitality, in the stat and in the perk record.
    press(ACTION_MELEE);
    EXPECT_EQ(rogue->affinities[static_cast<std::size_t>(vitality)]->level, 1);
    EXPECT_EQ(rogue->getStat(2), vitalityStat + 1);
    EXPECT_EQ(rogue->perks.bonusVitality, vitalityPerk + 1);
    EXPECT_EQ(rogue->affinityPoints, 0);
    EXPECT_EQ(menu.currAffinity, sf::Vector2i(1, vitality));

    // The menu key closes the menu again.
    press(ACTION_PLAYER_MENU);
    play(30);
    EXPECT_FALSE(menu.isOpen);
    EXPECT_EQ(menu.openness, 0.0f);
}

} // namespace
