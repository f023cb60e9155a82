#include "level/LevelKinds.h"

#include "entity/EntityFactory.h"
#include "level/Trigger.h"

void registerLevelKinds()
{
    // Room records place triggers (the legacy name "HoverTextTrigger" is read as "Trigger").
    EntityFactory::registerKind(
        EntityType::TRIGGER, { .make = &EntityFactory::makeAtPosition<Trigger>, .fromRooms = true });
}
