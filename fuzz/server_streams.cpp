// Feeds a server, set up without sockets or a thread, the TCP streams and datagrams of up to four senders on
// two machines, from memory: the stream framing, the token that proves whose a stream is, the matching of
// streams to clients, admission and departures over both transports, and the expiry of connections. Whatever
// arrives, no two clients share a stream, a client's stream is one that proved itself for that client's own
// datagram endpoint, and the server holds at most four clients.
//
// Input: a list of operations, each an op byte and its arguments (a missing byte reads as 0):
//   0 k       sender k (0-3) asks to connect by datagram (the reply's token is remembered for k)
//   1 k       sender k asks to join by datagram ("CL_AUTH_BEGIN")
//   2 m       a stream is accepted from machine m (0: loopback, else another machine); at most 8 stay open
//   3 j k     stream j presents sender k's token (or, with k >= 4, a token of no one)
//   4 j n b.. stream j receives n raw bytes
//   5 j t n b.. stream j receives a framed message from its client: the next sequence, type t, n payload bytes
//   6 k t     sender k sends a message of type t with no payload by datagram
//   7 j       stream j is closed
//   8         the clock moves on 3 s and a network pass runs
// Senders 0 and 1 are on loopback, 2 and 3 on the other machine. An unknown op ends the input.
#include "base/Log.h"
#include "net/Packets.h"
#include "net/Server.h"
#include "net/wire/Message.h"

#include <SFML/Network/TcpSocket.hpp>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

void check(bool ok)
{
    if (!ok)
        std::abort();
}

struct OpReader {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    bool more() const { return at < size; }
    uint8_t next() { return at < size ? data[at++] : 0; }
};

std::vector<uint8_t> clientMessage(int32_t type, int32_t sequence, const std::vector<uint8_t>& payload)
{
    Message m(Message::DEFAULT_CAPACITY);
    m.writeBits(type, 8);
    for (uint8_t byte : payload)
        m.writeBits(byte, 8, true);
    m.writeBitsAt(0, sequence);
    m.writeBitsAt(32, 0);
    return std::vector<uint8_t>(m.getData(), m.getData() + m.getSize());
}

std::vector<uint8_t> framed(const std::vector<uint8_t>& bytes)
{
    const uint32_t n = static_cast<uint32_t>(bytes.size());
    std::vector<uint8_t> out { static_cast<uint8_t>(n >> 24), static_cast<uint8_t>(n >> 16),
        static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n) };
    out.insert(out.end(), bytes.begin(), bytes.end());
    return out;
}

uint64_t readToken(const uint8_t* data, int32_t size)
{
    Message m(data, size);
    m.readBits(32, true);
    m.readBits(32, true);
    if (m.readBits(8) != SV_SEND_INFO)
        return 0;
    m.readBits(1, true);
    m.readBits(1, true);
    const uint64_t token = m.readUint64();
    return m.overflowed() ? 0 : token;
}

// The invariants of the matching, after every operation.
void checkServer(const Server& server)
{
    int32_t taken = 0;
    for (int32_t i = 0; i < Server::MAX_CLIENTS; ++i) {
        taken += server.clientData[i]->active ? 1 : 0;
        taken += server.pendingClientData[i]->active ? 1 : 0;
        const ClientData& record = *server.clientData[i];
        const sf::TcpSocket* socket = record.netchan.tcpSocket;
        if (!socket)
            continue;
        check(record.active);
        for (int32_t j = 0; j < Server::MAX_CLIENTS; ++j)
            check(j == i || server.clientData[j]->netchan.tcpSocket != socket);
        bool found = false;
        for (const auto& connection : server.tcpConnections) {
            if (!connection || connection->socket.get() != socket)
                continue;
            found = true;
            check(connection->identified && !connection->closing);
            check(connection->endpointAddress == record.address && connection->endpointPort == record.port);
        }
        check(found);
    }
    check(taken <= Server::MAX_CLIENTS);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Log::reportingLevel = L_GAME;
    Server server(false);
    uint64_t lastToken = 0;
    server.setPacketTap([&](int32_t slot, const NetSender&, const uint8_t* bytes, int32_t length, int32_t delivery) {
        check(slot >= -1 && slot < Server::MAX_CLIENTS);
        check(delivery == 1 || delivery == 2);
        if (slot == -1)
            lastToken = readToken(bytes, length);
    });
    server.startInPlace("Fuzz Server");

    const sf::IpAddress machines[2] = { sf::IpAddress::LocalHost, sf::IpAddress(10, 0, 0, 2) };
    std::array<NetSender, 4> senders;
    std::array<uint64_t, 4> tokens {};
    std::array<int32_t, 4> sequences { 1, 1, 1, 1 };
    for (int i = 0; i < 4; ++i) {
        senders[i].address = machines[i / 2];
        senders[i].udpPort = static_cast<uint16_t>(5000 + i);
    }
    // Each stream's own sequence counter, by connection.
    std::vector<std::pair<const Server::TcpConnection*, int32_t>> streamSequences;
    auto stream = [&](uint8_t j) -> Server::TcpConnection* {
        if (server.tcpConnections.empty())
            return nullptr;
        return server.tcpConnections[j % server.tcpConnections.size()].get();
    };
    auto feed = [&](Server::TcpConnection* connection, const std::vector<uint8_t>& bytes) {
        if (!server.handleStreamBytes(*connection, bytes.data(), bytes.size())) {
            for (size_t i = 0; i < server.tcpConnections.size(); ++i)
                if (server.tcpConnections[i].get() == connection) {
                    server.closeTcpConnection(i);
                    break;
                }
        }
    };
    auto datagram = [&](int k, int32_t type, const std::vector<uint8_t>& payload) {
        const std::vector<uint8_t> bytes = clientMessage(type, sequences[k]++, payload);
        server.handleDatagram(bytes.data(), static_cast<int32_t>(bytes.size()), senders[k], false);
    };

    OpReader in { data, size };
    while (in.more()) {
        const uint8_t op = in.next();
        if (op == 0) {
            const int k = in.next() % 4;
            lastToken = 0;
            // The version text "1.09" as the client writes it.
            Message request(64);
            request.writeBits(CL_INITIATE_CONNECTION, 8);
            request.writeString("1.09");
            request.writeBitsAt(0, sequences[k]++);
            request.writeBitsAt(32, 0);
            server.handleDatagram(request.getData(), request.getSize(), senders[k], false);
            if (lastToken != 0)
                tokens[k] = lastToken;
        } else if (op == 1) {
            datagram(in.next() % 4, CL_AUTH_BEGIN, { 0 });
        } else if (op == 2) {
            const sf::IpAddress& from = machines[in.next() % 2 == 0 ? 0 : 1];
            if (server.tcpConnections.size() >= 8)
                continue;
            auto connection = std::make_unique<Server::TcpConnection>();
            connection->socket = std::make_unique<sf::TcpSocket>();
            connection->remoteAddress = from;
            connection->remotePort = static_cast<uint16_t>(6000 + server.tcpConnections.size());
            connection->acceptedAt = server.clock;
            server.tcpConnections.push_back(std::move(connection));
        } else if (op == 3) {
            Server::TcpConnection* connection = stream(in.next());
            const uint8_t k = in.next();
            const uint64_t token = k < 4 ? tokens[k] : 0x5EED5EED5EED5EEDull + k;
            std::vector<uint8_t> bytes;
            for (int i = 7; i >= 0; --i)
                bytes.push_back(static_cast<uint8_t>(token >> (8 * i)));
            if (connection)
                feed(connection, framed(bytes));
        } else if (op == 4) {
            Server::TcpConnection* connection = stream(in.next());
            const uint8_t n = in.next();
            std::vector<uint8_t> bytes;
            for (uint8_t i = 0; i < n && in.more(); ++i)
                bytes.push_back(in.next());
            if (connection)
                feed(connection, bytes);
        } else if (op == 5) {
            Server::TcpConnection* connection = stream(in.next());
            const int32_t type = in.next();
            const uint8_t n = in.next();
            std::vector<uint8_t> payload;
            for (uint8_t i = 0; i < n && in.more(); ++i)
                payload.push_back(in.next());
            if (!connection)
                continue;
            int32_t sequence = 1;
            for (auto& entry : streamSequences)
                if (entry.first == connection)
                    sequence = ++entry.second;
            if (sequence == 1)
                streamSequences.emplace_back(connection, 1);
            feed(connection, framed(clientMessage(type, sequence, payload)));
        } else if (op == 6) {
            const int k = in.next() % 4;
            datagram(k, in.next(), {});
        } else if (op == 7) {
            const uint8_t j = in.next();
            if (!server.tcpConnections.empty())
                server.closeTcpConnection(j % server.tcpConnections.size());
        } else if (op == 8) {
            server.clock += 3000000;
            server.processNetworkLogic();
            server.flushStreams();
        } else {
            break;
        }
        checkServer(server);
    }
    return 0;
}
