// The tower branch floors: the storeys' plan over many seeds, and whole floors from the built-in world.

#include "base/Log.h"
#include "base/Random.h"
#include "entity/Entity.h"
#include "game/Kinds.h"
#include "level/Act.h"
#include "level/Level.h"
#include "level/Room.h"
#include "level/RoomDatabase.h"
#include "level/Tile.h"
#include "levelgen/BuiltInWorld.h"
#include "levelgen/FloorReport.h"
#include "levelgen/LevelGenerator.h"
#include "support/TempFolderTest.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using Layout = LevelGenerator::TowerLayout;

constexpr int EXITS
    = Room::BIT_LEFT | Room::BIT_UP | Room::BIT_RIGHT | Room::BIT_DOWN | Room::BIT_LEFT_2 | Room::BIT_RIGHT_2;

class TowerFloorTest : public TempFolderTest {
protected:
    static void SetUpTestSuite()
    {
        Entity::initEntityStringIdentifiers();
        registerGameKinds();
    }
    // A branch floor of the tower from the generator's engine and the thread's generator, both seeded.
    static std::unique_ptr<Level> tower(
        LevelGenerator& generator, LevelGenerator::EntityList& entities, int32_t floor, uint32_t s)
    {
        generator.roomDatabase = &builtInWorld();
        generator.seed(s);
        seedRandom(s);
        return generator.generateBranchLevel(entities, floor);
    }
};

// Over many seeds: one upward joint per storey, never in the column the storey was entered by; the bottom
// storey climbs out in the middle; walls closed; the sky, treasure and goal in the top storey; and the world
// holds a room for every type the plan asks for.
TEST_F(TowerFloorTest, StoreysZigzagUpwardsAndEveryTypeHasRooms)
{
    std::set<int> asked;
    std::set<int> secondStoreyColumns;
    for (uint32_t s = 1; s <= 1000; ++s) {
        LevelGenerator generator;
        generator.seed(s);
        const Layout layout = generator.layTowerLayers();
        ASSERT_EQ(layout.linkColumns[6], 2);
        secondStoreyColumns.insert(layout.linkColumns[5]);
        for (int storey = 0; storey < 7; ++storey) {
            const int y = 2 * storey;
            const int link = layout.linkColumns[static_cast<std::size_t>(storey)];
            ASSERT_TRUE(link >= 1 && link <= 3) << s;
            if (storey < 6) {
                ASSERT_NE(link, layout.linkColumns[static_cast<std::size_t>(storey + 1)]) << "seed " << s;
            }
            for (int x = 0; x < Layout::COLUMNS; ++x) {
                const int type = layout.type(x, y);
                ASSERT_EQ(type, layout.type(x, y + 1));
                asked.insert(type | Room::BIT_TALL);
                const bool up = (type & Room::BIT_UP) != 0;
                const bool down = (type & Room::BIT_DOWN) != 0;
                EXPECT_EQ(up, storey > 0 && x == link) << "seed " << s << " cell " << x << "," << y;
                EXPECT_EQ(down, storey < 6 && x == layout.linkColumns[static_cast<std::size_t>(storey + 1)])
                    << "seed " << s << " cell " << x << "," << y;
                if (x == 0 || x == 4) {
                    EXPECT_EQ(type & EXITS, 0);
                    EXPECT_NE(type & (x == 0 ? Room::BIT_ARENA_STAGE_1 : Room::BIT_ARENA_STAGE_2), 0);
                }
                EXPECT_EQ((type & Room::BIT_BRIGHT_SKY) != 0, storey == 0);
                EXPECT_EQ((type & Room::BIT_TREASURE) != 0, storey == 0 && x == layout.treasureColumn);
            }
        }
        EXPECT_NE(layout.treasureColumn, layout.linkColumns[1]) << s;
        EXPECT_TRUE(layout.goalColumn >= 1 && layout.goalColumn <= 3);
    }
    EXPECT_EQ(secondStoreyColumns, (std::set<int> { 1, 3 }));
    for (int type : asked) {
        const auto found = builtInWorld().getAct(BRANCH_THREE).find(type);
        EXPECT_TRUE(found != builtInWorld().getAct(BRANCH_THREE).end() && !found->second.empty()) << "type " << type;
    }
}

// The doors close in pairs and every pair above the lowest is a phase; too few doors give no phase, never a
// count that wrapped round.
TEST_F(TowerFloorTest, PhaseCountFollowsTheDoorPairsAndNeverWraps)
{
    const std::pair<int, int> cases[] = { { 0, 0 }, { 1, 0 }, { 2, 0 }, { 3, 0 }, { 4, 1 }, { 5, 1 }, { 12, 5 } };
    for (const auto& [doors, phases] : cases)
        EXPECT_EQ(LevelGenerator::towerPhaseCount(doors), phases) << doors;
    EXPECT_TRUE(logContains("a tower with 1 doors has no pair above the lowest"));
}

// Whole floors 6 to 8: every room found, the start on rock at its fixed tile in the bottom storey, the goal in
// the top storey, the walls unbreakable, twelve tower doors (five phases), the orb and the serpent at their
// fixed places, and the rising water.
TEST_F(TowerFloorTest, SeedSweepKeepsTheTowerRules)
{
    const int previousLevel = Log::reportingLevel;
    Log::reportingLevel = L_WARNING;
    for (uint32_t s = 1; s <= 240; ++s) {
        const int32_t floor = 6 + static_cast<int32_t>(s % 3);
        LevelGenerator generator;
        LevelGenerator::EntityList entities;
        const std::unique_ptr<Level> level = tower(generator, entities, floor, s);
        ASSERT_NE(level, nullptr);
        const std::string at = "floor " + std::to_string(floor) + " seed " + std::to_string(s);
        EXPECT_EQ(level->levelType, BRANCH_THREE);
        EXPECT_TRUE(level->isBranch);
        ASSERT_EQ(level->width, 50);
        ASSERT_EQ(level->height, 112);
        EXPECT_EQ(generator.lastTowerMissingRooms, 0) << at;
        EXPECT_EQ(generator.lastTowerDoors, 12) << at;
        EXPECT_EQ(LevelGenerator::towerPhaseCount(generator.lastTowerDoors), 5);

        ASSERT_EQ(level->entrances.size(), 1u);
        const sf::Vector2i start = level->entrances.front();
        EXPECT_EQ(start, sf::Vector2i(12, 103)) << at;
        EXPECT_EQ(level->getTile(start.x, start.y + 1)->type, Tile::SOLID) << at;
        EXPECT_LT(level->exitY, 8) << at;
        EXPECT_EQ(level->getTile(level->exitX, level->exitY)->type, Tile::EXIT) << at;
        EXPECT_TRUE(level->hasTilePath(start, { level->exitX, level->exitY })) << at;

        for (int y = 0; y < level->height; ++y) {
            for (int x : { 0, 9, 40, 49 }) {
                const Tile* tile = level->getTile(x, y);
                if (tile->type == Tile::SOLID) {
                    ASSERT_TRUE(tile->indestructible) << at << " tile " << x << "," << y;
                }
            }
        }

        int orbs = 0;
        int serpents = 0;
        for (const LevelGenerator::Placement& placement : generator.placements) {
            if (placement.type == EntityType::ITEM && placement.argument == 219) {
                ++orbs;
                EXPECT_FLOAT_EQ(placement.x, 396.5f);
                EXPECT_FLOAT_EQ(placement.y, 1600.f);
            } else if (placement.type == EntityType::BOSS_TOWER_SERPENT) {
                ++serpents;
                EXPECT_FLOAT_EQ(placement.x, 394.f);
                EXPECT_FLOAT_EQ(placement.y, 1760.f);
            }
        }
        EXPECT_EQ(orbs, 1) << at;
        EXPECT_EQ(serpents, 1) << at;
        const int shrines = generator.countPlacements(EntityType::SHRINE);
        EXPECT_TRUE(shrines >= 0 && shrines <= 3) << at;
        EXPECT_EQ(level->levelFeel, Level::FEEL_RISING_WATER);
        releaseEntities(entities);
    }
    // Every room fitted its neighbours at once: no room kept against the fit tests, none missing.
    for (const std::string& line : logLines())
        EXPECT_EQ(line.find("ERROR"), std::string::npos) << line;
    EXPECT_FALSE(logContains("Found no rooms"));
    Log::reportingLevel = previousLevel;
}

// The floor follows from the state the caller left: the same seeds give the same floor, another seed another.
TEST_F(TowerFloorTest, SameSeedSameFloor)
{
    const int previousLevel = Log::reportingLevel;
    Log::reportingLevel = L_WARNING;
    auto hashOf = [](uint32_t s) {
        LevelGenerator generator;
        LevelGenerator::EntityList entities;
        const std::unique_ptr<Level> level = tower(generator, entities, 7, s);
        const uint64_t hash = hashFloor(*level);
        releaseEntities(entities);
        return hash;
    };
    EXPECT_EQ(hashOf(21), hashOf(21));
    EXPECT_NE(hashOf(21), hashOf(22));
    Log::reportingLevel = previousLevel;
}

} // namespace
