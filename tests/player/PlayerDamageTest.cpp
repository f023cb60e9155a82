// The player's damage rules, driven through a player standing in a level and hit by a unit beside it.

#include "player/PlayerTestSupport.h"

#include "combat/ManaOrb.h"
#include "combat/Projectile.h"
#include "combat/SpellEntity.h"
#include "entity/DamageInfo.h"
#include "entity/StatusEffect.h"
#include "level/Level.h"

#include <gtest/gtest.h>

#include <limits>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

namespace {

// A unit that hits the player and counts the stuns a block gives it.
struct Attacker : Unit {
    Attacker()
        : Unit(120.f, EntityType::GOBLIN, 96.f, 16.f, 16.f)
    {
        hp = maxHp = 50.f;
    }
    void step() override { }
    void draw(sf::RenderTarget&) override { }
    void doCollision(const std::shared_ptr<Entity>&) override { }
    void stun() override { ++stuns; }
    int stuns = 0;
};

// A mana orb lying in the level.
struct Orb : ManaOrb {
    Orb()
        : ManaOrb(0, 64.f, 90.f)
    {
    }
    void step() override { }
    void draw(sf::RenderTarget&) override { }
    void doCollision(const std::shared_ptr<Entity>&) override { }
};

// A knight of 100 hp on the floor of an open room, without armour or evasion, with a goblin-sized attacker to
// its right.
struct Arena {
    Arena()
        : player(world.addPlayer(64.f, 100.f))
        , attacker(world.add(std::make_shared<Attacker>()))
    {
        world.run(3);
        player.armor = 0;
        player.evasionChance = 0.f;
    }
    // A hit from the source, credited to it.
    int hit(const std::shared_ptr<Entity>& source, int damage, DamageType type = DamageType::PHYSICAL)
    {
        DamageInfo info(damage, static_cast<int>(type), false, source, source);
        return player.hurt(info);
    }
    int hitByAttacker(int damage, DamageType type = DamageType::PHYSICAL) { return hit(attacker, damage, type); }

    PlayerWorld world { OPEN_ROOM };
    SteppedPlayer& player;
    std::shared_ptr<Attacker> attacker;
};

TEST(PlayerDamageTest, ABlockMeterOf70TakesTwoBlocksOf33ThenBreaksAndTheHitLandsInFull)
{
    Arena arena;
    Player& player = arena.player;
    ASSERT_TRUE(player.onGround);
    player.isBlocking = true;
    ASSERT_FLOAT_EQ(player.blockMeter, 70.f);
    struct Row {
        float meterAfter;
        int result;
        float hpLost;
        int stuns;
    } rows[] = {
        { 37.f, 2, 0.f, 1 },
        { 4.f, 2, 0.f, 2 },
        { 0.f, 1, 40.f, 2 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.meterAfter);
        const float hpBefore = player.hp;
        EXPECT_EQ(arena.hitByAttacker(40), row.result);
        EXPECT_FLOAT_EQ(player.blockMeter, row.meterAfter);
        EXPECT_FLOAT_EQ(hpBefore - player.hp, row.hpLost);
        EXPECT_EQ(arena.attacker->stuns, row.stuns);
    }
    // Each block pushed the attacker away to the right and up; the landed hit threw the player back to the left.
    EXPECT_FLOAT_EQ(arena.attacker->vx, 2.f);
    EXPECT_FLOAT_EQ(arena.attacker->vy, -2.f);
    EXPECT_FLOAT_EQ(player.vx, -2.f);
    EXPECT_FLOAT_EQ(player.vy, -1.f);
    EXPECT_EQ(player.hurtFlashTimer, 10);
}

// The block stance comes from holding down on the ground; a block within 19 steps of raising the guard is timed
// and, with Reflex Stance, reflected: a networked client queues the reflection for the server.
TEST(PlayerDamageTest, ABlockHeldFor19StepsReflectsAndOneHeldFor20DoesNot)
{
    for (const int held : { 19, 20 }) {
        SCOPED_TRACE(held);
        Arena arena;
        Player& player = arena.player;
        player.perks.blockEnabled = true;
        player.perks.reflectBlocks = 1;
        player.heldDown = true;
        arena.world.run(held);
        ASSERT_TRUE(player.isBlocking);
        ASSERT_EQ(player.blockHeldSteps, held);
        player.isClientSide = true;
        EXPECT_EQ(arena.hitByAttacker(10), 2);
        EXPECT_EQ(player.combatEvents.size(), held < 20 ? 1u : 0u);
        ASSERT_EQ(player.hurtEvents.size(), 1u);
        EXPECT_EQ(player.hurtEvents[0].damage, 10);
        if (!player.combatEvents.empty()) {
            EXPECT_EQ(player.combatEvents[0].damage, 10);
            EXPECT_EQ(player.combatEvents[0].source, arena.attacker);
        }
        EXPECT_EQ(arena.attacker->stuns, 1);
        EXPECT_FLOAT_EQ(player.hp, 100.f);
    }
}

// What decides whether a hit lands, and what mortal wounds make of it, one fresh arena per row.
TEST(PlayerDamageTest, HurtOrderTable)
{
    enum Source { ATTACKER, SPIKES, SELF };
    struct Row {
        const char* name;
        std::function<void(Player&)> setUp;
        Source source;
        int damage;
        DamageType type;
        int result;
        float hpLost;
        float knockbackVx; // NaN: not looked at
    };
    const float any = std::nanf("");
    const Row rows[] = {
        { "invulnerable frames", [](Player& p) { p.invulFrames = 5; }, ATTACKER, 10, DamageType::PHYSICAL, 0, 0.f,
            any },
        { "incorporeal", [](Player& p) { p.incorporealFrames = 5; }, ATTACKER, 10, DamageType::PURE, 0, 0.f, any },
        { "stomping, hit by a unit", [](Player& p) { p.perks.stomping = true; }, ATTACKER, 10, DamageType::PHYSICAL,
            0, 0.f, any },
        { "stomping onto spikes", [](Player& p) { p.perks.stomping = true; }, SPIKES, 10, DamageType::PHYSICAL, 1,
            10.f, any },
        { "sprinting", [](Player& p) { p.sprintTimer = 30; }, ATTACKER, 10, DamageType::FIRE, 0, 0.f, any },
        { "rolling dodges a blow", [](Player& p) { p.isRolling = true; }, ATTACKER, 10, DamageType::PHYSICAL, 3, 0.f,
            any },
        { "rolling through fire", [](Player& p) { p.isRolling = true; }, ATTACKER, 10, DamageType::FIRE, 1, 10.f,
            any },
        { "certain evasion", [](Player& p) { p.evasionChance = 1.f; }, ATTACKER, 10, DamageType::PHYSICAL, 3, 0.f,
            any },
        { "certain auto-block", [](Player& p) { p.perks.autoBlockChance = 1.f; }, ATTACKER, 10, DamageType::PHYSICAL,
            2, 0.f, any },
        { "a landed blow", [](Player&) { }, ATTACKER, 10, DamageType::PHYSICAL, 1, 10.f, -2.f },
        { "self-inflicted, facing left", [](Player& p) { p.facingLeft = true; }, SELF, 10, DamageType::PHYSICAL, 1,
            10.f, 2.f },
        { "mortal wound past Bulwark",
            [](Player& p) {
                p.mortalCount = 1;
                p.perks.rechargingShield = true;
            },
            ATTACKER, 1, DamageType::PHYSICAL, 1, 100.f, any },
        { "the server outside a replay", [](Player& p) { p.isServerSide = true; }, ATTACKER, 10,
            DamageType::PHYSICAL, 1, 0.f, any },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Arena arena;
        Player& player = arena.player;
        row.setUp(player);
        std::shared_ptr<Entity> source = arena.attacker;
        if (row.source == SPIKES)
            source = arena.world.addUnit(EntityType::SPIKES);
        else if (row.source == SELF)
            source = player.shared_from_this();
        EXPECT_EQ(arena.hit(source, row.damage, row.type), row.result);
        EXPECT_FLOAT_EQ(100.f - player.hp, row.hpLost);
        if (!std::isnan(row.knockbackVx)) {
            EXPECT_FLOAT_EQ(player.vx, row.knockbackVx);
        }
        EXPECT_EQ(player.bulwarkCooldown, 0);
    }
}

TEST(PlayerDamageTest, BulwarkTakesOneToFourOffAHitThenCoolsDownFor120Steps)
{
    Arena arena;
    Player& player = arena.player;
    player.perks.rechargingShield = true;
    EXPECT_EQ(arena.hitByAttacker(10), 1);
    const float first = 100.f - player.hp;
    EXPECT_GE(first, 6.f);
    EXPECT_LE(first, 9.f);
    EXPECT_EQ(player.bulwarkCooldown, 120);
    EXPECT_EQ(arena.hitByAttacker(10), 1);
    EXPECT_FLOAT_EQ(100.f - player.hp - first, 10.f);
    // A hit of 1 is never shielded.
    player.bulwarkCooldown = 0;
    const float before = player.hp;
    EXPECT_EQ(arena.hitByAttacker(1), 1);
    EXPECT_FLOAT_EQ(before - player.hp, 1.f);
    EXPECT_EQ(player.bulwarkCooldown, 0);
}

// A death with no way back forgets the wisps, the mana orbs and the enchantments and records the fatal hit; a
// player who will come back keeps them.
TEST(PlayerDamageTest, AFinalDeathClearsWispsOrbsAndEnchantmentsAndRecordsTheBlow)
{
    for (const int reincarnations : { 0, 1 }) {
        SCOPED_TRACE(reincarnations);
        Arena arena;
        Player& player = arena.player;
        player.reincarnateCount = reincarnations;
        const std::shared_ptr<Unit> wisp = arena.world.addUnit(EntityType::WISP);
        player.wispFamiliars.push_back(wisp);
        player.manaOrbs.push_back(arena.world.add(std::make_shared<Orb>()));
        player.inflictStatusEffect(STATUS_FIRE_ENCHANTED, 600, 1.f, nullptr);
        player.isGrabbed = true;

        EXPECT_EQ(arena.hitByAttacker(500), 1);
        EXPECT_TRUE(player.dead);
        const bool final = reincarnations == 0;
        EXPECT_EQ(wisp->dead, final);
        EXPECT_EQ(player.wispFamiliars.empty(), final);
        EXPECT_EQ(player.manaOrbs.empty(), final);
        EXPECT_EQ(player.hasStatusEffect(STATUS_FIRE_ENCHANTED), !final);
        EXPECT_EQ(player.isGrabbed, !final);
        EXPECT_EQ(player.lastDamageType, final ? 0 : 7);
        EXPECT_EQ(player.lastDamageSourceType, final ? static_cast<int>(EntityType::GOBLIN) : 126);
    }
}

// A fatal shot is put down to whoever loosed it, also through the spell that threw it; a shot nobody loosed is
// put down to itself.
TEST(PlayerDamageTest, AFatalShotIsPutDownToTheCreatureThatLoosedIt)
{
    struct Row {
        const char* name;
        bool loosed;
        bool throughSpell;
        EntityType recorded;
    };
    for (const Row& row : { Row { "shot", true, false, EntityType::GOBLIN },
             Row { "shot thrown by a spell", true, true, EntityType::GOBLIN },
             Row { "stray shot", false, false, EntityType::PROJECTILE } }) {
        SCOPED_TRACE(row.name);
        Arena arena;
        auto shot = std::make_shared<Projectile>(80.f, 90.f, 0.f, 0.f, Projectile::METEOR, 1, 500,
            static_cast<int>(DamageType::FIRE), nullptr, Projectile::DEFAULT_TARGET_RANGE, nullptr, nullptr);
        std::shared_ptr<SpellEntity> marker;
        if (row.throughSpell) {
            marker = std::make_shared<SpellEntity>(SpellEntity::METEOR_MARKER, 1, 80.f, 100.f, false, arena.attacker);
            shot->setInstigator(marker);
        } else if (row.loosed) {
            shot->setInstigator(arena.attacker);
        }
        // A shot's hit names no player as its instigator when no player loosed it.
        DamageInfo info(500, static_cast<int>(DamageType::FIRE), false, shot, nullptr);
        EXPECT_EQ(arena.player.hurt(info), 1);
        ASSERT_TRUE(arena.player.dead);
        EXPECT_EQ(arena.player.lastDamageSourceType, static_cast<int>(row.recorded));
    }
}

// The server never lowers a player's hit points itself: it answers whether the hit could land, and a replay of
// the client's report runs the rules with hp and the dead flag put back. A reported instigator that is not a
// unit is not credited with the hit.
TEST(PlayerDamageTest, TheServerKeepsTheClientsHitPointsAndRefusesAnInstigatorThatIsNotAUnit)
{
    Arena arena;
    Player& player = arena.player;
    player.isServerSide = true;
    EXPECT_EQ(arena.hitByAttacker(500), 1);
    EXPECT_FLOAT_EQ(player.hp, 100.f);
    EXPECT_FALSE(player.dead);

    const std::shared_ptr<Entity> orb = arena.world.add(std::make_shared<Orb>());
    player.isReplayingHurt = true;
    player.forceCombatText = true;
    player.reportedDead = true;
    DamageInfo reported(500, static_cast<int>(DamageType::PHYSICAL), false, arena.attacker, orb);
    EXPECT_EQ(player.hurt(reported), 1);
    EXPECT_FLOAT_EQ(player.hp, 100.f);
    EXPECT_FALSE(player.dead);
    EXPECT_TRUE(player.hurtEvents.empty());
    // The fatal blow is put down to the attacker that dealt it, not to the orb named as its instigator.
    EXPECT_EQ(player.lastDamageSourceType, static_cast<int>(EntityType::GOBLIN));
}

TEST(PlayerDamageTest, TheStepsSumOfDamageTakenStopsAtTheIntLimit)
{
    // Hits as large as a peer may report, on a player whose hit points hold them.
    Arena arena;
    Player& player = arena.player;
    player.hp = 5e9f;
    player.damageTakenThisStep = 0;
    arena.hitByAttacker(2000000000);
    arena.hitByAttacker(2000000000);
    EXPECT_EQ(player.damageTakenThisStep, std::numeric_limits<std::int32_t>::max());
}

} // namespace
