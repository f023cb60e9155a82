// The player's hit-stun: a hit that fills the stagger meter and an enemy push leave him Stunned for 30 steps,
// unless a later hit wakes him first. Driven through the entity pass: enemy arrows and push waves meet the player.

#include "player/PlayerTestSupport.h"

#include "combat/Projectile.h"
#include "combat/SpellEntity.h"
#include "entity/DamageInfo.h"
#include "entity/StatusEffect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// The team of a bomb's push wave, which spares nobody.
constexpr int NEUTRAL_TEAM = 2;

// A knight with a new knight's stats (100 hp, no armour, no luck to dodge by) standing on the floor of an open room,
// arrived and free to move.
struct StunRoom {
    StunRoom()
        : player(world.addPlayer<TouchingPlayer>(64.f, 100.f))
    {
        Player::initBaseStats(std::static_pointer_cast<Player>(player.shared_from_this()));
        player.controlsLocked = false;
        player.spawnLock = false;
        world.play(3);
    }
    // An enemy arrow of the damage in flight into the player from its right.
    void shoot(int damage)
    {
        world.add(std::make_shared<Projectile>(player.x + 4.f, player.y + 4.f, -1.f, 0.f, Projectile::ARROW, 1,
            damage, static_cast<int>(DamageType::PHYSICAL), nullptr, Projectile::DEFAULT_TARGET_RANGE, nullptr,
            nullptr));
        world.play(1);
    }
    // A hit heavy enough to fill the stagger meter at once (a knight's threshold is 8).
    int heavy() const { return static_cast<int>(std::ceil(player.staggerThreshold)) + 2; }
    // A push wave of the team set off at the player's centre, stepped until it has spread and gone; it
    // stuns what it covers on every step it lives.
    void push(int team)
    {
        const sf::Vector2f centre = player.getCenter();
        const auto wave = world.add(std::make_shared<SpellEntity>(
            SpellEntity::PUSH, team, centre.x - 0.5f, centre.y - 0.5f, false, std::shared_ptr<Entity>()));
        for (int i = 0; i < 30 && !wave->dead; ++i)
            world.play(1);
        EXPECT_TRUE(wave->dead);
    }
    int stunLeft() const
    {
        const StatusEffect* effect = player.getStatusEffect(STATUS_STUNNED);
        return effect != nullptr ? effect->remaining : 0;
    }

    PlayerWorld world { OPEN_ROOM };
    TouchingPlayer& player;
};

// Stunned for 30 steps, then free again.
void expectStunRunsItsCourse(StunRoom& room)
{
    ASSERT_TRUE(room.player.stunned);
    ASSERT_GT(room.stunLeft(), 0);
    room.world.play(room.stunLeft() - 1);
    EXPECT_TRUE(room.player.stunned);
    room.world.play(2);
    EXPECT_FALSE(room.player.stunned);
    EXPECT_FALSE(room.player.hasStatusEffect(STATUS_STUNNED));
}

TEST(PlayerStunTest, AHitThatFillsTheStaggerMeterStunsForThirtySteps)
{
    StunRoom room;
    const float hpBefore = room.player.hp;
    room.shoot(room.heavy());
    ASSERT_LT(room.player.hp, hpBefore) << "the arrow hit";
    EXPECT_TRUE(room.player.stunned);
    EXPECT_EQ(room.player.staggerCooldown, room.player.staggerCooldownLength);
    EXPECT_EQ(room.stunLeft(), Player::HIT_STUN_STEPS);
    expectStunRunsItsCourse(room);

    // Within the stagger cooldown another heavy hit does not stun.
    room.shoot(room.heavy());
    EXPECT_FALSE(room.player.stunned);

    // A light hit leaves a fresh player unstunned.
    StunRoom light;
    light.shoot(1);
    EXPECT_LT(light.player.hp, hpBefore);
    EXPECT_FALSE(light.player.stunned);
}

TEST(PlayerStunTest, AnEnemyPushStunsThePlayerAndHisOwnSidesDoesNot)
{
    const struct {
        const char* name;
        int team;
        bool stunned;
    } cases[] = {
        { "a bomb's push wave", NEUTRAL_TEAM, true },
        { "a push of the player's own side", 0, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StunRoom room;
        room.push(c.team);
        EXPECT_EQ(room.player.stunned, c.stunned);
        if (!c.stunned)
            continue;
        EXPECT_EQ(room.player.hp, room.player.maxHp);
        // No control while stunned: walking and jumping do nothing.
        room.world.play(10);
        ASSERT_TRUE(room.player.stunned);
        const float vx = room.player.vx;
        const float vy = room.player.vy;
        room.player.moveHorizontal(false);
        room.player.jump();
        EXPECT_FLOAT_EQ(room.player.vx, vx);
        EXPECT_FLOAT_EQ(room.player.vy, vy);
        expectStunRunsItsCourse(room);
    }
}

// A hit wakes a stunned player; when that hit fills the stagger meter, its own stun holds the full time.
TEST(PlayerStunTest, AHitWakesAStunnedPlayerUnlessItStaggersHimAnew)
{
    const struct {
        const char* name;
        bool heavy;
        bool stunned;
    } cases[] = {
        { "a light arrow", false, false },
        { "a staggering arrow", true, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StunRoom room;
        room.push(NEUTRAL_TEAM);
        ASSERT_TRUE(room.player.stunned);
        room.world.play(5);
        ASSERT_TRUE(room.player.stunned);
        room.shoot(c.heavy ? room.heavy() : 1);
        EXPECT_EQ(room.player.stunned, c.stunned);
        if (c.stunned) {
            EXPECT_EQ(room.stunLeft(), Player::HIT_STUN_STEPS);
            expectStunRunsItsCourse(room);
        }
    }
}

} // namespace
