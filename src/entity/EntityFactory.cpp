#include "entity/EntityFactory.h"

#include "base/Log.h"
#include "base/Random.h"
#include "entity/Entity.h"

#include <array>
#include <map>
#include <mutex>
#include <set>
#include <utility>

namespace {

std::array<EntityFactory::SpawnFunction, 256>& spawners()
{
    static std::array<EntityFactory::SpawnFunction, 256> table {};
    return table;
}

std::once_flag builtKindsOnce;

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

std::string describe(EntityType type)
{
    const int value = static_cast<int>(type);
    const char* identifier = entityTypeIdentifier(value);
    return std::string(*identifier != '\0' ? identifier : "unassigned kind") + " (" + std::to_string(value) + ")";
}

// How spawnEntity turns the caller's parameters into the one constructor argument of a kind.
enum class Argument {
    NOT_MADE, // the factory does not make this kind
    NONE, // no argument
    FLAG, // first parameter nonzero; false when the list is empty
    VALUE, // first parameter; 0 when the list is empty
    REQUIRED, // first parameter; the list must not be empty
    RANDOM_FLAG, // randomInt() % 2 != 0; the parameters are not read
    FIXED, // a fixed value
};

struct SpawnRule {
    Argument argument = Argument::NOT_MADE;
    int fixedValue = 0;
    const char* missingMessage = nullptr; // for REQUIRED
};

SpawnRule spawnRule(EntityType type)
{
    const int value = static_cast<int>(type);
    switch (type) {
    case EntityType::BAT:
    case EntityType::PIRANHA:
        return { Argument::FLAG };
    case EntityType::SLIME:
        return { Argument::VALUE };
    case EntityType::LURKER:
    case EntityType::BOSS_WORM:
        return { Argument::FIXED, 1 };
    case EntityType::MANEATING_PLANT:
    case EntityType::ELEMENTAL_MAGE:
    case EntityType::BOSS_CHIMERA_TAIL:
        return { Argument::FIXED, 0 };
    case EntityType::SUMMONED_BONES:
        return { Argument::FIXED, 3 };
    case EntityType::WISP:
        return { Argument::REQUIRED, 0, ": WispType parameter not provided!" };
    case EntityType::CULTIST:
        return { Argument::REQUIRED, 0, ": CultistType parameter not provided!" };
    case EntityType::DEMON_DOG:
    case EntityType::DEMON_ARMOR:
        return { Argument::RANDOM_FLAG };
    case EntityType::BOSS_SPRIGGAN_WEIGHT:
        return { Argument::NOT_MADE };
    default:
        break;
    }
    // The remaining creatures and bosses, 9 to 67, take no argument.
    if (value >= 9 && value <= 67)
        return { Argument::NONE };
    return { Argument::NOT_MADE };
}

} // namespace

void EntityFactory::registerSpawner(EntityType type, SpawnFunction spawn)
{
    auto& entry = spawners()[static_cast<std::size_t>(type)];
    if (entry != nullptr && entry != spawn) {
        LOG(L_WARNING) << "EntityFactory::registerSpawner: " << describe(type) << " was registered twice";
    }
    entry = spawn;
}

void EntityFactory::unregisterSpawner(EntityType type)
{
    spawners()[static_cast<std::size_t>(type)] = nullptr;
}

EntityFactory::SpawnFunction EntityFactory::getSpawner(EntityType type)
{
    registerBuiltKinds();
    return spawners()[static_cast<std::size_t>(type)];
}

void EntityFactory::registerBuiltKinds()
{
    std::call_once(builtKindsOnce, registerEntityKinds);
}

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

std::string Entity::getEntityStringIdentifier(EntityType type)
{
    const auto& byType = identifierByType();
    const auto it = byType.find(type);
    return it != byType.end() ? it->second : std::string();
}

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
    const SpawnRule rule = spawnRule(type);
    if (rule.argument == Argument::NOT_MADE) {
        LOG(L_WARNING) << "Entity::spawnEntity"
                       << ": " << describe(type) << " is not made by this factory";
        return nullptr;
    }
    if (rule.argument == Argument::REQUIRED && parameters.empty()) {
        LOG(L_ERROR) << "Entity::spawnEntity" << rule.missingMessage;
        return nullptr;
    }
    const EntityFactory::SpawnFunction spawn = EntityFactory::getSpawner(type);
    if (spawn == nullptr) {
        LOG(L_WARNING) << "Entity::spawnEntity"
                       << ": " << describe(type) << " is not built yet";
        return nullptr;
    }

    int argument = 0;
    switch (rule.argument) {
    case Argument::FLAG:
        argument = (!parameters.empty() && parameters.front() != 0) ? 1 : 0;
        break;
    case Argument::VALUE:
    case Argument::REQUIRED:
        argument = parameters.empty() ? 0 : parameters.front();
        break;
    case Argument::RANDOM_FLAG:
        argument = (randomInt() % 2 != 0) ? 1 : 0;
        break;
    case Argument::FIXED:
        argument = rule.fixedValue;
        break;
    case Argument::NONE:
    case Argument::NOT_MADE:
        break;
    }

    std::shared_ptr<Entity> entity = spawn(argument);
    if (!entity) {
        LOG(L_WARNING) << "Entity::spawnEntity"
                       << ": " << describe(type) << " was not made";
    }
    return entity;
}
