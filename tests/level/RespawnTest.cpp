#include "base/Random.h"
#include "entity/Entity.h"
#include "entity/EntityFactory.h"
#include "entity/EntityTestSupport.h"
#include "entity/Monster.h"
#include "game/Kinds.h"
#include "level/Level.h"
#include "level/MonsterRespawner.h"
#include "level/Room.h"
#include "level/TileGridSupport.h"
#include "support/TempFolderTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

// A monster of any kind, 12 x 12, that remembers the argument the factory derived for it.
struct RespawnMonster : Monster {
    RespawnMonster(EntityType kind, int madeWith)
        : Monster(0.f, 0.f, kind, 12.f, 12.f)
        , argument(madeWith)
    {
        isCreature = true;
    }
    void step() override { }
    void draw(sf::RenderTarget&) override { }
    void doCollision(const std::shared_ptr<Entity>&) override { }
    void initSprites() override { }
    void drawSilhouette(sf::RenderTarget&) override { }
    int argument = 0;
};

template <std::size_t KIND> std::shared_ptr<Entity> makeKind(const EntityFactory::Making& making)
{
    return std::make_shared<RespawnMonster>(static_cast<EntityType>(KIND), making.argument);
}

constexpr std::size_t LAST_CREATURE = static_cast<std::size_t>(EntityType::FLOATER);

template <std::size_t... KINDS> constexpr auto makers(std::index_sequence<KINDS...>)
{
    return std::array<EntityFactory::MakeFunction, sizeof...(KINDS)> { &makeKind<KINDS>... };
}

const std::vector<std::string> DRY_ROOM = {
    "################",
    "#..............#",
    "#..............#",
    "#.....----.....#",
    "#..............#",
    "#..............#",
    "#..............#",
    "################",
};

const std::vector<std::string> WET_ROOM = {
    "################",
    "#..............#",
    "#..............#",
    "#..............#",
    "#~~~~~.........#",
    "#~~~~~.........#",
    "#~~~~~.........#",
    "################",
};

const std::vector<std::string> SOLID_ROOM(8, std::string(16, '#'));

// Two rooms side by side (each 16 x 8).
std::vector<std::string> sideBySide(const std::vector<std::string>& left, const std::vector<std::string>& right)
{
    std::vector<std::string> rows;
    for (std::size_t i = 0; i < left.size(); ++i)
        rows.push_back(left[i] + right[i]);
    return rows;
}

class RespawnTest : public TempFolderTest {
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        Entity::initEntityStringIdentifiers();
        registerGameKinds();
        const auto all = makers(std::make_index_sequence<LAST_CREATURE + 1>());
        for (EntityType kind : { EntityType::GOBLIN, EntityType::BAT, EntityType::LURKER, EntityType::SLIME,
                 EntityType::DIVEBOMBER, EntityType::PIRANHA, EntityType::SPIDER, EntityType::SPRIGGAN,
                 EntityType::WISP, EntityType::GOLEM, EntityType::HARPY, EntityType::MANEATING_PLANT,
                 EntityType::CULTIST, EntityType::HAND, EntityType::ZOMBIE, EntityType::GHOST,
                 EntityType::ELEMENTAL_MAGE, EntityType::HOPPER, EntityType::SWOOPER, EntityType::JUGGERNAUT,
                 EntityType::FISH_MAN, EntityType::IMP, EntityType::TORTOISE, EntityType::TIKI_MAN,
                 EntityType::MINI_MECH, EntityType::FLYING_MECH, EntityType::MECH_GRUNT })
            standIns.set(kind, all[static_cast<std::size_t>(kind)]);
    }
    void TearDown() override
    {
        for (auto& entity : entities)
            entity->setLevel(nullptr);
        entities.clear();
        level.reset();
        TempFolderTest::TearDown();
    }

    // A level from the picture, one room of the act per 16 x 8 cell.
    void build(const std::vector<std::string>& rows, const std::vector<int>& acts, int floor = 0, int feel = 0)
    {
        for (auto& entity : entities)
            entity->setLevel(nullptr);
        entities.clear();
        const int roomsX = static_cast<int>(acts.size());
        level = makeTileLevel(rows, 0, roomsX, 1);
        for (int cx = 0; cx < roomsX; ++cx)
            ASSERT_TRUE(level->setRoom(cx, 0, std::make_unique<Room>(acts[cx], 1, 1, 1, 16, 8)));
        level->initWaterFromTiles();
        level->floor = floor;
        level->levelFeel = feel;
        level->hardMode = true;
        level->setEntities(&entities);
    }

    std::shared_ptr<RespawnMonster> standing(EntityType kind, float x, float y, float brightness)
    {
        auto monster = std::make_shared<RespawnMonster>(kind, 0);
        monster->x = x;
        monster->y = y;
        monster->brightness = brightness;
        std::shared_ptr<Entity> entity = monster;
        level->addEntity(entity);
        return monster;
    }

    std::vector<std::shared_ptr<RespawnMonster>> monstersInCell(int cellX) const
    {
        std::vector<std::shared_ptr<RespawnMonster>> found;
        for (const auto& entity : entities) {
            auto monster = std::dynamic_pointer_cast<RespawnMonster>(entity);
            if (monster && std::floor(monster->getCenterX() / 16.f / 16.f) == cellX)
                found.push_back(monster);
        }
        return found;
    }

    int countLines(const std::string& text) const
    {
        const auto lines = logLines();
        return static_cast<int>(std::count_if(
            lines.begin(), lines.end(), [&](const std::string& line) { return line.find(text) != std::string::npos; }));
    }

    // Whether the monster stands where a place of its kind puts it, on a tile that is such a place.
    bool standsOnAPlaceOfItsKind(const Entity& monster) const
    {
        const auto* places = MonsterRespawner::getLocationTypes(monster.type);
        if (places == nullptr)
            return false;
        const int tx = static_cast<int>(std::floor(monster.getCenterX() / 16.f));
        const int ty = static_cast<int>(std::floor(monster.getCenterY() / 16.f));
        const Tile* tile = level->getTile(tx, ty);
        const Tile* below = level->getTile(tx, ty + 1);
        const Tile* above = level->getTile(tx, ty - 1);
        if (tile == nullptr)
            return false;
        const bool free = !tile->solid;
        // The centre under water: the upper fluid cell's water reaches down to it.
        const bool wet = free && level->isPointInWater(16.f * tx + 8.f, std::nextafter(16.f * ty + 8.f, 0.f));
        const bool dry = free && !wet;
        const sf::Vector2f standingAt(16.f * tx, 16.f * ty + 16.f - monster.height);
        const sf::Vector2f centred(16.f * tx + 8.f - monster.width / 2.f, 16.f * ty + 8.f - monster.height / 2.f);
        const sf::Vector2f at(monster.x, monster.y);
        for (SpawnLocationType place : *places) {
            switch (place) {
            case SpawnLocationType::GROUND:
                if (dry && below && (below->solid || below->platform) && at == standingAt)
                    return true;
                break;
            case SpawnLocationType::SOLID_GROUND:
                if (dry && below && below->solid && at == standingAt)
                    return true;
                break;
            case SpawnLocationType::CEILING:
                if (dry && above && above->solid && at == sf::Vector2f(16.f * tx, 16.f * ty))
                    return true;
                break;
            case SpawnLocationType::WATER:
                if (wet && at == centred)
                    return true;
                break;
            case SpawnLocationType::AIR:
                if (dry && at == centred)
                    return true;
                break;
            case SpawnLocationType::ANY:
                if (at == centred)
                    return true;
                break;
            }
        }
        return false;
    }

    EntityList entities;
    std::unique_ptr<Level> level;
    StandInMakers standIns;
};

// ---- The rules, room by room ------------------------------------------------------------------------------------

struct RuleCase {
    const char* name;
    int act;
    int floor;
    int feel;
    std::vector<std::string> picture;
    // Every kind placed is one of these, and over the seeds each of them turns up.
    std::set<EntityType> kinds;
};

TEST_F(RespawnTest, ForgottenRoomsRefillByTheirActsRules)
{
    using E = EntityType;
    const std::vector<RuleCase> cases = {
        { "act one, first floor of the act: no dive bombers, no piranhas in a dry room", 0, 6, 0, DRY_ROOM,
            { E::BAT, E::SLIME, E::GOBLIN, E::LURKER } },
        { "act one, second floor of the act, with water", 0, 7, 0, WET_ROOM,
            { E::BAT, E::DIVEBOMBER, E::PIRANHA, E::SLIME, E::GOBLIN, E::LURKER } },
        { "a slimy level refills with slimes only", 0, 7, 12, WET_ROOM, { E::SLIME } },
        { "act three, first floor of the act: no ghosts", 2, 6, 0, DRY_ROOM, { E::ZOMBIE, E::HAND } },
        { "act three, third floor of the act", 2, 8, 0, DRY_ROOM, { E::ZOMBIE, E::GHOST, E::HAND } },
        { "act two in solid rock: only wisps, which may sit in the rock", 1, 0, 0, SOLID_ROOM, { E::WISP } },
        { "first branch: bats and cultists", 4, 0, 0, DRY_ROOM, { E::BAT, E::CULTIST } },
        { "third branch with water: fish men on ground or in water, imps in the air", 5, 0, 0, WET_ROOM,
            { E::IMP, E::FISH_MAN } },
        { "fourth act, second floor of the act", 3, 10, 0, DRY_ROOM,
            { E::ELEMENTAL_MAGE, E::SWOOPER, E::HOPPER, E::JUGGERNAUT } },
    };
    for (const RuleCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::set<EntityType> seen;
        for (std::uint32_t seed = 1; seed <= 30; ++seed) {
            SCOPED_TRACE(seed);
            build(c.picture, { c.act }, c.floor, c.feel);
            seedRandom(seed);
            level->respawnMonsters({ { 0, 0 } });

            const float budget = level->getRoom(0, 0)->getMonsterBudget(c.floor, false, true);
            float placed = 0.f;
            float heaviest = 0.f;
            std::set<std::pair<EntityType, std::pair<float, float>>> spots;
            for (const auto& monster : monstersInCell(0)) {
                seen.insert(monster->type);
                EXPECT_TRUE(c.kinds.count(monster->type)) << Entity::getDisplayName(monster->type);
                EXPECT_TRUE(standsOnAPlaceOfItsKind(*monster))
                    << Entity::getDisplayName(monster->type) << " at " << monster->x << "," << monster->y;
                // One monster of a kind per tile.
                EXPECT_TRUE(spots.insert({ monster->type, { monster->x, monster->y } }).second);
                EXPECT_EQ(monster->brightness, 0.f);
                EXPECT_TRUE(monster->fadesWhenDead);
                EXPECT_FALSE(monster->isCreature);
                EXPECT_EQ(monster->level, level.get());
                if (monster->type == E::BAT) {
                    EXPECT_EQ(monster->argument, c.act == 4 ? 1 : 0);
                }
                if (monster->type == E::CULTIST) {
                    EXPECT_TRUE(monster->argument == 1 || monster->argument == 2) << monster->argument;
                }
                const float weight = Monster::getSpawnWeight(monster->type);
                placed += weight;
                heaviest = std::max(heaviest, weight);
            }
            // The room fills up to its budget and stops as soon as it has reached it.
            EXPECT_GE(placed, budget);
            EXPECT_LT(placed - heaviest, budget);
        }
        EXPECT_EQ(seen, c.kinds);
    }
}

TEST_F(RespawnTest, AClientCopyOrAnEmptyListDoesNothingAndSaysNothing)
{
    build(DRY_ROOM, { 0 }, 6);
    level->isClientSide = true;
    level->respawnMonsters({ { 0, 0 } });
    level->isClientSide = false;
    level->respawnMonsters({});
    EXPECT_TRUE(entities.empty());
    EXPECT_EQ(countLines("Level::respawnMonsters"), 0);
}

TEST_F(RespawnTest, ARoomAtItsBudgetGetsNothing)
{
    // Act one on floor 2: a budget of 1.5, met by a goblin and a lit piranha; a dead goblin does not count.
    build(WET_ROOM, { 0 }, 2);
    standing(EntityType::GOBLIN, 40.f, 84.f, 0.f);
    standing(EntityType::PIRANHA, 20.f, 70.f, 1.f);
    standing(EntityType::GOBLIN, 60.f, 84.f, 0.f)->dead = true;
    level->respawnMonsters({ { 0, 0 } });
    EXPECT_EQ(entities.size(), 3u);
    EXPECT_EQ(countLines("Spawned a"), 0);
}

TEST_F(RespawnTest, DarkMonstersOverTheBudgetMoveBeforeNewOnesAreMade)
{
    // A slimy level, so every pool is slimes. The right room (act one, floor 0: budget 0.5) holds three slimes:
    // the first is counted, the two after it stand over the budget; one of those is lit and stays.
    build(sideBySide(DRY_ROOM, DRY_ROOM), { 0, 0 }, 0, 12);
    auto kept = standing(EntityType::SLIME, 300.f, 84.f, 0.f);
    auto lit = standing(EntityType::SLIME, 330.f, 84.f, 0.5f);
    auto dark = standing(EntityType::SLIME, 360.f, 84.f, 0.f);
    // A dark slime outside the room grid is counted nowhere and may be moved too.
    auto lost = standing(EntityType::SLIME, -200.f, 84.f, 0.f);
    seedRandom(3);
    level->respawnMonsters({ { 0, 0 }, { 1, 0 } });

    // The left room needs one slime, and one of the two free dark ones is moved in; nothing is made.
    EXPECT_EQ(entities.size(), 4u);
    EXPECT_EQ(countLines("Spawned a"), 0);
    EXPECT_EQ(countLines("RELOCATING A MONSTER"), 1);
    const auto left = monstersInCell(0);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_TRUE(left[0] == dark || left[0] == lost);
    EXPECT_TRUE(standsOnAPlaceOfItsKind(*left[0]));
    EXPECT_EQ(kept->x, 300.f);
    EXPECT_EQ(lit->x, 330.f);
    // A moved monster keeps what it was.
    EXPECT_TRUE(left[0]->isCreature);
    EXPECT_FALSE(left[0]->fadesWhenDead);
}

TEST_F(RespawnTest, LitMonstersAreNeverMovedSoNewOnesAreMade)
{
    build(sideBySide(DRY_ROOM, DRY_ROOM), { 0, 0 }, 0, 12);
    standing(EntityType::SLIME, 300.f, 84.f, 0.f);
    standing(EntityType::SLIME, 330.f, 84.f, 0.5f);
    standing(EntityType::SLIME, -200.f, 84.f, 0.2f);
    level->respawnMonsters({ { 0, 0 } });
    EXPECT_EQ(entities.size(), 4u);
    EXPECT_EQ(countLines("Spawned a"), 1);
    EXPECT_EQ(countLines("RELOCATING A MONSTER"), 0);
    ASSERT_EQ(monstersInCell(0).size(), 1u);
    EXPECT_TRUE(monstersInCell(0)[0]->fadesWhenDead);
}

TEST_F(RespawnTest, AnActWithoutAPoolEndsTheCall)
{
    // The middle room belongs to the tutorial, which has no pool: the first room is refilled, the last is not.
    build(sideBySide(sideBySide(DRY_ROOM, DRY_ROOM), DRY_ROOM), { 0, 8, 0 }, 6);
    level->respawnMonsters({ { 0, 0 }, { 1, 0 }, { 2, 0 } });
    EXPECT_FALSE(monstersInCell(0).empty());
    EXPECT_TRUE(monstersInCell(1).empty());
    EXPECT_TRUE(monstersInCell(2).empty());
    EXPECT_TRUE(logContains("ERROR  : Level::respawnMonsters: EXCEPTION="));
    EXPECT_TRUE(logContains("ERROR  : Level::respawnMonsters: no available entity spawn types for act=8"));
}

TEST_F(RespawnTest, CellsOutsideTheGridAndStrayMonstersAreSafe)
{
    // The second cell is left without a room.
    level = makeTileLevel(sideBySide(DRY_ROOM, DRY_ROOM), 0, 2, 1);
    ASSERT_TRUE(level->setRoom(0, 0, std::make_unique<Room>(0, 1, 1, 1, 16, 8)));
    level->floor = 6;
    level->setEntities(&entities);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float huge = std::numeric_limits<float>::max();
    standing(EntityType::GOBLIN, nan, 20.f, 1.f);
    standing(EntityType::GOBLIN, huge, -huge, 1.f);
    standing(EntityType::GOBLIN, 300.f, 84.f, 1.f); // in the empty cell
    level->respawnMonsters({ { -1, 0 }, { 2, 0 }, { 0, 1 }, { 1, 0 }, { 0, 0 } });
    EXPECT_EQ(countLines("WARNING: Level::respawnMonsters: no room at"), 4);
    EXPECT_FALSE(monstersInCell(0).empty());
}

TEST_F(RespawnTest, AKindThatCannotBeMadeIsLeftOut)
{
    // Slimes cannot be made (the test takes their make function out): a slimy level gets nothing, and says so
    // once per room.
    standIns.set(EntityType::SLIME, nullptr);
    build(DRY_ROOM, { 0 }, 6, 12);
    level->respawnMonsters({ { 0, 0 } });
    EXPECT_TRUE(entities.empty());
    EXPECT_EQ(countLines("Level::respawnMonsters: cannot make a"), 1);

    // Elsewhere the other kinds of the act still fill the room.
    build(DRY_ROOM, { 0 }, 6, 0);
    level->respawnMonsters({ { 0, 0 } });
    float placed = 0.f;
    for (const auto& monster : monstersInCell(0)) {
        EXPECT_NE(monster->type, EntityType::SLIME);
        placed += Monster::getSpawnWeight(monster->type);
    }
    EXPECT_GE(placed, level->getRoom(0, 0)->getMonsterBudget(6, false, true));
}

TEST_F(RespawnTest, TheTablesGiveEveryPooledKindAPlace)
{
    for (int act = 0; act < 12; ++act) {
        const auto* kinds = MonsterRespawner::getSpawnKinds(act);
        EXPECT_EQ(kinds != nullptr, act < 8) << act;
        if (kinds == nullptr)
            continue;
        for (EntityType kind : *kinds) {
            EXPECT_NE(MonsterRespawner::getLocationTypes(kind), nullptr) << static_cast<int>(kind);
            EXPECT_GT(Monster::getSpawnWeight(kind), 0.f) << static_cast<int>(kind);
        }
    }
}

} // namespace
