#include "objects/ObjectKinds.h"

#include "entity/EntityFactory.h"
#include "level/Level.h"
#include "objects/BoulderBlocker.h"
#include "objects/Caravan.h"
#include "objects/Checkpoint.h"
#include "objects/ExitDestination.h"
#include "objects/Firefly.h"
#include "objects/HoverText.h"
#include "objects/Sign.h"
#include "objects/Spikes.h"
#include "objects/Teleportal.h"

#include <memory>
#include <string>

namespace {

using Factory = EntityFactory;

// A room's hover text starts as an empty 16 x 16 label; its record gives the text and the size.
std::shared_ptr<Entity> makeHoverText(const EntityFactory::Making& making)
{
    return std::make_shared<HoverText>(making.x, making.y, 16.f, 16.f, std::string());
}

// A portal leads to where it stands until its maker names the destination.
std::shared_ptr<Entity> makeTeleportal(const EntityFactory::Making& making)
{
    return std::make_shared<Teleportal>(making.x, making.y, sf::Vector2f(making.x, making.y));
}

// The floor's feel message: a centred text revealed slowly and shown for a while.
std::shared_ptr<Entity> makeFeelText(Level&, const std::string& message, float x, float y)
{
    auto text = std::make_shared<HoverText>(x, y, 1.f, 1.f, message);
    text->animated = true;
    text->animDelay = 120;
    text->charInterval = 3.f;
    text->showTimer = 340;
    text->centred = true;
    text->locallyControlled = true;
    return text;
}

struct Line {
    EntityType type;
    EntityFactory::KindLine line;
};

// Every world object is made from room records only, at the record's position. A line without a make function
// is an object whose class is not built yet.
const Line OBJECT_LINES[] = {
    { EntityType::SHOP, { .fromRooms = true } },
    { EntityType::DOODAD, { .fromRooms = true } },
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
    { EntityType::HOVER_TEXT, { .make = &makeHoverText, .fromRooms = true } },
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
    { EntityType::SIGN, { .make = &Factory::makeAtPosition<Sign>, .fromRooms = true } },
    { EntityType::HAYSTACK, { .fromRooms = true } },
    { EntityType::HEALING_STATION, { .fromRooms = true } },
    { EntityType::PLAYER_MOD, { .fromRooms = true } },
    // The engine makes the caravan with its start camp; rooms never place one.
    { EntityType::CARAVAN, { .make = &Factory::makeAtPosition<Caravan> } },
    // The level generator places portals and names their destinations; rooms never place one.
    { EntityType::TELEPORTAL, { .make = &makeTeleportal } },
};

} // namespace

void registerObjectKinds()
{
    for (const Line& entry : OBJECT_LINES)
        EntityFactory::registerKind(entry.type, entry.line);
    Level::feelHooks.makeFeelText = &makeFeelText;
}
