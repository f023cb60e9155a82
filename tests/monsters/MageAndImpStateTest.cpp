// The replicated state of the elemental mage and the imp: what the authority packs, a client's copy (made by the
// kind table as the network factory makes it) unpacks to the same words and the same visible state; states with an
// element that is not one, a cast timer beyond its duration or a number that is not one are refused, and the
// refusal is logged once, not once a state.
#include "monsters/ElementalMage.h"
#include "monsters/Imp.h"

#include "base/Random.h"
#include "monsters/CaveFloorTest.h"
#include "resources/gfx/Sprite.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

// Packs states from mages and imps in a server-side level and gives them to copies made by
// networkCopy, which live in a client level of their own. The first test compares flag words and
// visible state after one hand-over, the second sends spoiled states to copies that already hold a
// good one, and the third lets a copy show a charge that the server's level draws nothing for. A
// copy learns about its creature only through setEntityState, so whatever a test finds on it came
// from the state or was worked out from it.
const std::vector<std::string> HALL = {
    "####################",
    "#..................#",
    "#..................#",
    "#..................#",
    "#..................#",
    "#..................#",
    "#..................#",
    "#..................#",
    "#..................#",
    "####################",
};

// Fixture that gives each test the same random seed and a fresh HALL before its first line runs.
class MageAndImpStateTest : public CaveFloorTest {
protected:
    void SetUp() override
    {
        CaveFloorTest::SetUp();
        seedRandom(2);
        makeLevel(HALL);
    }
};

TEST_F(MageAndImpStateTest, ACopyUnpacksWhatTheAuthorityPacked)
{
    const auto knight = addPlayer(40.f, 120.f);
    // The knight needs a network id because the copy of the summoned imp, which is given nothing
    // but the state, must end up with this very knight as its master.
    knight->netId = 31;
    struct Case {
        const char* what;
        EntityType type;
        // Applied to the authority's creature before its state is packed. It is a std::function
        // because the summoned imp's case captures the knight, which a plain function pointer
        // could not.
        std::function<void(Entity&)> set;
    };
    const Case cases[] = {
        { "a fresh fire mage", EntityType::ELEMENTAL_MAGE, [](Entity&) {} },
        { "an ice mage charging the icebolt, shaken", EntityType::ELEMENTAL_MAGE,
            [](Entity& e) {
                auto& m = static_cast<ElementalMage&>(e);
                m.setEMType(ElementalMage::ICE, true);
                m.spellKind = 3;
                m.castDuration = 60;
                // Part of the way through the charge: 17 of 60 steps.
                m.castTimer = 17;
                m.shakeTimer = 12;
                m.facingLeft = true;
            } },
        { "a lightning mage charging the ball", EntityType::ELEMENTAL_MAGE,
            [](Entity& e) {
                auto& m = static_cast<ElementalMage&>(e);
                m.setEMType(ElementalMage::LIGHTNING, true);
                m.spellKind = 4;
                m.castDuration = 110;
                // The upper limit: a timer equal to its duration, 110 of 110, must still be
                // accepted, as only one beyond it is refused.
                m.castTimer = 110;
            } },
        { "a dead mage", EntityType::ELEMENTAL_MAGE,
            [](Entity& e) {
                e.dead = true;
                e.onGround = true;
            } },
        { "an idle imp", EntityType::IMP, [](Entity&) {} },
        { "a lunging imp, hurt", EntityType::IMP,
            [](Entity& e) {
                auto& i = static_cast<Imp&>(e);
                // Only lunging is set and windUp is left alone; the copy is expected to work out
                // its own windUp from this.
                i.lunging = true;
                i.hurtFlash = 20;
                i.facingLeft = true;
            } },
        { "a summoned imp", EntityType::IMP, [&knight](Entity& e) { static_cast<Imp&>(e).setMaster(knight); } },
        { "a dead imp on the floor", EntityType::IMP,
            [](Entity& e) {
                e.dead = true;
                e.onGround = true;
            } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::shared_ptr<Entity> made = spawn<Entity>(c.type, 120.f, 100.f);
        ASSERT_TRUE(made);
        c.set(*made);
        const EntityState state = made->getEntityState();
        // A new copy for each case, so nothing left over from an earlier state can make a
        // comparison pass.
        auto copy = networkCopy<Entity>(c.type);
        ASSERT_TRUE(copy);
        copy->setEntityState(state);
        // Packing the copy again catches flag bits that were read but not kept, which the field
        // checks below might miss.
        const EntityState again = copy->getEntityState();
        EXPECT_EQ(again.flags, state.flags);
        EXPECT_EQ(again.flags2, state.flags2);
        EXPECT_FLOAT_EQ(copy->x, made->x);
        EXPECT_FLOAT_EQ(copy->hp, made->hp);
        EXPECT_EQ(copy->dead, made->dead);
        // The drawing depth follows from the dead bit: 1 for a body, 3 for a living creature.
        EXPECT_EQ(copy->depth, made->dead ? 1 : 3);
        if (auto mage = std::dynamic_pointer_cast<ElementalMage>(made)) {
            auto mageCopy = std::static_pointer_cast<ElementalMage>(copy);
            EXPECT_EQ(mageCopy->element, mage->element);
            EXPECT_EQ(mageCopy->previousElement, mage->previousElement);
            EXPECT_EQ(mageCopy->spellKind, mage->spellKind);
            EXPECT_EQ(mageCopy->castTimer, mage->castTimer);
            // Both sides choose their sprite anew from their own fields, so equal file names show
            // that the copy has what it needs to look the same.
            mageCopy->updateSprite();
            mage->updateSprite();
            EXPECT_EQ(mageCopy->getCurrentSprite()->getFileName(), mage->getCurrentSprite()->getFileName());
        } else {
            // The cast is unchecked and relies on the table holding mages and imps only; a third
            // kind would need a branch of its own.
            auto imp = std::static_pointer_cast<Imp>(made);
            auto impCopy = std::static_pointer_cast<Imp>(copy);
            EXPECT_EQ(impCopy->lunging, imp->lunging);
            // windUp is not sent as a number: a lunging copy has the full WIND_UP_STEPS, any other
            // has 0.
            EXPECT_EQ(impCopy->windUp, imp->lunging ? Imp::WIND_UP_STEPS : 0);
            // Only whether the flash is on has to match. The authority's count of 20 may be a
            // different positive number on the copy.
            EXPECT_EQ(impCopy->hurtFlash > 0, imp->hurtFlash > 0);
            EXPECT_TRUE(impCopy->master == imp->master);
            if (imp->master) {
                ASSERT_NE(impCopy->getCurrentSprite(), nullptr);
                EXPECT_EQ(impCopy->getCurrentSprite()->getPaletteName(), "blue");
            }
        }
    }
}

TEST_F(MageAndImpStateTest, StatesWithValuesOutsideTheirRangeAreRefusedAndLoggedOnce)
{
    auto mage = spawn<ElementalMage>(EntityType::ELEMENTAL_MAGE, 120.f, 100.f);
    mage->setEMType(ElementalMage::ICE, false);
    auto imp = spawn<Imp>(EntityType::IMP, 60.f, 60.f);
    const EntityState goodMage = mage->getEntityState();
    const EntityState goodImp = imp->getEntityState();
    auto mageCopy = networkCopy<ElementalMage>(EntityType::ELEMENTAL_MAGE);
    auto impCopy = networkCopy<Imp>(EntityType::IMP);
    mageCopy->setEntityState(goodMage);
    impCopy->setEntityState(goodImp);
    // Shows that the good state was taken. A fresh mage is a fire mage, so ICE can only have come
    // from the state, and the checks after the bad states then prove that it was kept.
    ASSERT_EQ(mageCopy->element, ElementalMage::ICE);
    ASSERT_EQ(mageCopy->previousElement, ElementalMage::FIRE);

    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* what;
        bool mageCase;
        std::function<void(EntityState&)> spoil;
    };
    // The element sits in bits 14 and 15 and the previous element in bits 12 and 13, so OR-ing in
    // 3 gives 3 whatever was there. The cast timer starts at bit 24; raising it alone leaves it
    // without a duration to match.
    const Case cases[] = {
        { "element 3", true, [](EntityState& s) { s.flags |= 3u << 14; } },
        { "previous element 3", true, [](EntityState& s) { s.flags |= 3u << 12; } },
        { "cast timer beyond the duration", true, [](EntityState& s) { s.flags |= 50u << 24; } },
        { "a position that is not a number", true, [nan](EntityState& s) { s.x = nan; } },
        { "an endless velocity", true, [inf](EntityState& s) { s.dy = inf; } },
        { "an imp's position that is not a number", false, [nan](EntityState& s) { s.y = nan; } },
        { "an imp's hit points that are not a number", false, [nan](EntityState& s) { s.hp = nan; } },
    };
    // Three rounds make 15 bad states for the mage's copy and 6 for the imp's, enough to tell a
    // line per copy from a line per state.
    for (int round = 0; round < 3; ++round) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            EntityState bad = c.mageCase ? goodMage : goodImp;
            c.spoil(bad);
            // The casts give both branches the same type, as the conditional operator needs, and
            // the call then goes to the right class through Entity.
            Entity& copy = c.mageCase ? static_cast<Entity&>(*mageCopy) : static_cast<Entity&>(*impCopy);
            const float keptX = copy.x;
            const float keptY = copy.y;
            copy.setEntityState(bad);
            EXPECT_FLOAT_EQ(copy.x, keptX);
            EXPECT_FLOAT_EQ(copy.y, keptY);
            // The speeds are not compared with earlier values, only checked to be finite, so a bad
            // number that slipped in would show here.
            EXPECT_TRUE(std::isfinite(copy.vx) && std::isfinite(copy.vy) && std::isfinite(copy.hp));
        }
        EXPECT_EQ(mageCopy->element, ElementalMage::ICE);
        EXPECT_EQ(mageCopy->previousElement, ElementalMage::FIRE);
    }
    int mageLines = 0;
    int impLines = 0;
    for (const std::string& line : logLines()) {
        // A found line adds 1, as the comparison's bool converts to int.
        mageLines += line.find("ElementalMage::setEntityState") != std::string::npos;
        impLines += line.find("Imp::setEntityState") != std::string::npos;
    }
    EXPECT_EQ(mageLines, 1) << "once per copy, not once per state";
    EXPECT_EQ(impLines, 1);
}

// A server's level makes no particles; a client's copy shows the charge from the cast timer and the spell it is
// told of.
TEST_F(MageAndImpStateTest, AClientCopyShowsTheChargeTheServerOnlyCounts)
{
    // Turned off on the server's level only; the copy made further down belongs to the client
    // level, which still makes particles.
    level->particlesEnabled = false;
    addPlayer(60.f, 120.f);
    passes(20);
    auto mage = spawn<ElementalMage>(EntityType::ELEMENTAL_MAGE, 170.f, 120.f);
    // Steps until the mage begins a charge by itself, and gives up after 400 steps so that a mage
    // that never casts fails the check below.
    for (int i = 0; i < 400 && mage->castTimer == 0; ++i)
        gameStep();
    ASSERT_GT(mage->castTimer, 0);
    ASSERT_EQ(mage->spellKind, 0) << "a fireball from afar";
    // The charge runs on for five steps, so the zero particles are counted while the mage is
    // casting. The state packed next also starts the copy part-way through.
    gameSteps(5);
    EXPECT_EQ(level->getParticleSystem()->getAllocatedCount(), 0u);

    auto copy = networkCopy<ElementalMage>(EntityType::ELEMENTAL_MAGE);
    copy->setEntityState(mage->getEntityState());
    ASSERT_EQ(copy->spellKind, 0);
    ASSERT_EQ(copy->castTimer, mage->castTimer);
    for (int i = 0; i < 5; ++i)
        copy->interpolate();
    // The copy has had one state and five interpolation steps, so these five particles come from
    // its own reading of the spell and the timer.
    EXPECT_EQ(networkClientLevel().getParticleSystem()->getAllocatedCount(), 5u) << "one fire particle a step";
}

} // namespace
