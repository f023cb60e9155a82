#include "character/AffinityStats.h"

#include "base/Log.h"
#include "base/Translation.h"
#include "character/PlayerPerks.h"

#include <string>

namespace {

struct StatTreeText {
    std::int32_t stat;
    std::int32_t icon;
    const char* name;
    const char* description;
    const char* perk3;
    const char* perk3Description;
    const char* perk5;
    const char* perk5Description;
};

const StatTreeText STAT_TREE_TEXTS[] = {
    { 0, 12, "Strength", "Strength increases your damage, especially with melee weapons.", "Heavy Blows",
        "Gain a small knockback bonus. ", "Brute Force", "Your maximum damage is increased. " },
    { 1, 13, "Dexterity", "Dexterity increases your attack/cast speed and damage, especially with ranged weapons.",
        "Quick Step", "Move faster while attacking. ", "Finesse", "Your minimum damage is increased. " },
    { 2, 14, "Vitality", "Vitality increases your maximum health.", "Thick Skin", "Gain a permanent +1 defense bonus. ",
        "Berserker's Blood", "Gain +1 damage for each 20% of health missing. " },
    { 5, 15, "Intelligence",
        "Intelligence increases your maximum spell charge, as well as your overall spell casting abilities.",
        "Meditation", "Your spell charge limit is increased. ", "Preparation",
        "Your spell charge limit is greatly increased. " },
    { 6, 16, "Luck", "Luck affects your critical strike rate and evasion, as well as chance based effects.", "Fortune",
        "Chests have a small chance to drop an extra item. ", "Lucky Resist",
        "Gain a chance to resist non-physical damage. " },
};

const StatTreeText* textsOf(std::int32_t stat)
{
    for (const StatTreeText& texts : STAT_TREE_TEXTS)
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
    const StatTreeText* texts = textsOf(stat);
    if (texts == nullptr) {
        // A stat without a tree: shown as it is, in every language.
        name = "UNK";
        statBonusPerLevel.assign(LEVELS, 1);
        for (std::size_t i = 0; i < static_cast<std::size_t>(LEVELS); ++i)
            setLevelText(i, "UNK", "UNK");
        return;
    }
    setIconCell(texts->icon);
    name = translate(texts->name);
    const std::string general = translate(texts->description);
    statBonusPerLevel.assign(LEVELS, 1);
    std::int32_t total = 0;
    for (std::size_t i = 0; i < statBonusPerLevel.size(); ++i) {
        total += statBonusPerLevel[i];
        const std::string caption
            = formatText(translateInContext("+3 Total Strength", "+{1} Total {2}"), { std::to_string(total), name });
        if (i == 2 || i == 4)
            setLevelText(i, translate(i == 2 ? texts->perk3 : texts->perk5) + "(" + caption + ")",
                translate(i == 2 ? texts->perk3Description : texts->perk5Description));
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
    switch (stat) {
    case 0:
        perks.bonusStrength += 1;
        perks.knockbackBonus += old == 2 ? 1 : 0;
        perks.maxDamageBonus += old == 4 ? 1 : 0;
        break;
    case 1:
        perks.bonusDexterity += 1;
        perks.attackMoveSpeed += old == 2 ? 1 : 0;
        perks.minDamageBonus += old == 4 ? 1 : 0;
        break;
    case 2:
        perks.bonusVitality += 1;
        perks.bonusDefense += old == 2 ? 1 : 0;
        perks.lowHealthDamage += old == 4 ? 1 : 0;
        break;
    case 5:
        perks.bonusIntelligence += 1;
        perks.spellChargeBonus += old == 2 ? 1 : 0;
        perks.spellChargeBonusGreat += old == 4 ? 1 : 0;
        break;
    case 6:
        perks.bonusLuck += 1;
        perks.chestExtraItem += old == 2 ? 1 : 0;
        perks.elementalResistChance += old == 4 ? 1 : 0;
        break;
    default:
        break;
    }
    level = old + 1;
}
