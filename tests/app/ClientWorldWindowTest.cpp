// The world pass and the game-over screen drawn into a render texture over a small level that the test sets up:
// entities in draw-depth order, the dark ones left out, and the dimming and title of the game-over screen.
#include "support/ClientWindowFixture.h"

#include "app/Client.h"
#include "app/CreditsScene.h"
#include "entity/EntityTestSupport.h"
#include "game/GameEngine.h"
#include "input/Config.h"
#include "input/Input.h"
#include "level/Level.h"
#include "resources/ResourceManager.h"

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RectangleShape.hpp>
#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/Graphics/RenderWindow.hpp>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>

namespace {

// A block of one colour at its box.
struct Block : TestEntity {
    Block(float x, float y, sf::Color colour, int32_t drawDepth)
        : TestEntity(EntityType::DOODAD, x, y, 40.f, 40.f)
        , colour(colour)
    {
        depth = drawDepth;
        brightness = 1.0f;
    }
    void draw(sf::RenderTarget& target) override
    {
        sf::RectangleShape box({ width, height });
        box.setPosition(x, y);
        box.setFillColor(colour);
        target.draw(box);
    }
    sf::Color colour;
};

class ClientWorldWindowTest : public ClientWindowFixture {
protected:
    void SetUp() override
    {
        ClientWindowFixture::SetUp();
        if (IsSkipped())
            return;
        // The default font of English texts.
        loadSystemFont("Tiny_04b.ttf");

        window.create(sf::VideoMode(320, 180), "world pass");
        client = std::make_unique<Client>(window, input, config, 0, nullptr);
        client->pixelScale = 1.0f;
        client->viewZoomFactor = 1.0f;
        client->cameraZoom = 1.0f;
        client->cameraCenter = { 160.0f, 90.0f };
        // The GUI view of a 1280 x 720 window, drawn at half its size.
        client->guiView.setSize(640.0f, 360.0f);
        client->guiView.setCenter(320.0f, 180.0f);
        ASSERT_TRUE(target.create(320, 180));

        client->gameEngine = std::make_unique<GameEngine>();
        client->gameEngine->currLevel = std::make_unique<Level>(1, 1, 20, 12, 0);
        client->gameEngine->currLevel->setEntities(&entities);
    }
    void add(const std::shared_ptr<Entity>& entity) { entities.push_back(entity); }
    sf::Image world()
    {
        target.clear(sf::Color::White);
        client->drawWorld(target);
        target.display();
        return target.getTexture().copyToImage();
    }
    sf::Image gameOver()
    {
        target.clear(sf::Color::White);
        target.setView(client->guiView);
        client->drawGameOverGui(target);
        target.display();
        return target.getTexture().copyToImage();
    }
    void save(const sf::Image& image, const char* name)
    {
        if (const char* dir = std::getenv("TARNVEL_SCREENSHOTS"))
            image.saveToFile(std::string(dir) + "/" + name);
    }

    EntityList entities;
    sf::RenderTexture target;
};

bool isFog(sf::Color c)
{
    return c.r < 20 && c.g < 20 && c.b < 20;
}

TEST_F(ClientWorldWindowTest, EntitiesGoBetweenTheLayersByDepthAndTheDarkOnesNot)
{
    // Listed front first: the pass sorts them. The level is unexplored, so the fog of war (the last layer,
    // before depth 99) covers the grey block and lies under the red and green ones; red is deeper than green.
    add(std::make_shared<Block>(100.0f, 60.0f, sf::Color::Green, 150));
    add(std::make_shared<Block>(80.0f, 40.0f, sf::Color::Red, 120));
    add(std::make_shared<Block>(20.0f, 20.0f, sf::Color(128, 128, 128), 20));
    auto dark = std::make_shared<Block>(200.0f, 60.0f, sf::Color::Blue, 130);
    dark->brightness = 0.0f;
    add(dark);

    const sf::Image image = world();
    save(image, "world_pass.png");
    EXPECT_EQ(image.getPixel(110, 70), sf::Color::Green);
    EXPECT_EQ(image.getPixel(85, 45), sf::Color::Red);
    EXPECT_TRUE(isFog(image.getPixel(30, 30)));
    EXPECT_TRUE(isFog(image.getPixel(210, 70)));
    ASSERT_EQ(client->drawList.size(), 4u);
    EXPECT_EQ(client->drawList.front()->depth, 20);
    EXPECT_EQ(client->drawList.back()->depth, 150);

    // Until a step empties it, the draw list keeps its entities: one removed from the level is still drawn.
    entities.erase(entities.begin());
    EXPECT_EQ(world().getPixel(130, 90), sf::Color::Green);
    client->drawList.clear();
    EXPECT_TRUE(isFog(world().getPixel(130, 90)));
}

TEST_F(ClientWorldWindowTest, TheViewFollowsTheCameraAndTheShake)
{
    add(std::make_shared<Block>(100.0f, 60.0f, sf::Color::Green, 150));
    client->cameraCenter = { 180.0f, 90.0f };
    client->shakeOffset = { 10.0f, 0.0f };
    // The view is shifted 30 pixels right: the block's left edge is at 70 on the screen.
    const sf::Image image = world();
    EXPECT_EQ(image.getPixel(72, 70), sf::Color::Green);
    EXPECT_TRUE(isFog(image.getPixel(68, 70)));
}

TEST_F(ClientWorldWindowTest, GameOverDimsTheLevelAndDropsTheTitle)
{
    GameEngine& engine = *client->gameEngine;
    engine.gameOver = true;
    engine.victoryCountdown = 0;
    // The title has dropped to half the view minus 120 from the top: 60, or 30 on the half-size target.
    client->gameOverTween1.finish();
    client->gameOverTween2.finish();
    const sf::Image image = gameOver();
    save(image, "game_over.png");
    // White under black at alpha 180.
    EXPECT_NEAR(image.getPixel(5, 175).r, 75, 2);
    bool titleFound = false;
    for (unsigned y = 29; y < 39 && !titleFound; ++y)
        for (unsigned x = 130; x < 190 && !titleFound; ++x)
            titleFound = image.getPixel(x, y).r > 200;
    EXPECT_TRUE(titleFound);

    // After a victory the title and the tip lie under an opaque cover.
    engine.victoryRecorded = true;
    const sf::Image covered = gameOver();
    EXPECT_EQ(covered.getPixel(160, 20), sf::Color::Black);
    EXPECT_EQ(covered.getPixel(5, 175), sf::Color::Black);
}

// After a victory the progression bar shows over the black cover, but not while the ending's credits roll.
TEST_F(ClientWorldWindowTest, TheUnlocksBarWaitsWhileTheCreditsRoll)
{
    GameEngine& engine = *client->gameEngine;
    engine.victoryRecorded = true;
    engine.victoryCountdown = 0;
    client->gameOverTween1.finish();
    client->gameOverTween2.finish();
    // Past the bar's fade-in: it is drawn at full strength (with no progression table it is full, "MAX").
    for (int i = 0; i < 30; ++i)
        client->stepGameOverScreen();
    // The bar lies 70 above the view's centre, 400 wide: row 55 from column 60 to 260 on the half-size target.
    auto barPixels = [](const sf::Image& image) {
        int count = 0;
        for (unsigned y = 50; y < 60; ++y)
            for (unsigned x = 60; x < 260; ++x)
                count += image.getPixel(x, y).r > 150 && image.getPixel(x, y).g > 150 ? 1 : 0;
        return count;
    };
    EXPECT_GT(barPixels(gameOver()), 100);

    // The ending has played: the credits of a victory roll over the screen.
    client->credits->startAtEnding(true);
    ASSERT_TRUE(client->creditsActive());
    EXPECT_EQ(barPixels(gameOver()), 0);
}

// How bright the fog leaves a white floor at a point of the screen (the view is the level's pixels here).
int brightness(const sf::Image& image, int x, int y)
{
    // The picture's pixels are not bounds-checked: a point outside reads whatever lies beyond them.
    if (x < 0 || y < 0 || x >= static_cast<int>(image.getSize().x) || y >= static_cast<int>(image.getSize().y)) {
        ADD_FAILURE() << "(" << x << ", " << y << ") is outside the picture";
        return -1;
    }
    const sf::Color c = image.getPixel(static_cast<unsigned>(x), static_cast<unsigned>(y));
    return (c.r + c.g + c.b) / 3;
}

TEST_F(ClientWorldWindowTest, ThePlayersLightTheSkyAndTheRememberedGroundShowThroughTheFog)
{
    // An empty cave of 20 x 12 tiles over a white floor. A player stands with its centre in tile (10, 6); the
    // 3 x 3 tiles around (3, 2) were seen long ago and have gone dark; the 3 x 3 tiles around (17, 2) have the
    // sky's light (as a bright-sky room's copy seeds it) but nobody has looked at them yet. (A fog corner is the
    // mean of its four tiles, so the middle tile of each block shows the block's own value.)
    Level& level = *client->gameEngine->currLevel;
    for (int x = -1; x <= 1; ++x) {
        for (int y = 1; y <= 3; ++y) {
            level.getTile(3 + x, y)->explored = true;
            level.getTile(17 + x, y)->minLight = 255;
        }
    }
    auto player = std::make_shared<TestPlayer>(0);
    player->x = 10 * 16 + 8 - player->width / 2;
    player->y = 6 * 16 + 8 - player->height / 2;
    player->setLevel(&level);

    // The game's rhythm: the player casts its light, the level steps in the camera's view, a frame is drawn.
    sf::Image image;
    for (int frame = 0; frame < 90; ++frame) {
        player->emitLight();
        level.step(&client->worldView);
        image = world();
    }
    save(image, "world_light.png");
    // The player's light (6 tiles) fades with the square of the distance: full at its tile, about three
    // quarters at 3 tiles (light 191), gone past 6 (7 tiles to the left; the picture is 180 px high, so not
    // below).
    EXPECT_GT(brightness(image, 168, 104), 235);
    EXPECT_NEAR(brightness(image, 13 * 16 + 8, 104), 191, 20);
    EXPECT_LT(brightness(image, 3 * 16 + 8, 104), 20);
    // Remembered ground is never darker than light 55 (the fog's alpha stops at 200).
    EXPECT_NEAR(brightness(image, 3 * 16 + 8, 2 * 16 + 8), 61, 8);
    // The sky lights its tile as soon as it is in view, and the tile is explored from then on.
    EXPECT_GT(brightness(image, 17 * 16 + 8, 2 * 16 + 8), 225);
    EXPECT_TRUE(level.getTile(17, 2)->explored);
    // Unexplored ground stays black.
    EXPECT_LT(brightness(image, 2 * 16 + 8, 10 * 16 + 8), 20);
    player->setLevel(nullptr);
}

} // namespace
