// The tutorial level over the built-in world the build wrote, and levels made of one room of a custom world.

#include "levelgen/LevelGenerator.h"

#include "entity/Entity.h"
#include "game/Kinds.h"
#include "level/Act.h"
#include "level/Condition.h"
#include "level/Level.h"
#include "level/Room.h"
#include "level/RoomDatabase.h"
#include "level/Tile.h"
#include "level/Trigger.h"
#include "resources/ResourceManager.h"
#include "rooms/RoomAuthor.h"
#include "support/TempFolderTest.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

class TutorialLevelTest : public TempFolderTest {
protected:
    static void SetUpTestSuite()
    {
        Entity::initEntityStringIdentifiers();
        registerGameKinds();
    }
    void TearDown() override
    {
        release();
        ResourceManager::setBuiltInRoomDatabase(nullptr);
        TempFolderTest::TearDown();
    }

    // Takes the entities out of the world before their level goes.
    void release()
    {
        for (const std::shared_ptr<Entity>& entity : entities)
            entity->setLevel(nullptr);
        entities.clear();
    }

    // The position of the only tile of the room whose midground is the marker.
    static sf::Vector2i markerOf(const Room& room, std::int16_t midground)
    {
        sf::Vector2i found(-1, -1);
        for (int x = 0; x < room.width; ++x)
            for (int y = 0; y < room.height; ++y)
                if (room.tiles[x][y].midground == midground)
                    found = sf::Vector2i(x, y);
        return found;
    }

    LevelGenerator generator;
    LevelGenerator::EntityList entities;
};

// The course from the built-in world: flagged as the tutorial, closed on all four sides, the party's start on
// the entrance marker and the exit on the exit marker, the pool settled and still full, and the marker tiles and
// the room's scripting made into entities.
TEST_F(TutorialLevelTest, TheTutorialIsTheCourseClosedWithItsMarkersWaterAndEntities)
{
    RoomDatabase world(true, std::string(TARNVEL_RUN_DIR) + "/rooms.json");
    ASSERT_EQ(world.countRoomsInAct(TUTORIAL), 1);
    generator.roomDatabase = &world;
    const std::unique_ptr<Level> level = generator.generateTutorialLevel(entities);
    ASSERT_NE(level, nullptr);
    EXPECT_TRUE(level->isTutorial);
    EXPECT_EQ(level->levelType, TUTORIAL);
    const int w = level->width;
    const int h = level->height;
    EXPECT_EQ(w, world.getActDimensions()[TUTORIAL].first);
    EXPECT_EQ(h, world.getActDimensions()[TUTORIAL].second);
    for (int x = 0; x < w; ++x) {
        ASSERT_EQ(level->getTile(x, 0)->type, Tile::SOLID) << x;
        ASSERT_EQ(level->getTile(x, h - 1)->type, Tile::SOLID) << x;
    }
    for (int y = 0; y < h; ++y) {
        ASSERT_EQ(level->getTile(0, y)->type, Tile::SOLID) << y;
        ASSERT_EQ(level->getTile(w - 1, y)->type, Tile::SOLID) << y;
    }
    EXPECT_FALSE(level->openTop || level->openLeft || level->openRight);

    const Room& room = *level->getRoom(0, 0);
    const sf::Vector2i entrance = markerOf(room, 0);
    const sf::Vector2i exit = markerOf(room, 1);
    ASSERT_EQ(level->entrances.size(), 1u);
    EXPECT_EQ(level->entrances[0], entrance);
    EXPECT_EQ(level->getTile(entrance.x, entrance.y)->type, Tile::ENTRANCE);
    EXPECT_EQ(sf::Vector2i(level->exitX, level->exitY), exit);
    EXPECT_EQ(level->getTile(exit.x, exit.y)->type, Tile::EXIT);
    EXPECT_LT(entrance.x, w / 4);
    EXPECT_GE(exit.x, w - w / 4);
    EXPECT_TRUE(logContains("Gen: Generating collision flags..."));
    EXPECT_TRUE(logContains("Gen: Generating display indices..."));

    // Thirty passes of the water: the pool stays full (its surface a little lower as it settles) and none of it
    // runs out over the floor.
    EXPECT_EQ(level->frameCounter, 30u);
    int waterTiles = 0;
    for (int x = 0; x < w; ++x) {
        for (int y = 0; y < h; ++y) {
            const bool water = level->getTile(x, y)->type == Tile::WATER;
            waterTiles += water ? 1 : 0;
            for (int fx = 2 * x; fx < 2 * x + 2; ++fx) {
                for (int fy = 2 * y; fy < 2 * y + 2; ++fy) {
                    const int amount = level->fluid[static_cast<std::size_t>(fy * level->fluidWidth + fx)];
                    ASSERT_TRUE(water ? amount >= 50 : amount == 0) << x << "," << y << ": " << amount;
                }
            }
        }
    }
    EXPECT_GT(waterTiles, 0);

    // The marker tiles' entities: the entrance and exit doodads and a shop whose keeper stands to the right.
    int entranceDoodads = 0;
    int exitDoodads = 0;
    int shops = 0;
    for (const LevelGenerator::Placement& placement : generator.placements) {
        if (placement.type == EntityType::DOODAD && placement.argument == 6) {
            ++entranceDoodads;
            EXPECT_EQ(sf::Vector2f(placement.x, placement.y), sf::Vector2f(16.f * entrance.x, 16.f * entrance.y));
        } else if (placement.type == EntityType::DOODAD && placement.argument == 7) {
            ++exitDoodads;
            EXPECT_EQ(sf::Vector2f(placement.x, placement.y), sf::Vector2f(16.f * exit.x, 16.f * exit.y));
        } else if (placement.type == EntityType::SHOP) {
            ++shops;
            EXPECT_TRUE(placement.flag);
        }
    }
    EXPECT_EQ(entranceDoodads, 1);
    EXPECT_EQ(exitDoodads, 1);
    EXPECT_EQ(shops, 1);

    // Every trigger of the room is a live trigger with its stored condition; together they watch the shopkeeper.
    int records = 0;
    for (const EntityLocation& location : room.entityLocations)
        records += location.type == "Trigger" ? 1 : 0;
    int triggers = 0;
    bool watchesTheKeeper = false;
    const std::function<bool(const Condition&)> angry = [&](const Condition& condition) {
        if (condition.type == Condition::TUTORIAL_SHOPKEEPER_ANGRY)
            return true;
        for (const Condition& sub : condition.subConditions)
            if (angry(sub))
                return true;
        return false;
    };
    for (const std::shared_ptr<Entity>& entity : entities) {
        if (entity->type != EntityType::TRIGGER)
            continue;
        ++triggers;
        EXPECT_EQ(entity->level, level.get());
        watchesTheKeeper = watchesTheKeeper || angry(static_cast<const Trigger&>(*entity).condition);
    }
    EXPECT_GT(records, 0);
    EXPECT_EQ(triggers, records);
    EXPECT_TRUE(watchesTheKeeper);
    release();
}

// A custom world written as the editor writes it: the level takes the room's act and its size, opens its sides
// for bright sides and its top for a bright sky, and copies the room's name, music, boss music and trees.
TEST_F(TutorialLevelTest, ACustomWorldRoomMakesALevelOfItsOwnActAndSettings)
{
    struct Case {
        bool brightSides;
        bool brightSky;
        bool trees;
    };
    int worlds = 0;
    for (const Case c : { Case { true, false, true }, Case { false, true, false }, Case { false, false, false } }) {
        const std::filesystem::path world = folder / "custom" / ("cliffs" + std::to_string(++worlds));
        std::filesystem::create_directories(world);
        const std::string path = (world / "rooms.json").string();
        std::string uid;
        {
            RoomDatabase editor(false, path);
            std::vector<std::pair<int, int>> sizes = editor.getActDimensions();
            sizes[ACT_THREE] = { 14, 9 };
            editor.setActDimensions(sizes);
            std::unique_ptr<Room> room = editor.createNewRoomOfType(ACT_THREE, 0, 1, 1);
            ASSERT_NE(room, nullptr);
            for (int x = 0; x < 14; ++x)
                room->setTileLayerIndex(x, 8, 16, 2); // a rock floor
            room->setTileLayerIndex(2, 7, 0, 2); // the entrance marker
            room->setTileLayerIndex(11, 7, 1, 2); // the exit marker
            room->name = "Windy Ledge";
            room->worldMusic = "music/wind.ogg";
            room->worldBossMusic = "music/storm.ogg";
            room->worldHasTrees = c.trees;
            room->worldBrightSidesRoom = c.brightSides;
            room->worldBrightSkyRoom = c.brightSky;
            room->worldFirstRoom = true;
            ASSERT_TRUE(editor.saveRoom(*room)) << editor.getLastError();
            uid = room->uid;
        }
        RoomDatabase custom(false, path);
        const Room* room = custom.getRoomByUid(uid);
        ASSERT_NE(room, nullptr);
        generator.roomDatabase = &custom;
        const std::unique_ptr<Level> level = generator.generateCustomWorldLevel(*room, entities);
        ASSERT_NE(level, nullptr);
        EXPECT_TRUE(level->isCustomWorld);
        EXPECT_EQ(level->levelType, ACT_THREE);
        EXPECT_EQ(level->width, 14);
        EXPECT_EQ(level->height, 9);
        EXPECT_EQ(level->openLeft, c.brightSides);
        EXPECT_EQ(level->openRight, c.brightSides);
        EXPECT_EQ(level->openTop, c.brightSky);
        EXPECT_EQ(level->customRoomName, "Windy Ledge");
        EXPECT_EQ(level->customMusic, "music/wind.ogg");
        EXPECT_EQ(level->customBossMusic, "music/storm.ogg");
        EXPECT_EQ(level->hasTrees, c.trees);
        ASSERT_EQ(level->entrances.size(), 1u);
        EXPECT_EQ(level->entrances[0], sf::Vector2i(2, 7));
        EXPECT_EQ(sf::Vector2i(level->exitX, level->exitY), sf::Vector2i(11, 7));
        EXPECT_EQ(level->getTile(11, 7)->type, Tile::EXIT);
        EXPECT_TRUE(level->isTileSolid(5, 8));
        // The sides are open beyond the grid exactly when the room asks for them.
        EXPECT_EQ(level->isTileSolid(-1, 4), !c.brightSides);
        EXPECT_EQ(level->isTileSolid(14, 4), !c.brightSides);
        EXPECT_EQ(level->isTileSolid(4, -1), !c.brightSky);
        release();
    }
}

// Without a world, and for a room of an act the world has no size for, there is no custom level (after an
// ERROR line); the tutorial is still built, as a closed blank room.
TEST_F(TutorialLevelTest, NoWorldOrAnActWithoutASizeGivesNoCustomLevel)
{
    const Room plain(ACT_ONE, 0, 1, 1, 12, 8);
    ResourceManager::setBuiltInRoomDatabase(nullptr);
    EXPECT_EQ(generator.generateCustomWorldLevel(plain, entities), nullptr);
    EXPECT_TRUE(logContains("LevelGenerator::generateCustomWorldLevel roomDb is null!"));
    const std::unique_ptr<Level> blank = generator.generateTutorialLevel(entities);
    ASSERT_NE(blank, nullptr);
    EXPECT_TRUE(blank->isTutorial);
    EXPECT_TRUE(blank->isTileSolid(0, 0));
    EXPECT_TRUE(logContains("LevelGenerator::generateTutorialLevel: no room database"));
    release();

    RoomDatabase world(false, (folder / "rooms.json").string());
    generator.roomDatabase = &world;
    const int acts = static_cast<int>(world.getActDimensions().size());
    for (const int act : { acts, -1 }) {
        Room room(ACT_ONE, 0, 1, 1, 12, 8);
        room.act = act;
        EXPECT_EQ(generator.generateCustomWorldLevel(room, entities), nullptr) << act;
        EXPECT_TRUE(logContains("LevelGenerator::generateCustomWorldLevel Room Act >= actDimensions.size() "
            + std::to_string(act) + " >=" + std::to_string(acts)))
            << act;
    }
}

} // namespace
