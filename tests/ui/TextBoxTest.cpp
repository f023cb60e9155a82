// The chat text box without a window: wrapping by the bitmap font's widths, the typewriter's rhythm, the hold,
// and what the box does while its font is missing.
#include "ui/TextBox.h"

#include "resources/ResourceManager.h"
#include "resources/ResourceManagerFixture.h"

#include <SFML/Graphics/Image.hpp>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Task = ResourceTask;

class TextBoxTest : public ResourceManagerFixture {
protected:
    void SetUp() override
    {
        ResourceManagerFixture::SetUp();
        publishConfig(false);
    }

    // The chat's bitmap font with every glyph 5 pixels wide (3 with tight spacing) and 12 high, so that a line
    // of the box is 12 - 4 + 1 = 9 high.
    void loadFont()
    {
        constexpr unsigned glyphs = 91; // codes 32 to 122
        sf::Image image;
        image.create(glyphs * 5 + 1, 14, sf::Color::White);
        for (unsigned i = 0; i < glyphs; ++i)
            image.setPixel(i * 5, 0, sf::Color::Red);
        image.setPixel(glyphs * 5, 0, sf::Color::Blue);
        image.setPixel(0, 13, sf::Color::Red); // the glyph height
        writeImage("gfx/font/font1.png", image);
        ResourceManager::initializeWithTasks(
            { task(Task::IMAGE_WITH_MASK, "font/font1.png"), task(Task::BITMAP_FONT, "font/font1.png") }, false,
            false, false);
        ASSERT_NE(ResourceManager::getBitmapFont("font/font1.png"), nullptr);
    }

    static std::vector<std::string> linesOf(const TextBox& box)
    {
        std::vector<std::string> out;
        for (const sf::String& line : box.lines)
            out.push_back(line.toAnsiString());
        return out;
    }
};

TEST_F(TextBoxTest, WithoutItsFontTheBoxNeitherTypesNorExpiresThenTypesWithTheRhythmOfItsCharacters)
{
    TextBox box("font/font1.png", "Hi. Ok?", true);
    for (int i = 0; i < 1000; ++i)
        box.update(1.0f);
    EXPECT_TRUE(box.typing);
    EXPECT_FALSE(box.expired);
    EXPECT_TRUE(box.lines.empty());
    EXPECT_EQ(box.charIndex, 0);

    loadFont();
    // The update in which each character shows: 1 after a letter, 17 after the full stop, 4 after the space;
    // the first shows in the first update with the font.
    std::vector<int> shownAt;
    int update = 0;
    while (box.typing && update < 100) {
        const int before = box.charIndex + 100 * box.lineIndex;
        box.update(1.0f);
        ++update;
        if (box.charIndex + 100 * box.lineIndex != before)
            shownAt.push_back(update);
    }
    EXPECT_EQ(shownAt, (std::vector<int> { 1, 2, 3, 20, 24, 25, 26 }));
    ASSERT_EQ(linesOf(box), (std::vector<std::string> { "Hi. Ok?" }));
    EXPECT_EQ(box.lineIndex, 0);
    EXPECT_EQ(box.charIndex, 7);
    // The question mark ends the line: the line's pause (7) replaces its own (25).
    EXPECT_FLOAT_EQ(box.typeDelay, 7.0f);
    EXPECT_FLOAT_EQ(box.visibleHeight, 9.0f);

    // The hold counts down from the update that showed the last character: 420 updates in all, that one included.
    for (int i = 1; i < 419; ++i)
        box.update(1.0f);
    EXPECT_FALSE(box.expired);
    box.update(1.0f);
    EXPECT_TRUE(box.expired);
}

TEST_F(TextBoxTest, WordsWrapAtAHundredPixelsAndALongWordStaysWhole)
{
    loadFont();
    const std::string word10 = "abcdefghij";
    const std::string long40(40, 'w');
    struct Case {
        std::string message;
        bool tight;
        std::vector<std::string> lines;
        float width;
    } cases[] = {
        // 3 pixels a character: 30 + 33 + 33 = 96 fits, the fourth word would make 129.
        { word10 + " " + word10 + " " + word10 + " " + word10, true,
            { word10 + " " + word10 + " " + word10, " " + word10 }, 96.0f },
        // 5 pixels a character: a line that would be exactly 100 wide is already full.
        { word10 + " abcdefghi", false, { word10, " abcdefghi" }, 50.0f },
        // A word wider than a line stays whole on its own; the next word starts a new line.
        { long40 + " b", true, { long40, " b" }, 120.0f },
        // Runs of blanks stay with the words: two before a word, or a piece of two between them.
        { "a  b   c", true, { "a  b   c" }, 24.0f },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        TextBox box("font/font1.png", c.message, c.tight);
        box.update(1.0f);
        EXPECT_EQ(linesOf(box), c.lines);
        EXPECT_FLOAT_EQ(box.width, c.width);
    }
    const std::vector<sf::String> pieces = TextBox::chunks("a  b   c");
    ASSERT_EQ(pieces.size(), 4u);
    EXPECT_EQ(pieces[1].toAnsiString(), "  b");
    EXPECT_EQ(pieces[2].toAnsiString(), "  ");
    EXPECT_EQ(pieces[3].toAnsiString(), " c");

    // The box grows by a line as each line is revealed.
    TextBox box("font/font1.png", long40 + " b", true);
    box.update(1.0f);
    EXPECT_FLOAT_EQ(box.visibleHeight, 9.0f);
    while (box.lineIndex == 0)
        box.update(1.0f);
    EXPECT_FLOAT_EQ(box.visibleHeight, 18.0f);
}

TEST_F(TextBoxTest, AnEmptyMessageEndsTypingAtOnceAndIsHeldLikeAnyOther)
{
    loadFont();
    TextBox box("font/font1.png", "", true);
    box.update(1.0f);
    EXPECT_FALSE(box.typing);
    EXPECT_TRUE(box.lines.empty());
    for (int i = 1; i < 419; ++i)
        box.update(1.0f);
    EXPECT_FALSE(box.expired);
    box.update(1.0f);
    EXPECT_TRUE(box.expired);
}

} // namespace
