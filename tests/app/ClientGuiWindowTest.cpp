// The GUI pass drawn into a render texture over a running game that the test sets up: the pause dimming, a
// boxed debug message, the black screen after a finished run, and nothing at all without a game.
#include "support/ClientWindowFixture.h"

#include "app/Client.h"
#include "game/GameEngine.h"
#include "input/Config.h"
#include "input/Input.h"
#include "level/Level.h"
#include "resources/ResourceManager.h"

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/Graphics/RenderWindow.hpp>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>

namespace {

class ClientGuiWindowTest : public ClientWindowFixture {
protected:
    void SetUp() override
    {
        ClientWindowFixture::SetUp();
        if (IsSkipped())
            return;
        // The message font; no other asset is loaded, so the HUD pieces that need one draw nothing.
        loadSystemFont("NotoSansCJKkr-Regular.otf");
        makeClient();
        client->guiView.setSize(128.0f, 72.0f);
        ASSERT_TRUE(target.create(128, 72));
    }
    void startGame()
    {
        client->gameEngine = std::make_unique<GameEngine>();
        client->gameEngine->currLevel = std::make_unique<Level>(1, 1, 4, 4, 0);
    }
    sf::Image frame()
    {
        target.clear(sf::Color::White);
        client->drawGui(target, 1.0f);
        target.display();
        return target.getTexture().copyToImage();
    }

    sf::RenderTexture target;
};

bool isDark(sf::Color c)
{
    return c.r < 60 && c.g < 60;
}

TEST_F(ClientGuiWindowTest, PauseDimsTheScreenAndABoxedMessageSitsOnBlack)
{
    startGame();
    client->paused = true;
    ScreenMessage message;
    message.text = "MMMMMMMM";
    message.boxed = true;
    message.alpha = 1.0f;
    client->screenMessages.push_back(message);
    const sf::Image image = frame();
    // White under black at alpha 100.
    const sf::Color dimmed = image.getPixel(100, 30);
    EXPECT_NEAR(dimmed.r, 155, 2);
    EXPECT_NEAR(dimmed.g, 155, 2);
    // The box of the first line lies below y = 56 + 2, from x = 4.
    bool boxFound = false;
    for (unsigned y = 58; y < 64 && !boxFound; ++y)
        for (unsigned x = 4; x < 20 && !boxFound; ++x)
            boxFound = isDark(image.getPixel(x, y));
    EXPECT_TRUE(boxFound);
    EXPECT_FALSE(isDark(image.getPixel(100, 60)));
    // The message aged by one frame.
    EXPECT_FLOAT_EQ(client->screenMessages[0].life, 239.0f);
}

TEST_F(ClientGuiWindowTest, AFinishedRunStaysBlackAndACutSceneHidesEverything)
{
    startGame();
    client->gameEngine->runFinished = true;
    EXPECT_EQ(frame().getPixel(64, 36), sf::Color::Black);

    client->gameEngine->currLevel->cutscene.scene = Cutscene::Scene::ENDING;
    EXPECT_EQ(frame().getPixel(64, 36), sf::Color::White);
}

TEST_F(ClientGuiWindowTest, NothingIsDrawnWithoutAGame)
{
    client->paused = true;
    EXPECT_EQ(frame().getPixel(64, 36), sf::Color::White);
    client->gameEngine = std::make_unique<GameEngine>();
    EXPECT_EQ(frame().getPixel(64, 36), sf::Color::White);
}

// The minimap at (5, 9), one pixel per tile at scale 1, at alpha 200 over the white screen.
TEST_F(ClientGuiWindowTest, TheMinimapShowsExploredTilesAndFollowsTheQueue)
{
    startGame();
    Level& level = *client->gameEngine->currLevel;
    for (int x = 0; x < 4; ++x) {
        for (int y = 0; y < 4; ++y)
            level.getTile(x, y)->explored = x < 2;
    }
    auto expectTile = [](const sf::Image& image, int x, int y, sf::Color colour) {
        const sf::Color seen = image.getPixel(5 + x, 9 + y);
        auto over = [](int c) { return c * 200.0 / 255.0 + 55.0; };
        EXPECT_NEAR(seen.r, over(colour.r), 3.0) << x << "," << y;
        EXPECT_NEAR(seen.g, over(colour.g), 3.0) << x << "," << y;
        EXPECT_NEAR(seen.b, over(colour.b), 3.0) << x << "," << y;
    };
    const sf::Color open(117, 113, 97);
    const sf::Color frontier(155, 95, 201);
    sf::Image image = frame();
    expectTile(image, 0, 1, open);
    expectTile(image, 1, 1, frontier);
    EXPECT_EQ(image.getPixel(5 + 3, 9 + 1), sf::Color::White);

    // Exploring a tile redraws it and the frontier tile beside it.
    level.getTile(2, 1)->explored = true;
    level.addMinimapTileUpdate(2, 1);
    image = frame();
    expectTile(image, 1, 1, open);
    expectTile(image, 2, 1, frontier);
    EXPECT_TRUE(level.minimapTilesToUpdate.empty());
}

} // namespace
