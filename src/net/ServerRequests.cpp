// The server's side of a client's requests: picking up, dropping, using and buying items ("CL_ITEM_ACTION"), the
// acknowledgement of item events ("CL_ACK_USE_ITEM"), raising a skill tree ("CL_AFFINITY_LEVEL_UP") and the
// details of replicated entities ("CL_REQUEST_ENTITY_DETAILS"). The server decides: a request that does not fit
// its own game (an item out of reach or another player's, a tree already at its last level) is logged and dropped.
#include "base/Log.h"
#include "character/Affinity.h"
#include "game/GameEngine.h"
#include "items/Inventory.h"
#include "items/Item.h"
#include "level/Level.h"
#include "net/MessageSizing.h"
#include "net/Packets.h"
#include "net/ReportRefusals.h"
#include "net/Server.h"
#include "net/wire/Message.h"
#include "objects/Bonfire.h"
#include "objects/HoverText.h"
#include "objects/Shop.h"
#include "player/Player.h"

#include <algorithm>
#include <map>
#include <set>
#include <utility>
#include <vector>

namespace {

using message_sizing::codedBits;

// The reply to a tree level-up: the type and four 32-bit fields.
constexpr int32_t AFFINITY_REPLY_CAPACITY = 64;
// The value that closes the records of an entity-details reply.
constexpr int32_t DETAILS_END = -1;

// The gap in pixels between two boxes (0 when they overlap).
float boxGap(const Entity& a, const Entity& b)
{
    // On each axis the larger of the two edge distances counts, and 0 wins when both are negative,
    // which is the case while the boxes overlap there. With a at x 0 and 10 wide and b at x 25,
    // gapX is 25 - 10 = 15.
    const float gapX = std::max({ 0.f, b.x - (a.x + a.width), a.x - (b.x + b.width) });
    const float gapY = std::max({ 0.f, b.y - (a.y + a.height), a.y - (b.y + b.height) });
    // The result is the larger of the two axis gaps, not the diagonal: gaps of 15 and 20 give 20.
    // A comparison with REQUEST_REACH therefore tests a rectangle around the box, not a circle.
    return std::max(gapX, gapY);
}

// Compares the address of the owner object, not a slot or an id. An owner that is unset or has
// expired locks to null, which never equals the address of a player, so such an item belongs to
// nobody.
bool ownedBy(const Item& item, const Player& player)
{
    return item.owner.lock().get() == &player;
}

// The fewest bits one detail request (a 16-bit type and a 32-bit id, coded) can take.
int32_t shortestRequestBits()
{
    // Starts at the upper bound and is lowered by each of the 256 byte values in turn.
    int32_t shortest = Message::MAX_CODE_LENGTH;
    for (int32_t byte = 0; byte < 256; ++byte)
        shortest = std::min(shortest, Message::huffmanCodeLength(static_cast<uint8_t>(byte)));
    // 16 and 32 bits make six bytes, each taking at least the shortest code: a shortest code of 2
    // bits gives 12. The floor of 1 keeps the result above zero, because
    // onReceiveEntityDetailsRequest divides by it.
    return 6 * std::max(shortest, 1);
}

} // namespace

// Reads the whole message into four containers first and touches the game only afterwards, in one
// walk over the level's entities that looks up each item's id in them. Where one id is asked for
// in several ways, a free item is picked up rather than bought, and a held one is dropped before
// it is used.
void Server::onReceiveItemAction(int32_t slot, Message& message)
{
    ClientData& record = *clientData[slot];
    GameEngine& engine = *gameEngine;
    // The player is taken anew from the engine's list, so a slot past the end of that list gives
    // null instead of an old pointer. onReceiveAffinityLevel reads the same record field without
    // refreshing it.
    record.player = engine.players.size() > static_cast<size_t>(slot) ? engine.players[slot] : nullptr;
    if (!record.active) {
        LOG(L_SERVER) << "Received item action for inactive client: " << slot << ", ignoring input.";
        return;
    }
    if (!record.player) {
        LOG(L_SERVER) << "Received  item action for null player: " << slot << ", ignoring input.";
        return;
    }
    // This copy keeps the player object alive for the whole walk, even if a call below changes the
    // record or the engine's list.
    const std::shared_ptr<Player> player = record.player;

    // The four flags come first, and a list follows only for a flag that is set, in the same
    // order. Each read moves the message's cursor, so neither the flags nor the lists may be
    // reordered here without changing the sender.
    const bool hasPickUps = message.readBits(1) == 1;
    const bool hasDrops = message.readBits(1) == 1;
    const bool hasUses = message.readBits(1) == 1;
    const bool hasPurchases = message.readBits(1) == 1;

    // Keyed by id, so an id sent twice keeps the flags of its last record and is acted on once.
    std::map<int32_t, std::pair<bool, bool>> pickUps;
    if (hasPickUps) {
        const int32_t count = message.readBits(8);
        // The count comes from the client. The overflow test ends the loop as soon as the message
        // runs out, so a count of 200 with only three records behind it does not go through 200
        // rounds.
        for (int32_t i = 0; i < count && !message.overflowed(); ++i) {
            const int32_t id = message.readBits(32);
            const bool quiet = message.readBits(1) == 1;
            const bool takePosition = message.readBits(1) == 1;
            pickUps[id] = { quiet, takePosition };
        }
    }
    // The value is the one flag that came with the id; it is passed on as the second argument of
    // dropItem.
    std::map<int32_t, bool> drops;
    if (hasDrops) {
        const int32_t count = message.readBits(8);
        for (int32_t i = 0; i < count && !message.overflowed(); ++i) {
            const int32_t id = message.readBits(32);
            drops[id] = message.readBits(1) == 1;
            LOG(L_SERVER) << "Server::onReceiveItemAction"
                          << ":  Received request from player to drop item: " << id;
        }
    }
    // Maps the item to its target. A target of -1 means the item is used by itself; another value
    // is the net id of a second item, looked up only when the use is carried out.
    std::map<int32_t, int32_t> uses;
    if (hasUses) {
        const int32_t count = message.readBits(8);
        for (int32_t i = 0; i < count && !message.overflowed(); ++i) {
            const int32_t id = message.readBits(32);
            const int32_t target = message.readBits(32);
            uses[id] = target;
            LOG(L_SERVER) << "Server::onReceiveItemAction"
                          << ": Received request from player to use item: " << id << " on target: " << target;
        }
    }
    // A purchase carries no flags, so a set is enough, and a repeated id buys once.
    std::set<int32_t> purchases;
    if (hasPurchases) {
        const int32_t count = message.readBits(8);
        for (int32_t i = 0; i < count && !message.overflowed(); ++i) {
            const int32_t id = message.readBits(32);
            purchases.insert(id);
            LOG(L_SERVER) << "Server::onReceiveItemAction"
                          << ": Received request from player to buy item: " << id;
        }
    }
    // Nothing has been applied yet, so a message that is cut short is dropped as a whole and not
    // carried out in part. The last record read may hold bits from past the end, which is why this
    // test has to come before the walk.
    if (message.overflowed()) {
        // refusing() decides only whether the line is logged. The request is dropped whatever it
        // answers, and the same holds for the other refusals in these handlers.
        if (refusing(slot, report_kind::CUT_SHORT)) {
            LOG(L_SERVER) << "Server::onReceiveItemAction"
                          << ": the item requests of client " << slot << " end early, ignored";
        }
        return;
    }
    if (!hasPickUps && !hasDrops && !hasUses && !hasPurchases)
        return;
    // The ids that named an item of the level; the others are refused after the walk.
    std::set<int32_t> named;

    // A copy: picking up, dropping and using may add to the list or take from it.
    const std::vector<std::shared_ptr<Entity>> entities = engine.entities;
    // The walk starts from the entities and not from the requested ids, so a request can reach
    // only what is in the level's list, is an item and has a net id of 0 or more.
    for (const std::shared_ptr<Entity>& entity : entities) {
        if (!entity || entity->type != EntityType::ITEM || entity->netId < 0)
            continue;
        const auto item = std::dynamic_pointer_cast<Item>(entity);
        if (!item)
            continue;
        const int32_t id = item->netId;
        // Noted before the request is judged, so an item that is refused below is not refused a
        // second time as an unknown id at the end.
        named.insert(id);
        // Being free or held decides which requests fit: a free item can be picked up or bought, a
        // held one dropped or used. The free branch ends with its own continue, so the code for
        // held items never sees a free one.
        if (item->isFree()) {
            if (const auto pickUp = pickUps.find(id); pickUp != pickUps.end()) {
                // The game's own pick-up needs the living player to touch the item.
                if (player->dead || item->level != player->level || !(boxGap(*player, *item) <= REQUEST_REACH)) {
                    if (refusing(slot, report_kind::PICK_UP)) {
                        LOG(L_SERVER) << "Server::onReceiveItemAction"
                                      << ": client " << slot << " asked to pick up item " << id
                                      << (player->dead ? " with its dead player" : " out of reach");
                    }
                    // Leaves the item altogether: a purchase of the same id is not tried after a
                    // refused pick-up.
                    continue;
                }
                // An item of type 0 is gold and does not enter the inventory. Its value goes to
                // the engine's total, and the player is healed with the same amount.
                if (item->itemType == 0) {
                    // A negative value counts as 0, so picking up gold cannot lower the total: 30
                    // adds 30, -5 adds nothing.
                    const int32_t amount = std::max(item->value, 0);
                    engine.gold += amount;
                    player->doCoinHeal(amount);
                    item->pickUpGold(player);
                } else {
                    // The two flags go on in the order they were read, first quiet, then
                    // takePosition.
                    player->inventory.pickUp(item, pickUp->second.first, pickUp->second.second, -1, -1);
                }
            } else if (purchases.count(id) != 0) {
                // A holder that is unset or has expired locks to null, and the cast of null is
                // null. The test on shop comes first below, so holder->type is read only when
                // there is a holder.
                const std::shared_ptr<Entity> holder = item->holder.lock();
                const auto shop = std::dynamic_pointer_cast<Shop>(holder);
                if (!shop || holder->type != EntityType::SHOP) {
                    if (refusing(slot, report_kind::PURCHASE)) {
                        LOG(L_SERVER) << "Server::onReceiveItemAction"
                                      << ": client " << slot << " asked to buy item " << id << ", which no shop sells";
                    }
                    continue;
                }
                LOG(L_SERVER) << "Server::onReceiveItemAction"
                              << ": Attempting to buy item: " << id;
                // The living buyer stands at the counter: the shop's stand, on the player's level.
                if (player->dead || shop->level != player->level || !(boxGap(*player, *shop) <= REQUEST_REACH)) {
                    if (refusing(slot, report_kind::PURCHASE)) {
                        LOG(L_SERVER) << "Server::onReceiveItemAction"
                                      << ": client " << slot << " asked to buy item " << id
                                      << (player->dead ? " with its dead player" : " away from the counter");
                    }
                    continue;
                }
                // A player at the counter shops there: the client started with interact, and its own copy of the
                // shop let go of its customer when it sent the request. The shop decides as for any customer:
                // stock and keeper, the ware on display, the buyer at the stand and the party's gold.
                if (!shop->isCustomer(*player))
                    shop->activate(player);
                // The checks above cover only the buyer's state and place. The sale itself can
                // still fail here, and then it is logged and the walk goes on with the next item.
                if (!shop->buy(item, player)) {
                    LOG(L_SERVER) << "Server::onReceiveItemAction"
                                  << ": the shop did not sell item " << id << " to client " << slot;
                }
            } else if ((drops.count(id) != 0 || uses.count(id) != 0) && refusing(slot, report_kind::DROP)) {
                // Drop and use share one kind of refusal here, so an item asked for in both ways
                // gives a single line.
                LOG(L_SERVER) << "Server::onReceiveItemAction"
                              << ": client " << slot << " asked to drop or use item " << id << ", which lies free";
            }
            continue;
        }

        // For a held item, a pick-up or purchase is reported but does not end the round. A drop or
        // use of the same id is still looked at below.
        if (pickUps.count(id) != 0 && refusing(slot, report_kind::PICK_UP)) {
            LOG(L_SERVER) << "Server::onReceiveItemAction"
                          << ": client " << slot << " asked to pick up item " << id << ", which is held";
        }
        if (purchases.count(id) != 0 && refusing(slot, report_kind::PURCHASE)) {
            LOG(L_SERVER) << "Server::onReceiveItemAction"
                          << ": client " << slot << " asked to buy item " << id << ", which is held";
        }
        const bool wantsDrop = drops.count(id) != 0;
        const bool wantsUse = uses.count(id) != 0;
        // One ownership test guards both actions, and it comes before either touches the
        // inventory. If both are asked for, the refusal is filed as a drop.
        if ((wantsDrop || wantsUse) && !ownedBy(*item, *player)) {
            if (refusing(slot, wantsDrop ? report_kind::DROP : report_kind::USE)) {
                LOG(L_SERVER) << "Server::onReceiveItemAction"
                              << ": client " << slot << " asked to " << (wantsDrop ? "drop" : "use") << " item " << id
                              << ", which its player does not carry";
            }
            continue;
        }
        if (wantsDrop) {
            // dropItem may return null, and then nothing is offered to the bonfire. What is
            // offered is the item it returned, not the one that was asked for.
            const std::shared_ptr<Item> dropped = player->inventory.dropItem(item, drops[id]);
            if (dropped && player->atBonfire && player->level) {
                // atBonfire says only that there is one, so the bonfire itself is looked up at the
                // centre of the player's box: x 100 with width 32 looks at 116. The lookup may
                // find nothing, and the cast then gives null, hence the test that follows.
                const auto bonfire = std::dynamic_pointer_cast<Bonfire>(player->level->getEntityOfTypeAt(
                    player->x + player->width / 2.f, player->y + player->height / 2.f, EntityType::BONFIRE));
                if (bonfire)
                    bonfire->sacrificeItem(dropped);
            }
        }
        if (wantsUse) {
            const int32_t targetId = uses[id];
            // No target was named, so the item is used with a null one and the search below is
            // skipped.
            if (targetId == -1) {
                LOG(L_SERVER) << "Server::onReceiveItemAction"
                              << ": Using item: " << id;
                player->inventory.useItem(item, nullptr);
                continue;
            }
            std::shared_ptr<Entity> targetEntity;
            // Searches the engine's live list, not the copy the walk runs over, so a target that
            // an earlier step of this message took out of the level is not found.
            for (const std::shared_ptr<Entity>& candidate : engine.entities) {
                if (candidate && candidate->netId == targetId) {
                    targetEntity = candidate;
                    break;
                }
            }
            // An item is used on another item the same player carries.
            const auto target = std::dynamic_pointer_cast<Item>(targetEntity);
            // target is tested first, so targetEntity->type is read only when an entity was found.
            // The target must pass the same ownership test as the item itself.
            if (!target || targetEntity->type != EntityType::ITEM || !ownedBy(*target, *player)) {
                if (refusing(slot, report_kind::USE)) {
                    LOG(L_SERVER) << "Server::onReceiveItemAction"
                                  << ": client " << slot << " asked to use item " << id << " on "
                                  << (targetEntity ? Entity::getEntityStringIdentifier(targetEntity->type)
                                                   : std::string("nothing"))
                                  << " " << targetId << ", which is not an item its player carries";
                }
                continue;
            }
            LOG(L_SERVER) << "Server::onReceiveItemAction"
                          << ": Using item: " << item->getDisplayName() << " on item:" << target->getDisplayName();
            player->inventory.useItem(item, target);
        }
    }

    // An id that names no item of the level (one already gone, or never one) is refused as well.
    const auto refuseUnnamed = [&](int32_t id, const char* kind, const char* what) {
        // Works on what the walk left in `named`: with ids 5 and 9 asked for and only 5 naming an
        // item, 9 alone is reported. It therefore has to run after the walk.
        if (named.count(id) == 0 && refusing(slot, kind)) {
            LOG(L_SERVER) << "Server::onReceiveItemAction"
                          << ": client " << slot << " asked to " << what << " item " << id << ", which is no item";
        }
    };
    for (const auto& entry : pickUps)
        refuseUnnamed(entry.first, report_kind::PICK_UP, "pick up");
    for (const auto& entry : drops)
        refuseUnnamed(entry.first, report_kind::DROP, "drop");
    for (const auto& entry : uses)
        refuseUnnamed(entry.first, report_kind::USE, "use");
    for (const int32_t id : purchases)
        refuseUnnamed(id, report_kind::PURCHASE, "buy");
}

// The message holds one flag per client slot and, where it is set, a 16-bit count and that many
// 16-bit event ids. The index i names the player whose inventory holds the events, while `slot` is
// the client that confirms them.
void Server::onReceiveItemEventAcks(int32_t slot, Message& message)
{
    // The absent slots are settled before anything is read, so this happens on each call, even
    // when the message turns out to be cut short.
    std::vector<std::shared_ptr<Player>>& players = gameEngine->players;
    // An empty or disconnected slot never holds an event back.
    for (size_t absent = 0; absent < players.size() && absent < static_cast<size_t>(MAX_CLIENTS); ++absent) {
        if (players[absent] && !players[absent]->isDisconnected())
            continue;
        // Each inventory keeps its own account of who has confirmed, so the absent slot is cleared
        // in all of them.
        for (const std::shared_ptr<Player>& present : players)
            if (present)
                present->inventory.acknowledgeAllForSlot(static_cast<int>(absent));
    }

    for (size_t i = 0; i < static_cast<size_t>(MAX_CLIENTS); ++i) {
        if (message.readBits(1) != 1)
            continue;
        const int32_t count = message.readBits(16);
        // Confirmations are applied as they are read, unlike item actions. Those before a cut
        // stand, and the overflow test between the read and the use keeps an id from past the end
        // out of the inventory.
        for (int32_t n = 0; n < count; ++n) {
            const int32_t id = message.readBits(16);
            if (message.overflowed()) {
                LOG(L_SERVER) << "Server::onReceiveItemEventAcks"
                              << ": the acknowledgements of client " << slot << " end early";
                return;
            }
            // Ids for a slot without a player are still read, so the cursor stays in step for the
            // slots after it, and are then dropped.
            if (i < players.size() && players[i])
                players[i]->inventory.ackItemEvent(static_cast<uint16_t>(id), slot);
        }
        // Catches a message that ends inside the count, which the loop above does not notice when
        // the count comes out as 0.
        if (message.overflowed())
            return;
    }
}

// The request names a tree by type and index and gives the level the client wants. However far
// ahead that level lies, levelUpAffinity is called once and one point is spent, and the reply
// carries the server's own level.
void Server::onReceiveAffinityLevel(int32_t slot, Message& message)
{
    const int32_t type = message.readBits(32);
    const int32_t statIndex = message.readBits(32);
    const int32_t level = message.readBits(32);
    if (message.overflowed()) {
        if (refusing(slot, report_kind::CUT_SHORT)) {
            LOG(L_SERVER) << "Server::onReceiveAffinityLevel"
                          << ": the request of client " << slot << " ends early";
        }
        return;
    }
    ClientData& record = *clientData[slot];
    // A point is taken at the end, so having at least one is a precondition; without this test the
    // count could fall below zero.
    if (!record.player || record.player->affinityPoints <= 0) {
        if (refusing(slot, report_kind::TREE_LEVEL)) {
            LOG(L_SERVER) << "ERROR : Received affinity update for player " << slot
                          << ", but player does not exist or has no points.";
        }
        return;
    }
    Player& player = *record.player;
    Affinity* affinity = player.findAffinity(type, statIndex);
    if (!affinity) {
        if (refusing(slot, report_kind::TREE_LEVEL)) {
            LOG(L_SERVER) << "ERROR : Could not find requested Affinity(" << type << ", " << statIndex
                          << ") for player " << slot;
        }
        return;
    }
    // The client is behind the server: with the tree at 3, a request for level 2 is refused, and
    // levels are never lowered here.
    if (affinity->level > level) {
        if (refusing(slot, report_kind::TREE_LEVEL)) {
            LOG(L_SERVER) << "ERROR : Server::onReceiveAffinityLevel() - Server's affinity level is greater than the "
                             "client's for player: "
                          << slot;
        }
        return;
    }
    // A repeated request ends here quietly and costs nothing: the first request for level 3 raises
    // the tree from 2 and takes a point, the second finds 3 already reached.
    if (affinity->level == level)
        return;
    // A tree has maxLevel levels: a request past them, or for a tree that has all of them, is not taken.
    if (level > affinity->maxLevel || affinity->level >= affinity->maxLevel) {
        if (refusing(slot, report_kind::TREE_LEVEL)) {
            LOG(L_SERVER) << "ERROR : Server::onReceiveAffinityLevel() - player " << slot << " asked for level "
                          << level << " of Affinity(" << type << ", " << statIndex << "), which has "
                          << affinity->maxLevel;
        }
        return;
    }

    // All refusals lie above this line, so the level and the point change together or not at all.
    player.levelUpAffinity(*affinity);
    --player.affinityPoints;
    LOG(L_SERVER) << "Leveling up " << record.name << "'s  affinity (" << type << ") to level " << level;
    // The result goes to every active client, the one that asked included, since it learns here
    // that its request was granted.
    for (int32_t i = 0; i < MAX_CLIENTS; ++i) {
        if (!clientData[i] || !clientData[i]->active)
            continue;
        Message reply(AFFINITY_REPLY_CAPACITY);
        // Read from the tree after it was raised, so the value and level are the new ones. The
        // fields make 8 + 4 * 32 = 136 bits before coding.
        reply.writeBits(SV_AFFINITY_LEVEL_UP, 8);
        reply.writeBits(player.netId, 32);
        reply.writeBits(affinity->type, 32);
        reply.writeBits(affinity->getValue(), 32);
        reply.writeBits(affinity->level, 32);
        sendToSlot(i, reply);
    }
}

// Reads all requests first, then answers them in as many messages as the records need. The send
// lambda closes a full reply and opens the next, so one request may be answered by several
// replies, or by none if nothing could be served.
void Server::onReceiveEntityDetailsRequest(int32_t slot, Message& message)
{
    const int32_t count = message.readBits(16);
    if (message.overflowed())
        return;
    // A request the message cannot hold is not a client's: its count is refused before anything is read.
    static const int32_t requestBits = shortestRequestBits();
    const int32_t room = message.getMaxBits() - message.getBitCursor();
    // With 120 bits left and at least 12 for each request, up to 10 are accepted and 11 are
    // refused. Testing first keeps a false count from deciding how much memory reserve() takes.
    if (count > room / requestBits) {
        if (refusing(slot, report_kind::DETAILS)) {
            LOG(L_SERVER) << "Server::onReceiveEntityDetailsRequest"
                          << ": client " << slot << " asked for " << count
                          << " entities, more than its message holds; refused";
        }
        return;
    }
    std::vector<std::pair<int32_t, int32_t>> requests;
    requests.reserve(static_cast<size_t>(count));
    // Needs no overflow test inside, because the count is already bounded by the size of the
    // message.
    for (int32_t i = 0; i < count; ++i) {
        const int32_t type = message.readBits(16);
        const int32_t id = message.readBits(32);
        requests.emplace_back(type, id);
    }
    // The bound above assumes the shortest codes, so a count that passed it can still run past the
    // end. Nothing is answered in that case.
    if (message.overflowed()) {
        LOG(L_SERVER) << "Server::onReceiveEntityDetailsRequest"
                      << ": the request of client " << slot << " ends early, ignored";
        return;
    }

    // The closing value and the room every written field needs after it.
    const int32_t closingBits = codedBits(32) + 32;
    auto reply = std::make_unique<Message>(DETAILS_REPLY_CAPACITY);
    reply->writeBits(SV_ENTITY_DETAILS, 8);
    int32_t records = 0;
    // Without records it does nothing, so an empty reply never goes out. After sending it opens a
    // new message with its type already written, so `reply` can always be appended to at once.
    const auto send = [&]() {
        if (records == 0)
            return;
        reply->writeBits(DETAILS_END, 32);
        sendToSlot(slot, *reply);
        reply = std::make_unique<Message>(DETAILS_REPLY_CAPACITY);
        reply->writeBits(SV_ENTITY_DETAILS, 8);
        records = 0;
    };

    std::set<int32_t> served;
    for (const auto& [requestedType, id] : requests) {
        // Marked as served before the checks, so the first request for an id decides: a later one
        // for the same id is skipped even if the first was turned down.
        if (!served.insert(id).second)
            continue;
        // An id that is not known, perhaps because the entity has gone since the client asked, is
        // passed over without a log line.
        const auto found = netIdEntities.find(id);
        if (found == netIdEntities.end() || !found->second)
            continue;
        const std::shared_ptr<Entity>& entity = found->second;
        if (!entity->networked || entity->netId < 0) {
            LOG(L_SERVER) << "Server::onReceiveEntityDetailsRequest"
                          << " Error: Invalid entity requested, netId: " << id;
            continue;
        }
        // The client says which type it expects. If the id now stands for another kind of entity,
        // no details are sent, as they would describe something else.
        if (requestedType != static_cast<int32_t>(entity->type)) {
            LOG(L_SERVER) << "Server::onReceiveEntityDetailsRequest"
                          << " Error: Nonmatching entity types found. Client requested [" << requestedType
                          << "], but netEntities found [" << static_cast<int32_t>(entity->type) << "]";
            continue;
        }
        if (entity->type == EntityType::ITEM) {
            const auto* item = dynamic_cast<const Item*>(entity.get());
            if (!item)
                continue;
            LOG(L_SERVER) << "Server::onReceiveEntityDetailsRequest"
                          << " Serializing item details for " << item->getDisplayName();
            // The record is written once aside to learn its coded length: a record never goes out cut.
            Message measure(DETAILS_REPLY_CAPACITY);
            // The length is taken as a difference of cursors, so it does not matter where the
            // cursor of a fresh message stands.
            const int32_t start = measure.getBitCursor();
            measure.writeBits(id, 32);
            measure.writeBits(static_cast<int32_t>(EntityType::ITEM), 16);
            item->serializeDetails(measure);
            const int32_t recordBits = measure.getBitCursor() - start;
            if (measure.overflowed() || recordBits + closingBits > reply->getMaxBits() - start) {
                LOG(L_SERVER) << "Server::onReceiveEntityDetailsRequest"
                              << ": the details of item " << id << " do not fit a message";
                continue;
            }
            // The closing value is counted in, so there is still room for it when send() runs.
            // With 1000 bits in all, 700 used, a record of 250 and 70 for closing, 1020 is too
            // much and the reply goes out first.
            if (reply->getBitCursor() + recordBits + closingBits > reply->getMaxBits())
                send();
            // The same three writes in the same order as in the measured copy; a field added to
            // one must be added to the other, or the length no longer holds.
            reply->writeBits(id, 32);
            reply->writeBits(static_cast<int32_t>(EntityType::ITEM), 16);
            item->serializeDetails(*reply);
            ++records;
        } else if (entity->type == EntityType::HOVER_TEXT) {
            const auto* label = dynamic_cast<const HoverText*>(entity.get());
            if (!label)
                continue;
            LOG(L_SERVER) << "Server::onReceiveEntityDetailsRequest"
                          << " Serializing details for HoverText " << id;
            // A false result is taken as a lack of room: what has been collected is sent and the
            // label is tried once more in a fresh reply. A second false gives the label up, so a
            // label that is too long cannot hold up the rest.
            if (!label->appendDetails(*reply)) {
                send();
                if (!label->appendDetails(*reply))
                    continue;
            }
            ++records;
        } else {
            // Other kinds of entity have no details to send; the request is only logged.
            LOG(L_SERVER) << "Server::onReceiveEntityDetailsRequest";
        }
    }
    // Sends the last, partly filled reply. Without this call the records gathered since the
    // previous send would be lost.
    send();
}
