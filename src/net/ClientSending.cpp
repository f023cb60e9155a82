// What a client in the game sends: its input with its player's records, the requests its player queued (item
// actions, blocks and teleports, hits taken, item-event acknowledgements, the level's remote calls), tree
// level-ups and chat lines.
//
// Every message is sized so that all its fields go in: a field that does not fit is refused by the message, and
// the server would drop the whole message as one that ends early. A queue longer than one message takes keeps its
// rest for the next pass.
#include "net/ClientConnection.h"

#include "base/Log.h"
#include "game/GameEngine.h"
#include "game/PlayerMenuNet.h"
#include "level/Level.h"
#include "monsters/ManEatingPlantHooks.h"
#include "net/MessageSizing.h"
#include "net/Packets.h"
#include "net/wire/Message.h"
#include "player/Player.h"

#include <algorithm>
#include <bit>
#include <functional>

namespace {

using message_sizing::codedBits;

constexpr int32_t INPUT_CAPACITY = 2048;
constexpr int32_t ACK_USE_ITEM_CAPACITY = 4096;
constexpr int32_t AFFINITY_CAPACITY = 32;
// A count written in 8 bits.
constexpr size_t BYTE_COUNT = 255;
// The blocks and teleports one combat report carries at most: both lists at this length, at their longest codes,
// fit one message.
constexpr size_t COMBAT_ENTRIES = 512;
// Cast targets travel as 10-bit entity numbers.
constexpr int32_t CAST_TARGET_LIMIT = 1 << 10;
// The most grab and shrine ids one input carries each (the rest go with the next).
constexpr size_t INPUT_ID_LIST = 64;
// Fields of the queued requests at their longest codes.
constexpr int32_t PICK_UP_BITS = codedBits(32) + 2;
constexpr int32_t DROP_BITS = codedBits(32) + 1;
constexpr int32_t USE_BITS = 2 * codedBits(32);
constexpr int32_t BUY_BITS = codedBits(32);
constexpr int32_t BLOCK_BITS = 2 * codedBits(32) + codedBits(8);
constexpr int32_t TELEPORT_BITS = 4 * codedBits(32) + 1;
constexpr int32_t HURT_BITS = 3 * codedBits(32) + codedBits(8) + 1;
constexpr int32_t RPC_BITS = codedBits(8) + 5 * codedBits(32);

static_assert(message_sizing::capacityFor(
                  codedBits(8) + 4 + BYTE_COUNT * (PICK_UP_BITS + DROP_BITS + USE_BITS + BUY_BITS) + 4 * codedBits(8))
    <= Netchan::MAX_MESSAGE_SIZE);
static_assert(
    message_sizing::capacityFor(codedBits(8) + 1 + 2 * codedBits(16) + COMBAT_ENTRIES * (BLOCK_BITS + TELEPORT_BITS))
    <= Netchan::MAX_MESSAGE_SIZE);
static_assert(
    message_sizing::capacityFor(codedBits(8) + codedBits(16) + BYTE_COUNT * RPC_BITS) <= Netchan::MAX_MESSAGE_SIZE);
static_assert(message_sizing::capacityFor(codedBits(8) + 3 * codedBits(32)) <= AFFINITY_CAPACITY);

void writeFloat(Message& message, float value)
{
    message.writeBits(std::bit_cast<int32_t>(value), 32);
}

// The bits the writer adds, measured on a scratch message (the codes depend on the values).
int32_t measureBits(const std::function<void(Message&)>& write)
{
    Message scratch(Netchan::MAX_MESSAGE_SIZE);
    const int32_t start = scratch.getBitCursor();
    write(scratch);
    return scratch.getBitCursor() - start;
}

// Writes an id list as the input's grab and shrine reports: a flag, and when set an 8-bit count and the ids.
// Returns the ids written.
template <typename Ids> size_t writeIdList(Message& message, const Ids& ids, size_t limit)
{
    const size_t count = std::min(ids.size(), limit);
    message.writeBits(count > 0 ? 1 : 0, 1);
    if (count == 0)
        return 0;
    message.writeBits(static_cast<int32_t>(count), 8);
    auto it = ids.begin();
    for (size_t i = 0; i < count; ++i, ++it)
        message.writeBits(*it, 32);
    return count;
}

// A man-eating plant's head touched by the client's own player: its number joins the player's grab contacts once;
// the server makes that head swallow the player when the next input brings it.
void reportPlantContact(Entity& entity, int32_t headNetId)
{
    auto* player = dynamic_cast<Player*>(&entity);
    if (player == nullptr || headNetId < 0)
        return;
    std::vector<int32_t>& contacts = player->grabbingCreatures;
    if (std::find(contacts.begin(), contacts.end(), headNetId) == contacts.end())
        contacts.push_back(headNetId);
}

} // namespace

void ClientConnection::installReportHooks()
{
    // Written only when missing: the first connection installs it before any hosted server thread reads the
    // hooks, and later connections find it in place.
    if (ManEatingPlantHooks::get().reportPlayerContact == &reportPlantContact)
        return;
    ManEatingPlantHooks hooks = ManEatingPlantHooks::get();
    hooks.reportPlayerContact = &reportPlantContact;
    ManEatingPlantHooks::set(hooks);
}

ClientConnection::InputFrame ClientConnection::beginInputFrame() const
{
    InputFrame frame;
    if (myPlayer && netState == CLIENT_IN_GAME) {
        frame.stateBits = myPlayer->getStateBits();
        frame.x = myPlayer->x;
        frame.y = myPlayer->y;
        frame.vx = myPlayer->vx;
        frame.vy = myPlayer->vy;
        frame.ofPlayer = true;
    }
    return frame;
}

void ClientConnection::queueInputFrame(const InputFrame& frame)
{
    if (!engine.networked || netState != CLIENT_IN_GAME || inputFrames.size() >= MAX_INPUT_FRAMES)
        return;
    inputFrames.push_back(frame);
}

void ClientConnection::queueInputFrame(uint16_t actionMask, bool inputApplied)
{
    InputFrame frame = beginInputFrame();
    frame.actionMask = actionMask;
    frame.inputApplied = inputApplied;
    queueInputFrame(frame);
}

void ClientConnection::sendInput()
{
    Message message(INPUT_CAPACITY);
    const std::shared_ptr<Player> player = myPlayer;
    // A rejoining client takes steps before its player arrives with the first full update: those frames hold
    // zeros, which would report the player at the level's corner.
    if (player)
        std::erase_if(inputFrames, [](const InputFrame& frame) { return !frame.ofPlayer; });
    const bool hasPlayer = player && !inputFrames.empty();
    message.writeBits(CL_INPUT, 8);
    message.writeBits(hasPlayer ? 1 : 0, 1);
    message.writeBits(stageMismatch ? 1 : 0, 1);
    if (!hasPlayer) {
        // Without a player the character-selection choice goes instead, when the menu changed.
        PlayerMenu* menu
            = myPlayerIndex < engine.playerMenus.size() ? engine.playerMenus[myPlayerIndex].get() : nullptr;
        const bool choice = engine.menuOpenedNotice && menu != nullptr;
        message.writeBits(choice ? 1 : 0, 1);
        if (choice) {
            engine.menuOpenedNotice = false;
            const PlayerMenuChoice chosen = takePlayerMenuChoice(*menu);
            const size_t count = std::min(chosen.options.size(), BYTE_COUNT);
            message.writeBits(chosen.playerClass, 32);
            message.writeBits(chosen.background, 32);
            message.writeBits(static_cast<int32_t>(count), 8);
            for (size_t i = 0; i < count; ++i)
                message.writeBits(chosen.options[i] & 0xFF, 8);
        }
    } else {
        const InputFrame& first = inputFrames.front();
        message.writeBits(player->isSkeleton ? 1 : 0, 1);
        writeFloat(message, player->hp);
        player->serializeClientSide(message, first.x, first.y, first.vx, first.vy, first.stateBits);
        const std::shared_ptr<Unit> target = player->isCasting ? player->getCastTarget() : nullptr;
        const bool named = target && target->netId >= 0 && target->netId < CAST_TARGET_LIMIT;
        message.writeBits(named ? 1 : 0, 1);
        if (named)
            message.writeBits(target->netId, 10);
    }
    message.writeBits(lastSnapshot != nullptr ? lastReceivedSnapshot : 0, 32);

    // The end of the message, measured first so that the frames take only the room it leaves.
    const size_t grabs = player ? std::min(player->grabbingCreatures.size(), INPUT_ID_LIST) : 0;
    const size_t shrines = player ? std::min(player->shrinesUsed.size(), INPUT_ID_LIST) : 0;
    const auto writeEnd = [&](Message& out) {
        if (!hasPlayer)
            return;
        player->serializeClientSide(out, player->x, player->y, player->vx, player->vy, player->getStateBits());
        writeIdList(out, player->grabbingCreatures, grabs);
        writeIdList(out, player->shrinesUsed, shrines);
        out.writeBits(player->queuedEmotes.empty() ? 0 : 1, 1);
        if (!player->queuedEmotes.empty())
            out.writeBits(player->queuedEmotes.front(), 8);
    };
    const int32_t endBits = measureBits(writeEnd);
    int32_t room = message.getMaxBits() - message.getBitCursor() - 32 - codedBits(8) - endBits;
    size_t frames = 0;
    std::vector<int32_t> frameBits;
    for (const InputFrame& frame : inputFrames) {
        if (frames == BYTE_COUNT)
            break;
        const int32_t bits = 1 + 1 + codedBits(16)
            + (player ? measureBits([&](Message& out) {
                  player->serializeClientSide(out, frame.x, frame.y, frame.vx, frame.vy, frame.stateBits);
              })
                      : 0);
        if (bits > room)
            break;
        room -= bits;
        ++frames;
    }
    if (frames < inputFrames.size()) {
        LOG(L_CLIENT) << "Client::sendInput: " << inputFrames.size() - frames
                      << " input frames wait for the next message";
    }

    message.writeBits(static_cast<int32_t>(frames), 8);
    for (size_t i = 0; i < frames; ++i) {
        const InputFrame& frame = inputFrames[i];
        message.writeBits(player ? 1 : 0, 1);
        if (player)
            player->serializeClientSide(message, frame.x, frame.y, frame.vx, frame.vy, frame.stateBits);
        message.writeBits(frame.inputApplied ? 1 : 0, 1);
        message.writeBits(frame.actionMask, 16);
    }
    inputFrames.erase(inputFrames.begin(), inputFrames.begin() + static_cast<std::ptrdiff_t>(frames));

    writeEnd(message);
    if (hasPlayer) {
        player->grabbingCreatures.erase(
            player->grabbingCreatures.begin(), player->grabbingCreatures.begin() + static_cast<std::ptrdiff_t>(grabs));
        player->shrinesUsed.erase(
            player->shrinesUsed.begin(), std::next(player->shrinesUsed.begin(), static_cast<std::ptrdiff_t>(shrines)));
        // One emote per message: the others queued with it are dropped.
        player->queuedEmotes.clear();
    }
    netchan->transmit(message, SEND_UNRELIABLE, networkTime);
}

void ClientConnection::sendEvents()
{
    if (const std::shared_ptr<Player> player = myPlayer) {
        sendItemActions(*player);
        sendCombatEvents(*player);
        sendPlayerHurt(*player);
    }
    sendItemEventAcks();
    sendRemoteCalls();
}

void ClientConnection::sendItemActions(Player& player)
{
    auto& pickUps = player.pickUpRequests;
    auto& drops = player.pendingItemDrops;
    auto& uses = player.pendingItemActions;
    auto& buys = player.buyRequests;
    if (pickUps.empty() && drops.empty() && uses.empty() && buys.empty())
        return;
    Message message(Netchan::MAX_MESSAGE_SIZE);
    message.writeBits(CL_ITEM_ACTION, 8);
    message.writeBits(pickUps.empty() ? 0 : 1, 1);
    message.writeBits(drops.empty() ? 0 : 1, 1);
    message.writeBits(uses.empty() ? 0 : 1, 1);
    message.writeBits(buys.empty() ? 0 : 1, 1);
    // Each queue sends at most what its 8-bit count names; the rest waits for the next pass.
    const auto sendSome = [&](auto& queue, auto&& write) {
        if (queue.empty())
            return;
        const size_t count = std::min(queue.size(), BYTE_COUNT);
        message.writeBits(static_cast<int32_t>(count), 8);
        for (size_t i = 0; i < count; ++i)
            write(queue[i]);
        queue.erase(queue.begin(), queue.begin() + static_cast<std::ptrdiff_t>(count));
    };
    sendSome(pickUps, [&](const Player::PickUpRequest& request) {
        message.writeBits(request.itemNetId, 32);
        message.writeBits(request.flagA != 0 ? 1 : 0, 1);
        message.writeBits(request.flagB != 0 ? 1 : 0, 1);
    });
    sendSome(drops, [&](const Player::ItemDropRequest& request) {
        LOG(L_CLIENT) << "Sending a request to Server to drop: " << request.itemNetId;
        message.writeBits(request.itemNetId, 32);
        message.writeBits(request.wholeStack ? 1 : 0, 1);
    });
    sendSome(uses, [&](const std::pair<int32_t, int32_t>& request) {
        message.writeBits(request.first, 32);
        message.writeBits(request.second, 32);
    });
    sendSome(buys, [&](int32_t netId) { message.writeBits(netId, 32); });
    netchan->transmit(message, SEND_RELIABLE, networkTime);
}

void ClientConnection::sendCombatEvents(Player& player)
{
    auto& blocks = player.combatEvents;
    auto& teleports = player.teleportEvents;
    if (!player.landed && blocks.empty() && teleports.empty())
        return;
    Message message(Netchan::MAX_MESSAGE_SIZE);
    message.writeBits(CL_COMBAT_EVENT, 8);
    message.writeBits(player.landed ? 1 : 0, 1);
    player.landed = false;
    const size_t blockCount = std::min(blocks.size(), COMBAT_ENTRIES);
    message.writeBits(static_cast<int32_t>(blockCount), 16);
    for (size_t i = 0; i < blockCount; ++i) {
        message.writeBits(blocks[i].attackerNetId, 32);
        message.writeBits(blocks[i].damage, 32);
        message.writeBits(blocks[i].type, 8);
    }
    blocks.erase(blocks.begin(), blocks.begin() + static_cast<std::ptrdiff_t>(blockCount));
    const size_t teleportCount = std::min(teleports.size(), COMBAT_ENTRIES);
    message.writeBits(static_cast<int32_t>(teleportCount), 16);
    for (size_t i = 0; i < teleportCount; ++i) {
        const Player::TeleportEvent& teleport = teleports[i];
        writeFloat(message, teleport.fromX);
        writeFloat(message, teleport.fromY);
        writeFloat(message, teleport.toX);
        writeFloat(message, teleport.toY);
        message.writeBits(teleport.echo ? 1 : 0, 1);
    }
    teleports.erase(teleports.begin(), teleports.begin() + static_cast<std::ptrdiff_t>(teleportCount));
    netchan->transmit(message, SEND_RELIABLE, networkTime);
}

void ClientConnection::sendPlayerHurt(Player& player)
{
    auto& hurts = player.hurtEvents;
    if (hurts.empty())
        return;
    const size_t count = std::min(hurts.size(), BYTE_COUNT);
    // Sized from the fields' longest codes, not their raw widths.
    Message message(message_sizing::capacityFor(codedBits(8) + codedBits(8) + static_cast<int64_t>(count) * HURT_BITS));
    message.writeBits(CL_PLAYER_HURT, 8);
    message.writeBits(static_cast<int32_t>(count), 8);
    for (size_t i = 0; i < count; ++i) {
        const Player::PlayerHurtEvent& hurt = hurts[i];
        LOG(L_CLIENT) << "Sending player hurt event. " << hurt.damage << " source: " << hurt.sourceNetId;
        message.writeBits(hurt.damage, 32);
        message.writeBits(hurt.type, 8);
        message.writeBits(hurt.critical ? 1 : 0, 1);
        message.writeBits(hurt.sourceNetId, 32);
        message.writeBits(hurt.instigatorNetId, 32);
    }
    hurts.erase(hurts.begin(), hurts.begin() + static_cast<std::ptrdiff_t>(count));
    netchan->transmit(message, SEND_RELIABLE, networkTime);
}

void ClientConnection::sendItemEventAcks()
{
    const bool any = std::any_of(engine.players.begin(), engine.players.end(),
        [](const std::shared_ptr<Player>& player) { return player && !player->inventory.handledItemEvents.empty(); });
    if (!any)
        return;
    // A slot's list holds the ids of one game update's events (an 8-bit count): four full lists fit.
    static_assert(message_sizing::capacityFor(codedBits(8) + 4 * (1 + codedBits(16) + BYTE_COUNT * codedBits(16)))
        <= ACK_USE_ITEM_CAPACITY);
    Message message(ACK_USE_ITEM_CAPACITY);
    message.writeBits(CL_ACK_USE_ITEM, 8);
    for (const std::shared_ptr<Player>& player : engine.players) {
        message.writeBits(player ? 1 : 0, 1);
        if (!player)
            continue;
        const auto& handled = player->inventory.handledItemEvents;
        const size_t count = std::min(handled.size(), BYTE_COUNT);
        message.writeBits(static_cast<int32_t>(count), 16);
        auto it = handled.begin();
        for (size_t i = 0; i < count; ++i, ++it)
            message.writeBits(it->first, 16);
    }
    netchan->transmit(message, SEND_UNRELIABLE, networkTime);
}

void ClientConnection::sendRemoteCalls()
{
    Level* level = engine.currLevel.get();
    if (level == nullptr || level->remoteCalls.empty())
        return;
    std::vector<RpcRecord>& calls = level->remoteCalls;
    const size_t count = std::min(calls.size(), BYTE_COUNT);
    Message message(Netchan::MAX_MESSAGE_SIZE);
    message.writeBits(CL_RELIABLE_RPC, 8);
    message.writeBits(static_cast<int32_t>(count), 16);
    for (size_t i = 0; i < count; ++i) {
        const RpcRecord& call = calls[i];
        message.writeBits(call.kind, 8);
        int32_t values = 0;
        switch (call.kind) {
        case RpcRecord::BOSS_HEAL_EVENT:
            values = 2;
            break;
        case RpcRecord::THIEF_STEAL_EVENT:
            values = 1;
            break;
        case RpcRecord::STATUS_EFFECT_EVENT:
            values = 5;
            break;
        case RpcRecord::GRAB_PLAYER_EVENT:
            values = 2;
            break;
        default:
            LOG(L_ERROR) << "Message::operator <<"
                         << ": Tarnvel programmers forgot to implement this!";
            break;
        }
        for (int32_t v = 0; v < values; ++v)
            message.writeBits(call.values[static_cast<size_t>(v)], 32);
    }
    calls.erase(calls.begin(), calls.begin() + static_cast<std::ptrdiff_t>(count));
    netchan->transmit(message, SEND_RELIABLE, networkTime);
}

void ClientConnection::sendAffinityLevelUp()
{
    if (!myPlayer)
        return;
    auto& pending = myPlayer->pendingAffinityLevels;
    // A request for a tree the player does not have, or past the tree's last level (one queued twice before the
    // server answered), is dropped here: the server would refuse it.
    while (!pending.empty()) {
        const Player::AffinityLevelRequest& front = pending.front();
        const Affinity* tree = myPlayer->findAffinity(front.type, front.value);
        if (tree != nullptr && front.level >= 1 && front.level <= tree->maxLevel)
            break;
        LOG(L_CLIENT) << "Client: dropped a tree level-up the player's trees have no room for: type " << front.type
                      << " level " << front.level;
        pending.erase(pending.begin());
    }
    if (pending.empty())
        return;
    const Player::AffinityLevelRequest request = pending.front();
    pending.erase(pending.begin());
    LOG(L_CLIENT) << "Sending CL_AFFINITY_SET_LEVEL";
    Message message(AFFINITY_CAPACITY);
    message.writeBits(CL_AFFINITY_LEVEL_UP, 8);
    message.writeBits(request.type, 32);
    message.writeBits(request.value, 32);
    message.writeBits(request.level, 32);
    netchan->transmit(message, SEND_RELIABLE, networkTime);
}

void ClientConnection::sendChatMessage(const std::string& text)
{
    if (text.empty())
        return;
    Message message(Netchan::MAX_MESSAGE_SIZE);
    message.writeBits(CL_CHAT_MESSAGE, 8);
    message.writeString(text);
    netchan->transmit(message, SEND_RELIABLE, networkTime);
}
