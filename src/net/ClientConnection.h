#pragma once

#include "base/StaticTables.h"
#include "net/Snapshot.h"
#include "net/StrangerTraffic.h"
#include "net/wire/Netchan.h"
#include "player/ReconnectData.h"

#include <SFML/Graphics/Image.hpp>
#include <SFML/Network/IpAddress.hpp>
#include <SFML/Network/UdpSocket.hpp>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class Affinity;
class Entity;
class GameEngine;
class Input;
class Inventory;
class Message;
class Player;
class RoomDatabase;
class Server;
class ServerWatchdog;
struct EntityState;
struct NetGameEvent;
struct ServerAddress;

// What the client knows of one of the four player slots.
struct PlayerInformation {
    // The player's Steam persona name, or the name the server sent.
    std::string name;
    bool present = false;
    // Steam games only.
    uint64_t steamId = 0;
    // The player's medium Steam avatar as pixels; hasAvatar says whether one was found. The drawing side makes
    // the HUD portrait texture of it.
    sf::Image avatar;
    bool hasAvatar = false;
};

// One line of chat or debug text over the game.
struct OnScreenLine {
    float lifetime = 240.0f;
    std::string text;
    // The player slot that wrote it; -1 for a line of the server or a local debug line.
    int32_t sender = -1;
    // The number of lines in the list when the line was added: its vertical place.
    int32_t slot = 0;
    bool debug = false;
};

// The knobs of a connection that the game fixes and tests and tools change.
struct ClientConnectionSettings {
    // The server's port (both its UDP socket and its TCP listener).
    uint16_t serverPort = 27015;
    // The public-address echo service as "host[:port]" (an HTTP server answering GET "ip/" with the caller's
    // address as the body). Empty: no lookup at all, the public address stays empty.
    std::string publicIpService;
    // When the echo service fails, ask the multimedia library's own lookup (it reaches a server on the
    // internet; tests switch it off).
    bool libraryLookupFallback = true;
    // The version text the client states in its connection request.
    std::string version = GAME_VERSION_MAJOR;
    // State-machine passes between two attempts in states 4 and 5.
    int32_t retryPasses = 300;
    // State-machine passes between two sendings of an unanswered handshake datagram (the connection request,
    // the authentication request) within one attempt: a lost datagram or a lost answer costs this long, not
    // the next attempt. Half a second.
    int32_t handshakeResendPasses = 10;
    // Binds the UDP socket to this address (any local address by default).
    sf::IpAddress bindAddress = sf::IpAddress::Any;
    // Makes the watchdog of a server this connection hosts (the application gives its "Server Canary");
    // empty: the hosted server's loop runs unwatched.
    std::function<std::unique_ptr<ServerWatchdog>(const std::string& name, int seconds)> serverWatchdog;
};

// The client side of the game protocol: getting into an online game, staying in it and leaving it. The
// application's Client owns one and drives it once per update on the main thread; a hosting player's Client
// joins its own server through it exactly as a remote player does.
//
// The connection runs the state machine in netState (see NetState), drains the socket and the stream, and
// answers the server's handshake messages. Everything read from the network is outside input: a message that
// ends early or states an index out of range is logged and dropped without being acted on, and only
// datagrams from the server's own address and port are read.
class ClientConnection {
public:
    enum NetState : int32_t {
        CLIENT_DISCONNECTED = 0,
        CLIENT_WAITING_FOR_SERVER = 1,
        CLIENT_INITIALIZING = 2,
        CLIENT_CONNECTING_LOBBY = 3,
        CLIENT_CONNECTING_STEAM_SERVER = 4,
        CLIENT_CONNECTING_IP = 5,
        CLIENT_IN_GAME = 6,
    };

    // No player slot: the index while disconnected.
    static constexpr uint8_t NO_PLAYER_INDEX = 99;
    // Updates spent connecting (states 2 to 5) before giving up: 20 seconds.
    static constexpr int32_t CONNECT_TIMEOUT_FRAMES = 1200;
    static constexpr int32_t MAX_CONNECT_ATTEMPTS = 5;
    // In the game (with a level of its own) a server that sends nothing for this long has gone (its game closed
    // without a word): the client leaves it. The server sends twenty updates a second. Any datagram from the
    // server counts, a piece of an update the line cut short too: the server is there, and its next full
    // update may come whole.
    static constexpr int64_t SERVER_TIMEOUT = 6000000;
    // At most this many input frames wait for the next "CL_INPUT".
    static constexpr size_t MAX_INPUT_FRAMES = 50;
    // At most this many datagrams are read in one update; the rest wait for the next.
    static constexpr int32_t MAX_DATAGRAMS_PER_UPDATE = 1024;
    // The longest frame the server's stream may announce: the level data's message when full, its capacity
    // and the spare byte every written message carries.
    static constexpr uint32_t MAX_STREAM_FRAME = 102401;
    // At most this many on-screen lines are kept before a new one is added.
    static constexpr size_t MAX_ON_SCREEN_LINES = 5;
    // However many lines one text has, at most this many are kept.
    static constexpr size_t MAX_KEPT_LINES = 32;
    // The chat history keeps the latest lines only.
    static constexpr size_t MAX_CHAT_LOG = 200;

    // engine: the Client's game (its networked flags, level and new-game flag); it outlives the connection.
    explicit ClientConnection(GameEngine& engine, ClientConnectionSettings settings = {});
    ~ClientConnection();
    ClientConnection(const ClientConnection&) = delete;
    ClientConnection& operator=(const ClientConnection&) = delete;

    // One update of the Client: advances frameCount and networkTime by the elapsed time, then, while the
    // engine is networked, runs updateNetwork.
    void update(int64_t elapsedMicroseconds);

    // The per-update driver: channel statistics, receiving, the connect time-out, and every third update the
    // state machine.
    void updateNetwork();
    // Prepares the network and chooses the route (state 2).
    void initNetwork();
    // The public IPv4 address as text, from the configured echo service (see ClientConnectionSettings).
    std::string retrievePublicIp();
    // One attempt by address (an IPv4 address).
    void initiateServerConnection(const sf::IpAddress& address);
    // The socket part of an attempt by address: starts the stream, and once it is connected sends the
    // connection request.
    void initiateServerConnectionUsingIp();
    // One attempt by the game server's Steam ID.
    void initiateServerConnectionUsingSteamId(uint64_t steamId);
    // Starts joining a Steam lobby; false when Steam matchmaking is not available. Returns true at once while
    // a join is in flight.
    bool initiateLobbyConnection(uint64_t lobby);
    // The lobby-join call result. response 1 is success.
    void onSteamLobbyJoined(uint64_t resultLobbyId, int32_t response, bool ioFailure);
    // Answers a Steam server's "SV_SEND_INFO"; the text is not used.
    void sendAuthBegin(uint64_t serverSteamId, const std::string& text);
    // Handles "SV_AUTH_SUCCESS", positioned after its type.
    void onReceiveServerAuthenticationResponse(Message& message);
    // Leaves the game and tears the connection down; also the failure exit of every step.
    void disconnect();
    // Sends the channel test message; always true.
    bool testNetwork();

    // Drains everything the server sent since the last update and dispatches it.
    void receiveNetworkData();
    // Handles one message positioned after the channel header; sender is the datagram's source address.
    void dispatchMessage(Message& message, const sf::IpAddress& sender, uint16_t senderPort);

    // Where the handshake of the current attempt stands: nothing sent yet (the stream is still connecting),
    // the connection request sent and "SV_SEND_INFO" awaited, or the authentication request sent and
    // "SV_AUTH_SUCCESS" awaited. An unanswered datagram is sent again every handshakeResendPasses passes until
    // the answer comes or the connection times out; a repeated or late answer changes nothing.
    enum HandshakeStage : int32_t {
        HANDSHAKE_NOT_SENT = 0,
        HANDSHAKE_REQUESTED = 1,
        HANDSHAKE_AUTHENTICATING = 2,
    };
    // One state-machine pass of states 4 and 5 between two attempts: sends the connection request once the
    // stream has connected, and sends again whatever is still unanswered when its time has come.
    void continueHandshake();

    // One update's input: the action mask of the first controller, the own player's state bits, position and
    // velocity at the start of the update (all 0 without a player), and whether the update applied the input to
    // the player.
    struct InputFrame {
        uint16_t actionMask = 0;
        uint32_t stateBits = 0;
        float x = 0.f;
        float y = 0.f;
        float vx = 0.f;
        float vy = 0.f;
        bool inputApplied = false;
        // Taken of the own player (false: zeros, taken before the client had its player).
        bool ofPlayer = false;
    };
    // A frame holding the own player's state now (zeros without myPlayer or outside the game), for the update's
    // input pass to complete and queue.
    InputFrame beginInputFrame() const;
    // Queues the frame while the engine is networked, the client is in the game and fewer than MAX_INPUT_FRAMES
    // wait; otherwise it is dropped.
    void queueInputFrame(const InputFrame& frame);
    // The same for a frame of the player's present state with the mask and the applied flag.
    void queueInputFrame(uint16_t actionMask, bool inputApplied);
    // Sends "CL_INPUT" (the keep-alive of a connected client): with a player and frames, its records, the
    // frames, its grab and shrine reports and an emote; without, the character-selection choice when the menu
    // changed, the acknowledgement and the frames' masks. Frames that do not fit wait for the next message;
    // frames taken before the client had its player are dropped once it has one (they hold no place of it).
    void sendInput();
    // Sends the own player's queued requests (item actions, blocks, teleports and landing, hits taken), the
    // acknowledged item events and the level's remote calls, each message only when it has content.
    void sendEvents();
    // Sends the own player's first pending tree level-up, if any.
    void sendAffinityLevelUp();
    // Sends one chat line, reliably; an empty text sends nothing.
    void sendChatMessage(const std::string& text);

    // Makes the local copy of an entity the server replicates, for a state whose network id the client has not
    // seen: an object of the kind's class (the kind table's network rule), in the current level, given the
    // state, its spawn and champion marks and the state's number as its network id. A player joins the party
    // in the slot the state names (and becomes myPlayer in this client's own slot). Null, with a log line,
    // without a level, for a kind clients do not make, for a kind without a make function and for a player slot outside
    // the party. The caller files the entity under its network id.
    std::shared_ptr<Entity> createNewNetworkedEntity(const EntityState& state);

    // Steam callbacks (delivered on the main thread by the callback pump).
    void onSteamServersConnected();
    void onSteamServersDisconnected();
    void onSteamServerConnectFailure(int32_t result);
    void onP2PSessionConnectFail(uint64_t remote, int32_t error);

    // Steam names, avatars and rich presence.
    void retrievePlayerNamesAndAvatars();
    void updateRichPresence();

    // Hosts a game as the online menu's host actions do: any old hosted server goes, a new one (through Steam,
    // or by address at `address`) is made and started, the counters are reset, the state becomes 1 and the
    // engine networked. The state machine then joins the server like any remote client. A Steam server's lobby is
    // public (listed for everybody) when publicLobby is set, else friends only; a server by address has no lobby
    // and ignores it.
    void hostGame(
        bool usingSteam, const ServerAddress& address, const std::string& lobbyName, bool publicLobby = false);
    // The same with a custom world for the server to play (it takes it; null: the built-in world).
    void hostGame(bool usingSteam, const ServerAddress& address, const std::string& lobbyName, bool publicLobby,
        std::unique_ptr<RoomDatabase> customWorld);

    // Begins a connection by address as the online menu's direct join does: counters reset, state 2, the
    // engine networked. The address is taken by initNetwork.
    void joinByAddress(const sf::IpAddress& address);
    // Joins by address at once, as the command line's "+connect" does: the direct join's set-up, the network
    // prepared (state 5) and the first attempt made now. The state machine then carries the handshake on,
    // sending again what is unanswered, until the game is joined or the connection times out.
    void connectByAddress(const sf::IpAddress& address);

    ClientConnectionSettings settings;

    int32_t netState = CLIENT_DISCONNECTED;
    int32_t connectFrames = 0;
    int32_t connectAttempts = 0;
    int32_t retryCountdown = 0;
    int32_t handshakeStage = HANDSHAKE_NOT_SENT;
    // Passes left before the unanswered handshake datagram goes out again.
    int32_t handshakeResendCountdown = 0;
    std::vector<PlayerInformation> playerInformation = std::vector<PlayerInformation>(4);
    std::vector<OnScreenLine> onScreenMessages;
    sf::UdpSocket udpSocket;
    sf::IpAddress serverAddress;
    uint16_t serverPort = 27015;
    uint64_t lobbyId = 0;
    uint64_t mySteamId = 0;
    uint64_t steamIDGameServer = 0;
    uint32_t advertisedServerIp = 0;
    uint16_t advertisedServerPort = 0;
    uint8_t myPlayerIndex = NO_PLAYER_INDEX;
    uint32_t frameCount = 0;
    uint32_t lastRichPresenceFrame = 0;
    std::string localIpText;
    std::string publicIpText;
    std::unique_ptr<Netchan> netchan;
    bool reconnecting = false;
    bool reconnectApplied = false;
    // The record the server sent with its admission of a rejoining client, for the player made from the first
    // game update (Player::setReconnectData); empty when none came.
    std::optional<ReconnectData> reconnectData;
    // The server's run time (steps) when this client rejoined; the run timer goes on from it.
    int32_t runStepsAtRejoin = 0;
    int64_t rejoinedAt = 0; // networkTime of that reply
    static constexpr int32_t MAX_RUN_STEPS = 100 * 60 * 60 * 60;
    int64_t networkTime = 0;
    // The server has no game running for us yet (set by initNetwork).
    bool serverNotPlaying = false;
    // A lobby join is in flight (the lobby-enter call result holds a request).
    uint64_t lobbyJoinRequest = 0;
    // The server this process hosts; null when joining someone else's game or playing offline.
    std::unique_ptr<Server> hostedServer;
    // This process hosts the server being joined (hostedServer is set).
    bool hosting = false;
    // The address our own server listens on (any local address: this machine's address).
    sf::IpAddress hostAddress = sf::IpAddress::LocalHost;
    // The online menu's state that the connection reads and sets: whether it is open, the lobby it holds to
    // join through Steam (0: none) and whether the player chose Steam.
    bool netMenuOpen = false;
    bool mainMenuOpen = false;
    uint64_t menuLobbyToJoin = 0;
    bool menuUsesSteam = false;
    sf::IpAddress menuAddress;
    // What the online menu shows after a rejection or a kick.
    std::string menuMessage;
    // The game this client was in has ended from the server's side (a kick, the host leaving, the host gone
    // silent); menuMessage says why. Cleared when a new connection is started.
    bool leftByServer = false;
    // Hosting failed because this port was taken (0: it did not); the online menu offers another.
    uint16_t hostPortInUse = 0;

    // The client's replicated entities by network id.
    std::map<int32_t, std::shared_ptr<Entity>> netEntities;
    // The player this client controls: the party's player of myPlayerIndex once the server has made it.
    std::shared_ptr<Player> myPlayer;
    // The server's clock (microseconds) from the last game update.
    int64_t serverTime = 0;
    // Steps until the run starts, set when this client's player arrives, and the server's clock at that moment.
    int32_t startCountdown = 0;
    int64_t playerAssignedServerTime = 0;
    // The input whose control names labels show (not owned; null: labels name no controls).
    Input* input = nullptr;

    // ---- game updates ----
    // Received snapshots by message number modulo SNAPSHOT_RING (made with the first game update).
    static constexpr int32_t SNAPSHOT_RING = 32;
    std::vector<Snapshot> snapshots;
    // The newest stored snapshot; null before the first.
    Snapshot* lastSnapshot = nullptr;
    // The message number of the newest applied snapshot, acknowledged with every input; 0 asks for a full update.
    int32_t lastReceivedSnapshot = 0;
    // The last update said the server is in its start stage; the client's game is in another stage than the
    // server's (entities are not applied then).
    bool serverInStartStage = false;
    bool stageMismatch = false;
    // The server has given the level its end-of-run flag (Level::goodEnding); the cut-scene the server plays
    // (0 none).
    bool runEndFlagSet = false;
    int32_t serverScene = 0;

    // SV_GAME_UPDATE, positioned after its type: the header, then (unless the client's game is in another stage
    // or the update carries the header only) the entities delta-coded against the snapshot it names, and the
    // item events. An update against a snapshot the ring no longer holds is discarded and asks for a full one.
    void handleGameUpdate(Message& message);
    // The entity list merged with the base snapshot (null for a full update) into update; false when the list
    // cannot be read. Net ids the merged list no longer names leave netEntities.
    bool parseEntities(Message& message, const Snapshot* base, Snapshot& update);
    // The item events of every player, each event applied once however often it is repeated; false when they
    // cannot be read.
    bool parseItemEvents(Message& message);
    // Forgets every snapshot: the next update must be a full one.
    void resetSnapshots();

    // Input frames waiting for the next "CL_INPUT".
    std::vector<InputFrame> inputFrames;

    // Chat lines received, in order (sender, text): kept from initNetwork to the next, the latest
    // MAX_CHAT_LOG of them. chatLogStart counts the lines received before chatLog[0] since initNetwork.
    std::vector<std::pair<int32_t, std::string>> chatLog;
    uint64_t chatLogStart = 0;
    // Per player slot: how many chat lines had arrived (counted as chatLogStart counts) when that slot's player
    // last emoted, so that the text box of a line from before the emote goes and one from after it stays.
    // Cleared with the chat log.
    std::array<uint64_t, 4> chatLinesAtEmote {};

private:
    // A server message read whole runs past its end: it is logged ("Client: dropped " + what + " that ends
    // early") and the caller drops it without acting on it. what names the message with its article.
    static bool endedEarly(const Message& message, const char* what);
    void onReceiveSendInfo(Message& message, const sf::IpAddress& sender, uint16_t senderPort);
    // The handshake's two requests. The connection request goes reliably over Steam, else as a datagram; the
    // authentication request states the Steam ID (authSteamId) when the server is a Steam server.
    void sendConnectionRequest(int32_t sendMode);
    void sendAuthRequest();
    // Forgets where the handshake stood (a new stream, a new connection, leaving).
    void resetHandshake();
    bool authStatesSteamId = false;
    uint64_t authSteamId = 0;
    // The stream to the server has connected (it has a remote address).
    bool streamConnected() const;
    void onReceiveChatMessage(Message& message);
    void onReceivePlayerList(Message& message);

    // The server's messages about this client's own player, each positioned after its type. Each reads its
    // whole message first and acts only on one that did not end early; counts, indexes, kinds and positions
    // read from it are checked before they are used.
    void onReceiveServerHeal(Message& message);
    void onReceiveSlowTeleport(Message& message);
    void onReceiveChaosTeleport(Message& message);
    // SV_PLAYER_SLAP and SV_PLAYER_BERSERK: the chaos effect of each entry, origin naming the handler in logs.
    void onReceiveChaosEffect(Message& message, int32_t effect, const char* origin);
    void onReceiveChangeModSpacetime(Message& message);
    void onReceivePlayerStatUpdate(Message& message);
    void onReceivePlayerStatusEffect(Message& message);
    void onReceivePlayerEmote(Message& message);
    // A tree level-up of any player; a level past the tree's last one is refused.
    void onReceiveAffinityLevelUp(Message& message);
    // The slot's player menu, when it shows the tree, moves its level cursor to the new level.
    void showAffinityInMenu(Player& player, const Affinity& affinity, int32_t newLevel);
    void onReceiveKicked(Message& message);
    void onReceiveServerClosing();
    // Leaves a game the server ended (or went silent in), with the reason for the online menu.
    void leaveEndedGame(const std::string& reason);
    void onReceiveConnectReject(Message& message);
    void onReceiveCancelExit();
    void onReceiveTestPacket(Message& message);
    // A new level (its tiles, and the item generator's seed) or the start of a new game; acknowledged.
    void onReceiveLevelInfo(Message& message);
    void onReceiveTileUpdate(Message& message);
    void onReceiveWaterUpdate(Message& message);
    void onReceiveTeleportEffect(Message& message);
    // The details of items and labels the client asked for; the list ends with a negative net id or with the
    // message.
    void onReceiveEntityDetails(Message& message);
    // The stored snapshot's states applied to the replicated entities: known ones take their state, new numbers
    // (and numbers whose kind changed) get a new copy.
    void applySnapshot(const Snapshot& snapshot, int32_t messageNum);
    // The replicated entities the snapshot no longer names leave the game (a player only while the characters
    // are chosen; an item held by a player leaves its inventory); the others are asked for missing details.
    // Returns the requests (entity type, net id).
    std::vector<std::pair<int32_t, int32_t>> removeAndCollectRequests(int32_t messageNum);
    void removeVanished(const std::shared_ptr<Entity>& entity, int32_t messageNum);
    // Sends CL_REQUEST_ENTITY_DETAILS with as many requests as fit one message; the others are asked again with
    // the next update.
    void sendDetailRequests(std::vector<std::pair<int32_t, int32_t>>& requests);
    void forgetDetailRequest(int32_t netId);
    void applyItemEvent(
        Inventory& inventory, bool equip, bool unequip, bool alreadyUsed, int32_t itemNetId, int32_t targetNetId);
    // The party's player of myPlayerIndex, or null.
    std::shared_ptr<Player> ownSlotPlayer() const;
    // SV_GAME_EVENTS: the combat texts the host announced, made in the current level.
    void onReceiveGameEvents(Message& message);
    // The server's game events for this client's own player (Godfist, Divine Weapon, a weapon's dealt damage):
    // the same operations on the player of myPlayerIndex; an ERROR when there is none.
    void applyOwnPlayerEvent(const NetGameEvent& event);
    // Installs (when missing) what creatures that report to the server through the client need: a man-eating
    // plant's head that the client's own player touched joins the grab contacts sent with the next input.
    static void installReportHooks();
    // The parts of sendEvents, each sending one message when its queues hold something.
    void sendItemActions(Player& player);
    void sendCombatEvents(Player& player);
    void sendPlayerHurt(Player& player);
    void sendItemEventAcks();
    void sendRemoteCalls();
    void sendUnreliable(Message& message);
    void sendReliable(Message& message);
    void addOnScreenLine(int32_t sender, const std::string& text);
    // One whole frame of the server's stream (a 32-bit length, high byte first, then the bytes), framed in
    // the channel's own buffer so that a new connection starts clean: Done with the frame, NotReady while none
    // is complete, STREAM_FRAME_TOO_LONG for a frame longer than MAX_STREAM_FRAME, else the socket's status.
    int32_t receiveStreamFrame(std::vector<uint8_t>& frame);
    // Sends the token of the server's handshake reply as the first frame of the stream, once per stream.
    void identifyStream(uint64_t token);

    GameEngine& engine;
    // The message being dispatched came over the stream, or during the handshake (when the server's answers
    // are datagrams outside any channel). In the game only such a message may end the connection (a kick, a
    // rejection). Messages handed to dispatchMessage directly count as such.
    bool ownChannelMessage_ = true;
    // Datagrams from addresses other than the server's, counted per address.
    StrangerTraffic strangers_ { L_CLIENT };
    // The network time of the last datagram or stream frame from the server's address, whether or not its
    // channel could use it.
    int64_t serverHeardAt_ = 0;
    std::vector<uint8_t> receiveBuffer;
    // The stream has sent its token.
    bool streamIdentified = false;
};
