// The melee and ranged attack controls of a real player with the game's attack file: choosing the weapon, the
// one-attack-per-request rule, the fist combo, the bow's ammunition, the reflected block and Berserk.
#include "items/EquipWorld.h"

#include "base/Random.h"
#include "entity/DamageInfo.h"
#include "entity/StatusEffect.h"
#include "progression/Stats.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <vector>

namespace {

// Item types passed to give(). ARROWS is also what the bow's weapon reports as its itemType once
// an arrow is nocked.
constexpr std::int32_t SWORD = 49;
constexpr std::int32_t SHORT_BOW = 93;
constexpr std::int32_t ARROWS = 3;

// Tests here drive the player through presses and world steps. Many call restart() for a clean
// start and set perks, flags and the random seed after it, so nothing carries over from the case
// before.
class PlayerAttackTest : public EquipWorldTest {
protected:
    void SetUp() override
    {
        EquipWorldTest::SetUp();
        // The counts are reached through static calls and so outlive a single test. The bow test
        // expects exactly one arrow shot, which needs a start from zero.
        Stats::reset();
        player->onGround = true;
    }
    void TearDown() override
    {
        Stats::reset();
        EquipWorldTest::TearDown();
    }
    // The swing under way comes to its end (the weapon's own steps are not what is tested here).
    void endSwing()
    {
        // swinging() reads both the player's flag and the weapon's, so both are cleared. The combo
        // list is left alone, which lets the next hit build on this one, unlike cancelAttack().
        // The weapon can be null, as after a bow attack without arrows.
        player->isAttacking = false;
        if (player->currentWeapon)
            player->currentWeapon->attacking = false;
    }
    bool swinging() const { return player->isAttacking && player->currentWeapon && player->currentWeapon->attacking; }
};

// The weapon is chosen at the press from three sources: the level's fists, a bone for an unarmed
// skeleton, or the equipped melee item. Only with the item is currentWeaponItem expected to be
// set.
TEST_F(PlayerAttackTest, MeleePressSwingsTheInventoryWeaponTheFistsOrASkeletonsBone)
{
    // Bare hands: the fist weapon of the level.
    player->meleePress();
    EXPECT_TRUE(player->meleeHeld);
    EXPECT_TRUE(swinging());
    EXPECT_EQ(player->currentWeapon, player->unarmedWeapon);
    EXPECT_EQ(player->currentWeaponItem, nullptr);

    // A skeleton without a weapon swings a bone.
    restart();
    player->isSkeleton = true;
    player->meleePress();
    ASSERT_NE(player->currentWeapon, nullptr);
    EXPECT_NE(player->currentWeapon, player->unarmedWeapon);
    EXPECT_EQ(player->currentWeapon->getAttackScriptName(), "player-swing");
    ASSERT_NE(player->currentWeapon->weaponProperties, nullptr);
    EXPECT_EQ(player->currentWeapon->weaponProperties->name, "bone-melee");
    EXPECT_TRUE(swinging());

    // The melee item's own weapon, made for the press.
    restart();
    const auto sword = give(SWORD);
    use(sword);
    player->meleePress();
    EXPECT_EQ(player->currentWeaponItem, sword);
    ASSERT_NE(player->currentWeapon, nullptr);
    EXPECT_EQ(player->currentWeapon->weaponProperties->name, "sword");
    EXPECT_TRUE(swinging());
}

TEST_F(PlayerAttackTest, APressWhileSwingingAndAnAttackOnTheNextStepDoNothing)
{
    player->meleePress();
    ASSERT_TRUE(swinging());
    const auto weapon = player->currentWeapon;
    const int frame = weapon->swingFrame;
    // Moved three frames on so that a restarted swing would show: a restart would put the frame
    // back, while an ignored press leaves it at frame + 3.
    weapon->swingFrame = frame + 3;
    player->meleePress();
    EXPECT_EQ(player->currentWeapon, weapon);
    EXPECT_EQ(weapon->swingFrame, frame + 3) << "the running swing is not restarted";

    // The swing ends; a press on the very next step is still refused, and it asks again, so the step after it
    // refuses too. Only after a step without any attack does a press swing.
    endSwing();
    world->run(1);
    player->meleePress();
    EXPECT_FALSE(swinging());
    world->run(1);
    player->meleePress();
    EXPECT_FALSE(swinging());
    // Two steps are needed here. The first directly follows the refused press and would be refused
    // as well; the second follows a step without a request, so its press swings.
    world->run(1);
    world->run(1);
    player->meleePress();
    EXPECT_TRUE(swinging());
}

// The expected bonuses fit two per counted place after the first: three different hits give 4, a
// repeat that counts one place less gives 2, and a single hit gives 0.
TEST_F(PlayerAttackTest, FistCombosAddTheirBonusToTheMaximumDamage)
{
    enum Direction { UP, DOWN, STAB };
    struct Case {
        const char* name;
        bool brawler;
        int pummel;
        std::vector<Direction> hits;
        int bonus; // the combo bonus of the last hit
    };
    const Case cases[] = {
        { "up, down, up: the repeat counts one place less", true, 0, { UP, DOWN, UP }, 2 },
        { "up, down, stab", true, 0, { UP, DOWN, STAB }, 4 },
        { "a pummel level counts every hit", false, 1, { STAB, STAB, STAB }, 4 },
        { "without Brawler every hit is a stab: no bonus", false, 0, { UP, DOWN, UP }, 0 },
        { "the first hit has no bonus", true, 0, { UP }, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The bonus goes to the maximum as half of it plus a random share of the rest.
        int lowest = INT_MAX;
        // Lowest and highest are gathered over 40 seeds because one swing shows just one random
        // value. A combo bonus of 4 lands between 2 and 4, and the seeds together must reach both
        // ends.
        int highest = INT_MIN;
        for (std::uint32_t seed = 1; seed <= 40; ++seed) {
            restart();
            player->onGround = true;
            player->perks.fistDirectionChange = c.brawler ? 1 : 0;
            player->perks.pummelLevel = c.pummel;
            // Seeded after restart(), so random draws made while the world is built cannot shift
            // the ones used by the hits.
            seedRandom(seed);
            for (const Direction hit : c.hits) {
                // The direction is taken from the held keys, so they are set before the press.
                // With neither held the hit is a stab.
                player->heldUp = hit == UP;
                player->heldDown = hit == DOWN;
                player->meleePress();
                ASSERT_TRUE(swinging());
                endSwing();
                // One step would leave the next press refused under the one-attack-per-request
                // rule; the second step frees it.
                world->run(2);
            }
            // Hits are recorded even when they earn no bonus, so the list is as long as the
            // sequence, repeats included.
            EXPECT_EQ(player->comboHashes.size(), c.hits.size());
            lowest = std::min(lowest, player->currentWeapon->bonusDamageMax);
            highest = std::max(highest, player->currentWeapon->bonusDamageMax);
        }
        EXPECT_EQ(lowest, c.bonus / 2);
        EXPECT_EQ(highest, c.bonus);
    }
}

TEST_F(PlayerAttackTest, TheComboIsForgottenWhenASwingIsCancelled)
{
    player->perks.fistDirectionChange = 1;
    player->meleePress();
    endSwing();
    world->run(2);
    // Up makes the second hit differ from the first, which was a stab. The swing is still running
    // when it is cancelled.
    player->heldUp = true;
    player->meleePress();
    ASSERT_EQ(player->comboHashes.size(), 2u);
    player->cancelAttack();
    EXPECT_TRUE(player->comboHashes.empty());
    EXPECT_TRUE(player->cancelledAttack);
    EXPECT_FALSE(player->currentWeapon->attacking);
}

TEST_F(PlayerAttackTest, ABowShootsOnlyWithArrowsAndCountsTheShot)
{
    const auto bow = give(SHORT_BOW);
    use(bow);
    ASSERT_EQ(inventory().getRangeWeaponItem(), bow);

    // No arrows: no weapon stays in the hand.
    player->rangeAttack();
    // The refused shot must also clear the weapon, which is why endSwing() and swinging() check
    // for null.
    EXPECT_EQ(player->currentWeapon, nullptr);
    EXPECT_FALSE(player->isAttacking);

    world->run(2);
    // Five arrows, so that one shot leaves four in the stack.
    const auto arrows = give(ARROWS, false, 5);
    player->rangeAttack();
    ASSERT_TRUE(swinging());
    EXPECT_EQ(player->currentWeaponItem, bow);
    EXPECT_EQ(player->rangedItem, bow);
    EXPECT_EQ(player->currentWeapon->itemType, ARROWS);
    ASSERT_NE(player->currentWeapon->currProjectile, nullptr) << "an arrow is nocked";

    // Letting go is what looses the arrow: the statistic, the stack and the recent shot timer are
    // all checked after it.
    player->stopAttack();
    EXPECT_EQ(Stats::getInteger("arrows_shot"), 1);
    EXPECT_EQ(arrows->count, 4);
    EXPECT_EQ(player->recentShotTimer, 60);

    // A melee swing let go is no shot.
    endSwing();
    world->run(2);
    player->meleePress();
    player->meleeRelease();
    EXPECT_EQ(Stats::getInteger("arrows_shot"), 1);
}

// The push has a length of 3.5 and points from the player to the attacker. At 20 pixels to the
// right it is 3.5 across, and the vertical speed becomes -1 as a lift. Straight above, the push is
// already -3.5 upward and stays so.
TEST_F(PlayerAttackTest, AReflectedBlockHurtsTheAttackerAtLeastOnceAndLiftsIt)
{
    struct Case {
        const char* name;
        int damage;
        float dx; // the attacker's offset from the player
        float dy;
        int expectedDamage;
        float expectedVx;
        float expectedVy;
    };
    const Case cases[] = {
        { "a level hit is lifted", 5, 20.f, 0.f, 5, 3.5f, -1.f },
        { "no damage still deals 1", 0, -20.f, 0.f, 1, -3.5f, -1.f },
        { "an attacker above is pushed straight up", 3, 0.f, -20.f, 3, 0.f, -3.5f },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        const auto attacker = world->addUnit(EntityType::GOBLIN);
        // Enough health to survive the largest case, so the loss can be read directly as 50 minus
        // the damage.
        attacker->hp = attacker->maxHp = 50.f;
        attacker->team = 1;
        // Placed by centres, so the sizes of the two units do not tilt the push; a dy of 0 is a
        // truly level hit.
        attacker->centerAt(player->getCenterX() + c.dx, player->getCenterY() + c.dy);
        const DamageInfo incoming(c.damage, static_cast<int>(DamageType::PHYSICAL), false, attacker, nullptr);
        player->onReflectBlock(attacker, incoming);
        EXPECT_FLOAT_EQ(attacker->hp, 50.f - static_cast<float>(c.expectedDamage));
        EXPECT_NEAR(attacker->vx, c.expectedVx, 1e-4f);
        EXPECT_NEAR(attacker->vy, c.expectedVy, 1e-4f);
    }
    // Without an attacker nothing happens.
    player->onReflectBlock(nullptr, DamageInfo());
}

// A plain start gives 900 steps at strength 5. From the perk, level 2 doubles the time of level 1
// from 300 to 600, and level 3 keeps 600 but doubles the strength from 2 to 4.
TEST_F(PlayerAttackTest, BerserkStartsOnlyWhenNeitherBerserkNorExhaustedRuns)
{
    struct Case {
        const char* name;
        int running; // status already running, -1 none
        bool endRunning; // the running effect has ended (it still fades in the list)
        bool fromPerk;
        int berserkLevel;
        bool starts;
        int duration;
        float strength;
    };
    const Case cases[] = {
        { "plain", -1, false, false, 0, true, 900, 5.f },
        { "the perk at level 1", -1, false, true, 1, true, 300, 2.f },
        { "the perk at level 2", -1, false, true, 2, true, 600, 2.f },
        { "the perk at level 3", -1, false, true, 3, true, 600, 4.f },
        { "not while exhausted", STATUS_EXHAUSTED, false, false, 0, false, 0, 0.f },
        { "not while berserk", STATUS_BERSERK, false, true, 3, false, 0, 0.f },
        { "an exhaustion that has ended does not count", STATUS_EXHAUSTED, true, false, 0, true, 900, 5.f },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        player->perks.berserkLevel = c.berserkLevel;
        // A nonzero count tells the two outcomes apart: a start sets it to 0, a refusal leaves the
        // 7.
        player->berserkHits = 7;
        if (c.running >= 0) {
            player->inflictStatusEffect(c.running, 200, 1.f, nullptr);
            // An ended effect can still be found in the list, so finding Exhausted there is not
            // enough to refuse; it must still be active.
            if (c.endRunning)
                player->getStatusEffect(c.running)->startOrEndEffect(false);
        }
        // Taken before the call so that one comparison covers both refusals: null stays null while
        // exhausted, and a running Berserk stays the same effect instead of being replaced.
        const StatusEffect* before = player->getStatusEffect(STATUS_BERSERK);
        player->goBerserk(c.fromPerk);
        const StatusEffect* berserk = player->getStatusEffect(STATUS_BERSERK);
        if (!c.starts) {
            EXPECT_EQ(berserk, before);
            EXPECT_EQ(player->berserkHits, 7u);
            continue;
        }
        ASSERT_NE(berserk, nullptr);
        EXPECT_EQ(berserk->duration, c.duration);
        EXPECT_FLOAT_EQ(berserk->level, c.strength);
        // Berserk from the perk carries the mark that spares the player the exhaustion; a plain
        // one does not.
        EXPECT_EQ(berserk->noExhaustion, c.fromPerk);
        EXPECT_EQ(player->berserkHits, 0u);
    }
}

// With a unit in hand the melee press becomes a throw, so no swing starts and the hand is empty
// afterwards.
TEST_F(PlayerAttackTest, ThrowingTheHeldUnitMarksTheThrowAndLetsGo)
{
    const auto held = world->addUnit(EntityType::GOBLIN);
    player->heldUnit = held;
    player->facingLeft = false;
    // Read before the press, because the throw itself moves the unit back before sending it
    // forward.
    const float startX = held->x;
    player->meleePress();
    EXPECT_EQ(player->heldUnit, nullptr);
    EXPECT_TRUE(player->throwLaunching);
    EXPECT_FALSE(player->isAttacking) << "a throw is no swing";
    // Thrown forward at 1 + STR / 4 (at least 1), from 5 pixels back.
    EXPECT_GE(held->vx, 1.f);
    // The unit inherits the player's vertical speed plus a small lift; negative is up.
    EXPECT_FLOAT_EQ(held->vy, player->vy - 0.5f);
    EXPECT_FLOAT_EQ(held->x, startX - 5.f);
}

// The spin is entered by a downward sword press in the air with the perk. Both perks are set
// because the spin turns into a plain pogo when it ends.
TEST_F(PlayerAttackTest, TheSwordSpinTurnsTheBodyAndEndsAsAPogoAfter25Steps)
{
    use(give(SWORD));
    player->perks.swordSpin = true;
    player->perks.pogoAttack = 1;
    player->onGround = false;
    // Lifted 40 pixels to match the cleared ground flag, with room below for a pogo.
    player->y -= 40.f;
    player->facingLeft = false;
    player->heldDown = true;
    player->heldRight = true;
    player->meleePress();
    ASSERT_TRUE(swinging());
    const auto weapon = player->currentWeapon;
    ASSERT_TRUE(weapon->isPogoSpin());
    EXPECT_FLOAT_EQ(player->airCharge, 0.68f);

    world->run(1);
    EXPECT_FLOAT_EQ(player->bodyRotation, 55.f) << "55 degrees on the first step";
    // The weapon's aim turns with the body, so the blade keeps its place relative to the player.
    EXPECT_FLOAT_EQ(weapon->aimAngle, 55.f);
    // One step has run already, so 23 more make 24, the last step on which the spin still holds.
    // The next brings the counter to 25, which ends it and sets the body upright.
    world->run(23);
    EXPECT_EQ(player->spinCounter, 24);
    EXPECT_TRUE(weapon->isPogoSpin());
    world->run(1);
    EXPECT_EQ(player->spinCounter, 25);
    EXPECT_FLOAT_EQ(player->bodyRotation, 0.f);
    EXPECT_FALSE(weapon->isPogoSpin());
    EXPECT_TRUE(weapon->isPogo()) << "the spin ends as a plain pogo";
    // The charge began at 0.68 and has filled to at least 1 by the time the spin is over.
    EXPECT_GE(player->airCharge, 1.f);
}

} // namespace
