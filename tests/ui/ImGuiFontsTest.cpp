// ImGui's windows in the player's language, on a headless ImGui context (the atlas's pixels are built without a
// renderer): labels keep their widget's identity in every language, and the atlas built for a language has a
// glyph for every character its catalogue shows.
#include "ui/ImGuiFonts.h"
#include "base/Language.h"
#include "base/Translation.h"
#include "support/LocalesFolderTest.h"
#include "support/PoCatalogue.h"
#include "ui/ImGuiText.h"

#include <imgui.h>

#include <SFML/System/String.hpp>

#include <set>

namespace {

namespace fs = std::filesystem;

class ImGuiFontsTest : public LocalesFolderTest {
protected:
    void SetUp() override
    {
        LocalesFolderTest::SetUp();
        ImGui::CreateContext();
        ImGui::GetIO().IniFilename = nullptr;
        ImGui::GetIO().DisplaySize = ImVec2(640.0f, 360.0f);
    }
    void TearDown() override
    {
        ImGui::DestroyContext();
        LocalesFolderTest::TearDown();
    }
    // The ids the labels get in a window, with the language's catalogue installed; the shown texts beside them.
    std::vector<ImGuiID> idsIn(
        const std::string& code, const std::vector<std::string>& labels, std::vector<std::string>& shown)
    {
        EXPECT_TRUE(installLanguage(code));
        ImGuiFonts::buildAtlas(code, TARNVEL_RUN_DIR);
        ImGui::NewFrame();
        ImGui::Begin(translateLabel("Options").c_str());
        std::vector<ImGuiID> ids;
        for (const std::string& label : labels) {
            const std::string translated = translateLabel(label);
            ids.push_back(ImGui::GetID(translated.c_str()));
            shown.push_back(shownPart(translated));
        }
        ImGui::End();
        ImGui::EndFrame();
        return ids;
    }
};

TEST_F(ImGuiFontsTest, LabelsKeepTheirIdsAcrossLanguages)
{
    const std::vector<std::string> labels = { "New Game", "Options##first", "Options##second", "Exit Game###exit" };
    std::vector<std::string> english;
    std::vector<std::string> german;
    const std::vector<ImGuiID> englishIds = idsIn("en", labels, english);
    const std::vector<ImGuiID> germanIds = idsIn("de", labels, german);
    // Every widget keeps its identity (its id is seeded by its window's, which keeps its own); what they show is
    // the language's.
    EXPECT_EQ(englishIds, germanIds);
    EXPECT_EQ(english, (std::vector<std::string> { "New Game", "Options", "Options", "Exit Game" }));
    for (size_t i = 0; i < labels.size(); ++i)
        EXPECT_NE(german[i], english[i]) << labels[i];
    // Widgets of the same text are still told apart by their suffix.
    EXPECT_NE(englishIds[1], englishIds[2]);
}

// The characters a language's catalogue shows (for English its texts themselves) that ImGui can hold (its
// characters are 16 bits wide).
std::set<ImWchar> catalogueCharacters(const std::string& code)
{
    std::set<ImWchar> characters;
    for (const PoEntry& entry : readPoEntries(fs::path(TARNVEL_SOURCE_DIR) / "data/locales" / (code + ".po"))) {
        std::vector<std::string> texts = entry.texts;
        if (code == "en")
            texts = { entry.id, entry.plural };
        for (const std::string& text : texts)
            for (sf::Uint32 c : sf::String::fromUtf8(text.begin(), text.end()))
                if (c >= 0x20 && c <= 0xFFFF)
                    characters.insert(static_cast<ImWchar>(c));
    }
    return characters;
}

std::string missingGlyphs(const std::set<ImWchar>& characters)
{
    const ImFont* font = ImGui::GetIO().Fonts->Fonts[0];
    std::string missing;
    for (ImWchar c : characters) {
        if (font->FindGlyphNoFallback(c) == nullptr) {
            const auto bytes = sf::String(static_cast<sf::Uint32>(c)).toUtf8();
            missing += std::string(bytes.begin(), bytes.end()) + " ";
        }
    }
    return missing;
}

// The game switches from one language to the next: after each switch the atlas draws the new language's texts,
// Japanese and Thai included, from the game's font; English, all ASCII, keeps ImGui's own font.
TEST_F(ImGuiFontsTest, TheAtlasHoldsTheGlyphsOfTheLanguageSwitchedTo)
{
    for (const std::string code : { "en", "ja", "th", "de", "ko", "ru", "zh", "en" }) {
        const ImGuiFonts::AtlasFigures figures = ImGuiFonts::buildAtlas(code, TARNVEL_RUN_DIR);
        EXPECT_EQ(figures.gameFont, code != "en") << code;
        ASSERT_EQ(ImGui::GetIO().Fonts->Fonts.Size, 1) << code;
        EXPECT_EQ(missingGlyphs(catalogueCharacters(code)), "") << code;
        // A language keeps its glyphs to what it shows: the atlas stays small.
        EXPECT_LE(figures.width * figures.height, 1024 * 1024) << code;
        // The atlas's pixels are built: ImGui can start a frame with them.
        EXPECT_TRUE(ImGui::GetIO().Fonts->IsBuilt()) << code;
    }
}

TEST_F(ImGuiFontsTest, WithoutTheFontFileImGuiKeepsItsBuiltInFont)
{
    const ImGuiFonts::AtlasFigures figures = ImGuiFonts::buildAtlas("ja", folder.string());
    EXPECT_FALSE(figures.gameFont);
    ASSERT_EQ(ImGui::GetIO().Fonts->Fonts.Size, 1);
    EXPECT_NE(ImGui::GetIO().Fonts->Fonts[0]->FindGlyphNoFallback('A'), nullptr);
    EXPECT_TRUE(logContains("ImGui's windows use the built-in font"));
}

TEST_F(ImGuiFontsTest, EnglishNeedsNoFontFile)
{
    const ImGuiFonts::AtlasFigures figures = ImGuiFonts::buildAtlas("en", folder.string());
    EXPECT_FALSE(figures.gameFont);
    EXPECT_NE(ImGui::GetIO().Fonts->Fonts[0]->FindGlyphNoFallback(0x00FC), nullptr); // the u of "Jürgen"
    EXPECT_FALSE(logContains("ImGui's windows use the built-in font"));
}

} // namespace
