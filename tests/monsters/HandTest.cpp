// The witch hand as a floor runs it: made through the kind table, added to a real level with a real knight, stepped
// by the entity pass and the level. Its stat block, its corner turns on tiny grids (inner corners inside a small room,
// outer corners round a single block), the grab, crush and throw of a knight, a champion's slams, hits during a lunge
// or a wind-up, the side it cannot lunge to, letting go when it dies or freezes, and its replicated state.
#include "monsters/Hand.h"

#include "base/Random.h"
#include "entity/StatusEffect.h"
#include "level/TileGridSupport.h"
#include "monsters/CaveFloorTest.h"
#include "player/Player.h"
#include "resources/gfx/Sprite.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// The crush and slam tests count how often this exact name was played.
const char* const CRUNCH = "enemy/act3/witch_hand_crunch.wav";

// Sixteen tiles wide, six high; the floor's top at y = 80.
const std::vector<std::string> CRYPT = {
    "################",
    "#..............#",
    "#..............#",
    "#..............#",
    "#..............#",
    "################",
};

// Builds a picture level with recorded sounds, then offers helpers that bring a hand or a knight
// to a settled starting state, so that a test begins at the behaviour it checks and not with the
// fall to the ground.
class HandTest : public CaveFloorTest {
protected:
    void SetUp() override
    {
        CaveFloorTest::SetUp();
        // A fixed seed for each test, set after the base set-up, makes the random draws that
        // follow repeat from run to run.
        seedRandom(3);
    }
    // The level of the picture, with the sounds it plays recorded by name.
    void makeLevel(const std::vector<std::string>& rows)
    {
        // This method hides the base one of the same name, so the call has to be qualified;
        // without the class name it would call itself for ever.
        CaveFloorTest::makeLevel(rows);
        recordSounds();
    }
    std::shared_ptr<Hand> handAt(float px, float py) { return spawn<Hand>(EntityType::HAND, px, py); }
    // A hand dropped at (px, py) that has landed and crawls; its patrol turn-about put off.
    std::shared_ptr<Hand> crawlingHandAt(float px, float py)
    {
        // Steps until the hand reports crawling, 120 steps at most. The check is an EXPECT because
        // gtest's fatal assertions need a void function, so a hand that never lands is still
        // returned and the test goes on with it.
        auto hand = handAt(px, py);
        for (int i = 0; i < 120 && !hand->crawling; ++i)
            gameStep();
        EXPECT_TRUE(hand->crawling) << "it landed and started to crawl";
        // Far more steps than any test here runs, so the turn-about cannot reverse the hand in the
        // middle of a check.
        hand->patrolTimer = 1000000;
        return hand;
    }
    std::shared_ptr<Player> knightOnTheFloor(float px)
    {
        // He starts at y = 40, above the floor at 80, and falls during the thirty passes. As the
        // fall takes place before the hand is made, the hand meets a standing knight.
        auto knight = addPlayer(px, 40.f);
        passes(30);
        EXPECT_TRUE(knight->onGround);
        return knight;
    }
    // The directions the hand crawls in, in order, each change once, over `steps` steps; the hand keeps crawling.
    std::vector<int> directionsOver(Hand& hand, int steps, const std::vector<std::string>& rows)
    {
        // The starting direction is the first entry, so the result is never empty, and n turns
        // give n + 1 entries.
        std::vector<int> seen { hand.direction };
        for (int i = 0; i < steps; ++i) {
            gameStep();
            EXPECT_TRUE(hand.crawling) << "it holds on at step " << i;
            EXPECT_FALSE(overlapsSolid(hand, rows)) << "inside the terrain at step " << i;
            // Once it has let go its direction no longer describes a crawl, so the walk ends here
            // with the turns seen so far.
            if (!hand.crawling)
                break;
            // Compared with the last entry only: a direction held for many steps is listed once,
            // yet it is listed again when the hand comes back to it on the next round.
            if (hand.direction != seen.back())
                seen.push_back(hand.direction);
        }
        return seen;
    }
    // Whether the body box overlaps a solid tile of the picture by more than a quarter pixel.
    static bool overlapsSolid(const Entity& e, const std::vector<std::string>& rows)
    {
        // The margin lets a body rest flush against a tile. With a tile top at 48, a bottom edge
        // at 48 gives 47.75 and does not count, while one at 48.5 gives 48.25 and does.
        const float m = 0.25f;
        for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
            for (int c = 0; c < static_cast<int>(rows[r].size()); ++c) {
                if (rows[r][c] != '#')
                    continue;
                // The box and the 16-pixel tile must overlap on both axes at once; column c spans
                // c * 16 to c * 16 + 16, and rows work the same way.
                if (e.x + m < c * 16.f + 16.f && e.x + e.width - m > c * 16.f && e.y + m < r * 16.f + 16.f
                    && e.y + e.height - m > r * 16.f)
                    return true;
            }
        }
        return false;
    }
};

// ---- Stat block ----

TEST_F(HandTest, StatsFollowThePartyNewGamePlusAndTheChampionLevel)
{
    makeLevel(CRYPT);
    struct Case {
        const char* what;
        int players;
        bool newGamePlus;
        int champion;
        float hp;
        int crush;
        const char* palette;
    };
    // Health grows by 15 for each further player: 60, 90 for three, 105 for four. A champion or
    // new game plus multiplies it by 2.5, so 105 becomes 262.5 and 60 becomes 150, and having both
    // still gives 150. For one player the crush stays at 16 in new game plus, with or without a
    // champion.
    const Case cases[] = {
        { "one player", 1, false, 0, 60.f, 16, "" },
        { "three players", 3, false, 0, 90.f, 19, "" },
        { "new game plus", 1, true, 0, 150.f, 16, "" },
        { "champion, four players", 4, false, 1, 262.5f, 20, "champion" },
        { "champion in new game plus: the same as either", 1, true, 1, 150.f, 16, "champion" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Party size and new game plus are set before the hand is made, whereas the champion level
        // is applied to the finished hand and has to raise both hp and maxHp.
        level->numPlayers = c.players;
        level->newGamePlus = c.newGamePlus;
        auto hand = handAt(100.f, 40.f);
        ASSERT_TRUE(hand);
        if (c.champion > 0) {
            EXPECT_TRUE(hand->setChampion(c.champion));
        }
        EXPECT_FLOAT_EQ(hand->hp, c.hp);
        EXPECT_FLOAT_EQ(hand->maxHp, c.hp);
        EXPECT_EQ(hand->strengthBonus, c.crush);
        EXPECT_FLOAT_EQ(hand->speed, 0.3f);
        EXPECT_EQ(hand->armor, 1);
        // Only the sum of the four resistances is checked, not how it is shared among them.
        EXPECT_EQ(hand->fireResistance + hand->coldResistance + hand->electricResistance + hand->poisonResistance, 4);
        EXPECT_FLOAT_EQ(hand->staggerThreshold, 50.f);
        EXPECT_EQ(hand->crushesSpikes, c.champion > 0 ? 1 : 0);
        EXPECT_FALSE(hand->solid);
        EXPECT_FALSE(hand->removeWhenDead) << "a dead hand stays";
        EXPECT_EQ(hand->experienceValue, 6);
        EXPECT_EQ(hand->getWalkSprite()->getPaletteName(), c.palette);
        // A dead hand stays by default, so the removal flag is set as well; the step then clears
        // it away before the next case adds its own.
        hand->dead = true;
        hand->removeWhenDead = true;
        gameStep();
    }
}

// ---- Corner turns ----

TEST_F(HandTest, InsideATinyRoomItTurnsEveryInnerCornerAndGoesRound)
{
    // The open space is two tiles by two, 32 pixels each way, so a short crawl along any side
    // reaches an inner corner.
    const std::vector<std::string> room = {
        "####",
        "#..#",
        "#..#",
        "####",
    };
    makeLevel(room);
    const auto hand = crawlingHandAt(17.f, 17.f);
    // The way round depends on which way the hand faces once it crawls, so this is read here and
    // picks the expected loop instead of being assumed.
    const bool right = !hand->facingLeft;
    const std::vector<int> turns = directionsOver(*hand, 700, room);
    // Facing right it goes anticlockwise on the screen (floor, right wall, ceiling, left wall), facing left the other
    // way; the fingertips always on the surface.
    const std::vector<int> loop = right ? std::vector<int> { Hand::RIGHT, Hand::UP, Hand::LEFT, Hand::DOWN }
                                        : std::vector<int> { Hand::LEFT, Hand::UP, Hand::RIGHT, Hand::DOWN };
    // Five entries are the start and four turns, the last of which brings back the first
    // direction. The loop below wraps with i % 4 for any further rounds.
    ASSERT_GE(turns.size(), 5u) << "at least one whole round";
    for (std::size_t i = 0; i < turns.size(); ++i)
        EXPECT_EQ(turns[i], loop[i % 4]) << "turn " << i;
}

// At an outer corner the surface falls away, so a hand going right along the top turns down, where
// in the closed room it would meet a wall and turn up. Apart from that the walk is checked the
// same way.
TEST_F(HandTest, RoundASingleBlockItTurnsEveryOuterCornerAndGoesRound)
{
    // The lone block in column 3, row 3 covers 48 to 64 on both axes: its top is at y = 48 and its
    // centre at (56, 56), the numbers used in the checks below.
    const std::vector<std::string> open = {
        "#######",
        "#.....#",
        "#.....#",
        "#..#..#",
        "#.....#",
        "#.....#",
        "#######",
    };
    makeLevel(open);
    // Dropped onto the block's top.
    const auto hand = crawlingHandAt(49.f, 33.f);
    // Tells the block's top from the room's own floor, which is at y = 96; a hand that had missed
    // the block would go round the room's inner corners instead.
    ASSERT_LT(hand->y, 48.f) << "it rests on the block";
    const bool right = !hand->facingLeft;
    const std::vector<int> turns = directionsOver(*hand, 700, open);
    const std::vector<int> loop = right ? std::vector<int> { Hand::RIGHT, Hand::DOWN, Hand::LEFT, Hand::UP }
                                        : std::vector<int> { Hand::LEFT, Hand::DOWN, Hand::RIGHT, Hand::UP };
    ASSERT_GE(turns.size(), 5u) << "at least one whole round";
    for (std::size_t i = 0; i < turns.size(); ++i)
        EXPECT_EQ(turns[i], loop[i % 4]) << "turn " << i;
    // It never strayed from the block.
    EXPECT_LT(std::fabs(hand->getCenterX() - 56.f), 17.f);
    EXPECT_LT(std::fabs(hand->getCenterY() - 56.f), 17.f);
}

// Calls the lunge directly for a given reach side and target direction. A lunge that is allowed
// takes the hand off the surface and starts the full cooldown; a refused one leaves it crawling.
TEST_F(HandTest, TheSideTheSurfaceCoversCannotBeLungedTo)
{
    makeLevel(CRYPT);
    const auto knight = knightOnTheFloor(120.f);
    struct Case {
        int reachSide;
        bool targetRight;
        bool leaves;
    };
    // Side 0 rules out a lunge to the right and side 1 one to the left; the opposite direction
    // stays open for both. Sides 2 and 3 are each tried in one direction and block neither.
    const Case cases[] = {
        { 0, true, false }, // a wall on the right
        { 0, false, true },
        { 1, false, false }, // a wall on the left
        { 1, true, true },
        { 2, true, true },
        { 3, false, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "reach side " << c.reachSide << (c.targetRight ? ", right" : ", left"));
        // The hand goes 40 pixels to the left of the knight when the target is to be on its right,
        // and to the right otherwise.
        auto hand = crawlingHandAt(knight->x + (c.targetRight ? -40.f : 40.f), 40.f);
        // Set after the landing and directly before the lunge, with no step in between in which
        // crawling could change it.
        hand->reachSide = c.reachSide;
        hand->lunge(knight, false);
        EXPECT_EQ(hand->lunging, c.leaves);
        EXPECT_EQ(hand->crawling, !c.leaves);
        EXPECT_EQ(hand->lungeCooldown, c.leaves ? Hand::LUNGE_COOLDOWN : 1) << "refused: tried again next step";
        hand->dead = true;
        hand->removeWhenDead = true;
        gameStep();
    }
}

// ---- Grab, crush and throw ----

TEST_F(HandTest, AHandWindsUpLungesGrabsCrushesTwiceAndThrowsTheKnight)
{
    makeLevel(CRYPT);
    const auto knight = knightOnTheFloor(130.f);
    // Set by hand so that the grab has something to clear; a held knight must not go on hanging
    // from a ledge.
    knight->isHoldingLedge = true;
    // Enough health to outlast both crushes, so that the hold ends with the throw and not with his
    // death.
    knight->hp = knight->maxHp = 1000.f;
    const auto hand = crawlingHandAt(knight->x - 36.f, 60.f);
    const float fullHp = knight->hp;

    // Wind-up and lunge are passing states that may be over by the time of the grab, so each is
    // noted as soon as it is seen in any step.
    bool sawWindUp = false;
    bool sawLunge = false;
    int steps = 0;
    for (; steps < 400 && !hand->heldPlayer; ++steps) {
        gameStep();
        sawWindUp = sawWindUp || hand->windUpTimer > 0;
        sawLunge = sawLunge || hand->lunging;
    }
    ASSERT_TRUE(hand->heldPlayer == knight) << "grabbed within " << steps << " steps";
    EXPECT_TRUE(sawWindUp);
    EXPECT_TRUE(sawLunge);
    EXPECT_TRUE(knight->isGrabbed);
    EXPECT_FALSE(knight->isHoldingLedge);

    int crunches = 0;
    int hits = 0;
    float lastHp = knight->hp;
    // Runs for the length of the hold at most. The checks inside ask again whether he is held,
    // since a step may end the hold.
    for (int i = 0; i < Hand::HOLD_STEPS && hand->heldPlayer; ++i) {
        gameStep();
        if (hand->heldPlayer) {
            // Placed at the hand each step, then moved with it (a step's motion behind at most).
            EXPECT_LT(std::fabs(knight->getCenterX() - hand->getCenterX()), 4.f) << "held at the hand";
            EXPECT_EQ(hand->getCurrentSprite(), hand->getGrabSprite());
        }
        // Counts drops in health, not their size, so that each crush is one hit whatever damage it
        // does.
        if (knight->hp < lastHp)
            ++hits;
        lastHp = knight->hp;
        // The recorded count is a running total, so it is assigned and not added up.
        crunches = soundsPlayed(CRUNCH);
    }
    EXPECT_EQ(crunches, 2) << "at 70 and at 10";
    EXPECT_EQ(hits, 2);
    EXPECT_LT(knight->hp, fullHp);
    EXPECT_TRUE(knight->hasStatusEffect(STATUS_STUNNED));
    ASSERT_TRUE(hand->heldPlayer) << "the throw comes one step after the count ran out";
    EXPECT_EQ(hand->holdTimer, 0);

    // Taken before the step that throws him, so the distance below covers that step and the
    // fifteen after it.
    const float from = knight->getCenterX();
    gameStep();
    EXPECT_FALSE(hand->heldPlayer);
    EXPECT_FALSE(knight->isGrabbed);
    gameSteps(15);
    // The hand lunged to the right and faces that way: he flies on that way.
    EXPECT_GT(knight->getCenterX() - from, 12.f) << "thrown away";
}

// A champion takes the knight as any hand does, but then hops with him, and each landing is one
// crush. Hops, slams, hits and crunch sounds must therefore all come to the same number.
TEST_F(HandTest, AChampionHopsAndSlamsTheKnightFourTimesThenDropsHim)
{
    makeLevel({
        "##########",
        "#........#",
        "#........#",
        "#........#",
        "#........#",
        "##########",
    });
    const auto knight = knightOnTheFloor(80.f);
    knight->hp = knight->maxHp = 1000.f;
    const auto hand = crawlingHandAt(knight->x - 30.f, 60.f);
    hand->setChampion(1);
    // Put off once more after the promotion, for the up to 1600 steps of the two loops below.
    hand->patrolTimer = 1000000;
    for (int i = 0; i < 400 && !hand->heldPlayer; ++i)
        gameStep();
    ASSERT_TRUE(hand->heldPlayer == knight);
    float lastHp = knight->hp;
    int hits = 0;
    // The highest value seen during the hold is kept, so the check does not depend on what the
    // counter holds after the release.
    int maxHops = 0;
    for (int i = 0; i < 1200 && hand->heldPlayer; ++i) {
        gameStep();
        if (knight->hp < lastHp)
            ++hits;
        lastHp = knight->hp;
        maxHops = std::max(maxHops, hand->hops);
    }
    EXPECT_FALSE(hand->heldPlayer) << "let go after the slams";
    EXPECT_EQ(hand->slams, Hand::SLAMS);
    EXPECT_EQ(maxHops, Hand::SLAMS);
    EXPECT_EQ(hits, Hand::SLAMS) << "every slam crushes";
    EXPECT_EQ(soundsPlayed(CRUNCH), Hand::SLAMS);
    EXPECT_FALSE(knight->isGrabbed);
}

// ---- Hits, death, freezing ----

TEST_F(HandTest, HitsEndALungeAboveSixDamageAndShortenTheWindUp)
{
    makeLevel(CRYPT);
    struct Case {
        int damage;
        bool lunging;
        int windUp;
        int cooldown;
        bool stillLunging;
        int windUpAfter;
        int cooldownAfter;
    };
    // The rows fit two caps: a hit brings the cooldown down to 45 at most and the wind-up to 20 at
    // most, so 100 becomes 45 and 50 becomes 20, while 30 and 12 stay. The first two rows sit on
    // either side of the damage limit: 6 leaves the lunge going and 7 ends it.
    const Case cases[] = {
        { 6, true, 0, 100, true, 0, 45 },
        { 7, true, 0, 100, false, 0, 45 },
        { 2, false, 50, 0, false, 20, 0 },
        { 2, false, 12, 30, false, 12, 30 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.damage << " damage");
        auto hand = handAt(100.f, 40.f);
        gameStep();
        // The state is written straight into the hand and the hit follows without a step, so no
        // timer counts down in between and the expected values are exact.
        hand->lunging = c.lunging;
        hand->windUpTimer = c.windUp;
        hand->lungeCooldown = c.cooldown;
        DamageInfo hit(c.damage, static_cast<int>(DamageType::PURE), false, nullptr, nullptr);
        ASSERT_EQ(hand->hurt(hit), 1);
        EXPECT_EQ(hand->lunging, c.stillLunging);
        EXPECT_EQ(hand->windUpTimer, c.windUpAfter);
        EXPECT_EQ(hand->lungeCooldown, c.cooldownAfter);
        hand->dead = true;
        hand->removeWhenDead = true;
        gameStep();
    }
}

// Whatever ends the hold, the knight must get his flag back, or he would stay grabbed with nothing
// holding him. Each case makes a new hand, lets it grab him and then ends the hold in its own way.
TEST_F(HandTest, AHandThatDiesFreezesOrLeavesLetsTheKnightGo)
{
    makeLevel(CRYPT);
    const auto knight = knightOnTheFloor(130.f);
    struct Case {
        const char* what;
        void (*end)(Hand&, HandTest&);
    };
    const Case cases[] = {
        { "killed",
            [](Hand& h, HandTest&) {
                DamageInfo blow(500, static_cast<int>(DamageType::PURE), false, nullptr, nullptr);
                h.hurt(blow);
            } },
        { "frozen", [](Hand& h, HandTest&) { h.frozen = true; } },
        { "taken out of the level", [](Hand& h, HandTest&) { h.setLevel(nullptr); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The sound record runs on through the cases, so it is emptied for the death sound to be
        // counted from zero.
        sounds.clear();
        // Placed so that it already overlaps him: the next step in mid-lunge is enough for the
        // grab.
        auto hand = handAt(knight->x - 2.f, knight->y + 4.f);
        gameStep();
        // In mid-lunge, still moving.
        hand->lunging = true;
        hand->crawling = false;
        hand->vx = 1.f;
        hand->vy = -1.f;
        gameStep();
        ASSERT_TRUE(hand->heldPlayer == knight) << "grabbed on touching";
        ASSERT_TRUE(knight->isGrabbed);
        c.end(*hand, *this);
        // Taking the hand out of the level has to free him at once, as no further step will reach
        // it. The killed and the frozen hand are given one step to let go.
        if (hand->level != nullptr)
            gameStep();
        EXPECT_FALSE(hand->heldPlayer);
        EXPECT_FALSE(knight->isGrabbed) << "his flag restored";
        if (std::string(c.what) == "killed") {
            EXPECT_EQ(soundsPlayed("enemy/act3/witch_hand_death.wav"), 1);
            EXPECT_EQ(level->killCounts[EntityType::HAND], 1);
        }
        // Cleared by hand so that a case that failed does not pass its flag on to the next one.
        knight->isGrabbed = false;
        if (hand->level == nullptr)
            continue; // the last case: the hand is out of the world already
        // Thawed before it is marked for removal, so that the clearing step does not meet a frozen
        // hand.
        hand->frozen = false;
        hand->dead = true;
        hand->removeWhenDead = true;
        gameStep();
    }
}

// ---- Replicated state ----

TEST_F(HandTest, AClientCopyShowsTheStateItReceives)
{
    makeLevel(CRYPT);
    const auto hand = crawlingHandAt(100.f, 40.f);
    struct Case {
        const char* what;
        void (*set)(Hand&);
    };
    // One hand goes through all the cases, so the changes add up: the wind-up of 33 and the alert
    // remain in the later ones, and the dead hand still faces left. Changing the order changes
    // what is sent.
    const Case cases[] = {
        { "crawling on the floor", [](Hand&) {} },
        { "winding up, alerted",
            [](Hand& h) {
                h.windUpTimer = 33;
                h.alerted = true;
            } },
        { "turning a corner",
            [](Hand& h) {
                h.turnSteps = 9;
                h.targetAngle = -45.f;
            } },
        { "lunging to the left",
            [](Hand& h) {
                h.crawling = false;
                h.lunging = true;
                h.vx = -2.f;
                h.facingLeft = true;
            } },
        { "dead on the floor",
            [](Hand& h) {
                h.lunging = false;
                h.dead = true;
                h.onGround = true;
            } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.set(*hand);
        // The sprite is brought up to date with the fields just written, since no game step runs
        // here to do it, and the copy's sprite is compared with it below.
        hand->updateSprite();
        const EntityState state = hand->getEntityState();
        const auto copy = clientCopy<Hand>(EntityType::HAND, state);
        // The copy is asked for its own state in turn: equal flags show that what was packed on
        // one side was unpacked and kept on the other.
        EXPECT_EQ(copy->getEntityState().flags, state.flags);
        EXPECT_EQ(copy->getEntityState().flags3, state.flags3);
        EXPECT_FLOAT_EQ(copy->targetAngle, hand->targetAngle);
        EXPECT_EQ(copy->windUpTimer, hand->windUpTimer);
        EXPECT_FLOAT_EQ(copy->x, hand->x);
        EXPECT_FLOAT_EQ(copy->hp, hand->hp);
        // The copy picks its sprite from the received fields alone; equal file names show that the
        // state carries enough to draw the hand.
        copy->updateSprite();
        ASSERT_NE(copy->getCurrentSprite(), nullptr);
        EXPECT_EQ(copy->getCurrentSprite()->getFileName(), hand->getCurrentSprite()->getFileName());
        copy->dead = true;
        copy->removeWhenDead = true;
    }
}

TEST_F(HandTest, AClientCopyHoldsThePlayerTheServerNamesAndRefusesWhatItCannotUse)
{
    makeLevel(CRYPT);
    const auto knight = knightOnTheFloor(130.f);
    knight->netId = 12;
    // Id 12 leads to the knight. Id 13 is known but has no entity, which is a different case from
    // an id that is not in the map at all.
    std::unordered_map<std::int32_t, std::shared_ptr<Entity>> ids { { 12, knight }, { 13, nullptr } };
    level->entitiesByNetId = &ids;
    const auto hand = handAt(100.f, 40.f);
    gameStep();
    hand->windUpTimer = 40;
    EntityState holding = hand->getEntityState();
    // Bit 19 of the flags says that someone is held, and flags4 carries his net id; the copy needs
    // both to find the knight.
    holding.flags |= 1u << 19;
    holding.flags4 = 12;
    const auto copy = clientCopy<Hand>(EntityType::HAND, holding);
    EXPECT_TRUE(copy->heldPlayer == knight);
    EXPECT_TRUE(knight->isGrabbed);
    EXPECT_EQ(copy->holdTimer, Hand::HOLD_STEPS);

    // The hold ends on the server: the copy throws him.
    EntityState released = holding;
    // Only the bit is cleared and the id stays 12, so it is the bit alone that ends the hold.
    released.flags &= ~(1u << 19);
    copy->setEntityState(released);
    EXPECT_FALSE(copy->heldPlayer);
    EXPECT_FALSE(knight->isGrabbed);
    EXPECT_FLOAT_EQ(knight->vy, -4.f);

    // Net ids it cannot use, an angle that is no number and a wind-up outside its range change nothing.
    struct Bad {
        const char* what;
        void (*spoil)(EntityState&);
    };
    // The angle travels as the bits of a float in flags2, which is how a NaN can arrive. The
    // wind-up travels unsigned in flags3, so -5 is sent as 4294967291 and turns negative again
    // when read as a signed number.
    const Bad bad[] = {
        { "an unknown net id", [](EntityState& s) { s.flags4 = 99; } },
        { "a net id mapped to nothing", [](EntityState& s) { s.flags4 = 13; } },
        { "an angle that is no number",
            [](EntityState& s) { s.flags2 = std::bit_cast<std::uint32_t>(std::numeric_limits<float>::quiet_NaN()); } },
        { "a wind-up beyond its length", [](EntityState& s) { s.flags3 = 61; } },
        { "a negative wind-up", [](EntityState& s) { s.flags3 = static_cast<std::uint32_t>(-5); } },
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.what);
        EntityState state = hand->getEntityState();
        state.flags |= 1u << 19;
        state.flags4 = 12;
        b.spoil(state);
        // The two net id cases keep the hold bit, since they are about the hold. In the others id
        // 12 is valid and would rightly take the knight, so the bit is dropped and only the
        // spoiled field is tested.
        if (state.flags4 == 12)
            state.flags &= ~(1u << 19);
        // Goes back to a good state without a hold first, so that each bad state starts from the
        // same point and nothing is left over from the one before.
        copy->setEntityState(released);
        copy->setEntityState(state);
        EXPECT_FALSE(copy->heldPlayer);
        EXPECT_FALSE(knight->isGrabbed);
        EXPECT_TRUE(std::isfinite(copy->targetAngle));
        EXPECT_GE(copy->windUpTimer, 0);
        EXPECT_LE(copy->windUpTimer, Hand::WIND_UP_STEPS);
    }

    // A copy lunging into him does not take him: he remembers its net id, once, to send with his input.
    copy->setEntityState(released);
    copy->netId = 40;
    copy->lunging = true;
    // Touched twice on purpose: the list must still hold the id 40 only once.
    copy->doCollision(knight);
    copy->doCollision(knight);
    EXPECT_FALSE(copy->heldPlayer);
    EXPECT_FALSE(knight->isGrabbed);
    EXPECT_EQ(knight->grabbingCreatures, std::vector<std::int32_t> { 40 });
    // The level points at the local map, so the pointer is cleared before the map goes out of
    // scope.
    level->entitiesByNetId = nullptr;
}

} // namespace
