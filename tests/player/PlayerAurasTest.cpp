// The worn auras through the player's own step in the engine's entity pass: on which steps each one pulses, how
// far it reaches, what it does to the monster it reaches, what stealth spares, and that a client's copy of the
// player leaves them to the server.

#include "player/PlayerTestSupport.h"

#include "entity/DamageInfo.h"
#include "entity/EntityTestSupport.h"
#include "entity/StatusEffect.h"
#include "items/Inventory.h"
#include "items/Item.h"
#include "items/ItemAttribute.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace {

constexpr std::int32_t VAGABOND_CAP = 128;
constexpr int NO_EFFECT = -1;

// A monster of the player's size that stands where it is put and keeps the hits it takes; its unit step lets
// the freeze it resists after a freeze wear off, and the entity pass counts its status effects down.
struct AuraTarget : TestMonster {
    AuraTarget()
    {
        width = 8.f;
        height = 12.f;
    }
    void step() override { Unit::step(); }
    struct Hit {
        int damage;
        DamageType type;
        std::shared_ptr<Entity> instigator;
    };
    int hurt(DamageInfo& info) override
    {
        hits.push_back({ info.damage, info.type, info.instigator });
        return TestMonster::hurt(info);
    }
    std::vector<Hit> hits;
};

struct AuraCase {
    const char* name;
    std::int32_t attribute;
    float distance; // centre to centre, level with the player
    bool clientCopy;
    bool stealthy;
    int steps;
    // What a pulse that reaches the monster does: a hit of this type, the status effect (re)started.
    bool hits;
    DamageType hitType;
    int effect;
    int period;
    // Every multiple of the period pulses (the slow aura has no chance in it); otherwise some of them do.
    bool everyPeriod;
    bool reaches;
};

TEST(PlayerAurasTest, EachAuraPulsesOnItsPeriodWithinItsRadiusOnTheAuthorityOnly)
{
    const DamageType COLD = DamageType::COLD;
    const DamageType FIRE = DamageType::FIRE;
    const AuraCase cases[] = {
        { "slow, 50 px", ATTRIBUTE_SLOW_AURA, 50.f, false, false, 200, false, COLD, STATUS_SLOWED, 33, true, true },
        { "slow, 63 px", ATTRIBUTE_SLOW_AURA, 63.f, false, false, 100, false, COLD, STATUS_SLOWED, 33, true, true },
        { "slow, 66 px", ATTRIBUTE_SLOW_AURA, 66.f, false, false, 200, false, COLD, STATUS_SLOWED, 33, true, false },
        { "slow on a client's copy", ATTRIBUTE_SLOW_AURA, 50.f, true, false, 200, false, COLD, STATUS_SLOWED, 33, true,
            false },
        { "freeze, 40 px", ATTRIBUTE_FREEZE_AURA, 40.f, false, false, 1800, true, COLD, STATUS_FROZEN, 90, false,
            true },
        { "freeze, 48 px", ATTRIBUTE_FREEZE_AURA, 48.f, false, false, 1800, true, COLD, STATUS_FROZEN, 90, false,
            false },
        { "freeze in stealth", ATTRIBUTE_FREEZE_AURA, 40.f, false, true, 1800, false, COLD, STATUS_FROZEN, 90, false,
            true },
        { "freeze on a client's copy", ATTRIBUTE_FREEZE_AURA, 40.f, true, false, 1800, true, COLD, STATUS_FROZEN, 90,
            false, false },
        { "flame, 30 px", ATTRIBUTE_FLAME_AURA, 30.f, false, false, 1200, true, FIRE, NO_EFFECT, 60, false, true },
        { "flame, 38 px", ATTRIBUTE_FLAME_AURA, 38.f, false, false, 1200, true, FIRE, NO_EFFECT, 60, false, false },
        { "flame in stealth", ATTRIBUTE_FLAME_AURA, 30.f, false, true, 1200, false, FIRE, NO_EFFECT, 60, false, false },
        { "flame on a client's copy", ATTRIBUTE_FLAME_AURA, 30.f, true, false, 1200, true, FIRE, NO_EFFECT, 60, false,
            false },
    };
    for (const AuraCase& c : cases) {
        SCOPED_TRACE(c.name);
        PlayerWorld world(OPEN_ROOM);
        // A client's level makes every entity it takes a client's copy.
        world.level->isClientSide = c.clientCopy;
        auto& player = world.addPlayer(80.f, 100.f);
        const std::shared_ptr<Player> self = std::static_pointer_cast<Player>(player.shared_from_this());
        // The cap is picked up and put on as a player does.
        auto cap = std::make_shared<Item>(world.level.get(), player.x, player.y, VAGABOND_CAP, 1);
        cap->addAttribute(ItemAttribute::make(1.f, c.attribute));
        world.add(cap);
        ASSERT_TRUE(player.inventory.pickUp(cap, true, false));
        player.inventory.equipItem(cap);
        ASSERT_EQ(player.slowAura + player.freezeAura + player.flameAura, 1);
        if (c.stealthy)
            player.inflictStatusEffect(STATUS_STEALTH, 100000, 1.f, nullptr);
        // Standing on the floor before the monster comes.
        world.run(20);
        ASSERT_TRUE(player.onGround);

        auto monster = world.add(std::make_shared<AuraTarget>());
        monster->hp = monster->maxHp = 1000.f;
        monster->x = player.x + c.distance;
        monster->y = player.y;

        std::vector<int> pulses;
        std::int32_t firstDuration = 0;
        float firstLevel = 0.f;
        std::int32_t lastRemaining = 0;
        for (int i = 0; i < c.steps; ++i) {
            const std::size_t hitsBefore = monster->hits.size();
            world.run(1);
            const StatusEffect* effect = c.effect == NO_EFFECT ? nullptr : monster->getStatusEffect(c.effect);
            const std::int32_t remaining = effect != nullptr ? effect->remaining : 0;
            const bool restarted = remaining > lastRemaining;
            lastRemaining = remaining;
            const bool hit = monster->hits.size() > hitsBefore;
            if (!restarted && !hit)
                continue;
            if (pulses.empty() && effect != nullptr) {
                firstDuration = effect->duration;
                firstLevel = effect->level;
            }
            pulses.push_back(player.stepCounter);
            EXPECT_EQ(player.stepCounter % c.period, 0) << "a pulse at step " << player.stepCounter;
            EXPECT_EQ(hit, c.hits) << "the hit at step " << player.stepCounter;
            // A monster resists a freeze for a while after one: a bite may come without a fresh freeze.
            if (!(c.hits && c.effect != NO_EFFECT))
                EXPECT_EQ(restarted, c.effect != NO_EFFECT) << "the effect at step " << player.stepCounter;
        }
        if (!c.reaches) {
            EXPECT_TRUE(pulses.empty()) << pulses.size() << " pulses, the first at step " << pulses.front();
            continue;
        }
        if (c.everyPeriod) {
            std::vector<int> every;
            for (int s = player.stepCounter - c.steps + 1; s <= player.stepCounter; ++s)
                if (s % c.period == 0)
                    every.push_back(s);
            EXPECT_EQ(pulses, every);
        } else {
            // A chance in each pulse: some of the twenty reach the monster, not all.
            EXPECT_FALSE(pulses.empty());
            EXPECT_LT(pulses.size(), static_cast<std::size_t>(c.steps / c.period));
        }
        for (const AuraTarget::Hit& hit : monster->hits) {
            EXPECT_EQ(hit.damage, 1);
            EXPECT_EQ(hit.type, c.hitType);
            EXPECT_EQ(hit.instigator, self) << "the hit is the player's";
        }
        // The first effect runs its full time (a monster resists a freeze for a while after one).
        if (c.effect != NO_EFFECT) {
            EXPECT_EQ(firstDuration, c.effect == STATUS_SLOWED ? 120 : 90);
            EXPECT_FLOAT_EQ(firstLevel, c.effect == STATUS_SLOWED ? 0.21f : 0.2f);
        }
        if (c.stealthy)
            EXPECT_TRUE(player.hasStatusEffect(STATUS_STEALTH)) << "the player stayed in stealth throughout";
    }
}

} // namespace
