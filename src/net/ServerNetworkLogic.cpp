// The server's network pass: silent clients are dropped, every client's connection is graded and served its
// game update (less often when it lags), finished items whose item events are all acknowledged leave the level,
// tile and fluid changes and the level's game events go out, and unused TCP connections and admissions that
// never completed expire. Also the departure of a client, the player list and the level data.
#include "base/Log.h"
#include "game/GameEngine.h"
#include "items/Inventory.h"
#include "items/Item.h"
#include "items/NetItemEvent.h"
#include "level/Level.h"
#include "net/GameEventWire.h"
#include "net/MessageSizing.h"
#include "net/Packets.h"
#include "net/Server.h"
#include "net/wire/Message.h"
#include "player/Player.h"

#include <SFML/Network/TcpSocket.hpp>

#include <algorithm>
#include <unordered_set>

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
        gradeConnection(i, *record);
        if (servedThisPass(*record))
            serveClient(i, *record);
    }
    expireStaleRecords();
    releaseAcknowledgedItems();

    Level* level = gameEngine->currLevel.get();
    if (!level) {
        LOG(L_ERROR) << "Server::processNetworkLogic"
                     << ": level is nullptr!";
        return;
    }
    for (int32_t i = 0; i < MAX_CLIENTS; ++i) {
        ClientData* record = clientData[i].get();
        if (!record)
            continue;
        if (!record->active) {
            record->pendingTileUpdates.clear();
            record->pendingWaterUpdates.clear();
            continue;
        }
        for (const Level::PendingTileChange& change : level->pendingTileChanges)
            record->pendingTileUpdates.push_back(
                { change.x, change.y, change.value, change.updateDisplay, change.isPlatform });
        for (const Level::FluidUpdate& update : level->fluidUpdates)
            record->pendingWaterUpdates.push_back({ update.index, update.amount });
        if (!record->loadedLevel
            && record->pendingTileUpdates.size() + record->pendingWaterUpdates.size() > MAX_PENDING_LEVEL_CHANGES) {
            // A client that does not acknowledge its level gets the level again instead of an ever longer list.
            LOG(L_SERVER) << "Client " << i << " has not loaded its level; " << record->pendingTileUpdates.size()
                          << " tile and " << record->pendingWaterUpdates.size()
                          << " fluid changes give way to the level data.";
            sendLevelData(i);
            record->pendingTileUpdates.clear();
            record->pendingWaterUpdates.clear();
        }
        sendTileUpdates(i);
        if (record->loadedLevel)
            sendGameEvents(i);
    }
    level->pendingTileChanges.clear();
    level->fluidUpdates.clear();
    level->fluidUpdatesOpen = true;
    // What was offered is gone, sent or not; a long list leaves its rest for the next pass.
    std::vector<NetGameEvent>& events = level->gameEvents;
    const size_t offered = std::min(events.size(), MAX_GAME_EVENTS_PER_MESSAGE);
    events.erase(events.begin(), events.begin() + static_cast<std::ptrdiff_t>(offered));
}

void Server::gradeConnection(int32_t slot, ClientData& record)
{
    const int64_t latency = record.netchan.averageLatency;
    const auto change = [&](const char* from, const char* to) {
        LOG(L_SERVER) << "Connection " << slot << " connection set from " << from << " to " << to << ". "
                      << record.goodTimeRequired / 1000;
    };
    if (latency > BAD_LATENCY) {
        if (record.connectionState == ClientData::CONNECTION_GOOD) {
            change("GOOD", "BAD");
            // Dropping again soon after the last drop: the connection has to prove itself for longer.
            if (clock - record.lastDowngradeTime < REDOWNGRADE_WINDOW)
                record.goodTimeRequired = std::min(record.goodTimeRequired * 2, MAX_GOOD_TIME);
            record.connectionState = ClientData::CONNECTION_BAD;
            record.lastDowngradeTime = clock;
        } else if (record.connectionState == ClientData::CONNECTION_BAD
            && clock - record.lastDowngradeTime > TERRIBLE_AFTER) {
            change("BAD", "TERRIBLE");
            record.connectionState = ClientData::CONNECTION_TERRIBLE;
            record.lastDowngradeTime = clock;
        }
        return;
    }
    if (record.connectionState == ClientData::CONNECTION_GOOD) {
        if (clock - record.lastUpgradeTime >= GOOD_TIME_HALVING) {
            record.goodTimeRequired = std::max(record.goodTimeRequired / 2, MIN_GOOD_TIME);
            record.lastUpgradeTime = clock;
        }
        return;
    }
    if (clock - record.lastDowngradeTime <= record.goodTimeRequired)
        return;
    if (record.connectionState == ClientData::CONNECTION_BAD) {
        change("BAD", "GOOD");
        record.connectionState = ClientData::CONNECTION_GOOD;
        record.lastUpgradeTime = clock;
    } else {
        change("TERRIBLE", "BAD");
        record.connectionState = ClientData::CONNECTION_BAD;
        record.lastDowngradeTime = clock;
    }
}

bool Server::servedThisPass(const ClientData& record) const
{
    switch (record.connectionState) {
    case ClientData::CONNECTION_BAD:
        return networkPassCount % 2 == 0;
    case ClientData::CONNECTION_TERRIBLE:
        return networkPassCount % 4 == 0;
    default:
        return true;
    }
}

void Server::serveClient(int32_t slot, ClientData& record)
{
    // The rest of a fragmented update goes first, one fragment per pass.
    if (record.netchan.unsentFragments) {
        record.netchan.transmitNextFragment();
        return;
    }
    if (!record.stageMismatch) {
        sendGameState(static_cast<uint8_t>(slot), false);
        return;
    }
    if (record.levelResendCountdown > 0) {
        --record.levelResendCountdown;
    } else {
        record.levelResendCountdown = LEVEL_RESEND_PASSES;
        sendLevelData(slot);
    }
    sendGameState(static_cast<uint8_t>(slot), true);
}

void Server::releaseAcknowledgedItems()
{
    std::unordered_set<int32_t> referenced;
    for (const std::shared_ptr<Player>& player : gameEngine->players) {
        if (!player)
            continue;
        for (const NetItemEvent& event : player->inventory.netItemEvents) {
            if (event.item)
                referenced.insert(event.item->netId);
            if (event.targetItem)
                referenced.insert(event.targetItem->netId);
        }
    }
    for (const std::shared_ptr<Entity>& entity : gameEngine->entities) {
        if (!entity || entity->type != EntityType::ITEM)
            continue;
        auto* item = dynamic_cast<Item*>(entity.get());
        if (!item)
            continue;
        // Waiting: finished on the server and kept in the level for the clients' replay of its events.
        if (!item->serverDead || item->removeWhenDead || referenced.count(item->netId) != 0)
            continue;
        LOG(L_SERVER) << "Item " << item->netId << " no longer awaiting ack. setting removeOnDie = true";
        item->removeWhenDead = true;
    }
}

static_assert(Server::MAX_PENDING_LEVEL_CHANGES * 4 == Level::LEVEL_MESSAGE_CAPACITY);

void Server::sendTileUpdates(int32_t slot)
{
    using message_sizing::capacityFor;
    using message_sizing::codedBits;
    if (slot < 0 || slot >= MAX_CLIENTS || !clientData[slot])
        return;
    ClientData& record = *clientData[slot];
    if (!record.loadedLevel)
        return;
    if (!record.pendingTileUpdates.empty()) {
        const size_t n = std::min(record.pendingTileUpdates.size(), MAX_ENTRIES_PER_MESSAGE);
        constexpr int32_t perUpdate = 2 * codedBits(16) + 3 * codedBits(1);
        Message message(capacityFor(2 * codedBits(8) + static_cast<int64_t>(n) * perUpdate));
        message.writeBits(SV_TILE_UPDATE, 8);
        message.writeBits(static_cast<int32_t>(n), 8);
        for (size_t k = 0; k < n; ++k) {
            const TileUpdate& update = record.pendingTileUpdates[k];
            message.writeBits(update.x, 16);
            message.writeBits(update.y, 16);
            message.writeBits(update.platform ? 1 : 0, 1);
            message.writeBits(update.value ? 1 : 0, 1);
            message.writeBits(update.refresh ? 1 : 0, 1);
        }
        if (message.overflowed())
            LOG(L_ERROR) << "Server::sendTileUpdates: " << n << " tile updates do not fit their message.";
        else
            sendToSlot(slot, message);
        record.pendingTileUpdates.erase(
            record.pendingTileUpdates.begin(), record.pendingTileUpdates.begin() + static_cast<std::ptrdiff_t>(n));
    }
    if (!record.pendingWaterUpdates.empty()) {
        const size_t n = std::min(record.pendingWaterUpdates.size(), MAX_ENTRIES_PER_MESSAGE);
        constexpr int32_t perUpdate = codedBits(1) + codedBits(32) + codedBits(8);
        Message message(capacityFor(2 * codedBits(8) + static_cast<int64_t>(n) * perUpdate));
        message.writeBits(SV_WATER_UPDATE, 8);
        message.writeBits(static_cast<int32_t>(n), 8);
        int32_t previous = 0;
        for (size_t k = 0; k < n; ++k) {
            const WaterUpdate& update = record.pendingWaterUpdates[k];
            // A run of neighbouring cells (the usual case: a settling surface) costs one bit per index.
            const bool consecutive = update.index == previous + 1;
            message.writeBits(consecutive ? 1 : 0, 1);
            if (!consecutive)
                message.writeBits(update.index, 32);
            message.writeBits(update.amount, 8);
            previous = update.index;
        }
        if (message.overflowed())
            LOG(L_ERROR) << "Server::sendTileUpdates: " << n << " water updates do not fit their message.";
        else
            sendToSlot(slot, message);
        record.pendingWaterUpdates.erase(
            record.pendingWaterUpdates.begin(), record.pendingWaterUpdates.begin() + static_cast<std::ptrdiff_t>(n));
    }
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
    // A dropped client that did not come back within the reconnect time gives its slot up: its character no
    // longer holds the run open, and it is not taken back.
    for (int32_t i = 0; i < MAX_CLIENTS; ++i) {
        ClientData* record = clientData[i].get();
        if (!record || record->active || !record->disconnected || clock - record->disconnectedAt <= RECONNECT_TIME)
            continue;
        LOG(L_SERVER) << "Client " << i << " did not come back within "
                      << RECONNECT_TIME / 1000000 << " seconds; its slot is given up.";
        if (record->player)
            record->player->heldForReturn = false;
        clientData[i] = std::make_unique<ClientData>();
    }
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
            if (gameEngine->playerCustomizeMenu)
                gameEngine->playerCustomizeMenu->removePlayer(slot);
            record.player.reset();
        } else {
            // The player stays in the world, invisible, for a reconnect; what it carried is put down.
            Player& player = *record.player;
            player.dropCarriedUnits();
            player.disconnected = true;
            player.heldForReturn = true;
            player.visible = false;
            record.disconnected = true;
            record.disconnectedAt = clock;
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
    if (slot < 0 || slot >= MAX_CLIENTS || !clientData[slot])
        return;
    ClientData& record = *clientData[slot];
    const bool startStage = gameEngine->runStarting;
    Message message(Level::LEVEL_MESSAGE_CAPACITY);
    message.writeBits(SV_LEVEL_INFO, 8);
    message.writeBits(gameEngine->itemGenerator.seed, 32);
    message.writeBits(startStage ? 1 : 0, 1, true);
    // The start stage's camp is built by every client itself; any other level travels whole.
    if (!startStage) {
        const Level* level = gameEngine->currLevel.get();
        if (!level) {
            LOG(L_ERROR) << "Server::sendLevelData"
                         << ": level is nullptr!";
            return;
        }
        if (!level->serializeTileData(message))
            return;
    }
    if (message.overflowed()) {
        LOG(L_ERROR) << "Server::sendLevelData"
                     << ": the level data does not fit its message.";
        return;
    }
    sendToSlot(slot, message);
    // Which level the client was sent, to compare with the line the client writes when it has it.
    if (startStage)
        LOG(L_SERVER) << "Level data for client " << slot << ": seed " << gameEngine->itemGenerator.seed
                      << ", the start camp";
    else
        LOG(L_SERVER) << "Level data for client " << slot << ": seed " << gameEngine->itemGenerator.seed << ", floor "
                      << gameEngine->currLevel->floor;
    record.loadedLevel = false;
    // The level data holds every change made so far.
    record.pendingTileUpdates.clear();
    record.pendingWaterUpdates.clear();
}
