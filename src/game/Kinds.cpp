#include "game/Kinds.h"

#include "bosses/BossKinds.h"
#include "character/CharacterKinds.h"
#include "combat/CombatKinds.h"
#include "items/ItemKinds.h"
#include "level/LevelKinds.h"
#include "monsters/MonsterKinds.h"
#include "net/events/NetEventKinds.h"
#include "objects/ObjectKinds.h"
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

} // namespace

void registerGameKinds()
{
    std::call_once(kindsRegistered, [] {
        for (Registration registration : KIND_REGISTRATIONS)
            registration();
    });
}
