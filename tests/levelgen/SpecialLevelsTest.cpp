// The one-room levels over the built-in world the build wrote: the intermissions and the start camp.

#include "levelgen/LevelGenerator.h"

#include "base/Calendar.h"
#include "base/Random.h"
#include "entity/Entity.h"
#include "game/Kinds.h"
#include "level/Act.h"
#include "level/Level.h"
#include "level/Room.h"
#include "level/RoomDatabase.h"
#include "level/Tile.h"
#include "resources/ResourceManager.h"
#include "rooms/RoomAuthor.h"
#include "support/TempFolderTest.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

class SpecialLevelsTest : public TempFolderTest {
protected:
    // The levels are furnished as the game furnishes them: from the game's own kind table.
    static void SetUpTestSuite()
    {
        Entity::initEntityStringIdentifiers();
        registerGameKinds();
    }
    void SetUp() override
    {
        TempFolderTest::SetUp();
        world = std::make_shared<RoomDatabase>(true, std::string(TARNVEL_RUN_DIR) + "/rooms.json");
        ASSERT_EQ(world->countRoomsInAct(INTERMISSION), roomauthor::INTERMISSION_TYPES);
        ResourceManager::setBuiltInRoomDatabase(world);
    }
    void TearDown() override
    {
        release(entities);
        ResourceManager::setBuiltInRoomDatabase(nullptr);
        TempFolderTest::TearDown();
    }

    // Takes a level's entities out of the world before the level goes, so that the next level made with the
    // list starts from none.
    static void release(LevelGenerator::EntityList& list)
    {
        for (const std::shared_ptr<Entity>& entity : list)
            entity->setLevel(nullptr);
        list.clear();
    }

    std::shared_ptr<RoomDatabase> world;
    LevelGenerator generator;
    LevelGenerator::EntityList entities;
};

// The sky and open sides of every type; the fixed stops are indestructible, explored in the open and marked at
// their entrance; every stop has its entrance and exit points, its graves, fire and save point, and a walk
// from the entrance to the right end.
TEST_F(SpecialLevelsTest, EveryIntermissionTypeHasItsSkyMarksAndFittings)
{
    struct Case {
        int sky;
        bool openAir;
        bool openTop;
    };
    const Case cases[16] = { { 0, false, false }, { 1, false, false }, { 2, false, false }, { 1, false, false },
        { 2, true, false }, { 1, false, false }, { 1, false, false }, { 0, false, false }, { 3, false, true },
        { 2, true, false }, { 3, false, true }, { 3, false, true }, { 0, false, false }, { 3, false, true },
        { 3, false, true }, { 0, false, false } }; // 15: beyond the table
    for (int type = 0; type < 16; ++type) {
        const Case& c = cases[type];
        const std::unique_ptr<Level> level = generator.generateIntermissionLevel(entities, std::uint8_t(type));
        ASSERT_NE(level, nullptr) << type;
        const int w = level->width;
        const int h = level->height;
        EXPECT_EQ(level->levelType, INTERMISSION);
        EXPECT_TRUE(level->isIntermission);
        EXPECT_EQ(level->intermissionType, type);
        EXPECT_EQ(level->skyType, c.sky) << type;
        EXPECT_EQ(level->isOpenAir, c.openAir) << type;
        EXPECT_EQ(level->openTop, c.openTop) << type;
        ASSERT_EQ(level->entrances.size(), 1u);
        EXPECT_EQ(level->entrances[0], sf::Vector2i(1, h - 11)) << type;
        EXPECT_EQ(level->exitX, w - 2);
        EXPECT_EQ(level->exitY, h - 11);

        const bool camp = type == 4;
        EXPECT_EQ(level->getTile(1, h - 11)->type, camp ? Tile::EMPTY : Tile::ENTRANCE) << type;
        int destructible = 0;
        int unexploredAir = 0;
        int exploredRock = 0;
        for (int x = 0; x < w; ++x) {
            for (int y = 0; y < h; ++y) {
                const Tile& tile = *level->getTile(x, y);
                destructible += tile.indestructible ? 0 : 1;
                unexploredAir += (tile.type == Tile::EMPTY && !tile.explored) ? 1 : 0;
                exploredRock += (tile.type == Tile::SOLID && tile.explored) ? 1 : 0;
            }
        }
        EXPECT_EQ(destructible, camp ? w * h : 0) << type;
        EXPECT_EQ(unexploredAir > 0, camp) << type;
        EXPECT_EQ(exploredRock, 0) << type;
        // Only type 9 has a second exit, at (15, 20).
        EXPECT_EQ(level->getTile(15, 20)->type == Tile::EXIT, type == 9) << type;
        if (type == 9) {
            EXPECT_EQ(level->getTile(15, 20)->exitKind, Tile::EXIT_INTERMISSION);
        }

        release(entities);
        if (type > 14)
            continue;
        const Room* room = level->getRoom(0, 0);
        ASSERT_NE(room, nullptr);
        EXPECT_EQ(room->roomType, type);
        int graves = 0;
        int fires = 0;
        int savePoints = 0;
        for (const EntityLocation& e : room->entityLocations) {
            graves += e.type == "Grave" ? 1 : 0;
            fires += e.type == "Bonfire" ? 1 : 0;
            savePoints += e.type == "LoadSavePoint" ? 1 : 0;
        }
        EXPECT_GE(graves, 4) << type;
        EXPECT_EQ(fires, 1) << type;
        // The camp's two sides have none: the engine puts in the camp's load point.
        EXPECT_EQ(savePoints, type == 4 || type == 9 ? 0 : 1) << type;
        const roomauthor::RoomReach walk = roomauthor::walkRoom(*room, 1, h - 11, level->openTop);
        bool pastTheEnd = false;
        for (const auto& [x, y] : walk.places)
            pastTheEnd = pastTheEnd || 16 * x > 16 * w - 100;
        EXPECT_TRUE(pastTheEnd) << type;
    }
}

// The camp: all explored, its own start left of an exit tile on the floor, a burst of snow round the centre,
// and the snow feel from 21 December only.
TEST_F(SpecialLevelsTest, TheStartCampHasItsExitSnowAndWinterFeel)
{
    struct Case {
        int month;
        int day;
        bool snow;
    };
    for (const Case c :
        { Case { 12, 21, true }, Case { 12, 31, true }, Case { 12, 20, false }, Case { 1, 1, false } }) {
        Calendar::pin({ c.month, c.day });
        const std::unique_ptr<Level> level = generator.generateStartLevel(entities);
        ASSERT_NE(level, nullptr);
        EXPECT_EQ(level->intermissionType, 4);
        EXPECT_TRUE(level->isOpenAir);
        EXPECT_TRUE(level->isStartLevel);
        EXPECT_EQ(level->levelFeel, c.snow ? Level::FEEL_SNOW : Level::FEEL_NONE) << c.month << "/" << c.day;
        EXPECT_EQ(logContains("Setting snow level feel. Date: 12/" + std::to_string(c.day)), c.snow);

        const int cx = level->width / 2;
        const int ry = level->height - 4;
        const Tile& exit = *level->getTile(cx - 2, ry);
        EXPECT_EQ(exit.type, Tile::EXIT);
        EXPECT_EQ(exit.exitKind, Tile::EXIT_FLOOR);
        ASSERT_EQ(level->entrances.size(), 1u);
        EXPECT_EQ(level->entrances[0], sf::Vector2i(8, ry)); // beside the caravan
        EXPECT_EQ(sf::Vector2i(level->exitX, level->exitY), sf::Vector2i(cx - 2, ry));
        EXPECT_TRUE(level->isTileSolid(8, ry + 1)); // the start stands on the floor
        for (int x = 0; x < level->width; ++x)
            for (int y = 0; y < level->height; ++y)
                ASSERT_TRUE(level->getTile(x, y)->explored);
        EXPECT_EQ(level->getParticleSystem()->getAllocatedCount(), 40u);
        release(entities);
    }
}

// The snow burst takes two draws per flake from the thread's generator, 80 in all, after the rest stop's own:
// the camp and the rest stop of its type make the same room with its fireflies, which draw as they are made, and
// the camp's exit door draws nothing.
TEST_F(SpecialLevelsTest, TheSnowBurstDrawsTwiceForEachOfItsFortyFlakes)
{
    seedRandom(99);
    std::unique_ptr<Level> level = generator.generateStartLevel(entities);
    ASSERT_NE(level, nullptr);
    const float afterCamp = randomFloat();
    int fireflies = 0;
    int doors = 0;
    for (const std::shared_ptr<Entity>& entity : entities) {
        fireflies += entity->type == EntityType::FIREFLY ? 1 : 0;
        doors += entity->type == EntityType::DOODAD ? 1 : 0;
    }
    EXPECT_GT(fireflies, 0);
    EXPECT_GT(doors, 0);
    release(entities);

    seedRandom(99);
    level = generator.generateIntermissionLevel(entities, 4);
    ASSERT_NE(level, nullptr);
    for (int i = 0; i < 80; ++i)
        randomFloat();
    EXPECT_EQ(randomFloat(), afterCamp);
    release(entities);
}

TEST_F(SpecialLevelsTest, NoBuiltInWorldGivesNoLevel)
{
    ResourceManager::setBuiltInRoomDatabase(nullptr);
    EXPECT_EQ(generator.generateIntermissionLevel(entities, 3), nullptr);
    EXPECT_TRUE(logContains("LevelGenerator::generateIntermissionLevel: getBaseRoomDatabase failed!"));
    EXPECT_EQ(generator.generateStartLevel(entities), nullptr);
}

} // namespace
