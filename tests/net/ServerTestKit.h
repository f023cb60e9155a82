#pragma once

#include "game/GameEngine.h"
#include "net/Packets.h"
#include "net/Server.h"
#include "net/wire/Message.h"

#include <SFML/Network/TcpSocket.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// A server set up in place (no sockets, no thread) whose sent packets are collected, and clients that are
// only an address, a port and a sequence counter: enough to drive the receiving path packet by packet.
namespace server_test {

struct Sent {
    int32_t slot = -1;
    NetSender to;
    std::vector<uint8_t> bytes;
    int32_t delivery = 0;

    // The message for reading, its cursor after the header and the type byte; the type in `type`.
    int32_t type() const
    {
        Message m(bytes.data(), static_cast<int32_t>(bytes.size()));
        m.readBits(32, true);
        m.readBits(32, true);
        return m.readBits(8);
    }
};

// Reads the chat line of an SV_CHAT_MESSAGE: sender and text.
inline std::pair<int32_t, std::string> readChat(const Sent& sent)
{
    Message m(sent.bytes.data(), static_cast<int32_t>(sent.bytes.size()));
    m.readBits(32, true);
    m.readBits(32, true);
    m.readBits(8);
    const int32_t sender = m.readBits(32);
    return { sender, m.readString() };
}

// The text of an SV_CONNECT_REJECT or SV_KICKED.
inline std::string readReason(const Sent& sent)
{
    Message m(sent.bytes.data(), static_cast<int32_t>(sent.bytes.size()));
    m.readBits(32, true);
    m.readBits(32, true);
    m.readBits(8);
    return m.readString();
}

// The stream token of an SV_SEND_INFO (direct mode).
inline uint64_t readToken(const Sent& sent)
{
    Message m(sent.bytes.data(), static_cast<int32_t>(sent.bytes.size()));
    m.readBits(32, true);
    m.readBits(32, true);
    m.readBits(8);
    m.readBits(1, true);
    m.readBits(1, true);
    return m.readUint64();
}

// Bytes framed for a stream: a 32-bit length, high byte first, then the bytes.
inline std::vector<uint8_t> streamFrame(const std::vector<uint8_t>& bytes)
{
    const uint32_t n = static_cast<uint32_t>(bytes.size());
    std::vector<uint8_t> out { static_cast<uint8_t>(n >> 24), static_cast<uint8_t>(n >> 16),
        static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n) };
    out.insert(out.end(), bytes.begin(), bytes.end());
    return out;
}

// A token as the first frame of a stream.
inline std::vector<uint8_t> tokenFrame(uint64_t token)
{
    std::vector<uint8_t> bytes;
    for (int i = 7; i >= 0; --i)
        bytes.push_back(static_cast<uint8_t>(token >> (8 * i)));
    return streamFrame(bytes);
}

struct FakeClient {
    sf::IpAddress address = sf::IpAddress::LocalHost;
    uint16_t port = 0;
    int32_t sequence = 1;

    NetSender sender() const
    {
        NetSender s;
        s.address = address;
        s.udpPort = port;
        return s;
    }
};

// The bytes of one client message: channel header (the client's next sequence), type, then the payload.
inline std::vector<uint8_t> clientMessage(
    FakeClient& client, int32_t type, const std::function<void(Message&)>& payload = {})
{
    Message m(16384);
    m.writeBits(type, 8);
    if (payload)
        payload(m);
    m.writeBitsAt(0, client.sequence++);
    m.writeBitsAt(32, 0);
    return std::vector<uint8_t>(m.getData(), m.getData() + m.getSize());
}

struct TappedServer {
    // What the server sent; it outlives the server, which still sends as it stops (its closing notice).
    std::vector<Sent> sent;
    Server server { false };

    TappedServer()
    {
        server.setPacketTap(
            [this](int32_t slot, const NetSender& to, const uint8_t* data, int32_t size, int32_t delivery) {
                sent.push_back({ slot, to, { data, data + size }, delivery });
            });
        server.startInPlace("Test Server");
    }

    void deliver(FakeClient& client, const std::vector<uint8_t>& bytes, bool reliable = false)
    {
        server.handleDatagram(bytes.data(), static_cast<int32_t>(bytes.size()), client.sender(), reliable);
    }
    void send(FakeClient& client, int32_t type, const std::function<void(Message&)>& payload = {})
    {
        deliver(client, clientMessage(client, type, payload));
    }
    // Runs the direct-mode handshake's admission step for a client.
    void join(FakeClient& client)
    {
        send(client, CL_AUTH_BEGIN, [](Message& m) { m.writeBits(0, 1, true); });
    }
    // A TCP connection as if accepted from the address (its socket is never connected: the tap takes what the
    // server sends).
    Server::TcpConnection& openStream(const sf::IpAddress& from, uint16_t port)
    {
        auto connection = std::make_unique<Server::TcpConnection>();
        connection->socket = std::make_unique<sf::TcpSocket>();
        connection->remoteAddress = from;
        connection->remotePort = port;
        connection->acceptedAt = server.clock;
        server.tcpConnections.push_back(std::move(connection));
        return *server.tcpConnections.back();
    }
    // The token the server gives the client in its handshake reply.
    uint64_t requestToken(FakeClient& client)
    {
        send(client, CL_INITIATE_CONNECTION, [](Message& m) { m.writeString("1.09"); });
        return readToken(sent.back());
    }
    std::vector<Sent> sentOfType(int32_t type) const
    {
        std::vector<Sent> out;
        for (const Sent& s : sent)
            if (s.type() == type)
                out.push_back(s);
        return out;
    }
    int32_t activeSlots() const
    {
        int32_t n = 0;
        for (const auto& record : server.clientData)
            n += record && record->active ? 1 : 0;
        return n;
    }
};

} // namespace server_test
