// Skill trees: the factory's table, the stat trees and their limit, the tooltip of a level, and trees raised
// and rebuilt through a real player.

#include "character/Affinity.h"
#include "character/AffinityStats.h"
#include "character/AffinityTrees.h"
#include "character/PlayerPerks.h"
#include "items/Item.h"
#include "items/ItemTooltip.h"
#include "player/Player.h"
#include "support/PoCatalogue.h"
#include "support/TempFolderTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// Checks skill trees at three depths: as the factory makes them, as raised directly against a bare
// PlayerPerks, and as a real player restores them. Most cases follow one path, from getNewAffinity
// through buildTexts to levelUp or getLevelTooltip, since the names and captions are read only
// after buildTexts has run. Errors and fallbacks are verified by counting lines in the log, which
// keeps growing during a test, so the searched texts have to be specific. The player fixture adds
// a knight without trees, on whom restored levels and rod charging are measured.
class AffinityTest : public TempFolderTest {
protected:
    // Counts log lines, not occurrences: a line that holds the text twice still counts once.
    int linesWith(const std::string& text) const
    {
        const auto lines = logLines();
        return static_cast<int>(std::count_if(
            lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; }));
    }
};

TEST_F(AffinityTest, TheFactoryBuildsEachTypeWithItsLevelsIconAndName)
{
    struct Case {
        std::int32_t type, value;
        // The identity is what getValue() must return: the value itself for a stat tree, 0 for the
        // class trees here, even when the factory was given 7.
        std::int32_t maxLevel, iconCell, identity;
        const char* name;
    };
    const Case cases[] = {
        { AFFINITY_ACROBATICS, 0, 4, 4, 0, "Acrobatics" },
        { AFFINITY_CASTER, 0, 4, 9, 0, "Spellcaster" },
        { AFFINITY_DEMON, 0, 3, 0, 0, "Demonic" },
        { AFFINITY_FIRE, 7, 3, 0, 0, "" }, // the value means nothing to a class tree
        { AFFINITY_ICE, 0, 3, 0, 0, "Ice" },
        { AFFINITY_WISDOM, 0, 3, 0, 0, "" },
        { AFFINITY_SWORD, 0, 5, 0, 0, "Sword" },
        { AFFINITY_STATS, 5, 5, 15, 5, "Intelligence" },
        { AFFINITY_STATS, 0, 5, 12, 0, "Strength" },
        { AFFINITY_CQC, 0, 5, 17, 0, "Fist Weapon" },
        { AFFINITY_PET_DEFENSE, 0, 4, 21, 0, "Pet Bond" },
        { AFFINITY_CLUB, 0, 4, 24, 0, "Club" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        std::unique_ptr<Affinity> tree = Affinity::getNewAffinity(c.type, c.value);
        tree->buildTexts();
        EXPECT_EQ(tree->type, c.type);
        EXPECT_EQ(tree->level, 0);
        EXPECT_EQ(tree->maxLevel, c.maxLevel);
        EXPECT_EQ(tree->iconCell, c.iconCell);
        EXPECT_EQ(tree->getValue(), c.identity);
        EXPECT_EQ(tree->name, c.name);
        EXPECT_EQ(tree->levelNames.size(), static_cast<std::size_t>(c.maxLevel));
        EXPECT_EQ(tree->levelDescriptions.size(), static_cast<std::size_t>(c.maxLevel));
    }
    // The temporary tree lives until the end of the statement, so the cast pointer may be compared
    // here but not kept.
    EXPECT_NE(dynamic_cast<AffinityRod*>(Affinity::getNewAffinity(AFFINITY_ROD, 0).get()), nullptr);
    EXPECT_NE(dynamic_cast<AffinityPetUtility*>(Affinity::getNewAffinity(AFFINITY_PET_UTILITY, 0).get()), nullptr);
    EXPECT_EQ(linesWith("Invalid Affinity type"), 0);
}

TEST_F(AffinityTest, AnUnknownTypeBecomesTheStatTreeOfItsValue)
{
    // One type below zero and two large ones; with value 2 each must give the Vitality tree rather
    // than a null pointer.
    for (std::int32_t type : { -1, 26, 30 }) {
        SCOPED_TRACE(type);
        std::unique_ptr<Affinity> tree = Affinity::getNewAffinity(type, 2);
        tree->buildTexts();
        EXPECT_EQ(tree->type, AFFINITY_STATS);
        EXPECT_EQ(tree->maxLevel, 5);
        EXPECT_EQ(tree->getValue(), 2);
        EXPECT_EQ(tree->name, "Vitality");
    }
    EXPECT_EQ(linesWith("Affinity::getNewAffinity Invalid Affinity type: 30"), 1);
}

TEST_F(AffinityTest, StatTreesAddTheirPointsAndPerksUpToTheirLimit)
{
    // Six raises each: the sixth is refused with an ERROR and changes nothing.
    struct Case {
        std::int32_t stat;
        // The whole perk record is compared, so a raise that also touches an unrelated perk fails
        // the case.
        PlayerPerks expected;
    };
    std::vector<Case> cases;
    {
        // Each block starts from default perks and sets the state after five raises: one stat
        // point per raise, plus one each for the two perks of the tree.
        PlayerPerks p;
        p.bonusStrength = 5, p.knockbackBonus = 1, p.maxDamageBonus = 1;
        cases.push_back({ 0, p });
    }
    {
        PlayerPerks p;
        p.bonusDexterity = 5, p.attackMoveSpeed = 1, p.minDamageBonus = 1;
        cases.push_back({ 1, p });
    }
    {
        PlayerPerks p;
        p.bonusVitality = 5, p.bonusDefense = 1, p.lowHealthDamage = 1;
        cases.push_back({ 2, p });
    }
    {
        PlayerPerks p;
        p.bonusIntelligence = 5, p.spellChargeBonus = 1, p.spellChargeBonusGreat = 1;
        cases.push_back({ 5, p });
    }
    {
        PlayerPerks p;
        p.bonusLuck = 5, p.chestExtraItem = 1, p.elementalResistChance = 1;
        cases.push_back({ 6, p });
    }
    // The limit still applies to it: the level stops at 5 and the sixth raise is logged, while the
    // perks stay at their defaults.
    cases.push_back({ 3, PlayerPerks() }); // a stat without a tree changes only its level
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stat);
        std::unique_ptr<Affinity> tree = Affinity::getNewAffinity(AFFINITY_STATS, c.stat);
        tree->buildTexts();
        PlayerPerks perks;
        for (int i = 0; i < 6; ++i)
            tree->levelUp(perks);
        EXPECT_EQ(tree->level, 5);
        EXPECT_TRUE(perks == c.expected);
        // The stat number is part of the message, so each case finds its own line although earlier
        // cases have written to the same log.
        EXPECT_EQ(linesWith("Tried to level up stat " + std::to_string(c.stat) + " past maximum affinity level."), 1);
    }

    // The perk of the third level arrives with the third raise.
    std::unique_ptr<Affinity> luck = Affinity::getNewAffinity(AFFINITY_STATS, 6);
    luck->buildTexts();
    PlayerPerks perks;
    luck->levelUp(perks);
    luck->levelUp(perks);
    EXPECT_EQ(perks.chestExtraItem, 0);
    luck->levelUp(perks);
    EXPECT_EQ(perks.chestExtraItem, 1);
    EXPECT_EQ(perks.elementalResistChance, 0);
}

TEST_F(AffinityTest, StatTreeTextsNameThePerksInTheirCaptionsOrShowUnk)
{
    std::unique_ptr<Affinity> strength = Affinity::getNewAffinity(AFFINITY_STATS, 0);
    strength->buildTexts();
    // The caption shows the running total, not the gain of the level. Only the third and fifth
    // levels (indices 2 and 4) put a perk name before it, with no space ahead of the bracket.
    EXPECT_EQ(strength->levelNames,
        (std::vector<std::string> { "+1 Total Strength", "+2 Total Strength", "Heavy Blows(+3 Total Strength)",
            "+4 Total Strength", "Brute Force(+5 Total Strength)" }));
    // A level without a perk shows the general text of the stat; a perk level shows the text of
    // its perk. The trailing space below belongs to the text.
    EXPECT_EQ(strength->levelDescriptions[1], "Strength increases your damage, especially with melee weapons.");
    EXPECT_EQ(strength->levelDescriptions[4], "Your maximum damage is increased. ");
    EXPECT_EQ(dynamic_cast<AffinityStats&>(*strength).statBonusPerLevel, std::vector<std::int32_t>(5, 1));

    std::unique_ptr<Affinity> unknown = Affinity::getNewAffinity(AFFINITY_STATS, 3);
    unknown->buildTexts();
    EXPECT_EQ(unknown->name, "UNK");
    EXPECT_EQ(unknown->iconCell, 0);
    EXPECT_EQ(unknown->levelNames,
        (std::vector<std::string> { "+1 Total UNK", "+2 Total UNK", "UNK(+3 Total UNK)", "+4 Total UNK",
            "UNK(+5 Total UNK)" }));
    EXPECT_EQ(unknown->levelDescriptions, std::vector<std::string>(5, "UNK"));
}

TEST_F(AffinityTest, TheTooltipCaptionFollowsTheLevelState)
{
    const sf::Color next(100, 100, 230), learned(80, 220, 80), later(80, 80, 80);
    std::unique_ptr<Affinity> tree = Affinity::getNewAffinity(AFFINITY_ACROBATICS, 0);
    tree->buildTexts();
    // Distinct texts for each index show which level a tooltip was built from. They are set after
    // buildTexts, which fills these same lists.
    for (std::size_t i = 0; i < 4; ++i)
        tree->setLevelText(i, "perk " + std::to_string(i), "does " + std::to_string(i));
    tree->level = 2;
    struct Case {
        std::int32_t treeLevel, index;
        const char* caption;
        sf::Color perkColour;
    };
    // The index counts from 0 and the caption from 1. An index below the tree's level is learned,
    // the one equal to it is next, and later ones have an empty caption; at level 4 of 4, index 3
    // reads MAXED instead of LEARNED.
    const Case cases[] = {
        { 2, 0, "Level 1 (LEARNED)", learned },
        { 2, 1, "Level 2 (LEARNED)", learned },
        { 2, 2, "Level 3 (NEXT)", next },
        { 2, 3, "", later },
        { 4, 3, "Level 4 (MAXED)", learned },
        { 0, 0, "Level 1 (NEXT)", next },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.treeLevel) + "/" + std::to_string(c.index));
        tree->level = c.treeLevel;
        // The tooltip is kept by index alone. Rows four and five both ask for index 3, at levels 2
        // and 4, so without this mark the fifth would get the empty caption of the fourth.
        tree->tooltipLevel = Affinity::TOOLTIP_REBUILD;
        const ItemTooltip& tip = tree->getLevelTooltip(c.index);
        ASSERT_EQ(tip.lines.size(), 4u);
        EXPECT_EQ(tip.lines[0].text, "Acrobatics");
        EXPECT_EQ(tip.lines[1].text, c.caption);
        EXPECT_EQ(tip.lines[2].text, "perk " + std::to_string(c.index));
        EXPECT_EQ(tip.lines[2].colour, c.perkColour);
        EXPECT_EQ(tip.lines[3].text, "does " + std::to_string(c.index));
        EXPECT_EQ(tip.lines[3].colour, sf::Color(170, 170, 170));
        EXPECT_TRUE(tip.growUpwards);
    }
    // An index past the levels shows the name and an empty caption only.
    tree->level = 4;
    // No rebuild mark is needed, because the last case asked for index 0 and a different index
    // rebuilds by itself.
    EXPECT_EQ(tree->getLevelTooltip(7).lines.size(), 2u);
}

TEST_F(AffinityTest, TheTooltipIsKeptForTheSameIndexUntilARebuildIsAsked)
{
    std::unique_ptr<Affinity> tree = Affinity::getNewAffinity(AFFINITY_DEFENSE, 0);
    tree->buildTexts();
    tree->level = 1;
    // The version is copied out as a number because the call returns a reference to a tooltip that
    // later calls refill.
    const std::uint32_t first = tree->getLevelTooltip(1).version;
    tree->level = 2; // changed meanwhile: the kept tooltip still says NEXT
    EXPECT_EQ(tree->getLevelTooltip(1).version, first);
    EXPECT_EQ(tree->getLevelTooltip(1).lines[1].text, "Level 2 (NEXT)");
    // The tree keeps one tooltip, not one for each level. Asking for index 2 replaces that of
    // index 1, so the next request for index 1 is built anew and sees level 2.
    const std::uint32_t other = tree->getLevelTooltip(2).version;
    EXPECT_NE(other, first);
    EXPECT_EQ(tree->getLevelTooltip(1).lines[1].text, "Level 2 (LEARNED)");
    const std::uint32_t again = tree->getLevelTooltip(1).version;
    // Neither the index nor the level changes here, so the new version can come only from the
    // mark.
    tree->tooltipLevel = Affinity::TOOLTIP_REBUILD;
    EXPECT_NE(tree->getLevelTooltip(1).version, again);
}

TEST_F(AffinityTest, TreeTextsHaveTheirCatalogueEntries)
{
    std::set<std::string> english;
    // An entry with a context is stored as context, the byte 4, then id, as gettext joins them;
    // lookups of such entries must build the same key.
    for (const PoEntry& entry : readPoEntries(std::filesystem::path(TARNVEL_SOURCE_DIR) / "data/locales/en.po"))
        english.insert(entry.context.empty() ? entry.id : entry.context + '\x04' + entry.id);
    // Stops here when the catalogue yields nothing, instead of failing once for every text below.
    ASSERT_FALSE(english.empty());
    for (std::int32_t type = 0; type <= AFFINITY_CLUB; ++type) {
        std::unique_ptr<Affinity> tree = Affinity::getNewAffinity(type, 0);
        tree->buildTexts();
        // Stat trees are looked up by stat in the next loop, and trees with an empty name have
        // nothing to look up.
        if (type != AFFINITY_STATS && type != AFFINITY_ICE && !tree->name.empty()) {
            EXPECT_TRUE(english.count(tree->name)) << tree->name;
        }
    }
    // Stat 3 is left out because its texts are the UNK placeholder.
    for (std::int32_t stat : { 0, 1, 2, 5, 6 }) {
        std::unique_ptr<Affinity> tree = Affinity::getNewAffinity(AFFINITY_STATS, stat);
        tree->buildTexts();
        EXPECT_TRUE(english.count(tree->name)) << tree->name;
        for (std::size_t i = 0; i < 5; ++i) {
            EXPECT_TRUE(english.count(tree->levelDescriptions[i])) << tree->levelDescriptions[i];
            if (i == 2 || i == 4) {
                // Takes the perk name before the bracket: "Heavy Blows(+3 Total Strength)" gives
                // "Heavy Blows".
                const std::string perk = tree->levelNames[i].substr(0, tree->levelNames[i].find('('));
                EXPECT_TRUE(english.count(perk)) << perk;
            }
        }
    }
    for (const char* caption : { "Level {1} (NEXT)", "Level {1} (LEARNED)", "Level {1} (MAXED)" })
        EXPECT_TRUE(english.count(caption)) << caption;
    // The finished English caption serves as the context and the pattern with placeholders as the
    // id, so each total can have its own translation.
    EXPECT_TRUE(english.count(std::string("+3 Total Strength") + '\x04' + "+{1} Total {2}"));
}

class AffinityPlayerTest : public AffinityTest {
protected:
    std::shared_ptr<Player> player = std::make_shared<Player>(nullptr, 16.f, 24.f, CLASS_KNIGHT, 0);
    void SetUp() override
    {
        AffinityTest::SetUp();
        // Trees go first and the stats are computed afterwards, so the bonuses counted in the
        // tests come only from the trees they restore.
        player->clearAffinities();
        player->updateStats(false, false);
    }
};

TEST_F(AffinityPlayerTest, ARestoredTreeReplaysItsLevelsAndAnUnknownTypeFallsBackWithAWarning)
{
    // Starts above zero so that a restore that spent points would show.
    player->affinityPoints = 2;
    Affinity& luck = player->restoreAffinity(AFFINITY_STATS, 6, 9); // more levels than the tree has
    EXPECT_EQ(luck.level, 5);
    EXPECT_EQ(luck.name, "Luck");
    EXPECT_EQ(player->perks.bonusLuck, 5);
    EXPECT_EQ(player->perks.chestExtraItem, 1);
    EXPECT_EQ(player->perks.elementalResistChance, 1);
    EXPECT_EQ(player->affinityPoints, 2); // a restore takes no points

    // Type 77 with value 2 becomes the Vitality tree, and its three levels are replayed as three
    // points of vitality.
    Affinity& fallback = player->restoreAffinity(77, 2, 3);
    EXPECT_EQ(fallback.type, AFFINITY_STATS);
    EXPECT_EQ(fallback.getValue(), 2);
    EXPECT_EQ(fallback.level, 3);
    EXPECT_EQ(player->perks.bonusVitality, 3);
    // The tree is filed under the type and value it ended up with, not under 77, and the returned
    // reference is the player's own tree.
    EXPECT_EQ(player->findAffinity(AFFINITY_STATS, 2), &fallback);
    EXPECT_EQ(linesWith("Player::restoreAffinity: unknown tree type 77"), 1);
    // The single warning is the one for type 77: cutting nine levels of luck down to five gave
    // none. The factory's own message is absent too, so it was not handed the unknown type.
    EXPECT_EQ(linesWith("WARNING"), 1);
    EXPECT_EQ(linesWith("Invalid Affinity type"), 0);
}

TEST_F(AffinityPlayerTest, SpellDamageChargesTheHeldRodAtTheRateOfRodAdept)
{
    struct Case {
        std::int32_t itemType, rodAdept;
        std::vector<float> hits;
        int charges; // from 2, at most 6
        // Measured in damage, not in charges. At 0.3 charges per point, hits of 3 and 1 make 1.2
        // charges: one is given, costing 1 / 0.3 = 3.33 damage, and 0.67 is left.
        float progressLeft;
    };
    // With Rod Adept the rate is 0.5, so 5 damage gives two charges for 4 damage and leaves 1.
    // When the rod reaches its maximum the surplus is dropped, not saved: 40 damage leaves 0.
    const Case cases[] = {
        { 79, 0, { 3.f }, 2, 3.f }, // 0.9 charges: nothing yet
        { 79, 0, { 3.f, 1.f }, 3, 4.f - 1.f / 0.3f },
        { 80, 1, { 5.f }, 4, 1.f }, // 2.5 charges with Rod Adept
        { 81, 1, { 40.f }, 6, 0.f }, // 20 charges fill the rod to its maximum
        { 70, 1, { 40.f }, 2, 0.f }, // a wand is not a rod
    };
    const std::vector<std::weak_ptr<Item>> savedMeleeSlots = player->inventory.meleeWeapons;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.itemType);
        // The inventory slots hold weak pointers, so this local pointer is what keeps the rod
        // alive during the case.
        auto rod = std::make_shared<Item>(nullptr, 0.f, 0.f, c.itemType, 1);
        rod->maxCharges = 6;
        rod->charges = 2;
        // The rod is the item of the current melee slot.
        player->inventory.meleeWeapons = { rod };
        player->inventory.currMeleeWeaponIndex = 0;
        // Progress carries over between hits, as the second row relies on, so it must be cleared
        // between cases.
        player->spellSyphonProgress = 0.f;
        player->perks = PlayerPerks();
        player->perks.rodSpellSyphon = 1;
        player->perks.rodRechargeRate = c.rodAdept;
        // Holds for the wand row as well, so there it is the held item, not a missing perk, that
        // stops the charging.
        EXPECT_EQ(player->getRodSyphonPerk(), 1);
        for (float hit : c.hits)
            player->rodSpellSyphon(hit);
        EXPECT_EQ(rod->charges, c.charges);
        EXPECT_NEAR(player->spellSyphonProgress, c.progressLeft, 1e-4f);
    }
    // The last rod has already been freed, so its slot would hold an expired pointer.
    player->inventory.meleeWeapons = savedMeleeSlots;
}

} // namespace
