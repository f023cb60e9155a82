// A run as played in the application object, over the built-in world: the first floor's heads-up panel lies along
// the bottom and its name slides in, the "Show Debug Info" box switches the read-outs, a local game over shows
// the game-over card (saved beside the run folder as "end-of-run-card.png" for a look) and ends once the player
// has closed it, the next one plays its screen from the start, and leaving the game from the options menu records
// the run.
#include "support/ClientWindowFixture.h"
#include "support/WindowPictures.h"

#include "app/Client.h"
#include "app/ClientOptionsMenu.h"
#include "entity/EntityType.h"
#include "game/GameEngine.h"
#include "input/Input.h"
#include "level/Level.h"
#include "level/RoomDatabase.h"
#include "player/Player.h"
#include "player/PlayerClass.h"
#include "progression/Stats.h"
#include "ui/PlayerMenu.h"
#include "ui/ProgressionGui.h"
#include "ui/WidgetButton.h"

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RenderTexture.hpp>

#include <algorithm>
#include <bitset>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>

namespace {

constexpr int KEY_SPACE = 57; // the player-menu key of the first keyboard player

class ClientPlayWindowTest : public ClientWindowFixture {
protected:
    void SetUp() override
    {
        ClientWindowFixture::SetUp();
        if (IsSkipped())
            return;
        world = std::make_shared<RoomDatabase>(true, std::string(TARNVEL_RUN_DIR) + "/rooms.json");
        ResourceManager::setBuiltInRoomDatabase(world);
        // A returning player: the camp leads to the first floor, not to the tutorial.
        Stats::reset();
        Stats::buildUnlockTable();
        Stats::setInteger("started_tutorial", 1);
        loadSystemFont("Tiny_04b.ttf"); // the default font: the banner and the read-outs
        input.setKeyboardSource([this](int key) { return keys.test(static_cast<size_t>(key)); });
        input.createBuiltInProfiles();
        makeClient();
        client->guiView.setSize(640.0f, 360.0f);
        ASSERT_TRUE(target.create(640, 360));
    }
    void TearDown() override
    {
        client.reset();
        ResourceManager::setBuiltInRoomDatabase(nullptr);
        Stats::reset();
        ClientWindowFixture::TearDown();
    }

    // A rogue's new run in the start camp, the title screen gone.
    void startRun()
    {
        client->newGame({ CLASS_ROGUE, 7, 7, 7 }, { 0, 0, 0, 0 });
        client->titleScreenOpen = false;
        ASSERT_NE(client->gameEngine->currLevel, nullptr);
        ASSERT_NE(client->gameEngine->players[0], nullptr);
    }
    // One step and one frame of the GUI pass, as the main loop runs them.
    sf::Image step()
    {
        client->update();
        target.clear(sf::Color::Black);
        client->drawGui(target, 1.0f);
        target.display();
        return target.getTexture().copyToImage();
    }
    void steps(int count)
    {
        for (int i = 0; i < count; ++i)
            step();
    }
    // The player-menu key pressed in one step and let go in the next.
    void pressMenuKey()
    {
        keys.set(KEY_SPACE);
        step();
        keys.reset(KEY_SPACE);
        step();
    }
    static bool white(sf::Color c) { return c.r > 200 && c.g > 200 && c.b > 200; }
    // A typed-out line of the card (light grey, smoothed into the card's dark red).
    static bool grey(sf::Color c) { return c.g > 110 && c.b > 110; }
    // The card's red-brown frame and bands.
    static bool cardFrame(sf::Color c) { return c.r > c.g + 15 && c.r > c.b + 10 && c.r < 140; }
    // Copies an image of the generated art into the test's folder and loads it.
    void copyArt(const std::string& name)
    {
        ASSERT_NO_FATAL_FAILURE(copyRunArt(name));
        ASSERT_TRUE(ResourceManager::loadImage(name, false, true, false)) << name;
    }
    // The health bar's colour without a fresh hit.
    static bool healthBar(sf::Color c) { return c == sf::Color(120, 44, 11); }

    std::shared_ptr<RoomDatabase> world;
    std::bitset<KEY_CODE_COUNT> keys;
    sf::RenderTexture target;
};

TEST_F(ClientPlayWindowTest, TheFirstFloorShowsTheHealthPanelAtTheBottomAndItsNameSlidingIn)
{
    startRun();
    // The camp: no name banner (it is no floor).
    sf::Image image = step();
    EXPECT_EQ(countPixels(image, 0, 210, 640, 260, white), 0);

    // The engine steps before the first frame of the floor, as always.
    client->loadNextLevel();
    ASSERT_FALSE(client->gameEngine->inIntermission);
    step();
    int bannerPixels = 0;
    // The floor fades in over 100 frames (covering the panel); the banner slides in over 90 and holds 60.
    for (int i = 0; i < 110; ++i) {
        image = step();
        bannerPixels = std::max(bannerPixels, countPixels(image, 0, 215, 640, 250, white));
    }
    EXPECT_GT(bannerPixels, 40) << "the level name " << client->gameEngine->currLevel->getLevelName();
    // Slot 0's panel: a quarter of the 640-pixel view, along the bottom edge.
    const PlayerMenu& menu = *client->gameEngine->playerMenus[0];
    EXPECT_FLOAT_EQ(menu.panelX, 17.5f);
    EXPECT_FLOAT_EQ(menu.panelY, 308.0f);
    EXPECT_GT(countPixels(image, 30, 340, 160, 349, healthBar), 500);
    EXPECT_EQ(countPixels(image, 0, 0, 640, 300, healthBar), 0);

    // The banner slides out to the left and is gone.
    for (int i = 0; i < 100; ++i)
        image = step();
    EXPECT_EQ(countPixels(image, 0, 210, 640, 260, white), 0);
}

TEST_F(ClientPlayWindowTest, TheShowDebugInfoBoxSwitchesTheReadOuts)
{
    startRun();
    ConfigGui& options = client->optionsMenu->menu;
    options.toggle();
    steps(12);
    options.page = 2; // the settings page
    GuiCheckbox* box = nullptr;
    for (const auto& widget : options.settingsWidgets)
        if (auto* checkbox = dynamic_cast<GuiCheckbox*>(widget.get()); checkbox && checkbox->label == "Show Debug Info")
            box = checkbox;
    ASSERT_NE(box, nullptr);
    // The read-outs sit in the top right corner (the steps per second in green, the frames in white).
    const auto readOut = [](sf::Color c) { return std::max({ c.r, c.g, c.b }) > 15; };
    // Opened and stepped, the page leaves the read-outs on as they were from the start, and its box says so.
    for (int i = 0; i < 3; ++i)
        EXPECT_GT(countPixels(step(), 560, 0, 640, 12, readOut), 0) << "step " << i << " of the settings page";
    EXPECT_TRUE(box->checked);
    for (const bool ticked : { false, true, false, true }) {
        box->checked = ticked;
        const sf::Image image = step();
        EXPECT_EQ(countPixels(image, 560, 0, 640, 12, readOut) > 0, ticked) << "ticked " << ticked;
    }
}

TEST_F(ClientPlayWindowTest, ALocalGameOverEndsOnceThePlayerHasClosedTheCardAndTheNextOnePlaysFromTheStart)
{
    startRun();
    client->loadNextLevel();
    GameEngine& engine = *client->gameEngine;
    engine.gold = 500; // points for the run
    std::shared_ptr<Player> rogue = engine.players[0];
    rogue->lastDamageSourceType = static_cast<std::uint8_t>(EntityType::RAT);
    rogue->dead = true;
    rogue->hp = 0.0f;
    step();
    ASSERT_TRUE(engine.gameOver);
    const PlayerMenu& menu = *engine.playerMenus[0];
    // The card's pictures, from the generated art.
    for (const char* image : { "gui/character_gameover_stats.png", "monster/rat/idle_1.png" })
        copyArt(image);

    // The screen waits for the player: the menu opens by itself once the countdown is over.
    steps(600);
    EXPECT_TRUE(engine.gameOver);
    EXPECT_EQ(menu.endState, END_MENU_SHOWN);
    // The key closes the menu, the card rises, and the key closes the card.
    pressMenuKey();
    steps(30);
    EXPECT_EQ(menu.endState, END_GAME_OVER);
    // Two seconds later the card in the first column is typed out: the cause on its top band, the counts on
    // its foot, and the prompt under it.
    steps(119);
    const sf::Image card = step();
    EXPECT_TRUE(saveGoldenPicture(card, "end-of-run-card.png"));
    const unsigned left = static_cast<unsigned>(menu.panelX), top = static_cast<unsigned>(menu.menuTop) - 21;
    EXPECT_GT(countPixels(card, left, top + 4, left + 134, top + 15, grey), 15) << "the cause of death";
    EXPECT_GT(countPixels(card, left, top + 73, left + 134, top + 94, grey), 30) << "the death counts";
    EXPECT_GT(countPixels(card, left, top, left + 134, top + 98, cardFrame), 100) << "the card";
    pressMenuKey();
    EXPECT_EQ(menu.endState, END_LEAVING_GAME_OVER);
    // Everybody is done with the screen: the level fades to black (the panels hidden) and a new run starts.
    for (int i = 0; i < 200 && engine.gameOver; ++i)
        step();
    EXPECT_FALSE(engine.gameOver);
    EXPECT_TRUE(engine.runStarting);
    EXPECT_FLOAT_EQ(client->gameOverTween1.time, 0.0f);
    EXPECT_FLOAT_EQ(client->gameOverTween2.time, 0.0f);

    // The next game over starts its screen again: the title drops in, and the unlocks bar starts from the points
    // held before that run.
    const int32_t pointsAfterFirstRun = Stats::getPoints();
    startRun();
    client->loadNextLevel();
    GameEngine& next = *client->gameEngine;
    next.players[0]->dead = true;
    next.players[0]->hp = 0.0f;
    step();
    ASSERT_TRUE(next.gameOver);
    EXPECT_EQ(next.pointsBefore, pointsAfterFirstRun);
    EXPECT_TRUE(client->gameOverTween1.isRunning());
    EXPECT_EQ(client->progressionGui().bannerOldPoints, pointsAfterFirstRun);
    EXPECT_EQ(client->progressionGui().bannerPhase, 0);
}

TEST_F(ClientPlayWindowTest, ExitGameRecordsTheRunLikeExitToCharacterSelect)
{
    for (const bool exitGame : { true, false }) {
        std::filesystem::remove("savedata.sav");
        startRun();
        client->loadNextLevel();
        GameEngine& engine = *client->gameEngine;
        engine.gold = 120;
        const int32_t totalGold = Stats::getInteger("total_gold");
        ConfigGui& options = client->optionsMenu->menu;
        if (!options.open)
            options.toggle();
        steps(12);
        (exitGame ? options.exitGameRequested : options.exitToMainMenuRequested) = true;
        step();
        EXPECT_EQ(Stats::getInteger("total_gold"), totalGold + 120) << "exit game " << exitGame;
        EXPECT_TRUE(std::filesystem::exists("savedata.sav")) << "exit game " << exitGame;
        EXPECT_FALSE(options.exitGameRequested);
    }
    EXPECT_TRUE(logContains("Exiting Game"));
}

TEST_F(ClientPlayWindowTest, TheExitButtonLeadsToTheTitleFromTheCampAndToCharacterSelectFromAFloor)
{
    for (const bool inCamp : { true, false }) {
        startRun();
        if (!inCamp)
            client->loadNextLevel();
        ConfigGui& options = client->optionsMenu->menu;
        options.toggle();
        steps(12);
        EXPECT_EQ(options.exitToMainMenuButton->label, inCamp ? "Exit to Main Menu" : "Exit to Character Select");
        options.exitToMainMenuRequested = true;
        step();
        EXPECT_EQ(client->titleScreenOpen, inCamp) << "in the camp " << inCamp;
        EXPECT_EQ(client->gameEngine->runFinished, !inCamp) << "in the camp " << inCamp;
        steps(12); // the menu fades out
        client->titleScreenOpen = false;
    }
}

} // namespace
