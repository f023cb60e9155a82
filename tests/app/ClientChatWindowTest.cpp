// The chat in a running game, by keys through the application object's step: on the first floor Return opens
// the entry line (the rogue's keys move nothing while it is open), Escape ends it without opening the options
// menu, and the step in which Return sends a message moves no keyboard player. Then a message over the rogue's
// head, saved beside the run folder as "chat-bubble-game.png" for a look. Drawn with the generated art of the
// build. Needs a display.
#include "support/FirstFloorKeysFixture.h"
#include "support/WindowPictures.h"

#include "app/Client.h"
#include "app/ClientOptionsMenu.h"
#include "game/GameEngine.h"
#include "input/Input.h"
#include "input/InputBind.h"
#include "player/Player.h"
#include "player/PlayerClass.h"
#include "resources/AssetCatalogue.h"

#include <SFML/Graphics/Image.hpp>
#include <SFML/Window/Keyboard.hpp>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Task = ResourceTask;

class ClientChatWindowTest : public FirstFloorKeysFixture {
protected:
    void SetUp() override
    {
        ClientWindowFixture::SetUp();
        if (IsSkipped())
            return;
        std::vector<AssetTask> tasks = { task(Task::FONT, "Tiny_04b.ttf"), task(Task::FONT, "NotoSansCJKkr-Regular.otf"),
            task(Task::IMAGE_WITH_MASK, "font/font1.png"), task(Task::BITMAP_FONT, "font/font1.png") };
        for (const AssetTask& sheet : AssetCatalogue::classSpriteTasks("classes/rogue/1/"))
            tasks.push_back(sheet);
        ASSERT_NO_FATAL_FAILURE(loadFirstFloorAssets(tasks));
        ASSERT_NO_FATAL_FAILURE(makeKeyboardClient(640, 360));
    }

    // One step and the frame after it (world pass, then GUI pass), as the main loop runs them.
    sf::Image play(int count = 1)
    {
        for (int i = 0; i < count; ++i) {
            client->update();
            target.clear(sf::Color::Black);
            client->drawWorld(target);
            client->drawGui(target, 1.0f);
            target.display();
        }
        return target.getTexture().copyToImage();
    }
    void tap(int key)
    {
        held.set(static_cast<std::size_t>(key));
        play();
        held.reset(static_cast<std::size_t>(key));
        play();
    }
};

TEST_F(ClientChatWindowTest, TheEntryLineTakesTheKeyboardFromTheRogueUntilItEnds)
{
    const std::shared_ptr<Player> rogue = enterFirstFloor(CLASS_ROGUE);
    ASSERT_NE(rogue, nullptr);
    awaitArrival(*rogue, [&] { play(); });
    ASSERT_FALSE(rogue->controlsLocked);
    play(30); // standing

    // Return opens the entry; the rogue's right key moves nothing while it is open.
    tap(sf::Keyboard::Return);
    ASSERT_FALSE(client->chat.chatClosed);
    ASSERT_TRUE(input.textEntryActive);
    const float x = rogue->x;
    held.set(keyOf(ACTION_RIGHT));
    play(10);
    EXPECT_EQ(rogue->x, x);
    held.reset(keyOf(ACTION_RIGHT));

    // Escape ends it, and the options menu stays closed.
    tap(sf::Keyboard::Escape);
    EXPECT_TRUE(client->chat.chatClosed);
    EXPECT_FALSE(client->optionsMenu->menu.isOpen());

    // Typed and sent with Return while the right key is held: that step moves nobody, the next ones do.
    tap(sf::Keyboard::Return);
    ASSERT_FALSE(client->chat.chatClosed);
    for (const char c : std::string("Hi. Ok?"))
        input.insertText(static_cast<unsigned char>(c));
    input.handleTextKey(sf::Keyboard::Return, {}, true);
    held.set(sf::Keyboard::Return);
    held.set(keyOf(ACTION_RIGHT));
    play();
    EXPECT_TRUE(client->chat.chatClosed);
    EXPECT_EQ(client->chat.chatHistory, (std::vector<std::string> { "Hi. Ok?" }));
    EXPECT_EQ(rogue->x, x);
    held.reset(sf::Keyboard::Return);
    play(10);
    EXPECT_GT(rogue->x, x);
    held.reset(keyOf(ACTION_RIGHT));
    play(30);

    // A message of the rogue's slot as the network side hands it on: typed out over his head.
    client->chat.onReceiveChatMessage(0, "Hi. Ok? Ready for the next floor!", client->screenMessages);
    // The box types it out at its rhythm (a letter a step, longer after spaces and stops), then holds it.
    sf::Image shot = play();
    const TextBox* box = client->chat.textBoxes[0].get();
    ASSERT_NE(box, nullptr);
    for (int i = 0; i < 400 && box->typing; ++i)
        shot = play();
    EXPECT_FALSE(box->typing);
    EXPECT_FALSE(box->expired);
    EXPECT_FLOAT_EQ(box->x, rogue->x + rogue->width * 0.5f - box->width * 0.5f);
    EXPECT_FLOAT_EQ(box->y, rogue->y - (box->visibleHeight + 11.0f) + (rogue->crouching ? 6.0f : 0.0f));
    EXPECT_GE(box->lines.size(), 2u);
    EXPECT_TRUE(saveGoldenPicture(shot, "chat-bubble-game.png"));
}

} // namespace
