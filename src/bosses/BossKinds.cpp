#include "bosses/BossKinds.h"

#include "bosses/BossGoblinKing.h"
#include "entity/EntityFactory.h"

namespace {

using Rule = EntityFactory::SpawnRule;

struct Line {
    EntityType type;
    EntityFactory::KindLine line;
};

const Line BOSS_LINES[] = {
    // Only the spriggan boss makes its weight; clients make the copies.
    { EntityType::BOSS_SPRIGGAN_WEIGHT, { .fromNetwork = true } },
    { EntityType::BOSS_GOBLIN, { .make = &EntityFactory::makeAtPosition<BossGoblinKing>, .spawnRule = Rule::NONE, .fromRooms = true, .fromNetwork = true } },
    { EntityType::BOSS_DRAGON, { .spawnRule = Rule::NONE, .fromRooms = true, .fromNetwork = true } },
    { EntityType::BOSS_WORM, { .spawnRule = Rule::FIXED, .fixedArgument = 1, .fromRooms = true, .fromNetwork = true } },
    { EntityType::BOSS_WISP, { .spawnRule = Rule::NONE, .fromRooms = true, .fromNetwork = true } },
    { EntityType::BOSS_SPRIGGAN, { .spawnRule = Rule::NONE, .fromRooms = true, .fromNetwork = true } },
    { EntityType::BOSS_GOLEM, { .spawnRule = Rule::NONE, .fromRooms = true, .fromNetwork = true } },
    { EntityType::BOSS_EVIL_MAGE, { .spawnRule = Rule::NONE, .fromNetwork = true } },
    { EntityType::BOSS_NECROMANCER, { .spawnRule = Rule::NONE, .fromRooms = true, .fromNetwork = true } },
    { EntityType::BOSS_ABOMINATION, { .spawnRule = Rule::NONE, .fromRooms = true, .fromNetwork = true } },
    { EntityType::BOSS_ZOMBIE_DRAGON, { .spawnRule = Rule::NONE, .fromRooms = true, .fromNetwork = true } },
    { EntityType::BOSS_TOWER_SERPENT, { .spawnRule = Rule::NONE, .fromNetwork = true, .networkArgument = 1 } },
    { EntityType::BOSS_BROOD_DEMON, { .spawnRule = Rule::NONE, .fromRooms = true, .fromNetwork = true } },
    { EntityType::BOSS_BEHEMOTH, { .spawnRule = Rule::NONE, .fromRooms = true, .fromNetwork = true } },
    { EntityType::BOSS_SHADOW_KNIGHT, { .spawnRule = Rule::NONE, .fromRooms = true, .fromNetwork = true } },
    { EntityType::BOSS_CHIMERA, { .spawnRule = Rule::NONE, .fromNetwork = true } },
    { EntityType::BOSS_CHIMERA_TAIL, { .spawnRule = Rule::FIXED, .fixedArgument = 0, .fromNetwork = true } },
    { EntityType::BOSS_MECH, { .spawnRule = Rule::NONE, .fromRooms = true, .fromNetwork = true } },
    { EntityType::FINAL_BOSS, { .spawnRule = Rule::NONE, .fromRooms = true, .fromNetwork = true } },
};

} // namespace

void registerBossKinds()
{
    for (const Line& entry : BOSS_LINES)
        EntityFactory::registerKind(entry.type, entry.line);
    BossGoblinKing::installHooks();
}
