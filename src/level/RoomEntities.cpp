// Turning a room's placed-entity records into live entities, and live entities back into records.
#include "base/Log.h"
#include "base/Random.h"
#include "entity/Entity.h"
#include "level/Level.h"
#include "level/Room.h"
#include "level/Trigger.h"
#include "objects/BoulderBlocker.h"
#include "objects/Checkpoint.h"
#include "objects/ExitDestination.h"
#include "objects/Firefly.h"

#include <cmath>
#include <map>

namespace {

// How Room::createEntity makes a kind.
enum class Maker {
    UNHANDLED, // room records never make this kind
    FACTORY, // a creature or boss: Entity::spawnEntity with the room's arguments
    HERE, // one of the five classes built in this file
    NOT_BUILT, // a room kind whose class does not exist yet
};

Maker makerOf(EntityType type)
{
    switch (type) {
    case EntityType::BOULDER_BLOCKER:
    case EntityType::TRIGGER:
    case EntityType::FIREFLY:
    case EntityType::EXIT_DESTINATION:
    case EntityType::CHECKPOINT:
        return Maker::HERE;

    case EntityType::GOBLIN:
    case EntityType::BAT:
    case EntityType::LURKER:
    case EntityType::SLIME:
    case EntityType::MIMIC:
    case EntityType::DIVEBOMBER:
    case EntityType::CRAWLER:
    case EntityType::PIRANHA:
    case EntityType::MINNOW:
    case EntityType::RAT:
    case EntityType::SPIDER:
    case EntityType::SPRIGGAN:
    case EntityType::WISP:
    case EntityType::GOLEM:
    case EntityType::HARPY:
    case EntityType::THIEF:
    case EntityType::MANEATING_PLANT:
    case EntityType::CULTIST:
    case EntityType::HAND:
    case EntityType::DEMON_DOG:
    case EntityType::DEMON_ARMOR:
    case EntityType::POLTERGEIST:
    case EntityType::ZOMBIE:
    case EntityType::GHOST:
    case EntityType::SUMMONED_BONES:
    case EntityType::ELEMENTAL_MAGE:
    case EntityType::HOPPER:
    case EntityType::SWOOPER:
    case EntityType::JUGGERNAUT:
    case EntityType::FISH_MAN:
    case EntityType::IMP:
    case EntityType::TORTOISE:
    case EntityType::TIKI_MAN:
    case EntityType::MINI_MECH:
    case EntityType::FLYING_MECH:
    case EntityType::BOSS_GOBLIN:
    case EntityType::BOSS_DRAGON:
    case EntityType::BOSS_WORM:
    case EntityType::BOSS_WISP:
    case EntityType::BOSS_SPRIGGAN:
    case EntityType::BOSS_GOLEM:
    case EntityType::BOSS_NECROMANCER:
    case EntityType::BOSS_ABOMINATION:
    case EntityType::BOSS_ZOMBIE_DRAGON:
    case EntityType::BOSS_BROOD_DEMON:
    case EntityType::BOSS_BEHEMOTH:
    case EntityType::BOSS_SHADOW_KNIGHT:
    case EntityType::BOSS_MECH:
    case EntityType::FINAL_BOSS:
        return Maker::FACTORY;

    case EntityType::SHOP:
    case EntityType::DOODAD:
    case EntityType::FAIRY_CAGE:
    case EntityType::SPIKES:
    case EntityType::DART_TRAP:
    case EntityType::BOULDER_TRAP:
    case EntityType::BOULDER:
    case EntityType::MAGIC_TRAP:
    case EntityType::SPIKE_TRAP:
    case EntityType::SAW_BLADE:
    case EntityType::FIRE_SPINNER:
    case EntityType::PENDULUM_AXE:
    case EntityType::GAS_TRAP_SPOUT:
    case EntityType::CHEST:
    case EntityType::SHRINE:
    case EntityType::HOVER_TEXT:
    case EntityType::ITEM:
    case EntityType::BREAKABLE_WALL:
    case EntityType::FALLING_DOOR:
    case EntityType::FALLING_DOOR_TRAP:
    case EntityType::LOAD_SAVE_POINT:
    case EntityType::BONFIRE:
    case EntityType::GRAVE:
    case EntityType::MAGIC_BLOCK:
    case EntityType::TOWER_DOOR:
    case EntityType::PLATFORM:
    case EntityType::ELEC_TRAP:
    case EntityType::CONVEYOR:
    case EntityType::LEVER:
    case EntityType::SPRING:
    case EntityType::SIGN:
    case EntityType::HAYSTACK:
    case EntityType::HEALING_STATION:
    case EntityType::PLAYER_MOD:
        return Maker::NOT_BUILT;

    default:
        return Maker::UNHANDLED;
    }
}

// The constructor arguments that room records pass to the creatures that take one; the factory derives the
// fixed and random ones itself.
std::vector<std::int32_t> factoryParameters(EntityType type, const Level* level)
{
    switch (type) {
    case EntityType::BAT:
    case EntityType::SLIME:
    case EntityType::WISP:
        return { 0 };
    case EntityType::PIRANHA:
        return { (level != nullptr && level->levelType == 5) ? 1 : 0 };
    case EntityType::CULTIST:
        return { (randomInt() % 2 != 0) ? 2 : 1 };
    default:
        return {};
    }
}

std::shared_ptr<Entity> makeHere(EntityType type, float x, float y)
{
    switch (type) {
    case EntityType::BOULDER_BLOCKER:
        return std::make_shared<BoulderBlocker>(x, y);
    case EntityType::TRIGGER:
        return std::make_shared<Trigger>(x, y);
    case EntityType::FIREFLY:
        return std::make_shared<Firefly>(x, y);
    case EntityType::EXIT_DESTINATION:
        return std::make_shared<ExitDestination>(x, y);
    case EntityType::CHECKPOINT:
        return std::make_shared<Checkpoint>(x, y);
    default:
        return nullptr;
    }
}

// Room records hold pixel offsets inside a room; a level is at most this many pixels across.
constexpr float MAX_LEVEL_PIXELS = 16.f * static_cast<float>(Level::MAX_SIDE);

} // namespace

std::shared_ptr<Entity> Room::createEntity(
    float x, float y, EntityType type, EntityList& entities, Level* level, EntityLocation location)
{
    x = std::round(x);
    y = std::round(y);

    std::shared_ptr<Entity> entity;
    switch (makerOf(type)) {
    case Maker::HERE:
        entity = makeHere(type, x, y);
        break;
    case Maker::FACTORY:
        entity = Entity::spawnEntity(type, factoryParameters(type, level));
        if (entity) {
            entity->x = x;
            entity->y = y;
        }
        break;
    case Maker::NOT_BUILT:
        LOG(L_WARNING) << "Room::createEntity"
                       << ": " << entityTypeIdentifier(static_cast<int>(type)) << " is not built yet";
        return nullptr;
    case Maker::UNHANDLED:
        LOG(L_ERROR) << "Room::createEntity"
                     << " Unhandled entity:" << entityTypeIdentifier(static_cast<int>(type));
        return nullptr;
    }
    if (!entity)
        return nullptr; // the factory logged why

    if (!location.uid.empty())
        entity->uid = location.uid;
    if (!location.links.empty())
        entity->links = location.links;
    if (level != nullptr)
        level->addEntity(entity);
    else
        entities.push_back(entity);
    entity->load(location);
    return entity;
}

void Room::createEntities(EntityList& entities, Level* level, Input* input, int gridX, int gridY)
{
    std::map<std::string, std::shared_ptr<Entity>> entitiesByUid;
    const float originX = 16.f * static_cast<float>(gridX) * static_cast<float>(widthOfSingleRoom);
    const float originY = 16.f * static_cast<float>(gridY) * static_cast<float>(heightOfSingleRoom);

    for (const EntityLocation& location : entityLocations) {
        const std::string name = location.type == "HoverTextTrigger" ? std::string("Trigger") : location.type;
        EntityType type = EntityType::PLAYER;
        if (!Entity::getEntityTypeFromString(name, type)) {
            LOG(L_ERROR) << "Room::createEntities"
                         << " Unknown entity name: " << name;
            break;
        }
        const float x = originX + location.x;
        const float y = originY + location.y;
        if (!std::isfinite(x) || !std::isfinite(y) || std::fabs(x) > MAX_LEVEL_PIXELS
            || std::fabs(y) > MAX_LEVEL_PIXELS) {
            LOG(L_ERROR) << "Room::createEntities"
                         << ": " << name << " of room " << uid << " lies outside every level; it is not created";
            continue;
        }
        std::shared_ptr<Entity> entity = createEntity(x, y, type, entities, level, location);
        if (entity && !entity->uid.empty())
            entitiesByUid.emplace(entity->uid, entity);
    }

    // Links resolve only among the entities this room made in this call.
    for (const auto& [entityUid, entity] : entitiesByUid) {
        if (!entity->links.empty())
            entity->processEditorLinks(entitiesByUid);
    }

    // The room editor hands its input to every hover text so that they can show control glyphs. Hover texts
    // do not exist yet, so there is nobody to hand it to.
    (void)input;
}

void Room::storeEntities(const std::vector<std::shared_ptr<Entity>>& liveEntities)
{
    entityLocations.clear();
    for (const auto& entity : liveEntities) {
        if (!entity)
            continue;
        EntityLocation location;
        entity->save(location);
        entityLocations.push_back(location);
    }
}

void Level::createRoomEntities()
{
    if (entities == nullptr) {
        LOG(L_ERROR) << "Level::createRoomEntities"
                     << ": the level has no entity list";
        return;
    }
    for (int y = 0; y < roomsY; ++y) {
        for (int x = 0; x < roomsX; ++x) {
            Room* room = getRoom(x, y);
            if (room != nullptr && room->gridX == x && room->gridY == y)
                room->createEntities(*entities, this, nullptr, x, y);
        }
    }
    // Book pedestals receive their spell books here once doodads and the item generator exist.
}
