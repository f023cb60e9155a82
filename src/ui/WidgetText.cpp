/*
 * Draws captions, edits a string owned elsewhere and lays out wrapped paragraphs. The text box
 * handles no characters itself: beginEditing lends the bound string to Input, and mouseMove
 * watches until Input no longer targets it, then sets `entered`. The container works in two
 * stages: setText measures and wraps once, storing finished lines, and draw only places them. Its
 * measuring and drawing must use the same font, size and style, or lines would overrun the width
 * they were wrapped to.
 */
#include "ui/WidgetText.h"

#include "base/Log.h"
#include "base/TextUtil.h"
#include "input/Input.h"
#include "input/InputProfile.h"
#include "resources/ResourceManager.h"

#include <SFML/Graphics/RectangleShape.hpp>
#include <SFML/Graphics/RenderTarget.hpp>

#include <algorithm>
#include <cmath>

GuiLabel::GuiLabel(const std::string& label, int32_t x, int32_t y)
    : GuiElement(GUI_LABEL, x, y, 1, 1)
    , label(label)
{
}

void GuiLabel::draw(sf::RenderTarget& target)
{
    const sf::Font* font = ResourceManager::getDefaultFont();
    if (hidden || !font)
        return;
    sf::Text text = GuiDraw::makeText(font, label);
    // An SFML origin is in the text's own unscaled units, so the whole textWidth is used to bring
    // the right edge to x.
    if (rightAligned)
        text.setOrigin(GuiDraw::textWidth(text), 0.0f);
    text.setPosition(static_cast<float>(x) + offsetX, static_cast<float>(y) + offsetY);
    sf::Color fill = disabled ? GUI_DISABLED_COLOR : textColor;
    // The alpha comes from `textColor` even when the disabled colour supplies the rest.
    fill.a = GuiDraw::alphaByte(alpha, static_cast<float>(textColor.a));
    text.setFillColor(fill);
    target.draw(text);
}

// ---------------------------------------------------------------------------------------------------------

GuiTextBox::GuiTextBox(float x, float y, Input* input, float width)
    : GuiElement(GUI_TEXT_BOX, static_cast<int32_t>(x), static_cast<int32_t>(y), static_cast<int32_t>(width), 10)
    , input(input)
{
}

// Input holds a plain pointer to the bound string, so it is taken back before the box goes. This
// reads `input`, which must therefore be null or outlive the box.
GuiTextBox::~GuiTextBox()
{
    endEditing();
}

// The box borrows the string, which must outlive its use here. Binding null still sets `bound`,
// hence the tests of both fields elsewhere. endEditing compares with the current pointer, so it
// can release an old string only when called before the new one is bound.
void GuiTextBox::bindString(std::string* target)
{
    boundString = target;
    bound = true;
    LOG(L_DEBUG) << "GuiTextBox::bindString(" << (target ? *target : std::string()) << ")";
}

void GuiTextBox::beginEditing(bool allowNewline)
{
    editing = true;
    // The cursor starts at the end of the text, given as a byte count and not a character count.
    if (bound && boundString && input)
        input->setTextInputTarget(boundString, static_cast<int>(boundString->size()), allowNewline);
}

void GuiTextBox::endEditing()
{
    // Input is shared, so it is released only while it targets this box's string; otherwise
    // closing one box would stop typing in another. `editing` stays set, which lets the next
    // mouseMove report `entered`.
    if (input && boundString && input->textTarget == boundString)
        input->setTextInputTarget(nullptr, 0, false);
}

void GuiTextBox::mouseButton(int, int, bool isPressed, bool leftButton)
{
    if (hidden || disabled)
        return;
    LOG(L_DEBUG) << isPressed << " . " << leftButton;
    if (isPressed && leftButton) {
        beginEditing(true);
        LOG(L_DEBUG) << "Set entering text to true.";
    } else {
        LOG(L_DEBUG) << "Some other mouse action";
    }
}

void GuiTextBox::mouseMove(int, int)
{
    // Counts calls, not time, so the selection's pulse runs as fast as this method is called.
    ++blinkTicks;
    // Editing ends when text entry stops or when something else becomes the target, for example a
    // second box. Clearing `editing` below makes each session set `entered` once.
    const bool stillEditing = input && input->textEntryActive && boundString && input->textTarget == boundString;
    if (editing && !stillEditing) {
        LOG(L_DEBUG) << "!enteringTExt.... focus = falsee doaction = true";
        editing = false;
        entered = true;
    }
}

std::string GuiTextBox::fileName() const
{
    if (!bound || !boundString)
        return std::string();
    return InputProfile::fileNameFor(*boundString);
}

// Takes the anchor and cursor positions in either order and returns the areas to shade. `textX` is
// the left edge of the text and `drawnWidth` its full width.
std::vector<sf::FloatRect> GuiTextBox::selectionRects(sf::Vector2f a, sf::Vector2f b, float textX, float drawnWidth)
{
    std::vector<sf::FloatRect> rects;
    // Positions on one line share the same y, so an exact comparison works. From x 20 to 50 the
    // area starts at 19 and is 31 wide; with equal points it is 1 wide, which serves as the caret.
    if (a.y == b.y) {
        if (b.x < a.x)
            std::swap(a, b);
        rects.emplace_back(a.x - 1.0f, a.y, b.x - a.x + 1.0f, 9.0f);
        return rects;
    }
    if (b.y < a.y)
        std::swap(a, b);
    // The upper line is shaded to the text's right edge. With textX 10, drawnWidth 100 and a.x 30,
    // it starts at 29 and is 81 wide, ending at 110.
    rects.emplace_back(a.x - 1.0f, a.y, drawnWidth - (a.x - textX) + 1.0f, 9.0f);
    rects.emplace_back(textX - 1.0f, b.y, b.x - textX + 1.0f, 9.0f);
    // Lines are taken as 8 apart. A difference of 24 means 3 steps, so 2 full lines lie between;
    // adjacent lines give 0 and the loop is skipped.
    const int middle = static_cast<int>(std::round((b.y - a.y) / 8.0f)) - 1;
    for (int k = 1; k <= middle; ++k)
        rects.emplace_back(textX, a.y + 8.0f * static_cast<float>(k), drawnWidth, 9.0f);
    return rects;
}

namespace {

// The character index of a byte position in UTF-8 text (continuation bytes do not count).
std::size_t characterIndex(const std::string& utf8, int bytePosition)
{
    std::size_t count = 0;
    // Clamps the position, so a negative one counts as 0 and one past the end as the whole string.
    const auto end = std::min(static_cast<std::size_t>(std::max(bytePosition, 0)), utf8.size());
    for (std::size_t i = 0; i < end; ++i)
        count += (static_cast<unsigned char>(utf8[i]) & 0xC0) != 0x80 ? 1 : 0;
    return count;
}

} // namespace

void GuiTextBox::draw(sf::RenderTarget& target)
{
    if (hidden)
        return;
    const float boxX = static_cast<float>(x);
    const float boxY = static_cast<float>(y);
    sf::RectangleShape box(sf::Vector2f(static_cast<float>(width), static_cast<float>(height)));
    box.setPosition(boxX, boxY);
    box.setOutlineThickness(0.5f);
    box.setFillColor(sf::Color(0, 0, 0, 200));
    box.setOutlineColor(disabled ? GUI_DISABLED_COLOR : hovered ? GUI_HIGHLIGHT_COLOR : sf::Color(200, 200, 200));
    target.draw(box);

    const sf::Font* font = ResourceManager::getCjkFont();
    if (!font)
        return;
    const sf::Color fill = disabled ? GUI_DISABLED_COLOR : sf::Color::White;
    sf::Text captionText = GuiDraw::makeText(font, caption);
    captionText.setOutlineThickness(0.0f);
    captionText.setFillColor(fill);
    if (captionAbove)
        captionText.setPosition(boxX, boxY - 11.0f);
    else
        captionText.setPosition(
            boxX - GuiDraw::textWidth(captionText) / 2.0f - 7.0f, static_cast<float>(y + height / 2 - 6));
    target.draw(captionText);

    if (!bound || !boundString)
        return;
    sf::Text value = GuiDraw::makeText(font, *boundString);
    value.setOutlineThickness(0.0f);
    value.setFillColor(fill);
    value.setPosition(static_cast<float>(x + 3), static_cast<float>(y + height / 2 - 6));
    target.draw(value);

    if (!editing || !input)
        return;
    // Input counts bytes while sf::Text counts characters. In a text of one ASCII letter and one
    // two-byte letter, byte position 3 is character 2.
    const sf::Vector2f a = value.findCharacterPos(characterIndex(*boundString, input->textAnchor));
    const sf::Vector2f b = value.findCharacterPos(characterIndex(*boundString, input->textCursor));
    // The sine keeps this between 60 and 160, inside a byte. One pulse takes about 126 ticks.
    const auto pulse
        = static_cast<uint8_t>(static_cast<int>(std::sin(static_cast<float>(blinkTicks) * 0.05f) * 50 + 110));
    // Painted over the text, which stays readable because the marks are translucent.
    for (const sf::FloatRect& rect : selectionRects(a, b, value.getPosition().x, value.getGlobalBounds().width)) {
        sf::RectangleShape mark(sf::Vector2f(rect.width, rect.height));
        mark.setPosition(rect.left, rect.top);
        mark.setFillColor(sf::Color(255, 255, 255, pulse));
        target.draw(mark);
    }
}

// ---------------------------------------------------------------------------------------------------------

GuiTextContainer::GuiTextContainer(int32_t x, int32_t y, int32_t width)
    : GuiElement(GUI_TEXT_CONTAINER, x, y, width, 1)
    , frameSprite("gui/nine_slice.png", 16, 16, -1, 0, 0.0f, 0.0f, false, false)
{
    frameSprite.setOrigin(0.0f, 0.0f); // widget sheets are placed by their top-left corner
}

// Splits the text into words that carry the blanks before them, then fills lines greedily. No
// character is dropped, so a continued line begins with its blank. Empty text gives no lines.
std::vector<GuiTextContainer::WrappedLine> GuiTextContainer::wrap(
    const sf::String& text, float maxWidth, const Measure& drawnWidth)
{
    std::vector<sf::String> words;
    sf::String word;
    bool wordHasInk = false;
    for (std::size_t i = 0; i < text.getSize(); ++i) {
        const uint32_t ch = text[i];
        const bool blank = isWhitespace(ch);
        // A word ends at the first blank after a visible character: "ab cd" becomes "ab" and "
        // cd". Trailing blanks form a last word of their own.
        if (blank && wordHasInk) {
            words.push_back(word);
            word.clear();
            wordHasInk = false;
        }
        word += ch;
        wordHasInk = wordHasInk || !blank;
    }
    if (!word.isEmpty())
        words.push_back(word);

    const auto fits = [&](const sf::String& s) { return drawnWidth(s) <= maxWidth; };
    std::vector<WrappedLine> out;
    sf::String line;
    for (std::size_t j = 0; j < words.size(); ++j) {
        const sf::String candidate = line + words[j];
        // Only a word too wide by itself gets here, because the look-ahead below closes a line
        // before a word that would overflow it. It gets its own line, squeezed: at maxWidth 100 a
        // width of 125 gives a scale of 0.8.
        if (!fits(candidate)) {
            out.push_back({ candidate, maxWidth / drawnWidth(candidate) });
            line.clear();
        } else if (j + 1 == words.size() || !fits(candidate + words[j + 1])) {
            out.push_back({ candidate, 1.0f });
            line.clear();
        } else {
            line = candidate;
        }
    }
    return out;
}

// Appends below the lines already held, so repeated calls build up paragraphs.
void GuiTextContainer::addLines(const std::vector<WrappedLine>& wrapped, sf::Color colour, uint32_t style)
{
    float total = 0.0f;
    for (std::size_t i = 0; i < wrapped.size(); ++i) {
        // The last line of a block takes one more, so three lines add 10 + 10 + 11 = 31.
        const float advance = i + 1 == wrapped.size() ? 11.0f : 10.0f;
        lines.push_back({ wrapped[i].text, colour, style, advance, wrapped[i].xScale });
        total += advance;
    }
    height += static_cast<int32_t>(total);
    // Moving up by the amount just added to the height keeps the bottom edge in place.
    if (growUpwards)
        y -= static_cast<int32_t>(total);
}

void GuiTextContainer::setText(sf::Color colour, uint32_t style, const std::string& utf8)
{
    const sf::String display = utf8ToString(utf8);
    const sf::Font* font = ResourceManager::getDefaultFont();
    // Nothing is stored for later, so text set while no font is available is lost.
    if (!font || display.isEmpty())
        return;
    sf::Text probe;
    probe.setFont(*font);
    probe.setCharacterSize(16);
    probe.setStyle(style);
    probe.setScale(0.5f, 0.5f);
    // Local bounds ignore the scale set on the probe, so the half size is applied by hand.
    const Measure measure = [&probe](const sf::String& s) {
        probe.setString(s);
        return probe.getLocalBounds().width * 0.5f;
    };
    // Inside a frame the lines start inset from its left edge and keep as far from its right one.
    const float lineWidth = static_cast<float>(width) - (framed ? 2.0f * inset : 0.0f);
    addLines(wrap(display, lineWidth, measure), colour, style);
}

void GuiTextContainer::draw(sf::RenderTarget& target)
{
    const float left = static_cast<float>(x);
    const float top = static_cast<float>(y);
    if (framed) {
        // At least two columns, so that both the left and right edges are drawn. A width of 100
        // needs 7.
        const int cols = std::max(2, static_cast<int>(std::ceil(static_cast<float>(width) / 16.0f)));
        const int32_t frameHeight = boxHeight();
        const int rows = std::max(2, static_cast<int>(std::ceil(static_cast<float>(frameHeight) / 16.0f)));
        for (int c = 0; c < cols; ++c) {
            for (int r = 0; r < rows; ++r) {
                // Column 0 to 2 plus row 0, 3 or 6 picks the piece; the bottom right corner is 2 +
                // 6 = 8.
                frameSprite.setFrame((c == 0 ? 0 : c == cols - 1 ? 2 : 1) + (r == 0 ? 0 : r == rows - 1 ? 6 : 3));
                float pieceX = static_cast<float>(c * 16) * scale;
                // At scale 1 and width 100 the seventh column would span 96 to 112, so it is
                // pulled back to 84 and overlaps its neighbour instead of sticking out.
                if (pieceX + 16.0f > scale * static_cast<float>(width))
                    pieceX = static_cast<float>(width - 16);
                float pieceY = static_cast<float>(r * 16) * scale;
                if (pieceY + 16.0f > scale * static_cast<float>(frameHeight))
                    pieceY = static_cast<float>(frameHeight - 16);
                frameSprite.setPosition(left + pieceX, top + pieceY);
                frameSprite.draw(target);
            }
        }
    }
    const sf::Font* font = ResourceManager::getDefaultFont();
    if (!font)
        return;
    const float pad = inset * scale;
    float acc = 0.0f;
    for (const TextLine& line : lines) {
        sf::Text text;
        text.setFont(*font);
        text.setCharacterSize(16);
        text.setString(line.text);
        // `xScale` narrows a squeezed line without changing its height.
        text.setScale(scale * line.xScale * 0.5f, scale * 0.5f);
        text.setPosition(left + pad, top + pad + acc * scale);
        text.setStyle(line.style);
        sf::Color fill = line.colour;
        fill.a = GuiDraw::alphaByte(opacity, static_cast<float>(line.colour.a));
        text.setFillColor(fill);
        text.setOutlineColor(sf::Color::Black);
        text.setOutlineThickness(2.0f);
        target.draw(text);
        // Advances are summed unscaled and multiplied by `scale` where they are used.
        acc += line.advance;
    }
}
