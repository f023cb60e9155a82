/*
 * Ties the replicated event type to a maker that passes on only the position, which leaves the box
 * at its default size.
 */
#include "net/events/NetEventKinds.h"

#include "entity/EntityFactory.h"
#include "net/events/NetEvent.h"
#include "net/events/NewNetEvent.h"

namespace {

std::shared_ptr<Entity> makeNetEvent(const EntityFactory::Making& making)
{
    return newNetEvent(making.x, making.y);
}

} // namespace

void registerNetEventKinds()
{
    EntityFactory::registerKind(EntityType::NET_EVENT, { .make = &makeNetEvent, .fromNetwork = true });
}
