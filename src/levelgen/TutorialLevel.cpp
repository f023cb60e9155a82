// The tutorial and the levels made of one room of a custom world: one stored room copied into a one-cell level
// whose start and exit come from the room's own marker tiles.
#include "levelgen/LevelGenerator.h"

#include "base/Log.h"
#include "level/Act.h"
#include "level/Level.h"
#include "level/Room.h"
#include "level/RoomDatabase.h"

#include <utility>
#include <vector>

void LevelGenerator::deriveOneRoomLevel(Level& level)
{
    LOG(L_INFO) << "Gen: Generating collision flags...";
    level.generateAllCollisionFlags();
    level.updateEntranceAndExitBasedOnMidground();
    LOG(L_INFO) << "Gen: Generating display indices...";
    level.generateDisplayIndices();
    level.createRoomEntities();
    // The water the room holds settles before anybody sees it.
    level.initWaterFromTiles();
    level.presettleFluids(30);
    addTileEntities(level);
}

std::unique_ptr<Level> LevelGenerator::generateTutorialLevel(EntityList& entities)
{
    RoomDatabase* database = getRoomDatabase();
    int roomWidth = 12;
    int roomHeight = 8;
    if (database != nullptr && static_cast<int>(database->getActDimensions().size()) > TUTORIAL) {
        roomWidth = database->getActDimensions()[TUTORIAL].first;
        roomHeight = database->getActDimensions()[TUTORIAL].second;
    }
    placements.clear();
    auto level = std::make_unique<Level>(1, 1, roomWidth, roomHeight, TUTORIAL);
    copyStateToLevel(*level);
    level->isTutorial = true;
    level->setEntities(&entities);

    Room templateRoom(TUTORIAL, 0, 1, 1, roomWidth, roomHeight);
    templateRoom.setRoomTypeFlags();
    std::vector<std::vector<Room*>> grid(1, std::vector<Room*>(1, nullptr));
    if (database != nullptr) {
        std::vector<std::vector<Room*>> templates(1, std::vector<Room*>(1, &templateRoom));
        database->fillRoomGrid(grid, templates, 1, 1, true);
    } else {
        // Without any world there is no course to copy: the level stays a closed blank room rather than none.
        LOG(L_ERROR) << "LevelGenerator::generateTutorialLevel"
                     << ": no room database, the tutorial is a blank room";
    }
    level->setRoom(0, 0, std::unique_ptr<Room>(grid[0][0] != nullptr ? grid[0][0] : new Room(templateRoom)));
    level->copyRoomTiles(0, 0);

    solidifyLevelBorder(*level, ACT_ONE); // all four edges
    deriveOneRoomLevel(*level);
    return level;
}

std::unique_ptr<Level> LevelGenerator::generateCustomWorldLevel(const Room& room, EntityList& entities)
{
    RoomDatabase* database = getRoomDatabase();
    if (database == nullptr) {
        LOG(L_ERROR) << "LevelGenerator::generateCustomWorldLevel"
                     << " roomDb is null!";
        return nullptr;
    }
    const std::vector<std::pair<int, int>>& dimensions = database->getActDimensions();
    // A negative act is as far outside the table as one past its end.
    if (room.act < 0 || room.act >= static_cast<int>(dimensions.size())) {
        LOG(L_ERROR) << "LevelGenerator::generateCustomWorldLevel"
                     << " Room Act >= actDimensions.size() " << room.act << " >=" << dimensions.size();
        return nullptr;
    }
    const auto [roomWidth, roomHeight] = dimensions[static_cast<std::size_t>(room.act)];
    placements.clear();
    auto level = std::make_unique<Level>(1, 1, roomWidth, roomHeight, room.act);
    copyStateToLevel(*level);
    level->isCustomWorld = true;
    level->setEntities(&entities);

    auto copy = std::make_unique<Room>(room);
    level->openTop = room.worldBrightSkyRoom;
    level->openLeft = room.worldBrightSidesRoom;
    level->openRight = room.worldBrightSidesRoom;
    level->setRoom(0, 0, std::move(copy));
    level->copyRoomTiles(0, 0);

    deriveOneRoomLevel(*level);

    level->customRoomName = room.name;
    level->customMusic = room.worldMusic;
    level->customBossMusic = room.worldBossMusic;
    level->hasTrees = room.worldHasTrees;
    return level;
}
