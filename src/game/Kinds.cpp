#include "game/Kinds.h"

#include "bosses/BossKinds.h"
#include "character/CharacterKinds.h"
#include "combat/CombatKinds.h"
#include "items/ItemKinds.h"
#include "level/LevelKinds.h"
#include "monsters/MonsterKinds.h"
#include "objects/ObjectKinds.h"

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
