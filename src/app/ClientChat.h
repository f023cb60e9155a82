#pragma once

#include "app/ClientGui.h"
#include "ui/TextBox.h"
#include "ui/WidgetText.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class ClientConnection;
class Input;
class Player;
namespace sf {
class RenderTarget;
}

// The chat of the Client: the entry line a player types a message into (opened by the chat action of the first
// controller or by Return, sent by Return, recalled from the history with Up and Down, ended by Escape), and the
// text boxes over the players' heads that show each message received, one per player slot.
//
// The Client drives it from its input pass (handleInput), after each update of the network side (receive) and
// from its GUI pass (advanceTextBoxes, drawTextBoxes, the entry line's draw). Main thread only.
class ClientChat {
public:
    // A typed message keeps at most this many bytes (cut at a character boundary): a few lines of a text box,
    // far below what one network string carries (2047 bytes) and what the server relays.
    static constexpr std::size_t MAX_MESSAGE_BYTES = 160;
    // The history keeps the latest messages sent only.
    static constexpr std::size_t MAX_HISTORY = 50;
    // Screen lines: before a message's lines are added the oldest goes while this many or more are held; and
    // one message adds at most MAX_MESSAGE_LINES lines (the server's own texts may have many).
    static constexpr std::size_t MAX_SCREEN_MESSAGES = 6;
    static constexpr std::size_t MAX_MESSAGE_LINES = 32;
    // Player slots that own a text box.
    static constexpr int32_t SLOTS = 4;
    // The bitmap font that measures a text box.
    static constexpr const char* TEXT_BOX_FONT = "font/font1.png";

    explicit ClientChat(Input& input);

    // What the input pass knows of the step.
    struct InputState {
        bool hasFocus = false;
        bool titleScreenOpen = false;
        bool optionsMenuOpen = false;
        // The engine is networked and the connection is in the game: a message typed is sent.
        bool inGame = false;
        // In a local game a player's save-point dialog is open: Return there is the dialog's, and the chat line
        // does not open over it.
        bool dialogOpen = false;
    };
    // The chat's part of the input pass (only with the focus and the title screen closed): opens the entry, ends
    // it (a submitted message enters the history and is sent through send when in the game), or recalls older
    // and newer messages. Then, while any text entry runs, the newest MAX_SCREEN_MESSAGES screen lines are kept
    // alive.
    void handleInput(const InputState& state, const std::function<void(const std::string&)>& send,
        std::vector<ScreenMessage>& screenMessages);

    // Takes the chat lines the connection received since the last call (each once; a new connection, or one that
    // started over, is read from its first line) and shows each (see onReceiveChatMessage). A slot's text box
    // goes when its player emoted after the line that made it.
    void receive(const ClientConnection& connection, std::vector<ScreenMessage>& screenMessages);
    // A message of player slot index (or of the server, any other index): a valid slot gets a new text box in
    // place of its old one; the message's lines go to the screen lines.
    void onReceiveChatMessage(int32_t index, const std::string& message, std::vector<ScreenMessage>& screenMessages);

    // Each frame, with the frame fraction r: a box that expired in the previous frame is deleted; every box whose
    // slot holds a player advances and is placed centred over the player, above his head by its revealed height
    // (6 units lower while he crouches).
    void advanceTextBoxes(float r, const std::vector<std::shared_ptr<Player>>& players);
    // Draws the boxes whose slot holds a player (the target's view is the world view).
    void drawTextBoxes(sf::RenderTarget& target, const std::vector<std::shared_ptr<Player>>& players);

    // The first maxBytes of a UTF-8 text, cut at the start of a character.
    static std::string cutUtf8(const std::string& text, std::size_t maxBytes);

    // The entry line at the top of the GUI view, 640 wide, bound to chatMessage while typing; hidden while closed.
    GuiTextBox chatBox;
    // No message is being typed.
    bool chatClosed = true;
    std::string chatMessage;
    // The messages this player sent, oldest first, for recall with Up and Down.
    std::vector<std::string> chatHistory;
    // The recall position; -1 when not recalling.
    int32_t chatHistoryIndex = -1;
    // The text box over each player slot's head; null when none.
    std::array<std::unique_ptr<TextBox>, SLOTS> textBoxes;

private:
    // Ends the entry: a submitted message is kept and sent.
    void closeEntry(bool inGame, const std::function<void(const std::string&)>& send);
    void recall(bool older);

    Input& input;
    // The connection read last and how many of its chat lines were taken (counted as its chatLogStart counts).
    const ClientConnection* source = nullptr;
    uint64_t linesRead = 0;
    // Per slot: the line (counted as linesRead counts, plus 1) whose message made the slot's text box; 0 for none.
    std::array<uint64_t, SLOTS> boxLine {};
};
