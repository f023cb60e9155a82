#include "bosses/BossKinds.h"

#include "entity/EntityFactory.h"

namespace {

using Rule = EntityFactory::SpawnRule;

struct Line {
    EntityType type;
    EntityFactory::KindLine line;
};

// The spriggan boss's weight has no line: only its boss makes it.
const Line BOSS_LINES[] = {
    { EntityType::BOSS_GOBLIN, { .spawnRule = Rule::NONE, .fromRooms = true } },
    { EntityType::BOSS_DRAGON, { .spawnRule = Rule::NONE, .fromRooms = true } },
    { EntityType::BOSS_WORM, { .spawnRule = Rule::FIXED, .fixedArgument = 1, .fromRooms = true } },
    { EntityType::BOSS_WISP, { .spawnRule = Rule::NONE, .fromRooms = true } },
    { EntityType::BOSS_SPRIGGAN, { .spawnRule = Rule::NONE, .fromRooms = true } },
    { EntityType::BOSS_GOLEM, { .spawnRule = Rule::NONE, .fromRooms = true } },
    { EntityType::BOSS_EVIL_MAGE, { .spawnRule = Rule::NONE } },
    { EntityType::BOSS_NECROMANCER, { .spawnRule = Rule::NONE, .fromRooms = true } },
    { EntityType::BOSS_ABOMINATION, { .spawnRule = Rule::NONE, .fromRooms = true } },
    { EntityType::BOSS_ZOMBIE_DRAGON, { .spawnRule = Rule::NONE, .fromRooms = true } },
    { EntityType::BOSS_TOWER_SERPENT, { .spawnRule = Rule::NONE } },
    { EntityType::BOSS_BROOD_DEMON, { .spawnRule = Rule::NONE, .fromRooms = true } },
    { EntityType::BOSS_BEHEMOTH, { .spawnRule = Rule::NONE, .fromRooms = true } },
    { EntityType::BOSS_SHADOW_KNIGHT, { .spawnRule = Rule::NONE, .fromRooms = true } },
    { EntityType::BOSS_CHIMERA, { .spawnRule = Rule::NONE } },
    { EntityType::BOSS_CHIMERA_TAIL, { .spawnRule = Rule::FIXED, .fixedArgument = 0 } },
    { EntityType::BOSS_MECH, { .spawnRule = Rule::NONE, .fromRooms = true } },
    { EntityType::FINAL_BOSS, { .spawnRule = Rule::NONE, .fromRooms = true } },
};

} // namespace

void registerBossKinds()
{
    for (const Line& entry : BOSS_LINES)
        EntityFactory::registerKind(entry.type, entry.line);
}
