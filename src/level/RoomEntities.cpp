// Turning a room's placed-entity records into live entities, and live entities back into records.
#include "base/Log.h"
#include "entity/Entity.h"
#include "entity/EntityFactory.h"
#include "level/Level.h"
#include "level/PedestalHooks.h"
#include "level/Room.h"

#include <cmath>
#include <map>
#include <vector>

namespace {

// Room records hold pixel offsets inside a room; a level is at most this many pixels across.
constexpr float MAX_LEVEL_PIXELS = 16.f * static_cast<float>(Level::MAX_SIDE);

} // namespace

PedestalHooks& PedestalHooks::get()
{
    static PedestalHooks hooks;
    return hooks;
}

std::shared_ptr<Entity> Room::createEntity(
    float x, float y, EntityType type, EntityList& entities, Level* level, EntityLocation location)
{
    x = std::round(x);
    y = std::round(y);

    std::shared_ptr<Entity> entity = EntityFactory::createFromRecord(type, x, y, level, location);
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
        EntityType type {};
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

    // The room editor hands its input to every hover text of the list, not only this room's, so that they can
    // show its bound keys. A level being built passes none.
    if (input != nullptr) {
        for (const std::shared_ptr<Entity>& entity : entities)
            if (entity && entity->type == EntityType::HOVER_TEXT)
                entity->takeEditorInput(input);
    }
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

    // Book pedestals that hold no item get a random spell book of this floor. Without the run's item generator
    // (the room editor's levels, a bare level) they stay empty.
    if (itemGenerator == nullptr)
        return;
    const PedestalHooks& hooks = PedestalHooks::get();
    if (!hooks.isEmptyBookPedestal || !hooks.makeSpellBook || !hooks.placeOnPedestal) {
        LOG(L_WARNING) << "Level::createRoomEntities"
                       << ": no pedestal hooks are installed; the book pedestals stay empty";
        return;
    }
    // The pedestals first: the books join the same list.
    std::vector<std::shared_ptr<Entity>> pedestals;
    for (const std::shared_ptr<Entity>& entity : *entities) {
        if (entity && hooks.isEmptyBookPedestal(*entity))
            pedestals.push_back(entity);
    }
    for (const std::shared_ptr<Entity>& pedestal : pedestals) {
        std::shared_ptr<Entity> book = hooks.makeSpellBook(*this, *itemGenerator, pedestal->x, pedestal->y, floor);
        if (!book) {
            LOG(L_ERROR) << "Level::createRoomEntities"
                         << ": no spell book was made for the pedestal at (" << pedestal->x << ", " << pedestal->y
                         << ")";
            continue;
        }
        addEntity(book);
        hooks.placeOnPedestal(pedestal, book);
    }
}
