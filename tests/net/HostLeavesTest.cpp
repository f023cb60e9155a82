// A host that leaves, through the joiners' connections over real sockets on this machine: a host that stops its
// server tells every joiner at once, and a host that goes silent (its game closed without a word) is given up
// after the client's time-out; either way the joiner leaves the game with the reason for the online menu.
#include "game/GameEngine.h"
#include "level/Level.h"
#include "net/ClientConnection.h"
#include "net/Server.h"
#include "support/LocalClient.h"

#include <SFML/System/Clock.hpp>
#include <SFML/System/Sleep.hpp>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr int64_t STEP = 16667;

struct Party {
    Server server { false, ServerAddress { 0, sf::IpAddress::LocalHost } };
    std::vector<std::unique_ptr<GameEngine>> engines;
    std::vector<std::unique_ptr<ClientConnection>> clients;
    bool serverRuns = true;

    Party() { server.startWithoutThread("Host Leaves Test"); }

    ClientConnection& add()
    {
        engines.push_back(std::make_unique<GameEngine>());
        clients.push_back(std::make_unique<ClientConnection>(*engines.back(), localClientSettings(server.getPort())));
        return *clients.back();
    }
    // Passes of the server (while it runs) and updates of the clients, `step` microseconds of their clocks
    // each, until done or ten seconds of this machine's time.
    bool pumpUntil(const std::function<bool()>& done, int64_t step = STEP)
    {
        sf::Clock clock;
        while (clock.getElapsedTime() < sf::seconds(10.0f)) {
            if (done())
                return true;
            if (serverRuns)
                server.runPass();
            for (const auto& c : clients)
                c->update(step);
            sf::sleep(sf::milliseconds(1));
        }
        return done();
    }
    // Exactly n passes and updates.
    void pump(int n, int64_t step)
    {
        for (int i = 0; i < n; ++i) {
            if (serverRuns)
                server.runPass();
            for (const auto& c : clients)
                c->update(step);
            sf::sleep(sf::milliseconds(1));
        }
    }
    bool join(ClientConnection& c)
    {
        c.joinByAddress(sf::IpAddress::LocalHost);
        return pumpUntil([&] { return c.netState == ClientConnection::CLIENT_IN_GAME; });
    }
};

TEST(HostLeavesTest, EveryJoinerLeavesTheGameWithTheReasonWhenTheHostStopsOrFallsSilent)
{
    for (const bool silent : { false, true }) {
        SCOPED_TRACE(silent ? "the host's game falls silent" : "the host stops its server");
        Party party;
        ClientConnection& host = party.add();
        ClientConnection& b = party.add();
        ClientConnection& c = party.add();
        for (ClientConnection* each : { &host, &b, &c })
            ASSERT_TRUE(party.join(*each));
        // Each game has its level, as the game makes its start camp once it is in.
        for (const auto& engine : party.engines) {
            engine->currLevel = std::make_unique<Level>(1, 1, 12, 10, 0);
            engine->currLevel->isClientSide = true;
            engine->currLevel->setEntities(&engine->entities);
        }
        // A while of play: nobody leaves while the host answers. (The clients' clocks go as fast as this
        // machine's here, so that the last update they had before the silence is as recent as it would be.)
        party.pump(200, 1000);
        ASSERT_FALSE(b.leftByServer || c.leftByServer);

        if (silent) {
            party.serverRuns = false;
        } else {
            host.disconnect();
            party.server.stop();
        }
        const auto bothLeft = [&] {
            return b.netState == ClientConnection::CLIENT_DISCONNECTED
                && c.netState == ClientConnection::CLIENT_DISCONNECTED;
        };
        // Told at once; a silent host is given up after the time-out of the joiners' clocks, not before.
        if (silent) {
            party.pump(60, (ClientConnection::SERVER_TIMEOUT - 1500000) / 60);
            ASSERT_FALSE(bothLeft()) << b.menuMessage << " / " << c.menuMessage;
            party.pump(1, 2000000);
        }
        ASSERT_TRUE(party.pumpUntil(bothLeft, STEP));
        for (ClientConnection* joiner : { &b, &c }) {
            EXPECT_TRUE(joiner->leftByServer);
            EXPECT_EQ(joiner->menuMessage,
                silent ? "The connection to the host was lost." : "The host has left the game.");
        }
        for (size_t i = 1; i < party.engines.size(); ++i)
            EXPECT_FALSE(party.engines[i]->networked);
    }
}

} // namespace
