/*
 * Runs status effects on test units inside the shared fixture and checks what starting, stepping
 * and ending them does to the unit. Most tests go the way the game does: inflictStatusEffect
 * starts an effect, updateStatusEffects steps the list and drops what has ended, and
 * removeStatusEffect ends one early. Some call step or startOrEndEffect directly, to look at an
 * effect before it leaves the list. UnitStats snapshots taken before and after show whether an
 * effect gave back what it took.
 */
#include "StatusEffectTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

// What a start or an end may change on a unit.
struct UnitStats {
    // The order of these members matters: UnitStats::of fills them by position, and two swapped
    // ints would still compile.
    int fire, cold, electric, poison, armor, strength, team;
    float speed, hp;
    bool stunned, frozen, dead;

    static UnitStats of(const Unit& u)
    {
        return { u.fireResistance, u.coldResistance, u.electricResistance, u.poisonResistance, u.armor, u.strengthBonus,
            u.team, u.speed, u.hp, u.stunned, u.frozen, u.dead };
    }
};

// Speed is compared with a float tolerance, since adding and taking away an amount can leave a
// rounding difference. hp is not compared here; a test that depends on it checks it separately.
void expectSame(const UnitStats& a, const UnitStats& b)
{
    EXPECT_EQ(a.fire, b.fire);
    EXPECT_EQ(a.cold, b.cold);
    EXPECT_EQ(a.electric, b.electric);
    EXPECT_EQ(a.poison, b.poison);
    EXPECT_EQ(a.armor, b.armor);
    EXPECT_EQ(a.strength, b.strength);
    EXPECT_EQ(a.team, b.team);
    EXPECT_FLOAT_EQ(a.speed, b.speed);
    EXPECT_EQ(a.stunned, b.stunned);
    EXPECT_EQ(a.frozen, b.frozen);
    EXPECT_EQ(a.dead, b.dead);
}

// A unit whose harmful effects are shortened, as a Stoic player's are.
struct StoicUnit : TestUnit {
    bool shortensHarmfulEffects() const override { return true; }
};

// An ice block that records its release.
struct TestIceBlock : TestEntity {
    TestIceBlock()
        : TestEntity(EntityType::DOODAD, 0.f, 0.f, 8.f, 8.f)
    {
    }
    // An uneven offset, so that a mix-up of the axes or a wrong sign shows in the block's
    // position.
    sf::Vector2f getIceAttachOffset() const override { return sf::Vector2f(3.f, -2.f); }
    // Takes the block out of its unit's list, as a release has to, and counts the call.
    // shared_from_this requires the block to be owned by a shared_ptr, which make_shared in the
    // freeze test provides.
    void detachIceFromTarget() override
    {
        ++detachCalls;
        if (auto u = std::dynamic_pointer_cast<Unit>(encased.lock())) {
            auto& blocks = u->iceBlocks;
            blocks.erase(std::remove(blocks.begin(), blocks.end(), shared_from_this()), blocks.end());
        }
    }
    // Weak because the unit's iceBlocks already owns the block; a strong pointer back would keep
    // both alive for good.
    std::weak_ptr<Entity> encased;
    int detachCalls = 0;
};

using StatusEffectTest = StatusEffectFixture;

// Every kind, started and then ended (with whatever follow-on effects its end brings, on a player too), leaves
// the unit exactly as it found it; and every kind a start visibly changes does change it.
TEST_F(StatusEffectTest, EveryKindStartedAndEndedLeavesTheUnitAsBefore)
{
    // A plain unit, a monster and a player, because some effects end differently on a player.
    std::vector<std::shared_ptr<Unit>> units = { add<TestUnit>(), add<TestMonster>(), add<TestPlayer>(0) };
    for (const auto& unit : units) {
        unit->speed = 1.f;
        unit->armor = 3;
        // A player's armour is worked out from what it wears whenever its stats change.
        if (auto* player = dynamic_cast<Player*>(unit.get())) {
            // Gives the player the armour of 3 by way of its defense. A value set only in armor
            // would be lost at the next updateStats, and the snapshots would differ for a reason
            // that has nothing to do with the effect.
            player->defense = 3;
            player->updateStats(false, false);
        }
        unit->hp = unit->maxHp = 50.f;
        for (int kind = 0; kind < STATUS_TYPE_COUNT; ++kind) {
            SCOPED_TRACE("kind " + std::to_string(kind) + " on " + unit->getName());
            const UnitStats before = UnitStats::of(*unit);
            unit->inflictStatusEffect(kind, 100, 2.f, nullptr);
            // Makes sure the effect really took hold, as an effect that was refused would pass the
            // comparison below without testing anything.
            ASSERT_TRUE(unit->hasStatusEffect(kind));
            clearEffects(*unit);
            EXPECT_TRUE(unit->statusEffects.empty());
            expectSame(before, UnitStats::of(*unit));
            // Freeze resistance is not part of the snapshot, so it is put back by hand to keep one
            // kind from influencing the next.
            unit->freezeResistance = 0.f;
        }
    }
}

TEST_F(StatusEffectTest, StartChangesWhatItsKindChanges)
{
    struct Case {
        int kind;
        int team;
        int armor, strength, teamAfter;
        float speed;
        bool stunned, frozen;
    };
    // Level 2, speed 1, armour 3; a unit (not a player).
    const Case cases[] = {
        { STATUS_SPEEDY, 2, 3, 0, 2, 1.2f, false, false },
        { STATUS_STONE_SKIN, 2, 5, 0, 2, 1.f, false, false },
        { STATUS_CORRUPTED_FAIRY_FIRE, 2, 5, 0, 2, 1.f, false, false },
        { STATUS_FAIRY_FIRE, 2, 1, 0, 2, 1.f, false, false },
        { STATUS_STRENGTH, 2, 3, 2, 2, 1.f, false, false },
        { STATUS_BERSERK, 2, 3, 2, 2, 1.f, false, false },
        { STATUS_SLOWED, 2, 3, 0, 2, 0.015f, false, false },
        { STATUS_STUNNED, 2, 3, 0, 2, 1.f, true, false },
        { STATUS_FROZEN, 2, 3, 0, 2, 1.f, false, true },
        { STATUS_CHARMED, 2, 3, 0, 1, 1.f, false, false },
        { STATUS_CHARMED, 1, 3, 0, 0, 1.f, false, false },
        { STATUS_CHARMED, 0, 3, 0, 1, 1.f, false, false },
    };
    // Each row gets a fresh unit, so effects do not add up. At level 2, stone skin takes armour
    // from 3 to 5 and fairy fire takes it to 1. Slowed would take more than the unit's speed of 1
    // and stops at 0.015. Charmed moves teams 2 and 0 to 1, and team 1 to 0.
    for (const Case& c : cases) {
        SCOPED_TRACE("kind " + std::to_string(c.kind));
        auto unit = add<TestUnit>(EntityType::BREAKABLE_WALL, c.team);
        unit->speed = 1.f;
        unit->armor = 3;
        unit->inflictStatusEffect(c.kind, 100, 2.f, nullptr);
        EXPECT_EQ(unit->armor, c.armor);
        EXPECT_EQ(unit->strengthBonus, c.strength);
        EXPECT_EQ(unit->team, c.teamAfter);
        EXPECT_NEAR(unit->speed, c.speed, 1e-6f);
        EXPECT_EQ(unit->stunned, c.stunned);
        EXPECT_EQ(unit->frozen, c.frozen);
    }
}

TEST_F(StatusEffectTest, SlowedNeverGoesBelowTheFloorAndGivesBackWhatItTook)
{
    auto unit = add<TestUnit>();
    unit->speed = 0.5f;
    // Level 1 asks for more speed than the unit has.
    unit->inflictStatusEffect(STATUS_SLOWED, 100, 1.f, nullptr);
    StatusEffect* slowed = unit->getStatusEffect(STATUS_SLOWED);
    ASSERT_NE(slowed, nullptr);
    // The effect's level is cut down to what was really taken, 0.5 - 0.015 = 0.485. Ending it adds
    // the level back, so a level left at 1 would return the unit at 1.015 instead of 0.5.
    EXPECT_FLOAT_EQ(slowed->level, 0.485f);
    EXPECT_NEAR(unit->speed, 0.015f, 1e-6f);
    unit->removeStatusEffect(STATUS_SLOWED);
    EXPECT_NEAR(unit->speed, 0.5f, 1e-6f);
}

TEST_F(StatusEffectTest, KindTextsAndFlags)
{
    auto unit = add<TestUnit>();
    struct Case {
        int kind;
        const char* name;
        const char* description;
        bool unique, beneficial, permanent;
    };
    // The kinds are written as plain numbers here, so the table also ties each number to its text.
    // 40 and -1 lie outside the known kinds and must fall back to the unknown name without reading
    // past a table.
    const Case cases[] = {
        { 0, "Regeneration", "Your injuries are rapidly healing.", false, true, false },
        { 2, "Poisoned", "You'll continue to take damage until the poison has run its course.", true, false, false },
        { 10, "Fairy Fire", "???", true, false, false },
        { 12, "Dead", "You're dead. Sorry.", true, false, true },
        { 17, "Burning", "The coldness of this strange fire burns your skin.", true, false, false },
        { 23, "Corrupted Fairy Fire", "???", true, true, false },
        { 25, "Fire Enchanted", "Your hands surround everything you touch in fire. Level: 3", true, true, true },
        { 28, "Divine Aura", "Holy aura surrounds your body.", true, true, true },
        { 32, "Godfist", "You feel powerful energies surging into your fist!", true, true, true },
        { 40, "UNKNOWN STATUS", "???", false, true, false },
        { -1, "UNKNOWN STATUS", "???", false, true, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        StatusEffect effect(unit, c.kind, 50, 3.f);
        EXPECT_EQ(effect.getName(), c.name);
        EXPECT_EQ(effect.getDescription(), c.description);
        EXPECT_EQ(effect.unique, c.unique);
        EXPECT_EQ(effect.beneficial, c.beneficial);
        EXPECT_EQ(effect.permanent, c.permanent);
    }
    // The level is cut to a whole number for the text, not rounded: 2.9 is shown as 2.
    StatusEffect ice(unit, STATUS_ICE_ENCHANTED, 1, 2.9f);
    EXPECT_EQ(ice.getDescription(), "Your hands have become unbearably cold. Level: 2");
}

TEST_F(StatusEffectTest, TickIntervalFollowsTheLevel)
{
    auto unit = add<TestUnit>();
    // The interval is 1 / level cut to a whole number: 0.25 gives 4 and 2 gives 0. Level 0 cannot
    // be divided by and gives 1. For 1e-30 the result is far too large for an int, and 0 is
    // expected.
    const std::pair<float, int> cases[] = { { 0.05f, 20 }, { 0.02f, 50 }, { 0.1f, 10 }, { 0.25f, 4 }, { 1.f, 1 },
        { 0.f, 1 }, { 2.f, 0 }, { 1e-30f, 0 } };
    for (const auto& [level, interval] : cases)
        EXPECT_EQ(StatusEffect(unit, STATUS_POISONED, 10, level).tickInterval, interval) << level;
}

TEST_F(StatusEffectTest, UnknownKindHasNoActions)
{
    auto unit = add<TestUnit>();
    unit->hp = unit->maxHp = 10.f;
    const UnitStats before = UnitStats::of(*unit);
    // A kind without any actions is still accepted and counts down its three steps like the
    // others; it just changes nothing on the unit.
    unit->inflictStatusEffect(40, 3, 1.f, nullptr);
    ASSERT_EQ(kindsOf(*unit), std::vector<int>({ 40 }));
    for (int i = 0; i < 5; ++i)
        unit->updateStatusEffects();
    EXPECT_TRUE(unit->statusEffects.empty());
    expectSame(before, UnitStats::of(*unit));
    EXPECT_FLOAT_EQ(unit->hp, 10.f);
}

TEST_F(StatusEffectTest, AnEffectOfDurationNActsOnNSteps)
{
    auto unit = add<TestUnit>();
    unit->inflictStatusEffect(STATUS_STUNNED, 3, 1.f, nullptr);
    for (int i = 0; i < 3; ++i) {
        // Cleared before each update, so a true value afterwards shows that this very step set it
        // again and that it is not left over from the start.
        unit->stunned = false;
        unit->updateStatusEffects();
        EXPECT_TRUE(unit->stunned) << i;
    }
    // The fourth update is the one that ends the effect. The flag is still set from the third, so
    // the release is visible here.
    unit->updateStatusEffects();
    EXPECT_FALSE(unit->stunned);
    EXPECT_TRUE(unit->statusEffects.empty());
}

TEST_F(StatusEffectTest, PoisonTicksUntilTheMonsterDiesThenEnds)
{
    auto monster = add<TestMonster>();
    monster->hp = monster->maxHp = 3.f;
    // Level 0.25 means a hit every fourth step, and each hit takes 1 hp. With 3 hp the hits fall
    // on steps 1, 5 and 9, and the last one kills.
    monster->inflictStatusEffect(STATUS_POISONED, 100, 0.25f, nullptr);
    std::vector<int> hurtSteps;
    for (int stepNo = 1; stepNo <= 12 && !monster->statusEffects.empty(); ++stepNo) {
        const float hp = monster->hp;
        // The effect is stepped directly because updateStatusEffects would remove it once it has
        // ended, and the checks after the loop still need to look at it.
        StatusEffect* poison = monster->statusEffects.front().get();
        poison->step();
        if (monster->hp < hp)
            hurtSteps.push_back(stepNo);
        if (poison->ended)
            break;
    }
    EXPECT_EQ(hurtSteps, std::vector<int>({ 1, 5, 9 }));
    EXPECT_TRUE(monster->dead);
    EXPECT_TRUE(monster->statusEffects.front()->ended);
}

TEST_F(StatusEffectTest, PoisonOnAResistantUnitEndsWithoutDamage)
{
    auto unit = add<TestUnit>();
    unit->hp = unit->maxHp = 5.f;
    // At this resistance the poison ends on its first update without taking any hp, long before
    // its 100 steps are over.
    unit->poisonResistance = 4;
    unit->inflictStatusEffect(STATUS_POISONED, 100, 1.f, nullptr);
    unit->updateStatusEffects();
    EXPECT_TRUE(unit->statusEffects.empty());
    EXPECT_FLOAT_EQ(unit->hp, 5.f);
}

// A player at 1 hp or less: the poison shows but never kills outside hard mode, and never takes a living player
// below 0 hp.
TEST_F(StatusEffectTest, PoisonOnAPlayerAtLowHp)
{
    struct Case {
        float hp;
        bool hardMode, serverSide;
        float hpAfter;
        bool dead;
    };
    // Level 1 hits on every step, so a single update is enough for each row. Outside hard mode 0.5
    // hp drops to 0 with the player still alive, while exactly 1 hp, and anything already at or
    // below 0, stays as it is. With serverSide set, the 0.5 is not touched. In hard mode 1 hp
    // drops to 0 and the player dies; at 5 hp the hit is an ordinary one.
    const Case cases[] = {
        { 0.5f, false, false, 0.f, false },
        { 0.f, false, false, 0.f, false },
        { -0.5f, false, false, -0.5f, false },
        { 1.f, false, false, 1.f, false },
        { 0.5f, false, true, 0.5f, false },
        { 1.f, true, false, 0.f, true },
        { 5.f, false, false, 4.f, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hp);
        // Both flags are set in every pass, as the level is shared and would otherwise keep the
        // previous row's values.
        level->hardMode = c.hardMode;
        level->isServerSide = c.serverSide;
        auto player = add<TestPlayer>(0);
        player->maxHp = 10.f;
        player->hp = c.hp;
        player->inflictStatusEffect(STATUS_POISONED, 100, 1.f, nullptr);
        player->updateStatusEffects();
        EXPECT_FLOAT_EQ(player->hp, c.hpAfter);
        EXPECT_EQ(player->dead, c.dead);
    }
}

TEST_F(StatusEffectTest, BurningInWaterEndsAfterItsLastHit)
{
    auto unit = add<TestUnit>();
    unit->hp = unit->maxHp = 10.f;
    unit->inWater = true;
    unit->inflictStatusEffect(STATUS_BURNING, 100, 1.f, nullptr);
    EXPECT_TRUE(unit->isBurning());
    // One update in water is enough to put out a fire that had 100 steps to go, and it leaves hp
    // at 10.
    unit->updateStatusEffects();
    EXPECT_TRUE(unit->statusEffects.empty());
    EXPECT_FLOAT_EQ(unit->hp, 10.f);
    EXPECT_FALSE(unit->isBurning());
}

TEST_F(StatusEffectTest, BurningMeltsAFreezeWithinADozenSteps)
{
    auto unit = add<TestUnit>();
    unit->hp = unit->maxHp = 100.f;
    unit->inflictStatusEffect(STATUS_FROZEN, 100, 1.f, nullptr);
    // The fire lasts far longer than the freeze, so it cannot run out before the ice has melted.
    unit->inflictStatusEffect(STATUS_BURNING, 1000, 0.05f, nullptr);
    ASSERT_TRUE(unit->frozen);
    int steps = 0;
    while (unit->frozen && steps < 100) {
        unit->updateStatusEffects();
        ++steps;
    }
    EXPECT_FALSE(unit->frozen);
    // The freeze was given 100 steps, so leaving it after 10 to 14 can only be the fire's work.
    // The limit of 100 in the loop above keeps a freeze that never melts from hanging the test.
    EXPECT_LE(steps, 14);
    EXPECT_GE(steps, 10);

    // A frozen flag without its effect is cleared by the fire.
    unit->frozen = true;
    unit->updateStatusEffects();
    EXPECT_FALSE(unit->frozen);
}

TEST_F(StatusEffectTest, FreezeMakesAndReleasesIceBlocks)
{
    std::vector<std::shared_ptr<TestIceBlock>> made;
    // Stands in for the game's maker of ice blocks. It puts the block into the level and into the
    // unit's iceBlocks, where the release looks for it. It captures the local vector by reference,
    // so it must not be called after this test has returned.
    Unit::setIceEncaser([&made](const std::shared_ptr<Unit>& unit, Level& where, int value) {
        EXPECT_EQ(value, 200);
        auto block = std::make_shared<TestIceBlock>();
        block->encased = unit;
        std::shared_ptr<Entity> base = block;
        where.addEntity(base);
        unit->iceBlocks.push_back(base);
        made.push_back(block);
    });
    auto unit = add<TestUnit>();
    unit->x = 40.f;
    unit->y = 20.f;
    unit->inflictStatusEffect(STATUS_FROZEN, 5, 1.f, nullptr);
    ASSERT_EQ(made.size(), 1u);
    unit->updateStatusEffects();
    // The unit at (40, 20) has its centre at (48, 28); the block's attach offset of (3, -2) moves
    // it to (51, 26). The block follows on the update, not when it is made.
    EXPECT_FLOAT_EQ(made[0]->getCenterX(), 48.f + 3.f);
    EXPECT_FLOAT_EQ(made[0]->getCenterY(), 28.f - 2.f);

    unit->removeStatusEffect(STATUS_FROZEN);
    EXPECT_FALSE(unit->frozen);
    EXPECT_TRUE(made[0]->dead);
    // Exactly one call: the block erases itself from iceBlocks in detachIceFromTarget, which is
    // why the list is empty below.
    EXPECT_EQ(made[0]->detachCalls, 1);
    EXPECT_TRUE(unit->iceBlocks.empty());

    // Cold-immune units do not freeze.
    auto immune = add<TestUnit>();
    immune->coldResistance = 4;
    immune->inflictStatusEffect(STATUS_FROZEN, 60, 1.f, nullptr);
    EXPECT_FALSE(immune->frozen);
    // Still the one block of the first unit, so the encaser was not asked for the immune one. The
    // effect itself is attached at first and goes with the next update.
    EXPECT_EQ(made.size(), 1u);
    immune->updateStatusEffects();
    EXPECT_TRUE(immune->statusEffects.empty());
}

TEST_F(StatusEffectTest, DeadNeverRunsOutAndEndsAfterRevival)
{
    auto unit = add<TestUnit>();
    unit->dead = true;
    // Nobody inflicts the effect here: the update itself sees the dead flag and adds it.
    unit->updateStatusEffects();
    ASSERT_EQ(kindsOf(*unit), std::vector<int>({ STATUS_DEAD }));
    for (int i = 0; i < 100; ++i)
        unit->updateStatusEffects();
    EXPECT_EQ(kindsOf(*unit), std::vector<int>({ STATUS_DEAD }));
    // Only the flag is changed, as a revival would, and the next update must notice and drop the
    // effect.
    unit->dead = false;
    unit->updateStatusEffects();
    EXPECT_TRUE(unit->statusEffects.empty());
}

TEST_F(StatusEffectTest, StoicShortensHarmfulEffectsOnly)
{
    auto unit = add<StoicUnit>();
    unit->speed = 1.f;
    unit->inflictStatusEffect(STATUS_SLOWED, 100, 0.1f, nullptr);
    unit->inflictStatusEffect(STATUS_SPEEDY, 100, 1.f, nullptr);
    // A harmful effect of 100 steps is cut to about two thirds, in whole steps: 66. The beneficial
    // one keeps all 100.
    EXPECT_EQ(unit->getStatusEffect(STATUS_SLOWED)->remaining, 66);
    EXPECT_EQ(unit->getStatusEffect(STATUS_SPEEDY)->remaining, 100);
}

TEST_F(StatusEffectTest, RegenerationHealsAndEndsHarmfulEffects)
{
    auto unit = add<TestUnit>();
    unit->maxHp = 10.f;
    unit->hp = 8.f;
    unit->inflictStatusEffect(STATUS_STUNNED, 100, 1.f, nullptr);
    unit->inflictStatusEffect(STATUS_STRENGTH, 100, 1.f, nullptr);
    // Inflicted last, so it is stepped after the stun and the strength. That order is what makes
    // the stun's removal wait for a second pass.
    unit->inflictStatusEffect(STATUS_REGENERATION, 100, 0.5f, nullptr);
    // The first pass ends the stun (already walked past, it goes at the next pass).
    unit->updateStatusEffects();
    EXPECT_FALSE(unit->stunned);
    unit->updateStatusEffects();
    EXPECT_FLOAT_EQ(unit->hp, 10.f);
    // Strength is beneficial and stays, and the remaining effects keep the order in which they
    // were inflicted.
    EXPECT_EQ(kindsOf(*unit), std::vector<int>({ STATUS_STRENGTH, STATUS_REGENERATION }));
    EXPECT_FALSE(unit->stunned);
}

TEST_F(StatusEffectTest, PlayerEndsBringTheirFollowOnEffects)
{
    struct Case {
        int kind;
        bool noExhaustion;
        std::vector<int> after;
    };
    // The kinds expected on a player once the effect has ended. Berserk appears twice to show that
    // noExhaustion suppresses the exhaustion that would otherwise follow.
    const Case cases[] = {
        { STATUS_BERSERK, false, { STATUS_EXHAUSTED } },
        { STATUS_BERSERK, true, {} },
        { STATUS_SUGAR_RUSH, false, { STATUS_EXHAUSTED } },
        { STATUS_COLD_BURNING, false, { STATUS_FROZEN } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        auto player = add<TestPlayer>(1);
        player->inflictStatusEffect(c.kind, 100, 1.f, nullptr);
        // Set on the running effect before it is removed, since the follow-on is decided when the
        // effect ends.
        player->getStatusEffect(c.kind)->noExhaustion = c.noExhaustion;
        player->removeStatusEffect(c.kind);
        player->updateStatusEffects();
        EXPECT_EQ(kindsOf(*player), c.after);
        // Not on other units.
        auto unit = add<TestUnit>();
        unit->inflictStatusEffect(c.kind, 100, 1.f, nullptr);
        unit->removeStatusEffect(c.kind);
        unit->updateStatusEffects();
        EXPECT_TRUE(unit->statusEffects.empty());
    }
    // Sugar Rush on a player ends its exhaustion.
    auto player = add<TestPlayer>(2);
    player->inflictStatusEffect(STATUS_EXHAUSTED, 100, 1.f, nullptr);
    player->inflictStatusEffect(STATUS_SUGAR_RUSH, 100, 1.f, nullptr);
    // Two updates are needed: the exhaustion comes first in the list and has already been stepped
    // when the sugar rush ends it, so it leaves on the next pass.
    player->updateStatusEffects();
    player->updateStatusEffects();
    EXPECT_EQ(kindsOf(*player), std::vector<int>({ STATUS_SUGAR_RUSH }));
}

TEST_F(StatusEffectTest, WithoutAUnitOrALevelNothingChanges)
{
    auto unit = add<TestUnit>();
    // An effect whose unit is null must survive both calls, and its remaining time must not run
    // down.
    auto orphan = std::make_unique<StatusEffect>(std::shared_ptr<Unit>(), STATUS_STUNNED, 10, 1.f);
    orphan->startOrEndEffect(true);
    orphan->step();
    EXPECT_EQ(orphan->remaining, 10);

    StatusEffect effect(unit, STATUS_STRENGTH, 10, 2.f);
    // Taking the unit out of its level after the effect was made turns start and step into no-ops:
    // no strength is added and the 10 steps stay.
    unit->setLevel(nullptr);
    effect.startOrEndEffect(true);
    EXPECT_FALSE(effect.ended);
    EXPECT_EQ(unit->strengthBonus, 0);
    effect.step();
    EXPECT_EQ(effect.remaining, 10);
    effect.startOrEndEffect(false);
    // Ending still marks the effect as ended, so that it can be dropped, but takes no strength
    // away. Otherwise the bonus that was never given would leave the unit at -2.
    EXPECT_TRUE(effect.ended);
    EXPECT_EQ(unit->strengthBonus, 0);
}

TEST_F(StatusEffectTest, FairyFireLightsADiscAroundTheUnitEveryStep)
{
    auto unit = add<TestUnit>();
    unit->x = 40.f;
    unit->y = 30.f;
    unit->width = 8.f;
    unit->height = 12.f;
    unit->inflictStatusEffect(STATUS_FAIRY_FIRE, 100, 1.f, nullptr);
    // Discards whatever was logged up to this point, so the count below covers the two steps
    // alone.
    level->revealEvents.clear();
    for (int stepNo = 0; stepNo < 2; ++stepNo)
        unit->getStatusEffect(STATUS_FAIRY_FIRE)->step();
    ASSERT_EQ(level->revealEvents.size(), 2u);
    const Level::RevealEvent& glow = level->revealEvents.back();
    EXPECT_EQ(glow.kind, Level::RevealEvent::DISC);
    // The disc sits on the unit's centre, worked out from its own size: 40 + 8 / 2 = 44 and 30 +
    // 12 / 2 = 36.
    EXPECT_FLOAT_EQ(glow.px, 44.f);
    EXPECT_FLOAT_EQ(glow.py, 36.f);
    EXPECT_FLOAT_EQ(glow.radius, 1.5f);
    EXPECT_TRUE(glow.visit);
    // Applies the collected events to the tiles. The glow counts as a visit, so the tile must end
    // up explored and not merely mapped.
    level->updateExploration(nullptr);
    EXPECT_TRUE(level->getTile(2, 1)->explored);
    EXPECT_FALSE(level->getTile(2, 1)->mappedOnly);
}

} // namespace
