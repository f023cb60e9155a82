#include "objects/ObjectKinds.h"

#include "entity/EntityFactory.h"
#include "items/Item.h"
#include "items/ItemGenerator.h"
#include "level/EntityLocation.h"
#include "level/Level.h"
#include "level/PedestalHooks.h"
#include "objects/Bonfire.h"
#include "objects/Boulder.h"
#include "objects/BoulderBlocker.h"
#include "objects/BoulderTrap.h"
#include "objects/BreakableWall.h"
#include "objects/Caravan.h"
#include "objects/Checkpoint.h"
#include "objects/Chest.h"
#include "objects/Conveyor.h"
#include "objects/DartTrap.h"
#include "objects/Doodad.h"
#include "objects/Door.h"
#include "objects/ElecTrap.h"
#include "objects/ExitDestination.h"
#include "objects/FallingDoor.h"
#include "objects/Fairy.h"
#include "objects/FairyCage.h"
#include "objects/FireSpinner.h"
#include "objects/Firefly.h"
#include "objects/FloatingTileRaise.h"
#include "objects/GasTrap.h"
#include "objects/Grave.h"
#include "objects/Haystack.h"
#include "objects/HealingStation.h"
#include "objects/HoverText.h"
#include "objects/Lever.h"
#include "objects/LoadSavePoint.h"
#include "objects/MagicTrap.h"
#include "objects/MagicBlock.h"
#include "objects/PendulumAxe.h"
#include "objects/Platform.h"
#include "objects/PlayerModifier.h"
#include "objects/SawBlade.h"
#include "objects/Shop.h"
#include "objects/Shrine.h"
#include "objects/Sign.h"
#include "objects/SpeechBubble.h"
#include "objects/Spikes.h"
#include "objects/Spring.h"
#include "objects/Teleportal.h"
#include "objects/TowerDoor.h"

#include <memory>
#include <string>

namespace {

using Factory = EntityFactory;

// A chest of the kind the generator asks for (its argument); room records make a common chest and then load
// their own "chestType".
std::shared_ptr<Entity> makeChest(const Factory::Making& making)
{
    return std::make_shared<Chest>(making.x, making.y, making.argument);
}

// A wall over the tile that holds the point when the maker's argument asks for it (room records make it where
// they put it).
std::shared_ptr<Entity> makeBreakableWall(const Factory::Making& making)
{
    return std::make_shared<BreakableWall>(making.x, making.y, making.argument != 0);
}

// A save point; a record whose "mode" is 1 makes the load point (the engine's start camp asks for it so).
std::shared_ptr<Entity> makeLoadSavePoint(const EntityFactory::Making& making)
{
    const EntityVariable* mode = making.record != nullptr ? making.record->findVariable("mode") : nullptr;
    return std::make_shared<LoadSavePoint>(making.x, making.y, mode != nullptr && mode->getInt() == 1 ? 1 : 0);
}

// A toggling lever; the start camp's record asks for the hard-mode switch with a "leverType" of 2 (the network's
// copy learns its mode from its first state).
std::shared_ptr<Entity> makeLever(const EntityFactory::Making& making)
{
    const EntityVariable* kind = making.record != nullptr ? making.record->findVariable("leverType") : nullptr;
    const std::int32_t mode = kind != nullptr && kind->kind == EntityVariable::KIND_INT ? kind->getInt() : Lever::LEVER_TOGGLE;
    return std::make_shared<Lever>(making.x, making.y, mode);
}

// A shrine of the god the generator asks for (its argument); a room record's shrine starts without a god and
// takes it from its own "godType".
std::shared_ptr<Entity> makeShrine(const EntityFactory::Making& making)
{
    return std::make_shared<Shrine>(making.x, making.y, making.record != nullptr ? Shrine::GOD_UNKNOWN : making.argument);
}

// A room's hover text starts as an empty 16 x 16 label; its record gives the text and the size.
std::shared_ptr<Entity> makeHoverText(const EntityFactory::Making& making)
{
    return std::make_shared<HoverText>(making.x, making.y, 16.f, 16.f, std::string());
}

// A client's copy of a label: an empty 1 x 1 label until its details bring the text.
std::shared_ptr<Entity> makeNetworkHoverText(const EntityFactory::Making& making)
{
    return std::make_shared<HoverText>(making.x, making.y, 1.f, 1.f, std::string());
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

// The level's book pedestals (Level::createRoomEntities): an empty one, the spell book it gets and its placing.
bool isEmptyBookPedestal(const Entity& entity)
{
    const auto* doodad = dynamic_cast<const Doodad*>(&entity);
    return doodad != nullptr && doodad->doodadType == Doodad::DOODAD_BOOK_PEDESTAL && !doodad->pedestalItem;
}

std::shared_ptr<Entity> makePedestalSpellBook(
    Level& level, ItemGenerator& generator, float x, float y, std::int32_t itemLevel)
{
    return generator.generateRandomSpellBook(&level, x, y, itemLevel);
}

void placeOnPedestal(const std::shared_ptr<Entity>& pedestal, const std::shared_ptr<Entity>& item)
{
    const auto doodad = std::dynamic_pointer_cast<Doodad>(pedestal);
    const auto placed = std::dynamic_pointer_cast<Item>(item);
    if (doodad && placed)
        doodad->setPedestalItem(placed);
}

// A fairy of the variant the maker asks for (the network factory's copy learns its variant from its first state).
std::shared_ptr<Entity> makeFairy(const Factory::Making& making)
{
    return std::make_shared<Fairy>(making.x, making.y, making.argument);
}

// A cage holding the fairy of the generator's variant; room records place the first variant's cage.
std::shared_ptr<Entity> makeFairyCage(const Factory::Making& making)
{
    return std::make_shared<FairyCage>(making.x, making.y, making.argument);
}

// A platform of the kind the maker asks for (physics_sim's argument, the network's blocker); a room record makes a
// blocker, which its "platformType" then turns into its kind.
std::shared_ptr<Entity> makePlatform(const Factory::Making& making)
{
    const int type = making.record != nullptr ? Platform::PLATFORM_BLOCKER : making.argument;
    return std::make_shared<Platform>(making.x, making.y, type);
}

// A saw; made outside a room (a tool, the network) its behaviour is the argument (0 spins in place, 1 runs
// along its row, 2 along its column). A room record gives its own "behavior" after making.
std::shared_ptr<Entity> makeSawBlade(const Factory::Making& making)
{
    auto saw = std::make_shared<SawBlade>(making.x, making.y);
    if (making.record == nullptr && making.argument >= SAW_BLADE_NONE && making.argument <= SAW_BLADE_VERTICAL)
        saw->behavior = making.argument;
    return saw;
}

// A fire spinner; outside a room an argument of 1 to 4 is its stick count (else the four of a new spinner).
std::shared_ptr<Entity> makeFireSpinner(const Factory::Making& making)
{
    auto spinner = std::make_shared<FireSpinner>(making.x, making.y);
    if (making.record == nullptr && making.argument > 0)
        spinner->setNumFireSticks(making.argument);
    return spinner;
}

// An electric trap; outside a room the argument is the way its face points (0 right, 1 up, 2 left, 3 down).
std::shared_ptr<Entity> makeElecTrap(const Factory::Making& making)
{
    auto trap = std::make_shared<ElecTrap>(making.x, making.y);
    if (making.record == nullptr)
        trap->setDirection(making.argument);
    return trap;
}

// A boulder: a room's rolling rock stands released where it was placed; otherwise the argument is the variant
// (0, the level's shaking rock, hangs in its rock until it falls; the others start released).
std::shared_ptr<Entity> makeBoulder(const EntityFactory::Making& making)
{
    std::int32_t variant = making.record != nullptr ? BOULDER_ROLLING : making.argument;
    if (variant < 0 || variant >= Boulder::VARIANT_COUNT)
        variant = BOULDER_ROLLING;
    return std::make_shared<Boulder>(making.x, making.y, variant != BOULDER_FALLING_ROCK, variant);
}

// A client's copy of a boulder; its first state brings the variant and the flags.
std::shared_ptr<Entity> makeNetworkBoulder(const EntityFactory::Making& making)
{
    return std::make_shared<Boulder>(making.x, making.y, false, BOULDER_ROLLING);
}

// A magic trap of the generator's argument (the network's copy learns its type from its first state; room
// records load their own "trapType").
std::shared_ptr<Entity> makeMagicTrap(const Factory::Making& making)
{
    return std::make_shared<MagicTrap>(making.x, making.y, making.argument);
}

struct Line {
    EntityType type;
    EntityFactory::KindLine line;
};

// A shop facing right; the generator's argument (2 to 5, from the run's shop spending) is its shop type.
std::shared_ptr<Entity> makeShop(const Factory::Making& making)
{
    auto shop = std::make_shared<Shop>(making.x, making.y, false);
    if (making.argument > 0)
        shop->setShopType(making.argument);
    return shop;
}

// Every world object is made from room records only, at the record's position.
const Line OBJECT_LINES[] = {
    { EntityType::SHOP, { .make = &makeShop, .fromRooms = true, .fromNetwork = true } },
    { EntityType::DOODAD, { .make = &Doodad::make, .fromRooms = true, .fromNetwork = true, .networkArgument = 31, .networkNamed = true } },
    { EntityType::FAIRY_CAGE, { .make = &makeFairyCage, .fromRooms = true, .fromNetwork = true } },
    { EntityType::SPIKES, { .make = &Factory::makeAtPosition<Spikes>, .fromRooms = true, .afterRoomMaking = &Spikes::thinOnFirstFloors, .fromNetwork = true } },
    { EntityType::DART_TRAP, { .make = &Factory::makeAtPosition<DartTrap>, .fromRooms = true, .fromNetwork = true } },
    { EntityType::BOULDER_TRAP, { .make = &Factory::makeAtPosition<BoulderTrap>, .fromRooms = true, .fromNetwork = true } },
    { EntityType::BOULDER, { .make = &makeBoulder, .fromRooms = true, .fromNetwork = true, .networkArgument = 1, .networkMake = &makeNetworkBoulder } },
    { EntityType::BOULDER_BLOCKER, { .make = &Factory::makeAtPosition<BoulderBlocker>, .fromRooms = true } },
    { EntityType::MAGIC_TRAP, { .make = &makeMagicTrap, .fromRooms = true, .fromNetwork = true, .networkArgument = 1 } },
    { EntityType::SPIKE_TRAP, { .make = &Factory::makeAtPosition<SpikeTrap>, .fromRooms = true, .fromNetwork = true } },
    { EntityType::SAW_BLADE, { .make = &makeSawBlade, .fromRooms = true, .fromNetwork = true } },
    { EntityType::FIRE_SPINNER, { .make = &makeFireSpinner, .fromRooms = true, .fromNetwork = true } },
    { EntityType::PENDULUM_AXE, { .make = &Factory::makeAtPosition<PendulumAxe>, .fromRooms = true, .fromNetwork = true } },
    { EntityType::GAS_TRAP_SPOUT, { .make = &Factory::makeAtPosition<GasTrap>, .fromRooms = true, .fromNetwork = true } },
    // A spout makes its clouds; clients make the copies.
    { EntityType::GAS_TRAP_CLOUD, { .make = &Factory::makeAtPosition<GasTrapCloud>, .fromNetwork = true } },
    { EntityType::CHEST, { .make = &makeChest, .fromRooms = true, .fromNetwork = true, .networkArgument = 5 } },
    { EntityType::SHRINE, { .make = &makeShrine, .fromRooms = true, .fromNetwork = true, .networkArgument = 7 } },
    { EntityType::HOVER_TEXT, { .make = &makeHoverText, .fromRooms = true, .fromNetwork = true, .networkMake = &makeNetworkHoverText } },
    { EntityType::BREAKABLE_WALL, { .make = &makeBreakableWall, .fromRooms = true, .fromNetwork = true } },
    { EntityType::FALLING_DOOR, { .make = &Factory::makeAtPosition<FallingDoor>, .fromRooms = true, .fromNetwork = true } },
    { EntityType::FALLING_DOOR_TRAP, { .make = &Factory::makeAtPosition<FallingDoorTrap>, .fromRooms = true, .fromNetwork = true } },
    { EntityType::CHECKPOINT, { .make = &Factory::makeAtPosition<Checkpoint>, .fromRooms = true, .fromNetwork = true } },
    { EntityType::LOAD_SAVE_POINT, { .make = &makeLoadSavePoint, .fromRooms = true } },
    { EntityType::BONFIRE, { .make = &Factory::makeAtPosition<Bonfire>, .fromRooms = true, .fromNetwork = true } },
    { EntityType::GRAVE, { .make = &Factory::makeAtPosition<Grave>, .fromRooms = true, .fromNetwork = true } },
    { EntityType::MAGIC_BLOCK, { .make = &Factory::makeAtPosition<MagicBlock>, .fromRooms = true, .fromNetwork = true } },
    { EntityType::TOWER_DOOR, { .make = &Factory::makeAtPosition<TowerDoor>, .fromRooms = true, .fromNetwork = true } },
    { EntityType::PLATFORM, { .make = &makePlatform, .fromRooms = true, .fromNetwork = true, .networkArgument = 2 } },
    { EntityType::ELEC_TRAP, { .make = &makeElecTrap, .fromRooms = true, .fromNetwork = true, .networkArgument = 1 } },
    { EntityType::CONVEYOR, { .make = &Factory::makeAtPosition<ConveyorBelt>, .fromRooms = true, .fromNetwork = true } },
    { EntityType::FIREFLY, { .make = &Factory::makeAtPosition<Firefly>, .fromRooms = true } },
    { EntityType::LEVER, { .make = &makeLever, .fromRooms = true, .fromNetwork = true } },
    { EntityType::EXIT_DESTINATION, { .make = &Factory::makeAtPosition<ExitDestination>, .fromRooms = true } },
    { EntityType::SPRING, { .make = &Factory::makeAtPosition<Spring>, .fromRooms = true, .fromNetwork = true } },
    { EntityType::SIGN, { .make = &Factory::makeAtPosition<Sign>, .fromRooms = true, .fromNetwork = true } },
    { EntityType::HAYSTACK, { .make = &Factory::makeAtPosition<Haystack>, .fromRooms = true, .fromNetwork = true } },
    { EntityType::HEALING_STATION, { .make = &Factory::makeAtPosition<HealingStation>, .fromRooms = true, .fromNetwork = true } },
    { EntityType::PLAYER_MOD, { .make = &Factory::makeAtPosition<PlayerMod>, .fromRooms = true, .fromNetwork = true } },
    // The engine makes the caravan with its start camp; rooms never place one.
    { EntityType::CARAVAN, { .make = &Factory::makeAtPosition<Caravan> } },
    // The shop's furnishing makes its door; rooms never place one (the network factory makes the copies).
    // A copy of a shop door starts its own close once a state finds the door not fully open, and swings at its own
    // pace from there: the open bit (flags bit 0) it gives back is its own swing's.
    { EntityType::DOOR, { .make = &Factory::makeAtPosition<Door>, .fromNetwork = true, .copyPacedBits = { 1u } } },
    // The level generator places portals and names their destinations; rooms never place one.
    { EntityType::TELEPORTAL, { .make = &makeTeleportal, .fromNetwork = true } },
    // Cages release fairies and the engine places the saved ones at an intermission; rooms never place one.
    { EntityType::FAIRY, { .make = &makeFairy, .fromNetwork = true } },
    // The shopkeeper and the thief make their own speech bubbles; rooms never place one.
    { EntityType::SPEECH_BUBBLE, { .make = &Factory::makeAtPosition<SpeechBubble> } },
};

} // namespace

void registerObjectKinds()
{
    for (const Line& entry : OBJECT_LINES)
        EntityFactory::registerKind(entry.type, entry.line);
    Level::feelHooks.makeFeelText = &makeFeelText;
    PedestalHooks& pedestals = PedestalHooks::get();
    pedestals.isEmptyBookPedestal = &isEmptyBookPedestal;
    pedestals.makeSpellBook = &makePedestalSpellBook;
    pedestals.placeOnPedestal = &placeOnPedestal;
    // The rift raises floating tiles.
    setFloatingTileMaker([](float x, float y) -> std::shared_ptr<Entity> {
        return std::make_shared<Platform>(x, y, Platform::FLOATING_TILE);
    });
}
