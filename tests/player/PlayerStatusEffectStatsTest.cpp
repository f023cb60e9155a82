// What status effects change on a player, and that each end gives back what its start took.

#include "entity/StatusEffect.h"
#include "player/PlayerTestSupport.h"
#include "support/TempFolderTest.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>

namespace {

// Takes a snapshot of a real player's numbers before an effect, after its start and after its end,
// and compares whole snapshots, so a number the effect should leave alone is checked along with
// those it should change. The expected snapshot is a copy of the first one with the case's own
// change applied. No world step runs in between, so effects end only because the tests remove
// them. The enumerators are the positions in the player's stats list.
enum Stat { STR, DEX, VIT, SPD, STA, INT, LUK };

// The player's numbers that effects touch, as the rest of the game reads them.
struct Numbers {
    std::vector<std::int32_t> stats;
    std::int32_t armor = 0;
    std::int32_t featherfall = 0;
    std::int32_t thirdEye = 0;
    std::int32_t waterBreathing = 0;
    std::int32_t exhaustion = 0;
    // Held as whole hundredths so that equality is exact: a gain of 0.08 is compared as 8, without
    // float noise.
    std::int32_t speedModifierHundredths = 0;
    std::array<std::int32_t, 4> resistances {};
    // A field added here must also be filled in numbersOf, or it stays 0 in both snapshots and
    // never differs.
    bool operator==(const Numbers&) const = default;
};

// The values are matched to the fields by position, so their order must follow the declaration
// order in Numbers.
Numbers numbersOf(const Player& p)
{
    return { p.stats, p.armor, p.featherfallCount, p.thirdEyeCount, p.breatheUnderwaterCount, p.exhaustion,
        static_cast<std::int32_t>(std::lround(p.speedModifier * 100.f)),
        { p.fireResistance, p.coldResistance, p.electricResistance, p.poisonResistance } };
}

// Serves both as the change of the Exhausted case and as what is left after an effect that ends in
// exhaustion.
void exhausted(Numbers& n)
{
    n.stats[SPD] -= 1;
    n.exhaustion -= 2;
}

class PlayerStatusEffectStatsTest : public TempFolderTest { };

TEST_F(PlayerStatusEffectStatsTest, EachEffectChangesItsNumbersAndItsEndGivesThemBack)
{
    struct Case {
        const char* what;
        int kind;
        float level;
        std::function<void(Numbers&)> started;
        // When set, the end does not restore the first snapshot but leaves it with exhausted()
        // applied.
        bool exhaustsAtEnd;
    };
    const Case cases[] = {
        { "Magic Power", STATUS_MAGIC_POWER, 3.f, [](Numbers& n) { n.stats[INT] += 3; }, false },
        { "Featherfall", STATUS_FEATHERFALL, 1.f, [](Numbers& n) { n.featherfall += 1; }, false },
        { "Speedy", STATUS_SPEEDY, 2.f,
            [](Numbers& n) { n.stats[SPD] += 2, n.speedModifierHundredths += 8; }, false },
        { "Stone Skin", STATUS_STONE_SKIN, 2.f, [](Numbers& n) { n.armor += 2; }, false },
        { "Corrupted Fairy Fire", STATUS_CORRUPTED_FAIRY_FIRE, 1.f, [](Numbers& n) { n.armor += 1; }, false },
        { "Fairy Fire", STATUS_FAIRY_FIRE, 2.f, [](Numbers& n) { n.armor -= 2; }, false },
        { "Strength", STATUS_STRENGTH, 3.f, [](Numbers& n) { n.stats[STR] += 3; }, false },
        { "Berserk", STATUS_BERSERK, 5.f,
            [](Numbers& n) { n.stats[STR] += 5, n.stats[DEX] += 5, n.stats[SPD] += 5; }, true },
        { "Exhausted", STATUS_EXHAUSTED, 1.f, exhausted, false },
        { "Cursed", STATUS_CURSED, 1.f,
            [](Numbers& n) { n.stats[SPD] -= 5, n.stats[STR] -= 5, n.stats[DEX] -= 5, n.stats[LUK] -= 5; }, false },
        { "Slowed", STATUS_SLOWED, 0.5f, [](Numbers& n) { n.stats[SPD] -= 5; }, false },
        { "Unbounded Sight", STATUS_UNBOUNDED_SIGHT, 1.f, [](Numbers& n) { n.thirdEye += 1; }, false },
        { "Breath Underwater", STATUS_BREATH_UNDERWATER, 1.f, [](Numbers& n) { n.waterBreathing += 1; }, false },
        { "Sugar Rush", STATUS_SUGAR_RUSH, 1.f,
            [](Numbers& n) {
                // VIT and STA are left out, so the comparison also proves that they stay put.
                for (const Stat s : { STR, DEX, INT, LUK })
                    n.stats[s] += 1;
                n.stats[SPD] += 8;
                n.armor += 6;
                for (std::int32_t& r : n.resistances)
                    r += 2;
            },
            true },
        { "Regeneration changes no number", STATUS_REGENERATION, 1.f, [](Numbers&) {}, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlayerWorld world(OPEN_ROOM);
        SteppedPlayer& player = world.addPlayer(48.f, 48.f);
        // Computes the stats before the first snapshot, so that changes from this computation are
        // not put down to the effect.
        player.updateStats(true, false);
        const Numbers before = numbersOf(player);

        player.inflictStatusEffect(c.kind, 600, c.level, nullptr);
        Numbers expected = before;
        c.started(expected);
        EXPECT_EQ(numbersOf(player), expected) << "started";

        player.removeStatusEffect(c.kind);
        expected = before;
        if (c.exhaustsAtEnd)
            exhausted(expected);
        EXPECT_EQ(numbersOf(player), expected) << "ended";
        // For the Exhausted case the flag is false, which checks that the removal really takes the
        // status away.
        EXPECT_EQ(player.hasStatusEffect(STATUS_EXHAUSTED), c.exhaustsAtEnd);
    }
}

TEST_F(PlayerStatusEffectStatsTest, BerserkEndsIntoExhaustionUnlessTold)
{
    for (const bool noExhaustion : { false, true }) {
        SCOPED_TRACE(noExhaustion);
        PlayerWorld world(OPEN_ROOM);
        SteppedPlayer& player = world.addPlayer(48.f, 48.f);
        auto berserk = std::make_unique<StatusEffect>(
            std::static_pointer_cast<Unit>(player.shared_from_this()), STATUS_BERSERK, 900, 5.f);
        // Set before the player receives the effect, which is why the effect is built by hand
        // here.
        berserk->noExhaustion = noExhaustion;
        player.addStatusEffect(std::move(berserk));
        // Starts away from zero so that the reset at the end can be seen; it is expected with and
        // without exhaustion.
        player.berserkHits = 7;
        player.removeStatusEffect(STATUS_BERSERK);
        EXPECT_EQ(player.berserkHits, 0u);
        EXPECT_EQ(player.hasStatusEffect(STATUS_EXHAUSTED), !noExhaustion);
        if (!noExhaustion) {
            EXPECT_EQ(player.getStatusEffect(STATUS_EXHAUSTED)->remaining, 360);
            EXPECT_EQ(player.exhaustion, -2);
        }
    }
}

} // namespace
