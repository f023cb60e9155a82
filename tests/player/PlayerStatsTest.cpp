/*
 * Checks how updateStats turns a player's base stats and modifiers into effective stats and combat
 * values. Each test sets fields directly on a player, calls updateStats and reads the results back
 * from the same object. The first argument asks for a refill of hp and the second forces the
 * update on a client-side copy. Changes to base stats, perks or equipment show only after the next
 * call, so every check follows one.
 */
#include "../entity/EntityTestSupport.h"
#include "../support/TempFolderTest.h"
#include "player/PlayerTestSupport.h"

#include "entity/StatusEffect.h"
#include "items/Item.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>

namespace {

using Stats7 = std::array<std::int32_t, 7>; // STR, DEX, VIT, SPD, STA, INT, LUK

// Stats go in by position, so index 2 of baseStats is VIT throughout. The refill leaves the player
// at full hp, which the tests that later change VIT take as their starting point.
std::shared_ptr<TestPlayer> playerWith(const Stats7& base)
{
    auto player = std::make_shared<TestPlayer>(0);
    player->baseStats.assign(base.begin(), base.end());
    player->updateStats(true, false);
    return player;
}

// Every row gets a fresh player, so no modifier leaks from one case into the next. Luck results
// are compared within 1e-4 because the table gives them to four decimals.
TEST(PlayerStatsTest, DerivedValuesFollowTheEffectiveStats)
{
    // Rows are filled by position, and most members are plain numbers, so inserting or reordering
    // a member would shift the values after it, often without a compile error.
    struct Case {
        const char* name;
        Stats7 base;
        int criticalBonus = 0;
        int evasionPerk = 0;
        // Without a refill: hp is set to hpBefore, then VIT moves by vitDelta.
        float hpBefore = 0.f;
        // Zero means the row tests the refill alone, and hpBefore is then ignored.
        int vitDelta = 0;
        float maxHp, hp, melee, ranged, attackSpeed, moveSpeed, swimSpeed, evasion, crit;
        // Half of LUK, truncated towards zero: 1 gives 0 and -13 gives -6.
        int magicFind;
        float maxBreath;
        int cooldownReduction, castTimeReduction;
        float staggerThreshold, forceFactor;
    };
    // VIT 5 gives maxHp 50 + 5 * 10 = 100 and maxBreath 80 + 5 * 4 = 100; SPD 1 gives moveSpeed
    // 1.4 + 0.1 = 1.5. The stagger threshold is 0.08 * 100 = 8, to which STA would be added.
    const Stats7 knight = { 3, 2, 5, 1, 0, 3, 0 };
    const Case cases[] = {
        { "fresh", {}, 0, 0, 0.f, 0, 50, 50, 1, 0, 0, 1.4f, 1.5f, 0, 0, 0, 80, 0, 0, 4, 1 },
        { "knight", knight, 0, 0, 0.f, 0, 100, 100, 3, 1.75f, 0.0225f, 1.5f, 1.525f, 0, 0, 0, 100, 4, 1, 8, 1 },
        { "luck 10", { 0, 0, 0, 0, 0, 0, 10 }, 0, 0, 0.f, 0, 50, 50, 1, 0, 0, 1.4f, 1.5f, 0.1949f, 0.2199f, 5, 80, 0, 0,
            4, 1 },
        { "luck 40 (capped)", { 0, 0, 0, 0, 0, 0, 40 }, 0, 0, 0.f, 0, 50, 50, 1, 0, 0, 1.4f, 1.5f, 1.f / 3.f, 0.5f, 20,
            80, 0, 0, 4, 1 },
        { "luck 1", { 0, 0, 0, 0, 0, 0, 1 }, 0, 0, 0.f, 0, 50, 50, 1, 0, 0, 1.4f, 1.5f, 0.0469f, 0.0494f, 0, 80, 0, 0,
            4, 1 },
        { "luck -13: only the perk and the critical bonus", { 0, 0, 0, 0, 0, 0, -13 }, 5, 1, 0.f, 0, 50, 50, 1, 0, 0,
            1.4f, 1.5f, 0.2f, 0.05f, -6, 80, 0, 0, 4, 1 },
        { "vitality +1 keeps the damage taken", knight, 0, 0, 60.f, 1, 110, 70, 3, 1.75f, 0.0225f, 1.5f, 1.525f, 0, 0,
            0, 104, 4, 1, 8.8f, 1 },
        { "vitality -1", knight, 0, 0, 60.f, -1, 90, 50, 3, 1.75f, 0.0225f, 1.5f, 1.525f, 0, 0, 0, 96, 4, 1, 7.2f, 1 },
        { "stamina 10 stops knock-back", { 0, 0, 0, 0, 10, 0, 0 }, 0, 0, 0.f, 0, 50, 50, 1, 0, 0, 1.4f, 1.5f, 0, 0, 0,
            80, 0, 0, 14, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto player = std::make_shared<TestPlayer>(0);
        player->baseStats.assign(c.base.begin(), c.base.end());
        player->criticalBonus = c.criticalBonus;
        player->perks.evasionLevel = c.evasionPerk;
        player->updateStats(true, false);
        // The first update must come before this, since it sets the old maximum that the second
        // one compares with. With VIT +1 the maximum goes from 100 to 110 and hp from 60 to 70, so
        // 40 damage remains; with VIT -1 they become 90 and 50.
        if (c.vitDelta != 0) {
            player->hp = c.hpBefore;
            player->baseStats[2] += c.vitDelta;
            player->updateStats(false, false);
        }
        // The critical bonus and evasion perk change derived values only, so the effective stats
        // must equal the base plus the VIT change.
        Stats7 expected = c.base;
        expected[2] += c.vitDelta;
        EXPECT_EQ(player->stats, std::vector<std::int32_t>(expected.begin(), expected.end()));
        EXPECT_FLOAT_EQ(player->maxHp, c.maxHp);
        EXPECT_FLOAT_EQ(player->hp, c.hp);
        EXPECT_FLOAT_EQ(player->meleeDamageFactor, c.melee);
        EXPECT_FLOAT_EQ(player->rangedDamageFactor, c.ranged);
        EXPECT_NEAR(player->attackSpeed, c.attackSpeed, 1e-6);
        EXPECT_FLOAT_EQ(player->moveSpeed, c.moveSpeed);
        EXPECT_FLOAT_EQ(player->swimSpeed, c.swimSpeed);
        EXPECT_NEAR(player->evasionChance, c.evasion, 1e-4);
        EXPECT_NEAR(player->critChance, c.crit, 1e-4);
        EXPECT_EQ(player->magicFind, c.magicFind);
        EXPECT_FLOAT_EQ(player->maxBreath, c.maxBreath);
        EXPECT_EQ(player->cooldownReduction, c.cooldownReduction);
        EXPECT_EQ(player->castDelayReduction, c.cooldownReduction);
        EXPECT_EQ(player->castTimeReduction, c.castTimeReduction);
        EXPECT_FLOAT_EQ(player->staggerThreshold, c.staggerThreshold);
        EXPECT_FLOAT_EQ(player->staggerDecay, c.staggerThreshold / 600.f);
        EXPECT_FLOAT_EQ(player->forceFactor, c.forceFactor);
        EXPECT_EQ(player->armor, 0);
    }
}

// Gives each source a different share where it can, so that a missing one shows in the sum.
TEST(PlayerStatsTest, OrbsPerksItemsAndTheCursedBlessingAddToTheStats)
{
    auto player = playerWith({ 1, 1, 1, 1, 1, 1, 1 });
    // The four orbs together add 2 each to STR, SPD, INT and LUK, the bare 2s in the sums below.
    player->runeOrbs = { true, true, true, true };
    player->bonusStats = { 1, 0, 0, 0, 0, 0, 2 };
    player->perks.bonusStrength = 1; // STR
    player->perks.bonusDexterity = 2; // DEX
    player->perks.bonusVitality = 3; // VIT
    player->perks.bonusIntelligence = 4; // INT
    player->perks.bonusLuck = 5; // LUK
    player->perks.bonusDefense = 2;
    player->defense = 3;
    player->updateStats(true, false);
    EXPECT_EQ(
        player->stats, (std::vector<std::int32_t> { 1 + 1 + 2 + 1, 1 + 2, 1 + 3, 1 + 2, 1, 1 + 2 + 4, 1 + 2 + 2 + 5 }));
    // The defense of 3 plus the perk's 2.
    EXPECT_EQ(player->armor, 5);
    // VIT is 4 here, so maxHp is 90 and the threshold 7.2 + 1 + 3 = 11.2.
    EXPECT_FLOAT_EQ(player->staggerThreshold, 0.08f * player->maxHp + 1 + 3);

    // The cursed god blessing by the number of cursed items worn: STR, DEX, VIT, INT, LUK.
    struct Blessing {
        int cursed;
        std::array<int, 5> added;
    };
    // The bonus does not simply grow with the count: exactly eight cursed items give 4 to all five
    // stats, while nine fall back to the row for six.
    const Blessing blessings[] = {
        { 0, { 0, 0, 2, 0, 0 } },
        { 1, { 0, 0, 2, 0, 0 } },
        { 2, { 1, 1, 2, 1, 0 } },
        { 5, { 1, 1, 2, 1, 0 } },
        { 6, { 1, 1, 2, 1, 3 } },
        { 8, { 4, 4, 4, 4, 4 } },
        { 9, { 1, 1, 2, 1, 3 } },
    };
    // Seven worn positions and the two current weapons, equipped the way the menu does; the first ones cursed.
    const std::int32_t equipped[] = { 123, 107, 155, 187, 139, 140, 171, 49, 93 };
    for (const Blessing& b : blessings) {
        SCOPED_TRACE(std::to_string(b.cursed) + " cursed");
        PlayerWorld world(OPEN_ROOM);
        SteppedPlayer& blessed = world.addPlayer(48.f, 48.f);
        blessed.godCurseCount = 1;
        // Up to two uncursed items are worn after the cursed ones, to show that they do not count.
        // With eight cursed only one position is left, and with nine none.
        for (int i = 0; i < b.cursed + 2 && i < 9; ++i) {
            auto item = std::make_shared<Item>(world.level.get(), 40.f, 40.f, equipped[i], 1);
            std::shared_ptr<Entity> entity = item;
            world.level->addEntity(entity);
            item->cursed = i < b.cursed;
            ASSERT_TRUE(blessed.inventory.pickUp(item, true, false));
            blessed.inventory.equipItem(item, 1);
            ASSERT_TRUE(item->isEquipped()) << i;
        }
        EXPECT_EQ(blessed.inventory.countCursedEquipped(), b.cursed);
        blessed.updateStats(true, false);
        EXPECT_EQ(blessed.stats,
            (std::vector<std::int32_t> { b.added[0], b.added[1], b.added[2], 0, 0, b.added[3], b.added[4] }));
    }
}

TEST(PlayerStatsTest, BerserkHitsSprintAndAMortalItemAdjustTheResult)
{
    auto player = playerWith({ 0, 0, 0, 0, 0, 0, 0 });
    player->perks.berserkLevel = 1;
    player->berserkHits = 4;
    player->statusEffects.push_back(std::make_unique<StatusEffect>(player, STATUS_BERSERK, 300, 1.f));
    player->sprintTimer = 100;
    player->updateStats(true, false);
    EXPECT_EQ(player->stats, std::vector<std::int32_t>(7, 2)) << "half the berserk hits go to every stat";
    // LUK 2 raises the critical chance by itself, so a player with plain stats of 2 is subtracted
    // to leave only the berserk part, 0.02 * 4 = 0.08.
    const auto sameStats = playerWith({ 2, 2, 2, 2, 2, 2, 2 });
    EXPECT_NEAR(player->critChance - sameStats->critChance, 0.02f * 4, 1e-6) << "and 2 % critical chance per hit";
    // SPD 2 adds 0.2 to the base of 1.4, and the running sprint adds 4, giving 5.6.
    EXPECT_FLOAT_EQ(player->moveSpeed, 0.1f * 2 + 1.4f + 4.f);

    // A mortal item holds hp at 1 when vitality falls and at the maximum when it rises.
    auto mortal = playerWith({ 0, 0, 2, 0, 0, 0, 0 });
    mortal->mortalCount = 1;
    mortal->hp = 5.f;
    // The maximum drops from 70 to 60; keeping the damage taken would put hp at 5 - 10 = -5, hence
    // the floor of 1.
    mortal->baseStats[2] = 1;
    mortal->updateStats(false, false);
    EXPECT_FLOAT_EQ(mortal->hp, 1.f);
    mortal->hp = mortal->maxHp + 5.f; // above the maximum, as after an overheal
    // The maximum rises from 60 to 80, and hp of 65 + 20 = 85 is cut to 80.
    mortal->baseStats[2] = 3;
    mortal->updateStats(false, false);
    EXPECT_FLOAT_EQ(mortal->hp, mortal->maxHp);
}

// Supplies the log check used for the skeleton below.
class PlayerStatsRoleTest : public TempFolderTest { };

TEST_F(PlayerStatsRoleTest, AClientCopyKeepsTheServersValuesAndASkeletonOnlyRefills)
{
    auto client = playerWith({ 0, 0, 5, 0, 0, 0, 0 });
    client->isClientSide = true;
    // With VIT 0 a real recalculation gives maxHp 50, so a value still at 100 proves that the call
    // was skipped.
    client->baseStats[2] = 0;
    client->updateStats(true, false);
    EXPECT_FLOAT_EQ(client->maxHp, 100.f) << "a client-side copy without force changes nothing";
    client->updateStats(true, true);
    EXPECT_FLOAT_EQ(client->maxHp, 50.f);

    auto skeleton = playerWith({ 0, 0, 5, 0, 0, 0, 0 });
    skeleton->isServerSide = true;
    skeleton->isSkeleton = true;
    skeleton->baseStats[2] = 0;
    // The lowered VIT is ignored for a skeleton, yet the server still marks its stats for sending.
    skeleton->updateStats(false, false);
    EXPECT_FLOAT_EQ(skeleton->maxHp, 100.f);
    EXPECT_TRUE(skeleton->netStatsUpdated);
    EXPECT_TRUE(logContains("Player::updateStats set netStatsUpdated to true for skeleton"));

    skeleton->hp = 3.f;
    // The refill goes to the maximum kept from before, 100, not to the 50 that VIT 0 would give.
    skeleton->updateStats(true, false);
    EXPECT_FLOAT_EQ(skeleton->hp, 100.f);
    EXPECT_EQ(skeleton->armor, 1);
    EXPECT_FLOAT_EQ(skeleton->meleeDamageFactor, 2.f);
    EXPECT_FLOAT_EQ(skeleton->rangedDamageFactor, 3.f);
    EXPECT_FLOAT_EQ(skeleton->moveSpeed, 1.5f);
    EXPECT_FLOAT_EQ(skeleton->swimSpeed, 1.525f);
    EXPECT_FLOAT_EQ(skeleton->breath, 9999999.f);

    // playerWith has already run updateStats with neither role flag set, so the mark would show
    // here if it did not depend on the server role.
    auto local = playerWith({});
    EXPECT_FALSE(local->netStatsUpdated) << "only the server marks stats for sending";
}

} // namespace
