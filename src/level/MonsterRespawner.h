#pragma once

#include "entity/EntityType.h"

#include <SFML/System/Vector2.hpp>

#include <cstdint>
#include <memory>
#include <vector>

class Entity;
class Level;
class Room;

// The kind of place a respawned monster may appear on.
enum class SpawnLocationType : std::uint8_t {
    GROUND = 0, // free, dry, and the tile below is solid or a platform
    SOLID_GROUND = 1, // free, dry, and the tile below is solid
    CEILING = 2, // free, dry, and the tile above is solid
    WATER = 3, // free, with its centre under water
    AIR = 4, // free and dry
    ANY = 5, // always, solid tiles included
};

// Hard-mode respawning: refills forgotten rooms up to their monster budget. One object serves one call of
// Level::respawnMonsters; everything it builds lives only for that call.
//
// For every room it draws kinds from the weighted pool of the room's act and puts each monster on a tile of a
// place its kind may stand on. It prefers moving a monster of the drawn kind that stands in the dark in a room
// holding more than its budget, and makes a new one only when none is left.
class MonsterRespawner {
public:
    // The monster kinds of an act in pool order; null for an act that has none.
    static const std::vector<EntityType>* getSpawnKinds(int act);
    // The places a kind may appear on; null for a kind that is not listed.
    static const std::vector<SpawnLocationType>* getLocationTypes(EntityType type);
    // The lowest floor within the act (floor modulo 3) from which a kind joins a pool: 0 for most kinds.
    static int getLowestFloorInAct(EntityType type);
    // The parameters Entity::spawnEntity gets for a new monster of the kind in a room of the act: a Bat in
    // the first branch is the variant 1, a Wisp the kind 0, a Cultist the kind 1 or 2 by one randomInt draw
    // (2 when it is odd); the other kinds none.
    static std::vector<std::int32_t> getSpawnParameters(EntityType type, int act);

    explicit MonsterRespawner(Level& level);

    // Refills the rooms whose origin cells are listed, in order (see Level::respawnMonsters).
    void respawn(const std::vector<sf::Vector2i>& roomLocations);

private:
    struct TileRecord {
        std::int32_t x = 0;
        std::int32_t y = 0;
        SpawnLocationType type = SpawnLocationType::ANY;
    };
    struct PoolEntry {
        EntityType entityType = EntityType::GOBLIN;
        std::vector<SpawnLocationType> locationTypes;
        float weight = 0.f;
        std::vector<TileRecord> tiles;
        std::vector<std::shared_ptr<Entity>> relocatable;
    };

    // The room-grid cell holding the entity's centre; false when the centre lies outside the grid or in a
    // cell that no room covers.
    bool findCell(const Entity& entity, sf::Vector2i& cell) const;
    // The used weight kept for the room (at its origin cell).
    float& usedWeight(const Room& room);
    float budgetOf(const Room& room) const;
    void countStandingMonsters();
    // False when the room's act has no pool: the whole call then ends.
    bool refillRoom(sf::Vector2i roomLocation);
    void classifyTiles(std::vector<PoolEntry>& pool, int cellX, int cellY) const;
    // Places one monster of the entry on one of its tiles; false when the kind cannot be made now.
    bool placeOne(PoolEntry& entry, std::size_t tileIndex, const Room& room);

    Level& level;
    // roomsX x roomsY, row-major by cell; a room's weight is kept at its origin cell.
    std::vector<float> used;
    std::vector<std::shared_ptr<Entity>> relocatable;
};
