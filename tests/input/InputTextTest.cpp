/*
 * Drives Input's text editing without a window. Each test points the input at the fixture's
 * string, sends key presses through handleTextKey or characters through insertText, then checks
 * the string, the caret and the anchor. The string is edited in place through a pointer, so its
 * contents and the two positions are checked side by side. No update() is needed, as both calls
 * act at once.
 */
#include "input/Input.h"
#include "input/InputTestSupport.h"

#include <SFML/Window/Keyboard.hpp>

namespace {

class InputTextTest : public InputTest {
protected:
    void key(sf::Keyboard::Key k, bool control = false, bool shift = false)
    {
        TextKeyModifiers modifiers;
        modifiers.control = control;
        modifiers.shift = shift;
        input.handleTextKey(k, modifiers, true);
    }
    void edit(const std::string& initial, int caret, bool multiline = false)
    {
        text = initial;
        input.setTextInputTarget(&text, caret, multiline);
    }

    Input input;
    std::string text;
};

TEST_F(InputTextTest, ControlArrowsJumpOverWords)
{
    // Left stops at the start of a word (5 to 3, then 0), while Right stops at its end (0 to 2,
    // then 5). Without Shift the anchor follows the caret, so nothing stays selected.
    edit("ab cd", 5);
    key(sf::Keyboard::Left, true);
    EXPECT_EQ(input.textCursor, 3);
    key(sf::Keyboard::Left, true);
    EXPECT_EQ(input.textCursor, 0);
    key(sf::Keyboard::Right, true);
    EXPECT_EQ(input.textCursor, 2);
    key(sf::Keyboard::Right, true);
    EXPECT_EQ(input.textCursor, 5);
    EXPECT_EQ(input.textAnchor, 5);
}

TEST_F(InputTextTest, ShiftSelectsAndBackSpaceErasesTheSelection)
{
    edit("abc", 2);
    key(sf::Keyboard::Left, false, true);
    key(sf::Keyboard::Left, false, true);
    EXPECT_EQ(input.textAnchor, 2);
    EXPECT_EQ(input.textCursor, 0);
    key(sf::Keyboard::BackSpace);
    EXPECT_EQ(text, "c");
    EXPECT_EQ(input.textCursor, 0);
    EXPECT_EQ(input.textAnchor, 0);

    key(sf::Keyboard::BackSpace); // at the start: nothing
    EXPECT_EQ(text, "c");
    key(sf::Keyboard::End);
    key(sf::Keyboard::Delete); // at the end: nothing
    EXPECT_EQ(text, "c");
    // End left the caret at 1, behind "c". Shift keeps the anchor there while the caret goes to 0,
    // which gives Delete a selection to erase.
    key(sf::Keyboard::Home, false, true);
    EXPECT_EQ(input.textAnchor, 1);
    key(sf::Keyboard::Delete);
    EXPECT_EQ(text, "");

    edit("hello", 0);
    key(sf::Keyboard::A, true);
    input.insertText('x'); // typing replaces the selection
    EXPECT_EQ(text, "x");
    EXPECT_EQ(input.textCursor, 1);
}

TEST_F(InputTextTest, PositionsCountUtf8Bytes)
{
    edit("", 0);
    input.insertText(0xE9); // é
    EXPECT_EQ(text, "\xC3\xA9");
    EXPECT_EQ(input.textCursor, 2);
    key(sf::Keyboard::Left);
    EXPECT_EQ(input.textCursor, 1); // inside the character
    // The four bytes of this character go in at byte 1, between the two bytes of the first one: 2
    // + 4 = 6 bytes, with the caret at 1 + 4 = 5.
    input.insertText(0x1F600);
    EXPECT_EQ(text.size(), 6u);
    EXPECT_EQ(input.textCursor, 5);
    input.insertText(0xD800); // a lone surrogate cannot be encoded
    // The replacement character U+FFFD, three bytes long, goes in at caret 5 instead.
    EXPECT_EQ(text.substr(5, 3), "\xEF\xBF\xBD");
}

TEST_F(InputTextTest, ReturnEndsOrBreaksTheLine)
{
    edit("a", 1, true);
    key(sf::Keyboard::Return, false, true);
    EXPECT_EQ(text, "a\n");
    EXPECT_TRUE(input.textEntryActive);
    key(sf::Keyboard::Return);
    EXPECT_FALSE(input.textEntryActive);
    EXPECT_TRUE(input.textSubmitted);
    EXPECT_TRUE(input.textJustEnded);
    EXPECT_EQ(input.textTarget, nullptr);

    edit("b", 1, false);
    // Setting a new target clears the submitted flag left by the previous entry.
    EXPECT_FALSE(input.textSubmitted);
    key(sf::Keyboard::Return, false, true);
    EXPECT_EQ(text, "b");
    EXPECT_TRUE(input.textSubmitted);
}

TEST_F(InputTextTest, CutWithoutSelectionOrWindowDeletesNothing)
{
    edit("xy", 0);
    key(sf::Keyboard::X, true);
    EXPECT_EQ(text, "xy");
    EXPECT_TRUE(logContains("Input::deleteSelectedText Nothing to delete."));
    key(sf::Keyboard::V, true); // no window: no clipboard
    EXPECT_EQ(text, "xy");
    // A release does nothing, and a target its owner shortened keeps the caret inside.
    input.handleTextKey(sf::Keyboard::BackSpace, TextKeyModifiers {}, false);
    EXPECT_EQ(text, "xy");
    input.resetTextCursor();
    text = "";
    key(sf::Keyboard::BackSpace);
    input.insertText('z');
    EXPECT_EQ(text, "z");
    input.setTextInputTarget(nullptr, 0, false);
    EXPECT_FALSE(input.textEntryActive);
    input.insertText('q');
    EXPECT_EQ(text, "z");
}

} // namespace
