// The demon dog as the ruins run it: made through the kind table, stepped by the entity pass and the level with a
// real knight; its stat block, the 90-step crouch that ends in a leap (flattened at a target below it), the leap's
// bite, and its running about without a target.
#include "monsters/DemonDog.h"

#include "monsters/DemonFloorTest.h"
#include "player/Player.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

class DemonDogTest : public DemonFloorTest {
protected:
    std::shared_ptr<DemonDog> dogAt(float px, float py) { return spawn<DemonDog>(EntityType::DEMON_DOG, px, py); }
};

TEST_F(DemonDogTest, StatBlockFollowsThePartyAndNewGamePlus)
{
    makeFloor(hall());
    struct Case {
        int players;
        bool newGamePlus;
        float hp;
        float speed;
        int leapDamage;
    };
    // The figures fit a quarter more hp for each further player, 26 x 1.75 = 45.5 for four, and a
    // doubled base in new game plus, 52 x 1.5 = 78 for three. Leap damage fits a tenth more per
    // player, cut to a whole number: 5 x 1.3 = 6.5 gives 6. Speed changes with new game plus
    // alone, 1.23 x 1.5 = 1.845.
    const Case cases[] = {
        { 1, false, 26.f, 1.23f, 5 },
        { 4, false, 45.5f, 1.23f, 6 },
        { 1, true, 52.f, 1.845f, 10 },
        { 3, true, 78.f, 1.845f, 12 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.players << " players, ng+ " << c.newGamePlus);
        // Both settings go onto the level before the dog is made, because its stats are read
        // straight after the spawn with no step between.
        level->numPlayers = c.players;
        level->newGamePlus = c.newGamePlus;
        const auto dog = dogAt(60.f, FLOOR - 15.f);
        EXPECT_FLOAT_EQ(dog->hp, c.hp);
        EXPECT_FLOAT_EQ(dog->maxHp, c.hp);
        EXPECT_FLOAT_EQ(dog->speed, c.speed);
        EXPECT_EQ(dog->leapDamage, c.leapDamage);
        EXPECT_FALSE(dog->setChampion(1)) << "no champions";
        EXPECT_FALSE(dog->removeWhenDead) << "its body stays for its death";
        dog->dead = true;
        dog->removeWhenDead = true;
    }
}

// Each case: where the knight stands; the dog crouches once it runs at the knight, for 90 steps, then leaps.
TEST_F(DemonDogTest, ACrouchOf90StepsEndsInALeapFlattenedAtATargetBelow)
{
    // A ledge four tiles up on the left, the floor below it to the right.
    const std::vector<std::string> ledge = {
        "##############################",
        "#............................#",
        "#............................#",
        "#............................#",
        "##########...................#",
        "#............................#",
        "#............................#",
        "##############################",
    };
    struct Case {
        const char* name;
        const std::vector<std::string>* rows;
        float dogX, dogY, knightX;
        bool flattened;
    };
    // With tiles of 16, the ledge's top is at y = 64 and ends at x = 160, so the second knight, at
    // x = 200, stands on the floor 48 below the dog's.
    const Case cases[] = {
        { "a knight on its own floor: it leaps up at a point above it", &hall(), 100.f, FLOOR - 15.f, 170.f, false },
        { "a knight below its ledge: a low hop", &ledge, 80.f, 64.f - 15.f, 200.f, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        makeFloor(*c.rows);
        knightOn(c.knightX);
        const auto dog = dogAt(c.dogX, c.dogY);
        int crouchStart = -1;
        int leapStep = -1;
        float leapVy = 0.f;
        // The loop stops in the very step the leap begins, so the checks after it see the
        // solidity, the cooldown and the speed as the leap set them. The limit of 900 turns a dog
        // that never leaps into a failure instead of an endless loop.
        for (int i = 0; i < 900 && leapStep < 0; ++i) {
            gameStep();
            if (crouchStart < 0 && dog->crouchTimer > 0)
                crouchStart = i;
            if (dog->leaping) {
                leapStep = i;
                leapVy = dog->vy - dog->getGravity(); // the leap's speed before the step's gravity
            }
        }
        ASSERT_GE(crouchStart, 0) << "it crouched";
        ASSERT_GE(leapStep, 0) << "it leapt";
        // Both numbers are the steps in which a change was first seen, so the difference is one
        // less than the crouch's length: a crouch first seen in step 10 ends in a leap in step 99.
        EXPECT_EQ(leapStep - crouchStart, DemonDog::CROUCH_STEPS - 1) << "the crouch's first step counts";
        // Up is negative. The flattened leap has one exact speed, while the other depends on where
        // the target stands, so it is only required to be clearly steeper than the hop.
        if (c.flattened)
            EXPECT_NEAR(leapVy, -0.5f, 1e-4f);
        else
            EXPECT_LT(leapVy, -0.6f);
        EXPECT_FALSE(dog->solid) << "not solid while leaping";
        EXPECT_GE(dog->leapCooldown, 60);
        EXPECT_LE(dog->leapCooldown, 180);
        // Making the floor clears the recorded sounds, so this counts the present case alone.
        EXPECT_EQ(soundsPlayed("enemy/branch1/demon_dog_leap.wav"), 1);
    }
}

TEST_F(DemonDogTest, ItsLeapBitesTheKnightOnceAndPushesItUp)
{
    makeFloor(hall());
    const auto knight = knightOn(150.f);
    const auto dog = dogAt(100.f, FLOOR - 15.f);
    const float before = knight->hp;
    int bites = 0;
    bool pushedUp = false;
    for (int i = 0; i < 600 && bites == 0; ++i) {
        // The hp is read afresh before each step, which ties the loss to the step that caused it;
        // the flight and the push are then checked before another step can change them.
        const float hp = knight->hp;
        gameStep();
        if (knight->hp < hp) {
            ++bites;
            pushedUp = knight->vy < 0.f;
            EXPECT_TRUE(dog->leaping) << "it bites only in flight";
            EXPECT_EQ(dog->hitCooldowns.count(knight), 1u);
        }
    }
    // The loop ends at the first bite, so this proves only that there was one. That it is not
    // repeated is shown by the steps after it.
    ASSERT_EQ(bites, 1);
    EXPECT_LT(knight->hp, before);
    EXPECT_TRUE(pushedUp);
    // Within the next 30 steps the same knight is not bitten again.
    const float after = knight->hp;
    // Twenty-five steps stay inside the 30 during which the knight is spared, with a margin of
    // five.
    gameSteps(25);
    EXPECT_FLOAT_EQ(knight->hp, after);
}

TEST_F(DemonDogTest, WithoutATargetItNeverCrouchesAndTurnsBackAtLedges)
{
    // A platform ten tiles wide in the middle of an open room.
    const std::vector<std::string> shelf = {
        "##############################",
        "#............................#",
        "#............................#",
        "#............................#",
        "#.........##########.........#",
        "#............................#",
        "#............................#",
        "##############################",
    };
    makeFloor(shelf);
    // The shelf spans x = 160 to 320 with its top at y = 64, so the dog starts near the middle and
    // has room to run either way. No knight is added, which is what leaves it without a target.
    const auto dog = dogAt(230.f, 64.f - 15.f);
    int turnsOnTheShelf = 0;
    bool wasLeft = dog->facingLeft;
    for (int i = 0; i < 600; ++i) {
        gameStep();
        EXPECT_EQ(dog->crouchTimer, 0);
        // On the shelf the dog's y is about 49 and on the room's floor about 97, so turns made
        // after a fall do not count.
        const bool onShelf = dog->y < 64.f;
        // A turn in a step that touched a wall is left out, because the test is about turning back
        // at an edge.
        if (dog->facingLeft != wasLeft && onShelf && !dog->hitWallLeft && !dog->hitWallRight)
            ++turnsOnTheShelf;
        wasLeft = dog->facingLeft;
    }
    EXPECT_GE(turnsOnTheShelf, 2) << "it turned back at the ledges";
}

TEST_F(DemonDogTest, HoundsPassThroughHoundsAndCultistsAndArmoursThroughCultists)
{
    makeFloor(hall());
    const auto dog = dogAt(40.f, FLOOR - 15.f);
    const auto other = dogAt(80.f, FLOOR - 15.f);
    const auto cultist = spawn<Monster>(EntityType::CULTIST, 120.f, 40.f, { 1 });
    const auto armour = spawn<Monster>(EntityType::DEMON_ARMOR, 160.f, FLOOR - 15.f);
    const auto knight = knightOn(300.f);
    struct Case {
        std::shared_ptr<Entity> self;
        std::shared_ptr<Entity> other;
        bool ignored;
    };
    // The rule is asked directly, without moving anything, so where the creatures stand does not
    // matter. The dog and the armour are asked both ways round, since each answers with its own
    // method and neither may ignore the other.
    const Case cases[] = {
        { dog, other, true },
        { dog, cultist, true },
        { dog, armour, false },
        { dog, knight, false },
        { armour, cultist, true },
        { armour, dog, false },
        { armour, knight, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Entity::getEntityStringIdentifier(c.self->type) + " and "
            + Entity::getEntityStringIdentifier(c.other->type));
        EXPECT_EQ(c.self->ignoresCollisionWith(c.other), c.ignored);
    }
}

} // namespace
