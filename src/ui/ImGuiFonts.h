#pragma once

#include <string>
#include <string_view>
#include <vector>

// The fonts of ImGui's windows. ImGui draws from one atlas of pre-rendered glyphs; its built-in font knows only
// Latin-1, so for other languages the atlas is filled from the game's own vector font (the menus' font) with the
// characters that language shows: its script's common characters and every character of its message catalogue.
// Everything here works on the current ImGui context and needs no renderer.
namespace ImGuiFonts {

// The pixel height of ImGui's text, the built-in font's own, so that lines keep their height in every language.
constexpr float FONT_SIZE = 13.0f;

// What one build of the atlas gave.
struct AtlasFigures {
    bool gameFont = false; // false: the built-in font (English, or the game's font file was missing or unreadable)
    int width = 0;
    int height = 0;
    int glyphs = 0;
    double milliseconds = 0.0;
};

// Whether the language is drawn with ImGui's built-in font: English is, since every English text is ASCII (a
// name the player types may use Latin-1 too), which that font covers, and the editors' windows are laid out with
// its metrics. Every other language is drawn with the game's font.
bool usesBuiltInFont(const std::string& languageCode);

// The file under gfx/font/ that the menus draw the language with: "Tiny_04b.ttf" for English and Korean,
// "NotoSansCJKkr-Regular.otf" for every other language.
std::string fontFileFor(const std::string& languageCode);

// Empties the atlas of the current context and fills it for the language (a two-letter code): English with the
// built-in font, any other language from <runFolder>/gfx/font/ and the catalogue
// <runFolder>/locales/<code>/LC_MESSAGES/<code>.mo; then builds its pixels. Without the font file the built-in
// font is used, and a log line says so; a missing catalogue only leaves its characters out.
AtlasFigures buildAtlas(const std::string& languageCode, const std::string& runFolder = ".");

// The translations held by a compiled message catalogue (.mo), each plural form apart; false, with nothing
// added, when the bytes are no catalogue or a table or text lies outside them.
bool readCatalogueTranslations(std::string_view bytes, std::vector<std::string_view>& translations);

} // namespace ImGuiFonts
