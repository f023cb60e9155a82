// The client's input pass: the Input's update, the players of a running game and the chat; and the mouse buttons,
// which go to the first open menu.
#include "app/Client.h"

#include "app/ClientOptionsMenu.h"
#include "app/CreditsScene.h"
#include "app/OnlineMenu.h"
#include "app/UnlocksMenu.h"
#include "editors/LevelEditor.h"
#include "game/GameEngine.h"
#include "input/Input.h"
#include "net/ClientConnection.h"
#include "objects/LoadSavePoint.h"
#include "player/Player.h"

#include <SFML/Window/Event.hpp>

namespace {
constexpr int CONTROLLER_SLOTS = 4;
} // namespace

std::vector<std::pair<int, int>> Client::routePlayerInput(const InputRouting& routing)
{
    std::vector<std::pair<int, int>> routes;
    if (routing.menuHasInput || routing.paused)
        return routes;
    for (int slot = 0; slot < routing.slotCount; ++slot) {
        if (routing.networked) {
            if (slot == routing.myPlayerIndex)
                routes.emplace_back(slot, 0);
        } else if (slot < CONTROLLER_SLOTS) {
            routes.emplace_back(slot, slot);
        }
    }
    return routes;
}

void Client::handleInput()
{
    input->update();
    if (hasFocus)
        handleDebugInput();
    if (frameStepMode && !frameStepRequested && hasFocus) {
        // Single steps: only the debug keys (among them the one that requests a step) were read.
        return;
    }
    if (!gameEngine)
        return;
    // ---- The level editor and the custom world browser ----
    handleLevelEditorKey();
    if (levelEditorActive())
        return;
    // ---- end of the level editor and custom world browser block ----
    GameEngine& engine = *gameEngine;
    // A networked client in the game reports every update's input with its player's state before the update.
    ClientConnection::InputFrame frame = connection ? connection->beginInputFrame() : ClientConnection::InputFrame {};
    if (hasFocus) {
        InputRouting routing;
        routing.menuHasInput = (unlocksMenuComponent && unlocksMenu().isOpen())
            || (optionsMenu && optionsMenu->menu.isOpen()) || (onlineMenu && onlineMenu->netMenu.open)
            || titleScreenOpen || creditsActive();
        routing.paused = paused;
        routing.networked = engine.networked;
        routing.myPlayerIndex = myPlayerIndex;
        routing.slotCount = static_cast<int>(engine.players.size());
        for (const auto& [playerSlot, controllerSlot] : routePlayerInput(routing)) {
            const bool pad = static_cast<size_t>(controllerSlot) < input->controllers.size()
                && input->controllers[static_cast<size_t>(controllerSlot)].useJoystick;
            if (pad || (!input->textEntryActive && !input->textJustEnded)) {
                engine.handlePlayerInput(*input, playerSlot, controllerSlot);
                frame.inputApplied = true;
            } else {
                // A keyboard player ignores the step in which Return closed a text entry.
                input->textJustEnded = false;
            }
        }
    }
    // Focused or not: the frame carries the first controller's actions.
    if (connection && engine.networked) {
        frame.actionMask = input->getActionMask();
        connection->queueInputFrame(frame);
    }
    // The pause key is the options menu's (ClientOptionsMenu::update): Escape there also ends a chat message
    // being typed, without opening the menu. The chat, only while the title screen is closed: a message goes to
    // the server only when the engine is networked and the connection is in the game.
    ClientChat::InputState chatState;
    chatState.hasFocus = hasFocus;
    chatState.titleScreenOpen = titleScreenOpen;
    chatState.optionsMenuOpen = optionsMenu && optionsMenu->menu.isOpen();
    chatState.inGame = engine.networked && connection && connection->netState == ClientConnection::CLIENT_IN_GAME;
    if (!engine.networked)
        engine.forEachPlayer([&](unsigned, std::shared_ptr<Player> player) {
            if (player)
                if (const auto point = player->touchedSavePoint(); point && point->activated())
                    chatState.dialogOpen = true;
            return true;
        });
    chat.handleInput(
        chatState,
        [this](const std::string& message) {
            if (connection)
                connection->sendChatMessage(message);
        },
        screenMessages);
    hud.menuFlag = (engine.anyPlayerMenuOpen() || paused || engine.inIntermission) && !engine.runStarting;
}

void Client::handleMouseButton(int button, int x, int y, bool pressed)
{
    sf::Event event {};
    event.type = pressed ? sf::Event::MouseButtonPressed : sf::Event::MouseButtonReleased;
    event.mouseButton.button = static_cast<sf::Mouse::Button>(button);
    event.mouseButton.x = x;
    event.mouseButton.y = y;
    // An open room editor has the mouse before anything else.
    if (levelEditorActive()) {
        editorsTakeMouse(button, x, y, pressed);
        return;
    }
    // The first open menu takes it: the credits scene, the options menu, the online menu, the other editors, then
    // the title screen.
    if (credits && credits->handleEvent(event))
        return;
    if (optionsMenu && optionsMenu->handleEvent(event))
        return;
    if (onlineMenu && onlineMenu->handleEvent(event))
        return;
    // ---- The editors ----
    if (editorsTakeMouse(button, x, y, pressed))
        return;
    // ---- end of the editors block ----
    inputOrder.handleEvent(event);
}
