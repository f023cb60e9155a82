/*
 * Writes small files through estream, reads them back and compares both raw bytes and decoded
 * values, which pins the on-disk format. The constructor's first flag opens for reading only, and
 * the second keeps a successful creation out of the log. Streams that write sit in inner blocks,
 * because the file is inspected only after the destructor has closed it.
 */
#include "base/estream.h"
#include "support/TempFolderTest.h"

namespace {

class EstreamTest : public TempFolderTest { };

TEST_F(EstreamTest, ByteLayoutOfEveryValue)
{
    {
        estream out("values.bin", false, true);
        ASSERT_TRUE(out);
        out.writeString("data").writeInt32(1.0f).writeInt32(int32_t(-1)).writeByte(true).writeByte(uint8_t(0xAB));
        out.writeString("");
        EXPECT_TRUE(out);
    }
    // The size, 4 + 4 + 4 + 4 + 1 + 1 + 4 = 22, is given because the literal holds zero bytes, at
    // which a plain C string would end. Integers are little-endian, and 1.0f is stored as its bit
    // pattern 0x3F800000, not converted to the integer 1.
    const std::string expected("\x04\x00\x00\x00"
                               "data"
                               "\x00\x00\x80\x3F"
                               "\xFF\xFF\xFF\xFF"
                               "\x01"
                               "\xAB"
                               "\x00\x00\x00\x00",
        22);
    EXPECT_EQ(readFile("values.bin"), expected);

    estream in("values.bin", true, true);
    // Starting from "old" shows that a zero length clears the target instead of leaving it alone.
    std::string text = "old", empty = "old";
    float f = 0;
    int32_t i = 0;
    bool b = false;
    uint8_t u = 0;
    in.readString(text).readInt32(f).readInt32(i).readByte(b).readByte(u).readString(empty);
    ASSERT_TRUE(in);
    EXPECT_EQ(text, "data");
    EXPECT_EQ(f, 1.0f);
    EXPECT_EQ(i, -1);
    EXPECT_TRUE(b);
    EXPECT_EQ(u, 0xAB);
    EXPECT_EQ(empty, "");
    in.readByte(u);
    EXPECT_TRUE(in.fail()); // past the end
}

TEST_F(EstreamTest, MissingFileIsCreatedOrRefused)
{
    {
        estream refused("absent.bin", true, false);
        EXPECT_FALSE(refused.is_open());
        EXPECT_TRUE(refused.fail());
    }
    // A refused open must not leave an empty file behind.
    EXPECT_FALSE(std::filesystem::exists(folder / "absent.bin"));

    estream created("new.bin", false, false);
    ASSERT_TRUE(created.is_open());
    EXPECT_TRUE(created.good());
    EXPECT_EQ(created.tellg(), 0);
    EXPECT_TRUE(logContains("INFO   : Successfully created file:new.bin"));

    estream quiet("quiet.bin", false, true);
    EXPECT_TRUE(quiet.is_open());
    EXPECT_FALSE(logContains("quiet.bin"));
}

TEST_F(EstreamTest, UncreatableFileIsLogged)
{
    estream bad("no/such/folder/file.bin", false, false);
    EXPECT_TRUE(bad.fail());
    EXPECT_TRUE(logContains("ERROR  : Could not create file:no/such/folder/file.bin"));
}

TEST_F(EstreamTest, ShorterRewriteLeavesNoStaleBytes)
{
    // Without truncation on opening, 94 of these 100 bytes would remain after the 6 new ones.
    writeFile("save.bin", std::string(100, 'x'));
    {
        estream out("save.bin", false, true);
        out.writeString("ab");
    }
    EXPECT_EQ(readFile("save.bin"),
        std::string("\x02\x00\x00\x00"
                    "ab",
            6));

    // Reading only never cuts a file.
    {
        estream in("save.bin", true, true);
        int32_t n = 0;
        in.readInt32(n);
    }
    EXPECT_EQ(readFile("save.bin").size(), 6u);
}

TEST_F(EstreamTest, LyingStringLengthsAreRefused)
{
    struct Case {
        const char* what;
        std::string bytes;
    };
    // The lengths read as -1, 2147483647 and 4 with only 3 bytes following; the last case ends
    // inside the length itself. Each must fail without touching the target string.
    const Case cases[] = {
        { "negative",
            std::string("\xFF\xFF\xFF\xFF"
                        "abc",
                7) },
        { "huge",
            std::string("\xFF\xFF\xFF\x7F"
                        "abc",
                7) },
        { "one past the end",
            std::string("\x04\x00\x00\x00"
                        "abc",
                7) },
        { "truncated length", std::string("\x04\x00", 2) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile("bad.bin", c.bytes);
        estream in("bad.bin", true, true);
        std::string value = "kept";
        in.readString(value);
        EXPECT_TRUE(in.fail());
        EXPECT_EQ(value, "kept");
    }
    // A length equal to the bytes left is the limit that must still pass.
    writeFile("exact.bin",
        std::string("\x03\x00\x00\x00"
                    "abc",
            7));
    estream in("exact.bin", true, true);
    std::string value;
    EXPECT_TRUE(in.readString(value));
    EXPECT_EQ(value, "abc");
}

} // namespace
