// The message catalogues against the code: every English text the code hands to the translation layer has
// its entry in the English catalogue, every language holds the same entries and translates each of them with
// the placeholders of its English text, and the gamepad axis texts keep their sign in every language.
#include "base/Language.h"
#include "base/Translation.h"
#include "character/CharacterBackground.h"
#include "combat/Skill.h"
#include "input/Input.h"
#include "items/ItemGenerator.h"
#include "items/ItemKindTable.h"
#include "support/PoCatalogue.h"
#include "support/LocalesFolderTest.h"
#include "support/TempFolderTest.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <locale>
#include <set>
#include <sstream>

namespace {

namespace fs = std::filesystem;

const fs::path SOURCE_DIR = TARNVEL_SOURCE_DIR;

std::string readWhole(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The key of a catalogue entry: the context and the text, joined as gettext joins them.
std::string entryKey(const std::string& context, const std::string& text)
{
    return context.empty() ? text : context + '\x04' + text;
}

// The keys of a .po file's entries (a plural entry gives its singular and its plural text), without the header.
std::set<std::string> catalogueKeys(const fs::path& path)
{
    std::set<std::string> keys;
    for (const PoEntry& entry : readPoEntries(path)) {
        keys.insert(entryKey(entry.context, entry.id));
        if (!entry.plural.empty())
            keys.insert(entryKey(entry.context, entry.plural));
    }
    return keys;
}

// A C++ source as tokens: identifiers (and numbers), string literals (decoded, adjacent ones joined) and single
// punctuation characters. Comments and character literals are dropped.
struct Token {
    enum Kind { WORD, STRING, PUNCT } kind;
    std::string text;
};

std::vector<Token> tokenise(const std::string& source)
{
    std::vector<Token> tokens;
    size_t pos = 0;
    auto isWord = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
    auto addString = [&](std::string value) {
        if (!tokens.empty() && tokens.back().kind == Token::STRING)
            tokens.back().text += value;
        else
            tokens.push_back({ Token::STRING, std::move(value) });
    };
    while (pos < source.size()) {
        const char c = source[pos];
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++pos;
        } else if (source.compare(pos, 2, "//") == 0) {
            pos = source.find('\n', pos);
        } else if (source.compare(pos, 2, "/*") == 0) {
            const size_t end = source.find("*/", pos + 2);
            pos = end == std::string::npos ? std::string::npos : end + 2;
        } else if (c == '"') {
            addString(readQuoted(source, pos));
        } else if (c == '\'') {
            ++pos;
            while (pos < source.size() && source[pos] != '\'')
                pos += source[pos] == '\\' ? 2 : 1;
            ++pos;
        } else if (isWord(c)) {
            const size_t start = pos;
            while (pos < source.size() && isWord(source[pos]))
                ++pos;
            const std::string word = source.substr(start, pos - start);
            if (word == "R" && pos < source.size() && source[pos] == '"') {
                // Raw string: R"delimiter( ... )delimiter"
                const size_t open = source.find('(', pos);
                const std::string close = ")" + source.substr(pos + 1, open - pos - 1) + "\"";
                const size_t end = source.find(close, open);
                addString(source.substr(open + 1, end - open - 1));
                pos = end == std::string::npos ? std::string::npos : end + close.size();
            } else {
                tokens.push_back({ Token::WORD, word });
            }
        } else {
            tokens.push_back({ Token::PUNCT, std::string(1, c) });
            ++pos;
        }
    }
    return tokens;
}

// The translation calls and whether their first string literal is a context. translateLabel (ImGui's labels)
// translates the part of its literal before "##"; translatable marks a text translated later.
const std::vector<std::pair<std::string, bool>> TRANSLATION_CALLS
    = { { "translate", false }, { "translateFormat", false }, { "translatePlural", false },
          { "translateInContext", true }, { "translatePluralInContext", true }, { "translateLabel", false },
          { "translatable", false }, { "translateInto", false }, { "translatePluralInto", false } };

struct Use {
    std::string key;
    std::string where;
};

// The catalogue keys of the string literals inside the argument lists of translation calls in one source.
std::vector<Use> literalUses(const fs::path& path)
{
    std::vector<Use> uses;
    const std::vector<Token> tokens = tokenise(readWhole(path));
    for (size_t i = 0; i + 1 < tokens.size(); ++i) {
        if (tokens[i].kind != Token::WORD || tokens[i + 1].kind != Token::PUNCT || tokens[i + 1].text != "(")
            continue;
        const auto call = std::find_if(TRANSLATION_CALLS.begin(), TRANSLATION_CALLS.end(),
            [&](const auto& entry) { return entry.first == tokens[i].text; });
        if (call == TRANSLATION_CALLS.end())
            continue;
        std::vector<std::string> literals;
        int depth = 0;
        for (size_t j = i + 1; j < tokens.size(); ++j) {
            if (tokens[j].text == "(" && tokens[j].kind == Token::PUNCT)
                ++depth;
            else if (tokens[j].text == ")" && tokens[j].kind == Token::PUNCT && --depth == 0)
                break;
            else if (tokens[j].kind == Token::STRING)
                literals.push_back(tokens[j].text);
        }
        const bool withContext = call->second;
        if (withContext && literals.empty())
            continue;
        const std::string context = withContext ? literals.front() : "";
        const bool label = call->first == "translateLabel";
        for (size_t k = withContext ? 1 : 0; k < literals.size(); ++k) {
            const std::string text = label ? literals[k].substr(0, literals[k].find("##")) : literals[k];
            uses.push_back({ entryKey(context, text), path.lexically_relative(SOURCE_DIR).string() });
        }
    }
    return uses;
}

std::string shown(const std::string& key)
{
    std::string text;
    for (char c : key)
        text += c == '\x04' ? std::string(" | ") : c == '\n' ? std::string("\\n") : std::string(1, c);
    return text;
}

const std::set<std::string>& englishKeys()
{
    static const std::set<std::string> keys = catalogueKeys(SOURCE_DIR / "data/locales/en.po");
    return keys;
}

TEST(CatalogueCoverageTest, LiteralsPassedToTheTranslationLayerAreCatalogued)
{
    std::vector<Use> uses;
    for (const auto& entry : fs::recursive_directory_iterator(SOURCE_DIR / "src")) {
        const std::string extension = entry.path().extension().string();
        if (entry.is_regular_file() && (extension == ".cpp" || extension == ".h")) {
            const std::vector<Use> found = literalUses(entry.path());
            uses.insert(uses.end(), found.begin(), found.end());
        }
    }
    // The scanner sees the calls at all: both forms, with and without a context.
    const auto seen = [&](const std::string& key) {
        return std::any_of(uses.begin(), uses.end(), [&](const Use& use) { return use.key == key; });
    };
    EXPECT_TRUE(seen("Tarnvel Error"));
    EXPECT_TRUE(seen(entryKey("Gamepad Binds", "Axis {1}+")));
    // The item tooltip's texts and name orders are written at their translation calls, so this test covers them.
    EXPECT_TRUE(seen(entryKey("item name order 1(base item name) 2(suffix)", "{1} {2}")));
    EXPECT_TRUE(seen("Vorpal Attack Speed"));
    // ImGui's labels (the text before the widget's suffix) and the texts marked where they are kept.
    EXPECT_TRUE(seen("(F3) Save Room"));
    EXPECT_TRUE(seen("Room {1} needs an entrance!"));
    for (const Use& use : uses)
        EXPECT_TRUE(englishKeys().count(use.key)) << "\"" << shown(use.key) << "\" (" << use.where << ")";
}

// Texts held in tables and passed through the translation layer at run time: with no language installed the
// layer gives them back as written, so what the code returns is the English text.
TEST(CatalogueCoverageTest, TableTextsPassedToTheTranslationLayerAreCatalogued)
{
    std::locale::global(std::locale::classic());
    for (int action = 0; action < ACTION_COUNT; ++action)
        EXPECT_TRUE(englishKeys().count(Input::getActionDisplayName(action))) << action;
    for (int button = 0; button < 10; ++button) {
        InputBind bind;
        bind.button = button;
        EXPECT_TRUE(englishKeys().count(Input::getGamepadBindName(bind))) << "button " << button;
    }
    for (int axis : { 0, 1, 3, 4 }) {
        for (bool positive : { false, true }) {
            InputBind bind;
            bind.isAxis = true;
            bind.axis = axis;
            bind.axisPositive = positive;
            EXPECT_TRUE(englishKeys().count(Input::getGamepadBindName(bind))) << "axis " << axis << positive;
        }
    }
}

// The item kinds hand their names, descriptions and use texts to the translation layer from the kind table:
// each one the layer sees (a kind may keep its English name or description) has its entry.
TEST(CatalogueCoverageTest, ItemKindTextsAreCatalogued)
{
    int kinds = 0;
    for (std::int32_t type = 0; type < ItemKindTable::ITEM_TYPE_COUNT; ++type) {
        const ItemKindTable::Kind* kind = ItemKindTable::find(type);
        if (kind == nullptr)
            continue;
        ++kinds;
        const std::string named = "kind " + std::to_string(type) + " (" + kind->name + ")";
        if (kind->nameTranslated) {
            EXPECT_TRUE(englishKeys().count(kind->name)) << named << ": name";
            if (kind->pluralName != nullptr) {
                EXPECT_TRUE(englishKeys().count(kind->pluralName)) << named << ": plural name \"" << kind->pluralName << "\"";
            }
        }
        if (kind->descriptionTranslated && kind->description[0] != '\0') {
            EXPECT_TRUE(englishKeys().count(kind->description))
                << named << ": description \"" << shown(kind->description) << "\"";
        }
        if (kind->useText != nullptr && kind->useText[0] != '\0') {
            EXPECT_TRUE(englishKeys().count(kind->useText)) << named << ": use text \"" << shown(kind->useText) << "\"";
        }
    }
    EXPECT_EQ(kinds, ItemKindTable::ITEM_TYPE_COUNT - 26);
}

// The skill kinds hand their descriptions to the translation layer from the kind table (their names are
// literals, which the test above finds): every kind's description has its entry.
TEST(CatalogueCoverageTest, SkillDescriptionsAreCatalogued)
{
    for (int type = 0; type < Skill::KIND_COUNT; ++type) {
        if (type == 16)
            continue; // no kind
        const Skill skill(static_cast<SkillType>(type));
        EXPECT_TRUE(englishKeys().count(skill.description)) << "skill " << type << ": \"" << skill.description << "\"";
    }
}

// The looks of unidentified potions and scrolls are handed to the translation layer from the generator's tables
// when a run's generator is built: all 32 bottles and 12 scrolls with their descriptions have their entries.
TEST(CatalogueCoverageTest, PotionAndScrollLooksAreCatalogued)
{
    std::locale::global(std::locale::classic());
    const ItemGenerator generator(1);
    ASSERT_EQ(generator.potionAppearances.size(), 32u);
    ASSERT_EQ(generator.scrollAppearances.size(), 12u);
    for (const auto* looks : { &generator.potionAppearances, &generator.scrollAppearances }) {
        for (const ItemAppearance& look : *looks) {
            EXPECT_TRUE(englishKeys().count(look.name)) << look.name;
            EXPECT_TRUE(englishKeys().count(look.description)) << look.name << ": \"" << look.description << "\"";
        }
    }
}

// The backgrounds hand their names, story lines and lines to the translation layer from their table, under their
// context; only the Acolyte of Chaos's "+???" stays out of the catalogues.
TEST(CatalogueCoverageTest, BackgroundTextsAreCatalogued)
{
    std::locale::global(std::locale::classic());
    const auto catalogued = [](const std::string& text) {
        return englishKeys().count(entryKey(CharacterBackground::TEXT_CONTEXT, text)) != 0;
    };
    for (std::uint8_t type = 0; type < CharacterBackground::TYPE_COUNT; ++type) {
        const CharacterBackground background(type);
        SCOPED_TRACE(background.name);
        EXPECT_TRUE(catalogued(background.name));
        EXPECT_TRUE(catalogued(background.description)) << background.description;
        for (const auto* lines : { &background.pros, &background.cons })
            for (const std::string& line : *lines)
                EXPECT_TRUE(line == "+???" || catalogued(line)) << line;
    }
}

TEST(CatalogueCoverageTest, EveryLanguageHoldsTheEnglishEntries)
{
    for (int32_t index = 1; index < LANGUAGE_COUNT; ++index) {
        const std::string code = getLanguageCode(index);
        const std::set<std::string> keys = catalogueKeys(SOURCE_DIR / "data/locales" / (code + ".po"));
        for (const std::string& key : englishKeys())
            EXPECT_TRUE(keys.count(key)) << code << " lacks \"" << shown(key) << "\"";
        for (const std::string& key : keys)
            EXPECT_TRUE(englishKeys().count(key)) << code << " has the unknown \"" << shown(key) << "\"";
    }
}

// The placeholders ({1}, {2}, ...) a text fills in.
std::set<std::string> placeholders(const std::string& text)
{
    std::set<std::string> found;
    for (size_t open = text.find('{'); open != std::string::npos; open = text.find('{', open + 1)) {
        const size_t close = text.find('}', open);
        if (close != std::string::npos && close > open + 1
            && std::all_of(text.begin() + static_cast<std::ptrdiff_t>(open) + 1,
                text.begin() + static_cast<std::ptrdiff_t>(close),
                [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
            found.insert(text.substr(open, close - open + 1));
    }
    return found;
}

std::string joined(const std::set<std::string>& items)
{
    std::string text;
    for (const std::string& item : items)
        text += (text.empty() ? "" : " ") + item;
    return text;
}

// An empty translation shows the English text in the middle of another language: every entry of every
// language but English is translated, each plural form included.
TEST(CatalogueCoverageTest, EveryLanguageTranslatesEveryEntry)
{
    // The English catalogue keeps its texts empty: the reading does see an empty text.
    const std::vector<PoEntry> english = readPoEntries(SOURCE_DIR / "data/locales/en.po");
    ASSERT_FALSE(english.empty());
    EXPECT_TRUE(english.front().texts.size() == 1 && english.front().texts.front().empty());
    for (int32_t index = 1; index < LANGUAGE_COUNT; ++index) {
        const std::string code = getLanguageCode(index);
        for (const PoEntry& entry : readPoEntries(SOURCE_DIR / "data/locales" / (code + ".po"))) {
            EXPECT_FALSE(entry.texts.empty())
                << code << " has no translation of \"" << shown(entryKey(entry.context, entry.id)) << "\"";
            for (size_t form = 0; form < entry.texts.size(); ++form)
                EXPECT_FALSE(entry.texts[form].empty())
                    << code << " leaves \"" << shown(entryKey(entry.context, entry.id)) << "\" untranslated"
                    << (entry.plural.empty() ? "" : " (plural form " + std::to_string(form) + ")");
        }
    }
}

// formatText fills the placeholders by number: a translation that drops one loses a value, one that adds one
// shows it raw. An empty text (reported above) is left to that test.
TEST(CatalogueCoverageTest, TranslationsKeepThePlaceholdersOfTheirEnglishText)
{
    for (int32_t index = 1; index < LANGUAGE_COUNT; ++index) {
        const std::string code = getLanguageCode(index);
        for (const PoEntry& entry : readPoEntries(SOURCE_DIR / "data/locales" / (code + ".po"))) {
            std::set<std::string> expected = placeholders(entry.id);
            const std::set<std::string> plural = placeholders(entry.plural);
            expected.insert(plural.begin(), plural.end());
            for (const std::string& text : entry.texts) {
                if (text.empty())
                    continue;
                EXPECT_EQ(joined(placeholders(text)), joined(expected))
                    << code << ": \"" << shown(text) << "\" translates \"" << shown(entryKey(entry.context, entry.id))
                    << "\"";
            }
        }
    }
}

class CatalogueLanguageTest : public LocalesFolderTest { };

// The two axis texts keep their sign in every language.
TEST_F(CatalogueLanguageTest, GamepadAxisTextsKeepTheirSignInEveryLanguage)
{
    for (int32_t index = 0; index < LANGUAGE_COUNT; ++index) {
        const std::string code = getLanguageCode(index);
        ASSERT_TRUE(installLanguage(code)) << code;
        const std::string negative = formatText(translateInContext("Gamepad Binds", "Axis {1}-"), { "3" });
        const std::string positive = formatText(translateInContext("Gamepad Binds", "Axis {1}+"), { "3" });
        EXPECT_TRUE(negative.size() > 2 && negative.substr(negative.size() - 2) == "3-") << code << ": " << negative;
        EXPECT_TRUE(positive.size() > 2 && positive.substr(positive.size() - 2) == "3+") << code << ": " << positive;
    }
}

// The item generator's name words are taken in the language of the moment it is built: in every other language
// they read differently from the English ones.
TEST_F(CatalogueLanguageTest, ItemNameWordsFollowTheLanguageTheGeneratorIsBuiltIn)
{
    ASSERT_TRUE(installLanguage("en"));
    const ItemGenerator english(1);
    for (int32_t index = 1; index < LANGUAGE_COUNT; ++index) {
        const std::string code = getLanguageCode(index);
        ASSERT_TRUE(installLanguage(code)) << code;
        const ItemGenerator local(1);
        EXPECT_NE(local.goodPrefixes, english.goodPrefixes) << code;
        EXPECT_NE(local.badPrefixes, english.badPrefixes) << code;
        EXPECT_NE(local.artifactOwners, english.artifactOwners) << code;
        EXPECT_NE(local.artifactAdjectives, english.artifactAdjectives) << code;
        EXPECT_NE(local.artifactNouns, english.artifactNouns) << code;
        EXPECT_EQ(local.artifactNouns.size(), english.artifactNouns.size()) << code;
    }
}

} // namespace
