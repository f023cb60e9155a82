// The texts an attribute shows (description and name part, normal and cursed) and its harmful mark, by kind,
// value and curse variant; every one of them is in the message catalogues and is translated.
#include "items/ItemAttributeText.h"
#include "base/Language.h"
#include "base/Translation.h"
#include "items/ItemAttribute.h"
#include "support/PoCatalogue.h"
#include "support/LocalesFolderTest.h"
#include "support/TempFolderTest.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <locale>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Each row builds one attribute and compares the texts and the harmful mark. For a kind without
// cursed texts the mark follows the sign of the value: strength -1 is negative, strength 0 is not.
// For a kind with them it follows the curse variant instead, so slaying -2 in the normal variant
// stays unmarked although its text reads "-2 damage".
TEST(ItemAttributeTextTest, TextsAndNegativeByKindValueAndVariant)
{
    // The global locale belongs to the whole process and the rows expect the English texts, so a
    // language left installed by another test must not reach this one.
    std::locale::global(std::locale::classic());
    // An empty cursedDescription also means that the row expects hasCursedVariant to be false.
    struct Case {
        std::int32_t type;
        float value;
        bool cursedVariant;
        const char* description;
        const char* prefix;
        const char* suffix;
        const char* cursedDescription;
        const char* cursedPrefix;
        const char* cursedSuffix;
        bool negative;
    };
    // Numbers are cut, not rounded: luck 1.9 shows "+1". The sign belongs to the text and not to
    // the number, so slaying 2.5 gives "+2 damage" and, as its cursed text, "-2 damage". The
    // variant leaves the texts themselves alone: both life steal rows expect the same six and
    // differ only in negative. Berserk has no cursed texts, so even the cursed variant leaves it
    // unmarked.
    const std::vector<Case> cases = {
        { ATTRIBUTE_STR, 3.f, false, "+3 strength", "", "of Strength", "", "", "", false },
        { ATTRIBUTE_STR, -1.f, false, "-1 strength", "", "of Weakening", "", "", "", true },
        { ATTRIBUTE_STR, 0.f, true, "-0 strength", "", "of Weakening", "", "", "", false },
        { ATTRIBUTE_LUK, 1.9f, false, "+1 luck", "", "of Luck", "", "", "", false },
        { ATTRIBUTE_RESIST_ALL, -2.f, false, "-2 all resistances", "Unfortunate", "", "", "", "", true },
        { ATTRIBUTE_DEFENSE, 4.f, false, "+4 defense", "Mountain", "", "", "", "", false },
        { ATTRIBUTE_WEAPON_POISON, -1.f, false, "Coated with poison", "Poisonous", "", "", "", "", true },
        { ATTRIBUTE_SLAYING, 2.5f, false, "+2 damage", "", "of Slaying", "-2 damage", "", "of Weakness", false },
        { ATTRIBUTE_SLAYING, -2.f, false, "-2 damage", "", "of Weakness", "-2 damage", "", "of Weakness", false },
        { ATTRIBUTE_CRITICAL, 10.f, true, "+10% critical chance", "", "of Insight", "-10% critical chance", "",
            "of Negligence", true },
        { ATTRIBUTE_LIFE_STEAL, 0.f, true, "Life Steal", "Vampiric", "", "Bleed on attack", "Hemophiliac's", "", true },
        { ATTRIBUTE_LIFE_STEAL, 0.f, false, "Life Steal", "Vampiric", "", "Bleed on attack", "Hemophiliac's", "",
            false },
        { ATTRIBUTE_BERSERK, 0.f, true, "Berserkitis", "", "of Berserk", "", "", "", false },
        { ATTRIBUTE_KNOCKBACK, 1.f, false, "+Knockback", "Strong", "", "Reduced Knockback", "Weak", "", false },
        { ATTRIBUTE_LIGHT_RADIUS, 0.f, false, "Luminous", "Blinding", "", "Shadowy", "", "of the Shadows", false },
        { ATTRIBUTE_ARROW_NO_GRAVITY, 0.f, false, "Weightless Arrows", "Buoyant", "", "\"Weightless\" Arrows",
            "Buoyant", "", false },
        { ATTRIBUTE_PROTECTION, 3.f, false, "+3 defense", "", "of Protection", "-3 defense", "", "of Thin Skin",
            false },
        { ATTRIBUTE_ONE_DAMAGE, 0.f, false, "Reduced Physical Damage", "", "", "", "", "", false },
        { ATTRIBUTE_MAGE_HEIRLOOM, 0.f, true, "Faded Rune of Eleclance", "", "", "", "", "", false },
        { ATTRIBUTE_PRIMARY_END, 0.f, true, "Unknown Attribute", "unk_prefix", "", "", "", "", false },
        { NUM_ATTRIBUTE_TYPES, 0.f, false, "Unknown Attribute", "unk_prefix", "", "", "", "", false },
    };
    for (const Case& c : cases) {
        // make takes the value first and the type second, the reverse of the order in a row.
        ItemAttribute attribute = ItemAttribute::make(c.value, c.type);
        // make has already filled the texts; this call builds them again for the row's variant.
        attribute.setNameAndDescription(c.cursedVariant);
        // Reads like "85 3.000000" for strength 3. The variant is not part of it, so the two life
        // steal rows give the same label.
        const std::string where = std::to_string(c.type) + " " + std::to_string(c.value);
        EXPECT_EQ(attribute.description, c.description) << where;
        EXPECT_EQ(attribute.prefix, c.prefix) << where;
        EXPECT_EQ(attribute.suffix, c.suffix) << where;
        EXPECT_EQ(attribute.cursedDescription, c.cursedDescription) << where;
        EXPECT_EQ(attribute.cursedPrefix, c.cursedPrefix) << where;
        EXPECT_EQ(attribute.cursedSuffix, c.cursedSuffix) << where;
        EXPECT_EQ(attribute.hasCursedVariant, *c.cursedDescription != '\0') << where;
        EXPECT_EQ(attribute.negative, c.negative) << where;
    }
}

// Every text of every kind, for both signs, is an entry of the English catalogue (the coverage test of the
// catalogues then holds every language to it) and keeps its placeholder when translated.
class ItemAttributeCatalogueTest : public LocalesFolderTest { };

TEST_F(ItemAttributeCatalogueTest, EveryTextIsCataloguedAndTranslated)
{
    std::set<std::string> english;
    // Entries with a context are left out, because the texts are looked up by their id alone.
    for (const PoEntry& entry : readPoEntries(fs::path(TARNVEL_SOURCE_DIR) / "data/locales/en.po"))
        if (entry.context.empty())
            english.insert(entry.id);
    // The end value is included on purpose: its fallback text, "Unknown Attribute", has to be in
    // the catalogue too.
    for (std::int32_t type = 0; type <= NUM_ATTRIBUTE_TYPES; ++type) {
        // One value for each sign is enough to reach both wordings, such as "of Strength" and "of
        // Weakening".
        for (float value : { 1.f, -1.f }) {
            const ItemAttributeTexts texts = itemAttributeTexts(type, value);
            // These are the raw texts with the placeholder still in them, which is the form the
            // catalogue holds. A null pointer means that the kind has no such text, and it must be
            // skipped before a std::string is made from it.
            for (const char* text :
                { texts.description, texts.namePart, texts.cursedDescription, texts.cursedNamePart })
                if (text != nullptr) {
                    EXPECT_TRUE(english.count(text)) << type << ": \"" << text << "\"";
                }
        }
    }
    // The language has to be in place before make, which fills in the texts. Without it the checks
    // below would only see English, so a failure ends the test here.
    ASSERT_TRUE(installLanguage("de"));
    ItemAttribute strength = ItemAttribute::make(7.f, ATTRIBUTE_STR);
    // Compared only with the English, so that rewording the translation does not break the test.
    EXPECT_NE(strength.description, "+7 strength");
    // The 7 shows that the placeholder survived translation and was filled with the value.
    EXPECT_NE(strength.description.find('7'), std::string::npos) << strength.description;
    EXPECT_NE(strength.suffix, "of Strength");
}

} // namespace
