/*
 * Turns typed text into sent messages and received lines into screen lines and boxes over heads.
 * handleInput opens, bounds or ends the entry, and ending it passes through closeEntry, which
 * fills the history that recall walks. In the other direction, receive takes new lines from the
 * connection's log and hands each to onReceiveChatMessage; linesRead and boxLine share the log's
 * numbering. advanceTextBoxes must run before drawTextBoxes for a box to follow its player.
 */
#include "app/ClientChat.h"

#include "input/Input.h"
#include "input/InputBind.h"
#include "net/ClientConnection.h"
#include "player/Player.h"

#include <algorithm>
#include <sstream>

namespace {

constexpr int KEY_RETURN = 58;
constexpr int KEY_UP = 73;
constexpr int KEY_DOWN = 74;
// The newest screen lines stay this long while a text is typed.
constexpr float SCREEN_MESSAGE_LIFE = 240.0f;
// A text box sits this far above the player's head, 6 less while he crouches.
constexpr float TEXT_BOX_LIFT = 11.0f;
constexpr float CROUCH_DROP = 6.0f;

} // namespace

// Both initialisers read the parameter: the member input is declared after chatBox and is not yet
// bound when chatBox is built.
ClientChat::ClientChat(Input& input)
    : chatBox(0.0f, 0.0f, &input, 640.0f)
    , input(input)
{
    chatBox.hidden = true;
}

std::string ClientChat::cutUtf8(const std::string& text, std::size_t maxBytes)
{
    if (text.size() <= maxBytes)
        return text;
    std::size_t cut = maxBytes;
    // Bytes of the form 10xxxxxx continue a character, so the cut moves back to a lead byte. With
    // maxBytes 160 and a three-byte character at bytes 159 to 161, byte 160 is a continuation and
    // 159 bytes are kept.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    return text.substr(0, cut);
}

void ClientChat::handleInput(const InputState& state, const std::function<void(const std::string&)>& send,
    std::vector<ScreenMessage>& screenMessages)
{
    if (state.hasFocus && !state.titleScreenOpen) {
        if (chatClosed) {
            // Not while another field has the keyboard: its own Return is not a chat key; nor over a local
            // player's open dialog, where Return is meant for the dialog.
            const bool opening = input.isActionPressed(ACTION_CHAT, 0) || input.isKeyPressed(KEY_RETURN);
            if (!state.dialogOpen && !state.optionsMenuOpen && opening && !input.textEntryActive) {
                chatClosed = false;
                chatBox.hidden = false;
                chatBox.bindString(&chatMessage);
                chatBox.beginEditing(false);
            }
        } else if (!input.textEntryActive) {
            // The chat is open but text entry has stopped, so the line was submitted or abandoned;
            // closeEntry tells the two apart.
            closeEntry(state.inGame, send);
        } else {
            if (input.isKeyPressed(KEY_UP))
                recall(true);
            else if (input.isKeyPressed(KEY_DOWN))
                recall(false);
            // However much was typed or pasted, the message stays within its bound.
            if (chatMessage.size() > MAX_MESSAGE_BYTES) {
                chatMessage = cutUtf8(chatMessage, MAX_MESSAGE_BYTES);
                // The text has just become shorter, so a cursor position from before the cut may
                // lie past its end.
                input.resetTextCursor();
            }
        }
    }
    chatBox.mouseMove(0, 0); // the caret's pulse

    if (input.textEntryActive) {
        // Taking the smaller count keeps the unsigned subtraction below from wrapping: 9 lines
        // start at index 3, 4 lines at index 0.
        const std::size_t kept = std::min(screenMessages.size(), MAX_SCREEN_MESSAGES);
        for (std::size_t i = screenMessages.size() - kept; i < screenMessages.size(); ++i)
            screenMessages[i].life = SCREEN_MESSAGE_LIFE;
    }
}

void ClientChat::closeEntry(bool inGame, const std::function<void(const std::string&)>& send)
{
    chatBox.endEditing();
    chatBox.editing = false;
    chatBox.hidden = true;
    chatClosed = true;
    if (input.textSubmitted && !chatMessage.empty()) {
        // Cut again here, because the pass that sees the entry ended skips the bound in
        // handleInput. The copy also outlives the clearing of chatMessage below.
        const std::string message = cutUtf8(chatMessage, MAX_MESSAGE_BYTES);
        chatHistory.push_back(message);
        if (chatHistory.size() > MAX_HISTORY)
            chatHistory.erase(chatHistory.begin());
        // Outside a game the message still enters the history but goes nowhere.
        if (inGame && send)
            send(message);
    }
    chatMessage.clear();
    chatHistoryIndex = -1;
}

void ClientChat::recall(bool older)
{
    // An empty history gives -1, so Up leaves the index at -1 and the typed text alone. With three
    // messages, Up selects 2, 1, 0 and stays at 0; Down then goes to 1, 2 and finally an empty
    // line.
    const int32_t last = static_cast<int32_t>(chatHistory.size()) - 1;
    if (older) {
        if (chatHistoryIndex == -1)
            chatHistoryIndex = last;
        else if (chatHistoryIndex > 0)
            --chatHistoryIndex;
        if (chatHistoryIndex >= 0 && chatHistoryIndex <= last)
            chatMessage = chatHistory[static_cast<std::size_t>(chatHistoryIndex)];
    } else {
        if (chatHistoryIndex == -1)
            return;
        if (chatHistoryIndex < last) {
            ++chatHistoryIndex;
            chatMessage = chatHistory[static_cast<std::size_t>(chatHistoryIndex)];
        } else {
            chatMessage.clear();
            chatHistoryIndex = -1;
        }
    }
    input.resetTextCursor();
}

void ClientChat::receive(const ClientConnection& connection, std::vector<ScreenMessage>& screenMessages)
{
    // Lines are numbered from the start of the connection, not by their place in the log. With
    // chatLogStart 40 and 10 lines held, end is 50; a reader at 35 skips to 40, which is log index
    // 0.
    const uint64_t first = connection.chatLogStart;
    const uint64_t end = first + connection.chatLog.size();
    // Another connection, or this one started over (its lines are counted from 0 again).
    if (&connection != source || end < linesRead) {
        source = &connection;
        linesRead = 0;
        // The old numbers mean nothing in the new count. At 0 the emote test below passes over a
        // slot until a new line fills it.
        boxLine.fill(0);
    }
    // Lines the connection let go before they were read are gone.
    linesRead = std::max(linesRead, first);
    for (; linesRead < end; ++linesRead) {
        const auto& [sender, text] = connection.chatLog[static_cast<std::size_t>(linesRead - first)];
        onReceiveChatMessage(sender, text, screenMessages);
        if (sender >= 0 && sender < SLOTS)
            boxLine[static_cast<std::size_t>(sender)] = linesRead + 1;
    }
    for (std::size_t slot = 0; slot < textBoxes.size() && slot < connection.chatLinesAtEmote.size(); ++slot)
        if (textBoxes[slot] && boxLine[slot] != 0 && connection.chatLinesAtEmote[slot] >= boxLine[slot]) {
            textBoxes[slot].reset();
            boxLine[slot] = 0;
        }
}

void ClientChat::onReceiveChatMessage(
    int32_t index, const std::string& message, std::vector<ScreenMessage>& screenMessages)
{
    if (index >= 0 && index < SLOTS)
        textBoxes[static_cast<std::size_t>(index)] = std::make_unique<TextBox>(TEXT_BOX_FONT, message, true);

    // One line goes per message, not per added line, so the list can exceed the limit: 6 held and
    // a message of three lines leave 8.
    if (screenMessages.size() >= MAX_SCREEN_MESSAGES)
        screenMessages.erase(screenMessages.begin());
    std::istringstream lines(message);
    std::string line;
    // The count is tested before getline, so a long message stops without reading a further line.
    // An empty message adds no screen line, though a valid slot still gets its box.
    for (std::size_t added = 0; added < MAX_MESSAGE_LINES && std::getline(lines, line); ++added) {
        ScreenMessage record;
        record.life = SCREEN_MESSAGE_LIFE;
        record.text = line;
        record.player = index;
        record.boxed = false;
        record.alpha = 0.0f;
        // The starting slot is the line's own index at this moment, so lines of one message get
        // successive slots.
        record.slot = static_cast<float>(screenMessages.size());
        screenMessages.push_back(record);
    }
}

void ClientChat::advanceTextBoxes(float r, const std::vector<std::shared_ptr<Player>>& players)
{
    for (std::size_t slot = 0; slot < textBoxes.size(); ++slot) {
        std::unique_ptr<TextBox>& box = textBoxes[slot];
        // Expiry is tested before the update, so a box that expires during this update is still
        // there for this frame's draw.
        if (box && box->expired)
            box.reset();
        if (!box || slot >= players.size() || !players[slot])
            continue;
        const Player& player = *players[slot];
        // Updated before it is placed, since the position uses the box's size. A player at y 200
        // with 20 units revealed puts the box at 169, or 175 while crouching.
        box->update(r);
        box->x = player.x + player.width * 0.5f - box->width * 0.5f;
        box->y = player.y - (box->visibleHeight + TEXT_BOX_LIFT) + (player.crouching ? CROUCH_DROP : 0.0f);
    }
}

void ClientChat::drawTextBoxes(sf::RenderTarget& target, const std::vector<std::shared_ptr<Player>>& players)
{
    for (std::size_t slot = 0; slot < textBoxes.size(); ++slot)
        if (textBoxes[slot] && slot < players.size() && players[slot])
            textBoxes[slot]->draw(target);
}
