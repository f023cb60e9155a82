/*
 * Takes a client from hosting or joining a game, through the handshake, to playing on the server.
 * update() advances the clocks and, in a networked game, runs updateNetwork(), which first reads
 * what has arrived and then does the work of the current netState. A join by address goes from
 * CLIENT_INITIALIZING through CLIENT_CONNECTING_IP to CLIENT_IN_GAME; hosting waits for the own
 * server first, and Steam goes by way of a lobby. Datagrams and stream frames share one reading
 * loop and reach their handlers through dispatchMessage(). One countdown paces whole attempts and
 * another the repeats of a handshake message, while disconnect() returns everything to the
 * unconnected state.
 */
#include "net/ClientConnection.h"

#include "base/Log.h"
#include "base/Translation.h"
#include "combat/CombatText.h"
#include "entity/StatusEffect.h"
#include "game/GameEngine.h"
#include "level/Level.h"
#include "level/RoomDatabase.h"
#include "net/GameEventWire.h"
#include "net/Packets.h"
#include "net/Server.h"
#include "net/wire/Message.h"
#include "platform/Steam.h"
#include "player/ChaosEffect.h"
#include "player/Player.h"

#include <SFML/Network/Http.hpp>
#include <SFML/Network/TcpSocket.hpp>
#include <SFML/System/Sleep.hpp>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <sstream>

namespace {

// The largest datagram the socket hands over.
constexpr size_t RECEIVE_BUFFER_SIZE = 65536;
// receiveStreamFrame: the stream announced a frame longer than any message.
constexpr int32_t STREAM_FRAME_TOO_LONG = -1;
// Messages of the handshake are small.
constexpr int32_t HANDSHAKE_CAPACITY = 32;
// The Steam ID AdvertiseGame gets for a game server that is not a Steam game server.
constexpr uint64_t NON_STEAM_GAME_SERVER = 2;

// The server's largest message is its level data, written into a message of the level's capacity.
static_assert(ClientConnection::MAX_STREAM_FRAME == Level::LEVEL_MESSAGE_CAPACITY + 1);

// Zero is the one value refused. disconnect() uses the same test on lobbyId, so a lobby of 0 means
// there is none to leave.
bool isValidSteamId(uint64_t id)
{
    return id != 0;
}

// Splits "host[:port]" (an optional "http://" in front is kept for the HTTP client).
void splitService(const std::string& service, std::string& host, unsigned short& port)
{
    host = service;
    port = 0;
    const size_t schemeEnd = service.find("://");
    const size_t colon = service.rfind(':');
    if (colon != std::string::npos && (schemeEnd == std::string::npos || colon > schemeEnd + 2)) {
        host = service.substr(0, colon);
        port = static_cast<unsigned short>(std::strtoul(service.c_str() + colon + 1, nullptr, 10));
    }
}

} // namespace

ClientConnection::ClientConnection(GameEngine& engine, ClientConnectionSettings settings)
    : settings(std::move(settings))
    , netchan(std::make_unique<Netchan>())
    , engine(engine)
    , receiveBuffer(RECEIVE_BUFFER_SIZE)
{
    // Read through the member, because the parameter of the same name has already been moved from
    // in the initializer list.
    serverPort = this->settings.serverPort;
    // A joining "+connect" sends before any bind; the socket must never block the main thread.
    udpSocket.setBlocking(false);
    installReportHooks();
}

ClientConnection::~ClientConnection() = default;

// Both clocks advance even when the game is not networked. They count microseconds, so limits
// compared with networkTime, such as SERVER_TIMEOUT, have to be in microseconds too.
void ClientConnection::update(int64_t elapsedMicroseconds)
{
    ++frameCount;
    networkTime += elapsedMicroseconds;
    serverTime += elapsedMicroseconds;
    if (engine.networked)
        updateNetwork();
    // The player of this client's slot, whenever the party has it (a game update may have let go of it).
    if (netState == CLIENT_IN_GAME) {
        // Done after updateNetwork(), which may just have entered the game or left it. If the slot
        // has no player at the moment, myPlayer keeps the one it had.
        if (std::shared_ptr<Player> own = ownSlotPlayer()) {
            if (!myPlayer) {
                LOG(L_CLIENT) << "Setting myPlayer to gameEngine.players[" << static_cast<int32_t>(myPlayerIndex)
                              << "]";
            }
            myPlayer = std::move(own);
        }
    }
}

// Reading and flushing happen on every update, the work of the state on every third. Reading comes
// first, so that an answer already waiting counts before a timeout or a resend is decided.
void ClientConnection::updateNetwork()
{
    netchan->advanceStats();
    // This may itself end the connection, for instance on a frame that is too long, so the state
    // is tested again before the stream is flushed.
    receiveNetworkData();
    // What the stream could not take at once goes on now; a server that stopped reading it is given up.
    if (netState != CLIENT_DISCONNECTED && !netchan->flushStream()) {
        LOG(L_CLIENT) << "Client: the stream to the server is broken; leaving the game";
        disconnect();
        return;
    }

    // The test relies on the order of the enumerators: a connecting state has to lie between these
    // two to be timed out. connectFrames grows on every update and connectAttempts once per
    // attempt, and whichever reaches its limit first ends the join. hostGame() and joinByAddress()
    // set both back to zero; initNetwork() does not.
    if (netState >= CLIENT_INITIALIZING && netState <= CLIENT_CONNECTING_IP) {
        ++connectFrames;
        if (connectFrames > CONNECT_TIMEOUT_FRAMES || connectAttempts >= MAX_CONNECT_ATTEMPTS) {
            LOG(L_CLIENT) << "Loading timed out.";
            disconnect();
            return;
        }
    }

    // The countdowns below are therefore in passes of three updates. With a retryPasses of 10, an
    // attempt is followed by ten passes that count down and continue the handshake, and the
    // eleventh makes the next attempt, 33 updates after the first.
    if (frameCount % 3 != 0)
        return;

    switch (netState) {
    case CLIENT_DISCONNECTED:
        break;
    case CLIENT_WAITING_FOR_SERVER:
        if (hostedServer) {
            const int32_t serverState = hostedServer->getState();
            // With Steam a running server is not enough: it must also be logged on, since the next
            // step goes through its lobby.
            if (serverState == Server::STATE_RUNNING
                && (!hostedServer->usingSteam || hostedServer->steamLoggedOn.load())) {
                netState = CLIENT_INITIALIZING;
            } else if (serverState == Server::STATE_FAILED || serverState == Server::STATE_STOPPED) {
                LOG(L_ERROR) << "Client failed to initialize server.";
                // Fetched before disconnect(), which destroys hostedServer.
                const uint16_t taken = hostedServer->portInUse();
                disconnect();
                hostPortInUse = taken;
                // The menu says why, and what the player can do about it.
                menuMessage = taken != 0
                    ? formatText(translateInContext("Online menu",
                                     "Port {1} is in use: another game is still hosting on it. Wait a moment and "
                                     "host again, or host on the port the menu offers."),
                          { std::to_string(taken) })
                    : translateInContext("Online menu", "The server could not be started.");
            }
        }
        break;
    case CLIENT_INITIALIZING:
        // Passes come at multiples of 3 and 60 is one of those, so this fires on every twentieth
        // pass. A join from the menu can thus wait up to 60 updates; connectByAddress() avoids the
        // wait by calling initNetwork() itself.
        if (frameCount % 60 == 0)
            initNetwork();
        break;
    case CLIENT_CONNECTING_LOBBY:
        // Runs on every pass while the lobby is being joined. Repeated calls do no harm, because
        // initiateLobbyConnection() returns at once while a request is pending. A host holds back
        // until its server is logged on to Steam.
        if ((!hostedServer || hostedServer->steamLoggedOn.load()) && !initiateLobbyConnection(lobbyId))
            disconnect();
        break;
    case CLIENT_CONNECTING_STEAM_SERVER:
        if (retryCountdown > 0) {
            --retryCountdown;
            continueHandshake();
        } else {
            initiateServerConnectionUsingSteamId(steamIDGameServer);
            retryCountdown = settings.retryPasses;
        }
        break;
    case CLIENT_CONNECTING_IP:
        if (retryCountdown > 0) {
            --retryCountdown;
            continueHandshake();
        } else {
            initiateServerConnection(serverAddress);
            retryCountdown = settings.retryPasses;
        }
        break;
    case CLIENT_IN_GAME:
        // Counted while this side's game runs a level: before it has one it is still joining, and a server
        // sends a client that has acknowledged no update one only every now and then.
        if (engine.currLevel && networkTime - std::max(netchan->lastReceiveTime, serverHeardAt_) > SERVER_TIMEOUT) {
            LOG(L_CLIENT) << "Client: nothing from the server for " << SERVER_TIMEOUT / 1000000
                          << " seconds; leaving the game";
            leaveEndedGame(translateInContext("Online menu", "The connection to the host was lost."));
            return;
        }
        sendInput();
        sendEvents();
        sendAffinityLevelUp();
        break;
    default:
        LOG(L_CLIENT) << "Unknown netState: " << netState;
        disconnect();
        break;
    }
    // updateRichPresence() reports "Main Menu" while this flag is set, so a pass that gets this
    // far clears it.
    mainMenuOpen = false;
}

// Drops what the previous connection left behind and then chooses the route: the hosted server
// first, then the address from the menu, then Steam. It only prepares; the first connection
// request is sent by a later pass or by connectByAddress().
void ClientConnection::initNetwork()
{
    // The channel is replaced, not just reset, so a pointer to the old one must not be kept across
    // this call.
    netchan = std::make_unique<Netchan>();
    serverHeardAt_ = 0;
    resetHandshake();
    streamIdentified = false;
    serverNotPlaying = true;
    resetSnapshots();
    // The size of this list is the bound for slot numbers elsewhere: the server's verdict, the
    // player list and chat lines all check against it. Valid slots are therefore 0 to 3.
    playerInformation.assign(4, PlayerInformation {});
    onScreenMessages.clear();
    chatLog.clear();
    chatLogStart = 0;
    chatLinesAtEmote.fill(0);
    LOG(L_DEBUG) << "Client::initNetwork";

    // The system picks the local port, so several clients can run on one machine. The socket has
    // to be non-blocking, since receiveNetworkData() keeps reading until nothing is ready and
    // would otherwise hang there.
    auto bindUdp = [this] {
        udpSocket.unbind();
        if (udpSocket.bind(sf::Socket::AnyPort, settings.bindAddress) == sf::Socket::Done) {
            LOG(L_DEBUG) << "Client::initNetwork"
                         << " udp socket bound successfully: " << udpSocket.getLocalPort();
        }
        udpSocket.setBlocking(false);
    };

    if (hostedServer) {
        localIpText = sf::IpAddress::getLocalAddress().toString();
        publicIpText = retrievePublicIp();
        LOG(L_DEBUG) << "Public Ip: " << publicIpText;
        serverAddress = hostAddress;
        lobbyId = hostedServer->lobbyId.load();
        if (hostedServer->usingSteam) {
            netState = CLIENT_CONNECTING_LOBBY;
        } else {
            // initiateServerConnection() takes the port from the settings, so the port the own
            // server really uses has to be stored there before the first attempt.
            settings.serverPort = hostedServer->getPort();
            netState = CLIENT_CONNECTING_IP;
            bindUdp();
        }
    } else if (!menuUsesSteam) {
        netState = CLIENT_CONNECTING_IP;
        serverAddress = menuAddress;
        bindUdp();
    } else {
        SteamUser* user = Steam::user();
        if (user && user->loggedOn()) {
            mySteamId = user->getSteamId();
            LOG(L_DEBUG) << "Client::BLoggedOn() == true";
            LOG(L_CLIENT) << "Client SteamID: " << mySteamId;
            // Without a lobby to join the state stays CLIENT_INITIALIZING, and this function runs
            // again at the next round until the connection timeout ends it.
            if (menuLobbyToJoin != 0) {
                netState = CLIENT_CONNECTING_LOBBY;
                lobbyId = menuLobbyToJoin;
            }
        } else {
            LOG(L_CLIENT) << "Client::initNetwork"
                          << " Steam user not logged on. Failed to initialize network.";
            disconnect();
            return;
        }
    }
    LOG(L_DEBUG) << "Client::initNetwork"
                 << " Complete.";
}

// Blocks the calling thread while it asks, with a timeout of one second for the service and two
// for the SFML fallback. An empty service name skips both lookups. The result may be empty and
// serves as text for display, not as the address to connect to.
std::string ClientConnection::retrievePublicIp()
{
    if (settings.publicIpService.empty())
        return "";
    std::string host;
    unsigned short port = 0;
    splitService(settings.publicIpService, host, port);
    sf::Http http(host, port);
    const sf::Http::Request request("ip/");
    const sf::Http::Response response = http.sendRequest(request, sf::seconds(1.0f));
    if (response.getStatus() == sf::Http::Response::Ok)
        return response.getBody();
    LOG(L_ERROR) << "Public IP retrieval service failed (Error " << static_cast<int>(response.getStatus())
                 << "). Trying SFML API...";
    if (!settings.libraryLookupFallback)
        return "";
    return sf::IpAddress::getPublicAddress(sf::seconds(2.0f)).toString();
}

// Counts one attempt towards MAX_CONNECT_ATTEMPTS. The advertised address is kept for
// advertiseGame(), which is called once the server has admitted the player.
void ClientConnection::initiateServerConnection(const sf::IpAddress& address)
{
    ++connectAttempts;
    LOG(L_CLIENT) << "initiateServerConnection(" << address.toString() << ":" << settings.serverPort << ") Attempt #"
                  << connectAttempts;
    serverAddress = address;
    serverPort = settings.serverPort;
    advertisedServerIp = address.toInteger();
    advertisedServerPort = settings.serverPort;
    sf::sleep(sf::milliseconds(10));
    initiateServerConnectionUsingIp();
}

void ClientConnection::initiateServerConnectionUsingIp()
{
    LOG(L_CLIENT) << "Client::initiateServerConnectionUsingIp";
    // A stream that is already up is kept from one attempt to the next, and with it the handshake
    // stage. Only a missing stream starts both over.
    if (!streamConnected()) {
        netchan->connect(serverAddress, serverPort, serverPort, &udpSocket, false);
        streamIdentified = false;
        // A new stream is a new connection: the server answers it afresh.
        resetHandshake();
    }
    // The stream may still be connecting at this point. The attempt then ends without a request,
    // and continueHandshake() calls this function again as soon as the stream is up, without
    // counting another attempt.
    if (!streamConnected())
        return;
    engine.setNetworked(true, true);
    // An attempt while the server's answer to the connection request is in: the authentication request is
    // what is missing, and it goes again instead of starting over.
    if (handshakeStage == HANDSHAKE_AUTHENTICATING) {
        sendAuthRequest();
        return;
    }
    sendConnectionRequest(SEND_UNRELIABLE);
}

// SFML gives IpAddress::None as the remote address of a socket that is not connected, so a socket
// that exists but is still connecting counts as not connected.
bool ClientConnection::streamConnected() const
{
    return netchan->tcpSocket && netchan->tcpSocket->getRemoteAddress() != sf::IpAddress::None;
}

void ClientConnection::sendConnectionRequest(int32_t sendMode)
{
    Message message(HANDSHAKE_CAPACITY);
    message.writeBits(CL_INITIATE_CONNECTION, 8);
    message.writeString(settings.version);
    netchan->transmit(message, sendMode, networkTime);
    // The stage only moves forward here: sending the request again leaves HANDSHAKE_REQUESTED as
    // it is.
    if (handshakeStage == HANDSHAKE_NOT_SENT)
        handshakeStage = HANDSHAKE_REQUESTED;
    handshakeResendCountdown = settings.handshakeResendPasses;
    if (sendMode == SEND_UNRELIABLE) {
        LOG(L_CLIENT) << "Sent a CL_INITIATE_CONNECTION unreliable packet. ";
        LOG(L_CLIENT) << "My local port: " << udpSocket.getLocalPort();
    }
}

void ClientConnection::sendAuthRequest()
{
    Message message(HANDSHAKE_CAPACITY);
    message.writeBits(CL_AUTH_BEGIN, 8);
    // One bit says whether a 64-bit Steam ID follows. Flag and ID are members, not parameters, so
    // that a resend from continueHandshake() writes the same message as the first one.
    message.writeBits(authStatesSteamId ? 1 : 0, 1, true);
    if (authStatesSteamId)
        message.writeUint64(authSteamId);
    netchan->transmit(message, SEND_UNRELIABLE, networkTime);
    handshakeStage = HANDSHAKE_AUTHENTICATING;
    handshakeResendCountdown = settings.handshakeResendPasses;
    LOG(L_CLIENT) << "Sending CL_AUTH_BEGIN";
}

// Leaves the attempt counters and retryCountdown alone, so restarting the handshake within a join
// does not extend the time the join is given.
void ClientConnection::resetHandshake()
{
    handshakeStage = HANDSHAKE_NOT_SENT;
    handshakeResendCountdown = 0;
    authStatesSteamId = false;
    authSteamId = 0;
}

// Fills the passes between two attempts: it sends the first request once the stream is up and
// repeats a message that has had no answer. Nothing here raises connectAttempts.
void ClientConnection::continueHandshake()
{
    if (netState == CLIENT_CONNECTING_IP && !streamConnected())
        return;
    if (handshakeStage == HANDSHAKE_NOT_SENT) {
        // The stream connected after the attempt that started it: the request need not wait for the next.
        if (netState == CLIENT_CONNECTING_IP)
            initiateServerConnectionUsingIp();
        return;
    }
    // With a handshakeResendPasses of 4, four passes count down to 0 and the fifth sends again;
    // sending sets the countdown anew.
    if (handshakeResendCountdown > 0) {
        --handshakeResendCountdown;
        return;
    }
    if (handshakeStage == HANDSHAKE_AUTHENTICATING) {
        LOG(L_CLIENT) << "No SV_AUTH_SUCCESS yet; sending CL_AUTH_BEGIN again";
        sendAuthRequest();
    } else if (netState == CLIENT_CONNECTING_IP) {
        // Over Steam the request went reliably and is not sent again before the next attempt.
        LOG(L_CLIENT) << "No SV_SEND_INFO yet; sending CL_INITIATE_CONNECTION again";
        sendConnectionRequest(SEND_UNRELIABLE);
    }
}

// Unlike an attempt by address, each one here starts from nothing: channel and handshake are reset
// even if an authentication request was already on its way. The request goes reliably, which is
// why continueHandshake() does not repeat it.
void ClientConnection::initiateServerConnectionUsingSteamId(uint64_t steamId)
{
    ++connectAttempts;
    LOG(L_CLIENT) << "initiateServerConnection(" << steamId << ") SteamID Connection Attempt #" << connectAttempts;
    netchan->reset();
    netchan->remoteAddress = steamId;
    netchan->useSteam = true;
    netchan->isServer = false;
    engine.setNetworked(true, true);
    resetHandshake();
    sendConnectionRequest(SEND_RELIABLE);
}

bool ClientConnection::initiateLobbyConnection(uint64_t lobby)
{
    lobbyId = lobby;
    netState = CLIENT_CONNECTING_LOBBY;
    // A value other than 0 marks a join still waiting for its result. onSteamLobbyJoined() sets it
    // back to 0, which allows the next request.
    if (lobbyJoinRequest != 0)
        return true;
    SteamMatchmaking* matchmaking = Steam::matchmaking();
    if (!matchmaking) {
        LOG(L_ERROR) << "Client::initiateLobbyConnection"
                     << " SteamMatchmaking() is nullptr!";
        return false;
    }
    LOG(L_CLIENT) << "Client::initiateLobbyConnection"
                  << " Attempting to join lobby " << lobby;
    lobbyJoinRequest = matchmaking->joinLobby(lobby);
    return true;
}

void ClientConnection::onSteamLobbyJoined(uint64_t resultLobbyId, int32_t response, bool /*ioFailure*/)
{
    // Cleared before any of the checks, so that a late or failed result does not block later
    // joins.
    lobbyJoinRequest = 0;
    // The result arrives some time after the request, and the player may have left the join in
    // between; it must not pull the client back into connecting.
    if (netState != CLIENT_CONNECTING_LOBBY) {
        LOG(L_ERROR) << "Client::onSteamLobbyJoined"
                     << " failed. netState != CLIENT_CONNECTING_LOBBY";
        return;
    }
    if (response != 1) {
        LOG(L_ERROR) << "Client::onSteamLobbyJoined"
                     << " Failed to join lobby.";
        disconnect();
        return;
    }
    LOG(L_CLIENT) << " Retrieving Lobby Game Server... (Lobby: " << lobbyId << "|" << resultLobbyId << ")";
    SteamMatchmaking* matchmaking = Steam::matchmaking();
    uint64_t gameServer = 0;
    // The lobby may have no game server yet. The state then stays CLIENT_CONNECTING_LOBBY with no
    // request pending, so the next pass joins again, until a server is found or the connection
    // timeout strikes.
    if (!matchmaking || !matchmaking->getLobbyGameServer(lobbyId, gameServer))
        return;
    steamIDGameServer = gameServer;
    if (isValidSteamId(steamIDGameServer)) {
        LOG(L_CLIENT) << "Client::onSteamLobbyJoined"
                      << " Connecting to Server: " << steamIDGameServer;
        netState = CLIENT_CONNECTING_STEAM_SERVER;
        // Lets the next pass make its attempt at once instead of counting down first.
        retryCountdown = 0;
    } else {
        LOG(L_ERROR) << "Client::onSteamLobbyJoined"
                     << " steamIDGameServer is not valid! " << steamIDGameServer;
        disconnect();
    }
}

void ClientConnection::sendAuthBegin(uint64_t serverSteamId, const std::string& /*text*/)
{
    SteamP2PSessionState session;
    if (SteamNetworking* networking = Steam::networking(); networking)
        networking->getP2PSessionState(serverSteamId, session);
    advertisedServerIp = session.remoteIp;
    advertisedServerPort = session.remotePort;
    // A host keeps the public address that initNetwork() looked up. A joining client shows the
    // address of the server's end of the session.
    if (!hosting)
        publicIpText = sf::IpAddress(session.remoteIp).toString();
    SteamUser* user = Steam::user();
    authStatesSteamId = true;
    authSteamId = user ? user->getSteamId() : 0;
    sendAuthRequest();
}

// Reads the whole message before acting on it, so one that ends early changes nothing. The two
// forms differ in what follows the flags: an ID and a text with Steam, a stream token without.
void ClientConnection::onReceiveSendInfo(Message& message, const sf::IpAddress& sender, uint16_t senderPort)
{
    LOG(L_CLIENT) << "Received SV_SEND_INFO.";
    const bool usesSteam = message.readBits(1, true) != 0;
    message.readBits(1, true); // the server's custom-world flag; SV_AUTH_SUCCESS carries it again
    uint64_t serverSteamId = 0;
    std::string text;
    uint64_t streamToken = 0;
    if (usesSteam) {
        serverSteamId = message.readUint64();
        text = message.readString();
    } else {
        streamToken = message.readUint64();
    }
    if (endedEarly(message, "an SV_SEND_INFO"))
        return;
    // The answer to a request sent twice, or one that the line held back: the handshake is past it (the
    // authentication request is sent again on its own time) or the game has begun.
    if (handshakeStage == HANDSHAKE_AUTHENTICATING || netState == CLIENT_IN_GAME) {
        LOG(L_CLIENT) << "Client: a repeated SV_SEND_INFO; the handshake goes on";
        return;
    }

    if (usesSteam) {
        sendAuthBegin(serverSteamId, text);
    } else {
        advertisedServerIp = sender.toInteger();
        advertisedServerPort = senderPort;
        if (!hosting)
            publicIpText = sender.toString();
        // The token goes out before the authentication request, and streamIdentified keeps it from
        // being sent twice on the same stream.
        identifyStream(streamToken);
        authStatesSteamId = false;
        authSteamId = 0;
        sendAuthRequest();
    }
    // Whatever was played before is dropped here, before the server's verdict arrives. The test
    // for repeated messages above matters for this too: without it a late SV_SEND_INFO would clear
    // a game that is already running.
    inputFrames.clear();
    engine.cleanUp();
}

// Sends the token back over the stream, most significant byte first. With eight bytes the first
// shift is 56 and the last 0, so the order does not depend on the machine. If the frame cannot be
// sent, streamIdentified stays false.
void ClientConnection::identifyStream(uint64_t token)
{
    if (streamIdentified || netchan->useSteam)
        return;
    uint8_t bytes[Server::STREAM_TOKEN_BYTES];
    for (size_t i = 0; i < sizeof bytes; ++i)
        bytes[i] = static_cast<uint8_t>(token >> (8 * (sizeof bytes - 1 - i)));
    streamIdentified = netchan->sendStreamFrame(bytes, static_cast<int32_t>(sizeof bytes));
}

// Admits the player: takes the slot from the message, switches to CLIENT_IN_GAME and prepares a
// new or resumed game. The state changes only after the message has been read and checked, so a
// refused one leaves the handshake where it was.
void ClientConnection::onReceiveServerAuthenticationResponse(Message& message)
{
    LOG(L_CLIENT) << "Client::onReceiveServerAuthenticationResponse";
    // Admission happens once per connection: a second verdict (held back by the line, or a stray one) must
    // not move the player to another slot or start the game over.
    if (netState == CLIENT_IN_GAME) {
        LOG(L_CLIENT) << "Client: already in the game; a repeated SV_AUTH_SUCCESS is ignored";
        return;
    }
    const int32_t slot = message.readBits(8);
    const bool customWorld = message.readBits(1) != 0;
    const bool reconnect = message.readBits(1) != 0;
    // A reconnect bit is followed by the record the rejoining player is rebuilt from.
    std::optional<ReconnectData> record;
    if (reconnect) {
        // The order of reading is fixed: the record comes first and the 32-bit step count after
        // it. If the record is refused, the position of what follows is unknown, so the whole
        // message is dropped.
        record = readReconnectData(message);
        if (!record) {
            LOG(L_CLIENT) << "Client: dropped an SV_AUTH_SUCCESS whose reconnect record was refused";
            return;
        }
        // A run of a hundred hours is the most a timer shows; anything else is no server's.
        const int32_t steps = message.readBits(32);
        runStepsAtRejoin = steps >= 0 && steps <= MAX_RUN_STEPS ? steps : 0;
        rejoinedAt = networkTime;
    }
    // Checked after the last read, so it covers every field. The slot is also held against the
    // list, because it indexes both the player list and the party from now on.
    if (message.overflowed() || slot < 0 || slot >= static_cast<int32_t>(playerInformation.size())) {
        LOG(L_CLIENT) << "Client: dropped an SV_AUTH_SUCCESS that ends early or names slot " << slot;
        return;
    }

    if (SteamUser* user = Steam::user(); user)
        user->advertiseGame(NON_STEAM_GAME_SERVER, advertisedServerIp, advertisedServerPort);
    LOG(L_DEBUG) << "Client:: gameEngine.setNetworked(true, true);";
    engine.setNetworked(true, true);
    netState = CLIENT_IN_GAME;
    resetHandshake();
    myPlayerIndex = static_cast<uint8_t>(slot);
    engine.serverCustomWorld = customWorld;
    LOG(L_CLIENT) << "onReceiveServerAuthenticationResponse() - Received myPlayerIndex: " << slot;
    reconnecting = reconnect;
    reconnectApplied = false;
    reconnectData = std::move(record);
    // Only a flag is set, so no level is built in the middle of handling a message. A client that
    // already has a level keeps it.
    if (!engine.currLevel)
        engine.newGamePending = true;
    // A rejoining player comes into a game in progress and has to ask for its level. The request
    // goes reliably, since nothing here would repeat it if it were lost.
    if (reconnect) {
        Message request(Netchan::MAX_MESSAGE_SIZE);
        request.writeBits(CL_REQUEST_LEVEL_INFO, 8);
        netchan->transmit(request, SEND_RELIABLE, networkTime);
    }
    updateRichPresence();
}

// Can be called in any state; outside the game it sends no farewell. The order matters: the
// message needs the state, the socket and the channel that are taken down after it. A caller
// should return straight away, since stream, players and hosted server are gone afterwards.
void ClientConnection::disconnect()
{
    LOG(L_CLIENT) << "Client::disconnect";
    strangers_.summarise(networkTime, true);
    if (netState == CLIENT_IN_GAME) {
        Message message(Netchan::MAX_MESSAGE_SIZE);
        message.writeBits(CL_DISCONNECT, 8);
        // Sent once and unreliably, as the channel is reset a few lines further on and nothing
        // would be left to repeat it.
        netchan->transmit(message, SEND_UNRELIABLE, networkTime);
    }
    reconnecting = false;
    reconnectData.reset();
    if (isValidSteamId(lobbyId)) {
        if (SteamMatchmaking* matchmaking = Steam::matchmaking(); matchmaking)
            matchmaking->leaveLobby(lobbyId);
    }
    udpSocket.unbind();
    // The stream goes with the socket, so the server's list of connections does not keep it; its queues and
    // half-read bytes go with it.
    netchan->reset();
    streamIdentified = false;
    netState = CLIENT_DISCONNECTED;
    engine.setNetworked(false, false);
    myPlayerIndex = NO_PLAYER_INDEX;
    // The replicated entities belong to the game being left.
    netEntities.clear();
    myPlayer.reset();
    resetSnapshots();
    if (hostedServer) {
        if (hostedServer->getState() == Server::STATE_RUNNING)
            hostedServer->stop();
        hostedServer.reset();
        hosting = false;
    }
    if (SteamFriends* friends = Steam::friends(); friends)
        friends->clearRichPresence();
    netMenuOpen = true;
    onScreenMessages.clear();
    retryCountdown = 0;
    resetHandshake();
    inputFrames.clear();
    // Comes last, when the game is no longer marked as networked and this class has let go of its
    // player and entities.
    engine.cleanUp();
}

// Writes values of several widths, a string and a float as its 32-bit pattern, so the reader has
// to take them in exactly this order and these widths.
bool ClientConnection::testNetwork()
{
    LOG(L_CLIENT) << "Testing Network. Sending CL_TEST_PACKET";
    Message message(Netchan::MAX_MESSAGE_SIZE);
    message.writeBits(CL_TEST_PACKET, 8);
    message.writeBits(123, 8);
    message.writeBits(12345, 16);
    message.writeBits(1234567890, 32);
    message.writeUint64(12345678901234567890ull);
    message.writeBits(123, 8);
    message.writeBits(12345, 16);
    message.writeBits(1234567890, 32);
    message.writeString("1234567890");
    const float value = 12345.679f;
    int32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    message.writeBits(bits, 32);
    netchan->transmit(message, SEND_UNRELIABLE, networkTime);
    // Sends the remaining fragments of a long message right away instead of leaving them for later
    // updates.
    while (netchan->unsentFragments)
        netchan->transmitNextFragment();
    return true;
}

// Each turn takes one message: a datagram if one is ready, otherwise a frame from the stream. It
// ends when both have nothing more. The limit counts stream frames and dropped datagrams as well,
// so heavy traffic cannot hold up the update without end.
void ClientConnection::receiveNetworkData()
{
    std::vector<uint8_t> streamFrame;
    strangers_.summarise(networkTime);
    for (int32_t count = 0; count < MAX_DATAGRAMS_PER_UPDATE; ++count) {
        // Steam peer packets: the Steam layer carries none without Steam.
        if (netchan->useSteam)
            return;
        // Fetched anew on each turn, because the message handled in the last one may have ended
        // the connection and taken the stream with it.
        sf::TcpSocket* tcp = netchan->tcpSocket;
        if (!tcp || tcp->getRemoteAddress() == sf::IpAddress::None)
            return;

        bool reliable = false;
        size_t received = 0;
        sf::IpAddress sender;
        unsigned short senderPort = 0;
        const uint8_t* data = receiveBuffer.data();
        const sf::Socket::Status status
            = udpSocket.receive(receiveBuffer.data(), receiveBuffer.size(), received, sender, senderPort);
        if (status != sf::Socket::Done) {
            if (status == sf::Socket::Error) {
                LOG(L_CLIENT) << "udpSocket.receive() resulted in Error.";
            }
            const int32_t streamStatus = receiveStreamFrame(streamFrame);
            // This value is not an SFML status, so it has to be tested first; the check below
            // would merely stop reading and leave the connection open.
            if (streamStatus == STREAM_FRAME_TOO_LONG) {
                disconnect();
                return;
            }
            if (streamStatus != sf::Socket::Done) {
                if (streamStatus == sf::Socket::Error) {
                    LOG(L_CLIENT) << "tcpSocket.receive() resulted in Error.";
                }
                return;
            }
            // From here on a stream frame is treated like a datagram, with sender and port taken
            // from the stream. data points into streamFrame, which lasts until the next frame is
            // read.
            reliable = true;
            sender = tcp->getRemoteAddress();
            senderPort = tcp->getRemotePort();
            data = streamFrame.data();
            received = streamFrame.size();
        }
        // Only the server's address (and for datagrams its port) speaks for the server.
        if (sender != netchan->remoteIp || (!reliable && senderPort != netchan->udpPort)) {
            if (strangers_.note(sender.toString(), networkTime)) {
                LOG(L_DEBUG) << "Client: dropped a datagram from " << sender.toString() << ":" << senderPort
                             << " (more from there in the next " << StrangerTraffic::WINDOW_MICROSECONDS / 1'000'000
                             << " s are only counted)";
            }
            continue;
        }
        // Noted before the channel has judged the message, so a fragment or a refused packet still
        // counts as a sign of life. The timeout in updateNetwork() uses the later of this and the
        // channel's own receive time.
        serverHeardAt_ = networkTime;
        if (received < 4) {
            LOG(L_DEBUG) << "Got garbage on client socket, too short";
        }

        Message message(data, static_cast<int32_t>(std::min<size_t>(received, INT32_MAX)));
        // Stream frames and datagrams travel separately, so a frame can arrive after datagrams
        // sent later than it and must not be refused as old. Before the game starts, old messages
        // are accepted from both.
        const bool acceptOld = reliable || netState != CLIENT_IN_GAME;
        if (!netchan->process(message, networkTime, acceptOld)) {
            // Outside the game the first replies come outside any channel, but they still carry a header: a
            // refusal here is a datagram too short for one or a fragment still being put together.
            if (netState == CLIENT_IN_GAME) {
                LOG(L_CLIENT) << "doProcess == false. discarding packet...";
            }
            continue;
        }
        // Tells dispatchMessage() whether a kick or a rejection may be believed. The value was
        // worked out before the dispatch, so a handler that changes netState does not alter it.
        ownChannelMessage_ = acceptOld;
        dispatchMessage(message, sender, senderPort);
        // Set back to true, so that a message dispatched outside this loop is not taken for a
        // datagram.
        ownChannelMessage_ = true;
        // Still valid if the handler disconnected: disconnect() resets the channel but does not
        // replace it.
        netchan->bitsSavedReceived[netchan->statIndex] += message.getHuffmanBitsSaved();
    }
}

// Returns an SFML socket status or STREAM_FRAME_TOO_LONG, hence the plain integer. The framer is
// asked before the socket, so several messages that came in one chunk are handed out over
// successive calls. The caller has to make sure the stream exists.
int32_t ClientConnection::receiveStreamFrame(std::vector<uint8_t>& frame)
{
    sf::TcpSocket* tcp = netchan->tcpSocket;
    for (;;) {
        switch (netchan->streamIn.next(frame, MAX_STREAM_FRAME)) {
        case StreamFramer::Result::FRAME:
            return sf::Socket::Done;
        case StreamFramer::Result::TOO_LONG:
            LOG(L_CLIENT) << "Client: the server's stream announced a message longer than " << MAX_STREAM_FRAME
                          << " bytes; leaving the game";
            netchan->streamIn.clear();
            return STREAM_FRAME_TOO_LONG;
        case StreamFramer::Result::NEED_MORE:
            break;
        }
        uint8_t chunk[4096];
        std::size_t received = 0;
        // A message of 10000 bytes needs at least three reads of 4096. If the socket runs dry
        // halfway, the bytes already appended stay in streamIn and the next call goes on from
        // there.
        const sf::Socket::Status status = tcp->receive(chunk, sizeof chunk, received);
        if (status != sf::Socket::Done)
            return status;
        netchan->streamIn.append(chunk, received);
    }
}

void ClientConnection::dispatchMessage(Message& message, const sf::IpAddress& sender, uint16_t senderPort)
{
    const int32_t type = message.readBits(8);
    if (message.overflowed()) {
        LOG(L_CLIENT) << "Client: dropped a message without a type";
        return;
    }
    // In the game the server kicks over the stream and rejects no more; a kick or a rejection in a datagram
    // may be forged by anyone who can write the server's address on one, and does not end the connection.
    if ((type == SV_KICKED || type == SV_CONNECT_REJECT || type == SV_SERVER_CLOSING) && netState == CLIENT_IN_GAME
        && !ownChannelMessage_) {
        LOG(L_CLIENT) << "Client: a " << packetTypeToString(type) << " in a datagram during the game. Ignoring packet.";
        return;
    }
    // Types tested for CLIENT_IN_GAME here are ignored outside the game. The others reach their
    // handler in any state, so a new type needs the test here or in its handler if it relies on a
    // running game.
    switch (type) {
    case SV_SEND_INFO:
        onReceiveSendInfo(message, sender, senderPort);
        return;
    case SV_CHAT_MESSAGE:
        if (netState == CLIENT_IN_GAME)
            onReceiveChatMessage(message);
        return;
    case SV_KICKED:
        onReceiveKicked(message);
        return;
    case SV_SERVER_CLOSING:
        onReceiveServerClosing();
        return;
    case SV_CONNECT_REJECT:
        onReceiveConnectReject(message);
        return;
    case SV_AUTH_FAIL:
        LOG(L_CLIENT) << "TODO: Client handle SV_AUTH_FAIL";
        return;
    case SV_AUTH_SUCCESS:
        LOG(L_CLIENT) << "Received SV_AUTH_SUCCESS";
        onReceiveServerAuthenticationResponse(message);
        return;
    case SV_PLAYER_LIST:
        onReceivePlayerList(message);
        return;
    case SV_GAME_EVENTS:
        if (netState == CLIENT_IN_GAME)
            onReceiveGameEvents(message);
        return;
    case SV_ENTITY_DETAILS:
        if (netState == CLIENT_IN_GAME)
            onReceiveEntityDetails(message);
        return;
    case SV_PLAYER_HEAL:
        onReceiveServerHeal(message);
        return;
    case SV_SLOW_TELEPORT:
        onReceiveSlowTeleport(message);
        return;
    case SV_CHAOS_TELEPORT:
        onReceiveChaosTeleport(message);
        return;
    case SV_PLAYER_SLAP:
        onReceiveChaosEffect(message, SLAP, "Client::onReceiveChaosSlap");
        return;
    case SV_PLAYER_BERSERK:
        onReceiveChaosEffect(message, BERSERK, "Client::onReceiveChaosBerserk");
        return;
    case SV_PLAYER_SPACETIME:
        onReceiveChangeModSpacetime(message);
        return;
    case SV_STAT_UPDATE:
        onReceivePlayerStatUpdate(message);
        return;
    case SV_STATUS_EFFECTS:
        onReceivePlayerStatusEffect(message);
        return;
    case SV_PLAYER_EMOTE:
        if (netState == CLIENT_IN_GAME)
            onReceivePlayerEmote(message);
        return;
    case SV_AFFINITY_LEVEL_UP:
        onReceiveAffinityLevelUp(message);
        return;
    case SV_CANCEL_EXIT:
        onReceiveCancelExit();
        return;
    case SV_TEST_PACKET:
        onReceiveTestPacket(message);
        return;
    case SV_LEVEL_INFO:
        onReceiveLevelInfo(message);
        if (engine.currLevel) {
            LOG(L_CLIENT) << "Done parsing SV_LEVEL_INFO. Current floor is "
                          << (engine.currLevel->isIntermission ? " intermission." : "not intermission.");
        }
        return;
    case SV_GAME_UPDATE:
        if (netState != CLIENT_IN_GAME) {
            LOG(L_CLIENT) << "SV_GAME_UPDATE, but not inGame. skipping...";
            return;
        }
        handleGameUpdate(message);
        return;
    case SV_TILE_UPDATE:
        if (netState == CLIENT_IN_GAME)
            onReceiveTileUpdate(message);
        return;
    case SV_WATER_UPDATE:
        if (netState == CLIENT_IN_GAME)
            onReceiveWaterUpdate(message);
        return;
    case SV_TELEPORT_EFFECT:
        if (netState == CLIENT_IN_GAME)
            onReceiveTeleportEffect(message);
        return;
    default:
        LOG(L_CLIENT) << "Received unknown packet type: " << type;
        return;
    }
}

void ClientConnection::onReceiveChatMessage(Message& message)
{
    const int32_t sender = message.readBits(32);
    const std::string text = message.readString();
    if (endedEarly(message, "an SV_CHAT_MESSAGE"))
        return;
    // A sender outside the slots has no name or emote to look up, but the line is still logged and
    // shown.
    if (sender < 0 || sender >= static_cast<int32_t>(playerInformation.size())) {
        LOG(L_CLIENT) << "CHAT| "
                      << "[" << sender << "]: " << text;
    } else {
        // A chat line hides the sender's emote.
        if (static_cast<size_t>(sender) < engine.players.size() && engine.players[static_cast<size_t>(sender)])
            engine.players[static_cast<size_t>(sender)]->emoteTimer = 0;
        LOG(L_CLIENT) << "CHAT| " << playerInformation[static_cast<size_t>(sender)].name << "[" << sender
                      << "]: " << text;
    }
    chatLog.emplace_back(sender, text);
    // chatLogStart counts the lines dropped from the front, so chatLogStart plus an index numbers
    // a line for good. After one line is dropped, the former index 5 is index 4 with a start of 1,
    // still number 5.
    if (chatLog.size() > MAX_CHAT_LOG) {
        const size_t dropped = chatLog.size() - MAX_CHAT_LOG;
        chatLog.erase(chatLog.begin(), chatLog.begin() + static_cast<std::ptrdiff_t>(dropped));
        chatLogStart += dropped;
    }
    addOnScreenLine(sender, text);
}

// Splits the text at line breaks, giving one entry for each line. An empty text adds nothing,
// since getline finds no line in it.
void ClientConnection::addOnScreenLine(int32_t sender, const std::string& text)
{
    // Drops a single old line to make room; the trim at the end handles texts that add more than
    // that.
    if (onScreenMessages.size() > MAX_ON_SCREEN_LINES)
        onScreenMessages.erase(onScreenMessages.begin());
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        OnScreenLine entry;
        entry.text = line;
        entry.sender = sender;
        // The position at the moment of adding. It is not renumbered when older lines are removed
        // later.
        entry.slot = static_cast<int32_t>(onScreenMessages.size());
        onScreenMessages.push_back(entry);
    }
    // A text of many lines adds them all, but the list never keeps more than a screenful.
    if (onScreenMessages.size() > MAX_KEPT_LINES)
        onScreenMessages.erase(
            onScreenMessages.begin(), onScreenMessages.end() - static_cast<std::ptrdiff_t>(MAX_KEPT_LINES));
}

// The message carries no count: it holds one entry for each slot this client knows, so both sides
// must agree on the number. It is read into a separate list first, and one that ends early leaves
// the known players untouched.
void ClientConnection::onReceivePlayerList(Message& message)
{
    const bool usingSteam = message.readBits(1, true) != 0;
    std::vector<PlayerInformation> slots(playerInformation.size());
    for (PlayerInformation& slot : slots) {
        slot.present = message.readBits(1) != 0;
        if (!slot.present)
            continue;
        if (usingSteam)
            slot.steamId = message.readUint64();
        else
            slot.name = message.readString();
    }
    if (endedEarly(message, "an SV_PLAYER_LIST"))
        return;
    // Copied field by field, so that avatars survive. With Steam the message holds IDs only, and
    // the known names stay until retrievePlayerNamesAndAvatars() replaces them.
    for (size_t i = 0; i < slots.size(); ++i) {
        playerInformation[i].present = slots[i].present;
        playerInformation[i].steamId = slots[i].steamId;
        if (!usingSteam)
            playerInformation[i].name = slots[i].name;
    }
    if (usingSteam && Steam::friends())
        retrievePlayerNamesAndAvatars();
}

void ClientConnection::applyOwnPlayerEvent(const NetGameEvent& event)
{
    // Indexed by the distance from DIVINE_WEAPON_ACTIVATE, so these five kinds have to stay
    // consecutive and in this order. Callers may pass no other kind, as the default case below
    // also takes anything else for dealt damage.
    static const char* const NAMES[] = { "NET_EVENT_DIVINE_WEAPON_ACTIVATE", "NET_EVENT_GOD_FIST_ACTIVATE",
        "NET_EVENT_GOD_FIST_DEACTIVATE", "NET_EVENT_GOD_FIST_TRIGGER", "NET_EVENT_WEAPON_DEALT_DAMAGE" };
    // Looks in the party itself, not at myPlayer, which may still hold a player the party has let
    // go of. An index beyond the party gives null.
    const std::shared_ptr<Player> me
        = myPlayerIndex < engine.players.size() ? engine.players[myPlayerIndex] : nullptr;
    if (!me) {
        LOG(L_ERROR) << "Client::onReceiveGameEvents"
                     << ": myPlayer is null (" << NAMES[event.kind - NetGameEvent::DIVINE_WEAPON_ACTIVATE] << ")";
        return;
    }
    switch (event.kind) {
    case NetGameEvent::DIVINE_WEAPON_ACTIVATE:
        me->activateDivineWeapon();
        break;
    case NetGameEvent::GOD_FIST_ACTIVATE:
        me->setGodFist(true);
        break;
    case NetGameEvent::GOD_FIST_DEACTIVATE:
        if (me->isClientSide) {
            if (StatusEffect* godfist = me->getStatusEffect(STATUS_GODFIST))
                godfist->startOrEndEffect(false);
        }
        break;
    case NetGameEvent::GOD_FIST_TRIGGER:
        me->triggerGodFist(true);
        break;
    default:
        // The amount travels as the bit pattern of a float, not as a whole number: 1065353216
        // stands for 1.0.
        me->onWeaponDealtDamage(event.valueA, event.valueB, event.flag, std::bit_cast<float>(event.amount));
        break;
    }
}

// Each event is applied as soon as it is read. If the message ends early, the events before that
// point stay in force and only the rest is lost.
void ClientConnection::onReceiveGameEvents(Message& message)
{
    const int32_t count = message.readBits(8);
    for (int32_t i = 0; i < count; ++i) {
        NetGameEvent event;
        if (!readGameEvent(message, event)) {
            LOG(L_CLIENT) << "Client: dropped the rest of an SV_GAME_EVENTS that ends early";
            return;
        }
        switch (event.kind) {
        case NetGameEvent::COMBAT_TEXT_ON_ENTITY:
        case NetGameEvent::COMBAT_TEXT:
            if (!engine.currLevel) {
                LOG(L_ERROR) << "Client::onReceiveGameEvents"
                             << ": cannot spawn combat text with a null Level!";
            } else if (!std::isfinite(event.x) || !std::isfinite(event.y)) {
                LOG(L_CLIENT) << "Client: dropped a combat text at a position that is not a number";
            } else {
                CombatText::fromGameEvent(*engine.currLevel, event);
            }
            break;
        case NetGameEvent::DIVINE_WEAPON_ACTIVATE:
        case NetGameEvent::GOD_FIST_ACTIVATE:
        case NetGameEvent::GOD_FIST_DEACTIVATE:
        case NetGameEvent::GOD_FIST_TRIGGER:
        case NetGameEvent::WEAPON_DEALT_DAMAGE:
            applyOwnPlayerEvent(event);
            break;
        default:
            break;
        }
    }
}

void ClientConnection::hostGame(
    bool usingSteam, const ServerAddress& address, const std::string& lobbyName, bool publicLobby)
{
    hostGame(usingSteam, address, lobbyName, publicLobby, nullptr);
}

void ClientConnection::hostGame(bool usingSteam, const ServerAddress& address, const std::string& lobbyName,
    bool publicLobby, std::unique_ptr<RoomDatabase> customWorld)
{
    // The previous server is stopped and destroyed before the new one is made, so the two do not
    // compete for the same port.
    if (hostedServer) {
        if (hostedServer->getState() == Server::STATE_RUNNING)
            hostedServer->stop();
        hostedServer.reset();
    }
    // "Any" is an address to listen on, not one to connect to, so the own client uses the
    // machine's local address instead.
    hostAddress = address.bindAddress == sf::IpAddress::Any ? sf::IpAddress::getLocalAddress() : address.bindAddress;
    auto server = std::make_unique<Server>(usingSteam, std::move(customWorld), address);
    // Our own client is the host: it speaks from the address it connects to.
    server->setHostEndpoint(hostAddress, 0);
    server->setWatchdogFactory(settings.serverWatchdog);
    if (usingSteam)
        server->publicLobby = publicLobby;
    // Host endpoint, watchdog and lobby visibility are set before this call, so the server has
    // them from its first moment.
    server->start(lobbyName);
    hostedServer = std::move(server);
    hosting = true;
    connectFrames = 0;
    connectAttempts = 0;
    retryCountdown = 0;
    resetHandshake();
    // From here updateNetwork() watches the server's state and moves on when it is ready, or
    // reports the failure in the menu.
    netState = CLIENT_WAITING_FOR_SERVER;
    // Needed already while waiting: update() runs the network part only when the engine is marked
    // as networked.
    engine.setNetworked(true, true);
}

// Only records the wish; a later pass of updateNetwork() does the connecting. initNetwork() looks
// at hostedServer first, so the address given here is used only when no server is hosted.
void ClientConnection::joinByAddress(const sf::IpAddress& address)
{
    connectFrames = 0;
    connectAttempts = 0;
    retryCountdown = 0;
    resetHandshake();
    menuUsesSteam = false;
    menuAddress = address;
    leftByServer = false;
    netState = CLIENT_INITIALIZING;
    engine.setNetworked(true, true);
}

// Makes the first attempt within this call instead of waiting for a pass of updateNetwork().
void ClientConnection::connectByAddress(const sf::IpAddress& address)
{
    joinByAddress(address);
    initNetwork();
    initiateServerConnection(address);
    // Without this the next pass would make a second attempt at once; now it continues the
    // handshake of the first.
    retryCountdown = settings.retryPasses;
}

// Only reports. The connection logic asks loggedOn() itself when it needs the answer.
void ClientConnection::onSteamServersConnected()
{
    SteamUser* user = Steam::user();
    if (!user) {
        LOG(L_CLIENT) << "onSteamServersConnected callback fired, but SteamUser() is nullptr!";
    } else if (!user->loggedOn()) {
        LOG(L_CLIENT) << "Got SteamServersConnected_t, but not logged on?";
    }
}

void ClientConnection::onSteamServersDisconnected()
{
    LOG(L_CLIENT) << "Got SteamServersDisconnected_t";
}

void ClientConnection::onSteamServerConnectFailure(int32_t result)
{
    LOG(L_CLIENT) << "SteamServerConnectFailure_t: " << result << "\n";
}

void ClientConnection::onP2PSessionConnectFail(uint64_t remote, int32_t error)
{
    // The failure of a session with someone other than the server is logged and has no effect on
    // the game.
    if (remote != netchan->remoteAddress) {
        LOG(L_CLIENT) << "onP2PSessionConnectFail: " << error;
        return;
    }
    const char* text = "unknown error";
    switch (error) {
    case 1:
        text = "target is not running the same game";
        break;
    case 2:
        text = "local user doesn't own the app that is running";
        break;
    case 3:
        text = "target user isn't connected to Steam";
        break;
    case 4:
        text = "target isn't responding";
        break;
    default:
        break;
    }
    LOG(L_CLIENT) << "P2P Session failed! Error: (" << error << ") " << text << ". Cancelling connection process.";
    // An already closed connection is left alone, since disconnect() would also clean up the
    // engine again.
    if (netState != CLIENT_DISCONNECTED)
        disconnect();
}

void ClientConnection::retrievePlayerNamesAndAvatars()
{
    // Only reached for a Steam game.
    SteamFriends* friends = Steam::friends();
    SteamUtils* utils = Steam::utils();
    if (!friends || !utils)
        return;
    for (size_t i = 0; i < playerInformation.size(); ++i) {
        PlayerInformation& info = playerInformation[i];
        const std::string key = "player" + std::to_string(i);
        // An empty slot also loses its presence entry and avatar, so a player who left does not
        // linger there.
        if (!info.present) {
            friends->setRichPresence(key, "");
            info.hasAvatar = false;
            info.avatar = sf::Image();
            continue;
        }
        info.name = friends->getFriendPersonaName(info.steamId);
        const int32_t avatar = friends->getMediumFriendAvatar(info.steamId);
        uint32_t width = 0;
        uint32_t height = 0;
        // Medium avatars are 64 x 64; anything above this is not an avatar.
        constexpr uint32_t MAX_AVATAR_SIDE = 1024;
        // When the image is not available the slot simply has no avatar; the next player list asks
        // for it again.
        if (utils->getImageSize(avatar, width, height) && width > 0 && height > 0 && width <= MAX_AVATAR_SIDE
            && height <= MAX_AVATAR_SIDE) {
            LOG(L_CLIENT) << "Client::retrievePlayerNamesAndAvatars"
                          << " Found avatar for player: " << info.name;
            // Four bytes for each pixel, so 64 x 64 needs 16384 bytes, and the largest accepted
            // side of 1024 needs 4194304. Widening before the multiplication keeps the product
            // from being cut to 32 bits.
            std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
            info.hasAvatar = utils->getImageRGBA(avatar, pixels.data(), static_cast<int32_t>(pixels.size()));
            if (info.hasAvatar)
                info.avatar.create(width, height, pixels.data());
        } else {
            LOG(L_CLIENT) << "Client::retrievePlayerNamesAndAvatars"
                          << " Could not retrieve avatar for player: " << info.name;
            info.hasAvatar = false;
            info.avatar = sf::Image();
        }
        friends->setRichPresence(key, std::to_string(info.steamId));
    }
    updateRichPresence();
}

// The first block writes a status for the menu, the second for play; once in the game the second
// applies even if the menu is open. While a lobby is being joined with the menu open neither
// writes, and the earlier status remains.
void ClientConnection::updateRichPresence()
{
    lastRichPresenceFrame = frameCount;
    SteamFriends* friends = Steam::friends();
    if (!friends)
        return;
    if (netMenuOpen) {
        switch (netState) {
        case CLIENT_DISCONNECTED:
            friends->setRichPresence("status", "Browsing Games");
            break;
        case CLIENT_WAITING_FOR_SERVER:
        case CLIENT_INITIALIZING:
        case CLIENT_CONNECTING_STEAM_SERVER:
        case CLIENT_CONNECTING_IP:
            friends->setRichPresence("status", hosting ? "Creating a Lobby" : "Joining Game");
            break;
        default:
            break;
        }
    }
    if (!netMenuOpen || netState == CLIENT_IN_GAME) {
        std::string status;
        if (mainMenuOpen) {
            status = "Main Menu";
        } else if (!engine.networked) {
            status = "Playing Offline";
        } else if (!engine.currLevel || engine.currLevel->isIntermission) {
            // Before the first level and between levels the status shows how full the party is,
            // for example "In Lobby (2/4)" when two slots are present.
            const auto present = std::count_if(playerInformation.begin(), playerInformation.end(),
                [](const PlayerInformation& info) { return info.present; });
            status = "In Lobby (" + std::to_string(present) + "/" + std::to_string(4) + ")";
        } else {
            status = engine.currLevel->getLevelName();
        }
        friends->setRichPresence("status", status);
    }
    // The lobby is published only during a networked game; in other states the entry is
    // overwritten with an empty text.
    friends->setRichPresence(
        "lobbyid", netState == CLIENT_IN_GAME && engine.networked ? std::to_string(lobbyId) : std::string());
}
