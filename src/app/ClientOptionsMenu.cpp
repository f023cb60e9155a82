#include "app/ClientOptionsMenu.h"

#include "app/Client.h"
#include "app/ClientMenus.h"
#include "app/OnlineMenu.h"
#include "app/UnlocksMenu.h"
#include "base/Log.h"
#include "game/GameEngine.h"
#include "input/Input.h"
#include "net/ClientConnection.h"

#include <SFML/Graphics/RenderWindow.hpp>
#include <SFML/Window/Event.hpp>

#include <algorithm>

namespace {

constexpr int KEY_ESCAPE = 36;
constexpr int SLOT_COUNT = 4;

} // namespace

ClientOptionsMenu::ClientOptionsMenu(Client& client, sf::RenderWindow& window, Config& config, Input& input)
    : menu(&window, config, input)
    , client(client)
    , window(window)
    , input(input)
{
}

sf::Vector2f ClientOptionsMenu::viewSize(unsigned width, unsigned height)
{
    const float w = static_cast<float>(std::max(1u, width));
    const float h = static_cast<float>(std::max(1u, height));
    const float scale = std::min(w / 640.0f, h / 360.0f);
    return { w / scale, h / scale };
}

bool ClientOptionsMenu::pausesGame() const
{
    const bool networked = client.connection != nullptr || (client.gameEngine && client.gameEngine->networked);
    return menu.isOpen() && !networked && client.screen() == Client::Screen::GAME;
}

void ClientOptionsMenu::update()
{
    // Escape and the pause action count only while the window has the focus.
    bool pausePressed = client.hasFocus && input.isKeyPressed(KEY_ESCAPE);
    for (int slot = 0; slot < SLOT_COUNT && client.hasFocus; ++slot)
        pausePressed = pausePressed || input.isActionPressed(ACTION_PAUSE, slot);
    if (pausePressed) {
        if (client.creditsActive()) {
            // The credits take the pause as a fast-forward; the menu stays closed.
            client.fastForwardCredits();
        } else if (input.textEntryActive) {
            // Escape ends the editing of a text field; the pause action is ignored meanwhile.
            if (input.isKeyPressed(KEY_ESCAPE))
                input.setTextInputTarget(nullptr, 0, false);
        } else if (menu.isOpen() && menu.page == 3) {
            // The unlock cards are shown in the menu's place: back to the main page.
            menu.page = 0;
            menu.pageDelay = 10;
        } else if (!menu.backToMainPage()) {
            // The settings and the controls page go back to the main page; the main page closes the menu.
            menu.toggle();
        }
    }

    if (menu.isOpen()) {
        const bool networked = client.connection != nullptr || (client.gameEngine && client.gameEngine->networked);
        // Before the first level the party is still choosing its characters in the start camp.
        const bool beforeFirstLevel = !client.gameEngine || client.onCharacterSelectionLevel();
        const bool onlineMenuOpen = client.onlineMenu && client.onlineMenu->netMenu.open;
        menu.updateExitButtonText(networked, client.titleScreenOpen, onlineMenuOpen, beforeFirstLevel);
        menu.step();
        if (menu.page != 3 && controllerScreen(client) == ControllerScreen::OPTIONS) {
            for (int slot = 0; slot < SLOT_COUNT; ++slot) {
                if (input.isActionPressed(ACTION_LEFT, slot))
                    menu.left();
                if (input.isActionPressed(ACTION_RIGHT, slot))
                    menu.right();
                if (input.isActionPressed(ACTION_UP, slot))
                    menu.up();
                if (input.isActionPressed(ACTION_DOWN, slot))
                    menu.down();
                for (const int action : { ACTION_JUMP, ACTION_MELEE, ACTION_RANGE }) {
                    if (input.isActionPressed(action, slot))
                        menu.activate(true);
                    if (input.isActionReleased(action, slot))
                        menu.activate(false);
                }
            }
        }
    }

    if (menu.exitGameRequested) {
        LOG(L_INFO) << "ClientOptionsMenu::update"
                    << ": exit requested";
        client.quitFromOptionsMenu();
    }
    // ---- The run on the client: leaving a game ----
    if (menu.exitToMainMenuRequested) {
        client.leaveGameFromOptionsMenu();
        return;
    }
    // ---- end of the run block ----
    // The unlocks page shows the unlock cards in the menu's place.
    if (client.unlocksMenuComponent) {
        UnlocksMenu& unlocks = client.unlocksMenu();
        const bool onUnlocksPage = menu.isOpen() && menu.page == 3;
        if (onUnlocksPage && !unlocksShown) {
            // Their back button returns to the main page.
            unlocks.onClosed = [this] {
                menu.page = 0;
                menu.pageDelay = 10;
            };
            unlocks.open();
            unlocksShown = true;
        } else if (!onUnlocksPage && unlocksShown) {
            unlocks.close();
            unlocksShown = false;
        }
    }
    client.paused = pausesGame();
}

void ClientOptionsMenu::draw(sf::RenderTarget& target, float /*r*/)
{
    if (menu.isOpen())
        menu.draw(target, pausesGame());
}

bool ClientOptionsMenu::handleEvent(const sf::Event& event)
{
    if (!menu.isOpen())
        return false;
    if (event.type != sf::Event::MouseButtonPressed && event.type != sf::Event::MouseButtonReleased)
        return false;
    if (menu.page != 3)
        menu.mouseButton(event.type == sf::Event::MouseButtonPressed, event.mouseButton.button == sf::Mouse::Left);
    return true;
}

void ClientOptionsMenu::resized()
{
    const sf::Vector2u size = window.getSize();
    menu.view.setSize(viewSize(size.x, size.y));
    menu.view.setCenter(256.0f, 180.0f);
}

void Client::addOptionsMenu(sf::RenderWindow& window, Input& input, Config& config)
{
    optionsMenu = std::make_shared<ClientOptionsMenu>(*this, window, config, input);
    components.add(*optionsMenu);
    inputOrder.add(*optionsMenu);
}

void ClientOptionsMenu::refreshTexts()
{
    menu.buildPages();
}
