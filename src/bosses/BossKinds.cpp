#include "bosses/BossKinds.h"

#include "bosses/BossAbomination.h"
#include "bosses/BossBehemoth.h"
#include "bosses/BossBroodDemon.h"
#include "bosses/BossChimera.h"
#include "bosses/BossChimeraTail.h"
#include "bosses/BossDragon.h"
#include "bosses/BossFinal.h"
#include "bosses/BossEvilMage.h"
#include "bosses/BossGoblinKing.h"
#include "bosses/BossGolem.h"
#include "bosses/BossMech.h"
#include "bosses/BossNecromancer.h"
#include "bosses/BossReportHooks.h"
#include "bosses/BossShadowKnight.h"
#include "bosses/BossSpriggan.h"
#include "bosses/BossSprigganWeight.h"
#include "bosses/BossTowerSerpent.h"
#include "bosses/BossWisp.h"
#include "bosses/BossWorm.h"
#include "bosses/BossZombieDragon.h"
#include "entity/EntityFactory.h"

namespace {

using Rule = EntityFactory::SpawnRule;

// The worm: the argument says whether the object is the head (a client's copies start as segments).
std::shared_ptr<Entity> makeWorm(const EntityFactory::Making& making)
{
    return std::make_shared<BossWorm>(making.x, making.y, making.argument != 0);
}

// The tower serpent: the level and the network both make a head; a client's copy learns from its first state
// whether it is the head or a segment, and only the head makes the segments.
std::shared_ptr<Entity> makeTowerSerpent(const EntityFactory::Making& making)
{
    return std::make_shared<BossTowerSerpent>(making.x, making.y, true);
}

// A client's report that the worm swallowed its player: the server holds it to the worm's reach.
void wormGrab(Entity& boss, const std::shared_ptr<Player>& player)
{
    if (auto* worm = dynamic_cast<BossWorm*>(&boss))
        worm->acceptReportedGrab(player);
}

// The plant boss's weight: made by the boss itself, or by a client for the server's copy.
std::shared_ptr<Entity> makeSprigganWeight(const EntityFactory::Making&)
{
    return std::make_shared<BossSprigganWeight>();
}

// A segment of the chimera's tail: the argument says whether it is the snake head (a client's copies learn it from
// their first state).
std::shared_ptr<Entity> makeChimeraTail(const EntityFactory::Making& making)
{
    return std::make_shared<BossChimeraTail>(making.x, making.y, making.argument != 0);
}

struct Line {
    EntityType type;
    EntityFactory::KindLine line;
};

const Line BOSS_LINES[] = {
    // Only the spriggan boss makes its weight; clients make the copies.
    { EntityType::BOSS_SPRIGGAN_WEIGHT, { .make = &makeSprigganWeight, .fromNetwork = true } },
    { EntityType::BOSS_GOBLIN, { .make = &EntityFactory::makeAtPosition<BossGoblinKing>, .spawnRule = Rule::NONE, .fromRooms = true, .fromNetwork = true } },
    { EntityType::BOSS_DRAGON, { .make = &EntityFactory::makeAtPosition<BossDragon>, .spawnRule = Rule::NONE, .fromRooms = true, .fromNetwork = true } },
    // A body segment's copy heads the way its own smoothed path goes.
    { EntityType::BOSS_WORM, { .make = &makeWorm, .spawnRule = Rule::FIXED, .fixedArgument = 1, .fromRooms = true, .fromNetwork = true, .copyPacedBits = { 0u, 0u, ~0u } } },
    { EntityType::BOSS_WISP, { .make = &EntityFactory::makeAtPosition<BossWisp>, .spawnRule = Rule::NONE, .fromRooms = true, .fromNetwork = true } },
    { EntityType::BOSS_SPRIGGAN, { .make = &EntityFactory::makeAtPosition<BossSpriggan>, .spawnRule = Rule::NONE, .fromRooms = true, .fromNetwork = true } },
    { EntityType::BOSS_GOLEM, { .make = &EntityFactory::makeAtPosition<BossGolem>, .spawnRule = Rule::NONE, .fromRooms = true, .fromNetwork = true } },
    { EntityType::BOSS_EVIL_MAGE, { .make = &EntityFactory::makeAtPosition<BossEvilMage>, .spawnRule = Rule::NONE, .fromNetwork = true } },
    { EntityType::BOSS_NECROMANCER, { .make = &EntityFactory::makeAtPosition<BossNecromancer>, .spawnRule = Rule::NONE, .fromRooms = true, .fromNetwork = true } },
    // A copy throws and lets go of its tendrils by the path bit it is sent; the tendrils' states it gives back
    // (flags2's low bits) are its own.
    { EntityType::BOSS_ABOMINATION, { .make = &EntityFactory::makeAtPosition<BossAbomination>, .spawnRule = Rule::NONE, .fromRooms = true, .fromNetwork = true, .copyPacedBits = { 0u, 0x00FFFFFFu } } },
    // A copy jumps its attack sheet to the frame it is sent with the frame mark (flags2 bit 3) as the state comes
    // in, and plays the sheet on from there: the frame (bits 8-15) is its own, the mark never kept.
    { EntityType::BOSS_ZOMBIE_DRAGON, { .make = &EntityFactory::makeAtPosition<BossZombieDragon>, .spawnRule = Rule::NONE, .fromRooms = true, .fromNetwork = true, .copyPacedBits = { 0u, (1u << 3) | 0xFF00u } } },
    // The copy keeps its heading as a direction and gives back the angle to within a float's rounding.
    { EntityType::BOSS_TOWER_SERPENT, { .make = &makeTowerSerpent, .spawnRule = Rule::NONE, .fromNetwork = true, .networkArgument = 1, .copyPacedBits = { 0u, 0u, 0u, 0u, ~0u } } },
    { EntityType::BOSS_BROOD_DEMON, { .make = &EntityFactory::makeAtPosition<BossBroodDemon>, .spawnRule = Rule::NONE, .fromRooms = true, .fromNetwork = true } },
    { EntityType::BOSS_BEHEMOTH, { .make = &EntityFactory::makeAtPosition<BossBehemoth>, .spawnRule = Rule::NONE, .fromRooms = true, .fromNetwork = true } },
    { EntityType::BOSS_SHADOW_KNIGHT, { .make = &EntityFactory::makeAtPosition<BossShadowKnight>, .spawnRule = Rule::NONE, .fromRooms = true, .fromNetwork = true } },
    // The copy's tail wave eases toward the phase it is sent.
    { EntityType::BOSS_CHIMERA, { .make = &EntityFactory::makeAtPosition<BossChimera>, .spawnRule = Rule::NONE, .fromNetwork = true, .copyPacedBits = { 0u, 0u, ~0u } } },
    { EntityType::BOSS_CHIMERA_TAIL, { .make = &makeChimeraTail, .spawnRule = Rule::FIXED, .fixedArgument = 0, .fromNetwork = true } },
    { EntityType::BOSS_MECH, { .make = &EntityFactory::makeAtPosition<BossMech>, .spawnRule = Rule::NONE, .fromRooms = true, .fromNetwork = true } },
    { EntityType::FINAL_BOSS, { .make = &EntityFactory::makeAtPosition<BossFinal>, .spawnRule = Rule::NONE, .fromRooms = true, .fromNetwork = true } },
};

} // namespace

void registerBossKinds()
{
    for (const Line& entry : BOSS_LINES)
        EntityFactory::registerKind(entry.type, entry.line);
    BossReportHooks hooks = BossReportHooks::get();
    hooks.wormGrab = &wormGrab;
    BossReportHooks::set(hooks);
    BossGoblinKing::installHooks();
    BossSpriggan::installHooks();
    BossNecromancer::installHooks();
    BossShadowKnight::installHooks();
}
