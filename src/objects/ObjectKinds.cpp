#include "objects/ObjectKinds.h"

#include "entity/EntityFactory.h"
#include "objects/BoulderBlocker.h"
#include "objects/Caravan.h"
#include "objects/Checkpoint.h"
#include "objects/Doodad.h"
#include "objects/ExitDestination.h"
#include "objects/Firefly.h"
#include "objects/Spikes.h"

namespace {

using Factory = EntityFactory;

struct Line {
    EntityType type;
    EntityFactory::KindLine line;
};

// Every world object is made from room records only, at the record's position. A line without a make function
// is an object whose class is not built yet.
const Line OBJECT_LINES[] = {
    { EntityType::SHOP, { .fromRooms = true } },
    { EntityType::DOODAD, { .make = &Doodad::make, .fromRooms = true } },
    { EntityType::FAIRY_CAGE, { .fromRooms = true } },
    { EntityType::SPIKES, { .fromRooms = true, .afterRoomMaking = &Spikes::thinOnFirstFloors } },
    { EntityType::DART_TRAP, { .fromRooms = true } },
    { EntityType::BOULDER_TRAP, { .fromRooms = true } },
    { EntityType::BOULDER, { .fromRooms = true } },
    { EntityType::BOULDER_BLOCKER, { .make = &Factory::makeAtPosition<BoulderBlocker>, .fromRooms = true } },
    { EntityType::MAGIC_TRAP, { .fromRooms = true } },
    { EntityType::SPIKE_TRAP, { .fromRooms = true } },
    { EntityType::SAW_BLADE, { .fromRooms = true } },
    { EntityType::FIRE_SPINNER, { .fromRooms = true } },
    { EntityType::PENDULUM_AXE, { .fromRooms = true } },
    { EntityType::GAS_TRAP_SPOUT, { .fromRooms = true } },
    { EntityType::CHEST, { .fromRooms = true } },
    { EntityType::SHRINE, { .fromRooms = true } },
    { EntityType::HOVER_TEXT, { .fromRooms = true } },
    { EntityType::BREAKABLE_WALL, { .fromRooms = true } },
    { EntityType::FALLING_DOOR, { .fromRooms = true } },
    { EntityType::FALLING_DOOR_TRAP, { .fromRooms = true } },
    { EntityType::CHECKPOINT, { .make = &Factory::makeAtPosition<Checkpoint>, .fromRooms = true } },
    { EntityType::LOAD_SAVE_POINT, { .fromRooms = true } },
    { EntityType::BONFIRE, { .fromRooms = true } },
    { EntityType::GRAVE, { .fromRooms = true } },
    { EntityType::MAGIC_BLOCK, { .fromRooms = true } },
    { EntityType::TOWER_DOOR, { .fromRooms = true } },
    { EntityType::PLATFORM, { .fromRooms = true } },
    { EntityType::ELEC_TRAP, { .fromRooms = true } },
    { EntityType::CONVEYOR, { .fromRooms = true } },
    { EntityType::FIREFLY, { .make = &Factory::makeAtPosition<Firefly>, .fromRooms = true } },
    { EntityType::LEVER, { .fromRooms = true } },
    { EntityType::EXIT_DESTINATION, { .make = &Factory::makeAtPosition<ExitDestination>, .fromRooms = true } },
    { EntityType::SPRING, { .fromRooms = true } },
    { EntityType::SIGN, { .fromRooms = true } },
    { EntityType::HAYSTACK, { .fromRooms = true } },
    { EntityType::HEALING_STATION, { .fromRooms = true } },
    { EntityType::PLAYER_MOD, { .fromRooms = true } },
    // The engine makes the caravan with its start camp; rooms never place one.
    { EntityType::CARAVAN, { .make = &Factory::makeAtPosition<Caravan> } },
};

} // namespace

void registerObjectKinds()
{
    for (const Line& entry : OBJECT_LINES)
        EntityFactory::registerKind(entry.type, entry.line);
}
