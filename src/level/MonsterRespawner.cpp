/*
 * Refills rooms with monsters until the weight of those standing in a room reaches its budget. A
 * run first adds up the standing weight per room and collects monsters that may be moved, then
 * handles the requested cells one after another. For each cell it builds a pool of monster kinds
 * with the tiles that suit them, draws kinds at random by weight, and either moves a collected
 * monster there or spawns a new one. The weights and the collected monsters are shared by all
 * cells of a run, so the counting has to come first and earlier cells affect later ones.
 */
#include "level/MonsterRespawner.h"

#include "base/Log.h"
#include "base/Random.h"
#include "entity/Entity.h"
#include "entity/Monster.h"
#include "entity/Unit.h"
#include "level/Act.h"
#include "level/Level.h"
#include "level/Room.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>

namespace {

using Kinds = std::vector<EntityType>;
using Places = std::vector<SpawnLocationType>;

// The level feel whose rooms only ever refill with slimes.
constexpr std::int32_t SLIMY_FEEL = 12;
// Monsters at or below this brightness stand in the dark and may be moved.
constexpr float DARK_BRIGHTNESS = 0.01f;

// Built on first use and never changed afterwards, so pointers into it stay valid. An act without
// an entry makes refillRoom give up the whole run.
const std::map<int, Kinds>& spawnKindsByAct()
{
    static const std::map<int, Kinds> table = {
        { ACT_ONE,
            { EntityType::BAT, EntityType::DIVEBOMBER, EntityType::PIRANHA, EntityType::SLIME, EntityType::GOBLIN,
                EntityType::LURKER } },
        { ACT_TWO,
            { EntityType::GOLEM, EntityType::SPRIGGAN, EntityType::WISP, EntityType::HARPY, EntityType::SPIDER,
                EntityType::MANEATING_PLANT } },
        { ACT_THREE, { EntityType::ZOMBIE, EntityType::GHOST, EntityType::HAND } },
        { ACT_FOUR, { EntityType::ELEMENTAL_MAGE, EntityType::SWOOPER, EntityType::HOPPER, EntityType::JUGGERNAUT } },
        { BRANCH_ONE, { EntityType::BAT, EntityType::CULTIST } },
        { BRANCH_THREE, { EntityType::IMP, EntityType::FISH_MAN } },
        { BRANCH_TWO, { EntityType::TIKI_MAN, EntityType::TORTOISE } },
        { BRANCH_FOUR, { EntityType::MINI_MECH, EntityType::MECH_GRUNT, EntityType::FLYING_MECH } },
    };
    return table;
}

// Maps each kind to the places it may appear in. A kind added to the act table needs an entry here
// too; without one refillRoom logs an error and lets it appear anywhere.
const std::map<EntityType, Places>& locationTypesByKind()
{
    static const std::map<EntityType, Places> table = [] {
        std::map<EntityType, Places> t;
        for (EntityType kind : { EntityType::PIRANHA, EntityType::MINNOW })
            t[kind] = { SpawnLocationType::WATER };
        for (EntityType kind : { EntityType::GOBLIN, EntityType::SLIME, EntityType::SPIDER, EntityType::SPRIGGAN,
                 EntityType::GOLEM, EntityType::MANEATING_PLANT, EntityType::HAND, EntityType::ZOMBIE,
                 EntityType::ELEMENTAL_MAGE, EntityType::HOPPER, EntityType::JUGGERNAUT, EntityType::TORTOISE,
                 EntityType::TIKI_MAN, EntityType::MINI_MECH, EntityType::MECH_GRUNT })
            t[kind] = { SpawnLocationType::GROUND };
        t[EntityType::LURKER] = { SpawnLocationType::SOLID_GROUND };
        // Two places are allowed, but classifyTiles treats a tile as either water or ground, so no
        // tile is listed twice for this kind.
        t[EntityType::FISH_MAN] = { SpawnLocationType::GROUND, SpawnLocationType::WATER };
        for (EntityType kind : { EntityType::BAT, EntityType::DIVEBOMBER })
            t[kind] = { SpawnLocationType::CEILING };
        for (EntityType kind :
            { EntityType::HARPY, EntityType::CULTIST, EntityType::SWOOPER, EntityType::IMP, EntityType::FLYING_MECH })
            t[kind] = { SpawnLocationType::AIR };
        for (EntityType kind : { EntityType::WISP, EntityType::GHOST })
            t[kind] = { SpawnLocationType::ANY };
        return t;
    }();
    return table;
}

std::string point(int x, int y)
{
    return "(" + std::to_string(x) + "," + std::to_string(y) + ")";
}

bool contains(const Places& places, SpawnLocationType type)
{
    return std::find(places.begin(), places.end(), type) != places.end();
}

} // namespace

// Returns null for an act that has no entry; the result belongs to the static table and must not
// be freed.
const std::vector<EntityType>* MonsterRespawner::getSpawnKinds(int act)
{
    const auto& table = spawnKindsByAct();
    const auto it = table.find(act);
    return it != table.end() ? &it->second : nullptr;
}

const std::vector<SpawnLocationType>* MonsterRespawner::getLocationTypes(EntityType type)
{
    const auto& table = locationTypesByKind();
    const auto it = table.find(type);
    return it != table.end() ? &it->second : nullptr;
}

// Counts floors within an act from 0, so a result of 1 keeps the kind off the first floor of its
// act.
int MonsterRespawner::getLowestFloorInAct(EntityType type)
{
    switch (type) {
    case EntityType::DIVEBOMBER:
    case EntityType::HARPY:
    case EntityType::GHOST:
    case EntityType::JUGGERNAUT:
        return 1;
    default:
        return 0;
    }
}

// Only used for newly spawned monsters; a moved one keeps the state it has. CULTIST draws a random
// number on each call, so two calls can give different results.
std::vector<std::int32_t> MonsterRespawner::getSpawnParameters(EntityType type, int act)
{
    switch (type) {
    case EntityType::BAT:
        // The braces make a list holding the single value 1, not a list of one zero.
        return act == BRANCH_ONE ? std::vector<std::int32_t> { 1 } : std::vector<std::int32_t> {};
    case EntityType::WISP:
        return { 0 };
    case EntityType::CULTIST:
        return { (randomInt() % 2 != 0) ? 2 : 1 };
    default:
        return {};
    }
}

MonsterRespawner::MonsterRespawner(Level& respawnLevel)
    : level(respawnLevel)
{
}

// Finds the room cell under the entity's centre. True guarantees that the cell holds a room, so
// callers use getRoom's result without a null test. On false, cell may still have been written and
// must not be used.
bool MonsterRespawner::findCell(const Entity& entity, sf::Vector2i& cell) const
{
    // Floor division throughout: a monster left of or above the grid is outside it, not in the first cell.
    const double cx = std::floor(static_cast<double>(entity.x) + static_cast<double>(entity.width) / 2.0);
    const double cy = std::floor(static_cast<double>(entity.y) + static_cast<double>(entity.height) / 2.0);
    // Also turns away NaN and infinite positions, which could not be converted to an int.
    if (!std::isfinite(cx) || !std::isfinite(cy) || cx < 0.0 || cy < 0.0)
        return false;
    const double tileX = std::floor(cx / 16.0);
    const double tileY = std::floor(cy / 16.0);
    // Compared as doubles, before the conversion below, so a position far outside cannot overflow
    // an int.
    if (tileX >= static_cast<double>(level.roomsX) * level.roomWidth
        || tileY >= static_cast<double>(level.roomsY) * level.roomHeight)
        return false;
    cell.x = static_cast<int>(tileX) / level.roomWidth;
    cell.y = static_cast<int>(tileY) / level.roomHeight;
    return level.getRoom(cell.x, cell.y) != nullptr;
}

// Returns the weight counted for the whole room, stored at its origin cell, so every cell of a
// larger room shares one figure. A room at (2,1) in a grid 4 cells wide uses index 6. The
// reference stays valid until used is assigned again, which happens once per run, before any room
// is refilled.
float& MonsterRespawner::usedWeight(const Room& room)
{
    // The room's origin cell lies inside the grid: Level::setRoom refuses any other.
    const int x = std::clamp(room.gridX, 0, level.roomsX - 1);
    const int y = std::clamp(room.gridY, 0, level.roomsY - 1);
    return used[static_cast<std::size_t>(y) * static_cast<std::size_t>(level.roomsX) + static_cast<std::size_t>(x)];
}

float MonsterRespawner::budgetOf(const Room& room) const
{
    // The budget grows with the floor; a floor below 0 is taken as 0 rather than wrapping to a huge count.
    return room.getMonsterBudget(static_cast<unsigned>(std::max(level.floor, 0)), level.newGamePlus, true);
}

// Fills used with the weight standing in each room and relocatable with the monsters that may be
// moved. Dead monsters and carried ones are left out of both.
void MonsterRespawner::countStandingMonsters()
{
    used.assign(static_cast<std::size_t>(level.roomsX) * static_cast<std::size_t>(level.roomsY), 0.f);
    relocatable.clear();
    for (const auto& entity : *level.getEntities()) {
        if (!entity || !entity->isMonster || entity->dead || entity->carrier)
            continue;
        const float weight = Monster::getSpawnWeight(entity->type);
        // Weightless monsters are never moved, since moving them would not bring a room closer to
        // its budget.
        const bool movable = entity->brightness <= DARK_BRIGHTNESS && weight > 0.f;
        sf::Vector2i cell;
        // A monster outside every room counts towards no budget, but can still be moved in if it
        // stands in the dark.
        if (!findCell(*entity, cell)) {
            if (movable)
                relocatable.push_back(entity);
            continue;
        }
        const Room& room = *level.getRoom(cell.x, cell.y);
        float& roomWeight = usedWeight(room);
        // The comparison uses the weight before this monster is added. With a budget of 3 and
        // three dark monsters of weight 2, the sums seen are 0, 2 and 4, so only the third may be
        // moved. Its weight is counted all the same; placeOne takes it off when the monster
        // leaves.
        if (roomWeight > budgetOf(room) && movable)
            relocatable.push_back(entity);
        roomWeight += weight;
    }
    // Shuffles by swapping each element with a random one at or before it, so the monsters chosen
    // for moving do not depend on their order in the entity list.
    for (std::size_t i = 1; i < relocatable.size(); ++i)
        std::swap(relocatable[i], relocatable[static_cast<std::size_t>(randomUniformIndex(static_cast<int>(i) + 1))]);
}

void MonsterRespawner::respawn(const std::vector<sf::Vector2i>& roomLocations)
{
    // A client level does not respawn anything itself.
    if (level.isClientSide || roomLocations.empty())
        return;
    LOG(L_DEBUG) << "Level::respawnMonsters"
                 << ": roomLocations.size()=" << roomLocations.size();
    // Has to precede countStandingMonsters, which dereferences the list without a test.
    if (level.getEntities() == nullptr) {
        LOG(L_ERROR) << "Level::respawnMonsters"
                     << ": entities is null!";
        return;
    }
    countStandingMonsters();
    for (const sf::Vector2i& roomLocation : roomLocations) {
        // False means that the room's act has no monsters, and ends the run for the remaining
        // cells too.
        if (!refillRoom(roomLocation))
            return;
    }
}

// Adds the tiles of a single room cell to each pool entry whose places match. For a larger room
// this covers only the requested cell, although the budget is that of the whole room.
void MonsterRespawner::classifyTiles(std::vector<PoolEntry>& pool, int cellX, int cellY) const
{
    const auto offer = [&pool](int x, int y, SpawnLocationType type) {
        for (PoolEntry& entry : pool) {
            if (contains(entry.locationTypes, type))
                entry.tiles.push_back({ x, y, type });
        }
    };
    const int x0 = cellX * level.roomWidth;
    const int y0 = cellY * level.roomHeight;
    for (int x = x0; x < x0 + level.roomWidth; ++x) {
        for (int y = y0; y < y0 + level.roomHeight; ++y) {
            const Tile* tile = level.getTile(x, y);
            if (tile == nullptr)
                continue;
            // A solid tile skips all the specific places and is offered as ANY only.
            if (!tile->solid) {
                const float px = 16.f * static_cast<float>(x) + 8.f;
                const float py = 16.f * static_cast<float>(y) + 8.f;
                // A tile's centre is the edge between its two fluid cells, and water fills a cell strictly
                // below its surface line: a full tile's centre would count as dry when tested on the lower
                // cell's top line. It is under water when the upper cell's water reaches down to it.
                if (level.isPointInWater(px, std::nextafter(py, 0.f))) {
                    offer(x, y, SpawnLocationType::WATER);
                } else {
                    // Outside the grid there is no tile, so the null tests below keep the bottom
                    // row from counting as ground and the top row from counting as ceiling.
                    const Tile* below = level.getTile(x, y + 1);
                    const Tile* above = level.getTile(x, y - 1);
                    if (below != nullptr && below->solid)
                        offer(x, y, SpawnLocationType::SOLID_GROUND);
                    if (below != nullptr && (level.isTileSolid(x, y + 1) || below->platform))
                        offer(x, y, SpawnLocationType::GROUND);
                    if (above != nullptr && above->solid)
                        offer(x, y, SpawnLocationType::CEILING);
                    offer(x, y, SpawnLocationType::AIR);
                }
            }
            // Offered for solid tiles as well, so WISP and GHOST can be placed inside walls.
            offer(x, y, SpawnLocationType::ANY);
        }
    }
}

// Brings one room up to its budget, using the tiles of the given cell. A cell without a room is
// skipped with true, so the run continues.
bool MonsterRespawner::refillRoom(sf::Vector2i roomLocation)
{
    LOG(L_DEBUG) << "Level::respawnMonsters"
                 << ": roomLoc=" << point(roomLocation.x, roomLocation.y);
    // The cells come from the exploration bookkeeping; one that is outside the grid or empty has nothing to
    // refill.
    Room* room = level.getRoom(roomLocation.x, roomLocation.y);
    if (room == nullptr) {
        LOG(L_WARNING) << "Level::respawnMonsters"
                       << ": no room at " << point(roomLocation.x, roomLocation.y) << "; skipped";
        return true;
    }
    const float budget = budgetOf(*room);
    // A reference, not a copy: placeOne changes the same table when it moves a monster out of
    // another room, and later cells of this room must see what is added here.
    float& roomWeight = usedWeight(*room);

    Kinds kinds;
    try {
        // Copied because the list may be replaced below. The lookup comes before that, so even a
        // level with the slime feel needs an act that is in the table.
        kinds = spawnKindsByAct().at(room->act);
    } catch (const std::out_of_range& e) {
        LOG(L_ERROR) << "Level::respawnMonsters"
                     << ": EXCEPTION=" << e.what();
        LOG(L_ERROR) << "Level::respawnMonsters"
                     << ": no available entity spawn types for act=" << room->act;
        return false;
    }
    if (level.levelFeel == SLIMY_FEEL)
        kinds = { EntityType::SLIME };

    // Three floors make an act: floor 7 is floor 1 within its act, where HARPY is allowed, and
    // floor 6 is floor 0, where it is not.
    const int floorInAct = std::max(level.floor, 0) % 3;
    std::vector<PoolEntry> pool;
    for (EntityType kind : kinds) {
        if (getLowestFloorInAct(kind) > floorInAct)
            continue;
        PoolEntry entry;
        entry.entityType = kind;
        entry.weight = Monster::getSpawnWeight(kind);
        if (const Places* places = getLocationTypes(kind)) {
            entry.locationTypes = *places;
        } else {
            LOG(L_ERROR) << "Level::respawnMonsters"
                         << ": no monster spawn location type for monsterType=" << static_cast<int>(kind);
            entry.locationTypes = { SpawnLocationType::ANY };
        }
        // The monsters of the kind go with this entry for good, in list order.
        const auto firstOther = std::stable_partition(relocatable.begin(), relocatable.end(),
            [kind](const std::shared_ptr<Entity>& monster) { return monster->type == kind; });
        entry.relocatable.assign(relocatable.begin(), firstOther);
        // What this room does not use is not returned to the shared list, so later cells spawn new
        // monsters of the kind.
        relocatable.erase(relocatable.begin(), firstOther);
        pool.push_back(std::move(entry));
    }

    classifyTiles(pool, roomLocation.x, roomLocation.y);

    float total = 0.f;
    // Removes kinds that have no tile left and sums the weights anew, which avoids the rounding
    // drift of repeated subtraction. Erasing moves the entries, so references into the pool are
    // invalid after a call.
    const auto dropEmptyEntries = [&pool, &total] {
        pool.erase(std::remove_if(pool.begin(), pool.end(), [](const PoolEntry& entry) { return entry.tiles.empty(); }),
            pool.end());
        total = 0.f;
        for (const PoolEntry& entry : pool)
            total += entry.weight;
    };
    dropEmptyEntries();

    // Every turn of the loop takes a tile record away or drops an entry, so it ends.
    while (total > 0.f && budget > roomWeight) {
        const float r = randomCanonical() * total;
        LOG(L_DEBUG) << "Level::respawnMonsters"
                     << ": totalSpawnPoolWeight=" << total << " randomWeight=" << r
                     << " spawnPool.size()=" << pool.size();
        std::size_t chosen = pool.size() - 1; // rounding may leave r just above the last running sum
        float running = 0.f;
        for (std::size_t i = 0; i < pool.size(); ++i) {
            running += pool[i].weight;
            LOG(L_DEBUG) << "Level::respawnMonsters"
                         << ": currPool - entityType=" << Entity::getDisplayName(pool[i].entityType)
                         << " weight=" << pool[i].weight << " currentWeight=" << running
                         << " tiles.size()=" << pool[i].tiles.size();
            // With weights 1 and 3 the total is 4: a draw of 0.5 picks the first kind, and 2.5
            // passes the first sum and picks the second.
            if (r <= running) {
                chosen = i;
                break;
            }
        }
        PoolEntry& entry = pool[chosen];
        // The conversion to an unsigned type before the modulo keeps the index in range even for a
        // negative random number.
        const std::size_t tileIndex
            = entry.tiles.size() == 1 ? 0 : static_cast<std::size_t>(randomInt()) % entry.tiles.size();
        if (!placeOne(entry, tileIndex, *room)) {
            // The kind cannot be made (its class is missing): nothing more of it can come into this room.
            LOG(L_WARNING) << "Level::respawnMonsters"
                           << ": cannot make a " << Entity::getDisplayName(entry.entityType)
                           << "; it is left out of the room at " << point(roomLocation.x, roomLocation.y);
            // Without tiles the entry is dropped by the next call, and its weight leaves the
            // total.
            entry.tiles.clear();
            dropEmptyEntries();
            continue;
        }
        // Copied first, because entry may no longer refer to this kind once dropEmptyEntries has
        // run.
        const float weight = entry.weight;
        entry.tiles.erase(entry.tiles.begin() + static_cast<std::ptrdiff_t>(tileIndex));
        dropEmptyEntries();
        roomWeight += weight;
    }
    return true;
}

// Puts one monster of the entry's kind on the given tile, moving a collected one if there is any
// and spawning one otherwise. Returns false only when spawning yields nothing; the entry's tiles
// and the target room's weight are left to the caller.
bool MonsterRespawner::placeOne(PoolEntry& entry, std::size_t tileIndex, const Room& room)
{
    const TileRecord tile = entry.tiles[tileIndex];
    std::shared_ptr<Entity> monster;
    const bool moved = !entry.relocatable.empty();
    if (moved) {
        monster = std::move(entry.relocatable.back());
        entry.relocatable.pop_back();
        sf::Vector2i from;
        // Must run before the teleport, while the monster still stands in its old room. A monster
        // outside all rooms was never counted, so nothing is taken off for it.
        if (findCell(*monster, from))
            usedWeight(*level.getRoom(from.x, from.y)) -= entry.weight;
    } else {
        monster = Entity::spawnEntity(entry.entityType, getSpawnParameters(entry.entityType, room.act));
        if (!monster)
            return false;
    }

    const float tx = 16.f * static_cast<float>(tile.x);
    const float ty = 16.f * static_cast<float>(tile.y);
    switch (tile.type) {
    case SpawnLocationType::GROUND:
    case SpawnLocationType::SOLID_GROUND:
        // Standing on the tile below.
        monster->teleport(sf::Vector2f(tx, ty + 16.f - monster->height));
        break;
    case SpawnLocationType::CEILING:
        monster->teleport(sf::Vector2f(tx, ty));
        break;
    case SpawnLocationType::WATER:
    case SpawnLocationType::AIR:
    case SpawnLocationType::ANY:
        // Tile (3,2) puts the centre at (56,40).
        monster->teleportCenter(sf::Vector2f(tx + 8.f, ty + 8.f));
        break;
    }
    // Zero lies within the dark limit, so a later run may move the monster again until its
    // brightness rises.
    monster->brightness = 0.f;
    const std::string mid = point(tile.x * 16 + 8, tile.y * 16 + 8);
    if (moved) {
        LOG(L_DEBUG) << "Level::respawnMonsters"
                     << ": RELOCATING A MONSTER... " << monster->getName() << "! mid=" << mid;
        // A moved monster is already in the level's entity list, so it must not reach addEntity
        // below.
        return true;
    }
    if (monster->isMonster) {
        // A respawned monster records no kill and fades away when it dies.
        if (auto* unit = dynamic_cast<Unit*>(monster.get()))
            unit->isCreature = false;
        monster->fadesWhenDead = true;
    }
    LOG(L_DEBUG) << "Level::respawnMonsters"
                 << ": Spawned a " << monster->getName() << "! mid=" << mid;
    // Comes after positioning and flags, so the monster joins the level fully set up.
    level.addEntity(monster);
    return true;
}

void Level::respawnMonsters(const std::vector<sf::Vector2i>& roomLocations)
{
    // A new respawner for each call, so no weights or collected monsters carry over from an
    // earlier run.
    MonsterRespawner(*this).respawn(roomLocations);
}
