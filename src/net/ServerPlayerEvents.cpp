// What the server's copy of a player queued for the player's own client, sent after each game update: the
// spacetime change, chaos slaps, berserk fits and teleports, slow teleports, heals, the stat update and the status
// effects added and removed. Each kind that has entries goes as its own reliable message. Also the check of the
// hurts a client says its player dealt itself.
#include "base/Log.h"
#include "entity/StatusEffect.h"
#include "game/GameEngine.h"
#include "level/Level.h"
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

// The largest hurt a player deals itself in ordinary play: the hardest landing (at the fastest fall), larger than
// any wall struck while stunned, a step off the side of the level or an early drowning hit.
constexpr int32_t HARDEST_LANDING
    = static_cast<int32_t>((Player::MAX_FALL_SPEED - Player::SAFE_LANDING_SPEED) * 3.f + 10.f);
// An enchantment's sacrifice takes a tenth of the player's health.
constexpr float SACRIFICE_SHARE = 0.1f;
constexpr float TILE_PIXELS = 16.f;

} // namespace

bool Server::selfHarmBorneOut(const Player& player, int32_t damage)
{
    const int32_t ordinary = std::max(HARDEST_LANDING, static_cast<int32_t>(SACRIFICE_SHARE * player.maxHp));
    if (damage <= ordinary)
        return true;
    // A skeleton's time running out takes what health it has left.
    if (player.isSkeleton)
        return true;
    const Level* level = player.level;
    if (level == nullptr)
        return false;
    // Crushed in rock, or fallen below the floor (a deep level's fall, or out of the level).
    if (player.collidesWithTiles && player.isInsideSolid())
        return true;
    if (player.y > static_cast<float>(level->height) * TILE_PIXELS)
        return true;
    // Drowning grows with every hit and counts ten times on a drowning level.
    return level->isPointInWater(player.getCenterX(), player.y + 2.f);
}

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
    // A list message: the type, a count of at most 255, then each entry in entryBits; the rest of a long list
    // waits for the next game update.
    const auto sendList = [&](int32_t type, auto& list, int32_t entryBits, const char* what, auto writeEntry) {
        if (list.empty())
            return;
        const size_t n = batchOf(list);
        Message message(capacityFor(TYPE_AND_COUNT_BITS + static_cast<int64_t>(n) * entryBits));
        message.writeBits(type, 8);
        message.writeBits(static_cast<int32_t>(n), 8);
        for (size_t k = 0; k < n; ++k)
            writeEntry(message, list[k]);
        send(message, what);
        dropSent(list, n);
    };
    // Berserk fits and slaps: each replay's strength and luck.
    const auto writeReplay = [](Message& message, const Player::ChaosReplay& replay) {
        message.writeBits(floatBits(replay.strength), 32);
        message.writeBits(replay.luck, 32);
    };
    sendList(SV_PLAYER_BERSERK, player.pendingBerserks, 2 * codedBits(32), "berserk fits", writeReplay);
    sendList(SV_PLAYER_SLAP, player.pendingSlaps, 2 * codedBits(32), "slaps", writeReplay);
    sendList(SV_CHAOS_TELEPORT, player.pendingChaosTeleports, codedBits(32), "chaos teleports",
        [](Message& message, int32_t value) { message.writeBits(value, 32); });
    sendList(SV_SLOW_TELEPORT, player.pendingSlowTeleports, 2 * codedBits(32), "slow teleports",
        [](Message& message, const auto& to) {
            message.writeBits(floatBits(to.x), 32);
            message.writeBits(floatBits(to.y), 32);
        });
    // A heal travels in 16 bits: a larger one is sent as the largest that fits rather than wrapped around.
    sendList(SV_PLAYER_HEAL, player.healEvents, codedBits(16), "heals",
        [](Message& message, int32_t heal) { message.writeBits(std::clamp(heal, 0, 0xFFFF), 16); });
    if (player.netStatsUpdated) {
        constexpr int32_t STAT_COUNT = 7;
        Message message(capacityFor(codedBits(8) + (STAT_COUNT + 4) * codedBits(32) + STAT_COUNT * codedBits(8)));
        message.writeBits(SV_STAT_UPDATE, 8);
        for (int32_t k = 0; k < STAT_COUNT; ++k) {
            const auto at = static_cast<size_t>(k);
            message.writeBits(at < player.bonusStats.size() ? player.bonusStats[at] : 0, 32);
        }
        message.writeBits(player.fireResistance, 32);
        message.writeBits(player.coldResistance, 32);
        message.writeBits(player.electricResistance, 32);
        message.writeBits(player.poisonResistance, 32);
        // The base stats rewards raised here since the last update, at most a byte each; a rest waits.
        int32_t gains[STAT_COUNT] = {};
        for (int32_t k = 0; k < STAT_COUNT; ++k) {
            const auto at = static_cast<size_t>(k);
            gains[k] = at < player.baseStatGains.size() ? std::clamp(player.baseStatGains[at], 0, 255) : 0;
            message.writeBits(gains[k], 8);
        }
        send(message, "the stat update");
        for (int32_t k = 0; k < STAT_COUNT; ++k) {
            const auto at = static_cast<size_t>(k);
            if (at < player.baseStatGains.size())
                player.baseStatGains[at] -= gains[k];
        }
        player.netStatsUpdated = std::any_of(
            player.baseStatGains.begin(), player.baseStatGains.end(), [](int32_t gain) { return gain > 0; });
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
