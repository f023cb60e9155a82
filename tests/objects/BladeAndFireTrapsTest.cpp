// The room traps that cut, burn, gas and shock: saws on their tracks, pendulum axes, fire spinners and their
// sticks, gas clouds and electric traps, made through the kind table and stepped by the entity pass.
#include "combat/Projectile.h"
#include "combat/SpellEntity.h"
#include "entity/EntityFactory.h"
#include "entity/StatusEffect.h"
#include "level/EntityLocation.h"
#include "level/TileGridSupport.h"
#include "objects/ElecTrap.h"
#include "objects/FireSpinner.h"
#include "objects/GasTrap.h"
#include "objects/PendulumAxe.h"
#include "objects/SawBlade.h"
#include "player/PlayerLevelTest.h"
#include "support/NetworkCopy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

class TrapsTest : public PlayerLevelTest {
protected:
    void SetUp() override
    {
        PlayerLevelTest::SetUp();
        // Twelve tiles wide and nine high; a ceiling at row 0, the floor at row 8 (y = 128), a wall stub at
        // columns 1 and 7 of row 3.
        level = makeTileLevel({
            "############",
            "#..........#",
            "#..........#",
            "##.....#...#",
            "#..........#",
            "#..........#",
            "#..........#",
            "#..........#",
            "############",
        });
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
    int countSpells(int kind) const
    {
        return static_cast<int>(std::count_if(entities.begin(), entities.end(), [&](const auto& e) {
            const auto* spell = dynamic_cast<const SpellEntity*>(e.get());
            return spell != nullptr && spell->spellType == kind;
        }));
    }
};

// A saw running along row 3 between the wall stubs lays its track over the outermost free tiles, travels to an
// end, reverses there with its spin, and keeps creatures off exactly the tiles of its run.
TEST_F(TrapsTest, AHorizontalSawLaysItsTrackBetweenWallsAndReversesAtEachEnd)
{
    const auto saw = make<SawBlade>(EntityType::SAW_BLADE, 60.f, 52.f, SAW_BLADE_HORIZONTAL);
    ASSERT_TRUE(saw);
    pass();
    ASSERT_EQ(saw->trackPoints.size(), 2u);
    EXPECT_EQ(saw->trackPoints[0], sf::Vector2f(40.f, 56.f)); // column 2, the first free one right of the stub
    EXPECT_EQ(saw->trackPoints[1], sf::Vector2f(104.f, 56.f)); // column 6, left of the stub at 7
    const auto tiles = saw->getTrackTiles();
    ASSERT_EQ(tiles.size(), 5u);
    EXPECT_EQ(tiles.front(), std::make_pair(2, 3));
    EXPECT_EQ(tiles.back(), std::make_pair(6, 3));

    int reversals = 0;
    bool previous = saw->forward;
    float leftmost = saw->getCenterX();
    float rightmost = leftmost;
    for (int i = 0; i < 400; ++i) {
        pass();
        leftmost = std::min(leftmost, saw->getCenterX());
        rightmost = std::max(rightmost, saw->getCenterX());
        EXPECT_LE(std::hypot(saw->vx, saw->vy), 2.f + 1e-4f);
        if (saw->forward != previous)
            ++reversals;
        previous = saw->forward;
    }
    EXPECT_GE(reversals, 2);
    EXPECT_NEAR(leftmost, 40.f, 0.2f);
    EXPECT_NEAR(rightmost, 104.f, 0.2f);
    EXPECT_FLOAT_EQ(std::fabs(saw->spinSpeed), 8.f);
}

// Saws and axes cut a knight at most once every 15 steps for their damage range; a saw whose track was
// emptied by the editor stays put; bounds that arrive reversed from the host deal the lower one.
TEST_F(TrapsTest, BladesCutAKnightWithinTheirRangeAtMostEveryFifteenSteps)
{
    struct Case {
        EntityType kind;
        int low;
        int high;
    };
    for (const Case& blade : { Case { EntityType::SAW_BLADE, 2, 6 }, Case { EntityType::PENDULUM_AXE, 5, 10 } }) {
        SCOPED_TRACE(static_cast<int>(blade.kind));
        release();
        SetUp();
        const auto knight = newPlayer(40.f, 100.f);
        knight->hp = knight->maxHp = 1000.f;
        // Right where the knight stands: a saw spinning in place, an axe hung from the ceiling reaching him.
        const auto trap = make<Entity>(blade.kind, 44.f, 108.f, SAW_BLADE_NONE);
        ASSERT_TRUE(trap);
        if (blade.kind == EntityType::PENDULUM_AXE)
            static_cast<PendulumAxe&>(*trap).oscillationCycle = 0.25f; // hanging straight down
        float before = knight->hp;
        int cuts = 0;
        int lastCut = -100;
        for (int i = 0; i < 120; ++i) {
            pass();
            const float lost = before - knight->hp;
            before = knight->hp;
            if (lost <= 0.f)
                continue;
            ++cuts;
            EXPECT_GE(i - lastCut, 15);
            lastCut = i;
            EXPECT_GE(lost, static_cast<float>(blade.low));
            EXPECT_LE(lost, static_cast<float>(blade.high) + 0.01f);
        }
        EXPECT_GE(cuts, 1);
    }

    // The host's state with the bounds reversed (a difference the roll would divide by zero with).
    release();
    SetUp();
    const auto knight = newPlayer(40.f, 100.f);
    knight->hp = knight->maxHp = 1000.f;
    const auto saw = make<SawBlade>(EntityType::SAW_BLADE, 44.f, 108.f, SAW_BLADE_NONE);
    EntityState state = saw->getEntityState();
    state.flags3 = 7;
    state.flags4 = 6;
    saw->setEntityState(state);
    pass();
    EXPECT_FLOAT_EQ(knight->hp, 993.f);
    // The widest pair a host's state can carry rolls without overflowing (the axe cuts the same way): the next cut
    // takes far more than the 7 of the reversed pair.
    state.flags3 = 0;
    state.flags4 = 0x7FFFFFFFu;
    saw->setEntityState(state);
    // The knight, knocked away by the cut, stands on the blade again.
    knight->x = 40.f;
    knight->y = 100.f;
    knight->vx = 0.f;
    for (int i = 0; i < 200 && knight->hp == 993.f; ++i)
        pass();
    EXPECT_LT(knight->hp, 986.f);

    // The editor makes a resting saw a moving one: its empty track keeps it where it is.
    saw->editorMod();
    ASSERT_EQ(saw->behavior, SAW_BLADE_HORIZONTAL);
    const float x = saw->x;
    for (int i = 0; i < 5; ++i)
        pass();
    EXPECT_FLOAT_EQ(saw->x, x);
}

// An axe hangs from the ceiling above it: right under a solid tile its arm is shorter than a tile; a long arm
// swings its phase more slowly than the usual 0.006 a step.
TEST_F(TrapsTest, AnAxeHangsFromTheCeilingAboveIt)
{
    const auto shortArm = make<PendulumAxe>(EntityType::PENDULUM_AXE, 112.f - 4.5f, 64.f); // under the stub at (7, 3)
    const auto longArm = make<PendulumAxe>(EntityType::PENDULUM_AXE, 40.f, 116.f);
    ASSERT_TRUE(shortArm && longArm);
    pass();
    EXPECT_FLOAT_EQ(shortArm->pivotY, 64.f);
    EXPECT_LT(shortArm->armLength, 16.f);
    EXPECT_FLOAT_EQ(longArm->pivotY, 16.f);
    EXPECT_NEAR(longArm->armLength, 104.5f, 1e-3f);
    const float phase = longArm->oscillationCycle;
    pass();
    EXPECT_NEAR(longArm->oscillationCycle - phase, 0.006f, 1e-6f);
    longArm->armLength = 300.f;
    const float slowPhase = longArm->oscillationCycle;
    pass();
    EXPECT_NEAR(longArm->oscillationCycle - slowPhase, 1.4323944f / 300.f, 1e-6f);
}

// A flame leaves the emitter at 4 pixels a step and burns only from its third step on: a knight whose box ends
// within 12 pixels of the emitter is never burned; one reaching a little further is burned once by the stick,
// with the Burning effect.
TEST_F(TrapsTest, AFlameYoungerThanThreeStepsIsHarmless)
{
    struct Case {
        float reach; // how far past the emitter's centre the knight's box reaches
        bool burned;
    };
    for (const Case& c : { Case { 7.f, false }, Case { 11.f, true } }) {
        SCOPED_TRACE(c.reach);
        release();
        SetUp();
        const auto knight = newPlayer(40.f, 100.f);
        knight->hp = knight->maxHp = 100.f;
        pass();
        const float knightRight = knight->x + knight->width;
        const auto spinner = make<FireSpinner>(EntityType::FIRE_SPINNER, knightRight - c.reach - 4.f, knight->getCenterY() - 4.f, 1);
        ASSERT_TRUE(spinner);
        ASSERT_EQ(spinner->numFireSticks, 1);
        for (int i = 0; i < 12; ++i)
            pass();
        EXPECT_EQ(knight->hp < 100.f, c.burned) << knight->hp;
        EXPECT_EQ(knight->hasStatusEffect(STATUS_BURNING), c.burned);
        ASSERT_EQ(spinner->fireSticks.size(), 1u);
        EXPECT_EQ(spinner->fireSticks[0]->hitCooldowns.count(knight) != 0, c.burned);
    }
}

// The stick count makes entities on every peer: from a room record or the host's state it is held to the four a
// spinner can have, and a spinner leaving the level takes its sticks along.
TEST_F(TrapsTest, FireSticksAreHeldToWhatASpinnerCanHave)
{
    const auto spinner = make<FireSpinner>(EntityType::FIRE_SPINNER, 80.f, 80.f);
    ASSERT_TRUE(spinner);
    EntityLocation record("FireSpinner", 80.f, 80.f);
    record.variables.emplace_back("numFireSticks", 1000000);
    spinner->load(record);
    EXPECT_EQ(spinner->numFireSticks, 4);

    ClientLevel client;
    const auto copy = makeClientCopy<FireSpinner>(EntityType::FIRE_SPINNER, *client.level);
    ASSERT_TRUE(copy);
    EntityState state = spinner->getEntityState();
    state.flags = 0xFFFFFF01u;
    copy->setEntityState(state);
    copy->interpolate();
    EXPECT_EQ(copy->fireSticks.size(), 4u);
    EXPECT_TRUE(copy->rotateClockwise);

    pass();
    const std::vector<std::shared_ptr<FireStick>> sticks = spinner->fireSticks;
    ASSERT_EQ(sticks.size(), 4u);
    spinner->setLevel(nullptr);
    spinner->dead = true;
    pass();
    for (const auto& stick : sticks)
        EXPECT_EQ(std::find(entities.begin(), entities.end(), stick), entities.end());
}

// Gas poisons every unit of another team inside it for 2 every 30 steps and runs out after 600 steps; its size
// from the host is held to a sane box. A spout hangs from the ceiling above it.
TEST_F(TrapsTest, AGasCloudPoisonsEveryThirtyStepsUntilItRunsOut)
{
    const auto knight = newPlayer(40.f, 100.f);
    knight->hp = knight->maxHp = 1000.f;
    const auto cloud = make<GasTrapCloud>(EntityType::GAS_TRAP_CLOUD, 20.f, 20.f);
    ASSERT_TRUE(cloud);
    cloud->width = 140.f;
    cloud->height = 106.f;
    for (int i = 0; i < 61; ++i)
        pass();
    EXPECT_LE(knight->hp, 996.f);
    EXPECT_GE(knight->hp, 994.f); // three doses at most (steps 0, 30, 60), two with a blink in between
    for (int i = 61; i < 600; ++i)
        pass();
    EXPECT_TRUE(cloud->dead);
    pass(); // the entity pass takes the spent cloud out
    EXPECT_EQ(std::find(entities.begin(), entities.end(), cloud), entities.end());

    ClientLevel client;
    const auto copy = makeClientCopy<GasTrapCloud>(EntityType::GAS_TRAP_CLOUD, *client.level);
    ASSERT_TRUE(copy);
    EntityState state;
    state.x = 16.f;
    state.y = 16.f;
    state.dx = 1e30f;
    state.dy = -5.f;
    copy->setEntityState(state);
    EXPECT_FLOAT_EQ(copy->width, GasTrapCloud::MAX_SIZE);
    EXPECT_FLOAT_EQ(copy->height, 1.f);
    // A state far outside the level is refused whole: the copy keeps its place (at x = 1e9 the cloud's cells would
    // never end) and its box.
    state.x = 1e9f;
    state.y = -1e9f;
    state.dx = 32.f;
    state.dy = 48.f;
    copy->setEntityState(state);
    ASSERT_FLOAT_EQ(copy->x, 16.f);
    ASSERT_FLOAT_EQ(copy->y, 16.f);
    EXPECT_FLOAT_EQ(copy->width, GasTrapCloud::MAX_SIZE);
    EXPECT_FLOAT_EQ(copy->height, 1.f);
    copy->step();

    const auto spout = make<GasTrap>(EntityType::GAS_TRAP_SPOUT, 83.f, 90.f);
    ASSERT_TRUE(spout);
    EXPECT_FLOAT_EQ(spout->x, 86.f); // the middle of its column
    pass();
    EXPECT_FLOAT_EQ(spout->y, 16.f);
}

// A charged spark crawling into the trap makes it discharge one bolt out of its face; a second spark within 45
// steps makes none; after the wait it fires again. An older state never shortens the wait.
TEST_F(TrapsTest, AnElectricTrapWaitsFortyFiveStepsBetweenBolts)
{
    const auto trap = make<ElecTrap>(EntityType::ELEC_TRAP, 64.f, 112.f, ELEC_TRAP_UP);
    ASSERT_TRUE(trap);
    // The spark as a wall crawler is made, crawling into the trap (the entity pass reports the contact).
    const auto spark = std::make_shared<Projectile>(66.f, 110.f, 0.f, 0.f, Projectile::WALL_CRAWLER, 1, 5, 5, nullptr,
        Projectile::DEFAULT_TARGET_RANGE, nullptr, nullptr);
    trap->doCollision(spark);
    EXPECT_EQ(countSpells(SpellEntity::ELEC_TRAP_LIGHTNING), 1);
    EXPECT_EQ(trap->cooldown, 45);
    // Touched again every step, the trap discharges again only once its 45 steps have passed.
    int second = -1;
    for (int i = 1; i <= 50 && second < 0; ++i) {
        pass();
        trap->doCollision(spark);
        if (trap->cooldown == ElecTrap::RECHARGE_STEPS)
            second = i;
    }
    EXPECT_EQ(second, 45);

    EntityState older = trap->getEntityState();
    older.flags = 3;
    trap->setEntityState(older);
    EXPECT_GT(trap->cooldown, 3);
    // A bolt leaves the face of an upward trap: centred on it, its bottom at the trap's top.
    for (const auto& e : entities)
        if (auto* bolt = dynamic_cast<SpellEntity*>(e.get()); bolt != nullptr && !bolt->dead) {
            EXPECT_EQ(bolt->stage, ELEC_TRAP_UP);
            EXPECT_EQ(bolt->team, 1);
        }
}

// The editable properties of the traps survive a save and a load through a room record, and what is out of
// range in a record is held to what the kind allows.
TEST_F(TrapsTest, PropertiesSaveAndLoadAsOneTable)
{
    struct Case {
        EntityType kind;
        int mods; // editor modifications before saving
        std::string expected; // the last modification's text
    };
    const Case cases[] = {
        { EntityType::SAW_BLADE, 2, "SawBlade::editorMod: set behavior=VERTICAL" }, // from NONE
        { EntityType::PENDULUM_AXE, 8, "PendulumAxe::editorMod: set oscillationCycle=0.050000" },
        { EntityType::FIRE_SPINNER, 2, "numFireSticks=2" },
        { EntityType::ELEC_TRAP, 4, "Set direction to RIGHT" }, // RIGHT, UP, LEFT, DOWN, RIGHT
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Entity::getEntityStringIdentifier(c.kind));
        const auto original = make<Entity>(c.kind, 32.f, 48.f);
        ASSERT_TRUE(original);
        std::string text;
        for (int i = 0; i < c.mods; ++i)
            text = original->editorMod();
        EXPECT_NE(text.find(c.expected), std::string::npos) << text;
        EntityLocation record;
        original->save(record);
        EXPECT_EQ(record.type, Entity::getEntityStringIdentifier(c.kind));
        const auto copy = EntityFactory::createFromRecord(c.kind, record.x, record.y, level.get(), record);
        ASSERT_TRUE(copy);
        copy->load(record);
        EntityLocation again;
        copy->save(again);
        ASSERT_EQ(again.variables.size(), record.variables.size());
        for (std::size_t i = 0; i < record.variables.size(); ++i) {
            EXPECT_EQ(again.variables[i].name, record.variables[i].name);
            EXPECT_EQ(again.variables[i].kind, record.variables[i].kind);
            EXPECT_EQ(again.variables[i].value, record.variables[i].value) << record.variables[i].name;
        }
    }
    // Out of range: a behaviour or direction the kinds do not have.
    EntityLocation bad("SawBlade", 0.f, 0.f);
    bad.variables.emplace_back("behavior", 9);
    bad.variables.emplace_back("direction", -3);
    const auto saw = make<SawBlade>(EntityType::SAW_BLADE, 0.f, 0.f, SAW_BLADE_VERTICAL);
    saw->load(bad);
    EXPECT_EQ(saw->behavior, SAW_BLADE_VERTICAL);
    const auto trap = make<ElecTrap>(EntityType::ELEC_TRAP, 0.f, 0.f, ELEC_TRAP_UP);
    trap->load(bad);
    EXPECT_EQ(trap->direction, ELEC_TRAP_UP);
}

} // namespace
