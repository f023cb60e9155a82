// The text widgets: wrapping into lines, the panel's growth, the caret and selection rectangles, and a text
// entry's start and end through the input layer.
#include "ui/WidgetText.h"

#include "input/Input.h"
#include "input/InputProfile.h"

#include "support/TempFolderTest.h"

#include <SFML/Window/Keyboard.hpp>

namespace {

// Every character is 4 units wide when drawn.
float fixedWidth(const sf::String& s)
{
    return 4.0f * static_cast<float>(s.getSize());
}

std::vector<std::string> textsOf(const std::vector<GuiTextContainer::WrappedLine>& lines)
{
    std::vector<std::string> out;
    for (const auto& line : lines)
        out.push_back(line.text.toAnsiString());
    return out;
}

TEST(GuiTextContainerTest, WrapsWordsIntoLines)
{
    struct Case {
        std::string text;
        float width;
        std::vector<std::string> lines;
    };
    for (const Case& c : std::vector<Case> {
             { "one two three", 40.0f, { "one two", " three" } },
             { "one two three", 100.0f, { "one two three" } },
             { "a  b", 8.0f, { "a", "  b" } }, // runs of blanks stay with the following word
             { "tiny enormousword end", 40.0f, { "tiny", " enormousword", " end" } },
         }) {
        EXPECT_EQ(textsOf(GuiTextContainer::wrap(sf::String(c.text), c.width, fixedWidth)), c.lines) << c.text;
    }
    // A word wider than the panel gets a line of its own, squeezed to the width.
    const auto squeezed = GuiTextContainer::wrap(sf::String("tiny enormousword end"), 40.0f, fixedWidth);
    EXPECT_FLOAT_EQ(squeezed[1].xScale, 40.0f / 52.0f);
    EXPECT_FLOAT_EQ(squeezed[0].xScale, 1.0f);
}

TEST(GuiTextContainerTest, GrowsByTheAddedLines)
{
    GuiTextContainer panel(0, 100, 40);
    const auto three = GuiTextContainer::wrap(sf::String("aaaa bbbb cccc"), 20.0f, fixedWidth);
    ASSERT_EQ(three.size(), 3u);
    panel.addLines(three, sf::Color::White, 0);
    EXPECT_EQ(panel.height, 1 + 10 + 10 + 11);
    EXPECT_EQ(panel.y, 100);
    EXPECT_EQ(panel.lines.back().advance, 11.0f);

    GuiTextContainer upwards(0, 100, 40);
    upwards.growUpwards = true;
    upwards.addLines(three, sf::Color::White, 0);
    upwards.addLines({ { sf::String("more"), 1.0f } }, sf::Color::Red, sf::Text::Bold);
    EXPECT_EQ(upwards.y, 100 - 31 - 11);
    EXPECT_EQ(upwards.lines.size(), 4u);
    EXPECT_EQ(upwards.lines.back().style, static_cast<uint32_t>(sf::Text::Bold));
    // Without a font, setText adds nothing.
    upwards.setText(sf::Color::White, 0, "ignored");
    EXPECT_EQ(upwards.lines.size(), 4u);
}

TEST(GuiTextBoxTest, CaretAndSelectionRectangles)
{
    const auto caret = GuiTextBox::selectionRects({ 20, 30 }, { 20, 30 }, 10, 50);
    ASSERT_EQ(caret.size(), 1u);
    EXPECT_EQ(caret[0], sf::FloatRect(19, 30, 1, 9));
    const auto backwards = GuiTextBox::selectionRects({ 30, 30 }, { 20, 30 }, 10, 50);
    EXPECT_EQ(backwards[0], sf::FloatRect(19, 30, 11, 9));
    // Three lines, given bottom first: first line to the end, the middle line whole, the last to b.
    const auto three = GuiTextBox::selectionRects({ 25, 46 }, { 30, 30 }, 10, 50);
    ASSERT_EQ(three.size(), 3u);
    EXPECT_EQ(three[0], sf::FloatRect(29, 30, 31, 9));
    EXPECT_EQ(three[1], sf::FloatRect(9, 46, 16, 9));
    EXPECT_EQ(three[2], sf::FloatRect(10, 38, 50, 9));
}

class GuiTextBoxEntryTest : public TempFolderTest {
protected:
    Input input;
    std::string name = "Alda";
};

TEST_F(GuiTextBoxEntryTest, ReturnEndsTheEntryAtTheNextMouseMove)
{
    GuiTextBox box(10.7f, 20.2f, &input, 80.9f);
    EXPECT_EQ(box.x, 10);
    EXPECT_EQ(box.width, 80);
    box.bindString(&name);
    EXPECT_TRUE(logContains("GuiTextBox::bindString(Alda)"));
    box.mouseButton(12, 22, true, true);
    EXPECT_TRUE(box.editing);
    EXPECT_EQ(input.textTarget, &name);
    EXPECT_EQ(input.textCursor, 4);
    input.insertText('r');
    EXPECT_EQ(name, "Aldar");
    input.handleTextKey(sf::Keyboard::Return, TextKeyModifiers(), true);
    EXPECT_FALSE(box.entered); // not at once
    box.mouseMove(0, 0);
    EXPECT_FALSE(box.editing);
    EXPECT_TRUE(box.entered);

    // Disabled boxes take no clicks; an unbound box only notes that it edits.
    GuiTextBox unbound(0, 0, &input, 50);
    unbound.disabled = true;
    unbound.mouseButton(1, 1, true, true);
    EXPECT_FALSE(unbound.editing);
    unbound.disabled = false;
    unbound.beginEditing(false);
    EXPECT_TRUE(unbound.editing);
    EXPECT_EQ(input.textTarget, nullptr);
}

TEST_F(GuiTextBoxEntryTest, EndingAndDestructionReleaseOnlyTheirOwnEntry)
{
    std::string other;
    {
        GuiTextBox box(0, 0, &input, 50);
        box.bindString(&name);
        box.beginEditing(false);
        input.setTextInputTarget(&other, 0, false); // taken by another target
        box.endEditing();
        EXPECT_EQ(input.textTarget, &other);
        box.beginEditing(false);
    }
    EXPECT_EQ(input.textTarget, nullptr);
    EXPECT_FALSE(input.textEntryActive);
}

TEST_F(GuiTextBoxEntryTest, TypedNamesBecomeSafeFileNames)
{
    GuiTextBox box(0, 0, &input, 50);
    EXPECT_EQ(box.fileName(), "");
    for (const std::string typed : { "../../etc/passwd", "C:\\Saves\\x", "/abs", " My Hero. " }) {
        name = typed;
        box.bindString(&name);
        const std::string file = box.fileName();
        EXPECT_EQ(file.find('/'), std::string::npos) << typed;
        EXPECT_EQ(file.find('\\'), std::string::npos) << typed;
        EXPECT_EQ(file.find(".."), std::string::npos) << typed;
        EXPECT_EQ(file, InputProfile::fileNameFor(typed));
    }
}

} // namespace
