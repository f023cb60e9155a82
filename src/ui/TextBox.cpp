/*
 * Turns a UTF-8 message into lines that are typed out, held and then marked expired. A message is
 * decoded, cut into pieces, measured with the bitmap font and packed into lines; update then walks
 * lineIndex and charIndex through those lines, and draw shows what the two indexes uncover. While
 * the font pointer is null the text is merely stored, and the update that obtains the font does
 * the wrapping.
 */
#include "ui/TextBox.h"

#include "base/Log.h"
#include "base/TextUtil.h"
#include "resources/ResourceManager.h"
#include "resources/gfx/TFont.h"

#include <SFML/Graphics/Font.hpp>
#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/Text.hpp>

#include <algorithm>

namespace {

// Pauses of the typewriter after a character, and at the end of a line.
constexpr float DELAY_LINE_END = 7.0f;
constexpr float DELAY_SPACE = 4.0f;
constexpr float DELAY_SENTENCE = 17.0f;
constexpr float DELAY_QUESTION = 25.0f;
constexpr float DELAY_OTHER = 1.0f;

float delayAfter(uint32_t ch)
{
    switch (ch & 0xFF) {
    case ' ':
        return DELAY_SPACE;
    case '.':
    case '!':
        return DELAY_SENTENCE;
    case '?':
        return DELAY_QUESTION;
    default:
        return DELAY_OTHER;
    }
}

std::string utf8Of(const sf::String& text)
{
    const auto bytes = text.toUtf8();
    return std::string(bytes.begin(), bytes.end());
}

} // namespace

TextBox::TextBox(std::string fontName, const std::string& message, bool tightSpacing)
    : fontName(std::move(fontName))
    , tightSpacing(tightSpacing)
{
    // The font is still null here, so this only stores the decoded text.
    setText(message);
}

void TextBox::setText(const std::string& message)
{
    const sf::String decoded = utf8ToString(message);
    if (!font) {
        text = decoded;
        return;
    }
    wrap(decoded);
}

std::vector<sf::String> TextBox::chunks(const sf::String& text)
{
    std::vector<sf::String> pieces;
    const std::size_t length = text.getSize();
    std::size_t start = 0;
    bool taken = false;
    for (std::size_t i = 0; i <= length; ++i) {
        // The length test comes first, so text[length] is never examined. With three blanks, "ab
        // cd" gives "ab", then two blanks, then " cd"; a single blank at the very end yields no
        // piece.
        if ((i == length || isWhitespace(text[i])) && taken) {
            pieces.push_back(text.substring(start, i - start));
            start = i;
            taken = false;
        } else {
            taken = true;
        }
    }
    return pieces;
}

float TextBox::measure(const sf::String& piece) const
{
    // The bitmap font has glyphs for the ASCII codes only; it counts nothing for the others.
    std::string ascii;
    ascii.reserve(piece.getSize());
    for (const sf::Uint32 ch : piece)
        ascii.push_back(ch < 128 ? static_cast<char>(ch) : static_cast<char>(0x80));
    return static_cast<float>(font->getTextWidth(ascii, tightSpacing));
}

void TextBox::wrap(const sf::String& message)
{
    typing = true;
    charIndex = 0;
    lineIndex = 0;
    lines.clear();
    // update passes the member text itself, so this may assign the string to itself; clearing text
    // beforehand would lose the message.
    text = message;

    sf::String line;
    float lineWidth = 0.0f;
    float widest = 0.0f;
    for (const sf::String& chunk : chunks(text)) {
        const float chunkWidth = measure(chunk);
        // Lines of several pieces stay under 100: after 60 and 39, a piece of 5 would make 104, so
        // the 99 is pushed and the 5 starts a new line. The empty test lets a piece of 100 or more
        // stand alone without an empty line before it.
        if (lineWidth + chunkWidth >= LINE_WIDTH && !line.isEmpty()) {
            LOG(L_DEBUG) << "lines.push_back(" << utf8Of(line);
            lines.push_back(line);
            widest = std::max(widest, lineWidth);
            line.clear();
            lineWidth = 0.0f;
        }
        line += chunk;
        lineWidth += chunkWidth;
        LOG(L_DEBUG) << "line = line + chunks[i] == ... " << utf8Of(line);
    }
    if (!line.isEmpty()) {
        lines.push_back(line);
        widest = std::max(widest, lineWidth);
    }
    width = widest;
    visibleHeight = static_cast<float>(font->getLineHeight() + 1);
    // An empty message has nothing to type: it goes straight to its hold and draws nothing.
    if (lines.empty())
        typing = false;
}

void TextBox::update(float dt)
{
    if (!font) {
        font = ResourceManager::getBitmapFont(fontName);
        if (!font)
            return;
        wrap(text);
    }

    if (typing) {
        typeDelay -= dt;
        if (typeDelay <= 0.0f) {
            // Both indexes are valid while typing: wrap ends typing when there are no lines, and
            // chunks yields no empty piece, so no line is empty.
            const sf::String& line = lines[static_cast<std::size_t>(lineIndex)];
            const uint32_t ch = line[static_cast<std::size_t>(charIndex)];
            ++charIndex;
            const int32_t lineCount = static_cast<int32_t>(lines.size());
            // The line-end pause replaces the character's own: a line ending in a full stop waits
            // 7, not 17.
            if (charIndex >= static_cast<int32_t>(line.getSize())) {
                ++lineIndex;
                charIndex = 0;
                typeDelay = DELAY_LINE_END;
                // Room for the next line is added before its first character; the minimum stops
                // the last line from adding one more.
                visibleHeight
                    = static_cast<float>(std::min(lineIndex + 1, lineCount)) * static_cast<float>(font->getLineHeight() + 1);
            } else {
                typeDelay = delayAfter(ch);
            }
            // Steps back onto the last line with charIndex at its end, because draw cuts that line
            // at charIndex and a 0 would blank it.
            if (lineIndex >= lineCount) {
                lineIndex = lineCount - 1;
                charIndex = static_cast<int32_t>(lines.back().getSize());
                typing = false;
            }
        }
    }

    // A separate test, not an else, so the hold starts in the same update that types the last
    // character.
    if (!typing) {
        if (holdTime > 0.0f)
            holdTime -= dt;
        if (holdTime <= 0.0f)
            expired = true;
    }
}

void TextBox::draw(sf::RenderTarget& target)
{
    if (!font)
        return;
    sf::Font* defaultFont = ResourceManager::getDefaultFont();
    if (!defaultFont)
        return;
    // Taken at the text's character size of 16, then halved below to match its scale.
    const float lineSpacing = defaultFont->getLineSpacing(16);
    for (int32_t i = 0; i <= lineIndex && i < static_cast<int32_t>(lines.size()); ++i) {
        sf::String shown = lines[static_cast<std::size_t>(i)];
        if (i == lineIndex)
            shown = shown.substring(0, static_cast<std::size_t>(std::max(charIndex, 0)));
        sf::Text drawn(shown, *defaultFont, 16);
        drawn.setFillColor(sf::Color::White);
        drawn.setScale(0.5f, 0.5f);
        drawn.setPosition(x, y + static_cast<float>(i) * lineSpacing * 0.5f);
        target.draw(drawn);
    }
}
