// The background record's texts: refilled from the type, in the current language.
#include "character/CharacterBackground.h"

#include "base/Language.h"
#include "base/Translation.h"
#include "support/TempFolderTest.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <locale>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// In a temporary working folder that holds the built catalogues, as the game's folder does.
class CharacterBackgroundTest : public TempFolderTest {
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        std::filesystem::copy(std::filesystem::path(TARNVEL_RUN_DIR) / "locales", folder / "locales",
            std::filesystem::copy_options::recursive);
        std::locale::global(std::locale::classic());
    }
    void TearDown() override
    {
        std::locale::global(std::locale::classic());
        TempFolderTest::TearDown();
    }
};

TEST_F(CharacterBackgroundTest, RefillingFollowsTheTypeAndKeepsEachLineOnce)
{
    CharacterBackground background(40);
    EXPECT_EQ(background.type, 40);
    EXPECT_EQ(background.name, "Undefined Background");
    EXPECT_EQ(background.description, "Undefined Description");
    EXPECT_TRUE(background.pros.empty());
    EXPECT_TRUE(background.cons.empty());

    background.type = 5;
    background.setTexts();
    background.setTexts();
    EXPECT_EQ(background.name, "Illiterate");
    EXPECT_EQ(background.pros, Lines({ "+5 Bombs", "+Charred Helmet" }));
    EXPECT_EQ(background.cons, Lines({ "Cannot read scrolls or books" }));

    // Back to a type beyond the table: the lines of the previous type go.
    background.type = 32;
    background.setTexts();
    EXPECT_EQ(background.name, "Undefined Background");
    EXPECT_TRUE(background.pros.empty() && background.cons.empty());
}

TEST_F(CharacterBackgroundTest, ListsInTheTablesOrder)
{
    struct Row {
        std::uint8_t type;
        Lines pros;
        Lines cons;
    };
    const Row rows[] = {
        { 0, {}, {} },
        { 1, { "Heavy throws", "+2 STR" }, { "-2 INT" } },
        { 3, { "+1 Spellbook Starting Level" }, { "-1 STR", "-1 DEX" } },
        { 10, { "+ Poison Potions", "+1 POISRES", "Poison Potions heal" }, { "Healing Potion effect reduced" } },
        // The same line in both lists.
        { 14, { "Death is easier to encounter" }, { "Death is easier to encounter" } },
        { 21, { "Status Effect Duration -33%", "Reduced received knockback" }, {} },
        { 24, {}, {} },
        { 31, { "Gain stats from destroying shrines" }, { "Very Unlucky" } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(static_cast<int>(row.type));
        const CharacterBackground background(row.type);
        EXPECT_EQ(background.pros, row.pros);
        EXPECT_EQ(background.cons, row.cons);
    }
}

// Every language translates the texts, except the Acolyte of Chaos's lines, which read "+???" everywhere.
TEST_F(CharacterBackgroundTest, TextsFollowTheLanguageAndChaosStaysUnknown)
{
    const CharacterBackground english(30);
    for (int32_t index = 0; index < LANGUAGE_COUNT; ++index) {
        const std::string code = getLanguageCode(index);
        SCOPED_TRACE(code);
        ASSERT_TRUE(installLanguage(code));
        CharacterBackground chaos(30);
        EXPECT_EQ(chaos.pros, Lines({ "+???" }));
        EXPECT_EQ(chaos.cons, Lines({ "+???" }));
        if (code != "en") {
            EXPECT_NE(chaos.description, english.description);
        }
    }
    // A record filled in English is refilled in the language installed since.
    ASSERT_TRUE(installLanguage("de"));
    CharacterBackground strong(1);
    EXPECT_EQ(strong.name, "Stark");
    std::locale::global(std::locale::classic());
    strong.setTexts();
    EXPECT_EQ(strong.name, "Strong");
    EXPECT_EQ(strong.pros, Lines({ "Heavy throws", "+2 STR" }));
}

} // namespace
