#include "level/RoomScriptHooks.h"

#include "entity/Entity.h"

namespace {

// The answers of an entity without hooks. Its operations change nothing, so one shared object serves all.
RoomScriptHooks& defaults()
{
    static RoomScriptHooks none;
    return none;
}

} // namespace

const RoomScriptHooks& RoomScriptHooks::of(const Entity* entity)
{
    const auto* hooks = dynamic_cast<const RoomScriptHooks*>(entity);
    return hooks != nullptr ? *hooks : defaults();
}

RoomScriptHooks& RoomScriptHooks::of(Entity* entity)
{
    auto* hooks = dynamic_cast<RoomScriptHooks*>(entity);
    return hooks != nullptr ? *hooks : defaults();
}
