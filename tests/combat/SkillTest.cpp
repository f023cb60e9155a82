// The table of skill kinds, the charge tiers and a skill's texts.
#include "combat/Skill.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Checks skills by building them from a kind number and comparing what the constructor set with
// tables of expected values. Two tests then work on computed results, the charge limit under
// intelligence and perks and the colour of the charge count, and one follows the text panel
// through a level change and a copy. The tables hold a sample of the kinds, so a kind without a
// row is not covered by them. Rows are checked with EXPECT under a trace or message, so one bad
// row does not hide the next.
class SkillTest : public ::testing::Test {
protected:
    // Runs once, before the first test of the suite, so the identifiers are set up before any test
    // here builds a Skill.
    static void SetUpTestSuite() { Skill::initSkillStringIdentifiers(); }
};

// Keeps only the texts, in panel order, so that a whole panel can be compared at once; colours
// have to be read from textPanel itself.
std::vector<std::string> panelLines(const Skill& skill)
{
    std::vector<std::string> lines;
    for (const ItemTooltip::Line& line : skill.textPanel.lines)
        lines.push_back(line.text);
    return lines;
}

TEST_F(SkillTest, AKindTakesItsRowOfTheTableAndItsTierSetsTheChargeLimit)
{
    // Rows are filled by position and most columns are integers, so two swapped values still
    // compile. A maxCharges of -1 means unlimited, whatever the tier: Holy Shield has tier -1 and
    // yet a limit of 3.
    struct Row {
        int type;
        const char* name;
        std::int32_t tier, maxCharges;
        std::int32_t cooldown, duration, chargeTime, minChargeTime, castTime, minDamage, maxDamage;
        bool targeted;
        float targetRange;
        bool rodCastable;
    };
    const Row rows[] = {
        { 0, "Dash", 1, 6, 10, 12, 0, 0, 0, 0, 0, false, 32.f, false },
        { 1, "Fire Shield", 2, 3, 120, 2400, 30, 30, 15, 0, 0, false, 32.f, true },
        { 5, "Lightning", 2, 3, 100, 0, 60, 60, 15, 6, 9, true, 100.f, true },
        { 6, "Chain Lightning", 3, 2, 180, 0, 60, 60, 15, 5, 5, true, 132.f, true },
        { 10, "Eleclance", 0, -1, 22, 5, 10, 0, 30, 2, 3, false, 32.f, true },
        { 13, "Evil Transformation", 4, 1, 40, 5400, 60, 60, 40, 5, 8, false, 32.f, true },
        { 14, "Charm", 2, 3, 100, 0, 60, 60, 15, 0, 0, true, 50.f, true },
        { 20, "Holy Shield", -1, 3, 0, 0, 1, 0, 15, 0, 0, false, 32.f, false },
        { 22, "Throw Bone", -1, 30, 0, 0, 20, 0, 20, 0, 0, false, 32.f, true },
        { 24, "Flare Nova", 5, -1, 0, 0, 1, 0, 1, 0, 0, false, 32.f, true },
        { 27, "Create Potion", 3, 2, 3600, 0, 0, 0, 0, 0, 0, false, 32.f, false },
        { 28, "Throw Potion", 0, -1, 15, 0, 0, 0, 0, 0, 0, false, 32.f, true },
        { 29, "Whistle", 0, -1, 60, 0, 1, 0, 1, 0, 0, false, 32.f, true },
        // No kind: unnamed, without description, tier -1 and unlimited charges.
        { 16, "UNKNOWN SKILL", -1, -1, 0, 0, 0, 0, 0, 0, 0, false, 32.f, true },
        { 30, "UNKNOWN SKILL", -1, -1, 0, 0, 0, 0, 0, 0, 0, false, 32.f, true },
        { 255, "UNKNOWN SKILL", -1, -1, 0, 0, 0, 0, 0, 0, 0, false, 32.f, true },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.type);
        // The cast lets numbers without a kind, such as 16 and 255, reach the constructor, which
        // must fall back to the unnamed defaults.
        const Skill skill(static_cast<SkillType>(row.type));
        EXPECT_EQ(skill.name, row.name);
        // Worked out from the number instead of a column: 16 is a gap in the numbering and 29 the
        // last kind, so a new kind at either place changes this condition too.
        EXPECT_EQ(skill.description.empty(), row.type == 16 || row.type > 29);
        EXPECT_EQ(skill.tier, row.tier);
        EXPECT_EQ(skill.maxCharges, row.maxCharges);
        // Holds for unlimited kinds as well, whose charges also start at -1.
        EXPECT_EQ(skill.charges, row.maxCharges) << "a new skill has full charges";
        EXPECT_EQ(skill.cooldown, row.cooldown);
        EXPECT_EQ(skill.cooldownLeft, 0);
        EXPECT_EQ(skill.duration, row.duration);
        EXPECT_EQ(skill.chargeTime, row.chargeTime);
        EXPECT_EQ(skill.minChargeTime, row.minChargeTime);
        EXPECT_EQ(skill.castTime, row.castTime);
        EXPECT_EQ(skill.minDamage, row.minDamage);
        EXPECT_EQ(skill.maxDamage, row.maxDamage);
        EXPECT_EQ(skill.targeted, row.targeted);
        EXPECT_FLOAT_EQ(skill.targetRange, row.targetRange);
        EXPECT_EQ(skill.rodCastable, row.rodCastable);
        EXPECT_EQ(skill.level, 0u);
    }
}

TEST_F(SkillTest, ChargeLimitForIntelligenceAndPerks)
{
    // The limit is the final count with base, intelligence and perk together. Fireball at 90
    // intelligence gives 3 + 0.7 * 90 = 66; a product landing just under 63 and cut to a whole
    // number would give 65.
    struct Row {
        const char* name;
        int type;
        std::int32_t intelligence;
        bool meditation, preparation;
        std::int32_t limit;
    };
    const Row rows[] = {
        { "tier 1: 6 + 1.5 a point + Meditation", Skill::DASH, 7, true, false, 23 },
        { "tier 1 with both perks: Preparation only", Skill::DASH, 7, true, true, 30 },
        { "tier 2: 3 + 0.7 a point", Skill::FIREBALL, 10, false, false, 10 },
        { "tier 2: the product in single precision", Skill::FIREBALL, 90, false, false, 66 },
        { "tier 2 with Preparation", Skill::FIREBALL, 0, false, true, 10 },
        { "tier 3: 2 + 0.3 a point + Meditation", Skill::SPIRITS, 9, true, false, 6 },
        { "tier 4: 1 + 0.1 a point + Preparation", Skill::EVIL_TRANSFORMATION, 25, false, true, 6 },
        { "Circle of Light: always 4", Skill::CIRCLE_OF_LIGHT, 50, true, true, 4 },
        { "Circle of Light without INT", Skill::CIRCLE_OF_LIGHT, 0, false, false, 4 },
        { "tier 0 stays unlimited", Skill::ELECLANCE, 40, true, true, -1 },
        { "tier 5 stays unlimited", Skill::FLARE_NOVA, 40, true, true, -1 },
        { "tier -1 keeps its own limit", Skill::HOLY_SHIELD, 40, true, true, 3 },
        { "tier -1 keeps its own limit", Skill::THROW_BONE, 40, false, true, 30 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Skill skill(static_cast<SkillType>(row.type));
        // Asked of a const skill: the limit is returned, and the skill's own maxCharges stays as
        // built.
        EXPECT_EQ(skill.computeMaxCharges(row.intelligence, row.meditation, row.preparation), row.limit);
    }
    // Indexed by tier + 1, so tier -1 reads the first entry and tier 5 the seventh; the loop's
    // bounds and this array must change together.
    const std::int32_t perLevel[] = { 0, 0, 5, 3, 2, 1, 0 }; // tiers -1 to 5
    for (std::int32_t tier = -1; tier <= 5; ++tier)
        EXPECT_EQ(Skill::chargesPerLevel(tier), perLevel[tier + 1]) << "tier " << tier;
}

TEST_F(SkillTest, TheTextPanelShowsALevelLineFromTierZeroUp)
{
    // Levels count from 0 but are shown from 1: a new skill reads "Level: 1", and level 2 reads
    // "Level: 3".
    Skill nova(Skill::FLARE_NOVA);
    EXPECT_EQ(panelLines(nova), (std::vector<std::string> { "Flare Nova", "Level: 1", "Ignite flammable elements." }));
    nova.level = 2;
    // level is a plain field, so the panel's text is brought up to date by this call after the
    // assignment.
    nova.updateLevelText();
    EXPECT_EQ(panelLines(nova)[1], "Level: 3");
    // Read after the update, so rewriting the level line must leave both lines' colours in place.
    EXPECT_EQ(nova.textPanel.lines[0].colour, sf::Color(217, 87, 99));
    EXPECT_EQ(nova.textPanel.lines[1].colour, sf::Color(95, 205, 228));

    const Skill bone(Skill::THROW_BONE);
    // Tier -1 has no level line, so the description moves up to second place.
    EXPECT_EQ(panelLines(bone), (std::vector<std::string> { "Throw Bone", "Throw a bone." }));

    // A copy keeps the owner's state and its texts.
    const Skill copy(nova);
    EXPECT_EQ(copy.level, 2u);
    // A panel built afresh for the kind would say "Level: 1" here.
    EXPECT_EQ(panelLines(copy)[1], "Level: 3");
    EXPECT_EQ(Skill(Skill::FIREBALL).getSkillBookName(), "Book of Fireball");
}

TEST_F(SkillTest, AnEmptySkillWithALimitCountsItsChargesInRed)
{
    // Red needs both a limit above 0 and no charge left: 0 of 3 and -1 of 1 are red, while 0 of 0
    // has no limit to run out of and keeps the caller's colour.
    struct Row {
        std::int32_t charges, maxCharges;
        sf::Color colour;
    };
    const sf::Color grey(130, 130, 130, 200);
    const Row rows[] = {
        { 0, 3, sf::Color(130, 26, 26, 200) },
        { -1, 1, sf::Color(130, 26, 26, 200) },
        { 1, 3, grey },
        { 0, 0, grey },
    };
    // One skill serves all rows, since each row overwrites both fields the colour is checked
    // against.
    Skill skill(Skill::ICEBALL);
    for (const Row& row : rows) {
        skill.charges = row.charges;
        skill.maxCharges = row.maxCharges;
        EXPECT_EQ(skill.chargeCountColour(grey), row.colour) << row.charges << "/" << row.maxCharges;
    }
}

} // namespace
