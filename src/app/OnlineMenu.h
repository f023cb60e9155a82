#pragma once

#include "app/ClientComponent.h"
#include "net/ClientConnection.h"
#include "net/Server.h"
#include "ui/NetMenu.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class GameEngine;
class RoomDatabase;
class Input;
namespace sf {
class RenderWindow;
} // namespace sf

// The online menu as a component of the Client: while the menu is open it turns the four controller slots'
// actions into the menu's directions and confirms, passes it the mouse buttons, steps it and acts on its
// results (host, connect by address, join a lobby, cancel), and keeps its loading overlay up while the
// connection gets into the game. It also runs Steam's lobby and persona callbacks once per step, open or not.
class OnlineMenu : public ClientComponent {
public:
    // The Client's game, connection and title-screen flag, which the menu's results make and change; window and
    // input (not owned) may be null in tests: the menu then reads no pointer and no actions.
    OnlineMenu(std::unique_ptr<GameEngine>& gameEngine, std::unique_ptr<ClientConnection>& connection,
        bool& titleScreenOpen, sf::RenderWindow* window, Input* input);

    void update() override;
    void draw(sf::RenderTarget& target, float r) override;
    // Mouse-button presses and releases while the menu is open and takes input; true when it took one.
    bool handleEvent(const sf::Event& event) override;
    void resized() override;
    void refreshTexts() override;

    // What the application object does with a result of NetMenu::step (see NetMenuResult).
    void handleResult(int32_t result);
    // Leaves the online menu for the title screen ("Back", or leaving from the options menu over it): the menu
    // closes and a connection it made goes with it (disconnected, a hosted server stopped), so that a later
    // local game is not taken for a networked one.
    void leave();
    // While connecting: the status line, the rejection or kick message, and the end of connecting (the game
    // started: the menu closes; the connection gave up: the menu takes input again).
    void followConnection();
    // Hosting failed on a port in use: "Host Server" now hosts on the next free port, and says which.
    void offerAnotherPort(uint16_t taken);
    static uint16_t freePortAfter(uint16_t taken);
    // The command line joined an address: the menu opens over the title screen and follows that attempt as
    // it follows its own, so the game takes over the screen once the join is in.
    void followCommandLineJoin();
    // Publishes what the player is doing as Steam rich presence ("status" and "lobbyid"), through the connection
    // when there is one; without Steam nothing is set.
    void updateRichPresence();
    // The custom world browser (not owned) that "Custom Level" shows for hosting; null: no custom worlds.
    void setWorldBrowser(CustomWorldPicker* browser);

    NetMenu netMenu;
    // Where a hosted game listens (tests: port 0 on the loopback address).
    ServerAddress hostAddress;
    // The settings of a connection the menu makes (tests: loopback, no address lookups). A server the menu
    // hosts is watched by a "Server Canary" (the watchdog the constructor puts here).
    ClientConnectionSettings connectionSettings;
    // Whether the menu takes the controller slots' actions this step; the Client's answer is that the window
    // has the focus and no options menu or unlock cards lie over the online menu. Null: always (tests).
    std::function<bool()> takesControllers;

private:
    // The actions of the four slots as directions and confirms.
    void handleInput();
    // The title screen's buttons are up (not hidden by the online menu over them).
    bool mainMenuOpen() const;
    // The result of the previous step's NetMenu::step (-100 before the first).
    int32_t previousResult = -100;
    // The status line shown while connecting in connection state netState (1 to 5); empty in any other state,
    // and in state 1 unless the hosted server is still making its Steam lobby.
    static std::string connectionStatusText(int32_t netState, bool hostedServerCreatingLobby);
    // The status line for the connection's state now (see connectionStatusText).
    void showConnectionStatus();
    // Makes the engine and the connection when there are none.
    ClientConnection& ensureConnection();
    // Disconnects and deletes the connection, if there is one; the engine is no longer networked.
    void dropConnection();
    // The world chosen in the browser, read from its file; null (with a message over the menu) when it has no
    // rooms.
    std::unique_ptr<RoomDatabase> loadChosenWorld();

    std::unique_ptr<GameEngine>& gameEngine;
    std::unique_ptr<ClientConnection>& connection;
    bool& titleScreenOpen;
    sf::RenderWindow* window;
    Input* input;
};
