// The upkeep the player's step does for the rest of the game: the contacts it forgets before the entity pass
// reports new ones, the position it records, skill cool-downs, stealth, the dead skeleton's wraith, wisps, the
// drop-through box and the poses it chooses. Every case runs the local game's entity pass over a real player.

#include "player/PlayerTestSupport.h"

#include "entity/EntityTestSupport.h"
#include "entity/StatusEffect.h"
#include "level/Level.h"
#include "level/Tile.h"
#include "monsters/Thief.h"
#include "objects/LoadSavePoint.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

namespace {

// Places a player among simple props and checks what each step clears, records, counts down or
// chooses. The props have empty steps and collision handlers where their real behaviour would get
// in the way, so the contacts seen come from the player's side. Tests that need entities to meet
// use play, while those about the player alone use run. Many tests let the player settle first and
// assert that starting state, since the later checks would prove nothing without it.
struct LootThief : Thief {
    LootThief()
        : Thief(0.f, 0.f, 12.f, 16.f)
    {
        carryingLoot = true;
    }
    void step() override { }
    void draw(sf::RenderTarget&) override { }
    void doCollision(const std::shared_ptr<Entity>&) override { }
    void initSprites() override { }
    void drawSilhouette(sf::RenderTarget&) override { }
};

// Its step, drawing and collision handling are empty, so it neither acts by itself nor reports the
// contact; touchingSavePoint has to be set elsewhere.
struct SavePoint : LoadSavePoint {
    SavePoint()
        : LoadSavePoint(0.f, 0.f)
    {
    }
    void step() override { }
    void draw(sf::RenderTarget&) override { }
    void doCollision(const std::shared_ptr<Entity>&) override { }
};

// A thing that stays where it is put and meets other entities, but pushes nobody.
template <class E> std::shared_ptr<Entity> prop(std::shared_ptr<E> made)
{
    // With tiles ignored, a test can put the thing at any x and y and find it there after the
    // pass. The type must derive from Entity, as the returned pointer is converted to one.
    made->collidesWithEntities = true;
    made->collidesWithTiles = false;
    made->solid = false;
    return made;
}

TEST(PlayerStepUpkeepTest, WhatThePlayerTouchesLastsOnlyWhileItTouchesIt)
{
    struct Case {
        const char* what;
        bool airborne; // a boulder is landed upon from the air; the rest are met standing
        float below; // how far below the player's top the thing's top lies
        // A factory rather than a finished object, so that the thing is created only when its case
        // runs.
        std::function<std::shared_ptr<Entity>()> make;
        // Turns a single reference or a list into a number, so that the same checks fit all cases:
        // 1 while touching, 0 after.
        std::function<std::size_t(const Player&)> count;
    };
    const std::vector<Case> cases = {
        { "an item in reach", false, -2.f, [] { return prop(std::make_shared<TestItem>()); },
            [](const Player& p) { return p.itemsInReach.size(); } },
        { "a fairy", false, -2.f, [] { return prop(std::make_shared<TestUnit>(EntityType::FAIRY)); },
            [](const Player& p) { return std::size_t(p.touchingFairy ? 1 : 0); } },
        { "a thief with loot", false, -2.f, [] { return prop(std::make_shared<LootThief>()); },
            [](const Player& p) { return std::size_t(p.touchingThief ? 1 : 0); } },
        { "a save point", false, -2.f, [] { return prop(std::make_shared<SavePoint>()); },
            [](const Player& p) { return std::size_t(p.touchingSavePoint ? 1 : 0); } },
        { "a haystack", true, -2.f, [] { return prop(std::make_shared<TestEntity>(EntityType::HAYSTACK)); },
            [](const Player& p) { return std::size_t(p.onHaystack ? 1 : 0); } },
        { "a boulder underfoot", true, 8.f,
            [] {
                auto boulder = std::make_shared<TestEntity>(EntityType::BOULDER);
                // Marks the boulder as resting, since its step is not relied on to bring it to the
                // ground.
                boulder->onGround = true;
                return prop(boulder);
            },
            [](const Player& p) { return p.bouldersUnderfoot.size(); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlayerWorld world({ "........", "........", "........", "........", "........", "########" });
        auto& player = world.addPlayer<TouchingPlayer>(40.f, c.airborne ? 4.f : 68.f);
        // Lets the player move once before the thing is placed, because the thing's position is
        // taken from the player's.
        world.play(1);
        auto thing = world.add(c.make());
        thing->x = player.x - 2.f;
        thing->y = player.y + c.below;
        // Three passes, so a list that is not emptied between them would hold 3 entries and not 1.
        world.play(3);
        // Met again in every pass, held once.
        EXPECT_EQ(c.count(player), 1u);
        // Out of reach at the far end of the map; a single step must be enough to forget the
        // contact.
        thing->x = 110.f;
        world.play(1);
        EXPECT_EQ(c.count(player), 0u);
    }
    // A dead player lying on an item does not pile it up either.
    PlayerWorld world({ "........", "........", "########" });
    auto& player = world.addPlayer<TouchingPlayer>(40.f, 20.f);
    world.play(2);
    player.dead = true;
    auto item = world.add(prop(std::make_shared<TestItem>()));
    item->x = player.x - 2.f;
    item->y = player.y - 2.f;
    // Five passes over the same item: without the clearing for dead players the list would grow to
    // 5.
    world.play(5);
    EXPECT_EQ(player.itemsInReach.size(), 1u);
}

TEST(PlayerStepUpkeepTest, OneHaystackDoesNotSoftenEveryLaterFall)
{
    PlayerWorld world({ "....", "....", "....", "....", "....", "....", "....", "....", "....", "....", "....", "....",
        "....", "####" });
    auto& player = world.addPlayer<TouchingPlayer>(20.f, 4.f);
    auto hay = world.add(prop(std::make_shared<TestEntity>(EntityType::HAYSTACK)));
    hay->x = 16.f;
    hay->y = 0.f;
    world.play(2);
    // Without this first contact the hard landing below would say nothing about a haystack being
    // forgotten.
    ASSERT_TRUE(player.onHaystack);
    hay->x = 48.f; // the fall goes on beside it
    // Enough steps to reach the floor of the shaft, which the next assertion confirms before the
    // damage is read.
    world.play(80);
    ASSERT_TRUE(player.onGround);
    // Lost health and a stun are the signs of a hard landing, so the earlier touch no longer
    // softens the fall.
    EXPECT_LT(player.hp, 100.f);
    EXPECT_TRUE(player.hasStatusEffect(STATUS_STUNNED));
}

TEST(PlayerStepUpkeepTest, TheBopComparesWithWhereThePlayerWasAStepAgo)
{
    // The player was made low down and is now high above a monster whose top lies above the spot it was made
    // at: falling onto it bops it.
    PlayerWorld world({ "........", "........", "........", "........", "........", "........", "########" });
    auto& player = world.addPlayer<TouchingPlayer>(40.f, 80.f);
    // Gives the player a step at its starting place, so that a position from low down is on record
    // before it is moved.
    world.play(1);
    player.x = 40.f;
    // Y grows downward. The player at 10 is above the monster's top at 40, but the place it was
    // made at, 80, is below it; comparing with that old place would refuse the bop.
    player.y = 10.f;
    player.vy = 2.f;
    auto monster = std::make_shared<TestMonster>();
    monster->x = 36.f;
    monster->y = 40.f;
    monster->solid = true;
    monster->collidesWithEntities = true;
    monster->collidesWithTiles = false;
    world.add(monster);
    int steps = 0;
    // Ends at the bop or after 30 steps, so a missed bop fails the check below and does not hang.
    while (!player.boppedUnit && steps < 30) {
        world.play(1);
        ++steps;
    }
    EXPECT_EQ(player.boppedUnit, monster);
    // A negative speed points upward: the bop throws the player back up.
    EXPECT_LT(player.vy, 0.f);
}

TEST(PlayerStepUpkeepTest, TheLastFivePositionsAreKeptForTheAfterImages)
{
    PlayerWorld world({ "........", "........", "........", "........", "........", "########" });
    auto& player = world.addPlayer(40.f, 0.f);
    std::vector<sf::Vector2f> seen;
    for (int i = 0; i < 8; ++i) {
        // Taken before the step, because the step records where the player stood when it began,
        // not where it ended.
        seen.emplace_back(player.x, player.y);
        world.run(1);
    }
    // Must hold before the loop indexes the five entries. Of the eight positions seen, entries 0
    // to 4 match numbers 3 to 7, oldest first.
    ASSERT_EQ(player.positionHistory.size(), 5u);
    for (std::size_t i = 0; i < 5; ++i)
        EXPECT_EQ(player.positionHistory[i], seen[3 + i]) << i;
    EXPECT_EQ(player.recordedPosition, seen.back());
}

TEST(PlayerStepUpkeepTest, SkillCoolDownsCountDownAndFlashWhenDoneEvenWhileDead)
{
    for (bool dead : { false, true }) {
        SCOPED_TRACE(dead ? "dead" : "alive");
        PlayerWorld world({ "....", "....", "####" });
        auto& player = world.addPlayer(20.f, 20.f);
        player.dead = dead;
        player.skills.push_back(std::make_unique<Skill>(4));
        player.skills.push_back(std::make_unique<Skill>(3));
        // The two skills finish at different times, so the flash can be tied to the first one
        // alone.
        player.skills[0]->cooldownLeft = 3;
        player.skills[1]->cooldownLeft = 10;
        world.run(2);
        EXPECT_EQ(player.skills[0]->cooldownLeft, 1);
        EXPECT_EQ(player.skillReadyFlash, 0);
        // The third step takes 3 to 0 and 10 to 7. The flash starts in this same step and still
        // reads its full 30.
        world.run(1);
        EXPECT_EQ(player.skills[0]->cooldownLeft, 0);
        EXPECT_EQ(player.skills[1]->cooldownLeft, 7);
        EXPECT_EQ(player.skillReadyFlash, 30);
        // A finished skill stays at 0 and does not start the flash again, or it would read 30 here
        // and not 29.
        world.run(1);
        EXPECT_EQ(player.skillReadyFlash, 29);
        EXPECT_EQ(player.skills[0]->cooldownLeft, 0);
    }
}

TEST(PlayerStepUpkeepTest, DrowningHitsDoNotCountAsTheBreathingCurse)
{
    PlayerWorld world({ "######", "#~~~~#", "#~~~~#", "#~~~~#", "######" });
    // Fills the level's water from the '~' tiles, so that the player is under water in a closed
    // tank.
    world.level->initWaterFromTiles();
    auto& player = world.addPlayer(24.f, 20.f);
    // Computes the stats first so that maxBreath is read from the same calculation as at the end.
    player.updateStats(false, false);
    const float maxBreath = player.maxBreath;
    // Plenty of health, so that the player lives through 60 steps of drowning.
    player.hp = player.maxHp = 1000.f;
    // Starts without breath, which spares the test the wait until it runs out.
    player.breath = 0.f;
    world.run(60);
    ASSERT_LT(player.hp, 1000.f); // drowning
    EXPECT_EQ(player.drowningCount, 0);
    // Recomputing gives a wrongly counted hit the chance to show up as a different breath limit.
    player.updateStats(false, false);
    EXPECT_FLOAT_EQ(player.maxBreath, maxBreath);
}

TEST(PlayerStepUpkeepTest, CrouchingWithTheShadowPerkEntersStealth)
{
    struct Case {
        int shadowLevel;
        // The exact number of steps with down held, counted from the first; the higher perk level
        // hides the player sooner.
        int stepsToStealth;
    };
    for (const Case c : { Case { 1, 115 }, Case { 2, 50 } }) {
        SCOPED_TRACE(c.shadowLevel);
        PlayerWorld world({ "........", "........", "########" });
        auto& player = world.addPlayer(40.f, 20.f);
        player.perks.stealthLevel = c.shadowLevel;
        // Falling is over before the count begins, so none of the counted steps is spent in the
        // air.
        world.run(3); // settled on the floor
        player.heldDown = true;
        int steps = 0;
        // The limit lies well above the expected 115, and a player that never hides ends with 300
        // and fails.
        while (!player.hasStatusEffect(STATUS_STEALTH) && steps < 300) {
            world.run(1);
            ++steps;
        }
        EXPECT_EQ(steps, c.stepsToStealth);
    }
    // Without the perk crouching never hides the player.
    PlayerWorld world({ "........", "........", "########" });
    auto& player = world.addPlayer(40.f, 20.f);
    world.run(3);
    player.heldDown = true;
    world.run(300);
    // Shows that the player really did crouch, so the missing stealth is due to the missing perk.
    EXPECT_TRUE(player.crouching);
    EXPECT_FALSE(player.hasStatusEffect(STATUS_STEALTH));
}

TEST(PlayerStepUpkeepTest, ACollapsedSkeletonLeftOutBecomesAWraithOnItsOwnClient)
{
    struct Case {
        const char* what;
        bool clientSide;
        bool intermission;
        int presses;
        bool wraith;
    };
    // Only the first case becomes a wraith. Each of the others differs from it in a single
    // condition, so each condition is shown to be needed.
    const Case cases[] = {
        { "a client's skeleton", true, false, 1, true },
        { "in the intermission", true, true, 1, false },
        { "a local game's skeleton", false, false, 1, false },
        { "no press yet", true, false, 0, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlayerWorld world({ "....", "....", "####" });
        world.level->isIntermission = c.intermission;
        auto& player = world.addPlayer(20.f, 20.f);
        player.isClientSide = c.clientSide;
        player.isSkeleton = true;
        player.dead = true;
        player.hp = 0.f;
        player.downedPressCount = c.presses;
        world.run(60);
        EXPECT_FALSE(player.isSpectatingWraith); // not before 60 steps out of play
        // The change has to come in one of these two steps, the 61st or the 62nd.
        world.run(2);
        EXPECT_EQ(player.isSpectatingWraith, c.wraith);
    }
}

TEST(PlayerStepUpkeepTest, WispFamiliarsCircleThePlayerEveryStep)
{
    PlayerWorld world({ "........", "........", "########" });
    auto& player = world.addPlayer(40.f, 20.f);
    auto wisp = std::make_shared<TestWisp>(1);
    // At angle 0 the whole radius lies along x, so the wisp belongs 20 to the right of the
    // player's centre and gets no height from the circle.
    wisp->orbitAngle = 0.f;
    wisp->orbitRadius = 20.f;
    player.wispFamiliars.push_back(wisp);
    // An empty entry must neither break the step nor stay in the list, which is why one familiar
    // is left at the end.
    player.wispFamiliars.push_back(nullptr);
    world.run(1);
    // Placed during the step, before the floor stopped the player's fall of this step.
    EXPECT_FLOAT_EQ(wisp->x, player.getCenterX() + 20.f - 4.f);
    // The tolerance leaves room for the fall of a single step, which the tile pass may take back
    // after the wisp is placed.
    EXPECT_NEAR(wisp->y, player.getCenterY() - 6.f, 0.2f);
    EXPECT_EQ(player.wispFamiliars.size(), 1u);
}

TEST(PlayerStepUpkeepTest, StandingOnGroundForgetsThePlatformDroppedThrough)
{
    PlayerWorld world({ "........", "........", "########" });
    auto& player = world.addPlayer(40.f, 0.f);
    const CollisionBox dropped(8.f, 10.f, 32.f, 8.f);
    // Set by hand, as if the player had just dropped through a platform; only the box's values are
    // followed here.
    player.dropThroughBox = dropped;
    world.run(2);
    // The box must be kept while the player is in the air, so this has to be true for the next
    // check to mean anything.
    ASSERT_FALSE(player.onGround);
    EXPECT_FLOAT_EQ(player.dropThroughBox.x, 8.f); // still falling through it
    world.run(40);
    ASSERT_TRUE(player.onGround);
    // Compared with a default box and not with fixed numbers, so the test holds whatever the
    // default values are.
    EXPECT_FLOAT_EQ(player.dropThroughBox.x, CollisionBox().x);
    EXPECT_FLOAT_EQ(player.dropThroughBox.width, CollisionBox().width);
}

TEST(PlayerStepUpkeepTest, AnIconOverTheHeadFadesInFromTheStepItAppears)
{
    // The tile under the player becomes an exit (as a gate opens one) and stops being one: a plain exit shows the
    // way-on icon, a locked branch entrance the lock. The icon counts from the step after it appears.
    const struct {
        std::int32_t exitKind;
        bool Player::*icon;
        // The icon that must stay off, so that an exit kind showing both icons would fail.
        bool Player::*other;
    } cases[] = {
        { Tile::EXIT_FLOOR, &Player::showTransitionIndicator, &Player::showLockIcon },
        { Tile::EXIT_BRANCH_MADE, &Player::showLockIcon, &Player::showTransitionIndicator },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.exitKind);
        PlayerWorld world({ "....", "....", "####" });
        auto& player = world.addPlayer(20.f, 20.f);
        world.run(5);
        EXPECT_EQ(player.overheadIndicatorCounter, 0);
        // Finds the tile under the player's centre, with tiles 16 units wide. It is kept as a
        // reference so that the changes below reach the level itself.
        Tile& under = *world.level->getTile(
            static_cast<int>(player.getCenterX() / 16.f), static_cast<int>(player.getCenterY() / 16.f));
        under.type = Tile::EXIT;
        under.exitKind = c.exitKind;
        world.run(1);
        EXPECT_TRUE(player.*c.icon);
        EXPECT_FALSE(player.*c.other);
        world.run(3);
        // The step that shows the icon adds nothing, and the three after it add 2 each: 0, 2, 4,
        // 6.
        EXPECT_EQ(player.overheadIndicatorCounter, 6);
        under.type = Tile::EMPTY;
        world.run(1);
        EXPECT_FALSE(player.*c.icon);
        // The icon goes out in the step before; the counter is read only after one more step, when
        // it must be back at zero.
        world.run(1);
        EXPECT_EQ(player.overheadIndicatorCounter, 0);
    }
}

TEST(PlayerStepUpkeepTest, TheHoldingPosesFollowTheLiftedUnit)
{
    PlayerWorld world({ "........", "........", "########" });
    auto& player = world.addPlayer(40.f, 20.f);
    // Brings the player to rest on the floor, so that the standing poses are the ones to choose
    // from.
    world.run(2);
    const auto goblin = world.addUnit(EntityType::GOBLIN);
    player.heldUnit = goblin;
    world.run(1);
    // Compares addresses: currentSprite points at one of the player's own sprites.
    EXPECT_EQ(player.currentSprite, &player.holdingStandSprite);
    // A carried fairy leaves the hands free.
    player.heldUnit.reset();
    // Uses carriedUnit, a separate field from heldUnit. The held goblin is let go first, or its
    // pose could hide the result.
    player.carriedUnit = world.addUnit(EntityType::FAIRY);
    world.run(1);
    EXPECT_EQ(player.currentSprite, &player.standSprite);
}

} // namespace
