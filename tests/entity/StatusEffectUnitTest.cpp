/*
 * Checks how a unit's status effects begin, merge, tick, end and travel between machines. Effects
 * enter through inflictStatusEffect, through whole points of elemental buildup or through the bit
 * words of an EntityState, and end up in the unit's statusEffects list. The tests then look at
 * that list and at what the effects change on the unit, such as speed, team or strengthBonus.
 * Ended effects stay listed until updateStatusEffects runs a pass, so checks for removal follow a
 * pass or a full EntityHandler step. Expected lists are compared in order, because the order of
 * the list is part of what is tested.
 */
#include "StatusEffectTestSupport.h"

#include "entity/DamageInfo.h"
#include "entity/EntityHandler.h"
#include "entity/bvhTree.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

// An electric arc that records its segments.
struct TestArc : TestProjectile {
    TestArc()
        : TestProjectile(Projectile::ELEC_ARC)
    {
    }
    // Stores the count instead of building anything, so a test can read how many whole points the
    // buildup turned into segments.
    void buildArcSegments(int count) override { segments = count; }
    int segments = 0;
};

// A unit that remembers who each hit was credited to.
struct CreditRecorder : TestUnit {
    CreditRecorder()
        : TestUnit(EntityType::GOBLIN, 1)
    {
        hp = maxHp = 100.f;
    }
    int hurt(DamageInfo& info) override
    {
        // Kept as a bare pointer for identity checks only: an owning one would keep the instigator
        // alive and spoil the lifetime test below. A hit with nobody to credit is recorded as
        // null.
        credited.push_back(info.instigator.get());
        return TestUnit::hurt(info);
    }
    std::vector<const Entity*> credited;
};

using StatusEffectUnitTest = StatusEffectFixture;

// The second Regeneration becomes its own entry although it equals the first, while the second
// Poisoned is absorbed by the running one. Four calls therefore leave three entries, in the order
// they were inflicted.
TEST_F(StatusEffectUnitTest, UniqueKindsMergeOthersStack)
{
    auto unit = add<TestUnit>();
    unit->inflictStatusEffect(STATUS_REGENERATION, 100, 0.1f, nullptr);
    unit->inflictStatusEffect(STATUS_REGENERATION, 100, 0.1f, nullptr);
    unit->inflictStatusEffect(STATUS_POISONED, 100, 0.1f, nullptr);
    unit->inflictStatusEffect(STATUS_POISONED, 50, 0.1f, nullptr);
    EXPECT_EQ(kindsOf(*unit), std::vector<int>({ 0, 0, 2 }));
}

TEST_F(StatusEffectUnitTest, MergeRules)
{
    // The first three fields describe the second infliction, the last three what the single merged
    // effect must look like afterwards. Only a longer duration than the 200 steps left changes
    // anything in these rows: 100 and 200 leave time, level and instigator alone. With 300,
    // Burning takes the time and the instigator but keeps level 0.5, while Slowed and Frozen also
    // take the higher of the two levels.
    struct Case {
        int kind;
        int newerDuration;
        float newerLevel;
        int remaining;
        float level;
        bool instigatorTaken;
    };
    // The running effect has 200 steps left at level 0.5.
    const Case cases[] = {
        { STATUS_BURNING, 300, 0.9f, 300, 0.5f, true },
        { STATUS_BURNING, 100, 0.9f, 200, 0.5f, false },
        { STATUS_BURNING, 200, 0.9f, 200, 0.5f, false },
        { STATUS_SLOWED, 300, 0.9f, 300, 0.9f, true },
        { STATUS_SLOWED, 300, 0.1f, 300, 0.5f, true },
        { STATUS_FROZEN, 300, 0.9f, 300, 0.9f, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        auto unit = add<TestUnit>();
        unit->speed = 5.f;
        auto first = add<TestUnit>();
        auto second = add<TestUnit>();
        unit->inflictStatusEffect(c.kind, 200, 0.5f, first);
        // A freeze raises the resistance, which would shorten or refuse the second one. Back at
        // zero, the newer 300 steps arrive in full.
        unit->freezeResistance = 0.f;
        unit->inflictStatusEffect(c.kind, c.newerDuration, c.newerLevel, second);
        ASSERT_EQ(unit->statusEffects.size(), 1u);
        const StatusEffect& e = *unit->statusEffects.front();
        EXPECT_FALSE(e.ended);
        EXPECT_EQ(e.remaining, c.remaining);
        EXPECT_FLOAT_EQ(e.level, c.level);
        // The effect refers to its instigator weakly, so it has to be locked before comparing. The
        // locals keep both candidates alive meanwhile.
        EXPECT_EQ(e.instigator.lock(), c.instigatorTaken ? second : first);
        if (c.kind == STATUS_SLOWED) { // ended at the old level, started at the new one
            // With level 0.9 the speed must be 4.1. Had the old slow of 0.5 not been undone first,
            // it would be 3.6.
            EXPECT_FLOAT_EQ(unit->speed, 5.f - c.level);
        }
        clearEffects(*unit);
    }
}

// A dead unit turns away Strength but still accepts the Dead effect. An invulnerable one refuses
// both the harmful and the helpful kind tried here, and charm immunity also has to leave the team
// untouched.
TEST_F(StatusEffectUnitTest, RefusedEffects)
{
    auto dead = add<TestUnit>();
    dead->dead = true;
    dead->inflictStatusEffect(STATUS_STRENGTH, 100, 1.f, nullptr);
    EXPECT_TRUE(dead->statusEffects.empty());
    dead->inflictStatusEffect(STATUS_DEAD, 100, 1.f, nullptr);
    EXPECT_EQ(kindsOf(*dead), std::vector<int>({ STATUS_DEAD }));

    auto invulnerable = add<TestUnit>();
    invulnerable->invulnerable = true;
    invulnerable->inflictStatusEffect(STATUS_DEAD, 100, 1.f, nullptr);
    invulnerable->inflictStatusEffect(STATUS_SPEEDY, 100, 1.f, nullptr);
    EXPECT_TRUE(invulnerable->statusEffects.empty());

    auto immune = add<TestUnit>();
    immune->charmImmune = true;
    immune->inflictStatusEffect(STATUS_CHARMED, 100, 1.f, nullptr);
    EXPECT_TRUE(immune->statusEffects.empty());
    EXPECT_EQ(immune->team, 2);
}

TEST_F(StatusEffectUnitTest, FreezeResistanceShortensAndRefusesFreezes)
{
    auto unit = add<TestUnit>();
    unit->freezeResistance = 0.5f;
    unit->inflictStatusEffect(STATUS_FROZEN, 60, 1.f, nullptr);
    ASSERT_TRUE(unit->hasStatusEffect(STATUS_FROZEN));
    // Resistance scales the duration: 60 steps at 0.5 become 30.
    EXPECT_EQ(unit->getStatusEffect(STATUS_FROZEN)->duration, 30);
    EXPECT_EQ(unit->getStatusEffect(STATUS_FROZEN)->remaining, 30);
    EXPECT_FLOAT_EQ(unit->freezeResistance, 1.15f);

    // Each pass uses up one step, so 30 falls to 20. With the resistance now above 1 the next
    // freeze is refused, and the running one must neither be extended nor joined by a second
    // entry.
    for (int i = 0; i < 10; ++i)
        unit->updateStatusEffects();
    unit->inflictStatusEffect(STATUS_FROZEN, 60, 1.f, nullptr);
    EXPECT_FLOAT_EQ(unit->freezeResistance, 1.2f);
    EXPECT_EQ(unit->getStatusEffect(STATUS_FROZEN)->remaining, 20);
    EXPECT_EQ(unit->statusEffects.size(), 1u);
}

TEST_F(StatusEffectUnitTest, DeathEndsEveryEffectButDead)
{
    auto unit = add<TestUnit>();
    unit->inflictStatusEffect(STATUS_BURNING, 100, 0.05f, nullptr);
    unit->inflictStatusEffect(STATUS_POISONED, 100, 0.05f, nullptr);
    unit->inflictStatusEffect(STATUS_STRENGTH, 100, 3.f, nullptr);
    unit->inflictStatusEffect(STATUS_CHARMED, 100, 1.f, nullptr);
    ASSERT_EQ(unit->strengthBonus, 3);
    ASSERT_EQ(unit->team, 1);
    unit->dead = true;
    // One pass after death has to end all four effects, undo what they changed (bonus from 3 to 0,
    // team from 1 back to 2) and add Dead.
    unit->updateStatusEffects();
    EXPECT_EQ(kindsOf(*unit), std::vector<int>({ STATUS_DEAD }));
    EXPECT_EQ(unit->strengthBonus, 0);
    EXPECT_EQ(unit->team, 2);
    // A further pass must neither drop Dead nor add it twice.
    unit->updateStatusEffects();
    EXPECT_EQ(kindsOf(*unit), std::vector<int>({ STATUS_DEAD }));
}

TEST_F(StatusEffectUnitTest, BitWordsRoundTrip)
{
    auto sender = add<TestUnit>();
    sender->hp = sender->maxHp = 100.f;
    const std::vector<int> kinds = { 4, 7, 9, 17, 31, 32 };
    for (int kind : kinds)
        sender->inflictStatusEffect(kind, 100, 1.f, nullptr);
    const EntityState state = sender->getEntityState();
    // A kind below 32 is the bit of that number in the first word. Kind 32 continues as bit 0 of
    // the second, hence the 1 there.
    EXPECT_EQ(state.statusEffectFlags, (1u << 4) | (1u << 7) | (1u << 9) | (1u << 17) | (1u << 31));
    EXPECT_EQ(state.statusEffectFlags2, 1u);

    auto receiver = add<TestUnit>();
    receiver->setEntityState(state);
    EXPECT_EQ(kindsOf(*receiver), kinds);
    // The words carry only whether a kind is present, so the sender's 100 steps are not mirrored.
    // The copy gets a long duration of its own and goes when its bit is cleared.
    for (const auto& effect : receiver->statusEffects)
        EXPECT_EQ(effect->duration, 9999);
    EXPECT_EQ(receiver->getEntityState().statusEffectFlags, state.statusEffectFlags);
    EXPECT_EQ(receiver->getEntityState().statusEffectFlags2, state.statusEffectFlags2);

    // A cleared bit removes its effect; the next pass drops it and the words follow.
    EntityState cleared = state;
    cleared.statusEffectFlags2 = 0;
    cleared.statusEffectFlags &= ~(1u << 4);
    receiver->setEntityState(cleared);
    receiver->updateStatusEffects();
    EXPECT_EQ(kindsOf(*receiver), std::vector<int>({ 7, 9, 17, 31 }));
    EXPECT_EQ(receiver->getEntityState().statusEffectFlags2, 0u);

    // Mirrored Regeneration heals at its slow rate.
    receiver->setStatusEffectActive(STATUS_REGENERATION, true);
    EXPECT_FLOAT_EQ(receiver->getStatusEffect(STATUS_REGENERATION)->level, 0.02f);
    EXPECT_EQ(receiver->getStatusEffect(STATUS_REGENERATION)->tickInterval, 50);
}

TEST_F(StatusEffectUnitTest, ReceivedBitsOfUnknownKindsMakeNothing)
{
    auto unit = add<TestUnit>();
    EntityState state;
    // Sets every bit but the lowest, which would be kinds 33 to 63. Bit 0 stays clear because kind
    // 32 exists and would make an effect.
    state.statusEffectFlags2 = 0xFFFFFFFEu;
    unit->setEntityState(state);
    EXPECT_TRUE(unit->statusEffects.empty());

    // One value below the range, the first one past the last kind, and one beyond the 64 bits of
    // both words.
    unit->setStatusEffectActive(-1, true);
    unit->setStatusEffectActive(33, true);
    unit->setStatusEffectActive(1000, true);
    EXPECT_TRUE(unit->statusEffects.empty());
}

TEST_F(StatusEffectUnitTest, ElementalBuildupTurnsWholePointsIntoEffects)
{
    auto unit = add<TestUnit>();
    unit->hp = unit->maxHp = 50.f;
    // Half a point only waits. The second call completes one point, which is worth 20 steps of
    // burning.
    unit->applyElementalBuildup(0.5f, 0.f, 0.f, 1.f, false, nullptr, nullptr);
    EXPECT_FALSE(unit->hasStatusEffect(STATUS_BURNING));
    unit->applyElementalBuildup(0.5f, 0.f, 0.f, 1.f, false, nullptr, nullptr);
    ASSERT_TRUE(unit->hasStatusEffect(STATUS_BURNING));
    EXPECT_EQ(unit->getStatusEffect(STATUS_BURNING)->duration, 20);
    EXPECT_EQ(unit->getStatusEffect(STATUS_BURNING)->tickInterval, 20);

    auto other = add<TestUnit>();
    // The exposure is multiplied before whole points are taken: 1.5 times 2 gives 3 points, so 60
    // steps and no remainder.
    other->applyElementalBuildup(1.5f, 0.f, 0.f, 2.f, false, nullptr, nullptr);
    EXPECT_EQ(other->getStatusEffect(STATUS_BURNING)->duration, 60);
    EXPECT_FLOAT_EQ(other->fireBuildup, 0.f);

    // Cold: whole points hurt the unit (from itself), the fraction waits.
    auto cold = add<TestUnit>();
    cold->hp = cold->maxHp = 10.f;
    cold->applyElementalBuildup(0.f, 2.5f, 0.f, 1.f, false, nullptr, nullptr);
    EXPECT_FLOAT_EQ(cold->hp, 8.f);
    EXPECT_FLOAT_EQ(cold->coldBuildup, 0.5f);

    // Nothing at all on a client, without a level or without positive exposure.
    auto client = add<TestUnit>();
    client->isClientSide = true;
    client->applyElementalBuildup(5.f, 5.f, 5.f, 1.f, false, nullptr, nullptr);
    EXPECT_TRUE(client->statusEffects.empty());
    EXPECT_FLOAT_EQ(client->fireBuildup, 0.f);
    auto idle = add<TestUnit>();
    // Negative exposure must not push the buildup below zero, where it would cancel later fire.
    idle->applyElementalBuildup(-1.f, 0.f, 0.f, 1.f, false, nullptr, nullptr);
    EXPECT_FLOAT_EQ(idle->fireBuildup, 0.f);
}

// About 120 of the 400 units should freeze. The bounds lie 40 away on either side, more than four
// standard deviations, and the fixture seeds the generator, so the outcome does not vary by chance
// between runs.
TEST_F(StatusEffectUnitTest, ColdPointsFreezeByChance)
{
    int frozen = 0;
    for (int i = 0; i < 400; ++i) {
        auto unit = add<TestUnit>();
        unit->hp = unit->maxHp = 100.f;
        unit->applyElementalBuildup(0.f, 3.f, 0.f, 1.f, false, nullptr, nullptr);
        frozen += unit->frozen ? 1 : 0;
        unit->setLevel(nullptr);
    }
    // 30 % of 400.
    EXPECT_GT(frozen, 80);
    EXPECT_LT(frozen, 160);
}

TEST_F(StatusEffectUnitTest, LightningBuildupMakesAnArcOnTheUnit)
{
    std::shared_ptr<TestArc> made;
    int madeTeam = -1;
    float madeX = 0.f;
    int madeDirection = 0;
    // The maker writes into locals of this test by reference, so it must not stay installed once
    // the test returns.
    Unit::setArcMaker([&](float ax, float, int direction, int team, const std::shared_ptr<Entity>&) {
        made = std::make_shared<TestArc>();
        made->x = ax;
        madeX = ax;
        madeTeam = team;
        madeDirection = direction;
        return std::shared_ptr<Entity>(made);
    });
    auto unit = add<TestUnit>();
    unit->x = 30.f;
    unit->y = 40.f;
    unit->facingLeft = false;
    auto source = add<TestUnit>(EntityType::BREAKABLE_WALL, 0);
    // The 2.25 points split into two segments and a remainder of 0.25.
    unit->applyElementalBuildup(0.f, 0.f, 2.25f, 1.f, false, source, nullptr);
    ASSERT_TRUE(made);
    EXPECT_EQ(madeTeam, 0);
    EXPECT_EQ(madeDirection, 1);
    EXPECT_FLOAT_EQ(madeX, 30.f + 16.f - 6.f);
    EXPECT_EQ(made->segments, 2);
    EXPECT_FLOAT_EQ(unit->lightningBuildup, 0.25f);
    // The source passed in shows up only in the maker's arguments; the finished arc has the struck
    // unit at both ends. It is also moved after creation, from the x of 40 given to the maker to
    // the unit's centre.
    EXPECT_EQ(made->source.get(), unit.get());
    EXPECT_EQ(made->target.get(), unit.get());
    EXPECT_FLOAT_EQ(made->getCenterX(), unit->getCenterX());
    EXPECT_FLOAT_EQ(made->getCenterY(), unit->getCenterY());
    EXPECT_EQ(made->level, level.get());

    // Without a maker the points are spent and nothing is made.
    Unit::setArcMaker(nullptr);
    // Forgets the first arc, which would otherwise make the check below fail.
    made.reset();
    unit->applyElementalBuildup(0.f, 0.f, 1.f, 1.f, false, nullptr, nullptr);
    EXPECT_FALSE(made);
}

// Who applies an effect in a networked game.
TEST_F(StatusEffectUnitTest, NetworkAwareInflict)
{
    // Five inputs, then the expected return value and where the effect ends up. A true result
    // means applied here or queued for the player's client, so it can be true while the unit
    // itself stays unaffected.
    struct Case {
        bool clientSide, serverSide, player, local, sendToClient;
        bool result, appliedHere, queued;
    };
    const Case cases[] = {
        { true, false, true, true, false, true, true, false }, // own player on its client
        { true, false, true, true, true, false, false, false }, // own player, meant for the server to send
        { true, false, true, false, false, false, false, false }, // another client's player
        { true, false, false, false, false, false, false, false }, // a monster's copy on a client
        { false, true, false, false, true, true, true, false }, // a monster on the server
        { false, true, true, false, true, true, false, true }, // a player on the server: its client applies it
        { false, true, true, false, false, false, false, false },
        { false, false, true, true, true, true, true, false }, // a local game
        { false, false, false, false, false, true, true, false },
    };
    for (const Case& c : cases) {
        // The trace is the zero-based row number. It relies on the loop variable being a reference
        // into the array, as a copy would have an unrelated address.
        SCOPED_TRACE(std::to_string(&c - cases));
        std::shared_ptr<Unit> unit;
        TestPlayer* player = nullptr;
        if (c.player) {
            auto p = add<TestPlayer>(0);
            player = p.get();
            unit = p;
        } else {
            unit = add<TestMonster>();
        }
        unit->isClientSide = c.clientSide;
        unit->isServerSide = c.serverSide;
        unit->locallyControlled = c.local;
        EXPECT_EQ(unit->inflictStatusEffectNetworked(c.sendToClient, STATUS_STUNNED, 90, 1.f), c.result);
        EXPECT_EQ(unit->hasStatusEffect(STATUS_STUNNED), c.appliedHere);
        // Only players have a queue, so monster rows check just the result and the effect itself.
        if (player != nullptr) {
            ASSERT_EQ(player->pendingStatusEffects.size(), c.queued ? 1u : 0u);
            if (c.queued) {
                EXPECT_EQ(player->pendingStatusEffects[0]->type, STATUS_STUNNED);
                EXPECT_EQ(player->pendingStatusEffects[0]->duration, 90);
                // A queued effect has not started: its stun must not show on the server's unit
                // yet.
                EXPECT_FALSE(player->stunned);
            }
        }
    }
}

// Here a and b name each other as instigators, and a also names itself. If effects owned their
// instigators, these cycles would keep both units alive after they left the entity list.
TEST_F(StatusEffectUnitTest, UnitsThatCausedEachOthersEffectsAreFreedOnceThePassRemovesThem)
{
    bvhTree tree;
    auto a = add<CreditRecorder>();
    auto b = add<CreditRecorder>();
    auto bystander = add<CreditRecorder>();
    a->inflictStatusEffect(STATUS_POISONED, 500, 0.05f, a); // self-caused
    a->inflictStatusEffect(STATUS_BURNING, 500, 0.05f, b);
    b->inflictStatusEffect(STATUS_BURNING, 500, 0.05f, a);
    bystander->inflictStatusEffect(STATUS_POISONED, 500, 0.05f, a);
    EntityHandler::step(entities, tree, false);
    EntityHandler::collide(entities, tree, {}, false);
    // The first step ticks, credited to whoever caused each effect.
    EXPECT_EQ(a->credited, (std::vector<const Entity*> { a.get(), b.get() }));
    EXPECT_EQ(b->credited, (std::vector<const Entity*> { a.get() }));

    // Both die with their effects still on them, and the pass takes them out of the world.
    a->dead = true;
    b->dead = true;
    const std::weak_ptr<Unit> weakA = a;
    const std::weak_ptr<Unit> weakB = b;
    // Drops the test's own references; until then the weak pointers could not expire.
    a.reset();
    b.reset();
    for (int i = 0; i < 20; ++i) {
        EntityHandler::step(entities, tree, false);
        EntityHandler::collide(entities, tree, {}, false);
    }
    EXPECT_TRUE(weakA.expired());
    EXPECT_TRUE(weakB.expired());
    // Just the bystander is left.
    ASSERT_EQ(entities.size(), 1u);

    // The bystander's poison ticks on with nobody to credit.
    bystander->credited.clear();
    for (int i = 0; i < 20; ++i)
        EntityHandler::step(entities, tree, false);
    // Exactly one poison tick falls within these 20 steps. Its instigator is gone, so the hit
    // still lands but is credited to null.
    EXPECT_EQ(bystander->credited, (std::vector<const Entity*> { nullptr }));
}

} // namespace
