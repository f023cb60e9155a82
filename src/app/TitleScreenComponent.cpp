#include "app/TitleScreenComponent.h"

#include "app/Client.h"
#include "app/ClientOptionsMenu.h"
#include "app/OnlineMenu.h"
#include "app/UnlocksMenu.h"
#include "base/Log.h"
#include "game/GameEngine.h"
#include "input/Config.h"
#include "input/Input.h"
#include "input/InputBind.h"

#include <SFML/Graphics/RenderWindow.hpp>
#include <SFML/Window/Event.hpp>
#include <SFML/Window/Mouse.hpp>

TitleScreenComponent::TitleScreenComponent(Client& client, sf::RenderWindow& window, Input& input, Config& config)
    : menu(&window, input, nullptr, nullptr)
    , client(client)
    , window(window)
    , input(input)
    , config(config)
{
}

void TitleScreenComponent::feedActions(MainMenu& menu, const Input& input)
{
    for (int slot = 0; slot < 4; ++slot) {
        const auto any = [&](bool (Input::*test)(int, int) const) {
            return (input.*test)(ACTION_MELEE, slot) || (input.*test)(ACTION_JUMP, slot)
                || (input.*test)(ACTION_RANGE, slot);
        };
        if (any(&Input::isActionPressed))
            menu.action(true);
        else if (any(&Input::isActionReleased))
            menu.action(false);
        if (input.isActionPressed(ACTION_UP, slot))
            menu.up();
        if (input.isActionPressed(ACTION_DOWN, slot))
            menu.down();
    }
}

void TitleScreenComponent::linkMenus()
{
    menu.configGui = client.optionsMenu ? &client.optionsMenu->menu : nullptr;
    menu.netMenu = client.onlineMenu ? &client.onlineMenu->netMenu : nullptr;
}

bool TitleScreenComponent::reopenWhenBack()
{
    if (menu.netMenu && menu.netMenu->open) {
        menu.stepScene(1.0f);
        onlineMenuWasOpen = true;
        return false;
    }
    if (!client.titleScreenOpen)
        return false;
    // Back from the online menu (the title music plays on) or from a game.
    menu.reset(false, onlineMenuWasOpen);
    onlineMenuWasOpen = false;
    return true;
}

void TitleScreenComponent::update()
{
    linkMenus();
    // A running game has the screen: the title screen stays closed until the Client shows it again.
    if (!client.titleScreenOpen)
        menu.visible = false;
    // The credits have the screen; the title comes back once they have finished.
    if (client.creditsActive())
        return;
    if (!menu.visible && !reopenWhenBack())
        return;
    // Without the window's focus, keys and pads pressed for another window do nothing here.
    menu.inputEnabled = client.hasFocus && !(menu.configGui && menu.configGui->isOpen());
    feedActions(menu, input);
    menu.pointerPixel = client.mousePosition;
    menu.windowSize = window.getSize();
    menu.leftHeld = client.hasFocus && sf::Mouse::isButtonPressed(sf::Mouse::Left);
    menu.rightHeld = client.hasFocus && sf::Mouse::isButtonPressed(sf::Mouse::Right);
    menu.step();

    if (menu.configGui && menu.configGui->creditsRequested) {
        // The credits follow once the title screen has gone dark.
        menu.configGui->creditsRequested = false;
        menu.pendingAction = MainMenu::CREDITS;
        menu.leaving = true;
    }
    if (menu.creditsRequested) {
        // The title screen has gone dark: the credits roll, and the title screen comes back after them.
        menu.creditsRequested = false;
        client.startCreditsFromTitle();
    }
    if (menu.newGameRequested) {
        LOG(L_DEBUG) << "Starting game from Main Menu.";
        client.startGameFromTitleScreen();
    }
}

void TitleScreenComponent::draw(sf::RenderTarget& target, float /*r*/)
{
    if (client.screen() != Client::Screen::TITLE)
        return;
    // Behind the online menu and behind the unlock cards only the scene shows, in daylight: no logo, no
    // buttons, no cursor.
    const bool cardsShown
        = client.unlocksMenuComponent && static_cast<const UnlocksMenu&>(*client.unlocksMenuComponent).isOpen();
    if (menu.visible && !cardsShown)
        menu.draw(target);
    else if (cardsShown || (menu.netMenu && menu.netMenu->open))
        menu.drawScene(target, 1.0f);
}

bool TitleScreenComponent::handleEvent(const sf::Event& event)
{
    if (event.type != sf::Event::MouseButtonPressed && event.type != sf::Event::MouseButtonReleased)
        return false;
    if (!client.titleScreenOpen || !menu.visible || !menu.inputEnabled || (menu.configGui && menu.configGui->isOpen()))
        return false;
    menu.windowSize = window.getSize();
    menu.mouseButton(event.mouseButton.x, event.mouseButton.y, event.type == sf::Event::MouseButtonPressed,
        event.mouseButton.button == sf::Mouse::Left);
    return true;
}

void TitleScreenComponent::resized()
{
    const sf::Vector2u size = window.getSize();
    menu.fitView(size.x, size.y, config.forcePerfectPixelScaling);
}

void TitleScreenComponent::refreshTexts()
{
    menu.buildButtons();
}

void Client::makeTitleScreen()
{
    titleScreen = std::make_shared<TitleScreenComponent>(*this, *window, *input, *config);
    components.add(*titleScreen);
    inputOrder.add(*titleScreen);
}
