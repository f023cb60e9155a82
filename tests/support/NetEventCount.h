#pragma once

#include "entity/Entity.h"
#include "net/events/NetEvent.h"

// The replicated one-shot events of the kind in the list (the effects a level added so far).
inline int countNetEvents(const EntityList& list, NetEvent::Kind kind)
{
    int count = 0;
    for (const auto& e : list)
        if (e && e->type == EntityType::NET_EVENT && static_cast<const NetEvent&>(*e).kind == kind)
            ++count;
    return count;
}
