// Input: editing the focused text field, and the clipboard.
#include "input/Input.h"

#include "base/Log.h"
#include "base/TextUtil.h"

#include <SFML/Window/Clipboard.hpp>
#include <SFML/Window/Keyboard.hpp>

#include <algorithm>

namespace {

// UTF-8 bytes of a code point; a surrogate or a value beyond Unicode gives U+FFFD.
std::string encodeUtf8(uint32_t c)
{
    // The replacement comes before the length is chosen, so 0xD800 takes the three-byte branch and
    // comes out as EF BF BD.
    if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF)
        c = 0xFFFD;
    std::string bytes;
    if (c < 0x80) {
        bytes += static_cast<char>(c);
    } else if (c < 0x800) {
        // The lead byte holds the top bits and each following byte six more under the mark 0x80.
        // For 0xE9 the top bits are 3 and the low six are 0x29, which gives C3 A9.
        bytes += static_cast<char>(0xC0 | (c >> 6));
        bytes += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        bytes += static_cast<char>(0xE0 | (c >> 12));
        bytes += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        bytes += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        // Four bytes carry 3, 6, 6 and 6 bits. For 0x1F600 these are 0, 0x1F, 0x18 and 0, which
        // gives F0 9F 98 80.
        bytes += static_cast<char>(0xF0 | (c >> 18));
        bytes += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        bytes += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        bytes += static_cast<char>(0x80 | (c & 0x3F));
    }
    return bytes;
}

} // namespace

// Anchor and cursor are byte offsets from 0 to the length, where the length itself means behind
// the last byte. The string is reached through a raw pointer and its owner may shorten it between
// two calls, so the editing methods clamp first. Without that, erase, insert or substr could get a
// start past the end and throw std::out_of_range.
void Input::clampTextPositions()
{
    if (!textTarget)
        return;
    // The size is capped while still a size_t, because narrowing a larger value could give a
    // negative upper limit for the clamps.
    const int32_t length = static_cast<int32_t>(std::min<size_t>(textTarget->size(), INT32_MAX));
    textAnchor = std::clamp(textAnchor, 0, length);
    textCursor = std::clamp(textCursor, 0, length);
}

// Only the pointer is kept, so the string must outlive the editing or be let go by a call with
// null. Each call also clears textSubmitted, so a caller that wants the result of the last Return
// has to read it before setting a new target.
void Input::setTextInputTarget(std::string* target, int caret, bool multiline)
{
    if (target) {
        textTarget = target;
        textEntryActive = true;
        textAnchor = caret;
        textCursor = caret;
        // This must follow the assignment of textTarget, since clamping does nothing without a
        // target. A caret of 99 in a five-byte text becomes 5, a negative one 0.
        clampTextPositions();
        setKeyRepeat(true);
    } else {
        textTarget = nullptr;
        textEntryActive = false;
        setKeyRepeat(false);
    }
    textMultiline = multiline;
    textSubmitted = false;
}

void Input::resetTextCursor()
{
    if (!textTarget)
        return;
    textAnchor = static_cast<int32_t>(textTarget->size());
    textCursor = textAnchor;
}

// The selection is the range between textAnchor and textCursor in either order, and equal values
// mean there is none. Movement keys move the cursor and leave the anchor behind while shift is
// held. Editing keys work on the ordered pair lo and hi and then set both positions to lo.
void Input::handleTextKey(int key, TextKeyModifiers modifiers, bool pressed)
{
    if (!pressed)
        return;
    // Return is handled before the target check, so it also ends text entry when no string is
    // attached. Shift adds a line break in a multi-line field only; in a single-line field shift
    // and Return still submit.
    if (key == sf::Keyboard::Return) {
        if (modifiers.shift && textMultiline) {
            insertText(10);
            return;
        }
        textEntryActive = false;
        setKeyRepeat(false);
        textSubmitted = true;
        textJustEnded = true;
        // Only the pointer is dropped. The edited string stays with its owner, complete, because
        // every edit was made in it directly.
        textTarget = nullptr;
        return;
    }
    if (!textTarget)
        return;
    clampTextPositions();
    std::string& text = *textTarget;
    const int32_t length = static_cast<int32_t>(text.size());
    int32_t lo = std::min(textAnchor, textCursor);
    int32_t hi = std::max(textAnchor, textCursor);

    switch (key) {
    case sf::Keyboard::BackSpace:
        // Without a selection the range grows by one to the left: in "abc" with the cursor at 2,
        // lo becomes 1 and "b" goes. At position 0 the range stays empty and the erase changes
        // nothing.
        if (lo == hi && lo > 0)
            --lo;
        text.erase(static_cast<size_t>(lo), static_cast<size_t>(hi - lo));
        textAnchor = textCursor = lo;
        break;
    case sf::Keyboard::Delete:
        // Here the range grows to the right instead, so lo and with it the cursor stay where they
        // were. At the end of the text nothing is erased.
        if (lo == hi && hi < length)
            ++hi;
        text.erase(static_cast<size_t>(lo), static_cast<size_t>(hi - lo));
        textAnchor = textCursor = lo;
        break;
    case sf::Keyboard::Left:
        if (textCursor > 0) {
            --textCursor;
            // The first step is taken whatever it crosses, so a cursor just behind a space does
            // not get stuck there. In "ab cd" control and Left go from 5 to 3, the start of "cd",
            // and then from 3 to 0.
            if (modifiers.control)
                while (textCursor > 0 && text[textCursor - 1] != ' ')
                    --textCursor;
        }
        if (!modifiers.shift)
            textAnchor = textCursor;
        break;
    case sf::Keyboard::Right:
        if (textCursor < length) {
            ++textCursor;
            // Going right stops in front of the next space, not behind it: in "ab cd" the cursor
            // goes from 0 to 2, then from 2 to 5.
            if (modifiers.control)
                while (textCursor < length && text[textCursor] != ' ')
                    ++textCursor;
        }
        if (!modifiers.shift)
            textAnchor = textCursor;
        break;
    case sf::Keyboard::Home:
        textCursor = 0;
        if (!modifiers.shift)
            textAnchor = textCursor;
        break;
    case sf::Keyboard::End:
        textCursor = length;
        if (!modifiers.shift)
            textAnchor = textCursor;
        break;
    case sf::Keyboard::C:
        if (modifiers.control)
            tryCopy();
        break;
    case sf::Keyboard::V:
        if (modifiers.control)
            tryPaste();
        break;
    case sf::Keyboard::X:
        if (modifiers.control) {
            // The copy has to come first, as the deletion removes the bytes and collapses the
            // range they are read from.
            tryCopy();
            deleteSelectedText();
        }
        break;
    case sf::Keyboard::A:
        if (modifiers.control) {
            textAnchor = 0;
            textCursor = length;
        }
        break;
    default:
        break;
    }
}

// A typed code point replaces the selection: the range is erased, both positions fall to its
// start, and the new bytes go in there.
void Input::insertText(uint32_t codePoint)
{
    if (!textTarget)
        return;
    clampTextPositions();
    std::string& text = *textTarget;
    const int32_t lo = std::min(textAnchor, textCursor);
    const int32_t hi = std::max(textAnchor, textCursor);
    if (lo != hi) {
        text.erase(static_cast<size_t>(lo), static_cast<size_t>(hi - lo));
        textAnchor = textCursor = lo;
    }
    const std::string bytes = encodeUtf8(codePoint);
    text.insert(static_cast<size_t>(textCursor), bytes);
    // The cursor advances by encoded bytes, not by one, so that it lands behind the whole code
    // point: 2 for 0xE9, 4 for 0x1F600.
    textCursor += static_cast<int32_t>(bytes.size());
    textAnchor = textCursor;
}

void Input::deleteSelectedText()
{
    if (!textTarget)
        return;
    clampTextPositions();
    const int32_t lo = std::min(textAnchor, textCursor);
    const int32_t hi = std::max(textAnchor, textCursor);
    if (lo == hi) {
        LOG(L_DEBUG) << "Input::deleteSelectedText"
                     << " Nothing to delete.";
        return;
    }
    textTarget->erase(static_cast<size_t>(lo), static_cast<size_t>(hi - lo));
    textAnchor = textCursor = lo;
}

void Input::tryCopy()
{
    if (!textEntryActive || !textTarget || !window)
        return;
    clampTextPositions();
    const int32_t lo = std::min(textAnchor, textCursor);
    const int32_t hi = std::max(textAnchor, textCursor);
    std::string text;
    if (lo != hi)
        text = textTarget->substr(static_cast<size_t>(lo), static_cast<size_t>(hi - lo));
    else if (textCursor < static_cast<int32_t>(textTarget->size()))
        text = textTarget->substr(static_cast<size_t>(textCursor), 1);
    // Setting the text replaces what the clipboard held; nothing to copy leaves it empty.
    sf::Clipboard::setString(utf8ToString(text));
    if (!text.empty()) {
        LOG(L_DEBUG) << "Input::tryCopy"
                     << " Clipped: " << text;
    }
}

void Input::tryPaste()
{
    if (!textEntryActive || !textTarget || !window)
        return;
    const sf::String pasted = sf::Clipboard::getString();
    // Leaving before the deletion keeps the selected text when the clipboard holds nothing.
    if (pasted.isEmpty())
        return;
    deleteSelectedText();
    clampTextPositions();
    std::string bytes;
    // sf::String yields whole code points, so each is encoded again to UTF-8, the form the target
    // string is kept in.
    for (sf::Uint32 codePoint : pasted)
        bytes += encodeUtf8(codePoint);
    textTarget->insert(static_cast<size_t>(textCursor), bytes);
    textCursor += static_cast<int32_t>(bytes.size());
    textAnchor = textCursor;
}
