// Feeds a started server (no sockets, no thread) with two admitted clients whose players stand in a small level
// among replicated things (items, a label, a creature) every client message that reports on a player or asks for
// something: input, hurts, combat events, remote calls, item actions, item event acknowledgements, tree levels
// and entity details. Whatever arrives, the server sends nothing larger than a message, every reply of entity
// details ends with its closing value, and the players' trees stay within their levels and unspent points.
//
// Input: records of a flag byte and a 16-bit little-endian length, then that many bytes (cut at the input's
// end). Flag bit 0: the sending client (slot 0 or 1); bits 1-3: the message type, an index into the table below;
// bit 4: the bytes are a script (below), else they are the payload as it is; bit 5: a game step runs afterwards.
// Script ops: 0 v (8 bits), 1 v v (16 bits), 2 v v v v (32 bits), 3 v (one bit), 4 (the sender's player record
// as its client writes it); an unknown op ends the script.
#include "base/Log.h"
#include "character/Affinity.h"
#include "entity/Entity.h"
#include "game/GameEngine.h"
#include "game/Kinds.h"
#include "items/Item.h"
#include "level/Level.h"
#include "net/Packets.h"
#include "net/Server.h"
#include "net/wire/Message.h"
#include "objects/HoverText.h"
#include "player/Player.h"
#include "player/PlayerSetup.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

void check(bool ok)
{
    if (!ok)
        std::abort();
}

constexpr std::array<int32_t, 8> TYPES { CL_INPUT, CL_PLAYER_HURT, CL_COMBAT_EVENT, CL_RELIABLE_RPC, CL_ITEM_ACTION,
    CL_ACK_USE_ITEM, CL_AFFINITY_LEVEL_UP, CL_REQUEST_ENTITY_DETAILS };

std::vector<uint8_t> buildMessage(
    int32_t type, const uint8_t* bytes, size_t size, bool script, int32_t sequence, Player* player)
{
    Message m(16384);
    m.writeBits(type, 8);
    size_t at = 0;
    auto next = [&]() -> uint32_t { return at < size ? bytes[at++] : 0; };
    if (!script) {
        while (at < size)
            m.writeBits(static_cast<int32_t>(next()), 8);
    }
    while (script && at < size) {
        const uint32_t op = next();
        if (op == 0) {
            m.writeBits(static_cast<int32_t>(next()), 8);
        } else if (op == 1) {
            const uint32_t lo = next();
            m.writeBits(static_cast<int32_t>(lo | (next() << 8)), 16);
        } else if (op == 2) {
            uint32_t v = 0;
            for (int i = 0; i < 4; ++i)
                v |= next() << (8 * i);
            m.writeBits(static_cast<int32_t>(v), 32);
        } else if (op == 3) {
            m.writeBits(static_cast<int32_t>(next() & 1), 1);
        } else if (op == 4 && player) {
            player->serializeClientSide(m, player->x, player->y, player->vx, player->vy, player->getStateBits());
        } else {
            break;
        }
    }
    m.writeBitsAt(0, sequence);
    m.writeBitsAt(32, 0);
    return std::vector<uint8_t>(m.getData(), m.getData() + m.getSize());
}

// An SV_ENTITY_DETAILS reply as its client reads it: true when every record is whole and the closing value ends it.
bool wholeDetails(const uint8_t* data, int32_t size)
{
    Message m(data, size);
    m.readBits(32, true);
    m.readBits(32, true);
    if (m.readBits(8) != SV_ENTITY_DETAILS)
        return true;
    for (;;) {
        const int32_t id = m.readBits(32);
        if (m.overflowed())
            return false;
        if (id == -1)
            return true;
        const int32_t type = m.readBits(16);
        if (type == static_cast<int32_t>(EntityType::ITEM))
            Item::fakeDeserializeDetails(m);
        else if (type == static_cast<int32_t>(EntityType::HOVER_TEXT))
            HoverText::readDetails(m, nullptr);
        else
            return false;
        if (m.overflowed())
            return false;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Log::reportingLevel = L_GAME;
    Message::buildHuffmanTree();
    static const bool registered = [] {
        Entity::initEntityStringIdentifiers();
        registerGameKinds();
        return true;
    }();
    (void)registered;

    Server server(false);
    server.setPacketTap([](int32_t slot, const NetSender&, const uint8_t* bytes, int32_t length, int32_t delivery) {
        check(slot >= -1 && slot < Server::MAX_CLIENTS);
        check(length > 0 && length <= Message::DEFAULT_CAPACITY + 1);
        check(delivery == 1 || delivery == 2);
        // A reply of entity details is one unfragmented message when it is small; a whole one ends well.
        if (delivery == 2 && length < 1400)
            check(wholeDetails(bytes, length));
    });
    server.startInPlace("Fuzz Server");

    std::array<NetSender, 2> senders;
    std::array<int32_t, 2> sequences { 1, 1 };
    for (int i = 0; i < 2; ++i) {
        senders[i].address = i == 0 ? sf::IpAddress::LocalHost : sf::IpAddress(10, 0, 0, 2);
        senders[i].udpPort = static_cast<uint16_t>(5000 + i);
        Message join(64);
        join.writeBits(CL_AUTH_BEGIN, 8);
        join.writeBits(0, 1, true);
        join.writeBitsAt(0, sequences[i]++);
        join.writeBitsAt(32, 0);
        server.handleDatagram(join.getData(), join.getSize(), senders[i], false);
    }

    GameEngine& engine = *server.gameEngine;
    engine.cleanUp();
    engine.players.resize(4);
    engine.currLevel = std::make_unique<Level>(1, 1, 20, 12, 0);
    engine.currLevel->floor = 3;
    engine.currLevel->isServerSide = true;
    engine.currLevel->setEntities(&engine.entities);
    engine.runStarting = false;
    Level& level = *engine.currLevel;

    int32_t nextId = 1;
    const auto replicate = [&](const std::shared_ptr<Entity>& entity) {
        entity->networked = true;
        entity->netId = nextId++;
        server.netIdEntities[entity->netId] = entity;
    };
    std::array<std::shared_ptr<Player>, 2> players;
    for (int i = 0; i < 2; ++i) {
        players[i] = createPlayer(&level, 48.f + 96.f * i, 64.f, CLASS_KNIGHT, 0, static_cast<uint8_t>(i));
        players[i]->isServerSide = true;
        players[i]->affinities.push_back(Affinity::getNewAffinity(AFFINITY_ALCHEMY, 0));
        players[i]->affinityPoints = 3;
        engine.players[static_cast<size_t>(i)] = players[i];
        replicate(players[i]);
    }
    std::vector<std::shared_ptr<Item>> items;
    for (int32_t itemType : { 0, 1, 40 }) {
        auto item = std::make_shared<Item>(nullptr, 200.f + 8.f * itemType, 64.f, itemType, 1);
        std::shared_ptr<Entity> entity = item;
        level.addEntity(entity);
        replicate(entity);
        items.push_back(item);
    }
    {
        std::shared_ptr<Entity> label = std::make_shared<HoverText>(10.f, 10.f, 16.f, 16.f, std::string(300, 'x'));
        level.addEntity(label);
        replicate(label);
    }

    size_t at = 0;
    while (at + 3 <= size) {
        const uint8_t flags = data[at];
        size_t length = data[at + 1] | (static_cast<size_t>(data[at + 2]) << 8);
        at += 3;
        if (length > size - at)
            length = size - at;
        const int who = flags & 1;
        const int32_t type = TYPES[static_cast<size_t>((flags >> 1) & 7)];
        const std::vector<uint8_t> packet
            = buildMessage(type, data + at, length, (flags & 16) != 0, sequences[who]++, players[who].get());
        at += length;
        server.handleDatagram(packet.data(), static_cast<int32_t>(packet.size()), senders[who], false);
        if (flags & 32)
            server.step();

        for (const auto& player : players) {
            for (const auto& tree : player->affinities)
                check(tree->level <= tree->maxLevel);
            check(player->affinityPoints >= 0);
        }
    }

    // The engine's entities and the players hold each other: let them go.
    engine.cleanUp();
    return 0;
}
