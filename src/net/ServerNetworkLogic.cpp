// The server's network pass as far as it is built: silent clients are dropped, the level's game events go out,
// unused TCP connections and admissions that never completed expire; and the departure of a client with the
// player list that follows.
#include "base/Log.h"
#include "game/GameEngine.h"
#include "level/Level.h"
#include "net/GameEventWire.h"
#include "net/Packets.h"
#include "net/Server.h"
#include "net/wire/Message.h"

#include <SFML/Network/TcpSocket.hpp>

#include <algorithm>

void Server::processNetworkLogic()
{
    ++networkPassCount;
    for (int32_t i = 0; i < MAX_CLIENTS; ++i) {
        ClientData* record = clientData[i].get();
        if (!record || !record->active)
            continue;
        if (clock - record->netchan.lastReceiveTime > CLIENT_TIMEOUT) {
            LOG(L_SERVER) << "Client " << i << " timed out.";
            disconnect(static_cast<uint8_t>(i), true, false);
            // The rest of the pass waits for the next one.
            return;
        }
    }
    if (Level* level = gameEngine->currLevel.get()) {
        for (int32_t i = 0; i < MAX_CLIENTS; ++i) {
            const ClientData* record = clientData[i].get();
            if (record && record->active && record->loadedLevel)
                sendGameEvents(i);
        }
        // What was offered is gone, sent or not; a long list leaves its rest for the next pass.
        std::vector<NetGameEvent>& events = level->gameEvents;
        const size_t offered = std::min(events.size(), MAX_GAME_EVENTS_PER_MESSAGE);
        events.erase(events.begin(), events.begin() + static_cast<std::ptrdiff_t>(offered));
    }
    expireStaleRecords();
}

namespace {

constexpr int32_t GAME_EVENTS_CAPACITY = 16384;

} // namespace

void Server::sendGameEvents(int32_t slot)
{
    if (!gameEngine->currLevel) {
        LOG(L_ERROR) << "Server::sendGameEvents"
                     << ": level is nullptr!";
        return;
    }
    const std::vector<NetGameEvent>& events = gameEngine->currLevel->gameEvents;
    std::vector<const NetGameEvent*> meant;
    for (const NetGameEvent& event : events) {
        if (meant.size() == MAX_GAME_EVENTS_PER_MESSAGE)
            break;
        if (event.isFor(slot))
            meant.push_back(&event);
    }
    // Events that do not fit the message together (long texts) are sent fewer at a time; the rest is dropped
    // with the offered list.
    for (size_t count = meant.size(); count > 0; count /= 2) {
        Message message(GAME_EVENTS_CAPACITY);
        message.writeBits(SV_GAME_EVENTS, 8);
        message.writeBits(static_cast<int32_t>(count), 8);
        for (size_t i = 0; i < count; ++i)
            writeGameEvent(message, *meant[i]);
        if (!message.overflowed()) {
            sendToSlot(slot, message);
            return;
        }
    }
}

void Server::expireStaleRecords()
{
    for (int32_t i = 0; i < MAX_CLIENTS; ++i) {
        ClientData* record = pendingClientData[i].get();
        if (record && record->active && clock - record->pendingSince > PENDING_TIMEOUT) {
            LOG(L_SERVER) << "Freeing pendingClientData[" << i << "]: it was never admitted.";
            pendingClientData[i] = std::make_unique<ClientData>();
        }
    }
    streamTokens_.erase(std::remove_if(streamTokens_.begin(), streamTokens_.end(),
                            [&](const StreamToken& entry) { return clock - entry.issuedAt > STREAM_TOKEN_LIFETIME; }),
        streamTokens_.end());
    for (size_t i = 0; i < tcpConnections.size();) {
        const TcpConnection* connection = tcpConnections[i].get();
        bool used = false;
        for (const auto& record : clientData)
            if (record && record->active && connection && record->netchan.tcpSocket == connection->socket.get())
                used = true;
        const char* why = nullptr;
        if (!connection) {
            why = "";
        } else if (!used) {
            const int64_t age = clock - connection->acceptedAt;
            if (!connection->identified && age > IDENTIFY_TIMEOUT)
                why = "it never identified itself";
            else if (connection->retiredAt >= 0 && clock - connection->retiredAt > RETIRED_GRACE)
                why = "its client left";
            else if (age > TCP_IDLE_TIMEOUT)
                why = "no client uses it";
        }
        if (why) {
            if (connection) {
                LOG(L_SERVER) << "Closing unused tcp connection: " << connection->remoteAddress.toString() << ":"
                              << connection->remotePort << " (" << why << ")";
            }
            closeTcpConnection(i);
            continue;
        }
        ++i;
    }
}

void Server::disconnect(uint8_t slot, bool timedOut, bool kicked)
{
    if (slot >= MAX_CLIENTS || !clientData[slot]) {
        LOG(L_ERROR) << "Server::disconnect"
                     << "clientData[" << static_cast<int>(slot) << "] is nullptr.";
        return;
    }
    ClientData& record = *clientData[slot];
    if (record.player) {
        if (gameEngine->runStarting) {
            LOG(L_SERVER) << "Server::disconnect"
                          << " Removing player from player customizemenu.";
            record.player.reset();
        } else {
            // The player stays in the world for a reconnect; its own invisible, disconnected state follows
            // once the player carries it.
            record.disconnected = true;
        }
    }
    record.active = false;
    // The stream is not this client's any more, nor anybody else's: what its queue still holds gets one more
    // chance to go out (a kick's reason), then the connection is only waited on to close.
    if (record.netchan.tcpSocket) {
        record.netchan.flushStream();
        for (auto& connection : tcpConnections)
            if (connection && connection->socket.get() == record.netchan.tcpSocket && connection->retiredAt < 0)
                connection->retiredAt = clock;
    }
    record.netchan.detachStream();

    const char* how = timedOut ? " timed out." : (kicked ? " was kicked." : " disconnected.");
    sendServerMessage(record.name + how);
    for (int32_t i = 0; i < MAX_CLIENTS; ++i)
        if (clientData[i] && clientData[i]->active)
            sendPlayerList(i);
    updateLobbyData();
}

void Server::sendPlayerList(int32_t slot)
{
    if (slot < 0 || slot >= MAX_CLIENTS || !clientData[slot])
        return;
    Message message(16384);
    message.writeBits(SV_PLAYER_LIST, 8);
    message.writeBits(usingSteam ? 1 : 0, 1, true);
    for (const auto& record : clientData) {
        const bool active = record && record->active;
        message.writeBits(active ? 1 : 0, 1);
        if (!active)
            continue;
        if (usingSteam)
            message.writeUint64(record->steamIDUser);
        else
            message.writeString(record->name);
    }
    sendToSlot(slot, message);
}

void Server::sendLevelData(int32_t slot)
{
    LOG(L_SERVER) << "sendLevelData(" << slot << ")";
    // The level data (item seed, start-stage flag, tiles) is written once the server's game builds levels;
    // until then there is nothing to send and the client stays in the start camp it made itself.
}
