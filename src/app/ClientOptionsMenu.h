#pragma once

#include "app/ClientComponent.h"
#include "ui/ConfigGui.h"

class Client;
class Config;
class Input;
namespace sf {
class RenderWindow;
}

// The options and pause menu as a part of the Client. Each step it turns the pause action of any controller
// slot (or Escape) into ConfigGui::toggle, and while the menu is open or closing it feeds it the exit captions,
// the step, the directions and confirm actions of all four slots, and acts on its requests: leaving the game
// closes the window, leaving to the title screen ends the running game. A local game is paused while the
// menu is open or closing. Mouse buttons go to the menu first while it is open.
class ClientOptionsMenu : public ClientComponent {
public:
    ClientOptionsMenu(Client& client, sf::RenderWindow& window, Config& config, Input& input);

    void update() override;
    void draw(sf::RenderTarget& target, float r) override;
    bool handleEvent(const sf::Event& event) override;
    // The menu's view: centred on (256, 180), at least 640 x 360 units visible.
    void resized() override;
    void refreshTexts() override;

    // The view size resized gives for a window of width x height pixels.
    static sf::Vector2f viewSize(unsigned width, unsigned height);

    ConfigGui menu;

private:
    // The game is not networked and the menu is showing over it.
    bool pausesGame() const;

    Client& client;
    sf::RenderWindow& window;
    Input& input;
    // The unlock cards were opened for the unlocks page (and are closed when the menu leaves it).
    bool unlocksShown = false;
};
