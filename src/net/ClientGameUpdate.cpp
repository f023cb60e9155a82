/*
 * Reads one server game update and brings the client's game in line with it. The message is
 * consumed in wire order: a header of world state, then entity states coded as differences from an
 * earlier snapshot, then item events for each player slot. Header values are applied first, and
 * several checks can end the work there, before the entity list is touched. A parsed snapshot goes
 * into a ring indexed by message number, because later updates name it as their base. Applying it
 * marks each entity it updates or creates, and the sweep that follows removes networked entities
 * without a mark and gathers detail requests.
 */
#include "net/ClientConnection.h"

#include "base/Log.h"
#include "entity/Entity.h"
#include "entity/Monster.h"
#include "game/GameEngine.h"
#include "game/PlayerMenuNet.h"
#include "items/Inventory.h"
#include "items/Item.h"
#include "level/Level.h"
#include "net/Packets.h"
#include "net/Snapshot.h"
#include "net/wire/Message.h"
#include "objects/HoverText.h"
#include "player/Player.h"
#include "player/PlayerSetup.h"
#include "resources/ResourceManager.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <set>
#include <utility>
#include <vector>

namespace {

// The most bits one byte takes in the message's Huffman mode.
int32_t longestByteCode()
{
    // Worked out on the first call and kept afterwards, since the loop asks for all 256 code
    // lengths. The search starts at 8, so the result is never below the plain size of a byte.
    static const int32_t longest = [] {
        int32_t bits = 8;
        for (int32_t byte = 0; byte < 256; ++byte)
            bits = std::max(bits, Message::huffmanCodeLength(static_cast<uint8_t>(byte)));
        return bits;
    }();
    return longest;
}

} // namespace

void ClientConnection::resetSnapshots()
{
    // lastSnapshot points into the ring, so it must not outlive the contents cleared below.
    lastSnapshot = nullptr;
    lastReceivedSnapshot = 0;
    for (Snapshot& snapshot : snapshots)
        snapshot.clear();
}

void ClientConnection::handleGameUpdate(Message& message)
{
    // How many messages back the base snapshot lies, from 1 to 255; 0 means the entity list stands
    // on its own.
    const int32_t deltaNum = message.readBits(8);
    if (deltaNum == 0) {
        LOG(L_CLIENT) << "Just received a full update from server. Processing...";
    }
    const int64_t updateServerTime = static_cast<int64_t>(message.readUint64());
    const bool headerOnly = message.readBits(1) != 0;
    const bool playing = message.readBits(1) != 0;
    const bool intermission = message.readBits(1) != 0;
    // The short circuit is part of the wire format: while the server is playing, this bit is not
    // in the message and must not be read. Reading it anyway would shift every later field by one
    // bit.
    const bool campFarSide = !playing && message.readBits(1) != 0;
    bool risingWater = false;
    bool waterStopped = false;
    int32_t waterLine = 0;
    // The water fields are nested the same way: one bit outside play or in an intermission is none
    // at all, and the stop bit and the 32-bit line follow only when the first bit is set.
    if (playing && !intermission) {
        risingWater = message.readBits(1) != 0;
        if (risingWater) {
            waterStopped = message.readBits(1) != 0;
            waterLine = message.readBits(32);
        }
    }
    const bool fadeOut = message.readBits(1) != 0;
    const bool runEnded = message.readBits(1) != 0;
    const bool levelFlag = message.readBits(1) != 0;
    const bool runLost = message.readBits(1) != 0;

    // The end-of-run slots: each slot's continue bit (and, for a lost run, the record of what felled it).
    struct SlotEnd {
        bool continues = false;
        bool hasRecord = false;
        int32_t sourceType = 0;
        int32_t damageType = 0;
    };
    std::vector<SlotEnd> slotEnds;
    int32_t score = 0;
    if (runEnded || runLost) {
        // The slot count is not sent, so this side's player list decides how many bits are read
        // and has to match what the server wrote. With 4 slots, an ended run takes 4 bits here; a
        // lost run in which every slot has a record takes 4 * (1 + 1 + 8 + 8) = 72.
        slotEnds.resize(engine.players.size());
        for (SlotEnd& slot : slotEnds) {
            slot.continues = message.readBits(1) != 0;
            // runEnded takes precedence: if both flags are set, the message is read as holding no
            // records.
            if (!runEnded) {
                slot.hasRecord = message.readBits(1) != 0;
                if (slot.hasRecord) {
                    slot.sourceType = message.readBits(8);
                    slot.damageType = message.readBits(8);
                }
            }
        }
        score = message.readBits(32);
    }
    const bool bossFlag = message.readBits(1) != 0;
    const int32_t gold = message.readBits(16);
    const int32_t partyExperience = message.readBits(8);
    const int32_t playerLevel = message.readBits(8);
    const int32_t scene = message.readBits(8);
    // Up to here only locals were written, so a header cut short leaves the game as it was.
    if (endedEarly(message, "an SV_GAME_UPDATE header"))
        return;

    // From here the header takes effect, even if the entity list is later skipped or discarded.
    serverTime = updateServerTime;
    Level* level = engine.currLevel.get();
    if (level != nullptr && risingWater) {
        // The line travels as the bits of a float; one that is no number keeps the level's own.
        const float line = std::bit_cast<float>(static_cast<uint32_t>(waterLine));
        if (std::isfinite(line))
            level->waterLine = line;
        // The flood the server's level started runs on this level too: the water's colour in the boss fight, and
        // the tower's serpent (its reveal and its music), read the level's mark. It is never cleared on a floor.
        if (waterStopped)
            level->risingWaterTriggered = true;
    }
    if (runEnded || runLost) {
        for (size_t slot = 0; slot < slotEnds.size(); ++slot) {
            if (slot == myPlayerIndex)
                continue;
            // The others' menus show where each of them is on the end-of-run screens.
            if (!fadeOut && slot < engine.playerMenus.size() && engine.playerMenus[slot])
                showRemoteContinueState(*engine.playerMenus[slot], slotEnds[slot].continues);
            // slotEnds was sized from engine.players, so slot is an index into that list too. The
            // menus are a separate list, which is why they have their own bounds test above.
            if (!runEnded && slotEnds[slot].hasRecord && engine.players[slot]) {
                engine.players[slot]->lastDamageSourceType = slotEnds[slot].sourceType;
                engine.players[slot]->lastDamageType = slotEnds[slot].damageType;
            }
        }
        engine.score = score;
        if (runEnded && level != nullptr) {
            ResourceManager::setSoundVolumeScale(0.0f);
            // The level takes the server's end-of-run flag: whether the run ended well.
            level->goodEnding = levelFlag;
            runEndFlagSet = true;
        }
    }
    engine.experience = partyExperience;
    // Only a rise counts as collected: going from 50 to 80 adds 30, while going from 80 to 60 adds
    // nothing. The gold itself follows the server in both directions, so the comparison has to
    // come before it is overwritten.
    if (engine.gold < gold)
        engine.goldCollected += gold - engine.gold;
    engine.gold = gold;
    if (level != nullptr) {
        // The scene the server plays starts here too and runs on this side's level step; a NONE received does
        // not stop a running scene (it ends on its own step). The byte is outside input: a number outside the
        // scene table is refused.
        if (scene < 0 || scene >= Cutscene::SCENE_COUNT) {
            LOG(L_ERROR) << "ClientConnection::handleGameUpdate"
                         << ": scene not implemented! scene=" << scene;
        } else {
            serverScene = scene;
            const auto received = static_cast<Cutscene::Scene>(scene);
            // The server repeats its scene in each header, so a scene that already runs here is
            // left alone; triggering it again would start it over with every update.
            if (received != Cutscene::Scene::NONE && received != level->cutscene.scene)
                level->cutscene.trigger(received);
        }
        level->bossFightActiveRemote = bossFlag;
    }

    // The stage check: entities are applied only while the client's game is in the server's stage.
    if (!playing) {
        serverNotPlaying = true;
        serverInStartStage = !intermission;
        // Outside play the server is either in the intermission or in the start camp, and the
        // client must be in the same one. For example, playing=false with intermission=false is a
        // mismatch unless engine.runStarting is set.
        stageMismatch = intermission ? !engine.inIntermission : !engine.runStarting;
    } else {
        serverNotPlaying = false;
        serverInStartStage = false;
        stageMismatch = engine.runStarting || engine.inIntermission;
    }
    // On a mismatch the clock, gold, score and scene above have been taken, but level-ups, fades,
    // entities and item events are left out. lastReceivedSnapshot keeps its old value, as this
    // update's snapshot was never stored.
    if (stageMismatch)
        return;
    // The party changed sides of the start camp on the server: this game follows with its own players.
    if (!playing && engine.runStarting && engine.currLevel && !engine.fadeOut
        && campFarSide == engine.startCampSide) {
        // startCampSide has the opposite sense to campFarSide: it is true on the start side. Equal
        // values therefore mean that the two games are on different sides.
        LOG(L_CLIENT) << "Client: the party goes to the " << (campFarSide ? "far" : "start") << " side of the camp.";
        engine.switchCampSide();
    }

    // The level only goes up here: a player at 3 with the server at 5 gets levelUp(2), and a lower
    // number from the server is ignored.
    if (myPlayer && myPlayer->experienceLevel < playerLevel) {
        LOG(L_CLIENT) << "Leveling up, because myPlayer->experienceLevel < server playerLevel. "
                      << myPlayer->experienceLevel << " < " << playerLevel;
        myPlayer->levelUp(playerLevel - myPlayer->experienceLevel);
        engine.partyLevel = playerLevel;
    }
    if (fadeOut && !engine.fadeOut) {
        LOG(L_CLIENT) << " Server fadeOut=true, setting Client fadeOut=true.";
        // The players (and what they hold) leave play; the fade starts from 0.
        engine.transitionLevel();
    }
    // The engine's own end-of-run marks, which a new game clears: each run's end is recorded once, and the
    // game-over screen shows from its start.
    if (runEnded && !engine.victoryRecorded) {
        engine.victoryRecorded = true;
        engine.recordGameStats(false, true);
    } else if (runLost && !engine.gameOver) {
        engine.gameOver = true;
        engine.recordGameStats(true, false);
    }
    // A header-only update ends here, without a snapshot or item events, so the entities keep
    // their present state and the sweep does not take them for vanished.
    if (headerOnly)
        return;

    // The ring gets its size once. Resizing it later could move the entries and leave lastSnapshot
    // pointing at freed memory.
    if (snapshots.size() != SNAPSHOT_RING)
        snapshots.resize(SNAPSHOT_RING);
    const int32_t messageNum = netchan->incomingSequence;
    const Snapshot* base = nullptr;
    int32_t baseNum = -1;
    if (deltaNum == 0) {
        LOG(L_CLIENT) << "(deltaNum=" << deltaNum << ") <= 0. newSnap.messageNum == " << messageNum;
    } else {
        // Message 1000 with a deltaNum of 3 builds on snapshot 997. The mask picks its ring entry
        // and equals a remainder only while SNAPSHOT_RING is a power of two.
        baseNum = messageNum - deltaNum;
        const Snapshot& candidate = snapshots[static_cast<size_t>(baseNum & (SNAPSHOT_RING - 1))];
        if (!candidate.valid) {
            LOG(L_ERROR) << "(" << messageNum << ") Delta from invalid frame (not supposed to happen) delta: "
                         << baseNum;
        } else if (candidate.frame != baseNum) {
            // Numbers that lie a whole ring apart share an entry, so a valid entry may already
            // hold a newer snapshot. Its stored frame number tells the two apart.
            LOG(L_CLIENT) << "(" << messageNum << ") Delta frame too old.";
        } else {
            base = &candidate;
        }
        if (base == nullptr) {
            // Differences cannot be decoded without their base, so the rest of the message is
            // dropped, item events included. The number returns to 0, the value resetSnapshots
            // gives it.
            lastReceivedSnapshot = 0;
            LOG(L_CLIENT) << "(" << messageNum << ") Discarding invalid snapshot (early).";
            return;
        }
    }

    // Parsed into a local, so a list that fails halfway changes neither the ring nor lastSnapshot.
    Snapshot update;
    update.valid = true;
    update.serverTime = updateServerTime;
    if (!parseEntities(message, base, update)) {
        LOG(L_ERROR) << "Error parsing entities. Discarding snapshot.";
        return;
    }
    if (!update.valid) {
        LOG(L_CLIENT) << "(" << messageNum << ") Discarding invalid snapshot (after parse).";
        return;
    }

    lastReceivedSnapshot = messageNum;
    if (lastSnapshot != nullptr) {
        // The numbers skipped since the last stored snapshot no longer name what their ring entries hold.
        const int32_t from = std::max(lastSnapshot->frame + 1, messageNum - (SNAPSHOT_RING - 1));
        // With 100 stored last and 103 arriving, the entries of 101 and 102 are made invalid.
        // After a long gap the lower bound keeps this to SNAPSHOT_RING - 1 entries, once around
        // the ring without this message's own entry.
        for (int32_t skipped = from; skipped < messageNum; ++skipped)
            snapshots[static_cast<size_t>(skipped & (SNAPSHOT_RING - 1))].valid = false;
    }
    update.frame = messageNum;
    update.deltaFrame = baseNum;
    Snapshot& stored = snapshots[static_cast<size_t>(messageNum & (SNAPSHOT_RING - 1))];
    // The move waits until parsing is done because base points into the same ring and may be this
    // very entry, when the delta reaches back exactly one ring length.
    stored = std::move(update);
    lastSnapshot = &stored;

    // The order matters: applying sets the receivedUpdate marks, the sweep removes what has none
    // and clears the rest, and item events come last so that they look up items after this
    // update's changes.
    applySnapshot(stored, messageNum);
    std::vector<std::pair<int32_t, int32_t>> requests = removeAndCollectRequests(messageNum);

    if (!parseItemEvents(message)) {
        LOG(L_ERROR) << "Error parsing item events.";
        return;
    }
    sendDetailRequests(requests);
    engine.gameUpdateReceived = true;
}

void ClientConnection::applySnapshot(const Snapshot& snapshot, int32_t messageNum)
{
    // The mark set here keeps the sweep of the same update from removing a new entity at once.
    // When the factory refuses a state nothing is filed, so the next snapshot holding that number
    // tries again.
    const auto create = [&](const EntityState& state) {
        std::shared_ptr<Entity> made = createNewNetworkedEntity(state);
        if (made) {
            made->netId = state.number;
            netEntities[state.number] = made;
            made->receivedUpdate = true;
        }
        return made;
    };
    for (int32_t i = 0; i < snapshot.count; ++i) {
        const EntityState& state = snapshot.entities[static_cast<size_t>(i)];
        const auto found = netEntities.find(state.number);
        if (found == netEntities.end()) {
            if (state.number == Snapshot::END_OF_LIST) {
                LOG(L_ERROR) << "(" << messageNum << ") Deletion bit set for completely new entity.";
            }
            create(state);
            continue;
        }
        const std::shared_ptr<Entity> entity = found->second;
        if (!entity) {
            netEntities.erase(found);
            create(state);
            continue;
        }
        if (static_cast<int32_t>(entity->type) != state.type) {
            const int32_t oldType = static_cast<int32_t>(entity->type);
            // The old copy gets no mark in this pass and is left to the sweep, which also erases
            // the map entry under the swept entity's id. Without the -1 it would erase the
            // replacement that create files under the same number.
            entity->netId = -1;
            LOG(L_DEBUG) << "Client: net id " << state.number << " changes kind";
            netEntities.erase(found);
            create(state);
            LOG(L_ERROR) << "(" << messageNum << ") Mismatched entity type. net[" << i << "] " << state.number
                         << " , Expected " << entityTypeIdentifier(state.type) << " but found "
                         << entityTypeIdentifier(oldType) << oldType;
            continue;
        }
        // An entity that has left its level only loses its map entry. If the next snapshot still
        // lists the number, it is made anew as an unknown one.
        if (entity->level == nullptr) {
            netEntities.erase(found);
            continue;
        }
        entity->setEntityState(state);
        entity->receivedUpdate = true;
    }
}

std::vector<std::pair<int32_t, int32_t>> ClientConnection::removeAndCollectRequests(int32_t messageNum)
{
    std::vector<std::pair<int32_t, int32_t>> requests;
    // The loop walks a copy, so the removals it calls may change engine.entities without upsetting
    // the index or the references.
    const GameEngine::EntityList entities = engine.entities;
    for (size_t i = 0; i < entities.size(); ++i) {
        const std::shared_ptr<Entity>& entity = entities[i];
        if (!entity) {
            LOG(L_ERROR) << "Client::handleGameUpdate"
                         << ": gameEngine.entities[" << i << "] is null.";
            continue;
        }
        if (!entity->networked)
            continue;
        if (entity->receivedUpdate) {
            // The mark is used up here; the next snapshot has to set it again for the entity to
            // stay.
            entity->receivedUpdate = false;
            // Details are asked only of the server's entities: one without a network id is this machine's own
            // (the button prompt over a player's head).
            if (entity->netId < 0)
                continue;
            if (auto* label = dynamic_cast<HoverText*>(entity.get())) {
                if (label->takeDetailsRequest(networkTime))
                    requests.emplace_back(static_cast<int32_t>(entity->type), entity->netId);
            } else if (auto* item = dynamic_cast<Item*>(entity.get())) {
                // The time is clamped at 0 because a negative value would turn into a huge one as
                // an unsigned number.
                if (item->shouldRequestDetails(static_cast<uint64_t>(std::max<int64_t>(networkTime, 0))))
                    requests.emplace_back(static_cast<int32_t>(entity->type), entity->netId);
            }
            continue;
        }
        removeVanished(entity, messageNum);
        // Numbers the update deletes by name count as seen in parseEntities, so they are still
        // filed at this point and are erased here.
        const auto filed = netEntities.find(entity->netId);
        if (entity->netId >= 0 && filed != netEntities.end()) {
            LOG(L_CLIENT) << "Client::handleGameUpdate"
                          << ":Erased netId: " << entity->netId << " (" << entity->getName() << ") from netEntities.";
            netEntities.erase(filed);
        }
    }
    return requests;
}

// Decides by kind how an entity the server no longer lists goes away. Players leave their slot
// only while the customize stage is open, held items go through their holder's inventory, and
// other entities are marked dead unless they are controlled locally.
void ClientConnection::removeVanished(const std::shared_ptr<Entity>& entity, int32_t messageNum)
{
    if (auto player = std::dynamic_pointer_cast<Player>(entity)) {
        const bool stageOpen = engine.playerCustomizeMenu && engine.playerCustomizeMenu->isStageOpen();
        const size_t slot = player->playerIndex;
        const bool filed = slot < engine.players.size() && engine.players[slot] == player;
        // A copy that a newer one of its slot has replaced is nobody's: the server gives the party new ids on
        // every floor, and the copy the level change kept stands where the party was, with what it held.
        if (!filed && player != myPlayer) {
            player->dead = true;
            player->removeWhenDead = true;
            return;
        }
        if (player == myPlayer) {
            if (stageOpen) {
                LOG(L_CLIENT) << "(" << messageNum << ") removing myPlayer.";
            } else {
                LOG(L_CLIENT) << "Not removing myPlayer, but still setting it to nullptr.";
            }
            // The reference is dropped in either case. With the stage closed, the player object
            // itself stays alive and keeps its slot, because the block below is skipped.
            myPlayer.reset();
        }
        if (stageOpen && filed) {
            engine.players[slot] = nullptr;
            engine.attachPlayerMenu(static_cast<unsigned>(slot));
            player->dead = true;
            player->removeWhenDead = true;
            initAllPlayersBaseStats(engine.players);
        }
        return;
    }
    if (auto item = std::dynamic_pointer_cast<Item>(entity)) {
        if (!item->isHeldBySomebody() || item->itemType == Item::GOLD_ITEM_TYPE) {
            item->dead = true;
            item->removeWhenDead = true;
            return;
        }
        // The owner link is weak, so the holder may be gone although the item still counts as
        // held. Such an item is only logged and left as it is.
        const std::shared_ptr<Entity> holder = item->owner.lock();
        if (!holder) {
            LOG(L_CLIENT) << "Client::handleGameUpdate"
                          << ": Item is picked up, but has no holder!";
            return;
        }
        for (const std::shared_ptr<Player>& player : engine.players) {
            if (player && player == holder) {
                LOG(L_CLIENT) << "Client::handleGameUpdate"
                              << ": Destroying item: " << item->netId << " " << item->getDisplayName();
                // The inventory destroys its own item. A holder that is not in the party list has
                // no inventory to go through here, so its item gets the plain dead marks below.
                player->inventory.destroyItem(item);
                return;
            }
        }
        LOG(L_CLIENT) << "Client::handleGameUpdate"
                      << ": Tried to destroy an item, but its holder no longer exists";
        item->dead = true;
        item->removeWhenDead = true;
        return;
    }
    if (!entity->locallyControlled) {
        entity->dead = true;
        // A monster spawned during play plays its death and removes itself afterwards.
        const auto* monster = dynamic_cast<const Monster*>(entity.get());
        // For monsters made from a server state, fadesWhenDead comes from the lowest bit of
        // specialFlags in createNewNetworkedEntity.
        if (monster == nullptr || !entity->fadesWhenDead)
            entity->removeWhenDead = true;
    }
}

void ClientConnection::sendDetailRequests(std::vector<std::pair<int32_t, int32_t>>& requests)
{
    if (requests.empty())
        return;
    // Every field is written in the message's Huffman mode, so a byte may take more than 8 bits: the message
    // takes as many requests as fit at the longest codes (six bytes each, after the type and the count). The
    // others are asked again with the next update.
    Message message(Netchan::MAX_MESSAGE_SIZE);
    const int32_t longest = longestByteCode();
    // Three bytes are set aside for the type and the count, plus 8 spare bits. With a longest code
    // of 11 bits and 8000 bits free, room is 8000 - 33 - 8 = 7959, and at 66 bits a request 120
    // fit. The clamp to 0 below keeps a negative room from becoming a huge size_t.
    const int32_t room = message.getMaxBits() - message.getBitCursor() - 3 * longest - 8;
    const size_t fitting = std::min(requests.size(), static_cast<size_t>(std::max(room / (6 * longest), 0)));
    // The requests left out were already noted as asked when they were collected, so that note is
    // taken back.
    for (size_t i = fitting; i < requests.size(); ++i)
        forgetDetailRequest(requests[i].second);
    message.writeBits(CL_REQUEST_ENTITY_DETAILS, 8);
    message.writeBits(static_cast<int32_t>(fitting), 16);
    for (size_t i = 0; i < fitting; ++i) {
        const auto& [type, netId] = requests[i];
        message.writeBits(type, 16);
        message.writeBits(netId, 32);
        LOG(L_CLIENT) << "Requesting details for " << entityTypeIdentifier(type) << " #" << i << " netId " << netId;
    }
    netchan->transmit(message, SEND_RELIABLE, networkTime);
}

// Puts the request time back to 0, so that the entity can be asked about again. An id that is no
// longer filed, or filed with a null entity, is ignored.
void ClientConnection::forgetDetailRequest(int32_t netId)
{
    const auto found = netEntities.find(netId);
    if (found == netEntities.end() || !found->second)
        return;
    if (auto* label = dynamic_cast<HoverText*>(found->second.get()))
        label->detailsRequestTime = 0;
    else if (auto* item = dynamic_cast<Item*>(found->second.get()))
        item->detailsRequestTime = 0;
}

// Merges two lists sorted by entity number, the base snapshot and the changes in the message. With
// base 3, 5, 9 and a message naming 5 and 7, 3 is copied, 5 is read as a change to its base state,
// 7 is read without a base and 9 is copied. Returns false when the message ends early or the
// snapshot is full.
bool ClientConnection::parseEntities(Message& message, const Snapshot* base, Snapshot& update)
{
    // Stands for the end of the base list, or for no base at all. It has to lie above every entity
    // number, so that the merge never tries to copy past the end.
    constexpr int32_t NONE = 99999;
    update.count = 0;
    int32_t oldIndex = 0;
    const auto baseNumber = [&](int32_t index) {
        return base != nullptr && index < base->count ? base->entities[static_cast<size_t>(index)].number : NONE;
    };
    int32_t oldNum = baseNumber(0);
    std::set<int32_t> seen;
    // Hands out the next free entry without taking it; only raising update.count does that. A
    // deleted entity's entry is therefore simply written over by the next one.
    const auto nextSlot = [&]() -> EntityState* {
        if (update.count >= static_cast<int32_t>(update.entities.size()))
            return nullptr;
        return &update.entities[static_cast<size_t>(update.count)];
    };
    // May be called only while oldNum is a real number, which guarantees that base is set and
    // oldIndex lies inside it. Both loops that use it test oldNum first.
    const auto copyBase = [&]() -> bool {
        EntityState* slot = nextSlot();
        if (slot == nullptr)
            return false;
        *slot = base->entities[static_cast<size_t>(oldIndex)];
        if (slot->number != Snapshot::END_OF_LIST)
            ++update.count;
        ++oldIndex;
        oldNum = baseNumber(oldIndex);
        return true;
    };

    int32_t newNum = message.readBits(Snapshot::NUMBER_BITS);
    while (newNum < Snapshot::END_OF_LIST) {
        if (message.overflowed()) {
            LOG(L_CLIENT) << "Client: the entity list of an SV_GAME_UPDATE ends early";
            return false;
        }
        // Entities the list does not name keep their base states (most of them, in most updates).
        while (oldNum < newNum) {
            seen.insert(oldNum);
            if (!copyBase())
                return false;
        }
        EntityState* slot = nextSlot();
        if (slot == nullptr) {
            LOG(L_CLIENT) << "Client: an SV_GAME_UPDATE names more entities than a snapshot holds";
            return false;
        }
        seen.insert(newNum);
        const EntityState* from = nullptr;
        // A null from means that the base does not hold this entity, so its state is read without
        // one.
        if (oldNum == newNum)
            from = &base->entities[static_cast<size_t>(oldIndex)];
        if (!Snapshot::readDeltaEntity(message, from, *slot, newNum) || message.overflowed())
            return false;
        if (slot->number != Snapshot::END_OF_LIST)
            ++update.count;
        if (from != nullptr) {
            ++oldIndex;
            oldNum = baseNumber(oldIndex);
        }
        newNum = message.readBits(Snapshot::NUMBER_BITS);
    }
    // The loop may also have ended on a number read past the end of the message, so the overflow
    // test is repeated before the list counts as complete.
    if (message.overflowed()) {
        LOG(L_CLIENT) << "Client: the entity list of an SV_GAME_UPDATE ends early";
        return false;
    }
    // Base entities numbered above the last one named are unchanged and are carried over as well.
    while (oldNum != NONE) {
        seen.insert(oldNum);
        if (!copyBase())
            return false;
    }
    // Reached only after a complete parse, so a broken list never unfiles anything. Only the map
    // entry goes here; the entity itself gets no mark and is removed by the sweep.
    for (auto it = netEntities.begin(); it != netEntities.end();) {
        if (seen.count(it->first) == 0) {
            LOG(L_DEBUG) << "Client::parseEntities"
                         << ": removing net entity netId=" << it->first;
            it = netEntities.erase(it);
        } else {
            ++it;
        }
    }
    return true;
}

// Reads one bit for each player slot, followed by that slot's events if it is set. The server may
// send an event in several updates, so handled ids are remembered for each inventory and an event
// is applied only the first time.
bool ClientConnection::parseItemEvents(Message& message)
{
    struct Event {
        int32_t id;
        bool equip;
        bool unequip;
        bool alreadyUsed;
        int32_t itemNetId;
        int32_t targetNetId;
    };
    for (size_t slot = 0; slot < engine.players.size(); ++slot) {
        const bool hasEvents = message.readBits(1) != 0;
        if (message.overflowed()) {
            LOG(L_CLIENT) << "Client: the item events of an SV_GAME_UPDATE end early";
            return false;
        }
        if (!hasEvents)
            continue;
        const std::shared_ptr<Player> player = engine.players[slot];
        if (!player) {
            LOG(L_ERROR) << " Received item event for null player: " << slot;
            return true;
        }
        const int32_t count = message.readBits(8);
        std::vector<Event> events;
        for (int32_t i = 0; i < count; ++i) {
            Event event {};
            event.id = message.readBits(16);
            event.equip = message.readBits(1) != 0;
            event.unequip = message.readBits(1) != 0;
            event.alreadyUsed = message.readBits(1) != 0;
            event.itemNetId = message.readBits(32);
            event.targetNetId = message.readBits(32);
            events.push_back(event);
        }
        // Tested before anything is applied, so a slot whose events are cut short changes nothing.
        // Slots handled before it keep their changes.
        if (message.overflowed()) {
            LOG(L_CLIENT) << "Client: the item events of an SV_GAME_UPDATE end early";
            return false;
        }
        Inventory& inventory = player->inventory;
        std::map<uint16_t, bool>& handled = inventory.handledItemEvents;
        // The flags are cleared and then set again for ids in this update. If 7 and 8 were handled
        // and 8 and 9 arrive, 8 is skipped, 9 is applied and 7 is forgotten.
        for (auto& [id, stillSent] : handled)
            stillSent = false;
        for (const Event& event : events) {
            const auto id = static_cast<uint16_t>(event.id);
            const auto known = handled.find(id);
            if (known != handled.end()) {
                known->second = true;
                continue;
            }
            applyItemEvent(inventory, event.equip, event.unequip, event.alreadyUsed, event.itemNetId,
                event.targetNetId);
            handled[id] = true;
        }
        // Forgetting ids that are no longer sent keeps the map small and lets a 16-bit id be used
        // again for a later event.
        for (auto it = handled.begin(); it != handled.end();) {
            if (it->second)
                ++it;
            else
                it = handled.erase(it);
        }
    }
    return true;
}

void ClientConnection::applyItemEvent(
    Inventory& inventory, bool equip, bool unequip, bool alreadyUsed, int32_t itemNetId, int32_t targetNetId)
{
    const std::shared_ptr<Item> item = inventory.getItemByNetId(itemNetId);
    // The flags are tested in order, so unequip wins if both are set, and an item is used only
    // when neither is.
    if (unequip) {
        if (!item) {
            LOG(L_CLIENT) << ": Couldn't find item in inventory to unequip, netId: " << itemNetId;
        } else {
            LOG(L_CLIENT) << ": SV_USE_ITEM received. unequipItem(" << item->netId << ")";
            inventory.unequipItem(false, item);
        }
    } else if (equip) {
        if (!item) {
            LOG(L_CLIENT) << ": Couldn't find item in inventory to equip, netId: " << itemNetId;
        } else {
            LOG(L_CLIENT) << ": SV_USE_ITEM received. equipItem(" << item->netId << ")";
            inventory.equipItem(item);
        }
    } else if (targetNetId == -1) {
        // A target of -1 means use without a target. Only this case heeds alreadyUsed, which keeps
        // an item from being used twice.
        if (!alreadyUsed && item) {
            inventory.useItem(item, nullptr);
            LOG(L_CLIENT) << ": onReceiveServerItemUse() - Using item: " << item->getDisplayName();
        }
    } else {
        // The target is looked up in the same inventory as the item, so one player's item cannot
        // be used on another's here.
        const std::shared_ptr<Item> target = inventory.getItemByNetId(targetNetId);
        if (item && target) {
            inventory.useItem(item, target);
        } else {
            LOG(L_CLIENT) << "Client::parseItemEvents"
                          << ": Couldn't find item in inventory to use on. #" << itemNetId << " #" << targetNetId;
        }
    }
}
