/*
 * Turns controller and mouse input into NetMenu calls, acts on the result code of each step, and
 * follows the connection until the game takes the screen. While the menu is open, update keeps a
 * fixed order: flags to the connection, input, NetMenu::step, handleResult, then followConnection.
 * The engine, the connection and the title-screen flag are references to the Client's own, so
 * whatever is made, dropped or changed here shows there at once. netMenu.connecting marks an
 * attempt under way: handleResult or followCommandLineJoin sets it, and followConnection, leave or
 * a cancel clears it.
 */
#include "app/OnlineMenu.h"

#include "app/Canary.h"
#include "app/Client.h"
#include "app/ClientMenus.h"

#include "base/Log.h"
#include "base/Translation.h"
#include "game/GameEngine.h"
#include "input/Input.h"
#include "input/InputBind.h"
#include "level/RoomDatabase.h"
#include "platform/Steam.h"

#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Network/TcpListener.hpp>
#include <SFML/Network/UdpSocket.hpp>
#include <SFML/Graphics/RenderWindow.hpp>
#include <SFML/Window/Event.hpp>

namespace {

// The hosted server's loop watched as the main loop is: a Canary beaten once per pass.
class CanaryServerWatchdog : public ServerWatchdog {
public:
    CanaryServerWatchdog(const std::string& name, int seconds)
        : canary(name, seconds)
    {
    }
    void heartbeat() override { canary.heartbeat(); }

private:
    Canary canary;
};

} // namespace

OnlineMenu::OnlineMenu(std::unique_ptr<GameEngine>& gameEngine, std::unique_ptr<ClientConnection>& connection,
    bool& titleScreenOpen, sf::RenderWindow* window, Input* input)
    : netMenu(window, input, nullptr)
    , gameEngine(gameEngine)
    , connection(connection)
    , titleScreenOpen(titleScreenOpen)
    , window(window)
    , input(input)
{
    // Captures nothing, so the factory can be copied into the settings of another connection, as
    // hosting does in handleResult.
    connectionSettings.serverWatchdog = [](const std::string& name, int seconds) -> std::unique_ptr<ServerWatchdog> {
        return std::make_unique<CanaryServerWatchdog>(name, seconds);
    };
}

void OnlineMenu::update()
{
    // Steam's answers to the menu and its rows arrive here, on the main thread.
    SteamLobbies::runCallbacks();
    // Comes before the early return below, so the connection also learns that the menu has closed.
    if (connection) {
        connection->netMenuOpen = netMenu.open;
        connection->mainMenuOpen = mainMenuOpen();
    }
    if (!netMenu.open)
        return;
    handleInput();
    const int32_t result = netMenu.step();
    // May close the menu or drop the connection, which is why open and connecting are read afresh
    // before followConnection.
    handleResult(result);
    if (netMenu.open && netMenu.connecting)
        followConnection();
    // Steam friends see what the menu is about whenever its answer changes.
    if (result != previousResult && Steam::friends())
        updateRichPresence();
    // Compared only after handleResult, so the presence already reflects a connection this result
    // made or dropped. A result that lasts one step publishes twice: when it comes, and when the
    // next step returns something else.
    previousResult = result;
}

bool OnlineMenu::mainMenuOpen() const
{
    // The title screen hides its buttons while the online menu lies over it.
    return titleScreenOpen && !netMenu.open;
}

void OnlineMenu::updateRichPresence()
{
    // The flags are copied again because handleResult may have closed the menu or made this
    // connection since update copied them.
    if (connection) {
        connection->netMenuOpen = netMenu.open;
        connection->mainMenuOpen = mainMenuOpen();
        connection->updateRichPresence();
        return;
    }
    // No connection: nothing is being joined or hosted and the game is not networked.
    SteamFriends* friends = Steam::friends();
    if (!friends)
        return;
    if (netMenu.open)
        friends->setRichPresence("status", "Browsing Games");
    else
        friends->setRichPresence("status", mainMenuOpen() ? "Main Menu" : "Playing Offline");
    friends->setRichPresence("lobbyid", "");
}

void OnlineMenu::handleInput()
{
    if (!input || input->textEntryActive || netMenu.inputDelay > 0 || netMenu.ugcBrowserActive)
        return;
    if (takesControllers && !takesControllers())
        return;
    for (int slot = 0; slot < 4; ++slot) {
        // The controller list may hold fewer than four entries, so the index is checked before it
        // is used. Only the held-down case needs an enabled controller; fresh presses are read for
        // all four slots.
        const bool enabled = static_cast<size_t>(slot) < input->controllers.size() && input->controllers[slot].enabled;
        // Passes false for a fresh press and true while the action is held. A press wins over a
        // hold, so a slot moves at most once per direction in a step.
        const auto direction = [&](int action, void (NetMenu::*move)(bool)) {
            if (input->isActionPressed(action, slot))
                (netMenu.*move)(false);
            else if (enabled && input->isActionDown(action, slot))
                (netMenu.*move)(true);
        };
        direction(ACTION_UP, &NetMenu::up);
        direction(ACTION_DOWN, &NetMenu::down);
        direction(ACTION_LEFT, &NetMenu::left);
        direction(ACTION_RIGHT, &NetMenu::right);
        for (const int action : { ACTION_JUMP, ACTION_MELEE, ACTION_RANGE }) {
            if (input->isActionPressed(action, slot))
                netMenu.action(true);
            else if (input->isActionReleased(action, slot))
                netMenu.action(false);
        }
    }
}

// The engine has to exist first, because the connection is built on a reference to it. A
// connection that already exists is reused with the settings it was made with, so callers copy
// over those that must match the menu's.
ClientConnection& OnlineMenu::ensureConnection()
{
    if (!gameEngine)
        gameEngine = std::make_unique<GameEngine>();
    if (!connection)
        connection = std::make_unique<ClientConnection>(*gameEngine, connectionSettings);
    // Set here and not left to the next update, because the callers start hosting or joining on
    // this connection at once.
    connection->netMenuOpen = true;
    return *connection;
}

// Leaves the engine in place, so ensureConnection can build the next connection on it. Does
// nothing when there is no connection.
void OnlineMenu::dropConnection()
{
    if (!connection)
        return;
    connection->disconnect();
    connection.reset();
}

// Tries at most the 64 ports after the taken one: 5000 gives 5001 to 5064, while 65530 stops at
// 65535. The counter is 32 bits wide because a 16-bit one would wrap to 0 after 65535 and never
// end the loop on that bound.
uint16_t OnlineMenu::freePortAfter(uint16_t taken)
{
    // The game's datagrams and its stream share the number: both have to be free.
    for (uint32_t port = static_cast<uint32_t>(taken) + 1; port <= 65535 && port <= taken + 64u; ++port) {
        // Both sockets close at the end of each pass, so the port returned is not held by this
        // probe.
        sf::UdpSocket datagrams;
        sf::TcpListener stream;
        if (datagrams.bind(static_cast<uint16_t>(port)) == sf::Socket::Done
            && stream.listen(static_cast<uint16_t>(port)) == sf::Socket::Done)
            return static_cast<uint16_t>(port);
    }
    // 0 stands for no free port in the range; offerAnotherPort then leaves the menu and the host
    // address as they are.
    return 0;
}

void OnlineMenu::offerAnotherPort(uint16_t taken)
{
    const uint16_t port = freePortAfter(taken);
    if (port == 0)
        return;
    LOG(L_CLIENT) << "Port " << taken << " is in use; the menu offers port " << port;
    // Hosting reads the port from hostAddress, so it has to change together with the one the menu
    // shows.
    hostAddress.port = port;
    netMenu.offerHostPort(port);
}

void OnlineMenu::leave()
{
    netMenu.connecting = false;
    netMenu.setOpen(false);
    titleScreenOpen = true;
    dropConnection();
}

void OnlineMenu::handleResult(int32_t result)
{
    switch (result) {
    case NET_MENU_NOTHING:
        return;
    case NET_MENU_BACK:
        leave();
        return;
    case NET_MENU_HOST_STEAM:
    case NET_MENU_HOST_DIRECT: {
        const bool steam = result == NET_MENU_HOST_STEAM;
        LOG(L_CLIENT) << (steam ? "=======================c======================"
                                : "=============================================");
        LOG(L_CLIENT) << (steam ? "Creating Server (using Steam)" : "Creating Server (Direct IP)");
        LOG(L_CLIENT) << "=============================================";
        std::unique_ptr<RoomDatabase> customWorld;
        if (netMenu.customWorldChosen) {
            // Loaded before ensureConnection, so a world that fails to load leaves no new
            // connection behind and connecting unset.
            customWorld = loadChosenWorld();
            if (!customWorld)
                return;
        }
        ClientConnection& client = ensureConnection();
        client.menuUsesSteam = steam;
        // The hosted server's watchdog comes from the menu's settings: a connection the command line made was
        // given none.
        client.settings.serverWatchdog = connectionSettings.serverWatchdog;
        // The fourth argument is true for a lobby that is not private. The world passes to the
        // connection here, and customWorld is empty afterwards; it is null all along when no
        // custom world was chosen.
        client.hostGame(steam, hostAddress, netMenu.lobbyName, !netMenu.privateLobbyChosen(), std::move(customWorld));
        // Makes update call followConnection later in this same step, so a failure known at once
        // is shown without delay.
        netMenu.connecting = true;
        showConnectionStatus();
        return;
    }
    case NET_MENU_CONNECT_ADDRESS: {
        ClientConnection& client = ensureConnection();
        // The port typed after the address, else the menu's own.
        client.settings.serverPort = netMenu.serverPort != 0 ? netMenu.serverPort : connectionSettings.serverPort;
        client.joinByAddress(netMenu.serverAddress);
        netMenu.connecting = true;
        showConnectionStatus();
        return;
    }
    case NET_MENU_JOIN_LOBBY: {
        LOG(L_CLIENT) << "";
        LOG(L_CLIENT) << "Attempting to Join a Lobby...";
        LOG(L_CLIENT) << "";
        // Checked before ensureConnection, so a bad id makes no engine or connection.
        if (!LobbyData::isLobbyId(netMenu.lobbyId)) {
            LOG(L_WARNING) << "OnlineMenu::handleResult"
                           << ": not a lobby: " << netMenu.lobbyId;
            return;
        }
        ClientConnection& client = ensureConnection();
        client.menuUsesSteam = true;
        client.menuLobbyToJoin = netMenu.lobbyId;
        // When the attempt cannot start, connecting stays unset and the status line is left alone.
        if (!client.initiateLobbyConnection(netMenu.lobbyId))
            return;
        netMenu.connecting = true;
        showConnectionStatus();
        return;
    }
    case NET_MENU_CANCEL:
        // The attempt is given up whole: the next one makes a new connection.
        dropConnection();
        netMenu.connecting = false;
        return;
    case 2:
        // Not one the menu gives; like 0 it asks for nothing.
        return;
    default:
        LOG(L_CLIENT) << "Unknown netMenu return value.";
        return;
    }
}

std::string OnlineMenu::connectionStatusText(int32_t netState, bool hostedServerCreatingLobby)
{
    switch (netState) {
    case ClientConnection::CLIENT_WAITING_FOR_SERVER:
        // Only a hosted Steam server still making its lobby has something to say here.
        return hostedServerCreatingLobby ? translateInContext("Online menu", "Creating Steam Lobby...") : std::string();
    case ClientConnection::CLIENT_INITIALIZING:
        return translateInContext("Online menu", "Initializing...");
    case ClientConnection::CLIENT_CONNECTING_LOBBY:
        return translateInContext("Online menu", "Connecting to Steam Lobby...");
    case ClientConnection::CLIENT_CONNECTING_STEAM_SERVER:
        return translateInContext("Online menu", "Connecting to Steam Game Server...");
    case ClientConnection::CLIENT_CONNECTING_IP:
        return translateInContext("Online menu", "Connecting to IP...");
    default:
        return std::string();
    }
}

void OnlineMenu::showConnectionStatus()
{
    if (!connection)
        return;
    // There is no hosted server when joining someone else's game, so the pointer is tested before
    // its state is read.
    const bool creatingLobby
        = connection->hostedServer && connection->hostedServer->getState() == Server::STATE_CREATING_LOBBY;
    netMenu.statusText = connectionStatusText(connection->netState, creatingLobby);
}

std::unique_ptr<RoomDatabase> OnlineMenu::loadChosenWorld()
{
    // No browser and no selection both give an empty path, which ends in the same refusal as a
    // world without rooms.
    const std::string path = netMenu.ugcBrowser ? netMenu.ugcBrowser->selectedWorldPath() : std::string();
    std::unique_ptr<RoomDatabase> world;
    if (!path.empty())
        world = std::make_unique<RoomDatabase>(false, path);
    // A world without rooms gives the server no floor to start on: it is not hosted.
    if (!world || world->getRoomCount() == 0) {
        LOG(L_ERROR) << "OnlineMenu::handleResult"
                     << ": the custom world \"" << path << "\" has no rooms; not hosting it.";
        netMenu.showMessage(translateInContext("Online menu", "The custom world could not be loaded."));
        return nullptr;
    }
    return world;
}

// The pointer is kept and read again when hosting, so the browser must outlive that use or be
// replaced with null first.
void OnlineMenu::setWorldBrowser(CustomWorldPicker* browser)
{
    netMenu.ugcBrowser = browser;
}

// Expects the join to have been started already. Without a connection, the next update that
// reaches followConnection just clears connecting again.
void OnlineMenu::followCommandLineJoin()
{
    if (!netMenu.open)
        netMenu.setOpen(true);
    netMenu.connecting = true;
    showConnectionStatus();
    if (connection)
        connection->netMenuOpen = true;
}

void OnlineMenu::followConnection()
{
    if (!connection) {
        netMenu.connecting = false;
        return;
    }
    // Handled ahead of the state below, so a message that arrives together with a disconnect is
    // still shown. Clearing it keeps the timer from being restarted on each step.
    if (!connection->menuMessage.empty()) {
        netMenu.messageText = connection->menuMessage;
        netMenu.messageTimer = 300;
        connection->menuMessage.clear();
    }
    if (connection->hostPortInUse != 0) {
        offerAnotherPort(connection->hostPortInUse);
        // Zeroed so that the search for a free port runs once per failure and not on each step.
        connection->hostPortInUse = 0;
    }
    switch (connection->netState) {
    // The menu stays open and the connection object remains, so the next attempt reuses it through
    // ensureConnection.
    case ClientConnection::CLIENT_DISCONNECTED:
        netMenu.connecting = false;
        break;
    case ClientConnection::CLIENT_IN_GAME:
        // The game starts: the menu and the title screen give way to it.
        netMenu.connecting = false;
        netMenu.setOpen(false);
        titleScreenOpen = false;
        break;
    default:
        // Connecting: the status line says how far the attempt has got.
        showConnectionStatus();
        break;
    }
}

void OnlineMenu::draw(sf::RenderTarget& target, float)
{
    if (!netMenu.open)
        return;
    // A copy, since getView returns a reference to the view that the menu's drawing may replace.
    // Restoring it keeps the menu's view from affecting what is drawn next.
    const sf::View previous = target.getView();
    netMenu.draw(target);
    target.setView(previous);
}

bool OnlineMenu::handleEvent(const sf::Event& event)
{
    if (!netMenu.open || netMenu.inputDelay > 0 || netMenu.ugcBrowserActive)
        return false;
    // Has to come before event.mouseButton is read: sf::Event is a union, and that member is valid
    // only for these types.
    if (event.type != sf::Event::MouseButtonPressed && event.type != sf::Event::MouseButtonReleased)
        return false;
    sf::Vector2f point(static_cast<float>(event.mouseButton.x), static_cast<float>(event.mouseButton.y));
    // Turns window pixels into the menu's own coordinates. With a view 800 units wide, starting at
    // 0 and filling a 1600-pixel window, pixel 401 becomes 200.5 and is passed on as 200. Without
    // a window the pixel position is used as it is.
    if (window)
        point = window->mapPixelToCoords(sf::Vector2i(event.mouseButton.x, event.mouseButton.y), netMenu.view);
    netMenu.mouseButton(static_cast<int>(point.x), static_cast<int>(point.y),
        event.type == sf::Event::MouseButtonPressed, event.mouseButton.button == sf::Mouse::Left);
    return true;
}

void OnlineMenu::resized()
{
    netMenu.updateView();
}

void OnlineMenu::refreshTexts()
{
    netMenu.buildButtons();
}

void Client::attachOnlineMenu()
{
    // The window and input pointers are copied, so both must be set before this runs; the engine,
    // connection and title flag are followed by reference, so the menu must not be used after the
    // Client is gone.
    onlineMenu = std::make_shared<OnlineMenu>(gameEngine, connection, titleScreenOpen, window, input);
    // Asked afresh on each step that reads input, so a change of focus or a menu laid over this
    // one takes effect at once.
    onlineMenu->takesControllers = [this] { return controllerScreen(*this) == ControllerScreen::ONLINE; };
    components.add(*onlineMenu);
    inputOrder.add(*onlineMenu);
}
