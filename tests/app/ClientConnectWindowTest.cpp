// The command line's "+connect" through the application object: a join by address that keeps at it over a
// line that loses its first request, as a join from the online menu does.
#include "support/ClientWindowFixture.h"

#include "app/Client.h"
#include "net/ClientConnection.h"
#include "net/LagProxy.h"
#include "net/Server.h"

#include <SFML/System/Clock.hpp>
#include <SFML/System/Sleep.hpp>

#include <string>

namespace {

class ClientConnectWindowTest : public ClientWindowFixture {
protected:
    void SetUp() override
    {
        ClientWindowFixture::SetUp();
        if (IsSkipped())
            return;
        input.createBuiltInProfiles();
        makeClient();
    }
};

TEST_F(ClientConnectWindowTest, ACommandLineJoinTriesAgainUntilItIsIn)
{
    Server host(false, ServerAddress { 0, sf::IpAddress::LocalHost });
    host.start("command line");
    ASSERT_EQ(host.getState(), Server::STATE_RUNNING);
    LagProxy proxy;
    LagProxySettings line;
    line.loss = 0.5;
    line.duplicate = 0.5;
    line.lagMilliseconds = 20;
    line.jitterMilliseconds = 20;
    line.seed = 3; // its first roll drops the first datagram: the connection request
    ASSERT_TRUE(proxy.start(sf::IpAddress::LocalHost, host.getPort(), line));

    ASSERT_TRUE(client->connectFromCommandLine("127.0.0.1:" + std::to_string(proxy.port())));
    ASSERT_TRUE(client->connection);
    ClientConnection& connection = *client->connection;
    sf::Clock clock;
    while (connection.netState != ClientConnection::CLIENT_IN_GAME && clock.getElapsedTime() < sf::seconds(30.0f)) {
        client->update();
        sf::sleep(sf::milliseconds(5));
    }
    EXPECT_EQ(connection.netState, ClientConnection::CLIENT_IN_GAME);
    EXPECT_EQ(connection.connectAttempts, 1);
    EXPECT_GE(proxy.datagramsDropped.load(), 1);
    connection.disconnect();
    proxy.stop();
    host.stop();
}

} // namespace
