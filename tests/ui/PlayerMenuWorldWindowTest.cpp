// The player menus' world pass drawn with the game's own generated art into a 640 x 360 render texture: the emote
// bubble over a player's head while its countdown runs, the open emote wheel around it once it has grown, and the
// weapon-swap indicator over the head after a swap. The picture is saved beside the run folder as
// "player-world.png" for a look, and the places are checked for pixels.
#include "resources/ResourceManagerFixture.h"
#include "support/WindowPictures.h"

#include "entity/EntityTestSupport.h"
#include "game/GameEngine.h"
#include "game/PlayerMenus.h"
#include "input/Input.h"
#include "items/Inventory.h"
#include "items/Item.h"
#include "ui/PlayerMenu.h"

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RenderTexture.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

namespace {

namespace fs = std::filesystem;
using Task = ResourceTask;

const sf::Color BACKDROP(30, 40, 60);
constexpr int DAGGER = 45;

class PlayerMenuWorldWindowTest : public ResourceManagerFixture {
protected:
    void SetUp() override
    {
        ResourceManagerFixture::SetUp();
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display)
            GTEST_SKIP() << "needs a display";
        std::vector<AssetTask> tasks;
        for (const std::string name : { "gui/emotes/emotes_bg.png", "gui/emotes/emotes.png", "gui/emotes/dice.png",
                 "gui/controllers/keyboard_32.png" }) {
            copyRunArt(name);
            tasks.push_back(task(Task::IMAGE_WITH_MASK, name));
        }
        for (const std::string name : { "items/items-weapons.png", "items/items.png" }) {
            copyRunArt(name);
            tasks.push_back(task(Task::IMAGE_WITH_OUTLINE, name));
        }
        ResourceManager::initializeWithTasks(tasks, false, false, false);
        input.createBuiltInProfiles();
        ASSERT_TRUE(target.create(640, 360));
        engine = std::make_unique<GameEngine>();
        engine->players.assign(4, nullptr);
        player = std::make_shared<TestPlayer>(0);
        player->x = 300.0f;
        player->y = 200.0f;
        player->inventory.owner = player;
        engine->players[0] = player;
        engine->attachPlayerMenu(0);
        engine->playerMenus[0]->creationMode = false;
    }
    void TearDown() override
    {
        engine.reset();
        ResourceManagerFixture::TearDown();
    }

    // The world pass of the menus, as the application object runs it, with the world view 1:1 on the texture.
    sf::Image draw()
    {
        target.clear(BACKDROP);
        target.setView(target.getDefaultView());
        drawPlayerMenusInWorld(engine->playerMenus, target, input, false);
        target.display();
        return target.getTexture().copyToImage();
    }
    // Pixels of the square of the given half size around (x, y) that differ from the backdrop.
    static int lit(const sf::Image& image, float x, float y, int half)
    {
        int n = 0;
        for (int dx = -half; dx < half; ++dx)
            for (int dy = -half; dy < half; ++dy)
                n += image.getPixel(static_cast<unsigned>(x + dx), static_cast<unsigned>(y + dy)) != BACKDROP;
        return n;
    }

    Input input;
    sf::RenderTexture target;
    std::unique_ptr<GameEngine> engine;
    std::shared_ptr<TestPlayer> player;
};

TEST_F(PlayerMenuWorldWindowTest, BubbleWheelAndSwapIndicatorOverThePlayer)
{
    const float cx = player->x + player->width * 0.5f;
    const float cy = player->y + player->height * 0.5f;

    // Nothing at rest.
    EXPECT_EQ(lit(draw(), cx, player->y - 15.0f, 30), 0);

    // An emote half way through: the bubble 15 pixels above the head.
    player->doEmote(4, false);
    player->emoteTimer = 100;
    EXPECT_GT(lit(draw(), cx, player->y - 15.0f, 8), 40);
    // Fresh, the bubble is still transparent and 10 pixels lower.
    player->emoteTimer = 200;
    EXPECT_EQ(lit(draw(), cx, player->y - 15.0f, 14), 0);
    player->emoteTimer = 0;

    // The wheel: invisible right after it opens, a ring of emotes once it has grown.
    player->toggleEmoteMenu();
    ASSERT_TRUE(player->emoteWheelOpen);
    EXPECT_EQ(lit(draw(), cx, cy, 40), 0);
    player->emoteWheelAlpha = 1.0f;
    const sf::Image wheel = draw();
    for (const sf::Vector2f way : { sf::Vector2f(1, 0), sf::Vector2f(0, -1), sf::Vector2f(-1, 0), sf::Vector2f(0, 1) })
        EXPECT_GT(lit(wheel, cx + 35.0f * way.x, cy + 35.0f * way.y, 8), 20) << way.x << "," << way.y;
    player->toggleEmoteMenu();

    // A weapon swap: the dagger over the head.
    auto dagger = std::make_shared<Item>(nullptr, 0.0f, 0.0f, DAGGER, 1);
    dagger->setNameAndDescription(false); // with its pictures
    player->inventory.items[0][0] = dagger;
    player->inventory.meleeWeapons.push_back(dagger);
    player->inventory.currMeleeWeaponIndex = 1;
    player->inventory.currMeleeItem = dagger;
    player->meleeSwapTimer = 0;
    const sf::Image swapped = draw();
    EXPECT_GT(lit(swapped, cx, player->y - 24.0f + 8.0f, 8), 10);
    EXPECT_TRUE(saveGoldenPicture(wheel, "player-world.png"));
}

} // namespace
