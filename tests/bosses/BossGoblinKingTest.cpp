// The goblin king in a lit hall of the test's own with real knights, made through the kind table and stepped the
// way the engine steps a floor: its statistics for the party, its wake, its planner, the grab and throw, the dash
// that rebounds off a wall, the roar that calls goblins, the kill and its replicated state.
#include "support/BossFight.h"

#include "base/Random.h"
#include "bosses/BossGoblinKing.h"
#include "bosses/BossKit.h"
#include "entity/EntityState.h"
#include "entity/StatusEffect.h"
#include "level/Level.h"
#include "level/Tile.h"
#include "monsters/Goblin.h"
#include "player/Player.h"
#include "resources/gfx/Sprite.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using King = BossGoblinKing;

// Thirty tiles wide, eight high; the floor's top at y = 112.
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
// The hall has 8 rows of 16 px tiles, so its bottom row (index 7) begins at 7 * 16 = 112. Adding
// or removing a row of HALL moves the floor, and this number has to follow.
constexpr float FLOOR = 112.f;
// An entity's y is its top edge, so the king's height is taken off the floor to make it start with
// its feet on the ground.
constexpr float KING_Y = FLOOR - King::HEIGHT;

// Each test builds its world with hall(), then spawns the king, then adds knights placed from the
// king's centre. Many tests then overwrite the king's action queue or call its planner directly,
// so that one move is examined without waiting for the fight to bring it on.
class BossGoblinKingTest : public BossFightTest {
protected:
    void SetUp() override
    {
        BossFightTest::SetUp();
        // The planner chooses at random, so a fixed seed makes the counts of combos and roars
        // below the same on each run.
        seedRandom(71);
    }
    // Drops the previous world first, so a test can call this once for each row of a table.
    // Pointers to a king or knight from an earlier call no longer belong to the current level. The
    // party size and cycle are set here, before king() is called, because the king's statistics
    // are expected to be right as soon as it is spawned.
    void hall(int party = 1, bool secondCycle = false)
    {
        release();
        players.clear();
        makeLevel(HALL);
        level->numPlayers = party;
        level->newGamePlus = secondCycle;
        // The level pays into the fixture's own counters. hall() does not set them back to zero,
        // so a test that kills in several halls would see the sums add up.
        level->experience = &experience;
        level->gold = &gold;
        lightEverywhere(*level);
        sounds.clear();
        hearSounds(*level, sounds);
    }
    std::shared_ptr<King> king(float px) { return spawn<King>(EntityType::BOSS_GOBLIN, px, KING_Y); }
    // A knight standing on the floor with his centre `distance` (|dx| + |dy|) right of the king's centre.
    std::shared_ptr<Player> knightAt(const King& k, float distance)
    {
        const auto knight = addPlayer(0.f, 0.f);
        // The vertical gap is fixed by both standing on the floor, so it is worked out first and
        // the rest of the distance goes sideways. If the centres differ by 5 px in height, a
        // distance of 100 puts the knight's centre 95 px to the right. A distance smaller than the
        // gap would put him on the left.
        const float dy = std::fabs((FLOOR - knight->height / 2.f) - k.getCenterY());
        knight->x = k.getCenterX() + distance - dy - knight->width / 2.f;
        knight->y = FLOOR - knight->height;
        return knight;
    }
    // Steps until the king has a target (at most 60 steps).
    void stepUntilTargeted(const King& k)
    {
        for (int i = 0; i < 60 && !k.target; ++i)
            gameStep();
        // A fatal assertion in a helper leaves only the helper, so after a failure here the
        // calling test still runs on.
        ASSERT_TRUE(k.target) << "the king found its target";
    }
    bool engaged(const std::shared_ptr<King>& k) const { return engagedIn(*level, k); }

    int soundsOf(const std::string& name) const { return timesHeard(sounds, name); }
    bool inLevel(const std::shared_ptr<Entity>& entity) const
    {
        return std::find(entities.begin(), entities.end(), entity) != entities.end();
    }

    std::int32_t experience = 0;
    std::int32_t gold = 0;
    std::vector<std::string> sounds;
};

TEST_F(BossGoblinKingTest, ItsStatisticsScaleWithThePartyAndTheSecondCycle)
{
    struct Row {
        int party;
        bool secondCycle;
        float hp;
        int contactDamage;
        float speed;
    };
    // Each player beyond the first adds a quarter of the base health: 70 * 1.25 = 87.5 for two and
    // 70 * 1.75 = 122.5 for four. The second cycle triples that (122.5 * 3 = 367.5), doubles
    // contact damage and raises speed from 1.5 to 1.8. Contact damage is still 8 for two players
    // and 10 for four.
    const Row rows[] = {
        { 1, false, 70.f, 8, 1.5f },
        { 2, false, 87.5f, 8, 1.5f },
        { 4, false, 122.5f, 10, 1.5f },
        { 1, true, 210.f, 16, 1.8f },
        { 4, true, 367.5f, 20, 1.8f },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.party) + (row.secondCycle ? " players, second cycle" : " players"));
        hall(row.party, row.secondCycle);
        const auto k = king(200.f);
        ASSERT_TRUE(k);
        EXPECT_FLOAT_EQ(k->hp, row.hp);
        EXPECT_FLOAT_EQ(k->maxHp, row.hp);
        EXPECT_EQ(k->contactDamage, row.contactDamage);
        EXPECT_FLOAT_EQ(k->speed, row.speed);
        EXPECT_TRUE(k->isBoss);
        EXPECT_FALSE(k->removeWhenDead);
        EXPECT_FALSE(k->setChampion(1)) << "a boss is never a champion";
    }
}

TEST_F(BossGoblinKingTest, ItWakesForAKnightNearInSightOrForAKnightsHit)
{
    struct Row {
        const char* what;
        float distance;
        bool hit;
        bool wakes;
    };
    // The rows at 127 and 130 px close in on the waking distance from both sides. The last row
    // repeats 130 px with a hit, so only the hit can account for the waking.
    const Row rows[] = {
        { "a knight 100 px away", 100.f, false, true },
        { "a knight 127 px away", 127.f, false, true },
        { "a knight 130 px away", 130.f, false, false },
        { "a knight 130 px away who hits it", 130.f, true, true },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        hall();
        const auto k = king(200.f);
        const auto knight = knightAt(*k, row.distance);
        if (row.hit) {
            DamageInfo blow(1, static_cast<int>(DamageType::PHYSICAL), false, knight, nullptr);
            k->hurt(blow);
        }
        // The king must find a target in every row, even where it stays asleep: having a target
        // and being awake are separate states. The extra step after it gives the king a turn with
        // that target before its state is read.
        stepUntilTargeted(*k);
        gameStep();
        EXPECT_EQ(k->activated, row.wakes);
        EXPECT_EQ(engaged(k), row.wakes);
    }
}

TEST_F(BossGoblinKingTest, WithoutATargetItNeitherPatrolsNorActs)
{
    hall();
    const auto k = king(200.f);
    gameSteps(120);
    // The position is read only after 120 steps, so any movement while the king settles is not
    // mistaken for a patrol.
    const float settled = k->x;
    gameSteps(200);
    EXPECT_FALSE(k->target);
    EXPECT_NEAR(k->x, settled, 0.01f) << "no patrol";
    ASSERT_EQ(k->actions.size(), 2u) << "the two settling actions wait for a target";
    EXPECT_EQ(k->frontAction(), King::WAIT_LANDED);
    EXPECT_FALSE(k->activated);
}

TEST_F(BossGoblinKingTest, ThePlannerNeverChoosesTheGrabComboTwiceInARowAndHopsOnlyWhenClose)
{
    struct Row {
        float dx;
        King::GoblinKingAction grab;
    };
    // The choice turns at 64 px between the centres, sideways only. The tolerance of 0.3 below
    // keeps the close rows on their own side of it: 63.5 + 0.3 = 63.8 is still a hop, and 64.5 -
    // 0.3 = 64.2 is still a leap.
    for (const Row row :
        { Row { 40.f, King::HOP }, Row { 63.5f, King::HOP }, Row { 64.5f, King::LEAP }, Row { 100.f, King::LEAP } }) {
        SCOPED_TRACE(row.dx);
        hall();
        const auto k = king(200.f);
        // The king settles before the knight is placed, because his position is measured from the
        // king's centre and has to be right to a fraction of a pixel.
        gameSteps(120);
        const auto knight = addPlayer(0.f, 0.f);
        knight->x = k->getCenterX() + row.dx - knight->width / 2.f;
        knight->y = FLOOR - knight->height;
        stepUntilTargeted(*k);
        const float dx = std::fabs(knight->getCenterX() - k->getCenterX());
        ASSERT_NEAR(dx, row.dx, 0.3f);
        const King::GoblinKingAction grab = dx < 64.f ? King::HOP : King::LEAP;
        EXPECT_EQ(grab, row.grab);
        bool lastWasCombo = false;
        int combos = 0;
        for (int plan = 0; plan < 200; ++plan) {
            // The queue is emptied so that each plan is looked at alone. No game step runs between
            // plans, so the distance, and with it the expected grab, stays the same for all 200.
            k->actions.clear();
            k->planActions();
            // AIM marks the grab combo. The hop or leap is expected at index 4 of the queue, hence
            // the check for at least five actions before it is read.
            const bool combo = std::any_of(
                k->actions.begin(), k->actions.end(), [](const auto& pair) { return pair.first == King::AIM; });
            ASSERT_FALSE(combo && lastWasCombo) << "plan " << plan;
            if (combo) {
                ++combos;
                ASSERT_GE(k->actions.size(), 5u);
                EXPECT_EQ(k->actions[4].first, grab);
            }
            lastWasCombo = combo;
        }
        // As two combos never follow each other, 200 plans can hold at most 100 of them. More than
        // 40 shows that the ban on repeats does not make the combo rare.
        EXPECT_GT(combos, 40) << "the combo is still planned often";
    }
}

TEST_F(BossGoblinKingTest, WithFourGoblinsLeftOnlyTheSecondCycleRoarsForMore)
{
    for (const bool secondCycle : { false, true }) {
        SCOPED_TRACE(secondCycle ? "second cycle" : "first cycle");
        hall(1, secondCycle);
        const auto k = king(200.f);
        knightAt(*k, 100.f);
        stepUntilTargeted(*k);
        // Two roars call four goblins.
        for (int roar = 0; roar < 2; ++roar) {
            k->actions.assign({ { King::ROAR, 0 } });
            // A roar takes 101 steps, as the next test measures, so a limit of 110 lets it finish
            // and still ends the loop if it hangs.
            for (int i = 0; i < 110 && k->frontAction() == King::ROAR; ++i)
                gameStep();
        }
        ASSERT_EQ(k->goblins.size(), 4u);
        int roars = 0;
        for (int plan = 0; plan < 400; ++plan) {
            k->actions.clear();
            k->planActions();
            // Only a roar at the head of the plan is counted. Planning runs without game steps, so
            // the four goblins remain throughout the 400 plans.
            roars += k->frontAction() == King::ROAR ? 1 : 0;
        }
        if (secondCycle) {
            EXPECT_GT(roars, 0);
        } else {
            EXPECT_EQ(roars, 0);
        }
    }
}

TEST_F(BossGoblinKingTest, ARoarCallsTwoAlertGoblinsThatDropNoGoldAndFadeWhenTheyStray)
{
    hall();
    const auto k = king(200.f);
    const auto knight = knightAt(*k, 100.f);
    stepUntilTargeted(*k);
    k->actions.assign({ { King::ROAR, 0 } });
    int steps = 0;
    // The count starts with the step that begins the roar, so the frame checks at 20 and 60 and
    // the total of 101 are all measured from the same point.
    while (k->frontAction() == King::ROAR && steps < 200) {
        gameStep();
        ++steps;
        if (steps == 20) {
            EXPECT_EQ(k->currentSprite->getFrame(), 0) << "the roar's first frame";
        }
        if (steps == 60) {
            EXPECT_EQ(k->currentSprite->getFrame(), 1) << "its second frame, without the image at hand";
        }
    }
    EXPECT_EQ(steps, 101);
    EXPECT_FALSE(k->roaring);
    EXPECT_EQ(soundsOf("enemy/act1/goblin_king_roar1.wav"), 1);
    ASSERT_EQ(k->goblins.size(), 2u);
    for (const auto& goblin : k->goblins) {
        EXPECT_EQ(goblin->awareness, 0) << "alert";
        EXPECT_EQ(goblin->goldMin, 0);
        EXPECT_EQ(goblin->goldMax, 0);
        EXPECT_TRUE(goblin->fadesWhenDead) << "summoned";
        EXPECT_EQ(goblin->target, knight);
    }
}

TEST_F(BossGoblinKingTest, AGrabbedKnightIsHeldStunnedThenThrownAway)
{
    hall();
    const auto k = king(200.f);
    const auto knight = knightAt(*k, 40.f);
    stepUntilTargeted(*k);
    gameSteps(3);
    ASSERT_TRUE(k->activated);
    // The queue is written by hand to force a grab. WAIT_LANDED stands between the hop and the
    // throw, so the throw comes after the landing.
    k->actions.assign({ { King::FACE_TARGET, 0 }, { King::HOP, 0 }, { King::WAIT_LANDED, 0 }, { King::THROW, 0 } });
    int steps = 0;
    while (!k->getHeldPlayer() && steps < 60) {
        gameStep();
        ++steps;
    }
    ASSERT_EQ(k->getHeldPlayer(), knight) << "the hop grabbed the knight";
    gameStep();
    EXPECT_TRUE(knight->isGrabbed);
    EXPECT_TRUE(knight->hasStatusEffect(STATUS_STUNNED));
    // The step count carries on from the loop above, so 200 limits the grab and the wait for the
    // throw together.
    while (!k->throwing && steps < 200) {
        gameStep();
        ++steps;
    }
    ASSERT_TRUE(k->throwing);
    EXPECT_FALSE(k->grabArmed) << "the throw ends the grab";
    // The facing is kept from the start of the throw, since the flight is judged after the throw
    // has ended.
    const bool left = k->facingLeft;
    // The throw holds the knight over its head for 70 steps, lets go with a fling and ends 20 steps later.
    gameSteps(69);
    // The loop above stopped on the step that began the throw. After 69 more the knight is still
    // held, and the 70th releases him.
    EXPECT_EQ(k->getHeldPlayer(), knight);
    EXPECT_NEAR(knight->y, k->y - 10.f, 2.f) << "over the king's head";
    gameStep();
    EXPECT_FALSE(k->getHeldPlayer());
    EXPECT_FALSE(knight->isGrabbed);
    EXPECT_EQ(soundsOf("misc/throw.wav"), 1);
    // Measured on the step of release, so the distance checked below is what the fling alone
    // covers in the next 20 steps.
    const float from = knight->x;
    gameSteps(20);
    EXPECT_FALSE(k->throwing) << "the throw has ended";
    EXPECT_GT(left ? from - knight->x : knight->x - from, 20.f) << "the knight flew the way the king faced";
}

TEST_F(BossGoblinKingTest, AThrowWithNothingHeldEndsOnItsSecondStep)
{
    hall();
    const auto k = king(200.f);
    knightAt(*k, 100.f);
    stepUntilTargeted(*k);
    gameSteps(3);
    // The WAIT behind the throw gives the queue something to show once THROW is gone. An
    // empty-handed throw takes two steps, not the 90 of one that holds a knight.
    k->actions.assign({ { King::THROW, 0 }, { King::WAIT, 50 } });
    gameStep();
    EXPECT_TRUE(k->throwing);
    EXPECT_EQ(k->frontAction(), King::THROW);
    gameStep();
    EXPECT_FALSE(k->throwing) << "the throw is over";
    EXPECT_EQ(k->frontAction(), King::WAIT);
}

TEST_F(BossGoblinKingTest, ADashIntoAWallReboundsOnceRecoilsWithoutActingAndEnds)
{
    hall();
    // The king faces the right wall with the knight behind it.
    const auto k = king(330.f);
    const auto knight = addPlayer(230.f, FLOOR - 30.f);
    stepUntilTargeted(*k);
    DamageInfo blow(1, static_cast<int>(DamageType::PHYSICAL), false, knight, nullptr);
    k->hurt(blow);
    // The WAIT of 200 outlasts the 30 steps run after the recoil, so it is still in front when the
    // end of the dash is checked.
    k->actions.assign({ { King::DASH, 0 }, { King::WAIT, 200 } });
    // The facing is set by hand just before the first step, because the target stands to the left
    // and the dash has to run right, into the wall.
    k->facingLeft = false;
    int steps = 0;
    while (!k->dashBounced && steps < 200) {
        gameStep();
        ++steps;
    }
    ASSERT_TRUE(k->dashBounced);
    EXPECT_EQ(k->recoilTimer, King::RECOIL_STEPS);
    EXPECT_LT(k->vx, 0.f) << "thrown back from the wall";
    EXPECT_FALSE(k->facingLeft) << "still facing the wall it struck";
    EXPECT_EQ(soundsOf("enemy/act1/goblin_king_dash1.wav"), 1);
    // The timer was full on the step of the rebound, so one step fewer than RECOIL_STEPS stays
    // wholly within the recoil.
    for (int i = 0; i < King::RECOIL_STEPS - 1; ++i) {
        gameStep();
        ASSERT_EQ(k->frontAction(), King::DASH) << "no action runs while it recoils, step " << i;
        ASSERT_TRUE(k->dashing);
    }
    gameSteps(30);
    EXPECT_FALSE(k->dashing) << "the dash has ended";
    EXPECT_EQ(k->frontAction(), King::WAIT);
    EXPECT_EQ(soundsOf("enemy/act1/goblin_king_dash1.wav"), 1) << "it rebounded once";
}

TEST_F(BossGoblinKingTest, AKillGivesOneDeathOneKeyAndLeavesTheEngagedBosses)
{
    hall();
    const BossKillCount statistics("BossGoblin");
    const auto k = king(200.f);
    const auto knight = knightAt(*k, 100.f);
    stepUntilTargeted(*k);
    gameStep();
    ASSERT_TRUE(engaged(k));
    DamageInfo blow(500, static_cast<int>(DamageType::PHYSICAL), false, knight, nullptr);
    // The first blow of 500 far exceeds the 70 health of a king facing one player. hurt() returns
    // 1 for a hit that counts and 0 for one that does not.
    EXPECT_EQ(k->hurt(blow), 1);
    DamageInfo again(500, static_cast<int>(DamageType::PHYSICAL), false, knight, nullptr);
    EXPECT_EQ(k->hurt(again), 0) << "a dead king takes no more hits";
    gameSteps(60);
    EXPECT_TRUE(k->dead);
    EXPECT_EQ(statistics.kills(), 1);
    EXPECT_TRUE(level->bossKilled);
    // Equal to a single reward, which also shows that the second blow paid nothing more.
    EXPECT_EQ(experience, Monster::BOSS_EXPERIENCE);
    EXPECT_EQ(countOfType(EntityType::ITEM, boss::TREASURE_KEY), 1);
    EXPECT_FALSE(engaged(k));
    EXPECT_TRUE(inLevel(k)) << "its corpse stays";
    EXPECT_FALSE(k->collidesWithEntities);
    EXPECT_EQ(k->depth, 1);
}

} // namespace
