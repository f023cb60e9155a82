/*
 * Makes entities from a table with one line per kind, and translates between kinds and their
 * identifier strings. Registration fills the table first; after that, spawning with parameters,
 * building from a room record and making a client's copy all look up the kind's line and call its
 * make function. The room path goes through spawn for kinds with a spawn rule and calls the make
 * function itself for the others. A line that lacks what a path needs gives null, so callers must
 * test the result. The identifier maps are separate from the table and stay empty until
 * Entity::initEntityStringIdentifiers has run.
 */
#include "entity/EntityFactory.h"

#include "base/Log.h"
#include "base/Random.h"
#include "entity/Entity.h"
#include "level/Level.h"

#include <array>
#include <map>
#include <mutex>
#include <set>
#include <utility>

namespace {

// The table is built on the first call, so a registration made during static initialisation still
// finds it ready. The empty initialiser gives each kind a line with no make function and the rule
// NOT_SPAWNED.
std::array<EntityFactory::KindLine, 256>& kindLines()
{
    static std::array<EntityFactory::KindLine, 256> table {};
    return table;
}

// Whether any line was ever registered. An empty table at the first creation means the master registration
// has not run: every creation would fail, so that is reported once, plainly.
bool anyKindRegistered = false;
std::once_flag emptyTableReported;

// Called at the start of both creation paths. The once flag limits the message to one per process,
// however many creations fail.
void reportEmptyTable()
{
    if (anyKindRegistered)
        return;
    std::call_once(emptyTableReported, [] {
        LOG(L_ERROR) << "EntityFactory"
                     << ": no kind is registered (the game's kind table has not run); nothing can be made";
    });
}

// The two process-wide maps between kinds and identifiers.
std::map<EntityType, std::string>& identifierByType()
{
    static std::map<EntityType, std::string> map;
    return map;
}

std::map<std::string, EntityType>& typeByIdentifier()
{
    static std::map<std::string, EntityType> map;
    return map;
}

// Text for log lines: the identifier and the number, or, for a value of 200 with an empty
// identifier, "unassigned kind (200)". The first character is read directly, so the identifier
// must not be a null pointer.
std::string describe(EntityType type)
{
    const int value = static_cast<int>(type);
    const char* identifier = entityTypeIdentifier(value);
    return std::string(*identifier != '\0' ? identifier : "unassigned kind") + " (" + std::to_string(value) + ")";
}

} // namespace

void EntityFactory::registerKind(EntityType type, const KindLine& line)
{
    KindLine& entry = kindLines()[static_cast<std::size_t>(type)];
    // Only two different make functions count as a clash. Registering the same function again with
    // other rules, or clearing the line, passes without a warning.
    if (entry.make != nullptr && line.make != nullptr && entry.make != line.make) {
        LOG(L_WARNING) << "EntityFactory::registerKind: " << describe(type) << " was registered twice";
    }
    entry = line;
    anyKindRegistered = true;
}

const EntityFactory::KindLine& EntityFactory::getKind(EntityType type)
{
    return kindLines()[static_cast<std::size_t>(type)];
}

bool EntityFactory::isReplicated(EntityType type)
{
    const KindLine& line = getKind(type);
    return line.fromNetwork && !line.sentAsEvent;
}

std::shared_ptr<Entity> EntityFactory::makeNetworkCopy(EntityType type, Level* level)
{
    const KindLine& line = getKind(type);
    if (!line.fromNetwork)
        return nullptr;
    const MakeFunction make = line.networkMake != nullptr ? line.networkMake : line.make;
    if (make == nullptr)
        return nullptr;
    Making making;
    making.level = level;
    making.argument = line.networkArgument;
    std::shared_ptr<Entity> entity = make(making);
    if (!entity)
        return nullptr;
    // The copy follows the server's entity: it is never stepped by its own rules here.
    entity->isClientSide = true;
    entity->networked = true;
    return entity;
}

std::shared_ptr<Entity> EntityFactory::spawn(
    EntityType type, const std::vector<std::int32_t>& parameters, Making making)
{
    // The flag is tested before the line is looked up, because with an empty table the checks
    // below would blame the single kind instead of the missing registration.
    reportEmptyTable();
    const KindLine& line = getKind(type);
    if (line.spawnRule == SpawnRule::NOT_SPAWNED) {
        LOG(L_WARNING) << "Entity::spawnEntity"
                       << ": " << describe(type) << " is not made by this factory";
        return nullptr;
    }
    if (line.spawnRule == SpawnRule::REQUIRED && parameters.empty()) {
        LOG(L_ERROR) << "Entity::spawnEntity"
                     << ": " << (line.requiredName != nullptr ? std::string(line.requiredName) : describe(type))
                     << " parameter not provided!";
        return nullptr;
    }
    if (line.make == nullptr) {
        LOG(L_WARNING) << "Entity::spawnEntity"
                       << ": " << describe(type) << " has no make function";
        return nullptr;
    }

    int argument = 0;
    switch (line.spawnRule) {
    case SpawnRule::FLAG:
        // The value is reduced to 0 or 1: a first parameter of 7 gives 1, while 0 or an empty list
        // gives 0.
        argument = (!parameters.empty() && parameters.front() != 0) ? 1 : 0;
        break;
    case SpawnRule::VALUE:
    case SpawnRule::REQUIRED:
        // The fallback to 0 only matters for VALUE; an empty list for REQUIRED has already
        // returned above.
        argument = parameters.empty() ? 0 : parameters.front();
        break;
    case SpawnRule::RANDOM_FLAG:
        // The remainder of a negative odd number is -1 in C++, so comparing with 0 counts it as
        // odd too, where comparing with 1 would not.
        argument = (randomInt() % 2 != 0) ? 1 : 0;
        break;
    case SpawnRule::FIXED:
        argument = line.fixedArgument;
        break;
    // NOT_SPAWNED has returned above and is listed only to complete the switch; for NONE the
    // argument stays 0.
    case SpawnRule::NONE:
    case SpawnRule::NOT_SPAWNED:
        break;
    }

    making.argument = argument;
    std::shared_ptr<Entity> entity = line.make(making);
    if (!entity) {
        LOG(L_WARNING) << "Entity::spawnEntity"
                       << ": " << describe(type) << " was not made";
    }
    return entity;
}

namespace {

// createFromRecord without its count of what was not made.
std::shared_ptr<Entity> makeFromRecord(EntityType type, float x, float y, Level* level, const EntityLocation& record)
{
    using Making = EntityFactory::Making;
    using SpawnRule = EntityFactory::SpawnRule;
    // Needed here as well as in spawn: with an empty table no line has fromRooms set, so this
    // function returns before it could reach spawn.
    reportEmptyTable();
    const EntityFactory::KindLine& line = EntityFactory::getKind(type);
    // Reported as the room's entity creation, which this serves.
    if (!line.fromRooms) {
        LOG(L_ERROR) << "Room::createEntity"
                     << " Unhandled entity:" << entityTypeIdentifier(static_cast<int>(type));
        return nullptr;
    }
    Making making;
    making.x = x;
    making.y = y;
    making.level = level;
    // The making only borrows the caller's record, so the pointer must not be kept after the make
    // function returns.
    making.record = &record;

    if (line.spawnRule != SpawnRule::NOT_SPAWNED) {
        // The parameters are worked out before spawn runs its checks, so any random draw they make
        // is spent even when spawn then gives null.
        const std::vector<std::int32_t> parameters
            = line.roomParameters != nullptr ? line.roomParameters(level) : std::vector<std::int32_t>();
        std::shared_ptr<Entity> entity = EntityFactory::spawn(type, parameters, making);
        if (entity) {
            // Spawned kinds are placed by whoever asked for them.
            entity->x = x;
            entity->y = y;
            if (line.afterRoomMaking != nullptr)
                line.afterRoomMaking(*entity, level);
        }
        return entity;
    }
    if (line.make == nullptr) {
        LOG(L_WARNING) << "Room::createEntity"
                       << ": " << entityTypeIdentifier(static_cast<int>(type)) << " has no make function";
        return nullptr;
    }
    std::shared_ptr<Entity> entity = line.make(making);
    if (entity && line.afterRoomMaking != nullptr)
        line.afterRoomMaking(*entity, level);
    return entity;
}

} // namespace

std::shared_ptr<Entity> EntityFactory::createFromRecord(
    EntityType type, float x, float y, Level* level, const EntityLocation& record)
{
    // Each null result is counted once for its kind, whatever the reason; without a level there is
    // nowhere to count it.
    std::shared_ptr<Entity> entity = makeFromRecord(type, x, y, level, record);
    // The floor keeps count of what it asked for and did not get; the level tools report it.
    if (!entity && level != nullptr)
        ++level->unmadeKinds[type];
    return entity;
}

// Fills the map from kind to identifier first and derives the reverse map from it. If two kinds
// shared an identifier, the one with the higher value would win the reverse lookup, since the map
// is walked in ascending order. Running it again writes the same entries.
void Entity::initEntityStringIdentifiers()
{
    LOG(L_DEBUG) << "Entity::initEntityStringIdentifiers";
    auto& byType = identifierByType();
    for (int value = 0; value < ENTITY_TYPE_COUNT; ++value) {
        if (isAssignedEntityType(value))
            byType[static_cast<EntityType>(value)] = entityTypeIdentifier(value);
    }
    auto& byIdentifier = typeByIdentifier();
    for (const auto& [type, identifier] : byType)
        byIdentifier[identifier] = type;
}

// Gives an empty string for a kind without an entry, which means every kind until the maps are
// filled.
std::string Entity::getEntityStringIdentifier(EntityType type)
{
    const auto& byType = identifierByType();
    const auto it = byType.find(type);
    return it != byType.end() ? it->second : std::string();
}

// On false, out keeps the value the caller gave it.
bool Entity::getEntityTypeFromString(const std::string& identifier, EntityType& out)
{
    const auto& byIdentifier = typeByIdentifier();
    const auto it = byIdentifier.find(identifier);
    if (it == byIdentifier.end())
        return false;
    out = it->second;
    return true;
}

std::string Entity::getDisplayName(EntityType type)
{
    return entityTypeDisplayName(static_cast<int>(type));
}

const std::vector<EntityType>& Entity::getEditorEntityTypes()
{
    // Built once, on the first call, so the returned reference stays valid while the program runs.
    // The kinds keep the order of the array, which is not numeric.
    static const std::vector<EntityType> types = [] {
        static constexpr int values[] = { 5, 120, 83, 105, 108, 69, 119, 75, 72, 73, 71, 74, 70, 13, 87, 88, 3, 97, 100,
            110, 111, 76, 77, 79, 80, 113, 116, 114, 121, 122, 123, 124, 117, 89, 125, 101, 102, 84, 99, 16, 17, 18, 10,
            9, 11, 12, 14, 15, 19, 20, 22, 21, 23, 24, 25, 26, 28, 29, 30, 27, 31, 32, 33, 34, 35, 36, 37, 41, 42, 43,
            40, 45, 46, 49, 50, 51, 52, 53, 55, 57, 58, 59, 61, 62, 63, 66, 67 };
        std::vector<EntityType> list;
        list.reserve(std::size(values));
        for (int value : values)
            list.push_back(static_cast<EntityType>(value));
        return list;
    }();
    return types;
}

// Direction counts: a chest may link to an item, but an item may not link to a chest.
bool Entity::isValidEditorLink(EntityType from, EntityType to)
{
    using T = EntityType;
    static const std::set<std::pair<T, T>> links = {
        { T::CHEST, T::ITEM },
        { T::MIMIC, T::ITEM },
        { T::SHOP, T::ITEM },
        { T::ITEM, T::DOODAD },
        { T::TRIGGER, T::HOVER_TEXT },
        { T::TRIGGER, T::TRIGGER },
        { T::TRIGGER, T::FALLING_DOOR },
        { T::TRIGGER, T::TOWER_DOOR },
        { T::TRIGGER, T::DOODAD },
        { T::LEVER, T::TRIGGER },
        { T::SIGN, T::HOVER_TEXT },
    };
    return links.count({ from, to }) != 0;
}

std::shared_ptr<Entity> Entity::spawnEntity(EntityType type, const std::vector<std::int32_t>& parameters)
{
    return EntityFactory::spawn(type, parameters, EntityFactory::Making());
}
