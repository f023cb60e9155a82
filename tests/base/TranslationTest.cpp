#include "base/Translation.h"
#include "base/Language.h"
#include "input/Config.h"
#include "support/LocalesFolderTest.h"
#include "support/TempFolderTest.h"

#include <locale>
#include <string>

namespace {

// The catalogues are looked up below "./locales/": each test gets a copy of the run folder's.
class TranslationTest : public LocalesFolderTest { };

const char* const WATCHDOG_TITLE = "Tarnvel Unresponsive";

TEST_F(TranslationTest, GermanCatalogueTranslatesAndFillsPlaceholders)
{
    Config config;
    config.setLanguage(1);
    EXPECT_EQ(translate(WATCHDOG_TITLE), "Tarnvel reagiert nicht");
    EXPECT_EQ(translate("Tarnvel is taking a while to respond...\nStop the application early?\n"
                        "(You'll be given the option to send a crash report!)"),
        "Tarnvel braucht eine Weile, um zu reagieren...\nDie Anwendung vorzeitig beenden?\n"
        "(Du kannst danach einen Absturzbericht senden!)");
    EXPECT_EQ(translateFormat("{1} port: {2}", { "192.168.0.7", "27015" }), "192.168.0.7 Port: 27015");
    // A text the catalogue does not hold comes back as written.
    EXPECT_EQ(translate("Not in any catalogue"), "Not in any catalogue");

    config.setLanguage(0);
    EXPECT_EQ(translate(WATCHDOG_TITLE), WATCHDOG_TITLE);
}

TEST_F(TranslationTest, EveryLanguageHasItsCatalogue)
{
    for (int32_t index = 1; index < LANGUAGE_COUNT; ++index) {
        Config config;
        config.setLanguage(index);
        EXPECT_NE(translate(WATCHDOG_TITLE), WATCHDOG_TITLE) << getLanguageCode(index);
    }
}

TEST_F(TranslationTest, FormattingWithoutAnInstalledLanguage)
{
    EXPECT_EQ(translate(WATCHDOG_TITLE), WATCHDOG_TITLE);
    EXPECT_EQ(formatText("{2} before {1}, {1} again", { "a", "b" }), "b before a, a again");
    EXPECT_EQ(formatText("no placeholders", {}), "no placeholders");
    // Untranslated, a singular/plural pair picks by the English rule.
    EXPECT_EQ(translatePluralInContext("Gamepad Binds", "Axis {1}-", "Axis {1}+", 1), "Axis {1}-");
    EXPECT_EQ(translatePluralInContext("Gamepad Binds", "Axis {1}-", "Axis {1}+", 2), "Axis {1}+");
}

// Writing into a kept string gives what the returning calls give, in every language and without one, and uses the
// string's own memory when it is long enough.
TEST_F(TranslationTest, WritingIntoAStringGivesTheSameTexts)
{
    const char* const texts[] = { WATCHDOG_TITLE, "Not in any catalogue", "", "Z\xC3\xBCrich is not in any catalogue" };
    for (int32_t index = -1; index < LANGUAGE_COUNT; ++index) {
        Config config;
        if (index < 0)
            std::locale::global(std::locale::classic()); // no catalogue at all: only ASCII comes back
        else
            config.setLanguage(index);
        std::string into(200, 'x');
        const char* const memory = into.data();
        for (const char* text : texts) {
            translateInto(into, text);
            EXPECT_EQ(into, translate(text)) << index << " " << text;
        }
        for (int count : { 0, 1, 2, 5 }) {
            translatePluralInto(into, "Arrow", "Arrows", count);
            EXPECT_EQ(into, translatePlural("Arrow", "Arrows", count)) << index << " " << count;
            translatePluralInto(into, "Arrow", "", count);
            EXPECT_EQ(into, translatePlural("Arrow", "", count)) << index << " " << count;
        }
        EXPECT_EQ(into.data(), memory) << index;
    }
}

TEST(LanguageCodeTest, CodesByIndex)
{
    const char* const codes[] = { "en", "de", "fr", "es", "ja", "ko", "zh", "ru", "pt", "pl", "tr", "th", "it", "cs" };
    for (int32_t i = 0; i < LANGUAGE_COUNT; ++i) {
        EXPECT_EQ(getLanguageCode(i), codes[i]);
        EXPECT_EQ(getLanguageIndex(codes[i]), i);
    }
    EXPECT_EQ(getLanguageCode(14), "");
    EXPECT_EQ(getLanguageCode(-1), "");
    EXPECT_EQ(getLanguageIndex("EN"), -1);
    EXPECT_EQ(getLanguageIndex(""), -1);
}

} // namespace
