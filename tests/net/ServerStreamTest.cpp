// The hosted server's streams among players and strangers, over real sockets on this machine: a Server whose
// loop the test runs pass by pass (no thread, so the test may look at it between passes) and real clients.
#include "game/GameEngine.h"
#include "level/Level.h"
#include "net/ClientConnection.h"
#include "net/PacketCapture.h"
#include "net/Packets.h"
#include "net/Server.h"
#include "net/wire/Message.h"
#include "support/LocalClient.h"

#include <SFML/Network/TcpSocket.hpp>
#include <SFML/System/Clock.hpp>
#include <SFML/System/Sleep.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <sys/socket.h>
#include <vector>

namespace {

constexpr int64_t STEP = 16667;

// A server on 127.0.0.1 with a port the system chose, and the clients that join it.
struct Party {
    Server server { false, ServerAddress { 0, sf::IpAddress::LocalHost } };
    std::vector<std::unique_ptr<GameEngine>> engines;
    std::vector<std::unique_ptr<ClientConnection>> clients;

    Party() { server.startWithoutThread("Stream Test"); }

    ClientConnection& add()
    {
        engines.push_back(std::make_unique<GameEngine>());
        clients.push_back(std::make_unique<ClientConnection>(*engines.back(), localClientSettings(server.getPort())));
        return *clients.back();
    }
    std::vector<ClientConnection*> everyone() const
    {
        std::vector<ClientConnection*> out;
        for (const auto& c : clients)
            out.push_back(c.get());
        return out;
    }
    // One server pass and one update of each client named.
    void pass(const std::vector<ClientConnection*>& who)
    {
        server.runPass();
        for (ClientConnection* c : who)
            c->update(STEP);
        sf::sleep(sf::milliseconds(1));
    }
    bool pumpUntil(const std::function<bool()>& done, std::vector<ClientConnection*> who = {}, float seconds = 10.0f)
    {
        if (who.empty())
            who = everyone();
        sf::Clock clock;
        while (clock.getElapsedTime() < sf::seconds(seconds)) {
            if (done())
                return true;
            pass(who);
        }
        return done();
    }
    void pumpFor(int passes)
    {
        for (int i = 0; i < passes; ++i)
            pass(everyone());
    }
    bool join(ClientConnection& c, std::vector<ClientConnection*> who = {})
    {
        c.joinByAddress(sf::IpAddress::LocalHost);
        return pumpUntil([&] { return c.netState == ClientConnection::CLIENT_IN_GAME; }, who);
    }
    ClientData& record(const ClientConnection& c) { return *server.clientData[c.myPlayerIndex]; }
};

bool said(const ClientConnection& c, int32_t sender, const std::string& text)
{
    for (const auto& [from, line] : c.chatLog)
        if (from == sender && line == text)
            return true;
    return false;
}

std::vector<std::string> linesStartingWith(const ClientConnection& c, const std::string& prefix)
{
    std::vector<std::string> out;
    for (const auto& entry : c.chatLog)
        if (entry.second.rfind(prefix, 0) == 0)
            out.push_back(entry.second);
    return out;
}

// The system handle of a socket (the library keeps it to itself).
struct SocketHandle : sf::TcpSocket {
    static sf::SocketHandle of(const sf::TcpSocket& socket) { return (socket.*(&SocketHandle::getHandle))(); }
};

// Small socket buffers, so that a socket takes only part of what it is given.
void shrinkBuffer(sf::TcpSocket* socket, int option)
{
    ASSERT_NE(socket, nullptr);
    const int bytes = 4096;
    ASSERT_EQ(setsockopt(SocketHandle::of(*socket), SOL_SOCKET, option, &bytes, sizeof bytes), 0);
}

std::string longLine(int i)
{
    return "line " + std::to_string(i) + " " + std::string(1500, static_cast<char>('a' + i % 26));
}

TEST(ServerStreamTest, AMessageTheSocketTakesOnlyInPartGoesOnLaterAndAPeerThatStopsReadingIsDropped)
{
    Party p;
    ClientConnection& a = p.add();
    ClientConnection& b = p.add();
    ASSERT_TRUE(p.join(a));
    ASSERT_TRUE(p.join(b));
    shrinkBuffer(p.record(b).netchan.tcpSocket, SO_SNDBUF);
    shrinkBuffer(b.netchan->tcpSocket, SO_RCVBUF);
    p.pumpFor(50);

    // B reads nothing while the server says sixty long lines: its socket soon takes them only in part.
    bool queued = false;
    for (int i = 0; i < 60; ++i) {
        p.server.sendServerMessage(longLine(i));
        p.pass({ &a });
        queued = queued || p.record(b).netchan.streamBacklog() > 0;
    }
    EXPECT_TRUE(queued);

    // B reads again: every line arrives whole and in order.
    ASSERT_TRUE(p.pumpUntil([&] { return !b.chatLog.empty() && b.chatLog.back().second == longLine(59); }));
    EXPECT_EQ(b.netState, ClientConnection::CLIENT_IN_GAME);
    std::vector<std::string> expected;
    for (int i = 0; i < 60; ++i)
        expected.push_back(longLine(i));
    EXPECT_EQ(linesStartingWith(b, "line "), expected);

    // A peer that stops reading for good is dropped once its queue reaches the bound, and the others hear it.
    const std::string name = p.record(b).name;
    const uint8_t slot = b.myPlayerIndex;
    for (int sent = 0; sent < 2000 && p.server.clientData[slot]->active; ++sent) {
        p.server.sendServerMessage(std::string(2000, 'x'));
        p.pass({ &a });
    }
    EXPECT_FALSE(p.server.clientData[slot]->active);
    EXPECT_LE(p.server.clientData[slot]->netchan.streamBacklog(), Netchan::MAX_STREAM_BACKLOG);
    EXPECT_TRUE(p.pumpUntil([&] { return said(a, -1, name + " timed out."); }, { &a }));
    EXPECT_EQ(a.netState, ClientConnection::CLIENT_IN_GAME);
}

TEST(ServerStreamTest, PlayersOnOneAddressEachGetTheirOwnStreamAndAJoinerToAFullServerIsRefused)
{
    Party p;
    ClientConnection& a = p.add();
    ClientConnection& b = p.add();
    // B's stream connects first; then B waits while A joins whole.
    b.joinByAddress(sf::IpAddress::LocalHost);
    ASSERT_TRUE(p.pumpUntil(
        [&] { return b.netchan->tcpSocket && b.netchan->tcpSocket->getRemoteAddress() != sf::IpAddress::None; },
        { &b }));
    for (int i = 0; i < 20; ++i)
        p.pass({});
    ASSERT_TRUE(p.join(a, { &a }));
    ClientConnection& c = p.add();
    ClientConnection& d = p.add();
    ASSERT_TRUE(p.pumpUntil([&] { return b.netState == ClientConnection::CLIENT_IN_GAME; }));
    ASSERT_TRUE(p.join(c));
    ASSERT_TRUE(p.join(d));

    // Each line comes back to its writer under its own slot: nobody reads another's stream.
    std::vector<ClientConnection*> four { &a, &b, &c, &d };
    for (size_t i = 0; i < four.size(); ++i)
        four[i]->sendChatMessage("from " + std::to_string(i));
    ASSERT_TRUE(p.pumpUntil([&] {
        for (ClientConnection* reader : four)
            for (size_t i = 0; i < four.size(); ++i)
                if (!said(*reader, four[i]->myPlayerIndex, "from " + std::to_string(i)))
                    return false;
        return true;
    }));
    std::vector<int32_t> slots;
    for (ClientConnection* client : four)
        slots.push_back(client->myPlayerIndex);
    std::sort(slots.begin(), slots.end());
    EXPECT_EQ(slots, (std::vector<int32_t> { 0, 1, 2, 3 }));

    // A fifth from the same machine is refused, and takes nobody's place.
    ClientConnection& e = p.add();
    e.joinByAddress(sf::IpAddress::LocalHost);
    ASSERT_TRUE(p.pumpUntil([&] { return !e.menuMessage.empty(); }));
    EXPECT_EQ(e.menuMessage, "Rejected from game. Reason: Server is full.");
    EXPECT_EQ(e.netState, ClientConnection::CLIENT_DISCONNECTED);
    a.sendChatMessage("still here");
    ASSERT_TRUE(p.pumpUntil([&] { return said(d, a.myPlayerIndex, "still here"); }));
    for (ClientConnection* client : four) {
        EXPECT_EQ(client->netState, ClientConnection::CLIENT_IN_GAME);
        EXPECT_TRUE(said(*client, a.myPlayerIndex, "still here"));
    }
    EXPECT_FALSE(said(e, a.myPlayerIndex, "still here"));
}

TEST(ServerStreamTest, IdleConnectionsFromOneMachineDoNotKeepANewPlayerOut)
{
    Party p;
    std::vector<std::unique_ptr<sf::TcpSocket>> idle;
    for (size_t i = 0; i < Server::MAX_TCP_CONNECTIONS; ++i) {
        idle.push_back(std::make_unique<sf::TcpSocket>());
        ASSERT_EQ(idle.back()->connect(sf::IpAddress::LocalHost, p.server.getPort(), sf::seconds(5)), sf::Socket::Done);
    }
    p.pumpFor(50);
    EXPECT_LE(p.server.tcpConnections.size(), Server::MAX_TCP_PER_ADDRESS);

    ClientConnection& a = p.add();
    ASSERT_TRUE(p.join(a));
    a.sendChatMessage("made it");
    EXPECT_TRUE(p.pumpUntil([&] { return said(a, a.myPlayerIndex, "made it"); }));
}

TEST(ServerStreamTest, AStrangersChatFloodIsThrottledAndTheClientKeepsTheLatestLinesOnly)
{
    Party p;
    ClientConnection& host = p.add();
    ClientConnection& stranger = p.add();
    ASSERT_TRUE(p.join(host));
    ASSERT_TRUE(p.join(stranger));

    sf::Clock clock;
    for (int i = 0; i < 200; ++i)
        stranger.sendChatMessage("flood " + std::to_string(i));
    p.pumpUntil([] { return false; }, {}, 1.0f);
    const int64_t elapsed = clock.getElapsedTime().asMicroseconds();
    const auto flood = linesStartingWith(host, "flood ");
    EXPECT_GE(flood.size(), static_cast<size_t>(Server::CHAT_BURST));
    EXPECT_LE(flood.size(), static_cast<size_t>(Server::CHAT_BURST + elapsed / Server::CHAT_INTERVAL + 1));
    EXPECT_EQ(host.netState, ClientConnection::CLIENT_IN_GAME);
    EXPECT_EQ(stranger.netState, ClientConnection::CLIENT_IN_GAME);

    // However much the server says, the client keeps the latest lines.
    const int lines = static_cast<int>(ClientConnection::MAX_CHAT_LOG) + 50;
    for (int i = 0; i < lines; ++i)
        p.server.sendServerMessage("news " + std::to_string(i));
    const std::string last = "news " + std::to_string(lines - 1);
    ASSERT_TRUE(p.pumpUntil([&] { return !host.chatLog.empty() && host.chatLog.back().second == last; }));
    EXPECT_EQ(host.chatLog.size(), ClientConnection::MAX_CHAT_LOG);
    EXPECT_EQ(host.chatLog.front().second, "news " + std::to_string(lines - ClientConnection::MAX_CHAT_LOG));
}

TEST(ServerStreamTest, ARejoinAfterADroppedConnectionStartsWithCleanStreams)
{
    Party p;
    ClientConnection& a = p.add();
    ClientConnection& b = p.add();
    ASSERT_TRUE(p.join(a));
    ASSERT_TRUE(p.join(b));
    shrinkBuffer(p.record(b).netchan.tcpSocket, SO_SNDBUF);
    shrinkBuffer(b.netchan->tcpSocket, SO_RCVBUF);
    p.pumpFor(50);

    // Half a message on each side when B's connection drops: the start of a frame that B has read, and the
    // rest of a long message in the server's queue.
    const uint8_t start[] = { 0, 0, 1, 0, 41, 0 };
    ASSERT_EQ(p.record(b).netchan.tcpSocket->send(start, sizeof start), sf::Socket::Done);
    for (int i = 0; i < 5; ++i)
        p.pass({ &a, &b });
    for (int i = 0; i < 100 && p.record(b).netchan.streamBacklog() == 0; ++i) {
        p.server.sendServerMessage(longLine(i));
        p.pass({ &a });
    }
    ASSERT_GT(p.record(b).netchan.streamBacklog(), 0u);
    b.disconnect();

    ASSERT_TRUE(p.join(b));
    a.sendChatMessage("welcome back");
    ASSERT_TRUE(p.pumpUntil([&] { return said(b, a.myPlayerIndex, "welcome back"); }));
    EXPECT_EQ(b.netState, ClientConnection::CLIENT_IN_GAME);
    EXPECT_TRUE(linesStartingWith(b, "line ").empty());
}

// A client whose game closes while its one goodbye is lost on the line has still left: the stream it closes says
// so, and its slot is free for its return long before the silence the server gives a client runs out.
TEST(ServerStreamTest, AClientWhoseGoodbyeIsLostHasLeftOnceItsStreamCloses)
{
    Party p;
    ClientConnection& a = p.add();
    ClientConnection& b = p.add();
    ASSERT_TRUE(p.join(a));
    ASSERT_TRUE(p.join(b));
    const uint8_t slot = b.myPlayerIndex;
    const std::string name = p.record(b).name;
    PacketCapture lost;
    b.netchan->packetSink = &lost;
    b.disconnect();
    ASSERT_EQ(lost.types(), std::vector<int32_t> { CL_DISCONNECT });

    const int64_t closedAt = p.server.clock;
    ASSERT_TRUE(p.pumpUntil([&] { return !p.server.clientData[slot]->active; }, { &a }));
    EXPECT_LT(p.server.clock - closedAt, Server::CLIENT_TIMEOUT / 4);
    EXPECT_TRUE(p.pumpUntil([&] { return said(a, -1, name + " disconnected."); }, { &a }));
    EXPECT_EQ(a.netState, ClientConnection::CLIENT_IN_GAME);
}

TEST(ServerStreamTest, AFullLevelMessageReachesTheClient)
{
    Party p;
    ClientConnection& a = p.add();
    ASSERT_TRUE(p.join(a));

    Message level(Level::LEVEL_MESSAGE_CAPACITY);
    level.writeBits(SV_LEVEL_INFO, 8);
    const int32_t unaligned = level.getBitCursor() % 32;
    if (unaligned != 0)
        level.writeBits(0, 32 - unaligned, true);
    while (level.getMaxBits() - level.getBitCursor() >= 32)
        level.writeBits(0x5A5A5A5A, 32, true);
    ASSERT_EQ(level.getSize(), Level::LEVEL_MESSAGE_CAPACITY + 1);
    p.record(a).netchan.transmit(level, SEND_RELIABLE, p.server.clock);
    p.server.sendServerMessage("after the level");
    ASSERT_TRUE(p.pumpUntil([&] { return said(a, -1, "after the level"); }));
    EXPECT_EQ(a.netState, ClientConnection::CLIENT_IN_GAME);
}

} // namespace
