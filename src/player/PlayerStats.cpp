/*
 * Turns a player's base stats into the values play uses, such as maximum health, armour, damage
 * factors, speeds and chances. Callers change an input first and then run updateStats, as
 * applyStatusEffectStats does. It layers the bonuses on a copy of baseStats, derives every value
 * from that copy and stores it in stats. The previous stats are needed until then, because health
 * shifts by the change in maximum.
 */
#include "player/Player.h"

#include "base/Log.h"
#include "base/Random.h"

#include <algorithm>
#include <cmath>

namespace {

// Indices into baseStats, bonusStats and stats. PlayerStatusEffectStats.cpp repeats some of them,
// so the numbers must agree.
constexpr int STR = 0;
constexpr int DEX = 1;
constexpr int VIT = 2;
constexpr int SPD = 3;
constexpr int STA = 4;
constexpr int INT = 5;
constexpr int LUK = 6;

// The cursed god blessing by the number of cursed equipped items, added to STR, DEX, VIT, INT and LUK.
void addCursedBlessing(std::vector<std::int32_t>& s, int cursed)
{
    static constexpr int BLESSINGS[4][5] = {
        { 0, 0, 2, 0, 0 }, // 0 or 1
        { 1, 1, 2, 1, 0 }, // 2 to 5
        { 1, 1, 2, 1, 3 }, // 6, 7 or more than 8
        { 4, 4, 4, 4, 4 }, // exactly 8
    };
    // Exactly 8 is tested first, or the test for 6 and more would take it. With 9 items the row
    // falls back to 2, so LUK gains 3 instead of 4.
    const int row = cursed == 8 ? 3 : cursed >= 6 ? 2 : cursed >= 2 ? 1 : 0;
    const int targets[5] = { STR, DEX, VIT, INT, LUK };
    for (int i = 0; i < 5; ++i)
        s[targets[i]] += BLESSINGS[row][i];
}

} // namespace

// Derived values keep their old state until the next updateStats.
void Player::raiseBaseStat(std::size_t stat, std::int32_t by)
{
    if (stat >= baseStats.size())
        return;
    baseStats[stat] += by;
    if (isServerSide && stat < baseStatGains.size())
        baseStatGains[stat] += by;
}

void Player::updateStats(bool resetHealth, bool force)
{
    if (!force && isClientSide)
        return;
    // A skeleton has fixed values, written only on a reset; stats stays untouched.
    if (isSkeleton) {
        if (resetHealth) {
            maxHp = 100.f;
            hp = 100.f;
            armor = 1;
            meleeDamageFactor = 2.f;
            rangedDamageFactor = 3.f;
            moveSpeed = 1.5f;
            swimSpeed = 1.525f;
            maxBreath = 9999999.f;
            breath = 9999999.f;
        }
    } else {
        // A copy, so repeated calls don't pile the bonuses onto baseStats.
        std::vector<std::int32_t> s = baseStats;
        s.resize(7, 0);
        const bool berserkBuildUp = perks.berserkLevel != 0 && hasStatusEffect(STATUS_BERSERK);
        for (int i = 0; i < 7; ++i) {
            if (berserkBuildUp) {
                const float half = static_cast<float>(berserkHits) * 0.5f;
                const float whole = std::floor(half);
                // An odd hit count leaves a half that a random draw rounds, separately for each
                // stat: 5 hits add 2 or 3.
                s[i] += static_cast<std::int32_t>(whole) + (half - whole > randomCanonical() ? 1 : 0);
            }
            s[i] += i < static_cast<int>(bonusStats.size()) ? bonusStats[i] : 0;
        }
        if (godCurseCount > 0) {
            const int cursed = inventory.countCursedEquipped();
            LOG(L_DEBUG) << "cursedGodBlessing:" << cursed;
            addCursedBlessing(s, cursed);
        }
        auto orb = [this](std::size_t bit) { return bit < runeOrbs.size() && runeOrbs[bit]; };
        if (orb(0))
            s[INT] += 2;
        if (orb(1))
            s[SPD] += 2;
        if (orb(2))
            s[STR] += 2;
        if (orb(3))
            s[LUK] += 2;
        s[STR] += perks.bonusStrength;
        s[DEX] += perks.bonusDexterity;
        s[INT] += perks.bonusIntelligence;
        s[LUK] += perks.bonusLuck;
        s[VIT] += perks.bonusVitality;

        // On the first run old and new maximum are then equal, so health doesn't shift.
        if (stats.size() < 7)
            stats = s;
        // The maximum as it was: held at 1 like the new one, or a vitality below -5 would count a gain of health
        // that the maximum never had.
        const float oldMaxHp = std::max(1.f, static_cast<float>(10 * stats[VIT] + 50));
        const auto f = [&s](int i) { return static_cast<float>(s[i]); };
        maxHp = std::max(1.f, 10.f * f(VIT) + 50.f);
        armor = perks.bonusDefense + defense + armorBonus; // the last: status effects (Stone Skin, Fairy Fire)
        meleeDamageFactor = std::max(0.f, 0.25f * f(DEX) + 0.5f * f(STR)) + 1.f + damageBonus;
        rangedDamageFactor = std::max(0.f, 0.5f * f(DEX) + 0.25f * f(STR));
        if (rangedDamageBonus)
            rangedDamageFactor *= 1.25f;
        // Added after the 1.25 factor, so damageBonus itself is not scaled.
        rangedDamageFactor += damageBonus;
        attackSpeed = 0.01f * f(DEX) + 0.0025f * f(SPD) + attackSpeedBonus;
        moveSpeed = 0.1f * f(SPD) + 1.4f;
        swimSpeed = 0.025f * f(SPD) + (swimCount != 0 ? 1.9f : 1.5f);
        forceFactor = std::max(0.f, 1.f - 0.1f * f(STA));

        float evasion = 0.f;
        float crit = 0.f;
        // The logarithm has no value at -1 or below; negative luck gives zero for both.
        if (s[LUK] >= 0) {
            // A hundredth of the base 1.18 logarithm of LUK + 1. LUK 10 gives about 0.145, so
            // evasion is about 0.195 and crit 0.22. The caps come before criticalBonus and
            // evasionLevel, which can exceed them.
            const float l = 0.01f * std::log1p(f(LUK)) / std::log1p(0.18f);
            evasion = std::min(0.005f * f(LUK) + l, 1.f / 3.f);
            crit = std::max(std::min(0.0075f * f(LUK) + l, 0.5f), 0.f);
        }
        critChance = std::max(0.f, crit + 0.01f * static_cast<float>(criticalBonus));
        evasionChance = evasion + 0.2f * static_cast<float>(perks.evasionLevel);

        magicFind = s[LUK] / 2 + magicFindBonus;
        maxBreath = 4.f * f(VIT) + 80.f;
        if (drowningCount != 0)
            maxBreath *= 0.5f;
        // Added after the halving: VIT 5 gives 100, halved to 50, then 80.
        if (swimCount != 0)
            maxBreath += 30.f;

        // The fraction is cut off: INT 7 and DEX 1 give 2.7, stored as 2.
        cooldownReduction = static_cast<std::int32_t>(0.1 * s[INT] + 2.0 * s[DEX]);
        castDelayReduction = cooldownReduction;
        castTimeReduction = static_cast<std::int32_t>(0.5 * s[INT]);

        if (resetHealth) {
            hp = maxHp;
            breath = maxBreath;
        } else {
            // Health moves with the maximum: VIT from 5 to 7 raises it from 100 to 120, and hp 40
            // becomes 60.
            const float d = maxHp - oldMaxHp;
            if (d > 0.f) {
                hp += d;
                if (mortalCount != 0)
                    hp = std::min(hp, maxHp);
            } else if (d < 0.f) {
                hp += d;
                if (mortalCount != 0)
                    hp = std::max(hp, 1.f);
            }
            breath = std::min(breath, maxBreath);
        }

        for (const auto& effect : statusEffects) {
            if (!effect || effect->ended || effect->remaining <= 0 || effect->type != STATUS_BERSERK)
                continue;
            if (perks.berserkLevel != 0)
                critChance += 0.02f * static_cast<float>(berserkHits);
            // Several running Berserk effects count once; 5 hits add 0.10.
            break;
        }
        if (sprintTimer != 0)
            moveSpeed += 4.f;
        // Each recalculation also clears the stagger built up so far.
        staggerMeter = 0.f;
        staggerThreshold = 0.08f * maxHp + f(STA) + static_cast<float>(defense);
        staggerDecay = staggerThreshold * 0.0016666667f;
        stats = s;
    }
    if (isServerSide) {
        if (!netStatsUpdated) {
            LOG(L_SERVER) << "Player::updateStats"
                          << " set netStatsUpdated to true for " << (isSkeleton ? "skeleton" : "nonskeleton");
        }
        netStatsUpdated = true;
    }
}
