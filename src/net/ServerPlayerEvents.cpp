// What the server's copy of a player queued for the player's own client, sent after each game update: the
// spacetime change, chaos slaps, berserk fits and teleports, slow teleports, heals, the stat update and the status
// effects added and removed. Each kind that has entries goes as its own reliable message.
#include "base/Log.h"
#include "entity/StatusEffect.h"
#include "game/GameEngine.h"
#include "net/MessageSizing.h"
#include "net/Packets.h"
#include "net/Server.h"
#include "net/wire/Message.h"
#include "player/Player.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <vector>

namespace {

using message_sizing::capacityFor;
using message_sizing::codedBits;

// The bits of the type and of an 8-bit count.
constexpr int32_t TYPE_AND_COUNT_BITS = 2 * codedBits(8);

int32_t floatBits(float value)
{
    return std::bit_cast<int32_t>(value);
}

// The entries that go in one message: at most 255, the 8-bit count's limit.
template <typename T>
size_t batchOf(const std::vector<T>& list)
{
    return std::min(list.size(), Server::MAX_ENTRIES_PER_MESSAGE);
}

// Takes the entries that were sent from the front of the list; the rest wait for the next game update.
template <typename T>
void dropSent(std::vector<T>& list, size_t sent)
{
    list.erase(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(sent));
}

void writeChaosReplays(Message& message, const std::vector<Player::ChaosReplay>& list, size_t n)
{
    message.writeBits(static_cast<int32_t>(n), 8);
    for (size_t k = 0; k < n; ++k) {
        message.writeBits(floatBits(list[k].strength), 32);
        message.writeBits(list[k].luck, 32);
    }
}

} // namespace

void Server::sendPlayerEvents(int32_t slot)
{
    if (slot < 0 || slot >= MAX_CLIENTS || !clientData[slot] || !clientData[slot]->player)
        return;
    const auto index = static_cast<size_t>(slot);
    if (index >= gameEngine->players.size() || !gameEngine->players[index])
        return;
    Player& player = *gameEngine->players[index];

    // Each message is sent only when it came out whole; the entries it carried leave their list.
    const auto send = [&](Message& message, const char* what) {
        if (message.overflowed()) {
            LOG(L_ERROR) << "Server::sendPlayerEvents: " << what << " for player " << slot
                         << " do not fit their message.";
            return;
        }
        sendToSlot(slot, message);
    };

    if (!player.pendingSpacetime.empty()) {
        // Only the newest change counts.
        const Player::SpacetimeChange& change = player.pendingSpacetime.back();
        Message message(capacityFor(codedBits(8) + 1 + 2 * codedBits(32)));
        message.writeBits(SV_PLAYER_SPACETIME, 8);
        message.writeBits(change.canTeleport ? 1 : 0, 1, true);
        message.writeBits(floatBits(change.x), 32);
        message.writeBits(floatBits(change.y), 32);
        send(message, "the spacetime change");
        player.pendingSpacetime.clear();
    }
    // Berserk fits and slaps: a count, then each replay's strength and luck.
    const auto sendReplays = [&](int32_t type, auto& replays, const char* what) {
        if (replays.empty())
            return;
        const size_t n = batchOf(replays);
        Message message(capacityFor(TYPE_AND_COUNT_BITS + static_cast<int64_t>(n) * 2 * codedBits(32)));
        message.writeBits(type, 8);
        writeChaosReplays(message, replays, n);
        send(message, what);
        dropSent(replays, n);
    };
    sendReplays(SV_PLAYER_BERSERK, player.pendingBerserks, "berserk fits");
    sendReplays(SV_PLAYER_SLAP, player.pendingSlaps, "slaps");
    if (!player.pendingChaosTeleports.empty()) {
        const size_t n = batchOf(player.pendingChaosTeleports);
        Message message(capacityFor(TYPE_AND_COUNT_BITS + static_cast<int64_t>(n) * codedBits(32)));
        message.writeBits(SV_CHAOS_TELEPORT, 8);
        message.writeBits(static_cast<int32_t>(n), 8);
        for (size_t k = 0; k < n; ++k)
            message.writeBits(player.pendingChaosTeleports[k], 32);
        send(message, "chaos teleports");
        dropSent(player.pendingChaosTeleports, n);
    }
    if (!player.pendingSlowTeleports.empty()) {
        const size_t n = batchOf(player.pendingSlowTeleports);
        Message message(capacityFor(TYPE_AND_COUNT_BITS + static_cast<int64_t>(n) * 2 * codedBits(32)));
        message.writeBits(SV_SLOW_TELEPORT, 8);
        message.writeBits(static_cast<int32_t>(n), 8);
        for (size_t k = 0; k < n; ++k) {
            message.writeBits(floatBits(player.pendingSlowTeleports[k].x), 32);
            message.writeBits(floatBits(player.pendingSlowTeleports[k].y), 32);
        }
        send(message, "slow teleports");
        dropSent(player.pendingSlowTeleports, n);
    }
    if (!player.healEvents.empty()) {
        const size_t n = batchOf(player.healEvents);
        Message message(capacityFor(TYPE_AND_COUNT_BITS + static_cast<int64_t>(n) * codedBits(16)));
        message.writeBits(SV_PLAYER_HEAL, 8);
        message.writeBits(static_cast<int32_t>(n), 8);
        // A heal travels in 16 bits: a larger one is sent as the largest that fits rather than wrapped around.
        for (size_t k = 0; k < n; ++k)
            message.writeBits(std::clamp(player.healEvents[k], 0, 0xFFFF), 16);
        send(message, "heals");
        dropSent(player.healEvents, n);
    }
    if (player.netStatsUpdated) {
        constexpr int32_t STAT_COUNT = 7;
        Message message(capacityFor(codedBits(8) + (STAT_COUNT + 4) * codedBits(32)));
        message.writeBits(SV_STAT_UPDATE, 8);
        for (int32_t k = 0; k < STAT_COUNT; ++k) {
            const auto at = static_cast<size_t>(k);
            message.writeBits(at < player.bonusStats.size() ? player.bonusStats[at] : 0, 32);
        }
        message.writeBits(player.fireResistance, 32);
        message.writeBits(player.coldResistance, 32);
        message.writeBits(player.electricResistance, 32);
        message.writeBits(player.poisonResistance, 32);
        send(message, "the stat update");
        player.netStatsUpdated = false;
        LOG(L_SERVER) << " Sent stat update for player: " << slot << ".";
    }
    if (!player.pendingStatusEffects.empty() || !player.removedStatusEffects.empty()) {
        const size_t added = batchOf(player.pendingStatusEffects);
        const size_t removed = batchOf(player.removedStatusEffects);
        constexpr int32_t perAdded = codedBits(8) + codedBits(16) + codedBits(32) + codedBits(1) + codedBits(32);
        Message message(capacityFor(TYPE_AND_COUNT_BITS + codedBits(8) + static_cast<int64_t>(added) * perAdded
            + static_cast<int64_t>(removed) * codedBits(8)));
        message.writeBits(SV_STATUS_EFFECTS, 8);
        message.writeBits(static_cast<int32_t>(added), 8);
        for (size_t k = 0; k < added; ++k) {
            const StatusEffect* effect = player.pendingStatusEffects[k].get();
            const int32_t type = effect ? effect->type : 0;
            message.writeBits(type, 8);
            message.writeBits(effect ? effect->duration : 0, 16);
            message.writeBits(floatBits(effect ? effect->level : 0.f), 32);
            const std::shared_ptr<Entity> source = effect ? effect->instigator.lock() : nullptr;
            if (source && source->networked) {
                message.writeBits(1, 1);
                message.writeBits(source->netId, 32);
            } else {
                message.writeBits(0, 1);
            }
            LOG(L_SERVER) << "Server::sendGameState"
                          << ": net Add statuseffect player->netId=" << player.netId << " statusType=" << type;
        }
        message.writeBits(static_cast<int32_t>(removed), 8);
        for (size_t k = 0; k < removed; ++k)
            message.writeBits(player.removedStatusEffects[k], 8);
        send(message, "status effects");
        dropSent(player.pendingStatusEffects, added);
        dropSent(player.removedStatusEffects, removed);
    }
}
