// The character-creation panel in the running game: after "New Game" the first player's menu key opens the
// panel in the start camp, and the client's GUI pass draws it (the backdrop and the class, colours and
// backgrounds on it) in the first player's column, bottom-aligned; the other columns stay as they were.
// Drawn with the generated art of the build. Needs a display.
#include "support/ClientWindowFixture.h"

#include "app/Client.h"
#include "app/TitleScreenComponent.h"
#include "game/GameEngine.h"
#include "input/Input.h"
#include "level/RoomDatabase.h"
#include "support/GameProcess.h"
#include "ui/PlayerCustomizeMenu.h"
#include "ui/PlayerMenu.h"

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/Graphics/RenderWindow.hpp>

#include <gtest/gtest.h>

#include <bitset>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using Task = ResourceTask;

class CharacterCreationClientWindowTest : public ClientWindowFixture {
protected:
    void SetUp() override
    {
        ClientWindowFixture::SetUp();
        if (IsSkipped())
            return;
        linkRunFolderContent(folder);
        // The built-in world, from which the start camp is built.
        ResourceManager::setBuiltInRoomDatabase(std::make_shared<RoomDatabase>(true, "rooms.json"));
        // The player menu's sheets and the knight's previews; the menus fetch them when the game's engine is made.
        std::vector<AssetTask> tasks = { task(Task::FONT, "Tiny_04b.ttf") };
        for (const PlayerMenuSpriteRow& row : PlayerMenu::spriteTable())
            tasks.push_back(task(Task::IMAGE_WITH_MASK, row.image));
        for (int colour = 1; colour <= 4; ++colour)
            for (const AssetTask& sheet :
                AssetCatalogue::classSpriteTasks("classes/knight/" + std::to_string(colour) + "/"))
                tasks.push_back(sheet);
        ResourceManager::initializeWithTasks(tasks, false, false, false);

        input.setKeyboardSource([this](int key) { return key >= 0 && key < KEY_CODE_COUNT && held.test(key); });
        input.createBuiltInProfiles();
        makeClient();
        client->guiView.setSize(640.0f, 360.0f);
    }

    void steps(int count)
    {
        for (int i = 0; i < count; ++i)
            client->update();
    }
    // Steps, each followed by the GUI pass of its frame, as the main loop draws them.
    void play(int count)
    {
        for (int i = 0; i < count; ++i) {
            client->update();
            guiPass(1.0f);
        }
    }
    // The client's GUI pass alone, over black, in the 640 x 360 GUI view; r is the time it moves its fades and
    // banners on by (0: a still picture).
    sf::Image guiPass(float r = 0.0f)
    {
        if (target.getSize().x == 0) {
            EXPECT_TRUE(target.create(640, 360));
        }
        target.clear(sf::Color::Black);
        client->drawGui(target, r);
        target.display();
        return target.getTexture().copyToImage();
    }
    // How many pixels of a box differ between two pictures.
    static int changed(const sf::Image& a, const sf::Image& b, unsigned x0, unsigned y0, unsigned x1, unsigned y1)
    {
        int count = 0;
        for (unsigned x = x0; x < x1; ++x)
            for (unsigned y = y0; y < y1; ++y)
                count += a.getPixel(x, y) != b.getPixel(x, y) ? 1 : 0;
        return count;
    }

    std::bitset<KEY_CODE_COUNT> held;
    sf::RenderTexture target;
};

TEST_F(CharacterCreationClientWindowTest, TheMenuKeyOpensAPanelTheGamesGuiPassDraws)
{
    // "New Game" from the settled title screen; the run starts in the start camp.
    chooseTitleButton(0);
    steps(95);
    ASSERT_EQ(client->screen(), Client::Screen::GAME);
    ASSERT_TRUE(client->gameEngine && client->gameEngine->currLevel);
    ASSERT_TRUE(client->gameEngine->playerCustomizeMenu->isStageOpen());
    PlayerMenu& menu = *client->gameEngine->playerMenus[0];
    for (int i = 0; i < 6; ++i)
        guiPass(60.0f); // the level's fade-in and its name banner are over
    const sf::Image before = guiPass();

    // The first player's menu key: the panel opens and slides up.
    const int menuKey = input.controllers[0].keyboardBinds[ACTION_PLAYER_MENU].key;
    held.set(static_cast<size_t>(menuKey));
    client->update();
    held.reset(static_cast<size_t>(menuKey));
    play(20);
    ASSERT_TRUE(menu.creationPanelOpen);
    EXPECT_EQ(menu.openness, 1.0f);
    const sf::Image after = guiPass();

    // The panel stands in the first of four columns, on the bottom edge.
    const float backdropHeight = static_cast<float>(menu.menuBackdropSprite.getFrameHeight());
    ASSERT_GT(backdropHeight, 100.0f);
    const auto top = static_cast<unsigned>(360.0f - backdropHeight);
    const auto left = static_cast<unsigned>(menu.panelX);
    EXPECT_LT(menu.panelX, 160.0f);
    EXPECT_GT(changed(before, after, left, top, left + 130, 360), 130 * static_cast<int>(360 - top) / 2);
    // (The top rows hold the run's timer, which moves on.)
    EXPECT_EQ(changed(before, after, 480, 20, 640, 360), 0) << "the fourth column is untouched";
    EXPECT_EQ(changed(before, after, 0, 20, 640, top - 1), 0) << "nothing above the panel";

    // The menu key again confirms: the character leaps out and the panel slides away.
    held.set(static_cast<size_t>(menuKey));
    client->update();
    held.reset(static_cast<size_t>(menuKey));
    play(30);
    EXPECT_FALSE(menu.creationPanelOpen);
    EXPECT_NE(client->gameEngine->players[0], nullptr);
    EXPECT_LE(menu.openness, 0.0f);
}

} // namespace
