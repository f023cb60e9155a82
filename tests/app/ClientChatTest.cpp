// The client's chat without a window: the entry's steps in the input pass (open, send, recall, end, bounds) with
// the keys and typed characters the main loop hands the Input, and chat between the players of a hosted game
// over real sockets on this machine (a message arrives, the sender's slot gets its text box).
#include "app/ClientChat.h"
#include "net/ClientWorld.h"

#include "game/GameEngine.h"
#include "input/Input.h"
#include "net/ClientConnection.h"
#include "net/Packets.h"
#include "net/Server.h"
#include "player/Player.h"
#include "support/LocalClient.h"

#include <SFML/System/Clock.hpp>
#include <SFML/System/Sleep.hpp>
#include <SFML/Window/Keyboard.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <bitset>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

class ClientChatTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        input.setKeyboardSource([this](int key) { return key >= 0 && key < KEY_CODE_COUNT && held.test(key); });
        input.createBuiltInProfiles();
        state.hasFocus = true;
        state.inGame = true;
    }

    // One step of the input pass with the keys held now.
    void step()
    {
        input.update();
        chat.handleInput(
            state, [this](const std::string& message) { sent.push_back(message); }, screenMessages);
    }
    // A key pressed for one step, then released for one.
    void tap(int key)
    {
        held.set(static_cast<size_t>(key));
        step();
        held.reset(static_cast<size_t>(key));
        step();
    }
    // What the main loop does with the window's events while a text entry runs.
    void type(const std::string& text)
    {
        for (const char c : text)
            input.insertText(static_cast<unsigned char>(c));
    }
    void typeCodePoint(uint32_t c, int times)
    {
        for (int i = 0; i < times; ++i)
            input.insertText(c);
    }
    // Return as the main loop hands it to the entry, and as the keyboard reads it.
    void submit()
    {
        input.handleTextKey(sf::Keyboard::Return, {}, true);
        tap(sf::Keyboard::Return);
    }
    void say(const std::string& text)
    {
        tap(sf::Keyboard::Return);
        type(text);
        submit();
    }

    Input input;
    std::bitset<KEY_CODE_COUNT> held;
    ClientChat chat { input };
    ClientChat::InputState state;
    std::vector<std::string> sent;
    std::vector<ScreenMessage> screenMessages;
};

TEST_F(ClientChatTest, ReturnOpensTheEntryAndSendsTheMessageWhichUpRecallsAndDownLeaves)
{
    tap(sf::Keyboard::Return);
    EXPECT_FALSE(chat.chatClosed);
    EXPECT_FALSE(chat.chatBox.hidden);
    EXPECT_TRUE(input.textEntryActive);
    EXPECT_EQ(input.textTarget, &chat.chatMessage);

    type("hello");
    input.handleTextKey(sf::Keyboard::Return, {}, true);
    held.set(sf::Keyboard::Return);
    step();
    // Sent, kept, and the entry closed; the same Return does not open it again, nor does holding it.
    EXPECT_EQ(sent, (std::vector<std::string> { "hello" }));
    EXPECT_EQ(chat.chatHistory, (std::vector<std::string> { "hello" }));
    EXPECT_TRUE(chat.chatClosed);
    EXPECT_TRUE(chat.chatBox.hidden);
    EXPECT_TRUE(chat.chatMessage.empty());
    EXPECT_TRUE(input.textJustEnded); // the players' step that follows skips the keyboard player
    step();
    EXPECT_TRUE(chat.chatClosed);
    held.reset(sf::Keyboard::Return);
    step();

    say("again");
    tap(sf::Keyboard::Return);
    tap(sf::Keyboard::Up);
    EXPECT_EQ(chat.chatMessage, "again");
    EXPECT_EQ(input.textCursor, 5);
    tap(sf::Keyboard::Up);
    tap(sf::Keyboard::Up); // at the oldest it stays
    EXPECT_EQ(chat.chatMessage, "hello");
    EXPECT_EQ(chat.chatHistoryIndex, 0);
    tap(sf::Keyboard::Down);
    EXPECT_EQ(chat.chatMessage, "again");
    tap(sf::Keyboard::Down); // past the newest: an empty line, recall ends
    EXPECT_TRUE(chat.chatMessage.empty());
    EXPECT_EQ(chat.chatHistoryIndex, -1);
}

TEST_F(ClientChatTest, AnEntryEndedWithoutReturnSendsNothingAndOutsideTheGameNothingIsSent)
{
    tap(sf::Keyboard::Return);
    type("never mind");
    // Escape: the options menu ends the running entry in its step, and opens nothing.
    input.setTextInputTarget(nullptr, 0, false);
    step();
    EXPECT_TRUE(chat.chatClosed);
    EXPECT_TRUE(chat.chatHistory.empty());
    EXPECT_TRUE(chat.chatMessage.empty());

    state.inGame = false;
    say("offline");
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(chat.chatHistory, (std::vector<std::string> { "offline" }));

    // No chat over the title screen or the options menu, nor without the focus.
    const ClientChat::InputState inGame = state;
    for (int which = 0; which < 3; ++which) {
        state = inGame;
        state.titleScreenOpen = which == 0;
        state.optionsMenuOpen = which == 1;
        state.hasFocus = which != 2;
        tap(sf::Keyboard::Return);
        EXPECT_TRUE(chat.chatClosed) << which;
    }
    // Nor over a local player's open dialog: Return there is the dialog's.
    state = inGame;
    state.inGame = false;
    state.dialogOpen = true;
    tap(sf::Keyboard::Return);
    EXPECT_TRUE(chat.chatClosed);
}

TEST_F(ClientChatTest, TheMessageAndTheHistoryAreBounded)
{
    // A long message is cut while it is typed, at a character boundary (3 bytes each here).
    tap(sf::Keyboard::Return);
    typeCodePoint(0x20AC, 100);
    step();
    EXPECT_EQ(chat.chatMessage.size(), ClientChat::MAX_MESSAGE_BYTES / 3 * 3);
    EXPECT_EQ(input.textCursor, static_cast<int32_t>(chat.chatMessage.size()));
    // Typed past the bound and sent within one step: what goes out is cut all the same.
    type(std::string(500, 'x'));
    submit();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_LE(sent[0].size(), ClientChat::MAX_MESSAGE_BYTES);

    for (size_t i = 0; i < ClientChat::MAX_HISTORY + 5; ++i)
        say("line " + std::to_string(i));
    EXPECT_EQ(chat.chatHistory.size(), ClientChat::MAX_HISTORY);
    EXPECT_EQ(chat.chatHistory.front(), "line 5");
}

TEST_F(ClientChatTest, WhileTypingTheNewestSixScreenLinesStay)
{
    for (int i = 0; i < 8; ++i) {
        ScreenMessage line;
        line.life = 10.0f;
        screenMessages.push_back(line);
    }
    tap(sf::Keyboard::Return);
    for (size_t i = 0; i < screenMessages.size(); ++i)
        EXPECT_FLOAT_EQ(screenMessages[i].life, i < 2 ? 10.0f : 240.0f) << i;
}

// ---- Chat between the players of a hosted game ----

constexpr int64_t STEP = 16667;

// A server on 127.0.0.1 with a port the system chose: the host's own game joins it as a client, like the other
// player's.
struct Party {
    Server server { false, ServerAddress { 0, sf::IpAddress::LocalHost } };
    std::vector<std::unique_ptr<GameEngine>> engines;
    std::vector<std::unique_ptr<ClientConnection>> clients;

    Party() { server.startWithoutThread("Chat Test"); }

    ClientConnection& add()
    {
        engines.push_back(std::make_unique<GameEngine>());
        clients.push_back(std::make_unique<ClientConnection>(*engines.back(), localClientSettings(server.getPort())));
        return *clients.back();
    }
    bool pumpUntil(const std::function<bool()>& done)
    {
        sf::Clock clock;
        while (clock.getElapsedTime() < sf::seconds(10.0f)) {
            if (done())
                return true;
            server.runPass();
            for (const auto& c : clients)
                c->update(STEP);
            sf::sleep(sf::milliseconds(1));
        }
        return done();
    }
    bool join(ClientConnection& c)
    {
        c.joinByAddress(sf::IpAddress::LocalHost);
        return pumpUntil([&] { return c.netState == ClientConnection::CLIENT_IN_GAME; });
    }
};

TEST_F(ClientChatTest, AMessageTypedOnOneGameAppearsOverTheSendersHeadOnTheOther)
{
    Party party;
    ClientConnection& host = party.add();
    ClientConnection& guest = party.add();
    ASSERT_TRUE(party.join(host));
    ASSERT_TRUE(party.join(guest));
    ASSERT_NE(guest.myPlayerIndex, host.myPlayerIndex);

    // The host's side reads its connection each update, as the client does.
    Input hostInput;
    ClientChat hostChat(hostInput);
    std::vector<ScreenMessage> hostScreen;
    hostChat.receive(host, hostScreen); // the server's greetings: lines, but nobody's box
    for (const auto& box : hostChat.textBoxes)
        EXPECT_EQ(box.get(), nullptr);

    // The guest types a message longer than a chat message may be and sends it.
    tap(sf::Keyboard::Return);
    type("Hi. Ok? " + std::string(300, 'z'));
    input.handleTextKey(sf::Keyboard::Return, {}, true);
    input.update();
    chat.handleInput(
        state, [&](const std::string& message) { guest.sendChatMessage(message); }, screenMessages);
    const std::string expected = "Hi. Ok? " + std::string(ClientChat::MAX_MESSAGE_BYTES - 8, 'z');

    ASSERT_TRUE(party.pumpUntil([&] {
        hostChat.receive(host, hostScreen);
        return hostChat.textBoxes[guest.myPlayerIndex] != nullptr;
    }));
    const TextBox& box = *hostChat.textBoxes[guest.myPlayerIndex];
    EXPECT_EQ(box.text.toAnsiString(), expected);
    EXPECT_EQ(box.fontName, "font/font1.png");
    EXPECT_TRUE(box.tightSpacing);
    EXPECT_EQ(hostChat.textBoxes[host.myPlayerIndex].get(), nullptr);
    // One screen line, under the sender's name; never more than six lines are kept.
    EXPECT_LE(hostScreen.size(), ClientChat::MAX_SCREEN_MESSAGES);
    const auto line = std::find_if(
        hostScreen.begin(), hostScreen.end(), [&](const ScreenMessage& m) { return m.text == expected; });
    ASSERT_NE(line, hostScreen.end());
    EXPECT_EQ(line->player, guest.myPlayerIndex);
    EXPECT_FALSE(line->boxed);

    // Read once: a second pass over the same connection adds nothing; a new message replaces the box.
    TextBox* first = hostChat.textBoxes[guest.myPlayerIndex].get();
    hostChat.receive(host, hostScreen);
    EXPECT_EQ(hostChat.textBoxes[guest.myPlayerIndex].get(), first);
    guest.sendChatMessage("second");
    ASSERT_TRUE(party.pumpUntil([&] {
        hostChat.receive(host, hostScreen);
        return hostChat.textBoxes[guest.myPlayerIndex]->text.toAnsiString() == "second";
    }));
}

// An emote of a player takes that player's text box away, as the client reads its connection: a line from
// before the emote loses its box, one from after it keeps it, whatever reads come between.
class ClientChatEmoteTest : public ClientWorld {
protected:
    void say(int32_t sender, const std::string& text)
    {
        deliver(serverMessage(SV_CHAT_MESSAGE, [&](Message& m) {
            m.writeBits(sender, 32);
            m.writeString(text);
        }));
    }
    void emote(int32_t owner)
    {
        deliver(serverMessage(SV_PLAYER_EMOTE, [&](Message& m) {
            m.writeBits(owner, 8);
            m.writeBits(3, 8);
        }));
    }
    void read() { chat.receive(*client, screen); }

    Input input;
    ClientChat chat { input };
    std::vector<ScreenMessage> screen;
};

TEST_F(ClientChatEmoteTest, AnEmoteTakesAwayTheBoxOfTheLineBeforeIt)
{
    ASSERT_TRUE(arrivePlayer(1, 40));
    ASSERT_TRUE(arrivePlayer(2, 41));
    const auto box = [&](int slot) { return chat.textBoxes[static_cast<size_t>(slot)].get(); };

    // Read between: the box comes, then goes with the emote; the other player's box stays.
    say(1, "hello");
    say(2, "hi");
    read();
    ASSERT_NE(box(1), nullptr);
    emote(1);
    read();
    EXPECT_EQ(box(1), nullptr);
    EXPECT_NE(box(2), nullptr);

    // In one read: a line after the emote keeps its box; an emote after the line takes it.
    emote(1);
    say(1, "after");
    read();
    ASSERT_NE(box(1), nullptr);
    EXPECT_EQ(box(1)->text.toAnsiString(), "after");
    say(2, "again");
    emote(2);
    read();
    EXPECT_EQ(box(2), nullptr);
    EXPECT_NE(box(1), nullptr);

    // An emote of a slot without a player changes nothing.
    say(3, "nobody here");
    emote(3);
    read();
    EXPECT_NE(box(3), nullptr);
}

} // namespace
