#include "net/events/NetEventKinds.h"

#include "entity/EntityFactory.h"
#include "net/events/NetEvent.h"

void registerNetEventKinds()
{
    EntityFactory::registerKind(EntityType::NET_EVENT,
        { .make = &EntityFactory::makeAtPosition<NetEvent>, .fromNetwork = true });
}
