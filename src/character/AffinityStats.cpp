/*
 * Builds the texts of a stat's skill tree and writes its raises into the perk record, both from
 * one table row found by stat index. Member pointers in the row say which record fields a level
 * adds to, so levelUp needs no branch per stat. buildTexts must run before levelUp: it fills
 * statBonusPerLevel, whose size is the level limit, and while that list is empty levelUp refuses
 * the raise. Levels count from 0 here, so the perks of levels 3 and 5 sit at indexes 2 and 4.
 */
#include "character/AffinityStats.h"

#include "base/Log.h"
#include "base/Translation.h"
#include "character/PlayerPerks.h"

#include <string>

namespace {

// A stat's tree: its texts, and what each level grants: one point of the stat, and the third and the fifth level
// a perk as well.
struct StatTree {
    std::int32_t stat;
    std::int32_t icon;
    const char* name;
    const char* description;
    const char* perk3;
    const char* perk3Description;
    const char* perk5;
    const char* perk5Description;
    std::int32_t PlayerPerks::*statBonus;
    std::int32_t PlayerPerks::*perk3Bonus;
    std::int32_t PlayerPerks::*perk5Bonus;
};

const StatTree STAT_TREES[] = {
    { 0, 12, "Strength", "Strength increases your damage, especially with melee weapons.", "Heavy Blows",
        "Gain a small knockback bonus. ", "Brute Force", "Your maximum damage is increased. ",
        &PlayerPerks::bonusStrength, &PlayerPerks::knockbackBonus, &PlayerPerks::maxDamageBonus },
    { 1, 13, "Dexterity", "Dexterity increases your attack/cast speed and damage, especially with ranged weapons.",
        "Quick Step", "Move faster while attacking. ", "Finesse", "Your minimum damage is increased. ",
        &PlayerPerks::bonusDexterity, &PlayerPerks::attackMoveSpeed, &PlayerPerks::minDamageBonus },
    { 2, 14, "Vitality", "Vitality increases your maximum health.", "Thick Skin", "Gain a permanent +1 defense bonus. ",
        "Berserker's Blood", "Gain +1 damage for each 20% of health missing. ", &PlayerPerks::bonusVitality,
        &PlayerPerks::bonusDefense, &PlayerPerks::lowHealthDamage },
    { 5, 15, "Intelligence",
        "Intelligence increases your maximum spell charge, as well as your overall spell casting abilities.",
        "Meditation", "Your spell charge limit is increased. ", "Preparation",
        "Your spell charge limit is greatly increased. ", &PlayerPerks::bonusIntelligence,
        &PlayerPerks::spellChargeBonus, &PlayerPerks::spellChargeBonusGreat },
    { 6, 16, "Luck", "Luck affects your critical strike rate and evasion, as well as chance based effects.", "Fortune",
        "Chests have a small chance to drop an extra item. ", "Lucky Resist",
        "Gain a chance to resist non-physical damage. ", &PlayerPerks::bonusLuck, &PlayerPerks::chestExtraItem,
        &PlayerPerks::elementalResistChance },
};

// A linear search by the stat field, since the indexes have a gap (0, 1, 2, 5, 6) and cannot serve
// as row numbers. The caller has to check for the null that other stats get.
const StatTree* treeOf(std::int32_t stat)
{
    for (const StatTree& texts : STAT_TREES)
        if (texts.stat == stat)
            return &texts;
    return nullptr;
}

} // namespace

AffinityStats::AffinityStats(std::int32_t statIndex)
    : Affinity(AFFINITY_STATS, LEVELS)
    , stat(statIndex)
{
}

void AffinityStats::buildTexts()
{
    statBonusPerLevel.clear();
    const StatTree* texts = treeOf(stat);
    // A stat without a tree shows "UNK" as it is, in every language, in place of each of its texts.
    const auto text = [&](const char* StatTree::*field) {
        return texts != nullptr ? translate(texts->*field) : std::string("UNK");
    };
    if (texts != nullptr)
        setIconCell(texts->icon);
    name = text(&StatTree::name);
    const std::string general = text(&StatTree::description);
    statBonusPerLevel.assign(LEVELS, 1);
    std::int32_t total = 0;
    for (std::size_t i = 0; i < statBonusPerLevel.size(); ++i) {
        // The running total feeds the caption: at i = 2 it is 1 + 1 + 1 = 3, so Strength's title
        // in English reads "Heavy Blows(+3 Total Strength)".
        total += statBonusPerLevel[i];
        const std::string caption
            = formatText(translateInContext("+3 Total Strength", "+{1} Total {2}"), { std::to_string(total), name });
        if (i == 2)
            setLevelText(i, text(&StatTree::perk3) + "(" + caption + ")", text(&StatTree::perk3Description));
        else if (i == 4)
            setLevelText(i, text(&StatTree::perk5) + "(" + caption + ")", text(&StatTree::perk5Description));
        else
            setLevelText(i, caption, general);
    }
}

void AffinityStats::levelUp(PlayerPerks& perks)
{
    const std::int32_t old = level;
    if (old < 0 || static_cast<std::size_t>(old) >= statBonusPerLevel.size()) {
        LOG(L_ERROR) << "Tried to level up stat " << stat << " past maximum affinity level.";
        return;
    }
    // The record gains a fixed 1 here, while the captions add up statBonusPerLevel; change both
    // together or the texts will disagree with the effect. A stat without a tree skips this block
    // yet still gains the level.
    if (const StatTree* tree = treeOf(stat)) {
        perks.*tree->statBonus += 1;
        // old is the level before the raise: going from 2 to 3 grants the first perk, from 4 to 5
        // the second.
        if (old == 2)
            perks.*tree->perk3Bonus += 1;
        if (old == 4)
            perks.*tree->perk5Bonus += 1;
    }
    level = old + 1;
}
