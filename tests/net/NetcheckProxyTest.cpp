/*
 * Runs a lag proxy between plain sockets on the local host and checks what comes out at the far
 * end. Datagrams go from a client socket through the proxy to a server socket, which answers to
 * the address it saw, so the way back is covered too. A TCP stream is then sent with heavy loss
 * and duplication set, which must not touch its bytes. Sockets bind to a port the system picks, so
 * the receiving end is opened before the proxy is given its port.
 */
#include "net/LagProxy.h"

#include <SFML/Network/TcpListener.hpp>
#include <SFML/Network/TcpSocket.hpp>
#include <SFML/Network/UdpSocket.hpp>
#include <SFML/System/Clock.hpp>
#include <SFML/System/Sleep.hpp>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Receives datagrams on socket until count arrived or the time is up; their texts in arrival order.
std::vector<std::string> collect(sf::UdpSocket& socket, size_t count, float seconds, sf::IpAddress* from = nullptr,
    unsigned short* fromPort = nullptr)
{
    std::vector<std::string> texts;
    sf::Clock clock;
    char buffer[256];
    // The time limit holds only for a non-blocking socket: a blocking receive could wait past it.
    while (texts.size() < count && clock.getElapsedTime() < sf::seconds(seconds)) {
        std::size_t received = 0;
        sf::IpAddress sender;
        unsigned short port = 0;
        if (socket.receive(buffer, sizeof buffer, received, sender, port) == sf::Socket::Done) {
            texts.emplace_back(buffer, received);
            // Each datagram overwrites the sender, so the last one stays; when nothing arrives the
            // caller's values are untouched.
            if (from)
                *from = sender;
            if (fromPort)
                *fromPort = port;
        } else {
            sf::sleep(sf::milliseconds(1));
        }
    }
    return texts;
}

TEST(NetcheckProxyTest, DatagramsAreDroppedOrDuplicatedAsAskedAndAnswersComeBackThroughTheProxy)
{
    struct Case {
        double loss;
        double duplicate;
        size_t expected;
    };
    // With 20 datagrams sent, certain loss leaves 0 and certain duplication gives 20 * 2 = 40, so
    // no case hangs on chance.
    for (const Case& c : { Case { 0.0, 0.0, 20 }, Case { 1.0, 0.0, 0 }, Case { 0.0, 1.0, 40 } }) {
        SCOPED_TRACE(std::to_string(c.loss) + " " + std::to_string(c.duplicate));
        sf::UdpSocket server;
        ASSERT_EQ(server.bind(sf::Socket::AnyPort, sf::IpAddress::LocalHost), sf::Socket::Done);
        server.setBlocking(false);
        LagProxy proxy;
        ASSERT_TRUE(proxy.start(sf::IpAddress::LocalHost, server.getLocalPort(), { c.loss, c.duplicate, 0, 0, 7 }));
        sf::UdpSocket client;
        ASSERT_EQ(client.bind(sf::Socket::AnyPort, sf::IpAddress::LocalHost), sf::Socket::Done);
        client.setBlocking(false);
        for (int i = 0; i < 20; ++i) {
            const std::string text = "d" + std::to_string(i);
            client.send(text.data(), text.size(), sf::IpAddress::LocalHost, proxy.port());
        }
        sf::IpAddress from;
        unsigned short fromPort = 0;
        // Waits for one more than expected, so that extra copies would be seen.
        const auto arrived = collect(server, c.expected + 1, c.expected == 0 ? 0.5f : 1.0f, &from, &fromPort);
        EXPECT_EQ(arrived.size(), c.expected);
        // The only case with loss drops everything, hence all 20 or none.
        EXPECT_EQ(proxy.datagramsDropped.load(), c.loss > 0 ? 20 : 0);
        // With nothing received there is no sender to answer.
        if (arrived.empty())
            continue;
        EXPECT_NE(fromPort, client.getLocalPort()); // the proxy's own socket for this client
        server.send("answer", 6, from, fromPort);
        sf::IpAddress answerFrom;
        unsigned short answerPort = 0;
        // Stops at the first answer, so a duplicated one does not fail the count.
        EXPECT_EQ(collect(client, 1, 5.0f, &answerFrom, &answerPort).size(), 1u);
        EXPECT_EQ(answerPort, proxy.port());
    }
}

TEST(NetcheckProxyTest, StreamsArriveWholeInOrderAndNotBeforeTheLag)
{
    sf::TcpListener listener;
    ASSERT_EQ(listener.listen(sf::Socket::AnyPort, sf::IpAddress::LocalHost), sf::Socket::Done);
    LagProxy proxy;
    ASSERT_TRUE(proxy.start(sf::IpAddress::LocalHost, listener.getLocalPort(), { 0.5, 0.5, 100, 50, 3 }));
    sf::TcpSocket client;
    ASSERT_EQ(client.connect(sf::IpAddress::LocalHost, proxy.port(), sf::seconds(5.0f)), sf::Socket::Done);
    sf::TcpSocket server;
    ASSERT_EQ(listener.accept(server), sf::Socket::Done);

    // The text is 10 * 2 + 90 * 3 + 400 * 4 = 1890 bytes, more than one read of the buffer below
    // can take.
    std::string sent;
    for (int i = 0; i < 500; ++i)
        sent += std::to_string(i) + ",";
    // Started before the send, so the time checked at the end includes the whole lag.
    sf::Clock clock;
    ASSERT_EQ(client.send(sent.data(), sent.size()), sf::Socket::Done);
    std::string got;
    char buffer[1024];
    server.setBlocking(false);
    while (got.size() < sent.size() && clock.getElapsedTime() < sf::seconds(5.0f)) {
        std::size_t received = 0;
        if (server.receive(buffer, sizeof buffer, received) == sf::Socket::Done)
            got.append(buffer, received);
        else
            sf::sleep(sf::milliseconds(1));
    }
    // A stream that is cut short runs into the five seconds and fails here.
    EXPECT_EQ(got, sent);
    EXPECT_GE(clock.getElapsedTime().asMilliseconds(), 100);
}

} // namespace
