// The session's events of a played netcheck run: a client that leaves and joins again, the host leaving, and the
// whole party falling.

#include "netcheck_session.h"

#include "netcheck_compare.h"

#include "base/Log.h"
#include "entity/DamageInfo.h"
#include "net/Server.h"
#include "player/Player.h"

#include <SFML/Network/IpAddress.hpp>
#include <SFML/System/Clock.hpp>
#include <SFML/System/Sleep.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace netcheck {

// One step of the rejoin script, after the clients' steps; floorStart is the step the party reached the floor
// (-1 before).
void stepRejoin(RejoinWatch& watch, const SessionEvents& events, int64_t step, int64_t floorStart,
    std::vector<TestClient>& clients, const Server& server, uint16_t port)
{
    if (!watch.scheduled || floorStart < 0)
        return;
    if (watch.leaveStep < 0)
        watch.leaveStep = floorStart + static_cast<int64_t>(events.rejoinAt * 60.0);
    const GameEngine& engine = *server.gameEngine;
    const auto held = [&]() -> const Player* {
        if (watch.slot < 0 || static_cast<size_t>(watch.slot) >= engine.players.size())
            return nullptr;
        return engine.players[static_cast<size_t>(watch.slot)].get();
    };

    if (!watch.left) {
        if (step < watch.leaveStep)
            return;
        watch.client = clients.size() - 1;
        TestClient& leaving = clients[watch.client];
        watch.slot = leaving.connection->myPlayerIndex;
        if (!held()) {
            watch.characterKept = false;
            watch.left = true;
            return;
        }
        watch.heldAt = { held()->x, held()->y };
        LOG(L_INFO) << "netcheck: client " << watch.client << " (slot " << watch.slot << ") closes its game";
        // The game closes: the connection says goodbye, and the next start of the game is a new engine.
        leaving.connection->disconnect();
        leaving.connection.reset();
        TestClient fresh;
        fresh.nextLine = leaving.nextLine;
        fresh.lastFrom = leaving.lastFrom;
        fresh.started = true; // it joins by the script, not with the first joins
        leaving = std::move(fresh);
        openClientGame(leaving, port);
        watch.left = true;
        return;
    }
    TestClient& back = clients[watch.client];
    ClientConnection& c = *back.connection;
    if (!watch.rejoined) {
        // The game that was closed and started again is not a lost connection.
        back.lost = false;
        // Away: the character stands where it was, held for the return, and the run goes on (until the server
        // takes the client back).
        const Player* player = held();
        const ClientData* record = server.clientData[static_cast<size_t>(watch.slot)].get();
        if (record && record->active) {
            // Taken back: its own game has still to make its player.
        } else if (!player || player->dead || player->reportedDead || !player->heldForReturn || engine.gameOver
            || std::hypot(player->x - watch.heldAt.x, player->y - watch.heldAt.y) > DESYNC_TOLERANCE) {
            if (watch.characterKept && player) {
                LOG(L_INFO) << "netcheck: the character of slot " << watch.slot << " was not kept: dead "
                            << player->dead << ", reported dead " << player->reportedDead << ", held "
                            << player->heldForReturn << ", at (" << player->x << ", " << player->y << ") from ("
                            << watch.heldAt.x << ", " << watch.heldAt.y << ")";
            }
            watch.characterKept = false;
        }
        if (step == watch.leaveStep + AWAY_STEPS) {
            LOG(L_INFO) << "netcheck: client " << watch.client << " joins again";
            c.joinByAddress(sf::IpAddress::LocalHost);
            c.initNetwork();
        }
        if (c.netState == ClientConnection::CLIENT_IN_GAME && c.myPlayer && c.myPlayer->level) {
            watch.rejoined = true;
            watch.backInGameStep = step;
            watch.sameSlot = c.myPlayerIndex == watch.slot;
            const Player* serverCopy = held();
            watch.notAtOrigin = std::hypot(c.myPlayer->x, c.myPlayer->y) > 2.0f * DESYNC_TOLERANCE && serverCopy
                && std::hypot(c.myPlayer->x - serverCopy->x, c.myPlayer->y - serverCopy->y) <= 2.0f * DESYNC_TOLERANCE;
            watch.timerKept = std::abs(back.engine->runSteps - engine.runSteps) <= 120;
            if (serverCopy)
                watch.lastPlace = { serverCopy->x, serverCopy->y };
            LOG(L_INFO) << "netcheck: client " << watch.client << " is back at (" << c.myPlayer->x << ", "
                        << c.myPlayer->y << "), its run timer " << back.engine->runSteps << " against the server's "
                        << engine.runSteps;
        }
        return;
    }
    if (step <= watch.backInGameStep + WALK_ON_STEPS) {
        // Back: the player walks on by the script, and the server's copy follows it.
        if (const Player* serverCopy = held()) {
            watch.walkedOn += std::hypot(serverCopy->x - watch.lastPlace.x, serverCopy->y - watch.lastPlace.y);
            watch.lastPlace = { serverCopy->x, serverCopy->y };
        }
    }
}

// The host leaves once the play on the floor is over: its own game leaves, its server stops; every joiner has
// to learn it, and why, within HOST_GONE_LIMIT.
std::string hostLeaves(double at, std::vector<TestClient>& clients, Server& server)
{
    LOG(L_INFO) << "netcheck: the host leaves";
    clients[0].connection->disconnect();
    server.stop();
    const size_t joiners = clients.size() - 1;
    size_t told = 0;
    int64_t slowest = 0;
    std::vector<bool> knows(clients.size(), false);
    sf::Clock clock;
    for (int64_t step = 0; step < HOST_GONE_LIMIT && told < joiners; ++step) {
        for (size_t i = 1; i < clients.size(); ++i) {
            TestClient& client = clients[i];
            client.connection->update(STEP_MICROSECONDS);
            stepClientGame(client, {});
            if (!knows[i] && client.connection->leftByServer && !client.connection->menuMessage.empty()
                && client.connection->netState == ClientConnection::CLIENT_DISCONNECTED) {
                knows[i] = true;
                ++told;
                slowest = std::max(slowest, step * STEP_MICROSECONDS / 1000);
                LOG(L_INFO) << "netcheck: client " << i << " learnt after " << step * STEP_MICROSECONDS / 1000
                            << " ms: " << client.connection->menuMessage;
            }
        }
        const int64_t due = (step + 1) * STEP_MICROSECONDS;
        const int64_t now = clock.getElapsedTime().asMicroseconds();
        if (due > now)
            sf::sleep(sf::microseconds(due - now));
    }
    const bool ok = told == joiners;
    char buffer[256];
    std::snprintf(buffer, sizeof buffer,
        ",\"hostLeaves\":{\"at\":%g,\"told\":%zu,\"of\":%zu,\"slowestMs\":%lld,\"ok\":%s}", at, told, joiners,
        static_cast<long long>(slowest), ok ? "true" : "false");
    return buffer;
}

// The whole party falls once the play on the floor is over: every client's own player burns to death. Each
// player then goes through the end-of-run screens with the menu key, and the run has to end on every screen
// and start again in the start camp with the whole party.
std::string partyFalls(std::vector<TestClient>& clients, Server& server, size_t expectedClients)
{
    LOG(L_INFO) << "netcheck: the whole party falls";
    for (TestClient& client : clients) {
        if (!client.connection->myPlayer)
            continue;
        DamageInfo fire(100000, static_cast<int>(DamageType::FIRE), false, nullptr, nullptr);
        client.connection->myPlayer->hurt(fire);
    }
    GameEngine& engine = *server.gameEngine;
    bool serverOver = false;
    bool causesAgree = true;
    std::vector<bool> sawOver(clients.size(), false);
    bool restarted = false;
    size_t backInCamp = 0;
    sf::Clock clock;
    for (int64_t step = 0; step < GAME_OVER_LIMIT; ++step) {
        server.runPass();
        seatArrivals(server);
        serverOver = serverOver || engine.gameOver;
        backInCamp = 0;
        for (size_t i = 0; i < clients.size(); ++i) {
            TestClient& client = clients[i];
            client.connection->update(STEP_MICROSECONDS);
            // The menu key, pressed every two thirds of a second: through the menu, then the game-over card.
            std::bitset<ACTION_COUNT> actions;
            if (step % 40 == static_cast<int64_t>(10 * i % 40))
                actions.set(ACTION_PLAYER_MENU);
            stepClientGame(client, actions);
            const GameEngine& mine = *client.engine;
            if (mine.gameOver && !sawOver[i]) {
                sawOver[i] = true;
                // Every screen names the same causes as the server.
                for (size_t slot = 0; slot < mine.players.size() && slot < engine.players.size(); ++slot) {
                    const Player* copy = mine.players[slot].get();
                    const Player* original = engine.players[slot].get();
                    if (copy && original
                        && (copy->lastDamageType != original->lastDamageType
                            || copy->lastDamageSourceType != original->lastDamageSourceType))
                        causesAgree = false;
                }
            }
            if (sawOver[i] && !mine.gameOver && mine.runStarting && mine.currLevel
                && client.connection->netState == ClientConnection::CLIENT_IN_GAME)
                ++backInCamp;
        }
        restarted = serverOver && !engine.gameOver && engine.runStarting && partySeated(server, expectedClients);
        if (restarted && backInCamp == clients.size())
            break;
        const int64_t due = (step + 1) * STEP_MICROSECONDS;
        const int64_t now = clock.getElapsedTime().asMicroseconds();
        if (due > now)
            sf::sleep(sf::microseconds(due - now));
    }
    const size_t everyScreen = static_cast<size_t>(std::count(sawOver.begin(), sawOver.end(), true));
    const bool ok
        = serverOver && everyScreen == clients.size() && causesAgree && restarted && backInCamp == clients.size();
    char buffer[256];
    std::snprintf(buffer, sizeof buffer,
        ",\"gameOver\":{\"partyFell\":%s,\"everyScreen\":%zu,\"causesAgree\":%s,\"backInCamp\":%zu,\"restarted\":%s,"
        "\"ok\":%s}",
        serverOver ? "true" : "false", everyScreen, causesAgree ? "true" : "false", backInCamp,
        restarted ? "true" : "false", ok ? "true" : "false");
    return buffer;
}

} // namespace netcheck
