/*
 * Checks the questions game code asks of a Level: which players count, which entities match an id,
 * a kind or a spot, and which targets a unit may pick. The fixture builds one small walled level
 * and lends it an entity list and four player slots. Tests place test entities through its
 * helpers, change their flags directly and ask again, so the queries must read current state
 * rather than values copied when an entity was added. Many checks pair two nearly equal
 * candidates, so that a single rule decides the answer. The log, the entity list and the factory's
 * kind table carry state from one statement to the next, which makes the order inside a test
 * matter.
 */
#include "entity/EntityTestSupport.h"

#include "entity/EntityFactory.h"
#include "level/Level.h"
#include "level/Room.h"
#include "level/TileGridSupport.h"
#include "support/LeaveWorld.h"
#include "support/TempFolderTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// A player whose state flags and out-of-play answer the test sets.
struct FlaggedPlayer : TestPlayer {
    explicit FlaggedPlayer(std::uint8_t index)
        : TestPlayer(index)
    {
    }
    // Reads the field on every call, so a test can change a player's flags after it has joined the
    // level.
    std::uint32_t getStateBits() const override { return bits; }
    bool isOutOfPlay() const override { return outOfPlay; }
    std::uint32_t bits = 0;
    bool outOfPlay = false;
};

constexpr std::uint32_t LEADS = Level::PLAYER_STATE_LEADS_TOUCHED;
constexpr std::uint32_t TELEPORTING = Level::PLAYER_STATE_TELEPORTING;
constexpr std::uint32_t WRAITH = Level::PLAYER_STATE_WRAITH;

// An open 30 x 10 floor with a wall at column 15, four player slots and an entity list.
class LevelQueriesTest : public TempFolderTest {
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        // The wall fills rows 0 to 7 of column 15 and leaves row 8 open: the two halves are joined
        // along the floor but hidden from each other higher up, where the target tests place their
        // units.
        level = makeTileLevel({
            "...............#..............",
            "...............#..............",
            "...............#..............",
            "...............#..............",
            "...............#..............",
            "...............#..............",
            "...............#..............",
            "...............#..............",
            "..............................",
            "##############################",
        });
        // The level works on the fixture's own list, not on a copy: tests that assign to the list
        // change what the next query finds.
        level->setEntities(&list);
        // Both functions look at the slots when called, so players added later are seen without
        // setting this again. An empty slot yields a null pointer, and at() throws if the level
        // asks beyond the count it was given.
        level->players
            = { [this] { return slots.size(); }, [this](std::size_t i) { return std::shared_ptr<Unit>(slots.at(i)); } };
    }
    void TearDown() override
    {
        leaveWorld(list);
        TempFolderTest::TearDown();
    }

    // Sets the position before the level gets the entity, so it is never added at a default place.
    // Returns the concrete type, which lets tests go on to change fields the base type lacks.
    template <class T> std::shared_ptr<T> add(std::shared_ptr<T> e, float x, float y)
    {
        e->x = x;
        e->y = y;
        std::shared_ptr<Entity> asEntity = e;
        level->addEntity(asEntity);
        return e;
    }
    // Puts the player both in the entity list and in its slot, since player queries go through the
    // slots and target queries through the entities. The slot must be 0 to 3; at() throws
    // otherwise.
    std::shared_ptr<FlaggedPlayer> addPlayer(std::uint8_t slot, float x, float y, std::uint32_t bits = 0)
    {
        auto p = add(std::make_shared<FlaggedPlayer>(slot), x, y);
        p->bits = bits;
        slots.at(slot) = p;
        return p;
    }

    // The level refers to this list and to the slots, so both are declared before it: members are
    // destroyed in reverse order, and the level goes first.
    EntityList list;
    std::vector<std::shared_ptr<FlaggedPlayer>> slots = std::vector<std::shared_ptr<FlaggedPlayer>>(4);
    std::unique_ptr<Level> level;
};

// ---- Players ------------------------------------------------------------------------------------------------------

TEST_F(LevelQueriesTest, PlayerIndexOutsideTheSlotsIsAnErrorAndNoListIsQuiet)
{
    // Slot 3 is the last valid index. An empty slot within range gives null without a log line,
    // and that has to be checked before the calls below write the same message.
    auto p = addPlayer(3, 10.f, 10.f);
    EXPECT_EQ(level->getPlayer(3), p);
    EXPECT_EQ(level->getPlayer(0), nullptr);
    EXPECT_FALSE(logContains("out of bounds"));

    EXPECT_EQ(level->getPlayer(4), nullptr);
    EXPECT_TRUE(logContains("Level::getPlayer: player index=4 is out of bounds!"));
    EXPECT_EQ(level->getPlayer(-1), nullptr);
    EXPECT_TRUE(logContains("player index=-1 is out of bounds!"));

    // With neither an entity list nor player functions set, the queries answer null or zero
    // instead of failing.
    Level bare(1, 1, 4, 4, 0);
    EXPECT_EQ(bare.getPlayer(0), nullptr);
    EXPECT_EQ(bare.getNearestPlayer(0.f, 0.f, false), nullptr);
    EXPECT_EQ(bare.getNumLivingPlayers(), 0);
    EXPECT_EQ(bare.getLowestPlayerY(), 0.f);
}

// One set of flags with the two answers expected for it. Being present is the weaker condition: in
// these cases a player in play is also present, but not the reverse.
struct FilterCase {
    std::uint32_t bits;
    bool outOfPlay;
    bool present;
    bool inPlay;
};

class PlayerFilterTest : public LevelQueriesTest, public ::testing::WithParamInterface<FilterCase> { };

TEST_P(PlayerFilterTest, PresenceAndPlayFollowTheStateFlags)
{
    const FilterCase c = GetParam();
    auto p = addPlayer(1, 40.f, 50.f, c.bits);
    p->outOfPlay = c.outOfPlay;
    EXPECT_EQ(Level::isPlayerPresent(p), c.present);
    EXPECT_EQ(Level::isPlayerInPlay(p), c.inPlay);
    EXPECT_EQ(level->getNumLivingPlayers(), c.present ? 1 : 0);
    // The last argument chooses the filter: false accepts any present player, true only one in
    // play.
    EXPECT_EQ(level->getNearestPlayer(0.f, 0.f, false), c.present ? p : nullptr);
    EXPECT_EQ(level->getNearestPlayer(0.f, 0.f, true), c.inPlay ? p : nullptr);
    // A player with the LEADS flag is still in play but does not count towards the lowest y. The
    // query then has no player to use and returns 0 instead of 50.
    const bool paces = c.inPlay && (c.bits & LEADS) == 0;
    EXPECT_EQ(level->getLowestPlayerY(), paces ? 50.f : 0.f);
}

// WRAITH alone, or being out of play, leaves a player present but not in play. LEADS alone changes
// neither answer, yet together with WRAITH it removes presence too. TELEPORTING removes both on
// its own.
INSTANTIATE_TEST_SUITE_P(Flags, PlayerFilterTest,
    ::testing::Values(FilterCase { 0, false, true, true }, FilterCase { LEADS, false, true, true },
        FilterCase { WRAITH, false, true, false }, FilterCase { LEADS | WRAITH, false, false, false },
        FilterCase { TELEPORTING, false, false, false }, FilterCase { 0, true, true, false }));

TEST_F(LevelQueriesTest, NearestPlayerTiesGoToTheLowerSlotAndLowestYNeverGoesBelowZero)
{
    auto first = addPlayer(1, 10.f, 0.f);
    auto second = addPlayer(2, 30.f, 0.f);
    // At x 20 both players are 10 away and slot 1 wins. At x 21 the distances are 11 and 9, so
    // slot 2 does.
    EXPECT_EQ(level->getNearestPlayer(20.f, 0.f, false), first);
    EXPECT_EQ(level->getNearestPlayer(21.f, 0.f, false), second);

    // Lowest means the greatest y, as y grows downwards. Here the greatest is -8, and the result
    // is held at 0.
    first->y = -40.f;
    second->y = -8.f;
    EXPECT_EQ(level->getLowestPlayerY(), 0.f);
    second->y = 70.f;
    EXPECT_EQ(level->getLowestPlayerY(), 70.f);
}

// ---- Entities -----------------------------------------------------------------------------------------------------

TEST_F(LevelQueriesTest, EntityLookupsByIdKindAndCorner)
{
    auto a = add(std::make_shared<TestEntity>(EntityType::DOODAD), 0.f, 0.f);
    auto b = add(std::make_shared<TestEntity>(EntityType::DOODAD), 100.f, 0.f);
    auto shop = add(std::make_shared<TestEntity>(EntityType::SHOP), 50.f, 0.f);
    // Two entities share id 7 on purpose: without a map the first in the list is returned, while
    // the map below names the other one, which shows which source answered.
    a->netId = 7;
    b->netId = 7;
    shop->netId = 9;
    EXPECT_EQ(level->getEntityByNetId(7), a);
    EXPECT_EQ(level->getEntityByNetId(-5), nullptr);
    std::unordered_map<std::int32_t, std::shared_ptr<Entity>> byId { { 7, b } };
    level->entitiesByNetId = &byId;
    EXPECT_EQ(level->getEntityByNetId(7), b);
    EXPECT_EQ(level->getEntityByNetId(9), nullptr); // the map decides when there is one

    EXPECT_EQ(level->getEntitiesOfType(EntityType::DOODAD), (std::vector<std::shared_ptr<Entity>> { a, b }));
    EXPECT_EQ(level->getShop(), shop);
    // The nearest corner counts, not the top-left one: from (55, 16) a's bottom-right corner (16, 16) is 39
    // away and b's bottom-left (100, 16) 45, though b's top-left is nearer than a's.
    EXPECT_EQ(level->getEntityOfTypeAt(55.f, 16.f, EntityType::DOODAD), a);
    // From x 90, b's left edge at 100 is 10 away and a's right edge at 16 is 74 away.
    EXPECT_EQ(level->getEntityOfTypeAt(90.f, 16.f, EntityType::DOODAD), b);
    EXPECT_EQ(level->getEntityOfTypeAt(90.f, 16.f, EntityType::ITEM), nullptr);
}

TEST_F(LevelQueriesTest, NearestMonsterSkipsDeadUntargetableAndExcludedTeam)
{
    auto near = add(std::make_shared<TestMonster>(), 10.f, 0.f);
    auto far = add(std::make_shared<TestMonster>(), 60.f, 0.f);
    // Stands exactly where the far monster does, so only its team can decide between them. The
    // last argument of the query is the team to leave out.
    auto ally = add(std::make_shared<TestMonster>(), 60.f, 0.f);
    ally->team = 0;
    add(std::make_shared<TestUnit>(EntityType::FAIRY, 1), 0.f, 0.f); // a unit, not a monster
    EXPECT_EQ(level->getNearestMonster(0.f, 0.f, 0), near);
    near->dead = true;
    EXPECT_EQ(level->getNearestMonster(0.f, 0.f, 0), far);
    far->targetable = false;
    EXPECT_EQ(level->getNearestMonster(0.f, 0.f, 0), nullptr);
    // The other two monsters are dead or untargetable by now, so leaving out team 1 instead of 0
    // brings up the team 0 monster.
    EXPECT_EQ(level->getNearestMonster(0.f, 0.f, 1), ally);
}

TEST_F(LevelQueriesTest, ShopDoorOnlyInAShopRoom)
{
    // Two 10 x 10 cells side by side; only the right one is a shop.
    Level rooms(2, 1, 10, 10, 0);
    EntityList doors;
    rooms.setEntities(&doors);
    ASSERT_TRUE(rooms.setRoom(0, 0, std::make_unique<Room>(0, 1, 1, 1, 10, 10)));
    ASSERT_TRUE(rooms.setRoom(1, 0, std::make_unique<Room>(0, 1 | Room::BIT_SHOP, 1, 1, 10, 10)));
    std::shared_ptr<Entity> plainDoor = std::make_shared<TestEntity>(EntityType::DOOR, 40.f, 40.f);
    std::shared_ptr<Entity> shopDoor = std::make_shared<TestEntity>(EntityType::DOOR, 200.f, 40.f);
    rooms.addEntity(plainDoor);
    rooms.addEntity(shopDoor);

    // The point lies in the left cell, whose room has no shop bit, so its door is not returned
    // even though it is close by.
    EXPECT_EQ(rooms.getShopDoorAt(20.f, 20.f), nullptr);
    // The door is found through the room that holds the point, not by closeness: the point is well
    // below the door but in the same shop cell.
    EXPECT_EQ(rooms.getShopDoorAt(170.f, 150.f), shopDoor);
    // Points left or right of the grid, and a coordinate that is not a number, belong to no room
    // and give null.
    EXPECT_EQ(rooms.getShopDoorAt(-170.f, 20.f), nullptr);
    EXPECT_EQ(rooms.getShopDoorAt(500.f, 20.f), nullptr);
    EXPECT_EQ(rooms.getShopDoorAt(std::nanf(""), 20.f), nullptr);
    EXPECT_TRUE(rooms.isRoomInUse(1, 0));
    EXPECT_FALSE(rooms.isRoomInUse(2, 0));
    EXPECT_FALSE(rooms.isRoomInUse(-1, 0));
}

// An item that knows its item type.
struct TypedItem : TestItem {
    std::int32_t getItemType() const override { return itemType; }
    std::int32_t itemType = 0;
};

TEST_F(LevelQueriesTest, DroppedItemsFlyUpAndTheRuneOrbIsFoundByItsType)
{
    // The kind table belongs to the factory and not to this level, so the entry replaced below is
    // kept to be put back.
    const EntityFactory::KindLine saved = EntityFactory::getKind(EntityType::ITEM);
    // Valid item types run from 0 to ITEM_TYPE_COUNT - 1, so the count itself is the first one
    // refused. A refused spawn adds nothing to the list.
    EXPECT_EQ(level->spawnItem(Level::ITEM_TYPE_COUNT, 0.f, 0.f), nullptr);
    EXPECT_EQ(level->spawnItem(-1, 0.f, 0.f), nullptr);
    EXPECT_TRUE(logContains("Level::spawnItem: no item type -1"));
    EXPECT_TRUE(list.empty());

    EntityFactory::KindLine line = saved;
    // Stands in for the registered maker and stores the requested item type, which arrives as the
    // making's argument. Without that, getRuneOrb could not tell the orb from the plain item.
    line.make = [](const EntityFactory::Making& making) -> std::shared_ptr<Entity> {
        auto item = std::make_shared<TypedItem>();
        item->x = making.x;
        item->y = making.y;
        item->itemType = making.argument;
        return item;
    };
    EntityFactory::registerKind(EntityType::ITEM, line);
    const auto plain = level->spawnItem(3, 40.f, 20.f);
    const auto orb = level->spawnItem(Level::RUNE_ORB_ITEM_TYPE, 50.f, 20.f);
    // Restored before the ASSERT below, because a failed ASSERT leaves the test at once and would
    // leave this maker in place for later tests.
    EntityFactory::registerKind(EntityType::ITEM, saved);

    ASSERT_NE(orb, nullptr);
    EXPECT_EQ(list, (EntityList { plain, orb }));
    EXPECT_EQ(orb->level, level.get());
    EXPECT_EQ(orb->x, 50.f);
    // Negative is upwards, so the item starts by rising.
    EXPECT_EQ(orb->vy, -2.f);
    EXPECT_EQ(level->getRuneOrb(), orb);
    // Once the orb has left the list there is none.
    list = { plain };
    EXPECT_EQ(level->getRuneOrb(), nullptr);
}

// ---- Opponents and targets ----------------------------------------------------------------------------------------

TEST_F(LevelQueriesTest, OpponentsStopAtFalseAndABadTeamVisitsNothing)
{
    auto seeker = add(std::make_shared<TestMonster>(), 0.f, 0.f);
    add(std::make_shared<TestUnit>(EntityType::FAIRY, 0), 10.f, 0.f);
    add(std::make_shared<TestUnit>(EntityType::FAIRY, 0), 20.f, 0.f);
    level->step(nullptr);
    int visited = 0;
    // The callback returns true to go on. Here the first visit makes the count 1, 1 < 1 is false
    // and the walk ends; the next callback is true on each visit and sees both units.
    level->forEachOpponent(seeker, [&](const std::shared_ptr<Entity>&) { return ++visited < 1; });
    EXPECT_EQ(visited, 1);
    visited = 0;
    level->forEachOpponent(seeker, [&](const std::shared_ptr<Entity>&) { return ++visited > 0; });
    EXPECT_EQ(visited, 2);
    // Just below the range, just past it and far past it. The counter is not reset, so its staying
    // at 2 shows that no callback ran for these teams.
    for (int team : { -1, Level::TEAM_COUNT, 1000 }) {
        seeker->team = team;
        level->forEachOpponent(seeker, [&](const std::shared_ptr<Entity>&) { return ++visited > 0; });
        EXPECT_EQ(level->getNearestTargetEntity(1000.f, seeker, true, {}), nullptr);
    }
    EXPECT_EQ(visited, 2);
    level->forEachOpponent(nullptr, [&](const std::shared_ptr<Entity>&) { return ++visited > 0; });
    EXPECT_EQ(visited, 2);
}

TEST_F(LevelQueriesTest, NearestTargetForAMonster)
{
    auto seeker = add(std::make_shared<TestMonster>(), 100.f, 64.f);
    // Both players' centres lie 40 pixels from the seeker's.
    auto left = addPlayer(0, 64.f, 66.f);
    auto right = addPlayer(1, 144.f, 66.f);
    // Nearest of all to the seeker, so it would win if neutral units were not ruled out.
    auto neutral = add(std::make_shared<TestUnit>(EntityType::FAIRY, 2), 110.f, 64.f);
    auto behindWall = add(std::make_shared<TestUnit>(EntityType::FAIRY, 0), 300.f, 64.f);
    level->step(nullptr);

    // Equal distances: the later of the list wins; the neutral unit is never chosen.
    EXPECT_EQ(level->getNearestTargetEntity(1000.f, seeker, false, {}), right);
    // One pixel short of the players' 40, so the range excludes both.
    EXPECT_EQ(level->getNearestTargetEntity(39.f, seeker, false, {}), nullptr);
    EXPECT_EQ(level->getNearestTargetEntity(1000.f, seeker, false, { right }), left);

    // Each flag takes one player out in a different way, leaving only the unit beyond the wall. It
    // is within the range of 1000, so sight alone decides, and passing true as the third argument
    // drops the sight check.
    right->bits = TELEPORTING;
    left->outOfPlay = true;
    EXPECT_EQ(level->getNearestTargetEntity(1000.f, seeker, false, {}), nullptr); // the wall hides the last one
    EXPECT_EQ(level->getNearestTargetEntity(1000.f, seeker, true, {}), behindWall);
    // A unit that does not collide with entities is no target, even when sight is ignored.
    behindWall->collidesWithEntities = false;
    EXPECT_EQ(level->getNearestTargetEntity(1000.f, seeker, true, {}), nullptr);
    EXPECT_EQ(level->getNearestTargetEntity(1000.f, nullptr, true, {}), nullptr);
    (void)neutral;
}

TEST_F(LevelQueriesTest, VisibleUnitsNearAreCloseSeenAndNotOnTheirSide)
{
    auto seeker = add(std::make_shared<TestUnit>(EntityType::FAIRY, 0), 200.f, 64.f);
    // 50 pixels away and in plain sight, the one unit here that meets every condition. Each of the
    // others fails at least one.
    auto close = add(std::make_shared<TestMonster>(), 150.f, 64.f);
    add(std::make_shared<TestUnit>(EntityType::FAIRY, 0), 180.f, 64.f); // own side
    add(std::make_shared<TestMonster>(), 80.f, 64.f); // 120 away
    add(std::make_shared<TestMonster>(), 270.f, 64.f); // behind the wall
    auto wall = add(std::make_shared<TestUnit>(EntityType::BREAKABLE_WALL, 3), 220.f, 64.f);
    wall->targetable = false;
    EXPECT_EQ(level->getVisibleUnitsNear(seeker), (std::vector<std::shared_ptr<Unit>> { close }));
}

TEST_F(LevelQueriesTest, ConeTargetsFilterBySideHoldAndExclusion)
{
    auto source = add(std::make_shared<TestUnit>(EntityType::FAIRY, 0), 100.f, 64.f);
    auto left = add(std::make_shared<TestMonster>(), 60.f, 64.f);
    auto right = add(std::make_shared<TestMonster>(), 140.f, 64.f);
    // Ahead and nearer than the right monster, so it would come first if the source did not
    // already hold it.
    auto held = add(std::make_shared<TestMonster>(), 130.f, 64.f);
    held->telepathicOwner = source;
    add(std::make_shared<TestMonster>(), 300.f, 64.f); // behind the wall

    // The last argument picks the side: 0 takes both, 1 only those ahead, -1 only those behind.
    // Left and right are equally far, so the one ahead comes first. The result is the first entry
    // of lastTargets.
    EXPECT_EQ(level->getTargetsInCone(source, 1.f, 0.f, 0, 1000.f, nullptr, 0), right);
    EXPECT_EQ(level->lastTargets, (std::vector<std::shared_ptr<Entity>> { right, left }));
    EXPECT_EQ(level->getTargetsInCone(source, 1.f, 0.f, 0, 1000.f, nullptr, -1), left);
    EXPECT_EQ(level->lastTargets.size(), 1u);
    const std::set<const Entity*> excluded { right.get() };
    // Leaving out the right monster empties the side ahead. The list from the previous call is
    // cleared, not left standing.
    EXPECT_EQ(level->getTargetsInCone(source, 1.f, 0.f, 0, 1000.f, &excluded, 1), nullptr);
    EXPECT_TRUE(level->lastTargets.empty());
    // The held monster is only 30 away and would still be in range, so a null result shows that it
    // is skipped for being held.
    EXPECT_EQ(level->getTargetsInCone(source, 1.f, 0.f, 0, 39.f, nullptr, 0), nullptr);
    EXPECT_EQ(level->getTargetsInCone(nullptr, 1.f, 0.f, 0, 1000.f, nullptr, 0), nullptr);
}

TEST_F(LevelQueriesTest, ConeOrderIsConsistentWhateverTheListOrder)
{
    // From the source's centre (108, 72) aiming right: a doodad straight ahead, a monster ahead but far, one
    // behind and near, and one straight below (neither ahead nor behind) at a middle distance. Compared a pair
    // at a time by "ahead first" or "nearer first", these three go round in a circle; the order must be the
    // same for every arrangement of the list.
    auto source = add(std::make_shared<TestUnit>(EntityType::FAIRY, 0), 100.f, 64.f);
    auto doodad = add(std::make_shared<TestUnit>(EntityType::DOODAD, 2), 120.f, 64.f);
    auto ahead = add(std::make_shared<TestMonster>(), 220.f, 64.f);
    auto behind = add(std::make_shared<TestMonster>(), 90.f, 64.f);
    auto below = add(std::make_shared<TestMonster>(), 108.f, 112.f);
    // Whatever is ahead comes first, then the rest by distance, and doodads come last even when
    // ahead and near.
    const std::vector<std::shared_ptr<Entity>> expected { ahead, behind, below, doodad };

    std::vector<std::shared_ptr<Entity>> others { doodad, ahead, behind, below };
    // next_permutation visits every arrangement only when it starts from the sorted one; sorted by
    // pointer, the four entities give all 24.
    std::sort(others.begin(), others.end());
    do {
        // Replaces the list's contents directly, since adding through the level would not allow
        // the order to be chosen. The entities already know their level from add.
        list = { source };
        list.insert(list.end(), others.begin(), others.end());
        EXPECT_EQ(level->getTargetsInCone(source, 5.f, 0.f, 0, 1000.f, nullptr, 0), ahead);
        EXPECT_EQ(level->lastTargets, expected);
    } while (std::next_permutation(others.begin(), others.end()));

    // Without a direction nothing is ahead: nearest first, doodads still last.
    EXPECT_EQ(level->getTargetsInCone(source, 0.f, 0.f, 0, 1000.f, nullptr, 0), behind);
    EXPECT_EQ(level->lastTargets.back(), doodad);
}

} // namespace
