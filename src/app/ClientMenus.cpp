// What the client does with the menus' requests that start or end a run.
#include "app/ClientMenus.h"

#include "app/Client.h"
#include "app/ClientOptionsMenu.h"
#include "app/OnlineMenu.h"
#include "app/TitleScreenComponent.h"
#include "app/UnlocksMenu.h"
#include "base/Log.h"
#include "game/GameEngine.h"
#include "net/ClientConnection.h"

ControllerScreen controllerScreen(const Client& client)
{
    if (!client.hasFocus)
        return ControllerScreen::NONE;
    if (client.unlocksMenuComponent && static_cast<const UnlocksMenu&>(*client.unlocksMenuComponent).isOpen())
        return ControllerScreen::UNLOCKS;
    if (client.optionsMenu && client.optionsMenu->menu.isOpen())
        return ControllerScreen::OPTIONS;
    if (client.onlineMenu && client.onlineMenu->netMenu.open)
        return ControllerScreen::ONLINE;
    if (client.titleScreenOpen)
        return ControllerScreen::TITLE;
    return ControllerScreen::GAME;
}

void Client::startGameFromTitleScreen()
{
    // The next step's new-game request starts the run (Client::update) and closes the title screen.
    if (!gameEngine)
        gameEngine = std::make_unique<GameEngine>();
    gameEngine->runFinished = true;
    musicChoice.musicState = MusicChoice::NONE;
}

void Client::recordRunOnLeaving(bool onlineMenuOpen)
{
    // A run under way (past character selection, not over, not behind the online menu) is recorded as left.
    if (gameEngine && !gameEngine->gameOver && !gameEngine->victoryRecorded && !onlineMenuOpen
        && !gameEngine->runStarting)
        gameEngine->recordGameStats(false, false);
}

void Client::leaveGameEndedByServer()
{
    const std::string reason = connection->menuMessage;
    connection->menuMessage.clear();
    connection->leftByServer = false;
    LOG(L_CLIENT) << "Back to the title: " << reason;
    if (optionsMenu && optionsMenu->menu.open)
        optionsMenu->menu.toggle();
    titleScreenOpen = true;
    myPlayer.reset();
    drawList.clear();
    stopFluidThread();
    if (gameEngine) {
        gameEngine->setNetworked(false, false);
        gameEngine->setCustomRoomDatabase(nullptr);
        gameEngine->cleanUp();
    }
    if (onlineMenu) {
        onlineMenu->netMenu.connecting = false;
        onlineMenu->netMenu.setOpen(true);
        onlineMenu->netMenu.showMessage(reason);
    }
}

void Client::leaveGameFromOptionsMenu()
{
    ConfigGui& menu = optionsMenu->menu;
    const bool onlineMenuOpen = onlineMenu && onlineMenu->netMenu.open;
    recordRunOnLeaving(onlineMenuOpen);
    if (gameEngine)
        gameEngine->setCustomRoomDatabase(nullptr);
    LOG(L_DEBUG) << "configGui->exitToMainMenu";
    if (menu.open)
        menu.toggle();
    menu.exitToMainMenuRequested = false;

    if (onlineMenuOpen) {
        // Back to the title screen; a connection the online menu made (hosting, or one that gave up) goes too.
        onlineMenu->leave();
        return;
    }
    const bool networked = connection != nullptr || (gameEngine && gameEngine->networked);
    if (networked) {
        titleScreenOpen = true;
        if (connection) {
            if (connection->netState != ClientConnection::CLIENT_DISCONNECTED)
                connection->disconnect();
            deleteHostedServer();
            connection.reset();
        }
        myPlayer.reset();
        if (gameEngine)
            gameEngine->setNetworked(false, false);
        stepEnded = true;
        return;
    }
    // A local game: from the character-selection level back to the title screen, from any other level to a new
    // run at character selection.
    if (onCharacterSelectionLevel() || !gameEngine)
        titleScreenOpen = true;
    else
        gameEngine->runFinished = true;
    drawList.clear();
    stopFluidThread();
    if (gameEngine)
        gameEngine->cleanUp();
    stepEnded = true;
}
