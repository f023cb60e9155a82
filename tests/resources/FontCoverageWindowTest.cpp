// The vector fonts the build puts into the run folder against the message catalogues: every character a
// language shows has a glyph in the fonts it is drawn with, English measures as in plain DejaVu Sans, and
// Thai marks, drawn glyph by glyph, sit over or under the consonant before them. Glyphs go through the
// graphics context (the font's glyph pages are textures), hence a window test.
#include "resources/ResourceManagerFixture.h"

#include "base/Language.h"
#include "support/PoCatalogue.h"

#include <SFML/Graphics/Font.hpp>
#include <SFML/Graphics/Text.hpp>

#include <set>
#include <utility>

namespace {

namespace fs = std::filesystem;

constexpr unsigned MENU_SIZE = 16; // the menus' character size
constexpr sf::Uint32 UNMAPPED = 0x10FFFD; // a private-use character no font of the game maps

std::string utf8(sf::Uint32 character)
{
    const auto bytes = sf::String(character).toUtf8();
    return std::string(bytes.begin(), bytes.end());
}

// The texts a catalogue shows: its translations, or for English the texts themselves.
std::vector<std::string> shownTexts(const std::string& code)
{
    std::vector<std::string> texts;
    for (const PoEntry& entry : readPoEntries(fs::path(TARNVEL_SOURCE_DIR) / "data/locales" / (code + ".po"))) {
        if (code == "en") {
            texts.push_back(entry.id);
            if (!entry.plural.empty())
                texts.push_back(entry.plural);
        } else {
            texts.insert(texts.end(), entry.texts.begin(), entry.texts.end());
        }
    }
    return texts;
}

// The characters the texts draw (line breaks and tabs are layout, not glyphs).
std::set<sf::Uint32> drawnCharacters(const std::vector<std::string>& texts)
{
    std::set<sf::Uint32> characters;
    for (const std::string& text : texts)
        for (sf::Uint32 c : sf::String::fromUtf8(text.begin(), text.end()))
            if (c >= 0x20)
                characters.insert(c);
    return characters;
}

// The characters of the set that the font draws with its .notdef glyph, FreeType's stand-in for a character
// a font lacks: the same advance, box and pixels as a character no font maps.
std::string lacking(const sf::Font& font, const std::set<sf::Uint32>& characters)
{
    const sf::Glyph& notdef = font.getGlyph(UNMAPPED, MENU_SIZE, false);
    std::vector<std::pair<sf::Uint32, const sf::Glyph*>> alike;
    for (sf::Uint32 c : characters) {
        const sf::Glyph& glyph = font.getGlyph(c, MENU_SIZE, false);
        if (glyph.advance == notdef.advance && glyph.bounds == notdef.bounds)
            alike.emplace_back(c, &glyph);
    }
    const sf::Image page = font.getTexture(MENU_SIZE).copyToImage();
    const auto pixels = [&page](const sf::IntRect& rect) {
        std::vector<sf::Uint32> values;
        for (int y = rect.top; y < rect.top + rect.height; ++y)
            for (int x = rect.left; x < rect.left + rect.width; ++x)
                values.push_back(page.getPixel(static_cast<unsigned>(x), static_cast<unsigned>(y)).toInteger());
        return values;
    };
    const std::vector<sf::Uint32> standIn = pixels(notdef.textureRect);
    std::string missing;
    for (const auto& [c, glyph] : alike)
        if (pixels(glyph->textureRect) == standIn)
            missing += utf8(c) + " ";
    return missing;
}

class FontCoverageWindowTest : public ResourceManagerFixture {
protected:
    // The run folder's fonts, loaded by the resource manager as the game loads them.
    void SetUp() override
    {
        ResourceManagerFixture::SetUp();
        fs::create_directories(folder / "gfx/font");
        for (const char* name : { "Tiny_04b.ttf", "NotoSansCJKkr-Regular.otf" })
            fs::copy_file(fs::path(TARNVEL_RUN_DIR) / "gfx/font" / name, folder / "gfx/font" / name);
        ResourceManager::initializeWithTasks(
            { task(ResourceTask::FONT, "Tiny_04b.ttf"), task(ResourceTask::FONT, "NotoSansCJKkr-Regular.otf", 1.0f) },
            false, false, false);
        publishConfig(false);
    }

    // The font the game draws a language's menus with.
    static sf::Font* defaultFontOf(Language language)
    {
        ResourceManager::setSettings({ false, language });
        return ResourceManager::getDefaultFont();
    }
};

// Menus draw in the language's default font; text boxes, player names and on-screen messages draw in the
// CJK font whatever the language.
TEST_F(FontCoverageWindowTest, EveryCharacterOfEveryCatalogueHasAGlyphInTheFontsItIsDrawnWith)
{
    sf::Font* cjk = ResourceManager::getCjkFont();
    ASSERT_NE(cjk, nullptr);
    ASSERT_NE(defaultFontOf(0), nullptr);
    for (Language language = 0; language < LANGUAGE_COUNT; ++language) {
        const std::string code = getLanguageCode(language);
        const std::set<sf::Uint32> characters = drawnCharacters(shownTexts(code));
        ASSERT_GT(characters.size(), 40u) << code; // the catalogue was read
        EXPECT_EQ(lacking(*defaultFontOf(language), characters), "") << code << ", default font";
        EXPECT_EQ(lacking(*cjk, characters), "") << code << ", CJK font";
    }
    // The check does see a character a font lacks.
    EXPECT_EQ(lacking(*defaultFontOf(0), { 'A', 0x0E01 }), utf8(0x0E01) + " ");
}

// The default font is DejaVu Sans with Hangul added; English text must keep every advance, box and kerning
// it had, at the menus' size with and without the menus' outline.
TEST_F(FontCoverageWindowTest, EnglishTextMeasuresAsInDejaVuSans)
{
    sf::Font dejaVu;
    ASSERT_TRUE(dejaVu.loadFromFile("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
    const sf::Font* tiny = defaultFontOf(0);
    ASSERT_NE(tiny, nullptr);
    EXPECT_EQ(tiny->getLineSpacing(MENU_SIZE), dejaVu.getLineSpacing(MENU_SIZE));
    for (float outline : { 0.0f, 2.0f }) {
        for (const std::string& text : shownTexts("en")) {
            const sf::String string = sf::String::fromUtf8(text.begin(), text.end());
            sf::Text ours(string, *tiny, MENU_SIZE);
            sf::Text theirs(string, dejaVu, MENU_SIZE);
            ours.setOutlineThickness(outline);
            theirs.setOutlineThickness(outline);
            EXPECT_EQ(ours.getLocalBounds(), theirs.getLocalBounds()) << text << ", outline " << outline;
            EXPECT_EQ(ours.findCharacterPos(string.getSize()), theirs.findCharacterPos(string.getSize())) << text;
        }
    }
}

// Without shaping every glyph is drawn at the pen, so a zero-advance mark has to reach back over the
// consonant drawn before it: above it for the vowels and tone marks on top, below its baseline for those
// underneath.
TEST_F(FontCoverageWindowTest, ThaiMarksSitOverOrUnderTheConsonantBeforeThem)
{
    constexpr unsigned size = 32;
    constexpr float slack = 2.0f; // the glyph boxes' padding and rounding
    const sf::Font* cjk = ResourceManager::getCjkFont();
    ASSERT_NE(cjk, nullptr);
    for (sf::Uint32 consonant : { 0x0E01u, 0x0E19u, 0x0E2Du }) { // ko kai, no nu, o ang
        const sf::Glyph base = cjk->getGlyph(consonant, size, false);
        ASSERT_GT(base.advance, 0.0f);
        const float baseTop = base.bounds.top;
        const float baseBottom = base.bounds.top + base.bounds.height;
        const std::pair<std::vector<sf::Uint32>, bool> marks[] = {
            { { 0x0E31, 0x0E34, 0x0E35, 0x0E36, 0x0E37, 0x0E47, 0x0E48, 0x0E49, 0x0E4A, 0x0E4B, 0x0E4C, 0x0E4D,
                  0x0E4E },
                true },
            { { 0x0E38, 0x0E39, 0x0E3A }, false },
        };
        for (const auto& [characters, above] : marks) {
            for (sf::Uint32 mark : characters) {
                const sf::Glyph glyph = cjk->getGlyph(mark, size, false);
                const std::string what = utf8(consonant) + utf8(mark);
                EXPECT_EQ(glyph.advance, 0.0f) << what;
                EXPECT_GT(glyph.bounds.width, 0.0f) << what;
                // Between the consonant's pen position (-advance) and the pen.
                EXPECT_GE(glyph.bounds.left, -base.advance - slack) << what;
                EXPECT_LE(glyph.bounds.left + glyph.bounds.width, slack) << what;
                if (above)
                    EXPECT_LE(glyph.bounds.top + glyph.bounds.height, baseTop + slack) << what;
                else
                    EXPECT_GE(glyph.bounds.top, baseBottom - slack) << what;
            }
        }
    }
}

} // namespace
