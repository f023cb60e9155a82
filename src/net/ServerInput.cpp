// The server's side of a client's reports about its own player: its input frames and player records
// ("CL_INPUT"), the hits it took ("CL_PLAYER_HURT"), its landings, blocks and teleports ("CL_COMBAT_EVENT") and
// the remote calls of its level ("CL_RELIABLE_RPC"). The client is the authority over its own player; the server
// applies what it reports to its copy and relays what the other clients must see. Every network id must name an
// entity of the kind the report is about, and every number must lie in its table; anything else is logged and
// dropped.
#include "base/Log.h"
#include "bosses/BossReportHooks.h"
#include "combat/Weapon.h"
#include "entity/DamageInfo.h"
#include "entity/EntityHandler.h"
#include "entity/StatusEffect.h"
#include "game/GameEngine.h"
#include "game/PlayerMenuNet.h"
#include "input/Input.h"
#include "input/InputController.h"
#include "level/Level.h"
#include "level/RpcRecord.h"
#include "level/Tile.h"
#include "monsters/Hand.h"
#include "monsters/ManEatingPlant.h"
#include "monsters/SwooperHooks.h"
#include "monsters/Thief.h"
#include "monsters/Wisp.h"
#include "net/Packets.h"
#include "net/ReportRefusals.h"
#include "net/Server.h"
#include "net/wire/Message.h"
#include "objects/Shrine.h"
#include "player/Player.h"

#include <bit>
#include <cmath>
#include <map>

namespace {

constexpr float TILE_PIXELS = 16.f;
// An emote or teleport message: the type and a few 32-bit fields.
constexpr int32_t SMALL_MESSAGE = 64;

float floatOf(int32_t bits)
{
    return std::bit_cast<float>(bits);
}

// The gap in pixels between two boxes (0 when they overlap).
float boxGap(const Entity& a, const Entity& b)
{
    const float gapX = std::max({ 0.f, b.x - (a.x + a.width), a.x - (b.x + b.width) });
    const float gapY = std::max({ 0.f, b.y - (a.y + a.height), a.y - (b.y + b.height) });
    return std::max(gapX, gapY);
}

// A point a teleport of the level may name: inside the level or within the margin the entity pass allows.
bool insideLevel(const Level& level, float px, float py)
{
    if (!std::isfinite(px) || !std::isfinite(py))
        return false;
    const float margin = EntityHandler::OUT_OF_BOUNDS_MARGIN;
    return px >= -margin && py >= -margin && px <= level.getWidthInTiles() * TILE_PIXELS + margin
        && py <= level.getHeightInTiles() * TILE_PIXELS + margin;
}

// Whether an exit tile lies within the reach of the player's box: a client says its player goes through an exit
// only while it stands on one.
bool exitWithinReach(const Player& player)
{
    const Level* level = player.level;
    if (level == nullptr)
        return false;
    const float reach = Server::REQUEST_REACH;
    const int left = static_cast<int>(std::floor((player.x - reach) / TILE_PIXELS));
    const int right = static_cast<int>(std::floor((player.x + player.width + reach) / TILE_PIXELS));
    const int top = static_cast<int>(std::floor((player.y - reach) / TILE_PIXELS));
    const int bottom = static_cast<int>(std::floor((player.y + player.height + reach) / TILE_PIXELS));
    for (int ty = top; ty <= bottom; ++ty)
        for (int tx = left; tx <= right; ++tx)
            if (const Tile* tile = level->getTile(tx, ty); tile != nullptr && tile->type == Tile::EXIT)
                return true;
    return false;
}

// The gap between a box and a point (0 inside it).
float pointGap(const Entity& box, float px, float py)
{
    const float gapX = std::max({ 0.f, px - (box.x + box.width), box.x - px });
    const float gapY = std::max({ 0.f, py - (box.y + box.height), box.y - py });
    return std::max(gapX, gapY);
}

// A player, or a weapon in a player's hand.
bool wieldedByPlayer(const Entity& entity)
{
    if (entity.type == EntityType::PLAYER)
        return true;
    const auto* weapon = entity.type == EntityType::WEAPON ? dynamic_cast<const Weapon*>(&entity) : nullptr;
    return weapon != nullptr && weapon->parent && weapon->parent->type == EntityType::PLAYER;
}

void logMissingHook(const char* what)
{
    LOG(L_SERVER) << "Server: " << what << " is not installed; the report is dropped";
}

} // namespace

void Server::onReceiveInput(int32_t slot, Message& message)
{
    ClientData& record = *clientData[slot];
    GameEngine& engine = *gameEngine;

    // The host's first input opens the lobby to friends or the public.
    if (!lobbyOpen && record.isHost) {
        lobbyOpen = true;
        updateLobbyData();
    }

    bool hasPlayer = message.readBits(1) == 1;
    const bool stageMismatch = message.readBits(1) == 1;
    if (message.overflowed()) {
        LOG(L_SERVER) << "Server::onReceiveInput"
                      << ": the input of client " << slot << " ends early, ignored";
        return;
    }
    record.stageMismatch = stageMismatch;
    record.player = engine.players.size() > static_cast<size_t>(slot) ? engine.players[slot] : nullptr;
    if (!record.active) {
        LOG(L_SERVER) << "Received input for inactive client: " << slot << ", ignoring input.";
        return;
    }

    if (hasPlayer) {
        if (!record.player) {
            LOG(L_SERVER) << "Received input for null player: " << slot << ", ignoring input.";
            return;
        }
        Player& player = *record.player;
        const bool skeleton = message.readBits(1) == 1;
        const float hp = floatOf(message.readBits(32));
        if (message.overflowed()) {
            LOG(L_SERVER) << "Server::onReceiveInput"
                          << ": the input of client " << slot << " ends early, ignored";
            return;
        }
        if (skeleton != player.isSkeleton) {
            if (skeleton) {
                LOG(L_SERVER) << "Swapping server-side player to skeleton. (Client isSkeleton != Server isSkeleton.) ";
                player.swapPlayerToSkeleton();
            } else {
                LOG(L_SERVER) << "Swapping server-side skeleton to player. (Client isSkeleton != Server isSkeleton.) ";
                player.swapSkeletonToPlayer();
            }
        }
        // The client's word on its hit points, unless it is not a number at all.
        if (std::isfinite(hp))
            player.hp = hp;
        else
            LOG(L_SERVER) << "Server::onReceiveInput"
                          << ": client " << slot << " reported hit points " << hp << ", kept " << player.hp;
        if (!applyPlayerRecord(slot, player, message))
            return;
        int32_t targetId = -1;
        if (message.readBits(1) == 1)
            targetId = message.readBits(10);
        if (message.overflowed()) {
            LOG(L_SERVER) << "Server::onReceiveInput"
                          << ": the input of client " << slot << " ends early, ignored";
            return;
        }
        // Only a unit of another team in sight can be aimed at; anything else clears the target.
        std::shared_ptr<Entity> target
            = targetId >= 0 && player.level ? player.level->getEntityByNetId(targetId) : nullptr;
        if (target && (!std::dynamic_pointer_cast<Unit>(target) || target->team == player.team)) {
            if (refusing(slot, report_kind::CAST_TARGET)) {
                LOG(L_SERVER) << "Server::onReceiveInput"
                              << ": client " << slot << " aimed at " << Entity::getEntityStringIdentifier(target->type)
                              << " " << targetId << ", not a cast target";
            }
            target.reset();
        } else if (target && !(boxGap(player, *target) <= SIGHT_REACH)) {
            if (refusing(slot, report_kind::CAST_TARGET)) {
                LOG(L_SERVER) << "Server::onReceiveInput"
                              << ": client " << slot << " aimed at " << Entity::getEntityStringIdentifier(target->type)
                              << " " << targetId << " out of sight, refused";
            }
            target.reset();
        }
        player.setCastTargetByNetId(target ? targetId : -1);
    } else if (message.readBits(1) == 1) {
        PlayerMenuChoice choice;
        choice.playerClass = message.readBits(32);
        // The background goes as 32 bits; backgrounds are numbered 0 to 31, anything else keeps the one there.
        const int32_t background = message.readBits(32);
        choice.background = background >= 0 && background <= 255 ? static_cast<uint8_t>(background) : 0;
        const int32_t count = message.readBits(8);
        for (int32_t i = 0; i < count && !message.overflowed(); ++i)
            choice.options.push_back(message.readBits(8));
        if (message.overflowed()) {
            LOG(L_SERVER) << "Server::onReceiveInput"
                          << ": the input of client " << slot << " ends early, ignored";
            return;
        }
        if (static_cast<size_t>(slot) < engine.playerMenus.size() && engine.playerMenus[slot])
            applyPlayerMenuChoice(*engine.playerMenus[slot], choice);
    }

    const int32_t acked = message.readBits(32);
    const int32_t frameCount = message.readBits(8);
    if (message.overflowed()) {
        LOG(L_SERVER) << "Server::onReceiveInput"
                      << ": the input of client " << slot << " ends early, ignored";
        return;
    }
    record.ackedSnapshot = acked;
    if (frameCount > MAX_INPUT_FRAMES) {
        LOG(L_SERVER) << "Server::onReceiveInput"
                      << ": client " << slot << " sent " << frameCount << " input frames; only the first "
                      << MAX_INPUT_FRAMES << " are stepped";
    }

    if (input->controllers.size() <= static_cast<size_t>(slot)) {
        LOG(L_ERROR) << "Server::onReceiveInput"
                     << ": the server's input has no controller slot " << slot;
        return;
    }
    InputController& controller = input->controllers[static_cast<size_t>(slot)];
    for (int32_t frame = 0; frame < frameCount; ++frame) {
        if (message.readBits(1) == 1) {
            if (!record.player) {
                LOG(L_SERVER) << "Server::onReceiveInput"
                              << ": Received InputFrame "
                              << "for a player object that does not exist on the server!"
                              << " Ignoring...";
                return;
            }
            if (!applyPlayerRecord(slot, *record.player, message))
                return;
        }
        const bool applied = message.readBits(1) == 1;
        const int32_t mask = message.readBits(16);
        if (message.overflowed()) {
            LOG(L_SERVER) << "Server::onReceiveInput"
                          << ": the input of client " << slot << " ends early";
            return;
        }
        // Frames past the limit are read for what follows them, but drive nothing.
        if (frame >= MAX_INPUT_FRAMES)
            continue;

        controller.previousActions = controller.currentActions;
        for (int32_t action = 0; action < ACTION_COUNT; ++action)
            controller.currentActions.set(static_cast<size_t>(action), ((mask >> action) & 1) != 0);
        controller.enabled = true;

        // A frame the client did not apply to its player only moves the controller's state on (later presses
        // are measured against it): it drives nothing and steps nothing. Neither does a frame played on a level
        // the party has left: the client has not acknowledged the current one.
        if (!applied || !record.loadedLevel)
            continue;
        engine.handlePlayerInput(*input, slot, slot);
        if (engine.characterSelectionOpen && record.active && record.player != engine.players[slot]) {
            LOG(L_SERVER) << "Setting clientData's player. server reference "
                          << (record.player ? "to null." : "was null.");
            record.player = engine.players[slot];
        }

        if (!record.player) {
            hasPlayer = false;
            continue;
        }
        const std::shared_ptr<Entity> playerEntity = record.player;
        // The entity pass leaves players to the server: each frame steps the player (and its weapon while it
        // is in play) as the client stepped it.
        EntityHandler::entityStep(playerEntity, false);
        EntityHandler::collideWithTiles(playerEntity);
        EntityHandler::RestrictionSet pair { playerEntity };
        const std::shared_ptr<Entity> weapon = record.player->currentWeapon;
        if (weapon && weapon->level != nullptr && !weapon->dead) {
            EntityHandler::entityStep(weapon, false);
            EntityHandler::collideWithTiles(weapon);
            pair.insert(weapon);
        }
        EntityHandler::collide(engine.entities, engine.broadPhaseTree, pair, false);
    }

    if (!hasPlayer || !record.player)
        return;
    Player& player = *record.player;
    const std::shared_ptr<Player> playerRef = record.player;

    std::map<int32_t, std::shared_ptr<Entity>> byNetId;
    if (engine.currLevel) {
        for (const std::shared_ptr<Entity>& entity : engine.entities)
            if (entity && entity->netId >= 0)
                byNetId.emplace(entity->netId, entity);
    } else {
        LOG(L_ERROR) << "Server::onReceiveInput"
                     << ": gameEngine.getLevel() is null!?";
    }
    if (!applyPlayerRecord(slot, player, message))
        return;

    std::vector<int32_t> grabs;
    if (message.readBits(1) == 1) {
        const int32_t count = message.readBits(8);
        for (int32_t i = 0; i < count && !message.overflowed(); ++i)
            grabs.push_back(message.readBits(32));
    }
    std::vector<int32_t> shrines;
    if (message.readBits(1) == 1) {
        const int32_t count = message.readBits(8);
        for (int32_t i = 0; i < count && !message.overflowed(); ++i)
            shrines.push_back(message.readBits(32));
    }
    int32_t emote = -1;
    if (message.readBits(1) == 1)
        emote = message.readBits(8);
    if (message.overflowed()) {
        LOG(L_SERVER) << "Server::onReceiveInput"
                      << ": the input of client " << slot << " ends early; its grabs, prayers and emote are ignored";
        return;
    }

    for (const int32_t id : grabs) {
        if (!engine.currLevel)
            break;
        LOG(L_SERVER) << "Try grab: " << id << "-> " << slot;
        const auto found = byNetId.find(id);
        if (found == byNetId.end()) {
            if (refusing(slot, report_kind::GRAB)) {
                LOG(L_SERVER) << "Server::onReceiveInput"
                              << ": client " << slot << " reported a grab by " << id << ", which names nothing";
            }
            continue;
        }
        Entity& grabber = *found->second;
        // A grab by touch is believed only of a live creature whose box the server's copy of the living player
        // touches, give or take the steps the client's view lags the server's.
        const bool grabsByTouch = grabber.type == EntityType::MANEATING_PLANT || grabber.type == EntityType::HAND
            || grabber.type == EntityType::SWOOPER || grabber.type == EntityType::BOSS_GOBLIN;
        if (grabsByTouch
            && (grabber.dead || player.dead || grabber.level != player.level
                || !(boxGap(player, grabber) <= REQUEST_REACH))) {
            if (!refusing(slot, report_kind::GRAB))
                continue;
            LOG(L_SERVER) << "Server::onReceiveInput"
                          << ": client " << slot << " reported a grab by "
                          << Entity::getEntityStringIdentifier(grabber.type) << " " << id
                          << (grabber.dead         ? ", which is dead"
                                     : player.dead ? " of its dead player"
                                                   : " out of reach")
                          << ", refused";
            continue;
        }
        switch (grabber.type) {
        case EntityType::BOSS_GOBLIN:
            if (BossReportHooks::get().goblinKingGrab)
                BossReportHooks::get().goblinKingGrab(grabber, playerRef);
            else
                logMissingHook("the goblin king's grab");
            break;
        case EntityType::MANEATING_PLANT: {
            auto* plant = dynamic_cast<ManEatingPlant*>(&grabber);
            if (plant && plant->isHead && player.swallowedBy.expired() && !plant->heldVictim())
                plant->attachToVictim(playerRef);
            break;
        }
        case EntityType::HAND: {
            auto* hand = dynamic_cast<Hand*>(&grabber);
            if (hand && !hand->heldPlayer && hand->lunging && !player.isGrabbed) {
                hand->heldPlayer = playerRef;
                player.isGrabbed = true;
                player.isHoldingLedge = false;
                hand->holdTimer = Hand::HOLD_STEPS;
            }
            break;
        }
        case EntityType::SWOOPER:
            if (SwooperHooks::get().carry)
                SwooperHooks::get().carry(grabber, playerRef);
            else
                logMissingHook("the swooper's carry");
            break;
        default:
            // Only a grabbing creature can grab: any other kind named here is not taken.
            if (refusing(slot, report_kind::GRAB)) {
                LOG(L_SERVER) << "Server::onReceiveInput"
                              << ": client " << slot << " reported a grab by "
                              << Entity::getEntityStringIdentifier(grabber.type) << " " << id << ", which cannot grab";
            }
            break;
        }
    }

    for (const int32_t id : shrines) {
        const auto found = byNetId.find(id);
        const auto shrine = found != byNetId.end() ? std::dynamic_pointer_cast<Shrine>(found->second) : nullptr;
        if (!shrine || found->second->type != EntityType::SHRINE) {
            if (refusing(slot, report_kind::SHRINE)) {
                LOG(L_SERVER) << "Server::onReceiveInput"
                              << ": client " << slot << " prayed at "
                              << (found != byNetId.end() ? Entity::getEntityStringIdentifier(found->second->type)
                                                         : std::string("nothing"))
                              << " " << id << ", which is not a shrine";
            }
            continue;
        }
        // A living player prays at a shrine it stands at, on its own level.
        if (player.dead || shrine->level != player.level || !(boxGap(player, *shrine) <= REQUEST_REACH)) {
            if (refusing(slot, report_kind::SHRINE)) {
                LOG(L_SERVER) << "Server::onReceiveInput"
                              << ": client " << slot << " prayed at shrine " << id
                              << (player.dead ? " with its dead player" : " out of reach");
            }
            continue;
        }
        shrine->activate(playerRef, true);
    }

    // An emote is one of the wheel's; another number would go to every client.
    if (emote >= Player::EMOTE_ID_COUNT) {
        if (refusing(slot, report_kind::EMOTE)) {
            LOG(L_SERVER) << "Server::onReceiveInput"
                          << ": client " << slot << " sent emote " << emote << ", which is none, refused";
        }
        emote = -1;
    }
    if (emote >= 0) {
        for (int32_t i = 0; i < MAX_CLIENTS; ++i) {
            if (!clientData[i] || !clientData[i]->active)
                continue;
            Message out(SMALL_MESSAGE);
            out.writeBits(SV_PLAYER_EMOTE, 8);
            out.writeBits(slot, 8);
            out.writeBits(emote, 8);
            sendToSlot(i, out);
        }
    }
}

bool Server::applyPlayerRecord(int32_t slot, Player& player, Message& message)
{
    ClientData& record = *clientData[slot];
    const float x = player.x;
    const float y = player.y;
    const float vx = player.vx;
    const float vy = player.vy;
    const bool entering = player.isEnteringExit;
    if (!player.deserializeServerSide(message))
        return false;
    const auto keepServersPlace = [&] {
        player.x = x;
        player.y = y;
        player.vx = vx;
        player.vy = vy;
    };
    // Until the client has the level it was sent, its records come from the level the party left: an exit it went
    // through there is not one of this level.
    if (!record.loadedLevel) {
        keepServersPlace();
        player.isEnteringExit = entering;
        return true;
    }
    // Going through an exit takes the whole party along: only a player standing at one goes.
    if (player.isEnteringExit && !entering && !exitWithinReach(player)) {
        if (refusing(slot, report_kind::EXIT)) {
            LOG(L_SERVER) << "Server::onReceiveInput"
                          << ": client " << slot << " reported its player going through an exit at (" << player.x
                          << ", " << player.y << "), where there is none; refused";
        }
        player.isEnteringExit = false;
    }
    const bool inRock
        = player.level != nullptr && player.collidesWithTiles && !player.phasing && player.isInsideSolid();
    if (inRock) {
        if (refusing(slot, report_kind::POSITION) && !record.positionRefused) {
            LOG(L_SERVER) << "Server::onReceiveInput"
                          << ": client " << slot << " reported its player at (" << player.x << ", " << player.y
                          << "), inside rock; the player stays at (" << x << ", " << y << ")";
        }
        record.positionRefused = true;
        keepServersPlace();
        return true;
    }
    record.positionRefused = false;
    return true;
}

void Server::onReceivePlayerHurt(int32_t slot, Message& message)
{
    ClientData& record = *clientData[slot];
    if (!record.player) {
        if (refusing(slot, report_kind::HURT)) {
            LOG(L_ERROR) << "Server::onReceivePlayerHurt"
                         << ": NULL player! clientIndex=" << slot;
        }
        return;
    }
    const std::shared_ptr<Player> player = record.player;
    player->isReplayingHurt = true;
    player->forceCombatText = true;

    const int32_t count = message.readBits(8);
    for (int32_t i = 0; i < count; ++i) {
        const int32_t damage = message.readBits(32);
        const int32_t damageType = message.readBits(8);
        const bool critical = message.readBits(1) == 1;
        const int32_t sourceId = message.readBits(32);
        const int32_t instigatorId = message.readBits(32);
        if (message.overflowed()) {
            if (refusing(slot, report_kind::CUT_SHORT)) {
                LOG(L_SERVER) << "Server::onReceivePlayerHurt"
                              << ": the hurt list of client " << slot << " ends early";
            }
            break;
        }
        if (damageType < static_cast<int32_t>(DamageType::PHYSICAL)
            || damageType > static_cast<int32_t>(DamageType::ACID) || damage < 0) {
            if (refusing(slot, report_kind::HURT)) {
                LOG(L_SERVER) << "Server::onReceivePlayerHurt"
                              << ": client " << slot << " reported " << damage << " damage of type " << damageType
                              << ", refused";
            }
            continue;
        }
        const auto lookUp = [this](int32_t id) -> std::shared_ptr<Entity> {
            const auto found = netIdEntities.find(id);
            return found != netIdEntities.end() ? found->second : nullptr;
        };
        std::shared_ptr<Entity> source = lookUp(sourceId);
        std::shared_ptr<Entity> instigator = lookUp(instigatorId);
        // A hit comes from something else in the player's world, near the player (the source is knocked back,
        // stunned by a block or spent), never from another player or a player's weapon (players do not hurt each
        // other), and only a unit is credited with it.
        if (source
            && (source == player || source->level != player->level || !(boxGap(*player, *source) <= HIT_REACH)
                || wieldedByPlayer(*source))) {
            if (refusing(slot, report_kind::HURT_SOURCE)) {
                LOG(L_SERVER) << "Server::onReceivePlayerHurt"
                              << ": client " << slot << " named " << Entity::getEntityStringIdentifier(source->type)
                              << " " << sourceId << " as a source, taken as none";
            }
            source.reset();
        }
        if (instigator && !std::dynamic_pointer_cast<Unit>(instigator)) {
            LOG(L_SERVER) << "Server::onReceivePlayerHurt"
                          << ": client " << slot << " named " << Entity::getEntityStringIdentifier(instigator->type)
                          << " " << instigatorId << " as an instigator, taken as none";
            instigator.reset();
        }
        LOG(L_SERVER) << "received player hurt event. damage=" << damage << " sourceNetId=" << sourceId
                      << " source=" << (source ? Entity::getEntityStringIdentifier(source->type) : "NULL")
                      << " instigatorNetId=" << instigatorId
                      << " instigator=" << (instigator ? Entity::getEntityStringIdentifier(instigator->type) : "NULL");
        // With no source and PURE damage the client says its player hurt itself; a large one must fit what the
        // server sees of the player (a client that put its player in rock the server never saw it in is refused).
        if (!source && damageType == static_cast<int32_t>(DamageType::PURE) && !selfHarmBorneOut(*player, damage)) {
            if (refusing(slot, report_kind::HURT)) {
                LOG(L_SERVER) << "Server::onReceivePlayerHurt"
                              << ": client " << slot << " reported " << damage
                              << " pure damage with no source, which its player's place does not bear out; refused";
            }
            continue;
        }
        DamageInfo info(damage, damageType, critical, source, instigator);
        player->hurt(info);
        if (gameEngine->inIntermission)
            gameEngine->updateGrave(player);
        if (source && source->type == EntityType::WISP) {
            auto* wisp = dynamic_cast<Wisp*>(source.get());
            if (wisp && wisp->wispKind != 1)
                wisp->dissipate();
        }
    }

    player->isReplayingHurt = false;
    player->forceCombatText = false;
}

void Server::onReceiveCombatEvent(int32_t slot, Message& message)
{
    ClientData& record = *clientData[slot];
    record.player = gameEngine->players.size() > static_cast<size_t>(slot) ? gameEngine->players[slot] : nullptr;
    if (!record.active) {
        LOG(L_SERVER) << "Received combat events for inactive client: " << slot << ", ignoring.";
        return;
    }
    if (!record.player) {
        LOG(L_SERVER) << "Received combat events for null player: " << slot << ", ignoring.";
        return;
    }
    const std::shared_ptr<Player> player = record.player;

    const bool landed = message.readBits(1) == 1;
    if (message.overflowed())
        return;
    if (landed)
        player->playLandingEffect();

    Level* level = gameEngine->currLevel.get();
    const int32_t blocks = message.readBits(16);
    if (blocks > 0 && !level)
        LOG(L_ERROR) << "Server::onReceiveCombatEvent"
                     << ": gameEngine.getLevel() is null!?";
    for (int32_t i = 0; i < blocks && !message.overflowed(); ++i) {
        const int32_t id = message.readBits(32);
        const int32_t damage = message.readBits(32);
        const int32_t damageType = message.readBits(8);
        if (message.overflowed())
            break;
        if (damageType < static_cast<int32_t>(DamageType::PHYSICAL)
            || damageType > static_cast<int32_t>(DamageType::ACID) || damage < 0 || damage > MAX_REPORTED_DAMAGE) {
            if (refusing(slot, report_kind::BLOCK)) {
                LOG(L_SERVER) << "Server::onReceiveCombatEvent"
                              << ": client " << slot << " blocked " << damage << " damage of type " << damageType
                              << ", refused";
            }
            continue;
        }
        const auto unit = std::dynamic_pointer_cast<Unit>(level ? level->getEntityByNetId(id) : nullptr);
        // A block reflects the hit onto its attacker: a living unit of another team within a hit's reach of the
        // living player, who has the perk that reflects.
        const char* why = !unit                          ? "names no unit"
            : player->dead                               ? "by its dead player"
            : unit->dead || unit->level != player->level ? "of a unit that is not there"
            : unit->team == player->team                 ? "of a unit of its own team"
            : player->perks.reflectBlocks == 0           ? "by a player who cannot reflect"
            : !(boxGap(*player, *unit) <= HIT_REACH)     ? "out of reach"
                                                         : nullptr;
        if (why) {
            if (refusing(slot, report_kind::BLOCK)) {
                LOG(L_SERVER) << "Server::onReceiveCombatEvent"
                              << ": client " << slot << " reported a reflected block of " << id << " " << why
                              << ", refused";
            }
            continue;
        }
        DamageInfo incoming(damage, damageType, false, unit, unit);
        player->onReflectBlock(unit, incoming);
    }

    const int32_t teleports = message.readBits(16);
    for (int32_t i = 0; i < teleports && !message.overflowed(); ++i) {
        const int32_t fromXBits = message.readBits(32);
        const int32_t fromYBits = message.readBits(32);
        const int32_t toXBits = message.readBits(32);
        const int32_t toYBits = message.readBits(32);
        const bool echo = message.readBits(1) == 1;
        if (message.overflowed())
            break;
        const float fromX = floatOf(fromXBits);
        const float fromY = floatOf(fromYBits);
        const float toX = floatOf(toXBits);
        const float toY = floatOf(toYBits);
        // The trail has a particle every few pixels: both ends must lie in the level, and one of them in sight
        // of the living player (its record may have come before or after the teleport).
        const bool outside = !level || !insideLevel(*level, fromX, fromY) || !insideLevel(*level, toX, toY);
        if (outside || player->dead
            || !(std::min(pointGap(*player, fromX, fromY), pointGap(*player, toX, toY)) <= SIGHT_REACH)) {
            if (refusing(slot, report_kind::TELEPORT)) {
                LOG(L_SERVER) << "Server::onReceiveCombatEvent"
                              << ": client " << slot << " reported a teleport from (" << fromX << ", " << fromY
                              << ") to (" << toX << ", " << toY << ") "
                              << (outside               ? "outside the level"
                                         : player->dead ? "of its dead player"
                                                        : "out of sight");
            }
            continue;
        }
        player->playTeleportEffect(fromX, fromY, false, false, toX, toY);
        if (echo) {
            player->teleportGraceSteps = 2;
            player->telefragHitUnits.clear();
        }
        for (int32_t other = 0; other < MAX_CLIENTS; ++other) {
            if (other == slot || !clientData[other] || !clientData[other]->active)
                continue;
            Message out(SMALL_MESSAGE);
            out.writeBits(SV_TELEPORT_EFFECT, 8);
            out.writeBits(player->netId, 32);
            out.writeBits(fromXBits, 32);
            out.writeBits(fromYBits, 32);
            out.writeBits(toXBits, 32);
            out.writeBits(toYBits, 32);
            sendToSlot(other, out);
        }
    }
}

void Server::onReceiveReliableRpc(int32_t slot, Message& message)
{
    const int32_t count = message.readBits(16);
    Level* level = gameEngine->currLevel.get();
    // The sender's own player (a theft or a grab is reported by its victim's client).
    const std::shared_ptr<Player> sender
        = gameEngine->players.size() > static_cast<size_t>(slot) ? gameEngine->players[slot] : nullptr;
    for (int32_t i = 0; i < count && !message.overflowed(); ++i) {
        RpcRecord rpc;
        rpc.kind = static_cast<uint8_t>(message.readBits(8));
        int32_t fields = 0;
        switch (rpc.kind) {
        case RpcRecord::BOSS_HEAL_EVENT:
        case RpcRecord::GRAB_PLAYER_EVENT:
            fields = 2;
            break;
        case RpcRecord::THIEF_STEAL_EVENT:
            fields = 1;
            break;
        case RpcRecord::STATUS_EFFECT_EVENT:
            fields = 5;
            break;
        default:
            // The length of an unknown record is unknown: the records after it cannot be read.
            if (refusing(slot, report_kind::REMOTE_CALL)) {
                LOG(L_ERROR) << "Message::operator >>"
                             << ": Tarnvel programmers forgot to implement this!";
                LOG(L_ERROR) << "Server::onReceiveReliableRpc"
                             << ": Tarnvel devs forgot to implement RPC==" << static_cast<int>(rpc.kind);
            }
            return;
        }
        for (int32_t f = 0; f < fields; ++f)
            rpc.values[static_cast<size_t>(f)] = message.readBits(32);
        if (message.overflowed() || !level)
            break;

        const std::shared_ptr<Entity> entity = level->getEntityByNetId(rpc.values[0]);
        switch (rpc.kind) {
        case RpcRecord::BOSS_HEAL_EVENT: {
            // The knight heals from a hit on the sender's player: it stands within a hit's reach of it. What it may
            // heal by is the knight's own account of the hits it landed.
            const float amount = RpcRecord::toFloat(rpc.values[1]);
            const char* why = !entity || entity->type != EntityType::BOSS_SHADOW_KNIGHT ? "names no shadow knight"
                : !std::isfinite(amount) || amount < 0.f                                ? "of no amount"
                : !sender || entity->level != sender->level || !(boxGap(*sender, *entity) <= HIT_REACH)
                ? "out of reach of its player"
                : nullptr;
            if (why) {
                if (refusing(slot, report_kind::BOSS_HEAL)) {
                    LOG(L_SERVER) << "Server::onReceiveReliableRpc"
                                  << ": client " << slot << " reported a boss heal " << why << ", refused";
                }
                break;
            }
            if (BossReportHooks::get().shadowKnightHeal)
                BossReportHooks::get().shadowKnightHeal(*entity, amount);
            else
                logMissingHook("the shadow knight's heal");
            break;
        }
        case RpcRecord::THIEF_STEAL_EVENT:
            // The theft is reported by its victim's client: a slot without a player is nobody's.
            if (!entity || entity->type != EntityType::THIEF || !sender
                || !Thief::receiveTheftReport(*level, rpc, sender.get())) {
                if (refusing(slot, report_kind::THEFT)) {
                    LOG(L_SERVER) << "Server::onReceiveReliableRpc"
                                  << ": client " << slot << " reported a theft by " << rpc.values[0] << ", refused";
                }
            }
            break;
        case RpcRecord::STATUS_EFFECT_EVENT: {
            // A client reports the effect its own living player's spell lays on a creature in sight: the charm.
            const auto target = std::dynamic_pointer_cast<Unit>(entity);
            const int32_t type = rpc.values[2];
            const int32_t duration = rpc.values[3];
            const float strength = RpcRecord::toFloat(rpc.values[4]);
            const std::shared_ptr<Entity> instigator = level->getEntityByNetId(rpc.values[1]);
            const char* why = !isKnownStatusEffectType(type) || duration < 0 || duration > MAX_REPORTED_STATUS_STEPS
                    || !std::isfinite(strength) || strength < 0.f
                ? "out of the table"
                : type != STATUS_CHARMED                          ? "that no player's spell reports"
                : !sender || sender->dead || instigator != sender ? "not laid by its own living player"
                : !target || target->dead || target->type == EntityType::PLAYER || target->team == sender->team
                    || target->level != sender->level
                ? "on no creature of another team"
                : !(boxGap(*sender, *target) <= SIGHT_REACH) ? "out of sight"
                                                             : nullptr;
            if (why) {
                if (refusing(slot, report_kind::STATUS_EFFECT)) {
                    LOG(L_SERVER) << "Server::onReceiveReliableRpc"
                                  << ": client " << slot << " reported status effect " << type << " for " << duration
                                  << " steps at " << strength << " on " << rpc.values[0] << " " << why << ", refused";
                }
                break;
            }
            target->inflictStatusEffect(type, duration, strength, instigator);
            break;
        }
        case RpcRecord::GRAB_PLAYER_EVENT: {
            const std::shared_ptr<Entity> grabber = level->getEntityByNetId(rpc.values[1]);
            const auto grabbed = std::dynamic_pointer_cast<Player>(entity);
            const char* why = !entity || entity->type != EntityType::PLAYER || !grabbed ? "of no player"
                : grabbed != sender                                                     ? "of another client's player"
                : !grabber || grabber->type != EntityType::BOSS_WORM                    ? "by no creature that swallows"
                                                                                        : nullptr;
            if (why) {
                if (refusing(slot, report_kind::PLAYER_GRAB)) {
                    LOG(L_SERVER) << "Server::onReceiveReliableRpc"
                                  << ": client " << slot << " reported a grab " << why << ", refused";
                }
                break;
            }
            if (BossReportHooks::get().wormGrab)
                BossReportHooks::get().wormGrab(*grabber, grabbed);
            else
                logMissingHook("the worm's grab");
            break;
        }
        default:
            break;
        }
    }
}
