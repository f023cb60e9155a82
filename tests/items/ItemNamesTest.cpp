// What a player reads about an item: names, description, the coloured tooltip and the printout's plain stat
// lines, on items dropped into a level through the kind table, with the game's own attack file for the weapons.

#include "base/Translation.h"
#include "combat/AttackScriptDatabase.h"
#include "combat/Weapon.h"
#include "entity/EntityFactory.h"
#include "items/ItemLevelTest.h"
#include "items/Item.h"
#include "items/ItemGenerator.h"
#include "items/ItemKinds.h"
#include "level/Level.h"
#include "level/TileGridSupport.h"
#include "player/Player.h"
#include "support/TempFolderTest.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <locale>
#include <memory>
#include <string>
#include <vector>

namespace {

using Line = ItemTooltip::Line;

const sf::Color GREY(220, 220, 220);
const sf::Color DESCRIPTION(150, 150, 150);
const sf::Color PLAIN_TITLE(203, 219, 252);
const sf::Color UNIDENTIFIED(90, 90, 130);

// Items come from spawn(), get their fields set by hand and are then read through linesOf(),
// textsOf() or hasLine(), each of which rebuilds the tooltip first. getStatsText() is checked
// beside them, as the printout follows rules of its own on order, language and which lines it
// shows.
class ItemNamesTest : public ItemLevelTest {
protected:
    void SetUp() override
    {
        // The base goes first, as it provides the folder the attack file is copied into.
        ItemLevelTest::SetUp();
        // The global locale belongs to the whole process, so it is set to the classic one on the
        // way in and on the way out; neither an earlier test nor a later one is affected by a
        // language installed here.
        std::locale::global(std::locale::classic());
        AttackScriptDatabase::clear();
        std::filesystem::copy_file(std::filesystem::path(TARNVEL_RUN_DIR) / "attacks.json", folder / "attacks.json");
        AttackScriptDatabase::loadScripts();
        ASSERT_FALSE(AttackScriptDatabase::attackScripts().empty()) << "the game's attack file loads";
    }
    void TearDown() override
    {
        AttackScriptDatabase::clear();
        std::locale::global(std::locale::classic());
        ItemLevelTest::TearDown();
    }

    static std::vector<Line> linesOf(Item& item)
    {
        // Rebuilding also sorts the item's own attribute list, so a call to this helper can change
        // the order of item.attributes. The lines are returned as a copy and stay valid through
        // later rebuilds.
        item.refreshDescription();
        return item.tooltip->lines;
    }
    static std::vector<std::string> textsOf(Item& item)
    {
        std::vector<std::string> texts;
        for (const Line& line : linesOf(item))
            texts.push_back(line.text);
        return texts;
    }
    static bool hasLine(Item& item, const std::string& text)
    {
        const auto texts = textsOf(item);
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }

    // Every keyframe of every player script, and so every swing of the kinds below, lasts `steps` steps.
    static void setSwingLength(std::int32_t steps)
    {
        // A swing's length comes from the script's keyframes and the weapon's frame duration
        // together. One keyframe with factor 1 makes it exactly `steps`. The change goes into the
        // shared database and lasts until TearDown clears it.
        for (auto& [name, script] : AttackScriptDatabase::attackScripts()) {
            script.keyframes.resize(1);
            script.keyframes[0].weaponDurationFactor = 1.f;
        }
        // The duration is stored in one byte, so `steps` has to stay within 0 to 255.
        for (auto& [name, weapon] : AttackScriptDatabase::weaponPropertiesMap())
            weapon.perFrameDuration = static_cast<std::uint8_t>(steps);
    }

    std::shared_ptr<Player> player(float attackSpeedBonus)
    {
        auto p = std::make_shared<Player>(nullptr, 0.f, 0.f, CLASS_KNIGHT, 0);
        p->attackSpeedBonus = attackSpeedBonus;
        // The fixture holds a reference of its own, so the player lives until the end of the test
        // even when the caller only assigns the result to an item's owner.
        players.push_back(p);
        return p;
    }

    std::vector<std::shared_ptr<Player>> players;
};

TEST_F(ItemNamesTest, AnAttributedSwordListsTitleDamageSpeedAttributesAndDescriptionInOrder)
{
    // 35 steps fall in the middle of the "Normal" range, 30 to 39.
    setSwingLength(35);
    const auto sword = spawn(49);
    sword->owner = player(0.f);
    sword->description = "A plain blade.";
    // The attributes are added in the opposite order to the one expected below, so that an
    // unsorted list cannot pass.
    sword->addAttribute(ItemAttribute::make(2.f, ATTRIBUTE_STR));
    sword->addAttribute(ItemAttribute::make(1.f, ATTRIBUTE_FIRE_JUMP));
    sword->addAttribute(ItemAttribute::make(1.f, ATTRIBUTE_LIFE_STEAL));
    const auto weapon = sword->getWeapon();
    ASSERT_NE(weapon, nullptr);
    // The damage figures are read from the weapon and the attribute texts from
    // ItemAttribute::make, so new balance values or wording do not break the test; only order,
    // format and colours are fixed here. The title is orange because the sword has three
    // attributes.
    const std::vector<Line> expected = {
        { "Copper Sword", sf::Color(223, 113, 38) },
        { std::to_string(weapon->damageMin) + "-" + std::to_string(weapon->damageMax) + " Damage", GREY },
        { "Normal Attack Speed", GREY },
        { ItemAttribute::make(1.f, ATTRIBUTE_LIFE_STEAL).description, sf::Color(97, 103, 215) },
        { ItemAttribute::make(1.f, ATTRIBUTE_FIRE_JUMP).description, sf::Color(215, 97, 201) },
        { ItemAttribute::make(2.f, ATTRIBUTE_STR).description, sf::Color(70, 200, 70) },
        { "A plain blade.", DESCRIPTION },
    };
    const std::vector<Line> lines = linesOf(*sword);
    // The sizes have to agree before the loop, which indexes both lists by the same i.
    ASSERT_EQ(lines.size(), expected.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].text, expected[i].text) << i;
        EXPECT_EQ(lines[i].colour, expected[i].colour) << i << " " << lines[i].text;
    }
    // The list itself keeps the order it was shown in.
    EXPECT_EQ(sword->attributes[0].type, ATTRIBUTE_LIFE_STEAL);
    EXPECT_EQ(sword->attributes[2].type, ATTRIBUTE_STR);
    // A rebuild replaces the lines under a new version.
    const std::uint32_t version = sword->tooltip->version;
    EXPECT_EQ(linesOf(*sword).size(), expected.size());
    EXPECT_NE(sword->tooltip->version, version);
}

TEST_F(ItemNamesTest, AttackSpeedFollowsTheSwingLengthAndQuickDrawMakesSwordsVorpal)
{
    struct Case {
        std::int32_t steps;
        std::int32_t itemType;
        float attackSpeedBonus;
        const char* word;
    };
    // Each range is tested at its edges: up to 19 steps is "Very Fast", 20 to 29 "Fast", 30 to 39
    // "Normal", 40 to 49 "Slow" and from 50 on "Very Slow". The last four rows use the slowest
    // swing with an attack speed bonus of 0.25, which turns the word into "Vorpal" for swords
    // alone.
    const Case cases[] = {
        { 19, 45, 0.f, "Very Fast" },
        { 20, 45, 0.f, "Fast" },
        { 29, 45, 0.f, "Fast" },
        { 30, 45, 0.f, "Normal" },
        { 39, 45, 0.f, "Normal" },
        { 40, 45, 0.f, "Slow" },
        { 49, 45, 0.f, "Slow" },
        { 50, 45, 0.f, "Very Slow" },
        { 50, 49, 0.25f, "Vorpal" }, // any sword, 49 to 53
        { 50, 53, 0.25f, "Vorpal" },
        { 50, 45, 0.25f, "Very Slow" }, // a dagger is no sword
        { 50, 55, 0.25f, "Very Slow" }, // nor is a club
    };
    for (const Case& c : cases) {
        setSwingLength(c.steps);
        const auto item = spawn(c.itemType);
        item->owner = player(c.attackSpeedBonus);
        // Confirms the swing has the length the case asks for. It holds for the rows with a bonus
        // too, so "Vorpal" does not come from a shorter swing duration.
        ASSERT_EQ(item->getWeapon()->getSwingDuration(), static_cast<float>(c.steps));
        const std::string line = std::string(c.word) + " Attack Speed";
        EXPECT_TRUE(hasLine(*item, line)) << c.steps << " steps, kind " << c.itemType << ": " << line;
        // The newline in the search text makes sure that the words end the line in the printout as
        // well.
        EXPECT_NE(item->getStatsText().find(line + "\n"), std::string::npos) << c.steps << " " << c.itemType;
    }
}

TEST_F(ItemNamesTest, WandsAndRodsShowTheirChargesWhenIdentified)
{
    struct Case {
        std::int32_t itemType;
        int charges;
        int maxCharges;
        bool identified;
        const char* line; // null: no charges line
        sf::Color colour;
    };
    // Full charges are green, none are red and anything between is yellow. More charges than the
    // maximum, as in 9 of 8, still count as full. An unidentified wand hides the line even though
    // it has charges.
    const Case cases[] = {
        { 68, 15, 15, true, "Charges [15/15]", sf::Color(0, 255, 0) },
        { 68, 0, 15, true, "Charges [0/15]", sf::Color(255, 0, 0) },
        { 68, 7, 15, true, "Charges [7/15]", sf::Color(233, 247, 36) },
        { 75, 9, 8, true, "Charges [9/8]", sf::Color(0, 255, 0) },
        { 81, 1, 2, true, "Charges [1/2]", sf::Color(233, 247, 36) },
        { 68, 15, 15, false, nullptr, {} },
        { 76, 0, 0, true, nullptr, {} }, // the broken wand has none
    };
    for (const Case& c : cases) {
        const auto item = spawn(c.itemType);
        // Charges and maximum are single bytes in the item; the table uses int to stay readable.
        item->charges = static_cast<std::uint8_t>(c.charges);
        item->maxCharges = static_cast<std::uint8_t>(c.maxCharges);
        item->identified = c.identified;
        const std::vector<Line> lines = linesOf(*item);
        // rfind with position 0 matches only at the start of the text, so a line that merely
        // mentions charges further on is not taken.
        const auto charges = std::find_if(
            lines.begin(), lines.end(), [](const Line& l) { return l.text.rfind("Charges", 0) == 0; });
        const std::string stats = item->getStatsText();
        if (c.line == nullptr) {
            EXPECT_EQ(charges, lines.end()) << c.itemType;
            EXPECT_EQ(stats.find("Charges"), std::string::npos) << c.itemType;
        } else {
            ASSERT_NE(charges, lines.end()) << c.itemType;
            EXPECT_EQ(charges->text, c.line);
            EXPECT_EQ(charges->colour, c.colour) << c.line;
            EXPECT_NE(stats.find(std::string(c.line) + "\n"), std::string::npos) << stats;
        }
        // Damage and speed show either way, right after the title (and "unidentified").
        const std::size_t damage = c.identified ? 1 : 2;
        // The damage line is expected at index 1, or at 2 when "unidentified" stands between it
        // and the title.
        ASSERT_GT(lines.size(), damage + 1);
        EXPECT_NE(lines[damage].text.find(" Damage"), std::string::npos) << c.itemType;
        // A charges line sits between damage and speed and pushes speed down by one: an identified
        // wand has title, damage, charges, speed, so speed is at 1 + 2 = 3. The broken wand has no
        // charges line and shows speed at 1 + 1 = 2.
        EXPECT_NE(lines[c.line ? damage + 2 : damage + 1].text.find(" Attack Speed"), std::string::npos) << c.itemType;
    }
}

TEST_F(ItemNamesTest, ThrowablesNameTheirOwnDamage)
{
    // Index 1 is the line right after the title, where other weapons show their range of damage.
    EXPECT_EQ(textsOf(*spawn(100))[1], "99 Damage On Explosion");
    EXPECT_EQ(textsOf(*spawn(103))[1], "Deals 0 Damage");
    const auto bomb = spawn(100);
    bomb->refreshDescription();
    // The text has 22 characters and the newline is the 23rd, so the comparison covers exactly the
    // first line of the printout.
    EXPECT_EQ(bomb->getStatsText().substr(0, 23), "99 Damage On Explosion\n");
}

TEST_F(ItemNamesTest, TitleColourTellsWhatTheItemIsAboveAll)
{
    struct Case {
        const char* what;
        std::int32_t itemType;
        int attributes; // primary attributes added
        bool cursed;
        bool godCursed;
        sf::Color colour;
    };
    // The rows run from the strongest rule to the weakest, and several set more than one property
    // to show which wins: a cursed artifact keeps the artifact colour, and a curse outweighs three
    // attributes. The god curse only changes the colour of an item that is also cursed.
    const Case cases[] = {
        { "artifact, even cursed", 89, 0, true, false, sf::Color(197, 95, 228) },
        { "god-cursed", 45, 3, true, true, sf::Color(217, 114, 69) },
        { "cursed", 45, 3, true, false, sf::Color(228, 60, 60) },
        { "three attributes", 45, 3, false, false, sf::Color(223, 113, 38) },
        { "a wand", 69, 0, false, false, sf::Color(223, 113, 38) },
        { "the broken wand", 76, 0, false, false, sf::Color(223, 113, 38) },
        { "two attributes", 45, 2, false, false, sf::Color(95, 205, 228) },
        { "one attribute", 45, 1, false, false, sf::Color(95, 205, 228) },
        { "usable food", 229, 0, false, false, sf::Color(106, 190, 48) },
        { "plain", 45, 0, false, false, PLAIN_TITLE },
        { "god curse alone is no curse", 45, 0, false, true, PLAIN_TITLE },
    };
    for (const Case& c : cases) {
        const auto item = spawn(c.itemType);
        // Each step adds a different attribute type. The same type added twice would merge into
        // one attribute, and the count the title colour depends on would be too low.
        for (int i = 0; i < c.attributes; ++i)
            item->addAttribute(ItemAttribute::make(1.f, ATTRIBUTE_KNOCKBACK + i));
        item->cursed = c.cursed;
        item->godCursed = c.godCursed;
        EXPECT_EQ(linesOf(*item).front().colour, c.colour) << c.what;
    }
    // Identified potions and scrolls.
    generator.setIdentified(6);
    generator.setIdentified(36);
    EXPECT_EQ(linesOf(*spawn(6)).front().colour, sf::Color(217, 160, 102));
    EXPECT_EQ(linesOf(*spawn(36)).front().colour, sf::Color(153, 229, 80));
}

TEST_F(ItemNamesTest, UnidentifiedItemsHideTheirNameAttributesAndCurse)
{
    // A cursed ring with its innate attribute, not identified: the plain title, no attribute, no curse.
    const auto ring = spawn(140);
    // The ring has to have an attribute of its own, or the missing attribute line below would
    // prove nothing.
    ASSERT_FALSE(ring->attributes.empty());
    ring->prefix = "Frosty";
    ring->description = "A band.";
    ring->cursed = true;
    ring->identified = false;
    const std::vector<Line> lines = linesOf(*ring);
    // Three lines leave no room for the attribute or the curse: title, "unidentified" and
    // description.
    ASSERT_EQ(lines.size(), 3u);
    // The prefix is missing from this title, although getDisplayName() does give the prefix of an
    // unidentified dagger.
    EXPECT_EQ(lines[0].text, "Ring");
    EXPECT_EQ(lines[0].colour, PLAIN_TITLE);
    EXPECT_EQ(lines[1].text, "unidentified");
    EXPECT_EQ(lines[1].colour, UNIDENTIFIED);
    EXPECT_EQ(lines[2].text, "A band.");
    // The printout drops title and description and, like the tooltip, keeps quiet about the curse.
    EXPECT_EQ(ring->getStatsText(), "unidentified\n");

    // "unidentified" shows for an unknown kind, a generic look or a run's end.
    struct Case {
        bool identified;
        bool genericLook;
        bool revealed;
        bool shown;
    };
    // The first row is the one combination that hides the line: identified, with its own look and
    // not revealed. Each further row changes a single flag, and each flag is enough to bring the
    // line back.
    for (const Case& c : { Case { true, false, false, false }, Case { false, false, false, true },
             Case { true, true, false, true }, Case { true, false, true, true } }) {
        const auto item = spawn(139);
        item->identified = c.identified;
        item->genericLook = c.genericLook;
        item->revealed = c.revealed;
        EXPECT_EQ(hasLine(*item, "unidentified"), c.shown) << c.identified << c.genericLook << c.revealed;
    }
}

TEST_F(ItemNamesTest, CurseAndStolenLinesFollowTheAttributes)
{
    struct Case {
        bool cursed;
        bool godCursed;
        bool stolen;
        std::vector<std::string> tail; // the lines after the attribute line, the description excluded
        bool cursedText; // the attribute shows its cursed variant
    };
    // A plain curse switches the attribute to its cursed text, but a god curse keeps the normal
    // one. When an item is both cursed and stolen, the curse comes first.
    const Case cases[] = {
        { false, false, false, {}, false },
        { true, false, false, { "Cursed!" }, true },
        { true, true, false, { "God Cursed!" }, false },
        { false, false, true, { "Stolen" }, false },
        { true, false, true, { "Cursed!", "Stolen" }, true },
    };
    for (const Case& c : cases) {
        const auto item = spawn(139);
        item->cursed = c.cursed;
        item->godCursed = c.godCursed;
        item->stolen = c.stolen;
        item->description = "Plain.";
        ItemAttribute attribute = ItemAttribute::make(1.f, ATTRIBUTE_KNOCKBACK);
        // Without a cursed variant the two descriptions could not be told apart, and the
        // cursedText column would test nothing.
        ASSERT_TRUE(attribute.hasCursedVariant);
        item->addAttribute(attribute);
        const ItemAttribute& held = item->attributes.front();
        const std::vector<std::string> texts = textsOf(*item);
        // Title, attribute and description are present in every case; the tail comes on top. A
        // cursed and stolen ring has 3 + 2 = 5 lines.
        ASSERT_EQ(texts.size(), 3 + c.tail.size()) << c.cursed << c.godCursed << c.stolen;
        EXPECT_EQ(texts[1], c.cursedText ? held.cursedDescription : held.description);
        // Cutting two lines from the front and one from the back leaves just the curse and stolen
        // lines, which may be an empty list.
        EXPECT_EQ(std::vector<std::string>(texts.begin() + 2, texts.end() - 1), c.tail);
        // The printout names the curse but not the theft, so c.stolen plays no part in the
        // expected text.
        const std::string curse = c.cursed ? (c.godCursed ? "God Cursed!\n" : "Cursed!\n") : "";
        EXPECT_EQ(item->getStatsText(), texts[1] + "\n" + curse);
    }
    // This ring has no attributes, so the curse line follows the title at index 1 and the stolen
    // line is at 2.
    const std::vector<Line> lines = [&] {
        const auto item = spawn(139);
        item->cursed = true;
        item->stolen = true;
        return linesOf(*item);
    }();
    EXPECT_EQ(lines[1].colour, sf::Color(217, 57, 69));
    EXPECT_EQ(lines[2].colour, sf::Color(207, 47, 47));
}

TEST_F(ItemNamesTest, AttributeLinesSortAndTakeTheirColours)
{
    const auto item = spawn(139);
    item->description = "Plain.";
    ItemAttribute blessed = ItemAttribute::make(1.f, ATTRIBUTE_STR);
    blessed.blessed = true;
    // The blessed attribute goes in first and the primary one last, the reverse of where they
    // belong, so the expected order can only come from sorting.
    item->addAttribute(blessed);
    item->addAttribute(ItemAttribute::make(-1.f, ATTRIBUTE_DEX)); // harmful secondary
    item->addAttribute(ItemAttribute::make(1.f, ATTRIBUTE_VIT));
    item->addAttribute(ItemAttribute::make(1.f, ATTRIBUTE_HOMING_ARROW));
    item->addAttribute(ItemAttribute::make(1.f, ATTRIBUTE_KNOCKBACK));
    // The order and colours step from the primary attribute through the homing arrow to the
    // harmless secondary, the harmful one and finally the blessed one. ATTRIBUTE_STR would be
    // green like ATTRIBUTE_VIT without its blessing.
    const std::vector<std::pair<std::int32_t, sf::Color>> shown = {
        { ATTRIBUTE_KNOCKBACK, sf::Color(97, 103, 215) },
        { ATTRIBUTE_HOMING_ARROW, sf::Color(215, 97, 201) },
        { ATTRIBUTE_VIT, sf::Color(70, 200, 70) },
        { ATTRIBUTE_DEX, sf::Color(217, 87, 99) },
        { ATTRIBUTE_STR, sf::Color(199, 160, 69) }, // blessed goes last
    };
    // The tooltip has to be checked before getStatsText() is called below, because both sort the
    // same list in the item and the second call leaves it in another order.
    const std::vector<Line> lines = linesOf(*item);
    // The two extra lines are the title in front, hence lines[i + 1] in the loop, and the
    // description at the end.
    ASSERT_EQ(lines.size(), shown.size() + 2);
    for (std::size_t i = 0; i < shown.size(); ++i) {
        EXPECT_EQ(item->attributes[i].type, shown[i].first) << i;
        EXPECT_EQ(lines[i + 1].text, item->attributes[i].description) << i;
        EXPECT_EQ(lines[i + 1].colour, shown[i].second) << i;
    }
    // The printout leaves the blessing out of the order: the blessed bonus joins the harmless secondaries.
    const std::string stats = item->getStatsText();
    // With the blessing ignored, STR moves from the last place to the third, ahead of VIT, and the
    // harmful DEX ends up last.
    EXPECT_EQ(item->attributes[2].type, ATTRIBUTE_STR);
    EXPECT_EQ(item->attributes[3].type, ATTRIBUTE_VIT);
    EXPECT_EQ(item->attributes[4].type, ATTRIBUTE_DEX);
    std::string expected;
    // The expected text is built from the list as the printout has just sorted it, so this also
    // checks that the printout follows that order line by line.
    for (const ItemAttribute& attribute : item->attributes)
        expected += attribute.description + "\n";
    EXPECT_EQ(stats, expected);
}

// Taking attributes away rebuilds the tooltip at once: no stale attribute line stays on show.
TEST_F(ItemNamesTest, RemovingAttributesRebuildsTheTooltip)
{
    struct Case {
        const char* what;
        void (*remove)(Item&);
    };
    // Three ways to lose the attribute. The last one adds -1 to the existing +1: the sum is 0, and
    // an attribute of value zero is taken off the list instead of being kept.
    const Case cases[] = {
        { "removeAttribute", [](Item& item) { item.removeAttribute(ATTRIBUTE_VIT); } },
        { "clearAttributes", [](Item& item) { item.clearAttributes(); } },
        { "a merge to zero", [](Item& item) { item.addAttribute(ItemAttribute::make(-1.f, ATTRIBUTE_VIT)); } },
    };
    for (const Case& c : cases) {
        const auto item = spawn(139);
        item->addAttribute(ItemAttribute::make(1.f, ATTRIBUTE_VIT));
        const std::string line = item->attributes.front().description;
        item->refreshDescription();
        // Makes sure that the line was on show to begin with; at() throws if the tooltip has no
        // second line.
        ASSERT_EQ(item->tooltip->lines.at(1).text, line);
        c.remove(*item);
        ASSERT_TRUE(item->attributes.empty()) << c.what;
        // The tooltip is read directly and not through linesOf(), whose own rebuild would hide a
        // removal that forgot to refresh.
        for (const Line& shown : item->tooltip->lines)
            EXPECT_NE(shown.text, line) << c.what;
    }
}

// A rebuild writes over the lines of the previous one: with fewer lines than before, the tooltip holds exactly the
// lines a first build of the same item gives.
TEST_F(ItemNamesTest, ARebuildWithFewerLinesDropsTheRest)
{
    const auto item = spawn(139);
    item->cursed = true;
    item->stolen = true;
    item->addAttribute(ItemAttribute::make(1.f, ATTRIBUTE_VIT));
    item->refreshDescription();
    // The count is taken with the attribute, curse and stolen lines in place.
    const std::size_t before = item->tooltip->lines.size();
    item->cursed = false;
    item->stolen = false;
    item->clearAttributes();
    item->description = "A plain ring.";
    const std::vector<Line> rebuilt = linesOf(*item);
    // Without a tooltip object the next refresh has to build one from nothing, which gives the
    // lines to compare the reused tooltip with.
    item->tooltip.reset();
    const std::vector<Line> first = linesOf(*item);
    // If the rebuild were not shorter, no old line could be left over and the comparison would
    // show nothing.
    ASSERT_LT(rebuilt.size(), before);
    ASSERT_EQ(rebuilt.size(), first.size());
    for (std::size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(rebuilt[i].text, first[i].text) << i;
        EXPECT_EQ(rebuilt[i].colour, first[i].colour) << i;
    }
    EXPECT_EQ(first.back().text, "A plain ring.");
}

TEST_F(ItemNamesTest, NamesJoinPrefixBaseAndSuffix)
{
    struct Case {
        const char* prefix;
        const char* suffix;
        const char* artifactName;
        bool identified;
        const char* baseName;
        const char* displayName;
    };
    // Empty parts must not leave stray spaces behind. An artifact's name takes the place of the
    // base name only when the item is identified: the last row has a name set but still reads
    // "Dagger", with the prefix kept.
    const Case cases[] = {
        { "", "", "", true, "Dagger", "Dagger" },
        { "Vampiric", "", "", true, "Dagger", "Vampiric Dagger" },
        { "", "of Strength", "", true, "Dagger", "Dagger of Strength" },
        { "Vampiric", "of Strength", "", true, "Dagger", "Vampiric Dagger of Strength" },
        { "", "", "Nightfang", true, "Nightfang", "Nightfang" },
        { "Vampiric", "", "Nightfang", false, "Dagger", "Vampiric Dagger" },
    };
    for (const Case& c : cases) {
        const auto item = spawn(45);
        item->prefix = c.prefix;
        item->suffix = c.suffix;
        item->artifactName = c.artifactName;
        item->identified = c.identified;
        EXPECT_EQ(item->getBaseName(), c.baseName) << c.displayName;
        EXPECT_EQ(item->getDisplayName(), c.displayName);
    }
}

TEST_F(ItemNamesTest, UnidentifiedPotionsAndScrollsShowTheirLook)
{
    // The run's generated looks are replaced by known ones, and the index tables point potion kind
    // 6 and scroll kind 36 at entry 0 of their lists. The index has to fit the new list, which has
    // a single entry.
    generator.potionAppearances = { { "Murky Potion", "It swirls.", 3 } };
    generator.potionAppearanceIndex[6] = 0;
    generator.scrollAppearances = { { "Scroll titled ZELGO", "Runes crawl on it.", 5 } };
    generator.scrollAppearanceIndex[36] = 0;
    struct Case {
        std::int32_t itemType;
        bool identified;
        bool genericLook;
        bool shownAsLook;
        const char* look;
        const char* lookDescription;
    };
    // The look is shown only when the item is neither identified nor given the generic look.
    // Potions and scrolls take theirs from separate lists, so both are tried.
    const Case cases[] = {
        { 6, false, false, true, "Murky Potion", "It swirls." },
        { 36, false, false, true, "Scroll titled ZELGO", "Runes crawl on it." },
        { 6, true, false, false, "", "" },
        { 6, false, true, false, "", "" }, // for sale: the true name beside the plain bottle
    };
    for (const Case& c : cases) {
        const auto item = spawn(c.itemType);
        item->identified = c.identified;
        item->genericLook = c.genericLook;
        // The true texts come from the item's own fields, which the look does not overwrite;
        // getBaseName() and getDescription() choose between the two at each call.
        const std::string trueName = item->baseName;
        const std::string trueDescription = item->description;
        EXPECT_EQ(item->getBaseName(), c.shownAsLook ? c.look : trueName) << c.itemType;
        EXPECT_EQ(item->getDescription(), c.shownAsLook ? c.lookDescription : trueDescription) << c.itemType;
        // The description goes last in the tooltip; the unidentified title is in the plain colour.
        const std::vector<Line> lines = linesOf(*item);
        // The tooltip must make the same choice as the getters, or the true description would give
        // the potion away.
        EXPECT_EQ(lines.back().text, item->getDescription());
        EXPECT_EQ(lines.front().text, item->getBaseName());
    }
    // Without a generator an unidentified potion keeps its kind's texts.
    const auto loose = spawn(6);
    // Looks are found through the item's generator pointer, so a null one has to lead back to the
    // item's own name and not be followed.
    loose->itemGenerator = nullptr;
    loose->identified = false;
    EXPECT_EQ(loose->getBaseName(), loose->baseName);
}

TEST_F(ItemNamesTest, StatsTextIsTheDescriptionUntilATooltipExists)
{
    const auto dagger = spawn(45);
    // Applying a kind builds the tooltip; an item whose tooltip was never built answers with its description.
    ASSERT_NE(dagger->tooltip, nullptr);
    // Dropping the tooltip puts the item into the state of one that was never built.
    dagger->tooltip.reset();
    dagger->description = "Sharp.";
    EXPECT_EQ(dagger->getStatsText(), "Sharp.");
    dagger->refreshDescription();
    const std::string stats = dagger->getStatsText();
    // Once a tooltip exists the printout switches to stat lines and leaves the description out
    // altogether.
    EXPECT_EQ(stats.find("Sharp."), std::string::npos);
    EXPECT_NE(stats.find(" Damage\n"), std::string::npos);
}

// A kind change (a wand breaking) takes the weapon figures of the new kind; the same kind keeps them, so a
// kind without a weapon reports it once, not at every rebuild.
TEST_F(ItemNamesTest, WeaponFiguresAreTakenOncePerKind)
{
    const auto wand = spawn(68);
    // The figures of the unbroken wand are taken here, so stale ones would be on hand if breaking
    // it did not replace them.
    wand->refreshDescription();
    wand->breakWand();
    const auto broken = wand->getWeapon();
    ASSERT_NE(broken, nullptr);
    const std::vector<std::string> texts = textsOf(*wand);
    EXPECT_EQ(texts[0], "Broken Wand");
    // The broken wand's own damage range is expected; figures kept from the old kind would show up
    // here.
    EXPECT_EQ(texts[1], std::to_string(broken->damageMin) + "-" + std::to_string(broken->damageMax) + " Damage");

    const auto unknown = spawn(48);
    // Reads the log anew at each call and counts the messages about kind 48, so two calls can be
    // compared.
    const auto errors = [&] {
        const auto lines = logLines();
        return std::count_if(lines.begin(), lines.end(),
            [](const std::string& l) { return l.find("Unknown weapon! itemType:48") != std::string::npos; });
    };
    // Counting starts after the spawn, so messages logged while the item was made do not matter.
    // The two refreshes that follow may add one message between them, not two.
    const auto before = errors();
    unknown->refreshDescription();
    unknown->refreshDescription();
    EXPECT_EQ(errors(), before + 1);
    EXPECT_EQ(textsOf(*unknown).size(), 2u); // the title and "Unknown #48"
}

// Adds the game's translation catalogues to the attack file setup, so a test can switch languages
// halfway through.
class ItemNamesLanguageTest : public ItemNamesTest {
protected:
    void SetUp() override
    {
        ItemNamesTest::SetUp();
        // The copy is recursive because the catalogues may lie in subfolders, and it follows the
        // base SetUp, which prepares the target folder.
        std::filesystem::copy(std::filesystem::path(TARNVEL_RUN_DIR) / "locales", folder / "locales",
            std::filesystem::copy_options::recursive);
    }
};

// The tooltip's fixed texts and the name order come from the catalogue; the printout stays in English.
TEST_F(ItemNamesLanguageTest, TheTooltipSpeaksTheLanguageAndThePrintoutStaysEnglish)
{
    const auto wand = spawn(68);
    wand->prefix = "Vampiric";
    wand->suffix = "of Strength";
    wand->charges = 15;
    wand->maxCharges = 15;
    wand->cursed = true;
    wand->stolen = true;
    // The English texts are taken before any language is installed, as the measure for the line
    // count and for the unchanged printout.
    const auto englishLines = textsOf(*wand);
    const std::string englishStats = wand->getStatsText();
    ASSERT_TRUE(installLanguage("fr"));
    const std::vector<std::string> french = textsOf(*wand);
    ASSERT_EQ(french.size(), englishLines.size());
    // The same catalogue entry is looked up here, so this line alone would also pass if the entry
    // were missing and the order "{1} {2} {3}" were used.
    EXPECT_EQ(french[0], formatText(translateInContext("item name order 1(prefix) 2(base item name) 3(suffix)",
                                        "{1} {2} {3}"),
                             { "Vampiric", wand->getBaseName(), "of Strength" }));
    // This fixes the order itself: the base name comes before the prefix, which the fallback order
    // could not give.
    EXPECT_EQ(french[0], wand->getBaseName() + " Vampiric of Strength"); // the French order
    EXPECT_EQ(french[2], "Charges [15/15]");
    // Only the start is compared, since the word for the speed depends on the wand's figures in
    // the attack file.
    EXPECT_EQ(french[3].rfind("Vitesse d'attaque ", 0), 0u) << french[3];
    EXPECT_EQ(french[4], "Maudit !");
    EXPECT_EQ(french[5], "Volé");
    // The tooltip is French at this point, so the printout cannot simply be a copy of its lines.
    EXPECT_EQ(wand->getStatsText(), englishStats);
    ASSERT_TRUE(installLanguage("de"));
    // The same wand is rebuilt again: its fixed texts must follow the newly installed language and
    // not stay French.
    const std::vector<std::string> german = textsOf(*wand);
    EXPECT_NE(german[1].find(" Schaden"), std::string::npos) << german[1];
    EXPECT_EQ(german[2], "Ladungen [15/15]");
    ASSERT_TRUE(installLanguage("ja"));
    // An unidentified ring shows the "unidentified" line at index 1, here in Japanese, which also
    // checks a text outside the Latin alphabet.
    const auto ring = spawn(139);
    ring->identified = false;
    EXPECT_EQ(textsOf(*ring)[1], "未鑑定");
}

} // namespace
