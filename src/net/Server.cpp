// The server's life: construction, start and stop, the thread and its pacing, the game step, new games and
// the Steam game-server callbacks.
#include "net/Server.h"

#include "base/Log.h"
#include "base/Random.h"
#include "base/StaticTables.h"
#include "entity/EntityHandler.h"
#include "game/GameEngine.h"
#include "game/PlayerMenus.h"
#include "input/Input.h"
#include "level/Level.h"
#include "level/RoomDatabase.h"
#include "net/Packets.h"
#include "net/wire/Message.h"
#include "player/Player.h"
#include "platform/SystemServices.h"
#include "resources/ResourceManager.h"

#include <SFML/Network/TcpListener.hpp>
#include <SFML/Network/TcpSocket.hpp>
#include <SFML/Network/UdpSocket.hpp>

#include <algorithm>
#include <chrono>

namespace {

// The server plays no slot itself: no player menu is its own.
constexpr int NO_OWN_SLOT = -1;

} // namespace

// The sum is cut, not only the new time: with 10000 held and a slow pass of 40000, game becomes
// 25000, not 50000. Both caps lie below two units of work, so after a step at most 8334 is left
// and after a network pass at most 25000, never enough for a second one.
void ServerPacing::addTime(int64_t dt)
{
    game = std::min(game + dt, GAME_CAP);
    network = std::min(network + dt, NETWORK_CAP);
}

bool ServerPacing::takeGameStep()
{
    if (game < GAME_STEP)
        return false;
    // The rest stays for the next pass, so the average rate holds: 18000 leaves 1334, not 0.
    game -= GAME_STEP;
    return true;
}

bool ServerPacing::takeNetworkPass()
{
    if (network < NETWORK_PASS)
        return false;
    network -= NETWORK_PASS;
    return true;
}

Server::Server(bool usingSteamValue, ServerAddress address)
    : Server(usingSteamValue, nullptr, address)
{
}

Server::Server(bool usingSteamValue, std::unique_ptr<RoomDatabase> customWorld, ServerAddress address)
    : usingSteam(usingSteamValue)
    , input(std::make_unique<Input>())
    , gameEngine(std::make_unique<GameEngine>())
    , address_(address)
{
    // The game-server callbacks arrive through SteamGameServer::runCallbacks with this server as listener.
    gameEngine->setNetworked(true, false);
    if (customWorld)
        gameEngine->setCustomRoomDatabase(customWorld.release());
    LOG(L_DEBUG) << "Muted Thread ID: " << std::this_thread::get_id();
    Message::buildHuffmanTree();
    for (int32_t i = 0; i < MAX_CLIENTS; ++i) {
        tapSinks_[i].server = this;
        tapSinks_[i].slot = i;
    }
}

Server::~Server()
{
    // Idle and failed servers pass through stop too. The join in it matters most: destroying a
    // std::thread that is still joinable ends the program.
    if (state.load() != STATE_STOPPED)
        stop();
    if (SteamGameServer* gs = SteamGameServers::gameServer()) {
        if (usingSteam) {
            gs->leaveLobby(lobbyId.load());
            gs->enableHeartbeats(false);
            gs->logOff();
            gs->shutdown();
        }
    }
    // Channels hold plain pointers to the TCP sockets: the records go before the connections.
    for (auto& record : clientData)
        record.reset();
    for (auto& record : pendingClientData)
        record.reset();
    pendingTcpSocket_.reset();
    tcpConnections.clear();
}

// Old records are destroyed here, so no server thread may be using them. Callers do this before
// newGame, which walks clientData to send the level.
void Server::makeClientRecords()
{
    for (int32_t i = 0; i < MAX_CLIENTS; ++i) {
        clientData[i] = std::make_unique<ClientData>();
        pendingClientData[i] = std::make_unique<ClientData>();
    }
}

bool Server::prepareStart(const std::string& name)
{
    lobbyOpen = false;
    lobbyName = name.size() > MAX_LOBBY_NAME ? name.substr(0, MAX_LOBBY_NAME) : name;
    if (state.load() == STATE_RUNNING) {
        LOG(L_ERROR) << "Cannot start Server - Already running!";
        return false;
    }
    pendingTcpSocket_.reset();
    // The state says running before anything is bound. A caller whose setup then fails has to set
    // STATE_FAILED itself.
    state = STATE_RUNNING;
    return true;
}

void Server::startInPlace(const std::string& name)
{
    if (!prepareStart(name))
        return;
    makeClientRecords();
    gameEngine->networked = true;
    newGame();
}

// Datagrams and the stream share one port number. Asked for any port, the system picks a free datagram port whose
// stream number may still be taken by another program's connection: then another pick is tried.
bool Server::bindSockets()
{
    constexpr int32_t ANY_PORT_TRIES = 16;
    // A fixed port gets one try, since a second would ask for the same number again.
    const int32_t tries = address_.port == 0 ? ANY_PORT_TRIES : 1;
    for (int32_t attempt = 0; attempt < tries; ++attempt) {
        udpSocket_ = std::make_unique<sf::UdpSocket>();
        tcpListener_ = std::make_unique<sf::TcpListener>();
        if (udpSocket_->bind(address_.port, address_.bindAddress) != sf::Socket::Done) {
            LOG(L_ERROR) << "Server was unable to bind to port " << address_.port;
            portInUse_ = address_.port;
            return false;
        }
        // With port 0 the number is known only after the bind. If the system picks 51000 for
        // datagrams, the listener below has to get 51000 as well.
        boundPort_ = udpSocket_->getLocalPort();
        LOG(L_SERVER) << "Successfully bound to port " << boundPort_;
        udpSocket_->setBlocking(false);
        tcpListener_->setBlocking(false);
        if (tcpListener_->listen(boundPort_, address_.bindAddress) == sf::Socket::Done)
            return true;
        LOG(L_ERROR) << "Server was unable to listen on port " << boundPort_;
        udpSocket_->unbind();
    }
    if (address_.port != 0)
        portInUse_ = address_.port;
    return false;
}

// A failure is only noted while the transport is set up and is handled in one place afterwards,
// with the client records made in both cases. On success the order is records, game, thread:
// newGame goes through the records, and the thread needs everything.
void Server::start(const std::string& name)
{
    if (!prepareStart(name))
        return;
    bool failed = false;

    if (usingSteam) {
        SteamGameServer* gs = SteamGameServers::gameServer();
        if (gs && gs->init(0, STEAM_PORT, DEFAULT_PORT, QUERY_PORT, 1, GAME_VERSION_MAJOR)) {
            LOG(L_SERVER) << "SteamGameServer_Init call succeeded.";
            gs->logOnAnonymous();
            gs->setModDir("tarnvel");
            gs->setProduct("Tarnvel");
            gs->setServerName(lobbyName);
            gs->setGameDescription("Tarnvel's Game Description");
            gs->logOnAnonymous();
            gs->enableHeartbeats(true);
            LOG(L_SERVER) << "Server Steam ID: " << gs->getSteamID();
        } else if (gs) {
            LOG(L_SERVER) << "SteamGameServer_Init call failed\n";
            failed = true;
        } else {
            LOG(L_DEBUG) << "SteamGameServer() interface is invalid(null)";
            failed = true;
        }
    } else {
        failed = !bindSockets();
    }

    makeClientRecords();

    if (failed) {
        LOG(L_ERROR) << "Failed to start Server.";
        if (udpSocket_)
            udpSocket_->unbind();
        if (tcpListener_)
            tcpListener_->close();
        boundPort_ = 0;
        state = STATE_FAILED;
        return;
    }

    gameEngine->networked = true;
    newGame();
    LOG(L_SERVER) << "randInt(): " << randomInt();
    LOG(L_INFO) << "Server: Launching new thread...";
    // Launched last, because no lock guards the game, the records or the sockets: they are
    // finished before the new thread can touch them, and from here on they are its own.
    thread = std::thread([this] { run(); });
    ResourceManager::setServerThreadId(thread.get_id());
}

void Server::startWithoutThread(const std::string& name)
{
    if (!prepareStart(name))
        return;
    makeClientRecords();
    if (!bindSockets()) {
        LOG(L_ERROR) << "Failed to start Server.";
        boundPort_ = 0;
        state = STATE_FAILED;
        return;
    }
    gameEngine->networked = true;
    newGame();
    loopStarted_ = false;
}

void Server::stop()
{
    LOG(L_INFO) << "Attempting to stop server.";
    if (state.load() == STATE_STOPPED) {
        LOG(L_ERROR) << "Cannot stop Server - Already stopped!";
        return;
    }
    const bool wasRunning = state.load() == STATE_RUNNING;
    // Ends the loop in run and also its two waits for Steam, which test the state on every turn.
    state = STATE_STOPPED;
    // The thread uses the sockets until its pass ends: it is joined before they are unbound.
    if (thread.joinable())
        thread.join();
    // Sent after the join, when the server thread no longer uses the channels, and before the
    // sockets go, which the message still needs.
    if (wasRunning)
        announceClosing();
    strangers_.summarise(clock, true);
    ResourceManager::setServerThreadId(std::thread::id());
    if (udpSocket_)
        udpSocket_->unbind();
    if (tcpListener_)
        tcpListener_->close();
}

void Server::run()
{
    seedRandomFromDevice();
    SteamGameServer* gs = usingSteam ? SteamGameServers::gameServer() : nullptr;

    if (usingSteam) {
        int32_t expected = STATE_RUNNING;
        // Changes the state only if it is still running. A plain store could overwrite the
        // STATE_STOPPED of an early stop, which would then wait in join for a loop that doesn't
        // end.
        state.compare_exchange_strong(expected, STATE_CREATING_LOBBY);
        bool lobbyRequested = false;
        while (state.load() == STATE_CREATING_LOBBY) {
            if (gs && !lobbyRequested) {
                gs->createLobby(0, MAX_CLIENTS);
                lobbyRequested = true;
            }
            if (gs)
                gs->runCallbacks(*this);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // onSteamServersConnected sets the flag from within runCallbacks. A failed connection
        // leaves it false, so the wait goes on until a later success or a stop.
        while (!steamLoggedOn.load() && state.load() != STATE_STOPPED) {
            if (gs)
                gs->runCallbacks(*this);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    // Direct mode: start() left the state at 2 already (unless stop() came first).

    setCurrentThreadName("Tarnvel Server");
    std::unique_ptr<ServerWatchdog> watchdog;
    if (watchdogFactory_)
        watchdog = watchdogFactory_("Server Canary", 10);

    // Time spent waiting for Steam doesn't count: the next pass becomes time 0.
    loopStarted_ = false;
    while (state.load() == STATE_RUNNING) {
        if (watchdog)
            watchdog->heartbeat();
        runPass();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    watchdog.reset();
    LOG(L_SERVER) << "STOPPED RUNNING";
}

// Received packets are handled before the game step so that it sees them, and the streams are
// flushed last so that whatever the step and the network pass queued can leave in the same pass.
void Server::runPass()
{
    const int64_t now
        = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
              .count();
    // The first pass only sets the origin: dt and clock are 0 and pacing is empty, so neither a
    // step nor a network pass follows.
    if (!loopStarted_) {
        loopStarted_ = true;
        loopStart_ = now;
        loopPrevious_ = now;
        pacing.clear();
    }
    const int64_t dt = now - loopPrevious_;
    loopPrevious_ = now;
    clock = now - loopStart_;
    pacing.addTime(dt);
    if (SteamGameServer* gs = usingSteam ? SteamGameServers::gameServer() : nullptr)
        gs->runCallbacks(*this);
    receiveNetworkData();
    while (pacing.takeGameStep())
        step();
    while (pacing.takeNetworkPass())
        processNetworkLogic();
    flushStreams();
}

void Server::announceClosing()
{
    // Every client still in the game learns at once that the host has gone, over its reliable line; nothing of
    // the server answers any more.
    for (int32_t i = 0; i < MAX_CLIENTS; ++i) {
        ClientData* record = clientData[i].get();
        if (!record || !record->active)
            continue;
        LOG(L_SERVER) << "Telling client " << i << " that the server is closing.";
        Message message(32);
        message.writeBits(SV_SERVER_CLOSING, 8);
        record->netchan.transmit(message, SEND_RELIABLE, clock);
        // The loop has ended and no longer calls flushStreams, so what the channel queued is
        // pushed out here.
        if (record->netchan.tcpSocket)
            record->netchan.flushStream();
    }
}

void Server::flushStreams()
{
    for (int32_t i = 0; i < MAX_CLIENTS; ++i) {
        ClientData* record = clientData[i].get();
        if (!record || !record->active || !record->netchan.tcpSocket)
            continue;
        if (record->netchan.flushStream())
            continue;
        LOG(L_SERVER) << "Client " << i << "'s stream is broken (" << record->netchan.streamBacklog()
                      << " bytes unsent).";
        disconnect(static_cast<uint8_t>(i), true, false);
    }
}

// Works in a fixed order: a pending new game, the camp rules, exits, then entities, collisions,
// fluids and the level, with the fades last. newGame and loadNextLevel replace the level, so the
// function returns right after either call near its end, where its reference to the old level must
// not be used again.
void Server::step()
{
    GameEngine& engine = *gameEngine;
    engine.step();
    if (engine.newGamePending)
        newGame();
    if (engine.playerCustomizeMenu && engine.playerCustomizeMenu->isStageOpen())
        engine.playerCustomizeMenu->step(*input);

    // An empty slot doesn't count, so with no active client this stays true. One active client
    // without a player makes it false.
    bool allReady = true;
    for (const auto& record : clientData)
        if (record && record->active && !record->player)
            allReady = false;
    // The start camp is left together: not while a client is still choosing its character.
    const bool exitRefused = engine.runStarting && !allReady;
    if (exitRefused)
        cancelStartStageExit();
    // The sides of the start camp are the server's to change: the party goes over when everybody stands at the
    // edge, and comes back to the caravan while a client still chooses its character (its player appears there).
    if (engine.runStarting && engine.currLevel && !engine.fadeOut) {
        if (allReady && engine.campPartyAtEdge) {
            LOG(L_SERVER) << "Server: the party goes to the " << (engine.startCampSide ? "far" : "start")
                          << " side of the camp.";
            engine.switchCampSide();
        } else if (!allReady && !engine.startCampSide) {
            LOG(L_SERVER) << "Server: a client is choosing its character; the party goes back to the start side of "
                             "the camp.";
            engine.switchCampSide();
        }
    }

    if (!engine.currLevel)
        return;
    Level& level = *engine.currLevel;
    if (!exitRefused) {
        for (const std::shared_ptr<Player>& player : engine.players) {
            if (!player)
                continue;
            if (player->disconnected) {
                player->visible = false;
                continue;
            }
            // Without the flag and arrival tests, an exit state carried over from the previous
            // level could end this one at once.
            if (player->intermissionFlag == level.isIntermission && player->isEnteringExit
                && !player->isArrivalPending && !engine.fadeIn) {
                // The first player through an exit takes the party along.
                if (!engine.fadeOut) {
                    if (player->exitKind == 2)
                        engine.branchPending = true;
                    engine.transitionLevel();
                }
                break;
            }
        }
    }

    EntityHandler::step(engine.entities, engine.broadPhaseTree, true);
    // Intermissions and the time after a lost run don't count. At 16666 microseconds a step, 3600
    // steps are about a minute of play.
    if (!engine.inIntermission && !engine.gameOver)
        ++engine.runSteps;
    EntityHandler::collide(engine.entities, engine.broadPhaseTree, {}, false);
    level.settleFluids();
    level.step(nullptr);
    if (level.shakeTime > 0.f)
        level.shakeTime = std::max(0.f, level.shakeTime - 1.f);

    const bool runOver = engine.gameOver || engine.victoryRecorded;
    const bool fadeOutEnded = advanceFades();
    if (fadeOutEnded && runOver) {
        newGame();
        return;
    }
    if (!runOver) {
        if (fadeOutEnded)
            loadNextLevel();
        return;
    }
    // A lost or won run starts again once every client with a player confirmed going on.
    bool everyoneConfirmed = true;
    // Empty slots and clients without a player hold nothing up, so when no active client has a
    // player the restart begins at once. A slot without a menu counts as not confirmed.
    for (size_t i = 0; i < clientData.size(); ++i) {
        const ClientData* record = clientData[i].get();
        if (!record || !record->active || !record->player)
            continue;
        const PlayerMenu* menu = i < engine.playerMenus.size() ? engine.playerMenus[i].get() : nullptr;
        if (!menu || !playerMenuContinueConfirmed(*menu))
            everyoneConfirmed = false;
    }
    if (everyoneConfirmed && !engine.fadeOut) {
        // Only starts the fade. advanceFades reports its end in a later step, and the branch above
        // then calls newGame. The time goes back to 0 because the record may still hold that of an
        // earlier fade.
        engine.fadeOut = true;
        engine.fadeOutRecord.time = 0.f;
    }
}

void Server::cancelStartStageExit()
{
    const GameEngine& engine = *gameEngine;
    for (size_t i = 0; i < engine.players.size(); ++i) {
        const std::shared_ptr<Player>& player = engine.players[i];
        if (!player || !player->isEnteringExit)
            continue;
        if (i < clientData.size() && clientData[i] && clientData[i]->active) {
            Message message(32);
            message.writeBits(SV_CANCEL_EXIT, 8);
            // Unreliable is enough here: step calls this again on each game step while the player
            // still tries to leave, so a lost message is soon followed by another.
            clientData[i]->netchan.transmit(message, SEND_UNRELIABLE, clock);
        }
        return;
    }
}

// Moves each running fade on by one step. fadeOut is cleared in the same call that returns true,
// so the caller sees the end of a fade exactly once.
bool Server::advanceFades()
{
    GameEngine& engine = *gameEngine;
    if (engine.fadeIn) {
        engine.fadeInRecord.advance(1.f);
        if (engine.fadeInRecord.hasEnded()) {
            engine.fadeIn = false;
            // Clearing isArrivalPending, with fadeIn now false, is what lets step accept these
            // players at an exit. A disconnected player made visible here is hidden again when
            // step next passes over it.
            for (const std::shared_ptr<Player>& player : engine.players) {
                if (!player)
                    continue;
                player->isArrivalPending = false;
                player->enteringLevel = false;
                player->visible = true;
            }
        }
    }
    if (!engine.fadeOut)
        return false;
    engine.fadeOutRecord.advance(1.f);
    if (engine.fadeOutRecord.isRunning())
        return false;
    LOG(L_SERVER) << "gameEngine.fadeOut = false";
    engine.fadeOut = false;
    return true;
}

void Server::newGame()
{
    // Cleared first, or step would find the request still standing and start another game.
    gameEngine->newGamePending = false;
    newGameRequested = false;
    // Every slot starts at character creation; the server has no slot of its own.
    if (gameEngine->playerCustomizeMenu)
        gameEngine->playerCustomizeMenu->open(true, NO_OWN_SLOT, false);
    gameEngine->newGame({}, {}, { hardMode });
    forgetLevelChanges();
    for (int32_t i = 0; i < MAX_CLIENTS; ++i) {
        ClientData* record = clientData[i].get();
        if (!record || !record->active)
            continue;
        sendLevelData(i);
        // 0 means no snapshot is acknowledged, so later updates don't build on entities of the old
        // game.
        record->ackedSnapshot = 0;
        // The client has to choose a character again. Until it has a player, step refuses the exit
        // of the start camp.
        record->player.reset();
    }
    updateLobbyData();
}

void Server::loadNextLevel()
{
    LOG(L_SERVER) << "";
    LOG(L_SERVER) << "Server::loadNextLevel";
    LOG(L_SERVER) << "";
    // Leaving the start camp fixes the run's hard mode: the camp's lever decided it.
    if (gameEngine->currLevel && gameEngine->runStarting)
        hardMode = gameEngine->currLevel->hardMode;
    gameEngine->loadNextLevel(nullptr);
    if (!gameEngine->currLevel) {
        LOG(L_DEBUG) << "Server::loadNextLevel() - !currLevel";
        return;
    }
    forgetLevelChanges();
    for (int32_t i = 0; i < MAX_CLIENTS; ++i) {
        ClientData* record = clientData[i].get();
        if (!record || !record->active)
            continue;
        sendLevelData(i);
        // As in newGame the snapshot base is dropped, but the players stay, since the same run
        // goes on.
        record->ackedSnapshot = 0;
        // 40 network passes at 20 a second make about 2 seconds.
        record->levelResendCountdown = LEVEL_RESEND_PASSES;
    }
    updateLobbyData();
}

// Has to run after the level is built and before its data goes to the clients. Called later, it
// would throw away changes that the data already sent doesn't hold.
void Server::forgetLevelChanges()
{
    Level* level = gameEngine->currLevel.get();
    if (!level)
        return;
    // The level data every client gets holds the tiles and the fluid as they are now: what building the level
    // changed is not sent again.
    level->pendingTileChanges.clear();
    level->fluidUpdates.clear();
    level->fluidUpdatesOpen = true;
    if (level->fluidSent.size() == level->fluid.size())
        level->fluidSent = level->fluid;
}

void Server::setHostEndpoint(const sf::IpAddress& address, uint16_t udpPort)
{
    hostAddress_ = address;
    hostPort_ = udpPort;
}

// Steam game-server callbacks.

void Server::onSteamServersConnected()
{
    SteamGameServer* gs = SteamGameServers::gameServer();
    const uint64_t id = gs ? gs->getSteamID() : 0;
    LOG(L_SERVER) << "Server connected to Steam successfully";
    LOG(L_SERVER) << "Updated server_steamid: " << id;
    if (gs)
        gs->setLobbyGameServer(lobbyId.load(), 0, 0, id);
    // Ends the second wait in run, so the game loop begins only after the login.
    steamLoggedOn = true;
    updateLobbyData();
}

void Server::onSteamServersConnectFailure(int32_t result)
{
    LOG(L_SERVER) << "Server failed to connect to Steam: (" << result << ") ";
    if (result == 3) {
        LOG(L_SERVER) << "k_EResultNoConnection, no/failed network connection";
    }
    steamLoggedOn = false;
}

void Server::onSteamServersDisconnected(int32_t result)
{
    LOG(L_SERVER) << "Server got logged out of Steam: " << result;
    // A loop already under way goes on: once it has begun, run looks only at state, not at this
    // flag.
    steamLoggedOn = false;
}

void Server::onPolicyResponse(bool secure)
{
    LOG(L_SERVER) << "Server::onPolicyResponse - " << secure;
}

void Server::onValidateAuthTicketResponse()
{
    LOG(L_SERVER) << "Server::onValidateAuthTicketResponse";
}

void Server::onP2PSessionRequest(uint64_t steamIdRemote)
{
    LOG(L_SERVER) << "onP2PSessionRequest, steamIDRemote: " << steamIdRemote;
    if (SteamGameServer* gs = SteamGameServers::gameServer())
        gs->acceptP2PSessionWithUser(steamIdRemote);
}

void Server::onP2PSessionConnectFail(uint64_t steamIdRemote, int32_t error)
{
    LOG(L_SERVER) << "onP2PSessionConnectFail, steamIDRemote: " << steamIdRemote;
    // Only admission records are searched; those in clientData aren't touched. The walk goes on
    // after a match, so every record with this id is marked. The record itself stays in its slot.
    for (int32_t i = 0; i < MAX_CLIENTS; ++i) {
        ClientData* record = pendingClientData[i].get();
        if (!record || record->steamIDUser != steamIdRemote)
            continue;
        LOG(L_SERVER) << "onP2PSessionConnectFail Removing pendingClientData[" << i << "]: eP2PSessionError " << error;
        record->active = false;
    }
}
