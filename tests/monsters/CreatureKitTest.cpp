/*
 * Exercises the helpers that creatures share: the contact hit, the words that carry flags and
 * counters to clients, sheet lengths, sprite placing, the slide off a unit below, the champion's
 * glow and the once-only report. The contact tests need a level and its entity list, so a fixture
 * builds them and empties the list afterwards; the other tests call the helpers on objects of
 * their own. In the fixture a touch goes through doCollision, which keeps the hit's result for the
 * test to read.
 */
#include "monsters/CreatureKit.h"

#include "entity/EntityTestSupport.h"
#include "level/TileGridSupport.h"
#include "resources/gfx/Sprite.h"
#include "support/LeaveWorld.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

namespace {

// A creature whose touch is the shared contact hit.
struct Toucher : TestMonster {
    void doCollision(const std::shared_ptr<Entity>& other) override
    {
        lastResult = creature::contactHit(*this, *other, 5);
    }
    // Neither 0 (no hit) nor 1 (a hit), so a collision that never ran cannot pass for a refused
    // one.
    int lastResult = -1;
};

struct CreatureContactTest : ::testing::Test {
    void add(std::shared_ptr<Entity> entity) { level->addEntity(entity); }
    void SetUp() override
    {
        level = makeTileLevel({ "........", "........", "########" });
        // The level gets its list before the first add, since addEntity goes through the level.
        level->setEntities(&list);
        add(toucher);
        // The toucher is on team 1 by default, as the "same team" case below shows, so team 0
        // makes the victim an enemy.
        victim->team = 0;
        victim->hp = victim->maxHp = 100.f;
        add(victim);
    }
    void TearDown() override { leaveWorld(list); }
    // Declared before the level, which holds its address, and so destroyed after it.
    EntityList list;
    std::unique_ptr<Level> level;
    std::shared_ptr<Toucher> toucher = std::make_shared<Toucher>();
    std::shared_ptr<TestUnit> victim = std::make_shared<TestUnit>();
};

TEST_F(CreatureContactTest, HitsOnceThenWaitsOutTheCooldown)
{
    toucher->doCollision(victim);
    EXPECT_EQ(toucher->lastResult, 1);
    EXPECT_FLOAT_EQ(victim->hp, 95.f);
    // Touches on every step of the wait are refused and do not start the wait again: the hit comes
    // with update number CONTACT_COOLDOWN, taking the victim from 95 to 90.
    for (int step = 0; step < creature::CONTACT_COOLDOWN - 1; ++step) {
        toucher->updateHitCooldowns();
        toucher->doCollision(victim);
        ASSERT_EQ(toucher->lastResult, 0) << "step " << step;
    }
    toucher->updateHitCooldowns();
    toucher->doCollision(victim);
    EXPECT_EQ(toucher->lastResult, 1);
    EXPECT_FLOAT_EQ(victim->hp, 90.f);
}

TEST_F(CreatureContactTest, NoHitWhereTheRulesSayNone)
{
    struct Case {
        const char* what;
        void (*set)(Toucher&, TestUnit&);
    };
    const Case cases[] = {
        { "same team", [](Toucher&, TestUnit& v) { v.team = 1; } },
        { "a client copy and a unit that is not the client's own player",
            [](Toucher& t, TestUnit&) { t.isClientSide = true; } },
        { "dead", [](Toucher& t, TestUnit&) { t.dead = true; } },
        { "frozen", [](Toucher& t, TestUnit&) { t.frozen = true; } },
        { "a master's creature and an untargetable victim",
            [](Toucher& t, TestUnit& v) {
                t.master = std::make_shared<TestUnit>();
                v.targetable = false;
            } },
    };
    // Each case gets a fresh pair, so a 0 comes from the rule under test and not from a cooldown
    // left by an earlier hit.
    for (const Case& c : cases) {
        auto toucherCopy = std::make_shared<Toucher>();
        auto victimCopy = std::make_shared<TestUnit>();
        victimCopy->team = 0;
        victimCopy->hp = 100.f;
        add(toucherCopy);
        add(victimCopy);
        c.set(*toucherCopy, *victimCopy);
        toucherCopy->doCollision(victimCopy);
        EXPECT_EQ(toucherCopy->lastResult, 0) << c.what;
        EXPECT_FLOAT_EQ(victimCopy->hp, 100.f) << c.what;
    }
}

TEST(CreatureFlagWordsTest, BitsBytesAndRunningCountersRoundTrip)
{
    std::uint32_t word = 0;
    // A running counter takes one bit, which says only whether it is above zero: 12 is sent as set
    // and 0 as clear. Bits have no names, so the reader must ask for them in the order they were
    // written, while bytes are addressed by index.
    creature::FlagWriter(word).bit(true).bit(false).running(12).running(0).bit(true).byte(2, 300).byte(3, -4);
    creature::FlagReader reader(word);
    EXPECT_TRUE(reader.bit());
    EXPECT_FALSE(reader.bit());
    std::int32_t on = 0;
    // Starts at 7 to show that a clear bit resets the counter to 0.
    std::int32_t off = 7;
    reader.running(on);
    reader.running(off);
    EXPECT_EQ(on, creature::RUNNING_COUNTER_ON);
    EXPECT_EQ(off, 0);
    EXPECT_TRUE(reader.bit());
    // Bytes clamp instead of wrapping: 300 gives 255, not 44, and -4 gives 0, not 252. Index 7
    // lies beyond the four bytes of the word and reads as 0.
    EXPECT_EQ(reader.byte(2), 255);
    EXPECT_EQ(reader.byte(3), 0);
    EXPECT_EQ(reader.byte(7), 0);

    // A counter already running on the client keeps its own value while the bit stays set.
    std::uint32_t again = 0;
    creature::FlagWriter(again).running(5);
    std::int32_t counting = 40;
    creature::FlagReader(again).running(counting, 10);
    EXPECT_EQ(counting, 40);
}

TEST(CreatureSheetTest, SheetLeftToTheImageEndsWithoutAGraphicsContext)
{
    // The -1 leaves the frame count open, so fitSheet supplies its own 4 and the animation ends on
    // frame 3, the last of 0 to 3.
    Sprite sprite("monster/kit/none.png", 16, 16, -1, 5, 0.f, 0.f, false, false);
    EXPECT_EQ(creature::fitSheet(sprite, 4), 4);
    // (The first frame is held a while longer than the others.)
    for (int tick = 0; tick < 200 && !sprite.isFinished(); ++tick)
        sprite.animate();
    EXPECT_TRUE(sprite.isFinished());
    EXPECT_EQ(sprite.getFrame(), 3);
    // A known count stays.
    Sprite known("monster/kit/none.png", 16, 16, 6, 5, 0.f, 0.f, true, false);
    EXPECT_EQ(creature::fitSheet(known, 2), 6);
}

TEST(CreatureKitTest, APlacedSpriteSitsOnTheBodyLessItsDrawOffsetOnce)
{
    TestMonster body;
    body.x = 10.f;
    body.y = 20.f; // centre (18, 28)
    Sprite sprite("monster/kit/none.png", 16, 16, 1, 5, 3.f, 2.f, true, false);
    // The same sprite is placed twice, so an offset that added up would show in the second round:
    // y would be 24 instead of 26.
    for (const bool left : { false, true }) {
        body.facingLeft = left;
        creature::placeSprite(sprite, body, 1.f);
        const sf::Vector2f anchor = sprite.getTransform().transformPoint(sprite.getOrigin());
        // The draw offset is mirrored with the facing: 18 - 3 = 15 to the right, 18 + 3 = 21 to
        // the left. The vertical one is not: 28 - 2 = 26 both ways.
        EXPECT_FLOAT_EQ(anchor.x, left ? 21.f : 15.f);
        EXPECT_FLOAT_EQ(anchor.y, 26.f);
        EXPECT_EQ(sprite.isFlipped(), left);
    }
}

TEST(CreatureKitTest, SlideOffAndGlow)
{
    TestMonster rider;
    rider.x = 10.f;
    rider.y = 0.f;
    TestUnit below;
    below.x = 0.f;
    below.y = 15.5f; // its top under the rider's bottom less one pixel
    below.solid = true;
    creature::slideOffUnitBelow(rider, below);
    // The rider is pushed away from the other's centre by a fifth of the distance between centres:
    // 18 against 8 gives 2, so x goes from 10 to 12.
    EXPECT_FLOAT_EQ(rider.x, 10.f - 0.2f * (8.f - 18.f));
    // The rider's bottom less one pixel is 15; a top at 15.5 counts as under it, one at 14 does
    // not, so x stays 12.
    below.y = 14.f; // beside rather than under
    creature::slideOffUnitBelow(rider, below);
    EXPECT_FLOAT_EQ(rider.x, 12.f);

    // At counter 0 the base alpha comes back unchanged; the other two land on the ends of the
    // alpha range, 255 and 0.
    EXPECT_EQ(creature::championGlowAlpha(20.f, 0, 1.f), 20);
    EXPECT_EQ(creature::championGlowAlpha(200.f, 16, 1.f), 255);
    EXPECT_EQ(creature::championGlowAlpha(20.f, 47, 1.f), 0);
}

// A fault that shows every step is reported once per cause: the same message and value again is not, another value
// or another message is.
TEST(CreatureKitTest, EachCauseIsReportedOnce)
{
    struct Case {
        const char* message;
        std::int64_t value;
        bool first;
    };
    // The order of the rows matters, because firstReport remembers earlier calls. The last row
    // repeats the third with another message in between, so remembering just the latest report
    // would not be enough.
    const Case cases[] = {
        { "Kit test - Unknown move: ", 9, true },
        { "Kit test - Unknown move: ", 9, false },
        { "Kit test - Unknown move: ", 12, true },
        { "Kit test - another fault: ", 9, true },
        { "Kit test - Unknown move: ", 12, false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(creature::firstReport(c.message, c.value), c.first) << c.message << c.value;
}

} // namespace
