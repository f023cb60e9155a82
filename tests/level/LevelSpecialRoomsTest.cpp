/*
 * Drives small levels built from character pictures or bare sizes through their floor names, arena
 * gates and doors, monster-to-slime conversion, decoration placement and rune orb queries. Doubles
 * derived from the entity support classes answer the level's questions through overridden hooks
 * with values the test sets, and record the calls the level makes on them. A test places such
 * doubles in an entity list, calls a level method and then reads counters, positions, flags or log
 * lines. The level must be given its list with setEntities before anything is added to it.
 * Positions are pixels of an entity's top left corner, with 16 pixels to a tile.
 */
#include "entity/EntityTestSupport.h"

#include "entity/EntityFactory.h"
#include "level/Level.h"
#include "level/PlayerActivity.h"
#include "level/RoomScriptHooks.h"
#include "level/TileGridSupport.h"
#include "support/LeaveWorld.h"
#include "support/TempFolderTest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

struct NameRow {
    std::int32_t levelType;
    std::int32_t floor;
    bool hardMode;
    std::string expected;
};

TEST(LevelNameTest, FloorsAreNamedByKindActAndMode)
{
    const std::vector<NameRow> rows = {
        { 0, 0, false, "Dark Caves 1" },
        { 0, 2, true, "Dark Cavern 3" },
        { 1, 3, false, "Forest 1" },
        { 1, 3, true, "Wilderness 1" },
        { 2, 7, false, "Catacombs 2" },
        { 2, 6, true, "Crypts 1" },
        { 3, 9, false, "Rift 1" },
        { 3, 11, true, "Plane of Despair 3" },
        { 4, 5, false, "The Ruins" },
        { 4, 5, true, "Corrupted Temple" },
        { 5, 8, false, "The Tower" },
        { 5, 8, true, "Corrupted Tower" },
        { 6, 2, false, "Forest Temple" },
        { 6, 2, true, "Halls of Blood" },
        { 7, 9, false, "The Factory" },
        { 7, 9, true, "The Workshop" },
        { 8, 1, false, "???" },
        { 10, 1, true, "???" },
        { -1, 1, false, "???" },
    };
    for (const NameRow& row : rows) {
        Level level(1, 1, 4, 4, row.levelType);
        level.floor = row.floor;
        level.hardMode = row.hardMode;
        // The row's inputs are streamed into the message because all rows share this one
        // expectation and a failure would not otherwise tell them apart.
        EXPECT_EQ(level.getLevelName(), row.expected) << row.levelType << " " << row.floor << " " << row.hardMode;
    }
}

TEST(LevelNameTest, CustomWorldsTutorialAndIntermissionsComeFirst)
{
    // Flags are only ever added, so each new name proves that its rule outranks the ones already
    // set. Type 1 on floor 4 would otherwise be a numbered forest floor; the intermission number
    // is simply floor + 1 = 5.
    Level level(1, 1, 4, 4, 1);
    level.floor = 4;
    level.isIntermission = true;
    EXPECT_EQ(level.getLevelName(), "Intermission 5");
    level.isTutorial = true;
    EXPECT_EQ(level.getLevelName(), "Tutorial");
    level.isCustomWorld = true;
    // A custom world without a room name must still win over the tutorial flag, so the placeholder
    // is expected here rather than "Tutorial".
    EXPECT_EQ(level.getLevelName(), "Unnamed Level");
    level.customRoomName = "Moss Hollow";
    EXPECT_EQ(level.getLevelName(), "Moss Hollow");
}

// A falling door whose kind and entrance mark the test sets, counting what the level does to it.
struct Door : TestEntity, RoomScriptHooks {
    Door(float px, float py, std::int32_t kind, bool entrance)
        : TestEntity(EntityType::FALLING_DOOR, px, py, 16.f, 48.f)
        , doorType(kind)
        , entrance(entrance)
    {
    }
    std::int32_t getDoorType() const override { return doorType; }
    bool isArenaEntrance() const override { return entrance; }
    // Only counts, without moving the door or touching its state, so a test can tell exactly how
    // often the level asked.
    void openArenaGate() override { ++opened; }
    void slamShut() override { ++slams; }
    std::int32_t doorType;
    bool entrance;
    int opened = 0;
    int slams = 0;
};

struct PlayingPlayer : TestPlayer {
    PlayingPlayer()
        : TestPlayer(0)
    {
    }
    // Kept apart from the dead flag, so a test can have a dead player who still takes part and a
    // living one who does not.
    bool isOutOfPlay() const override { return outOfPlay; }
    bool outOfPlay = false;
};

// An arena floor of two rooms side by side, each 10 x 6 tiles (160 x 96 pixels).
class ArenaTest : public TempFolderTest {
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        Entity::initEntityStringIdentifiers();
        // Five rows of air over one solid row; the split into 2 x 1 rooms puts the border between
        // them at x = 160.
        std::vector<std::string> rows(6, std::string(20, '.'));
        rows[5] = std::string(20, '#');
        level = makeTileLevel(rows, Level::LEVEL_TYPE_ARENA, 2, 1);
        level->setEntities(&list);
    }
    void TearDown() override
    {
        leaveWorld(list);
        TempFolderTest::TearDown();
    }

    // Hands the level a base pointer that shares ownership with the typed one, so the test keeps
    // reading the counters of the very object the level works on.
    template <typename T> std::shared_ptr<T> add(std::shared_ptr<T> entity)
    {
        std::shared_ptr<Entity> base = entity;
        level->addEntity(base);
        return entity;
    }

    // The position is written after the monster has joined the level, so nothing that happens on
    // adding sees it. The low hp makes the 9999 damage used below certain to exceed it.
    std::shared_ptr<TestMonster> monsterAt(float px, float py)
    {
        auto monster = add(std::make_shared<TestMonster>());
        monster->x = px;
        monster->y = py;
        monster->hp = monster->maxHp = 5.f;
        return monster;
    }

    // Declared before the level that is pointed at it, so it is destroyed after the level.
    EntityList list;
    std::unique_ptr<Level> level;
};

TEST_F(ArenaTest, GatesOpenTogetherOnceTheRoomsLastMonsterDies)
{
    auto gateA = add(std::make_shared<Door>(10.f, 30.f, 1, false));
    // 144 + 16 = 160, exactly the room border. The gate must still count as part of the left room,
    // so touching the border does not push it out.
    auto gateB = add(std::make_shared<Door>(144.f, 30.f, 1, false)); // its right edge on the room's edge
    auto entrance = add(std::make_shared<Door>(60.f, 30.f, 1, true));
    auto plainDoor = add(std::make_shared<Door>(80.f, 30.f, 0, false));
    auto nextRoomGate = add(std::make_shared<Door>(200.f, 30.f, 1, false));
    auto goblin = monsterAt(40.f, 60.f);
    auto corpse = monsterAt(90.f, 60.f);
    corpse->dead = true;
    monsterAt(250.f, 60.f); // alive, but in the other room

    // Only the goblin blocks the gates here: the corpse is dead and the third monster stands at x
    // = 250, past the border at 160. The log names the blocker, and its "empty()=0" shows that
    // gates were found.
    level->arenaGateCheck(sf::Vector2f(20.f, 20.f));
    EXPECT_EQ(gateA->opened, 0);
    EXPECT_TRUE(logContains("Level::arenaGateCheck: cannot raise gates! live monster (type=Goblin) found @40,60"));
    EXPECT_TRUE(logContains("Level::arenaGateCheck: cannot raise gates! fallingDoorsInThisRoom.empty()=0"));

    // The kill queues the check at the monster's centre; the level runs one per step.
    DamageInfo kill(9999, static_cast<int>(DamageType::PURE), false, nullptr, nullptr);
    goblin->hurt(kill);
    // One kill leaves two entries in the queue. The first step takes one and already opens both
    // gates; the second step empties the queue.
    ASSERT_EQ(level->queuedArenaGateChecks.size(), 2u);
    level->step(nullptr);
    EXPECT_EQ(level->queuedArenaGateChecks.size(), 1u);
    for (const auto& gate : { gateA, gateB }) {
        EXPECT_EQ(gate->opened, 1);
        EXPECT_TRUE(gate->solid);
        // The double's openArenaGate only counts, so this speed does not come from the override.
        EXPECT_FLOAT_EQ(gate->vy, 0.5f);
    }
    EXPECT_EQ(entrance->opened, 0);
    EXPECT_EQ(plainDoor->opened, 0);
    EXPECT_EQ(nextRoomGate->opened, 0);
    level->step(nullptr);
    EXPECT_TRUE(level->queuedArenaGateChecks.empty());
}

TEST_F(ArenaTest, ARoomWithoutGatesOrAPointOutsideTheGridOpensNothing)
{
    // An entrance door is not a gate to be raised, so the room counts as having none although a
    // door of kind 1 stands in it.
    add(std::make_shared<Door>(60.f, 30.f, 1, true));
    level->arenaGateCheck(sf::Vector2f(20.f, 20.f));
    EXPECT_TRUE(logContains("Level::arenaGateCheck: cannot raise gates! fallingDoorsInThisRoom.empty()=1"));

    auto gate = add(std::make_shared<Door>(10.f, 30.f, 1, false));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // The level spans 320 x 96 pixels, so 320 and 96 are the first values past its edges. -0.5
    // matters because plain truncation to a tile index would turn it into row 0, and NaN because
    // it fails every ordered comparison, so a test for "too small or too large" alone lets it
    // through.
    for (sf::Vector2f point : { sf::Vector2f(-1.f, 20.f), sf::Vector2f(20.f, -0.5f), sf::Vector2f(320.f, 20.f),
             sf::Vector2f(20.f, 96.f), sf::Vector2f(nan, 20.f), sf::Vector2f(inf, inf), sf::Vector2f(-inf, 1.f) })
        level->arenaGateCheck(point);
    EXPECT_EQ(gate->opened, 0);
    // The last spot inside the left room opens the same gate, which proves that the points above
    // were refused for their position and not because the gate could not open.
    level->arenaGateCheck(sf::Vector2f(159.9f, 95.9f));
    EXPECT_EQ(gate->opened, 1);
}

TEST_F(ArenaTest, ADroppedDoorKillsTheMonstersBehindItAndOpensTheGates)
{
    auto door = add(std::make_shared<Door>(72.f, 30.f, 1, true)); // centre x 80
    auto gate = add(std::make_shared<Door>(140.f, 30.f, 1, false));
    auto ahead = monsterAt(100.f, 40.f);
    auto behind = monsterAt(20.f, 40.f);
    auto otherRoom = monsterAt(200.f, 40.f); // beyond the door, but in the next room's columns
    otherRoom->y = 40.f;

    // The flag picks the side: false takes what lies right of the door's centre at x = 80, true
    // what lies left of it. The monster at 100 dies, the one at 20 stays, and the one at 200 is
    // spared by the room border at 160.
    level->stepFallingDoorRoom(door, false);
    EXPECT_TRUE(ahead->dead);
    EXPECT_FALSE(behind->dead);
    EXPECT_FALSE(otherRoom->dead); // the stage beyond the door's room keeps its monsters
    EXPECT_EQ(gate->opened, 0); // the monster behind the door still lives

    level->stepFallingDoorRoom(door, true);
    EXPECT_TRUE(behind->dead);
    // No level step runs in this test, so the gate does not wait for the queued checks to be
    // worked off as it does after an ordinary kill.
    EXPECT_EQ(gate->opened, 1);
}

TEST_F(ArenaTest, PlayersBeyondADoorAreCountedWhileInPlay)
{
    auto door = add(std::make_shared<Door>(72.f, 30.f, 1, true));
    auto reviving = add(std::make_shared<PlayingPlayer>());
    reviving->x = 100.f;
    reviving->y = 40.f;
    reviving->dead = true; // dead with a revival pending: still in play
    auto gone = add(std::make_shared<PlayingPlayer>());
    gone->x = 110.f;
    gone->y = 40.f;
    gone->outOfPlay = true;
    auto left = add(std::make_shared<PlayingPlayer>());
    left->x = 10.f;
    left->y = 40.f;
    auto below = add(std::make_shared<PlayingPlayer>());
    below->x = 100.f;
    below->y = 200.f; // under the room's rows
    // To the right only the reviving player counts: one is out of play, and another at y = 200 is
    // below the room, which ends at 96. To the left only the player at x = 10 counts.
    EXPECT_EQ(level->countPlayersBeyondDoor(door, false), 1);
    EXPECT_EQ(level->countPlayersBeyondDoor(door, true), 1);
    // A missing door yields zero instead of being dereferenced.
    EXPECT_EQ(level->countPlayersBeyondDoor(nullptr, true), 0);
}

TEST_F(ArenaTest, APlayerAtTheEntranceDropsTheRoomsOtherEntranceDoors)
{
    auto touched = add(std::make_shared<Door>(10.f, 30.f, 1, true));
    auto sameRoom = add(std::make_shared<Door>(120.f, 30.f, 0, true));
    auto gate = add(std::make_shared<Door>(60.f, 30.f, 1, false));
    auto nextRoom = add(std::make_shared<Door>(200.f, 30.f, 1, true));
    level->triggerFallingDoorsInRoom(touched);
    EXPECT_EQ(touched->slams, 0);
    // This door has kind 0 and still drops, while the gate of kind 1 does not: the entrance mark
    // decides, not the kind. The touched door is left out by identity, since it has the mark and
    // shares the room.
    EXPECT_EQ(sameRoom->slams, 1);
    EXPECT_EQ(gate->slams, 0);
    EXPECT_EQ(nextRoom->slams, 0);
}

} // namespace

namespace {

// The slime stand-in: a monster that remembers the kind it was made as and its champion level.
struct StandInSlime : TestMonster {
    explicit StandInSlime(int kind)
        : TestMonster(EntityType::SLIME)
        , kind(kind)
    {
    }
    // Records the level it was asked for, so the tests can compare it with that of the replaced
    // monster.
    bool setChampion(int level) override
    {
        championLevel = level;
        return true;
    }
    int kind;
};

class SlimyFeelTest : public TempFolderTest {
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        savedLine = EntityFactory::getKind(EntityType::SLIME);
        // Starting from the saved line keeps every other setting of the kind; only the maker and
        // the spawn rule are replaced.
        EntityFactory::KindLine line = savedLine;
        line.make = [](const EntityFactory::Making& making) -> std::shared_ptr<Entity> {
            return std::make_shared<StandInSlime>(making.argument);
        };
        line.spawnRule = EntityFactory::SpawnRule::VALUE;
        EntityFactory::registerKind(EntityType::SLIME, line);
    }
    void TearDown() override
    {
        EntityFactory::registerKind(EntityType::SLIME, savedLine);
        TempFolderTest::TearDown();
    }

    std::shared_ptr<TestMonster> monsterAt(Level& level, float px, float py)
    {
        auto monster = std::make_shared<TestMonster>();
        monster->x = px;
        monster->y = py;
        std::shared_ptr<Entity> base = monster;
        level.addEntity(base);
        return monster;
    }

    // Returns the slimes in list order. The tests index into the result, so they rely on slimes
    // being added in the order of the monsters they replace.
    std::vector<std::shared_ptr<StandInSlime>> slimes() const
    {
        std::vector<std::shared_ptr<StandInSlime>> found;
        for (const auto& e : list) {
            if (auto slime = std::dynamic_pointer_cast<StandInSlime>(e))
                found.push_back(slime);
        }
        return found;
    }

    EntityFactory::KindLine savedLine;
    EntityList list;
};

TEST_F(SlimyFeelTest, MonstersBecomeSlimesAndOnlyTheFirstBossABossSlime)
{
    auto level = makeTileLevel({ "..........", "..........", "...####...", "...####...", "##########" });
    level->setEntities(&list);
    auto plain = monsterAt(*level, 16.f, 16.f);
    auto champion = monsterAt(*level, 32.f, 16.f);
    // Level 2 is chosen on purpose: its slime is expected at champion level 1, so the level is not
    // simply copied over.
    champion->championLevel = 2;
    auto bossA = monsterAt(*level, 100.f, 0.f);
    bossA->isBoss = true;
    auto bossB = monsterAt(*level, 130.f, 0.f);
    bossB->isBoss = true;
    auto walled = monsterAt(*level, 72.f, 52.f); // centre (80, 60): tile (5, 3), inside the block
    auto ally = monsterAt(*level, 0.f, 0.f);
    ally->team = 0;
    auto corpse = monsterAt(*level, 0.f, 0.f);
    corpse->dead = true;
    // Cleared so that the check after the call can tell whether the conversion touched a monster
    // that was already dead.
    corpse->removeWhenDead = false;

    level->slimifyMonsters();

    for (const auto& gone : { plain, champion, bossA, bossB, walled }) {
        EXPECT_TRUE(gone->dead);
        EXPECT_TRUE(gone->removeWhenDead);
    }
    EXPECT_FALSE(ally->dead);
    EXPECT_FALSE(corpse->removeWhenDead);
    const auto made = slimes();
    // Five monsters are removed but only four slimes appear, so index 3 belongs to the walled-in
    // monster and not to the second boss.
    ASSERT_EQ(made.size(), 4u); // the second boss gets none
    EXPECT_EQ(made[0]->getCenter(), sf::Vector2f(24.f, 24.f));
    // Ordinary monsters get a kind below 6; kind 6 is kept for the boss slime.
    EXPECT_LT(made[0]->kind, 6);
    EXPECT_EQ(made[0]->championLevel, 0);
    EXPECT_EQ(made[1]->championLevel, 1);
    EXPECT_EQ(made[2]->kind, 6);
    EXPECT_TRUE(made[2]->isBoss);
    EXPECT_EQ(made[2]->experienceValue, 99);
    // The walled-in monster's slime has to leave the block, and its x lands on a tile boundary, a
    // multiple of 16.
    EXPECT_FALSE(level->isTileSolid(static_cast<int>(made[3]->x / 16), static_cast<int>(made[3]->y / 16)));
    EXPECT_EQ(std::fmod(made[3]->x, 16.f), 0.f);
}

TEST_F(SlimyFeelTest, AMonsterDeepInRockGoesToTheExitAndClientsNeverSlimify)
{
    std::vector<std::string> rock(24, std::string(24, '#'));
    rock[1][1] = '.';
    auto level = makeTileLevel(rock);
    level->exitX = 1;
    level->exitY = 1;
    level->setEntities(&list);
    // The centre (308, 308) is in tile (19, 19), 18 columns and 18 rows from the free tile (1, 1),
    // so the nearby search fails and the exit tile at pixel (16, 16) is used.
    monsterAt(*level, 300.f, 300.f); // far more than 10 steps from the only free tile
    level->slimifyMonsters();
    ASSERT_EQ(slimes().size(), 1u);
    EXPECT_EQ(sf::Vector2f(slimes()[0]->x, slimes()[0]->y), sf::Vector2f(16.f, 16.f));

    // A separate list, because the first one already holds the slime from above and would spoil
    // the count of one.
    EntityList clientList;
    auto client = makeTileLevel({ "....", "####" });
    client->isClientSide = true;
    client->setEntities(&clientList);
    auto monster = std::make_shared<TestMonster>();
    std::shared_ptr<Entity> base = monster;
    client->addEntity(base);
    client->slimifyMonsters();
    EXPECT_FALSE(monster->dead);
    EXPECT_EQ(clientList.size(), 1u);
}

} // namespace

namespace {

// A doodad that stands free only where the test says.
struct PlacedDoodad : TestEntity, RoomScriptHooks {
    explicit PlacedDoodad(std::int32_t kind)
        : TestEntity(EntityType::DOODAD)
        , kind(kind)
    {
    }
    // An unset function means that no place is free, which the test without free places relies on.
    bool isPlaceFree(float px, float py) const override { return freePlace && freePlace(px, py); }
    std::int32_t getDoodadType() const override { return kind; }
    std::int32_t kind;
    std::function<bool(float, float)> freePlace;
};

class SpookyFeelTest : public TempFolderTest {
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        level = makeTileLevel({ "....", "....", "####" });
        level->setEntities(&list);
        // The predicate is copied when the level asks for a doodad, not during SetUp, so a test
        // must set freePlace before it calls the level. Keeping the pointer in made lets the test
        // inspect the object the level placed.
        level->makeDoodad = [this](std::int32_t kind) {
            made = std::make_shared<PlacedDoodad>(kind);
            made->freePlace = freePlace;
            return made;
        };
    }
    EntityList list;
    std::unique_ptr<Level> level;
    std::shared_ptr<PlacedDoodad> made;
    std::function<bool(float, float)> freePlace;
};

TEST_F(SpookyFeelTest, TheDecorationGoesToOneOfTheFreePlaces)
{
    // In a level four tiles wide this leaves x = 32 and x = 48 on the row just above the floor,
    // hence the logged count of 2. The choice between them is random, so either is accepted.
    freePlace = [](float px, float py) { return px >= 32.f && py == 16.f; };
    level->spawnHalloweenDoodad();
    ASSERT_TRUE(made);
    EXPECT_EQ(made->kind, 30);
    EXPECT_EQ(list.size(), 1u);
    EXPECT_TRUE(logContains("Level::spawnHalloweenDoodad: validLocations.size()=2"));
    EXPECT_EQ(made->y, 16.f);
    EXPECT_TRUE(made->x == 32.f || made->x == 48.f);
}

TEST_F(SpookyFeelTest, WithoutAFreePlaceItStaysAtTheOriginAndClientsMakeNone)
{
    // freePlace is left empty, yet the doodad is still made and keeps its starting position.
    level->spawnHalloweenDoodad();
    ASSERT_TRUE(made);
    EXPECT_EQ(sf::Vector2f(made->x, made->y), sf::Vector2f(0.f, 0.f));
    EXPECT_TRUE(logContains("Level::spawnHalloweenDoodad: validLocations.size()=0"));

    // Cleared so that a pointer found here afterwards could only come from a new call to the
    // maker.
    made.reset();
    level->isClientSide = true;
    level->spawnHalloweenDoodad();
    EXPECT_FALSE(made);
}

// A player with rune orbs: flags, carried offsets and the orb types it lost, in order.
struct OrbPlayer : TestPlayer {
    explicit OrbPlayer(std::uint8_t index)
        : TestPlayer(index)
    {
    }
    std::vector<bool> getRuneOrbFlags() const override { return flags; }
    // Returns false and leaves out untouched when the test gave no offset for the orb.
    bool getRuneOrbOffset(int orb, sf::Vector2f& out) const override
    {
        const auto found = offsets.find(orb);
        if (found == offsets.end())
            return false;
        out = found->second;
        return true;
    }
    bool destroyInventoryItemOfType(std::int32_t itemType) override
    {
        destroyed.push_back(itemType);
        return true;
    }
    std::vector<bool> flags;
    std::map<int, sf::Vector2f> offsets;
    std::vector<std::int32_t> destroyed;
};

struct Orb : TestEntity, RoomScriptHooks {
    // The 7 x 7 box at (50, 20) puts the centre at (53.5, 23.5).
    Orb(std::int32_t itemType, bool free)
        : TestEntity(EntityType::ITEM, 50.f, 20.f, 7.f, 7.f)
        , itemType(itemType)
        , free(free)
    {
    }
    std::int32_t getItemType() const override { return itemType; }
    bool isFreeItem() const override { return free; }
    std::int32_t itemType;
    bool free;
};

class RuneOrbTest : public TempFolderTest {
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        level = makeTileLevel({ "..........", "..........", "##########" });
        level->setEntities(&list);
        // Both callables read slots at the time of the call, so a test may fill or replace the
        // slots after SetUp. An empty slot passes through the cast as a null pointer.
        level->players = { [this] { return slots.size(); },
            [this](std::size_t i) { return std::static_pointer_cast<Unit>(slots.at(i)); } };
    }
    std::shared_ptr<Orb> orb(std::int32_t itemType, bool free)
    {
        auto item = std::make_shared<Orb>(itemType, free);
        std::shared_ptr<Entity> base = item;
        level->addEntity(base);
        return item;
    }
    EntityList list;
    std::unique_ptr<Level> level;
    std::vector<std::shared_ptr<OrbPlayer>> slots;
};

TEST_F(RuneOrbTest, AllOrbsAreHeldWhenPlayersAndFreeOrbsCoverEveryIndex)
{
    EXPECT_TRUE(level->playersHoldAllRuneOrbs()); // nobody has any
    // The empty middle slot must be skipped. The flag lists differ in length, and the longer one
    // brings in index 3, which nobody holds.
    slots = { std::make_shared<OrbPlayer>(0), nullptr, std::make_shared<OrbPlayer>(2) };
    slots[0]->flags = { true, false, false };
    slots[2]->flags = { false, false, true, false };
    EXPECT_FALSE(level->playersHoldAllRuneOrbs());
    // Item types 218 to 221 stand for indices 0 to 3, so this free orb fills index 1. The next one
    // would fill index 3, but counts only once it is free.
    orb(219, true);
    auto held = orb(221, false);
    EXPECT_FALSE(level->playersHoldAllRuneOrbs());
    held->free = true;
    EXPECT_TRUE(level->playersHoldAllRuneOrbs());
    held->dead = true; // taken out of the world (the final boss took it from a pack)
    EXPECT_FALSE(level->playersHoldAllRuneOrbs());
}

TEST_F(RuneOrbTest, OrbLocationsComeFromCarriersAndFreeOrbs)
{
    slots = { std::make_shared<OrbPlayer>(0), std::make_shared<OrbPlayer>(1) };
    slots[0]->x = 100.f;
    slots[0]->y = 40.f; // centre (104, 46)
    slots[0]->flags = { true };
    slots[0]->offsets[0] = sf::Vector2f(3.f, -4.f);
    slots[1]->flags = { false, false, true };
    auto loose = orb(219, true); // centre (53.5, 23.5)
    orb(221, false);

    const std::vector<sf::Vector2f> points = level->getRuneOrbWorldLocations();
    // Four points come back although the longest flag list has three entries: there is one for
    // each orb type, in index order.
    ASSERT_EQ(points.size(), 4u);
    // The carrier's centre (104, 46) plus the offset (3, -4).
    EXPECT_EQ(points[0], sf::Vector2f(107.f, 42.f));
    EXPECT_EQ(points[1], loose->getCenter());
    // The second player has the flag for index 2 but no offset, so the failed lookup is logged and
    // the point stays at zero.
    EXPECT_EQ(points[2], sf::Vector2f(0.f, 0.f));
    EXPECT_TRUE(logContains("Player::getRuneOrbWorldLocation: index out of bounds! index=2"));
    EXPECT_EQ(points[3], sf::Vector2f(80.f, 48.f)); // nowhere: the bottom centre of the level
}

TEST_F(RuneOrbTest, TheFinalBossTakesEveryOrb)
{
    slots = { std::make_shared<OrbPlayer>(0), std::make_shared<OrbPlayer>(1) };
    auto loose = orb(220, true);
    auto held = orb(218, false);
    level->destroyPlayersRuneOrbs();
    // Neither player has any flags set, yet both are asked to give up all four types, so the
    // removal does not depend on the flags.
    for (const auto& player : slots)
        EXPECT_EQ(player->destroyed, (std::vector<std::int32_t> { 218, 219, 220, 221 }));
    EXPECT_TRUE(loose->dead);
    // An orb that is not free is left alone as an entity; only the loose one is killed directly.
    EXPECT_FALSE(held->dead);
}

} // namespace
