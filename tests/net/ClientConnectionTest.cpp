/*
 * Drives a ClientConnection through joining, playing and leaving, against a server written by hand
 * on the loopback address, against the real Server, or with messages handed straight to
 * dispatchMessage. The connection advances when update is called, so the waiting helpers step the
 * client while they look for a datagram or a state. A join by address opens the stream, asks by
 * datagram until it is answered, presents the token from the answer on the stream, and is let in
 * by a verdict that comes back on that stream.
 */
#include "net/ClientConnection.h"

#include "game/GameEngine.h"
#include "level/Level.h"
#include "net/LagProxy.h"
#include "net/PacketCapture.h"
#include "net/Packets.h"
#include "net/Server.h"
#include "net/wire/Message.h"
#include "platform/Steam.h"
#include "support/TempFolderTest.h"

#include <SFML/Network/Packet.hpp>
#include <SFML/Network/TcpListener.hpp>
#include <SFML/Network/TcpSocket.hpp>
#include <SFML/Network/UdpSocket.hpp>
#include <SFML/System/Clock.hpp>
#include <SFML/System/Sleep.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;
constexpr int64_t STEP = 16667;

using Capture = PacketCapture;

// Keeps the tests on this machine: the client binds to loopback and the library's own address
// lookup is off. The default port suits tests in which no server written by hand listens; the
// others pass the port of their server or proxy.
ClientConnectionSettings localSettings(uint16_t port = 27015)
{
    ClientConnectionSettings s;
    s.serverPort = port;
    s.bindAddress = sf::IpAddress::LocalHost;
    s.libraryLookupFallback = false;
    return s;
}

// A server message as it arrives: header, type, then what write adds; cut to keepBytes when given.
Bytes serverMessage(int32_t type, const std::function<void(Message&)>& write, std::optional<int32_t> keepBytes = {})
{
    Message m(Netchan::MAX_MESSAGE_SIZE);
    m.writeBits(type, 8);
    if (write)
        write(m);
    Bytes bytes(m.getData(), m.getData() + m.getSize());
    if (keepBytes)
        bytes.resize(static_cast<size_t>(*keepBytes));
    return bytes;
}

// Hands a message to the client as if it had come from the server's loopback address, past the
// sockets and the channel. dispatchMessage expects the reader to stand at the type, so the two
// 32-bit header words are read off first.
void deliver(ClientConnection& c, const Bytes& bytes)
{
    Message m(bytes.data(), static_cast<int32_t>(bytes.size()));
    m.readBits(32, true);
    m.readBits(32, true);
    c.dispatchMessage(m, sf::IpAddress::LocalHost, 27015);
}

// The other end of the line: a server written by hand on 127.0.0.1, UDP socket and stream listener on one
// free port.
struct RawServer {
    sf::UdpSocket udp;
    sf::TcpListener listener;
    sf::TcpSocket stream;
    bool streamOpen = false;
    uint16_t port = 0;
    // Sender of the last datagram received. nextDatagram fills address and port and sendDatagram
    // answers to them, so a test has to receive something before it can send.
    sf::IpAddress clientAddress;
    unsigned short clientPort = 0;

    // The client uses one port number for datagrams and stream, and a number free for UDP may be
    // taken for TCP. So UDP picks a number and the listener tries the same one; if that fails, the
    // next round unbinds and picks again, up to 20 times. False means that no round got both.
    bool open()
    {
        for (int tries = 0; tries < 20; ++tries) {
            udp.unbind();
            if (udp.bind(sf::Socket::AnyPort, sf::IpAddress::LocalHost) != sf::Socket::Done)
                continue;
            port = udp.getLocalPort();
            if (listener.listen(port, sf::IpAddress::LocalHost) == sf::Socket::Done) {
                // Non-blocking, because client and server share one thread here: a receive that
                // waited would keep the client from being updated, and so from sending what is
                // waited for.
                udp.setBlocking(false);
                listener.setBlocking(false);
                return true;
            }
        }
        return false;
    }

    // Pumps the client until a datagram arrives (5 s at most); the bytes, or nothing.
    std::optional<Bytes> nextDatagram(ClientConnection& client)
    {
        sf::Clock clock;
        Bytes buffer(65536);
        while (clock.getElapsedTime() < sf::seconds(5.0f)) {
            // The client's stream connection is taken while waiting for datagrams; the flag keeps
            // a later accept from replacing the open stream.
            if (!streamOpen && listener.accept(stream) == sf::Socket::Done)
                streamOpen = true;
            size_t received = 0;
            if (udp.receive(buffer.data(), buffer.size(), received, clientAddress, clientPort) == sf::Socket::Done) {
                buffer.resize(received);
                return buffer;
            }
            client.update(STEP);
            sf::sleep(sf::milliseconds(1));
        }
        return std::nullopt;
    }

    // The next datagram of the given type, skipping others (keep-alives).
    std::optional<Message*> expect(ClientConnection& client, int32_t type, std::unique_ptr<Message>& holder)
    {
        // Datagrams of other types are read and thrown away, at most 200 in all, so a test can
        // wait for a type but cannot go back to an earlier message.
        for (int i = 0; i < 200; ++i) {
            auto bytes = nextDatagram(client);
            if (!bytes)
                return std::nullopt;
            // The holder owns the message and the result points to it, so the pointer is good
            // until the holder is filled again.
            holder = std::make_unique<Message>(bytes->data(), static_cast<int32_t>(bytes->size()));
            holder->readBits(32, true);
            holder->readBits(32, true);
            // Reading the type here leaves the reader at the first field behind it, where the
            // caller goes on.
            if (holder->readBits(8) == type)
                return holder.get();
        }
        return std::nullopt;
    }

    void sendDatagram(const Bytes& bytes) { udp.send(bytes.data(), bytes.size(), clientAddress, clientPort); }
    // SFML puts a four-byte big-endian length before a packet on a TCP socket, which is the
    // framing the client reads. nextDatagram must have accepted the stream before. The socket is
    // set to blocking so that the frame goes out whole.
    void sendStream(const Bytes& bytes)
    {
        sf::Packet packet;
        packet.append(bytes.data(), bytes.size());
        stream.setBlocking(true);
        stream.send(packet);
    }
};

// Checks before it steps, so a condition that already holds costs no update, and checks once more
// after the five seconds for what the last update did. The short sleep lets loopback traffic and
// server threads make headway.
bool pumpUntil(ClientConnection& client, const std::function<bool()>& done)
{
    sf::Clock clock;
    while (clock.getElapsedTime() < sf::seconds(5.0f)) {
        if (done())
            return true;
        client.update(STEP);
        sf::sleep(sf::milliseconds(1));
    }
    return done();
}

class ClientConnectionTest : public ::testing::Test {
protected:
    // Runs also when an ASSERT leaves a test early, so a faked Steam cannot reach into the next
    // test.
    void TearDown() override { Steam::disableFake(); }
    // Handed to the client by the tests and read again after it has disconnected. As a member of
    // the fixture it outlives the clients, which are locals of the tests.
    GameEngine engine;
};

TEST_F(ClientConnectionTest, HandshakeWithAServerByAddressEndsInTheGameAndLeavesWithOneDisconnect)
{
    RawServer server;
    ASSERT_TRUE(server.open());
    ClientConnection client(engine, localSettings(server.port));
    client.joinByAddress(sf::IpAddress::LocalHost);

    std::unique_ptr<Message> in;
    auto request = server.expect(client, CL_INITIATE_CONNECTION, in);
    ASSERT_TRUE(request);
    EXPECT_EQ(client.netState, ClientConnection::CLIENT_CONNECTING_IP);
    EXPECT_TRUE(engine.networked && engine.clientSide);
    EXPECT_EQ((*request)->readString(), "1.09");
    EXPECT_FALSE((*request)->overflowed());
    // The stream was accepted no later than the pass that read the first request: the client has
    // its stream open by the time it asks to join.
    EXPECT_TRUE(server.streamOpen);

    // The server's answer comes outside any channel: header bits 0, a raw Steam bit, a raw custom bit and the
    // token that the client's stream presents first.
    server.sendDatagram(serverMessage(SV_SEND_INFO, [](Message& m) {
        m.writeBits(0, 1, true);
        m.writeBits(0, 1, true);
        m.writeUint64(0x0123456789ABCDEFull);
    }));
    auto auth = server.expect(client, CL_AUTH_BEGIN, in);
    ASSERT_TRUE(auth);
    EXPECT_EQ((*auth)->readBits(1, true), 0);
    EXPECT_EQ(client.publicIpText, "127.0.0.1");
    EXPECT_EQ(client.advertisedServerPort, server.port);
    sf::Packet token;
    server.stream.setBlocking(true);
    // A blocking read, as the token may still be on its way. Its bytes come most significant
    // first, so 0x0123456789ABCDEF arrives as 01, 23 and so on up to EF.
    ASSERT_EQ(server.stream.receive(token), sf::Socket::Done);
    const auto* tokenBytes = static_cast<const uint8_t*>(token.getData());
    EXPECT_EQ(Bytes(tokenBytes, tokenBytes + token.getDataSize()),
        (Bytes { 0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF }));

    // Slot 2 in eight bits, a set bit for a custom world, and a clear bit that says no reconnect
    // record follows.
    server.sendStream(serverMessage(SV_AUTH_SUCCESS, [](Message& m) {
        m.writeBits(2, 8);
        m.writeBits(1, 1);
        m.writeBits(0, 1);
    }));
    ASSERT_TRUE(pumpUntil(client, [&] { return client.netState == ClientConnection::CLIENT_IN_GAME; }));
    EXPECT_EQ(client.myPlayerIndex, 2);
    EXPECT_TRUE(engine.serverCustomWorld);
    EXPECT_TRUE(engine.newGamePending);

    // In the game the client keeps the line alive with its input, and shows the server's lines.
    client.queueInputFrame(0x0005, true);
    auto input = server.expect(client, CL_INPUT, in);
    ASSERT_TRUE(input);
    server.sendStream(serverMessage(SV_CHAT_MESSAGE, [](Message& m) {
        m.writeBits(-1, 32);
        m.writeString("Player 2 has connected.");
    }));
    ASSERT_TRUE(pumpUntil(client, [&] { return !client.chatLog.empty(); }));
    EXPECT_EQ(client.chatLog[0], std::make_pair(-1, std::string("Player 2 has connected.")));

    client.disconnect();
    EXPECT_TRUE(server.expect(client, CL_DISCONNECT, in));
    EXPECT_EQ(client.netState, ClientConnection::CLIENT_DISCONNECTED);
    EXPECT_EQ(client.myPlayerIndex, ClientConnection::NO_PLAYER_INDEX);
    EXPECT_FALSE(engine.networked);
}

TEST_F(ClientConnectionTest, TheHandshakeSendsAgainWhatIsUnansweredAndRepeatedAnswersChangeNothing)
{
    RawServer server;
    ASSERT_TRUE(server.open());
    ClientConnection client(engine, localSettings(server.port));
    client.joinByAddress(sf::IpAddress::LocalHost);
    const auto sendInfo = serverMessage(SV_SEND_INFO, [](Message& m) {
        m.writeBits(0, 1, true);
        m.writeBits(0, 1, true);
        m.writeUint64(0x0123456789ABCDEFull);
    });
    // The types of the next n datagrams.
    const auto nextTypes = [&](int32_t n) {
        // The types come back in order of arrival with nothing skipped, so a comparison also
        // catches a message that should not be there. After five seconds of silence the list stays
        // shorter, and the comparison fails.
        std::vector<int32_t> types;
        for (int32_t i = 0; i < n; ++i) {
            const auto bytes = server.nextDatagram(client);
            if (!bytes)
                break;
            Message m(bytes->data(), static_cast<int32_t>(bytes->size()));
            m.readBits(32, true);
            m.readBits(32, true);
            types.push_back(m.readBits(8));
        }
        return types;
    };

    // Unanswered, the request goes again within the attempt (half a second on), not 15 seconds later.
    EXPECT_EQ(nextTypes(3), std::vector<int32_t>(3, CL_INITIATE_CONNECTION));
    // Three requests, one attempt: sending again does not use up the limited number of attempts.
    EXPECT_EQ(client.connectAttempts, 1);

    server.sendDatagram(sendInfo);
    std::unique_ptr<Message> in;
    ASSERT_TRUE(server.expect(client, CL_AUTH_BEGIN, in));
    // The game the client made for the server's data is not thrown away by a repeated answer, and the
    // authentication request goes on alone.
    engine.currLevel = std::make_unique<Level>(1, 1, 10, 10, 0);
    server.sendDatagram(sendInfo);
    EXPECT_EQ(nextTypes(2), std::vector<int32_t>(2, CL_AUTH_BEGIN));
    EXPECT_TRUE(engine.currLevel);
    EXPECT_EQ(client.connectAttempts, 1);

    const auto authSuccess = [](int32_t slot) {
        return serverMessage(SV_AUTH_SUCCESS, [slot](Message& m) {
            m.writeBits(slot, 8);
            m.writeBits(0, 1);
            m.writeBits(0, 1);
        });
    };
    server.sendStream(authSuccess(2));
    ASSERT_TRUE(pumpUntil(client, [&] { return client.netState == ClientConnection::CLIENT_IN_GAME; }));
    // A second verdict and a late answer to the request: the player keeps its slot and asks nothing again.
    server.sendStream(authSuccess(3));
    server.sendDatagram(sendInfo);
    // Four input messages in a row mean that neither the second verdict nor the late answer drew
    // another request. The slot stays 2 although the second verdict named 3.
    EXPECT_EQ(nextTypes(4), std::vector<int32_t>(4, CL_INPUT));
    EXPECT_EQ(client.netState, ClientConnection::CLIENT_IN_GAME);
    EXPECT_EQ(client.myPlayerIndex, 2);
}

// The real server behind a line that loses half the datagrams (the first request among them) and repeats
// half of the rest, with the game's own timings: the client gets in on its first attempt, into one slot.
TEST_F(ClientConnectionTest, AClientJoinsARealServerOverALineThatLosesAndRepeatsDatagrams)
{
    // Port 0 lets the system choose, so the proxy is started after the host, when getPort gives
    // the real number. The client is told the proxy's port and not the host's.
    Server host(false, ServerAddress { 0, sf::IpAddress::LocalHost });
    host.start("lossy");
    ASSERT_EQ(host.getState(), Server::STATE_RUNNING);
    LagProxy proxy;
    LagProxySettings line;
    line.loss = 0.5;
    line.duplicate = 0.5;
    line.lagMilliseconds = 20;
    line.jitterMilliseconds = 20;
    line.seed = 3; // its first roll drops the first datagram: the connection request
    ASSERT_TRUE(proxy.start(sf::IpAddress::LocalHost, host.getPort(), line));

    ClientConnection client(engine, localSettings(proxy.port()));
    client.joinByAddress(sf::IpAddress::LocalHost);
    sf::Clock clock;
    while (client.netState != ClientConnection::CLIENT_IN_GAME
        && client.netState != ClientConnection::CLIENT_DISCONNECTED && clock.getElapsedTime() < sf::seconds(30.0f)) {
        client.update(STEP);
        sf::sleep(sf::milliseconds(5));
    }
    ASSERT_EQ(client.netState, ClientConnection::CLIENT_IN_GAME);
    EXPECT_EQ(client.connectAttempts, 1);
    EXPECT_GE(proxy.datagramsDropped.load(), 1);

    // Repeated requests gave the client one slot, and its stream carries a chat line there and back once.
    client.sendChatMessage("once");
    ASSERT_TRUE(pumpUntil(client, [&] {
        return std::count(client.chatLog.begin(), client.chatLog.end(), std::make_pair(0, std::string("once"))) > 0;
    }));
    // A second copy of the chat line would need time to arrive, so the client runs on for 60
    // updates before the line is counted.
    for (int i = 0; i < 60; ++i) {
        client.update(STEP);
        sf::sleep(sf::milliseconds(2));
    }
    // The host stops first: a line that is cut closes the client's stream, and the host lets a client go with it.
    host.stop();
    proxy.stop();
    EXPECT_EQ(std::count(client.chatLog.begin(), client.chatLog.end(), std::make_pair(0, std::string("once"))), 1);
    int32_t active = 0;
    for (const auto& record : host.clientData)
        active += record->active ? 1 : 0;
    EXPECT_EQ(active, 1);
}

TEST_F(ClientConnectionTest, AVersionMismatchIsRejectedWithTheServersReason)
{
    RawServer server;
    ASSERT_TRUE(server.open());
    ClientConnectionSettings settings = localSettings(server.port);
    settings.version = "1.08";
    ClientConnection client(engine, settings);
    client.joinByAddress(sf::IpAddress::LocalHost);

    std::unique_ptr<Message> in;
    auto request = server.expect(client, CL_INITIATE_CONNECTION, in);
    ASSERT_TRUE(request);
    // The version is read back from the request, so the 1.08 in the final message has travelled
    // from the settings to the server and back.
    const std::string reason = "Game version mismatch. Server version: 1.09 vs. Client: " + (*request)->readString();
    server.sendDatagram(serverMessage(SV_CONNECT_REJECT, [&](Message& m) { m.writeString(reason); }));
    ASSERT_TRUE(pumpUntil(client, [&] { return client.netState == ClientConnection::CLIENT_DISCONNECTED; }));
    EXPECT_EQ(
        client.menuMessage, "Rejected from game. Reason: Game version mismatch. Server version: 1.09 vs. Client: 1.08");
    EXPECT_FALSE(engine.networked);
}

TEST_F(ClientConnectionTest, OnlyTheServersAddressAndPortSpeakForTheServer)
{
    RawServer server;
    ASSERT_TRUE(server.open());
    ClientConnection client(engine, localSettings(server.port));
    client.joinByAddress(sf::IpAddress::LocalHost);
    std::unique_ptr<Message> in;
    ASSERT_TRUE(server.expect(client, CL_INITIATE_CONNECTION, in));

    // A stranger on the same machine claims to be the server and rejects us.
    sf::UdpSocket stranger;
    ASSERT_EQ(stranger.bind(sf::Socket::AnyPort, sf::IpAddress::LocalHost), sf::Socket::Done);
    const Bytes reject = serverMessage(SV_CONNECT_REJECT, [](Message& m) { m.writeString("go away"); });
    // Same address, other port: the port alone tells the stranger from the server.
    stranger.send(reject.data(), reject.size(), server.clientAddress, server.clientPort);
    // Nothing is expected to happen, so there is no state to wait for; the client gets 30 updates
    // with pauses between them to read the datagram.
    for (int i = 0; i < 30; ++i) {
        client.update(STEP);
        sf::sleep(sf::milliseconds(2));
    }
    EXPECT_EQ(client.netState, ClientConnection::CLIENT_CONNECTING_IP);
    EXPECT_TRUE(client.menuMessage.empty());
}

// With the log: a flood of datagrams from another sender than the server writes one line for the address and
// a count when the client leaves, not a line per datagram.
class ClientStrangerTest : public TempFolderTest {
protected:
    GameEngine engine;
};

TEST_F(ClientStrangerTest, AFloodFromAnotherSenderWritesOneLineAndACount)
{
    RawServer server;
    ASSERT_TRUE(server.open());
    ClientConnection client(engine, localSettings(server.port));
    client.joinByAddress(sf::IpAddress::LocalHost);
    std::unique_ptr<Message> in;
    ASSERT_TRUE(server.expect(client, CL_INITIATE_CONNECTION, in));

    sf::UdpSocket stranger;
    ASSERT_EQ(stranger.bind(sf::Socket::AnyPort, sf::IpAddress::LocalHost), sf::Socket::Done);
    const Bytes reject = serverMessage(SV_CONNECT_REJECT, [](Message& m) { m.writeString("go away"); });
    const int flood = 100;
    for (int i = 0; i < flood; ++i)
        stranger.send(reject.data(), reject.size(), server.clientAddress, server.clientPort);
    // The server's answer after the flood: once the client has taken it, it has read the flood before it.
    server.sendDatagram(serverMessage(SV_SEND_INFO, [](Message& m) {
        m.writeBits(0, 1, true);
        m.writeBits(0, 1, true);
        m.writeUint64(1);
    }));
    ASSERT_TRUE(server.expect(client, CL_AUTH_BEGIN, in));
    client.disconnect();

    const std::vector<std::string> lines = logLines();
    EXPECT_EQ(
        std::count_if(lines.begin(), lines.end(),
            [](const std::string& line) { return line.find("Client: dropped a datagram from") != std::string::npos; }),
        1);
    const std::regex summary(R"(: (\d+) datagrams discarded from 127\.0\.0\.1 in the last \d+ s$)");
    std::smatch m;
    long counted = 0;
    // Counts from several summary lines are added up. The total is held between 2 and 100 and not
    // fixed at 100, since UDP may lose datagrams of a flood even on loopback.
    for (const std::string& line : lines) {
        if (std::regex_search(line, m, summary))
            counted += std::stol(m[1].str());
    }
    EXPECT_GT(counted, 1);
    EXPECT_LE(counted, flood);
    EXPECT_TRUE(client.menuMessage.empty());
}

TEST_F(ClientConnectionTest, StreamFramesMayArriveInPiecesButOneLongerThanAnyMessageEndsTheConnection)
{
    RawServer server;
    ASSERT_TRUE(server.open());
    ClientConnection client(engine, localSettings(server.port));
    client.joinByAddress(sf::IpAddress::LocalHost);
    std::unique_ptr<Message> in;
    ASSERT_TRUE(server.expect(client, CL_INITIATE_CONNECTION, in));
    server.stream.setBlocking(true);

    // One message split across two writes, with the next frame's length sent along with its end.
    const Bytes auth = serverMessage(SV_AUTH_SUCCESS, [](Message& m) {
        m.writeBits(3, 8);
        m.writeBits(0, 1);
        m.writeBits(0, 1);
    });
    // The length is written by hand as four bytes, most significant first. The message is short,
    // so the last byte holds it all.
    Bytes framed { 0, 0, 0, static_cast<uint8_t>(auth.size()) };
    framed.insert(framed.end(), auth.begin(), auth.end());
    // One above the limit, spread over four bytes in the same order by shifts of 24, 16, 8 and 0.
    // No body follows: the length alone must end the connection.
    const uint32_t tooLong = ClientConnection::MAX_STREAM_FRAME + 1;
    const Bytes hostile { static_cast<uint8_t>(tooLong >> 24), static_cast<uint8_t>(tooLong >> 16),
        static_cast<uint8_t>(tooLong >> 8), static_cast<uint8_t>(tooLong) };
    // Five bytes are the whole length and the first byte of the message, so the client knows how
    // much to wait for but cannot act yet.
    ASSERT_EQ(server.stream.send(framed.data(), 5), sf::Socket::Done);
    for (int i = 0; i < 10; ++i)
        client.update(STEP);
    EXPECT_EQ(client.netState, ClientConnection::CLIENT_CONNECTING_IP);
    // The rest of the message and the hostile length go out in one write, so one read may deliver
    // both; the client must take the first frame before it judges the second.
    Bytes rest(framed.begin() + 5, framed.end());
    rest.insert(rest.end(), hostile.begin(), hostile.end());
    ASSERT_EQ(server.stream.send(rest.data(), rest.size()), sf::Socket::Done);
    ASSERT_TRUE(pumpUntil(client, [&] { return client.netState == ClientConnection::CLIENT_DISCONNECTED; }));
    // The whole message before the hostile length was taken: the client was in the game when it left.
    EXPECT_TRUE(server.expect(client, CL_DISCONNECT, in));
}

TEST_F(ClientConnectionTest, AServerThatNeverAcceptsTheStreamEndsInTheTimeOut)
{
    // A bound datagram port with no stream listener: every stream connection is refused.
    sf::UdpSocket closed;
    ASSERT_EQ(closed.bind(sf::Socket::AnyPort, sf::IpAddress::LocalHost), sf::Socket::Done);
    ClientConnection client(engine, localSettings(closed.getLocalPort()));
    client.joinByAddress(sf::IpAddress::LocalHost);
    // No sleep in this loop: the time-out is counted in updates, so the test need not wait in real
    // time. The bound of 2000 ends it if the client never gives up.
    int32_t updates = 0;
    while (client.netState != ClientConnection::CLIENT_DISCONNECTED && updates < 2000) {
        client.update(STEP);
        ++updates;
    }
    EXPECT_EQ(client.netState, ClientConnection::CLIENT_DISCONNECTED);
    // initNetwork on the 60th update, then 1200 more updates in states 2 and 5.
    EXPECT_EQ(updates, 1201);
    EXPECT_EQ(client.connectAttempts, 2);
}

TEST_F(ClientConnectionTest, TheHostJoinsItsOwnServerAndLeavingStopsIt)
{
    ClientConnection client(engine, localSettings());
    // The client's settings name a fixed port, but port 0 lets the system choose one for the
    // hosted server; the client has to connect to the port its server really got.
    ServerAddress address;
    address.port = 0;
    address.bindAddress = sf::IpAddress::LocalHost;
    client.hostGame(false, address, "test");
    // hostGame returns before the client is connected, so the client waits in a state of its own
    // and goes on once the server runs.
    EXPECT_EQ(client.netState, ClientConnection::CLIENT_WAITING_FOR_SERVER);
    ASSERT_TRUE(pumpUntil(client, [&] { return client.netState == ClientConnection::CLIENT_IN_GAME; }));
    EXPECT_EQ(client.myPlayerIndex, 0);
    // The player list follows the verdict in a message of its own, so being in the game does not
    // yet mean that the names are known.
    ASSERT_TRUE(pumpUntil(client, [&] { return client.playerInformation[0].present; }));
    EXPECT_EQ(client.playerInformation[0].name, "Player 1");

    client.disconnect();
    EXPECT_EQ(client.hostedServer, nullptr);
    EXPECT_FALSE(client.hosting);
}

TEST_F(ClientConnectionTest, AHostedServerThatFailsToStartEndsTheConnection)
{
    // Another program holds the port.
    sf::UdpSocket holder;
    ASSERT_EQ(holder.bind(sf::Socket::AnyPort, sf::IpAddress::LocalHost), sf::Socket::Done);
    ClientConnection client(engine, localSettings());
    ServerAddress address;
    address.port = holder.getLocalPort();
    address.bindAddress = sf::IpAddress::LocalHost;
    client.hostGame(false, address, "test");
    ASSERT_TRUE(pumpUntil(client, [&] { return client.netState == ClientConnection::CLIENT_DISCONNECTED; }));
    EXPECT_EQ(client.hostedServer, nullptr);
    EXPECT_FALSE(engine.networked);
}

// Hostile or broken replies: each is dropped whole and changes nothing.
TEST_F(ClientConnectionTest, RepliesCutShortOverlongOrOfAnUnknownTypeAreDroppedWithoutEffect)
{
    // Returns a writer for a verdict with the given slot. The slot is captured by value, as the
    // writer runs after this lambda has returned.
    const auto writeAuth = [](int32_t slot) {
        return [slot](Message& m) {
            m.writeBits(slot, 8);
            m.writeBits(0, 1);
            m.writeBits(0, 1);
        };
    };
    // Claims 2047 characters, the largest length that 11 bits hold, and then brings three.
    const auto overlongText = [](Message& m) {
        m.writeBits(2047, 11);
        for (char ch : std::string("abc"))
            m.writeBits(ch, 8);
    };
    struct Case {
        const char* what;
        Bytes bytes;
    };
    // The slots are 0 to 3, so 4 is the first one refused and 255 the largest that eight bits can
    // name. The sizes of the cut messages include the eight header bytes, so 9 leaves one byte
    // behind the header, and the last row is a header with nothing behind it.
    const std::vector<Case> cases = {
        { "auth success cut after its type", serverMessage(SV_AUTH_SUCCESS, writeAuth(1), 9) },
        { "auth success naming slot 4", serverMessage(SV_AUTH_SUCCESS, writeAuth(4)) },
        { "auth success naming slot 255", serverMessage(SV_AUTH_SUCCESS, writeAuth(255)) },
        { "reject with an overlong reason", serverMessage(SV_CONNECT_REJECT, overlongText) },
        { "kick with an overlong reason", serverMessage(SV_KICKED, overlongText) },
        { "send info with Steam, cut in its server id",
            serverMessage(
                SV_SEND_INFO,
                [](Message& m) {
                    m.writeBits(1, 1, true);
                    m.writeBits(0, 1, true);
                    m.writeUint64(90071992547409920ull);
                },
                11) },
        { "player list cut in its names",
            serverMessage(
                SV_PLAYER_LIST,
                [](Message& m) {
                    m.writeBits(0, 1, true);
                    m.writeBits(1, 1);
                    m.writeString("Mallory the long-named");
                },
                12) },
        { "a type no server sends", serverMessage(200, nullptr) },
        { "a client's type", serverMessage(CL_INPUT, nullptr) },
        { "no type at all", Bytes(8, 0) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameEngine game;
        ClientConnection client(game, localSettings());
        Capture sent;
        // Catches what the client would send, so the check below can tell that a dropped reply is
        // not answered either.
        client.netchan->packetSink = &sent;
        client.netState = ClientConnection::CLIENT_CONNECTING_IP;
        deliver(client, c.bytes);
        EXPECT_EQ(client.netState, ClientConnection::CLIENT_CONNECTING_IP);
        EXPECT_EQ(client.myPlayerIndex, ClientConnection::NO_PLAYER_INDEX);
        EXPECT_TRUE(client.menuMessage.empty());
        EXPECT_TRUE(sent.packets.empty());
        EXPECT_FALSE(client.playerInformation[0].present);
        EXPECT_FALSE(game.networked);
    }
}

TEST_F(ClientConnectionTest, ChatLinesNameTheirSenderAndKeepAtMostSixLinesOnScreen)
{
    ClientConnection client(engine, localSettings());
    client.netState = ClientConnection::CLIENT_IN_GAME;
    // After one raw bit the list has a presence bit for each of the four slots, and a name follows
    // a set bit: here 0, then 1 with the name, then 0 and 0, so slot 1 alone is present.
    deliver(client, serverMessage(SV_PLAYER_LIST, [](Message& m) {
        m.writeBits(0, 1, true);
        m.writeBits(0, 1);
        m.writeBits(1, 1);
        m.writeString("Player 1");
        m.writeBits(0, 1);
        m.writeBits(0, 1);
    }));
    EXPECT_TRUE(client.playerInformation[1].present);
    EXPECT_EQ(client.playerInformation[1].name, "Player 1");
    const auto chat = [&](int32_t sender, const std::string& text) {
        deliver(client, serverMessage(SV_CHAT_MESSAGE, [&](Message& m) {
            m.writeBits(sender, 32);
            m.writeString(text);
        }));
    };
    chat(1, "two\nlines");
    chat(7, "from nowhere");
    for (int i = 0; i < 6; ++i)
        chat(-1, "line " + std::to_string(i));
    // Two texts and then six make eight entries in the log, which keeps a text with a line break
    // as one entry. The screen holds the last six lines.
    ASSERT_EQ(client.chatLog.size(), 8u);
    EXPECT_EQ(client.onScreenMessages.size(), 6u);
    EXPECT_EQ(client.onScreenMessages.back().text, "line 5");
    EXPECT_EQ(client.onScreenMessages.back().sender, -1);

    // One text of many lines shows at most a screenful.
    chat(0, std::string(2000, '\n'));
    EXPECT_EQ(client.onScreenMessages.size(), ClientConnection::MAX_KEPT_LINES);

    // Outside the game chat is not shown.
    client.netState = ClientConnection::CLIENT_CONNECTING_IP;
    chat(-1, "late");
    EXPECT_EQ(client.chatLog.size(), 9u);
}

TEST_F(ClientConnectionTest, AuthSuccessWhileALevelRunsStartsNoNewGameAndAReconnectAsksForTheLevel)
{
    engine.currLevel = std::make_unique<Level>(1, 1, 10, 10, 0);
    ClientConnection client(engine, localSettings());
    Capture sent;
    client.netchan->packetSink = &sent;
    // Slot 1, no custom world, and the set bit that announces a reconnect record. The reader has
    // to take exactly the bits of the record, since the 32 bits of steps come right behind it.
    deliver(client, serverMessage(SV_AUTH_SUCCESS, [](Message& m) {
        m.writeBits(1, 8);
        m.writeBits(0, 1);
        m.writeBits(1, 1);
        ReconnectData record;
        record.backgroundType = 17;
        writeReconnectRecord(m, record);
        m.writeBits(4321, 32); // the run's steps so far
    }));
    EXPECT_EQ(client.netState, ClientConnection::CLIENT_IN_GAME);
    EXPECT_FALSE(engine.newGamePending);
    EXPECT_TRUE(client.reconnecting);
    ASSERT_TRUE(client.reconnectData);
    EXPECT_EQ(client.reconnectData->backgroundType, 17);
    EXPECT_EQ(client.runStepsAtRejoin, 4321);
    EXPECT_EQ(sent.types(), std::vector<int32_t> { CL_REQUEST_LEVEL_INFO });
}

TEST_F(ClientConnectionTest, DisconnectSendsOneDisconnectOnlyFromTheGame)
{
    // Runs through states 0 to 6, where 6 is the game itself. The state is set by hand, so no
    // server is needed, and the sink shows whether the message went out.
    for (int32_t state = 0; state <= 6; ++state) {
        SCOPED_TRACE(state);
        ClientConnection client(engine, localSettings());
        Capture sent;
        client.netchan->packetSink = &sent;
        client.netState = state;
        client.disconnect();
        // disconnect resets the channel but keeps its sink.
        EXPECT_EQ(sent.types(), state == 6 ? std::vector<int32_t> { CL_DISCONNECT } : std::vector<int32_t> {});
        EXPECT_EQ(client.netState, 0);
        EXPECT_EQ(client.myPlayerIndex, ClientConnection::NO_PLAYER_INDEX);
        EXPECT_TRUE(client.netMenuOpen);
    }
}

// The state machine's transitions on its own: (set-up, updates to run, state after them).
TEST_F(ClientConnectionTest, StateMachineTransitions)
{
    struct Case {
        const char* what;
        // Gets the faked Steam too, which is null in rows with steam set to false; such a row must
        // not use it.
        std::function<void(ClientConnection&, SteamFake*)> setUp;
        bool steam;
        int32_t updates;
        int32_t expectedState;
    };
    // The first two rows differ by one update and pin the change to the 60th. The Steam rows that
    // start with joinByAddress are turned into a Steam join before that update acts on the menu's
    // choice. Five attempts are the limit, so a client set to five ends in its next update.
    const std::vector<Case> cases = {
        { "direct join prepares the network on the 60th update and connects by address",
            [](ClientConnection& c, SteamFake*) { c.joinByAddress(sf::IpAddress::LocalHost); }, false, 59,
            ClientConnection::CLIENT_INITIALIZING },
        { "... and is connecting on the 60th",
            [](ClientConnection& c, SteamFake*) { c.joinByAddress(sf::IpAddress::LocalHost); }, false, 60,
            ClientConnection::CLIENT_CONNECTING_IP },
        { "a Steam join without Steam gives up",
            [](ClientConnection& c, SteamFake*) {
                c.joinByAddress(sf::IpAddress::LocalHost);
                c.menuUsesSteam = true;
            },
            false, 60, ClientConnection::CLIENT_DISCONNECTED },
        { "a Steam join with a lobby goes to the lobby",
            [](ClientConnection& c, SteamFake*) {
                c.joinByAddress(sf::IpAddress::LocalHost);
                c.menuUsesSteam = true;
                c.menuLobbyToJoin = 77;
            },
            true, 60, ClientConnection::CLIENT_CONNECTING_LOBBY },
        { "a Steam join without a lobby waits",
            [](ClientConnection& c, SteamFake*) {
                c.joinByAddress(sf::IpAddress::LocalHost);
                c.menuUsesSteam = true;
            },
            true, 60, ClientConnection::CLIENT_INITIALIZING },
        { "a Steam user not logged on gives up",
            [](ClientConnection& c, SteamFake* fake) {
                c.joinByAddress(sf::IpAddress::LocalHost);
                c.menuUsesSteam = true;
                fake->userLoggedOn = false;
            },
            true, 60, ClientConnection::CLIENT_DISCONNECTED },
        { "joining a lobby without matchmaking gives up",
            [](ClientConnection& c, SteamFake*) {
                c.initiateLobbyConnection(77);
                c.connectFrames = 0;
            },
            false, 3, ClientConnection::CLIENT_DISCONNECTED },
        { "five attempts end the connection",
            [](ClientConnection& c, SteamFake*) {
                c.joinByAddress(sf::IpAddress::LocalHost);
                c.connectAttempts = 5;
            },
            false, 1, ClientConnection::CLIENT_DISCONNECTED },
        { "an unknown state ends the connection", [](ClientConnection& c, SteamFake*) { c.netState = 9; }, false, 3,
            ClientConnection::CLIENT_DISCONNECTED },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Enabled before the engine and the client are made and disabled at the end of the row,
        // since the next row may count on Steam being absent.
        SteamFake* fake = c.steam ? &Steam::enableFake() : nullptr;
        GameEngine game;
        game.setNetworked(true, true);
        ClientConnection client(game, localSettings());
        c.setUp(client, fake);
        for (int32_t i = 0; i < c.updates; ++i)
            client.update(STEP);
        EXPECT_EQ(client.netState, c.expectedState);
        Steam::disableFake();
    }
}

TEST_F(ClientConnectionTest, LobbyJoinAsksOnceAndFollowsTheLobbysGameServer)
{
    SteamFake& steam = Steam::enableFake();
    steam.userSteamId = 5000;
    engine.setNetworked(true, true);
    ClientConnection client(engine, localSettings());
    ASSERT_TRUE(client.initiateLobbyConnection(77));
    // Thirty updates, one request: the client waits for the lobby's answer instead of asking again
    // in each update.
    for (int i = 0; i < 30; ++i)
        client.update(STEP);
    EXPECT_EQ(steam.joinRequests, std::vector<uint64_t> { 77 });

    // The lobby has no game server yet: the next pass joins again.
    client.onSteamLobbyJoined(77, 1, false);
    EXPECT_EQ(client.netState, ClientConnection::CLIENT_CONNECTING_LOBBY);
    for (int i = 0; i < 3; ++i)
        client.update(STEP);
    EXPECT_EQ(steam.joinRequests.size(), 2u);

    steam.lobbyGameServers[77] = 9000;
    client.onSteamLobbyJoined(77, 1, false);
    EXPECT_EQ(client.netState, ClientConnection::CLIENT_CONNECTING_STEAM_SERVER);
    for (int i = 0; i < 3; ++i)
        client.update(STEP);
    EXPECT_EQ(client.connectAttempts, 1);
    EXPECT_TRUE(client.netchan->useSteam);
    EXPECT_EQ(client.netchan->remoteAddress, 9000u);

    // A late result is ignored; leaving leaves the lobby and clears the rich presence.
    client.disconnect();
    client.onSteamLobbyJoined(77, 1, false);
    EXPECT_EQ(client.netState, ClientConnection::CLIENT_DISCONNECTED);
    EXPECT_EQ(steam.leftLobbies, std::vector<uint64_t> { 77 });
    EXPECT_GE(steam.richPresenceClears, 1);

    // Refused, or a lobby whose game server is not valid: back to 0.
    for (const auto& [response, server] : { std::pair<int32_t, uint64_t> { 2, 9000 }, { 1, 0 } }) {
        // In the first pair the lobby answers 2, a refusal, though a server is set; in the second
        // the entry succeeds and the server id is 0. An id of 0 ends the connection, whereas lobby
        // 77 had no server entry at all at first and was asked again.
        steam.lobbyGameServers[78] = server;
        client.initiateLobbyConnection(78);
        client.onSteamLobbyJoined(78, response, false);
        EXPECT_EQ(client.netState, ClientConnection::CLIENT_DISCONNECTED);
    }
}

// A one-shot HTTP server on 127.0.0.1 for the public-address lookup.
struct EchoService {
    sf::TcpListener listener;
    std::thread thread;
    std::string requestLine;
    // A true result means that a thread now serves one connection. The destructor waits for that
    // thread, so a request has to follow. The object must stay where it is, as the thread keeps a
    // pointer to it; the reply is copied into the thread.
    bool open(const std::string& reply)
    {
        if (listener.listen(sf::Socket::AnyPort, sf::IpAddress::LocalHost) != sf::Socket::Done)
            return false;
        thread = std::thread([this, reply] {
            sf::TcpSocket peer;
            if (listener.accept(peer) != sf::Socket::Done)
                return;
            std::string request;
            char buffer[1024];
            std::size_t received = 0;
            // TCP may deliver the request in pieces, so it is gathered up to the blank line that
            // ends the HTTP headers, or until the peer closes.
            while (request.find("\r\n\r\n") == std::string::npos
                && peer.receive(buffer, sizeof buffer, received) == sf::Socket::Done)
                request.append(buffer, received);
            requestLine = request.substr(0, request.find("\r\n"));
            peer.send(reply.data(), reply.size());
        });
        return true;
    }
    ~EchoService()
    {
        // Destroying a std::thread that is still joinable ends the program, so the thread is
        // joined here unless the test has done it already.
        if (thread.joinable())
            thread.join();
    }
};

TEST_F(ClientConnectionTest, PublicAddressComesFromTheConfiguredEchoService)
{
    ClientConnection none(engine, localSettings());
    EXPECT_EQ(none.retrievePublicIp(), "");

    struct Case {
        std::string reply;
        std::string expected;
    };
    for (const Case& c : { Case { "HTTP/1.1 200 OK\r\nContent-Length: 11\r\n\r\n203.0.113.7", "203.0.113.7" },
             Case { "HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\n\r\n", "" } }) {
        SCOPED_TRACE(c.reply);
        EchoService service;
        ASSERT_TRUE(service.open(c.reply));
        ClientConnectionSettings settings = localSettings();
        settings.publicIpService = "127.0.0.1:" + std::to_string(service.listener.getLocalPort());
        ClientConnection client(engine, settings);
        EXPECT_EQ(client.retrievePublicIp(), c.expected);
        // The service thread writes requestLine, so it may be read once the thread has ended; the
        // destructor then finds nothing left to join.
        service.thread.join();
        EXPECT_EQ(service.requestLine.rfind("GET /ip/ HTTP/1.", 0), 0u) << service.requestLine;
    }
}

} // namespace
