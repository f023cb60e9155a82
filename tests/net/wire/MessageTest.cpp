#include "net/wire/Message.h"
#include "base/Log.h"
#include "support/TempFolderTest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The code of a byte as the characters of its bits in the order they go on the wire.
std::string codeText(uint8_t byte)
{
    std::string text;
    const uint32_t code = Message::huffmanCode(byte);
    for (int32_t i = 0; i < Message::huffmanCodeLength(byte); ++i)
        text.push_back((code >> i) & 1u ? '1' : '0');
    return text;
}

// The bits of a written message from bit `from` on, as characters, `count` of them.
std::string bitText(const Message& message, int32_t from, int32_t count)
{
    std::string text;
    for (int32_t i = from; i < from + count; ++i)
        text.push_back((message.getData()[i / 8] >> (i % 8)) & 1 ? '1' : '0');
    return text;
}

// A written message as a received one (its getSize() bytes).
Message received(const Message& written)
{
    return Message(written.getData(), written.getSize());
}

// Field tests read back the log lines the message wrote.
class MessageFieldTest : public TempFolderTest {
protected:
    size_t countLog(const std::string& text) const
    {
        size_t count = 0;
        for (const auto& line : logLines())
            count += line.find(text) != std::string::npos ? 1 : 0;
        return count;
    }
};

TEST(MessageHuffmanTest, CheckCodesAndTreeShape)
{
    const std::vector<std::pair<int, std::string>> checks = {
        { 0, "0011" },
        { 1, "01001" },
        { 3, "000000" },
        { 32, "1110110" },
        { 255, "1000011" },
        { 137, "1111101000" },
    };
    for (const auto& [byte, code] : checks)
        EXPECT_EQ(codeText(static_cast<uint8_t>(byte)), code) << "byte " << byte;

    EXPECT_EQ(Message::huffmanRoot()->weight, 97443);
    int shortest = 99;
    int longest = 0;
    for (int byte = 0; byte < 256; ++byte) {
        shortest = std::min(shortest, Message::huffmanCodeLength(static_cast<uint8_t>(byte)));
        longest = std::max(longest, Message::huffmanCodeLength(static_cast<uint8_t>(byte)));
    }
    EXPECT_EQ(shortest, 4);
    EXPECT_EQ(longest, 10);

    // Rebuilding after a free gives the same code (two processes agree).
    const std::string before = codeText(137) + codeText(200);
    Message::freeHuffmanTree();
    Message::buildHuffmanTree();
    EXPECT_EQ(codeText(137) + codeText(200), before);
}

// Every byte value, coded and decoded both by the table decoder and by walking the tree.
TEST(MessageHuffmanTest, AllBytesRoundTrip)
{
    Message out(1024);
    int32_t codedBits = 0;
    for (int byte = 0; byte < 256; ++byte) {
        out.writeBits(byte, 8);
        codedBits += Message::huffmanCodeLength(static_cast<uint8_t>(byte));
    }
    EXPECT_EQ(out.getBitCursor(), 64 + codedBits);
    EXPECT_EQ(out.getHuffmanBitsSaved(), 256 * 8 - codedBits);
    EXPECT_EQ(bitText(out, 64, 4), "0011");

    Message byTable = received(out);
    Message byWalk = received(out);
    byTable.readBits(32, true);
    byTable.readBits(32, true);
    byWalk.readBits(32, true);
    byWalk.readBits(32, true);
    for (int byte = 0; byte < 256; ++byte) {
        EXPECT_EQ(byTable.readBits(8), byte);
        EXPECT_EQ(byWalk.readHuffSymbol(Message::huffmanRoot()), byte);
    }
    // The same bits read as 32-bit fields: four codes per field, decoded two at a time where they are short.
    Message byWords = received(out);
    byWords.readBits(32, true);
    byWords.readBits(32, true);
    for (int word = 0; word < 64; ++word) {
        const uint32_t expected = (4u * word) | ((4u * word + 1) << 8) | ((4u * word + 2) << 16)
            | (static_cast<uint32_t>(4 * word + 3) << 24);
        EXPECT_EQ(static_cast<uint32_t>(byWords.readBits(32)), expected) << "word " << word;
    }
    EXPECT_EQ(byWords.getBitCursor(), byWalk.getBitCursor());
    EXPECT_EQ(byWords.getHuffmanBitsSaved(), out.getHuffmanBitsSaved());
    EXPECT_EQ(byTable.getHuffmanBitsSaved(), out.getHuffmanBitsSaved());
    EXPECT_EQ(byTable.getBitCursor(), byWalk.getBitCursor());
    EXPECT_FALSE(byTable.overflowed());
    EXPECT_FALSE(byWalk.overflowed());
}

// Widths 1 to 32 and -1 to -31, both modes: what goes in comes out, signed fields sign-extended, and a raw
// field costs exactly its width.
TEST_F(MessageFieldTest, WidthAndModeTable)
{
    struct Case {
        int32_t bits;
        bool raw;
        int32_t value;
        int32_t expected;
    };
    std::vector<Case> cases = {
        { 3, true, 0b101, 5 },
        { 10, false, 1023, 1023 },
        { 10, false, 0x7FF, 1023 }, // only the low bits travel
        { 32, false, 0, 0 },
        { 32, false, -1, -1 },
        { 32, true, static_cast<int32_t>(0x89ABCDEF), static_cast<int32_t>(0x89ABCDEF) },
        { -4, false, -5, -5 },
        { -4, true, 0xF, -1 },
        { -4, false, 7, 7 },
        { -31, false, -123456789, -123456789 },
        { -16, true, -32768, -32768 },
        { 16, false, -1, 0xFFFF },
    };
    for (int32_t width = 1; width <= 32; ++width)
        for (bool raw : { true, false }) {
            const int32_t all = width == 32 ? -1 : static_cast<int32_t>((1u << width) - 1u);
            cases.push_back({ width, raw, all, all });
            cases.push_back({ width, raw, 0x5A5A5A5A & all, 0x5A5A5A5A & all });
            if (width < 32) {
                cases.push_back({ -width, raw, -1, -1 });
                cases.push_back({ -width, raw, all >> 1, all >> 1 });
            }
        }

    Message out(8192);
    std::vector<int32_t> cursorAfter;
    for (const Case& c : cases) {
        const int32_t before = out.getBitCursor();
        out.writeBits(c.value, c.bits, c.raw);
        if (c.raw) {
            EXPECT_EQ(out.getBitCursor() - before, std::abs(c.bits)) << "width " << c.bits;
        }
        cursorAfter.push_back(out.getBitCursor());
    }
    ASSERT_FALSE(out.overflowed());
    Message in = received(out);
    in.readBits(32, true);
    in.readBits(32, true);
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        EXPECT_EQ(in.readBits(c.bits, c.raw), c.expected) << "width " << c.bits << (c.raw ? " raw" : " coded");
        EXPECT_EQ(in.getBitCursor(), cursorAfter[i]) << "case " << i;
    }
    EXPECT_FALSE(in.overflowed());
}

TEST_F(MessageFieldTest, LayoutOfSmallFields)
{
    Message fresh(16384);
    EXPECT_EQ(fresh.getSize(), 9);

    Message raw(32);
    raw.writeBits(0b101, 3, true);
    EXPECT_EQ(raw.getData()[8], 0b00000101);

    // A 10-bit field: 2 plain bits, then the code of the byte above them.
    Message ten(32);
    ten.writeBits(1023, 10);
    EXPECT_EQ(bitText(ten, 64, 2 + 7), "11" + codeText(255));

    // A 32-bit zero: four codes of byte 0, 16 bits in all, 16 bits saved.
    Message zero(32);
    zero.writeBits(0, 32);
    EXPECT_EQ(zero.getBitCursor(), 64 + 16);
    EXPECT_EQ(zero.getHuffmanBitsSaved(), 16);

    // writeBitsAt overwrites exactly 32 bits and leaves the cursor.
    Message at(32);
    at.writeBits(-1, 32, true);
    at.writeBits(-1, 32, true);
    const int32_t cursor = at.getBitCursor();
    at.writeBitsAt(68, 0);
    EXPECT_EQ(at.getBitCursor(), cursor);
    EXPECT_EQ(bitText(at, 64, 40), "1111" + std::string(32, '0') + "1111");
    at.writeBitsAt(0, 0x04030201);
    EXPECT_EQ(at.getData()[0], 1);
    EXPECT_EQ(at.getData()[3], 4);
}

TEST_F(MessageFieldTest, ThirtyOneVersusThirtyTwoFreeBits)
{
    struct Case {
        int32_t freeBits;
        int32_t bits;
        bool raw;
        int32_t value;
        bool fits;
    };
    const std::vector<Case> cases = {
        { 32, 32, true, -1, true },
        { 32, 1, true, 1, true },
        { 31, 1, true, 1, false },
        { 31, 32, true, -1, false },
        { 32, 32, false, 0, true }, // 16 coded bits
        // Four bytes of 10-bit codes make 40 bits: refused whole even with 32 free.
        { 32, 32, false, static_cast<int32_t>(0x89898989), false },
    };
    for (const Case& c : cases) {
        // 32 bytes of capacity, 64 header bits; raw filler leaves the wanted number of free bits.
        Message m(32);
        int32_t fill = 256 - 64 - c.freeBits;
        while (fill > 0) {
            const int32_t take = std::min(fill, 32);
            m.writeBits(0, take, true);
            fill -= take;
        }
        ASSERT_EQ(m.getMaxBits() - m.getBitCursor(), c.freeBits);
        const int32_t before = m.getBitCursor();
        const size_t overflowLines = countLog("writeBits Overflow!");
        m.writeBits(c.value, c.bits, c.raw);
        EXPECT_EQ(m.getBitCursor() != before, c.fits) << c.freeBits << " free, width " << c.bits;
        EXPECT_EQ(m.overflowed(), !c.fits);
        EXPECT_EQ(countLog("writeBits Overflow!") - overflowLines, c.fits ? 0u : 1u);
        // A full message still reads back inside its buffer.
        EXPECT_LE(m.getSize(), 33);
        if (c.fits) {
            Message in = received(m);
            in.readBits(32, true);
            in.readBits(32, true);
            for (int32_t skipped = 0; skipped < 256 - 64 - c.freeBits; skipped += 32)
                in.readBits(std::min(32, 256 - 64 - c.freeBits - skipped), true);
            EXPECT_EQ(in.readBits(c.bits, c.raw), c.value);
        }
    }

    Message m(32);
    m.writeBits(1, 0);
    m.writeBits(1, 33);
    m.writeBits(1, -32);
    EXPECT_EQ(m.getBitCursor(), 64);
    EXPECT_TRUE(logContains("Packet::writeBits - bad bits 33"));
    EXPECT_TRUE(logContains("Packet::writeBits - bad bits -32"));
}

TEST_F(MessageFieldTest, StringsAndWideValues)
{
    Message out(4096);
    out.writeString("");
    const int32_t afterEmpty = out.getBitCursor();
    out.writeString("Hello, host");
    out.writeString(std::string(3000, 'x')); // cut to 2047
    out.writeUint64(0x0110000100ABCDEFull);
    Message in = received(out);
    in.readBits(32, true);
    in.readBits(32, true);
    EXPECT_EQ(in.readString(), "");
    EXPECT_EQ(in.getBitCursor(), afterEmpty); // only the length field
    EXPECT_EQ(in.readString(), "Hello, host");
    EXPECT_EQ(in.readString(), std::string(2047, 'x'));
    EXPECT_EQ(in.readUint64(), 0x0110000100ABCDEFull);
    EXPECT_FALSE(in.overflowed());
}

// Received bytes are outside input: every read past their end yields zeros, stays inside the buffer and sets
// the sticky flag, whatever the length of the message (ASan watches the buffer).
TEST_F(MessageFieldTest, ReadsPastTheEndAreDetected)
{
    const std::string FATAL = "Message::readHuffSymbol: FATAL ERROR - about to attempt to index buffer out of bounds!";
    for (int32_t length = 0; length <= 9; ++length) {
        std::vector<uint8_t> bytes(static_cast<size_t>(length), 0xFF);
        Message in(bytes.data(), length);
        const size_t fatalLines = countLog(FATAL);
        const int32_t fullBits = length * 8;
        const int32_t first = in.readBits(32, true);
        const int32_t second = in.readBits(32, true);
        const int32_t coded = in.readBits(32);
        const std::string text = in.readString();
        if (length >= 4)
            EXPECT_EQ(first, -1);
        else
            EXPECT_EQ(static_cast<uint32_t>(first), length == 0 ? 0u : (1u << fullBits) - 1u) << length;
        (void)second;
        (void)coded;
        EXPECT_TRUE(in.overflowed()) << length;
        EXPECT_LE(in.getBitCursor(), fullBits);
        EXPECT_TRUE(text.empty() || text.size() < 8u);
        EXPECT_GT(countLog(FATAL), fatalLines) << length;
        EXPECT_EQ(in.readBits(8), 0); // and it stays at zero once exhausted
        EXPECT_TRUE(in.overflowed());
    }

    // A string that claims more characters than the message holds stops at the end.
    Message out(32);
    out.writeBits(2047, 11);
    out.writeBits('a', 8);
    Message in = received(out);
    in.readBits(32, true);
    in.readBits(32, true);
    const std::string text = in.readString();
    EXPECT_TRUE(in.overflowed());
    EXPECT_LE(text.size(), 8u);
    EXPECT_EQ(text.substr(0, 1), "a");

    // The tree walk stops at the end too, once per byte asked for.
    Message empty(nullptr, 0);
    const size_t before = countLog(FATAL);
    EXPECT_EQ(empty.readHuffSymbol(Message::huffmanRoot()), 0);
    EXPECT_EQ(empty.readHuffSymbol(Message::huffmanRoot()), 0);
    EXPECT_EQ(countLog(FATAL) - before, 2u);
    EXPECT_EQ(empty.readHuffSymbol(nullptr), 0);
}

} // namespace
