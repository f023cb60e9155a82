// Boulders, boulder traps, spikes and spike traps made through the kind table and stepped by the entity pass:
// the plate's settling, the rock's crushes, the spikes' strikes and the spike trap's timing.
#include "entity/EntityFactory.h"
#include "level/TileGridSupport.h"
#include "net/CopyFields.h"
#include "objects/Boulder.h"
#include "objects/BoulderTrap.h"
#include "objects/Spikes.h"
#include "player/PlayerLevelTest.h"
#include "support/NetworkCopy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

class BoulderTest : public PlayerLevelTest {
protected:
    void SetUp() override
    {
        PlayerLevelTest::SetUp();
        // Twelve tiles wide and nine high: a ceiling at row 0, the floor at row 8 (y = 128).
        build({
            "############",
            "#..........#",
            "#..........#",
            "#..........#",
            "#..........#",
            "#..........#",
            "#..........#",
            "#..........#",
            "############",
        });
    }
    void build(const std::vector<std::string>& rows)
    {
        release();
        level = makeTileLevel(rows);
        level->setEntities(&entities);
    }
    // An object as the kind table makes one outside a room (a tool's argument), added to the level.
    template <class T> std::shared_ptr<T> make(EntityType type, float x, float y, int argument = 0)
    {
        EntityFactory::Making making;
        making.x = x;
        making.y = y;
        making.level = level.get();
        making.argument = argument;
        const EntityFactory::KindLine& line = EntityFactory::getKind(type);
        std::shared_ptr<Entity> made = line.make != nullptr ? line.make(making) : nullptr;
        if (made)
            level->addEntity(made);
        return std::dynamic_pointer_cast<T>(made);
    }
    std::shared_ptr<Boulder> hungBoulder(const BoulderTrap& trap) const
    {
        return std::dynamic_pointer_cast<Boulder>(trap.boulder.lock());
    }
};

// The plate starts down. Whatever stands on it from the start does not fire it while it stays; once the plate
// has been free for 60 steps, a rock coming down on it fires the trap, and six steps later the hung boulder
// leaves the ceiling straight above it.
TEST_F(BoulderTest, APlateSettlesBeforeItFiresAndDropsItsBoulderSixStepsLater)
{
    struct Case {
        const char* name;
        bool heldAtStart; // a rock rests on the plate when the level starts
        int freedAt; // the step the resting rock breaks (-1: never)
        int droppedAt; // the step a rock is dropped onto the plate (-1: never)
        bool fires;
    };
    const Case cases[] = {
        { "an empty plate fires when a rock lands", false, -1, 10, true },
        { "a rock resting from the start never fires it", true, -1, -1, false },
        { "free for 30 steps is not long enough", true, 5, 35, false },
        { "free for 60 steps and more is", true, 5, 110, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        const auto trap = make<BoulderTrap>(EntityType::BOULDER_TRAP, 84.f, 119.f);
        ASSERT_TRUE(trap);
        EXPECT_EQ(trap->x, 80.f); // snapped to its tile
        EXPECT_EQ(trap->y, 112.f);
        const auto hung = hungBoulder(*trap);
        ASSERT_TRUE(hung);
        EXPECT_EQ(hung->y, 0.f); // in the ceiling tile above
        EXPECT_TRUE(hung->hanging);
        std::shared_ptr<Boulder> resting;
        if (c.heldAtStart)
            resting = make<Boulder>(EntityType::BOULDER, 80.f, 112.f, BOULDER_ROLLING);
        int firedAt = -1;
        int releasedAt = -1;
        for (int step = 0; step < 200; ++step) {
            if (step == c.freedAt)
                resting->shatter();
            if (step == c.droppedAt)
                make<Boulder>(EntityType::BOULDER, 80.f, 80.f, BOULDER_ROLLING);
            pass();
            if (firedAt < 0 && trap->triggered)
                firedAt = step;
            if (releasedAt < 0 && hung->active)
                releasedAt = step;
        }
        EXPECT_EQ(firedAt >= 0, c.fires);
        if (c.fires) {
            EXPECT_EQ(releasedAt - firedAt, 6);
            EXPECT_GT(hung->y, 64.f); // it fell
        } else {
            EXPECT_EQ(releasedAt, -1);
        }
    }
}

// A plate under a column open to the top of a level open at the top hangs its boulder in the top row instead
// of searching the sky for a ceiling; plates in rock or outside the level remove themselves.
TEST_F(BoulderTest, APlateFindsItsCeilingWithinTheLevelOrRemovesItself)
{
    build({
        "#####.######",
        "#..........#",
        "#..........#",
        "############",
    });
    level->openTop = true;
    const auto open = make<BoulderTrap>(EntityType::BOULDER_TRAP, 80.f, 32.f);
    ASSERT_TRUE(open);
    ASSERT_TRUE(hungBoulder(*open));
    EXPECT_EQ(hungBoulder(*open)->y, 0.f);
    EXPECT_FALSE(open->dead);

    const auto inRock = make<BoulderTrap>(EntityType::BOULDER_TRAP, 32.f, 48.f);
    const auto outside = make<BoulderTrap>(EntityType::BOULDER_TRAP, 400.f, 32.f);
    EXPECT_TRUE(inRock->dead);
    EXPECT_TRUE(outside->dead);
    EXPECT_FALSE(hungBoulder(*inRock));
    EXPECT_FALSE(hungBoulder(*outside));
}

// A rolling rock dropped from the ceiling onto what stands under it: a creature dies, a golem loses 10 less its
// armour's share (an armour of 1 takes 0 or 1) and the rock breaks on it, a knight standing on the floor dies; the small rock of an unstable floor costs 1 and
// bursts. A crushed unit is crushed once per fall.
TEST_F(BoulderTest, TheCrushTable)
{
    struct Case {
        const char* name;
        EntityType kind;
        int variant;
        float lost; // hp lost; -1 for all of it
        float armour; // the victim's armour, which takes from 0 to this much off the blow
        bool rockBreaks;
    };
    const Case cases[] = {
        { "a goblin", EntityType::GOBLIN, BOULDER_ROLLING, -1.f, 0.f, false },
        { "a golem", EntityType::GOLEM, BOULDER_ROLLING, 10.f, 1.f, true },
        { "a knight on the floor", EntityType::PLAYER, BOULDER_ROLLING, -1.f, 0.f, false },
        { "a knight under the falling rock", EntityType::PLAYER, BOULDER_FALLING_ROCK, 1.f, 0.f, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        std::shared_ptr<Unit> victim;
        if (c.kind == EntityType::PLAYER) {
            victim = newPlayer(80.f, 100.f);
            victim->hp = victim->maxHp = 200.f;
        } else {
            victim = make<Unit>(c.kind, 78.f, 96.f);
        }
        ASSERT_TRUE(victim);
        for (int i = 0; i < 30; ++i)
            pass(); // settled on the floor
        const float before = victim->hp;
        const float rockX = victim->getCenterX() - (c.variant == BOULDER_FALLING_ROCK ? 5.f : 7.5f);
        const auto rock = make<Boulder>(EntityType::BOULDER, rockX, 16.f, c.variant);
        ASSERT_TRUE(rock);
        bool rockGone = false;
        for (int i = 0; i < 260 && !rockGone; ++i) {
            pass();
            rockGone = rock->dead;
        }
        if (c.lost < 0.f)
            EXPECT_TRUE(victim->dead || victim->hp <= 0.f) << victim->hp;
        else {
            EXPECT_LE(before - victim->hp, c.lost);
            EXPECT_GE(before - victim->hp, c.lost - c.armour);
            EXPECT_EQ(before - victim->hp, std::floor(before - victim->hp)) << "whole points";
        }
        EXPECT_EQ(rockGone, c.rockBreaks);
    }
}

// A client's copy takes the variants the game has and keeps its own for any other number on the wire.
TEST_F(BoulderTest, AReceivedVariantOutsideTheFiveIsRefused)
{
    ClientLevel client;
    const auto copy = client.copy<Boulder>(EntityType::BOULDER);
    ASSERT_TRUE(copy);
    EntityState state(EntityType::BOULDER, 40.f, 40.f);
    for (const int variant : { 4, 5, 255, 2 }) {
        SCOPED_TRACE(variant);
        const int before = copy->variant;
        state.owner = static_cast<std::uint8_t>(variant);
        copy->setEntityState(state);
        EXPECT_EQ(copy->variant, variant < Boulder::VARIANT_COUNT ? variant : before);
        EXPECT_EQ(copy->height, variant < Boulder::VARIANT_COUNT && variant >= BOULDER_MAGIC ? 32.f : copy->height);
    }
}

// A rock that lands shows its squash for a while; its copy, which judges no landing itself, shows it while the
// server's rock does, and the network check's field comparison finds nothing the copy lost.
TEST_F(BoulderTest, ARocksCopyShowsItsLandingWhileTheServersRockDoes)
{
    const auto rock = make<Boulder>(EntityType::BOULDER, 80.f, 16.f, BOULDER_ROLLING);
    ASSERT_TRUE(rock);
    rock->active = true;
    ClientLevel client;
    const auto copy = client.copy<Boulder>(EntityType::BOULDER);
    ASSERT_TRUE(copy);
    int landingSteps = 0;
    for (int step = 0; step < 120; ++step) {
        pass();
        const EntityState sent = rock->getEntityState();
        copy->setEntityState(sent);
        landingSteps += (sent.flags & 4u) != 0 ? 1 : 0;
        EXPECT_EQ(copy->getEntityState().flags & 4u, sent.flags & 4u) << "step " << step;
        for (const copy_fields::FieldLost& lost : copy_fields::stateFieldsLost({ &sent }, *copy))
            ADD_FAILURE() << "step " << step << ": the copy gives back " << lost.field << " " << lost.kept << " for "
                          << lost.sent;
        copy->interpolate();
    }
    EXPECT_GT(landingSteps, 0) << "the server's rock landed";
}

// A client's copy of a spike trap holds a received extension to the plate's range, and rests for one that is
// no number.
TEST_F(BoulderTest, AReceivedSpikeExtensionIsHeldToThePlatesRange)
{
    ClientLevel client;
    const auto copy = client.copy<SpikeTrap>(EntityType::SPIKE_TRAP);
    ASSERT_TRUE(copy);
    EntityState state(EntityType::SPIKE_TRAP, 40.f, 40.f);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const std::pair<float, float> cases[] = { { 0.5f, 0.5f }, { 5.f, 1.f }, { -1.f, 0.f },
        { inf, SpikeTrap::REST_EXTENSION }, { nan, SpikeTrap::REST_EXTENSION } };
    for (const auto& [sent, held] : cases) {
        SCOPED_TRACE(sent);
        state.dy = sent;
        copy->setEntityState(state);
        EXPECT_FLOAT_EQ(copy->extension, held);
    }
}

// Spikes strike a knight who falls onto them and spare one who walks on from the side; a rock that falls on
// them fast enough breaks them, and broken spikes hurt nobody.
TEST_F(BoulderTest, SpikesKillAFallingKnightAndBreakUnderAFallingRock)
{
    const auto stander = newPlayer(142.f, 100.f);
    for (int i = 0; i < 30; ++i)
        pass(); // on the floor
    // Spikes under the standing knight's feet and under a knight about to fall.
    const auto spikes = make<Spikes>(EntityType::SPIKES, 48.f, 112.f);
    const auto walked = make<Spikes>(EntityType::SPIKES, 144.f, 112.f);
    ASSERT_TRUE(spikes && walked);
    const auto faller = newPlayer(52.f, 20.f);
    faller->hp = faller->maxHp = stander->hp = stander->maxHp = 200.f;
    for (int i = 0; i < 60; ++i)
        pass();
    EXPECT_LE(faller->hp, 0.f);
    EXPECT_FLOAT_EQ(stander->hp, 200.f);

    const auto underRock = make<Spikes>(EntityType::SPIKES, 96.f, 112.f);
    make<Boulder>(EntityType::BOULDER, 96.f, 16.f, BOULDER_ROLLING);
    for (int i = 0; i < 60; ++i)
        pass();
    EXPECT_TRUE(underRock->broken);
    EXPECT_FALSE(spikes->broken);
    EXPECT_FALSE(walked->broken);
}

// A knight landing on a spike trap primes it; 23 steps later the spikes thrust and kill him. A creature
// standing on a plate never primes it.
TEST_F(BoulderTest, SpikesThrust23StepsAfterAKnightPrimesTheTrap)
{
    const auto trap = make<SpikeTrap>(EntityType::SPIKE_TRAP, 48.f, 112.f);
    const auto quiet = make<SpikeTrap>(EntityType::SPIKE_TRAP, 144.f, 112.f);
    ASSERT_TRUE(trap && quiet);
    const auto goblin = make<Unit>(EntityType::GOBLIN, 146.f, 96.f);
    const auto knight = newPlayer(50.f, 60.f);
    knight->hp = knight->maxHp = 200.f;
    int primedAt = -1;
    int thrustAt = -1;
    int diedAt = -1;
    for (int step = 0; step < 120; ++step) {
        pass();
        if (primedAt < 0 && trap->primed)
            primedAt = step;
        if (thrustAt < 0 && trap->extended)
            thrustAt = step;
        if (diedAt < 0 && knight->hp <= 0.f)
            diedAt = step;
    }
    ASSERT_GE(primedAt, 0);
    EXPECT_EQ(thrustAt - primedAt, 23);
    EXPECT_EQ(diedAt, thrustAt);
    EXPECT_FALSE(quiet->primed);
    EXPECT_FALSE(quiet->extended);
}

} // namespace
