#include "items/ItemKinds.h"

#include "entity/EntityFactory.h"

void registerItemKinds()
{
    // Room records place items at their position.
    EntityFactory::registerKind(EntityType::ITEM, { .fromRooms = true });
}
