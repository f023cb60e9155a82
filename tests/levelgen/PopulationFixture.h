#pragma once

#include "../level/TileGridSupport.h"
#include "entity/Entity.h"
#include "entity/Monster.h"
#include "level/Room.h"
#include "levelgen/LevelGenerator.h"
#include "support/LeaveWorld.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

// A laid-out floor as the layout step leaves it: one row of room cells joined left to right, walled round the
// outside, each cell with a floor, a ledge and a low ceiling shelf; the entrance near the left end and the boss
// cell at the right end.
struct PopulationFloor {
    PopulationFloor() = default;
    PopulationFloor(PopulationFloor&&) = default;
    PopulationFloor& operator=(PopulationFloor&&) = default;
    // The creatures leave the world while their level stands, so that linked creatures (a goblin and its spear,
    // a lurker and its hidden mouth) let go of each other.
    ~PopulationFloor() { leaveWorld(entities); }

    std::unique_ptr<Level> level;
    LevelGenerator::EntityList entities;

    Room* room(int gx) { return level->getRoom(gx, 0); }
};

inline PopulationFloor makePopulationFloor(int levelType, int floor, int cells = 4, int rw = 16, int rh = 10)
{
    const int w = cells * rw;
    std::vector<std::string> rows(static_cast<size_t>(rh), std::string(static_cast<size_t>(w), '.'));
    for (int x = 0; x < w; ++x) {
        rows[0][static_cast<size_t>(x)] = '#';
        rows[static_cast<size_t>(rh - 1)][static_cast<size_t>(x)] = '#';
        const int local = x % rw;
        if (local >= 3 && local <= 6)
            rows[static_cast<size_t>(rh - 4)][static_cast<size_t>(x)] = '#'; // a ledge
        if (local >= 9 && local <= 12)
            rows[1][static_cast<size_t>(x)] = '#'; // a ceiling shelf
    }
    for (int y = 0; y < rh; ++y) {
        rows[static_cast<size_t>(y)][0] = '#';
        rows[static_cast<size_t>(y)][static_cast<size_t>(w - 1)] = '#';
    }
    PopulationFloor f;
    f.level = makeTileLevel(rows, levelType, cells, 1);
    f.level->setEntities(&f.entities);
    f.level->floor = floor;
    for (int gx = 0; gx < cells; ++gx) {
        const int bits = (gx > 0 ? Room::BIT_LEFT : 0) | (gx < cells - 1 ? Room::BIT_RIGHT : 0);
        f.level->setRoom(gx, 0, std::make_unique<Room>(levelType, bits, 1, 1, rw, rh));
    }
    f.level->entrances.push_back({ 2, rh - 2 });
    f.level->exitX = w - 3;
    f.level->exitY = rh - 2;
    f.level->bossRoomX = cells - 1;
    f.level->bossRoomY = 0;
    return f;
}

inline bool isBossType(EntityType type)
{
    return static_cast<int>(type) >= static_cast<int>(EntityType::BOSS_GOBLIN)
        && static_cast<int>(type) <= static_cast<int>(EntityType::FINAL_BOSS);
}

// The tile a placement's position falls in.
inline sf::Vector2i placementTile(const LevelGenerator::Placement& p)
{
    return { static_cast<int>(std::floor(p.x / 16.f)), static_cast<int>(std::floor(p.y / 16.f)) };
}

// A stand-in for a world object of any kind (a chest, a spike, a shrine): only its kind and its box matter here.
class MarkerEntity : public Entity {
public:
    MarkerEntity(EntityType type, float x, float y, float w = 16.f, float h = 16.f)
        : Entity(x, type, y, w, h)
    {
    }
    void step() override { }
    void draw(sf::RenderTarget&) override { }
    void doCollision(const std::shared_ptr<Entity>&) override { }
};

inline std::shared_ptr<Entity> addMarker(
    Level& level, EntityType type, float x, float y, float w = 16.f, float h = 16.f)
{
    std::shared_ptr<Entity> entity = std::make_shared<MarkerEntity>(type, x, y, w, h);
    level.addEntity(entity);
    return entity;
}
