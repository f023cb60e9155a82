// The fairy cage as a floor runs it: made through the kind table, added to a real level with real players, stepped
// by the entity pass and the level. Riding on a monster and falling when it dies, the shaking and the release of its
// fairy, the call for help, and its replicated state.
#include "objects/FairyCage.h"

#include "entity/Monster.h"

#include "base/Log.h"
#include "entity/EntityFactory.h"
#include "entity/Monster.h"
#include "objects/Fairy.h"
#include "objects/FairyHallTest.h"
#include "objects/SpeechBubble.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// A monster that hovers where it is put.
struct Bearer : StillMonster {
    // The kind is a parameter while the size stays 16 px square, so cases that differ in where the
    // cage hangs differ by the carrier's kind and facing, not by its size.
    explicit Bearer(EntityType kind)
        : StillMonster(kind, 16.f)
    {
    }
};

// Every test gets the hall as a real level from SetUp(). Entities are added to that level, and
// time moves only through gameStep(), so a value read right after a call such as hurt() shows what
// the call itself did.
class FairyCageTest : public FairyHallTest {
protected:
    void SetUp() override
    {
        FairyHallTest::SetUp();
        makeLevel(FAIRY_HALL);
    }
    // A cage of the variant made as the level generator makes one, standing on the floor at x.
    std::shared_ptr<FairyCage> cageAt(float px, int variant = 0)
    {
        // The kind table takes its input through this record: the argument becomes the fairy
        // variant, and y is chosen so that the cage's bottom edge lies at FLOOR.
        EntityFactory::Making making;
        making.x = px;
        making.y = FLOOR - FairyCage::SIZE;
        making.argument = variant;
        auto cage = std::dynamic_pointer_cast<FairyCage>(EntityFactory::getKind(EntityType::FAIRY_CAGE).make(making));
        EXPECT_TRUE(cage) << "the kind table makes the cage";
        std::shared_ptr<Entity> added = cage;
        level->addEntity(added);
        return cage;
    }
    std::shared_ptr<Bearer> bearerAt(EntityType kind, float px, float py)
    {
        auto bearer = std::make_shared<Bearer>(kind);
        bearer->x = px;
        bearer->y = py;
        std::shared_ptr<Entity> added = bearer;
        level->addEntity(added);
        return bearer;
    }
    // One step of the game is the entity pass followed by the level's own step. The step counts in
    // these tests are counts of this pair.
    void gameStep()
    {
        pass();
        level->step(nullptr);
    }
    void gameSteps(int n)
    {
        for (int i = 0; i < n; ++i)
            gameStep();
    }
    // Collects the fairies still in the entity list without looking at their dead flag, so one
    // just marked dead is counted until a step has removed it.
    std::vector<std::shared_ptr<Fairy>> fairies() const
    {
        std::vector<std::shared_ptr<Fairy>> found;
        for (const auto& e : entities)
            if (auto fairy = std::dynamic_pointer_cast<Fairy>(e))
                found.push_back(fairy);
        return found;
    }
    // A blow of pure damage with no one behind it. Each hit in the tests gets a DamageInfo of its
    // own, which hurt() is then handed by name.
    DamageInfo blow(int damage) const
    {
        return DamageInfo(damage, static_cast<int>(DamageType::PURE), false, nullptr, nullptr);
    }
};

// ---- Riding ----

TEST_F(FairyCageTest, ACarrierHoldsItOnItsBackAndItFallsWhenTheCarrierDies)
{
    struct Case {
        const char* name;
        EntityType carrier;
        bool facingLeft;
        sf::Vector2f offset; // the cage's centre from the carrier's
    };
    // Offsets run from the carrier's centre, with negative y upwards. A bearer put at (300, 50)
    // has its centre at (308, 58), so a golem facing right holds the cage's centre at (298, 39).
    // Facing left mirrors only x, giving (318, 39). A kind without a place of its own holds the
    // cage centre on centre.
    const Case cases[] = {
        { "a golem facing right", EntityType::GOLEM, false, { -10.f, -19.f } },
        { "a golem facing left", EntityType::GOLEM, true, { 10.f, -19.f } },
        { "a juggernaut", EntityType::JUGGERNAUT, false, { -10.f, -22.f } },
        { "another monster", EntityType::HARPY, false, { 0.f, 0.f } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cage starts 200 px away from its carrier, so the offset can only come from being
        // carried.
        const auto cage = cageAt(100.f, 1);
        const auto bearer = bearerAt(c.carrier, 300.f, 50.f);
        bearer->facingLeft = c.facingLeft;
        ASSERT_TRUE(cage->attachTo(bearer));
        gameSteps(3);
        EXPECT_FLOAT_EQ(cage->getCenterX() - bearer->getCenterX(), c.offset.x);
        EXPECT_FLOAT_EQ(cage->getCenterY() - bearer->getCenterY(), c.offset.y);
        EXPECT_FALSE(cage->collidesWithTiles || cage->collidesWithEntities);

        bearer->dead = true;
        // Taken after the carrier is marked dead but before the next step, so it is the last
        // carried position. The 90 steps leave time for the fall to the floor.
        const float where = cage->x;
        gameSteps(90);
        EXPECT_EQ(cage->carrier, nullptr);
        EXPECT_FLOAT_EQ(cage->x, where) << "it drops where it is";
        EXPECT_FLOAT_EQ(cage->y + cage->height, FLOOR) << "and stands on the floor";
        EXPECT_TRUE(cage->onGround && cage->collidesWithTiles && cage->collidesWithEntities);
        // The cases share one level, so the cage is marked dead and one step is run before the
        // next case adds its own.
        cage->dead = true;
        gameStep();
    }
}

TEST_F(FairyCageTest, OnlyAMonsterCarriesTheCage)
{
    const auto cage = cageAt(100.f);
    // A second cage is a unit but no monster. It and a null carrier are both refused, and the cage
    // is left without a carrier.
    auto other = std::make_shared<FairyCage>(200.f, 50.f, 0);
    EXPECT_FALSE(cage->attachTo(other));
    EXPECT_FALSE(cage->attachTo(nullptr));
    EXPECT_EQ(cage->carrier, nullptr);
}

// ---- Hits ----

TEST_F(FairyCageTest, OnlyTheHitThatBreaksItReleasesItsFairy)
{
    // The lowest and the highest of the four variants. They stand at x = 100 and x = 400.
    for (int variant : { 0, 3 }) {
        SCOPED_TRACE(variant);
        const auto cage = cageAt(100.f + 100.f * static_cast<float>(variant), variant);
        DamageInfo first = blow(3);
        // hurt() answers 1 for a hit that counts and 0 for one that is refused; it does not return
        // the damage, which is 3 here.
        ASSERT_EQ(cage->hurt(first), 1);
        EXPECT_FLOAT_EQ(cage->hp, 1.f);
        EXPECT_EQ(cage->shakeTimer, FairyCage::SHAKE_STEPS);
        // The timer loses one per step. The second blow waits until the shaking is over, so this
        // test says nothing about a hit during it.
        gameSteps(FairyCage::SHAKE_STEPS);
        EXPECT_EQ(cage->shakeTimer, 0) << "it shakes for 14 steps";
        EXPECT_TRUE(fairies().empty()) << "and releases nothing";

        DamageInfo last = blow(3);
        ASSERT_EQ(cage->hurt(last), 1);
        // No step runs between these blows and the checks that follow. The refusal therefore comes
        // from the broken cage itself, and the fairy is already in the entity list when the
        // breaking hurt() returns.
        DamageInfo after = blow(3);
        EXPECT_EQ(cage->hurt(after), 0) << "a broken cage takes no more hits";
        const auto freed = fairies();
        ASSERT_EQ(freed.size(), 1u);
        EXPECT_EQ(freed[0]->variant, variant);
        EXPECT_FLOAT_EQ(freed[0]->getCenterX(), cage->getCenterX());
        EXPECT_FLOAT_EQ(freed[0]->y, cage->y);
        // The bubble has its own dead flag, and breaking the cage must set it too.
        EXPECT_TRUE(cage->speechBubble->dead);
        gameStep();
        EXPECT_EQ(fairies().size(), 1u);
        // The next variant expects no fairy in the list before its cage breaks, so the freed one
        // has to be gone by then.
        for (const auto& fairy : freed)
            fairy->dead = true;
        gameStep();
    }
}

// ---- The call for help ----

TEST_F(FairyCageTest, APlayerWithin20TilesHearsTheCallEvery20Steps)
{
    // The player stands 100 px to the left of the cage, well within 20 tiles of 16 px, which are
    // 320 px.
    const auto cage = cageAt(300.f);
    addPlayer(200.f, FLOOR - 12.f);
    gameSteps(19);
    EXPECT_EQ(cage->helpTimer, 0);
    gameStep();
    // The step that starts the call also takes the first one off the timer, hence one less than
    // HELP_STEPS.
    EXPECT_EQ(cage->helpTimer, FairyCage::HELP_STEPS - 1) << "the call starts on the 20th step";
    EXPECT_TRUE(cage->speechBubble->isShowing(FairyCage::ICON_DISTRESS));
    // Nineteen more steps bring the timer to HELP_STEPS - 20; the twentieth sets it anew and again
    // takes one off.
    gameSteps(19);
    EXPECT_EQ(cage->helpTimer, FairyCage::HELP_STEPS - 20);
    gameStep();
    EXPECT_EQ(cage->helpTimer, FairyCage::HELP_STEPS - 1) << "renewed every 20 steps";

    // Without a player the call is not renewed and runs out.
    players.clear();
    // Counting down from HELP_STEPS - 1, forty steps without renewal leave HELP_STEPS - 41.
    gameSteps(40);
    EXPECT_EQ(cage->helpTimer, FairyCage::HELP_STEPS - 41);
}

// ---- Replicated state ----

TEST_F(FairyCageTest, ACopyTakesTheStateAndChecksIt)
{
    const auto bearer = bearerAt(EntityType::GOLEM, 300.f, 50.f);
    // Carriers are looked up by network id, so each candidate gets an id of its own and is in the
    // level before any copy reads a state.
    bearer->netId = 7;
    // Neither of these carries a cage: a scenery entity, and a unit that is no monster.
    std::shared_ptr<Entity> scenery = std::make_shared<SpeechBubble>(0.f, 0.f);
    scenery->netId = 8;
    level->addEntity(scenery);
    std::shared_ptr<Entity> unit = std::make_shared<FairyCage>(0.f, 0.f, 0);
    unit->netId = 10;
    level->addEntity(unit);
    const auto cage = cageAt(100.f, 2);
    cage->helpTimer = 100;
    cage->shakeTimer = 5;
    cage->attachTo(bearer);
    const EntityState good = cage->getEntityState();
    // The variant travels as one bit, so variant 2 is 1 << 2 = 4. The carrier's id is in flags4;
    // the cases below show the help timer in flags2 and the shake timer in flags3.
    EXPECT_EQ(good.flags, 4u);
    EXPECT_EQ(static_cast<std::int32_t>(good.flags4), 7);

    struct Case {
        const char* name;
        void (*change)(EntityState&);
        int variant; // -1: refused whole
        int helpTimer;
        int shakeTimer;
        bool carried;
        const char* logged;
    };
    // In 0xC bits 2 and 3 are set and the lower one wins, giving variant 2. 0x10 sets bit 4,
    // outside the four variant bits, so the whole state is refused and the copy keeps its timers
    // at 0. A bad carrier id costs only the link: variant and timers are still taken.
    const Case cases[] = {
        { "as sent", [](EntityState&) {}, 2, 100, 5, true, nullptr },
        { "two variant bits: the lowest", [](EntityState& s) { s.flags = 0xCu; }, 2, 100, 5, true, nullptr },
        { "no variant bit", [](EntityState& s) { s.flags = 0x10u; }, -1, 0, 0, false,
            "FairyCage::setEntityState: refused a first state without a fairy variant" },
        { "timers out of range",
            [](EntityState& s) {
                // Timers are clamped instead of refused: 100000 comes down to HELP_STEPS and -3
                // goes up to 0.
                s.flags2 = ::wire(100000);
                s.flags3 = ::wire(-3);
            },
            2, FairyCage::HELP_STEPS, 0, true, nullptr },
        { "a carrier that is no unit", [](EntityState& s) { s.flags4 = ::wire(8); }, 2, 100, 5, false,
            "FairyCage::setEntityState: refused carrier netId 8, which is no unit but a SpeechBubble" },
        { "a carrier that is no monster", [](EntityState& s) { s.flags4 = ::wire(10); }, 2, 100, 5, false,
            "FairyCage::attachTo: only a monster carries a cage, not FairyCage" },
        { "a carrier that is not there", [](EntityState& s) { s.flags4 = ::wire(99); }, 2, 100, 5, false, nullptr },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EntityState state = good;
        c.change(state);
        auto copy = networkCopy<FairyCage>(EntityType::FAIRY_CAGE);
        ASSERT_TRUE(copy);
        copy->setEntityState(state);
        if (c.logged != nullptr) {
            EXPECT_TRUE(logContains(c.logged));
        }
        // The copy stops waiting as soon as one state is accepted, so the flag stays set only in
        // the refused case.
        EXPECT_EQ(copy->awaitingFirstState, c.variant < 0);
        if (c.variant >= 0) {
            EXPECT_EQ(copy->variant, c.variant);
        }
        EXPECT_EQ(copy->helpTimer, c.helpTimer);
        EXPECT_EQ(copy->shakeTimer, c.shakeTimer);
        EXPECT_EQ(copy->carrier != nullptr, c.carried);
        if (c.carried) {
            // The same offset as for the golem facing right in the riding test: a copy is held
            // just as the original is.
            EXPECT_FLOAT_EQ(copy->carryOffsetX, -10.f);
            EXPECT_FLOAT_EQ(copy->carryOffsetY, -19.f);
        }
    }
}

} // namespace
