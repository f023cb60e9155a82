#pragma once

#include "net/ClientData.h"
#include "platform/Steam.h"

#include <SFML/Network/IpAddress.hpp>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

class GameEngine;
class Input;
class Message;
class RoomDatabase;

namespace sf {
class TcpListener;
class TcpSocket;
class UdpSocket;
} // namespace sf

// Where one received packet came from: a Steam id, or an IPv4 address with the UDP port of a datagram or
// the remote port of the TCP connection that carried it (the other port 0).
struct NetSender {
    uint64_t steamId = 0;
    sf::IpAddress address = sf::IpAddress::None;
    uint16_t udpPort = 0;
    uint16_t tcpPort = 0;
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
    static constexpr uint16_t DEFAULT_PORT = 27015;
    static constexpr uint16_t STEAM_PORT = 8766;
    static constexpr uint16_t QUERY_PORT = 27016;
    static constexpr size_t MAX_LOBBY_NAME = 255;
    static constexpr size_t MAX_PERSONA_NAME = 16;
    // A kick reason is cut to this many characters so that it always fits its 512-byte message.
    static constexpr size_t MAX_KICK_REASON = 200;
    // A client that sends nothing for this long is dropped.
    static constexpr int64_t CLIENT_TIMEOUT = 15000000;
    // Draining the transport stops after this long in one pass.
    static constexpr int64_t RECEIVE_BUDGET = 33332;
    // Accepted TCP connections: at most this many at once; one that no client's channel uses is closed once
    // TCP_IDLE_TIMEOUT has passed since it was accepted (longer than a client waits between connecting its
    // stream and asking to join, and than it tries before it gives up). A pending admission record that was
    // never admitted is freed after PENDING_TIMEOUT.
    static constexpr size_t MAX_TCP_CONNECTIONS = 16;
    static constexpr int64_t TCP_IDLE_TIMEOUT = 30000000;
    static constexpr int64_t PENDING_TIMEOUT = 10000000;
    // Longest client-to-server message a TCP frame may announce (a full 16384-byte message and the spare byte
    // every written message carries); a longer one closes the connection.
    static constexpr uint32_t MAX_TCP_FRAME = 16385;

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
    // Main thread: ends the loop, joins the server thread, then unbinds the socket and closes the listener.
    void stop();
    // The thread body.
    void run();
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

    // Drains the transport for this pass (Steam packets, or the UDP socket and the TCP connections).
    void receiveNetworkData();
    // One received packet: finds the sender's slot, passes it through that channel (or a temporary one for
    // a sender without a slot) and dispatches it. reliable: it came over TCP or the reliable Steam channel.
    void handleDatagram(const uint8_t* data, int32_t size, const NetSender& sender, bool reliable);
    // Refuses a client: "SV_CONNECT_REJECT" with the reason, outside any channel.
    void reject(uint64_t steamId, const sf::IpAddress& address, uint16_t port, const std::string& reason);

    // Admission.
    void onClientBeginAuthentication(uint64_t remoteSteamId, uint64_t statedSteamId);
    void onClientBeginAuthentication(const sf::IpAddress& address, uint16_t port);
    void onAuthCompleted(bool success, int32_t slot, bool reconnecting);
    void updateLobbyData();

    // Network logic, 20 times a second: time-outs, expiry of unused connections and stale admissions.
    void processNetworkLogic();
    void disconnect(uint8_t slot, bool timedOut, bool kicked);
    void sendPlayerList(int32_t slot);
    // The level data; see the definition for what is sent today.
    void sendLevelData(int32_t slot);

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
        std::vector<uint8_t> buffer;
        sf::IpAddress remoteAddress = sf::IpAddress::None;
        uint16_t remotePort = 0;
        int64_t acceptedAt = 0;
    };
    std::vector<std::unique_ptr<TcpConnection>> tcpConnections;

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
    void onConnectionRequest(Message& message, const NetSender& sender);
    void onAuthBegin(Message& message, const NetSender& sender);
    void onTestPacket(Message& message);
    bool isHostEndpoint(const sf::IpAddress& address, uint16_t port) const;
    int32_t countTakenSlots() const;
    // Reads waiting bytes of a TCP connection; true with one frame in `frame`. closed: the peer went away
    // or broke the framing.
    bool readTcpFrame(TcpConnection& connection, std::vector<uint8_t>& frame, bool& closed);
    void closeTcpConnection(size_t index);
    // Takes in the connections waiting on the listener (a few per call), refusing those over the bound.
    void acceptTcpConnections();
    void expireStaleRecords();
    std::string usageListing() const;

    ServerAddress address_;
    uint16_t boundPort_ = 0;
    std::unique_ptr<sf::UdpSocket> udpSocket_;
    std::unique_ptr<sf::TcpListener> tcpListener_;
    std::unique_ptr<sf::TcpSocket> pendingTcpSocket_;
    ServerPacketTap packetTap_;
    std::array<TapSink, MAX_CLIENTS> tapSinks_;
    ServerWatchdogFactory watchdogFactory_;
    sf::IpAddress hostAddress_ = sf::IpAddress::LocalHost;
    uint16_t hostPort_ = 0;
};
