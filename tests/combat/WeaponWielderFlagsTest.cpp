// What a player's attack hands to its weapon beyond the swing's damage: the rod's cast on a landed hit
// ("Leech Cast"), the trembling aim of a cursed range focus and the empowered throw of a worn explosion affinity.
// Each goes through the player's own controls with the game's attack file and real items.
#include "items/EquipWorld.h"

#include "combat/Projectile.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr std::int32_t MAGIC_ROD = 79;
constexpr std::int32_t SHORT_BOW = 93;
constexpr std::int32_t ARROWS = 3;
constexpr std::int32_t BOMB = 100;
// Index into the inventory's equipment list where the bomb test places its worn item.
constexpr std::size_t EXPLOSION_AFFINITY_SLOT = 3;

class WeaponWielderFlagsTest : public EquipWorldTest {
protected:
    void SetUp() override
    {
        EquipWorldTest::SetUp();
        // The base set-up has to run first, since the player is reached through it. Each test sets
        // this again after restart(), so every case begins its attack from the ground.
        player->onGround = true;
    }
};

TEST_F(WeaponWielderFlagsTest, LeechCastLetsTheRodCastOnAHitOnlyWithThePerk)
{
    for (const int perk : { 0, 1 }) {
        SCOPED_TRACE(perk);
        restart();
        player->onGround = true;
        // Set before the press, because the flag is read from the weapon once the swing has begun:
        // 0 must leave rodShotOnHit false, 1 must make it true.
        player->perks.rodLeechCast = perk;
        use(give(MAGIC_ROD));
        player->meleePress();
        ASSERT_NE(player->currentWeapon, nullptr);
        ASSERT_TRUE(player->currentWeapon->attacking);
        EXPECT_EQ(player->currentWeapon->rodShotOnHit, perk > 0) << "the started swing keeps the perk's flag";
    }
}

TEST_F(WeaponWielderFlagsTest, ACursedRangeFocusMakesTheBowsAimTremble)
{
    struct Case {
        const char* name;
        int cursedFocus;
        bool shakes;
    };
    const Case cases[] = {
        { "no focus", 0, false },
        { "the cursed focus", 1, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        player->onGround = true;
        use(give(SHORT_BOW));
        give(ARROWS, false, 5);
        // The count is written straight to the player, so no focus item is needed; it has to be in
        // place before rangeAttack() starts the draw.
        player->cursedRangeFocusCount = c.cursedFocus;
        player->rangeAttack();
        ASSERT_NE(player->currentWeapon, nullptr);
        ASSERT_TRUE(player->currentWeapon->attacking);
        EXPECT_EQ(player->currentWeapon->aimShake, c.shakes);
    }
}

TEST_F(WeaponWielderFlagsTest, AThrownBombIsEmpoweredWhileTheExplosionAffinityIsWorn)
{
    struct Case {
        const char* name;
        bool worn;
        bool withAffinity;
        bool empowered;
    };
    // The middle case separates the two conditions: an item in the slot without the attribute must
    // not empower the throw.
    const Case cases[] = {
        { "nothing worn", false, false, false },
        { "worn without the affinity", true, false, false },
        { "worn with the affinity", true, true, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        player->onGround = true;
        if (c.worn) {
            auto worn = std::make_shared<Item>(nullptr, 0.f, 0.f, 1, 1);
            if (c.withAffinity)
                worn->attributes.push_back(ItemAttribute::make(1.f, ATTRIBUTE_EXPLOSION_AFFINITY));
            inventory().equipment[EXPLOSION_AFFINITY_SLOT] = worn;
        }
        const auto bomb = give(BOMB, false, 3);
        use(bomb);
        // Makes sure the attack below uses this bomb and not another ranged item.
        ASSERT_EQ(inventory().getRangeWeaponItem(), bomb);
        player->rangeAttack();
        ASSERT_NE(player->currentWeapon, nullptr);
        // A copy of the shared pointer, taken before stopAttack(): the weapon lets go of its
        // projectile there, and this copy keeps the bomb reachable for the checks on its level and
        // its empowered flag.
        const std::shared_ptr<Projectile> held = player->currentWeapon->currProjectile;
        ASSERT_NE(held, nullptr) << "the bomb is held out";

        player->stopAttack();
        // The throw may leave the player with no current weapon; that counts as holding nothing,
        // just like a weapon whose projectile is gone.
        EXPECT_EQ(player->currentWeapon ? player->currentWeapon->currProjectile : nullptr, nullptr);
        EXPECT_EQ(held->level, world->level.get()) << "the bomb is thrown into the level";
        EXPECT_EQ(held->empowered, c.empowered);
    }
}

} // namespace
