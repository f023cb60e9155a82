/*
 * Exercises the server on three levels: the arithmetic of its pacing, its life from start to stop
 * on a loopback socket, and its dealings with Steam through a fake. Tests that call start watch
 * the server from outside and poll with waitFor where a result comes later; those that call
 * startInPlace drive it directly by calling its methods. The fake is shared by the process, so it
 * is enabled before a Steam server is built, and that server lives in an inner scope that ends
 * before the fake is disabled.
 */
#include "net/Server.h"

#include "game/GameEngine.h"
#include "net/wire/Message.h"
#include "platform/Steam.h"

#include <SFML/Network/UdpSocket.hpp>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

namespace {

// One run of the pacing: the passes fed in turn, the steps and network passes they must give in
// total, and the microseconds left in each account afterwards.
struct PacingCase {
    const char* what;
    std::vector<int64_t> passes; // microseconds of each pass
    int32_t steps;
    int32_t networkPasses;
    int64_t gameLeft;
    int64_t networkLeft;
};

TEST(ServerPacingTest, SlowPassesDropTimeInsteadOfCatchingUp)
{
    // The leftovers show a bound on each account. In the last case the first 40000 leaves 25000 -
    // 16666 = 8334 for the game and 40000 for the network. The second would make 48334 and 80000,
    // but they are held to 25000 and 75000, so one step leaves 8334 again and one network pass
    // leaves 25000.
    const PacingCase cases[] = {
        { "one step is due at 16666", { 16666 }, 1, 0, 0, 16666 },
        { "not a microsecond earlier", { 16665 }, 0, 0, 16665, 16665 },
        { "a 40 ms pass gives one step and keeps 25000 - 16666", { 40000 }, 1, 0, 8334, 40000 },
        { "a network pass follows at 50000", { 40000, 10000 }, 2, 1, 1668, 0 },
        { "a long stall gives one step and one network pass", { 1000000 }, 1, 1, 8334, 25000 },
        { "two 40 ms passes", { 40000, 40000 }, 2, 1, 8334, 25000 },
    };
    for (const PacingCase& c : cases) {
        SCOPED_TRACE(c.what);
        ServerPacing pacing;
        int32_t steps = 0;
        int32_t network = 0;
        for (int64_t dt : c.passes) {
            pacing.addTime(dt);
            // Both accounts are drained after each pass, because what remains is carried into the
            // next addTime: 8334 + 10000 gives a second step and leaves 1668.
            while (pacing.takeGameStep())
                ++steps;
            while (pacing.takeNetworkPass())
                ++network;
        }
        EXPECT_EQ(steps, c.steps);
        EXPECT_EQ(network, c.networkPasses);
        EXPECT_EQ(pacing.game, c.gameLeft);
        EXPECT_EQ(pacing.network, c.networkLeft);
    }
}

// Polls every 5 ms until the condition holds or the limit passes. The last check after the
// deadline counts a condition that came true during the final sleep.
template <typename F> bool waitFor(F condition, std::chrono::seconds limit = std::chrono::seconds(10))
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return condition();
}

// Port 0 lets the system pick a free port, so a test does not collide with a server already on the
// default one.
ServerAddress loopbackAnyPort()
{
    ServerAddress address;
    address.port = 0;
    address.bindAddress = sf::IpAddress::LocalHost;
    return address;
}

TEST(ServerLifecycleTest, StartsRunsAndStopsBeforeUnbinding)
{
    struct CountingWatchdog : ServerWatchdog {
        // Points at the test's counter, since the server owns the watchdog; the factory must set
        // it before the first heartbeat.
        std::atomic<int>* beats;
        void heartbeat() override { ++*beats; }
    };
    // Declared before the server, so the counter and the strings the factory captures by reference
    // outlive it. The counter is atomic because the test reads it while the server runs.
    std::atomic<int> beats { 0 };
    std::string watchdogName;
    int watchdogSeconds = 0;

    Server server(false, loopbackAnyPort());
    EXPECT_EQ(server.getState(), Server::STATE_IDLE);
    server.setWatchdogFactory([&](const std::string& name, int seconds) {
        watchdogName = name;
        watchdogSeconds = seconds;
        auto dog = std::make_unique<CountingWatchdog>();
        dog->beats = &beats;
        return dog;
    });
    // A name of 300 characters is cut to 255, not refused.
    server.start(std::string(300, 'n'));
    ASSERT_EQ(server.getState(), Server::STATE_RUNNING);
    EXPECT_EQ(server.lobbyName.size(), 255u);
    EXPECT_NE(server.getPort(), 0);
    EXPECT_TRUE(server.gameEngine->networked);
    EXPECT_FALSE(server.gameEngine->clientSide);
    EXPECT_TRUE(server.gameEngine->characterSelectionOpen);
    // Several beats, not just one, show that the loop keeps turning.
    ASSERT_TRUE(waitFor([&] { return beats.load() > 3; }));

    // Taken while the server runs, to bind the same port again after the stop.
    const uint16_t port = server.getPort();
    server.stop();
    EXPECT_EQ(server.getState(), Server::STATE_STOPPED);
    EXPECT_FALSE(server.thread.joinable());
    // Read only after stop, when no server thread is left that could still write these plain
    // variables.
    EXPECT_EQ(watchdogName, "Server Canary");
    EXPECT_EQ(watchdogSeconds, 10);
    // The port is free again once stop returns.
    sf::UdpSocket again;
    EXPECT_EQ(again.bind(port, sf::IpAddress::LocalHost), sf::Socket::Done);

    // A second stop only complains.
    server.stop();
    EXPECT_EQ(server.getState(), Server::STATE_STOPPED);
}

// The holder keeps its UDP port for the whole test, so the server's bind to the same address and
// port must fail, and start reports that at once without leaving a thread.
TEST(ServerLifecycleTest, APortHeldByAnotherProgramFailsTheStart)
{
    sf::UdpSocket holder;
    ASSERT_EQ(holder.bind(sf::Socket::AnyPort, sf::IpAddress::LocalHost), sf::Socket::Done);
    ServerAddress address = loopbackAnyPort();
    address.port = holder.getLocalPort();
    Server server(false, address);
    server.start("Non-Steam Server");
    EXPECT_EQ(server.getState(), Server::STATE_FAILED);
    EXPECT_FALSE(server.thread.joinable());
    // A failed server is destroyed without a thread to stop.
}

TEST(ServerLifecycleTest, TheDefaultPortIsTheGamesOwn)
{
    EXPECT_EQ(ServerAddress {}.port, 27015);
}

TEST(ServerSteamTest, TheLoopWaitsForTheLobbyAndTheLogOn)
{
    SteamGameServerFake& fake = SteamGameServers::enableFake();
    // Steam answers in this order: logged on first, then the lobby.
    fake.queuedCallbacks.push_back([](SteamGameServerListener& l) { l.onSteamServersConnected(); });
    {
        Server server(true);
        server.hostSteamId = 7;
        server.start("My Lobby");
        // With Steam, start may return before the server runs, so both the state and the log-on
        // are waited for.
        ASSERT_TRUE(waitFor([&] { return server.getState() == Server::STATE_RUNNING && server.steamLoggedOn; }));
        server.stop();
        EXPECT_EQ(server.lobbyId.load(), fake.lobbyIdToCreate);
    }
    const std::vector<std::string> expectedStart = { "Init 8766 27015 27016 1 1.09", "LogOnAnonymous",
        "SetModDir tarnvel", "SetProduct Tarnvel", "SetServerName My Lobby",
        "SetGameDescription Tarnvel's Game Description", "LogOnAnonymous", "EnableHeartbeats 1", "CreateLobby 0 4" };
    // Guards the range below, which would run past the end if fewer calls were recorded. Only the
    // beginning is compared, as more calls follow.
    ASSERT_GE(fake.calls.size(), expectedStart.size());
    EXPECT_EQ(std::vector<std::string>(fake.calls.begin(), fake.calls.begin() + expectedStart.size()), expectedStart);
    EXPECT_EQ(fake.lobbiesCreated, 1);
    EXPECT_EQ(fake.lobbyData["gameversion"], "1.09");
    EXPECT_EQ(fake.lobbyData["lobbyname"], "My Lobby");
    // The destructor leaves the lobby and logs the game server off.
    EXPECT_EQ(std::vector<std::string>(fake.calls.end() - 4, fake.calls.end()),
        (std::vector<std::string> { "LeaveLobby", "EnableHeartbeats 0", "LogOff", "Shutdown" }));
    SteamGameServers::disableFake();
}

// The first server runs with no fake enabled and has failed by the time start returns. The second
// gets as far as asking for a lobby, and the refusal arrives later, hence the wait.
TEST(ServerSteamTest, WithoutSteamOrALobbyTheStartFails)
{
    {
        Server server(true);
        server.start("No Steam");
        EXPECT_EQ(server.getState(), Server::STATE_FAILED);
    }
    SteamGameServerFake& fake = SteamGameServers::enableFake();
    fake.lobbyCreateResult = 2;
    {
        Server server(true);
        server.start("Refused");
        EXPECT_TRUE(waitFor([&] { return server.getState() == Server::STATE_FAILED; }));
    }
    SteamGameServers::disableFake();
}

} // namespace

namespace {

// Builds a client's packet as raw bytes: the sequence and a zero word are written by position at
// bits 0 and 32, ahead of the type and text.
std::vector<uint8_t> steamClientMessage(int32_t sequence, int32_t type, const std::string& text)
{
    Message m(64);
    m.writeBits(type, 8);
    m.writeString(text);
    m.writeBitsAt(0, sequence);
    m.writeBitsAt(32, 0);
    return std::vector<uint8_t>(m.getData(), m.getData() + m.getSize());
}

TEST(ServerSteamTest, PeerPacketsAreReadReliableFirstAndAnsweredOverSteam)
{
    SteamGameServerFake& fake = SteamGameServers::enableFake();
    {
        Server server(true);
        server.startInPlace("Peer Lobby");
        // Unreliable first in the queue, but the reliable channel is read first.
        fake.incoming.push_back({ 55, steamClientMessage(1, 0, "1.09"), 1, 0 });
        // Peer 66 names another version than the 1.09 that peer 55 gives, so it is refused, and on
        // the channel it wrote on.
        fake.incoming.push_back({ 66, steamClientMessage(1, 0, "0.99"), 2, 1 });
        server.receiveNetworkData();
        ASSERT_EQ(fake.sent.size(), 2u);

        const SteamGameServerFake::Packet& refusal = fake.sent[0];
        EXPECT_EQ(refusal.peer, 66u);
        EXPECT_EQ(refusal.sendType, 2);
        EXPECT_EQ(refusal.channel, 1);

        const SteamGameServerFake::Packet& info = fake.sent[1];
        EXPECT_EQ(info.peer, 55u);
        EXPECT_EQ(info.sendType, 1);
        EXPECT_EQ(info.channel, 0);
        Message m(info.data.data(), static_cast<int32_t>(info.data.size()));
        // Skips the two header words to reach the message type.
        m.readBits(32, true);
        m.readBits(32, true);
        EXPECT_EQ(m.readBits(8), 6);
        EXPECT_EQ(m.readBits(1, true), 1); // Steam
        EXPECT_EQ(m.readBits(1, true), 0);
        EXPECT_EQ(m.readUint64(), fake.steamId);
        EXPECT_EQ(m.readString(), "Peer Lobby");
        EXPECT_FALSE(m.overflowed());
    }
    SteamGameServers::disableFake();
}

TEST(ServerSteamTest, GameServerCallbacks)
{
    SteamGameServerFake& fake = SteamGameServers::enableFake();
    {
        Server server(true);
        server.setPacketTap([](int32_t, const NetSender&, const uint8_t*, int32_t, int32_t) {});
        server.startInPlace("Callbacks");
        server.onSteamServersConnected();
        EXPECT_TRUE(server.steamLoggedOn);
        server.onSteamServersConnectFailure(3);
        EXPECT_FALSE(server.steamLoggedOn);
        // Connected again first, so that the flag is true and the disconnect has something to
        // clear.
        server.onSteamServersConnected();
        server.onSteamServersDisconnected(6);
        EXPECT_FALSE(server.steamLoggedOn);

        server.onP2PSessionRequest(77);
        EXPECT_EQ(fake.acceptedSessions, std::vector<uint64_t> { 77 });

        // Two pending clients with different ids: the failed session of 88 must free slot 1 and
        // leave 99 in slot 2 alone.
        server.pendingClientData[1]->active = true;
        server.pendingClientData[1]->steamIDUser = 88;
        server.pendingClientData[2]->active = true;
        server.pendingClientData[2]->steamIDUser = 99;
        server.onP2PSessionConnectFail(88, 2);
        EXPECT_FALSE(server.pendingClientData[1]->active);
        EXPECT_TRUE(server.pendingClientData[2]->active);
    }
    SteamGameServers::disableFake();
}

} // namespace
