// Admission: beginning and completing authentication (which completes at once: no ticket is checked),
// client slots, reconnecting players, and the Steam lobby.
#include "base/Log.h"
#include "base/StaticTables.h"
#include "game/GameEngine.h"
#include "level/Level.h"
#include "level/RoomDatabase.h"
#include "net/Packets.h"
#include "net/Server.h"
#include "net/wire/Message.h"
#include "player/Player.h"

#include <SFML/Network/TcpSocket.hpp>

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace {

// The host's two-letter country: the territory of the user's locale ("de_AT.UTF-8" gives "AT"), or "".
std::string userCountryCode()
{
    for (const char* variable : { "LC_ALL", "LC_MESSAGES", "LANG" }) {
        const char* value = std::getenv(variable);
        if (!value || !*value)
            continue;
        const std::string locale = value;
        const size_t underscore = locale.find('_');
        if (underscore == std::string::npos || underscore + 3 > locale.size())
            return "";
        const std::string code = locale.substr(underscore + 1, 2);
        if (std::isupper(static_cast<unsigned char>(code[0])) && std::isupper(static_cast<unsigned char>(code[1])))
            return code;
        return "";
    }
    return "";
}

} // namespace

int32_t Server::countTakenSlots() const
{
    int32_t taken = 0;
    for (int32_t i = 0; i < MAX_CLIENTS; ++i) {
        if (clientData[i] && clientData[i]->active)
            ++taken;
        if (pendingClientData[i] && pendingClientData[i]->active)
            ++taken;
    }
    return taken;
}

bool Server::isHostEndpoint(const sf::IpAddress& address, uint16_t port) const
{
    // Only one client can be the host's own.
    for (const auto& record : clientData)
        if (record && record->active && record->isHost)
            return false;
    if (hostPort_ != 0 && port != hostPort_)
        return false;
    if (address == hostAddress_)
        return true;
    // The hosting machine may reach itself through its own network address as well as through loopback.
    return hostAddress_ == sf::IpAddress::LocalHost && address == sf::IpAddress::getLocalAddress();
}

void Server::onClientBeginAuthentication(uint64_t remoteSteamId, uint64_t statedSteamId)
{
    for (const auto& record : clientData)
        if (record && record->active && record->steamIDUser == remoteSteamId)
            return;
    if (countTakenSlots() >= MAX_CLIENTS) {
        reject(remoteSteamId, sf::IpAddress::None, 0, "Server is full.", "rejected: the server is full");
        return;
    }
    // The client is known by the Steam id its packets come from; the id it states is only logged.
    const bool host = hostSteamId != 0 && remoteSteamId == hostSteamId;

    if (gameEngine->characterSelectionOpen) {
        for (int32_t i = 0; i < MAX_CLIENTS; ++i) {
            ClientData& record = *pendingClientData[i];
            if (record.active)
                continue;
            record.active = true;
            record.pendingSince = clock;
            if (host) {
                LOG(L_SERVER) << "Host connected. Steam ID: " << hostSteamId;
                record.isHost = true;
            }
            LOG(L_SERVER) << "Setting pendingClientData[" << i << "]->steamIDUser to " << remoteSteamId;
            LOG(L_SERVER) << "Could also use: " << statedSteamId;
            record.steamIDUser = remoteSteamId;
            if (SteamGameServer* gs = SteamGameServers::gameServer()) {
                gs->requestUserInformation(record.steamIDUser, true);
                std::string name = gs->getFriendPersonaName(record.steamIDUser);
                if (name.size() > MAX_PERSONA_NAME)
                    name.resize(MAX_PERSONA_NAME);
                record.name = name;
            }
            onAuthCompleted(true, i, false);
            return;
        }
        return;
    }

    for (int32_t i = 0; i < MAX_CLIENTS; ++i) {
        ClientData& record = *clientData[i];
        if (record.active || !record.disconnected || record.steamIDUser != remoteSteamId)
            continue;
        LOG(L_SERVER) << "Reconnecting a disconnected player.";
        record.active = true;
        if (host) {
            LOG(L_SERVER) << "Host connected. Steam ID: " << hostSteamId;
            record.isHost = true;
        }
        onAuthCompleted(true, i, true);
        return;
    }

    NetSender to;
    to.steamId = remoteSteamId;
    sendConnectReject(to, "That game has already started.", 2);
}

void Server::onClientBeginAuthentication(const sf::IpAddress& address, uint16_t port)
{
    // A client is its address and port: several players may share one address (one machine, one router).
    for (const auto& record : clientData)
        if (record && record->active && record->address == address && record->port == port) {
            NetSender sender;
            sender.address = address;
            sender.udpPort = port;
            if (speaks(sender, "CL_AUTH_BEGIN of a connected client")) {
                LOG(L_SERVER) << "Server::onClientBeginAuthentication"
                              << " Ignoring authentication request: Client already connected.";
            }
            return;
        }
    if (countTakenSlots() >= MAX_CLIENTS) {
        reject(0, address, port, "Server is full.", "rejected: the server is full");
        return;
    }

    if (gameEngine->characterSelectionOpen) {
        for (int32_t i = 0; i < MAX_CLIENTS; ++i) {
            ClientData& record = *pendingClientData[i];
            if (record.active)
                continue;
            record.active = true;
            record.pendingSince = clock;
            record.address = address;
            record.port = port;
            if (isHostEndpoint(address, port)) {
                LOG(L_SERVER) << "Host connected. " << address.toString() << " == " << hostAddress_.toString()
                              << ". Setting client " << i << " isHost = true";
                record.isHost = true;
            }
            // Named after the slot it takes (Server::onAuthCompleted): the pending row is always its first entry.
            record.name.clear();
            onAuthCompleted(true, i, false);
            return;
        }
        return;
    }

    for (int32_t i = 0; i < MAX_CLIENTS; ++i) {
        ClientData& record = *clientData[i];
        if (record.active || !record.disconnected || record.address != address)
            continue;
        LOG(L_SERVER) << "Reconnecting a player.";
        record.active = true;
        record.port = port;
        record.address = address;
        record.isHost = false;
        if (isHostEndpoint(address, port)) {
            LOG(L_SERVER) << "Host connected. " << address.toString() << " == " << hostAddress_.toString()
                          << ". Setting reconnecting client " << i << " isHost = true";
            record.isHost = true;
        }
        onAuthCompleted(true, i, true);
        return;
    }

    NetSender to;
    to.address = address;
    to.udpPort = port;
    sendConnectReject(to, "That game has already started.", 1);
}

void Server::onAuthCompleted(bool success, int32_t slot, bool reconnecting)
{
    (void)success;
    if (slot < 0 || slot >= MAX_CLIENTS)
        return;
    if (!reconnecting) {
        if (!pendingClientData[slot] || !pendingClientData[slot]->active) {
            LOG(L_ERROR) << "Got auth completed callback for client who is not in pendingClientData.";
            return;
        }
        LOG(L_SERVER) << "Server::onAuthCompleted"
                      << ".";
    } else {
        LOG(L_SERVER) << "Server::onAuthCompleted"
                      << " reconnecting a player...";
        ClientData& record = *clientData[slot];
        record.disconnected = false;
        record.loadedLevel = true;
        record.resetSnapshots();
        // The player kept in the world for him is his again: drawn whole, hunted, counted at the exits.
        if (record.player) {
            record.player->disconnected = false;
            record.player->heldForReturn = false;
            record.player->visible = true;
        }
    }

    int32_t clientSlot = slot;
    if (!reconnecting) {
        clientSlot = -1;
        for (int32_t i = 0; i < MAX_CLIENTS; ++i)
            if (!clientData[i]->active) {
                clientSlot = i;
                break;
            }
        if (clientSlot < 0) {
            // Left pending; it expires (see processNetworkLogic).
            updateLobbyData();
            return;
        }
        clientData[clientSlot] = std::move(pendingClientData[slot]);
        pendingClientData[slot] = std::make_unique<ClientData>();
    }
    ClientData& record = *clientData[clientSlot];
    // A direct client has no name of its own: it is the player of its slot, as the game counts players.
    if (record.name.empty())
        record.name = "Player " + std::to_string(clientSlot + 1);

    LOG(L_SERVER) << "Returning Auth Success to Client. Initializing Netchan (index " << clientSlot << ")";
    Netchan& channel = record.netchan;
    channel.reset();
    channel.isServer = true;
    if (usingSteam) {
        LOG(L_SERVER) << "Passing " << record.steamIDUser;
        channel.remoteAddress = record.steamIDUser;
        channel.useSteam = true;
    } else {
        channel.remoteIp = record.address;
        channel.udpPort = record.port;
        channel.udpSocket = udpSocket_.get();
        channel.useSteam = false;
        // The client's stream: the connection that proved, with the token its handshake reply carried, to
        // belong to this client's datagram endpoint. Until one has, reliable messages wait in the channel.
        for (size_t i = 0; i < tcpConnections.size(); ++i) {
            const TcpConnection* connection = tcpConnections[i].get();
            if (!connection) {
                LOG(L_ERROR) << "Server::onAuthCompleted"
                             << ": tcpConnections[" << i << "] is null!?";
                continue;
            }
            if (!connection->identified || connection->closing || connection->retiredAt >= 0
                || connection->endpointAddress != record.address || connection->endpointPort != record.port)
                continue;
            bool used = false;
            for (int32_t j = 0; j < MAX_CLIENTS; ++j)
                if (j != clientSlot && clientData[j] && clientData[j]->netchan.tcpSocket == connection->socket.get())
                    used = true;
            if (used)
                continue;
            channel.tcpSocket = connection->socket.get();
            channel.tcpSocketShared = true;
            channel.tcpPort = connection->remotePort;
            break;
        }
    }
    if (packetTap_)
        channel.packetSink = &tapSinks_[clientSlot];
    channel.lastReceiveTime = clock;

    LOG(L_SERVER) << "Sending SV_AUTH_SUCCESS";
    Message reply(1024);
    reply.writeBits(SV_AUTH_SUCCESS, 8);
    reply.writeBits(clientSlot, 8);
    reply.writeBits(gameEngine->customRoomDatabase ? 1 : 0, 1);
    if (reconnecting && !record.player) {
        LOG(L_ERROR) << "Client reconnected, but doesn't have an existing player.";
    }
    // A rejoining client that still owns a player gets the record to rebuild it from.
    const bool withRecord = reconnecting && record.player;
    reply.writeBits(withRecord ? 1 : 0, 1);
    if (withRecord) {
        record.player->writeReconnectData(reply);
        // The run's time so far: the rejoining client's run timer goes on from it.
        reply.writeBits(std::max(gameEngine->runSteps, 0), 32);
    }
    channel.transmit(reply, SEND_RELIABLE, clock);

    sendServerMessage(record.name + " has connected.");
    for (int32_t i = 0; i < MAX_CLIENTS; ++i)
        if (clientData[i]->active)
            sendPlayerList(i);
    updateLobbyData();
}

void Server::onSteamLobbyCreated(int32_t result, uint64_t createdLobbyId, bool ioFailure)
{
    (void)ioFailure;
    if (state.load() != STATE_CREATING_LOBBY)
        return;
    SteamGameServer* gs = SteamGameServers::gameServer();
    if (result == 1 && gs) {
        lobbyId = createdLobbyId;
        gs->setLobbyData(createdLobbyId, "gameversion", GAME_VERSION_MAJOR);
        gs->setLobbyData(createdLobbyId, "countrycode", userCountryCode());
        gs->setLobbyMemberLimit(createdLobbyId, MAX_CLIENTS);
        gs->setLobbyData(createdLobbyId, "lobbyname", lobbyName);
        int32_t expected = STATE_CREATING_LOBBY;
        state.compare_exchange_strong(expected, STATE_RUNNING);
        return;
    }
    LOG(L_ERROR) << "Server::onSteamLobbyCreated"
                 << " Failed to create a lobby.";
    int32_t expected = STATE_CREATING_LOBBY;
    state.compare_exchange_strong(expected, STATE_FAILED);
}

void Server::updateLobbyData()
{
    SteamGameServer* gs = SteamGameServers::gameServer();
    if (!gs || !usingSteam || !steamLoggedOn.load())
        return;
    const uint64_t lobby = lobbyId.load();
    gs->setLobbyType(lobby, !lobbyOpen ? 0 : (publicLobby ? 2 : 1));
    if (gameEngine->currLevel)
        gs->setLobbyData(lobby, "levelname", gameEngine->currLevel->getLevelName());
    const bool joinable = gameEngine->runStarting && gameEngine->startCampSide;
    gs->setLobbyData(lobby, "joinable", joinable ? "1" : "");
    std::string ids;
    for (const auto& record : clientData)
        if (record && record->active)
            ids += std::to_string(record->steamIDUser) + " ";
    gs->setLobbyData(lobby, "player_ids", ids);
    if (const RoomDatabase* world = gameEngine->customRoomDatabase.get()) {
        gs->setLobbyData(lobby, "custom_world", "1");
        gs->setLobbyData(lobby, "world_name", world->getWorldName());
        gs->setLobbyData(lobby, "world_author", world->getWorldAuthor());
        gs->setLobbyData(lobby, "world_description", world->getWorldDescription());
    } else {
        for (const char* key : { "custom_world", "world_name", "world_author", "world_description" })
            gs->deleteLobbyData(lobby, key);
    }
}
