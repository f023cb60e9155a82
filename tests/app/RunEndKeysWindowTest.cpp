// The way back after a run, by keys through the real Client: a lost run (the knight's fatal fall, then the menu key
// through the menu and the game-over card) and a run left with the options menu's "Exit to Character Select" both
// bring the party back to the start camp, where the knight chosen before stands by the caravan and the camp waits
// for the players (it neither moves on to the first floor nor changes sides by itself), and the menu key takes the
// knight back into the caravan to choose again; from there the options menu's "Exit to Main Menu" reaches the
// title screen. With TARNVEL_SCREENSHOTS set the pictures are saved there.
#include "support/KnightKeysFixture.h"

#include "app/ClientOptionsMenu.h"
#include "input/InputBind.h"
#include "player/Player.h"
#include "player/PlayerClass.h"
#include "ui/ConfigGui.h"
#include "ui/PlayerMenu.h"
#include "ui/WidgetButton.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

constexpr int KEY_ESCAPE = 36;

class RunEndKeysWindowTest : public KnightKeysFixture {
protected:
    // From the title screen by keys: melee skips the intro and chooses "New Game"; the camp opens with the party
    // chosen before (none on the first start, when the menu key makes a knight by the caravan), and the knight
    // walks out through the camp's exit onto the first floor.
    void playToTheFirstFloor(const std::string& name)
    {
        for (int i = 0; i < 20 && client->titleScreenOpen; ++i) {
            hold(keyOf(ACTION_MELEE), 2, name + "-title");
            advanceUntil([&] { return !client->titleScreenOpen; }, 60);
        }
        ASSERT_FALSE(client->titleScreenOpen) << "New Game never started";
        ASSERT_TRUE(advanceUntil(
            [&] { return client->gameEngine && client->gameEngine->runStarting && client->gameEngine->currLevel; },
            600));
        settled(120, name + "-camp"); // the caravan rolls in
        if (knight() == nullptr)
            ASSERT_TRUE(makeCharacter(name));
        ASSERT_TRUE(arrived(600));
        ASSERT_TRUE(walkOntoExit(name + "-exit")) << "the knight at " << knight()->x;
        ASSERT_TRUE(advanceUntil([&] { return !client->gameEngine->runStarting; }, 900)) << "the camp's exit";
        ASSERT_TRUE(arrived(900));
        settled(30, name + "-floor");
    }
    // Back in the camp with the knight chosen before: the camp holds the party for ten seconds.
    void waitsInTheCamp(const std::string& name)
    {
        ASSERT_TRUE(advanceUntil(
            [&] {
                const GameEngine& engine = *client->gameEngine;
                return engine.runStarting && engine.currLevel && !engine.gameOver && knight() != nullptr;
            },
            900))
            << "the party never came back to the camp";
        Level* camp = client->gameEngine->currLevel.get();
        ASSERT_TRUE(camp->isStartLevel);
        ASSERT_TRUE(arrived(600));
        settled(60, name + "-camp-again");
        for (int i = 0; i < 600; ++i) {
            advance(1);
            ASSERT_FALSE(client->gameEngine->fadeOut) << "the camp moved on by itself after " << i << " steps";
        }
        EXPECT_EQ(client->gameEngine->currLevel.get(), camp);
        EXPECT_TRUE(client->gameEngine->runStarting);
        EXPECT_TRUE(client->gameEngine->startCampSide);
        EXPECT_EQ(knight()->playerClass, CLASS_KNIGHT);
        EXPECT_LT(knight()->x + knight()->width, static_cast<float>(camp->exitX * 16)) << "by the caravan";
        step(1, name + "-camp-waits");
    }
    // Moves the options menu's selection with the up and down keys until it is on the widget.
    bool select(const GuiElement* widget)
    {
        ConfigGui& options = client->optionsMenu->menu;
        int key = keyOf(ACTION_UP);
        for (int i = 0; i < 12 && options.activeWidget != widget; ++i) {
            const int row = options.selRow;
            tap(key);
            if (options.selRow == row) // an end of the list: back the other way
                key = key == keyOf(ACTION_UP) ? keyOf(ACTION_DOWN) : keyOf(ACTION_UP);
        }
        return options.activeWidget == widget;
    }
    // Escape, "Exit", then the exit window's second button (its label given): the options menu's way out.
    void chooseExit(const std::string& label, const std::string& name)
    {
        ConfigGui& options = client->optionsMenu->menu;
        tap(KEY_ESCAPE);
        ASSERT_TRUE(options.isOpen());
        advance(10);
        ASSERT_TRUE(select(options.exitButton));
        tap(keyOf(ACTION_JUMP));
        advance(1);
        ASSERT_FALSE(options.exitWindow->hidden);
        ASSERT_TRUE(select(options.exitToMainMenuButton));
        EXPECT_EQ(options.exitToMainMenuButton->label, label);
        step(1, name + "-exit-window");
        tap(keyOf(ACTION_JUMP));
        advance(2);
    }
};

TEST_F(RunEndKeysWindowTest, ALostRunAndALeftRunGoBackToTheCampAndOnToTheTitle)
{
    Stats::setInteger("started_tutorial", 1);
    ASSERT_TRUE(client->titleScreenOpen);

    // A lost run: the knight's fatal fall; the menu key leaves its menu, then the game-over card.
    playToTheFirstFloor("lost");
    knight()->hurtSelf(100000);
    ASSERT_TRUE(advanceUntil([&] { return client->gameEngine->gameOver; }, 120));
    const auto endState = [&] {
        const PlayerMenu& menu = *client->gameEngine->playerMenus[0];
        return menu.opening ? -1 : menu.endState;
    };
    for (int i = 0; i < 40 && client->gameEngine->gameOver; ++i) {
        advanceUntil([&] { return endState() == END_MENU_SHOWN || endState() == END_GAME_OVER; }, 300);
        if (!client->gameEngine->gameOver)
            break;
        if (endState() == END_MENU_SHOWN)
            step(1, "lost-menu");
        if (endState() == END_GAME_OVER)
            step(1, "lost-card");
        hold(keyOf(ACTION_PLAYER_MENU), 2, "lost-start");
        advanceUntil([&] { return !client->gameEngine->gameOver || endState() == END_LEAVING_GAME_OVER; }, 60);
        if (endState() == END_LEAVING_GAME_OVER)
            advanceUntil([&] { return !client->gameEngine->gameOver; }, 1200);
    }
    ASSERT_FALSE(client->gameEngine->gameOver) << "the game-over screen never ended";
    waitsInTheCamp("lost");
    // The player chooses again: the menu key takes the knight back into the caravan, and the panel it then
    // opens makes the character chosen there.
    hold(keyOf(ACTION_PLAYER_MENU), 2, "lost-leave");
    ASSERT_TRUE(advanceUntil([&] { return knight() == nullptr; }, 60)) << "the knight stays";
    ASSERT_TRUE(makeCharacter("lost-again"));
    EXPECT_EQ(knight()->playerClass, client->gameEngine->playerMenus[0]->getPlayerClass());
    chooseExit("Exit to Main Menu", "lost-title");
    ASSERT_TRUE(client->titleScreenOpen) << "the camp's way out leads to the title";
    step(30, "lost-title");

    // A run left for character selection from the first floor.
    playToTheFirstFloor("left");
    chooseExit("Exit to Character Select", "left-select");
    waitsInTheCamp("left");
    chooseExit("Exit to Main Menu", "left-title");
    ASSERT_TRUE(client->titleScreenOpen);
    step(30, "left-title");
}

} // namespace
