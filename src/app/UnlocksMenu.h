#pragma once

#include "app/ClientComponent.h"
#include "ui/ProgressionGui.h"

#include <functional>

class Client;
class Input;
namespace sf {
class RenderWindow;
} // namespace sf

// The unlocks menu as a part of the Client: steps the cards in every step (so the banner's cards of the
// game-over screen age and go too), feeds them the controllers and the pointer while the menu is open and draws
// them over the GUI pass. The options menu's unlocks page opens it; it closes by its back button or by close.
class UnlocksMenu : public ClientComponent {
public:
    explicit UnlocksMenu(Client& client);

    // Hands over the window (the pointer's position and button) and the controllers; until then the menu
    // steps without input.
    void attach(sf::RenderWindow& window, Input& input);

    // Shows the cards from the next step on; the page and the sort order stay as the last opening left them.
    void open();
    // Hides them; the cards go at the next step.
    void close();
    bool isOpen() const { return menuOpen; }
    // Called once in the step in which the menu closed by itself (its back button), so that the menu that
    // opened it can take over again.
    std::function<void()> onClosed;

    void update() override;
    void draw(sf::RenderTarget& target, float r) override;
    void refreshTexts() override;

    ProgressionGui gui;

private:
    Client& client;
    sf::RenderWindow* window = nullptr;
    Input* input = nullptr;
    bool menuOpen = false;
};
