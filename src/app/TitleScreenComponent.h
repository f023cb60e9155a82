#pragma once

#include "app/ClientComponent.h"
#include "ui/MainMenu.h"

class Client;
class Config;
class Input;
namespace sf {
class RenderWindow;
} // namespace sf

// The title screen as a component of the Client: it steps the MainMenu while it is visible, hands it the
// actions of the four controller slots, the pointer and the mouse buttons, draws it in the title picture's
// place, fits its view to the window, rebuilds its captions after a language change, and acts on its
// requests (a new game starts through Client::newGame). Its input is off while the options menu is open or
// closing; behind the online menu its scene keeps moving and is drawn in full daylight.
class TitleScreenComponent : public ClientComponent {
public:
    TitleScreenComponent(Client& client, sf::RenderWindow& window, Input& input, Config& config);

    void update() override;
    void draw(sf::RenderTarget& target, float r) override;
    // Mouse buttons while the title screen is visible and takes input; true when it took the event.
    bool handleEvent(const sf::Event& event) override;
    void resized() override;
    void refreshTexts() override;

    // The input pass of one step over the four controller slots: melee, jump or range pressed confirm (released:
    // the confirm's release), up and down pressed move the selection.
    static void feedActions(MainMenu& menu, const Input& input);

    MainMenu menu;

private:
    // Points the title screen at the Client's options and online menus (made after it).
    void linkMenus();
    // While the title screen is closed: keeps its scene moving behind the online menu, and reopens it once the
    // Client shows the title again (kept music when coming back from the online menu). False while it stays closed.
    bool reopenWhenBack();

    bool onlineMenuWasOpen = false;
    Client& client;
    sf::RenderWindow& window;
    Input& input;
    Config& config;
};
