#include <SFML/Graphics/Font.hpp>

#include <gtest/gtest.h>

#include <string>

namespace {

// The build copies the vector fonts into the run folder under the names the game asks for.
TEST(FontFilesTest, BothVectorFontsOfTheRunFolderLoad)
{
    for (const char* name : { "Tiny_04b.ttf", "NotoSansCJKkr-Regular.otf" }) {
        sf::Font font;
        EXPECT_TRUE(font.loadFromFile(std::string(TARNVEL_RUN_DIR) + "/gfx/font/" + name)) << name;
        EXPECT_FALSE(font.getInfo().family.empty()) << name;
    }
}

} // namespace
