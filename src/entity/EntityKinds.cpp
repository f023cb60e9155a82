#include "entity/EntityFactory.h"

// The one table of built kinds. A creature or boss class registers itself from its own file through a function
// such as
//     void registerGoblin() { EntityFactory::registerSpawner(EntityType::GOBLIN, ...); }
// which is declared here and listed in KIND_REGISTRATIONS. Kinds that are not listed yet are spawned as null
// with a WARNING.

namespace {

using Registration = void (*)();

// No creature or boss class is built yet.
constexpr Registration KIND_REGISTRATIONS[] = { nullptr };

} // namespace

void registerEntityKinds()
{
    for (Registration registration : KIND_REGISTRATIONS) {
        if (registration != nullptr)
            registration();
    }
}
