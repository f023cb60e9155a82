// Forged datagrams against a running server and a player in its game over loopback: whoever sends them, only
// the player's own channel may end the player's connection, and only the server's channel may end it on the
// player's side.
#include "net/ClientConnection.h"
#include "net/ServerTestKit.h"

#include <SFML/Network/UdpSocket.hpp>
#include <SFML/System/Clock.hpp>
#include <SFML/System/Sleep.hpp>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/ip.h>
#include <netinet/udp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <optional>

namespace {

using namespace server_test;
using Bytes = std::vector<uint8_t>;

// A datagram whose sender address and port are written by hand (a raw socket): what anyone on the way, or
// anyone whose network lets such datagrams out, can send. False when this process may not open raw sockets.
bool sendForged(uint16_t fromPort, uint16_t toPort, const Bytes& payload)
{
    const int fd = socket(AF_INET, SOCK_RAW, IPPROTO_RAW);
    if (fd < 0)
        return false;
    Bytes packet(sizeof(iphdr) + sizeof(udphdr) + payload.size());
    iphdr ip {};
    ip.ihl = 5;
    ip.version = 4;
    ip.ttl = 64;
    ip.protocol = IPPROTO_UDP;
    ip.tot_len = htons(static_cast<uint16_t>(packet.size()));
    ip.saddr = htonl(INADDR_LOOPBACK);
    ip.daddr = htonl(INADDR_LOOPBACK);
    udphdr udp {};
    udp.source = htons(fromPort);
    udp.dest = htons(toPort);
    udp.len = htons(static_cast<uint16_t>(sizeof(udphdr) + payload.size()));
    udp.check = 0; // none: allowed for UDP over IPv4
    std::memcpy(packet.data(), &ip, sizeof ip);
    std::memcpy(packet.data() + sizeof ip, &udp, sizeof udp);
    std::memcpy(packet.data() + sizeof ip + sizeof udp, payload.data(), payload.size());
    sockaddr_in to {};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool sent
        = sendto(fd, packet.data(), packet.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to) > 0;
    close(fd);
    return sent;
}

// Nine datagrams of one type with consecutive sequences from `first` on: more than a resynchronising run.
std::vector<Bytes> run(int32_t type, int32_t first, const std::function<void(Message&)>& payload = {})
{
    FakeClient forger;
    forger.sequence = first;
    std::vector<Bytes> out;
    for (int32_t i = 0; i < Netchan::RESYNC_RUN + 1; ++i)
        out.push_back(clientMessage(forger, type, payload));
    return out;
}

class ForgedDatagramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        host.start("forged");
        ASSERT_EQ(host.getState(), Server::STATE_RUNNING);
        ClientConnectionSettings settings;
        settings.serverPort = host.getPort();
        settings.bindAddress = sf::IpAddress::LocalHost;
        settings.libraryLookupFallback = false;
        client.emplace(engine, settings);
        client->joinByAddress(sf::IpAddress::LocalHost);
        ASSERT_TRUE(pump([&] { return client->netState == ClientConnection::CLIENT_IN_GAME; }));
    }

    bool pump(const std::function<bool()>& done, float seconds = 5.0f)
    {
        sf::Clock clock;
        while (!done() && clock.getElapsedTime() < sf::seconds(seconds)) {
            client->update(16667);
            sf::sleep(sf::milliseconds(2));
        }
        return done();
    }
    // Lets the line settle: the player's keep-alives flow for a while.
    void settle()
    {
        pump([] { return false; }, 0.3f);
    }

    // The player's game is still in: a chat line goes to the server and comes back through its slot.
    bool stillPlaying(const std::string& line)
    {
        client->sendChatMessage(line);
        return client->netState == ClientConnection::CLIENT_IN_GAME && pump([&] {
            return std::find(client->chatLog.begin(), client->chatLog.end(), std::make_pair(0, line))
                != client->chatLog.end();
        });
    }

    // The player leaves by its own channel: that ends the connection on the server.
    void leaveAndExpectTheSlotFreed()
    {
        client->disconnect();
        sf::sleep(sf::milliseconds(300));
        host.stop();
        EXPECT_FALSE(host.clientData[0]->active);
    }

    Server host { false, ServerAddress { 0, sf::IpAddress::LocalHost } };
    GameEngine engine;
    std::optional<ClientConnection> client;
};

TEST_F(ForgedDatagramTest, DatagramsFromAnotherPortEndNoConnection)
{
    sf::UdpSocket stranger;
    ASSERT_EQ(stranger.bind(sf::Socket::AnyPort, sf::IpAddress::LocalHost), sf::Socket::Done);
    for (const Bytes& bytes : run(CL_DISCONNECT, 1))
        stranger.send(bytes.data(), bytes.size(), sf::IpAddress::LocalHost, host.getPort());
    const auto kick = [](Message& m) { m.writeString("forged"); };
    for (const Bytes& bytes : run(SV_KICKED, 1, kick))
        stranger.send(bytes.data(), bytes.size(), sf::IpAddress::LocalHost, client->udpSocket.getLocalPort());
    settle();
    EXPECT_TRUE(stillPlaying("after the stranger"));
    leaveAndExpectTheSlotFreed();
}

TEST_F(ForgedDatagramTest, ARunForgedInTheNameOfAnEndpointEndsNoConnection)
{
    const uint16_t playerPort = client->udpSocket.getLocalPort();
    const uint16_t serverPort = host.getPort();
    // In the player's name to the server: runs far ahead of its channel and behind it, each longer than a
    // resynchronising run, so that the last datagrams follow the run in sequence.
    for (const int32_t first : { 900000, 1 }) {
        for (const Bytes& bytes : run(CL_DISCONNECT, first)) {
            if (!sendForged(playerPort, serverPort, bytes))
                GTEST_SKIP() << "raw sockets are not allowed here";
        }
        settle();
    }
    // In the server's name to the player: a kick and a rejection, far ahead and just after the channel's
    // sequence.
    const auto reason = [](Message& m) { m.writeString("forged"); };
    for (const int32_t type : { SV_KICKED, SV_CONNECT_REJECT }) {
        for (const int32_t first : { 700000, 1 }) {
            for (const Bytes& bytes : run(type, first, reason))
                ASSERT_TRUE(sendForged(serverPort, playerPort, bytes));
            settle();
        }
    }
    EXPECT_EQ(client->netState, ClientConnection::CLIENT_IN_GAME);
    EXPECT_TRUE(client->menuMessage.empty());
    EXPECT_TRUE(stillPlaying("after the forger"));
    leaveAndExpectTheSlotFreed();
}

} // namespace
