// The keyboard glyphs that the controls page and the button hints show beside a bind: each cap carries the key's
// name as the binding text spells it, never its code, and the name fits the 32-pixel cap.
#include "art/Things.h"

#include "input/Input.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

namespace {

TEST(KeyCapArtTest, EveryCapCarriesItsKeysNameAndItFits)
{
    for (int code = 0; code < KEY_CODE_COUNT; ++code) {
        const art::KeyCapLabel label = art::keyCapLabel(code);
        std::string shown;
        for (const std::string& line : label.lines) {
            shown += line;
            EXPECT_LE(art::tinyTextWidth(line, label.scale), 28) << code << " " << line;
        }
        std::string name = Input::getKeyName(code);
        for (char& ch : name)
            ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        EXPECT_EQ(shown, name) << code;
        EXPECT_LE(label.lines.size() * 6u * static_cast<unsigned>(label.scale), 24u) << code;
    }

    struct Case {
        int code;
        std::vector<std::string> lines;
        int scale;
    };
    const std::vector<Case> cases = {
        { 0, { "A" }, 2 }, // letters and F keys stay large
        { 87, { "F3" }, 2 }, { 57, { "SPACE" }, 1 }, // the default menu key: not "57"
        { 71, { "LEFT" }, 1 }, // the default left: not "71"
        { 27, { "NUM1" }, 1 }, { 76, { "NUMPAD1" }, 1 }, { 59, { "BACK", "SPACE" }, 1 }, // cut where a word begins
        { 37, { "L", "CONTROL" }, 1 }, { 68, { "SUBT", "RACT" }, 1 }, // one long word: in the middle
    };
    for (const Case& c : cases) {
        const art::KeyCapLabel label = art::keyCapLabel(c.code);
        EXPECT_EQ(label.lines, c.lines) << c.code;
        EXPECT_EQ(label.scale, c.scale) << c.code;
    }
    // Frames past the key table have a blank cap.
    EXPECT_TRUE(art::keyCapLabel(KEY_CODE_COUNT).lines.empty());
    EXPECT_TRUE(art::keyCapLabel(-1).lines.empty());
}

} // namespace
