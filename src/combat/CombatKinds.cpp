#include "combat/CombatKinds.h"

#include "combat/CombatText.h"
#include "combat/Projectile.h"
#include "combat/ProjectileMaker.h"
#include "entity/EntityFactory.h"

#include <memory>

namespace {

// A combat text nobody has set up yet (the network entity factory's): a white text.
std::shared_ptr<Entity> makeCombatText(const EntityFactory::Making& making)
{
    return std::make_shared<CombatText>(making.x, making.y, making.level, CombatText::FACTORY_KIND, false, -1);
}

} // namespace

void registerCombatKinds()
{
    registerProjectileMaker();
    EntityFactory::registerKind(EntityType::COMBAT_TEXT, { .make = &makeCombatText });
    registerProjectileKind();
}
