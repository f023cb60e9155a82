// The spriggan as a floor runs it: made through the kind table, added to a real level with a real knight and the
// game's attack scripts, stepped by the entity pass and the level (targets, paths). Its stat block, the reaction delay
// a hit skips, backing away with arrows left (never as a champion, never off a ledge), the club once the quiver is
// empty, its arrows, arrow stacks picked up and dropped, a champion's conjured volleys and the replicated state.
#include "monsters/Spriggan.h"

#include "base/Random.h"
#include "combat/Projectile.h"
#include "combat/Weapon.h"
#include "items/Item.h"
#include "monsters/ManEatingPlant.h"
#include "monsters/CaveFloorTest.h"
#include "player/Player.h"
#include "resources/gfx/Sprite.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <set>
#include <string>
#include <vector>

namespace {

// The item type of an arrow stack, as place() takes it and getItemType() returns it.
constexpr std::int32_t ARROWS = 3;
// The floor's top in the hall.
constexpr float FLOOR = 80.f;

// Fixture for the spriggan's tests, with a hall of 26 by 6 tiles of 16 px whose floor top is
// FLOOR, 5 * 16 = 80.
class SprigganTest : public CaveFloorTest {
protected:
    void SetUp() override
    {
        CaveFloorTest::SetUp();
        // A fixed seed makes the random draws, such as the reaction delay and the moment of an
        // attack, repeat from run to run.
        seedRandom(7);
        makeLevel({
            "##########################",
            "#........................#",
            "#........................#",
            "#........................#",
            "#........................#",
            "##########################",
        });
    }
    std::shared_ptr<Spriggan> sprigganAt(float px, float py) { return spawn<Spriggan>(EntityType::SPRIGGAN, px, py); }
    // Standing on the floor and already pursuing the player.
    std::shared_ptr<Spriggan> alerted(float px, const std::shared_ptr<Player>& player, float floor = FLOOR)
    {
        // The floor's height can be given for levels other than the hall; it is the y of the
        // surface, from which the body's height is taken off.
        const auto spriggan = sprigganAt(px, floor - Spriggan::HEIGHT);
        passes(3);
        spriggan->target = player;
        // With no delay left and the aggression at its full value, the spriggan is in the state
        // that the reaction test reaches by waiting, so the tests built on this see it act at
        // once.
        spriggan->alertCounter = 0;
        spriggan->aggressionTimer = Spriggan::AGGRESSION_STEPS;
        return spriggan;
    }
    // Both flags are needed, since a spriggan that is only dead leaves its body lying. The pass
    // then lets the marks take effect before the next case begins.
    void remove(const std::shared_ptr<Spriggan>& spriggan)
    {
        spriggan->dead = true;
        spriggan->removeWhenDead = true;
        pass();
    }
    // The arrows in the level that are not yet in `known`; they are added to it.
    std::vector<std::shared_ptr<Entity>> newArrows(std::set<std::shared_ptr<Entity>>& known) const
    {
        std::vector<std::shared_ptr<Entity>> found;
        for (const auto& e : entities) {
            // insert() reports true only for an arrow not yet in the set, so each one is returned
            // once over repeated calls. The set holds shared pointers, so a counted arrow stays
            // allocated and a later one cannot turn up at the same address and be taken for it.
            // Dead arrows still in the level count too.
            const auto* p = dynamic_cast<const Projectile*>(e.get());
            if (p != nullptr && p->projectileType == Projectile::ARROW && known.insert(e).second)
                found.push_back(e);
        }
        return found;
    }
};

// ---- Stat block ----

TEST_F(SprigganTest, StatBlockFollowsPartyNewGamePlusAndChampion)
{
    struct Case {
        int players;
        bool newGamePlus;
        int champion;
        float hp;
        int clubMin;
        int clubMax;
        int fire;
        const char* palette;
    };
    // Each further player adds a quarter of the base: 15 * 1.75 = 26.25 for four, 45 * 1.25 =
    // 56.25 for two in new game plus. A champion starts from 80 in either game: 80 * 1.25 = 100
    // for two, 80 * 1.5 = 120 for three.
    const Case cases[] = {
        { 1, false, 0, 15.f, 1, 2, -2, "" },
        { 4, false, 0, 26.25f, 1, 2, -2, "" },
        { 2, true, 0, 56.25f, 3, 4, -1, "" },
        { 4, true, 0, 78.75f, 3, 5, -1, "" },
        { 2, false, 1, 100.f, 1, 2, -2, "champion" },
        // A champion only changes the hit points; new game plus keeps its club and fire.
        { 3, true, 1, 120.f, 3, 4, -1, "champion" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(
            testing::Message() << c.players << " players, ng+ " << c.newGamePlus << ", champion " << c.champion);
        // Set before the spawn and setChampion(), whose results are read without a step in
        // between.
        level->numPlayers = c.players;
        level->newGamePlus = c.newGamePlus;
        const auto spriggan = sprigganAt(40.f, 40.f);
        if (c.champion != 0)
            spriggan->setChampion(c.champion);
        EXPECT_FLOAT_EQ(spriggan->maxHp, c.hp);
        EXPECT_FLOAT_EQ(spriggan->hp, c.hp);
        EXPECT_EQ(spriggan->clubMin, c.clubMin);
        EXPECT_EQ(spriggan->clubMax, c.clubMax);
        EXPECT_EQ(spriggan->fireResistance, c.fire);
        EXPECT_EQ(spriggan->electricResistance, 1);
        EXPECT_FLOAT_EQ(spriggan->speed, 1.1f);
        EXPECT_EQ(spriggan->arrows, Spriggan::START_ARROWS);
        EXPECT_EQ(spriggan->experienceValue, 5);
        // The reaction delay is drawn at random, so only its range of 40 to 69 steps can be
        // checked.
        EXPECT_GE(spriggan->alertCounter, 40);
        EXPECT_LE(spriggan->alertCounter, 69);
        EXPECT_EQ(spriggan->getPaletteName(), c.palette);
        // Club and bow are weak pointers to entities of their own; both have to be alive once the
        // spriggan is in the level.
        ASSERT_TRUE(spriggan->club.lock() && spriggan->bow.lock()) << "armed in the level";
        remove(spriggan);
    }
}

// ---- Attention ----

TEST_F(SprigganTest, ASprigganThatSeesItsTargetWaitsItsReactionDelayOneThatIsHitMovesAtOnce)
{
    const auto player = addPlayer(300.f, FLOOR - 12.f);
    passes(5);
    for (const bool hit : { false, true }) {
        SCOPED_TRACE(hit ? "hit" : "only seen");
        const auto spriggan = sprigganAt(100.f, FLOOR - Spriggan::HEIGHT);
        passes(3);
        // Given by hand, so the wait that is measured starts at a known step.
        spriggan->target = player;
        // Read before the hit, because the hit does away with the wait.
        const int delay = spriggan->alertCounter;
        if (hit) {
            // One point leaves the spriggan alive; only the fact of being hit matters here.
            DamageInfo poke(1, static_cast<int>(DamageType::PHYSICAL), false, player, player);
            ASSERT_EQ(spriggan->hurt(poke), 1);
        }
        const float start = spriggan->x;
        int steps = 0;
        // aggressionTimer stays 0 until the spriggan takes up the pursuit, so the number of steps
        // in this loop is the length of its reaction.
        while (steps < 200 && spriggan->aggressionTimer == 0) {
            gameStep();
            ++steps;
            if (!hit && spriggan->aggressionTimer == 0) {
                ASSERT_FLOAT_EQ(spriggan->x, start) << "still while it takes the sight in, step " << steps;
            }
        }
        // A delay of 40 gives 41 steps: 40 to count it down and one more to begin the pursuit.
        // After a hit the first step already begins it.
        EXPECT_EQ(steps, hit ? 1 : delay + 1);
        EXPECT_EQ(spriggan->aggressionTimer, Spriggan::AGGRESSION_STEPS);
        gameSteps(10);
        // At a speed of 1.1 ten steps cover at most about 11 px, so 2 px is a modest bar that
        // leaves time to turn and get going.
        EXPECT_GT(std::fabs(spriggan->x - start), 2.f) << "then it moves";
        remove(spriggan);
    }
}

// ---- Backing away, the bow and the club ----

TEST_F(SprigganTest, WithArrowsLeftAPlainSprigganBacksAwayFromACloseTargetAChampionNever)
{
    const auto player = addPlayer(200.f, FLOOR - 12.f);
    passes(5);
    struct Case {
        const char* name;
        int champion;
        std::int32_t arrows;
        bool backs;
    };
    // Each of the last two rows changes one condition of the first, so both a plain spriggan and a
    // filled quiver are shown to be needed for backing away.
    const Case cases[] = {
        { "plain, with arrows", 0, 10, true },
        { "champion, with arrows", 1, 10, false },
        { "plain, quiver empty", 0, 0, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // 24 px to the right of the player, close enough that a spriggan with arrows wants more
        // room.
        const auto spriggan = alerted(player->x + 24.f, player);
        if (c.champion != 0)
            spriggan->setChampion(c.champion);
        spriggan->arrows = c.arrows;
        const float start = spriggan->x;
        bool backed = false;
        for (int i = 0; i < 5; ++i) {
            gameStep();
            // Remembered over the five steps, since the counter may have run out again by the last
            // one.
            backed = backed || spriggan->retreatCounter > 0;
        }
        EXPECT_EQ(backed, c.backs);
        if (c.backs) {
            // Retreat from a player on the left means a growing x. The counter alone would not
            // show that it really moved.
            EXPECT_GT(spriggan->x, start + 1.f) << "away from the player on its left";
        }
        remove(spriggan);
    }
}

// With no arrows the bow is out of the question, and the distance alone decides on the club. The
// gap is measured between the left edges: 10 px brings a swing, while 17.5 px, just over one tile,
// does not.
TEST_F(SprigganTest, AnEmptyQuiverTurnsTheSprigganToItsClubWithinSixteenPixels)
{
    const auto player = addPlayer(200.f, FLOOR - 12.f);
    passes(5);
    struct Case {
        const char* name;
        float gap;
        bool clubs;
    };
    for (const Case c : { Case { "at arm's length", 10.f, true }, Case { "just out of reach", 17.5f, false },
             Case { "further off", 40.f, false } }) {
        SCOPED_TRACE(c.name);
        const auto spriggan = alerted(player->x + c.gap, player);
        spriggan->arrows = 0;
        // A single step is enough, because an alerted spriggan has no delay left to wait out.
        gameStep();
        EXPECT_EQ(spriggan->isClubSwinging(), c.clubs);
        EXPECT_FALSE(spriggan->isBowSwinging()) << "no bow without arrows";
        if (c.clubs) {
            // The club asks for a recovery of 10 steps, against 35 for the bow in the next test.
            EXPECT_EQ(spriggan->attackRecovery, 10);
        }
        remove(spriggan);
    }
}

// Follows one shot from the decision to the arrow in the level: the bow is drawn, the aim is held,
// the arrow is loosed and a short pause comes after it.
TEST_F(SprigganTest, FromAFewTilesAwayItDrawsItsBowAimsAndLoosesOneArrowFromItsQuiver)
{
    const auto player = addPlayer(200.f, FLOOR - 12.f);
    passes(5);
    const auto spriggan = alerted(player->x + 64.f, player);
    std::set<std::shared_ptr<Entity>> known;
    // The result is dropped; the call only marks arrows already in the level as known, so that the
    // count at the end covers this shot alone.
    newArrows(known);
    int steps = 0;
    // The moment of the draw is left to chance, so the loop waits for it, up to 600 steps.
    while (steps < 600 && !spriggan->isBowSwinging()) {
        gameStep();
        ++steps;
    }
    ASSERT_TRUE(spriggan->isBowSwinging()) << "it draws its bow now and then";
    EXPECT_EQ(spriggan->attackRecovery, 35);
    EXPECT_TRUE(spriggan->facingLeft) << "towards the player";
    const float distance = std::fabs(spriggan->getCenterX() - player->getCenterX());
    EXPECT_GT(distance, 24.f) << "from range";
    // thinkDelay turns from 0 to 10 when the shot is over. The step count carries on from the
    // first loop, so at least 300 steps remain for aiming and loosing.
    while (steps < 900 && spriggan->thinkDelay == 0) {
        gameStep();
        ++steps;
    }
    EXPECT_EQ(spriggan->thinkDelay, 10) << "a pause once the arrow is away";
    EXPECT_GE(spriggan->aimCounter, Spriggan::AIM_STEPS);
    EXPECT_GT(spriggan->releaseCounter, Spriggan::RELEASE_STEPS);
    // The arrow leaves the quiver as it is loosed, one for each shot.
    EXPECT_EQ(spriggan->arrows, Spriggan::START_ARROWS - 1);
    // An arrow added during a step is found in the entity list only after the next one, hence one
    // more step before counting.
    gameStep();
    EXPECT_EQ(newArrows(known).size(), 1u);
}

// ---- Arrows ----

TEST_F(SprigganTest, ArrowStacksArePickedUpAndADeadSprigganDropsOneStackOfWhatItCarried)
{
    // The player stands about 200 px off and serves as the source of the killing blows further
    // down.
    const auto player = addPlayer(300.f, FLOOR - 12.f);
    passes(5);
    const auto spriggan = sprigganAt(100.f, FLOOR - Spriggan::HEIGHT);
    passes(3);
    // A stack of four laid within the spriggan's own box, so it needs no walk to reach it.
    const auto stack = place(ARROWS, spriggan->x, spriggan->y + 4.f, 4);
    passes(2);
    EXPECT_EQ(spriggan->arrows, Spriggan::START_ARROWS + 4);
    // The stack is used up whole; its four arrows are now in the quiver.
    EXPECT_TRUE(stack->dead);
    remove(spriggan);

    // A body with seven arrows drops one stack of between 1 and 7, one with a single arrow drops
    // exactly that one, and an empty quiver drops nothing, so its bounds of 0 are not reached.
    struct Case {
        std::int32_t arrows;
        int stacks;
        std::int32_t least;
        std::int32_t most;
    };
    for (const Case c : { Case { 7, 1, 1, 7 }, Case { 1, 1, 1, 1 }, Case { 0, 0, 0, 0 } }) {
        SCOPED_TRACE(c.arrows);
        const auto body = sprigganAt(60.f, FLOOR - Spriggan::HEIGHT);
        pass();
        body->arrows = c.arrows;
        // Everything in the level before the kill, including the stack dropped in the case before,
        // is noted so that only new stacks are counted.
        std::set<std::shared_ptr<Entity>> before;
        for (const auto& e : entities)
            before.insert(e);
        // 500 points are far more than a spriggan has in any row of the stat block.
        DamageInfo kill(500, static_cast<int>(DamageType::PHYSICAL), false, player, player);
        ASSERT_EQ(body->hurt(kill), 1);
        ASSERT_TRUE(body->dead);
        // Counted straight after hurt(), without a step: the stack is dropped by the killing blow
        // itself.
        int stacks = 0;
        for (const auto& e : entities) {
            if (before.count(e) != 0 || e->type != EntityType::ITEM || e->getItemType() != ARROWS)
                continue;
            ++stacks;
            const auto* item = dynamic_cast<const Item*>(e.get());
            EXPECT_GE(item->count, c.least);
            EXPECT_LE(item->count, c.most);
        }
        EXPECT_EQ(stacks, c.stacks);
        gameStep();
        // lock() gives null once a weapon is gone. One living weapon would make the condition
        // true, so this asks for both to be gone, while the body remains.
        EXPECT_FALSE(body->club.lock() || body->bow.lock()) << "the weapons go with it";
        EXPECT_EQ(std::count(entities.begin(), entities.end(), body), 1) << "the body stays";
    }
}

TEST_F(SprigganTest, AChampionConjuresTenArrowsPerCastOneEveryEightStepsThenWaitsAHundred)
{
    const auto player = addPlayer(200.f, FLOOR - 12.f);
    passes(5);
    // Enough hit points that the volleys cannot kill the target and so end the attack early.
    player->hp = player->maxHp = 100000.f;
    const auto spriggan = alerted(player->x + 64.f, player);
    spriggan->setChampion(1);
    int steps = 0;
    // The cast comes at a random moment, as the drawing of the bow does for a plain spriggan.
    while (steps < 600 && spriggan->castTimer == 0) {
        gameStep();
        ++steps;
    }
    // The step that decides on the cast already counts its first step.
    ASSERT_EQ(spriggan->castTimer, Spriggan::CAST_STEPS - 1) << "it casts in place of drawing its bow";
    EXPECT_FALSE(spriggan->isBowSwinging());

    std::set<std::shared_ptr<Entity>> known;
    // Marks the arrows already flying, so the volley is counted from nothing.
    newArrows(known);
    std::vector<int> volleySteps;
    // One step more than the rest of the cast: an arrow added in the last step is counted in the next.
    for (int step = 1; step <= Spriggan::CAST_STEPS; ++step) {
        gameStep();
        for (const auto& arrow : newArrows(known)) {
            // Keeps the step in which each arrow first shows up; the spacing is worked out from
            // these afterwards.
            volleySteps.push_back(step);
            EXPECT_LT(arrow->y, player->y) << "conjured above the player";
            EXPECT_EQ(arrow->team, spriggan->team);
        }
    }
    // Ten arrows at intervals of 8 steps: from the first to the last it takes 72 steps.
    EXPECT_EQ(volleySteps.size(), 10u);
    for (std::size_t i = 1; i < volleySteps.size(); ++i)
        EXPECT_EQ(volleySteps[i] - volleySteps[i - 1], 8);

    // The last step of the cast set the wait; a step has passed since.
    EXPECT_EQ(spriggan->castCooldown, Spriggan::CAST_COOLDOWN - 1);
    // Starts at 2 because one step of the wait is already over, and stops just short of its end.
    // Each step is checked, so a cast that began and ended within the wait could not slip through.
    for (int step = 2; step < Spriggan::CAST_COOLDOWN; ++step) {
        gameStep();
        ASSERT_EQ(spriggan->castTimer, 0) << "not again so soon, step " << step << " after the cast";
    }
    // Started afresh, so the second cast gets its own 600 steps.
    steps = 0;
    while (steps < 600 && spriggan->castTimer == 0) {
        gameStep();
        ++steps;
    }
    EXPECT_GT(spriggan->castTimer, 0) << "and again once the wait is over";
}

// ---- Held by a plant ----

TEST_F(SprigganTest, AChampionBittenByThePlantThatHoldsItTearsFreeAPlainOneStaysHeld)
{
    // Both kinds go through the same hold and the same bite. The only difference allowed is
    // whether the holder is still there afterwards.
    for (const int champion : { 0, 1 }) {
        SCOPED_TRACE(champion != 0 ? "champion" : "plain");
        const auto plant = spawn<ManEatingPlant>(EntityType::MANEATING_PLANT, 40.f, FLOOR - ManEatingPlant::SIZE);
        // The plant's head is an entity of its own, kept as a weak pointer; it is looked up after
        // this pass and must exist for the rest of the test.
        pass();
        const std::shared_ptr<ManEatingPlant> head = plant->head.lock();
        ASSERT_TRUE(head);
        const auto spriggan = sprigganAt(60.f, FLOOR - Spriggan::HEIGHT);
        pass();
        spriggan->setChampion(champion);
        // Attached directly, so the test does not depend on the plant reaching for its victim.
        head->attachToVictim(spriggan);
        ASSERT_EQ(ManEatingPlant::holderOf(*spriggan), head);
        // The head is named as the source of the bite: it is the holder's own hit that a champion
        // answers by tearing free.
        DamageInfo bite(1, static_cast<int>(DamageType::POISON), false, head, head);
        ASSERT_EQ(spriggan->hurt(bite), 1);
        EXPECT_EQ(ManEatingPlant::holderOf(*spriggan) == nullptr, champion != 0);
        if (champion != 0) {
            // Coming free also sets a speed of 1 px a step, which is downwards, since y grows that
            // way.
            EXPECT_FLOAT_EQ(spriggan->vy, 1.f);
        } else {
            // The plain spriggan is still held here, so the tie is undone before both sides are
            // taken out of the level.
            head->detachFromVictim();
        }
        remove(spriggan);
        // The head has its own flags and has to be removed along with the plant.
        plant->dead = head->dead = true;
        plant->removeWhenDead = head->removeWhenDead = true;
        pass();
    }
}

// ---- Ledges ----

TEST_F(SprigganTest, NeitherWanderingNorBackingAwayTakesASprigganOffALedge)
{
    // A ledge from x = 112 with its top at y = 48, a pit to its left and a wall at column 12 above it.
    makeLevel({
        "####################",
        "#...........#......#",
        "#...........#......#",
        "#......#############",
        "#......#############",
        "####################",
    });
    // Behind the wall, which spans x = 192 to 208, and standing on the same height: 36 + 12 = 48.
    const auto player = addPlayer(250.f, 36.f);
    passes(5);
    struct Case {
        const char* name;
        float playerX;
        bool seen;
        int steps;
    };
    // Two different ways to be driven left towards the pit: an idle walk with the target out of
    // sight, and a retreat from a player at x = 152 on the ledge itself.
    const Case cases[] = {
        { "wandering while the target is behind the wall", 250.f, false, 300 },
        { "backing away from a close target", 152.f, true, 120 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The player is moved before the spriggan is made, and the passes let him settle in the
        // new place.
        player->x = c.playerX;
        passes(2);
        // 12 px to the right of the edge at x = 112, so it gets there well within the steps given.
        const auto spriggan = sprigganAt(124.f, 48.f - Spriggan::HEIGHT);
        passes(3);
        spriggan->target = player;
        if (c.seen) {
            // The same state that alerted() sets up: no reaction delay left and the pursuit
            // already running.
            spriggan->alertCounter = 0;
            spriggan->aggressionTimer = Spriggan::AGGRESSION_STEPS;
        } else {
            // Bored, and setting off on a walk towards the pit.
            spriggan->alertCounter = 60;
            // Puts it in the middle of a walk with 100 steps to go, so it does not depend on
            // chance whether it heads for the edge.
            spriggan->wanderPhase = 2;
            spriggan->wanderTimer = 100;
            spriggan->facingLeft = true;
        }
        float leftmost = spriggan->x;
        for (int i = 0; i < c.steps; ++i) {
            gameStep();
            // Standing on the ledge its lower edge is at 48, with 1 px to spare for the check. The
            // floor of the pit lies at 80, so a fall is caught in its first steps.
            ASSERT_LT(spriggan->y + spriggan->height, 49.f) << "still on the ledge at step " << i;
            leftmost = std::min(leftmost, spriggan->x);
        }
        // Without this, a spriggan that merely stood still would pass as well. Less than 114 means
        // that it came within 2 px of the edge.
        EXPECT_LT(leftmost, 114.f) << "it did come to the edge";
        remove(spriggan);
    }
}

// ---- Replicated state ----

TEST_F(SprigganTest, AClientCopyShowsTheStateItReceives)
{
    const auto player = addPlayer(200.f, FLOOR - 12.f);
    passes(5);
    const auto spriggan = alerted(120.f, player);
    struct Case {
        const char* name;
        void (*set)(Spriggan&);
    };
    // The cases run in order on one spriggan, and some undo what the one before left: casting
    // first cancels the drawn bow, and death clears the cast.
    const Case cases[] = {
        { "standing", [](Spriggan&) {} },
        { "facing left with seven arrows",
            [](Spriggan& s) {
                s.facingLeft = true;
                s.arrows = 7;
            } },
        { "stunned", [](Spriggan& s) { s.stun(); } },
        { "drawing the bow", [](Spriggan& s) { s.decideAttack(); } },
        { "casting",
            [](Spriggan& s) {
                s.bow.lock()->cancelAttack();
                s.castTimer = 30;
            } },
        { "dead",
            [](Spriggan& s) {
                s.castTimer = 0;
                s.dead = true;
            } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.set(*spriggan);
        // The sprite is brought up to date before the state is taken, so the pictures compared at
        // the end belong to the same moment.
        spriggan->updateSprite();
        const EntityState state = spriggan->getEntityState();
        const auto copy = clientCopy<Spriggan>(EntityType::SPRIGGAN, state);
        EXPECT_EQ(copy->arrows, spriggan->arrows);
        EXPECT_EQ(copy->facingLeft, spriggan->facingLeft);
        // For the stun and the cast only whether they are running is compared, not the number of
        // steps left.
        EXPECT_EQ(copy->stunTimer > 0, spriggan->stunTimer > 0);
        EXPECT_EQ(copy->isBowSwinging(), spriggan->isBowSwinging());
        EXPECT_EQ(copy->castTimer > 0, spriggan->castTimer > 0);
        EXPECT_EQ(copy->dead, spriggan->dead);
        EXPECT_FLOAT_EQ(copy->hp, spriggan->hp);
        const EntityState again = copy->getEntityState();
        // The copy packs what it took in once more. Equal words show that unpacking and packing
        // agree, both for the flags and for the second word, which carries the bow's aim.
        EXPECT_EQ(again.flags, state.flags);
        EXPECT_EQ(again.flags2, state.flags2);
        copy->updateSprite();
        ASSERT_NE(copy->getCurrentSprite(), nullptr);
        // The two spriggans have sprites of their own, so the file names are compared.
        EXPECT_EQ(copy->getCurrentSprite()->getFileName(), spriggan->getCurrentSprite()->getFileName());
        copy->dead = true;
        copy->removeWhenDead = true;
    }
}

// Takes two proper states, one with the bow drawn and one without, spoils one field in each case
// and expects the copy to stay exactly as it was.
TEST_F(SprigganTest, AReceivedStateOutsideItsLayoutIsRefusedWhole)
{
    const auto player = addPlayer(200.f, FLOOR - 12.f);
    passes(5);
    const auto spriggan = alerted(60.f, player);
    spriggan->decideAttack();
    // The aim cases need a state with the bow drawn; without it they would be refused for a
    // different reason than the one named.
    ASSERT_TRUE(spriggan->isBowSwinging());
    // Taken while the bow is drawn, before cancelAttack() brings the spriggan back to standing for
    // the second state.
    const EntityState drawing = spriggan->getEntityState();
    spriggan->bow.lock()->cancelAttack();
    const EntityState standing = spriggan->getEntityState();
    struct Case {
        const char* name;
        const EntityState* from;
        std::uint32_t setFlags;
        std::uint32_t flags2;
        const char* log;
    };
    // The aim travels as the bits of a float in flags2, which is why NaN and infinity can arrive
    // at all. 540 is beyond the 180 degrees of a half turn; 10 would be a fine aim, but the
    // standing state has no drawn bow to go with it.
    const Case cases[] = {
        { "a flag bit the layout does not have", &standing, 1u << 12, 0u, "refused a state with unknown flags" },
        { "the top bit", &standing, 1u << 31, 0u, "refused a state with unknown flags" },
        { "an aim that is not a number", &drawing, 0u, std::bit_cast<std::uint32_t>(std::nanf("")),
            "refused a state with the bow's aim" },
        { "an endless aim", &drawing, 0u, std::bit_cast<std::uint32_t>(std::numeric_limits<float>::infinity()),
            "refused a state with the bow's aim" },
        { "an aim beyond a half turn", &drawing, 0u, std::bit_cast<std::uint32_t>(540.f),
            "refused a state with the bow's aim" },
        { "an aim without a drawn bow", &standing, 0u, std::bit_cast<std::uint32_t>(10.f),
            "refused a state with the bow's aim" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The copy starts from the standing state, so a bow that swings afterwards could only come
        // from the refused one.
        const auto copy = clientCopy<Spriggan>(EntityType::SPRIGGAN, standing);
        const float x = copy->x;
        EntityState bad = *c.from;
        bad.flags |= c.setFlags;
        // A zero in the table means that flags2 stays as the base state has it, as in the two flag
        // cases.
        if (c.flags2 != 0u)
            bad.flags2 = c.flags2;
        // Shifted by 40 px, so that a state applied in part before its refusal would show in x.
        bad.x = x + 40.f;
        copy->setEntityState(bad);
        EXPECT_TRUE(logContains(c.log));
        EXPECT_FLOAT_EQ(copy->x, x) << "nothing of it applied";
        EXPECT_FALSE(copy->isBowSwinging());
        copy->dead = true;
        copy->removeWhenDead = true;
    }
}

} // namespace
