// Exit destinations: the room record's keys, the exit tile a locked marker locks, and a locked exit of a custom
// world that the level's tile entities then gate.

#include "objects/ExitDestination.h"

#include "entity/EntityType.h"
#include "game/Kinds.h"
#include "level/Act.h"
#include "level/EntityLocation.h"
#include "level/Level.h"
#include "level/Room.h"
#include "level/RoomDatabase.h"
#include "level/Tile.h"
#include "level/TileGridSupport.h"
#include "levelgen/BuiltInWorld.h"
#include "levelgen/LevelGenerator.h"
#include "support/LeaveWorld.h"
#include "support/TempFolderTest.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

class ExitDestinationTest : public TempFolderTest {
protected:
    static void SetUpTestSuite()
    {
        Entity::initEntityStringIdentifiers();
        registerGameKinds();
    }
    void TearDown() override
    {
        leaveWorld(list);
        TempFolderTest::TearDown();
    }
    EntityList list;
};

// The marker reads its keys in any order; a locked one in a level locks the exit tile under its centre, one
// outside the level's tiles logs where it is, and one without a level (or unlocked) changes no tile.
TEST_F(ExitDestinationTest, ALockedMarkerLocksTheExitTileUnderIt)
{
    struct Case {
        const char* what;
        std::vector<EntityVariable> variables;
        bool inLevel;
        float x;
        std::string destUid;
        bool locked;
        std::int32_t exitKind; // of the tile (2, 1) afterwards
    };
    const Case cases[] = {
        { "locked first", { EntityVariable("locked", true), EntityVariable("destUid", "vault") }, true, 32.f, "vault",
            true, 2 },
        { "unlocked", { EntityVariable("destUid", "hall"), EntityVariable("locked", false) }, true, 32.f, "hall", false,
            Tile::EXIT_FLOOR },
        { "no keys", {}, true, 32.f, "", false, Tile::EXIT_FLOOR },
        { "not in a level", { EntityVariable("locked", true) }, false, 32.f, "", true, Tile::EXIT_FLOOR },
        { "outside the tiles", { EntityVariable("locked", true) }, true, 400.f, "", true, Tile::EXIT_FLOOR },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        leaveWorld(list);
        std::unique_ptr<Level> level = makeTileLevel({ "......", "......", "######" });
        level->setEntities(&list);
        Tile* exitTile = level->getTile(2, 1);
        exitTile->type = Tile::EXIT;
        exitTile->exitKind = Tile::EXIT_FLOOR;
        EntityLocation record("ExitDestination", c.x, 16.f);
        record.variables = c.variables;
        const std::shared_ptr<Entity> made = Room::createEntity(
            c.x, 16.f, EntityType::EXIT_DESTINATION, list, c.inLevel ? level.get() : nullptr, record);
        auto marker = std::dynamic_pointer_cast<ExitDestination>(made);
        ASSERT_NE(marker, nullptr);
        EXPECT_EQ(marker->destUid, c.destUid);
        EXPECT_EQ(marker->locked, c.locked);
        EXPECT_EQ(exitTile->exitKind, c.exitKind);
        EXPECT_EQ(logContains("ExitDestination::load: Failed to get level tile! tileX,Y=25,1 levelW,H=6,3"),
            c.x == 400.f);
        leaveWorld(list);
    }

    ExitDestination marker(0.f, 0.f);
    marker.destUid = "vault";
    marker.locked = true;
    EntityLocation saved;
    marker.save(saved);
    ASSERT_EQ(saved.variables.size(), 2u);
    EXPECT_EQ(saved.variables[0].name, "destUid");
    EXPECT_EQ(saved.variables[0].text, "vault");
    EXPECT_EQ(saved.variables[1].name, "locked");
    EXPECT_TRUE(saved.variables[1].getBool());
}

// A custom world's room whose exit carries a locked marker: the level built from it has a gated exit that needs
// a key (the branch gate on the exit tile), and the marker keeps where the exit leads.
TEST_F(ExitDestinationTest, ALockedExitOfACustomWorldIsGated)
{
    const std::filesystem::path world = folder / "custom" / "vaults";
    std::filesystem::create_directories(world);
    const std::string path = (world / "rooms.json").string();
    std::string uid;
    {
        RoomDatabase editor(false, path);
        std::vector<std::pair<int, int>> sizes = editor.getActDimensions();
        sizes[ACT_ONE] = { 12, 8 };
        editor.setActDimensions(sizes);
        std::unique_ptr<Room> room = editor.createNewRoomOfType(ACT_ONE, 0, 1, 1);
        ASSERT_NE(room, nullptr);
        for (int x = 0; x < 12; ++x)
            room->setTileLayerIndex(x, 7, 16, 2); // floor
        room->setTileLayerIndex(2, 6, 0, 2); // the entrance marker
        room->setTileLayerIndex(9, 6, 1, 2); // the exit marker
        EntityLocation marker("ExitDestination", 9.f * 16.f, 6.f * 16.f);
        marker.variables = { EntityVariable("destUid", "treasury"), EntityVariable("locked", true) };
        room->entityLocations.push_back(marker);
        room->worldFirstRoom = true;
        ASSERT_TRUE(editor.saveRoom(*room)) << editor.getLastError();
        uid = room->uid;
    }
    RoomDatabase custom(false, path);
    const Room* room = custom.getRoomByUid(uid);
    ASSERT_NE(room, nullptr);
    LevelGenerator generator;
    generator.roomDatabase = &custom;
    const std::unique_ptr<Level> level = generator.generateCustomWorldLevel(*room, list);
    ASSERT_NE(level, nullptr);
    ASSERT_EQ(level->getTile(9, 6)->type, Tile::EXIT);
    EXPECT_EQ(level->getTile(9, 6)->exitKind, Tile::EXIT_BRANCH_MADE);
    bool gate = false;
    for (const LevelGenerator::Placement& placement : generator.placements)
        gate = gate || (placement.type == EntityType::DOODAD && placement.x == 144.f && placement.argument == 8);
    EXPECT_TRUE(gate);
    bool marked = false;
    for (const std::shared_ptr<Entity>& entity : list) {
        if (auto found = std::dynamic_pointer_cast<ExitDestination>(entity))
            marked = found->destUid == "treasury";
    }
    EXPECT_TRUE(marked);
}

} // namespace
