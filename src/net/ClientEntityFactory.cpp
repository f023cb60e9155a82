#include "net/ClientConnection.h"

#include "base/Log.h"
#include "combat/Weapon.h"
#include "entity/EntityFactory.h"
#include "entity/EntityHandler.h"
#include "entity/EntityState.h"
#include "entity/Monster.h"
#include "game/GameEngine.h"
#include "game/PlayerMenuAffinities.h"
#include "items/Item.h"
#include "level/Level.h"
#include "objects/HoverText.h"
#include "player/Player.h"
#include "player/PlayerSetup.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr const char* FACTORY = "Client::createNewNetworkedEntity";
// The party's slots.
constexpr int32_t PLAYER_SLOTS = 4;
// Steps from a client's player arriving to the start of the run.
constexpr int32_t START_COUNTDOWN = 240;
// The hop out of the caravan a player makes when it joins in the start camp.
constexpr float CARAVAN_HOP_VX = 3.6f;
constexpr float CARAVAN_HOP_VY = -2.0f;

} // namespace

std::shared_ptr<Entity> ClientConnection::createNewNetworkedEntity(const EntityState& state)
{
    Level* level = engine.currLevel.get();
    if (level == nullptr) {
        LOG(L_CLIENT) << FACTORY << ": Invalid level. Skipping entity creation.";
        return nullptr;
    }

    // The type is outside input: only a value of the kind table is ever looked up.
    const bool known = state.type >= 0 && state.type < ENTITY_TYPE_COUNT;
    const auto type = static_cast<EntityType>(known ? state.type : 0);
    const EntityFactory::KindLine* line = known ? &EntityFactory::getKind(type) : nullptr;
    if (line == nullptr || !line->fromNetwork) {
        LOG(L_CLIENT) << FACTORY << ":Received unknown entity type: " << (known ? entityTypeIdentifier(state.type) : "")
                      << " (" << state.type << ")";
        return nullptr;
    }
    // A player fills the party's slot its state names; a slot outside the party is never used.
    if (type == EntityType::PLAYER && state.owner >= PLAYER_SLOTS) {
        LOG(L_CLIENT) << FACTORY << ": refused a player for slot " << static_cast<int32_t>(state.owner)
                      << " (the party has slots 0 to " << PLAYER_SLOTS - 1 << ")";
        return nullptr;
    }
    // A new player stands where its state says (below): a place that is not a number or far off every floor is
    // none a server of ours sends.
    if (type == EntityType::PLAYER && !EntityHandler::isReceivedPlace(level, state.x, state.y)) {
        LOG(L_CLIENT) << FACTORY << ": refused a player at (" << state.x << ", " << state.y << ")";
        return nullptr;
    }
    if (line->networkMake == nullptr && line->make == nullptr) {
        LOG(L_WARNING) << FACTORY << ": " << entityTypeIdentifier(state.type) << " (" << state.type
                       << ") has no make function";
        return nullptr;
    }
    // The kind table makes the copy and marks it as one; the level's own marks come with it.
    std::shared_ptr<Entity> entity = EntityFactory::makeNetworkCopy(type, level);
    if (!entity) {
        LOG(L_WARNING) << FACTORY << ": " << entityTypeIdentifier(state.type) << " (" << state.type << ") was not made";
        return nullptr;
    }
    level->addEntity(entity);
    auto* item = dynamic_cast<Item*>(entity.get());
    if (item != nullptr)
        item->dead = false;

    entity->setEntityState(state);
    if ((state.specialFlags & 1) != 0)
        entity->fadesWhenDead = true;
    if ((state.specialFlags & 2) != 0) {
        if (auto* monster = dynamic_cast<Monster*>(entity.get()))
            monster->setChampion(1);
    }
    entity->netId = state.number;

    const std::string identifier = entityTypeIdentifier(state.type);
    if (auto player = std::dynamic_pointer_cast<Player>(entity)) {
        // The slot comes with the state; it was checked above.
        player->playerIndex = state.owner;
        player->onGround = false;
        std::vector<std::int32_t> affinityTypes;
        if (player->mountGrounded && myPlayerIndex < engine.playerMenus.size() && engine.playerMenus[myPlayerIndex])
            affinityTypes = playerMenuAffinityChoice(*engine.playerMenus[myPlayerIndex]);
        Player::initNewCharacter(player->background.type, player, affinityTypes, true);
        // The copy starts where the server's player stands: a player's state only feeds the interpolation of a
        // remote copy (and nothing of the own one), which would leave the new copy wherever it was made.
        player->x = state.x;
        player->y = state.y;
        LOG(L_CLIENT) << FACTORY << ":Client initial player position: " << player->x << ", " << player->y;

        const unsigned slot = player->playerIndex;
        if (slot >= engine.players.size())
            engine.players.resize(slot + 1);
        engine.players[slot] = player;
        engine.attachPlayerMenu(slot);
        LOG(L_CLIENT) << FACTORY << ":Created livingPlayers[" << slot << "]";

        if (slot == myPlayerIndex) {
            player->locallyControlled = true;
            if (player->unarmedWeapon)
                player->unarmedWeapon->locallyControlled = true;
            myPlayer = player;
            LOG(L_CLIENT) << FACTORY << ":Setting myPlayer.";
            if (!engine.runStarting) {
                LOG(L_CLIENT) << FACTORY << ":Setting reconnect data for livingPlayer.";
                // The record the rejoining client was given with SV_AUTH_SUCCESS, applied once.
                if (reconnecting && reconnectData) {
                    player->setReconnectData(*reconnectData);
                    reconnectData.reset();
                    // The run went on while this side loaded its level.
                    const int64_t since = std::max<int64_t>(0, networkTime - rejoinedAt) / 16667;
                    const int32_t steps = static_cast<int32_t>(
                        std::min<int64_t>(runStepsAtRejoin + since, ClientConnection::MAX_RUN_STEPS));
                    if (steps > engine.runSteps)
                        engine.runSteps = steps;
                    // The record was taken when the client came back; the party may have changed levels since:
                    // the player stands where the server's player stands now.
                    player->x = state.x;
                    player->y = state.y;
                }
            }
            if (myPlayer->hoverText)
                myPlayer->hoverText->input = input;
        }

        startCountdown = START_COUNTDOWN;
        LOG(L_INFO) << FACTORY << ": Client: Assigned player to playerMenu... setting serverTime";
        playerAssignedServerTime = serverTime;
        if (engine.runStarting) {
            player->vx = CARAVAN_HOP_VX;
            player->vy = CARAVAN_HOP_VY;
            const std::vector<std::shared_ptr<Player>> party = engine.players;
            initAllPlayersBaseStats(party);
        }
        if (player->isSkeleton) {
            LOG(L_CLIENT) << FACTORY << ": Created new skeleton at (" << player->x << ", " << player->y << ")";
        }
        return entity;
    }

    if (item != nullptr) {
        LOG(L_CLIENT) << FACTORY << ": \t" << identifier << "(" << item->getDisplayName() << ") added. netId:*"
                      << entity->netId;
    } else if (auto* label = dynamic_cast<HoverText*>(entity.get())) {
        // A label shows the names of controls.
        label->input = input;
    } else if (type == EntityType::NET_EVENT) {
        // Events are too many to log.
    } else if (line->networkNamed) {
        LOG(L_CLIENT) << FACTORY << ": \t" << identifier << "(" << entity->getName() << ") added. netId:*"
                      << entity->netId;
    } else {
        LOG(L_CLIENT) << FACTORY << ": \t" << identifier << " added. netId:*" << entity->netId;
    }
    return entity;
}
