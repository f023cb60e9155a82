// netcheck: a host on 127.0.0.1 and N clients that join it through a lag proxy, for T seconds of handshake,
// chat and keep-alives. The last line of the output is one JSON object:
//   {"clients":N,"connected":c,"reliableSent":s,"reliableDelivered":d,"outOfOrder":o,"timeouts":t}
// reliableSent counts every chat line once per client that should receive it; reliableDelivered the lines
// that arrived exactly once and in order; outOfOrder every line that arrived twice, early or late; timeouts
// the clients that lost a connection they had or never got one. The exit code is 0 when every client stayed
// connected and every line arrived once and in order.
//
// With --play the host runs a floor of a run with its monsters (the first floor, or the one --floor and
// --kind name, numbered and named as levelgen numbers and names them), each client that joins gets a player
// there, and every client is a whole game: its own engine, stepped as the game steps a networked client,
// whose player walks, jumps and attacks by a script through the client's input. The party meets in the start
// camp and leaves it for the floor together, which it then plays for T seconds. Every step the tool notes
// what the server's game holds; the input stops a settle time before the end, and then every entity the
// server holds and replicates is looked for on every client. The JSON line adds the floor, the weight of the
// game updates and the desyncs:
//   "floorKind", "floor", "floorMade", "snapshotBytesPerSecondPerClient", "fullUpdates", "deltaUpdates",
//   "maxUpdateBytes", "entitiesCompared", "desyncs", "desyncsByKind":{kind:n}, "fieldDesyncs",
//   "desyncsByField":{kind:{field:n}},
//   "replicatedKinds":{kind:n},
//   "clientsBehind", "stayedConnected"
// What the server replicates: every entity whose kind's line in the kind table says clients make it, or that
// carries the replication mark, except the kinds whose copies travel by game events only (combat texts) and
// weapons in a wielder's hand (the wielder's copy shows them). replicatedKinds counts, per kind identifier, the
// entities of the played floor the server held and replicated during the run.
// A desync is such an entity that a client lacks, holds with another kind, or places more than a tile (16 px)
// from every place the server's entity took between the client's last applied update (less a second, the time
// its copies take to catch up) and the comparison (the client's own player, which the server's copy follows, from
// every place it took in its last two seconds); one that a client holds and the server held at no time in that
// while is a desync too. Only what the client has had time to receive counts: an entity the server made, or one that
// died, shortly before the client's last update is left out. A field desync is a field a client keeps otherwise than
// the server (counted apart, "fieldDesyncs"): in the step it applies the update it is compared on, each copy of the
// update's entities (but its own player) reads back the words it draws from (flags to flags6, status effects, owner,
// hit points) and each differing from every state it was sent in that while counts; so does each player's base and
// bonus stats, level, items and equipment that differ from the server's record of him (the client's own player, whom
// the server's record follows, from every record of him the client held in its last two seconds), and the party's gold,
// experience and level that differ from those the update carried ("desyncsByField": {kind:{field:n}}, the party's
// under "party"). A --boss run sends the party to the floor's boss once it is free to go (the final floor's ride is
// over) and fights it for --seconds from then ("boss"); --hard unlocks hard mode first ("hardModeLever"). Each client
// is compared in the step in which it applies an update the server took after the input stopped, waiting up to ten
// seconds for one; clientsBehind counts the clients that had none by then (their copies are compared with what the
// server holds at the end, where they stand but not field by field: they have run on by themselves since their last
// update).
// A played run may script the session's events: --rejoin S (a client closes its game and joins again),
// --host-leaves S (the host leaves) and --game-over (the whole party falls); each adds an object to the line
// that says whether the run went on as it should, with its own "ok", which the exit code asks for too.
// In a run with --play the exit code also asks for no desyncs, no field desyncs and no client behind. A floor that
// cannot be played online or made yet gives "floorMade":false with the reason and exit code 3.
//
// With --liar the last client lies besides playing: every half second (every fifth second a burst of twenty at
// once) it sends a report of every kind that names what its player cannot reach or is dead to, other clients'
// players, ids gone or never given, and values past every table. Its own copies are not compared (it is not
// believed about them); the JSON line adds "refusedReports":{kind:n} (the server's refusals by kind, of every
// client), "honestRefusals" (those of the other clients), "lieKinds" (the kinds it lied in), "lieKindsNotRefused"
// (a list of those the server refused none of) and "serverRunning"; the exit code also asks for every lie kind
// refused and the server still running.
//
// Options: --clients N (4) --seconds T (20) --loss P (0) --lag MS (0) --jitter MS (0) --dup P (0) --seed S (1)
//          --play (the game itself, as above) --floor F --kind NAME (the floor --play plays)
//          --rejoin S --host-leaves S --game-over (the session's events, with --play)
//          --date MM-DD (the day the run goes by: the start camp has a winter feel late in December)
//          --liar (with --play: the last client also lies, below)
//          --verbose (write the client and server lines to logs/log.log under the current folder)
//          --help (print the options and exit; no run, no JSON line)

//
// The tool's parts: netcheck_options (the command line), netcheck_play (the game itself), netcheck_compare (what
// the server held and the desyncs), netcheck_boss (--boss), netcheck_session (--rejoin, --host-leaves,
// --game-over) and netcheck_liar (--liar).

#include "netcheck_boss.h"
#include "netcheck_compare.h"
#include "netcheck_liar.h"
#include "netcheck_options.h"
#include "netcheck_play.h"
#include "netcheck_session.h"

#include "base/Calendar.h"
#include "base/Log.h"
#include "game/GameEngine.h"
#include "level/Level.h"
#include "net/ClientConnection.h"
#include "net/LagProxy.h"
#include "net/Server.h"
#include "net/wire/Message.h"
#include "progression/Stats.h"

#include <SFML/System/Clock.hpp>
#include <SFML/System/Sleep.hpp>

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

using namespace netcheck;

namespace {

// Counts by name as a JSON object (the names are kind identifiers, which need no escaping).
std::string jsonCounts(const std::map<std::string, int64_t>& counts)
{
    std::string text = "{";
    for (const auto& [name, count] : counts)
        text += (text.size() > 1 ? ",\"" : "\"") + name + "\":" + std::to_string(count);
    return text + "}";
}

// Per kind, counts by field: {kind:{field:n}}.
std::string jsonFieldCounts(const std::map<std::string, std::map<std::string, int64_t>>& counts)
{
    std::string text = "{";
    for (const auto& [kind, fields] : counts)
        text += (text.size() > 1 ? ",\"" : "\"") + kind + "\":" + jsonCounts(fields);
    return text + "}";
}

std::string jsonCounts(const std::map<std::string, uint64_t>& counts)
{
    std::map<std::string, int64_t> signedCounts;
    for (const auto& [kind, n] : counts)
        signedCounts[kind] = static_cast<int64_t>(n);
    return jsonCounts(signedCounts);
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
    const FloorPlan plan = planFloor(options);
    // The floor's part of the JSON line, and the line of a floor that is not played.
    const std::string floorFields = ",\"floorKind\":\"" + plan.kind + "\",\"floor\":" + std::to_string(plan.floor);
    const auto floorNotMade = [&](const std::string& why) {
        std::printf("{\"clients\":%d%s,\"floorMade\":false,\"reason\":\"%s\"}\n", options.clients, floorFields.c_str(),
            why.c_str());
        std::fflush(stdout);
        return 3;
    };
    if (options.play && plan.way == FloorPlan::NOT_ONLINE)
        return floorNotMade(plan.whyNot);

    // Hard mode as beating the game unlocks it: the start camp the server makes then holds the lever.
    if (options.hard) {
        Stats::buildUnlockTable();
        Stats::unlock("hard_mode");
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
    for (TestClient& client : clients)
        openClientGame(client, proxy.port());
    RejoinWatch rejoin;
    rejoin.scheduled = options.session.rejoinAt >= 0.0;
    int64_t floorStart = -1;

    // Lines go out while all clients are in, until the last stretch, which lets the lines in flight arrive.
    // A played run lasts its seconds from the step the party reaches the floor; the clients' joins and the start
    // camp come before, for at most JOIN_LIMIT.
    const int64_t totalSteps = static_cast<int64_t>(options.seconds * 60.0);
    constexpr int64_t JOIN_LIMIT = 60 * 60;
    // How long a --boss run waits on the floor for its boss to be there and the party free to go to it.
    constexpr int64_t BOSS_WAIT = 60 * 60;
    int64_t endStep = options.play ? JOIN_LIMIT + totalSteps : totalSteps;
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
    // What the server held, from the start; the played floor from the step it is loaded (at once in the camp).
    ServerWatch watch;
    bool leftCamp = false;
    bool floorMissing = false;
    const Level* playedLevel = nullptr;

    // The comparison waits, for at most CATCH_UP_LIMIT past the end, until every client has applied an update
    // that the server took after the input stopped: a client whose updates were lost has had no time yet to
    // receive the state it is compared with. One that has not by then is behind.
    constexpr int64_t CATCH_UP_LIMIT = 10 * 60;
    int64_t inputStopClock = -1;
    const auto caughtUp = [&](const TestClient& client) {
        const ClientConnection& c = *client.connection;
        return inputStopClock >= 0 && c.lastSnapshot && c.lastSnapshot->frame == c.lastReceivedSnapshot
            && c.lastReceivedSnapshot > 0 && c.lastSnapshot->serverTime >= inputStopClock;
    };

    BossFight fight;
    fight.wanted = options.boss;
    // --hard: the lever on the server's start camp, and the clients that held a copy of it there.
    bool leverOnServer = false;
    std::set<size_t> leverOnClients;

    DesyncCount desyncs;
    // Per player slot, the status effects (first word) his own client's player held in its last steps.
    std::map<size_t, std::deque<uint32_t>> ownStatus;
    // --liar: the last client lies; its copies are counted apart.
    Liar liar;
    if (options.liar)
        liar.client = clients.size() - 1;
    DesyncCount liarDesyncs;
    const auto desyncsOf = [&](const TestClient& client) -> DesyncCount& {
        return static_cast<size_t>(&client - clients.data()) == liar.client ? liarDesyncs : desyncs;
    };
    sf::Clock clock;
    for (int64_t step = 0;; ++step) {
        if (options.play && inputStopClock < 0 && step >= endStep - settleSteps)
            inputStopClock = server->clock;
        if (step >= endStep
            && (!options.play || step >= endStep + CATCH_UP_LIMIT
                || std::all_of(clients.begin(), clients.end(), [](const TestClient& c) { return c.compared; })))
            break;
        if (options.play) {
            server->runPass();
            seatArrivals(*server);
            leaveCampWhenReady(*server, clients.size(), plan);
            GameEngine& engine = *server->gameEngine;
            if (!leftCamp)
                leftCamp = steerToFloor(engine, plan, options.proxy.seed);
            if (leftCamp && !engine.fadeOut && !engine.currLevel) {
                floorMissing = true; // the engine logged it and stopped its run
                break;
            }
            const bool onFloor = plan.way == FloorPlan::CAMP
                ? engine.runStarting && partySeated(*server, clients.size())
                : leftCamp && !engine.runStarting;
            if (!playedLevel && onFloor && engine.currLevel) {
                playedLevel = engine.currLevel.get();
                floorStart = step;
                // A host that leaves ends the play there.
                endStep = step
                    + (options.session.hostLeavesAt >= 0.0
                            ? std::min(totalSteps, static_cast<int64_t>(options.session.hostLeavesAt * 60.0))
                            : totalSteps);
            }
            watch.note(*server, playedLevel && engine.currLevel.get() == playedLevel);
            if (options.hard && engine.runStarting && !engine.hardModeLever.expired())
                leverOnServer = true;
            // The fight starts once every client's own player stands on the floor, and its end ends the play.
            const bool partyOnFloor = playedLevel && step >= floorStart + 180
                && std::all_of(clients.begin(), clients.end(), [](const TestClient& client) {
                       const ClientConnection& c = *client.connection;
                       return c.myPlayer && c.myPlayer->level && !client.engine->runStarting;
                   });
            // A fight's play lasts its seconds from the step the party is sent to the boss: while the run waits
            // for that (the final floor's ride, a boss made late), for at most BOSS_WAIT, the play's end moves on.
            if (fight.wanted && !fight.sent && floorStart >= 0 && step < floorStart + BOSS_WAIT)
                endStep = std::max(endStep, step + totalSteps);
            if (fight.wanted && !fight.over() && step < endStep - settleSteps && partyOnFloor
                && stepBossFight(fight, *server, playedLevel, clients.size())) {
                fight.endStep = step;
                endStep = std::min(endStep, step + settleSteps);
                LOG(L_INFO) << "netcheck: the fight with " << (fight.kind.empty() ? "no boss" : fight.kind)
                            << " ends: " << fight.outcome;
            }
            if (fight.sent && fight.sentStep < 0)
                fight.sentStep = step;
            if (fight.wanted && !fight.over() && step == endStep - settleSteps)
                fight.endStep = step;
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
                const int32_t appliedBefore = c.lastReceivedSnapshot;
                std::set<const Entity*> heldBefore;
                if (step >= endStep && !client.compared)
                    for (const auto& [id, copy] : c.netEntities)
                        heldBefore.insert(copy.get());
                c.update(STEP_MICROSECONDS);
                if (c.lastReceivedSnapshot != appliedBefore && c.lastSnapshot) {
                    noteApplied(client.applied, *c.lastSnapshot);
                    noteEventsHeld(client.eventsHeld, c);
                }
                // The step of the comparison: what the copies keep is read before they step on.
                const bool comparedNow = step >= endStep && !client.compared && c.lastReceivedSnapshot != appliedBefore
                    && caughtUp(client);
                if (comparedNow)
                    countFieldDesyncs(c, *client.engine, *server->gameEngine, watch, client.ownRecords, client.applied,
                        ownStatus, &heldBefore, desyncsOf(client));
                const bool inputOn = step < endStep - settleSteps;
                const size_t index = static_cast<size_t>(&client - clients.data());
                std::bitset<ACTION_COUNT> actions;
                const std::shared_ptr<Entity> boss = fight.sent && !fight.over() ? fight.boss.lock() : nullptr;
                if (inputOn && boss && c.myPlayer)
                    actions = fightActions(step, index, *c.myPlayer, *boss);
                else if (inputOn && !fight.sent)
                    actions = scriptedActions(step, index);
                stepClientGame(client, actions);
                if (options.hard && client.engine->runStarting)
                    for (const auto& [id, copy] : c.netEntities)
                        if (copy && copy->type == EntityType::LEVER)
                            leverOnClients.insert(index);
                if (inputOn && static_cast<size_t>(&client - clients.data()) == liar.client)
                    stepLiar(client, liar, step);
                if (c.myPlayer) {
                    client.ownPlaces.emplace_back(c.myPlayer->x, c.myPlayer->y);
                    if (client.ownPlaces.size() > OWN_PLACES)
                        client.ownPlaces.pop_front();
                    client.ownRecords.push_back(copy_fields::playerRecordOf(*c.myPlayer));
                    if (client.ownRecords.size() > OWN_PLACES)
                        client.ownRecords.pop_front();
                    std::deque<uint32_t>& status = ownStatus[c.myPlayerIndex];
                    status.push_back(statusWordOf(*c.myPlayer));
                    if (status.size() > OWN_PLACES)
                        status.pop_front();
                }
                // After the end each client is compared in the step in which it applies an update taken after
                // the input stopped: its copies stand where that update put them, not where they drifted to
                // while the line lost the updates after it.
                if (comparedNow) {
                    countDesyncs(watch, c, client.ownPlaces, client.eventsHeld, false, desyncsOf(client));
                    client.compared = true;
                }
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

        if (options.play)
            stepRejoin(rejoin, options.session, step, floorStart, clients, *server, proxy.port());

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
            if (!weighing && everyPlayer && step < endStep - settleSteps) {
                weighing = true;
                weightAtStart = updateWeight(*server);
                weighStart = now;
            }
            if (weighing && step == endStep - settleSteps) {
                weightAtEnd = updateWeight(*server);
                weighEnd = now;
            }
        }

        if (allIn && step % chatInterval == 0 && step < endStep - drainSteps && !rejoin.chatPaused(step, drainSteps)) {
            for (size_t i = 0; i < clients.size(); ++i) {
                // The liar's own lines are its lies.
                if (i == liar.client)
                    continue;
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
    int32_t behind = 0;
    if (options.play) {
        for (TestClient& client : clients) {
            if (client.compared)
                continue;
            countFieldDesyncs(*client.connection, *client.engine, *server->gameEngine, watch, client.ownRecords,
                client.applied, ownStatus, nullptr, desyncsOf(client));
            countDesyncs(watch, *client.connection, client.ownPlaces, client.eventsHeld, true, desyncsOf(client));
            if (&desyncsOf(client) == &desyncs)
                ++behind;
        }
    }
    // What the server refused, and whether it ran on through the lies.
    const std::map<std::string, uint64_t> refused = server->refusedReports();
    uint64_t honestRefusals = 0;
    for (size_t i = 0; i < clients.size(); ++i) {
        const uint8_t slot = clients[i].connection->myPlayerIndex;
        if (i != liar.client && slot < Server::MAX_CLIENTS)
            honestRefusals += server->refusedReportsFrom(slot);
    }
    const bool serverRunning = server->getState() == Server::STATE_RUNNING;
    const std::vector<std::string> unrefused = liesNotRefused(liar, refused);
    const UpdateWeight weighed = updateWeight(*server);
    if (weighing && weighEnd == 0) {
        weightAtEnd = weighed;
        weighEnd = clock.getElapsedTime().asMicroseconds();
    }
    // The events that end the run, once the play on the floor has been compared.
    std::string sessionFields;
    bool sessionOk = true;
    if (rejoin.scheduled) {
        sessionFields += rejoin.json(options.session.rejoinAt);
        sessionOk = sessionOk && rejoin.ok();
    }
    if (options.play && !floorMissing && options.session.gameOver) {
        sessionFields += partyFalls(clients, *server, clients.size());
        sessionOk = sessionOk && sessionFields.find("\"ok\":false") == std::string::npos;
    }
    if (options.play && !floorMissing && options.session.hostLeavesAt >= 0.0) {
        sessionFields += hostLeaves(options.session.hostLeavesAt, clients, *server);
        sessionOk = sessionOk && sessionFields.find("\"ok\":false") == std::string::npos;
    }
    for (TestClient& client : clients)
        client.connection->disconnect();
    proxy.stop();
    if (server->getState() != Server::STATE_STOPPED)
        server->stop();
    server.reset();
    if (floorMissing)
        return floorNotMade("the run's level generator made no floor of this kind");

    std::string line = "{\"clients\":" + std::to_string(options.clients) + ",\"connected\":" + std::to_string(connected)
        + ",\"reliableSent\":" + std::to_string(reliableSent)
        + ",\"reliableDelivered\":" + std::to_string(reliableDelivered)
        + ",\"outOfOrder\":" + std::to_string(outOfOrder) + ",\"timeouts\":" + std::to_string(timeouts);
    if (options.play) {
        line += floorFields + ",\"floorMade\":true";
        const double seconds = static_cast<double>(weighEnd - weighStart) / 1e6;
        const double perClient = seconds > 0.0
            ? static_cast<double>(weightAtEnd.bytes - weightAtStart.bytes) / seconds / options.clients
            : 0.0;
        line += ",\"snapshotBytesPerSecondPerClient\":" + std::to_string(std::llround(perClient))
            + ",\"fullUpdates\":" + std::to_string(weighed.full) + ",\"deltaUpdates\":" + std::to_string(weighed.delta)
            + ",\"maxUpdateBytes\":" + std::to_string(weighed.largest) + ",\"entitiesCompared\":"
            + std::to_string(desyncs.compared) + ",\"desyncs\":" + std::to_string(desyncs.total)
            + ",\"desyncsByKind\":" + jsonCounts(desyncs.byKind) + ",\"fieldDesyncs\":" + std::to_string(desyncs.fields)
            + ",\"desyncsByField\":" + jsonFieldCounts(desyncs.byField) + ",\"replicatedKinds\":"
            + jsonCounts(watch.replicatedKinds) + ",\"clientsBehind\":" + std::to_string(behind)
            + ",\"stayedConnected\":" + (stayedConnected ? "true" : "false");
        line += sessionFields;
        if (options.boss)
            line += fight.json();
        if (options.hard)
            line += ",\"hardModeLever\":{\"server\":" + std::string(leverOnServer ? "true" : "false")
                + ",\"clients\":" + std::to_string(leverOnClients.size()) + "}";
    }
    if (options.liar) {
        std::string notRefused = "[";
        for (const std::string& kind : unrefused)
            notRefused += (notRefused.size() > 1 ? ",\"" : "\"") + kind + "\"";
        line += ",\"refusedReports\":" + jsonCounts(refused) + ",\"honestRefusals\":" + std::to_string(honestRefusals)
            + ",\"lieKinds\":" + std::to_string(liar.told.size()) + ",\"lieKindsNotRefused\":" + notRefused + "]"
            + ",\"liarDesyncs\":" + std::to_string(liarDesyncs.total)
            + ",\"serverRunning\":" + (serverRunning ? "true" : "false");
    }
    line += "}";
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
    const bool ok = connected == options.clients && timeouts == 0 && outOfOrder == 0
        && reliableDelivered == reliableSent && reliableSent > 0
        && (!options.play || (desyncs.total == 0 && desyncs.fields == 0 && behind == 0 && sessionOk))
        && (!options.boss || fight.ok())
        && (!options.hard || (leverOnServer && leverOnClients.size() == clients.size()))
        && (!options.liar || (unrefused.empty() && !liar.told.empty() && serverRunning));
    return ok ? 0 : 1;
}
