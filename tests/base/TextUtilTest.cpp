/*
 * Pins how the text helpers decode UTF-8 into sf::String, classify a code point as whitespace and
 * trim a byte string. The decoder is lenient: broken input yields values instead of an error.
 */
#include "base/TextUtil.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<uint32_t> codePoints(const sf::String& text)
{
    return std::vector<uint32_t>(text.begin(), text.end());
}

TEST(TextUtilTest, Utf8DecodesLikeTheLibraryDecoder)
{
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<uint32_t> expected;
    };
    // A sequence cut off by the end of the input gives a single 0. Following bytes are not
    // validated: in E2 82 7A the 'z' is consumed as the third byte, giving 0x2000 + 0x80 + (0x7A -
    // 0x80) = 0x207A.
    const Case cases[] = {
        { "empty", "", {} },
        { "two-byte", "A\xC3\xA9", { 'A', 0xE9 } },
        { "cut two-byte", "A\xC3", { 'A', 0 } },
        { "three-byte", "\xE2\x82\xAC!", { 0x20AC, '!' } },
        { "cut three-byte", "\xE2\x82", { 0 } },
        { "four-byte", "\xF0\x9F\x98\x80", { 0x1F600 } },
        { "five-byte form", "\xF8\x88\x80\x80\x80", { 0x200000 } },
        { "six-byte form", "\xFC\x84\x80\x80\x80\x80", { 0x4000000 } },
        { "stray continuation byte is its own value", "\x80z", { 0x80, 'z' } },
        { "unchecked continuation, then a cut", "\xE2\x82zz\xC3", { 0x207A, 'z', 0 } },
        { "embedded zero", std::string("a\0b", 3), { 'a', 0, 'b' } },
    };
    for (const auto& c : cases)
        EXPECT_EQ(codePoints(utf8ToString(c.bytes)), c.expected) << c.name;
}

TEST(TextUtilTest, WhitespaceIsTheUnicodeSet)
{
    const uint32_t spaces[]
        = { 9, 10, 11, 12, 13, 32, 133, 160, 5760, 8192, 8197, 8202, 8232, 8233, 8239, 8287, 12288 };
    for (uint32_t c : spaces)
        EXPECT_TRUE(isWhitespace(c)) << c;
    // Mostly direct neighbours of accepted values, such as 8191 and 8203 around 8192 to 8202, so a
    // range one too wide fails.
    const uint32_t others[]
        = { 0, 8, 14, 31, 33, 'a', 132, 134, 159, 161, 8191, 8203, 8231, 8234, 8288, 12287, 12289, 65279, 0xFFFFFFFFu };
    for (uint32_t c : others)
        EXPECT_FALSE(isWhitespace(c)) << c;
}

TEST(TextUtilTest, TrimRemovesAsciiSpaceAtBothEnds)
{
    // U+00A0 counts for isWhitespace (160) yet stays here, so the two functions are not
    // interchangeable. The explicit length 2 keeps the zero byte, where a plain literal would end.
    const std::pair<std::string, std::string> cases[] = {
        { " \t abc \n", "abc" },
        { "   ", "" },
        { "", "" },
        { "a b", "a b" },
        { "\v\f\rx\r", "x" },
        { "\xC2\xA0x\xC2\xA0", "\xC2\xA0x\xC2\xA0" }, // a no-break space is not a byte-level space
        { std::string("\0x", 2), std::string("\0x", 2) },
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(trim(in), out) << "[" << in << "]";
}

} // namespace
