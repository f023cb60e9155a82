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
    connectionSettings.serverWatchdog = [](const std::string& name, int seconds) -> std::unique_ptr<ServerWatchdog> {
        return std::make_unique<CanaryServerWatchdog>(name, seconds);
    };
}

void OnlineMenu::update()
{
    // Steam's answers to the menu and its rows arrive here, on the main thread.
    SteamLobbies::runCallbacks();
    if (connection)
        connection->netMenuOpen = netMenu.open;
    if (!netMenu.open)
        return;
    handleInput();
    handleResult(netMenu.step());
    if (netMenu.open && netMenu.connecting)
        followConnection();
}

void OnlineMenu::handleInput()
{
    if (!input || input->textEntryActive || netMenu.inputDelay > 0 || netMenu.ugcBrowserActive)
        return;
    if (takesControllers && !takesControllers())
        return;
    for (int slot = 0; slot < 4; ++slot) {
        const bool enabled = static_cast<size_t>(slot) < input->controllers.size() && input->controllers[slot].enabled;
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

ClientConnection& OnlineMenu::ensureConnection()
{
    if (!gameEngine)
        gameEngine = std::make_unique<GameEngine>();
    if (!connection)
        connection = std::make_unique<ClientConnection>(*gameEngine, connectionSettings);
    connection->netMenuOpen = true;
    return *connection;
}

void OnlineMenu::dropConnection()
{
    if (!connection)
        return;
    connection->disconnect();
    connection.reset();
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
        LOG(L_INFO) << (steam ? "Creating Server (using Steam)" : "Creating Server (Direct IP)");
        std::unique_ptr<RoomDatabase> customWorld;
        if (netMenu.customWorldChosen) {
            customWorld = loadChosenWorld();
            if (!customWorld)
                return;
        }
        ClientConnection& client = ensureConnection();
        client.menuUsesSteam = steam;
        // A connection the command line made has no watchdog for a server of its own yet.
        client.settings.serverWatchdog = connectionSettings.serverWatchdog;
        client.hostGame(steam, hostAddress, netMenu.lobbyName, !netMenu.privateLobbyChosen(), std::move(customWorld));
        netMenu.connecting = true;
        netMenu.statusText = translateInContext("Online menu", "Starting the server");
        return;
    }
    case NET_MENU_CONNECT_ADDRESS:
        ensureConnection().joinByAddress(netMenu.serverAddress);
        netMenu.connecting = true;
        netMenu.statusText = translateInContext("Online menu", "Connecting to the address");
        return;
    case NET_MENU_JOIN_LOBBY: {
        LOG(L_INFO) << "Attempting to Join a Lobby...";
        if (!LobbyData::isLobbyId(netMenu.lobbyId)) {
            LOG(L_WARNING) << "OnlineMenu::handleResult"
                           << ": not a lobby: " << netMenu.lobbyId;
            return;
        }
        ClientConnection& client = ensureConnection();
        client.menuUsesSteam = true;
        client.menuLobbyToJoin = netMenu.lobbyId;
        if (!client.initiateLobbyConnection(netMenu.lobbyId))
            return;
        netMenu.connecting = true;
        netMenu.statusText = translateInContext("Online menu", "Joining the lobby");
        return;
    }
    case NET_MENU_CANCEL:
        // The attempt is given up whole: the next one makes a new connection.
        dropConnection();
        netMenu.connecting = false;
        return;
    default:
        LOG(L_WARNING) << "Unknown netMenu return value.";
        return;
    }
}

std::unique_ptr<RoomDatabase> OnlineMenu::loadChosenWorld()
{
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

void OnlineMenu::setWorldBrowser(CustomWorldPicker* browser)
{
    netMenu.ugcBrowser = browser;
}

void OnlineMenu::followCommandLineJoin()
{
    if (!netMenu.open)
        netMenu.setOpen(true);
    netMenu.connecting = true;
    netMenu.statusText = translateInContext("Online menu", "Connecting to the address");
    if (connection)
        connection->netMenuOpen = true;
}

void OnlineMenu::followConnection()
{
    if (!connection) {
        netMenu.connecting = false;
        return;
    }
    if (!connection->menuMessage.empty()) {
        netMenu.messageText = connection->menuMessage;
        netMenu.messageTimer = 300;
        connection->menuMessage.clear();
    }
    switch (connection->netState) {
    case ClientConnection::CLIENT_DISCONNECTED:
        netMenu.connecting = false;
        break;
    case ClientConnection::CLIENT_IN_GAME:
        // The game starts: the menu and the title screen give way to it.
        netMenu.connecting = false;
        netMenu.setOpen(false);
        titleScreenOpen = false;
        break;
    case ClientConnection::CLIENT_WAITING_FOR_SERVER:
        netMenu.statusText = translateInContext("Online menu", "Starting the server");
        break;
    default:
        break;
    }
}

void OnlineMenu::draw(sf::RenderTarget& target, float)
{
    if (!netMenu.open)
        return;
    const sf::View previous = target.getView();
    netMenu.draw(target);
    target.setView(previous);
}

bool OnlineMenu::handleEvent(const sf::Event& event)
{
    if (!netMenu.open || netMenu.inputDelay > 0 || netMenu.ugcBrowserActive)
        return false;
    if (event.type != sf::Event::MouseButtonPressed && event.type != sf::Event::MouseButtonReleased)
        return false;
    sf::Vector2f point(static_cast<float>(event.mouseButton.x), static_cast<float>(event.mouseButton.y));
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
    onlineMenu = std::make_shared<OnlineMenu>(gameEngine, connection, titleScreenOpen, window, input);
    onlineMenu->takesControllers = [this] { return controllerScreen(*this) == ControllerScreen::ONLINE; };
    components.add(*onlineMenu);
    inputOrder.add(*onlineMenu);
}
