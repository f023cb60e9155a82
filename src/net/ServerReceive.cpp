// The server's receiving: draining the transport, finding the sender's slot, the connectionless handshake
// ("CL_INITIATE_CONNECTION" answered by "SV_SEND_INFO" or "SV_CONNECT_REJECT") and the dispatch by type.
#include "base/Log.h"
#include "base/StaticTables.h"
#include "game/GameEngine.h"
#include "net/Packets.h"
#include "net/Server.h"
#include "net/wire/Message.h"
#include "net/wire/QuietReads.h"

#include <SFML/Network/TcpListener.hpp>
#include <SFML/Network/TcpSocket.hpp>
#include <SFML/Network/UdpSocket.hpp>

#include <algorithm>
#include <chrono>
#include <optional>
#include <random>

namespace {

// Room for one datagram; the channel never sends more than a fragment's worth unreliably.
constexpr size_t DATAGRAM_BUFFER = 65536;
// The channel number carries the delivery: sendRaw picks this one for delivery 2, and the receive
// loop polls it first and passes reliable as channel == 1. That test uses the literal 1, so a
// change here has to be made there too.
constexpr int32_t STEAM_RELIABLE_CHANNEL = 1;
constexpr int32_t STEAM_UNRELIABLE_CHANNEL = 0;

// Uses the steady clock, so a change of the system's time of day can neither stretch nor cut the
// receive budget measured with it.
int64_t microsecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

// Returns false when no tap is set, and true once the tap has been given the bytes. The slot is
// used as an index unchecked, so it must lie within clientData.
bool Server::TapSink::deliver(const uint8_t* data, int32_t size, int32_t delivery)
{
    if (!server->packetTap_)
        return false;
    NetSender to;
    const ClientData* record = server->clientData[slot].get();
    // An empty slot is no error: the tap is still called, with a NetSender left at its defaults.
    if (record) {
        to.steamId = record->steamIDUser;
        to.address = record->address;
        to.udpPort = record->port;
    }
    server->packetTap_(slot, to, data, size, delivery);
    return true;
}

// Sends without going through a client's Netchan, which is what the handshake needs, since a
// stranger has none. A tap takes precedence over both transports: while one is set, nothing from
// here reaches Steam or the UDP socket, and slot -1 tells the tap that no client slot is involved.
void Server::sendRaw(const Message& message, const NetSender& to, int32_t delivery)
{
    if (packetTap_) {
        packetTap_(-1, to, message.getData(), message.getSize(), delivery);
        return;
    }
    // Both ports at 0 mark a destination reached by its Steam id. With either port set, the
    // message goes out by UDP even when usingSteam is true.
    if (usingSteam && to.udpPort == 0 && to.tcpPort == 0) {
        if (SteamGameServer* gs = SteamGameServers::gameServer()) {
            // Delivery 2 takes the reliable channel and send type 2; any other value takes the
            // unreliable channel and send type 1. The UDP path below ignores delivery.
            const int32_t channel = delivery == 2 ? STEAM_RELIABLE_CHANNEL : STEAM_UNRELIABLE_CHANNEL;
            gs->sendP2PPacket(to.steamId, message.getData(), static_cast<uint32_t>(message.getSize()),
                delivery == 2 ? 2 : 1, channel);
        }
        return;
    }
    // A packet that came over TCP is answered on the datagram port of the same number, where the client's
    // channel listens for datagrams as well.
    const uint16_t port = to.udpPort != 0 ? to.udpPort : to.tcpPort;
    // Without a UDP socket, or with both ports at 0, the message is dropped silently; callers get
    // no result to test.
    if (udpSocket_ && port != 0)
        udpSocket_->send(message.getData(), static_cast<size_t>(message.getSize()), to.address, port);
}

// Goes through the client's own channel, unlike sendRaw, and is sent reliably. An empty slot is
// skipped, but the index itself is not checked.
void Server::sendToSlot(int32_t slot, Message& message)
{
    ClientData* record = clientData[slot].get();
    if (record)
        record->netchan.transmit(message, SEND_RELIABLE, clock);
}

// Maps a sender to its slot, or -1 for a stranger; handleDatagram and dispatch choose their whole
// path by that value. Records that are not active are passed over, so their senders still count as
// strangers.
int32_t Server::findSlot(const NetSender& sender) const
{
    for (int32_t i = 0; i < MAX_CLIENTS; ++i) {
        const ClientData* record = clientData[i].get();
        if (!record || !record->active)
            continue;
        if (usingSteam) {
            // An id of 0 matches nobody, so a sender without an id cannot land on a record whose
            // id is also 0.
            if (sender.steamId != 0 && record->steamIDUser == sender.steamId)
                return i;
            continue;
        }
        const Netchan& channel = record->netchan;
        // A stream speaks for the client whose channel it was given to (it proved itself with its token), and
        // for nobody else, whatever address it shares with others.
        if (sender.stream) {
            if (channel.tcpSocket == sender.stream)
                return i;
            // The address test below must not be reached for a stream: takeStreamFrame fills in
            // the client's datagram address and port as well, so a stream not attached to that
            // client's channel would otherwise match by address.
            continue;
        }
        // Address and port must both agree: two clients behind one address, on ports 5000 and
        // 5001, are told apart by port alone. Port 0 is ruled out so that it cannot match a
        // channel whose own port is 0.
        if (channel.remoteIp == sender.address && sender.udpPort != 0 && channel.udpPort == sender.udpPort)
            return i;
    }
    return -1;
}

// This text is the key under which a stranger's lines are counted. It leaves out the port, so a
// sender that keeps changing ports still falls under one count.
std::string Server::strangerAddress(const NetSender& sender) const
{
    return usingSteam ? "Steam user " + std::to_string(sender.steamId) : sender.address.toString();
}

// Each call is noted, so call it once per refusal and log only when it returns true. Counts are
// kept by slot and kind.
bool Server::refusing(int32_t slot, const char* kind)
{
    return refusals_.note(slot, kind, clock);
}

// True means the caller may write its log line. While strangerDatagram_ is false the answer is
// true and nothing is counted; only dispatch sets that flag, around a stranger's handlers.
bool Server::speaks(const NetSender& sender, const char* kind)
{
    return !strangerDatagram_ || strangers_.noteLine(strangerAddress(sender), kind, clock);
}

// A known client's line is written every time. With slot -1 the line is noted against the sender's
// address and written only when strangers_ allows it, with the address and the window length in
// seconds added.
void Server::refuse(int32_t slot, const NetSender& sender, int level, const std::string& line)
{
    if (slot >= 0) {
        LOG(static_cast<LogLevel>(level)) << line;
        return;
    }
    const std::string address = strangerAddress(sender);
    if (strangers_.note(address, clock)) {
        LOG(static_cast<LogLevel>(level)) << line << " (from " << address << "; more from there in the next "
                                          << StrangerTraffic::WINDOW_MICROSECONDS / 1'000'000 << " s are only counted)";
    }
}

// Finds the slot first, because it decides which channel checks the message and how a refusal is
// logged. Only what the channel's process accepts goes on to dispatch. reliable is true for stream
// frames and for Steam's reliable channel.
void Server::handleDatagram(const uint8_t* data, int32_t size, const NetSender& sender, bool reliable)
{
    const int32_t slot = findSlot(sender);
    // Repeated here although receiveNetworkData does it too, because handleStreamBytes arrives at
    // this method without passing through there.
    strangers_.summarise(clock);
    refusals_.summarise(clock);
    // Transports can hand over an empty datagram; it is turned away before a Message is built on
    // it.
    if (size <= 0) {
        refuse(slot, sender, L_DEBUG, "Got garbage on server socket, too short");
        return;
    }
    Message message(data, size);
    // A stranger's message read past its end is reported, counted, by the lines below, not by the reader.
    std::optional<QuietReads> quiet;
    // The object lives to the end of this method, so it also covers the reads made by the handlers
    // that dispatch calls.
    if (slot < 0)
        quiet.emplace();
    bool accepted = false;
    bool ownChannel = false;
    if (slot >= 0) {
        accepted = clientData[slot]->netchan.process(message, clock, reliable);
        // lastInSequence is asked after process, so that it speaks of this message. A reliable
        // delivery counts as the client's own sequence without asking.
        ownChannel = reliable || clientData[slot]->netchan.lastInSequence();
    } else {
        // A stranger's message is unpacked by a channel that exists for this call only, so unknown
        // senders leave no channel state behind.
        Netchan temporary;
        temporary.reset();
        if (usingSteam) {
            temporary.remoteAddress = sender.steamId;
            temporary.useSteam = true;
        } else {
            temporary.udpSocket = udpSocket_.get();
            temporary.remoteIp = sender.address;
            temporary.udpPort = sender.udpPort;
            temporary.tcpPort = sender.tcpPort;
        }
        temporary.isServer = true;
        // What a stranger's datagram is refused for is summed up per address here, not written per datagram.
        temporary.quiet = true;
        accepted = temporary.process(message, clock, reliable);
    }
    if (!accepted) {
        refuse(slot, sender, L_SERVER, "Discarding a packet.");
        return;
    }
    dispatch(slot, message, sender, ownChannel);
}

// slot must be -1 or an occupied slot, as findSlot returns it: the record is dereferenced below
// without a test. A stranger can reach only the three handshake and test handlers; game messages
// need a slot.
void Server::dispatch(int32_t slot, Message& message, const NetSender& sender, bool ownChannel)
{
    // The type is the first 8 bits; the handlers read on from there, so the order of reads is the
    // message format. The overflow test comes before the type is used for anything.
    const int32_t type = message.readBits(8);
    if (message.overflowed()) {
        refuse(slot, sender, L_SERVER, "Server::receiveNetworkData: a message without a type. Ignoring packet.");
        return;
    }

    if (slot < 0) {
        // The handshake's lines for a stranger are counted per address past the first of each kind.
        strangerDatagram_ = true;
        switch (type) {
        case CL_INITIATE_CONNECTION:
            onConnectionRequest(message, sender);
            break;
        case CL_AUTH_BEGIN:
            onAuthBegin(message, sender);
            break;
        case CL_TEST_PACKET:
            onTestPacket(message, sender);
            break;
        default:
            refuse(slot, sender, L_SERVER,
                "Received a non-connect request type packet (" + std::string(packetTypeToString(type))
                    + ") from unknown person. Ignoring packet.");
            break;
        }
        // Has to be reached after every stranger's message, so the switch above must not return
        // early. Left set, the flag would make speaks count a known client's handshake lines as a
        // stranger's.
        strangerDatagram_ = false;
        return;
    }

    ClientData& record = *clientData[slot];
    switch (type) {
    case CL_INITIATE_CONNECTION:
        onConnectionRequest(message, sender);
        break;
    case CL_AUTH_BEGIN:
        onAuthBegin(message, sender);
        break;
    case CL_DISCONNECT:
        // A datagram that only a resynchronising run let in may be forged (its sender address is not proof):
        // it does not end the connection. The client's own leaving continues its sequence.
        if (!ownChannel) {
            LOG(L_SERVER) << "Server: a CL_DISCONNECT for client " << slot
                          << " outside its channel's own sequence. Ignoring packet.";
            break;
        }
        disconnect(static_cast<uint8_t>(slot), false, false);
        break;
    case CL_NEW_GAME_REQUEST:
        // Only the hosting player starts the next run, and only once this one is over.
        if (record.isHost && (gameEngine->gameOver || gameEngine->runFinished)) {
            // Only leaves a request; the run is not restarted in the middle of reading messages.
            newGameRequested = true;
        } else if (refusing(slot, report_kind::NEW_GAME)) {
            LOG(L_SERVER) << "Server: client " << slot << " asked for a new game"
                          << (record.isHost ? " while the run goes on" : ", which only the host may") << ", refused";
        }
        break;
    case CL_CHAT_MESSAGE:
        onReceiveChatMessage(slot, message);
        break;
    case CL_LEVEL_ACK:
        // The level sent is loaded: the full update the client needs on it goes with the next pass. A full update
        // sent before it had the level (a rejoiner's first) must not hold this one back for the 30 frames that
        // space full updates nobody acknowledges. Only once for each level sent.
        if (!record.loadedLevel)
            record.lastFullUpdateFrame = 0;
        // Set after the test above, so a repeated acknowledgement finds it true and leaves
        // lastFullUpdateFrame alone.
        record.loadedLevel = true;
        LOG(L_SERVER) << "Client " << slot << " finished loading level.";
        break;
    case CL_TEST_PACKET:
        onTestPacket(message, sender);
        break;
    case CL_REQUEST_LEVEL_INFO:
        LOG(L_SERVER) << "Received request from client " << slot
                      << " for level data. loadedLevel: " << record.loadedLevel;
        sendLevelData(slot);
        break;
    case CL_INPUT:
        onReceiveInput(slot, message);
        break;
    case CL_PLAYER_HURT:
        onReceivePlayerHurt(slot, message);
        break;
    case CL_COMBAT_EVENT:
        onReceiveCombatEvent(slot, message);
        break;
    case CL_RELIABLE_RPC:
        onReceiveReliableRpc(slot, message);
        break;
    case CL_ITEM_ACTION:
        onReceiveItemAction(slot, message);
        break;
    case CL_ACK_USE_ITEM:
        onReceiveItemEventAcks(slot, message);
        break;
    case CL_AFFINITY_LEVEL_UP:
        onReceiveAffinityLevel(slot, message);
        break;
    case CL_REQUEST_ENTITY_DETAILS:
        LOG(L_SERVER) << "Received request for additional entity details.";
        onReceiveEntityDetailsRequest(slot, message);
        break;
    // An unknown type costs a known client only this message; the connection stays.
    default:
        LOG(L_ERROR) << "Server: Received unknown msgType - " << type;
        break;
    }
}

// Answers a request without admitting anyone: the reply is a rejection or SV_SEND_INFO. It is also
// called for clients that already have a slot, so a request may be repeated; the stream token is
// then the same one as long as it is still held.
void Server::onConnectionRequest(Message& message, const NetSender& sender)
{
    // Taken before the version is read, so the log shows where the message body began.
    const int32_t cursor = message.getBitCursor();
    const std::string clientVersion = message.readString();
    if (message.overflowed()) {
        if (speaks(sender, "CL_INITIATE_CONNECTION cut short")) {
            LOG(L_SERVER) << "Received CL_INITIATE_CONNECTION. getBit(): " << cursor;
            LOG(L_SERVER) << "Received CL_INITIATE_CONNECTION cut short. Ignoring packet.";
        }
        return;
    }
    const bool sameVersion = clientVersion == GAME_VERSION_MAJOR;
    // speaks is called once and its answer kept, because each call may count a line. The two kinds
    // are counted apart, so a first mismatch is still logged after many ordinary requests from the
    // same address.
    const bool logged
        = speaks(sender, sameVersion ? "CL_INITIATE_CONNECTION" : "CL_INITIATE_CONNECTION of another version");
    if (logged) {
        LOG(L_SERVER) << "Received CL_INITIATE_CONNECTION. getBit(): " << cursor;
        LOG(L_SERVER) << "Client version: " << clientVersion;
    }
    if (!sameVersion) {
        reject(sender.steamId, sender.address, sender.udpPort != 0 ? sender.udpPort : sender.tcpPort,
            std::string("Game version mismatch. Server version: ") + GAME_VERSION_MAJOR
                + " vs. Client: " + clientVersion,
            "rejected for its version");
        return;
    }

    // The layout is the type in 8 bits, one bit for Steam and one for the custom room database,
    // then the server's Steam id and lobby name, or without Steam a 64-bit stream token. The
    // receiver has to read the fields in this order and width.
    Message info(512);
    info.writeBits(SV_SEND_INFO, 8);
    info.writeBits(usingSteam ? 1 : 0, 1, true);
    info.writeBits(gameEngine->customRoomDatabase ? 1 : 0, 1, true);
    if (usingSteam) {
        SteamGameServer* gs = SteamGameServers::gameServer();
        // Without a game server interface the id is written as 0, which keeps the layout
        // unchanged.
        info.writeUint64(gs ? gs->getSteamID() : 0);
        info.writeString(lobbyName);
        if (logged) {
            LOG(L_SERVER) << "Sending SV_SEND_INFO. size:" << info.getSize();
            LOG(L_SERVER) << "Attempting to send SV_SEND_INFO to " << sender.steamId;
        }
        NetSender to = sender;
        // sendRaw takes its Steam branch only when both ports are 0.
        to.udpPort = to.tcpPort = 0;
        sendRaw(info, to, 1);
        return;
    }
    // The token that the client's stream presents first, to prove it is this client's.
    info.writeUint64(sender.udpPort != 0 ? issueStreamToken(sender.address, sender.udpPort) : 0);
    if (logged) {
        LOG(L_SERVER) << "Attempting to send SV_SEND_INFO to " << sender.address.toString() << ":"
                      << (sender.udpPort != 0 ? sender.udpPort : sender.tcpPort);
    }
    sendRaw(info, sender, 1);
}

void Server::onAuthBegin(Message& message, const NetSender& sender)
{
    uint64_t statedSteamId = 0;
    // One bit tells whether a 64-bit id follows; without it the stated id stays 0. The reads are
    // made without Steam too, so a message cut short is dropped in either mode.
    if (message.readBits(1, true) == 1)
        statedSteamId = message.readUint64();
    if (message.overflowed()) {
        if (speaks(sender, "CL_AUTH_BEGIN cut short")) {
            LOG(L_SERVER) << "Received CL_AUTH_BEGIN";
            LOG(L_SERVER) << "Received CL_AUTH_BEGIN cut short. Ignoring packet.";
        }
        return;
    }
    if (speaks(sender, "CL_AUTH_BEGIN")) {
        LOG(L_SERVER) << "Received CL_AUTH_BEGIN";
    }
    if (usingSteam) {
        // Both ids are handed on: the one the transport reports for the packet and the one the
        // client states in it.
        onClientBeginAuthentication(sender.steamId, statedSteamId);
    } else {
        // A client that spoke over its stream only is answered on the datagram port of the same number.
        onClientBeginAuthentication(sender.address, sender.udpPort != 0 ? sender.udpPort : sender.tcpPort);
    }
}

// Changes nothing on the server: it reads fields of fixed widths, a string and a last 32-bit
// field, and logs them. One overflow test after the last read covers all of them.
void Server::onTestPacket(Message& message, const NetSender& sender)
{
    // Read everything first: a packet cut short is dropped without logging half of it.
    const int32_t a = message.readBits(8);
    const int32_t b = message.readBits(16);
    const int32_t c = message.readBits(32);
    const uint64_t d = message.readUint64();
    const int32_t e = message.readBits(8);
    const int32_t f = message.readBits(16);
    const int32_t g = message.readBits(32);
    const std::string text = message.readString();
    const int32_t h = message.readBits(32);
    if (message.overflowed()) {
        if (speaks(sender, "CL_TEST_PACKET cut short")) {
            LOG(L_SERVER) << "Server: CL_TEST_PACKET cut short. Ignoring packet.";
        }
        return;
    }
    if (!speaks(sender, "CL_TEST_PACKET"))
        return;
    LOG(L_SERVER) << "Server: Received CL_TEST_PACKET";
    LOG(L_SERVER) << a;
    LOG(L_SERVER) << b;
    LOG(L_SERVER) << c;
    LOG(L_SERVER) << d;
    LOG(L_SERVER) << e;
    LOG(L_SERVER) << f;
    LOG(L_SERVER) << g;
    LOG(L_SERVER) << text;
    LOG(L_SERVER) << h;
    LOG(L_SERVER) << "Server: End CL_TEST_PACKET";
}

// kind is the key the log line is counted under, while reason is the text the client receives.
// They are separate because reason can contain the client's own version string, which would split
// the count into as many kinds as there are strings.
void Server::reject(
    uint64_t steamId, const sf::IpAddress& address, uint16_t port, const std::string& reason, const char* kind)
{
    NetSender to;
    to.steamId = steamId;
    to.address = address;
    to.udpPort = port;
    if (speaks(to, kind)) {
        LOG(L_SERVER) << "Rejecting Client: " << reason;
    }
    // The condition groups as (!usingSteam || port != 0), so delivery is 2 only for a Steam client
    // without a port, which is the case sendRaw sends over Steam's reliable channel.
    sendConnectReject(to, reason, !usingSteam || port != 0 ? 1 : 2);
}

// Writes the type in 8 bits and then the reason, and sends it outside any client channel, so it
// also reaches someone who never got a slot.
void Server::sendConnectReject(const NetSender& to, const std::string& reason, int32_t delivery)
{
    Message message(16384);
    message.writeBits(SV_CONNECT_REJECT, 8);
    message.writeString(reason);
    sendRaw(message, to, delivery);
}

namespace {

// The hosting machine may reach itself through loopback or through its own network address.
bool onThisMachine(const sf::IpAddress& address)
{
    return address == sf::IpAddress::LocalHost || address == sf::IpAddress::getLocalAddress();
}

// Equal addresses match, and so do two different ones that both belong to this machine. If the
// hosting player's datagrams come from loopback and its stream from the machine's network address,
// the two still pair up; two different remote addresses do not.
bool sameMachine(const sf::IpAddress& a, const sf::IpAddress& b)
{
    return a == b || (onThisMachine(a) && onThisMachine(b));
}

// Joins two 32-bit draws: a high half of 1 and a low half of 2 give 4294967298. It draws again on
// 0, because 0 stands for "no token" in the info message and in identifyStream.
uint64_t drawToken()
{
    std::random_device device;
    uint64_t token = 0;
    while (token == 0)
        token = (static_cast<uint64_t>(device()) << 32) | device();
    return token;
}

} // namespace

// Gives each datagram endpoint one token at a time. Asking again returns the same token with a
// fresh issue time, so a repeated request does not spoil a token already on its way. Entries stay
// in the order they were first issued; a refresh does not move them.
uint64_t Server::issueStreamToken(const sf::IpAddress& address, uint16_t udpPort)
{
    size_t fromAddress = 0;
    for (StreamToken& entry : streamTokens_) {
        if (entry.address == address && entry.udpPort == udpPort) {
            entry.issuedAt = clock;
            return entry.token;
        }
        // Counted during the search, so the number is complete only when the loop ends without a
        // match, the one case in which it is used.
        fromAddress += entry.address == address ? 1 : 0;
    }
    // An address at its own limit loses its oldest token, so from then on it displaces only its
    // own. If the limit were 4, a fifth port would push out the first port's token. That erase
    // already makes room, hence the else before the overall limit, where the oldest entry of all
    // goes.
    if (fromAddress >= MAX_TOKENS_PER_ADDRESS) {
        streamTokens_.erase(std::find_if(streamTokens_.begin(), streamTokens_.end(),
            [&](const StreamToken& entry) { return entry.address == address; }));
    } else if (streamTokens_.size() >= MAX_STREAM_TOKENS) {
        streamTokens_.erase(streamTokens_.begin());
    }
    streamTokens_.push_back({ address, udpPort, drawToken(), clock });
    return streamTokens_.back().token;
}

// Ties a TCP connection to the datagram endpoint its token was issued to. On false the caller has
// to close the connection; nothing has been changed then.
bool Server::identifyStream(TcpConnection& connection, const std::vector<uint8_t>& frame)
{
    uint64_t token = 0;
    // The bytes are joined with the most significant first: a last pair of 1 and 2 adds 1 * 256 +
    // 2 = 258. A frame of any other length leaves token at 0, which the search below never
    // matches.
    if (frame.size() == STREAM_TOKEN_BYTES)
        for (uint8_t byte : frame)
            token = (token << 8) | byte;
    const auto entry = std::find_if(streamTokens_.begin(), streamTokens_.end(), [&](const StreamToken& e) {
        return token != 0 && e.token == token && sameMachine(e.address, connection.remoteAddress);
    });
    if (entry == streamTokens_.end()) {
        LOG(L_SERVER) << "Closing tcp connection from " << connection.remoteAddress.toString() << ":"
                      << connection.remotePort << ": it did not identify itself.";
        return false;
    }
    connection.identified = true;
    connection.endpointAddress = entry->address;
    connection.endpointPort = entry->udpPort;
    // A token works once. The endpoint is copied into the connection first, because entry is no
    // longer valid after the erase.
    streamTokens_.erase(entry);
    LOG(L_SERVER) << "Tcp connection " << connection.remoteAddress.toString() << ":" << connection.remotePort
                  << " belongs to " << connection.endpointAddress.toString() << ":" << connection.endpointPort;
    // An older stream of the same client gives way to this one.
    for (auto& other : tcpConnections)
        if (other && other.get() != &connection && other->identified && !other->closing
            && other->endpointAddress == connection.endpointAddress && other->endpointPort == connection.endpointPort)
            dropConnection(*other);
    // Comes after the older streams were dropped, because attachStream passes over a client whose
    // channel still has a socket.
    attachStream(connection);
    return true;
}

// Gives an identified stream to the active client with the same datagram endpoint. If there is
// none yet, nothing happens and the connection stays identified, so the call can be made again
// later. Closing and retired connections are left out.
void Server::attachStream(TcpConnection& connection)
{
    if (usingSteam || !connection.identified || connection.closing || connection.retiredAt >= 0)
        return;
    for (auto& record : clientData) {
        if (!record || !record->active || record->netchan.tcpSocket || record->address != connection.endpointAddress
            || record->port != connection.endpointPort)
            continue;
        // A client admitted before its stream identified itself gets it now; what it was sent meanwhile (its
        // admission among it) goes out first.
        record->netchan.tcpSocket = connection.socket.get();
        record->netchan.tcpSocketShared = true;
        record->netchan.tcpPort = connection.remotePort;
        // Last, because what was held back goes out over the socket set just above. The channel
        // only borrows that socket; the connection still owns it, and dropConnection takes it
        // back.
        record->netchan.flushHeldStream();
        return;
    }
}

// False means that the peer has disconnected, and nothing else. With no data waiting, the
// non-blocking receive yields 0 bytes and the result is still true, so true does not promise a
// complete frame.
bool Server::readTcpConnection(TcpConnection& connection)
{
    // Read no more than one frame's worth at a time, so a peer cannot make the buffer grow without bound.
    const size_t limit = 4 + MAX_TCP_FRAME;
    // Also protects the subtraction below: the sizes are unsigned, so more buffered than the limit
    // would wrap round to a huge chunk. Unread bytes wait in the socket until frames have been
    // taken out.
    if (connection.framer.buffered() >= limit)
        return true;
    std::vector<uint8_t> chunk(limit - connection.framer.buffered());
    size_t received = 0;
    const sf::Socket::Status status = connection.socket->receive(chunk.data(), chunk.size(), received);
    if (status == sf::Socket::Disconnected)
        return false;
    // An error is logged but does not end the connection; it is read again on a later round.
    if (status == sf::Socket::Error) {
        LOG(L_SERVER) << "tcp receive = error";
        return true;
    }
    connection.framer.append(chunk.data(), received);
    return true;
}

// Takes at most one frame out of the buffer and handles it. FRAME_NONE means that more bytes are
// needed, FRAME_HANDLED that another frame may be waiting, and FRAME_CLOSE that the caller must
// drop the connection, which is not done here.
Server::StreamStep Server::takeStreamFrame(TcpConnection& connection)
{
    std::vector<uint8_t> frame;
    // Before its token a connection may say nothing else.
    const uint32_t longest = connection.identified ? MAX_TCP_FRAME : STREAM_TOKEN_BYTES;
    switch (connection.framer.next(frame, longest)) {
    case StreamFramer::Result::NEED_MORE:
        return FRAME_NONE;
    case StreamFramer::Result::TOO_LONG:
        if (connection.identified) {
            LOG(L_SERVER) << "Server::receiveNetworkData"
                          << ": a TCP frame from " << connection.remoteAddress.toString() << ":"
                          << connection.remotePort << " is too long; closing the connection.";
        } else {
            LOG(L_SERVER) << "Closing tcp connection from " << connection.remoteAddress.toString() << ":"
                          << connection.remotePort << ": it did not identify itself.";
        }
        return FRAME_CLOSE;
    case StreamFramer::Result::FRAME:
        break;
    }
    // The first frame is used up as the token and never reaches handleDatagram.
    if (!connection.identified)
        return identifyStream(connection, frame) ? FRAME_HANDLED : FRAME_CLOSE;
    // The sender carries both identities: stream is what findSlot goes by, and the datagram
    // address and port are where sendRaw answers.
    NetSender sender;
    sender.address = connection.endpointAddress;
    sender.udpPort = connection.endpointPort;
    sender.tcpPort = connection.remotePort;
    sender.stream = connection.socket.get();
    handleDatagram(frame.data(), static_cast<int32_t>(frame.size()), sender, true);
    return FRAME_HANDLED;
}

// Handles bytes already in hand instead of reading the socket, and works through all complete
// frames at once. False means the connection is to be closed, which is left to the caller; an
// incomplete frame stays buffered for the next call.
bool Server::handleStreamBytes(TcpConnection& connection, const uint8_t* data, size_t size)
{
    connection.framer.append(data, size);
    for (;;) {
        // Tested before each frame and not just once, since the flag may be set while a frame is
        // being handled.
        if (connection.closing)
            return false;
        const StreamStep step = takeStreamFrame(connection);
        if (step == FRAME_CLOSE)
            return false;
        if (step == FRAME_NONE)
            return true;
    }
}

// Marks the connection and detaches its socket from active and pending clients, but leaves it in
// tcpConnections. Callers can therefore use it while walking that list and keep their reference;
// sweepClosedConnections erases it later.
void Server::dropConnection(TcpConnection& connection)
{
    connection.closing = true;
    // No channel may keep a pointer to a socket that goes away.
    for (auto* row : { &clientData, &pendingClientData })
        for (auto& record : *row)
            if (record && connection.socket && record->netchan.tcpSocket == connection.socket.get())
                record->netchan.detachStream();
}

void Server::onStreamClosed(TcpConnection& connection)
{
    // The slot has to be looked up before the connection is dropped: the link between them is the
    // socket pointer in the channel, which dropConnection removes.
    int32_t leaving = -1;
    for (int32_t i = 0; i < MAX_CLIENTS; ++i) {
        const ClientData* record = clientData[i].get();
        if (record && record->active && connection.socket && record->netchan.tcpSocket == connection.socket.get())
            leaving = i;
    }
    // Taken from the channel first: the leaving flushes nothing into a closed socket.
    dropConnection(connection);
    // A stream that no active client was using, such as one that never identified itself, ends
    // here without anyone leaving.
    if (leaving < 0)
        return;
    LOG(L_SERVER) << "Client " << leaving << " closed its stream; it has left.";
    disconnect(static_cast<uint8_t>(leaving), false, false);
}

// Erases at once, so later connections move down by one index and references to this one become
// invalid. Dropping it first clears the channels' pointers before the socket is destroyed.
void Server::closeTcpConnection(size_t index)
{
    if (tcpConnections[index])
        dropConnection(*tcpConnections[index]);
    tcpConnections.erase(tcpConnections.begin() + static_cast<std::ptrdiff_t>(index));
}

void Server::sweepClosedConnections()
{
    // The index stays put after an erase, because the next connection has moved into its place.
    // With open, closing, open, index 1 is erased and then looked at again, now holding the third.
    for (size_t i = 0; i < tcpConnections.size();) {
        if (!tcpConnections[i] || tcpConnections[i]->closing) {
            closeTcpConnection(i);
            continue;
        }
        ++i;
    }
}

// Makes room for a newcomer by closing one connection at most; from limits the choice to one
// address, and null allows any. Identified connections are never chosen, so false means that no
// place could be freed. It erases directly and must not be called while tcpConnections is being
// walked.
bool Server::closeOldestUnidentified(const sf::IpAddress* from)
{
    // Connections are kept in the order they were accepted.
    for (size_t i = 0; i < tcpConnections.size(); ++i) {
        const TcpConnection* connection = tcpConnections[i].get();
        if (!connection || connection->identified || (from && connection->remoteAddress != *from))
            continue;
        LOG(L_SERVER) << "Closing tcp connection from " << connection->remoteAddress.toString() << ":"
                      << connection->remotePort << ": it never identified itself and a newer one needs its place.";
        closeTcpConnection(i);
        return true;
    }
    return false;
}

void Server::acceptTcpConnections()
{
    if (!tcpListener_)
        return;
    // The bound also counts refused connections, so a rush of newcomers cannot hold this loop; the
    // rest wait for the next call.
    for (int32_t accepted = 0; accepted < MAX_CLIENTS; ++accepted) {
        // The prepared socket is kept when nobody is waiting and used by the next call. It is null
        // again after a connection was taken over or refused, and then a new one is made.
        if (!pendingTcpSocket_) {
            pendingTcpSocket_ = std::make_unique<sf::TcpSocket>();
            pendingTcpSocket_->setBlocking(false);
        }
        if (tcpListener_->accept(*pendingTcpSocket_) != sf::Socket::Done)
            return;
        const sf::IpAddress remote = pendingTcpSocket_->getRemoteAddress();
        const uint16_t remotePort = pendingTcpSocket_->getRemotePort();
        const size_t fromRemote = static_cast<size_t>(std::count_if(tcpConnections.begin(), tcpConnections.end(),
            [&](const auto& c) { return c && c->remoteAddress == remote; }));
        // The address's own limit is tested first. An address that is full and has nothing
        // unidentified to give up fails there, and so never costs another address its place.
        const bool room = (fromRemote < MAX_TCP_PER_ADDRESS || closeOldestUnidentified(&remote))
            && (tcpConnections.size() < MAX_TCP_CONNECTIONS || closeOldestUnidentified(nullptr));
        if (!room) {
            LOG(L_SERVER) << "Refused tcp connection from " << remote.toString() << ":" << remotePort << ": "
                          << tcpConnections.size() << " connections are open.";
            pendingTcpSocket_->disconnect();
            pendingTcpSocket_.reset();
            continue;
        }
        LOG(L_SERVER) << "Established new tcp connection: " << remote.toString() << ":" << remotePort;
        auto connection = std::make_unique<TcpConnection>();
        connection->socket = std::move(pendingTcpSocket_);
        connection->socket->setBlocking(false);
        connection->remoteAddress = remote;
        connection->remotePort = remotePort;
        connection->acceptedAt = clock;
        // Appending keeps the order of acceptance, which closeOldestUnidentified relies on to find
        // the oldest.
        tcpConnections.push_back(std::move(connection));
    }
}

// With Steam, each pass reads one packet. Without it, datagrams are read until none is left, and
// then the streams are served in rounds. It ends when a pass finds nothing, the time budget is
// spent or the server stops running.
void Server::receiveNetworkData()
{
    if (gameEngine->newGamePending || state.load() != STATE_RUNNING)
        return;
    strangers_.summarise(clock);
    refusals_.summarise(clock);
    const auto start = std::chrono::steady_clock::now();
    int32_t processed = 0;
    // Not reset within a call: datagrams that arrive during the stream rounds are read on the next
    // call.
    bool udpDrained = false;
    std::vector<uint8_t> buffer;
    // Streams are taken in before the datagrams are read, so a client whose stream connected before it
    // asked to join finds its stream waiting when it is admitted.
    if (!usingSteam)
        acceptTcpConnections();

    for (;;) {
        // Checked between passes, so one packet or one whole stream round can overrun the budget,
        // which is in microseconds. What was not read stays with the transport for the next call.
        if (microsecondsSince(start) > RECEIVE_BUDGET) {
            LOG(L_SERVER) << "Server::receiveNetworkData"
                          << "Server falling behind on processing packets, processed " << processed << " this frame.";
            break;
        }

        if (usingSteam) {
            SteamGameServer* gs = SteamGameServers::gameServer();
            if (!gs) {
                LOG(L_ERROR) << "Server::receiveNetworkData"
                             << " Fatal error! usingSteam == true && SteamGameServerNetworking() is null!";
                break;
            }
            uint32_t size = 0;
            int32_t channel = STEAM_RELIABLE_CHANNEL;
            // Asked anew on every pass, so an unreliable packet is read only when no reliable one
            // is waiting.
            if (!gs->isP2PPacketAvailable(size, channel)) {
                channel = STEAM_UNRELIABLE_CHANNEL;
                if (!gs->isP2PPacketAvailable(size, channel))
                    break;
            }
            NetSender sender;
            if (!gs->readP2PPacket(buffer, sender.steamId, channel))
                break;
            ++processed;
            handleDatagram(buffer.data(), static_cast<int32_t>(buffer.size()), sender, channel == 1);
        } else if (!udpDrained) {
            if (!udpSocket_) {
                udpDrained = true;
                continue;
            }
            buffer.resize(DATAGRAM_BUFFER);
            size_t received = 0;
            NetSender sender;
            unsigned short port = 0;
            const sf::Socket::Status status
                = udpSocket_->receive(buffer.data(), buffer.size(), received, sender.address, port);
            // Any status but Done ends the datagram part, an empty socket and an error alike; the
            // loop then moves on to the streams.
            if (status != sf::Socket::Done) {
                udpDrained = true;
                if (status == sf::Socket::Error) {
                    LOG(L_SERVER) << "mainServerSocket.receive resulted in Error.";
                }
                continue;
            }
            sender.udpPort = port;
            ++processed;
            handleDatagram(buffer.data(), static_cast<int32_t>(received), sender, false);
        } else {
            if (!tcpListener_)
                break;
            // Repeated on each round, so a stream that connects while this loop runs is served in
            // the same call.
            acceptTcpConnections();
            bool anyPacket = false;
            for (size_t i = 0; i < tcpConnections.size() && state.load() == STATE_RUNNING; ++i) {
                TcpConnection* connection = tcpConnections[i].get();
                if (!connection || !connection->socket) {
                    LOG(L_ERROR) << "Server::receiveNetworkData"
                                 << ": tcpConnections[" << i << "] is null!?";
                    if (connection)
                        connection->closing = true;
                    continue;
                }
                if (connection->closing)
                    continue;
                if (!readTcpConnection(*connection)) {
                    LOG(L_SERVER) << "Cleaning up disconnected TCP socket.";
                    onStreamClosed(*connection);
                    continue;
                }
                // One frame per connection and round, so a busy stream cannot hold up the others.
                // With three frames waiting on one and one on another, the first round handles
                // two, the next two rounds one each, and the fourth finds none and ends the loop.
                const StreamStep step = takeStreamFrame(*connection);
                if (step == FRAME_CLOSE) {
                    dropConnection(*connection);
                } else if (step == FRAME_HANDLED) {
                    anyPacket = true;
                    ++processed;
                }
            }
            // Erasing waits until the round is over, so that closing one connection does not shift
            // the indices of those still to be served.
            sweepClosedConnections();
            if (!anyPacket)
                break;
        }
        // Handling a message may have changed the state, so it is looked at again before the next
        // read.
        if (state.load() != STATE_RUNNING)
            break;
    }
}
