/*
 * Checks what wands and rods put into the world when they release, and what each release costs.
 * Most tests call releaseWand or releaseRod directly on a weapon whose type flags, charges and
 * charge ticks were set by hand; the last one reaches the same casts through an attack script's
 * effect cue. The results are read back by filtering the world's entities by kind. Charges pay for
 * casts, while charge ticks decide how strong or how many they are and, for rods, whether paying
 * is allowed.
 */
#include "WeaponTestWorld.h"
#include "combat/SpellEntity.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>

namespace {

// A script whose first keyframe runs the wand cue at every one of its 5 steps, with a wand of Icebolts and a rod of
// Rod Waves.
constexpr const char* CUE_ATTACKS = R"({
  "attack-scripts": [
    {"name": "cast", "weilder-anchor-x": 0.5, "weilder-anchor-y": 1, "keyframes": [
      {"weapon-duration-factor": 1, "frames": 5, "enabled": true, "effect-cues": [{"type": 3, "position-x": 12}]},
      {"weapon-duration-factor": 1, "frames": 5, "enabled": true}]}
  ],
  "weapon-properties": [
    {"name": "ice-wand", "per-frame-duration": 5, "type-flags": 4, "wand-type-flags": 4},
    {"name": "wave-rod", "per-frame-duration": 5, "type-flags": 32, "rod-type-flags": 4}
  ]
})";

// A wand or rod in the hand of a player standing in open air; casts go off 20 pixels ahead of the player.
class WeaponReleaseTest : public WeaponTest {
protected:
    // Builds a new world on each call, so casts from an earlier table case cannot be counted in
    // the next. Three charges let a single cast show up as 2 left.
    std::shared_ptr<Weapon> wieldWand(std::uint8_t code, int chargeTicks)
    {
        makeWorld(OPEN_ROOM, 100.f, 68.f);
        auto wand = wield("swing3", "wand");
        ownProperties(*wand).wandTypeFlags = code;
        wand->charges = 3;
        wand->chargeTicks = chargeTicks;
        return wand;
    }
    std::shared_ptr<Weapon> wieldRod(std::uint8_t bits, int charges, int chargeTicks)
    {
        makeWorld(OPEN_ROOM, 100.f, 68.f);
        auto rod = wield("swing3", "rod");
        ownProperties(*rod).rodTypeFlags = bits;
        rod->charges = charges;
        rod->chargeTicks = chargeTicks;
        return rod;
    }
    sf::Vector2f castPoint() const { return player->getCenter() + sf::Vector2f(20.f, 0.f); }

    // Checks the entity type before the cast to Projectile, since projectileType exists just on
    // that class. Results keep the order of the world's entity list.
    std::vector<std::shared_ptr<Projectile>> projectiles(int kind) const
    {
        std::vector<std::shared_ptr<Projectile>> found;
        for (const auto& e : world->entities)
            if (e->type == EntityType::PROJECTILE && static_cast<Projectile&>(*e).projectileType == kind)
                found.push_back(std::static_pointer_cast<Projectile>(e));
        return found;
    }
    // Also keeps list order, which the spacer test relies on when it tells the two spacers apart
    // by index.
    std::vector<std::shared_ptr<SpellEntity>> spells(int kind) const
    {
        std::vector<std::shared_ptr<SpellEntity>> found;
        for (const auto& e : world->entities)
            if (e->type == EntityType::SPELL && static_cast<SpellEntity&>(*e).spellType == kind)
                found.push_back(std::static_pointer_cast<SpellEntity>(e));
        return found;
    }
};

TEST_F(WeaponReleaseTest, WandCodes)
{
    const struct {
        std::uint8_t code;
        int chargeTicks;
        int projectileKind; // -1: a spell instead
        std::size_t made;
    } cases[] = {
        { 8, 108, Projectile::ELEC_ARC, 2 }, // a charge of exactly 0.9: two arcs
        { 8, 109, Projectile::ELEC_ARC, 3 }, { 2, 0, Projectile::FIREBALL, 6 }, { 2, 60, Projectile::FIREBALL, 8 },
        { 2, 120, Projectile::FIREBALL, 10 }, { 4, 0, Projectile::ICEBOLT2, 1 }, { 16, 0, Projectile::PESTILENCE, 1 },
        { 1, 0, Projectile::DIG, 1 }, { 17, 0, -1, 1 },
        { 99, 0, Projectile::FIREBALL, 0 }, // an unknown code casts nothing
    };
    for (const auto& c : cases) {
        auto wand = wieldWand(c.code, c.chargeTicks);
        holdProjectile(*wand);
        wand->releaseWand(castPoint());
        const std::size_t made
            = c.projectileKind >= 0 ? projectiles(c.projectileKind).size() : spells(SpellEntity::HEAL).size();
        EXPECT_EQ(made, c.made) << int(c.code) << " at " << c.chargeTicks;
        // One charge per cast, whatever the code, and the held projectile is let go.
        EXPECT_EQ(wand->charges, 2) << int(c.code);
        EXPECT_EQ(wand->currProjectile, nullptr) << int(c.code);
    }
}

TEST_F(WeaponReleaseTest, AFullChargeFanSpreadsTenFireballsOfOneDamageOverTheLowerHalfCircle)
{
    auto wand = wieldWand(2, 120);
    // An odd power shows that the halving is in whole numbers: 9 / 2 gives 4, so the damage lies
    // between 7 and 10.
    wand->wandPower = 9;
    wand->releaseWand(castPoint());
    const auto fan = projectiles(Projectile::FIREBALL);
    ASSERT_EQ(fan.size(), 10u);
    // A set collapses equal values, so a size of 1 proves that the ten fireballs share one damage
    // roll result.
    std::set<int> damages;
    for (const auto& fireball : fan) {
        damages.insert(fireball->damage);
        EXPECT_GE(fireball->launchVy, 0.f); // from straight behind, through straight down, to straight ahead
        // The steering is vertically opposite to the launch, so a fireball sent downward is pulled
        // back up.
        EXPECT_FLOAT_EQ(fireball->steerDirY, -fireball->launchVy);
        EXPECT_FLOAT_EQ(fireball->acceleration, 2.5f);
    }
    ASSERT_EQ(damages.size(), 1u);
    EXPECT_GE(*damages.begin(), 4 + 3); // half the wand power (4) + its roll (0 to 3) + 3
    EXPECT_LE(*damages.begin(), 4 + 3 + 3);
    EXPECT_EQ(soundEvents(), 1);
}

TEST_F(WeaponReleaseTest, AnEmptyWandDoesNothingAtAll)
{
    auto wand = wieldWand(2, 120);
    wand->charges = 0;
    auto held = holdProjectile(*wand);
    wand->releaseWand(castPoint());
    EXPECT_TRUE(projectiles(Projectile::FIREBALL).empty());
    // An empty wand keeps its held projectile, unlike a cast with an unknown code, which lets it
    // go.
    EXPECT_EQ(wand->currProjectile, held);
}

TEST_F(WeaponReleaseTest, RodCastsByChargeAndByLandedHit)
{
    const struct {
        int charges;
        int chargeTicks;
        bool onHit;
        bool casts;
        int waveDamage; // the wave's minimum: INT, +4 from 60 steps, halved for a free cast
        int chargesLeft;
        bool freeLevel = false;
    } cases[] = {
        { 0, 0, false, false, 0, 0 }, // nothing to pay with, no hit
        { 2, 13, false, false, 0, 2 }, // not charged enough to pay
        { 2, 14, false, true, 10, 1 },
        { 2, 59, false, true, 10, 1 },
        { 2, 60, false, true, 14, 1 },
        { 0, 60, true, true, 7, 0 }, // free on a landed hit, at half power
        { 0, 0, true, true, 5, 0 },
        { 2, 14, false, true, 10, 2, true }, // a level that casts for free keeps the charge
    };
    for (const auto& c : cases) {
        auto rod = wieldRod(0x04, c.charges, c.chargeTicks);
        // The stats must reach index 5, the one the wave's damage is read from, before it is
        // written.
        player->stats.resize(7);
        player->stats[5] = 10;
        rod->rodShotOnHit = c.onHit;
        rod->hitLanded = c.onHit;
        // The level belongs to the world that wieldRod has just built, so this has to be set after
        // that call, for each case.
        rod->level->noSkillCharges = c.freeLevel;
        rod->releaseRod(castPoint());
        const auto waves = spells(SpellEntity::ROD_WAVE);
        EXPECT_EQ(rod->rodReleased, c.casts) << c.charges << " " << c.chargeTicks << " " << c.onHit;
        // Fatal on a mismatch, because waves[0] is read next.
        ASSERT_EQ(waves.size(), c.casts ? 1u : 0u) << c.charges << " " << c.chargeTicks << " " << c.onHit;
        if (c.casts) {
            EXPECT_EQ(waves[0]->minDamage, c.waveDamage) << c.chargeTicks << " " << c.onHit;
            // The spread of 4 is added after any halving, so a free cast has the same spread as a
            // paid one.
            EXPECT_EQ(waves[0]->maxDamage, c.waveDamage + 4);
        }
        EXPECT_EQ(rod->charges, c.chargesLeft) << c.charges << " " << c.chargeTicks;
        // Checked for refused casts too: the flag must not stay set on the player after a release.
        EXPECT_FALSE(player->castingFromWeapon);
    }
}

TEST_F(WeaponReleaseTest, RodSpacersGoAsALinkedPairAndCarryTheWeaponsBuildUp)
{
    // Two flag bits in one release: together they give a pair of spacers and one ROD_MAGIC spell
    // for a single charge, and 30 ticks are enough to pay.
    auto rod = wieldRod(0x01 | 0x02, 1, 30);
    rod->burnBuildup = 0.5f;
    rod->releaseRod(castPoint());
    const auto spacers = spells(SpellEntity::ROD_SPACER);
    ASSERT_EQ(spacers.size(), 2u);
    // Equal and opposite speeds: the first spacer drifts down, the second up.
    EXPECT_FLOAT_EQ(spacers[0]->vy, 1.25f);
    EXPECT_FLOAT_EQ(spacers[1]->vy, -1.25f);
    EXPECT_EQ(spacers[0]->minDamage, spacers[1]->minDamage);
    EXPECT_FLOAT_EQ(spacers[1]->fireBuildup, 0.5f);
    ASSERT_EQ(spells(SpellEntity::ROD_MAGIC).size(), 1u);
}

TEST_F(WeaponReleaseTest, TheCueCastsAWandAtEveryStepAndARodOncePerSwing)
{
    // The scripts loaded earlier are cleared so that the names wielded below come from
    // CUE_ATTACKS. The file must be written before loadScripts reads it.
    AttackScriptDatabase::clear();
    writeFile("attacks.json", CUE_ATTACKS);
    AttackScriptDatabase::loadScripts();
    makeWorld(OPEN_ROOM, 100.f, 68.f);

    auto wand = wield("cast", "ice-wand");
    wand->charges = 3;
    wand->startSwing(0, false, 0, 0.f);
    // Five steps cover the first keyframe, so the cue runs five times. The first three casts use
    // up the charges and the last two find the wand empty.
    for (int i = 0; i < 5; ++i)
        step(wand);
    EXPECT_EQ(projectiles(Projectile::ICEBOLT2).size(), 3u); // three charges, three bolts
    EXPECT_EQ(wand->charges, 0);

    auto rod = wield("cast", "wave-rod");
    rod->charges = 3;
    rod->startSwing(0, false, 0, 0.f);
    // Set once the swing has started; 20 is above the 14 ticks a paid cast needs.
    rod->chargeTicks = 20;
    for (int i = 0; i < 5; ++i)
        step(rod);
    // The cue runs at each of the five steps here too, and two charges remain, so the limit is one
    // cast per swing rather than a lack of charges.
    EXPECT_EQ(spells(SpellEntity::ROD_WAVE).size(), 1u);
    EXPECT_EQ(rod->charges, 2);
}

} // namespace
