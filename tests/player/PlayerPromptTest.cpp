// The button prompt over a player: what the player stands at decides the button it shows once the player has
// stood there for a moment, and the button is named from the player's own bindings, which the engine hands to
// the label with the player's input.
#include "game/GameEngine.h"
#include "input/Input.h"
#include "input/InputBind.h"
#include "input/InputGlyph.h"
#include "items/InventoryFixture.h"
#include "level/EntityLocation.h"
#include "level/Room.h"
#include "objects/Chest.h"
#include "objects/HoverText.h"
#include "progression/Stats.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr std::int32_t DAGGER = 45;
constexpr int KEY_W = 22;
constexpr int KEY_UP = 73;
constexpr int KEY_DOWN = 74;

const std::vector<std::string> ROOM = {
    "####################",
    "#..................#",
    "#..................#",
    "#..................#",
    "#..................#",
    "#..................#",
    "#..................#",
    "####################",
};

class PlayerPromptTest : public InventoryFixture {
protected:
    // A kind as a room record makes it, at the player's feet.
    std::shared_ptr<Entity> fromRoom(EntityType type, const char* name, std::int32_t chestType = -1)
    {
        const float px = player->x;
        const float py = player->y + player->height - 9.f;
        EntityLocation record(name, px, py);
        if (chestType >= 0)
            record.variables.emplace_back("chestType", chestType);
        return Room::createEntity(px, py, type, entities, level.get(), record);
    }
    HoverText& prompt() { return *player->hoverText; }

    // Routes the input to the player as the game does; it outlives the room (it goes after the fixture's end).
    std::unique_ptr<GameEngine> engine;
};

TEST_F(PlayerPromptTest, WhatThePlayerStandsAtDecidesTheButtonShownAfterAMoment)
{
    struct Case {
        const char* what;
        std::function<void()> make;
        const char* code; // "" for no prompt
    };
    const Case cases[] = {
        { "a chest opens with up", [&] { fromRoom(EntityType::CHEST, "Chest", CHEST_COMMON); }, "@UP" },
        { "a locked chest without a key shows nothing", [&] { fromRoom(EntityType::CHEST, "Chest", CHEST_BOSS); }, "" },
        { "an item is picked up with down", [&] { place(DAGGER, player->x, player->y); }, "@DO" },
        { "a bonfire is lit with interact", [&] { fromRoom(EntityType::BONFIRE, "Bonfire"); }, "@EX" },
        { "a sign is read with interact", [&] { fromRoom(EntityType::SIGN, "Sign"); }, "@EX" },
        { "nothing at hand", [] {}, "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh room and player for each case.
        release();
        players.clear();
        makeLevel(ROOM);
        player = emptyPlayer();
        ASSERT_NE(player->hoverText, nullptr) << "every player in a drawn level carries its prompt";
        c.make();
        // Landing and standing still: the prompt waits for more than 40 steps of it.
        passes(30);
        ASSERT_TRUE(player->onGround);
        EXPECT_EQ(prompt().alpha, 0.f);
        passes(30);
        if (*c.code == '\0') {
            EXPECT_EQ(prompt().showTimer, 0);
            EXPECT_EQ(prompt().alpha, 0.f);
            continue;
        }
        EXPECT_EQ(prompt().text, c.code);
        EXPECT_GT(prompt().showTimer, 0);
        EXPECT_GT(prompt().alpha, 0.f);
        // It floats over the head, with the player's own controls.
        EXPECT_EQ(prompt().playerIndex, player->playerIndex);
        EXPECT_FLOAT_EQ(prompt().y, player->y - 18.f);
    }
}

// The engine gives the label the input that drives the player; its button is the key bound to the action, and a
// binding changed in the player's bindings file changes it.
TEST_F(PlayerPromptTest, TheButtonIsTheKeyTheActionIsBoundTo)
{
    fromRoom(EntityType::CHEST, "Chest", CHEST_COMMON);
    place(DAGGER, player->x + 40.f, player->y);
    Stats::reset();
    Stats::buildUnlockTable();
    engine = std::make_unique<GameEngine>();
    engine->players.assign(4, nullptr);
    engine->players[0] = player;
    engine->attachPlayerMenu(0);
    engine->runStarting = false;
    // The player's bindings as the game starts them: no bindings file yet, the built-in binds.
    Input input;
    input.load();
    input.controllers[0].enabled = true;
    engine->handlePlayerInput(input, 0, 0);
    ASSERT_EQ(prompt().input, &input);
    passes(60);
    ASSERT_EQ(prompt().text, "@UP");

    const auto shownKey = [&] {
        const std::int32_t action = HoverText::buttonAction(prompt().text[1], prompt().text[2]);
        const InputGlyph* glyph = prompt().input->getControllerButtonSprite(prompt().playerIndex, action, false);
        return glyph ? glyph->getFrame() : -1;
    };
    EXPECT_EQ(shownKey(), KEY_UP) << "the keyboard sheet's frame is the key code";

    std::filesystem::create_directories("config");
    std::ofstream("config/input.ini") << "[Controller 0]\nenabled=true\nup=[0] | [+1] | W\ndown=[1] | [-1] | Down\n";
    ASSERT_TRUE(input.load());
    EXPECT_EQ(shownKey(), KEY_W);
    EXPECT_EQ(input.getBindText(0, ACTION_UP, false), "W");

    // Walking right, by the input as the engine routes it, to the item: down, as bound.
    InputController& keys = input.controllers[0];
    for (int i = 0; i < 200 && prompt().text != "@DO"; ++i) {
        keys.previousActions = keys.currentActions;
        keys.currentActions.reset();
        if (player->itemsInReach.empty())
            keys.currentActions.set(ACTION_RIGHT);
        engine->handlePlayerInput(input, 0, 0);
        passes(1);
    }
    EXPECT_EQ(prompt().text, "@DO");
    EXPECT_EQ(shownKey(), KEY_DOWN);
}

} // namespace
