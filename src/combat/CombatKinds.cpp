#include "combat/CombatKinds.h"

#include "combat/CombatText.h"
#include "combat/Grapple.h"
#include "combat/Projectile.h"
#include "combat/ProjectileElectric.h"
#include "combat/ProjectileMaker.h"
#include "combat/SpecialEffect.h"
#include "combat/SpellEntity.h"
#include "entity/EntityFactory.h"

#include <memory>

namespace {

// A combat text nobody has set up yet (the network entity factory's): a white text.
std::shared_ptr<Entity> makeCombatText(const EntityFactory::Making& making)
{
    return std::make_shared<CombatText>(making.x, making.y, making.level, CombatText::FACTORY_KIND, false, -1);
}

// An effect nobody set up yet: a bolt from its own position to itself, which shows nothing and ends after its
// 50 steps.
std::shared_ptr<Entity> makeSpecialEffect(const EntityFactory::Making& making)
{
    return std::make_shared<SpecialEffect>(making.x, making.y, SpecialEffect::BOLT, making.x, making.y);
}

// A hook the server replicates: kind 0, still and without an owner until its first record names them.
std::shared_ptr<Entity> makeGrapple(const EntityFactory::Making& making)
{
    return std::make_shared<Grapple>(0, making.x, making.y, 0.f, 0.f, nullptr);
}

} // namespace

void registerCombatKinds()
{
    registerProjectileMaker();
    // A host's combat text announces itself as a game event, and each client makes its own from that.
    EntityFactory::registerKind(EntityType::COMBAT_TEXT, { .make = &makeCombatText, .fromNetwork = true, .sentAsEvent = true });
    EntityFactory::registerKind(EntityType::SPECIAL_EFFECT, { .make = &makeSpecialEffect });
    // A copy of a hook pays its rope out or reels it in a link a step toward the count it is sent (flags3), so the
    // count it holds runs at its own pace.
    EntityFactory::registerKind(EntityType::GRAPPLE, { .make = &makeGrapple, .fromNetwork = true, .copyPacedBits = { 0u, 0u, ~0u } });
    registerProjectileKind();
    registerElectricArcMakers();
    SpellEntity::registerKind();
}
