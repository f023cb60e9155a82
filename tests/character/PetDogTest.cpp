// The ranger's dog on a floor: its owner's whistle, the throw, its revival, fighting a goblin (bites, lunges,
// chained lunges) and the states it refuses.
#include "character/PetDogWorld.h"

#include "combat/Weapon.h"

#include <gtest/gtest.h>

namespace {

// A lit hall 30 tiles wide; the floor's surface is the top of row 7.
const std::vector<std::string> HALL = {
    "##############################",
    "#............................#",
    "#............................#",
    "#............................#",
    "#............................#",
    "#............................#",
    "#............................#",
    "##############################",
};
// The top-left corner of a box of the given height standing on the hall's floor.
constexpr float FLOOR_Y = 7.f * 16.f;

class PetDogTest : public PetDogWorld {
protected:
    // A ranger in the hall with its dog landed beside it.
    std::shared_ptr<Player> rangerInHall(float px = 60.f)
    {
        build(HALL);
        std::shared_ptr<Player> player = ranger(px, FLOOR_Y - 12.f);
        land();
        return player;
    }
    // The dog fights the goblin once it has one.
    void fight()
    {
        EXPECT_TRUE(stepUntil(60, [this] { return dog->state == PetDog::STATE_COMBAT; })) << dog->describeState();
    }
};

// ---- Whistle ----

TEST_F(PetDogTest, ASecondWhistleEarlyInARecallMakesTheDogStayLaterOnesWaitForTheRecallToEnd)
{
    struct Case {
        const char* name;
        int gap; // steps between the two whistles
        std::int32_t state;
        std::int32_t recall;
    };
    const Case cases[] = {
        { "right away", 0, PetDog::STATE_STAY, 160 },
        { "within the first 60 steps", 59, PetDog::STATE_STAY, 101 },
        { "with 100 steps left: nothing", 60, PetDog::STATE_FOLLOW, 100 },
        { "with 1 step left: nothing", 159, PetDog::STATE_FOLLOW, 1 },
        { "after the recall: a new recall", 160, PetDog::STATE_FOLLOW, 160 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto player = rangerInHall();
        whistle(*player);
        EXPECT_EQ(dog->recallTimer, 160);
        gameSteps(c.gap);
        whistle(*player);
        EXPECT_EQ(dog->state, c.state);
        EXPECT_EQ(dog->recallTimer, c.recall);
    }
}

TEST_F(PetDogTest, ANewRecallEndsStayingAndFightingAndNoFightStartsUntilItRunsOut)
{
    // Staying: the dog stays put until a whistle after the recall calls it again.
    auto player = rangerInHall();
    whistle(*player);
    whistle(*player);
    ASSERT_EQ(dog->state, PetDog::STATE_STAY);
    gameSteps(200);
    EXPECT_EQ(dog->state, PetDog::STATE_STAY);
    whistle(*player);
    EXPECT_EQ(dog->state, PetDog::STATE_FOLLOW);

    // Fighting: the recall takes the dog out of the fight for as long as it runs.
    player = rangerInHall();
    dummy(120.f, FLOOR_Y - Goblin::HEIGHT);
    fight();
    whistle(*player);
    gameStep();
    EXPECT_EQ(dog->state, PetDog::STATE_FOLLOW);
    bool fought = false;
    for (int i = 0; i < 158; ++i) {
        gameStep();
        fought = fought || dog->state == PetDog::STATE_COMBAT;
    }
    EXPECT_FALSE(fought) << "no fight while the recall runs";
    EXPECT_TRUE(stepUntil(5, [this] { return dog->state == PetDog::STATE_COMBAT; })) << "the fight resumes after it";
}

// ---- Throw ----

TEST_F(PetDogTest, AThrownDogCannotBeHurtAndHitsAnEnemyOnceWithOrWithoutTheBouncePerk)
{
    for (const bool bouncy : { false, true }) {
        SCOPED_TRACE(bouncy ? "bouncy throw" : "plain throw");
        const auto player = rangerInHall(40.f);
        player->perks.petThrowBounce = bouncy;
        // The owner picks the dog up where it stands and throws it at a goblin in front.
        dog->teleportTo(player->getCenter());
        pass();
        player->heldDown = true;
        player->interact();
        player->heldDown = false;
        ASSERT_EQ(player->heldUnit, dog);
        gameStep();
        const auto goblin = dummy(player->x + 14.f, FLOOR_Y - Goblin::HEIGHT);
        player->facingLeft = false;
        player->meleePress();
        ASSERT_EQ(player->heldUnit, nullptr);
        EXPECT_FALSE(dog->isHeld()) << "the owner lets go";
        EXPECT_EQ(dog->state, PetDog::STATE_THROWN);
        EXPECT_EQ(dog->landingTimer, 20);
        EXPECT_EQ(dog->thrownTimer, 30);
        EXPECT_EQ(dog->bouncyThrow, bouncy);

        DamageInfo stab(50, static_cast<int>(DamageType::PHYSICAL), false, goblin, goblin);
        EXPECT_EQ(dog->hurt(stab), 0) << "a thrown dog cannot be hurt";
        EXPECT_FLOAT_EQ(dog->hp, 500.f);

        for (int i = 0; i < 200 && dog->state == PetDog::STATE_THROWN; ++i)
            gameStep();
        EXPECT_EQ(dog->state, PetDog::STATE_FOLLOW) << "it lands and follows again";
        // Twice the bite, once, however long the dog touches the goblin.
        EXPECT_FLOAT_EQ(goblin->hp, 1000.f - 12.f);
        EXPECT_EQ(soundCount("player/stick_hit1.wav"), 1);
    }
}

// ---- Death and revival ----

TEST_F(PetDogTest, ADeadDogIsRevivedOncePerFloorByItsOwnerHoldingDownOverItOrPickingItUp)
{
    for (const bool pickUp : { false, true }) {
        SCOPED_TRACE(pickUp ? "picked up" : "held down over");
        const auto player = rangerInHall();
        auto kill = [this] {
            DamageInfo blow(10000, static_cast<int>(DamageType::PURE), false, nullptr, nullptr);
            dog->hurt(blow);
            gameStep();
            ASSERT_TRUE(dog->dead);
            EXPECT_FLOAT_EQ(dog->hp, 0.f) << "never below zero";
        };
        auto tryRevive = [&] {
            dog->teleportTo(player->getCenter());
            if (pickUp) {
                pass();
                player->heldDown = true;
                player->interact();
                player->heldDown = false;
                if (player->heldUnit)
                    player->dropHeldUnit(0.f, 0.f);
            } else {
                player->heldDown = true;
                pass();
                player->heldDown = false;
            }
        };

        kill();
        tryRevive();
        EXPECT_EQ(dog->reviveCountdown, 60);
        EXPECT_EQ(soundCount("menu/confirm4.wav"), 1);
        gameSteps(59);
        EXPECT_TRUE(dog->dead) << "it rises after 60 steps";
        gameStep();
        EXPECT_FALSE(dog->dead);
        EXPECT_FLOAT_EQ(dog->hp, dog->maxHp);

        kill();
        tryRevive();
        EXPECT_EQ(dog->reviveCountdown, 0) << "once per floor";
        gameSteps(70);
        EXPECT_TRUE(dog->dead);

        // A new floor brings it back.
        player->setLevel(level.get());
        EXPECT_FALSE(dog->dead);
        EXPECT_EQ(dog->revivesThisFloor, 0);
    }
}

// ---- Fighting ----

TEST_F(PetDogTest, TheDogBitesAGoblinWithItsAttackPowerOnceAMinuteOfSteps)
{
    rangerInHall();
    const auto goblin = dummy(110.f, FLOOR_Y - Goblin::HEIGHT);
    fight();
    std::vector<int> bites; // the steps at which the goblin lost hit points
    float hp = goblin->hp;
    for (int i = 0; i < 300 && bites.size() < 2; ++i) {
        gameStep();
        if (goblin->hp < hp) {
            // The dog's attack power and the little the jaws add.
            EXPECT_GE(hp - goblin->hp, 6.f);
            EXPECT_LE(hp - goblin->hp, 8.f);
            bites.push_back(i);
        }
        hp = goblin->hp;
    }
    ASSERT_EQ(bites.size(), 2u) << dog->describeState();
    EXPECT_GE(bites[1] - bites[0], 60);
    EXPECT_EQ(dog->lastTarget, goblin);
}

TEST_F(PetDogTest, ALungeThatKeepsStrikingChainsIntoTheNextWithThePerk)
{
    // The goblin stands on a one-way shelf two tiles above the floor: a lunge at it flies on well past the hit.
    const std::vector<std::string> shelf = {
        "##############################",
        "#............................#",
        "#............................#",
        "#............................#",
        "#............................#",
        "#.........------.............#",
        "#............................#",
        "##############################",
    };
    struct Case {
        const char* name;
        bool onShelf;
        bool multi;
        int lunges; // lunges started in one series
    };
    const Case cases[] = {
        { "a goblin on the shelf, with the perk: chained", true, true, 2 },
        { "a goblin on the shelf, without it: one lunge", true, false, 1 },
        { "a goblin on the floor: the dog lands soon after the hit", false, true, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        build(c.onShelf ? shelf : HALL);
        // Under the shelf's left end, or far from the goblin on the floor.
        ranger(c.onShelf ? 150.f : 40.f, FLOOR_Y - 12.f);
        land();
        dog->ownerPerks.petLunge = true;
        dog->ownerPerks.petMultiLunge = c.multi;
        const float goblinY = c.onShelf ? 5.f * 16.f - Goblin::HEIGHT : FLOOR_Y - Goblin::HEIGHT;
        dummy(c.onShelf ? 190.f : 110.f, goblinY);
        fight();
        ASSERT_TRUE(stepUntil(100, [this] { return dog->lungeWeapon.lock() && dog->lungeWeapon.lock()->attacking; }));
        EXPECT_EQ(dog->lungesLeft, c.multi ? 2 : 0);
        gameSteps(120);
        EXPECT_EQ(soundCount("misc/dog_bark2.wav"), c.lunges) << dog->describeState();
    }
}

TEST_F(PetDogTest, TheLungeWindUpFollowsAgilityAndLastsAStepEvenFromTwentyDexterity)
{
    struct Case {
        float agility;
        std::int32_t windup;
    };
    for (const Case c : { Case { 1.f, 40 }, Case { 0.6f, 24 }, Case { 0.f, 1 }, Case { -0.25f, 1 } }) {
        SCOPED_TRACE(c.agility);
        rangerInHall();
        dog->ownerPerks.petLunge = true;
        dog->agilityFactor = c.agility;
        dummy(120.f, FLOOR_Y - Goblin::HEIGHT);
        fight();
        ASSERT_TRUE(stepUntil(20, [this] { return dog->lungeWindup > 0; }));
        EXPECT_EQ(dog->lungeWindup, c.windup);
        gameSteps(c.windup);
        EXPECT_EQ(soundCount("misc/dog_bark2.wav"), 1) << "the lunge starts when the wind-up ends";
        EXPECT_TRUE(dog->lungeWeapon.lock()->attacking);
    }
}

// ---- States ----

TEST_F(PetDogTest, SetStateRefusesTheSameStateAndLeavingAFightWhileALungeWindsUp)
{
    struct Case {
        std::int32_t from;
        std::int32_t windup;
        std::int32_t to;
        bool accepted;
        const char* error;
    };
    const Case cases[] = {
        { PetDog::STATE_FOLLOW, 0, PetDog::STATE_COMBAT, true, nullptr },
        { PetDog::STATE_STAY, 0, PetDog::STATE_STAY, false,
            "PetDog::setState Attempting to set state to already set state: 3" },
        { PetDog::STATE_COMBAT, 12, PetDog::STATE_FOLLOW, false,
            "PetDog::setState Attempted to swap states from STATE_COMBAT while preparing for a lunge." },
        { PetDog::STATE_COMBAT, 0, PetDog::STATE_FOLLOW, true, nullptr },
    };
    rangerInHall();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
        dog->state = c.from;
        dog->lungeWindup = c.windup;
        EXPECT_EQ(dog->setState(c.to), c.accepted);
        EXPECT_EQ(dog->state, c.accepted ? c.to : c.from);
        if (c.error != nullptr) {
            EXPECT_TRUE(logContains(c.error));
        }
    }
}

} // namespace
