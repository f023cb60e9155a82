#include "net/ServerTestKit.h"

#include "entity/EntityTestSupport.h"
#include "game/EngineTestSupport.h"
#include "level/Level.h"
#include "level/Room.h"
#include "level/RoomDatabase.h"
#include "player/Player.h"
#include "support/EngineTest.h"

#include <SFML/Network/TcpSocket.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>

namespace {

using namespace server_test;

FakeClient clientAt(const char* address, uint16_t port)
{
    FakeClient c;
    c.address = sf::IpAddress(address);
    c.port = port;
    return c;
}

std::vector<int32_t> types(const std::vector<Sent>& sent)
{
    std::vector<int32_t> out;
    for (const Sent& s : sent)
        out.push_back(s.type());
    return out;
}

TEST(ServerAdmissionTest, NewcomersAreRefusedWhenFullOrStarted)
{
    struct Case {
        const char* what;
        int32_t admittedFirst;
        bool pendingTaken;
        bool selectionOpen;
        const char* refusal;
    };
    const Case cases[] = {
        { "a fifth client", 4, false, true, "Server is full." },
        { "a fourth client while one slot is only pending", 3, true, true, "Server is full." },
        { "a newcomer once the run has started", 1, false, false, "That game has already started." },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TappedServer t;
        for (int32_t i = 0; i < c.admittedFirst; ++i) {
            FakeClient client = clientAt("10.0.0.1", static_cast<uint16_t>(4000 + i));
            t.join(client);
        }
        ASSERT_EQ(t.activeSlots(), c.admittedFirst);
        if (c.pendingTaken)
            t.server.pendingClientData[3]->active = true;
        t.server.gameEngine->characterSelectionOpen = c.selectionOpen;
        t.sent.clear();

        FakeClient late = clientAt("10.0.0.2", 5000);
        t.join(late);
        EXPECT_EQ(t.activeSlots(), c.admittedFirst);
        ASSERT_EQ(t.sent.size(), 1u);
        EXPECT_EQ(t.sent[0].type(), SV_CONNECT_REJECT);
        EXPECT_EQ(t.sent[0].slot, -1);
        EXPECT_EQ(t.sent[0].to.address, late.address);
        EXPECT_EQ(t.sent[0].to.udpPort, late.port);
        EXPECT_EQ(readReason(t.sent[0]), c.refusal);
    }
}

TEST(ServerAdmissionTest, AdmissionRepliesAndAnnounces)
{
    TappedServer t;
    FakeClient first = clientAt("10.0.0.1", 4000);
    t.join(first);
    ASSERT_EQ(t.activeSlots(), 1);
    EXPECT_EQ(types(t.sent), (std::vector<int32_t> { SV_AUTH_SUCCESS, SV_CHAT_MESSAGE, SV_PLAYER_LIST }));
    Message reply(t.sent[0].bytes.data(), static_cast<int32_t>(t.sent[0].bytes.size()));
    reply.readBits(32, true);
    reply.readBits(32, true);
    EXPECT_EQ(reply.readBits(8), SV_AUTH_SUCCESS);
    EXPECT_EQ(reply.readBits(8), 0); // slot
    EXPECT_EQ(reply.readBits(1), 0); // no custom world
    EXPECT_EQ(reply.readBits(1), 0); // no reconnect record
    EXPECT_FALSE(reply.overflowed());
    EXPECT_EQ(t.sent[0].delivery, 2);
    EXPECT_EQ(readChat(t.sent[1]), std::make_pair(-1, std::string("Player 1 has connected.")));

    // A second auth request from the same client changes nothing; one from another port of the same
    // address is another player.
    t.sent.clear();
    t.join(first);
    EXPECT_TRUE(t.sent.empty());
    FakeClient sameMachine = clientAt("10.0.0.1", 4001);
    t.join(sameMachine);
    EXPECT_EQ(t.activeSlots(), 2);
}

TEST(ServerAdmissionTest, ADroppedPlayerComesBackIntoItsSlotOnceTheRunRuns)
{
    TappedServer t;
    FakeClient a = clientAt("10.0.0.1", 4000);
    FakeClient b = clientAt("10.0.0.2", 4000);
    t.join(a);
    t.join(b);
    ASSERT_EQ(t.activeSlots(), 2);
    t.server.clientData[1]->player = std::make_shared<TestPlayer>(1);
    t.server.gameEngine->characterSelectionOpen = false;
    t.server.gameEngine->runStarting = false;

    t.send(b, CL_DISCONNECT);
    EXPECT_FALSE(t.server.clientData[1]->active);
    EXPECT_TRUE(t.server.clientData[1]->disconnected);
    EXPECT_TRUE(t.server.clientData[1]->player);

    t.sent.clear();
    FakeClient stranger = clientAt("10.0.0.3", 4000);
    t.join(stranger);
    ASSERT_EQ(t.sent.size(), 1u);
    EXPECT_EQ(readReason(t.sent[0]), "That game has already started.");

    t.sent.clear();
    FakeClient back = clientAt("10.0.0.2", 4444); // a new port after the restart
    t.join(back);
    ASSERT_TRUE(t.server.clientData[1]->active);
    EXPECT_FALSE(t.server.clientData[1]->disconnected);
    EXPECT_EQ(t.server.clientData[1]->port, 4444);
    ASSERT_FALSE(t.sent.empty());
    EXPECT_EQ(t.sent[0].type(), SV_AUTH_SUCCESS);
    EXPECT_EQ(t.sent[0].slot, 1);
}

TEST(ServerAdmissionTest, OnlyTheHostsOwnTransportMakesAHost)
{
    // Direct: the host's client is the first one from the host's endpoint.
    {
        TappedServer t;
        FakeClient remote = clientAt("10.0.0.1", 4000);
        FakeClient host = clientAt("127.0.0.1", 4100);
        FakeClient secondLocal = clientAt("127.0.0.1", 4101);
        t.join(remote);
        t.join(host);
        t.join(secondLocal);
        EXPECT_FALSE(t.server.clientData[0]->isHost);
        EXPECT_TRUE(t.server.clientData[1]->isHost);
        EXPECT_FALSE(t.server.clientData[2]->isHost);
    }
    // Steam: the Steam id a client states is not who it is; the sender of its packets is.
    SteamGameServers::enableFake();
    {
        std::vector<Sent> sent;
        Server server(true);
        server.setPacketTap([&](int32_t slot, const NetSender& to, const uint8_t* d, int32_t n, int32_t delivery) {
            sent.push_back({ slot, to, { d, d + n }, delivery });
        });
        server.startInPlace("Steam Test");
        server.hostSteamId = 1111;
        server.onClientBeginAuthentication(2222, 1111); // spoofs the host's id
        server.onClientBeginAuthentication(1111, 1111);
        ASSERT_TRUE(server.clientData[0]->active);
        EXPECT_EQ(server.clientData[0]->steamIDUser, 2222u);
        EXPECT_FALSE(server.clientData[0]->isHost);
        ASSERT_TRUE(server.clientData[1]->active);
        EXPECT_TRUE(server.clientData[1]->isHost);
    }
    SteamGameServers::disableFake();
}

TEST(ServerAdmissionTest, SteamNamesAreCutTo16Characters)
{
    SteamGameServerFake& fake = SteamGameServers::enableFake();
    fake.personaNames[3333] = "ABCDEFGHIJKLMNOPQRST";
    {
        Server server(true);
        server.setPacketTap([](int32_t, const NetSender&, const uint8_t*, int32_t, int32_t) {});
        server.startInPlace("Steam Test");
        server.onClientBeginAuthentication(3333, 3333);
        EXPECT_EQ(server.clientData[0]->name, "ABCDEFGHIJKLMNOP");
    }
    SteamGameServers::disableFake();
}

// Packets from a stranger that must not be acted on.
TEST(ServerAdmissionTest, HostilePacketsFromStrangers)
{
    auto header = [](std::vector<uint8_t> tail) {
        std::vector<uint8_t> bytes { 1, 0, 0, 0, 0, 0, 0, 0 };
        bytes.insert(bytes.end(), tail.begin(), tail.end());
        return bytes;
    };
    auto build = [](int32_t type, const std::function<void(Message&)>& payload, int32_t cut) {
        FakeClient c;
        std::vector<uint8_t> bytes = clientMessage(c, type, payload);
        bytes.resize(bytes.size() - static_cast<size_t>(cut));
        return bytes;
    };
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        std::vector<int32_t> replies;
    };
    const std::string longText(2047, 'x');
    const Case cases[] = {
        { "an empty datagram", {}, {} },
        { "shorter than the channel header", { 1, 0, 0, 0, 0, 0, 0 }, {} },
        { "a header without a type", header({}), {} },
        { "a connection request whose version runs out",
            build(
                CL_INITIATE_CONNECTION, [&](Message& m) { m.writeString(longText); }, 100),
            {} },
        { "a version text of the wrong program",
            build(
                CL_INITIATE_CONNECTION, [](Message& m) { m.writeString("1.08"); }, 0),
            { SV_CONNECT_REJECT } },
        { "an auth request whose stated id is cut off",
            build(
                CL_AUTH_BEGIN,
                [](Message& m) {
                    m.writeBits(1, 1, true);
                    m.writeUint64(0x0110000100000001ull);
                },
                4),
            {} },
        { "input from a stranger",
            build(
                CL_INPUT, [](Message& m) { m.writeBits(5, 8); }, 0),
            {} },
        { "chat from a stranger",
            build(
                CL_CHAT_MESSAGE, [](Message& m) { m.writeString("/kick 0"); }, 0),
            {} },
        { "a type outside the catalogue", build(200, {}, 0), {} },
        { "a test packet cut short",
            build(
                CL_TEST_PACKET, [](Message& m) { m.writeBits(123, 8); }, 0),
            {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TappedServer t;
        FakeClient stranger = clientAt("10.9.9.9", 7000);
        t.deliver(stranger, c.bytes);
        EXPECT_EQ(types(t.sent), c.replies);
        EXPECT_EQ(t.activeSlots(), 0);
    }
}

TEST(ServerAdmissionTest, TheConnectionRequestIsAnsweredWithTheServersInfo)
{
    TappedServer t;
    FakeClient client = clientAt("10.0.0.1", 4000);
    t.send(client, CL_INITIATE_CONNECTION, [](Message& m) { m.writeString("1.09"); });
    ASSERT_EQ(t.sent.size(), 1u);
    const Sent& info = t.sent[0];
    EXPECT_EQ(info.slot, -1);
    EXPECT_EQ(info.delivery, 1);
    Message m(info.bytes.data(), static_cast<int32_t>(info.bytes.size()));
    EXPECT_EQ(m.readBits(32, true), 0); // outside any channel: the header stays 0
    EXPECT_EQ(m.readBits(32, true), 0);
    EXPECT_EQ(m.readBits(8), SV_SEND_INFO);
    EXPECT_EQ(m.readBits(1, true), 0); // not Steam
    EXPECT_EQ(m.readBits(1, true), 0); // built-in world
    const uint64_t token = m.readUint64();
    EXPECT_NE(token, 0u);
    EXPECT_FALSE(m.overflowed());
    // Asked again from the same endpoint, the same token; from another, another.
    EXPECT_EQ(t.requestToken(client), token);
    FakeClient other = clientAt("10.0.0.1", 4001);
    EXPECT_NE(t.requestToken(other), token);

    t.sent.clear();
    t.send(client, CL_INITIATE_CONNECTION, [](Message& m) { m.writeString("1.09x"); });
    ASSERT_EQ(t.sent.size(), 1u);
    EXPECT_EQ(readReason(t.sent[0]), "Game version mismatch. Server version: 1.09 vs. Client: 1.09x");
}

TEST(ServerAdmissionTest, SilentClientsTimeOutOnePerPass)
{
    TappedServer t;
    FakeClient a = clientAt("10.0.0.1", 4000);
    FakeClient b = clientAt("10.0.0.2", 4000);
    FakeClient c = clientAt("10.0.0.3", 4000);
    t.join(a);
    t.join(b);
    t.join(c);
    t.server.clock = 5000000;
    t.send(c, CL_LEVEL_ACK); // c spoke at 5 s
    t.sent.clear();

    t.server.clock = Server::CLIENT_TIMEOUT;
    t.server.processNetworkLogic();
    EXPECT_EQ(t.activeSlots(), 3); // exactly 15 s is not yet silent

    t.server.clock = Server::CLIENT_TIMEOUT + 1;
    t.server.processNetworkLogic();
    EXPECT_EQ(t.activeSlots(), 2);
    EXPECT_FALSE(t.server.clientData[0]->active);
    EXPECT_TRUE(t.server.clientData[1]->active); // waits for the next pass
    const std::vector<Sent> lines = t.sentOfType(SV_CHAT_MESSAGE);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(readChat(lines[0]).second, "Player 1 timed out.");

    t.server.processNetworkLogic();
    EXPECT_FALSE(t.server.clientData[1]->active);
    EXPECT_TRUE(t.server.clientData[2]->active);
}

TEST(ServerAdmissionTest, StaleAdmissionsAndUnusedConnectionsExpire)
{
    TappedServer t;
    t.server.pendingClientData[2]->active = true;
    t.server.pendingClientData[2]->pendingSince = 0;
    // Three streams: one that the client from 10.0.0.1 identifies and takes when it joins, one that never
    // identifies itself, and one of a client that identified itself but never joined.
    FakeClient client = clientAt("10.0.0.1", 4000);
    FakeClient idle = clientAt("10.0.0.9", 4000);
    Server::TcpConnection& used = t.openStream(client.address, 6000);
    const std::vector<uint8_t> token = tokenFrame(t.requestToken(client));
    ASSERT_TRUE(t.server.handleStreamBytes(used, token.data(), token.size()));
    t.openStream(sf::IpAddress(10, 0, 0, 5), 6000);
    Server::TcpConnection& unused = t.openStream(idle.address, 6000);
    const std::vector<uint8_t> idleToken = tokenFrame(t.requestToken(idle));
    ASSERT_TRUE(t.server.handleStreamBytes(unused, idleToken.data(), idleToken.size()));
    t.join(client);
    ASSERT_EQ(t.server.clientData[0]->netchan.tcpSocket, t.server.tcpConnections[0]->socket.get());

    t.server.clock = Server::PENDING_TIMEOUT;
    t.server.processNetworkLogic();
    EXPECT_TRUE(t.server.pendingClientData[2]->active);
    t.server.clock = Server::PENDING_TIMEOUT + 1;
    t.server.processNetworkLogic();
    EXPECT_FALSE(t.server.pendingClientData[2]->active);

    t.server.clock = Server::IDENTIFY_TIMEOUT;
    t.send(client, CL_LEVEL_ACK); // keeps the client from timing out
    t.server.processNetworkLogic();
    EXPECT_EQ(t.server.tcpConnections.size(), 3u);
    t.server.clock = Server::IDENTIFY_TIMEOUT + 1;
    t.server.processNetworkLogic();
    ASSERT_EQ(t.server.tcpConnections.size(), 2u);
    EXPECT_EQ(t.server.tcpConnections[1]->remoteAddress, idle.address);

    t.server.clock = Server::TCP_IDLE_TIMEOUT;
    t.send(client, CL_LEVEL_ACK);
    t.server.processNetworkLogic();
    EXPECT_EQ(t.server.tcpConnections.size(), 2u);
    t.server.clock = Server::TCP_IDLE_TIMEOUT + 1;
    t.server.processNetworkLogic();
    ASSERT_EQ(t.server.tcpConnections.size(), 1u);
    EXPECT_EQ(t.server.tcpConnections[0]->remoteAddress, client.address);

    // A client that leaves gives its stream up: nobody gets it again, and it closes shortly after.
    t.send(client, CL_DISCONNECT);
    EXPECT_EQ(t.server.clientData[0]->netchan.tcpSocket, nullptr);
    t.server.clock += Server::RETIRED_GRACE + 1;
    t.server.processNetworkLogic();
    EXPECT_TRUE(t.server.tcpConnections.empty());
}

} // namespace

namespace {

TEST(ServerLobbyTest, LobbyDataFollowsTheParty)
{
    SteamGameServerFake& fake = SteamGameServers::enableFake();
    {
        Server server(true);
        server.setPacketTap([](int32_t, const NetSender&, const uint8_t*, int32_t, int32_t) {});
        server.startInPlace("Lobby");
        server.hostSteamId = 76561190000000001ull;
        server.steamLoggedOn = true;
        fake.lobbyData["world_name"] = "left over";
        server.updateLobbyData();
        EXPECT_EQ(fake.lobbyData["player_ids"], "");
        EXPECT_EQ(fake.lobbyData["joinable"], "1");
        EXPECT_EQ(fake.lobbyData.count("world_name"), 0u);

        FakeClient host;
        NetSender hostSender;
        hostSender.steamId = server.hostSteamId;
        auto deliver
            = [&](FakeClient& c, const NetSender& from, int32_t type, const std::function<void(Message&)>& payload) {
                  const std::vector<uint8_t> bytes = clientMessage(c, type, payload);
                  server.handleDatagram(bytes.data(), static_cast<int32_t>(bytes.size()), from, false);
              };
        deliver(host, hostSender, CL_AUTH_BEGIN, [](Message& m) { m.writeBits(0, 1, true); });
        FakeClient friendClient;
        NetSender friendSender;
        friendSender.steamId = 76561190000000002ull;
        deliver(friendClient, friendSender, CL_AUTH_BEGIN, [](Message& m) { m.writeBits(0, 1, true); });
        EXPECT_EQ(fake.lobbyData["player_ids"], "76561190000000001 76561190000000002 ");

        // Private until the host plays, whatever the lobby commands say.
        server.publicLobby = true;
        deliver(friendClient, friendSender, CL_INPUT, [](Message& m) { m.writeBits(0, 8); });
        server.updateLobbyData();
        EXPECT_EQ(fake.lobbyType, 0);
        deliver(host, hostSender, CL_INPUT, [](Message& m) { m.writeBits(0, 8); });
        EXPECT_EQ(fake.lobbyType, 2);
        server.publicLobby = false;
        server.updateLobbyData();
        EXPECT_EQ(fake.lobbyType, 1);
    }
    SteamGameServers::disableFake();
}

} // namespace

namespace {

using namespace server_test;

// A player who dropped out of a running game and comes back is in it again on the server: no longer disconnected,
// drawn, and seen by the creatures, also after the next step of the server's game.
class ServerRejoinTest : public EngineTest { };

TEST_F(ServerRejoinTest, ARejoinedPlayerIsDrawnAndHuntedAgain)
{
    TappedServer t;
    FakeClient a = clientAt("10.0.0.1", 4000);
    FakeClient b = clientAt("10.0.0.2", 4000);
    t.join(a);
    t.join(b);
    ASSERT_EQ(t.activeSlots(), 2);
    GameEngine& engine = *t.server.gameEngine;
    engine.cleanUp();
    engine.players.resize(4);
    Level& level = giveEngineLevel(engine, 3);
    level.isServerSide = true;
    engine.bindLevel(level);
    engine.characterSelectionOpen = false;
    engine.runStarting = false;
    engine.inIntermission = false;
    std::shared_ptr<EnginePlayer> far = seatPlayer(engine, 0);
    far->x = 4000.f; // well beyond any creature's sight
    far->y = 100.f;
    std::shared_ptr<EnginePlayer> dropped = seatPlayer(engine, 1);
    dropped->x = 100.f;
    dropped->y = 100.f;
    std::shared_ptr<Entity> rat = Entity::spawnEntity(EntityType::RAT, {});
    ASSERT_TRUE(rat && rat->isUnit);
    rat->x = 140.f;
    rat->y = 100.f;
    level.addEntity(rat);
    const auto& creature = static_cast<const Unit&>(*rat);
    // The server takes each client's player from the game with its first input.
    for (FakeClient* c : { &a, &b })
        t.send(*c, CL_INPUT, [](Message& m) { m.writeBits(0, 8); });
    ASSERT_EQ(t.server.clientData[1]->player, dropped);
    ASSERT_EQ(creature.findNearestVisiblePlayer(), dropped);

    t.send(b, CL_DISCONNECT);
    ASSERT_TRUE(dropped->isDisconnected());
    EXPECT_FALSE(dropped->visible);
    EXPECT_EQ(creature.findNearestVisiblePlayer(), nullptr);

    FakeClient back = clientAt("10.0.0.2", 4444);
    t.join(back);
    ASSERT_TRUE(t.server.clientData[1]->active);
    EXPECT_FALSE(dropped->isDisconnected());
    EXPECT_TRUE(dropped->visible);
    EXPECT_EQ(creature.findNearestVisiblePlayer(), dropped);
    t.server.step();
    EXPECT_TRUE(dropped->visible);
    EXPECT_EQ(creature.findNearestVisiblePlayer(), dropped);
}

// The lobby names the floor being played and the custom world with its name, author and description.
class ServerLobbyWorldTest : public EngineTest { };

TEST_F(ServerLobbyWorldTest, TheLobbyNamesTheLevelAndTheCustomWorld)
{
    auto world = std::make_unique<RoomDatabase>(false, "custom/meadow/rooms.json");
    world->setWorldName("Meadow");
    world->setWorldAuthor("Ada");
    world->setWorldDescription("A walk in the grass.");
    std::unique_ptr<Room> room = world->createNewRoomOfType(0, 0, 1, 1);
    ASSERT_NE(room, nullptr);
    room->uid = "meadowroom";
    room->name = "Meadow Gate";
    room->worldFirstRoom = true;
    room->setTileLayerIndex(2, 5, 0, 2);
    room->setTileLayerIndex(9, 5, 1, 2);
    ASSERT_TRUE(world->saveRoom(*room)) << world->getLastError();

    SteamGameServerFake& fake = SteamGameServers::enableFake();
    {
        Server server(true, std::move(world));
        server.setPacketTap([](int32_t, const NetSender&, const uint8_t*, int32_t, int32_t) {});
        server.startInPlace("Lobby");
        server.steamLoggedOn = true;
        // The party goes into the world's first room; the lobby follows the level change.
        server.loadNextLevel();
        ASSERT_NE(server.gameEngine->currLevel, nullptr);
        EXPECT_EQ(fake.lobbyData["levelname"], "Meadow Gate");
        EXPECT_EQ(fake.lobbyData["custom_world"], "1");
        EXPECT_EQ(fake.lobbyData["world_name"], "Meadow");
        EXPECT_EQ(fake.lobbyData["world_author"], "Ada");
        EXPECT_EQ(fake.lobbyData["world_description"], "A walk in the grass.");
    }
    SteamGameServers::disableFake();
}

} // namespace

namespace {

using namespace server_test;

// A client that drops out of a running floor (its game closed: it falls silent and times out) has its character
// held for the reconnect time: it stands, it is not down, and as the last one playing it keeps the run going.
// Back within that time it takes its slot and its character again; later the slot is given up, the client is
// refused like a newcomer, and a run that only it held open is over.
class ServerReconnectTimeTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        t = std::make_unique<TappedServer>();
        t->join(a);
        t->join(b);
        ASSERT_EQ(t->activeSlots(), 2);
        GameEngine& engine = *t->server.gameEngine;
        engine.cleanUp();
        engine.players.resize(4);
        Level& level = giveEngineLevel(engine, 3);
        level.isServerSide = true;
        engine.bindLevel(level);
        // A run under way on a floor.
        engine.gameRunning = true;
        engine.characterSelectionOpen = false;
        engine.runStarting = false;
        engine.inIntermission = false;
        for (unsigned slot = 0; slot < 2; ++slot) {
            players[slot] = seatPlayer(engine, slot);
            players[slot]->x = 60.f + 80.f * static_cast<float>(slot);
            players[slot]->y = 100.f;
        }
        for (FakeClient* c : { &a, &b })
            report(*c, *players[c == &a ? 0 : 1], false);
        ASSERT_EQ(t->server.clientData[1]->player, players[1]);
    }
    void TearDown() override
    {
        t.reset();
        EngineTest::TearDown();
    }

    // The client's "CL_INPUT": its player where it stands, alive or fallen beyond revival.
    void report(FakeClient& c, Player& p, bool fallen)
    {
        uint32_t bits = p.getStateBits();
        if (fallen)
            bits |= (1u << 10) | (1u << 30);
        t->send(c, CL_INPUT, [&](Message& m) {
            m.writeBits(1, 1);
            m.writeBits(0, 1);
            m.writeBits(0, 1);
            m.writeBits(std::bit_cast<int32_t>(p.hp), 32);
            p.serializeClientSide(m, p.x, p.y, 0.f, 0.f, bits);
            m.writeBits(0, 1);
            m.writeBits(0, 32);
            m.writeBits(0, 8);
            p.serializeClientSide(m, p.x, p.y, 0.f, 0.f, bits);
            m.writeBits(0, 3);
        });
    }

    // Time passes on the server in network passes of a second (client a keeps talking) and game steps.
    void wait(int64_t seconds, bool aFallen)
    {
        for (int64_t s = 0; s < seconds; ++s) {
            t->server.clock += 1000000;
            report(a, *players[0], aFallen);
            t->server.processNetworkLogic();
            for (int i = 0; i < 3; ++i)
                t->server.step();
        }
    }

    std::unique_ptr<TappedServer> t;
    FakeClient a = clientAt("10.0.0.1", 4000);
    FakeClient b = clientAt("10.0.0.2", 4000);
    std::shared_ptr<EnginePlayer> players[2];
};

TEST_F(ServerReconnectTimeTest, ADroppedPlayerIsHeldForTheReconnectTimeAndThenGivenUp)
{
    struct Case {
        const char* what;
        bool othersFallen; // b is the last one playing
        int64_t awaySeconds; // after the time-out, before b tries to come back
        bool takenBack;
        bool runOverAtTheEnd;
    };
    const int64_t reconnect = Server::RECONNECT_TIME / 1000000;
    const Case cases[] = {
        { "back within the time", false, reconnect - 20, true, false },
        { "back too late", false, reconnect + 5, false, false },
        { "the last one playing, back within the time", true, reconnect - 20, true, false },
        { "the last one playing, never back in time", true, reconnect + 5, false, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        GameEngine& engine = *t->server.gameEngine;
        Player& held = *players[1];
        const sf::Vector2f stood(held.x, held.y);
        report(a, *players[0], c.othersFallen);
        t->server.step();
        ASSERT_FALSE(engine.gameOver);

        // b's game closes: silence, then the time-out.
        wait(Server::CLIENT_TIMEOUT / 1000000 + 1, c.othersFallen);
        ASSERT_FALSE(t->server.clientData[1]->active);
        ASSERT_TRUE(held.isDisconnected());
        const std::vector<Sent> lines = t->sentOfType(SV_CHAT_MESSAGE);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(readChat(lines.back()).second, "Player 2 timed out.");

        // Away: the character stands where it was, not down, and the run goes on however long b is held.
        wait(std::min(c.awaySeconds, reconnect - 1), c.othersFallen);
        EXPECT_FALSE(engine.gameOver);
        EXPECT_FALSE(held.dead);
        EXPECT_FALSE(GameEngine::isPlayerDown(held));
        EXPECT_EQ(sf::Vector2f(held.x, held.y), stood);
        wait(c.awaySeconds - std::min(c.awaySeconds, reconnect - 1), c.othersFallen);

        const size_t sentBefore = t->sent.size();
        FakeClient back = clientAt("10.0.0.2", 4444);
        t->join(back);
        EXPECT_EQ(t->server.clientData[1]->active, c.takenBack);
        if (c.takenBack) {
            EXPECT_EQ(t->server.clientData[1]->player, players[1]);
            EXPECT_FALSE(held.isDisconnected());
            EXPECT_FALSE(held.heldForReturn);
            const std::vector<Sent> replies = t->sentOfType(SV_AUTH_SUCCESS);
            ASSERT_FALSE(replies.empty());
            EXPECT_EQ(replies.back().slot, 1);
            report(back, held, false);
        } else {
            ASSERT_GT(t->sent.size(), sentBefore);
            EXPECT_EQ(t->sent.back().type(), SV_CONNECT_REJECT);
            EXPECT_EQ(readReason(t->sent.back()), "That game has already started.");
            EXPECT_FALSE(held.heldForReturn);
        }
        for (int i = 0; i < 3; ++i)
            t->server.step();
        EXPECT_EQ(engine.gameOver, c.runOverAtTheEnd);
    }
}

} // namespace
