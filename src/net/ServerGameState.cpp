// The server's game update: the run's shared state, the replicated entities delta-coded against the snapshot the
// client acknowledged, and the pending item events of every player; with the network ids the entities carry.
#include "base/Log.h"
#include "entity/Entity.h"
#include "entity/Monster.h"
#include "game/GameEngine.h"
#include "game/PlayerMenuEndState.h"
#include "items/Inventory.h"
#include "items/Item.h"
#include "items/NetItemEvent.h"
#include "level/Level.h"
#include "net/Packets.h"
#include "net/EntityListWriter.h"
#include "net/events/NetEvent.h"
#include "net/Server.h"
#include "net/Snapshot.h"
#include "net/wire/Message.h"
#include "player/Player.h"

#include <algorithm>
#include <bit>

namespace {

constexpr int32_t UPDATE_CAPACITY = 16384;
// The channel refuses an unreliable message of Netchan::MAX_MESSAGE_SIZE bytes or more (getSize() counts one byte
// past the last bit), and the message refuses a field when fewer than 32 bits are left: the update's bits end
// here, with room for both.
constexpr int32_t UPDATE_BIT_LIMIT = (Netchan::MAX_MESSAGE_SIZE - 1) * 8 - 40;
// The same for an update that goes in one datagram or two: the channel splits a message of FRAGMENT_SIZE bytes or
// more into pieces of FRAGMENT_SIZE.
constexpr int32_t DATAGRAM_BIT_LIMIT = (Netchan::FRAGMENT_SIZE - 1) * 8 - 40;
constexpr int32_t TWO_DATAGRAMS_BIT_LIMIT = (2 * Netchan::FRAGMENT_SIZE - 1) * 8 - 40;
// Item events an update to a lagging client keeps room for ahead of its entity list.
constexpr size_t LAGGING_ITEM_EVENTS = 8;

// Coded widths at their longest (Huffman mode: the low width mod 8 bits plain, each whole byte one code).
constexpr int32_t codedBits(int32_t width)
{
    return width % 8 + (width / 8) * Message::MAX_CODE_LENGTH;
}
// The item-event section: per slot the presence bit and the count, and per event its record.
constexpr int32_t ITEM_SLOT_BITS = 1 + codedBits(8);
constexpr int32_t ITEM_EVENT_BITS = codedBits(16) + 3 + 2 * codedBits(32);
constexpr int32_t MAX_ITEM_EVENTS = 255;

constexpr int32_t ringIndex(int32_t frame)
{
    return ((frame % ClientData::SNAPSHOT_COUNT) + ClientData::SNAPSHOT_COUNT) % ClientData::SNAPSHOT_COUNT;
}

int32_t netIdOf(const std::shared_ptr<Item>& item)
{
    return item ? item->netId : -1;
}

// Whether the client of `viewer` does nothing with the effect: its own player caused it (the client played it
// when its player acted), or it is a sound at a place or a burst of particles well off the client's screen
// (beyond the distance a sound is heard at). A screen shake and a sound heard everywhere count wherever they are.
bool unusedEffect(const Player& viewer, const NetEvent& event, EntityRelevance place)
{
    if (event.originator != NetEvent::NO_ORIGINATOR && event.originator == viewer.getPlayerIndex())
        return true;
    const bool placedSound = event.kind == NetEvent::KIND_SOUND && event.positional;
    return place == EntityRelevance::FAR && (placedSound || event.kind == NetEvent::KIND_PARTICLES);
}

// How near the entity is to what the client of `viewer` shows. Without a player of its own in the level the
// client sees everything near; its own player is its own; every other player counts as near (the others'
// copies follow each of its states, and the map shows them), exactly.
EntityRelevance relevanceTo(const Player* viewer, const Entity& entity)
{
    if (!viewer || !viewer->level)
        return EntityRelevance::NEAR;
    if (&entity == viewer)
        return EntityRelevance::OWN;
    if (entity.getPlayerIndex() >= 0)
        return EntityRelevance::NEAR;
    const EntityRelevance place = EntityListWriter::relevanceOf(entity.x, entity.y, entity.width, entity.height,
        viewer->x + viewer->width / 2.f, viewer->y + viewer->height / 2.f);
    if (entity.type == EntityType::NET_EVENT) {
        const auto* event = dynamic_cast<const NetEvent*>(&entity);
        if (event && unusedEffect(*viewer, *event, place))
            return EntityRelevance::UNUSED;
    }
    if (place != EntityRelevance::NEAR)
        return place;
    const float viewerX = viewer->x + viewer->width / 2.f;
    const float viewerY = viewer->y + viewer->height / 2.f;
    if (entity.copyPlacesItself())
        return EntityRelevance::SELF_PLACED;
    if (entity.copyCarriedByLink())
        return EntityListWriter::carriedRelevanceOf(entity.x, entity.y, entity.width, entity.height, viewerX, viewerY);
    // A creature's copy moves by itself between states, so its place goes in whole pixels; so does an effect's,
    // which plays where it arrives (nobody sees or hears the fraction of a pixel).
    return entity.isMonster || entity.type == EntityType::NET_EVENT ? EntityRelevance::NEAR_COARSE
                                                                    : EntityRelevance::NEAR;
}

} // namespace

bool Server::addEntityToSnapshot(Snapshot& snapshot, const std::shared_ptr<Entity>& entity)
{
    // Ids are unique, so a snapshot never holds more than it has slots; this only guards the slots.
    if (snapshot.count >= Snapshot::MAX_ENTITIES) {
        LOG(L_DEBUG) << "Exceeded maximum netEntities size.";
        return false;
    }
    // An entity keeps only an id it holds: one that comes back with an id it gave up (which may belong to
    // another entity by now) or with one the server never gave takes a new one.
    if (entity->netId >= 0) {
        const auto held = netIdEntities.find(entity->netId);
        if (held == netIdEntities.end() || held->second != entity)
            entity->netId = -1;
    }
    int32_t id = entity->netId;
    if (id < 0) {
        // The ids below the first one are held for good (never given, never released).
        if (netIdUsed.size() < static_cast<size_t>(FIRST_NET_ID)) {
            netIdUsed.resize(static_cast<size_t>(FIRST_NET_ID), true);
            netIdFreeTimes.resize(static_cast<size_t>(FIRST_NET_ID), 0);
            netIdStateTimes.resize(static_cast<size_t>(FIRST_NET_ID), -1);
        }
        int32_t skippedInUse = 0;
        int32_t skippedFreeTime = 0;
        for (size_t i = FIRST_NET_ID; i < netIdUsed.size(); ++i) {
            if (netIdUsed[i]) {
                ++skippedInUse;
                continue;
            }
            if (clock - netIdFreeTimes[i] > NET_ID_REUSE_DELAY) {
                id = static_cast<int32_t>(i);
                break;
            }
            ++skippedFreeTime;
        }
        if (id < 0 && netIdUsed.size() < static_cast<size_t>(Snapshot::MAX_ENTITIES)) {
            id = static_cast<int32_t>(netIdUsed.size());
            netIdUsed.push_back(true);
            netIdFreeTimes.push_back(0);
            netIdStateTimes.push_back(-1);
        }
        if (id < 0) {
            LOG(L_SERVER) << "Server::addEntityToSnapshot"
                          << " Skipped due to in use: " << skippedInUse
                          << ". Skipped due to free time: " << skippedFreeTime;
            LOG(L_SERVER) << "Server::addEntityToSnapshot"
                          << " Reached end of maximum entities. netIdUsed.size(): " << netIdUsed.size()
                          << ".  Resorting to recently freed netIds.";
            for (size_t i = FIRST_NET_ID; i < netIdUsed.size(); ++i) {
                if (!netIdUsed[i]) {
                    id = static_cast<int32_t>(i);
                    break;
                }
            }
        }
        if (id < 0) {
            LOG(L_ERROR) << "Server::addEntityToSnapshot"
                         << "Failed to find a valid entity netId.";
            return false;
        }
        netIdUsed[static_cast<size_t>(id)] = true;
        netIdStateTimes[static_cast<size_t>(id)] = -1;
    }

    // Each entity is serialised at most once per clock value, however many clients receive it.
    int64_t& stateTime = netIdStateTimes[static_cast<size_t>(id)];
    const EntityState& state = stateTime < clock ? entity->getEntityState() : entity->entityState;
    stateTime = clock;
    EntityState& slot = snapshot.entities[static_cast<size_t>(snapshot.count++)];
    slot = state;
    // The server's snapshots keep no entity alive: nothing reads the link on this side.
    slot.local.reset();
    const auto* monster = entity->isMonster ? dynamic_cast<const Monster*>(entity.get()) : nullptr;
    slot.specialFlags
        = static_cast<uint8_t>((entity->fadesWhenDead ? 1 : 0) | (monster && monster->championLevel > 0 ? 2 : 0));
    slot.number = id;
    entity->netId = id;
    if (snapshot.count > Snapshot::MAX_ENTITIES - 1) {
        LOG(L_DEBUG) << "Exceeded maximum netEntities size.";
    }

    netIdUsed[static_cast<size_t>(id)] = true;
    netIdFreeTimes[static_cast<size_t>(id)] = 0;
    netIdEntities[id] = entity;
    return true;
}

void Server::sendGameState(uint8_t client, bool headerOnly)
{
    if (!gameEngine->currLevel) {
        LOG(L_ERROR) << "Server::sendGameState"
                     << ": cannot send the game state without a Level!";
        return;
    }
    if (client >= clientData.size() || !clientData[client]) {
        LOG(L_ERROR) << "Server::sendGameState"
                     << ": clientIndex out of bounds. clientIndex=" << static_cast<int>(client)
                     << " clientData.size=" << clientData.size();
        return;
    }
    ClientData& record = *clientData[client];
    GameEngine& engine = *gameEngine;
    Level& level = *engine.currLevel;

    // A message still going out in pieces takes its sequence number when its last piece leaves: it leaves first,
    // so that this update's frame is the number it is sent with.
    while (record.netchan.unsentFragments)
        record.netchan.transmitNextFragment();

    const int32_t frame = record.netchan.outgoingSequence;
    const int32_t toIndex = ringIndex(frame);
    if (static_cast<size_t>(toIndex) >= record.snapshots.size()) {
        LOG(L_ERROR) << "Server::sendGameState"
                     << ": iToSnapshot out of bounds. iToSnapshot=" << toIndex << " outgoingSequence=" << frame
                     << " clientSnapshots.size=" << record.snapshots.size();
        return;
    }
    Snapshot& snap = record.snapshots[static_cast<size_t>(toIndex)];
    snap.frame = frame;
    snap.floor = level.floor;
    snap.count = 0;
    snap.serverTime = clock;
    snap.valid = true;

    // The base: the snapshot the client acknowledged. The acknowledgement comes from the client: a frame that
    // was never sent to it (its slot unused, a frame at or after this one, or one too far back for the 8-bit
    // distance) is no base.
    const Snapshot* base = nullptr;
    int32_t deltaNum = 0;
    if (record.ackedSnapshot != 0) {
        const int32_t fromIndex = ringIndex(record.ackedSnapshot);
        if (static_cast<size_t>(fromIndex) >= record.snapshots.size()) {
            LOG(L_ERROR) << "Server::sendGameState"
                         << ": iFromSnapshot out of bounds. iFromSnapshot=" << fromIndex
                         << " c->deltaMessage=" << record.ackedSnapshot << " c->snapshots=" << record.snapshots.size();
            return;
        }
        const Snapshot& candidate = record.snapshots[static_cast<size_t>(fromIndex)];
        const int64_t distance = static_cast<int64_t>(frame) - candidate.frame;
        if (&candidate != &snap && distance > 0 && distance <= 255) {
            base = &candidate;
            deltaNum = static_cast<int32_t>(distance);
            if (deltaNum > ClientData::SNAPSHOT_COUNT - 1) {
                LOG(L_SERVER) << "deltaNum is > 31.";
            }
        }
    }

    if (!base && !headerOnly) {
        // Frames of an earlier connection (above this one's) hold nothing back.
        const int32_t sinceFull = frame - record.lastFullUpdateFrame;
        if (record.lastFullUpdateFrame > 0 && sinceFull >= 0 && sinceFull < FULL_UPDATE_INTERVAL) {
            ++record.netchan.outgoingSequence;
            return;
        }
        LOG(L_SERVER) << "Sending client " << static_cast<int>(client) << " a full update. (" << frame << ")";
        record.lastFullUpdateFrame = frame;
    }

    Message message(UPDATE_CAPACITY);
    message.writeBits(SV_GAME_UPDATE, 8);
    message.writeBits(deltaNum, 8);
    message.writeUint64(static_cast<uint64_t>(clock));
    message.writeBits(headerOnly ? 1 : 0, 1);
    const bool playing = !engine.runStarting && !engine.inIntermission;
    message.writeBits(playing ? 1 : 0, 1);
    message.writeBits(engine.inIntermission ? 1 : 0, 1);
    // Out of play the side of the start camp the party stands on: the server moves the party, its clients follow.
    if (!playing)
        message.writeBits(engine.runStarting && !engine.startCampSide ? 1 : 0, 1);
    if (playing) {
        const bool risingWater = level.levelType == 5;
        message.writeBits(risingWater ? 1 : 0, 1);
        if (risingWater) {
            message.writeBits(level.risingWaterTriggered ? 1 : 0, 1);
            message.writeBits(static_cast<int32_t>(std::bit_cast<uint32_t>(level.waterLine)), 32);
        }
    }
    const bool runEnded = engine.victoryRecorded;
    const bool runLost = engine.gameOver;
    message.writeBits(engine.fadeOut ? 1 : 0, 1);
    message.writeBits(runEnded ? 1 : 0, 1);
    message.writeBits(level.goodEnding ? 1 : 0, 1);
    message.writeBits(runLost ? 1 : 0, 1);
    if (runEnded || runLost) {
        for (size_t i = 0; i < engine.playerMenus.size(); ++i) {
            const PlayerMenu* menu = engine.playerMenus[i].get();
            message.writeBits(menu && playerMenuEndState(*menu) == 4 ? 1 : 0, 1);
            if (runEnded)
                continue;
            const Player* player = i < engine.players.size() ? engine.players[i].get() : nullptr;
            message.writeBits(player ? 1 : 0, 1);
            if (player) {
                message.writeBits(player->lastDamageSourceType, 8);
                message.writeBits(player->lastDamageType, 8);
            }
        }
        message.writeBits(engine.score, 32);
    }
    message.writeBits(level.activeBosses.empty() ? 0 : 1, 1);
    message.writeBits(std::clamp(engine.gold, 0, 65535), 16);
    message.writeBits(engine.experience, 8);
    message.writeBits(record.player ? record.player->experienceLevel : 0, 8);
    message.writeBits(static_cast<std::uint8_t>(level.cutscene.scene), 8);

    if (!headerOnly) {
        // Every networked entity of the engine gets an id and its state; ids of entities that are gone are
        // released.
        std::vector<bool> added(static_cast<size_t>(Snapshot::MAX_ENTITIES), false);
        std::vector<EntityRelevance> relevance(static_cast<size_t>(Snapshot::MAX_ENTITIES), EntityRelevance::NEAR);
        const Player* viewer = record.player.get();
        for (const std::shared_ptr<Entity>& entity : engine.entities) {
            if (!entity || !entity->networked)
                continue;
            if (!addEntityToSnapshot(snap, entity))
                break;
            added[static_cast<size_t>(entity->netId)] = true;
            relevance[static_cast<size_t>(entity->netId)] = relevanceTo(viewer, *entity);
        }
        for (auto it = netIdEntities.begin(); it != netIdEntities.end();) {
            if (added[static_cast<size_t>(it->first)]) {
                ++it;
                continue;
            }
            netIdUsed[static_cast<size_t>(it->first)] = false;
            netIdFreeTimes[static_cast<size_t>(it->first)] = clock;
            it = netIdEntities.erase(it);
        }
        const auto first = snap.entities.begin();
        const auto last = first + snap.count;
        std::sort(first, last, [](const EntityState& a, const EntityState& b) { return a.number < b.number; });
        // An entity listed twice is sent once.
        snap.count = static_cast<int32_t>(std::unique(first, last, [](const EntityState& a, const EntityState& b) {
            return a.number == b.number;
        }) - first);

        // The records the client needs against its base, near entities first; what does not fit waits for the
        // next update (the item-event section keeps its presence bits and counts).
        // A client whose connection lags (BAD or TERRIBLE) gets a full update in one datagram and every other
        // update in at most two; what does not fit follows, the most urgent first. A fragmented update is lost
        // with any one of its pieces, and such a client is sent one piece on each pass it is served: a full
        // update in four pieces came through about one time in four, every 30 frames (six seconds at its pace)
        // while the client stood still, and a large update took a second or more to go out, its acknowledgement
        // later still, so that every arrival in it was written whole again meanwhile. One datagram for the rest
        // held back more of the near changes than such a client is sent in a second.
        const bool lagging = record.connectionState != ClientData::CONNECTION_GOOD;
        const int32_t bitLimit = !lagging ? UPDATE_BIT_LIMIT : base ? TWO_DATAGRAMS_BIT_LIMIT : DATAGRAM_BIT_LIMIT;
        // In updates that small the entity list could fill every one while a fight goes on: the item events
        // pending for the players (an item picked up, put on or used) keep room for a few of theirs ahead of it.
        int32_t itemEventRoom = 0;
        if (lagging) {
            size_t pending = 0;
            for (const std::shared_ptr<Player>& player : engine.players)
                pending += player ? std::min<size_t>(player->inventory.netItemEvents.size(), MAX_ITEM_EVENTS) : 0;
            itemEventRoom = ITEM_EVENT_BITS * static_cast<int32_t>(std::min<size_t>(pending, LAGGING_ITEM_EVENTS));
        }
        const int32_t listLimit
            = bitLimit - ITEM_SLOT_BITS * static_cast<int32_t>(engine.players.size()) - itemEventRoom;
        record.entityList.limitEffectSends(lagging);
        const EntityListWriter::Result written
            = record.entityList.write(message, base, snap, frame, relevance, listLimit);
        if (written.leftOut > 0) {
            LOG(L_SERVER) << "Server::sendGameState"
                          << ": the update to client " << static_cast<int>(client) << " is full; "
                          << written.leftOut << " entities wait for the next one.";
        }

        writeItemEvents(client, message, bitLimit);
    }

    if (!headerOnly)
        ++(base ? record.deltaUpdatesSent : record.fullUpdatesSent);
    record.updateBytesSent += message.getSize();
    record.largestUpdateBytes = std::max(record.largestUpdateBytes, message.getSize());
    record.netchan.transmit(message, SEND_UNRELIABLE, clock);
    sendPlayerEvents(client);
}

void Server::writeItemEvents(uint8_t client, Message& message, int32_t bitLimit)
{
    const std::vector<std::shared_ptr<Player>>& players = gameEngine->players;
    for (size_t slot = 0; slot < players.size(); ++slot) {
        const Player* player = players[slot].get();
        message.writeBits(player ? 1 : 0, 1);
        if (!player)
            continue;
        const std::vector<NetItemEvent>& events = player->inventory.netItemEvents;
        // Room for this slot's count and the presence bit and count of every slot after it.
        const int32_t room = bitLimit - message.getBitCursor() - codedBits(8)
            - ITEM_SLOT_BITS * static_cast<int32_t>(players.size() - slot - 1);
        const int32_t fits = std::max(0, room / ITEM_EVENT_BITS);
        const int32_t pending = static_cast<int32_t>(std::min<size_t>(events.size(), MAX_ITEM_EVENTS));
        const int32_t count = std::min(pending, fits);
        message.writeBits(count, 8);
        if (count < pending) {
            LOG(L_SERVER) << "Server::writeItemEvents"
                          << ": " << pending - count << " netItemEvents for player " << slot
                          << " wait for the next update.";
        }
        if (count > 0) {
            LOG(L_SERVER) << "Sending " << count << " netItemEvents for player " << slot << " to player "
                          << static_cast<int>(client);
        }
        for (int32_t i = 0; i < count; ++i) {
            const NetItemEvent& event = events[static_cast<size_t>(i)];
            LOG(L_SERVER) << "\tItem Event Id:" << event.id;
            message.writeBits(event.id, 16);
            message.writeBits(event.equipped ? 1 : 0, 1);
            message.writeBits(event.unequipped ? 1 : 0, 1);
            message.writeBits(event.suppressUse ? 1 : 0, 1);
            message.writeBits(netIdOf(event.item), 32);
            message.writeBits(netIdOf(event.targetItem), 32);
        }
    }
}
