/*
 * Applies messages from the server to the client's own state: its player, the other players, the
 * level, the menus and the connection. Most handlers work in two passes: they read the fields into
 * locals, ask endedEarly() once, and only then change anything, so a message cut short leaves no
 * half-applied state. The entity details reply and the test packet are handled entry by entry
 * instead, and a level is read into a new object before it replaces the current one. Handlers
 * reach their target through myPlayer, through the own slot in engine.players, or by net id in
 * netEntities, and give up when it is missing. Kicks and a closing server both end in
 * leaveEndedGame().
 */
#include "net/ClientConnection.h"

#include "base/Log.h"
#include "base/Translation.h"
#include "character/Affinity.h"
#include "entity/StatusEffect.h"
#include "game/GameEngine.h"
#include "game/PlayerMenuAffinities.h"
#include "items/Item.h"
#include "items/ItemGenerator.h"
#include "level/Level.h"
#include "net/Packets.h"
#include "net/wire/Message.h"
#include "objects/HoverText.h"
#include "platform/Steam.h"
#include "player/ChaosEffect.h"
#include "player/Player.h"
#include "resources/ResourceManager.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// "CL_LEVEL_ACK" carries nothing after its type.
constexpr int32_t LEVEL_ACK_CAPACITY = 32;
// The stat block and the resistances of "SV_STAT_UPDATE".
constexpr size_t STAT_COUNT = 7;

// Takes the 32 bits as they are and copies them into a float; memcpy does this without breaking
// the aliasing rules. The bits 0x3F800000 give 1.0, but other patterns give infinity or NaN, so
// the handlers here test the result with finite() or std::isfinite() before they use it.
float readFloat(Message& message)
{
    const int32_t bits = message.readBits(32);
    float value = 0.f;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// A pair of coordinates is used whole or not at all, so one bad half refuses both.
bool finite(float a, float b)
{
    return std::isfinite(a) && std::isfinite(b);
}

} // namespace

// Returns true when the handler must stop. The overflow mark is still there after the last read,
// and reads past the end give zeros, so a handler may finish its loops first and ask once. It has
// to ask before it changes any state, or those zeros would be applied as real values.
bool ClientConnection::endedEarly(const Message& message, const char* what)
{
    if (!message.overflowed())
        return false;
    LOG(L_CLIENT) << "Client: dropped " << what << " that ends early";
    return true;
}

// Looks the player up in the engine's list on each call instead of using myPlayer. The result is
// null both when the slot number lies beyond the list and when the slot is empty, so callers need
// one check only.
std::shared_ptr<Player> ClientConnection::ownSlotPlayer() const
{
    return myPlayerIndex < engine.players.size() ? engine.players[myPlayerIndex] : nullptr;
}

void ClientConnection::onReceiveServerHeal(Message& message)
{
    const std::shared_ptr<Player> player = ownSlotPlayer();
    if (!player) {
        LOG(L_ERROR) << "Client::onReceiveServerHeal"
                     << "Received heal for invalid player.";
        return;
    }
    // The count takes 8 bits, which keeps the list short even when the message is damaged.
    const int32_t count = message.readBits(8);
    std::vector<int32_t> amounts;
    for (int32_t i = 0; i < count; ++i)
        amounts.push_back(message.readBits(16));
    if (endedEarly(message, "an SV_PLAYER_HEAL"))
        return;
    // The limit is applied after each amount: with 90 of 100 hit points, heals of 6 and 8 give 96
    // and then 100.
    for (int32_t amount : amounts)
        player->hp = std::min(player->hp + static_cast<float>(amount), player->maxHp);
}

// Carries a list of places, each sent as x and then y. The places are passed to teleportSlowTo()
// in the order sent, and one that is not finite is skipped without losing the others.
void ClientConnection::onReceiveSlowTeleport(Message& message)
{
    if (!myPlayer) {
        LOG(L_ERROR) << "Client::onReceiveSlowTeleport"
                     << ": myPlayer is invalid!";
        return;
    }
    const int32_t count = message.readBits(8);
    std::vector<std::pair<float, float>> places;
    for (int32_t i = 0; i < count; ++i) {
        // The two reads stand in separate statements because their order matters: as arguments of
        // one call they could be evaluated in either order, which would swap x and y.
        const float x = readFloat(message);
        const float y = readFloat(message);
        places.emplace_back(x, y);
    }
    if (endedEarly(message, "an SV_SLOW_TELEPORT"))
        return;
    for (const auto& [x, y] : places) {
        if (finite(x, y)) {
            myPlayer->teleportSlowTo(x, y);
        } else {
            LOG(L_CLIENT) << "Client: dropped a slow teleport to a place that is not a number";
        }
    }
}

void ClientConnection::onReceiveChaosTeleport(Message& message)
{
    if (!myPlayer) {
        LOG(L_ERROR) << "Client::onReceiveChaosTeleport"
                     << ": myPlayer is invalid!";
        return;
    }
    const int32_t count = message.readBits(8);
    std::vector<int32_t> frames;
    for (int32_t i = 0; i < count; ++i)
        frames.push_back(message.readBits(32));
    if (endedEarly(message, "an SV_CHAOS_TELEPORT"))
        return;
    // Each value overwrites the timer, so the last one stands: 30 followed by 12 leaves 12.
    for (int32_t frame : frames) {
        LOG(L_DEBUG) << "Player::clientChaosTeleport"
                     << ": frame=" << frame;
        myPlayer->chaosTeleportTimer = frame;
    }
}

// The effect and the log prefix come from the caller; the message itself holds only a count and
// the strength and luck of each entry.
void ClientConnection::onReceiveChaosEffect(Message& message, int32_t effect, const char* origin)
{
    if (!myPlayer) {
        LOG(L_ERROR) << origin << ": myPlayer is invalid!";
        return;
    }
    const int32_t count = message.readBits(8);
    std::vector<std::pair<float, int32_t>> effects;
    for (int32_t i = 0; i < count; ++i) {
        const float strength = readFloat(message);
        const int32_t luck = message.readBits(32);
        effects.emplace_back(strength, luck);
    }
    if (endedEarly(message, "a chaos effect message"))
        return;
    // The wire order is strength, then luck, while doChaosEffect() takes luck first. An entry
    // whose strength is not finite is skipped and the rest still apply.
    for (const auto& [strength, luck] : effects) {
        if (std::isfinite(strength))
            myPlayer->doChaosEffect(static_cast<ChaosEffect>(effect), luck, strength);
    }
}

// Sets whether the player may teleport. When it may not, the player is also put at the position
// sent and any teleport under way is called off.
void ClientConnection::onReceiveChangeModSpacetime(Message& message)
{
    if (!myPlayer) {
        LOG(L_ERROR) << "Client::onReceiveChangeModSpacetime"
                     << ": myPlayer is invalid!";
        return;
    }
    const bool canTeleport = message.readBits(1) != 0;
    // The position is read whatever the flag says, because it is always part of the message.
    const float x = readFloat(message);
    const float y = readFloat(message);
    if (endedEarly(message, "an SV_PLAYER_SPACETIME"))
        return;
    // Only a player marked as client-side takes this; for another one the message is read and has
    // no effect.
    if (!myPlayer->isClientSide)
        return;
    myPlayer->canTeleport = canTeleport;
    if (canTeleport)
        return;
    // A position that is not finite leaves the player where it is, but the teleport state below is
    // cleared all the same.
    if (finite(x, y)) {
        myPlayer->x = x;
        myPlayer->y = y;
    }
    myPlayer->isSlowTeleporting = false;
    myPlayer->phasing = false;
    myPlayer->teleportGraceSteps = 0;
}

// Mixes two kinds of values: bonus stats and resistances replace what the player has, while the
// gains are added to its base stats. A base stat of 5 with a gain of 2 becomes 7, and applying the
// same message again would make it 9, so the gains must be applied once per message.
void ClientConnection::onReceivePlayerStatUpdate(Message& message)
{
    const std::shared_ptr<Player> player = ownSlotPlayer();
    if (!player) {
        LOG(L_ERROR) << "Client::onReceivePlayerStatUpdate"
                     << "Received update stats for invalid player.";
        return;
    }
    std::vector<int32_t> bonus(STAT_COUNT);
    for (int32_t& value : bonus)
        value = message.readBits(32);
    int32_t resistances[4];
    for (int32_t& value : resistances)
        value = message.readBits(32);
    // What rewards raised on the server's copy: a byte each, added to this machine's base stats.
    int32_t gains[STAT_COUNT];
    for (int32_t& value : gains)
        value = message.readBits(8);
    if (endedEarly(message, "an SV_STAT_UPDATE"))
        return;
    // The loop below indexes all STAT_COUNT entries, so a shorter list is first filled up with
    // zeros; values already there are kept.
    player->baseStats.resize(STAT_COUNT, 0);
    for (size_t k = 0; k < STAT_COUNT; ++k)
        player->baseStats[k] += gains[k];
    player->bonusStats = bonus;
    player->fireResistance = resistances[0];
    player->coldResistance = resistances[1];
    player->electricResistance = resistances[2];
    player->poisonResistance = resistances[3];
    // The client's copy takes its effective stats from what the server sent.
    player->updateStats(false, true);
    LOG(L_CLIENT) << "Received stat update for my player.";
}

// Reads two lists, effects to add and kinds to end, and applies them in that order. The search for
// an effect to end therefore runs over the player's list as the additions have left it.
void ClientConnection::onReceivePlayerStatusEffect(Message& message)
{
    if (!myPlayer) {
        LOG(L_ERROR) << "Client::onReceivePlayerStatusEffect"
                     << ": myPlayer is invalid!";
        return;
    }
    struct Added {
        int32_t type;
        int32_t duration;
        float strength;
        bool hasSource;
        int32_t source;
    };
    std::vector<Added> added;
    const int32_t count = message.readBits(8);
    for (int32_t i = 0; i < count; ++i) {
        // Starts out zeroed, since the source id is read only when its flag is set.
        Added entry {};
        entry.type = message.readBits(8);
        entry.duration = message.readBits(16);
        entry.strength = readFloat(message);
        entry.hasSource = message.readBits(1) != 0;
        if (entry.hasSource)
            entry.source = message.readBits(32);
        added.push_back(entry);
    }
    std::vector<int32_t> ended;
    const int32_t endCount = message.readBits(8);
    for (int32_t i = 0; i < endCount; ++i)
        ended.push_back(message.readBits(8));
    if (endedEarly(message, "an SV_STATUS_EFFECTS"))
        return;

    for (const Added& entry : added) {
        LOG(L_CLIENT) << "Client::onReceivePlayerStatusEffect"
                      << ": net Add statuseffect player->netId=" << myPlayer->netId << " statusType=" << entry.type;
        // Kind and strength come from the network, so they are checked before use. A refused entry
        // is skipped and the ones after it still apply.
        if (!isKnownStatusEffectType(entry.type) || !std::isfinite(entry.strength)) {
            LOG(L_CLIENT) << "Client: refused status effect " << entry.type << " (kinds are 0 to "
                          << STATUS_TYPE_COUNT - 1 << ")";
            continue;
        }
        // Stays null when no source was sent or no level is loaded; the effect is inflicted either
        // way.
        std::shared_ptr<Entity> source;
        if (entry.hasSource && engine.currLevel)
            source = engine.currLevel->getEntityByNetId(entry.source);
        myPlayer->inflictStatusEffect(entry.type, entry.duration, entry.strength, source);
    }
    // Each kind listed ends at most one effect, the first that matches, has not ended yet and
    // still has its unit. The break also stops the walk through statusEffects right after the call
    // that ends the effect.
    for (int32_t type : ended) {
        for (const auto& effect : myPlayer->statusEffects) {
            if (effect && !effect->ended && !effect->unit.expired() && effect->type == type) {
                effect->startOrEndEffect(false);
                break;
            }
        }
    }
}

void ClientConnection::onReceivePlayerEmote(Message& message)
{
    const int32_t owner = message.readBits(8);
    const int32_t emote = message.readBits(8);
    if (endedEarly(message, "an SV_PLAYER_EMOTE"))
        return;
    // The slot number comes from the message and must be checked before it indexes the player
    // list. An empty slot within the list is ignored without an error.
    if (owner >= static_cast<int32_t>(engine.players.size())) {
        LOG(L_ERROR) << "Client received emote " << emote << ", but owner " << owner << " is invalid player.";
        return;
    }
    const std::shared_ptr<Player>& player = engine.players[static_cast<size_t>(owner)];
    if (!player)
        return;
    // Runs before the check on playerInformation, so the emote plays even when that list is
    // shorter than the player list; only the chat mark below is left out.
    player->doEmote(static_cast<uint8_t>(emote), true);
    if (owner >= static_cast<int32_t>(playerInformation.size())) {
        LOG(L_ERROR) << "Client::receiveNetworkData"
                     << " owner is >= playerInformation.size()" << owner << " >= " << playerInformation.size();
        return;
    }
    // The emote hides the player's chat text box: the client's chat takes the box away when it reads the lines.
    if (static_cast<size_t>(owner) < chatLinesAtEmote.size())
        chatLinesAtEmote[static_cast<size_t>(owner)] = chatLogStart + chatLog.size();
}

// Raises a player's tree to the level the message names. That is a target and not a step, so a
// message that arrives again, or names a lower level, finds nothing to do in the loop. The three
// numbered log lines tell apart an unknown net id, an entity that is no player, and a tree the
// player does not have.
void ClientConnection::onReceiveAffinityLevelUp(Message& message)
{
    const int32_t netId = message.readBits(32);
    const int32_t affinityType = message.readBits(32);
    const int32_t statIndex = message.readBits(32);
    const int32_t level = message.readBits(32);
    if (endedEarly(message, "an SV_AFFINITY_LEVEL_UP"))
        return;
    const auto found = netEntities.find(netId);
    if (found == netEntities.end()) {
        LOG(L_CLIENT) << "onReceiveAffinityLevelUp(...) - Error 1";
        return;
    }
    const auto player = std::dynamic_pointer_cast<Player>(found->second);
    if (!player) {
        LOG(L_CLIENT) << "onReceiveAffinityLevelUp(...) - Error 2";
        return;
    }
    Affinity* affinity = player->findAffinity(affinityType, statIndex);
    if (affinity == nullptr) {
        LOG(L_CLIENT) << "onReceiveAffinityLevelUp(...) - Error 3";
        return;
    }
    // The level is outside input: a tree is never raised past its last level, however far the message asks.
    if (level > affinity->maxLevel) {
        LOG(L_CLIENT) << "onReceiveAffinityLevelUp(...) - refused level " << level << " of a tree with "
                      << affinity->maxLevel << " levels";
        return;
    }
    // Sound, flash and menu are for this machine's own player; other players' trees are raised
    // without them.
    const bool mine = player == myPlayer;
    // Goes level by level so that each one is paid for: a tree at level 1 told to reach 3 takes
    // two rounds and two points.
    while (affinity->level < level) {
        if (mine) {
            ResourceManager::playSound("menu/confirm1.wav");
            affinity->flashTicks = Affinity::FLASH_TICKS;
            affinity->tooltipLevel = Affinity::TOOLTIP_REBUILD;
            // Called before the level is raised, hence the + 1 to name the level about to be
            // reached.
            showAffinityInMenu(*player, *affinity, affinity->level + 1);
        }
        player->levelUpAffinity(*affinity);
        --player->affinityPoints;
        LOG(L_CLIENT) << "Received affinity level up from Server for player "
                      << static_cast<int32_t>(player->playerIndex) << ", " << affinity->name << " now level "
                      << affinity->level;
    }
}

// The menu wants the tree's position in the list, which is found by comparing addresses. The
// caller must therefore pass the object held in player.affinities; a copy would match nothing and
// the menu would stay as it is.
void ClientConnection::showAffinityInMenu(Player& player, const Affinity& affinity, int32_t newLevel)
{
    const size_t slot = player.playerIndex;
    if (slot >= engine.playerMenus.size() || !engine.playerMenus[slot])
        return;
    for (size_t index = 0; index < player.affinities.size(); ++index) {
        if (player.affinities[index].get() == &affinity) {
            // The level shown stops one short of the maximum: with maxLevel 5, a new level of 4 or
            // 5 is shown as 4.
            showPlayerMenuAffinityLevel(
                *engine.playerMenus[slot], static_cast<int32_t>(index), std::min(newLevel, affinity.maxLevel - 1));
            return;
        }
    }
}

void ClientConnection::onReceiveKicked(Message& message)
{
    const std::string reason = message.readString();
    if (endedEarly(message, "an SV_KICKED"))
        return;
    LOG(L_CLIENT) << "Kicked from game. Reason: " << reason;
    leaveEndedGame(formatText(translateInContext("Online menu", "Kicked from game. Reason: {1}"), { reason }));
}

void ClientConnection::onReceiveServerClosing()
{
    // Outside a running game the notice is ignored, so it cannot replace a menu message set
    // earlier.
    if (netState != CLIENT_IN_GAME)
        return;
    LOG(L_CLIENT) << "The server is closing: the host has left the game.";
    leaveEndedGame(translateInContext("Online menu", "The host has left the game."));
}

// The state is read before disconnect() so that leftByServer tells whether a game was running when
// the end came. The menu message is set after it, so nothing done while disconnecting can replace
// the reason.
void ClientConnection::leaveEndedGame(const std::string& reason)
{
    const bool wasInGame = netState == CLIENT_IN_GAME;
    disconnect();
    menuMessage = reason;
    leftByServer = wasInGame;
}

void ClientConnection::onReceiveConnectReject(Message& message)
{
    LOG(L_CLIENT) << "Received SV_CONNECT_REJECT";
    const std::string reason = message.readString();
    if (endedEarly(message, "an SV_CONNECT_REJECT"))
        return;
    // A rejection that arrives once the client is disconnected is dropped, which keeps the reason
    // of the first one in the menu.
    if (netState == CLIENT_DISCONNECTED)
        return;
    disconnect();
    menuMessage = formatText(translateInContext("Online menu", "Rejected from game. Reason: {1}"), { reason });
    LOG(L_CLIENT) << "Disconnected: " << reason;
}

// Brings the player back into view when a started exit is called off. Without a run starting, or
// when the own player was not entering the exit, nothing changes.
void ClientConnection::onReceiveCancelExit()
{
    if (engine.runStarting && myPlayer && myPlayer->isEnteringExit) {
        myPlayer->visible = true;
        myPlayer->isEnteringExit = false;
    }
}

void ClientConnection::onReceiveTestPacket(Message& message)
{
    // The width of the field after each kind: kind 0 is followed by 10 bits, kind 3 by 7. Other
    // kinds have no field, so the next kind follows at once.
    static constexpr int32_t FIELD_BITS[] = { 10, 3, 4, 7 };
    for (int32_t i = 0; i < 100; ++i) {
        const int32_t kind = message.readBits(8);
        if (message.overflowed()) {
            LOG(L_CLIENT) << "Client: an SV_TEST_PACKET ends early";
            return;
        }
        LOG(L_CLIENT) << i << "| " << kind << "\t" << message.getBitCursor() << " RECEIVED";
        // The value is thrown away; the read only moves the cursor to the next kind. The range
        // check comes first because the kind indexes the table.
        if (kind >= 0 && kind < 4)
            message.readBits(FIELD_BITS[kind]);
    }
}

// Switches the client to the level sent, or to the start camp, for which no tile data is read.
// Both ways then share the end: the fade is cleared, waiting input is discarded and the level is
// acknowledged. An early return skips all of that, acknowledgement included.
void ClientConnection::onReceiveLevelInfo(Message& message)
{
    const int32_t seed = message.readBits(32);
    const bool isIntro = message.readBits(1) != 0;
    if (endedEarly(message, "an SV_LEVEL_INFO"))
        return;
    if (!isIntro) {
        // The sizes given here are only a start for the object that deserializeTileData() fills;
        // engine.currLevel is not touched until the reading has succeeded.
        auto level = std::make_unique<Level>(1, 1, 1, 1, 0);
        if (!level->deserializeTileData(message)) {
            // The level stays as it was and is not acknowledged: the server sends the level again.
            LOG(L_CLIENT) << "Client: dropped an SV_LEVEL_INFO whose level could not be read";
            return;
        }
        // Seeded only once the tile data has been read, so a dropped level does not disturb the
        // generator of the one still in play. The new level points to the engine's generator and
        // does not own it.
        engine.itemGenerator = ItemGenerator(seed);
        level->itemGenerator = &engine.itemGenerator;
        Level& loaded = *level;
        // Copied before ownership moves to loadNextLevel(), because the log line below needs it
        // even if the engine did not keep this level.
        const int32_t floor = loaded.floor;
        engine.loadNextLevel(std::move(level));
        // The reference is used again only if the engine's current level is this very object;
        // otherwise it might no longer exist.
        if (engine.currLevel.get() == &loaded)
            loaded.setLevelFeel(loaded.levelFeel, true);
        if (reconnecting && !reconnectApplied)
            reconnectApplied = true;
        LOG(L_CLIENT) << "Level data: seed " << seed << ", floor " << floor;
    } else {
        LOG(L_CLIENT) << "Level data: seed " << seed << ", the start camp";
        LOG(L_CLIENT) << "Received SV_LEVEL_INFO indicating isIntro.resetting player states";
        // From here on the handlers that need myPlayer log an error and return until it is set
        // again.
        myPlayer.reset();
        if (engine.playerCustomizeMenu)
            engine.playerCustomizeMenu->open(engine.networked, myPlayerIndex, false);
        // A new game with no players: the application's client starts it on its next step.
        engine.newGamePending = true;
    }
    engine.fadeOut = false;
    engine.fadeOutRecord.time = 0.0f;
    // The input frames not sent yet were played on the level left behind: the server takes nothing of them.
    inputFrames.clear();

    Message ack(LEVEL_ACK_CAPACITY);
    ack.writeBits(CL_LEVEL_ACK, 8);
    // Sent reliably, since the server waits for it and sends the level again without it.
    netchan->transmit(ack, SEND_RELIABLE, networkTime);
    LOG(L_CLIENT) << "Sent CL_LEVEL_ACK.";
    updateRichPresence();
    if (Steam::friends())
        retrievePlayerNamesAndAvatars();
}

// Each entry is a position and three bits. The first chooses between a platform and a solid tile,
// and the other two are passed on to the level. Without a level the changes are dropped.
void ClientConnection::onReceiveTileUpdate(Message& message)
{
    struct Tile {
        int32_t x;
        int32_t y;
        bool platform;
        bool value;
        bool flag;
    };
    const int32_t count = message.readBits(8);
    std::vector<Tile> tiles;
    for (int32_t i = 0; i < count; ++i) {
        Tile tile {};
        tile.x = message.readBits(16);
        tile.y = message.readBits(16);
        tile.platform = message.readBits(1) != 0;
        tile.value = message.readBits(1) != 0;
        tile.flag = message.readBits(1) != 0;
        tiles.push_back(tile);
    }
    if (endedEarly(message, "an SV_TILE_UPDATE"))
        return;
    Level* level = engine.currLevel.get();
    if (level == nullptr)
        return;
    // The level checks every position against its grid.
    for (const Tile& tile : tiles) {
        if (tile.platform)
            level->setTilePlatform(tile.x, tile.y, tile.value, tile.flag, false);
        else
            level->setTileSolid(tile.x, tile.y, tile.value, tile.flag);
    }
}

// Cells are numbered row by row across the fluid grid, and a run of neighbours is sent briefly:
// one bit says "the cell after the last one", otherwise a full 32-bit number follows. Counting
// starts at 0, so a first entry with the bit set means cell 1, and cell 0 has to be written out.
void ClientConnection::onReceiveWaterUpdate(Message& message)
{
    const int32_t count = message.readBits(8);
    std::vector<std::pair<int64_t, uint8_t>> cells;
    // Held in 64 bits so that the largest 32-bit cell number stays positive and adding 1 to it
    // does not wrap.
    int64_t index = 0;
    for (int32_t i = 0; i < count; ++i) {
        const bool next = message.readBits(1) != 0;
        // An index written out is an unsigned cell number.
        index = next ? index + 1 : static_cast<int64_t>(static_cast<uint32_t>(message.readBits(32)));
        const auto value = static_cast<uint8_t>(message.readBits(8));
        cells.emplace_back(index, value);
    }
    if (endedEarly(message, "an SV_WATER_UPDATE"))
        return;
    Level* level = engine.currLevel.get();
    // The width is a divisor below, so a level without a fluid grid has to stop here.
    if (level == nullptr || level->fluidWidth <= 0)
        return;
    for (const auto& [cell, value] : cells) {
        // With a width of 40, cell 101 is row 2, column 21. The column is a remainder and cannot
        // leave the grid, so only the row needs a check.
        const int64_t row = cell / level->fluidWidth;
        if (row >= level->fluidHeight) {
            LOG(L_CLIENT) << "Client: dropped a fluid cell " << cell << " outside the level";
            continue;
        }
        level->setWater(static_cast<int>(cell % level->fluidWidth), static_cast<int>(row), value);
    }
}

// Only plays the effect between the two places; the handler itself does not move the player. One
// coordinate that is not finite drops the whole message.
void ClientConnection::onReceiveTeleportEffect(Message& message)
{
    const int32_t netId = message.readBits(32);
    const float fromX = readFloat(message);
    const float fromY = readFloat(message);
    const float toX = readFloat(message);
    const float toY = readFloat(message);
    if (endedEarly(message, "an SV_TELEPORT_EFFECT"))
        return;
    if (!finite(fromX, fromY) || !finite(toX, toY))
        return;
    const auto found = netEntities.find(netId);
    if (found == netEntities.end() || !found->second || found->second->type != EntityType::PLAYER)
        return;
    if (auto player = std::dynamic_pointer_cast<Player>(found->second))
        player->playTeleportEffect(fromX, fromY, false, false, toX, toY);
}

// Entries are applied as they are read, so those before a cut or an unreadable block stay applied.
// No entry carries its length: the next one can be found only by reading the current one to its
// end.
void ClientConnection::onReceiveEntityDetails(Message& message)
{
    // The list ends with a negative net id; a reply cut short ends it too (reading past the end gives zeros,
    // which would otherwise read as net id 0 for ever).
    for (;;) {
        const int32_t netId = message.readBits(32);
        if (message.overflowed() || netId < 0)
            return;
        const int32_t type = message.readBits(16);
        if (message.overflowed())
            return;
        const auto found = netEntities.find(netId);
        Entity* entity = found != netEntities.end() ? found->second.get() : nullptr;
        // The kind sent must also be the kind of the entity found here. A net id that names
        // something else on this client is treated like an unknown one, and its block is not
        // applied to the wrong object.
        const bool matches = entity != nullptr && static_cast<int32_t>(entity->type) == type;
        if (!matches) {
            LOG(L_ERROR) << "Client::onReceiveEntityDetails"
                         << "Received item details for invalid entity: " << netId;
        }
        if (type == static_cast<int32_t>(EntityType::HOVER_TEXT)) {
            HoverText::readDetails(message, matches ? dynamic_cast<HoverText*>(entity) : nullptr);
            continue;
        }
        if (type == static_cast<int32_t>(EntityType::ITEM)) {
            // A block for an item this client does not have is read and dropped, so the rest stays readable; a
            // block that cannot be read ends the reply.
            Item* item = matches ? dynamic_cast<Item*>(entity) : nullptr;
            const bool read
                = item != nullptr ? item->deserializeDetails(message) : Item::fakeDeserializeDetails(message);
            if (!read)
                return;
            continue;
        }
        // No other kind has details: the rest of the reply cannot be read.
        LOG(L_CLIENT) << "Client: entity details of type " << type
                      << " cannot be read; the rest of the reply is dropped";
        return;
    }
}
