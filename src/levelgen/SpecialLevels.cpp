#include "levelgen/LevelGenerator.h"

#include "base/Calendar.h"
#include "base/Log.h"
#include "base/Random.h"
#include "level/Act.h"
#include "level/Level.h"
#include "level/Room.h"
#include "level/RoomDatabase.h"
#include "level/Tile.h"
#include "objects/Doodad.h"

#include <memory>
#include <vector>

namespace {

// The start camp's entrance column, on the camp's floor row: a new run's party (the characters chosen before)
// stands 70 to 115 pixels right of it, just past the parked caravan (which ends at x 184) and in sight.
constexpr int CAMP_ENTRANCE_COLUMN = 8;

// The sky and the open sides of each intermission type.
void setIntermissionSky(Level& level, std::uint8_t type)
{
    switch (type) {
    case 1:
    case 3:
    case 5:
    case 6:
        level.skyType = 1; // forest
        break;
    case 2:
        level.skyType = 2; // night
        break;
    case 4:
    case 9:
        level.skyType = 2; // the camp's two sides: night, under the open sky
        level.isOpenAir = true;
        break;
    case 8:
    case 10:
    case 11:
    case 13:
    case 14:
        level.skyType = 3; // clouds, open above
        level.openTop = true;
        break;
    default: // 0, 7, 12 and anything unknown
        level.skyType = 0; // caves
        break;
    }
}

// The camp's exit tiles get the exit door a floor's exit has, lit from the start: a floor's exit is found by
// coming near it, but the camp's way out is shown to a newcomer at once, with the fire sound a lighting makes. A
// networked client makes none: the server's door reaches it.
void addCampExitDoodads(LevelGenerator& generator, Level& level)
{
    if (generator.networked && generator.clientSide)
        return;
    for (int x = 0; x < level.width; ++x)
        for (int y = 0; y < level.height; ++y)
            if (const Tile* tile = level.getTile(x, y); tile != nullptr && tile->type == Tile::EXIT) {
                const std::shared_ptr<Entity> made = generator.makeKind(level, EntityType::DOODAD,
                    static_cast<float>(16 * x), static_cast<float>(16 * y), Doodad::DOODAD_EXIT);
                if (const auto door = std::dynamic_pointer_cast<Doodad>(made))
                    door->lightExit();
                LOG(L_DEBUG) << "LevelGenerator: intermission " << static_cast<int>(level.intermissionType)
                             << " has its exit at tile (" << x << ", " << y << ")";
            }
}

} // namespace

std::unique_ptr<Level> LevelGenerator::generateIntermissionLevel(EntityList& entities, std::uint8_t intermissionType)
{
    // Intermissions always come from the built-in world, whatever world the run plays.
    RoomDatabase* database = builtInRoomDatabase();
    if (database == nullptr) {
        LOG(L_ERROR) << "LevelGenerator::generateIntermissionLevel"
                     << ": getBaseRoomDatabase failed!";
        return nullptr;
    }
    LOG(L_DEBUG) << "LevelGenerator::generateIntermissionLevel"
                 << ": intermissionType=" << static_cast<int>(intermissionType);

    int roomWidth = 12;
    int roomHeight = 8;
    if (static_cast<int>(database->getActDimensions().size()) > INTERMISSION) {
        roomWidth = database->getActDimensions()[INTERMISSION].first;
        roomHeight = database->getActDimensions()[INTERMISSION].second;
    }
    auto level = std::make_unique<Level>(1, 1, roomWidth, roomHeight, INTERMISSION);
    copyStateToLevel(*level);
    level->isIntermission = true;
    level->noSkillCharges = true;
    level->intermissionType = intermissionType;
    level->updateHazeAlpha();
    setIntermissionSky(*level, intermissionType);
    level->setEntities(&entities);

    // One room: the one stored for this intermission type (a blank copy of the template when there is none).
    Room templateRoom(INTERMISSION, intermissionType, 1, 1, roomWidth, roomHeight);
    templateRoom.setRoomTypeFlags();
    std::vector<std::vector<Room*>> templates(1, std::vector<Room*>(1, &templateRoom));
    std::vector<std::vector<Room*>> grid(1, std::vector<Room*>(1, nullptr));
    database->fillRoomGrid(grid, templates, 1, 1, true);
    level->setRoom(0, 0, std::unique_ptr<Room>(grid[0][0] != nullptr ? grid[0][0] : new Room(templateRoom)));
    level->copyRoomTiles(0, 0);

    const int w = level->width;
    const int h = level->height;
    // The camp (type 4) can be dug into and is explored by walking; every other intermission is fixed and known.
    if (intermissionType != 4) {
        for (int x = 0; x < w; ++x) {
            for (int y = 0; y < h; ++y) {
                Tile* tile = level->getTile(x, y);
                tile->indestructible = true;
                if (tile->type == Tile::EMPTY)
                    tile->explored = true;
            }
        }
        if (Tile* entrance = level->getTile(1, h - 11))
            entrance->type = Tile::ENTRANCE;
        if (intermissionType == 9) {
            // The other side of the camp has a second way out.
            if (Tile* exit = level->getTile(15, 20)) {
                exit->type = Tile::EXIT;
                exit->exitKind = Tile::EXIT_INTERMISSION;
            }
        }
    }
    level->entrances = { sf::Vector2i(1, h - 11) };
    level->exitX = w - 2;
    level->exitY = h - 11;

    LOG(L_INFO) << "Gen: Generating collision flags...";
    level->generateAllCollisionFlags();
    LOG(L_INFO) << "Gen: Generating display indices...";
    level->generateDisplayIndices();
    level->createRoomEntities();
    if (intermissionType == 9)
        addCampExitDoodads(*this, *level);
    return level;
}

std::unique_ptr<Level> LevelGenerator::generateStartLevel(EntityList& entities)
{
    std::unique_ptr<Level> level = generateIntermissionLevel(entities, 4);
    if (!level)
        return nullptr;
    // The party picks its characters here: the camera stays put and the stage draws over it.
    level->isStartLevel = true;
    const int w = level->width;
    const int h = level->height;
    const int cx = w / 2;
    const int ry = h - 4;
    for (int x = 0; x < w; ++x) {
        for (int y = 0; y < h; ++y)
            level->getTile(x, y)->explored = true;
    }
    if (Tile* exit = level->getTile(cx - 2, ry)) {
        exit->type = Tile::EXIT;
        exit->exitKind = Tile::EXIT_FLOOR;
    }
    // The party a new run starts with stands beside the caravan, well short of the exit tile, which takes a
    // player who stands still on it. The exit point is that tile.
    level->entrances = { sf::Vector2i(CAMP_ENTRANCE_COLUMN, ry) };
    level->exitX = cx - 2;
    level->exitY = ry;
    addCampExitDoodads(*this, *level);

    // A burst of snow around the centre, drawn from the thread's generator like the level's other effects. Both
    // draws are made for every flake, so the sequence does not depend on how full the particle pool is.
    for (int i = 0; i < 40; ++i) {
        const float a = randomFloat();
        const float b = randomFloat();
        level->addParticle(8.f * static_cast<float>(w) + (b - 0.5f) * 140.f,
            8.f * static_cast<float>(h) + (a - 0.5f) * 64.f, 4, 0, false);
    }

    const Calendar::Date today = Calendar::today();
    if (today.month == 12 && today.day >= 21) {
        LOG(L_DEBUG) << "Setting snow level feel. Date: " << 12 << "/" << today.day;
        level->setLevelFeel(Level::FEEL_SNOW, false);
    }
    return level;
}
