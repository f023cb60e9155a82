// The behemoth as the game runs it: made by its kind line in a lit hall with real knights, with its two fists made
// by its own entering of the level; stepped by the entity pass and the level's step. Its statistics by party size,
// its wake, the attacks it chooses by the fists it has left, the slam's and the clap's hits, its death and key, and
// its copies on a client.

#include "support/BossFight.h"

#include "base/Random.h"
#include "bosses/BehemothHand.h"
#include "bosses/BossBehemoth.h"
#include "combat/SpellEntity.h"
#include "entity/EntityFactory.h"
#include "entity/EntityHandler.h"
#include "entity/bvhTree.h"
#include "level/Level.h"
#include "level/Tile.h"
#include "net/events/NetEvent.h"
#include "player/Player.h"
#include "resources/gfx/Sprite.h"
#include "support/NetworkCopy.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <vector>

namespace {

// Gives each case a seeded, lit hall plus helpers to make the boss, wake it and count what it put
// into the level. The tests drive the fight from outside: they land blows, run steps until a
// public field shows the moment wanted, then check the body, its fists and the level's entity
// list. Both counting helpers read the server's list, so in the client tests they say nothing
// about a client's copies.
class BossBehemothTest : public BossFightTest {
protected:
    void SetUp() override
    {
        BossFightTest::SetUp();
        // The seed is set before any hall or boss exists, so that the random sequence a case draws
        // on starts from the same point in each run. The step limits and attack counts below rely
        // on that.
        seedRandom(73);
        freshHall();
    }
    // A new lit hall with nobody in it (each case of a table fights in its own).
    void freshHall() { litHall(closedHall()); }
    // The behemoth made by its kind line with the top-left of its box at (px, py), added to the level.
    std::shared_ptr<BossBehemoth> behemoth(float px = 304.f, float py = 230.f)
    {
        return byKindLine<BossBehemoth>(EntityType::BOSS_BEHEMOTH, px, py);
    }
    // Woken by a blow and risen into the fight.
    void wakeAndRise(BossBehemoth& b, const std::shared_ptr<Player>& by)
    {
        // The ASSERT macros leave the enclosing function with a plain return, which is why this
        // helper has to be void. The blow does 1 damage, so nearly all of the body's health is
        // left for the test that follows.
        ASSERT_EQ(blow(b, by, 1), 1);
        // Being awake is not enough: the flag is set when the rise starts, while fadeCounter
        // reaches zero only at its end. Tests that need the boss to fight wait for both.
        ASSERT_TRUE(stepUntil([&] { return b.awake && b.fadeCounter == 0; }, 400));
    }
    // Empty slots in the list need no check of their own, because dynamic_cast turns a null
    // pointer into null and the condition then skips it. Spells already removed from the level are
    // not counted.
    int spellsOf(int spellType) const
    {
        int n = 0;
        for (const auto& e : entities)
            if (const auto* spell = dynamic_cast<const SpellEntity*>(e.get()); spell && spell->spellType == spellType)
                ++n;
        return n;
    }
    // Counts bursts of exactly this many particles, not particles in total. The static_cast relies
    // on the type check before it, and the chained conditions add 1 or 0 to the sum. Events leave
    // the level once sent, so the count has to be taken before the next step.
    int particleBursts(int count) const
    {
        int n = 0;
        for (const auto& e : entities)
            if (e && e->type == EntityType::NET_EVENT) {
                const auto& event = static_cast<const NetEvent&>(*e);
                n += event.kind == NetEvent::KIND_PARTICLES && event.particleKind == 28 && event.particleCount == count;
            }
        return n;
    }

    BossKillCount statistics { "BossBehemoth" };
};

TEST_F(BossBehemothTest, ItsStatisticsScaleWithThePartyTheSecondPassAndHardMode)
{
    struct Case {
        int players;
        bool secondPass;
        bool hard;
        float bodyHp;
        int squash;
        float fistHp;
        int fistDamage;
    };
    // Each player beyond the first adds a quarter to health and a tenth to damage. For four
    // players that gives 300 * 1.75 = 525 for the body, 50 * 1.75 = 87.5 for a fist and 30 * 1.3 =
    // 39 for the squash. The second pass changes the base values first: 600 * 1.75 = 1050. Hard
    // mode leaves the body and the damage as they are and replaces the fists' health with a fixed
    // 999999.
    const Case cases[] = {
        { 1, false, false, 300.f, 30, 50.f, 20 },
        { 2, false, false, 375.f, 33, 62.5f, 22 },
        { 4, false, false, 525.f, 39, 87.5f, 26 },
        { 1, true, false, 600.f, 100, 100.f, 40 },
        { 4, true, false, 1050.f, 130, 175.f, 52 },
        { 2, false, true, 375.f, 33, 999999.f, 22 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(partyTrace(c.players, c.secondPass, c.hard));
        // Party size, mode and pass belong to the hall, so it is rebuilt with them before the boss
        // is made; the statistics are then checked without a single step having run.
        litHall(closedHall(), c.hard, c.secondPass, c.players);
        const auto b = behemoth();
        ASSERT_TRUE(b);
        EXPECT_FLOAT_EQ(b->hp, c.bodyHp);
        EXPECT_FLOAT_EQ(b->maxHp, c.bodyHp);
        EXPECT_EQ(b->contactDamage, c.squash);
        EXPECT_FLOAT_EQ(b->staggerThreshold, 150.f) << "a level asks for its statistics again";
        EXPECT_FLOAT_EQ(b->staggerDecay, 0.25f);
        EXPECT_TRUE(b->isBoss);
        EXPECT_TRUE(b->charmImmune);
        EXPECT_FALSE(b->removeWhenDead);
        EXPECT_FALSE(b->setChampion(1));
        EXPECT_EQ(b->getPaletteName(), c.hard ? "red" : "");
        for (int i = 0; i < 2; ++i) {
            const auto& fist = b->getFist(i);
            ASSERT_TRUE(fist) << i;
            EXPECT_EQ(fist->level, level.get()) << "the body added its fists to the level";
            EXPECT_FLOAT_EQ(fist->hp, c.fistHp);
            EXPECT_EQ(fist->contactDamage, c.fistDamage);
            EXPECT_EQ(fist->invulnerable, c.hard) << "a hard-mode fist cannot be broken";
            EXPECT_FALSE(fist->isBoss);
            EXPECT_EQ(fist->getPaletteName(), c.hard ? "red" : "");
        }
        EXPECT_TRUE(b->getFist(0)->facingLeft) << "the first fist is the mirrored right hand";
        EXPECT_FALSE(b->getFist(1)->facingLeft);
        if (c.hard) {
            const auto k = knight(100.f);
            // A blow of 5000 could not empty 999999 health anyway, so the fist staying alive
            // proves little by itself. The returned 0 is what shows that the hit was refused.
            EXPECT_EQ(blow(*b->getFist(0), k, 5000), 0);
            EXPECT_FALSE(b->getFist(0)->dead);
        }
    }
}

TEST_F(BossBehemothTest, UnseenItWakesWhenAPlayerLingersNearOrAHitLandsThenRisesIntoView)
{
    struct Case {
        const char* what;
        float knightX;
        bool hit;
        int wokenWithin;
    };
    // A negative wokenWithin means that the boss must stay asleep. The same far position, 40, is
    // used with and without a blow, so the hit alone makes the difference between the last two
    // cases.
    const Case cases[] = {
        { "a knight lingering below", 330.f, false, 70 },
        { "a knight far off", 40.f, false, -1 },
        { "a blow from afar", 40.f, true, 2 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        freshHall();
        const auto b = behemoth();
        const auto k = knight(c.knightX);
        gameSteps(3);
        EXPECT_FALSE(b->awake);
        EXPECT_FLOAT_EQ(b->fadeFactor(), 0.f) << "unseen while it sleeps";
        if (c.hit) {
            ASSERT_EQ(blow(*b, k, 2), 1);
        }
        // The sleeping case is watched for 200 steps, well past the 70 in which a knight standing
        // near has to wake it, so that a merely slower wake would show up as a failure.
        const bool woke = stepUntil([&] { return b->awake; }, c.wokenWithin < 0 ? 200 : c.wokenWithin);
        EXPECT_EQ(woke, c.wokenWithin >= 0);
        EXPECT_EQ(engaged(b), woke);
        if (!woke)
            continue;
        const float top = b->y;
        gameSteps(60);
        // Smaller y is higher up. The two fade limits below catch the rise part-way after 60
        // steps, which rules out both a boss that appears at once and one that stays unseen.
        EXPECT_LT(b->y, top - 10.f) << "it rises as it wakes";
        EXPECT_GT(b->fadeFactor(), 0.2f);
        EXPECT_LT(b->fadeFactor(), 0.5f);
        EXPECT_TRUE(stepUntil([&] { return b->fadeFactor() == 1.f; }, 200)) << "fully seen at the end of the rise";
    }
}

// Which attacks it chooses, counted over a long fight, by the fists it has left.
TEST_F(BossBehemothTest, TheAttacksItChoosesFollowTheFistsItHasLeft)
{
    struct Case {
        const char* what;
        bool firstBroken;
        bool secondBroken;
    };
    const Case cases[] = {
        { "both fists", false, false },
        { "the first broken", true, false },
        { "the second broken", false, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        freshHall();
        const auto b = behemoth();
        const auto k = knight(330.f);
        wakeAndRise(*b, k);
        if (c.firstBroken) {
            // The fists are broken only after the rise. A fist has 50 health in a one-player hall,
            // so 1000 breaks it in one blow.
            ASSERT_EQ(blow(*b->getFist(0), k, 1000), 1);
        }
        if (c.secondBroken) {
            ASSERT_EQ(blow(*b->getFist(1), k, 1000), 1);
        }
        std::set<std::string> chosen;
        int choices = 0;
        bool idle = true;
        for (int i = 0; i < 6000 && choices < 24; ++i) {
            gameStep();
            const bool attacking = b->punchMask != 0 || b->slamMask != 0 || b->clapMask != 0;
            // An attack lasts many steps, so it is counted only on the step where the masks go
            // from all zero to something. Without the idle flag one long punch would use up all 24
            // choices.
            if (attacking && idle) {
                ++choices;
                chosen.insert("p" + std::to_string(b->punchMask) + "s" + std::to_string(b->slamMask) + "c"
                    + std::to_string(b->clapMask));
            }
            idle = !attacking;
        }
        ASSERT_GE(choices, 12) << "it keeps attacking";
        // Each mask holds bit 1 for the first fist and bit 2 for the second. So p1s2c0 is a punch
        // of the first beside a slam of the second, p3s0c0 a punch of both, and p0s0c3 the clap.
        // With one fist gone only the other's bit may appear, and never in the clap, which takes
        // both.
        const std::set<std::string> bothFists = { "p1s2c0", "p2s1c0", "p3s0c0", "p0s3c0", "p0s0c3" };
        const std::set<std::string> onlySecond = { "p2s0c0", "p0s2c0" };
        const std::set<std::string> onlyFirst = { "p1s0c0", "p0s1c0" };
        const std::set<std::string>& allowed = c.firstBroken ? onlySecond : c.secondBroken ? onlyFirst : bothFists;
        for (const std::string& attack : chosen)
            EXPECT_EQ(allowed.count(attack), 1u) << attack;
        if (c.firstBroken || c.secondBroken)
            EXPECT_EQ(chosen, allowed) << "a punch or a slam, one half each";
        else
            EXPECT_GE(chosen.size(), 4u);
    }
}

TEST_F(BossBehemothTest, WithBothFistsBrokenItSinksUntilTheyComeBackOrAStaggerBringsThemBackAtOnce)
{
    const auto b = behemoth();
    const auto k = knight(330.f);
    wakeAndRise(*b, k);
    // The fists are broken between attacks, so that the sinking is measured from rest and no
    // attack is cut short by the blows.
    ASSERT_TRUE(stepUntil([&] { return b->punchMask == 0 && b->slamMask == 0 && b->clapMask == 0; }, 600));
    ASSERT_EQ(blow(*b->getFist(0), k, 1000), 1);
    ASSERT_EQ(blow(*b->getFist(1), k, 1000), 1);
    const float before = b->anchor.y;
    int steps = 0;
    // The loop ends on the very step the first fist returns, so the second being whole right after
    // it shows that both come back together. The limit of 800 lies above the 700 allowed, which
    // lets a late return fail on the count instead of hanging the test.
    while (b->getFist(0)->dead && steps < 800) {
        gameStep();
        ++steps;
        ASSERT_EQ(b->punchMask | b->slamMask | b->clapMask, 0) << "nothing to fight with";
    }
    EXPECT_GT(b->anchor.y, before + 60.f) << "it sank";
    EXPECT_GE(steps, 600);
    EXPECT_LE(steps, 700);
    EXPECT_FALSE(b->getFist(1)->dead);
    EXPECT_FLOAT_EQ(b->getFist(0)->hp, b->getFist(0)->maxHp);

    // Broken again: a blow that staggers it brings them back the first step after the stagger.
    ASSERT_TRUE(stepUntil([&] { return b->punchMask == 0 && b->slamMask == 0 && b->clapMask == 0; }, 600));
    ASSERT_EQ(blow(*b->getFist(0), k, 1000), 1);
    ASSERT_EQ(blow(*b->getFist(1), k, 1000), 1);
    gameSteps(5);
    // One blow of 160 passes the stagger threshold of 150 by itself. The body survives it: of 300
    // health, 1 went in waking it, which leaves 139. The 40 steps allowed afterwards are far fewer
    // than the 600 or more that the fists take without a stagger.
    ASSERT_EQ(blow(*b, k, 160), 1);
    EXPECT_EQ(b->stunTimer, BossBehemoth::STUN_STEPS) << "a heavy blow staggers it";
    EXPECT_TRUE(stepUntil([&] { return !b->getFist(0)->dead; }, 40));
}

TEST_F(BossBehemothTest, AnAttackWhoseFistBreaksIsCalledOffForBothFistsInTheSameStep)
{
    const auto b = behemoth();
    const auto k = knight(330.f);
    wakeAndRise(*b, k);
    // A punch or slam of one fist beside the other's, or one of both.
    ASSERT_TRUE(stepUntil(
        [&] {
            // Waits for an attack that the first fist has already begun and in which the second
            // has a part. Claps do not qualify, since the first fist must be punching or slamming.
            // Breaking the second then shows that the healthy first fist is stopped as well.
            return (b->getFist(0)->punching || b->getFist(0)->slamming)
                && ((b->punchMask | b->slamMask | b->clapMask) & BossBehemoth::SECOND) != 0;
        },
        3000));
    ASSERT_EQ(blow(*b->getFist(1), k, 1000), 1);
    gameStep();
    EXPECT_EQ(b->punchMask | b->slamMask | b->clapMask, 0);
    for (int i = 0; i < 2; ++i) {
        EXPECT_FALSE(b->getFist(i)->isAttacking()) << i;
        EXPECT_FALSE(b->getFist(i)->landed) << i;
    }
}

// A slam hurts only what stands on the ground beneath the fist: twice its punch, once for the whole slam. The fist is
// one the kind table makes on its own, dropped the way the body starts a slam.
TEST_F(BossBehemothTest, ASlamCrushesOnlyWhatStandsBelowItOncePerSlam)
{
    struct Case {
        const char* what;
        float knightX;
        float knightY;
        bool crushed;
    };
    const Case cases[] = {
        { "standing on the floor below", 300.f, HALL_FLOOR_Y - 12.f, true },
        { "falling through the air below", 300.f, 200.f, false },
        { "standing a step beside", 330.f, HALL_FLOOR_Y - 12.f, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        freshHall();
        const auto k = knight(c.knightX);
        // The height is set after the knight is made, so the second case starts him in mid-air at
        // 200, below the fist but off the ground. He is in the fist's path there, and only the
        // lack of ground under him spares him.
        k->y = c.knightY;
        EntityFactory::Making making;
        making.x = 288.f;
        making.y = 134.f;
        making.level = level.get();
        std::shared_ptr<Entity> made = EntityFactory::getKind(EntityType::BEHEMOTH_HAND).make(making);
        level->addEntity(made);
        auto fist = std::dynamic_pointer_cast<BehemothHand>(made);
        ASSERT_TRUE(fist);
        fist->fade = 1.f;
        // These lines put the fist into the state a slam begins with: a goal 200 px straight
        // below, a facing that points down, a full timer and an empty hit set. A knight left over
        // in the hit set would be passed over as already crushed.
        fist->goal = fist->getCenter() + sf::Vector2f(0.f, 200.f);
        fist->facing = sf::Vector2f(0.f, 1.f);
        fist->slamTimer = BehemothHand::SLAM_STEPS;
        fist->hitSet.clear();
        fist->slamming = true;
        const float hp = k->hp;
        float firstDrop = 0.f;
        // The loop stops on the landing step, so what the shock waves do as they run on afterwards
        // is not taken for the fist's own damage. Only the first loss of health is kept.
        for (int i = 0; i < 40 && !fist->landed; ++i) {
            gameStep();
            if (firstDrop == 0.f && k->hp < hp)
                firstDrop = hp - k->hp;
        }
        ASSERT_TRUE(fist->landed) << "it lands on the floor";
        EXPECT_NEAR(fist->y + fist->height, HALL_FLOOR_Y, 0.5f);
        EXPECT_EQ(spellsOf(SpellEntity::SHOCKWAVE), 2) << "two shock waves run from the landing";
        if (c.crushed) {
            // The fist's damage is 20 for one player and a slam doubles it to 40; the limits 32
            // and 48 allow a fifth either way.
            EXPECT_GE(firstDrop, 32.f);
            EXPECT_LE(firstDrop, 48.f);
            EXPECT_EQ(fist->hitSet.count(k), 1u);
            EXPECT_TRUE(fist->ignoresCollisionWith(k)) << "not crushed twice by one slam";
        } else {
            EXPECT_EQ(firstDrop, 0.f) << "the fist does not hurt it";
        }
    }
}

TEST_F(BossBehemothTest, TheClapSquashesOnceAPlayerCaughtBetweenBothFistsAndThrowsLightningUp)
{
    const auto b = behemoth();
    const auto k = knight(330.f);
    wakeAndRise(*b, k);
    // The clap is one of five attacks chosen at random, hence the long limit. The mask is set when
    // the clap is chosen, while the fists' own clapping flag may follow later, so the two are
    // waited for separately.
    ASSERT_TRUE(stepUntil([&] { return b->clapMask == BossBehemoth::BOTH; }, 8000)) << "a clap comes in time";
    BehemothHand& first = *b->getFist(0);
    BehemothHand& second = *b->getFist(1);
    ASSERT_TRUE(stepUntil([&] { return first.clapping; }, 400));
    int squashes = 0;
    for (int i = 0; i < 200 && !first.clapLanded; ++i) {
        const float hp = k->hp;
        gameStep();
        // Counts the steps in which the knight lost health, comparing before and after each step.
        // A squash repeated on later steps would push the count past one.
        squashes += k->hp < hp ? 1 : 0;
    }
    ASSERT_TRUE(first.clapLanded) << "the fists meet";
    EXPECT_TRUE(second.clapLanded);
    // Both hit sets hold the knight although he lost health only once: whichever fist strikes, the
    // hit is entered for both, which keeps the other from squashing him again.
    EXPECT_EQ(first.hitSet.count(k), 1u) << "the knight stood between them";
    EXPECT_EQ(second.hitSet.count(k), 1u);
    EXPECT_EQ(squashes, 1) << "squashed once";
    EXPECT_EQ(spellsOf(SpellEntity::BALL_LIGHTNING), 4);
    for (const auto& e : entities) {
        const auto* ball = dynamic_cast<const SpellEntity*>(e.get());
        if (ball != nullptr && ball->spellType == SpellEntity::BALL_LIGHTNING) {
            EXPECT_LT(ball->anchorY, ball->getCenterY() - 80.f) << "the balls fly upwards";
        }
    }
    ASSERT_TRUE(stepUntil([&] { return b->clapMask == 0; }, 100)) << "the clap ends after the fists shook";
    EXPECT_FALSE(first.clapping);
}

TEST_F(BossBehemothTest, HitsThrowParticlesByTheirDamage)
{
    struct Case {
        const char* what;
        int fist; // -1 the body
        int damage;
        int particles;
    };
    // All four cases use the same boss, so damage adds up from row to row. The last takes 50, the
    // whole health of a fist in a one-player hall, and therefore checks the larger burst of a
    // breaking fist.
    const Case cases[] = {
        { "a scratch on the body", -1, 2, 1 },
        { "a blow to the body", -1, 30, 5 },
        { "a blow to a fist", 0, 6, 2 },
        { "a fist broken", 1, 50, 15 },
    };
    const auto b = behemoth();
    const auto k = knight(100.f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Unit& victim = c.fist < 0 ? static_cast<Unit&>(*b) : static_cast<Unit&>(*b->getFist(c.fist));
        const bool toggle = victim.hurtToggle;
        // No step runs between this count and the next, so earlier bursts are still in the list
        // and the blow has to add exactly one. The hurt toggle is likewise compared with its value
        // before the blow, because it flips with each hit and has no fixed value.
        const int before = particleBursts(c.particles);
        ASSERT_EQ(blow(victim, k, c.damage), 1);
        EXPECT_EQ(particleBursts(c.particles), before + 1);
        EXPECT_NE(victim.hurtToggle, toggle);
    }
    EXPECT_TRUE(b->getFist(1)->dead);
    EXPECT_EQ(b->wakeCounter, BossBehemoth::WAKE_STEPS) << "a landed hit wakes it next step";
}

TEST_F(BossBehemothTest, TheKillingBlowCountsOnceLeavesOneKeyAndTheBodyFadesAwayWithItsFists)
{
    const auto b = behemoth();
    const auto k = knight(330.f);
    ASSERT_EQ(blow(*b, k, 1), 1);
    gameSteps(2);
    EXPECT_TRUE(engaged(b));
    ASSERT_EQ(blow(*b, k, 5000), 1);
    EXPECT_TRUE(b->dead);
    EXPECT_EQ(statistics.kills(), 1);
    EXPECT_TRUE(level->bossKilled);
    EXPECT_FALSE(engaged(b));
    EXPECT_EQ(countOfType(EntityType::ITEM, 1), 1) << "the Treasure Key";
    EXPECT_EQ(blow(*b, k, 5000), 0) << "the body takes no more hits";
    // This is a copy of the shared pointer, so the fist outlives its removal from the level and
    // its level field can still be read at the end.
    const auto fist = b->getFist(0);
    // The blow kills only the body. The fists learn of it when the body is next stepped, so one
    // step is needed before they are checked.
    gameStep();
    EXPECT_TRUE(fist->dead) << "the fists break with it";
    ASSERT_TRUE(stepUntil([&] { return b->level == nullptr; }, 200)) << "gone once faded out";
    EXPECT_EQ(fist->level, nullptr);
    EXPECT_EQ(countOfType(EntityType::ITEM, 1), 1);
    EXPECT_EQ(statistics.kills(), 1);
}

// The replicated states as a fight gives them, taken by a client's copies in the client's own level and stepped by
// the client's pass: the copies pack the same states again, the body's copy holds the fists' copies by their ids,
// and a copy that sees the clap's impact itself makes no lightning of its own (the server's is replicated).
TEST_F(BossBehemothTest, ClientCopiesOfTheBodyAndItsFistsFollowTheServersStates)
{
    const auto b = behemoth();
    const auto k = knight(330.f);
    // The body's state names its fists by these ids, in flags4 and flags5. They have to be set
    // before the first state is packed, and the client's fist copies are given the same 51 and 52.
    b->netId = 50;
    b->getFist(0)->netId = 51;
    b->getFist(1)->netId = 52;
    wakeAndRise(*b, k);
    ClientLevel client(nullptr, 40, 20);
    const auto body = client.copy<BossBehemoth>(EntityType::BOSS_BEHEMOTH);
    ASSERT_TRUE(body);
    EXPECT_FALSE(body->getFist(0)) << "a copy makes no fists of its own";
    std::shared_ptr<BehemothHand> fists[2];
    for (int i = 0; i < 2; ++i) {
        fists[i] = client.copy<BehemothHand>(EntityType::BEHEMOTH_HAND);
        ASSERT_TRUE(fists[i]);
        fists[i]->netId = 51 + i;
    }
    bvhTree clientTree;
    EntityHandler::NetIdMap byNetId;
    std::set<std::string> seen;
    // Stays at -1 until the first fist's copy shows the clap landed, then goes up by one each
    // step, even after that flag clears. The loop runs on to 60, which gives a copy that wrongly
    // made lightning time to show it.
    int afterImpact = -1;
    for (int i = 0; i < 8000 && afterImpact < 60; ++i) {
        gameStep();
        for (int f = 0; f < 2; ++f) {
            const EntityState state = b->getFist(f)->getEntityState();
            fists[f]->setEntityState(state);
            // The copy is packed again before the client's pass moves it on, so any difference
            // comes from packing or unpacking and not from the copy's own stepping.
            ASSERT_EQ(fists[f]->getEntityState().flags, state.flags) << "step " << i;
            seen.insert(b->getFist(f)->describeState());
        }
        const EntityState state = b->getEntityState();
        body->setEntityState(state);
        const EntityState again = body->getEntityState();
        ASSERT_EQ(again.flags, state.flags) << "step " << i;
        ASSERT_EQ(again.flags2, state.flags2);
        ASSERT_EQ(again.flags3, state.flags3);
        ASSERT_EQ(again.flags4, 51u);
        ASSERT_EQ(again.flags5, 52u);
        EntityHandler::interpolate(*client.list, clientTree, byNetId);
        if (afterImpact >= 0 || fists[0]->clapLanded)
            ++afterImpact;
    }
    EXPECT_EQ(body->getFist(0), fists[0]);
    EXPECT_EQ(body->getFist(1), fists[1]);
    EXPECT_GE(seen.size(), 4u) << "the fists were seen resting and attacking";
    EXPECT_TRUE(body->awake);
    EXPECT_EQ(client.level->activeBosses.count(body), 0u) << "a copy never engages by itself";
    ASSERT_GE(afterImpact, 0) << "the client's copies saw a clap land";
    EXPECT_GE(spellsOf(SpellEntity::BALL_LIGHTNING), 4) << "the server's lightning";
    for (const auto& e : *client.list) {
        const auto* spell = dynamic_cast<const SpellEntity*>(e.get());
        EXPECT_FALSE(spell != nullptr && spell->spellType == SpellEntity::BALL_LIGHTNING)
            << "no lightning of the client's own";
    }
}

TEST_F(BossBehemothTest, ACopyRefusesStatesWithBrokenNumbersAndFistIdsThatNameNoFist)
{
    const auto b = behemoth();
    b->netId = 50;
    b->getFist(0)->netId = 51;
    b->getFist(1)->netId = 52;
    gameSteps(2);
    // Unlike in the previous test, these copies look up ids in the hall's own level. The body's
    // copy therefore ends up holding the server's fists themselves, which the checks below compare
    // against.
    const auto body = networkCopy<BossBehemoth>(EntityType::BOSS_BEHEMOTH);
    const auto fist = networkCopy<BehemothHand>(EntityType::BEHEMOTH_HAND);
    const EntityState good = b->getEntityState();
    body->setEntityState(good);
    ASSERT_EQ(body->getFist(0), b->getFist(0)) << "the client's copy of the fist, found by its id";
    // A coin is an entity, but no fist.
    const std::shared_ptr<Entity> coin = level->spawnItem(Monster::GOLD_ITEM_TYPE, 100.f, 100.f);
    coin->netId = 77;
    struct Case {
        const char* what;
        void (*spoil)(EntityState&);
        bool taken;
    };
    // The last column tells whether the rest of the state is still taken. A bad fist id costs only
    // that id and the fist held before is kept, while a zero fade length or a broken number has
    // the whole state refused. The fade length sits in bits 8 to 15 of flags, which the mask
    // clears.
    const SpoiledStateCase bodyCases[] = {
        { "a fist id naming a coin", [](EntityState& s) { s.flags4 = 77u; }, true },
        { "a fist id naming nothing", [](EntityState& s) { s.flags5 = 9999u; }, true },
        { "a fade of no length", [](EntityState& s) { s.flags &= ~(0xffu << 8); }, false },
        { "an anchor that is no number",
            [](EntityState& s) { s.flags3 = std::bit_cast<std::uint32_t>(std::numeric_limits<float>::quiet_NaN()); },
            false },
        { "a speed that is no number", [](EntityState& s) { s.dx = std::numeric_limits<float>::infinity(); }, false },
    };
    feedSpoiledStates(*body, good, bodyCases, [&](const SpoiledStateCase&, const EntityState&) {
        EXPECT_EQ(body->getFist(0), b->getFist(0)) << "the fist held stays";
        EXPECT_EQ(body->getFist(1), b->getFist(1));
        EXPECT_EQ(body->fadeLength, BossBehemoth::FADE_STEPS);
        EXPECT_TRUE(std::isfinite(body->anchor.y));
        EXPECT_FLOAT_EQ(body->fadeFactor(), 0.f);
    });
    const EntityState fistState = b->getFist(0)->getEntityState();
    fist->setEntityState(fistState);
    const Case fistCases[] = {
        { "a fade that is no number",
            [](EntityState& s) { s.flags2 = std::bit_cast<std::uint32_t>(std::numeric_limits<float>::quiet_NaN()); },
            false },
        { "a facing that is no number",
            [](EntityState& s) { s.flags4 = std::bit_cast<std::uint32_t>(-std::numeric_limits<float>::infinity()); },
            false },
        { "an unspoilt state", [](EntityState&) {}, true },
    };
    for (const Case& c : fistCases) {
        SCOPED_TRACE(c.what);
        EntityState bad = fistState;
        // The shift of 3 px makes acceptance visible: the copy's x follows it only if the state
        // was taken. The unspoilt case comes last and shows that the copy still takes good states
        // after refusing bad ones.
        bad.x = fistState.x + 3.f;
        c.spoil(bad);
        const float before = fist->x;
        fist->setEntityState(bad);
        EXPECT_FLOAT_EQ(fist->x, c.taken ? bad.x : before);
        EXPECT_TRUE(std::isfinite(fist->fade));
        EXPECT_TRUE(std::isfinite(fist->facing.y));
    }
}

// The eye sits on the head and looks at its target; a fist is drawn turned the way it points, every way round.
TEST_F(BossBehemothTest, TheEyeSitsOnTheHeadAndAFistTurnsEveryWayItPoints)
{
    const auto b = behemoth();
    const auto k = knight(600.f);
    wakeAndRise(*b, k);
    const sf::Vector2f head = b->getHeadSprite()->getPosition();
    const sf::Vector2f eye = b->getEyeSprite()->getPosition();
    const sf::Vector2f socket = head + BossBehemoth::eyeSocketOffset();
    EXPECT_NEAR(b->getEyeLidSprite()->getPosition().x, socket.x, 1e-3f);
    EXPECT_NEAR(b->getEyeLidSprite()->getPosition().y, socket.y, 1e-3f);
    EXPECT_LE(std::hypot(eye.x - socket.x, eye.y - socket.y), BossBehemoth::EYE_LOOK_REACH + 1e-3f);
    EXPECT_GT(eye.x, socket.x) << "it looks right, towards the knight";
    EXPECT_EQ(b->getEyeShineSprite()->getPosition(), eye);

    struct Case {
        sf::Vector2f pointing;
        float degrees;
    };
    // Zero degrees is a fist pointing down, so the angle is atan2(y, x) in degrees minus 90. Right
    // gives 0 - 90 = -90, and up and to the left gives -135 - 90 = -225. By that formula the zero
    // vector would come out at -90, so the expected 0 makes it a case of its own.
    const Case cases[] = {
        { { 0.f, 1.f }, 0.f },
        { { 1.f, 0.f }, -90.f },
        { { -1.f, 0.f }, 90.f },
        { { 0.f, -1.f }, -180.f },
        { { -0.70710677f, -0.70710677f }, -225.f },
        { { 0.f, 0.f }, 0.f },
    };
    for (const Case& c : cases)
        EXPECT_NEAR(BehemothHand::rotationFor(c.pointing), c.degrees, 1e-3f) << c.pointing.x << "," << c.pointing.y;
    // The sheet of a fist turned up and to the left is drawn that way.
    const auto& fist = b->getFist(1);
    fist->facing = sf::Vector2f(-0.6f, -0.8f);
    // The drawn direction follows the facing a little with each call, so it is given 80 calls. The
    // expected angle is worked out from drawnDirection, not from facing, and holds wherever the
    // turn has got to.
    for (int i = 0; i < 80; ++i)
        fist->turnTowardsFacing();
    fist->updateSprite();
    // SFML reports a sprite's rotation between 0 and 360, while rotationFor also gives negative
    // angles. Adding 720 before the remainder brings both into one range: -225 becomes 495 and
    // then 135.
    const float expected = std::fmod(BehemothHand::rotationFor(fist->drawnDirection) + 720.f, 360.f);
    EXPECT_NEAR(fist->getCurrentSprite()->getRotation(), expected, 1e-2f);
    EXPECT_GT(std::fabs(fist->getCurrentSprite()->getRotation()), 1.f);
}

} // namespace
