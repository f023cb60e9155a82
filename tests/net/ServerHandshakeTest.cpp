// The handshake over real sockets on this machine: a server on 127.0.0.1 with a port the system chose, and a
// minimal client written here (one datagram socket, one stream).
#include "net/ServerTestKit.h"

#include <SFML/Network/Packet.hpp>
#include <SFML/Network/TcpSocket.hpp>
#include <SFML/Network/UdpSocket.hpp>
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <thread>

namespace {

using namespace server_test;
using Bytes = std::vector<uint8_t>;
constexpr auto DEADLINE = std::chrono::seconds(10);

struct RawClient {
    sf::UdpSocket udp;
    sf::TcpSocket tcp;
    FakeClient header; // only its sequence counter is used
    uint16_t serverPort = 0;

    explicit RawClient(uint16_t port)
        : serverPort(port)
    {
        EXPECT_EQ(udp.bind(sf::Socket::AnyPort, sf::IpAddress::LocalHost), sf::Socket::Done);
        udp.setBlocking(false);
    }
    bool connectStream()
    {
        const bool ok = tcp.connect(sf::IpAddress::LocalHost, serverPort, sf::seconds(5)) == sf::Socket::Done;
        tcp.setBlocking(false);
        return ok;
    }
    void sendDatagram(int32_t type, const std::function<void(Message&)>& payload = {})
    {
        const Bytes bytes = clientMessage(header, type, payload);
        udp.send(bytes.data(), bytes.size(), sf::IpAddress::LocalHost, serverPort);
    }
    void sendStream(int32_t type, const std::function<void(Message&)>& payload = {})
    {
        const Bytes bytes = clientMessage(header, type, payload);
        sf::Packet packet;
        packet.append(bytes.data(), bytes.size());
        tcp.setBlocking(true);
        tcp.send(packet);
        tcp.setBlocking(false);
    }
    std::optional<Sent> receiveDatagram()
    {
        const auto end = std::chrono::steady_clock::now() + DEADLINE;
        Bytes buffer(65536);
        while (std::chrono::steady_clock::now() < end) {
            size_t received = 0;
            sf::IpAddress from;
            unsigned short port = 0;
            if (udp.receive(buffer.data(), buffer.size(), received, from, port) == sf::Socket::Done) {
                buffer.resize(received);
                return Sent { -1, {}, buffer, 1 };
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return std::nullopt;
    }
    // The next message on the stream; nullopt at the deadline or when the server closed it.
    std::optional<Sent> receiveStream(sf::Socket::Status* last = nullptr)
    {
        const auto end = std::chrono::steady_clock::now() + DEADLINE;
        sf::Packet packet;
        while (std::chrono::steady_clock::now() < end) {
            const sf::Socket::Status status = tcp.receive(packet);
            if (last)
                *last = status;
            if (status == sf::Socket::Done) {
                const auto* data = static_cast<const uint8_t*>(packet.getData());
                return Sent { 0, {}, Bytes(data, data + packet.getDataSize()), 2 };
            }
            if (status == sf::Socket::Disconnected || status == sf::Socket::Error)
                return std::nullopt;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return std::nullopt;
    }
};

struct RunningServer {
    Server server;
    RunningServer()
        : server(false, ServerAddress { 0, sf::IpAddress::LocalHost })
    {
        server.start("Non-Steam Server");
    }
};

TEST(ServerHandshakeTest, AClientJoinsChatsAndLeavesOverLoopback)
{
    RunningServer host;
    ASSERT_EQ(host.server.getState(), Server::STATE_RUNNING);
    const uint16_t port = host.server.getPort();

    RawClient client(port);
    ASSERT_TRUE(client.connectStream());
    client.sendDatagram(CL_INITIATE_CONNECTION, [](Message& m) { m.writeString("1.09"); });
    std::optional<Sent> info = client.receiveDatagram();
    ASSERT_TRUE(info);
    EXPECT_EQ(info->type(), SV_SEND_INFO);
    // The stream proves whose it is with the token of the reply before it says anything else.
    const Bytes token = tokenFrame(readToken(*info));
    client.tcp.setBlocking(true);
    ASSERT_EQ(client.tcp.send(token.data(), token.size()), sf::Socket::Done);
    client.tcp.setBlocking(false);

    client.sendDatagram(CL_AUTH_BEGIN, [](Message& m) { m.writeBits(0, 1, true); });
    std::vector<int32_t> types;
    for (int i = 0; i < 3; ++i) {
        std::optional<Sent> message = client.receiveStream();
        ASSERT_TRUE(message) << "message " << i;
        types.push_back(message->type());
        if (i == 1) {
            EXPECT_EQ(readChat(*message).second, "Player 1 has connected.");
        }
    }
    EXPECT_EQ(types, (std::vector<int32_t> { SV_AUTH_SUCCESS, SV_CHAT_MESSAGE, SV_PLAYER_LIST }));

    // The client is known by its stream as well as by its datagram port.
    client.sendStream(CL_CHAT_MESSAGE, [](Message& m) { m.writeString("over the stream"); });
    std::optional<Sent> echo = client.receiveStream();
    ASSERT_TRUE(echo);
    EXPECT_EQ(readChat(*echo), std::make_pair(0, std::string("over the stream")));
    client.sendDatagram(CL_CHAT_MESSAGE, [](Message& m) { m.writeString("over datagrams"); });
    echo = client.receiveStream();
    ASSERT_TRUE(echo);
    EXPECT_EQ(readChat(*echo), std::make_pair(0, std::string("over datagrams")));

    // Another program version is refused with its reason.
    RawClient old(port);
    old.sendDatagram(CL_INITIATE_CONNECTION, [](Message& m) { m.writeString("1.08"); });
    std::optional<Sent> refusal = old.receiveDatagram();
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->type(), SV_CONNECT_REJECT);
    EXPECT_EQ(readReason(*refusal), "Game version mismatch. Server version: 1.09 vs. Client: 1.08");

    client.sendDatagram(CL_DISCONNECT);
    // Datagrams on loopback keep their order: the answer to a later one shows the departure was read.
    client.sendDatagram(CL_INITIATE_CONNECTION, [](Message& m) { m.writeString("1.09"); });
    ASSERT_TRUE(client.receiveDatagram());
    host.server.stop();
    EXPECT_FALSE(host.server.clientData[0]->active);
}

TEST(ServerHandshakeTest, StreamsAreBoundedAndHostileFramesClosed)
{
    RunningServer host;
    ASSERT_EQ(host.server.getState(), Server::STATE_RUNNING);
    const uint16_t port = host.server.getPort();

    // A frame that announces more than any client message may be closes its stream.
    RawClient liar(port);
    ASSERT_TRUE(liar.connectStream());
    const uint8_t hugeFrame[] = { 0x40, 0x00, 0x00, 0x00, 1, 2, 3, 4 };
    liar.tcp.setBlocking(true);
    liar.tcp.send(hugeFrame, sizeof(hugeFrame));
    liar.tcp.setBlocking(false);
    sf::Socket::Status status = sf::Socket::Done;
    EXPECT_FALSE(liar.receiveStream(&status));
    EXPECT_EQ(status, sf::Socket::Disconnected);

    // More streams from one address than it may hold: each new one takes the place of the oldest that never
    // identified itself.
    std::vector<std::unique_ptr<sf::TcpSocket>> streams;
    for (size_t i = 0; i < Server::MAX_TCP_CONNECTIONS + 1; ++i) {
        auto stream = std::make_unique<sf::TcpSocket>();
        ASSERT_EQ(stream->connect(sf::IpAddress::LocalHost, port, sf::seconds(5)), sf::Socket::Done);
        stream->setBlocking(false);
        streams.push_back(std::move(stream));
    }
    auto waitClosed = [](sf::TcpSocket& s) {
        const auto end = std::chrono::steady_clock::now() + DEADLINE;
        char byte = 0;
        size_t received = 0;
        while (std::chrono::steady_clock::now() < end) {
            const sf::Socket::Status st = s.receive(&byte, 1, received);
            if (st == sf::Socket::Disconnected)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    };
    EXPECT_TRUE(waitClosed(*streams.front()));
    host.server.stop();
    EXPECT_EQ(host.server.tcpConnections.size(), Server::MAX_TCP_PER_ADDRESS);
}

} // namespace
