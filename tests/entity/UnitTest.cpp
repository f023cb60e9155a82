/*
 * Checks the unit's step, its sight and its links to other entities. The fixture tests use a small
 * tile level with one wall, where entities are placed by their centre; the others build loose
 * units without a level. Links are stored on both sides, so the tests look at both, also after a
 * refused call and after setLevel(nullptr) has broken them. Seen and LinkProbe take the place of
 * players and linked entities. Players must be put into slots as well as into the entity list, as
 * the search for the nearest player goes through level->players.
 */
#include "entity/EntityTestSupport.h"

#include "level/Level.h"
#include "level/TileGridSupport.h"
#include "support/LeaveWorld.h"
#include "support/TempFolderTest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// A unit with the player parts that sight and carrying ask about.
struct Seen : TestPlayer {
    explicit Seen(std::uint8_t index)
        : TestPlayer(index)
    {
    }
    std::uint32_t getStateBits() const override { return bits; }
    bool isOutOfPlay() const override { return outOfPlay; }
    bool isDebugHidden() const override { return debugHidden; }
    bool isDisconnected() const override { return disconnected; }
    void clearCarriedUnit() override { ++carriedCleared; }
    std::uint32_t bits = 0;
    bool outOfPlay = false;
    bool debugHidden = false;
    bool disconnected = false;
    int carriedCleared = 0;
};

// An ice block, projectile, plant or orb linked to a unit: letting go takes it off the unit's list, as the
// real kinds do.
struct LinkProbe : TestEntity {
    // Erases this probe from the list its unit keeps, so the unit's own loop must bear a list that
    // shrinks under it. The loop here ends right after the erase, which makes the iterator
    // invalid. The test holds its own pointer to each probe, so the erase does not destroy the
    // object that is running.
    void releaseLinkedUnit() override
    {
        ++released;
        if (list != nullptr) {
            for (auto it = list->begin(); it != list->end(); ++it) {
                if (it->get() == this) {
                    list->erase(it);
                    break;
                }
            }
        }
    }
    void detachIceFromTarget() override { releaseLinkedUnit(); }
    void resetScriptOrigin() override { ++resets; }
    // Not owned; null for a link that is not kept in a list, such as the swallowing plant.
    std::vector<std::shared_ptr<Entity>>* list = nullptr;
    int released = 0;
    int resets = 0;
};

void centre(Entity& e, float cx, float cy)
{
    e.x = cx - e.width / 2.f;
    e.y = cy - e.height / 2.f;
}

// A 20 x 6 floor with a two-tile wall at column 10 (rows 2 and 3), four player slots and an entity list.
class UnitTest : public TempFolderTest {
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        // With 16-pixel tiles the wall covers x 160 to 176 and y 32 to 64, and the floor starts at
        // y = 80.
        level = makeTileLevel({
            "....................",
            "....................",
            "..........#.........",
            "..........#.........",
            "....................",
            "####################",
        });
        level->setEntities(&list);
        // Both functions read slots at the time of the call, so a test may fill, empty or shorten
        // it after SetUp. An empty slot gives a null player; an index past the end throws from
        // at().
        level->players
            = { [this] { return slots.size(); }, [this](std::size_t i) { return std::shared_ptr<Unit>(slots.at(i)); } };
    }
    void TearDown() override
    {
        leaveWorld(list);
        TempFolderTest::TearDown();
    }

    template <class T> std::shared_ptr<T> add(std::shared_ptr<T> e, float cx = 24.f, float cy = 56.f)
    {
        centre(*e, cx, cy);
        std::shared_ptr<Entity> asEntity = e;
        level->addEntity(asEntity);
        return e;
    }
    // Enters the player twice: in the level as an entity, and in slots, where the search by slot
    // finds him. The slot number is also the index he is built with.
    std::shared_ptr<Seen> addPlayer(std::uint8_t slot, float cx, float cy)
    {
        auto p = add(std::make_shared<Seen>(slot), cx, cy);
        slots.at(slot) = p;
        return p;
    }

    EntityList list;
    std::vector<std::shared_ptr<Seen>> slots = std::vector<std::shared_ptr<Seen>>(4);
    std::unique_ptr<Level> level;
};

// ---- The step --------------------------------------------------------------------------------------------------

TEST_F(UnitTest, AcidWaterHurtsAtOnceThenEvery51Steps)
{
    level->harmfulFluid = true;
    struct Case {
        const char* label;
        std::function<void(Unit&)> setup;
        bool hurts;
    };
    const Case cases[] = {
        { "in acid", [](Unit&) {}, true },
        { "acid immune", [](Unit& u) { u.acidImmune = true; }, false },
        { "carried", [](Unit& u) { u.collidesWithEntities = false; }, false },
        { "out of the water", [](Unit& u) { u.touchingWater = false; }, false },
        { "no level", [](Unit& u) { u.setLevel(nullptr); }, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        auto unit = add(std::make_shared<TestUnit>());
        unit->hp = 100.f;
        unit->touchingWater = true;
        // Runs when the unit is already in the level and in the water, so a row can undo one
        // condition and leave the others as they are.
        c.setup(*unit);
        // No wait is pending on a new unit, so the first step costs 15. The next 50 steps are free
        // and the one after them hurts again: hp is 85 after step 1 and 70 after step 52.
        unit->Unit::step();
        EXPECT_EQ(unit->hp, c.hurts ? 85.f : 100.f);
        for (int i = 0; i < 50; ++i)
            unit->Unit::step();
        EXPECT_EQ(unit->hp, c.hurts ? 85.f : 100.f);
        unit->Unit::step();
        EXPECT_EQ(unit->hp, c.hurts ? 70.f : 100.f);
    }
    // The timer runs down out of the water too, so a unit that leaves and comes back soon is not hit at once.
    auto dipper = add(std::make_shared<TestUnit>());
    dipper->hp = 100.f;
    dipper->touchingWater = true;
    dipper->Unit::step();
    dipper->touchingWater = false;
    // 49 steps ashore and one back in the water make up the 50 free steps, and the step after that
    // hurts. If the timer stood still on land, hp would remain 85 at the end.
    for (int i = 0; i < 49; ++i)
        dipper->Unit::step();
    dipper->touchingWater = true;
    dipper->Unit::step();
    EXPECT_EQ(dipper->hp, 85.f);
    dipper->Unit::step();
    EXPECT_EQ(dipper->hp, 70.f);
}

TEST(UnitStepTest, StaggerFreezeResistanceAndGravity)
{
    auto unit = std::make_shared<TestUnit>();
    // A step drains 0.1, more than is left, so the meter must stop at 0 and not go below. The
    // cool-down of 2 likewise rests at 0 for the remaining steps.
    unit->staggerMeter = 0.05f;
    unit->staggerCooldown = 2;
    unit->freezeResistance = 1.15f;
    for (int i = 0; i < 23; ++i)
        unit->Unit::step();
    EXPECT_EQ(unit->staggerMeter, 0.f);
    EXPECT_EQ(unit->staggerCooldown, 0);
    EXPECT_GE(unit->freezeResistance, 1.f);
    // Freeze resistance sinks slowly: from 1.15 it is still at least 1 after 23 steps and falls
    // below 1 in the 24th.
    unit->Unit::step();
    EXPECT_LT(unit->freezeResistance, 1.f);

    unit->applyPhysics();
    EXPECT_FLOAT_EQ(unit->vy, 0.16f);
    unit->inWater = true;
    // In water the fall is limited: 1 + 0.16 becomes 0.8. Rising keeps its full value: -3 + 0.16 =
    // -2.84.
    unit->vy = 1.f;
    unit->applyPhysics();
    EXPECT_FLOAT_EQ(unit->vy, 0.8f);
    unit->vy = -3.f; // rising is not limited
    unit->applyPhysics();
    EXPECT_FLOAT_EQ(unit->vy, -2.84f);
}

TEST(UnitStepTest, FlungUnitHurtsEachVictimOncePer20Steps)
{
    struct Case {
        float speed;
        float hpLeft;
    };
    const Case cases[] = { { 3.5f, 88.f }, { 0.5f, 100.f } };
    for (const Case& c : cases) {
        auto thrown = std::make_shared<TestUnit>();
        auto victim = std::make_shared<TestUnit>();
        victim->hp = 100.f;
        thrown->vx = c.speed;
        // A throw of 45 steps leaves room for hits at 10 and 30; a third at 50 would come after
        // its end. Running on to 60 shows that none comes, and lets the test see the bookkeeping
        // emptied.
        thrown->flungTimer = 45;
        std::vector<int> hitSteps;
        for (int step = 1; step <= 60; ++step) {
            thrown->Unit::step();
            const float before = victim->hp;
            thrown->applyImpactDamage(victim);
            if (victim->hp != before)
                hitSteps.push_back(step);
        }
        EXPECT_EQ(victim->hp, c.hpLeft) << c.speed;
        if (c.speed > 1.f) {
            EXPECT_EQ(hitSteps, (std::vector<int> { 10, 30 }));
        }
        // Once the throw is over the bookkeeping starts afresh.
        EXPECT_EQ(thrown->flungSteps, 0);
        EXPECT_TRUE(thrown->impactVictims.empty());
    }
}

// ---- Sight -----------------------------------------------------------------------------------------------------

TEST_F(UnitTest, CanSeeTargetTable)
{
    // The row past the wall turns on the slope: the line from (24, 56) to (200, 72) is at about y
    // = 68 when it reaches x = 160, and the wall ends at 64, so it passes underneath. Straight
    // along y = 56 the wall is in the way.
    auto viewer = add(std::make_shared<TestUnit>(), 24.f, 56.f);
    struct Case {
        const char* label;
        float cx;
        float cy;
        // In tiles: 5 is 80 pixels, so from the viewer at x = 24 the last visible centre is x =
        // 104.
        int range;
        std::function<void(Seen&, Unit&)> setup;
        bool seen;
    };
    const auto none = [](Seen&, Unit&) {};
    const Case cases[] = {
        { "in the open at exactly the range", 104.f, 56.f, 5, none, true },
        { "one pixel beyond", 105.f, 56.f, 5, none, false },
        { "behind the wall", 200.f, 56.f, 20, none, false },
        { "past the wall below it", 200.f, 72.f, 20, none, true },
        { "dead", 104.f, 56.f, 5, [](Seen& t, Unit&) { t.dead = true; }, false },
        { "out of play", 104.f, 56.f, 5, [](Seen& t, Unit&) { t.outOfPlay = true; }, false },
        { "teleporting", 104.f, 56.f, 5, [](Seen& t, Unit&) { t.bits = Level::PLAYER_STATE_TELEPORTING; }, false },
        { "entering the level", 104.f, 56.f, 5, [](Seen& t, Unit&) { t.bits = 1u << 24; }, false },
        { "other state bits", 104.f, 56.f, 5, [](Seen& t, Unit&) { t.bits = Level::PLAYER_STATE_WRAITH; }, true },
        { "debug hidden", 104.f, 56.f, 5, [](Seen& t, Unit&) { t.debugHidden = true; }, false },
        { "swallowed", 104.f, 56.f, 5,
            [this](Seen& t, Unit&) {
                auto plant = add(std::make_shared<TestUnit>());
                t.swallowedBy = plant;
            },
            false },
        { "under stealth", 104.f, 56.f, 5,
            [](Seen& t, Unit&) {
                t.statusEffects.push_back(std::make_unique<StatusEffect>(nullptr, 30, 100, 1.f));
                t.statusEffects.back()->type = 30;
            },
            false },
        { "under stealth, seen through", 104.f, 56.f, 5,
            [](Seen& t, Unit& v) {
                t.statusEffects.push_back(std::make_unique<StatusEffect>(nullptr, 30, 100, 1.f));
                t.statusEffects.back()->type = 30;
                v.seesStealth = true;
            },
            true },
        { "stealth that has ended", 104.f, 56.f, 5,
            [](Seen& t, Unit&) {
                t.statusEffects.push_back(std::make_unique<StatusEffect>(nullptr, 30, 100, 1.f));
                t.statusEffects.back()->type = 30;
                t.statusEffects.back()->ended = true;
            },
            true },
        { "position not a number", NAN, 56.f, 20, none, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The viewer is shared by all rows, so the row that lets it see through stealth must not
        // affect the next.
        viewer->seesStealth = false;
        auto target = add(std::make_shared<Seen>(0), c.cx, c.cy);
        c.setup(*target, *viewer);
        // A centre that is not a number makes every ordering comparison false, so the last row
        // demands a real refusal and would catch a target let through by a failed too-far test.
        EXPECT_EQ(viewer->canSeeTarget(target, c.range), c.seen);
    }
    EXPECT_FALSE(viewer->canSeeTarget(nullptr, 20));
    // Any entity can be looked at; a plain one has no player state.
    auto crate = add(std::make_shared<TestEntity>(), 60.f, 56.f);
    EXPECT_TRUE(viewer->canSeeTarget(crate, 5));
}

TEST_F(UnitTest, NearestVisiblePlayerSkipsTheHiddenAndPrefersTheLowerSlot)
{
    auto viewer = add(std::make_shared<TestUnit>(), 100.f, 72.f);
    EXPECT_EQ(viewer->findNearestVisiblePlayer(), nullptr);
    // Both players are 40 pixels from the viewer. Slot 1 wins over slot 2 although slot 2 was
    // filled first.
    auto right = addPlayer(2, 140.f, 72.f);
    auto left = addPlayer(1, 60.f, 72.f);
    EXPECT_EQ(viewer->findNearestVisiblePlayer(), left);
    auto near = addPlayer(0, 110.f, 72.f);
    near->disconnected = true;
    EXPECT_EQ(viewer->findNearestVisiblePlayer(), left);
    near->disconnected = false;
    near->outOfPlay = true;
    EXPECT_EQ(viewer->findNearestVisiblePlayer(), left);
    near->outOfPlay = false;
    EXPECT_EQ(viewer->findNearestVisiblePlayer(), near);
    // Seen only within 20 tiles.
    auto far = addPlayer(3, 100.f + 20.f * 16.f + 1.f, 72.f);
    left->dead = right->dead = near->dead = true;
    EXPECT_EQ(viewer->findNearestVisiblePlayer(), nullptr);
    (void)far;

    // An engine with two slots is asked about those two only.
    slots.resize(2);
    left->dead = false;
    EXPECT_EQ(viewer->findNearestVisiblePlayer(), left);
    EXPECT_FALSE(logContains("Level::getPlayer"));
}

// ---- Links ------------------------------------------------------------------------------------------------------

TEST_F(UnitTest, TelepathicHoldIsRecordedOnBothSidesAndMisuseChangesNothing)
{
    auto owner = add(std::make_shared<TestUnit>(EntityType::BREAKABLE_WALL, 1));
    auto held = add(std::make_shared<TestUnit>());
    held->sway = 3.f;
    held->attachTelepathicallyTo(owner, sf::Vector2f(10.f, -20.f));
    EXPECT_EQ(owner->telepathicTargets, (std::vector<std::shared_ptr<Unit>> { held }));
    EXPECT_EQ(held->telepathicOwner.lock(), owner);
    EXPECT_EQ(held->holderTeam, 1);
    EXPECT_EQ(held->telepathicOffsetX, 10.f);
    EXPECT_EQ(held->telepathicOffsetY, -20.f);
    EXPECT_EQ(held->sway, 0.f);

    auto other = add(std::make_shared<TestUnit>());
    // A unit has one telepathic owner at a time: the second call logs the misuse and must not
    // enter the unit in the new owner's list.
    held->attachTelepathicallyTo(other, sf::Vector2f());
    EXPECT_TRUE(logContains("Unit::attachTelepathicallyTo(...): already attached!"));
    EXPECT_TRUE(other->telepathicTargets.empty());

    // A link found on the owner's side only.
    auto stray = add(std::make_shared<TestUnit>());
    other->telepathicTargets.push_back(stray);
    stray->attachTelepathicallyTo(other, sf::Vector2f());
    EXPECT_TRUE(logContains("already attached (according to source)!"));
    EXPECT_TRUE(stray->telepathicOwner.expired());

    // The owner's list lacks the held unit: nothing changes.
    owner->telepathicTargets.clear();
    // Detaching needs the link on both sides. With the owner's list emptied by hand it is refused
    // and the held side keeps its owner; once the entry is back, the same call clears both.
    held->detachTelepathically();
    EXPECT_TRUE(logContains("Unit::detachTelepathically(): could not find this in owner's target list!"));
    EXPECT_EQ(held->telepathicOwner.lock(), owner);
    owner->telepathicTargets.push_back(held);
    held->detachTelepathically();
    EXPECT_TRUE(owner->telepathicTargets.empty());
    EXPECT_TRUE(held->telepathicOwner.expired());
    held->detachTelepathically();
    EXPECT_TRUE(logContains("Unit::detachTelepathically(): already detached!"));
}

TEST(UnitLinksTest, FollowingTheTelepathicOwner)
{
    struct Case {
        float gap; // distance to the pull point along x
        float vx;
    };
    // The speed is the gap times 3 / 64, held at 3 at most: 32 gives 1.5, -16 gives -0.75, and 100
    // meets the limit. A gap of 0.1 counts as arrived and gives 0.
    const Case cases[] = { { 100.f, 3.f }, { 64.f, 3.f }, { 32.f, 1.5f }, { 0.1f, 0.f }, { -16.f, -0.75f } };
    for (const Case& c : cases) {
        auto owner = std::make_shared<TestUnit>();
        auto held = std::make_shared<TestUnit>();
        held->attachTelepathicallyTo(owner, sf::Vector2f(c.gap, 0.f));
        held->vy = 5.f;
        held->followTelepathicOwner();
        EXPECT_FLOAT_EQ(held->vx, c.vx) << c.gap;
        EXPECT_EQ(held->vy, 0.f);
        EXPECT_LE(std::abs(held->swaySpeed), 0.1f);
        EXPECT_EQ(held->sway, held->swaySpeed);
    }
    // Pulled down through a one-way platform it stands on.
    auto owner = std::make_shared<TestUnit>();
    auto held = std::make_shared<TestUnit>();
    held->attachTelepathicallyTo(owner, sf::Vector2f(0.f, 50.f));
    held->onGround = held->onPlatform = true;
    held->followTelepathicOwner();
    // The unit stands on the platform, so the pull downward shows as a direct move of 2 pixels in
    // y.
    EXPECT_EQ(held->y, 2.f);
    // Without a living owner nothing changes.
    owner.reset();
    held->vx = 7.f;
    held->followTelepathicOwner();
    EXPECT_EQ(held->vx, 7.f);
}

TEST_F(UnitTest, PotTargetsAreLinkedBothWays)
{
    auto ghost = add(std::make_shared<TestUnit>());
    auto pot = add(std::make_shared<TestUnit>());
    auto jar = add(std::make_shared<TestUnit>());
    pot->attachPotTargetTo(ghost);
    jar->attachPotTargetTo(ghost);
    pot->attachPotTargetTo(ghost);
    EXPECT_TRUE(logContains("Unit::attachPotTargetTo: this ("));
    EXPECT_EQ(ghost->potTargets, (std::vector<std::shared_ptr<Unit>> { pot, jar }));
    EXPECT_EQ(pot->potTargetOf, (std::vector<std::shared_ptr<Unit>> { ghost }));

    // Found on one side only: nothing changes.
    ghost->potTargets = { jar };
    pot->detachPotTarget(ghost);
    EXPECT_TRUE(logContains("Unit::detachPotTarget: could not find in owners list!"));
    EXPECT_EQ(pot->potTargetOf, (std::vector<std::shared_ptr<Unit>> { ghost }));
    pot->potTargetOf.clear();
    pot->detachPotTarget(ghost);
    EXPECT_TRUE(logContains("Unit::detachPotTarget: already detached from u!"));

    ghost->detachAllPotTargets();
    EXPECT_TRUE(ghost->potTargets.empty());
    EXPECT_TRUE(jar->potTargetOf.empty());
}

TEST_F(UnitTest, LeavingTheLevelBreaksEveryLink)
{
    auto unit = add(std::make_shared<TestUnit>());
    auto makeProbe = [&](std::vector<std::shared_ptr<Entity>>* l) {
        auto p = std::make_shared<LinkProbe>();
        p->list = l;
        if (l != nullptr)
            l->push_back(p);
        return p;
    };
    auto ice = makeProbe(&unit->iceBlocks);
    // A null entry must not stop the release of the others, and it must be gone afterwards with
    // the rest.
    unit->iceBlocks.push_back(nullptr);
    auto bolt = makeProbe(&unit->ownedProjectiles);
    auto orb = makeProbe(&unit->manaOrbs);
    auto plant = makeProbe(nullptr);
    unit->swallowedBy = plant;
    auto target = add(std::make_shared<TestUnit>());
    target->attachTelepathicallyTo(unit, sf::Vector2f());
    auto owner = add(std::make_shared<TestUnit>());
    unit->attachTelepathicallyTo(owner, sf::Vector2f());
    auto pot = add(std::make_shared<TestUnit>());
    pot->attachPotTargetTo(unit);
    auto ghost = add(std::make_shared<TestUnit>());
    unit->attachPotTargetTo(ghost);

    // The unit now has links in both directions: it holds target and is held by owner, has pot as
    // a target and is itself a target of ghost. Leaving the level must clear the far side too, or
    // the others would keep pointing to a unit that has left.
    unit->setLevel(nullptr);
    EXPECT_EQ(unit->level, nullptr);
    for (const auto& p : { ice, bolt, orb, plant })
        EXPECT_EQ(p->released, 1);
    EXPECT_TRUE(unit->iceBlocks.empty());
    EXPECT_TRUE(unit->ownedProjectiles.empty());
    EXPECT_TRUE(unit->manaOrbs.empty());
    EXPECT_TRUE(unit->telepathicTargets.empty());
    EXPECT_TRUE(target->telepathicOwner.expired());
    EXPECT_TRUE(unit->telepathicOwner.expired());
    EXPECT_TRUE(owner->telepathicTargets.empty());
    EXPECT_TRUE(unit->potTargets.empty());
    EXPECT_TRUE(pot->potTargetOf.empty());
    EXPECT_TRUE(unit->potTargetOf.empty());
    EXPECT_TRUE(ghost->potTargets.empty());

    // An intermission keeps its dead; other levels leave the mark alone.
    unit->fadesWhenDead = true;
    unit->setLevel(level.get());
    EXPECT_TRUE(unit->fadesWhenDead);
    level->isIntermission = true;
    unit->setLevel(level.get());
    EXPECT_FALSE(unit->fadesWhenDead);
}

TEST_F(UnitTest, PickedUpAndPutDownOutOfTheWall)
{
    auto carrier = addPlayer(0, 140.f, 56.f);
    auto crate = add(std::make_shared<TestUnit>());
    crate->setPickedUp(std::static_pointer_cast<Unit>(carrier));
    EXPECT_EQ(crate->depth, 6);
    EXPECT_FALSE(crate->collidesWithTiles);
    EXPECT_FALSE(crate->collidesWithEntities);
    EXPECT_EQ(crate->lastPickedUpBy.lock(), carrier);
    EXPECT_EQ(crate->holderTeam, 0);
    EXPECT_TRUE(crate->isHeld());

    // Put down inside the wall: nudged toward the carrier until its centre is free.
    centre(*crate, 168.f, 48.f);
    // An empty pointer means put down. The carrier is told through clearCarriedUnit and stays
    // recorded in lastPickedUpBy.
    crate->setPickedUp({});
    EXPECT_FALSE(level->isWorldPointSolid(crate->getCenterX(), crate->getCenterY()));
    EXPECT_GT(crate->getCenterX(), 140.f);
    EXPECT_LT(crate->getCenterX(), 160.f);
    EXPECT_EQ(carrier->carriedCleared, 1);
    EXPECT_EQ(crate->depth, 4);
    EXPECT_TRUE(crate->collidesWithTiles);
    EXPECT_TRUE(crate->collidesWithEntities);
    EXPECT_EQ(crate->lastPickedUpBy.lock(), carrier);

    // The pet dog keeps its depth.
    auto dog = add(std::make_shared<PetDog>(0.f, 0.f));
    dog->depth = 2;
    dog->setPickedUp(std::static_pointer_cast<Unit>(carrier));
    EXPECT_EQ(dog->depth, 2);

    // Without a level: an ERROR, and the unit stays where it is.
    auto loose = std::make_shared<TestUnit>();
    loose->setPickedUp(std::static_pointer_cast<Unit>(carrier));
    centre(*loose, 168.f, 48.f);
    loose->setPickedUp({});
    EXPECT_TRUE(logContains("Unit::setPickedUp: this unit doesn't have a level! this="));
    EXPECT_EQ(loose->getCenterX(), 168.f);
    // One for the crate and one for loose; the dog was not put down.
    EXPECT_EQ(carrier->carriedCleared, 2);
}

TEST(UnitLinksTest, HeldWeaponsAreReplacedAndExpiredOnesDropped)
{
    auto unit = std::make_shared<TestUnit>();
    auto first = std::make_shared<LinkProbe>();
    auto second = std::make_shared<LinkProbe>();
    // The two in the middle have no other owner, so they expire at the end of this statement, as
    // heldWeapons keeps weak pointers. updateHeldWeapons must drop them, keep the order of the
    // living ones and call resetScriptOrigin once on each of these.
    unit->heldWeapons = { first, std::make_shared<LinkProbe>(), std::make_shared<LinkProbe>(), second };
    unit->updateHeldWeapons();
    EXPECT_EQ(unit->heldWeapons.size(), 2u);
    EXPECT_EQ(unit->heldWeapons[0].lock(), first);
    EXPECT_EQ(unit->heldWeapons[1].lock(), second);
    EXPECT_EQ(first->resets, 1);
    EXPECT_EQ(second->resets, 1);

    EXPECT_EQ(unit->getHeadPosition(), sf::Vector2f(8.f, -16.f));
    unit->teleportTo(sf::Vector2f(100.f, 50.f));
    EXPECT_EQ(unit->getCenter(), sf::Vector2f(100.f, 50.f));
}

} // namespace
