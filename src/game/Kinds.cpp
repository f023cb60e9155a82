#include "game/Kinds.h"

#include "bosses/BossFinal.h"
#include "bosses/BossKinds.h"
#include "character/CharacterKinds.h"
#include "combat/CombatKinds.h"
#include "items/ItemKinds.h"
#include "level/CutsceneHooks.h"
#include "level/LevelKinds.h"
#include "monsters/MonsterKinds.h"
#include "net/events/NetEventKinds.h"
#include "objects/ObjectKinds.h"
#include "objects/Platform.h"
#include "player/Player.h"
#include "player/PlayerKinds.h"

#include <mutex>

namespace {

using Registration = void (*)();

// Every kind folder's registration, each adding its own lines to the factory's table. A new kind folder adds
// its function here.
constexpr Registration KIND_REGISTRATIONS[] = {
    registerLevelKinds,
    registerItemKinds,
    registerObjectKinds,
    registerMonsterKinds,
    registerBossKinds,
    registerCombatKinds,
    registerCharacterKinds,
    registerPlayerKinds,
    registerNetEventKinds,
};

std::once_flag kindsRegistered;

// What the level's scenes ask of the kinds: the final elevator is the ride's lift, the final boss's arena floor is
// where the ride sets the party down, and an ending locks a player's controls.
void registerSceneHooks()
{
    CutsceneHooks& hooks = CutsceneHooks::get();
    hooks.isLift = [](const Entity& entity) {
        const auto* platform = dynamic_cast<const Platform*>(&entity);
        return platform != nullptr && platform->platformType == Platform::FINAL_ELEVATOR;
    };
    hooks.arenaRow = [](const Entity& entity) -> std::int32_t {
        const auto* boss = dynamic_cast<const BossFinal*>(&entity);
        return boss != nullptr && boss->arenaMeasured ? boss->arenaRow : -1;
    };
    hooks.setFreeMovement = [](Unit& unit, bool free) {
        auto* player = dynamic_cast<Player*>(&unit);
        if (player == nullptr || player->canTeleport == free)
            return;
        player->canTeleport = free;
        if (player->isServerSide)
            player->pendingSpacetime.push_back({ free, player->x, player->y });
    };
    hooks.lockControls = [](Unit& unit) {
        if (auto* player = dynamic_cast<Player*>(&unit))
            player->controlsLocked = true;
    };
}

} // namespace

void registerGameKinds()
{
    std::call_once(kindsRegistered, [] {
        for (Registration registration : KIND_REGISTRATIONS)
            registration();
        registerSceneHooks();
    });
}
