#pragma once

#include "net/ClientData.h"
#include "net/ReportRefusals.h"
#include "net/StrangerTraffic.h"
#include "platform/Steam.h"

#include <SFML/Network/IpAddress.hpp>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

class Entity;
class GameEngine;
class Input;
class Message;
class RoomDatabase;

namespace sf {
class TcpListener;
class TcpSocket;
class UdpSocket;
} // namespace sf

// Where one received packet came from: a Steam id, or an IPv4 address with the UDP port of a datagram, or,
// for a message read from a TCP connection, that connection (`stream`, its socket) with its remote port and
// the datagram endpoint the connection proved to be (0 while it has proved none).
struct NetSender {
    uint64_t steamId = 0;
    sf::IpAddress address = sf::IpAddress::None;
    uint16_t udpPort = 0;
    uint16_t tcpPort = 0;
    const void* stream = nullptr;
};

// The pacing of the server loop: a game accumulator and a network accumulator fed with the time of each
// pass. Each is capped so that a slow pass drops time rather than catching up: at most one game step and one
// network pass follow any single pass.
class ServerPacing {
public:
    static constexpr int64_t GAME_STEP = 16666;
    static constexpr int64_t GAME_CAP = 25000;
    static constexpr int64_t NETWORK_PASS = 50000;
    static constexpr int64_t NETWORK_CAP = 75000;

    // Adds the microseconds of one pass to both accumulators, each cut to its cap.
    void addTime(int64_t dt);
    // True (and the step's time taken off) while a game step is due.
    bool takeGameStep();
    // True (and the pass's time taken off) while a network pass is due.
    bool takeNetworkPass();
    void clear() { game = network = 0; }

    int64_t game = 0;
    int64_t network = 0;
};

// The watchdog of the server loop (the application's "Server Canary"): the loop beats once per pass.
class ServerWatchdog {
public:
    virtual ~ServerWatchdog() = default;
    virtual void heartbeat() = 0;
};
using ServerWatchdogFactory = std::function<std::unique_ptr<ServerWatchdog>(const std::string& name, int seconds)>;

// Every packet the server sends, for tests and the fuzzer: slot -1 for a packet outside any channel
// (SV_SEND_INFO, SV_CONNECT_REJECT), else the client slot whose channel sent it; delivery 1 unreliable,
// 2 reliable. While a tap is set nothing goes to a socket or to Steam.
using ServerPacketTap
    = std::function<void(int32_t slot, const NetSender& to, const uint8_t* data, int32_t size, int32_t delivery)>;

// Where a direct-mode server listens.
struct ServerAddress {
    // The UDP port, and the TCP port (the same number). 0: the system chooses a free one (tests).
    uint16_t port = 27015;
    sf::IpAddress bindAddress = sf::IpAddress::Any;
};

// The host's authority for an online game. The hosting client creates it, starts it and joins it like any
// remote client. It owns a second GameEngine, four client slots and four admission slots, the sockets or the
// Steam game-server identity, and a thread that steps the game 60 times a second and runs the network logic
// 20 times a second.
//
// Threads: the main thread constructs, starts, stops and destroys the server and reads state(), the Steam
// flags and the lobby id; after start() everything else belongs to the server thread. No lock is taken.
//
// Everything received is outside input: a message read past its end is dropped without being acted on; a
// client is known by the transport that carries its packets (channel, address and port, Steam sender),
// never by what a message states; every length and index read is checked.
class Server : public SteamGameServerListener {
public:
    enum State : int32_t {
        STATE_IDLE = 0,
        STATE_CREATING_LOBBY = 1,
        STATE_RUNNING = 2,
        STATE_FAILED = 3,
        STATE_STOPPED = 4,
    };
    static constexpr int32_t MAX_CLIENTS = 4;
    // The count of an SV_GAME_EVENTS message is an 8-bit field.
    static constexpr size_t MAX_GAME_EVENTS_PER_MESSAGE = 255;
    static constexpr uint16_t DEFAULT_PORT = 27015;
    static constexpr uint16_t STEAM_PORT = 8766;
    static constexpr uint16_t QUERY_PORT = 27016;
    static constexpr size_t MAX_LOBBY_NAME = 255;
    static constexpr size_t MAX_PERSONA_NAME = 16;
    // A kick reason is cut to this many characters so that it always fits its 512-byte message.
    static constexpr size_t MAX_KICK_REASON = 200;
    // A client that sends nothing for this long is dropped.
    static constexpr int64_t CLIENT_TIMEOUT = 15000000;
    // A client that dropped out of a running game may come back for this long: its character stands where it
    // was, and the run goes on as if it still played. After that the slot is given up.
    static constexpr int64_t RECONNECT_TIME = 60000000;
    // Draining the transport stops after this long in one pass.
    static constexpr int64_t RECEIVE_BUDGET = 33332;
    // Accepted TCP connections: at most this many at once, and at most MAX_TCP_PER_ADDRESS from one address
    // (four players behind one router, a fifth being refused and one left over). A new connection over either
    // bound takes the place of the oldest one (from that address, or from anywhere) that never identified
    // itself; without such a one it is refused.
    static constexpr size_t MAX_TCP_CONNECTIONS = 16;
    static constexpr size_t MAX_TCP_PER_ADDRESS = 6;
    // A connection that has not identified itself by IDENTIFY_TIMEOUT after it was accepted is closed (longer
    // than a client waits between connecting its stream and asking to join). One that no client's channel
    // uses is closed once TCP_IDLE_TIMEOUT has passed since it was accepted, or RETIRED_GRACE after its client
    // left (time for a last message, a kick's reason, to go out). A pending admission record that was never
    // admitted is freed after PENDING_TIMEOUT.
    static constexpr int64_t IDENTIFY_TIMEOUT = 20000000;
    static constexpr int64_t TCP_IDLE_TIMEOUT = 30000000;
    static constexpr int64_t RETIRED_GRACE = 2000000;
    static constexpr int64_t PENDING_TIMEOUT = 10000000;
    // Longest client-to-server message a TCP frame may announce (a full 16384-byte message and the spare byte
    // every written message carries); a longer one closes the connection.
    static constexpr uint32_t MAX_TCP_FRAME = 16385;
    // A direct client proves which TCP connection is its own: "SV_SEND_INFO" gives it a token (64 bits, drawn
    // from the system's random source for each datagram endpoint that asks), and the first frame on its stream
    // is that token, 8 bytes, high byte first. A token is good once, for STREAM_TOKEN_LIFETIME; at most
    // MAX_STREAM_TOKENS wait at once, MAX_TOKENS_PER_ADDRESS of them for one address (the oldest give way).
    static constexpr uint32_t STREAM_TOKEN_BYTES = 8;
    static constexpr int64_t STREAM_TOKEN_LIFETIME = 30000000;
    static constexpr size_t MAX_STREAM_TOKENS = 256;
    static constexpr size_t MAX_TOKENS_PER_ADDRESS = 8;
    // Chat from one client: a burst of CHAT_BURST lines, then one line per CHAT_INTERVAL (faster than anyone
    // types); lines beyond that are dropped (commands count as lines).
    static constexpr int32_t CHAT_BURST = 5;
    static constexpr int64_t CHAT_INTERVAL = 500000;

    // usingSteam: a Steam game server with a lobby and peer packets; else direct UDP and TCP at `address`.
    // customWorld: the world the game is played in (the engine takes it); null for the built-in world.
    explicit Server(bool usingSteam, ServerAddress address = ServerAddress {});
    Server(bool usingSteam, std::unique_ptr<RoomDatabase> customWorld, ServerAddress address = ServerAddress {});
    // Stops the thread (if it runs) before anything is freed, leaves the lobby and logs the game server off.
    ~Server() override;
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Main thread, right after construction: binds (direct) or initialises the Steam game server, makes the
    // client records, starts a new game and the server thread. name: the lobby name, cut to 255 characters.
    // A failed start leaves state 3 and no thread.
    void start(const std::string& name);
    // For tests: start() without the thread. The sockets are bound and the caller runs the loop itself, one
    // runPass at a time, on its own thread.
    void startWithoutThread(const std::string& name);
    // Main thread: ends the loop, joins the server thread, then unbinds the socket and closes the listener.
    void stop();
    // The thread body: runPass until the server stops.
    void run();
    // One pass of the loop: the clock, the transport, the game steps and network passes that are due, and the
    // streams' send queues.
    void runPass();
    // One game step (server thread).
    void step();
    void newGame();
    void loadNextLevel();

    // For tests and the fuzzer: the server is set up as started (state 2, fresh client records, a new game)
    // with no socket, no Steam and no thread. Packets go in through handleDatagram; what it sends goes to
    // the packet tap (set it first).
    void startInPlace(const std::string& name);
    void setPacketTap(ServerPacketTap tap) { packetTap_ = std::move(tap); }
    void setWatchdogFactory(ServerWatchdogFactory factory) { watchdogFactory_ = std::move(factory); }
    // The hosting player's own client in direct mode: the address it sends from and, when known, its UDP
    // port (0: any port from that address). Default: the loopback address, any port. Only the first client
    // admitted from there is the host.
    void setHostEndpoint(const sf::IpAddress& address, uint16_t udpPort);

    int32_t getState() const { return state.load(); }
    // The port bound in direct mode (the chosen one when the address asked for 0); 0 before start.
    uint16_t getPort() const { return boundPort_; }
    // The port asked for when the start failed because it was taken (0: the start did not fail so).
    uint16_t portInUse() const { return portInUse_; }

    // Drains the transport for this pass (Steam packets, or the UDP socket and the TCP connections).
    void receiveNetworkData();
    // One received packet: finds the sender's slot, passes it through that channel (or a temporary one for
    // a sender without a slot) and dispatches it. reliable: it came over TCP or the reliable Steam channel.
    void handleDatagram(const uint8_t* data, int32_t size, const NetSender& sender, bool reliable);
    // Refuses a client: "SV_CONNECT_REJECT" with the reason, outside any channel.
    // kind: the reason's fixed part, under which a stranger's repeated rejections are counted.
    void reject(
        uint64_t steamId, const sf::IpAddress& address, uint16_t port, const std::string& reason, const char* kind);

    // Admission.
    void onClientBeginAuthentication(uint64_t remoteSteamId, uint64_t statedSteamId);
    void onClientBeginAuthentication(const sf::IpAddress& address, uint16_t port);
    void onAuthCompleted(bool success, int32_t slot, bool reconnecting);
    void updateLobbyData();

    // Connection grades: a client whose average latency is above BAD_LATENCY steps down from GOOD to BAD at
    // once and to TERRIBLE after TERRIBLE_AFTER more; it steps back up one grade at a time after goodTimeRequired
    // of good latency. A step down within REDOWNGRADE_WINDOW of the previous one doubles goodTimeRequired (at
    // most MAX_GOOD_TIME); a GOOD client halves it every GOOD_TIME_HALVING (at least MIN_GOOD_TIME).
    static constexpr int64_t BAD_LATENCY = 250000;
    static constexpr int64_t TERRIBLE_AFTER = 8000000;
    static constexpr int64_t REDOWNGRADE_WINDOW = 10000000;
    static constexpr int64_t MAX_GOOD_TIME = 60000000;
    static constexpr int64_t MIN_GOOD_TIME = 1000000;
    static constexpr int64_t GOOD_TIME_HALVING = 4000000;
    // Network passes between two resends of the level data to a client that plays another stage.
    static constexpr int32_t LEVEL_RESEND_PASSES = 40;
    // Every count of a level change or player event message is an 8-bit field.
    static constexpr size_t MAX_ENTRIES_PER_MESSAGE = 255;
    // Level changes held for a client that has not acknowledged its level data: past this many (tile and fluid
    // together; each costs at least four bytes on the wire) the level data, which holds them all, is no larger,
    // and it is sent again in their place.
    static constexpr size_t MAX_PENDING_LEVEL_CHANGES = 102400 / 4;

    // Network logic, 20 times a second: time-outs, connection grades, each client's game update (thinned out
    // for a lagging client), the release of finished items no item event refers to any more, level changes and
    // game events, and expiry of unused connections and stale admissions.
    void processNetworkLogic();
    // Sends what the clients' streams have queued; a client whose stream broke (or that left its queue unread
    // past the bound) is dropped as timed out.
    void flushStreams();
    // Tells every client in the game that the server is closing (when it stops).
    void announceClosing();
    void disconnect(uint8_t slot, bool timedOut, bool kicked);
    void sendPlayerList(int32_t slot);
    // "SV_LEVEL_INFO", reliable: the item generator's seed, the start-stage flag and, outside the start stage, the
    // level's tile data. The client counts as not having loaded the level until it acknowledges it; the level
    // changes waiting for it are dropped, since the level data holds them.
    void sendLevelData(int32_t slot);
    // The tile changes and fluid changes waiting for the client, at most 255 of each (SV_TILE_UPDATE,
    // SV_WATER_UPDATE, reliable); the rest wait for the next pass. Nothing until the client loaded the level.
    void sendTileUpdates(int32_t slot);
    // What the server's copy of the slot's player queued for its own client, one reliable message per kind that
    // has entries: spacetime change, berserks, slaps, chaos teleports, slow teleports, heals, the stat update and
    // the status effects. At most 255 entries of a list go in one message; the rest wait for the next time.
    void sendPlayerEvents(int32_t slot);
    // The level's game events meant for the client of the slot (at most 255, in list order), one reliable
    // SV_GAME_EVENTS message; nothing when none is meant for it.
    void sendGameEvents(int32_t slot);

    // Game updates (net/ServerGameState.cpp). Builds and sends one "SV_GAME_UPDATE" to the client of the slot:
    // the run's shared state and, unless headerOnly, the replicated entities coded against the snapshot the
    // client acknowledged last (in full when it acknowledged none, at most once every FULL_UPDATE_INTERVAL
    // frames: in between nothing is sent and the frame number is used up) and the item events of every player.
    // An update never grows past what the channel sends: entities that do not fit wait for the next update,
    // item events that do not fit stay pending. Then the player's event messages (sendPlayerEvents).
    void sendGameState(uint8_t client, bool headerOnly);
    // Gives the entity a network id if it has none (or if its id is held by another entity) and appends its
    // state to the snapshot; false when no id is free.
    bool addEntityToSnapshot(Snapshot& snapshot, const std::shared_ptr<Entity>& entity);
    // Appends the item-event section: per player slot a presence bit and, with a player, the pending events of
    // its inventory (at most 255, and only as many as fit before the update's bitLimit; the rest stay pending).
    void writeItemEvents(uint8_t client, Message& message, int32_t bitLimit);

    // Frames between full updates to a client that acknowledges none.
    static constexpr int32_t FULL_UPDATE_INTERVAL = 30;
    // An id given up by one entity goes to another only after this much server clock, unless all ids were used.
    static constexpr int64_t NET_ID_REUSE_DELAY = 9999999;
    // The lowest id the server gives. Id 0 is never given: the fields that carry an id in a player's state read
    // 0 as "none" (an item's id below 1 means no item), so ids run from 1 to Snapshot::MAX_ENTITIES - 1.
    static constexpr int32_t FIRST_NET_ID = 1;
    // Network ids: one bit per id ever given (set while an entity holds it; id 0's bit is always set), the server
    // clock when each was last released, and the entity that holds each id.
    std::vector<bool> netIdUsed;
    std::vector<int64_t> netIdFreeTimes;
    // The server clock at which the state of the entity holding each id was last taken (-1: not yet).
    std::vector<int64_t> netIdStateTimes;
    std::map<int32_t, std::shared_ptr<Entity>> netIdEntities;

    // The client's reports about its own player (net/ServerInput.cpp): each handler takes the sending slot and
    // the message after its type byte. A client is the authority over its own player; the server applies the
    // reports to its copy after checking that the slot is in use, that every entity named by network id exists
    // and is of the kind the report is about, and that every number lies in its table.
    void onReceiveInput(int32_t slot, Message& message);
    // One player record of the client's input applied to its player (Player::deserializeServerSide). Its
    // position and speed stand only while the client plays the server's level (it acknowledged the level data)
    // and the place is not inside rock: a record written on the level the party left, or one that buries the
    // player, leaves the player where the server has it. False when the record could not be read.
    bool applyPlayerRecord(int32_t slot, Player& player, Message& message);
    void onReceivePlayerHurt(int32_t slot, Message& message);
    void onReceiveCombatEvent(int32_t slot, Message& message);
    void onReceiveReliableRpc(int32_t slot, Message& message);
    // Whether the server's copy of the player bears out a hurt its client reports with no source and PURE damage,
    // the hurt a player deals itself (net/ServerPlayerEvents.cpp). Up to the hardest landing (or a tenth of the
    // player's health) it is ordinary and taken at the client's word; more needs the copy inside solid tiles,
    // below the level's floor, with its head in water, or a skeleton whose time may have run out.
    static bool selfHarmBorneOut(const Player& player, int32_t damage);
    // The client's requests (net/ServerRequests.cpp): items, item event acknowledgements, tree levels and the
    // details of replicated entities. The server decides and answers through updates, item events and replies.
    void onReceiveItemAction(int32_t slot, Message& message);
    void onReceiveItemEventAcks(int32_t slot, Message& message);
    void onReceiveAffinityLevel(int32_t slot, Message& message);
    void onReceiveEntityDetailsRequest(int32_t slot, Message& message);

    // A client queues at most this many input frames for one "CL_INPUT"; frames past it in a message are read
    // but neither drive the player nor step it.
    static constexpr int32_t MAX_INPUT_FRAMES = 50;
    // How far (in pixels, between the two boxes) an item or a shrine may lie from the player's box for a
    // pick-up, a drop, a use or a prayer, and a plant's head or a hand for a grab the client reports: the game's
    // own pick-up and grab need the boxes to touch, and the player's reported position may lag the server's
    // world by a few steps.
    static constexpr float REQUEST_REACH = 32.f;
    // An "SV_ENTITY_DETAILS" reply: its capacity, and the 32-bit terminator that ends its records.
    static constexpr int32_t DETAILS_REPLY_CAPACITY = 16384;
    // Longest a status effect reported by a client may last, in steps (ten minutes).
    static constexpr int32_t MAX_REPORTED_STATUS_STEPS = 36000;
    // How far (between the boxes) the unit a client says its player blocked, the shadow knight it says stole its
    // health and the source of a hit it says its player took may lie from the server's copy of the player: a
    // weapon's length, a bolt's travel while the report was on its way, and the lag of the client's view.
    static constexpr float HIT_REACH = 480.f;
    // How far the target of a spell a client reports (its charm), and the nearer end of a teleport it reports,
    // may lie from the player's box: farther than the screen shows.
    static constexpr float SIGHT_REACH = 1200.f;
    // The most damage a blocked hit a client reports may carry: more than any hit of the game.
    static constexpr int32_t MAX_REPORTED_DAMAGE = 1000000;

    // The reports of admitted clients refused so far, by kind (report_kind's names), and those of one slot's
    // clients. Each kind from each client is logged once per ReportRefusals::WINDOW_MICROSECONDS; the repeats are
    // counted and summed up in one line when the window closes.
    const std::map<std::string, uint64_t>& refusedReports() const { return refusals_.byKind(); }
    uint64_t refusedReportsFrom(int32_t slot) const { return refusals_.fromSlot(slot); }

    // Chat.
    void onReceiveChatMessage(int32_t slot, Message& message);
    // Returns true when the reply goes to everyone, false when only to the sender.
    bool handleChatCommand(std::string text, int32_t slot, std::string& reply);
    void sendServerMessage(const std::string& text);

    // Steam game-server callbacks (server thread, from runCallbacks).
    void onSteamServersConnected() override;
    void onSteamServersConnectFailure(int32_t result) override;
    void onSteamServersDisconnected(int32_t result) override;
    void onPolicyResponse(bool secure) override;
    void onValidateAuthTicketResponse() override;
    void onP2PSessionRequest(uint64_t steamIdRemote) override;
    void onP2PSessionConnectFail(uint64_t steamIdRemote, int32_t error) override;
    void onSteamLobbyCreated(int32_t result, uint64_t lobbyId, bool ioFailure) override;

    // State shared with the main thread.
    std::atomic<int32_t> state { STATE_IDLE };
    std::atomic<bool> steamLoggedOn { false };
    std::atomic<uint64_t> lobbyId { 0 };

    const bool usingSteam;
    std::unique_ptr<Input> input;
    std::thread thread;
    // Microseconds since the loop began; the time of every send and receive.
    int64_t clock = 0;
    int32_t networkPassCount = 0;
    uint64_t hostSteamId = 0;
    std::unique_ptr<GameEngine> gameEngine;
    bool newGameRequested = false;
    bool publicLobby = false;
    bool hardMode = false;
    std::string lobbyName = "Default Server Name";
    bool lobbyOpen = false;
    std::array<std::unique_ptr<ClientData>, MAX_CLIENTS> clientData;
    std::array<std::unique_ptr<ClientData>, MAX_CLIENTS> pendingClientData;
    ServerPacing pacing;

    // One accepted TCP connection with its unread bytes (the stream is framed by a 32-bit length, high byte
    // first, as the channel writes it).
    struct TcpConnection {
        std::unique_ptr<sf::TcpSocket> socket;
        StreamFramer framer;
        sf::IpAddress remoteAddress = sf::IpAddress::None;
        uint16_t remotePort = 0;
        int64_t acceptedAt = 0;
        // The connection presented a token: it belongs to the client at this datagram endpoint.
        bool identified = false;
        sf::IpAddress endpointAddress = sf::IpAddress::None;
        uint16_t endpointPort = 0;
        // Its client left (-1: not yet); it is never given to a channel again.
        int64_t retiredAt = -1;
        // To be closed at the end of the walk that found it broken.
        bool closing = false;
    };
    std::vector<std::unique_ptr<TcpConnection>> tcpConnections;

    // Received stream bytes of one connection (the socket's, or the fuzzer's): frames them, takes the first as
    // the connection's token and hands the others to handleDatagram. False when the connection is to be closed
    // (a frame too long, a missing or unknown token).
    bool handleStreamBytes(TcpConnection& connection, const uint8_t* data, size_t size);
    // Closes one connection: every channel that uses it lets it go first.
    void closeTcpConnection(size_t index);

private:
    // Per-slot sink that hands a channel's packets to the tap.
    class TapSink : public PacketSink {
    public:
        Server* server = nullptr;
        int32_t slot = 0;
        bool deliver(const uint8_t* data, int32_t size, int32_t delivery) override;
    };

    bool prepareStart(const std::string& name);
    void makeClientRecords();
    // Binds the datagram socket and the stream listener to one port number (several picks when any port will do).
    bool bindSockets();
    // Sends a message outside any channel: to the tap, over Steam (port 0 in Steam mode) or as a datagram.
    void sendRaw(const Message& message, const NetSender& to, int32_t delivery);
    // "SV_CONNECT_REJECT" with the reason, outside any channel (delivery as sendRaw).
    void sendConnectReject(const NetSender& to, const std::string& reason, int32_t delivery);
    void sendToSlot(int32_t slot, Message& message);
    int32_t findSlot(const NetSender& sender) const;
    // ownChannel: the message came on the client's own channel (its stream, or a datagram that continued its
    // channel's sequence); only such a message may end the client's connection.
    void dispatch(int32_t slot, Message& message, const NetSender& sender, bool ownChannel);
    // Writes why a datagram was refused: at once for a client's slot, rate-limited per address for a sender
    // without one (slot -1).
    void refuse(int32_t slot, const NetSender& sender, int level, const std::string& line);
    // Counts a report of the kind refused from the client of the slot; true when its line is to be written (the
    // first of the kind from that client in the window).
    bool refusing(int32_t slot, const char* kind);
    // Whether to write the handshake lines of the kind for this sender: always for a client's slot; for a
    // stranger the first of each kind in a window, the repeats only counted.
    bool speaks(const NetSender& sender, const char* kind);
    std::string strangerAddress(const NetSender& sender) const;
    void onConnectionRequest(Message& message, const NetSender& sender);
    void onAuthBegin(Message& message, const NetSender& sender);
    void onTestPacket(Message& message, const NetSender& sender);
    bool isHostEndpoint(const sf::IpAddress& address, uint16_t port) const;
    int32_t countTakenSlots() const;
    // Reads what waits on a connection's socket (no more than one frame's worth is kept). False when the
    // peer went away.
    bool readTcpConnection(TcpConnection& connection);
    // Handles the next whole frame of a connection; FRAME_NONE when none is complete, FRAME_CLOSE when the
    // connection is to be closed.
    enum StreamStep { FRAME_NONE, FRAME_HANDLED, FRAME_CLOSE };
    StreamStep takeStreamFrame(TcpConnection& connection);
    // The first frame of a connection: its token. False when it proves nothing.
    bool identifyStream(TcpConnection& connection, const std::vector<uint8_t>& frame);
    // The token for a datagram endpoint: the one it was given and has not used, else a new one.
    uint64_t issueStreamToken(const sf::IpAddress& address, uint16_t udpPort);
    // Gives an identified connection to the active client at its endpoint that has no stream yet.
    void attachStream(TcpConnection& connection);
    // Marks a connection closing and takes it from every channel that uses it.
    void dropConnection(TcpConnection& connection);
    // A connection its far end closed: dropped, and when it was an active client's own stream, that client has
    // left as if its goodbye had come (the goodbye is one datagram, which a lossy line may lose; without its
    // stream a client gets no reliable message again).
    void onStreamClosed(TcpConnection& connection);
    // Removes the connections marked closing.
    void sweepClosedConnections();
    // Closes the oldest connection (from `from`, or from anywhere when null) that has not identified itself;
    // false when there is none.
    bool closeOldestUnidentified(const sf::IpAddress* from);
    // Takes in the connections waiting on the listener (a few per call), refusing those over the bounds.
    void acceptTcpConnections();
    void expireStaleRecords();
    // Steps the connection grade of an active client from its channel's average latency; logs each change.
    void gradeConnection(int32_t slot, ClientData& record);
    // Whether a client of this grade is served in this pass.
    bool servedThisPass(const ClientData& record) const;
    // One served client's sending: a pending fragment, else the level data and a header-only update for a client
    // in another stage, else its game update.
    void serveClient(int32_t slot, ClientData& record);
    // Finished items that wait for their item events (serverDead) and that no pending event names any more may
    // leave the level.
    void releaseAcknowledgedItems();
    // The start stage refuses the exit while a client has no player yet: the first player entering the exit is
    // sent back (SV_CANCEL_EXIT to its client).
    void cancelStartStageExit();
    // A new level goes to every client whole: the changes it queued while it was built are forgotten.
    void forgetLevelChanges();
    // Advances the level fades of a step; true when the fade-out ended in this step.
    bool advanceFades();
    std::string usageListing() const;

    ServerAddress address_;
    uint16_t boundPort_ = 0;
    uint16_t portInUse_ = 0;
    std::unique_ptr<sf::UdpSocket> udpSocket_;
    std::unique_ptr<sf::TcpListener> tcpListener_;
    std::unique_ptr<sf::TcpSocket> pendingTcpSocket_;
    ServerPacketTap packetTap_;
    std::array<TapSink, MAX_CLIENTS> tapSinks_;
    ServerWatchdogFactory watchdogFactory_;
    sf::IpAddress hostAddress_ = sf::IpAddress::LocalHost;
    uint16_t hostPort_ = 0;
    // Tokens given out and not yet presented, oldest first.
    struct StreamToken {
        sf::IpAddress address;
        uint16_t udpPort = 0;
        uint64_t token = 0;
        int64_t issuedAt = 0;
    };
    std::vector<StreamToken> streamTokens_;
    // Refusals of datagrams from senders without a slot, per address (server thread).
    StrangerTraffic strangers_;
    // Refused reports of admitted clients, by kind and slot (server thread).
    ReportRefusals refusals_;
    // Set while a datagram from a sender without a slot is dispatched.
    bool strangerDatagram_ = false;
    // The loop's clock.
    int64_t loopStart_ = 0;
    int64_t loopPrevious_ = 0;
    bool loopStarted_ = false;
};
