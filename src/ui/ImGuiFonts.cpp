#include "ui/ImGuiFonts.h"

#include "base/Log.h"

#include <imgui.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

// The ranges every language gets: ASCII and Latin-1, Latin Extended-A (Czech, Polish, Turkish), general
// punctuation (dashes, quotes, the ellipsis) and the replacement character ImGui draws for a missing glyph.
const ImWchar COMMON_RANGES[] = { 0x0020, 0x00FF, 0x0100, 0x017F, 0x2010, 0x205E, 0xFFFD, 0xFFFD, 0 };
// What a Korean player types before a syllable is composed: the compatibility jamo. The syllables themselves
// come from the catalogue; all 11172 of them would make an atlas many times larger and slower to build.
const ImWchar KOREAN_JAMO[] = { 0x3131, 0x318E, 0 };

// The ranges of the language's script that ImGui knows, beyond the catalogue's own characters.
const ImWchar* scriptRanges(ImFontAtlas& atlas, const std::string& code)
{
    if (code == "ru")
        return atlas.GetGlyphRangesCyrillic();
    if (code == "th")
        return atlas.GetGlyphRangesThai();
    if (code == "ja")
        return atlas.GetGlyphRangesJapanese();
    if (code == "zh")
        return atlas.GetGlyphRangesChineseSimplifiedCommon();
    if (code == "ko")
        return KOREAN_JAMO;
    return nullptr;
}

bool readFile(const std::filesystem::path& path, std::string& bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

std::uint32_t readWord(std::string_view bytes, std::size_t at, bool bigEndian)
{
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        const auto byte = static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + i]));
        value |= bigEndian ? byte << (8 * (3 - i)) : byte << (8 * i);
    }
    return value;
}

// The glyph ranges live as long as the atlas that was built from them.
ImVector<ImWchar> glyphRanges;

} // namespace

namespace ImGuiFonts {

bool usesBuiltInFont(const std::string& languageCode)
{
    return languageCode == "en" || languageCode.empty();
}

std::string fontFileFor(const std::string& languageCode)
{
    return languageCode == "en" || languageCode == "ko" || languageCode.empty() ? "Tiny_04b.ttf"
                                                                                : "NotoSansCJKkr-Regular.otf";
}

bool readCatalogueTranslations(std::string_view bytes, std::vector<std::string_view>& translations)
{
    constexpr std::uint32_t MAGIC = 0x950412de;
    constexpr std::size_t HEADER = 20;
    if (bytes.size() < HEADER)
        return false;
    bool bigEndian = false;
    if (readWord(bytes, 0, false) != MAGIC) {
        if (readWord(bytes, 0, true) != MAGIC)
            return false;
        bigEndian = true;
    }
    const std::uint64_t count = readWord(bytes, 8, bigEndian);
    const std::uint64_t table = readWord(bytes, 16, bigEndian);
    // Each entry of the translation table is a length and an offset.
    if (table > bytes.size() || count > (bytes.size() - table) / 8)
        return false;
    std::vector<std::string_view> found;
    found.reserve(static_cast<std::size_t>(count));
    for (std::uint64_t i = 0; i < count; ++i) {
        const auto at = static_cast<std::size_t>(table + 8 * i);
        const std::uint64_t length = readWord(bytes, at, bigEndian);
        const std::uint64_t offset = readWord(bytes, at + 4, bigEndian);
        if (offset > bytes.size() || length > bytes.size() - offset)
            return false;
        std::string_view text = bytes.substr(static_cast<std::size_t>(offset), static_cast<std::size_t>(length));
        // Plural forms follow each other, apart by a zero byte.
        for (std::size_t end = text.find('\0'); end != std::string_view::npos; end = text.find('\0')) {
            found.push_back(text.substr(0, end));
            text.remove_prefix(end + 1);
        }
        found.push_back(text);
    }
    translations.insert(translations.end(), found.begin(), found.end());
    return true;
}

AtlasFigures buildAtlas(const std::string& languageCode, const std::string& runFolder)
{
    const auto start = std::chrono::steady_clock::now();
    ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
    atlas.Clear();
    AtlasFigures figures;

    const std::filesystem::path folder(runFolder);
    const std::filesystem::path fontPath = folder / "gfx/font" / fontFileFor(languageCode);
    std::error_code error;
    if (usesBuiltInFont(languageCode)) {
        atlas.AddFontDefault();
    } else if (std::filesystem::is_regular_file(fontPath, error)) {
        ImFontGlyphRangesBuilder builder;
        builder.AddRanges(COMMON_RANGES);
        if (const ImWchar* script = scriptRanges(atlas, languageCode))
            builder.AddRanges(script);
        std::string catalogue;
        const std::filesystem::path cataloguePath
            = folder / "locales" / languageCode / "LC_MESSAGES" / (languageCode + ".mo");
        std::vector<std::string_view> texts;
        if (languageCode != "en" && readFile(cataloguePath, catalogue)
            && !readCatalogueTranslations(catalogue, texts)) {
            LOG(L_WARNING) << "ImGuiFonts: " << cataloguePath.string() << " is no message catalogue";
        }
        for (std::string_view text : texts)
            builder.AddText(text.data(), text.data() + text.size());
        glyphRanges.clear();
        builder.BuildRanges(&glyphRanges);

        ImFontConfig config;
        // One horizontal sample per pixel: the glyphs are drawn at the atlas's own size, and the atlas of the
        // CJK languages stays a quarter of the default's.
        config.OversampleH = 1;
        config.OversampleV = 1;
        config.PixelSnapH = true;
        figures.gameFont
            = atlas.AddFontFromFileTTF(fontPath.string().c_str(), FONT_SIZE, &config, glyphRanges.Data) != nullptr;
    }
    if (!figures.gameFont && !usesBuiltInFont(languageCode)) {
        LOG(L_WARNING) << "ImGuiFonts: cannot read " << fontPath.string()
                       << ", ImGui's windows use the built-in font (Latin-1 only)";
        atlas.Clear();
        atlas.AddFontDefault();
    }
    unsigned char* pixels = nullptr;
    atlas.GetTexDataAsRGBA32(&pixels, &figures.width, &figures.height);
    if (!atlas.Fonts.empty())
        figures.glyphs = atlas.Fonts[0]->Glyphs.Size;
    figures.milliseconds = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    LOG(L_INFO) << "ImGuiFonts: the atlas for \"" << languageCode << "\" holds " << figures.glyphs << " glyphs in "
                << figures.width << "x" << figures.height << " pixels, built in "
                << static_cast<int>(figures.milliseconds) << " ms";
    return figures;
}

} // namespace ImGuiFonts
