/*
 * Parses small ini texts, edits them in memory and writes them back, checking exact file contents
 * and error texts. Both read and write report failure by returning false and filling the caller's
 * string, and a failed call must leave the existing data, in memory or on disk, as it was.
 */
#include "base/IniFile.h"
#include "support/TempFolderTest.h"

namespace {

class IniFileTest : public TempFolderTest { };

TEST_F(IniFileTest, KeepsSectionAndKeyOrderThroughReadAndWrite)
{
    // Comments, blank lines and surrounding spaces are dropped on reading, so they do not return
    // on writing. A key before the first header belongs to the section with the empty name.
    writeFile("in.ini", "top=1\n[zeta]\nb = two words \n; a comment\na=1\n\n[alpha]\n# another\nz=\n");
    IniFile ini;
    std::string error;
    ASSERT_TRUE(ini.read("in.ini", error)) << error;
    EXPECT_EQ(ini.getString("zeta", "b", "?"), "two words");
    EXPECT_EQ(ini.getString("alpha", "z", "?"), "");
    EXPECT_EQ(ini.getString("", "top", "?"), "1");

    // A new key goes to the end of its section, a changed one keeps its place and a new section
    // goes to the end of the file.
    ini.setInt("zeta", "new", 5);
    ini.setString("zeta", "b", "changed");
    ini.setFloat("beta", "f", 0.5f);
    ASSERT_TRUE(ini.write("out.ini", error)) << error;
    EXPECT_EQ(readFile("out.ini"), "top=1\n[zeta]\nb=changed\na=1\nnew=5\n[alpha]\nz=\n[beta]\nf=0.5\n");
}

TEST_F(IniFileTest, TypedLookupsFallBackOnMissingOrUnreadableValues)
{
    writeFile("t.ini",
        "[s]\nyes=true\nno=0\none=1\nbad=maybe\nint=-42\nbig=99999999999\nfloat=2.5\nword=abc\npartial=12abc\n");
    IniFile ini;
    std::string error;
    ASSERT_TRUE(ini.read("t.ini", error)) << error;
    EXPECT_TRUE(ini.getBool("s", "yes", false));
    EXPECT_FALSE(ini.getBool("s", "no", true));
    EXPECT_TRUE(ini.getBool("s", "one", false));
    // Tried with both defaults, since one result alone could come from reading "maybe" as a fixed
    // value.
    EXPECT_TRUE(ini.getBool("s", "bad", true));
    EXPECT_FALSE(ini.getBool("s", "bad", false));
    EXPECT_EQ(ini.getInt("s", "int", 7), -42);
    // A number outside the int range is unreadable, and so is one with trailing text: 12abc must
    // not become 12.
    EXPECT_EQ(ini.getInt("s", "big", 7), 7);
    EXPECT_EQ(ini.getInt("s", "partial", 7), 7);
    EXPECT_EQ(ini.getFloat("s", "float", 1.0f), 2.5f);
    EXPECT_EQ(ini.getFloat("s", "word", 1.0f), 1.0f);
    EXPECT_EQ(ini.getInt("missing", "int", 3), 3);
    EXPECT_EQ(ini.find("s", "missing"), nullptr);
}

TEST_F(IniFileTest, ParseErrorsNameFileAndLineAndKeepTheContents)
{
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        { "[a]\nk=1\n[b\n", "bad.ini:3 unmatched '['" },
        { "[a]\nno equals sign\n", "bad.ini:2 '=' character not found in line" },
        { "[a]\nk=1\nk=2\n", "bad.ini:3 duplicate key name" },
        { "[a]\nk=1\n[a]\nj=1\n", "bad.ini:3 duplicate section name" },
        { "=value\n", "bad.ini:1 key expected" },
    };
    for (const auto& c : cases) {
        IniFile ini;
        ini.setString("kept", "k", "v");
        writeFile("bad.ini", c.text);
        std::string error;
        EXPECT_FALSE(ini.read("bad.ini", error)) << c.text;
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(ini.getString("kept", "k", ""), "v");
    }
    IniFile ini;
    std::string error;
    EXPECT_FALSE(ini.read("absent.ini", error));
    EXPECT_EQ(error, "absent.ini:0 cannot open file");
}

TEST_F(IniFileTest, RefusesWhatWouldNotReadBackAndLeavesTheOldFile)
{
    writeFile("old.ini", "[a]\nk=1\n");
    // A line break would split one entry into two lines, and '=' in a key could not be told from
    // the separator.
    const std::pair<std::string, std::string> bad[] = {
        { "k", "two\nlines" },
        { "k=j", "1" },
        { "new\rline", "1" },
    };
    for (const auto& [key, value] : bad) {
        IniFile ini;
        ini.setString("a", key, value);
        std::string error;
        EXPECT_FALSE(ini.write("old.ini", error));
        EXPECT_FALSE(error.empty());
    }
    IniFile section;
    section.setString("a]b", "k", "1");
    std::string error;
    EXPECT_FALSE(section.write("old.ini", error));
    // None of the four refused writes may have emptied or changed the file.
    EXPECT_EQ(readFile("old.ini"), "[a]\nk=1\n");

    IniFile ini;
    ini.setString("a", "k", "1");
    EXPECT_FALSE(ini.write("no/such/folder/x.ini", error));
    EXPECT_NE(error.find("cannot open file"), std::string::npos);
}

} // namespace
