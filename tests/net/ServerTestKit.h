#pragma once

#include "game/GameEngine.h"
#include "net/Packets.h"
#include "net/Server.h"
#include "net/wire/Message.h"

#include <cstdint>
#include <functional>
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
    Server server { false };
    std::vector<Sent> sent;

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
