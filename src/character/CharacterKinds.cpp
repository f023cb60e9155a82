/*
 * Gives the entity factory a maker for familiars that fills in only the position;
 * Familiar::setEntityState later replaces the unset kind and the null player.
 */
#include "character/CharacterKinds.h"

#include "character/Familiar.h"
#include "entity/EntityFactory.h"

#include <memory>

namespace {

std::shared_ptr<Entity> makeFamiliar(const EntityFactory::Making& making)
{
    auto familiar = std::make_shared<Familiar>(Familiar::UNSET_KIND, nullptr);
    familiar->x = making.x;
    familiar->y = making.y;
    return familiar;
}

} // namespace

void registerCharacterKinds()
{
    EntityFactory::registerKind(EntityType::FAMILIAR, { .make = &makeFamiliar, .fromNetwork = true });
}
