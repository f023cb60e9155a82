/*
 * Checks translated texts against fixed German strings, against Boost.Locale itself for every
 * language index, and without any language. Config::setLanguage selects the language for later
 * translate calls, which take no language argument, so it has to run before them. The English text
 * serves both as lookup key and as fallback. The mapping between language indices and codes is
 * checked separately.
 */
#include "base/Translation.h"
#include "base/Language.h"
#include "input/Config.h"
#include "support/LocalesFolderTest.h"
#include "support/TempFolderTest.h"

#include <boost/locale/message.hpp>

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
    // The template is the key, so it is translated before the values go in; the filled text would
    // match no entry.
    EXPECT_EQ(translateFormat("{1} port: {2}", { "192.168.0.7", "27015" }), "192.168.0.7 Port: 27015");
    // A text the catalogue does not hold comes back as written.
    EXPECT_EQ(translate("Not in any catalogue"), "Not in any catalogue");

    // The language can change within the process. Index 0 is English, where the key is its own
    // translation.
    config.setLanguage(0);
    EXPECT_EQ(translate(WATCHDOG_TITLE), WATCHDOG_TITLE);
}

TEST_F(TranslationTest, EveryLanguageHasItsCatalogue)
{
    // Starts at 1 because index 0 returns the title unchanged and would fail the inequality.
    for (int32_t index = 1; index < LANGUAGE_COUNT; ++index) {
        Config config;
        config.setLanguage(index);
        EXPECT_NE(translate(WATCHDOG_TITLE), WATCHDOG_TITLE) << getLanguageCode(index);
    }
}

TEST_F(TranslationTest, FormattingWithoutAnInstalledLanguage)
{
    EXPECT_EQ(translate(WATCHDOG_TITLE), WATCHDOG_TITLE);
    // Placeholder numbers are 1-based and name the argument, so a text may use {2} first and {1}
    // twice.
    EXPECT_EQ(formatText("{2} before {1}, {1} again", { "a", "b" }), "b before a, a again");
    EXPECT_EQ(formatText("no placeholders", {}), "no placeholders");
    // Untranslated, a singular/plural pair picks by the English rule.
    EXPECT_EQ(translatePluralInContext("Gamepad Binds", "Axis {1}-", "Axis {1}+", 1), "Axis {1}-");
    // Picking a form leaves {1} in the text; filling it is a separate step.
    EXPECT_EQ(translatePluralInContext("Gamepad Binds", "Axis {1}-", "Axis {1}+", 2), "Axis {1}+");
}

// The layer gives what Boost.Locale's own messages give, in every language and without one (only ASCII comes back
// then); writing into a kept string gives the same and uses the string's own memory when it is long enough.
TEST_F(TranslationTest, TextsAreBoostLocalesMessagesAndCanBeWrittenIntoAString)
{
    namespace bl = boost::locale;
    const std::string texts[] = { WATCHDOG_TITLE, "Not in any catalogue", "", "Z\xC3\xBCrich is not in any catalogue" };
    const std::string contexts[] = { "", "Gamepad Binds", "3-7 Damage" };
    for (int32_t index = -1; index < LANGUAGE_COUNT; ++index) {
        Config config;
        if (index < 0)
            std::locale::global(std::locale::classic());
        else
            config.setLanguage(index);
        // 200 characters leave room for these texts, so no write should reallocate; the pointer
        // compared at the end of the pass shows that. The 'x' filler and the reuse for each text
        // would expose a write that appends or leaves an old tail.
        std::string into(200, 'x');
        const char* const memory = into.data();
        for (const std::string& text : texts) {
            const std::string boost = bl::translate(text).str();
            EXPECT_EQ(translate(text), boost) << index << " " << text;
            translateInto(into, text.c_str());
            EXPECT_EQ(into, boost) << index << " " << text;
        }
        EXPECT_EQ(translateInContext("3-7 Damage", "{1}-{2} Damage"),
            bl::translate(std::string("3-7 Damage"), std::string("{1}-{2} Damage")).str())
            << index;
        for (const std::string& context : contexts) {
            // These counts separate plural rules: in Russian 1 and 21 share a form, 2 takes
            // another, 0 and 5 a third.
            for (int count : { 0, 1, 2, 5, 21 }) {
                for (const std::string& plural : { std::string("Arrows"), std::string() }) {
                    const std::string boost = context.empty()
                        ? bl::translate(std::string("Arrow"), plural, count).str()
                        : bl::translate(context, std::string("Arrow"), plural, count).str();
                    EXPECT_EQ(translatePluralInContext(context, "Arrow", plural, count), boost)
                        << index << " " << context << " " << count;
                    // translatePlural and translatePluralInto take no context, so they are
                    // compared only with Boost's result without one.
                    if (!context.empty())
                        continue;
                    EXPECT_EQ(translatePlural("Arrow", plural, count), boost) << index << " " << count;
                    translatePluralInto(into, "Arrow", plural.c_str(), count);
                    EXPECT_EQ(into, boost) << index << " " << count;
                }
                EXPECT_EQ(translatePluralInContext("Gamepad Binds", "Axis {1}-", "Axis {1}+", count),
                    bl::translate(
                        std::string("Gamepad Binds"), std::string("Axis {1}-"), std::string("Axis {1}+"), count)
                        .str())
                    << index << " " << count;
            }
        }
        EXPECT_EQ(into.data(), memory) << index;
    }
}

TEST(LanguageCodeTest, CodesByIndex)
{
    const char* const codes[] = { "en", "de", "fr", "es", "ja", "ko", "zh", "ru", "pt", "pl", "tr", "th", "it", "cs" };
    // The position in codes is the index that setLanguage takes, 1 being German. The list needs an
    // entry for every index below LANGUAGE_COUNT, or the loop reads past its end.
    for (int32_t i = 0; i < LANGUAGE_COUNT; ++i) {
        EXPECT_EQ(getLanguageCode(i), codes[i]);
        EXPECT_EQ(getLanguageIndex(codes[i]), i);
    }
    EXPECT_EQ(getLanguageCode(14), "");
    EXPECT_EQ(getLanguageCode(-1), "");
    // Codes match by exact case, and -1 reports that there is no such language.
    EXPECT_EQ(getLanguageIndex("EN"), -1);
    EXPECT_EQ(getLanguageIndex(""), -1);
}

} // namespace
