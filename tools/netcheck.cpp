// netcheck: a host on 127.0.0.1 and N clients that join it through a lag proxy, for T seconds of handshake,
// chat and keep-alives. The last line of the output is one JSON object:
//   {"clients":N,"connected":c,"reliableSent":s,"reliableDelivered":d,"outOfOrder":o,"timeouts":t}
// reliableSent counts every chat line once per client that should receive it; reliableDelivered the lines
// that arrived exactly once and in order; outOfOrder every line that arrived twice, early or late; timeouts
// the clients that lost a connection they had or never got one. The exit code is 0 when every client stayed
// connected and every line arrived once and in order.
//
// With --play the host runs a generated floor with its monsters, each client that joins gets a player there,
// and every client is a whole game: its own engine, stepped as the game steps a networked client, whose player
// walks, jumps and attacks by a script through the client's input. The input stops a settle time before the
// end; then every client's copy of each replicated entity is compared with the server's state of it in the
// update the client applied last. The JSON line adds the weight of the game updates and the desyncs:
//   "snapshotBytesPerSecondPerClient", "fullUpdates", "deltaUpdates", "maxUpdateBytes", "entitiesCompared",
//   "desyncs", "desyncsByKind":{"players","monsters","items","others"}, "stayedConnected"
// A desync is an entity whose copy is more than 16 px away from the server's state, or that one side has and
// the other does not. In a run with --play the exit code also asks for no desyncs.
//
// Options: --clients N (4) --seconds T (20) --loss P (0) --lag MS (0) --jitter MS (0) --dup P (0) --seed S (1)
//          --play (the game itself, as above)
//          --verbose (write the client and server lines to logs/log.log under the current folder)
//          --help (print the options and exit; no run, no JSON line)

#include "app/ClientGui.h"
#include "base/Log.h"
#include "combat/AttackScriptDatabase.h"
#include "entity/EntityFactory.h"
#include "entity/EntityHandler.h"
#include "game/GameEngine.h"
#include "game/Kinds.h"
#include "game/ServiceHooks.h"
#include "input/Input.h"
#include "items/Item.h"
#include "level/Level.h"
#include "level/RoomDatabase.h"
#include "net/ClientConnection.h"
#include "net/LagProxy.h"
#include "net/Server.h"
#include "net/wire/Message.h"
#include "player/Player.h"
#include "player/PlayerSetup.h"
#include "resources/ResourceManager.h"
#include "ui/PlayerCustomizeMenu.h"

#include <SFML/System/Clock.hpp>
#include <SFML/System/Sleep.hpp>

#include <algorithm>
#include <array>
#include <bitset>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <map>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

namespace {

struct Options {
    int32_t clients = 4;
    double seconds = 20.0;
    LagProxySettings proxy;
    bool play = false;
    bool verbose = false;
    bool help = false;
};

const char* const USAGE
    = "usage: netcheck [options]\n"
      "Hosts a game on 127.0.0.1 and joins it with N clients through a proxy that spoils the line, for T\n"
      "seconds of handshake, chat and keep-alives. The last line of a run is one JSON object:\n"
      "  {\"clients\":N,\"connected\":c,\"reliableSent\":s,\"reliableDelivered\":d,\"outOfOrder\":o,\"timeouts\":t}\n"
      "The exit code is 0 when every client stayed connected and every chat line arrived once and in order\n"
      "(and, with --play, no entity strayed), 1 when not, 2 for a bad option or a host or proxy that could not\n"
      "start.\n"
      "\n"
      "options:\n"
      "  --clients N    clients that join, 1 to 4 (4)\n"
      "  --seconds T    length of the run in seconds, 1 to 3600 (20)\n"
      "  --loss P       chance that a datagram is dropped, 0 to 1 (0)\n"
      "  --lag MS       delay of every datagram and stream chunk in milliseconds (0)\n"
      "  --jitter MS    up to this many milliseconds more for each datagram, which reorders them (0)\n"
      "  --dup P        chance that a datagram is sent twice, 0 to 1 (0)\n"
      "  --seed S       seed of the proxy's dice (1)\n"
      "  --play         the game itself: the host runs a generated floor with its monsters, every client gets a\n"
      "                 player that walks, jumps and attacks by a script, and the JSON line adds the weight of\n"
      "                 the game updates and the entities whose client copy strays from the server's\n"
      "  --verbose      write the client and server lines to logs/log.log under the current folder\n"
      "  --help         print this and exit\n";

bool parseOptions(int argc, char** argv, Options& options)
{
    static const char* const VALUE_OPTIONS[]
        = { "--clients", "--seconds", "--loss", "--lag", "--jitter", "--dup", "--seed" };
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--verbose") {
            options.verbose = true;
            continue;
        }
        if (arg == "--play") {
            options.play = true;
            continue;
        }
        if (arg == "--help" || arg == "-h") {
            options.help = true;
            continue;
        }
        if (std::find(std::begin(VALUE_OPTIONS), std::end(VALUE_OPTIONS), arg) == std::end(VALUE_OPTIONS)) {
            std::fprintf(stderr, "netcheck: unknown option %s\n", arg.c_str());
            return false;
        }
        char* end = nullptr;
        const double v = i + 1 < argc ? std::strtod(argv[i + 1], &end) : 0.0;
        if (i + 1 >= argc || end == argv[i + 1] || *end != '\0' || std::isnan(v)) {
            std::fprintf(stderr, "netcheck: bad or missing value for %s\n", arg.c_str());
            return false;
        }
        ++i;
        if (arg == "--clients") {
            options.clients = static_cast<int32_t>(std::clamp(v, 1.0, 4.0));
        } else if (arg == "--seconds") {
            options.seconds = std::clamp(v, 1.0, 3600.0);
        } else if (arg == "--loss") {
            options.proxy.loss = std::clamp(v, 0.0, 1.0);
        } else if (arg == "--lag") {
            options.proxy.lagMilliseconds = static_cast<int32_t>(std::clamp(v, 0.0, 5000.0));
        } else if (arg == "--jitter") {
            options.proxy.jitterMilliseconds = static_cast<int32_t>(std::clamp(v, 0.0, 5000.0));
        } else if (arg == "--dup") {
            options.proxy.duplicate = std::clamp(v, 0.0, 1.0);
        } else {
            options.proxy.seed = static_cast<uint32_t>(std::clamp(v, 0.0, 4294967295.0));
        }
    }
    return true;
}

constexpr int64_t STEP_MICROSECONDS = 16667;
const std::string CHAT_PREFIX = "netcheck ";

struct TestClient {
    std::unique_ptr<GameEngine> engine = std::make_unique<GameEngine>();
    std::unique_ptr<ClientConnection> connection;
    // The client's controller: slot 0, whose actions the script sets each step.
    std::unique_ptr<Input> input;
    bool started = false;
    bool wasInGame = false;
    bool lost = false;
    int32_t nextLine = 0;
    // Per origin client: the number of the last line taken from it.
    std::map<int32_t, int32_t> lastFrom;
    uint64_t chatRead = 0; // lines of the chat log read, counted from the connection's start
};

// ---- the game itself (--play) ----

// The game's data as its start loads it: the kinds, the world and the attack file. They are read from the
// current folder when it holds the world ("rooms.json"), else from the build's run folder beside the tool's
// folder, which then becomes the current folder (the attack file is read from there).
bool loadGameData(const char* self)
{
    if (!std::filesystem::exists("rooms.json")) {
        std::error_code error;
        const std::filesystem::path tool = std::filesystem::canonical("/proc/self/exe", error);
        const std::filesystem::path base = error ? std::filesystem::path(self).parent_path() : tool.parent_path();
        const std::filesystem::path run = base.parent_path() / "run";
        if (!std::filesystem::exists(run / "rooms.json"))
            return false;
        std::filesystem::current_path(run, error);
        if (error)
            return false;
    }
    Entity::initEntityStringIdentifiers();
    registerGameKinds();
    registerServiceHooks();
    const auto world = std::make_shared<RoomDatabase>(true, "rooms.json");
    if (world->countAllRooms() == 0)
        return false;
    ResourceManager::setBuiltInRoomDatabase(world);
    AttackScriptDatabase::initialize();
    return true;
}

// The script of one client's player, by step: walk right, jump, attack, walk left, jump, attack, around again.
// The clients start at different points of it, so that they do not move as one. An action is pressed when it
// is down in a step and was up in the one before: the attacks and jumps are short taps.
std::bitset<ACTION_COUNT> scriptedActions(int64_t step, size_t client)
{
    constexpr int64_t CYCLE = 240;
    const int64_t t = (step + static_cast<int64_t>(client) * 61) % CYCLE;
    std::bitset<ACTION_COUNT> actions;
    if (t < 70)
        actions.set(ACTION_RIGHT);
    else if (t >= 120 && t < 190)
        actions.set(ACTION_LEFT);
    if ((t >= 40 && t < 52) || (t >= 160 && t < 172))
        actions.set(ACTION_JUMP);
    if ((t >= 80 && t < 115) || (t >= 200 && t < 235))
        actions.set(ACTION_MELEE, t % 8 < 3);
    return actions;
}

// The host's part of a client joining: its player in the server's game, made as the character-creation stage
// makes one (beside the caravan of the start camp) while the run starts, else at the floor's entrance as a new
// run places the party. Each client plays a class of its own.
void seatArrivals(Server& server)
{
    GameEngine& engine = *server.gameEngine;
    if (!engine.currLevel)
        return;
    auto* stage = dynamic_cast<PlayerCustomizeMenu*>(engine.playerCustomizeMenu.get());
    bool seated = false;
    for (size_t slot = 0; slot < server.clientData.size() && slot < engine.players.size(); ++slot) {
        ClientData* record = server.clientData[slot].get();
        if (!record || !record->active || record->player)
            continue;
        const auto playerClass = static_cast<PlayerClass>(slot % CLASS_RANGER);
        if (!engine.players[slot]) {
            if (engine.runStarting && stage) {
                Level* level = stage->caravan && stage->caravan->level ? stage->caravan->level : engine.currLevel.get();
                stage->addPlayer(static_cast<int>(slot), level, playerClass, 0, -1);
            } else {
                sf::Vector2i entrance(0, 0);
                if (!engine.currLevel->entrances.empty())
                    entrance = engine.currLevel->entrances.front();
                const float x = static_cast<float>(entrance.x * 16 + 70 + 15 * static_cast<int>(slot));
                const float y = static_cast<float>(entrance.y * 16 + 5);
                std::shared_ptr<Player> player = createPlayer(engine.currLevel.get(), x, y, playerClass, 0, 0);
                if (slot < engine.playerMenus.size() && engine.playerMenus[slot])
                    player->setPlayerMenu(engine.playerMenus[slot]);
                engine.players[slot] = player;
            }
        }
        std::shared_ptr<Player> player = engine.players[slot];
        if (!player)
            continue;
        player->playerIndex = static_cast<uint8_t>(slot);
        player->spawnLock = false;
        player->controlsLocked = false;
        record->player = player;
        seated = true;
    }
    if (seated)
        initAllPlayersBaseStats(std::vector<std::shared_ptr<Player>>(engine.players));
}

// The party leaves the start camp together once every client that joined has its player, as when the first
// of them walks through the camp's exit: the fade-out, then the server's step loads the first floor.
void leaveCampWhenReady(Server& server, size_t expectedClients)
{
    GameEngine& engine = *server.gameEngine;
    if (!engine.currLevel || !engine.runStarting || engine.fadeOut)
        return;
    size_t ready = 0;
    for (const auto& record : server.clientData)
        if (record && record->active && record->player)
            ++ready;
    if (ready == expectedClients)
        engine.transitionLevel();
}

// One step of a networked client's game after its connection's update, in the order the game's client keeps:
// the input pass (its own player takes the controller), the engine's rules, then the world, where replicated
// entities move towards the server's states and only the own player is stepped.
void stepClientGame(TestClient& client, const std::bitset<ACTION_COUNT>& actions)
{
    ClientConnection& c = *client.connection;
    GameEngine& engine = *client.engine;
    InputController& pad = client.input->controllers[0];
    pad.previousActions = pad.currentActions;
    pad.currentActions = actions;

    const bool inGame = c.netState == ClientConnection::CLIENT_IN_GAME;
    const size_t mine = c.myPlayerIndex;
    const bool hasPlayer = inGame && mine < engine.players.size() && engine.players[mine];
    if (hasPlayer)
        engine.handlePlayerInput(*client.input, static_cast<int>(mine), 0);
    if (inGame)
        c.queueInputFrame(client.input->getActionMask(), hasPlayer);
    engine.step();
    if (!engine.networked || !engine.currLevel || !engine.gameUpdateReceived)
        return;
    EntityHandler::interpolate(engine.entities, engine.broadPhaseTree, c.netEntities);
    if (hasPlayer && c.myPlayer) {
        const std::shared_ptr<Entity> own = c.myPlayer;
        EntityHandler::entityStep(own, false);
        EntityHandler::collideWithTiles(own);
    }
    EntityHandler::collide(engine.entities, engine.broadPhaseTree, {}, true);
    engine.currLevel->step(nullptr);
    // The level's entry fade runs with the drawing, one frame per step here; the client holds it while its
    // intermission flag and the server's fade differ (the server's fade is not replicated yet: never).
    if (engine.fadeIn)
        advanceLevelFadeIn(engine, 1.0f, engine.inIntermission, false);
}

enum EntityKind { KIND_PLAYER, KIND_MONSTER, KIND_ITEM, KIND_OTHER, KIND_COUNT };
const char* const KIND_NAMES[KIND_COUNT] = { "players", "monsters", "items", "others" };

EntityKind kindOf(const Entity* entity)
{
    if (dynamic_cast<const Player*>(entity))
        return KIND_PLAYER;
    if (dynamic_cast<const Item*>(entity))
        return KIND_ITEM;
    if (entity && entity->isMonster)
        return KIND_MONSTER;
    return KIND_OTHER;
}

struct DesyncCount {
    int64_t compared = 0;
    std::array<int64_t, KIND_COUNT> byKind {};
    int64_t total() const { return std::accumulate(byKind.begin(), byKind.end(), int64_t { 0 }); }
};

// The client's copies against the server's states in the update the client applied last (the server's record
// of what it sent the client's slot in that frame). Further apart than the tolerance on either axis, or present
// on one side only, is a desync. A client without an applied update, or whose update the server's ring no
// longer holds, is counted as having none of the server's entities.
constexpr float DESYNC_TOLERANCE = 16.0f;

// Whether clients make copies of the kind. One they never make is only listed by the server (a held weapon:
// its wielder's copy replays it) and has nothing to compare.
bool madeByClients(int32_t type)
{
    return type >= 0 && type < ENTITY_TYPE_COUNT && EntityFactory::getKind(static_cast<EntityType>(type)).fromNetwork;
}

void countDesyncs(const Server& server, const ClientConnection& c, DesyncCount& count)
{
    const GameEngine& serverEngine = *server.gameEngine;
    const auto serverKind = [&](const EntityState& state) {
        const auto found = server.netIdEntities.find(state.number);
        return found == server.netIdEntities.end() ? KIND_OTHER : kindOf(found->second.get());
    };
    const size_t slot = c.myPlayerIndex;
    const ClientData* record = slot < server.clientData.size() ? server.clientData[slot].get() : nullptr;
    const int32_t frame = c.lastReceivedSnapshot;
    const Snapshot* sent = nullptr;
    if (record && frame > 0 && !record->snapshots.empty()) {
        const Snapshot& candidate
            = record->snapshots[static_cast<size_t>(frame) % record->snapshots.size()];
        if (candidate.valid && candidate.frame == frame)
            sent = &candidate;
    }
    if (!sent) {
        // Nothing to compare with: everything the server replicates now is missing on the client.
        for (const std::shared_ptr<Entity>& entity : serverEngine.entities)
            if (entity && entity->networked && madeByClients(static_cast<int32_t>(entity->type)))
                ++count.byKind[kindOf(entity.get())];
        return;
    }
    std::map<int32_t, bool> named;
    for (int32_t i = 0; i < sent->count; ++i) {
        const EntityState& state = sent->entities[static_cast<size_t>(i)];
        named[state.number] = true;
        if (!madeByClients(state.type))
            continue;
        ++count.compared;
        const auto copy = c.netEntities.find(state.number);
        if (copy == c.netEntities.end() || !copy->second) {
            ++count.byKind[serverKind(state)];
            LOG(L_INFO) << "netcheck: client " << slot << " lacks entity " << state.number << " of type "
                        << state.type << " at (" << state.x << ", " << state.y << ")";
            continue;
        }
        const Entity& entity = *copy->second;
        if (std::fabs(entity.x - state.x) > DESYNC_TOLERANCE || std::fabs(entity.y - state.y) > DESYNC_TOLERANCE) {
            ++count.byKind[serverKind(state)];
            LOG(L_INFO) << "netcheck: client " << slot << "'s entity " << state.number << " of type " << state.type
                        << " is at (" << entity.x << ", " << entity.y << "), the server's at (" << state.x << ", "
                        << state.y << ")";
        }
    }
    for (const auto& [netId, entity] : c.netEntities) {
        if (named.count(netId))
            continue;
        ++count.byKind[kindOf(entity.get())];
        LOG(L_INFO) << "netcheck: client " << slot << " has entity " << netId << " that the server did not send";
    }
}

// The weight of the game updates, summed over the client slots.
struct UpdateWeight {
    int64_t full = 0;
    int64_t delta = 0;
    int64_t bytes = 0;
    int32_t largest = 0;
};

UpdateWeight updateWeight(const Server& server)
{
    UpdateWeight weight;
    for (const auto& record : server.clientData) {
        if (!record)
            continue;
        weight.full += record->fullUpdatesSent;
        weight.delta += record->deltaUpdatesSent;
        weight.bytes += record->updateBytesSent;
        weight.largest = std::max(weight.largest, record->largestUpdateBytes);
    }
    return weight;
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!parseOptions(argc, argv, options)) {
        std::fprintf(stderr, "netcheck: --help lists the options\n");
        return 2;
    }
    if (options.help) {
        std::fputs(USAGE, stdout);
        return 0;
    }
    Log::reportingLevel = options.verbose ? L_CLIENT : L_GAME;
    if (options.verbose)
        Log::init();
    Message::buildHuffmanTree();
    if (options.play && !loadGameData(argv[0])) {
        std::fprintf(stderr, "netcheck: no rooms.json here or in the build's run folder\n");
        return 2;
    }

    ServerAddress address;
    address.port = 0;
    address.bindAddress = sf::IpAddress::LocalHost;
    auto server = std::make_unique<Server>(false, address);
    // The host as the game makes it: the first client from this machine is the hosting player's.
    server->setHostEndpoint(sf::IpAddress::LocalHost, 0);
    if (options.play) {
        // The game itself: the server's loop runs here, between the clients' steps, so that its game may be
        // read (and the joining players seated) without a second thread. The run begins in the start camp.
        server->startWithoutThread("netcheck");
    } else {
        server->start("netcheck");
    }
    sf::Clock startClock;
    while (server->getState() == Server::STATE_IDLE || server->getState() == Server::STATE_CREATING_LOBBY) {
        if (startClock.getElapsedTime() > sf::seconds(10.0f))
            break;
        sf::sleep(sf::milliseconds(5));
    }
    if (server->getState() != Server::STATE_RUNNING || (options.play && !server->gameEngine->currLevel)) {
        std::fprintf(stderr, "netcheck: the host did not start\n");
        return 2;
    }
    LagProxy proxy;
    if (!proxy.start(sf::IpAddress::LocalHost, server->getPort(), options.proxy)) {
        std::fprintf(stderr, "netcheck: the proxy could not bind\n");
        return 2;
    }

    std::vector<TestClient> clients(static_cast<size_t>(options.clients));
    for (TestClient& client : clients) {
        ClientConnectionSettings settings;
        settings.serverPort = proxy.port();
        settings.bindAddress = sf::IpAddress::LocalHost;
        settings.libraryLookupFallback = false;
        client.connection = std::make_unique<ClientConnection>(*client.engine, settings);
        client.input = std::make_unique<Input>();
        client.input->setKeyboardSource([](int) { return false; });
        client.input->controllers[0].enabled = true;
        client.input->controllers[0].rebinding = false;
        client.connection->input = client.input.get();
    }

    // Lines go out while all clients are in, until the last stretch, which lets the lines in flight arrive.
    const int64_t totalSteps = static_cast<int64_t>(options.seconds * 60.0);
    const int64_t drainSteps
        = std::max<int64_t>(60, 4 * (options.proxy.lagMilliseconds + options.proxy.jitterMilliseconds) * 60 / 1000);
    int64_t reliableSent = 0;
    int64_t reliableDelivered = 0;
    int64_t outOfOrder = 0;
    // Lines go out every half second; in a played run every second, which keeps each client well under the
    // server's chat allowance of one line per half second while the steps' timing wavers.
    const int64_t chatInterval = options.play ? 60 : 30;
    // The scripted input stops this long before the end, so that the line settles before the comparison: the
    // last input frames reach the server and an update that holds their outcome comes back, also to a client
    // that the server serves only every fourth network pass for its latency.
    const int64_t settleSteps = std::max<int64_t>(120, drainSteps);
    // The updates are weighed from the step in which every client has its player to the end of the input.
    bool weighing = false;
    UpdateWeight weightAtStart;
    UpdateWeight weightAtEnd;
    int64_t weighStart = 0;
    int64_t weighEnd = 0;

    sf::Clock clock;
    for (int64_t step = 0; step < totalSteps; ++step) {
        if (options.play) {
            server->runPass();
            seatArrivals(*server);
            leaveCampWhenReady(*server, clients.size());
        }

        // The clients join one after the other, so that the host pairs each one's stream with its datagrams.
        for (size_t i = 0; i < clients.size(); ++i) {
            TestClient& client = clients[i];
            if (client.started)
                continue;
            if (i == 0 || clients[i - 1].wasInGame || clients[i - 1].lost) {
                client.started = true;
                client.connection->joinByAddress(sf::IpAddress::LocalHost);
                client.connection->initNetwork();
            }
            break;
        }

        bool allIn = true;
        for (TestClient& client : clients) {
            ClientConnection& c = *client.connection;
            if (options.play) {
                c.update(STEP_MICROSECONDS);
                const bool inputOn = step < totalSteps - settleSteps;
                stepClientGame(client,
                    inputOn ? scriptedActions(step, static_cast<size_t>(&client - clients.data()))
                            : std::bitset<ACTION_COUNT> {});
            } else {
                if (c.netState == ClientConnection::CLIENT_IN_GAME)
                    c.queueInputFrame(static_cast<uint16_t>(step & 0xFFFF), true);
                c.update(STEP_MICROSECONDS);
            }
            if (c.netState == ClientConnection::CLIENT_IN_GAME)
                client.wasInGame = true;
            else if (client.started && c.netState == ClientConnection::CLIENT_DISCONNECTED && !client.lost)
                client.lost = true;
            allIn = allIn && c.netState == ClientConnection::CLIENT_IN_GAME;

            // The client keeps only its latest lines; chatLogStart counts the ones it let go.
            client.chatRead = std::max(client.chatRead, c.chatLogStart);
            for (; client.chatRead < c.chatLogStart + c.chatLog.size(); ++client.chatRead) {
                const std::string& text = c.chatLog[client.chatRead - c.chatLogStart].second;
                if (text.rfind(CHAT_PREFIX, 0) != 0)
                    continue;
                int32_t origin = -1;
                int32_t number = -1;
                if (std::sscanf(text.c_str() + CHAT_PREFIX.size(), "%d %d", &origin, &number) != 2)
                    continue;
                auto last = client.lastFrom.try_emplace(origin, -1).first;
                if (number == last->second + 1) {
                    ++reliableDelivered;
                    last->second = number;
                } else {
                    ++outOfOrder;
                    last->second = std::max(last->second, number);
                }
            }
        }

        if (options.play && step % 60 == 0) {
            // The verbose log follows each player: the client's own copy and the server's.
            for (TestClient& client : clients) {
                const ClientConnection& c = *client.connection;
                const size_t slot = c.myPlayerIndex;
                const auto& serverPlayers = server->gameEngine->players;
                if (!c.myPlayer || slot >= serverPlayers.size() || !serverPlayers[slot])
                    continue;
                LOG(L_INFO) << "netcheck: player " << slot << " at (" << c.myPlayer->x << ", " << c.myPlayer->y
                            << ") on its client, (" << serverPlayers[slot]->x << ", " << serverPlayers[slot]->y
                            << ") on the server";
            }
        }
        if (options.play) {
            bool everyPlayer = allIn;
            for (TestClient& client : clients)
                everyPlayer = everyPlayer && client.connection->myPlayer;
            const int64_t now = clock.getElapsedTime().asMicroseconds();
            if (!weighing && everyPlayer && step < totalSteps - settleSteps) {
                weighing = true;
                weightAtStart = updateWeight(*server);
                weighStart = now;
            }
            if (weighing && step == totalSteps - settleSteps) {
                weightAtEnd = updateWeight(*server);
                weighEnd = now;
            }
        }

        if (allIn && step % chatInterval == 0 && step < totalSteps - drainSteps) {
            for (size_t i = 0; i < clients.size(); ++i) {
                TestClient& client = clients[i];
                client.connection->sendChatMessage(
                    CHAT_PREFIX + std::to_string(i) + " " + std::to_string(client.nextLine++));
                reliableSent += static_cast<int64_t>(clients.size());
            }
        }

        // Real time: one step every 1/60 second.
        const int64_t due = (step + 1) * STEP_MICROSECONDS;
        const int64_t now = clock.getElapsedTime().asMicroseconds();
        if (due > now)
            sf::sleep(sf::microseconds(due - now));
    }

    int32_t connected = 0;
    int32_t timeouts = 0;
    bool stayedConnected = true;
    for (TestClient& client : clients) {
        if (client.connection->netState == ClientConnection::CLIENT_IN_GAME)
            ++connected;
        else
            ++timeouts;
        stayedConnected = stayedConnected && client.wasInGame && !client.lost;
    }
    DesyncCount desyncs;
    if (options.play)
        for (TestClient& client : clients)
            countDesyncs(*server, *client.connection, desyncs);
    const UpdateWeight weighed = updateWeight(*server);
    if (weighing && weighEnd == 0) {
        weightAtEnd = weighed;
        weighEnd = clock.getElapsedTime().asMicroseconds();
    }
    for (TestClient& client : clients)
        client.connection->disconnect();
    proxy.stop();
    server->stop();
    server.reset();

    std::string line = "{\"clients\":" + std::to_string(options.clients) + ",\"connected\":" + std::to_string(connected)
        + ",\"reliableSent\":" + std::to_string(reliableSent) + ",\"reliableDelivered\":"
        + std::to_string(reliableDelivered) + ",\"outOfOrder\":" + std::to_string(outOfOrder)
        + ",\"timeouts\":" + std::to_string(timeouts);
    if (options.play) {
        const double seconds = static_cast<double>(weighEnd - weighStart) / 1e6;
        const double perClient = seconds > 0.0
            ? static_cast<double>(weightAtEnd.bytes - weightAtStart.bytes) / seconds / options.clients
            : 0.0;
        line += ",\"snapshotBytesPerSecondPerClient\":" + std::to_string(std::llround(perClient))
            + ",\"fullUpdates\":" + std::to_string(weighed.full) + ",\"deltaUpdates\":"
            + std::to_string(weighed.delta) + ",\"maxUpdateBytes\":" + std::to_string(weighed.largest)
            + ",\"entitiesCompared\":" + std::to_string(desyncs.compared)
            + ",\"desyncs\":" + std::to_string(desyncs.total()) + ",\"desyncsByKind\":{";
        for (int32_t kind = 0; kind < KIND_COUNT; ++kind)
            line += std::string(kind ? "," : "") + "\"" + KIND_NAMES[kind] + "\":" + std::to_string(desyncs.byKind[kind]);
        line += std::string("},\"stayedConnected\":") + (stayedConnected ? "true" : "false");
    }
    line += "}";
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
    const bool ok = connected == options.clients && timeouts == 0 && outOfOrder == 0
        && reliableDelivered == reliableSent && reliableSent > 0 && (!options.play || desyncs.total() == 0);
    return ok ? 0 : 1;
}
