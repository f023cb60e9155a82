/*
 * Connects the progression cards to the client's step and draw passes. attach supplies the window
 * and the controllers and installs the pointer callback; update then feeds input and steps the
 * cards, and draw renders them in the client's GUI view. The flag menuOpen links the passes: open
 * and close set it, and the cards' own step can clear it.
 */
#include "app/UnlocksMenu.h"

#include "app/Client.h"
#include "input/Input.h"

#include <SFML/Graphics/RenderWindow.hpp>
#include <SFML/Window/Mouse.hpp>

UnlocksMenu::UnlocksMenu(Client& client)
    : client(client)
{
}

void UnlocksMenu::attach(sf::RenderWindow& newWindow, Input& newInput)
{
    window = &newWindow;
    input = &newInput;
    gui.pointer = [this] {
        ProgressionPointer pointer;
        pointer.pixel = this->client.mousePosition;
        // isButtonPressed reads the mouse itself, not this window's events, so without the focus
        // test clicks in other windows would count.
        pointer.leftDown = this->client.hasFocus && sf::Mouse::isButtonPressed(sf::Mouse::Left);
        return pointer;
    };
}

std::unique_ptr<ClientComponent> Client::makeUnlocksMenu(Client& client, sf::RenderWindow& window, Input& input)
{
    auto menu = std::make_unique<UnlocksMenu>(client);
    menu->attach(window, input);
    return menu;
}

UnlocksMenu& Client::unlocksMenu()
{
    return static_cast<UnlocksMenu&>(*unlocksMenuComponent);
}

void UnlocksMenu::open()
{
    menuOpen = true;
}

void UnlocksMenu::close()
{
    menuOpen = false;
}

void UnlocksMenu::update()
{
    if (menuOpen && input && client.hasFocus)
        gui.handleInput(*input);
    if (!window)
        return;
    sf::View view = client.guiView;
    const bool wasOpen = menuOpen;
    menuOpen = gui.step(*window, view, menuOpen);
    // wasOpen is read just before the step, so a close called between two updates does not fire
    // onClosed.
    if (wasOpen && !menuOpen && onClosed)
        onClosed();
}

void UnlocksMenu::draw(sf::RenderTarget& target, float /*r*/)
{
    if (!menuOpen)
        return;
    target.setView(client.guiView);
    gui.draw(target);
}

void UnlocksMenu::refreshTexts()
{
    gui.rebuildTexts();
}
